/*
 * Shows the material card and, on OK, settles the three catalogue lookups before the base class
 * stores anything. FormShow connects category, producer and country to their combos; actOKExecute
 * relies on that connection.
 */
#include "uMaterialsCardFM.h"

#include "Editors.h"
#include "ui_uMaterialsCardFM.h"

namespace {

quill::ui::LookupCombo *lookupIn(QWidget *box)
{
    return box->findChild<quill::ui::LookupCombo *>();
}

} // namespace

TMaterialsCardFM::TMaterialsCardFM(quill::ui::GridView *AGridView, const QString &AProcName,
                                   const QString &ParentName)
    : TComplexFM(AGridView, AProcName, ParentName), m_ui(std::make_unique<Ui::MaterialsCardBody>())
{
    setObjectName(QStringLiteral("MaterialsCardFM"));
    m_ui->setupUi(pnlMain);
    resize(584, 300);
}

// Defined here, where ui_uMaterialsCardFM.h makes the type complete, as unique_ptr needs for
// deletion.
TMaterialsCardFM::~TMaterialsCardFM() = default;

void TMaterialsCardFM::FormShow()
{
    TComplexFM::FormShow();
    // The card can be shown again; an already bound category means all three are bound.
    if (!category.combo()) {
        category.bind(this, lookupIn(m_ui->IDCMAT_LKP_CMAT_F_CMATNAME), QStringLiteral("spCmatEdit"));
        producer.bind(this, lookupIn(m_ui->IDPROD_LKP_PROD_F_PRODNAME), QStringLiteral("spProdEdit"));
        country.bind(this, lookupIn(m_ui->IDCNTRY_LKP_CNTRY_F_CNTRYNAME), QStringLiteral("spCntryEdit"));
    }
    for (QWidget *editor : m_ui->QUANTITY->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        editor->setEnabled(false);
}

void TMaterialsCardFM::actOKExecute()
{
    // The && chain stops at the first lookup that fails to settle, and mrNone then keeps the card
    // open.
    if (ModalResult() == mrOk || NotClose) {
        if (!(category.settle() && producer.settle() && country.settle())) {
            SetModalResult(mrNone);
            return;
        }
    }
    TComplexFM::actOKExecute();
}
