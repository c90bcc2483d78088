/*
 * Puts the employee card's designed form into the base card's panel and locks the creation date on
 * every show.
 */
#include "uEmployeeCardFM.h"

#include "ui_uEmployeeCardFM.h"

TEmployeeCardFM::TEmployeeCardFM(quill::ui::GridView *AGridView, const QString &AProcName,
                                 const QString &ParentName)
    : TComplexFM(AGridView, AProcName, ParentName), m_ui(std::make_unique<Ui::EmployeeCardBody>())
{
    setObjectName(QStringLiteral("EmployeeCardFM"));
    m_ui->setupUi(pnlMain);
    resize(600, 340);
}

// Defined here because unique_ptr needs the complete form type to delete it, and the header only
// declares that type.
TEmployeeCardFM::~TEmployeeCardFM() = default;

void TEmployeeCardFM::FormShow()
{
    TComplexFM::FormShow();
    // Disabling the direct children is enough, as Qt disables their descendants with them; the box
    // itself stays enabled.
    for (QWidget *editor : m_ui->SYS_CREATE_DATE->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        editor->setEnabled(false);
}
