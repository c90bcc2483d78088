#pragma once

#include "Database.h"
#include "uErrorDisplay.h"

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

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

// The path of a database provisioned with the carried scripts (and, when given, updateScript
// run after them as the data module runs script_update.txt), made once per build and per
// script content and shared by every test (copy it, never attach it).
QString provisionedTemplate(const QByteArray &updateScript = {});
// Copies the template to <dataLocation>/Quillmoret/db/database.fdb, as a data module
// would find it there.
QString installTemplate(const QString &dataLocation);

// Collects what the error display would show, instead of showing it.
class RecordedMessages
{
public:
    RecordedMessages();
    ~RecordedMessages();
    const QList<QPair<errors::Severity, QString>> &all() const { return m_messages; }
    int count() const { return int(m_messages.size()); }
    QStringList texts() const;
    void clear() { m_messages.clear(); }

private:
    QList<QPair<errors::Severity, QString>> m_messages;
    errors::Presenter m_previous;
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
