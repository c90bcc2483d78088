/*
 * Builds the main window around an MDI area and keeps its actions, menus, child windows and
 * settings in step. Triggering a window action runs openWindow, which raises the child held in
 * m_children or calls the factory registered for that action. AddChild frames a child, gives it an
 * entry in the window menu and restores its place; WMDestroyChild saves that place and drops the
 * records. The window's geometry, the currency texts and the children's placements share one ini
 * file. The first show event runs the remaining start-up steps once, ending with the update check.
 */
#include "uMainFM.h"

#include "Icons.h"
#include "Settings.h"
#include "uDataDM.h"
#include "uDiscountFM.h"
#include "uErrorDisplay.h"
#include "uLoginFM.h"
#include "uOperationTypeFM.h"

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
#include <QMessageBox>
#include <QNetworkInterface>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QSysInfo>
#include <QToolBar>
#include <QUrl>

namespace {

const QString kInitialCaption = QStringLiteral("Quillmoret - приложение для автосервиса");
const QString kUpdatePath = QStringLiteral("/system/quillmoret/update/?pc_id=");

} // namespace

// The order matters. The actions and the area must exist before buildMenus, because it ends in
// updateWindowEntries, which asks the area for its current window and enables or disables three
// actions. The currency editors must exist before restorePlacement, which reads their built-in
// texts as defaults.
TMainFM::TMainFM(TLoginFM *login, QWidget *parent) : QMainWindow(parent), m_login(login)
{
    setObjectName(QStringLiteral("MainFM"));
    setWindowTitle(kInitialCaption);
    resize(842, 677);
    quill::ui::setUpIconTheme();

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mdiArea);

    makeActions();
    // The lambda holds the action itself, since openWindow uses it as the key for both the factory
    // and the open child.
    for (QAction *a :
         {actShowUsers, actShowDiscount, actShowCustomers, actShowMaterials, actShowServices, actShowEmpls,
          actShowOperationType, actShowAuto, actShowStore, actShowOrder, actShowPayment, actShowSalary,
          actShowScript, actRequisits, actOtchetVipZakaz, actOtchetUslug, actOtchetMaterial})
        connect(a, &QAction::triggered, this, [this, a] { openWindow(a); });
    connect(actChangeUser, &QAction::triggered, this, &TMainFM::actChangeUserExecute);
    connect(actExit, &QAction::triggered, this, &TMainFM::actExitExecute);
    connect(actCascade, &QAction::triggered, mdiArea, &QMdiArea::cascadeSubWindows);
    connect(actTile, &QAction::triggered, mdiArea, &QMdiArea::tileSubWindows);
    connect(actCloseAll, &QAction::triggered, mdiArea, &QMdiArea::closeAllSubWindows);
    connect(mdiArea, &QMdiArea::subWindowActivated, this, &TMainFM::updateWindowEntries);

    buildMenus();
    buildToolBar();

    auto *sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("sb"));
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QWidget(sb);
        panel->setFixedWidth(120);
        sb->addWidget(panel);
    }
    setStatusBar(sb);

    // The currency texts live in never-shown editors, as the options window edits them.
    auto *GroupBox1 = new QGroupBox(QStringLiteral("Валюта"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *currency = new QHBoxLayout(GroupBox1);
    edVal1 = new QLineEdit(QStringLiteral("р."), GroupBox1);
    edVal2 = new QLineEdit(QStringLiteral("руб."), GroupBox1);
    edVal3 = new QLineEdit(QStringLiteral("коп."), GroupBox1);
    // Only the first element spells out std::pair; it fixes the element type for the two braced
    // ones after it.
    for (auto [edit, name] : {std::pair{edVal1, "edVal1"}, {edVal2, "edVal2"}, {edVal3, "edVal3"}}) {
        edit->setObjectName(QString::fromLatin1(name));
        currency->addWidget(edit);
    }
    GroupBox1->hide();

    restorePlacement();

    // The list windows, by the actions that open them.
    registerWindow(actShowDiscount, [](TChildHost *host) { return TfmBase::Create<TDiscountFM>(host); });
    registerWindow(actShowOperationType,
                   [](TChildHost *host) { return TfmBase::Create<TOperationTypeFM>(host); });
}

TMainFM::~TMainFM()
{
    // The child windows and the area outlive the members their signals would touch.
    mdiArea->disconnect(this);
    // The search goes down the whole tree below the area, so children inside their MDI frames are
    // found too.
    for (TfmBase *child : mdiArea->findChildren<TfmBase *>())
        child->disconnect(this);
}

void TMainFM::makeActions()
{
    using quill::ui::IconId;
    // hinted: the hint is the caption; otherwise the action has none, and its tooltip still
    // names it.
    struct Row
    {
        // Pointer to the member the new action is stored in, so one loop can fill the named
        // fields. A new action needs its field, a row here and a place in a menu or tool bar;
        // until makeActions has run, these fields must not be used.
        QAction *TMainFM::*member;
        const char *name;
        const char *caption;
        bool hinted;
        IconId icon;
    };
    static const Row rows[] = {
        {&TMainFM::actShowUsers, "actShowUsers", "Справочник пользователей", true, IconId::Users},
        {&TMainFM::actShowDiscount, "actShowDiscount", "Справочник накопительных скидок", true,
         IconId::Discounts},
        {&TMainFM::actShowCustomers, "actShowCustomers", "Справочник клиентов", true, IconId::Customers},
        {&TMainFM::actShowMaterials, "actShowMaterials", "Справочник материалов", true, IconId::Materials},
        {&TMainFM::actShowServices, "actShowServices", "Справочник услуг", true, IconId::Services},
        {&TMainFM::actShowEmpls, "actShowEmpls", "Справочник сотрудников", true, IconId::Employees},
        {&TMainFM::actShowOperationType, "actShowOperationType", "Справочник складских операций", true,
         IconId::OperationTypes},
        {&TMainFM::actShowAuto, "actShowAuto", "Справочник автомобилей", true, IconId::Vehicles},
        {&TMainFM::actShowStore, "actShowStore", "Журнал складских операций", true, IconId::Stock},
        {&TMainFM::actShowOrder, "actShowOrder", "Журнал заказов", true, IconId::Orders},
        {&TMainFM::actShowPayment, "actShowPayment", "Журнал кассы", true, IconId::CashBook},
        {&TMainFM::actShowSalary, "actShowSalary", "Журнал з/п", true, IconId::Salary},
        {&TMainFM::actShowScript, "actShowScript", "Скрипты и настройка БД", true, IconId::Scripts},
        {&TMainFM::actRequisits, "actRequisits", "Основные сведения", false, IconId::Requisites},
        {&TMainFM::actOtchetVipZakaz, "actOtchetVipZakaz", "Отчет о выполненных заказах", false,
         IconId::OrderReport},
        {&TMainFM::actOtchetUslug, "actOtchetUslug", "Отчет о хитах услуг", false, IconId::ServiceReport},
        {&TMainFM::actOtchetMaterial, "actOtchetMaterial", "Отчет о хитах материалов", false,
         IconId::MaterialReport},
        {&TMainFM::actChangeUser, "actChangeUser", "Смена пользователя", true, IconId::ChangeUser},
        {&TMainFM::actExit, "actExit", "Выход", true, IconId::Exit},
        {&TMainFM::actOptions, "actOptions", "Параметры программы", false, IconId::Options},
        {&TMainFM::actAbout, "actAbout", "О программе", true, IconId::About},
        {&TMainFM::actCascade, "actCascade", "Каскадом", true, IconId::Cascade},
        {&TMainFM::actTile, "actTile", "Мозаикой", true, IconId::Tile},
        {&TMainFM::actCloseAll, "actCloseAll", "Закрыть все", true, IconId::CloseAll},
    };
    for (const Row &row : rows) {
        const QString caption = QString::fromUtf8(row.caption);
        auto *a = new QAction(quill::ui::icon(row.icon), caption, this);
        a->setObjectName(QString::fromLatin1(row.name));
        a->setToolTip(caption);
        a->setStatusTip(row.hinted ? caption : QString());
        this->*row.member = a;
    }
}

// Needs makeActions first. miWindow gets its fixed entries and the separator here, and
// addWindowEntry later appends the open windows below them. The closing updateWindowEntries finds
// no children yet and so disables cascade, tile and close-all.
void TMainFM::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    QMenu *file = bar->addMenu(QStringLiteral("Файл"));
    file->addAction(actChangeUser);
    file->addSeparator();
    file->addAction(actExit);

    QMenu *dict = bar->addMenu(QStringLiteral("Справочники"));
    for (QAction *a : {actRequisits, actShowCustomers, actShowEmpls, actShowServices, actShowUsers,
                       actShowOperationType, actShowDiscount, actShowMaterials, actShowAuto})
        dict->addAction(a);

    QMenu *journals = bar->addMenu(QStringLiteral("Журналы"));
    for (QAction *a : {actShowStore, actShowOrder, actShowSalary, actShowPayment})
        journals->addAction(a);

    QMenu *reports = bar->addMenu(QStringLiteral("Отчеты"));
    // The order report's menu entry has a caption of its own; it runs the same action.
    QAction *orderReport = reports->addAction(actOtchetVipZakaz->icon(), QStringLiteral("Отчет о заказах"));
    orderReport->setObjectName(QStringLiteral("miOtchetVipZakaz"));
    connect(orderReport, &QAction::triggered, actOtchetVipZakaz, &QAction::trigger);
    reports->addAction(actOtchetUslug);
    reports->addAction(actOtchetMaterial);

    miWindow = bar->addMenu(QStringLiteral("Окна"));
    miWindow->setObjectName(QStringLiteral("miWindow"));
    miWindow->addAction(actCascade);
    miWindow->addAction(actTile);
    miWindow->addAction(actCloseAll);
    miWindow->addSeparator();
    updateWindowEntries();

    QMenu *help = bar->addMenu(QStringLiteral("Помощь"));
    help->addAction(actOptions);
    help->addSeparator();
    help->addAction(actAbout);
}

void TMainFM::buildToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(30, 30));
    ToolBar1->setMovable(false);
    for (QAction *a : {actShowUsers, actShowDiscount, actShowMaterials, actShowServices, actShowEmpls,
                       actShowCustomers, actShowAuto})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    for (QAction *a : {actShowStore, actShowOrder, actShowPayment, actShowSalary})
        ToolBar1->addAction(a);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actAbout);
    ToolBar1->addAction(actShowScript);
}

// UserIniFolder is joined to the file name as it stands, so it has to end with a separator. The
// fallback serves a window without a data module. main clears DataDM only after the window is
// gone, so loading and saving reach the same file.
QString TMainFM::placementFile()
{
    return DataDM ? DataDM->UserIniFolder + QStringLiteral("quill.ini")
                  : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/Quillmoret/quill.ini");
}

void TMainFM::restorePlacement()
{
    QSettings ini(placementFile(), QSettings::IniFormat);
    if (ini.contains(QStringLiteral("MainFM/Geometry")))
        restoreGeometry(ini.value(QStringLiteral("MainFM/Geometry")).toByteArray());
    // The editor's present text is the default, so a missing key leaves "р.", "руб." or "коп." in
    // place, while a stored empty text replaces it.
    edVal1->setText(ini.value(QStringLiteral("MainFM/edVal1"), edVal1->text()).toString());
    edVal2->setText(ini.value(QStringLiteral("MainFM/edVal2"), edVal2->text()).toString());
    edVal3->setText(ini.value(QStringLiteral("MainFM/edVal3"), edVal3->text()).toString());
}

void TMainFM::savePlacement()
{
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
    // Without a machine id the host name is the seed, and renaming the computer then changes the
    // result. Six digits are the first three bytes of the hash: a digest starting 3f a0 9c gives
    // 3FA09C.
    if (seed.isEmpty())
        seed = QSysInfo::machineHostName().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(seed, QCryptographicHash::Md5).toHex().left(6))
        .toUpper();
}

// User "Иванов" with role "Мастер" gives "Автосервис [Иванов](Роль: Мастер)".
QString TMainFM::CaptionFor(const QString &userName, const QString &roleName)
{
    return QStringLiteral("Автосервис [") + userName + QStringLiteral("](Роль: ") + roleName + u')';
}

void TMainFM::UpdateCaption()
{
    setWindowTitle(CaptionFor(CurrentUserName, CurrentRoleName));
}

void TMainFM::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        // Show events can come again, for instance after the window was hidden. The flag is set
        // before the call, so a message box opened inside FormShow, with its own event loop,
        // cannot start it a second time.
        m_shown = true;
        FormShow();
    }
}

// A failure in the configuration part is shown and the rest still runs. CREATE_DB is written only
// while it is empty, so later starts keep the first date. The workstation id must be set before
// startUpdateCheck, which puts it into the request.
void TMainFM::FormShow()
{
    try {
        if (DataDM) {
            DataDM->tConfig().open();
            if (DataDM->GetConfigString(QStringLiteral("CREATE_DB")).isEmpty()) {
                // Days since 30 December 1899, the fraction the time of day.
                const QDateTime now = QDateTime::currentDateTime();
                // 1 January 1900 at 18:00 gives 2 + 64800000 / 86400000 = 2.75.
                const double days =
                    QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
                DataDM->SetConfigFloat(QStringLiteral("CREATE_DB"), days);
            }
        }
    } catch (...) {
        quill::errors::showCurrentException();
    }
    m_workstationId = ComputeWorkstationID();
    actShowScript->setVisible(DataDM && DataDM->isDebugMode());
    UpdateCaption();
    startUpdateCheck();
}

// Sends at most one request while the marker file "chkupd" stays in the program folder. The marker
// is made before the request, so a failed download is not repeated at the next start either.
// updateCheckSkipped is emitted when no server is set or the marker exists, but not when there is
// no data module.
void TMainFM::startUpdateCheck()
{
    if (!DataDM)
        return;
    // The server and the page are settings; without a server no request is made at all.
    const QHash<QString, QString> update = quill::ui::settings::readSection(QStringLiteral("Update"));
    const QString server = update.value(QStringLiteral("Server")).trimmed();
    const QString page = update.value(QStringLiteral("Page")).trimmed();
    if (server.isEmpty()) {
        emit updateCheckSkipped();
        return;
    }
    QDir().mkpath(DataDM->programFolder());
    const QString marker = QDir(DataDM->programFolder()).filePath(QStringLiteral("chkupd"));
    if (QFileInfo::exists(marker)) {
        emit updateCheckSkipped();
        return;
    }
    QFile f(marker);
    (void)f.open(QIODevice::WriteOnly); // where it cannot be made, the check runs at every start
    f.close();
    // kUpdatePath starts with a slash, so the server setting carries the scheme and no slash at
    // its end. For id 3FA09C the address ends in "?pc_id=3FA09C&lang=ru".
    const QString url = server + kUpdatePath + m_workstationId + QStringLiteral("&lang=ru");
    // The answer may arrive after the window was closed; the guarded pointer is then null and the
    // answer is dropped. Only the exact text "update" counts, so even a trailing line break makes
    // it a "no".
    QPointer<TMainFM> self(this);
    DataDM->DownloadString(
        url, true,
        [self, page](const QString &answer) {
            if (!self || answer != u"update")
                return;
            emit self->updateOffered();
            if (!page.isEmpty())
                QDesktopServices::openUrl(QUrl(page));
        },
        update.value(QStringLiteral("CaFile")).trimmed());
}

void TMainFM::registerWindow(QAction *action, WindowFactory factory)
{
    m_factories.insert(action, std::move(factory));
}

// Null both for an action that never opened a window and for one whose window has since been
// deleted.
TfmBase *TMainFM::childFor(QAction *action) const
{
    return m_children.value(action).data();
}

// Keeps one window per action. An open child is shown together with its frame, as either may be
// hidden, and made the active one. Otherwise the factory runs; a null result records nothing, and
// an exception is shown to the user, so the next trigger can try again.
void TMainFM::openWindow(QAction *action)
{
    if (TfmBase *existing = childFor(action)) {
        existing->show();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(existing->parentWidget())) {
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
    try {
        TfmBase *child = factory(this);
        if (!child)
            return;
        m_children.insert(action, child);
        child->setWindowTitle(action->text());
        if (auto *sub = qobject_cast<QMdiSubWindow *>(child->parentWidget()))
            sub->setWindowTitle(action->text());
        // These two get a new entry bound to the action, which replaces the one AddChild made.
        // Other children keep theirs and take over the action's icon; their entry text has already
        // followed setWindowTitle through the connection made in AddChild.
        if (action == actShowCustomers || action == actShowAuto)
            CreateChildMenu(action, child);
        else if (QAction *entry = m_windowEntries.value(child))
            entry->setIcon(action->icon());
        child->show();
    } catch (...) {
        quill::errors::showCurrentException();
    }
}

// Takes a child into the area. The event filter is installed before the placement is restored, so
// later moves are recorded. The menu entry also comes first, so it is there to be marked when
// showing the frame activates it.
void TMainFM::AddChild(TfmBase *child)
{
    QMdiSubWindow *sub = mdiArea->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // The child frees itself when closed; its frame goes with it.
    connect(child, &QObject::destroyed, sub, [sub] { sub->close(); });
    // By now the child is no longer a whole TfmBase. Both captured pointers serve only as keys
    // here and must not be dereferenced.
    connect(child, &QObject::destroyed, this, [this, child, sub] {
        removeWindowEntry(child);
        m_normalRects.remove(sub);
    });
    sub->installEventFilter(this);
    QAction *entry = addWindowEntry(child, child->windowIcon(), child->windowTitle());
    connect(child, &QWidget::windowTitleChanged, entry, &QAction::setText);
    connect(entry, &QAction::triggered, this, [this, sub] {
        if (sub->isMinimized() || sub->isHidden())
            sub->showNormal();
        mdiArea->setActiveSubWindow(sub);
    });
    restoreChildPlacement(child, sub);
}

// A child has at most one entry, so an earlier one is removed first. A click toggles a checkable
// action by itself: choosing the window that is already active would clear its mark. The queued
// update runs after the other handlers and sets it again.
QAction *TMainFM::addWindowEntry(TfmBase *child, const QIcon &icon, const QString &text)
{
    removeWindowEntry(child);
    auto *entry = new QAction(icon, text, miWindow);
    entry->setCheckable(true);
    miWindow->addAction(entry);
    m_windowEntries.insert(child, entry);
    // Whatever the entry runs, it leaves the marks on the active window's entry.
    connect(entry, &QAction::triggered, this, &TMainFM::updateWindowEntries, Qt::QueuedConnection);
    updateWindowEntries();
    return entry;
}

// Can be called twice for one child, from WMDestroyChild and again on destroyed; the second take
// finds nothing. The entry must leave the map before updateWindowEntries, which dereferences the
// keys that remain. deleteLater keeps the action alive until control is back in the event loop.
void TMainFM::removeWindowEntry(TfmBase *child)
{
    if (QAction *entry = m_windowEntries.take(child)) {
        miWindow->removeAction(entry);
        entry->deleteLater();
    }
    updateWindowEntries();
}

void TMainFM::updateWindowEntries()
{
    // The current window keeps its mark while another program has the focus.
    QMdiSubWindow *active = mdiArea->currentSubWindow();
    for (auto it = m_windowEntries.cbegin(); it != m_windowEntries.cend(); ++it)
        it.value()->setChecked(active && it.key()->parentWidget() == active);
    const bool any = !m_windowEntries.isEmpty();
    for (QAction *a : {actCascade, actTile, actCloseAll})
        a->setEnabled(any);
}

void TMainFM::CreateChildMenu(QAction *action, TfmBase *child)
{
    // Bound to the action: running it brings the open window to the front.
    QAction *entry = addWindowEntry(child, action->icon(), action->text());
    connect(entry, &QAction::triggered, action, &QAction::trigger);
}

// The placement is saved first, while the child still sits in its frame. The loop also clears out
// null pointers left by children already deleted, and erase returns the next position, so only the
// other branch advances. Afterwards the action opens a new window.
void TMainFM::WMDestroyChild(TfmBase *child)
{
    saveChildPlacement(child);
    removeWindowEntry(child);
    for (auto it = m_children.begin(); it != m_children.end();) {
        if (it.value() == child || it.value().isNull())
            it = m_children.erase(it);
        else
            ++it;
    }
}

namespace {

// Placement is kept per class, not per window: children reporting the same class name share one
// group. Renaming a class loses its stored place.
QString placementGroup(const TfmBase *child)
{
    return QString::fromLatin1(child->metaObject()->className());
}

} // namespace

// Any overlap is enough. In an 800 by 600 area a stored rectangle at (700, 50) is given back,
// though it may reach past the edge, while one at (900, 50) is not. Without a usable rectangle, as
// at the first opening, the frame takes the whole area and is maximised.
void TMainFM::restoreChildPlacement(TfmBase *child, QMdiSubWindow *sub)
{
    const QRect area = mdiArea->viewport()->rect();
    QSettings ini(placementFile(), QSettings::IniFormat);
    ini.beginGroup(placementGroup(child));
    const QRect stored = ini.value(QStringLiteral("Rect")).toRect();
    // A placement that lies outside today's work area (a smaller screen) is not given back.
    const bool usable = stored.isValid() && area.intersects(stored);
    const bool maximised = !usable || ini.value(QStringLiteral("Maximized"), false).toBool();
    sub->setGeometry(usable ? stored : area);
    // Recorded by hand, because the filter ignores a maximised frame; otherwise saveChildPlacement
    // could fall back on the maximised size.
    m_normalRects.insert(sub, sub->geometry());
    if (maximised)
        sub->showMaximized();
    else
        sub->show();
}

// Does nothing once the frame has left the area. The recorded rectangle is stored rather than the
// present one, so a child closed while maximised still has a normal size to return to.
void TMainFM::saveChildPlacement(TfmBase *child)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(child->parentWidget());
    if (!sub || mdiArea->subWindowList().indexOf(sub) < 0)
        return;
    const QRect normal = m_normalRects.value(sub, sub->geometry());
    QDir().mkpath(QFileInfo(placementFile()).path());
    QSettings ini(placementFile(), QSettings::IniFormat);
    ini.beginGroup(placementGroup(child));
    ini.setValue(QStringLiteral("Rect"), normal);
    ini.setValue(QStringLiteral("Maximized"), sub->isMaximized());
}

// Remembers a frame's last normal rectangle. Hidden, maximised, minimised and shaded states are
// left out, as their sizes would overwrite it. The event itself is passed on to the base class.
bool TMainFM::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        auto *sub = qobject_cast<QMdiSubWindow *>(watched);
        if (sub && sub->isVisible() && !sub->isMaximized() && !sub->isMinimized() && !sub->isShaded())
            m_normalRects.insert(sub, sub->geometry());
    }
    return QMainWindow::eventFilter(watched, event);
}

// trigger runs openWindow before it returns, so childFor can see the result at once. With no order
// window, or no filter function set, the filter is not applied.
void TMainFM::WMShowOrderAuto(const TFilterOrder &filter)
{
    actShowOrder->trigger();
    const TFilterOrder copy = filter;
    if (TfmBase *orders = childFor(actShowOrder); orders && m_applyOrderFilter)
        m_applyOrderFilter(orders, copy);
}

// A cancelled login leaves the user and the caption as they are.
void TMainFM::actChangeUserExecute()
{
    if (m_login && m_login->Execute())
        UpdateCaption();
}

// Only this action asks; closing the window in another way goes straight to closeEvent.
void TMainFM::actExitExecute()
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Подтверждение"),
                    QStringLiteral("Закрыть приложение?"), QMessageBox::Ok | QMessageBox::Cancel, this);
    if (box.exec() == QMessageBox::Ok)
        close();
}

// The geometry and the currency texts are written before the children are closed. This has to
// happen while DataDM is still set, or placementFile would name the fallback file.
void TMainFM::closeEvent(QCloseEvent *event)
{
    savePlacement();
    mdiArea->closeAllSubWindows();
    QMainWindow::closeEvent(event);
}
