/*
 * Finds a right in two procedure calls, the first giving the place's id for the second; no
 * connection or a null id means 0.
 */
#include "ToolRights.h"

#include "uDataDM.h"

namespace quill::tools {

int roleRight(const QString &key, const QString &name)
{
    if (!DataDM || !DataDM->isConnected())
        return 0;
    const QVariant id =
        DataDM->ExecProc(QStringLiteral("spActionsEdit"), {QVariant(QMetaType::fromType<int>()), name, key})
            .value(0);
    if (id.isNull())
        return 0;
    return DataDM->ExecProc(QStringLiteral("spGetRights"), {CurrentRoleID, id}).value(0).toInt();
}

} // namespace quill::tools
