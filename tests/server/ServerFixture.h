#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace quill::test {

// A Firebird server of the test's own on 127.0.0.1: configuration, security database, lock
// files and databases all in a temporary folder, a port nobody listens on, a random password
// for SYSDBA. Nothing of the machine's own server configuration is read or changed. Stopped
// and removed with the object.
class PrivateServer
{
public:
    PrivateServer();
    ~PrivateServer();
    PrivateServer(const PrivateServer &) = delete;
    PrivateServer &operator=(const PrivateServer &) = delete;

    // Whether the server's binaries are installed; why not, when they are not.
    static bool installed(QString *why = nullptr);
    // Starts it; false (with the reason in error()) when it would not come up.
    bool start();
    // Stops it as its administrator would: every attachment to it is cut.
    void stop();
    // Starts a stopped one again on the same port, with the same databases and users; false
    // when it would not come up.
    bool resume();
    bool restart()
    {
        stop();
        return resume();
    }
    const QString &error() const { return m_error; }

    int port() const { return m_port; }
    QString user() const { return QStringLiteral("SYSDBA"); }
    const QString &password() const { return m_password; }
    // Where the server keeps a database of that name (a file copied there is served).
    QString databasePath(const QString &name) const;
    // Creates an empty database (no tables) through the server; returns its path there.
    QString createDatabase(const QString &name);
    // A port on 127.0.0.1 with nothing listening.
    static int freePort();

private:
    bool isql(const QString &script, const QString &database = {}, bool embedded = false);
    QProcessEnvironment environment() const;

    QTemporaryDir m_root;
    int m_port = 0;
    QString m_password;
    QString m_error;
    QProcess m_server;
};

} // namespace quill::test
