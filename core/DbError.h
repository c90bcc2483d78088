#pragma once

#include "Error.h"

#include <QString>

namespace quill {

// Every failure of the data layer. The message is what a user may be shown: the engine's
// own text (decoded from CP1251, so the named exceptions' Russian texts arrive intact) or,
// for failures the layer detects itself, a Russian sentence. Copies everything it needs:
// nothing refers back to the engine's status object.
class DbError : public Error
{
public:
    enum class Kind
    {
        Engine,   // the engine refused; code/sqlCode/sqlState come from its status vector
        Encoding, // a text could not be converted to WIN1251; nothing was sent
        Usage,    // the layer was used wrongly (unknown parameter, closed dataset, ...)
        Value,    // a stored value has not the form asked for (a number that is not one, ...)
        // The connection to the server is gone and not yet made again: refused before
        // anything was sent
        Disconnected,
    };

    DbError(Kind kind, QString message, QString context = {});

    Kind kind() const { return m_kind; }
    // message(): the full text, lines separated by "\n".
    // SQL text or operation during which the error arose; empty when unknown.
    const QString &context() const { return m_context; }
    // First error code of the status vector (isc_* number), 0 for our own errors.
    long code() const { return m_code; }
    long sqlCode() const { return m_sqlCode; }
    const QString &sqlState() const { return m_sqlState; }
    // For a named exception raised by PSQL: its name and its message; empty otherwise.
    const QString &exceptionName() const { return m_exceptionName; }
    const QString &exceptionText() const { return m_exceptionText; }
    bool isNamedException() const { return !m_exceptionName.isEmpty(); }
    // The status vector names a lost connection (a network read or write error, a shutdown),
    // whatever the attachment; what that means is the attachment's to say (Database).
    bool namesLostConnection() const { return m_namesLostConnection; }
    // The connection to a server is gone (the server stopped or restarted, the network cut, the
    // database shut down): every handle of the attachment is dead, and what was not committed
    // was undone by the server. Told by the engine (the message is then a Russian sentence with
    // the engine's text below it) or by the data layer (Disconnected).
    bool isConnectionLost() const { return m_connectionLost || m_kind == Kind::Disconnected; }
    // The 0-based position of the statement parameter a binding refusal is about (a value
    // of the wrong form, out of the type's range, a text that cannot be sent); -1 for every
    // other error. Lets a caller that knows what each parameter stands for name it.
    int parameterIndex() const { return m_parameterIndex; }
    // The system's error number the engine reported with its refusal (errno of a failed read or
    // write of a file); 0 when it gave none.
    int osError() const { return m_osError; }
    void setOsError(int error) { m_osError = error; }
    // The engine, or the layer, could not write for want of disk space.
    bool isDiskFull() const;

    // What the engine's refusal means, told by its code; false for the layer's own errors.
    // The one place that reads the engine's error numbers:
    // - another attachment changed or holds the same row (an update or lock conflict, a
    //   deadlock, a lock wait that timed out);
    bool isConflict() const;
    // - the server refused the user name or the password;
    bool isLoginRefused() const;
    // - the client could not talk to the server (no answer, refused, unknown host);
    bool isServerUnreachable() const;
    // - the file is not, or no longer, a sound database (a file that is in use or cannot be
    //   opened for want of access says nothing of its contents);
    bool isDamage() const;
    // - the server would not replace its database: another attachment holds it;
    bool isDatabaseInUse() const;
    // - a restore read its copy to the end before the database in it ended (a read error, an
    //   unexpected end of the copy).
    bool isTruncatedBackup() const;
    // The codes of a status vector that name a connection gone for good, and those that say
    // it could not be made at all (errorFromVector reads every code of the vector by them).
    static bool codeNamesLostConnection(long code);
    static bool codeNamesConnectFailure(long code);
    void setParameterIndex(int index) { m_parameterIndex = index; }

    // What the user reads about a lost connection, by the moment it showed.
    static QString connectionLostText(); // a call failed: nothing of it stayed
    static QString disconnectedText();   // refused while the connection is not back yet
    static QString commitInDoubtText();  // the commit's answer did not come back

    // Filled by the status wrapper.
    void setEngineDetails(long code, long sqlCode, QString sqlState, QString exceptionName,
                          QString exceptionText);
    void setContext(QString context);
    void setNamesLostConnection() { m_namesLostConnection = true; }
    // For an engine error that lost a server's connection: what the user reads then.
    void setConnectionLost(QString message);

private:
    Kind m_kind;
    QString m_context;
    long m_code = 0;
    long m_sqlCode = 0;
    int m_parameterIndex = -1;
    int m_osError = 0;
    bool m_namesLostConnection = false;
    bool m_connectionLost = false;
    QString m_sqlState;
    QString m_exceptionName;
    QString m_exceptionText;
};

} // namespace quill
