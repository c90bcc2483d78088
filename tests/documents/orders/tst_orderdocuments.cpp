#include "DocumentText.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uBaseForm.h"
#include "uDataDM.h"
#include "uGridFrame.h"
#include "uOrderDocuments.h"
#include "uOrderFM.h"
#include "uSelectPrintDocFM.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace quill::test;
using quill::ui::MakeZakaz;

namespace {

// The shop, three customers' orders and the order list open over them, as the print action
// of the list finds them.
//   A: a service of 1000 for one standard hour worked 2 hours, 3 filters at 500; the customer
//      has no registration code (so no tax number and code either).
//   B: lines whose VAT (20 % inside the sums) totals 675.
//   C: a service priced 1000 for 2 standard hours, worked 3 hours.
//   D: a customer whose name looks like RTF and like a placeholder.
//   E: no lines.  F: no customer.  G: a number that climbs out of the document folder.
//   H: made now, so that the order list's own period shows it.
//   I: a sum too large to be written in words, whose VAT is not.
//   K: a discounted order of a company: two services by two masters, both under the order's
//      discount of 7 %, a material with a line discount of 12.5 %, a material without one, a
//      part the customer left; the vehicle has a make, a model, a plate and a VIN.
//   L: an oil measured in litres at 412.38, the quantity as a case sets it.
struct Shop
{
    UiDatabase db{UiDatabase::Scripts::Carried};
    QHash<QString, int> orders;
    QHash<QString, QString> numbers;

    int insert(const QString &sql, const QVariantList &values = {})
    {
        return db.dm().pFIBDatabaseMain.execute(sql + u" returning ID"_qs, values).value(0).toInt();
    }
    int customer(const QString &name, const QVariant &inn, const QVariant &kpp)
    {
        return insert(u"insert into CUST (CUSTNAME, ADDRESS, HOME_PHONE, INN, KPP) values (?, ?, ?, ?, ?)"_qs,
                      {name, u"г. Тверь, ул. Советская, 5"_qs, u"+7 4822 55-01-02"_qs, inn, kpp});
    }
    int order(const QString &key, const QVariant &customer, const QString &comment = {})
    {
        const int vehicle = insert(u"insert into AUTO (MODNAME, REG, VIN, DRIVE, COLNAME)"
                                   " values (1, ?, 'WVWZZZ3CZ9E000001', '2.0 TSI', 'серебристый')"_qs,
                                   {u"А%1ВС69"_qs.arg(100 + orders.size())});
        const int id = insert(u"insert into ORDERS (CREATE_DATE, IDSTATUS, IDCUST, IDAUTO, COMMENT)"
                              " values ('17.12.2026 10:30', 1, ?, ?, ?)"_qs,
                              {customer, vehicle, comment});
        orders.insert(key, id);
        numbers.insert(key, db.scalar(u"select NUM from ORDERS where ID = %1"_qs.arg(id)).toString());
        return id;
    }
    void service(int order, const QString &name, double cost, double hours, double worked)
    {
        const int serv =
            insert(u"insert into SERV (SERVNAME, HOURS, COST) values (?, ?, ?)"_qs, {name, hours, cost});
        insert(u"insert into ORDSERV (IDORDER, IDSERV, OHOURS) values (?, ?, ?)"_qs, {order, serv, worked});
    }
    void material(int order, const QString &name, double cost, int count)
    {
        const int mat =
            insert(u"insert into MAT (MATNAME, COST, QUANTITY) values (?, ?, 100)"_qs, {name, cost});
        insert(u"insert into ORDMAT (IDORDER, IDMAT, OCNT) values (?, ?, ?)"_qs, {order, mat, count});
    }

    void discountedOrder()
    {
        const int company = customer(u"ООО «Ладога»"_qs, u"6903000004"_qs, u"690301001"_qs);
        db.exec(u"update CUST set FULL_NAME = 'Общество с ограниченной ответственностью «Ладога»',"
                " JUR_ADDR = 'г. Тверь, ул. Заводская, 12' where ID = %1"_qs.arg(company));
        const int k = order(u"K"_qs, company);
        db.exec(u"update ORDERS set GUARANTEE = 6, DISCOUNT = 7 where ID = %1"_qs.arg(k));
        db.exec(u"update AUTO set MARK = (select ID from MARK where MARKNAME = 'Volkswagen'),"
                " MODNAME = (select ID from MODEL where MODNAME = 'Passat'), REG = 'М777ОР69',"
                " VIN = 'WVWZZZ3CZ9E123456' where ID = (select IDAUTO from ORDERS where ID = %1)"_qs.arg(k));
        const int kuznetsov = insert(u"insert into EMPLS (EMPLNAME) values ('Кузнецов А. В.')"_qs);
        const int orlov = insert(u"insert into EMPLS (EMPLNAME) values ('Орлов Д. С.')"_qs);
        service(k, u"Замена ремня ГРМ"_qs, 3000, 2, 1.5);
        service(k, u"Диагностика подвески"_qs, 1150, 1, 1);
        auto &engine = db.dm().pFIBDatabaseMain;
        engine.execute(
            u"update ORDSERV set IDEMPL = ? where IDORDER = ? and IDSERV = (select max(ID) from SERV"
            " where SERVNAME = 'Замена ремня ГРМ')"_qs,
            {kuznetsov, k});
        engine.execute(u"update ORDSERV set IDEMPL = ? where IDORDER = ? and IDEMPL is null"_qs, {orlov, k});
        engine.executeProcedure(u"spOrdServUpdDiscount"_qs, {k, 7});
        material(k, u"Масло моторное 5W-30"_qs, 812.40, 2);
        material(k, u"Фильтр воздушный"_qs, 437.35, 1);
        db.exec(u"update ORDMAT set DISCOUNT = 12.5 where IDORDER = %1 and IDMAT = (select max(ID) from MAT"
                " where MATNAME = 'Масло моторное 5W-30')"_qs.arg(k));
        db.exec(u"update MAT set UNIT = 'л' where MATNAME = 'Масло моторное 5W-30'"_qs);
        insert(u"insert into ORDPARTS (IDORDER, PARTNAME, CNT, COMMENT) values (?, ?, 4, ?)"_qs,
               {k, u"Колодки тормозные передние"_qs, u"новые, в упаковке"_qs});
    }

    Shop()
    {
        db.exec(u"update CUST set CUSTNAME = 'ООО «Автосервис Квилл»', ADDRESS = 'г. Тверь, пр. Ленина, 1',"
                " HOME_PHONE = '+7 4822 11-22-33', INN = '6901000001', BANK = 'ПАО Банк Тверь',"
                " BIK = '042809001', PAY_ACC = '40702810000000000001', CORR_ACC = '30101810000000000001',"
                " GEN_DIR = 'Петров П. П.', GLAV_BUH = 'Сидорова С. С.', KPP = '690101001',"
                " FULL_NAME = 'Общество с ограниченной ответственностью «Автосервис Квилл»',"
                " JUR_ADDR = 'г. Тверь, пр. Ленина, 1, офис 3' where ID = 1"_qs);
        const int plain = customer(u"Иванов Иван Иванович"_qs, u"690100000002"_qs, QVariant());
        const int a = order(u"A"_qs, plain, u"Стук в подвеске"_qs);
        service(a, u"Замена масла"_qs, 1000, 1, 2);
        material(a, u"Фильтр масляный"_qs, 500, 3);
        const int b = order(u"B"_qs, customer(u"ООО «Ромашка»"_qs, u"6902000003"_qs, u"690201001"_qs));
        service(b, u"Диагностика"_qs, 2700, 1, 1);
        material(b, u"Свеча зажигания"_qs, 450, 3);
        const int c = order(u"C"_qs, plain);
        service(c, u"Развал-схождение"_qs, 1000, 2, 3);
        const int d = order(u"D"_qs, customer(u"#nomer# {Ёж} \\par"_qs, QVariant(), QVariant()));
        service(d, u"Мойка"_qs, 300, 1, 1);
        order(u"E"_qs, plain);
        service(order(u"F"_qs, QVariant()), u"Мойка"_qs, 300, 1, 1);
        const int g = order(u"G"_qs, plain);
        service(g, u"Мойка"_qs, 300, 1, 1);
        db.exec(u"update ORDERS set NUM = '/../../P-1' where ID = %1"_qs.arg(g));
        numbers[u"G"_qs] = u"/../../P-1"_qs;
        service(order(u"I"_qs, plain), u"Ремонт флота"_qs, 2e13, 1, 1);
        discountedOrder();
        const int l = order(u"L"_qs, plain);
        material(l, u"Масло трансмиссионное"_qs, 412.38, 1);
        db.exec(u"update MAT set UNIT = 'л' where MATNAME = 'Масло трансмиссионное'"_qs);
        const int h = order(u"H"_qs, plain);
        db.exec(u"update ORDERS set CREATE_DATE = 'NOW' where ID = %1"_qs.arg(h));
        service(h, u"Мойка"_qs, 300, 1, 1);
        db.dm().dataset(u"spOrdersOpen")->open();
    }
};

// Opens nothing: records what the desktop would have been asked to open.
struct Desktop
{
    QStringList opened;
    bool canOpen = true;
    TGridFrame::UrlOpener previous = TGridFrame::setUrlOpener([this](const QUrl &url) {
        opened.append(url.toLocalFile());
        return canOpen;
    });
    ~Desktop() { TGridFrame::setUrlOpener(previous); }
};

QStringList trimmedLines(const QString &path)
{
    QString error;
    QStringList lines = documentLines(path, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    for (QString &l : lines)
        l = l.trimmed();
    return lines;
}

bool containsRun(const QStringList &lines, const QStringList &run)
{
    for (qsizetype i = 0; i + run.size() <= lines.size(); ++i)
        if (lines.mid(i, run.size()) == run)
            return true;
    return false;
}

// The texts as a document prints them: "_" stands for the no-break space that keeps an amount
// ("5_021,05_р.") on one line.
QString nb(QString text)
{
    return text.replace(u'_', QChar(0x00A0));
}
QStringList nb(QStringList texts)
{
    for (QString &t : texts)
        t = nb(t);
    return texts;
}

// An amount as printed ("4 184,21", no-break spaces), in kopecks; -1 when the text is none.
qint64 printedKopecks(QString text)
{
    text.remove(QChar(0x00A0)).replace(u',', u'.');
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? qRound64(value * 100) : -1;
}

} // namespace

class TestOrderDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void documentsOfAnOrder_data();
    void documentsOfAnOrder();
    void discountedOrder_data();
    void discountedOrder();
    void vatInvoiceAddsUp();
    void quantityPrintedWithItsUnit_data();
    void quantityPrintedWithItsUnit();
    void refusals_data();
    void refusals();
    void failedPrintKeepsThePreviousDocument();
    void sumTooLargeForWordsIsNotWritten();
    void templatesResavedByLibreOffice_data();
    void templatesResavedByLibreOffice();
    void twoDocumentsTwoFiles();
    void nothingOpensTheDocument();
    void printFromTheOrderList_data();
    void printFromTheOrderList();

private:
    std::unique_ptr<Shop> m_shop;
};

void TestOrderDocuments::initTestCase()
{
    quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR));
    m_shop = std::make_unique<Shop>();
}

void TestOrderDocuments::documentsOfAnOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("run");     // lines that stand together in the document
    QTest::addColumn<QStringList>("present"); // lines that stand somewhere in it
    QTest::addColumn<QString>("literal");     // a value printed as typed, placeholder-like or not

    // Lines without a discount leave its two cells empty; "_" stands for a no-break space.
    const QStringList shortLines{u"№"_qs,
                                 u"Наименование работ и материалов"_qs,
                                 u"Кол-во"_qs,
                                 u"Цена"_qs,
                                 u"Скидка, %"_qs,
                                 u"Скидка"_qs,
                                 u"Сумма"_qs,
                                 u"1"_qs,
                                 u"Замена масла"_qs,
                                 u"2"_qs,
                                 u"1_000,00_р."_qs,
                                 QString(),
                                 QString(),
                                 u"2_000,00_р."_qs,
                                 u"2"_qs,
                                 u"Фильтр масляный"_qs,
                                 u"3_шт"_qs,
                                 u"500,00_р."_qs,
                                 QString(),
                                 QString(),
                                 u"1_500,00_р."_qs};
    QStringList masterLines = shortLines;
    masterLines.insert(2, u"Мастер"_qs);
    masterLines.insert(10, QString());
    masterLines.insert(18, QString());
    const QStringList customer{u"ИНН/КПП:"_qs, QString(), u"Двигатель:"_qs, u"2.0 TSI"_qs};
    const QStringList sums{u"Сумма без скидки: 3_500,00_р."_qs, u"Скидка: 0,00_р."_qs,
                           u"Итого к оплате: 3_500,00_р."_qs,
                           u"Всего наименований 2, на сумму: Три тысячи пятьсот руб. 00 коп."_qs,
                           u"Примечание: Стук в подвеске"_qs};
    QTest::newRow("request") << u"A"_qs << u"zakaz"_qs << shortLines
                             << sums + QStringList{u"ЗАЯВКА № P-80001 от 17.12.26"_qs,
                                                   u"ООО «Автосервис Квилл»"_qs}
                             << QString();
    QTest::newRow("request-customer") << u"A"_qs << u"zakaz"_qs << customer << QStringList{} << QString();
    QTest::newRow("work-order") << u"A"_qs << u"zakaz-nar"_qs << masterLines
                                << QStringList{u"ЗАКАЗ-НАРЯД № P-80001 от 17.12.26"_qs,
                                               u"Итого по заказ-наряду: 3_500,00_р."_qs,
                                               u"В том числе НДС: 583,33_р."_qs,
                                               u"Гарантийный срок на выполненные работы: нет"_qs}
                                << QString();
    QTest::newRow("work-order-without-parts")
        << u"A"_qs << u"zakaz-nar"_qs << QStringList{u"№"_qs,
                                                     u"Наименование"_qs,
                                                     u"Кол-во"_qs,
                                                     u"Примечание"_qs,
                                                     QString(),
                                                     u"нет"_qs,
                                                     QString(),
                                                     QString(),
                                                     u"Гарантийный срок на выполненные работы: нет"_qs}
        << QStringList{} << QString();
    QTest::newRow("act") << u"A"_qs << u"act"_qs
                         << QStringList{u"1"_qs,           u"Замена масла"_qs, QString(), u"2"_qs,
                                        u"1_000,00_р."_qs, QString(),          QString(), u"2_000,00_р."_qs}
                         << QStringList{u"АКТ № P-80001 от 17.12.26"_qs, u"Итого: 3_500,00_р."_qs}
                         << QString();
    QTest::newRow("invoice") << u"A"_qs << u"schet"_qs
                             << QStringList{u"Всего"_qs,
                                            u"1"_qs,
                                            u"Замена масла"_qs,
                                            u"2"_qs,
                                            u"1_000,00_р."_qs,
                                            u"2_000,00_р."_qs,
                                            QString(),
                                            QString(),
                                            u"20%"_qs,
                                            u"333,33_р."_qs,
                                            u"2_000,00_р."_qs,
                                            u"2"_qs,
                                            u"Фильтр масляный"_qs,
                                            u"3_шт"_qs,
                                            u"500,00_р."_qs,
                                            u"1_500,00_р."_qs,
                                            QString(),
                                            QString(),
                                            u"20%"_qs,
                                            u"250,00_р."_qs,
                                            u"1_500,00_р."_qs,
                                            u"Сумма без скидки: 3_500,00_р."_qs}
                             << QStringList{u"Всего наименований 2, на сумму 3_500,00_р."_qs,
                                            u"Три тысячи пятьсот руб. 00 коп."_qs,
                                            u"В том числе НДС: Пятьсот восемьдесят три руб. 33 коп."_qs,
                                            u"40702810000000000001"_qs}
                             << QString();
    QTest::newRow("vat-invoice")
        << u"A"_qs << u"schet-fact"_qs
        << QStringList{u"1"_qs,
                       u"Замена масла"_qs,
                       QString(),
                       u"2"_qs,
                       u"1_000,00"_qs,
                       QString(),
                       u"1_666,67"_qs,
                       u"без акциза"_qs,
                       u"20%"_qs,
                       u"333,33"_qs,
                       u"2_000,00"_qs,
                       u"2"_qs,
                       u"Фильтр масляный"_qs,
                       u"шт"_qs,
                       u"3"_qs,
                       u"500,00"_qs,
                       QString(),
                       u"1_250,00"_qs,
                       u"без акциза"_qs,
                       u"20%"_qs,
                       u"250,00"_qs,
                       u"1_500,00"_qs}
        << QStringList{u"ИНН/КПП покупателя:"_qs,
                       u"Сумма налога прописью: Пятьсот восемьдесят три руб. 33 коп."_qs}
        << QString();
    QTest::newRow("vat-675-in-words")
        << u"B"_qs << u"schet"_qs
        << QStringList{u"В том числе НДС: 675,00_р."_qs, u"Всего к оплате: 4_050,00_р."_qs}
        << QStringList{u"В том числе НДС: Шестьсот семьдесят пять руб. 00 коп."_qs} << QString();
    QTest::newRow("unit-price-of-standard-hours") << u"C"_qs << u"schet"_qs
                                                  << QStringList{u"1"_qs,
                                                                 u"Развал-схождение"_qs,
                                                                 u"3"_qs,
                                                                 u"500,00_р."_qs,
                                                                 u"1_500,00_р."_qs,
                                                                 QString(),
                                                                 QString(),
                                                                 u"20%"_qs,
                                                                 u"250,00_р."_qs,
                                                                 u"1_500,00_р."_qs,
                                                                 u"Сумма без скидки: 1_500,00_р."_qs}
                                                  << QStringList{} << QString();
    QTest::newRow("customer-printed-as-typed")
        << u"D"_qs << u"zakaz"_qs << QStringList{u"Наименование:"_qs, u"#nomer# {Ёж} \\par"_qs}
        << QStringList{} << u"#nomer#"_qs;
}

void TestOrderDocuments::documentsOfAnOrder()
{
    QFETCH(QString, order);
    QFETCH(QString, kind);
    QFETCH(QStringList, run);
    QFETCH(QStringList, present);
    QFETCH(QString, literal);
    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(order), kind);
    QCOMPARE(messages.texts(), QStringList());
    const QString file = DataDM->UserDocFolder + kind + m_shop->numbers.value(order) + u".rtf"_qs;
    QCOMPARE(desktop.opened, QStringList{file});

    const QStringList lines = trimmedLines(file);
    QVERIFY(!lines.isEmpty());
    QString text = lines.join(u'\n');
    if (!literal.isEmpty())
        text.remove(literal);
    const QRegularExpression placeholder(u"#[A-Za-z]+#"_qs);
    QVERIFY2(!placeholder.match(text).hasMatch(), qPrintable(placeholder.match(text).captured()));
    QVERIFY2(containsRun(lines, nb(run)), qPrintable(lines.join(u" | ")));
    for (const QString &line : present)
        QVERIFY2(lines.contains(nb(line)), qPrintable(line));
}

void TestOrderDocuments::discountedOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<QStringList>>("runs"); // each: lines that stand together ("%1": the number)
    QTest::addColumn<QStringList>("present");     // lines that stand somewhere in the document

    // Price, discount and sum of each line: the order's 7 % on the services, 12.5 % on the oil.
    const QList<QStringList> lines{
        {u"1"_qs, u"Замена ремня ГРМ"_qs, u"1,5"_qs, u"1_500,00_р."_qs, u"7%"_qs, u"157,50_р."_qs,
         u"2_092,50_р."_qs},
        {u"2"_qs, u"Диагностика подвески"_qs, u"1"_qs, u"1_150,00_р."_qs, u"7%"_qs, u"80,50_р."_qs,
         u"1_069,50_р."_qs},
        {u"3"_qs, u"Масло моторное 5W-30"_qs, u"2_л"_qs, u"812,40_р."_qs, u"12,5%"_qs, u"203,10_р."_qs,
         u"1_421,70_р."_qs},
        {u"4"_qs, u"Фильтр воздушный"_qs, u"1_шт"_qs, u"437,35_р."_qs, QString(), QString(), u"437,35_р."_qs},
    };
    // The same with the master of each line after its name.
    const QStringList masters{u"Кузнецов А. В."_qs, u"Орлов Д. С."_qs, QString(), QString()};
    QList<QStringList> withMasters;
    for (qsizetype i = 0; i < lines.size(); ++i)
        withMasters.append(lines[i].mid(0, 2) + QStringList{masters[i]} + lines[i].mid(2));
    const QList<QStringList> vehicle{{u"Марка, модель:"_qs, u"Volkswagen Passat"_qs},
                                     {u"Гос. номер:"_qs, u"М777ОР69"_qs},
                                     {u"VIN:"_qs, u"WVWZZZ3CZ9E123456"_qs},
                                     {u"ИНН/КПП:"_qs, u"6903000004/690301001"_qs}};
    const QList<QStringList> parts{{u"№"_qs, u"Наименование"_qs, u"Кол-во"_qs, u"Примечание"_qs, u"1"_qs,
                                    u"Колодки тормозные передние"_qs, u"4"_qs, u"новые, в упаковке"_qs}};
    const QStringList sums{u"Сумма без скидки: 5_462,15_р."_qs, u"Скидка: 441,10_р."_qs};
    const QString inWords = u"Пять тысяч двадцать один руб. 05 коп."_qs;
    const QString warranty = u"Гарантийный срок на выполненные работы: 6 мес."_qs;

    QTest::newRow("request") << u"zakaz"_qs << lines + vehicle
                             << sums + QStringList{u"Итого к оплате: 5_021,05_р."_qs,
                                                   u"Всего наименований 4, на сумму: "_qs + inWords};
    QTest::newRow("work-order") << u"zakaz-nar"_qs << withMasters + vehicle + parts
                                << sums + QStringList{u"В том числе НДС: 836,84_р."_qs,
                                                      u"Итого по заказ-наряду: 5_021,05_р."_qs, warranty,
                                                      u"Всего наименований 4, на сумму: "_qs + inWords};
    QTest::newRow("act") << u"act"_qs << withMasters + vehicle + parts
                         << sums + QStringList{u"В том числе НДС: 836,84_р."_qs, u"Итого: 5_021,05_р."_qs,
                                               warranty};
    QTest::newRow("invoice")
        << u"schet"_qs
        << QList<QStringList>{{u"1"_qs, u"Замена ремня ГРМ"_qs, u"1,5"_qs, u"1_500,00_р."_qs,
                               u"2_250,00_р."_qs, u"7%"_qs, u"157,50_р."_qs, u"20%"_qs, u"348,75_р."_qs,
                               u"2_092,50_р."_qs},
                              {u"2"_qs, u"Диагностика подвески"_qs, u"1"_qs, u"1_150,00_р."_qs,
                               u"1_150,00_р."_qs, u"7%"_qs, u"80,50_р."_qs, u"20%"_qs, u"178,25_р."_qs,
                               u"1_069,50_р."_qs},
                              {u"3"_qs, u"Масло моторное 5W-30"_qs, u"2_л"_qs, u"812,40_р."_qs,
                               u"1_624,80_р."_qs, u"12,5%"_qs, u"203,10_р."_qs, u"20%"_qs, u"236,95_р."_qs,
                               u"1_421,70_р."_qs},
                              {u"4"_qs, u"Фильтр воздушный"_qs, u"1_шт"_qs, u"437,35_р."_qs, u"437,35_р."_qs,
                               QString(), QString(), u"20%"_qs, u"72,89_р."_qs, u"437,35_р."_qs}}
        << sums + QStringList{u"В том числе НДС: 836,84_р."_qs,
                              u"Всего к оплате: 5_021,05_р."_qs,
                              inWords,
                              u"Поставщик: ООО «Автосервис Квилл», ИНН/КПП 6901000001/690101001, "
                              "г. Тверь, пр. Ленина, 1, тел. +7 4822 11-22-33"_qs,
                              u"Покупатель: ООО «Ладога», ИНН/КПП 6903000004/690301001, "
                              "г. Тверь, ул. Советская, 5, тел. +7 4822 55-01-02"_qs,
                              u"Основание: заказ-наряд № %1 от 17.12.26, автомобиль Volkswagen Passat, "
                              "гос. номер М777ОР69, VIN WVWZZZ3CZ9E123456"_qs};
    // Price with VAT and discount, then the value without tax, the rate, the tax and the
    // value with tax of the discounted line; a discount takes two lines of its cell.
    QTest::newRow("vat-invoice")
        << u"schet-fact"_qs
        << QList<QStringList>{{u"1"_qs, u"Замена ремня ГРМ"_qs, QString(), u"1,5"_qs, u"1_500,00"_qs,
                               u"7%"_qs, u"157,50"_qs, u"1_743,75"_qs, u"без акциза"_qs, u"20%"_qs,
                               u"348,75"_qs, u"2_092,50"_qs},
                              {u"2"_qs, u"Диагностика подвески"_qs, QString(), u"1"_qs, u"1_150,00"_qs,
                               u"7%"_qs, u"80,50"_qs, u"891,25"_qs, u"без акциза"_qs, u"20%"_qs, u"178,25"_qs,
                               u"1_069,50"_qs},
                              {u"3"_qs, u"Масло моторное 5W-30"_qs, u"л"_qs, u"2"_qs, u"812,40"_qs,
                               u"12,5%"_qs, u"203,10"_qs, u"1_184,75"_qs, u"без акциза"_qs, u"20%"_qs,
                               u"236,95"_qs, u"1_421,70"_qs},
                              {u"4"_qs, u"Фильтр воздушный"_qs, u"шт"_qs, u"1"_qs, u"437,35"_qs, QString(),
                               u"364,46"_qs, u"без акциза"_qs, u"20%"_qs, u"72,89"_qs, u"437,35"_qs},
                              {u"Всего к оплате"_qs, u"4_184,21"_qs, u"X"_qs, u"836,84"_qs, u"5_021,05"_qs}}
        << sums +
               QStringList{u"СЧЁТ-ФАКТУРА № %1 от 17.12.26"_qs,
                           u"Продавец: Общество с ограниченной ответственностью «Автосервис Квилл»"_qs,
                           u"Адрес: г. Тверь, пр. Ленина, 1, офис 3"_qs,
                           u"ИНН/КПП продавца: 6901000001/690101001"_qs,
                           u"Покупатель: Общество с ограниченной ответственностью «Ладога»"_qs,
                           u"Адрес: г. Тверь, ул. Заводская, 12"_qs,
                           u"ИНН/КПП покупателя: 6903000004/690301001"_qs,
                           u"Грузополучатель и его адрес: Общество с ограниченной ответственностью «Ладога», "
                           "г. Тверь, ул. Советская, 5"_qs,
                           u"Основание: заказ-наряд № %1 от 17.12.26"_qs,
                           u"Автомобиль: Volkswagen Passat, М777ОР69, VIN WVWZZZ3CZ9E123456"_qs,
                           u"Сумма налога прописью: Восемьсот тридцать шесть руб. 84 коп."_qs,
                           u"Всего к оплате прописью: "_qs + inWords};
}

void TestOrderDocuments::discountedOrder()
{
    QFETCH(QString, kind);
    QFETCH(QList<QStringList>, runs);
    QFETCH(QStringList, present);
    const QString num = m_shop->numbers.value(u"K"_qs);
    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(u"K"_qs), kind);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(desktop.opened.size(), 1);
    const QStringList lines = trimmedLines(desktop.opened.constFirst());
    const QRegularExpression placeholder(u"#[A-Za-z]+#"_qs);
    QVERIFY2(!placeholder.match(lines.join(u'\n')).hasMatch(), qPrintable(lines.join(u" | ")));
    for (const QStringList &run : runs)
        QVERIFY2(containsRun(lines, nb(run)),
                 qPrintable(run.join(u" | ") + u"\n in \n"_qs + lines.join(u" | ")));
    for (QString line : present) {
        line = nb(line);
        if (line.contains(u"%1"))
            line = line.arg(num);
        QVERIFY2(lines.contains(line), qPrintable(line + u"\n in \n"_qs + lines.join(u" | ")));
    }
}

void TestOrderDocuments::quantityPrintedWithItsUnit_data()
{
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("run");
    const QString oil = u"Масло трансмиссионное"_qs;
    QTest::newRow("litre-and-a-half-request")
        << 1.5 << u"zakaz"_qs
        << QStringList{u"1"_qs, oil, u"1,5_л"_qs, u"412,38_р."_qs, QString(), QString(), u"618,57_р."_qs};
    QTest::newRow("a-thousandth-request")
        << 0.001 << u"zakaz"_qs
        << QStringList{u"1"_qs, oil, u"0,001_л"_qs, u"412,38_р."_qs, QString(), QString(), u"0,41_р."_qs};
    QTest::newRow("two-litres-request")
        << 2.0 << u"zakaz"_qs
        << QStringList{u"1"_qs, oil, u"2_л"_qs, u"412,38_р."_qs, QString(), QString(), u"824,76_р."_qs};
    QTest::newRow("litre-and-a-half-invoice")
        << 1.5 << u"schet"_qs << QStringList{u"1"_qs, oil, u"1,5_л"_qs, u"412,38_р."_qs, u"618,57_р."_qs};
    // The VAT invoice has a column of its own for the unit.
    QTest::newRow("litre-and-a-half-vat-invoice")
        << 1.5 << u"schet-fact"_qs << QStringList{u"1"_qs, oil, u"л"_qs, u"1,5"_qs, u"412,38"_qs};
}

// A material's quantity is printed as typed, with the unit it is measured in.
void TestOrderDocuments::quantityPrintedWithItsUnit()
{
    QFETCH(double, quantity);
    QFETCH(QString, kind);
    QFETCH(QStringList, run);
    const int order = m_shop->orders.value(u"L"_qs);
    m_shop->db.dm().pFIBDatabaseMain.execute(u"update ORDMAT set OCNT = ? where IDORDER = ?"_qs,
                                             {quantity, order});
    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(order, kind);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(desktop.opened.size(), 1);
    const QStringList lines = trimmedLines(desktop.opened.constFirst());
    QVERIFY2(containsRun(lines, nb(run)), qPrintable(lines.join(u" | ")));
}

// Per line, the value without tax and the tax make the value with tax; each total column is
// the sum of its printed lines; the total with tax and the sum before the discount are the
// order card's "К оплате" and "Итого заказано" (the sums of its service and material lists).
void TestOrderDocuments::vatInvoiceAddsUp()
{
    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(u"K"_qs), u"schet-fact"_qs);
    QCOMPARE(desktop.opened.size(), 1);
    const QStringList lines = trimmedLines(desktop.opened.constFirst());
    qint64 withoutTax = 0, tax = 0, withTax = 0;
    int printed = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i] != u"без акциза")
            continue;
        ++printed;
        const qint64 without = printedKopecks(lines.value(i - 1));
        const qint64 vat = printedKopecks(lines.value(i + 2));
        const qint64 with = printedKopecks(lines.value(i + 3));
        QVERIFY2(without > 0 && vat > 0 && with > 0, qPrintable(lines.mid(i - 1, 5).join(u" | ")));
        QCOMPARE(without + vat, with);
        withoutTax += without;
        tax += vat;
        withTax += with;
    }
    QCOMPARE(printed, 4);
    const qsizetype total = lines.indexOf(u"Всего к оплате"_qs);
    QVERIFY2(total >= 0, qPrintable(lines.join(u" | ")));
    QCOMPARE(printedKopecks(lines.value(total + 1)), withoutTax);
    QCOMPARE(printedKopecks(lines.value(total + 3)), tax);
    QCOMPARE(printedKopecks(lines.value(total + 4)), withTax);
    const int order = m_shop->orders.value(u"K"_qs);
    const auto cardSum = [&](const QString &column) {
        return qRound64(
            m_shop->db
                .scalar(u"select (select sum(%1) from spOrdServOpen(%2))"
                        " + (select sum(%1) from spOrdMatOpen(%2)) from RDB$DATABASE"_qs.arg(column)
                            .arg(order))
                .toDouble() *
            100);
    };
    QCOMPARE(withTax, cardSum(u"SUMM"_qs));
    const QString prefix = u"Сумма без скидки: "_qs;
    const QStringList before = lines.filter(prefix);
    QCOMPARE(before.size(), 1);
    QCOMPARE(printedKopecks(before.constFirst().mid(prefix.size()).remove(u"р."_qs)), cardSum(u"SUMM0"_qs));
}

void TestOrderDocuments::refusals_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("withTemplates");
    QTest::addColumn<QString>("message"); // "%1" stands for the output path

    QTest::newRow("no-order") << QString() << u"zakaz"_qs << true << u"Необходимо выбрать заказ"_qs;
    QTest::newRow("no-customer") << u"F"_qs << u"zakaz"_qs << true
                                 << u"В данном заказе отсутствует заказчик(клиент)"_qs;
    QTest::newRow("no-lines") << u"E"_qs << u"act"_qs << true
                              << u"В данном заказе отсутствуют предоставленные услуги и материалы"_qs;
    QTest::newRow("number-with-a-path")
        << u"G"_qs << u"schet"_qs << true << u"Не удалось скопировать шаблон %1"_qs;
    QTest::newRow("no-template") << u"A"_qs << u"act"_qs << false << u"Не удалось скопировать шаблон %1"_qs;
}

void TestOrderDocuments::refusals()
{
    QFETCH(QString, order);
    QFETCH(QString, kind);
    QFETCH(bool, withTemplates);
    QFETCH(QString, message);
    QTemporaryDir empty;
    if (!withTemplates)
        quill::ui::setOrderTemplateFolder(empty.path());
    const auto restore =
        qScopeGuard([] { quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR)); });
    const QString output = DataDM->UserDocFolder + kind + m_shop->numbers.value(order) + u".rtf"_qs;
    QFile::remove(output);
    // A folder named as the kind, so that a number with a path in it could reach out of the
    // document folder were it taken as a path.
    QDir().mkpath(DataDM->UserDocFolder + kind);
    const QString outside = DataDM->UserIniFolder + u"P-1.rtf"_qs;
    const QStringList before = QDir(DataDM->UserDocFolder).entryList(QDir::Files);

    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(order), kind);
    QCOMPARE(messages.texts(), QStringList{message.contains(u"%1") ? message.arg(output) : message});
    QCOMPARE(desktop.opened, QStringList());
    QCOMPARE(QDir(DataDM->UserDocFolder).entryList(QDir::Files), before);
    QVERIFY(!QFileInfo::exists(outside));
}

// The amounts in words stay empty, everything else is filled, and the user is told why.
void TestOrderDocuments::sumTooLargeForWordsIsNotWritten()
{
    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(u"I"_qs), u"schet"_qs);
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().first().startsWith(u"Ошибка создания документа Word \r\n"),
             qPrintable(messages.texts().first()));
    QVERIFY2(messages.texts().first().contains(u"нельзя записать прописью"),
             qPrintable(messages.texts().first()));
    const QString file = DataDM->UserDocFolder + u"schet"_qs + m_shop->numbers.value(u"I"_qs) + u".rtf"_qs;
    QCOMPARE(desktop.opened, QStringList{file});
    const QStringList lines = trimmedLines(file);
    const QString text = lines.join(u'\n');
    QVERIFY2(!text.contains(u'#'), qPrintable(text));
    // The VAT of the order is small enough to be written; the sum is not.
    const QStringList inWords = lines.filter(u"коп."_qs);
    QCOMPARE(inWords.size(), 1);
    QVERIFY2(inWords.first().startsWith(u"В том числе НДС: Три триллиона"), qPrintable(inWords.first()));
    QVERIFY2(lines.contains(u"ООО «Автосервис Квилл»"_qs), qPrintable(text));
}

// The document printed before stays as it was, and is not opened for the one that failed.
void TestOrderDocuments::failedPrintKeepsThePreviousDocument()
{
    const QString output = DataDM->UserDocFolder + u"act"_qs + m_shop->numbers.value(u"A"_qs) + u".rtf"_qs;
    {
        RecordedMessages messages;
        Desktop desktop;
        MakeZakaz(m_shop->orders.value(u"A"_qs), u"act"_qs);
        QCOMPARE(desktop.opened, QStringList{output});
    }
    QFile printed(output);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    const QByteArray before = printed.readAll();
    printed.close();

    QTemporaryDir empty;
    quill::ui::setOrderTemplateFolder(empty.path());
    const auto restore =
        qScopeGuard([] { quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR)); });
    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(u"A"_qs), u"act"_qs);
    QCOMPARE(messages.texts(), QStringList{u"Не удалось скопировать шаблон "_qs + output});
    QCOMPARE(desktop.opened, QStringList());
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QCOMPARE(printed.readAll(), before);
    QCOMPARE(QDir(DataDM->UserDocFolder).entryList(QDir::Files | QDir::Hidden),
             QDir(DataDM->UserDocFolder).entryList(QDir::Files));
}

void TestOrderDocuments::templatesResavedByLibreOffice_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("run");
    const QStringList masterRun{u"1"_qs,           u"Замена масла"_qs, QString(), u"2"_qs,
                                u"1_000,00_р."_qs, QString(),          QString(), u"2_000,00_р."_qs};
    QTest::newRow("request") << u"zakaz"_qs << QStringList{u"1"_qs,           u"Замена масла"_qs, u"2"_qs,
                                                           u"1_000,00_р."_qs, QString(),          QString(),
                                                           u"2_000,00_р."_qs};
    QTest::newRow("work-order") << u"zakaz-nar"_qs << masterRun;
    QTest::newRow("invoice") << u"schet"_qs
                             << QStringList{u"1"_qs,           u"Замена масла"_qs, u"2"_qs,
                                            u"1_000,00_р."_qs, u"2_000,00_р."_qs,  QString(),
                                            QString(),         u"20%"_qs,          u"333,33_р."_qs};
    QTest::newRow("vat-invoice") << u"schet-fact"_qs
                                 << QStringList{u"1"_qs, u"Замена масла"_qs, QString(), u"2"_qs,
                                                u"1_000,00"_qs};
    QTest::newRow("act") << u"act"_qs << masterRun;
}

void TestOrderDocuments::templatesResavedByLibreOffice()
{
    // A template opened and saved again in a word processor is written its way (runs,
    // groups, row definitions of its own): it still fills.
    QFETCH(QString, kind);
    QFETCH(QStringList, run);
    QTemporaryDir folder;
    QString error;
    const QString resaved =
        convertDocument(QDir(QStringLiteral(QUILL_TEMPLATE_DIR)).filePath(kind + u".rtf"_qs), u"rtf"_qs,
                        folder.path(), &error);
    QVERIFY2(!resaved.isEmpty(), qPrintable(error));
    quill::ui::setOrderTemplateFolder(folder.path());
    const auto restore =
        qScopeGuard([] { quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR)); });

    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(u"A"_qs), kind);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(desktop.opened.size(), 1);
    const QStringList lines = trimmedLines(desktop.opened.constFirst());
    const QRegularExpression placeholder(u"#[A-Za-z]+#"_qs);
    QVERIFY2(!placeholder.match(lines.join(u'\n')).hasMatch(), qPrintable(lines.join(u" | ")));
    QVERIFY2(containsRun(lines, nb(run)), qPrintable(lines.join(u" | ")));
    QVERIFY(lines.join(u' ').contains(u"Три тысячи пятьсот руб. 00 коп."_qs));
}

void TestOrderDocuments::twoDocumentsTwoFiles()
{
    RecordedMessages messages;
    Desktop desktop;
    const QString num = m_shop->numbers.value(u"B"_qs);
    for (const QString &kind : {u"zakaz"_qs, u"act"_qs})
        MakeZakaz(m_shop->orders.value(u"B"_qs), kind);
    MakeZakaz(m_shop->orders.value(u"B"_qs), u"zakaz"_qs); // printed again: the file is replaced
    QCOMPARE(messages.texts(), QStringList());
    const QString zakaz = DataDM->UserDocFolder + u"zakaz"_qs + num + u".rtf"_qs;
    const QString act = DataDM->UserDocFolder + u"act"_qs + num + u".rtf"_qs;
    QCOMPARE(desktop.opened, (QStringList{zakaz, act, zakaz}));
    QVERIFY(QFileInfo::exists(zakaz) && QFileInfo::exists(act));
}

void TestOrderDocuments::nothingOpensTheDocument()
{
    RecordedMessages messages;
    Desktop desktop;
    desktop.canOpen = false;
    MakeZakaz(m_shop->orders.value(u"A"_qs), u"schet"_qs);
    const QString file = DataDM->UserDocFolder + u"schet"_qs + m_shop->numbers.value(u"A"_qs) + u".rtf"_qs;
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.texts().constFirst().contains(file), qPrintable(messages.texts().join(u'\n')));
}

void TestOrderDocuments::printFromTheOrderList_data()
{
    QTest::addColumn<bool>("empty");
    QTest::newRow("order-under-the-cursor") << false;
    QTest::newRow("empty-list") << true;
}

void TestOrderDocuments::printFromTheOrderList()
{
    // "Печать" of the order list: the request (ticked at start) and the act, in that order;
    // with no order under the cursor each of them says so.
    QFETCH(bool, empty);
    RecordedMessages messages;
    Desktop desktop;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    quill::Dataset *orders = list->frmOrders->dataset();
    const auto restore = qScopeGuard([&] {
        delete list;
        for (const QString &p : orders->paramNames())
            orders->setParam(p, QVariant());
        orders->open(); // the other functions find every order there
    });
    if (empty) {
        orders->setParam(u"F_NUM"_qs, u"нет такого"_qs);
        orders->open();
        QVERIFY(orders->isEmpty());
    } else {
        QVERIFY(orders->locate(u"ID", m_shop->orders.value(u"H"_qs)));
    }
    WhenModal choose([](QWidget *w) {
        auto *choice = qobject_cast<TSelectPrintDocFM *>(w);
        QVERIFY(choice);
        choice->cbAct->setChecked(true);
        choice->ClickOK();
    });
    list->actPrint->trigger();
    QVERIFY(choose.ran());
    if (empty) {
        QCOMPARE(messages.texts(), QStringList(2, u"Необходимо выбрать заказ"_qs));
        QCOMPARE(desktop.opened, QStringList());
    } else {
        QCOMPARE(messages.texts(), QStringList());
        const QString num = m_shop->numbers.value(u"H"_qs);
        QCOMPARE(desktop.opened, (QStringList{DataDM->UserDocFolder + u"zakaz"_qs + num + u".rtf"_qs,
                                              DataDM->UserDocFolder + u"act"_qs + num + u".rtf"_qs}));
    }
}

QUILL_TEST_MAIN(TestOrderDocuments)
#include "tst_orderdocuments.moc"
