#include "uPickerDialog.h"

#include "Dataset.h"
#include "GridModel.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"

#include <QAction>
#include <QTimer>

TfmPickerDialog::TfmPickerDialog(QWidget *AMainFormHandle) : TfmDialog(AMainFormHandle)
{
    connect(actOK, &QAction::triggered, this, [this] { actOKExecute(); });
}

void TfmPickerDialog::SetPickerFrame(TGridFrame *frame)
{
    m_frame = frame;
    frame->setExecuteHandler(frame->actDblClick, [this] { ClickOK(); });
    // OK follows the rows after every refresh, not only on show: a filter that empties the
    // list must not let OK return a row that is not there.
    connect(frame->Model, &QAbstractItemModel::rowsInserted, this, &TfmPickerDialog::updateOK);
    connect(frame->Model, &QAbstractItemModel::rowsRemoved, this, &TfmPickerDialog::updateOK);
}

void TfmPickerDialog::updateOK()
{
    actOK->setEnabled(m_frame && m_frame->Model->rowCount() > 0);
}

void TfmPickerDialog::FormShow()
{
    if (m_frame)
        m_frame->actRefresh->trigger();
    updateOK();
}

void TfmPickerDialog::tmrFilterTimer()
{
    TfmDialog::tmrFilterTimer();
    if (m_frame)
        m_frame->actRefresh->trigger();
}

void TfmPickerDialog::actOKExecute()
{
    quill::Dataset *ds = m_frame ? m_frame->dataset() : nullptr;
    if (!ds || !ds->isOpen() || ds->eof()) {
        SetModalResult(mrNone);
        return;
    }
    SetModalResult(mrOk);
    ID = ds->value(u"ID").toInt();
}
