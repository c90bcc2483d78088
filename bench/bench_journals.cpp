// Benchmark of the journal windows on a shop's ten years (the order benchmark's file: 50,000
// orders, 134,000 stock lines, 60,000 payments, ShopHistory), offscreen; prints one line per
// figure, "name: value unit". Each journal built into the program is timed:
//
//  <journal>_open_*:  from TfmBase::Create<T> (the journal's own 30-day period) until its grid
//                     holds its first screen of rows, against the bare fetch of the same rows
//                     plus an empty child window (WindowTiming);
//  <journal>_all_*:   the period widened to all dates (deUp set to 30.12.1899) until the first
//                     screen shows again, the filter delay set aside, against the bare fetch
//                     of that screen; _all_longest_gap_ms is the longest time the event loop
//                     stood still from the change until every row had arrived (the worst run),
//                     _all_rows_ms the time until then.
//  <journal>_card_*:  the card of a row (the order card: of an open order with 10 service and
//                     10 material lines, ShopHistory's largeOrder; the others: the journal's
//                     first row) through the frame's edit action until every grid of the card
//                     holds its first screen, against the bare fetch of those rows plus an
//                     empty modal card; the card is cancelled each time;
//  orders_card_quantity_edit_*: a quantity typed into the order card's first material line
//                     until "К оплате" (TCX_SUMM_NETTO) shows the new sum, against the bare
//                     spOrdMatValuesEdit plus the bare refetch of the material lines.
//  orders_card_{settings,rights}_*, orders_card_quantity_edit_{settings,rights}_*: the calls
//                     made meanwhile of the captions file (settings::readSection) and of the
//                     rights (rights::registerPlace, roleRight), per run, their time and its
//                     share of the figure's (CallCounts: counted by wrapping at link time).
//  Medians of nine runs of each after one warm-up. A journal not built into the program is
//  named in a line "<journal>_built: 0 windows".
//
// Usage: quill_bench_journals [--data <folder>] [journal ...]
//   --data:  the application-data folder; a database already there (the order benchmark's
//            --data folder, say) is reused as it is, a new one is filled and kept;
//   journal: orders, store, pay, salary (all when none given).

#include "BenchSupport.h"
#include "CallCounts.h"
#include "Dataset.h"
#include "GridModel.h"
#include "Questions.h"
#include "ShopHistory.h"
#include "WindowTiming.h"
#include "uBaseForm.h"
#include "uDataDM.h"
#include "uDialogForm.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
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
#include <QTimer>

#include <functional>
#include <utility>

using namespace quill;
using namespace quill::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 10; // service and material lines of the order whose card is timed

struct Journal
{
    QString key;
    const char *frame;                 // the journal's grid frame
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

// The calls of the captions file and of the rights during timed runs (CallCounts), added up
// with the runs' time: per run and as a share of it.
struct Attribution
{
    calls::Count settings, rights;
    double ms = 0;
    int runs = 0;
    void add(double runMs)
    {
        settings.calls += calls::settings().calls;
        settings.ns += calls::settings().ns;
        rights.calls += calls::rights().calls;
        rights.ns += calls::rights().ns;
        ms += runMs;
        ++runs;
        calls::reset();
    }
    void report(const QString &key) const
    {
        if (runs == 0)
            return;
        for (const auto &[name, c] : {std::pair{u"settings", settings}, std::pair{u"rights", rights}}) {
            const QString k = key + u'_' + QString::fromUtf16(name);
            figure(k + u"_calls"_s, double(c.calls) / runs, "calls");
            figure(k + u"_ms"_s, double(c.ns) / 1e6 / runs, "ms");
            figure(k + u"_share"_s, double(c.ns) / 1e6 / ms, "x");
        }
    }
};

// Turns the event loop until ready() holds.
void waitUntil(const std::function<bool()> &ready)
{
    while (!ready())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Opens the card of the row with the given ID through the journal frame's edit action and,
// inside its modal loop, calls inside(card, ms) once every grid of the card holds its first
// screen (ms since the edit began); the card is then cancelled, nothing saved.
void withCard(TGridFrame *frame, int id, const std::function<void(TfmDialog *card, double ms)> &inside)
{
    if (id <= 0)
        id = frame->dataset()->value(u"ID").toInt();
    else if (!frame->dataset()->locate(u"ID", id))
        qFatal("row %d is not in %s", id, qPrintable(frame->objectName()));
    const ui::Asker previous = ui::setAsker([](const QString &, const QString &) { return false; });
    QElapsedTimer t;
    QTimer poll;
    poll.setInterval(0);
    bool done = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *card = qobject_cast<TfmDialog *>(QApplication::activeModalWidget());
        if (done || !card || !holdsFirstScreen(card))
            return;
        done = true;
        inside(card, msSince(t));
        card->ClickCancel();
    });
    poll.start();
    t.start();
    frame->actEdit->trigger();
    if (!done)
        qFatal("the card of %d did not open", id);
    ui::setAsker(previous);
    waitForAllRows(static_cast<TfmBase *>(frame->GetParentForm()));
    settle();
}

// A plain dialog shown modally until its first turn of the event loop; milliseconds.
double emptyCard()
{
    QElapsedTimer t;
    t.start();
    double ms = 0;
    TfmDialog card;
    QTimer::singleShot(0, &card, [&] {
        ms = msSince(t);
        card.ClickCancel();
    });
    card.Execute();
    return ms;
}

// The card of a journal's row until all its grids are filled, against the bare fetch of the
// same rows plus an empty card; with edit (the order card): a quantity typed in place into the
// first material line until the card's total shows the new sum, against the bare
// spOrdMatValuesEdit and the bare refetch of the line list.
void timeCard(Database &db, const QString &key, const std::function<TfmBase *()> &create,
              const char *frameName, int id, bool edit)
{
    TfmBase *journal = create();
    waitForFirstScreen(journal);
    auto *frame = journal->findChild<TGridFrame *>(QString::fromLatin1(frameName));
    if (!frame)
        qFatal("%s has no %s", qPrintable(key), frameName);
    std::unique_ptr<BareGrids> bare;
    Attribution openCalls, editCalls;
    std::unique_ptr<BareFetch> bareLines;
    QVariantList lineValues; // ID, IDORDER, OCNT, DISCOUNT of the edited line
    int quantity = 0;
    // Types the other quantity (1 or 2) into the first material line, then waits for the total.
    auto typeQuantity = [&](TfmDialog *card) -> double {
        auto *lines = card->findChild<TGridFrame *>(u"frmOrdMat"_s);
        auto *total = card->findChild<QWidget *>(u"TCX_SUMM_NETTO"_s);
        if (!lines || !total)
            qFatal("the order card lacks frmOrdMat or TCX_SUMM_NETTO");
        const int column = lines->Model->columnOfField(u"OCNT");
        const QString before = total->property("text").toString();
        quantity = quantity == 1 ? 2 : 1;
        calls::reset();
        QElapsedTimer t;
        t.start();
        lines->Model->setData(lines->Model->index(0, column), quantity, Qt::EditRole);
        waitUntil([&] { return total->property("text").toString() != before; });
        const double ms = msSince(t);
        editCalls.add(ms);
        Dataset *ds = lines->dataset();
        if (!bareLines) {
            bareLines = std::make_unique<BareFetch>(db, *ds);
            lineValues = {ds->value(0, ds->fieldIndex(u"ID")), id, quantity,
                          ds->value(0, ds->fieldIndex(u"DISCOUNT"))};
        }
        return ms;
    };
    withCard(frame, id, [&](TfmDialog *card, double) { // the warm-up
        bare = std::make_unique<BareGrids>(db, card);
        if (edit) {
            const Dataset *lines = card->findChild<TGridFrame *>(u"frmOrdMat"_s)->dataset();
            quantity = lines->value(0, lines->fieldIndex(u"OCNT")).toInt();
            typeQuantity(card);
        }
    });
    editCalls = {};
    QList<double> opens, bares, edits, bareEdits;
    for (int i = 0; i < windowRuns(); ++i) {
        bares.append(bare->run() + emptyCard());
        if (edit) {
            QElapsedTimer t;
            t.start();
            lineValues[2] = quantity == 1 ? 2 : 1;
            db.executeProcedure(u"spOrdMatValuesEdit"_s, lineValues);
            bareLines->run();
            bareEdits.append(msSince(t));
            lineValues[2] = quantity; // back as the card left it
            db.executeProcedure(u"spOrdMatValuesEdit"_s, lineValues);
        }
        calls::reset();
        withCard(frame, id, [&](TfmDialog *card, double ms) {
            opens.append(ms);
            openCalls.add(ms);
            if (edit)
                edits.append(typeQuantity(card));
        });
    }
    int rows = 0;
    for (const BareGrids::Grid &g : bare->grids)
        rows += g.rows;
    figure(key + u"_card_grids"_s, double(bare->grids.size()), "grids");
    figure(key + u"_card_rows"_s, rows, "rows");
    report(key + u"_card"_s, median(opens), median(bares));
    openCalls.report(key + u"_card"_s);
    if (edit) {
        report(key + u"_card_quantity_edit"_s, median(edits), median(bareEdits));
        editCalls.report(key + u"_card_quantity_edit"_s);
    }
    delete journal;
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
        {u"orders"_s, "frmOrders", creator<TOrderFM>()},
#else
        {u"orders"_s, "frmOrders", {}},
#endif
#ifdef QUILL_BENCH_STORE
        {u"store"_s, "frmStore", creator<TStoreFM>()},
#else
        {u"store"_s, "frmStore", {}},
#endif
#ifdef QUILL_BENCH_PAY
        {u"pay"_s, "frmPayments", creator<TPaymentFM>()},
#else
        {u"pay"_s, "frmPayments", {}},
#endif
#ifdef QUILL_BENCH_SALARY
        {u"salary"_s, "frmSalary", creator<TSalaryFM>()},
#else
        {u"salary"_s, "frmSalary", {}},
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
        const bool orders = j.key == u"orders";
        timeCard(dm.pFIBDatabaseMain, j.key, j.create, j.frame,
                 orders ? history::largeOrder(dm.pFIBDatabaseMain, kLines) : 0, orders);
    }
    return 0;
}
