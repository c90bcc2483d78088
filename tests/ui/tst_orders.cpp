/*
 * Drives the order list, the order card and the windows around them by clicks, keys and picks
 * against a test database, then compares what the windows show with what the tables hold. A
 * typical test inserts rows by SQL, queues answers on a ScriptedAsker, opens a list window and
 * works on the card inside a WhenModal handler. The handler is set up before the action that opens
 * the card, because it must have run by the time that action returns. A failed check inside a
 * handler or helper leaves only that function, so the callers also check that the handler ran.
 */
#include "Editors.h"
#include "GridFooter.h"
#include "GridModel.h"
#include "GridView.h"
#include "OrderLinePicker.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uAutoFM.h"
#include "uCustDialogFM.h"
#include "uCustFM.h"
#include "uDataDM.h"
#include "uGridFrame.h"
#include "uMaterialsFM.h"
#include "uOrdMatCardFM.h"
#include "uOrdServCardFM.h"
#include "uOrderDocuments.h"
#include "uOrderFM.h"
#include "uOrdersCardFM.h"
#include "uPaymentFM.h"
#include "uSalaryCardFM.h"
#include "uSalaryFM.h"
#include "uSelectPrintDocFM.h"
#include "uServicesFM.h"

#include <QAbstractItemDelegate>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;
using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

using quill::test::columnTexts;

namespace {

// Whole seconds in the form the SQL texts below put between quotes; milliseconds are dropped.
QString stamp(const QDateTime &t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// An order numbered num, created at created, in the state, for the vehicle of the plate.
void addOrder(UiDatabase &db, const QString &num, const QDateTime &created, int state = 2,
              const QString &reg = {}, int del = 0)
{
    // The vehicle is added only when its plate is new, so two orders given the same plate share
    // one vehicle, as B-now and C-closed do in listFilters. A second row with that plate would
    // also make the subselect below return two values and fail.
    if (!reg.isEmpty() && db.count(QStringLiteral("AUTO"), QStringLiteral("REG = '%1'").arg(reg)) == 0)
        db.exec(QStringLiteral("insert into AUTO (MARK, REG) values ((select ID from MARK where MARKNAME = "
                               "'Volkswagen'), '%1')")
                    .arg(reg));
    // The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the number cannot
    // be taken for a later place. The remaining calls each fill the lowest number still left.
    db.exec(
        QStringLiteral("insert into ORDERS (NUM, CREATE_DATE, IDSTATUS, IDAUTO, DEL) values ('%1', '%2', %3, "
                       "(select ID from AUTO where REG = '%4'), %5)")
            .arg(num, stamp(created))
            .arg(state)
            .arg(reg)
            .arg(del));
}

// Money as the tests write it: the group separator (a no-break space in some locales) as a space.
QString plain(QString text)
{
    return text.replace(QChar(0xA0), u' ');
}

// The column's texts with plain spaces, so that an expected "1 000,00" matches whichever space the
// locale puts between the groups.
QStringList money(TGridFrame *frame, const char *field)
{
    QStringList out;
    for (const QString &t : columnTexts(frame, field))
        out.append(plain(t));
    return out;
}

// The list is taken by value, so the caller's own stays as it was. Sorting lets a test compare
// which rows are shown without depending on the order the window shows them in.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// Chooses the entry of the text as the user would.
void choose(quill::ui::LookupCombo *combo, const QString &text)
{
    // findText gives -1 for a text that is not there, and entry 0 is the blank one, so a usable
    // index is above 0. setCurrentIndex does not emit activated, which Qt keeps for the user's own
    // choice; it is emitted by hand so that whatever listens to it runs as well.
    const int index = combo->findText(text, Qt::MatchExactly);
    QVERIFY2(index > 0, qPrintable(text));
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Relies on the card's naming: a group box called after the field, and inside it the editor called
// TCX plus that name. The result is null when the box is absent or when the editor is of another
// type than T.
template <class T> T *editorOf(QWidget *card, const QString &field)
{
    auto *box = card->findChild<QGroupBox *>(field);
    return box ? box->findChild<T *>(QStringLiteral("TCX") + field) : nullptr;
}

// The card of the order numbered num, opened for editing from the list; work runs on it
// while it is shown, then the card is cancelled unless work closed it.
void editOrder(TOrderFM *list, const QString &num, const std::function<void(TOrdersCardFM *)> &work)
{
    // The edit action opens the list's current row, so the order has to be made current first.
    QVERIFY(list->frmOrders->dataset()->locate(u"NUM", num));
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TOrdersCardFM *>(w);
        QVERIFY(card);
        work(card);
        // work may have closed the card by itself with ClickOK; only a card still open without a
        // result is cancelled. When work has changed the order's own fields, this cancel can bring
        // up the question about saving, so such tests queue an answer for it.
        if (card->isVisible() && card->ModalResult() == TfmDialog::mrNone)
            card->ClickCancel();
    });
    list->frmOrders->actEdit->trigger();
    QVERIFY(edit.ran());
}

// Adds an order through the list as staff do; work runs on the new order's card while it is
// shown and closes it.
void newOrder(TOrderFM *list, const std::function<void(TOrdersCardFM *)> &work)
{
    // Unlike editOrder, nothing here closes the card afterwards. A work function that returns with
    // the card open leaves the dialog waiting.
    WhenModal add([&](QWidget *w) {
        auto *card = qobject_cast<TOrdersCardFM *>(w);
        QVERIFY(card);
        work(card);
    });
    list->frmOrders->actAdd->trigger();
    QVERIFY(add.ran());
}

// Picks the customer of the name through the card's customer field, as staff do.
void pickCustomer(TOrdersCardFM *card, const QString &name)
{
    // The picker opens on top of the card, so this handler is nested inside the card's own. It has
    // to exist before ButtonClick is emitted, for the same reason as the outer one.
    WhenModal pick([&](QWidget *w) {
        auto *picker = qobject_cast<TCustDialogFM *>(w);
        QVERIFY(picker && picker->frmCust->dataset()->locate(u"CUSTNAME", name));
        picker->ClickOK();
    });
    emit editorOf<quill::ui::ButtonEdit>(card, QStringLiteral("DLG_IDCUST"))->ButtonClick();
    QVERIFY(pick.ran());
    // press() sends its key to the application's focus widget, and there is none without an active
    // window. Waiting here keeps the next key from going to the card instead of the field.
    card->activateWindow(); // as the desktop gives the keys back to the card
    QVERIFY(QTest::qWaitForWindowActive(card));
}

// Presses a key where the card's focus is, as a person does.
void press(TOrdersCardFM *card, Qt::Key key)
{
    // When the focus is nowhere, or in another window such as the list behind, the key goes to the
    // card itself, so an Escape still reaches it.
    QWidget *focus = QApplication::focusWidget();
    QTest::keyClick(focus && card->isAncestorOf(focus) ? focus : card, key);
}

// The lookup field that shows an employee's name. It is used both for the order's line lists and
// for the salary card's debts, while columnTexts takes a narrow string and so gets the same name
// spelled out in masters().
constexpr char16_t kMaster[] = u"IDEMPL_LKP_EMPL_F_EMPLNAME";

// Sets the master of a line in the list by keys, as staff do: F2 on the line's "Мастер" cell,
// the first letters of the name, then the key that ends the edit. False, before the key that
// would open the line's card instead, when the cell takes no edit or gives up its editor early.
bool keyMaster(TGridFrame *lines, int row, const QString &typed, Qt::Key end = Qt::Key_Return)
{
    const QModelIndex cell = lines->Model->index(row, lines->Model->columnOfField(kMaster));
    // A cell that is not editable ends the helper before F2 is sent, so a test can tell a refused
    // edit from one that went wrong later.
    if (!(lines->Model->flags(cell) & Qt::ItemIsEditable))
        return false;
    lines->GridView->setFocus();
    // F2 edits the view's current cell, so the cell is made current and the view given the focus
    // before the key.
    lines->GridView->setCurrentIndex(cell);
    QTest::keyClick(lines->GridView, Qt::Key_F2);
    // While a cell is being edited indexWidget returns its editor. A null result means that no
    // editor opened or that it is not a lookup combo.
    auto *combo = qobject_cast<quill::ui::LookupCombo *>(lines->GridView->indexWidget(cell));
    if (!combo)
        return false;
    quill::test::typeText(combo, typed);
    // Typing may have closed the editor. Only the pointers are compared, so the combo is not
    // touched if it is already gone; sending the ending key to it would be wrong then.
    if (lines->GridView->indexWidget(cell) != combo)
        return false;
    QTest::keyClick(combo, end);
    QCoreApplication::processEvents(); // the stored line read back
    return true;
}

// The masters' names of a list's lines, in the order of the list.
QStringList masters(TGridFrame *lines)
{
    return columnTexts(lines, "IDEMPL_LKP_EMPL_F_EMPLNAME");
}

// Petrov's Skoda Fabia А123ВС69, engine and colour known, and his order OLD of ten days ago,
// closed, with one service: what a second order of the same vehicle must leave as it is.
struct StoredVehicle
{
    // The parts are stored in the order their references need: the customer and the vehicle, then
    // the order, the service and the line. The order is in state 5 while its line goes in and gets
    // state 6 last.
    explicit StoredVehicle(UiDatabase &db) : db(db)
    {
        db.exec(QStringLiteral(
            "insert into CUST (CUSTNAME, MOBI_PHONE, ADDRESS) values ('Петров Иван', '222-22', 'Тверь')"));
        db.exec(QStringLiteral(
            "insert into AUTO (TYPE, MARK, MODNAME, REG, AYEAR, VIN, DRIVE, COLNAME) values ((select ID from "
            "ATYPE where ATYPENAME = 'Легковой'), (select ID from MARK where MARKNAME = 'Skoda'), (select ID "
            "from MODEL where MODNAME = 'Fabia'), 'А123ВС69', (select ID from AYEAR where AYEARNAME = "
            "'2015'), 'TMBZZZ5J0F1234567', '1.6 MPI', 'Серебристый')"));
        id = db.scalar(QStringLiteral("select ID from AUTO where REG = 'А123ВС69'")).toInt();
        db.exec(
            QStringLiteral("insert into ORDERS (NUM, CREATE_DATE, IDSTATUS, IDCUST, IDAUTO) values ('OLD', "
                           "'%1', 5, (select ID from CUST where CUSTNAME = 'Петров Иван'), %2)")
                .arg(stamp(QDateTime::currentDateTime().addDays(-10)))
                .arg(id));
        // The line below picks its service by a subselect without a condition, so this must be the
        // one row in SERV. A test that adds services of its own has to do so after this
        // constructor.
        db.exec(QStringLiteral("insert into SERV (SERVNAME, HOURS, COST) values ('Замена масла', 1, 800)"));
        db.exec(QStringLiteral("insert into ORDSERV (IDORDER, IDSERV, OHOURS) values ((select ID from ORDERS "
                               "where NUM = 'OLD'), (select ID from SERV), 1)"));
        db.exec(QStringLiteral("update ORDERS set IDSTATUS = 6 where NUM = 'OLD'")); // once its line is in
    }
    // The vehicle's columns as stored, for comparing before and after a test's work. If the
    // vehicle no longer exists the result is an empty list, which differs from any earlier
    // reading.
    QVariantList row() const
    {
        return db.dm()
            .pFIBDatabaseMain
            .query(QStringLiteral(
                       "select TYPE, MARK, MODNAME, REG, AYEAR, VIN, DRIVE, COLNAME from AUTO where ID = %1")
                       .arg(id))
            .value(0);
    }
    // Held by reference: the database must outlive the fixture, so it is declared before it in
    // each test.
    UiDatabase &db;
    int id = 0;
};

// Sets the right of role 2 on the place of the rights list.
void setRight(UiDatabase &db, const char *place, int right)
{
    // Works whether or not the role already has a row for the place, since the match is on role
    // and action. In the tests below 2 lets a role view, 3 lets it change rows and 4 is full
    // access.
    db.exec(QStringLiteral("update or insert into ROLES_ACTIONS (ID_ROLE, ID_ACTION, ID_RIGHTS) values (2, "
                           "(select ID from ACTIONS where TACTION = '%1'), %2) matching (ID_ROLE, ID_ACTION)")
                .arg(QString::fromLatin1(place))
                .arg(right));
}

// A service "Диагностика" at 1000 for one standard hour, a material "Фильтр" at 200 with 10
// in stock, an employee, and the order Z-1 with lines as asked.
struct LinesFixture
{
    // Leaves the order open, in addOrder's default state 2, and without a vehicle. No line is
    // added here, so a test sees only the lines it asks for.
    explicit LinesFixture(UiDatabase &db) : db(db)
    {
        addOrder(db, QStringLiteral("Z-1"), QDateTime::currentDateTime().addDays(-1));
        order = db.scalar(QStringLiteral("select ID from ORDERS where NUM = 'Z-1'")).toInt();
        db.exec(QStringLiteral("insert into SERV (SERVNAME, HOURS, COST) values ('Диагностика', 1, 1000)"));
        db.exec(QStringLiteral("insert into SERV (SERVNAME, HOURS, COST) values ('Мойка', 1, 500)"));
        db.exec(QStringLiteral("insert into EMPLS (EMPLNAME) values ('Петров')"));
        // Read while Петров is the only employee; with a second one this query would no longer
        // single him out.
        petrov = db.scalar(QStringLiteral("select ID from EMPLS")).toInt();
        for (const char *name : {"Фильтр", "Масло", "Свеча", "Ремень"})
            db.exec(QStringLiteral("insert into MAT (MATNAME, QUANTITY, COST) values ('%1', 10, 200)")
                        .arg(QString::fromUtf8(name)));
    }
    // One hour at the service's cost, less the discount in percent: "Мойка" at 500 with 10 gives
    // 450,00. The line has no master.
    void addService(const char *name, double discount = 0)
    {
        db.exec(
            QStringLiteral("insert into ORDSERV (IDORDER, IDSERV, OHOURS, DISCOUNT) values (%1, (select ID "
                           "from SERV where SERVNAME = '%2'), 1, %3)")
                .arg(order)
                .arg(QString::fromUtf8(name))
                .arg(discount));
    }
    // The master is taken by a subselect over all of EMPLS, which must return one row, so material
    // lines have to be added before addSidorov(). The sum is count times 200 less the discount: 2
    // units at 5 percent give 380,00.
    void addMaterial(const char *name, int count, double discount)
    {
        db.exec(QStringLiteral(
                    "insert into ORDMAT (IDORDER, IDMAT, OCNT, DISCOUNT, IDEMPL) values (%1, (select ID "
                    "from MAT where MATNAME = '%2'), %3, %4, (select ID from EMPLS))")
                    .arg(order)
                    .arg(QString::fromUtf8(name))
                    .arg(count)
                    .arg(discount));
    }
    // A second master, Сидоров.
    int addSidorov()
    {
        db.exec(QStringLiteral("insert into EMPLS (EMPLNAME) values ('Сидоров')"));
        return db.scalar(QStringLiteral("select ID from EMPLS where EMPLNAME = 'Сидоров'")).toInt();
    }
    // The masters of the order's lines of a table (ORDSERV, ORDMAT) in the order they were added.
    QVariantList mastersOf(const char *table) const
    {
        // Ordered by ID, so the first value belongs to the line added first. A line without a
        // master contributes a null value and not a gap, which keeps the positions in step with
        // the lines.
        QVariantList out;
        for (const QVariantList &row : db.dm().pFIBDatabaseMain.query(
                 QStringLiteral("select IDEMPL from %1 where IDORDER = %2 order by ID")
                     .arg(QString::fromLatin1(table))
                     .arg(order)))
            out.append(row.value(0));
        return out;
    }
    UiDatabase &db;
    int order = 0;
    int petrov = 0;
};

} // namespace

// Qt Test runs each private slot as a test, once for each row of its _data slot, and calls
// cleanup() after each of those runs. cleanup() also takes care of windows left behind when a
// failed check ends a test before its own delete.
class TestOrders : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void listFilters_data();
    void listFilters();
    void vehicleFilterRecord();
    void filterTextFitsItsParameter();
    void cardSavesOnlyWithAKeyField_data();
    void cardSavesOnlyWithAKeyField();
    void plateBringsTheStoredVehicle_data();
    void plateBringsTheStoredVehicle();
    void sharedPlateIsRefused();
    void closingANewOrder_data();
    void closingANewOrder();
    void typedMakeNeedsTheRightToAdd_data();
    void typedMakeNeedsTheRightToAdd();
    void stateStampsTheStatusDate();
    void hoursEditedInTheGrid_data();
    void hoursEditedInTheGrid();
    void materialQuantityTypedInTheGrid_data();
    void materialQuantityTypedInTheGrid();
    void bulkDiscount_data();
    void bulkDiscount();
    void bulkButtonsFollowTheRightOnLines_data();
    void bulkButtonsFollowTheRightOnLines();
    void severalMaterialsAtOnce_data();
    void severalMaterialsAtOnce();
    void serviceLinePickedFromTheWholeCatalogue();
    void printChoice();
    void modelsFollowTheMake();
    void pickerStartsOnACustomer();
    void cardsStartInTheirFirstEditor_data();
    void cardsStartInTheirFirstEditor();
    void masterOfEachLineInTheLists_data();
    void masterOfEachLineInTheLists();
    void masterInTheLineCards_data();
    void masterInTheLineCards();
    void mastersEarnTheirOwnLines();
};

void TestOrders::modelsFollowTheMake()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    StoredVehicle vehicle(db); // a Skoda Fabia
    // The models are stored with a name alone. What ties a model to a make is a vehicle that has
    // both, so the two AUTO rows below are what makes "Рапид-Т" a Skoda model and "Сенс-Т" one of
    // the new make.
    db.exec(QStringLiteral("insert into MARK (MARKNAME) values ('Заз-Т')"));
    for (const char *name : {"Рапид-Т", "Сенс-Т"})
        db.exec(QStringLiteral("insert into MODEL (MODNAME) values ('%1')").arg(QString::fromUtf8(name)));
    db.exec(
        QStringLiteral("insert into AUTO (MARK, MODNAME, REG) values ((select ID from MARK where MARKNAME = "
                       "'Skoda'), (select ID from MODEL where MODNAME = 'Рапид-Т'), 'В222ВВ69')"));
    db.exec(
        QStringLiteral("insert into AUTO (MARK, MODNAME, REG) values ((select ID from MARK where MARKNAME = "
                       "'Заз-Т'), (select ID from MODEL where MODNAME = 'Сенс-Т'), 'С333СС69')"));
    // Starts at 1 to leave out the blank entry that stands for no choice.
    const auto offered = [](quill::ui::LookupCombo *combo) {
        QStringList out;
        for (int i = 1; i < combo->count(); ++i)
            out.append(combo->itemText(i));
        return out;
    };
    ScriptedAsker asker;
    asker.queue(false); // "Данные были изменены. Сохранить?": the make only tried out
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    editOrder(list, QStringLiteral("OLD"), [&](TOrdersCardFM *card) {
        auto *make = editorOf<quill::ui::LookupCombo>(card, QStringLiteral("MARK_LKP_MARK_F_MARKNAME"));
        auto *model = editorOf<quill::ui::LookupCombo>(card, QStringLiteral("MODEL_LKP_MODEL_F_MODNAME"));
        QVERIFY(make && model);
        QCOMPARE(make->currentText(), QStringLiteral("Skoda"));
        QCOMPARE(model->currentText(), QStringLiteral("Fabia"));
        // Skoda has "Fabia" from the stored vehicle and "Рапид-Т" from the one added above, and
        // "Сенс-Т" belongs to the other make only.
        QStringList models = offered(model);
        QVERIFY2(models.contains(u"Рапид-Т"_qs) && !models.contains(u"Сенс-Т"_qs),
                 qPrintable(models.join(u',')));
        // Another make: its models, and the stored one, which stays chosen.
        choose(make, QStringLiteral("Заз-Т"));
        // The entries are read again after each change of make, because the earlier list is a
        // copy.
        models = offered(model);
        QVERIFY2(models.contains(u"Сенс-Т"_qs) && !models.contains(u"Рапид-Т"_qs),
                 qPrintable(models.join(u',')));
        // No vehicle of the new make is a "Fabia". The entry is offered because it is the model
        // the vehicle has, so trying out another make does not empty the field.
        QVERIFY(models.contains(u"Fabia"_qs));
        QCOMPARE(model->currentText(), QStringLiteral("Fabia"));
        // No make: every model.
        make->setCurrentIndex(0);
        // choose() refuses entry 0, so clearing the make takes these two steps by hand, including
        // the signal that setCurrentIndex leaves out.
        emit make->activated(0);
        models = offered(model);
        QVERIFY(models.contains(u"Сенс-Т"_qs) && models.contains(u"Рапид-Т"_qs));
    });
}

void TestOrders::pickerStartsOnACustomer()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral("insert into CUST (CUSTNAME) values ('Яковлев Пётр')"));
    db.exec(QStringLiteral("insert into CUST (CUSTNAME) values ('Борисов Олег')"));
    // The picker is made directly and run by Execute() at the end, so no list window is needed.
    // The handler has to be in place before that call.
    TCustDialogFM picker;
    // Set at the end of the handler. A failed check returns from the handler early, and the flag
    // then stays false for the check after Execute().
    bool shown = false;
    WhenModal look([&](QWidget *w) {
        auto *dialog = qobject_cast<TCustDialogFM *>(w);
        QVERIFY(dialog);
        // The rows may arrive after the dialog is shown, so the test waits until the list is open
        // and has a current row before it reads the ID.
        QTRY_VERIFY(dialog->frmCust->dataset()->isOpen() && !dialog->frmCust->dataset()->eof());
        QVERIFY(dialog->frmCust->dataset()->value(u"ID").toInt() != TCustDialogFM::kShopRowID);
        // Sorted by name, the shop's row first: still a customer is current.
        auto *header = dialog->frmCust->GridView->horizontalHeader();
        const int name = dialog->frmCust->Model->columnOfField(u"CUSTNAME");
        header->setSortIndicator(name, Qt::DescendingOrder);
        // Both customers' names contain this letter, so the filter leaves customers to stand on;
        // the check after it is about which row becomes current when the list is filled again.
        quill::test::typeText(dialog->edClientName, QStringLiteral("о"));
        // Typing starts a timer, and the list is filtered when it runs out. Reading the current
        // row earlier would test the state before the filter.
        QTRY_VERIFY(!dialog->tmrFilter->isActive());
        QVERIFY(dialog->frmCust->dataset()->value(u"ID").toInt() != TCustDialogFM::kShopRowID);
        shown = true;
        dialog->ClickCancel();
    });
    picker.Execute();
    QVERIFY(shown);
}

void TestOrders::cardsStartInTheirFirstEditor_data()
{
    // Three columns steer one test body: the window and the row decide how the card is opened, and
    // the last is the object name of the editor expected to have the focus. The names are not
    // uniform: the vehicle card has TCX at the end, the others at the start.
    QTest::addColumn<QString>("window"); // the list window the card opens from
    QTest::addColumn<QString>("row");    // the row edited; empty: a new one
    QTest::addColumn<QString>("first");  // the editor of the card's first field
    const QString order = QStringLiteral("order"), customer = QStringLiteral("customer"),
                  vehicle = QStringLiteral("vehicle"), service = QStringLiteral("service");
    QTest::newRow("new order") << order << QString() << QStringLiteral("TCXNUM");
    // The stored order is closed: its comment is all a person may still change.
    QTest::newRow("closed order edited") << order << QStringLiteral("OLD") << QStringLiteral("TCXCOMMENT");
    QTest::newRow("new customer") << customer << QString() << QStringLiteral("TCXCUSTNAME");
    QTest::newRow("customer edited") << customer << QStringLiteral("Петров Иван")
                                     << QStringLiteral("TCXCUSTNAME");
    QTest::newRow("new vehicle") << vehicle << QString()
                                 << QStringLiteral("IDTYPE_LKP_ATYPE_F_ATYPENAME_TCX");
    QTest::newRow("vehicle edited") << vehicle << QStringLiteral("А123ВС69")
                                    << QStringLiteral("IDTYPE_LKP_ATYPE_F_ATYPENAME_TCX");
    QTest::newRow("new material") << QStringLiteral("material") << QString()
                                  << QStringLiteral("TCXIDCMAT_LKP_CMAT_F_CMATNAME");
    QTest::newRow("new service") << service << QString()
                                 << QStringLiteral("TCXIDCSERV_LKP_CSERV_F_CSERVNAME");
    QTest::newRow("service edited") << service << QStringLiteral("Замена масла")
                                    << QStringLiteral("TCXIDCSERV_LKP_CSERV_F_CSERVNAME");
    QTest::newRow("new payment") << QStringLiteral("payment") << QString() << QStringLiteral("TCXPAYNUM");
}

void TestOrders::cardsStartInTheirFirstEditor()
{
    QFETCH(QString, window);
    QFETCH(QString, row);
    QFETCH(QString, first);
    UiDatabase db(UiDatabase::Scripts::Carried);
    StoredVehicle vehicle(db);
    ScriptedAsker asker;
    asker.queue(false); // "Данные были изменены. Сохранить?" after what was typed: "Нет"
    // Held as the common base of the list windows, so the rest of the test does not depend on
    // which one was made.
    QPointer<quill::ui::ListWindow> list;
    // Stays empty for materials and payments, whose rows here only open a new card; a row that
    // edits one of them needs its key set in the branch below.
    QString key; // the list's field the row is found by
    if (window == u"order") {
        list = TfmBase::Create<TOrderFM>(nullptr);
        key = QStringLiteral("NUM");
    } else if (window == u"customer") {
        list = TfmBase::Create<TCustFM>(nullptr);
        key = QStringLiteral("CUSTNAME");
    } else if (window == u"vehicle") {
        list = TfmBase::Create<TAutoFM>(nullptr);
        key = QStringLiteral("REG");
    } else if (window == u"material") {
        list = TfmBase::Create<TMaterialsFM>(nullptr);
    } else if (window == u"service") {
        list = TfmBase::Create<TServicesFM>(nullptr);
        key = QStringLiteral("SERVNAME");
    } else if (window == u"payment") {
        list = TfmBase::Create<TPaymentFM>(nullptr);
    }
    // A window name that no branch knows leaves the pointer null and is caught here.
    QVERIFY(list);
    // Declared after the database, so on leaving the test the list is deleted first, while its
    // database still exists.
    auto cleanup = qScopeGuard([&] { delete list.data(); });
    TGridFrame *frame = list->frame();
    QTRY_VERIFY(frame->dataset()->isOpen());
    if (!row.isEmpty())
        QVERIFY(frame->dataset()->locate(key, row));
    WhenModal look([&](QWidget *w) {
        auto *card = qobject_cast<TCustomDictFM *>(w);
        QVERIFY(card);
        // Closes the card on every way out of the handler, including a failed check, so that the
        // action that opened it can return.
        const auto close = qScopeGuard([card] {
            if (card->isVisible() && card->ModalResult() == TfmDialog::mrNone)
                card->ClickCancel();
        });
        // Once the card is shown the cursor is in its first field: the editor of that field,
        // or the line edit of an editable combo there.
        QWidget *editor = card->findChild<QWidget *>(first);
        QVERIFY2(editor, qPrintable(first));
        // Climbs from the focused widget through its parents and stops at the card, so the focus
        // may be in the editor itself or in a part of it.
        const auto inEditor = [&] {
            for (QWidget *w = QApplication::focusWidget(); w && w != card; w = w->parentWidget())
                if (w == editor)
                    return true;
            return false;
        };
        // The focus may be set only after the card is shown, so the check is repeated for up to a
        // second. On failure the message names the widget that had the focus instead.
        QTRY_VERIFY2_WITH_TIMEOUT(inEditor(),
                                  qPrintable(QApplication::focusWidget()
                                                 ? QApplication::focusWidget()->objectName()
                                                 : QStringLiteral("none")),
                                  1000);
        QVERIFY(!qobject_cast<QAbstractButton *>(QApplication::focusWidget()));
        // No parent of the focused widget up to the card may be a grid frame, so a cursor that
        // starts in one of the card's lists fails.
        for (QWidget *w = QApplication::focusWidget(); w && w != card; w = w->parentWidget())
            QVERIFY(!qobject_cast<TGridFrame *>(w));
    });
    (row.isEmpty() ? frame->actAdd : frame->actEdit)->trigger();
    QVERIFY(look.ran());
}

void TestOrders::listFilters_data()
{
    QTest::addColumn<QString>("filter"); // what is set: "", "state:<name>", "num:", "reg:", "deleted"
    QTest::addColumn<QStringList>("expected");
    // Opening shows the live orders from the start of the day 30 days ago to the end of today.
    QTest::newRow("last-30-days") << QString()
                                  << QStringList{QStringLiteral("A-30"), QStringLiteral("B-now"),
                                                 QStringLiteral("C-closed"), QStringLiteral("D-late")};
    // The filter entry takes in several states: of the orders in the period those in states 1, 2
    // and 5 are expected and the one in state 6 is not. The names are in sorted order because the
    // test sorts what it reads.
    QTest::newRow("active") << QStringLiteral("state:-Активен-")
                            << QStringList{QStringLiteral("A-30"), QStringLiteral("B-now"),
                                           QStringLiteral("D-late")};
    QTest::newRow("closed") << QStringLiteral("state:Закрыт") << QStringList{QStringLiteral("C-closed")};
    // Only "B-now" has this text, and has it in the middle, so the filter must look inside the
    // number and not just at its start. The plate row does the same with "777" in "K777MM".
    QTest::newRow("number") << QStringLiteral("num:-n") << QStringList{QStringLiteral("B-now")};
    QTest::newRow("plate") << QStringLiteral("reg:777")
                           << QStringList{QStringLiteral("B-now"), QStringLiteral("C-closed")};
    QTest::newRow("deleted") << QStringLiteral("deleted") << QStringList{QStringLiteral("E-deleted")};
}

void TestOrders::listFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    UiDatabase db(UiDatabase::Scripts::Carried);
    // The clock is read once and the date taken from that reading, so the orders' dates agree with
    // each other.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    // The period's lower edge lies between this order and the next: 00:05 on the day 30 days back
    // is in, 23:50 on the day before is out, though they are only 15 minutes apart.
    addOrder(db, QStringLiteral("A-30"), QDateTime(today.addDays(-30), QTime(0, 5)), 1,
             QStringLiteral("A123BC"));
    addOrder(db, QStringLiteral("O-31"), QDateTime(today.addDays(-31), QTime(23, 50)), 2);
    addOrder(db, QStringLiteral("B-now"), now, 2, QStringLiteral("K777MM"));
    addOrder(db, QStringLiteral("C-closed"), now.addDays(-2), 6, QStringLiteral("K777MM"));
    // Later than the present moment for most of the day and still expected, which shows that the
    // period runs to the end of today and not to now.
    addOrder(db, QStringLiteral("D-late"), QDateTime(today, QTime(23, 59)), 5, QStringLiteral("A123BC"));
    addOrder(db, QStringLiteral("E-deleted"), now.addDays(-3), 3, {}, 1);
    RecordedMessages messages;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    QCOMPARE(list->deUp->date(), today.addDays(-30));
    QCOMPARE(list->deTo->date(), today);
    // Entry 0 is the blank one, so the entry for active orders is the first real choice.
    QCOMPARE(list->lcbOStateMain->itemText(1), QStringLiteral("-Активен-"));

    // The number passed to mid() is the length of the prefix: 6 for "state:", 4 for "num:" and
    // "reg:".
    if (filter.startsWith(u"state:"))
        choose(list->lcbOStateMain, filter.mid(6));
    else if (filter.startsWith(u"num:"))
        quill::test::typeText(list->edNum, filter.mid(4));
    else if (filter.startsWith(u"reg:"))
        quill::test::typeText(list->edReg, filter.mid(4));
    else if (filter == u"deleted")
        list->cbDel->click();
    // Repeated until it holds, because the text filters take effect only after a short delay.
    QTRY_COMPARE(sorted(columnTexts(list->frmOrders, "NUM")), expected);
    QCOMPARE(messages.texts(), QStringList{});
    if (filter.isEmpty()) {
        list->resize(1200, 600); // as in the main window's work area
        QVERIFY(list->grab().save(quill::test::screenshotFolder() + QStringLiteral("/order-list.png")));
    }
    delete list;
}

void TestOrders::vehicleFilterRecord()
{
    // A vehicle's orders: every date up to now, its plate, the other filters cleared, live orders.
    UiDatabase db(UiDatabase::Scripts::Carried);
    // Three years back lies well outside the 30 days the list opens with, so this order shows only
    // if the record's missing start opens the period.
    addOrder(db, QStringLiteral("OLD"), QDateTime::currentDateTime().addYears(-3), 6,
             QStringLiteral("A123BC"));
    addOrder(db, QStringLiteral("NEW"), QDateTime::currentDateTime().addDays(-1), 2,
             QStringLiteral("A123BC"));
    addOrder(db, QStringLiteral("OTHER"), QDateTime::currentDateTime().addDays(-1), 2,
             QStringLiteral("K777MM"));
    RecordedMessages messages;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    // State, number and deleted mark are set beforehand so that there is something for ApplyFilter
    // to clear; on a fresh list the checks below would hold without it.
    choose(list->lcbOStateMain, QStringLiteral("В работе"));
    quill::test::typeText(list->edNum, QStringLiteral("OTH"));
    list->cbDel->click();
    // The typed number's timer must have run out, or it could filter the list again after the
    // record is applied.
    QTRY_VERIFY(!list->tmrFilter->isActive());

    TFilterOrder filter; // as the vehicle window sends it: no period start
    filter.deTo = QDateTime::currentDateTime();
    filter.Reg = QStringLiteral("A123BC");
    list->ApplyFilter(filter);
    // A record without a start sets the editor to 30 December 1899, which lies before both orders
    // of the vehicle. The end comes from the record as today's date.
    QCOMPARE(list->deUp->date(), QDate(1899, 12, 30));
    QCOMPARE(list->deTo->date(), QDate::currentDate());
    QCOMPARE(list->edReg->text(), QStringLiteral("A123BC"));
    QCOMPARE(list->edNum->text(), QString());
    QVERIFY(list->lcbOStateMain->keyValue().isNull());
    QVERIFY(!list->cbDel->isChecked());
    // "OTHER" is within the period and live, so it is the plate alone that keeps it out.
    QTRY_COMPARE(sorted(columnTexts(list->frmOrders, "NUM")),
                 (QStringList{QStringLiteral("NEW"), QStringLiteral("OLD")}));
    QCOMPARE(messages.texts(), QStringList{});
    delete list;
}

void TestOrders::filterTextFitsItsParameter()
{
    // The number and plate patterns are VARCHAR(32) with their two percent signs: typing more
    // never makes the refresh fail.
    UiDatabase db(UiDatabase::Scripts::Carried);
    addOrder(db, QStringLiteral("Z-1"), QDateTime::currentDateTime(), 2, QStringLiteral("A123BC"));
    RecordedMessages messages;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    for (QLineEdit *editor : {list->edNum, list->edReg}) {
        // Forty characters are typed and thirty stay: with a percent sign on each side they make
        // exactly the 32 the parameter holds.
        quill::test::typeText(editor, QString(40, QLatin1Char('9')));
        QCOMPARE(editor->text().size(), 30);
        QTRY_VERIFY(!list->tmrFilter->isActive());
        // No order has thirty nines in its number or plate, so a refresh that worked shows no
        // rows. Waiting for the timer first makes sure the refresh has taken place.
        QCOMPARE(list->frmOrders->Model->rowCount(), 0);
        editor->clear();
    }
    QTRY_COMPARE(list->frmOrders->Model->rowCount(), 1);
    // The refused keystrokes are hinted at, naming each filter's limit; nothing else is said.
    const QStringList said = messages.texts();
    // Compared as sets because several keystrokes are refused in each field and the same hint may
    // be recorded more than once.
    QCOMPARE(QSet<QString>(said.begin(), said.end()),
             (QSet<QString>{QStringLiteral("Фильтр «№ пп»: не более 30 символов"),
                            QStringLiteral("Фильтр «Госномер»: не более 30 символов")}));
    delete list;
}

void TestOrders::cardSavesOnlyWithAKeyField_data()
{
    QTest::addColumn<QString>("field"); // the one key field typed into; none when empty
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("saved");
    // The row in which no key field is filled: the card must stay open on OK. In the other rows
    // one filled key field is enough.
    QTest::newRow("none") << QString() << QString() << false;
    QTest::newRow("number") << QStringLiteral("NUM") << QStringLiteral("Z-9") << true;
    QTest::newRow("plate") << QStringLiteral("REG") << QStringLiteral("E001KX") << true;
    QTest::newRow("customer") << QStringLiteral("DLG_IDCUST") << QStringLiteral("Иванов Петр") << true;
    // A make the list lacks is added to it and given to the order's vehicle.
    QTest::newRow("new-make") << QStringLiteral("MARK_LKP_MARK_F_MARKNAME") << QStringLiteral("Москвич")
                              << true;
}

void TestOrders::cardSavesOnlyWithAKeyField()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(bool, saved);
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral(
        "insert into CUST (CUSTNAME, MOBI_PHONE, ADDRESS) values ('Иванов Петр', '111-11', 'Тверь')"));
    addOrder(db, QStringLiteral("Z-1"), QDateTime::currentDateTime());
    // addOrder gives the order a number, a date and a state. They are emptied afterwards so that
    // none of them can count as the key field the card asks for.
    db.exec(QStringLiteral("update ORDERS set NUM = NULL, CREATE_DATE = NULL, IDSTATUS = NULL"));
    const int makes = db.count(QStringLiteral("MARK"));
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(false); // "Данные были изменены. Сохранить?" on the cancel of a card that stayed
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    QCOMPARE(list->frmOrders->Model->rowCount(), 1); // an order without a date passes the period

    // Both variables stand outside the handler: the second handler may run after the first has
    // returned, and its result is read after the edit action.
    bool stayed = false;
    std::unique_ptr<WhenModal> still;
    WhenModal edit([&](QWidget *w) {
        auto *card = qobject_cast<TOrdersCardFM *>(w);
        QVERIFY(card);
        // A change that is no key field. It gives each row something to save, and RETURNZP in the
        // table then tells whether OK stored the card: 1 if it did, 0 if not.
        card->cbPartsReturn->click();
        if (field == u"DLG_IDCUST") {
            WhenModal pick([&](QWidget *w) {
                auto *picker = qobject_cast<TCustDialogFM *>(w);
                QVERIFY(picker && picker->frmCust->dataset()->locate(u"CUSTNAME", text));
                picker->ClickOK();
            });
            emit editorOf<quill::ui::ButtonEdit>(card, field)->ButtonClick();
            QVERIFY(pick.ran());
            // Picking the customer fills the card's address from the customer's record at once,
            // before anything is saved.
            QCOMPARE(editorOf<QLineEdit>(card, QStringLiteral("ADDRESS"))->text(), QStringLiteral("Тверь"));
        } else if (!field.isEmpty()) {
            quill::test::retype(card, field, text);
        }
        // Only for the row that must not save. The card is expected to be still modal after
        // ClickOK, so a second handler finds it again and cancels it. It may run after this
        // function has returned, so it holds the card pointer by copy.
        if (field.isEmpty())
            still = std::make_unique<WhenModal>([&, card](QWidget *again) {
                stayed = again == card;
                static_cast<TfmDialog *>(again)->ClickCancel();
            });
        card->ClickOK();
    });
    list->frmOrders->actEdit->trigger();
    QVERIFY(edit.ran());
    // The second handler may run a little later, hence the wait. For the other rows it was never
    // created.
    if (!saved)
        QTRY_VERIFY(still && still->ran());
    QCOMPARE(stayed, !saved);
    QCOMPARE(db.scalar(QStringLiteral("select RETURNZP from ORDERS")).toInt(), saved ? 1 : 0);
    if (field == u"NUM")
        QCOMPARE(db.scalar(QStringLiteral("select NUM from ORDERS")).toString(), text);
    if (field == u"REG")
        QCOMPARE(
            db.scalar(QStringLiteral("select A.REG from ORDERS O join AUTO A on A.ID = O.IDAUTO")).toString(),
            text);
    if (field == u"DLG_IDCUST")
        QCOMPARE(db.scalar(QStringLiteral("select C.CUSTNAME from ORDERS O join CUST C on C.ID = O.IDCUST"))
                     .toString(),
                 text);
    // Exactly one make is added. The order had no vehicle before, so the join also shows that one
    // was stored and linked to it with the new make.
    if (field.startsWith(u"MARK")) {
        QCOMPARE(db.count(QStringLiteral("MARK")), makes + 1);
        QCOMPARE(db.scalar(QStringLiteral("select M.MARKNAME from ORDERS O join AUTO A on A.ID = O.IDAUTO "
                                          "join MARK M on M.ID = A.MARK"))
                     .toString(),
                 text);
    }
    QCOMPARE(messages.texts(), QStringList{});
    delete list;
}

void TestOrders::plateBringsTheStoredVehicle_data()
{
    QTest::addColumn<bool>("leave");       // the plate is left with Tab; else OK is pressed in it
    // With Tab the fields can be checked before saving. With OK pressed while the cursor is still
    // in the plate, the stored vehicle has to be found without the field being left first.
    QTest::addColumn<QString>("customer"); // picked on the card before the plate is typed
    QTest::newRow("tab") << true << QString();
    QTest::newRow("ok-in-the-plate") << false << QString();
    QTest::newRow("own-customer") << true << QStringLiteral("Сидоров Олег");
}

void TestOrders::plateBringsTheStoredVehicle()
{
    // A second order with only the plate typed takes the stored vehicle as it is: its fields
    // fill in, nothing of it is emptied, and the earlier order still shows and prints it.
    QFETCH(bool, leave);
    QFETCH(QString, customer);
    UiDatabase db(UiDatabase::Scripts::Carried);
    StoredVehicle car(db);
    db.exec(QStringLiteral("insert into CUST (CUSTNAME) values ('Сидоров Олег')"));
    // Taken before the list opens, so that the vehicle's columns can be compared value by value
    // after the second order is saved.
    const QVariantList stored = car.row();
    RecordedMessages messages;
    ScriptedAsker asker;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    newOrder(list, [&](TOrdersCardFM *card) {
        // The order of the steps matters: a customer chosen before the plate must survive it,
        // while an empty customer field takes the one from the vehicle's earlier order.
        if (!customer.isEmpty())
            pickCustomer(card, customer);
        quill::test::retype(card, QStringLiteral("REG"), QStringLiteral("А123ВС69"));
        if (leave) {
            press(card, Qt::Key_Tab);
            const QList<QPair<QString, QString>> shown{
                {QStringLiteral("TYPE_LKP_ATYPE_F_ATYPENAME"), QStringLiteral("Легковой")},
                {QStringLiteral("MARK_LKP_MARK_F_MARKNAME"), QStringLiteral("Skoda")},
                {QStringLiteral("MODEL_LKP_MODEL_F_MODNAME"), QStringLiteral("Fabia")},
                {QStringLiteral("YEAR_LKP_AYEAR_F_AYEARNAME"), QStringLiteral("2015")},
            };
            for (const auto &[field, text] : shown)
                QCOMPARE(editorOf<quill::ui::LookupCombo>(card, field)->currentText(), text);
            QCOMPARE(editorOf<QLineEdit>(card, QStringLiteral("VIN"))->text(),
                     QStringLiteral("TMBZZZ5J0F1234567"));
            QCOMPARE(editorOf<QLineEdit>(card, QStringLiteral("DLG_IDCUST"))->text(),
                     customer.isEmpty() ? QStringLiteral("Петров Иван") : customer);
            // Сидоров is stored without a phone, so his field stays empty. Петров's number here
            // would mean that the earlier customer's details had been mixed into his.
            QCOMPARE(editorOf<QLineEdit>(card, QStringLiteral("MOBI_PHONE"))->text(),
                     customer.isEmpty() ? QStringLiteral("222-22") : QString());
        }
        card->ClickOK();
    });
    QCOMPARE(messages.texts(), QStringList{});
    // Three checks make up the rule: the vehicle's columns are unchanged, no second vehicle was
    // stored, and both orders point to the same one.
    QCOMPARE(car.row(), stored);
    QCOMPARE(db.count(QStringLiteral("AUTO")), 1);
    QCOMPARE(db.count(QStringLiteral("ORDERS"), QStringLiteral("IDAUTO = %1").arg(car.id)), 2);
    // In SQL a null number is neither equal to 'OLD' nor different from it, so this also fails if
    // the new order was saved without a number.
    QCOMPARE(db.scalar(QStringLiteral("select C.CUSTNAME from ORDERS O join CUST C on C.ID = O.IDCUST "
                                      "where O.NUM <> 'OLD'"))
                 .toString(),
             customer.isEmpty() ? QStringLiteral("Петров Иван") : customer);
    QCOMPARE(db.count(QStringLiteral("CUST"),
                      QStringLiteral("CUSTNAME = 'Петров Иван' and MOBI_PHONE = '222-22'")),
             1);

    // The earlier order, as the list shows it and its request prints it.
    quill::Dataset *orders = list->frmOrders->dataset();
    QVERIFY(orders->locate(u"NUM", QStringLiteral("OLD")));
    for (const auto &[field, value] : {std::pair{u"VIN", "TMBZZZ5J0F1234567"},
                                       {u"DRIVE", "1.6 MPI"},
                                       {u"COLNAME", "Серебристый"},
                                       {u"SYS_MOD_NAME", "Fabia"}})
        QCOMPARE(orders->value(field).toString(), QString::fromUtf8(value));
    // The guard sets an empty folder again however the test ends, so the folder chosen here does
    // not carry over to later tests.
    quill::ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR));
    const auto lookupAgain = qScopeGuard([] { quill::ui::setOrderTemplateFolder(QString()); });
    QStringList opened;
    // The opener takes the place of the desktop's: it notes the file and reports success, so no
    // program is started. It refers to a local list, so the previous opener is put back right
    // after the request is made.
    const TGridFrame::UrlOpener previous = TGridFrame::setUrlOpener([&](const QUrl &url) {
        opened.append(url.toLocalFile());
        return true;
    });
    quill::ui::MakeZakaz(orders->value(u"ID").toInt(), QStringLiteral("zakaz"));
    TGridFrame::setUrlOpener(previous);
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(opened.size(), 1);
    // value(0) gives an empty name when nothing was opened, and opening the file then fails as an
    // ordinary check.
    QFile printed(opened.value(0));
    QVERIFY(printed.open(QIODevice::ReadOnly));
    const QByteArray document = printed.readAll();
    // The file is searched as raw bytes, and the three texts are plain ASCII.
    for (const char *text : {"TMBZZZ5J0F1234567", "1.6 MPI", "Fabia"})
        QVERIFY2(document.contains(text), text);
    delete list;
}

void TestOrders::sharedPlateIsRefused()
{
    // Two vehicles with one plate (as a database upgraded with them keeps them: no new one may
    // take a plate another has): neither is taken, and the refusal names both.
    UiDatabase db(UiDatabase::Scripts::Carried);
    // The trigger is switched off so that the two rows can be stored with the same normalised
    // plate written by hand, and switched on again before the list opens.
    db.exec(QStringLiteral("alter trigger NORM_AUTO inactive"));
    for (const char *make : {"Skoda", "Volkswagen"})
        db.exec(QStringLiteral(
                    "insert into AUTO (TYPE, MARK, REG, REGNORM) values ((select ID from ATYPE where "
                    "ATYPENAME = 'Легковой'), (select ID from MARK where MARKNAME = '%1'), 'К777КК69', "
                    "'К777КК69')")
                    .arg(QString::fromLatin1(make)));
    db.exec(QStringLiteral("alter trigger NORM_AUTO active"));
    // Serves twice: the IDs in column 0 go into the expected message, and the whole result is
    // compared again at the end. Ordering by ID makes both uses steady.
    const QList<QVariantList> both = db.dm().pFIBDatabaseMain.query(
        QStringLiteral("select ID, TYPE, MARK, MODNAME, AYEAR, VIN from AUTO order by ID"));
    const QString refusal =
        QStringLiteral("Госномер «К777КК69» записан у двух автомобилей: «К777КК69 Легковой Skoda» (код %1) и "
                       "«К777КК69 Легковой Volkswagen» (код %2). Исправьте госномер одного из них в "
                       "справочнике автомобилей")
            .arg(both.at(0).at(0).toInt())
            .arg(both.at(1).at(0).toInt());
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(quill::ui::Answer::No);
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    newOrder(list, [&](TOrdersCardFM *card) {
        quill::test::retype(card, QStringLiteral("REG"), QStringLiteral("К777КК69"));
        press(card, Qt::Key_Tab);
        QCOMPARE(messages.texts(), QStringList{refusal});
        // The message alone is not enough: an empty make shows that neither vehicle's fields were
        // taken over.
        QVERIFY(editorOf<quill::ui::LookupCombo>(card, QStringLiteral("MARK_LKP_MARK_F_MARKNAME"))
                    ->currentText()
                    .isEmpty());
        card->ClickOK();
        QCoreApplication::processEvents(); // the close check the button queued
        QVERIFY(card->isVisible());
        // OK looks the plate up again and refuses again, so the same text is there twice and the
        // card is still open.
        QCOMPARE(messages.texts(), (QStringList{refusal, refusal}));
        // Leaves the card for good. The plate typed counts as a change, so the question comes up
        // and takes the "No" queued above, and no order is kept.
        press(card, Qt::Key_Escape);
    });
    QCOMPARE(db.dm().pFIBDatabaseMain.query(
                 QStringLiteral("select ID, TYPE, MARK, MODNAME, AYEAR, VIN from AUTO order by ID")),
             both);
    QCOMPARE(db.count(QStringLiteral("ORDERS")), 0);
    delete list;
}

void TestOrders::closingANewOrder_data()
{
    QTest::addColumn<QString>("work"); // done on the new order: nothing, line, customer, vehicle, comment
    // As many answers as Escape presses that bring up the question. "Cancel" is followed by
    // another answer, since the card stays open and has to be closed by the next press.
    QTest::addColumn<QList<quill::ui::Answer>>("answers"); // to "Данные были изменены. Сохранить?", in turn
    QTest::addColumn<bool>("kept");
    using A = quill::ui::Answer;
    QTest::newRow("untouched") << QString() << QList<A>{} << false;
    QTest::newRow("line-no") << QStringLiteral("line") << QList<A>{A::No} << false;
    QTest::newRow("line-yes") << QStringLiteral("line") << QList<A>{A::Yes} << true;
    // Two presses: the first is answered "Cancel" and the card stays, the second "No" and the
    // order goes together with its line.
    QTest::newRow("line-stay") << QStringLiteral("line") << QList<A>{A::Cancel, A::No} << false;
    QTest::newRow("customer-no") << QStringLiteral("customer") << QList<A>{A::No} << false;
    QTest::newRow("customer-yes") << QStringLiteral("customer") << QList<A>{A::Yes} << true;
    QTest::newRow("customer-stay") << QStringLiteral("customer") << QList<A>{A::Cancel, A::Yes} << true;
    QTest::newRow("vehicle-no") << QStringLiteral("vehicle") << QList<A>{A::No} << false;
    QTest::newRow("comment-no") << QStringLiteral("comment") << QList<A>{A::No} << false;
    QTest::newRow("comment-stay") << QStringLiteral("comment") << QList<A>{A::Cancel, A::Yes} << true;
}

void TestOrders::closingANewOrder()
{
    // Esc on a new order that holds anything asks before the order and its lines go; "Отмена"
    // keeps the card open. Only an untouched new order goes without a question.
    QFETCH(QString, work);
    QFETCH(QList<quill::ui::Answer>, answers);
    QFETCH(bool, kept);
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral("insert into SERV (SERVNAME, HOURS, COST) values ('Мойка', 1, 500)"));
    db.exec(QStringLiteral("insert into CUST (CUSTNAME, MOBI_PHONE) values ('Иванов Петр', '111-11')"));
    RecordedMessages messages;
    ScriptedAsker asker;
    for (quill::ui::Answer a : answers)
        asker.queue(a);
    const QString question = QStringLiteral("Данные были изменены. Сохранить?");
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    newOrder(list, [&](TOrdersCardFM *card) {
        // The line is added through the service picker, so the new order already has a row in the
        // database before anybody decides to keep it.
        if (work == u"line") {
            WhenModal pick([&](QWidget *w) {
                auto *picker = qobject_cast<TOrdServCardFM *>(w);
                QVERIFY(picker &&
                        picker->frmServices->dataset()->locate(u"SERVNAME", QStringLiteral("Мойка")));
                picker->ClickOK();
            });
            card->frmOrdServ->actAdd->trigger();
            QVERIFY(pick.ran());
        } else if (work == u"customer") {
            pickCustomer(card, QStringLiteral("Иванов Петр"));
        } else if (work == u"vehicle") {
            quill::test::retype(card, QStringLiteral("REG"), QStringLiteral("Е001КХ69"));
        } else if (work == u"comment") {
            quill::test::typeText(editorOf<QPlainTextEdit>(card, QStringLiteral("COMMENT")),
                                  QStringLiteral("Стук справа"));
        }
        // Runs once even with no answers, so that the untouched order gets its Escape too. With
        // two answers the key is pressed twice.
        for (qsizetype i = 0; i < std::max<qsizetype>(1, answers.size()); ++i) {
            press(card, Qt::Key_Escape);
            // Waits for either outcome of this press: the card has closed, or one more question
            // was asked. On the first press, with i at 0, that means at least one question.
            QTRY_VERIFY(!card->isVisible() || asker.asked().size() > i);
            // "Отмена" keeps the card open for the next press.
            QCOMPARE(card->isVisible(), i < answers.size() && answers.at(i) == quill::ui::Answer::Cancel);
        }
    });
    // One question for each queued answer: an untouched order must ask nothing, and no press may
    // ask twice.
    QCOMPARE(asker.asked(), QStringList(answers.size(), question));
    QCOMPARE(db.count(QStringLiteral("ORDERS")), kept ? 1 : 0);
    QCOMPARE(db.count(QStringLiteral("ORDSERV")), kept && work == u"line" ? 1 : 0);
    // Holds for the vehicle row too, where the answer is "No": the plate typed there leaves no
    // vehicle behind.
    QCOMPARE(db.count(QStringLiteral("AUTO")), 0);
    if (kept && work == u"customer")
        QCOMPARE(db.scalar(QStringLiteral("select C.CUSTNAME from ORDERS O join CUST C on C.ID = O.IDCUST"))
                     .toString(),
                 QStringLiteral("Иванов Петр"));
    if (kept && work == u"comment")
        QCOMPARE(db.scalar(QStringLiteral("select COMMENT from ORDERS")).toString(),
                 QStringLiteral("Стук справа"));
    QCOMPARE(messages.texts(), QStringList{});
    delete list;
}

void TestOrders::typedMakeNeedsTheRightToAdd_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // Names the frame in the vehicle window that edits the reference list. Its right decides
    // whether the order card may add a typed text to the same list.
    QTest::addColumn<QByteArray>("place"); // of the rights list guarding the reference list
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("right");       // of role 2 there
    QTest::addColumn<QString>("refusal"); // empty: the text is added
    const QString make = QStringLiteral("MARK_LKP_MARK_F_MARKNAME");
    const QString model = QStringLiteral("MODEL_LKP_MODEL_F_MODNAME");
    // With 4 the text is added without a word. The rows with 2 and 3 are refused alike, so being
    // allowed to change entries is not enough to add one.
    QTest::newRow("make-full-access") << make << QStringLiteral("Москвич") << QByteArray("AutoFM.frmMark")
                                      << QStringLiteral("MARK") << 4 << QString();
    QTest::newRow("make-view-only")
        << make << QStringLiteral("Москвич") << QByteArray("AutoFM.frmMark") << QStringLiteral("MARK") << 2
        << QStringLiteral(
               "«Москвич» не добавлено в справочник «Марка авто»: для добавления нужно право «Полный "
               "доступ»");
    // The list's own frame adds only with full access, and so does the card.
    QTest::newRow("make-change") << make << QStringLiteral("Москвич") << QByteArray("AutoFM.frmMark")
                                 << QStringLiteral("MARK") << 3
                                 << QStringLiteral("«Москвич» не добавлено в справочник «Марка авто»: для "
                                                   "добавления нужно право «Полный доступ»");
    QTest::newRow("model-view-only")
        << model << QStringLiteral("Octavia") << QByteArray("AutoFM.frmModel") << QStringLiteral("MODEL") << 2
        << QStringLiteral(
               "«Octavia» не добавлено в справочник «Модель авто»: для добавления нужно право «Полный "
               "доступ»");
}

void TestOrders::typedMakeNeedsTheRightToAdd()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QByteArray, place);
    QFETCH(QString, table);
    QFETCH(int, right);
    QFETCH(QString, refusal);
    UiDatabase db(UiDatabase::Scripts::Carried);
    addOrder(db, QStringLiteral("Z-1"), QDateTime::currentDateTime());
    // The right and the role are both set before the list window is created, so that its windows
    // work under them from the start.
    setRight(db, place.constData(), right);
    CurrentRoleID = 2;
    const int rows = db.count(table);
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(quill::ui::Answer::No);
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    editOrder(list, QStringLiteral("Z-1"), [&](TOrdersCardFM *card) {
        quill::test::retype(card, field, text);
        press(card, Qt::Key_Tab);
        // Tab alone brings the refusal, before any attempt to save.
        QCOMPARE(messages.texts(), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
        card->ClickOK();
        QCoreApplication::processEvents(); // the close check the button queued
        // Refused, the card keeps the text and stays open: the order is not saved with the make it had.
        QCOMPARE(card->isVisible(), !refusal.isEmpty());
        // Still one message after OK: the card stays open without saying the same thing again.
        QCOMPARE(messages.count(), refusal.isEmpty() ? 0 : 1);
    });
    QCOMPARE(db.count(table), rows + (refusal.isEmpty() ? 1 : 0));
    // The name column follows the table: MARK gives MARKNAME, while MODEL is shortened and gives
    // MODNAME.
    QCOMPARE(
        db.count(table,
                 QStringLiteral("%1NAME = '%2'").arg(table == u"MARK" ? table : QStringLiteral("MOD"), text)),
        refusal.isEmpty() ? 1 : 0);
    delete list;
}

void TestOrders::stateStampsTheStatusDate()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    addOrder(db, QStringLiteral("Z-1"), QDateTime::currentDateTime().addDays(-5));
    // A date far in the past, so that a new stamp cannot be mistaken for the stored one.
    db.exec(QStringLiteral("update ORDERS set STATUS_DATE = '2020-01-01 10:00:00'"));
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(false); // the card is cancelled: nothing kept
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    // One second earlier than now, since a stored time may lack its fraction of a second.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    editOrder(list, QStringLiteral("Z-1"), [&](TOrdersCardFM *card) {
        auto *state =
            editorOf<quill::ui::LookupCombo>(card, QStringLiteral("IDSTATUS_LKP_OSTATE_F_STATENAME"));
        QVERIFY(state);
        // The list window offers this entry as a filter over several states; on the card it would
        // be no state an order can have.
        QCOMPARE(state->findText(QStringLiteral("-Активен-")), -1); // filter-only
        choose(state, QStringLiteral("Готов"));
        auto *date = editorOf<quill::ui::DateTimeEdit>(card, QStringLiteral("STATUS_DATE"));
        // An editor without seconds can show a time up to a minute back: 10:00:45 appears as
        // 10:00:00. The dataset's own value is compared without that allowance on the next line.
        QVERIFY(date->value().toDateTime() >= before.addSecs(-60)); // the editor shows minutes
        QVERIFY(card->DS->value(u"STATUS_DATE").toDateTime() >= before);
        QVERIFY(card->grab().save(quill::test::screenshotFolder() + QStringLiteral("/order-card.png")));
    });
    QCOMPARE(messages.texts(), QStringList{});
    delete list;
}

void TestOrders::hoursEditedInTheGrid_data()
{
    QTest::addColumn<int>("right"); // of the role on the services list
    QTest::addColumn<QString>("summ");
    // 3 hours times 1000 make 3 000,00; without the right the line keeps its one hour and 1
    // 000,00.
    QTest::newRow("change") << 3 << QStringLiteral("3 000,00");
    QTest::newRow("view-only") << 2 << QStringLiteral("1 000,00");
}

void TestOrders::hoursEditedInTheGrid()
{
    // 3 hours on a line of 1000 for one standard hour: the line, its footer and "К оплате"
    // show 3000; a role that may only view the lines edits nothing.
    QFETCH(int, right);
    QFETCH(QString, summ);
    UiDatabase db(UiDatabase::Scripts::Carried);
    ScriptedAsker asker;
    LinesFixture fx(db);
    fx.addService("Диагностика");
    // A role that may change orders; its right on the service lines is the row's.
    db.exec(QStringLiteral(
                "update ROLES_ACTIONS set ID_RIGHTS = %1 where ID_ROLE = 2 and ID_ACTION = (select ID from "
                "ACTIONS where TACTION = 'OrdersCardFM.frmOrdServ')")
                .arg(right));
    CurrentRoleID = 2;
    RecordedMessages messages;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    editOrder(list, QStringLiteral("Z-1"), [&](TOrdersCardFM *card) {
        TGridFrame *lines = card->frmOrdServ;
        QCOMPARE(money(lines, "SUMM"), QStringList{QStringLiteral("1 000,00")});
        const QModelIndex hours = lines->Model->index(0, lines->Model->columnOfField(u"OHOURS"));
        lines->GridView->setCurrentIndex(hours);
        lines->GridView->edit(hours);
        auto *editor = qobject_cast<QLineEdit *>(lines->GridView->indexWidget(hours));
        // An editor opens only with the right to change the lines; with 2 the pointer is null and
        // the rest of the test checks that nothing moved.
        QCOMPARE(editor != nullptr, right > 2);
        if (editor) {
            // What the delegate does on Enter: the text into the row, then the editor closed.
            editor->selectAll();
            quill::test::typeText(editor, QStringLiteral("3"));
            // The two signals have to come in this order: commitData puts the text into the model,
            // and closeEditor then ends the edit. Closed first, the editor would be gone before
            // its text was taken.
            QAbstractItemDelegate *delegate = lines->GridView->itemDelegate();
            emit delegate->commitData(editor);
            emit delegate->closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
        }
        QTRY_COMPARE(money(lines, "SUMM"), QStringList{summ});
        QCOMPARE(money(lines, "SUMM0"), QStringList{summ});
        // There is just one line and no material, so the line's sum, the list's footer and both
        // totals of the card are the same amount.
        const QString total = summ + QStringLiteral(" р.");
        QCOMPARE(plain(lines->Footer->text(QStringLiteral("SUMM"))), total);
        QCOMPARE(plain(card->TCX_SUMM_NETTO->text()), total);
        QCOMPARE(plain(card->TCX_SUMM_BRUTTO->text()), total);
    });
    // editOrder cancels the card, and the hours are stored all the same: a line edited in the list
    // is saved on its own and does not wait for the order.
    QCOMPARE(db.scalar(QStringLiteral("select OHOURS from ORDSERV")).toDouble(), right > 2 ? 3.0 : 1.0);
    QCOMPARE(asker.asked(), QStringList{}); // the order's own row was never touched
    QCOMPARE(messages.texts(), QStringList{});
    delete list;
}

void TestOrders::materialQuantityTypedInTheGrid_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("summ"); // of the line, at 200 a unit
    QTest::addColumn<QStringList>("messages");
    // At 200 a unit 1,5 makes 300,00, 0,001 makes 0,20 and 1,234 makes 246,80. The shown text uses
    // the comma whichever sign was typed, and a whole number has no decimals.
    QTest::newRow("decimal-comma") << u"1,5"_s << 1.5 << u"1,5"_s << u"300,00"_s << QStringList{};
    QTest::newRow("decimal-point") << u"1.5"_s << 1.5 << u"1,5"_s << u"300,00"_s << QStringList{};
    QTest::newRow("a-thousandth") << u"0,001"_s << 0.001 << u"0,001"_s << u"0,20"_s << QStringList{};
    QTest::newRow("whole") << u"2"_s << 2.0 << u"2"_s << u"400,00"_s << QStringList{};
    // The fourth decimal is not taken: the field keeps three and says why.
    QTest::newRow("fourth-decimal")
        << u"1,2345"_s << 1.234 << u"1,234"_s << u"246,80"_s
        << QStringList{
               u"Поле «Количество»: только число: цифры, одна запятая или точка и не более трёх знаков "
               "после неё"_s};
}

// The quantity of a material line typed in place, as staff type it: F2 on the cell, the
// number with a comma or a point, Enter. The line, its sum and its stock line take it.
void TestOrders::materialQuantityTypedInTheGrid()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QFETCH(QString, summ);
    QFETCH(QStringList, messages);
    UiDatabase db(UiDatabase::Scripts::Carried);
    ScriptedAsker asker;
    LinesFixture fx(db);
    fx.addMaterial("Масло", 1, 0);
    // The unit belongs to the material and not to the line, so it can be set after the line is
    // added and still appears in the line's column.
    db.exec(u"update MAT set UNIT = 'л' where MATNAME = 'Масло'"_s);
    RecordedMessages recorded;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    editOrder(list, QStringLiteral("Z-1"), [&](TOrdersCardFM *card) {
        TGridFrame *lines = card->frmOrdMat;
        QCOMPARE(columnTexts(lines, "UNIT"), QStringList{u"л"_s});
        QCOMPARE(columnTexts(lines, "OCNT"), QStringList{u"1"_s});
        const QModelIndex cell = lines->Model->index(0, lines->Model->columnOfField(u"OCNT"));
        lines->GridView->setFocus();
        lines->GridView->setCurrentIndex(cell);
        // The real keys are sent here, so this also covers the view's own way of opening and
        // closing the editor, which hoursEditedInTheGrid goes round by signals.
        QTest::keyClick(lines->GridView, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(lines->GridView->indexWidget(cell));
        QVERIFY(editor);
        quill::test::typeText(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(columnTexts(lines, "OCNT"), QStringList{shown});
        QTRY_COMPARE(money(lines, "SUMM"), QStringList{summ});
    });
    QCOMPARE(db.scalar(u"select OCNT from ORDMAT"_s).toDouble(), stored);
    // The line has one stock row, found by IDORDMAT, and its quantity has to follow the line to
    // the third decimal.
    QCOMPARE(db.scalar(u"select QUANTITY from STORE where IDORDMAT = (select ID from ORDMAT)"_s).toDouble(),
             stored);
    // Ten less what the line holds. Rounding to thousandths clears the noise of binary fractions:
    // 10 - 1.234 becomes exactly the nearest value to 8.766.
    QCOMPARE(db.scalar(u"select QUANTITY from MAT where MATNAME = 'Масло'"_s).toDouble(),
             std::round((10 - stored) * 1000) / 1000);
    // The same refusal may be recorded more than once while the number is typed, so repeats are
    // dropped before comparing.
    QStringList shownMessages = recorded.texts();
    shownMessages.removeDuplicates();
    QCOMPARE(shownMessages, messages);
    delete list;
}

void TestOrders::bulkDiscount_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

void TestOrders::bulkDiscount()
{
    // The order's discount goes onto its service lines only.
    QFETCH(bool, confirm);
    UiDatabase db(UiDatabase::Scripts::Carried);
    LinesFixture fx(db);
    fx.addService("Диагностика");
    fx.addService("Мойка");
    fx.addMaterial("Фильтр", 1, 0);
    RecordedMessages messages;
    ScriptedAsker asker;
    asker.queue(confirm);
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    editOrder(list, QStringLiteral("Z-1"), [&](TOrdersCardFM *card) {
        quill::test::retype(card, QStringLiteral("DISCOUNT"), QStringLiteral("10"));
        card->btnDiscount->click();
        QCOMPARE(asker.asked(),
                 QStringList{QStringLiteral("Обновить значение скидки на всех позициях в данном заказе?")});
        // Ten percent off 1000 and 500 gives 900,00 and 450,00. The new sums have to be in the
        // list as soon as the question is answered.
        QCOMPARE(money(card->frmOrdServ, "SUMM"),
                 confirm ? (QStringList{QStringLiteral("900,00"), QStringLiteral("450,00")})
                         : (QStringList{QStringLiteral("1 000,00"), QStringLiteral("500,00")}));
        // The material's 200 is in both totals undiscounted: 900 + 450 + 200 = 1550, and 1000 +
        // 500 + 200 = 1700 when the question is declined.
        QCOMPARE(plain(card->TCX_SUMM_NETTO->text()),
                 confirm ? QStringLiteral("1 550,00 р.") : QStringLiteral("1 700,00 р."));
    });
    QCOMPARE(db.count(QStringLiteral("ORDSERV"), QStringLiteral("DISCOUNT = 10")), confirm ? 2 : 0);
    QCOMPARE(db.count(QStringLiteral("ORDMAT"), QStringLiteral("DISCOUNT = 0")), 1);
    QCOMPARE(messages.texts(), QStringList{});
    delete list;
}

void TestOrders::bulkButtonsFollowTheRightOnLines_data()
{
    QTest::addColumn<int>("right"); // of role 2 on the service lines
    QTest::newRow("change") << 3;
    QTest::newRow("view-only") << 2;
}

void TestOrders::bulkButtonsFollowTheRightOnLines()
{
    // The discount and the master for every line rewrite the service lines: only with the
    // right to change them.
    QFETCH(int, right);
    UiDatabase db(UiDatabase::Scripts::Carried);
    LinesFixture fx(db);
    fx.addService("Диагностика");
    fx.addService("Мойка");
    // Set before the role is taken on and before the list is created, so the card finds the right
    // when it decides about its buttons.
    setRight(db, "OrdersCardFM.frmOrdServ", right);
    CurrentRoleID = 2;
    RecordedMessages messages;
    ScriptedAsker asker;
    // Three answers for the row with the right to change. With view only the buttons ask nothing,
    // and just the question on closing comes up.
    asker.queue(true);  // the discount
    asker.queue(true);  // the master
    asker.queue(false); // the order's own changes on closing
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    editOrder(list, QStringLiteral("Z-1"), [&](TOrdersCardFM *card) {
        QCOMPARE(card->btnDiscount->isEnabled(), right > 2);
        QCOMPARE(card->btnMaster->isEnabled(), right > 2);
        quill::test::retype(card, QStringLiteral("DISCOUNT"), QStringLiteral("10"));
        choose(card->lcbMaster, QStringLiteral("Петров"));
        // The clicks are sent in both rows. A disabled button takes none, so the table must then
        // be unchanged even though a discount and a master are filled in.
        QTest::mouseClick(card->btnDiscount, Qt::LeftButton);
        QTest::mouseClick(card->btnMaster, Qt::LeftButton);
    });
    const bool changed = right > 2;
    QCOMPARE(db.count(QStringLiteral("ORDSERV"), QStringLiteral("DISCOUNT = 10")), changed ? 2 : 0);
    QCOMPARE(db.count(QStringLiteral("ORDSERV"), QStringLiteral("IDEMPL is not null")), changed ? 2 : 0);
    // With the right there is one question for each button and one on closing, 3 in all; without
    // it only the last.
    QCOMPARE(asker.asked().size(), changed ? 3 : 1);
    QCOMPARE(messages.texts(), QStringList{});
    delete list;
}

void TestOrders::severalMaterialsAtOnce_data()
{
    QTest::addColumn<int>("stockOfSecond"); // of the second material picked
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<int>("errors");
    // The names in the second column are counted and looked up one by one, so their order here
    // does not matter.
    QTest::newRow("all-three") << 10
                               << QStringList{QStringLiteral("Масло"), QStringLiteral("Ремень"),
                                              QStringLiteral("Свеча")}
                               << 0;
    // Not enough of the second in stock: the first stays, the second's blank line goes, the
    // third is not added.
    QTest::newRow("second-short") << 1 << QStringList{QStringLiteral("Масло")} << 1;
}

void TestOrders::severalMaterialsAtOnce()
{
    QFETCH(int, stockOfSecond);
    QFETCH(QStringList, added);
    QFETCH(int, errors);
    UiDatabase db(UiDatabase::Scripts::Carried);
    LinesFixture fx(db);
    // This line is the pattern for the new ones: they take its count of 2, its discount of 5 and
    // its master, as the query further down checks.
    fx.addMaterial("Фильтр", 2, 5);
    // The new lines need 2 units each. A stock of 1 is therefore too little for "Свеча", while 10
    // is plenty.
    db.exec(QStringLiteral("update MAT set QUANTITY = %1 where MATNAME = 'Свеча'").arg(stockOfSecond));
    RecordedMessages messages;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    editOrder(list, QStringLiteral("Z-1"), [&](TOrdersCardFM *card) {
        WhenModal pick([&](QWidget *w) {
            auto *picker = qobject_cast<TOrdMatCardFM *>(w);
            QVERIFY(picker);
            // For adding, the picker shows its own accept button and the hint about choosing
            // several, and hides the plain OK button.
            QVERIFY(picker->btnAccept->isVisible());
            QVERIFY(picker->lblHint->isVisible());
            QVERIFY(!picker->AdvGlowButton1->isVisible());
            TGridFrame *catalogue = picker->frmMaterials;
            QItemSelectionModel *selection = catalogue->GridView->selectionModel();
            // The list may open with a row selected; without clearing it that material would be
            // added too.
            selection->clearSelection();
            for (const char *name : {"Масло", "Свеча", "Ремень"}) {
                // The position in the column's texts is the row in the model. A name not found
                // gives -1, which the check below stops.
                const int row = int(columnTexts(catalogue, "MATNAME").indexOf(QString::fromUtf8(name)));
                QVERIFY(row >= 0);
                selection->select(catalogue->Model->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            picker->btnAccept->click();
        });
        card->frmOrdMat->actAdd->trigger();
        QVERIFY(pick.ran());
        QCOMPARE(card->frmOrdMat->Model->rowCount(), 1 + added.size());
    });
    // The lines added in this test: those of the order whose material is not the one it started
    // with.
    const QString fresh =
        QStringLiteral("IDORDER = %1 and IDMAT <> (select ID from MAT where MATNAME = 'Фильтр')")
            .arg(fx.order);
    QCOMPARE(db.count(QStringLiteral("ORDMAT"), fresh), int(added.size()));
    QCOMPARE(db.count(QStringLiteral("ORDMAT"),
                      fresh + QStringLiteral(" and OCNT = 2 and DISCOUNT = 5 and IDEMPL = "
                                             "(select ID from EMPLS)")),
             int(added.size()));
    // A line that failed halfway must not stay behind without an order.
    QCOMPARE(db.count(QStringLiteral("ORDMAT"), QStringLiteral("IDORDER is null")), 0);
    for (const QString &name : added)
        QCOMPARE(db.count(QStringLiteral("ORDMAT"),
                          QStringLiteral("IDMAT = (select ID from MAT where MATNAME = '%1')").arg(name)),
                 1);
    QCOMPARE(messages.texts().size(), errors);
    delete list;
}

void TestOrders::serviceLinePickedFromTheWholeCatalogue()
{
    // The picker shares its list with the service catalogue window: a category typed there
    // hides nothing here, and the line is saved with the service picked.
    UiDatabase db(UiDatabase::Scripts::Carried);
    LinesFixture fx(db);
    db.exec(QStringLiteral("insert into CSERV (CSERVNAME) values ('Ремонт')"));
    // Both services get the category, so the text typed in the catalogue window hides them through
    // it and not because they have none.
    db.exec(QStringLiteral("update SERV set IDCSERV = (select ID from CSERV)"));
    RecordedMessages messages;
    QPointer<TServicesFM> catalogue = TfmBase::Create<TServicesFM>(nullptr);
    quill::test::typeText(catalogue->edCategory, QStringLiteral("нет такой"));
    // Waits until the filter has really emptied the catalogue; before that the picker's full list
    // would prove nothing.
    QTRY_COMPARE(catalogue->frmServices->Model->rowCount(), 0);
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    editOrder(list, QStringLiteral("Z-1"), [&](TOrdersCardFM *card) {
        WhenModal pick([&](QWidget *w) {
            auto *picker = qobject_cast<TOrdServCardFM *>(w);
            QVERIFY(picker);
            QCOMPARE(sorted(columnTexts(picker->frmServices, "SERVNAME")),
                     (QStringList{QStringLiteral("Диагностика"), QStringLiteral("Мойка")}));
            QVERIFY(picker->frmServices->dataset()->locate(u"SERVNAME", QStringLiteral("Мойка")));
            picker->ClickOK();
        });
        card->frmOrdServ->actAdd->trigger();
        QVERIFY(pick.ran());
        QCOMPARE(columnTexts(card->frmOrdServ, "IDSERV_LKP_SERV_F_SERVNAME"),
                 QStringList{QStringLiteral("Мойка")});
        QCOMPARE(plain(card->TCX_SUMM_NETTO->text()), QStringLiteral("500,00 р."));
    });
    // The line is looked up by order and by service, and the count after it makes sure that no
    // other line was stored.
    QCOMPARE(
        db.count(QStringLiteral("ORDSERV"),
                 QStringLiteral("IDORDER = %1 and IDSERV = (select ID from SERV where SERVNAME = 'Мойка')")
                     .arg(fx.order)),
        1);
    QCOMPARE(db.count(QStringLiteral("ORDSERV")), 1);
    QCOMPARE(messages.texts(), QStringList{});
    delete list;
    delete catalogue;
}

void TestOrders::printChoice()
{
    // The request is ticked at start; the ticked documents come in the boxes' order.
    TSelectPrintDocFM choice;
    QCOMPARE(choice.windowTitle(), QStringLiteral("Выберите необходимые документы"));
    QCOMPARE(choice.Kinds(), QStringList{QStringLiteral("zakaz")});
    // "act" is ticked before "schet" and still comes after it in the result, which shows that the
    // order is that of the boxes and not of the clicks.
    choice.cbAct->setChecked(true);
    choice.cbSchet->setChecked(true);
    QCOMPARE(choice.Kinds(),
             (QStringList{QStringLiteral("zakaz"), QStringLiteral("schet"), QStringLiteral("act")}));
}

void TestOrders::masterOfEachLineInTheLists_data()
{
    QTest::addColumn<int>("end"); // the key that ends the edit of the cell
    QTest::addColumn<QStringList>("services");
    QTest::addColumn<QStringList>("materials");
    // The first line of each list set to Сидоров, the second service line to Петров.
    QTest::newRow("enter-stores") << int(Qt::Key_Return)
                                  << QStringList{QStringLiteral("Сидоров"), QStringLiteral("Петров")}
                                  << QStringList{QStringLiteral("Сидоров"), QStringLiteral("Петров")};
    // After Escape the service lines still have no master and the materials still have Петров,
    // whom the fixture gave them. The second service line is not touched in this row.
    QTest::newRow("escape-gives-up") << int(Qt::Key_Escape) << QStringList{QString(), QString()}
                                     << QStringList{QStringLiteral("Петров"), QStringLiteral("Петров")};
}

// Each service and material line takes its own master in the lists, by keys; the line keeps
// its prices, and the card, saved and opened again, shows every line's master as stored.
void TestOrders::masterOfEachLineInTheLists()
{
    QFETCH(int, end);
    QFETCH(QStringList, services);
    QFETCH(QStringList, materials);
    UiDatabase db(UiDatabase::Scripts::Carried);
    LinesFixture fx(db);
    fx.addService("Диагностика");
    fx.addService("Мойка", 10);
    fx.addMaterial("Фильтр", 2, 5); // both by Петров
    fx.addMaterial("Масло", 1, 0);
    // Added after the material lines, whose insert picks the master from an EMPLS table with one
    // row.
    const int sidorov = fx.addSidorov();
    RecordedMessages messages;
    ScriptedAsker asker;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    // 1000 without a discount and 500 less 10 percent; below, 2 times 200 less 5 percent and 1
    // times 200. A change of master must leave the four sums alone.
    const QStringList servSums{QStringLiteral("1 000,00"), QStringLiteral("450,00")};
    const QStringList matSums{QStringLiteral("380,00"), QStringLiteral("200,00")};
    editOrder(list, QStringLiteral("Z-1"), [&](TOrdersCardFM *card) {
        QCOMPARE(card->frmOrdServ->Model->headerData(card->frmOrdServ->Model->columnOfField(kMaster),
                                                     Qt::Horizontal),
                 QVariant(QStringLiteral("Мастер")));
        QVERIFY(keyMaster(card->frmOrdServ, 0, QStringLiteral("Си"), Qt::Key(end)));
        // Done only in the row that stores. It shows that the two service lines can have different
        // masters.
        if (end == Qt::Key_Return)
            QVERIFY(keyMaster(card->frmOrdServ, 1, QStringLiteral("Пе")));
        QVERIFY(keyMaster(card->frmOrdMat, 0, QStringLiteral("Си"), Qt::Key(end)));
        QTRY_COMPARE(masters(card->frmOrdServ), services);
        QTRY_COMPARE(masters(card->frmOrdMat), materials);
        QCOMPARE(money(card->frmOrdServ, "SUMM"), servSums);
        QCOMPARE(money(card->frmOrdMat, "SUMM"), matSums);
        card->ClickOK();
    });
    QCOMPARE(messages.texts(), QStringList{});
    QCOMPARE(asker.asked(), QStringList{});
    // A master not set is read back as a null of integer type. A default QVariant has no type and
    // would not compare equal to it.
    const QVariant none = QVariant(QMetaType::fromType<int>());
    const auto idOf = [&](const QString &name) {
        return name.isEmpty() ? none : QVariant(name == u"Сидоров" ? sidorov : fx.petrov);
    };
    QVariantList stored;
    for (const QString &name : services)
        stored.append(idOf(name));
    QCOMPARE(fx.mastersOf("ORDSERV"), stored);
    stored.clear();
    for (const QString &name : materials)
        stored.append(idOf(name));
    QCOMPARE(fx.mastersOf("ORDMAT"), stored);
    // The stock the material lines hold is as before.
    QCOMPARE(db.scalar(QStringLiteral("select sum(QUANTITY) from STORE")).toDouble(), 3.0);
    // Opened a second time so that the masters and sums come from the database and not from the
    // card that changed them. The total is 1000 + 450 + 380 + 200 = 2030.
    editOrder(list, QStringLiteral("Z-1"), [&](TOrdersCardFM *card) {
        QCOMPARE(masters(card->frmOrdServ), services);
        QCOMPARE(masters(card->frmOrdMat), materials);
        QCOMPARE(money(card->frmOrdServ, "SUMM"), servSums);
        QCOMPARE(money(card->frmOrdMat, "SUMM"), matSums);
        QCOMPARE(plain(card->TCX_SUMM_NETTO->text()), QStringLiteral("2 030,00 р."));
    });
    delete list;
}

void TestOrders::masterInTheLineCards_data()
{
    QTest::addColumn<QString>("list");  // "services" or "materials"
    QTest::addColumn<bool>("newLine");  // added through the list, else the first line edited
    QTest::addColumn<QString>("bulk");  // chosen in the card's "Мастер" box first
    QTest::addColumn<QString>("shown"); // the master the line card's field starts with
    QTest::addColumn<QString>("typed"); // typed into that field; empty: left as shown
    QTest::addColumn<QString>("saved");
    QTest::newRow("service-edited") << "services" << false << QString() << QString() << "Сид"
                                    << "Сидоров";
    // The order's box says Сидоров and the field still starts with Петров: an existing line shows
    // its own master, and the box counts only for new lines.
    QTest::newRow("material-edited") << "materials" << false << "Сидоров"
                                     << "Петров"
                                     << "Сид"
                                     << "Сидоров";
    QTest::newRow("new-service-takes-the-order's") << "services" << true << "Сидоров"
                                                   << "Сидоров" << QString() << "Сидоров";
    QTest::newRow("new-service-own") << "services" << true << "Сидоров"
                                     << "Сидоров"
                                     << "Пет"
                                     << "Петров";
    QTest::newRow("new-service-without")
        << "services" << true << QString() << QString() << QString() << QString();
    QTest::newRow("new-materials-take-the-order's") << "materials" << true << "Сидоров"
                                                    << "Сидоров" << QString() << "Сидоров";
    // With nothing chosen for the order, new materials follow the current line. A new service in
    // the same case starts empty, as the row "new-service-without" says.
    QTest::newRow("new-materials-take-the-line's")
        << "materials" << true << QString() << "Петров" << QString() << "Петров";
}

// The line cards' "Мастер": an edited line saves the master typed there; a new line starts
// with the master chosen for the order, else (materials) with the current line's.
void TestOrders::masterInTheLineCards()
{
    QFETCH(QString, list);
    QFETCH(bool, newLine);
    QFETCH(QString, bulk);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    const bool services = list == u"services";
    UiDatabase db(UiDatabase::Scripts::Carried);
    LinesFixture fx(db);
    // Neither the first entry of its catalogue.
    fx.addService("Мойка");
    fx.addMaterial("Свеча", 1, 0); // by Петров
    const int sidorov = fx.addSidorov();
    RecordedMessages messages;
    ScriptedAsker asker;
    QPointer<TOrderFM> orders = TfmBase::Create<TOrderFM>(nullptr);
    editOrder(orders, QStringLiteral("Z-1"), [&](TOrdersCardFM *card) {
        // The master is only chosen in the box; the button that would put him on the existing
        // lines is not pressed.
        if (!bulk.isEmpty())
            choose(card->lcbMaster, bulk);
        TGridFrame *lines = services ? card->frmOrdServ : card->frmOrdMat;
        // Both line cards share this base, which gives the test the master's box and the catalogue
        // under the same names for services and materials.
        WhenModal onLine([&](QWidget *w) {
            auto *picker = qobject_cast<OrderLinePicker *>(w);
            QVERIFY(picker);
            QCoreApplication::processEvents(); // the cursor placed
            // The cursor starts in the filter: the entry's name is typed first.
            auto *serviceCard = qobject_cast<TOrdServCardFM *>(picker);
            QCOMPARE(QApplication::focusWidget(),
                     serviceCard ? serviceCard->edName : qobject_cast<TOrdMatCardFM *>(picker)->edMatName);
            QCOMPARE(picker->gbMaster->title(), QStringLiteral("Мастер"));
            auto *field = picker->gbMaster->findChild<quill::ui::LookupCombo *>();
            QVERIFY(field);
            QCOMPARE(field->currentText(), shown);
            if (!typed.isEmpty()) {
                field->setFocus(Qt::TabFocusReason);
                // Text goes into the line edit of an editable combo, replacing what is there; a
                // combo that is not editable takes the keys itself and looks for the entry.
                if (field->isEditable()) {
                    field->lineEdit()->selectAll();
                    quill::test::typeText(field->lineEdit(), typed);
                } else {
                    quill::test::typeText(field, typed);
                }
            }
            if (newLine) {
                auto *catalogue = picker->Catalogue->dataset();
                QVERIFY(
                    catalogue->locate(services ? u"SERVNAME" : u"MATNAME",
                                      services ? QStringLiteral("Диагностика") : QStringLiteral("Масло")));
            }
            // New materials are taken by the accept button, since several can be picked at once.
            // In the other cases Return is pressed where the cursor is, and if the picker is still
            // open after that, it is closed with OK.
            if (auto *materials = qobject_cast<TOrdMatCardFM *>(picker); materials && newLine) {
                QTest::mouseClick(materials->btnAccept, Qt::LeftButton);
            } else {
                QWidget *at = QApplication::focusWidget();
                QTest::keyClick(at && picker->isAncestorOf(at) ? at : picker, Qt::Key_Return);
                if (picker->isVisible())
                    picker->ClickOK();
            }
        });
        if (newLine) {
            lines->actAdd->trigger();
        } else {
            lines->GridView->setFocus();
            lines->GridView->setCurrentIndex(lines->Model->index(0, 0));
            // Return on a line in the list opens that line's card, where F2 would edit the cell in
            // place.
            QTest::keyClick(lines->GridView, Qt::Key_Return);
        }
        QVERIFY(onLine.ran());
        // A new line comes second, after the fixture's own. value() gives an empty text for a row
        // that is not there yet, so the check can be repeated until the line appears.
        QTRY_COMPARE(masters(lines).value(newLine ? 1 : 0), saved);
        // The edited line keeps its service or material: its card opened on it.
        QCOMPARE(columnTexts(lines, services ? "IDSERV_LKP_SERV_F_SERVNAME" : "IDMAT_LKP_MAT_F_MATNAME"),
                 newLine ? (services ? QStringList{QStringLiteral("Мойка"), QStringLiteral("Диагностика")}
                                     : QStringList{QStringLiteral("Свеча"), QStringLiteral("Масло")})
                         : QStringList{services ? QStringLiteral("Мойка") : QStringLiteral("Свеча")});
    });
    QCOMPARE(messages.texts(), QStringList{});
    const QVariantList stored = fx.mastersOf(services ? "ORDSERV" : "ORDMAT");
    QCOMPARE(stored.size(), newLine ? 2 : 1);
    const QVariant expected = saved.isEmpty() ? QVariant(QMetaType::fromType<int>())
                                              : QVariant(saved == u"Сидоров" ? sidorov : fx.petrov);
    // The last by ID is the line added, or the only one when a line was edited.
    QCOMPARE(stored.last(), expected);
    // The other list's line keeps its master.
    QCOMPARE(fx.mastersOf(services ? "ORDMAT" : "ORDSERV").value(0),
             services ? QVariant(fx.petrov) : QVariant(QMetaType::fromType<int>()));
    delete orders;
}

// The whole: two masters, each on a service and a material line of one order set in its
// lists, the order closed: the salary card's debt list owes each his own percentage of his
// services and of his materials, to the kopeck.
void TestOrders::mastersEarnTheirOwnLines()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    LinesFixture fx(db);
    db.exec(QStringLiteral("update EMPLS set PERCSERV = 12.5, PERCMAT = 3 where ID = %1").arg(fx.petrov));
    // Changed before the line is added, so that the line gets a price whose percentage does not
    // come out in whole kopecks.
    db.exec(QStringLiteral("update SERV set COST = 1212.5 where SERVNAME = 'Диагностика'"));
    fx.addService("Диагностика");   // 1 212,50
    fx.addService("Мойка", 10);     // 450,00
    fx.addMaterial("Фильтр", 3, 0); // 600,00
    fx.addMaterial("Масло", 1, 10); // 180,00
    // addMaterial gives both lines to Петров. Emptying them means that the masters found later
    // were set by keys on the card.
    db.exec(QStringLiteral("update ORDMAT set IDEMPL = null"));
    const int sidorov = fx.addSidorov();
    db.exec(QStringLiteral("update EMPLS set PERCSERV = 20, PERCMAT = 7.5 where ID = %1").arg(sidorov));
    RecordedMessages messages;
    ScriptedAsker asker;
    QPointer<TOrderFM> list = TfmBase::Create<TOrderFM>(nullptr);
    editOrder(list, QStringLiteral("Z-1"), [&](TOrdersCardFM *card) {
        // Each master gets one service and one material. editOrder then cancels the card, but the
        // masters are already stored with the lines.
        QVERIFY(keyMaster(card->frmOrdServ, 0, QStringLiteral("Пе")));
        QVERIFY(keyMaster(card->frmOrdServ, 1, QStringLiteral("Си")));
        QVERIFY(keyMaster(card->frmOrdMat, 0, QStringLiteral("Пе")));
        QVERIFY(keyMaster(card->frmOrdMat, 1, QStringLiteral("Си")));
        QTRY_COMPARE(masters(card->frmOrdMat),
                     (QStringList{QStringLiteral("Петров"), QStringLiteral("Сидоров")}));
    });
    // The order is closed by SQL, with the state and the status date set together, as this test is
    // about the salary and not about closing on the card.
    db.exec(QStringLiteral("update ORDERS set IDSTATUS = 6, STATUS_DATE = current_timestamp where ID = %1")
                .arg(fx.order));
    QPointer<TSalaryFM> salary = TfmBase::Create<TSalaryFM>(nullptr);
    QHash<int, double> owed;
    WhenModal pay([&](QWidget *w) {
        auto *card = qobject_cast<TSalaryCardFM *>(w);
        QVERIFY(card);
        quill::Dataset *debts = card->frmEmpl->dataset();
        // The rows are read by number without moving the list's current row. The name field's
        // value is the employee's ID, by which the sums are stored; a second row for the same
        // employee would replace the first.
        for (int row = 0; row < debts->recordCount(); ++row)
            owed.insert(debts->value(row, debts->fieldIndex(kMaster)).toInt(),
                        debts->value(row, debts->fieldIndex(u"SUMM")).toDouble());
        card->ClickCancel();
    });
    salary->frmSalary->actAdd->trigger();
    QVERIFY(pay.ran());
    // Петров: 12,5 % of 1 212,50 = 151,5625 -> 151,56, and 3 % of 600,00 = 18,00.
    // Сидоров: 20 % of 450,00 = 90,00, and 7,5 % of 180,00 = 13,50.
    QCOMPARE(owed.value(fx.petrov), 169.56);
    // 90,00 + 13,50. QCOMPARE allows doubles a tiny relative difference, so sums that cannot be
    // held exactly in binary still match.
    QCOMPARE(owed.value(sidorov), 103.5);
    QCOMPARE(messages.texts(), QStringList{});
    delete salary;
    delete list;
}

QUILL_TEST_MAIN(TestOrders)
#include "tst_orders.moc"
