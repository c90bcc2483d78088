#pragma once

#include "uComplexFM.h"

#include <memory>

class TGridFrame;
namespace Ui {
class RolesCardBody;
}

// Stores the right of the permission row just edited in place in frame (the pair's row ID,
// NULL while the pair has only its default right, its role, action and right) through
// spRolesActionsEdit and refreshes the list. On failure the row's edit is dropped, the list
// refreshed, so that the cell shows the stored right again, and the refusal shown. Nothing is
// stored while the frame's rights do not allow editing in place.
void saveRoleRight(TGridFrame *frame);

// The role card, laid out in uRolesCardFM.ui: the role's ID, name and comment, and below them
// the role's permissions (frmRolesAction on spRolesActionsOpen2), whose rights are taken in
// place and stored at once, before and whether or not the card is confirmed; the list adds,
// edits and deletes nothing. A role without a name is refused.
class TRolesCardFM : public TComplexFM
{
    Q_OBJECT
public:
    TRolesCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);
    ~TRolesCardFM() override;

    TGridFrame *frmRolesAction = nullptr;

    void frmRolesActionGridViewEditValueChanged();

public slots:
    void actOKExecute() override;

protected:
    void FormShow() override;

private:
    std::unique_ptr<Ui::RolesCardBody> m_ui;
};
