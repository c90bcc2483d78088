#include "Startup.h"

#include "NumericLocale.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLocale>
#include <QLockFile>
#include <QMainWindow>
#include <QThread>
#include <QTranslator>
#include <QWidget>

#include <cstdio>

namespace quill::startup {

namespace {

const QByteArray kActivate = "activate\n";

void raise(QWidget *w)
{
    if (w->isMinimized())
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
    w->show();
    w->raise();
    w->activateWindow();
}

// The toolkit's Russian catalogue, with the one standard button text it leaves in Latin
// letters ("OK") written in Cyrillic, as every other text of the program is.
class RussianCatalogue : public QTranslator
{
public:
    using QTranslator::QTranslator;
    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        if (qstrcmp(context, "QPlatformTheme") == 0 && qstrcmp(sourceText, "OK") == 0)
            return QStringLiteral("ОК");
        return QTranslator::translate(context, sourceText, disambiguation, n);
    }
};

} // namespace

QTranslator *useRussian()
{
    // Texts and numbers on the screen in Russian, numbers in files and statements in one form.
    quill::keepNumericLocaleC();
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    auto *translator = new RussianCatalogue(QCoreApplication::instance());
    if (!translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

void bringToFront()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMainWindow *>(top))
            raise(top);
    if (QWidget *modal = QApplication::activeModalWidget())
        raise(modal);
}

void trace(const char *line)
{
    static const bool on = !qEnvironmentVariableIsEmpty("QUILL_TRACE_STARTUP");
    if (!on)
        return;
    std::printf("%s\n", line);
    std::fflush(stdout);
}

QString SingleInstance::serverName(const QString &dataFolder)
{
    // The same folder however it is spelt (a link, "..") gives the same name once it exists.
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    const QByteArray path =
        QFile::encodeName(canonical.isEmpty() ? QDir(dataFolder).absolutePath() : canonical);
    return QStringLiteral("quillmoret-") +
           QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(24));
}

SingleInstance::SingleInstance(const QString &dataFolder, QObject *parent) : QObject(parent)
{
    if (dataFolder.isEmpty())
        return;
    QDir().mkpath(dataFolder);
    m_name = serverName(dataFolder);
    m_lock = std::make_unique<QLockFile>(QDir(dataFolder).filePath(QStringLiteral("instance.lock")));
    // Stale only when its process is gone, never by age: a start may sit at the login for days.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen();
        return;
    }
    // A folder that cannot hold the lock guards nothing; the data module reports the folder.
    m_secondary = m_lock->error() == QLockFile::LockFailedError;
    m_lock.reset();
}

SingleInstance::~SingleInstance() = default;

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket of this name was left by a program that died.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name))
        return; // the guard still holds; only the bringing to the front is lost
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            auto readRequest = [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine() == kActivate)
                    emit activationRequested();
                socket->disconnectFromServer();
            };
            connect(socket, &QLocalSocket::readyRead, this, readRequest);
            readRequest();
        }
    });
}

bool SingleInstance::activateRunning(int timeoutMs) const
{
    // The running program may be between taking the lock and listening: try until the deadline.
    const QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            // The request waits in the socket until the running program's event loop reads it.
            socket.write(kActivate);
            const bool sent = socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime())));
            socket.disconnectFromServer();
            return sent;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

} // namespace quill::startup
