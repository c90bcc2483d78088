#include "DbError.h"

#include <cerrno>

namespace quill {

DbError::DbError(Kind kind, QString message, QString context)
    : m_kind(kind), m_message(std::move(message)), m_context(std::move(context)),
      m_what(m_message.toStdString())
{
}

void DbError::setEngineDetails(long code, long sqlCode, QString sqlState, QString exceptionName,
                               QString exceptionText)
{
    m_code = code;
    m_sqlCode = sqlCode;
    m_sqlState = std::move(sqlState);
    m_exceptionName = std::move(exceptionName);
    m_exceptionText = std::move(exceptionText);
}

bool DbError::isDiskFull() const
{
    return m_osError == ENOSPC || m_osError == EDQUOT;
}

void DbError::setContext(QString context)
{
    m_context = std::move(context);
}

} // namespace quill
