// Vehicles belong to customers, and duplicates are merged without loss: the owner an order's
// save gives a vehicle, the merge of two customers or two vehicles moving every row that names
// the duplicate, and the merges refused.

#include "ProcFixture.h"
#include "TestMain.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::null;
using quill::test::nulls;
using quill::test::ProcDb;

namespace {

// Positions of spOrderOpen's columns after ID, which are spOrderEdit's after OLD_ID.
enum OrderColumn
{
    // Zero-based positions after the leading identifier, so the helper that fills a row adds 1:
    // SYS_IDCUST is 5 here and element 6 of the argument list.
    IDSTATUS = 3,
    SYS_IDCUST = 5,
    SYS_IDAUTO = 9,
    REG = 15,
    // The number of columns after the identifier; with it a full argument list holds 30 values.
    kOrderColumns = 29
};

// Both merge procedures are expected to refuse in these same words, so the customer row and the
// vehicle row of the refusal table share the constant.
const QString kDenied = u"Нет права объединять записи: нужно право «Изменение» на «Объединение записей»"_s;

} // namespace

// Each test fills a new database through the private helpers, calls the stored procedures, and
// compares what the tables hold before and after. Most helpers write with plain SQL, which leaves
// the procedure under test as the step being judged. The class has Q_OBJECT inside a .cpp file, so
// the moc include at the end must stay.
class TestOwners : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row, not just once per function, so rows of one table
    // never see each other's records.
    void init();
    void cleanup() { m_db.reset(); }

    void ownerIsTheFirstOrdersCustomer_data();
    void ownerIsTheFirstOrdersCustomer();
    void customerListsTheVehiclesItOwns();
    void mergeMovesEveryReference_data();
    void mergeMovesEveryReference();
    void mergeRefused_data();
    void mergeRefused();
    void duplicatesListed();

private:
    // A customer of the name and phone, its ID.
    int customer(const QString &name, const QVariant &phone = {}, const QVariant &address = {},
                 const QVariant &inn = {})
    {
        // Inserts directly instead of going through the customer's Edit procedure. Two
        // near-identical customers can therefore be set up without any matching by name. Arguments
        // left out arrive as invalid QVariants.
        return m_db->exec(u"insert into CUST (CUSTNAME, MOBI_PHONE, ADDRESS, INN) values (?, ?, ?, ?) "
                          "returning ID"_s,
                          {name, phone, address, inn});
    }
    // An order saved from its card for the customer and the vehicle (or the typed plate).
    int saveOrder(int cust, const QVariant &vehicle, const QVariant &plate = {})
    {
        // Element 0 is OLD_ID and stays null, so no stored order is named; every column not set
        // below is null too.
        QVariantList row = nulls(1 + kOrderColumns);
        row[1 + IDSTATUS] = 1;
        row[1 + SYS_IDCUST] = cust;
        row[1 + SYS_IDAUTO] = vehicle;
        row[1 + REG] = plate;
        return m_db->callId(u"spOrderEdit"_s, row);
    }
    // Changes the role the procedures see. The variable lives in the session's context, so it
    // holds for this connection until it is set again.
    void role(int id)
    {
        // rdb$set_context is a function, so it needs a select to run in; rdb$database is
        // Firebird's one-row table.
        m_db->scalar(u"select rdb$set_context('USER_SESSION', 'QUILL_ROLE', ?) from rdb$database"_s, {id});
    }
    // Two vehicles of one plate as an older database kept them: the first holds the plate's
    // key, the second (another spelling) has none.
    std::pair<int, int> plateTwins()
    {
        // Inserted while the trigger is still active, since this is the row meant to hold the
        // plate's key.
        const int first = m_db->exec(u"insert into AUTO (REG) values ('А123ВС77') returning ID"_s);
        // With the trigger off, the second insert keeps the REGNORM and the null REGKEY it is
        // given. The commit after it is needed because Firebird puts a metadata change into effect
        // on commit.
        m_db->db().execute(u"alter trigger NORM_AUTO inactive"_s);
        m_db->db().commit();
        const int second = m_db->exec(u"insert into AUTO (REG, REGNORM, REGKEY, VIN, COLNAME) values "
                                      "('a 123 bc-77', 'А123ВС77', NULL, 'XTA21099012345678', 'белый') "
                                      "returning ID"_s);
        // Switched back on before returning, so that the test's own statements run under the
        // normal trigger.
        m_db->db().execute(u"alter trigger NORM_AUTO active"_s);
        m_db->db().commit();
        // Callers rely on this order: the vehicle with the key first, the one without it second.
        return {first, second};
    }
    // Everything that names a customer or a vehicle, as "table.column id" lines, sorted.
    QStringList references()
    {
        // Repeated lines are kept: two orders of customer 5 give "ORDERS.IDCUST 5" twice, so a
        // single lost row changes the list. Null references give no line, which makes a newly
        // filled or emptied column visible as well.
        QStringList out;
        for (const char *sql :
             {"select 'ORDERS.IDCUST ' || IDCUST from ORDERS where IDCUST is not null",
              "select 'ORDERS.IDAUTO ' || IDAUTO from ORDERS where IDAUTO is not null",
              "select 'PAY.IDCUST ' || IDCUST from PAY where IDCUST is not null",
              "select 'STOREMAT.IDCUST ' || IDCUST from STOREMAT where IDCUST is not null",
              "select 'AUTO ' || ID || ' IDOWNER ' || IDOWNER from AUTO where IDOWNER is not null"})
            for (const auto &r : m_db->select(QString::fromLatin1(sql)))
                out.append(r.value(0).toString());
        // The selects have no order of their own, so sorting is what makes two snapshots
        // comparable.
        out.sort();
        return out;
    }

    // Owned by the fixture between init and cleanup; the helpers dereference it unchecked and so
    // may run only inside a test.
    std::unique_ptr<ProcDb> m_db;
};

void TestOwners::init()
{
    m_db = std::make_unique<ProcDb>();
    // Role 1 may merge, which the successful merges depend on. A new database means a new session,
    // so the role has to be set again each time.
    role(1);
}

void TestOwners::ownerIsTheFirstOrdersCustomer_data()
{
    QTest::addColumn<QString>("preset");     // the owner the vehicle card gave, "" for none
    QTest::addColumn<QStringList>("orders"); // the customers of its orders, in turn; "1" the requisites row
    QTest::addColumn<QString>("owner");      // the owner after them, "" for none
    QTest::addColumn<bool>("typed");         // the first order types the plate of a new vehicle

    // No vehicle is stored first: the order gets a null vehicle and the plate, and its save must
    // create the vehicle and give it an owner at once.
    QTest::newRow("new-vehicle-typed-on-an-order") << u""_s << QStringList{u"A"_s} << u"A"_s << true;
    QTest::newRow("stored-vehicle-without-owner") << u""_s << QStringList{u"B"_s} << u"B"_s << false;
    // The second order is for B, but the owner is already A by then and must not change.
    QTest::newRow("another-customer-later") << u""_s << QStringList{u"A"_s, u"B"_s} << u"A"_s << false;
    // A preset owner means the vehicle is stored up front although typed is true; here the flag
    // only switches off the version check at the end.
    QTest::newRow("owner-from-the-card-stays") << u"C"_s << QStringList{u"A"_s, u"B"_s} << u"C"_s << true;
    // The order for customer 1 must leave the owner empty, so that B, coming second, still counts
    // as the first real customer.
    QTest::newRow("requisites-row-owns-nothing") << u""_s << QStringList{u"1"_s, u"B"_s} << u"B"_s << false;
}

void TestOwners::ownerIsTheFirstOrdersCustomer()
{
    QFETCH(QString, preset);
    QFETCH(QStringList, orders);
    QFETCH(QString, owner);
    QFETCH(bool, typed);
    // All three customers exist in every row, whether it uses them or not. The key "1" stands for
    // the literal ID of the requisites row, which a new database already has.
    const QHash<QString, int> ids{{u"A"_s, customer(u"Антонов"_s)},
                                  {u"B"_s, customer(u"Борисов"_s)},
                                  {u"C"_s, customer(u"Чернов"_s)},
                                  {u"1"_s, 1}};
    // The vehicle as its card stores it (the owner given or none), or none yet when the first
    // order's plate brings it.
    int vehicle = 0;
    // The owner is the eleventh argument, after the vehicle's other values. The identifier is
    // null, so the card creates the vehicle.
    if (!typed || !preset.isEmpty())
        vehicle = m_db->callId(u"spAutoEdit"_s,
                               {null(), null(), null(), null(), u"А555АА77"_s, null(), null(), null(), null(),
                                null(), preset.isEmpty() ? null() : QVariant(ids.value(preset))});
    // Taken before any order is saved. When no vehicle exists yet the ID is 0 and this finds
    // nothing, but the value is compared only in rows that stored one.
    const QVariant version = m_db->scalar(u"select ROW_VER from AUTO where ID = ?"_s, {vehicle});
    for (const QString &who : orders) {
        // The plate is spelled with spaces and small letters, unlike the card's А555АА77, and is
        // sent along even when the vehicle's ID is known.
        const int order = saveOrder(ids.value(who), vehicle ? QVariant(vehicle) : null(), u"а 555 аа 77"_s);
        // Read back from the order, because a typed plate gives the vehicle an ID only during the
        // save; the next order then passes that ID.
        vehicle = m_db->scalar(u"select IDAUTO from ORDERS where ID = ?"_s, {order}).toInt();
    }
    // A second vehicle here would mean that the other spelling of the plate was taken for a new
    // one.
    QCOMPARE(m_db->count(u"select count(*) from AUTO"_s), 1);
    QCOMPARE(m_db->scalar(u"select IDOWNER from AUTO where ID = ?"_s, {vehicle}),
             owner.isEmpty() ? QVariant() : QVariant(ids.value(owner)));
    // Filling an empty owner leaves a card open on the vehicle able to save.
    if (!typed)
        QCOMPARE(m_db->scalar(u"select ROW_VER from AUTO where ID = ?"_s, {vehicle}), version);
}

void TestOwners::customerListsTheVehiclesItOwns()
{
    const int owner = customer(u"Антонов"_s);
    const int other = customer(u"Борисов"_s);
    // В200ВВ77 goes in before А100АА77 while the expected list has them the other way round, so
    // insertion order would fail. С300СС77 has another owner and Е400ЕЕ77 is flagged deleted;
    // neither may be listed.
    for (const auto &[reg, who, del] : {std::tuple{"В200ВВ77", owner, 0}, std::tuple{"А100АА77", owner, 0},
                                        std::tuple{"С300СС77", other, 0}, std::tuple{"Е400ЕЕ77", owner, 1}})
        m_db->exec(
            u"insert into AUTO (REG, MARK, MODNAME, AYEAR, VIN, IDOWNER, DEL) values (?, 1, 1, 1, ?, ?, ?)"_s,
            {QString::fromUtf8(reg), u"VIN-"_s + QString::fromUtf8(reg), who, del});
    // Mark, model and year all use ID 1, and their names are read from the lookup tables, so the
    // check does not depend on the wording a new database starts with.
    QCOMPARE(
        m_db->select(u"select REG, MARKNAME, MODNAME, VIN, AYEARNAME from spCustAutoOpen(?)"_s, {owner}),
        (QList<QVariantList>{{u"А100АА77"_s, m_db->scalar(u"select MARKNAME from MARK where ID = 1"_s),
                              m_db->scalar(u"select MODNAME from MODEL where ID = 1"_s), u"VIN-А100АА77"_s,
                              m_db->scalar(u"select AYEARNAME from AYEAR where ID = 1"_s)},
                             {u"В200ВВ77"_s, m_db->scalar(u"select MARKNAME from MARK where ID = 1"_s),
                              m_db->scalar(u"select MODNAME from MODEL where ID = 1"_s), u"VIN-В200ВВ77"_s,
                              m_db->scalar(u"select AYEARNAME from AYEAR where ID = 1"_s)}}));
}

void TestOwners::mergeMovesEveryReference_data()
{
    QTest::addColumn<QString>("kind");    // "cust" or "auto"
    QTest::addColumn<bool>("withOrders"); // the duplicate has orders (one closed) and payments
    QTest::addColumn<bool>("keepTwin");   // vehicles: the one kept is the twin without the plate's key

    QTest::newRow("customers-with-orders") << u"cust"_s << true << false;
    // Even without orders there is something to move: the stock document and the vehicle's owner
    // still name the duplicate customer.
    QTest::newRow("customers-without-orders") << u"cust"_s << false << false;
    QTest::newRow("vehicles-with-orders") << u"auto"_s << true << false;
    QTest::newRow("vehicles-without-orders") << u"auto"_s << false << false;
    // The record that disappears is the one holding the key, so the kept vehicle must end up with
    // REGKEY А123ВС77 while its own spelling "a 123 bc-77" stays.
    QTest::newRow("vehicle-kept-takes-the-plate-key") << u"auto"_s << true << true;
}

void TestOwners::mergeMovesEveryReference()
{
    QFETCH(QString, kind);
    QFETCH(bool, withOrders);
    QFETCH(bool, keepTwin);
    const bool customers = kind == u"cust";
    const int kept = customer(u"Сидоров Пётр"_s, u"8 900 111-22-33"_s);
    // One of the two numbers is the kept customer's own in another spelling, the other is new. The
    // merge has to tell them apart by digits, not by text.
    const int twin =
        customer(u"Сидоров П."_s, u"+7 911 222-33-44, 8 (900) 111 22 33"_s, u"Тверь"_s, u"7701"_s);
    // Both pairs of twins are created for either kind, so a customer merge runs with vehicles
    // present and a vehicle merge with customers.
    auto [keyed, unkeyed] = plateTwins();
    const int keepId = customers ? kept : (keepTwin ? unkeyed : keyed);
    const int dropId = customers ? twin : (keepTwin ? keyed : unkeyed);
    // The orders name the record about to be dropped: the twin customer in a customer merge, the
    // dropped vehicle in a vehicle merge. The other reference must come through untouched.
    const int orderCust = customers ? twin : kept;
    const int orderAuto = customers ? keyed : dropId;
    // Only the unkeyed vehicle has an owner. A customer merge must redirect that owner; a vehicle
    // merge that drops this vehicle must pass the owner on to the kept one.
    m_db->exec(u"update AUTO set IDOWNER = ? where ID = ?"_s, {twin, unkeyed});
    m_db->exec(u"insert into STOREMAT (IDOTYPE, IDCUST) values (1, ?)"_s, {twin});
    if (withOrders) {
        for (int i = 0; i < 2; ++i) {
            const int order = m_db->exec(u"insert into ORDERS (IDCUST, IDAUTO) values (?, ?) returning ID"_s,
                                         {orderCust, orderAuto});
            // The sums differ, 1000.5 and 1001.5, so the total of 2002 would reveal a payment that
            // was lost or counted twice.
            m_db->exec(u"insert into PAY (PTYPE, PURPOSE, IDOBJECT, IDCUST, SUMM, NAL, DEL) values "
                       "(1, 1, ?, ?, ?, 1, 0)"_s,
                       {order, orderCust, 1000.5 + i});
        }
        // One order is moved to status 6, so the merge has to carry a closed order as well as an
        // open one.
        m_db->exec(u"update ORDERS set IDSTATUS = 6 where ID = (select min(ID) from ORDERS)"_s);
    }
    // References alone do not show money. These counts and sums are read before and after the
    // merge and must be equal, as a merge only redirects rows.
    const QString totals = u"select (select count(*) from ORDERS), (select count(*) from PAY), "
                           "(select sum(SUMM) from PAY), (select sum(SUMPAY) from ORDERS), "
                           "(select count(*) from STOREMAT) from rdb$database"_s;
    const QVariantList before = m_db->select(totals).value(0);
    // What named the duplicate names the kept record; the kept vehicle keeps its owner, or
    // takes the duplicate's.
    const QString owner = u"select IDOWNER from AUTO where ID = ?"_s;
    // Stays null for customers, which also leaves newOwner null. For vehicles the keyed one has no
    // owner, so keeping it takes the twin's; keeping the unkeyed one retains its own.
    const QVariant keptOwner = customers ? QVariant() : m_db->scalar(owner, {keepId});
    const QVariant newOwner = keptOwner.isNull() && !customers ? m_db->scalar(owner, {dropId}) : keptOwner;
    // Built from the state before the merge by rewriting its lines, so anything the merge should
    // not touch is expected exactly as it was.
    QStringList expected = references();
    // With 7 dropped and 5 kept, "ORDERS.IDCUST 7" and "AUTO 3 IDOWNER 7" both end in 5. The space
    // before the number and the closing anchor keep 7 from matching 17 or 71.
    expected.replaceInStrings(
        QRegularExpression(u"^(.*ID%1) %2$"_s.arg(customers ? u"(CUST|OWNER)"_s : u"AUTO"_s).arg(dropId)),
        u"\\1 %1"_s.arg(keepId));
    if (!customers) {
        // Two owner lines become at most one, so both go and the surviving one is added below. The
        // space after the number keeps vehicle 1 from matching vehicle 12.
        expected.removeIf([&](const QString &line) {
            return line.startsWith(u"AUTO %1 "_s.arg(keepId)) || line.startsWith(u"AUTO %1 "_s.arg(dropId));
        });
        if (!newOwner.isNull())
            expected.append(u"AUTO %1 IDOWNER %2"_s.arg(keepId).arg(newOwner.toInt()));
    }
    // Changed numbers can alter the text order, and references() returns its lines sorted.
    expected.sort();

    // The kept record comes first and the duplicate second; swapped, the wrong record would be
    // deleted.
    m_db->call(customers ? u"spCustMerge"_s : u"spAutoMerge"_s, {keepId, dropId});

    QCOMPARE(references(), expected);
    QCOMPARE_ROW(m_db->select(totals).value(0), before);
    const QString table = customers ? u"CUST"_s : u"AUTO"_s;
    // The duplicate's row must be gone from the table, not just flagged as deleted.
    QCOMPARE(m_db->count(u"select count(*) from %1 where ID = ?"_s.arg(table), {dropId}), 0);
    if (customers) {
        // The kept customer's values stay, the empty ones are the duplicate's, and the number
        // it lacked is added to its phones.
        QCOMPARE(
            m_db->select(u"select CUSTNAME, MOBI_PHONE, ADDRESS, INN from CUST where ID = ?"_s, {keepId}),
            (QList<QVariantList>{{u"Сидоров Пётр"_s,
                                  u"8 900 111-22-33; +7 911 222-33-44, 8 (900) 111 22 33"_s, u"Тверь"_s,
                                  u"7701"_s}}));
        // Three typed numbers give two rows: 8 900 111-22-33 and 8 (900) 111 22 33 both reduce to
        // 9001112233, which must be stored once.
        QCOMPARE(m_db->select(u"select NORM from CUSTPHONE where IDCUST = ? order by NORM"_s, {keepId}),
                 (QList<QVariantList>{{u"9001112233"_s}, {u"9112223344"_s}}));
    } else {
        // The VIN and colour were entered on the unkeyed vehicle only, so they are either filled
        // in from the duplicate or already there, depending on which one is kept.
        QCOMPARE(m_db->select(u"select REG, VIN, COLNAME, REGKEY from AUTO where ID = ?"_s, {keepId}),
                 (QList<QVariantList>{{keepTwin ? u"a 123 bc-77"_s : u"А123ВС77"_s, u"XTA21099012345678"_s,
                                       u"белый"_s, u"А123ВС77"_s}}));
        QCOMPARE(m_db->count(u"select count(*) from AUTOREGPART where IDAUTO = ?"_s, {dropId}), 0);
    }
}

void TestOwners::mergeRefused_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<int>("role");
    // mergeRefused turns these into numbers, because the IDs of the two records are not known
    // until they are inserted.
    QTest::addColumn<QString>("keep"); // "a", "b" (the two records) or a literal ID
    QTest::addColumn<QString>("drop");
    QTest::addColumn<QString>("exception");
    QTest::addColumn<QString>("text"); // "" for the exception's stored text

    // Customer 1 is refused on either side of the merge, hence one row with it kept and one with
    // it dropped.
    QTest::newRow("requisites-row-kept")
        << u"spCustMerge"_s << 1 << u"1"_s << u"a"_s << u"MERGE_REFUSED"_s
        << u"Объединить нельзя: запись с кодом 1 — реквизиты мастерской, а не клиент"_s;
    QTest::newRow("requisites-row-dropped")
        << u"spCustMerge"_s << 1 << u"a"_s << u"1"_s << u"MERGE_REFUSED"_s
        << u"Объединить нельзя: запись с кодом 1 — реквизиты мастерской, а не клиент"_s;
    // The %1 in the text is filled with the record's ID when the test runs.
    QTest::newRow("customer-with-itself") << u"spCustMerge"_s << 1 << u"a"_s << u"a"_s << u"MERGE_REFUSED"_s
                                          << u"Объединить нельзя: выбрана одна и та же запись (код %1)"_s;
    QTest::newRow("vehicle-with-itself") << u"spAutoMerge"_s << 1 << u"a"_s << u"a"_s << u"MERGE_REFUSED"_s
                                         << u"Объединить нельзя: выбрана одна и та же запись (код %1)"_s;
    QTest::newRow("customer-gone") << u"spCustMerge"_s << 1 << u"a"_s << u"99999"_s << u"MERGE_REFUSED"_s
                                   << u"Объединить нельзя: записи с кодом 99999 уже нет. Обновите список"_s;
    // Both records exist and differ, so the role is the only ground for refusal.
    QTest::newRow("customers-without-the-right")
        << u"spCustMerge"_s << 2 << u"a"_s << u"b"_s << u"MERGE_DENIED"_s << kDenied;
    QTest::newRow("vehicles-without-the-right")
        << u"spAutoMerge"_s << 3 << u"a"_s << u"b"_s << u"MERGE_DENIED"_s << kDenied;
}

void TestOwners::mergeRefused()
{
    QFETCH(QString, procedure);
    QFETCH(int, role);
    QFETCH(QString, keep);
    QFETCH(QString, drop);
    QFETCH(QString, exception);
    QFETCH(QString, text);
    const bool customers = procedure == u"spCustMerge";
    int a = 0;
    int b = 0;
    if (customers) {
        a = customer(u"Антонов"_s, u"111"_s);
        b = customer(u"Антонов А."_s, u"222"_s);
    } else {
        std::tie(a, b) = plateTwins();
    }
    // Each of the two records gets an order, so a merge that moved rows before refusing would show
    // up in the references.
    for (const int id : {a, b})
        m_db->exec(u"insert into ORDERS (IDCUST, IDAUTO) values (?, ?)"_s,
                   {customers ? id : a, customers ? QVariant() : QVariant(id)});
    const auto id = [&](const QString &which) {
        return which == u"a" ? a : which == u"b" ? b : which.toInt();
    };
    const QStringList before = references();
    const QString rows = u"select count(*) from %1"_s.arg(customers ? u"CUST"_s : u"AUTO"_s);
    const int count = m_db->count(rows);
    // The statement is repeated here because the fetched variable role hides the helper of that
    // name. It replaces the role set by init.
    m_db->scalar(u"select rdb$set_context('USER_SESSION', 'QUILL_ROLE', ?) from rdb$database"_s, {role});
    // Only texts with a placeholder go through arg(), since QString warns when there is nothing to
    // replace.
    QVERIFY_REFUSED(m_db->call(procedure, {id(keep), id(drop)}), exception,
                    text.contains(u"%1") ? text.arg(id(keep)) : text);
    // A refusal must leave no trace: the same references and the same number of records.
    QCOMPARE(references(), before);
    QCOMPARE(m_db->count(rows), count);
}

void TestOwners::duplicatesListed()
{
    // The two numbers are written differently but share the digits 9001112233, which is what pairs
    // these customers. The third customer has a number of its own and must not appear.
    const int first = customer(u"Антонов"_s, u"8 900 111-22-33"_s);
    const int second = customer(u"Антонов А."_s, u"+7 (900) 111-22-33"_s);
    customer(u"Борисов"_s, u"222-33-44"_s);
    QCOMPARE(m_db->select(u"select KEEP_ID, DROP_ID, REASON from spCustDuplicates"_s),
             (QList<QVariantList>{{first, second, u"общий телефон 9001112233"_s}}));
    auto [keyed, unkeyed] = plateTwins();
    m_db->exec(u"insert into AUTO (REG) values ('В777ВВ77')"_s);
    // One row per pair, with the vehicle holding the key suggested as the one to keep. The unique
    // plate В777ВВ77 must stay out of the list.
    QCOMPARE(m_db->select(u"select KEEP_ID, DROP_ID, REASON, DROP_TEXT from spAutoDuplicates"_s),
             (QList<QVariantList>{{keyed, unkeyed, u"один госномер А123ВС77"_s,
                                   u"a 123 bc-77, VIN XTA21099012345678 (код %1)"_s.arg(unkeyed)}}));
}

QUILL_TEST_GUILESS_MAIN(TestOwners)
#include "tst_procedures_owners.moc"
