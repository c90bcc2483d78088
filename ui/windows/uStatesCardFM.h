#pragma once

#include "uDictForm.h"

// The user-state card: the list-style card; a state without a name is refused.
class TStatesCardFM : public TDictFM
{
    Q_OBJECT
public:
    TStatesCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);

public slots:
    void actOKExecute() override;
};
