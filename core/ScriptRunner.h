#pragma once

#include "DbError.h"
#include "ScriptSplitter.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quill {

class Database;

// Runs an isql-style script in the database's writer, as the engine's interactive tool
// does with automatic DDL commit: every data-definition statement is committed as soon as
// it has run, so later statements see the objects earlier ones made; COMMIT
// commits, ROLLBACK rolls back what is not yet committed. The run stops at the first
// statement that fails; what ran before it is committed when the run ends, either way.
//
// In one transaction (setOneTransaction) nothing is committed: the whole script is one
// change, data definitions included, which the caller commits (with what it adds, such as a
// version) once execute() returns true; a failure rolls back everything the run did, and a
// COMMIT or ROLLBACK in the script is refused as the failing statement. The engine lets a
// procedure, trigger or exception made earlier in the transaction be used by a later
// statement of it, but not a new table or column: DML on those needs a later transaction.
class ScriptRunner
{
public:
    struct Failure
    {
        int number = 0;    // 1-based position of the statement in the script
        int line = 0;      // 1-based line where it starts
        QString statement; // its text
        DbError error;
    };

    explicit ScriptRunner(Database &db) : m_db(db) {}

    // The script's text and the name it is reported under (a file name). Files are read as
    // UTF-8; a file that is not valid UTF-8 is read as CP1251 (an override file written by an
    // older editor, say). loadFile names the script after the file, also when it cannot be read.
    void setScript(QString text, QString source = {})
    {
        m_script = std::move(text);
        m_source = std::move(source);
    }
    bool loadFile(const QString &path); // false when the file cannot be read
    void setOneTransaction(bool on) { m_oneTransaction = on; }
    bool isOneTransaction() const { return m_oneTransaction; }
    const QString &script() const { return m_script; }
    const QString &source() const { return m_source; }

    // Runs from the first statement. Returns true when every statement ran; otherwise the
    // failure is kept for the caller.
    bool execute();
    const std::optional<Failure> &failure() const { return m_failure; }
    // Why the last run stopped, for the user: the script's name, the statement's number and
    // line, and the engine's text; empty when it ran through.
    QString failureText() const;
    int executedCount() const { return m_executed; }

    static QString decodeFile(const QByteArray &bytes);

private:
    void commitRan();
    void runStatement(const ScriptStatement &s);

    Database &m_db;
    QString m_script;
    QString m_source;
    std::optional<Failure> m_failure;
    int m_executed = 0;
    bool m_oneTransaction = false;
};

} // namespace quill
