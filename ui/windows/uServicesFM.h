#pragma once

#include "ListWindow.h"

class QLineEdit;

// The service catalogue "Справочник услуг": spServOpen under the filter "Параметры выбора"
// (name, category, article, code; each "contains"), edited in TServicesCardFM through
// spServEdit.
class TServicesFM : public quill::ui::ListWindow
{
    Q_OBJECT
public:
    explicit TServicesFM(TChildHost *AMainFormHandle = nullptr);

    // The list as this window shows it; the order card's picker offers the same list.
    static quill::ui::ListWindowSpec Spec();

    QGroupBox *const gbFilter;
    QLineEdit *edServName = nullptr;
    QLineEdit *edCategory = nullptr;
    QLineEdit *edArticul = nullptr;
    QLineEdit *edScode = nullptr;
    TGridFrame *const frmServices;
};
