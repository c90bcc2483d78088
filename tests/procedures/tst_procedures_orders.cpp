// Work orders and their lines: numbering, the card's positional save with its vehicle and
// customer resolution, the state rules of deletion, the order list's filters, line sums,
// the bulk discount and master, blank lines, the documents' line list and the customer's
// order history.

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

// Positions of spOrderOpen's columns after ID, which are spOrderEdit's after OLD_ID.
enum OrderColumn
{
    // Counting starts at 0 although ID comes first in a listed row, so a listed column is read at
    // 1 + its name: REG is 15 here and sits at row[16]. The order has to stay that of the
    // procedures' columns; a name put in or moved here shifts all the names after it, and the
    // tests would then read and send the wrong columns.
    NUM,
    CREATE_DATE,
    STATUS_DATE,
    IDSTATUS,
    PSTATUS,
    SYS_IDCUST,
    DLG_IDCUST,
    MOBI_PHONE,
    ADDRESS,
    SYS_IDAUTO,
    DLG_FULLNAME,
    TYPE,
    MODEL,
    SYS_MOD_NAME,
    MARK,
    REG,
    YEAR,
    VIN,
    DRIVE,
    COLNAME,
    DISCOUNT,
    RETURNZP,
    GUARANTEE,
    SUMORDER,
    SUMPAY,
    MILEAGE,
    COMMENT,
    SYS_CUST_VER,
    SYS_AUTO_VER,
    SYS_ROW_VER,
    // Kept last so that it equals the number of names above it, 30. card() takes the length of its
    // value list from it.
    kOrderColumns
};

// Ten filter values go with this text; openRow() and listFilters_data() both build their lists
// with nulls(10). The columns come by select *, which is why their positions matter to
// OrderColumn.
const QString kOrderOpen = u"select * from spOrderOpen(%1)"_s.arg(marks(10));
const QString kNotEnough = u"На складе недостаточно данного материала"_s;

// The first column of each row in ascending order. kOrderOpen has no order by, so listFilters()
// compares which orders are listed and not their sequence. Duplicates are kept, so an order listed
// twice fails the comparison.
QList<int> sortedIds(const QList<QVariantList> &rows)
{
    QList<int> out;
    for (const auto &r : rows)
        out.append(r.value(0).toInt());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, not just around each test function.
// Every row therefore works on a ProcDb of its own, which lets the tests insert the same fixed IDs
// (501, 601, 1) again and again and lets numbering() expect the first order to have ID 1.
class TestOrders : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_db = std::make_unique<ProcDb>(); }
    void cleanup() { m_db.reset(); }

    void numbering_data();
    void numbering();
    void cardSavesByPosition();
    void vehicleResolution_data();
    void vehicleResolution();
    void customerResolution_data();
    void customerResolution();
    void plateFill_data();
    void plateFill();
    void deletionByState_data();
    void deletionByState();
    void listFilters_data();
    void listFilters();
    void lineSums_data();
    void lineSums();
    void listsShowTheChargedPrice_data();
    void listsShowTheChargedPrice();
    void inGridEditing();
    void bulkDiscountAndMaster();
    void blankLinesListedWithEveryOrder_data();
    void blankLinesListedWithEveryOrder();
    void partsWithoutOrderListEachLineOnce();
    void documentLines();
    void customerHistory();
    void vehicleHistory();
    void mileageCheck_data();
    void mileageCheck();

private:
    // The card's value list for spOrderEdit: OLD_ID, then the columns.
    static QVariantList card(const QVariant &oldId, const QHash<int, QVariant> &values)
    {
        // Starts with NULL in every column, so a test names only what it is about and the
        // procedure receives NULL for the rest.
        QVariantList v = nulls(kOrderColumns);
        for (auto it = values.begin(); it != values.end(); ++it)
            v[it.key()] = it.value();
        // The old ID goes in front, which makes 31 values. A null oldId saves a new order, as the
        // row new-without-number does.
        return QVariantList{oldId} + v;
    }
    // Reads the whole order list and picks the row with this ID, so it also tells whether the list
    // shows the order at all. The result is empty when it does not; callers either read it with
    // value(), which tolerates that, or check isEmpty() before they index it.
    QVariantList openRow(int id, int del = 0)
    {
        QVariantList args = nulls(10);
        // The last filter, F_DEL: 0 lists the live orders and 1 the deleted ones.
        args[9] = del;
        for (const auto &r : m_db->select(kOrderOpen, args))
            if (r.value(0).toInt() == id)
                return r;
        return {};
    }
    int order() { return m_db->callId(u"spOrderEmpty"_s); }
    // Saves a new line through the same procedure that saves an edited one. Position 0, the line's
    // own ID, stays NULL and the procedure returns the ID it gave. The other positions not set
    // here are also sent as NULL.
    int serviceLine(int order, int service, double hours = 1, const QVariant &discount = null(),
                    const QVariant &employee = null())
    {
        // Positions follow the row of spOrdServOpen: 1 is the order, 2 the service, 3 the hours, 9
        // the discount and 11 the employee. materialLine() uses the same places, with the material
        // at 2 and the count at 3.
        QVariantList v = nulls(12);
        v[1] = order;
        v[2] = service;
        v[3] = hours;
        v[9] = discount;
        v[11] = employee;
        return m_db->callId(u"spOrdServEdit"_s, v);
    }
    // The material counterpart of serviceLine(). Saving such a line also takes its count out of
    // MAT.QUANTITY, so the material must be inserted first with enough in stock.
    int materialLine(int order, int material, int count = 1, const QVariant &discount = null(),
                     const QVariant &employee = null())
    {
        QVariantList v = nulls(12);
        v[1] = order;
        v[2] = material;
        v[3] = count;
        v[9] = discount;
        v[11] = employee;
        return m_db->callId(u"spOrdMatEdit"_s, v);
    }

    std::unique_ptr<ProcDb> m_db;
};

// The word "listed" in the number column is a marker and not a number: numbering() replaces it
// with the number the list shows for the blank order, as a card does that sends back what it was
// given.
void TestOrders::numbering_data()
{
    QTest::addColumn<bool>("viaEmpty");
    QTest::addColumn<QVariant>("number");  // what the card sends; NULL from a new card
    QTest::addColumn<QString>("expected"); // %1: 80000 + ID

    QTest::newRow("empty-then-card") << true << QVariant(u"listed"_s) << u"P-%1"_s;
    QTest::newRow("new-without-number") << false << null() << u"P-%1"_s;
    QTest::newRow("edited-number") << true << QVariant(u"A-0017/24"_s) << u"A-0017/24"_s;
}

void TestOrders::numbering()
{
    QFETCH(bool, viaEmpty);
    QFETCH(QVariant, number);
    QFETCH(QString, expected);

    int id = 0;
    // Two ways to a numbered order: a blank row is created first and then saved under its ID, or
    // the card is saved with no ID and the procedure inserts the row itself.
    if (viaEmpty) {
        id = order();
        QCOMPARE(id, 1); // the first order of a new database
        QCOMPARE(openRow(id).value(1 + NUM).toString(), u"P-80001"_s);
        // Sending the listed number back must leave it as it is, while an edited one must be
        // stored as typed, A-0017/24 for example.
        const QVariant sent = number.toString() == u"listed"_s ? openRow(id).value(1 + NUM) : number;
        m_db->call(u"spOrderEdit"_s, card(id, {{NUM, sent}, {IDSTATUS, 1}}));
    } else {
        id = m_db->callId(u"spOrderEdit"_s, card(null(), {{NUM, number}, {IDSTATUS, 1}}));
    }
    // arg() is called only when the expected text has a %1 to fill, since QString warns about an
    // argument without a place. For ID 1 the text becomes P-80001.
    QCOMPARE(m_db->scalar(u"select NUM from ORDERS where ID = ?"_s, {id}).toString(),
             expected.contains(u"%1"_s) ? expected.arg(80000 + id) : expected);
    // One order in the table shows that the save filled the blank row and did not add a second one
    // beside it.
    QCOMPARE(m_db->count(u"select count(*) from ORDERS"_s), 1);
}

// Takes a listed row, changes it as the card would, saves it, reads it again and compares the
// whole row. A value that lands in a neighbouring column therefore shows up even if the test does
// not name that column.
void TestOrders::cardSavesByPosition()
{
    // The card sends the list's row back by position; what it edited comes back in the list.
    m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Диагностика', 1500, 1)"_s);
    const int id = order();
    // Gives the order a total of 1500 before the row is read, so the row sent back already carries
    // the line's effect.
    serviceLine(id, 1);
    const QString drive = u"Полный привод, 2.0 турбо, 8-АКПП"_s; // 32 characters: the column's width
    // Guards the test data: a shorter text would no longer show that the full width of the column
    // survives the round trip.
    QCOMPARE(drive.size(), 32);
    const QDateTime created = at(2024, 3, 5, 9, 30);
    QVariantList row = openRow(id);
    // The assignments below index the row directly, so an order absent from the list has to stop
    // the test here.
    QVERIFY(!row.isEmpty());
    row[1 + NUM] = u"Н-5"_s;
    row[1 + CREATE_DATE] = created;
    row[1 + IDSTATUS] = 2;
    row[1 + DLG_IDCUST] = u"Семёнов Пётр"_s;
    row[1 + MOBI_PHONE] = u"+7 900 000-00-01"_s;
    row[1 + ADDRESS] = u"г. Тверь, ул. Мира, 1"_s;
    row[1 + TYPE] = 1;
    row[1 + MODEL] = 2;
    row[1 + MARK] = 2;
    row[1 + REG] = u"Е555КХ69"_s;
    row[1 + YEAR] = 5;
    row[1 + VIN] = u"TMBZZZ5J0F1234567"_s;
    row[1 + DRIVE] = drive;
    row[1 + COLNAME] = u"Тёмно-синий"_s;
    row[1 + DISCOUNT] = 5.0;
    row[1 + RETURNZP] = 1;
    row[1 + GUARANTEE] = 6;
    row[1 + COMMENT] = u"Стук в подвеске"_s;
    // The bounds for STATUS_DATE are taken with engineNow() on both sides of the save, so the
    // stamp can be checked without knowing its exact value.
    const QDateTime before = m_db->engineNow();
    QCOMPARE(m_db->callId(u"spOrderEdit"_s, row), id);
    const QDateTime after = m_db->engineNow();

    const QVariantList back = openRow(id);
    QVERIFY(!back.isEmpty());
    const int cust = back[1 + SYS_IDCUST].toInt();
    const int vehicle = back[1 + SYS_IDAUTO].toInt();
    // Both are new records, so their IDs can't be known beforehand. ID 1 in CUST is the requisites
    // row, hence the customer's must be above 1.
    QVERIFY(cust > 1 && vehicle > 0);
    // The expectation starts as the row that was sent. Only what the save derives is replaced
    // below, so each remaining column has to come back exactly as it went in.
    QVariantList expected = row;
    expected[1 + STATUS_DATE] = back[1 + STATUS_DATE]; // stamped by the state change
    expected[1 + PSTATUS] = 1;
    expected[1 + SYS_IDCUST] = cust;
    expected[1 + SYS_IDAUTO] = vehicle;
    // Composed by the database from the plate and the names behind the identifiers sent, in the
    // order plate, type, model, make: TYPE 1 is Легковой, MODEL 2 is Fabia and MARK 2 is Skoda.
    expected[1 + DLG_FULLNAME] = u"Е555КХ69 Легковой Fabia Skoda"_s;
    expected[1 + SYS_MOD_NAME] = u"Fabia"_s;
    // The customer and the vehicle the save made, as inserted.
    expected[1 + SYS_CUST_VER] = 0;
    expected[1 + SYS_AUTO_VER] = 0;
    // One service of 1500 for one hour. The order's own DISCOUNT of 5 stays in its column and does
    // not lower this sum.
    expected[1 + SUMORDER] = 1500.0;
    expected[1 + SUMPAY] = 1500.0; // still owed
    // The save counts once; the lines that made the total do not.
    expected[1 + SYS_ROW_VER] = row[1 + SYS_ROW_VER].toInt() + 1;
    QCOMPARE_ROW(back, expected);
    const QDateTime stamped = back[1 + STATUS_DATE].toDateTime();
    QVERIFY(stamped >= before && stamped <= after);
}

// Covers how the save finds the order's vehicle: by a chosen identifier, by the plate, or by
// making a new one when the card holds some vehicle data that matches nothing.
void TestOrders::vehicleResolution_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<int>("linked");           // 501: the existing vehicle; -1: a new one; 0: none
    QTest::addColumn<QVariantList>("vehicle"); // TYPE, MARK, MODNAME, REG, FULLNAME of the linked vehicle
    QTest::addColumn<int>("vehicles");         // AUTO rows afterwards

    // Vehicle 501: А123ВС77, Грузовой Ducato Fiat.
    const QHash<int, QVariant> car{{TYPE, 1}, {MARK, 2}, {MODEL, 2}};
    // The plate finds vehicle 501, whose type, make and model go from 2, 3, 3 to the card's 1, 2,
    // 2. Its full name is composed anew, and there is still one vehicle.
    QTest::newRow("plate-of-existing-vehicle")
        << Values{{REG, u"А123ВС77"_s}, {TYPE, 1}, {MARK, 2}, {MODEL, 2}} << 501
        << QVariantList{1, 2, 2, u"А123ВС77"_s, u"А123ВС77 Легковой Fabia Skoda"_s} << 1;
    // The card's empty type, make and model never empty what the vehicle holds, whether
    // the plate or the identifier names it.
    QTest::newRow("plate-only") << Values{{REG, u"А123ВС77"_s}} << 501
                                << QVariantList{2, 3, 3, u"А123ВС77"_s, u"А123ВС77 Грузовой Ducato Fiat"_s}
                                << 1;
    // The identifier outranks the plate. No vehicle has Т001ТТ69, yet none is added: 501 takes the
    // plate over, and its full name follows.
    QTest::newRow("chosen-vehicle") << Values{{SYS_IDAUTO, 501}, {REG, u"Т001ТТ69"_s}} << 501
                                    << QVariantList{2, 3, 3, u"Т001ТТ69"_s,
                                                    u"Т001ТТ69 Грузовой Ducato Fiat"_s}
                                    << 1;
    // Type and model were not sent and stay NULL in the new vehicle. The full name is made from
    // the parts that are known, with no gap for the others.
    QTest::newRow("new-plate") << Values{{REG, u"М777ММ77"_s}, {MARK, 1}} << -1
                               << QVariantList{null(), 1, null(), u"М777ММ77"_s, u"М777ММ77 Volkswagen"_s}
                               << 2;
    QTest::newRow("no-plate-but-make")
        << car << -1 << QVariantList{1, 2, 2, null(), u"Легковой Fabia Skoda"_s} << 2;
    // A blank plate is no key: the vehicle 502 with an empty plate is not taken over.
    QTest::newRow("blank-plate") << Values{{REG, u""_s}, {MARK, 1}} << -1
                                 << QVariantList{null(), 1, null(), null(), u"Volkswagen"_s} << 3;
    // An empty VIN counts as no vehicle data, so no vehicle is made and the order's IDAUTO stays
    // NULL.
    QTest::newRow("no-vehicle-at-all") << Values{{VIN, u""_s}} << 0 << QVariantList{} << 1;
}

void TestOrders::vehicleResolution()
{
    QFETCH(Values, values);
    QFETCH(int, linked);
    QFETCH(QVariantList, vehicle);
    QFETCH(int, vehicles);

    m_db->exec(u"insert into AUTO (ID, TYPE, MARK, MODNAME, REG) values (501, 2, 3, 3, 'А123ВС77')"_s);
    // Vehicle 502 is stored for this row alone, since the vehicle counts of the other rows include
    // only 501. currentDataTag() returns a const char pointer; the QByteArray makes this a
    // comparison of texts and not of addresses.
    if (QTest::currentDataTag() == QByteArray("blank-plate"))
        m_db->exec(u"insert into AUTO (ID, TYPE, MARK, REG) values (502, 3, 4, '')"_s);
    const int id = order();
    values.insert(IDSTATUS, 1);
    m_db->call(u"spOrderEdit"_s, card(id, values));

    const QVariant idAuto = m_db->scalar(u"select IDAUTO from ORDERS where ID = ?"_s, {id});
    QCOMPARE(m_db->count(u"select count(*) from AUTO"_s), vehicles);
    // Without a linked vehicle there is no AUTO row to compare, and the lookup below would be made
    // with a NULL ID.
    if (linked == 0) {
        QVERIFY(idAuto.isNull());
        return;
    }
    if (linked > 0)
        QCOMPARE(idAuto.toInt(), linked);
    else
        QVERIFY(idAuto.toInt() != 501 && idAuto.toInt() != 502);
    QCOMPARE_ROW(m_db->select(u"select TYPE, MARK, MODNAME, REG, FULLNAME from AUTO where ID = ?"_s, {idAuto})
                     .value(0),
                 vehicle);
    // Proves that the blank plate did not lead the save to 502: its type and make are still 3 and
    // 4, not the MARK 1 the card sent.
    if (QTest::currentDataTag() == QByteArray("blank-plate"))
        QCOMPARE_ROW(m_db->select(u"select TYPE, MARK from AUTO where ID = 502"_s).value(0),
                     (QVariantList{3, 4}));
}

void TestOrders::customerResolution_data()
{
    QTest::addColumn<Values>("values");
    QTest::addColumn<int>("linked");            // 601: the existing customer; -1: a new one; 0: none
    QTest::addColumn<QVariantList>("customer"); // CUSTNAME, MOBI_PHONE, ADDRESS
    QTest::addColumn<int>("customers");         // CUST rows afterwards, the requisites row included
    QTest::addColumn<bool>("asked");            // refused with CUST_NAMESAKE, nothing stored

    // Customer 601 as customerResolution() stores him. Rows that must leave him untouched expect
    // exactly this, whether he was joined to the order or the save was refused.
    const QVariantList ivanov{u"Иванов И.И."_s, u"+7 900 111-22-33"_s, null()};
    // The namesake's own number in another spelling says nothing new: joined, kept as stored.
    QTest::newRow("name-of-existing-customer-own-phone")
        << Values{{DLG_IDCUST, u"Иванов И.И."_s}, {MOBI_PHONE, u"8 (900) 111 22 33"_s}} << 601 << ivanov << 2
        << false;
    QTest::newRow("name-of-existing-customer-no-phone")
        << Values{{DLG_IDCUST, u"Иванов И.И."_s}} << 601 << ivanov << 2 << false;
    // Another phone or address may be another person: which one it is is asked, and the
    // namesake's phone is never overwritten.
    QTest::newRow("name-of-existing-customer-other-phone")
        << Values{{DLG_IDCUST, u"Иванов И.И."_s}, {MOBI_PHONE, u"+7 901"_s}} << 0 << ivanov << 2 << true;
    QTest::newRow("name-of-existing-customer-other-address")
        << Values{{DLG_IDCUST, u"Иванов И.И."_s}, {ADDRESS, u"Тверь"_s}} << 0 << ivanov << 2 << true;
    // Answered: another person of the same name.
    QTest::newRow("namesake-answered-new")
        << Values{{SYS_IDCUST, -1}, {DLG_IDCUST, u"Иванов И.И."_s}, {MOBI_PHONE, u"+7 901"_s}} << -1
        << QVariantList{u"Иванов И.И."_s, u"+7 901"_s, null()} << 3 << false;
    // A customer chosen by ID takes the card's values as they are. The card has no phone here, so
    // the stored one becomes NULL; an empty vehicle type, by contrast, leaves what the vehicle
    // holds.
    QTest::newRow("chosen-customer") << Values{{SYS_IDCUST, 601},
                                               {DLG_IDCUST, u"Иванов Иван"_s},
                                               {ADDRESS, u"Тверь"_s}}
                                     << 601 << QVariantList{u"Иванов Иван"_s, null(), u"Тверь"_s} << 2
                                     << false;
    // Three customers afterwards: the requisites row, 601 and the new one.
    QTest::newRow("new-name") << Values{{DLG_IDCUST, u"Петров П.П."_s}} << -1
                              << QVariantList{u"Петров П.П."_s, null(), null()} << 3 << false;
    QTest::newRow("no-customer-at-all") << Values{{DLG_IDCUST, u""_s}} << 0 << QVariantList{} << 2 << false;
}

void TestOrders::customerResolution()
{
    QFETCH(Values, values);
    QFETCH(int, linked);
    QFETCH(QVariantList, customer);
    QFETCH(int, customers);
    QFETCH(bool, asked);

    m_db->exec(
        u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (601, 'Иванов И.И.', '+7 900 111-22-33')"_s);
    const int id = order();
    values.insert(IDSTATUS, 1);
    // failure() hands back the exception the call raised, or nothing when the save went through,
    // so one call serves both the refused rows and the accepted ones.
    const auto refusal = quill::test::failure([&] { m_db->call(u"spOrderEdit"_s, card(id, values)); });
    QCOMPARE(refusal.has_value(), asked);
    if (asked) {
        QCOMPARE(refusal->exceptionName(), u"CUST_NAMESAKE"_s);
        QVERIFY2(
            refusal->exceptionText().startsWith(u"Клиент «Иванов И.И.» уже есть (тел. +7 900 111-22-33)"_s),
            qPrintable(refusal->exceptionText()));
    }

    const QVariant idCust = m_db->scalar(u"select IDCUST from ORDERS where ID = ?"_s, {id});
    QCOMPARE(m_db->count(u"select count(*) from CUST"_s), customers);
    // In the refused rows no customer is linked, and the test returns below before its last
    // comparison. The check that 601 kept its name, phone and address is therefore made here.
    if (asked)
        QCOMPARE_ROW(
            m_db->select(u"select CUSTNAME, MOBI_PHONE, ADDRESS from CUST where ID = 601"_s).value(0),
            customer);
    if (linked == 0) {
        QVERIFY(idCust.isNull());
        return;
    }
    // A new customer may be neither the namesake 601 nor 1, the requisites row that sits in the
    // same table.
    if (linked > 0)
        QCOMPARE(idCust.toInt(), linked);
    else
        QVERIFY(idCust.toInt() != 601 && idCust.toInt() != 1);
    QCOMPARE_ROW(
        m_db->select(u"select CUSTNAME, MOBI_PHONE, ADDRESS from CUST where ID = ?"_s, {idCust}).value(0),
        customer);
}

void TestOrders::plateFill_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("excluded"); // the order asking: "", "newer"
    QTest::addColumn<QVariantList>("filled");
    // The vehicle's part of the answer, eight values. The customer's four (ID, name, phone,
    // address) are appended to it, which gives the twelve that come back as NULL when no vehicle
    // is found.
    const QVariantList vehicle{501, 2, 3, 3, 4, u"VIN501"_s, u"2.3 D"_s, u"Белый"_s};
    QTest::newRow("latest-customer") << u"А123ВС77"_s << QString()
                                     << vehicle + QVariantList{602, u"Сидоров"_s, u"+7 902"_s, u"Тверь"_s};
    // The order that asks is not its own latest order.
    QTest::newRow("other-orders-only")
        << u"А123ВС77"_s << u"newer"_s << vehicle + QVariantList{601, u"Иванов"_s, u"+7 901"_s, null()};
    QTest::newRow("unknown-plate") << u"М777ММ77"_s << QString() << nulls(12);
    // plateFill() stores vehicle 502 with an empty plate, so a search that took the blank text for
    // a plate would find 502 and fill in its ID.
    QTest::newRow("blank-plate") << u""_s << QString() << nulls(12);
}

void TestOrders::plateFill()
{
    // What the order card fills in for a typed plate: the stored vehicle, and the customer of
    // its latest order that has one.
    QFETCH(QString, plate);
    QFETCH(QString, excluded);
    QFETCH(QVariantList, filled);
    m_db->exec(
        u"insert into AUTO (ID, TYPE, MARK, MODNAME, REG, AYEAR, VIN, DRIVE, COLNAME) values (501, 2, 3, "
        "3, 'А123ВС77', 4, 'VIN501', '2.3 D', 'Белый')"_s);
    m_db->exec(u"insert into AUTO (ID, REG) values (502, '')"_s);
    m_db->exec(u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (601, 'Иванов', '+7 901')"_s);
    m_db->exec(u"insert into CUST (ID, CUSTNAME, MOBI_PHONE, ADDRESS) values (602, 'Сидоров', '+7 902', "
               "'Тверь')"_s);
    m_db->exec(
        u"insert into ORDERS (ID, CREATE_DATE, IDCUST, IDAUTO) values (701, '01.03.2026', 601, 501)"_s);
    m_db->exec(
        u"insert into ORDERS (ID, CREATE_DATE, IDCUST, IDAUTO) values (702, '01.05.2026', 602, 501)"_s);
    // The newest order of the vehicle has no customer and must be passed over. The next one, 702
    // of 1 May, gives Сидоров; when 702 itself is asking, 701 of 1 March gives Иванов.
    m_db->exec(u"insert into ORDERS (ID, CREATE_DATE, IDAUTO) values (703, '01.06.2026', 501)"_s);
    // The word in the excluded column only says that an order is asking; that order is 702, the
    // latest one with a customer.
    const QVariant asking = excluded.isEmpty() ? null() : QVariant(702);
    QCOMPARE_ROW(m_db->call(u"spOrderAutoFill"_s, {plate, asking}), filled);
}

// The outcome depends on the state, the deletion mark and the payments together. An order just
// created, or one already marked, disappears; one in work is only marked; a closed one or one with
// a payment is refused.
void TestOrders::deletionByState_data()
{
    QTest::addColumn<QVariant>("state");
    QTest::addColumn<int>("del");
    QTest::addColumn<QVariant>("payment"); // NULL: none; else the payment's DEL flag
    QTest::addColumn<QString>("outcome");  // removed, marked, refused, closed, kept

    QTest::newRow("created") << QVariant(1) << 0 << null() << u"removed"_s;
    QTest::newRow("in-work") << QVariant(2) << 0 << null() << u"marked"_s;
    QTest::newRow("closed") << QVariant(6) << 0 << null() << u"closed"_s;
    // Both reasons to refuse hold here, and the closed state is the one reported.
    QTest::newRow("closed-with-payment") << QVariant(6) << 0 << QVariant(0) << u"closed"_s;
    QTest::newRow("already-marked") << QVariant(2) << 1 << null() << u"removed"_s;
    QTest::newRow("created-with-payment") << QVariant(1) << 0 << QVariant(0) << u"refused"_s;
    // A payment that is itself marked as deleted still stands in the way of deleting its order.
    QTest::newRow("in-work-with-deleted-payment") << QVariant(2) << 0 << QVariant(1) << u"refused"_s;
    // Without a state the call raises no error and yet changes nothing, which is why the outcome
    // is kept and not refused.
    QTest::newRow("no-state") << null() << 0 << null() << u"kept"_s;
}

void TestOrders::deletionByState()
{
    QFETCH(QVariant, state);
    QFETCH(int, del);
    QFETCH(QVariant, payment);
    QFETCH(QString, outcome);

    m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Мойка', 500, 1)"_s);
    m_db->exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Масло', 100, 10)"_s);
    m_db->exec(u"insert into CUST (ID, CUSTNAME) values (601, 'Клиент')"_s);
    m_db->exec(u"insert into AUTO (ID, REG) values (501, 'А001АА77')"_s);
    const int id = order();
    m_db->exec(u"update ORDERS set IDCUST = 601, IDAUTO = 501 where ID = ?"_s, {id});
    serviceLine(id, 1);
    materialLine(id, 1, 2);
    m_db->exec(u"insert into ORDPARTS (IDORDER, PARTNAME) values (?, 'Колесо')"_s, {id});
    // The state and the mark go on after the customer, the vehicle and the lines. A closed order
    // does not accept changes, so it has to be filled while it is still open.
    m_db->exec(u"update ORDERS set IDSTATUS = ?, DEL = ? where ID = ?"_s, {state, del, id});
    if (!payment.isNull())
        m_db->exec(u"insert into PAY (PURPOSE, IDOBJECT, SUMM, DEL) values (1, ?, 100, ?)"_s, {id, payment});
    // Saving the material line took 2 of the 10 in stock. The figure shows below whether deletion
    // gave them back: 10 after a removal or a marking, 8 when nothing was done.
    QCOMPARE(m_db->scalar(u"select QUANTITY from MAT where ID = 1"_s).toInt(), 8);
    const QVariantList before = m_db->select(u"select * from ORDERS where ID = ?"_s, {id}).value(0);
    // One total over the three line tables, so the order's ID is bound three times. The setup puts
    // one line in each, which makes 3 before the deletion.
    const QString lines =
        u"select (select count(*) from ORDSERV where IDORDER = ?) + (select count(*) from ORDMAT"
        " where IDORDER = ?) + (select count(*) from ORDPARTS where IDORDER = ?) from RDB$DATABASE"_s;

    if (outcome == u"refused"_s) {
        QVERIFY_REFUSED(m_db->call(u"spOrderDel"_s, {id}), u"ORDER_HAS_PAY"_s,
                        u"Имеются платежи по данному заказу. Удаление запрещено"_s);
    } else if (outcome == u"closed"_s) {
        QVERIFY_REFUSED(m_db->call(u"spOrderDel"_s, {id}), u"ORDER_CLOSED"_s,
                        u"Заказ закрыт: изменять его нельзя"_s);
    } else {
        m_db->call(u"spOrderDel"_s, {id});
    }

    const QVariantList after = m_db->select(u"select * from ORDERS where ID = ?"_s, {id}).value(0);
    if (outcome == u"removed"_s) {
        QVERIFY(after.isEmpty());
        QCOMPARE(m_db->count(lines, {id, id, id}), 0);
        QCOMPARE(m_db->scalar(u"select QUANTITY from MAT where ID = 1"_s).toInt(), 10);
    } else if (outcome == u"marked"_s) {
        // A marked order stays as a row with its state, but it loses its customer and vehicle, and
        // its sum falls to 0 along with its lines.
        QCOMPARE_ROW(
            m_db->select(u"select DEL, IDCUST, IDAUTO, SUMORDER, IDSTATUS from ORDERS where ID = ?"_s, {id})
                .value(0),
            (QVariantList{1, null(), null(), 0.0, state}));
        QCOMPARE(m_db->count(lines, {id, id, id}), 0);
        QCOMPARE(m_db->scalar(u"select QUANTITY from MAT where ID = 1"_s).toInt(), 10);
        // Listed among the deleted orders only, with its number and state.
        QVERIFY(openRow(id).isEmpty());
        const QVariantList listed = openRow(id, 1);
        QCOMPARE(listed.value(1 + NUM).toString(), u"P-%1"_s.arg(80000 + id));
        QCOMPARE(listed.value(1 + IDSTATUS), state);
        QVERIFY(listed.value(1 + SYS_IDCUST).isNull() && listed.value(1 + SYS_IDAUTO).isNull());
    } else {
        // Reached by the refused, closed and kept outcomes alike: the order row equals the copy
        // taken before the call, and the lines and the stock are as they were.
        QCOMPARE_ROW(after, before);
        QCOMPARE(m_db->count(lines, {id, id, id}), 3);
        QCOMPARE(m_db->scalar(u"select QUANTITY from MAT where ID = 1"_s).toInt(), 8);
    }
}

// Expectations that look too long come from the orders with gaps. An order whose filtered field is
// empty passes that filter, so 104 (no customer, no vehicle), 105 (no number, no state, a vehicle
// without a plate) and 107 (no date) turn up in many rows.
void TestOrders::listFilters_data()
{
    QTest::addColumn<QVariantList>("args"); // F_IDORDER .. F_DEL
    QTest::addColumn<QList<int>>("expected");

    auto args = [](const QHash<int, QVariant> &set) { return nulls(10, set); };
    // Positions in the argument list of spOrderOpen, which are not those of OrderColumn; position
    // 0, F_IDORDER, is left unused. MODEL_ carries its underscore to stay apart from MODEL, which
    // is a column.
    enum
    {
        UP = 1,
        TO = 2,
        STATE = 3,
        NUMBER = 4,
        CUSTOMER = 5,
        PLATE = 6,
        MAKE = 7,
        MODEL_ = 8,
        DEL = 9
    };
    // All the orders listFilters() stores except 106, the one marked deleted.
    const QList<int> live{101, 102, 103, 104, 105, 107, 108};
    QTest::newRow("no-filter") << args({}) << live;
    QTest::newRow("pure-wildcards") << args({{NUMBER, u"%%"_s}, {PLATE, u"%%"_s}}) << live;
    // The last day counts to its end: 102 was created on 31 March at 18:00 and is listed although
    // the bound is a bare date. 103 of 1 April is out.
    QTest::newRow("march-whole-last-day")
        << args({{UP, QDate(2024, 3, 1)}, {TO, QDate(2024, 3, 31)}}) << QList<int>{101, 102, 104, 105, 107};
    QTest::newRow("from-only") << args({{UP, QDate(2024, 3, 31)}}) << QList<int>{102, 103, 107};
    QTest::newRow("to-only") << args({{TO, QDate(2024, 2, 29)}}) << QList<int>{107, 108};
    // 7 is a filter value and not the state of an order in this data. It lets through the live
    // orders that are not closed, so only 103, in state 6, is missing. 105 has no state and passes
    // both here and under 6.
    QTest::newRow("active") << args({{STATE, 7}}) << QList<int>{101, 102, 104, 105, 107, 108};
    QTest::newRow("closed") << args({{STATE, 6}}) << QList<int>{103, 105};
    QTest::newRow("deleted-only") << args({{DEL, 1}}) << QList<int>{106};
    QTest::newRow("deleted-flag-0") << args({{DEL, 0}}) << live;
    QTest::newRow("number-pattern") << args({{NUMBER, u"%801%"_s}})
                                    << QList<int>{101, 102, 103, 105, 107, 108};
    // Numbers are compared with regard to case, unlike plates: a-% does not find A-104. What
    // remains is 105, which has no number.
    QTest::newRow("number-with-case") << args({{NUMBER, u"a-%"_s}}) << QList<int>{105};
    // 102 and 107 have the vehicle with В222ВВ77. 104 has no vehicle and 105 one without a plate,
    // and neither is filtered out.
    QTest::newRow("plate-pattern") << args({{PLATE, u"%222%"_s}}) << QList<int>{102, 104, 105, 107};
    // A plate is found in whatever case and layout it was stored or is typed in.
    QTest::newRow("plate-in-any-case") << args({{PLATE, u"%А333%"_s}}) << QList<int>{103, 104, 105};
    QTest::newRow("customer") << args({{CUSTOMER, 701}}) << QList<int>{101, 103, 104, 108};
    QTest::newRow("make") << args({{MAKE, 2}}) << QList<int>{102, 103, 104, 105, 107};
    QTest::newRow("model") << args({{MODEL_, 1}}) << QList<int>{101, 103, 104, 105, 108};
    QTest::newRow("make-and-model") << args({{MAKE, 2}, {MODEL_, 1}}) << QList<int>{103, 104, 105};
    QTest::newRow("march-active-plate")
        << args({{UP, QDate(2024, 3, 1)}, {TO, QDate(2024, 3, 31)}, {STATE, 7}, {PLATE, u"%А111%"_s}})
        << QList<int>{101, 104, 105};
    // Here the plate comes without percent signs and is matched whole. The upper bound carries a
    // time of day, unlike the bare dates in the rows above.
    QTest::newRow("vehicle-window") // from 30 December 1899 to now, with a plate
        << args({{UP, QDate(1899, 12, 30)}, {TO, QDateTime::currentDateTime()}, {PLATE, u"В222ВВ77"_s}})
        << QList<int>{102, 104, 105, 107};
}

void TestOrders::listFilters()
{
    QFETCH(QVariantList, args);
    QFETCH(QList<int>, expected);

    for (int c : {701, 702})
        m_db->exec(u"insert into CUST (ID, CUSTNAME) values (?, ?)"_s, {c, u"Клиент %1"_s.arg(c)});
    // ID, REG, MARK, MODNAME. The plate of 803 is stored in lower case for the row
    // plate-in-any-case, and 804 has nothing but its ID.
    const QVariantList vehicles[] = {{801, u"А111АА77"_s, 1, 1},
                                     {802, u"В222ВВ77"_s, 2, 2},
                                     {803, u"а333аа77"_s, 2, 1},
                                     {804, null(), null(), null()}};
    for (const auto &v : vehicles)
        m_db->exec(u"insert into AUTO (ID, REG, MARK, MODNAME) values (?, ?, ?, ?)"_s, v);
    // ID, NUM, CREATE_DATE, IDSTATUS, IDCUST, IDAUTO, DEL
    const QVariantList orders[] = {
        {101, u"P-80101"_s, at(2024, 3, 1, 10), 1, 701, 801, null()},
        {102, u"P-80102"_s, at(2024, 3, 31, 18), 5, 702, 802, 0},
        {103, u"P-80103"_s, at(2024, 4, 1, 9), 6, 701, 803, null()},
        {104, u"A-104"_s, at(2024, 3, 15, 12), 2, null(), null(), null()},
        {105, null(), at(2024, 3, 10, 12), null(), 702, 804, null()},
        {106, u"P-80106"_s, at(2024, 3, 20, 12), 3, null(), null(), 1},
        {107, u"P-80107"_s, null(), 2, 702, 802, null()},
        {108, u"P-80108"_s, at(2024, 2, 29, 23, 59), 4, 701, 801, null()},
    };
    for (const auto &o : orders) {
        m_db->exec(u"insert into ORDERS (ID, NUM, CREATE_DATE, IDSTATUS, IDCUST, IDAUTO, DEL)"
                   " values (?, ?, ?, ?, ?, ?, ?)"_s,
                   o);
        // The insert trigger fills a missing number, date and state: take them off again.
        m_db->exec(u"update ORDERS set NUM = ?, CREATE_DATE = ?, IDSTATUS = ? where ID = ?"_s,
                   {o[1], o[2], o[3], o[0]});
    }
    QCOMPARE(sortedIds(m_db->select(kOrderOpen, args)), expected);
}

// SUMM0 is price / standard hours × quantity, SUMM is that less the discount, and OUTNDS is the
// VAT contained in SUMM: at 20 %, SUMM × 20 / 120, or a sixth. For materials the standard hours
// play no part and are given as 1.
void TestOrders::lineSums_data()
{
    QTest::addColumn<bool>("service");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("standardHours");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QVariant>("discount");
    QTest::addColumn<QVariantList>("expected"); // SUMM0, SUMM, OUTNDS

    // 1500 × 3 = 4500, less 10 % = 4050, and a sixth of that is 675.
    QTest::newRow("service-3h-1500-less-10")
        << true << 1500.0 << 1.0 << 3.0 << QVariant(10.0) << QVariantList{4500.0, 4050.0, 675.0};
    // The price covers two standard hours, so an hour costs 500: 500 × 3 = 1500, less 10 % = 1350,
    // VAT 225.
    QTest::newRow("service-priced-for-2h")
        << true << 1000.0 << 2.0 << 3.0 << QVariant(10.0) << QVariantList{1500.0, 1350.0, 225.0};
    QTest::newRow("service-no-discount")
        << true << 1000.0 << 1.0 << 3.0 << null() << QVariantList{3000.0, 3000.0, 500.0};
    // VAT and every computed amount are rounded to kopecks.
    QTest::newRow("material-2-by-100")
        << false << 100.0 << 1.0 << 2.0 << null() << QVariantList{200.0, 200.0, 33.33};
    QTest::newRow("material-3-by-250-less-20")
        << false << 250.0 << 1.0 << 3.0 << QVariant(20.0) << QVariantList{750.0, 600.0, 100.0};
    // 200 / 3 is rounded to 66.67 first, and the VAT is taken from the rounded sum: 66.67 / 6 =
    // 11.11.
    QTest::newRow("service-third-of-200")
        << true << 200.0 << 3.0 << 1.0 << null() << QVariantList{66.67, 66.67, 11.11};
    // Amounts a 32-bit float cannot hold to the kopeck.
    QTest::newRow("service-199999.99")
        << true << 199999.99 << 1.0 << 1.0 << null() << QVariantList{199999.99, 199999.99, 33333.33};
    QTest::newRow("material-12345678.91")
        << false << 12345678.91 << 1.0 << 1.0 << null() << QVariantList{12345678.91, 12345678.91, 2057613.15};
}

void TestOrders::lineSums()
{
    QFETCH(bool, service);
    QFETCH(double, price);
    QFETCH(double, standardHours);
    QFETCH(double, quantity);
    QFETCH(QVariant, discount);
    QFETCH(QVariantList, expected);

    // An order of 2025: VAT at 20 %.
    const int id = order();
    // Has to come before the line is added: a line gets its VAT rate when it gets its order, and
    // the rate follows the order's date.
    m_db->exec(u"update ORDERS set CREATE_DATE = '16.06.2025 10:00' where ID = ?"_s, {id});
    if (service) {
        m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Работа', ?, ?)"_s,
                   {price, standardHours});
        serviceLine(id, 1, quantity, discount);
    } else {
        m_db->exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Товар', ?, 100)"_s, {price});
        materialLine(id, 1, int(quantity), discount);
    }
    const auto rows = m_db->select(service ? u"select SUMM0, SUMM, OUTNDS, NDS from spOrdServOpen(?)"_s
                                           : u"select SUMM0, SUMM, OUTNDS, NDS from spOrdMatOpen(?)"_s,
                                   {id});
    QCOMPARE(rows.size(), 1);
    QCOMPARE_ROW(rows[0], expected + QVariantList{20.0});
    // With a single line, the order's total must equal that line's discounted sum, and not SUMM0.
    QCOMPARE_ROW((QVariantList{m_db->scalar(u"select SUMORDER from ORDERS where ID = ?"_s, {id})}),
                 QVariantList{expected[1]});
}

void TestOrders::listsShowTheChargedPrice_data()
{
    QTest::addColumn<bool>("service");
    QTest::newRow("service") << true;
    QTest::newRow("material") << false;
}

void TestOrders::listsShowTheChargedPrice()
{
    // A catalogue price raised after a line was saved does not change what the line, its
    // documents and the order's total show until the line is saved again.
    QFETCH(bool, service);
    const int id = order();
    const QString open = service ? u"select COST, SUMM0, SUMM from spOrdServOpen(?)"_s
                                 : u"select COST, SUMM0, SUMM from spOrdMatOpen(?)"_s;
    int line = 0;
    if (service) {
        m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Работа', 1000, 1)"_s);
        line = serviceLine(id, 1, 2);
        // Changes the catalogue only. The line keeps the price of 1000 it was saved with, so two
        // hours still come to 2000.
        m_db->exec(u"update SERV set COST = 2000 where ID = 1"_s);
    } else {
        m_db->exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Товар', 1000, 10)"_s);
        line = materialLine(id, 1, 2);
        m_db->exec(u"update MAT set COST = 2000 where ID = 1"_s);
    }
    QCOMPARE_ROW(m_db->select(open, {id}).value(0), (QVariantList{1000.0, 2000.0, 2000.0}));
    QCOMPARE_ROW(m_db->select(u"select COST, SUMM from spOrdMatServOpen(?)"_s, {id}).value(0),
                 (QVariantList{1000.0, 2000.0}));
    // The stored total of the order has to stay at the old price as well, or it would part from
    // the sum of its lines.
    QCOMPARE(m_db->scalar(u"select SUMORDER from ORDERS where ID = ?"_s, {id}).toDouble(), 2000.0);

    // Saved again (in-grid), the line takes the catalogue's price.
    if (service)
        m_db->call(u"spOrdServValuesEdit"_s, {line, 2.0, null()});
    else
        m_db->call(u"spOrdMatValuesEdit"_s, {line, id, 2, null()});
    // Saving the line again reads the catalogue's price anew: 2 × 2000 = 4000. The two in-grid
    // procedures differ in their arguments, the one for materials taking the order's ID after the
    // line's.
    QCOMPARE_ROW(m_db->select(open, {id}).value(0), (QVariantList{2000.0, 4000.0, 4000.0}));
    QCOMPARE(m_db->scalar(u"select SUMORDER from ORDERS where ID = ?"_s, {id}).toDouble(), 4000.0);
}

void TestOrders::inGridEditing()
{
    m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Работа', 1000, 1)"_s);
    m_db->exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Товар', 100, 10)"_s);
    const int id = order();
    const int serv = serviceLine(id, 1);
    const int mat = materialLine(id, 1, 1);

    // A discount of 0 is stored as 0 and not turned into NULL, and it takes nothing off: 3 × 1000
    // = 3000.
    QCOMPARE(m_db->callId(u"spOrdServValuesEdit"_s, {serv, 3.0, 0.0}), serv);
    QCOMPARE_ROW(m_db->select(u"select OHOURS, SUMM0, SUMM, DISCOUNT from spOrdServOpen(?)"_s, {id}).value(0),
                 (QVariantList{3.0, 3000.0, 3000.0, 0.0}));
    QCOMPARE(m_db->callId(u"spOrdMatValuesEdit"_s, {mat, id, 4, 50.0}), mat);
    QCOMPARE_ROW(m_db->select(u"select OCNT, SUMM0, SUMM, DISCOUNT from spOrdMatOpen(?)"_s, {id}).value(0),
                 (QVariantList{4, 400.0, 200.0, 50.0}));
    // The line went from 1 piece to 4 and the stock from 9 to 6, so an edit takes only the
    // difference and not the whole new count.
    QCOMPARE(m_db->scalar(u"select QUANTITY from MAT where ID = 1"_s).toInt(), 6);
    QCOMPARE(m_db->scalar(u"select SUMORDER from ORDERS where ID = ?"_s, {id}).toDouble(), 3200.0);

    // More than is in stock: refused, nothing changes.
    QVERIFY_REFUSED(m_db->call(u"spOrdMatValuesEdit"_s, {mat, id, 11, 50.0}), u"MATERIAL_NOT_ENOUGTH"_s,
                    kNotEnough);
    // The line held 4 and 6 were left in stock, so 10 was the most it could have asked for; 11 is
    // the first count too many. Both figures must be as they were before the refused call.
    QCOMPARE(m_db->scalar(u"select OCNT from ORDMAT where ID = ?"_s, {mat}).toInt(), 4);
    QCOMPARE(m_db->scalar(u"select QUANTITY from MAT where ID = 1"_s).toInt(), 6);
}

void TestOrders::bulkDiscountAndMaster()
{
    m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Работа', 1000, 1)"_s);
    m_db->exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Товар', 100, 10)"_s);
    for (int e : {11, 12})
        m_db->exec(u"insert into EMPLS (ID, EMPLNAME) values (?, ?)"_s, {e, u"Мастер %1"_s.arg(e)});
    const int id = order();
    const int other = order();
    // The lines differ on purpose: one service without a discount, one with 5 %, a material with 3
    // % and a service in another order. The checks below can then tell which of them the bulk
    // calls reached.
    serviceLine(id, 1, 1, null(), 11);
    serviceLine(id, 1, 2, 5.0, 11);
    materialLine(id, 1, 1, 3.0, 11);
    serviceLine(other, 1, 1, null(), 11);

    m_db->call(u"spOrdServUpdDiscount"_s, {id, 10.0});
    m_db->call(u"spOrdServUpdEmployee"_s, {id, 12});

    const auto services =
        m_db->select(u"select DISCOUNT, SUMM, IDEMPL from ORDSERV where IDORDER = ? order by ID"_s, {id});
    QCOMPARE(services.size(), 2);
    QCOMPARE_ROW(services[0], (QVariantList{10.0, 900.0, 12}));
    // The new discount replaces the line's 5 % and is not added to it: 2 × 1000 less 10 % = 1800.
    QCOMPARE_ROW(services[1], (QVariantList{10.0, 1800.0, 12}));
    QCOMPARE_ROW(m_db->select(u"select DISCOUNT, IDEMPL from ORDMAT where IDORDER = ?"_s, {id}).value(0),
                 (QVariantList{3.0, 11}));
    QCOMPARE_ROW(
        m_db->select(u"select DISCOUNT, IDEMPL, SUMM from ORDSERV where IDORDER = ?"_s, {other}).value(0),
        (QVariantList{null(), 11, 1000.0}));
    // The total follows the bulk change. The material still has its own 3 %, 100 less 3 = 97,
    // which makes 2797 in all.
    QCOMPARE(m_db->scalar(u"select SUMORDER from ORDERS where ID = ?"_s, {id}).toDouble(),
             900.0 + 1800.0 + 97.0);
}

void TestOrders::blankLinesListedWithEveryOrder_data()
{
    // The common beginning of a family's procedure names; Open, Empty, Edit and Del are appended
    // to it. The table's name is made from it too, by dropping "sp" and putting the rest in
    // capitals: spOrdServ gives ORDSERV.
    QTest::addColumn<QString>("family");
    // A service or material line is filled by the ID of its item. A part has no catalogue, so with
    // -1 the test puts a name into column 2 instead.
    QTest::addColumn<int>("itemColumn"); // position of the service or material in the Open row; -1: none
    QTest::newRow("services") << u"spOrdServ"_s << 2;
    QTest::newRow("materials") << u"spOrdMat"_s << 2;
    QTest::newRow("parts") << u"spOrdParts"_s << -1;
}

void TestOrders::blankLinesListedWithEveryOrder()
{
    QFETCH(QString, family);
    QFETCH(int, itemColumn);

    m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Работа', 1000, 1)"_s);
    m_db->exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Товар', 100, 10)"_s);
    const int a = order();
    const int b = order();
    const QString open = u"select * from %1Open(?) order by ID"_s.arg(family);
    const int blank = m_db->callId(family + u"Empty"_s);

    // The same blank line is listed under both orders, and each time its second column carries the
    // ID of the order asked for and not a stored one.
    for (int o : {a, b}) {
        const auto rows = m_db->select(open, {o});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(0).toInt(), blank);
        QCOMPARE(rows[0].value(1).toInt(), o); // SYS_IDORDER: the order on screen
    }

    // The card saves the listed row by position: the blank line joins order a.
    QVariantList row = m_db->select(open, {a}).value(0);
    if (itemColumn >= 0)
        row[itemColumn] = 1;
    else
        row[2] = u"Запаска"_s;
    // The listed row already holds the ID of order a in its second column, so saving it unchanged
    // there is what ties the line to a. From then on the list of b is empty.
    QCOMPARE(m_db->callId(family + u"Edit"_s, row), blank);
    QCOMPARE(m_db->select(open, {a}).size(), 1);
    QCOMPARE(m_db->select(open, {b}).size(), 0);
    QCOMPARE(
        m_db->count(u"select count(*) from %1 where ID = ? and IDORDER = ?"_s.arg(family.mid(2).toUpper()),
                    {blank, a}),
        1);
    m_db->call(family + u"Del"_s, {blank});
    QCOMPARE(m_db->select(open, {a}).size(), 0);
}

void TestOrders::partsWithoutOrderListEachLineOnce()
{
    const int a = order();
    m_db->exec(u"insert into ORDPARTS (ID, IDORDER, PARTNAME) values (1, ?, 'Колесо')"_s, {a});
    m_db->exec(u"insert into ORDPARTS (ID, PARTNAME) values (2, 'Колпак')"_s);
    // Asked with NULL, the list gives the parts of an order and those without one, each a single
    // time.
    QCOMPARE(m_db->ids(u"select ID from spOrdPartsOpen(NULL)"_s), (QList<int>{1, 2}));
    QCOMPARE(m_db->ids(u"select ID from spOrdPartsOpen(?)"_s, {a}), (QList<int>{1, 2}));
}

// The documents print services and materials from one list, so the test checks their common
// columns, their sequence and which lines are left out.
void TestOrders::documentLines()
{
    const QString longName = u"Замена ремня ГРМ с роликами, помпой и антифризом (бензин, 16 кл)"_s;
    QCOMPARE(longName.size(), 64);
    m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, ?, 1000, 2)"_s, {longName});
    m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (2, 'Мойка', 300, 1)"_s);
    m_db->exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Антифриз', 200, 10)"_s);
    m_db->exec(u"insert into EMPLS (ID, EMPLNAME) values (11, 'Мастер')"_s);
    const int id = order();
    const int other = order();
    // An order of 2025: VAT at 20 %; its blank lines get the rate when they get the order.
    m_db->exec(u"update ORDERS set CREATE_DATE = '16.06.2025 10:00' where ID = ?"_s, {id});
    // Saved before the services and still expected last: the list puts the services first and the
    // materials after them, whatever the order of their IDs.
    const int m1 = materialLine(id, 1, 3, 10.0, 11);
    const int s1 = serviceLine(id, 1, 3, null(), 11);
    m_db->callId(u"spOrdServEmpty"_s); // blank lines belong to no order
    m_db->callId(u"spOrdMatEmpty"_s);
    // Unlike a blank line, this one names a service, so a filter on empty lines alone would let it
    // through. It belongs to no order and must not appear in the document.
    m_db->exec(u"insert into ORDSERV (IDSERV) values (2)"_s); // no order, yet with a service
    const int s2 = serviceLine(id, 2, 1);
    serviceLine(other, 2, 1);

    const auto rows = m_db->select(u"select * from spOrdMatServOpen(?)"_s, {id});
    // The two services and the material of this order. The three lines without an order and the
    // line of the other order are left out.
    QCOMPARE(rows.size(), 3);
    // ID, SYS_IDORDER, SERVNAME, OHOURS, HOURS, COST, SUMM, NDS, OUTNDS, DISCOUNT, employee, unit
    QCOMPARE_ROW(rows[0],
                 (QVariantList{s1, id, longName, 3.0, 2.0, 1000.0, 1500.0, 20.0, 250.0, null(), 11, null()}));
    QCOMPARE_ROW(rows[1], (QVariantList{s2, id, u"Мойка"_s, 1.0, 1.0, 300.0, 300.0, 20.0, 50.0, null(),
                                        null(), null()}));
    // 3 × 200 = 600, less 10 % = 540, of which 90 is VAT. A material has 1 in the column of
    // standard hours and its unit in the last column, where a service has NULL.
    QCOMPARE_ROW(rows[2], (QVariantList{m1, id, u"Антифриз"_s, 3.0, 1.0, 200.0, 540.0, 20.0, 90.0, 10.0, 11,
                                        u"шт"_s}));
    double total = 0;
    for (const auto &r : rows)
        total += r[6].toDouble();
    // 1500 + 300 + 540 = 2340: what the document adds up to is what the order says it costs.
    QCOMPARE(total, m_db->scalar(u"select SUMORDER from ORDERS where ID = ?"_s, {id}).toDouble());
}

void TestOrders::customerHistory()
{
    m_db->exec(u"insert into CUST (ID, CUSTNAME) values (601, 'Клиент')"_s);
    m_db->exec(u"insert into CUST (ID, CUSTNAME) values (602, 'Другой')"_s);
    m_db->exec(u"insert into AUTO (ID, REG) values (501, 'А001АА77')"_s);
    // ID, CREATE_DATE, IDCUST, IDAUTO
    const QVariantList orders[] = {
        {201, at(2024, 1, 10), 601, 501},    {202, at(2024, 3, 10), 601, 501},
        {203, at(2024, 2, 10), 601, null()}, {204, at(2024, 4, 10), 602, 501},
        {205, at(2024, 2, 1), 601, 501},
    };
    for (const auto &o : orders)
        m_db->exec(u"insert into ORDERS (ID, CREATE_DATE, IDCUST, IDAUTO) values (?, ?, ?, ?)"_s, o);
    // An order in state 1 would be removed outright by spOrderDel. In state 2 it is only marked,
    // which leaves a row that the history has to pass over.
    m_db->exec(u"update ORDERS set IDSTATUS = 2 where ID = 205"_s);
    m_db->call(u"spOrderDel"_s, {205}); // marked deleted: loses its customer

    const auto rows =
        m_db->select(u"select ID, FULLNAME, IDCUST_LKP_CUST_F_CUSTNAME from spCustOrderOpen(601)"_s);
    // Newest first, 202 and then 201. 203 is missing because it has no vehicle, 204 because it is
    // another customer's, and 205 because it was marked deleted.
    QCOMPARE(rows.size(), 2);
    QCOMPARE_ROW(rows[0], (QVariantList{202, u"А001АА77"_s, 601}));
    QCOMPARE_ROW(rows[1], (QVariantList{201, u"А001АА77"_s, 601}));

    // Read-only: the family's Edit, Empty and Del change nothing.
    const auto before = m_db->select(u"select * from ORDERS order by ID"_s);
    QVariantList edit = nulls(12);
    edit[0] = 202;
    edit[1] = u"X"_s;
    QVERIFY(m_db->call(u"spCustOrderEdit"_s, edit).value(0).isNull());
    QVERIFY(m_db->call(u"spCustOrderEmpty"_s).value(0).isNull());
    m_db->call(u"spCustOrderDel"_s, {202});
    // Compares the entire table before and after the three calls, so an added, a changed and a
    // removed order would all be noticed.
    QCOMPARE(m_db->select(u"select * from ORDERS order by ID"_s), before);
}

void TestOrders::vehicleHistory()
{
    m_db->exec(u"insert into CUST (ID, CUSTNAME) values (601, 'Клиент')"_s);
    m_db->exec(u"insert into AUTO (ID, REG) values (501, 'А001АА77')"_s);
    m_db->exec(u"insert into AUTO (ID, REG) values (502, 'В002ВВ77')"_s);
    m_db->exec(u"insert into SERV (ID, SERVNAME, HOURS, COST) values (1, 'Диагностика', 1, 1000)"_s);
    // ID, CREATE_DATE, IDCUST, IDAUTO, MILEAGE, IDSTATUS
    const QVariantList orders[] = {
        {201, at(2024, 1, 10), 601, 501, 10000, 6}, {202, at(2024, 3, 10), null(), 501, null(), 1},
        {203, at(2024, 2, 10), 601, 501, 15000, 2}, {204, at(2024, 4, 10), 601, 502, 90000, 2},
        {205, at(2024, 3, 10), 601, 501, 20000, 2},
    };
    // All orders go in with state 1, and mid(0, 5) cuts off the state they are to end with. That
    // one is set after the service line is stored, because the closed order 201 would no longer
    // take changes.
    for (const auto &o : orders)
        m_db->exec(
            u"insert into ORDERS (ID, CREATE_DATE, IDCUST, IDAUTO, MILEAGE, IDSTATUS) values (?, ?, ?, ?, ?, 1)"_s,
            o.mid(0, 5));
    m_db->exec(u"insert into ORDSERV (IDORDER, IDSERV, OHOURS) values (203, 1, 2)"_s);
    for (const auto &o : orders)
        m_db->exec(u"update ORDERS set IDSTATUS = ? where ID = ?"_s, {o[5], o[0]});

    // Newest first, equal dates by the later order; another vehicle's order is not there.
    const auto rows = m_db->select(
        u"select ID, NUM, MILEAGE, STATENAME, CUSTNAME, SUMORDER, SYS_IDCUST from spAutoHistory(501)"_s);
    // The names of the states and the numbers of the orders are read from the database, so the
    // test depends neither on the wording of the catalogue nor on how a missing number is filled
    // in.
    const auto state = [&](int id) {
        return m_db->scalar(u"select STATENAME from OSTATE where ID = ?"_s, {id});
    };
    const auto number = [&](int id) { return m_db->scalar(u"select NUM from ORDERS where ID = ?"_s, {id}); };
    QCOMPARE(rows.size(), 4);
    // 205 and 202 share the date 10 March, and the higher ID comes first. An order that never had
    // a line shows NULL as its sum and not 0.
    QCOMPARE_ROW(rows[0], (QVariantList{205, number(205), 20000, state(2), u"Клиент"_s, null(), 601}));
    // An order without a customer is still part of the vehicle's history, with the customer's
    // columns empty.
    QCOMPARE_ROW(rows[1], (QVariantList{202, number(202), null(), state(1), null(), null(), null()}));
    // Two hours at 1000 make 2000. This is the one order with a line, and so the one with a sum.
    QCOMPARE_ROW(rows[2], (QVariantList{203, number(203), 15000, state(2), u"Клиент"_s, 2000.0, 601}));
    QCOMPARE_ROW(rows[3], (QVariantList{201, number(201), 10000, state(6), u"Клиент"_s, null(), 601}));
}

void TestOrders::mileageCheck_data()
{
    // The vehicle's orders: 201 on 10.01 at 10 000 km, 202 on 10.02 at 15 000, 203 on 10.03
    // without a reading, 204 on 10.04 at 40 000; another vehicle's 301 on 01.01 at 90 000.
    QTest::addColumn<QVariant>("order"); // the order being saved; null for a new one
    QTest::addColumn<QVariant>("created");
    QTest::addColumn<QVariant>("reading");
    QTest::addColumn<QVariant>("earlier"); // the order named, null: none
    // Equal is not below: 15000 repeats the reading of order 202 and raises no question.
    QTest::newRow("above-every-earlier")
        << QVariant(203) << QVariant(at(2024, 3, 10)) << QVariant(15000) << null();
    QTest::newRow("below-the-last") << QVariant(203) << QVariant(at(2024, 3, 10)) << QVariant(14999)
                                    << QVariant(202);
    // 9000 is below both 10000 and 15000. The order named is 202, which has the highest earlier
    // reading, and not the first one found.
    QTest::newRow("below-both-names-the-highest")
        << QVariant(203) << QVariant(at(2024, 3, 10)) << QVariant(9000) << QVariant(202);
    QTest::newRow("a-later-order-is-no-measure")
        << QVariant(203) << QVariant(at(2024, 3, 10)) << QVariant(20000) << null();
    QTest::newRow("its-own-reading-is-no-measure")
        << QVariant(204) << QVariant(at(2024, 4, 10)) << QVariant(39000) << null();
    // A new order has neither an ID nor a date. It counts as made now, so 204 with 40000 lies
    // before it. The other vehicle's 90000 would be higher still and must not be the one named.
    QTest::newRow("new-order-now") << null() << null() << QVariant(39000) << QVariant(204);
    QTest::newRow("unknown-reading") << QVariant(203) << QVariant(at(2024, 3, 10)) << null() << null();
}

void TestOrders::mileageCheck()
{
    QFETCH(QVariant, order);
    QFETCH(QVariant, created);
    QFETCH(QVariant, reading);
    QFETCH(QVariant, earlier);
    m_db->exec(u"insert into AUTO (ID, REG) values (501, 'А001АА77')"_s);
    m_db->exec(u"insert into AUTO (ID, REG) values (502, 'В002ВВ77')"_s);
    const QVariantList orders[] = {
        {201, at(2024, 1, 10), 501, 10000},  {202, at(2024, 2, 10), 501, 15000},
        {203, at(2024, 3, 10), 501, null()}, {204, at(2024, 4, 10), 501, 40000},
        {301, at(2024, 1, 1), 502, 90000},
    };
    for (const auto &o : orders)
        m_db->exec(u"insert into ORDERS (ID, NUM, CREATE_DATE, IDAUTO, MILEAGE) values (?, ?, ?, ?, ?)"_s,
                   {o[0], u"N-"_s + o[0].toString(), o[1], o[2], o[3]});
    // The arguments are the order being saved, its vehicle, the reading and the creation date. The
    // vehicle is 501 in all rows; 502 is there only to be ignored.
    const QVariantList found = m_db->call(u"spOrderMileageCheck"_s, {order, 501, reading, created});
    // toInt() gives 0 for NULL, so the next comparison alone could not tell a missing answer from
    // a zero. This one checks that separately.
    QCOMPARE(found.value(0).isNull(), earlier.isNull());
    QCOMPARE(found.value(0).toInt(), earlier.toInt());
    if (!earlier.isNull()) {
        const QVariantList stored =
            m_db->select(u"select NUM, CREATE_DATE, MILEAGE from ORDERS where ID = ?"_s, {earlier}).value(0);
        // After the ID the procedure returns the number, date and reading of the order it names,
        // which must be those stored for it.
        QCOMPARE_ROW(found.mid(1), stored);
    }
}

// TestOrders is declared in a source file and has Q_OBJECT, so the output of moc has to be
// included after the class; without it the test does not link.
QUILL_TEST_GUILESS_MAIN(TestOrders)
#include "tst_procedures_orders.moc"
