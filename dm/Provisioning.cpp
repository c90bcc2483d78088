#include "Provisioning.h"

#include "DatabaseUpgrade.h"
#include "uErrorDisplay.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>

#include <fcntl.h>
#include <unistd.h>

namespace quill {

StepResult Provisioning::runScripts()
{
    // A file beside the program replaces the carried script. A script that cannot be read
    // or stops at a statement ends the provisioning.
    const QDir folder(m_scripts.programFolder);
    auto fileBeside = [&](const char16_t *name) {
        const QString path = folder.filePath(QString::fromUtf16(name));
        return !m_scripts.programFolder.isEmpty() && QFileInfo::exists(path) ? path : QString();
    };
    QString cause;
    auto run = [&](ScriptRunner &runner, const QString &overridePath) {
        if (!overridePath.isEmpty() && !runner.loadFile(overridePath)) {
            cause = QStringLiteral("Не удалось прочитать файл «%1».").arg(runner.source());
            return false;
        }
        if (runner.execute())
            return true;
        cause = runner.failureText();
        return false;
    };

    if (!run(m_scripts.tables, fileBeside(u"script_tab.txt")) ||
        !run(m_scripts.procedures, fileBeside(u"script_proc.txt")))
        return StepResult::failed({}, cause);
    // The updater carries no script: without its file it does not run at all.
    const QString update = fileBeside(u"script_update.txt");
    if (!update.isEmpty() && !run(m_scripts.updater, update))
        return StepResult::failed({}, cause);
    // The carried scripts build the newest schema the program knows.
    try {
        DatabaseUpgrade(m_db).stamp();
    } catch (const DbError &e) {
        return StepResult::failed({}, e.message());
    }
    return {};
}

StepResult Provisioning::buildFile(const QString &databaseFile, bool forcedWrites,
                                   const std::function<void()> &attached)
{
    const QString building = buildingFileName(databaseFile);
    // What a start that was cut off left behind is never complete: begin again.
    QFile::remove(building);
    try {
        QDir().mkpath(QFileInfo(databaseFile).path());
        // Provisioning writes hundreds of objects; forced writes go on once it is done.
        Database::createFile(building, Database::CreateOptions{false});
    } catch (const DbError &e) {
        return StepResult::failed(e.message());
    }

    StepResult result;
    try {
        m_db.attach(building);
        if (attached)
            attached();
        result = runScripts();
        m_db.detach();
        if (result.ok && forcedWrites)
            Database::setForcedWrites(building, true);
        if (result.ok) {
            if (const QString refused = moveIntoPlace(building, databaseFile); !refused.isEmpty())
                result = StepResult::failed(refused);
        }
    } catch (const DbError &e) {
        // A script's own failure has no message (E1001 follows); the engine's other refusals do.
        result = StepResult::failed(e.message(), result.cause);
    }
    if (!result.ok) {
        m_db.abandon();
        QFile::remove(building);
    }
    return result;
}

// A new database on the server is created empty by its administrator; the first workstation
// that finds it so runs the carried scripts. The marker row, locked by an attachment of its
// own for the whole run, keeps a second workstation waiting until the first is done; DONE
// says the scripts ran through.
StepResult Provisioning::provisionServer(const Database::Server &server, const QString &databaseName,
                                         bool *created)
{
    static const QString kMarker = QStringLiteral("QUILL_PROVISION");
    Database &db = m_db;
    try {
        // The program's statements are of dialect 1; a database of another one reads its dates otherwise.
        const int dialect =
            db.query(QStringLiteral("select mon$sql_dialect from mon$database")).value(0).value(0).toInt();
        if (dialect != int(Database::kDialect))
            return StepResult::failed(
                QStringLiteral("База данных «%1» на сервере создана с диалектом SQL %2; программа "
                               "работает только с базой диалекта %3.")
                    .arg(databaseName)
                    .arg(dialect)
                    .arg(Database::kDialect));
        const auto relations = [&](const QString &sql) {
            return db.query(sql, {kMarker}).value(0).value(0).toInt();
        };
        if (relations(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ?")) ==
            0) {
            // Tables of a database made elsewhere (a file moved to the server): not ours to build.
            if (relations(QStringLiteral(
                    "select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                    "and rdb$relation_name <> ?")) > 0)
                return {};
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
                if (!errors::isRecordConflict(e) || deadline.hasExpired())
                    throw;
                lock.rollback();
            }
        }
        const bool done = lock.query(QStringLiteral("select DONE from QUILL_PROVISION where ID = 1"))
                              .value(0)
                              .value(0)
                              .toInt() != 0;
        if (!done) {
            if (created)
                *created = true;
            if (StepResult scripts = runScripts(); !scripts.ok) {
                lock.abandon();
                return StepResult::failed(
                    QStringLiteral("Не удалось создать таблицы и процедуры в базе данных на сервере. "
                                   "Пересоздайте пустую базу данных и запустите программу снова."),
                    scripts.cause);
            }
            lock.statement(QStringLiteral("update QUILL_PROVISION set DONE = 1 where ID = 1")).execute({});
        }
        lock.detach();
        return {};
    } catch (const DbError &e) {
        return StepResult::failed(e.message());
    }
}

QString Provisioning::buildingFileName(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".new");
}

QString Provisioning::moveIntoPlace(const QString &from, const QString &to, bool replace)
{
    // Contents on disk before the name, the name on disk before the file is used. QFile::rename
    // never replaces a file.
    bool synced = false;
    {
        QFile file(from);
        synced = file.open(QIODevice::ReadWrite) && ::fsync(file.handle()) == 0;
    }
    const bool moved = synced && (replace ? ::rename(QFile::encodeName(from).constData(),
                                                     QFile::encodeName(to).constData()) == 0
                                          : QFile::rename(from, to));
    if (!moved)
        return QStringLiteral("Не удалось сохранить новую базу данных под именем %1").arg(to);
    const int folder =
        ::open(QFile::encodeName(QFileInfo(to).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    return {};
}

} // namespace quill
