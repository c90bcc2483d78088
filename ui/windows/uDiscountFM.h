#pragma once

#include "uBaseForm.h"

class TGridFrame;

// The discount scale "Справочник накопительных скидок": the ranges of spDiscountsOpen,
// edited in a list-style card through spDiscountsEdit. No filter.
class TDiscountFM : public TfmBase
{
    Q_OBJECT
public:
    explicit TDiscountFM(TChildHost *AMainFormHandle = nullptr);

    TGridFrame *frmDiscount = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void CreateDictFM();
};
