/*
 * Picks materials for an order from the catalogue grid, either one for a single line or several at
 * once. FormShow tells the two cases apart by whether the OK button is hidden, and for several it
 * shows the accept button and builds an unbound master combo. Accepting runs Action1Execute, which
 * for each picked row takes the values from lineValues, puts in the material and master, creates a
 * blank line and stores the values into it. MatID and DataFields are shared along this path, so
 * the order of these steps matters.
 */
#include "uOrdMatCardFM.h"

#include "Dataset.h"
#include "Editors.h"
#include "FormLook.h"
#include "GridModel.h"
#include "GridView.h"
#include "Icons.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uMaterialsFM.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TOrdMatCardFM::TOrdMatCardFM(quill::ui::GridView *AGridView, const QString &AProcName,
                             const QString &ParentName)
    : OrderLinePicker(AGridView, AProcName, ParentName, TMaterialsFM::Spec(),
                      QStringLiteral("IDMAT_LKP_MAT_F_MATNAME"))
{
    setObjectName(QStringLiteral("OrdMatCardFM"));
    frmMaterials = Catalogue;
    frmMaterials->setRightsName(QStringLiteral("Карточка заказа. Материалы."));
    frmMaterials->actDel->setEnabled(false);
    frmMaterials->actDel->setVisible(false);
    edMatName =
        addFilter(QStringLiteral("Наименование"), QStringLiteral("edMatName"), QStringLiteral("F_MATNAME"));
    edArticul =
        addFilter(QStringLiteral("Артикул"), QStringLiteral("edArticul"), QStringLiteral("F_ARTICUL"));
    edScode = addFilter(QStringLiteral("Код"), QStringLiteral("edScode"), QStringLiteral("F_SCODE"));

    lblHint = new QLabel(QStringLiteral("Ctrl + клик (Shift + стрелка вниз, вверх) - выбор нескольких строк"),
                         Panel1);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->hide();
    Action1 = new QAction(quill::ui::icon(quill::ui::IconId::Ok), QStringLiteral("Принять"), this);
    Action1->setObjectName(QStringLiteral("Action1"));
    btnAccept = new QPushButton(Action1->icon(), Action1->text(), Panel1);
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    btnAccept->setFixedSize(AdvGlowButton1->size());
    btnAccept->hide();
    connect(btnAccept, &QPushButton::clicked, Action1, &QAction::trigger);
    // The guard is placed on the action, so an exception is handled the same way however the
    // action is triggered.
    connect(Action1, &QAction::triggered, this,
            [this] { quill::errors::guard([this] { Action1Execute(); }); });
    if (auto *bar = qobject_cast<QHBoxLayout *>(Panel1->layout())) {
        bar->insertWidget(0, lblHint, 1);
        // The OK button's index is looked up after the hint went in at 0. If OK was at 1 it is now
        // at 2, so the accept button takes 2 and lands directly before it.
        bar->insertWidget(bar->indexOf(AdvGlowButton1), btnAccept);
    }
}

// isHidden() is used because it reports an explicit hide(); isVisible() would also be false for a
// button whose card is not on screen yet.
void TOrdMatCardFM::FormShow()
{
    // Without OK (the list's add) the card picks several materials and adds a line for each.
    const bool several = AdvGlowButton1->isHidden();
    btnAccept->setVisible(several);
    lblHint->setVisible(several);
    frmMaterials->GridView->setSelectionMode(several ? QAbstractItemView::ExtendedSelection
                                                     : QAbstractItemView::SingleSelection);
    // Built once; showing the card again keeps the combo and the master chosen in it.
    if (several && !lcbNewMaster)
        makeNewLinesMaster();
    OrderLinePicker::FormShow();
}

void TOrdMatCardFM::makeNewLinesMaster()
{
    // The row under the card is another line of the order (or none): its field is not bound.
    gbMaster->setObjectName(QStringLiteral("gbMaster"));
    gbMaster->setTitle(FieldCaption(kMasterField));
    lcbNewMaster = new quill::ui::LookupCombo(gbMaster);
    lcbNewMaster->setObjectName(QStringLiteral("lcbNewMaster"));
    quill::ui::setPointSize(lcbNewMaster, 10);
    (new QVBoxLayout(gbMaster))->addWidget(lcbNewMaster);
    // The combo borrows the lookup of the grid's own master column, and stays without a list if
    // the grid has no such column.
    if (quill::ui::GridModel *lines = gridModel())
        if (const int c = lines->columnOfField(kMasterField); c >= 0)
            lcbNewMaster->setLookup(lines->column(c).lookup.data(), lines->column(c).spec.lookup.field);
    // The order's master comes first; if it is null, the master of the current line is offered,
    // and with no line the choice stays empty.
    QVariant master = OrderMaster;
    if (master.isNull() && Dataset && Dataset->isOpen() && !Dataset->eof() && Dataset->hasField(kMasterField))
        master = Dataset->value(kMasterField);
    lcbNewMaster->setKeyValue(master);
}

void TOrdMatCardFM::CreateDataArray()
{
    // Takes the focused row, where Action1Execute sets MatID for each picked row in turn.
    MatID = FocusedID();
    OrderLinePicker::CreateDataArray();
}

QVariantList TOrdMatCardFM::lineValues()
{
    if (Dataset && Dataset->isOpen() && !Dataset->eof()) {
        // Calls the base version directly, so that MatID keeps the picked material and is not
        // replaced by the focused one.
        OrderLinePicker::CreateDataArray();
        return DataArray;
    }
    QVariantList values;
    // Names and values must stay paired by position, since the caller finds a slot through
    // DataFields.indexOf. This runs once per picked material, so without the clear the names would
    // pile up.
    DataFields.clear();
    if (quill::ui::GridModel *lines = gridModel())
        for (const quill::ui::GridColumn &c : lines->columns()) {
            // With no line to copy from, each column starts as null except the order's ID, which
            // ties the new line to its order.
            values.append(c.spec.name == u"SYS_IDORDER" ? QVariant(OrderID) : QVariant());
            DataFields.append(c.spec.name);
        }
    return values;
}

void TOrdMatCardFM::Action1Execute()
{
    quill::Dataset *catalogue = frmMaterials->dataset();
    if (!catalogue || !catalogue->isOpen() || !DataDM)
        return;
    QModelIndexList picked = frmMaterials->GridView->selectionModel()->selectedRows();
    // With nothing selected, the catalogue's current row counts as picked; an empty catalogue adds
    // no line.
    if (picked.isEmpty() && !catalogue->eof())
        picked.append(frmMaterials->Model->index(frmMaterials->Model->viewRow(catalogue->currentRow()), 0));
    for (const QModelIndex &row : picked) {
        // Grid rows can differ from dataset rows, so the picked row is translated before its ID is
        // read.
        catalogue->setCurrentRow(frmMaterials->Model->datasetRow(row.row()));
        MatID = catalogue->value(u"ID").toInt();
        QVariantList values = lineValues();
        const qsizetype entry = DataFields.indexOf(m_entryField);
        if (entry >= 0)
            values[entry] = MatID;
        if (const qsizetype master = DataFields.indexOf(kMasterField); master >= 0 && lcbNewMaster)
            values[master] = lcbNewMaster->keyValue();
        // The procedure makes an empty line and returns its ID. Slot 0 holds the line's ID, so
        // this overwrites the one copied from the line shown, and the store below fills the new
        // line.
        const QVariant line = DataDM->ExecProc(QStringLiteral("spOrdMatEmpty")).value(0);
        values[0] = line;
        // The blank line just made, at its first version (not the version of the line shown).
        if (const qsizetype version = DataFields.indexOf(QStringLiteral("SYS_ROW_VER")); version >= 0)
            values[version] = 0;
        try {
            DataDM->ExecProc(FProcName, values);
        } catch (...) {
            // Removes the blank line that could not be filled. The inner guard keeps a failing
            // delete from hiding the first error, which is shown next. With three materials picked
            // and the second failing, the first line stays, the second is removed and the third is
            // not tried.
            quill::errors::guard([&] { DataDM->ExecProc(QStringLiteral("spOrdMatDel"), {line}); });
            quill::errors::showCurrentException();
            break;
        }
    }
    // Reached after a failure too, as lines stored before it remain in the order.
    SetModalResult(mrOk);
}
