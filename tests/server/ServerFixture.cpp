/*
 * Runs a throwaway Firebird server out of one temporary directory. start() fills the directory
 * with engine files and a generated configuration, creates the security database through isql,
 * then hands over to resume(), which launches the server and polls its port. isql and the server
 * share one environment that points Firebird at the directory. start() has to succeed before
 * resume() or createDatabase(), as both depend on the port, configuration and SYSDBA account it
 * sets up.
 */
#include "ServerFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

namespace quill::test {

namespace {

const QString kServer = QStringLiteral("/usr/sbin/firebird");
// The engine's own files the private root borrows (messages, plugin list).
const QString kEngineRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

QString isqlProgram()
{
    // isql-fb goes first because a plain isql may be unixODBC's tool of the same name. The result
    // is empty when neither is found.
    const QString found = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    return found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("isql")) : found;
}

bool copyInto(const QString &from, const QString &to)
{
    QFile in(from);
    QFile out(to);
    // The target is opened, and truncated, only once the source has opened. write() gives -1 on
    // failure, so an empty source still counts as copied.
    return in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly) && out.write(in.readAll()) >= 0;
}

} // namespace

PrivateServer::PrivateServer()
{
    // Letters and digits only, so the password fits between single quotes in SQL without escaping;
    // the look-alikes l, o, I, O, 0 and 1 are left out.
    const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    for (int i = 0; i < 16; ++i)
        m_password += alphabet[QRandomGenerator::system()->bounded(int(alphabet.size()))];
}

PrivateServer::~PrivateServer()
{
    // The process has to end before m_root is destroyed, which deletes the directory the server
    // works in.
    stop();
}

void PrivateServer::stop()
{
    if (m_server.state() != QProcess::NotRunning) {
        // The engine asked to end waits for the attachments still open (the test's own among
        // them) for as long as it likes; what it holds is on disk, so after a short grace it
        // is killed, as a power cut would.
        m_server.terminate();
        // Waiting for the exit matters to restart(): resume() reuses the same QProcess, port and
        // files. The two waits add up to 7 seconds at most.
        if (!m_server.waitForFinished(2000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }
}

bool PrivateServer::installed(QString *why)
{
    QString missing;
    if (!QFileInfo(kServer).isExecutable())
        missing = kServer + QStringLiteral(" (package firebird3.0-server)");
    else if (isqlProgram().isEmpty())
        missing = QStringLiteral("isql-fb (package firebird3.0-utils)");
    else if (!QFileInfo::exists(kEngineRoot + QStringLiteral("/firebird.msg")))
        missing = kEngineRoot;
    if (why)
        *why = QStringLiteral("not installed: ") + missing;
    return missing.isEmpty();
}

int PrivateServer::freePort()
{
    // Port 0 lets the system pick an unused port. The probe closes on return, so the number is not
    // reserved; 0 means that no port could be had.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

QProcessEnvironment PrivateServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root.path());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), m_root.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("FIREBIRD_TMP"), m_root.filePath(QStringLiteral("tmp")));
    return env;
}

bool PrivateServer::isql(const QString &script, const QString &database, bool embedded)
{
    QProcess p;
    p.setProcessEnvironment(environment());
    QStringList args{QStringLiteral("-q"), QStringLiteral("-bail")};
    // Without a host in its path the database is opened inside isql itself, which takes the user
    // name without a password.
    if (embedded)
        args << QStringLiteral("-user") << user();
    if (!database.isEmpty())
        args << database;
    p.start(isqlProgram(), args);
    if (!p.waitForStarted(10000))
        return false;
    p.write(script.toUtf8());
    // End of input is what makes isql quit after the script; otherwise the wait below would run
    // its full minute. With -bail the first failing statement ends the run with a non-zero exit
    // code.
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        m_error = QString::fromLocal8Bit(p.readAllStandardError() + p.readAllStandardOutput());
        return false;
    }
    return true;
}

bool PrivateServer::start()
{
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir root(m_root.path());
    for (const char *sub : {"lock", "tmp", "data"})
        root.mkpath(QString::fromLatin1(sub));
    if (!copyInto(kEngineRoot + QStringLiteral("/firebird.msg"),
                  root.filePath(QStringLiteral("firebird.msg"))) ||
        !copyInto(kEngineRoot + QStringLiteral("/plugins.conf"),
                  root.filePath(QStringLiteral("plugins.conf")))) {
        m_error = QStringLiteral("cannot copy the engine's files");
        return false;
    }
    // The character sets are looked for under the root; a link to the module is not taken.
    root.mkpath(QStringLiteral("intl"));
    if (!copyInto(kEngineRoot + QStringLiteral("/intl/libfbintl.so"),
                  root.filePath(QStringLiteral("intl/libfbintl.so")))) {
        m_error = QStringLiteral("cannot copy the character sets");
        return false;
    }
    // Chosen once and written to firebird.conf, so a later resume() comes back on the port that
    // clients already have in their settings.
    m_port = freePort();
    const QString security = root.filePath(QStringLiteral("security3.fdb"));
    QFile conf(root.filePath(QStringLiteral("firebird.conf")));
    QFile aliases(root.filePath(QStringLiteral("databases.conf")));
    if (!conf.open(QIODevice::WriteOnly) || !aliases.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the configuration");
        return false;
    }
    conf.write(QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n"
                              "WireCrypt = Required\nServerMode = Super\n")
                   .arg(m_port)
                   .arg(security)
                   .toUtf8());
    // Closing flushes the buffered text to disk before isql, run next with this root, reads it.
    // databases.conf stays empty, so it defines no aliases.
    conf.close();
    aliases.close();

    // The security database: created embedded, its first user makes it one.
    if (!isql(QStringLiteral("create database '%1';\n").arg(security)) ||
        !isql(QStringLiteral("create user SYSDBA password '%1';\ncommit;\n").arg(m_password), security, true))
        return false;
    return resume();
}

bool PrivateServer::resume()
{
    m_server.setProcessEnvironment(environment());
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // A test killed on its way (a crash, a time-out) takes its server with it.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // Linux ties the death signal set above to the thread that starts the child, so call this from
    // a thread that outlives the server.
    m_server.start(kServer, {});
    if (!m_server.waitForStarted(10000)) {
        m_error = m_server.errorString();
        return false;
    }
    // Up once it accepts a connection on its port.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (probe.waitForConnected(1000))
            return true;
        // A server that has already exited will not start listening, so its output is reported at
        // once instead of after the 30 seconds.
        if (m_server.state() == QProcess::NotRunning) {
            m_error = QString::fromLocal8Bit(m_server.readAll());
            return false;
        }
        QThread::msleep(100);
    }
    m_error = QStringLiteral("the server did not listen on port %1").arg(m_port);
    return false;
}

QString PrivateServer::databasePath(const QString &name) const
{
    return QDir(m_root.path()).filePath(QStringLiteral("data/") + name);
}

QString PrivateServer::createDatabase(const QString &name)
{
    const QString path = databasePath(name);
    const QString script =
        QStringLiteral(
            "set sql dialect 1;\ncreate database '127.0.0.1/%1:%2' user '%3' password '%4' page_size 8192;\n")
            .arg(m_port)
            .arg(path, user(), m_password);
    return isql(script) ? path : QString();
}

} // namespace quill::test
