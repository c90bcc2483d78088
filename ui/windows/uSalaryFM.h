#pragma once

#include "ListWindow.h"

class QDateTimeEdit;
class QLineEdit;

// The salary journal "Журнал з/п": spSalaryOpen under the filter "Параметры выбора" (period,
// employee name), edited in the salary card TSalaryCardFM through spSalaryEdit.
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

protected:
    // The last 30 days up to now, one refresh.
    void FormShow() override;
};
