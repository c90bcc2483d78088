/*
 * Exercises the window for users, roles, actions and permissions together with its cards: the
 * tests act as a user would, then compare the lists with direct queries on the database. Rows,
 * rights and the current role are prepared before the form is created, so that it opens on them.
 * Cards are modal and hold up the action that opens them, so their steps are put in a WhenModal
 * callback before the trigger. Inside it a scope guard cancels a card that is still open, without
 * which the trigger would not return after a failed check.
 */
#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uDataDM.h"
#include "uGridFrame.h"
#include "uMainFM.h"
#include "uRolesCardFM.h"
#include "uUsersFM.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

using quill::test::RecordedMessages;
using quill::test::ScriptedAsker;
using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

// Compared as a whole with the recorded messages, so the text must match the database's wording
// exactly.
const QString kAdminRefusal = QStringLiteral("Права администратора менять запрещено");

// The frame of the window or card named name.
TGridFrame *frameOf(QWidget *w, const QString &name)
{
    // The QVERIFY macros return without a value and cannot be used in a function that returns a
    // pointer, so the failure is recorded directly, with the frame's name in it.
    auto *f = w->findChild<TGridFrame *>(name);
    if (!f)
        QTest::qFail(qPrintable(name + QStringLiteral(": no such frame")), __FILE__, __LINE__);
    return f;
}

// The row of a permission list for one role and action; -1 when there is none.
int permissionRow(TGridFrame *f, int role, int action)
{
    // Rows can arrive in portions, and the loop sees just those already loaded, so the rest is
    // fetched first.
    f->Model->fetchAll();
    quill::Dataset *ds = f->dataset();
    // Despite their long names these lookup fields hold the keys, which is why they are compared
    // as numbers. The row found in the dataset is later used as a row of the model, so both must
    // count rows alike.
    const int roleField = ds->fieldIndex(u"ID_ROLE_LKP_ROLES_F_ROLENAME");
    const int actionField = ds->fieldIndex(u"ID_ACTION_LKP_ACTIONS_F_ACTNAME");
    for (int r = 0; r < ds->recordCount(); ++r)
        if (ds->value(r, roleField).toInt() == role && ds->value(r, actionField).toInt() == action)
            return r;
    return -1;
}

// The cell of the right in that row. Its raw value is the key of the right, and its displayed text
// is the right's name, for example 1 and Запрещено.
QModelIndex rightCell(TGridFrame *f, int row)
{
    return f->Model->index(row, f->Model->columnOfField(u"ID_RIGHT_LKP_RIGHTS_F_RIGHTNAME"));
}

// A double click as the platform delivers it: press, release, press, double click, release.
void doubleClick(QWidget *widget, const QPoint &at)
{
    const QPointF global = widget->mapToGlobal(QPointF(at));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // The last button argument is the state after the event: on a release no button is held
        // any more, on the other events the left one is. sendEvent delivers each event before it
        // returns, so an editor opened by the double click exists when this function ends.
        QMouseEvent event(type, QPointF(at), global, Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

// Chooses a right in a permission cell as the user does: a double click opens the cell's
// editor (and no card), and the entry is picked. False when the cell opens no editor.
bool chooseRight(TGridFrame *f, int row, int right)
{
    const QModelIndex cell = rightCell(f, row);
    QCoreApplication::processEvents(); // the view takes in the rows that arrived
    // Scrolling comes first, because the rectangle of a cell outside the visible part lies outside
    // the viewport, and a click at its centre would miss the cell.
    f->GridView->scrollTo(cell);
    doubleClick(f->GridView->viewport(), f->GridView->visualRect(cell).center());
    // The view places a cell's editor inside its viewport, so finding no combo there means that
    // the cell did not open for editing.
    auto *combo = f->GridView->viewport()->findChild<quill::ui::LookupCombo *>();
    if (!combo)
        return false;
    // Entries are searched by the key they carry, not by their text; findData gives -1 when the
    // list has no such right.
    const int entry = combo->findData(right);
    if (entry < 0)
        return false;
    combo->setCurrentIndex(entry);
    // setCurrentIndex does not emit activated, which Qt reserves for a choice made by the user, so
    // the signal is emitted by hand to have the choice taken.
    emit combo->activated(entry); // as a click on the entry in the open list
    return true;
}

// The editor a card generated for field: FIELD_TCX in a list-style card, TCXFIELD in a designed one.
QWidget *editorOf(QWidget *card, const QString &field)
{
    // The list-style name is tried first. For PASSWORD that is PASSWORD_TCX, then TCXPASSWORD;
    // null when the card has neither.
    if (auto *w = card->findChild<QWidget *>(field + QStringLiteral("_TCX")))
        return w;
    return card->findChild<QWidget *>(QStringLiteral("TCX") + field);
}

// Replaces the editor's text (a text editor) or choice (a lookup: the key) as the user does.
void enter(QWidget *card, const QString &field, const QVariant &value)
{
    // A failed check in here leaves this helper alone, and the caller's next steps still run.
    QWidget *editor = editorOf(card, field);
    QVERIFY2(editor, qPrintable(field));
    if (auto *combo = qobject_cast<quill::ui::LookupCombo *>(editor)) {
        combo->setKeyValue(value);
        // The key was set from code, so the signal that reports an edit is emitted by hand.
        emit combo->keyEdited();
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setFocus();
        line->selectAll();
        // Backspace removes the selected text as a keystroke of its own. An empty value therefore
        // clears the editor just as a user would, since typing nothing afterwards adds nothing;
        // the password test depends on this.
        QTest::keyClick(line, Qt::Key_Backspace);
        quill::test::typeText(line, value.toString());
    } else {
        QFAIL(qPrintable(field + QStringLiteral(": no editor to type into")));
    }
}

// Cancels the card when the test leaves it (a failed check included) without having closed it.
auto cancelUnlessClosing(TfmDialog *dialog)
{
    // The result must be kept in a named variable, as a discarded guard would cancel the card at
    // once. ModalResult stays mrNone while the card is open, also after a refused OK, so an
    // accepted card is left alone and a refused one is cancelled at the end of the callback. The
    // dialog has to outlive the guard.
    return qScopeGuard([dialog] {
        if (dialog->ModalResult() == TfmDialog::mrNone)
            dialog->ClickCancel();
    });
}

int actionId(UiDatabase &db, const char *key)
{
    // A null result becomes 0 here, so a misspelt key shows up later as a pair that cannot be
    // found.
    return db
        .scalar(QStringLiteral("select ID from ACTIONS where TACTION = '%1'").arg(QString::fromLatin1(key)))
        .toInt();
}

// Returned as a variant and not as a number, so that a missing right is not mistaken for a right
// with the key 0.
QVariant storedRight(UiDatabase &db, int role, int action)
{
    return db.scalar(
        QStringLiteral("select ID_RIGHTS from ROLES_ACTIONS where ID_ROLE = %1 and ID_ACTION = %2")
            .arg(role)
            .arg(action));
}

} // namespace

class TestUsers : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each data row and removes the forms and cards that a failed check left behind
    // before the test reached its own delete.
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void openedByTheMainWindow();
    void listsOnOpening_data();
    void listsOnOpening();
    void rightChangedInPlace_data();
    void rightChangedInPlace();
    void defaultRightGetsARow();
    void viewOnlyRoleCannotEditTheMatrix_data();
    void viewOnlyRoleCannotEditTheMatrix();
    void password_data();
    void password();
    void cardRefusesMissingValues_data();
    void cardRefusesMissingValues();
    void statesAndRightsAreAdded_data();
    void statesAndRightsAreAdded();
    void actionsAreNeverDeleted();
};

void TestUsers::openedByTheMainWindow()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    TMainFM w;
    w.resize(1000, 700);
    w.show();
    w.actShowUsers->trigger();
    // The second trigger must bring back the open window, which is why one subwindow is expected
    // after two triggers.
    w.actShowUsers->trigger();
    QCOMPARE(w.mdiArea->subWindowList().size(), 1);
    auto *form = qobject_cast<TUsersFM *>(w.childFor(w.actShowUsers));
    QVERIFY(form);
    // The main window gives the form a title of its own; created alone, as in listsOnOpening, it
    // is called Пользователи и роли.
    QCOMPARE(form->windowTitle(), QStringLiteral("Справочник пользователей"));
}

void TestUsers::listsOnOpening_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("table");
    // Refresh, add, edit, delete: enabled / visible.
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<QList<bool>>("visible");
    const QList<bool> all{true, true, true, true};
    QTest::newRow("users") << QStringLiteral("frmUser") << QStringLiteral("Пользователи")
                           << QStringLiteral("USERS") << all << all;
    QTest::newRow("actions") << QStringLiteral("frmActions") << QStringLiteral("Действия пользователей")
                             << QStringLiteral("ACTIONS") << all << all;
    // The list has a line for each pair of role and action: 4 roles and 10 actions would give 40
    // lines. A pair is therefore neither added nor deleted, and those two commands are hidden.
    QTest::newRow("permissions") << QStringLiteral("frmRolesActions") << QStringLiteral("Разрешения")
                                 << QStringLiteral("ROLES cross join ACTIONS")
                                 << QList<bool>{true, false, true, false}
                                 << QList<bool>{true, false, true, false};
    QTest::newRow("roles") << QStringLiteral("frmRoles") << QStringLiteral("Роли") << QStringLiteral("ROLES")
                           << all << all;
    // For states and rights, edit and delete are disabled but stay visible, unlike the hidden
    // commands of the permissions above.
    QTest::newRow("states") << QStringLiteral("frmStates") << QStringLiteral("Статус пользователя")
                            << QStringLiteral("STATES") << QList<bool>{true, true, false, false} << all;
    QTest::newRow("rights") << QStringLiteral("frmRights") << QStringLiteral("Права пользователей")
                            << QStringLiteral("RIGHTS") << QList<bool>{true, true, false, false} << all;
}

// Every list is filled on opening (the permissions: every action for every role), under its
// rights key and title, with the commands the window leaves it and Russian captions.
void TestUsers::listsOnOpening()
{
    QFETCH(QString, frame);
    QFETCH(QString, title);
    QFETCH(QString, table);
    QFETCH(QList<bool>, enabled);
    QFETCH(QList<bool>, visible);
    UiDatabase db(UiDatabase::Scripts::Carried);
    RecordedMessages messages;
    // A QPointer turns null if the form is destroyed by someone else, so the delete at the end
    // then does nothing.
    QPointer<TUsersFM> form = TfmBase::Create<TUsersFM>(nullptr);
    QCOMPARE(form->windowTitle(), QStringLiteral("Пользователи и роли"));
    TGridFrame *f = frameOf(form, frame);
    // The key is made of the window's and the frame's names, for example UsersFM.frmUser. The same
    // form of key stands in ACTIONS.TACTION, where actionId looks it up.
    QCOMPARE(f->RightsKey(), QStringLiteral("UsersFM.") + frame);
    QCOMPARE(f->gbGrid->title(), title);
    // The rows may arrive after the form is created, so the check waits for them. The table text
    // goes straight after "from", which lets the cross join of the permissions pass as a table.
    QTRY_COMPARE(f->Model->rowCount(), db.scalar(QStringLiteral("select count(*) from ") + table).toInt());
    // Rules out an empty list over an empty table, which the comparison above would accept as 0 =
    // 0.
    QVERIFY(f->Model->rowCount() > 0);
    // The order must be that of the data columns (refresh, add, edit, delete), because the
    // collected flags are compared by position.
    const QList<QAction *> actions{f->actRefresh, f->actAdd, f->actEdit, f->actDel};
    QList<bool> isEnabled, isVisible;
    for (QAction *a : actions) {
        isEnabled.append(a->isEnabled());
        isVisible.append(a->isVisible());
    }
    QCOMPARE(isEnabled, enabled);
    QCOMPARE(isVisible, visible);
    QVERIFY(!f->GridView->visibleColumns().isEmpty());
    for (int c : f->GridView->visibleColumns()) {
        const QString caption = f->Model->headerData(c, Qt::Horizontal).toString();
        // A column without a caption of its own would show its field name, such as USERNAME, whose
        // first letter is Latin and fails here.
        QVERIFY2(caption.contains(QRegularExpression(QStringLiteral("^[А-Яа-я]"))), qPrintable(caption));
    }
    QCOMPARE(messages.texts(), QStringList{});
    // Each row opens the same form and the picture has a fixed name, so one row is enough to take
    // it.
    if (frame == u"frmUser") {
        form->showNormal();
        form->resize(1280, 760);
        QCoreApplication::processEvents();
        QVERIFY(form->grab().save(quill::test::screenshotFolder() + QStringLiteral("/UsersFM.png")));
    }
    delete form;
}

void TestUsers::rightChangedInPlace_data()
{
    // Two places, the window's list and the list in the role card, each with a role whose rights
    // are protected and one whose rights may change.
    QTest::addColumn<bool>("inCard");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("refused");
    QTest::newRow("window-admin") << false << 1 << true;
    QTest::newRow("window-operator") << false << 2 << false;
    QTest::newRow("card-admin") << true << 1 << true;
    QTest::newRow("card-operator") << true << 2 << false;
}

// A right chosen in a permission cell is stored at once. The administrator's are refused with
// the database's text, and the cell shows the stored right again.
void TestUsers::rightChangedInPlace()
{
    QFETCH(bool, inCard);
    QFETCH(int, role);
    QFETCH(bool, refused);
    UiDatabase db(UiDatabase::Scripts::Carried);
    const int action = actionId(db, "CustFM.frmCust");
    // Read before the form exists, so that a refused change can be compared with what was really
    // stored.
    const QVariant before = storedRight(db, role, action);
    const int chosen = 1;
    RecordedMessages messages;
    QPointer<TUsersFM> form = TfmBase::Create<TUsersFM>(nullptr);

    // Shared by the window and the card, which differ just in the frame they pass. A failed check
    // in it leaves the lambda and not the test, so the stored right is checked again at the end.
    auto change = [&](TGridFrame *f) {
        const int row = permissionRow(f, role, action);
        QVERIFY(row >= 0);
        QVERIFY(chooseRight(f, row, chosen));
        if (refused) {
            QTRY_COMPARE(messages.texts(), QStringList{kAdminRefusal});
            QCOMPARE(f->Model->rawValue(row, rightCell(f, row).column()), before);
            // Back in the browse state, the dataset holds no pending edit that a later action
            // could try to store once more.
            QCOMPARE(f->dataset()->state(), quill::Dataset::State::Browse);
        } else {
            // The database is asked first and the list afterwards: the key, then its name, so a
            // stale caption over a new key would be noticed.
            QTRY_COMPARE(storedRight(db, role, action), QVariant(chosen));
            QCOMPARE(f->Model->rawValue(row, rightCell(f, row).column()).toInt(), chosen);
            QCOMPARE(rightCell(f, row).data().toString(), QStringLiteral("Запрещено"));
            QCOMPARE(messages.texts(), QStringList{});
        }
    };

    if (inCard) {
        TGridFrame *roles = form->frmRoles;
        // The card opens for the current row, so the role has to be located before edit is
        // triggered.
        QVERIFY(roles->dataset()->locate(u"ID", role));
        WhenModal card([&](QWidget *w) {
            auto *dialog = qobject_cast<TRolesCardFM *>(w);
            QVERIFY(dialog);
            auto close = cancelUnlessClosing(dialog);
            TGridFrame *f = dialog->frmRolesAction;
            // In the card the list covers a single role, so it has one row for each action and not
            // one for each pair as in the window.
            QTRY_COMPARE(f->Model->rowCount(), db.count(QStringLiteral("ACTIONS")));
            // The role is the same in each row of this list, so its column is hidden; the field is
            // still there, and permissionRow reads it.
            QVERIFY(f->GridView->isColumnHidden(f->Model->columnOfField(u"ID_ROLE_LKP_ROLES_F_ROLENAME")));
            change(f);
            if (!refused)
                QVERIFY(w->grab().save(quill::test::screenshotFolder() + QStringLiteral("/RolesCardFM.png")));
        });
        roles->actEdit->trigger();
        // If the card had not opened, none of the checks in the callback would have run, and the
        // test would pass without having tested anything.
        QVERIFY(card.ran());
    } else {
        change(form->frmRolesActions);
    }
    // Stored as soon as chosen, also when the role card is then cancelled.
    QCOMPARE(storedRight(db, role, action), refused ? before : QVariant(chosen));
    delete form;
}

// A pair that had only its default right gets its own row, whose ID the list shows after the
// refresh.
void TestUsers::defaultRightGetsARow()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    // The new role is added by a plain insert before the form is created, so the permissions list
    // already includes it when it loads.
    db.exec(QStringLiteral("insert into ROLES (ROLENAME) values ('Механик')"));
    const int role = db.scalar(QStringLiteral("select ID from ROLES where ROLENAME = 'Механик'")).toInt();
    const int action = actionId(db, "OrderFM.frmOrders");
    RecordedMessages messages;
    QPointer<TUsersFM> form = TfmBase::Create<TUsersFM>(nullptr);
    TGridFrame *f = form->frmRolesActions;
    const int row = permissionRow(f, role, action);
    QVERIFY(row >= 0);
    // A pair without a row in ROLES_ACTIONS is still listed, with a default right and a null ID;
    // this confirms the starting point.
    QVERIFY(f->dataset()->value(row, f->dataset()->fieldIndex(u"ID")).isNull());
    QVERIFY(chooseRight(f, row, 3));
    QTRY_COMPARE(storedRight(db, role, action), QVariant(3));
    const QVariant id =
        db.scalar(QStringLiteral("select ID from ROLES_ACTIONS where ID_ROLE = %1 and ID_ACTION = %2")
                      .arg(role)
                      .arg(action));
    // The row is searched again after the refresh: the pair must keep its place, or the user would
    // find another pair under the cursor.
    QCOMPARE(permissionRow(f, role, action), row);
    // The list must take the ID the database gave the new row, since without it the pair would
    // still look like one that has no row of its own.
    QCOMPARE(f->dataset()->value(row, f->dataset()->fieldIndex(u"ID")), id);
    QCOMPARE(rightCell(f, row).data().toString(), QStringLiteral("Изменение"));
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

void TestUsers::viewOnlyRoleCannotEditTheMatrix_data()
{
    QTest::addColumn<bool>("inCard");
    QTest::newRow("window") << false;
    QTest::newRow("role-card") << true;
}

// A role that may only view a permission list cannot give rights in it, not even to itself;
// here it may rename roles (edit on the role list) but only view their permissions.
void TestUsers::viewOnlyRoleCannotEditTheMatrix()
{
    QFETCH(bool, inCard);
    UiDatabase db(UiDatabase::Scripts::Carried);
    db.exec(QStringLiteral("update ROLES_ACTIONS set ID_RIGHTS = 3 where ID_ROLE = 3 and ID_ACTION = %1")
                .arg(actionId(db, "UsersFM.frmRoles")));
    // The role is set before the form is created, so the form is built with this role's rights.
    CurrentRoleID = 3;
    const int action = actionId(db, "CustFM.frmCust");
    RecordedMessages messages;
    QPointer<TUsersFM> form = TfmBase::Create<TUsersFM>(nullptr);

    auto tryToChange = [&](TGridFrame *f) {
        // Refresh stays enabled, so the list may be viewed, and the refusals that follow come from
        // the missing edit right and not from a closed list.
        QVERIFY(f->actRefresh->isEnabled());
        QVERIFY(!f->inPlaceEditAllowed());
        const int row = permissionRow(f, 3, action);
        QVERIFY(row >= 0);
        QVERIFY(!chooseRight(f, row, 4));
        // Writing through the model directly must fail too: the ban must not rest on the view
        // refusing to open an editor.
        QVERIFY(!f->Model->setData(rightCell(f, row), 4));
        QCoreApplication::processEvents();
        QCOMPARE(f->dataset()->state(), quill::Dataset::State::Browse);
    };

    if (inCard) {
        TGridFrame *roles = form->frmRoles;
        // The role card can be opened because the role list is editable; the permissions list
        // inside it still follows its own, lesser right.
        QVERIFY(roles->actEdit->isEnabled());
        QVERIFY(roles->dataset()->locate(u"ID", 3));
        WhenModal card([&](QWidget *w) {
            auto *dialog = qobject_cast<TRolesCardFM *>(w);
            QVERIFY(dialog);
            auto close = cancelUnlessClosing(dialog);
            tryToChange(dialog->frmRolesAction);
        });
        roles->actEdit->trigger();
        QVERIFY(card.ran());
    } else {
        QVERIFY(!form->frmRolesActions->actEdit->isEnabled());
        // The double click on the cell opens the permission's card to read, without OK.
        bool readOnly = false;
        // Must be ready before tryToChange, whose double click opens the modal card and waits
        // until it is closed.
        WhenModal card([&](QWidget *w) {
            auto *dialog = qobject_cast<TCustomDictFM *>(w);
            QVERIFY(dialog);
            readOnly = dialog->ReadOnly() && !dialog->actOK->isEnabled();
            // OK comes first to show that it stores nothing in a read-only card, and Cancel then
            // closes it.
            dialog->ClickOK();
            dialog->ClickCancel();
        });
        tryToChange(form->frmRolesActions);
        QVERIFY(card.ran());
        QVERIFY(readOnly);
    }
    // Neither the cell, the model nor the card has changed the right: it is still 2, though 4 was
    // tried.
    QCOMPARE(storedRight(db, 3, action), QVariant(2));
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

void TestUsers::password_data()
{
    QTest::addColumn<bool>("add");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("clearedAgain");
    QTest::addColumn<QString>("stored"); // "old": the password the user had
    QTest::newRow("left-empty-keeps") << false << QString() << false << QStringLiteral("old");
    // The expected digest is computed with the application's own MD5 function, so the row checks
    // that the digest is stored in place of the typed text.
    QTest::newRow("typed-is-stored-as-digest")
        << false << QStringLiteral("Secret7") << false << TDataDM::MD5(QStringLiteral("Secret7"));
    QTest::newRow("typed-and-cleared-keeps")
        << false << QStringLiteral("abc") << true << QStringLiteral("old");
    QTest::newRow("new-user-without-password") << true << QString() << false << QString();
    QTest::newRow("new-user-typed-and-cleared") << true << QStringLiteral("abc") << true << QString();
}

// The password editor is masked and starts empty; only a typed password replaces the stored
// digest, an empty field (also one typed into and cleared) keeps it, and a new user saved
// without a password has none.
void TestUsers::password()
{
    QFETCH(bool, add);
    QFETCH(QString, typed);
    QFETCH(bool, clearedAgain);
    QFETCH(QString, stored);
    UiDatabase db(UiDatabase::Scripts::Carried);
    // User 2 gets a known digest first, so that a kept password can be told from a replaced or
    // emptied one.
    const QString old = TDataDM::MD5(QStringLiteral("x1"));
    db.exec(QStringLiteral("update USERS set PASSWORD = '%1' where ID = 2").arg(old));
    RecordedMessages messages;
    QPointer<TUsersFM> form = TfmBase::Create<TUsersFM>(nullptr);
    TGridFrame *f = form->frmUser;
    // Editing opens the card of the current row, so the user is located first; a new user needs no
    // position.
    if (!add)
        QVERIFY(f->dataset()->locate(u"ID", 2));
    WhenModal card([&](QWidget *w) {
        auto *dialog = qobject_cast<TfmDialog *>(w);
        QVERIFY(dialog);
        auto close = cancelUnlessClosing(dialog);
        auto *password = qobject_cast<QLineEdit *>(editorOf(w, QStringLiteral("PASSWORD")));
        QVERIFY(password);
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The editor is empty although a digest is stored, so an empty field on saving cannot mean
        // that the password is to be removed.
        QCOMPARE(password->text(), QString());
        if (add) {
            // Name and role are both required, and without either the card would refuse to save
            // for a reason that has nothing to do with the password.
            enter(w, QStringLiteral("USERNAME"), QStringLiteral("Кассир"));
            enter(w, QStringLiteral("ID_ROLE_LKP_ROLES_F_ROLENAME"), 2);
        } else {
            // Another field is changed so that there is something to save: the password has to
            // survive a real update of the row.
            enter(w, QStringLiteral("USER_FULL_NAME"), QStringLiteral("Оператор смены"));
        }
        if (!typed.isEmpty())
            enter(w, QStringLiteral("PASSWORD"), typed);
        // Clears by keystrokes what was typed just before, so the field has been touched but ends
        // up empty.
        if (clearedAgain)
            enter(w, QStringLiteral("PASSWORD"), QString());
        if (QTest::currentDataTag() == QByteArrayView("typed-is-stored-as-digest"))
            QVERIFY(w->grab().save(quill::test::screenshotFolder() + QStringLiteral("/UserCardFM.png")));
        // Once accepted, the card has a result other than mrNone, so the guard does not cancel it
        // afterwards.
        dialog->ClickOK();
    });
    if (add)
        f->actAdd->trigger();
    else
        f->actEdit->trigger();
    QVERIFY(card.ran());
    QCOMPARE(messages.texts(), QStringList{});
    const QString user = add ? QStringLiteral("USERNAME = 'Кассир'") : QStringLiteral("ID = 2");
    QCOMPARE(db.count(QStringLiteral("USERS"), user), 1);
    QCOMPARE(db.scalar(QStringLiteral("select PASSWORD from USERS where ") + user).toString(),
             stored == u"old" ? old : stored);
    QVERIFY(f->dataset()->value(u"PASSWORD").isNull()); // the list never holds it
    delete form;
}

void TestUsers::cardRefusesMissingValues_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("field"); // the one entered
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("viaCancel"); // Cancel, then yes to saving the changes
    QTest::addColumn<QString>("refusal");
    const QString noName = QStringLiteral("Не указано имя пользователя!");
    const QString role = QStringLiteral("ID_ROLE_LKP_ROLES_F_ROLENAME");
    // Giving just the role leaves the name as the missing value; the row "user-without-role" does
    // the reverse.
    QTest::newRow("user-without-name") << QStringLiteral("frmUser") << role << QVariant(2) << false << noName;
    QTest::newRow("user-without-name-saved-on-cancel")
        << QStringLiteral("frmUser") << role << QVariant(2) << true << noName;
    // Three blanks are not a name: the refusal is the same as for a field left empty.
    QTest::newRow("user-name-of-blanks") << QStringLiteral("frmUser") << QStringLiteral("USERNAME")
                                         << QVariant(QStringLiteral("   ")) << false << noName;
    QTest::newRow("user-without-role")
        << QStringLiteral("frmUser") << QStringLiteral("USERNAME") << QVariant(QStringLiteral("Кассир"))
        << false << QStringLiteral("Не указана роль пользователя!");
    QTest::newRow("state-without-name")
        << QStringLiteral("frmStates") << QStringLiteral("COMMENT") << QVariant(QStringLiteral("временно"))
        << false << QStringLiteral("Не указано наименование статуса!");
    // The field entered here is the required one itself, and entering an empty text leaves it
    // cleared.
    QTest::newRow("role-without-name")
        << QStringLiteral("frmRoles") << QStringLiteral("ROLENAME") << QVariant(QString()) << false
        << QStringLiteral("Не указано название роли!");
    QTest::newRow("role-without-name-saved-on-cancel")
        << QStringLiteral("frmRoles") << QStringLiteral("ROLENAME") << QVariant(QString()) << true
        << QStringLiteral("Не указано название роли!");
}

// A card confirmed without its required value, by OK or by saving the changes on Cancel,
// shows the refusal and stays open; nothing is stored, and cancelling it removes the blank
// row.
void TestUsers::cardRefusesMissingValues()
{
    QFETCH(QString, frame);
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(bool, viaCancel);
    QFETCH(QString, refusal);
    UiDatabase db(UiDatabase::Scripts::Carried);
    RecordedMessages messages;
    ScriptedAsker asker;
    // Answers are used up in the order of the questions. With viaCancel the first, yes, leads to
    // the refused save, and the second, no, answers the guard's cancel; with OK there is just the
    // question on leaving.
    if (viaCancel)
        asker.queue(true); // "Данные были изменены. Сохранить?": yes
    asker.queue(false);    // and on leaving: no
    QPointer<TUsersFM> form = TfmBase::Create<TUsersFM>(nullptr);
    TGridFrame *f = frameOf(form, frame);
    // Taken before the add, which puts a blank row in the list while the card is open.
    const int rows = f->Model->rowCount();
    bool stayedOpen = false;
    WhenModal card([&](QWidget *w) {
        auto *dialog = qobject_cast<TfmDialog *>(w);
        QVERIFY(dialog);
        // The refused card is still open when the callback ends, so it is this guard that closes
        // it, and that removes the blank row counted below.
        auto close = cancelUnlessClosing(dialog);
        enter(w, field, value);
        if (viaCancel)
            dialog->ClickCancel();
        else
            dialog->ClickOK();
        // Pending events are handled first, so that a card on its way to closing is not taken for
        // one that stayed open.
        QCoreApplication::processEvents();
        stayedOpen = dialog->isVisible();
    });
    f->actAdd->trigger();
    QVERIFY(card.ran());
    QVERIFY(stayedOpen);
    QCOMPARE(messages.texts(), QStringList{refusal});
    // The same count as before the add: the blank row has left the list together with the card.
    QCOMPARE(f->Model->rowCount(), rows);
    delete form;
}

void TestUsers::statesAndRightsAreAdded_data()
{
    QTest::addColumn<QString>("frame");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("table");
    QTest::newRow("state") << QStringLiteral("frmStates") << QStringLiteral("STATENAME")
                           << QStringLiteral("STATES");
    QTest::newRow("right") << QStringLiteral("frmRights") << QStringLiteral("RIGHTNAME")
                           << QStringLiteral("RIGHTS");
}

// States and right levels are added through their cards; edit and delete do nothing here.
void TestUsers::statesAndRightsAreAdded()
{
    QFETCH(QString, frame);
    QFETCH(QString, field);
    QFETCH(QString, table);
    UiDatabase db(UiDatabase::Scripts::Carried);
    RecordedMessages messages;
    QPointer<TUsersFM> form = TfmBase::Create<TUsersFM>(nullptr);
    TGridFrame *f = frameOf(form, frame);
    const int rows = db.count(table);
    WhenModal card([&](QWidget *w) {
        auto *dialog = qobject_cast<TfmDialog *>(w);
        QVERIFY(dialog);
        auto close = cancelUnlessClosing(dialog);
        enter(w, field, QStringLiteral("Отпуск"));
        dialog->ClickOK();
    });
    f->actAdd->trigger();
    QVERIFY(card.ran());
    QCOMPARE(db.count(table, field + QStringLiteral(" = 'Отпуск'")), 1);
    // The list has to show the new row as well, without the test refreshing it.
    QCOMPARE(f->Model->rowCount(), rows + 1);
    // Edit and delete are the window's to refuse: nothing opens, nothing is asked or removed.
    ScriptedAsker asker;
    // If a card did open, the callback would cancel it, so a failure shows up in the check of
    // none.ran() and does not leave the test waiting in a modal dialog.
    WhenModal none([](QWidget *w) { static_cast<TfmDialog *>(w)->ClickCancel(); }, 200);
    f->actEdit->trigger();
    f->actDel->trigger();
    // A double click is another way to the card, so it has to be refused just like the edit
    // command.
    f->GridViewDblClick();
    QVERIFY(!none.ran());
    // No question was asked, so the delete stopped before its confirmation and not because of the
    // answer to it.
    QCOMPARE(asker.asked(), QStringList{});
    QCOMPARE(db.count(table), rows + 1);
    QCOMPARE(messages.texts(), QStringList{});
    delete form;
}

// An action is never deleted: the database's refusal is shown and the action stays.
void TestUsers::actionsAreNeverDeleted()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    RecordedMessages messages;
    ScriptedAsker asker;
    QPointer<TUsersFM> form = TfmBase::Create<TUsersFM>(nullptr);
    TGridFrame *f = form->frmActions;
    const int actions = db.count(QStringLiteral("ACTIONS"));
    // Delete works on the current row, so one known action is located first.
    QVERIFY(f->dataset()->locate(u"SYS_TACTION", QStringLiteral("PaymentFM.frmPayments")));
    f->actDel->trigger();
    // The order here is question first, refusal second: the window lets the delete start, and it
    // is the database that stops it, unlike the states and rights, where the command itself is
    // disabled.
    QCOMPARE(asker.asked(),
             QStringList{QStringLiteral("Вы уверены, что хотите удалить выбранное действие?")});
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Пользовательские действия удалять запрещено")});
    // The count is taken from the table and not from the list, since a list could still show a row
    // that had been deleted.
    QCOMPARE(db.count(QStringLiteral("ACTIONS")), actions);
    delete form;
}

QUILL_TEST_MAIN(TestUsers)
#include "tst_users.moc"
