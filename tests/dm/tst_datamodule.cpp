/*
 * Starts TDataDM in sandbox folders and checks what a start leaves: the messages shown, the
 * termination request, the connection and the files on disk. Many slots prepare the folder first,
 * with a ready template, overriding scripts or a damaged file, then make a Start and query the
 * database through it. Consecutive starts in one sandbox share its files, so a module must be
 * destroyed before the next start on the same database where a slot depends on what it saved. Some
 * slots run this same program again as a child, chosen by environment variables, to hold a
 * database open or to be killed in the middle of a build. The remaining slots cover datasets,
 * reports, the configuration store and the password digest.
 */
#include "Backup.h"
#include "Cp1251.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "uDataDM.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>

using quill::Database;
using quill::DbError;
using quill::errors::Severity;
using quill::test::RecordedMessages;
using quill::test::Sandbox;

namespace {

// The message is compared exactly, or as the beginning of a longer one where a cause is appended,
// so its line breaks count as well.
const QString kE1001 = QStringLiteral("E1001: Невозможно подключиться к файлу БД!\r\nРабота не возможна!\r\n"
                                      "Обратитесь к системному администратору.");

// Makes the parent folders first, so it can also put a file where no start has made a folder yet.
// A failed check ends this helper alone, not the test that called it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A data module on a sandbox of its own: data folder and program folder inside it.
struct Start
{
    // The messages member is built before this body runs, so whatever the constructor of TDataDM
    // reports is recorded. The termination request is cleared first because it outlives a module
    // and would otherwise carry over from an earlier start.
    explicit Start(const Sandbox &sandbox, QStringList arguments = {}, bool forcedWrites = false)
    {
        quill::errors::resetTermination();
        TDataDM::Options o;
        o.arguments = std::move(arguments);
        o.programFolder = sandbox.filePath(QStringLiteral("program"));
        o.dataLocation = sandbox.path();
        o.forcedWrites = forcedWrites;
        dm = std::make_unique<TDataDM>(o);
    }
    // Has to stay declared before dm. Members are destroyed in reverse order, so the module goes
    // first and the recorder is still there while it closes.
    RecordedMessages messages;
    std::unique_ptr<TDataDM> dm;
};

// The configuration procedures alone: what a minimal overriding schema can carry.
const QByteArray kConfigProcedures =
    "SET TERM ^ ;\n"
    "CREATE PROCEDURE SPCONFIGOPEN RETURNS (ID INTEGER, PNAME VARCHAR(32), PVALUE VARCHAR(1024)) AS BEGIN\n"
    "  FOR SELECT ID, PNAME, PVALUE FROM CONFIG INTO :ID, :PNAME, :PVALUE DO SUSPEND; END^\n"
    "CREATE PROCEDURE SPCONFIGEDIT (OLD_ID INTEGER, PNAME VARCHAR(32), PVALUE VARCHAR(1024)) RETURNS (ID "
    "INTEGER)\n"
    "AS BEGIN UPDATE OR INSERT INTO CONFIG (ID, PNAME, PVALUE) VALUES (:OLD_ID, :PNAME, :PVALUE)\n"
    "  MATCHING (ID) RETURNING ID INTO :ID; END^\n"
    "SET TERM ; ^\n";

// The program folder need not exist: without an override nothing creates it, and writeFile makes
// it when a script is put there.
QString programFile(const Sandbox &s, const QString &name)
{
    return s.filePath(QStringLiteral("program/") + name);
}

QString shopDatabase(const Sandbox &s)
{
    return s.path() + QStringLiteral("/Quillmoret/db/database.fdb");
}

// A query without rows gives 0 and not an access out of range, because value() returns an empty
// row and then an invalid QVariant.
int count(TDataDM &dm, const QString &sql)
{
    return dm.pFIBDatabaseMain.query(sql).value(0).value(0).toInt();
}

// The name has to be in upper case, as the engine stores identifiers written without quotes. It is
// pasted into the SQL text, so it must not hold a quote.
bool hasRelation(TDataDM &dm, const QString &name)
{
    return count(dm, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = '%1'")
                         .arg(name)) == 1;
}

} // namespace

class TestDataModule : public QObject
{
    Q_OBJECT
public:
    static void initMain();

private slots:
    void debugArgument_data();
    void debugArgument();
    void firstStartProvisions();
    void secondStartRunsNoScript();
    void overrideFilesReplaceCarriedScripts();
    void failingOverrideScriptIsReported_data();
    void failingOverrideScriptIsReported();
    void unreadableOverrideScriptIsReported();
    void cutOffFirstStartIsBuiltAgain();
    void unfinishedBuildIsStartedAgain_data();
    void unfinishedBuildIsStartedAgain();
    void leftoverRestoreGoesAtStart_data();
    void leftoverRestoreGoesAtStart();
    void noHomeFolderEndsTheStart_data();
    void noHomeFolderEndsTheStart();
    void unusableFileGivesOneE1001_data();
    void unusableFileGivesOneE1001();
    void damagedFileOffersTheNewestCopy_data();
    void damagedFileOffersTheNewestCopy();
    void debugStartIsAlwaysFresh();
    void failedCreationEndsTheStart();
    void datasetsFoundByNameWithoutCase();
    void stockLineWritesBackWithMaterial();
    void reportSql_data();
    void reportSql();
    void orderReportPeriodAndToPay();
    void configStore();
    void configFloatAcrossLocales_data();
    void configFloatAcrossLocales();
    void md5_data();
    void md5();
};

// The debug word counts in the first place of the list alone, as a whole word and in any letter
// case. Further arguments behind it do not matter.
void TestDataModule::debugArgument_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("debug");
    QTest::newRow("none") << QStringList{} << false;
    QTest::newRow("upper") << QStringList{QStringLiteral("DEBUG")} << true;
    QTest::newRow("lower") << QStringList{QStringLiteral("debug")} << true;
    QTest::newRow("mixed") << QStringList{QStringLiteral("Debug")} << true;
    QTest::newRow("second-argument") << QStringList{QStringLiteral("x"), QStringLiteral("DEBUG")} << false;
    QTest::newRow("longer") << QStringList{QStringLiteral("DEBUGX")} << false;
    QTest::newRow("with-further") << QStringList{QStringLiteral("debug"), QStringLiteral("x")} << true;
}

void TestDataModule::debugArgument()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, debug);
    QCOMPARE(IsDebugMode(arguments), debug);
}

void TestDataModule::firstStartProvisions()
{
    Sandbox s;
    // Asks for forced writes, which Start leaves off by default, so that the switch after
    // provisioning can be checked.
    Start start(s, {}, true);
    TDataDM &dm = *start.dm;
    QCOMPARE(start.messages.count(), 0);
    QVERIFY(!quill::errors::terminationRequested());
    // Provisioned without forced writes, then switched to them for the shop's work.
    QVERIFY(dm.pFIBDatabaseMain.forcedWrites());
    QVERIFY(dm.isConnected());
    QVERIFY(dm.isNewDatabase());
    QCOMPARE(dm.UserIniFolder, s.path() + QStringLiteral("/Quillmoret/"));
    QCOMPARE(dm.UserDataFolder, dm.UserIniFolder + QStringLiteral("db/"));
    QCOMPARE(dm.UserDocFolder, dm.UserIniFolder + QStringLiteral("doc/"));
    QCOMPARE(dm.FullDBFileName, shopDatabase(s));
    QVERIFY(QFileInfo::exists(dm.FullDBFileName));
    // A start names the document folder but does not create it.
    QVERIFY(!QFileInfo::exists(dm.UserDocFolder));
    // The first attempt connected. A file that cannot be opened leaves 5 here, as
    // unusableFileGivesOneE1001 checks.
    QCOMPARE(dm.iRetry, 1);
    // Seed rows read back unchanged through the WIN1251 attachment.
    QCOMPARE(dm.GetConfigString(QStringLiteral("ORDERSTEXT")), QStringLiteral("Заказ"));
    QCOMPARE(dm.GetConfigString(QStringLiteral("NEWROLENAME")), QStringLiteral("Новая роль"));
    // Counted after the reads above, since reading a key opens the configuration dataset; it then
    // holds the five seed rows.
    QCOMPARE(dm.tConfig().recordCount(), 5);
}

void TestDataModule::secondStartRunsNoScript()
{
    Sandbox s;
    // The template puts a finished database in place, so this start finds one and has nothing to
    // build. The two overrides written next would each leave a table behind if they ran.
    quill::test::installTemplate(s.path());
    writeFile(programFile(s, QStringLiteral("script_update.txt")), "create table UPDATED (ID integer);");
    writeFile(programFile(s, QStringLiteral("script_tab.txt")), "create table OVERRIDDEN (ID integer);");
    Start start(s);
    QCOMPARE(start.messages.count(), 0);
    QVERIFY(start.dm->isConnected());
    QVERIFY(!start.dm->isNewDatabase());
    QVERIFY(!hasRelation(*start.dm, QStringLiteral("UPDATED")));
    QVERIFY(!hasRelation(*start.dm, QStringLiteral("OVERRIDDEN")));
    // The start itself does not open the configuration dataset; that waits for the first key to be
    // read.
    QCOMPARE(start.dm->tConfig().isOpen(), false);
}

void TestDataModule::overrideFilesReplaceCarriedScripts()
{
    Sandbox s;
    // An override written in CP1251 (not valid UTF-8) is read as CP1251.
    const QString tab =
        QStringLiteral("CREATE TABLE CONFIG (ID INTEGER NOT NULL PRIMARY KEY, PNAME VARCHAR(32), "
                       "PVALUE VARCHAR(1024));\n"
                       "INSERT INTO CONFIG VALUES (7, 'ONLY', 'Только этот ключ');\nCOMMIT;\n");
    // The table script is replaced by a schema with one table and one row, whose ID 7 and key do
    // not occur among the seed rows checked elsewhere.
    writeFile(programFile(s, QStringLiteral("script_tab.txt")), *quill::cp1251::encode(tab));
    // The procedures need an override too: they are compiled against the tables, and this schema
    // has CONFIG alone.
    writeFile(programFile(s, QStringLiteral("script_proc.txt")), kConfigProcedures);
    writeFile(programFile(s, QStringLiteral("script_update.txt")),
              "-- runs after the procedures\ncreate table UPDATED (ID integer);\n");
    Start start(s);
    QCOMPARE(start.messages.count(), 0);
    TDataDM &dm = *start.dm;
    // The overriding scripts ran; the carried schema did not.
    QCOMPARE(dm.GetConfigString(QStringLiteral("ONLY")), QStringLiteral("Только этот ключ"));
    QCOMPARE(dm.tConfig().recordCount(), 1);
    // A key of the carried schema gives an empty text, which shows that its seed rows were not
    // added to the overriding ones.
    QCOMPARE(dm.GetConfigString(QStringLiteral("ORDERSTEXT")), QString());
    QVERIFY(hasRelation(dm, QStringLiteral("UPDATED")));
}

void TestDataModule::failingOverrideScriptIsReported_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("failing");   // the override with a bad statement
    QTest::addColumn<QString>("mended");    // the same override, mended
    QTest::addColumn<int>("number");        // the bad statement's number
    QTest::addColumn<int>("line");          // and its line
    QTest::addColumn<QString>("statement"); // how it begins
    QTest::addColumn<QString>("engine");    // a part of the engine's text

    // A tables script saved with a slip in front of the carried one.
    const QString schema = TDataDM::carriedScript(QStringLiteral(":/db/schema.sql"));
    QTest::newRow("tables")
        << QStringLiteral("script_tab.txt")
        << QStringLiteral("-- saved from the console\nCREATE TABLE BROKEN (ID INTEGER,);\n") + schema
        << schema << 1 << 2 << QStringLiteral("CREATE TABLE BROKEN") << QStringLiteral("Token unknown");
    QTest::newRow("procedures") << QStringLiteral("script_proc.txt")
                                << QStringLiteral(
                                       "SET TERM ^ ;\n"
                                       "CREATE PROCEDURE SPFIRST RETURNS (X INTEGER) AS BEGIN X = 1; "
                                       "SUSPEND; END^\n"
                                       "CREATE PROCEDURE SPBROKEN AS BEGIN THIS IS NOT PSQL; END^\n"
                                       "CREATE PROCEDURE SPNEVER AS BEGIN EXIT; END^\n"
                                       "SET TERM ; ^\n")
                                << TDataDM::carriedScript(QStringLiteral(":/db/procedures.sql")) << 2 << 3
                                << QStringLiteral("CREATE PROCEDURE SPBROKEN")
                                << QStringLiteral("Token unknown");
    QTest::newRow("update") << QStringLiteral("script_update.txt")
                            << QStringLiteral("create table UPDATED (ID integer);\n"
                                              "insert into UPDATED values (1);\n"
                                              "insert into NOSUCH values (1);\n")
                            << QStringLiteral("create table UPDATED (ID integer);\n"
                                              "insert into UPDATED values (1);\n")
                            << 3 << 3 << QStringLiteral("insert into NOSUCH") << QStringLiteral("NOSUCH");
}

// A start on an override that stops at a statement ends with E1001 and says why: the file,
// the statement's number and line, the engine's text. Nothing half-made is left to start on,
// so every start tries again, and once the file is mended the database is built.
void TestDataModule::failingOverrideScriptIsReported()
{
    QFETCH(QString, file);
    QFETCH(QString, failing);
    QFETCH(QString, mended);
    QFETCH(int, number);
    QFETCH(int, line);
    QFETCH(QString, statement);
    QFETCH(QString, engine);
    Sandbox s;
    writeFile(programFile(s, file), failing.toUtf8());
    // For the update script this ends in № 3 (строка 3). The engine's own text follows after it,
    // so the message is checked by its beginning and then for a fragment.
    const QString cause = QStringLiteral("\r\n\r\nСкрипт «%1»: ошибка в операторе № %2 (строка %3).\r\n")
                              .arg(file)
                              .arg(number)
                              .arg(line);
    // Tried twice with the script unchanged: if the first start left a file to go on with, the
    // second would not fail in the same way.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Start start(s);
        QCOMPARE(start.messages.count(), 1);
        const QString message = start.messages.texts().first();
        QVERIFY2(message.startsWith(kE1001 + cause), qPrintable(message));
        QVERIFY2(message.contains(engine), qPrintable(message));
        QCOMPARE(start.messages.all().first().first, Severity::Fatal);
        QVERIFY(quill::errors::terminationRequested());
        QVERIFY(!start.dm->isConnected());
        // The module has one runner for each of the three scripts, and the failure stays in the
        // runner of the script that stopped.
        const quill::ScriptRunner &runner = file == QStringLiteral("script_tab.txt") ? start.dm->ScriptTables
                                            : file == QStringLiteral("script_proc.txt")
                                                ? start.dm->ScriptProcedures
                                                : start.dm->ScriptUpdater;
        const auto &failure = runner.failure();
        QVERIFY(failure.has_value());
        QCOMPARE(failure->number, number);
        QCOMPARE(failure->line, line);
        QVERIFY(failure->statement.startsWith(statement));
        // Neither the finished name nor the name used during the build may be left, or a later
        // start could take the half-made database for the shop's.
        QVERIFY(!QFileInfo::exists(shopDatabase(s)));
        QVERIFY(!QFileInfo::exists(TDataDM::buildingFileName(shopDatabase(s))));
    }
    writeFile(programFile(s, file), mended.toUtf8());
    Start again(s);
    QCOMPARE(again.messages.texts(), QStringList{});
    QVERIFY(again.dm->isConnected());
    QVERIFY(again.dm->isNewDatabase());
    QCOMPARE(again.dm->GetConfigString(QStringLiteral("ORDERSTEXT")), QStringLiteral("Заказ"));
    // One row and not three: what the two failed starts inserted went away with their files.
    if (file == QStringLiteral("script_update.txt"))
        QCOMPARE(count(*again.dm, QStringLiteral("select count(*) from UPDATED")), 1);
}

// An override that cannot be read (here a folder of that name) is named as well.
void TestDataModule::unreadableOverrideScriptIsReported()
{
    Sandbox s;
    // A folder under the script's name exists but cannot be opened for reading. It must not be
    // treated as an absent override, which would quietly build with the carried procedures.
    QVERIFY(QDir().mkpath(programFile(s, QStringLiteral("script_proc.txt"))));
    Start start(s);
    // No statement was reached, so the text names the file without a number or a line.
    QCOMPARE(start.messages.texts(),
             QStringList{kE1001 + QStringLiteral("\r\n\r\nНе удалось прочитать файл «script_proc.txt».")});
    QVERIFY(!QFileInfo::exists(shopDatabase(s)));
    QVERIFY(!QFileInfo::exists(TDataDM::buildingFileName(shopDatabase(s))));
}

namespace {

// What a complete database holds, to compare a start's result with the template.
struct Objects
{
    // The defaulted comparison below covers these four counts, so a kind of object added here is
    // compared without further code.
    int relations = 0, procedures = 0, triggers = 0, exceptions = 0;
    friend bool operator==(const Objects &, const Objects &) = default;
};

Objects objectsOf(TDataDM &dm)
{
    Objects o;
    o.relations = count(dm, QStringLiteral("select count(*) from rdb$relations where rdb$system_flag = 0"));
    // Counted without a system flag. Both sides of the comparison come from the same engine, so
    // objects of its own would add the same to each.
    o.procedures = count(dm, QStringLiteral("select count(*) from rdb$procedures"));
    o.triggers = count(dm, QStringLiteral("select count(*) from rdb$triggers where rdb$system_flag = 0"));
    o.exceptions = count(dm, QStringLiteral("select count(*) from rdb$exceptions"));
    return o;
}

// QTest finds this overload through the type's namespace and prints it when a comparison of
// Objects fails. The text is allocated by qstrdup because QTest frees it with delete[].
char *toString(const Objects &o)
{
    return qstrdup(QByteArray("relations ") + QByteArray::number(o.relations) + " procedures " +
                   QByteArray::number(o.procedures) + " triggers " + QByteArray::number(o.triggers) +
                   " exceptions " + QByteArray::number(o.exceptions));
}

// Takes the numbers from the ready template in a sandbox of its own, so the expected counts follow
// the schema when it changes.
Objects completeObjects()
{
    Sandbox s;
    quill::test::installTemplate(s.path());
    Start start(s);
    return objectsOf(*start.dm);
}

// A start after whatever the last one left: it must end connected to a complete database with
// forced writes on and no unfinished build beside it.
void verifyCompleteStart(const Sandbox &s, const Objects &complete)
{
    // The checks here return from this function alone, so a caller that has more to do must ask
    // QTest::currentTestFailed() afterwards.
    Start start(s, {}, true);
    QCOMPARE(start.messages.texts(), QStringList{});
    QVERIFY(!quill::errors::terminationRequested());
    QVERIFY(start.dm->isConnected());
    QVERIFY(start.dm->pFIBDatabaseMain.forcedWrites());
    QCOMPARE(objectsOf(*start.dm), complete);
    QCOMPARE(start.dm->GetConfigString(QStringLiteral("ORDERSTEXT")), QStringLiteral("Заказ"));
    // A build file left beside a complete database also counts as a failure.
    QVERIFY(!QFileInfo::exists(TDataDM::buildingFileName(shopDatabase(s))));
}

} // namespace

void TestDataModule::cutOffFirstStartIsBuiltAgain()
{
    // A first start in a process of its own, killed at random moments of the build.
    const Objects complete = completeObjects();
    // The seed is printed so that a failing series of kill moments can be repeated by putting the
    // same number in.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kill moments from seed %u", seed);
    QRandomGenerator random(seed);
    qint64 wholeBuild = 0; // how long one uncut first start took here, to spread the kill moments
    constexpr int kRounds = 7;
    // Round 0 lets the child finish and measures it; the other six kill it somewhere within that
    // time. Round 0 must come first, since wholeBuild is 0 until then.
    for (int round = 0; round < kRounds; ++round) {
        Sandbox s;
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The child is this program again: initMain sees the variable and makes a first start in
        // the given folder instead of running tests.
        env.insert(QStringLiteral("QUILL_TEST_CHILD"), QStringLiteral("start"));
        env.insert(QStringLiteral("QUILL_TEST_CHILD_ARG"), s.path());
        child.setProcessEnvironment(env);
        QElapsedTimer clock;
        clock.start();
        child.start(QCoreApplication::applicationFilePath());
        QVERIFY(child.waitForStarted());
        bool finished = false;
        if (round == 0) {
            // Killed only after the start is through: the database it made is the shop's.
            QVERIFY(child.waitForReadyRead(60000));
            QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
            // Includes the start of the process, so it is somewhat longer than the build alone and
            // the kill moments reach past its end.
            wholeBuild = clock.elapsed();
            finished = true;
        } else {
            // Once the build has begun, somewhere within the time a whole one takes.
            const QString building = TDataDM::buildingFileName(shopDatabase(s));
            // Either name will do, because a quick build may already have moved its file to the
            // final name between two looks.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(building) || QFileInfo::exists(shopDatabase(s)),
                                     60000);
            // With a measured 2000 ms this waits from 0 to 2000 ms. The upper bound of bounded()
            // is excluded, so the 1 lets the full time be drawn as well.
            QThread::msleep(random.bounded(quint32(wholeBuild) + 1));
        }
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished());
        // A child that ended by itself would have exited normally; this confirms that the kill met
        // it running.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        verifyCompleteStart(s, complete);
        if (QTest::currentTestFailed())
            return;
        if (finished) {
            Start again(s);
            QVERIFY(!again.dm->isNewDatabase());
        }
    }
}

void TestDataModule::unfinishedBuildIsStartedAgain_data()
{
    QTest::addColumn<QByteArray>("left");
    // 64 KiB of a single repeated byte, which the engine cannot open as a database. The other row
    // is a file with nothing in it.
    QTest::newRow("torn-file") << QByteArray(64 * 1024, '\x5a');
    QTest::newRow("empty-file") << QByteArray();
}

void TestDataModule::unfinishedBuildIsStartedAgain()
{
    QFETCH(QByteArray, left);
    Sandbox s;
    // The build file lies there without a finished database, as after a first start that was cut
    // off.
    writeFile(TDataDM::buildingFileName(shopDatabase(s)), left);
    verifyCompleteStart(s, completeObjects());
    if (QTest::currentTestFailed())
        return;

    // Beside the shop's database such a file changes nothing: the shop's data stay.
    {
        // The block ends this module before the next start: that frees the database file and
        // commits the value at the latest then.
        Start shop(s);
        shop.dm->SetConfigString(QStringLiteral("SHOP"), QStringLiteral("данные магазина"));
    }
    writeFile(TDataDM::buildingFileName(shopDatabase(s)), left);
    Start again(s);
    // Here the finished database exists, so it must be used as it is. A rebuild would report a new
    // database and lose the SHOP key.
    QVERIFY(!again.dm->isNewDatabase());
    QCOMPARE(again.dm->GetConfigString(QStringLiteral("SHOP")), QStringLiteral("данные магазина"));
}

void TestDataModule::leftoverRestoreGoesAtStart_data()
{
    QTest::addColumn<bool>("whole"); // a complete database, or a file torn by the kill
    QTest::newRow("torn-file") << false;
    QTest::newRow("whole-database") << true;
}

// A restore from a copy killed before its file took the database's place: the next start goes
// on with the shop's database and removes the file.
void TestDataModule::leftoverRestoreGoesAtStart()
{
    QFETCH(bool, whole);
    Sandbox s;
    {
        // Makes the shop's database and a value that the template does not have, and closes it at
        // the end of the block.
        Start shop(s);
        QVERIFY(shop.dm->isConnected());
        shop.dm->SetConfigString(QStringLiteral("SHOP"), QStringLiteral("данные магазина"));
    }
    const QString left = TDataDM::restoringFileName(shopDatabase(s));
    // The harder case is the whole one: the left file opens as a good database, but without the
    // SHOP key. If the start took it for the shop's, the value checked below would be missing.
    if (whole)
        QVERIFY(QFile::copy(quill::test::provisionedTemplate(), left));
    else
        writeFile(left, QByteArray(64 * 1024, '\x5a'));
    Start again(s);
    QVERIFY(again.dm->isConnected());
    QCOMPARE(again.messages.count(), 0);
    QCOMPARE(again.dm->GetConfigString(QStringLiteral("SHOP")), QStringLiteral("данные магазина"));
    // The file is gone after the start in both cases, whether it could have been opened or not.
    QVERIFY(!QFileInfo::exists(left));
}

void TestDataModule::noHomeFolderEndsTheStart_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("dataHome");
    // Paths that begin with a slash are moved into the sandbox by the test, so the rows never
    // point at real folders.
    QTest::addColumn<QString>("location"); // relative to the sandbox; empty: none
    QTest::newRow("neither") << ""
                             << ""
                             << "";
    // A relative data folder is ignored as if it were unset, because it would depend on where the
    // program was started from.
    QTest::newRow("relative-data-home") << ""
                                        << "data"
                                        << "";
    // Without a data folder of its own the home folder gets the usual .local/share; in the next
    // row the data folder is used as given.
    QTest::newRow("home-only") << "/h"
                               << ""
                               << "/h/.local/share";
    QTest::newRow("data-home-only") << ""
                                    << "/d"
                                    << "/d";
}

void TestDataModule::noHomeFolderEndsTheStart()
{
    QFETCH(QString, home);
    QFETCH(QString, dataHome);
    QFETCH(QString, location);
    Sandbox s;
    auto inSandbox = [&](const QString &p) { return p.startsWith(u'/') ? s.path() + p : p; };
    struct Restore
    {
        // Both variables are read when the object is made and put back by the destructor, so they
        // are restored also when a failed check leaves the test early. The environment belongs to
        // the whole process and later slots use it.
        QByteArray home = qgetenv("HOME"), data = qgetenv("XDG_DATA_HOME");
        ~Restore()
        {
            qputenv("HOME", home);
            qputenv("XDG_DATA_HOME", data);
        }
    } restore;
    auto set = [](const char *name, const QString &value) {
        // An empty text in the table means that the variable is absent, which differs from one
        // that is set to nothing.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, QFile::encodeName(value));
    };
    set("HOME", inSandbox(home));
    set("XDG_DATA_HOME", inSandbox(dataHome));
    QCOMPARE(UserDataLocation(), location.isEmpty() ? QString() : inSandbox(location));
    // Rows that do find a folder are done here. The rest goes on to a module that is given no data
    // location and has to look for one itself.
    if (!location.isEmpty())
        return;

    // The data module on the platform's folders: it says why and ends, creating nothing.
    quill::errors::resetTermination();
    RecordedMessages messages;
    TDataDM::Options o;
    o.programFolder = s.filePath(QStringLiteral("program"));
    TDataDM dm(o);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.all().first().first, Severity::Fatal);
    QVERIFY2(
        messages.texts().first().startsWith(QStringLiteral("Не удалось найти домашнюю папку пользователя")),
        qPrintable(messages.texts().first()));
    QVERIFY(quill::errors::terminationRequested());
    QVERIFY(!dm.isConnected());
    // No path was put together at all. An empty home joined with the usual subfolder would give a
    // path at the root of the disk, which the last check looks for.
    QCOMPARE(dm.FullDBFileName, QString());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/.local/share/Quillmoret")));
}

void TestDataModule::unusableFileGivesOneE1001_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("corrupt") << "corrupt";
    QTest::newRow("locked-by-another-process") << "locked";
}

void TestDataModule::unusableFileGivesOneE1001()
{
    QFETCH(QString, how);
    Sandbox s;
    // Declared outside the branch so that the child lives through the start below. In the corrupt
    // case it is never started and its state stays NotRunning.
    QProcess holder;
    if (how == u"corrupt") {
        writeFile(shopDatabase(s), QByteArray(64 * 1024, '\x5a'));
    } else {
        quill::test::installTemplate(s.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUILL_TEST_CHILD"), QStringLiteral("hold"));
        // The child gets the path of the database file itself, while the "start" child of the
        // cut-off test gets a data folder.
        env.insert(QStringLiteral("QUILL_TEST_CHILD_ARG"), shopDatabase(s));
        holder.setProcessEnvironment(env);
        holder.start(QCoreApplication::applicationFilePath());
        QVERIFY(holder.waitForStarted());
        QVERIFY(holder.waitForReadyRead(20000));
        // The line is printed after the attach, so from here on the file is surely held and the
        // start cannot win a race for it.
        QCOMPARE(holder.readLine().trimmed(), QByteArray("attached"));
    }
    // A file that cannot be read gives an empty array, which no MD5 digest equals, so the
    // comparison at the end cannot pass by accident.
    const QByteArray before = [&] {
        QFile f(shopDatabase(s));
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5)
                                           : QByteArray();
    }();
    {
        Start start(s);
        // One message for the whole series of attempts and not one for each, with no cause
        // appended.
        QCOMPARE(start.messages.texts(), QStringList{kE1001});
        QVERIFY(quill::errors::terminationRequested());
        // The start gives up with the counter at 5; a start that connects at once leaves it at 1.
        QCOMPARE(start.dm->iRetry, 5);
        QVERIFY(!start.dm->isConnected());
    }
    if (holder.state() != QProcess::NotRunning) {
        // The child loops until it is killed, so waiting for it without the kill would run into
        // the timeout.
        holder.kill();
        holder.waitForFinished();
    }
    QFile f(shopDatabase(s));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Neither a corrupt nor a locked file may be repaired, replaced or rebuilt: its bytes are the
    // same as before the start.
    QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5), before);
}

void TestDataModule::damagedFileOffersTheNewestCopy_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("copies");
    QTest::addColumn<bool>("agree");
    QTest::newRow("header-overwritten") << u"header"_qs << true << true;
    QTest::newRow("cut-short") << u"truncated"_qs << true << true;
    QTest::newRow("declined") << u"header"_qs << true << false;
    // The answer would be yes, but without a copy the question is never put.
    QTest::newRow("no-copy") << u"header"_qs << false << true;
}

// A shop's file that no longer opens: with a checked copy in the backup folder the start says
// so, names the copy's date and, agreed, restores it and goes on, the damaged file kept aside.
void TestDataModule::damagedFileOffersTheNewestCopy()
{
    QFETCH(QString, damage);
    QFETCH(bool, copies);
    QFETCH(bool, agree);
    Sandbox s;
    const QString db = shopDatabase(s);
    const QString folder = s.path() + QStringLiteral("/Quillmoret/backup");
    quill::test::installTemplate(s.path());
    // A day back, so that the date in the question can only be the copy's and not the time of this
    // start.
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    if (copies) {
        {
            quill::Database d;
            d.attach(db);
            // This row goes in before the copy is made and is not in the template. Finding it
            // later shows that the data came from the copy and not from a newly built database.
            d.execute(QStringLiteral("insert into CONFIG (PNAME, PVALUE) values ('Отметка', 'из копии')"));
            d.detach();
        }
        // The copy has to be made now, while the database still opens; the damage comes after it.
        QVERIFY(quill::backup::makeVerifiedBackup(db, folder, yesterday).ok);
    }
    {
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // ReadWrite keeps the rest of the file, so the first case loses its first 1024 bytes and
        // nothing else. The second keeps its beginning and ends after 10000 bytes.
        if (damage == u"header")
            f.write(QByteArray(1024, '\0'));
        else
            QVERIFY(f.resize(10000));
    }
    // The damaged bytes are kept whole, to be compared later with the file put aside or with the
    // file left in place.
    const QByteArray damaged = [&] {
        QFile f(db);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    quill::errors::resetTermination();
    RecordedMessages messages;
    QStringList asked;
    TDataDM::Options o;
    o.programFolder = s.filePath(QStringLiteral("program"));
    o.dataLocation = s.path();
    o.forcedWrites = false;
    // Stands for the user: it records the question and gives the row's answer. The constructor
    // calls it, so the captured variables have to exist before dm.
    o.confirmRestore = [&](const QString &question) {
        asked.append(question);
        return agree;
    };
    TDataDM dm(o);

    const QString when = yesterday.toString(u"dd.MM.yyyy HH:mm"_qs);
    // Asked exactly once with a copy and not at all without one; being asked again after declining
    // would count 2.
    QCOMPARE(asked.size(), copies ? 1 : 0);
    if (copies)
        QVERIFY2(asked.first().contains(when) && asked.first().contains(u"Восстановить базу данных"_qs),
                 qPrintable(asked.first()));
    const QStringList aside =
        QDir(QFileInfo(db).path()).entryList({u"database.fdb.damaged-*"_qs}, QDir::Files);
    if (copies && agree) {
        QVERIFY(!quill::errors::terminationRequested());
        QVERIFY(dm.isConnected());
        QCOMPARE(count(dm, u"select count(*) from CONFIG where PNAME = 'Отметка'"_qs), 1);
        // A restore is not silent: one message tells which copy the shop now works on, since what
        // was entered after it is missing.
        QCOMPARE(messages.count(), 1);
        QVERIFY2(messages.texts().first().contains(when), qPrintable(messages.texts().first()));
        // The damaged file is kept as it was, beside the restored one.
        QCOMPARE(aside.size(), 1);
        QFile kept(QFileInfo(db).path() + u'/' + aside.first());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
    } else {
        QVERIFY(quill::errors::terminationRequested());
        QVERIFY(!dm.isConnected());
        QCOMPARE(messages.count(), 1);
        // A cause or the copy's date may follow, so the beginning alone is compared.
        QVERIFY(messages.texts().first().startsWith(kE1001));
        // Declined, the message names the copy there is; the file is left as it was.
        QCOMPARE(messages.texts().first().contains(when), copies);
        // Nothing is renamed unless a restore was agreed to, so a later start finds the same file
        // again.
        QCOMPARE(aside.size(), 0);
        QFile f(db);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), damaged);
    }
}

void TestDataModule::debugStartIsAlwaysFresh()
{
    Sandbox s;
    quill::test::installTemplate(s.path());
    {
        // Puts a value in the shop's database that must neither show in a debug start nor be lost
        // by one.
        Start shop(s);
        shop.dm->SetConfigString(QStringLiteral("SHOP"), QStringLiteral("данные магазина"));
    }
    // Two rounds, because each writes DEBUGROW at its end: the second finds it missing only if the
    // debug database was built anew.
    for (const QString &arg : {QStringLiteral("debug"), QStringLiteral("Debug")}) {
        Start debug(s, {arg});
        QCOMPARE(debug.messages.count(), 0);
        QVERIFY(debug.dm->isDebugMode());
        QVERIFY(debug.dm->isNewDatabase());
        // Debug work goes to a file of its own beside the shop's, so deleting it at each debug
        // start cannot touch the shop's data.
        QCOMPARE(debug.dm->FullDBFileName, s.path() + QStringLiteral("/Quillmoret/db/database-debug.fdb"));
        QCOMPARE(debug.dm->GetConfigString(QStringLiteral("DEBUGROW")), QString());
        QCOMPARE(debug.dm->GetConfigString(QStringLiteral("SHOP")), QString());
        debug.dm->SetConfigString(QStringLiteral("DEBUGROW"), QStringLiteral("x"));
    }
    // In the second place the word has no effect, so this is a normal start, and it finds the
    // shop's value as it was.
    Start shop(s, {QStringLiteral("x"), QStringLiteral("DEBUG")});
    QVERIFY(!shop.dm->isDebugMode());
    QCOMPARE(shop.dm->GetConfigString(QStringLiteral("SHOP")), QStringLiteral("данные магазина"));
}

void TestDataModule::failedCreationEndsTheStart()
{
    Sandbox s;
    // The database folder's place is taken by a file: the engine cannot create the database.
    writeFile(s.path() + QStringLiteral("/Quillmoret/db"), "not a folder");
    Start start(s);
    // The failed creation is reported first, with the file's name and as a plain error. E1001
    // comes after it without a cause, since that was already told.
    QCOMPARE(start.messages.count(), 2);
    QCOMPARE(start.messages.all()[0].first, Severity::Error);
    QVERIFY2(start.messages.texts()[0].contains(QStringLiteral("database.fdb")),
             qPrintable(start.messages.texts()[0]));
    QCOMPARE(start.messages.texts()[1], kE1001);
    QVERIFY(quill::errors::terminationRequested());
    QVERIFY(!start.dm->isConnected());
}

void TestDataModule::datasetsFoundByNameWithoutCase()
{
    Sandbox s;
    quill::test::installTemplate(s.path());
    Start start(s);
    TDataDM &dm = *start.dm;
    // Checked before the others, because a lookup that finds nothing gives a null pointer and two
    // nulls would compare equal.
    QVERIFY(dm.dataset(u"spCustOpen"));
    QCOMPARE(dm.dataset(u"SPCUSTOPEN"), dm.dataset(u"spCustOpen"));
    QCOMPARE(dm.dataSource(u"dsCustOpen"), dm.dataset(u"spCustOpen"));
    QCOMPARE(dm.dataSource(u"DSCMATOPEN"), dm.dataset(u"spCmatOpen"));
    // A dataset's name and the procedure it selects from can differ, so one must not be derived
    // from the other.
    QCOMPARE(dm.dataset(u"spModelOpen")->selectSql(), QStringLiteral("select * from spModOpen"));
    // Two objects with the same select, so that each keeps its own open rows and position.
    QVERIFY(dm.dataset(u"spRolesActionsEdit") != dm.dataset(u"spRolesActionsOpen"));
    QCOMPARE(dm.dataset(u"spRolesActionsEdit")->selectSql(), dm.dataset(u"spRolesActionsOpen")->selectSql());
    // The order is part of the check: the parameters are listed as they stand in the select.
    QCOMPARE(
        dm.dataset(u"spCustOpen")->paramNames(),
        (QStringList{QStringLiteral("F_CUSTNAME"), QStringLiteral("F_PHONE"), QStringLiteral("F_ADDRESS"),
                     QStringLiteral("F_REG"), QStringLiteral("F_MODNAME"), QStringLiteral("F_MARK")}));
    QCOMPARE(dm.dataset(u"spNoSuchOpen"), nullptr);
    // The configuration table is reached by a source name too, although it is a separate member of
    // the module.
    QCOMPARE(dm.dataSource(u"dsConfig"), &dm.tConfig());
    dm.tConfig().open();
    // The field list is asked for after open(). The name is found in lower case as well.
    QVERIFY(dm.tConfig().hasField(u"pvalue"));
}

void TestDataModule::stockLineWritesBackWithMaterial()
{
    Sandbox s;
    // A stand-in for the stock line procedures: the dataset's contract is the field order.
    writeFile(
        programFile(s, QStringLiteral("script_tab.txt")),
        "CREATE TABLE CONFIG (ID INTEGER NOT NULL PRIMARY KEY, PNAME VARCHAR(32), PVALUE VARCHAR(1024));\n"
        "INSERT INTO CONFIG VALUES (1, 'KEY', 'в базе');\n"
        "CREATE TABLE WRITTEN (ID INTEGER, NUM INTEGER, STATUS INTEGER, MATNAME VARCHAR(40), IDMAT INTEGER,\n"
        "  ARTICUL VARCHAR(20), SCODE VARCHAR(20), QUANTITY INTEGER, UNIT VARCHAR(10), PRICEBUY FLOAT,\n"
        "  PRICESELL FLOAT, SUMMBUY FLOAT, SUMMSELL FLOAT);\n");
    // The table script above has no more than CONFIG and WRITTEN, so the procedures of the full
    // schema could not be created on it.
    writeFile(programFile(s, QStringLiteral("script_proc.txt")), kConfigProcedures);
    writeFile(
        programFile(s, QStringLiteral("script_update.txt")),
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE SPSTOREMATOPEN (IDSTORE INTEGER) RETURNS (ID INTEGER, NUM INTEGER,\n"
        "  STATUS_LKP_PAYSTATUS_F_STATUS INTEGER, MATNAME VARCHAR(40), SYS_IDMAT INTEGER, ARTICUL "
        "VARCHAR(20),\n"
        "  SCODE VARCHAR(20), QUANTITY INTEGER, UNIT VARCHAR(10), PRICEBUY FLOAT, PRICESELL FLOAT, SUMMBUY "
        "FLOAT, SUMMSELL FLOAT)\n"
        "AS BEGIN ID = :IDSTORE; NUM = 1; MATNAME = 'Фильтр'; QUANTITY = 2; UNIT = 'л'; PRICEBUY = 10.5; "
        "SUSPEND; END^\n"
        "CREATE PROCEDURE SPSTOREMATEDIT (ID INTEGER, NUM INTEGER, STATUS INTEGER, MATNAME VARCHAR(40),\n"
        "  IDMAT INTEGER, ARTICUL VARCHAR(20), SCODE VARCHAR(20), QUANTITY INTEGER, UNIT VARCHAR(10),\n"
        "  PRICEBUY FLOAT, PRICESELL FLOAT, SUMMBUY FLOAT, SUMMSELL FLOAT)\n"
        "AS BEGIN INSERT INTO WRITTEN VALUES (:ID, :NUM, :STATUS, :MATNAME, :IDMAT, :ARTICUL, :SCODE,\n"
        "  :QUANTITY, :UNIT, :PRICEBUY, :PRICESELL, :SUMMBUY, :SUMMSELL); END^\n"
        "SET TERM ; ^\n");
    // The update script runs last, which is why the procedures it adds can insert into the WRITTEN
    // table.
    Start start(s);
    QCOMPARE(start.messages.texts(), QStringList{});
    TDataDM &dm = *start.dm;
    quill::Dataset &lines = *dm.dataset(u"spStoreMatOpen");
    // Set before open(), since the procedure gets it as its argument. It returns it as ID, hence
    // 42 in the row written back.
    lines.setParam(QStringLiteral("IDSTORE"), 42);
    lines.open();
    // The procedure leaves SYS_IDMAT null. The material chosen by the user is held in MatID, and
    // post() puts this 77 into the row before it is written.
    dm.MatID = 77;
    lines.setValue(u"QUANTITY", 3);
    lines.post();
    // Other datasets never write a posted row back.
    dm.tConfig().open();
    dm.tConfig().setValue(u"PVALUE", QStringLiteral("в памяти"));
    dm.tConfig().post();
    QCOMPARE(dm.tConfig().value(u"PVALUE").toString(), QStringLiteral("в памяти"));

    const auto rows = dm.pFIBDatabaseMain.query(
        QStringLiteral("select ID, NUM, MATNAME, IDMAT, QUANTITY, UNIT, PRICEBUY from WRITTEN"));
    // The row has 42 from the parameter, 77 from MatID and the edited 3 in place of 2; the rest is
    // as it was read. A shifted field order would put values in the wrong columns. 10.5 is exact
    // in a FLOAT, so it can be compared directly.
    QCOMPARE(rows,
             (QList<QVariantList>{{42, 1, QStringLiteral("Фильтр"), 77, 3, QStringLiteral("л"), 10.5}}));
    // The row in memory has the material as well, so the grid and the table agree without a
    // reopen.
    QCOMPARE(lines.value(u"SYS_IDMAT").toInt(), 77);
    // The table keeps the old text although the dataset shows the new one: posting to the
    // configuration dataset changes memory alone.
    QCOMPARE(dm.pFIBDatabaseMain.query(QStringLiteral("select PVALUE from CONFIG"))[0][0].toString(),
             QStringLiteral("в базе"));
}

void TestDataModule::reportSql_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<bool>("byState");
    QTest::addColumn<bool>("byPayState");
    QTest::addColumn<bool>("withDeleted");
    QTest::addColumn<QStringList>("tail"); // the lines from "where" on
    // The one condition without a trailing "and". The filters end in "and", so the period must
    // come after them or the select would not parse.
    const QString period = QStringLiteral("(create_date>=:dtstart and create_date<=:dtend)");
    const QString live = QStringLiteral("coalesce(O.DEL, 0) = 0 and");
    QTest::newRow("orders-all") << int(TDataDM::Report::VipZakaz) << false << false << false
                                << QStringList{QStringLiteral("where"), live, period};
    // With deleted orders included, the condition on O.DEL is left out altogether.
    QTest::newRow("orders-with-deleted") << int(TDataDM::Report::VipZakaz) << false << false << true
                                         << QStringList{QStringLiteral("where"), period};
    QTest::newRow("orders-paid-only")
        << int(TDataDM::Report::VipZakaz) << false << true << false
        << QStringList{QStringLiteral("where"), live, QStringLiteral("paystate=:paystate and"), period};
    // The grouping follows the last condition. Services and materials have it, the order list does
    // not.
    QTest::newRow("services-both") << int(TDataDM::Report::Uslug) << true << true << false
                                   << QStringList{QStringLiteral("where"),
                                                  live,
                                                  QStringLiteral("idstatus=:idstatus and"),
                                                  QStringLiteral("paystate=:paystate and"),
                                                  period,
                                                  QStringLiteral("GROUP BY A.servname,A.ID")};
    QTest::newRow("materials-state") << int(TDataDM::Report::Material) << true << false << false
                                     << QStringList{QStringLiteral("where"), live,
                                                    QStringLiteral("idstatus=:idstatus and"), period,
                                                    QStringLiteral("GROUP BY A.matname,A.ID")};
}

void TestDataModule::reportSql()
{
    QFETCH(int, report);
    QFETCH(bool, byState);
    QFETCH(bool, byPayState);
    QFETCH(bool, withDeleted);
    QFETCH(QStringList, tail);
    const QStringList lines =
        TDataDM::ReportSql(TDataDM::Report(report), byState, byPayState, withDeleted).split(u'\n');
    // The lines before "where" are not compared, so a change to the field list does not touch this
    // test.
    QCOMPARE(lines.mid(lines.indexOf(QStringLiteral("where"))), tail);
}

void TestDataModule::orderReportPeriodAndToPay()
{
    Sandbox s;
    quill::test::installTemplate(s.path());
    Start start(s);
    TDataDM &dm = *start.dm;
    // An invalid QVariant for the paid sum is stored as null, as for an order on which nothing has
    // been paid.
    auto order = [&](const char *created, QVariant sum, QVariant paid) {
        dm.pFIBDatabaseMain.execute(
            QStringLiteral("insert into ORDERS (CREATE_DATE, SUMORDER, SUMPAY) values (?, ?, ?)"),
            {QDateTime::fromString(QString::fromLatin1(created), QStringLiteral("dd.MM.yyyy hh:mm")), sum,
             paid});
    };
    order("01.03.2026 00:00", 1000.0, QVariant()); // first moment of the period
    order("31.03.2026 23:59", 500.0, 200.0);       // late on the last day: included
    order("01.04.2026 00:01", 700.0, QVariant());  // the next day: not
    order("28.02.2026 23:59", 300.0, QVariant());  // before
    // A 0 switches a filter off, so both zeros ask for orders of any state and any payment. The
    // end date counts as a whole day: 23:59 on the 31st is in and 00:01 on the 1st is out.
    dm.OpenReport(TDataDM::Report::VipZakaz, 0, 0, QDate(2026, 3, 1), QDate(2026, 3, 31));
    quill::Dataset &ds = dm.reportDataset(TDataDM::Report::VipZakaz);
    QCOMPARE(ds.recordCount(), 2);
    // Keyed by the order's sum, so the check does not depend on the order of the rows.
    QMap<double, double> toPay;
    for (int row = 0; row < ds.recordCount(); ++row)
        toPay.insert(ds.value(row, ds.fieldIndex(u"SUMORDER")).toDouble(),
                     ds.value(row, ds.fieldIndex(u"sumOplata")).toDouble());
    // 500 with 200 paid leaves 300. For 1000 the paid sum is null and must count as 0, or the
    // difference would be null too.
    QCOMPARE(toPay, (QMap<double, double>{{500.0, 300.0}, {1000.0, 1000.0}}));
    QCOMPARE(ds.fields().last().metaType(), QMetaType::fromType<double>());
    // A state filter narrows it; the dataset keeps its last text.
    dm.OpenReport(TDataDM::Report::VipZakaz, 2, 0, QDate(2026, 3, 1), QDate(2026, 3, 31));
    // The orders were inserted without a state, so none passes the filter for state 2.
    QCOMPARE(ds.recordCount(), 0);
    QVERIFY(ds.selectSql().contains(QStringLiteral("idstatus=:idstatus and")));
    // The rankings open on the same period.
    dm.OpenReport(TDataDM::Report::Uslug, 0, 0, QDate(2026, 3, 1), QDate(2026, 3, 31));
    QCOMPARE(dm.reportDataset(TDataDM::Report::Uslug).fieldIndex(u"SUMPRICE"), 2);
    dm.OpenReport(TDataDM::Report::Material, 0, 3, QDate(2026, 3, 1), QDate(2026, 3, 31));
    QCOMPARE(dm.reportDataset(TDataDM::Report::Material).fieldIndex(u"CNT"), 1);
}

void TestDataModule::configStore()
{
    Sandbox s;
    quill::test::installTemplate(s.path());
    int id = 0;
    {
        Start start(s);
        TDataDM &dm = *start.dm;
        QCOMPARE(dm.GetConfigString(QStringLiteral("ABSENT")), QString());
        QCOMPARE(dm.GetConfigFloat(QStringLiteral("ABSENT")), 0.0);
        // Asking for an absent key returns an empty text or 0 and adds no row: the five seed rows
        // are still all there is.
        QCOMPARE(count(dm, QStringLiteral("select count(*) from CONFIG")), 5);

        dm.SetConfigString(QStringLiteral("Key"), QStringLiteral("первое"));
        id = count(dm, QStringLiteral("select ID from CONFIG where PNAME = 'Key'"));
        // The new key gets an ID above those of the five seed rows and so replaces none of them.
        QVERIFY(id > 5);
        dm.SetConfigString(QStringLiteral("Key"), QStringLiteral("второе"));
        QCOMPARE(count(dm, QStringLiteral("select count(*) from CONFIG where PNAME = 'Key'")), 1);
        // The second write changes the row in place. Adding a new one would leave two rows for one
        // key, or another ID.
        QCOMPARE(count(dm, QStringLiteral("select ID from CONFIG where PNAME = 'Key'")), id);
        // Letter case makes another key.
        QCOMPARE(dm.GetConfigString(QStringLiteral("KEY")), QString());
        dm.SetConfigString(QStringLiteral("KEY"), QStringLiteral("третье"));
        QCOMPARE(dm.GetConfigString(QStringLiteral("Key")), QStringLiteral("второе"));
        QCOMPARE(dm.GetConfigString(QStringLiteral("KEY")), QStringLiteral("третье"));

        // An engine refusal arrives as it comes and changes nothing.
        QVERIFY_THROWS_EXCEPTION(DbError, dm.SetConfigString(QStringLiteral("Key"), QString(1025, u'я')));
        // The text of 1025 characters was refused; the key still reads as before, so the row in
        // memory was not left with the refused value.
        QCOMPARE(dm.GetConfigString(QStringLiteral("Key")), QStringLiteral("второе"));

        // Values written by other means are seen after a reopen only.
        dm.pFIBDatabaseMain.execute(QStringLiteral("update CONFIG set PVALUE = 'извне' where PNAME = 'Key'"));
        // Keys are read from the open dataset and not from the table, so this still gives the old
        // text.
        QCOMPARE(dm.GetConfigString(QStringLiteral("Key")), QStringLiteral("второе"));
        // The next read finds the dataset closed and opens it again, now with the changed row.
        dm.tConfig().close();
        QCOMPARE(dm.GetConfigString(QStringLiteral("Key")), QStringLiteral("извне"));

        dm.SetConfigString(QStringLiteral("BAD"), QStringLiteral("не число"));
        // A value that is no number throws, which keeps it apart from an absent key, which gives
        // 0.
        QVERIFY_THROWS_EXCEPTION(DbError, dm.GetConfigFloat(QStringLiteral("BAD")));
    }
    // Committed at the latest when the data module goes.
    Start again(s);
    QCOMPARE(again.dm->GetConfigString(QStringLiteral("KEY")), QStringLiteral("третье"));
}

void TestDataModule::configFloatAcrossLocales_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<double>("value");
    QTest::newRow("point") << "46374.521" << 46374.521;
    // A comma is read as the decimal separator as well as a point, so both forms give the same
    // number.
    QTest::newRow("comma") << "46374,521" << 46374.521;
    QTest::newRow("integer") << "3" << 3.0;
    QTest::newRow("negative") << "-0,5" << -0.5;
}

void TestDataModule::configFloatAcrossLocales()
{
    QFETCH(QString, stored);
    QFETCH(double, value);
    Sandbox s;
    quill::test::installTemplate(s.path());
    Start start(s);
    TDataDM &dm = *start.dm;
    dm.SetConfigString(QStringLiteral("CREATE_DB"), stored);
    QCOMPARE(dm.GetConfigFloat(QStringLiteral("CREATE_DB")), value);

    // A QLocale made without arguments is the current default, kept here because setDefault
    // changes it for the whole process.
    const QLocale saved;
    // Russian writes numbers with a comma, so a conversion that used the default locale would show
    // in the stored text.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    dm.SetConfigFloat(QStringLiteral("CREATE_DB"), value);
    // Put back before the checks, since a failed one returns at once and would leave the other
    // slots with the Russian locale.
    QLocale::setDefault(saved);
    QVERIFY(!dm.GetConfigString(QStringLiteral("CREATE_DB")).contains(u','));
    // The value must survive being written as text: cut to six digits, 46374.521 would come back
    // as 46374.5.
    QCOMPARE(dm.GetConfigFloat(QStringLiteral("CREATE_DB")), value);
}

void TestDataModule::md5_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << ""
                           << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("ascii") << "abc"
                           << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("digits") << "12345"
                            << "827ccb0eea8a706c4c34a16891f84e7b";
    // The expected digest is computed from the bytes written out here, two for each of the six
    // letters, so it does not depend on how the source text is encoded.
    QTest::newRow("cyrillic-is-utf8")
        << QStringLiteral("пароль")
        << QString::fromLatin1(
               QCryptographicHash::hash(QByteArray("\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c"),
                                        QCryptographicHash::Md5)
                   .toHex());
}

void TestDataModule::md5()
{
    QFETCH(QString, text);
    QFETCH(QString, digest);
    // The digest is in lower-case hexadecimal, 32 characters, and an empty text has one too.
    QCOMPARE(TDataDM::MD5(text), digest);
    // Cyrillic passwords of one length no longer collide.
    QVERIFY(TDataDM::MD5(QStringLiteral("пароль")) != TDataDM::MD5(QStringLiteral("секрет")));
    // A conversion to Latin-1 turns each Cyrillic letter into a question mark, so this six-letter
    // word would then have the digest of six question marks.
    QVERIFY(TDataDM::MD5(QStringLiteral("пароль")) != TDataDM::MD5(QStringLiteral("??????")));
}

// Child processes of this suite, chosen by QUILL_TEST_CHILD before any test runs.
namespace {

// Holds a database attached until killed: the "another program has the file" case.
[[noreturn]] void holdAttached(const QString &path)
{
    Database db;
    db.attach(path);
    std::printf("attached\n");
    // Into a pipe, stdout is buffered in blocks. Without the flush the parent would wait for a
    // line that never leaves this process.
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

// A first start as the program makes it (forced writes on) in the data folder given, then
// waits to be killed.
[[noreturn]] void startAndWait(const QString &dataLocation)
{
    // No application object exists yet when initMain runs, so this child makes its own.
    // QCoreApplication keeps references to argc and argv, which stay valid because this function
    // never returns.
    int argc = 1;
    char name[] = "tst_datamodule";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TDataDM::Options o;
    o.programFolder = dataLocation + QStringLiteral("/program");
    o.dataLocation = dataLocation;
    TDataDM dm(o);
    // Printed after the constructor has returned, so "ready" means that the database is built and
    // open. The parent also takes the time of a whole start from it.
    std::printf(dm.isConnected() ? "ready\n" : "failed\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

} // namespace

// Runs before the tests. Both child functions never return, so a child process does not go on into
// the test slots; without the variable neither branch is taken and the suite starts as usual.
void TestDataModule::initMain()
{
    const QByteArray child = qgetenv("QUILL_TEST_CHILD");
    const QString argument = qEnvironmentVariable("QUILL_TEST_CHILD_ARG");
    if (child == "hold")
        holdAttached(argument);
    if (child == "start")
        startAndWait(argument);
}

QUILL_TEST_GUILESS_MAIN(TestDataModule)

#include "tst_datamodule.moc"
