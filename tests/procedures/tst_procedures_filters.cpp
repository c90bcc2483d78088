// The filters of the list procedures: text filters (Cyrillic in any case, NULL filter and
// NULL column pass), the vehicle filters of the customer list, the requisites row, key
// filters with and without NULL columns passing, category filters, the deleted flag and the
// periods of the journals.

#include "ProcFixture.h"
#include "TestMain.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using quill::DbError;
using quill::test::null;
using quill::test::nulls;
using quill::test::ProcDb;

namespace {

// "select ID from P(?, ?, ...) where ID >= 1000": the rows a case made, whatever the seeds.
QString ownRows(const QString &procedure, int params)
{
    // The procedure's name is put into the text because SQL takes no parameter in its place. Rows
    // inserted by a test need an ID of 1000 or more, or this condition hides them.
    return u"select ID from %1(%2) where ID >= 1000"_s.arg(procedure, quill::test::marks(params));
}

// The first column of a select's rows, in the order they came.
QList<int> keysAsListed(ProcDb &db, const QString &sql, const QVariantList &params)
{
    // The order of the rows is kept as it came, which the plate search test relies on when it
    // compares two lists.
    QList<int> out;
    for (const QVariantList &row : db.select(sql, params))
        out.append(row.value(0).toInt());
    return out;
}

// All arguments NULL but one: withArg(4, 1, x) gives NULL, x, NULL, NULL. The position is
// zero-based and must be below count, as the list is indexed directly.
QVariantList withArg(int count, int position, const QVariant &value)
{
    QVariantList args = nulls(count);
    args[position] = value;
    return args;
}

// Stored in lower, upper and mixed case, NULL, and a name that does not match.
const QString kStored[] = {u"семён ёлкин"_s, u"СЕМЁН ЁЛКИН"_s, u"Семён Ёлкин"_s, QString(), u"Пётр Иванов"_s};

} // namespace

// Each data row gets its own ProcDb from init, which is why the tests can insert the same fixed
// IDs again and again. The usual pattern is to insert a few rows that differ in one respect, call
// a list procedure with some filters and compare the keys it returns.
class TestFilters : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_db = std::make_unique<ProcDb>(); }
    void cleanup() { m_db.reset(); }

    void textFilter_data();
    void textFilter();
    void categoryFilter_data();
    void categoryFilter();
    void customerVehicleFilters_data();
    void customerVehicleFilters();
    void requisitesRowOnlyInPicker();
    void employeePositionAndState_data();
    void employeePositionAndState();
    void vehicleKeyAndDeletedFilters_data();
    void vehicleKeyAndDeletedFilters();
    void filtersCombine();
    void materialPickerListsTheSameRows_data();
    void materialPickerListsTheSameRows();
    void periodsMayEndOnTheLastDay_data();
    void periodsMayEndOnTheLastDay();
    void orderPlateSearchKeepsRowsAndOrder_data();
    void orderPlateSearchKeepsRowsAndOrder();

private:
    std::unique_ptr<ProcDb> m_db;
};

// Plates, VINs and phones are compared by their normal forms instead (tst_procedures_norms).
void TestFilters::textFilter_data()
{
    QTest::addColumn<QString>("procedure");
    // The number of arguments the procedure takes, and next the zero-based place of the filter
    // under test among them. Both must follow the procedure's signature: the other arguments are
    // sent as NULL.
    QTest::addColumn<int>("params");
    QTest::addColumn<int>("position");
    // Where the five sample texts are stored; the filter is expected to search this column.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");

    QTest::newRow("cust-name") << u"spCustOpen"_s << 6 << 0 << u"CUST"_s << u"CUSTNAME"_s;
    QTest::newRow("cust-address") << u"spCustOpen"_s << 6 << 2 << u"CUST"_s << u"ADDRESS"_s;
    // The picker takes the first three filters of spCustOpen and has no vehicle filters, hence 3
    // arguments against 6 with the same positions.
    QTest::newRow("dialog-name") << u"spCustDialog"_s << 3 << 0 << u"CUST"_s << u"CUSTNAME"_s;
    QTest::newRow("dialog-address") << u"spCustDialog"_s << 3 << 2 << u"CUST"_s << u"ADDRESS"_s;
    QTest::newRow("auto-drive") << u"spAutoOpen"_s << 9 << 6 << u"AUTO"_s << u"DRIVE"_s;
    QTest::newRow("auto-colour") << u"spAutoOpen"_s << 9 << 7 << u"AUTO"_s << u"COLNAME"_s;
    // Position 1, skipped here, is the category's name; categoryFilter covers it.
    QTest::newRow("mat-name") << u"spMatOpen"_s << 4 << 0 << u"MAT"_s << u"MATNAME"_s;
    QTest::newRow("mat-articul") << u"spMatOpen"_s << 4 << 2 << u"MAT"_s << u"ARTICUL"_s;
    QTest::newRow("mat-code") << u"spMatOpen"_s << 4 << 3 << u"MAT"_s << u"SCODE"_s;
    QTest::newRow("matdialog-name") << u"spMatDialog"_s << 4 << 0 << u"MAT"_s << u"MATNAME"_s;
    QTest::newRow("matdialog-code") << u"spMatDialog"_s << 4 << 3 << u"MAT"_s << u"SCODE"_s;
    QTest::newRow("serv-name") << u"spServOpen"_s << 4 << 0 << u"SERV"_s << u"SERVNAME"_s;
    QTest::newRow("serv-articul") << u"spServOpen"_s << 4 << 2 << u"SERV"_s << u"SERVART"_s;
    QTest::newRow("serv-code") << u"spServOpen"_s << 4 << 3 << u"SERV"_s << u"SERVCODE"_s;
    // Positions 1 and 2 are the position and state keys, tested by employeePositionAndState.
    QTest::newRow("empl-name") << u"spEmplOpen"_s << 5 << 0 << u"EMPLS"_s << u"EMPLNAME"_s;
    QTest::newRow("empl-address") << u"spEmplOpen"_s << 5 << 3 << u"EMPLS"_s << u"ADDRESS"_s;
    QTest::newRow("empl-phones") << u"spEmplOpen"_s << 5 << 4 << u"EMPLS"_s << u"PHONES"_s;
}

void TestFilters::textFilter()
{
    QFETCH(QString, procedure);
    QFETCH(int, params);
    QFETCH(int, position);
    QFETCH(QString, table);
    QFETCH(QString, column);

    // Rows 1001 to 1005 take the texts of kStored in turn, so the count must match that array. The
    // null string is turned into an SQL NULL explicitly, because an empty text in the column would
    // be a different case.
    for (int i = 0; i < 5; ++i)
        m_db->exec(u"insert into %1 (ID, %2) values (?, ?)"_s.arg(table, column),
                   {1001 + i, kStored[i].isNull() ? null() : QVariant(kStored[i])});
    const QString sql = ownRows(procedure, params);
    const QList<int> matching{1001, 1002, 1003, 1004}; // 1004: NULL column passes any filter

    // The three spellings of one fragment must each find the three spellings stored, so both the
    // pattern and the column have to be folded, the letter ё included.
    for (const QString &filter : {u"%ён ёл%"_s, u"%ЁН ЁЛ%"_s, u"%Ён Ёл%"_s, u"%мён%"_s})
        QCOMPARE(m_db->ids(sql, withArg(params, position, filter)), matching);
    // No leading wildcard: the text must stand at the start of the column, as it does in 1001 to
    // 1003 whatever their case.
    QCOMPARE(m_db->ids(sql, withArg(params, position, u"Семён%"_s)), matching);
    // Only 1005 holds the text; 1004 comes along because its column is NULL.
    QCOMPARE(m_db->ids(sql, withArg(params, position, u"%ИВАН%"_s)), (QList<int>{1004, 1005}));
    // A text found nowhere does not give an empty list: the row with NULL stays.
    QCOMPARE(m_db->ids(sql, withArg(params, position, u"%нет такого%"_s)), QList<int>{1004});
    QCOMPARE(m_db->ids(sql, nulls(params)), (QList<int>{1001, 1002, 1003, 1004, 1005}));
}

void TestFilters::categoryFilter_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("categories");
    QTest::addColumn<QString>("categoryName");
    QTest::addColumn<QString>("items");
    QTest::addColumn<QString>("itemCategory");

    // In all three procedures the category's name is the second of four filters, so the test can
    // use position 1 throughout.
    QTest::newRow("spMatOpen") << u"spMatOpen"_s << u"CMAT"_s << u"CMATNAME"_s << u"MAT"_s << u"IDCMAT"_s;
    QTest::newRow("spMatDialog") << u"spMatDialog"_s << u"CMAT"_s << u"CMATNAME"_s << u"MAT"_s << u"IDCMAT"_s;
    QTest::newRow("spServOpen") << u"spServOpen"_s << u"CSERV"_s << u"CSERVNAME"_s << u"SERV"_s
                                << u"IDCSERV"_s;
}

void TestFilters::categoryFilter()
{
    QFETCH(QString, procedure);
    QFETCH(QString, categories);
    QFETCH(QString, categoryName);
    QFETCH(QString, items);
    QFETCH(QString, itemCategory);

    // Category 1001 + i named kStored[i], item 2001 + i in it; item 2006 without a category.
    for (int i = 0; i < 5; ++i) {
        m_db->exec(u"insert into %1 (ID, %2) values (?, ?)"_s.arg(categories, categoryName),
                   {1001 + i, kStored[i].isNull() ? null() : QVariant(kStored[i])});
        // Item 2004 thus lies in the category whose name is NULL, and 2006, added below, has no
        // category at all. These are two different ways for the joined name to be NULL, and both
        // must pass the filter.
        m_db->exec(u"insert into %1 (ID, %2) values (?, ?)"_s.arg(items, itemCategory), {2001 + i, 1001 + i});
    }
    m_db->exec(u"insert into %1 (ID) values (2006)"_s.arg(items));
    const QString sql = ownRows(procedure, 4);

    // Categories 1001 to 1003 match and bring items 2001 to 2003; 2004 and 2006 pass by their NULL
    // name, while 2005 is left out.
    QCOMPARE(m_db->ids(sql, withArg(4, 1, u"%ёлкин%"_s)), (QList<int>{2001, 2002, 2003, 2004, 2006}));
    QCOMPARE(m_db->ids(sql, withArg(4, 1, u"%ПЁТР%"_s)), (QList<int>{2004, 2005, 2006}));
    // Nothing matches, so what is left is exactly the two items without a category name.
    QCOMPARE(m_db->ids(sql, withArg(4, 1, u"%нет такой%"_s)), (QList<int>{2004, 2006}));
    QCOMPARE(m_db->ids(sql, nulls(4)), (QList<int>{2001, 2002, 2003, 2004, 2005, 2006}));
}

void TestFilters::customerVehicleFilters_data()
{
    QTest::addColumn<QVariant>("reg");
    QTest::addColumn<QVariant>("model");
    QTest::addColumn<QVariant>("mark");
    QTest::addColumn<QList<int>>("expected");

    // 1001: two vehicles (А111АА77 Passat Volkswagen, В222ВВ77 Fabia Skoda), three orders;
    // 1002: no order; 1003: orders without a vehicle; 1004: a vehicle without a plate (Ducato Fiat).
    const QList<int> all{1001, 1002, 1003, 1004};
    // Customer 1001 has three orders over two vehicles, yet must be listed once: a plain join to
    // the orders would repeat it.
    QTest::newRow("all-null-each-once") << null() << null() << null() << all;
    QTest::newRow("mark-of-one-vehicle") << null() << null() << QVariant(2) << QList<int>{1001};
    // No vehicle has make 4. Customers without vehicles drop out too: unlike the text filters, a
    // key filter is not passed by NULL.
    QTest::newRow("mark-of-neither") << null() << null() << QVariant(4) << QList<int>{};
    QTest::newRow("model-of-one-vehicle") << null() << QVariant(1) << null() << QList<int>{1001};
    // Model 1 belongs to vehicle 2001 and make 2 to vehicle 2002. Customer 1001 has both, but one
    // single vehicle must meet all the filters.
    QTest::newRow("model-and-mark-of-different-vehicles")
        << null() << QVariant(1) << QVariant(2) << QList<int>{};
    QTest::newRow("model-and-mark-of-one-vehicle")
        << null() << QVariant(2) << QVariant(2) << QList<int>{1001};
    QTest::newRow("mark-of-plateless-vehicle") << null() << null() << QVariant(3) << QList<int>{1004};
    // Every customer stays, each for its own reason: 1001 by the plate of vehicle 2001 in another
    // case, 1002 and 1003 for having no vehicle, 1004 for a vehicle without a plate.
    QTest::newRow("plate-lower-case") << QVariant(u"%а111%"_s) << null() << null() << all;
    // Drops just 1001, the one customer whose vehicles all have plates and none that matches.
    QTest::newRow("plate-of-nobody") << QVariant(u"%Х999%"_s) << null() << null()
                                     << QList<int>{1002, 1003, 1004};
    // The plate is that of vehicle 2002 and the make that of 2001. The customers without a plate,
    // who would pass the first filter, fail the second.
    QTest::newRow("plate-and-mark-of-different-vehicles")
        << QVariant(u"%в222%"_s) << null() << QVariant(1) << QList<int>{};
    QTest::newRow("plate-and-mark-of-one-vehicle")
        << QVariant(u"%в222%"_s) << null() << QVariant(2) << QList<int>{1001};
}

void TestFilters::customerVehicleFilters()
{
    QFETCH(QVariant, reg);
    QFETCH(QVariant, model);
    QFETCH(QVariant, mark);
    QFETCH(QList<int>, expected);

    for (int id : {1001, 1002, 1003, 1004})
        m_db->exec(u"insert into CUST (ID, CUSTNAME) values (?, ?)"_s, {id, u"Клиент %1"_s.arg(id)});
    // The vehicles name no customer: the orders below are what connects the two.
    m_db->exec(u"insert into AUTO (ID, REG, MODNAME, MARK) values (2001, 'А111АА77', 1, 1)"_s);
    m_db->exec(u"insert into AUTO (ID, REG, MODNAME, MARK) values (2002, 'В222ВВ77', 2, 2)"_s);
    m_db->exec(u"insert into AUTO (ID, REG, MODNAME, MARK) values (2003, NULL, 3, 3)"_s);
    // Pairs of customer and vehicle, where 0 stands for no vehicle and is stored as NULL. The
    // repeated pairs are deliberate input for the duplicate check, and 1002 is absent because it
    // has no order.
    const int orders[][2] = {{1001, 2001}, {1001, 2001}, {1001, 2002}, {1003, 0}, {1003, 0}, {1004, 2003}};
    for (const auto &o : orders)
        m_db->exec(u"insert into ORDERS (IDCUST, IDAUTO) values (?, ?)"_s,
                   {o[0], o[1] ? QVariant(o[1]) : null()});

    // ids() keeps duplicates: a customer listed twice would show.
    QCOMPARE(m_db->ids(u"select ID from spCustOpen(NULL, NULL, NULL, ?, ?, ?) where ID >= 1000"_s,
                       {reg, model, mark}),
             expected);
}

void TestFilters::requisitesRowOnlyInPicker()
{
    // Row 1 is the shop itself: the customer list never shows it, the picker does.
    const QVariantList shop{u"%шиномонтаж%"_s, null(), null()};
    // Called without arguments, so the procedure's default parameter values are covered here too.
    QVERIFY(!m_db->ids(u"select ID from spCustOpen"_s).contains(1));
    // Asking for the row by its own name does not bring it into the list either.
    QVERIFY(m_db->ids(u"select ID from spCustOpen(?, NULL, NULL, NULL, NULL, NULL)"_s, {shop[0]}).isEmpty());
    // The test adds no customers, so row 1 is all the picker has to show.
    QCOMPARE(m_db->ids(u"select ID from spCustDialog"_s), QList<int>{1});
    QCOMPARE(m_db->ids(u"select ID from spCustDialog(?, ?, ?)"_s, shop), QList<int>{1});
    // Being the shop does not exempt the row from the text filter.
    QCOMPARE(m_db->ids(u"select ID from spCustDialog(?, ?, ?)"_s, {u"%нет такого%"_s, null(), null()}),
             QList<int>{});
}

void TestFilters::employeePositionAndState_data()
{
    QTest::addColumn<QVariant>("pos");
    QTest::addColumn<QVariant>("estat");
    QTest::addColumn<QList<int>>("expected");

    // 1001: position 1, state 1; 1002: 2, 1; 1003: none, 2; 1004: 1, none.
    QTest::newRow("none") << null() << null() << QList<int>{1001, 1002, 1003, 1004};
    // 1001 and 1004 hold position 1; 1003 passes because it has none. Here a NULL key does pass
    // the filter, in contrast to the vehicle list.
    QTest::newRow("position-1") << QVariant(1) << null() << QList<int>{1001, 1003, 1004};
    QTest::newRow("position-2") << QVariant(2) << null() << QList<int>{1002, 1003};
    // Nobody holds position 3, which leaves the employee without a position.
    QTest::newRow("position-3") << QVariant(3) << null() << QList<int>{1003};
    QTest::newRow("state-1") << null() << QVariant(1) << QList<int>{1001, 1002, 1004};
    QTest::newRow("state-2") << null() << QVariant(2) << QList<int>{1003, 1004};
    // Each row passes one filter by NULL and the other by its value: 1003 has no position but
    // state 2, 1004 has position 1 but no state. 1001 fails on its state.
    QTest::newRow("position-1-state-2") << QVariant(1) << QVariant(2) << QList<int>{1003, 1004};
}

void TestFilters::employeePositionAndState()
{
    QFETCH(QVariant, pos);
    QFETCH(QVariant, estat);
    QFETCH(QList<int>, expected);

    const QVariantList rows[] = {{1001, 1, 1}, {1002, 2, 1}, {1003, null(), 2}, {1004, 1, null()}};
    for (const auto &r : rows)
        m_db->exec(u"insert into EMPLS (ID, EMPLNAME, IDPOS, IDESTAT) values (?, 'Сотрудник', ?, ?)"_s, r);
    // All the employees share one name, so the two keys alone decide the result.
    QCOMPARE(m_db->ids(u"select ID from spEmplOpen(NULL, ?, ?, NULL, NULL) where ID >= 1000"_s, {pos, estat}),
             expected);
}

void TestFilters::vehicleKeyAndDeletedFilters_data()
{
    QTest::addColumn<QVariantList>("args"); // F_TYPE, F_MODNAME, F_MARK, F_YEAR, F_DEL
    QTest::addColumn<QList<int>>("expected");

    // 2001: type 1, model 1, make 1, year 1; 2002: 2, 2, 2, 2, marked deleted;
    // 2003: nothing set; 2004: type 1, make 2, DEL 0.
    QTest::newRow("live-by-default") << nulls(5) << QList<int>{2001, 2003, 2004};
    // 0 and NULL mean the same for the deleted filter: rows not marked deleted. Vehicle 2003,
    // inserted without a DEL value, counts among them.
    QTest::newRow("del-0-as-null") << QVariantList{null(), null(), null(), null(), 0}
                                   << QList<int>{2001, 2003, 2004};
    // 1 lists the marked vehicles alone, not the marked ones in addition to the others.
    QTest::newRow("del-1-only-marked") << QVariantList{null(), null(), null(), null(), 1} << QList<int>{2002};
    // Vehicle 2003 has no type and is left out: in this list a NULL key does not pass a key
    // filter.
    QTest::newRow("type-excludes-null-type")
        << QVariantList{1, null(), null(), null(), null()} << QList<int>{2001, 2004};
    // Vehicles 2002 and 2004 both have make 2, but 2002 is marked deleted and shows in the next
    // row instead.
    QTest::newRow("mark") << QVariantList{null(), null(), 2, null(), null()} << QList<int>{2004};
    QTest::newRow("mark-among-deleted") << QVariantList{null(), null(), 2, null(), 1} << QList<int>{2002};
    QTest::newRow("model") << QVariantList{null(), 1, null(), null(), null()} << QList<int>{2001};
    QTest::newRow("year") << QVariantList{null(), null(), null(), 1, null()} << QList<int>{2001};
    // Model 2 is found only on the deleted vehicle, and a key filter does not override the deleted
    // flag.
    QTest::newRow("model-only-deleted") << QVariantList{null(), 2, null(), null(), null()} << QList<int>{};
    QTest::newRow("type-and-mark") << QVariantList{1, null(), 1, null(), null()} << QList<int>{2001};
}

void TestFilters::vehicleKeyAndDeletedFilters()
{
    QFETCH(QVariantList, args);
    QFETCH(QList<int>, expected);

    // The last of the nine arguments is the deleted filter.
    const QString deletedOnly =
        u"select count(*) from spAutoOpen(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 1)"_s;
    m_db->exec(
        u"insert into AUTO (ID, TYPE, MODNAME, MARK, AYEAR, REG) values (2001, 1, 1, 1, 1, 'А111АА77')"_s);
    m_db->exec(u"insert into AUTO (ID) values (2003)"_s);
    m_db->exec(u"insert into AUTO (ID, TYPE, MARK, DEL) values (2004, 1, 2, 0)"_s);
    // No vehicle marked deleted yet: the deleted list is empty.
    QCOMPARE(m_db->count(deletedOnly), 0);
    m_db->exec(u"insert into AUTO (ID, TYPE, MODNAME, MARK, AYEAR, DEL) values (2002, 2, 2, 2, 2, 1)"_s);

    // Spreads the five short arguments over the nine of spAutoOpen: type, model and make keep
    // places 0 to 2, the year goes to 4 and the deleted flag to 8. The text filters between them
    // stay NULL. A year of 1 in args[3] thus arrives as the fifth argument.
    const QVariantList full{args[0], args[1], args[2], null(), args[3], null(), null(), null(), args[4]};
    QCOMPARE(m_db->ids(u"select ID from spAutoOpen(?, ?, ?, ?, ?, ?, ?, ?, ?)"_s, full), expected);
}

void TestFilters::filtersCombine()
{
    // Several filters at once: a row must pass every one.
    m_db->exec(
        u"insert into CUST (ID, CUSTNAME, MOBI_PHONE, ADDRESS) values (1001, 'Ёлкин', '+7 900', 'Москва')"_s);
    m_db->exec(
        u"insert into CUST (ID, CUSTNAME, MOBI_PHONE, ADDRESS) values (1002, 'Ёлкин', '+7 911', 'Тверь')"_s);
    m_db->exec(
        u"insert into CUST (ID, CUSTNAME, MOBI_PHONE, ADDRESS) values (1003, 'Иванов', '+7 900', 'Москва')"_s);
    // 1001 meets all three filters. 1002 has the right name but another phone and city, and 1003
    // the right phone and city but another name.
    QCOMPARE(m_db->ids(u"select ID from spCustOpen(?, ?, ?, NULL, NULL, NULL) where ID >= 1000"_s,
                       {u"%ёлк%"_s, u"%900%"_s, u"%москва%"_s}),
             QList<int>{1001});
    // The picker's phone filter is left NULL, so the address is what separates the two customers
    // of the same name.
    QCOMPARE(m_db->ids(u"select ID from spCustDialog(?, ?, ?) where ID >= 1000"_s,
                       {u"%ёлк%"_s, null(), u"%ТВЕРЬ%"_s}),
             QList<int>{1002});
    m_db->exec(
        u"insert into MAT (ID, MATNAME, ARTICUL, SCODE) values (1001, 'Масло моторное', 'М-5W40', '3001')"_s);
    m_db->exec(
        u"insert into MAT (ID, MATNAME, ARTICUL, SCODE) values (1002, 'Масло трансмиссионное', 'Т-75W90', '3002')"_s);
    // Both materials pass the name and the code; the articul decides, as М-5W40 starts with the
    // text and Т-75W90 does not.
    QCOMPARE(m_db->ids(u"select ID from spMatOpen(?, NULL, ?, ?) where ID >= 1000"_s,
                       {u"%МАСЛО%"_s, u"м-%"_s, u"%300%"_s}),
             QList<int>{1001});
    m_db->exec(u"insert into CSERV (ID, CSERVNAME) values (1001, 'Шиномонтаж')"_s);
    m_db->exec(
        u"insert into SERV (ID, SERVNAME, SERVCODE, IDCSERV) values (1001, 'Снятие колеса', '1001', 1001)"_s);
    m_db->exec(
        u"insert into SERV (ID, SERVNAME, SERVCODE, IDCSERV) values (1002, 'Балансировка', '1002', 1001)"_s);
    m_db->exec(u"insert into SERV (ID, SERVNAME, SERVCODE) values (1003, 'Снятие бампера', '1003')"_s);
    // 1001 passes by name and category, 1003 by name and for having no category. 1002 is in the
    // category but fails on its name.
    QCOMPARE(m_db->ids(u"select ID from spServOpen(?, ?, NULL, NULL) where ID >= 1000"_s,
                       {u"%снятие%"_s, u"%МОНТАЖ%"_s}),
             (QList<int>{1001, 1003}));
    // All three pass the category, 1003 by having none. Only code 1002 ends in 2.
    QCOMPARE(m_db->ids(u"select ID from spServOpen(NULL, ?, NULL, ?) where ID >= 1000"_s,
                       {u"%МОНТАЖ%"_s, u"%2"_s}),
             QList<int>{1002});
}

void TestFilters::materialPickerListsTheSameRows_data()
{
    QTest::addColumn<QVariantList>("filters");
    QTest::newRow("none") << nulls(4);
    QTest::newRow("name") << QVariantList{u"%масло%"_s, null(), null(), null()};
    // Finds the two tyres in the category and also 1005 and 1006, which have no category.
    QTest::newRow("category") << QVariantList{null(), u"%шин%"_s, null(), null()};
    QTest::newRow("category-and-name") << QVariantList{u"%ШИНА%"_s, u"%шин%"_s, null(), null()};
    // Material 1004 passes by its category and code 3012, and 1006 by its NULLs. Material 1003 is
    // in the same category but its code is 3003.
    QTest::newRow("category-and-code") << QVariantList{null(), u"%МАСЛА%"_s, null(), u"%2"_s};
    QTest::newRow("articul") << QVariantList{null(), null(), u"м-%"_s, null()};
}

void TestFilters::materialPickerListsTheSameRows()
{
    QFETCH(QVariantList, filters);
    m_db->exec(u"insert into CMAT (ID, CMATNAME) values (1001, 'Шины')"_s);
    m_db->exec(u"insert into CMAT (ID, CMATNAME) values (1002, 'Масла')"_s);
    // Row 1006 is NULL in every filtered column, so it should pass each set of filters, alone or
    // combined.
    const QVariantList rows[] = {
        {1001, u"Шина 195/65"_s, 1001, u"Ш-195"_s, u"3001"_s},
        {1002, u"Шина 205/55"_s, 1001, u"Ш-205"_s, u"3002"_s},
        {1003, u"Масло 5W40"_s, 1002, u"М-5W40"_s, u"3003"_s},
        {1004, u"Масло 10W40"_s, 1002, u"М-10W40"_s, u"3012"_s},
        {1005, u"Шина без категории"_s, null(), u"Ш-0"_s, u"3005"_s},
        {1006, null(), null(), null(), null()},
    };
    for (const auto &r : rows)
        m_db->exec(
            u"insert into MAT (ID, MATNAME, IDCMAT, ARTICUL, SCODE, QUANTITY, COST) values (?, ?, ?, ?, ?, 1, 2.5)"_s,
            r);
    // Sorted by ID, since the two results are compared row by row and the procedures' own order is
    // not the subject here.
    const QString order = u"(?, ?, ?, ?) where ID >= 1000 order by ID"_s;
    // select * also ties the columns: both procedures must return the same ones in the same
    // sequence, with equal values.
    const auto open = m_db->select(u"select * from spMatOpen"_s + order, filters);
    // Two empty results would be equal as well and prove nothing.
    QVERIFY(!open.isEmpty());
    QCOMPARE(m_db->select(u"select * from spMatDialog"_s + order, filters), open);
}

void TestFilters::periodsMayEndOnTheLastDay_data()
{
    // The statements run in the order given, so a row that refers to another comes after it.
    QTest::addColumn<QStringList>("rows"); // what the list must show, dated now or given
    QTest::addColumn<QString>("list");     // a select of keys, the period as its first two "?"
    // The key to look for in the first column of the select. The lists may hold other rows, as the
    // test asks only whether this one is present.
    QTest::addColumn<int>("key");

    // The period is the second and third argument of spOrderOpen. The first is a literal null, so
    // the two marks still come first among the parameters.
    QTest::newRow("spOrderOpen")
        << QStringList{u"insert into ORDERS (ID) values (701)"_s}
        << u"select ID from spOrderOpen(null, ?, ?, null, null, null, null, null, null, 0)"_s << 701;
    // The stock line needs its document, so STOREMAT 702 goes in before the STORE row that names
    // it.
    QTest::newRow("spStoreOpen") << QStringList{u"insert into STOREMAT (ID, IDOTYPE) values (702, 1)"_s,
                                                u"insert into STORE (ID, IDSTOREMAT) values (702, 702)"_s}
                                 << u"select ID from spStoreOpen(?, ?, null, null, null, null, null, 0)"_s
                                 << 702;
    QTest::newRow("spPayOpen")
        << QStringList{u"insert into PAY (ID, SUMM) values (703, 1)"_s}
        << u"select ID from spPayOpen(?, ?, null, null, null, null, null, null, null, 0)"_s << 703;
    QTest::newRow("spSalaryOpen") << QStringList{u"insert into SALARY (ID, SUMM) values (704, 1)"_s}
                                  << u"select ID from spSalaryOpen(?, ?, null)"_s << 704;
    const QStringList paidEmployee = {u"insert into EMPLS (ID, EMPLNAME) values (705, 'Петров')"_s,
                                      u"insert into SALARY (ID, IDEMPL, SUMM) values (705, 705, 1)"_s};
    // A report row has no key of its own, so the employee's ID stands in for it.
    QTest::newRow("spSalaryDetail") << paidEmployee
                                    << u"select IDEMPL_LKP_EMPL_F_EMPLNAME from spSalaryDetail(?, ?)"_s
                                    << 705;
    // The salary payment of 1 is looked for as -1, so the condition picks out the row of that
    // payment.
    QTest::newRow("spSalaryMain")
        << paidEmployee << u"select IDEMPL_LKP_EMPL_F_EMPLNAME from spSalaryMain(?, ?) where SUMM = -1"_s
        << 705;
    // The status is set to 6 last, by a separate update, once the order has its line and the line
    // its employee. The report is then asked for that employee.
    QTest::newRow("spOrdersDetail")
        << QStringList{u"insert into EMPLS (ID, EMPLNAME, PERCSERV) values (706, 'Сидоров', 10)"_s,
                       u"insert into ORDERS (ID) values (706)"_s,
                       u"insert into ORDSERV (ID, IDORDER, IDEMPL) values (706, 706, 706)"_s,
                       u"update ORDERS set IDSTATUS = 6 where ID = 706"_s}
        << u"select IDEMPL_LKP_EMPL_F_EMPLNAME from spOrdersDetail(?, ?)"_s << 706;
}

// A period ending on 31.12.9999, the last day a date editor offers, has no next day to end
// before: every list opens for it and shows what the period holds.
void TestFilters::periodsMayEndOnTheLastDay()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, list);
    QFETCH(int, key);
    const QDate lastDay(9999, 12, 31);
    // A database error while opening a list, such as a date running past the supported range, is
    // turned into a failure that carries its message.
    try {
        for (const QString &sql : rows)
            m_db->exec(sql);
        // The last day is tried both as its midnight and as its last second, because a caller may
        // pass the end of a period in either form.
        for (const QDateTime &end : {lastDay.startOfDay(), QDateTime(lastDay, QTime(23, 59, 59))})
            QVERIFY2(m_db->ids(list, {QDate(2000, 1, 1).startOfDay(), end}).contains(key),
                     qPrintable(end.toString(Qt::ISODate)));
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

void TestFilters::orderPlateSearchKeepsRowsAndOrder_data()
{
    QTest::addColumn<QString>("change");  // made after the orders, or empty
    QTest::addColumn<QString>("pattern"); // the plate pattern, as the journal passes it
    QTest::addColumn<QVariant>("from");   // the period's start
    QTest::addColumn<QVariant>("state");
    QTest::addColumn<QVariant>("deleted");

    // Earlier than any order of the test, which are dated from 1 January 2026 on, so it stands for
    // a period without a real start.
    const QVariant all = QDate(1899, 12, 30).startOfDay();
    // Matches vehicles 2001 and 2005. К198МН77 is a near miss: it holds 198 but not 098.
    QTest::newRow("three-characters") << QString() << u"%098%"_s << all << null() << null();
    // Vehicle 2005 is stored as а098вс71 and must be found too, since both sides are compared in
    // their normal form.
    QTest::newRow("start-of-plate") << QString() << u"%А09%"_s << all << null() << null();
    QTest::newRow("more-than-three") << QString() << u"%098ВС%"_s << all << null() << null();
    // In В111111 the text occurs at several places, and an order of that vehicle must still be
    // listed once.
    QTest::newRow("repeated-part") << QString() << u"%111%"_s << all << null() << null();
    // CREATE_DATE moves on a day every two orders and reaches 1 March, 59 days after 1 January, at
    // i = 118.
    QTest::newRow("period-and-state")
        << QString() << u"%098%"_s << QVariant(QDate(2026, 3, 1).startOfDay()) << QVariant(7) << null();
    QTest::newRow("deleted") << QString() << u"%098%"_s << all << null() << QVariant(1);
    // The underscore is LIKE's wildcard for one character, so the pattern still has to find 098.
    QTest::newRow("wildcard-inside") << QString() << u"%0_8%"_s << all << null() << null();
    // Shorter than three characters. Besides the 098 plates it matches Х009ОР50.
    QTest::newRow("two-characters") << QString() << u"%09%"_s << all << null() << null();
    // All 55 plates of the second group hold 777, which puts the search beyond the number of
    // vehicles it looks up by one text.
    QTest::newRow("many-vehicles") << QString() << u"%777%"_s << all << null() << null();
    // The result is not empty: the orders of vehicle 2004, which has no plate, and those without a
    // vehicle remain.
    QTest::newRow("none-matches") << QString() << u"%ЖЖЖ%"_s << all << null() << null();
    // Vehicle 2003 starts as Х009ОР50 and gains the text through the update; the next row is the
    // reverse, where the plate that matched is replaced.
    QTest::newRow("plate-changed-to")
        << u"update AUTO set REG = 'Т098УХ99' where ID = 2003"_s << u"%098%"_s << all << null() << null();
    QTest::newRow("plate-changed-from")
        << u"update AUTO set REG = 'Т555УХ99' where ID = 2003"_s << u"%009%"_s << all << null() << null();
    // К198МН77 did not match, but with the plate cleared the orders of vehicle 2002 pass as orders
    // without a plate.
    QTest::newRow("plate-cleared") << u"update AUTO set REG = NULL where ID = 2002"_s << u"%098%"_s << all
                                   << null() << null();
    // No order uses the new vehicle, so its matching plate must not add anything to the list.
    QTest::newRow("vehicle-added") << u"insert into AUTO (ID, REG) values (2100, 'О098ОО11')"_s << u"%098%"_s
                                   << all << null() << null();
}

// A plate text finds the same orders, in the same order (that of the stored records, here
// not that of their numbers), as the list without the plate filter with the plate tested on
// each row: plates with the text in their normal form, in either form the search takes, and orders whose
// vehicle has no plate or that have no vehicle; after plates change too.
void TestFilters::orderPlateSearchKeepsRowsAndOrder()
{
    QFETCH(QString, change);
    QFETCH(QString, pattern);
    QFETCH(QVariant, from);
    QFETCH(QVariant, state);
    QFETCH(QVariant, deleted);
    try {
        // These become vehicles 2001 to 2007. Order 3000 + i below takes one of them by i % 9 when
        // that is 0 to 6, a vehicle of the 777 group when it is 7, and none when it is 8. Order
        // 3013, for example, has 13 % 9 = 4 and so vehicle 2005, а098вс71.
        const QVariant plates[] = {u"А098ВС70"_s, u"К198МН77"_s, u"Х009ОР50"_s, null(),
                                   u"а098вс71"_s, u"В111111"_s,  u"Е555КХ50"_s};
        for (int i = 0; i < 7; ++i)
            m_db->exec(u"insert into AUTO (ID, REG) values (?, ?)"_s, {2001 + i, plates[i]});
        for (int i = 0; i < 55; ++i) // more vehicles with one text than the search looks up by it
            m_db->exec(u"insert into AUTO (ID, REG) values (?, ?)"_s, {2200 + i, u"М777КК%1"_s.arg(i)});
        // Stored from the highest number down, over more than one page of records.
        for (int i = 299; i >= 0; --i)
            m_db->exec(
                u"insert into ORDERS (ID, IDAUTO, CREATE_DATE, IDSTATUS, DEL) values (?, ?, ?, ?, ?)"_s,
                {3000 + i, i % 9 == 8 ? null() : QVariant(i % 9 == 7 ? 2200 + i % 55 : 2001 + i % 9),
                 QDate(2026, 1, 1).addDays(i / 2).startOfDay(), 1 + i % 6, i % 11 == 0 ? 1 : 0});
        // Made after the orders are stored, so anything the search keeps about the plates has to
        // follow the change.
        if (!change.isEmpty())
            m_db->exec(change);
        // The reference list: the same procedure with its plate filter NULL, and the plate tested
        // outside it. REG is null lets through both a vehicle without a plate and an order without
        // a vehicle. The pattern comes last among the parameters because its mark stands in the
        // where clause.
        const QList<int> expected =
            keysAsListed(*m_db,
                         u"select ID from spOrderOpen(null, ?, null, ?, null, null, null, null, null, ?) "
                         "where ID >= 3000 and (REG is null or fnRegNorm(REG) like fnRegNorm(?))"_s,
                         {from, state, deleted, pattern});
        QList<int> sorted = expected;
        std::sort(sorted.begin(), sorted.end());
        // Guards the next check and the comparison: with fewer than two rows the order of the list
        // could not be tested.
        QVERIFY(expected.size() > 1);
        // If the rows came by ascending number, a search that sorted by ID would pass unnoticed.
        QVERIFY(expected != sorted);
        // Here the pattern is the seventh argument of the procedure and so is bound before the
        // deleted flag, unlike in the reference list. There is no order by, as the procedure's own
        // order is what is compared.
        QCOMPARE(keysAsListed(*m_db,
                              u"select ID from spOrderOpen(null, ?, null, ?, null, null, ?, null, null, ?) "
                              "where ID >= 3000"_s,
                              {from, state, pattern, deleted}),
                 expected);
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

QUILL_TEST_GUILESS_MAIN(TestFilters)
#include "tst_procedures_filters.moc"
