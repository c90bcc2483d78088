// Closed orders: what a closed order refuses, through every procedure that changes an order or
// its lines, and what it keeps free (its comment); who may take it out of "Закрыт"; and that
// closing an order that still owes something needs the caller's confirmation.

#include "ProcFixture.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::marks;
using quill::test::null;
using quill::test::nulls;
using quill::test::ProcDb;

namespace {

// Positions of spOrderOpen's columns after ID, which are spOrderEdit's after OLD_ID.
enum OrderColumn
{
    // Zero-based and counted without the leading ID, so a row from openRow holds IDSTATUS at index
    // 1 + 3 = 4. The list and the edit procedure must keep the same column order, because saveCard
    // hands a row of one straight to the other.
    IDSTATUS = 3,
    DISCOUNT = 20,
    MILEAGE = 25,
    COMMENT = 26,
    SYS_ROW_VER = 29,
    kOrderColumns = 30
};

// The refusal texts are matched as written, so rewording a message in the database means changing
// it here as well.
const QString kClosed = u"Заказ закрыт: изменять его нельзя"_s;
const QString kNotPaid =
    u"Заказ оплачен не полностью: закрыть его можно только в долг, подтвердив это в карточке заказа"_s;
const QString kNoReopen =
    u"Нет права открывать закрытый заказ: нужно право «Изменение» на «Открыть закрытый заказ»"_s;

} // namespace

// Qt Test runs init before each data row and cleanup after it, so a row starts from its own ProcDb
// with the order still open. Tests may therefore close, pay or delete the order without affecting
// one another.
class TestClosedOrders : public QObject
{
    Q_OBJECT
private slots:
    void init();
    // Runs after a failed row too, so the next init does not meet the old database object.
    void cleanup() { m_db.reset(); }

    void closedOrderRefuses_data();
    void closedOrderRefuses();
    void commentStillSaves();
    void reopenNeedsTheRight_data();
    void reopenNeedsTheRight();
    void closingUnpaidNeedsConfirmation_data();
    void closingUnpaidNeedsConfirmation();

private:
    // The order's row as its card reads it (spOrderOpen), ID first.
    QVariantList openRow(int id)
    {
        // The ten NULLs leave each filter of the list unset, and the order is then picked out by
        // its first column.
        for (const auto &r : m_db->select(u"select * from spOrderOpen(%1)"_s.arg(marks(10)), nulls(10)))
            if (r.value(0).toInt() == id)
                return r;
        // An empty list means that the order is not listed. saveCard indexes the row without
        // checking, so its id has to be one that spOrderOpen shows.
        return {};
    }
    // The card's save of that row with the changed columns.
    void saveCard(int id, const QHash<int, QVariant> &changes)
    {
        // Read anew for each save, so the row carries the current SYS_ROW_VER and the unchanged
        // columns go back with their present values. A refusal can then come from the changed
        // column alone.
        QVariantList row = openRow(id);
        // The + 1 skips the ID in front: {IDSTATUS, 6} writes row[4]. Index 0 stays the ID and is
        // sent as OLD_ID.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            row[1 + it.key()] = it.value();
        m_db->call(u"spOrderEdit"_s, row);
    }
    void context(const char *name, const QVariant &value)
    {
        // Firebird keeps USER_SESSION variables for the whole connection, and setting one to NULL
        // removes it. A value set here therefore holds for the later calls of the same test until
        // it is cleared. The function is called through a select from rdb$database, which has one
        // row.
        m_db->scalar(u"select rdb$set_context('USER_SESSION', ?, ?) from rdb$database"_s,
                     {QString::fromLatin1(name), value});
    }
    // Everything a change of the order could touch, as text: the order, its lines, its parts,
    // its stock document's lines and the stock.
    QString state()
    {
        QStringList out;
        // Whole rows are taken, so a change of a line's ROW_VER or EARNED shows as well as one of
        // its price. The tables that can hold several rows are sorted by ID, which keeps two
        // snapshots comparable.
        for (
            const QString &sql :
            {u"select * from ORDERS where ID = ?"_s, u"select * from ORDSERV where IDORDER = ? order by ID"_s,
             u"select * from ORDMAT where IDORDER = ? order by ID"_s,
             u"select * from ORDPARTS where IDORDER = ? order by ID"_s,
             u"select S.* from STORE S join STOREMAT H on H.ID = S.IDSTOREMAT where H.IDORDER = ? order by S.ID"_s})
            for (const auto &r : m_db->select(sql, {m_order}))
                out << quill::test::describe(r);
        // Read for all materials and not by order: a refused change that still moved the stock
        // would show here even if the order's own rows were untouched.
        for (const auto &r : m_db->select(u"select ID, QUANTITY from MAT order by ID"_s))
            out << quill::test::describe(r);
        return out.join(u'\n');
    }

    std::unique_ptr<ProcDb> m_db;
    // Set by init for each row, together with the two line keys below.
    int m_order = 0;
    int m_service = 0;  // its service line: 1000
    int m_material = 0; // its material line: 2 x 250
};

// An order of 1500 with a service line, a material line and a customer's part, all by the
// employee 11 (10 % of both), paid 300.
void TestClosedOrders::init()
{
    // Employee 11 earns 10 % of the service line and 10 % of the material line: 1000 gives 100 and
    // 2 x 250 = 500 gives 50. The tests expect these amounts in EARNED once the order is closed.
    m_db = std::make_unique<ProcDb>();
    m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Работа', 1000, 1)"_s);
    m_db->exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Товар', 250, 100)"_s);
    m_db->exec(u"insert into EMPLS (ID, EMPLNAME, PERCSERV, PERCMAT) values (11, 'Мастер', 10, 10)"_s);
    m_db->exec(u"insert into EMPLS (ID, EMPLNAME, PERCSERV, PERCMAT) values (12, 'Другой', 20, 20)"_s);
    m_order = m_db->callId(u"spOrderEmpty"_s);
    // nulls(12, ...) builds twelve NULL arguments and fills the given positions: 1 the order, 2
    // the catalogue item, 3 the amount, 11 the employee. Position 0, the line's own key, stays
    // NULL, and the key is taken from the call's result.
    m_service = m_db->callId(u"spOrdServEdit"_s, nulls(12, {{1, m_order}, {2, 1}, {3, 1.0}, {11, 11}}));
    m_material = m_db->callId(u"spOrdMatEdit"_s, nulls(12, {{1, m_order}, {2, 1}, {3, 2}, {11, 11}}));
    m_db->exec(u"insert into ORDPARTS (IDORDER, PARTNAME, CNT) values (?, 'Колесо', 4)"_s, {m_order});
    // PURPOSE 1 with IDOBJECT ties the payment to the order. It leaves 1500 - 300 = 1200 owing,
    // the figure the payments in the tests are built on.
    m_db->exec(u"insert into PAY (PURPOSE, IDOBJECT, SUMM) values (1, ?, 300)"_s, {m_order});
    // 1000 + 2 x 250. If this fails, Qt Test skips the test function, so a wrong sum is reported
    // here and not as a puzzling refusal later.
    QCOMPARE(m_db->scalar(u"select SUMORDER from ORDERS where ID = ?"_s, {m_order}).toDouble(), 1500.0);
}

// The row name doubles as the value that selects the branch in closedOrderRefuses. A name added
// here needs a branch there, or the row ends in QFAIL.
void TestClosedOrders::closedOrderRefuses_data()
{
    QTest::addColumn<QString>("change");
    for (const char *change :
         {"add-service-line", "edit-service-line", "hours-in-place", "delete-service-line",
          "add-material-line", "quantity-in-place", "delete-material-line", "add-customer-part",
          "edit-customer-part", "delete-customer-part", "order-discount", "order-mileage", "bulk-discount",
          "bulk-master", "delete-order"})
        QTest::newRow(change) << QString::fromLatin1(change);
}

void TestClosedOrders::closedOrderRefuses()
{
    QFETCH(QString, change);
    // The order still owes 1200, so closing it needs the confirmation, which names the order by
    // its ID. It is cleared right after the save, so the attempts below run without it.
    context("QUILL_CLOSE_IN_DEBT", m_order);
    saveCard(m_order, {{IDSTATUS, 6}});
    context("QUILL_CLOSE_IN_DEBT", null());
    // Without a closed order the refusal below would prove nothing.
    QCOMPARE(m_db->scalar(u"select IDSTATUS from ORDERS where ID = ?"_s, {m_order}).toInt(), 6);
    // Versions are read after closing, which itself writes to the lines. Taken earlier they could
    // be stale, and the edit might then be refused for that instead of for the closed order.
    const QVariant serviceVer = m_db->scalar(u"select ROW_VER from ORDSERV where ID = ?"_s, {m_service});
    const QVariant materialVer = m_db->scalar(u"select ROW_VER from ORDMAT where ID = ?"_s, {m_material});
    const int part = m_db->scalar(u"select ID from ORDPARTS where IDORDER = ?"_s, {m_order}).toInt();
    const QString before = state();

    // Makes just the one change the row names. QFAIL returns from the lambda and not from the test
    // function, but the failure is still recorded.
    const auto attempt = [&] {
        if (change == u"add-service-line")
            m_db->call(u"spOrdServEdit"_s,
                       nulls(12, {{0, m_db->callId(u"spOrdServEmpty"_s)}, {1, m_order}, {2, 1}, {3, 2.0}}));
        else if (change == u"edit-service-line")
            m_db->call(
                u"spOrdServEdit"_s,
                nulls(13, {{0, m_service}, {1, m_order}, {2, 1}, {3, 3.0}, {11, 11}, {12, serviceVer}}));
        else if (change == u"hours-in-place")
            m_db->call(u"spOrdServValuesEdit"_s, {m_service, 2.0, null(), serviceVer});
        else if (change == u"delete-service-line")
            m_db->call(u"spOrdServDel"_s, {m_service});
        else if (change == u"add-material-line")
            m_db->call(u"spOrdMatEdit"_s, nulls(12, {{1, m_order}, {2, 1}, {3, 1}}));
        else if (change == u"quantity-in-place")
            m_db->call(u"spOrdMatValuesEdit"_s, {m_material, m_order, 5, null(), materialVer});
        else if (change == u"delete-material-line")
            m_db->call(u"spOrdMatDel"_s, {m_material});
        else if (change == u"add-customer-part")
            m_db->call(u"spOrdPartsEdit"_s,
                       {m_db->callId(u"spOrdPartsEmpty"_s), m_order, u"Колпак"_s, 1, null(), null()});
        else if (change == u"edit-customer-part")
            m_db->call(u"spOrdPartsEdit"_s, {part, m_order, u"Колесо"_s, 2, null(), null()});
        else if (change == u"delete-customer-part")
            m_db->call(u"spOrdPartsDel"_s, {part});
        else if (change == u"order-discount")
            saveCard(m_order, {{DISCOUNT, 10.0}});
        else if (change == u"order-mileage")
            saveCard(m_order, {{MILEAGE, 99000}});
        else if (change == u"bulk-discount")
            m_db->call(u"spOrdServUpdDiscount"_s, {m_order, 10.0});
        else if (change == u"bulk-master")
            m_db->call(u"spOrdServUpdEmployee"_s, {m_order, 12});
        else if (change == u"delete-order")
            m_db->call(u"spOrderDel"_s, {m_order});
        else
            QFAIL(qPrintable(change));
    };
    QVERIFY_REFUSED(attempt(), u"ORDER_CLOSED"_s, kClosed);
    // A refusal must leave nothing half done: the lines, the parts, the stock document and the
    // quantities have to read as before the attempt.
    QCOMPARE(state(), before);
}

void TestClosedOrders::commentStillSaves()
{
    context("QUILL_CLOSE_IN_DEBT", m_order);
    saveCard(m_order, {{IDSTATUS, 6}});
    context("QUILL_CLOSE_IN_DEBT", null());
    // Taken after closing, so the comparison below covers the comment's save and not the closing.
    const QVariantList before = openRow(m_order);

    saveCard(m_order, {{COMMENT, u"Клиент доплатит в пятницу"_s}});
    QVariantList after = openRow(m_order);
    QCOMPARE(after.value(1 + COMMENT).toString(), u"Клиент доплатит в пятницу"_s);
    // Nothing else moved; a payment still lands on the closed order and settles its debt.
    after[1 + COMMENT] = before.value(1 + COMMENT);
    // The row version is put back like the comment, since a successful save may move it. These two
    // columns are the ones allowed to differ.
    after[1 + SYS_ROW_VER] = before.value(1 + SYS_ROW_VER);
    QCOMPARE_ROW(after, before);
    // 300 + 1200 = 1500 meets the order's sum, so SUMPAY becomes 1500 and PAYSTATE 3 while
    // IDSTATUS stays 6.
    m_db->exec(u"insert into PAY (PURPOSE, IDOBJECT, SUMM) values (1, ?, 1200)"_s, {m_order});
    QCOMPARE_ROW(
        m_db->select(u"select IDSTATUS, PAYSTATE, SUMPAY from ORDERS where ID = ?"_s, {m_order}).value(0),
        (QVariantList{6, 3, 1500.0}));
}

void TestClosedOrders::reopenNeedsTheRight_data()
{
    QTest::addColumn<QVariant>("role");  // the role the caller names
    QTest::addColumn<QVariant>("right"); // given to that role on the action first; NULL: as seeded
    QTest::addColumn<bool>("allowed");

    QTest::newRow("administrator") << QVariant(1) << null() << true;
    QTest::newRow("operator") << QVariant(2) << null() << false;
    QTest::newRow("read-only-role") << QVariant(3) << null() << false;
    QTest::newRow("no-role-named") << null() << null() << false;
    QTest::newRow("unknown-role") << QVariant(99) << null() << false;
    // The pair with the next row fixes the threshold: right 3 on the action lets role 2 reopen the
    // order, right 2 does not.
    QTest::newRow("operator-given-change") << QVariant(2) << QVariant(3) << true;
    QTest::newRow("operator-given-view") << QVariant(2) << QVariant(2) << false;
}

void TestClosedOrders::reopenNeedsTheRight()
{
    QFETCH(QVariant, role);
    QFETCH(QVariant, right);
    QFETCH(bool, allowed);
    // Pays the remaining 1200, so the order can be closed without a confirmation and the role is
    // the one thing under test.
    m_db->exec(u"insert into PAY (PURPOSE, IDOBJECT, SUMM) values (1, ?, 1200)"_s, {m_order});
    saveCard(m_order, {{IDSTATUS, 6}});
    // 10 % of 1000. It proves that closing settled the line, so the NULL expected after reopening
    // is a real change.
    QVERIFY(m_db->scalar(u"select EARNED from ORDSERV where ID = ?"_s, {m_service}).toDouble() == 100.0);
    if (!right.isNull())
        m_db->call(u"spRolesActionsEdit"_s,
                   {null(), role,
                    m_db->scalar(u"select ID from ACTIONS where TACTION = 'OrdersCardFM.Reopen'"_s), right});

    // Set after closing, so that the role bears on the reopening alone. For a NULL role the
    // variable is simply absent.
    context("QUILL_ROLE", role);
    if (allowed) {
        saveCard(m_order, {{IDSTATUS, 2}});
        // Open again: the settlement is undone and the lines take changes.
        QCOMPARE_ROW(
            m_db->select(u"select IDSTATUS, (select EARNED from ORDSERV where ID = ?), (select EARNED "
                         "from ORDMAT where ID = ?) from ORDERS where ID = ?"_s,
                         {m_service, m_material, m_order})
                .value(0),
            (QVariantList{2, null(), null()}));
        // The same call is refused on a closed order (the bulk-master row), so its passing here
        // shows that the lines are free again.
        m_db->call(u"spOrdServUpdEmployee"_s, {m_order, 12});
    } else {
        const QString before = state();
        QVERIFY_REFUSED(saveCard(m_order, {{IDSTATUS, 2}}), u"ORDER_REOPEN_DENIED"_s, kNoReopen);
        QCOMPARE(state(), before);
    }
}

void TestClosedOrders::closingUnpaidNeedsConfirmation_data()
{
    QTest::addColumn<double>("paid");       // besides the 300 paid at the start
    QTest::addColumn<QString>("confirmed"); // "this" order, "other" order, or none
    QTest::addColumn<bool>("closes");

    QTest::newRow("owing-unconfirmed") << 0.0 << QString() << false;
    QTest::newRow("owing-confirmed") << 0.0 << u"this"_s << true;
    // The confirmation holds an order's ID and not a plain yes, so one given for another order
    // must not count.
    QTest::newRow("owing-confirmed-for-another-order") << 0.0 << u"other"_s << false;
    // 300 + 1199.99 = 1499.99, one kopeck short of 1500: there is no tolerance for small debts.
    QTest::newRow("owing-a-kopeck") << 1199.99 << QString() << false;
    QTest::newRow("paid-in-full") << 1200.0 << QString() << true;
    QTest::newRow("overpaid") << 1500.0 << QString() << true;
}

void TestClosedOrders::closingUnpaidNeedsConfirmation()
{
    QFETCH(double, paid);
    QFETCH(QString, confirmed);
    QFETCH(bool, closes);
    if (paid > 0)
        m_db->exec(u"insert into PAY (PURPOSE, IDOBJECT, SUMM) values (1, ?, ?)"_s, {m_order, paid});
    // Created for each row, so the rows differ only in the payment and the confirmation.
    const int other = m_db->callId(u"spOrderEmpty"_s);
    if (!confirmed.isEmpty())
        context("QUILL_CLOSE_IN_DEBT", confirmed == u"this" ? m_order : other);

    if (closes) {
        saveCard(m_order, {{IDSTATUS, 6}});
        // The statuses and the pay go together: 10 % of 1000 and 10 % of 500 appear in EARNED with
        // the closing.
        QCOMPARE_ROW(
            m_db->select(u"select IDSTATUS, (select EARNED from ORDSERV where ID = ?), (select EARNED "
                         "from ORDMAT where ID = ?) from ORDERS where ID = ?"_s,
                         {m_service, m_material, m_order})
                .value(0),
            (QVariantList{6, 100.0, 50.0}));
    } else {
        const QString before = state();
        QVERIFY_REFUSED(saveCard(m_order, {{IDSTATUS, 6}}), u"ORDER_NOT_PAID"_s, kNotPaid);
        QCOMPARE(state(), before);
    }
}

QUILL_TEST_GUILESS_MAIN(TestClosedOrders)
#include "tst_procedures_closed.moc"
