/*
 * Gives tests surroundings of their own: temporary folders, an empty attached database, a
 * redirected environment for the test process and child programs started in a separate home.
 * prepareTestProcess changes the environment of the process itself, while Program changes only the
 * copy handed to its child. A test then follows the child through its standard output and its exit
 * code.
 */
#include "TestSandbox.h"
#include "TestMain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace quill::test {

Sandbox::Sandbox()
{
    if (!m_dir.isValid())
        qFatal("cannot create a temporary folder");
}

// The members' order matters: the path needs the sandbox, and on destruction the database goes
// before the folder that holds its file.
EmptyDatabase::EmptyDatabase() : m_path(m_sandbox.filePath(QStringLiteral("test.fdb")))
{
    Database::createFile(m_path, Database::CreateOptions{false});
    m_db.attach(m_path);
}

// Has to run before the application object is made, because Qt picks its platform plugin from the
// environment then.
void prepareTestProcess()
{
    if (qEnvironmentVariableIsSet("QUILL_TEST_SANDBOX"))
        return;
    // Started by hand: a sandbox of its own for the whole run, so that nothing touches the
    // user's home, data or the engine's shared lock folder.
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quill-test-XXXXXX"));
    if (!dir.isValid()) {
        std::fputs("cannot create a sandbox folder; run the tests through ctest (make test)\n", stderr);
        std::exit(2);
    }
    const QByteArray root = QFile::encodeName(dir.path());
    qputenv("QUILL_TEST_SANDBOX", root);
    qputenv("HOME", root);
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("FIREBIRD_LOCK", root + "/lock");
    // A platform set by the caller wins, so the windows can be watched on a real display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::fprintf(stderr, "not started by ctest: running in the sandbox %s\n", root.constData());
}

Program::Program(const QString &executable, const Sandbox &home, const QStringList &arguments)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), home.filePath(QStringLiteral("lock")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QUILL_TRACE_STARTUP"), QStringLiteral("1"));
    m_process.setProcessEnvironment(env);
    // Standard error goes straight to the test's own, leaving only standard output for waitForLine
    // to read.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(executable, arguments);
}

Program::~Program()
{
    // Waiting after the kill makes sure the child has ended before a home sandbox declared earlier
    // is removed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

void Program::signal(int number)
{
    ::kill(pid_t(m_process.processId()), number);
}

bool Program::waitForLine(const QByteArray &line, int timeoutMs, QByteArrayList *before)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        // Buffered lines are used up before the deadline is looked at, so a line that has already
        // arrived counts even when time is up.
        while (m_process.canReadLine()) {
            const QByteArray read = m_process.readLine().trimmed();
            if (read == line)
                return true;
            if (before)
                before->append(read);
        }
        // Each wait gets only what is left of the total: with 60000 ms allowed and 45000 gone, at
        // most 15000.
        if (deadline.hasExpired() ||
            !m_process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    }
}

bool Program::endsWith(int code, int timeoutMs)
{
    // The exit status is checked first because the exit code means nothing after a crash.
    return m_process.waitForFinished(timeoutMs) && m_process.exitStatus() == QProcess::NormalExit &&
           m_process.exitCode() == code;
}

} // namespace quill::test
