// The rows of every list through its procedures: the natural-key step of Edit (and its
// absence), Empty, Del with its refusals, what Edit writes and Open gives back column by
// column, the reference lists' own rules and the record rules of customers, vehicles,
// materials, services and employees.

#include "ProcFixture.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::describe;
using quill::test::null;
using quill::test::nulls;
using quill::test::ProcDb;
using quill::test::sameValue;

namespace {

// Fixed timestamp for the user and employee rows of the save-and-reopen test. It has no
// milliseconds, so the comparison after a trip through the database does not depend on how finely
// the column keeps fractions of a second.
const QDateTime kWhen(QDate(2024, 5, 17), QTime(14, 25, 0));

} // namespace

// Qt Test runs the private slots in order and pairs a slot with the one of the same name plus
// _data, whose rows it replays one at a time. Since init() and cleanup() surround each replay, a
// data row never sees what another one wrote; that is why so many rows can insert ID 100 and count
// whole tables.
class TestLists : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each data row, not once per test function. Seeded IDs and row counts used as
    // literals below depend on this fresh start.
    void init() { m_db = std::make_unique<ProcDb>(); }
    // Qt Test calls this after a failed row as well, so the fixture of a failure is gone before
    // the next init() builds another.
    void cleanup() { m_db.reset(); }

    // Edit: the natural key, and what Open gives back.
    void editNaturalKey_data();
    void editNaturalKey();
    void roleNameIsNoNaturalKey();
    void ambiguousNaturalKeyWritesNothing_data();
    void ambiguousNaturalKeyWritesNothing();
    void editThenOpenGivesValuesBack_data();
    void editThenOpenGivesValuesBack();
    void shortCustomerEditKeepsOtherColumns();
    void tooLongNameWritesNothing_data();
    void tooLongNameWritesNothing();
    // Empty and Del.
    void emptyTwiceGivesTwoBlankRows_data();
    void emptyTwiceGivesTwoBlankRows();
    void delRefusedDeletesNothing_data();
    void delRefusedDeletesNothing();
    void delDeletes_data();
    void delDeletes();
    void payStatusEmptyThenDelLeavesTablesAsTheyWere();
    // The rules of single lists.
    void orderStateLists();
    void customerRequisites_data();
    void customerRequisites();
    void vehicleEditByPlateKeepsDeletedFlag();
    void serviceHoursNeverZero_data();
    void serviceHoursNeverZero();
    void materialSaveRefusals_data();
    void materialSaveRefusals();

private:
    // Owned here and replaced for each data row. The _data slots run before init(), when this
    // pointer is still null, so they may build only literals and must not query the database.
    std::unique_ptr<ProcDb> m_db;
};

// A row describes one Edit procedure, the arguments that follow OLD_ID, and the table and column
// where the key can be counted. The natural flag chooses which of two opposite behaviours the test
// demands: reuse of the row that already has the key, or a new row for each call.
void TestLists::editNaturalKey_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QVariantList>("values"); // after OLD_ID
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<bool>("natural");
    QTest::addColumn<int>("seededId"); // the row the key names on a new database, 0 if none

    // Covers the lists whose name is both the first argument after OLD_ID and the key to look for.
    // extraNulls pads the parameters that follow: "pos" passes NULL, the name and one NULL, while
    // "cust" with 22 reaches 24 arguments in all. When a procedure gains a parameter without a
    // default, its number here has to grow.
    auto simple = [](const char *row, const char *edit, const char *table, const char *column,
                     const QString &name, int seeded, bool natural = false, int extraNulls = 0) {
        QTest::newRow(row) << QString::fromLatin1(edit) << (QVariantList{name} + nulls(extraNulls))
                           << QString::fromLatin1(table) << QString::fromLatin1(column) << QVariant(name)
                           << natural << seeded;
    };
    // Natural key with a seeded row: all three Edit calls in the test have to come back with ID 2
    // and leave the table's size alone.
    simple("mark", "spMarkEdit", "MARK", "MARKNAME", u"Skoda"_s, 2, true);
    // Natural key with no seeded row: the first call inserts, and the later calls must find that
    // new row instead of adding another.
    simple("mark-new", "spMarkEdit", "MARK", "MARKNAME", u"Лада"_s, 0, true);
    // A list without a natural key. The name is already in row 1, yet two calls without an
    // identifier must add two more rows of the same name.
    simple("atype", "spATypeEdit", "ATYPE", "ATYPENAME", u"Легковой"_s, 1);
    simple("model", "spModEdit", "MODEL", "MODNAME", u"Fabia"_s, 2);
    simple("year", "spYearEdit", "AYEAR", "AYEARNAME", u"2015"_s, 5);
    simple("nal", "spNalEdit", "NAL", "NAME", u"Наличный"_s, 2);
    simple("parts", "spPartsEdit", "PARTS", "PARTNAME", u"Колесо"_s, 0);
    simple("ostate", "spOStateEdit", "OSTATE", "STATENAME", u"Готов"_s, 5);
    simple("paystate", "spPayStateEdit", "PAYSTATE", "STATUS", u"Оплачен"_s, 3);
    simple("paystatus", "spPayStatusEdit", "PAYSTATUS", "STATUS", u"Оплачено"_s, 3);
    simple("cmat", "spCmatEdit", "CMAT", "CMATNAME", u"Шины"_s, 0);
    simple("cntry", "spCntryEdit", "CNTRY", "CNTRYNAME", u"Китай"_s, 1);
    simple("prod", "spProdEdit", "PROD", "PRODNAME", u"ШинТорг"_s, 0);
    simple("cserv", "spCServEdit", "CSERV", "CSERVNAME", u"Шиномонтаж"_s, 0);
    simple("pos", "spPosEdit", "POSITS", "POSNAME", u"Менеджер"_s, 1, false, 1);
    simple("estat", "spEstatEdit", "ESTATS", "ESTNAME", u"Уволен"_s, 2, false, 1);
    simple("otype", "spOTypeEdit", "OTYPE", "OTYPENAME", u"Списание"_s, 3);
    simple("states", "spStatesEdit", "STATES", "STATENAME", u"Заблокирован"_s, 2, false, 1);
    simple("rights", "spRightsEdit", "RIGHTS", "RIGHTNAME", u"Просмотр"_s, 2);
    simple("users", "spUsersEdit", "USERS", "USERNAME", u"Оператор"_s, 2, false, 5);
    simple("cust", "spCustEdit", "CUST", "CUSTNAME", u"Иванов Пётр"_s, 0, true, 22);
    simple("cust-short", "spCustEdit2", "CUST", "CUSTNAME", u"Иванов Пётр"_s, 0, true, 2);
    simple("mat", "spMatEdit", "MAT", "MATNAME", u"Шина 195/65 R15"_s, 0, false, 9);
    simple("serv", "spServEdit", "SERV", "SERVNAME", u"Балансировка"_s, 0, false, 6);
    simple("empl", "spEmplEdit", "EMPLS", "EMPLNAME", u"Сидоров П.А."_s, 0, false, 9);

    // The key is the second value, TACTION, not the displayed title in front of it, so the helper
    // above cannot build this row. The form name is seeded as action 19 and the call must land
    // there.
    QTest::newRow("actions") << u"spActionsEdit"_s << QVariantList{u"Платежи"_s, u"PaymentFM.frmPayments"_s}
                             << u"ACTIONS"_s << u"TACTION"_s << QVariant(u"PaymentFM.frmPayments"_s) << true
                             << 19;
    QTest::newRow("actions-new") << u"spActionsEdit"_s << QVariantList{u"Новый список"_s, u"NewFM.frmNew"_s}
                                 << u"ACTIONS"_s << u"TACTION"_s << QVariant(u"NewFM.frmNew"_s) << true << 0;
    // The plate is the fourth value after OLD_ID, behind three NULLs. It is the natural key of a
    // vehicle, so repeated saves of one plate must give one vehicle.
    QTest::newRow("auto") << u"spAutoEdit"_s << (nulls(3) + QVariantList{u"А123ВС77"_s} + nulls(5))
                          << u"AUTO"_s << u"REG"_s << QVariant(u"А123ВС77"_s) << true << 0;
    // A range starting at 100 is seeded as row 2, and discounts have no natural key, so saving the
    // same range again adds rows next to it instead of changing it.
    QTest::newRow("discounts") << u"spDiscountsEdit"_s << QVariantList{100.0, 3000.0, 3.0} << u"DISCOUNTS"_s
                               << u"DFROM"_s << QVariant(100.0) << false << 2;
}

// Calls the same Edit with the same values two or three times and checks the result by returned
// IDs and by two counts: rows holding the key, and rows in the whole table. The second count shows
// up a stray row whose key column was left empty.
void TestLists::editNaturalKey()
{
    QFETCH(QString, edit);
    QFETCH(QVariantList, values);
    QFETCH(QString, table);
    QFETCH(QString, keyColumn);
    QFETCH(QVariant, key);
    QFETCH(bool, natural);
    QFETCH(int, seededId);

    // Table and column names cannot be bound as parameters, so they are put into the text; the key
    // itself is bound.
    const QString keyed = u"select count(*) from %1 where %2 = ?"_s.arg(table, keyColumn);
    const int total = m_db->count(u"select count(*) from "_s + table);
    // Checks the premise before any call: a changed seed makes the row fail here, rather than
    // later with a misleading ID or count.
    QCOMPARE(m_db->count(keyed, {key}), seededId ? 1 : 0);

    // For a natural key OLD_ID 0 means "none" as NULL does (a row is never given ID 0).
    const int first = m_db->callId(edit, QVariantList{natural ? QVariant(0) : null()} + values);
    // Same values again, now with NULL as the identifier. For natural keys this follows a call
    // with 0, so the two spellings of "no identifier" must reach the same row.
    const int second = m_db->callId(edit, QVariantList{null()} + values);
    QVERIFY(first > 0);
    if (natural) {
        // For "mark" the ID must be the seeded 2. For "mark-new" there is no number to expect, and
        // the checks below only need the later calls to repeat the first ID.
        if (seededId)
            QCOMPARE(first, seededId);
        QCOMPARE(second, first);
        QCOMPARE(m_db->callId(edit, QVariantList{0} + values), first);
        QCOMPARE(m_db->count(keyed, {key}), 1);
        // The table grows by one at most, however many calls were made: by 0 for "mark", whose row
        // existed, and by 1 for "mark-new".
        QCOMPARE(m_db->count(u"select count(*) from "_s + table), total + (seededId ? 0 : 1));
    } else {
        // Without a natural key neither call may fall back on the seeded row. For "atype" the
        // seeded row is 1, so both IDs differ from it and the key is then found 1 + 2 = 3 times.
        QVERIFY(first != seededId);
        // A larger ID for the later call shows that it inserted a row of its own, and also that
        // identifiers are handed out in rising order.
        QVERIFY(second > first);
        QCOMPARE(m_db->count(keyed, {key}), (seededId ? 1 : 0) + 2);
        QCOMPARE(m_db->count(u"select count(*) from "_s + table), total + 2);
    }
}

// Roles stand apart from both groups of the test above: a repeated name neither finds the old row
// nor adds a second one, it is refused.
void TestLists::roleNameIsNoNaturalKey()
{
    // Without an identifier a role is always inserted; the ROLES trigger refuses a taken name.
    QVERIFY_REFUSED(m_db->call(u"spRolesEdit"_s, {null(), u"Оператор"_s, null()}),
                    u"ROLENAME_ALREADY_EXIST"_s, u"Роль с таким названием уже существует"_s);
    // The three seeded roles are still all there is, so the refused insert left no row behind.
    QCOMPARE(m_db->count(u"select count(*) from ROLES"_s), 3);
    const int a = m_db->callId(u"spRolesEdit"_s, {null(), u"Кассир"_s, u"касса"_s});
    // The seeded roles take IDs 1 to 3; anything above is a row that this call created.
    QVERIFY(a > 3);
    // With an identifier the same procedure updates: it returns the ID it was given and the row
    // carries the new name.
    QCOMPARE(m_db->callId(u"spRolesEdit"_s, {a, u"Старший кассир"_s, null()}), a);
    QCOMPARE(m_db->scalar(u"select ROLENAME from ROLES where ID = ?"_s, {a}).toString(), u"Старший кассир"_s);
}

// Lists the Empty procedures with the table they insert into and the columns that are not NULL
// afterwards. A column left out of the filled list is a demand too: the test then requires NULL in
// it.
void TestLists::emptyTwiceGivesTwoBlankRows_data()
{
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("table");
    // Columns a trigger fills on insert, with the value it gives ("*": any non-NULL value).
    QTest::addColumn<QStringList>("filled");

    // Tables whose blank row has nothing filled in except a row version. ROW_VER is not listed for
    // them, because the test adds that expectation itself for tables that have the column.
    const QPair<const char *, const char *> plain[] = {
        {"spATypeEmpty", "ATYPE"},
        {"spModEmpty", "MODEL"},
        {"spMarkEmpty", "MARK"},
        {"spYearEmpty", "AYEAR"},
        {"spNalEmpty", "NAL"},
        {"spPartsEmpty", "PARTS"},
        {"spOStateEmpty", "OSTATE"},
        {"spPayStateEmpty", "PAYSTATE"},
        {"spPayStatusEmpty", "PAYSTATUS"},
        {"spCmatEmpty", "CMAT"},
        {"spCntryEmpty", "CNTRY"},
        {"spProdEmpty", "PROD"},
        {"spCServEmpty", "CSERV"},
        {"spPosEmpty", "POSITS"},
        {"spEstatEmpty", "ESTATS"},
        {"spOTypeEmpty", "OTYPE"},
        {"spStatesEmpty", "STATES"},
        {"spActionsEmpty", "ACTIONS"},
        {"spRightsEmpty", "RIGHTS"},
        {"spDiscountsEmpty", "DISCOUNTS"},
    };
    for (const auto &p : plain)
        QTest::newRow(p.first) << QString::fromLatin1(p.first) << QString::fromLatin1(p.second)
                               << QStringList{};
    // Both blank roles are expected to carry this same default name. The trigger that refuses a
    // taken name must therefore let the second blank role in, or the second Empty call would fail.
    QTest::newRow("spRolesEmpty") << u"spRolesEmpty"_s << u"ROLES"_s << QStringList{u"ROLENAME=Новая роль"_s};
    // The creation date comes from the moment of the insert, so only its presence can be checked;
    // the state has a fixed default and is compared exactly.
    QTest::newRow("spUsersEmpty") << u"spUsersEmpty"_s << u"USERS"_s
                                  << QStringList{u"SYS_CREATE_DATE=*"_s, u"STATE=1"_s};
    // A blank service starts with one hour, the same value that Edit stores in place of zero or
    // NULL.
    QTest::newRow("spServEmpty") << u"spServEmpty"_s << u"SERV"_s
                                 << QStringList{u"HOURS=1"_s, u"ROW_VER=0"_s};
    QTest::newRow("spEmplEmpty") << u"spEmplEmpty"_s << u"EMPLS"_s
                                 << QStringList{u"SYS_CREATE_DATE=*"_s, u"ROW_VER=0"_s};
    // A blank row starts at version 0, the version its card then carries.
    QTest::newRow("spCustEmpty") << u"spCustEmpty"_s << u"CUST"_s << QStringList{u"ROW_VER=0"_s};
    QTest::newRow("spAutoEmpty") << u"spAutoEmpty"_s << u"AUTO"_s << QStringList{u"ROW_VER=0"_s};
    QTest::newRow("spMatEmpty") << u"spMatEmpty"_s << u"MAT"_s << QStringList{u"ROW_VER=0"_s, u"UNIT=шт"_s};
}

// Calls Empty twice, because a second blank row is what a uniqueness rule on a name or key column
// would trip over. Both rows are then checked column by column, not just counted.
void TestLists::emptyTwiceGivesTwoBlankRows()
{
    QFETCH(QString, empty);
    QFETCH(QString, table);
    QFETCH(QStringList, filled);

    const int before = m_db->count(u"select count(*) from "_s + table);
    const int first = m_db->callId(empty);
    const int second = m_db->callId(empty);
    QVERIFY(first > 0);
    QVERIFY(second > first);
    QCOMPARE(m_db->count(u"select count(*) from "_s + table), before + 2);

    // Splits "COLUMN=value" at the first equals sign. The second section() runs to the end of the
    // text, so a value could itself contain an equals sign.
    QHash<QString, QString> expected;
    for (const QString &f : filled)
        expected.insert(f.section(u'=', 0, 0), f.section(u'=', 1));
    // The column names come from Firebird's system table and not from a list in the test, so a
    // column added to the schema is checked as well and must be NULL or be named in the row's
    // filled list. The trim removes the padding that system names are stored with.
    QStringList columns;
    for (const auto &r :
         m_db->select(u"select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = ?"
                      " and rdb$field_name <> 'ID' order by rdb$field_position"_s,
                      {table}))
        columns.append(r[0].toString());
    // A table name that matches nothing in the system table would give no columns. Stopping here
    // reports that directly instead of as a malformed select further on.
    QVERIFY(!columns.isEmpty());
    // A versioned table's blank row starts at version 0.
    if (columns.contains(u"ROW_VER"_s) && !expected.contains(u"ROW_VER"_s))
        expected.insert(u"ROW_VER"_s, u"0"_s);
    // The second row matters as much as the first: a trigger that fills a column for one insert
    // and leaves it out for the next would be caught here.
    for (const int id : {first, second}) {
        // The columns are selected in the order of the list, so index c names the same column in
        // the result row and in the list.
        const auto rows =
            m_db->select(u"select %1 from %2 where ID = ?"_s.arg(columns.join(u", "_s), table), {id});
        QCOMPARE(rows.size(), 1);
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QVariant v = rows[0][c];
            // Three cases follow: a column without an expectation must be NULL, "*" accepts
            // whatever is not NULL, and anything else is compared as text, which is why a numeric
            // default is written as "0" or "1" in the rows.
            const auto it = expected.constFind(columns[c]);
            if (it == expected.cend())
                QVERIFY2(v.isNull(), qPrintable(columns[c]));
            else if (*it == u"*")
                QVERIFY2(!v.isNull(), qPrintable(columns[c]));
            else
                QCOMPARE(v.toString(), *it);
        }
    }
}

// A row prepares a reference to the record, names the delete procedure, and gives the exception
// and the text the user must get. Where several references could refuse the same delete, the setup
// creates more than one and the expected exception fixes which is reported first.
void TestLists::delRefusedDeletesNothing_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("del");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("exception");
    QTest::addColumn<QString>("message");
    // A count that the refused call must leave as it was (and that is not 0).
    QTest::addColumn<QString>("kept");

    // Takes narrow literals for the ASCII procedure and exception names and converts them here;
    // the Cyrillic messages have to arrive as QString, since fromLatin1 would garble them.
    auto row = [](const char *name, QStringList setup, const char *del, int id, const char *exception,
                  const QString &message, const QString &kept) {
        QTest::newRow(name) << setup << QString::fromLatin1(del) << id << QString::fromLatin1(exception)
                            << message << kept;
    };
    // Counts a single record by ID, so the kept count is 1 before the call and must still be 1
    // after the refusal. The ID is written into the text because the test runs these counts
    // without parameters.
    auto one = [](const char *table, int id) {
        return u"select count(*) from %1 where ID = %2"_s.arg(QString::fromLatin1(table)).arg(id);
    };

    // The referring row holds just its own ID and the one column that points at the list, so no
    // other reference can be the cause of the refusal. The next rows follow the same pattern.
    row("atype", {u"insert into AUTO (ID, TYPE) values (100, 1)"_s}, "spATypeDel", 1, "TYPE_HAS_AUTO",
        u"Имеются автомобили данного типа. Удаление запрещено"_s, one("ATYPE", 1));
    row("model", {u"insert into AUTO (ID, MODNAME) values (100, 1)"_s}, "spModDel", 1, "MODEL_HAS_AUTO",
        u"Имеются автомобили данной модели. Удаление запрещено"_s, one("MODEL", 1));
    row("mark", {u"insert into AUTO (ID, MARK) values (100, 1)"_s}, "spMarkDel", 1, "MARK_HAS_AUTO",
        u"Имеются автомобили данной марки. Удаление запрещено"_s, one("MARK", 1));
    row("year", {u"insert into AUTO (ID, AYEAR) values (100, 1)"_s}, "spYearDel", 1, "YEAR_HAS_AUTO",
        u"Имеются автомобили данного года выпуска. Удаление запрещено"_s, one("AYEAR", 1));
    row("ostate", {u"insert into ORDERS (ID, IDSTATUS) values (100, 3)"_s}, "spOStateDel", 3,
        "OSTATE_HAS_ORDER", u"Имеются заказы данного статуса. Удаление запрещено"_s, one("OSTATE", 3));
    row("paystate", {u"insert into ORDERS (ID, PAYSTATE) values (100, 2)"_s}, "spPayStateDel", 2,
        "PAYSTATE_HAS_ORDER", u"Имеются заказы данного платежного статуса. Удаление запрещено"_s,
        one("PAYSTATE", 2));
    row("paystatus", {u"insert into STOREMAT (ID, PAYSTATUS) values (100, 2)"_s}, "spPayStatusDel", 2,
        "PAYSTATUS_HAS_STOREMAT", u"Имеются поставки с данным статусом платежа. Удаление запрещено"_s,
        one("PAYSTATUS", 2));
    row("otype", {u"insert into STOREMAT (ID, IDOTYPE) values (100, 3)"_s}, "spOTypeDel", 3,
        "OTYPE_HAS_STOREMAT", u"Имеются поставки с данным типом складской операции. Удаление запрещено"_s,
        one("OTYPE", 3));
    // The category has both a subcategory and a material. The subcategory must be reported, and
    // the whole table is counted so that the loss of the child would show as well as that of the
    // parent.
    row("cmat-descendants-first",
        {u"insert into CMAT (ID, CMATNAME) values (100, 'Шины и диски')"_s,
         u"insert into CMAT (ID, CMATNAME, PARENT) values (101, 'Шины', 100)"_s,
         u"insert into MAT (ID, MATNAME, IDCMAT) values (100, 'Шина', 100)"_s},
        "spCmatDel", 100, "CMAT_HAS_DESCENDANTS",
        u"Имеются подчиненные категории материалов. Удаление запрещено"_s, u"select count(*) from CMAT"_s);
    // The same category without the child: now the material is the reason, which shows that the
    // row above was decided by order and not by a missing check.
    row("cmat-materials",
        {u"insert into CMAT (ID, CMATNAME) values (100, 'Шины')"_s,
         u"insert into MAT (ID, MATNAME, IDCMAT) values (100, 'Шина', 100)"_s},
        "spCmatDel", 100, "CMAT_HAS_MAT", u"Имеются материалы данной категории. Удаление запрещено"_s,
        one("CMAT", 100));
    row("cntry", {u"insert into MAT (ID, MATNAME, IDCNTRY) values (100, 'Шина', 1)"_s}, "spCntryDel", 1,
        "CNTRY_HAS_MAT", u"Имеются материалы данного производителя. Удаление запрещено"_s, one("CNTRY", 1));
    row("prod",
        {u"insert into PROD (ID, PRODNAME) values (100, 'ШинТорг')"_s,
         u"insert into MAT (ID, MATNAME, IDPROD) values (100, 'Шина', 100)"_s},
        "spProdDel", 100, "PROD_HAS_MAT", u"Имеются материалы данного поставщика. Удаление запрещено"_s,
        one("PROD", 100));
    // Service categories follow the order of material categories: with both a child category and a
    // service present, the child is reported.
    row("cserv-descendants-first",
        {u"insert into CSERV (ID, CSERVNAME) values (100, 'Шиномонтаж')"_s,
         u"insert into CSERV (ID, CSERVNAME, PARENT) values (101, 'Балансировка', 100)"_s,
         u"insert into SERV (ID, SERVNAME, IDCSERV) values (100, 'Снятие колеса', 100)"_s},
        "spCServDel", 100, "CSERV_HAS_DESCENDANTS",
        u"Имеются подчиненные категории услуг. Удаление запрещено"_s, u"select count(*) from CSERV"_s);
    // The exception is called SERV_HAS_CSERV, with the words the other way round from
    // CMAT_HAS_MAT. The name is matched as given, so it must be kept in this form.
    row("cserv-services",
        {u"insert into CSERV (ID, CSERVNAME) values (100, 'Шиномонтаж')"_s,
         u"insert into SERV (ID, SERVNAME, IDCSERV) values (100, 'Снятие колеса', 100)"_s},
        "spCServDel", 100, "SERV_HAS_CSERV", u"Имеются услуги данной категории. Удаление запрещено"_s,
        one("CSERV", 100));
    row("pos", {u"insert into EMPLS (ID, IDPOS) values (100, 1)"_s}, "spPosDel", 1, "POSIT_HAS_EMPL",
        u"Имеются сотрудники с данной должностью. Удаление запрещено"_s, one("POSITS", 1));
    row("estat", {u"insert into EMPLS (ID, IDESTAT) values (100, 2)"_s}, "spEstatDel", 2, "ESTAT_HAS_EMPL",
        u"Имеются сотрудники с данным статусом. Удаление запрещено"_s, one("ESTATS", 2));
    // Needs no setup, since the seed already has users in role 2. The count adds the role and its
    // permissions: a procedure that cleared the permissions first and refused afterwards would
    // leave a smaller sum.
    row("roles", {}, "spRolesDel", 2, "ROLE_HAS_USERS",
        u"Имеются пользователи данной роли. Удаление запрещено"_s,
        u"select (select count(*) from ROLES where ID = 2) + (select count(*) from ROLES_ACTIONS where "
        u"ID_ROLE = 2)"
        " from RDB$DATABASE"_s);
    row("states", {}, "spStatesDel", 1, "STATES_HAS_USERS",
        u"Имеются пользователи с данным статусом. Удаление запрещено"_s, one("STATES", 1));
    // The seeded permissions already use right 4, so this refusal needs no setup either.
    row("rights", {}, "spRightsDel", 4, "ROLES_ACTIONS_HAS_RIGHTS",
        u"Имеются пользовательские действия с данными правами. Удаление запрещено"_s, one("RIGHTS", 4));
    // Deleting a single permission row is refused with the same exception and text as deleting a
    // right, although the procedure and the table are different.
    row("roles-actions", {}, "spRolesActionsDel", 1, "ROLES_ACTIONS_HAS_RIGHTS",
        u"Имеются пользовательские действия с данными правами. Удаление запрещено"_s,
        one("ROLES_ACTIONS", 1));
    // No reference is set up for this action; the text states a general ban, unlike the other
    // messages, which name the records that stand in the way.
    row("actions", {}, "spActionsDel", 19, "ACTION_NO_DEL", u"Пользовательские действия удалять запрещено"_s,
        one("ACTIONS", 19));
    // The customer has a payment, an order and a stock document at once, and the payment is
    // reported. The next two rows take away one kind at a time, which fixes the whole order:
    // payments, orders, stock documents.
    row("cust-payments-first",
        {u"insert into CUST (ID, CUSTNAME) values (100, 'Иванов')"_s,
         u"insert into ORDERS (ID, IDCUST) values (100, 100)"_s,
         u"insert into STOREMAT (ID, IDCUST) values (100, 100)"_s,
         u"insert into PAY (ID, IDCUST, SUMM) values (100, 100, 50)"_s},
        "spCustDel", 100, "CUST_HAS_PAY", u"Имеются платежи по данному клиенту. Удаление запрещено"_s,
        one("CUST", 100));
    row("cust-orders-before-stock",
        {u"insert into CUST (ID, CUSTNAME) values (100, 'Иванов')"_s,
         u"insert into ORDERS (ID, IDCUST) values (100, 100)"_s,
         u"insert into STOREMAT (ID, IDCUST) values (100, 100)"_s},
        "spCustDel", 100, "CUST_HAS_ORDER", u"Имеются заказы по данному клиенту. Удаление запрещено"_s,
        one("CUST", 100));
    // With the payment and the order gone, the stock document alone is still enough to refuse the
    // delete.
    row("cust-stock",
        {u"insert into CUST (ID, CUSTNAME) values (100, 'Иванов')"_s,
         u"insert into STOREMAT (ID, IDCUST) values (100, 100)"_s},
        "spCustDel", 100, "CUST_HAS_STOREMAT", u"Имеются поставки по данному клиенту. Удаление запрещено"_s,
        one("CUST", 100));
    row("auto",
        {u"insert into AUTO (ID, REG) values (100, 'А123ВС77')"_s,
         u"insert into ORDERS (ID, IDAUTO) values (100, 100)"_s},
        "spAutoDel", 100, "AUTO_HAS_ORDER", u"Имеются заказы по данному автомобилю. Удаление запрещено"_s,
        one("AUTO", 100));
    // The material is on an order line. The count adds its stock lines to the material itself, so
    // a refusal that came after the stock lines were already removed would be noticed.
    row("mat-order-lines-first",
        {u"insert into MAT (ID, MATNAME, QUANTITY) values (100, 'Масло', 5)"_s,
         u"insert into ORDERS (ID) values (100)"_s,
         u"insert into ORDMAT (ID, IDORDER, IDMAT, OCNT) values (100, 100, 100, 1)"_s},
        "spMatDel", 100, "MAT_HAS_ORDERS", u"Имеются заказы включающие данный материал. Удаление запрещено"_s,
        u"select (select count(*) from MAT where ID = 100) + (select count(*) from STORE where IDMAT = 100)"
        " from RDB$DATABASE"_s);
    // One stock line is marked deleted and the other is live. The live one must refuse the delete,
    // and the marked one has to survive too, although it would be removed if it stood alone.
    row("mat-live-stock-line",
        {u"insert into MAT (ID, MATNAME, QUANTITY) values (100, 'Масло', 0)"_s,
         u"insert into STOREMAT (ID, IDOTYPE) values (100, 1)"_s,
         u"insert into STORE (ID, IDSTOREMAT, IDMAT, DEL, QUANTITY) values (100, 100, 100, 1, 2)"_s,
         u"insert into STORE (ID, IDSTOREMAT, IDMAT, QUANTITY) values (101, 100, 100, 3)"_s},
        "spMatDel", 100, "MAT_HAS_STORE", u"Имеются поставки данного товара. Удаление запрещено"_s,
        u"select (select count(*) from MAT where ID = 100) + (select count(*) from STORE where IDMAT = 100)"
        " from RDB$DATABASE"_s);
    row("serv",
        {u"insert into SERV (ID, SERVNAME) values (100, 'Балансировка')"_s,
         u"insert into ORDERS (ID) values (100)"_s,
         u"insert into ORDSERV (ID, IDORDER, IDSERV) values (100, 100, 100)"_s},
        "spServDel", 100, "SERV_HAS_ORDERS", u"Имеются заказы включающие данную услугу. Удаление запрещено"_s,
        one("SERV", 100));
    // Both a salary payment and a service line name the employee; the salary is reported. The next
    // row drops the salary and gets the refusal for orders instead.
    row("empl-salary-first",
        {u"insert into EMPLS (ID, EMPLNAME) values (100, 'Сидоров')"_s,
         u"insert into SALARY (ID, IDEMPL, SUMM) values (100, 100, 1000)"_s,
         u"insert into ORDERS (ID) values (100)"_s,
         u"insert into ORDSERV (ID, IDORDER, IDEMPL) values (100, 100, 100)"_s},
        "spEmplDel", 100, "EMPL_HAS_SALARY", u"Имеются выплаты по данному сотруднику. Удаление запрещено"_s,
        one("EMPLS", 100));
    row("empl-service-lines",
        {u"insert into EMPLS (ID, EMPLNAME) values (100, 'Сидоров')"_s,
         u"insert into ORDERS (ID) values (100)"_s,
         u"insert into ORDSERV (ID, IDORDER, IDEMPL) values (100, 100, 100)"_s},
        "spEmplDel", 100, "EMPL_HAS_ORDERS", u"Имеются заказы по данному сотруднику. Удаление запрещено"_s,
        one("EMPLS", 100));
    // Material lines name their mechanic too; their key would refuse the delete with the
    // engine's foreign-key text, so the named refusal comes first.
    row("empl-material-lines",
        {u"insert into EMPLS (ID, EMPLNAME) values (100, 'Сидоров')"_s,
         u"insert into ORDERS (ID) values (100)"_s,
         u"insert into ORDMAT (ID, IDORDER, IDEMPL) values (100, 100, 100)"_s},
        "spEmplDel", 100, "EMPL_HAS_ORDERS", u"Имеются заказы по данному сотруднику. Удаление запрещено"_s,
        one("EMPLS", 100));
}

// Runs the setup, takes the count, expects the refusal and takes the count again. The last step is
// the point of the test: a correct message does not show that nothing had been deleted before it
// was raised.
void TestLists::delRefusedDeletesNothing()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, del);
    QFETCH(int, id);
    QFETCH(QString, exception);
    QFETCH(QString, message);
    QFETCH(QString, kept);

    for (const QString &sql : setup)
        m_db->exec(sql);
    const int before = m_db->count(kept);
    // A count of 0 could not go down, so the comparison at the end would hold whatever the
    // procedure did.
    QVERIFY(before > 0);
    QVERIFY_REFUSED(m_db->call(del, {id}), exception, message);
    QCOMPARE(m_db->count(kept), before);
}

// The counterpart of the refusals: deletes that must go through. A row says what has to be gone
// and what has to stay, so a delete that reaches too far fails as clearly as one that does
// nothing.
void TestLists::delDeletes_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("del");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("gone"); // a count that becomes 0
    QTest::addColumn<QString>("kept"); // a count that stays as it was

    // The same mark 1 that is refused above once a vehicle uses it. Here nothing refers to it, and
    // the other marks must stay.
    QTest::newRow("mark-unused") << QStringList{} << u"spMarkDel"_s << 1
                                 << u"select count(*) from MARK where ID = 1"_s
                                 << u"select count(*) from MARK where ID <> 1"_s;
    // Deleting an ID that does not exist is no error: the call returns normally and the number of
    // marks does not change.
    QTest::newRow("missing-row") << QStringList{} << u"spMarkDel"_s << 999
                                 << u"select count(*) from MARK where ID = 999"_s
                                 << u"select count(*) from MARK"_s;
    // A payment method has no refusal: it can be deleted while a payment uses it, and that payment
    // must not be deleted along with it.
    QTest::newRow("nal-used-by-payments")
        << QStringList{u"insert into PAY (ID, NAL, SUMM) values (100, 2, 10)"_s} << u"spNalDel"_s << 2
        << u"select count(*) from NAL where ID = 2"_s << u"select count(*) from PAY"_s;
    // The select from RDB$DATABASE is a constant 1, used where there is no second record to watch.
    // The count of what is gone covers the whole table, which works because a new database has no
    // parts.
    QTest::newRow("parts") << QStringList{u"insert into PARTS (ID, PARTNAME) values (100, 'Колесо')"_s}
                           << u"spPartsDel"_s << 100 << u"select count(*) from PARTS"_s
                           << u"select 1 from RDB$DATABASE"_s;
    // A discount range in the middle can go without regard to its neighbours, and they are left as
    // they are.
    QTest::newRow("discounts-any-range")
        << QStringList{} << u"spDiscountsDel"_s << 2 << u"select count(*) from DISCOUNTS where ID = 2"_s
        << u"select count(*) from DISCOUNTS where ID <> 2"_s;
    // Deleting a user leaves the role that has the same number, so the two ID ranges are not mixed
    // up.
    QTest::newRow("users") << QStringList{} << u"spUsersDel"_s << 3
                           << u"select count(*) from USERS where ID = 3"_s
                           << u"select count(*) from ROLES where ID = 3"_s;
    // Unlike role 2 in the refusals, this role has no users. Its own permissions do not hold it
    // back but go with it: the sum falls from 1 + 2 = 3 to 0, while the permissions of other roles
    // stay.
    QTest::newRow("roles-with-permissions")
        << QStringList{u"insert into ROLES (ID, ROLENAME) values (100, 'Кассир')"_s,
                       u"insert into ROLES_ACTIONS (ID_ROLE, ID_ACTION, ID_RIGHTS) values (100, 1, 2)"_s,
                       u"insert into ROLES_ACTIONS (ID_ROLE, ID_ACTION, ID_RIGHTS) values (100, 2, 3)"_s}
        << u"spRolesDel"_s << 100
        << u"select (select count(*) from ROLES where ID = 100) + (select count(*) from ROLES_ACTIONS where "
           u"ID_ROLE = 100)"
           " from RDB$DATABASE"_s
        << u"select count(*) from ROLES_ACTIONS where ID_ROLE <> 100"_s;
    // State 2 has no users on a new database, in contrast to state 1 among the refusals.
    QTest::newRow("states-unused") << QStringList{} << u"spStatesDel"_s << 2
                                   << u"select count(*) from STATES where ID = 2"_s
                                   << u"select count(*) from USERS"_s;
    // Stock lines marked deleted do not refuse the delete and are removed together with material
    // 100. The second material shares the stock document: its line and its quantity must come
    // through unchanged, so the removal has to go by material and not by document.
    QTest::newRow("mat-with-deleted-stock-lines")
        << QStringList{u"insert into MAT (ID, MATNAME, QUANTITY) values (100, 'Масло', 0)"_s,
                       u"insert into MAT (ID, MATNAME, QUANTITY) values (101, 'Фильтр', 0)"_s,
                       u"insert into STOREMAT (ID, IDOTYPE) values (100, 1)"_s,
                       u"insert into STORE (ID, IDSTOREMAT, IDMAT, DEL, QUANTITY) values (100, 100, 100, 1, 2)"_s,
                       u"insert into STORE (ID, IDSTOREMAT, IDMAT, DEL, QUANTITY) values (101, 100, 100, 1, 5)"_s,
                       u"insert into STORE (ID, IDSTOREMAT, IDMAT, QUANTITY) values (102, 100, 101, 4)"_s}
        << u"spMatDel"_s << 100
        << u"select (select count(*) from MAT where ID = 100) + (select count(*) from STORE where IDMAT = "
           u"100)"
           " from RDB$DATABASE"_s
        << u"select (select QUANTITY from MAT where ID = 101) + (select count(*) from STORE where IDMAT = "
           u"101)"
           " from RDB$DATABASE"_s;
    QTest::newRow("cust") << QStringList{u"insert into CUST (ID, CUSTNAME) values (100, 'Иванов')"_s}
                          << u"spCustDel"_s << 100 << u"select count(*) from CUST where ID = 100"_s
                          << u"select count(*) from CUST where ID <> 100"_s;
    // A vehicle already marked with DEL can still be removed for good. The whole table is counted,
    // which relies on a new database having no vehicles.
    QTest::newRow("auto-marked-deleted")
        << QStringList{u"insert into AUTO (ID, REG, DEL) values (100, 'А123ВС77', 1)"_s} << u"spAutoDel"_s
        << 100 << u"select count(*) from AUTO"_s << u"select 1 from RDB$DATABASE"_s;
    // The reverse of the refusal for parents: a category without children can be deleted, and its
    // parent stays.
    QTest::newRow("cmat-leaf")
        << QStringList{u"insert into CMAT (ID, CMATNAME) values (100, 'Шины и диски')"_s,
                       u"insert into CMAT (ID, CMATNAME, PARENT) values (101, 'Шины', 100)"_s}
        << u"spCmatDel"_s << 101 << u"select count(*) from CMAT where ID = 101"_s
        << u"select count(*) from CMAT where ID = 100"_s;
    QTest::newRow("empl") << QStringList{u"insert into EMPLS (ID, EMPLNAME) values (100, 'Сидоров')"_s}
                          << u"spEmplDel"_s << 100 << u"select count(*) from EMPLS"_s
                          << u"select 1 from RDB$DATABASE"_s;
    QTest::newRow("serv") << QStringList{u"insert into SERV (ID, SERVNAME) values (100, 'Балансировка')"_s}
                          << u"spServDel"_s << 100 << u"select count(*) from SERV"_s
                          << u"select 1 from RDB$DATABASE"_s;
}

// Works like the refusal test but expects the call to succeed. The count of what should be gone is
// not checked beforehand, because it is 0 from the start for the missing row.
void TestLists::delDeletes()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, del);
    QFETCH(int, id);
    QFETCH(QString, gone);
    QFETCH(QString, kept);

    for (const QString &sql : setup)
        m_db->exec(sql);
    // Taken after the setup, so rows inserted there belong to what must stay. It has no lower
    // bound: the comparison after the call is all that is asked of it.
    const int before = m_db->count(kept);
    m_db->call(del, {id});
    QCOMPARE(m_db->count(gone), 0);
    QCOMPARE(m_db->count(kept), before);
}

// Compares the two readers of the order states: spOStateMain for the filter and spOStateOpen for
// the cards. They differ in two ways, the pseudo-state and states added later, and both are
// checked.
void TestLists::orderStateLists()
{
    // The work-order list's filter offers the pseudo-state first; cards offer real states only.
    auto names = [this](const QString &sql) {
        // Collects the second column, the name, in the order the procedure returns it; nothing is
        // sorted here, so the order is under test too.
        QStringList out;
        for (const auto &r : m_db->select(sql))
            out.append(r[1].toString());
        return out;
    };
    const QStringList states{u"Создан"_s,          u"В работе"_s, u"Ожидает з/п"_s,
                             u"На согласовании"_s, u"Готов"_s,    u"Закрыт"_s};
    // Seven names for six states: the pseudo-state and then the real ones in ID order.
    QCOMPARE(names(u"select * from spOStateMain"_s), QStringList{u"-Активен-"_s} + states);
    // The same six states by ID. An exact list also shows that no extra row for the pseudo-state
    // gets in.
    QCOMPARE(m_db->ids(u"select * from spOStateOpen"_s), (QList<int>{1, 2, 3, 4, 5, 6}));

    // A state created through the family has no AFILTER: only the filter list shows it, last.
    const int added = m_db->callId(u"spOStateEdit"_s, {null(), u"Ждёт клиента"_s});
    QCOMPARE(names(u"select * from spOStateMain"_s),
             QStringList{u"-Активен-"_s} + states + QStringList{u"Ждёт клиента"_s});
    // The new state has an ID and a name, yet a card cannot offer it. The save-and-reopen test
    // depends on this and reads order states through the filter list.
    QVERIFY(!m_db->ids(u"select * from spOStateOpen"_s).contains(added));
}

// PAYSTATUS and PAYSTATE have nearly the same name and the same STATUS column. Both are compared
// as a whole, so a procedure of one family that wrote to the other's table would be caught.
void TestLists::payStatusEmptyThenDelLeavesTablesAsTheyWere()
{
    // The IDs of PAYSTATE are negated so that rows of the two tables cannot be mistaken for each
    // other: ID 3 of one is 3 and of the other -3. It also makes the sort by ID unambiguous.
    const QString both =
        u"select ID, STATUS from PAYSTATUS union all select -ID, STATUS from PAYSTATE order by 1"_s;
    const auto before = m_db->select(both);
    const int id = m_db->callId(u"spPayStatusEmpty"_s);
    // One blank row is added to the two tables together. The full comparison after the delete then
    // shows that it was this row that went.
    QCOMPARE(m_db->select(both).size(), before.size() + 1);
    m_db->call(u"spPayStatusDel"_s, {id});
    QCOMPARE(m_db->select(both), before);
}

// The lengths lie in the gap between parameter and column: 31 and 32 characters are accepted by
// the call and fail only when the row is written. Both paths are covered, insert with ID 0 and
// update with the ID of a seeded row.
void TestLists::tooLongNameWritesNothing_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("id"); // row updated; 0: insert
    QTest::addColumn<int>("length");

    // The parameters take 32 characters, the columns hold 30.
    QTest::newRow("atype-insert-31") << u"spATypeEdit"_s << u"ATYPE"_s << u"ATYPENAME"_s << 0 << 31;
    QTest::newRow("atype-update-32") << u"spATypeEdit"_s << u"ATYPE"_s << u"ATYPENAME"_s << 1 << 32;
    QTest::newRow("ostate-update-31") << u"spOStateEdit"_s << u"OSTATE"_s << u"STATENAME"_s << 2 << 31;
    // Marks look for the name before they insert, so this row shows that a name too long for the
    // column gets past that search and is still refused at the write.
    QTest::newRow("mark-insert-31") << u"spMarkEdit"_s << u"MARK"_s << u"MARKNAME"_s << 0 << 31;
}

// The call must fail, and the table must read the same afterwards: for an update this means that
// the old name is not replaced by a shortened one.
void TestLists::tooLongNameWritesNothing()
{
    QFETCH(QString, edit);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, id);
    QFETCH(int, length);

    const QString all = u"select ID, %1 from %2 order by ID"_s.arg(column, table);
    const auto before = m_db->select(all);
    const auto refused = quill::test::failure([&] {
        // An ID of 0 in the row becomes NULL, the form in which Edit takes "insert". The repeated
        // letter is Cyrillic and takes two bytes in UTF-8, so the limit being tested is one of
        // characters, not bytes.
        m_db->call(edit, {id ? QVariant(id) : null(), QString(qsizetype(length), u'Ж')});
    });
    QVERIFY(refused.has_value());
    // The engine may report the failure as truncation or as overflow. Either word is accepted, and
    // any other error fails the test and is printed.
    QVERIFY2(refused->message().contains(u"truncat"_s, Qt::CaseInsensitive) ||
                 refused->message().contains(u"overflow"_s, Qt::CaseInsensitive),
             qPrintable(refused->message()));
    QCOMPARE(m_db->select(all), before);
}

// Rows hold what is passed to Edit and, where it differs, what Open returns. Different values mark
// columns that the procedures compute, hide or leave alone.
void TestLists::editThenOpenGivesValuesBack_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("open");          // a select of the Open procedure with "where ID = ?"
    QTest::addColumn<QVariantList>("values");   // after OLD_ID, in column order
    QTest::addColumn<QVariantList>("expected"); // after ID; empty: as values

    // Builds the three procedure names from a stem: "spMark" gives spMarkEmpty, spMarkEdit and
    // spMarkOpen. It fits families whose Open returns just what was saved, so expected stays empty
    // and the test uses the values instead.
    auto simple = [](const char *stem, QVariantList values) {
        const QString s = QString::fromLatin1(stem);
        QTest::newRow(stem) << QStringList{} << s + u"Empty"_s << s + u"Edit"_s
                            << u"select * from %1Open where ID = ?"_s.arg(s) << values << QVariantList{};
    };
    simple("spAType", {u"Пикап"_s});
    simple("spMod", {u"Octavia"_s});
    simple("spMark", {u"Лада"_s});
    simple("spYear", {u"2031"_s});
    simple("spNal", {u"Карта"_s});
    simple("spParts", {u"Домкрат"_s});
    simple("spPayState", {u"Возврат"_s});
    simple("spPayStatus", {u"Возврат"_s});
    simple("spCmat", {u"Масла"_s});
    simple("spCntry", {u"Германия"_s});
    simple("spProd", {u"Автодеталь"_s});
    simple("spCServ", {u"Диагностика"_s});
    simple("spPos", {u"Механик"_s, u"Слесарь-ремонтник"_s});
    simple("spEstat", {u"В отпуске"_s, u"Ежегодный"_s});
    simple("spOType", {u"Инвентаризация"_s});
    simple("spRoles", {u"Кассир"_s, u"Приём оплаты"_s});
    simple("spStates", {u"Отпуск"_s, u"Временно"_s});
    simple("spRights", {u"Особый"_s});
    simple("spDiscounts", {10000.0, 50000.5, 5.0});
    // Read through spOStateMain, because spOStateOpen does not list a state created this way and
    // the select would return no row.
    QTest::newRow("spOState") << QStringList{} << u"spOStateEmpty"_s << u"spOStateEdit"_s
                              << u"select * from spOStateMain where ID = ?"_s
                              << QVariantList{u"Ждёт клиента"_s} << QVariantList{};
    QTest::newRow("spActions") << QStringList{} << u"spActionsEmpty"_s << u"spActionsEdit"_s
                               << u"select * from spActionsOpen where ID = ?"_s
                               << QVariantList{u"Отчёт"_s, u"ReportFM.frmReport"_s} << QVariantList{};
    // The second value goes in but does not come out: Open returns NULL in its place. The expected
    // list is therefore written out, with the other columns unchanged.
    QTest::newRow("spUsers") << QStringList{} << u"spUsersEmpty"_s << u"spUsersEdit"_s
                             << u"select * from spUsersOpen where ID = ?"_s
                             << QVariantList{u"Кассир"_s, u"0cc175b9"_s, 2, u"Кассиров К.К."_s, kWhen, 2}
                             << QVariantList{u"Кассир"_s, null(), 2, u"Кассиров К.К."_s, kWhen, 2};

    // Twenty numbered texts, all different, so two columns swapped anywhere between Edit and Open
    // show up as the wrong number instead of passing unnoticed.
    QVariantList cust;
    for (int i = 1; i <= 20; ++i)
        cust.append(u"значение %1"_s.arg(i));
    // The card number is text: its leading zeros must come back, which a conversion to a number on
    // the way would lose.
    cust << 7 << 350.5 << u"00000042"_s;
    QTest::newRow("spCust") << QStringList{} << u"spCustEmpty"_s << u"spCustEdit"_s
                            << u"select * from spCustOpen where ID = ?"_s << cust << QVariantList{};
    // The ninth value is ignored and the full name is put together from the plate and the names
    // behind the IDs: type 1, model 3 and mark 2 give "а123вс77 Легковой Ducato Skoda". Model
    // comes before mark, the reverse of the argument order, and the plate keeps its small letters.
    QTest::newRow("spAuto") << QStringList{} << u"spAutoEmpty"_s << u"spAutoEdit"_s
                            << u"select * from spAutoOpen where ID = ?"_s
                            << QVariantList{1,
                                            2,
                                            3,
                                            u"а123вс77"_s,
                                            4,
                                            u"XW8ZZZ"_s,
                                            u"Передний"_s,
                                            u"Серый"_s,
                                            u"не записывается"_s,
                                            null()}
                            << QVariantList{1,
                                            2,
                                            3,
                                            u"а123вс77"_s,
                                            4,
                                            u"XW8ZZZ"_s,
                                            u"Передний"_s,
                                            u"Серый"_s,
                                            u"а123вс77 Легковой Ducato Skoda"_s,
                                            null()};
    // The category and the supplier are inserted with ID 100 first, so that the two references in
    // the saved values point at existing rows. The 12 among the values is a quantity that Edit
    // must not store.
    QTest::newRow("spMat") << QStringList{u"insert into CMAT (ID, CMATNAME) values (100, 'Масла')"_s,
                                          u"insert into PROD (ID, PRODNAME) values (100, 'Автодеталь')"_s}
                           << u"spMatEmpty"_s << u"spMatEdit"_s << u"select * from spMatOpen where ID = ?"_s
                           << QVariantList{u"Масло 5W40"_s, 100,    u"М-5W40"_s, u"3001"_s, 12,
                                           u"л"_s,          1450.5, 100,         3,         u"канистра 4 л"_s}
                           // The stock is the stock lines' to move: the blank row has none.
                           << QVariantList{
                                  u"Масло 5W40"_s, 100,    u"М-5W40"_s, u"3001"_s, null(),
                                  u"л"_s,          1450.5, 100,         3,         u"канистра 4 л"_s};
    // Reads the same kind of material through the dialog's own procedure, which returns the same
    // columns in the same order as Open. The supplier is NULL here, so a material without one must
    // still be listed.
    QTest::newRow("spMatDialog") << QStringList{u"insert into CMAT (ID, CMATNAME) values (100, 'Масла')"_s}
                                 << u"spMatEmpty"_s << u"spMatEdit"_s
                                 << u"select * from spMatDialog where ID = ?"_s
                                 // A material saved without a unit is counted in pieces.
                                 << QVariantList{u"Масло 5W40"_s, 100,    u"М-5W40"_s, u"3001"_s, 12,
                                                 null(),          1450.5, null(),      3,         null()}
                                 << QVariantList{u"Масло 5W40"_s, 100,    u"М-5W40"_s, u"3001"_s, null(),
                                                 u"шт"_s,         1450.5, null(),      3,         null()};
    // The half hour must be kept as it is; the replacement by one hour is for zero and NULL.
    QTest::newRow("spServ") << QStringList{u"insert into CSERV (ID, CSERVNAME) values (100, 'Шиномонтаж')"_s}
                            << u"spServEmpty"_s << u"spServEdit"_s
                            << u"select * from spServOpen where ID = ?"_s
                            << QVariantList{u"Балансировка"_s, u"Б-001"_s, u"2001"_s, 100, 0.5, 250.0,
                                            u"за колесо"_s}
                            << QVariantList{};
    QTest::newRow("spEmpl") << QStringList{} << u"spEmplEmpty"_s << u"spEmplEdit"_s
                            << u"select * from spEmplOpen where ID = ?"_s
                            << QVariantList{u"Сидоров П.А."_s,
                                            2,
                                            1,
                                            u"Сидоров Пётр Андреевич"_s,
                                            kWhen,
                                            u"Тверь"_s,
                                            u"+7 900 000-00-00"_s,
                                            30.0,
                                            5.0,
                                            u"мастер"_s}
                            << QVariantList{};
}

// One body serves all the lists, since their Open procedures share a layout: ID first, then the
// columns in the order of Edit's arguments, then the row version.
void TestLists::editThenOpenGivesValuesBack()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, empty);
    QFETCH(QString, edit);
    QFETCH(QString, open);
    QFETCH(QVariantList, values);
    QFETCH(QVariantList, expected);
    // An empty list means "the same as the values", so a row cannot use it to say that Open
    // returns no columns.
    if (expected.isEmpty())
        expected = values;

    for (const QString &sql : setup)
        m_db->exec(sql);
    // The card's path: a blank row, then Edit with the row's identifier and its values.
    const int id = m_db->callId(empty);
    // Edit with an identifier must return that identifier; a different number would mean that it
    // inserted a second row beside the blank one.
    QCOMPARE(m_db->callId(edit, QVariantList{id} + values), id);
    const auto rows = m_db->select(open, {id});
    QCOMPARE(rows.size(), 1);
    // A copy, because the row version is taken off its end before the columns are compared.
    QVariantList row = rows[0];
    // Every family lists its row version last: 1 after the one save.
    QCOMPARE(row.size(), expected.size() + 2);
    // The blank row starts at 0 and one save makes it 1. A value of 2 would mean that a single
    // Edit updated the row twice.
    QCOMPARE(row.takeLast(), QVariant(1));
    QCOMPARE(row.size(), expected.size() + 1);
    QCOMPARE(row[0].toInt(), id);
    // Column i of the expectation is at i + 1 in the row, behind the ID. The loop compares with
    // sameValue and reports the position with both values, since a bare failure would not say
    // which column of a long card went wrong.
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(sameValue(row[i + 1], expected[i]),
                 qPrintable(u"column %1: got %2, expected %3"_s.arg(i + 1).arg(describe({row[i + 1]}),
                                                                               describe({expected[i]}))));
}

// The short form passes the name, phone and address only. It must update these and leave the rest
// of the card alone instead of overwriting it with NULL.
void TestLists::shortCustomerEditKeepsOtherColumns()
{
    // Fills columns on both sides of the short form's reach. The arguments add up to 24: six
    // given, 17 NULLs and the card number at the end.
    const int id =
        m_db->callId(u"spCustEdit"_s, QVariantList{null(), u"Иванов И.И."_s, u"+7 900"_s, u"Тверь"_s,
                                                   u"12-34-56"_s, u"ivanov@example.ru"_s} +
                                          nulls(17) + QVariantList{u"0042"_s});
    // Called with the identifier, so the row is found by ID and the name plays no part in the
    // search. Phone and address change; home phone, e-mail and card number have to come back as
    // first saved.
    QCOMPARE(m_db->callId(u"spCustEdit2"_s, {id, u"Иванов И.И."_s, u"+7 911"_s, u"Москва"_s}), id);
    QCOMPARE(
        m_db->select(
            u"select CUSTNAME, MOBI_PHONE, ADDRESS, HOME_PHONE, EMAILS, CARDNUMBER from CUST where ID = ?"_s,
            {id}),
        (QList<QVariantList>{
            {u"Иванов И.И."_s, u"+7 911"_s, u"Москва"_s, u"12-34-56"_s, u"ivanov@example.ru"_s, u"0042"_s}}));
    // Another name is another customer; the match is exact, letter case included.
    const int other = m_db->callId(u"spCustEdit2"_s, {null(), u"ИВАНОВ И.И."_s, null(), null()});
    QVERIFY(other != id);
    // One seeded customer and the two created here. The second call of the short form updated, so
    // it added none.
    QCOMPARE(m_db->count(u"select count(*) from CUST"_s), 3);
}

// The setup creates two rows with one natural key, which leaves Edit without an identifier unable
// to tell which is meant. The refusal text differs by list: some pass on the engine's own error,
// others name the record already there.
void TestLists::ambiguousNaturalKeyWritesNothing_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("refusal"); // what the error's message holds

    // Two customers of one name, told apart by phone number. Both forms of customer Edit are run
    // against them.
    const QStringList twoCustomers{
        u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (100, 'Иванов', '1')"_s,
        u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (101, 'Иванов', '2')"_s};
    // The full form is refused by the engine itself: its search for one row finds two, and the
    // error speaks of a singleton select.
    QTest::newRow("cust") << twoCustomers << u"spCustEdit"_s
                          << (QVariantList{null(), u"Иванов"_s, u"3"_s} + nulls(21)) << u"CUST"_s
                          << u"singleton"_s;
    // The short form words the refusal itself and quotes the phone of the first customer, the one
    // with ID 100. It is also called with 0, which means "no identifier" just as NULL does.
    QTest::newRow("cust-short") << twoCustomers << u"spCustEdit2"_s
                                << QVariantList{0, u"Иванов"_s, u"3"_s, null()} << u"CUST"_s
                                << u"Клиент «Иванов» уже есть (тел. 1)"_s;
    // A shared plate is refused in the user's words, naming both vehicles.
    // Two vehicles of one plate as a database upgraded with them keeps them (no new one may
    // take a plate another has): the second without the plate's unique key.
    QTest::newRow("auto") << QStringList{u"insert into AUTO (ID, REG, VIN) values (100, 'А123ВС77', '1')"_s,
                                         u"alter trigger NORM_AUTO inactive"_s,
                                         u"insert into AUTO (ID, REG, VIN, REGNORM, VINNORM) values "
                                         "(101, 'А123ВС77', '2', 'А123ВС77', '2')"_s,
                                         u"alter trigger NORM_AUTO active"_s}
                          << u"spAutoEdit"_s
                          << (nulls(4) + QVariantList{u"А123ВС77"_s, null(), u"3"_s} + nulls(3)) << u"AUTO"_s
                          << u"Госномер «А123ВС77» записан у двух автомобилей: «А123ВС77» (код 100, VIN 1) и "
                             "«А123ВС77» (код 101, VIN 2)"_s;
    // One insert is enough to make the name ambiguous, because the seed already has this mark as
    // row 2.
    QTest::newRow("mark") << QStringList{u"insert into MARK (ID, MARKNAME) values (100, 'Skoda')"_s}
                          << u"spMarkEdit"_s << QVariantList{null(), u"Skoda"_s} << u"MARK"_s
                          << u"singleton"_s;
}

// The whole rows are compared, not just their number, because picking one of the two candidates
// and updating it would leave the count as it was.
void TestLists::ambiguousNaturalKeyWritesNothing()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, edit);
    QFETCH(QVariantList, args);
    QFETCH(QString, table);
    QFETCH(QString, refusal);
    for (const QString &sql : setup)
        m_db->exec(sql);
    const QString all = u"select * from %1 order by ID"_s.arg(table);
    const auto before = m_db->select(all);
    const auto refused = quill::test::failure([&] { m_db->call(edit, args); });
    QVERIFY(refused.has_value());
    // Looks for a part of the message and ignores letter case, since the engine puts its own words
    // around the text of the refusal.
    QVERIFY2(refused->message().contains(refusal, Qt::CaseInsensitive), qPrintable(refused->message()));
    QCOMPARE(m_db->select(all), before);
}

// The requisites show INN and KPP in one field joined by a slash. The field is filled when both
// are present: with either one missing it is NULL, not a number with a dangling slash.
void TestLists::customerRequisites_data()
{
    QTest::addColumn<QVariant>("inn");
    QTest::addColumn<QVariant>("kpp");
    QTest::addColumn<QVariant>("innKpp");
    QTest::newRow("both") << QVariant(u"7701234567"_s) << QVariant(u"770101001"_s)
                          << QVariant(u"7701234567/770101001"_s);
    QTest::newRow("no-kpp") << QVariant(u"7701234567"_s) << null() << null();
    QTest::newRow("no-inn") << null() << QVariant(u"770101001"_s) << null();
}

// Changes the two columns of seeded customer 1 and reads the requisites back. The rest of the
// expected row is the seed's own data, so a change to the seeded customer has to be repeated here.
void TestLists::customerRequisites()
{
    QFETCH(QVariant, inn);
    QFETCH(QVariant, kpp);
    QFETCH(QVariant, innKpp);
    m_db->exec(u"update CUST set INN = ?, KPP = ? where ID = 1"_s, {inn, kpp});
    const auto rows = m_db->select(u"select * from spCustOpen2(1)"_s);
    QCOMPARE(rows.size(), 1);
    // Seventeen columns in the order of the procedure; the seventh is the joined field and the one
    // that varies between the data rows.
    const QVariantList expected{1,
                                u"ООО \"Шиномонтажка\""_s,
                                u"Полное наименование"_s,
                                u"Юридический адрес"_s,
                                u"Адрес"_s,
                                u"Дом.телефон"_s,
                                innKpp,
                                u"ОКОНХ"_s,
                                u"ОКПО"_s,
                                u"info@shinomontazhka.example"_s,
                                u"Первый шиномонтажный Банк"_s,
                                u"БИК"_s,
                                u"Счет"_s,
                                u"Корр.счёт"_s,
                                u"Иванов Иван Иванович"_s,
                                u"Петрова Мария Сергеевна"_s,
                                u"Комментарии"_s};
    // Checked before the loop, which indexes the row by the length of the expectation.
    QCOMPARE(rows[0].size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(sameValue(rows[0][i], expected[i]), qPrintable(describe({rows[0][i]})));
    // An unknown customer gives no row at all, not a row of NULLs.
    QCOMPARE(m_db->count(u"select count(*) from spCustOpen2(999)"_s), 0);
}

// The natural-key search does not skip vehicles marked deleted: an Edit without an identifier
// finds such a vehicle by its plate and updates it. The mark itself stays, so saving does not
// bring the vehicle back.
void TestLists::vehicleEditByPlateKeepsDeletedFlag()
{
    m_db->exec(u"insert into AUTO (ID, TYPE, REG, DEL) values (100, 1, 'А123ВС77', 1)"_s);
    // Returning 100 shows that the plate was matched. The year follows the plate among the
    // arguments, so 2, 4, 4 are type, mark and model and the 1 after the plate is the year.
    QCOMPARE(m_db->callId(u"spAutoEdit"_s,
                          {null(), 2, 4, 4, u"А123ВС77"_s, 1, null(), null(), u"Чёрный"_s, null()}),
             100);
    // Selects without a condition, so a second vehicle inserted by mistake would fail the
    // comparison too. The full name has been rebuilt from the new type, model and mark.
    QCOMPARE(m_db->select(u"select TYPE, MARK, MODNAME, AYEAR, COLNAME, DEL, FULLNAME from AUTO"_s),
             (QList<QVariantList>{{2, 4, 4, 1, u"Чёрный"_s, 1, u"А123ВС77 Грузовой Benz Mercedes"_s}}));
}

// Zero and NULL both turn into one hour; a fraction such as 0.5 is a real value and must not be
// rounded up to it.
void TestLists::serviceHoursNeverZero_data()
{
    QTest::addColumn<QVariant>("hours");
    QTest::addColumn<double>("stored");
    QTest::newRow("zero") << QVariant(0.0) << 1.0;
    QTest::newRow("null") << null() << 1.0;
    QTest::newRow("half") << QVariant(0.5) << 0.5;
}

// Saves the same hours twice, as an insert and as an update of that row, because the replacement
// has to work on both paths.
void TestLists::serviceHoursNeverZero()
{
    QFETCH(QVariant, hours);
    QFETCH(double, stored);
    const int id = m_db->callId(u"spServEdit"_s,
                                {null(), u"Балансировка"_s, null(), null(), null(), hours, 250.0, null()});
    // Read through the Open procedure after the insert and from the table itself after the update,
    // so the stored value is shown to be right and not merely corrected on display.
    QCOMPARE(m_db->scalar(u"select HOURS from spServOpen where ID = ?"_s, {id}).toDouble(), stored);
    QCOMPARE(
        m_db->callId(u"spServEdit"_s, {id, u"Балансировка"_s, null(), null(), null(), hours, 250.0, null()}),
        id);
    QCOMPARE(m_db->scalar(u"select HOURS from SERV where ID = ?"_s, {id}).toDouble(), stored);
}

// NULL and a name made of spaces count as the same thing, a missing name, and get the same
// refusal.
void TestLists::materialSaveRefusals_data()
{
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("quantity");
    QTest::addColumn<QString>("exception");
    QTest::addColumn<QString>("message");
    QTest::newRow("null-name") << null() << QVariant(0) << u"MAT_HAS_NAME"_s
                               << u"Материал должен иметь название"_s;
    QTest::newRow("blank-name") << QVariant(u"   "_s) << QVariant(0) << u"MAT_HAS_NAME"_s
                                << u"Материал должен иметь название"_s;
}

// A blank material may exist without a name, as Empty creates it, but it cannot be saved without
// one. The refusal has to come from Edit and must leave the blank row as it was.
void TestLists::materialSaveRefusals()
{
    QFETCH(QVariant, name);
    QFETCH(QVariant, quantity);
    QFETCH(QString, exception);
    QFETCH(QString, message);
    const int id = m_db->callId(u"spMatEmpty"_s);
    const QString row = u"select * from MAT where ID = ?"_s;
    // Taken after Empty and before Edit. It selects all columns, so the row version is compared
    // too: a refused save must leave it at 0.
    const auto blank = m_db->select(row, {id});
    // The quantity is the sixth of eleven arguments: the identifier, the name and three NULLs come
    // before it and five NULLs after it.
    QVERIFY_REFUSED(
        m_db->call(u"spMatEdit"_s, QVariantList{id, name} + nulls(3) + QVariantList{quantity} + nulls(5)),
        exception, message);
    QCOMPARE(m_db->select(row, {id}), blank);
}

// Supplies the program's main for this class. The moc output is included below because the class
// with Q_OBJECT is defined in this source file and not in a header, so its generated code must be
// compiled where the definition is visible.
QUILL_TEST_GUILESS_MAIN(TestLists)
#include "tst_procedures_lists.moc"
