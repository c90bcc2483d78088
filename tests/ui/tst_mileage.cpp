// The odometer reading of an order (typed in the card, listed, printed, checked against the
// vehicle's earlier orders) and a vehicle's service history (its window from the vehicle list
// and from the order card, and its document).

#include "DocumentText.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uAutoFM.h"
#include "uAutoHistoryFM.h"
#include "uDataDM.h"
#include "uGridFrame.h"
#include "uOrderDocuments.h"
#include "uOrderFM.h"
#include "uOrdersCardFM.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using quill::test::columnTexts;
using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

// Formats a moment to whole seconds as text, ready to stand between the quotes of an SQL literal;
// the orders' creation dates go in through it.
QString stamp(const QDateTime &t)
{
    return t.toString(u"yyyy-MM-dd hh:mm:ss"_s);
}

// The group separator of a printed reading (a no-break space) as a plain one.
QString plain(QString text)
{
    // The text is taken by value, so the caller's string keeps its no-break spaces while the
    // returned copy compares equal to literals typed with ordinary ones, such as "120 000".
    return text.replace(QChar(0xA0), u' ');
}

// Petrov's Skoda Fabia А123ВС69 and its orders A (30 days ago, 98 000 km, closed), B (10 days
// ago, 120 000 km) and C (yesterday, no reading yet), each with its lines and masters, and a
// Volkswagen of another customer with an order of its own at 300 000 km.
struct Garage
{
    // Rows go in from the outside in: customers, vehicles, masters, services and materials first,
    // then orders, then order lines, because each later insert finds its IDs by selecting on a
    // name or number that must already exist.
    explicit Garage(UiDatabase &db) : db(db)
    {
        db.exec(u"insert into CUST (CUSTNAME, MOBI_PHONE) values ('Петров Иван', '222-22')"_s);
        db.exec(u"insert into CUST (CUSTNAME) values ('Сидорова Анна')"_s);
        db.exec(
            u"insert into AUTO (MARK, MODNAME, REG, VIN) values ((select ID from MARK where MARKNAME = "
            u"'Skoda'), (select ID from MODEL where MODNAME = 'Fabia'), 'А123ВС69', 'TMBZZZ5J0F1234567')"_s);
        // Kept because the history document is requested by vehicle ID, not by registration
        // number.
        vehicle = db.scalar(u"select ID from AUTO where REG = 'А123ВС69'"_s).toInt();
        db.exec(u"insert into AUTO (MARK, REG) values ((select ID from MARK where MARKNAME = 'Volkswagen'), "
                u"'В777ОР69')"_s);
        db.exec(u"insert into EMPLS (EMPLNAME) values ('Кузнецов')"_s);
        db.exec(u"insert into EMPLS (EMPLNAME) values ('Смирнов')"_s);
        db.exec(u"insert into SERV (SERVNAME, HOURS, COST) values ('Замена масла', 1, 800)"_s);
        db.exec(u"insert into SERV (SERVNAME, HOURS, COST) values ('Развал-схождение', 1, 1500)"_s);
        db.exec(u"insert into MAT (MATNAME, QUANTITY, COST, UNIT) values ('Масло моторное', 20, 700, 'л')"_s);
        // Order A is inserted with status 2 like the others, gets its lines, and only then moves
        // to status 6; it is the one order the document is expected to show as "Закрыт".
        order(u"A"_s, -30, u"98000"_s, u"'А123ВС69'"_s, u"Петров Иван"_s);
        service(u"A"_s, u"Замена масла"_s, 1, u"Кузнецов"_s);
        material(u"A"_s, u"Масло моторное"_s, 4, u"Кузнецов"_s);
        db.exec(u"update ORDERS set IDSTATUS = 6 where NUM = 'A'"_s);
        order(u"B"_s, -10, u"120000"_s, u"'А123ВС69'"_s, u"Петров Иван"_s);
        service(u"B"_s, u"Развал-схождение"_s, 2, u"Смирнов"_s);
        // The reading is passed as SQL text, so "null" lands unquoted in the statement and leaves
        // MILEAGE empty.
        order(u"C"_s, -1, u"null"_s, u"'А123ВС69'"_s, u"Петров Иван"_s);
        service(u"C"_s, u"Замена масла"_s, 1, u"Смирнов"_s);
        order(u"V"_s, -5, u"300000"_s, u"'В777ОР69'"_s, u"Сидорова Анна"_s);
        service(u"V"_s, u"Замена масла"_s, 1, u"Кузнецов"_s);
        // Opened after the inserts, so that what it reads includes the four orders.
        db.dm().dataset(u"spOrdersOpen")->open();
    }
    // A negative number of days puts the order in the past. The statement quotes num, date and
    // customer itself but not reg and mileage, so reg has to bring its own quotes and mileage can
    // be a number or null.
    void order(const QString &num, int days, const QString &mileage, const QString &reg,
               const QString &customer)
    {
        db.exec(
            u"insert into ORDERS (NUM, CREATE_DATE, IDSTATUS, IDCUST, IDAUTO, MILEAGE) values ('%1', '%2', "
            u"2, "
            u"(select ID from CUST where CUSTNAME = '%3'), (select ID from AUTO where REG = %4), %5)"_s.arg(
                num, stamp(QDateTime::currentDateTime().addDays(days)), customer, reg, mileage));
    }
    // The two-argument arg fills %1 and %2 in one pass; each following arg then takes the lowest
    // marker left, so hours goes to %3 and master to %4. Changing the order of the calls would
    // swap the values.
    void service(const QString &num, const QString &name, double hours, const QString &master)
    {
        db.exec(
            u"insert into ORDSERV (IDORDER, IDSERV, OHOURS, IDEMPL) values ((select ID from ORDERS where NUM "
            u"= '%1'), (select ID from SERV where SERVNAME = '%2'), %3, (select ID from EMPLS where "
            u"EMPLNAME = '%4'))"_s.arg(num, name)
                .arg(hours)
                .arg(master));
    }
    // The count is in the material's own unit: 4 of "Масло моторное", whose UNIT is "л", is what
    // the history document prints as "4 л".
    void material(const QString &num, const QString &name, double count, const QString &master)
    {
        db.exec(
            u"insert into ORDMAT (IDORDER, IDMAT, OCNT, IDEMPL) values ((select ID from ORDERS where NUM = "
            u"'%1'), (select ID from MAT where MATNAME = '%2'), %3, (select ID from EMPLS where EMPLNAME = "
            u"'%4'))"_s.arg(num, name)
                .arg(count)
                .arg(master));
    }
    // Reads the table itself rather than a grid, so a test sees what was really saved. An order
    // without a reading gives a null value.
    QVariant mileage(const QString &num)
    {
        return db.scalar(u"select MILEAGE from ORDERS where NUM = '%1'"_s.arg(num));
    }
    // Only a reference: the UiDatabase has to outlive the Garage, which the tests ensure by
    // declaring it first.
    UiDatabase &db;
    int vehicle = 0;
};

// Opens nothing: records what the desktop would have been asked to open.
struct Desktop
{
    QStringList opened;
    // Installing the recorder returns the opener that was there before, which is kept for the
    // destructor. The lambda holds this, so the object must stay where it was created while it is
    // installed. Returning true reports each file as opened.
    TGridFrame::UrlOpener previous = TGridFrame::setUrlOpener([this](const QUrl &url) {
        opened.append(url.toLocalFile());
        return true;
    });
    // Without this the opener would go on pointing at a destroyed object after the test.
    ~Desktop() { TGridFrame::setUrlOpener(previous); }
};

// A document that cannot be read only logs a warning here; the comparisons in the calling test
// then fail, with the reason already in the log.
QStringList trimmedLines(const QString &path)
{
    QString error;
    QStringList lines = quill::test::documentLines(path, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    for (QString &l : lines)
        l = plain(l).trimmed();
    return lines;
}

// The card of the order numbered num, opened from the list; work runs on it while it is
// shown, then the card is cancelled unless work closed it.
void editOrder(TOrderFM *list, const QString &num, const std::function<void(TOrdersCardFM *)> &work)
{
    // A QVERIFY in a helper returns from the helper alone, so after a failure here the calling
    // test still runs on, already marked as failed.
    QVERIFY(list->frmOrders->dataset()->locate(u"NUM", num));
    // Set up before the edit action is triggered, since the card is handled while that trigger is
    // still running. The last argument accepts nothing but an order card, so another modal window
    // is not mistaken for it.
    WhenModal edit(
        [&](QWidget *w) {
            auto *card = qobject_cast<TOrdersCardFM *>(w);
            QVERIFY(card);
            work(card);
            // A card that was saved is hidden or has a result, and must not be cancelled on top of
            // that. One that is still open has to be closed here, or the trigger below would not
            // return.
            if (card->isVisible() && card->ModalResult() == TfmDialog::mrNone)
                card->ClickCancel();
        },
        5000, [](QWidget *w) { return qobject_cast<TOrdersCardFM *>(w) != nullptr; });
    list->frmOrders->actEdit->trigger();
    QVERIFY(edit.ran());
}

// Presses a key where the window's focus is, as a person does.
void press(QWidget *window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The focus widget belongs to the whole application, so it is used only when it lies inside
    // the given window; otherwise the key goes to the window itself.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, key, modifiers);
}

// What the history window shows: each order (number and reading) with its lines' names and
// masters, from the top, choosing each order by the arrow key as a person does.
QStringList shownHistory(TAutoHistoryFM *history)
{
    // The lines grid shows the lines of the current order only, so the orders are walked one at a
    // time and the lines read again after each step.
    QStringList out;
    TGridFrame *orders = history->frmOrders;
    orders->GridView->setFocus();
    const QStringList numbers = columnTexts(orders, "NUM");
    const QStringList readings = columnTexts(orders, "MILEAGE");
    for (qsizetype i = 0; i < numbers.size(); ++i) {
        // No key for the first order: the window is expected to open with the newest one already
        // current.
        if (i > 0)
            QTest::keyClick(orders->GridView, Qt::Key_Down);
        QStringList lines;
        // Services and materials share this column, which is why order A yields both "Замена
        // масла" and "Масло моторное" from it.
        const QStringList names = columnTexts(history->frmLines, "SERVNAME");
        const QStringList masters = columnTexts(history->frmLines, "IDEMPL_LKP_EMPL_F_EMPLNAME");
        // value() gives an empty string past the end, so a missing master shows up as a mismatch
        // in the result instead of an out-of-range access.
        for (qsizetype l = 0; l < names.size(); ++l)
            lines << names.value(l) + u" / "_s + masters.value(l);
        // An order without a reading keeps the space before the colon: C gives "C" + " " + "" + ":
        // ", hence "C : " in the expected list.
        out << numbers[i] + u' ' + readings.value(i) + u": "_s + lines.join(u", "_s);
    }
    return out;
}

// Newest first, by creation date: yesterday, 10 and 30 days ago. Order V is absent because it
// belongs to the other vehicle.
const QStringList kShownHistory{
    u"C : Замена масла / Смирнов"_s,
    u"B 120000: Развал-схождение / Смирнов"_s,
    u"A 98000: Замена масла / Кузнецов, Масло моторное / Кузнецов"_s,
};

} // namespace

// Every test builds its own database and Garage, so rows do not depend on each other; only the
// template folder is shared by the whole run.
class TestMileage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR)); }
    void cleanupTestCase() { quill::ui::setOrderTemplateFolder(QString()); }
    // Runs after each data row, also when a failed check returned before the test reached its own
    // delete.
    void cleanup() { quill::test::deleteLeftoverWindows(); }

    void readingTypedIsStoredListedAndPrinted_data();
    void readingTypedIsStoredListedAndPrinted();
    void lowerReadingAsks_data();
    void lowerReadingAsks();
    void historyWindowListsOrdersNewestFirst_data();
    void historyWindowListsOrdersNewestFirst();
    void historyDocumentHoldsEveryOrderAndLine();
};

// The same reading is printed in the work order and in the act, while the request must not mention
// it at all.
void TestMileage::readingTypedIsStoredListedAndPrinted_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("printed"); // the reading's line, empty: none
    QTest::newRow("work-order") << u"zakaz-nar"_s << u"Пробег: 125 000 км"_s;
    QTest::newRow("act") << u"act"_s << u"Пробег: 125 000 км"_s;
    QTest::newRow("request") << u"zakaz"_s << QString();
}

// Follows one reading through the card, the table, the list and the printed document. It is typed
// with a group space, "125 000", and must be stored as the number 125000.
void TestMileage::readingTypedIsStoredListedAndPrinted()
{
    QFETCH(QString, kind);
    QFETCH(QString, printed);
    UiDatabase db(UiDatabase::Scripts::Carried);
    Garage garage(db);
    RecordedMessages messages;
    ScriptedAsker asker;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    editOrder(list, u"C"_s, [&](TOrdersCardFM *card) {
        // The reading's editor sits in a group box named after its field, and the box title serves
        // as its label.
        auto *box = card->findChild<QGroupBox *>(u"MILEAGE"_s);
        QVERIFY(box);
        QCOMPARE(box->title(), u"Пробег, км"_s);
        quill::test::retype(card, u"MILEAGE"_s, u"125 000"_s);
        press(card, Qt::Key_Tab);
        card->ClickOK();
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(asker.asked(), QStringList{}); // above every earlier reading
    QCOMPARE(garage.mileage(u"C"_s), QVariant(125000));
    // The row is looked up again after the save, because the grid text and the ID to print are
    // both taken from the dataset's current row.
    QVERIFY(list->frmOrders->dataset()->locate(u"NUM", u"C"_s));
    const int column = list->frmOrders->Model->columnOfField(u"MILEAGE"_s);
    QVERIFY(column >= 0);
    QCOMPARE(list->frmOrders->Model->headerData(column, Qt::Horizontal).toString(), u"Пробег"_s);
    QVERIFY(!list->frmOrders->GridView->isColumnHidden(column));
    QCOMPARE(columnTexts(list->frmOrders, "MILEAGE").value(list->frmOrders->dataset()->currentRow()),
             u"125000"_s);

    Desktop desktop;
    quill::ui::MakeZakaz(list->frmOrders->dataset()->value(u"ID").toInt(), kind);
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(desktop.opened.size(), 1);
    const QStringList lines = trimmedLines(desktop.opened.value(0));
    QVERIFY(lines.contains(u"А123ВС69"_s));
    // Collects every line that mentions the reading, so a second or differently worded line fails
    // the comparison as well as a missing one.
    QStringList readings;
    for (const QString &l : lines)
        if (l.contains(u"Пробег"_s))
            readings << l;
    QCOMPARE(readings, printed.isEmpty() ? QStringList{} : QStringList{printed});
    delete list;
}

void TestMileage::lowerReadingAsks_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("answer");      // to the question, when asked
    QTest::addColumn<QString>("question"); // empty: none
    QTest::addColumn<QVariant>("stored");
    // The question names the order with the conflicting reading, B, and its date, worked out from
    // today just as Garage dates it 10 days back.
    const QString below = u"Пробег меньше, чем в заказе № B от %1 (120 000 км). Сохранить?"_s.arg(
        QDate::currentDate().addDays(-10).toString(u"dd.MM.yyyy"_s));
    // 119 999 is one below B's 120 000, the nearest value that must ask. A null in the last column
    // means that nothing is saved.
    QTest::newRow("lower-no") << u"119 999"_s << false << below << QVariant();
    QTest::newRow("lower-yes") << u"119 999"_s << true << below << QVariant(119999);
    // An equal reading is not lower, so no question. The queued answer is No here, so a question
    // asked by mistake would also leave the reading unsaved.
    QTest::newRow("equal") << u"120000"_s << false << QString() << QVariant(120000);
    // The other vehicle's 300 000 km are not this one's.
    QTest::newRow("higher") << u"121 500"_s << false << QString() << QVariant(121500);
}

// Order C takes the typed reading. When the question is answered No the card must stay open with
// nothing stored; otherwise it closes and the reading is saved.
void TestMileage::lowerReadingAsks()
{
    QFETCH(QString, typed);
    QFETCH(bool, answer);
    QFETCH(QString, question);
    QFETCH(QVariant, stored);
    UiDatabase db(UiDatabase::Scripts::Carried);
    Garage garage(db);
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(answer);
    // Cancelling the card the No left open: its changes dropped.
    asker.queue(quill::ui::Answer::No);
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    bool stayed = false;
    editOrder(list, u"C"_s, [&](TOrdersCardFM *card) {
        quill::test::retype(card, u"MILEAGE"_s, typed);
        press(card, Qt::Key_Tab);
        card->ClickOK();
        // Lets pending events run before the card's state is read.
        QCoreApplication::processEvents();
        // Noted inside the callback, because editOrder cancels a card that is still open as soon
        // as the callback returns.
        stayed = card->isVisible() && card->ModalResult() == TfmDialog::mrNone;
    });
    QCOMPARE(messages.texts(), QStringList{});
    if (question.isEmpty())
        QCOMPARE(asker.asked(), QStringList{});
    else
        QCOMPARE(plain(asker.asked().value(0)), question);
    // Only the refused reading keeps the card open, so staying open and storing nothing have to go
    // together in every row.
    QCOMPARE(stayed, stored.isNull());
    const QVariant kept = garage.mileage(u"C"_s);
    // Null is compared apart from the number, since toInt() turns a null into 0 and would hide the
    // difference.
    QCOMPARE(kept.isNull(), stored.isNull());
    QCOMPARE(kept.toInt(), stored.toInt());
    delete list;
}

void TestMileage::historyWindowListsOrdersNewestFirst_data()
{
    QTest::addColumn<bool>("fromCard");
    QTest::newRow("vehicle-list") << false;
    QTest::newRow("order-card") << true;
}

void TestMileage::historyWindowListsOrdersNewestFirst()
{
    QFETCH(bool, fromCard);
    UiDatabase db(UiDatabase::Scripts::Carried);
    Garage garage(db);
    RecordedMessages messages;
    QStringList shown;
    QString title;
    // Shared by both ways in: it copies the title and contents out while the window is shown, then
    // closes it with Escape so that the call that opened it can return.
    const auto look = [&](QWidget *w) {
        auto *history = qobject_cast<TAutoHistoryFM *>(w);
        QVERIFY(history);
        title = history->windowTitle();
        shown = shownHistory(history);
        press(history, Qt::Key_Escape);
    };
    // The order card is modal too, so the history window must be recognised by its type.
    const auto isHistory = [](QWidget *w) { return qobject_cast<TAutoHistoryFM *>(w) != nullptr; };
    if (fromCard) {
        QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
        // Opened from B, the middle order, the window must still list all three of the vehicle's
        // orders, including the newer C.
        editOrder(list, u"B"_s, [&](TOrdersCardFM *card) {
            WhenModal history(look, 5000, isHistory);
            QTest::mouseClick(card->btnAutoHistory, Qt::LeftButton);
            QVERIFY(history.ran());
        });
        delete list;
    } else {
        QPointer<TAutoFM> vehicles = TfmBase::Create<TAutoFM>(nullptr);
        QVERIFY(vehicles->frmAuto->dataset()->locate(u"REG", u"А123ВС69"_s));
        // Enter opens the vehicle's card as before; the history has its command and its keys.
        QVERIFY(vehicles->frmAuto->pmMain->actions().contains(vehicles->actHistory));
        // The shortcut is sent as a real key press, so the window has to be active and its grid
        // focused first.
        vehicles->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(vehicles));
        vehicles->frmAuto->GridView->setFocus();
        WhenModal history(look, 5000, isHistory);
        QTest::keyClick(vehicles->frmAuto->GridView, Qt::Key_H, Qt::ControlModifier);
        QVERIFY(history.ran());
        delete vehicles;
    }
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(title, u"История обслуживания: Skoda Fabia, А123ВС69, VIN TMBZZZ5J0F1234567"_s);
    QCOMPARE(shown, kShownHistory);
}

// Prints by vehicle ID with no window open, then checks the file's text line by line.
void TestMileage::historyDocumentHoldsEveryOrderAndLine()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    Garage garage(db);
    // The owner is the customer of the latest order.
    db.exec(u"insert into CUST (CUSTNAME, MOBI_PHONE) values ('Петрова Мария', '333-33')"_s);
    // C now has a different customer from A and B, so printing Петрова and her phone proves that
    // the owner is taken from the newest order.
    db.exec(u"update ORDERS set IDCUST = (select ID from CUST where CUSTNAME = 'Петрова Мария') where NUM = "
            u"'C'"_s);
    RecordedMessages messages;
    Desktop desktop;
    quill::ui::PrintAutoHistory(garage.vehicle);
    QCOMPARE(messages.texts(), QStringList{});
    // The file name is "history" followed by the registration number, in the user's document
    // folder.
    QCOMPARE(desktop.opened, QStringList{DataDM->UserDocFolder + u"historyА123ВС69.rtf"_s});
    const QStringList lines = trimmedLines(desktop.opened.value(0));
    QVERIFY2(lines.contains(u"История обслуживания автомобиля"_s), qPrintable(lines.join(u'\n')));
    // Each text must be a whole line of its own. The total is A 1 × 800 + 4 × 700 = 3 600, B 2 × 1
    // 500 = 3 000 and C 1 × 800 = 800, together 7 400; counting V would add another 800.
    for (const QString &text : {u"Skoda Fabia"_s, u"А123ВС69"_s, u"TMBZZZ5J0F1234567"_s, u"Петрова Мария"_s,
                                u"333-33"_s, u"120 000"_s, u"98 000"_s, u"Кузнецов"_s, u"Смирнов"_s, u"4 л"_s,
                                u"Заказов: 3, на сумму 7 400,00 р."_s})
        QVERIFY2(lines.contains(text), qPrintable(text + u" in\n"_s + lines.join(u'\n')));
    QVERIFY(!lines.contains(u"V"_s) && !lines.contains(u"300 000"_s)); // another vehicle's
    // Each order, newest first, followed by its lines.
    const auto at = [&](const QString &text, qsizetype from = 0) { return lines.indexOf(text, from); };
    // Finds the first line that consists of the order number alone. A missing one gives -1, which
    // the chain of comparisons below rejects for any of the three.
    const qsizetype c = at(u"C"_s), b = at(u"B"_s), a = at(u"A"_s);
    QVERIFY(c >= 0 && c < b && b < a);
    QVERIFY(at(u"Замена масла"_s, c) < b);
    // Searching from B's own line skips earlier matches, and the upper bound at A shows that the
    // service is listed under B.
    QVERIFY(at(u"Развал-схождение"_s, b) > b && at(u"Развал-схождение"_s, b) < a);
    QVERIFY(at(u"Замена масла"_s, a) > a && at(u"Масло моторное"_s, a) > a);
    QVERIFY(lines.contains(u"Закрыт"_s));
}

QUILL_TEST_MAIN(TestMileage)
#include "tst_mileage.moc"
