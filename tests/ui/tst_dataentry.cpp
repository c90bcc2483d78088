/*
 * Drives the customer, employee, service, material and order cards with simulated keystrokes and
 * compares the focus walk, the messages and the stored values with data tables. Each test body
 * builds its own UiDatabase, fills it through addRows and hands a lambda to onCard, which opens
 * the list window, triggers its edit action and runs the lambda while the card is modal. What the
 * lambda sees goes into locals of the test, which are compared after onCard returns, when the card
 * has closed and the database holds the outcome. The scripted answers, the message recorder and
 * the line card watch are set up before onCard, because questions, messages and nested cards come
 * up while it runs.
 */
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "ValueText.h"
#include "uCustFM.h"
#include "uEmployeeFM.h"
#include "uGridFrame.h"
#include "uMaterialsFM.h"
#include "uOrdServCardFM.h"
#include "uOrderFM.h"
#include "uOrdersCardFM.h"
#include "uServicesFM.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

// Data entry as staff do it, by the keyboard: the keys of the grid's cells and of the cards,
// and what the number editors make of what is typed, read back from the database.
namespace {

// A customer, an employee, a service, a material, and the order Z-1 with a line of the service.
void addRows(UiDatabase &db)
{
    // The numbers here are the "unchanged" values of the data tables: a refused discount must
    // leave 3, and a cancelled phone edit must leave 222. Changing them means changing the
    // expected values too.
    db.exec(QStringLiteral("insert into CUST (CUSTNAME, MOBI_PHONE, HOME_PHONE, DISCOUNT, DISCOUNT_VALUE) "
                           "values ('Иванов Петр', '111', '222', 3, 100)"));
    db.exec(QStringLiteral("insert into EMPLS (EMPLNAME, PERCSERV, PERCMAT) values ('Петров', 10, 5)"));
    db.exec(QStringLiteral("insert into SERV (SERVNAME, HOURS, COST) values ('Диагностика', 1, 1000)"));
    // The second service costs 500, so a query for COST = 1000 does not pick it up; the service
    // walk finds its row that way.
    db.exec(QStringLiteral("insert into SERV (SERVNAME, HOURS, COST) values ('Балансировка', 1, 500)"));
    db.exec(QStringLiteral("insert into MAT (MATNAME, QUANTITY, COST) values ('Фильтр', 10, 200)"));
    db.exec(
        QStringLiteral("insert into ORDERS (NUM, CREATE_DATE, IDSTATUS) values ('Z-1', '%1', 2)")
            .arg(QDateTime::currentDateTime().addDays(-1).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    // The ids are looked up by the select, so nothing here depends on how the database numbers its
    // rows. The line starts with 1 hour and discount 0, which the order rows expect back when an
    // edit is refused or not made.
    db.exec(QStringLiteral("insert into ORDSERV (IDORDER, IDSERV, OHOURS, DISCOUNT) select O.ID, S.ID, 1, 0 "
                           "from ORDERS O, SERV S where S.SERVNAME = 'Диагностика'"));
}

// A list window of the program with the row its card is opened on.
struct ListOf
{
    // Owns the window; frame points into it and is valid only while window lives.
    std::unique_ptr<QWidget> window;
    TGridFrame *frame = nullptr;
};

// Any name other than the four tested for opens the orders list; the tables pass "order" for it.
ListOf openList(const QString &window)
{
    ListOf l;
    // A generic lambda, because each window has its own type and its own name for the frame. It
    // also gives QVERIFY a void function to return from, which openList, returning a ListOf, is
    // not. Ownership is taken before the row is looked up, so the window is freed even when the
    // lookup fails.
    auto take = [&](auto *w, TGridFrame *f, const char16_t *field, const QString &value) {
        l.window.reset(w);
        l.frame = f;
        QVERIFY(f->dataset()->locate(field, value));
    };
    if (window == u"customer") {
        auto *w = TfmBase::Create<TCustFM>(nullptr);
        take(w, w->frmCust, u"CUSTNAME", QStringLiteral("Иванов Петр"));
    } else if (window == u"employee") {
        auto *w = TfmBase::Create<TEmployeeFM>(nullptr);
        take(w, w->frmEmployee, u"EMPLNAME", QStringLiteral("Петров"));
    } else if (window == u"service") {
        auto *w = TfmBase::Create<TServicesFM>(nullptr);
        take(w, w->frmServices, u"SERVNAME", QStringLiteral("Диагностика"));
    } else if (window == u"material") {
        auto *w = TfmBase::Create<TMaterialsFM>(nullptr);
        take(w, w->frmMaterials, u"MATNAME", QStringLiteral("Фильтр"));
    } else {
        auto *w = TfmBase::Create<TOrderFM>(nullptr);
        take(w, w->frmOrders, u"NUM", QStringLiteral("Z-1"));
    }
    return l;
}

// Runs work on the card of the window's row while it is shown; a card work leaves open is
// cancelled (the tests answer "Данные были изменены. Сохранить?" with Cancel).
void onCard(const QString &window, const std::function<void(TComplexFM *)> &work)
{
    // Keeps the list window alive until the card has closed; it is destroyed when onCard returns,
    // before the caller reads the database.
    ListOf list = openList(window);
    QVERIFY(list.frame);
    // Has to be in place before the edit action is triggered: the card is worked on while the
    // trigger call is still running, and edit.ran() is checked straight after it.
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TComplexFM *>(w);
        QVERIFY(card);
        work(card);
        // Without this a card that Enter has just confirmed could still count as visible and be
        // cancelled below.
        QCoreApplication::processEvents(); // a close the keys asked for
        if (card->isVisible())
            card->ClickCancel();
    });
    list.frame->actEdit->trigger();
    QVERIFY(edit.ran());
}

// The box of the field the card's cursor is in.
QString focusedField(QWidget *card)
{
    // Focus may sit on a widget inside an editor, so the walk goes up to the ancestor named TCX...
    // whose parent is a group box. The box carries the bare field name: with focus in
    // TCXHOME_PHONE the result is HOME_PHONE. Focus on a tab bar or a button, or no focus at all,
    // ends in "(none)", which matches no expected field and shows up readably in the failure.
    for (QWidget *w = card->focusWidget(); w && w != card; w = w->parentWidget())
        if (qobject_cast<QGroupBox *>(w->parentWidget()) && w->objectName().startsWith(u"TCX"))
            return w->parentWidget()->objectName();
    return QStringLiteral("(none)");
}

// Moves the grid's cursor along the first row of the order's service lines to the cell of the
// field with the arrow keys, as staff do.
QModelIndex reachCell(TGridFrame *lines, const QString &field)
{
    // Row 0 is the line addRows made for Z-1.
    const QModelIndex index = lines->Model->index(0, lines->Model->columnOfField(field));
    lines->GridView->setFocus();
    // One press per column at most, so a cell that cannot be reached ends the loop instead of
    // hanging the test. Only the Right key is used, so the cursor has to start at or to the left
    // of the wanted cell.
    for (int step = 0; step < lines->Model->columnCount() && lines->GridView->currentIndex() != index; ++step)
        QTest::keyClick(lines->GridView, Qt::Key_Right);
    // An invalid index tells the caller that the cell was not reached; both callers verify it
    // before going on.
    return lines->GridView->currentIndex() == index ? index : QModelIndex();
}

// Records and cancels the service line's card whenever one is shown.
class LineCardWatch
{
public:
    LineCardWatch()
    {
        // Polling by timer works while a key press is still being handled, because a modal card
        // runs an event loop of its own in which the timer goes on firing. Cancelling the card
        // there lets the key press return. The cast leaves the order's own card alone, though it
        // is modal too. The lambda may hold this, since the timer is a member and its connection
        // ends with it.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto *card = qobject_cast<TOrdServCardFM *>(QApplication::activeModalWidget())) {
                m_opened = true;
                card->ClickCancel();
            }
        });
        m_timer.start(10);
    }
    bool opened() const { return m_opened; }
    // Called before each key, so that opened() speaks of that key alone.
    void reset() { m_opened = false; }

private:
    QTimer m_timer;
    bool m_opened = false;
};

// "Enter" is handled by the fall-through, and so would be any misspelt name. "type" never gets
// here, as keys() deals with it first.
Qt::Key keyOf(const QString &name)
{
    if (name == u"F2")
        return Qt::Key_F2;
    if (name == u"Tab")
        return Qt::Key_Tab;
    return Qt::Key_Return;
}

} // namespace

class TestDataEntry : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each data row, also after a failed one, so windows left by one row
    // do not take the focus or the modal state of the next.
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void keys_data();
    void keys();
    void numbers_data();
    void numbers();
    void cardOpensInItsFirstField_data();
    void cardOpensInItsFirstField();
};

void TestDataEntry::keys_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("start"); // a field of the card, or of the order's service lines
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("keys"); // "type" types the text where the cursor is
    QTest::addColumn<QString>("path"); // after each key: the field, "grid", "card" or "OK"
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("stored");

    // Hours are multiplied by 100 and cast to an integer, so the comparison does not depend on how
    // a fraction is written as text: 2.5 hours give "Диагностика:250", the untouched 1 hour gives
    // "Диагностика:100".
    const QString line = QStringLiteral("select S.SERVNAME || ':' || cast(L.OHOURS * 100 as integer) from "
                                        "ORDSERV L join SERV S on S.ID = L.IDSERV");
    // Two entries in the path for three steps, because "type" adds none: F2 leaves the focus in
    // the cell's editor, which counts as "grid", and Enter returns it to the grid. The order card
    // itself is cancelled afterwards, yet 250 is expected: the committed cell must already be
    // stored.
    QTest::newRow("cell-enter-commits") << "order"
                                        << "OHOURS"
                                        << "2,5"
                                        << "F2 type Enter"
                                        << "grid grid" << line << "Диагностика:250";
    QTest::newRow("cell-tab-commits") << "order"
                                      << "OHOURS"
                                      << "2,5"
                                      << "F2 type Tab"
                                      << "grid grid" << line << "Диагностика:250";
    // With no cell editor open, Enter belongs to the row and opens the line's card. LineCardWatch
    // cancels that card, so the hours stay at 1.
    QTest::newRow("row-enter-opens-the-card") << "order"
                                              << "OHOURS"
                                              << ""
                                              << "Enter"
                                              << "card" << line << "Диагностика:100";

    const QString phone = QStringLiteral("select HOME_PHONE from CUST where CUSTNAME = 'Иванов Петр'");
    // The walk stops before the last field, so onCard cancels the card and the typed 555 must not
    // reach the database.
    QTest::newRow("customer-across-rows") << "customer"
                                          << "HOME_PHONE"
                                          << "555"
                                          << "type Enter Enter Enter"
                                          << "ADDRESS EMAILS COMMENT" << phone << "222";
    // The second Enter, pressed in CARDNUMBER, confirms the card, so here the typed value is
    // stored: 150 in place of 100.
    QTest::newRow("customer-last-confirms")
        << "customer"
        << "DISCOUNT_VALUE"
        << "150"
        << "type Enter Enter"
        << "CARDNUMBER OK"
        << "select cast(DISCOUNT_VALUE as integer) from CUST where CUSTNAME = 'Иванов Петр'"
        << "150";
    // The typed name is in Latin letters and the stored one in Cyrillic, so an edit saved by
    // mistake would show in the check.
    QTest::newRow("employee-across-rows")
        << "employee"
        << "EMPLNAME"
        << "Petrov"
        << "type Enter Enter Enter Enter Enter"
        << "IDPOS_LKP_POS_F_POSNAME IDESTAT_LKP_ESTAT_F_ESTNAME EMPL_FULL_NAME ADDRESS PHONES"
        << "select EMPLNAME from EMPLS"
        << "Петров";
    // Takes up the walk at PHONES, where the row above ends. Nothing is typed, as the keys contain
    // no "type".
    QTest::newRow("employee-percents-then-comment") << "employee"
                                                    << "PHONES"
                                                    << ""
                                                    << "Enter Enter Enter"
                                                    << "PERCSERV PERCMAT COMMENT"
                                                    << "select EMPLNAME from EMPLS"
                                                    << "Петров";
    // The check looks the row up by its price and not by its name, so it would still find the
    // service, and show the wrong name, if "Diag" had been saved.
    QTest::newRow("service-across-rows") << "service"
                                         << "SERVNAME"
                                         << "Diag"
                                         << "type Enter Enter Enter Enter Enter"
                                         << "HOURS COST SERVART SERVCODE COMMENT"
                                         << "select SERVNAME from SERV where COST = 1000"
                                         << "Диагностика";
    QTest::newRow("material-across-rows")
        << "material"
        << "MATNAME"
        << "Filter"
        << "type Enter Enter Enter Enter Enter"
        << "ARTICUL SCODE IDPROD_LKP_PROD_F_PRODNAME IDCNTRY_LKP_CNTRY_F_CNTRYNAME COMMENT"
        << "select MATNAME from MAT"
        << "Фильтр";
    // COST is the field where a single Enter confirms the card, so 250 must replace the 200 from
    // addRows.
    QTest::newRow("material-last-confirms") << "material"
                                            << "COST"
                                            << "250"
                                            << "type Enter"
                                            << "OK"
                                            << "select cast(COST as integer) from MAT"
                                            << "250";
}

// Keys pressed where the cursor is, one after the other: where the cursor went after each,
// and what the database holds afterwards.
void TestDataEntry::keys()
{
    QFETCH(QString, window);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, keys);
    QFETCH(QString, path);
    QFETCH(QString, check);
    QFETCH(QString, stored);

    UiDatabase db(UiDatabase::Scripts::Carried);
    // Must come before onCard, whose list window looks for these rows as soon as it opens.
    addRows(db);
    ScriptedAsker asker;
    // The answers are queued ahead because a question can come up inside onCard, where the test
    // has no other chance to reply. They are more than one since both the line's card and the
    // order's card may be cancelled in one run.
    for (int i = 0; i < 3; ++i)
        asker.queue(false);
    RecordedMessages messages;
    LineCardWatch lineCard;
    // Filled inside the lambda and compared outside it: a failed comparison in the lambda would
    // leave only the lambda and let the test run on.
    QStringList went;
    onCard(window, [&](TComplexFM *card) {
        auto *order = qobject_cast<TOrdersCardFM *>(card);
        // The order card is driven through its grid of service lines, the other cards through
        // their field editors; start names a grid column in the first case and a group box in the
        // second.
        if (order) {
            QVERIFY(reachCell(order->frmOrdServ, start).isValid());
        } else {
            QWidget *editor =
                card->findChild<QGroupBox *>(start)->findChild<QWidget *>(QStringLiteral("TCX") + start);
            // The Tab reason matters: a QLineEdit that gets the focus this way selects its text,
            // so typing replaces the old value instead of adding to it.
            editor->setFocus(Qt::TabFocusReason);
        }
        for (const QString &key : keys.split(u' ')) {
            // Asked anew for each key, since the one before may have moved the focus: after F2 it
            // is in the cell's editor, after Enter in the next field.
            QWidget *at = card->focusWidget();
            QVERIFY(at);
            if (key == u"type") {
                quill::test::typeText(at, typed);
                continue;
            }
            lineCard.reset();
            QTest::keyClick(at, keyOf(key));
            QCoreApplication::processEvents(); // the delegate's commit, a close the key asked for
            if (order) {
                QWidget *now = card->focusWidget();
                // An open cell editor is a descendant of the view, so being inside the grid counts
                // as well as being the grid.
                const bool inGrid = now && (now == order->frmOrdServ->GridView ||
                                            order->frmOrdServ->GridView->isAncestorOf(now));
                // The watch is asked first. By now it has already cancelled the line's card and
                // the focus may be back in the grid, so the other order would report "grid" and
                // hide that a card was opened.
                went.append(lineCard.opened() ? QStringLiteral("card")
                            : inGrid          ? QStringLiteral("grid")
                                              : QStringLiteral("(elsewhere)"));
            } else {
                // A confirmed card is recognised before the focus is looked at, because the focus
                // of a closing card says nothing about the walk.
                went.append(!card->isVisible() || card->ModalResult() == TfmDialog::mrOk
                                ? QStringLiteral("OK")
                                : focusedField(card));
            }
        }
    });
    // Comparing the joined text shows the whole walk in a failure, not just the first field that
    // differs.
    QCOMPARE(went.join(u' '), path);
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.scalar(check).toString(), stored);
}

void TestDataEntry::cardOpensInItsFirstField_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("first");
    QTest::newRow("customer") << "customer"
                              << "CUSTNAME";
    QTest::newRow("employee") << "employee"
                              << "EMPLNAME";
    // The catalogue cards start with the category, as their Enter walk does.
    QTest::newRow("service") << "service"
                             << "IDCSERV_LKP_CSERV_F_CSERVNAME";
    QTest::newRow("material") << "material"
                              << "IDCMAT_LKP_CMAT_F_CMATNAME";
}

// A card opens with the cursor in its first field: what staff type at once is not lost on a
// tab bar or a button.
void TestDataEntry::cardOpensInItsFirstField()
{
    QFETCH(QString, window);
    QFETCH(QString, first);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addRows(db);
    ScriptedAsker asker;
    // Nothing is typed in this test, but onCard still cancels the card, and an answer is ready
    // should it ask.
    asker.queue(false);
    QString at;
    onCard(window, [&](TComplexFM *card) {
        // Focus can settle after the card is shown, so reading it before these events could give a
        // passing state and not the field staff would type into.
        QCoreApplication::processEvents(); // the card's first events after showing
        at = focusedField(card);
    });
    QCOMPARE(at, first);
}

void TestDataEntry::numbers_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field"); // a field of the card, or of the order's service lines
    QTest::addColumn<QString>("typed");
    // Also decides what is expected of the editor: with a refusal it must still hold the typed
    // number, without one it must be gone.
    QTest::addColumn<QString>("refusal"); // empty: stored
    QTest::addColumn<QString>("check");
    QTest::addColumn<double>("stored");

    const QString discount = QStringLiteral("select DISCOUNT from CUST where CUSTNAME = 'Иванов Петр'");
    QTest::newRow("customer-discount-whole") << "customer"
                                             << "DISCOUNT"
                                             << "15"
                                             << "" << discount << 15.0;
    // The customer's discount takes whole numbers, so 12,5 is refused, not rounded, and the 3 from
    // addRows stays. The message quotes the text as typed, which is why the comma and the point
    // need a row each with its own wording.
    QTest::newRow("customer-discount-comma")
        << "customer"
        << "DISCOUNT"
        << "12,5"
        << "Поле «Скидка, %»: нужно целое число, а не «12,5»" << discount << 3.0;
    QTest::newRow("customer-discount-point")
        << "customer"
        << "DISCOUNT"
        << "12.5"
        << "Поле «Скидка, %»: нужно целое число, а не «12.5»" << discount << 3.0;
    // 101 is the first whole number above the range; together with -5 below it tries both ends.
    QTest::newRow("customer-discount-over-100")
        << "customer"
        << "DISCOUNT"
        << "101"
        << "Поле «Скидка, %»: допустимы значения от 0 до 100" << discount << 3.0;
    QTest::newRow("customer-discount-negative")
        << "customer"
        << "DISCOUNT"
        << "-5"
        << "Поле «Скидка, %»: допустимы значения от 0 до 100" << discount << 3.0;

    const QString percServ = QStringLiteral("select PERCSERV from EMPLS");
    const QString percMat = QStringLiteral("select PERCMAT from EMPLS");
    // Unlike the customer's discount, the employee's percentages take fractions. The comma is
    // tried on PERCSERV and the point on PERCMAT.
    QTest::newRow("employee-percent-comma") << "employee"
                                            << "PERCSERV"
                                            << "12,5"
                                            << "" << percServ << 12.5;
    QTest::newRow("employee-percent-point") << "employee"
                                            << "PERCMAT"
                                            << "12.5"
                                            << "" << percMat << 12.5;
    QTest::newRow("employee-percent-negative")
        << "employee"
        << "PERCSERV"
        << "-5"
        << "Поле «Доля от услуг, %»: допустимы значения от 0 до 100" << percServ << 10.0;
    QTest::newRow("employee-percent-over-100")
        << "employee"
        << "PERCMAT"
        << "101"
        << "Поле «Доля от материалов, %»: допустимы значения от 0 до 100" << percMat << 5.0;

    const QString servCost = QStringLiteral("select COST from SERV where SERVNAME = 'Диагностика'");
    QTest::newRow("service-price-comma") << "service"
                                         << "COST"
                                         << "1500,5"
                                         << "" << servCost << 1500.5;
    // A price is refused with a different message from a percentage: the wording speaks of a lower
    // bound only.
    QTest::newRow("service-price-negative")
        << "service"
        << "COST"
        << "-5"
        << "Поле «Стоимость, р.»: значение не может быть отрицательным" << servCost << 1000.0;
    const QString matCost = QStringLiteral("select COST from MAT");
    QTest::newRow("material-price-point") << "material"
                                          << "COST"
                                          << "12.5"
                                          << "" << matCost << 12.5;
    QTest::newRow("material-price-negative")
        << "material"
        << "COST"
        << "-5"
        << "Поле «Цена, р.»: значение не может быть отрицательным" << matCost << 200.0;

    const QString hours = QStringLiteral("select OHOURS from ORDSERV");
    const QString lineDiscount = QStringLiteral("select DISCOUNT from ORDSERV");
    // The order rows go through a cell editor instead of a card field, so they show that the grid
    // reads and refuses numbers by the same rules as the cards. Here 2,5 must replace the 1 hour
    // from addRows.
    QTest::newRow("line-hours-comma") << "order"
                                      << "OHOURS"
                                      << "2,5"
                                      << "" << hours << 2.5;
    QTest::newRow("line-hours-point") << "order"
                                      << "OHOURS"
                                      << "2.5"
                                      << "" << hours << 2.5;
    QTest::newRow("line-discount-comma") << "order"
                                         << "DISCOUNT"
                                         << "12,5"
                                         << "" << lineDiscount << 12.5;
    // The expected 0.0 is compared strictly: QCOMPARE allows doubles a relative difference, and
    // relative to zero that leaves no room at all.
    QTest::newRow("line-discount-negative")
        << "order"
        << "DISCOUNT"
        << "-5"
        << "Поле «Скидка, %»: допустимы значения от 0 до 100" << lineDiscount << 0.0;
    QTest::newRow("line-discount-over-100")
        << "order"
        << "DISCOUNT"
        << "101"
        << "Поле «Скидка, %»: допустимы значения от 0 до 100" << lineDiscount << 0.0;
}

// A number typed into a card (then "Принять") or into a cell of the order's service lines
// (then Enter) is read with a comma or a point alike; a value its field may not hold is refused
// naming the field, and the editor keeps what was typed.
void TestDataEntry::numbers()
{
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, check);
    QFETCH(double, stored);

    UiDatabase db(UiDatabase::Scripts::Carried);
    addRows(db);
    ScriptedAsker asker;
    asker.queue(false);
    RecordedMessages messages;
    LineCardWatch lineCard; // Enter in a cell is not the row's Enter
    // Stays empty unless the editor is found open after the confirming key or click, so an empty
    // value means the input was accepted.
    QString kept;
    onCard(window, [&](TComplexFM *card) {
        QLineEdit *editor = nullptr;
        if (auto *order = qobject_cast<TOrdersCardFM *>(card)) {
            const QModelIndex cell = reachCell(order->frmOrdServ, field);
            QVERIFY(cell.isValid());
            QTest::keyClick(order->frmOrdServ->GridView, Qt::Key_F2);
            // indexWidget gives the editor F2 opened for this cell, or null if the cell did not go
            // into editing.
            editor = qobject_cast<QLineEdit *>(order->frmOrdServ->GridView->indexWidget(cell));
            QVERIFY(editor);
            quill::test::typeText(editor, typed); // the value opens selected: typing replaces it
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
            // If the value was accepted, the editor may already be deleted, so the pointer is only
            // compared here; its text is read once the view has confirmed that it is still the
            // cell's editor.
            if (order->frmOrdServ->GridView->indexWidget(cell) == editor) {
                kept = editor->text();
                QTest::keyClick(editor, Qt::Key_Escape); // the cell given up: it keeps its value
            }
            // An accepted value may take a while to be posted, so the test waits for the dataset
            // to return to Browse before the card is cancelled. For a row with a refusal the
            // condition is true at once.
            QTRY_VERIFY(order->frmOrdServ->dataset()->state() == quill::Dataset::State::Browse ||
                        !refusal.isEmpty());
        } else {
            editor =
                card->findChild<QGroupBox *>(field)->findChild<QLineEdit *>(QStringLiteral("TCX") + field);
            QVERIFY(editor);
            editor->setFocus(Qt::TabFocusReason);
            quill::test::typeText(editor, typed);
            // Confirms directly, not with Enter, which in most fields would just move to the next
            // one.
            card->ClickOK();
            QCoreApplication::processEvents(); // the close check
            // A card still visible after OK has refused the value. The text is taken now, because
            // onCard cancels the card as soon as this lambda returns.
            if (card->isVisible())
                kept = editor->text();
        }
    });
    QVERIFY(!lineCard.opened());
    // Joining keeps the count honest: a second message would add "|" and its text, and any message
    // at all fails a row whose refusal is empty.
    QCOMPARE(messages.texts().join(u'|'), refusal);
    // A refused value is still in its editor (as typed, or shown as the field shows it).
    if (refusal.isEmpty())
        QCOMPARE(kept, QString());
    else
        QCOMPARE(quill::parseNumber(kept), quill::parseNumber(typed));
    // Read after the card has closed: for an accepted 1500,5 this is 1500.5, for a refused -5 in
    // the same field still 1000.
    QCOMPARE(db.scalar(check).toDouble(), stored);
}

// The .moc included below holds the meta-object code of TestDataEntry. As the class is declared in
// a .cpp, it has to be included here, after the class, for Qt Test to find the slots and for the
// program to link.
QUILL_TEST_MAIN(TestDataEntry)
#include "tst_dataentry.moc"
