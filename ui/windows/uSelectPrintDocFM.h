#pragma once

#include "uDialogForm.h"
#include "uOrderDocuments.h"

#include <QStringList>

class QCheckBox;
class QLabel;
class QRadioButton;

// "Выберите необходимые документы": one check box per kind of order document (the document
// routine's list, in its order; the request ticked at start), then what to do with them: "Только
// RTF", "RTF и PDF", "Печать на принтер". The choices that need LibreOffice or the print command
// are disabled while the machine lacks them, with a line saying what to install; the output
// chosen is remembered in the user's settings ("Print/Output") when OK closes the dialog. OK
// makes the ticked documents, Cancel none.
class TSelectPrintDocFM : public TfmDialog
{
    Q_OBJECT
public:
    explicit TSelectPrintDocFM(QWidget *AMainFormHandle = nullptr);

    QCheckBox *cbZakaz = nullptr;     // "Заявка"
    QCheckBox *cbZakazNar = nullptr;  // "Заказ-наряд"
    QCheckBox *cbSchet = nullptr;     // "Счет"
    QCheckBox *cbSchetFact = nullptr; // "Счет-фактура"
    QCheckBox *cbAct = nullptr;       // "Акт"

    QRadioButton *rbRtf = nullptr;     // "Только RTF"
    QRadioButton *rbPdf = nullptr;     // "RTF и PDF"
    QRadioButton *rbPrinter = nullptr; // "Печать на принтер"
    QLabel *lblInstall = nullptr;      // what to install for the disabled choices; hidden otherwise

    // The kinds of the ticked documents, in the boxes' order: "zakaz", "zakaz-nar", "schet",
    // "schet-fact", "act".
    QStringList Kinds() const;
    quill::ui::PrintOutput Output() const;

    bool Execute() override;

    // An order without VAT has no VAT invoice: its box goes, and the label says why.
    void withoutVatInvoice(const QString &why);
    QLabel *lblNoVatInvoice = nullptr;

private:
    QList<std::pair<QCheckBox *, QString>> m_kinds;
};
