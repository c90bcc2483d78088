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

QString DbError::connectionLostText()
{
    return QStringLiteral("Связь с сервером базы данных прервалась (сервер перезапущен или недоступна сеть). "
                          "Действие не выполнено; программа подключается к серверу заново. Введенные данные "
                          "не потеряны: повторите действие.");
}

QString DbError::disconnectedText()
{
    return QStringLiteral("Нет связи с сервером базы данных (сервер перезапускается или недоступна сеть). "
                          "Действие не выполнено; программа подключится к серверу, как только он ответит. "
                          "Введенные данные не потеряны: повторите действие немного позже.");
}

QString DbError::commitInDoubtText()
{
    return QStringLiteral("Связь с сервером базы данных прервалась во время сохранения: неизвестно, "
                          "сохранено ли изменение. Когда программа подключится к серверу заново, обновите "
                          "список и проверьте запись, прежде чем повторять.");
}

void DbError::setConnectionLost(QString message)
{
    m_connectionLost = true;
    m_message = std::move(message);
    m_what = m_message.toStdString();
}

void DbError::setContext(QString context)
{
    m_context = std::move(context);
}

} // namespace quill
