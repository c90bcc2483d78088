#include "uSelectPrintDocFM.h"

#include "FormLook.h"
#include "uOrderDocuments.h"

#include <QCheckBox>

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <iterator>

TSelectPrintDocFM::TSelectPrintDocFM(QWidget *AMainFormHandle) : TfmDialog(AMainFormHandle)
{
    setObjectName(QStringLiteral("SelectPrintDocFM"));
    setWindowTitle(QStringLiteral("Выберите необходимые документы"));
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(16, 12, 16, 12);
    QCheckBox **boxes[] = {&cbZakaz, &cbZakazNar, &cbSchet, &cbSchetFact, &cbAct};
    const QList<quill::ui::OrderDocumentKind> &kinds = quill::ui::orderDocumentKinds();
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const quill::ui::OrderDocumentKind &kind = kinds.at(i);
        auto *box = new QCheckBox(QString::fromUtf16(kind.caption), pnlMain);
        const QString file = QString::fromUtf16(kind.fileName);
        box->setObjectName(QStringLiteral("cb") + file);
        box->setChecked(kind.checkedAtStart);
        quill::ui::setPointSize(box, 10);
        layout->addWidget(box);
        m_kinds.append({box, file});
        if (i < qsizetype(std::size(boxes)))
            *boxes[i] = box;
    }
    lblNoVatInvoice = new QLabel(pnlMain);
    lblNoVatInvoice->setObjectName(QStringLiteral("lblNoVatInvoice"));
    lblNoVatInvoice->setWordWrap(true);
    lblNoVatInvoice->hide();
    layout->addWidget(lblNoVatInvoice);
    layout->addStretch(1);
    resize(320, 260);
}

void TSelectPrintDocFM::withoutVatInvoice(const QString &why)
{
    cbSchetFact->setChecked(false);
    cbSchetFact->hide();
    lblNoVatInvoice->setText(why);
    lblNoVatInvoice->show();
}

QStringList TSelectPrintDocFM::Kinds() const
{
    QStringList out;
    for (const auto &[box, kind] : m_kinds)
        if (box->isChecked() && !box->isHidden())
            out.append(kind);
    return out;
}
