#pragma once

#include "ListWindow.h"

class QAction;
class QLineEdit;

namespace quill::ui {
class LookupCombo;
}

// The customer list "Справочник клиентов": spCustOpen (never the shop's own row) under the
// filter "Параметры выбора" (name, phone, address, and the plate, make and model of a vehicle
// of the customer's orders), edited in the designed card TCustCardFM through spCustEdit; its
// menu's "Объединить…" merges two customers (TMergeFM).
class TCustFM : public quill::ui::ListWindow
{
    Q_OBJECT
public:
    explicit TCustFM(TChildHost *AMainFormHandle = nullptr);

    QGroupBox *const gbFilter;
    QLineEdit *edClientName = nullptr;
    QLineEdit *edPhone = nullptr;
    QLineEdit *edAddress = nullptr;
    QLineEdit *edReg = nullptr;
    quill::ui::LookupCombo *lcbMark = nullptr;
    quill::ui::LookupCombo *lcbModel = nullptr;
    TGridFrame *const frmCust;
    QAction *actMerge = nullptr; // "Объединить…" (TMergeFM)

    // Every filter editor emptied: the whole list.
    void clearFilter();
    // The customer's card, the customer made current first (the filter cleared when it hides
    // the customer).
    void OpenRecord(int id);

protected:
    // Refreshes the list, then reopens the filter's make and model lists.
    void FormShow() override;
};
