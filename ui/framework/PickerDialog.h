#pragma once

#include "uDialogForm.h"

class TGridFrame;

// What the picker dialogs (customer, material) share: a modal dialog over one grid frame
// whose rows are offered for choosing. On show the frame is refreshed; OK is enabled only
// while the grid shows a row; a double click on a row chooses it; OK stores the current row's
// ID in ID. Filter editors call FilterChange, and the dialog's tmrFilter refreshes the frame
// once, 100 ms after the first change of a burst.
class PickerDialog : public TfmDialog
{
    Q_OBJECT
public:
    explicit PickerDialog(QWidget *AMainFormHandle = nullptr);

    // Set in the descendant's form: the frame whose rows are offered.
    void SetPickerFrame(TGridFrame *frame);
    TGridFrame *PickerFrame() const { return m_frame; }

public slots:
    virtual void actOKExecute();

protected:
    void FormShow() override;
    void tmrFilterTimer() override;

private:
    void updateOK();
    TGridFrame *m_frame = nullptr;
};
