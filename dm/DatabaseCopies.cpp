#include "DatabaseCopies.h"

#include "DatabaseUpgrade.h"
#include "DiskSpace.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <exception>
#include <optional>
#include <thread>

#include <unistd.h>

namespace quill {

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

// Not ok with the refusal's text unless the folders have room for the needs.
std::optional<StepResult> refusedForRoom(const QList<disk::Need> &needs, const QString &what)
{
    try {
        disk::requireSpace(needs, what);
    } catch (const DbError &e) {
        return StepResult::failed(e.message());
    }
    return std::nullopt;
}

} // namespace

DatabaseCopies::DatabaseCopies(Place place, std::function<backup::Source()> source, QObject *parent)
    : QObject(parent), m_place(std::move(place)), m_source(std::move(source))
{
}

DatabaseCopies::~DatabaseCopies()
{
    m_task.reset(); // waits for a backup that still runs
}

bool DatabaseCopies::isRunning() const
{
    return m_task && m_task->isRunning();
}

qint64 DatabaseCopies::databaseBytes()
{
    return m_place.db.query(QStringLiteral("select mon$page_size * mon$pages from mon$database"))
        .value(0)
        .value(0)
        .toLongLong();
}

StepResult DatabaseCopies::start()
{
    if (isRunning())
        return StepResult::failed({});
    qint64 size = 0;
    try {
        size = databaseBytes();
    } catch (const DbError &e) {
        return StepResult::failed(e.message());
    }
    if (auto refused =
            refusedForRoom({{m_place.backupFolder, backup::bytesForCopy(size, m_place.backupFolder)}},
                           QStringLiteral("резервной копии базы данных")))
        return *refused;
    if (!m_task) {
        m_task = std::make_unique<backup::BackupTask>(m_source(), m_place.backupFolder);
        connect(m_task.get(), &backup::BackupTask::finished, this, &DatabaseCopies::finished);
    }
    m_task->start(QDateTime::currentDateTime());
    return {};
}

StepResult DatabaseCopies::daily()
{
    if (isRunning())
        return {};
    // A copy the last run was making when it ended goes; it never counts as a copy.
    backup::removeUnfinishedCopies(m_place.backupFolder);
    if (!backup::needsCopyFor(backup::copiesIn(m_place.backupFolder), QDate::currentDate()))
        return {};
    return start();
}

QString DatabaseCopies::restoringFileName(const QString &databaseFile)
{
    return databaseFile + QStringLiteral(".restore");
}

StepResult DatabaseCopies::restore(const QString &backupFile, const Replacement &steps)
{
    // The room the steps take, each checked before it starts: the copy of the database as it
    // stands, then the database restored from the chosen copy (beside the database, or, for
    // a server, in a scratch file of the check).
    const backup::Source source = m_source();
    qint64 size = 0;
    try {
        size = databaseBytes();
    } catch (const DbError &e) {
        return StepResult::failed(e.message());
    }
    const QString restoredIn = source.isServer() ? m_place.backupFolder : m_place.dataFolder;
    const auto roomToKeepCurrent = [&] {
        return refusedForRoom({{m_place.backupFolder, backup::bytesForCopy(size, m_place.backupFolder)}},
                              QStringLiteral("резервной копии текущей базы данных"));
    };
    if (auto refused = roomToKeepCurrent())
        return *refused;
    if (auto refused = refusedForRoom({{restoredIn, backup::bytesForRestore(size, backupFile)}},
                                      QStringLiteral("восстановления базы данных из копии")))
        return *refused;
    const auto failed = [&](const QString &why) {
        return StepResult::failed(QStringLiteral("Не удалось восстановить базу данных из копии %1.\r\n%2")
                                      .arg(QDir::toNativeSeparators(backupFile), why));
    };

    // The long steps (copies, checks, the server's restore) run aside, so the windows stay
    // drawn meanwhile. The chosen copy is checked before anything is touched: restored in a
    // scratch file (the server restores it itself later), or beside the database file, to be
    // put in its place; it must be a database of this program that somebody can log in to.
    const QString beside = source.isServer() ? QString() : restoringFileName(m_place.databaseFile);
    const auto removeBeside = [&] {
        if (!beside.isEmpty())
            QFile::remove(beside);
    };
    backup::RowCounts counted;
    QString facts;
    try {
        runAside([&] {
            if (source.isServer()) {
                counted =
                    backup::verifyBackup(backupFile, std::nullopt, m_place.backupFolder,
                                         [&](const QString &restored) { facts = describeCopy(restored); });
            } else {
                QFile::remove(beside);
                backup::restoreChecked(backupFile, beside, true);
                facts = describeCopy(beside);
            }
        });
    } catch (const DbError &e) {
        removeBeside();
        return failed(e.message());
    }
    if (steps.confirm && !steps.confirm(facts)) {
        removeBeside();
        return StepResult::failed({});
    }

    // The database as it stands is kept first; without that copy nothing is replaced. It lets
    // no copy expire: the one chosen may be an older copy of today. The checked copy beside
    // the database has taken its room: the copy's is looked at again.
    if (auto refused = roomToKeepCurrent()) {
        removeBeside();
        return *refused;
    }
    backup::Result kept;
    runAside([&] {
        if (m_task)
            m_task->wait();
        kept =
            backup::makeVerifiedBackup(source, m_place.backupFolder, QDateTime::currentDateTime(), {}, false);
    });
    if (!kept.ok) {
        removeBeside();
        return StepResult::failed(kept.message);
    }

    if (steps.detaching)
        steps.detaching();
    try {
        m_place.db.detach();
    } catch (const DbError &e) {
        removeBeside();
        return StepResult::failed(e.message());
    }

    StepResult result;
    if (source.isServer()) {
        try {
            runAside([&] { backup::restoreToServer(backupFile, source); });
        } catch (const DbError &e) {
            // The server would not drop its database: another attachment holds it.
            const QString why =
                e.isDatabaseInUse()
                    ? QStringLiteral("База данных на сервере используется: программа открыта на "
                                     "других рабочих местах. Закройте ее там и повторите.")
                    : e.message() + QStringLiteral("\r\nЕсли программа открыта на других "
                                                   "рабочих местах, закройте ее там и повторите.");
            result = failed(why + QStringLiteral("\r\nПрежняя база данных сохранена в копии %1.")
                                      .arg(QFileInfo(kept.file).fileName()));
        }
    } else if (const QString refused = Provisioning::moveIntoPlace(beside, m_place.databaseFile, true);
               !refused.isEmpty()) {
        removeBeside();
        result = StepResult::failed(refused);
    }
    // A copy made before an upgrade is of an older version: reattach brings it up to date.
    if (steps.reattach && !steps.reattach())
        return StepResult::failed(result.message);
    if (result.ok && source.isServer()) {
        // What the server holds now is what was checked here.
        try {
            backup::checkRows(counted, backup::countRows(m_place.db), backupFile);
        } catch (const DbError &e) {
            result = failed(e.message());
        }
    }
    if (steps.replaced)
        steps.replaced();
    return result;
}

DatabaseCopies::Repair DatabaseCopies::restoreDamaged(const DbError &failure,
                                                      const std::function<bool(const QString &)> &confirm)
{
    Repair repair;
    if (!failure.isDamage())
        return repair;
    const QString folder = m_place.backupFolder;
    const QString database = m_place.databaseFile;
    const QStringList copies = backup::copiesIn(folder);
    if (copies.isEmpty())
        return repair;
    const QString newest = QDir(folder).filePath(copies.first());
    const QString when = backup::momentOf(copies.first())->toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    const QString aside =
        database + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss");
    const QString cause =
        QStringLiteral("Файл базы данных поврежден: %1\r\nПоследняя проверенная резервная копия: "
                       "%2 от %3.")
            .arg(failure.message(), QDir::toNativeSeparators(newest), when);
    repair.cause = cause;
    if (!confirm || !confirm(cause + QStringLiteral("\r\n\r\nВосстановить базу данных из этой копии? "
                                                    "Поврежденный файл будет сохранен как %1.")
                                         .arg(QDir::toNativeSeparators(aside))))
        return repair;

    // The copy is restored and checked beside the file first; the damaged file goes aside only
    // once the restored one can take its place.
    const QString beside = restoringFileName(database);
    try {
        QFile::remove(beside);
        runAside([&] { backup::restoreChecked(newest, beside, m_place.forcedWrites); });
    } catch (const DbError &e) {
        QFile::remove(beside);
        repair.cause = cause + QStringLiteral("\r\nКопию восстановить не удалось: ") + e.message();
        return repair;
    }
    // The damaged file takes its second name first (a link: no copy, nothing moved), then the
    // restored one replaces the name in one step, so a crash at any moment leaves a database
    // under the shop's name: the damaged one or the restored one.
    if (::link(QFile::encodeName(database).constData(), QFile::encodeName(aside).constData()) != 0) {
        QFile::remove(beside);
        repair.cause = cause + QStringLiteral("\r\nНе удалось сохранить поврежденный файл как ") + aside;
        return repair;
    }
    if (const QString refused = Provisioning::moveIntoPlace(beside, database, true); !refused.isEmpty()) {
        QFile::remove(aside);
        repair.cause = cause + QStringLiteral("\r\n") + refused;
        return repair;
    }
    try {
        m_place.db.attach(database);
    } catch (const DbError &e) {
        repair.cause = cause + QStringLiteral("\r\n") + e.message();
        return repair;
    }
    repair.restored = true;
    repair.cause.clear();
    repair.notice = QStringLiteral("База данных восстановлена из резервной копии от %1. Поврежденный файл "
                                   "сохранен как %2.")
                        .arg(when, QDir::toNativeSeparators(aside));
    return repair;
}

QString DatabaseCopies::describeCopy(const QString &restoredFile)
{
    Database copy;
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
    const int version = DatabaseUpgrade::versionOf(copy);
    const int known = int(DatabaseUpgrade::carriedSteps().size());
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

} // namespace quill
