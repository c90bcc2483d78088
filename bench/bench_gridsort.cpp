// Benchmark of a grid's sort: a click on a caption of a list of 50,000 rows (GridModel::sort),
// by a text column (Russian names, collated) and by a money column, each way; the rows are
// all fetched first. Prints one line per figure, "name: value unit" (best of five, and the
// first of them, which builds the sort keys: "..._first_ms").
//
//  sort_text_asc_ms, sort_text_desc_ms:   by the name
//  sort_money_asc_ms, sort_money_desc_ms: by the sum
//  sort_none_ms:                          back to the dataset's order
//
// Usage: quill_bench_gridsort [rows]

#include "BenchSupport.h"
#include "Dataset.h"
#include "GridModel.h"
#include "WindowTiming.h"
#include "uDataDM.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

using namespace quill;
using namespace quill::bench;
using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    startRun(work);
    const int rows = app.arguments().value(1, u"50000"_s).toInt();
    TDataDM dm(dataModuleOptions(work, work.path()));
    if (!dm.isConnected() || dm.GlobalInitError())
        qFatal("provisioning failed");
    Database &db = dm.pFIBDatabaseMain;
    db.execute(u"create table SORTBENCH (ID integer, CUSTNAME varchar(64), SUMM double precision)"_s);
    db.commit();
    {
        Lcg rnd(7);
        QElapsedTimer fill;
        fill.start();
        Statement &insert = db.statement(u"insert into SORTBENCH (ID, CUSTNAME, SUMM) values (?, ?, ?)"_s);
        for (int i = 0; i < rows; ++i)
            db.run(insert, {i, customerName(rnd, i), double(rnd.next(10'000'000)) / 100});
        db.commit();
        figure(u"fill_ms"_s, msSince(fill), "ms");
    }

    Dataset ds(db, u"bench"_s, u"select ID, CUSTNAME, SUMM from SORTBENCH"_s);
    ui::GridModel model;
    model.setDataset(&ds);
    ds.open();
    model.createColumns();
    while (model.rowCount() < rows)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const int text = model.columnOfField(u"CUSTNAME"_s);
    const int money = model.columnOfField(u"SUMM"_s);
    figure(u"rows"_s, model.rowCount(), "rows");

    const auto timed = [&](const char *name, int column, Qt::SortOrder order) {
        QList<double> runs;
        for (int run = 0; run < 5; ++run) {
            model.sort(-1);
            QElapsedTimer t;
            t.start();
            model.sort(column, order);
            runs.append(msSince(t));
        }
        figure(name, best(runs), "ms");
        figure(QString::fromLatin1(name).replace(u"_ms"_s, u"_first_ms"_s), runs.first(), "ms");
    };
    timed("sort_text_asc_ms", text, Qt::AscendingOrder);
    timed("sort_text_desc_ms", text, Qt::DescendingOrder);
    timed("sort_money_asc_ms", money, Qt::AscendingOrder);
    timed("sort_money_desc_ms", money, Qt::DescendingOrder);
    QList<double> back;
    for (int run = 0; run < 5; ++run) {
        model.sort(text);
        QElapsedTimer t;
        t.start();
        model.sort(-1);
        back.append(msSince(t));
    }
    figure("sort_none_ms", best(back), "ms");
    return 0;
}
