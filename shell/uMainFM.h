#pragma once

#include "uBaseForm.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <functional>

class DeskSearch;
class QAction;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class TLoginFM;

// The program's main window: a multiple-document frame with the menu, the toolbar and the
// actions that open the list windows, at most one instance of each. It shows who is logged
// in, keeps the three currency texts (in quill.ini, with the window's placement) and makes
// the one-time update check when first shown. A change of user ("Смена пользователя")
// announces itself (Rights.h), so that every window left open applies the new role's rights
// before the new user can act.
//
// Every action is one row of the table in uMainFM.cpp, its fields named: name, caption, status
// tip, menu (and a separator before it, or an entry caption of its own), toolbar place, the
// factory of the window it opens, whether that window's "Окна" entry runs the action, and its
// icon (theme names, a painter, or a letter on a hue). Adding a window is adding its row; a
// row without a member below is found by its name. A list window is opened through the
// factory of its row or one registered later for its action (registerWindow); an action
// without a factory opens nothing.
//
// "Окна" holds the commands that arrange the child windows, then one entry per open child
// window, which brings it to the front; the entry of the customer and the vehicle window is
// the one CreateChildMenu binds to its action. Each child window class keeps its placement in
// quill.ini: stored when the window closes, given back when it opens again; a class without
// a stored placement opens maximised, filling the work area.
class TMainFM : public QMainWindow, public TChildHost
{
    Q_OBJECT
public:
    using WindowFactory = std::function<TfmBase *(TChildHost *)>;
    using WindowFactoryFn = TfmBase *(*)(TChildHost *);

    explicit TMainFM(TLoginFM *login = nullptr, QWidget *parent = nullptr);
    ~TMainFM() override;

    // Actions, by their names.
    QAction *actShowUsers = nullptr;
    QAction *actShowDiscount = nullptr;
    QAction *actShowCustomers = nullptr;
    QAction *actShowMaterials = nullptr;
    QAction *actShowServices = nullptr;
    QAction *actShowEmpls = nullptr;
    QAction *actShowOperationType = nullptr;
    QAction *actShowAuto = nullptr;
    QAction *actShowStore = nullptr;
    QAction *actShowOrder = nullptr;
    QAction *actShowPayment = nullptr;
    QAction *actShowSalary = nullptr;
    QAction *actShowScript = nullptr;
    QAction *actRequisits = nullptr;
    QAction *actOtchetVipZakaz = nullptr;
    QAction *actOtchetUslug = nullptr;
    QAction *actOtchetMaterial = nullptr;
    QAction *actChangeUser = nullptr;
    QAction *actExit = nullptr;
    QAction *actOptions = nullptr;    // menu "Параметры программы"
    QAction *actAbout = nullptr;      // menu and toolbar "О программе"
    QAction *actCascade = nullptr;    // "Окна": "Каскадом"
    QAction *actTile = nullptr;       // "Окна": "Мозаикой"
    QAction *actCloseAll = nullptr;   // "Окна": "Закрыть все"
    QAction *actDeskSearch = nullptr; // Ctrl+F: the cursor into the toolbar's search box

    QMenu *miWindow = nullptr;
    QToolBar *ToolBar1 = nullptr;
    // The toolbar's search box: its customer, vehicle and order open their cards here.
    DeskSearch *deskSearch = nullptr;
    QMdiArea *mdiArea = nullptr;
    QLineEdit *edVal1 = nullptr; // "р."
    QLineEdit *edVal2 = nullptr; // "руб."
    QLineEdit *edVal3 = nullptr; // "коп."

    QString WorkstationID() const { return m_workstationId; }
    static QString ComputeWorkstationID();
    // "Автосервис [user](Роль: role)".
    static QString CaptionFor(const QString &userName, const QString &roleName);

    void registerWindow(QAction *action, WindowFactory factory);
    // The actions that open a window, in the order of the action table.
    QList<QAction *> windowActions() const;
    // The list window an action opened, if it is open.
    TfmBase *childFor(QAction *action) const;

    // TChildHost
    void AddChild(TfmBase *child) override;
    void WMDestroyChild(TfmBase *child) override;
    void WMShowOrderAuto(const TFilterOrder &filter) override;
    // The order list's handler: sets its filter editors and re-queries.
    using OrderFilterApplier = std::function<void(TfmBase *orders, const TFilterOrder &)>;
    void setOrderFilterApplier(OrderFilterApplier applier) { m_applyOrderFilter = std::move(applier); }

    // The path of quill.ini: inside the application-data folder.
    static QString placementFile();

    void CreateChildMenu(QAction *action, TfmBase *child);
    void UpdateCaption();

signals:
    // The update server answered "update": the page was opened (or would be, in tests).
    void updateOffered();
    // The update check decided to make no request (no server set, or checked before).
    void updateCheckSkipped();

protected:
    void FormShow();
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeActions();
    void buildMenus();
    void buildToolBar();
    void buildDeskSearch();
    void openWindow(QAction *action);
    void actChangeUserExecute();
    void actExitExecute();
    void actOptionsExecute();
    template <class T> T *shownList(QAction *action);
    void restorePlacement();
    void savePlacement();
    void startUpdateCheck();
    QAction *addWindowEntry(TfmBase *child, const QIcon &icon, const QString &text);
    void removeWindowEntry(TfmBase *child);
    void updateWindowEntries();
    void restoreChildPlacement(TfmBase *child, QMdiSubWindow *sub);
    void saveChildPlacement(TfmBase *child);

    TLoginFM *m_login = nullptr;
    bool m_shown = false;
    QString m_workstationId;
    QList<QAction *> m_rowActions; // one per row of the action table, in its order
    QHash<QAction *, WindowFactory> m_factories;
    QHash<QAction *, QPointer<TfmBase>> m_children;
    QHash<TfmBase *, QAction *> m_windowEntries; // "Окна": one entry per open child window
    // The last placement of each child's frame while neither maximised nor minimised: what
    // a maximised window goes back to, and what is stored for it.
    QHash<QMdiSubWindow *, QRect> m_normalRects;
    OrderFilterApplier m_applyOrderFilter;
};
