#include "Backup.h"
#include "DbError.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using quill::test::Sandbox;

// A program started from a terminal (make run) has it as its standard input and controlling
// terminal. A restore must never turn to it: the suite runs the restore in a child whose
// terminal is a pseudo-terminal the test reads.
namespace {

struct TerminalRun
{
    bool ended = false;    // the child ended by itself
    int status = 0;        // its wait status
    bool prompted = false; // something on the terminal asked for input
    QByteArray output;
};

// Runs this program in a child on a terminal of its own, restoring backupFile into database.
TerminalRun restoreOnATerminal(const QString &backupFile, const QString &database)
{
    const QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    const QByteArray copy = "QUILL_TEST_COPY=" + QFile::encodeName(backupFile);
    const QByteArray target = "QUILL_TEST_TARGET=" + QFile::encodeName(database);
    TerminalRun run;
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return run;
    if (pid == 0) {
        ::putenv(const_cast<char *>("QUILL_TEST_CHILD=restore"));
        ::putenv(const_cast<char *>(copy.constData()));
        ::putenv(const_cast<char *>(target.constData()));
        char *argv[] = {const_cast<char *>(program.constData()), nullptr};
        ::execv(program.constData(), argv);
        ::_exit(127);
    }
    // Until the child closes the terminal: what it writes, and whether it asks (the engine's
    // volume prompt ends in "Name: "). A generous bound keeps a hanging child from hanging
    // the suite.
    QDeadlineTimer deadline(std::chrono::minutes(2));
    bool closed = false; // the child closed the terminal: it is ending
    for (;;) {
        pollfd fd{master, POLLIN, 0};
        if (::poll(&fd, 1, int(std::max<qint64>(1, deadline.remainingTime()))) <= 0)
            break;
        char buffer[4096];
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got <= 0) {
            closed = true;
            break;
        }
        run.output.append(buffer, got);
        if (run.output.contains("Name:")) {
            run.prompted = true;
            break;
        }
    }
    if (closed) {
        run.ended = ::waitpid(pid, &run.status, 0) == pid;
    } else {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &run.status, 0);
    }
    ::close(master);
    return run;
}

} // namespace

class TestRestoreFromTerminal : public QObject
{
    Q_OBJECT
public:
    static void initMain();

private slots:
    void initTestCase();
    void cutOffCopyIsRefused_data();
    void cutOffCopyIsRefused();

private:
    QByteArray m_copy; // a good copy of the provisioned database
};

void TestRestoreFromTerminal::initTestCase()
{
    static Sandbox folder;
    // The shared template is copied, never attached: another suite's engine may hold it.
    const QString database = folder.filePath(QStringLiteral("database.fdb"));
    QVERIFY(QFile::copy(quill::test::provisionedTemplate(), database));
    const quill::backup::Result made =
        quill::backup::makeVerifiedBackup(database, folder.path(), QDateTime::currentDateTime());
    QVERIFY2(made.ok, qPrintable(made.message));
    QFile file(made.file);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_copy = file.readAll();
    QVERIFY(m_copy.size() > 64 * 1024);
}

void TestRestoreFromTerminal::cutOffCopyIsRefused_data()
{
    QTest::addColumn<int>("percent"); // of the copy that is left
    QTest::newRow("header-and-a-little") << 1;
    QTest::newRow("half") << 50;
    QTest::newRow("all-but-the-end") << 99;
}

// The restore ends with the engine's refusal, on a terminal too; nothing asks there.
void TestRestoreFromTerminal::cutOffCopyIsRefused()
{
    QFETCH(int, percent);
    Sandbox s;
    const QString copy = s.filePath(QStringLiteral("cut.fbk"));
    QFile file(copy);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(m_copy.left(m_copy.size() * percent / 100));
    file.close();

    const TerminalRun run = restoreOnATerminal(copy, s.filePath(QStringLiteral("restored.fdb")));
    QVERIFY2(!run.prompted, run.output.constData());
    QVERIFY2(run.ended, run.output.constData());
    QVERIFY2(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0, run.output.constData());
    QVERIFY2(run.output.contains("refused: Файл копии " + QFile::encodeName(copy) + " неполон"),
             run.output.constData());
}

void TestRestoreFromTerminal::initMain()
{
    if (qgetenv("QUILL_TEST_CHILD") != "restore")
        return;
    try {
        quill::backup::restoreChecked(qEnvironmentVariable("QUILL_TEST_COPY"),
                                      qEnvironmentVariable("QUILL_TEST_TARGET"), false);
        std::printf("restored\n");
    } catch (const quill::DbError &e) {
        std::printf("refused: %s\n", e.message().toUtf8().constData());
    }
    std::fflush(stdout);
    std::exit(0);
}

QUILL_TEST_GUILESS_MAIN(TestRestoreFromTerminal)

#include "tst_restorefromterminal.moc"
