// Benchmark of the reference list windows, offscreen; prints one line per figure,
// "name: value unit".
//
//  fill_ms:            the shop of the list benchmark (10,000 customers, 20,000 vehicles,
//                      5,000 materials, 2,000 services) in a new database, through the Edit
//                      procedures; then timed on a new attachment.
//  <window>_open_ms:   from TfmBase::Create<T> until every grid of the window holds its first
//                      screen of rows (the rows that fit its viewport, or all there are);
//  <window>_open_bare_ms: the same rows through the bare fetch loop (each grid's select with the
//                      parameters its refresh passed, prepared once) plus creating and
//                      showing an empty child window (a plain TfmBase);
//  <window>_open_ratio: open over bare.
//  cust_filter_*:      one letter typed into the customer name filter of an open customer
//                      list until the list is refreshed with its first screen, the filter
//                      delay set aside, against the bare fetch of the filtered select's first
//                      screen; cust_filter_delayed_ms is the same typing with the window's own
//                      filter delay, for reference.
//  Medians of nine runs of each (QUILL_BENCH_RUNS=n for more, when profiling), alternating,
//  after one warm-up (WindowTiming).
//
// Usage: quill_bench_windows [key ...]  (what to time, by figure prefix: discount, cust,
//        cust_filter, ...; all when none given)

#include "BenchSupport.h"
#include "WindowTiming.h"
#include "uAutoFM.h"
#include "uCustFM.h"
#include "uDataDM.h"
#include "uDiscountFM.h"
#include "uEmployeeFM.h"
#include "uErrorDisplay.h"
#include "uMaterialsFM.h"
#include "uOperationTypeFM.h"
#include "uServicesFM.h"
#if __has_include("uUsersFM.h")
#include "uUsersFM.h"
#define QUILL_BENCH_USERS 1
#endif

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>

using namespace quill;
using namespace quill::bench;
using namespace Qt::StringLiterals;

namespace {

struct Window
{
    QString key;
    std::function<TfmBase *()> create;
};

template <class T> Window window(const char *key)
{
    return {QString::fromLatin1(key), [] { return TfmBase::Create<T>(nullptr); }};
}

void typeLetter(QLineEdit *editor, const QString &letter)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(editor, &press);
    QApplication::sendEvent(editor, &release);
}

void timeFilter(Database &db)
{
    auto *w = TfmBase::Create<TCustFM>(nullptr);
    const auto apply = [w] { typeLetter(w->edClientName, u"и"_s); };
    const auto reset = [w] { w->edClientName->clear(); };
    const FilterTiming t = timeFilterChange(db, w, apply, reset);
    figure(u"cust_filter_rows"_s, t.rows, "rows");
    report(u"cust_filter"_s, t.ms, t.bareMs);
    figure(u"cust_filter_delayed_ms"_s, timeDelayedFilterChange(w, apply, reset), "ms");
    delete w;
    settle();
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    startRun(work);
    const QStringList only = app.arguments().mid(1);
    auto wanted = [&](const QString &key) { return only.isEmpty() || only.contains(key); };

    const TDataDM::Options o = dataModuleOptions(work, work.path());
    {
        TDataDM dm(o);
        if (!dm.isConnected() || dm.GlobalInitError())
            qFatal("provisioning failed");
        figure(u"fill_ms"_s, shop::fillReferences(dm.pFIBDatabaseMain), "ms");
    }

    TDataDM dm(o);
    const SignedIn user(dm);
    const QList<Window> windows{
        window<TDiscountFM>("discount"),   window<TOperationTypeFM>("operation_type"),
        window<TCustFM>("cust"),           window<TAutoFM>("auto"),
        window<TServicesFM>("services"),   window<TEmployeeFM>("employee"),
        window<TMaterialsFM>("materials"),
#ifdef QUILL_BENCH_USERS
        window<TUsersFM>("users"),
#endif
    };
    for (const Window &w : windows)
        if (wanted(w.key))
            timeOpening(dm.pFIBDatabaseMain, w.key, w.create);
    if (wanted(u"cust_filter"_s))
        timeFilter(dm.pFIBDatabaseMain);
    return 0;
}
