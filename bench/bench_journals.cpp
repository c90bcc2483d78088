// Benchmark of the journal windows on a shop's ten years (the order benchmark's file: 50,000
// orders, 134,000 stock lines, 60,000 payments, ShopHistory), offscreen; prints one line per
// figure, "name: value unit". Each journal built into the program is timed:
//
//  <journal>_open_*:  from TfmBase::Create<T> (the journal's own 30-day period) until its grid
//                     holds its first screen of rows, against the bare fetch of the same rows
//                     plus an empty child window (WindowTiming);
//  <journal>_all_*:   the period widened to all dates (deUp set to 30.12.1899) until the first
//                     screen shows again, the filter delay set to zero, against the bare fetch
//                     of that screen; _all_longest_gap_ms is the longest time the event loop
//                     stood still from the change until every row had arrived (the worst run),
//                     _all_rows_ms the time until then.
//  Medians of nine runs of each after one warm-up. A journal not built into the program is
//  named in a line "<journal>_built: 0 windows".
//
// Usage: quill_bench_journals [--data <folder>] [journal ...]
//   --data:  the application-data folder; a database already there (the order benchmark's
//            --data folder, say) is reused as it is, a new one is filled and kept;
//   journal: orders, store, pay, salary (all when none given).

#include "BenchSupport.h"
#include "ShopHistory.h"
#include "WindowTiming.h"
#include "uBaseForm.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#if __has_include("uOrderFM.h")
#include "uOrderFM.h"
#define QUILL_BENCH_ORDERS 1
#endif
#if __has_include("uStoreFM.h")
#include "uStoreFM.h"
#define QUILL_BENCH_STORE 1
#endif
#if __has_include("uPaymentFM.h")
#include "uPaymentFM.h"
#define QUILL_BENCH_PAY 1
#endif
#if __has_include("uSalaryFM.h")
#include "uSalaryFM.h"
#define QUILL_BENCH_SALARY 1
#endif

#include <QApplication>
#include <QDateTimeEdit>
#include <QTemporaryDir>

#include <functional>

using namespace quill;
using namespace quill::bench;
using namespace Qt::StringLiterals;

namespace {

struct Journal
{
    QString key;
    std::function<TfmBase *()> create; // empty: not built into the program
};

template <class T> std::function<TfmBase *()> creator()
{
    return [] { return TfmBase::Create<T>(nullptr); };
}

QDateTimeEdit *periodStart(TfmBase *window)
{
    auto *deUp = window->findChild<QDateTimeEdit *>(u"deUp"_s);
    if (!deUp)
        qFatal("%s has no deUp", qPrintable(window->objectName()));
    return deUp;
}

void timeAllDates(Database &db, const Journal &j)
{
    TfmBase *w = j.create();
    waitForFirstScreen(w);
    QDateTimeEdit *deUp = periodStart(w);
    const QDateTime own = deUp->dateTime();
    const FilterTiming t = timeFilterChange(
        db, w, [deUp] { deUp->setDateTime(QDate(1899, 12, 30).startOfDay()); },
        [deUp, own] { deUp->setDateTime(own); });
    const QString key = j.key + u"_all"_s;
    figure(key + u"_first_screen_rows"_s, t.rows, "rows");
    report(key, t.ms, t.bareMs);
    figure(key + u"_longest_gap_ms"_s, t.longestGapMs, "ms");
    figure(key + u"_rows_ms"_s, t.allRowsMs, "ms");
    delete w;
    settle();
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    QStringList only = app.arguments().mid(1);
    startRun(work);
    const TDataDM::Options o = dataModuleOptions(work, history::dataFolder(only, work));
    history::provision(o);

    // Timed as the program finds the file at its next start.
    TDataDM dm(o);
    if (!dm.isConnected() || dm.GlobalInitError())
        qFatal("cannot attach the filled database");
    const SignedIn user(dm);
    const QList<Journal> journals{
#ifdef QUILL_BENCH_ORDERS
        {u"orders"_s, creator<TOrderFM>()},
#else
        {u"orders"_s, {}},
#endif
#ifdef QUILL_BENCH_STORE
        {u"store"_s, creator<TStoreFM>()},
#else
        {u"store"_s, {}},
#endif
#ifdef QUILL_BENCH_PAY
        {u"pay"_s, creator<TPaymentFM>()},
#else
        {u"pay"_s, {}},
#endif
#ifdef QUILL_BENCH_SALARY
        {u"salary"_s, creator<TSalaryFM>()},
#else
        {u"salary"_s, {}},
#endif
    };
    for (const Journal &j : journals) {
        if (!only.isEmpty() && !only.contains(j.key))
            continue;
        if (!j.create) {
            figure(j.key + u"_built"_s, 0, "windows");
            continue;
        }
        timeOpening(dm.pFIBDatabaseMain, j.key, j.create);
        timeAllDates(dm.pFIBDatabaseMain, j);
    }
    return 0;
}
