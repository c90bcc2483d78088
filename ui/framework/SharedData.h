#pragma once

#include <QString>
#include <QStringView>

namespace quill {
class Dataset;
}

// The data module's shared datasets by the names the windows bind to. A name the data module
// does not know is a mistake in the program, and it shows where the list or lookup is made:
// each of these throws a DbError of kind Usage naming the missing dataset ("Нет набора данных
// «spXxxOpen»"), which the error display shows, instead of leaving the list empty. Without a
// data module (a framework test with no database) each returns nullptr, as binding nothing.
namespace quill::ui {

// By dataset name ("spCustOpen") and by data-source name ("dsCustOpen"), without regard to case.
quill::Dataset *sharedDataset(QStringView name);
quill::Dataset *sharedDataSource(QStringView name);
// The list a lookup reads its names from (TDataDM::lookupList / lookupSource): read when
// asked for, so an engine error is thrown too.
quill::Dataset *lookupList(QStringView datasetName);
quill::Dataset *lookupSource(QStringView dataSourceName);
// The same list as it was last read, without reading it now (TDataDM::lookupSourceAsRead).
quill::Dataset *lookupSourceAsRead(QStringView dataSourceName);

// What the user reads about a missing one.
QString missingDatasetText(QStringView name);
QString missingDataSourceText(QStringView name);

} // namespace quill::ui
