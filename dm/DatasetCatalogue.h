#pragma once

#include "Database.h"
#include "Dataset.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace quill {

// The shared datasets the windows, cards and lookups bind to by name, over one database:
// made once, at the data module's creation, prepared when first opened. A name the catalogue
// does not hold gives nullptr. Datasets whose procedures a database does not have simply
// fail to open, with the engine's message.
class DatasetCatalogue : public QObject
{
    Q_OBJECT
public:
    // The three analytical reports. Their datasets (dbOtchetVipZakaz, dbOtchetUslug,
    // dbOtchetMaterial) get their select text from reportSql when a report is refreshed.
    enum class Report
    {
        VipZakaz,
        Uslug,
        Material
    };

    // pickedMaterial gives the material a stock line takes when it has none (the stock
    // card's pick).
    DatasetCatalogue(Database &db, std::function<int()> pickedMaterial, QObject *parent = nullptr);
    ~DatasetCatalogue() override;

    // By dataset name ("spCustOpen") or data-source name ("dsCustOpen"), without regard to
    // case; nullptr when there is none.
    Dataset *dataset(QStringView name) const;
    Dataset *dataSource(QStringView name) const;
    QStringList datasetNames() const;
    // The list a lookup reads its names from, by dataset or by data-source name. A shared
    // dataset without filter parameters (F_…) is its own lookup list, returned as it is. One
    // that a window filters has a twin over the same select whose filters stay NULL, so that
    // no window's filter hides a name from another: it is read when first asked for, and read
    // again at the next call after its shared dataset has been opened since. nullptr when
    // there is no such dataset; an engine error is thrown.
    Dataset *lookupList(QStringView datasetName);
    Dataset *lookupSource(QStringView dataSourceName);
    // The same list as it was last read, not read now (closed when it never was): for an
    // editor that needs its names only when it drops down, and brings it up to date then.
    Dataset *lookupSourceAsRead(QStringView dataSourceName);
    Dataset &config() const { return *m_config; }

    // Orders marked deleted (DEL = 1) and their lines are left out unless withDeleted.
    static QString reportSql(Report report, bool byState, bool byPayState, bool withDeleted = false);
    Dataset &reportDataset(Report report) const;
    // Builds the report's text for the chosen filters (0 = all) and opens it over the days
    // start to end, the whole last day included: every row, or the first firstRows (the
    // dataset's fetchMore brings the rest). The statement of a text is kept while the
    // filters keep it.
    void openReport(Report report, int stateId, int payStateId, const QDate &start, const QDate &end,
                    int firstRows = -1, bool withDeleted = false);

    // Every dataset closed (before a detach) or its statement dropped (before the database
    // is replaced under it: prepared anew at the next open).
    void closeAll();
    void unprepareAll();

private:
    Dataset *add(const QString &name, const QString &sql, const QString &dataSource = {});
    Dataset *lookupOf(Dataset *shared);
    struct LookupTwin;
    LookupTwin *twinOf(Dataset *shared); // nullptr for a dataset that is its own list

    Database &m_db;
    std::vector<std::unique_ptr<Dataset>> m_datasets;
    QHash<QString, Dataset *> m_byName;       // upper-case dataset names
    QHash<QString, Dataset *> m_byDataSource; // upper-case data-source names
    struct LookupTwin
    {
        Dataset *list = nullptr; // owned by m_datasets
        bool stale = true;       // its shared dataset has been opened since it was read
    };
    QHash<Dataset *, LookupTwin> m_lookupTwins; // by the shared dataset
    Dataset *m_config = nullptr;
};

} // namespace quill
