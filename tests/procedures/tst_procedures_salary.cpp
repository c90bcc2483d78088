// Salaries: what an employee earns from the lines of closed orders, what is paid, and the
// debt list that joins both per employee; the payment list and its numbering.

#include "ProcFixture.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::at;
using quill::test::null;
using quill::test::nulls;
using quill::test::ProcDb;

class TestSalary : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_db = std::make_unique<ProcDb>();
        m_db->exec(u"insert into SERV (ID, SERVNAME, COST, HOURS) values (1, 'Работа', 1000, 1)"_s);
        m_db->exec(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Товар', 250, 100)"_s);
    }
    void cleanup() { m_db.reset(); }

    void earnedLessPaid();
    void whichOrdersCount_data();
    void whichOrdersCount();
    void everyEmployeeOnce();
    void eachMasterHisOwnLines_data();
    void eachMasterHisOwnLines();
    void settledPayStays_data();
    void settledPayStays();
    void paymentList_data();
    void paymentList();
    void paymentNumberingAndDates();

private:
    void employee(int id, const QVariant &percServ, const QVariant &percMat, const QString &name = {})
    {
        m_db->exec(u"insert into EMPLS (ID, EMPLNAME, PERCSERV, PERCMAT) values (?, ?, ?, ?)"_s,
                   {id, name.isEmpty() ? u"Мастер %1"_s.arg(id) : name, percServ, percMat});
    }
    // An order in a state since a moment, with a service line of 1000 and a material line
    // of 2 x 250 = 500, both by the employee.
    int order(int state, const QVariant &since, const QVariant &employee)
    {
        const int id = m_db->callId(u"spOrderEmpty"_s);
        QVariantList s = nulls(12);
        s[1] = id;
        s[2] = 1;
        s[3] = 1.0;
        s[11] = employee;
        m_db->call(u"spOrdServEdit"_s, s);
        QVariantList m = nulls(12);
        m[1] = id;
        m[2] = 1;
        m[3] = 2;
        m[11] = employee;
        m_db->call(u"spOrdMatEdit"_s, m);
        m_db->exec(u"update ORDERS set IDSTATUS = ? where ID = ?"_s, {state, id});
        m_db->exec(u"update ORDERS set STATUS_DATE = ? where ID = ?"_s, {since, id});
        return id;
    }
    // A line of the order by the employee: a service of its hours and discount (the service
    // costs 1000 an hour), or a material of its count and discount (250 each).
    void serviceLine(int order, double hours, double discount, const QVariant &employee)
    {
        QVariantList s = nulls(12);
        s[1] = order;
        s[2] = 1;
        s[3] = hours;
        s[9] = discount;
        s[11] = employee;
        m_db->call(u"spOrdServEdit"_s, s);
    }
    void materialLine(int order, int count, double discount, const QVariant &employee)
    {
        QVariantList m = nulls(12); // the unit (4) left to the material's
        m[1] = order;
        m[2] = 1;
        m[3] = count;
        m[9] = discount;
        m[11] = employee;
        m_db->call(u"spOrdMatEdit"_s, m);
    }
    void salary(const QVariant &employee, double sum, const QDateTime &when)
    {
        const int id = m_db->callId(u"spSalaryEmpty"_s);
        m_db->call(u"spSalaryEdit"_s, {id, null(), when, employee, sum, null()});
    }
    QList<QVariantList> owed(const QVariant &up, const QVariant &to)
    {
        return m_db->select(u"select IDEMPL_LKP_EMPL_F_EMPLNAME, SUMM, ID, PAY_DATE from spSalaryMain(?, ?)"
                            " order by 1"_s,
                            {up, to});
    }

    std::unique_ptr<ProcDb> m_db;
};

void TestSalary::earnedLessPaid()
{
    employee(11, 10.0, 10.0);
    order(6, at(2024, 3, 15, 12), 11);
    const QDate up(2024, 3, 1), to(2024, 3, 31);

    const auto detail = m_db->select(u"select * from spOrdersDetail(?, ?) order by COMMENT"_s, {up, to});
    QCOMPARE(detail.size(), 2);
    QCOMPARE_ROW(detail[0], (QVariantList{null(), null(), to.startOfDay(), 11, 50.0, u"MAT"_s}));
    QCOMPARE_ROW(detail[1], (QVariantList{null(), null(), to.startOfDay(), 11, 100.0, u"SERV"_s}));
    QCOMPARE_ROW(owed(up, to).value(0), (QVariantList{11, 150.0, null(), null()}));

    salary(11, 200.0, at(2024, 3, 20, 10));
    QCOMPARE_ROW(m_db->select(u"select * from spSalaryDetail(?, ?)"_s, {up, to}).value(0),
                 (QVariantList{null(), 11, 200.0}));
    QCOMPARE_ROW(owed(up, to).value(0), (QVariantList{11, -50.0, null(), null()}));
    // Nothing is carried over: the next month owes nothing.
    QCOMPARE_ROW(owed(QDate(2024, 4, 1), QDate(2024, 4, 30)).value(0),
                 (QVariantList{11, 0.0, null(), null()}));
}

void TestSalary::whichOrdersCount_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QVariant>("since");
    QTest::addColumn<QVariant>("up");
    QTest::addColumn<QVariant>("to");
    QTest::addColumn<double>("earned");

    const QVariant up = QDate(2024, 3, 1), to = QDate(2024, 3, 31);
    QTest::newRow("closed-on-the-last-evening")
        << 6 << QVariant(at(2024, 3, 31, 23, 59)) << up << to << 150.0;
    QTest::newRow("closed-on-the-first-morning") << 6 << QVariant(at(2024, 3, 1)) << up << to << 150.0;
    QTest::newRow("closed-at-the-next-midnight") << 6 << QVariant(at(2024, 4, 1)) << up << to << 150.0;
    QTest::newRow("closed-the-next-morning") << 6 << QVariant(at(2024, 4, 1, 9)) << up << to << 0.0;
    QTest::newRow("closed-the-month-before") << 6 << QVariant(at(2024, 2, 29, 23, 59)) << up << to << 0.0;
    QTest::newRow("ready-not-closed") << 5 << QVariant(at(2024, 3, 15)) << up << to << 0.0;
    QTest::newRow("closed-without-date") << 6 << null() << up << to << 0.0;
    QTest::newRow("no-bounds") << 6 << QVariant(at(2019, 7, 1)) << null() << null() << 150.0;
    QTest::newRow("no-bounds-ready") << 5 << QVariant(at(2019, 7, 1)) << null() << null() << 0.0;
}

void TestSalary::whichOrdersCount()
{
    QFETCH(int, state);
    QFETCH(QVariant, since);
    QFETCH(QVariant, up);
    QFETCH(QVariant, to);
    QFETCH(double, earned);

    employee(11, 10.0, 10.0);
    order(state, since, 11);
    QCOMPARE_ROW(owed(up, to).value(0).mid(0, 2), (QVariantList{11, earned}));
    QCOMPARE(m_db->count(u"select count(*) from spOrdersDetail(?, ?)"_s, {up, to}), earned > 0 ? 2 : 0);
}

void TestSalary::everyEmployeeOnce()
{
    employee(11, 10.0, 10.0);   // earns and is paid
    employee(12, 20.0, 0.0);    // earns only
    employee(13, 10.0, 10.0);   // is paid only
    employee(14, 10.0, 10.0);   // neither
    employee(15, null(), 10.0); // no service percentage: its service line earns nothing
    m_db->exec(u"update EMPLS set IDESTAT = 2 where ID = 14"_s); // dismissed, still listed
    const QDateTime inside = at(2024, 3, 10, 12);
    order(6, inside, 11);
    order(6, inside, 11);
    order(6, inside, 12);
    order(6, inside, 15);
    order(6, inside, null()); // lines without an employee earn nothing for anybody
    salary(11, 100.0, inside);
    salary(13, 40.0, inside);
    salary(13, 60.0, inside);
    salary(null(), 500.0, inside);       // without an employee: nobody's debt changes
    salary(11, 1000.0, at(2024, 4, 10)); // outside the period

    const auto rows = owed(QDate(2024, 3, 1), QDate(2024, 3, 31));
    QCOMPARE(rows.size(), 5);
    const QList<QVariantList> expected{
        {11, 300.0 - 100.0}, {12, 200.0 + 0.0}, {13, -100.0}, {14, 0.0}, {15, 50.0}};
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE_ROW(rows[i].mid(0, 2), expected[i]);

    // The debts are spOrdersDetail's earnings less spSalaryDetail's payments, per employee.
    const auto derived =
        m_db->select(u"select E.ID, coalesce((select sum(D.SUMM) from spOrdersDetail(?, ?) D"
                     " where D.IDEMPL_LKP_EMPL_F_EMPLNAME = E.ID), 0) - coalesce((select P.SUMM from "
                     "spSalaryDetail(?, ?) P"
                     " where P.IDEMPL_LKP_EMPL_F_EMPLNAME = E.ID), 0) from EMPLS E order by 1"_s,
                     {QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 3, 1), QDate(2024, 3, 31)});
    QCOMPARE(derived.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE_ROW(rows[i].mid(0, 2), derived[i]);

    const auto paid =
        m_db->select(u"select IDEMPL_LKP_EMPL_F_EMPLNAME, SUMM from spSalaryDetail(?, ?) order by 1"_s,
                     {QDate(2024, 3, 1), QDate(2024, 3, 31)});
    QCOMPARE(paid.size(), 3);
    QCOMPARE_ROW(paid[0], (QVariantList{null(), 500.0}));
    QCOMPARE(m_db->count(u"select count(*) from spOrdersDetail(?, ?) where IDEMPL_LKP_EMPL_F_EMPLNAME = 15"
                         " and SUMM is null"_s,
                         {QDate(2024, 3, 1), QDate(2024, 3, 31)}),
             1);
}

void TestSalary::eachMasterHisOwnLines_data()
{
    // Each row: the service line's hours and discount, the material line's count and
    // discount, for each of the two masters; what each is owed.
    QTest::addColumn<QVariantList>("lines11"); // hours, discount, count, discount; 0 hours or count: no line
    QTest::addColumn<QVariantList>("lines12");
    QTest::addColumn<double>("owed11");
    QTest::addColumn<double>("owed12");
    // 11 earns 12,5 % of services and 3 % of materials; 12 earns 20 % and 7,5 %.
    // 11: 1 250 less 3 % = 1 212,50 -> 151,5625 -> 151,56; 3 x 250 = 750 -> 22,50.
    // 12: 500 -> 100,00; 250 less 10 % = 225 -> 16,875 -> 16,88.
    QTest::newRow("a-service-and-a-material-each")
        << QVariantList{1.25, 3.0, 3, 0.0} << QVariantList{0.5, 0.0, 1, 10.0} << 151.56 + 22.5
        << 100.0 + 16.88;
    // 11 only a material line (never paid before the lines had their own master), 12 only a service.
    QTest::newRow("one-material-one-service")
        << QVariantList{0.0, 0.0, 3, 0.0} << QVariantList{0.5, 0.0, 0, 0.0} << 22.5 << 100.0;
}

// One closed order with lines of two masters: each is owed his own percentage of his own
// service and material lines, to the kopeck, in the detail and in the debt list alike.
void TestSalary::eachMasterHisOwnLines()
{
    QFETCH(QVariantList, lines11);
    QFETCH(QVariantList, lines12);
    QFETCH(double, owed11);
    QFETCH(double, owed12);
    employee(11, 12.5, 3.0);
    employee(12, 20.0, 7.5);
    const int id = m_db->callId(u"spOrderEmpty"_s);
    for (const auto &[empl, lines] : {std::pair{11, lines11}, std::pair{12, lines12}}) {
        if (lines[0].toDouble() > 0)
            serviceLine(id, lines[0].toDouble(), lines[1].toDouble(), empl);
        if (lines[2].toInt() > 0)
            materialLine(id, lines[2].toInt(), lines[3].toDouble(), empl);
    }
    m_db->exec(u"update ORDERS set IDSTATUS = 6 where ID = ?"_s, {id});
    m_db->exec(u"update ORDERS set STATUS_DATE = ? where ID = ?"_s, {at(2024, 3, 15, 12), id});
    const QDate up(2024, 3, 1), to(2024, 3, 31);

    const auto rows = owed(up, to);
    QCOMPARE(rows.size(), 2);
    QCOMPARE_ROW(rows[0].mid(0, 2), (QVariantList{11, owed11}));
    QCOMPARE_ROW(rows[1].mid(0, 2), (QVariantList{12, owed12}));
    // The detail: one row per line, each of its own master, material and service alike.
    const auto detail = m_db->select(u"select IDEMPL_LKP_EMPL_F_EMPLNAME, sum(SUMM), count(*) from "
                                     "spOrdersDetail(?, ?) group by 1 order by 1"_s,
                                     {up, to});
    QCOMPARE(detail.size(), 2);
    QCOMPARE(detail[0].value(1).toDouble(), owed11);
    QCOMPARE(detail[1].value(1).toDouble(), owed12);
    const auto linesOf = [](const QVariantList &l) {
        return int(l[0].toDouble() > 0) + int(l[2].toInt() > 0);
    };
    QCOMPARE(detail[0].value(2).toInt(), linesOf(lines11));
    QCOMPARE(detail[1].value(2).toInt(), linesOf(lines12));
}

void TestSalary::settledPayStays_data()
{
    QTest::addColumn<int>("state"); // of the order when the percentages change
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");

    // Service line 1000 x 12.5 % = 125.00, material line 500 x 7.3 % = 36.50.
    QTest::newRow("closed-keeps-its-pay") << 6 << 161.5 << 161.5;
    // Closed only after the change: settled with the percentages of its close.
    QTest::newRow("closed-after-the-change") << 5 << 0.0 << 300.0 + 25.0;
}

void TestSalary::settledPayStays()
{
    QFETCH(int, state);
    QFETCH(double, before);
    QFETCH(double, after);
    employee(11, 12.5, 7.3);
    const int id = order(state, at(2024, 3, 15, 12), 11);
    const QDate up(2024, 3, 1), to(2024, 3, 31);
    const QString detail = u"select COMMENT, SUMM from spOrdersDetail(?, ?) order by COMMENT"_s;
    QCOMPARE_ROW(owed(up, to).value(0).mid(0, 2), (QVariantList{11, before}));
    if (state == 6)
        QCOMPARE(m_db->select(detail, {up, to}), (QList<QVariantList>{{u"MAT"_s, 36.5}, {u"SERV"_s, 125.0}}));

    m_db->exec(u"update EMPLS set PERCSERV = 30, PERCMAT = 5 where ID = 11"_s);
    if (state != 6) {
        m_db->exec(u"update ORDERS set IDSTATUS = 6 where ID = ?"_s, {id});
        m_db->exec(u"update ORDERS set STATUS_DATE = ? where ID = ?"_s, {at(2024, 3, 20), id});
    }
    QCOMPARE_ROW(owed(up, to).value(0).mid(0, 2), (QVariantList{11, after}));
    double detailed = 0;
    for (const auto &row : m_db->select(detail, {up, to}))
        detailed += row.value(1).toDouble();
    QCOMPARE(qRound64(detailed * 100), qRound64(after * 100));
}

void TestSalary::paymentList_data()
{
    QTest::addColumn<QVariantList>("args"); // F_DATE_UP, F_DATE_TO, F_EMPLNANE
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("every-payment") << QVariantList{null(), null(), null()} << QList<int>{1, 2, 3, 4, 5};
    QTest::newRow("march-whole-last-day")
        << QVariantList{QDate(2024, 3, 1), QDate(2024, 3, 31), null()} << QList<int>{1, 2, 5};
    QTest::newRow("name-lower-case") << QVariantList{null(), null(), u"%сидор%"_s} << QList<int>{2, 4, 5};
    QTest::newRow("name-wildcards") << QVariantList{null(), null(), u"%%"_s} << QList<int>{1, 2, 3, 4, 5};
}

void TestSalary::paymentList()
{
    QFETCH(QVariantList, args);
    QFETCH(QList<int>, expected);
    employee(11, null(), null(), u"Иванов И.И."_s);
    employee(12, null(), null(), u"СИДОРОВ С.С."_s);
    // ID, PAY_DATE, IDEMPL
    const QVariantList payments[] = {{1, at(2024, 3, 1), 11},
                                     {2, at(2024, 3, 31, 23, 59), 12},
                                     {3, at(2024, 4, 1, 8), 11},
                                     {4, at(2024, 2, 1), null()},
                                     {5, null(), 12}};
    for (const auto &p : payments) {
        m_db->exec(u"insert into SALARY (ID, IDEMPL, SUMM) values (?, ?, 10)"_s, {p[0], p[2]});
        m_db->exec(u"update SALARY set PAY_DATE = ? where ID = ?"_s, {p[1], p[0]});
    }
    QCOMPARE(m_db->ids(u"select ID from spSalaryOpen(?, ?, ?)"_s, args), expected);
}

void TestSalary::paymentNumberingAndDates()
{
    employee(11, null(), null());
    for (int i = 0; i < 2; ++i)
        m_db->callId(u"spSalaryEmpty"_s);
    const QDateTime before = m_db->engineNow();
    const int id = m_db->callId(u"spSalaryEmpty"_s);
    const QDateTime after = m_db->engineNow();
    QCOMPARE(id, 3);
    const QVariantList row =
        m_db->select(u"select * from spSalaryOpen(NULL, NULL, NULL) where ID = 3"_s).value(0);
    QCOMPARE(row.value(1).toString(), u"SAL-20003"_s);
    QVERIFY(row.value(2).toDateTime() >= before && row.value(2).toDateTime() <= after);

    // The card's row goes back by position; a date written afterwards stays.
    QVariantList edit = row;
    edit[1] = u"ЗП-март/Иванов"_s;
    edit[2] = at(2024, 3, 31, 17);
    edit[3] = 11;
    edit[4] = 35000.0;
    edit[5] = u"Аванс за март"_s;
    QCOMPARE(m_db->callId(u"spSalaryEdit"_s, edit), 3);
    edit[6] = edit[6].toInt() + 1; // the row's version, moved by the save
    QCOMPARE_ROW(m_db->select(u"select * from spSalaryOpen(NULL, NULL, NULL) where ID = 3"_s).value(0), edit);

    m_db->call(u"spSalaryDel"_s, {3});
    QCOMPARE(m_db->count(u"select count(*) from SALARY"_s), 2);
}

QUILL_TEST_GUILESS_MAIN(TestSalary)
#include "tst_procedures_salary.moc"
