#pragma once

#include "uDialogForm.h"

#include <QStringList>

class QCheckBox;
class QLabel;

// "Выберите необходимые документы": one check box per kind of order document (the document
// routine's list, in its order; the request ticked at start). OK makes the ticked documents,
// Cancel none.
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

    // The kinds of the ticked documents, in the boxes' order: "zakaz", "zakaz-nar", "schet",
    // "schet-fact", "act".
    QStringList Kinds() const;

    // An order without VAT has no VAT invoice: its box goes, and the label says why.
    void withoutVatInvoice(const QString &why);
    QLabel *lblNoVatInvoice = nullptr;

private:
    QList<std::pair<QCheckBox *, QString>> m_kinds;
};
