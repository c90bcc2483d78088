#pragma once

#include "ListWindow.h"

class QAction;
class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class FrameButton;

namespace quill {
class Dataset;
}
namespace quill::ui {
class LookupCombo;
}

// The cash book "Журнал кассы": spPayOpen under the filter "Параметры выбора" (period, number,
// type, purpose, customer, cash or non-cash, live or deleted payments), edited in the payment
// card TPaymentCardFM through spPayEdit. A deleted payment is only marked so (spPayDel).
// Under the list, "Касса за период" shows the cash desk over the filter's period (spCashBalance:
// the balance at its start, the takings, the payouts with the salary paid, the balance at its
// end), read again whenever the list or the salary list is. "Печать ордера" prints the receipt or
// disbursement order of the payment under the cursor (PrintPaymentOrder); both follow the list's
// view right.
class TPaymentFM : public quill::ui::ListWindow
{
    Q_OBJECT
public:
    explicit TPaymentFM(TChildHost *AMainFormHandle = nullptr);

    QGroupBox *const gbFilter;
    QDateTimeEdit *deUp = nullptr;
    QDateTimeEdit *deTo = nullptr;
    QLineEdit *edPayNum = nullptr;
    quill::ui::LookupCombo *lcbType = nullptr;
    quill::ui::LookupCombo *lcbPurpose = nullptr;
    QLineEdit *edClientName = nullptr;
    quill::ui::LookupCombo *lcbNal = nullptr;
    QCheckBox *cbDel = nullptr;
    TGridFrame *const frmPayments;
    QGroupBox *gbBalance = nullptr;
    QLabel *lblStartBalance = nullptr;
    QLabel *lblTakings = nullptr;
    QLabel *lblPayouts = nullptr;
    QLabel *lblEndBalance = nullptr;
    QAction *actPrintOrder = nullptr;
    FrameButton *btnPrintOrder = nullptr;

    // The filter's values; F_OBJ and F_SUMM always NULL.
    void FillParameters(quill::Dataset &Dataset) const;
    // Reads the cash desk over the period into the summary; blank while the list may not be
    // viewed.
    void RefreshBalance();

protected:
    // Wires the frame, then reopens the lists of the type, purpose (every direction) and
    // cash filters.
    void FormCreate() override;
    // The last 30 days up to now, one refresh; the object's key column stays hidden (the
    // object shows as OBJTEXT).
    void FormShow() override;
};
