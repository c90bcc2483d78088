/*
 * Edits a stock operation with its material lines and refuses OK while there are none. Quantities
 * and prices are typed in the grid and posted cell by cell. Adding a line instead reuses the
 * card's own save: the picked material goes into MatID, NotClose marks the run as an add, and
 * CreateDataArray turns the card's values into those of a new line. Execute finally removes lines
 * left without a material.
 */
#include "uStoreCardFM.h"

#include "Dataset.h"
#include "FbQuery.h"
#include "GridModel.h"
#include "GridView.h"
#include "SharedData.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uMaterialsDialogFM.h"
#include "ui_uStoreCardFM.h"

#include <QAction>

namespace {

const QString kKindField = QStringLiteral("IDOTYPE_LKP_OTYPE_F_OTYPENAME");
const QString kMaterialField = QStringLiteral("IDMAT_LKP_MAT_F_MATNAME");

} // namespace

TStoreCardFM::TStoreCardFM(quill::ui::GridView *AGridView, const QString &AProcName,
                           const QString &ParentName)
    : TComplexFM(AGridView, AProcName, ParentName), m_ui(std::make_unique<Ui::StoreCardBody>())
{
    setObjectName(QStringLiteral("StoreCardFM"));
    m_ui->setupUi(pnlMain);

    frmMaterials = new TGridFrame(m_ui->pnlLines);
    frmMaterials->setObjectName(QStringLiteral("frmMaterials"));
    frmMaterials->setRightsName(QStringLiteral("Материалы в поставке"));
    m_ui->linesLayout->addWidget(frmMaterials);
    if (DataDM)
        frmMaterials->setDataset(quill::ui::sharedDataset(u"spStoreMatOpen"));
    frmMaterials->ProcName = QStringLiteral("spStoreMat");
    frmMaterials->AddCaption = QStringLiteral("Добавить товарную запись");
    frmMaterials->EditCaption = QStringLiteral("Редактировать товарную запись");
    frmMaterials->DelCaption = QStringLiteral("Вы уверены, что хотите удалить выбранную товарную запись?");
    frmMaterials->actEdit->setEnabled(false);
    // Adding opens the material picker through the card instead of the frame's own add.
    frmMaterials->setExecuteHandler(frmMaterials->actAdd, [this] { frmMaterialsToolButton2Click(); });
    connect(frmMaterials, &TGridFrame::cellEdited, this, [this] { frmMaterialsCellEdited(); });
    resize(945, 640);
}

TStoreCardFM::~TStoreCardFM() = default;

void TStoreCardFM::FormShow()
{
    TComplexFM::FormShow();
    // The ID is captured by value, and FillParameters is set before the refresh that uses it.
    const int line = GetIntValue(QStringLiteral("ID"));
    frmMaterials->FillParameters = [line](quill::Dataset &ds) {
        ds.setParam(QStringLiteral("IDSTORE"), line);
    };
    frmMaterials->actRefresh->trigger();
    frmMaterials->setInPlaceEdit(
        {QStringLiteral("QUANTITY"), QStringLiteral("PRICEBUY"), QStringLiteral("PRICESELL")});
}

void TStoreCardFM::frmMaterialsCellEdited()
{
    // Without a pending edit there is nothing to post, and the list is not refreshed either.
    quill::Dataset *lines = frmMaterials->dataset();
    if (!lines || lines->state() != quill::Dataset::State::Edit)
        return;
    // spStoreMatEdit moves the stock now; a refusal leaves the line as it is stored.
    if (!quill::errors::guard([lines] { lines->post(); }))
        lines->cancel();
    // The line as stored, with its sums; not while the user types on in another cell.
    if (!frmMaterials->GridView->indexWidget(frmMaterials->GridView->currentIndex()))
        frmMaterials->actRefresh->trigger();
}

void TStoreCardFM::CreateDataArray()
{
    TComplexFM::CreateDataArray();
    // Only an add changes what the base collected. With material 17 picked, slot 0, the line ID,
    // becomes a null integer and the material's slot 17, while the other values stay those of the
    // card; the ID left in place would point at the existing line.
    if (!NotClose || MatID == 0)
        return;
    // The add: a new line (no line ID) of the same operation, with the picked material.
    if (!DataArray.isEmpty())
        DataArray[0] = QVariant(QMetaType::fromType<int>());
    const qsizetype material = DataFields.indexOf(kMaterialField);
    if (material >= 0)
        DataArray[material] = MatID;
}

void TStoreCardFM::frmMaterialsToolButton2Click()
{
    quill::errors::guard([this] {
        if (!frmMaterials->actAdd->isEnabled() || !Dataset)
            return;
        // The new line takes its kind of operation from the card, so one must be chosen before a
        // material is picked.
        if (Dataset->value(kKindField).isNull()) {
            quill::errors::showError(QStringLiteral("Выберите вид операции"));
            return;
        }
        // Posted before the picker opens, so the card's edit stays in the row even when the picker
        // is cancelled.
        if (Dataset->state() == quill::Dataset::State::Edit)
            Dataset->post();
        TMaterialsDialogFM picker(this);
        if (!picker.Execute())
            return;
        // A MatID of 0 would switch off the add in CreateDataArray.
        MatID = picker.ID;
        if (DataDM)
            DataDM->MatID = picker.ID;
        // NotClose is set for this one call. It makes CreateDataArray build a new line and makes
        // actOKExecute return before its test for an empty list, which the very first line could
        // not pass: the grid is refreshed only afterwards.
        NotClose = true;
        actOKExecute();
        NotClose = false;
        frmMaterials->actRefresh->trigger();
    });
}

void TStoreCardFM::actOKExecute()
{
    TComplexFM::actOKExecute();
    // The lines are checked only for a real OK without an error, not for an add or a refused card.
    if (ModalResult() != mrOk || NotClose || !ExecuteError.isEmpty())
        return;
    quill::Dataset *lines = frmMaterials->dataset();
    // The base handler has already run here, so the check can only take the result back to mrNone.
    if (!lines || !lines->isOpen() || lines->isEmpty()) {
        SetModalResult(mrNone);
        quill::errors::show(quill::errors::Severity::Error,
                            QStringLiteral("Поставка не может быть пустой. Необходимо добавить товары"),
                            QStringLiteral("Ошибка"));
        return;
    }
    MatID = 0;
    // A cell still being edited is posted before the card goes; if that is refused, the edit is
    // dropped and OK is taken back, so the user sees the stored line first.
    if (lines->state() == quill::Dataset::State::Edit && !quill::errors::guard([lines] { lines->post(); })) {
        lines->cancel();
        SetModalResult(mrNone);
    }
}

bool TStoreCardFM::Execute()
{
    // The clean-up below runs after Cancel as well as after OK, and its failure does not change
    // the result returned.
    const bool ok = TComplexFM::Execute();
    // The operation of the journal's current row: the blank line of an add goes with the
    // other lines that never got a material. A card opened for reading writes nothing.
    if (!ReadOnly() && Dataset && Dataset->isOpen() && !Dataset->eof())
        quill::errors::guard([this] {
            FIBQuery->ExecProc(QStringLiteral("spStoreEmptyDel"), {Dataset->value(u"SYS_IDSTOREMAT")});
        });
    return ok;
}
