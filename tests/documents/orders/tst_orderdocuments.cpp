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
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace quill::test;
using quill::ui::MakeZakaz;

namespace {

// The shop, three customers' orders and the order list open over them, as the print action
// of the list finds them. The orders are of 17 December 2025 (VAT at 20 %) unless said.
//   A: a service of 1000 for one standard hour worked 2 hours, 3 filters at 500; the customer
//      has no registration code (so no tax number and code either).
//   B: lines whose VAT (20 % inside the sums) totals 675.
//   C: a service priced 1000 for 2 standard hours, worked 3 hours.
//   D: a customer whose name looks like RTF and like a placeholder.
//   E: no lines.  F: no customer.  G: a number that climbs out of the document folder.
//   H: made now, so that the order list's own period shows it.
//   I: a sum too large to be written in words, whose VAT is not.
//   Taxes by date (the rows added to the shop's): J of 10.12.2026 at the general 22 %; K of
//   10.06.2026 under the simplified system without VAT; L of 10.09.2026 at its 5 %. Each has
//   one service of 1220.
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
                              " values ('17.12.2025 10:30', 1, ?, ?, ?)"_qs,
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

    Shop()
    {
        db.exec(u"update CUST set CUSTNAME = 'ООО «Автосервис Квилл»', ADDRESS = 'г. Тверь, пр. Ленина, 1',"
                " HOME_PHONE = '+7 4822 11-22-33', INN = '6901000001', BANK = 'ПАО Банк Тверь',"
                " BIK = '042809001', PAY_ACC = '40702810000000000001', CORR_ACC = '30101810000000000001',"
                " GEN_DIR = 'Петров П. П.', GLAV_BUH = 'Сидорова С. С.' where ID = 1"_qs);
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
        for (const char *row :
             {"'01.06.2026', 'УСН', null", "'01.09.2026', 'УСН', 5", "'01.12.2026', 'ОСН', 22"})
            db.exec(
                u"insert into TAXRATES (FROM_DATE, REGIME, RATE) values (%1)"_qs.arg(QString::fromUtf8(row)));
        for (const auto &[key, date] :
             {std::pair{"J", "10.12.2026"}, {"K", "10.06.2026"}, {"L", "10.09.2026"}}) {
            const int id = order(QString::fromLatin1(key), plain);
            db.exec(
                u"update ORDERS set CREATE_DATE = '%1 10:30' where ID = %2"_qs.arg(QString::fromLatin1(date))
                    .arg(id));
            service(id, u"Ремонт двигателя"_qs, 1220, 1, 1);
        }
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

} // namespace

class TestOrderDocuments : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void documentsOfAnOrder_data();
    void documentsOfAnOrder();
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
    void vatByDateAndRegime_data();
    void vatByDateAndRegime();
    void vatInvoiceOfferedWithVatOnly_data();
    void vatInvoiceOfferedWithVatOnly();
    void unfilledRequisitesAskBeforePrinting_data();
    void unfilledRequisitesAskBeforePrinting();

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

    const QStringList shortLines{u"№"_qs,
                                 u"Наименование работ и материалов"_qs,
                                 u"Кол-во"_qs,
                                 u"Цена"_qs,
                                 u"Сумма"_qs,
                                 u"1"_qs,
                                 u"Замена масла"_qs,
                                 u"2"_qs,
                                 u"1000.00 р."_qs,
                                 u"2000.00 р."_qs,
                                 u"2"_qs,
                                 u"Фильтр масляный"_qs,
                                 u"3"_qs,
                                 u"500.00 р."_qs,
                                 u"1500.00 р."_qs};
    const QStringList customer{u"ИНН/КПП:"_qs, QString(), u"Двигатель:"_qs, u"2.0 TSI"_qs};
    const QStringList sums{u"Сумма без скидки: 3500.00 р."_qs, u"Итого к оплате: 3500.00 р."_qs,
                           u"Всего наименований 2, на сумму: Три тысячи пятьсот руб. 00 коп."_qs,
                           u"Примечание: Стук в подвеске"_qs};
    QTest::newRow("request") << u"A"_qs << u"zakaz"_qs << shortLines
                             << sums + QStringList{u"ЗАЯВКА № P-80001 от 17.12.25"_qs,
                                                   u"ООО «Автосервис Квилл»"_qs}
                             << QString();
    QTest::newRow("request-customer") << u"A"_qs << u"zakaz"_qs << customer << QStringList{} << QString();
    QTest::newRow("work-order") << u"A"_qs << u"zakaz-nar"_qs << shortLines
                                << QStringList{u"ЗАКАЗ-НАРЯД № P-80001 от 17.12.25"_qs,
                                               u"Итого по заказ-наряду: 3500.00 р."_qs,
                                               u"В том числе НДС: 583.33 р."_qs}
                                << QString();
    QTest::newRow("act") << u"A"_qs << u"act"_qs
                         << QStringList{u"1"_qs, u"Замена масла"_qs, u"2"_qs, u"1000.00 р."_qs,
                                        u"2000.00 р."_qs}
                         << QStringList{u"АКТ № P-80001 от 17.12.25"_qs, u"Итого: 3500.00 р."_qs}
                         << QString();
    QTest::newRow("invoice") << u"A"_qs << u"schet"_qs << QStringList{u"Всего"_qs,
                                                                      u"1"_qs,
                                                                      u"Замена масла"_qs,
                                                                      u"2"_qs,
                                                                      u"1000.00 р."_qs,
                                                                      u"2000.00 р."_qs,
                                                                      u"20%"_qs,
                                                                      u"333.33 р."_qs,
                                                                      u"2000.00 р."_qs,
                                                                      u"2"_qs,
                                                                      u"Фильтр масляный"_qs,
                                                                      u"3"_qs,
                                                                      u"500.00 р."_qs,
                                                                      u"1500.00 р."_qs,
                                                                      u"20%"_qs,
                                                                      u"250.00 р."_qs,
                                                                      u"1500.00 р."_qs,
                                                                      u"Итого: 3500.00 р."_qs}
                             << QStringList{u"Всего наименований 2, на сумму 3500.00 р."_qs,
                                            u"Три тысячи пятьсот руб. 00 коп."_qs,
                                            u"В том числе НДС: Пятьсот восемьдесят три руб. 33 коп."_qs,
                                            u"40702810000000000001"_qs}
                             << QString();
    QTest::newRow("vat-invoice")
        << u"A"_qs << u"schet-fact"_qs << QStringList{u"1"_qs,          u"Замена масла"_qs,
                                                      QString(),        u"2"_qs,
                                                      u"1000.00 р."_qs, u"2000.00 р."_qs,
                                                      QString(),        u"20%"_qs,
                                                      u"333.33 р."_qs,  u"2000.00 р."_qs,
                                                      u"2"_qs,          u"Фильтр масляный"_qs,
                                                      QString(),        u"3"_qs,
                                                      u"500.00 р."_qs,  u"1500.00 р."_qs,
                                                      QString(),        u"20%"_qs,
                                                      u"250.00 р."_qs,  u"1500.00 р."_qs}
        << QStringList{u"ИНН/КПП покупателя:"_qs,
                       u"Сумма налога прописью: Пятьсот восемьдесят три руб. 33 коп."_qs}
        << QString();
    QTest::newRow("vat-675-in-words")
        << u"B"_qs << u"schet"_qs << QStringList{u"Итого: 4050.00 р."_qs, u"В том числе НДС: 675.00 р."_qs}
        << QStringList{u"В том числе НДС: Шестьсот семьдесят пять руб. 00 коп."_qs} << QString();
    QTest::newRow("unit-price-of-standard-hours")
        << u"C"_qs << u"schet"_qs
        << QStringList{u"1"_qs,         u"Развал-схождение"_qs, u"3"_qs,
                       u"500.00 р."_qs, u"1500.00 р."_qs,       u"20%"_qs,
                       u"250.00 р."_qs, u"1500.00 р."_qs,       u"Итого: 1500.00 р."_qs}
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
    QVERIFY2(containsRun(lines, run), qPrintable(lines.join(u" | ")));
    for (const QString &line : present)
        QVERIFY2(lines.contains(line), qPrintable(line));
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
    const QStringList shortRun{u"1"_qs, u"Замена масла"_qs, u"2"_qs, u"1000.00 р."_qs, u"2000.00 р."_qs};
    QTest::newRow("request") << u"zakaz"_qs << shortRun;
    QTest::newRow("work-order") << u"zakaz-nar"_qs << shortRun;
    QTest::newRow("invoice") << u"schet"_qs << shortRun + QStringList{u"20%"_qs, u"333.33 р."_qs};
    QTest::newRow("vat-invoice") << u"schet-fact"_qs
                                 << QStringList{u"1"_qs, u"Замена масла"_qs, QString(), u"2"_qs,
                                                u"1000.00 р."_qs};
    QTest::newRow("act") << u"act"_qs << shortRun;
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
    QVERIFY2(containsRun(lines, run), qPrintable(lines.join(u" | ")));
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

void TestOrderDocuments::vatByDateAndRegime_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("run");     // lines that stand together in the document
    QTest::addColumn<QStringList>("present"); // lines that stand somewhere in it

    const auto invoiceLine = [](const QString &rate, const QString &vat) {
        return QStringList{u"1"_qs, u"Ремонт двигателя"_qs, u"1"_qs, u"1220.00 р."_qs, u"1220.00 р."_qs, rate,
                           vat,     u"1220.00 р."_qs};
    };
    QTest::newRow("invoice-2026-general-22")
        << u"J"_qs << u"schet"_qs << invoiceLine(u"22%"_qs, u"220.00 р."_qs)
        << QStringList{u"В том числе НДС: 220.00 р."_qs, u"В том числе НДС: Двести двадцать руб. 00 коп."_qs};
    QTest::newRow("vat-invoice-2026-general-22")
        << u"J"_qs << u"schet-fact"_qs
        << QStringList{u"Ремонт двигателя"_qs, QString(), u"1"_qs,   u"1220.00 р."_qs,
                       u"1220.00 р."_qs,       QString(), u"22%"_qs, u"220.00 р."_qs,
                       u"1220.00 р."_qs}
        << QStringList{u"Сумма налога прописью: Двести двадцать руб. 00 коп."_qs};
    QTest::newRow("invoice-2025-general-20")
        << u"C"_qs << u"schet"_qs << QStringList{u"20%"_qs, u"250.00 р."_qs}
        << QStringList{u"В том числе НДС: 250.00 р."_qs};
    QTest::newRow("invoice-simplified-without-vat")
        << u"K"_qs << u"schet"_qs << invoiceLine(u"Без НДС"_qs, u"Без НДС"_qs)
        << QStringList{u"В том числе НДС: Без НДС"_qs, u"Итого: 1220.00 р."_qs};
    QTest::newRow("work-order-simplified-without-vat")
        << u"K"_qs << u"zakaz-nar"_qs << QStringList{u"Итого по заказ-наряду: 1220.00 р."_qs}
        << QStringList{u"В том числе НДС: Без НДС"_qs};
    QTest::newRow("invoice-simplified-5") << u"L"_qs << u"schet"_qs << invoiceLine(u"5%"_qs, u"58.10 р."_qs)
                                          << QStringList{u"В том числе НДС: 58.10 р."_qs};
}

// The rate of each line and the VAT of the order, as the order's date and the shop's regime
// then gave them: "Без НДС" in their places under the simplified system without VAT.
void TestOrderDocuments::vatByDateAndRegime()
{
    QFETCH(QString, order);
    QFETCH(QString, kind);
    QFETCH(QStringList, run);
    QFETCH(QStringList, present);
    RecordedMessages messages;
    Desktop desktop;
    MakeZakaz(m_shop->orders.value(order), kind);
    QCOMPARE(messages.texts(), QStringList());
    QCOMPARE(desktop.opened.size(), 1);
    const QStringList lines = trimmedLines(desktop.opened.constFirst());
    QVERIFY2(containsRun(lines, run), qPrintable(lines.join(u" | ")));
    for (const QString &line : present)
        QVERIFY2(lines.contains(line), qPrintable(line + u"\n"_qs + lines.join(u" | ")));
}

void TestOrderDocuments::vatInvoiceOfferedWithVatOnly_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("offered");
    QTest::newRow("general-22") << u"J"_qs << true;
    QTest::newRow("simplified-5") << u"L"_qs << true;
    QTest::newRow("simplified-without-vat") << u"K"_qs << false;
}

// The print choice of an order without VAT has no VAT invoice and says why; nor is one made
// for it when asked for directly.
void TestOrderDocuments::vatInvoiceOfferedWithVatOnly()
{
    QFETCH(QString, order);
    QFETCH(bool, offered);
    RecordedMessages messages;
    Desktop desktop;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    quill::Dataset *orders = list->frmOrders->dataset();
    const auto close = qScopeGuard([&] {
        delete list;
        orders->open();
    });
    // The list over every period, as a user who cleared its dates has it.
    for (const QString &p : orders->paramNames())
        orders->setParam(p, QVariant());
    orders->open();
    QVERIFY(orders->locate(u"ID", m_shop->orders.value(order)));
    bool boxShown = false;
    QString why;
    WhenModal choose([&](QWidget *w) {
        auto *choice = qobject_cast<TSelectPrintDocFM *>(w);
        QVERIFY(choice);
        boxShown = choice->cbSchetFact->isVisible();
        why = choice->lblNoVatInvoice->isVisible() ? choice->lblNoVatInvoice->text() : QString();
        choice->cbSchetFact->setChecked(true); // a box not shown is never made
        choice->cbZakaz->setChecked(false);
        choice->cbSchet->setChecked(true);
        choice->ClickOK();
    });
    list->actPrint->trigger();
    QVERIFY(choose.ran());
    QCOMPARE(boxShown, offered);
    QCOMPARE(why, offered ? QString() : quill::ui::vatInvoiceRefusal());
    QVERIFY(why.isEmpty() || why.startsWith(u"Счет-фактура не выставляется: заказ без НДС"_qs));
    const QString num = m_shop->numbers.value(order);
    QStringList printed{DataDM->UserDocFolder + u"schet"_qs + num + u".rtf"_qs};
    if (offered)
        printed << DataDM->UserDocFolder + u"schet-fact"_qs + num + u".rtf"_qs;
    QCOMPARE(desktop.opened, printed);
    QCOMPARE(messages.texts(), QStringList());

    desktop.opened.clear();
    MakeZakaz(m_shop->orders.value(order), u"schet-fact"_qs);
    QCOMPARE(messages.texts(), offered ? QStringList() : QStringList{quill::ui::vatInvoiceRefusal()});
    QCOMPARE(desktop.opened.size(), offered ? 1 : 0);
}

void TestOrderDocuments::unfilledRequisitesAskBeforePrinting_data()
{
    QTest::addColumn<QString>("unfilled"); // the requisites put back to their placeholders
    QTest::addColumn<bool>("printAnyway");
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::newRow("filled-in") << QString() << false << QString();
    QTest::newRow("tax-number-and-account-print-anyway")
        << u"INN = 'ИНН', PAY_ACC = 'Счет'"_qs << true
        << u"Реквизиты организации не заполнены: ИНН, расчётный счёт. Печатать всё равно?"_qs;
    QTest::newRow("address-empty-cancelled")
        << u"ADDRESS = null, BIK = 'БИК'"_qs << false
        << u"Реквизиты организации не заполнены: адрес, БИК. Печатать всё равно?"_qs;
}

// Documents printed from the order list while the shop's requisites still hold the new
// database's placeholders: asked first; "Отмена" prints nothing.
void TestOrderDocuments::unfilledRequisitesAskBeforePrinting()
{
    QFETCH(QString, unfilled);
    QFETCH(bool, printAnyway);
    QFETCH(QString, question);
    const QVariantList kept =
        m_shop->db.dm()
            .pFIBDatabaseMain.query(u"select INN, PAY_ACC, ADDRESS, BIK from CUST where ID = 1"_qs)
            .value(0);
    const auto restore = qScopeGuard([&] {
        m_shop->db.dm().pFIBDatabaseMain.execute(
            u"update CUST set INN = ?, PAY_ACC = ?, ADDRESS = ?, BIK = ? where ID = 1"_qs, kept);
    });
    if (!unfilled.isEmpty())
        m_shop->db.exec(u"update CUST set %1 where ID = 1"_qs.arg(unfilled));
    RecordedMessages messages;
    Desktop desktop;
    ScriptedAsker asker;
    asker.queue(printAnyway);
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    const auto close = qScopeGuard([&] { delete list; });
    QVERIFY(list->frmOrders->dataset()->locate(u"ID", m_shop->orders.value(u"H"_qs)));
    WhenModal choose([](QWidget *w) { qobject_cast<TSelectPrintDocFM *>(w)->ClickOK(); });
    list->actPrint->trigger();
    QVERIFY(choose.ran());
    QCOMPARE(asker.asked(), question.isEmpty() ? QStringList() : QStringList{question});
    const bool printed = question.isEmpty() || printAnyway;
    QCOMPARE(desktop.opened.size(), printed ? 1 : 0);
    QCOMPARE(messages.texts(), QStringList());
}

QUILL_TEST_MAIN(TestOrderDocuments)
#include "tst_orderdocuments.moc"
