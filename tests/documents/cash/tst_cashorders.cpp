// The cash orders of the cash book and the salary list: "Печать ордера" under the cursor gives
// the receipt order (КО-1) of a taking and the disbursement order (КО-2) of a payout, read back
// by LibreOffice; a payment that never passes through the desk is refused.

#include "DocumentText.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uBaseForm.h"
#include "uDataDM.h"
#include "uGridFrame.h"
#include "uOrderDocuments.h"
#include "uPaymentFM.h"
#include "uSalaryFM.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QUrl>

using namespace quill::test;
using namespace Qt::StringLiterals;

namespace {

// Opens nothing: records what the desktop would have been asked to open.
struct Desktop
{
    QStringList opened;
    // The initializer installs the recorder and keeps the opener it replaced, so declaring a
    // Desktop is enough and the destructor puts the old one back. The lambda holds this, so the
    // object must stay where it was built while it is installed.
    TGridFrame::UrlOpener previous = TGridFrame::setUrlOpener([this](const QUrl &url) {
        opened.append(url.toLocalFile());
        return true;
    });
    ~Desktop() { TGridFrame::setUrlOpener(previous); }
};

// The document's lines, trimmed, every no-break space a plain one.
QStringList linesOf(const QString &path)
{
    QString error;
    // On failure the list is empty and the reason goes out only as a warning; the caller's search
    // for its expected lines is what then fails the test.
    QStringList lines = documentLines(path, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    for (QString &l : lines)
        l = l.replace(QChar(0x00a0), u' ').trimmed();
    return lines;
}

} // namespace

// One database, built in initTestCase, serves the rows of both tests. A row that stops at a failed
// check returns before its own delete of the window, and cleanup() removes what it left.
class TestCashOrders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup() { deleteLeftoverWindows(); }
    void orderOfAPayment_data();
    void orderOfAPayment();
    void refusals_data();
    void refusals();

private:
    std::unique_ptr<UiDatabase> m_db;
};

void TestCashOrders::initTestCase()
{
    quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR));
    m_db = std::make_unique<UiDatabase>(UiDatabase::Scripts::Carried);
    UiDatabase &db = *m_db;
    // Customer 1 is the shop itself. Its name, OKPO and chief accountant are the three lines
    // expected in every order printed below; the director's name is looked for only on the
    // disbursement order.
    db.exec(u"update CUST set CUSTNAME = 'ООО «Автосервис Квилл»', OKPO = '12345678',"
            " GEN_DIR = 'Петров П. П.', GLAV_BUH = 'Сидорова С. С.' where ID = 1"_s);
    db.exec(u"insert into CUST (CUSTNAME) values ('Иванов Иван Иванович')"_s);
    db.exec(u"insert into CUST (CUSTNAME) values ('ООО «Ромашка»')"_s);
    db.exec(u"insert into EMPLS (EMPLNAME) values ('Кузнецов Олег Петрович')"_s);
    db.exec(u"insert into ORDERS (NUM, IDCUST) values ('P-80011', "
            "(select ID from CUST where CUSTNAME = 'Иванов Иван Иванович'))"_s);
    // Number, type, purpose, customer, amount, form (2 cash, 1 non-cash), deleted, comment.
    const QString pay =
        u"insert into PAY (PAYNUM, PTYPE, PURPOSE, IDOBJECT, IDCUST, SUMM, NAL, DEL, COMMENT) "
        "values ('%1', %2, %3, %4, (select ID from CUST where CUSTNAME = '%5'), %6, %7, %8, %9)"_s;
    const QString order = u"(select ID from ORDERS where NUM = 'P-80011')"_s;
    // Purpose 1 together with an order is what prints as "Оплата заказа № P-80011". The order is a
    // sub-select put into the statement as text, so NULL can stand in the same place.
    db.exec(pay.arg(u"ПКО-17", u"1", u"1", order, u"Иванов Иван Иванович", u"12345.67", u"2", u"0", u"NULL"));
    // Neither purpose nor order, so the comment has to supply the ground of the payout. The form
    // of payment is NULL, which must not count as non-cash: this row is printed, not refused.
    db.exec(pay.arg(u"РКО-5", u"2", u"NULL", u"NULL", u"ООО «Ромашка»", u"1000.10", u"NULL", u"0",
                    u"'возврат аванса'"));
    // This row and the next two are the refusals, each wrong in one respect: Б-1 is non-cash, Д-1
    // is cash but deleted, Т-1 is cash without a type.
    db.exec(pay.arg(u"Б-1", u"1", u"1", order, u"Иванов Иван Иванович", u"500", u"1", u"0", u"NULL"));
    db.exec(pay.arg(u"Д-1", u"1", u"1", order, u"Иванов Иван Иванович", u"700", u"2", u"1", u"NULL"));
    db.exec(pay.arg(u"Т-1", u"NULL", u"NULL", u"NULL", u"Иванов Иван Иванович", u"10", u"2", u"0", u"NULL"));
    // A fixed date, because the printed orders are compared with "15.03.2024" and "«15» марта 2024
    // г.".
    db.exec(u"update PAY set PAYDATE = '15.03.2024 10:30' where PAYNUM in ('ПКО-17', 'РКО-5')"_s);
    // The highest ID is the employee inserted above; the comment "за март" comes back as the tail
    // of "Выплата заработной платы, за март".
    db.exec(u"insert into SALARY (PAYNUM, IDEMPL, SUMM, COMMENT) values ('З-3', "
            "(select max(ID) from EMPLS), 2000, 'за март')"_s);
    db.exec(u"update SALARY set PAY_DATE = '29.03.2024 17:00' where PAYNUM = 'З-3'"_s);
}

void TestCashOrders::orderOfAPayment_data()
{
    QTest::addColumn<QString>("list"); // "payments" or "salary"
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("present"); // lines that stand somewhere in it

    const QStringList shop{u"ООО «Автосервис Квилл»"_s, u"12345678"_s, u"Сидорова С. С."_s};
    // The file name is the prefix of the order's kind followed by the payment number: pko +
    // ПКО-17. The amount 12345.67 is expected twice, in figures as "12 345,67" and in words with
    // the kopecks left as digits.
    QTest::newRow("receipt") << u"payments"_s << u"ПКО-17"_s << u"pkoПКО-17.rtf"_s
                             << shop + QStringList{
                                           u"Унифицированная форма № КО-1"_s, u"ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР"_s,
                                           u"0310001"_s, u"ПКО-17"_s, u"15.03.2024"_s, u"12 345,67"_s,
                                           u"62"_s, u"Иванов Иван Иванович"_s, u"Оплата заказа № P-80011"_s,
                                           u"Двенадцать тысяч триста сорок пять руб. 67 коп."_s,
                                           // The tear-off receipt.
                                           u"КВИТАНЦИЯ"_s, u"к приходному кассовому ордеру № ПКО-17"_s,
                                           u"от «15» марта 2024 г."_s, u"Сумма 12 345,67 руб. коп."_s};
    QTest::newRow("disbursement") << u"payments"_s << u"РКО-5"_s << u"rkoРКО-5.rtf"_s
                                  << shop + QStringList{u"Унифицированная форма № КО-2"_s,
                                                        u"РАСХОДНЫЙ КАССОВЫЙ ОРДЕР"_s,
                                                        u"0310002"_s,
                                                        u"РКО-5"_s,
                                                        u"15.03.2024"_s,
                                                        u"1 000,10"_s,
                                                        u"ООО «Ромашка»"_s,
                                                        u"возврат аванса"_s,
                                                        u"Одна тысяча руб. 10 коп."_s,
                                                        u"Петров П. П."_s,
                                                        u"«15» марта 2024 г."_s};
    // A salary payment goes out on the same disbursement form as a payout, hence the prefix rko,
    // though it comes from another list and another table.
    QTest::newRow("salary") << u"salary"_s << u"З-3"_s << u"rkoЗ-3.rtf"_s
                            << shop + QStringList{u"РАСХОДНЫЙ КАССОВЫЙ ОРДЕР"_s,
                                                  u"З-3"_s,
                                                  u"29.03.2024"_s,
                                                  u"2 000,00"_s,
                                                  u"70"_s,
                                                  u"Кузнецов Олег Петрович"_s,
                                                  u"Выплата заработной платы, за март"_s,
                                                  u"Две тысячи руб. 00 коп."_s};
}

// "Печать ордера" on the row under the cursor: the order of its kind, saved as kind + number in
// the document folder and opened, with the payment and the shop in their places.
void TestCashOrders::orderOfAPayment()
{
    QFETCH(QString, list);
    QFETCH(QString, number);
    QFETCH(QString, file);
    QFETCH(QStringList, present);
    RecordedMessages messages;
    Desktop desktop;
    QPointer<TfmBase> form;
    TGridFrame *frame = nullptr;
    QAction *print = nullptr;
    if (list == u"payments") {
        auto *payments = TfmBase::Create<TPaymentFM>(nullptr);
        // The period has to reach back to March 2024, or the payment of the 15th would not be
        // among the rows to locate.
        payments->deUp->setDate(QDate(2024, 3, 1));
        form = payments;
        frame = payments->frmPayments;
        print = payments->actPrintOrder;
    } else {
        auto *salary = TfmBase::Create<TSalaryFM>(nullptr);
        salary->deUp->setDate(QDate(2024, 3, 1));
        form = salary;
        frame = salary->frmSalary;
        print = salary->actPrintOrder;
    }
    // Tried repeatedly, since the list may still be reloading after the change of date. Locating
    // also puts the cursor on the row, and the print action works on the row under the cursor.
    QTRY_VERIFY(frame->dataset()->locate(u"PAYNUM", number));
    QVERIFY(print->isEnabled());
    print->trigger();
    // Checked before the file, so that a refusal shows its own words instead of a missing
    // document.
    QCOMPARE(messages.texts(), QStringList{});
    const QString path = m_db->dm().UserDocFolder + file;
    QCOMPARE(desktop.opened, QStringList{path});
    const QStringList lines = linesOf(path);
    // The comparison is with whole lines, not parts of them, in any position; the failure text
    // carries the entire document.
    for (const QString &line : present)
        QVERIFY2(lines.contains(line), qPrintable(line + u"\n--- in ---\n"_s + lines.join(u'\n')));
    QVERIFY2(!lines.join(u'\n').contains(u'#'), qPrintable(lines.join(u'\n'))); // no placeholder left

    // A picture of the page to look at: the order must fit one A4 page.
    QString error;
    const QString pdf = convertDocument(path, u"pdf"_s, screenshotFolder(), &error);
    QVERIFY2(!pdf.isEmpty(), qPrintable(error));
    delete form;
}

void TestCashOrders::refusals_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("deleted"); // the list of deleted payments
    QTest::addColumn<QString>("message");
    QTest::newRow("non-cash")
        << u"Б-1"_s << false
        << u"Безналичный платёж проходит не через кассу: кассовый ордер на него не оформляется"_s;
    QTest::newRow("deleted") << u"Д-1"_s << true << u"Платёж удалён: кассовый ордер на него не печатается"_s;
    QTest::newRow("no-direction")
        << u"Т-1"_s << false << u"У платежа не указан тип (приход или расход): по нему выбирается ордер"_s;
}

// A payment whose order the desk cannot sign is refused, and no document is written.
void TestCashOrders::refusals()
{
    QFETCH(QString, number);
    QFETCH(bool, deleted);
    QFETCH(QString, message);
    RecordedMessages messages;
    Desktop desktop;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    // Д-1 is found only in the list of deleted payments, so the box is switched before the search.
    if (deleted)
        form->cbDel->click();
    QTRY_VERIFY(form->frmPayments->dataset()->locate(u"PAYNUM", number));
    // A disabled action ignores trigger(), so the message also proves that the action stays
    // enabled and answers in words.
    form->actPrintOrder->trigger();
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(desktop.opened, QStringList{});
    // The wildcard covers both prefixes, pko and rko, so a document of either kind would be
    // noticed.
    QVERIFY(QDir(m_db->dm().UserDocFolder).entryList({u"*"_s + number + u".rtf"_s}, QDir::Files).isEmpty());
    delete form;
}

QUILL_TEST_MAIN(TestCashOrders)
#include "tst_cashorders.moc"
