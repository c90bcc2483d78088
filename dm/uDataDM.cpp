#include "uDataDM.h"

#include "DatabaseUpgrade.h"

#include "DiskSpace.h"
#include "FbApi.h"
#include "LockFolder.h"
#include "uErrorDisplay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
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
#include <cstdio>
#include <exception>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

int CurrentUserID = 0;
QString CurrentUserName;
int CurrentRoleID = 0;
QString CurrentRoleName;

TDataDM *DataDM = nullptr;

namespace {

using quill::Database;
using quill::Dataset;
using quill::DbError;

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

QString withSlash(QString path)
{
    if (!path.endsWith(u'/'))
        path += u'/';
    return path;
}

// One entry of the catalogue of shared datasets.
struct DatasetEntry
{
    const char16_t *name;
    const char16_t *sql;
    const char16_t *dataSource; // may be empty
};

// The shared datasets the windows, cards and lookups bind to by name. Datasets whose
// procedures a database does not have simply fail to open, with the engine's message.
const DatasetEntry kCatalogue[] = {
    {u"spUsersOpen", u"select * from spUsersOpen", u""},
    {u"spUsersActiveSelect", u"select * from spUsersActiveSelect", u""},
    {u"spRolesOpen", u"select * from spRolesOpen", u"dsRolesOpen"},
    {u"spStatesOpen", u"select * from spStatesOpen", u"dsStatesOpen"},
    {u"spActionsOpen", u"select * from spActionsOpen", u"dsActionsOpen"},
    {u"spRightsOpen", u"select * from spRightsOpen", u"dsRightsOpen"},
    {u"spRolesActionsOpen", u"select * from spRolesActionsOpen(:ID_ROLE)", u""},
    {u"spRolesActionsEdit", u"select * from spRolesActionsOpen(:ID_ROLE)", u""},
    {u"spRolesActionsOpen2", u"select * from spRolesActionsOpen(:ID_ROLE)", u""},
    {u"tConfig", u"select * from spConfigOpen", u"dsConfig"},
    {u"spDiscountsOpen", u"select * from spDiscountsOpen", u"dsDiscountsOpen"},
    {u"spCustOpen",
     u"select * from spCustOpen(:F_CUSTNAME, :F_PHONE, :F_ADDRESS, :F_REG, :F_MODNAME, :F_MARK)",
     u"dsCustOpen"},
    {u"spCustOpen2", u"select * from spCustOpen2(:ID_CUST)", u""},
    {u"spCustDialog", u"select * from spCustDialog(:F_CUSTNAME, :F_PHONE, :F_ADDRESS)", u"dsCustDialog"},
    {u"spCustOrderOpen", u"select * from spCustOrderOpen(:IDCUST)", u"dsCustOrderOpen"},
    {u"spCustPayOpen", u"select * from spCustPayOpen(:IDCUST)", u"dsCustPayOpen"},
    {u"spRequisitsOpen", u"select * from spRequisitsOpen", u"dsRequisitsOpen"},
    {u"spMatOpen", u"select * from spMatOpen(:F_MATNAME, :F_CATEGORY, :F_ARTICUL, :F_SCODE)", u"dsMatOpen"},
    {u"spMatDialog", u"select * from spMatDialog(:F_MATNAME, :F_CATEGORY, :F_ARTICUL, :F_SCODE)",
     u"dsMatDialog"},
    {u"spCntryOpen", u"select * from spCntryOpen", u"dsCntryOpen"},
    {u"spProdOpen", u"select * from spProdOpen", u"dsProdOpen"},
    {u"spCmatOpen", u"select * from spCmatOpen", u"dsCmatOpen"},
    {u"spCServOpen", u"select * from spCServOpen", u"dsCServOpen"},
    {u"spServOpen", u"select * from spServOpen(:F_SERVNAME, :F_CATEGORY, :F_SERVART, :F_SERVCODE)",
     u"dsServOpen"},
    {u"spPosOpen", u"select * from spPosOpen", u"dsPosOpen"},
    {u"spEstatOpen", u"select * from spEstatOpen", u"dsEstatOpen"},
    {u"spEmplOpen", u"select * from spEmplOpen(:F_EMPLNAME, :F_POS, :F_ESTAT, :F_ADDRESS, :F_PHONES)",
     u"dsEmplOpen"},
    {u"spOTypeOpen", u"select * from spOTypeOpen", u"dsOTypeOpen"},
    {u"spStoreOpen",
     u"select * from spStoreOpen(:F_DATE_UP, :F_DATE_TO, :F_OTYPE, :F_ARTICUL, :F_CODE, :F_NAME, :F_IDCUST, "
     u":F_DEL)",
     u"dsStoreOpen"},
    {u"spStoreMatOpen", u"select * from spStoreMatOpen(:IDSTORE)", u"dsStoreMatOpen"},
    {u"spATypeOpen", u"select * from spATypeOpen", u"dsATypeOpen"},
    {u"spModelOpen", u"select * from spModOpen", u"dsModelOpen"},
    {u"spMarkOpen", u"select * from spMarkOpen", u"dsMarkOpen"},
    {u"spAYearOpen", u"select * from spYearOpen", u"dsAYearOpen"},
    {u"spAutoOpen",
     u"select * from spAutoOpen(:F_TYPE, :F_MODNAME, :F_MARK, :F_REG, :F_YEAR, :F_VIN, :F_DRIVE, :F_COLNAME, "
     u":F_DEL)",
     u"dsAutoOpen"},
    {u"spOrdersOpen",
     u"select * from spOrderOpen(:F_IDORDER, :F_DATE_UP, :F_DATE_TO, :F_IDOSTATE, :F_NUM, :F_IDCUST, :F_REG, "
     u":F_IDMARK, :F_IDMODEL, :F_DEL)",
     u"dsOrdersOpen"},
    {u"spOStateOpen", u"select * from spOStateOpen", u"dsOStateOpen"},
    {u"spOStateMain", u"select * from spOStateMain", u"dsOStateMain"},
    {u"spOrdPartsOpen", u"select * from spOrdPartsOpen(:IDORDER)", u"dsOrdPartsOpen"},
    {u"spPartsOpen", u"select * from spPartsOpen", u"dsPartsOpen"},
    {u"spOrdServOpen", u"select * from spOrdServOpen(:IDORDER)", u"dsOrdServOpen"},
    {u"spOrdMatOpen", u"select * from spOrdMatOpen(:IDORDER)", u"dsOrdMatOpen"},
    {u"spOrdMatServOpen", u"select * from spOrdMatServOpen(:IDORDER)", u""},
    {u"spPayTypeOpen", u"select * from spPTypeOpen", u"dsPayTypeOpen"},
    {u"spPurposeOpen", u"select * from spPurposeOpen(:IDPAYTYPE)", u"dsPurposeOpen"},
    {u"spPurposesOpen", u"select * from spPurposeOpen(:IDPAYTYPE)", u"dsPurposesOpen"},
    {u"spPayOpen",
     u"select * from spPayOpen(:F_DATE_UP, :F_DATE_TO, :F_PAYNUM, :F_PTYPE, :F_PURPOSE, :F_CUST, :F_OBJ, "
     u":F_SUMM, "
     u":F_NAL, :F_DEL)",
     u"dsPayOpen"},
    {u"spPayStateOpen", u"select * from spPayStateOpen", u"dsPayStateOpen"},
    {u"spPayStatusOpen", u"select * from spPayStatusOpen", u"dsPayStatusOpen"},
    {u"spObjectOpen", u"select * from spObjectOpen(:IDPAYTYPE, :IDCUST, :IDOBJ)", u"dsObjectOpen"},
    {u"spClientsOpen", u"select * from spClientsOpen(:IDPAYTYPE, :IDCUST, :IDOBJ)", u"dsClientsOpen"},
    {u"spNalOpen", u"select * from spNalOpen", u"dsNalOpen"},
    {u"spSalaryOpen", u"select * from spSalaryOpen(:F_DATE_UP, :F_DATE_TO, :F_EMPLNANE)", u"dsSalaryOpen"},
    {u"spSalaryMain", u"select * from spSalaryMain(:F_DATE_UP, :F_DATE_TO)", u"dsSalaryMain"},
};

// The report queries: head lines, the filter lines the refresh adds, the tail.
const char16_t *const kVipZakazHead[] = {u"SELECT *",
                                         u"FROM ORDERS O",
                                         u"LEFT JOIN CUST C ON O.IDCUST = C.ID",
                                         u"LEFT JOIN AUTO A ON O.IDAUTO = A.ID",
                                         u"LEFT JOIN MODEL M ON A.MODNAME = M.ID",
                                         u"LEFT JOIN PAYSTATE N ON O.PAYSTATE = N.ID",
                                         u"LEFT JOIN OSTATE D ON O.idstatus = D.ID"};
const char16_t *const kUslugHead[] = {u"SELECT A.servname,count(A.ID) as cnt,sum(D.summ) as sumprice",
                                      u"FROM ORDSERV D", u"LEFT JOIN ORDERS O ON O.ID = D.idorder",
                                      u"LEFT JOIN SERV A ON A.id=D.idserv"};
const char16_t *const kMaterialHead[] = {u"SELECT A.matname,sum(D.OCNT) as cnt,sum(D.summ) as sumprice",
                                         u"FROM ORDMAT D", u"LEFT JOIN ORDERS O ON O.ID = D.idorder",
                                         u"LEFT JOIN MAT A ON A.id=D.idmat"};

// The stock line dataset writes a posted row back through this procedure, with these
// fields in this order.
const char16_t kStoreMatWriter[] = u"spStoreMatEdit";
const char16_t *const kStoreMatFields[] = {u"ID",        u"NUM",       u"STATUS_LKP_PAYSTATUS_F_STATUS",
                                           u"MATNAME",   u"SYS_IDMAT", u"ARTICUL",
                                           u"SCODE",     u"QUANTITY",  u"PRICEBUY",
                                           u"PRICESELL", u"SUMMBUY",   u"SUMMSELL"};

} // namespace

bool IsDebugMode(const QStringList &arguments)
{
    // Plain ASCII upper-casing, as the command line is compared.
    return !arguments.isEmpty() && arguments.first().toLatin1().toUpper() == "DEBUG";
}

TDataDM::TDataDM(QObject *parent) : TDataDM(Options{}, parent) {}

TDataDM::TDataDM(const Options &options, QObject *parent) : QObject(parent), m_options(options)
{
    if (m_options.arguments.isEmpty() && QCoreApplication::instance())
        m_options.arguments = QCoreApplication::arguments().mid(1);
    if (m_options.programFolder.isEmpty() && QCoreApplication::instance())
        m_options.programFolder = QCoreApplication::applicationDirPath();
    createDatasets();
    DataModuleCreate();
}

TDataDM::~TDataDM()
{
    DataModuleDestroy();
}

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
    if (!(QDir::isAbsolutePath(xdg) || !qEnvironmentVariableIsEmpty("HOME")))
        return {};
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString TDataDM::programDataFolder(const QString &dataLocation)
{
    return withSlash(dataLocation) + QStringLiteral("Quillmoret/");
}

QString TDataDM::buildingFileName(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".new");
}

QString TDataDM::restoringFileName(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".restore");
}

void TDataDM::DataModuleCreate()
{
    // 1. Folders.
    const QString base = m_options.dataLocation.isEmpty() ? UserDataLocation() : m_options.dataLocation;
    m_debug = IsDebugMode(m_options.arguments);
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

    // The engine's lock files go to a folder of the program's own, shared by every instance on
    // the same data folder (so a second one is refused, not let in twice), off the data's disk.
    quill::lockfolder::setUp(UserIniFolder);
    // SIGTERM or Ctrl+C reaching the engine's own handler: the engine keeps its attachments
    // and the request goes the program's way (Options::engineSignal).
    quill::fb::installSignalHandler([hook = m_options.engineSignal] {
        if (hook)
            hook();
    });

    ScriptTables.setScript(carriedScript(QStringLiteral(":/db/schema.sql")), QStringLiteral("schema.sql"));
    ScriptProcedures.setScript(carriedScript(QStringLiteral(":/db/procedures.sql")),
                               QStringLiteral("procedures.sql"));
    ScriptUpdater.setScript(QString());

    // Server mode: the database is the server's; nothing of the local file applies.
    QString settingsError;
    if (!m_debug)
        m_connection = TConnectionSettings::read(UserIniFolder + QStringLiteral("quill.ini"), &settingsError);
    // A setting that cannot be read as written never falls back to the local file: a server
    // workstation would go on with a database of its own.
    if (!settingsError.isEmpty()) {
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
    if (!QFileInfo::exists(FullDBFileName)) {
        if (!buildDatabase())
            return;
        m_new = true;
    }

    // 4. Five immediate attempts; only the last failure reports.
    iRetry = 0;
    std::optional<DbError> failure;
    do {
        try {
            pFIBDatabaseMain.attach(FullDBFileName);
            ++iRetry;
        } catch (const DbError &e) {
            ++iRetry;
            failure = e;
            m_globalInitError = iRetry >= kConnectAttempts;
        }
    } while (!pFIBDatabaseMain.isAttached() && iRetry < kConnectAttempts);
    if (!pFIBDatabaseMain.isAttached()) {
        // A damaged file need not end the shop's day while a checked copy of it exists.
        if (!m_new && failure && !m_debug && restoreDamaged(*failure)) {
            m_globalInitError = false;
            attached();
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

void TDataDM::attached()
{
    if (m_options.engineAttached)
        m_options.engineAttached();
}

void TDataDM::attachServer()
{
    const std::optional<QString> password =
        m_options.password ? m_options.password(m_connection) : std::optional<QString>(QString());
    if (!password) {
        quill::errors::requestTermination(); // the user gave up at the password
        return;
    }
    const Database::Server server = m_connection.serverFor(*password);
    const QString where = serverName(m_connection);
    try {
        pFIBDatabaseMain.attach(server);
    } catch (const DbError &e) {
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
    m_serverPassword = *password;
    FullDBFileName = server.address();
    pFIBDatabaseMain.setConnectionLostHandler([this] { connectionLost(); });
    attached();
    if (!provisionServer(server)) {
        pFIBDatabaseMain.abandon();
        SetGlobalInitError(true);
        return;
    }
    upgradeSchema();
}

// A new database on the server is created empty by its administrator; the first workstation
// that finds it so runs the carried scripts. The marker row, locked by an attachment of its
// own for the whole run, keeps a second workstation waiting until the first is done; DONE
// says the scripts ran through.
bool TDataDM::provisionServer(const Database::Server &server)
{
    static const QString kMarker = QStringLiteral("QUILL_PROVISION");
    Database &db = pFIBDatabaseMain;
    try {
        // The program's statements are of dialect 1; a database of another one reads its dates otherwise.
        const int dialect =
            db.query(QStringLiteral("select mon$sql_dialect from mon$database")).value(0).value(0).toInt();
        if (dialect != int(Database::kDialect)) {
            quill::errors::showError(
                QStringLiteral("База данных «%1» на сервере создана с диалектом SQL %2; программа "
                               "работает только с базой диалекта %3.")
                    .arg(m_connection.database)
                    .arg(dialect)
                    .arg(Database::kDialect));
            return false;
        }
        const auto relations = [&](const QString &sql) {
            return db.query(sql, {kMarker}).value(0).value(0).toInt();
        };
        if (relations(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ?")) ==
            0) {
            // Tables of a database made elsewhere (a file moved to the server): not ours to build.
            if (relations(QStringLiteral(
                    "select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                    "and rdb$relation_name <> ?")) > 0)
                return true;
            // Two workstations may get here at once: the second one's refusals are expected.
            for (const QString &sql :
                 {QStringLiteral("create table QUILL_PROVISION (ID integer not null primary key, "
                                 "DONE smallint default 0 not null)"),
                  QStringLiteral("insert into QUILL_PROVISION (ID, DONE) select 1, 0 from rdb$database "
                                 "where not exists (select * from QUILL_PROVISION)")}) {
                try {
                    db.execute(sql);
                } catch (const DbError &) {
                    db.rollback();
                }
            }
        }

        Database lock;
        lock.attach(server);
        QDeadlineTimer deadline(std::chrono::minutes(10));
        for (;;) {
            try {
                lock.statement(QStringLiteral("update QUILL_PROVISION set DONE = DONE where ID = 1"))
                    .execute({});
                break;
            } catch (const DbError &e) {
                // Another workstation holds the row while it builds the database: wait for it.
                if (!quill::errors::isRecordConflict(e) || deadline.hasExpired())
                    throw;
                lock.rollback();
            }
        }
        const bool done = lock.query(QStringLiteral("select DONE from QUILL_PROVISION where ID = 1"))
                              .value(0)
                              .value(0)
                              .toInt() != 0;
        if (!done) {
            m_new = true;
            if (!UpdateDatabase()) {
                lock.abandon();
                quill::errors::showError(
                    QStringLiteral("Не удалось создать таблицы и процедуры в базе данных на сервере. "
                                   "Пересоздайте пустую базу данных и запустите программу снова."));
                return false;
            }
            lock.statement(QStringLiteral("update QUILL_PROVISION set DONE = 1 where ID = 1")).execute({});
        }
        lock.detach();
        return true;
    } catch (const DbError &e) {
        quill::errors::showError(e.message());
        return false;
    }
}

bool TDataDM::buildDatabase()
{
    const QString building = buildingFileName(FullDBFileName);
    // What a start that was cut off left behind is never complete: begin again.
    QFile::remove(building);
    try {
        QDir().mkpath(UserDataFolder);
        // Provisioning writes hundreds of objects; forced writes go on once it is done.
        Database::createFile(building, Database::CreateOptions{false});
    } catch (const DbError &e) {
        quill::errors::showError(e.message());
        SetGlobalInitError(true);
        return false;
    }

    bool ok = false;
    try {
        pFIBDatabaseMain.attach(building);
        attached();
        ok = UpdateDatabase();
        pFIBDatabaseMain.detach();
        if (ok && m_options.forcedWrites)
            Database::setForcedWrites(building, true);
        if (ok)
            ok = moveIntoPlace(building, FullDBFileName);
    } catch (const DbError &e) {
        // A script's own failure has no message (E1001 follows); the engine's other refusals do.
        quill::errors::showError(e.message());
        ok = false;
    }
    if (!ok) {
        pFIBDatabaseMain.abandon();
        QFile::remove(building);
        SetGlobalInitError(true);
    }
    return ok;
}

bool TDataDM::moveIntoPlace(const QString &from, const QString &to, bool replace)
{
    // Contents on disk before the name, the name on disk before the file is used: a power
    // cut leaves either no database or a complete one (the old or the new when replacing:
    // rename(2) swaps the name in one step). QFile::rename never replaces a file.
    bool synced = false;
    {
        QFile file(from);
        synced = file.open(QIODevice::ReadWrite) && ::fsync(file.handle()) == 0;
    }
    const bool moved = synced && (replace ? ::rename(QFile::encodeName(from).constData(),
                                                     QFile::encodeName(to).constData()) == 0
                                          : QFile::rename(from, to));
    if (!moved) {
        quill::errors::showError(
            QStringLiteral("Не удалось сохранить новую базу данных под именем %1").arg(to));
        return false;
    }
    const int folder =
        ::open(QFile::encodeName(QFileInfo(to).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return true;
}

void TDataDM::DataModuleDestroy()
{
    m_backup.reset(); // waits for a backup that still runs
    if (!pFIBDatabaseMain.isAttached())
        return;
    for (auto &ds : m_datasets)
        ds->close();
    try {
        pFIBDatabaseMain.detach();
    } catch (const DbError &e) {
        quill::errors::showError(e.message());
    }
}

bool TDataDM::isBackupRunning() const
{
    return m_backup && m_backup->isRunning();
}

qint64 TDataDM::databaseBytes()
{
    return pFIBDatabaseMain.query(QStringLiteral("select mon$page_size * mon$pages from mon$database"))
        .value(0)
        .value(0)
        .toLongLong();
}

bool TDataDM::StartBackup()
{
    if (!canBackup() || isBackupRunning())
        return false;
    if (!quill::errors::guard([&] {
            quill::disk::requireSpace(
                {{BackupFolder, quill::backup::bytesForCopy(databaseBytes(), BackupFolder)}},
                QStringLiteral("резервной копии базы данных"));
        }))
        return false;
    if (!m_backup) {
        m_backup = std::make_unique<quill::backup::BackupTask>(backupSource(), BackupFolder);
        connect(m_backup.get(), &quill::backup::BackupTask::finished, this,
                [this](const quill::backup::Result &result) {
                    if (!result.ok)
                        quill::errors::showError(result.message);
                    emit backupFinished(result);
                });
    }
    m_backup->start(QDateTime::currentDateTime());
    return true;
}

void TDataDM::BackupDaily()
{
    if (m_debug || !canBackup() || isBackupRunning())
        return;
    // A copy the last run was making when it ended goes; it never counts as a copy.
    quill::backup::removeUnfinishedCopies(BackupFolder);
    if (quill::backup::needsCopyFor(quill::backup::copiesIn(BackupFolder), QDate::currentDate()))
        StartBackup();
}

namespace {

// Runs work on a thread of its own while this thread goes on handling its events (windows
// repaint; blocking input is the caller's part), and returns once the work has ended; what it
// threw is thrown here. Where this thread's event loops were told to end, it simply waits.
template <class Work> void runAside(Work work)
{
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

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

bool TDataDM::restoreDamaged(const DbError &failure)
{
    if (!failure.isDamage())
        return false;
    const QStringList copies = quill::backup::copiesIn(BackupFolder);
    if (copies.isEmpty())
        return false;
    const QString newest = QDir(BackupFolder).filePath(copies.first());
    const QString when =
        quill::backup::momentOf(copies.first())->toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    const QString aside = FullDBFileName + QStringLiteral(".damaged-") +
                          QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss");
    const QString cause =
        QStringLiteral("Файл базы данных поврежден: %1\r\nПоследняя проверенная резервная копия: "
                       "%2 от %3.")
            .arg(failure.message(), QDir::toNativeSeparators(newest), when);
    m_initErrorCause = cause;
    if (!m_options.confirmRestore ||
        !m_options.confirmRestore(cause + QStringLiteral("\r\n\r\nВосстановить базу данных из этой копии? "
                                                         "Поврежденный файл будет сохранен как %1.")
                                              .arg(QDir::toNativeSeparators(aside))))
        return false;

    // The copy is restored and checked beside the file first; the damaged file goes aside only
    // once the restored one can take its place.
    const QString beside = restoringFileName(FullDBFileName);
    try {
        QFile::remove(beside);
        runAside([&] { quill::backup::restoreChecked(newest, beside, m_options.forcedWrites); });
    } catch (const DbError &e) {
        QFile::remove(beside);
        m_initErrorCause = cause + QStringLiteral("\r\nКопию восстановить не удалось: ") + e.message();
        return false;
    }
    // The damaged file takes its second name first (a link: no copy, nothing moved), then the
    // restored one replaces the name in one step, so a crash at any moment leaves a database
    // under the shop's name: the damaged one or the restored one.
    if (::link(QFile::encodeName(FullDBFileName).constData(), QFile::encodeName(aside).constData()) != 0) {
        QFile::remove(beside);
        m_initErrorCause = cause + QStringLiteral("\r\nНе удалось сохранить поврежденный файл как ") + aside;
        return false;
    }
    if (!moveIntoPlace(beside, FullDBFileName, true)) {
        QFile::remove(aside);
        return false;
    }
    try {
        pFIBDatabaseMain.attach(FullDBFileName);
    } catch (const DbError &e) {
        m_initErrorCause = cause + QStringLiteral("\r\n") + e.message();
        return false;
    }
    m_initErrorCause.clear();
    quill::errors::show(
        quill::errors::Severity::Error,
        QStringLiteral("База данных восстановлена из резервной копии от %1. Поврежденный файл "
                       "сохранен как %2.")
            .arg(when, QDir::toNativeSeparators(aside)),
        QStringLiteral("Восстановление базы данных"));
    return true;
}

QString TDataDM::describeCopy(const QString &restoredFile)
{
    quill::Database copy;
    copy.attach(restoredFile);
    const auto count = [&](const QString &sql) { return copy.query(sql).value(0).value(0).toInt(); };
    // The tables and the procedure the program cannot start without.
    const int ours =
        count(QStringLiteral(
            "select count(*) from rdb$relations where rdb$relation_name in "
            "('CONFIG', 'USERS', 'ROLES', 'ROLES_ACTIONS', 'CUST', 'AUTO', 'ORDERS', 'PAY')")) +
        count(QStringLiteral("select count(*) from rdb$procedures where rdb$procedure_name = 'SPGETRIGHTS'"));
    if (ours < 9)
        throw DbError(DbError::Kind::Usage,
                      QStringLiteral("Копия не является базой данных этой программы: в ней нет ее таблиц."),
                      restoredFile);
    // The login offers the active users and the administrator whatever his state.
    const int users = count(QStringLiteral("select count(*) from USERS where STATE = 1 or ID = 1"));
    if (users == 0)
        throw DbError(DbError::Kind::Usage,
                      QStringLiteral("В копии нет ни одного пользователя, который может войти в программу."),
                      restoredFile);
    // A copy a newer program made cannot be opened by this one once in place.
    const int version = quill::DatabaseUpgrade::versionOf(copy);
    const int known = int(quill::DatabaseUpgrade::carriedSteps().size());
    if (version > known)
        throw DbError(DbError::Kind::Usage,
                      QStringLiteral("Копия сделана более новой версией программы (версия базы данных %1, "
                                     "эта программа знает версии до %2). Обновите программу.")
                          .arg(version)
                          .arg(known),
                      restoredFile);
    const QVariantList shop =
        copy.query(QStringLiteral("select CUSTNAME, INN from CUST where ID = 1")).value(0);
    copy.detach();
    return QStringLiteral("Организация: %1\r\nИНН: %2\r\nПользователей, которые могут войти: %3\r\n"
                          "Версия базы данных: %4%5")
        .arg(shop.value(0).toString().trimmed().isEmpty() ? QStringLiteral("(не указана)")
                                                          : shop.value(0).toString(),
             shop.value(1).toString().trimmed().isEmpty() ? QStringLiteral("(не указан)")
                                                          : shop.value(1).toString())
        .arg(users)
        .arg(version)
        .arg(version < known ? QStringLiteral(" (будет обновлена до %1)").arg(known) : QString());
}

void TDataDM::connectionLost()
{
    // Told from inside the failing call: the attach waits for the event loop.
    if (m_reconnectQueued)
        return;
    m_reconnectQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_reconnectQueued = false;
            Reconnect();
        },
        Qt::QueuedConnection);
}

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
            const std::optional<QString> password =
                m_options.password ? m_options.password(m_connection) : std::optional<QString>();
            if (!password) {
                quill::errors::showError(
                    QStringLiteral("Без пароля связь с сервером базы данных %1 не восстановлена; программа "
                                   "спросит его снова при следующем обращении к базе данных.")
                        .arg(serverName(m_connection)));
                return false;
            }
            m_serverPassword = *password;
            asked = true;
        }
    }
    if (asked && m_options.passwordChecked)
        m_options.passwordChecked(m_connection, true);
    attached();
    quill::errors::listsStale();
    emit reconnected();
    return true;
}

bool TDataDM::RestoreFromBackup(const QString &backupFile,
                                const std::function<bool(const QString &)> &confirm)
{
    if (!canBackup() || m_restoring)
        return false;
    // The room the steps take, each checked before it starts: the copy of the database as it
    // stands, then the database restored from the chosen copy (beside the database, or, for
    // a server, in a scratch file of the check).
    qint64 size = 0;
    const QString restoredIn = m_connection.server ? BackupFolder : UserDataFolder;
    const auto roomToRestore = [&] {
        return quill::errors::guard([&] {
            quill::disk::requireSpace({{restoredIn, quill::backup::bytesForRestore(size, backupFile)}},
                                      QStringLiteral("восстановления базы данных из копии"));
        });
    };
    const auto roomToKeepCurrent = [&] {
        return quill::errors::guard([&] {
            quill::disk::requireSpace({{BackupFolder, quill::backup::bytesForCopy(size, BackupFolder)}},
                                      QStringLiteral("резервной копии текущей базы данных"));
        });
    };
    if (!quill::errors::guard([&] { size = databaseBytes(); }) || !roomToKeepCurrent() || !roomToRestore())
        return false;
    m_restoring = true;
    const auto restoringEnds = qScopeGuard([this] { m_restoring = false; });
    const quill::backup::Source source = backupSource();
    const auto fail = [&](const QString &why) {
        quill::errors::showError(QStringLiteral("Не удалось восстановить базу данных из копии %1.\r\n%2")
                                     .arg(QDir::toNativeSeparators(backupFile), why));
        return false;
    };

    // The long steps (copies, checks, the server's restore) run aside, so the windows stay
    // drawn meanwhile. The chosen copy is checked before anything is touched: restored in a
    // scratch file (the server restores it itself later), or beside the database file, to be
    // put in its place; it must be a database of this program that somebody can log in to.
    const QString beside = source.isServer() ? QString() : restoringFileName(FullDBFileName);
    const auto removeBeside = [&] {
        if (!beside.isEmpty())
            QFile::remove(beside);
    };
    quill::backup::RowCounts counted;
    QString facts;
    try {
        runAside([&] {
            if (source.isServer()) {
                counted = quill::backup::verifyBackup(
                    backupFile, std::nullopt, BackupFolder,
                    [&](const QString &restored) { facts = describeCopy(restored); });
            } else {
                QFile::remove(beside);
                quill::backup::restoreChecked(backupFile, beside, true);
                facts = describeCopy(beside);
            }
        });
    } catch (const DbError &e) {
        removeBeside();
        return fail(e.message());
    }
    if (confirm && !confirm(facts)) {
        removeBeside();
        return false;
    }

    // The database as it stands is kept first; without that copy nothing is replaced. It lets
    // no copy expire: the one chosen may be an older copy of today. The checked copy beside
    // the database has taken its room: the copy's is looked at again.
    if (!roomToKeepCurrent()) {
        removeBeside();
        return false;
    }
    quill::backup::Result kept;
    runAside([&] {
        if (m_backup)
            m_backup->wait();
        kept =
            quill::backup::makeVerifiedBackup(source, BackupFolder, QDateTime::currentDateTime(), {}, false);
    });
    if (!kept.ok) {
        removeBeside();
        quill::errors::showError(kept.message);
        return false;
    }

    emit databaseReplacing();
    for (auto &ds : m_datasets)
        ds->unprepare();
    try {
        pFIBDatabaseMain.detach();
    } catch (const DbError &e) {
        removeBeside();
        quill::errors::showError(e.message());
        return false;
    }

    bool replaced = true;
    if (source.isServer()) {
        try {
            runAside([&] { quill::backup::restoreToServer(backupFile, source); });
        } catch (const DbError &e) {
            replaced = false;
            // The server would not drop its database: another attachment holds it.
            const QString why =
                e.isDatabaseInUse()
                    ? QStringLiteral("База данных на сервере используется: программа открыта на "
                                     "других рабочих местах. Закройте ее там и повторите.")
                    : e.message() + QStringLiteral("\r\nЕсли программа открыта на других "
                                                   "рабочих местах, закройте ее там и повторите.");
            fail(why + QStringLiteral("\r\nПрежняя база данных сохранена в копии %1.")
                           .arg(QFileInfo(kept.file).fileName()));
        }
    } else {
        replaced = moveIntoPlace(beside, FullDBFileName, true);
        if (!replaced)
            removeBeside();
    }
    if (!reattach())
        return false;
    // A copy made before an upgrade is of an older version.
    if (!upgradeSchema())
        return false;
    if (replaced && source.isServer()) {
        // What the server holds now is what was checked here.
        try {
            quill::backup::checkRows(counted, quill::backup::countRows(pFIBDatabaseMain), backupFile);
        } catch (const DbError &e) {
            replaced = fail(e.message());
        }
    }
    emit databaseReplaced();
    return replaced;
}

bool TDataDM::UpdateDatabase()
{
    // A file beside the program replaces the carried script. A script that cannot be read
    // or stops at a statement ends the provisioning; why is told with the E1001 message.
    const QDir folder(m_options.programFolder);
    auto fileBeside = [&](const char16_t *name) {
        const QString path = folder.filePath(QString::fromUtf16(name));
        return !m_options.programFolder.isEmpty() && QFileInfo::exists(path) ? path : QString();
    };
    auto run = [&](quill::ScriptRunner &runner, const QString &overridePath) {
        if (!overridePath.isEmpty() && !runner.loadFile(overridePath)) {
            m_initErrorCause = QStringLiteral("Не удалось прочитать файл «%1».").arg(runner.source());
            return false;
        }
        if (runner.execute())
            return true;
        m_initErrorCause = runner.failureText();
        return false;
    };

    m_initErrorCause.clear();
    if (!run(ScriptTables, fileBeside(u"script_tab.txt")))
        return false;
    if (!run(ScriptProcedures, fileBeside(u"script_proc.txt")))
        return false;
    // The updater carries no script: without its file it does not run at all.
    const QString update = fileBeside(u"script_update.txt");
    if (!update.isEmpty() && !run(ScriptUpdater, update))
        return false;
    // The carried scripts build the newest schema the program knows.
    try {
        quill::DatabaseUpgrade(pFIBDatabaseMain).stamp();
    } catch (const DbError &e) {
        m_initErrorCause = e.message();
        return false;
    }
    return true;
}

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

void TDataDM::createDatasets()
{
    for (const DatasetEntry &entry : kCatalogue) {
        Dataset *ds = addDataset(QString::fromUtf16(entry.name), QString::fromUtf16(entry.sql),
                                 QString::fromUtf16(entry.dataSource));
        if (ds->name() == u"tConfig")
            m_tConfig = ds;
    }

    addDataset(QStringLiteral("dbOtchetVipZakaz"), ReportSql(Report::VipZakaz, false, false),
               QStringLiteral("dsOtchetVipZakaz"));
    addDataset(QStringLiteral("dbOtchetUslug"), ReportSql(Report::Uslug, false, false),
               QStringLiteral("dsOtchetUslug"));
    addDataset(QStringLiteral("dbOtchetMaterial"), ReportSql(Report::Material, false, false),
               QStringLiteral("dsOtchetMaterial"));
    // What is still to be paid for an order: its sum less what was paid (nothing paid: 0).
    reportDataset(Report::VipZakaz)
        .addCalculatedField(QStringLiteral("sumOplata"), QMetaType::fromType<double>(),
                            [](const Dataset &ds) {
                                const int order = ds.fieldIndex(u"SUMORDER");
                                const int paid = ds.fieldIndex(u"SUMPAY");
                                return [order, paid](const QVariant *row) -> QVariant {
                                    if (order < 0 || row[order].isNull())
                                        return QVariant(QMetaType::fromType<double>());
                                    return row[order].toDouble() - (paid < 0 ? 0.0 : row[paid].toDouble());
                                };
                            });

    QStringList fields;
    for (const char16_t *f : kStoreMatFields)
        fields.append(QString::fromUtf16(f));
    dataset(u"spStoreMatOpen")
        ->setWriteBack(QString::fromUtf16(kStoreMatWriter), fields, [this](Dataset &ds) {
            if (ds.value(u"SYS_IDMAT").isNull())
                ds.setValue(u"SYS_IDMAT", MatID);
        });
}

QString TDataDM::ReportSql(Report report, bool byState, bool byPayState)
{
    QStringList lines;
    auto add = [&](const auto &head) {
        for (const char16_t *line : head)
            lines.append(QString::fromUtf16(line));
    };
    switch (report) {
    case Report::VipZakaz:
        add(kVipZakazHead);
        break;
    case Report::Uslug:
        add(kUslugHead);
        break;
    case Report::Material:
        add(kMaterialHead);
        break;
    }
    lines.append(QStringLiteral("where"));
    if (byState)
        lines.append(QStringLiteral("idstatus=:idstatus and"));
    if (byPayState)
        lines.append(QStringLiteral("paystate=:paystate and"));
    lines.append(QStringLiteral("(create_date>=:dtstart and create_date<=:dtend)"));
    if (report == Report::Uslug)
        lines.append(QStringLiteral("GROUP BY A.servname,A.ID"));
    else if (report == Report::Material)
        lines.append(QStringLiteral("GROUP BY A.matname,A.ID"));
    return lines.join(u'\n');
}

Dataset &TDataDM::reportDataset(Report report) const
{
    switch (report) {
    case Report::VipZakaz:
        return *dataset(u"dbOtchetVipZakaz");
    case Report::Uslug:
        return *dataset(u"dbOtchetUslug");
    case Report::Material:
        break;
    }
    return *dataset(u"dbOtchetMaterial");
}

void TDataDM::OpenReport(Report report, int stateId, int payStateId, const QDate &start, const QDate &end,
                         int firstRows)
{
    Dataset &ds = reportDataset(report);
    const QString sql = ReportSql(report, stateId != 0, payStateId != 0);
    if (ds.selectSql() != sql)
        ds.setSelectSql(sql);
    if (stateId != 0)
        ds.setParam(QStringLiteral("idstatus"), stateId);
    if (payStateId != 0)
        ds.setParam(QStringLiteral("paystate"), payStateId);
    ds.setParam(QStringLiteral("dtstart"), start.startOfDay());
    ds.setParam(QStringLiteral("dtend"), end.addDays(1).startOfDay());
    ds.open(firstRows);
}

Dataset *TDataDM::addDataset(const QString &name, const QString &sql, const QString &dataSource)
{
    auto ds = std::make_unique<Dataset>(pFIBDatabaseMain, name, sql);
    ds->setObjectName(name);
    Dataset *raw = ds.get();
    m_datasets.push_back(std::move(ds));
    m_byName.insert(name.toUpper(), raw);
    if (!dataSource.isEmpty())
        m_byDataSource.insert(dataSource.toUpper(), raw);
    return raw;
}

Dataset *TDataDM::dataset(QStringView name) const
{
    return m_byName.value(name.toString().toUpper());
}

Dataset *TDataDM::dataSource(QStringView name) const
{
    return m_byDataSource.value(name.toString().toUpper());
}

QStringList TDataDM::datasetNames() const
{
    QStringList out;
    for (const auto &ds : m_datasets)
        if (m_byName.value(ds->name().toUpper()) == ds.get()) // not a lookup twin
            out.append(ds->name());
    return out;
}

Dataset *TDataDM::lookupList(QStringView datasetName)
{
    Dataset *shared = dataset(datasetName);
    return shared ? lookupOf(shared) : nullptr;
}

Dataset *TDataDM::lookupSource(QStringView dataSourceName)
{
    Dataset *shared = dataSource(dataSourceName);
    return shared ? lookupOf(shared) : nullptr;
}

Dataset *TDataDM::lookupOf(Dataset *shared)
{
    const QStringList &params = shared->paramNames();
    const bool filtered = std::any_of(params.begin(), params.end(), [](const QString &p) {
        return p.startsWith(u"F_", Qt::CaseInsensitive);
    });
    if (!filtered)
        return shared;
    auto it = m_lookupTwins.find(shared);
    if (it == m_lookupTwins.end()) {
        auto twin = std::make_unique<Dataset>(pFIBDatabaseMain, shared->name(), shared->selectSql());
        twin->setObjectName(shared->name() + QStringLiteral("Lookup"));
        it = m_lookupTwins.insert(shared, {twin.get(), true});
        m_datasets.push_back(std::move(twin));
        connect(shared, &Dataset::opened, this, [this, shared] { m_lookupTwins[shared].stale = true; });
    }
    if (it->stale || !it->list->isOpen()) {
        it->list->close();
        it->list->open(); // its parameters are never set: every filter NULL
        it->stale = false;
    }
    return it->list;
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
    connect(connectTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::metaDataChanged, connectTimer, &QTimer::stop);
    connectTimer->start(5000);
    connect(reply, &QNetworkReply::finished, this, [network, reply, done] {
        reply->deleteLater();
        network->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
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

QString TDataDM::GetConfigString(const QString &KeyName)
{
    const int row = findConfigRow(KeyName);
    return row < 0 ? QString() : tConfig().value(row, tConfig().fieldIndex(u"PVALUE")).toString();
}

double TDataDM::GetConfigFloat(const QString &KeyName)
{
    const int row = findConfigRow(KeyName);
    if (row < 0)
        return 0;
    const QString text = tConfig().value(row, tConfig().fieldIndex(u"PVALUE")).toString();
    // Written with ".", but a value typed under a locale with a decimal comma reads too.
    QString normal = text.trimmed();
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
    const QVariant oldId =
        row < 0 ? QVariant(QMetaType::fromType<int>()) : tConfig().value(row, tConfig().fieldIndex(u"ID"));
    ExecProc(QStringLiteral("spConfigEdit"), {oldId, KeyName, Value});
    tConfig().close();
    tConfig().open();
    if (findConfigRow(KeyName) < 0)
        throw DbError(DbError::Kind::Value, kConfigWriteFailed);
}

void TDataDM::SetConfigFloat(const QString &KeyName, double Value)
{
    SetConfigString(KeyName, QString::number(Value, 'g', QLocale::FloatingPointShortest));
}
