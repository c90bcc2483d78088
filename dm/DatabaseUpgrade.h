#pragma once

#include "Backup.h"
#include "ScriptRunner.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quill {

class Database;

// The schema version a database carries and the steps that bring an older one to the
// program's.
//
// The version is the one row (ID 1) of the table QUILL_SCHEMA; a database without the table
// is of version 0, as the first release built it. A database the program provisions is
// stamped with the newest version it knows, since the carried scripts build that schema.
// Step n (db/upgrades/NNN-name.sql, carried as :/db/upgrades/) brings version n - 1 to n:
// its script runs in one transaction together with the version's change, so a step either
// happened as a whole or not at all, whatever cut it off. Before the first step the table is
// made holding 0 (in a transaction of its own: with it, a database is still the release's).
//
// Several workstations on a server may start at once: each step first locks the version row
// and reads the version under that lock, so only one runs it; the others wait for the row,
// find the version moved on and go on from there.
class DatabaseUpgrade
{
public:
    struct Step
    {
        int version = 0; // the version it brings the database to
        QString name;    // its file name, as the user is told
        QString script;
    };

    struct Result
    {
        enum class Outcome
        {
            Current,  // nothing to do
            Upgraded, // every missing step ran
            Newer,    // made by a newer program: refused, nothing touched
            Failed    // the backup or a step failed; the database is as before that step
        };
        Outcome outcome = Outcome::Current;
        int from = 0; // the version found
        int to = 0;   // the version the database holds now
        QString backupFile;
        QString message;                              // for the user (Newer, Failed)
        std::optional<ScriptRunner::Failure> failure; // the statement a step stopped at
        bool ok() const { return outcome == Outcome::Current || outcome == Outcome::Upgraded; }
    };

    // Makes the copy the steps may start from; runs once, before the first step.
    using Backup = std::function<backup::Result()>;

    static const QString kVersionTable;

    // The steps the program carries, in the order of their file names; a step's version is
    // the number its name begins with (steps are numbered 1, 2, ... without a gap).
    static std::vector<Step> carriedSteps();

    // Step i of steps brings version i to i + 1.
    explicit DatabaseUpgrade(Database &db, std::vector<Step> steps = carriedSteps());

    int latestVersion() const { return int(m_steps.size()); }
    // The version of the attached database (0 without the version table). Throws DbError.
    static int versionOf(Database &db);
    // Marks a database the carried scripts have just built as being of the latest version.
    // Throws DbError.
    void stamp();
    // Compares the database's version with latestVersion() and runs the missing steps, after
    // the backup. Never throws: an engine error is a Failed result.
    Result run(const Backup &makeBackup);

private:
    void ensureVersionRow();
    // Locks the version row in the writer and returns the version under the lock; waits
    // while another attachment holds it.
    int lockVersion();
    bool backUp(const Backup &makeBackup, Result &result);
    bool runStep(const Step &step, Result &result);

    Database &m_db;
    std::vector<Step> m_steps;
};

} // namespace quill
