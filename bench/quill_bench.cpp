// Benchmarks of the data layer; prints one line per figure, "name: value unit".
//
//  provision_*: a new database provisioned with the carried scripts by the data module,
//               against isql-fb running the same scripts (converted to CP1251, the engine's
//               default forced writes) in the same run; best of three each.
//               (fetch: best of five each, alternating.)
//  fetch_*:     200,000 rows of ten mixed columns from a selectable procedure into a shared
//               dataset, against a bare fetch loop over the OO API in the same run.

#include "BenchSupport.h"
#include "Cp1251.h"
#include "Database.h"
#include "Dataset.h"
#include "FbApi.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace quill;
using namespace quill::bench;

namespace {

// The clock stops only after the inner block has destroyed the data module, so the figure covers
// attaching, creating the database, running the scripts and shutting down, in milliseconds.
double provisionOurs(const QString &folder)
{
    QElapsedTimer t;
    t.start();
    TDataDM::Options o;
    o.arguments = QStringList{};
    o.programFolder = folder + QStringLiteral("/program");
    o.dataLocation = folder;
    // Set explicitly so this side pays for the same synchronous disk writes as the isql-fb run it
    // is compared with.
    o.forcedWrites = true;
    {
        TDataDM dm(o);
        if (!dm.isConnected() || dm.GlobalInitError())
            qFatal("provisioning failed");
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// The bytes must be CP1251 because provisionIsql starts isql-fb with -ch WIN1251; UTF-8 text would
// store the Cyrillic literals wrongly.
void writeCp1251(const QString &resource, const QString &path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    out.write(*cp1251::encode(TDataDM::carriedScript(resource)));
}

// The folder must exist already, as main sees to. Converting the scripts and writing the driver
// happen before the clock starts; the time covers the isql-fb process from start to exit, creation
// of the database included.
double provisionIsql(const QString &folder)
{
    const QString schema = folder + QStringLiteral("/schema.sql");
    const QString procs = folder + QStringLiteral("/procedures.sql");
    writeCp1251(QStringLiteral(":/db/schema.sql"), schema);
    writeCp1251(QStringLiteral(":/db/procedures.sql"), procs);
    const QString db = folder + QStringLiteral("/isql.fdb");
    const QString driver = folder + QStringLiteral("/all.sql");
    QFile f(driver);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(driver));
    // The dialect has to be set before CREATE DATABASE, since the new database takes it from the
    // session. The procedures come after the schema because they refer to its tables.
    f.write(
        QStringLiteral("SET SQL DIALECT 1;\nCREATE DATABASE '%1' USER 'SYSDBA';\nINPUT '%2';\nINPUT '%3';\n")
            .arg(db, schema, procs)
            .toUtf8());
    // Closing flushes the buffered text, so isql-fb finds a complete driver file.
    f.close();

    QElapsedTimer t;
    t.start();
    QProcess isql;
    // With -bail the first failing statement ends the run with an error code, so a half-built
    // database stops the benchmark and is never counted as a fast run.
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                QStringLiteral("WIN1251"), QStringLiteral("-i"), driver});
    if (!isql.waitForFinished(600000) || isql.exitCode() != 0)
        qFatal("isql-fb failed: %s", isql.readAllStandardError().constData());
    return double(t.nsecsElapsed()) / 1e6;
}

void makeFetchData(const QString &path)
{
    Database::createFile(path, Database::CreateOptions{false});
    Database db;
    db.attach(path);
    db.execute(QStringLiteral(
        "create table BENCH (ID integer not null primary key, NAME varchar(60), CODE varchar(20), QTY "
        "integer,"
        " PRICE float, SUMM double precision, DT date, NOTE varchar(200), FLAG smallint, IDREF integer)"));
    db.execute(QStringLiteral("create table REF (ID integer not null primary key, REFNAME varchar(40))"));
    // One block fills both tables inside the engine, without a round trip per row. Row 250, for
    // example, gets QTY 12 (250 mod 17), PRICE 312.5, SUMM 875, FLAG 0 and IDREF 50. IDREF stays
    // within 0 to 99, so each row has its match in REF.
    db.execute(QStringLiteral(
        "execute block as declare i integer = 0; begin"
        " while (i < 100) do begin insert into REF values (:i, 'Категория ' || :i); i = i + 1; end"
        " i = 0;"
        " while (i < 200000) do begin"
        "  insert into BENCH values (:i, 'Фильтр масляный № ' || :i, 'A-' || :i, mod(:i, 17), :i * 1.25,"
        "   :i * 3.5, cast('NOW' as date) - mod(:i, 365), 'Примечание к строке ' || :i, mod(:i, 2), mod(:i, "
        "100));"
        "  i = i + 1; end end"));
    // The suspend hands out one row per loop pass, which is what lets a select read from the
    // procedure. REF.ID is unique and the join is a left one, so exactly 200,000 rows come out.
    db.execute(QStringLiteral(
        "create procedure SPBENCHOPEN returns (ID integer, NAME varchar(60), CODE varchar(20), QTY integer,"
        " PRICE float, SUMM double precision, DT date, NOTE varchar(200), FLAG smallint, REFNAME varchar(40))"
        " as begin for select B.ID, B.NAME, B.CODE, B.QTY, B.PRICE, B.SUMM, B.DT, B.NOTE, B.FLAG, R.REFNAME"
        " from BENCH B left join REF R on R.ID = B.IDREF"
        " into :ID, :NAME, :CODE, :QTY, :PRICE, :SUMM, :DT, :NOTE, :FLAG, :REFNAME do suspend; end"));
    db.detach();
}

// Shared by both fetches so they run the same statement. Unquoted names are folded to upper case,
// so this finds SPBENCHOPEN.
const char kFetchSql[] = "select * from spBenchOpen";

// Setting up the fetch is timed along with the loop; the elapsed time is read before the fetch
// object is destroyed.
double fetchBare(Database &db, int &rows)
{
    QElapsedTimer t;
    t.start();
    BareFetch bare(db, QString::fromLatin1(kFetchSql), {});
    rows = bare.run();
    return msSince(t);
}

// The dataset is built anew on each call, so its construction counts, as the setup does in
// fetchBare. The time is taken before close(), leaving the release of the rows out.
double fetchDataset(Database &db, int &rows)
{
    QElapsedTimer t;
    t.start();
    Dataset ds(db, QStringLiteral("spBenchOpen"), QString::fromLatin1(kFetchSql));
    ds.open();
    rows = ds.recordCount();
    const double ms = double(t.nsecsElapsed()) / 1e6;
    ds.close();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    // Has to be set before the engine is first used. The isql-fb child process inherits it, so
    // both sides keep their lock files in the temporary folder.
    qputenv("FIREBIRD_LOCK", QFile::encodeName(work.filePath(QStringLiteral("lock"))));
    // Any error the data layer reports ends the run, so no figure is printed from a failed step.
    errors::setPresenter([](errors::Severity, const QString &text) { qFatal("%s", qPrintable(text)); });

    const QStringList only = app.arguments().mid(1); // names of the groups to run; all when empty
    auto wanted = [&](const char *group) {
        return only.isEmpty() || only.contains(QString::fromLatin1(group));
    };

    if (wanted("provision")) {
        QList<double> ours, isql;
        // Each pass uses fresh folders, because both sides must create a database and not meet one
        // from an earlier pass. Alternating them spreads any drift in machine load over both.
        for (int i = 0; i < 3; ++i) {
            const QString a = work.filePath(QStringLiteral("ours%1").arg(i));
            const QString b = work.filePath(QStringLiteral("isql%1").arg(i));
            QDir().mkpath(b);
            ours.append(provisionOurs(a));
            isql.append(provisionIsql(b));
        }
        figure("provision_quill", best(ours), "ms");
        figure("provision_isql", best(isql), "ms");
        figure("provision_ratio", best(ours) / best(isql), "x");
    }

    if (wanted("fetch")) {
        const QString path = work.filePath(QStringLiteral("fetch.fdb"));
        makeFetchData(path);
        Database db;
        // This one attachment serves the warm-up and all timed fetches, so they run under the same
        // conditions.
        db.attach(path);
        QList<double> bare, dataset;
        int rowsBare = 0, rowsDataset = 0;
        fetchBare(db, rowsBare); // warm the page cache
        for (int i = 0; i < 5; ++i) {
            bare.append(fetchBare(db, rowsBare));
            dataset.append(fetchDataset(db, rowsDataset));
        }
        // A fetch that ended early would look fast, so wrong counts stop the run before any figure
        // is printed.
        if (rowsBare != 200000 || rowsDataset != 200000)
            qFatal("unexpected row counts %d %d", rowsBare, rowsDataset);
        // Times are in milliseconds, hence the division: 200,000 rows in 400 ms give 500,000
        // rows/s.
        figure("fetch_bare_rows_per_s", rowsBare / (best(bare) / 1000), "rows/s");
        figure("fetch_dataset_rows_per_s", rowsDataset / (best(dataset) / 1000), "rows/s");
        // A ratio of times, not of rates: above 1 the dataset is slower than the bare loop.
        figure("fetch_ratio", best(dataset) / best(bare), "x");
        db.detach();
    }
    return 0;
}
