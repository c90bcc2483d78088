#include "Backup.h"
#include "DatabaseUpgrade.h"
#include "ServerFixture.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "Workstation.h"
#include "uDataDM.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using quill::Database;
using quill::DbError;
using quill::errors::Severity;
using quill::test::PrivateServer;
using quill::test::RecordedMessages;
using quill::test::runQueued;
using quill::test::Sandbox;
using quill::test::Workstation;
using quill::test::writeSettings;

namespace {

// Compared whole, so the \r\n pairs are part of what is checked.
const QString kE1001 = QStringLiteral("E1001: Невозможно подключиться к файлу БД!\r\nРабота не возможна!\r\n"
                                      "Обратитесь к системному администратору.");

// A backup of the workstation's database started from its data module, once it has finished.
quill::backup::Result backupNow(TDataDM &dm)
{
    QSignalSpy finished(&dm, &TDataDM::backupFinished);
    if (!dm.StartBackup())
        return {};
    // The cases before asked the program to end (E1001), which leaves every event loop of the
    // thread refusing to run; events are handled straight until the result has come.
    while (finished.isEmpty())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return finished.first().first().value<quill::backup::Result>();
}

// A card's save of a customer: the row's values, as the card holds them, through the procedure.
void saveCustomer(TDataDM &dm, const quill::Dataset &card)
{
    dm.ExecProc(QStringLiteral("spCustEdit2"), {card.value(u"ID"), card.value(u"CUSTNAME"),
                                                card.value(u"MOBI_PHONE"), card.value(u"ADDRESS")});
}

QString customerName(TDataDM &dm, const QVariant &id)
{
    return dm.pFIBDatabaseMain.query(QStringLiteral("select CUSTNAME from CUST where ID = ?"), {id})
        .value(0)
        .value(0)
        .toString();
}

const QString kSaveFailed = QStringLiteral("Не удалось сохранить запись");

// Reads the first column of the first row straight from the table, past the open list that
// GetConfigString answers from.
QString configValue(TDataDM &dm, const QString &key)
{
    return dm.pFIBDatabaseMain.query(QStringLiteral("select PVALUE from CONFIG where PNAME = ?"), {key})
        .value(0)
        .value(0)
        .toString();
}

} // namespace

class TestServer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void firstWorkstationProvisionsTheEmptyDatabase();
    void twoWorkstationsStartingAtOnceProvisionOnce();
    void twoWorkstationsStartingAtOnceUpgradeOnce();
    void changeOfOneIsSeenByTheOtherAfterRefresh();
    void conflictingChangeGetsTheMessageAndLosesNothing();
    void lostConnectionIsToldAndTheWorkstationAttachesAgain();
    void passwordRefusedAfterTheRestartIsAskedAgain();
    void refusedConnectionEndsAsE1001_data();
    void refusedConnectionEndsAsE1001();
    void backupIsMadeByTheServerAndRestoresHere();
    void restoreReplacesTheServerDatabaseOnlyWhenNobodyElseIsOn();
    void cleanupTestCase();

private:
    // Null until initTestCase makes it, and still null when the server is not installed.
    std::unique_ptr<PrivateServer> m_server;
    QString m_shop; // the provisioned database, shared by the cases after the first
};

void TestServer::initTestCase()
{
    QString why;
    // A skip here skips the whole test class, so the cases may take the server as running.
    if (!PrivateServer::installed(&why))
        QSKIP(qPrintable(why));
    m_server = std::make_unique<PrivateServer>();
    QVERIFY2(m_server->start(), qPrintable(m_server->error()));
    m_shop = m_server->createDatabase(QStringLiteral("shop.fdb"));
    QVERIFY2(!m_shop.isEmpty(), qPrintable(m_server->error()));
}

void TestServer::cleanupTestCase()
{
    // Does nothing when the server was never created.
    m_server.reset();
}

void TestServer::firstWorkstationProvisionsTheEmptyDatabase()
{
    {
        Workstation first(m_shop, m_server->port(), m_server->password());
        QVERIFY2(first.dm->isConnected(), qPrintable(first.messages.texts().join(u'\n')));
        QVERIFY(first.messages.all().isEmpty());
        QVERIFY(first.dm->isNewDatabase());
        QCOMPARE(first.accepted, std::optional<bool>(true));
        // Shows that LockTimeout=1 in quill.ini reached the connection settings.
        QCOMPARE(first.settings.lockTimeout, 1);
        // The carried scripts ran: the configuration store works.
        first.dm->SetConfigString(QStringLiteral("Shop"), QStringLiteral("Первая"));
        QCOMPARE(first.dm->GetConfigString(QStringLiteral("Shop")), QStringLiteral("Первая"));

        // A second workstation at the same time finds it built and runs no script.
        Workstation second(m_shop, m_server->port(), m_server->password());
        QVERIFY(second.dm->isConnected());
        QVERIFY(!second.dm->isNewDatabase());
        QCOMPARE(second.dm->GetConfigString(QStringLiteral("Shop")), QStringLiteral("Первая"));
    }
    // Nor does a later start.
    Workstation later(m_shop, m_server->port(), m_server->password());
    // Both earlier workstations are gone with their scope, so this start finds the database built
    // but unused.
    QVERIFY(later.dm->isConnected());
    QVERIFY(!later.dm->isNewDatabase());
}

void TestServer::twoWorkstationsStartingAtOnceProvisionOnce()
{
    const QString database = m_server->createDatabase(QStringLiteral("race.fdb"));
    QVERIFY2(!database.isEmpty(), qPrintable(m_server->error()));
    Sandbox folders[2];
    QProcess starts[2];
    for (int i = 0; i < 2; ++i) {
        writeSettings(folders[i].path(), database, m_server->port());
        starts[i].start(QStringLiteral(QUILL_WORKSTATION), {folders[i].path()});
        QVERIFY(starts[i].waitForStarted());
        starts[i].write((m_server->password() + u'\n').toUtf8());
    }
    // Written out to both now: a QProcess holds what is written until it is next waited on,
    // which would start the second only once the first has ended.
    for (QProcess &p : starts) {
        QVERIFY(p.waitForBytesWritten());
        p.closeWriteChannel();
    }
    QStringList said;
    for (QProcess &p : starts) {
        QVERIFY(p.waitForFinished(300000));
        QCOMPARE(p.exitCode(), 0);
        said << QString::fromLatin1(p.readAllStandardOutput()).trimmed();
    }
    said.sort();
    QCOMPARE(said, (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
    // The same objects as a database provisioned alone.
    Workstation a(database, m_server->port(), m_server->password());
    Workstation b(m_shop, m_server->port(), m_server->password());
    const QString objects =
        QStringLiteral("select (select count(*) from rdb$procedures) + (select count(*) from "
                       "rdb$relations where coalesce(rdb$system_flag, 0) = 0) from rdb$database");
    QCOMPARE(a.dm->pFIBDatabaseMain.query(objects).value(0).value(0).toInt(),
             b.dm->pFIBDatabaseMain.query(objects).value(0).value(0).toInt());
}

// A database the first release built, moved to the server; two workstations of today start
// on it at once: one runs the steps, the other waits for them and finds it current.
void TestServer::twoWorkstationsStartingAtOnceUpgradeOnce()
{
    const QString database = m_server->databasePath(QStringLiteral("release.fdb"));
    {
        Sandbox build;
        const QString file = build.filePath(QStringLiteral("release.fdb"));
        Database::createFile(file, Database::CreateOptions{false});
        Database db;
        db.attach(file);
        for (const QString &name : {QStringLiteral("schema.sql"), QStringLiteral("procedures.sql")}) {
            quill::ScriptRunner runner(db);
            QVERIFY(runner.loadFile(QStringLiteral(QUILL_UPGRADE_FIXTURE "/") + name));
            QVERIFY2(runner.execute(), qPrintable(runner.failureText()));
        }
        db.detach();
        QVERIFY(QFile::copy(file, database));
    }
    Sandbox folders[2];
    QProcess starts[2];
    for (int i = 0; i < 2; ++i) {
        writeSettings(folders[i].path(), database, m_server->port());
        starts[i].start(QStringLiteral(QUILL_WORKSTATION), {folders[i].path()});
        QVERIFY(starts[i].waitForStarted());
        starts[i].write((m_server->password() + u'\n').toUtf8());
    }
    for (QProcess &p : starts) {
        QVERIFY(p.waitForBytesWritten());
        p.closeWriteChannel();
    }
    QStringList said;
    for (QProcess &p : starts) {
        QVERIFY(p.waitForFinished(300000));
        said << QString::fromLatin1(p.readAllStandardOutput()).trimmed();
        QVERIFY2(p.exitCode() == 0, qPrintable(QString::fromUtf8(p.readAllStandardError())));
    }
    said.sort();
    QCOMPARE(said, (QStringList{QStringLiteral("old"), QStringLiteral("old upgraded")}));
    Workstation later(database, m_server->port(), m_server->password());
    QVERIFY(later.dm->isConnected());
    QCOMPARE(later.dm->upgradeResult().outcome, quill::DatabaseUpgrade::Result::Outcome::Current);
    QCOMPARE(quill::DatabaseUpgrade::versionOf(later.dm->pFIBDatabaseMain),
             int(quill::DatabaseUpgrade::carriedSteps().size()));
}

void TestServer::changeOfOneIsSeenByTheOtherAfterRefresh()
{
    Workstation a(m_shop, m_server->port(), m_server->password());
    Workstation b(m_shop, m_server->port(), m_server->password());
    QVERIFY(a.dm->isConnected() && b.dm->isConnected());
    // This read comes before A's write on purpose: it opens B's list without the value.
    QCOMPARE(b.dm->GetConfigString(QStringLiteral("Seen")), QString());
    a.dm->SetConfigString(QStringLiteral("Seen"), QStringLiteral("от A"));
    // B's open list still shows what it read; its refresh shows A's change.
    QCOMPARE(b.dm->GetConfigString(QStringLiteral("Seen")), QString());
    // Closing the list makes the next GetConfigString read the table again.
    b.dm->tConfig().close();
    QCOMPARE(b.dm->GetConfigString(QStringLiteral("Seen")), QStringLiteral("от A"));
}

void TestServer::conflictingChangeGetsTheMessageAndLosesNothing()
{
    Workstation a(m_shop, m_server->port(), m_server->password());
    Workstation b(m_shop, m_server->port(), m_server->password());
    QVERIFY(a.dm->isConnected() && b.dm->isConnected());
    a.dm->SetConfigString(QStringLiteral("Price"), QStringLiteral("100"));
    QCOMPARE(b.dm->GetConfigString(QStringLiteral("Price")), QStringLiteral("100"));

    // B is in the middle of saving the row (its change is not committed yet) when A saves it.
    quill::Statement &held =
        b.dm->pFIBDatabaseMain.statement(QStringLiteral("update CONFIG set PVALUE = ? where PNAME = ?"));
    held.execute({QStringLiteral("200"), QStringLiteral("Price")});

    QSignalSpy refreshes(&quill::errors::recordConflicts(), &quill::errors::RecordConflicts::happened);
    RecordedMessages shown;
    QVERIFY(
        !quill::errors::guard([&] { a.dm->SetConfigString(QStringLiteral("Price"), QStringLiteral("150")); },
                              QStringLiteral("Не удалось сохранить запись")));
    QCOMPARE(shown.texts(), QStringList{QStringLiteral(
                                "Запись изменена другим пользователем. Обновите список и повторите.")});
    QCOMPARE(shown.all().first().first, Severity::Error);
    QVERIFY(refreshes.wait());

    // B's save goes through; A, after refreshing, sees it and saves its own over it.
    b.dm->pFIBDatabaseMain.commit();
    QCOMPARE(configValue(*a.dm, QStringLiteral("Price")), QStringLiteral("200"));
    a.dm->SetConfigString(QStringLiteral("Price"), QStringLiteral("150"));
    QCOMPARE(configValue(*b.dm, QStringLiteral("Price")), QStringLiteral("150"));
    // One row, whole: nothing half saved by the refused attempt.
    QCOMPARE(a.dm->pFIBDatabaseMain.query(QStringLiteral("select count(*) from CONFIG where PNAME = 'Price'"))
                 .value(0)
                 .value(0)
                 .toInt(),
             1);
}

void TestServer::lostConnectionIsToldAndTheWorkstationAttachesAgain()
{
    Workstation w(m_shop, m_server->port(), m_server->password());
    QVERIFY2(w.dm->isConnected(), qPrintable(w.messages.texts().join(u'\n')));
    TDataDM &dm = *w.dm;
    // Statements of this attachment: the save's, kept by the database, and the list's own.
    dm.ExecProc(QStringLiteral("spCustEdit2"),
                {0, QStringLiteral("Клиент до перезапуска"), QStringLiteral("+7 900 100 00 00"),
                 QStringLiteral("ул. Садовая, 1")});
    quill::Dataset &list = *dm.dataset(u"spCustOpen");
    list.open();
    QVERIFY(list.locate(u"CUSTNAME", QStringLiteral("Клиент до перезапуска")));
    const QVariant id = list.value(u"ID");
    // A card open over the row, with a text typed and not saved yet.
    list.edit();
    list.setValue(u"CUSTNAME", QStringLiteral("Клиент после перезапуска"));
    const quint64 generation = dm.pFIBDatabaseMain.generation();

    QSignalSpy reconnected(w.dm.get(), &TDataDM::reconnected);
    QSignalSpy listsStale(&quill::errors::recordConflicts(), &quill::errors::RecordConflicts::happened);
    RecordedMessages shown;
    m_server->stop();
    // The save finds the connection gone: one message, in Russian, and the card keeps its text.
    QVERIFY(!quill::errors::guard([&] { saveCustomer(dm, list); }, kSaveFailed));
    QCOMPARE(shown.count(), 1);
    QVERIFY2(shown.texts().first().startsWith(kSaveFailed + QStringLiteral("\nСвязь с сервером базы данных "
                                                                           "прервалась")),
             qPrintable(shown.texts().first()));
    QCOMPARE(shown.all().first().first, Severity::Error);
    QCOMPARE(list.state(), quill::Dataset::State::Edit);
    QCOMPARE(list.value(u"CUSTNAME").toString(), QStringLiteral("Клиент после перезапуска"));
    QVERIFY(dm.isConnected());

    // The server does not answer yet: the attempt to attach again says nothing more, and a save
    // meanwhile is refused at once with its one message.
    runQueued();
    QCOMPARE(reconnected.count(), 0);
    QCOMPARE(shown.count(), 1);
    QVERIFY(!quill::errors::guard([&] { saveCustomer(dm, list); }, kSaveFailed));
    QCOMPARE(shown.count(), 2);
    QCOMPARE(shown.texts().at(1), DbError::disconnectedText());
    QCOMPARE(list.value(u"CUSTNAME").toString(), QStringLiteral("Клиент после перезапуска"));

    // Back: the workstation attaches again by itself, the lists are told to read anew.
    QVERIFY2(m_server->resume(), qPrintable(m_server->error()));
    runQueued();
    QCOMPARE(reconnected.count(), 1);
    QCOMPARE(listsStale.count(), 1);
    QCOMPARE(shown.count(), 2);
    QVERIFY(dm.pFIBDatabaseMain.generation() > generation);
    QCOMPARE(customerName(dm, id), QStringLiteral("Клиент до перезапуска"));

    // The card's save lands, through statements prepared on the new attachment.
    saveCustomer(dm, list);
    list.post();
    QCOMPARE(customerName(dm, id), QStringLiteral("Клиент после перезапуска"));
    // The list read anew shows its rows, the change among them.
    list.refresh();
    QVERIFY(list.recordCount() > 0);
    QVERIFY(list.locate(u"CUSTNAME", QStringLiteral("Клиент после перезапуска")));
    QCOMPARE(list.value(u"ID"), id);
    QCOMPARE(shown.count(), 2);
}

void TestServer::passwordRefusedAfterTheRestartIsAskedAgain()
{
    Workstation w(m_shop, m_server->port(), m_server->password());
    QVERIFY(w.dm->isConnected());
    TDataDM &dm = *w.dm;
    const QString changed = QStringLiteral("Pw") + m_server->password();
    const auto setPassword = [&](const QString &password) {
        dm.pFIBDatabaseMain.execute(QStringLiteral("alter user SYSDBA password '%1'").arg(password));
    };
    setPassword(changed);
    const auto restore = qScopeGuard([&] {
        if (dm.pFIBDatabaseMain.isAttached() && !dm.pFIBDatabaseMain.isLost())
            setPassword(m_server->password());
    });
    QVERIFY2(m_server->restart(), qPrintable(m_server->error()));

    QSignalSpy reconnected(w.dm.get(), &TDataDM::reconnected);
    RecordedMessages shown;
    w.password = changed;
    w.checked.clear();
    const int askedBefore = w.asked;
    QVERIFY(!quill::errors::guard([&] { dm.SetConfigString(QStringLiteral("Pw"), QStringLiteral("1")); },
                                  kSaveFailed));
    runQueued();
    // The kept password is refused, said so, asked for again and let in.
    QCOMPARE(reconnected.count(), 1);
    QCOMPARE(w.asked, askedBefore + 1);
    QCOMPARE(w.checked, (QList<bool>{false, true}));
    QCOMPARE(shown.count(), 2);
    QVERIFY2(shown.texts().at(1).contains(QStringLiteral("не принял имя пользователя «SYSDBA» или пароль")),
             qPrintable(shown.texts().at(1)));
    dm.SetConfigString(QStringLiteral("Pw"), QStringLiteral("1"));
    QCOMPARE(configValue(dm, QStringLiteral("Pw")), QStringLiteral("1"));
}

void TestServer::refusedConnectionEndsAsE1001_data()
{
    // An empty password stands for the server's real one, and message is a fragment of the first
    // text shown.
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong password") << QStringLiteral("wrong") << true << QString()
                                    << QStringLiteral("не принял имя пользователя «SYSDBA» или пароль");
    QTest::newRow("no server") << QString() << false << QString() << QStringLiteral("недоступен");
    QTest::newRow("no such database")
        << QString() << true << QStringLiteral("Database=/nowhere/none.fdb\n")
        << QStringLiteral("Не удалось подключиться к базе данных «/nowhere/none.fdb»");
}

void TestServer::refusedConnectionEndsAsE1001()
{
    QFETCH(QString, password);
    QFETCH(bool, reachable);
    QFETCH(QString, extra);
    QFETCH(QString, message);
    const int port = reachable ? m_server->port() : PrivateServer::freePort();
    // Takes what follows the first equals sign: "Database=/nowhere/none.fdb" gives
    // "/nowhere/none.fdb", with the line end trimmed.
    const QString database = extra.isEmpty() ? m_shop : extra.section(u'=', 1).trimmed();
    Workstation w(database, port, password.isEmpty() ? m_server->password() : password);
    QVERIFY(!w.dm->isConnected());
    // The reason comes first, then the fatal text that ends the program.
    QCOMPARE(w.messages.count(), 2);
    QVERIFY2(w.messages.all().at(0).second.contains(message), qPrintable(w.messages.all().at(0).second));
    QCOMPARE(w.messages.all().at(1), qMakePair(Severity::Fatal, kE1001));
    QVERIFY(quill::errors::terminationRequested());
    // A verdict comes with the wrong password alone; in the other two rows the connection fails
    // without one, so the field stays empty.
    QCOMPARE(w.accepted, password.isEmpty() ? std::optional<bool>() : std::optional<bool>(false));
    QVERIFY(!w.messages.all().at(0).second.contains(m_server->password()));
}

void TestServer::backupIsMadeByTheServerAndRestoresHere()
{
    const QString database = m_server->createDatabase(QStringLiteral("backup.fdb"));
    QVERIFY2(!database.isEmpty(), qPrintable(m_server->error()));
    Workstation a(database, m_server->port(), m_server->password());
    QVERIFY2(a.dm->isConnected(), qPrintable(a.messages.texts().join(u'\n')));
    for (int i = 0; i < 25; ++i)
        a.dm->ExecProc(QStringLiteral("spCustEdit2"),
                       {0, QStringLiteral("Клиент %1").arg(i), QStringLiteral("+7 900 000 00 %1").arg(i),
                        QStringLiteral("ул. Заводская, %1").arg(i)});

    const quill::backup::Result result = backupNow(*a.dm);
    QVERIFY2(result.ok, qPrintable(result.message + a.messages.texts().join(u'\n')));
    QCOMPARE(QFileInfo(result.file).absolutePath(), QDir::cleanPath(a.dm->BackupFolder));

    // The copy restores here to what the server holds, table by table.
    const QString here = a.sandbox.filePath(QStringLiteral("restored.fdb"));
    quill::backup::restoreChecked(result.file, here, false);
    const quill::backup::RowCounts restored = quill::backup::countRows(here);
    QVERIFY(restored.value(QStringLiteral("CUST")) >= 25);
    for (auto it = restored.begin(); it != restored.end(); ++it)
        QCOMPARE(a.dm->pFIBDatabaseMain.query(QStringLiteral("select count(*) from ") + it.key())
                     .value(0)
                     .value(0)
                     .toLongLong(),
                 it.value());
}

void TestServer::restoreReplacesTheServerDatabaseOnlyWhenNobodyElseIsOn()
{
    const QString database = m_server->createDatabase(QStringLiteral("restore.fdb"));
    QVERIFY2(!database.isEmpty(), qPrintable(m_server->error()));
    Workstation a(database, m_server->port(), m_server->password());
    QVERIFY2(a.dm->isConnected(), qPrintable(a.messages.texts().join(u'\n')));
    a.dm->SetConfigString(QStringLiteral("State"), QStringLiteral("в копии"));
    const quill::backup::Result copy = backupNow(*a.dm);
    QVERIFY2(copy.ok, qPrintable(copy.message));
    a.dm->SetConfigString(QStringLiteral("State"), QStringLiteral("после копии"));

    // Another workstation is on: the server keeps its database, and nothing is lost.
    {
        Workstation b(database, m_server->port(), m_server->password());
        QVERIFY(b.dm->isConnected());
        QVERIFY(!a.dm->RestoreFromBackup(copy.file));
        QVERIFY(a.dm->isConnected());
        // The messages reach the newest recorder: B's.
        QVERIFY2(
            b.messages.texts().join(u'\n').contains(QStringLiteral("База данных на сервере используется")),
            qPrintable(b.messages.texts().join(u'\n')));
        QCOMPARE(configValue(*a.dm, QStringLiteral("State")), QStringLiteral("после копии"));
        QCOMPARE(configValue(*b.dm, QStringLiteral("State")), QStringLiteral("после копии"));
    }

    // Alone, the restore goes through; what it replaced is kept as a copy first.
    const QStringList before = quill::backup::copiesIn(a.dm->BackupFolder);
    QVERIFY(a.dm->RestoreFromBackup(copy.file));
    QCOMPARE(configValue(*a.dm, QStringLiteral("State")), QStringLiteral("в копии"));
    QStringList kept = quill::backup::copiesIn(a.dm->BackupFolder);
    for (const QString &name : before)
        kept.removeAll(name);
    QCOMPARE(kept.size(), 1);
    const QString check = a.sandbox.filePath(QStringLiteral("kept.fdb"));
    quill::backup::restoreDatabase(QDir(a.dm->BackupFolder).filePath(kept.first()), check, false);
    Database replaced;
    replaced.attach(check);
    QCOMPARE(
        replaced.query(QStringLiteral("select PVALUE from CONFIG where PNAME = 'State'")).value(0).value(0),
        QVariant(QStringLiteral("после копии")));
}

QUILL_TEST_MAIN(TestServer)
#include "tst_server.moc"
