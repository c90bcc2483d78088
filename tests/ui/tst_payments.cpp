/*
 * Drives the payments journal and its payment card through the real windows, then checks both what
 * the widgets show and what the database holds. A typical test builds a UiDatabase, fills it with
 * SQL, creates a TPaymentFM and opens the card through a frame action with onCard(), whose
 * callback acts as the user while the card is modal. The order matters: rows and rights go in
 * before the form reads them, and answers are queued on the ScriptedAsker before the step that
 * asks. RecordedMessages gathers what the program says, and most tests end by requiring it to be
 * empty. Fixtures are small enough to follow by hand, so expected amounts, numbers and states come
 * straight from the inserted rows.
 */
#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uGridFrame.h"
#include "uPaymentCardFM.h"
#include "uPaymentFM.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using quill::test::columnTexts;
using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;
using quill::ui::LookupCombo;

namespace {

// Names under which the card's lookupEditor() finds its combos. kObject serves both directions: it
// lists orders while the card is on income and stock documents while it is on expense.
constexpr char kPurpose[] = "PURPOSE_LKP_PURPOSE_F_PURPOSE";
constexpr char kCust[] = "IDCUST_LKP_CUST_F_CUSTNAME";
constexpr char kObject[] = "IDOBJ_LKP_OBJECT_F_OBJNAME";

// Иванов has one order open for payment (Z-1, 1000), Петрова two (Z-2, 500; Z-3, 700).
void addOrders(UiDatabase &db)
{
    // Customers go in first, because each order below finds its customer's ID by name; with no
    // such row the subselect would give NULL and the order would belong to nobody.
    for (const char *name : {"Иванов Петр", "Петрова Анна"})
        db.exec(QStringLiteral("insert into CUST (CUSTNAME) values ('%1')").arg(QString::fromUtf8(name)));
    // The sum is unquoted so that it reaches SQL as a number. The three-argument arg() fills all
    // places in one pass, so a value holding a percent sign and a digit would not be substituted
    // again.
    const QString order = QStringLiteral("insert into ORDERS (NUM, IDCUST, SUMORDER) values ('%1', "
                                         "(select ID from CUST where CUSTNAME = '%2'), %3)");
    db.exec(order.arg(u"Z-1", u"Иванов Петр", u"1000"));
    db.exec(order.arg(u"Z-2", u"Петрова Анна", u"500"));
    db.exec(order.arg(u"Z-3", u"Петрова Анна", u"700"));
}

// Reads a row's key for use in later SQL and comparisons. The condition is pasted in as raw SQL,
// so it needs its own quotes, and it should match one row. A null result turns into 0 through
// toInt(), which shows up as a failed comparison later on rather than here.
int idOf(UiDatabase &db, const QString &table, const QString &where)
{
    return db.scalar(QStringLiteral("select ID from %1 where %2").arg(table, where)).toInt();
}

// Spells a null out as "NULL", so that a column left unset can be told from an empty string or a
// zero when values are compared as text.
QString text(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("NULL") : v.toString();
}

// A payment as the database stores it: type, purpose, customer, object, amount, cash flag.
QStringList stored(UiDatabase &db, int id)
{
    // The positions matter to callers: directionButtons() takes the first two entries (type and
    // purpose), and storedPaymentLookedAt() overwrites entry 4, the amount. The payment date is
    // left out, so tests that care about it query PAYDATE themselves.
    QStringList out;
    for (const char *column : {"PTYPE", "PURPOSE", "IDCUST", "IDOBJECT", "SUMM", "NAL"})
        out.append(text(db.scalar(
            QStringLiteral("select %1 from PAY where ID = %2").arg(QString::fromLatin1(column)).arg(id))));
    return out;
}

// Picks an entry by its text and reports it as a user's choice, which is what sets off the card's
// cascade. A failed QVERIFY2 leaves just this helper: the test is marked failed, but its caller
// carries on with the next line.
void choose(LookupCombo *combo, const QString &text)
{
    QVERIFY2(combo, qPrintable(text));
    // findText() gives -1 for a missing entry, and entry 0 is the empty one, so a real choice has
    // an index above 0. To empty a combo, a test has to set index 0 and emit activated() itself,
    // as storedPaymentKeepsItsAmount() does.
    const int index = combo->findText(text);
    QVERIFY2(index > 0, qPrintable(text));
    combo->setCurrentIndex(index);
    // Qt emits activated() for user interaction and not for setCurrentIndex(), so without this
    // line handlers of that signal would not run.
    emit combo->activated(index); // as the user chooses
}

// The entries a lookup editor offers, its empty first entry left out.
QStringList offered(LookupCombo *combo)
{
    QStringList out;
    // Starts at 1 to skip the empty entry: a combo holding "", "Z-2" and "Z-1" gives Z-1, Z-2.
    for (int i = 1; i < combo->count(); ++i)
        out.append(combo->itemText(i));
    // Sorted so that the comparisons check which entries are offered, not the order in which the
    // query returned them.
    out.sort();
    return out;
}

// The amount editor's value as stored() shows it.
QString amountOf(TPaymentCardFM *card)
{
    // Goes through text(), so an amount not yet filled in reads "NULL", the value the row
    // "two-open-orders" expects before an order is picked.
    return text(card->findChild<quill::ui::CurrencyEdit *>(QStringLiteral("TCXSUMM"))->value());
}

// Triggers a frame action that opens the card and runs f on the card once it is shown.
void onCard(QAction *action, const std::function<void(TPaymentCardFM *)> &f)
{
    // The watcher has to exist before trigger(), since the action returns only after the modal
    // card has closed. The callback must therefore end the card itself, with ClickOK() or
    // ClickCancel(). Capturing by reference is fine here because the callback runs while this
    // function is still on the stack.
    WhenModal modal([&](QWidget *w) {
        auto *card = qobject_cast<TPaymentCardFM *>(w);
        // A different window, such as a message box, fails here instead of being used as a card.
        QVERIFY(card);
        f(card);
    });
    action->trigger();
    // Catches an action that opened nothing: the checks inside f would then have been skipped and
    // the test would pass without having tested the card.
    QVERIFY(modal.ran());
}

} // namespace

// Qt Test runs the private slots as tests in the order declared, and calls a test once for each
// row of the slot with the same name plus "_data". A new test must be declared here, and a data
// slot must keep its test's exact name, or its rows are not used.
class TestPayments : public QObject
{
    Q_OBJECT
private slots:
    // Called by Qt Test after each test and each data row. A failed check returns from the test
    // before its "delete form", so a window may still be open at that point and would otherwise
    // reach into the next test.
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void journal();
    void journalFilters_data();
    void journalFilters();
    void filterLengths_data();
    void filterLengths();
    void newPaymentCascade_data();
    void newPaymentCascade();
    void singleOrderChosenOnOpening();
    void directionButtons();
    void expenseForAStockDocument();
    void storedPaymentKeepsItsAmount();
    void storedPaymentLookedAt_data();
    void storedPaymentLookedAt();
    void expenseOpensOnRasxod();
    void cancelledPaymentIsMarkedDeleted();
    void cashDeskOfThePeriod_data();
    void cashDeskOfThePeriod();
    void cashDeskFollowsTheViewRight_data();
    void cashDeskFollowsTheViewRight();
    void overpaymentIsAsked_data();
    void overpaymentIsAsked();
    void deletedOrderIsNotOffered();
};

// The journal: its filter, its captions, the last 30 days up to now, the object's key hidden.
void TestPayments::journal()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    RecordedMessages messages;
    const QDateTime before = QDateTime::currentDateTime();
    // QPointer turns null if the window is destroyed some other way, which makes the closing
    // delete harmless in that case.
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    TGridFrame *f = form->frmPayments;
    // The same key names the action in ACTIONS whose right cashDeskFollowsTheViewRight() changes,
    // so the two have to stay equal.
    QCOMPARE(f->RightsKey(), QStringLiteral("PaymentFM.frmPayments"));
    QCOMPARE(f->gbGrid->title(), QStringLiteral("Платежи"));
    QCOMPARE(form->gbFilter->title(), QStringLiteral("Параметры выбора"));
    // The default period is counted in calendar days back from today: opened on 31 March, it
    // starts on 1 March.
    QCOMPARE(form->deUp->date(), before.date().addDays(-30));
    QCOMPARE(form->deTo->date(), before.date());
    QCOMPARE(form->deUp->displayFormat(), QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(form->cbDel->text(), QStringLiteral("Удаленные"));
    // An index above 0 means the entry exists beyond the empty first one, which stands for no
    // filter.
    QVERIFY(form->lcbType->findText(QStringLiteral("Расход")) > 0);
    QVERIFY(form->lcbPurpose->findText(QStringLiteral("Оплата поставки")) > 0); // every direction
    QVERIFY(form->lcbNal->findText(QStringLiteral("Наличный")) > 0);
    // The order or document number is shown through OBJTEXT, so the list has one readable column
    // for it and the lookup column stays out of sight.
    const QList<int> shown = f->GridView->visibleColumns();
    QVERIFY(!shown.contains(f->Model->columnOfField(u"IDOBJ_LKP_OBJECT_F_OBJNAME")));
    QVERIFY(shown.contains(f->Model->columnOfField(u"OBJTEXT")));
    for (int c : shown) {
        const QString caption = f->Model->headerData(c, Qt::Horizontal).toString();
        // A column without a caption of its own would show its field name in the header, so
        // equality here means a missing caption. The caption is printed on failure to tell which
        // column it was.
        QVERIFY2(caption != f->Model->column(c).spec.name, qPrintable(caption));
    }
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

void TestPayments::journalFilters_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // PAY-4 is missing from this list because it is marked deleted, which the journal hides by
    // default.
    const QStringList all{QStringLiteral("PAY-1"), QStringLiteral("PAY-2"), QStringLiteral("PAY-3")};
    QTest::newRow("none") << QString() << QString() << all;
    // Lower-case "y-2" has to find PAY-2, so the number filter matches any part of the number and
    // ignores case.
    QTest::newRow("number") << QStringLiteral("edPayNum") << QStringLiteral("y-2")
                            << QStringList{QStringLiteral("PAY-2")};
    // Case-insensitive over Cyrillic; a payment without a customer always passes.
    QTest::newRow("customer") << QStringLiteral("edClientName") << QStringLiteral("иван")
                              << QStringList{QStringLiteral("PAY-1"), QStringLiteral("PAY-3")};
    // PAY-2 is the one payment inserted with PTYPE 2.
    QTest::newRow("type") << QStringLiteral("lcbType") << QStringLiteral("Расход")
                          << QStringList{QStringLiteral("PAY-2")};
    QTest::newRow("purpose") << QStringLiteral("lcbPurpose") << QStringLiteral("Оплата заказа")
                             << QStringList{QStringLiteral("PAY-1"), QStringLiteral("PAY-3")};
    QTest::newRow("cash") << QStringLiteral("lcbNal") << QStringLiteral("Наличный")
                          << QStringList{QStringLiteral("PAY-1")};
    // Ticking the box swaps the list instead of extending it: the live payments go and the deleted
    // PAY-4 is left.
    QTest::newRow("deleted") << QStringLiteral("cbDel") << QString() << QStringList{QStringLiteral("PAY-4")};
}

// The journal under each of its filters, typed, chosen or ticked as staff do.
void TestPayments::journalFilters()
{
    QFETCH(QString, editor);
    // This local hides the helper text() for the rest of the test.
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addOrders(db);
    // The places other than the number are unquoted, so passing the word NULL stores a real null.
    // PAY-3 uses that for both its customer and its deletion mark, which checks that a null mark
    // counts as not deleted.
    const QString pay = QStringLiteral("insert into PAY (PAYNUM, PTYPE, PURPOSE, IDCUST, SUMM, NAL, DEL) "
                                       "values ('%1', %2, %3, %4, 100, %5, %6)");
    const QString ivanov =
        QString::number(idOf(db, QStringLiteral("CUST"), QStringLiteral("CUSTNAME = 'Иванов Петр'")));
    const QString petrova =
        QString::number(idOf(db, QStringLiteral("CUST"), QStringLiteral("CUSTNAME = 'Петрова Анна'")));
    db.exec(pay.arg(u"PAY-1", u"1", u"1", ivanov, u"2", u"0"));
    db.exec(pay.arg(u"PAY-2", u"2", u"2", petrova, u"1", u"0"));
    db.exec(pay.arg(u"PAY-3", u"1", u"1", u"NULL", u"1", u"NULL"));
    // Differs from PAY-1 only in its number and deletion mark, so it would turn up beside PAY-1 in
    // the customer, purpose and cash rows if a filter lost the condition on deleted payments.
    db.exec(pay.arg(u"PAY-4", u"1", u"1", ivanov, u"2", u"1"));
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    TGridFrame *f = form->frmPayments;
    // The row gives just the editor's name; the class under which it is found decides the gesture:
    // typing for a line edit, choosing for a combo, clicking for a check box.
    if (auto *line = form->findChild<QLineEdit *>(editor)) {
        line->setFocus();
        quill::test::typeText(line, text);
    } else if (auto *combo = form->findChild<LookupCombo *>(editor)) {
        choose(combo, text);
    } else if (auto *check = form->findChild<QCheckBox *>(editor)) {
        check->click();
    }
    // Sorted because the test is about which payments pass, not about their order in the grid.
    const auto numbers = [f] {
        QStringList n = columnTexts(f, "PAYNUM");
        n.sort();
        return n;
    };
    // Polls until the list matches, as a filter need not refresh the journal within the same
    // event.
    QTRY_COMPARE(numbers(), expected);
    QCOMPARE(messages.texts(), QStringList{});
    // The unfiltered row, with its three payments listed, serves for the picture of the window.
    if (editor.isEmpty()) {
        form->showNormal();
        form->resize(1250, 500);
        QCoreApplication::processEvents();
        QVERIFY(form->grab().save(quill::test::screenshotFolder() + QStringLiteral("/payment-window.png")));
    }
    delete form;
}

void TestPayments::filterLengths_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("title");
    // The limits follow from the parameters: 30 characters and two percent signs make 32, and for
    // the customer 48 and two make 50. The title is the name by which the hint calls the filter.
    QTest::newRow("number") << QStringLiteral("edPayNum") << 30 << QStringLiteral("Номер платежа");
    QTest::newRow("customer") << QStringLiteral("edClientName") << 48
                              << QStringLiteral("Наименование клиента");
}

// A text filter holds no more than its parameter carries with the two percent signs, so a
// long text typed never makes the refresh fail.
void TestPayments::filterLengths()
{
    QFETCH(QString, editor);
    QFETCH(int, limit);
    QFETCH(QString, title);
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral("insert into PAY (PAYNUM, SUMM) values (NULL, 100)"));
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    auto *line = form->findChild<QLineEdit *>(editor);
    QVERIFY(line);
    // Attached after the form is built, so the journal's first opening is not counted and a signal
    // here means a refresh caused by the typing.
    QSignalSpy refreshed(form->frmPayments->dataset(), &quill::Dataset::opened);
    line->setFocus();
    // Five characters too many: for the number filter 35 are typed and 30 stay. A Cyrillic letter
    // takes two bytes in UTF-8, so a limit counted in bytes would stop at 15 and fail the next
    // check.
    quill::test::typeText(line, QString(limit + 5, u'Ж'));
    QCOMPARE(line->text(), QString(limit, u'Ж'));
    QTRY_VERIFY(!refreshed.isEmpty());
    QVERIFY(form->frmPayments->dataset()->isOpen());
    // Each refused keystroke is hinted at, naming the limit; nothing else is said.
    const QStringList said = messages.texts();
    // Several keystrokes are refused and the hint repeats, so the set reduces the repeats to one
    // entry. Any other message would add a second entry, and no hint at all would leave the set
    // empty; both fail.
    QCOMPARE(QSet<QString>(said.begin(), said.end()),
             QSet<QString>{QStringLiteral("Фильтр «%1»: не более %2 символов").arg(title).arg(limit)});
    delete form;
}

void TestPayments::newPaymentCascade_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("object"); // chosen by the cascade, empty: none
    QTest::addColumn<QString>("amount"); // filled by the cascade
    QTest::addColumn<QString>("pick");   // then chosen by the user, empty: none
    QTest::addColumn<QString>("paid");   // the amount stored
    // Иванов has a single order, so the cascade settles order and amount and the user picks
    // nothing.
    QTest::newRow("one-open-order") << QStringLiteral("Иванов Петр") << QStringLiteral("Z-1")
                                    << QStringLiteral("1000") << QString() << QStringLiteral("1000");
    // With two orders the cascade cannot decide: order and amount stay empty until Z-3 is picked,
    // which brings its 700.
    QTest::newRow("two-open-orders") << QStringLiteral("Петрова Анна") << QString() << QStringLiteral("NULL")
                                     << QStringLiteral("Z-3") << QStringLiteral("700");
}

// A new payment opens as income for an order; choosing a customer narrows the orders to
// theirs, a single one is chosen with its outstanding amount; choosing an order sets its
// customer and amount. The cascade's own changes start no second cascade.
void TestPayments::newPaymentCascade()
{
    QFETCH(QString, customer);
    QFETCH(QString, object);
    QFETCH(QString, amount);
    QFETCH(QString, pick);
    QFETCH(QString, paid);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addOrders(db);
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    // Counts how often the customer list is read, the visible trace of a cascade. It is attached
    // before the card opens, hence the clear() just ahead of the choice being measured.
    QSignalSpy clientLists(db.dm().dataset(u"spClientsOpen"), &quill::Dataset::opened);
    onCard(form->frmPayments->actAdd, [&](TPaymentCardFM *card) {
        QCOMPARE(card->windowTitle(), QStringLiteral("Новая кассовая операция"));
        QVERIFY(card->btnPrixod->isChecked() && !card->btnRasxod->isChecked());
        QCOMPARE(card->PrixodRasxod, 1);
        QCOMPARE(card->lookupEditor(kPurpose)->currentText(), QStringLiteral("Оплата заказа"));
        QCOMPARE(offered(card->lookupEditor(kCust)),
                 (QStringList{QStringLiteral("Иванов Петр"), QStringLiteral("Петрова Анна")}));
        QCOMPARE(offered(card->lookupEditor(kObject)),
                 (QStringList{QStringLiteral("Z-1"), QStringLiteral("Z-2"), QStringLiteral("Z-3")}));
        QCOMPARE(card->lookupEditor(kCust)->currentText(), QString());
        QCOMPARE(card->lookupEditor(kObject)->currentText(), QString());
        QCOMPARE(card->findChild<QGroupBox *>(QStringLiteral("SUMM"))->title(), QStringLiteral("Сумма, р."));
        QCoreApplication::processEvents(); // pending layout, before the picture
        QVERIFY(card->grab().save(quill::test::screenshotFolder() + QStringLiteral("/payment-card.png")));

        // Drops the openings made while the card was being set up, so that the count below belongs
        // to the customer choice alone.
        clientLists.clear();
        choose(card->lookupEditor(kCust), customer);
        QCOMPARE(clientLists.size(), 1); // the customer put back by the cascade starts nothing
        QVERIFY(!card->IsOpened);
        QCOMPARE(card->lookupEditor(kCust)->currentText(), customer);
        QCOMPARE(card->lookupEditor(kObject)->currentText(), object);
        QCOMPARE(amountOf(card), amount);
        // Second half of the cascade, from order to customer: after the pick the customer has to
        // be unchanged and the amount has to be that order's.
        if (!pick.isEmpty()) {
            QCOMPARE(offered(card->lookupEditor(kObject)).size(), 2); // that customer's orders
            choose(card->lookupEditor(kObject), pick);
            QCOMPARE(card->lookupEditor(kCust)->currentText(), customer);
            QCOMPARE(amountOf(card), paid);
        }
        // Picks the form of payment, which ends up as the 2 in the last place of the stored row;
        // payments saved without this step keep a NULL there.
        choose(card->lookupEditor("NAME_LKP_NAL_F_NAME"), QStringLiteral("Наличный"));
        card->ClickOK();
    });
    QCOMPARE(messages.texts(), QStringList{});
    // The order paid is the user's pick if there was one, otherwise the one the cascade chose: Z-1
    // for Иванов, Z-3 for Петрова.
    const QString num = pick.isEmpty() ? object : pick;
    const int order = idOf(db, QStringLiteral("ORDERS"), QStringLiteral("NUM = '%1'").arg(num));
    // Finding the payment by IDOBJECT alone works because this test makes a single payment; the
    // same column holds a STOREMAT key when the payment is an expense.
    const int payment = idOf(db, QStringLiteral("PAY"), QStringLiteral("IDOBJECT = %1").arg(order));
    const int cust = idOf(db, QStringLiteral("CUST"), QStringLiteral("CUSTNAME = '%1'").arg(customer));
    QCOMPARE(stored(db, payment),
             (QStringList{QStringLiteral("1"), QStringLiteral("1"), QString::number(cust),
                          QString::number(order), paid, QStringLiteral("2")}));
    // The payment covers the whole order (1000 of 1000, or 700 of 700), so the order must have
    // moved to state 3. singleOrderChosenOnOpening() relies on that state to take orders out of
    // the offer.
    QCOMPARE(db.scalar(QStringLiteral("select PAYSTATE from ORDERS where ID = %1").arg(order)).toInt(), 3);
    QCOMPARE(db.scalar(QStringLiteral("select OBJTEXT from PAY where ID = %1").arg(payment)).toString(), num);
    delete form;
}

// With one order open for payment in the whole shop, a new payment is for it at once; it is
// saved with the date the user gave it.
void TestPayments::singleOrderChosenOnOpening()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addOrders(db);
    // State 3 closes Z-1 and Z-3 for payment, leaving Z-2 with its 500 as the single open order.
    db.exec(QStringLiteral("update ORDERS set PAYSTATE = 3 where NUM <> 'Z-2'"));
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    onCard(form->frmPayments->actAdd, [&](TPaymentCardFM *card) {
        // Nothing has been chosen by hand yet: customer, order and amount must be there as soon as
        // the card is shown.
        QCOMPARE(card->lookupEditor(kCust)->currentText(), QStringLiteral("Петрова Анна"));
        QCOMPARE(card->lookupEditor(kObject)->currentText(), QStringLiteral("Z-2"));
        QCOMPARE(amountOf(card), QStringLiteral("500"));
        auto *date = card->findChild<QDateTimeEdit *>(QStringLiteral("TCXPAY_DATE"));
        // A date far from today, so a save that put in the current time instead would be noticed.
        date->setDateTime(QDateTime(QDate(2020, 1, 1), QTime(9, 0)));
        card->ClickOK();
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.scalar(QStringLiteral("select PAYSTATE from ORDERS where NUM = 'Z-2'")).toInt(), 3);
    QCOMPARE(db.scalar(QStringLiteral(
                           "select PAYDATE from PAY where IDOBJECT = (select ID from ORDERS where NUM = "
                           "'Z-2')"))
                 .toDateTime(),
             QDateTime(QDate(2020, 1, 1), QTime(9, 0)));
    delete form;
}

// Each press of a direction button clears the purpose and chooses the direction's single
// purpose anew; the expense lists stock documents, not orders.
void TestPayments::directionButtons()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addOrders(db);
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    onCard(form->frmPayments->actAdd, [&](TPaymentCardFM *card) {
        LookupCombo *purpose = card->lookupEditor(kPurpose);
        // The second round starts from what the first left behind, so it catches a purpose that is
        // filled on the first press but stays empty or stale when the direction comes round again.
        for (int round = 0; round < 2; ++round) {
            card->btnRasxod->click();
            QVERIFY(card->btnRasxod->isChecked() && !card->btnPrixod->isChecked());
            QCOMPARE(card->PrixodRasxod, 2);
            QCOMPARE(offered(purpose), QStringList{QStringLiteral("Оплата поставки")});
            QCOMPARE(purpose->currentText(), QStringLiteral("Оплата поставки"));
            // No stock document was inserted, so the list must be empty; any of the three orders
            // showing up here would mean that the direction was ignored.
            QCOMPARE(offered(card->lookupEditor(kObject)), QStringList{});
            card->btnPrixod->click();
            QVERIFY(card->btnPrixod->isChecked() && !card->btnRasxod->isChecked());
            QCOMPARE(card->PrixodRasxod, 1);
            QCOMPARE(purpose->currentText(), QStringLiteral("Оплата заказа"));
            QCOMPARE(offered(card->lookupEditor(kObject)).size(), 3);
        }
        // Ends on expense, so the saved type and purpose differ from the income values the card
        // opened with.
        card->btnRasxod->click();
        card->ClickOK();
    });
    QCOMPARE(messages.texts(), QStringList{});
    // The payment just saved has the highest ID, as no other row is inserted after it.
    const int payment = db.scalar(QStringLiteral("select max(ID) from PAY")).toInt();
    // Only type and purpose are compared; the test says nothing about the other columns.
    QCOMPARE(stored(db, payment).mid(0, 2), (QStringList{QStringLiteral("2"), QStringLiteral("2")}));
    delete form;
}

// An expense pays a stock document of kind 2: its supplier and the document are chosen when
// they are the only ones open, with the document's outstanding amount, and the document is
// paid.
void TestPayments::expenseForAStockDocument()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addOrders(db);
    db.exec(QStringLiteral("insert into CUST (CUSTNAME) values ('ШинТорг')"));
    const int supplier = idOf(db, QStringLiteral("CUST"), QStringLiteral("CUSTNAME = 'ШинТорг'"));
    db.exec(QStringLiteral("insert into STOREMAT (NUM, IDOTYPE, IDCUST, SUMSTORE) values ('S-1', 2, %1, 400)")
                .arg(supplier));
    // A document of kind 1 from the same supplier. Were the kind ignored, there would be two
    // candidates, S-1 and S-2, and neither the list nor the automatic choice of S-1 with its 400
    // would hold.
    db.exec(QStringLiteral("insert into STOREMAT (NUM, IDOTYPE, IDCUST, SUMSTORE) values ('S-2', 1, %1, 900)")
                .arg(supplier));
    const int document = idOf(db, QStringLiteral("STOREMAT"), QStringLiteral("NUM = 'S-1'"));
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    onCard(form->frmPayments->actAdd, [&](TPaymentCardFM *card) {
        card->btnRasxod->click();
        QCOMPARE(card->lookupEditor(kCust)->currentText(), QStringLiteral("ШинТорг"));
        QCOMPARE(offered(card->lookupEditor(kObject)), QStringList{QStringLiteral("S-1")});
        QCOMPARE(card->lookupEditor(kObject)->currentText(), QStringLiteral("S-1"));
        QCOMPARE(amountOf(card), QStringLiteral("400"));
        card->ClickOK();
    });
    QCOMPARE(messages.texts(), QStringList{});
    const int payment = db.scalar(QStringLiteral("select max(ID) from PAY")).toInt();
    // The last NULL is the form of payment, which the test leaves unchosen; the customer column
    // holds the supplier.
    QCOMPARE(stored(db, payment),
             (QStringList{QStringLiteral("2"), QStringLiteral("2"), QString::number(supplier),
                          QString::number(document), QStringLiteral("400"), QStringLiteral("NULL")}));
    // Stock documents keep their payment state in PAYSTATUS, while orders keep it in PAYSTATE; 3
    // means the same here, as the 400 are paid in full.
    QCOMPARE(db.scalar(QStringLiteral("select PAYSTATUS from STOREMAT where ID = %1").arg(document)).toInt(),
             3);
    delete form;
}

// Looking at a stored payment and confirming it changes nothing: the lists hold only its
// customer and order, and the amount stays what was paid (not the order's outstanding sum).
// Emptying the order lists every customer and order open for payment again.
void TestPayments::storedPaymentKeepsItsAmount()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addOrders(db);
    const int ivanov = idOf(db, QStringLiteral("CUST"), QStringLiteral("CUSTNAME = 'Иванов Петр'"));
    const int z1 = idOf(db, QStringLiteral("ORDERS"), QStringLiteral("NUM = 'Z-1'"));
    // 300 is chosen to differ from both the order's 1000 and the 700 left after this payment, so
    // an amount recalculated on opening cannot pass for the stored one.
    db.exec(
        QStringLiteral("insert into PAY (PTYPE, PURPOSE, IDCUST, IDOBJECT, SUMM, NAL) values (1, 1, %1, %2, "
                       "300, 2)")
            .arg(ivanov)
            .arg(z1));
    const int payment = db.scalar(QStringLiteral("select max(ID) from PAY")).toInt();
    const QStringList kept{QStringLiteral("1"), QStringLiteral("1"),   QString::number(ivanov),
                           QString::number(z1), QStringLiteral("300"), QStringLiteral("2")};
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    // The edit action works on the journal's current record, so the cursor is put on the payment
    // first.
    QVERIFY(form->frmPayments->dataset()->locate(u"ID", payment));
    onCard(form->frmPayments->actEdit, [&](TPaymentCardFM *card) {
        QCOMPARE(card->windowTitle(), QStringLiteral("Редактировать кассовую операцию"));
        QVERIFY(card->btnPrixod->isChecked());
        QCOMPARE(offered(card->lookupEditor(kCust)), QStringList{QStringLiteral("Иванов Петр")});
        QCOMPARE(offered(card->lookupEditor(kObject)), QStringList{QStringLiteral("Z-1")});
        QCOMPARE(card->lookupEditor(kObject)->currentText(), QStringLiteral("Z-1"));
        QCOMPARE(amountOf(card), QStringLiteral("300"));
        card->ClickOK();
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(stored(db, payment), kept);

    // Emptied, the order lets every open customer and order back in; the rest stays.
    QVERIFY(form->frmPayments->dataset()->locate(u"ID", payment));
    // Answers the question about saving that ClickCancel() raises once the card has been changed.
    // It has to be queued before the card opens, since nothing else can step in while it is modal.
    asker.queue(false); // the changes are not saved
    onCard(form->frmPayments->actEdit, [&](TPaymentCardFM *card) {
        choose(card->lookupEditor(kObject), QStringLiteral("Z-1"));
        LookupCombo *object = card->lookupEditor(kObject);
        // Index 0 is the empty entry, which choose() refuses, so the same two steps are done by
        // hand: set the index, then emit the signal that starts the cascade.
        object->setCurrentIndex(0);
        emit object->activated(0);
        QCOMPARE(offered(card->lookupEditor(kCust)),
                 (QStringList{QStringLiteral("Иванов Петр"), QStringLiteral("Петрова Анна")}));
        QCOMPARE(offered(object).size(), 3);
        card->ClickCancel();
    });
    QCOMPARE(stored(db, payment), kept);
    delete form;
}

void TestPayments::storedPaymentLookedAt_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("amount");    // typed over the stored one; empty: left alone
    QTest::addColumn<QDateTime>("newDate"); // given in the date editor; invalid: left alone
    // The rows split the two ways an unwanted change could slip in: by merely opening the card,
    // and by saving it untouched or with one field edited.
    QTest::newRow("cancelled") << false << QString() << QDateTime();
    QTest::newRow("confirmed") << true << QString() << QDateTime();
    QTest::newRow("amount-edited") << true << QStringLiteral("350") << QDateTime();
    QTest::newRow("date-edited") << true << QString() << QDateTime(QDate(2026, 2, 1), QTime(15, 30));
}

// A stored payment opened and cancelled asks nothing; confirmed it keeps its date unless the
// user changed the date, whatever else was edited.
void TestPayments::storedPaymentLookedAt()
{
    QFETCH(bool, confirm);
    QFETCH(QString, amount);
    QFETCH(QDateTime, newDate);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addOrders(db);
    const int ivanov = idOf(db, QStringLiteral("CUST"), QStringLiteral("CUSTNAME = 'Иванов Петр'"));
    const int z1 = idOf(db, QStringLiteral("ORDERS"), QStringLiteral("NUM = 'Z-1'"));
    db.exec(QStringLiteral("insert into PAY (PTYPE, PURPOSE, IDCUST, IDOBJECT, SUMM, NAL) values (1, 1, %1, "
                           "%2, 300, 2)")
                .arg(ivanov)
                .arg(z1));
    const int payment = db.scalar(QStringLiteral("select max(ID) from PAY")).toInt();
    // The 30 seconds make the last comparison fail if the date is cut to whole minutes on its way
    // through the card.
    const QDateTime paid(QDate(2026, 1, 15), QTime(10, 20, 30));
    db.exec(QStringLiteral("update PAY set PAYDATE = '15.01.2026 10:20:30' where ID = %1").arg(payment));
    const QStringList before = stored(db, payment);
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    // The journal starts 30 days back by default, which may leave out a payment of 15.01.2026;
    // moving the start to 1 January brings it in. The list is read again after that, so the next
    // line keeps trying until the payment is found.
    form->deUp->setDate(QDate(2026, 1, 1));
    QTRY_VERIFY(form->frmPayments->dataset()->locate(u"ID", payment));
    onCard(form->frmPayments->actEdit, [&](TPaymentCardFM *card) {
        // Showing the card must not put the dataset into edit mode; otherwise cancelling would
        // have changes to ask about.
        QCOMPARE(card->Dataset->state(), quill::Dataset::State::Browse);
        if (!amount.isEmpty())
            quill::test::retype(card, QStringLiteral("SUMM"), amount);
        if (newDate.isValid())
            card->findChild<QDateTimeEdit *>(QStringLiteral("TCXPAY_DATE"))->setDateTime(newDate);
        confirm ? card->ClickOK() : card->ClickCancel();
    });
    QCOMPARE(asker.asked(), QStringList{});
    QCOMPARE(messages.texts(), QStringList{});
    QStringList expected = before;
    // Entry 4 is the amount in the order stored() uses; all the other columns must come out as
    // they were.
    if (!amount.isEmpty())
        expected[4] = amount;
    QCOMPARE(stored(db, payment), expected);
    QCOMPARE(db.scalar(QStringLiteral("select PAYDATE from PAY where ID = %1").arg(payment)).toDateTime(),
             newDate.isValid() ? newDate : paid);
    delete form;
}

// A payment of type 2 opens on "Расход" and is saved as an expense again.
void TestPayments::expenseOpensOnRasxod()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    // Has neither customer, object nor form of payment, so the final comparison also shows that
    // opening and saving the card does not fill them in.
    db.exec(QStringLiteral("insert into PAY (PTYPE, PURPOSE, SUMM) values (2, 2, 50)"));
    const int payment = db.scalar(QStringLiteral("select max(ID) from PAY")).toInt();
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    QVERIFY(form->frmPayments->dataset()->locate(u"ID", payment));
    onCard(form->frmPayments->actEdit, [&](TPaymentCardFM *card) {
        QVERIFY(card->btnRasxod->isChecked() && !card->btnPrixod->isChecked());
        QCOMPARE(card->lookupEditor(kPurpose)->currentText(), QStringLiteral("Оплата поставки"));
        card->ClickOK();
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(stored(db, payment),
             (QStringList{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("NULL"),
                          QStringLiteral("NULL"), QStringLiteral("50"), QStringLiteral("NULL")}));
    delete form;
}

// A new payment cancelled is only marked deleted: numbered already, it is listed among the
// deleted payments, and the next payment gets the next number.
void TestPayments::cancelledPaymentIsMarkedDeleted()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    // Refuses the offer to save that comes when the new payment is cancelled.
    asker.queue(false);
    onCard(form->frmPayments->actAdd, [](TPaymentCardFM *card) { card->ClickCancel(); });
    // The database has no other payment yet, so the highest ID is the cancelled one.
    const int blank = db.scalar(QStringLiteral("select max(ID) from PAY")).toInt();
    QCOMPARE(db.scalar(QStringLiteral("select DEL from PAY where ID = %1").arg(blank)).toInt(), 1);
    // The row exists in PAY but is marked deleted, so the journal, which hides such rows, is
    // empty.
    QCOMPARE(form->frmPayments->Model->rowCount(), 0);
    onCard(form->frmPayments->actAdd, [](TPaymentCardFM *card) { card->ClickOK(); });
    // The number is 10000 plus the payment's ID. If the cancelled payment has ID 1, it is
    // PAY-10001 and this one, with ID 2, is PAY-10002; the cancelled number is not given out
    // again.
    QCOMPARE(columnTexts(form->frmPayments, "PAYNUM"),
             QStringList{QStringLiteral("PAY-%1").arg(10001 + blank)});
    form->cbDel->click();
    QTRY_COMPARE(columnTexts(form->frmPayments, "PAYNUM"),
                 QStringList{QStringLiteral("PAY-%1").arg(10000 + blank)});
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

void TestPayments::cashDeskOfThePeriod_data()
{
    QTest::addColumn<QString>("from"); // typed into the period's editors
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("shown");         // start, takings, payouts, end
    QTest::addColumn<QStringList>("afterDeletion"); // once the day's first taking is deleted
    // Start: 10000.00 + 1500.50 - 250.25 - 300 salary = 10950.25. Takings: 12345.67 + 0.33 =
    // 12346.00. Payouts: 1000.10 + 2000 salary = 3000.10. End: 10950.25 + 12346.00 - 3000.10 =
    // 20296.15. Deleting K-04 takes 12345.67 off the takings and the end, giving 0.33 and 7950.48.
    QTest::newRow("the-day") << QStringLiteral("15032024") << QStringLiteral("15032024")
                             << QStringList{u"10 950,25"_qs, u"12 346,00"_qs, u"3 000,10"_qs, u"20 296,15"_qs}
                             << QStringList{u"10 950,25"_qs, u"0,33"_qs, u"3 000,10"_qs, u"7 950,48"_qs};
    // From the 1st, K-02 and the salary of 300 move out of the start balance into the period:
    // start 9749.75, takings 13846.50, payouts 3300.10. The end is the same as for the day, since
    // K-09 falls on 1 April and nothing else lies after the 15th.
    QTest::newRow("the-month") << QStringLiteral("01032024") << QStringLiteral("31032024")
                               << QStringList{u"9 749,75"_qs, u"13 846,50"_qs, u"3 300,10"_qs,
                                              u"20 296,15"_qs}
                               << QStringList{u"9 749,75"_qs, u"1 500,83"_qs, u"3 300,10"_qs, u"7 950,48"_qs};
}

// "Касса за период" under the list: the cash desk over the period typed, salary payments as
// payouts, deleted and non-cash payments left out, the start balance from before the period;
// read again when a payment is deleted from the list.
void TestPayments::cashDeskOfThePeriod()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, afterDeletion);
    UiDatabase db(UiDatabase::Scripts::Carried);
    // Type, form (2 cash, 1 non-cash, NULL none), amount, date, deleted; the day is 15.03.2024.
    const QString pay =
        QStringLiteral("insert into PAY (PAYNUM, PTYPE, NAL, SUMM, DEL) values ('%1', %2, %3, %4, %5)");
    // Dates are set by a separate update that finds the payment by number, so the numbers below
    // must be unique.
    const QString dated = QStringLiteral("update PAY set PAYDATE = '%2' where PAYNUM = '%1'");
    // Each row tests one rule. K-02 has no form of payment and still counts as cash; K-03 falls on
    // the last day before March; K-05 at 23:59 checks that the final day is included to its end;
    // K-07 is deleted, K-08 is non-cash and K-09 comes after the period, so none of these three
    // may add to a figure.
    const struct
    {
        const char16_t *num, *type, *nal, *sum, *date, *del;
    } payments[] = {
        {u"K-01", u"1", u"2", u"10000.00", u"20.01.2024 11:00", u"0"},
        {u"K-02", u"1", u"NULL", u"1500.50", u"02.03.2024 10:00", u"0"},
        {u"K-03", u"2", u"2", u"250.25", u"29.02.2024 18:00", u"0"},
        {u"K-04", u"1", u"2", u"12345.67", u"15.03.2024 09:00", u"0"},
        {u"K-05", u"1", u"2", u"0.33", u"15.03.2024 23:59", u"0"},
        {u"K-06", u"2", u"2", u"1000.10", u"15.03.2024 14:00", u"0"},
        {u"K-07", u"1", u"2", u"5000.00", u"15.03.2024 10:00", u"1"},
        {u"K-08", u"1", u"1", u"7777.00", u"15.03.2024 11:00", u"0"},
        {u"K-09", u"1", u"2", u"999.00", u"01.04.2024 09:00", u"0"},
    };
    for (const auto &p : payments) {
        db.exec(pay.arg(p.num, p.type, p.nal, p.sum, p.del));
        db.exec(dated.arg(p.num, p.date));
    }
    // Salaries live in a table of their own and have no number, so each one is dated right after
    // its insert, while it still has the highest ID.
    for (const auto &[sum, date] :
         {std::pair{u"300", u"10.03.2024 17:00"}, std::pair{u"2000", u"15.03.2024 12:00"}}) {
        db.exec(QStringLiteral("insert into SALARY (SUMM) values (%1)").arg(sum));
        db.exec(QStringLiteral("update SALARY set PAY_DATE = '%1' where ID = (select max(ID) from SALARY)")
                    .arg(date));
    }
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    form->showNormal();
    // Amounts are formatted with a no-break space between thousands; it is turned into a plain one
    // so that the expected texts can be written with ordinary spaces.
    const auto figures = [&] {
        return QStringList{form->lblStartBalance->text(), form->lblTakings->text(), form->lblPayouts->text(),
                           form->lblEndBalance->text()}
            .replaceInStrings(QChar(0x00a0), QStringLiteral(" "));
    };
    // The end first: a start after the end would make the period empty on the way.
    for (QDateTimeEdit *edit : {form->deTo, form->deUp}) {
        edit->setFocus();
        edit->setSelectedSection(QDateTimeEdit::DaySection); // as a click on the day would
        // The eight digits run on without separators: the editor moves to the next section once
        // one is full, so 15032024 fills day, month and year in turn. That is why the day section
        // has to be selected first.
        QTest::keyClicks(edit, edit == form->deUp ? from : to);
    }
    // Waits, because the figures are read again after the period changes.
    QTRY_COMPARE(figures(), shown);
    QCOMPARE(form->gbBalance->title(), QStringLiteral("Касса за период (наличные)"));

    TGridFrame *f = form->frmPayments;
    // K-04, the taking of 12345.67, becomes the current record that the Delete key acts on.
    QVERIFY(f->dataset()->locate(u"PAYNUM", QStringLiteral("K-04")));
    // Confirms the question asked before a deletion.
    asker.queue(true);
    f->GridView->setFocus();
    QTest::keyClick(f->GridView, Qt::Key_Delete);
    QTRY_COMPARE(figures(), afterDeletion);
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

void TestPayments::overpaymentIsAsked_data()
{
    QTest::addColumn<QString>("typed");  // the amount typed over the one the card offers
    QTest::addColumn<QString>("asked");  // the question, empty when none is asked
    QTest::addColumn<bool>("accepted");  // the answer
    QTest::addColumn<QString>("stored"); // the order's SUMPAY afterwards

    // The order owes 1000, so 2234.50 is over by 1234.50, the sum the question has to name. A
    // plain space stands between the thousands here; the test brings the real text to the same
    // form before comparing.
    const QString question = QStringLiteral("Сумма платежа больше долга по заказу на 1 234,50. Принять как "
                                            "переплату?");
    QTest::newRow("overpayment-accepted")
        << QStringLiteral("2234,50") << question << true << QStringLiteral("2234.5");
    QTest::newRow("overpayment-refused")
        << QStringLiteral("2234,50") << question << false << QStringLiteral("0");
    // The limit itself: paying 1000 of 1000 leaves nothing over, so no question may come, while
    // the next row goes over by 0.01 and must ask.
    QTest::newRow("exactly-the-debt")
        << QStringLiteral("1000") << QString() << true << QStringLiteral("1000");
    QTest::newRow("a-kopeck-over") << QStringLiteral("1000,01")
                                   << QStringLiteral("Сумма платежа больше долга по "
                                                     "заказу на 0,01. Принять как "
                                                     "переплату?")
                                   << true << QStringLiteral("1000.01");
}

// Иванов's order Z-1 owes 1000: a payment for more asks first; refused, nothing is stored.
void TestPayments::overpaymentIsAsked()
{
    QFETCH(QString, typed);
    QFETCH(QString, asked);
    QFETCH(bool, accepted);
    // This local hides the helper stored(); it is the order's SUMPAY as text, not a payment row.
    QFETCH(QString, stored);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addOrders(db);
    const int order = idOf(db, QStringLiteral("ORDERS"), QStringLiteral("NUM = 'Z-1'"));
    ScriptedAsker asker;
    // Answers are used in the order queued: first the overpayment question, then, after a refusal,
    // the one about leaving. In the row "exactly-the-debt" nothing is asked and this answer stays
    // unused.
    asker.queue(accepted);
    if (!accepted)
        asker.queue(quill::ui::Answer::No); // leaving the card: its changes are not to be saved
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    onCard(form->frmPayments->actAdd, [&](TPaymentCardFM *card) {
        choose(card->lookupEditor(kCust), QStringLiteral("Иванов Петр"));
        QCOMPARE(card->lookupEditor(kObject)->currentText(), QStringLiteral("Z-1"));
        QCOMPARE(amountOf(card), QStringLiteral("1000"));
        auto *amount = card->findChild<quill::ui::CurrencyEdit *>(QStringLiteral("TCXSUMM"));
        amount->setFocus();
        // Selects the offered 1000, so that the typed amount replaces it instead of being added to
        // it.
        QTest::keyClick(amount, Qt::Key_A, Qt::ControlModifier);
        quill::test::typeText(amount, typed);
        // Leaves the field as a user would, so the typed text is taken over as the amount before
        // OK is pressed.
        QTest::keyClick(amount, Qt::Key_Tab);
        choose(card->lookupEditor("NAME_LKP_NAL_F_NAME"), QStringLiteral("Наличный"));
        card->ClickOK();
        // A refusal must leave the card open without an OK result, so the callback has to close it
        // with Cancel, or the modal card would go on waiting.
        QCOMPARE(card->ModalResult() == TfmDialog::mrOk, accepted);
        if (!accepted)
            card->ClickCancel();
    });
    QCOMPARE(messages.texts(), QStringList{});
    QStringList expectedQuestions;
    if (!asked.isEmpty())
        expectedQuestions << asked;
    // After the refusal, cancelling the changed card brings the usual question about saving, so
    // two questions are expected in this order.
    if (!accepted)
        expectedQuestions << QStringLiteral("Данные были изменены. Сохранить?");
    QStringList questions;
    // The sum in the question contains a no-break space, replaced here to match the expected text.
    for (const QString &q : asker.asked())
        questions << QString(q).replace(QChar(0xA0), u' ');
    QCOMPARE(questions, expectedQuestions);
    // An order with no payment may hold a null in SUMPAY; coalesce makes it 0, the value the
    // refused row expects.
    QCOMPARE(
        text(db.scalar(QStringLiteral("select coalesce(SUMPAY, 0) from ORDERS where ID = %1").arg(order))),
        stored);
    // Deleted rows are left out on purpose: a cancelled new payment stays in PAY with DEL set, as
    // cancelledPaymentIsMarkedDeleted() shows, so counting all rows would find one even after a
    // refusal.
    QCOMPARE(
        db.count(QStringLiteral("PAY"), QStringLiteral("IDOBJECT = %1 and coalesce(DEL, 0) = 0").arg(order)),
        accepted ? 1 : 0);
    delete form;
}

// An order marked deleted is not offered for payment, however much it owes.
void TestPayments::deletedOrderIsNotOffered()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addOrders(db);
    // Belongs to Иванов on purpose: if it were offered, he would have two open orders and the card
    // could no longer choose Z-1 for him by itself.
    db.exec(
        QStringLiteral("insert into ORDERS (NUM, IDCUST, SUMORDER, DEL) values ('Z-4', (select ID from CUST "
                       "where CUSTNAME = 'Иванов Петр'), 300, 1)"));
    ScriptedAsker asker;
    asker.queue(quill::ui::Answer::No); // leaving the card unsaved
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    onCard(form->frmPayments->actAdd, [&](TPaymentCardFM *card) {
        QCOMPARE(offered(card->lookupEditor(kObject)),
                 (QStringList{QStringLiteral("Z-1"), QStringLiteral("Z-2"), QStringLiteral("Z-3")}));
        // Иванов's one live order is chosen for him, with what it owes.
        choose(card->lookupEditor(kCust), QStringLiteral("Иванов Петр"));
        QCOMPARE(offered(card->lookupEditor(kObject)), QStringList{QStringLiteral("Z-1")});
        QCOMPARE(card->lookupEditor(kObject)->currentText(), QStringLiteral("Z-1"));
        QCOMPARE(amountOf(card), QStringLiteral("1000"));
        card->ClickCancel();
    });
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

void TestPayments::cashDeskFollowsTheViewRight_data()
{
    QTest::addColumn<int>("right"); // of the role on the cash book's list
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("printable");
    // Right 1 hides the desk and right 2 is enough both to see the end balance and to print. The 1
    // 500,00 is the single cash payment inserted by the test.
    QTest::newRow("forbidden") << 1 << QString() << false;
    QTest::newRow("view") << 2 << QStringLiteral("1 500,00") << true;
}

// A role that may not view the cash book sees no figures of the desk and prints no order.
void TestPayments::cashDeskFollowsTheViewRight()
{
    QFETCH(int, right);
    QFETCH(QString, end);
    QFETCH(bool, printable);
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral("insert into PAY (PAYNUM, PTYPE, NAL, SUMM) values ('K-1', 1, 2, 1500)"));
    // Changes the right of role 2 on the journal's list, found by the key that the frame returns
    // from RightsKey().
    db.exec(QStringLiteral("update ROLES_ACTIONS set ID_RIGHTS = %1 where ID_ROLE = 2 and ID_ACTION = "
                           "(select ID from ACTIONS where TACTION = 'PaymentFM.frmPayments')")
                .arg(right));
    // A global holding the role of the current user. It is set before the form is created, so that
    // the form is built under role 2's rights.
    CurrentRoleID = 2;
    RecordedMessages messages;
    QPointer<TPaymentFM> form = TfmBase::Create<TPaymentFM>(nullptr);
    QTRY_COMPARE(form->lblEndBalance->text().replace(QChar(0x00a0), u' '), end);
    // The action and its button are checked separately, so a button that does not follow its
    // action is noticed.
    QCOMPARE(form->actPrintOrder->isEnabled(), printable);
    QCOMPARE(form->btnPrintOrder->isEnabled(), printable);
    delete form;
}

// Supplies the program's entry point for the class. As the Q_OBJECT class is defined in a .cpp,
// moc's output has to be included after it, where the full definition is known; without that
// include the program would not link.
QUILL_TEST_MAIN(TestPayments)
#include "tst_payments.moc"
