#pragma once

// What the window benchmarks share: a window timed from its creation until every grid holds
// its first screen of rows, and a filter change until the grids are refreshed, each against
// the bare fetch loop over the same rows (BenchSupport); medians of several runs after one
// warm-up, offscreen.

#include "BenchSupport.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TDataDM;
class TfmBase;
class TGridFrame;
class QWidget;

namespace quill::bench {

// The offscreen platform, unless the caller names one; before the QApplication.
void useOffscreen();
// The data module installed as the program's, user 1 with role 1 logged in, while it lives.
struct SignedIn
{
    explicit SignedIn(TDataDM &dm);
    ~SignedIn();
};

// Runs of each figure: 9, or QUILL_BENCH_RUNS (more, when profiling).
int windowRuns();

// Lets the event loop finish what a window left behind (paints, deferred deletes, timers due).
void settle();
// The rows a grid shows on its first screen: as many as fit its viewport, or all there are.
int firstScreen(TGridFrame *frame);
// Every grid of the window (or card) holds its first screen.
bool holdsFirstScreen(QWidget *window);
// Turns the event loop until every grid of the window holds its first screen.
void waitForFirstScreen(TfmBase *window);
// Turns the event loop until no grid of the window fetches in the background.
void waitForAllRows(TfmBase *window);

// The bare counterpart of a window's grids: each grid's select as its dataset ran it last,
// fetched as far as the grid's first screen.
struct BareGrids
{
    struct Grid
    {
        std::unique_ptr<BareFetch> fetch;
        int rows;
    };
    std::vector<Grid> grids;

    BareGrids(Database &db, QWidget *window); // a window or a card
    double run();                             // milliseconds
};

// Creating and showing an empty child window (a plain TfmBase); milliseconds.
double emptyWindow();

// "<key>_ms", "<key>_bare_ms", "<key>_ratio".
void report(const QString &key, double ms, double bareMs);

// <key>_open: from the creation of the window until its first screen, against the bare fetch
// of the same rows plus an empty child window. With QUILL_BENCH_SCREENSHOTS=<folder> the
// window's picture after its first opening is kept there as <key>.png.
void timeOpening(Database &db, const QString &key, const std::function<TfmBase *()> &create);

// One filter change of an open window (apply) until its grids hold their first screen again,
// the window's filter delay set aside (the change, then the refresh from the timer's firing),
// against the bare fetch of the same rows; reset
// goes back to the state before it (untimed, every row fetched). Also measured: the longest
// time the event loop stood still from the change until every row had arrived, and the time
// until then.
struct FilterTiming
{
    double ms = 0;
    double bareMs = 0;
    double longestGapMs = 0;
    double allRowsMs = 0;
    int rows = 0; // on the first screen, over every grid
};
FilterTiming timeFilterChange(Database &db, TfmBase *window, const std::function<void()> &apply,
                              const std::function<void()> &reset);
// The same change with the window's own filter delay; the median of three, milliseconds.
double timeDelayedFilterChange(TfmBase *window, const std::function<void()> &apply,
                               const std::function<void()> &reset);

} // namespace quill::bench
