#pragma once

#include "ListWindow.h"

class QLineEdit;

// The material catalogue "Справочник материалов": spMatOpen under the filter "Параметры
// выбора" (name, category, article, code; each "contains"), edited in TMaterialsCardFM
// through spMatEdit.
class TMaterialsFM : public quill::ui::ListWindow
{
    Q_OBJECT
public:
    explicit TMaterialsFM(TChildHost *AMainFormHandle = nullptr);

    // The list as this window shows it; the order card's picker offers the same list.
    static quill::ui::ListWindowSpec Spec();

    QGroupBox *const gbFilter;
    QLineEdit *edMatName = nullptr;
    QLineEdit *edCategory = nullptr;
    QLineEdit *edArticul = nullptr;
    QLineEdit *edScode = nullptr;
    TGridFrame *const frmMaterials;
};
