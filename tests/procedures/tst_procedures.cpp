// The interface of the procedure script as the windows, cards and the data module rely on
// it: signatures, Edit/Open positional correspondence, the named exceptions, the shared
// datasets and their lookups, and the script running unchanged under isql-fb.

#include "Cp1251.h"
#include "ProcFixture.h"
#include "TestMain.h"
#include "uDataDM.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

using quill::DbError;
using quill::test::ProcDb;

namespace {

// "(OLD_ID INTEGER, <cols>) -> (ID INTEGER)" and friends, for the simple families.
QString openSig(const QString &cols)
{
    // The caller's column text is dropped in after ID, so it must hold at least one column, or the
    // result would end in a stray comma. For example, "NAME VARCHAR(32)" gives "() -> (ID INTEGER,
    // NAME VARCHAR(32))".
    return QStringLiteral("() -> (ID INTEGER, ") + cols + u')';
}
QString editSig(const QString &cols)
{
    // OLD_ID always leads the inputs and the saved row's ID is the sole output, so callers pass
    // only the columns between them and the row version.
    return QStringLiteral("(OLD_ID INTEGER, ") + cols + QStringLiteral(") -> (ID INTEGER)");
}
const QString kEmptySig = QStringLiteral("() -> (ID INTEGER)");
// Starts with a comma and a space so that it can be joined straight onto the end of a column list.
const QString kVersion = QStringLiteral(", SYS_ROW_VER INTEGER");
const QString kDelSig = QStringLiteral("(ID INTEGER) -> ()");

// Serves both as the result of spCustOpen and as the parameters of spCustEdit. A column added to
// one procedure only therefore breaks the signature row of the other.
const QString kCustColumns = QStringLiteral(
    "CUSTNAME VARCHAR(128), MOBI_PHONE VARCHAR(128), ADDRESS VARCHAR(1024), HOME_PHONE VARCHAR(128), "
    "EMAILS VARCHAR(128), COMMENT VARCHAR(255), INN VARCHAR(50), FULL_NAME VARCHAR(1024), KPP VARCHAR(50), "
    "JUR_ADDR VARCHAR(1024), OGRN VARCHAR(50), OKONH VARCHAR(50), OKVED VARCHAR(50), OKPO VARCHAR(50), "
    "BIK VARCHAR(50), BANK VARCHAR(100), PAY_ACC VARCHAR(50), CORR_ACC VARCHAR(50), GEN_DIR VARCHAR(100), "
    "GLAV_BUH VARCHAR(100), DISCOUNT INTEGER, DISCOUNT_VALUE DOUBLE PRECISION, CARDNUMBER VARCHAR(32), "
    "SYS_ROW_VER INTEGER");
// Shared by spAutoOpen and spAutoEdit. The columns with _LKP_ in their names are INTEGER, so what
// travels through them is a number and not the displayed text.
const QString kAutoColumns = QStringLiteral(
    "IDTYPE_LKP_ATYPE_F_ATYPENAME INTEGER, IDMARK_LKP_MARK_F_MARKNAME INTEGER, IDMODEL_LKP_MODEL_F_MODNAME "
    "INTEGER, "
    "REG VARCHAR(20), IDYEAR_LKP_AYEAR_F_AYEARNAME INTEGER, VIN VARCHAR(30), DRIVE VARCHAR(32), "
    "COLNAME VARCHAR(32), FULLNAME VARCHAR(128), SYS_ROW_VER INTEGER");
// Three rows rest on this list: spMatOpen and spMatDialog return it, and spMatEdit takes it back.
const QString kMatColumns = QStringLiteral(
    "MATNAME VARCHAR(64), IDCMAT_LKP_CMAT_F_CMATNAME INTEGER, ARTICUL VARCHAR(64), SCODE VARCHAR(64), "
    "QUANTITY INTEGER, COST DOUBLE PRECISION, IDPROD_LKP_PROD_F_PRODNAME INTEGER, "
    "IDCNTRY_LKP_CNTRY_F_CNTRYNAME INTEGER, "
    "COMMENT VARCHAR(1024), SYS_ROW_VER INTEGER");
// Common to spMatOpen and spMatDialog, which must accept the same filters in the same order.
const QString kMatFilters = QStringLiteral(
    "(F_MATNAME VARCHAR(30), F_CATEGORY VARCHAR(30), F_ARTICUL VARCHAR(30), F_SCODE VARCHAR(30))");
// PASSWORD is a column of the list as well as a parameter of the save, because the two have to
// line up position by position. The access tests check that the list returns it as null.
const QString kUsersColumns = QStringLiteral(
    "USERNAME VARCHAR(128), PASSWORD VARCHAR(128), ID_ROLE_LKP_ROLES_F_ROLENAME INTEGER, "
    "USER_FULL_NAME VARCHAR(255), SYS_CREATE_DATE TIMESTAMP, STATE_LKP_STATES_F_STATENAME INTEGER, "
    "SYS_ROW_VER INTEGER");
const QString kRolesActionsColumns =
    QStringLiteral("ID_ROLE_LKP_ROLES_F_ROLENAME INTEGER, ID_ACTION_LKP_ACTIONS_F_ACTNAME INTEGER, "
                   "ID_RIGHT_LKP_RIGHTS_F_RIGHTNAME INTEGER, SYS_ROW_VER INTEGER");
// Used for spEmplOpen only. spEmplEdit names two of its parameters differently, so its row spells
// the list out.
const QString kEmplColumns = QStringLiteral(
    "EMPLNAME VARCHAR(128), IDPOS_LKP_POS_F_POSNAME INTEGER, IDESTAT_LKP_ESTAT_F_ESTNAME INTEGER, "
    "EMPL_FULL_NAME VARCHAR(255), SYS_CREATE_DATE TIMESTAMP, ADDRESS VARCHAR(512), PHONES VARCHAR(100), "
    "PERCSERV FLOAT, PERCMAT FLOAT, COMMENT VARCHAR(1024), SYS_ROW_VER INTEGER");

// The shared datasets over the procedures of this script (reference lists, access control,
// customers and vehicles, catalogues).
const char *const kDatasetsInScope[] = {
    "spUsersOpen",     "spUsersActiveSelect", "spRolesOpen",        "spStatesOpen",        "spActionsOpen",
    "spRightsOpen",    "spRolesActionsOpen",  "spRolesActionsEdit", "spRolesActionsOpen2", "tConfig",
    "spDiscountsOpen", "spCustOpen",          "spCustOpen2",        "spCustDialog",        "spMatOpen",
    "spMatDialog",     "spCntryOpen",         "spProdOpen",         "spCmatOpen",          "spCServOpen",
    "spServOpen",      "spPosOpen",           "spEstatOpen",        "spEmplOpen",          "spOTypeOpen",
    "spATypeOpen",     "spModelOpen",         "spMarkOpen",         "spAYearOpen",         "spAutoOpen",
    "spOStateOpen",    "spOStateMain",        "spPartsOpen",        "spPayStateOpen",      "spPayStatusOpen",
    "spNalOpen",
};

// Feeds both tests that go through the data module. The names are those of the datasets, which
// need not equal the procedure names: spModelOpen and spAYearOpen stand here, while the signature
// table uses the stems spMod and spYear.
QStringList datasetsInScope()
{
    QStringList out;
    for (const char *name : kDatasetsInScope)
        out.append(QString::fromLatin1(name));
    return out;
}

} // namespace

// Checks the procedures from three sides. The signature, correspondence and exception cases ask
// the database in m_db directly, the two dataset cases start a data module of their own, and the
// isql case builds a second database from the scripts and compares its catalogue with that of
// m_db. Qt Test runs a function ending in _data first and then calls its partner once for each
// row, so the column names given to addColumn must match the QFETCH names.
class TestProcedures : public QObject
{
    Q_OBJECT
private slots:
    // Nothing here writes rows: one copy of the template serves every case.
    void initTestCase() { m_db = std::make_unique<ProcDb>(); }
    // Releases the database after the last case instead of leaving it to the destruction of the
    // test object.
    void cleanupTestCase() { m_db.reset(); }

    void signatures_data();
    void signatures();
    void editTakesOpenColumnsInOrder_data();
    void editTakesOpenColumnsInOrder();
    void namedExceptions_data();
    void namedExceptions();
    void catalogueParametersMatchProcedures();
    void datasetsOpenAndLookupsResolve();
    void scriptsRunUnderIsql();

private:
    // Set only between initTestCase and cleanupTestCase. It is shared by all cases, so one that
    // changed the database would influence those after it.
    std::unique_ptr<ProcDb> m_db;
};

// Each row pairs a procedure with its complete signature as one string. Names, types, lengths,
// order and even the spacing count, so the helpers above must produce the same layout as
// procedureSignature.
void TestProcedures::signatures_data()
{
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QString>("expected");

    struct Simple
    {
        // The common part of four procedure names, completed below with Open, Edit, Empty and Del.
        const char *stem;
        // Leaves out ID and the row version, which the loop adds itself.
        QString openColumns;
        QString editColumns; // empty: as Open
    };
    // Only spAType fills in editColumns: its list returns VARCHAR(30) while its save accepts
    // VARCHAR(32). The other families pass an empty value and reuse the Open columns.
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
    // Twenty families with four procedures each make 80 rows. A family belongs in this table only
    // if its Open has no inputs and its four names follow the stem.
    for (const Simple &s : simple) {
        const QString stem = QString::fromLatin1(s.stem);
        // Every list carries its row version last, and its save takes it back.
        const QString edit = (s.editColumns.isEmpty() ? s.openColumns : s.editColumns) + kVersion;
        // For spNal this expects "() -> (ID INTEGER, NAME VARCHAR(32), SYS_ROW_VER INTEGER)".
        QTest::addRow("%sOpen", s.stem) << stem + QStringLiteral("Open") << openSig(s.openColumns + kVersion);
        // For spNal this expects "(OLD_ID INTEGER, NAME VARCHAR(32), SYS_ROW_VER INTEGER) -> (ID
        // INTEGER)".
        QTest::addRow("%sEdit", s.stem) << stem + QStringLiteral("Edit") << editSig(edit);
        QTest::addRow("%sEmpty", s.stem) << stem + QStringLiteral("Empty") << kEmptySig;
        QTest::addRow("%sDel", s.stem) << stem + QStringLiteral("Del") << kDelSig;
    }
    // A second select with the same result as spOStateOpen. It stands outside the loop because its
    // name does not follow the stem pattern.
    QTest::newRow("spOStateMain") << "spOStateMain"
                                  << openSig(QStringLiteral("STATENAME VARCHAR(32)") + kVersion);

    QTest::newRow("spUsersOpen") << "spUsersOpen" << openSig(kUsersColumns);
    // Returns plain ID_ROLE and STATE in place of the lookup names, and no row version, so it
    // cannot share kUsersColumns.
    QTest::newRow("spUsersActiveSelect")
        << "spUsersActiveSelect"
        << openSig(QStringLiteral("USERNAME VARCHAR(128), PASSWORD VARCHAR(128), ID_ROLE INTEGER, "
                                  "USER_FULL_NAME VARCHAR(255), SYS_CREATE_DATE TIMESTAMP, STATE INTEGER"));
    QTest::newRow("spUsersEdit") << "spUsersEdit" << editSig(kUsersColumns);
    QTest::newRow("spUsersEmpty") << "spUsersEmpty" << kEmptySig;
    QTest::newRow("spUsersDel") << "spUsersDel" << kDelSig;
    // The list calls its third column SYS_TACTION while the save calls the parameter TACTION. Both
    // spellings are part of the interface, and the correspondence test below maps one to the
    // other.
    QTest::newRow("spActionsOpen")
        << "spActionsOpen"
        << openSig(QStringLiteral("ACTNAME VARCHAR(255), SYS_TACTION VARCHAR(255), SYS_ROW_VER INTEGER"));
    QTest::newRow("spActionsEdit") << "spActionsEdit"
                                   << editSig(QStringLiteral(
                                          "ACTNAME VARCHAR(255), TACTION VARCHAR(255), SYS_ROW_VER INTEGER"));
    QTest::newRow("spActionsEmpty") << "spActionsEmpty" << kEmptySig;
    QTest::newRow("spActionsDel") << "spActionsDel" << kDelSig;
    // Takes the role as an input, so the string is built by hand; openSig can only describe a
    // select without parameters.
    QTest::newRow("spRolesActionsOpen")
        << "spRolesActionsOpen"
        << QStringLiteral("(ID_ROLE INTEGER) -> (ID INTEGER, ") + kRolesActionsColumns + u')';
    QTest::newRow("spRolesActionsEdit") << "spRolesActionsEdit" << editSig(kRolesActionsColumns);
    QTest::newRow("spRolesActionsEmpty") << "spRolesActionsEmpty" << kEmptySig;
    QTest::newRow("spRolesActionsDel") << "spRolesActionsDel" << kDelSig;
    QTest::newRow("spGetRights") << "spGetRights"
                                 << "(ID_ROLE INTEGER, ID_ACTION INTEGER) -> (ID_RIGHTS INTEGER)";

    // The filters F_MODNAME and F_MARK are integers, unlike the four text filters before them. The
    // result is the full kCustColumns list, row version included.
    QTest::newRow("spCustOpen")
        << "spCustOpen"
        << QStringLiteral("(F_CUSTNAME VARCHAR(128), F_PHONE VARCHAR(128), F_ADDRESS VARCHAR(128), "
                          "F_REG VARCHAR(20), F_MODNAME INTEGER, F_MARK INTEGER) -> (ID INTEGER, ") +
               kCustColumns + u')';
    // A shorter list for the same three text filters: four columns and no row version.
    QTest::newRow("spCustDialog")
        << "spCustDialog"
        << "(F_CUSTNAME VARCHAR(128), F_PHONE VARCHAR(128), F_ADDRESS VARCHAR(128)) -> "
           "(ID INTEGER, CUSTNAME VARCHAR(128), MOBI_PHONE VARCHAR(128), ADDRESS VARCHAR(1024))";
    // Selects by ID_CUST and has its own column names and lengths, such as CUST_NAME, and EMAILS
    // with 50 characters where kCustColumns has 128. That is why nothing is shared with the
    // constant.
    QTest::newRow("spCustOpen2")
        << "spCustOpen2"
        << "(ID_CUST INTEGER) -> (ID INTEGER, CUST_NAME VARCHAR(128), FULL_NAME VARCHAR(1024), "
           "JUR_ADDR VARCHAR(1024), FACT_ADDR VARCHAR(1024), PHONES VARCHAR(100), INNKPP VARCHAR(50), "
           "OKONH VARCHAR(50), OKPO VARCHAR(50), EMAILS VARCHAR(50), BANK VARCHAR(100), BIK VARCHAR(50), "
           "PAY_ACC VARCHAR(50), CORR_ACC VARCHAR(50), GEN_DIR VARCHAR(100), GLAV_BUH VARCHAR(100), "
           "COMMENT VARCHAR(255))";
    QTest::newRow("spCustEdit") << "spCustEdit" << editSig(kCustColumns);
    // Saves just three customer columns, yet it still takes OLD_ID first and the row version last
    // like the full save.
    QTest::newRow("spCustEdit2")
        << "spCustEdit2"
        << editSig(QStringLiteral("CUSTNAME VARCHAR(128), MOBI_PHONE VARCHAR(128), ADDRESS VARCHAR(1024)") +
                   kVersion);
    QTest::newRow("spCustEmpty") << "spCustEmpty" << kEmptySig;
    QTest::newRow("spCustDel") << "spCustDel" << kDelSig;
    // Nine filters precede the result. Values are bound by position, so inserting a filter in the
    // middle would shift all those after it.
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
    // Deliberately the same expectation as spMatOpen, so a change to either procedure alone shows
    // up here.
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
    // The category parameter is plain IDCSERV here, against IDCSERV_LKP_CSERV_F_CSERVNAME in the
    // list. The type and the position are the same.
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
    // Differs from kEmplColumns only in two names: POSITS stands for POS and ESTATS for ESTAT.
    QTest::newRow("spEmplEdit")
        << "spEmplEdit"
        << editSig(QStringLiteral("EMPLNAME VARCHAR(128), IDPOS_LKP_POSITS_F_POSNAME INTEGER, "
                                  "IDESTAT_LKP_ESTATS_F_ESTNAME INTEGER, EMPL_FULL_NAME VARCHAR(255), "
                                  "SYS_CREATE_DATE TIMESTAMP, ADDRESS VARCHAR(512), PHONES VARCHAR(100), "
                                  "PERCSERV FLOAT, PERCMAT FLOAT, COMMENT VARCHAR(1024), "
                                  "SYS_ROW_VER INTEGER"));
    QTest::newRow("spEmplEmpty") << "spEmplEmpty" << kEmptySig;
    QTest::newRow("spEmplDel") << "spEmplDel" << kDelSig;
}

// Compares whole strings, so a mismatch prints both signatures in full and the differing column
// can be read off directly.
void TestProcedures::signatures()
{
    QFETCH(QString, procedure);
    QFETCH(QString, expected);
    QCOMPARE(quill::test::procedureSignature(m_db->db(), procedure), expected);
}

// Pairs each select with the save that takes its rows back. A row passes only if the two lists
// match one to one, apart from the renames given in the third column.
void TestProcedures::editTakesOpenColumnsInOrder_data()
{
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("edit");
    // Open column -> Edit parameter, where the family names them differently.
    QTest::addColumn<QStringList>("renamed");

    // Stems whose Open and Edit use the same column names throughout; the families with renamed
    // parameters have rows of their own further down. Inputs of the Open, such as the filters of
    // spCust, do not matter because only its result columns are compared.
    const char *const simple[] = {
        "spAType",    "spMod",       "spMark",  "spYear",      "spNal",    "spParts",  "spOState",
        "spPayState", "spPayStatus", "spCmat",  "spCntry",     "spProd",   "spCServ",  "spPos",
        "spEstat",    "spOType",     "spUsers", "spRoles",     "spStates", "spRights", "spRolesActions",
        "spCust",     "spAuto",      "spMat",   "spDiscounts", "spConfig"};
    // The stem "spCust" becomes the pair spCustOpen and spCustEdit with no renames.
    for (const char *stem : simple)
        QTest::addRow("%s", stem) << QString::fromLatin1(stem) + QStringLiteral("Open")
                                  << QString::fromLatin1(stem) + QStringLiteral("Edit") << QStringList{};
    // Rows read through spOStateMain are saved by the ordinary spOStateEdit, so this select must
    // keep the same column order as spOStateOpen.
    QTest::newRow("spOStateMain") << "spOStateMain"
                                  << "spOStateEdit" << QStringList{};
    // The dialog select shares the save of the main list, and is therefore held to the same order.
    QTest::newRow("spMatDialog") << "spMatDialog"
                                 << "spMatEdit" << QStringList{};
    // In a rename entry the result column stands to the left of the equals sign and the parameter
    // to the right.
    QTest::newRow("spActions") << "spActionsOpen"
                               << "spActionsEdit" << QStringList{QStringLiteral("SYS_TACTION=TACTION")};
    QTest::newRow("spServ") << "spServOpen"
                            << "spServEdit"
                            << QStringList{QStringLiteral("IDCSERV_LKP_CSERV_F_CSERVNAME=IDCSERV")};
    QTest::newRow("spEmpl")
        << "spEmplOpen"
        << "spEmplEdit"
        << QStringList{QStringLiteral("IDPOS_LKP_POS_F_POSNAME=IDPOS_LKP_POSITS_F_POSNAME"),
                       QStringLiteral("IDESTAT_LKP_ESTAT_F_ESTNAME=IDESTAT_LKP_ESTATS_F_ESTNAME")};
}

// Walks the results of the select and the inputs of the save side by side. A card hands its values
// over by position, so two swapped parameters of one type would store wrong data without any error
// from the server; comparing the names catches that.
void TestProcedures::editTakesOpenColumnsInOrder()
{
    QFETCH(QString, open);
    QFETCH(QString, edit);
    QFETCH(QStringList, renamed);
    QHash<QString, QString> rename;
    // Splits "SYS_TACTION=TACTION" into the key SYS_TACTION and the value TACTION.
    for (const QString &r : renamed)
        rename.insert(r.section(u'=', 0, 0), r.section(u'=', 1, 1));

    // The last argument follows Firebird's parameter type: 1 asks for the outputs of the select, 0
    // for the inputs of the save.
    const QList<quill::test::ProcParam> columns = quill::test::procedureParams(m_db->db(), open, 1);
    const QList<quill::test::ProcParam> inputs = quill::test::procedureParams(m_db->db(), edit, 0);
    // Must come before the calls to first(), which need a non-empty list. It also stops two empty
    // lists from passing as equal.
    QVERIFY2(!columns.isEmpty(), qPrintable(open + QStringLiteral(" has no result columns")));
    // With equal sizes established, the loop can index inputs by the positions of columns.
    QCOMPARE(inputs.size(), columns.size());
    QCOMPARE(columns.first().name, QStringLiteral("ID"));
    QCOMPARE(inputs.first().name, QStringLiteral("OLD_ID"));
    // Starts at 1 because the leading pair has fixed, different names, ID and OLD_ID, and was
    // checked just above. The row version takes part like any other column.
    for (qsizetype i = 1; i < columns.size(); ++i) {
        const quill::test::ProcParam &c = columns[i];
        const quill::test::ProcParam &p = inputs[i];
        // Falls back to the column's own name when no rename is listed, so CUSTNAME must meet
        // CUSTNAME while SYS_TACTION must meet TACTION.
        QCOMPARE(p.name, rename.value(c.name, c.name));
        // Passes 0 for both sides so that only the types are compared. Lengths follow a looser
        // rule: for spAType the parameter holds 32 characters and the column 30, which is allowed,
        // while the reverse would fail.
        QCOMPARE(quill::test::fieldTypeName(p.fieldType, 0), quill::test::fieldTypeName(c.fieldType, 0));
        // A value read into the card must fit back into the Edit parameter.
        QVERIFY2(p.length >= c.length, qPrintable(c.name));
    }
}

void TestProcedures::namedExceptions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // Name and text of each exception, compared literally with what the database returns, so a
    // wording changed in the script has to be changed here too. Close names are separate
    // exceptions with texts of their own: CUST_HAS_ORDERS and CUST_HAS_ORDER, or AUTO_HAS_ORDERS
    // and AUTO_HAS_ORDER.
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
    // The exception name doubles as the row's tag, so a failure names the exception at once.
    for (const auto &e : tabled)
        QTest::newRow(e.first) << QString::fromLatin1(e.first) << e.second;
}

// Raises the exception from an anonymous block, which needs no rows that would trigger it and
// leaves the shared database unchanged. It therefore proves the name and the text, but not which
// procedure raises it.
void TestProcedures::namedExceptions()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    // Raised the way a procedure raises it: the text the user is shown arrives intact.
    QVERIFY_REFUSED(m_db->exec(QStringLiteral("execute block as begin exception %1; end").arg(name)), name,
                    message);
}

void TestProcedures::catalogueParametersMatchProcedures()
{
    // Each shared dataset names the parameters of its select; the procedure must take
    // exactly those, in that order, since they travel by position.
    quill::test::TemplateDataModule start;
    quill::test::verifyDatasetsBindTheirProcedures(start.dm(), datasetsInScope(),
                                                   quill::test::ParamNames::Same);
}

// Opens each dataset through the data module, so the select text, its parameters and the lookup
// links are tried together against a real database.
void TestProcedures::datasetsOpenAndLookupsResolve()
{
    quill::test::TemplateDataModule start;
    for (const QString &name : datasetsInScope()) {
        quill::Dataset *ds = start.dm().dataset(name);
        // Guards the pointer before it is used, and reports the name that the data module does not
        // know.
        QVERIFY2(ds, qPrintable(name));
        // Turns a database error into a failure that names the dataset. Left uncaught, the
        // exception would leave the test function without saying which one failed.
        try {
            ds->open();
        } catch (const DbError &e) {
            QFAIL(qPrintable(name + QStringLiteral(": ") + e.message()));
        }
        // Runs after open(), once the dataset is known to have opened.
        quill::test::verifyLookupsResolve(start.dm(), name);
        // A failed check inside the helper returns from the helper only. Without this test the
        // loop would carry on and bury the first failure under later ones.
        if (QTest::currentTestFailed())
            return;
    }
    // Checked once after the loop, so a message recorded for any of the datasets makes the test
    // fail.
    QCOMPARE(start.messages().count(), 0);
}

// Builds a database with the command-line tool from the scripts the program carries, then compares
// its procedures and exceptions with those in m_db. This shows that the scripts do not depend on
// the way the program itself runs them.
void TestProcedures::scriptsRunUnderIsql()
{
    // Returns an empty string when the tool is not on the search path; the case is then skipped,
    // not failed.
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        QSKIP("isql-fb is not installed");
    quill::test::Sandbox s;
    QStringList inputs;
    // The order matters: the schema becomes inputs[0] and runs first, because the procedures refer
    // to its tables.
    for (const char *res : {":/db/schema.sql", ":/db/procedures.sql"}) {
        const QString path = s.filePath(QFileInfo(QString::fromLatin1(res)).fileName());
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The files are written in the encoding announced to isql by -ch WIN1251 below. The result
        // is optional, so text that cannot be encoded fails the check on the next line and no
        // damaged file is written.
        const auto bytes = quill::cp1251::encode(TDataDM::carriedScript(QString::fromLatin1(res)));
        QVERIFY(bytes.has_value());
        out.write(*bytes);
        // The file object goes out of scope at the end of each pass, which closes it and puts its
        // contents on disk before isql reads them.
        inputs.append(path);
    }
    const QString db = s.filePath(QStringLiteral("isql.fdb"));
    const QString driver = s.filePath(QStringLiteral("all.sql"));
    QFile f(driver);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The dialect has to be set before CREATE DATABASE, since the new database takes it over. The
    // three paths go through one arg() call, so a percent sign followed by a digit inside a path
    // is not replaced a second time.
    f.write(
        QStringLiteral("SET SQL DIALECT 1;\nCREATE DATABASE '%1' USER 'SYSDBA';\nINPUT '%2';\nINPUT '%3';\n")
            .arg(db, inputs[0], inputs[1])
            .toUtf8());
    // Closed by hand because the object lives until the end of the function, while isql needs the
    // complete file now.
    f.close();
    QProcess p;
    // The -q switch suppresses the greeting, -bail stops at the first error, and -m sends error
    // messages to the same stream as the normal output. Without -q, the check for empty output
    // below could not hold.
    p.start(isql, {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-m"), QStringLiteral("-ch"),
                   QStringLiteral("WIN1251"), QStringLiteral("-i"), driver});
    // Allows two minutes, since the default limit of QProcess is 30 seconds and the whole schema
    // is created here. Running out of time fails the case.
    QVERIFY(p.waitForFinished(120000));
    const QByteArray output = p.readAllStandardOutput() + p.readAllStandardError();
    // Both conditions are needed: a statement may print a message even though the exit code is 0.
    // The output itself becomes the failure text.
    QVERIFY2(p.exitCode() == 0 && output.trimmed().isEmpty(), output.constData());

    // The same procedures with the same parameters as the program's own provisioning.
    const QString listing = QStringLiteral(
        "select p.rdb$procedure_name, pp.rdb$parameter_type, pp.rdb$parameter_number, pp.rdb$parameter_name,"
        " f.rdb$field_type, f.rdb$character_length, f.rdb$character_set_id"
        " from rdb$procedures p left join rdb$procedure_parameters pp on pp.rdb$procedure_name = "
        "p.rdb$procedure_name"
        " left join rdb$fields f on f.rdb$field_name = pp.rdb$field_source"
        " where coalesce(p.rdb$system_flag, 0) = 0 order by 1, 2, 3");
    quill::Database other;
    // Possible only after isql has ended, because the database file is its product.
    other.attach(db);
    // The left joins keep a procedure without parameters in the listing as one row of nulls, so
    // its absence would be noticed. Procedures of the server itself are filtered out by the system
    // flag, where null counts as 0.
    const auto theirs = other.query(listing);
    const auto ours = m_db->select(listing);
    // Comparing the sizes first gives a short message when a whole procedure or parameter is
    // missing; the next line then compares every value.
    QCOMPARE(theirs.size(), ours.size());
    QCOMPARE(theirs, ours);
    const QString exceptions =
        QStringLiteral("select rdb$exception_name, rdb$message from rdb$exceptions order by 1");
    // Exception texts are compared as well, so a letter damaged on the way through the WIN1251
    // files would show up here.
    QCOMPARE(other.query(exceptions), m_db->select(exceptions));
}

QUILL_TEST_GUILESS_MAIN(TestProcedures)
#include "tst_procedures.moc"
