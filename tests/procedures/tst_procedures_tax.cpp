// VAT by the order's date and the shop's tax regime: the rate a new line takes, the VAT in
// it, the rows of the rate table and their refusals, and the tax of an order as its
// documents ask for it.

#include "ProcFixture.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::at;
using quill::test::null;
using quill::test::nulls;
using quill::test::ProcDb;

namespace {

// A tax row as the requisites save it: from, regime, rate.
struct TaxRow
{
    QDateTime from;
    QString regime;
    QVariant rate;
};

} // namespace
Q_DECLARE_METATYPE(TaxRow)

class TestTax : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_db = std::make_unique<ProcDb>(); }
    void cleanup() { m_db.reset(); }
    void lineTakesTheRateInForceAtItsOrdersDate_data();
    void lineTakesTheRateInForceAtItsOrdersDate();
    void storedLinesKeepTheirRate();
    void orderMovedToAnotherDayTakesItsRate_data();
    void orderMovedToAnotherDayTakesItsRate();
    void rateRowRefusals_data();
    void rateRowRefusals();
    void orderTaxForItsDocuments();

private:
    int order(const QDateTime &created)
    {
        return m_db->exec(u"insert into ORDERS (CREATE_DATE) values (?) returning ID"_s, {created});
    }
    int addRate(const TaxRow &r) { return m_db->callId(u"spTaxRateEdit"_s, {0, r.from, r.regime, r.rate}); }
    int serviceLine(int order, double hours = 1)
    {
        QVariantList v = nulls(12);
        v[1] = order;
        v[2] = 1;
        v[3] = hours;
        return m_db->callId(u"spOrdServEdit"_s, v);
    }
    int materialLine(int order, int count = 1)
    {
        QVariantList v = nulls(12);
        v[1] = order;
        v[2] = 1;
        v[3] = count;
        return m_db->callId(u"spOrdMatEdit"_s, v);
    }
    // NDS, OUTNDS and SUMM of a line.
    QVariantList line(bool service, int id)
    {
        return m_db
            ->select(u"select NDS, OUTNDS, SUMM from %1 where ID = ?"_s.arg(service ? u"ORDSERV" : u"ORDMAT"),
                     {id})
            .value(0);
    }

    std::unique_ptr<ProcDb> m_db;
};

void TestTax::lineTakesTheRateInForceAtItsOrdersDate_data()
{
    QTest::addColumn<QList<TaxRow>>("added"); // beside the seed: ОСН 20 % from 1900, 22 % from 2026
    QTest::addColumn<QDateTime>("created");   // the order's date
    QTest::addColumn<bool>("service");
    QTest::addColumn<QVariant>("rate");
    QTest::addColumn<double>("vat"); // of a line of 1220

    const QList<TaxRow> none;
    const QList<TaxRow> simplified{{at(2026, 7, 1), u"УСН"_s, null()}, {at(2027, 1, 1), u"УСН"_s, 5.0}};
    QTest::newRow("2025-general-20") << none << at(2025, 6, 16, 10) << true << QVariant(20.0) << 203.33;
    QTest::newRow("last-minute-of-2025")
        << none << at(2025, 12, 31, 23, 59) << false << QVariant(20.0) << 203.33;
    QTest::newRow("first-day-of-2026") << none << at(2026, 1, 1) << true << QVariant(22.0) << 220.0;
    QTest::newRow("2026-general-22-material")
        << none << at(2026, 3, 2, 9) << false << QVariant(22.0) << 220.0;
    QTest::newRow("before-the-simplified-system")
        << simplified << at(2026, 6, 30, 18) << true << QVariant(22.0) << 220.0;
    QTest::newRow("simplified-without-vat") << simplified << at(2026, 7, 1, 8) << true << null() << 0.0;
    QTest::newRow("simplified-without-vat-material")
        << simplified << at(2026, 12, 31, 20) << false << null() << 0.0;
    QTest::newRow("simplified-5") << simplified << at(2027, 1, 3, 12) << false << QVariant(5.0) << 58.1;
    QTest::newRow("simplified-7") << QList<TaxRow>{{at(2026, 2, 1), u"УСН"_s, 7.0}} << at(2026, 2, 1, 12)
                                  << true << QVariant(7.0) << 79.81;
    QTest::newRow("general-rate-changed-for-2028") << QList<TaxRow>{{at(2028, 1, 1), u"ОСН"_s, 25.0}}
                                                   << at(2028, 2, 1) << true << QVariant(25.0) << 244.0;
}

// VAT is contained in the line's sum at the rate in force at its order's date; without VAT
// the line has no rate and no VAT. The order total is the lines' sum either way.
void TestTax::lineTakesTheRateInForceAtItsOrdersDate()
{
    QFETCH(QList<TaxRow>, added);
    QFETCH(QDateTime, created);
    QFETCH(bool, service);
    QFETCH(QVariant, rate);
    QFETCH(double, vat);
    for (const TaxRow &r : added)
        addRate(r);
    m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Работа', 1220, 1)"_s);
    m_db->exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Товар', 1220, 10)"_s);
    const int id = order(created);
    const int l = service ? serviceLine(id) : materialLine(id);
    QCOMPARE_ROW(line(service, l), (QVariantList{rate, vat, 1220.0}));
    QCOMPARE(m_db->scalar(u"select SUMORDER from ORDERS where ID = ?"_s, {id}).toDouble(), 1220.0);
}

// A line keeps the rate it was given: a later change of the rate table, an edit of the line,
// a move to an order of another date leave it; its VAT follows its sum at that rate. A blank
// line takes the rate of the order it gets, not the one of the day it was made.
void TestTax::storedLinesKeepTheirRate()
{
    m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Работа', 1220, 1)"_s);
    m_db->exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Товар', 1220, 10)"_s);
    const int of2026 = order(at(2026, 3, 2));
    const int of2025 = order(at(2025, 3, 2));
    const int serv = serviceLine(of2026);
    const int mat = materialLine(of2026);
    const int untaxed = order(at(2026, 8, 1));
    addRate({at(2026, 8, 1), u"УСН"_s, null()});
    const int free = serviceLine(untaxed);

    // The general rate changed for 2026 after the lines were stored, the regime later again.
    const int rate2026 =
        m_db->scalar(u"select ID from TAXRATES where FROM_DATE = ?"_s, {at(2026, 1, 1)}).toInt();
    m_db->callId(u"spTaxRateEdit"_s, {rate2026, at(2026, 1, 1), u"ОСН"_s, 25.0});
    addRate({at(2026, 9, 1), u"ОСН"_s, 22.0});
    serviceLine(of2026, 2); // a new line of the same order takes the rate as it now stands
    QCOMPARE(m_db->scalar(u"select max(NDS) from ORDSERV where IDORDER = ?"_s, {of2026}).toDouble(), 25.0);

    QVariantList v = nulls(12);
    v[0] = serv;
    v[1] = of2025;
    v[2] = 1;
    v[3] = 2.0;
    m_db->callId(u"spOrdServEdit"_s, v);
    QCOMPARE_ROW(line(true, serv), (QVariantList{22.0, 440.0, 2440.0}));
    m_db->callId(u"spOrdMatValuesEdit"_s, {mat, of2026, 2, 0.0});
    QCOMPARE_ROW(line(false, mat), (QVariantList{22.0, 440.0, 2440.0}));
    m_db->exec(u"update ORDSERV set OHOURS = 3 where ID = ?"_s, {free});
    QCOMPARE_ROW(line(true, free), (QVariantList{null(), 0.0, 3660.0}));

    const int blank = m_db->callId(u"spOrdServEmpty"_s);
    v = nulls(12);
    v[0] = blank;
    v[1] = of2025;
    v[2] = 1;
    v[3] = 1.0;
    m_db->callId(u"spOrdServEdit"_s, v);
    QCOMPARE_ROW(line(true, blank), (QVariantList{20.0, 203.33, 1220.0}));
}

void TestTax::orderMovedToAnotherDayTakesItsRate_data()
{
    QTest::addColumn<QList<TaxRow>>("added");
    QTest::addColumn<QDateTime>("made");  // the day the card made the order
    QTest::addColumn<QDateTime>("typed"); // the date typed into the card and saved
    QTest::addColumn<QVariant>("rate");
    QTest::addColumn<double>("vat"); // of a line of 1220
    const QList<TaxRow> none;
    QTest::newRow("back-into-2025") << none << at(2027, 1, 3, 10) << at(2025, 12, 15, 10) << QVariant(20.0)
                                    << 203.33;
    QTest::newRow("forward-into-2026")
        << none << at(2025, 12, 31, 18) << at(2026, 1, 2, 9) << QVariant(22.0) << 220.0;
    QTest::newRow("within-one-rate") << none << at(2026, 3, 2) << at(2026, 2, 1) << QVariant(22.0) << 220.0;
    QTest::newRow("into-the-simplified-system") << QList<TaxRow>{{at(2026, 7, 1), u"УСН"_s, null()}}
                                                << at(2026, 3, 2) << at(2026, 7, 2) << null() << 0.0;
}

// The card makes its order, dated when it opens, before the person adds lines and types the
// order's real date: the save of that date gives the lines carrying the first day's rate the
// rate of the day typed. A line given another rate keeps it.
void TestTax::orderMovedToAnotherDayTakesItsRate()
{
    QFETCH(QList<TaxRow>, added);
    QFETCH(QDateTime, made);
    QFETCH(QDateTime, typed);
    QFETCH(QVariant, rate);
    QFETCH(double, vat);
    for (const TaxRow &r : added)
        addRate(r);
    m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Работа', 1220, 1)"_s);
    m_db->exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Товар', 1220, 10)"_s);
    const int id = order(made);
    const int serv = serviceLine(id);
    const int mat = materialLine(id);
    const int own = serviceLine(id);
    m_db->exec(u"update ORDSERV set NDS = 10 where ID = ?"_s, {own});
    QVariantList v = nulls(28);
    v[0] = id;
    v[2] = typed;
    v[4] = 1;
    QCOMPARE(m_db->callId(u"spOrderEdit"_s, v), id);
    QCOMPARE_ROW(line(true, serv), (QVariantList{rate, vat, 1220.0}));
    QCOMPARE_ROW(line(false, mat), (QVariantList{rate, vat, 1220.0}));
    QCOMPARE_ROW(line(true, own), (QVariantList{10.0, 110.91, 1220.0}));
    QCOMPARE(m_db->scalar(u"select SUMORDER from ORDERS where ID = ?"_s, {id}).toDouble(), 3660.0);
}

void TestTax::rateRowRefusals_data()
{
    QTest::addColumn<QDateTime>("from");
    QTest::addColumn<QVariant>("regime");
    QTest::addColumn<QVariant>("rate");
    QTest::addColumn<QString>("exception");
    QTest::newRow("general-without-rate")
        << at(2030, 1, 1) << QVariant(u"ОСН"_s) << null() << u"TAXRATE_INVALID"_s;
    QTest::newRow("rate-of-100") << at(2030, 1, 1) << QVariant(u"ОСН"_s) << QVariant(100.0)
                                 << u"TAXRATE_INVALID"_s;
    QTest::newRow("negative-rate") << at(2030, 1, 1) << QVariant(u"УСН"_s) << QVariant(-5.0)
                                   << u"TAXRATE_INVALID"_s;
    QTest::newRow("unknown-regime") << at(2030, 1, 1) << QVariant(u"ПСН"_s) << null() << u"TAXRATE_INVALID"_s;
    QTest::newRow("no-regime") << at(2030, 1, 1) << QVariant() << QVariant(5.0) << u"TAXRATE_INVALID"_s;
    // The seed's date, given with a time of day: a date has one row.
    QTest::newRow("date-taken") << at(2026, 1, 1, 15, 30) << QVariant(u"УСН"_s) << QVariant(5.0)
                                << u"TAXRATE_DATE_TAKEN"_s;
}

void TestTax::rateRowRefusals()
{
    QFETCH(QDateTime, from);
    QFETCH(QVariant, regime);
    QFETCH(QVariant, rate);
    QFETCH(QString, exception);
    const auto before = m_db->select(u"select * from TAXRATES order by ID"_s);
    try {
        m_db->call(u"spTaxRateEdit"_s, {0, from, regime, rate});
        QFAIL("saved");
    } catch (const quill::DbError &e) {
        QCOMPARE(e.exceptionName(), exception);
    }
    QCOMPARE(m_db->select(u"select * from TAXRATES order by ID"_s), before);
}

// The documents' question: the regime at the order's date, and whether no VAT applies.
void TestTax::orderTaxForItsDocuments()
{
    m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Работа', 1000, 1)"_s);
    const int general = order(at(2026, 5, 5));
    serviceLine(general);
    const int emptyGeneral = order(at(2026, 5, 5));
    addRate({at(2026, 6, 1), u"УСН"_s, null()});
    const int simplified = order(at(2026, 6, 2));
    serviceLine(simplified);
    const int emptySimplified = order(at(2026, 6, 2));
    // Lines stored under the general system keep their VAT after the switch.
    const int lateLines = order(at(2026, 6, 3));
    m_db->exec(u"insert into ORDSERV (IDORDER, IDSERV, NDS) values (?, 1, 22)"_s, {lateLines});

    const auto tax = [&](int id) {
        return m_db->select(u"select * from spOrderTaxOpen(?)"_s, {id}).value(0);
    };
    QCOMPARE_ROW(tax(general), (QVariantList{u"ОСН"_s, 22.0, 0}));
    QCOMPARE_ROW(tax(emptyGeneral), (QVariantList{u"ОСН"_s, 22.0, 0}));
    QCOMPARE_ROW(tax(simplified), (QVariantList{u"УСН"_s, null(), 1}));
    QCOMPARE_ROW(tax(emptySimplified), (QVariantList{u"УСН"_s, null(), 1}));
    QCOMPARE_ROW(tax(lateLines), (QVariantList{u"УСН"_s, null(), 0}));
}

QUILL_TEST_GUILESS_MAIN(TestTax)
#include "tst_procedures_tax.moc"
