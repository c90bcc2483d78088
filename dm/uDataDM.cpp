/*
 * Opens the one connection to the database at start-up and keeps it usable until shutdown, whether
 * the data is in a local file or on a server. Construction settles the folders, engine hooks,
 * scripts and settings, then attaches, building a missing file or offering to repair a damaged
 * one, and ends with the schema upgrade. The steps run in order because each relies on state set
 * by those before it; a failure that ends the start goes through SetGlobalInitError, which asks
 * the program to terminate but lets the constructor return. Later work such as backups, restores,
 * reconnecting and configuration reads shares that connection, the settings and the password kept
 * for the run.
 */
#include "uDataDM.h"

#include "DatabaseUpgrade.h"

#include "FbApi.h"
#include "LockFolder.h"
#include "uErrorDisplay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>

int CurrentUserID = 0;
QString CurrentUserName;
int CurrentRoleID = 0;
QString CurrentRoleName;

TDataDM *DataDM = nullptr;

namespace {

using quill::Database;
using quill::Dataset;
using quill::DbError;

// The general start failure text; SetGlobalInitError appends the stored cause to it when there is
// one.
const QString kE1001 = QStringLiteral("E1001: Невозможно подключиться к файлу БД!\r\nРабота не возможна!\r\n"
                                      "Обратитесь к системному администратору.");
const QString kNoHome =
    QStringLiteral("Не удалось найти домашнюю папку пользователя: не заданы переменные окружения "
                   "HOME и XDG_DATA_HOME.\r\nРабота не возможна!");
const QString kConfigWriteFailed = QStringLiteral("Не удалось записать значение в таблицу Config");

constexpr int kConnectAttempts = 5;

QString serverName(const TConnectionSettings &settings)
{
    return QStringLiteral("%1:%2").arg(settings.host).arg(settings.port);
}

QString refusedLoginText(const TConnectionSettings &settings)
{
    return QStringLiteral("Сервер базы данных %1 не принял имя пользователя «%2» или пароль.")
        .arg(serverName(settings), settings.user);
}

// Adds a slash only where none is there. An empty path would become "/", so an empty data folder
// has to be caught before this is reached, as DataModuleCreate does.
QString withSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

} // namespace

bool IsDebugMode(const QStringList &arguments)
{
    // Plain ASCII upper-casing, as the command line is compared.
    return !arguments.isEmpty() && arguments.first().toLatin1().toUpper() == "DEBUG";
}

TDataDM::TDataDM(QObject *parent) : TDataDM(Options{}, parent) {}

TDataDM::TDataDM(const Options &options, QObject *parent) : QObject(parent), m_options(options)
{
    // mid(1) drops the program name, so the first entry is what IsDebugMode compares. Options that
    // leave the list empty take the process's own arguments, so a caller cannot ask for "no
    // arguments" this way.
    if (m_options.arguments.isEmpty() && QCoreApplication::instance())
        m_options.arguments = QCoreApplication::arguments().mid(1);
    if (m_options.programFolder.isEmpty() && QCoreApplication::instance())
        m_options.programFolder = QCoreApplication::applicationDirPath();
    // Made before DataModuleCreate because that can return early, and the dataset accessors use
    // m_catalogue without a null test. MatID is passed as a function, so a material picked later
    // is seen when the catalogue asks.
    m_catalogue = std::make_unique<quill::DatasetCatalogue>(pFIBDatabaseMain, [this] { return MatID; });
    DataModuleCreate();
}

TDataDM::~TDataDM()
{
    DataModuleDestroy();
}

// A resource that cannot be opened gives an empty script and no message; nothing is reported at
// this point.
QString TDataDM::carriedScript(const QString &resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return quill::ScriptRunner::decodeFile(file.readAll());
}

QString UserDataLocation()
{
    // Qt falls back to "/" for a missing HOME: the shop's data would land in /.local/share.
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME counts as unset: with XDG_DATA_HOME=data and no HOME the result is
    // empty, while /srv/data is enough without HOME.
    if (!(QDir::isAbsolutePath(xdg) || !qEnvironmentVariableIsEmpty("HOME")))
        return {};
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString TDataDM::programDataFolder(const QString &dataLocation)
{
    // For example, /home/u/.local/share becomes /home/u/.local/share/Quillmoret/. The trailing
    // slash matters, since the subfolder names are simply appended to it.
    return withSlash(dataLocation) + QStringLiteral("Quillmoret/");
}

QString TDataDM::buildingFileName(const QString &databaseFile)
{
    return quill::Provisioning::buildingFileName(databaseFile);
}

QString TDataDM::restoringFileName(const QString &databaseFile)
{
    return quill::DatabaseCopies::restoringFileName(databaseFile);
}

// The order is binding: the lock folder and signal handler are set up before any attachment, and
// the scripts are loaded before a database may be built from them. Each early return leaves an
// object that can still be destroyed, so callers must look at GlobalInitError and isConnected
// rather than expect an exception.
void TDataDM::DataModuleCreate()
{
    // 1. Folders.
    const QString base = m_options.dataLocation.isEmpty() ? UserDataLocation() : m_options.dataLocation;
    // Worked out first because the file name, the backup folder and the reading of settings all
    // depend on it.
    m_debug = IsDebugMode(m_options.arguments);
    // Returning here leaves m_copies null, which is why the backup and restore methods test it
    // before use. m_globalInitError also stays false on this path, although termination is
    // requested.
    if (base.isEmpty()) {
        quill::errors::showFatal(kNoHome);
        quill::errors::requestTermination();
        return;
    }
    UserIniFolder = programDataFolder(base);
    UserDataFolder = UserIniFolder + QStringLiteral("db/");
    UserDocFolder = UserIniFolder + QStringLiteral("doc/");
    // A debug run works on a file of its own, recreated at every start: the shop's
    // database is never deleted by a command-line argument.
    FullDBFileName =
        UserDataFolder + (m_debug ? QStringLiteral("database-debug.fdb") : QStringLiteral("database.fdb"));
    // The debug file's copies never mix with the shop's, nor push them out of the rotation.
    BackupFolder = UserIniFolder + (m_debug ? QStringLiteral("backup-debug/") : QStringLiteral("backup/"));
    // The backup source is handed over as a function because m_connection and m_serverPassword are
    // filled in further down. Taken as a value here, it would describe the local file even for a
    // server workstation.
    m_copies = std::make_unique<quill::DatabaseCopies>(
        quill::DatabaseCopies::Place{pFIBDatabaseMain, FullDBFileName, UserDataFolder, BackupFolder,
                                     m_options.forcedWrites},
        [this] { return backupSource(); });
    connect(m_copies.get(), &quill::DatabaseCopies::finished, this,
            [this](const quill::backup::Result &result) {
                // The message comes before the signal, so receivers of backupFinished need not
                // report the failure themselves.
                if (!result.ok)
                    quill::errors::showError(result.message);
                emit backupFinished(result);
            });

    // The engine's lock files go to a folder of the program's own, shared by every instance on
    // the same data folder (so a second one is refused, not let in twice), off the data's disk.
    quill::lockfolder::setUp(UserIniFolder);
    // SIGTERM or Ctrl+C reaching the engine's own handler: the engine keeps its attachments
    // and the request goes the program's way (Options::engineSignal).
    quill::fb::installSignalHandler([hook = m_options.engineSignal] {
        // The hook is a copy of the option, so this handler, which runs on the engine's thread,
        // does not touch the data module.
        if (hook)
            hook();
    });

    ScriptTables.setScript(carriedScript(QStringLiteral(":/db/schema.sql")), QStringLiteral("schema.sql"));
    ScriptProcedures.setScript(carriedScript(QStringLiteral(":/db/procedures.sql")),
                               QStringLiteral("procedures.sql"));
    ScriptUpdater.setScript(QString());

    // Server mode: the database is the server's; nothing of the local file applies.
    QString settingsError;
    // A debug run skips the settings altogether: m_connection keeps its embedded default and the
    // server branch below cannot be taken.
    if (!m_debug)
        m_connection = TConnectionSettings::read(UserIniFolder + QStringLiteral("quill.ini"), &settingsError);
    // A setting that cannot be read as written never falls back to the local file: a server
    // workstation would go on with a database of its own.
    if (!settingsError.isEmpty()) {
        // Two messages follow each other: this one names the faulty setting, then
        // SetGlobalInitError shows E1001 and asks for termination.
        quill::errors::showError(settingsError);
        SetGlobalInitError(true);
        return;
    }
    if (m_connection.server) {
        attachServer();
        return;
    }

    // 2. Debug mode starts from a fresh file.
    if (m_debug)
        QFile::remove(FullDBFileName);

    // 3. A missing file is built and provisioned; it appears under its name only complete.
    m_new = false;
    // When buildDatabase fails it has already shown the reason and set the error state, so the
    // start just stops. m_new is set only after a complete build, and it later rules out the offer
    // to restore a copy.
    if (!QFileInfo::exists(FullDBFileName)) {
        if (!buildDatabase())
            return;
        m_new = true;
    }

    // 4. Five immediate attempts; only the last failure reports.
    iRetry = 0;
    // Each failed attempt overwrites this, so the last error is the one passed to restoreDamaged.
    std::optional<DbError> failure;
    do {
        try {
            pFIBDatabaseMain.attach(FullDBFileName);
            ++iRetry;
        } catch (const DbError &e) {
            ++iRetry;
            failure = e;
            // Sets the field directly, without the message SetGlobalInitError would show. Success
            // on the third attempt leaves iRetry at 3 and the flag false; five failures leave 5
            // and true.
            m_globalInitError = iRetry >= kConnectAttempts;
        }
    } while (!pFIBDatabaseMain.isAttached() && iRetry < kConnectAttempts);
    if (!pFIBDatabaseMain.isAttached()) {
        // A damaged file need not end the shop's day while a checked copy of it exists.
        if (!m_new && failure && !m_debug && restoreDamaged(*failure)) {
            // The fifth failed attempt had set the flag. The restore has left the database
            // attached, so the start counts as successful again.
            m_globalInitError = false;
            attached();
            // The restored copy may be older than the program's schema, so it takes the same
            // upgrade path as a file opened normally.
            upgradeSchema();
            return;
        }
        SetGlobalInitError(true);
        return;
    }
    // A restore cut off (a crash, a kill) before its file took the database's place left that
    // file beside it. The database attached is the one in use, and an instance restoring still
    // holds it: the other one's attachment is refused above, so the file is no longer wanted.
    QFile::remove(restoringFileName(FullDBFileName));
    attached();
    upgradeSchema();
}

// Called after each successful attachment, including the one made while a new file is built and
// those made after a restore or a lost connection, because the engine may put its own signal
// handlers in place each time.
void TDataDM::attached()
{
    if (m_options.engineAttached)
        m_options.engineAttached();
}

// The server counterpart of the local steps: get the password, attach, provision if needed,
// upgrade. Every failure after the password is given ends in SetGlobalInitError; there is no retry
// loop and no fallback to a local file.
void TDataDM::attachServer()
{
    // Without a password function an empty password is tried. That differs from a function
    // returning nullopt, which means the user gave up.
    const std::optional<QString> password =
        m_options.password ? m_options.password(m_connection) : std::optional<QString>(QString());
    if (!password) {
        // Giving up is not treated as an error: E1001 is not shown and m_globalInitError stays
        // false.
        quill::errors::requestTermination(); // the user gave up at the password
        return;
    }
    const Database::Server server = m_connection.serverFor(*password);
    const QString where = serverName(m_connection);
    try {
        pFIBDatabaseMain.attach(server);
    } catch (const DbError &e) {
        // The three kinds of failure get different texts, and only a refused login is reported to
        // passwordChecked. An unreachable server says nothing about whether the password is right.
        const bool refused = e.isLoginRefused();
        if (refused && m_options.passwordChecked)
            m_options.passwordChecked(m_connection, false);
        if (refused)
            quill::errors::showError(refusedLoginText(m_connection));
        else if (e.isServerUnreachable())
            quill::errors::showError(
                QStringLiteral("Сервер базы данных %1 недоступен.\r\nПроверьте адрес сервера и сеть.")
                    .arg(where));
        else
            quill::errors::showError(
                QStringLiteral("Не удалось подключиться к базе данных «%1» на сервере %2:\r\n%3")
                    .arg(m_connection.database, where, e.message()));
        SetGlobalInitError(true);
        return;
    }
    if (m_options.passwordChecked)
        m_options.passwordChecked(m_connection, true);
    // Kept only once the server has accepted it; reattach, Reconnect and backupSource use it later
    // without asking the user.
    m_serverPassword = *password;
    FullDBFileName = server.address();
    // Installed after the first attachment, so a failure during the start itself ends the start
    // instead of queuing a reconnection.
    pFIBDatabaseMain.setConnectionLostHandler([this] { connectionLost(); });
    attached();
    if (!provisionServer(server)) {
        // told has already shown the message and stored the cause, so the E1001 text that follows
        // includes it.
        pFIBDatabaseMain.abandon();
        SetGlobalInitError(true);
        return;
    }
    upgradeSchema();
}

quill::Provisioning TDataDM::provisioning()
{
    return quill::Provisioning(pFIBDatabaseMain,
                               {ScriptTables, ScriptProcedures, ScriptUpdater, m_options.programFolder});
}

// Message and cause are separate: the message is shown at once, if there is one, while the cause
// waits for SetGlobalInitError. A successful result leaves an earlier cause untouched.
bool TDataDM::told(const quill::StepResult &result)
{
    if (result.ok)
        return true;
    m_initErrorCause = result.cause;
    if (!result.message.isEmpty())
        quill::errors::showError(result.message);
    return false;
}

bool TDataDM::buildDatabase()
{
    if (told(provisioning().buildFile(FullDBFileName, m_options.forcedWrites, [this] { attached(); })))
        return true;
    SetGlobalInitError(true);
    return false;
}

bool TDataDM::provisionServer(const Database::Server &server)
{
    bool created = false;
    const quill::StepResult result = provisioning().provisionServer(server, m_connection.database, &created);
    // Recorded before the result is judged, so a database that was created counts as new even if a
    // later step failed. The flag is never cleared here.
    m_new = m_new || created;
    return told(result);
}

// Unlike told, this shows nothing and replaces the stored cause even on success; the caller has to
// act on false.
bool TDataDM::UpdateDatabase()
{
    const quill::StepResult result = provisioning().runScripts();
    m_initErrorCause = result.cause;
    return result.ok;
}

// Order matters: a running backup is waited for first, then the datasets are closed while their
// connection still exists, and only then is it detached. A DbError is shown rather than passed on,
// because this runs in the destructor.
void TDataDM::DataModuleDestroy()
{
    m_copies.reset(); // waits for a backup that still runs
    if (!pFIBDatabaseMain.isAttached())
        return;
    m_catalogue->closeAll();
    try {
        pFIBDatabaseMain.detach();
    } catch (const DbError &e) {
        quill::errors::showError(e.message());
    }
}

bool TDataDM::isBackupRunning() const
{
    return m_copies && m_copies->isRunning();
}

bool TDataDM::StartBackup()
{
    if (!m_copies || !canBackup())
        return false;
    const quill::StepResult started = m_copies->start();
    // The message is tested on its own, independently of ok, so whatever text the start gives
    // reaches the user.
    if (!started.message.isEmpty())
        quill::errors::showError(started.message);
    return started.ok;
}

void TDataDM::BackupDaily()
{
    if (!m_copies || m_debug || !canBackup())
        return;
    if (const quill::StepResult started = m_copies->daily(); !started.message.isEmpty())
        quill::errors::showError(started.message);
}

bool TDataDM::restoreDamaged(const DbError &failure)
{
    const quill::DatabaseCopies::Repair repair = m_copies->restoreDamaged(failure, m_options.confirmRestore);
    // Stored whatever the outcome: if nothing was restored, the caller goes on to
    // SetGlobalInitError, which adds this cause to E1001.
    m_initErrorCause = repair.cause;
    if (repair.restored)
        quill::errors::show(quill::errors::Severity::Error, repair.notice,
                            QStringLiteral("Восстановление базы данных"));
    return repair.restored;
}

bool TDataDM::RestoreFromBackup(const QString &backupFile,
                                const std::function<bool(const QString &)> &confirm)
{
    // Events are handled while the long steps run, so a second request can arrive before the first
    // has ended; m_restoring turns it away. Reconnect looks at the same flag and keeps off the
    // connection meanwhile.
    if (!m_copies || !canBackup() || m_restoring)
        return false;
    m_restoring = true;
    // Clears the flag on every way out, exceptions included; left set, it would block all later
    // restores and reconnections.
    const auto restoringEnds = qScopeGuard([this] { m_restoring = false; });
    const quill::StepResult result =
        m_copies->restore(backupFile, {.confirm = confirm,
                                       .detaching =
                                           [this] {
                                               // The windows are told first, while the datasets
                                               // still work; only then are the prepared statements
                                               // released, since they cannot outlive the attachment
                                               // that is about to close.
                                               emit databaseReplacing();
                                               m_catalogue->unprepareAll();
                                           },
                                       .reattach = [this] { return reattach() && upgradeSchema(); },
                                       .replaced = [this] { emit databaseReplaced(); }});
    if (!result.message.isEmpty())
        quill::errors::showError(result.message);
    return result.ok;
}

// Built from the current settings at each call. In server mode it uses the database's own path or
// alias, because FullDBFileName then holds the full server address and not a file name.
quill::backup::Source TDataDM::backupSource() const
{
    if (!m_connection.server)
        return quill::backup::Source(FullDBFileName);
    quill::services::Manager server;
    server.host = m_connection.host;
    server.port = m_connection.port;
    server.user = m_connection.user;
    server.password = m_serverPassword;
    return quill::backup::Source(m_connection.database, server);
}

// Uses the kept password and does not ask for another. A failure is fatal, since the program would
// be left without a database: the error is shown, then E1001, and termination is requested.
bool TDataDM::reattach()
{
    try {
        if (m_connection.server)
            pFIBDatabaseMain.attach(m_connection.serverFor(m_serverPassword));
        else
            pFIBDatabaseMain.attach(FullDBFileName);
    } catch (const DbError &e) {
        quill::errors::showError(e.message());
        SetGlobalInitError(true);
        return false;
    }
    attached();
    return true;
}

// Several calls failing before the event loop runs again queue a single reconnection: the first
// sets the flag and the others return at once.
void TDataDM::connectionLost()
{
    // Told from inside the failing call: the attach waits for the event loop.
    if (m_reconnectQueued)
        return;
    m_reconnectQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the attempt, so a loss found during or after it can queue another
            // one.
            m_reconnectQueued = false;
            Reconnect();
        },
        Qt::QueuedConnection);
}

// Does nothing unless the connection is marked lost; otherwise it just reports whether the
// database is attached. The loop goes round again only for a refused login with a new password at
// hand; any other failure returns false and leaves the next try to a later use.
bool TDataDM::Reconnect()
{
    Database &db = pFIBDatabaseMain;
    if (!db.isLost())
        return db.isAttached();
    if (!m_connection.server || m_restoring)
        return false;
    bool asked = false;
    for (;;) {
        try {
            db.attach(m_connection.serverFor(m_serverPassword));
            break;
        } catch (const DbError &e) {
            if (!e.isLoginRefused()) {
                // The server does not answer yet: the user has been told there is no connection,
                // and the next use of the database tries again.
                if (!e.namesLostConnection() && !e.isServerUnreachable())
                    quill::errors::showError(
                        QStringLiteral(
                            "Не удалось подключиться к базе данных «%1» на сервере %2 заново:\r\n%3")
                            .arg(m_connection.database, serverName(m_connection), e.message()));
                return false;
            }
            if (m_options.passwordChecked)
                m_options.passwordChecked(m_connection, false);
            quill::errors::showError(refusedLoginText(m_connection));
            // Without a password function this gives nullopt, not the empty password used at the
            // start. An empty one would be refused again and again and the loop would not end.
            const std::optional<QString> password =
                m_options.password ? m_options.password(m_connection) : std::optional<QString>();
            if (!password) {
                quill::errors::showError(
                    QStringLiteral("Без пароля связь с сервером базы данных %1 не восстановлена; программа "
                                   "спросит его снова при следующем обращении к базе данных.")
                        .arg(serverName(m_connection)));
                return false;
            }
            // Replaced before the server has accepted it, because the next round attaches with
            // this field. If the user then gives up, the next reconnection starts with the last
            // password tried.
            m_serverPassword = *password;
            asked = true;
        }
    }
    // Acceptance is reported only for a password obtained in this call; a plain reconnection with
    // the kept one stays silent.
    if (asked && m_options.passwordChecked)
        m_options.passwordChecked(m_connection, true);
    attached();
    // The lists are marked stale before the signal, and both come after the attachment, so
    // anything read in response goes over the new connection.
    quill::errors::listsStale();
    emit reconnected();
    return true;
}

// Setting false only clears the flag. Setting true also shows the fatal text and requests
// termination, so it must be called after the cause has been stored.
void TDataDM::SetGlobalInitError(bool value)
{
    m_globalInitError = value;
    if (!value)
        return;
    quill::errors::showFatal(
        m_initErrorCause.isEmpty() ? kE1001 : kE1001 + QStringLiteral("\r\n\r\n") + m_initErrorCause);
    quill::errors::requestTermination();
}

QString TDataDM::MD5(const QString &s)
{
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Md5).toHex());
}

void TDataDM::DownloadString(const QString &FileURL, bool isHttps, std::function<void(const QString &)> done,
                             const QString &caFile)
{
    QUrl url = QUrl::fromUserInput(FileURL);
    if (!url.isValid())
        url = QUrl(FileURL, QUrl::TolerantMode);
    if (isHttps && url.scheme() == u"http")
        url.setScheme(QStringLiteral("https"));
    if (!url.isValid() || url.host().isEmpty()) {
        // Goes through the event loop even for a bad address, so done is not run inside the
        // caller's own call. With this object as context, the call is dropped if the data module
        // is destroyed first.
        QTimer::singleShot(0, this, [done] { done(QString()); });
        return;
    }
    // A manager per request: no connection or TLS session of an earlier request is reused,
    // so every check verifies the server afresh.
    auto *network = new QNetworkAccessManager(this);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(10000);
    if (!caFile.isEmpty()) {
        // Starts from the default configuration so that the system's certificates stay in the
        // list. A CaFile that yields no certificates adds nothing, and the request goes on with
        // the system's alone.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = ssl.caCertificates();
        cas += QSslCertificate::fromPath(caFile);
        ssl.setCaCertificates(cas);
        request.setSslConfiguration(ssl);
    }
    QNetworkReply *reply = network->post(request, QByteArray());
    // No answer at all within 5 s: the connection is given up.
    auto *connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    // Aborting makes the reply emit finished, so the handler below still runs and done gets its
    // empty string. The timer stops when the response headers arrive; a slow body is left to the
    // transfer timeout. As a child of the reply, the timer goes with it.
    connect(connectTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::metaDataChanged, connectTimer, &QTimer::stop);
    connectTimer->start(5000);
    connect(reply, &QNetworkReply::finished, this, [network, reply, done] {
        // deleteLater, because this runs inside a signal of the reply itself; both objects must
        // outlive the handler, which still reads from the reply.
        reply->deleteLater();
        network->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // With no HTTP answer the status is 0, so the error test is the one that catches it. The
        // caller cannot tell a failure from a successful answer with an empty body.
        if (reply->error() != QNetworkReply::NoError || status >= 400) {
            done(QString());
            return;
        }
        done(QString::fromUtf8(reply->readAll()));
    });
}

QVariantList TDataDM::ExecProc(const QString &name, const QVariantList &values)
{
    return pFIBDatabaseMain.executeProcedure(name, values);
}

// Opens the dataset if needed, so callers can read the returned row directly. The comparison is
// case-sensitive and the first match wins; the row number holds only until the dataset is closed
// or reread.
int TDataDM::findConfigRow(const QString &key)
{
    Dataset &cfg = tConfig();
    if (!cfg.isOpen())
        cfg.open();
    const int nameField = cfg.fieldIndex(u"PNAME");
    for (int row = 0; row < cfg.recordCount(); ++row)
        if (cfg.value(row, nameField).toString() == key)
            return row;
    return -1;
}

// A missing key and a key with an empty value look the same to the caller.
QString TDataDM::GetConfigString(const QString &KeyName)
{
    const int row = findConfigRow(KeyName);
    return row < 0 ? QString() : tConfig().value(row, tConfig().fieldIndex(u"PVALUE")).toString();
}

// A missing key gives 0, but a key whose text is not a number, an empty one included, throws
// DbError.
double TDataDM::GetConfigFloat(const QString &KeyName)
{
    const int row = findConfigRow(KeyName);
    if (row < 0)
        return 0;
    const QString text = tConfig().value(row, tConfig().fieldIndex(u"PVALUE")).toString();
    // Written with ".", but a value typed under a locale with a decimal comma reads too.
    QString normal = text.trimmed();
    // "12,5" reads as 12.5. A value with both separators, such as "1.234,5", becomes "1.234.5" and
    // is rejected rather than misread.
    normal.replace(u',', u'.');
    bool ok = false;
    const double value = normal.toDouble(&ok);
    if (!ok)
        throw DbError(DbError::Kind::Value,
                      QStringLiteral("«%1» не является числом (ключ %2)").arg(text, KeyName));
    return value;
}

void TDataDM::SetConfigString(const QString &KeyName, const QString &Value)
{
    const int row = findConfigRow(KeyName);
    // A null integer stands for "no such row yet", so the procedure receives either the existing
    // ID or null.
    const QVariant oldId =
        row < 0 ? QVariant(QMetaType::fromType<int>()) : tConfig().value(row, tConfig().fieldIndex(u"ID"));
    ExecProc(QStringLiteral("spConfigEdit"), {oldId, KeyName, Value});
    // The open dataset still holds the old rows, so it is read again. The check that follows
    // proves only that the key is there, not that its value is the new one.
    tConfig().close();
    tConfig().open();
    if (findConfigRow(KeyName) < 0)
        throw DbError(DbError::Kind::Value, kConfigWriteFailed);
}

void TDataDM::SetConfigFloat(const QString &KeyName, double Value)
{
    // Writes the shortest text that reads back as the same number, with a decimal point in any
    // locale: 0.1 is stored as "0.1", which GetConfigFloat reads unchanged.
    SetConfigString(KeyName, QString::number(Value, 'g', QLocale::FloatingPointShortest));
}
