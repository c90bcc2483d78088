#include "Backup.h"

#include "Database.h"
#include "DbError.h"
#include "FbApi.h"
#include "Services.h"

#include <ibase.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quill::backup {

using namespace Firebird;

namespace {

const QString kPrefix = QStringLiteral("quillmoret-");
const QString kSuffix = QStringLiteral(".fbk");
const QString kMomentFormat = QStringLiteral("yyyyMMdd-HHmmss");
// A copy being made and checked: hidden, and of no copy's name form until it has passed.
const QString kUnfinishedPrefix = QStringLiteral(".");
const QString kUnfinishedSuffix = QStringLiteral(".part");

// Table names as the engine writes them in its backup and restore output, and in the
// metadata; anything else is not a plain table name of ours and is never put into a select.
const QRegularExpression kTableName(QStringLiteral("^[A-Z][A-Z0-9_$]*$"));

// The rows per table a verbose backup or restore reports: "...data for table NAME" followed
// by "N records written" / "N records restored" (the last number before the next table).
RowCounts parseCounts(const QStringList &lines, const char *verb)
{
    static const QRegularExpression table(QStringLiteral("data for table (\\S+)"));
    const QRegularExpression records(QStringLiteral("(\\d+) records %1").arg(QString::fromLatin1(verb)));
    RowCounts counts;
    QString current;
    for (const QString &line : lines) {
        if (const auto m = table.match(line); m.hasMatch()) {
            current = m.captured(1);
            // Starting at 0 keeps a table in the result even when no records line follows it.
            counts.insert(current, 0);
        } else if (const auto r = records.match(line); r.hasMatch() && !current.isEmpty()) {
            // Assigned, not added, because the numbers are running totals: lines with 10000, 20000
            // and 20123 for one table give 20123. A records line before the first table name is
            // ignored.
            counts[current] = r.captured(1).toLongLong();
        }
    }
    return counts;
}

QByteArray startBlock(unsigned char action, const QString &database, const QString &file, bool restore,
                      bool verbose = true, int options = isc_spb_res_create)
{
    fb::Status st;
    fb::Ref<IXpbBuilder> b(fb::util()->getXpbBuilder(st.get(), IXpbBuilder::SPB_START, nullptr, 0));
    b->insertTag(st.get(), action);
    b->insertString(st.get(), isc_spb_dbname, database.toUtf8().constData());
    b->insertString(st.get(), isc_spb_bkp_file, file.toUtf8().constData());
    if (verbose)
        b->insertTag(st.get(), isc_spb_verbose);
    if (restore)
        b->insertInt(st.get(), isc_spb_options, options);
    return fb::bufferOf(b.get(), st);
}

DbError checkFailed(const QString &text, const QString &context = {})
{
    return DbError(DbError::Kind::Usage, text, context);
}

QString describe(const RowCounts &counts)
{
    QStringList parts;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        parts.append(it.key() + u'=' + QString::number(it.value()));
    return parts.join(QStringLiteral(", "));
}

// The file's data, or a folder's entries, on the disk before the call returns.
bool syncToDisk(const QString &path, bool folder)
{
    const int fd = ::open(QFile::encodeName(path).constData(), folder ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QString fileNameFor(const QDateTime &moment)
{
    return kPrefix + moment.toString(kMomentFormat) + kSuffix;
}

std::optional<QDateTime> momentOf(const QString &fileName)
{
    if (!fileName.startsWith(kPrefix) || !fileName.endsWith(kSuffix) ||
        fileName.size() != kPrefix.size() + kMomentFormat.size() + kSuffix.size())
        return std::nullopt;
    const QDateTime moment =
        QDateTime::fromString(fileName.mid(kPrefix.size(), kMomentFormat.size()), kMomentFormat);
    // A name of the right shape can still hold an impossible date, such as 20240231. It does not
    // count as a copy, so it is neither listed nor expired.
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

// Walks the copies from newest to oldest, so the first one met for a day or a month is its newest.
// A copy stays when it opens a new day while fewer than 14 days are taken, or a new month while
// fewer than 12 are; otherwise it expires.
QStringList expiredCopies(const QStringList &fileNames, const QDate &today)
{
    struct Copy
    {
        QDateTime moment;
        QString name;
    };
    std::vector<Copy> copies;
    for (const QString &name : fileNames)
        if (const auto moment = momentOf(name); moment && moment->date() <= today)
            copies.push_back({*moment, name});
    std::sort(copies.begin(), copies.end(), [](const Copy &a, const Copy &b) {
        return a.moment != b.moment ? a.moment > b.moment : a.name > b.name;
    });

    QSet<QDate> days;
    QSet<int> months;
    QStringList expired;
    for (const Copy &c : copies) {
        const QDate day = c.moment.date();
        // Numbers the months across years, so the same month of two years stays apart: December
        // 2024 gives 24300 and January 2025 gives 24301.
        const int month = day.year() * 12 + day.month();
        bool keep = false;
        // With copies of one day at 09:00 and 18:00, the 18:00 one comes first and takes the day;
        // the 09:00 one then finds day and month taken and expires.
        if (!days.contains(day) && days.size() < kDailyCopies) {
            days.insert(day);
            keep = true;
        }
        // Tested for daily copies too, so a copy kept for its day also takes its month. Once the
        // days are used up, this rule alone can keep an older copy.
        if (!months.contains(month) && months.size() < kMonthlyCopies) {
            months.insert(month);
            keep = true;
        }
        // A day or month seen already has its newest copy kept.
        days.insert(day);
        months.insert(month);
        if (!keep)
            expired.append(c.name);
    }
    return expired;
}

bool needsCopyFor(const QStringList &fileNames, const QDate &day)
{
    // Any hour of the day counts, names of other forms are passed over, and an empty list gives
    // true.
    return std::none_of(fileNames.begin(), fileNames.end(), [&](const QString &name) {
        const auto moment = momentOf(name);
        return moment && moment->date() == day;
    });
}

QString unfinishedNameFor(const QString &fileName)
{
    return kUnfinishedPrefix + fileName + kUnfinishedSuffix;
}

namespace {

const QString kCheckFolders = QStringLiteral(".verify-*");

// The scratch folders of checks cut off in a folder (each with a database as large as the one
// copied), removed; returns their names.
QStringList removeStaleChecks(const QString &folder)
{
    QStringList removed;
    QDir dir(folder);
    for (const QString &stale : dir.entryList({kCheckFolders}, QDir::Dirs | QDir::Hidden))
        if (QDir(dir.filePath(stale)).removeRecursively())
            removed.append(stale);
    return removed;
}

} // namespace

QStringList removeUnfinishedCopies(const QString &folder)
{
    QStringList removed;
    QDir dir(folder);
    const QStringList left = dir.entryList({kUnfinishedPrefix + kPrefix + u'*' + kSuffix + kUnfinishedSuffix},
                                           QDir::Files | QDir::Hidden);
    for (const QString &name : left)
        if (dir.remove(name))
            removed.append(name);
    // A copy killed while it was checked leaves its check's scratch database too; no check runs
    // again before the next copy, which may be days away.
    removed += removeStaleChecks(folder);
    return removed;
}

QStringList copiesIn(const QString &folder)
{
    QStringList names;
    // The wildcard only narrows the listing; momentOf then drops names that match it without
    // holding a valid moment. A folder that does not exist gives an empty list.
    const QStringList all = QDir(folder).entryList({kPrefix + u'*' + kSuffix}, QDir::Files);
    for (const QString &name : all)
        if (momentOf(name))
            names.append(name);
    std::sort(names.begin(), names.end(), std::greater<>());
    return names;
}

qint64 bytesForCopy(qint64 databaseBytes, const QString &folder)
{
    const QStringList copies = copiesIn(folder);
    const qint64 copy =
        copies.isEmpty() ? databaseBytes : QFileInfo(QDir(folder).filePath(copies.first())).size() * 5 / 4;
    return copy + databaseBytes;
}

qint64 bytesForRestore(qint64 databaseBytes, const QString &backupFile)
{
    return std::max(databaseBytes, 2 * QFileInfo(backupFile).size());
}

RowCounts backupDatabase(const QString &database, const QString &backupFile)
{
    const QString context = QStringLiteral("backup %1").arg(database);
    if (QFileInfo::exists(backupFile))
        throw checkFailed(QStringLiteral("Файл резервной копии уже существует: %1").arg(backupFile), context);
    return parseCounts(services::run(startBlock(isc_action_svc_backup, database, backupFile, false), context),
                       "written");
}

void backupFromServer(const Source &source, const QString &backupFile)
{
    const QString context = QStringLiteral("backup %1").arg(source.database);
    QFile file(backupFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw checkFailed(QStringLiteral("Не удалось создать файл резервной копии %1").arg(backupFile),
                          context);
    try {
        // Without verbose: the stream is the backup itself.
        services::run(
            source.manager,
            startBlock(isc_action_svc_backup, source.database, QStringLiteral("stdout"), false, false),
            [&](const char *data, qsizetype size) {
                if (file.write(data, size) != size)
                    throw checkFailed(QStringLiteral("Не удалось записать файл резервной копии %1: %2")
                                          .arg(backupFile, file.errorString()),
                                      context);
            },
            context);
        if (!file.flush() || ::fsync(file.handle()) != 0)
            throw checkFailed(QStringLiteral("Не удалось записать файл резервной копии %1").arg(backupFile),
                              context);
    } catch (...) {
        file.close();
        QFile::remove(backupFile);
        throw;
    }
}

void restoreToServer(const QString &backupFile, const Source &target)
{
    const QString context = QStringLiteral("restore %1 to %2").arg(backupFile, target.database);
    QFile file(backupFile);
    if (!file.open(QIODevice::ReadOnly))
        throw checkFailed(QStringLiteral("Не удалось открыть файл копии %1").arg(backupFile), context);
    services::run(
        target.manager,
        startBlock(isc_action_svc_restore, target.database, QStringLiteral("stdin"), true, false,
                   isc_spb_res_replace),
        [](const char *, qsizetype) {}, context,
        [&](char *data, qsizetype max) { return qsizetype(file.read(data, max)); });
}

RowCounts restoreDatabase(const QString &backupFile, const QString &database, bool forcedWrites)
{
    const QString context = QStringLiteral("restore %1").arg(backupFile);
    // The copy is handed to the engine as a stream, never by its name: at the end of a file
    // named to it, the engine's restore takes the copy for the first of several volumes and
    // asks for the next one on the process's terminal, waiting there for ever (a program
    // started from a terminal). At the end of a stream it stops with an error.
    QFile file(backupFile);
    if (!file.open(QIODevice::ReadOnly))
        throw checkFailed(
            QStringLiteral("Не удалось открыть файл копии %1: %2").arg(backupFile, file.errorString()),
            context);
    QByteArray text;
    try {
        services::run(
            {}, startBlock(isc_action_svc_restore, database, QStringLiteral("stdin"), true),
            [&](const char *data, qsizetype size) { text.append(data, size); }, context,
            [&](char *data, qsizetype max) { return qsizetype(file.read(data, max)); });
    } catch (const DbError &e) {
        if (!e.isTruncatedBackup())
            throw;
        throw checkFailed(QStringLiteral("Файл копии %1 неполон: он кончается раньше, чем записанная в нем "
                                         "база данных (%2).")
                              .arg(QDir::toNativeSeparators(backupFile), e.message()),
                          context);
    }
    const RowCounts counts =
        parseCounts(QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts), "restored");
    Database::setForcedWrites(database, forcedWrites);
    return counts;
}

RowCounts countRows(const QString &database)
{
    Database db;
    db.attach(database);
    RowCounts counts = countRows(db);
    db.detach();
    return counts;
}

RowCounts countRows(Database &db)
{
    RowCounts counts;
    const auto tables =
        db.query(QStringLiteral("select trim(rdb$relation_name) from rdb$relations "
                                "where rdb$relation_type = 0 and coalesce(rdb$system_flag, 0) = 0"));
    for (const QVariantList &row : tables) {
        const QString name = row.value(0).toString();
        if (!kTableName.match(name).hasMatch())
            throw checkFailed(QStringLiteral("Недопустимое имя таблицы: %1").arg(name), db.path());
        counts.insert(
            name, db.query(QStringLiteral("select count(*) from ") + name).value(0).value(0).toLongLong());
    }
    return counts;
}

// Compares in both directions. A report of {A=5} agrees with counts of {A=5, B=0}, but not with
// {A=5, B=1} or with an empty map. An empty report never agrees, so service output without a
// recognised table line fails the check.
void checkRows(const RowCounts &reported, const RowCounts &counted, const QString &context)
{
    // A restore reports only the tables it wrote rows into: any other table must be empty.
    bool same = !reported.isEmpty();
    for (auto it = reported.begin(); same && it != reported.end(); ++it)
        same = counted.contains(it.key()) && counted.value(it.key()) == it.value();
    // The first loop cannot see tables that are missing from the report; this one finds rows in
    // them.
    for (auto it = counted.begin(); same && it != counted.end(); ++it)
        same = reported.contains(it.key()) || it.value() == 0;
    if (!same)
        throw checkFailed(QStringLiteral("Число строк восстановленной копии не совпадает с сохраненным "
                                         "(в копии: %1; восстановлено: %2)")
                              .arg(describe(reported), describe(counted)),
                          context);
}

// Holds the restore's own report against the file, whereas verifyBackup holds the backup's report
// against it.
void restoreChecked(const QString &backupFile, const QString &database, bool forcedWrites)
{
    const RowCounts reported = restoreDatabase(backupFile, database, forcedWrites);
    checkRows(reported, countRows(database), backupFile);
}

RowCounts verifyBackup(const QString &backupFile, const std::optional<RowCounts> &expected,
                       const QString &scratchFolder,
                       const std::function<void(const QString &restored)> &inspect)
{
    // What a check cut off by a crash left behind: one check runs at a time.
    QDir folder(scratchFolder);
    removeStaleChecks(scratchFolder);
    QTemporaryDir scratch(folder.filePath(QStringLiteral(".verify-XXXXXX")));
    if (!scratch.isValid())
        throw checkFailed(QStringLiteral("Не удалось создать временную папку в %1").arg(scratchFolder),
                          backupFile);
    const QString file = scratch.filePath(QStringLiteral("verify.fdb"));
    const RowCounts restored = restoreDatabase(backupFile, file, false);
    const RowCounts counted = countRows(file);
    checkRows(expected.value_or(restored), counted, backupFile);
    if (inspect)
        inspect(file);
    return counted;
}

Result makeVerifiedBackup(const Source &source, const QString &folder, const QDateTime &moment,
                          const QString &scratchFolder, bool rotate)
{
    Result result;
    const QDir dir(folder);
    // A copy made within the same second as an earlier one (the copy a restore keeps first, for
    // one) is named after the next free second.
    QDateTime named = moment;
    while (QFileInfo::exists(dir.filePath(fileNameFor(named))))
        named = named.addSecs(1);
    result.file = dir.filePath(fileNameFor(named));
    // The copy is written and checked under a name no copy has, and takes its own name only once
    // it passed, on the disk: a copy cut off at any moment is never taken for a good one.
    const QString unfinished = dir.filePath(unfinishedNameFor(fileNameFor(named)));
    try {
        if (!QDir().mkpath(folder))
            throw checkFailed(QStringLiteral("Не удалось создать папку %1").arg(folder));
        // What a copy cut off by a crash left behind: one copy is made at a time.
        removeUnfinishedCopies(folder);
        std::optional<RowCounts> written;
        if (source.isServer())
            backupFromServer(source, unfinished);
        else
            written = backupDatabase(source.database, unfinished);
        verifyBackup(unfinished, written, scratchFolder.isEmpty() ? folder : scratchFolder);
        if (!syncToDisk(unfinished, false) || !QFile::rename(unfinished, result.file) ||
            !syncToDisk(folder, true))
            throw checkFailed(
                QStringLiteral("Не удалось сохранить файл резервной копии %1").arg(result.file));
    } catch (const DbError &e) {
        QFile::remove(unfinished);
        result.message =
            e.isDiskFull()
                ? QStringLiteral("Резервная копия базы данных не создана: на диске не хватило места (папка "
                                 "%1). Прежние копии сохранены.\r\nОсвободите место на диске и повторите.")
                      .arg(QDir::toNativeSeparators(folder))
                : QStringLiteral("Резервная копия базы данных не создана: копия не прошла проверку "
                                 "восстановлением. Прежние копии сохранены.\r\n%1")
                      .arg(e.message());
        return result;
    }
    result.ok = true;
    const QStringList expired = rotate ? expiredCopies(copiesIn(folder), moment.date()) : QStringList();
    for (const QString &name : expired)
        if (QFile::remove(dir.filePath(name)))
            result.removed.append(name);
    result.message = QStringLiteral("Резервная копия сохранена: %1").arg(QFileInfo(result.file).fileName());
    return result;
}

BackupTask::BackupTask(Source source, QString folder, QObject *parent)
    : QObject(parent), m_source(std::move(source)), m_folder(std::move(folder))
{
    qRegisterMetaType<quill::backup::Result>();
}

// The worker reads the members through this, and destroying a joinable std::thread would end the
// program, so the join must come first. A result still queued for the object is dropped with it.
BackupTask::~BackupTask()
{
    wait();
}

// Waits for the worker only. The queued call that clears m_running and emits finished may still be
// pending when this returns.
void BackupTask::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}

namespace {

// The copy made beside the windows yields to them: this thread, and the engine's threads it
// starts for the copy and its check (a new thread takes its creator's), run at a lower CPU
// priority and in the idle I/O class. Where the system refuses, the copy runs as it would.
void yieldToTheWindows()
{
    const auto tid = pid_t(::syscall(SYS_gettid));
    (void)::setpriority(PRIO_PROCESS, id_t(tid), 10);
    constexpr int kWhoProcess = 1; // IOPRIO_WHO_PROCESS
    constexpr int kClassIdle = 3;  // IOPRIO_CLASS_IDLE
    constexpr int kClassShift = 13;
    (void)::syscall(SYS_ioprio_set, kWhoProcess, tid, kClassIdle << kClassShift);
}

} // namespace

void BackupTask::start(const QDateTime &moment)
{
    if (m_running)
        return;
    wait();
    m_running = true;
    m_thread = std::thread([this, moment] {
        yieldToTheWindows();
        Result result = makeVerifiedBackup(m_source, m_folder, moment);
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                m_running = false;
                emit finished(result);
            },
            Qt::QueuedConnection);
    });
}

} // namespace quill::backup
