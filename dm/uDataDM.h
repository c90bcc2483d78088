#pragma once

#include "Backup.h"
#include "Database.h"
#include "DatabaseCopies.h"
#include "DatabaseUpgrade.h"
#include "Dataset.h"
#include "DatasetCatalogue.h"
#include "Provisioning.h"
#include "ScriptRunner.h"
#include "uConnectionSettings.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The current user, program-wide. Written only by a confirmed login and by debug start-up.
extern int CurrentUserID;
extern QString CurrentUserName;
extern int CurrentRoleID;
extern QString CurrentRoleName;

// The user's application-data folder ($XDG_DATA_HOME, else ~/.local/share); empty when the
// user has no home folder (neither HOME nor an absolute XDG_DATA_HOME is set).
QString UserDataLocation();

// True when the first command-line argument (after the program name is removed) is
// "DEBUG" in any letter case; further arguments are never looked at.
bool IsDebugMode(const QStringList &arguments);

// The data module: the one connection to the database file (whose transactions commit every
// save at once, see Database), the shared datasets the windows bind to, the carried scripts
// that provision a new file, and the configuration store. Created first at start-up,
// destroyed last; its destruction commits and detaches.
class TDataDM : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QStringList arguments;    // command-line arguments without the program name
        QString programFolder;    // where override scripts are looked for; the program's folder if empty
        QString dataLocation;     // the user's application-data folder; UserDataLocation() if empty
        bool forcedWrites = true; // switch the file to forced writes once provisioned
        // The program's signal handling, which the data module does not own: engineSignal runs
        // (from the engine's thread) when SIGTERM or SIGINT reaches the engine's own handler;
        // engineAttached runs after every attachment, when the engine has put its handlers in
        // place and the program may take the signals back. Either may be empty.
        std::function<void()> engineSignal;
        std::function<void()> engineAttached;
        // Server mode (quill.ini, [Database] Mode=server): gives the password of the settings'
        // user, a stored one or one typed; nullopt when the user gives up. passwordChecked
        // tells whether the server let that password in. Debug mode always works on its file.
        std::function<std::optional<QString>(const TConnectionSettings &)> password;
        std::function<void(const TConnectionSettings &, bool accepted)> passwordChecked;
        // The shop's database file cannot be opened (damaged) while checked copies exist: asked
        // whether to restore the newest of them (the question names its date); true restores
        // it, the damaged file kept aside. Empty: nothing is offered, E1001 names the copies.
        std::function<bool(const QString &question)> confirmRestore;
    };

    // Runs the creation handler. Uses the program's arguments and folders.
    explicit TDataDM(QObject *parent = nullptr);
    TDataDM(const Options &options, QObject *parent = nullptr);
    ~TDataDM() override;

    QString UserIniFolder;  // <application data>/Quillmoret/
    QString UserDataFolder; // UserIniFolder + "db/"
    QString UserDocFolder;  // UserIniFolder + "doc/"
    QString FullDBFileName; // UserDataFolder + "database.fdb" ("database-debug.fdb" in debug mode)
    QString BackupFolder;   // UserIniFolder + "backup/" ("backup-debug/" in debug mode)
    int iRetry = 0;
    int MatID = 0; // set by the stock card when a material is picked

    // The program's data folder inside an application-data folder: <location>/Quillmoret/.
    static QString programDataFolder(const QString &dataLocation);
    // A new database is built under this name beside its final one and renamed only once
    // every script has run and forced writes are on; a file of this name is never complete.
    static QString buildingFileName(const QString &databaseFile);
    // A copy being restored is checked under this name beside the database and takes the
    // database's name in one rename; a file of this name is never the database in use.
    static QString restoringFileName(const QString &databaseFile);

    bool isDebugMode() const { return m_debug; }
    // The folder "beside the program": override scripts, the update marker.
    const QString &programFolder() const { return m_options.programFolder; }
    // Attached, or (server mode) the connection to the server lost and being made again.
    bool isConnected() const { return pFIBDatabaseMain.isAttached() || pFIBDatabaseMain.isLost(); }
    bool isNewDatabase() const { return m_new; }
    // Where the data lives, as quill.ini says (embedded in debug mode).
    const TConnectionSettings &connection() const { return m_connection; }

    quill::Database pFIBDatabaseMain;
    quill::ScriptRunner ScriptTables{pFIBDatabaseMain};
    quill::ScriptRunner ScriptProcedures{pFIBDatabaseMain};
    quill::ScriptRunner ScriptUpdater{pFIBDatabaseMain};

    bool UpdateDatabase();
    // What the start found of the database's schema version and did about it
    // (quill::DatabaseUpgrade): the steps it ran, the copy made before them.
    const quill::DatabaseUpgrade::Result &upgradeResult() const { return m_upgrade; }
    void SetGlobalInitError(bool value);
    bool GlobalInitError() const { return m_globalInitError; }

    // Hex MD5 digest (lower case) of the UTF-8 bytes of the text.
    static QString MD5(const QString &s);

    // The shared datasets (quill::DatasetCatalogue), by dataset or data-source name; the
    // lists lookups read; the analytical reports.
    quill::Dataset *dataset(QStringView name) const { return m_catalogue->dataset(name); }
    quill::Dataset *dataSource(QStringView name) const { return m_catalogue->dataSource(name); }
    QStringList datasetNames() const { return m_catalogue->datasetNames(); }
    quill::Dataset *lookupList(QStringView datasetName) { return m_catalogue->lookupList(datasetName); }
    quill::Dataset *lookupSource(QStringView dataSourceName)
    {
        return m_catalogue->lookupSource(dataSourceName);
    }
    quill::Dataset *lookupSourceAsRead(QStringView dataSourceName)
    {
        return m_catalogue->lookupSourceAsRead(dataSourceName);
    }
    quill::Dataset &tConfig() const { return m_catalogue->config(); }
    using Report = quill::DatasetCatalogue::Report;
    static QString ReportSql(Report report, bool byState, bool byPayState, bool withDeleted = false)
    {
        return quill::DatasetCatalogue::reportSql(report, byState, byPayState, withDeleted);
    }
    quill::Dataset &reportDataset(Report report) const { return m_catalogue->reportDataset(report); }
    void OpenReport(Report report, int stateId, int payStateId, const QDate &start, const QDate &end,
                    int firstRows = -1, bool withDeleted = false)
    {
        m_catalogue->openReport(report, stateId, payStateId, start, end, firstRows, withDeleted);
    }

    // POSTs an empty form to the address (http turned into https when isHttps) and hands the
    // answer's body, as UTF-8 text, to done; any failure (no network, 5 s without a
    // connection, 10 s without data, TLS or HTTP error) hands over an empty string. Never
    // blocks: done runs later, from the event loop. Certificates in the settings' CaFile are
    // trusted in addition to the system's.
    void DownloadString(const QString &FileURL, bool isHttps, std::function<void(const QString &)> done,
                        const QString &caFile = {});

    // "execute procedure", committed when it returns (the data module's Query).
    QVariantList ExecProc(const QString &name, const QVariantList &values = {});

    // Configuration store.
    QString GetConfigString(const QString &KeyName);
    double GetConfigFloat(const QString &KeyName);
    void SetConfigString(const QString &KeyName, const QString &Value);
    void SetConfigFloat(const QString &KeyName, double Value);

    static QString carriedScript(const QString &resource);

    // Backups (quill::backup): a verified copy of the database in BackupFolder, made off the
    // GUI thread; backupFinished follows in the GUI thread, and a copy that failed its check
    // is reported through the error display as well. StartBackup is refused (false) while one
    // runs, and refused with a message when the disk lacks room for the copy and its check.
    // BackupDaily starts one when the folder has no copy of today (never in debug mode).
    // In server mode the server makes the copy and streams it into BackupFolder.
    bool canBackup() const { return isConnected(); }
    bool StartBackup();
    bool isBackupRunning() const;
    void BackupDaily();
    // Replaces the database with a restored copy: the current database is first kept as a
    // verified copy, the chosen one is restored beside it and checked, then the data module
    // detaches (databaseReplacing lets the windows close first), puts it in place and attaches
    // again. Each step is refused up front, with a message, when its disk lacks room for what it
    // writes. Errors are shown; false leaves the current database attached as it was. In server
    // mode the checked copy is restored by the server over its database, which it refuses
    // while another workstation is attached.
    // Its long steps run off the GUI thread, which handles its events meanwhile (input excepted).
    // The chosen copy is checked first and must be this program's database with a user who
    // can log in; confirm, when given, is then asked with what the copy holds (the shop's name
    // and tax number, its users) and false leaves everything as it was, without a message.
    bool RestoreFromBackup(const QString &backupFile,
                           const std::function<bool(const QString &copyFacts)> &confirm = {});
    bool isRestoring() const { return m_restoring; }

    // Server mode: once the connection to the server was lost (the server restarted, the
    // network cut), attaches again with the same settings and the password kept for the run;
    // a password the server refuses now is asked for again through Options::password. Runs from
    // the event loop as soon as the loss is found, and again at each use of the database while
    // the server does not answer. What the windows hold stays (a card keeps what was typed),
    // statements are prepared anew as they are next used, and the lists on screen read their
    // rows anew. True when attached again.
    bool Reconnect();

signals:
    void reconnected();
    void backupFinished(const quill::backup::Result &result);
    void databaseReplacing();
    void databaseReplaced();

private:
    void DataModuleCreate();
    void DataModuleDestroy();
    bool buildDatabase();
    void attachServer();
    bool provisionServer(const quill::Database::Server &server);
    void attached();
    // After attach, before login: the missing upgrade steps run after a verified copy; a
    // database newer than the program, or a step that fails, ends the start (E1001 and why).
    bool upgradeSchema();
    // The steps of making the database (quill::Provisioning) over this module's connection and
    // scripts; told shows a result's message, keeps its cause for E1001, and says whether it
    // went through.
    quill::Provisioning provisioning();
    bool told(const quill::StepResult &result);
    int findConfigRow(const QString &key);

    Options m_options;
    TConnectionSettings m_connection;
    bool m_restoring = false;
    QString m_serverPassword; // server mode: the login, kept for the run for the server's backups
    quill::backup::Source backupSource() const;

    bool reattach();
    // After the shop's file failed to open with failure: the newest checked copy restored in
    // its place when the user agrees, the damaged file kept aside; true when attached again.
    bool restoreDamaged(const quill::DbError &failure);
    void connectionLost();
    bool m_reconnectQueued = false;
    bool m_debug = false;
    bool m_new = false;
    bool m_globalInitError = false;
    QString m_initErrorCause; // why provisioning stopped, told with the E1001 message
    std::unique_ptr<quill::DatasetCatalogue> m_catalogue;
    std::unique_ptr<quill::DatabaseCopies> m_copies;
    quill::DatabaseUpgrade::Result m_upgrade;
};

// The one data module of the running program.
extern TDataDM *DataDM;
