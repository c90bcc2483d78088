#pragma once

#include "ListWindow.h"

class QAction;
class QDateTimeEdit;
class QLineEdit;
class FrameButton;

// The salary journal "Журнал з/п": spSalaryOpen under the filter "Параметры выбора" (period,
// employee name), edited in the salary card TSalaryCardFM through spSalaryEdit. "Печать ордера"
// prints the disbursement order of the payment under the cursor (PrintSalaryOrder), offered while
// the list may be viewed.
class TSalaryFM : public quill::ui::ListWindow
{
    Q_OBJECT
public:
    explicit TSalaryFM(TChildHost *AMainFormHandle = nullptr);

    QGroupBox *const gbFilter;
    QDateTimeEdit *deUp = nullptr;
    QDateTimeEdit *deTo = nullptr;
    QLineEdit *edEmplName = nullptr;
    TGridFrame *const frmSalary;
    QAction *actPrintOrder = nullptr;
    FrameButton *btnPrintOrder = nullptr;

protected:
    // The last 30 days up to now, one refresh.
    void FormShow() override;
};
