#include "NumericLocale.h"

#include <clocale>
#include <locale.h>

namespace quill {

void keepNumericLocaleC()
{
    std::setlocale(LC_NUMERIC, "C");
}

char cDecimalPoint()
{
    const lconv *conv = std::localeconv();
    return conv && conv->decimal_point && *conv->decimal_point ? *conv->decimal_point : '.';
}

CNumericScope::CNumericScope()
{
    // The thread's locale as it is, with only its numbers in the "C" form.
    const locale_t base = duplocale(uselocale(nullptr));
    if (!base)
        return;
    m_own = newlocale(LC_NUMERIC_MASK, "C", base);
    if (!m_own) {
        freelocale(base);
        return;
    }
    m_previous = uselocale(m_own);
}

CNumericScope::~CNumericScope()
{
    if (!m_own)
        return;
    uselocale(m_previous);
    freelocale(m_own);
}

} // namespace quill
