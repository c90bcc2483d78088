#include "uBaseSingleForm.h"

#include "FormLook.h"
#include "uErrorDisplay.h"

#include <QFrame>
#include <QShowEvent>
#include <QVBoxLayout>

TfmBaseSingleForm::TfmBaseSingleForm(QWidget *AMainFormHandle)
    : QDialog(nullptr), MainFormHandle(AMainFormHandle)
{
    setObjectName(QStringLiteral("fmBaseSingleForm"));
    resize(553, 349);
    quill::ui::applyFormFont(this);
    QPalette p = palette();
    p.setColor(QPalette::Window, quill::ui::formColour());
    setPalette(p);
    setAutoFillBackground(true);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    pnlMain = quill::ui::createColouredPanel(this, "pnlMain");
    m_layout->addWidget(pnlMain, 1);
}

TfmBaseSingleForm::~TfmBaseSingleForm() = default;

void TfmBaseSingleForm::FormShow() {}

void TfmBaseSingleForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    quill::errors::guard([this] { FormShow(); });
}
