#pragma once

#include "OrderLinePicker.h"

class QLineEdit;

// The card of an order's service line: the service catalogue (spServOpen, with the
// catalogue's own add, edit and delete) under the filter "Наименование", "Артикул", "Код".
// OK saves the line through spOrdServEdit with the service under the cursor.
class TOrdServCardFM : public OrderLinePicker
{
    Q_OBJECT
public:
    TOrdServCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);

    QLineEdit *edName = nullptr;
    QLineEdit *edArticul = nullptr;
    QLineEdit *edCode = nullptr;
    TGridFrame *frmServices = nullptr;
    int ServID = 0; // the service the last save picked

    void CreateDataArray() override;
};
