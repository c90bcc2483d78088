// The three analytical reports on orders made through the procedures, opened through the
// data module as the report windows open them: the period with its whole last day, the
// state and pay-state filters, counting per line and per quantity, what is still due, and the
// orders marked deleted, left out unless asked for.

#include "ProcFixture.h"
#include "TestMain.h"
#include "uDataDM.h"

#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::at;
using quill::test::null;
using quill::test::nulls;

// Builds a small fixed set of orders through the stored procedures, then opens each analytical
// report through the data module and compares its rows with sums worked out by hand. Qt Test runs
// init before each test function and each data row, so every check starts from a fresh database
// holding the same orders. The helpers write orders and lines by positional procedure arguments,
// and the tests read the result back from the data module's report datasets. The expected figures
// all depend on the data laid down in init, so a change there has to be carried into every test.
class TestReports : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void completedOrders_data();
    void completedOrders();
    void bestSellingServices();
    void bestSellingMaterials();

private:
    quill::Database &db() { return m_start->db(); }
    // The procedure creates the row and returns its ID; the creation date and customer are then
    // written directly, so that a test can place the order on either side of a period's edge.
    int order(const QDateTime &created)
    {
        const int id = db().executeProcedure(u"spOrderEmpty"_s).value(0).toInt();
        db().execute(u"update ORDERS set CREATE_DATE = ?, IDCUST = 601 where ID = ?"_s, {created, id});
        return id;
    }
    // Once its lines are in: a closed order takes none.
    void setState(int order, int state)
    {
        db().execute(u"update ORDERS set IDSTATUS = ? where ID = ?"_s, {state, order});
    }
    void service(int order, int serv, double hours)
    {
        // Arguments go by position and the rest stay null, the price among them: the line is
        // charged from the catalogue cost, so 0.5 hours at 1000 gives 500.
        QVariantList v = nulls(12);
        v[1] = order;
        v[2] = serv;
        v[3] = hours;
        db().executeProcedure(u"spOrdServEdit"_s, v);
    }
    void material(int order, int mat, int count)
    {
        QVariantList v = nulls(12);
        v[1] = order;
        v[2] = mat;
        v[3] = count;
        db().executeProcedure(u"spOrdMatEdit"_s, v);
    }
    // Report rows as (first column as text, the other columns), sorted by the first.
    QList<QVariantList> rows(quill::Dataset &ds)
    {
        QList<QVariantList> out;
        for (int r = 0; r < ds.recordCount(); ++r) {
            QVariantList row;
            for (int c = 0; c < ds.fieldCount(); ++c)
                row.append(quill::decoded(ds.value(r, c)));
            out.append(row);
        }
        // Sorted here so that the tests can address rows by index without relying on the order the
        // report returns.
        std::sort(out.begin(), out.end(), [](const QVariantList &a, const QVariantList &b) {
            return a[0].toString() < b[0].toString();
        });
        return out;
    }

    // Owns the database and the data module; m_dm only points into it and is valid from init to
    // cleanup.
    std::unique_ptr<quill::test::TemplateDataModule> m_start;
    TDataDM *m_dm = nullptr;
};

void TestReports::init()
{
    m_start = std::make_unique<quill::test::TemplateDataModule>();
    m_dm = &m_start->dm();
    db().execute(u"insert into CUST (ID, CUSTNAME) values (601, 'Клиент')"_s);
    db().execute(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Диагностика', 1000, 1)"_s);
    db().execute(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (2, 'Мойка', 300, 1)"_s);
    db().execute(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Фильтр', 100, 50)"_s);
    db().execute(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (2, 'Масло', 700, 50)"_s);

    // In March: 1 (closed, paid 500 of 2300), 2 (in work, unpaid, created on the last
    // evening), 5 (in work, then deleted); outside it: 3 (the next morning), 4 (the month
    // before).
    const int o1 = order(at(2024, 3, 5, 10));
    service(o1, 1, 1);
    service(o1, 1, 0.5); // the same service twice in one order, whatever the hours
    material(o1, 1, 2);
    material(o1, 1, 3);
    service(o1, 2, 1);
    setState(o1, 6);
    // 2 hours at 300 and one material at 700 make 1300, with nothing paid.
    const int o2 = order(at(2024, 3, 31, 18));
    service(o2, 2, 2);
    material(o2, 2, 1);
    setState(o2, 2);
    const int o3 = order(at(2024, 4, 1, 9));
    service(o3, 1, 1);
    material(o3, 1, 1);
    setState(o3, 6);
    // Closed, and one minute before March begins: it would show up in the sums if the lower bound
    // were loose.
    const int o4 = order(at(2024, 2, 29, 23, 59));
    service(o4, 2, 1);
    setState(o4, 6);
    const int o5 = order(at(2024, 3, 10, 12));
    service(o5, 1, 1);
    setState(o5, 2);
    // Deleted while in work, so it keeps its state and can still be found by the state filter when
    // deleted orders are asked for.
    db().executeProcedure(u"spOrderDel"_s, {o5});
    QVariantList pay = nulls(11);
    pay[3] = 1;
    pay[4] = 1;
    pay[6] = o1;
    pay[8] = 500.0;
    db().executeProcedure(u"spPayEdit"_s, pay);
}

void TestReports::cleanup()
{
    // Checked before the reset, since the messages are held by m_start.
    QCOMPARE(m_start->messages().count(), 0);
    m_dm = nullptr;
    m_start.reset();
}

void TestReports::completedOrders_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("payState");
    QTest::addColumn<bool>("withDeleted");
    QTest::addColumn<QList<QVariantList>>("expected"); // NUM, SUMORDER, sumOplata

    // Services 1000 + 500 + 300 and materials 5 x 100 make 2300; less the 500 paid, 1800 is still
    // due.
    const QVariantList o1{u"P-80001"_s, 2300.0, 1800.0};
    const QVariantList o2{u"P-80002"_s, 1300.0, 1300.0};
    const QVariantList o5{u"P-80005"_s, 0.0, 0.0}; // deleted: its lines went with it
    // Zero in either filter means no restriction.
    QTest::newRow("all") << 0 << 0 << false << QList<QVariantList>{o1, o2};
    QTest::newRow("all-with-deleted") << 0 << 0 << true << QList<QVariantList>{o1, o2, o5};
    QTest::newRow("closed") << 6 << 0 << false << QList<QVariantList>{o1};
    QTest::newRow("partly-paid") << 0 << 2 << false << QList<QVariantList>{o1};
    QTest::newRow("in-work-unpaid") << 2 << 1 << false << QList<QVariantList>{o2};
    QTest::newRow("in-work-with-deleted") << 2 << 0 << true << QList<QVariantList>{o2, o5};
    // No order in the period is paid in full, so the filter must give an empty report, not an
    // error.
    QTest::newRow("paid") << 0 << 3 << false << QList<QVariantList>{};
}

void TestReports::completedOrders()
{
    QFETCH(int, state);
    QFETCH(int, payState);
    QFETCH(bool, withDeleted);
    QFETCH(QList<QVariantList>, expected);

    m_dm->OpenReport(TDataDM::Report::VipZakaz, state, payState, QDate(2024, 3, 1), QDate(2024, 3, 31), -1,
                     withDeleted);
    quill::Dataset &ds = m_dm->reportDataset(TDataDM::Report::VipZakaz);
    // The column names are checked one by one, so a failure names the missing field.
    for (const char *field : {"NUM", "CREATE_DATE", "STATUS_DATE", "STATENAME", "STATUS", "CUSTNAME",
                              "FULLNAME", "DISCOUNT", "SUMORDER", "sumOplata"})
        QVERIFY2(ds.hasField(QString::fromLatin1(field)), field);
    QList<QVariantList> got;
    for (int r = 0; r < ds.recordCount(); ++r)
        got.append({ds.value(r, ds.fieldIndex(u"NUM")), ds.value(r, ds.fieldIndex(u"SUMORDER")),
                    ds.value(r, ds.fieldIndex(u"sumOplata"))});
    std::sort(got.begin(), got.end(),
              [](const QVariantList &a, const QVariantList &b) { return a[0].toString() < b[0].toString(); });
    // The sizes must match before the loop, which indexes expected by the rows received.
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QCOMPARE_ROW(got[i], expected[i]);
    // Every order has the same customer, so whichever row comes first will do.
    if (!got.isEmpty() && state == 0 && payState == 0)
        QCOMPARE(ds.value(0, ds.fieldIndex(u"CUSTNAME")).toString(), u"Клиент"_s);
}

void TestReports::bestSellingServices()
{
    m_dm->OpenReport(TDataDM::Report::Uslug, 0, 0, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // SERVNAME, CNT, SUMPRICE: one per order line.
    const auto got = rows(m_dm->reportDataset(TDataDM::Report::Uslug));
    QCOMPARE(got.size(), 2);
    // Both lines belong to the first order: 1000 + 500. The count is of lines, not hours.
    QCOMPARE_ROW(got[0], (QVariantList{u"Диагностика"_s, 2, 1500.0}));
    // One hour in the first order and two in the second: 300 + 600.
    QCOMPARE_ROW(got[1], (QVariantList{u"Мойка"_s, 2, 900.0}));

    // Moving the end to 1 April lets in the order of that morning, while the state filter drops
    // the one in work.
    m_dm->OpenReport(TDataDM::Report::Uslug, 6, 0, QDate(2024, 3, 1), QDate(2024, 4, 1));
    const auto closed = rows(m_dm->reportDataset(TDataDM::Report::Uslug));
    QCOMPARE(closed.size(), 2);
    // Two lines of the first order and one of April's: 1500 + 1000.
    QCOMPARE_ROW(closed[0], (QVariantList{u"Диагностика"_s, 3, 2500.0}));
    QCOMPARE_ROW(closed[1], (QVariantList{u"Мойка"_s, 1, 300.0}));
}

void TestReports::bestSellingMaterials()
{
    m_dm->OpenReport(TDataDM::Report::Material, 0, 0, QDate(2024, 3, 1), QDate(2024, 3, 31));
    // MATNAME, CNT (the quantities), SUMPRICE.
    const auto got = rows(m_dm->reportDataset(TDataDM::Report::Material));
    QCOMPARE(got.size(), 2);
    QCOMPARE_ROW(got[0], (QVariantList{u"Масло"_s, 1, 700.0}));
    // Two lines of 2 and 3 pieces count as 5, at 100 each.
    QCOMPARE_ROW(got[1], (QVariantList{u"Фильтр"_s, 5, 500.0}));
}

QUILL_TEST_GUILESS_MAIN(TestReports)
#include "tst_procedures_reports.moc"
