#pragma once

#include "ListWindow.h"

// The discount scale "Справочник накопительных скидок": the ranges of spDiscountsOpen,
// edited in a list-style card through spDiscountsEdit. No filter.
class TDiscountFM : public quill::ui::ListWindow
{
    Q_OBJECT
public:
    explicit TDiscountFM(TChildHost *AMainFormHandle = nullptr);

    TGridFrame *const frmDiscount;
};
