#pragma once

// The embedded engine's services manager: one action run to its end, and the statistics the
// engine keeps of a table's records and their back versions.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace quill::services {

// Whose services manager: the embedded engine's (no host), or a server's, logged in as user.
struct Manager
{
    QString host;
    int port = 3050;
    QString user;
    QString password; // for the login only, never kept
    bool isServer() const { return !host.isEmpty(); }
};

// What an action writes, as it arrives: its text, or the data of a backup to "stdout".
using Sink = std::function<void(const char *data, qsizetype size)>;
// What an action reading "stdin" (a restore) gets: up to max bytes into data; the count given,
// 0 at the end, negative on failure.
using Input = std::function<qsizetype(char *data, qsizetype max)>;

// Starts one action (a services parameter block) and reads its output to the end; an action
// that asks for input gets it from input. A failed action throws DbError with context.
void run(const Manager &manager, const QByteArray &startBlock, const Sink &output, const QString &context,
         const Input &input = {});
// The same for an action whose output is text: its lines.
QStringList run(const QByteArray &startBlock, const QString &context, const Manager &manager = {});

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
