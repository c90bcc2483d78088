#pragma once

#include "uComplexFM.h"

#include <memory>

class QFrame;
class QPushButton;

namespace Ui {
class PaymentCardBody;
}
namespace quill::ui {
class LookupCombo;
}

// The payment card, laid out in uPaymentCardFM.ui: the direction buttons "Приход" / "Расход"
// on pnlTop, then ID, number, date, purpose, customer, paid object, amount and cash flag,
// comment. Purpose, customer and object offer only what fits the direction and each other
// (spPurposeOpen, spClientsOpen, spObjectOpen through the data module's spPurposesOpen,
// spClientsOpen and spObjectOpen): a list that narrows to one entry chooses it, and a single
// object also fills the amount with its PAYDIFF. The direction is saved as the payment type.
//
// Opening a stored payment runs the direction's cascade with its stored customer and object,
// which fills the lists, but leaves the row as stored: looking at a payment marks nothing
// changed (Cancel asks nothing), and confirming it stores what it held, its date included.
//
// An income paying an order for more than the order still owes (its amount less what its
// other payments paid, as stored at the moment of the save) asks first "Сумма платежа больше
// долга по заказу на <the excess>. Принять как переплату?"; a refusal keeps the card open and
// stores nothing.
class TPaymentCardFM : public TComplexFM
{
    Q_OBJECT
public:
    TPaymentCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);
    ~TPaymentCardFM() override;

    // The direction: 1 income, 2 expense; also the payment type and the kind of object paid.
    // Set only by the direction buttons, one of which is clicked on every opening.
    int PrixodRasxod = 1;
    // True while the cascade runs, so that the values it puts into the editors do not start
    // it again.
    bool IsOpened = false;

    QFrame *pnlTop = nullptr;
    QPushButton *btnPrixod = nullptr;
    QPushButton *btnRasxod = nullptr;

    // Modes: 0 the direction changed (and on opening), 1 the customer, 2 the paid object.
    void ReopenDatasets(int Mode);
    // ReopenDatasets unless the cascade already runs; IsOpened is cleared however it ends.
    void TryReopenDatasets(int Mode);
    void btnPrixodRasxodClick(QPushButton *Sender);
    void TCX_IDCUST_LKP_CUST_F_CUSTNAMEPropertiesChange();
    void TCX_IDOBJ_LKP_OBJECT_F_OBJNAMEPropertiesChange();

    void CreateDataArray() override;

public slots:
    void actOKExecute() override;

public:
    // The generated editor of a lookup column, nullptr when the card has none.
    quill::ui::LookupCombo *lookupEditor(const char *field) const;

protected:
    void FormShow() override;

private:
    // A value for the edited row (only when the row has the field and the value differs, and
    // never during the opening of a stored payment).
    void putValue(const char *field, const QVariant &value);
    // The key the editor of field holds, else the row's value.
    QVariant keyOf(const char *field) const;
    // False when the payment pays an order more than it owes and the user refuses that.
    bool acceptsOverpayment();

    std::unique_ptr<Ui::PaymentCardBody> m_ui;
    bool m_keepStored = false; // during the opening cascade of a stored payment
};
