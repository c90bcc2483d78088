/*
 * Lets the user pick a customer from a grid narrowed by three text filters, while keeping the
 * shop's own row from being preselected. Edits in the filters go to FilterChange, and the grid's
 * FillParameters passes their texts to the query. After the first showing and after each run of
 * the filter timer, leaveShopRow moves the cursor off the shop's row if it landed there.
 */
#include "uCustDialogFM.h"

#include "Dataset.h"
#include "FilterParams.h"
#include "GridModel.h"
#include "SharedData.h"
#include "uCatalogueParts.h"
#include "uDataDM.h"
#include "uGridFrame.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSplitter>
#include <QVBoxLayout>

TCustDialogFM::TCustDialogFM(QWidget *AMainFormHandle) : PickerDialog(AMainFormHandle)
{
    setObjectName(QStringLiteral("CustDialogFM"));
    setWindowTitle(QStringLiteral("Диалог выбора клиента"));
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(4, 4, 4, 4);
    Splitter = new QSplitter(Qt::Vertical, pnlMain);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    layout->addWidget(Splitter);

    gbFilter = new QGroupBox(QStringLiteral("Фильтр"), Splitter);
    gbFilter->setObjectName(QStringLiteral("gbFilter"));
    auto *row = new QHBoxLayout(gbFilter);
    edClientName =
        quill::ui::addTextFilter(gbFilter, row, QStringLiteral("Клиент"), QStringLiteral("edClientName"));
    edPhone = quill::ui::addTextFilter(gbFilter, row, QStringLiteral("Телефон"), QStringLiteral("edPhone"));
    edAddress = quill::ui::addTextFilter(gbFilter, row, QStringLiteral("Адрес"), QStringLiteral("edAddress"));
    Splitter->addWidget(gbFilter);

    frmCust = new TGridFrame(Splitter);
    frmCust->setObjectName(QStringLiteral("frmCust"));
    frmCust->setRightsName(QStringLiteral("Диалог выбора клиента"));
    if (DataDM)
        frmCust->setDataset(quill::ui::sharedDataset(u"spCustDialog"));
    for (QAction *a : {frmCust->actAdd, frmCust->actEdit, frmCust->actDel}) {
        a->setEnabled(false);
        a->setVisible(false);
    }
    Splitter->addWidget(frmCust);
    // Index 1 is the grid, added after the filter box, so it takes the extra height when the
    // dialog grows.
    Splitter->setStretchFactor(1, 1);

    using quill::ui::filter::Pass;
    const quill::ui::filter::Table table{
        {edClientName, QStringLiteral("F_CUSTNAME"), Pass::Contains},
        {edPhone, QStringLiteral("F_PHONE"), Pass::Contains},
        {edAddress, QStringLiteral("F_ADDRESS"), Pass::Contains},
    };
    table.connectChanges(this, [this] { FilterChange(); });
    // The table is captured by value because the local one ends with the constructor, while the
    // frame calls this function later.
    frmCust->FillParameters = [table](quill::Dataset &ds) { table.fill(ds); };
    SetPickerFrame(frmCust);
    resize(570, 500);
}

// The base class runs first, since the cursor can be corrected only once it has been placed.
void TCustDialogFM::FormShow()
{
    PickerDialog::FormShow();
    leaveShopRow();
}

void TCustDialogFM::tmrFilterTimer()
{
    PickerDialog::tmrFilterTimer();
    leaveShopRow();
}

// Moves only a cursor that stands on the shop's row, so a customer already current is left alone.
// If the shop's row is the only one listed, it stays current.
void TCustDialogFM::leaveShopRow()
{
    quill::Dataset *ds = frmCust->dataset();
    if (!ds || !ds->isOpen() || ds->eof() || ds->value(u"ID").toInt() != kShopRowID)
        return;
    const int idField = ds->fieldIndex(u"ID");
    quill::ui::GridModel *model = frmCust->Model;
    // Rows are tried in the grid's order, which may differ from the dataset's, so each is
    // translated first. If grid row 0 is dataset row 4 with ID 1, and grid row 1 is dataset row 2
    // with ID 17, the cursor goes to dataset row 2.
    for (int row = 0; row < model->rowCount(); ++row) {
        const int at = model->datasetRow(row);
        if (ds->value(at, idField).toInt() != kShopRowID) {
            ds->setCurrentRow(at);
            return;
        }
    }
}
