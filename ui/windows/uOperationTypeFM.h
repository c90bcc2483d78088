#pragma once

#include "ListWindow.h"

// The stock operation types "Справочник складских операций": spOTypeOpen, edited in a
// list-style card through spOTypeEdit. The filter box exists and is hidden; the frame has no
// title, so it registers itself in the rights list under its key.
class TOperationTypeFM : public quill::ui::ListWindow
{
    Q_OBJECT
public:
    explicit TOperationTypeFM(TChildHost *AMainFormHandle = nullptr);

    QGroupBox *const gbFilter;
    TGridFrame *const frmOperationType;
};
