// The window anchor: the rows a list window opens on, shown by a plain Qt program in a plain
// QTableView painted offscreen; prints one line per figure, "name: value unit".
//
//  bare_table_<list>_ms:   from nothing on screen until the table's first paint: the list's
//                          select (the data module's own text, prepared once, the values the
//                          window's refresh passes) run through the data layer's Statement,
//                          every row read into a plain table model (QVariant cells shown as
//                          their text), a 1000x700 QTableView made, given the model and shown;
//  bare_table_<list>_rows: the rows read;
//  bare_table_<list>_first_screen_*: the same with the view shown first and only the rows
//                          that fit it read (as a list window's grid reads its first screen).
//  Lists: orders (spOrdersOpen, the order journal's last 30 days up to now), auto
//  (spAutoOpen, every filter empty) and cust (spCustOpen, every filter empty). Medians of nine
//  runs (QUILL_BENCH_RUNS=n otherwise) after one warm-up. The data module only attaches and
//  gives the select texts; it takes no part in the timed work.
//
// Usage: quill_bench_bare_table --data <folder> [orders|auto|cust ...]
//   --data: the application-data folder of a filled history (ShopHistory), used as it is.

#include "BenchSupport.h"
#include "Dataset.h"
#include "ShopHistory.h"
#include "SqlParams.h"
#include "Statement.h"
#include "WindowTiming.h"
#include "uDataDM.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>

#include <memory>
#include <vector>

using namespace quill;
using namespace quill::bench;
using namespace Qt::StringLiterals;

namespace {

class PlainModel : public QAbstractTableModel
{
public:
    PlainModel(std::vector<QVariantList> rows, int columns) : m_rows(std::move(rows)), m_columns(columns) {}
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return m_rows[size_t(index.row())].value(index.column()).toString();
    }

private:
    std::vector<QVariantList> m_rows;
    int m_columns;
};

// Notes the first paint of a widget.
class PaintWatch : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

struct Case
{
    QString key;
    QString dataset;
    QVariantList values; // in the dataset's parameter order
};

struct Shown
{
    std::unique_ptr<PlainModel> model;
    std::unique_ptr<QTableView> view;
    int rows = 0;
};

// One opening: the select, the model, the view until its first paint. With firstScreen the
// view is shown first and only the rows that fit it are read (as a list window's grid does).
Shown open(Database &db, const NamedSql &sql, const QVariantList &positional, bool firstScreen)
{
    Shown out;
    out.view = std::make_unique<QTableView>();
    out.view->resize(1000, 700);
    PaintWatch watch;
    out.view->viewport()->installEventFilter(&watch);
    int fit = -1;
    if (firstScreen) {
        out.view->show();
        fit = out.view->viewport()->height() / std::max(1, out.view->verticalHeader()->defaultSectionSize()) +
              1;
    }
    Statement &stmt = db.statement(sql.sql);
    stmt.open(positional);
    const int columns = int(stmt.columns().size());
    std::vector<QVariantList> rows;
    while (fit < 0 || int(rows.size()) < fit) {
        QVariantList row(columns);
        if (!stmt.fetch(row.data()))
            break;
        rows.push_back(std::move(row));
    }
    if (stmt.isOpen())
        stmt.close();
    out.rows = int(rows.size());
    out.model = std::make_unique<PlainModel>(std::move(rows), columns);
    out.view->setModel(out.model.get());
    watch.painted = false;
    out.view->show();
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    out.view->viewport()->removeEventFilter(&watch);
    return out;
}

} // namespace

int main(int argc, char **argv)
{
    useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    QStringList only = app.arguments().mid(1);
    startRun(work);
    const QString folder = history::dataFolder(only, work);
    if (folder == work.path())
        qFatal("--data <folder> names no history");
    TDataDM dm(dataModuleOptions(work, folder));
    if (!dm.isConnected() || dm.GlobalInitError() || dm.isNewDatabase())
        qFatal("%s holds no history", qPrintable(folder));
    Database &db = dm.pFIBDatabaseMain;

    const QVariant null;
    const QDateTime now = QDateTime::currentDateTime();
    const QString any = u"%%"_s;
    QList<Case> cases{
        {u"orders"_s, u"spOrdersOpen"_s, {null, now.addDays(-30), now, null, any, null, any, null, null, 0}}};
    for (const ListCase &l : referenceLists())
        if (l.key == u"auto_all" || l.key == u"cust_all")
            cases.append({l.key.left(l.key.indexOf(u'_')), l.dataset, l.values});

    for (const Case &c : cases) {
        if (!only.isEmpty() && !only.contains(c.key))
            continue;
        Dataset *ds = dm.dataset(c.dataset);
        if (!ds)
            qFatal("no dataset %s", qPrintable(c.dataset));
        const QStringList names = ds->paramNames();
        for (qsizetype i = 0; i < names.size(); ++i)
            ds->setParam(names[i], c.values.value(i));
        const NamedSql sql = parseNamedParameters(ds->selectSql());
        QVariantList positional;
        for (const QString &name : sql.positions)
            positional.append(ds->param(name));
        for (const bool firstScreen : {false, true}) {
            int rows = open(db, sql, positional, firstScreen).rows; // the warm-up
            QList<double> ms;
            for (int i = 0; i < windowRuns(); ++i) {
                settle();
                QElapsedTimer t;
                t.start();
                Shown shown = open(db, sql, positional, firstScreen);
                ms.append(msSince(t));
                rows = shown.rows;
            }
            const QString key = u"bare_table_%1%2"_s.arg(c.key, firstScreen ? u"_first_screen"_s : QString());
            figure(key + u"_rows"_s, rows, "rows");
            figure(key + u"_ms"_s, median(ms), "ms");
        }
    }
    return 0;
}
