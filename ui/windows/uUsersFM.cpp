/*
 * Shows six access-control lists in one window, driven by a single table. Each entry of listAt
 * names the window member that holds the frame, the list's spec and the commands to withhold. The
 * constructor creates the frames from the table and stores them in those members, FormCreate wires
 * them and applies the restrictions, and FormShow loads the data. Edits in the permission grid
 * take a separate path, through cellEdited to saveRoleRight.
 */
#include "uUsersFM.h"

#include "GridModel.h"
#include "ListWindow.h"
#include "uGridFrame.h"
#include "uRolesCardFM.h"
#include "uStatesCardFM.h"
#include "uUserCardFM.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

using quill::ui::designedCard;
using quill::ui::ListWindowSpec;

// One list of the window as the framework describes it, and the commands the window takes
// from it.
struct List
{
    // A pointer to member rather than to a frame, so one static table can serve every instance of
    // the window.
    TGridFrame *TUsersFM::*frame;
    ListWindowSpec spec;
    bool noAddDel = false;  // add and delete disabled and hidden
    bool noEditDel = false; // edit and delete disabled
};

// Builds a spec from plain literals. The stem also gives the edit procedure: "spUsers" becomes
// "spUsersEdit". Without a card factory the list gets the generated card. The factory is tested
// before it is moved from, which holds because the initialisers run in the order written. Titles
// and captions are Cyrillic and need fromUtf8; the other names are ASCII.
ListWindowSpec list(const char *frame, const char *title, const char *dataset, const char *stem,
                    const char *addCaption, const char *editCaption, const char *delCaption,
                    ListWindowSpec::CardFactory card = {})
{
    const QString procName = QString::fromLatin1(stem);
    return {.formName = QStringLiteral("UsersFM"),
            .frameName = QString::fromLatin1(frame),
            .dataset = QString::fromLatin1(dataset),
            .procName = procName,
            .gridTitle = QString::fromUtf8(title),
            .addCaption = QString::fromUtf8(addCaption),
            .editCaption = QString::fromUtf8(editCaption),
            .delCaption = QString::fromUtf8(delCaption),
            .card = card ? ListWindowSpec::Card::Designed : ListWindowSpec::Card::Generated,
            .editProc = procName + QStringLiteral("Edit"),
            .designedCard = std::move(card)};
}

// The top band's three lists, then the bottom band's.
const List &listAt(int i)
{
    // Built once, on the first call. The index is not checked and must be 0 to 5. The order
    // matters, since the constructor assigns the bands by position.
    static const List lists[] = {
        {&TUsersFM::frmUser,
         list("frmUser", "Пользователи", "spUsersOpen", "spUsers", "Новый пользователь",
              "Редактировать пользователя", "Вы уверены, что хотите удалить выбранного пользователя?",
              designedCard<TUserCardFM>())},
        {&TUsersFM::frmActions,
         list("frmActions", "Действия пользователей", "spActionsOpen", "spActions", "Новое действие",
              "Изменить действие", "Вы уверены, что хотите удалить выбранное действие?")},
        {&TUsersFM::frmRolesActions,
         list("frmRolesActions", "Разрешения", "spRolesActionsOpen", "spRolesActions", "Новое разрешение",
              "Изменить разрешение", "Вы уверены, что хотите удалить выбранное разрешение?"),
         true},
        {&TUsersFM::frmRoles,
         list("frmRoles", "Роли", "spRolesOpen", "spRoles", "Новая роль", "Изменить роль",
              "Вы уверены, что хотите удалить выбранную роль?", designedCard<TRolesCardFM>())},
        {&TUsersFM::frmStates,
         list("frmStates", "Статус пользователя", "spStatesOpen", "spStates", "Новый статус",
              "Изменить статус", "Вы уверены, что хотите удалить выбранный статус?",
              designedCard<TStatesCardFM>()),
         false, true},
        {&TUsersFM::frmRights,
         list("frmRights", "Права пользователей", "spRightsOpen", "spRights", "Новое наименование",
              "Изменить наименование", "Вы уверены, что хотите удалить выбранное наименование?"),
         false, true},
    };
    return lists[i];
}
// Must equal the number of entries in listAt: a larger value reads past the array, a smaller one
// leaves frame members null, and FormShow dereferences all six.
constexpr int kLists = 6;

// In the permission list the role and the action identify a row, and the right is the value that
// can be changed.
const QString kRoleField = QStringLiteral("ID_ROLE_LKP_ROLES_F_ROLENAME");
const QString kActionField = QStringLiteral("ID_ACTION_LKP_ACTIONS_F_ACTNAME");
const QString kRightField = QStringLiteral("ID_RIGHT_LKP_RIGHTS_F_RIGHTNAME");

} // namespace

TUsersFM::TUsersFM(TChildHost *AMainFormHandle) : TfmBase(AMainFormHandle)
{
    setObjectName(QStringLiteral("UsersFM"));
    setWindowTitle(QStringLiteral("Пользователи и роли"));
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(4, 4, 4, 4);
    Splitter = new QSplitter(Qt::Vertical, pnlMain);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // Keeps either band from being dragged down to nothing.
    Splitter->setChildrenCollapsible(false);
    layout->addWidget(Splitter);
    QWidget *bands[2] = {};
    for (int i = 0; i < 2; ++i) {
        bands[i] = new QWidget(Splitter);
        bands[i]->setObjectName(QString::fromLatin1(i == 0 ? "pnlTop" : "pnlBottom"));
        auto *row = new QHBoxLayout(bands[i]);
        row->setContentsMargins(0, 0, 0, 0);
        Splitter->addWidget(bands[i]);
    }
    // Entries 0 to 2 go into the top band and 3 to 5 into the bottom one, left to right in table
    // order.
    for (int i = 0; i < kLists; ++i) {
        const List &l = listAt(i);
        TGridFrame *f = quill::ui::createFrame(bands[i < 3 ? 0 : 1], l.spec);
        // A third of the band each, whatever the window's width.
        qobject_cast<QHBoxLayout *>(f->parentWidget()->layout())->addWidget(f, 1);
        // Fills the window's own member, frmUser for entry 0; FormCreate and FormShow work through
        // these members.
        this->*l.frame = f;
    }
    resize(1184, 749);
}

void TUsersFM::FormCreate()
{
    TfmBase::FormCreate();
    for (int i = 0; i < kLists; ++i) {
        const List &l = listAt(i);
        TGridFrame *f = this->*l.frame;
        // Wiring comes before the restrictions, so that they have the last word on the state of
        // the actions.
        quill::ui::wireFrame(f, l.spec);
        if (l.noAddDel)
            for (QAction *a : {f->actAdd, f->actDel}) {
                a->setEnabled(false);
                a->setVisible(false);
            }
        // Here the two commands are greyed out but not hidden, and add is left as the wiring set
        // it.
        if (l.noEditDel)
            for (QAction *a : {f->actEdit, f->actDel})
                a->setEnabled(false);
    }
    // Only the right can be edited in place; the role and action columns are not listed.
    frmRolesActions->setInPlaceEdit({kRightField});
    connect(frmRolesActions, &TGridFrame::cellEdited, this,
            &TUsersFM::frmRolesActionsGridViewEditValueChanged);
}

void TUsersFM::FormShow()
{
    // The order is written out by hand and differs from the table's. The column tags below are set
    // once the lists have been refreshed.
    for (TGridFrame *f : {frmUser, frmRoles, frmStates, frmActions, frmRolesActions, frmRights})
        f->actRefresh->trigger();
    // The permission card shows the pair it belongs to, read-only.
    for (const QString &field : {kRoleField, kActionField})
        frmRolesActions->Model->setTag(frmRolesActions->Model->columnOfField(field), 1);
}

void TUsersFM::frmRolesActionsGridViewEditValueChanged()
{
    // Gets the whole frame, not a row or value, so saveRoleRight has to find the changed
    // permission in it.
    saveRoleRight(frmRolesActions);
}
