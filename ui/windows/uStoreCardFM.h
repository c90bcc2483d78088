#pragma once

#include "uComplexFM.h"

#include <memory>

class TGridFrame;
namespace Ui {
class StoreCardBody;
}

// The stock operation card, laid out in uStoreCardFM.ui: the operation's header (number, date,
// kind, counterparty, line ID / basis, operation ID / comment), saved through spStoreEdit with
// the journal row it was opened on, and below it the grid frmMaterials of the operation's live
// lines (the data module's spStoreMatOpen). Everything is stored at once: the header at each
// material added and at OK, each line when it is added, each quantity or price when its row is
// posted (spStoreMatEdit, which moves stock). A material is added through the material picker,
// and only once the operation has a kind (a line under no kind would count as outgoing).
// Closing the card, however it closes, removes the operation's lines without a material.
class TStoreCardFM : public TComplexFM
{
    Q_OBJECT
public:
    TStoreCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);
    ~TStoreCardFM() override;

    int MatID = 0; // the material being added; 0 outside an add
    TGridFrame *frmMaterials = nullptr;

    bool Execute() override;
    void CreateDataArray() override;

public slots:
    void actOKExecute() override;
    // The line grid's add: the picker, then a new line of this operation with that material.
    void frmMaterialsToolButton2Click();

protected:
    void FormShow() override;

private:
    // A typed quantity or price: the line is posted at once (spStoreMatEdit moves the stock).
    void frmMaterialsCellEdited();

    std::unique_ptr<Ui::StoreCardBody> m_ui;
};
