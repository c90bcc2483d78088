/*
 * Checks a Dataset against a real table: opening in slices, searching, editing in memory,
 * refreshing and failing to open. Each test builds its own EmptyDatabase, and all but the failed
 * open fill it with rows whose ID runs from 1. Rows of the dataset count from 0, so under
 * ascending order row r holds ID r + 1, and the expected positions rest on that.
 */
#include "Dataset.h"
#include "TestMain.h"
#include "TestSandbox.h"

#include <QSignalSpy>
#include <QTest>

using quill::Dataset;
using quill::DbError;
using quill::test::EmptyDatabase;

namespace {

// Rows 1..n of a table T (ID, NAME, MADE) with Cyrillic names and dates.
void fill(EmptyDatabase &t, int n)
{
    t.exec(QStringLiteral("create table T (ID integer not null primary key, NAME varchar(30), MADE date)"));
    // MADE is 1 February 2026 10:30 plus i days: ID 1 gets 2 February and ID 10 gets 11 February.
    // The tests read the time of day back, so DATE has to carry it, as it does in SQL dialect 1.
    t.exec(QStringLiteral(
               "execute block as declare i integer = 1; begin while (i <= %1) do begin "
               "insert into T values (:i, 'Деталь ' || :i, cast('01.02.2026 10:30:00' as date) + :i); "
               "i = i + 1; end end")
               .arg(n));
}

} // namespace

class TestDataset : public QObject
{
    Q_OBJECT
private slots:
    void fetchesInSlices();
    void locate_data();
    void locate();
    void editPostCancelStayInMemory();
    void refreshKeepsTheRow();
    void failedOpenLeavesItClosed();
};

void TestDataset::fetchesInSlices()
{
    EmptyDatabase t;
    fill(t, 1000);
    Dataset ds(t.db(), QStringLiteral("dsT"), QStringLiteral("select * from T order by ID"));
    QSignalSpy appended(&ds, &Dataset::rowsAppended);
    ds.open(100);
    QCOMPARE(ds.recordCount(), 100);
    QVERIFY(!ds.isFetchedAll());
    QCOMPARE(ds.fetchMore(450), 450);
    // The signal carries the first and last new row: 450 rows after the first 100 are 100..549.
    // The spy listens since before open(), so this being the first signal also shows that the
    // opening slice emits none.
    QCOMPARE(appended.takeFirst(), (QVariantList{100, 549}));
    // A negative count asks for all that is left: 1000 - 100 - 450 = 450.
    QCOMPARE(ds.fetchMore(-1), 450);
    QVERIFY(ds.isFetchedAll());
    QCOMPARE(ds.fetchMore(10), 0);
    QCOMPARE(ds.recordCount(), 1000);
    QCOMPARE(ds.value(999, ds.fieldIndex(u"NAME")).toString(), QStringLiteral("Деталь 1000"));
    QCOMPARE(ds.value(0, ds.fieldIndex(u"MADE")).toDateTime(), QDateTime(QDate(2026, 2, 2), QTime(10, 30)));
    QCOMPARE(ds.fields()[2].metaType(), QMetaType::fromType<QDateTime>());
}

void TestDataset::locate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("row"); // -1: not found, the current row stays
    QTest::newRow("int-as-int") << "ID" << QVariant(700) << 699;
    // Field names match in any letter case, and text is matched with an integer column; text
    // values themselves do keep their case, as the "деталь 5" row shows.
    QTest::newRow("int-as-text") << "id" << QVariant(QStringLiteral("42")) << 41;
    QTest::newRow("int-as-double") << "ID" << QVariant(3.0) << 2;
    QTest::newRow("text-exact") << "NAME" << QVariant(QStringLiteral("Деталь 5")) << 4;
    QTest::newRow("text-other-case") << "NAME" << QVariant(QStringLiteral("деталь 5")) << -1;
    QTest::newRow("date") << "MADE" << QVariant(QDateTime(QDate(2026, 2, 11), QTime(10, 30))) << 9;
    QTest::newRow("absent") << "ID" << QVariant(5000) << -1;
}

void TestDataset::locate()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(int, row);
    EmptyDatabase t;
    fill(t, 1000);
    Dataset ds(t.db(), QStringLiteral("dsT"), QStringLiteral("select * from T order by ID"));
    ds.open(10); // locate fetches what it needs
    // Row 7 is the answer to none of the cases, so a failed search that moves the position can't
    // pass unnoticed.
    QVERIFY(ds.setCurrentRow(7));
    QCOMPARE(ds.locate(field, value), row >= 0);
    QCOMPARE(ds.currentRow(), row >= 0 ? row : 7);
    // An unknown field is an error, not a search that finds nothing.
    QVERIFY_THROWS_EXCEPTION(DbError, ds.locate(u"NO_FIELD", 1));
}

void TestDataset::editPostCancelStayInMemory()
{
    EmptyDatabase t;
    fill(t, 3);
    Dataset ds(t.db(), QStringLiteral("dsT"), QStringLiteral("select * from T order by ID"));
    ds.open();
    ds.setCurrentRow(1);
    // Setting a value is enough to enter the Edit state; no separate call starts the edit.
    ds.setValue(u"NAME", QStringLiteral("Изменено"));
    QCOMPARE(ds.state(), Dataset::State::Edit);
    QCOMPARE(ds.value(u"NAME").toString(), QStringLiteral("Изменено"));
    ds.cancel();
    QCOMPARE(ds.value(u"NAME").toString(), QStringLiteral("Деталь 2"));

    ds.setValue(u"NAME", QStringLiteral("Принято"));
    ds.setCurrentRow(2); // moving away posts
    QCOMPARE(ds.state(), Dataset::State::Browse);
    // The current row is now 2, so the posted row is read by its indexes: row 1, column 1 (NAME).
    QCOMPARE(ds.value(1, 1).toString(), QStringLiteral("Принято"));
    // Nothing reached the table.
    QCOMPARE(t.db().query(QStringLiteral("select NAME from T where ID = 2"))[0][0].toString(),
             QStringLiteral("Деталь 2"));
    // Reading the table again drops even posted values, since they lived in memory alone.
    ds.refresh();
    QCOMPARE(ds.value(1, 1).toString(), QStringLiteral("Деталь 2"));
}

void TestDataset::refreshKeepsTheRow()
{
    EmptyDatabase t;
    fill(t, 10);
    // In descending order ID 4 starts at row 6. The new ID 11 comes in at row 0 and pushes it to
    // row 7, so keeping the row means following its key, not its number. Once ID 4 is deleted, row
    // 7 holds ID 3.
    Dataset ds(t.db(), QStringLiteral("dsT"), QStringLiteral("select * from T order by ID desc"));
    ds.open();
    QVERIFY(ds.locate(u"ID", 4));
    t.db().execute(QStringLiteral("insert into T values (11, 'Новая', null)"));
    ds.refresh();
    QCOMPARE(ds.recordCount(), 11);
    QCOMPARE(ds.value(u"ID").toInt(), 4);
    // The row is gone: the position stays.
    const int at = ds.currentRow();
    t.db().execute(QStringLiteral("delete from T where ID = 4"));
    ds.refresh();
    QCOMPARE(ds.currentRow(), at);
    QCOMPARE(ds.value(u"ID").toInt(), 3);
}

void TestDataset::failedOpenLeavesItClosed()
{
    EmptyDatabase t;
    Dataset ds(t.db(), QStringLiteral("spNoSuchOpen"), QStringLiteral("select * from spNoSuchOpen"));
    try {
        ds.open();
        // QFAIL leaves the test function, so the checks after the catch run only when open() has
        // thrown.
        QFAIL("no exception");
    } catch (const DbError &e) {
        // The context is the statement's text. The engine folds unquoted names to upper case,
        // hence the capitals looked for in the message.
        QCOMPARE(e.context(), QStringLiteral("select * from spNoSuchOpen"));
        QVERIFY(e.message().contains(QStringLiteral("SPNOSUCHOPEN")));
    }
    QVERIFY(!ds.isOpen());
    QCOMPARE(ds.recordCount(), 0);
    QCOMPARE(ds.currentRow(), -1);
}

QUILL_TEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
