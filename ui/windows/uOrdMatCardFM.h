#pragma once

#include "OrderLinePicker.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quill::ui {
class LookupCombo;
}

// The card of an order's material line: the material catalogue (spMatOpen, with the
// catalogue's add and edit) under the filter "Наименование", "Артикул", "Код".
//
// Opened for a line (edit), OK saves it through spOrdMatEdit with the material under the
// cursor. Opened without a line and without OK (the list's add), any number of materials
// are picked at once and "Принять" adds one line for each, in the order they were picked:
// each line takes its quantity and discount from the order's current material line (none
// when the order has none) and the master in the card's "Мастер" field, which starts with
// the master chosen for the order, else that line's; each is created with spOrdMatEmpty,
// then saved. The first material the database refuses (not enough in stock, say) stops the
// rest: its blank line is deleted again, the refusal shown, and the lines saved before it
// stay.
class TOrdMatCardFM : public OrderLinePicker
{
    Q_OBJECT
public:
    TOrdMatCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);

    QLineEdit *edMatName = nullptr;
    QLineEdit *edArticul = nullptr;
    QLineEdit *edScode = nullptr;
    TGridFrame *frmMaterials = nullptr;
    QAction *Action1 = nullptr;       // "Принять": adds the picked materials
    QPushButton *btnAccept = nullptr; // bound to Action1
    QLabel *lblHint = nullptr;
    // "Мастер" of the lines "Принять" adds (in place of the field bound to a line).
    quill::ui::LookupCombo *lcbNewMaster = nullptr;
    int MatID = 0;   // the material last picked
    int OrderID = 0; // the order on screen; the lines' order when it has none yet

    void CreateDataArray() override;

public slots:
    void Action1Execute();

protected:
    void FormShow() override;

private:
    // The several lines' own "Мастер" field, in place of the one bound to a line.
    void makeNewLinesMaster();
    // The values of a new line: the order's current material line, or an empty one of this order.
    QVariantList lineValues();
};
