// The stock journal: a document's lifecycle through the card's calls with the stock figures
// it leaves, shortages, the lines a work order puts into the journal, the journal's
// filters, the document's line list and its write-back through the data module.

#include "ProcFixture.h"
#include "TestMain.h"
#include "uDataDM.h"

#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;
using quill::test::at;
using quill::test::marks;
using quill::test::null;
using quill::test::nulls;
using quill::test::ProcDb;

namespace {

// Positions of spStoreOpen's columns after ID, which are spStoreEdit's after OLD_ID.
enum StoreColumn
{
    SYS_IDSTOREMAT,
    NUM,
    STATUS,
    OPER_DATE,
    IDOTYPE,
    SUPPORT,
    COMMENT,
    ARTICUL,
    SCODE,
    IDMAT,
    QUANTITY,
    UNIT,
    PRICEBUY,
    PRICESELL,
    SUMMBUY,
    SUMMSELL,
    IDCUST,
    kStoreColumns
};

const QString kStoreOpen = u"select * from spStoreOpen(%1)"_s.arg(marks(8));
const QString kNotEnough = u"На складе недостаточно данного материала"_s;
const QString kOrderLine = u"Складская запись принадлежит заказу и изменяется только в карточке заказа"_s;

} // namespace

class TestStock : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_db = std::make_unique<ProcDb>();
        m_db->exec(
            u"insert into MAT (ID, MATNAME, ARTICUL, SCODE, COST, QUANTITY) values (1, 'Фильтр', 'Ф-1', '101', 100, 5)"_s);
    }
    void cleanup() { m_db.reset(); }

    void incomingLifecycle_data();
    void incomingLifecycle();
    void outgoingKinds_data();
    void outgoingKinds();
    void orderMaterialLineInJournal();
    void orderLinesBelongToTheOrder_data();
    void orderLinesBelongToTheOrder();
    void journalFilters_data();
    void journalFilters();
    void documentLinesAndClosingTheCard();
    void longArticleListedAndSaved();
    void valuesEdit();
    void lineGridWritesBackThroughTheDataModule();
    void fractionalQuantities_data();
    void fractionalQuantities();
    void orderLineRecordsThePurchasePrice_data();
    void orderLineRecordsThePurchasePrice();

private:
    int stock(int material = 1)
    {
        return m_db->scalar(u"select QUANTITY from MAT where ID = ?"_s, {material}).toInt();
    }
    // A new journal entry as the card makes it: a blank line with its own document, the
    // document filled in with the material; returns the line.
    int newEntry(const QVariant &kind, int material, const QVariant &date = null())
    {
        const int line = m_db->callId(u"spStoreEmpty"_s);
        const int doc = m_db->scalar(u"select IDSTOREMAT from STORE where ID = ?"_s, {line}).toInt();
        const QVariantList header =
            m_db->select(u"select NUM, OPER_DATE from STOREMAT where ID = ?"_s, {doc}).value(0);
        QVariantList v = nulls(kStoreColumns);
        v[SYS_IDSTOREMAT] = doc;
        v[NUM] = header.value(0);
        v[OPER_DATE] = date.isNull() ? header.value(1) : date;
        v[IDOTYPE] = kind;
        v[SUPPORT] = u"Накладная №7"_s;
        v[IDMAT] = material;
        return m_db->callId(u"spStoreEdit"_s, QVariantList{line} + v);
    }
    // The line grid's save of quantity and prices.
    QVariantList matEdit(int line, int material, const QVariant &quantity, double buy, double sell)
    {
        QVariantList v = nulls(13);
        v[0] = line;
        v[4] = material;
        v[7] = quantity;
        v[9] = buy;
        v[10] = sell;
        return m_db->call(u"spStoreMatEdit"_s, v);
    }
    int documentOf(int line)
    {
        return m_db->scalar(u"select IDSTOREMAT from STORE where ID = ?"_s, {line}).toInt();
    }
    double stockOf(int material)
    {
        return m_db->scalar(u"select QUANTITY from MAT where ID = ?"_s, {material}).toDouble();
    }
    // A delivery of the quantity at the purchase price, booked as the stock card books it.
    int deliver(int material, const QVariant &quantity, const QVariant &buy)
    {
        const int line = newEntry(1, material);
        QVariantList v = nulls(13);
        v[0] = line;
        v[4] = material;
        v[7] = quantity;
        v[9] = buy;
        v[10] = 500.0;
        m_db->call(u"spStoreMatEdit"_s, v);
        return line;
    }
    // An order's material line as the order card saves it; returns the line.
    int orderLine(int order, int material, const QVariant &quantity)
    {
        QVariantList v = nulls(12);
        v[1] = order;
        v[2] = material;
        v[3] = quantity;
        return m_db->callId(u"spOrdMatEdit"_s, v);
    }

    std::unique_ptr<ProcDb> m_db;
};

void TestStock::incomingLifecycle_data()
{
    QTest::addColumn<QString>("del");
    QTest::newRow("journal-delete") << u"spStoreDel"_s;
    QTest::newRow("line-grid-delete") << u"spStoreMatDel"_s;
}

void TestStock::incomingLifecycle()
{
    QFETCH(QString, del);
    const int line = newEntry(1, 1, at(2024, 3, 5, 10));
    QCOMPARE(stock(), 5);
    matEdit(line, 1, 10.0, 80, 100);
    QCOMPARE(stock(), 15);
    QCOMPARE(m_db->scalar(u"select SUMSTORE from STOREMAT where ID = ?"_s, {documentOf(line)}).toDouble(),
             1000.0);
    matEdit(line, 1, 4.0, 80, 100);
    QCOMPARE(stock(), 9);
    m_db->call(del, {line});
    QCOMPARE(stock(), 5);
    QCOMPARE(m_db->scalar(u"select SUMSTORE from STOREMAT where ID = ?"_s, {documentOf(line)}).toDouble(),
             0.0);
    m_db->call(del, {line}); // twice: nothing more moves
    QCOMPARE(stock(), 5);

    QVariantList args = nulls(8);
    QCOMPARE(m_db->ids(u"select ID from spStoreOpen(%1)"_s.arg(marks(8)), args), QList<int>{});
    args[7] = 1;
    QCOMPARE(m_db->ids(u"select ID from spStoreOpen(%1)"_s.arg(marks(8)), args), QList<int>{line});
    QCOMPARE(m_db->select(u"select * from spStoreMatOpen(?)"_s, {line}).size(), 0);
}

void TestStock::outgoingKinds_data()
{
    QTest::addColumn<QVariant>("kind");
    QTest::newRow("outgoing") << QVariant(2);
    QTest::newRow("write-off") << QVariant(3);
    QTest::newRow("return-to-supplier") << QVariant(4);
    QTest::newRow("without-type") << null();
}

void TestStock::outgoingKinds()
{
    QFETCH(QVariant, kind);
    const int line = newEntry(kind, 1);
    QVERIFY_REFUSED(matEdit(line, 1, 6.0, 80, 100), u"MATERIAL_NOT_ENOUGTH"_s, kNotEnough);
    QCOMPARE(stock(), 5);
    QVERIFY(m_db->scalar(u"select QUANTITY from STORE where ID = ?"_s, {line}).isNull());
    matEdit(line, 1, 2.0, 80, 100);
    QCOMPARE(stock(), 3);
    QVERIFY_REFUSED(matEdit(line, 1, 6.0, 80, 100), u"MATERIAL_NOT_ENOUGTH"_s, kNotEnough);
    QCOMPARE(stock(), 3);
    QCOMPARE(m_db->scalar(u"select QUANTITY from STORE where ID = ?"_s, {line}).toDouble(), 2.0);
    m_db->call(u"spStoreDel"_s, {line});
    QCOMPARE(stock(), 5);
}

void TestStock::orderMaterialLineInJournal()
{
    m_db->exec(u"insert into CUST (ID, CUSTNAME) values (601, 'Клиент')"_s);
    m_db->exec(u"update MAT set QUANTITY = 10 where ID = 1"_s);
    const int order = m_db->callId(u"spOrderEmpty"_s);
    m_db->exec(u"update ORDERS set IDCUST = 601 where ID = ?"_s, {order});
    QVariantList v = nulls(12);
    v[1] = order;
    v[2] = 1;
    v[3] = 3;
    v[9] = 10.0;
    const int orderLine = m_db->callId(u"spOrdMatEdit"_s, v);
    QCOMPARE(stock(), 7);

    QVariantList args = nulls(8);
    args[2] = 2;
    const auto rows = m_db->select(kStoreOpen, args);
    QCOMPARE(rows.size(), 1);
    const QVariantList &r = rows[0];
    // The basis names the order and the document's own day.
    const QString support =
        u"Заказ P-%1 %2"_s.arg(80000 + order).arg(r[1 + OPER_DATE].toDate().toString(u"dd.MM.yyyy"_s));
    QCOMPARE(r[1 + SUPPORT].toString(), support);
    QCOMPARE_ROW((QVariantList{r[1 + IDOTYPE], r[1 + IDMAT], r[1 + QUANTITY], r[1 + PRICEBUY],
                               r[1 + PRICESELL], r[1 + SUMMSELL], r[1 + IDCUST]}),
                 (QVariantList{2, 1, 3.0, null(), 90.0, 270.0, 601}));
    QCOMPARE(m_db->scalar(u"select IDORDMAT from STORE where ID = ?"_s, {r[0]}).toInt(), orderLine);
    args[2] = 1;
    QCOMPARE(m_db->select(kStoreOpen, args).size(), 0);

    // The line follows its order line, and leaves with it.
    m_db->call(u"spOrdMatValuesEdit"_s, {orderLine, order, 5, 10.0});
    QCOMPARE(m_db->scalar(u"select QUANTITY from STORE where IDORDMAT = ?"_s, {orderLine}).toDouble(), 5.0);
    QCOMPARE(stock(), 5);
    m_db->call(u"spOrdMatDel"_s, {orderLine});
    QCOMPARE(stock(), 10);
    QCOMPARE(m_db->count(u"select count(*) from STORE"_s), 0);
}

void TestStock::orderLinesBelongToTheOrder_data()
{
    // What the stock windows would do to an order's journal line or its document.
    QTest::addColumn<QString>("what");
    QTest::newRow("journal-save-of-the-line") << u"store-edit"_s;
    QTest::newRow("new-line-in-the-order-document") << u"store-edit-new-line"_s;
    QTest::newRow("quantity-typed-in-the-card") << u"store-mat-edit"_s;
    QTest::newRow("values-edit") << u"values-edit"_s;
    QTest::newRow("journal-delete") << u"store-del"_s;
    QTest::newRow("line-grid-delete") << u"store-mat-del"_s;
}

void TestStock::orderLinesBelongToTheOrder()
{
    QFETCH(QString, what);
    m_db->exec(u"update MAT set QUANTITY = 10 where ID = 1"_s);
    const int order = m_db->callId(u"spOrderEmpty"_s);
    QVariantList v = nulls(12);
    v[1] = order;
    v[2] = 1;
    v[3] = 3;
    const int orderLine = m_db->callId(u"spOrdMatEdit"_s, v);
    QCOMPARE(stock(), 7);
    const QVariantList row = m_db->select(kStoreOpen, nulls(8)).value(0);
    const int line = row.value(0).toInt();
    QCOMPARE(m_db->scalar(u"select IDORDMAT from STORE where ID = ?"_s, {line}).toInt(), orderLine);
    const QString before = u"select IDSTOREMAT, IDMAT, QUANTITY, DEL from STORE order by ID"_s;
    const auto lines = m_db->select(before);
    const auto header = m_db->select(u"select NUM, IDOTYPE, SUPPORT, IDCUST from STOREMAT"_s);

    QVariantList journalRow = row;
    journalRow[1 + IDOTYPE] = 1;
    journalRow[1 + SUPPORT] = u"Приход"_s;
    if (what == u"store-edit")
        QVERIFY_REFUSED(m_db->call(u"spStoreEdit"_s, journalRow), u"STORE_HAS_ORDER"_s, kOrderLine);
    else if (what == u"store-edit-new-line")
        QVERIFY_REFUSED(m_db->call(u"spStoreEdit"_s, QVariantList{null()} + row.mid(1)), u"STORE_HAS_ORDER"_s,
                        kOrderLine);
    else if (what == u"store-mat-edit")
        QVERIFY_REFUSED(matEdit(line, 1, 1.0, 80, 100), u"STORE_HAS_ORDER"_s, kOrderLine);
    else if (what == u"values-edit")
        QVERIFY_REFUSED(m_db->call(u"spStoreValuesEdit"_s, {line, 1.0, 80.0, 100.0}), u"STORE_HAS_ORDER"_s,
                        kOrderLine);
    else
        QVERIFY_REFUSED(m_db->call(what == u"store-del" ? u"spStoreDel"_s : u"spStoreMatDel"_s, {line}),
                        u"STORE_HAS_ORDER"_s, kOrderLine);
    QCOMPARE(m_db->select(before), lines);
    QCOMPARE(m_db->select(u"select NUM, IDOTYPE, SUPPORT, IDCUST from STOREMAT"_s), header);
    QCOMPARE(stock(), 7);

    // The order card still moves its line.
    m_db->call(u"spOrdMatValuesEdit"_s, {orderLine, order, 5, 10.0});
    QCOMPARE(stock(), 5);
}

void TestStock::journalFilters_data()
{
    QTest::addColumn<QVariantList>("args"); // F_DATE_UP .. F_DEL
    QTest::addColumn<QList<int>>("expected");

    auto args = [](const QHash<int, QVariant> &set) { return nulls(8, set); };
    enum
    {
        UP,
        TO,
        TYPE_,
        ART,
        CODE,
        NAME,
        CUSTOMER,
        DEL
    };
    const QList<int> live{11, 12, 13, 14, 15, 17};
    QTest::newRow("no-filter") << args({}) << live;
    QTest::newRow("pure-wildcards") << args({{ART, u"%"_s}, {CODE, u"%%"_s}, {NAME, u"%%"_s}}) << live;
    QTest::newRow("march-whole-last-day")
        << args({{UP, QDate(2024, 3, 1)}, {TO, QDate(2024, 3, 31)}}) << QList<int>{11, 12, 15};
    QTest::newRow("deleted-only") << args({{DEL, 1}}) << QList<int>{16};
    QTest::newRow("outgoing") << args({{TYPE_, 2}}) << QList<int>{12, 15};
    QTest::newRow("incoming") << args({{TYPE_, 1}}) << QList<int>{11, 13, 14, 15, 17};
    QTest::newRow("article-lower-case") << args({{ART, u"%ш-2%"_s}}) << QList<int>{12, 14, 15, 17};
    QTest::newRow("code") << args({{CODE, u"30%"_s}}) << QList<int>{13, 15};
    QTest::newRow("name-mixed-case") << args({{NAME, u"%ёЛКа%"_s}}) << QList<int>{14, 15};
    QTest::newRow("counterparty") << args({{CUSTOMER, 701}}) << QList<int>{11, 13, 14, 15, 17};
}

void TestStock::journalFilters()
{
    QFETCH(QVariantList, args);
    QFETCH(QList<int>, expected);

    m_db->exec(u"insert into CUST (ID, CUSTNAME) values (701, 'Поставщик')"_s);
    m_db->exec(u"insert into CUST (ID, CUSTNAME) values (702, 'Покупатель')"_s);
    const QVariantList materials[] = {{2, u"Шина"_s, u"Ш-2-ЛЕТО"_s, u"201"_s},
                                      {3, u"Диск"_s, u"Д-3"_s, u"301"_s},
                                      {4, u"ЁЛКА"_s, null(), u"401"_s}};
    for (const auto &m : materials)
        m_db->exec(u"insert into MAT (ID, MATNAME, ARTICUL, SCODE, QUANTITY) values (?, ?, ?, ?, 100)"_s, m);
    // ID, OPER_DATE, IDOTYPE, IDCUST
    const QVariantList docs[] = {
        {1, at(2024, 3, 1), 1, 701},  {2, at(2024, 3, 31, 23, 59), 2, 702}, {3, at(2024, 4, 1, 9), 1, null()},
        {4, at(2024, 2, 10), 1, 701}, {5, null(), null(), null()},
    };
    for (const auto &d : docs) {
        m_db->exec(u"insert into STOREMAT (ID, OPER_DATE, IDOTYPE, IDCUST) values (?, ?, ?, ?)"_s, d);
        m_db->exec(u"update STOREMAT set OPER_DATE = ? where ID = ?"_s, {d[1], d[0]});
    }
    // ID, IDSTOREMAT, IDMAT, DEL
    const QVariantList lines[] = {
        {11, 1, 1, null()},      {12, 2, 2, 0}, {13, 3, 3, null()}, {14, 4, 4, null()},
        {15, 5, null(), null()}, {16, 1, 2, 1}, {17, 4, 2, null()},
    };
    for (const auto &l : lines)
        m_db->exec(u"insert into STORE (ID, IDSTOREMAT, IDMAT, DEL, QUANTITY) values (?, ?, ?, ?, 1)"_s, l);
    QCOMPARE(m_db->ids(u"select ID from spStoreOpen(%1)"_s.arg(marks(8)), args), expected);
}

void TestStock::documentLinesAndClosingTheCard()
{
    m_db->exec(u"insert into MAT (ID, MATNAME, QUANTITY) values (2, 'Масло', 0)"_s);
    const int first = newEntry(1, 1);
    const int doc = documentOf(first);
    matEdit(first, 1, 3.0, 10, 20);
    // The card adds a material: a new line of the same document.
    QVariantList v = m_db->select(kStoreOpen, nulls(8)).value(0).mid(1); // the card's row
    QCOMPARE(v[SYS_IDSTOREMAT].toInt(), doc);
    v[IDMAT] = 2;
    const int second = m_db->callId(u"spStoreEdit"_s, QVariantList{null()} + v);
    QCOMPARE(documentOf(second), doc);
    matEdit(second, 2, 2.0, 5, 7);
    const int blank = m_db->exec(u"insert into STORE (IDSTOREMAT) values (?) returning ID"_s, {doc});
    const int gone = m_db->exec(
        u"insert into STORE (IDSTOREMAT, IDMAT, QUANTITY, DEL) values (?, 1, 1, 1) returning ID"_s, {doc});
    QVERIFY(gone > 0);

    // Through any of its lines: the document's live lines that have a material.
    for (int through : {first, second, blank}) {
        const auto rows = m_db->select(u"select ID, NUM, MATNAME, SYS_IDMAT, QUANTITY, SUMMBUY, SUMMSELL"
                                       " from spStoreMatOpen(?) order by ID"_s,
                                       {through});
        QCOMPARE(rows.size(), 2);
        const QString num = u"P-%1"_s.arg(90000 + doc);
        QCOMPARE_ROW(rows[0], (QVariantList{first, num, u"Фильтр"_s, 1, 3.0, 30.0, 60.0}));
        QCOMPARE_ROW(rows[1], (QVariantList{second, num, u"Масло"_s, 2, 2.0, 10.0, 14.0}));
    }

    // Closing the card removes the lines without a material, only those.
    m_db->call(u"spStoreEmptyDel"_s, {doc});
    QCOMPARE(m_db->ids(u"select ID from STORE where IDSTOREMAT = ?"_s, {doc}),
             (QList<int>{first, second, gone}));
    QCOMPARE(stock(1), 8);
    QCOMPARE(stock(2), 2);

    // A new entry closed without a material leaves a document without lines.
    const int entry = m_db->callId(u"spStoreEmpty"_s);
    const int emptyDoc = documentOf(entry);
    m_db->call(u"spStoreEmptyDel"_s, {emptyDoc});
    QCOMPARE(m_db->count(u"select count(*) from STORE where IDSTOREMAT = ?"_s, {emptyDoc}), 0);
    QCOMPARE(m_db->count(u"select count(*) from STOREMAT where ID = ?"_s, {emptyDoc}), 1);

    // The document Empty of the line family makes a document, not a line.
    const int header = m_db->callId(u"spStoreMatEmpty"_s);
    QCOMPARE(m_db->scalar(u"select NUM from STOREMAT where ID = ?"_s, {header}).toString(),
             u"P-%1"_s.arg(90000 + header));
    QCOMPARE(m_db->count(u"select count(*) from STORE where IDSTOREMAT = ?"_s, {header}), 0);
}

void TestStock::longArticleListedAndSaved()
{
    const QString article = u"АРТ-0123456789-ABCDEFGHIJ-КЛМНОПРСТУ-40"_s;
    QVERIFY(article.size() > 30);
    m_db->exec(u"update MAT set ARTICUL = ? where ID = 1"_s, {article});
    const int line = newEntry(1, 1);
    const QVariantList row = m_db->select(u"select * from spStoreMatOpen(?)"_s, {line}).value(0);
    QCOMPARE(row.value(5).toString(), article);
    QVariantList edit = row;
    edit[7] = 4.0;
    m_db->call(u"spStoreMatEdit"_s, edit); // the listed row goes back as it is
    QCOMPARE(stock(), 9);
    QVariantList args = nulls(8);
    args[3] = u"%0123456789%"_s;
    const auto listed = m_db->select(kStoreOpen, args);
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed[0][1 + ARTICUL].toString(), article);
    QVariantList journalRow = listed[0];
    QCOMPARE(m_db->callId(u"spStoreEdit"_s, journalRow), line);
}

void TestStock::valuesEdit()
{
    const int line = newEntry(1, 1);
    QCOMPARE(m_db->callId(u"spStoreValuesEdit"_s, {line, 7.0, 10.0, 12.5}), line);
    QCOMPARE(stock(), 12);
    QCOMPARE_ROW(
        m_db->select(u"select QUANTITY, PRICEBUY, PRICESELL from STORE where ID = ?"_s, {line}).value(0),
        (QVariantList{7.0, 10.0, 12.5}));
    QCOMPARE(m_db->scalar(u"select SUMSTORE from STOREMAT where ID = ?"_s, {documentOf(line)}).toDouble(),
             87.5);
}

void TestStock::lineGridWritesBackThroughTheDataModule()
{
    // The data module's spStoreMatOpen posts an edited row through spStoreMatEdit with its
    // fields in its own order; a row without a material takes the picked MatID.
    m_db.reset();
    quill::test::TemplateDataModule start;
    TDataDM &dm = start.dm();
    quill::Database &db = start.db();
    db.execute(u"insert into MAT (ID, MATNAME, COST, QUANTITY) values (1, 'Фильтр', 100, 5)"_s);
    const int line = db.executeProcedure(u"spStoreEmpty"_s).value(0).toInt();
    QVariantList v = nulls(kStoreColumns);
    v[SYS_IDSTOREMAT] = db.query(u"select IDSTOREMAT from STORE where ID = ?"_s, {line}).value(0).value(0);
    v[IDOTYPE] = 1;
    v[IDMAT] = 1;
    db.executeProcedure(u"spStoreEdit"_s, QVariantList{line} + v);

    quill::Dataset &lines = *dm.dataset(u"spStoreMatOpen");
    lines.setParam(u"IDSTORE"_s, line);
    lines.open();
    QCOMPARE(lines.recordCount(), 1);
    lines.setValue(u"QUANTITY", 10.0);
    lines.setValue(u"PRICEBUY", 80.0);
    lines.setValue(u"PRICESELL", 100.0);
    lines.post();
    QCOMPARE(db.query(u"select QUANTITY from MAT where ID = 1"_s).value(0).value(0).toInt(), 15);
    QCOMPARE_ROW(
        db.query(u"select IDMAT, QUANTITY, PRICEBUY, PRICESELL from STORE where ID = ?"_s, {line}).value(0),
        (QVariantList{1, 10.0, 80.0, 100.0}));
    QCOMPARE(start.messages().count(), 0);
}

void TestStock::fractionalQuantities_data()
{
    QTest::addColumn<QVariantList>("delivered"); // one delivery line each
    QTest::addColumn<QVariantList>("used");      // one order line each, at 412.38 a unit
    QTest::addColumn<double>("inStock");         // after the deliveries
    QTest::addColumn<QVariantList>("sums");      // SUMM of each order line

    QTest::newRow("one-and-a-half-litres")
        << QVariantList{1.5} << QVariantList{1.5} << 1.5 << QVariantList{618.57};
    QTest::newRow("a-thousandth") << QVariantList{0.001} << QVariantList{0.001} << 0.001
                                  << QVariantList{0.41};
    QTest::newRow("whole") << QVariantList{2} << QVariantList{2} << 2.0 << QVariantList{824.76};
    // The binary sums of tenths: 0.1 + 0.2 is 0.3 in stock, and taking 0.1 and 0.2 out of it
    // leaves 0, not a shortage a hair below it.
    QTest::newRow("tenths-add-up") << QVariantList{0.1, 0.2} << QVariantList{0.1, 0.2} << 0.3
                                   << QVariantList{41.24, 82.48};
    // A quantity is kept to three decimals, however it was sent.
    QTest::newRow("fourth-decimal-rounded")
        << QVariantList{1.0004} << QVariantList{1.0004} << 1.0 << QVariantList{412.38};
}

// A material measured in litres goes in by a delivery and out through an order's lines to
// the thousandth: the stock, each line's sum to the kopeck and its stock line's quantity.
void TestStock::fractionalQuantities()
{
    QFETCH(QVariantList, delivered);
    QFETCH(QVariantList, used);
    QFETCH(double, inStock);
    QFETCH(QVariantList, sums);
    m_db->exec(
        u"insert into MAT (ID, MATNAME, UNIT, COST, QUANTITY) values (2, 'Масло 5W-40', 'л', 412.38, 0)"_s);
    for (const QVariant &q : delivered)
        deliver(2, q, 300.0);
    QCOMPARE(stockOf(2), inStock);
    QCOMPARE(m_db->select(u"select QUANTITY, UNIT from spMatOpen where ID = 2"_s).value(0),
             (QVariantList{inStock, u"л"_s}));

    const int order = m_db->callId(u"spOrderEmpty"_s);
    for (qsizetype i = 0; i < used.size(); ++i) {
        const int line = orderLine(order, 2, used[i]);
        const double quantity = m_db->scalar(u"select OCNT from ORDMAT where ID = ?"_s, {line}).toDouble();
        QCOMPARE(quantity, std::round(used[i].toDouble() * 1000) / 1000);
        QCOMPARE(m_db->scalar(u"select SUMM from ORDMAT where ID = ?"_s, {line}).toDouble(),
                 sums[i].toDouble());
        QCOMPARE(m_db->scalar(u"select QUANTITY from STORE where IDORDMAT = ?"_s, {line}).toDouble(),
                 quantity);
        QCOMPARE(
            m_db->select(u"select OCNT, UNIT from spOrdMatOpen(?) where ID = ?"_s, {order, line}).value(0),
            (QVariantList{quantity, u"л"_s}));
    }
    QCOMPARE(stockOf(2), 0.0);
    // One more thousandth is a shortage.
    QVERIFY_REFUSED(orderLine(order, 2, 0.001), u"MATERIAL_NOT_ENOUGTH"_s, kNotEnough);
    QCOMPARE(stockOf(2), 0.0);
}

void TestStock::orderLineRecordsThePurchasePrice_data()
{
    QTest::addColumn<QString>("deliveries"); // "quantity@price" each, "-" after one marked deleted
    QTest::addColumn<QVariant>("recorded");  // the order's stock line's PRICEBUY

    QTest::newRow("one-delivery") << u"3@300"_s << QVariant(300.0);
    QTest::newRow("the-latest-of-two") << u"3@300 2@320.5"_s << QVariant(320.5);
    QTest::newRow("latest-marked-deleted") << u"3@300 2@320.5-"_s << QVariant(300.0);
    QTest::newRow("latest-without-a-price") << u"3@300 2@0"_s << QVariant(300.0);
    // Never delivered (the stock typed in): the purchase price is unknown, not the sale price.
    QTest::newRow("never-delivered") << QString() << QVariant();
}

// The order's stock line records what the material was bought at, its latest delivery's
// price; the sale price stays in PRICESELL. A later delivery at another price leaves the
// lines already written as they are, whatever is saved on them after.
void TestStock::orderLineRecordsThePurchasePrice()
{
    QFETCH(QString, deliveries);
    QFETCH(QVariant, recorded);
    m_db->exec(u"update MAT set QUANTITY = 10 where ID = 1"_s); // its sale price is 100
    for (const QString &d : deliveries.split(u' ', Qt::SkipEmptyParts)) {
        const int line =
            deliver(1, d.section(u'@', 0, 0).toDouble(), d.section(u'@', 1).remove(u'-').toDouble());
        if (d.endsWith(u'-'))
            m_db->call(u"spStoreDel"_s, {line});
    }
    const int order = m_db->callId(u"spOrderEmpty"_s);
    const int line = orderLine(order, 1, 2);
    const QString reservation = u"select PRICEBUY, PRICESELL from STORE where IDORDMAT = ?"_s;
    QCOMPARE_ROW(m_db->select(reservation, {line}).value(0), (QVariantList{recorded, 100.0}));

    deliver(1, 5, 999.0);
    QVERIFY(m_db->select(u"select ID from STORE where IDORDMAT = ?"_s, {line}).size() == 1);
    m_db->call(u"spOrdMatValuesEdit"_s, {line, order, 3, null()});
    QCOMPARE_ROW(m_db->select(reservation, {line}).value(0), (QVariantList{recorded, 100.0}));
    // The next line takes the newest price.
    QCOMPARE(m_db->scalar(reservation, {orderLine(order, 1, 1)}).toDouble(), 999.0);
}

QUILL_TEST_GUILESS_MAIN(TestStock)
#include "tst_procedures_stock.moc"
