#include "PickerDialog.h"

#include "Dataset.h"
#include "GridModel.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"

#include <QAction>
#include <QTimer>

PickerDialog::PickerDialog(QWidget *AMainFormHandle) : TfmDialog(AMainFormHandle)
{
    connect(actOK, &QAction::triggered, this, [this] { actOKExecute(); });
}

void PickerDialog::SetPickerFrame(TGridFrame *frame)
{
    m_frame = frame;
    frame->setExecuteHandler(frame->actDblClick, [this] { ClickOK(); });
    // OK follows the rows after every refresh, not only on show: a filter that empties the
    // list must not let OK return a row that is not there.
    connect(frame->Model, &QAbstractItemModel::rowsInserted, this, &PickerDialog::updateOK);
    connect(frame->Model, &QAbstractItemModel::rowsRemoved, this, &PickerDialog::updateOK);
}

void PickerDialog::updateOK()
{
    actOK->setEnabled(m_frame && m_frame->Model->rowCount() > 0);
}

void PickerDialog::FormShow()
{
    if (m_frame)
        m_frame->actRefresh->trigger();
    updateOK();
}

void PickerDialog::tmrFilterTimer()
{
    TfmDialog::tmrFilterTimer();
    if (m_frame)
        m_frame->actRefresh->trigger();
}

void PickerDialog::actOKExecute()
{
    quill::Dataset *ds = m_frame ? m_frame->dataset() : nullptr;
    if (!ds || !ds->isOpen() || ds->eof()) {
        SetModalResult(mrNone);
        return;
    }
    SetModalResult(mrOk);
    ID = ds->value(u"ID").toInt();
}
