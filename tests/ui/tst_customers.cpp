/*
 * Drives the customer and vehicle windows, their cards, the customer picker and the main window
 * the way staff do, and then checks both the screen and the database. A test opens its own
 * UiDatabase first and creates windows after it, in most cases over the same three customers. A
 * card is modal and holds up the call that opens it, so its WhenModal handler is set before the
 * action is triggered and ran() is checked afterwards. RecordedMessages and ScriptedAsker collect
 * the messages and questions meanwhile, and comparing with an empty list proves that nothing was
 * reported.
 */
#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uAutoFM.h"
#include "uCustCardFM.h"
#include "uCustDialogFM.h"
#include "uCustFM.h"
#include "uDataDM.h"
#include "uDictForm.h"
#include "uGridFrame.h"
#include "uMainFM.h"
#include "uOrderFM.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

using quill::test::columnTexts;

namespace {

// Takes the list's own order out of the comparison. Expected lists must therefore be written in
// QString's sort order, as Иванов, Петрова, Сидоров are.
QStringList sortedNames(TGridFrame *f)
{
    QStringList names = columnTexts(f, "CUSTNAME");
    names.sort();
    return names;
}

// Every visible column of the frame is captioned by the settings file, never by its field.
void verifyCaptions(TGridFrame *f)
{
    // A failed check here returns from this helper only. The test is marked as failed, but its
    // remaining steps still run.
    for (int c : f->GridView->visibleColumns()) {
        const QString caption = f->Model->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(!caption.isEmpty() && caption != f->Model->column(c).spec.name, qPrintable(caption));
    }
}

// Three customers: Иванов drove a Volkswagen A123BC (two orders, one payment), Петрова a
// Skoda, Сидоров has no order at all.
void addCustomers(UiDatabase &db)
{
    // ID is left to the database, so the later statements look up customers by name and vehicles
    // by plate.
    db.exec(QStringLiteral(
        "insert into CUST (CUSTNAME, MOBI_PHONE, ADDRESS) values ('Иванов Петр', '111-11', 'Тверь')"));
    db.exec(QStringLiteral(
        "insert into CUST (CUSTNAME, MOBI_PHONE, ADDRESS) values ('Петрова Анна', '222-22', 'Клин')"));
    db.exec(QStringLiteral(
        "insert into CUST (CUSTNAME, MOBI_PHONE, ADDRESS) values ('Сидоров Иван', '333-33', 'Тверь')"));
    // The makes are not inserted here: they have to be in MARK already. The vehicle names no owner
    // either; what ties a customer to a vehicle in this data is an order.
    db.exec(QStringLiteral("insert into AUTO (MARK, REG) values ((select ID from MARK where MARKNAME = "
                           "'Volkswagen'), 'A123BC')"));
    db.exec(QStringLiteral(
        "insert into AUTO (MARK, REG) values ((select ID from MARK where MARKNAME = 'Skoda'), 'K777MM')"));
    // The placeholders are number, date, customer and plate. One arg() call fills all four in a
    // single pass, so a value that contains a percent sign is not substituted again.
    const QString order = QStringLiteral(
        "insert into ORDERS (NUM, CREATE_DATE, IDCUST, IDAUTO) values ('%1', '%2', "
        "(select ID from CUST where CUSTNAME = '%3'), (select ID from AUTO where REG = '%4'))");
    // Z-2 is later than Z-1, which is what lets the card test tell "newest first" from the order
    // of insertion.
    db.exec(order.arg(u"Z-1", u"2026-01-10 10:00:00", u"Иванов Петр", u"A123BC"));
    db.exec(order.arg(u"Z-2", u"2026-03-05 10:00:00", u"Иванов Петр", u"A123BC"));
    db.exec(order.arg(u"Z-3", u"2026-02-01 10:00:00", u"Петрова Анна", u"K777MM"));
    // This payment is also what makes the database refuse to delete Иванов in the card test.
    db.exec(QStringLiteral(
        "insert into PAY (PAYNUM, PAYDATE, IDCUST, SUMM) values ('P-1', '2026-03-05 11:00:00', "
        "(select ID from CUST where CUSTNAME = 'Иванов Петр'), 500)"));
}

// A main window that shows its children as plain windows and keeps the order filters it is
// handed.
class RecordingHost : public TChildHost
{
public:
    // There is no MDI area here, so a child has to be shown explicitly to become visible.
    void AddChild(TfmBase *child) override { child->show(); }
    void WMDestroyChild(TfmBase *) override {}
    void WMShowOrderAuto(const TFilterOrder &filter) override { filters.append(filter); }
    // In the order received. Tests check its size to prove that a command reached the main window,
    // or that it did not.
    QList<TFilterOrder> filters;
};

} // namespace

class TestCustomers : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test row, passed or failed. A failed check leaves the slot early and skips
    // its "delete form", so the windows are removed here before the next row begins.
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void customerFilters_data();
    void customerFilters();
    void customerCard();
    void customerFilterListsReopenOnShow();
    void customerPicker();
    void vehicleWindow();
    void vehicleFilters_data();
    void vehicleFilters();
    void vehicleOfAnotherVehiclesPlateIsAsked_data();
    void vehicleOfAnotherVehiclesPlateIsAsked();
    void customerOfAnotherCustomersPhoneIsAsked_data();
    void customerOfAnotherCustomersPhoneIsAsked();
    void referenceListsKeepAQuarter_data();
    void referenceListsKeepAQuarter();
    void mainWindowOpensBoth();
    void vehicleHistoryKeepsItsPeriod();
};

// The editor is the object name of a filter control, and an empty one means that no filter is
// touched. Expected names are in sorted order, as sortedNames returns them.
void TestCustomers::customerFilters_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // The customer picker below finds a fourth row, the shop itself, in the same data; this window
    // must leave it out.
    QTest::newRow("no filter, never the shop's own row")
        << QString() << QString()
        << QStringList{QStringLiteral("Иванов Петр"), QStringLiteral("Петрова Анна"),
                       QStringLiteral("Сидоров Иван")};
    QTest::newRow("name contains") << QStringLiteral("edClientName") << QStringLiteral("Петр")
                                   << QStringList{QStringLiteral("Иванов Петр"),
                                                  QStringLiteral("Петрова Анна")};
    // The fragment may start anywhere and keep its dash: "22-2" lies inside "222-22".
    QTest::newRow("phone") << QStringLiteral("edPhone") << QStringLiteral("22-2")
                           << QStringList{QStringLiteral("Петрова Анна")};
    // Typed without the dash, "33333" still finds "333-33", so separators do not count in the
    // comparison.
    QTest::newRow("phone-digits-alone") << QStringLiteral("edPhone") << QStringLiteral("33333")
                                        << QStringList{QStringLiteral("Сидоров Иван")};
    QTest::newRow("address") << QStringLiteral("edAddress") << QStringLiteral("Тверь")
                             << QStringList{QStringLiteral("Иванов Петр"), QStringLiteral("Сидоров Иван")};
    // A customer without a vehicle passes a plate filter, never a make filter.
    QTest::newRow("plate") << QStringLiteral("edReg") << QStringLiteral("123")
                           << QStringList{QStringLiteral("Иванов Петр"), QStringLiteral("Сидоров Иван")};
    // Сидоров drops out here, though the plate filter lets him through: without an order he has no
    // vehicle whose make could match.
    QTest::newRow("make") << QStringLiteral("lcbMark") << QStringLiteral("Skoda")
                          << QStringList{QStringLiteral("Петрова Анна")};
    // The Cyrillic lower-case letter finds the Latin "K777MM", and Сидоров passes once more for
    // want of a vehicle.
    QTest::newRow("plate-on-the-other-layout")
        << QStringLiteral("edReg") << QStringLiteral("к777")
        << QStringList{QStringLiteral("Петрова Анна"), QStringLiteral("Сидоров Иван")};
}

// The customer list under each of its filters, typed or chosen as staff do.
void TestCustomers::customerFilters()
{
    QFETCH(QString, editor);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addCustomers(db);
    RecordedMessages messages;
    QPointer<TCustFM> form = TfmBase::Create<TCustFM>(nullptr);
    TGridFrame *f = form->frmCust;
    // The key joins the window's name and the frame's name, which keeps the same list in another
    // window apart: the picker's is "CustDialogFM.frmCust".
    QCOMPARE(f->RightsKey(), QStringLiteral("CustFM.frmCust"));
    QCOMPARE(f->gbGrid->title(), QStringLiteral("Клиенты"));
    // A widget counts as visible only when its window is shown, so this also proves that Create
    // has shown the window.
    QVERIFY(form->gbFilter->isVisible());
    verifyCaptions(f);
    const QList<int> shown = f->GridView->visibleColumns();
    QVERIFY(shown.contains(f->Model->columnOfField(u"MOBI_PHONE")));
    QVERIFY(!shown.contains(f->Model->columnOfField(u"INN"))); // the card's, not the list's
    if (!editor.isEmpty())
        quill::test::useFilter(form, editor, text);
    // QTRY_COMPARE calls sortedNames again and again while events are processed, so the test does
    // not depend on the moment at which the list is reread.
    QTRY_COMPARE(sortedNames(f), expected);
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

// The card of a customer: its columns in their boxes on the pages, its orders and payments
// newest first in read-only histories; an edit is stored; a customer with payments stays.
void TestCustomers::customerCard()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addCustomers(db);
    ScriptedAsker asker;
    RecordedMessages messages;
    QPointer<TCustFM> form = TfmBase::Create<TCustFM>(nullptr);
    TGridFrame *f = form->frmCust;
    // Edit acts on the current row, so this must succeed before the action is triggered; otherwise
    // the card of some other customer would open.
    QVERIFY(f->dataset()->locate(u"CUSTNAME", QStringLiteral("Иванов Петр")));
    // The handler runs while actEdit->trigger() is still waiting for the card. A failed check
    // inside it returns from the lambda, not from the test.
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TCustCardFM *>(w);
        QVERIFY(card);
        QCOMPARE(card->windowTitle(), QStringLiteral("Редактировать клиента"));
        QCOMPARE(card->pcInfo->currentWidget(), card->tsBaseInfo);
        QCOMPARE(card->pcReferences->currentWidget(), card->tsOrders);
        // An editor sits in a group box named after its column. Finding a child widget proves that
        // the box was filled and is not just an empty frame from the design.
        for (const char *box : {"CUSTNAME", "ID", "COMMENT", "INN", "GLAV_BUH", "DISCOUNT", "CARDNUMBER"})
            QVERIFY2(card->findChild<QGroupBox *>(QString::fromLatin1(box))->findChild<QWidget *>(), box);
        QCOMPARE(card->findChild<QGroupBox *>(QStringLiteral("CUSTNAME"))->title(), QStringLiteral("Клиент"));
        // Z-2 is dated 5 March and Z-1 10 January, so newest first puts Z-2 on top.
        QCOMPARE(columnTexts(card->frmOrders, "NUM"),
                 (QStringList{QStringLiteral("Z-2"), QStringLiteral("Z-1")}));
        QCOMPARE(columnTexts(card->frmPayments, "PAYNUM"), QStringList{QStringLiteral("P-1")});
        // A history may be reread but not changed. The three changing actions must be disabled as
        // well as hidden, since hiding alone would not show that they cannot be triggered.
        for (TGridFrame *history : {card->frmOrders, card->frmPayments}) {
            QVERIFY(history->actRefresh->isEnabled());
            for (QAction *a : {history->actAdd, history->actEdit, history->actDel})
                QVERIFY(!a->isEnabled() && !a->isVisible());
            // The buttons are checked separately, because a button can stay on screen even when
            // its action is hidden.
            for (QWidget *button : {history->ToolButton2, history->ToolButton3, history->ToolButton4})
                QVERIFY(!button->isVisible());
            verifyCaptions(history);
        }
        QVERIFY(!card->frmPayments->GridView->visibleColumns().contains(
            card->frmPayments->Model->columnOfField(u"IDOBJ_LKP_OBJECT_F_OBJNAME")));
        QCOMPARE(card->frmOrders->RightsKey(), QStringLiteral("CustCardFM.frmOrders"));
        auto *phone = card->findChild<QGroupBox *>(QStringLiteral("MOBI_PHONE"))->findChild<QLineEdit *>();
        phone->setFocus();
        // Selecting the old number makes the typing replace it; otherwise "444-44" would be added
        // to "111-11".
        phone->selectAll();
        quill::test::typeText(phone, QStringLiteral("444-44"));
        QCoreApplication::processEvents(); // pending layout, before the picture
        QVERIFY(card->grab().save(quill::test::screenshotFolder() + QStringLiteral("/customer-card.png")));
        // Comes last in the handler: it stores and closes the card, and the checks above need it
        // open.
        card->ClickOK();
    });
    f->actEdit->trigger();
    // Without this check a card that failed to open would pass unnoticed, together with everything
    // tested in the handler.
    QVERIFY(edit.ran());
    QCOMPARE(messages.texts(), QStringList{});
    // Read from the table itself, not from the list, so it proves that the edit was stored and not
    // merely displayed.
    QCOMPARE(
        db.scalar(QStringLiteral("select MOBI_PHONE from CUST where CUSTNAME = 'Иванов Петр'")).toString(),
        QStringLiteral("444-44"));

    // A new customer's histories are empty.
    WhenModal fresh([&](QWidget *w) {
        auto *card = qobject_cast<TCustCardFM *>(w);
        QVERIFY(card);
        QCOMPARE(card->windowTitle(), QStringLiteral("Новый клиент"));
        // The list behind holds customers with orders and payments, and none of these may show up
        // on the card of a customer who is not stored yet.
        QCOMPARE(card->frmOrders->Model->rowCount(), 0);
        QCOMPARE(card->frmPayments->Model->rowCount(), 0);
        auto *name = card->findChild<QGroupBox *>(QStringLiteral("CUSTNAME"))->findChild<QLineEdit *>();
        name->setFocus();
        quill::test::typeText(name, QStringLiteral("Орлов Олег"));
        card->ClickOK();
    });
    f->actAdd->trigger();
    QVERIFY(fresh.ran());
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.count(QStringLiteral("CUST"), QStringLiteral("CUSTNAME = 'Орлов Олег'")), 1);

    // Adding a customer may have moved the current row, so Иванов is selected again before the
    // deletion.
    QVERIFY(f->dataset()->locate(u"CUSTNAME", QStringLiteral("Иванов Петр")));
    // No answer is queued, yet the deletion goes on until the database refuses it: the asker's
    // default answer lets it proceed.
    f->actDel->trigger();
    QCOMPARE(asker.asked().last(), QStringLiteral("Вы уверены, что хотите удалить выбранного клиента?"));
    // The whole list is compared, so the refusal must be shown once and with no other message
    // beside it.
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Имеются платежи по данному клиенту. Удаление запрещено")});
    QCOMPARE(db.count(QStringLiteral("CUST"), QStringLiteral("CUSTNAME = 'Иванов Петр'")), 1);
    QCoreApplication::processEvents();
    QVERIFY(form->grab().save(quill::test::screenshotFolder() + QStringLiteral("/customer-window.png")));
    delete form;
}

// A make or model added elsewhere is offered by the filter once its list is read again (the
// window that adds one reads it); showing the window again reads nothing and keeps the
// chosen make.
void TestCustomers::customerFilterListsReopenOnShow()
{
    // No customers are added: the test concerns the lists of makes and models, and those are there
    // without them.
    UiDatabase db(UiDatabase::Scripts::Carried);
    RecordingHost host;
    QPointer<TCustFM> form = TfmBase::Create<TCustFM>(&host);
    QVERIFY(form->lcbMark->findText(QStringLiteral("Volkswagen")) >= 0);
    quill::test::useFilter(form, QStringLiteral("lcbMark"), QStringLiteral("Volkswagen"));
    // Inserted past the window, as another workstation would do it, so nothing in this program
    // knows of the new rows yet.
    db.exec(QStringLiteral("insert into MARK (MARKNAME) values ('Лада')"));
    db.exec(QStringLiteral("insert into MODEL (MODNAME) values ('Нива')"));
    form->hide();
    form->show();
    // -1 means that the make is not offered, which proves that showing the window did not read the
    // list again.
    QCOMPARE(form->lcbMark->findText(QStringLiteral("Лада")), -1);
    // The filter's combo boxes follow the data module's shared datasets, so refreshing these two
    // updates both lists without a call to the window.
    for (const char16_t *list : {u"spMarkOpen", u"spModelOpen"})
        db.dm().dataset(list)->refresh();
    // The reread replaces the entries under the combo box, and the make chosen before it has to
    // survive that.
    QCOMPARE(form->lcbMark->currentText(), QStringLiteral("Volkswagen"));
    QVERIFY(form->lcbMark->findText(QStringLiteral("Лада")) >= 0);
    QVERIFY(form->lcbModel->findText(QStringLiteral("Нива")) >= 0);
    delete form;
}

// The picker lists the shop's own row too; a filter that finds nobody keeps OK disabled; a
// double click on a customer closes it with that customer's identifier.
void TestCustomers::customerPicker()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addCustomers(db);
    RecordedMessages messages;
    // Declared after the database, so it is destroyed first, while the database it reads is still
    // open.
    TCustDialogFM dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Диалог выбора клиента"));
    // Taken before the dialog opens, to have the expected identifier from a source other than the
    // dialog.
    const int petrova =
        db.scalar(QStringLiteral("select ID from CUST where CUSTNAME = 'Петрова Анна'")).toInt();
    WhenModal choose([&](QWidget *w) {
        QCOMPARE(w, &dialog);
        TGridFrame *f = dialog.frmCust;
        QCOMPARE(f->RightsKey(), QStringLiteral("CustDialogFM.frmCust"));
        verifyCaptions(f);
        QVERIFY(sortedNames(f).contains(QStringLiteral("ООО \"Шиномонтажка\"")));
        // The three added customers and the shop's own row.
        QCOMPARE(sortedNames(f).size(), 4);
        // The picker serves to choose, not to maintain customers, so the changing actions are off
        // even though its frame is of the same class as the list window's.
        for (QAction *a : {f->actAdd, f->actEdit, f->actDel})
            QVERIFY(!a->isEnabled());
        QVERIFY(dialog.actOK->isEnabled());
        dialog.edClientName->setFocus();
        quill::test::typeText(dialog.edClientName, QStringLiteral("Никого"));
        QTRY_COMPARE(f->Model->rowCount(), 0);
        // With no row there is no identifier to return, so OK must not be available. Further down
        // it has to come back as soon as a customer is found.
        QVERIFY(!dialog.actOK->isEnabled());
        // The filters work together: with the unmatched name left in place, the phone typed next
        // would find nobody either.
        dialog.edClientName->clear();
        quill::test::typeText(dialog.edPhone, QStringLiteral("222"));
        QTRY_COMPARE(sortedNames(f), QStringList{QStringLiteral("Петрова Анна")});
        QVERIFY(dialog.actOK->isEnabled());
        QCoreApplication::processEvents(); // pending layout, before the picture
        QVERIFY(dialog.grab().save(quill::test::screenshotFolder() + QStringLiteral("/customer-picker.png")));
        // Calls the double-click handler directly. The filter has left a single row, so there is
        // no doubt which customer is current.
        f->GridViewDblClick();
    });
    QVERIFY(dialog.Execute());
    QVERIFY(choose.ran());
    QCOMPARE(dialog.ID, petrova);
    // The dataset stays on the chosen row after the dialog has closed, so a caller can read
    // further fields of that customer from it.
    QCOMPARE(dialog.frmCust->dataset()->value(u"CUSTNAME").toString(), QStringLiteral("Петрова Анна"));
    QCOMPARE(messages.texts(), QStringList{});
}

// The vehicle window: five captioned lists under their keys; a make is added through its
// one-field card, a make in use stays; the orders of a vehicle are asked of the main window.
void TestCustomers::vehicleWindow()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addCustomers(db);
    ScriptedAsker asker;
    RecordedMessages messages;
    RecordingHost host;
    QPointer<TAutoFM> form = TfmBase::Create<TAutoFM>(&host);
    QCOMPARE(form->gbFilter->title(), QStringLiteral("Фильтр"));
    // The titles are UTF-8 bytes in plain literals, hence fromUtf8 below. As plain char pointers
    // they also serve as failure messages.
    const std::pair<TGridFrame *, const char *> frames[] = {{form->frmAuto, "Справочник автомобилей"},
                                                            {form->frmMark, "Марка авто"},
                                                            {form->frmModel, "Модель авто"},
                                                            {form->frmAType, "Тип авто"},
                                                            {form->frmAYear, "Год выпуска"}};
    for (const auto &[f, title] : frames) {
        QCOMPARE(f->gbGrid->title(), QString::fromUtf8(title));
        QCOMPARE(f->RightsKey(), QStringLiteral("AutoFM.") + f->objectName());
        // An empty list would show nothing of its reading, so each of the five needs at least one
        // row.
        QVERIFY2(f->Model->rowCount() > 0, title);
        verifyCaptions(f);
    }
    QCOMPARE(columnTexts(form->frmAuto, "IDMARK_LKP_MARK_F_MARKNAME").count(QStringLiteral("Skoda")), 1);
    QCoreApplication::processEvents(); // pending layout, before the picture
    QVERIFY(form->grab().save(quill::test::screenshotFolder() + QStringLiteral("/vehicle-window.png")));

    // The orders of the vehicle A123BC: that plate, every date up to now.
    QVERIFY(form->frmAuto->dataset()->locate(u"REG", QStringLiteral("A123BC")));
    // Read before the command so that the filter's upper bound can be pinned between two readings
    // of the clock, as its exact moment is unknown.
    const QDateTime before = QDateTime::currentDateTime();
    // Triggering the action would work from anywhere, so this proves that staff can reach it in
    // the list's own popup menu.
    QVERIFY(form->frmAuto->pmMain->actions().contains(form->miShowOrders));
    QCOMPARE(form->miShowOrders->text(), QStringLiteral("Показать заказы по данному автомобилю"));
    form->miShowOrders->trigger();
    QCOMPARE(host.filters.size(), 1);
    const TFilterOrder &filter = host.filters.first();
    QCOMPARE(filter.Reg, QStringLiteral("A123BC"));
    // A null start means no lower bound, so the vehicle's whole history is asked for.
    QVERIFY(filter.deUp.isNull());
    QVERIFY(filter.deTo >= before && filter.deTo <= QDateTime::currentDateTime());
    // A leftover value in one of these fields would narrow the history without notice.
    QVERIFY(filter.Num.isEmpty() && filter.Cust.isEmpty() && filter.Mark.isEmpty() &&
            filter.Model.isEmpty() && filter.OStateName.isEmpty());

    // A new make through the list-style card.
    TGridFrame *marks = form->frmMark;
    WhenModal addMake([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        QVERIFY(card);
        QCOMPARE(card->windowTitle(), QStringLiteral("Новая марка"));
        // On this card controls are found by column name plus a suffix: "_LBL" for the label and
        // "_TCX" for the editor. That differs from the customer card, where the group box carries
        // the bare column name.
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("MARKNAME_LBL"))->text(), QStringLiteral("Марка"));
        // The identifier is shown but cannot be edited.
        QVERIFY(!card->findChild<QWidget *>(QStringLiteral("ID_TCX"))->isEnabled());
        auto *name = card->findChild<QLineEdit *>(QStringLiteral("MARKNAME_TCX"));
        name->setFocus();
        quill::test::typeText(name, QStringLiteral("Лада"));
        card->ClickOK();
    });
    marks->actAdd->trigger();
    QVERIFY(addMake.ran());
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(db.count(QStringLiteral("MARK"), QStringLiteral("MARKNAME = 'Лада'")), 1);

    // Skoda is in use by the vehicle K777MM, which is what the refusal is about.
    QVERIFY(marks->dataset()->locate(u"MARKNAME", QStringLiteral("Skoda")));
    marks->actDel->trigger();
    QCOMPARE(asker.asked().last(), QStringLiteral("Вы уверены, что хотите удалить выбранную марку?"));
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("Имеются автомобили данной марки. Удаление запрещено")});
    QCOMPARE(db.count(QStringLiteral("MARK"), QStringLiteral("MARKNAME = 'Skoda'")), 1);
    // The refusal was expected. Clearing it lets the next comparison with an empty list speak for
    // the vehicle card alone.
    messages.clear();

    // The vehicle card: a new plate is stored, the typed full name is not (the database
    // builds it from the parts).
    QVERIFY(form->frmAuto->dataset()->locate(u"REG", QStringLiteral("K777MM")));
    WhenModal editVehicle([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        QVERIFY(card);
        QCOMPARE(card->windowTitle(), QStringLiteral("Редактировать автомобиль"));
        QCOMPARE(card->findChild<QLabel *>(QStringLiteral("REG_LBL"))->text(), QStringLiteral("Госномер"));
        QVERIFY(card->findChild<quill::ui::LookupCombo *>(QStringLiteral("IDMARK_LKP_MARK_F_MARKNAME_TCX")));
        // Both editors accept typing and get the same text, so what is stored afterwards shows
        // which of the two was used.
        for (const char *name : {"REG_TCX", "FULLNAME_TCX"}) {
            auto *e = card->findChild<QLineEdit *>(QString::fromLatin1(name));
            QVERIFY2(e && e->isEnabled(), name);
            e->setFocus();
            e->selectAll();
            quill::test::typeText(e, QStringLiteral("M555OO"));
        }
        card->ClickOK();
    });
    form->frmAuto->actEdit->trigger();
    QVERIFY(editVehicle.ran());
    QCOMPARE(messages.texts(), QStringList{});
    // The plate followed by the make, "M555OO Skoda". Had the typed full name been stored, it
    // would read "M555OO".
    QCOMPARE(db.scalar(QStringLiteral("select FULLNAME from AUTO where REG = 'M555OO'")).toString(),
             QStringLiteral("M555OO Skoda"));
    delete form;

    // Without a main window the command asks nothing of anyone.
    QPointer<TAutoFM> alone = TfmBase::Create<TAutoFM>(nullptr);
    QVERIFY(alone->frmAuto->dataset()->locate(u"REG", QStringLiteral("A123BC")));
    alone->miShowOrders->trigger();
    // Still the one filter from the first window: with no main window to turn to, the command ends
    // quietly and says nothing.
    QCOMPARE(host.filters.size(), 1);
    delete alone;
}

// The editor is again the object name of a filter control, here of the vehicle window, and the
// plates expected are in sorted order.
void TestCustomers::vehicleFilters_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no filter") << QString() << QString()
                               << QStringList{QStringLiteral("A123BC"), QStringLiteral("K777MM")};
    QTest::newRow("plate") << QStringLiteral("edReg") << QStringLiteral("777")
                           << QStringList{QStringLiteral("K777MM")};
    QTest::newRow("make") << QStringLiteral("lcbMark") << QStringLiteral("Volkswagen")
                          << QStringList{QStringLiteral("A123BC")};
    // Typed on the other layout, in lower case, with blanks and dashes: the same plate.
    QTest::newRow("plate-cyrillic-lower")
        << QStringLiteral("edReg") << QStringLiteral("а123вс") << QStringList{QStringLiteral("A123BC")};
    // The blank, the dash and the lower case are all disregarded at once: "k 777-mm" is compared
    // as "K777MM".
    QTest::newRow("plate-with-blanks")
        << QStringLiteral("edReg") << QStringLiteral("k 777-mm") << QStringList{QStringLiteral("K777MM")};
    // The tick box needs no text. The empty result shows that it swaps the list for the deleted
    // vehicles and does not add them to the others.
    QTest::newRow("deleted only, none marked") << QStringLiteral("cbDel") << QString() << QStringList{};
}

// The vehicle list under its filters, typed, chosen or ticked as staff do.
void TestCustomers::vehicleFilters()
{
    QFETCH(QString, editor);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addCustomers(db);
    RecordedMessages messages;
    QPointer<TAutoFM> form = TfmBase::Create<TAutoFM>(nullptr);
    if (!editor.isEmpty())
        quill::test::useFilter(form, editor, text);
    // A lambda, not a stored list, because QTRY_COMPARE has to read the rows anew on every
    // attempt.
    auto plates = [&] {
        QStringList out = columnTexts(form->frmAuto, "REG");
        out.sort();
        return out;
    };
    QTRY_COMPARE(plates(), expected);
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

void TestCustomers::vehicleOfAnotherVehiclesPlateIsAsked_data()
{
    QTest::addColumn<QString>("plate");
    QTest::addColumn<QString>("vin");
    QTest::addColumn<bool>("open"); // the answer to "Открыть его?"
    // Blanks and lower-case Cyrillic letters in this row, a dash and Latin letters in the next:
    // both are the stored A123BC.
    QTest::newRow("plate-open-it") << QStringLiteral("а 123 вс") << QString() << true;
    QTest::newRow("plate-back-to-the-card") << QStringLiteral("a123-bc") << QString() << false;
    // The plate belongs to no stored vehicle, so the question arises from the VIN alone, which
    // matches XTA1 across alphabet, case and blank.
    QTest::newRow("vin-open-it") << QStringLiteral("Е001КХ69") << QStringLiteral("хта 1") << true;
}

// A new vehicle typed with another vehicle's plate (or VIN) in another spelling: the card
// shows both and asks; "Да" opens the stored vehicle's card, "Нет" returns to the card, and
// the vehicle is never stored twice.
void TestCustomers::vehicleOfAnotherVehiclesPlateIsAsked()
{
    QFETCH(QString, plate);
    QFETCH(QString, vin);
    QFETCH(bool, open);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addCustomers(db);
    db.exec(QStringLiteral("update AUTO set VIN = 'XTA1' where REG = 'A123BC'"));
    // Counted before the card opens, since the number must be the same at the end whichever answer
    // is given.
    const int vehicles = db.count(QStringLiteral("AUTO"));
    RecordedMessages messages;
    ScriptedAsker asker;
    // Answers are used in the order of the questions, so the one about the duplicate has to be
    // queued before the one about unsaved changes.
    asker.queue(open);
    asker.queue(quill::ui::Answer::No); // "Данные были изменены. Сохранить?" on leaving the card
    QPointer<TAutoFM> form = TfmBase::Create<TAutoFM>(nullptr);
    bool stayed = false;
    WhenModal add([&](QWidget *w) {
        auto *card = qobject_cast<TDictFM *>(w);
        QVERIFY(card);
        // In the rows without a VIN an empty text is typed, which leaves that editor as it was.
        for (const auto &[field, text] : {std::pair{"REG_TCX", plate}, std::pair{"VIN_TCX", vin}}) {
            auto *editor = card->findChild<QLineEdit *>(QString::fromLatin1(field));
            QVERIFY(editor);
            editor->setFocus();
            quill::test::typeText(editor, text);
        }
        card->ClickOK();
        // ClickOK has returned by now, with the question already answered. mrNone means that the
        // card was neither accepted nor cancelled, so it is still open and must be cancelled for
        // the trigger below to return.
        stayed = card->ModalResult() == TfmDialog::mrNone;
        if (stayed)
            card->ClickCancel();
    });
    form->frmAuto->actAdd->trigger();
    QVERIFY(add.ran());
    // value(0) yields an empty string if nothing was asked, so the comparison fails properly
    // instead of reading past the list. The filter drops a blank VIN, so the first row expects "В
    // карточке: а 123 вс." with no stray comma.
    QCOMPARE(asker.asked().value(0),
             QStringLiteral("Такой автомобиль уже есть: A123BC, Volkswagen, VIN XTA1, владелец Иванов Петр.\n"
                            "В карточке: %1.\nОткрыть его?")
                 .arg(QStringList{plate, vin}.filter(QRegularExpression(QStringLiteral("\\S"))).join(u", ")));
    QCOMPARE(stayed, !open);
    if (open) {
        QString shown;
        // The stored vehicle's card opens from the event loop after the trigger has returned. The
        // handler is therefore set here, before QTRY_VERIFY lets events run.
        WhenModal existing([&](QWidget *w) {
            auto *card = qobject_cast<TDictFM *>(w);
            QVERIFY(card);
            shown = card->findChild<QLineEdit *>(QStringLiteral("REG_TCX"))->text();
            card->ClickCancel();
        });
        QTRY_VERIFY(existing.ran());
        QCOMPARE(shown, QStringLiteral("A123BC"));
    }
    QCOMPARE(db.count(QStringLiteral("AUTO")), vehicles);
    // REGNORM holds the plate in its one normalised spelling, so a second vehicle stored under any
    // other spelling would be counted here too.
    QCOMPARE(db.count(QStringLiteral("AUTO"), QStringLiteral("REGNORM = 'А123ВС'")), 1);
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

void TestCustomers::customerOfAnotherCustomersPhoneIsAsked_data()
{
    // Kept as an int, which the test table can hold without registering the enum, and cast back
    // where it is queued.
    QTest::addColumn<int>("answer"); // to "Открыть его?": quill::ui::Answer
    QTest::newRow("open-the-other") << int(quill::ui::Answer::Yes);
    QTest::newRow("store-both") << int(quill::ui::Answer::No);
    QTest::newRow("back-to-the-card") << int(quill::ui::Answer::Cancel);
}

// A new customer typed with another customer's phone in another form: the card shows both and
// asks; "Да" opens the other's card, "Нет" stores the new one all the same (a shared phone),
// "Отмена" returns to the card.
void TestCustomers::customerOfAnotherCustomersPhoneIsAsked()
{
    QFETCH(int, answer);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addCustomers(db);
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(quill::ui::Answer(answer));
    // Second in the queue, so it cannot be taken for the answer to the duplicate question.
    asker.queue(quill::ui::Answer::No); // "Данные были изменены. Сохранить?" on leaving the card
    QPointer<TCustFM> form = TfmBase::Create<TCustFM>(nullptr);
    bool stayed = false;
    WhenModal add([&](QWidget *w) {
        auto *card = qobject_cast<TCustCardFM *>(w);
        QVERIFY(card);
        // "11-111" and the stored "111-11" are the same digits, 11111, with the dash moved. The
        // name differs, so the match rests on the phone alone.
        for (const auto &[field, text] : {std::pair{"CUSTNAME", QStringLiteral("Орлов Олег")},
                                          std::pair{"MOBI_PHONE", QStringLiteral("11-111")}}) {
            auto *editor = card->findChild<QGroupBox *>(QString::fromLatin1(field))->findChild<QLineEdit *>();
            QVERIFY(editor);
            editor->setFocus();
            quill::test::typeText(editor, text);
        }
        card->ClickOK();
        // Unlike the vehicle card, this one has three ways out: Yes and No both end it, and Cancel
        // alone leaves it open with what was typed.
        stayed = card->ModalResult() == TfmDialog::mrNone;
        if (stayed)
            card->ClickCancel();
    });
    form->frmCust->actAdd->trigger();
    QVERIFY(add.ran());
    // Each phone appears as it was written, stored and typed, so staff can see why the two were
    // taken for the same. The last line explains what No does, since it stores the card here.
    QCOMPARE(
        asker.asked().value(0),
        QStringLiteral("Такой клиент уже есть: Иванов Петр, тел. 111-11.\nВ карточке: Орлов Олег, 11-111.\n"
                       "Открыть его?\n«Нет» — сохранить карточку: у двух клиентов может быть один телефон."));
    QCOMPARE(stayed, answer == int(quill::ui::Answer::Cancel));
    if (answer == int(quill::ui::Answer::Yes)) {
        QString shown;
        WhenModal existing([&](QWidget *w) {
            auto *card = qobject_cast<TCustCardFM *>(w);
            QVERIFY(card);
            shown =
                card->findChild<QGroupBox *>(QStringLiteral("CUSTNAME"))->findChild<QLineEdit *>()->text();
            card->ClickCancel();
        });
        QTRY_VERIFY(existing.ran());
        QCOMPARE(shown, QStringLiteral("Иванов Петр"));
    }
    // A shared phone is allowed when it is confirmed, so No gives one new row, while Yes and
    // Cancel give none.
    QCOMPARE(db.count(QStringLiteral("CUST"), QStringLiteral("CUSTNAME = 'Орлов Олег'")),
             answer == int(quill::ui::Answer::No) ? 1 : 0);
    // Whichever answer is given, the other customer's row keeps its phone in its own spelling.
    QCOMPARE(
        db.scalar(QStringLiteral("select MOBI_PHONE from CUST where CUSTNAME = 'Иванов Петр'")).toString(),
        QStringLiteral("111-11"));
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

// 1403 / 4 is 350 with 3 left over, so three lists of 350 leave 353 for the years. 1184 and 1000
// divide evenly, into 296 and 250.
void TestCustomers::referenceListsKeepAQuarter_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("designed width") << 1184;
    QTest::newRow("wider, not a multiple of four") << 1403;
    QTest::newRow("narrower") << 1000;
}

// Makes, models and types take a quarter of the window's width each, years the rest.
void TestCustomers::referenceListsKeepAQuarter()
{
    QFETCH(int, width);
    UiDatabase db(UiDatabase::Scripts::Carried);
    RecordingHost host;
    QPointer<TAutoFM> form = TfmBase::Create<TAutoFM>(&host);
    form->resize(width, 749);
    // The expected value uses the width the form really has, not the one requested, and is tried
    // again until the layout has settled.
    for (TGridFrame *f : {form->frmMark, form->frmModel, form->frmAType})
        QTRY_COMPARE(f->width(), form->width() / 4); // the window may refuse to be narrower
    // The years get what remains, so it is enough that the three quarters do not squeeze them out.
    QVERIFY(form->frmAYear->width() > 0);
    delete form;
}

// Both windows open from their actions once each, their "Окна" entries bring them back, and
// the orders of a vehicle open nothing and say nothing while there is no order list.
void TestCustomers::mainWindowOpensBoth()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addCustomers(db);
    RecordedMessages messages;
    TMainFM w;
    w.resize(1200, 800);
    w.show();
    w.actShowCustomers->trigger();
    w.actShowAuto->trigger();
    // The customers are asked for a second time. The count of two below proves that the open
    // window is brought back, not opened twice.
    w.actShowCustomers->trigger();
    QCOMPARE(w.mdiArea->subWindowList().size(), 2);
    auto *customers = qobject_cast<TCustFM *>(w.childFor(w.actShowCustomers));
    auto *vehicles = qobject_cast<TAutoFM *>(w.childFor(w.actShowAuto));
    QVERIFY(customers && vehicles);
    QCOMPARE(customers->windowTitle(), QStringLiteral("Справочник клиентов"));
    QCOMPARE(vehicles->windowTitle(), QStringLiteral("Справочник автомобилей"));
    // The casts give both pointers one type, without which the list in the loop could not be
    // deduced.
    for (TfmBase *child : {static_cast<TfmBase *>(customers), static_cast<TfmBase *>(vehicles)}) {
        // Entries are matched by window title, so one that is absent or wrongly named stays null
        // and the check reports the title looked for.
        QAction *entry = nullptr;
        for (QAction *a : w.miWindow->actions())
            if (a->text() == child->windowTitle())
                entry = a;
        QVERIFY2(entry, qPrintable(child->windowTitle()));
        entry->trigger();
        // The vehicles were opened after the customers, so going through customers first and
        // vehicles second makes the active window change.
        QCOMPARE(w.mdiArea->currentSubWindow()->widget(), child);
    }
    QVERIFY(vehicles->frmAuto->dataset()->locate(u"REG", QStringLiteral("A123BC")));
    vehicles->miShowOrders->trigger();
    // With a real main window behind it the command opens the order list as a third child, already
    // filtered by the vehicle's plate.
    QCOMPARE(w.mdiArea->subWindowList().size(), 3);
    auto *orders = qobject_cast<TOrderFM *>(w.childFor(w.actShowOrder));
    QVERIFY(orders);
    QCOMPARE(orders->edReg->text(), QStringLiteral("A123BC"));
    QCOMPARE(messages.texts(), QStringList{});
    w.actCloseAll->trigger();
    // The children may be deleted only once events have run, so the test waits for the last of
    // them before the main window is destroyed.
    QTRY_VERIFY(w.mdiArea->findChildren<TfmBase *>().isEmpty());
}

// A vehicle's whole history handed to the order list keeps its open start and its plate when
// the list is minimised and restored, or left for the vehicles and brought back.
void TestCustomers::vehicleHistoryKeepsItsPeriod()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addCustomers(db);
    RecordedMessages messages;
    TMainFM w;
    w.resize(1200, 800);
    w.show();
    w.actShowAuto->trigger();
    auto *vehicles = qobject_cast<TAutoFM *>(w.childFor(w.actShowAuto));
    QVERIFY(vehicles);
    QVERIFY(vehicles->frmAuto->dataset()->locate(u"REG", QStringLiteral("A123BC")));
    vehicles->miShowOrders->trigger();
    auto *orders = qobject_cast<TOrderFM *>(w.childFor(w.actShowOrder));
    QVERIFY(orders);
    // The vehicle command hands over a null start, and the date editor, which has to hold some
    // date, shows this one in its place.
    const QDate open(1899, 12, 30); // no lower bound
    QCOMPARE(orders->deUp->date(), open);
    // In an MDI area a child's parent is its frame, and that is the widget to be minimised and
    // activated.
    auto *frame = qobject_cast<QMdiSubWindow *>(orders->parentWidget());
    QVERIFY(frame);
    frame->showMinimized();
    // Lets the minimised state take effect before the restore; otherwise the two changes could
    // merge and test nothing.
    QCoreApplication::processEvents();
    frame->showMaximized();
    // Going to the vehicles and back deactivates and reactivates the order list, the moment at
    // which a window could refill its filter with a default period.
    w.mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(vehicles->parentWidget()));
    w.mdiArea->setActiveSubWindow(frame);
    QCoreApplication::processEvents();
    QCOMPARE(orders->deUp->date(), open);
    QCOMPARE(orders->edReg->text(), QStringLiteral("A123BC"));
    QCOMPARE(messages.texts(), QStringList{});
    w.actCloseAll->trigger();
    QTRY_VERIFY(w.mdiArea->findChildren<TfmBase *>().isEmpty());
}

QUILL_TEST_MAIN(TestCustomers)
#include "tst_customers.moc"
