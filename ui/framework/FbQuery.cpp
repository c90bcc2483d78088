/*
 * Runs a stored procedure through the shared data module; a missing connection is raised as a
 * DbError inside the try, so OnExecuteError hears of that too.
 */
#include "FbQuery.h"

#include "uDataDM.h"

FbQuery::FbQuery(QObject *parent) : QObject(parent) {}

QVariantList FbQuery::ExecProc(const QString &name, const QVariantList &values)
{
    try {
        if (!DataDM || !DataDM->isConnected())
            throw quill::DbError(quill::DbError::Kind::Usage, QStringLiteral("Нет подключения к базе данных"),
                                 name);
        return DataDM->ExecProc(name, values);
    } catch (const quill::DbError &e) {
        if (OnExecuteError)
            OnExecuteError(e);
        throw;
    }
}
