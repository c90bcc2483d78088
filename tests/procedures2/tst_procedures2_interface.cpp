// The interface of the work-order, stock, cash-book and salary procedures as the windows,
// cards and the data module rely on it: exact signatures (cards pass Edit values by
// position, datasets bind their parameters by position), and every shared dataset of the
// data module opening with its lookups resolved.

#include "ProcFixture.h"
#include "TestMain.h"
#include "uDataDM.h"

#include <QTest>

using namespace Qt::StringLiterals;
using quill::DbError;
using quill::test::ProcDb;

namespace {

// A signature is one string, inputs, an arrow and outputs, and is compared as a whole. Spacing,
// type spelling and order therefore have to match what procedureSignature() renders.
const QString kEmpty = u"() -> (ID INTEGER)"_s;
const QString kDel = u"(ID INTEGER) -> ()"_s;
// Wraps the inputs of a list procedure and puts ID before its columns: open("AIDORDER INTEGER",
// "CNT INTEGER") gives "(AIDORDER INTEGER) -> (ID INTEGER, CNT INTEGER)". Empty inputs leave "()",
// as for a list that takes no parameter.
QString open(const QString &inputs, const QString &columns)
{
    return u'(' + inputs + u") -> (ID INTEGER, "_s + columns + u')';
}
// An edit takes OLD_ID first and then the columns in the order given here, and returns the ID.
// Sharing one column constant between open() and edit() is what holds a list and its card to the
// same order.
QString edit(const QString &columns)
{
    return u"(OLD_ID INTEGER, "_s + columns + u") -> (ID INTEGER)"_s;
}

// The %1 is the length of SYS_MOD_NAME, which differs between the two procedures: 50 where
// spOrderOpen returns it, 30 where spOrderEdit takes it. Both uses must call arg(), or the marker
// stays in the expected text.
const QString kOrderColumns =
    u"NUM VARCHAR(20), CREATE_DATE TIMESTAMP, STATUS_DATE TIMESTAMP, IDSTATUS_LKP_OSTATE_F_STATENAME "
    u"INTEGER, "
    "PSTATUS_LKP_PAYSTATE_F_STATUS INTEGER, SYS_IDCUST INTEGER, DLG_IDCUST VARCHAR(128), MOBI_PHONE "
    "VARCHAR(128), "
    "ADDRESS VARCHAR(1024), SYS_IDAUTO INTEGER, DLG_FULLNAME VARCHAR(128), TYPE_LKP_ATYPE_F_ATYPENAME "
    "INTEGER, "
    "MODEL_LKP_MODEL_F_MODNAME INTEGER, SYS_MOD_NAME VARCHAR(%1), MARK_LKP_MARK_F_MARKNAME INTEGER, REG "
    "VARCHAR(20), "
    "YEAR_LKP_AYEAR_F_AYEARNAME INTEGER, VIN VARCHAR(30), DRIVE VARCHAR(32), COLNAME VARCHAR(32), DISCOUNT "
    "FLOAT, "
    "RETURNZP INTEGER, GUARANTEE INTEGER, SUMORDER DOUBLE PRECISION, SUMPAY DOUBLE PRECISION, "
    "COMMENT VARCHAR(1024), SYS_CUST_VER INTEGER, SYS_AUTO_VER INTEGER, SYS_ROW_VER INTEGER"_s;
const QString kServColumns =
    u"SYS_IDORDER INTEGER, IDSERV_LKP_SERV_F_SERVNAME INTEGER, OHOURS FLOAT, HOURS FLOAT, COST DOUBLE "
    u"PRECISION, "
    "SUMM0 DOUBLE PRECISION, NDS FLOAT, OUTNDS DOUBLE PRECISION, DISCOUNT FLOAT, SUMM DOUBLE PRECISION, "
    "IDEMPL_LKP_EMPL_F_EMPLNAME INTEGER"_s;
// Has the shape of the service line's columns, but with one integer OCNT in place of OHOURS and
// HOURS. SYS_ROW_VER is added by the rows that use it.
const QString kMatColumns =
    u"SYS_IDORDER INTEGER, IDMAT_LKP_MAT_F_MATNAME INTEGER, OCNT INTEGER, COST DOUBLE PRECISION, "
    "SUMM0 DOUBLE PRECISION, NDS FLOAT, OUTNDS DOUBLE PRECISION, DISCOUNT FLOAT, SUMM DOUBLE PRECISION, "
    "IDEMPL_LKP_EMPL_F_EMPLNAME INTEGER"_s;
const QString kCustOrderColumns =
    u"NUM VARCHAR(20), CREATE_DATE TIMESTAMP, STATUS_DATE TIMESTAMP, STATUS_LKP_OSTATE_F_STATENAME INTEGER, "
    "PAYSTATUS_LKP_PAYSTATE_F_STATUS INTEGER, IDCUST_LKP_CUST_F_CUSTNAME INTEGER, FULLNAME VARCHAR(128), "
    "DEL INTEGER, COMMENT VARCHAR(1024), SUMORDER DOUBLE PRECISION, SUMPAY DOUBLE PRECISION"_s;
const QString kStoreColumns =
    u"SYS_IDSTOREMAT INTEGER, NUM VARCHAR(32), STATUS_LKP_PAYSTATUS_F_STATUS INTEGER, OPER_DATE TIMESTAMP, "
    "IDOTYPE_LKP_OTYPE_F_OTYPENAME INTEGER, SUPPORT VARCHAR(1024), COMMENT VARCHAR(1024), ARTICUL "
    "VARCHAR(64), "
    "SCODE VARCHAR(64), IDMAT_LKP_MAT_F_MATNAME INTEGER, QUANTITY FLOAT, PRICEBUY DOUBLE PRECISION, "
    "PRICESELL DOUBLE PRECISION, SUMMBUY DOUBLE PRECISION, SUMMSELL DOUBLE PRECISION, "
    "IDCUST_LKP_CUST_F_CUSTNAME INTEGER"_s;
const QString kStoreMatColumns =
    u"NUM VARCHAR(32), STATUS_LKP_PAYSTATUS_F_STATUS INTEGER, MATNAME VARCHAR(64), SYS_IDMAT INTEGER, "
    "ARTICUL VARCHAR(64), SCODE VARCHAR(64), QUANTITY FLOAT, PRICEBUY DOUBLE PRECISION, PRICESELL DOUBLE "
    "PRECISION, "
    "SUMMBUY DOUBLE PRECISION, SUMMSELL DOUBLE PRECISION"_s;
// Ends in a comma and a space because the two users go on differently: spPayOpen returns
// NAME_LKP_NAL_F_NAME as text, while spPayEdit takes NAL as an integer.
const QString kPayHead = u"PAYNUM VARCHAR(32), PAY_DATE TIMESTAMP, PTYPE_LKP_PAYTYPE_F_PAYNAME INTEGER, "
                         "PURPOSE_LKP_PURPOSE_F_PURPOSE INTEGER, IDCUST_LKP_CUST_F_CUSTNAME INTEGER, "
                         "IDOBJ_LKP_OBJECT_F_OBJNAME INTEGER, "
                         "OBJTEXT VARCHAR(100), SUMM DOUBLE PRECISION, "_s;
// The %1 stands for the type of NAME_LKP_NAL_F_NAME: VARCHAR(32) when spCustPayOpen returns it,
// INTEGER when spCustPayEdit takes it. The column keeps its name and place in both.
const QString kCustPayColumns =
    u"DEL INTEGER, PAYNUM VARCHAR(32), PAYDATE TIMESTAMP, PTYPE_LKP_PAYTYPE_F_PAYNAME INTEGER, "
    "PURPOSE_LKP_PURPOSE_F_PURPOSE INTEGER, IDOBJ_LKP_OBJECT_F_OBJNAME INTEGER, OBJTEXT VARCHAR(100), "
    "SUMM DOUBLE PRECISION, NAME_LKP_NAL_F_NAME %1, COMMENT VARCHAR(1024)"_s;
// Stands alone for spOrdersDetail and is followed by SYS_ROW_VER for spSalaryOpen and
// spSalaryEdit, so a column added here changes three expected signatures.
const QString kSalaryColumns =
    u"PAYNUM VARCHAR(32), PAY_DATE TIMESTAMP, IDEMPL_LKP_EMPL_F_EMPLNAME INTEGER, SUMM DOUBLE PRECISION, "
    "COMMENT VARCHAR(255)"_s;
// The two bounds of a period, the leading inputs of the lists that use this constant. spOrderOpen
// writes them out itself because F_IDORDER comes before them there.
const QString kPeriod = u"F_DATE_UP TIMESTAMP, F_DATE_TO TIMESTAMP"_s;

// The datasets of the data module over the procedures of this script's second half, and
// the report queries.
const char *const kDatasets[] = {
    "spCustOrderOpen", "spCustPayOpen",  "spRequisitsOpen", "spStoreOpen",  "spStoreMatOpen",
    "spOrdersOpen",    "spOrdPartsOpen", "spOrdServOpen",   "spOrdMatOpen", "spOrdMatServOpen",
    "spPayTypeOpen",   "spPurposeOpen",  "spPurposesOpen",  "spPayOpen",    "spObjectOpen",
    "spClientsOpen",   "spSalaryOpen",   "spSalaryMain",
};

} // namespace

// The signature and blank-row tests share the database in m_db. The dataset tests start a data
// module of their own, and the period test opens a fresh database for each data row because it
// inserts fixed identifiers.
class TestInterface : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_db = std::make_unique<ProcDb>(); }
    void cleanupTestCase() { m_db.reset(); }

    void signatures_data();
    void signatures();
    void emptyMakesABlankRowEachTime_data();
    void emptyMakesABlankRowEachTime();
    void catalogueBindsEveryParameter();
    void everyDatasetOpensAndLookupsResolve();
    void periodsMayEndOnTheLastDay_data();
    void periodsMayEndOnTheLastDay();

private:
    // Blank rows made by emptyMakesABlankRowEachTime() stay in this database, so a test that
    // counts rows here has to compare with a count taken beforehand.
    std::unique_ptr<ProcDb> m_db;
};

void TestInterface::signatures_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("expected");

    // The procedure's name serves as the row's name too, so a failure names the procedure without
    // further text.
    auto row = [](const char *name, const QString &sig) {
        QTest::newRow(name) << QString::fromLatin1(name) << sig;
    };

    row("spOrderOpen",
        open(u"F_IDORDER INTEGER, F_DATE_UP TIMESTAMP, F_DATE_TO TIMESTAMP, F_IDOSTATE INTEGER, F_NUM "
             u"VARCHAR(32), "
             "F_IDCUST INTEGER, F_REG VARCHAR(32), F_IDMARK INTEGER, F_IDMODEL INTEGER, F_DEL INTEGER"_s,
             kOrderColumns.arg(50)));
    row("spOrderEdit", edit(kOrderColumns.arg(30)));
    row("spOrderEmpty", kEmpty);
    row("spOrderDel", kDel);
    row("spOrdServOpen", open(u"AIDORDER INTEGER"_s, kServColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spOrdServEdit", edit(kServColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spOrdServValuesEdit",
        u"(OLD_ID INTEGER, OHOURS FLOAT, DISCOUNT FLOAT, SYS_ROW_VER INTEGER) -> (ID INTEGER)"_s);
    row("spOrdServEmpty", kEmpty);
    row("spOrdServDel", kDel);
    row("spOrdServUpdDiscount", u"(IDORDER INTEGER, DISCOUNT FLOAT) -> ()"_s);
    row("spOrdServUpdEmployee", u"(IDORDER INTEGER, IDEMPL INTEGER) -> ()"_s);
    row("spOrdMatOpen", open(u"AIDORDER INTEGER"_s, kMatColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spOrdMatEdit", edit(kMatColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spOrdMatValuesEdit", u"(OLD_ID INTEGER, IDORDER INTEGER, OCNT INTEGER, DISCOUNT FLOAT, "
                              u"SYS_ROW_VER INTEGER) -> (ID INTEGER)"_s);
    row("spOrdMatEmpty", kEmpty);
    row("spOrdMatDel", kDel);
    row("spOrdPartsOpen",
        open(
            u"AIDORDER INTEGER"_s,
            u"SYS_IDORDER INTEGER, PARTNAME VARCHAR(50), CNT INTEGER, COMMENT VARCHAR(128), SYS_ROW_VER INTEGER"_s));
    // Takes IDORDER where spOrdPartsOpen returns SYS_IDORDER. That one name is why the column list
    // is written out twice and not shared.
    row("spOrdPartsEdit",
        edit(
            u"IDORDER INTEGER, PARTNAME VARCHAR(50), CNT INTEGER, COMMENT VARCHAR(128), SYS_ROW_VER INTEGER"_s));
    row("spOrdPartsEmpty", kEmpty);
    row("spOrdPartsDel", kDel);
    // SERVNAME carries a catalogue name at its full length (64), not 32.
    row("spOrdMatServOpen",
        open(u"AIDORDER INTEGER"_s,
             u"SYS_IDORDER INTEGER, SERVNAME VARCHAR(64), OHOURS FLOAT, HOURS FLOAT, COST DOUBLE PRECISION, "
             "SUMM DOUBLE PRECISION, NDS FLOAT, OUTNDS DOUBLE PRECISION, DISCOUNT FLOAT, "
             "IDEMPL_LKP_EMPL_F_EMPLNAME INTEGER"_s));
    // Neither direction of the customer's order list carries SYS_ROW_VER, unlike the work-order
    // procedures above.
    row("spCustOrderOpen", open(u"IDCUST INTEGER"_s, kCustOrderColumns));
    row("spCustOrderEdit", edit(kCustOrderColumns));
    row("spCustOrderEmpty", kEmpty);
    row("spCustOrderDel", kDel);

    row("spStoreOpen",
        open(kPeriod + u", F_OTYPE INTEGER, F_ARTICUL VARCHAR(30), F_CODE VARCHAR(30), F_NAME VARCHAR(30), "
                       "F_IDCUST INTEGER, F_DEL INTEGER"_s,
             kStoreColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spStoreEdit", edit(kStoreColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spStoreEmpty", kEmpty);
    row("spStoreDel", kDel);
    // Differs from the other deletions: it takes the identifier of a stock document, not of a
    // line, and returns an ID, so kDel does not fit.
    row("spStoreEmptyDel", u"(IDSTOREMAT INTEGER) -> (ID INTEGER)"_s);
    row("spStoreValuesEdit",
        u"(OLD_ID INTEGER, QUANTITY FLOAT, PRICEBUY DOUBLE PRECISION, PRICESELL DOUBLE PRECISION) -> (ID INTEGER)"_s);
    row("spStoreMatOpen", open(u"IDSTORE INTEGER"_s, kStoreMatColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spStoreMatEdit", edit(kStoreMatColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spStoreMatEmpty", kEmpty);
    row("spStoreMatDel", kDel);

    row("spPTypeOpen", open({}, u"PAYNAME VARCHAR(64), SYS_ROW_VER INTEGER"_s));
    row("spPTypeEdit", edit(u"PAYNAME VARCHAR(64), SYS_ROW_VER INTEGER"_s));
    row("spPTypeEmpty", kEmpty);
    row("spPTypeDel", kDel);
    // IDPAYTYPE is an input of the list alone; spPurposeEdit takes no payment type.
    row("spPurposeOpen", open(u"IDPAYTYPE INTEGER"_s, u"PURPOSE VARCHAR(64), SYS_ROW_VER INTEGER"_s));
    row("spPurposeEdit", edit(u"PURPOSE VARCHAR(64), SYS_ROW_VER INTEGER"_s));
    row("spPurposeEmpty", kEmpty);
    row("spPurposeDel", kDel);
    row("spPayOpen",
        open(kPeriod + u", F_PAYNUM VARCHAR(32), F_PTYPE INTEGER, F_PURPOSE INTEGER, F_CUST VARCHAR(50), "
                       "F_OBJ VARCHAR(50), F_SUMM DOUBLE PRECISION, F_NAL INTEGER, F_DEL INTEGER"_s,
             kPayHead + u"NAME_LKP_NAL_F_NAME VARCHAR(32), COMMENT VARCHAR(1024), SYS_ROW_VER INTEGER"_s));
    row("spPayEdit", edit(kPayHead + u"NAL INTEGER, COMMENT VARCHAR(1024), SYS_ROW_VER INTEGER"_s));
    row("spPayEmpty", kEmpty);
    row("spPayDel", kDel);
    row("spObjectOpen", u"(AIDPAYTYPE INTEGER, AIDCUST INTEGER, AOBJ INTEGER) -> "
                        "(ID INTEGER, OBJNAME VARCHAR(128), IDCUST INTEGER, PAYDIFF DOUBLE PRECISION)"_s);
    row("spObjectEdit", edit(u"OBJNAME VARCHAR(128)"_s));
    row("spObjectEmpty", kEmpty);
    row("spObjectDel", kDel);
    row("spClientsOpen",
        u"(IDPAYTYPE INTEGER, IDCUST INTEGER, IDOBJ INTEGER) -> (ID INTEGER, CUSTNAME VARCHAR(128))"_s);
    // The edit's column is OBJNAME, the same as in spObjectEdit, although spClientsOpen returns
    // CUSTNAME.
    row("spClientsEdit", edit(u"OBJNAME VARCHAR(128)"_s));
    row("spClientsEmpty", kEmpty);
    row("spClientsDel", kDel);
    row("spCustPayOpen", open(u"IDCUST INTEGER"_s, kCustPayColumns.arg(u"VARCHAR(32)"_s)));
    row("spCustPayEdit", edit(kCustPayColumns.arg(u"INTEGER"_s)));
    row("spCustPayEmpty", kEmpty);
    row("spCustPayDel", kDel);

    row("spSalaryOpen",
        open(kPeriod + u", F_EMPLNANE VARCHAR(30)"_s, kSalaryColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spSalaryEdit", edit(kSalaryColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spSalaryEmpty", kEmpty);
    row("spSalaryDel", kDel);
    row("spOrdersDetail", open(kPeriod, kSalaryColumns));
    row("spSalaryDetail", open(kPeriod, u"IDEMPL_LKP_EMPL_F_EMPLNAME INTEGER, SUMM DOUBLE PRECISION"_s));
    row("spSalaryMain",
        open(kPeriod, u"PAY_DATE TIMESTAMP, IDEMPL_LKP_EMPL_F_EMPLNAME INTEGER, SUMM DOUBLE PRECISION"_s));

    row("spRequisitsOpen",
        open({},
             u"CUSTNAME VARCHAR(128), MOBI_PHONE VARCHAR(128), ADDRESS VARCHAR(1024), PHONES VARCHAR(128), "
             "EMAILS VARCHAR(128), COMMENT VARCHAR(255), INN VARCHAR(50), FULL_NAME VARCHAR(1024), KPP "
             "VARCHAR(50), "
             "JUR_ADDR VARCHAR(1024), OGRN VARCHAR(50), OKONH VARCHAR(50), OKVED VARCHAR(50), OKPO "
             "VARCHAR(50), "
             "BIK VARCHAR(50), BANK VARCHAR(100), PAY_ACC VARCHAR(50), CORR_ACC VARCHAR(50), GEN_DIR "
             "VARCHAR(100), "
             "GLAV_BUH VARCHAR(100), DISCOUNT INTEGER, DISCOUNT_VALUE DOUBLE PRECISION, CARDNUMBER "
             "VARCHAR(32), "
             "SYS_ROW_VER INTEGER"_s));
}

void TestInterface::signatures()
{
    QFETCH(QString, procedure);
    QFETCH(QString, expected);
    // Both sides are whole strings, so a parameter renamed, moved, lengthened or given another
    // type fails the row and shows the two signatures side by side.
    QCOMPARE(quill::test::procedureSignature(m_db->db(), procedure), expected);
}

void TestInterface::emptyMakesABlankRowEachTime_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("table");
    for (const auto &[procedure, table] :
         std::initializer_list<std::pair<const char *, const char *>>{{"spOrderEmpty", "ORDERS"},
                                                                      {"spOrdServEmpty", "ORDSERV"},
                                                                      {"spOrdMatEmpty", "ORDMAT"},
                                                                      {"spOrdPartsEmpty", "ORDPARTS"},
                                                                      {"spStoreEmpty", "STORE"},
                                                                      {"spStoreMatEmpty", "STOREMAT"},
                                                                      {"spPTypeEmpty", "PAYTYPE"},
                                                                      {"spPurposeEmpty", "PURPOSE"},
                                                                      {"spPayEmpty", "PAY"},
                                                                      {"spSalaryEmpty", "SALARY"}})
        QTest::newRow(procedure) << QString::fromLatin1(procedure) << QString::fromLatin1(table);
}

void TestInterface::emptyMakesABlankRowEachTime()
{
    QFETCH(QString, procedure);
    QFETCH(QString, table);
    // The table name is put into the text because an identifier cannot be bound as a parameter.
    // The count before the calls makes the check independent of seed rows and of rows left by
    // earlier data rows.
    const int before = m_db->count(u"select count(*) from %1"_s.arg(table));
    const int first = m_db->callId(procedure);
    const int second = m_db->callId(procedure);
    // Two calls have to give two rising identifiers; a procedure that handed back the same blank
    // row twice would fail here.
    QVERIFY(first > 0 && second > first);
    QCOMPARE(m_db->count(u"select count(*) from %1"_s.arg(table)), before + 2);
    // Finds both returned identifiers in the table itself, so the two added rows are the ones the
    // procedure reported. The count above alone would accept identifiers belonging to something
    // else.
    QCOMPARE(m_db->count(u"select count(*) from %1 where ID in (?, ?)"_s.arg(table), {first, second}), 2);
}

void TestInterface::catalogueBindsEveryParameter()
{
    // A dataset's select passes its parameters by position: as many as the procedure takes.
    quill::test::TemplateDataModule start;
    QStringList names;
    for (const char *name : kDatasets)
        names.append(QString::fromLatin1(name));
    quill::test::verifyDatasetsBindTheirProcedures(start.dm(), names, quill::test::ParamNames::Any);
}

void TestInterface::everyDatasetOpensAndLookupsResolve()
{
    // After this script every dataset of the catalogue opens (with its parameters NULL),
    // and every lookup column finds its list.
    quill::test::TemplateDataModule start;
    TDataDM &dm = start.dm();
    // Taken once, so that both ends of the report period rest on the same day even if midnight
    // passes during the loop.
    const QDate today = QDate::currentDate();
    for (const QString &name : dm.datasetNames()) {
        try {
            // Report datasets are opened through OpenReport(), which also receives their period. A
            // name with this prefix that is neither of the two compared below falls to the
            // Material report.
            if (name.startsWith(u"dbOtchet"_s)) {
                const auto report = name == u"dbOtchetVipZakaz"_s ? TDataDM::Report::VipZakaz
                                    : name == u"dbOtchetUslug"_s  ? TDataDM::Report::Uslug
                                                                  : TDataDM::Report::Material;
                dm.OpenReport(report, 6, 3, today.addDays(-30), today);
            } else {
                dm.dataset(name)->open();
            }
        } catch (const DbError &e) {
            QFAIL(qPrintable(name + u": "_s + e.message()));
        }
        // A failed check inside a helper returns from the helper only. Without the test of
        // currentTestFailed() the loop would go on to further datasets after a failure.
        quill::test::verifyLookupsResolve(dm, name);
        if (QTest::currentTestFailed())
            return;
    }
    // Opening a dataset may report trouble as a message instead of an exception, so the run also
    // requires that none was recorded.
    QCOMPARE(start.messages().count(), 0);
}

QUILL_TEST_GUILESS_MAIN(TestInterface)
void TestInterface::periodsMayEndOnTheLastDay_data()
{
    // Each row names what to insert, the select to run with the two period bounds, and the key
    // that must be among its results.
    QTest::addColumn<QStringList>("rows"); // what the list must show, dated now or given
    QTest::addColumn<QString>("list");     // a select of keys, the period as its first two "?"
    QTest::addColumn<int>("key");

    QTest::newRow("spOrderOpen")
        << QStringList{u"insert into ORDERS (ID) values (701)"_s}
        << u"select ID from spOrderOpen(null, ?, ?, null, null, null, null, null, null, 0)"_s << 701;
    QTest::newRow("spStoreOpen") << QStringList{u"insert into STOREMAT (ID, IDOTYPE) values (702, 1)"_s,
                                                u"insert into STORE (ID, IDSTOREMAT) values (702, 702)"_s}
                                 << u"select ID from spStoreOpen(?, ?, null, null, null, null, null, 0)"_s
                                 << 702;
    QTest::newRow("spPayOpen")
        << QStringList{u"insert into PAY (ID, SUMM) values (703, 1)"_s}
        << u"select ID from spPayOpen(?, ?, null, null, null, null, null, null, null, 0)"_s << 703;
    QTest::newRow("spSalaryOpen") << QStringList{u"insert into SALARY (ID, SUMM) values (704, 1)"_s}
                                  << u"select ID from spSalaryOpen(?, ?, null)"_s << 704;
    // The two salary summaries are searched by employee and not by payment, so the payment needs
    // an employee whose key, 705, can be looked for.
    const QStringList paidEmployee = {u"insert into EMPLS (ID, EMPLNAME) values (705, 'Петров')"_s,
                                      u"insert into SALARY (ID, IDEMPL, SUMM) values (705, 705, 1)"_s};
    QTest::newRow("spSalaryDetail") << paidEmployee
                                    << u"select IDEMPL_LKP_EMPL_F_EMPLNAME from spSalaryDetail(?, ?)"_s
                                    << 705;
    // The payment of 1 is looked for as -1: this list shows it with the sign reversed, and the
    // condition picks out just those rows.
    QTest::newRow("spSalaryMain")
        << paidEmployee << u"select IDEMPL_LKP_EMPL_F_EMPLNAME from spSalaryMain(?, ?) where SUMM = -1"_s
        << 705;
    // The order is inserted first and brought to state 6 by an update, because it is the change of
    // state that sets STATUS_DATE to the present time. The service line ties employee 706 to the
    // order.
    QTest::newRow("spOrdersDetail")
        << QStringList{u"insert into EMPLS (ID, EMPLNAME, PERCSERV) values (706, 'Сидоров', 10)"_s,
                       u"insert into ORDERS (ID) values (706)"_s,
                       u"insert into ORDSERV (ID, IDORDER, IDEMPL) values (706, 706, 706)"_s,
                       u"update ORDERS set IDSTATUS = 6 where ID = 706"_s}
        << u"select IDEMPL_LKP_EMPL_F_EMPLNAME from spOrdersDetail(?, ?)"_s << 706;
}

// A period ending on 31.12.9999, the last day a date editor offers, has no next day to end
// before: every list opens for it and shows what the period holds.
void TestInterface::periodsMayEndOnTheLastDay()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, list);
    QFETCH(int, key);
    // A database for each data row: the rows insert fixed identifiers, and 705 is used by both
    // salary summaries, so a shared one would refuse the second insert on its primary key.
    ProcDb db;
    const QDate lastDay(9999, 12, 31);
    try {
        for (const QString &sql : rows)
            db.exec(sql);
        // Tries the last day as a bare date at midnight and again at its last second. In both
        // cases the period starts in 2000 and the row dated now has to be listed.
        for (const QDateTime &end : {lastDay.startOfDay(), QDateTime(lastDay, QTime(23, 59, 59))})
            QVERIFY2(db.ids(list, {QDate(2000, 1, 1).startOfDay(), end}).contains(key),
                     qPrintable(end.toString(Qt::ISODate)));
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.message()));
    }
}

#include "tst_procedures2_interface.moc"
