// How each cost grows with a shop's history: the same figures on a shop of 1, 10 and 30 years
// (ShopHistory::shape: 5,000 / 50,000 / 150,000 orders, the customers, vehicles, payments and
// salary payments growing with the years), then a growth table. Prints one line per figure,
// "y<years>_<name>: value unit", and at the end, for every figure measured on each size,
//   growth: <name> <1y> <10y> <30y> <30y/1y>x
// (the sizes asked for, the ratio of the last to the first).
//
// The histories are kept in <root>/<years>y/ (ShopHistory::keptHistory): filled at the first
// run (the fill figures printed as y<years>_fill_*; thirty years take several minutes), reused
// at later runs as long as the stamp in the folder names the generator's version and is less
// than a week old (the history ends on the day of its fill). The runs leave the rows they
// save as they found them and remove the backups they make.
// For each size, each from a process of its own on the kept file:
//   this program's own figures (--measure), medians of QUILL_BENCH_RUNS (9) runs after a
//   warm-up unless said otherwise, offscreen, forced writes off:
//     mem_report_*             the order report's dataset over the whole history opened with
//                              every row, first thing after the attachment: its rows, the RSS
//                              growth per row (bytes) and the RSS after it (MiB);
//     report_uslug_month_*, report_material_month_*
//                              the "hits" reports of services and of materials for the last
//                              whole calendar month (TDataDM::OpenReport, every row);
//     report_month_index_serv_bare_ms, report_month_index_mat_bare_ms
//                              their anchor: the month's orders through the index of their
//                              date, then each order's lines through the index of the order,
//                              in the bare fetch loop; *_vs_index is the report over it;
//     orders_journal_open_*    TOrderFM until its grid holds its first screen (WindowTiming);
//     orders_journal_plate_search_*  three characters of a recent plate typed into its plate
//                              filter, the period widened to all dates, until the first
//                              screen shows, against the bare fetch of it (WindowTiming);
//     orders_filter_<list>_*   what its filter combos read, each list opened with every row:
//                              cust (the customer lookup), states, makes, models;
//     orders_journal_open_cust_changed_ms
//                              TOrderFM until its first screen, opened after the customer
//                              list has been read again (as the customer window does after a
//                              save), so that the customer lookup is out of date;
//     save_<what>_ms           one save as the cards make it, on rows of the last days, each
//                              run changing a value and the next one changing it back:
//                              pay (spPayEdit of a payment), order (spOrderEdit of an open
//                              order), ordserv / ordmat (spOrdServEdit / spOrdMatEdit of its
//                              lines), ordserv_values / ordmat_values (the in-card edits
//                              spOrdServValuesEdit / spOrdMatValuesEdit); median of 21;
//     auto_window_open_*       TAutoFM until its grids hold their first screen; with
//       auto_window_settings_*  the calls of settings::readSection made meanwhile (the
//       auto_window_rights_*    captions file) and of rights::registerPlace / roleRight, and
//                              the share of the opening they took (counted by wrapping the
//                              functions at link time, CallCounts.h);
//     cust_window_open_*       TCustFM the same way;
//     <window>_painted_ms      the order journal, the vehicle and the customer windows from
//                              their creation until a grid has painted with its first screen;
//     backup_daily_ms          one verified backup (TDataDM::StartBackup until backupFinished);
//     orders_journal_open_during_backup_ms
//                              the order journal opened again and again while a second
//                              backup runs, the median; *_vs_quiet over orders_journal_open_ms.
//   quill_bench_journals orders  (the order journal over all dates, its card, the quantity edit
//                                in the card, with their captions-file and rights calls),
//   quill_bench_orders           (the lists, the plate search through spOrdersOpen),
//   quill_bench_reports refresh  (the order report window over the whole history),
//   quill_bench_bare_table       (the window anchor), each on the kept file, the journals'
//                                figures named journals_*, the lists' lists_*; and the ratios
//   <window>_painted_vs_bare_table      of a window's painted opening over the plain table
//                                showing the same first screen of the same list, and
//   <window>_painted_vs_bare_table_all  over the plain table reading every row of the list.
//
// Usage: quill_bench_growth [--years 1,10,30] [--root <folder>] [--fill-only]
//   --years: the sizes, in years (1,10,30 when not given);
//   --root:  where the histories are kept (bench-data/ beside the bench/ folder of the build);
//   --fill-only: only make sure the histories are there (filled when missing), no figures.
// Internal: quill_bench_growth --measure --data <folder>  (this program's own figures only).

#include "BenchSupport.h"
#include "CallCounts.h"
#include "Dataset.h"
#include "GridModel.h"
#include "GridView.h"
#include "ShopHistory.h"
#include "WindowTiming.h"
#include "uAutoFM.h"
#include "uBaseForm.h"
#include "uCustFM.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uOrderFM.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <unistd.h>

using namespace quill;
using namespace quill::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kSaveRuns = 21;

double rssBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> f = statm.readAll().split(' ');
    return f.value(1).toDouble() * double(sysconf(_SC_PAGESIZE));
}

template <typename F> double medianOf(int runs, F &&f)
{
    f(); // the warm-up
    QList<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        ms.append(msSince(t));
    }
    return median(ms);
}

QVariant scalar(Database &db, const QString &sql, const QVariantList &values = {})
{
    return db.query(sql, values).value(0).value(0);
}

// The "hits" reports for the last whole month, against their index-driven anchor.
void reportsOfMonth(TDataDM &dm)
{
    Database &db = dm.pFIBDatabaseMain;
    const QDate today = QDate::currentDate();
    const QDate start = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate end = start.addMonths(1).addDays(-1);
    const QDateTime from = start.startOfDay(), to = end.addDays(1).startOfDay();
    BareFetch orders(db, u"select ID from ORDERS where CREATE_DATE >= ? and CREATE_DATE <= ?"_s, {from, to});
    struct Kind
    {
        const char *key;
        TDataDM::Report report;
        const char *lines;
    };
    for (const Kind &k :
         {Kind{"uslug", TDataDM::Report::Uslug, "select IDSERV from ORDSERV where IDORDER = ?"},
          Kind{"material", TDataDM::Report::Material, "select IDMAT from ORDMAT where IDORDER = ?"}}) {
        const QString key = u"report_%1_month"_s.arg(QLatin1StringView(k.key));
        Dataset &ds = dm.reportDataset(k.report);
        const double ms = medianOf(windowRuns(), [&] { dm.OpenReport(k.report, 0, 0, start, end); });
        BareFetch lines(db, QString::fromLatin1(k.lines), {0});
        int lineRows = 0;
        const double bare = medianOf(windowRuns(), [&] {
            std::vector<qint32> ids;
            orders.each([&] { ids.push_back(orders.intAt(0)); });
            lineRows = 0;
            for (const qint32 id : ids) {
                lines.setInt(0, id);
                lineRows += lines.each([] {});
            }
        });
        const QString anchor =
            u"report_month_index_%1_bare_ms"_s.arg(k.report == TDataDM::Report::Uslug ? u"serv"_s : u"mat"_s);
        figure(key + u"_rows"_s, ds.recordCount(), "rows");
        figure(key + u"_lines"_s, lineRows, "rows");
        figure(key + u"_ms"_s, ms, "ms");
        figure(anchor, bare, "ms");
        figure(key + u"_vs_index"_s, ms / bare, "x");
    }
}

// What the order journal's filter combos read, each list opened anew with every row.
void filterLists(TDataDM &dm)
{
    struct List
    {
        const char *key;
        Dataset *ds;
    };
    for (const List &l :
         {List{"cust", dm.lookupSource(u"dsCustOpen")}, List{"states", dm.dataset(u"spOStateMain")},
          List{"makes", dm.dataset(u"spMarkOpen")}, List{"models", dm.dataset(u"spModelOpen")}}) {
        if (!l.ds)
            qFatal("no list for the %s filter", l.key);
        const double ms = medianOf(windowRuns(), [&] {
            l.ds->close();
            l.ds->open();
        });
        const QString key = u"orders_filter_%1"_s.arg(QLatin1StringView(l.key));
        figure(key + u"_rows"_s, l.ds->recordCount(), "rows");
        figure(key + u"_ms"_s, ms, "ms");
    }
    Dataset *customers = dm.dataSource(u"dsCustOpen");
    QList<double> opens;
    for (int i = 0; i <= windowRuns(); ++i) {
        customers->close();
        customers->open(1);
        QElapsedTimer t;
        t.start();
        TfmBase *w = TfmBase::Create<TOrderFM>(nullptr);
        waitForFirstScreen(w);
        if (i > 0) // the first is the warm-up
            opens.append(msSince(t));
        delete w;
        settle();
    }
    customers->close();
    figure("orders_journal_open_cust_changed_ms", median(opens), "ms");
}

// One save as a card makes it, alternating between two values of one field.
void timeSave(Database &db, const char *key, const QString &procedure, QVariantList values, int field,
              const QVariant &a, const QVariant &b)
{
    QList<double> ms;
    for (int i = 0; i <= kSaveRuns; ++i) {
        values[field] = i % 2 ? b : a;
        QElapsedTimer t;
        t.start();
        db.executeProcedure(procedure, values);
        if (i > 0) // the first is the warm-up
            ms.append(msSince(t));
    }
    values[field] = a; // the row back as it was, so the kept history stays as filled
    db.executeProcedure(procedure, values);
    figure(u"save_%1_ms"_s.arg(QLatin1StringView(key)), median(ms), "ms");
}

void saves(Database &db)
{
    const QVariant null;
    const int order = history::largeOrder(db, 10);
    // The order as its card saves it: the order, its customer and vehicle as they are stored.
    const QVariantList o =
        db.query(
              u"select O.NUM, O.CREATE_DATE, O.STATUS_DATE, O.IDSTATUS, O.IDCUST, C.CUSTNAME,"
              " C.MOBI_PHONE, C.ADDRESS, O.IDAUTO, A.TYPE, A.MODNAME, A.MARK, A.REG, A.AYEAR, A.VIN,"
              " A.DRIVE, A.COLNAME, O.DISCOUNT, O.RETURNZP, O.GUARANTEE"
              " from ORDERS O join CUST C on C.ID = O.IDCUST join AUTO A on A.ID = O.IDAUTO where O.ID = ?"_s,
              {order})
            .value(0);
    if (o.isEmpty())
        qFatal("order %d has no customer or vehicle", order);
    timeSave(db, "order", u"spOrderEdit"_s,
             {order, o[0],  o[1],  o[2],  o[3],  null,  o[4],  o[5],  o[6],  o[7],  o[8], null, o[9], o[10],
              null,  o[11], o[12], o[13], o[14], o[15], o[16], o[17], o[18], o[19], null, null, null, null},
             27, u"Замечание А"_s, u"Замечание Б"_s);

    const QVariantList s =
        db.query(
              u"select first 1 ID, IDSERV, OHOURS, DISCOUNT, IDEMPL from ORDSERV where IDORDER = ? order by ID"_s,
              {order})
            .value(0);
    const double hours = s[2].toDouble();
    timeSave(db, "ordserv", u"spOrdServEdit"_s,
             {s[0], order, s[1], hours, null, null, null, null, null, s[3], null, s[4]}, 3, hours,
             hours + 0.5);
    timeSave(db, "ordserv_values", u"spOrdServValuesEdit"_s, {s[0], hours, s[3]}, 1, hours, hours + 0.5);

    const QVariantList m =
        db.query(u"select first 1 L.ID, L.IDMAT, L.OCNT, L.DISCOUNT, L.IDEMPL from ORDMAT L join MAT M"
                 " on M.ID = L.IDMAT where L.IDORDER = ? and M.QUANTITY >= 2 order by L.ID"_s,
                 {order})
            .value(0);
    if (m.isEmpty())
        qFatal("order %d has no material line with stock to spare", order);
    const int count = m[2].toInt();
    timeSave(db, "ordmat", u"spOrdMatEdit"_s,
             {m[0], order, m[1], count, null, null, null, null, null, m[3], null, m[4]}, 3, count, count + 1);
    timeSave(db, "ordmat_values", u"spOrdMatValuesEdit"_s, {m[0], order, count, m[3]}, 2, count, count + 1);

    const QVariantList p =
        db.query(u"select first 1 ID, PAYNUM, PAYDATE, PTYPE, PURPOSE, IDCUST, IDOBJECT, SUMM, NAL, COMMENT"
                 " from PAY where coalesce(DEL, 0) = 0 and PTYPE = 1 order by ID desc"_s)
            .value(0);
    const double sum = p[7].toDouble();
    timeSave(db, "pay", u"spPayEdit"_s, {p[0], p[1], p[2], p[3], p[4], p[5], p[6], null, sum, p[8], p[9]}, 8,
             sum, sum + 1);
}

// A window's opening with the calls of the captions file and of the rights made meanwhile.
void timeAttributed(Database &db, const QString &key, const std::function<TfmBase *()> &create)
{
    timeOpening(db, key, create);
    QList<double> opens;
    calls::Count settingsTotal, rightsTotal;
    for (int i = 0; i < windowRuns(); ++i) {
        calls::reset();
        QElapsedTimer t;
        t.start();
        TfmBase *w = create();
        waitForFirstScreen(w);
        opens.append(msSince(t));
        settingsTotal.calls += calls::settings().calls;
        settingsTotal.ns += calls::settings().ns;
        rightsTotal.calls += calls::rights().calls;
        rightsTotal.ns += calls::rights().ns;
        delete w;
        settle();
    }
    double total = 0;
    for (const double ms : opens)
        total += ms;
    const double runs = windowRuns();
    figure(key + u"_settings_calls"_s, settingsTotal.calls / runs, "calls");
    figure(key + u"_settings_ms"_s, double(settingsTotal.ns) / 1e6 / runs, "ms");
    figure(key + u"_settings_share"_s, double(settingsTotal.ns) / 1e6 / total, "x");
    figure(key + u"_rights_calls"_s, rightsTotal.calls / runs, "calls");
    figure(key + u"_rights_ms"_s, double(rightsTotal.ns) / 1e6 / runs, "ms");
    figure(key + u"_rights_share"_s, double(rightsTotal.ns) / 1e6 / total, "x");
}

// Notes the first paint of a grid of the window once every grid holds its first screen.
class PaintedWatch : public QObject
{
public:
    explicit PaintedWatch(TfmBase *window) : m_window(window)
    {
        for (TGridFrame *frame : window->findChildren<TGridFrame *>())
            frame->GridView->viewport()->installEventFilter(this);
    }
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted && holdsFirstScreen(m_window))
            painted = true;
        return QObject::eventFilter(watched, event);
    }

private:
    TfmBase *m_window;
};

// <key>_painted_ms: from the creation of the window until its grid has painted its first
// screen of rows (what the plain table's figure measures).
void timePainted(const QString &key, const std::function<TfmBase *()> &create)
{
    const double ms = medianOf(windowRuns(), [&] {
        TfmBase *w = create();
        PaintedWatch watch(w);
        while (!watch.painted)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        delete w;
        settle();
    });
    figure(key + u"_painted_ms"_s, ms, "ms");
}

// A search in the order journal: three characters of a recent order's plate typed into its
// plate filter with the period widened to all dates, until the first screen of what matches
// shows (the filter delay set aside), against the bare fetch of that screen (WindowTiming).
void plateSearch(Database &db)
{
    const QString plate =
        scalar(db, u"select first 1 A.REG from ORDERS O join AUTO A on A.ID = O.IDAUTO order by O.ID desc"_s)
            .toString();
    auto *w = TfmBase::Create<TOrderFM>(nullptr);
    waitForFirstScreen(w);
    const QDateTime own = w->deUp->dateTime();
    const FilterTiming t = timeFilterChange(
        db, w,
        [&] {
            w->deUp->setDateTime(QDate(1899, 12, 30).startOfDay());
            w->edReg->setText(plate.mid(1, 3));
        },
        [&] {
            w->edReg->clear();
            w->deUp->setDateTime(own);
        });
    figure("orders_journal_plate_search_first_screen_rows", t.rows, "rows");
    report(u"orders_journal_plate_search"_s, t.ms, t.bareMs);
    figure("orders_journal_plate_search_all_rows_ms", t.allRowsMs, "ms");
    delete w;
    settle();
}

// Turns the event loop until done holds.
void waitFor(const bool &done)
{
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void backups(TDataDM &dm, double quietOpenMs)
{
    bool finished = false;
    const QMetaObject::Connection done =
        QObject::connect(&dm, &TDataDM::backupFinished, [&](const backup::Result &r) {
            finished = true;
            if (!r.ok)
                qFatal("the backup failed: %s", qPrintable(r.message));
        });
    QElapsedTimer t;
    t.start();
    if (!dm.StartBackup())
        qFatal("the backup did not start");
    waitFor(finished);
    figure("backup_daily_ms", msSince(t), "ms");

    finished = false;
    if (!dm.StartBackup())
        qFatal("the second backup did not start");
    QList<double> opens;
    while (!finished) {
        QElapsedTimer o;
        o.start();
        TfmBase *w = TfmBase::Create<TOrderFM>(nullptr);
        waitForFirstScreen(w);
        if (!finished)
            opens.append(msSince(o));
        delete w;
        settle();
    }
    QObject::disconnect(done);
    if (opens.isEmpty())
        qFatal("the backup ended before the journal opened");
    figure("orders_journal_open_during_backup_runs", opens.size(), "runs");
    figure("orders_journal_open_during_backup_ms", median(opens), "ms");
    figure("orders_journal_open_during_backup_vs_quiet", median(opens) / quietOpenMs, "x");
    // The copies are not part of the kept history.
    QDir(dm.BackupFolder).removeRecursively();
}

// The figures of one size, in this process, on the kept history.
int measure(QStringList args)
{
    QTemporaryDir work;
    startRun(work);
    const QString folder = history::dataFolder(args, work);
    if (folder == work.path())
        qFatal("--measure needs --data <folder>");
    TDataDM dm(dataModuleOptions(work, folder));
    if (!dm.isConnected() || dm.GlobalInitError() || dm.isNewDatabase())
        qFatal("%s holds no history", qPrintable(folder));
    Database &db = dm.pFIBDatabaseMain;
    const SignedIn user(dm);

    {
        const QDate first = scalar(db, u"select min(CREATE_DATE) from ORDERS"_s).toDate();
        const double before = rssBytes();
        QElapsedTimer t;
        t.start();
        dm.OpenReport(TDataDM::Report::VipZakaz, 0, 0, first, QDate::currentDate());
        const double ms = msSince(t);
        const int rows = dm.reportDataset(TDataDM::Report::VipZakaz).recordCount();
        const double after = rssBytes();
        figure("mem_report_rows", rows, "rows");
        figure("mem_report_first_open_ms", ms, "ms");
        figure("mem_report_per_row", (after - before) / std::max(1, rows), "B/row");
        figure("mem_report_rss_after", after / 1048576.0, "MiB");
        dm.reportDataset(TDataDM::Report::VipZakaz).close();
    }
    const auto counts = db.query(u"select (select count(*) from ORDERS), (select count(*) from CUST),"
                                 " (select count(*) from AUTO), (select count(*) from PAY),"
                                 " (select count(*) from SALARY) from RDB$DATABASE"_s)
                            .value(0);
    figure("db_orders", counts.value(0).toDouble(), "rows");
    figure("db_customers", counts.value(1).toDouble(), "rows");
    figure("db_vehicles", counts.value(2).toDouble(), "rows");
    figure("db_payments", counts.value(3).toDouble(), "rows");
    figure("db_salaries", counts.value(4).toDouble(), "rows");
    figure("db_size", QFileInfo(dm.FullDBFileName).size() / 1048576.0, "MiB");

    reportsOfMonth(dm);
    timeOpening(db, u"orders_journal"_s, [] { return TfmBase::Create<TOrderFM>(nullptr); });
    const double quietMs = medianOf(windowRuns(), [] {
        TfmBase *w = TfmBase::Create<TOrderFM>(nullptr);
        waitForFirstScreen(w);
        delete w;
        settle();
    });
    timePainted(u"orders_journal"_s, [] { return TfmBase::Create<TOrderFM>(nullptr); });
    plateSearch(db);
    filterLists(dm);
    saves(db);
    timeAttributed(db, u"auto_window"_s, [] { return TfmBase::Create<TAutoFM>(nullptr); });
    timeAttributed(db, u"cust_window"_s, [] { return TfmBase::Create<TCustFM>(nullptr); });
    timePainted(u"auto_window"_s, [] { return TfmBase::Create<TAutoFM>(nullptr); });
    timePainted(u"cust_window"_s, [] { return TfmBase::Create<TCustFM>(nullptr); });
    backups(dm, quietMs);
    return 0;
}

// One figure line, "name: value unit", the value in either decimal separator.
bool parseFigure(const QString &line, QString &name, double &value, QString &unit)
{
    static const QRegularExpression re(u"^([A-Za-z0-9_]+): (-?[0-9]+(?:[.,][0-9]+)?|-?nan|-?inf) (\\S+)$"_s);
    const QRegularExpressionMatch m = re.match(line.trimmed());
    if (!m.hasMatch())
        return false;
    name = m.captured(1);
    value = QString(m.captured(2)).replace(u',', u'.').toDouble();
    unit = m.captured(3);
    return true;
}

struct Row
{
    QString unit;
    std::map<int, double> bySize;
};

// Runs a benchmark of the build on the size's history and gathers its figures.
void collect(const QString &program, const QStringList &args, const QString &prefix, int years,
             QStringList &order, QHash<QString, Row> &rows)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(program), args);
    if (!p.waitForStarted(-1))
        qFatal("cannot start %s", qPrintable(program));
    QByteArray pending;
    auto take = [&](bool all) {
        pending += p.readAllStandardOutput();
        for (qsizetype nl; (nl = pending.indexOf('\n')) >= 0 || (all && !pending.isEmpty());) {
            const QString line = QString::fromUtf8(nl >= 0 ? pending.left(nl) : pending);
            pending.remove(0, nl >= 0 ? nl + 1 : pending.size());
            QString name, unit;
            double value = 0;
            if (!parseFigure(line, name, value, unit)) {
                std::printf("%s\n", qPrintable(line));
                continue;
            }
            name.prepend(prefix);
            std::printf("y%d_%s: %s %s\n", years, qPrintable(name),
                        qPrintable(QString::number(value, 'f', 3)), qPrintable(unit));
            if (!rows.contains(name))
                order.append(name);
            rows[name].unit = unit;
            rows[name].bySize[years] = value;
        }
        std::fflush(stdout);
    };
    while (!p.waitForFinished(200))
        take(false);
    take(true);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s %s failed", qPrintable(program), qPrintable(args.join(u' ')));
}

int drive(QStringList args)
{
    QList<int> sizes{1, 10, 30};
    QString root = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u"../bench-data"_s);
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == u"--years") {
            sizes.clear();
            for (const QString &y : args[i + 1].split(u',', Qt::SkipEmptyParts))
                if (y.toInt() > 0)
                    sizes.append(y.toInt());
        } else if (args[i] == u"--root") {
            root = args[i + 1];
        }
    }
    const bool fillOnly = args.contains(u"--fill-only"_s);
    if (sizes.isEmpty())
        qFatal("--years names no size");
    if (fillOnly) {
        QTemporaryDir work;
        startRun(work);
        for (const int years : sizes)
            std::printf("%s\n", qPrintable(history::keptHistory(root, years, work)));
        return 0;
    }
    QTemporaryDir work;
    startRun(work);

    QStringList order;
    QHash<QString, Row> rows;
    for (const int years : sizes) {
        QElapsedTimer t;
        t.start();
        const QString folder = history::keptHistory(root, years, work);
        std::printf("y%d_history_ready_ms: %s ms\n", years, qPrintable(QString::number(msSince(t), 'f', 3)));
        std::fflush(stdout);
        if (fillOnly)
            continue;
        const QStringList data{u"--data"_s, folder};
        collect(u"quill_bench_growth"_s, QStringList{u"--measure"_s} + data, {}, years, order, rows);
        collect(u"quill_bench_bare_table"_s, data, {}, years, order, rows);
        collect(u"quill_bench_journals"_s, data + QStringList{u"orders"_s}, u"journals_"_s, years, order,
                rows);
        collect(u"quill_bench_orders"_s, data, u"lists_"_s, years, order, rows);
        collect(u"quill_bench_reports"_s, data + QStringList{u"refresh"_s}, {}, years, order, rows);
        const auto ratio = [&](const QString &name, const QString &window, const QString &bare) {
            const double w = rows.value(window).bySize[years], b = rows.value(bare).bySize[years];
            if (w <= 0 || b <= 0)
                return;
            std::printf("y%d_%s: %s x\n", years, qPrintable(name),
                        qPrintable(QString::number(w / b, 'f', 3)));
            if (!rows.contains(name))
                order.append(name);
            rows[name].unit = u"x"_s;
            rows[name].bySize[years] = w / b;
        };
        for (const QString &w : {u"orders_journal"_s, u"auto_window"_s, u"cust_window"_s}) {
            const QString list = w.left(w.indexOf(u'_'));
            ratio(w + u"_painted_vs_bare_table"_s, w + u"_painted_ms"_s,
                  u"bare_table_%1_first_screen_ms"_s.arg(list));
            ratio(w + u"_painted_vs_bare_table_all"_s, w + u"_painted_ms"_s, u"bare_table_%1_ms"_s.arg(list));
        }
        std::fflush(stdout);
    }

    QString head = u"growth: figure"_s;
    for (const int years : sizes)
        head += u" %1y"_s.arg(years);
    head += u" %1y/%2y"_s.arg(sizes.last()).arg(sizes.first());
    std::printf("%s\n", qPrintable(head));
    for (const QString &name : order) {
        const Row &r = rows[name];
        if (r.bySize.size() != size_t(sizes.size()))
            continue;
        QString line = u"growth: "_s + name;
        for (const int years : sizes)
            line += u' ' + QString::number(r.bySize.at(years), 'f', r.bySize.at(years) >= 100 ? 1 : 3);
        const double first = r.bySize.at(sizes.first()), last = r.bySize.at(sizes.last());
        line += first != 0 ? u" %1x"_s.arg(QString::number(last / first, 'f', 1)) : u" -"_s;
        std::printf("%s\n", qPrintable(line));
    }
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    bool measuring = false;
    for (int i = 1; i < argc; ++i)
        measuring = measuring || std::strcmp(argv[i], "--measure") == 0;
    if (!measuring) {
        QCoreApplication app(argc, argv);
        return drive(app.arguments().mid(1));
    }
    useOffscreen();
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    args.removeAll(u"--measure"_s);
    return measure(args);
}
