// Row versions: what moves a row's version, and the Edit procedures' refusal of a save made
// from a read that another save has overtaken.

#include "Dataset.h"
#include "ProcFixture.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::ProcDb;

namespace {

const QString kChanged = u"Запись изменена другим пользователем. Обновите список и повторите."_s;

} // namespace

class TestVersions : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_db = std::make_unique<ProcDb>(); }
    void cleanup() { m_db.reset(); }
    void whatMovesTheVersion_data();
    void whatMovesTheVersion();
    void saveFromAnOvertakenReadIsRefused_data();
    void saveFromAnOvertakenReadIsRefused();
    void materialSaveKeepsTheStock_data();
    void materialSaveKeepsTheStock();
    void stockSaveFromAnOvertakenReadIsRefused_data();
    void stockSaveFromAnOvertakenReadIsRefused();
    void stockLinePostedTwiceWithoutARead();
    void orderSaveKeepsItsCustomerAndVehicle_data();
    void orderSaveKeepsItsCustomerAndVehicle();

private:
    std::unique_ptr<ProcDb> m_db;
};

void TestVersions::whatMovesTheVersion_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("version"); // the version the change leaves
    QTest::addColumn<int>("moved");

    const QString order = u"select ROW_VER from ORDERS where ID = 300"_s;
    QTest::newRow("order-comment") << u"update ORDERS set COMMENT = 'Стук' where ID = 300"_s << order << 1;
    QTest::newRow("order-deleted") << u"update ORDERS set DEL = 1 where ID = 300"_s << order << 1;
    // The totals the lines and payments keep are no card's save.
    QTest::newRow("order-line")
        << u"insert into ORDSERV (IDORDER, IDSERV, OHOURS, COST) values (300, 100, 2, 500)"_s << order << 0;
    QTest::newRow("order-payment") << u"insert into PAY (PURPOSE, IDOBJECT, SUMM) values (1, 300, 100)"_s
                                   << order << 0;
    QTest::newRow("customer-renamed") << u"update CUST set CUSTNAME = 'Петров' where ID = 200"_s
                                      << u"select ROW_VER from CUST where ID = 200"_s << 1;
    // An order's save writes its customer back unchanged.
    QTest::newRow("customer-same-values")
        << u"update CUST set CUSTNAME = CUSTNAME, MOBI_PHONE = MOBI_PHONE where ID = 200"_s
        << u"select ROW_VER from CUST where ID = 200"_s << 0;
    QTest::newRow("version-written") << u"update CUST set ROW_VER = 41 where ID = 200"_s
                                     << u"select ROW_VER from CUST where ID = 200"_s << 0;
    // Stock is moved by the stock lines, never by the material card.
    QTest::newRow("stock-moved") << u"update MAT set QUANTITY = 5 where ID = 400"_s
                                 << u"select ROW_VER from MAT where ID = 400"_s << 0;
    QTest::newRow("material-price") << u"update MAT set COST = 120 where ID = 400"_s
                                    << u"select ROW_VER from MAT where ID = 400"_s << 1;
    // A stock document's sum is its lines', its pay state its payments'.
    const QString document = u"select ROW_VER from STOREMAT where ID = 600"_s;
    QTest::newRow("stock-document-line")
        << u"insert into STORE (IDSTOREMAT, IDMAT, QUANTITY, PRICESELL) values (600, 400, 2, 10)"_s
        << document << 0;
    QTest::newRow("stock-document-payment")
        << u"insert into PAY (PURPOSE, IDOBJECT, SUMM) values (2, 600, 5)"_s << document << 0;
    QTest::newRow("stock-document-basis")
        << u"update STOREMAT set SUPPORT = 'Накладная' where ID = 600"_s << document << 1;
    QTest::newRow("stock-line-quantity") << u"update STORE set QUANTITY = 3 where ID = 700"_s
                                         << u"select ROW_VER from STORE where ID = 700"_s << 1;
    QTest::newRow("payment-sum") << u"update PAY set SUMM = 150 where ID = 500"_s
                                 << u"select ROW_VER from PAY where ID = 500"_s << 1;
    // No card shows a password: a user changing their own leaves the administrator's read good.
    const QString user = u"select ROW_VER from USERS where ID = 800"_s;
    QTest::newRow("user-password") << u"update USERS set PASSWORD = 'digest' where ID = 800"_s << user << 0;
    QTest::newRow("user-full-name") << u"update USERS set USER_FULL_NAME = 'Кассир' where ID = 800"_s << user
                                    << 1;
}

void TestVersions::whatMovesTheVersion()
{
    QFETCH(QString, change);
    QFETCH(QString, version);
    QFETCH(int, moved);
    m_db->exec(u"insert into SERV (ID, SERVNAME, HOURS, COST) values (100, 'Мойка', 1, 500)"_s);
    m_db->exec(u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (200, 'Иванов', '111')"_s);
    m_db->exec(u"insert into ORDERS (ID, IDCUST) values (300, 200)"_s);
    m_db->exec(u"insert into MAT (ID, MATNAME, QUANTITY) values (400, 'Фильтр', 0)"_s);
    m_db->exec(u"insert into PAY (ID, PURPOSE, IDOBJECT, SUMM) values (500, 1, 300, 50)"_s);
    m_db->exec(u"insert into STOREMAT (ID, IDOTYPE) values (600, 1)"_s);
    m_db->exec(
        u"insert into STORE (ID, IDSTOREMAT, IDMAT, QUANTITY, PRICESELL) values (700, 600, 400, 1, 10)"_s);
    m_db->exec(u"insert into USERS (ID, USERNAME, ID_ROLE) values (800, 'Кассир', 2)"_s);
    const int before = m_db->scalar(version).toInt();
    QCOMPARE(before, 0);
    m_db->exec(change);
    QCOMPARE(m_db->scalar(version).toInt(), before + moved);
}

void TestVersions::saveFromAnOvertakenReadIsRefused_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("open"); // the list's select of one row by ID
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("text");      // the position in the row of a column to change
    QTest::addColumn<QString>("field"); // that column in the table
    QTest::addColumn<QVariant>("firstValue");
    QTest::addColumn<QVariant>("secondValue");
    QTest::addColumn<QString>("stored"); // the ID of a stored row to save; none: a blank row from Empty
    QTest::newRow("customer") << u"spCust"_s << u"select * from spCustOpen where ID = ?"_s << u"CUST"_s << 1
                              << u"CUSTNAME"_s << QVariant(u"Первая"_s) << QVariant(u"Вторая"_s) << QString();
    QTest::newRow("vehicle") << u"spAuto"_s << u"select * from spAutoOpen where ID = ?"_s << u"AUTO"_s << 4
                             << u"REG"_s << QVariant(u"Первая"_s) << QVariant(u"Вторая"_s) << QString();
    QTest::newRow("material") << u"spMat"_s << u"select * from spMatOpen where ID = ?"_s << u"MAT"_s << 1
                              << u"MATNAME"_s << QVariant(u"Первая"_s) << QVariant(u"Вторая"_s) << QString();
    QTest::newRow("service") << u"spServ"_s << u"select * from spServOpen where ID = ?"_s << u"SERV"_s << 1
                             << u"SERVNAME"_s << QVariant(u"Первая"_s) << QVariant(u"Вторая"_s) << QString();
    QTest::newRow("employee") << u"spEmpl"_s << u"select * from spEmplOpen where ID = ?"_s << u"EMPLS"_s << 1
                              << u"EMPLNAME"_s << QVariant(u"Первая"_s) << QVariant(u"Вторая"_s) << QString();
    QTest::newRow("order") << u"spOrder"_s << u"select * from spOrderOpen where ID = ?"_s << u"ORDERS"_s << 1
                           << u"NUM"_s << QVariant(u"Первая"_s) << QVariant(u"Вторая"_s) << QString();
    QTest::newRow("payment")
        << u"spPay"_s
        << u"select * from spPayOpen(null, null, null, null, null, null, null, null, null, null) where ID = ?"_s
        << u"PAY"_s << 1 << u"PAYNUM"_s << QVariant(u"Первая"_s) << QVariant(u"Вторая"_s) << QString();
    // Order lines list the blank lines (no order yet) beside the order's own.
    QTest::newRow("service-line") << u"spOrdServ"_s << u"select * from spOrdServOpen(null) where ID = ?"_s
                                  << u"ORDSERV"_s << 3 << u"OHOURS"_s << QVariant(2.0) << QVariant(3.0)
                                  << QString();
    QTest::newRow("material-line") << u"spOrdMat"_s << u"select * from spOrdMatOpen(null) where ID = ?"_s
                                   << u"ORDMAT"_s << 3 << u"OCNT"_s << QVariant(2) << QVariant(3)
                                   << QString();
    QTest::newRow("salary") << u"spSalary"_s << u"select * from spSalaryOpen(null, null, null) where ID = ?"_s
                            << u"SALARY"_s << 1 << u"PAYNUM"_s << QVariant(u"Первая"_s)
                            << QVariant(u"Вторая"_s) << QString();
    // The reference lists, the users and their roles: a list-style card over the list's row.
    struct List
    {
        const char *stem;
        const char *open;
        const char *table;
        const char *field;
        const char *stored = nullptr;
    };
    const List lists[] = {
        {"spAType", "spATypeOpen", "ATYPE", "ATYPENAME"},
        {"spMod", "spModOpen", "MODEL", "MODNAME"},
        {"spMark", "spMarkOpen", "MARK", "MARKNAME"},
        {"spYear", "spYearOpen", "AYEAR", "AYEARNAME"},
        {"spNal", "spNalOpen", "NAL", "NAME"},
        {"spParts", "spPartsOpen", "PARTS", "PARTNAME"},
        {"spOState", "spOStateMain", "OSTATE", "STATENAME"},
        {"spPayState", "spPayStateOpen", "PAYSTATE", "STATUS"},
        {"spPayStatus", "spPayStatusOpen", "PAYSTATUS", "STATUS"},
        {"spCmat", "spCmatOpen", "CMAT", "CMATNAME"},
        {"spCntry", "spCntryOpen", "CNTRY", "CNTRYNAME"},
        {"spProd", "spProdOpen", "PROD", "PRODNAME"},
        {"spCServ", "spCServOpen", "CSERV", "CSERVNAME"},
        {"spPos", "spPosOpen", "POSITS", "POSNAME"},
        {"spEstat", "spEstatOpen", "ESTATS", "ESTNAME"},
        {"spOType", "spOTypeOpen", "OTYPE", "OTYPENAME"},
        {"spUsers", "spUsersOpen", "USERS", "USERNAME"},
        {"spRoles", "spRolesOpen", "ROLES", "ROLENAME"},
        {"spStates", "spStatesOpen", "STATES", "STATENAME"},
        {"spRights", "spRightsOpen", "RIGHTS", "RIGHTNAME"},
        {"spActions", "spActionsOpen", "ACTIONS", "ACTNAME",
         // never deleted: a stored one
         "select min(ID) from ACTIONS"},
        {"spPType", "spPTypeOpen", "PAYTYPE", "PAYNAME"},
        {"spPurpose", "spPurposeOpen", "PURPOSE", "PURPOSE"},
    };
    for (const List &l : lists)
        QTest::addRow("%s", l.table) << QString::fromLatin1(l.stem)
                                     << u"select * from %1 where ID = ?"_s.arg(QString::fromLatin1(l.open))
                                     << QString::fromLatin1(l.table) << 1 << QString::fromLatin1(l.field)
                                     << QVariant(u"Первая"_s) << QVariant(u"Вторая"_s)
                                     << QString::fromLatin1(l.stored);
    QTest::newRow("discount-step") << u"spDiscounts"_s << u"select * from spDiscountsOpen where ID = ?"_s
                                   << u"DISCOUNTS"_s << 3 << u"DVALUE"_s << QVariant(5.0) << QVariant(7.0)
                                   << QString();
    QTest::newRow("customer-part") << u"spOrdParts"_s << u"select * from spOrdPartsOpen(null) where ID = ?"_s
                                   << u"ORDPARTS"_s << 2 << u"PARTNAME"_s << QVariant(u"Первая"_s)
                                   << QVariant(u"Вторая"_s) << QString();
    // The shop's requisites are the customer row 1, saved by the customer's Edit.
    QTest::newRow("requisites") << u"spCust"_s << u"select * from spRequisitsOpen where ID = ?"_s << u"CUST"_s
                                << 1 << u"CUSTNAME"_s << QVariant(u"Первая"_s) << QVariant(u"Вторая"_s)
                                << u"select 1 from rdb$database"_s;
    // A role's right on a place, as the roles card's grid saves it.
    QTest::newRow("role-right") << u"spRolesActions"_s
                                << u"select * from spRolesActionsOpen(2) where ID = ?"_s << u"ROLES_ACTIONS"_s
                                << 3 << u"ID_RIGHTS"_s << QVariant(4) << QVariant(1)
                                << u"select min(ID) from ROLES_ACTIONS where ID_ROLE = 2"_s;
}

void TestVersions::saveFromAnOvertakenReadIsRefused()
{
    QFETCH(QString, stem);
    QFETCH(QString, open);
    QFETCH(QString, table);
    QFETCH(int, text);
    QFETCH(QString, field);
    QFETCH(QVariant, firstValue);
    QFETCH(QVariant, secondValue);
    QFETCH(QString, stored);
    const QString edit = stem + u"Edit"_s;
    const QString value = u"select %1 from %2 where ID = ?"_s.arg(field, table);
    // Two cards read the row (a blank one that Empty made, or the stored one); the first saves it.
    const int id = stored.isEmpty() ? m_db->callId(stem + u"Empty"_s) : m_db->scalar(stored).toInt();
    QVariantList read = m_db->select(open, {id}).value(0);
    QVERIFY(!read.isEmpty());
    QCOMPARE(read.last(), QVariant(0));
    QVariantList first = read;
    first[text] = firstValue;
    QCOMPARE(m_db->callId(edit, first), id);

    // The second, from the same read, is refused and writes nothing.
    QVariantList second = read;
    second[text] = secondValue;
    QVERIFY_REFUSED(m_db->call(edit, second), u"RECORD_CHANGED"_s, kChanged);
    QCOMPARE(m_db->scalar(value, {id}).toString(), firstValue.toString());

    // Read anew, it goes through, and the one after it from the same read no longer does.
    second = m_db->select(open, {id}).value(0);
    QCOMPARE(second.last(), QVariant(1));
    second[text] = secondValue;
    QCOMPARE(m_db->callId(edit, second), id);
    QCOMPARE(m_db->scalar(value, {id}).toString(), secondValue.toString());
    QVERIFY_REFUSED(m_db->call(edit, second), u"RECORD_CHANGED"_s, kChanged);

    // A row deleted meanwhile is not brought back by a save from before.
    if (!stored.isEmpty())
        return;
    m_db->exec(u"delete from %1 where ID = ?"_s.arg(table), {id});
    QVERIFY_REFUSED(m_db->call(edit, second), u"RECORD_CHANGED"_s, kChanged);
    QCOMPARE(m_db->count(u"select count(*) from %1 where ID = ?"_s.arg(table), {id}), 0);
}

void TestVersions::materialSaveKeepsTheStock_data()
{
    QTest::addColumn<QVariant>("sent"); // the quantity the card sends back
    QTest::newRow("as-read") << QVariant(5);
    QTest::newRow("none") << QVariant();
    QTest::newRow("negative") << QVariant(-1);
}

void TestVersions::materialSaveKeepsTheStock()
{
    // A card read the material at stock 5; a delivery of 7 is booked; the card's save, with
    // whatever quantity it sends, keeps the delivery and is not refused for it.
    QFETCH(QVariant, sent);
    m_db->exec(u"insert into MAT (ID, MATNAME, QUANTITY, COST) values (400, 'Фильтр', 5, 100)"_s);
    m_db->exec(u"insert into STOREMAT (ID, IDOTYPE) values (10, 1)"_s);
    m_db->exec(u"insert into STORE (ID, IDSTOREMAT, IDMAT, QUANTITY) values (20, 10, 400, 0)"_s);
    QVariantList read = m_db->select(u"select * from spMatOpen where ID = 400"_s).value(0);
    QCOMPARE(read.value(5), QVariant(5));
    m_db->call(u"spStoreMatEdit"_s, QVariantList{20, QVariant(), QVariant(), QVariant(), 400, QVariant(),
                                                 QVariant(), 7, QVariant(), 80, 100, QVariant(), QVariant()});
    QCOMPARE(m_db->scalar(u"select QUANTITY from MAT where ID = 400"_s).toInt(), 12);

    read[5] = sent;
    read[7] = 150;
    QCOMPARE(m_db->callId(u"spMatEdit"_s, read), 400);
    QCOMPARE(m_db->scalar(u"select QUANTITY from MAT where ID = 400"_s).toInt(), 12);
    QCOMPARE(m_db->scalar(u"select COST from MAT where ID = 400"_s).toDouble(), 150.0);
}

void TestVersions::stockSaveFromAnOvertakenReadIsRefused_data()
{
    QTest::addColumn<QString>("open"); // the list's select of line 20
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("column"); // the position in the row of a column to change
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("firstValue");
    QTest::addColumn<QVariant>("secondValue");
    QTest::newRow("document") << u"select * from spStoreOpen(%1) where ID = 20"_s.arg(
                                     u"null, "_s.repeated(7) + u"null"_s)
                              << u"spStoreEdit"_s << 6 << u"select SUPPORT from STOREMAT where ID = 10"_s
                              << QVariant(u"Первая"_s) << QVariant(u"Вторая"_s);
    QTest::newRow("line") << u"select * from spStoreMatOpen(20) where ID = 20"_s << u"spStoreMatEdit"_s << 7
                          << u"select cast(QUANTITY as integer) from STORE where ID = 20"_s << QVariant(3)
                          << QVariant(4);
}

void TestVersions::stockSaveFromAnOvertakenReadIsRefused()
{
    // Two workstations read the incoming line 20 of document 10; the first saves; the
    // second's save from the same read is refused, stock and all; read anew, it goes through.
    QFETCH(QString, open);
    QFETCH(QString, edit);
    QFETCH(int, column);
    QFETCH(QString, stored);
    QFETCH(QVariant, firstValue);
    QFETCH(QVariant, secondValue);
    m_db->exec(u"insert into MAT (ID, MATNAME, QUANTITY) values (400, 'Фильтр', 0)"_s);
    m_db->exec(u"insert into STOREMAT (ID, IDOTYPE) values (10, 1)"_s);
    m_db->exec(u"insert into STORE (ID, IDSTOREMAT, IDMAT, QUANTITY) values (20, 10, 400, 1)"_s);
    const QString stock = u"select QUANTITY from MAT where ID = 400"_s;
    const QVariantList read = m_db->select(open).value(0);
    QCOMPARE(read.last(), QVariant(0));
    QVariantList first = read;
    first[column] = firstValue;
    QCOMPARE(m_db->callId(edit, first), 20);
    const int stockAfterFirst = m_db->scalar(stock).toInt();

    QVariantList second = read;
    second[column] = secondValue;
    QVERIFY_REFUSED(m_db->call(edit, second), u"RECORD_CHANGED"_s, kChanged);
    QCOMPARE(m_db->scalar(stored).toString(), firstValue.toString());
    QCOMPARE(m_db->scalar(stock).toInt(), stockAfterFirst);

    second = m_db->select(open).value(0);
    QCOMPARE(second.last(), QVariant(1));
    second[column] = secondValue;
    QCOMPARE(m_db->callId(edit, second), 20);
    QCOMPARE(m_db->scalar(stored).toString(), secondValue.toString());
}

void TestVersions::stockLinePostedTwiceWithoutARead()
{
    // The line grid posts a line again before it has read it anew (the user typing on in the
    // next cell): the row took the version of its own write, so the second post is no stale one.
    m_db->exec(u"insert into MAT (ID, MATNAME, QUANTITY) values (400, 'Фильтр', 0)"_s);
    m_db->exec(u"insert into STOREMAT (ID, IDOTYPE) values (10, 1)"_s);
    m_db->exec(u"insert into STORE (ID, IDSTOREMAT, IDMAT, QUANTITY) values (20, 10, 400, 1)"_s);
    quill::Dataset lines(m_db->db(), u"spStoreMatOpen"_s, u"select * from spStoreMatOpen(:IDSTORE)"_s);
    lines.setWriteBack(u"spStoreMatEdit"_s,
                       {u"ID"_s, u"NUM"_s, u"STATUS_LKP_PAYSTATUS_F_STATUS"_s, u"MATNAME"_s, u"SYS_IDMAT"_s,
                        u"ARTICUL"_s, u"SCODE"_s, u"QUANTITY"_s, u"UNIT"_s, u"PRICEBUY"_s, u"PRICESELL"_s,
                        u"SUMMBUY"_s, u"SUMMSELL"_s});
    lines.setParam(u"IDSTORE"_s, 20);
    lines.open();
    lines.setValue(u"QUANTITY", 3);
    lines.post();
    lines.setValue(u"PRICEBUY", 80);
    lines.post();
    QCOMPARE(m_db->select(u"select cast(QUANTITY as integer), PRICEBUY from STORE where ID = 20"_s),
             (QList<QVariantList>{{3, 80.0}}));
    QCOMPARE(m_db->scalar(u"select QUANTITY from MAT where ID = 400"_s).toInt(), 3);
}

void TestVersions::orderSaveKeepsItsCustomerAndVehicle_data()
{
    QTest::addColumn<QString>("meanwhile"); // another workstation's save after the card's read
    QTest::addColumn<bool>("refused");      // the card's save from its read
    QTest::addColumn<QString>("kept");      // what is stored after that save
    QTest::addColumn<QVariant>("value");
    const QString phone = u"select MOBI_PHONE from CUST where ID = 200"_s;
    const QString vin = u"select VIN from AUTO where ID = 250"_s;
    // The card shows the customer's name, phone and address and every field of the vehicle,
    // and its save writes them back: from a stale read that would undo the other's save.
    QTest::newRow("customer-phone") << u"update CUST set MOBI_PHONE = '222' where ID = 200"_s << true << phone
                                    << QVariant(u"222"_s);
    QTest::newRow("vehicle-vin") << u"update AUTO set VIN = 'XW8ZZZ' where ID = 250"_s << true << vin
                                 << QVariant(u"XW8ZZZ"_s);
    // A change the card's save would not touch leaves its read good.
    QTest::newRow("customer-inn") << u"update CUST set INN = '6901000000' where ID = 200"_s << false
                                  << u"select INN from CUST where ID = 200"_s << QVariant(u"6901000000"_s);
    QTest::newRow("other-customer") << u"update CUST set MOBI_PHONE = '333' where ID = 201"_s << false
                                    << u"select MOBI_PHONE from CUST where ID = 201"_s << QVariant(u"333"_s);
}

void TestVersions::orderSaveKeepsItsCustomerAndVehicle()
{
    QFETCH(QString, meanwhile);
    QFETCH(bool, refused);
    QFETCH(QString, kept);
    QFETCH(QVariant, value);
    m_db->exec(
        u"insert into CUST (ID, CUSTNAME, MOBI_PHONE, ADDRESS) values (200, 'Иванов', '111', 'Тверь')"_s);
    m_db->exec(u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (201, 'Петров', '444')"_s);
    m_db->exec(u"insert into AUTO (ID, REG, VIN) values (250, 'А001АА69', 'TMB123')"_s);
    m_db->exec(u"insert into ORDERS (ID, IDCUST, IDAUTO, COMMENT) values (300, 200, 250, 'Стук')"_s);
    const QString open = u"select * from spOrderOpen where ID = 300"_s;
    const QVariantList read = m_db->select(open).value(0);
    QVERIFY(!read.isEmpty());
    m_db->exec(meanwhile);

    // The receptionist changes only the order's comment, and saves.
    QVariantList card = read;
    card[card.size() - 4] = u"Стук справа"_s;
    if (refused) {
        QVERIFY_REFUSED(m_db->call(u"spOrderEdit"_s, card), u"RECORD_CHANGED"_s, kChanged);
        QCOMPARE(m_db->scalar(u"select COMMENT from ORDERS where ID = 300"_s).toString(), u"Стук"_s);
    } else {
        QCOMPARE(m_db->callId(u"spOrderEdit"_s, card), 300);
    }
    QCOMPARE(m_db->scalar(kept), value);

    // Read anew, the save goes through and keeps the other's change.
    card = m_db->select(open).value(0);
    card[card.size() - 4] = u"Стук слева"_s;
    QCOMPARE(m_db->callId(u"spOrderEdit"_s, card), 300);
    QCOMPARE(m_db->scalar(kept), value);
    QCOMPARE(m_db->scalar(u"select COMMENT from ORDERS where ID = 300"_s).toString(), u"Стук слева"_s);
}

QUILL_TEST_MAIN(TestVersions)
#include "tst_procedures_versions.moc"
