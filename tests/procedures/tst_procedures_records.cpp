// What Edit writes and Open gives back, column by column, and the record rules of
// customers, vehicles, materials, services and employees.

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

// A fixed moment in whole seconds, so the comparison depends neither on the clock nor on how
// fractions of a second are stored.
const QDateTime kWhen(QDate(2024, 5, 17), QTime(14, 25, 0));

} // namespace

// Every data row runs on its own database, created in init and released in cleanup. The tests save
// through the Edit procedures and read back through the Open ones or straight from the tables, and
// the fixed IDs they insert cannot clash between rows.
class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_db = std::make_unique<ProcDb>(); }
    void cleanup() { m_db.reset(); }

    void editThenOpenGivesValuesBack_data();
    void editThenOpenGivesValuesBack();
    void shortCustomerEditKeepsOtherColumns();
    void ambiguousNaturalKeyWritesNothing_data();
    void ambiguousNaturalKeyWritesNothing();
    void customerRequisites_data();
    void customerRequisites();
    void vehicleEditByPlateKeepsDeletedFlag();
    void serviceHoursNeverZero_data();
    void serviceHoursNeverZero();
    void materialSaveRefusals_data();
    void materialSaveRefusals();

private:
    std::unique_ptr<ProcDb> m_db;
};

void TestRecords::editThenOpenGivesValuesBack_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("empty");
    QTest::addColumn<QString>("edit");
    // The placeholder receives the ID that the Empty procedure returned.
    QTest::addColumn<QString>("open");          // a select of the Open procedure with "where ID = ?"
    QTest::addColumn<QVariantList>("values");   // after OLD_ID, in column order
    // Needed only where Open gives back something other than what Edit was sent; an empty list
    // stands for the same values.
    QTest::addColumn<QVariantList>("expected"); // after ID; empty: as values

    // Builds a row for the families whose three procedures share a stem: "spMark" gives
    // spMarkEmpty, spMarkEdit and a select from spMarkOpen. A family with another name for any of
    // them, or with different values on reading, needs a row written out.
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
    // Written out because its values are read through spOStateMain instead of a procedure ending
    // in Open.
    QTest::newRow("spOState") << QStringList{} << u"spOStateEmpty"_s << u"spOStateEdit"_s
                              << u"select * from spOStateMain where ID = ?"_s
                              << QVariantList{u"Ждёт клиента"_s} << QVariantList{};
    QTest::newRow("spActions") << QStringList{} << u"spActionsEmpty"_s << u"spActionsEdit"_s
                               << u"select * from spActionsOpen where ID = ?"_s
                               << QVariantList{u"Отчёт"_s, u"ReportFM.frmReport"_s} << QVariantList{};
    // The second value is sent to Edit, yet Open must return null in its place, so this row needs
    // its own expected list.
    QTest::newRow("spUsers") << QStringList{} << u"spUsersEmpty"_s << u"spUsersEdit"_s
                             << u"select * from spUsersOpen where ID = ?"_s
                             << QVariantList{u"Кассир"_s, u"0cc175b9"_s, 2, u"Кассиров К.К."_s, kWhen, 2}
                             << QVariantList{u"Кассир"_s, null(), 2, u"Кассиров К.К."_s, kWhen, 2};

    QVariantList cust;
    // Twenty different texts, so two swapped columns cannot pass unnoticed.
    for (int i = 1; i <= 20; ++i)
        cust.append(u"значение %1"_s.arg(i));
    // The card number is text and must keep its leading zeros. With these three the list has 23
    // values, 24 arguments counting OLD_ID.
    cust << 7 << 350.5 << u"00000042"_s;
    QTest::newRow("spCust") << QStringList{} << u"spCustEmpty"_s << u"spCustEdit"_s
                            << u"select * from spCustOpen where ID = ?"_s << cust << QVariantList{};
    // The last value sent must be ignored: Open returns a full name made of the plate and the
    // names behind the lookup IDs. The plate itself comes back in the small letters it was typed
    // in.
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
                                            u"не записывается"_s}
                            << QVariantList{1,
                                            2,
                                            3,
                                            u"а123вс77"_s,
                                            4,
                                            u"XW8ZZZ"_s,
                                            u"Передний"_s,
                                            u"Серый"_s,
                                            u"а123вс77 Легковой Ducato Skoda"_s};
    // The values refer to category 100 and producer 100, so setup has to insert both first. The
    // quantity of 12 is sent but must come back as null.
    QTest::newRow("spMat") << QStringList{u"insert into CMAT (ID, CMATNAME) values (100, 'Масла')"_s,
                                          u"insert into PROD (ID, PRODNAME) values (100, 'Автодеталь')"_s}
                           << u"spMatEmpty"_s << u"spMatEdit"_s << u"select * from spMatOpen where ID = ?"_s
                           << QVariantList{u"Масло 5W40"_s, 100, u"М-5W40"_s, u"3001"_s,        12,
                                           1450.5,          100, 3,           u"канистра 4 л"_s}
                           // The stock is the stock lines' to move: the blank row has none.
                           << QVariantList{u"Масло 5W40"_s, 100, u"М-5W40"_s, u"3001"_s,        null(),
                                           1450.5,          100, 3,           u"канистра 4 л"_s};
    // Saved by the same Edit as the row above but read through spMatDialog. Producer and note are
    // sent as null here, so only the category has to be set up.
    QTest::newRow("spMatDialog") << QStringList{u"insert into CMAT (ID, CMATNAME) values (100, 'Масла')"_s}
                                 << u"spMatEmpty"_s << u"spMatEdit"_s
                                 << u"select * from spMatDialog where ID = ?"_s
                                 << QVariantList{u"Масло 5W40"_s, 100,    u"М-5W40"_s, u"3001"_s, 12,
                                                 1450.5,          null(), 3,           null()}
                                 << QVariantList{u"Масло 5W40"_s, 100,    u"М-5W40"_s, u"3001"_s, null(),
                                                 1450.5,          null(), 3,           null()};
    // The 0.5 hours must come back as sent; the replacement of zero and null hours has its own
    // test below.
    QTest::newRow("spServ") << QStringList{u"insert into CSERV (ID, CSERVNAME) values (100, 'Шиномонтаж')"_s}
                            << u"spServEmpty"_s << u"spServEdit"_s
                            << u"select * from spServOpen where ID = ?"_s
                            << QVariantList{u"Балансировка"_s, u"Б-001"_s, u"2001"_s, 100, 0.5, 250.0,
                                            u"за колесо"_s}
                            << QVariantList{};
    // The date, the two percentages and the lookup IDs sit between texts, so a shifted column
    // would also show as a change of type.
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

void TestRecords::editThenOpenGivesValuesBack()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, empty);
    QFETCH(QString, edit);
    QFETCH(QString, open);
    QFETCH(QVariantList, values);
    QFETCH(QVariantList, expected);
    // An empty list means that Open must return exactly what was sent.
    if (expected.isEmpty())
        expected = values;

    // Runs before the blank row is made, so the lookup rows exist by the time Edit refers to them.
    for (const QString &sql : setup)
        m_db->exec(sql);
    // The card's path: a blank row, then Edit with the row's identifier and its values.
    const int id = m_db->callId(empty);
    // Getting the same ID back shows that Edit filled the blank row rather than inserting another.
    QCOMPARE(m_db->callId(edit, QVariantList{id} + values), id);
    const auto rows = m_db->select(open, {id});
    QCOMPARE(rows.size(), 1);
    // The list holds the ID, the values and the version, which makes two more than expected: 11
    // columns for the 9 values of spAuto. Checking this first keeps the indexing below in range.
    QVariantList row = rows[0];
    // Every family lists its row version last: 1 after the one save.
    QCOMPARE(row.size(), expected.size() + 2);
    // Removed from the row as it is checked, which leaves the ID followed by the values.
    QCOMPARE(row.takeLast(), QVariant(1));
    QCOMPARE(row.size(), expected.size() + 1);
    QCOMPARE(row[0].toInt(), id);
    // Offset by one because element 0 is the ID. The column number in the message counts from the
    // first value after it.
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(sameValue(row[i + 1], expected[i]),
                 qPrintable(u"column %1: got %2, expected %3"_s.arg(i + 1).arg(describe({row[i + 1]}),
                                                                               describe({expected[i]}))));
}

void TestRecords::shortCustomerEditKeepsOtherColumns()
{
    // A null identifier with a new name creates the customer. The 17 nulls reach the last
    // parameter: 6 arguments, 17 nulls and the card number make 24.
    const int id =
        m_db->callId(u"spCustEdit"_s, QVariantList{null(), u"Иванов И.И."_s, u"+7 900"_s, u"Тверь"_s,
                                                   u"12-34-56"_s, u"ivanov@example.ru"_s} +
                                          nulls(17) + QVariantList{u"0042"_s});
    // No identifier is given, so the customer is found by name alone. The short form carries phone
    // and address; home phone, e-mail and card number must survive it.
    QCOMPARE(m_db->callId(u"spCustEdit2"_s, {null(), u"Иванов И.И."_s, u"+7 911"_s, u"Москва"_s}), id);
    QCOMPARE(
        m_db->select(
            u"select CUSTNAME, MOBI_PHONE, ADDRESS, HOME_PHONE, EMAILS, CARDNUMBER from CUST where ID = ?"_s,
            {id}),
        (QList<QVariantList>{
            {u"Иванов И.И."_s, u"+7 911"_s, u"Москва"_s, u"12-34-56"_s, u"ivanov@example.ru"_s, u"0042"_s}}));
    // Another name is another customer; the match is exact, letter case included.
    const int other = m_db->callId(u"spCustEdit2"_s, {null(), u"ИВАНОВ И.И."_s, null(), null()});
    // The letters are the same but in capitals, so this must create a customer and not update the
    // first one.
    QVERIFY(other != id);
    // Three in all: the requisites row of a new database and the two customers saved here.
    QCOMPARE(m_db->count(u"select count(*) from CUST"_s), 3);
}

void TestRecords::ambiguousNaturalKeyWritesNothing_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("refusal"); // what the error's message holds

    // Same name, different phones: a lookup by name finds two rows and cannot choose one.
    const QStringList twoCustomers{
        u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (100, 'Иванов', '1')"_s,
        u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (101, 'Иванов', '2')"_s};
    // "singleton" is part of Firebird's own message when a select meant for one row finds several;
    // the procedure adds no wording of its own here.
    QTest::newRow("cust") << twoCustomers << u"spCustEdit"_s
                          << (QVariantList{null(), u"Иванов"_s, u"3"_s} + nulls(21)) << u"CUST"_s
                          << u"singleton"_s;
    // The identifier is 0 here, not null, and must lead to the lookup by name just the same.
    QTest::newRow("cust-short") << twoCustomers << u"spCustEdit2"_s
                                << QVariantList{0, u"Иванов"_s, u"3"_s, null()} << u"CUST"_s
                                << u"singleton"_s;
    // A shared plate is refused in the user's words, naming both vehicles.
    QTest::newRow("auto") << QStringList{u"insert into AUTO (ID, REG, VIN) values (100, 'А123ВС77', '1')"_s,
                                         u"insert into AUTO (ID, REG, VIN) values (101, 'А123ВС77', '2')"_s}
                          << u"spAutoEdit"_s
                          << (nulls(4) + QVariantList{u"А123ВС77"_s, null(), u"3"_s} + nulls(3)) << u"AUTO"_s
                          << u"Госномер «А123ВС77» записан у двух автомобилей: «А123ВС77» (код 100, VIN 1) и "
                             "«А123ВС77» (код 101, VIN 2)"_s;
    // One insert is enough for an ambiguous name, because a new database already has a Skoda among
    // its marks.
    QTest::newRow("mark") << QStringList{u"insert into MARK (ID, MARKNAME) values (100, 'Skoda')"_s}
                          << u"spMarkEdit"_s << QVariantList{null(), u"Skoda"_s} << u"MARK"_s
                          << u"singleton"_s;
}

void TestRecords::ambiguousNaturalKeyWritesNothing()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, edit);
    QFETCH(QVariantList, args);
    QFETCH(QString, table);
    QFETCH(QString, refusal);
    for (const QString &sql : setup)
        m_db->exec(sql);
    // The whole table is compared, in ID order, so an added row and a changed column are both
    // noticed.
    const QString all = u"select * from %1 order by ID"_s.arg(table);
    const auto before = m_db->select(all);
    // Catches the database error and hands it back, so the test can look at its message and then
    // at the table.
    const auto refused = quill::test::failure([&] { m_db->call(edit, args); });
    // Has to come before the message is read: QVERIFY leaves the function on failure, so an empty
    // optional is never dereferenced.
    QVERIFY(refused.has_value());
    // Compares without letter case and by part of the text, since the server's message holds more
    // than the word looked for.
    QVERIFY2(refused->message().contains(refusal, Qt::CaseInsensitive), qPrintable(refused->message()));
    QCOMPARE(m_db->select(all), before);
}

void TestRecords::customerRequisites_data()
{
    // These are QVariant columns because a missing number is passed as null, which a QString
    // column could not tell from an empty text.
    QTest::addColumn<QVariant>("inn");
    QTest::addColumn<QVariant>("kpp");
    QTest::addColumn<QVariant>("innKpp");
    // Both numbers present are joined with a slash: 7701234567 and 770101001 give
    // 7701234567/770101001.
    QTest::newRow("both") << QVariant(u"7701234567"_s) << QVariant(u"770101001"_s)
                          << QVariant(u"7701234567/770101001"_s);
    // With one number missing the joined value is null as a whole, not the other number with a
    // loose slash.
    QTest::newRow("no-kpp") << QVariant(u"7701234567"_s) << null() << null();
    QTest::newRow("no-inn") << null() << QVariant(u"770101001"_s) << null();
}

void TestRecords::customerRequisites()
{
    QFETCH(QVariant, inn);
    QFETCH(QVariant, kpp);
    QFETCH(QVariant, innKpp);
    // Changes the requisites row that every new database has under ID 1; the other columns keep
    // their starting values, which the list below spells out.
    m_db->exec(u"update CUST set INN = ?, KPP = ? where ID = 1"_s, {inn, kpp});
    const auto rows = m_db->select(u"select * from spCustOpen2(1)"_s);
    QCOMPARE(rows.size(), 1);
    // In the order of the procedure's columns. The seventh is the joined pair of numbers, the only
    // one that varies between rows.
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
    // Compared first so that the loop cannot index past the end of the row.
    QCOMPARE(rows[0].size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        QVERIFY2(sameValue(rows[0][i], expected[i]), qPrintable(describe({rows[0][i]})));
    // An unknown customer must give no row at all, rather than one row of nulls.
    QCOMPARE(m_db->count(u"select count(*) from spCustOpen2(999)"_s), 0);
}

void TestRecords::vehicleEditByPlateKeepsDeletedFlag()
{
    // The vehicle is already flagged deleted, and its plate is the only thing the save below has
    // in common with it.
    m_db->exec(u"insert into AUTO (ID, TYPE, REG, DEL) values (100, 1, 'А123ВС77', 1)"_s);
    // The identifier is null, so the plate decides. The returned 100 shows that the flagged
    // vehicle was found and used again.
    QCOMPARE(m_db->callId(u"spAutoEdit"_s,
                          {null(), 2, 4, 4, u"А123ВС77"_s, 1, null(), null(), u"Чёрный"_s, null()}),
             100);
    // There is no where clause, so a second vehicle would fail the comparison too. Type, mark,
    // model, year and colour are the new ones, the full name is rebuilt from them, and DEL is
    // still 1.
    QCOMPARE(m_db->select(u"select TYPE, MARK, MODNAME, AYEAR, COLNAME, DEL, FULLNAME from AUTO"_s),
             (QList<QVariantList>{{2, 4, 4, 1, u"Чёрный"_s, 1, u"А123ВС77 Грузовой Benz Mercedes"_s}}));
}

// Zero and null both become 1, while a fraction such as 0.5 is left alone, so the rule must not
// round or raise small values.
void TestRecords::serviceHoursNeverZero_data()
{
    QTest::addColumn<QVariant>("hours");
    QTest::addColumn<double>("stored");
    QTest::newRow("zero") << QVariant(0.0) << 1.0;
    QTest::newRow("null") << null() << 1.0;
    QTest::newRow("half") << QVariant(0.5) << 0.5;
}

void TestRecords::serviceHoursNeverZero()
{
    QFETCH(QVariant, hours);
    QFETCH(double, stored);
    // The first save has no identifier and creates the service; the second, below, updates it by
    // ID. The rule on hours has to hold on both ways in.
    const int id = m_db->callId(u"spServEdit"_s,
                                {null(), u"Балансировка"_s, null(), null(), null(), hours, 250.0, null()});
    // Read through Open here and from the table after the second save, so the stored value itself
    // is covered and not just what Open displays.
    QCOMPARE(m_db->scalar(u"select HOURS from spServOpen where ID = ?"_s, {id}).toDouble(), stored);
    QCOMPARE(
        m_db->callId(u"spServEdit"_s, {id, u"Балансировка"_s, null(), null(), null(), hours, 250.0, null()}),
        id);
    QCOMPARE(m_db->scalar(u"select HOURS from SERV where ID = ?"_s, {id}).toDouble(), stored);
}

void TestRecords::materialSaveRefusals_data()
{
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("quantity");
    QTest::addColumn<QString>("exception");
    QTest::addColumn<QString>("message");
    // The quantity is a valid 0 in both rows, which leaves the name as the only reason to refuse.
    QTest::newRow("null-name") << null() << QVariant(0) << u"MAT_HAS_NAME"_s
                               << u"Материал должен иметь название"_s;
    // Three spaces count as no name, so a test for null or an empty text alone would let this one
    // through.
    QTest::newRow("blank-name") << QVariant(u"   "_s) << QVariant(0) << u"MAT_HAS_NAME"_s
                                << u"Материал должен иметь название"_s;
}

void TestRecords::materialSaveRefusals()
{
    QFETCH(QVariant, name);
    QFETCH(QVariant, quantity);
    QFETCH(QString, exception);
    QFETCH(QString, message);
    // The blank row comes first, as on the card; it may exist without a name, and the refusal
    // applies once Edit tries to save it.
    const int id = m_db->callId(u"spMatEmpty"_s);
    const QString row = u"select * from MAT where ID = ?"_s;
    // Kept for comparison after the refusal, when the row must still be as blank as it was.
    const auto blank = m_db->select(row, {id});
    // Ten arguments in Edit's order: ID, name, three nulls, quantity, four nulls. The quantity has
    // to stay in sixth place.
    QVERIFY_REFUSED(
        m_db->call(u"spMatEdit"_s, QVariantList{id, name} + nulls(3) + QVariantList{quantity} + nulls(4)),
        exception, message);
    // The refused save must not have written part of the row.
    QCOMPARE(m_db->select(row, {id}), blank);
}

QUILL_TEST_GUILESS_MAIN(TestRecords)
#include "tst_procedures_records.moc"
