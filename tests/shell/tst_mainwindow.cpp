#include "AmountInWords.h"
#include "GridFooter.h"
#include "Icons.h"
#include "TestMain.h"
#include "UiTestSupport.h"
#include "uCustDialogFM.h"
#include "uCustomDictFM.h"
#include "uDataDM.h"
#include "uGridFrame.h"
#include "uLoginFM.h"
#include "uMainFM.h"
#include "uMaterialsDialogFM.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>

using quill::test::RecordedMessages;
using quill::test::UiDatabase;

namespace {

// The order is that of the menu, and the number of names is also the position of the separator
// after them.
const QStringList kWindowCommands{QStringLiteral("Каскадом"), QStringLiteral("Мозаикой"),
                                  QStringLiteral("Закрыть все")};

// What "Окна" offers after its commands and their separator.
QList<QAction *> windowEntries(const TMainFM &w)
{
    // With three commands the separator is at index 3 and the windows start at 4: six actions mean
    // two open windows, and four mean none, which gives an empty list.
    QList<QAction *> all = w.miWindow->actions();
    const qsizetype separator = kWindowCommands.size();
    Q_ASSERT(all.size() > separator && all[separator]->isSeparator());
    return all.mid(separator + 1);
}

QStringList texts(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out.append(a->text());
    return out;
}

// Gives the first entry with that caption, or null. Entries are looked up again at each use,
// because they come and go with the windows.
QAction *entryFor(const TMainFM &w, const QString &text)
{
    for (QAction *a : windowEntries(w))
        if (a->text() == text)
            return a;
    return nullptr;
}

// The MDI frame is the child's parent widget. Null comes back for a null child and for one whose
// parent is not such a frame.
QMdiSubWindow *frameOf(TfmBase *child)
{
    return child ? qobject_cast<QMdiSubWindow *>(child->parentWidget()) : nullptr;
}

// Frames are children of the viewport, so this rectangle and a frame's geometry share the same
// coordinates and can be compared directly.
QRect workArea(const TMainFM &w)
{
    return w.mdiArea->viewport()->rect();
}

// The share of an icon's visible pixels that carry colour or are dark. A theme's pale grey
// pictures, which read as disabled buttons, have next to none.
double ink(const QIcon &icon)
{
    // The loops go by the image's own size, since a picture asked for at 32 may come smaller, or
    // larger on a high-density screen.
    const QImage image = icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
    int visible = 0;
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            // Pixels less than half opaque count as background and leave both totals alone.
            if (c.alpha() < 128)
                continue;
            ++visible;
            // A pixel counts when it is clearly coloured or simply dark. Red 200,60,60 has
            // saturation 0.7 and value 0.78 and counts; grey 200,200,200 has saturation 0 and the
            // same value and does not; grey 60,60,60 counts for its value of about 0.24.
            if ((c.hsvSaturationF() >= 0.4 && c.valueF() >= 0.3) || c.valueF() < 0.4)
                ++inked;
        }
    // An icon with no visible pixel gives 0, not a division by zero, and so fails the test for
    // enough colour.
    return visible ? double(inked) / visible : 0.0;
}

// One size and one format for both sides, so that comparing two images compares their pixels.
QImage picture(const QIcon &icon)
{
    return icon.pixmap(32).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The main window's actions, one per row of its action table, by their names.
QStringList actionNames(const TMainFM &w)
{
    QStringList out;
    for (QAction *a : w.findChildren<QAction *>(Qt::FindDirectChildrenOnly))
        if (!a->objectName().isEmpty())
            out.append(a->objectName());
    return out;
}

QStringList windowActionNames(const TMainFM &w)
{
    QStringList out;
    for (QAction *a : w.windowActions())
        out.append(a->objectName());
    return out;
}

// The entry of the main window's menus that runs the action, as a person picks it: the action
// itself, or the entry of its own the menu shows for it ("mi" + its name after "act"); null
// where no menu has it.
QAction *menuEntryFor(const TMainFM &w, const QAction *action)
{
    const QString own = QStringLiteral("mi") + action->objectName().mid(3);
    for (QAction *menu : w.menuBar()->actions())
        for (QAction *entry : menu->menu()->actions())
            if (entry == action || entry->objectName() == own)
                return entry;
    return nullptr;
}

// A main window as the program shows it, with a stand-in for the customer window (which
// comes with a later version) so that it, too, can be opened.
struct Shell
{
    TMainFM w;
    Shell()
    {
        // Registered before any action runs, so the customer action opens a plain TfmBase in the
        // cases that use Shell.
        w.registerWindow(w.actShowCustomers, [](TChildHost *host) { return TfmBase::Create<TfmBase>(host); });
        // A fixed size keeps the work area large enough for the rectangles used in the placement
        // rows, while 5000,5000 is well outside it.
        w.resize(1000, 700);
        w.show();
    }
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { quill::test::deleteLeftoverWindows(); }
    void windowMenuListsOpenWindows();
    void arrangeCommands_data();
    void arrangeCommands();
    void childPlacement_data();
    void childPlacement();
    void actionIcons_data();
    void actionIcons();
    void refusalHidesOnChangeOfUser_data();
    void refusalHidesOnChangeOfUser();
    void menusAndToolBar_data();
    void menusAndToolBar();
    void actionsOpenTheirWindows_data();
    void actionsOpenTheirWindows();
    void periodSurvivesShowEvents_data();
    void periodSurvivesShowEvents();
    void framesHaveRussianNames();
    void footersReadTheCurrencyText();
    void exitAsks_data();
    void exitAsks();
    void orderListAskedThroughTheHost_data();
    void orderListAskedThroughTheHost();
};

void TestMainWindow::windowMenuListsOpenWindows()
{
    UiDatabase db(UiDatabase::Scripts::Carried);
    Shell s;
    TMainFM &w = s.w;
    // The rest of the menu is the separator and the window entries, so the commands are compared
    // on their own.
    QCOMPARE(texts(w.miWindow->actions()).mid(0, 3), kWindowCommands);
    QVERIFY(windowEntries(w).isEmpty());
    for (QAction *a : {w.actCascade, w.actTile, w.actCloseAll})
        QVERIFY2(!a->isEnabled(), qPrintable(a->text())); // nothing to arrange yet

    // The entries are expected in the order the windows are opened here, which is why the captions
    // below follow the same order.
    w.actShowDiscount->trigger();
    w.actShowCustomers->trigger();
    w.actShowOperationType->trigger();
    const QStringList opened{QStringLiteral("Справочник накопительных скидок"),
                             QStringLiteral("Справочник клиентов"),
                             QStringLiteral("Справочник складских операций")};
    QCOMPARE(texts(windowEntries(w)), opened);
    for (QAction *a : {w.actCascade, w.actTile, w.actCloseAll})
        QVERIFY(a->isEnabled());
    // Each entry shows its window's icon; the customer window's is bound to its action.
    QCOMPARE(picture(entryFor(w, opened[0])->icon()), picture(w.actShowDiscount->icon()));
    // The customer window is a bare TfmBase in this case, so its picture has to come from the
    // action that opened it.
    QCOMPARE(picture(entryFor(w, opened[1])->icon()), picture(w.actShowCustomers->icon()));

    // An entry brings its window to the front and marks it.
    TfmBase *discounts = w.childFor(w.actShowDiscount);
    entryFor(w, opened[0])->trigger();
    QCOMPARE(w.mdiArea->currentSubWindow(), frameOf(discounts));
    // The mark may follow a little after the window has come to the front, so it is waited for.
    // Once it has arrived, the other two entries can be checked at once.
    QTRY_VERIFY(entryFor(w, opened[0])->isChecked());
    QVERIFY(!entryFor(w, opened[1])->isChecked());
    QVERIFY(!entryFor(w, opened[2])->isChecked());
    entryFor(w, opened[1])->trigger();
    QCOMPARE(w.mdiArea->currentSubWindow(), frameOf(w.childFor(w.actShowCustomers)));
    QTRY_VERIFY(entryFor(w, opened[1])->isChecked());
    QVERIFY(!entryFor(w, opened[0])->isChecked());

    // A closed window leaves the menu; the others stay.
    QPointer<TfmBase> gone(discounts);
    // The QPointer turns null when the window is deleted, so the wait below proves that closing
    // frees it and does not merely hide it.
    discounts->close();
    QTRY_VERIFY(gone.isNull());
    // The discounts were opened first, so what remains is the list without its first caption, in
    // unchanged order.
    QCOMPARE(texts(windowEntries(w)), opened.mid(1));

    w.actCloseAll->trigger();
    QTRY_VERIFY(w.mdiArea->findChildren<TfmBase *>().isEmpty()); // freed, not hidden
    QVERIFY(w.mdiArea->subWindowList().isEmpty());
    QVERIFY(windowEntries(w).isEmpty());
    QVERIFY(!w.actCloseAll->isEnabled());
    // The main window must forget a closed child; a pointer kept here would lead to a freed window
    // the next time the action runs.
    QVERIFY(!w.childFor(w.actShowCustomers));
}

void TestMainWindow::arrangeCommands_data()
{
    // The flag picks the command and also the expected result: tiled windows must not overlap,
    // cascaded ones must.
    QTest::addColumn<bool>("tile");
    QTest::newRow("cascade") << false;
    QTest::newRow("tile") << true;
}

void TestMainWindow::arrangeCommands()
{
    QFETCH(bool, tile);
    UiDatabase db(UiDatabase::Scripts::Carried);
    Shell s;
    TMainFM &w = s.w;
    // Three windows are opened, since new ones come up maximised and the commands have to bring
    // them out of that state.
    w.actShowDiscount->trigger();
    w.actShowCustomers->trigger();
    w.actShowOperationType->trigger();
    (tile ? w.actTile : w.actCascade)->trigger();
    const QList<QMdiSubWindow *> frames = w.mdiArea->subWindowList();
    QCOMPARE(frames.size(), 3);
    // A set drops duplicates, so three corners at the end mean that no two windows start at the
    // same point.
    QSet<QPoint> corners;
    for (QMdiSubWindow *f : frames) {
        QVERIFY(!f->isMaximized());
        QVERIFY(f->isVisible());
        QVERIFY(workArea(w).contains(f->geometry()));
        corners.insert(f->geometry().topLeft());
    }
    QCOMPARE(corners.size(), 3);
    // Goes through each pair once: 0 with 1, 0 with 2, 1 with 2. In a cascade each of these pairs
    // must overlap, not just neighbours.
    for (int i = 0; i < frames.size(); ++i)
        for (int j = i + 1; j < frames.size(); ++j)
            QCOMPARE(frames[i]->geometry().intersects(frames[j]->geometry()), !tile);
}

void TestMainWindow::childPlacement_data()
{
    QTest::addColumn<QRect>("placed");
    QTest::addColumn<bool>("maximise");
    QTest::addColumn<bool>("closeWithMainWindow");
    QTest::addColumn<bool>("reopensMaximised");
    QTest::addColumn<QRect>("reopensAt"); // its placement once not maximised; null: brought into the area
    QTest::newRow("normal") << QRect(20, 30, 400, 300) << false << false << false << QRect(20, 30, 400, 300);
    QTest::newRow("maximised") << QRect(20, 30, 400, 300) << true << false << true << QRect(20, 30, 400, 300);
    QTest::newRow("closed-with-main-window")
        << QRect(40, 10, 300, 200) << false << true << false << QRect(40, 10, 300, 200);
    // A placement that does not fit today's area is moved (and shrunk) into it, never left
    // partly outside.
    QTest::newRow("off-the-right") << QRect(900, 30, 400, 300) << false << false << false << QRect();
    QTest::newRow("off-the-bottom") << QRect(20, 600, 400, 300) << false << false << false << QRect();
    QTest::newRow("larger-than-the-area")
        << QRect(-50, -40, 3000, 2000) << false << false << false << QRect();
    QTest::newRow("on-a-screen-gone") << QRect(5000, 5000, 300, 200) << false << false << false << QRect();
}

void TestMainWindow::childPlacement()
{
    QFETCH(QRect, placed);
    QFETCH(bool, maximise);
    QFETCH(bool, closeWithMainWindow);
    QFETCH(bool, reopensMaximised);
    QFETCH(QRect, reopensAt);
    UiDatabase db(UiDatabase::Scripts::Carried);
    {
        // Never placed: the whole work area, maximised, and the whole area once restored.
        Shell s;
        s.w.actShowDiscount->trigger();
        QMdiSubWindow *frame = frameOf(s.w.childFor(s.w.actShowDiscount));
        QVERIFY(frame);
        QVERIFY(frame->isMaximized());
        QCOMPARE(frame->geometry(), workArea(s.w));
        frame->showNormal();
        QCOMPARE(frame->geometry(), workArea(s.w));
        // Another class keeps a placement of its own.
        s.w.actShowOperationType->trigger();
        QVERIFY(frameOf(s.w.childFor(s.w.actShowOperationType))->isMaximized());
        frameOf(s.w.childFor(s.w.actShowOperationType))->close();

        frame->showNormal();
        frame->setGeometry(placed);
        if (maximise)
            frame->showMaximized();
        if (closeWithMainWindow) {
            s.w.close();
        } else {
            QPointer<TfmBase> gone(s.w.childFor(s.w.actShowDiscount));
            gone->close();
            QTRY_VERIFY(gone.isNull());
        }
    }
    // The next start gives it back.
    Shell s;
    s.w.actShowDiscount->trigger();
    QMdiSubWindow *frame = frameOf(s.w.childFor(s.w.actShowDiscount));
    QVERIFY(frame);
    QCOMPARE(frame->isMaximized(), reopensMaximised);
    frame->showNormal();
    if (reopensAt.isNull()) {
        const QRect area = workArea(s.w);
        const QRect at = frame->geometry();
        QVERIFY2(area.contains(at),
                 qPrintable(
                     QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
        QCOMPARE(at.size(), placed.size().boundedTo(area.size()));
        // Only the way out is moved: a side that fitted keeps its place.
        if (placed.left() >= area.left() && placed.right() <= area.right())
            QCOMPARE(at.left(), placed.left());
        if (placed.top() >= area.top() && placed.bottom() <= area.bottom())
            QCOMPARE(at.top(), placed.top());
    } else {
        QCOMPARE(frame->geometry(), reopensAt);
    }
    s.w.actShowOperationType->trigger();
    QVERIFY(frameOf(s.w.childFor(s.w.actShowOperationType))->isMaximized());
}

void TestMainWindow::actionIcons_data()
{
    QTest::addColumn<QString>("action");
    const TMainFM w;
    for (const QString &name : actionNames(w))
        QTest::newRow(qPrintable(name)) << name;
}

void TestMainWindow::actionIcons()
{
    // Every action of the main window has an icon of its own, in colour, and a tooltip that
    // names it; the program's icon is none of them.
    QFETCH(QString, action);
    UiDatabase db(UiDatabase::Scripts::Carried);
    TMainFM w;
    // Found by object name; a renamed or missing action gives null and fails on the next line.
    auto *a = w.findChild<QAction *>(action);
    QVERIFY(a);
    QVERIFY(!a->icon().isNull());
    // At least 15 percent of the visible pixels must be coloured or dark. On failure the measured
    // share is printed.
    QVERIFY2(ink(a->icon()) >= 0.15, qPrintable(QString::number(ink(a->icon()))));
    QCOMPARE(a->toolTip(), a->text());
    const QImage mine = picture(a->icon());
    QVERIFY(mine != picture(quill::ui::programIcon()));
    // Skips the action itself and those without an icon or a name. miOtchetVipZakaz is left out
    // too: it is a menu entry that runs actOtchetVipZakaz, so an equal picture there is no clash.
    for (QAction *other : w.findChildren<QAction *>()) {
        if (other == a || other->icon().isNull() || other->objectName().isEmpty() ||
            other->objectName() == u"miOtchetVipZakaz")
            continue;
        QVERIFY2(picture(other->icon()) != mine, qPrintable(other->objectName()));
    }
}

void TestMainWindow::refusalHidesOnChangeOfUser_data()
{
    // The rows differ in whether the user switched to has a password, which decides what the
    // password field must show.
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("otherHasPassword");
    QTest::newRow("to-a-user-with-a-password") << QStringLiteral("Только просмотр") << true;
    QTest::newRow("to-a-user-without") << QStringLiteral("Администратор") << false;
}

void TestMainWindow::refusalHidesOnChangeOfUser()
{
    QFETCH(QString, other);
    QFETCH(bool, otherHasPassword);
    UiDatabase db(UiDatabase::Scripts::Carried);
    // The column holds the MD5 of a password, not its text. Users 2 and 3 both get "x1", so the
    // attempt with "wrong" is refused.
    db.exec(QStringLiteral("update USERS set PASSWORD = '%1' where ID in (2, 3)")
                .arg(TDataDM::MD5(QStringLiteral("x1"))));
    // A global that earlier cases may have changed; starting from 0 lets the check at the end
    // prove that nobody was logged in.
    CurrentUserID = 0;
    TLoginFM dialog;
    dialog.show();
    dialog.cxUserName->setCurrentIndex(dialog.cxUserName->findText(QStringLiteral("Оператор")));
    quill::test::typeText(dialog.cxPassword, QStringLiteral("wrong"));
    dialog.ClickOK();
    // The refusal must appear while the dialog stays open for another try.
    QTRY_VERIFY(dialog.cxMessage->isVisible());
    QVERIFY(dialog.isVisible());

    // Nothing is typed or confirmed after this: choosing another user must by itself take the old
    // refusal away.
    dialog.cxUserName->setCurrentIndex(dialog.cxUserName->findText(other));
    QVERIFY(!dialog.cxMessage->isVisible());
    QCOMPARE(dialog.cxPassword->isEnabled(), otherHasPassword);
    // With a password the field is emptied, so what was typed for the previous user is not carried
    // over. Without one it is disabled and carries the note as its text.
    QCOMPARE(dialog.cxPassword->text(), otherHasPassword ? QString() : QStringLiteral("Пароль не задан"));
    QCOMPARE(CurrentUserID, 0);
    dialog.ClickCancel();
}

namespace {

// The object names of what a menu or a toolbar holds, "-" for a separator.
QStringList layoutOf(const QList<QAction *> &actions)
{
    // An action without an object name comes out as an empty string, so an unexpected one still
    // shows up in the comparison.
    QStringList out;
    for (QAction *a : actions)
        out.append(a->isSeparator() ? QStringLiteral("-") : a->objectName());
    return out;
}

} // namespace

// The menus and the toolbar as staff know them. A window added later joins them where its row
// puts it; the entries known here keep their order around it.
void TestMainWindow::menusAndToolBar_data()
{
    QTest::addColumn<QString>("place"); // a menu's title, or "ToolBar1"
    QTest::addColumn<QStringList>("entries");
    const auto list = [](std::initializer_list<const char *> names) {
        QStringList out;
        for (const char *n : names)
            out.append(QString::fromLatin1(n));
        return out;
    };
    QTest::newRow("file") << QStringLiteral("Файл") << list({"actChangeUser", "-", "actExit"});
    QTest::newRow("dictionaries") << QStringLiteral("Справочники")
                                  << list({"actRequisits", "actShowCustomers", "actShowEmpls",
                                           "actShowServices", "actShowUsers", "actShowOperationType",
                                           "actShowDiscount", "actShowMaterials", "actShowAuto"});
    QTest::newRow("journals") << QStringLiteral("Журналы")
                              << list({"actShowStore", "actShowOrder", "actShowSalary", "actShowPayment"});
    QTest::newRow("reports") << QStringLiteral("Отчеты")
                             << list({"miOtchetVipZakaz", "actOtchetUslug", "actOtchetMaterial"});
    QTest::newRow("windows") << QStringLiteral("Окна") << list({"actCascade", "actTile", "actCloseAll", "-"});
    QTest::newRow("help") << QStringLiteral("Помощь") << list({"actOptions", "-", "actAbout"});
    QTest::newRow("toolbar") << QStringLiteral("ToolBar1")
                             << list({"actShowUsers", "actShowDiscount", "actShowMaterials",
                                      "actShowServices", "actShowEmpls", "actShowCustomers", "actShowAuto",
                                      "-", "actShowStore", "actShowOrder", "actShowPayment", "actShowSalary",
                                      "-", "actAbout", "actShowScript", "-", "actDeskSearch"});
}

void TestMainWindow::menusAndToolBar()
{
    QFETCH(QString, place);
    QFETCH(QStringList, entries);
    UiDatabase db(UiDatabase::Scripts::Carried);
    TMainFM w;
    QStringList menuTitles;
    for (QAction *m : w.menuBar()->actions())
        menuTitles.append(m->text());
    QCOMPARE(menuTitles,
             QStringList({QStringLiteral("Файл"), QStringLiteral("Справочники"), QStringLiteral("Журналы"),
                          QStringLiteral("Отчеты"), QStringLiteral("Окна"), QStringLiteral("Помощь")}));
    QList<QAction *> held;
    if (place == u"ToolBar1") {
        held = w.ToolBar1->actions();
    } else {
        for (QAction *m : w.menuBar()->actions())
            if (m->text() == place)
                held = m->menu()->actions();
    }
    QStringList shown = layoutOf(held);
    const QStringList windows = windowActionNames(w);
    shown.removeIf([&](const QString &name) {
        const QString action = name.startsWith(u"mi") ? QStringLiteral("act") + name.mid(2) : name;
        return !entries.contains(name) && windows.contains(action);
    });
    QCOMPARE(shown, entries);

    // The order report's menu entry has a caption of its own and runs the report's action.
    if (place == u"Отчеты") {
        QCOMPARE(held[0]->text(), QStringLiteral("Отчет о заказах"));
        QSignalSpy ran(w.actOtchetVipZakaz, &QAction::triggered);
        held[0]->trigger();
        QCOMPARE(ran.size(), 1);
    }
}

namespace {

// The class of the window each of today's actions opens. A window added later needs no entry:
// its action opens a class of its own.
const QHash<QString, QString> kKnownWindows{
    {QStringLiteral("actShowCustomers"), QStringLiteral("TCustFM")},
    {QStringLiteral("actShowEmpls"), QStringLiteral("TEmployeeFM")},
    {QStringLiteral("actShowServices"), QStringLiteral("TServicesFM")},
    {QStringLiteral("actShowUsers"), QStringLiteral("TUsersFM")},
    {QStringLiteral("actShowOperationType"), QStringLiteral("TOperationTypeFM")},
    {QStringLiteral("actShowDiscount"), QStringLiteral("TDiscountFM")},
    {QStringLiteral("actShowMaterials"), QStringLiteral("TMaterialsFM")},
    {QStringLiteral("actShowAuto"), QStringLiteral("TAutoFM")},
    {QStringLiteral("actShowStore"), QStringLiteral("TStoreFM")},
    {QStringLiteral("actShowOrder"), QStringLiteral("TOrderFM")},
    {QStringLiteral("actShowSalary"), QStringLiteral("TSalaryFM")},
    {QStringLiteral("actShowPayment"), QStringLiteral("TPaymentFM")},
    {QStringLiteral("actOtchetVipZakaz"), QStringLiteral("TfmVipZakaz")},
    {QStringLiteral("actOtchetUslug"), QStringLiteral("TfmOtchetUslug")},
    {QStringLiteral("actOtchetMaterial"), QStringLiteral("TfmOtchetMaterial")},
    {QStringLiteral("actShowScript"), QStringLiteral("TScriptFM")},
};

} // namespace

void TestMainWindow::actionsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("action");
    const TMainFM w;
    for (const QString &name : windowActionNames(w))
        QTest::newRow(qPrintable(name)) << name;
}

void TestMainWindow::actionsOpenTheirWindows()
{
    // Every window opens from its entry in the menus (the debug-only script window from the
    // toolbar), once however often it is picked, titled by the action, and says nothing on the
    // way. Each action opens a window of its own class.
    QFETCH(QString, action);
    UiDatabase db(UiDatabase::Scripts::Carried);
    RecordedMessages messages;
    TMainFM w;
    w.resize(1000, 700);
    w.show();
    auto *a = w.findChild<QAction *>(action);
    QVERIFY(a);
    QAction *entry = menuEntryFor(w, a);
    QVERIFY2(entry || w.ToolBar1->actions().contains(a), "neither in a menu nor on the toolbar");
    (entry ? entry : a)->trigger();
    (entry ? entry : a)->trigger();
    QCOMPARE(w.mdiArea->subWindowList().size(), 1);
    TfmBase *child = w.childFor(a);
    QVERIFY(child);
    const QString window = QString::fromLatin1(child->metaObject()->className());
    if (kKnownWindows.contains(action))
        QCOMPARE(window, kKnownWindows.value(action));
    else
        QVERIFY2(window != u"TfmBase" && !kKnownWindows.values().contains(window), qPrintable(window));
    QCOMPARE(child->windowTitle(), a->text());
    QCOMPARE(messages.texts(), QStringList{});
}

void TestMainWindow::periodSurvivesShowEvents_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("editor"); // the start of the window's period
    const char *rows[][2] = {
        {"actShowStore", "deUp"},
        {"actShowOrder", "deUp"},
        {"actShowSalary", "deUp"},
        {"actShowPayment", "deUp"},
        {"actOtchetVipZakaz", "edDateStart"},
        {"actOtchetUslug", "edDateStart"},
        {"actOtchetMaterial", "edDateStart"},
    };
    for (const auto &row : rows)
        QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
}

void TestMainWindow::periodSurvivesShowEvents()
{
    // The period the user chose stays while the window lives: minimised and restored, or left
    // for another window and brought back through "Окна", the window is shown again and sets
    // nothing.
    QFETCH(QString, action);
    QFETCH(QString, editor);
    UiDatabase db(UiDatabase::Scripts::Carried);
    RecordedMessages messages;
    TMainFM w;
    w.resize(1000, 700);
    w.show();
    auto *a = w.findChild<QAction *>(action);
    QVERIFY(a);
    a->trigger();
    TfmBase *child = w.childFor(a);
    QVERIFY(child);
    auto *start = child->findChild<QDateTimeEdit *>(editor);
    QVERIFY(start);
    const QDate chosen(2020, 2, 3);
    start->setDate(chosen);

    QMdiSubWindow *frame = frameOf(child);
    frame->showMinimized();
    QCoreApplication::processEvents();
    frame->showMaximized();
    QCoreApplication::processEvents();
    QCOMPARE(start->date(), chosen);

    w.actShowDiscount->trigger();
    QVERIFY(w.mdiArea->currentSubWindow() != frame);
    QAction *entry = entryFor(w, child->windowTitle());
    QVERIFY(entry);
    entry->trigger();
    QCOMPARE(w.mdiArea->currentSubWindow(), frame);
    QCoreApplication::processEvents();
    QCOMPARE(start->date(), chosen);
    QCOMPARE(messages.texts(), QStringList{});
}

void TestMainWindow::framesHaveRussianNames()
{
    // Every frame of the windows the main window opens, of their cards and of the cards'
    // pickers registers in the rights list under a Russian name, never under its key.
    UiDatabase db(UiDatabase::Scripts::Carried);
    RecordedMessages messages;
    TMainFM w;
    w.resize(1000, 700);
    w.show();
    QList<TGridFrame *> frames;
    for (QAction *a : w.windowActions()) {
        a->trigger();
        if (TfmBase *child = w.childFor(a))
            frames += child->findChildren<TGridFrame *>();
    }
    QVERIFY(!frames.isEmpty());
    std::vector<std::unique_ptr<QWidget>> cards; // the pickers that buttons open, then the cards
    cards.push_back(std::make_unique<TCustDialogFM>());
    cards.push_back(std::make_unique<TMaterialsDialogFM>());
    for (const auto &picker : cards)
        frames += picker->findChildren<TGridFrame *>();
    for (qsizetype i = 0; i < frames.size(); ++i) { // grows by the frames of each card
        TGridFrame *f = frames[i];
        if (!f->CreateDictFM)
            continue;
        f->CreateDictFM();
        cards.emplace_back(std::exchange(f->DictFM, nullptr));
        if (cards.back())
            frames += cards.back()->findChildren<TGridFrame *>();
    }
    const QRegularExpression russian(QStringLiteral("[А-Яа-яЁё]"));
    QStringList unnamed; // the keys of frames without a Russian name
    for (TGridFrame *f : std::as_const(frames))
        if (!f->RightsName().contains(russian) || f->RightsName() == f->RightsKey())
            unnamed.append(f->RightsKey());
    QCOMPARE(unnamed, QStringList{});
    QCOMPARE(messages.texts(), QStringList{});
}

void TestMainWindow::footersReadTheCurrencyText()
{
    // The short currency text of the main window, as edited at the moment of use; "р." once
    // the window is gone.
    UiDatabase db(UiDatabase::Scripts::Carried);
    {
        TMainFM w;
        // A new main window starts with the same text that is used when there is none.
        QCOMPARE(quill::ui::GridFooter::currencyText(), QStringLiteral("р."));
        // Nothing is saved or confirmed after the edit, so the new text can be seen only if it is
        // read from the field at the time of the call.
        w.edVal1->setText(QStringLiteral("руб."));
        QCOMPARE(quill::ui::GridFooter::currencyText(), QStringLiteral("руб."));
        w.edVal2->setText(QStringLiteral("рублей"));
        w.edVal3->setText(QStringLiteral("копеек"));
        QCOMPARE(quill::documents::currencyTexts().roubles, QStringLiteral("рублей"));
        QCOMPARE(quill::documents::currencyTexts().kopecks, QStringLiteral("копеек"));
    }
    // The edited "руб." must not outlive the window whose field held it.
    QCOMPARE(quill::ui::GridFooter::currencyText(), QStringLiteral("р."));
}

void TestMainWindow::exitAsks_data()
{
    QTest::addColumn<bool>("ok");
    QTest::newRow("ok-closes") << true;
    QTest::newRow("cancel-stays") << false;
}

void TestMainWindow::exitAsks()
{
    QFETCH(bool, ok);
    UiDatabase db(UiDatabase::Scripts::Carried);
    TMainFM w;
    w.show();
    quill::test::ScriptedAsker asker;
    // Queued before the action runs, because the question is put and answered inside trigger.
    asker.queue(ok);
    w.actExit->trigger();
    QCOMPARE(asker.titles(), QStringList{QStringLiteral("Подтверждение")});
    QCOMPARE(asker.asked(), QStringList{QStringLiteral("Закрыть приложение?")});
    // Refusing leaves the window as it was; agreeing closes it.
    QCOMPARE(w.isVisible(), !ok);
}

void TestMainWindow::orderListAskedThroughTheHost_data()
{
    // The result must be the same whether the list has to be opened first or is there already.
    QTest::addColumn<bool>("alreadyOpen");
    QTest::newRow("opens-the-list") << false;
    QTest::newRow("list-already-open") << true;
}

void TestMainWindow::orderListAskedThroughTheHost()
{
    // A window knows only its host: the order list opens (once) and gets the filter.
    QFETCH(bool, alreadyOpen);
    UiDatabase db(UiDatabase::Scripts::Carried);
    TMainFM w;
    w.resize(1000, 700);
    w.show();
    // A plain window takes the order list's place, so what happens to the filter is seen through
    // the applier alone.
    w.registerWindow(w.actShowOrder, [](TChildHost *host) { return TfmBase::Create<TfmBase>(host); });
    QList<std::pair<TfmBase *, TFilterOrder>> applied;
    // Records the window and the filter of each call, so their number can be checked along with
    // their contents.
    w.setOrderFilterApplier([&](TfmBase *orders, const TFilterOrder &f) { applied.append({orders, f}); });
    if (alreadyOpen)
        w.actShowOrder->trigger();

    TFilterOrder filter;
    filter.Reg = QStringLiteral("А123ВС");
    filter.Cust = QStringLiteral("Иванов");
    // Called through the base class, the way a child window that holds just its host would ask.
    TChildHost *host = &w;
    host->WMShowOrderAuto(filter);

    TfmBase *orders = w.childFor(w.actShowOrder);
    QVERIFY(orders);
    // One window in both rows: a list already open is used again and brought to the front, not
    // doubled.
    QCOMPARE(w.mdiArea->subWindowList().size(), 1);
    QCOMPARE(w.mdiArea->currentSubWindow(), frameOf(orders));
    QCOMPARE(applied.size(), 1);
    // The filter has to reach the very window that childFor reports for the order action.
    QCOMPARE(applied[0].first, orders);
    QCOMPARE(applied[0].second.Reg, filter.Reg);
    QCOMPARE(applied[0].second.Cust, filter.Cust);
}

QUILL_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
