/*
 * Lets the user pick a material from a filtered grid built on the catalogue window's own list
 * description, with another dataset and title. Filter edits lead to FilterChange, and
 * FillParameters puts the editors' values into the dataset. The add button is routed through a
 * slot that also reopens the shared material list.
 */
#include "uMaterialsDialogFM.h"

#include "Dataset.h"
#include "SharedData.h"
#include "uCatalogueParts.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uMaterialsFM.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

TMaterialsDialogFM::TMaterialsDialogFM(QWidget *AMainFormHandle) : PickerDialog(AMainFormHandle)
{
    setObjectName(QStringLiteral("MaterialsDialogFM"));
    setWindowTitle(QStringLiteral("Диалог выбора материала"));
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(4, 4, 4, 4);
    gbFilter = new QGroupBox(QStringLiteral("Фильтр"), pnlMain);
    gbFilter->setObjectName(QStringLiteral("gbFilter"));
    layout->addWidget(gbFilter);
    // This helper is local to the constructor, so the editor pointers are copied into members
    // here.
    const quill::ui::MaterialFilters filters(gbFilter);
    edMatName = filters.edMatName;
    edCategory = filters.edCategory;
    edArticul = filters.edArticul;
    edScode = filters.edScode;

    quill::ui::ListWindowSpec list = TMaterialsFM::Spec();
    list.dataset = QStringLiteral("spMatDialog");
    list.gridTitle = QStringLiteral("Список материалов");
    frmMaterials = quill::ui::createFrame(pnlMain, list);
    quill::ui::wireFrame(frmMaterials, list);
    layout->addWidget(frmMaterials, 1);
    frmMaterials->actEdit->setEnabled(false);
    frmMaterials->ToolButton2->OnClick = [this] { frmMaterialsToolButton2Click(); };

    const quill::ui::filter::Table table = filters.table();
    if (quill::Dataset *list = frmMaterials->dataset())
        table.limitLengths(*list);
    table.connectChanges(this, [this] { FilterChange(); });
    // The table is captured by value because the local one is gone by the time the dataset asks
    // for its parameters.
    frmMaterials->FillParameters = [table](quill::Dataset &ds) { table.fill(ds); };
    SetPickerFrame(frmMaterials);
    resize(800, 500);
}

void TMaterialsDialogFM::frmMaterialsToolButton2Click()
{
    frmMaterials->actAdd->trigger();
    if (!DataDM)
        return;
    // Runs once the add action has returned, whether or not a material was added.
    quill::errors::guard([] {
        quill::Dataset *list = quill::ui::sharedDataset(u"spMatOpen");
        list->close();
        list->open();
    });
}
