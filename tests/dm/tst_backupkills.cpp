// A backup killed at any moment never leaves a copy that looks good and is not: a child process
// makes a verified copy of the shop's database and is killed with SIGKILL while the engine
// writes the copy, while the copy is checked, or at a random moment; then every copy of the
// folder restores, the earlier checked copy is untouched, and the next copy of the day is made.

#include "Backup.h"
#include "Database.h"
#include "ScriptRunner.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>

using quill::test::Sandbox;
namespace backup = quill::backup;

namespace {

QByteArray digestOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

// A database big enough that its copy and check take a while: a few thousand rows of text.
void makeShop(const QString &path)
{
    quill::Database::createFile(path);
    quill::Database db;
    db.attach(path);
    quill::ScriptRunner script(db);
    script.setScript(QStringLiteral(
        "create table CUST (ID integer, CUSTNAME varchar(200), ADDRESS varchar(400));\n"
        "set term ^;\n"
        "execute block as declare i integer = 0; begin while (i < 25000) do begin "
        "insert into CUST values (:i, 'Клиент ' || :i, rpad('', 300, 'г. Тверь, ул. Советская, ')); "
        "i = i + 1; end end^\n"
        "set term ;^\n"));
    if (!script.execute())
        throw script.failure()->error;
    db.commit();
    db.detach();
}

// The files of a folder, each with its inode, size and time: a file removed and made again, or
// written to, is another file.
QSet<QString> filesIn(const QDir &folder)
{
    QSet<QString> files;
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        struct stat st
        {
        };
        if (::stat(QFile::encodeName(folder.filePath(name)).constData(), &st) == 0 && st.st_size > 0)
            files.insert(QStringLiteral("%1/%2/%3/%4")
                             .arg(name)
                             .arg(st.st_ino)
                             .arg(st.st_size)
                             .arg(st.st_mtim.tv_nsec));
    }
    return files;
}

// The copy being written shows as a file of the folder that was not there before.
bool copyBeingWritten(const QDir &folder, const QSet<QString> &before)
{
    return !filesIn(folder).subtract(before).isEmpty();
}

bool checkUnderWay(const QDir &folder)
{
    for (const QString &d : folder.entryList({QStringLiteral(".verify-*")}, QDir::Dirs | QDir::Hidden))
        if (QFileInfo::exists(folder.filePath(d + QStringLiteral("/verify.fdb"))))
            return true;
    return false;
}

} // namespace

class TestBackupKills : public QObject
{
    Q_OBJECT
public:
    static void initMain();

private slots:
    void killedCopyNeverPassesForAGoodOne_data();
    void killedCopyNeverPassesForAGoodOne();
};

void TestBackupKills::killedCopyNeverPassesForAGoodOne_data()
{
    QTest::addColumn<QString>("step"); // when the kill comes
    QTest::addColumn<int>("rounds");
    QTest::newRow("while-written") << u"written"_qs << 3;
    QTest::newRow("while-checked") << u"checked"_qs << 3;
    QTest::newRow("random-moment") << u"random"_qs << 5;
}

void TestBackupKills::killedCopyNeverPassesForAGoodOne()
{
    QFETCH(QString, step);
    QFETCH(int, rounds);
    Sandbox s;
    const QString database = s.filePath(QStringLiteral("database.fdb"));
    const QString folder = s.filePath(QStringLiteral("backup"));
    try {
        makeShop(database);
    } catch (const quill::DbError &e) {
        QFAIL(e.what());
    }
    // Yesterday's checked copy, which no kill of today may touch.
    const backup::Result yesterday =
        backup::makeVerifiedBackup(database, folder, QDateTime::currentDateTime().addDays(-1));
    QVERIFY2(yesterday.ok, qPrintable(yesterday.message));
    const QByteArray yesterdayDigest = digestOf(yesterday.file);
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill moments from seed %u", seed);
    QRandomGenerator random(seed);

    QSet<QString> verified{QFileInfo(yesterday.file).fileName()};
    for (int round = 0; round < rounds; ++round) {
        QDir dir(folder);
        const QSet<QString> before = filesIn(dir);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILL_TEST_CHILD"), QStringLiteral("backup"));
        env.insert(QStringLiteral("QUILL_TEST_CHILD_ARG"), database + u'\n' + folder);
        // The engine's lock table of its own: a child killed inside it leaves nothing this
        // process would wait on. The database file itself stays locked by the engine while
        // open, so the child and this process never have it open together.
        env.insert(QStringLiteral("FIREBIRD_LOCK"), s.filePath(QStringLiteral("lock-%1").arg(round)));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath());
        QVERIFY(child.waitForReadyRead(60000)); // "start": the copy begins
        bool reached = false;
        if (step == u"random") {
            QThread::usleep(random.bounded(1500) * 1000);
            reached = true;
        } else {
            // Until the step shows, or the child says its copy ended without it being seen.
            QByteArray said = child.readAll();
            while (!reached && !said.contains("done") && !said.contains("failed")) {
                reached = step == u"written" ? copyBeingWritten(dir, before) : checkUnderWay(dir);
                if (!reached) {
                    child.waitForReadyRead(0);
                    said += child.readAll();
                    QThread::usleep(200);
                }
            }
        }
        QVERIFY2(
            reached,
            qPrintable(QStringLiteral("round %1: the copy ended before the step %2").arg(round).arg(step)));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(60000));

        // Every file of a copy's name is a copy that restores; yesterday's is as it was.
        const QStringList copies = backup::copiesIn(folder);
        for (const QString &name : copies) {
            if (verified.contains(name))
                continue;
            verified.insert(name);
            try {
                backup::verifyBackup(dir.filePath(name), std::nullopt, s.path());
            } catch (const quill::DbError &e) {
                QFAIL(qPrintable(
                    QStringLiteral("round %1: %2 does not restore: %3").arg(round).arg(name, e.message())));
            }
        }
        QCOMPARE(digestOf(yesterday.file), yesterdayDigest);
        // Killed before its check ended, the copy does not count: the day still needs one.
        if (step != u"random")
            QVERIFY2(backup::needsCopyFor(copies, QDate::currentDate()), qPrintable(copies.join(u' ')));
    }

    // The next start removes what the kills left and makes the day's copy; yesterday's stays.
    const backup::Result today = backup::makeVerifiedBackup(database, folder, QDateTime::currentDateTime());
    QVERIFY2(today.ok, qPrintable(today.message));
    QVERIFY(!backup::needsCopyFor(backup::copiesIn(folder), QDate::currentDate()));
    QCOMPARE(QDir(folder).entryList({QStringLiteral(".quillmoret-*")}, QDir::Files | QDir::Hidden),
             QStringList());
    QVERIFY(backup::copiesIn(folder).contains(QFileInfo(yesterday.file).fileName()));
    QCOMPARE(digestOf(yesterday.file), yesterdayDigest);
}

// Makes one verified copy and says so; killed by the parent at some moment of it.
[[noreturn]] static void backupOnce(const QString &arg)
{
    const QStringList parts = arg.split(u'\n');
    std::printf("start\n");
    std::fflush(stdout);
    const backup::Result r =
        backup::makeVerifiedBackup(parts.value(0), parts.value(1), QDateTime::currentDateTime());
    std::printf(r.ok ? "done\n" : "failed\n");
    std::fflush(stdout);
    // Waits for the kill, as a program would go on after its copy.
    for (;;)
        QThread::sleep(1);
}

void TestBackupKills::initMain()
{
    if (qgetenv("QUILL_TEST_CHILD") == "backup")
        backupOnce(qEnvironmentVariable("QUILL_TEST_CHILD_ARG"));
}

QUILL_TEST_GUILESS_MAIN(TestBackupKills)

#include "tst_backupkills.moc"
