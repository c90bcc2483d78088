/*
 * Resolves the names windows bind to into datasets of the global DataDM. Each lookup follows one
 * path: nullptr while DataDM is unset, a thrown DbError when the name is unknown, otherwise the
 * data module's answer. The functions keep no state of their own, so a later call may answer
 * differently once DataDM is set.
 */
#include "SharedData.h"

#include "DbError.h"
#include "uDataDM.h"

namespace quill::ui {

namespace {

[[noreturn]] void fail(const QString &text)
{
    throw quill::DbError(quill::DbError::Kind::Usage, text);
}

} // namespace

QString missingDatasetText(QStringView name)
{
    return QStringLiteral("Нет набора данных «%1»").arg(name);
}

QString missingDataSourceText(QStringView name)
{
    return QStringLiteral("Нет источника данных «%1»").arg(name);
}

quill::Dataset *sharedDataset(QStringView name)
{
    if (!DataDM)
        return nullptr;
    quill::Dataset *ds = DataDM->dataset(name);
    if (!ds)
        fail(missingDatasetText(name));
    return ds;
}

quill::Dataset *sharedDataSource(QStringView name)
{
    if (!DataDM)
        return nullptr;
    quill::Dataset *ds = DataDM->dataSource(name);
    if (!ds)
        fail(missingDataSourceText(name));
    return ds;
}

quill::Dataset *lookupList(QStringView datasetName)
{
    if (!DataDM)
        return nullptr;
    // This probe only checks the name, so a wrong one is reported before any list is read; the
    // dataset returned comes from the lookupList call below.
    if (!DataDM->dataset(datasetName))
        fail(missingDatasetText(datasetName));
    return DataDM->lookupList(datasetName);
}

quill::Dataset *lookupSource(QStringView dataSourceName)
{
    if (!DataDM)
        return nullptr;
    if (!DataDM->dataSource(dataSourceName))
        fail(missingDataSourceText(dataSourceName));
    return DataDM->lookupSource(dataSourceName);
}

quill::Dataset *lookupSourceAsRead(QStringView dataSourceName)
{
    if (!DataDM)
        return nullptr;
    if (!DataDM->dataSource(dataSourceName))
        fail(missingDataSourceText(dataSourceName));
    return DataDM->lookupSourceAsRead(dataSourceName);
}

} // namespace quill::ui
