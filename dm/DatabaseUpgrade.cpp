#include "DatabaseUpgrade.h"

#include "Database.h"
#include "uErrorDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <chrono>

namespace quill {

const QString DatabaseUpgrade::kVersionTable = QStringLiteral("QUILL_SCHEMA");

namespace {

// How long a workstation waits for another one's steps before it gives up.
constexpr auto kLockPatience = std::chrono::minutes(10);
// How long a workstation that found another one upgrading waits before it looks again (ms).
constexpr unsigned long kOtherUpgradePause = 200;

QString stepFolder()
{
    return QStringLiteral(":/db/upgrades");
}

bool hasVersionTable(Database &db)
{
    return db.query(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ?"),
                    {DatabaseUpgrade::kVersionTable})
               .value(0)
               .value(0)
               .toInt() > 0;
}

} // namespace

std::vector<DatabaseUpgrade::Step> DatabaseUpgrade::carriedSteps()
{
    std::vector<Step> steps;
    const QDir folder(stepFolder());
    for (const QString &name : folder.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        steps.push_back({name.section(u'-', 0, 0).toInt(), name, ScriptRunner::decodeFile(file.readAll())});
    }
    return steps;
}

DatabaseUpgrade::DatabaseUpgrade(Database &db, std::vector<Step> steps) : m_db(db), m_steps(std::move(steps))
{
}

int DatabaseUpgrade::versionOf(Database &db)
{
    if (!hasVersionTable(db))
        return 0;
    return db.query(QStringLiteral("select VERSION from QUILL_SCHEMA where ID = 1"))
        .value(0)
        .value(0)
        .toInt();
}

void DatabaseUpgrade::stamp()
{
    m_db.execute(QStringLiteral("create table QUILL_SCHEMA (ID integer not null primary key, "
                                "VERSION integer)"));
    m_db.execute(QStringLiteral("insert into QUILL_SCHEMA (ID, VERSION) values (1, ?)"), {latestVersion()});
}

void DatabaseUpgrade::ensureVersionRow()
{
    // Two workstations may get here at once: the second one's refusals are expected, and
    // what counts is that the table and its row are there afterwards.
    if (!hasVersionTable(m_db)) {
        try {
            m_db.execute(QStringLiteral("create table QUILL_SCHEMA (ID integer not null primary key, "
                                        "VERSION integer)"));
        } catch (const DbError &) {
            m_db.rollback();
            if (!hasVersionTable(m_db))
                throw;
        }
    }
    try {
        m_db.execute(QStringLiteral("insert into QUILL_SCHEMA (ID, VERSION) select 1, 0 from rdb$database "
                                    "where not exists (select * from QUILL_SCHEMA)"));
    } catch (const DbError &) {
        m_db.rollback();
        if (m_db.query(QStringLiteral("select count(*) from QUILL_SCHEMA where ID = 1"))
                .value(0)
                .value(0)
                .toInt() == 0)
            throw;
    }
}

int DatabaseUpgrade::lockVersion()
{
    QDeadlineTimer deadline(kLockPatience);
    for (;;) {
        try {
            Statement lock(m_db, QStringLiteral("update QUILL_SCHEMA set VERSION = VERSION where ID = 1 "
                                                "returning VERSION"));
            return lock.execute().value(0).toInt();
        } catch (const DbError &e) {
            m_db.rollback();
            // Another workstation is running a step: once it is done, the version has moved.
            if (!errors::isRecordConflict(e) || deadline.hasExpired())
                throw;
            QThread::msleep(100);
        }
    }
}

DatabaseUpgrade::Result DatabaseUpgrade::run(const Backup &makeBackup)
{
    Result result;
    try {
        result.from = result.to = versionOf(m_db);
        if (result.from > latestVersion()) {
            result.outcome = Result::Outcome::Newer;
            result.message =
                QStringLiteral("База данных имеет версию %1, а эта программа работает с базами данных "
                               "до версии %2: база обновлена более новой программой.\r\n"
                               "Установите новую версию программы. База данных не изменена.")
                    .arg(result.from)
                    .arg(latestVersion());
            return result;
        }
        if (result.from == latestVersion())
            return result;

        // The copy is of the database as it was found: a release's without the version
        // table; a later one's under the version row's lock, so that no other workstation's
        // step is half in it (the copy reads what is committed).
        bool backedUp = false;
        if (!hasVersionTable(m_db)) {
            if (!backUp(makeBackup, result))
                return result;
            backedUp = true;
        }
        ensureVersionRow();
        int seen = result.from;
        for (;;) {
            const int current = lockVersion();
            if (current >= latestVersion()) {
                m_db.commit();
                break;
            }
            // Each step commits and so lets go of the version row. A version that moved since this
            // workstation last looked is another workstation bringing the database up: it goes on,
            // and this one looks again in a moment. A version that stayed where it was means
            // nobody else is at it (or they stopped), and this workstation runs the next step.
            if (current != seen) {
                m_db.commit();
                seen = current;
                QThread::msleep(kOtherUpgradePause);
                continue;
            }
            if (!backedUp) {
                if (!backUp(makeBackup, result))
                    return result;
                backedUp = true;
            }
            if (!runStep(m_steps[size_t(current)], result))
                return result;
            seen = result.to;
        }
        result.outcome = result.to > result.from ? Result::Outcome::Upgraded : Result::Outcome::Current;
    } catch (const DbError &e) {
        m_db.rollback();
        result.outcome = Result::Outcome::Failed;
        result.message = QStringLiteral("Не удалось обновить базу данных (версия %1, программа знает версию "
                                        "%2):\r\n%3")
                             .arg(result.to)
                             .arg(latestVersion())
                             .arg(e.message());
    }
    return result;
}

bool DatabaseUpgrade::backUp(const Backup &makeBackup, Result &result)
{
    const backup::Result copy = makeBackup();
    if (copy.ok) {
        result.backupFile = copy.file;
        return true;
    }
    m_db.rollback();
    result.outcome = Result::Outcome::Failed;
    result.message =
        QStringLiteral("База данных версии %1 требует обновления до версии %2, но резервную копию "
                       "перед обновлением сделать не удалось:\r\n%3\r\nБаза данных не изменена.")
            .arg(result.to)
            .arg(latestVersion())
            .arg(copy.message);
    return false;
}

bool DatabaseUpgrade::runStep(const Step &step, Result &result)
{
    ScriptRunner runner(m_db);
    runner.setOneTransaction(true);
    runner.setScript(step.script, step.name);
    if (!runner.execute()) {
        result.outcome = Result::Outcome::Failed;
        result.failure = runner.failure();
        // The statement by its first line: a procedure's whole text would bury the rest.
        const QString statement =
            result.failure ? result.failure->statement.trimmed().section(u'\n', 0, 0).left(160) : QString();
        result.message = QStringLiteral("Не удалось обновить базу данных до версии %1 (шаг «%2»).\r\n%3\r\n"
                                        "Оператор: %4\r\n"
                                        "База данных осталась в версии %5, какой была до этого шага.")
                             .arg(step.version)
                             .arg(step.name, runner.failureText(), statement)
                             .arg(step.version - 1);
        if (!result.backupFile.isEmpty())
            result.message += QStringLiteral("\r\nКопия перед обновлением: %1")
                                  .arg(QDir::toNativeSeparators(result.backupFile));
        return false;
    }
    Statement bump(m_db, QStringLiteral("update QUILL_SCHEMA set VERSION = ? where ID = 1"));
    bump.execute({step.version});
    m_db.commit();
    result.to = step.version;
    return true;
}

} // namespace quill
