/*
 * Times windows and filter changes by turning the Qt event loop by hand until the grids hold
 * enough rows, and sets each time against a plain fetch of the same rows. timeOpening() and
 * timeFilterChange() both warm up first, take a BareGrids from the live window, then alternate
 * bare and real runs and use medians. The waiting helpers rest on firstScreen(), which says how
 * many rows a grid needs. settle() runs between measurements so that leftover events of one are
 * not charged to the next.
 */
#include "WindowTiming.h"

#include "Dataset.h"
#include "GridModel.h"
#include "GridView.h"
#include "uBaseForm.h"
#include "uDataDM.h"
#include "uGridFrame.h"

#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QTimer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace quill::bench {

namespace {

bool fetching(TfmBase *window)
{
    for (TGridFrame *frame : window->findChildren<TGridFrame *>())
        if (frame->Model->isFetching())
            return true;
    return false;
}

// The longest time between two turns of the event loop while it lives, from its creation.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_clock.start();
        m_tick.setInterval(0);
        // A zero-interval timer fires on each turn of the loop, so the time between two firings is
        // how long the loop was held. Firings at 2, 5 and 45 ms give a longest gap of 40. The last
        // gap counts only once the timer has fired again.
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_tick.start();
    }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Runs apply and turns the event loop until the window's filter refresh has run and every
// grid holds its first screen; milliseconds. With the delay set aside: the change itself,
// then, once the events the delay leaves time for are handled (the editor's repaint), the
// refresh from the filter timer's firing on.
double untilRefreshed(TfmBase *window, const std::function<void()> &apply, bool delayAside)
{
    bool refreshed = false;
    // Runs after the window's own handler of the same timer, that is after the refresh.
    const auto done =
        QObject::connect(window->tmrFilter, &QTimer::timeout, window, [&] { refreshed = true; });
    QElapsedTimer t;
    t.start();
    apply();
    double ms = 0;
    // start(0) below overwrites the timer's interval, so the delay is kept here and put back at
    // the end; otherwise later changes would refresh without it.
    const int delay = window->tmrFilter->interval();
    if (delayAside) {
        // With 3 ms for the change and 20 ms for the refresh the result is 23; the delay and the
        // settling between them are not counted.
        ms = msSince(t);
        // Without a running timer there may be no refresh to wait for, and the figure would mean
        // nothing.
        if (!window->tmrFilter->isActive())
            qFatal("the change started no refresh");
        window->tmrFilter->stop();
        settle();
        window->tmrFilter->start(0);
        t.restart();
    }
    while (!refreshed)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    waitForFirstScreen(window);
    ms += msSince(t);
    window->tmrFilter->setInterval(delay);
    // The handler writes to a local variable, so it must be gone before the function returns.
    QObject::disconnect(done);
    return ms;
}

void resetAndWait(TfmBase *window, const std::function<void()> &reset)
{
    reset();
    // The refresh has to start before its rows can be waited for: until the timer has fired, no
    // grid need be fetching and waitForAllRows() could return at once.
    while (window->tmrFilter->isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    waitForAllRows(window);
    settle();
}

} // namespace

void useOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Only the address is kept, so dm must outlive this object.
SignedIn::SignedIn(TDataDM &dm)
{
    DataDM = &dm;
    CurrentUserID = 1;
    CurrentRoleID = 1;
}

SignedIn::~SignedIn()
{
    DataDM = nullptr;
}

int windowRuns()
{
    const int asked = qEnvironmentVariableIntValue("QUILL_BENCH_RUNS");
    // Unset, unreadable, zero and negative values all give 9, so the medians have at least one
    // run.
    return asked > 0 ? asked : 9;
}

void settle()
{
    // Handling one event can post others, hence several rounds. processEvents() leaves deferred
    // deletes alone, so they are sent explicitly.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

int firstScreen(TGridFrame *frame)
{
    const int rowHeight = std::max(1, frame->GridView->verticalHeader()->defaultSectionSize());
    // The extra row is the one partly visible at the bottom: 400 pixels at 24 each give 16 + 1 =
    // 17. The row height is at least 1, which avoids dividing by zero.
    const int fit = frame->GridView->viewport()->height() / rowHeight + 1;
    const Dataset *ds = frame->dataset();
    // The record count is final only when everything is fetched; a grid with 5 records in all then
    // needs just 5.
    return ds->isFetchedAll() ? std::min(fit, ds->recordCount()) : fit;
}

bool holdsFirstScreen(QWidget *window)
{
    for (TGridFrame *frame : window->findChildren<TGridFrame *>()) {
        const Dataset *ds = frame->dataset();
        // The dataset is checked first because firstScreen() uses it without a test. A window
        // without grids passes at once.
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

void waitForAllRows(TfmBase *window)
{
    while (fetching(window))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Needs a window whose grids have datasets, in the state to be compared, as the row counts are
// fixed here.
BareGrids::BareGrids(Database &db, QWidget *window)
{
    for (TGridFrame *frame : window->findChildren<TGridFrame *>())
        grids.push_back({std::make_unique<BareFetch>(db, *frame->dataset()), firstScreen(frame)});
}

double BareGrids::run()
{
    QElapsedTimer t;
    t.start();
    for (Grid &g : grids)
        if (g.fetch->run(g.rows) != g.rows)
            qFatal("the bare fetch found fewer rows than the grid shows");
    return msSince(t);
}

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

void timeOpening(Database &db, const QString &key, const std::function<TfmBase *()> &create)
{
    // The warm-up prepares the datasets' statements and the window's queries and fills the
    // page cache; the grids it leaves tell what the bare loop fetches.
    TfmBase *first = create();
    waitForFirstScreen(first);
    if (const QString folder = qEnvironmentVariable("QUILL_BENCH_SCREENSHOTS"); !folder.isEmpty()) {
        QCoreApplication::processEvents(); // the pending layout, before the picture
        first->grab().save(QDir(folder).filePath(key + u".png"_s));
    }
    // Taken while the window still exists, since it reads the grids; the runs come after the
    // window is deleted.
    BareGrids bare(db, first);
    delete first;
    settle();
    bare.run();
    emptyWindow();
    settle();

    QList<double> opens, bares;
    for (int i = 0; i < windowRuns(); ++i) {
        // Opening a window costs the fetch and the window itself, so the bare side adds both.
        // Alternating the two sides exposes them to similar conditions.
        bares.append(bare.run() + emptyWindow());
        settle();

        QElapsedTimer t;
        t.start();
        TfmBase *window = create();
        waitForFirstScreen(window);
        opens.append(msSince(t));
        delete window;
        settle();
    }
    report(key + u"_open"_s, median(opens), median(bares));
}

FilterTiming timeFilterChange(Database &db, TfmBase *window, const std::function<void()> &apply,
                              const std::function<void()> &reset)
{
    resetAndWait(window, reset);
    untilRefreshed(window, apply, true); // the warm-up
    // Built after the warm-up has applied the change, so it takes the row counts of the changed
    // state, not of the reset one.
    BareGrids bare(db, window);
    QList<double> changes, bares, gaps, allRows;
    for (int i = 0; i < windowRuns(); ++i) {
        // Without going back first, apply would change nothing and might start no refresh.
        resetAndWait(window, reset);
        bares.append(bare.run());
        QElapsedTimer t;
        t.start();
        const LoopWatch watch;
        changes.append(untilRefreshed(window, apply, true));
        waitForAllRows(window);
        allRows.append(msSince(t));
        gaps.append(watch.longestMs());
    }
    resetAndWait(window, reset);
    // The gap is the worst of all runs, while the other times are medians.
    FilterTiming out{median(changes), median(bares), *std::max_element(gaps.begin(), gaps.end()),
                     median(allRows), 0};
    for (const BareGrids::Grid &g : bare.grids)
        out.rows += g.rows;
    return out;
}

double timeDelayedFilterChange(TfmBase *window, const std::function<void()> &apply,
                               const std::function<void()> &reset)
{
    QList<double> runs;
    // A fixed three runs, whatever windowRuns() says. The window's delay is inside the time here:
    // a 300 ms delay and a 20 ms refresh give about 320.
    for (int i = 0; i < 3; ++i) {
        resetAndWait(window, reset);
        runs.append(untilRefreshed(window, apply, false));
    }
    resetAndWait(window, reset);
    return median(runs);
}

} // namespace quill::bench
