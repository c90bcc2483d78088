/*
 * Asks which order documents to make and whether to leave them as RTF, add PDF or print them. The
 * constructor makes a check box for each entry of orderDocumentKinds, disables the outputs the
 * machine's print tools cannot serve and selects the remembered one. m_kinds ties a box to its
 * document's file name, and Kinds and Output read the widgets when they are called. Execute
 * remembers the output only after OK.
 */
#include "uSelectPrintDocFM.h"

#include "FormLook.h"
#include "PdfPrinting.h"
#include "Settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

const QString kOutputGroup = u"Print"_s;
const QString kOutputKey = u"Output"_s;

} // namespace

TSelectPrintDocFM::TSelectPrintDocFM(QWidget *AMainFormHandle) : TfmDialog(AMainFormHandle)
{
    setObjectName(QStringLiteral("SelectPrintDocFM"));
    setWindowTitle(QStringLiteral("Выберите необходимые документы"));
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(16, 12, 16, 12);
    // The members are filled by position, so this order must match orderDocumentKinds: index 3 has
    // to be the VAT invoice, or withoutVatInvoice would hide another box. A sixth kind would still
    // get its box and its entry in m_kinds, but no member.
    QCheckBox **boxes[] = {&cbZakaz, &cbZakazNar, &cbSchet, &cbSchetFact, &cbAct};
    const QList<quill::ui::OrderDocumentKind> &kinds = quill::ui::orderDocumentKinds();
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        const quill::ui::OrderDocumentKind &kind = kinds.at(i);
        auto *box = new QCheckBox(QString::fromUtf16(kind.caption), pnlMain);
        const QString file = QString::fromUtf16(kind.fileName);
        // The object name joins "cb" and the file name, for example "cbzakaz".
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

    auto *output = new QGroupBox(u"Что сделать с документами"_s, pnlMain);
    output->setObjectName(u"gbOutput"_s);
    auto *outputLayout = new QVBoxLayout(output);
    auto *group = new QButtonGroup(output);
    const auto choice = [&](const QString &name, const QString &caption) {
        auto *b = new QRadioButton(caption, output);
        b->setObjectName(name);
        quill::ui::setPointSize(b, 10);
        outputLayout->addWidget(b);
        group->addButton(b);
        return b;
    };
    rbRtf = choice(u"rbRtf"_s, u"Только RTF"_s);
    rbPdf = choice(u"rbPdf"_s, u"RTF и PDF"_s);
    rbPrinter = choice(u"rbPrinter"_s, u"Печать на принтер"_s);
    lblInstall = new QLabel(output);
    lblInstall->setObjectName(u"lblInstall"_s);
    lblInstall->setWordWrap(true);
    outputLayout->addWidget(lblInstall);
    layout->addSpacing(8);
    layout->addWidget(output);
    layout->addStretch(1);

    // Looked up here, when the choice is offered, never at the program's start.
    const quill::documents::PrintTools &tools = quill::ui::printTools();
    QStringList missing;
    // PDF and printing both need the converter, so its absence disables both, and each tooltip
    // gives that reason.
    if (tools.converter.isEmpty()) {
        missing.append(quill::documents::noConverterText());
        for (QRadioButton *b : {rbPdf, rbPrinter}) {
            b->setEnabled(false);
            b->setToolTip(missing.constLast());
        }
    }
    // Printing needs the print command as well. With both tools missing, the printer's tooltip is
    // replaced by the two texts, while the PDF choice keeps only the converter's.
    if (tools.printCommand.isEmpty()) {
        missing.append(quill::documents::noPrintCommandText());
        rbPrinter->setEnabled(false);
        rbPrinter->setToolTip(missing.join(u'\n'));
    }
    lblInstall->setText(missing.join(u'\n'));
    lblInstall->setVisible(!missing.isEmpty());

    // RTF needs no tool and is never disabled, so it is the fallback for any other stored value
    // and for a remembered choice disabled above. With "printer" remembered and no print command,
    // RTF is selected, and OK then stores RTF as the new choice.
    QRadioButton *chosen = rbRtf;
    switch (
        quill::ui::printOutputNamed(quill::ui::settings::userValue(kOutputGroup, kOutputKey).toString())) {
    case quill::ui::PrintOutput::RtfAndPdf:
        chosen = rbPdf;
        break;
    case quill::ui::PrintOutput::Printer:
        chosen = rbPrinter;
        break;
    default:
        break;
    }
    (chosen->isEnabled() ? chosen : rbRtf)->setChecked(true);
    // 60 pixels more height when the line on what to install is shown.
    resize(420, missing.isEmpty() ? 340 : 400);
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
    // isHidden tells whether the box itself was hidden, as withoutVatInvoice does. isVisible would
    // not do: it is false for all the boxes once the dialog has closed.
    for (const auto &[box, kind] : m_kinds)
        if (box->isChecked() && !box->isHidden())
            out.append(kind);
    return out;
}

quill::ui::PrintOutput TSelectPrintDocFM::Output() const
{
    // The enabled state is tested too, so an output disabled for want of a tool is not returned
    // even if its button is checked.
    if (rbPrinter->isChecked() && rbPrinter->isEnabled())
        return quill::ui::PrintOutput::Printer;
    if (rbPdf->isChecked() && rbPdf->isEnabled())
        return quill::ui::PrintOutput::RtfAndPdf;
    return quill::ui::PrintOutput::Rtf;
}

bool TSelectPrintDocFM::Execute()
{
    // Cancel leaves the remembered output as it was.
    if (!TfmDialog::Execute())
        return false;
    quill::ui::settings::setUserValues(kOutputGroup, {{kOutputKey, quill::ui::printOutputName(Output())}});
    return true;
}
