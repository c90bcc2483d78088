#pragma once

#include "uDictForm.h"

// The user card: the list-style card over the user list, its password editor masked and
// empty, as the list never carries a password. A typed password is stored as its digest
// (TDataDM::MD5, as the login compares it); an empty field, also one typed into and cleared
// again, keeps the stored password (a new user has none). A user without a name or a role is
// refused.
class TUserCardFM : public TDictFM
{
    Q_OBJECT
public:
    TUserCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);

    void CreateControls() override;
    void CreateDataArray() override;

public slots:
    void actOKExecute() override;
};
