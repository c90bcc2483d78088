// The cash book: payment numbering and dating, the card's positional save, deletion by
// marking, the payment list's filters, the payable objects and their customers for each
// kind, the purposes of a direction, the reference refusals and the customer's history.

#include "ProcFixture.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::at;
using quill::test::marks;
using quill::test::null;
using quill::test::nulls;
using quill::test::ProcDb;

namespace {

// Values by column position.
using Values = QHash<int, QVariant>;

// The ten parameters are the list's filters, in the order of the enum in listFilters_data(). With
// all of them null the list gives every payment that is not marked deleted.
const QString kPayOpen = u"select * from spPayOpen(%1)"_s.arg(marks(10));

// Positions of spPayOpen's columns after ID, which are spPayEdit's after OLD_ID.
enum PayColumn
{
    // The order must match the procedures' columns exactly, because rows are read and written by
    // index alone. In a row of spPayOpen the ID comes first, so a column sits at 1 + its value
    // here: PTYPE is 2 and is read from row[3].
    PAYNUM,
    PAY_DATE,
    PTYPE,
    PURPOSE,
    IDCUST,
    IDOBJ,
    OBJTEXT,
    SUMM,
    NAL,
    COMMENT,
    SYS_ROW_VER,
    // The number of columns without the ID, 11 here; pay() sizes its argument list by it, so a new
    // column must go above this line.
    kPayColumns
};

} // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name ending
// in _data, which supplies its rows. A renamed test therefore needs its data slot renamed too.
class TestCash : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row as well as every plain test, so each starts on its
    // own ProcDb. That is what lets the tests insert fixed IDs such as 601 or 301 again and again.
    void init() { m_db = std::make_unique<ProcDb>(); }
    // This runs even after a failed comparison has left the test early, so the database object
    // never lives on into the next row.
    void cleanup() { m_db.reset(); }

    void numberAndDateOfASave();
    void cardSavesByPosition();
    void deletionMarksAndLowersThePaidSum();
    void paymentsKeepTheirKopecks_data();
    void paymentsKeepTheirKopecks();
    void listFilters_data();
    void listFilters();
    void payableObjects_data();
    void payableObjects();
    void customersOfPayableObjects_data();
    void customersOfPayableObjects();
    void purposesOfADirection();
    void referenceRefusals_data();
    void referenceRefusals();
    void customerHistoryAndComputedFamilies();
    void cashBalance_data();
    void cashBalance();
    void cashBalanceFollowsEdits_data();
    void cashBalanceFollowsEdits();

private:
    // A payment or salary payment dated as given (the insert triggers date it now), each save
    // through the table as a card's would be.
    int cashPayment(int id, const QDateTime &date, int type, const QVariant &nal, double sum, int del = 0)
    {
        // In these rows PTYPE 1 is money in and 2 is money out; NAL 2 is cash and 1 is non-cash. A
        // null NAL still counts in the cash desk.
        m_db->exec(u"insert into PAY (ID, PTYPE, NAL, SUMM, DEL) values (?, ?, ?, ?, ?)"_s,
                   {id, type, nal, sum, del});
        // The date has to come in a second statement, since one given in the insert would be
        // replaced by the trigger's current time.
        m_db->exec(u"update PAY set PAYDATE = ? where ID = ?"_s, {date, id});
        return id;
    }
    int salaryPayment(int id, const QDateTime &date, double sum)
    {
        // A salary payment has no direction or form of its own: the balance counts each one that
        // has a date as a payout.
        m_db->exec(u"insert into SALARY (ID, SUMM) values (?, ?)"_s, {id, sum});
        m_db->exec(u"update SALARY set PAY_DATE = ? where ID = ?"_s, {date, id});
        return id;
    }
    // The cash book around 15.03.2024: a start balance made in earlier months and in the
    // month's first days, the day's takings and payouts, and what must not count.
    void cashDay()
    {
        // The balance before 15.03 is 10000.00 + 1500.50 - 250.25 - 300.00 = 10950.25. The day
        // adds 12345.67 + 0.33 = 12346.00 and takes 1000.10 + 2000.00 = 3000.10, which leaves
        // 20296.15. The expected rows of both balance tests are worked out from these amounts, so
        // changing one here means recalculating them.
        cashPayment(1, at(2024, 1, 20, 11), 1, 2, 10000.00);    // January, cash in
        cashPayment(2, at(2024, 3, 2, 10), 1, null(), 1500.50); // the month before the day, no form
        cashPayment(3, at(2024, 2, 29, 18), 2, 2, 250.25);      // February, cash out
        salaryPayment(1, at(2024, 3, 10, 17), 300.00);          // the month before the day
        cashPayment(4, at(2024, 3, 15, 9), 1, 2, 12345.67);     // the day: takings
        cashPayment(5, at(2024, 3, 15, 23, 59), 1, 2, 0.33);
        cashPayment(6, at(2024, 3, 15, 14), 2, 2, 1000.10);    // a payout
        salaryPayment(2, at(2024, 3, 15, 12), 2000.00);        // a salary payout
        cashPayment(7, at(2024, 3, 15, 10), 1, 2, 5000.00, 1); // marked deleted
        cashPayment(8, at(2024, 3, 15, 11), 1, 1, 7777.00);    // non-cash
        cashPayment(9, at(2024, 3, 16), 1, 2, 999.00);         // the next day, at midnight
        cashPayment(10, at(2024, 4, 1, 9), 2, 2, 111.11);      // the next month
    }
    QVariantList balance(const QVariant &from, const QVariant &to)
    {
        // The one row holds the start balance, takings, payouts and end balance, in that order. If
        // no row came back, value(0) would give an empty list and the comparison would fail rather
        // than crash.
        return m_db->select(u"select * from spCashBalance(?, ?)"_s, {from, to}).value(0);
    }

    // Saves a payment from the columns that matter to a test and returns its ID. The keys are
    // PayColumn values without the shift by one, since the old ID is put in front here. A null old
    // ID makes a new payment; an existing one updates that payment.
    int pay(const QHash<int, QVariant> &values, const QVariant &oldId = null())
    {
        // Columns the caller leaves out reach the procedure as null, not as their stored values.
        QVariantList v = nulls(kPayColumns);
        for (auto it = values.begin(); it != values.end(); ++it)
            v[it.key()] = it.value();
        return m_db->callId(u"spPayEdit"_s, QVariantList{oldId} + v);
    }
    // Orders and stock documents with their amounts, due and paid (the pay state follows).
    void objects()
    {
        for (int c : {601, 602, 603, 604})
            m_db->exec(u"insert into CUST (ID, CUSTNAME) values (?, ?)"_s, {c, u"Клиент %1"_s.arg(c)});
        // ID, NUM, IDCUST, SUMORDER, SUMPAY, DEL
        const QVariantList orders[] = {
            {301, u"P-80301"_s, 601, 1000.0, 300.0, null()}, {302, u"P-80302"_s, 601, 1000.0, 1000.0, null()},
            {303, u"P-80303"_s, 602, 500.0, null(), null()}, {305, u"P-80305"_s, null(), 0.0, null(), 1},
            {306, u"P-80306"_s, 604, 200.0, 200.0, null()},  {307, u"P-80307"_s, 601, 100.0, 0.0, null()},
            {308, u"P-80308"_s, 603, 400.0, 0.0, 1},
        };
        // The rows cover the cases an order can be in: partly paid (301), paid in full (302, 306),
        // nothing paid as null (303) or as zero (307), and marked deleted (305, 308).
        for (const auto &o : orders) {
            m_db->exec(u"insert into ORDERS (ID, NUM, IDCUST, DEL) values (?, ?, ?, ?)"_s,
                       {o[0], o[1], o[2], o[5]});
            // The sums are written by an update after the insert, and the pay state is worked out
            // from them.
            m_db->exec(u"update ORDERS set SUMORDER = ?, SUMPAY = ? where ID = ?"_s, {o[3], o[4], o[0]});
        }
        // Order 304 stays out of the loop because it needs no sums and a pay state cleared by
        // hand: it is missing from the open orders, yet can still be asked for by its ID.
        m_db->exec(u"insert into ORDERS (ID, NUM, IDCUST) values (304, 'P-80304', 603)"_s);
        m_db->exec(u"update ORDERS set PAYSTATE = NULL where ID = 304"_s);
        // ID, IDOTYPE, IDCUST, SUMSTORE, SUMPAY
        const QVariantList docs[] = {{401, 2, 601, 200.0, 50.0},
                                     {402, 2, 602, 100.0, 100.0},
                                     {403, 1, 603, 300.0, 0.0},
                                     {404, 2, 604, 150.0, null()}};
        // Document 401 is partly paid, 402 is paid in full, 403 is the only one of type 1, and 404
        // has a null paid sum, which counts as nothing paid.
        for (const auto &d : docs) {
            m_db->exec(u"insert into STOREMAT (ID, IDOTYPE, IDCUST) values (?, ?, ?)"_s, {d[0], d[1], d[2]});
            m_db->exec(u"update STOREMAT set SUMSTORE = ?, SUMPAY = ? where ID = ?"_s, {d[3], d[4], d[0]});
        }
        // 404 is order 306's own document: its materials are paid with the order.
        m_db->exec(u"update STOREMAT set IDORDER = 306 where ID = 404"_s);
    }

    std::unique_ptr<ProcDb> m_db;
};

void TestCash::numberAndDateOfASave()
{
    // spPayEmpty stores a row at once and returns its ID, and the default number is built from
    // that ID: ID 5 gives PAY-10005.
    const int id = m_db->callId(u"spPayEmpty"_s);
    QCOMPARE(m_db->scalar(u"select PAYNUM from PAY where ID = ?"_s, {id}).toString(),
             u"PAY-%1"_s.arg(10000 + id));
    // A null number in the save must leave the default number in place, and saving over an
    // existing ID must return that same ID.
    QCOMPARE(pay({{PAYNUM, null()}, {PAY_DATE, at(2001, 1, 1)}, {SUMM, 10.0}}, id), id);
    const QVariantList row = m_db->select(u"select PAYNUM, PAYDATE from PAY where ID = ?"_s, {id}).value(0);
    QCOMPARE(row[0].toString(), u"PAY-%1"_s.arg(10000 + id));
    QCOMPARE(row[1].toDateTime(), at(2001, 1, 1)); // the date the card gives
    // A number typed on the card of a new payment is kept as it is, with no default put over it.
    const int other = pay({{PAYNUM, u"ПЛ-17"_s}});
    QCOMPARE(m_db->scalar(u"select PAYNUM from PAY where ID = ?"_s, {other}).toString(), u"ПЛ-17"_s);
}

void TestCash::cardSavesByPosition()
{
    // Supplies order 301, with 1000 due and 300 written as paid, which the payment below is
    // attached to.
    objects();
    const int id = m_db->callId(u"spPayEmpty"_s);
    QVariantList args = nulls(10);
    QVariantList row;
    // The new payment is looked up by ID because its place in the list is not fixed. The row is
    // copied whole, as a card would hold it.
    for (const auto &r : m_db->select(kPayOpen, args))
        if (r[0].toInt() == id)
            row = r;
    QVERIFY(!row.isEmpty());
    // Each index is shifted by one because row[0] holds the ID, which spPayEdit takes as OLD_ID.
    // The edited row can then be passed back unchanged in shape, and a column added to only one of
    // the two procedures would break this.
    row[1 + PTYPE] = 1;
    row[1 + PURPOSE] = 1;
    row[1 + IDCUST] = 601;
    row[1 + IDOBJ] = 301;
    row[1 + SUMM] = 700.0;
    row[1 + NAL] = u"2"_s; // the list delivers the form's ID as text
    row[1 + COMMENT] = u"Остаток по заказу"_s;
    QCOMPARE(m_db->callId(u"spPayEdit"_s, row), id);

    QVariantList back;
    for (const auto &r : m_db->select(kPayOpen, args))
        if (r[0].toInt() == id)
            back = r;
    QVariantList expected = row;
    // The date is copied from the result, so this test does not check it; numberAndDateOfASave()
    // does.
    expected[1 + PAY_DATE] = back.value(1 + PAY_DATE);
    // The object's text was not set on the card: the list takes it from the number of the order
    // the payment refers to.
    expected[1 + OBJTEXT] = u"P-80301"_s;
    // One save raises the row version by exactly one.
    expected[1 + SYS_ROW_VER] = row[1 + SYS_ROW_VER].toInt() + 1;
    QCOMPARE_ROW(back, expected);
    // The paid sum becomes 700, not 300 + 700: it is counted again from the order's payments, and
    // the 300 written by objects() has no payment behind it. 700 of 1000 is pay state 2, partly
    // paid.
    QCOMPARE_ROW(m_db->select(u"select SUMPAY, PAYSTATE from ORDERS where ID = 301"_s).value(0),
                 (QVariantList{700.0, 2}));
}

void TestCash::deletionMarksAndLowersThePaidSum()
{
    const int order = m_db->exec(u"insert into ORDERS (NUM) values ('Z-1') returning ID"_s);
    // The amount due must be in place before the first payment, or the pay states checked below
    // would have nothing to be measured against.
    m_db->exec(u"update ORDERS set SUMORDER = 1000 where ID = ?"_s, {order});
    // 300 of 1000 leaves the order partly paid, state 2; the second payment brings it to 1000 and
    // state 3, paid in full.
    const int first = pay({{PTYPE, 1}, {PURPOSE, 1}, {IDOBJ, order}, {SUMM, 300.0}});
    QCOMPARE(m_db->scalar(u"select PAYSTATE from ORDERS where ID = ?"_s, {order}).toInt(), 2);
    const int second = pay({{PTYPE, 1}, {PURPOSE, 1}, {IDOBJ, order}, {SUMM, 700.0}});
    QCOMPARE(m_db->scalar(u"select PAYSTATE from ORDERS where ID = ?"_s, {order}).toInt(), 3);

    // Taking away the second payment brings the paid sum back from 1000 to 300 and the state from
    // 3 to 2.
    m_db->call(u"spPayDel"_s, {second});
    QCOMPARE_ROW(m_db->select(u"select SUMPAY, PAYSTATE from ORDERS where ID = ?"_s, {order}).value(0),
                 (QVariantList{300.0, 2}));
    // Both rows are still in the table: a deletion only sets the mark.
    QCOMPARE(m_db->count(u"select count(*) from PAY"_s), 2);
    QVariantList args = nulls(10);
    QCOMPARE(m_db->ids(u"select ID from spPayOpen(%1)"_s.arg(marks(10)), args), QList<int>{first});
    // The tenth parameter switches the list: null shows the live payments only, 1 shows the marked
    // ones only.
    args[9] = 1;
    QCOMPARE(m_db->ids(u"select ID from spPayOpen(%1)"_s.arg(marks(10)), args), QList<int>{second});
    // The object list offers what is still due.
    QCOMPARE(m_db->scalar(u"select PAYDIFF from spObjectOpen(1, NULL, ?)"_s, {order}).toDouble(), 700.0);
}

void TestCash::paymentsKeepTheirKopecks_data()
{
    QTest::addColumn<QList<double>>("prices");   // of the order's service lines, one hour each
    QTest::addColumn<QList<double>>("payments"); // in the order they are saved
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("payState");
    QTest::addColumn<double>("owed");

    QTest::newRow("199999.99-in-one")
        << QList<double>{199999.99} << QList<double>{199999.99} << 199999.99 << 3 << 0.0;
    QTest::newRow("12345678.91-in-two")
        << QList<double>{12345678.91} << QList<double>{12345678.9, 0.01} << 12345678.91 << 3 << 0.0;
    // The total is 199999.99 + 12345678.91 = 12545678.90 and the payments make 12545678.89, so one
    // kopeck is owed. The state must stay at 2 even with a difference this small beside the sum.
    QTest::newRow("both-a-kopeck-short") << QList<double>{199999.99, 12345678.91}
                                         << QList<double>{12345678.91, 199999.98} << 12545678.9 << 2 << 0.01;
    // In binary doubles 0.1 + 0.2 comes out slightly above 0.3, so an unrounded sum would not
    // equal the amount due.
    QTest::newRow("0.3-paid-0.1-and-0.2") << QList<double>{0.3} << QList<double>{0.1, 0.2} << 0.3 << 3 << 0.0;
    QTest::newRow("0.3-paid-0.2-and-0.1") << QList<double>{0.3} << QList<double>{0.2, 0.1} << 0.3 << 3 << 0.0;
    // Here the error goes the other way: 0.7 + 0.1 as doubles falls just below 0.8, and an
    // unrounded comparison would leave the order partly paid.
    QTest::newRow("0.8-paid-0.7-and-0.1") << QList<double>{0.8} << QList<double>{0.7, 0.1} << 0.8 << 3 << 0.0;
}

// Amounts go through the order's lines, the payment card and the lists as entered, to the
// kopeck; an order paid exactly in full is paid and owes nothing, whatever the order of the
// payments.
void TestCash::paymentsKeepTheirKopecks()
{
    QFETCH(QList<double>, prices);
    QFETCH(QList<double>, payments);
    QFETCH(double, total);
    QFETCH(int, payState);
    QFETCH(double, owed);

    const int order = m_db->callId(u"spOrderEmpty"_s);
    for (qsizetype i = 0; i < prices.size(); ++i) {
        // Each price becomes a service of one hour, so the amount of an order line equals the
        // price and the order's total is the plain sum of the prices.
        const int service =
            m_db->exec(u"insert into SERV (SERVNAME, HOURS, COST) values (?, 1, ?) returning ID"_s,
                       {u"Работа %1"_s.arg(i), prices[i]});
        // Only the order and the service are given; everything else on the line is left null for
        // the procedure to fill in.
        QVariantList line = nulls(12);
        line[1] = order;
        line[2] = service;
        m_db->callId(u"spOrdServEdit"_s, line);
    }
    QList<int> ids;
    for (double amount : payments)
        ids.append(pay({{PTYPE, 1}, {PURPOSE, 1}, {IDOBJ, order}, {SUMM, amount}}));

    // Each payment is read back by itself, so a rounding slip in one amount cannot be hidden by
    // another. The ID follows the ten null filters because it binds to the mark in the where
    // clause.
    for (qsizetype i = 0; i < ids.size(); ++i)
        QCOMPARE_ROW(
            (QVariantList{m_db->scalar(u"select SUMM from spPayOpen(%1) where ID = ?"_s.arg(marks(10)),
                                       nulls(10) + QVariantList{ids[i]})}),
            (QVariantList{payments[i]}));
    // SUMPAY in this list is what the order still owes, unlike ORDERS.SUMPAY, which holds what has
    // been paid. That is why it is compared with owed.
    QCOMPARE_ROW(m_db->select(u"select PSTATUS_LKP_PAYSTATE_F_STATUS, SUMORDER, SUMPAY from spOrderOpen(%1) "
                              "where ID = ?"_s.arg(marks(10)),
                              nulls(10) + QVariantList{order})
                     .value(0),
                 (QVariantList{payState, total, owed}));
    QCOMPARE_ROW((QVariantList{m_db->scalar(u"select PAYDIFF from spObjectOpen(1, NULL, ?)"_s, {order})}),
                 (QVariantList{owed}));
}

void TestCash::listFilters_data()
{
    QTest::addColumn<Values>("filters"); // position in spPayOpen's parameters
    QTest::addColumn<QList<int>>("expected");

    // The values are positions in spPayOpen's parameter list, so the order matters: UP is 0 and
    // DEL is 9.
    enum
    {
        UP,
        TO,
        NUMBER,
        TYPE_,
        PURPOSE_,
        CUSTOMER,
        OBJ,
        SUM,
        FORM,
        DEL
    };
    // Payment 7 is the only one with mark 1. A mark of 0, as on payment 2, counts as live just
    // like a null one.
    const QList<int> live{1, 2, 3, 4, 5, 6};
    QTest::newRow("no-filter") << Values{} << live;
    QTest::newRow("deleted-only") << Values{{DEL, 1}} << QList<int>{7};
    // The upper date is a plain day but takes in all of it: payment 2 at 23:59 on 31.03 is listed
    // and payment 3 on 01.04 is not. Payment 6 has no date and passes the filter all the same.
    QTest::newRow("march-whole-last-day")
        << Values{{UP, QDate(2024, 3, 1)}, {TO, QDate(2024, 3, 31)}} << QList<int>{1, 2, 6};
    // Letter case is ignored, so the lower-case pattern also finds payment 3. Payment 6 comes too,
    // because a payment without a number is not filtered out.
    QTest::newRow("number-lower-case") << Values{{NUMBER, u"%пл-%"_s}} << QList<int>{2, 3, 6};
    QTest::newRow("number-wildcards") << Values{{NUMBER, u"%%"_s}} << live;
    // Payment 4 has no type, purpose, customer or form, so it stays in the list under each of
    // those filters, this one included.
    QTest::newRow("income") << Values{{TYPE_, 1}} << QList<int>{1, 2, 4, 6};
    QTest::newRow("pays-stock") << Values{{PURPOSE_, 2}} << QList<int>{3, 4, 6};
    // Payments 1 and 6 match by the customer's name in spite of its capitals. Payment 4 has no
    // customer and payment 5 has one without a name, and neither is filtered out.
    QTest::newRow("customer-three-letters") << Values{{CUSTOMER, u"%ван%"_s}} << QList<int>{1, 4, 5, 6};
    // No name matches, so only the payments with no name to compare are left.
    QTest::newRow("customer-of-nobody") << Values{{CUSTOMER, u"%щщщ%"_s}} << QList<int>{4, 5};
    QTest::newRow("cash") << Values{{FORM, 2}} << QList<int>{2, 3, 4, 6};
    // These two parameters are accepted but do not narrow the list.
    QTest::newRow("object-and-sum-ignored") << Values{{OBJ, u"P-1"_s}, {SUM, 5.0}} << live;
}

void TestCash::listFilters()
{
    QFETCH(Values, filters);
    QFETCH(QList<int>, expected);

    m_db->exec(u"insert into CUST (ID, CUSTNAME) values (601, 'ИВАНОВ И.')"_s);
    m_db->exec(u"insert into CUST (ID, CUSTNAME) values (602, 'Петров П.')"_s);
    // A customer without a name, to tell a missing name apart from a missing customer.
    m_db->exec(u"insert into CUST (ID) values (603)"_s);
    // The PAY trigger dates every save: switched off to lay down a history.
    m_db->exec(u"alter trigger INS_PAY inactive"_s);
    // ID, PAYNUM, PAYDATE, PTYPE, PURPOSE, IDCUST, NAL, DEL
    const QVariantList payments[] = {
        {1, u"PAY-10001"_s, at(2024, 3, 1), 1, 1, 601, 1, null()},
        {2, u"пл-2"_s, at(2024, 3, 31, 23, 59), 1, 1, 602, 2, 0},
        {3, u"ПЛ-3"_s, at(2024, 4, 1, 8), 2, 2, 602, 2, null()},
        {4, u"PAY-10004"_s, at(2024, 2, 1), null(), null(), null(), null(), null()},
        {5, u"PAY-10005"_s, at(2024, 2, 2), 2, 1, 603, 1, null()},
        {6, null(), null(), 1, 2, 601, 2, null()},
        {7, u"PAY-10007"_s, at(2024, 3, 2), 1, 1, 601, 1, 1},
    };
    for (const auto &p : payments)
        m_db->exec(u"insert into PAY (ID, PAYNUM, PAYDATE, PTYPE, PURPOSE, IDCUST, NAL, DEL, SUMM)"
                   " values (?, ?, ?, ?, ?, ?, ?, ?, 100)"_s,
                   p);
    // The trigger is switched on again before the list is read, so only the history above is
    // stored without it.
    m_db->exec(u"alter trigger INS_PAY active"_s);

    QVariantList args = nulls(10);
    for (auto it = filters.begin(); it != filters.end(); ++it)
        args[it.key()] = it.value();
    QCOMPARE(m_db->ids(u"select ID from spPayOpen(%1)"_s.arg(marks(10)), args), expected);
}

void TestCash::payableObjects_data()
{
    QTest::addColumn<QVariantList>("args");            // kind, customer, object
    QTest::addColumn<QList<QVariantList>>("expected"); // ID, OBJNAME, IDCUST, PAYDIFF

    // The last value is what is still due: 1000 - 300 = 700. For order 303 the paid sum is null
    // and counts as zero, so the whole 500 is due.
    const QVariantList o301{301, u"P-80301"_s, 601, 700.0};
    const QVariantList o303{303, u"P-80303"_s, 602, 500.0};
    const QVariantList o307{307, u"P-80307"_s, 601, 100.0};
    // Orders marked deleted (305, 308) are not offered, whatever they owe.
    QTest::newRow("orders-open") << QVariantList{1, null(), null()} << QList<QVariantList>{o301, o303, o307};
    // Customer 603 has two orders, 308 marked deleted and 304 without a pay state, and neither is
    // offered.
    QTest::newRow("orders-of-customer-deleted-only") << QVariantList{1, 603, null()} << QList<QVariantList>{};
    QTest::newRow("orders-of-customer") << QVariantList{1, 601, null()} << QList<QVariantList>{o301, o307};
    // A named object comes alone, with what it still owes, paid in full or not.
    QTest::newRow("order-paid-in-full")
        << QVariantList{1, null(), 302} << QList<QVariantList>{{302, u"P-80302"_s, 601, 0.0}};
    // Order 301 belongs to customer 601, not 602: once an object is named, the customer argument
    // no longer matters.
    QTest::newRow("order-partly-paid") << QVariantList{1, 602, 301} << QList<QVariantList>{o301};
    // The deletion mark keeps an order out of the open list, but not out of a request for it by
    // ID.
    QTest::newRow("deleted-order-named")
        << QVariantList{1, null(), 308} << QList<QVariantList>{{308, u"P-80308"_s, 603, 400.0}};
    QTest::newRow("order-without-pay-state")
        << QVariantList{1, null(), 304} << QList<QVariantList>{{304, u"P-80304"_s, 603, 0.0}};
    // Only 401 is left, with 200 - 50 = 150 due: 402 is paid, 403 is of another type and 404
    // belongs to an order. objects() gives no document number; the names expected here follow the
    // ID, 90000 + 401.
    QTest::newRow("stock-open") << QVariantList{2, null(), null()}
                                << QList<QVariantList>{{401, u"P-90401"_s, 601, 150.0}};
    QTest::newRow("stock-of-other-customer") << QVariantList{2, 602, null()} << QList<QVariantList>{};
    QTest::newRow("stock-paid-named")
        << QVariantList{2, null(), 402} << QList<QVariantList>{{402, u"P-90402"_s, 602, 0.0}};
    // Type 1 documents are not offered even by ID, unlike the paid document and the order's own
    // document in the rows around this one.
    QTest::newRow("stock-incoming-named") << QVariantList{2, null(), 403} << QList<QVariantList>{};
    QTest::newRow("order-document-named")
        << QVariantList{2, null(), 404} << QList<QVariantList>{{404, u"P-90404"_s, 604, 150.0}};
    QTest::newRow("kind-3") << QVariantList{3, null(), null()} << QList<QVariantList>{};
    QTest::newRow("kind-3-named") << QVariantList{3, null(), 301} << QList<QVariantList>{};
    QTest::newRow("no-kind") << QVariantList{null(), null(), null()} << QList<QVariantList>{};
}

void TestCash::payableObjects()
{
    QFETCH(QVariantList, args);
    QFETCH(QList<QVariantList>, expected);
    objects();
    // The rows are compared by position, so the order has to be fixed here.
    const auto rows = m_db->select(u"select * from spObjectOpen(?, ?, ?) order by ID"_s, args);
    // A differing count ends the test here, which keeps the loop below from reading past the end
    // of expected.
    QCOMPARE(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE_ROW(rows[i], expected[i]);
}

void TestCash::customersOfPayableObjects_data()
{
    QTest::addColumn<QVariantList>("args"); // kind, customer, object
    QTest::addColumn<QList<int>>("expected");

    // Customer 601 has two open orders, 301 and 307, but must be listed once.
    QTest::newRow("orders-open") << QVariantList{1, null(), null()} << QList<int>{601, 602};
    // Customer 604's only order is paid, yet the chosen customer is added to those with open
    // orders.
    QTest::newRow("chosen-customer-all-paid") << QVariantList{1, 604, null()} << QList<int>{601, 602, 604};
    QTest::newRow("named-order") << QVariantList{1, null(), 302} << QList<int>{601};
    // The type is not looked at here, so 603 is listed for document 403, which spObjectOpen does
    // not offer. Unlike with orders, the chosen customer 602, whose document is paid, is not
    // added.
    QTest::newRow("stock-open-any-type") << QVariantList{2, 602, null()} << QList<int>{601, 603};
    QTest::newRow("named-document") << QVariantList{2, null(), 402} << QList<int>{602};
    QTest::newRow("named-order-document") << QVariantList{2, null(), 404} << QList<int>{604};
    QTest::newRow("kind-3") << QVariantList{3, 601, null()} << QList<int>{};
}

void TestCash::customersOfPayableObjects()
{
    QFETCH(QVariantList, args);
    QFETCH(QList<int>, expected);
    objects();
    // ids() keeps duplicates: a customer listed twice would show.
    QCOMPARE(m_db->ids(u"select ID from spClientsOpen(?, ?, ?)"_s, args), expected);
    // With no customers expected there is no first ID to look up, so the name is checked only when
    // the list is not empty.
    if (!expected.isEmpty())
        QCOMPARE(m_db->scalar(u"select CUSTNAME from spClientsOpen(?, ?, ?) where ID = ?"_s,
                              args + QVariantList{expected[0]})
                     .toString(),
                 u"Клиент %1"_s.arg(expected[0]));
}

void TestCash::purposesOfADirection()
{
    // The new purpose is saved without a direction, so it shows up in the full list but under
    // neither direction 1 nor 2.
    const int made = m_db->callId(u"spPurposeEdit"_s, {null(), u"Аренда"_s});
    QCOMPARE(m_db->ids(u"select ID from spPurposeOpen(NULL)"_s), (QList<int>{1, 2, made}));
    // Leaving the parameter out must give the same list as passing null.
    QCOMPARE(m_db->ids(u"select ID from spPurposeOpen"_s), (QList<int>{1, 2, made}));
    QCOMPARE(m_db->ids(u"select ID from spPurposeOpen(1)"_s), QList<int>{1});
    QCOMPARE(m_db->ids(u"select ID from spPurposeOpen(2)"_s), QList<int>{2});
    QCOMPARE(m_db->select(u"select PURPOSE from spPurposeOpen(2)"_s).value(0).value(0).toString(),
             u"Оплата поставки"_s);
    QCOMPARE(m_db->ids(u"select ID from spPTypeOpen"_s), (QList<int>{1, 2}));
}

void TestCash::referenceRefusals_data()
{
    QTest::addColumn<QString>("del");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("exception");
    QTest::addColumn<QString>("message");
    QTest::newRow("type") << u"spPTypeDel"_s << u"PTYPE"_s << u"PAYTYPE"_s << u"PTYPE_HAS_PAY"_s
                          << u"Имеются платежи данного типа. Удаление запрещено"_s;
    QTest::newRow("purpose") << u"spPurposeDel"_s << u"PURPOSE"_s << u"PURPOSE"_s << u"PURPOSE_HAS_PAY"_s
                             << u"Имеются платежи данного направления. Удаление запрещено"_s;
}

void TestCash::referenceRefusals()
{
    QFETCH(QString, del);
    QFETCH(QString, column);
    QFETCH(QString, table);
    QFETCH(QString, exception);
    QFETCH(QString, message);

    // The column name is put into the text because a query parameter can only stand for a value.
    // The 1 is the ID of an entry the database already has.
    const int payment = m_db->exec(u"insert into PAY (%1, SUMM) values (1, 10) returning ID"_s.arg(column));
    m_db->call(u"spPayDel"_s, {payment}); // marked deleted: still refers to the entry
    QVERIFY_REFUSED(m_db->call(del, {1}), exception, message);
    // The refused deletion must leave the entry in place.
    QCOMPARE(m_db->count(u"select count(*) from %1 where ID = 1"_s.arg(table)), 1);
    // The name of the matching procedure is derived from the deleting one: spPTypeDel without its
    // last three letters, plus Empty, gives spPTypeEmpty. Any new data row must follow that
    // naming.
    const int unused = m_db->callId(del.left(del.size() - 3) + u"Empty"_s);
    // An entry no payment refers to is really removed from the table, unlike a payment, which is
    // only marked.
    m_db->call(del, {unused});
    QCOMPARE(m_db->count(u"select count(*) from %1 where ID = ?"_s.arg(table), {unused}), 0);
}

void TestCash::customerHistoryAndComputedFamilies()
{
    m_db->exec(u"insert into CUST (ID, CUSTNAME) values (601, 'Клиент')"_s);
    m_db->exec(u"alter trigger INS_PAY inactive"_s);
    // ID, PAYDATE, IDCUST, DEL, NAL
    const QVariantList payments[] = {
        {1, at(2024, 1, 5), 601, null(), 1},
        {2, at(2024, 3, 5), 601, 1, 2},
        {3, at(2024, 2, 5), 601, 0, 2},
        {4, at(2024, 4, 5), null(), null(), 1},
    };
    for (const auto &p : payments)
        m_db->exec(u"insert into PAY (ID, PAYDATE, IDCUST, DEL, NAL) values (?, ?, ?, ?, ?)"_s, p);
    m_db->exec(u"alter trigger INS_PAY active"_s);

    // The history runs from the newest date to the oldest, March, February, January, and includes
    // the payment marked deleted. Payment 4 has no customer and is left out. The form comes back
    // as its ID in text.
    const auto rows = m_db->select(u"select ID, DEL, NAME_LKP_NAL_F_NAME from spCustPayOpen(601)"_s);
    QCOMPARE(rows.size(), 3);
    QCOMPARE_ROW(rows[0], (QVariantList{2, 1, u"2"_s}));
    QCOMPARE_ROW(rows[1], (QVariantList{3, 0, u"2"_s}));
    QCOMPARE_ROW(rows[2], (QVariantList{1, null(), u"1"_s}));

    // These families change nothing and return no ID.
    const auto before = m_db->select(u"select * from PAY order by ID"_s);
    // The arguments name payment 1, which exists, so an edit that did write something would show
    // in the comparison with the rows saved before.
    QVariantList edit = nulls(11);
    edit[0] = 1;
    edit[1] = 1;
    QVERIFY(m_db->call(u"spCustPayEdit"_s, edit).value(0).isNull());
    QVERIFY(m_db->call(u"spObjectEdit"_s, {1, u"X"_s}).value(0).isNull());
    QVERIFY(m_db->call(u"spClientsEdit"_s, {601, u"X"_s}).value(0).isNull());
    for (const char *empty : {"spCustPayEmpty", "spObjectEmpty", "spClientsEmpty"})
        QVERIFY(m_db->call(QString::fromLatin1(empty)).value(0).isNull());
    // ID 1 is a real payment, so a deletion or a mark set by one of these would also show.
    for (const char *del : {"spCustPayDel", "spObjectDel", "spClientsDel"})
        m_db->call(QString::fromLatin1(del), {1});
    QCOMPARE(m_db->select(u"select * from PAY order by ID"_s), before);
    QCOMPARE(m_db->scalar(u"select CUSTNAME from CUST where ID = 601"_s).toString(), u"Клиент"_s);
}

void TestCash::cashBalance_data()
{
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QVariant>("to");
    QTest::addColumn<QVariantList>("expected"); // start, takings, payouts, end
    const QVariant day = at(2024, 3, 15);
    // Both ends are the same day: the period still covers all of it, up to the payment at 23:59.
    QTest::newRow("the-day") << day << day << QVariantList{10950.25, 12346.00, 3000.10, 20296.15};
    // The start is now only January and February, 10000.00 - 250.25 = 9749.75. Payment 2 and the
    // first salary move into the period, and the takings become 1500.50 + 12346.00 + 999.00 =
    // 14845.50. The payment of 01.04 stays out.
    QTest::newRow("the-month") << QVariant(at(2024, 3, 1)) << QVariant(at(2024, 3, 31))
                               << QVariantList{9749.75, 14845.50, 3300.10, 21295.15};
    QTest::newRow("from-new-year") << QVariant(at(2024, 1, 1)) << day
                                   << QVariantList{0.0, 23846.50, 3550.35, 20296.15};
    QTest::newRow("no-start") << null() << day << QVariantList{0.0, 23846.50, 3550.35, 20296.15};
    // The start equals the end balance of 15.03, and then 20296.15 + 999.00 - 111.11 = 21184.04.
    QTest::newRow("no-end") << QVariant(at(2024, 3, 16)) << null()
                            << QVariantList{20296.15, 999.00, 111.11, 21184.04};
    QTest::newRow("whole-history") << null() << null() << QVariantList{0.0, 24845.50, 3661.46, 21184.04};
    // A reversed period is not an error: it gives the balance before the first date and no
    // movement, so start and end are equal.
    QTest::newRow("ends-before-it-starts")
        << day << QVariant(at(2024, 3, 1)) << QVariantList{10950.25, 0.0, 0.0, 10950.25};
    QTest::newRow("before-everything")
        << QVariant(at(2023, 12, 1)) << QVariant(at(2023, 12, 31)) << QVariantList{0.0, 0.0, 0.0, 0.0};
}

// The cash desk over a period: cash payments and those without a form, salary payments as
// payouts; deleted and non-cash payments never; the period's last day whole, the next
// midnight not.
void TestCash::cashBalance()
{
    QFETCH(QVariant, from);
    QFETCH(QVariant, to);
    QFETCH(QVariantList, expected);
    cashDay();
    QCOMPARE_ROW(balance(from, to), expected);
}

void TestCash::cashBalanceFollowsEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QVariantList>("expected"); // of the day 15.03.2024
    QTest::newRow("none") << QString() << QVariantList{10950.25, 12346.00, 3000.10, 20296.15};
    QTest::newRow("earlier-payment-deleted")
        << u"execute procedure spPayDel(1)"_s << QVariantList{950.25, 12346.00, 3000.10, 10296.15};
    QTest::newRow("earlier-payment-made-non-cash")
        << u"update PAY set NAL = 1 where ID = 1"_s << QVariantList{950.25, 12346.00, 3000.10, 10296.15};
    QTest::newRow("earlier-payment-amount") << u"update PAY set SUMM = 10000.01 where ID = 1"_s
                                            << QVariantList{10950.26, 12346.00, 3000.10, 20296.16};
    // The 10000.00 leaves the start and joins the day's takings, so the end balance stays the
    // same.
    QTest::newRow("earlier-payment-moved-into-the-day")
        << u"update PAY set PAYDATE = '15.03.2024 16:00' where ID = 1"_s
        << QVariantList{950.25, 22346.00, 3000.10, 20296.15};
    // On 20.03 the payment is in neither the start nor the day, though it is still in the month of
    // March.
    QTest::newRow("earlier-payment-moved-after-the-day")
        << u"update PAY set PAYDATE = '20.03.2024' where ID = 1"_s
        << QVariantList{950.25, 12346.00, 3000.10, 10296.15};
    // Turning 250.25 from a payout into a taking moves the start by twice the amount: 10950.25 +
    // 500.50 = 11450.75.
    QTest::newRow("earlier-payout-made-a-taking")
        << u"update PAY set PTYPE = 1 where ID = 3"_s << QVariantList{11450.75, 12346.00, 3000.10, 20796.65};
    QTest::newRow("earlier-payment-removed")
        << u"delete from PAY where ID = 3"_s << QVariantList{11200.50, 12346.00, 3000.10, 20546.40};
    QTest::newRow("deleted-payment-restored")
        << u"update PAY set DEL = 0 where ID = 7"_s << QVariantList{10950.25, 17346.00, 3000.10, 25296.15};
    // The day's figures do not change, since the salary is before the day either way. What this
    // row tests is the month totals, where 300.00 must move from March to January.
    QTest::newRow("salary-moved-to-january") << u"update SALARY set PAY_DATE = '05.01.2024' where ID = 1"_s
                                             << QVariantList{10950.25, 12346.00, 3000.10, 20296.15};
    QTest::newRow("salary-of-the-day-removed")
        << u"execute procedure spSalaryDel(2)"_s << QVariantList{10950.25, 12346.00, 1000.10, 22296.15};
    // Without a date the salary belongs to no month and no longer counts, so the start rises by
    // 300.00.
    QTest::newRow("salary-without-a-date") << u"update SALARY set PAY_DATE = NULL where ID = 1"_s
                                           << QVariantList{11250.25, 12346.00, 3000.10, 20596.15};
}

// The months kept for the start balance follow every change of a payment: its amount,
// date, direction, form and mark, and its removal.
void TestCash::cashBalanceFollowsEdits()
{
    QFETCH(QString, edit);
    QFETCH(QVariantList, expected);
    cashDay();
    // The row named none has no statement to run and checks the cash book as it was laid down.
    if (!edit.isEmpty())
        m_db->exec(edit);
    const QVariant day = at(2024, 3, 15);
    QCOMPARE_ROW(balance(day, day), expected);
    // Each month as the payments themselves give it.
    const QString months = u"select MONTH_NO, round(TAKINGS, 2), round(PAYOUTS, 2) from CASH_MONTH "
                           "where abs(TAKINGS) >= 0.005 or abs(PAYOUTS) >= 0.005 order by 1"_s;
    // Months are numbered through the years from zero: March 2024 is 2024 * 12 + 3 - 1 = 24290.
    // Months with less than half a kopeck on both sides are dropped from both queries, so a month
    // emptied by an edit may keep a zero row in CASH_MONTH without failing the test.
    const QString recounted =
        u"select M, round(sum(I), 2), round(sum(O), 2) from ("
        "select extract(year from PAYDATE) * 12 + extract(month from PAYDATE) - 1 as M, "
        "iif(PTYPE = 1, SUMM, 0) as I, iif(PTYPE = 2, SUMM, 0) as O from PAY "
        "where PAYDATE is not null and DEL is distinct from 1 and (NAL is null or NAL = 2) "
        "union all select extract(year from PAY_DATE) * 12 + extract(month from PAY_DATE) - 1, 0, SUMM "
        "from SALARY where PAY_DATE is not null) group by M "
        "having abs(sum(I)) >= 0.005 or abs(sum(O)) >= 0.005 order by 1"_s;
    // The start balance could come out right while two months were wrong by opposite amounts, so
    // the months are compared one by one as well.
    QCOMPARE(m_db->select(months), m_db->select(recounted));
}

// The class with Q_OBJECT is declared in this source file, so the moc output has to be included
// after it; without that include the test does not link.
QUILL_TEST_GUILESS_MAIN(TestCash)
#include "tst_procedures_cash.moc"
