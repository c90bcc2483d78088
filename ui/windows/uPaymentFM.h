#pragma once

#include "ListWindow.h"

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;

namespace quill {
class Dataset;
}
namespace quill::ui {
class LookupCombo;
}

// The cash book "Журнал кассы": spPayOpen under the filter "Параметры выбора" (period, number,
// type, purpose, customer, cash or non-cash, live or deleted payments), edited in the payment
// card TPaymentCardFM through spPayEdit. A deleted payment is only marked so (spPayDel).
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

    // The filter's values; F_OBJ and F_SUMM always NULL.
    void FillParameters(quill::Dataset &Dataset) const;

protected:
    // Wires the frame, then reopens the lists of the type, purpose (every direction) and
    // cash filters.
    void FormCreate() override;
    // The last 30 days up to now, one refresh; the object's key column stays hidden (the
    // object shows as OBJTEXT).
    void FormShow() override;
};
