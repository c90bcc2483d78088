#pragma once

#include "PickerDialog.h"

class QGroupBox;
class QLineEdit;
class TGridFrame;

// The material picker "Диалог выбора материала" of the stock card: spMatDialog under the
// filter "Фильтр" (name, category, article, code); OK (or a double click on a row) closes it
// with the row's ID. A material can be added from here through TMaterialsCardFM (editing is
// not offered); after the add the data module's material list is reopened, so that every
// lookup over materials sees the new one.
class TMaterialsDialogFM : public PickerDialog
{
    Q_OBJECT
public:
    explicit TMaterialsDialogFM(QWidget *AMainFormHandle = nullptr);

    QGroupBox *gbFilter = nullptr;
    QLineEdit *edMatName = nullptr;
    QLineEdit *edCategory = nullptr;
    QLineEdit *edArticul = nullptr;
    QLineEdit *edScode = nullptr;
    TGridFrame *frmMaterials = nullptr;

public slots:
    void frmMaterialsToolButton2Click();
};
