// Benchmark of the work-order, stock, cash-book and salary procedures on a shop's ten
// years; prints one line per figure, "name: value unit".
//
//  fill_*:  a new database provisioned by the data module (forced writes off) and filled
//           through the procedures the cards call: 3,000 customers, 4,000 vehicles, 300
//           materials, 150 services, 20 employees; 50,000 work orders spread evenly over the
//           ten years up to today, each saved with spOrderEdit and given 3 service lines
//           (spOrdServEdit) and 2 material lines (spOrdMatEdit), older ones closed; one
//           incoming stock document a month (spStoreEmpty, spStoreEdit, spStoreMatEdit)
//           that covers the month's materials; 60,000 payments (spPayEdit) for the orders
//           older than 30 days; 2,000 salary payments (spSalaryEmpty, spSalaryEdit).
//           Each procedure is prepared once; each month (its delivery, its orders and their
//           lines) is one transaction, as is each thousand of the other saves.
//           fill_orders_per_s counts the orders with their lines through spOrderEdit and
//           the line procedures. Dates the triggers stamp with the time of the save (an
//           order's stock document, a payment) are then moved to the days the history
//           gives them, by plain updates (the payment trigger switched off meanwhile).
//  <list>_*: each list through the data module's shared dataset (opened, every row
//           fetched), next to a bare fetch loop over the OO API on the same attachment with
//           the same select and the same parameters (prepared once, like the dataset);
//           timed on a new attachment after the fill, as the program finds the file at its
//           next start; one untimed open of each list first (it prepares the statements,
//           warms the page cache and collects what the back-dating left behind); then
//           the best of several runs, alternating:
//             orders_30d    spOrderOpen, the last 30 days as the order list passes them
//             orders_all    spOrderOpen, no period
//             orders_plate  spOrderOpen, no period, a plate pattern
//             store_30d     spStoreOpen, the last 30 days
//             pay_30d       spPayOpen, the last 30 days
//             salary_month  spSalaryMain, the previous calendar month
//             salary_year   spSalaryMain, the previous calendar year
//           orders_30d_share_of_all is the 30-day list's time over the all-dates list's.
//
// Usage: quill_bench_orders [--data <folder>]
//   --data: the application-data folder to work in; a database already there is reused
//           as it is (no fill), a new one is kept after the run.

#include "BenchSupport.h"
#include "Cp1251.h"
#include "Database.h"
#include "Dataset.h"
#include "FbApi.h"
#include "ShopHistory.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace quill;
using namespace Qt::StringLiterals;

namespace {

using namespace quill::bench;

struct List
{
    QString key;
    QString dataset;
    QVariantList values; // in parameter order
    int runs;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    QStringList args = app.arguments().mid(1);
    startRun(work);
    const TDataDM::Options o = dataModuleOptions(work, history::dataFolder(args, work));
    history::provision(o);

    // The lists are timed as the program finds the file at its next start.
    TDataDM dm(o);
    if (!dm.isConnected() || dm.GlobalInitError())
        qFatal("cannot attach the filled database");
    Database &db = dm.pFIBDatabaseMain;
    QString plate;
    const auto counts =
        db.query(u"select (select count(*) from ORDERS), (select count(*) from ORDSERV),"
                 " (select count(*) from ORDMAT), (select count(*) from STORE),"
                 " (select count(*) from PAY), (select count(*) from SALARY) from RDB$DATABASE"_s)
            .value(0);
    figure(u"db_orders"_s, counts.value(0).toDouble(), "rows");
    figure(u"db_service_lines"_s, counts.value(1).toDouble(), "rows");
    figure(u"db_material_lines"_s, counts.value(2).toDouble(), "rows");
    figure(u"db_stock_lines"_s, counts.value(3).toDouble(), "rows");
    figure(u"db_payments"_s, counts.value(4).toDouble(), "rows");
    figure(u"db_salaries"_s, counts.value(5).toDouble(), "rows");
    // A plate fragment as a user types it: three characters of a plate of a recent order.
    plate =
        db.query(u"select first 1 A.REG from ORDERS O join AUTO A on A.ID = O.IDAUTO order by O.ID desc"_s)
            .value(0)
            .value(0)
            .toString();

    const QVariant null;
    const QDate today = QDate::currentDate();
    const QDateTime from30 = today.addDays(-30).startOfDay();
    const QDateTime to = today.startOfDay();
    const QDate monthStart = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate yearStart(today.year() - 1, 1, 1);
    const QString any = u"%%"_s;
    const QList<List> lists{
        {u"orders_30d"_s, u"spOrdersOpen"_s, {null, from30, to, null, any, null, any, null, null, 0}, 9},
        {u"orders_all"_s, u"spOrdersOpen"_s, {null, null, null, null, any, null, any, null, null, 0}, 5},
        {u"orders_plate"_s,
         u"spOrdersOpen"_s,
         {null, null, null, null, any, null, u'%' + plate.mid(1, 3) + u'%', null, null, 0},
         5},
        {u"store_30d"_s, u"spStoreOpen"_s, {from30, to, null, null, null, null, null, 0}, 9},
        {u"pay_30d"_s, u"spPayOpen"_s, {from30, to, null, null, null, null, null, null, null, 0}, 9},
        {u"salary_month"_s,
         u"spSalaryMain"_s,
         {monthStart.startOfDay(), monthStart.addMonths(1).addDays(-1).startOfDay()},
         9},
        {u"salary_year"_s,
         u"spSalaryMain"_s,
         {yearStart.startOfDay(), QDate(yearStart.year(), 12, 31).startOfDay()},
         9},
    };

    QHash<QString, double> datasetBest;
    for (const List &l : lists) {
        const ListTiming t = timeList(db, *dm.dataset(l.dataset), l.values, l.runs, l.key);
        const int bareRows = t.rows;
        const double dsMs = t.datasetMs, bareMs = t.bareMs;
        datasetBest[l.key] = dsMs;
        figure(l.key + u"_rows"_s, bareRows, "rows");
        figure(l.key + u"_dataset_ms"_s, dsMs, "ms");
        figure(l.key + u"_bare_ms"_s, bareMs, "ms");
        figure(l.key + u"_ratio"_s, dsMs / bareMs, "x");
    }
    figure(u"orders_30d_share_of_all"_s, datasetBest[u"orders_30d"_s] / datasetBest[u"orders_all"_s], "x");
    return 0;
}
