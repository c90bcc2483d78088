/*
 * Holds what is known about a failure and answers what it means, so that callers need not compare
 * error numbers themselves. The constructor fixes the kind, and the setters add the engine's codes
 * and the connection state later. The questions about an engine refusal look only at m_code and
 * need Kind::Engine, while the two static code tests take any single code.
 */
#include "DbError.h"

#include <ibase.h>

#include <cerrno>

namespace quill {

DbError::DbError(Kind kind, QString message, QString context)
    : Error(std::move(message)), m_kind(kind), m_context(std::move(context))
{
}

void DbError::setEngineDetails(long code, long sqlCode, QString sqlState, QString exceptionName,
                               QString exceptionText)
{
    // The kind is not touched here: codes set on an error of another kind leave isConflict() and
    // its like answering false.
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

bool DbError::isConflict() const
{
    // For other kinds the switch gets 0, which is none of the isc_ codes, so the answer is false.
    switch (m_kind == Kind::Engine ? m_code : 0) {
    case isc_deadlock:
    case isc_lock_conflict:
    case isc_update_conflict:
    case isc_lock_timeout:
        return true;
    default:
        return false;
    }
}

bool DbError::isLoginRefused() const
{
    return m_kind == Kind::Engine && m_code == isc_login;
}

bool DbError::isServerUnreachable() const
{
    return m_kind == Kind::Engine && m_code == isc_network_error;
}

bool DbError::isDamage() const
{
    // One error can answer yes both here and to isDiskFull(): an isc_io_error that came with
    // ENOSPC does.
    switch (m_kind == Kind::Engine ? m_code : 0) {
    case isc_bad_db_format:
    case isc_io_error:
    case isc_db_corrupt:
    case isc_bug_check:
    case isc_badpage:
    case isc_random:
        return true;
    default:
        return false;
    }
}

bool DbError::isDatabaseInUse() const
{
    return m_kind == Kind::Engine && m_code == isc_gbak_db_in_use;
}

bool DbError::isTruncatedBackup() const
{
    return m_kind == Kind::Engine && (m_code == isc_gbak_read_error || m_code == isc_gbak_unexp_eof);
}

bool DbError::codeNamesLostConnection(long code)
{
    switch (code) {
    case isc_network_error:
    case isc_net_read_err:
    case isc_net_write_err:
    case isc_conn_lost:
    case isc_lost_db_connection:
    case isc_shutdown:
    case isc_att_shutdown:
        return true;
    default:
        return false;
    }
}

bool DbError::codeNamesConnectFailure(long code)
{
    return code == isc_net_connect_err || code == isc_net_connect_listen_err || code == isc_net_lookup_err;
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
    // Unlike the two texts above, this one asks for a check before repeating, because the change
    // may already be stored and would be made twice.
    return QStringLiteral("Связь с сервером базы данных прервалась во время сохранения: неизвестно, "
                          "сохранено ли изменение. Когда программа подключится к серверу заново, обновите "
                          "список и проверьте запись, прежде чем повторять.");
}

void DbError::setConnectionLost(QString message)
{
    // Only the flag and the message change; kind and codes stay, so the questions asked by code
    // answer as before.
    m_connectionLost = true;
    setMessage(std::move(message));
}

void DbError::setContext(QString context)
{
    m_context = std::move(context);
}

} // namespace quill
