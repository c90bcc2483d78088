#pragma once

#include "PickerDialog.h"

class QGroupBox;
class QLineEdit;
class QSplitter;
class TGridFrame;

// The customer picker "Диалог выбора клиента" of the work-order card: spCustDialog (the
// shop's own row included) under the filter "Фильтр" (name, phone, address); OK, or a double
// click on a row, closes it with the row's ID, and the caller reads the rest of the row from
// the frame's current row. Nothing is added, edited or deleted from here. It opens, and stays
// after each filtering, on a real customer: the shop's own row (customer 1, the requisites) is
// offered but never current by itself.
class TCustDialogFM : public PickerDialog
{
    Q_OBJECT
public:
    explicit TCustDialogFM(QWidget *AMainFormHandle = nullptr);

    QSplitter *Splitter = nullptr;
    QGroupBox *gbFilter = nullptr;
    QLineEdit *edClientName = nullptr;
    QLineEdit *edPhone = nullptr;
    QLineEdit *edAddress = nullptr;
    TGridFrame *frmCust = nullptr;

    // The customer row that holds the shop's own requisites.
    static constexpr int kShopRowID = 1;

protected:
    void FormShow() override;
    void tmrFilterTimer() override;

private:
    void leaveShopRow();
};
