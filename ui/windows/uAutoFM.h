#pragma once

#include "ListWindow.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QSplitter;
class FrameButton;

namespace quill::ui {
class LookupCombo;
}

// The vehicles "Справочник автомобилей": spAutoOpen under the filter "Фильтр", and below it
// the four small lists a vehicle is described by (makes, models, types, years). Every list is
// edited in a list-style card through its Edit procedure; the vehicle's card asks, before it
// saves a plate or a VIN another vehicle has (their normal forms), whether to open that one. The vehicle
// list's context menu asks the main window for the orders of the current vehicle (its plate, all dates up to
// now), and "Объединить…" merges two vehicles (TMergeFM). "История" (a command of the list's tool bar and of
// its context menu, Ctrl+H in the list) shows the current vehicle's service history (TAutoHistoryFM). The
// card edits the vehicle's owner
// ("Владелец", a customer).
class TAutoFM : public quill::ui::ListWindow
{
    Q_OBJECT
public:
    explicit TAutoFM(TChildHost *AMainFormHandle = nullptr);

    QGroupBox *const gbFilter;
    QLineEdit *edReg = nullptr;
    quill::ui::LookupCombo *lcbMark = nullptr;
    quill::ui::LookupCombo *lcbModel = nullptr;
    quill::ui::LookupCombo *lcbType = nullptr;
    quill::ui::LookupCombo *lcbYear = nullptr;
    QLineEdit *edVIN = nullptr;
    QLineEdit *edDrive = nullptr;
    QLineEdit *edColName = nullptr;
    QCheckBox *cbDel = nullptr;
    TGridFrame *const frmAuto;
    QAction *miShowOrders = nullptr;
    QAction *actMerge = nullptr; // "Объединить…" (TMergeFM)
    QAction *actHistory = nullptr;
    FrameButton *btnHistory = nullptr;
    QSplitter *Splitter = nullptr;
    QGroupBox *gbReferences = nullptr;
    TGridFrame *frmMark = nullptr;
    TGridFrame *frmModel = nullptr;
    TGridFrame *frmAType = nullptr;
    TGridFrame *frmAYear = nullptr;

    // Hands the main window the order filter of the current vehicle: its plate, up to now.
    void miShowOrdersClick();
    // The service history of the current vehicle.
    void actHistoryExecute();
    // Every filter editor emptied and "Удаленные" cleared: the whole list of live vehicles.
    void clearFilter();
    // The vehicle's card, the vehicle made current first (the filter cleared when it hides
    // the vehicle).
    void OpenRecord(int id);

protected:
    void FormCreate() override;
    // The four small lists first (the vehicle list shows their names), then the vehicles.
    void FormShow() override;
    // Makes, models and types a quarter of the window's width each; years the rest.
    void resizeEvent(QResizeEvent *event) override;
};
