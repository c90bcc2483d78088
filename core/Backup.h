#pragma once

// Backups of the shop's database through the engine's own backup and restore (the services
// manager of the embedded engine), their check, and the rule that says which copies stay.
//
// A copy is named quillmoret-YYYYMMDD-HHMMSS.fbk after the local moment it was made. A new
// copy is written under a hidden name of its own (unfinishedNameFor) and takes its name only
// once it has been restored into a scratch file and every table of that file holds the rows
// the backup wrote for it, and is on the disk; only then are expired copies removed. So every
// file of the copy's name form has passed its check.

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include "Services.h"

#include <functional>
#include <optional>
#include <thread>

namespace quill {
class Database;
}

namespace quill::backup {

// Rows per table (upper-case table names).
using RowCounts = QMap<QString, qint64>;

// Where the shop's database is: a file of the embedded engine, or a database on a server, whose
// own services manager then makes the copy and sends it here as a stream.
struct Source
{
    Source(QString file = {}) : database(std::move(file)) {}
    Source(QString onServer, services::Manager server)
        : database(std::move(onServer)), manager(std::move(server))
    {
    }
    QString database;          // the file, or the path or alias on the server
    services::Manager manager; // no host: the embedded engine
    bool isServer() const { return manager.isServer(); }
};

// Copies kept: the newest of each of the last kDailyCopies days that have one, and the
// newest of each of the last kMonthlyCopies months that have one.
constexpr int kDailyCopies = 14;
constexpr int kMonthlyCopies = 12;

QString fileNameFor(const QDateTime &moment);
// The moment a copy's file name gives; nullopt for a name of any other form.
std::optional<QDateTime> momentOf(const QString &fileName);

// The rotation as a pure rule: of the file names given (names of other forms are never
// touched), those that expire as of today. Copies dated after today (a clock set wrong) are
// kept and do not push out the others.
QStringList expiredCopies(const QStringList &fileNames, const QDate &today);
// Whether none of the names is a copy made on the day.
bool needsCopyFor(const QStringList &fileNames, const QDate &day);
// The copies' names in a folder, newest first.
QStringList copiesIn(const QString &folder);
// The hidden name a copy is made and checked under before it takes fileName.
QString unfinishedNameFor(const QString &fileName);
// Removes what copies cut off before their check ended (a crash, a kill) left in the folder: the
// unfinished copies and the scratch folders of their checks; returns the names removed.
QStringList removeUnfinishedCopies(const QString &folder);

// The engine's backup of a database file into a backup file (which must not exist); returns
// the rows it wrote per table. Throws DbError.
RowCounts backupDatabase(const QString &database, const QString &backupFile);
// The server's backup of its database, streamed into a local backup file (which must not
// exist; removed again when the backup fails). A streamed backup reports no rows. Throws DbError.
void backupFromServer(const Source &source, const QString &backupFile);
// The server's restore of a local backup file over its database, streamed to it. The server
// refuses while any workstation is attached. Throws DbError.
void restoreToServer(const QString &backupFile, const Source &target);
// The engine's restore of a backup file into a new database file; forced writes as asked.
// Returns the rows it restored per table. Throws DbError.
RowCounts restoreDatabase(const QString &backupFile, const QString &database, bool forcedWrites);
// Rows of every table of a database file, counted through an attachment of its own.
RowCounts countRows(const QString &database);
// The same through an attachment already made (a database on a server, for one).
RowCounts countRows(Database &db);
// Throws DbError unless the rows counted per table are those a backup or restore reported
// (a table it does not name must be empty).
void checkRows(const RowCounts &reported, const RowCounts &counted, const QString &context);
// restoreDatabase, then the restored file's rows counted and checked against the report.
void restoreChecked(const QString &backupFile, const QString &database, bool forcedWrites);
// Restores the backup into a scratch file in scratchFolder and compares its tables' rows with
// the expected ones (without them, with those the restore reports); the scratch file is
// removed. Returns the rows counted. Throws DbError when they differ.
// inspect, when given, is run on the restored file once its rows passed, before it goes.
RowCounts verifyBackup(const QString &backupFile, const std::optional<RowCounts> &expected,
                       const QString &scratchFolder,
                       const std::function<void(const QString &restored)> &inspect = {});

// The room a verified copy of a database of databaseBytes takes in folder while it is made: the
// copy (about as large as the newest copy there, a quarter more for growth; as the database
// where there is none) and the scratch file its check restores (about as large as the database).
qint64 bytesForCopy(qint64 databaseBytes, const QString &folder);
// The room the database restored from backupFile takes: as the database it replaces, or twice
// the copy where that is more (a restore builds the indexes a copy leaves out).
qint64 bytesForRestore(qint64 databaseBytes, const QString &backupFile);

struct Result
{
    bool ok = false;
    QString file;        // the new copy (removed again when it failed its check)
    QString message;     // Russian, for the user
    QStringList removed; // expired copies removed after the check
};

// A verified backup of the database into folder (created when missing), named after moment;
// the check restores into scratchFolder (folder itself when empty). Only a copy that passed
// its check lets expired copies go; one that failed is removed and nothing else is touched.
// Never throws.
// A copy of a server's database is streamed here and checked by a restore through the embedded
// engine, against the rows that restore reports.
// Without rotate, no copy expires (the copy a restore keeps first: the copy being restored may
// be one that would).
Result makeVerifiedBackup(const Source &source, const QString &folder, const QDateTime &moment,
                          const QString &scratchFolder = {}, bool rotate = true);

// makeVerifiedBackup on a thread of its own; finished arrives in the thread the task lives in.
// The destructor waits for the backup to end.
class BackupTask : public QObject
{
    Q_OBJECT
public:
    BackupTask(Source source, QString folder, QObject *parent = nullptr);
    ~BackupTask() override;
    void start(const QDateTime &moment);
    bool isRunning() const { return m_running; }
    void wait();

signals:
    void finished(const quill::backup::Result &result);

private:
    Source m_source;
    QString m_folder;
    std::thread m_thread;
    bool m_running = false;
};

} // namespace quill::backup

Q_DECLARE_METATYPE(quill::backup::Result)
