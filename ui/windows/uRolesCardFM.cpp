/*
 * Shows a role with its permissions below and stores a changed right at once, apart from the
 * card's own OK. The constructor ties the grid to the shared dataset and leaves the right's cell
 * as the way to edit; FormShow then binds the list to the card's role and loads it. An edit
 * travels from TGridFrame::cellEdited through the card's handler to saveRoleRight, which needs
 * only the frame. OK checks the role's name before the base card takes over.
 */
#include "uRolesCardFM.h"

#include "Dataset.h"
#include "FbQuery.h"
#include "GridModel.h"
#include "GridView.h"
#include "SharedData.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "ui_uRolesCardFM.h"

#include <QAction>
#include <QGroupBox>

namespace {

const QString kRoleField = QStringLiteral("ID_ROLE_LKP_ROLES_F_ROLENAME");
const QString kRightField = QStringLiteral("ID_RIGHT_LKP_RIGHTS_F_RIGHTNAME");

} // namespace

void saveRoleRight(TGridFrame *frame)
{
    quill::Dataset *ds = frame->dataset();
    if (!ds || !ds->isOpen() || ds->eof())
        return;
    if (!frame->inPlaceEditAllowed()) {
        // The role may not (or no longer) change rights here: the cell shows what is stored.
        if (ds->state() == quill::Dataset::State::Edit)
            ds->cancel();
        return;
    }
    try {
        // Posted before the values are read; a refused post goes to the catch, so the procedure is
        // not called.
        if (ds->state() == quill::Dataset::State::Edit)
            ds->post();
        const QString roleField =
            frame->Model->columnOfField(kRoleField) >= 0 ? kRoleField : QStringLiteral("SYS_ROLENAME");
        // ID and SYS_ROW_VER go as they are, so a NULL ID stays NULL, while role, action and right
        // pass through toInt, where a NULL becomes 0.
        frame->Query->ExecProc(QStringLiteral("spRolesActionsEdit"),
                               {ds->value(u"ID"), ds->value(roleField).toInt(),
                                ds->value(u"ID_ACTION_LKP_ACTIONS_F_ACTNAME").toInt(),
                                ds->value(kRightField).toInt(), ds->value(u"SYS_ROW_VER")});
        frame->actRefresh->trigger();
    } catch (...) {
        // Only a failed post can leave the row in edit state; when ExecProc fails the post is
        // already done, and the refresh alone brings the stored right back.
        if (ds->state() == quill::Dataset::State::Edit)
            ds->cancel();
        frame->actRefresh->trigger();
        quill::errors::showCurrentException(QStringLiteral("Не удалось сохранить права"));
    }
}

TRolesCardFM::TRolesCardFM(quill::ui::GridView *AGridView, const QString &AProcName,
                           const QString &ParentName)
    : TComplexFM(AGridView, AProcName, ParentName), m_ui(std::make_unique<Ui::RolesCardBody>())
{
    setObjectName(QStringLiteral("RolesCardFM"));
    m_ui->setupUi(pnlMain);
    frmRolesAction = m_ui->frmRolesAction;
    frmRolesAction->gbGrid->setTitle(QStringLiteral("Пользовательские действия"));
    frmRolesAction->ProcName = QStringLiteral("spRolesActions");
    frmRolesAction->AddCaption = QStringLiteral("Добавить разрешение");
    frmRolesAction->EditCaption = QStringLiteral("Редактировать разрешение");
    frmRolesAction->DelCaption = QStringLiteral("Вы уверены, что хотите удалить выбранное разрешение?");
    // Double click is an action of its own, so it is disabled separately below.
    for (QAction *a : {frmRolesAction->actAdd, frmRolesAction->actEdit, frmRolesAction->actDel}) {
        a->setEnabled(false);
        a->setVisible(false);
    }
    frmRolesAction->actDblClick->setEnabled(false);
    if (DataDM)
        frmRolesAction->setDataset(quill::ui::sharedDataset(u"spRolesActionsOpen2"));
    frmRolesAction->setInPlaceEdit({kRightField});
    connect(frmRolesAction, &TGridFrame::cellEdited, this,
            &TRolesCardFM::frmRolesActionGridViewEditValueChanged);
    resize(640, 560);
}

TRolesCardFM::~TRolesCardFM() = default;

void TRolesCardFM::FormShow()
{
    TComplexFM::FormShow();
    // The ID is captured by value, and the parameters are set before the refresh that uses them.
    const int id = GetIntValue(QStringLiteral("ID"));
    frmRolesAction->FillParameters = [id](quill::Dataset &ds) { ds.setParam(QStringLiteral("ID_ROLE"), id); };
    frmRolesAction->actRefresh->trigger();
    // The rows belong to one role, so its column is hidden; fitting comes after that, to share out
    // the freed width.
    const int roleColumn = frmRolesAction->Model->columnOfField(kRoleField);
    if (roleColumn >= 0) {
        frmRolesAction->GridView->setColumnHidden(roleColumn, true);
        frmRolesAction->GridView->fitColumnsToWidth();
    }
}

void TRolesCardFM::frmRolesActionGridViewEditValueChanged()
{
    saveRoleRight(frmRolesAction);
}

void TRolesCardFM::actOKExecute()
{
    // The result starts as mrNone, so the base handler, called either way, finds mrOk only when a
    // name was given.
    SetModalResult(mrNone);
    QWidget *name = m_ui->ROLENAME->findChild<QWidget *>(QStringLiteral("TCXROLENAME"));
    if (RequireInput(name, QStringLiteral("Не указано название роли!"),
                     QStringLiteral("Ошибка сохранения роли")))
        SetModalResult(mrOk);
    TComplexFM::actOKExecute();
}
