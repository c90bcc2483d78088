#pragma once

#include "Database.h"
#include "ScriptRunner.h"

#include <QString>

#include <functional>

namespace quill {

// How a step of making or replacing the database ended: done, or not, with a text for the
// user to see at once (message) and what to tell with the start's E1001 (cause). Either may
// be empty: a script's own failure has only a cause, a refusal of the engine a message.
struct StepResult
{
    bool ok = true;
    QString message;
    QString cause;

    static StepResult failed(QString message, QString cause = {})
    {
        return {false, std::move(message), std::move(cause)};
    }
};

// Makes a database the program can work on: the carried scripts (or the files beside the
// program that replace them) run on it and its schema version stamped. A new embedded file
// is built under a name of its own and takes its final name only complete; a server's empty
// database is provisioned by the first workstation that finds it so.
class Provisioning
{
public:
    struct Scripts
    {
        ScriptRunner &tables;
        ScriptRunner &procedures;
        ScriptRunner &updater;
        QString programFolder; // where script_tab.txt, script_proc.txt, script_update.txt replace them
    };

    Provisioning(Database &db, Scripts scripts) : m_db(db), m_scripts(std::move(scripts)) {}

    // On the attached database: the tables, the procedures, the update script when its file
    // is there, then the newest schema version stamped. Not ok: cause says why.
    StepResult runScripts();

    // A new file at databaseFile, built under buildingFileName and renamed into place once
    // provisioned and (forcedWrites) switched to forced writes. attached runs after the
    // builder's attach. The database is detached afterwards.
    StepResult buildFile(const QString &databaseFile, bool forcedWrites,
                         const std::function<void()> &attached);

    // The server's database, attached in the data module's connection: checked to be of the
    // program's dialect, provisioned when it is new (created then tells so), waited for while
    // another workstation provisions it. databaseName names it in the messages.
    StepResult provisionServer(const Database::Server &server, const QString &databaseName, bool *created);

    // A new database is built under this name beside its final one; a file of this name is
    // never complete.
    static QString buildingFileName(const QString &databaseFile);

    // Gives the file at from the name to, its contents and the name on disk first: a power
    // cut leaves either no file or a complete one (with replace, the old or the new one:
    // rename(2) swaps the name in one step). Empty when done, else the user's text.
    static QString moveIntoPlace(const QString &from, const QString &to, bool replace = false);

private:
    Database &m_db;
    Scripts m_scripts;
};

} // namespace quill
