// The desk search of the main window's toolbar on a shop's ten years (the history kept by
// quill_bench_growth in bench-data/10y, filled at the first run of either), for three texts a
// reception types: three characters of a recent vehicle's plate ("plate"), the last four
// digits of a customer's phone ("phone4") and the first four letters of a customer's name
// ("name"). Medians of QUILL_BENCH_RUNS (9) runs after a warm-up, offscreen:
//   desk_<case>_rows       the rows the box lists;
//   desk_<case>_screen_ms  the box's search: spDeskSearch through the program's statement, the
//                          list filled, grouped and placed under the box (DeskSearch::search,
//                          as the pause in the typing runs it);
//   desk_<case>_proc_ms    spDeskSearch alone, every row fetched by the bare loop;
//   desk_<case>_bare_ms    the bare indexed selects of the same rows, kind by kind (the plate's
//                          part in AUTOREGPART with each vehicle's latest customer, the reversed
//                          digits in CUSTPHONE, the order number's beginning, the upper-cased
//                          name through its index), twenty at most each, in the bare fetch loop
//                          (the run stops when they find other rows than the box);
//   desk_<case>_vs_bare    the screen over the bare selects.
//
// Usage: quill_bench_desksearch [--root <folder>]

#include "BenchSupport.h"
#include "DeskSearch.h"
#include "ShopHistory.h"
#include "WindowTiming.h"
#include "uDataDM.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace quill;
using namespace quill::bench;
using namespace Qt::StringLiterals;

namespace {

QString text(Database &db, const QString &sql)
{
    return db.query(sql).value(0).value(0).toString();
}

QString reversed(QString s)
{
    std::reverse(s.begin(), s.end());
    return s;
}

// A text typed, and the bare selects of the rows it finds, kind by kind.
struct Bare
{
    QString sql;
    QVariantList values;
};
struct Case
{
    const char *name;
    QString typed;
    QList<Bare> bare;
};

} // namespace

int main(int argc, char **argv)
{
    useOffscreen();
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString root = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(u"../bench-data"_s);
    if (const qsizetype i = args.indexOf(u"--root"_s); i >= 0 && i + 1 < args.size())
        root = args[i + 1];
    QTemporaryDir work;
    startRun(work);
    const QString folder = history::keptHistory(root, 10, work);
    TDataDM dm(dataModuleOptions(work, folder));
    if (!dm.isConnected() || dm.GlobalInitError() || dm.isNewDatabase())
        qFatal("%s holds no history", qPrintable(folder));
    Database &db = dm.pFIBDatabaseMain;
    const SignedIn user(dm);

    const QString plate = text(db, u"select first 1 A.REGNORM from ORDERS O join AUTO A on A.ID = O.IDAUTO "
                                   "where A.REGNORM is not null order by O.ID desc"_s)
                              .mid(2, 3);
    const QString phone = text(db, u"select first 1 NORM from CUSTPHONE order by ID desc"_s).right(4);
    const QString name = text(db, u"select first 1 C.CUSTNAME from ORDERS O join CUST C on C.ID = O.IDCUST "
                                  "order by O.ID desc"_s)
                             .left(4);
    // The rows of each kind as the box lists them, through the same indexes.
    const QString carsByPart =
        u"select first 20 A.ID, A.REG, K.MARKNAME, M.MODNAME, A.VIN, (select first 1 O.IDCUST from ORDERS O "
        "where O.IDAUTO = A.ID order by O.CREATE_DATE desc, O.ID desc) from AUTOREGPART P join AUTO A on "
        "A.ID = P.IDAUTO left join MARK K on K.ID = A.MARK left join MODEL M on M.ID = A.MODNAME "
        "where P.PART = ? and A.REGNORM containing ? order by A.REGNORM"_s;
    const QString customersByPhone =
        u"select first 20 C.ID, C.CUSTNAME, C.MOBI_PHONE, C.ADDRESS from (select distinct IDCUST from "
        u"CUSTPHONE "
        "where RNORM starting with ?) P join CUST C on C.ID = P.IDCUST order by C.CUSTNAME"_s;
    const QString ordersByNumber =
        u"select first 20 O.ID, O.NUM, O.CREATE_DATE, O.SUMORDER, S.STATENAME, C.CUSTNAME, A.REG from ORDERS "
        u"O "
        "left join CUST C on C.ID = O.IDCUST left join AUTO A on A.ID = O.IDAUTO left join OSTATE S on "
        "S.ID = O.IDSTATUS where O.NUM starting with ? order by O.CREATE_DATE + 0 desc"_s;
    const QString customersByName =
        u"select first 20 C.ID, C.CUSTNAME, C.MOBI_PHONE, C.ADDRESS from CUST C where "
        "upper(C.CUSTNAME collate PXW_CYRL) starting with ? order by C.CUSTNAME"_s;
    const QList<Case> cases{
        {"plate", plate, {{carsByPart, {plate.left(3), plate}}}},
        {"phone4",
         phone,
         {{customersByPhone, {reversed(phone)}},
          {ordersByNumber, {u"P-"_s + phone}},
          {carsByPart, {phone.left(3), phone}}}},
        {"name", name, {{customersByName, {name.toUpper()}}}},
    };

    DeskSearch box;
    box.resize(400, 30);
    box.show();
    const int runs = windowRuns();
    for (const Case &c : cases) {
        if (c.typed.size() < 3)
            qFatal("no text for %s", c.name);
        std::printf("desk_%s_text: \"%s\"\n", c.name, qPrintable(c.typed));
        BareFetch proc(db, u"select * from spDeskSearch(?)"_s, {c.typed});
        std::vector<std::unique_ptr<BareFetch>> bare;
        for (const Bare &b : c.bare)
            bare.push_back(std::make_unique<BareFetch>(db, b.sql, b.values));
        const auto runBare = [&] {
            int rows = 0;
            for (const auto &b : bare)
                rows += b->run();
            return rows;
        };
        box.edit()->setText(c.typed);
        box.search(); // warm-up: prepares the statement, reads the role's rights
        proc.run();
        runBare();
        QList<double> screen, procMs, bareMs;
        int rows = 0;
        int bareRows = 0;
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            box.search();
            screen.append(msSince(t));
            rows = 0;
            for (int i = 0; i < box.popup()->count(); ++i)
                rows += (box.popup()->item(i)->flags() & Qt::ItemIsSelectable) ? 1 : 0;
            t.restart();
            proc.run();
            procMs.append(msSince(t));
            t.restart();
            bareRows = runBare();
            bareMs.append(msSince(t));
        }
        const QString key = u"desk_"_s + QString::fromLatin1(c.name);
        figure(key + u"_rows"_s, rows, "rows");
        if (bareRows != rows)
            qFatal("%s: the box lists %d rows, the bare selects %d", c.name, rows, bareRows);
        figure(key + u"_screen_ms"_s, median(screen), "ms");
        figure(key + u"_proc_ms"_s, median(procMs), "ms");
        figure(key + u"_bare_ms"_s, median(bareMs), "ms");
        figure(key + u"_vs_bare"_s, median(screen) / std::max(median(bareMs), 0.001), "x");
    }
    return 0;
}
