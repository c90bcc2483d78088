#pragma once

#include "ListWindow.h"

class QAction;
class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class FrameButton;

namespace quill::ui {
class LookupCombo;
}

// The work-order journal "Журнал заказов": spOrderOpen under "Параметры выбора" (period,
// state, number, customer, plate, make, model, deleted), each order edited in TOrdersCardFM
// through spOrderEdit. It opens on the last 30 days up to now; the state filter offers
// "-Активен-" (every state before "Закрыт"). "Печать" makes the documents ticked in
// TSelectPrintDocFM for the order under the cursor, with their PDFs or on the printer as chosen
// there (PrintOrderDocuments).
class TOrderFM : public quill::ui::ListWindow
{
    Q_OBJECT
public:
    explicit TOrderFM(TChildHost *AMainFormHandle = nullptr);

    QGroupBox *const gbFilter;
    QDateTimeEdit *deUp = nullptr;
    QDateTimeEdit *deTo = nullptr;
    quill::ui::LookupCombo *lcbOStateMain = nullptr;
    QLineEdit *edNum = nullptr;
    quill::ui::LookupCombo *lcbCust = nullptr;
    QLineEdit *edReg = nullptr;
    quill::ui::LookupCombo *lcbMark = nullptr;
    quill::ui::LookupCombo *lcbModel = nullptr;
    QCheckBox *cbDel = nullptr;
    TGridFrame *const frmOrders;
    QAction *actPrint = nullptr;
    FrameButton *btnPrint = nullptr;

    // The filter another window asks for (through the main window): the period, the display
    // texts of the state, customer, make and model, the number and the plate; a null period
    // start is the zero of the date-time type (30.12.1899). The list shows live orders then.
    void ApplyFilter(const TFilterOrder &filter);

    // Makes the document of the kind ("zakaz", "zakaz-nar", "schet", "schet-fact", "act") for
    // the order.
    void MakeZakaz(int OrderID, const QString &FileName);

    // The order's card, the order made current first; an order the list does not show is
    // shown by its number over all dates.
    void OpenRecord(int id, const QString &number);
    // A new order's card with the vehicle of that plate and the customer of its latest order
    // on it, as when the plate is typed there.
    void NewOrderFor(const QString &plate);

public slots:
    void actPrintExecute();

protected:
    void FormShow() override;
};
