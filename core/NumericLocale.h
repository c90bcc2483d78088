#pragma once

#include <clocale>

// Numbers the program writes to files (spreadsheets, documents, scripts) and hands to the engine
// are in one form, the point as the decimal separator, whatever the desktop's locale. The C
// library formats and reads numbers by the process's numeric locale, which the toolkit sets from
// the environment when the application object is made: under ru_RU.UTF-8 a library that prints
// a double with printf writes "10357,5", which a spreadsheet cannot read as a number.
namespace quill {

// The process's numeric locale back to "C" (the rest of the locale stays as the desktop set it).
// Called once the application object exists.
void keepNumericLocaleC();

// The decimal separator the C library uses in this thread now.
char cDecimalPoint();

// For the thread that makes it and while it lives, the C library formats numbers in the "C"
// form, even where something (a platform plugin, a dialog's library) has set the process's
// numeric locale from the environment again. Writers of files hold one over their output.
class CNumericScope
{
public:
    CNumericScope();
    ~CNumericScope();
    CNumericScope(const CNumericScope &) = delete;
    CNumericScope &operator=(const CNumericScope &) = delete;

private:
    locale_t m_own = nullptr;
    locale_t m_previous = nullptr;
};

} // namespace quill
