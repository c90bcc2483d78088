// The parts the data module builds on report what happened and show nothing themselves: a
// message shown during these cases fails them (the test process's presenter refuses any).

#include "DatabaseCopies.h"
#include "DatabaseUpgrade.h"
#include "Provisioning.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "uDataDM.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::Sandbox;

// Each case works in its own Sandbox and judges a part by the StepResult it returns, the callbacks
// it ran and the files it left behind.
class TestDataModuleParts : public QObject
{
    Q_OBJECT
private slots:
    void provisioningReportsItsOutcome_data();
    void provisioningReportsItsOutcome();
    void restoreOfAForeignCopyIsRefusedUntouched();
};

void TestDataModuleParts::provisioningReportsItsOutcome_data()
{
    QTest::addColumn<QByteArray>("tableScript"); // script_tab.txt beside the program; empty: none
    QTest::addColumn<bool>("ok");
    QTest::newRow("carried-scripts") << QByteArray() << true;
    // The column list opens and meets the semicolon at once, so the engine cannot parse the
    // statement and the build has to stop at it.
    QTest::newRow("script-stops") << QByteArray("CREATE TABLE BROKEN (;\n") << false;
}

void TestDataModuleParts::provisioningReportsItsOutcome()
{
    QFETCH(QByteArray, tableScript);
    QFETCH(bool, ok);
    Sandbox sandbox;
    if (!tableScript.isEmpty()) {
        QFile beside(sandbox.filePath(u"script_tab.txt"_s));
        QVERIFY(beside.open(QIODevice::WriteOnly));
        beside.write(tableScript);
    }
    quill::Database db;
    // All three runners are built on db, so it is declared before them and destroyed after them.
    quill::ScriptRunner tables(db), procedures(db), updater(db);
    // The carried scripts are set in both rows. In script-stops the file beside the program is
    // used instead of the carried schema, which is why the expected cause names script_tab.txt and
    // not schema.sql.
    tables.setScript(TDataDM::carriedScript(u":/db/schema.sql"_s), u"schema.sql"_s);
    procedures.setScript(TDataDM::carriedScript(u":/db/procedures.sql"_s), u"procedures.sql"_s);
    const QString file = sandbox.filePath(u"db/database.fdb"_s);
    quill::Provisioning provisioning(db, {tables, procedures, updater, sandbox.path()});
    int attachedCalls = 0;
    const quill::StepResult result = provisioning.buildFile(file, false, [&] { ++attachedCalls; });

    QCOMPARE(result.ok, ok);
    QCOMPARE(attachedCalls, 1);
    // buildFile leaves db detached whether it succeeds or not, so the success branch has to attach
    // the file itself before reading its version.
    QVERIFY(!db.isAttached());
    QVERIFY(!QFile::exists(quill::Provisioning::buildingFileName(file)));
    // The final name appears only when the build succeeded; with the check above, a failed build
    // leaves neither name behind.
    QCOMPARE(QFile::exists(file), ok);
    if (ok) {
        QVERIFY(result.message.isEmpty() && result.cause.isEmpty());
        db.attach(file);
        // A freshly built file already counts as fully upgraded: with N carried steps its version
        // is N.
        QCOMPARE(quill::DatabaseUpgrade::versionOf(db), int(quill::DatabaseUpgrade::carriedSteps().size()));
        db.detach();
    } else {
        // The script's own failure is told with the start's E1001: its statement, no message.
        QVERIFY(result.message.isEmpty());
        QVERIFY2(result.cause.contains(u"script_tab.txt"_s), qPrintable(result.cause));
    }
}

void TestDataModuleParts::restoreOfAForeignCopyIsRefusedUntouched()
{
    // A valid copy of another program's database: refused before the shop's is touched.
    Sandbox sandbox;
    quill::test::EmptyDatabase foreign;
    foreign.exec(u"create table NOTES (ID integer)"_s);
    // The table has to be committed before the insert: Firebird does not let a transaction use a
    // table it has just created.
    foreign.db().commit();
    foreign.exec(u"insert into NOTES (ID) values (1)"_s);
    foreign.db().commit();
    foreign.db().detach();
    QDir().mkpath(sandbox.filePath(u"backup"_s));
    const quill::backup::Result foreignCopy = quill::backup::makeVerifiedBackup(
        quill::backup::Source(foreign.path()), sandbox.filePath(u"backup"_s), QDateTime::currentDateTime(),
        {}, false);
    // The copy must be good in itself, or the refusal below could come from a damaged file instead
    // of a foreign one.
    QVERIFY2(foreignCopy.ok, qPrintable(foreignCopy.message));

    const QString shop = quill::test::installTemplate(sandbox.path());
    quill::Database db;
    db.attach(shop);
    const QString backups = sandbox.filePath(u"shop-backup/"_s);
    quill::DatabaseCopies copies({db, shop, QFileInfo(shop).path(), backups, false},
                                 [shop] { return quill::backup::Source(shop); });
    bool asked = false, detached = false;
    // confirm would answer yes, so the refusal cannot come from the user's answer. That asked and
    // detached both stay false shows the check runs before the question and before the shop's
    // database is let go.
    const quill::StepResult result = copies.restore(foreignCopy.file, {.confirm =
                                                                           [&](const QString &) {
                                                                               asked = true;
                                                                               return true;
                                                                           },
                                                                       .detaching = [&] { detached = true; },
                                                                       .reattach = {},
                                                                       .replaced = {}});
    QVERIFY(!result.ok);
    QVERIFY2(result.message.contains(u"не является базой данных этой программы"_s),
             qPrintable(result.message));
    QVERIFY(!asked);
    QVERIFY(!detached);
    QVERIFY(db.isAttached());
    QVERIFY(!QFile::exists(quill::DatabaseCopies::restoringFileName(shop)));
    QVERIFY(quill::backup::copiesIn(backups).isEmpty()); // nothing was kept: nothing was replaced
    db.detach();
}

QUILL_TEST_MAIN(TestDataModuleParts)
#include "tst_datamoduleparts.moc"
