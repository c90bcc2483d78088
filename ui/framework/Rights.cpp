#include "Rights.h"

#include "uDataDM.h"

namespace quill::ui::rights {

int roleRight(const QVariant &actionId)
{
    if (actionId.isNull() || !DataDM || !DataDM->isConnected())
        return 0;
    return DataDM->ExecProc(QStringLiteral("spGetRights"), {CurrentRoleID, actionId}).value(0).toInt();
}

int placeRight(const QString &key, const QString &name)
{
    if (!DataDM || !DataDM->isConnected())
        return 0;
    const QVariant id =
        DataDM->ExecProc(QStringLiteral("spActionsEdit"), {QVariant(QMetaType::fromType<int>()), name, key})
            .value(0);
    return roleRight(id);
}

Announcer &announcer()
{
    static Announcer instance;
    return instance;
}

void announceUserChange()
{
    emit announcer().userChanged();
}

} // namespace quill::ui::rights
