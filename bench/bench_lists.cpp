// Benchmark of the filtered list procedures; prints one line per figure, "name: value unit".
//
//  fill_*:    a new database provisioned by the data module and filled through the Edit
//             procedures: 10,000 customers, 20,000 vehicles, 5,000 materials, 2,000 services.
//  <list>_*:  spCustOpen, spAutoOpen and spMatOpen with every filter NULL ("all") and with a
//             two-letter text filter ("name": the customer's name, the vehicle's plate, the
//             material's name), each timed three ways on the same file in the same run:
//               dataset: the data module's shared dataset, opened with all rows fetched;
//               bare:    a fetch loop over the OO API on the same attachment, the same select
//                        and the same parameters (prepared once, like the dataset);
//               isql:    isql-fb running the same select with the values written in, as its
//                        own "Elapsed time" reports it (rows printed to a pipe).
//             dataset and bare: best of nine, alternating; isql: best of three.
//
// Usage: quill_bench_lists [cust|auto|mat ...]  (the lists to time; all when none given)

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
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace quill;
using namespace Qt::StringLiterals;

namespace {

using namespace quill::bench;

constexpr int kRuns = 9; // dataset and bare, alternating; the best of each counts

QString literal(const QVariant &v)
{
    if (v.isNull())
        return u"NULL"_s;
    if (v.metaType() == QMetaType::fromType<int>())
        return QString::number(v.toInt());
    return u'\'' + v.toString().replace(u'\'', u"''"_s) + u'\'';
}

// The select of a dataset with the values written in, for isql.
QString withLiterals(const QString &select, const QVariantList &values)
{
    static const QRegularExpression name(u":\\w+"_s);
    QString out = select;
    for (const QVariant &v : values) {
        const auto m = name.match(out);
        out.replace(m.capturedStart(), m.capturedLength(), literal(v));
    }
    return out;
}

// Best "Elapsed time" of three runs of the select in one isql-fb session; -1 without isql-fb.
double isqlElapsed(const QString &isql, const QString &folder, const QString &db, const QString &select,
                   int &rows)
{
    const QString script = folder + u"/list.sql"_s;
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(script));
    QString text = u"SET STATS ON;\nSET COUNT ON;\n"_s;
    for (int i = 0; i < 3; ++i)
        text += select + u";\n"_s;
    f.write(*cp1251::encode(text));
    f.close();
    QProcess p;
    p.start(isql,
            {u"-q"_s, u"-bail"_s, u"-ch"_s, u"WIN1251"_s, u"-user"_s, u"SYSDBA"_s, u"-i"_s, script, db});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("isql-fb failed: %s", p.readAllStandardError().constData());
    const QString out = QString::fromLatin1(p.readAllStandardOutput());
    static const QRegularExpression elapsed(u"Elapsed time\\s*=\\s*([0-9.]+) sec"_s);
    static const QRegularExpression fetched(u"Records affected:\\s*(\\d+)"_s);
    double ms = std::numeric_limits<double>::max();
    for (auto it = elapsed.globalMatch(out); it.hasNext();)
        ms = std::min(ms, it.next().captured(1).toDouble() * 1000);
    rows = -1;
    for (auto it = fetched.globalMatch(out); it.hasNext();)
        rows = it.next().captured(1).toInt();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    startRun(work);

    const QStringList only = app.arguments().mid(1);
    const QList<ListCase> lists = referenceLists();

    // A new database as the program makes it, filled through the procedures.
    const TDataDM::Options o = dataModuleOptions(work, work.path());
    QString file;
    {
        TDataDM dm(o);
        if (!dm.isConnected() || dm.GlobalInitError())
            qFatal("provisioning failed");
        file = dm.FullDBFileName;
        const double ms = shop::fillReferences(dm.pFIBDatabaseMain);
        figure(u"fill_ms"_s, ms, "ms");
        figure(u"fill_calls_per_s"_s,
               (shop::kCustomers + shop::kVehicles + shop::kMaterials + shop::kServices) / (ms / 1000),
               "calls/s");
    }

    // isql-fb needs the file to itself: the engine lets one process hold it.
    const QString isql = QStandardPaths::findExecutable(u"isql-fb"_s);
    QHash<QString, QPair<double, int>> isqlFigures;
    {
        TDataDM dm(o); // for the select texts only
        for (const ListCase &l : lists)
            isqlFigures[l.key] = {0, 0};
        QHash<QString, QString> selects;
        for (const ListCase &l : lists)
            selects[l.key] = withLiterals(dm.dataset(l.dataset)->selectSql(), l.values);
        dm.pFIBDatabaseMain.detach();
        for (const ListCase &l : lists) {
            if (!only.isEmpty() && !only.contains(l.key.section(u'_', 0, 0)))
                continue;
            int rows = -1;
            const double ms =
                isql.isEmpty() ? -1 : isqlElapsed(isql, work.path(), file, selects[l.key], rows);
            isqlFigures[l.key] = {ms, rows};
        }
    }

    TDataDM dm(o);
    for (const ListCase &l : lists) {
        if (!only.isEmpty() && !only.contains(l.key.section(u'_', 0, 0)))
            continue;
        const ListTiming t = timeList(dm.pFIBDatabaseMain, *dm.dataset(l.dataset), l.values, kRuns, l.key);
        const int bareRows = t.rows, datasetRows = t.rows;
        const auto [isqlMs, isqlRows] = isqlFigures.value(l.key);
        if (isqlRows >= 0 && isqlMs >= 0 && isqlRows != bareRows)
            qFatal("%s: isql-fb counted %d rows, %d bare", qPrintable(l.key), isqlRows, bareRows);

        figure(l.key + u"_rows"_s, bareRows, "rows");
        figure(l.key + u"_dataset_ms"_s, t.datasetMs, "ms");
        figure(l.key + u"_dataset_rows_per_s"_s, datasetRows / (t.datasetMs / 1000), "rows/s");
        figure(l.key + u"_bare_ms"_s, t.bareMs, "ms");
        figure(l.key + u"_bare_rows_per_s"_s, bareRows / (t.bareMs / 1000), "rows/s");
        figure(l.key + u"_ratio"_s, t.datasetMs / t.bareMs, "x");
        if (isqlMs >= 0) {
            figure(l.key + u"_isql_ms"_s, isqlMs, "ms");
            figure(l.key + u"_isql_rows_per_s"_s, isqlMs > 0 ? bareRows / (isqlMs / 1000) : 0, "rows/s");
        }
    }
    return 0;
}
