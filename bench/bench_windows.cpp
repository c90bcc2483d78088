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
//                      delay set to zero, against the bare fetch of the filtered select's first
//                      screen; cust_filter_delayed_ms is the same typing with the window's own
//                      filter delay, for reference.
//  Medians of nine runs of each (QUILL_BENCH_RUNS=n for more, when profiling), alternating,
//  after one warm-up.
//
// Usage: quill_bench_windows [key ...]  (what to time, by figure prefix: discount, cust,
//        cust_filter, ...; all when none given)

#include "BenchSupport.h"
#include "Dataset.h"
#include "GridModel.h"
#include "GridView.h"
#include "uAutoFM.h"
#include "uCustFM.h"
#include "uDataDM.h"
#include "uDiscountFM.h"
#include "uEmployeeFM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uMaterialsFM.h"
#include "uOperationTypeFM.h"
#include "uServicesFM.h"
#if __has_include("uUsersFM.h")
#include "uUsersFM.h"
#define QUILL_BENCH_USERS 1
#endif

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace quill;
using namespace quill::bench;
using namespace Qt::StringLiterals;

namespace {

const int kRuns = qEnvironmentVariableIntValue("QUILL_BENCH_RUNS") > 0
                      ? qEnvironmentVariableIntValue("QUILL_BENCH_RUNS")
                      : 9;

// Lets the event loop finish what a window left behind (paints, deferred deletes, timers due).
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The rows a grid shows on its first screen: as many as fit its viewport, or all there are.
int firstScreen(TGridFrame *frame)
{
    const int rowHeight = std::max(1, frame->GridView->verticalHeader()->defaultSectionSize());
    const int fit = frame->GridView->viewport()->height() / rowHeight + 1;
    const Dataset *ds = frame->dataset();
    return ds->isFetchedAll() ? std::min(fit, ds->recordCount()) : fit;
}

bool holdsFirstScreen(TfmBase *window)
{
    for (TGridFrame *frame : window->findChildren<TGridFrame *>()) {
        const Dataset *ds = frame->dataset();
        if (!ds || !ds->isOpen() || frame->Model->rowCount() < firstScreen(frame))
            return false;
    }
    return true;
}

void waitForFirstScreen(TfmBase *window)
{
    while (!holdsFirstScreen(window))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// The bare counterpart of a window's grids: each grid's select as its dataset ran it last,
// limited to the grid's first screen.
struct BareGrids
{
    struct Grid
    {
        std::unique_ptr<BareFetch> fetch;
        int rows;
    };
    std::vector<Grid> grids;

    BareGrids(Database &db, TfmBase *window)
    {
        for (TGridFrame *frame : window->findChildren<TGridFrame *>())
            grids.push_back({std::make_unique<BareFetch>(db, *frame->dataset()), firstScreen(frame)});
    }
    void run()
    {
        for (Grid &g : grids)
            if (g.fetch->run(g.rows) != g.rows)
                qFatal("the bare fetch found fewer rows than the grid shows");
    }
};

// Creating and showing an empty child window.
double emptyWindow()
{
    QElapsedTimer t;
    t.start();
    TfmBase *empty = TfmBase::Create<TfmBase>(nullptr);
    const double ms = msSince(t);
    delete empty;
    return ms;
}

void report(const QString &key, double ms, double bareMs)
{
    figure(key + u"_ms"_s, ms, "ms");
    figure(key + u"_bare_ms"_s, bareMs, "ms");
    figure(key + u"_ratio"_s, ms / bareMs, "x");
}

struct Window
{
    QString key;
    std::function<TfmBase *()> create;
};

template <class T> Window window(const char *key)
{
    return {QString::fromLatin1(key), [] { return TfmBase::Create<T>(nullptr); }};
}

void timeOpening(Database &db, const Window &w)
{
    // The warm-up prepares the datasets' statements and the window's queries and fills the
    // page cache; the grids it leaves tell what the bare loop fetches.
    TfmBase *first = w.create();
    waitForFirstScreen(first);
    BareGrids bare(db, first);
    delete first;
    settle();
    bare.run();
    emptyWindow();
    settle();

    QList<double> opens, bares;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        bare.run();
        const double fetchMs = msSince(t);
        bares.append(fetchMs + emptyWindow());
        settle();

        t.restart();
        TfmBase *window = w.create();
        waitForFirstScreen(window);
        opens.append(msSince(t));
        delete window;
        settle();
    }
    report(w.key + u"_open"_s, median(opens), median(bares));
}

// One letter typed into the filter until the list holds its first screen again.
double typeLetter(TCustFM *w, const QString &letter)
{
    bool refreshed = false;
    // Runs after the window's own handler of the same timer, that is after the refresh.
    const auto done = QObject::connect(w->tmrFilter, &QTimer::timeout, w, [&] { refreshed = true; });
    QElapsedTimer t;
    t.start();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, letter);
    QApplication::sendEvent(w->edClientName, &press);
    QApplication::sendEvent(w->edClientName, &release);
    while (!refreshed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    waitForFirstScreen(w);
    const double ms = msSince(t);
    QObject::disconnect(done);
    return ms;
}

// Back to the unfiltered list, every row fetched, nothing pending.
void clearFilter(TCustFM *w)
{
    w->edClientName->clear();
    while (w->tmrFilter->isActive() || w->frmCust->Model->isFetching())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
}

void timeFilter(Database &db)
{
    const QString letter = u"и"_s;
    auto *w = TfmBase::Create<TCustFM>(nullptr);
    const int delay = w->tmrFilter->interval();
    clearFilter(w);
    w->tmrFilter->setInterval(0);
    typeLetter(w, letter); // warm-up: prepares nothing new, but fills the caches
    BareGrids bare(db, w);
    if (bare.grids.size() != 1)
        qFatal("the customer list has %zu grids", bare.grids.size());
    QList<double> typed, bares, delayed;
    for (int i = 0; i < kRuns; ++i) {
        clearFilter(w);
        QElapsedTimer t;
        t.start();
        bare.grids.front().fetch->run(bare.grids.front().rows);
        bares.append(msSince(t));
        typed.append(typeLetter(w, letter));
    }
    w->tmrFilter->setInterval(delay);
    for (int i = 0; i < 3; ++i) {
        clearFilter(w);
        delayed.append(typeLetter(w, letter));
    }
    figure(u"cust_filter_rows"_s, bare.grids.front().rows, "rows");
    report(u"cust_filter"_s, median(typed), median(bares));
    figure(u"cust_filter_delayed_ms"_s, median(delayed), "ms");
    delete w;
    settle();
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(work.filePath(u"lock"_s)));
    errors::setPresenter([](errors::Severity, const QString &text) { qFatal("%s", qPrintable(text)); });
    const QStringList only = app.arguments().mid(1);
    auto wanted = [&](const QString &key) { return only.isEmpty() || only.contains(key); };

    TDataDM::Options o;
    o.arguments = QStringList{};
    o.programFolder = work.filePath(u"program"_s);
    o.dataLocation = work.path();
    o.forcedWrites = false;
    {
        TDataDM dm(o);
        if (!dm.isConnected() || dm.GlobalInitError())
            qFatal("provisioning failed");
        figure(u"fill_ms"_s, shop::fillReferences(dm.pFIBDatabaseMain), "ms");
    }

    TDataDM dm(o);
    DataDM = &dm;
    CurrentUserID = 1;
    CurrentRoleID = 1;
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
            timeOpening(dm.pFIBDatabaseMain, w);
    if (wanted(u"cust_filter"_s))
        timeFilter(dm.pFIBDatabaseMain);
    DataDM = nullptr;
    return 0;
}
