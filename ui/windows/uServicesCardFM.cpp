/*
 * Runs the service card, adding to the base card a category lookup that is bound on showing and
 * settled before saving.
 */
#include "uServicesCardFM.h"

#include "Editors.h"
#include "ui_uServicesCardFM.h"

TServicesCardFM::TServicesCardFM(quill::ui::GridView *AGridView, const QString &AProcName,
                                 const QString &ParentName)
    : TComplexFM(AGridView, AProcName, ParentName), m_ui(std::make_unique<Ui::ServicesCardBody>())
{
    setObjectName(QStringLiteral("ServicesCardFM"));
    m_ui->setupUi(pnlMain);
    resize(585, 300);
}

TServicesCardFM::~TServicesCardFM() = default;

void TServicesCardFM::FormShow()
{
    TComplexFM::FormShow();
    // Bound once, even if the card is shown again.
    if (!category.combo())
        category.bind(this, m_ui->IDCSERV_LKP_CSERV_F_CSERVNAME->findChild<quill::ui::LookupCombo *>(),
                      QStringLiteral("spCServEdit"));
}

void TServicesCardFM::actOKExecute()
{
    // A cancelled card skips settling. If settling fails, the result is cleared and the base
    // handler is not reached.
    if ((ModalResult() == mrOk || NotClose) && !category.settle()) {
        SetModalResult(mrNone);
        return;
    }
    TComplexFM::actOKExecute();
}
