#include "GridModel.h"
#include "GridView.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uCustomDictFM.h"
#include "uDataDM.h"
#include "uGridFrame.h"
#include "uLoginFM.h"
#include "uMainFM.h"
#include "uOptionsFM.h"
#include "uScriptFM.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::RecordedMessages;
using quill::test::UiDatabase;
using quill::test::WhenModal;

namespace {

// Every stored row, table by table, but the rights list's places (a place registers itself
// when it is first used, whoever uses it).
QStringList stored(UiDatabase &db)
{
    quill::Database &d = db.dm().pFIBDatabaseMain;
    QStringList out;
    const auto tables = d.query(u"select trim(RDB$RELATION_NAME) from RDB$RELATIONS where "
                                "coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null order by 1"_s);
    for (const QVariantList &t : tables) {
        const QString table = t.value(0).toString();
        if (table == u"ACTIONS")
            continue;
        for (const QVariantList &row : d.query(u"select * from "_s + table)) {
            QStringList values;
            for (const QVariant &v : row)
                values.append(v.isNull() ? u"<null>"_s : v.toString());
            out.append(table + u": "_s + values.join(u" | "_s));
        }
    }
    out.sort();
    return out;
}

// What changed between two snapshots: the rows gone ("-") and the rows come ("+").
QStringList changes(const QStringList &before, const QStringList &after)
{
    QStringList out;
    for (const QString &row : before)
        if (!after.contains(row))
            out.append(u"- "_s + row);
    for (const QString &row : after)
        if (!before.contains(row))
            out.append(u"+ "_s + row);
    return out;
}

bool insideFrame(const QWidget *w)
{
    for (; w; w = w->parentWidget())
        if (qobject_cast<const TGridFrame *>(w))
            return true;
    return false;
}

// The editors of a card a user could type, pick or tick in, outside its lists.
QStringList enabledEditors(TCustomDictFM *card)
{
    QStringList out;
    for (QWidget *w : card->pnlMain->findChildren<QWidget *>()) {
        const bool editor = qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
                            qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractButton *>(w);
        if (editor && !insideFrame(w) && w->isEnabled())
            out.append(w->objectName());
    }
    return out;
}

// The shop as the administrator leaves it: logged in, every window the main window opens left
// open, each list holding a row (a blank one from its family's Empty procedure) and a customer
// with a name.
struct Workstation
{
    UiDatabase db{UiDatabase::Scripts::Carried};
    quill::test::ScriptedAsker asker; // OK to every question: a delete goes through where it may
    RecordedMessages messages;
    TLoginFM login;
    TMainFM w{&login};

    Workstation()
    {
        db.exec(u"insert into CUST (CUSTNAME, MOBI_PHONE) values ('Иванов Петр', '111-11')"_s);
        CurrentUserName = u"Администратор"_s;
        CurrentRoleName = u"Администратор"_s;
        w.resize(1200, 800);
        w.show();
        for (QAction *a : w.windowActions())
            a->trigger();
        for (TGridFrame *f : frames())
            if (!f->ProcName.isEmpty() && f->actAdd->isEnabled())
                try {
                    db.dm().ExecProc(f->ProcName + u"Empty"_s);
                } catch (...) {
                }
        for (TGridFrame *f : frames())
            f->actRefresh->trigger();
        messages.clear();
    }

    QList<TGridFrame *> frames() const
    {
        QList<TGridFrame *> out;
        for (QAction *a : w.windowActions())
            if (TfmBase *child = w.childFor(a))
                out.append(child->findChildren<TGridFrame *>());
        return out;
    }

    // "Смена пользователя" from the menu, answered in the login dialog.
    void changeUser(const QString &name)
    {
        WhenModal answer([&](QWidget *m) {
            auto *dialog = qobject_cast<TLoginFM *>(m);
            QVERIFY(dialog);
            dialog->cxUserName->setCurrentIndex(dialog->cxUserName->findText(name));
            dialog->ClickOK();
        });
        w.actChangeUser->trigger();
        QVERIFY(answer.ran());
        QCOMPARE(CurrentUserName, name);
    }
};

// Where a frame's grid takes the keys: its first row, its first visible column.
void selectFirstRow(TGridFrame *f)
{
    const QList<int> columns = f->GridView->visibleColumns();
    if (f->Model->rowCount() > 0 && !columns.isEmpty())
        f->GridView->setCurrentIndex(f->Model->index(0, columns.first()));
}

enum class Path
{
    ToolAdd,
    ToolEdit,
    ToolDelete,
    Key,
    DoubleClick,
    InPlace,
};

} // namespace
Q_DECLARE_METATYPE(Path)

class TestChangeUser : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void viewOnlyUserWritesNowhere_data();
    void viewOnlyUserWritesNowhere();
    void viewOnlyUserChangesNoTool_data();
    void viewOnlyUserChangesNoTool();
    void viewRightOpensTheCardReadOnly();
    void administratorGetsRightsBackWithoutReopening();
};

void TestChangeUser::viewOnlyUserWritesNowhere_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<int>("key");
    QTest::newRow("toolbar-add") << Path::ToolAdd << 0;
    QTest::newRow("toolbar-edit") << Path::ToolEdit << 0;
    QTest::newRow("toolbar-delete") << Path::ToolDelete << 0;
    QTest::newRow("key-insert") << Path::Key << int(Qt::Key_Insert);
    QTest::newRow("key-delete") << Path::Key << int(Qt::Key_Delete);
    QTest::newRow("key-f2") << Path::Key << int(Qt::Key_F2);
    QTest::newRow("key-enter") << Path::Key << int(Qt::Key_Return);
    QTest::newRow("double-click") << Path::DoubleClick << 0;
    QTest::newRow("in-place") << Path::InPlace << 0;
}

// The administrator left every window open; the view-only user, after "Смена пользователя",
// tries each way of writing on every list of every window: nothing is offered, no card takes
// a change, and the database holds what it held.
void TestChangeUser::viewOnlyUserWritesNowhere()
{
    QFETCH(Path, path);
    QFETCH(int, key);
    Workstation shop;
    QVERIFY(!shop.frames().isEmpty());
    shop.changeUser(u"Только просмотр"_s);
    const QStringList before = stored(shop.db);
    QStringList offered;
    for (TGridFrame *f : shop.frames()) {
        const QString place = f->RightsKey();
        for (QAction *a : {f->actAdd, f->actEdit, f->actDel})
            if (a->isEnabled())
                offered.append(place + u' ' + a->objectName());
        if (f->inPlaceEditAllowed())
            offered.append(place + u" in place"_s);
        selectFirstRow(f);
        // A card that opens must be read-only: no OK, nothing to type in; OK and Cancel pressed.
        WhenModal card([&](QWidget *m) {
            auto *dialog = qobject_cast<TCustomDictFM *>(m);
            if (!dialog || !dialog->ReadOnly() || dialog->AdvGlowButton1->isVisible() ||
                !enabledEditors(dialog).isEmpty())
                offered.append(place + u" card "_s + m->objectName());
            if (auto *d = qobject_cast<TfmDialog *>(m)) {
                d->ClickOK();
                d->ClickCancel();
            } else {
                m->close();
            }
        });
        switch (path) {
        case Path::ToolAdd:
            QTest::mouseClick(f->ToolButton2, Qt::LeftButton);
            break;
        case Path::ToolEdit:
            QTest::mouseClick(f->ToolButton3, Qt::LeftButton);
            break;
        case Path::ToolDelete:
            QTest::mouseClick(f->ToolButton4, Qt::LeftButton);
            break;
        case Path::Key:
            QTest::keyClick(f->GridView, Qt::Key(key));
            break;
        case Path::DoubleClick:
            if (f->Model->rowCount() > 0) {
                const QRect cell = f->GridView->visualRect(f->GridView->currentIndex());
                QTest::mouseDClick(f->GridView->viewport(), Qt::LeftButton, {}, cell.center());
                emit f->GridView->doubleClicked(f->GridView->currentIndex());
            }
            break;
        case Path::InPlace:
            for (int c : f->GridView->visibleColumns()) {
                if (f->Model->rowCount() == 0)
                    break;
                f->GridView->setCurrentIndex(f->Model->index(0, c));
                QTest::keyClick(f->GridView, Qt::Key_F2);
                // An editor opened over the cell is a widget of the viewport.
                const auto editors =
                    f->GridView->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
                for (QWidget *e : editors)
                    if (e->isVisible()) {
                        offered.append(place + u" cell "_s + f->Model->column(c).spec.name);
                        QTest::keyClick(e, Qt::Key_Escape);
                    }
            }
            break;
        }
        QCoreApplication::processEvents();
    }
    QVERIFY2(offered.isEmpty(), qPrintable(offered.join(u'\n')));
    QCOMPARE(shop.asker.asked(), QStringList{});
    const QStringList changed = changes(before, stored(shop.db));
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));
    QCOMPARE(shop.messages.texts(), QStringList{});
}

void TestChangeUser::viewOnlyUserChangesNoTool_data()
{
    QTest::addColumn<QString>("tool");
    QTest::newRow("options") << u"options"_s;
    QTest::newRow("requisites") << u"requisites"_s;
    QTest::newRow("script-console") << u"console"_s;
}

// The tools under the main window's menus: the options (numbering, currency texts, backup and
// restore), the shop's requisites and the console the administrator left with a statement in
// it. The view-only user types, presses OK and Enter: nothing changes anywhere.
void TestChangeUser::viewOnlyUserChangesNoTool()
{
    QFETCH(QString, tool);
    Workstation shop;
    auto *console = qobject_cast<TScriptFM *>(shop.w.childFor(shop.w.actShowScript));
    QVERIFY(console);
    console->Memo1->setPlainText(u"delete from CUST where ID > 1"_s);
    QVERIFY(console->Button1->isEnabled());
    shop.changeUser(u"Только просмотр"_s);
    const QStringList before = stored(shop.db);
    const QString unit = shop.w.edVal2->text();
    bool ran = false;
    if (tool == u"options") {
        WhenModal dialog([&](QWidget *m) {
            auto *options = qobject_cast<TOptionsFM *>(m);
            QVERIFY(options);
            ran = true;
            options->edVal2->selectAll();
            quill::test::typeText(options->edVal2, u"рублей"_s);
            options->edOrderNum->selectAll();
            quill::test::typeText(options->edOrderNum, u"Б-"_s);
            QVERIFY(!options->btnRestore->isEnabled());
            QTest::mouseClick(options->btnRestore, Qt::LeftButton);
            options->ClickOK();
            options->ClickCancel();
        });
        shop.w.actOptions->trigger();
    } else if (tool == u"requisites") {
        WhenModal dialog([&](QWidget *m) {
            auto *card = qobject_cast<TCustomDictFM *>(m);
            QVERIFY(card);
            ran = true;
            auto *bank = card->findChild<QLineEdit *>(u"BANK_TCX"_s);
            QVERIFY(bank);
            QVERIFY(!bank->isEnabled());
            quill::test::typeText(bank, u"Другой банк"_s);
            QCOMPARE(enabledEditors(card), QStringList{});
            card->ClickOK();
            card->ClickCancel();
        });
        shop.w.actRequisits->trigger();
    } else {
        ran = true;
        QVERIFY(!console->Button1->isEnabled());
        QTest::keyClick(console->Memo1, Qt::Key_Return);
        QTest::mouseClick(console->Button1, Qt::LeftButton);
        QTest::mouseClick(console->cxButton1, Qt::LeftButton);
        QVERIFY(!QFileInfo::exists(console->Path + TScriptFM::TablesFile()));
    }
    QVERIFY(ran);
    QCOMPARE(shop.w.edVal2->text(), unit);
    const QStringList changed = changes(before, stored(shop.db));
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(u'\n')));
    QCOMPARE(shop.messages.texts(), QStringList{});
}

// With the view right alone, a double click on a customer shows the customer's card to read:
// the details are there, nothing can be typed, and there is no OK.
void TestChangeUser::viewRightOpensTheCardReadOnly()
{
    Workstation shop;
    shop.changeUser(u"Только просмотр"_s);
    TfmBase *customers = shop.w.childFor(shop.w.actShowCustomers);
    QVERIFY(customers);
    auto *frame = customers->findChild<TGridFrame *>(u"frmCust"_s);
    QVERIFY(frame);
    QVERIFY(!frame->actEdit->isEnabled());
    QVERIFY(frame->dataset()->locate(u"CUSTNAME", u"Иванов Петр"_s));
    QString shownName;
    QStringList editable;
    bool okShown = true;
    WhenModal card([&](QWidget *m) {
        auto *dialog = qobject_cast<TCustomDictFM *>(m);
        QVERIFY(dialog);
        if (auto *name = dialog->findChild<QLineEdit *>(u"TCXCUSTNAME"_s))
            shownName = name->text();
        editable = enabledEditors(dialog);
        okShown = dialog->AdvGlowButton1->isVisible();
        dialog->ClickCancel();
    });
    QTest::keyClick(frame->GridView, Qt::Key_Return);
    QVERIFY(card.ran());
    QCOMPARE(shownName, u"Иванов Петр"_s);
    QCOMPARE(editable, QStringList{});
    QVERIFY(!okShown);
    QCOMPARE(shop.messages.texts(), QStringList{});
}

// The other way: lists refreshed under a narrower role, one of them refused altogether, give the
// administrator back all he had the moment he logs in again, without reopening a window.
void TestChangeUser::administratorGetsRightsBackWithoutReopening()
{
    Workstation shop;
    auto *console = qobject_cast<TScriptFM *>(shop.w.childFor(shop.w.actShowScript));
    QVERIFY(console);
    auto state = [&] {
        QStringList out;
        for (TGridFrame *f : shop.frames()) {
            QString s = f->RightsKey() + u':';
            for (QAction *a : {f->actRefresh, f->actAdd, f->actEdit, f->actDel})
                s += a->isEnabled() ? u'1' : u'0';
            s += f->inPlaceEditAllowed() ? u" in place"_s : QString();
            out.append(s);
        }
        out.append(u"console:"_s + (console->Button1->isEnabled() ? u'1' : u'0'));
        return out;
    };
    const QStringList administrator = state();
    TfmBase *customers = shop.w.childFor(shop.w.actShowCustomers);
    auto *frmCust = customers->findChild<TGridFrame *>(u"frmCust"_s);
    QVERIFY(frmCust->Model->rowCount() > 0);
    shop.db.exec(u"update ROLES_ACTIONS set ID_RIGHTS = 1 where ID_ROLE = 3 and ID_ACTION = "
                 "(select ID from ACTIONS where TACTION = 'CustFM.frmCust')"_s);

    shop.changeUser(u"Только просмотр"_s);
    // The list the role may not see is emptied and says so.
    QCOMPARE(frmCust->Model->rowCount(), 0);
    QVERIFY(frmCust->GridView->showsEmptyText());
    QCOMPARE(frmCust->GridView->EmptyText, u"Просмотр этого списка для вашей роли запрещён"_s);
    for (TGridFrame *f : shop.frames())
        if (f->actRefresh->isEnabled())
            f->actRefresh->trigger();
    QVERIFY(state() != administrator);

    shop.changeUser(u"Администратор"_s);
    QCOMPARE(state(), administrator);
    QVERIFY(frmCust->Model->rowCount() > 0);
    QCOMPARE(frmCust->GridView->EmptyText, u"Нет данных"_s);
    QCOMPARE(shop.messages.texts(), QStringList{});
}

QUILL_TEST_MAIN(TestChangeUser)
#include "tst_changeuser.moc"
