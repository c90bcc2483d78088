#pragma once

#include "uBaseForm.h"

class QGroupBox;
class TGridFrame;

// The stock operation types "Справочник складских операций": spOTypeOpen, edited in a
// list-style card through spOTypeEdit. The filter box exists and is hidden; the frame has no
// title, so it registers itself in the rights list under its key.
class TOperationTypeFM : public TfmBase
{
    Q_OBJECT
public:
    explicit TOperationTypeFM(TChildHost *AMainFormHandle = nullptr);

    QGroupBox *gbFilter = nullptr;
    TGridFrame *frmOperationType = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void CreateDictFM();
};
