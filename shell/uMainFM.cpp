/*
 * Builds the main window around an MDI area and runs its child windows. One table, kActions,
 * describes the commands; makeActions turns its rows into actions, from which the menus and the
 * toolbar are laid out. Triggering a window action leads to openWindow, which brings forward the
 * open child or has the registered factory make one, while AddChild frames a child, lists it in
 * the windows menu and restores its placement. The maps of children, menu entries and normal
 * rectangles have to stay in step as windows open and close. Geometry and currency texts are kept
 * in the user's settings file.
 */
#include "uMainFM.h"

#include "AmountInWords.h"
#include "DeskSearch.h"
#include "Icons.h"
#include "Questions.h"
#include "Rights.h"
#include "Settings.h"
#include "uAboutFM.h"
#include "uAutoFM.h"
#include "uCustFM.h"
#include "uDataDM.h"
#include "uDiscountFM.h"
#include "uEmployeeFM.h"
#include "uErrorDisplay.h"
#include "uLoginFM.h"
#include "uMaterialsFM.h"
#include "uOperationTypeFM.h"
#include "uOptionsFM.h"
#include "uOrderFM.h"
#include "uPaymentFM.h"
#include "uReportFM.h"
#include "uRequisitsFM.h"
#include "uSalaryFM.h"
#include "uScriptFM.h"
#include "uServicesFM.h"
#include "uStoreFM.h"
#include "uUsersFM.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QNetworkInterface>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSysInfo>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWidgetAction>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The title until the first showing, when FormShow calls UpdateCaption to put the user and the
// role there.
const QString kInitialCaption = QStringLiteral("Quillmoret - приложение для автосервиса");
// Joined directly between the server from the settings and the workstation ID. It begins with a
// slash, so the server setting is to be given without a trailing one.
const QString kUpdatePath = QStringLiteral("/system/quillmoret/update/?pc_id=");

} // namespace

namespace {

// None has no entry in kMenus, so a row that leaves it, such as actShowScript, appears in no menu.
enum class Menu
{
    None,
    File,
    Dictionaries,
    Journals,
    Reports,
    Windows,
    Help
};

// The menu bar's menus, in their order.
constexpr std::pair<Menu, const char *> kMenus[] = {
    {Menu::File, "Файл"},        {Menu::Dictionaries, "Справочники"},
    {Menu::Journals, "Журналы"}, {Menu::Reports, "Отчеты"},
    {Menu::Windows, "Окна"},     {Menu::Help, "Помощь"},
};

// Place on the toolbar: its group (0: not on the toolbar; groups are parted by separators) and
// its order inside the group.
struct ToolPlace
{
    int group = 0;
    int order = 0;
};

// A template, so that &openList<T> gives a plain function for each window class, which a table row
// can hold as its factory.
template <class T> TfmBase *openList(TChildHost *host)
{
    return TfmBase::Create<T>(host);
}

// A report opens maximised whatever placement it had when last closed.
template <class T> TfmBase *openReport(TChildHost *host)
{
    // Create comes first, so that maximising overrides a placement restored while the window was
    // being made. In an MDI area it is the frame around the report that has to be maximised;
    // without a frame it is the report itself.
    TfmBase *report = TfmBase::Create<T>(host);
    if (auto *frame = qobject_cast<QMdiSubWindow *>(report->parentWidget()))
        frame->showMaximized();
    else
        report->showMaximized();
    return report;
}

// One row per action of the main window; a menu lists its rows in table order. A row names
// every field it sets; what it leaves out keeps the default below.
struct ActionRow
{
    // makeActions writes the new action through this pointer. A row without it would still get its
    // action, reachable through m_rowActions only.
    QAction *TMainFM::*member = nullptr; // the member it is kept in, where code names it
    QStringView name;                    // its object name
    QStringView caption;
    bool statusTip = true; // the status bar shows the caption (the tooltip always does)
    Menu menu = Menu::None;
    bool separatorBefore = false; // in its menu
    QStringView menuCaption;      // the menu shows an entry of its own ("mi" + name after "act")
    ToolPlace toolbar{};
    // With a factory here makeActions connects the action to openWindow. A row without one needs
    // its own connection in the constructor.
    TMainFM::WindowFactoryFn open = nullptr; // the window it opens; none: a command
    // When set, openWindow replaces the entry AddChild made with one that triggers the action.
    // Otherwise AddChild's entry stays and only takes the action's icon.
    bool windowsMenu = false;                // the window's "Окна" entry runs this action
    quill::ui::ActionIcon icon;
};

namespace pictures = quill::ui::pictures;

// The index of a row is also the index of its action in m_rowActions: actChangeUser is 0 in both.
// The menus, the toolbar and openWindow rely on this, so rows may be moved or added freely as long
// as makeActions appends one action for each of them.
const ActionRow kActions[] = {
    {.member = &TMainFM::actChangeUser,
     .name = u"actChangeUser",
     .caption = u"Смена пользователя",
     .menu = Menu::File,
     .icon = {.painter = &pictures::changeUser}},
    {.member = &TMainFM::actExit,
     .name = u"actExit",
     .caption = u"Выход",
     .menu = Menu::File,
     .separatorBefore = true,
     .icon = {.theme = {"application-exit"}, .letter = u'В', .hue = 126}},

    {.member = &TMainFM::actRequisits,
     .name = u"actRequisits",
     .caption = u"Основные сведения",
     .statusTip = false,
     .menu = Menu::Dictionaries,
     .icon = {.theme = {"user-home"}, .letter = u'Р', .hue = 251}},
    {.member = &TMainFM::actShowCustomers,
     .name = u"actShowCustomers",
     .caption = u"Справочник клиентов",
     .menu = Menu::Dictionaries,
     .toolbar = {1, 6},
     .open = &openList<TCustFM>,
     .windowsMenu = true,
     .icon = {.theme = {"address-book-new", "x-office-address-book"}, .letter = u'К', .hue = 94}},
    {.member = &TMainFM::actShowEmpls,
     .name = u"actShowEmpls",
     .caption = u"Справочник сотрудников",
     .menu = Menu::Dictionaries,
     .toolbar = {1, 5},
     .open = &openList<TEmployeeFM>,
     .icon = {.theme = {"user-info"}, .letter = u'С', .hue = 235}},
    {.member = &TMainFM::actShowServices,
     .name = u"actShowServices",
     .caption = u"Справочник услуг",
     .menu = Menu::Dictionaries,
     .toolbar = {1, 4},
     .open = &openList<TServicesFM>,
     .icon = {.theme = {"preferences-system"}, .letter = u'У', .hue = 188}},
    {.member = &TMainFM::actShowUsers,
     .name = u"actShowUsers",
     .caption = u"Справочник пользователей",
     .menu = Menu::Dictionaries,
     .toolbar = {1, 1},
     .open = &openList<TUsersFM>,
     .icon = {.painter = &pictures::users}},
    {.member = &TMainFM::actShowOperationType,
     .name = u"actShowOperationType",
     .caption = u"Справочник складских операций",
     .menu = Menu::Dictionaries,
     .open = &openList<TOperationTypeFM>,
     // Goods in and out.
     .icon = {.theme = {"object-flip-horizontal"}, .letter = u'О', .hue = 282}},
    {.member = &TMainFM::actShowDiscount,
     .name = u"actShowDiscount",
     .caption = u"Справочник накопительных скидок",
     .menu = Menu::Dictionaries,
     .toolbar = {1, 2},
     .open = &openList<TDiscountFM>,
     .icon = {.painter = &pictures::discounts}},
    {.member = &TMainFM::actShowMaterials,
     .name = u"actShowMaterials",
     .caption = u"Справочник материалов",
     .menu = Menu::Dictionaries,
     .toolbar = {1, 3},
     .open = &openList<TMaterialsFM>,
     .icon = {.theme = {"emblem-package", "package-x-generic"}, .letter = u'М', .hue = 141}},
    {.member = &TMainFM::actShowAuto,
     .name = u"actShowAuto",
     .caption = u"Справочник автомобилей",
     .menu = Menu::Dictionaries,
     .toolbar = {1, 7},
     .open = &openList<TAutoFM>,
     .windowsMenu = true,
     .icon = {.painter = &pictures::vehicles}},

    {.member = &TMainFM::actShowStore,
     .name = u"actShowStore",
     .caption = u"Журнал складских операций",
     .menu = Menu::Journals,
     .toolbar = {2, 1},
     .open = &openList<TStoreFM>,
     .icon = {.theme = {"x-package-repository"}, .letter = u'С', .hue = 16}},
    {.member = &TMainFM::actShowOrder,
     .name = u"actShowOrder",
     .caption = u"Журнал заказов",
     .menu = Menu::Journals,
     .toolbar = {2, 2},
     .open = &openList<TOrderFM>,
     .icon = {.theme = {"task-due"}, .letter = u'З', .hue = 63}},
    {.member = &TMainFM::actShowSalary,
     .name = u"actShowSalary",
     .caption = u"Журнал з/п",
     .menu = Menu::Journals,
     .toolbar = {2, 4},
     .open = &openList<TSalaryFM>,
     .icon = {.painter = &pictures::salary}},
    {.member = &TMainFM::actShowPayment,
     .name = u"actShowPayment",
     .caption = u"Журнал кассы",
     .menu = Menu::Journals,
     .toolbar = {2, 3},
     .open = &openList<TPaymentFM>,
     .icon = {.theme = {"accessories-calculator"}, .letter = u'К', .hue = 110}},

    {.member = &TMainFM::actOtchetVipZakaz,
     .name = u"actOtchetVipZakaz",
     .caption = u"Отчет о выполненных заказах",
     .statusTip = false,
     .menu = Menu::Reports,
     .menuCaption = u"Отчет о заказах",
     .open = &openReport<TfmVipZakaz>,
     .icon = {.theme = {"document-print-preview"}, .letter = u'О', .hue = 298}},
    {.member = &TMainFM::actOtchetUslug,
     .name = u"actOtchetUslug",
     .caption = u"Отчет о хитах услуг",
     .statusTip = false,
     .menu = Menu::Reports,
     .open = &openReport<TfmOtchetUslug>,
     .icon = {.theme = {"trophy-gold"}, .letter = u'О', .hue = 345}},
    {.member = &TMainFM::actOtchetMaterial,
     .name = u"actOtchetMaterial",
     .caption = u"Отчет о хитах материалов",
     .statusTip = false,
     .menu = Menu::Reports,
     .open = &openReport<TfmOtchetMaterial>,
     .icon = {.theme = {"trophy-bronze"}, .letter = u'М', .hue = 32}},

    {.member = &TMainFM::actCascade,
     .name = u"actCascade",
     .caption = u"Каскадом",
     .menu = Menu::Windows,
     .icon = {.painter = &pictures::cascade}},
    {.member = &TMainFM::actTile,
     .name = u"actTile",
     .caption = u"Мозаикой",
     .menu = Menu::Windows,
     .icon = {.painter = &pictures::tile}},
    {.member = &TMainFM::actCloseAll,
     .name = u"actCloseAll",
     .caption = u"Закрыть все",
     .menu = Menu::Windows,
     .icon = {.painter = &pictures::closeAll}},

    {.member = &TMainFM::actOptions,
     .name = u"actOptions",
     .caption = u"Параметры программы",
     .statusTip = false,
     .menu = Menu::Help,
     .icon = {.theme = {"emblem-system"}, .letter = u'П', .hue = 173}},
    {.member = &TMainFM::actAbout,
     .name = u"actAbout",
     .caption = u"О программе",
     .menu = Menu::Help,
     .separatorBefore = true,
     .toolbar = {3, 1},
     .icon = {.theme = {"help-browser"}, .letter = u'О', .hue = 220}},

    // Shown in debug mode only (FormShow).
    {.member = &TMainFM::actShowScript,
     .name = u"actShowScript",
     .caption = u"Скрипты и настройка БД",
     .toolbar = {3, 2},
     .open = &openList<TScriptFM>,
     .icon = {.theme = {"utilities-terminal"}, .letter = u'Б', .hue = 204}},
};

} // namespace

TMainFM::TMainFM(TLoginFM *login, QWidget *parent) : QMainWindow(parent), m_login(login)
{
    setObjectName(QStringLiteral("MainFM"));
    setWindowTitle(kInitialCaption);
    resize(842, 677);
    // Comes before makeActions, which asks for icons by their theme names.
    quill::ui::setUpIconTheme();

    // Made before the menus, because buildMenus calls updateWindowEntries, which asks the area for
    // its current window.
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);

    // Fills the action members that the connections below use and the list that the menu and
    // toolbar builders index, so it has to come before both.
    makeActions();
    connect(actChangeUser, &QAction::triggered, this, &TMainFM::actChangeUserExecute);
    connect(actExit, &QAction::triggered, this, &TMainFM::actExitExecute);
    connect(actOptions, &QAction::triggered, this, &TMainFM::actOptionsExecute);
    // A restore replaces the database under the open windows: they close first.
    if (DataDM)
        connect(DataDM, &TDataDM::databaseReplacing, mdiArea, &QMdiArea::closeAllSubWindows);
    // The dialog is a temporary: it lives while Execute runs and is destroyed at the end of the
    // statement.
    connect(actAbout, &QAction::triggered, this, [this] { TAboutFM(this).Execute(); });
    connect(actRequisits, &QAction::triggered, this, [] { TRequisitsFM::ShowModal(); });
    connect(actCascade, &QAction::triggered, mdiArea, &QMdiArea::cascadeSubWindows);
    connect(actTile, &QAction::triggered, mdiArea, &QMdiArea::tileSubWindows);
    connect(actCloseAll, &QAction::triggered, mdiArea, &QMdiArea::closeAllSubWindows);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &TMainFM::updateWindowEntries);

    // buildDeskSearch adds to the toolbar that buildToolBar creates, so these two keep their
    // order.
    buildMenus();
    buildToolBar();
    buildDeskSearch();

    auto *sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("sb"));
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QWidget(sb);
        panel->setFixedWidth(120);
        // Ordinary widgets of a status bar, not permanent ones, so a status tip may cover them
        // while it is shown.
        sb->addWidget(panel);
    }
    setStatusBar(sb);

    // The currency texts live in never-shown editors, as the options window edits them.
    auto *GroupBox1 = new QGroupBox(QStringLiteral("Валюта"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *currency = new QHBoxLayout(GroupBox1);
    // These texts are the defaults; restorePlacement replaces them with stored ones where the
    // settings file has them.
    edVal1 = new QLineEdit(QStringLiteral("р."), GroupBox1);
    edVal2 = new QLineEdit(QStringLiteral("руб."), GroupBox1);
    edVal3 = new QLineEdit(QStringLiteral("коп."), GroupBox1);
    for (auto [edit, name] : {std::pair{edVal1, "edVal1"}, {edVal2, "edVal2"}, {edVal3, "edVal3"}}) {
        edit->setObjectName(QString::fromLatin1(name));
        currency->addWidget(edit);
    }
    // Hidden, but still a child of the window, so the editors live as long as it does and can be
    // read at any time.
    GroupBox1->hide();
    // The order list takes the filter a window asks for (a vehicle's orders).
    setOrderFilterApplier([](TfmBase *orders, const TFilterOrder &filter) {
        // The applier gets the window as the base type. A window that is not the order list is
        // left alone.
        if (auto *list = qobject_cast<TOrderFM *>(orders))
            list->ApplyFilter(filter);
    });
    // Footer sums and documents read the currency texts at the moment of use.
    quill::documents::setCurrencySource([this] {
        // Reads the editors through this window, which is why the destructor has to take the
        // source back.
        return quill::documents::CurrencyTexts{edVal1->text(), edVal2->text(), edVal3->text()};
    });

    // Comes last: stored geometry has to win over the resize above, and the currency editors must
    // already exist.
    restorePlacement();
}

TMainFM::~TMainFM()
{
    // The child windows and the area outlive the members their signals would touch.
    mdiArea->disconnect(this);
    // The base class deletes the child widgets after this class's own members are gone. A
    // destroyed signal still connected would then run AddChild's handler on m_windowEntries and
    // m_normalRects, which no longer exist. The search is recursive, so it finds the children
    // inside their frames.
    for (TfmBase *child : mdiArea->findChildren<TfmBase *>())
        child->disconnect(this);
    // The source set in the constructor captures this window; an empty one replaces it before the
    // editors go.
    quill::documents::setCurrencySource({});
}

void TMainFM::makeActions()
{
    for (const ActionRow &row : kActions) {
        const QString caption = row.caption.toString();
        auto *a = new QAction(quill::ui::icon(row.icon), caption, this);
        a->setObjectName(row.name.toString());
        a->setToolTip(caption);
        // An empty tip for rows such as actRequisits leaves the status bar without their caption.
        a->setStatusTip(row.statusTip ? caption : QString());
        // Appended for every row without a condition. Skipping one would shift all later indexes
        // against kActions.
        m_rowActions.append(a);
        if (row.member)
            this->*row.member = a;
        // Window actions get their connection and their factory together, so a triggered action
        // finds its factory in openWindow.
        if (row.open) {
            connect(a, &QAction::triggered, this, [this, a] { openWindow(a); });
            registerWindow(a, row.open);
        }
    }
}

void TMainFM::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    for (const auto &[id, title] : kMenus) {
        QMenu *menu = bar->addMenu(QString::fromUtf8(title));
        // The whole table is scanned for each menu, so the rows of one menu need not stand
        // together. The file menu, for example, becomes actChangeUser, a separator, then actExit.
        for (std::size_t i = 0; i < std::size(kActions); ++i) {
            const ActionRow &row = kActions[i];
            if (row.menu != id)
                continue;
            if (row.separatorBefore)
                menu->addSeparator();
            QAction *action = m_rowActions[qsizetype(i)];
            // Without a caption of its own the menu shows the action itself, which then shares its
            // text, visibility and enabled state with the toolbar button.
            if (row.menuCaption.isNull()) {
                menu->addAction(action);
                continue;
            }
            QAction *entry = menu->addAction(action->icon(), row.menuCaption.toString());
            // Drops the three letters of "act": actOtchetVipZakaz gives miOtchetVipZakaz.
            entry->setObjectName(QStringLiteral("mi") + row.name.mid(3).toString());
            // The entry is a separate action that only passes the click on. Later changes to the
            // original's text or visibility do not reach it.
            connect(entry, &QAction::triggered, action, &QAction::trigger);
        }
        if (id == Menu::Windows) {
            // The open child windows follow the commands.
            miWindow = menu;
            miWindow->setObjectName(QStringLiteral("miWindow"));
            miWindow->addSeparator();
            // No window is open yet, so this disables the cascade, tile and close-all commands
            // from the beginning.
            updateWindowEntries();
        }
    }
}

void TMainFM::buildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(30, 30));
    ToolBar1->setMovable(false);
    // Row indexes are sorted rather than rows, since the index is still needed to find the action
    // in m_rowActions.
    std::vector<std::size_t> placed; // rows of the action table
    for (std::size_t i = 0; i < std::size(kActions); ++i)
        if (kActions[i].toolbar.group > 0)
            placed.push_back(i);
    const auto place = [](std::size_t i) {
        return std::pair(kActions[i].toolbar.group, kActions[i].toolbar.order);
    };
    // Pairs compare by group first and by order inside it. actShowUsers with {1, 1} therefore
    // leads the bar, although several dictionary rows precede it in the table, and actShowStore
    // with {2, 1} follows actShowAuto with {1, 7}.
    std::sort(placed.begin(), placed.end(),
              [&](std::size_t a, std::size_t b) { return place(a) < place(b); });
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // A separator goes in only where the group changes, so none stands before the first
        // button.
        if (i > 0 && place(placed[i]).first != place(placed[i - 1]).first)
            ToolBar1->addSeparator();
        ToolBar1->addAction(m_rowActions[qsizetype(placed[i])]);
    }
}

// The list window of the action, opened (or brought to the front) first; null when it could
// not be.
template <class T> T *TMainFM::shownList(QAction *action)
{
    // openWindow returns nothing, so the result is read back from the map of children. The cast
    // passes a null on and also gives null for a window of another class.
    openWindow(action);
    return qobject_cast<T *>(childFor(action));
}

void TMainFM::buildDeskSearch()
{
    ToolBar1->addSeparator();
    deskSearch = new DeskSearch(ToolBar1);
    // The box is the toolbar's place of the action; its shortcut puts the cursor in it.
    auto *box = new QWidgetAction(this);
    // The action takes ownership of the search box here, although it was created with the toolbar
    // as its parent.
    box->setDefaultWidget(deskSearch);
    actDeskSearch = box;
    actDeskSearch->setObjectName(QStringLiteral("actDeskSearch"));
    actDeskSearch->setText(QStringLiteral("Поиск"));
    actDeskSearch->setIcon(quill::ui::icon({.letter = u'П', .hue = 200}));
    actDeskSearch->setShortcut(QKeySequence::Find);
    actDeskSearch->setShortcutContext(Qt::WindowShortcut);
    ToolBar1->addAction(actDeskSearch);
    // The window holds the action as well, so the shortcut does not depend on the toolbar being
    // visible.
    addAction(actDeskSearch);
    connect(actDeskSearch, &QAction::triggered, deskSearch, &DeskSearch::focusBox);
    // Each opens after the key that chose it has been handled: a card is modal.
    connect(deskSearch, &DeskSearch::customerChosen, this, [this](int id) {
        // A zero timer runs at the next pass of the event loop. With the window as its context,
        // the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this, id] {
            if (auto *list = shownList<TCustFM>(actShowCustomers))
                list->OpenRecord(id);
        });
    });
    connect(deskSearch, &DeskSearch::vehicleChosen, this, [this](int id) {
        QTimer::singleShot(0, this, [this, id] {
            if (auto *list = shownList<TAutoFM>(actShowAuto))
                list->OpenRecord(id);
        });
    });
    connect(deskSearch, &DeskSearch::orderChosen, this, [this](int id, const QString &number) {
        // The number is captured by value, because the reference the signal passes need not
        // outlive the signal.
        QTimer::singleShot(0, this, [this, id, number] {
            if (auto *list = shownList<TOrderFM>(actShowOrder))
                list->OpenRecord(id, number);
        });
    });
    // Only the plate is passed on to the order list; the signal's first argument is not used.
    connect(deskSearch, &DeskSearch::newOrderChosen, this, [this](int, const QString &plate) {
        QTimer::singleShot(0, this, [this, plate] {
            if (auto *list = shownList<TOrderFM>(actShowOrder))
                list->NewOrderFor(plate);
        });
    });
}

QString TMainFM::placementFile()
{
    // One file serves the main window's geometry, the currency texts and the placement of each
    // child window class.
    return quill::ui::settings::userFilePath();
}

void TMainFM::restorePlacement()
{
    QSettings ini(placementFile(), QSettings::IniFormat);
    if (ini.contains(QStringLiteral("MainFM/Geometry")))
        quill::ui::settings::restoreWindowGeometry(
            this, ini.value(QStringLiteral("MainFM/Geometry")).toByteArray());
    // The editor's present text is the fallback, so a missing key keeps the default: without
    // MainFM/edVal1 the text stays "р.".
    edVal1->setText(ini.value(QStringLiteral("MainFM/edVal1"), edVal1->text()).toString());
    edVal2->setText(ini.value(QStringLiteral("MainFM/edVal2"), edVal2->text()).toString());
    edVal3->setText(ini.value(QStringLiteral("MainFM/edVal3"), edVal3->text()).toString());
}

void TMainFM::savePlacement()
{
    // On a first run the user's settings folder may not exist yet.
    QDir().mkpath(QFileInfo(placementFile()).path());
    QSettings ini(placementFile(), QSettings::IniFormat);
    ini.setValue(QStringLiteral("MainFM/Geometry"), saveGeometry());
    ini.setValue(QStringLiteral("MainFM/edVal1"), edVal1->text());
    ini.setValue(QStringLiteral("MainFM/edVal2"), edVal2->text());
    ini.setValue(QStringLiteral("MainFM/edVal3"), edVal3->text());
}

QString TMainFM::ComputeWorkstationID()
{
    // Stable for one computer: derived from the machine's identity, six hexadecimal digits.
    QByteArray seed = QSysInfo::machineUniqueId();
    // Some systems give no machine ID; the host name then stands in, and the result changes if the
    // computer is renamed.
    if (seed.isEmpty())
        seed = QSysInfo::machineHostName().toUtf8();
    // Six hexadecimal digits allow 16,777,216 values, so the ID tells computers apart in practice
    // but does not guarantee that no two share one.
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex().left(6))
        .toUpper();
}

QString TMainFM::CaptionFor(const QString &userName, const QString &roleName)
{
    // For the user "admin" with the role "Кассир" the title reads "Автосервис [admin](Роль:
    // Кассир)".
    return QStringLiteral("Автосервис [") + userName + QStringLiteral("](Роль: ") + roleName + u')';
}

void TMainFM::UpdateCaption()
{
    // Takes the shared values a confirmed login has written, so it has to be called after the
    // login, as FormShow and actChangeUserExecute do.
    setWindowTitle(CaptionFor(CurrentUserName, CurrentRoleName));
}

void TMainFM::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A show event can come many times in a window's life; the flag lets the start-up work run at
    // the first one only.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TMainFM::FormShow()
{
    // The guard covers only the database part, so that an error there does not keep the caption
    // and the update check from following.
    quill::errors::guard([] {
        if (!DataDM)
            return;
        DataDM->tConfig().open();
        // Written only while it is empty, so the value keeps the moment of the first start on this
        // database.
        if (DataDM->GetConfigString(QStringLiteral("CREATE_DB")).isEmpty()) {
            // Days since 30 December 1899, the fraction the time of day.
            const QDateTime now = QDateTime::currentDateTime();
            // A day has 86,400,000 milliseconds. Noon on 1 January 1900 gives 2 days plus
            // 43,200,000 / 86,400,000, that is 2.5.
            const double days =
                QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
            DataDM->SetConfigFloat(QStringLiteral("CREATE_DB"), days);
        }
    });
    // Has to be set before startUpdateCheck, which puts it into the request.
    m_workstationId = ComputeWorkstationID();
    // The toolbar holds this same action, so hiding it also removes its button.
    actShowScript->setVisible(DataDM && DataDM->isDebugMode());
    UpdateCaption();
    startUpdateCheck();
}

void TMainFM::startUpdateCheck()
{
    if (!DataDM)
        return;
    // The server and the page are settings; without a server no request is made at all.
    const QHash<QString, QString> update = quill::ui::settings::readSection(QStringLiteral("Update"));
    const QString server = update.value(QStringLiteral("Server")).trimmed();
    const QString page = update.value(QStringLiteral("Page")).trimmed();
    if (server.isEmpty()) {
        // Tells a listener that no request will follow. The signal is also sent when the marker
        // file exists, but not when there is no data module.
        emit updateCheckSkipped();
        return;
    }
    QDir().mkpath(DataDM->programFolder());
    const QString marker = QDir(DataDM->programFolder()).filePath(QStringLiteral("chkupd"));
    // While the marker exists no further check is made. It is created before the request goes out,
    // so it records that a check was begun, whatever the answer.
    if (QFileInfo::exists(marker)) {
        emit updateCheckSkipped();
        return;
    }
    QFile f(marker);
    (void)f.open(QIODevice::WriteOnly); // where it cannot be made, the check runs at every start
    f.close();
    // With the workstation ID 0A1B2C the address ends in "?pc_id=0A1B2C&lang=ru".
    const QString url = server + kUpdatePath + m_workstationId + QStringLiteral("&lang=ru");
    // The answer may arrive after the window has been destroyed. The guarded pointer is then null
    // and the callback does nothing.
    QPointer<TMainFM> self(this);
    DataDM->DownloadString(
        url, true,
        [self, page](const QString &answer) {
            // Only the exact word counts, case and surrounding spaces included; any other answer
            // is dropped without a message.
            if (!self || answer != u"update")
                return;
            // The offer is announced even when no page is set; the page only decides whether a
            // browser is opened.
            emit self->updateOffered();
            if (!page.isEmpty())
                QDesktopServices::openUrl(QUrl(page));
        },
        update.value(QStringLiteral("CaFile")).trimmed());
}

void TMainFM::registerWindow(QAction *action, WindowFactory factory)
{
    // A second registration for the same action replaces the first. An action without a factory is
    // ignored by openWindow.
    m_factories.insert(action, std::move(factory));
}

QList<QAction *> TMainFM::windowActions() const
{
    QList<QAction *> out;
    // Walks the action list rather than the factory map, so the result comes in table order. An
    // action registered from outside the table is not in it.
    for (QAction *a : m_rowActions)
        if (m_factories.contains(a))
            out.append(a);
    return out;
}

TfmBase *TMainFM::childFor(QAction *action) const
{
    // The map holds guarded pointers: the result is null both for a window never opened and for
    // one already destroyed.
    return m_children.value(action).data();
}

void TMainFM::openWindow(QAction *action)
{
    // At most one window is kept per action; a further trigger only brings it forward.
    if (TfmBase *existing = childFor(action)) {
        existing->show();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(existing->parentWidget())) {
            // The child sits inside its frame, so showing the child alone is not enough: the frame
            // must be visible and made the active one of the area.
            sub->show();
            mdiArea->setActiveSubWindow(sub);
        }
        existing->raise();
        existing->activateWindow();
        return;
    }
    const auto factory = m_factories.value(action);
    if (!factory)
        return; // the window comes with a later version
    quill::errors::guard([&] {
        // This window is passed as the host the new child is to be placed in.
        TfmBase *child = factory(this);
        if (!child)
            return;
        // Recorded before the window is shown, so from here on childFor finds it and a new trigger
        // reuses it.
        m_children.insert(action, child);
        // The windows menu follows: AddChild has tied the entry's text to the child's title.
        child->setWindowTitle(action->text());
        if (auto *sub = qobject_cast<QMdiSubWindow *>(child->parentWidget()))
            sub->setWindowTitle(action->text());
        // The index is that of the table row. It is -1 for an action registered from outside the
        // table, which the next line has to rule out before indexing kActions.
        const qsizetype row = m_rowActions.indexOf(action);
        if (row >= 0 && kActions[row].windowsMenu)
            CreateChildMenu(action, child);
        else if (QAction *entry = m_windowEntries.value(child))
            entry->setIcon(action->icon());
        child->show();
    });
}

void TMainFM::AddChild(TfmBase *child)
{
    QMdiSubWindow *sub = mdiArea->addSubWindow(child);
    // Closing the frame deletes it, together with a child still inside.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The child frees itself when closed; its frame goes with it.
    connect(child, &QObject::destroyed, sub, [sub] { sub->close(); });
    connect(child, &QObject::destroyed, this, [this, child, sub] {
        // When this runs only the QObject part of the child is left, so the pointer serves as a
        // key and nothing more. The entry has to leave the map before updateWindowEntries walks
        // it, since that asks every key for its parent.
        removeWindowEntry(child);
        m_normalRects.remove(sub);
    });
    // The filter follows moves and resizes of the frame, so that its last normal rectangle is
    // known when the placement is saved.
    sub->installEventFilter(this);
    QAction *entry = addWindowEntry(child, child->windowIcon(), child->windowTitle());
    // The entry is the receiver, so this connection ends with it when CreateChildMenu puts another
    // entry in its place.
    connect(child, &QWidget::windowTitleChanged, entry, &QAction::setText);
    connect(entry, &QAction::triggered, this, [this, sub] {
        // Activating a minimised or hidden frame would not bring its contents back, so it is
        // restored first.
        if (sub->isMinimized() || sub->isHidden())
            sub->showNormal();
        mdiArea->setActiveSubWindow(sub);
    });
    // Comes last because it shows the frame: the entry must exist to be marked as active, and the
    // filter must be in place for the moves that follow.
    restoreChildPlacement(child, sub);
}

QAction *TMainFM::addWindowEntry(TfmBase *child, const QIcon &icon, const QString &text)
{
    // Removes an earlier entry of the same window, so a window never has two. CreateChildMenu
    // relies on this to replace the one from AddChild.
    removeWindowEntry(child);
    auto *entry = new QAction(icon, text, miWindow);
    // A click toggles a checkable entry by itself, which could unmark the active window. The
    // update below is queued so that it runs after the slots the callers connect later, and puts
    // the marks right.
    entry->setCheckable(true);
    miWindow->addAction(entry);
    m_windowEntries.insert(child, entry);
    // Whatever the entry runs, it leaves the marks on the active window's entry.
    connect(entry, &QAction::triggered, this, &TMainFM::updateWindowEntries, Qt::QueuedConnection);
    updateWindowEntries();
    return entry;
}

void TMainFM::removeWindowEntry(TfmBase *child)
{
    // take() gives null when there is no entry, so a second call for the same window does no harm:
    // it may come from WMDestroyChild and again when the child is destroyed.
    if (QAction *entry = m_windowEntries.take(child)) {
        miWindow->removeAction(entry);
        // Deleted later, as the entry may be the very one whose click is still being handled.
        entry->deleteLater();
    }
    updateWindowEntries();
}

void TMainFM::updateWindowEntries()
{
    // The current window keeps its mark while another program has the focus.
    QMdiSubWindow *active = mdiArea->currentSubWindow();
    // With no current window every mark is cleared; otherwise only the entry whose child sits in
    // that frame gets one.
    for (auto it = m_windowEntries.cbegin(); it != m_windowEntries.cend(); ++it)
        it.value()->setChecked(active && it.key()->parentWidget() == active);
    // Arranging and closing make sense only while at least one window is listed.
    const bool any = !m_windowEntries.isEmpty();
    for (QAction *a : {actCascade, actTile, actCloseAll})
        a->setEnabled(any);
}

void TMainFM::CreateChildMenu(QAction *action, TfmBase *child)
{
    // Bound to the action: running it brings the open window to the front.
    QAction *entry = addWindowEntry(child, action->icon(), action->text());
    // The click takes the path of the toolbar button: openWindow finds the child and activates it.
    // Unlike AddChild's entry, this one does not follow later changes of the window's title.
    connect(entry, &QAction::triggered, action, &QAction::trigger);
}

void TMainFM::WMDestroyChild(TfmBase *child)
{
    // Comes first, while the child is still in its frame and the frame's normal rectangle is still
    // in the map.
    saveChildPlacement(child);
    removeWindowEntry(child);
    // Drops the closing window and any pointer that has become null, so the next trigger of the
    // action makes a new window. erase() returns the following element, hence no increment in that
    // branch.
    for (auto it = m_children.begin(); it != m_children.end();) {
        if (it.value() == child || it.value().isNull())
            it = m_children.erase(it);
        else
            ++it;
    }
}

namespace {

QString placementGroup(const TfmBase *child)
{
    // The placement belongs to the window's class, not to a single window: TCustFM is stored as
    // TCustFM/Rect and TCustFM/Maximized.
    return QString::fromLatin1(child->metaObject()->className());
}

} // namespace

void TMainFM::restoreChildPlacement(TfmBase *child, QMdiSubWindow *sub)
{
    const QRect area = mdiArea->viewport()->rect();
    QSettings ini(placementFile(), QSettings::IniFormat);
    ini.beginGroup(placementGroup(child));
    // A missing key gives an invalid rectangle, which marks a window class that has no stored
    // placement.
    const QRect stored = ini.value(QStringLiteral("Rect")).toRect();
    // A placement that does not fit today's work area (a smaller screen, a larger window
    // tiled before) is brought whole into it.
    const bool usable = stored.isValid();
    // Without a stored placement the window opens maximised, with the whole area as its normal
    // rectangle.
    const bool maximised = !usable || ini.value(QStringLiteral("Maximized"), false).toBool();
    sub->setGeometry(usable ? quill::ui::settings::fitIntoArea(stored, area) : area);
    // Recorded by hand because the event filter skips hidden and maximised frames. A window that
    // is maximised from the outset would otherwise have no normal rectangle to save.
    m_normalRects.insert(sub, sub->geometry());
    if (maximised)
        sub->showMaximized();
    else
        sub->show();
}

void TMainFM::saveChildPlacement(TfmBase *child)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(child->parentWidget());
    // A child without a frame, or whose frame has already left the area, has no placement worth
    // saving; the stored one is kept.
    if (!sub || mdiArea->subWindowList().indexOf(sub) < 0)
        return;
    // The last normal rectangle is saved, not the present size, so a window closed while maximised
    // can still be restored to its earlier size next time.
    const QRect normal = m_normalRects.value(sub, sub->geometry());
    QDir().mkpath(QFileInfo(placementFile()).path());
    QSettings ini(placementFile(), QSettings::IniFormat);
    ini.beginGroup(placementGroup(child));
    ini.setValue(QStringLiteral("Rect"), normal);
    ini.setValue(QStringLiteral("Maximized"), sub->isMaximized());
}

bool TMainFM::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        auto *sub = qobject_cast<QMdiSubWindow *>(watched);
        // Only a visible frame in its normal state counts. A maximised, minimised or rolled-up one
        // has a size that should not replace the remembered rectangle.
        if (sub && sub->isVisible() && !sub->isMaximized() && !sub->isMinimized() && !sub->isShaded())
            m_normalRects.insert(sub, sub->geometry());
    }
    // The filter only observes: the event goes on to the frame unless the base class stops it.
    return QMainWindow::eventFilter(watched, event);
}

void TMainFM::WMShowOrderAuto(const TFilterOrder &filter)
{
    // The trigger runs openWindow directly, so the order list is already in the map when childFor
    // is asked below.
    actShowOrder->trigger();
    const TFilterOrder copy = filter;
    // If the list could not be opened, the filter is dropped.
    if (TfmBase *orders = childFor(actShowOrder); orders && m_applyOrderFilter)
        m_applyOrderFilter(orders, copy);
}

void TMainFM::actChangeUserExecute()
{
    // A cancelled login ends here, with the former user, caption and rights in force.
    if (!m_login || !m_login->Execute())
        return;
    UpdateCaption();
    // Every window left open takes the new role's rights before control is back with the user.
    quill::ui::rights::announceUserChange();
}

void TMainFM::actOptionsExecute()
{
    // The dialog gets the editors themselves, so texts changed there count at the next read of the
    // currency source. They reach the settings file when the main window closes.
    TOptionsFM options(edVal1, edVal2, edVal3, this);
    options.Execute();
}

void TMainFM::actExitExecute()
{
    // The question belongs to this command only. close() then takes the same path as the window's
    // own close button, so the placement is saved either way.
    if (quill::ui::askOkCancel(this, QStringLiteral("Подтверждение"), QStringLiteral("Закрыть приложение?")))
        close();
}

void TMainFM::closeEvent(QCloseEvent *event)
{
    savePlacement();
    // The children are closed while this window is still whole, so their handlers find the menu
    // and the maps they update.
    mdiArea->closeAllSubWindows();
    QMainWindow::closeEvent(event);
}
