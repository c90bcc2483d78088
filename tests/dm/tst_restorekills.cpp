// A restore from a copy killed at any moment never costs the shop its database nor a checked
// copy: a child process runs the data module's restore of a checked copy and is killed with
// SIGKILL while the copy is restored beside the database, while the copy of the current
// database is written or checked, or at a random moment. Then the database is wholly the old
// one or wholly the restored copy, every copy of the folder restores, the copies that were
// there are untouched, and the next start works and leaves nothing of the restore behind.

#include "Backup.h"
#include "Database.h"
#include "ScriptRunner.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "uDataDM.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>

using quill::test::RecordedMessages;
using quill::test::Sandbox;
namespace backup = quill::backup;

namespace {

// The copy holds kPadRows rows and the marker "copy"; the database as it stands kCurrentRows
// more and the marker "current".
constexpr int kPadRows = 15000;
constexpr int kCurrentRows = 100;
// About as long as such a restore takes here, from the child's attachment on.
constexpr int kRandomSpanMs = 1500;

QByteArray digestOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

QString shopDatabase(const Sandbox &s)
{
    return s.path() + QStringLiteral("/Quillmoret/db/database.fdb");
}

QString backupFolder(const Sandbox &s)
{
    return s.path() + QStringLiteral("/Quillmoret/backup");
}

void runScript(const QString &path, const QString &text)
{
    quill::Database db;
    db.attach(path);
    quill::ScriptRunner script(db);
    script.setScript(text);
    if (!script.execute())
        throw script.failure()->error;
    db.commit();
    db.detach();
}

QString padRows(int count)
{
    return QStringLiteral("set term ^;\n"
                          "execute block as declare i integer = 0; begin while (i < %1) do begin "
                          "insert into KILLPAD values (:i, rpad('', 300, 'г. Тверь, ул. Советская, ')); "
                          "i = i + 1; end end^\n"
                          "set term ;^\n")
        .arg(count);
}

// The shop's database with the marker "copy" and rows enough that its restore takes a while.
void fillShop(const QString &path)
{
    runScript(path, QStringLiteral("create table KILLMARK (WHICH varchar(10));\n"
                                   "create table KILLPAD (ID integer, TXT varchar(400));\n"
                                   "commit;\n"
                                   "insert into KILLMARK values ('copy');\n") +
                        padRows(kPadRows));
}

// The database as it stands once the copy was made: another marker, more rows.
void makeCurrent(const QString &path)
{
    runScript(path, QStringLiteral("update KILLMARK set WHICH = 'current';\n") + padRows(kCurrentRows));
}

// "current" or "copy" when the file is wholly one of them; else what it holds.
QString whichDatabase(const QString &path)
{
    try {
        quill::Database db;
        db.attach(path);
        const QList<QVariantList> marks = db.query(QStringLiteral("select WHICH from KILLMARK"));
        const int rows = db.query(QStringLiteral("select count(*) from KILLPAD")).value(0).value(0).toInt();
        db.detach();
        const QString which = marks.size() == 1 ? marks.first().value(0).toString() : QString();
        if ((which == u"copy" && rows == kPadRows) ||
            (which == u"current" && rows == kPadRows + kCurrentRows))
            return which;
        return QStringLiteral("%1 marks, %2, %3 rows").arg(marks.size()).arg(which).arg(rows);
    } catch (const quill::DbError &e) {
        return e.message();
    }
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

bool checkUnderWay(const QDir &folder)
{
    for (const QString &d : folder.entryList({QStringLiteral(".verify-*")}, QDir::Dirs | QDir::Hidden))
        if (QFileInfo::exists(folder.filePath(d + QStringLiteral("/verify.fdb"))))
            return true;
    return false;
}

TDataDM::Options optionsFor(const QString &dataLocation)
{
    TDataDM::Options o;
    o.dataLocation = dataLocation;
    o.programFolder = dataLocation + QStringLiteral("/program");
    return o;
}

} // namespace

class TestRestoreKills : public QObject
{
    Q_OBJECT
public:
    static void initMain();

private slots:
    void killedRestoreLosesNothing_data();
    void killedRestoreLosesNothing();
};

void TestRestoreKills::killedRestoreLosesNothing_data()
{
    QTest::addColumn<QString>("step"); // when the kill comes
    QTest::addColumn<int>("rounds");
    QTest::newRow("while-restored-beside") << u"beside"_qs << 2;
    QTest::newRow("while-current-kept") << u"kept"_qs << 2;
    QTest::newRow("while-current-checked") << u"checked"_qs << 2;
    QTest::newRow("random-moment") << u"random"_qs << 4;
}

void TestRestoreKills::killedRestoreLosesNothing()
{
    QFETCH(QString, step);
    QFETCH(int, rounds);
    Sandbox s;
    const QString database = quill::test::installTemplate(s.path());
    QCOMPARE(database, shopDatabase(s));
    const QString beside = TDataDM::restoringFileName(database);
    const QString folder = backupFolder(s);
    try {
        fillShop(database);
    } catch (const quill::DbError &e) {
        QFAIL(qPrintable(e.message()));
    }
    // Yesterday's checked copy, the one restored.
    const backup::Result chosen =
        backup::makeVerifiedBackup(database, folder, QDateTime::currentDateTime().addDays(-1));
    QVERIFY2(chosen.ok, qPrintable(chosen.message));
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill moments from seed %u", seed);
    QRandomGenerator random(seed);

    QSet<QString> verified{QFileInfo(chosen.file).fileName()};
    for (int round = 0; round < rounds; ++round) {
        const QString context = QStringLiteral("round %1").arg(round);
        // A restore that went through before its kill leaves the copy in place: the database
        // becomes the current one again, to be told apart from the copy.
        if (whichDatabase(database) != u"current") {
            try {
                makeCurrent(database);
            } catch (const quill::DbError &e) {
                QFAIL(qPrintable(e.message()));
            }
        }
        QCOMPARE(whichDatabase(database), u"current"_qs);

        QDir dir(folder);
        QMap<QString, QByteArray> before;
        for (const QString &name : backup::copiesIn(folder))
            before.insert(name, digestOf(dir.filePath(name)));
        const QSet<QString> filesBefore = filesIn(dir);

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILL_TEST_CHILD"), QStringLiteral("restore"));
        env.insert(QStringLiteral("QUILL_TEST_CHILD_ARG"), s.path() + u'\n' + chosen.file);
        // The engine's lock table of its own: a child killed inside it leaves nothing this
        // process would wait on.
        env.insert(QStringLiteral("FIREBIRD_LOCK"), s.filePath(QStringLiteral("lock-%1").arg(round)));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath());
        QByteArray said;
        while (!said.contains("start\n") && child.waitForReadyRead(60000))
            said += child.readAll();
        QVERIFY2(said.contains("start\n"), said.constData()); // attached: the restore begins
        bool reached = false;
        if (step == u"random") {
            QThread::usleep(random.bounded(kRandomSpanMs) * 1000);
            while (child.waitForReadyRead(0))
                said += child.readAll();
            reached = true;
        } else {
            // Until the step shows, or the child says its restore ended without it being seen.
            while (!reached && !said.contains("done") && !said.contains("failed")) {
                if (step == u"beside")
                    reached = QFileInfo(beside).size() > 0;
                else if (step == u"kept")
                    reached = !filesIn(dir).subtract(filesBefore).isEmpty();
                else
                    reached = checkUnderWay(dir);
                if (!reached) {
                    child.waitForReadyRead(0);
                    said += child.readAll();
                    QThread::usleep(200);
                }
            }
        }
        QVERIFY2(reached, qPrintable(QStringLiteral("%1: the restore ended before the step %2: %3")
                                         .arg(context, step, QString::fromUtf8(said))));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(60000));

        // The database is one or the other, whole.
        const QString which = whichDatabase(database);
        QVERIFY2(which == u"current" || which == u"copy", qPrintable(context + QStringLiteral(": ") + which));
        if (step != u"random")
            QCOMPARE(which, u"current"_qs);
        else
            qInfo("%s: killed %s, the database is the %s", qPrintable(context),
                  said.contains("done") ? "after the restore" : "during the restore", qPrintable(which));
        // A restore that said it ended has put the copy in place; none may fail.
        QVERIFY2(!said.contains("failed"), said.constData());
        if (said.contains("done"))
            QCOMPARE(which, u"copy"_qs);

        // Every file of a copy's name is a copy that restores; the earlier ones are as they were.
        for (const QString &name : backup::copiesIn(folder)) {
            if (verified.contains(name))
                continue;
            verified.insert(name);
            try {
                backup::verifyBackup(dir.filePath(name), std::nullopt, s.path());
            } catch (const quill::DbError &e) {
                QFAIL(qPrintable(
                    QStringLiteral("%1: %2 does not restore: %3").arg(context, name, e.message())));
            }
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(digestOf(dir.filePath(it.key())) == it.value(),
                     qPrintable(context + QStringLiteral(": ") + it.key()));

        // The next start attaches, keeps the day's copy as the program does once its window is
        // up, and leaves nothing of the killed restore.
        {
            quill::errors::resetTermination();
            RecordedMessages messages;
            TDataDM dm(optionsFor(s.path()));
            QVERIFY2(dm.isConnected(), qPrintable(messages.texts().join(u'\n')));
            QEventLoop loop;
            connect(&dm, &TDataDM::backupFinished, &loop, &QEventLoop::quit);
            dm.BackupDaily();
            if (dm.isBackupRunning())
                loop.exec();
            QVERIFY2(messages.count() == 0, qPrintable(messages.texts().join(u'\n')));
        }
        QCOMPARE(whichDatabase(database), which);
        QVERIFY2(!QFileInfo::exists(beside), qPrintable(context));
        QCOMPARE(QDir(QFileInfo(database).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"database.fdb"_qs});
        const QStringList unfinished =
            dir.entryList({QStringLiteral(".quillmoret-*"), QStringLiteral(".verify-*")},
                          QDir::Files | QDir::Dirs | QDir::Hidden);
        QVERIFY2(unfinished.isEmpty(), qPrintable(context + QStringLiteral(": ") + unfinished.join(u' ')));
        QVERIFY(!backup::needsCopyFor(backup::copiesIn(folder), QDate::currentDate()));
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(digestOf(dir.filePath(it.key())) == it.value(),
                     qPrintable(context + QStringLiteral(": ") + it.key()));
    }
}

// Runs the data module's restore of the copy given and says so; killed by the parent at some
// moment of it.
[[noreturn]] static void restoreOnce(const QString &arg)
{
    const QStringList parts = arg.split(u'\n');
    int argc = 1;
    char name[] = "tst_restorekills";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    quill::errors::setPresenter([](quill::errors::Severity, const QString &text) {
        QString line = text;
        std::fprintf(stderr, "message: %s\n", qPrintable(line.replace(u'\n', u'\t')));
    });
    TDataDM dm(optionsFor(parts.value(0)));
    std::printf(dm.isConnected() ? "start\n" : "failed\n");
    std::fflush(stdout);
    if (dm.isConnected()) {
        const bool restored = dm.RestoreFromBackup(parts.value(1));
        std::printf(restored ? "done\n" : "failed\n");
        std::fflush(stdout);
    }
    // Waits for the kill, as a program would go on after its restore.
    for (;;)
        QThread::sleep(1);
}

void TestRestoreKills::initMain()
{
    if (qgetenv("QUILL_TEST_CHILD") == "restore")
        restoreOnce(qEnvironmentVariable("QUILL_TEST_CHILD_ARG"));
}

QUILL_TEST_GUILESS_MAIN(TestRestoreKills)

#include "tst_restorekills.moc"
