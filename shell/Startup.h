#pragma once

// What the program's entry does before the data module: the Russian language of the toolkit,
// one running program per data folder, and a plain-text trace of the start for scripts that
// drive the program.

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;
class QTranslator;

namespace quill::startup {

// Numbers and dates read Russian whatever the system's locale, and the toolkit's own texts
// (standard buttons of message boxes and dialogs) are the Russian ones of the installed
// translation. Returns the translator installed in the application (owned by it), nullptr
// when the translation is not installed; the locale is set either way. The C library's numeric
// locale goes back to "C", so that nothing written to a file or the engine takes a decimal comma.
QTranslator *useRussian();

// Brings the program's window to the front: the modal dialog being shown (the login, a
// card), over the main window.
void bringToFront();

// With QUILL_TRACE_STARTUP set, prints the line to standard output at once (a script that
// starts the program waits for "window-shown"); does nothing otherwise.
void trace(const char *line);

// One running program per data folder. The first start holds a lock file in the folder and
// listens on a local socket named after the folder's path; a later start finds the lock
// taken and, through the socket, asks the running one to come to the front instead of
// opening the same database. A lock left by a program that died is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // An empty folder guards nothing (the start fails later for want of a data folder).
    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Another program runs on this data folder.
    bool isSecondary() const { return m_secondary; }
    // For a secondary start: asks the running program to come to the front. False when it
    // could not be reached within the time given.
    bool activateRunning(int timeoutMs = 5000) const;

    // The local socket's name for a data folder: a digest of its path.
    static QString serverName(const QString &dataFolder);

signals:
    // A later start asked this one to come to the front.
    void activationRequested();

private:
    void listen();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    bool m_secondary = false;
};

} // namespace quill::startup
