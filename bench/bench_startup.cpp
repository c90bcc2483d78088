// Start-up to a shown main window, offscreen, each run a process of its own:
//  startup_existing: the program's start-up path (data module, main window) on an existing
//                    database, the login answered by setting the current user;
//  startup_new:      the same on an empty data folder, provisioning included;
//  startup_bare:     the bare minimum: a Qt program that attaches to the same file and
//                    shows one empty main window.
// Best of seven runs each; prints "name: value unit".

#include "Database.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uMainFM.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

int childQuill(const QString &dataLocation)
{
    TDataDM::Options o;
    o.arguments = QStringList{};
    o.dataLocation = dataLocation;
    TDataDM dm(o);
    DataDM = &dm;
    if (quill::errors::terminationRequested())
        return 1;
    CurrentUserID = 1;
    CurrentRoleID = 1;
    int rc = 0;
    {
        TMainFM w;
        w.show();
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        rc = QApplication::exec();
    }
    DataDM = nullptr;
    return rc;
}

int childBare(const QString &file)
{
    quill::Database db;
    db.attach(file);
    QMainWindow w;
    w.show();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    const int rc = QApplication::exec();
    db.detach();
    return rc;
}

double runOnce(const QStringList &args)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(QCoreApplication::applicationFilePath(), args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        qFatal("start-up run failed: %s", qPrintable(args.join(u' ')));
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == u"--quill")
        return childQuill(args[2]);
    if (args.size() == 3 && args[1] == u"--bare")
        return childBare(args[2]);

    QTemporaryDir work;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(work.filePath(QStringLiteral("lock"))));
    const QString existing = work.filePath(QStringLiteral("existing"));
    runOnce({QStringLiteral("--quill"), existing}); // provisions the database the runs share
    const QString file = existing + QStringLiteral("/Quillmoret/db/database.fdb");

    double bestQuill = 1e18, bestBare = 1e18, bestNew = 1e18;
    for (int i = 0; i < 7; ++i) {
        bestBare = std::min(bestBare, runOnce({QStringLiteral("--bare"), file}));
        bestQuill = std::min(bestQuill, runOnce({QStringLiteral("--quill"), existing}));
        bestNew = std::min(
            bestNew, runOnce({QStringLiteral("--quill"), work.filePath(QStringLiteral("new%1").arg(i))}));
    }
    std::printf(
        "startup_existing: %.1f ms\nstartup_bare: %.1f ms\nstartup_ratio: %.2f x\nstartup_new: %.1f ms\n",
        bestQuill, bestBare, bestQuill / bestBare, bestNew);
    return 0;
}
