// Benchmark of the program's backups on the order benchmark's ten years (the same generator, so
// the same file); prints one line per figure, "name: value unit".
//
//  backup_ms            the engine's backup through the services manager, as the program makes
//                       it (verbose, its rows per table read from the service's output)
//  gbak_backup_ms       gbak -b on the same file, as one would run it by hand
//  verified_restore_ms  the program's check of a copy: restore into a scratch file, every
//                       table's rows counted and compared with what the backup wrote
//  gbak_restore_ms      gbak -c of the same copy into a new file
//  *_vs_gbak            the program's time over gbak's
//  verified_backup_ms   the whole of a verified backup (backup, check, rotation)
// Each is the best of a few runs, the program's and gbak's alternating.
//
// Usage: quill_bench_backup [--data <folder>]
//   --data: the application-data folder to work in; a database already there is reused.

#include "Backup.h"
#include "BenchSupport.h"
#include "ShopHistory.h"
#include "uDataDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace quill;
using namespace quill::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRuns = 3;

double runGbak(const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess gbak;
    gbak.start(u"gbak"_s, QStringList{u"-user"_s, u"SYSDBA"_s} + args);
    if (!gbak.waitForFinished(-1) || gbak.exitStatus() != QProcess::NormalExit || gbak.exitCode() != 0)
        qFatal("gbak %s failed: %s", qPrintable(args.join(u' ')), gbak.readAllStandardError().constData());
    return msSince(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    QStringList args = app.arguments().mid(1);
    startRun(work);
    const TDataDM::Options o = dataModuleOptions(work, history::dataFolder(args, work));
    history::provision(o);
    const QString database = TDataDM::programDataFolder(o.dataLocation) + u"db/database.fdb"_s;
    const QDir out(work.path());
    const QString scratch = work.filePath(u"scratch"_s);
    QDir().mkpath(scratch);

    QList<double> backup, gbakBackup, restore, gbakRestore, verified;
    qint64 copySize = 0;
    for (int run = 0; run < kRuns; ++run) {
        const QString ours = out.filePath(u"ours-%1.fbk"_s.arg(run));
        const QString theirs = out.filePath(u"gbak-%1.fbk"_s.arg(run));
        QElapsedTimer t;
        t.start();
        const backup::RowCounts written = backup::backupDatabase(database, ours);
        backup.append(msSince(t));
        gbakBackup.append(runGbak({u"-b"_s, database, theirs}));
        copySize = QFileInfo(ours).size();

        t.start();
        backup::verifyBackup(ours, written, scratch);
        restore.append(msSince(t));
        gbakRestore.append(runGbak({u"-c"_s, theirs, out.filePath(u"gbak-%1.fdb"_s.arg(run))}));
        QFile::remove(ours);
        QFile::remove(theirs);
        QFile::remove(out.filePath(u"gbak-%1.fdb"_s.arg(run)));

        t.start();
        const backup::Result r = backup::makeVerifiedBackup(
            database, out.filePath(u"backup"_s), QDateTime::currentDateTime().addSecs(run), scratch);
        verified.append(msSince(t));
        if (!r.ok)
            qFatal("%s", qPrintable(r.message));
    }

    figure("db_size", QFileInfo(database).size() / 1048576.0, "MiB");
    figure("copy_size", copySize / 1048576.0, "MiB");
    figure("backup_ms", best(backup), "ms");
    figure("gbak_backup_ms", best(gbakBackup), "ms");
    figure("backup_vs_gbak", best(backup) / best(gbakBackup), "x");
    figure("verified_restore_ms", best(restore), "ms");
    figure("gbak_restore_ms", best(gbakRestore), "ms");
    figure("verified_restore_vs_gbak", best(restore) / best(gbakRestore), "x");
    figure("verified_backup_ms", best(verified), "ms");
    return 0;
}
