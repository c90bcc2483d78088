#pragma once

#include "ListWindow.h"

class QLineEdit;

namespace quill::ui {
class LookupCombo;
}

// The staff list "Справочник сотрудников": spEmplOpen under the filter "Параметры выбора"
// (name, position, state, address, phones; a position or state passes the employees with it
// and those without one), edited in TEmployeeCardFM through spEmplEdit.
class TEmployeeFM : public quill::ui::ListWindow
{
    Q_OBJECT
public:
    explicit TEmployeeFM(TChildHost *AMainFormHandle = nullptr);

    QGroupBox *const gbFilter;
    QLineEdit *edEmplName = nullptr;
    quill::ui::LookupCombo *cbPosition = nullptr;
    quill::ui::LookupCombo *cbStatus = nullptr;
    QLineEdit *edAddress = nullptr;
    QLineEdit *edPhones = nullptr;
    TGridFrame *const frmEmployee;

protected:
    // Refreshes the list, then reopens the filter's position and state lists.
    void FormShow() override;
};
