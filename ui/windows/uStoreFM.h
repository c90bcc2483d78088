#pragma once

#include "ListWindow.h"

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
namespace quill::ui {
class LookupCombo;
}

// The stock journal "Журнал складских операций": spStoreOpen, one row per material line with
// its operation, under the filter "Параметры выбора" (period, kind, the material's article,
// code and name each by its beginning, counterparty, the deleted lines); a row opens the
// operation card TStoreCardFM, saved through spStoreEdit. Each show starts on the last 30 days.
class TStoreFM : public quill::ui::ListWindow
{
    Q_OBJECT
public:
    explicit TStoreFM(TChildHost *AMainFormHandle = nullptr);

    QGroupBox *const gbFilter;
    QDateTimeEdit *deUp = nullptr;
    QDateTimeEdit *deTo = nullptr;
    quill::ui::LookupCombo *lcbOTypeName = nullptr;
    QLineEdit *edArticul = nullptr;
    QLineEdit *edCode = nullptr;
    QLineEdit *edName = nullptr;
    quill::ui::LookupCombo *lcbCustName = nullptr;
    QCheckBox *cbDel = nullptr;
    TGridFrame *const frmStore;

protected:
    void FormShow() override;
};
