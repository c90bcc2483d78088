#pragma once

#include "Database.h"

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What a test of any layer works in: folders of its own, an empty database, a program started
// in a home of its own. Nothing here needs the data module.
namespace quill::test {

// A folder of its own for one test case, removed with the object.
class Sandbox
{
public:
    Sandbox();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// A new empty database file (no scripts run), forced writes off, attached.
class EmptyDatabase
{
public:
    EmptyDatabase();
    Database &db() { return m_db; }
    QString path() const { return m_path; }
    void exec(const QString &sql) { m_db.execute(sql); }

private:
    Sandbox m_sandbox;
    QString m_path;
    Database m_db;
};

// A program started in a sandbox home of its own (HOME, XDG_DATA_HOME, FIREBIRD_LOCK inside
// it), offscreen, its start traced on standard output (QUILL_TRACE_STARTUP); killed when
// still running at the end.
class Program
{
public:
    Program(const QString &executable, const Sandbox &home, const QStringList &arguments);
    ~Program();
    QProcess &process() { return m_process; }
    void signal(int number);

    // Reads the trace until the line comes; false when the program ends or stays silent first.
    // The lines read before it are added to *before when given.
    bool waitForLine(const QByteArray &line, int timeoutMs = 60000, QByteArrayList *before = nullptr);
    // Ends by itself within the time given, normally and with the code given.
    bool endsWith(int code, int timeoutMs = 60000);

private:
    QProcess m_process;
};

} // namespace quill::test
