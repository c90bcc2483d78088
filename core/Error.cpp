#include "Error.h"

#include <utility>

namespace quill {

Error::Error(QString message) : m_message(std::move(message)), m_what(m_message.toStdString()) {}

void Error::setMessage(QString message)
{
    m_message = std::move(message);
    m_what = m_message.toStdString();
}

} // namespace quill
