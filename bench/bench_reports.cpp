// Benchmark of the order report window over the order benchmark's ten years (over the whole
// history of a file given with --data), offscreen;
// prints one line per figure, "name: value unit".
//
//  fill_*:                the shop of the order benchmark (50,000 orders over ten years) in a
//                         new database, filled as that benchmark fills it; then timed on a
//                         new attachment.
//  report_rows:           the orders of the report over the ten years, no state chosen.
//  report_refresh_ms:     the refresh button clicked until the grid holds every row and its
//                         footer has summed them (the first rows at once, the rest fetched by
//                         the grid's model in the background, the events running between);
//  report_fetch_bare_ms:  the same select with the same values through the bare fetch loop;
//  report_refresh_ratio:  refresh over bare.
//  report_dataset_ms:     the report's dataset alone opened with every row, for reference.
//  report_export_ms:      the export button clicked until the workbook is written to the
//                         documents folder (the program that opens it replaced by nothing);
//  report_export_bare_ms: a bare libxlsxwriter loop writing the same cells (title, row 3, head,
//                         the dataset's rows, totals) with the same formats, merges and
//                         fixed column widths;
//  report_export_ratio:   export over bare.
//  Medians of nine runs of each (QUILL_BENCH_RUNS=n otherwise), alternating, after one warm-up.
//
// Usage: quill_bench_reports [--data <folder>] [refresh] [export]
//   --data: the application-data folder to work in; a database already there is reused
//           as it is (no fill), a new one is kept after the run.
//   refresh, export: what to time (both when neither is given).

#include "BenchSupport.h"
#include "Dataset.h"
#include "GridFooter.h"
#include "GridModel.h"
#include "ShopHistory.h"
#include "ValueText.h"
#include "WindowTiming.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uReportFM.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

#include <xlsxwriter.h>

#include <memory>

using namespace quill;
using namespace quill::bench;
using namespace Qt::StringLiterals;

namespace {

// The order report's sheet through libxlsxwriter alone: the cells the window's export writes,
// from the dataset's rows, with the same formats; column widths fixed.
class BareExport
{
public:
    BareExport(const Dataset &ds, const ui::ReportSpec &spec) : m_ds(ds), m_spec(spec)
    {
        for (const auto &c : spec.columns)
            m_fields.append(ds.fieldIndex(c.field));
    }

    void run(const QString &path)
    {
        lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *sheet = workbook_add_worksheet(book, m_spec.title.toUtf8().constData());
        lxw_format *title = workbook_add_format(book);
        format_set_bold(title);
        format_set_font_size(title, 16);
        format_set_align(title, LXW_ALIGN_CENTER);
        lxw_format *centred = workbook_add_format(book);
        format_set_align(centred, LXW_ALIGN_CENTER);
        lxw_format *head = workbook_add_format(book);
        format_set_align(head, LXW_ALIGN_CENTER);
        format_set_border(head, LXW_BORDER_MEDIUM);
        lxw_format *cell = workbook_add_format(book);
        format_set_border(cell, LXW_BORDER_THIN);
        lxw_format *money = workbook_add_format(book);
        format_set_border(money, LXW_BORDER_THIN);
        format_set_num_format(money, "#,##0.00");
        lxw_format *date = workbook_add_format(book);
        format_set_border(date, LXW_BORDER_THIN);
        format_set_num_format(date, "dd.mm.yyyy hh:mm");
        lxw_format *total = workbook_add_format(book);
        format_set_num_format(total, "#,##0.00");

        const int last = int(m_fields.size()) - 1;
        worksheet_merge_range(sheet, 1, 0, 1, lxw_col_t(last), m_spec.title.toUtf8().constData(), title);
        worksheet_merge_range(sheet, 2, 0, 2, lxw_col_t(last), "", centred);
        for (int i = 0; i <= last; ++i)
            worksheet_write_string(sheet, 3, lxw_col_t(i), m_spec.columns[i].header.toUtf8().constData(),
                                   head);
        double totals[2] = {0, 0};
        const int rows = m_ds.recordCount();
        for (int r = 0; r < rows; ++r) {
            const auto row = lxw_row_t(4 + r);
            for (int i = 0; i <= last; ++i) {
                const QVariant v = m_ds.value(r, m_fields[i]);
                const auto col = lxw_col_t(i);
                if (v.isNull()) {
                    worksheet_write_blank(sheet, row, col, cell);
                } else if (v.metaType() == QMetaType::fromType<QDateTime>()) {
                    const QDateTime dt = v.toDateTime();
                    lxw_datetime x{dt.date().year(), dt.date().month(),  dt.date().day(),
                                   dt.time().hour(), dt.time().minute(), double(dt.time().second())};
                    worksheet_write_datetime(sheet, row, col, &x, date);
                } else if (isNumeric(v)) {
                    worksheet_write_number(sheet, row, col, v.toDouble(), money);
                } else {
                    worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), cell);
                }
            }
            totals[0] += m_ds.value(r, m_fields[8]).toDouble();
            totals[1] += m_ds.value(r, m_fields[9]).toDouble();
        }
        if (rows > 0) {
            worksheet_write_number(sheet, lxw_row_t(4 + rows), 8, totals[0], total);
            worksheet_write_number(sheet, lxw_row_t(4 + rows), 9, totals[1], total);
        }
        for (int i = 0; i <= last; ++i)
            worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), 16, nullptr);
        if (workbook_close(book) != LXW_NO_ERROR)
            qFatal("bare export failed");
    }

private:
    const Dataset &m_ds;
    const ui::ReportSpec &m_spec;
    QList<int> m_fields;
};

} // namespace

int main(int argc, char **argv)
{
    useOffscreen();
    QApplication app(argc, argv);
    QTemporaryDir work;
    QStringList args = app.arguments().mid(1);
    startRun(work);
    const TDataDM::Options o = dataModuleOptions(work, history::dataFolder(args, work));
    history::provision(o);
    const bool timeRefresh = args.contains(u"refresh"_s) || !args.contains(u"export"_s);
    const bool timeExport = args.contains(u"export"_s) || !args.contains(u"refresh"_s);
    const int runs = windowRuns();

    // Timed as the program finds the file at its next start.
    TDataDM dm(o);
    if (!dm.isConnected() || dm.GlobalInitError())
        qFatal("cannot attach the filled database");
    const SignedIn user(dm);
    TGridFrame::setUrlOpener([](const QUrl &) { return true; });

    std::unique_ptr<TfmVipZakaz> w(TfmBase::Create<TfmVipZakaz>(nullptr));
    const QDate today = QDate::currentDate();
    // The whole history, however many years the file holds.
    const QDate first =
        dm.pFIBDatabaseMain.query(u"select min(CREATE_DATE) from ORDERS"_s).value(0).value(0).toDate();
    w->edDateStart->setDate(first.isValid() ? first.addDays(-1) : today.addYears(-history::kYears));
    w->edDateEnd->setDate(today);
    ui::GridModel *model = w->frmReport->Model;
    Dataset &ds = dm.reportDataset(TDataDM::Report::VipZakaz);

    auto refresh = [&] {
        w->cxButton1->click();
        waitForAllRows(w.get());
        return model->rowCount();
    };
    refresh(); // prepares the statement and warms the page cache

    BareFetch bare(dm.pFIBDatabaseMain, ds);
    bare.run();

    QList<double> refreshRuns, bareRuns, datasetRuns;
    int rows = model->rowCount(), bareRows = rows;
    for (int i = 0; timeRefresh && i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        bareRows = bare.run();
        bareRuns.append(msSince(t));
        t.restart();
        rows = refresh();
        refreshRuns.append(msSince(t));
        t.restart();
        ds.open();
        datasetRuns.append(msSince(t));
    }
    refresh();
    if (rows != bareRows || rows != ds.recordCount())
        qFatal("%d rows in the grid, %d bare", rows, bareRows);
    if (w->frmReport->Footer->value(u"SUMORDER"_s) <= 0)
        qFatal("the footer has not summed the orders");
    figure(u"report_rows"_s, rows, "rows");
    if (timeRefresh) {
        figure(u"report_refresh_ms"_s, median(refreshRuns), "ms");
        figure(u"report_fetch_bare_ms"_s, median(bareRuns), "ms");
        figure(u"report_refresh_ratio"_s, median(refreshRuns) / median(bareRuns), "x");
        figure(u"report_dataset_ms"_s, median(datasetRuns), "ms");
    }
    if (!timeExport)
        return 0;

    BareExport bareExport(ds, w->spec());
    const QString barePath = work.filePath(u"bare.xlsx"_s);
    w->cxButton2->click();
    bareExport.run(barePath);
    QList<double> exportRuns, bareExportRuns;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        bareExport.run(barePath);
        bareExportRuns.append(msSince(t));
        t.restart();
        w->cxButton2->click();
        exportRuns.append(msSince(t));
    }
    if (!QFile::exists(w->exportPath()))
        qFatal("the export wrote no file");
    figure(u"report_export_ms"_s, median(exportRuns), "ms");
    figure(u"report_export_bare_ms"_s, median(bareExportRuns), "ms");
    figure(u"report_export_ratio"_s, median(exportRuns) / median(bareExportRuns), "x");
    figure(u"report_export_file_kb"_s, double(QFileInfo(w->exportPath()).size()) / 1024, "KiB");
    return 0;
}
