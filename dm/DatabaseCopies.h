#pragma once

#include "Backup.h"
#include "Database.h"
#include "Provisioning.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace quill {

// The shop's copies of its database: the verified backups in the backup folder (made off the
// GUI thread), the restore of a chosen copy over the database, and the restore of the newest
// checked copy over a damaged file. Every step returns what happened; showing it is the
// caller's part.
class DatabaseCopies : public QObject
{
    Q_OBJECT
public:
    struct Place
    {
        Database &db;         // the program's connection
        QString databaseFile; // the embedded file (a server's database: its address)
        QString dataFolder;   // where a chosen copy is restored beside the database file
        QString backupFolder;
        bool forcedWrites = true;
    };
    // source says where a copy is made from now: the file, or the server with the password
    // of the run.
    DatabaseCopies(Place place, std::function<backup::Source()> source, QObject *parent = nullptr);
    ~DatabaseCopies() override; // waits for a backup that still runs

    bool isRunning() const;
    // Starts a verified copy; finished follows in this thread. Refused (not ok) while one runs
    // (no message) or when the disk lacks room for the copy and its check.
    StepResult start();
    // The copy of the day when the folder has none of today yet; a copy the last run was
    // making when it ended is removed first, and never counts.
    StepResult daily();

    // The steps of replacing the database that are the data module's: detaching lets the
    // windows close and drops the statements; reattach attaches again and brings the schema
    // up to date (it shows its own failure); replaced follows once the database is back.
    struct Replacement
    {
        std::function<bool(const QString &copyFacts)> confirm; // empty: not asked
        std::function<void()> detaching;
        std::function<bool()> reattach;
        std::function<void()> replaced;
    };
    // The chosen copy checked (this program's database, a user who can log in, not newer
    // than the program) and, confirmed, put in place of the database after a verified copy
    // of it; each step refused up front when its disk lacks room. Not ok with an empty
    // message: declined, or the reattach failed and said so.
    StepResult restore(const QString &backupFile, const Replacement &steps);

    // After the shop's file failed to open with failure: when it is damaged and checked copies
    // exist, the newest restored in its place once confirm agrees, the damaged file kept aside
    // under a second name, and the database attached again. notice tells the user what was done;
    // cause, when not restored, what to tell with E1001.
    struct Repair
    {
        bool restored = false;
        QString cause;
        QString notice;
    };
    Repair restoreDamaged(const DbError &failure,
                          const std::function<bool(const QString &question)> &confirm);

    // What a restored copy holds, for the user to recognise it; throws DbError with a Russian
    // text when it is not this program's database, nobody could log in to it, or a newer
    // program made it.
    static QString describeCopy(const QString &restoredFile);
    // A copy being restored is checked under this name beside the database and takes the
    // database's name in one rename; a file of this name is never the database in use.
    static QString restoringFileName(const QString &databaseFile);

signals:
    void finished(const quill::backup::Result &result);

private:
    qint64 databaseBytes();

    Place m_place;
    std::function<backup::Source()> m_source;
    std::unique_ptr<backup::BackupTask> m_task;
};

} // namespace quill
