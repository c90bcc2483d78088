/*
 * Runs the material card, whose save may first add catalogue entries and always avoids overwriting
 * stock. On show it binds three growing lookups and locks the quantity editor. On OK it settles
 * those lookups, re-reads the stored quantity into the row and only then lets the base class save;
 * a failure in either step keeps the card open.
 */
#include "uMaterialsCardFM.h"

#include "Dataset.h"
#include "Editors.h"
#include "uErrorDisplay.h"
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

TMaterialsCardFM::~TMaterialsCardFM() = default;

void TMaterialsCardFM::FormShow()
{
    TComplexFM::FormShow();
    // A bound combo marks the lookups as done, so later shows of the same card do not bind them
    // again.
    if (!category.combo()) {
        category.bind(this, lookupIn(m_ui->IDCMAT_LKP_CMAT_F_CMATNAME), QStringLiteral("spCmatEdit"));
        producer.bind(this, lookupIn(m_ui->IDPROD_LKP_PROD_F_PRODNAME), QStringLiteral("spProdEdit"));
        country.bind(this, lookupIn(m_ui->IDCNTRY_LKP_CNTRY_F_CNTRYNAME), QStringLiteral("spCntryEdit"));
    }
    for (QWidget *editor : m_ui->QUANTITY->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        editor->setEnabled(false);
}

bool TMaterialsCardFM::takeStoredQuantity()
{
    // With no dataset there is no row to correct, and the save may go on.
    if (!DS)
        return true;
    return quill::errors::guard([this] {
        if (!m_stored)
            m_stored =
                std::make_unique<quill::Dataset>(DS->database(), QStringLiteral("MatStoredQuantity"),
                                                 QStringLiteral("select QUANTITY from MAT where ID = :ID"));
        m_stored->setParam(QStringLiteral("ID"), DS->value(u"ID"));
        m_stored->open();
        // No stored row, as for a material not yet saved, leaves the quantity in the card's row as
        // it is.
        if (!m_stored->isEmpty())
            DS->setValue(u"QUANTITY", m_stored->value(0, 0));
        m_stored->close();
    });
}

void TMaterialsCardFM::actOKExecute()
{
    // Any other result, such as a cancel, skips these steps, so it adds no entries. NotClose
    // covers a save that leaves the card open.
    if (ModalResult() == mrOk || NotClose) {
        // The chain stops at the first refusal: if the category is refused, producer and country
        // are not tried.
        const bool settled = category.settle() && producer.settle() && country.settle();
        if (!settled || !takeStoredQuantity()) {
            // Clearing the result keeps the card from closing as if it had been saved.
            SetModalResult(mrNone);
            return;
        }
    }
    TComplexFM::actOKExecute();
}
