#include "uUserCardFM.h"

#include "uDataDM.h"

#include <QLineEdit>

TUserCardFM::TUserCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName)
    : TDictFM(AGridView, AProcName, ParentName)
{
    setObjectName(QStringLiteral("UserCardFM"));
}

void TUserCardFM::CreateControls()
{
    TDictFM::CreateControls();
    if (auto *password = findChild<QLineEdit *>(QStringLiteral("PASSWORD_TCX")))
        password->setEchoMode(QLineEdit::Password);
}

void TUserCardFM::CreateDataArray()
{
    TDictFM::CreateDataArray();
    const qsizetype at = DataFields.indexOf(QStringLiteral("PASSWORD"));
    if (at < 0)
        return;
    // Nothing typed, or everything typed erased again: no password to store, the stored one
    // stays. The digest of an empty text would let anyone in without one.
    const QString typed = DataArray.at(at).toString();
    DataArray[at] = typed.isEmpty() ? QVariant() : QVariant(TDataDM::MD5(typed));
}

void TUserCardFM::actOKExecute()
{
    SetModalResult(mrNone);
    const QString title = QStringLiteral("Ошибка сохранения пользователя");
    if (RequireInput(findChild<QWidget *>(QStringLiteral("USERNAME_TCX")),
                     QStringLiteral("Не указано имя пользователя!"), title) &&
        RequireInput(findChild<QWidget *>(QStringLiteral("ID_ROLE_LKP_ROLES_F_ROLENAME_TCX")),
                     QStringLiteral("Не указана роль пользователя!"), title))
        SetModalResult(mrOk);
    TDictFM::actOKExecute();
}
