// Benchmark of the order documents; prints one line per figure, "name: value unit".
//
//  doc_one_*:  one invoice ("schet") of an order with 30 lines (15 services, 15 materials),
//              MakeZakaz from the order list's row to the saved file, against the bare work
//              in the same run: copying the template to the output file and fetching the
//              order's lines, the customer's and the shop's requisites with the bare OO-API
//              loop (BareFetch, prepared once);
//  doc_all_*:  the five documents of that order one after the other, against the bare work
//              five times (each kind's template copied).
//  Best of 25 runs of each, alternating, after one warm-up; _ratio is the documents' time
//  over the bare work's.
//  doc_pdf_*:  the print of all five documents with their PDFs ("RTF и PDF"), step by step:
//              _fill_ms the five filled and saved, _convert_ms their PDFs in the program's one
//              LibreOffice call, _run_ms the whole run (makeOrderDocuments), against
//              _bare_ms: "soffice --headless --convert-to pdf" run directly on the same five
//              .rtf (with a profile of its own, warmed like the program's, so that neither
//              pays for making one); _ratio is the run's time over the bare conversion's,
//              _convert_ratio the program's conversion over it. Best of 5 runs, alternating,
//              after one warm-up; left out, with a line saying so, without soffice.

#include "BenchSupport.h"
#include "PdfPrinting.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uOrderDocuments.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>

using namespace quill;
using namespace quill::bench;
using namespace Qt::StringLiterals;

namespace {

constexpr int kLines = 30;
constexpr int kRuns = 25;
constexpr int kPdfRuns = 5;

int insert(Database &db, const QString &sql, const QVariantList &values)
{
    return db.execute(sql + u" returning ID"_s, values).value(0).toInt();
}

// An order of the shop with its customer, vehicle and kLines lines.
int makeOrder(Database &db)
{
    db.execute(u"update CUST set CUSTNAME = 'ООО «Автосервис»', ADDRESS = 'г. Тверь, пр. Ленина, 1',"
               " HOME_PHONE = '+7 4822 11-22-33', INN = '6901000001', BANK = 'ПАО Банк', BIK = '042809001',"
               " PAY_ACC = '40702810000000000001', CORR_ACC = '30101810000000000001',"
               " GEN_DIR = 'Петров П. П.', GLAV_BUH = 'Сидорова С. С.' where ID = 1"_s);
    const int customer =
        insert(db, u"insert into CUST (CUSTNAME, ADDRESS, HOME_PHONE, INN, KPP) values (?, ?, ?, ?, ?)"_s,
               {u"Иванов Иван Иванович"_s, u"г. Тверь, ул. Советская, 5"_s, u"+7 4822 55-01-02"_s,
                u"690100000002"_s, u"690101001"_s});
    const int vehicle = insert(db,
                               u"insert into AUTO (MODNAME, REG, VIN, DRIVE, COLNAME) values"
                               " (1, 'А123ВС69', 'WVWZZZ3CZ9E000001', '2.0 TSI', 'серебристый')"_s,
                               {});
    const int order = insert(db,
                             u"insert into ORDERS (CREATE_DATE, IDSTATUS, IDCUST, IDAUTO, COMMENT)"
                             " values ('NOW', 1, ?, ?, 'Плановое ТО')"_s,
                             {customer, vehicle});
    for (int i = 0; i < kLines / 2; ++i) {
        const int serv = insert(db, u"insert into SERV (SERVNAME, HOURS, COST) values (?, ?, ?)"_s,
                                {u"Работа по ремонту %1"_s.arg(i + 1), 1.0 + i % 2, 500.0 + 100 * i});
        insert(db, u"insert into ORDSERV (IDORDER, IDSERV, OHOURS) values (?, ?, ?)"_s,
               {order, serv, 0.5 * (1 + i % 4)});
        const int mat = insert(db, u"insert into MAT (MATNAME, COST, QUANTITY) values (?, ?, 1000)"_s,
                               {u"Запасная часть %1"_s.arg(i + 1), 150.0 + 10 * i});
        insert(db, u"insert into ORDMAT (IDORDER, IDMAT, OCNT) values (?, ?, ?)"_s, {order, mat, 1 + i % 3});
    }
    return order;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir work;
    qputenv("FIREBIRD_LOCK", QFile::encodeName(work.filePath(u"lock"_s)));
    errors::setPresenter([](errors::Severity, const QString &text) { qFatal("%s", qPrintable(text)); });
    TGridFrame::setUrlOpener([](const QUrl &) { return true; });
    ui::setOrderTemplateFolder(QStringLiteral(QUILL_TEMPLATE_DIR));

    TDataDM::Options o;
    o.arguments = QStringList{};
    o.programFolder = work.filePath(u"program"_s);
    o.dataLocation = work.filePath(u"data"_s);
    o.forcedWrites = false;
    TDataDM dm(o);
    if (!dm.isConnected() || dm.GlobalInitError())
        qFatal("provisioning failed");
    DataDM = &dm;
    Database &db = dm.pFIBDatabaseMain;
    const int order = makeOrder(db);
    const int customer =
        db.query(u"select IDCUST from ORDERS where ID = ?"_s, {order}).value(0).value(0).toInt();
    dm.dataset(u"spOrdersOpen")->open();

    BareFetch lines(db, u"select * from spOrdMatServOpen(?)"_s, {order});
    BareFetch shop(db, u"select * from spRequisitsOpen"_s, {});
    BareFetch client(db, u"select * from spCustOpen2(?)"_s, {customer});
    auto bare = [&](const QString &kind) {
        const QString bareCopy = work.filePath(kind + u"-bare.rtf"_s); // one per kind, as the documents
        QFile::remove(bareCopy);
        if (!QFile::copy(QDir(ui::orderTemplateFolder()).filePath(kind + u".rtf"_s), bareCopy))
            qFatal("cannot copy the template");
        if (lines.run() != kLines || shop.run() != 1 || client.run() != 1)
            qFatal("unexpected rows");
    };
    QStringList kinds;
    for (const ui::OrderDocumentKind &k : ui::orderDocumentKinds())
        kinds.append(QString::fromUtf16(k.fileName));

    auto time = [](const std::function<void()> &f) {
        QElapsedTimer t;
        t.start();
        f();
        return msSince(t);
    };
    QList<double> oneDoc, oneBare, allDoc, allBare;
    for (int run = 0; run <= kRuns; ++run) {
        const double d1 = time([&] { ui::MakeZakaz(order, u"schet"_s); });
        const double b1 = time([&] { bare(u"schet"_s); });
        const double d5 = time([&] {
            for (const QString &k : kinds)
                ui::MakeZakaz(order, k);
        });
        const double b5 = time([&] {
            for (const QString &k : kinds)
                bare(k);
        });
        if (run == 0)
            continue; // the warm-up prepares the statements and fills the caches
        oneDoc.append(d1);
        oneBare.append(b1);
        allDoc.append(d5);
        allBare.append(b5);
    }
    figure("doc_lines", kLines, "lines");
    figure("doc_one_ms", best(oneDoc), "ms");
    figure("doc_one_bare_ms", best(oneBare), "ms");
    figure("doc_one_ratio", best(oneDoc) / best(oneBare), "x");
    figure("doc_all_ms", best(allDoc), "ms");
    figure("doc_all_bare_ms", best(allBare), "ms");
    figure("doc_all_ratio", best(allDoc) / best(allBare), "x");

    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty()) {
        std::printf("doc_pdf: skipped, no soffice on PATH (libreoffice-writer-nogui)\n");
        return 0;
    }
    qputenv("XDG_CACHE_HOME", QFile::encodeName(work.filePath(u"cache"_s))); // the program's profile
    const QString bareProfile = work.filePath(u"bare-profile"_s);
    const QString bareOut = work.filePath(u"bare-pdf"_s);
    QStringList rtf;
    for (const QString &k : kinds)
        rtf.append(dm.UserDocFolder + k +
                   db.query(u"select NUM from ORDERS where ID = ?"_s, {order}).value(0).value(0).toString() +
                   u".rtf"_s);
    auto bareConvert = [&] {
        QProcess p;
        p.start(soffice,
                QStringList{u"-env:UserInstallation="_s + QUrl::fromLocalFile(bareProfile).toString(),
                            u"--headless"_s, u"--convert-to"_s, u"pdf"_s, u"--outdir"_s, bareOut} +
                    rtf);
        if (!p.waitForFinished(300'000) || p.exitCode() != 0)
            qFatal("soffice failed");
    };
    QList<double> fill, convert, whole, bareRuns;
    for (int run = 0; run <= kPdfRuns; ++run) {
        const double f = time([&] {
            if (ui::makeOrderDocuments(order, kinds, ui::PrintOutput::Rtf).made.size() != kinds.size())
                qFatal("documents missing");
        });
        const double c = time([&] {
            const QStringList pdfs = documents::convertToPdf(rtf, dm.UserDocFolder);
            if (pdfs.size() != rtf.size() || pdfs.contains(QString()))
                qFatal("PDF missing");
        });
        const double w = time([&] {
            const ui::OrderPrintRun r = ui::makeOrderDocuments(order, kinds, ui::PrintOutput::RtfAndPdf);
            if (!r.problems.isEmpty() || r.made.size() != kinds.size())
                qFatal("%s", qPrintable(r.problems.value(0).text));
        });
        const double b = time(bareConvert);
        if (run == 0)
            continue; // the warm-up makes both profiles
        fill.append(f);
        convert.append(c);
        whole.append(w);
        bareRuns.append(b);
    }
    figure("doc_pdf_documents", kinds.size(), "documents");
    figure("doc_pdf_fill_ms", best(fill), "ms");
    figure("doc_pdf_convert_ms", best(convert), "ms");
    figure("doc_pdf_run_ms", best(whole), "ms");
    figure("doc_pdf_bare_ms", best(bareRuns), "ms");
    figure("doc_pdf_ratio", best(whole) / best(bareRuns), "x");
    figure("doc_pdf_convert_ratio", best(convert) / best(bareRuns), "x");
    return 0;
}
