// The desk search (spDeskSearch): one typed text, whatever it is, and the customers, vehicles
// and orders it names, grouped by kind, each found through its normal form.

#include "ProcFixture.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::ProcDb;

namespace {

// A row found: its kind (1 customer, 2 vehicle, 3 order) and its ID, as "2:900".
using Found = QStringList;

} // namespace

class TestDeskSearch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup() { m_db.reset(); }

    void textFindsItsRows_data();
    void textFindsItsRows();
    void rowsCarryWhatTheListShows();
    void eachKindStopsAtTwenty();

private:
    Found search(const QString &text);
    std::unique_ptr<ProcDb> m_db;
};

// Two customers whose names share "Иван" and a firm, two vehicles, three orders of the first vehicle (the
// newest one Иванов's, an older one Петров's), one of them deleted.
void TestDeskSearch::init()
{
    m_db = std::make_unique<ProcDb>();
    m_db->exec(u"insert into CUST (ID, CUSTNAME, MOBI_PHONE, ADDRESS) values (801, 'Иванов Пётр', "
               "'+7 (912) 123-55-66', 'ул. Ленина, 1')"_s);
    m_db->exec(
        u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (802, 'Петров Иван', '8-900-000-11-22')"_s);
    m_db->exec(u"insert into CUST (ID, CUSTNAME) values (803, 'Автодом-2')"_s);
    m_db->exec(u"insert into AUTO (ID, REG, VIN, MARK) values (900, 'А123ВС159', 'XTA21099012345678', "
               "(select min(ID) from MARK where MARKNAME = 'Skoda'))"_s);
    m_db->exec(u"insert into AUTO (ID, REG, VIN) values (901, 'В777ОР77', 'WVWZZZ1JZ3W386752')"_s);
    m_db->exec(u"insert into ORDERS (ID, NUM, CREATE_DATE, IDCUST, IDAUTO) values "
               "(950, 'P-90950', '01.03.2026 10:00', 802, 900)"_s);
    m_db->exec(u"insert into ORDERS (ID, NUM, CREATE_DATE, IDCUST, IDAUTO) values "
               "(951, 'P-90951', '01.06.2026 10:00', 801, 900)"_s);
    m_db->exec(u"insert into ORDERS (ID, NUM, CREATE_DATE, IDCUST, IDAUTO, IDSTATUS, DEL) values "
               "(952, 'P-90952', '01.07.2026 10:00', 802, 901, 2, 1)"_s);
}

Found TestDeskSearch::search(const QString &text)
{
    Found found;
    for (const QVariantList &row :
         m_db->select(u"select KIND, ID from spDeskSearch(?) where ID >= 800 order by SORTKEY"_s, {text}))
        found.append(row.value(0).toString() + u':' + row.value(1).toString());
    return found;
}

void TestDeskSearch::textFindsItsRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Found>("found");

    QTest::newRow("plate-latin-lower") << u"a123bc"_s << Found{u"2:900"_s};
    QTest::newRow("plate-whole-spaced") << u"а 123 вс-159"_s << Found{u"2:900"_s};
    QTest::newRow("plate-part-middle") << u"23в"_s << Found{u"2:900"_s};
    QTest::newRow("phone-last-four") << u"5566"_s << Found{u"1:801"_s};
    QTest::newRow("phone-whole-with-8") << u"8 912 123 55 66"_s << Found{u"1:801"_s};
    QTest::newRow("phone-as-stored") << u"+7 (900) 000-11-22"_s << Found{u"1:802"_s};
    // Those whose name begins with the text first, then those holding it.
    QTest::newRow("name-part-any-case") << u"иВаН"_s << Found{u"1:801"_s, u"1:802"_s};
    QTest::newRow("name-inside") << u"пётр"_s << Found{u"1:801"_s};
    QTest::newRow("name-with-digit-by-its-beginning") << u"автодом-2"_s << Found{u"1:803"_s};
    QTest::newRow("vin-beginning") << u"xta21"_s << Found{u"2:900"_s};
    QTest::newRow("vin-inside-cyrillic-look-alikes") << u"012345"_s << Found{u"2:900"_s};
    QTest::newRow("vin-inside-too-short") << u"9901"_s << Found{};
    // The newest first; the deleted order never.
    QTest::newRow("order-number-beginning") << u"p-9095"_s << Found{u"3:951"_s, u"3:950"_s};
    QTest::newRow("order-number-exact") << u"P-90950"_s << Found{u"3:950"_s};
    QTest::newRow("order-number-digits") << u"90951"_s << Found{u"3:951"_s};
    QTest::newRow("order-number-cyrillic-p") << u"р-90950"_s << Found{u"3:950"_s};
    QTest::newRow("two-characters") << u"a1"_s << Found{};
    QTest::newRow("blanks-around-two") << u"  ив  "_s << Found{};
    QTest::newRow("empty") << QString() << Found{};
    QTest::newRow("nothing-like-it") << u"Щщщ"_s << Found{};
}

void TestDeskSearch::textFindsItsRows()
{
    QFETCH(QString, text);
    QFETCH(Found, found);
    QCOMPARE(search(text), found);
}

// A vehicle row names its owner as the vehicle stores it (the customer of its first order here:
// a later order by another customer leaves the owner as it was); an order row its vehicle and
// customer; a customer row its phone.
void TestDeskSearch::rowsCarryWhatTheListShows()
{
    const QString sql = u"select TEXT, DETAILS, PHONE, REG, CAR, VIN, NUM, IDCUST, IDAUTO, CUSTNAME "
                        "from spDeskSearch(?) where ID = ?"_s;
    const QVariantList car = m_db->select(sql, {u"a123bc"_s, 900}).value(0);
    QCOMPARE(car.value(0).toString(), u"А123ВС159"_s);
    QCOMPARE(car.value(4).toString(), u"Skoda"_s);
    QCOMPARE(car.value(5).toString(), u"XTA21099012345678"_s);
    QCOMPARE(car.value(7).toInt(), 802);
    QCOMPARE(car.value(8).toInt(), 900);
    QCOMPARE(car.value(9).toString(), u"Петров Иван"_s);
    QCOMPARE(car.value(1).toString(), u"Skoda, VIN XTA21099012345678, Петров Иван"_s);

    const QVariantList order = m_db->select(sql, {u"P-90950"_s, 950}).value(0);
    QCOMPARE(order.value(6).toString(), u"P-90950"_s);
    QCOMPARE(order.value(7).toInt(), 802);
    QCOMPARE(order.value(8).toInt(), 900);
    QCOMPARE(order.value(1).toString(), u"А123ВС159, Петров Иван"_s);

    const QVariantList customer = m_db->select(sql, {u"5566"_s, 801}).value(0);
    QCOMPARE(customer.value(2).toString(), u"+7 (912) 123-55-66"_s);
    QCOMPARE(customer.value(1).toString(), u"+7 (912) 123-55-66, ул. Ленина, 1"_s);
    QCOMPARE(customer.value(7).toInt(), 801);
}

// Thirty namesakes, thirty vehicles of one region, thirty orders: twenty of each kind, the
// kinds in their order.
void TestDeskSearch::eachKindStopsAtTwenty()
{
    for (int i = 0; i < 30; ++i) {
        m_db->exec(u"insert into CUST (ID, CUSTNAME) values (?, ?)"_s, {1000 + i, u"Ивлев %1"_s.arg(i)});
        m_db->exec(u"insert into AUTO (ID, REG) values (?, ?)"_s, {1000 + i, u"К%1МН777"_s.arg(100 + i)});
        m_db->exec(u"insert into ORDERS (ID, NUM, IDAUTO) values (?, ?, ?)"_s,
                   {1000 + i, u"P-7%1"_s.arg(100 + i), 1000 + i});
    }
    const QList<QVariantList> rows =
        m_db->select(u"select KIND from spDeskSearch(?) order by SORTKEY"_s, {u"ивл"_s});
    QCOMPARE(rows.size(), 20);
    const QList<QVariantList> cars =
        m_db->select(u"select KIND from spDeskSearch(?) order by SORTKEY"_s, {u"mh777"_s});
    QCOMPARE(cars.size(), 20);
    QCOMPARE(cars.first().value(0).toInt(), 2);
    const QList<QVariantList> orders =
        m_db->select(u"select KIND from spDeskSearch(?) order by SORTKEY"_s, {u"P-71"_s});
    QCOMPARE(orders.size(), 20);
    QCOMPARE(orders.last().value(0).toInt(), 3);
}

QUILL_TEST_GUILESS_MAIN(TestDeskSearch)
#include "tst_procedures_search.moc"
