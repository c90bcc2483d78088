// The interface of the procedure script as the windows, cards and the data module rely on
// it: exact signatures (cards pass Edit values by position, datasets bind their parameters by
// position), Edit/Open positional correspondence, the named exceptions, every shared dataset
// of the data module opening with its lookups resolved, and the script running unchanged
// under isql-fb.

#include "Cp1251.h"
#include "ProcFixture.h"
#include "TestMain.h"
#include "uDataDM.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using quill::DbError;
using quill::test::ProcDb;

namespace {

// "() -> (ID INTEGER, <cols>)", "(OLD_ID INTEGER, <cols>) -> (ID INTEGER)" and friends.
QString openSig(const QString &inputs, const QString &cols)
{
    // Each result list built here starts with ID INTEGER, so callers pass only the columns after
    // it, and cols must not be empty or the text would end in a stray comma. With inputs "AIDORDER
    // INTEGER" and cols "CNT INTEGER" the result is "(AIDORDER INTEGER) -> (ID INTEGER, CNT
    // INTEGER)".
    return u'(' + inputs + QStringLiteral(") -> (ID INTEGER, ") + cols + u')';
}
// Overload for a select without filters: the empty input text leaves the bare "()" that the
// expected signature needs.
QString openSig(const QString &cols)
{
    return openSig({}, cols);
}
// OLD_ID goes in first and ID comes back. The caller's columns follow OLD_ID in the order a card
// passes its values, so reordering a column constant changes the position that is being pinned.
QString editSig(const QString &cols)
{
    return QStringLiteral("(OLD_ID INTEGER, ") + cols + QStringLiteral(") -> (ID INTEGER)");
}
// Expected form of a procedure that takes nothing and hands back the ID of the row it made.
const QString kEmptySig = QStringLiteral("() -> (ID INTEGER)");
// Starts with its own comma so that it can be glued straight onto a non-empty column list. It must
// stay the last piece appended.
const QString kVersion = QStringLiteral(", SYS_ROW_VER INTEGER");
// A delete takes the row's ID and has no result columns, which is why its right side is an empty
// pair of parentheses.
const QString kDelSig = QStringLiteral("(ID INTEGER) -> ()");

// One text serves both spCustOpen and spCustEdit, so a width or position changed here has to
// change in both procedures. The row version is already the last entry, so kVersion must not be
// added again.
const QString kCustColumns = QStringLiteral(
    "CUSTNAME VARCHAR(128), MOBI_PHONE VARCHAR(128), ADDRESS VARCHAR(1024), HOME_PHONE VARCHAR(128), "
    "EMAILS VARCHAR(128), COMMENT VARCHAR(255), INN VARCHAR(50), FULL_NAME VARCHAR(1024), KPP VARCHAR(50), "
    "JUR_ADDR VARCHAR(1024), OGRN VARCHAR(50), OKONH VARCHAR(50), OKVED VARCHAR(50), OKPO VARCHAR(50), "
    "BIK VARCHAR(50), BANK VARCHAR(100), PAY_ACC VARCHAR(50), CORR_ACC VARCHAR(50), GEN_DIR VARCHAR(100), "
    "GLAV_BUH VARCHAR(100), DISCOUNT INTEGER, DISCOUNT_VALUE DOUBLE PRECISION, CARDNUMBER VARCHAR(32), "
    "SYS_ROW_VER INTEGER");
// Shared by spAutoOpen and spAutoEdit, row version included. The lookup columns are INTEGER
// because they carry the ID of the chosen row and not its text.
const QString kAutoColumns = QStringLiteral(
    "IDTYPE_LKP_ATYPE_F_ATYPENAME INTEGER, IDMARK_LKP_MARK_F_MARKNAME INTEGER, IDMODEL_LKP_MODEL_F_MODNAME "
    "INTEGER, "
    "REG VARCHAR(20), IDYEAR_LKP_AYEAR_F_AYEARNAME INTEGER, VIN VARCHAR(30), DRIVE VARCHAR(32), "
    "COLNAME VARCHAR(32), FULLNAME VARCHAR(128), IDOWNER_LKP_CUST_F_CUSTNAME INTEGER, SYS_ROW_VER INTEGER");
// Shared by spMatOpen, spMatDialog and spMatEdit, which keeps the full list and the dialog
// interchangeable as sources for the same save.
const QString kMatColumns = QStringLiteral(
    "MATNAME VARCHAR(64), IDCMAT_LKP_CMAT_F_CMATNAME INTEGER, ARTICUL VARCHAR(64), SCODE VARCHAR(64), "
    "QUANTITY DOUBLE PRECISION, UNIT VARCHAR(10), COST DOUBLE PRECISION, IDPROD_LKP_PROD_F_PRODNAME INTEGER, "
    "IDCNTRY_LKP_CNTRY_F_CNTRYNAME INTEGER, "
    "COMMENT VARCHAR(1024), SYS_ROW_VER INTEGER");
// Carries its own parentheses, unlike the inputs given to openSig, so it is joined directly with "
// -> (ID INTEGER, " where it is used. Passing it to openSig would double the brackets.
const QString kMatFilters = QStringLiteral(
    "(F_MATNAME VARCHAR(30), F_CATEGORY VARCHAR(30), F_ARTICUL VARCHAR(30), F_SCODE VARCHAR(30))");
// Used for both directions of the users list, row version included. spUsersActiveSelect has a
// different shape and is written out separately.
const QString kUsersColumns = QStringLiteral(
    "USERNAME VARCHAR(128), PASSWORD VARCHAR(128), ID_ROLE_LKP_ROLES_F_ROLENAME INTEGER, "
    "USER_FULL_NAME VARCHAR(255), SYS_CREATE_DATE TIMESTAMP, STATE_LKP_STATES_F_STATENAME INTEGER, "
    "SYS_ROW_VER INTEGER");
// Used by spRolesActionsOpen and spRolesActionsEdit. Only the input side differs: the select asks
// for ID_ROLE, the save for OLD_ID.
const QString kRolesActionsColumns =
    QStringLiteral("ID_ROLE_LKP_ROLES_F_ROLENAME INTEGER, ID_ACTION_LKP_ACTIONS_F_ACTNAME INTEGER, "
                   "ID_RIGHT_LKP_RIGHTS_F_RIGHTNAME INTEGER, SYS_ROW_VER INTEGER");
// Describes the select alone. spEmplEdit has two parameters with other names, so its list is
// spelled out in its own row.
const QString kEmplColumns = QStringLiteral(
    "EMPLNAME VARCHAR(128), IDPOS_LKP_POS_F_POSNAME INTEGER, IDESTAT_LKP_ESTAT_F_ESTNAME INTEGER, "
    "EMPL_FULL_NAME VARCHAR(255), SYS_CREATE_DATE TIMESTAMP, ADDRESS VARCHAR(512), PHONES VARCHAR(100), "
    "PERCSERV FLOAT, PERCMAT FLOAT, COMMENT VARCHAR(1024), SYS_ROW_VER INTEGER");

// The shared datasets over the reference lists, access control, customers and vehicles and
// the catalogues, whose parameters carry the procedure's names.
const char *const kDatasetsByName[] = {
    "spUsersOpen",     "spUsersActiveSelect", "spRolesOpen",        "spStatesOpen",        "spActionsOpen",
    "spRightsOpen",    "spRolesActionsOpen",  "spRolesActionsEdit", "spRolesActionsOpen2", "tConfig",
    "spDiscountsOpen", "spCustOpen",          "spCustOpen2",        "spCustDialog",        "spMatOpen",
    "spMatDialog",     "spCntryOpen",         "spProdOpen",         "spCmatOpen",          "spCServOpen",
    "spServOpen",      "spPosOpen",           "spEstatOpen",        "spEmplOpen",          "spOTypeOpen",
    "spATypeOpen",     "spModelOpen",         "spMarkOpen",         "spAYearOpen",         "spAutoOpen",
    "spOStateOpen",    "spOStateMain",        "spPartsOpen",        "spPayStateOpen",      "spPayStatusOpen",
    "spNalOpen",
};

// The %1 stands for the width of SYS_MOD_NAME: 50 is filled in for spOrderOpen and 30 for
// spOrderEdit. Using the constant without arg() would leave the marker in the expected text. The
// pieces without a prefix take the u prefix of their neighbours, and the closing _s applies to the
// joined literal.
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
    "MILEAGE INTEGER, COMMENT VARCHAR(1024), SYS_CUST_VER INTEGER, SYS_AUTO_VER INTEGER, SYS_ROW_VER INTEGER"_s;
// Stops before the row version, which the Open and Edit rows append themselves. The OLD_ID or ID
// in front comes from the helper that wraps it.
const QString kOrdServColumns =
    u"SYS_IDORDER INTEGER, IDSERV_LKP_SERV_F_SERVNAME INTEGER, OHOURS FLOAT, HOURS FLOAT, COST DOUBLE "
    u"PRECISION, "
    "SUMM0 DOUBLE PRECISION, NDS FLOAT, OUTNDS DOUBLE PRECISION, DISCOUNT FLOAT, SUMM DOUBLE PRECISION, "
    "IDEMPL_LKP_EMPL_F_EMPLNAME INTEGER"_s;
// Follows the layout of the service lines, but with OCNT and UNIT where those have OHOURS and
// HOURS. The row version is again appended by the rows that use it.
const QString kOrdMatColumns =
    u"SYS_IDORDER INTEGER, IDMAT_LKP_MAT_F_MATNAME INTEGER, OCNT DOUBLE PRECISION, UNIT VARCHAR(10), "
    "COST DOUBLE PRECISION, "
    "SUMM0 DOUBLE PRECISION, NDS FLOAT, OUTNDS DOUBLE PRECISION, DISCOUNT FLOAT, SUMM DOUBLE PRECISION, "
    "IDEMPL_LKP_EMPL_F_EMPLNAME INTEGER"_s;
// Used unchanged for spCustOrderOpen and spCustOrderEdit. This pair carries no row version, so
// none may be appended.
const QString kCustOrderColumns =
    u"NUM VARCHAR(20), CREATE_DATE TIMESTAMP, STATUS_DATE TIMESTAMP, STATUS_LKP_OSTATE_F_STATENAME INTEGER, "
    "PAYSTATUS_LKP_PAYSTATE_F_STATUS INTEGER, IDCUST_LKP_CUST_F_CUSTNAME INTEGER, FULLNAME VARCHAR(128), "
    "DEL INTEGER, COMMENT VARCHAR(1024), SUMORDER DOUBLE PRECISION, SUMPAY DOUBLE PRECISION"_s;
// Without the row version, which both rows using it add. SYS_IDSTOREMAT comes directly after the
// ID, so it is the second value passed by position to spStoreEdit.
const QString kStoreColumns =
    u"SYS_IDSTOREMAT INTEGER, NUM VARCHAR(32), STATUS_LKP_PAYSTATUS_F_STATUS INTEGER, OPER_DATE TIMESTAMP, "
    "IDOTYPE_LKP_OTYPE_F_OTYPENAME INTEGER, SUPPORT VARCHAR(1024), COMMENT VARCHAR(1024), ARTICUL "
    "VARCHAR(64), "
    "SCODE VARCHAR(64), IDMAT_LKP_MAT_F_MATNAME INTEGER, QUANTITY DOUBLE PRECISION, UNIT VARCHAR(10), "
    "PRICEBUY DOUBLE PRECISION, "
    "PRICESELL DOUBLE PRECISION, SUMMBUY DOUBLE PRECISION, SUMMSELL DOUBLE PRECISION, "
    "IDCUST_LKP_CUST_F_CUSTNAME INTEGER"_s;
// Without the row version, as with kStoreColumns. The text is the same for the select and the
// save.
const QString kStoreMatColumns =
    u"NUM VARCHAR(32), STATUS_LKP_PAYSTATUS_F_STATUS INTEGER, MATNAME VARCHAR(64), SYS_IDMAT INTEGER, "
    "ARTICUL VARCHAR(64), SCODE VARCHAR(64), QUANTITY DOUBLE PRECISION, UNIT VARCHAR(10), PRICEBUY DOUBLE "
    "PRECISION, PRICESELL DOUBLE "
    "PRECISION, "
    "SUMMBUY DOUBLE PRECISION, SUMMSELL DOUBLE PRECISION"_s;
// The part that spPayOpen and spPayEdit have in common. It ends with a comma and a space because
// each row continues it with its own column: NAME_LKP_NAL_F_NAME VARCHAR(32) when reading, NAL
// INTEGER when saving.
const QString kPayHead = u"PAYNUM VARCHAR(32), PAY_DATE TIMESTAMP, PTYPE_LKP_PAYTYPE_F_PAYNAME INTEGER, "
                         "PURPOSE_LKP_PURPOSE_F_PURPOSE INTEGER, IDCUST_LKP_CUST_F_CUSTNAME INTEGER, "
                         "IDOBJ_LKP_OBJECT_F_OBJNAME INTEGER, "
                         "OBJTEXT VARCHAR(100), SUMM DOUBLE PRECISION, "_s;
// Here %1 replaces a whole type and not just a width: spCustPayOpen returns NAME_LKP_NAL_F_NAME as
// VARCHAR(32), while spCustPayEdit takes the parameter of the same name as INTEGER.
const QString kCustPayColumns =
    u"DEL INTEGER, PAYNUM VARCHAR(32), PAYDATE TIMESTAMP, PTYPE_LKP_PAYTYPE_F_PAYNAME INTEGER, "
    "PURPOSE_LKP_PURPOSE_F_PURPOSE INTEGER, IDOBJ_LKP_OBJECT_F_OBJNAME INTEGER, OBJTEXT VARCHAR(100), "
    "SUMM DOUBLE PRECISION, NAME_LKP_NAL_F_NAME %1, COMMENT VARCHAR(1024)"_s;
// spSalaryOpen and spSalaryEdit append the row version to this. spOrdersDetail uses it as it
// stands, so the version must not be moved into the constant.
const QString kSalaryColumns =
    u"PAYNUM VARCHAR(32), PAY_DATE TIMESTAMP, IDEMPL_LKP_EMPL_F_EMPLNAME INTEGER, SUMM DOUBLE PRECISION, "
    "COMMENT VARCHAR(255)"_s;
// Has neither brackets nor a trailing comma, so it can be the whole input list, as in
// spSalaryMain, or the start of a longer one, as in spStoreOpen.
const QString kPeriod = u"F_DATE_UP TIMESTAMP, F_DATE_TO TIMESTAMP"_s;

// The shared datasets over the work-order, stock, cash-book and salary procedures, whose
// parameters are named apart from the procedure's (they travel by position).
const char *const kDatasetsByPosition[] = {
    "spCustOrderOpen", "spCustPayOpen",  "spRequisitsOpen", "spStoreOpen",  "spStoreMatOpen",
    "spOrdersOpen",    "spOrdPartsOpen", "spOrdServOpen",   "spOrdMatOpen", "spOrdMatServOpen",
    "spPayTypeOpen",   "spPurposeOpen",  "spPurposesOpen",  "spPayOpen",    "spObjectOpen",
    "spClientsOpen",   "spSalaryOpen",   "spSalaryMain",
};

// Taking the array by reference lets the compiler deduce N, so names can be added to either list
// without keeping a count. A plain pointer parameter would lose the length.
template <std::size_t N> QStringList names(const char *const (&list)[N])
{
    // The result keeps the order of the array. fromLatin1 is enough because the dataset names are
    // plain ASCII.
    QStringList out;
    for (const char *name : list)
        out.append(QString::fromLatin1(name));
    return out;
}

} // namespace

// Qt Test runs the private slots in declaration order and calls a slot named with the suffix _data
// first to fill the table for its namesake. Most cases read the catalogue of one shared database.
// The two that deal with datasets start a data module of their own, and the isql case builds a
// second database to compare with the shared one.
class TestInterface : public QObject
{
    Q_OBJECT
private slots:
    // Nothing here writes rows but the blank rows of Empty: one copy of the template serves
    // every case.
    void initTestCase() { m_db = std::make_unique<ProcDb>(); }
    // Lets go of the database copy as soon as the last case has finished, instead of leaving it
    // until the test object is destroyed.
    void cleanupTestCase() { m_db.reset(); }

    void signatures_data();
    void signatures();
    void editTakesOpenColumnsInOrder_data();
    void editTakesOpenColumnsInOrder();
    void namedExceptions_data();
    void namedExceptions();
    void emptyMakesABlankRowEachTime_data();
    void emptyMakesABlankRowEachTime();
    void catalogueBindsEveryParameter_data();
    void catalogueBindsEveryParameter();
    void everyDatasetOpensAndLookupsResolve();
    void scriptsRunUnderIsql();

private:
    // Created once before the first case and shared by the rest. Rows made by one case stay
    // visible to the next, so a case that counts rows must compare with a count it took itself.
    std::unique_ptr<ProcDb> m_db;
};

// Builds one row per procedure, holding the procedure's name and its complete expected signature.
// The texts are compared letter for letter, so blanks, order and widths all matter.
void TestInterface::signatures_data()
{
    // The column names and types must match the QFETCH lines of signatures(), since Qt looks the
    // values up by name and checks the type at run time.
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("expected");

    // One entry stands for a family of four procedures, whose names are the stem plus Open, Edit,
    // Empty and Del.
    struct Simple
    {
        const char *stem;
        // Columns between the ID and the row version; the loop below adds both ends.
        QString openColumns;
        QString editColumns; // empty: as Open
    };
    // Most entries leave the third field empty, so the save is expected to match the select.
    // spAType differs: its select returns VARCHAR(30) and its save accepts VARCHAR(32), which
    // leaves room for each value that was read. The stems are procedure names, so spMod here goes
    // with the dataset listed above as spModelOpen.
    const Simple simple[] = {
        {"spAType", QStringLiteral("ATYPENAME VARCHAR(30)"), QStringLiteral("ATYPENAME VARCHAR(32)")},
        {"spMod", QStringLiteral("MODNAME VARCHAR(30)"), {}},
        {"spMark", QStringLiteral("MARKNAME VARCHAR(30)"), {}},
        {"spYear", QStringLiteral("AYEARNAME VARCHAR(30)"), {}},
        {"spNal", QStringLiteral("NAME VARCHAR(32)"), {}},
        {"spParts", QStringLiteral("PARTNAME VARCHAR(128)"), {}},
        {"spOState", QStringLiteral("STATENAME VARCHAR(32)"), {}},
        {"spPayState", QStringLiteral("STATUS VARCHAR(30)"), {}},
        {"spPayStatus", QStringLiteral("STATUS VARCHAR(30)"), {}},
        {"spCmat", QStringLiteral("CMATNAME VARCHAR(64)"), {}},
        {"spCntry", QStringLiteral("CNTRYNAME VARCHAR(64)"), {}},
        {"spProd", QStringLiteral("PRODNAME VARCHAR(64)"), {}},
        {"spCServ", QStringLiteral("CSERVNAME VARCHAR(64)"), {}},
        {"spPos", QStringLiteral("POSNAME VARCHAR(32), COMMENT VARCHAR(1024)"), {}},
        {"spEstat", QStringLiteral("ESTNAME VARCHAR(32), COMMENT VARCHAR(1024)"), {}},
        {"spOType", QStringLiteral("OTYPENAME VARCHAR(128)"), {}},
        {"spRoles", QStringLiteral("ROLENAME VARCHAR(32), COMMENT VARCHAR(1024)"), {}},
        {"spStates", QStringLiteral("STATENAME VARCHAR(32), COMMENT VARCHAR(1024)"), {}},
        {"spRights", QStringLiteral("RIGHTNAME VARCHAR(32)"), {}},
        {"spDiscounts", QStringLiteral("DFROM DOUBLE PRECISION, DTO DOUBLE PRECISION, DVALUE FLOAT"), {}},
    };
    // Twenty stems give eighty rows. For spNal the first is spNalOpen with "() -> (ID INTEGER,
    // NAME VARCHAR(32), SYS_ROW_VER INTEGER)" and the second is spNalEdit with "(OLD_ID INTEGER,
    // NAME VARCHAR(32), SYS_ROW_VER INTEGER) -> (ID INTEGER)".
    for (const Simple &s : simple) {
        const QString stem = QString::fromLatin1(s.stem);
        // Every list carries its row version last, and its save takes it back.
        const QString edit = (s.editColumns.isEmpty() ? s.openColumns : s.editColumns) + kVersion;
        // addRow formats its label like printf, so a failing row is reported under the full
        // procedure name. newRow, used further down, takes the label as it is.
        QTest::addRow("%sOpen", s.stem) << stem + QStringLiteral("Open") << openSig(s.openColumns + kVersion);
        QTest::addRow("%sEdit", s.stem) << stem + QStringLiteral("Edit") << editSig(edit);
        QTest::addRow("%sEmpty", s.stem) << stem + QStringLiteral("Empty") << kEmptySig;
        QTest::addRow("%sDel", s.stem) << stem + QStringLiteral("Del") << kDelSig;
    }
    // A second select over the same columns as spOStateOpen. It has no Edit, Empty or Del of its
    // own and therefore stays outside the table of families.
    QTest::newRow("spOStateMain") << "spOStateMain"
                                  << openSig(QStringLiteral("STATENAME VARCHAR(32)") + kVersion);

    QTest::newRow("spUsersOpen") << "spUsersOpen" << openSig(kUsersColumns);
    // Returns plain ID_ROLE and STATE where spUsersOpen has lookup columns, and carries no row
    // version, so kUsersColumns cannot be reused.
    QTest::newRow("spUsersActiveSelect")
        << "spUsersActiveSelect"
        << openSig(QStringLiteral("USERNAME VARCHAR(128), PASSWORD VARCHAR(128), ID_ROLE INTEGER, "
                                  "USER_FULL_NAME VARCHAR(255), SYS_CREATE_DATE TIMESTAMP, STATE INTEGER"));
    QTest::newRow("spUsersEdit") << "spUsersEdit" << editSig(kUsersColumns);
    QTest::newRow("spUsersEmpty") << "spUsersEmpty" << kEmptySig;
    QTest::newRow("spUsersDel") << "spUsersDel" << kDelSig;
    // The select returns SYS_TACTION while the save calls the same position TACTION. Both texts
    // are written out, and the renaming is repeated in editTakesOpenColumnsInOrder_data().
    QTest::newRow("spActionsOpen")
        << "spActionsOpen"
        << openSig(QStringLiteral("ACTNAME VARCHAR(255), SYS_TACTION VARCHAR(255), SYS_ROW_VER INTEGER"));
    QTest::newRow("spActionsEdit") << "spActionsEdit"
                                   << editSig(QStringLiteral(
                                          "ACTNAME VARCHAR(255), TACTION VARCHAR(255), SYS_ROW_VER INTEGER"));
    QTest::newRow("spActionsEmpty") << "spActionsEmpty" << kEmptySig;
    QTest::newRow("spActionsDel") << "spActionsDel" << kDelSig;
    // Takes the role as its input, so the one-argument openSig does not fit and the signature is
    // assembled here.
    QTest::newRow("spRolesActionsOpen")
        << "spRolesActionsOpen"
        << QStringLiteral("(ID_ROLE INTEGER) -> (ID INTEGER, ") + kRolesActionsColumns + u')';
    QTest::newRow("spRolesActionsEdit") << "spRolesActionsEdit" << editSig(kRolesActionsColumns);
    QTest::newRow("spRolesActionsEmpty") << "spRolesActionsEmpty" << kEmptySig;
    QTest::newRow("spRolesActionsDel") << "spRolesActionsDel" << kDelSig;
    // Its single result is called ID_RIGHTS, not ID, so none of the helpers can produce this text.
    QTest::newRow("spGetRights") << "spGetRights"
                                 << "(ID_ROLE INTEGER, ID_ACTION INTEGER) -> (ID_RIGHTS INTEGER)";

    // Six filters come first: three texts of 128 characters, the 20-character F_REG, then two IDs.
    // Their order is part of the contract because the dataset binds them by position.
    QTest::newRow("spCustOpen")
        << "spCustOpen"
        << QStringLiteral("(F_CUSTNAME VARCHAR(128), F_PHONE VARCHAR(128), F_ADDRESS VARCHAR(128), "
                          "F_REG VARCHAR(20), F_MODNAME INTEGER, F_MARK INTEGER) -> (ID INTEGER, ") +
               kCustColumns + u')';
    // Takes the first three filters of spCustOpen and returns only four columns, without a row
    // version.
    QTest::newRow("spCustDialog")
        << "spCustDialog"
        << "(F_CUSTNAME VARCHAR(128), F_PHONE VARCHAR(128), F_ADDRESS VARCHAR(128)) -> "
           "(ID INTEGER, CUSTNAME VARCHAR(128), MOBI_PHONE VARCHAR(128), ADDRESS VARCHAR(1024))";
    // Shares few names with spCustOpen: CUST_NAME, FACT_ADDR and INNKPP appear only here, so the
    // list stands apart from kCustColumns.
    QTest::newRow("spCustOpen2")
        << "spCustOpen2"
        << "(ID_CUST INTEGER) -> (ID INTEGER, CUST_NAME VARCHAR(128), FULL_NAME VARCHAR(1024), "
           "JUR_ADDR VARCHAR(1024), FACT_ADDR VARCHAR(1024), PHONES VARCHAR(100), INNKPP VARCHAR(50), "
           "OKONH VARCHAR(50), OKPO VARCHAR(50), EMAILS VARCHAR(50), BANK VARCHAR(100), BIK VARCHAR(50), "
           "PAY_ACC VARCHAR(50), CORR_ACC VARCHAR(50), GEN_DIR VARCHAR(100), GLAV_BUH VARCHAR(100), "
           "COMMENT VARCHAR(255))";
    QTest::newRow("spCustEdit") << "spCustEdit" << editSig(kCustColumns);
    // The short save takes the three fields that spCustDialog shows, but also needs the row
    // version, which that select does not return. A caller has to get the version from somewhere
    // else.
    QTest::newRow("spCustEdit2")
        << "spCustEdit2"
        << editSig(QStringLiteral("CUSTNAME VARCHAR(128), MOBI_PHONE VARCHAR(128), ADDRESS VARCHAR(1024)") +
                   kVersion);
    QTest::newRow("spCustEmpty") << "spCustEmpty" << kEmptySig;
    QTest::newRow("spCustDel") << "spCustDel" << kDelSig;
    // Nine filters, with F_DEL last. The result columns are those that spAutoEdit takes back.
    QTest::newRow("spAutoOpen")
        << "spAutoOpen"
        << QStringLiteral(
               "(F_TYPE INTEGER, F_MODNAME INTEGER, F_MARK INTEGER, F_REG VARCHAR(20), F_YEAR INTEGER, "
               "F_VIN VARCHAR(30), F_DRIVE VARCHAR(32), F_COLNAME VARCHAR(32), F_DEL INTEGER) -> (ID "
               "INTEGER, ") +
               kAutoColumns + u')';
    QTest::newRow("spAutoEdit") << "spAutoEdit" << editSig(kAutoColumns);
    QTest::newRow("spAutoEmpty") << "spAutoEmpty" << kEmptySig;
    QTest::newRow("spAutoDel") << "spAutoDel" << kDelSig;

    QTest::newRow("spMatOpen") << "spMatOpen"
                               << kMatFilters + QStringLiteral(" -> (ID INTEGER, ") + kMatColumns + u')';
    QTest::newRow("spMatDialog") << "spMatDialog"
                                 << kMatFilters + QStringLiteral(" -> (ID INTEGER, ") + kMatColumns + u')';
    QTest::newRow("spMatEdit") << "spMatEdit" << editSig(kMatColumns);
    QTest::newRow("spMatEmpty") << "spMatEmpty" << kEmptySig;
    QTest::newRow("spMatDel") << "spMatDel" << kDelSig;
    QTest::newRow("spServOpen")
        << "spServOpen"
        << "(F_SERVNAME VARCHAR(30), F_CATEGORY VARCHAR(30), F_SERVART VARCHAR(30), F_SERVCODE VARCHAR(30)) "
           "-> "
           "(ID INTEGER, SERVNAME VARCHAR(64), SERVART VARCHAR(64), SERVCODE VARCHAR(64), "
           "IDCSERV_LKP_CSERV_F_CSERVNAME INTEGER, HOURS FLOAT, COST DOUBLE PRECISION, "
           "COMMENT VARCHAR(1024), SYS_ROW_VER INTEGER)";
    // The category is named IDCSERV here but IDCSERV_LKP_CSERV_F_CSERVNAME in the select. Type and
    // position agree, which is enough for values passed by position.
    QTest::newRow("spServEdit") << "spServEdit"
                                << editSig(QStringLiteral(
                                       "SERVNAME VARCHAR(64), SERVART VARCHAR(64), SERVCODE VARCHAR(64), "
                                       "IDCSERV INTEGER, HOURS FLOAT, COST DOUBLE PRECISION, "
                                       "COMMENT VARCHAR(1024), SYS_ROW_VER INTEGER"));
    QTest::newRow("spServEmpty") << "spServEmpty" << kEmptySig;
    QTest::newRow("spServDel") << "spServDel" << kDelSig;
    QTest::newRow("spEmplOpen")
        << "spEmplOpen"
        << QStringLiteral("(F_EMPLNAME VARCHAR(128), F_POS INTEGER, F_ESTAT INTEGER, F_ADDRESS VARCHAR(512), "
                          "F_PHONES VARCHAR(100)) -> (ID INTEGER, ") +
               kEmplColumns + u')';
    // Names its two lookups with POSITS and ESTATS where the select has POS and ESTAT. All other
    // entries are the same as in kEmplColumns.
    QTest::newRow("spEmplEdit")
        << "spEmplEdit"
        << editSig(QStringLiteral("EMPLNAME VARCHAR(128), IDPOS_LKP_POSITS_F_POSNAME INTEGER, "
                                  "IDESTAT_LKP_ESTATS_F_ESTNAME INTEGER, EMPL_FULL_NAME VARCHAR(255), "
                                  "SYS_CREATE_DATE TIMESTAMP, ADDRESS VARCHAR(512), PHONES VARCHAR(100), "
                                  "PERCSERV FLOAT, PERCMAT FLOAT, COMMENT VARCHAR(1024), "
                                  "SYS_ROW_VER INTEGER"));
    QTest::newRow("spEmplEmpty") << "spEmplEmpty" << kEmptySig;
    QTest::newRow("spEmplDel") << "spEmplDel" << kDelSig;

    // Work orders, stock, the cash book, salaries and the shop's requisites.
    auto row = [](const char *name, const QString &sig) {
        // The name does double duty as the row's label and as the procedure to look up, so the two
        // cannot drift apart.
        QTest::newRow(name) << QString::fromLatin1(name) << sig;
    };

    // Ten filters precede the order columns. SYS_MOD_NAME is expected at 50 characters here,
    // through the argument 50.
    row("spOrderOpen",
        openSig(u"F_IDORDER INTEGER, F_DATE_UP TIMESTAMP, F_DATE_TO TIMESTAMP, F_IDOSTATE INTEGER, F_NUM "
                u"VARCHAR(32), "
                "F_IDCUST INTEGER, F_REG VARCHAR(32), F_IDMARK INTEGER, F_IDMODEL INTEGER, F_DEL INTEGER"_s,
                kOrderColumns.arg(50)));
    // The same columns with 30 filled in, so a change to the width in one procedure has to be made
    // in its own row and not in the shared constant.
    row("spOrderEdit", editSig(kOrderColumns.arg(30)));
    row("spOrderEmpty", kEmptySig);
    row("spOrderDel", kDelSig);
    row("spOrdServOpen", openSig(u"AIDORDER INTEGER"_s, kOrdServColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spOrdServEdit", editSig(kOrdServColumns + u", SYS_ROW_VER INTEGER"_s));
    // A narrow save for values edited in place: the line's ID, two numbers and the row version,
    // and nothing about the service or the employee.
    row("spOrdServValuesEdit",
        u"(OLD_ID INTEGER, OHOURS FLOAT, DISCOUNT FLOAT, SYS_ROW_VER INTEGER) -> (ID INTEGER)"_s);
    row("spOrdServEmpty", kEmptySig);
    row("spOrdServDel", kDelSig);
    // Addressed by the order and not by a line, and without a result, so neither editSig nor
    // kDelSig describes it. The same holds for the next row.
    row("spOrdServUpdDiscount", u"(IDORDER INTEGER, DISCOUNT FLOAT) -> ()"_s);
    row("spOrdServUpdEmployee", u"(IDORDER INTEGER, IDEMPL INTEGER) -> ()"_s);
    row("spOrdMatOpen", openSig(u"AIDORDER INTEGER"_s, kOrdMatColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spOrdMatEdit", editSig(kOrdMatColumns + u", SYS_ROW_VER INTEGER"_s));
    // Unlike the service counterpart this one also takes IDORDER, directly after OLD_ID. Code that
    // treats the two calls alike would shift each value after the first by one place.
    row("spOrdMatValuesEdit", u"(OLD_ID INTEGER, IDORDER INTEGER, OCNT DOUBLE PRECISION, DISCOUNT FLOAT, "
                              u"SYS_ROW_VER INTEGER) -> (ID INTEGER)"_s);
    row("spOrdMatEmpty", kEmptySig);
    row("spOrdMatDel", kDelSig);
    // The select returns the order as SYS_IDORDER, while spOrdPartsEdit calls the same second
    // position IDORDER. The remaining columns match, including the 50 and 128 character widths.
    row("spOrdPartsOpen",
        openSig(
            u"AIDORDER INTEGER"_s,
            u"SYS_IDORDER INTEGER, PARTNAME VARCHAR(50), CNT INTEGER, COMMENT VARCHAR(128), SYS_ROW_VER INTEGER"_s));
    row("spOrdPartsEdit",
        editSig(
            u"IDORDER INTEGER, PARTNAME VARCHAR(50), CNT INTEGER, COMMENT VARCHAR(128), SYS_ROW_VER INTEGER"_s));
    row("spOrdPartsEmpty", kEmptySig);
    row("spOrdPartsDel", kDelSig);
    // SERVNAME carries a catalogue name at its full length (64), not 32.
    row("spOrdMatServOpen",
        openSig(
            u"AIDORDER INTEGER"_s,
            u"SYS_IDORDER INTEGER, SERVNAME VARCHAR(64), OHOURS DOUBLE PRECISION, HOURS FLOAT, COST DOUBLE "
            "PRECISION, SUMM DOUBLE PRECISION, NDS FLOAT, OUTNDS DOUBLE PRECISION, DISCOUNT FLOAT, "
            "IDEMPL_LKP_EMPL_F_EMPLNAME INTEGER, UNIT VARCHAR(10)"_s));
    // The customer's ID is the only input. The same column list is reused for the save in the next
    // row.
    row("spCustOrderOpen", openSig(u"IDCUST INTEGER"_s, kCustOrderColumns));
    row("spCustOrderEdit", editSig(kCustOrderColumns));
    row("spCustOrderEmpty", kEmptySig);
    row("spCustOrderDel", kDelSig);

    // Eight filters: the two dates of kPeriod, the operation type, three texts of 30 characters,
    // the customer and F_DEL.
    row("spStoreOpen",
        openSig(kPeriod +
                    u", F_OTYPE INTEGER, F_ARTICUL VARCHAR(30), F_CODE VARCHAR(30), F_NAME VARCHAR(30), "
                    "F_IDCUST INTEGER, F_DEL INTEGER"_s,
                kStoreColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spStoreEdit", editSig(kStoreColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spStoreEmpty", kEmptySig);
    row("spStoreDel", kDelSig);
    // Neither an ordinary Empty nor an ordinary Del: it takes IDSTOREMAT and still returns an ID.
    row("spStoreEmptyDel", u"(IDSTOREMAT INTEGER) -> (ID INTEGER)"_s);
    // Only quantity and the two prices travel here. Unlike the values saves for order lines, it
    // takes no row version.
    row("spStoreValuesEdit", u"(OLD_ID INTEGER, QUANTITY DOUBLE PRECISION, PRICEBUY DOUBLE PRECISION, "
                             u"PRICESELL DOUBLE PRECISION) -> "
                             "(ID INTEGER)"_s);
    row("spStoreMatOpen", openSig(u"IDSTORE INTEGER"_s, kStoreMatColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spStoreMatEdit", editSig(kStoreMatColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spStoreMatEmpty", kEmptySig);
    row("spStoreMatDel", kDelSig);

    // The empty braces become an empty input text, so the expected signature begins with "()".
    row("spPTypeOpen", openSig({}, u"PAYNAME VARCHAR(64), SYS_ROW_VER INTEGER"_s));
    row("spPTypeEdit", editSig(u"PAYNAME VARCHAR(64), SYS_ROW_VER INTEGER"_s));
    row("spPTypeEmpty", kEmptySig);
    row("spPTypeDel", kDelSig);
    // Depends on a payment type, so the select has an input where spPTypeOpen has none.
    row("spPurposeOpen", openSig(u"IDPAYTYPE INTEGER"_s, u"PURPOSE VARCHAR(64), SYS_ROW_VER INTEGER"_s));
    row("spPurposeEdit", editSig(u"PURPOSE VARCHAR(64), SYS_ROW_VER INTEGER"_s));
    row("spPurposeEmpty", kEmptySig);
    row("spPurposeDel", kDelSig);
    // Ten filters, the first two from kPeriod. F_CUST and F_OBJ are texts here, although the
    // matching result columns hold IDs.
    row("spPayOpen",
        openSig(kPeriod + u", F_PAYNUM VARCHAR(32), F_PTYPE INTEGER, F_PURPOSE INTEGER, F_CUST VARCHAR(50), "
                          "F_OBJ VARCHAR(50), F_SUMM DOUBLE PRECISION, F_NAL INTEGER, F_DEL INTEGER"_s,
                kPayHead + u"NAME_LKP_NAL_F_NAME VARCHAR(32), COMMENT VARCHAR(1024), SYS_ROW_VER INTEGER"_s));
    // Differs from the select only in the entry after kPayHead, where the save takes NAL INTEGER.
    row("spPayEdit", editSig(kPayHead + u"NAL INTEGER, COMMENT VARCHAR(1024), SYS_ROW_VER INTEGER"_s));
    row("spPayEmpty", kEmptySig);
    row("spPayDel", kDelSig);
    // The three inputs narrow the list, and IDCUST and PAYDIFF come back beside the name.
    // spObjectEdit takes the name alone, so this pair does not follow the pattern of equal
    // columns.
    row("spObjectOpen", u"(AIDPAYTYPE INTEGER, AIDCUST INTEGER, AOBJ INTEGER) -> "
                        "(ID INTEGER, OBJNAME VARCHAR(128), IDCUST INTEGER, PAYDIFF DOUBLE PRECISION)"_s);
    row("spObjectEdit", editSig(u"OBJNAME VARCHAR(128)"_s));
    row("spObjectEmpty", kEmptySig);
    row("spObjectDel", kDelSig);
    row("spClientsOpen",
        u"(IDPAYTYPE INTEGER, IDCUST INTEGER, IDOBJ INTEGER) -> (ID INTEGER, CUSTNAME VARCHAR(128))"_s);
    // The parameter is called OBJNAME although spClientsOpen returns CUSTNAME. Both are
    // VARCHAR(128).
    row("spClientsEdit", editSig(u"OBJNAME VARCHAR(128)"_s));
    row("spClientsEmpty", kEmptySig);
    row("spClientsDel", kDelSig);
    // The argument supplies the type of NAME_LKP_NAL_F_NAME, a text when reading. The next row
    // supplies INTEGER for saving.
    row("spCustPayOpen", openSig(u"IDCUST INTEGER"_s, kCustPayColumns.arg(u"VARCHAR(32)"_s)));
    row("spCustPayEdit", editSig(kCustPayColumns.arg(u"INTEGER"_s)));
    row("spCustPayEmpty", kEmptySig);
    row("spCustPayDel", kDelSig);

    row("spSalaryOpen",
        openSig(kPeriod + u", F_EMPLNANE VARCHAR(30)"_s, kSalaryColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spSalaryEdit", editSig(kSalaryColumns + u", SYS_ROW_VER INTEGER"_s));
    row("spSalaryEmpty", kEmptySig);
    row("spSalaryDel", kDelSig);
    // Returns the salary columns without the row version.
    row("spOrdersDetail", openSig(kPeriod, kSalaryColumns));
    // Gives employee and sum only, while spSalaryMain adds PAY_DATE in front. Both take just the
    // two dates of kPeriod.
    row("spSalaryDetail", openSig(kPeriod, u"IDEMPL_LKP_EMPL_F_EMPLNAME INTEGER, SUMM DOUBLE PRECISION"_s));
    row("spSalaryMain",
        openSig(kPeriod, u"PAY_DATE TIMESTAMP, IDEMPL_LKP_EMPL_F_EMPLNAME INTEGER, SUMM DOUBLE PRECISION"_s));

    // Close to kCustColumns but not equal: the fourth column is PHONES where the customer list has
    // HOME_PHONE. The text is therefore kept separate, and a change to one must not be copied
    // blindly to the other.
    row("spRequisitsOpen",
        openSig(
            {},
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

// The whole signature is compared as one string, so a renamed, moved, widened or retyped parameter
// fails the row, and the failure message shows both texts.
void TestInterface::signatures()
{
    QFETCH(QString, procedure);
    QFETCH(QString, expected);
    QCOMPARE(quill::test::procedureSignature(m_db->db(), procedure), expected);
}

// Each row names a select and the save that receives its values. The third column lists allowed
// differences in name as "open=edit" and is empty when the names must agree exactly.
void TestInterface::editTakesOpenColumnsInOrder_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("edit");
    // Open column -> Edit parameter, where the family names them differently.
    QTest::addColumn<QStringList>("renamed");

    // These families must agree in every name after the first. spConfig is checked here although
    // signatures_data() has no row for it.
    const char *const simple[] = {
        "spAType",    "spMod",       "spMark",  "spYear",      "spNal",    "spParts",  "spOState",
        "spPayState", "spPayStatus", "spCmat",  "spCntry",     "spProd",   "spCServ",  "spPos",
        "spEstat",    "spOType",     "spUsers", "spRoles",     "spStates", "spRights", "spRolesActions",
        "spCust",     "spAuto",      "spMat",   "spDiscounts", "spConfig"};
    for (const char *stem : simple)
        QTest::addRow("%s", stem) << QString::fromLatin1(stem) + QStringLiteral("Open")
                                  << QString::fromLatin1(stem) + QStringLiteral("Edit") << QStringList{};
    // spOStateMain has no save of its own, so its columns are held against spOStateEdit. In the
    // same way the next row holds spMatDialog against spMatEdit.
    QTest::newRow("spOStateMain") << "spOStateMain"
                                  << "spOStateEdit" << QStringList{};
    QTest::newRow("spMatDialog") << "spMatDialog"
                                 << "spMatEdit" << QStringList{};
    // Left of the equals sign stands the select's column, right of it the save's parameter.
    // Swapped, the lookup would find nothing and the row would fail.
    QTest::newRow("spActions") << "spActionsOpen"
                               << "spActionsEdit" << QStringList{QStringLiteral("SYS_TACTION=TACTION")};
    QTest::newRow("spServ") << "spServOpen"
                            << "spServEdit"
                            << QStringList{QStringLiteral("IDCSERV_LKP_CSERV_F_CSERVNAME=IDCSERV")};
    // Two renamings in one family. Each is a separate list entry, because the test splits an entry
    // only at its equals sign.
    QTest::newRow("spEmpl")
        << "spEmplOpen"
        << "spEmplEdit"
        << QStringList{QStringLiteral("IDPOS_LKP_POS_F_POSNAME=IDPOS_LKP_POSITS_F_POSNAME"),
                       QStringLiteral("IDESTAT_LKP_ESTAT_F_ESTNAME=IDESTAT_LKP_ESTATS_F_ESTNAME")};
}

// Reads the result columns of the select and the inputs of the save from the database and walks
// them side by side. This checks the correspondence itself, which two separate signature strings
// could break together without notice.
void TestInterface::editTakesOpenColumnsInOrder()
{
    QFETCH(QString, open);
    QFETCH(QString, edit);
    QFETCH(QStringList, renamed);
    // Turns the "open=edit" entries into a map keyed by the select's column name.
    QHash<QString, QString> rename;
    for (const QString &r : renamed)
        rename.insert(r.section(u'=', 0, 0), r.section(u'=', 1, 1));

    // The last argument picks the direction: 1 asks for the result columns and 0, in the next
    // call, for the inputs.
    const QList<quill::test::ProcParam> columns = quill::test::procedureParams(m_db->db(), open, 1);
    const QList<quill::test::ProcParam> inputs = quill::test::procedureParams(m_db->db(), edit, 0);
    // Must come before first() is used below, because an empty list has no first element. It also
    // stops two empty lists from passing the size comparison.
    QVERIFY2(!columns.isEmpty(), qPrintable(open + QStringLiteral(" has no result columns")));
    // Equal sizes are what make inputs[i] valid in the loop, which runs over the columns.
    QCOMPARE(inputs.size(), columns.size());
    QCOMPARE(columns.first().name, QStringLiteral("ID"));
    QCOMPARE(inputs.first().name, QStringLiteral("OLD_ID"));
    // Starts at 1 because position 0 is ID on one side and OLD_ID on the other, and was checked
    // just above.
    for (qsizetype i = 1; i < columns.size(); ++i) {
        const quill::test::ProcParam &c = columns[i];
        const quill::test::ProcParam &p = inputs[i];
        // A column without an entry in the map is expected under its own name. For spActions the
        // column SYS_TACTION yields TACTION, while ACTNAME yields ACTNAME.
        QCOMPARE(p.name, rename.value(c.name, c.name));
        // Both names are built with 0 in place of a length, so this line compares the kind of type
        // alone. Widths have their own check below, which lets the save be wider: 32 against 30
        // for spAType passes, 30 against 32 would not.
        QCOMPARE(quill::test::fieldTypeName(p.fieldType, 0), quill::test::fieldTypeName(c.fieldType, 0));
        // A value read into the card must fit back into the Edit parameter.
        QVERIFY2(p.length >= c.length, qPrintable(c.name));
    }
}

// Pairs each exception with the exact text shown to the user. Changing a message in the script
// means changing it here as well, down to the final full stop where there is one.
void TestInterface::namedExceptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // The Cyrillic texts are kept as QString, so the comparison is made on decoded characters and
    // not on the bytes of the script's encoding.
    const QPair<const char *, QString> tabled[] = {
        {"AUTO_HAS_OWNERS", QStringLiteral("Автомобиль имеет владельцев. Удаление запрещено")},
        {"AUTO_HAS_ORDERS", QStringLiteral("По автомобилю имелись заказы. Удаление запрещено")},
        {"CUST_HAS_ORDERS", QStringLiteral("По данному клиенту имеются заказы. Удаление запрещено")},
        {"ROLE_HAS_USERS", QStringLiteral("Имеются пользователи данной роли. Удаление запрещено")},
        {"STATES_HAS_USERS", QStringLiteral("Имеются пользователи с данным статусом. Удаление запрещено")},
        {"ROLES_ACTIONS_HAS_RIGHTS",
         QStringLiteral("Имеются пользовательские действия с данными правами. Удаление запрещено")},
        {"CMAT_HAS_DESCENDANTS",
         QStringLiteral("Имеются подчиненные категории материалов. Удаление запрещено")},
        {"CSERV_HAS_DESCENDANTS", QStringLiteral("Имеются подчиненные категории услуг. Удаление запрещено")},
        {"SERV_HAS_CSERV", QStringLiteral("Имеются услуги данной категории. Удаление запрещено")},
        {"ESTAT_HAS_EMPL", QStringLiteral("Имеются сотрудники с данным статусом. Удаление запрещено")},
        {"POSIT_HAS_EMPL", QStringLiteral("Имеются сотрудники с данной должностью. Удаление запрещено")},
        {"CMAT_HAS_MAT", QStringLiteral("Имеются материалы данной категории. Удаление запрещено")},
        {"PROD_HAS_MAT", QStringLiteral("Имеются материалы данного поставщика. Удаление запрещено")},
        {"CNTRY_HAS_MAT", QStringLiteral("Имеются материалы данного производителя. Удаление запрещено")},
        {"PAYSTATUS_HAS_STOREMAT",
         QStringLiteral("Имеются поставки с данным статусом платежа. Удаление запрещено")},
        {"OTYPE_HAS_STOREMAT",
         QStringLiteral("Имеются поставки с данным типом складской операции. Удаление запрещено")},
        {"CUST_HAS_STOREMAT", QStringLiteral("Имеются поставки по данному клиенту. Удаление запрещено")},
        {"STOREMAT_HAS_STORE", QStringLiteral("Имеются товраы в данной поставке. Удаление запрещено")},
        {"MAT_HAS_STORE", QStringLiteral("Имеются поставки данного товара. Удаление запрещено")},
        {"TYPE_HAS_AUTO", QStringLiteral("Имеются автомобили данного типа. Удаление запрещено")},
        {"MODEL_HAS_AUTO", QStringLiteral("Имеются автомобили данной модели. Удаление запрещено")},
        {"MARK_HAS_AUTO", QStringLiteral("Имеются автомобили данной марки. Удаление запрещено")},
        {"YEAR_HAS_AUTO", QStringLiteral("Имеются автомобили данного года выпуска. Удаление запрещено")},
        {"OSTATE_HAS_ORDER", QStringLiteral("Имеются заказы данного статуса. Удаление запрещено")},
        {"PAYSTATE_HAS_ORDER",
         QStringLiteral("Имеются заказы данного платежного статуса. Удаление запрещено")},
        {"CUST_HAS_ORDER", QStringLiteral("Имеются заказы по данному клиенту. Удаление запрещено")},
        {"AUTO_HAS_ORDER", QStringLiteral("Имеются заказы по данному автомобилю. Удаление запрещено")},
        {"ORDER_HAS_ORDERPARTS",
         QStringLiteral("Имеются заполненные запчасти по данному заказу. Удаление запрещено")},
        {"ORDSERV_HAS_ORDERS", QStringLiteral("В данном заказе имеются услуги. Удаление запрещено")},
        {"SERV_HAS_ORDERS", QStringLiteral("Имеются заказы включающие данную услугу. Удаление запрещено")},
        {"EMPL_HAS_ORDERS", QStringLiteral("Имеются заказы по данному сотруднику. Удаление запрещено")},
        {"ORDMAT_HAS_ORDERS", QStringLiteral("В данном заказе имеются материалы. Удаление запрещено")},
        {"MAT_HAS_ORDERS", QStringLiteral("Имеются заказы включающие данный материал. Удаление запрещено")},
        {"PTYPE_HAS_PAY", QStringLiteral("Имеются платежи данного типа. Удаление запрещено")},
        {"PURPOSE_HAS_PAY", QStringLiteral("Имеются платежи данного направления. Удаление запрещено")},
        {"CUST_HAS_PAY", QStringLiteral("Имеются платежи по данному клиенту. Удаление запрещено")},
        {"EMPL_HAS_SALARY", QStringLiteral("Имеются выплаты по данному сотруднику. Удаление запрещено")},
        {"ROLES_ACTIONS_NOT_ADDITION", QStringLiteral("Добавление новых разрешений не предусмотрено.")},
        {"ORDER_HAS_PAY", QStringLiteral("Имеются платежи по данному заказу. Удаление запрещено")},
    };
    // The exception's name labels the row, so a failure points directly at the message concerned.
    for (const auto &e : tabled)
        QTest::newRow(e.first) << QString::fromLatin1(e.first) << e.second;
}

// An anonymous block raises the exception, for example "execute block as begin exception
// ROLE_HAS_USERS; end", so no rows that would really block a delete have to be prepared. The name
// is put in as text because an exception's name cannot be a statement parameter.
void TestInterface::namedExceptions()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    // Raised the way a procedure raises it: the text the user is shown arrives intact.
    QVERIFY_REFUSED(m_db->exec(QStringLiteral("execute block as begin exception %1; end").arg(name)), name,
                    message);
}

// The table is given beside each procedure because it cannot be derived from the name:
// spPTypeEmpty fills PAYTYPE, and spOrderEmpty fills ORDERS.
void TestInterface::emptyMakesABlankRowEachTime_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("table");
    // The element type of the list is spelled out because nested braces alone give the compiler
    // nothing to deduce it from.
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

// Calls the procedure twice in a row, since a version that reused an existing blank row could pass
// with a single call.
void TestInterface::emptyMakesABlankRowEachTime()
{
    QFETCH(QString, procedure);
    QFETCH(QString, table);
    // Counted first, so the test does not depend on what the template holds or on rows left by
    // other cases. The table name is inserted as text because SQL does not allow a parameter in
    // that place.
    const int before = m_db->count(u"select count(*) from %1"_s.arg(table));
    const int first = m_db->callId(procedure);
    const int second = m_db->callId(procedure);
    // Both IDs must be positive and the second larger than the first, which rules out the same row
    // being returned twice.
    QVERIFY(first > 0 && second > first);
    // Exactly two rows more: a procedure that added an extra row, or none, fails here.
    QCOMPARE(m_db->count(u"select count(*) from %1"_s.arg(table)), before + 2);
    // Ties the returned IDs to the table. The count alone would also be right if the procedure had
    // inserted two rows but reported other numbers.
    QCOMPARE(m_db->count(u"select count(*) from %1 where ID in (?, ?)"_s.arg(table), {first, second}), 2);
}

// Two rows for the two lists. The flag says whether parameter names must agree with the
// procedure's or may be different.
void TestInterface::catalogueBindsEveryParameter_data()
{
    QTest::addColumn<QStringList>("datasets");
    QTest::addColumn<bool>("sameNames");
    QTest::newRow("by-name") << names(kDatasetsByName) << true;
    QTest::newRow("by-position") << names(kDatasetsByPosition) << false;
}

void TestInterface::catalogueBindsEveryParameter()
{
    // Each shared dataset names the parameters of its select; the procedure takes as many
    // (under the same names, in the same order, where the dataset says so), since they
    // travel by position.
    QFETCH(QStringList, datasets);
    // True for the list by name, false for the list by position.
    QFETCH(bool, sameNames);
    // Owns the data module whose reference is handed on, so it has to live until the check has
    // returned.
    quill::test::TemplateDataModule start;
    // The flag is translated into the helper's own choice: Same holds the names to the
    // procedure's, Any leaves them free.
    quill::test::verifyDatasetsBindTheirProcedures(
        start.dm(), datasets, sameNames ? quill::test::ParamNames::Same : quill::test::ParamNames::Any);
}

// Goes through the complete catalogue of the data module and not just the two lists above, so a
// newly added dataset is covered without touching the test.
void TestInterface::everyDatasetOpensAndLookupsResolve()
{
    // Every dataset of the catalogue (the shared lists above among them) opens with its
    // parameters NULL, the reports over the last month, and every lookup column finds its list.
    quill::test::TemplateDataModule start;
    // A reference into start, which must therefore outlive the loop.
    TDataDM &dm = start.dm();
    // The loop below follows the catalogue, so a dataset that had vanished from it would simply
    // not be opened. This check makes such a loss a failure and names the dataset.
    for (const QString &name : names(kDatasetsByName) + names(kDatasetsByPosition))
        QVERIFY2(dm.datasetNames().contains(name), qPrintable(name));
    // Read once, so that the reports share one period even if midnight passes during the run.
    const QDate today = QDate::currentDate();
    // One failure ends the test with the dataset's name in the message, so later datasets are not
    // tried after it.
    for (const QString &name : dm.datasetNames()) {
        try {
            // Reports need arguments and go through OpenReport. Two names are matched exactly and
            // any other name with this prefix counts as Material, so a new report needs its own
            // branch here.
            if (name.startsWith(u"dbOtchet"_s)) {
                const auto report = name == u"dbOtchetVipZakaz"_s ? TDataDM::Report::VipZakaz
                                    : name == u"dbOtchetUslug"_s  ? TDataDM::Report::Uslug
                                                                  : TDataDM::Report::Material;
                // The period runs from thirty days ago to today; on 31 March it would begin on 1
                // March.
                dm.OpenReport(report, 6, 3, today.addDays(-30), today);
            } else {
                dm.dataset(name)->open();
            }
        } catch (const DbError &e) {
            // A DbError would otherwise leave the slot without saying which dataset was being
            // opened, so the name is put in front of the database's message.
            QFAIL(qPrintable(name + u": "_s + e.message()));
        }
        // Needs the dataset open, hence its place after the try block.
        quill::test::verifyLookupsResolve(dm, name);
        // A failed check inside the helper returns only from the helper, so the loop has to ask
        // whether the test has already failed and stop there.
        if (QTest::currentTestFailed())
            return;
    }
    // Opening may also report a problem as a message instead of an exception, so the collected
    // messages must be empty at the end.
    QCOMPARE(start.messages().count(), 0);
}

// Builds a database with the command-line tool from the same scripts the program carries, then
// compares its procedures and exceptions with those of the shared database.
void TestInterface::scriptsRunUnderIsql()
{
    // An empty path means the tool was not found on the search path. The case is then skipped, not
    // failed, so a machine without the Firebird tools can still run the suite.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        QSKIP("isql-fb is not installed");
    // The scripts, the driver file and the new database all live in this directory, so it must
    // exist until the last query below.
    quill::test::Sandbox s;
    QStringList inputs;
    // The order matters twice: the schema has to be loaded before the procedures that use its
    // tables, and inputs[0] and inputs[1] rely on it.
    for (const char *res : {":/db/schema.sql", ":/db/procedures.sql"}) {
        const QString path = s.filePath(QFileInfo(QString::fromLatin1(res)).fileName());
        // Declared inside the loop, so it is flushed and closed at the end of each pass, well
        // before isql reads the file.
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The script text is turned into the single-byte Cyrillic encoding that isql is told to
        // expect through WIN1251. Writing UTF-8 here would garble the Russian messages compared at
        // the end.
        const auto bytes = quill::cp1251::encode(TDataDM::carriedScript(QString::fromLatin1(res)));
        // Without this check a failed conversion would be dereferenced in the next statement.
        QVERIFY(bytes.has_value());
        out.write(*bytes);
        inputs.append(path);
    }
    const QString db = s.filePath(QStringLiteral("isql.fdb"));
    const QString driver = s.filePath(QStringLiteral("all.sql"));
    QFile f(driver);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The dialect is set before CREATE DATABASE because the new database takes it from the
    // session. All three paths go through one arg() call, which replaces the markers in a single
    // pass, so a path that happens to contain %2 is not expanded again.
    f.write(
        QStringLiteral("SET SQL DIALECT 1;\nCREATE DATABASE '%1' USER 'SYSDBA';\nINPUT '%2';\nINPUT '%3';\n")
            .arg(db, inputs[0], inputs[1])
            .toUtf8());
    // Closed by hand because f lives until the end of the function, and buffered text might not
    // yet be on disk when isql starts.
    f.close();
    QProcess p;
    // With -bail isql stops at the first error instead of carrying on with later statements, and
    // -ch sets the character set in which the script files were written. The arguments go as a
    // list, so a driver path with blanks needs no quoting.
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-m"), QStringLiteral("-ch"),
                   QStringLiteral("WIN1251"), QStringLiteral("-i"), driver});
    // Allows two minutes. The result is also false when the program could not be started, so both
    // cases end the test here.
    QVERIFY(p.waitForFinished(120000));
    const QByteArray output = p.readAllStandardOutput() + p.readAllStandardError();
    // A zero exit code is not enough: any text left after trimming counts as a failure too, and
    // that text becomes the message.
    QVERIFY2(p.exitCode() == 0 && output.trimmed().isEmpty(), output.constData());

    // The same procedures with the same parameters as the program's own provisioning.
    const QString listing = QStringLiteral(
        "select p.rdb$procedure_name, pp.rdb$parameter_type, pp.rdb$parameter_number, pp.rdb$parameter_name,"
        " f.rdb$field_type, f.rdb$character_length, f.rdb$character_set_id"
        " from rdb$procedures p left join rdb$procedure_parameters pp on pp.rdb$procedure_name = "
        "p.rdb$procedure_name"
        " left join rdb$fields f on f.rdb$field_name = pp.rdb$field_source"
        " where coalesce(p.rdb$system_flag, 0) = 0 order by 1, 2, 3");
    // Opened only after isql has finished, so the comparison sees a completed database. The
    // listing sorts by procedure, direction and position, which makes the two results comparable
    // row by row, and its left join keeps procedures that have no parameters.
    quill::Database other;
    other.attach(db);
    const auto theirs = other.query(listing);
    const auto ours = m_db->select(listing);
    // Comparing sizes first gives a plain message when a procedure or parameter is missing; the
    // full comparison after it catches differences in names, types, lengths and character sets.
    QCOMPARE(theirs.size(), ours.size());
    QCOMPARE(theirs, ours);
    // Sorted by name, so the order in which the exceptions were created does not matter.
    const QString exceptions =
        QStringLiteral("select rdb$exception_name, rdb$message from rdb$exceptions order by 1");
    // Includes the message texts, so an encoding that was damaged on the way through isql would
    // show up here even if the names agree.
    QCOMPARE(other.query(exceptions), m_db->select(exceptions));
}

// The class is declared in this source file, so the generated moc code has to be included after it
// for the test slots to be found.
QUILL_TEST_GUILESS_MAIN(TestInterface)
#include "tst_procedures_interface.moc"
