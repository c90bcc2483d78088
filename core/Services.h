#pragma once

// The embedded engine's services manager: one action run to its end, and the statistics the
// engine keeps of a table's records and their back versions.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quill::services {

// Starts one action (a services parameter block) and reads its output to the end; returns the
// output's lines. A failed action throws DbError with context.
QStringList run(const QByteArray &startBlock, const QString &context);

// What the engine's record statistics say of one table (the report of fbstat -r).
struct RecordVersions
{
    qint64 records = 0;
    qint64 versions = 0;    // back versions held for the table's records
    qint64 maxVersions = 0; // the longest chain of one record
};
// The statistics of a table of the database file, read through the services manager (so also
// while this process holds the file). Throws DbError, also for a table the report lacks.
RecordVersions recordVersions(const QString &database, const QString &table);

} // namespace quill::services
