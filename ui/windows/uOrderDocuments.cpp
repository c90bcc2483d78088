#include "uOrderDocuments.h"

#include "AmountInWords.h"
#include "Dataset.h"
#include "RtfDocument.h"
#include "Settings.h"
#include "SharedData.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUrl>

#include <cstdio>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace quill::ui {

using namespace quill::documents;

namespace {

const QString kNoOrder = u"Необходимо выбрать заказ"_s;
const QString kNoCustomer = u"В данном заказе отсутствует заказчик(клиент)"_s;
const QString kNoLines = u"В данном заказе отсутствуют предоставленные услуги и материалы"_s;
const QString kCopyFailed = u"Не удалось скопировать шаблон "_s;
const QString kDocumentError = u"Ошибка создания документа Word \r\n"_s;

QString &templateFolderOverride()
{
    static QString folder;
    return folder;
}

QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// A number as the documents print quantities and rates: its shortest form, Russian style.
QString number(double v)
{
    return QLocale(QLocale::Russian).toString(v, 'g', QLocale::FloatingPointShortest);
}

// One row of a dataset, its fields by name; a field the result lacks reads as null.
class RowReader
{
public:
    RowReader(const Dataset &ds, int row) : m_ds(ds), m_row(row) {}
    QVariant operator[](QStringView field) const
    {
        const int column = m_ds.fieldIndex(field);
        return column < 0 ? QVariant() : m_ds.value(m_row, column);
    }
    QString text(QStringView field) const { return quill::ui::text((*this)[field]); }
    double number(QStringView field) const { return (*this)[field].toDouble(); }

private:
    const Dataset &m_ds;
    int m_row;
};

// The row of the order list that holds the order, or -1.
int orderRow(const Dataset *orders, int id)
{
    if (!orders || !orders->isOpen() || id == 0)
        return -1;
    const int column = orders->fieldIndex(u"ID");
    if (column < 0)
        return -1;
    for (int r = 0; r < orders->recordCount(); ++r)
        if (orders->value(r, column).toInt() == id)
            return r;
    return -1;
}

// A number that names a folder, or climbs out of one, makes no file name in the document folder.
bool isPlainName(const QString &num)
{
    return !num.contains(u'/') && !num.contains(u'\\') && !num.contains(u"..") && !num.contains(QChar(0));
}

const OrderDocumentKind *kindOf(const QString &fileName)
{
    for (const OrderDocumentKind &k : orderDocumentKinds())
        if (fileName == QStringView(k.fileName))
            return &k;
    return nullptr;
}

Dataset &dataset(QStringView name)
{
    Dataset *ds = DataDM ? quill::ui::sharedDataset(name) : nullptr;
    if (!ds)
        throw std::runtime_error("no dataset " + name.toString().toStdString());
    return *ds;
}

struct Line
{
    QString name;
    double quantity = 0; // OHOURS: hours worked, or pieces
    double unitPrice = 0;
    QVariant vatRate;
    double vat = 0;
    double sum = 0;
};

// What a line puts in the columns after its running number and name.
enum class LineValue
{
    Quantity,
    UnitPrice,
    Amount, // unit price × quantity
    VatRate,
    Vat,
    Sum, // after discount
};
struct LineColumn
{
    int column;
    LineValue value;
};

const std::vector<LineColumn> &lineColumns(OrderDocumentKind::Layout layout)
{
    using V = LineValue;
    static const std::vector<LineColumn> shortLayout{{3, V::Quantity}, {4, V::UnitPrice}, {5, V::Sum}};
    static const std::vector<LineColumn> invoice{{3, V::Quantity}, {4, V::UnitPrice}, {5, V::Amount},
                                                 {6, V::VatRate},  {7, V::Vat},       {8, V::Sum}};
    static const std::vector<LineColumn> vatInvoice{{4, V::Quantity}, {5, V::UnitPrice}, {6, V::Amount},
                                                    {8, V::VatRate},  {9, V::Vat},       {10, V::Sum}};
    switch (layout) {
    case OrderDocumentKind::Layout::Invoice:
        return invoice;
    case OrderDocumentKind::Layout::VatInvoice:
        return vatInvoice;
    default:
        return shortLayout;
    }
}

// Fills the copied template: the lines into the line table, then the placeholders.
void fill(RtfDocument &doc, const OrderDocumentKind &kind, const RowReader &order, const RowReader &customer,
          const RowReader &shop, const std::vector<Line> &lines)
{
    const CurrencyTexts currency = currencyTexts();
    auto money = [&](double x) { return FormatMoney(x, currency.sign); };
    const int t = kind.lineTable;
    int count = 0;
    double vatTotal = 0, beforeDiscount = 0, orderSum = 0;
    for (const Line &l : lines) {
        const double amount = l.unitPrice * l.quantity;
        const QString rate = l.vatRate.isNull() ? QString() : number(l.vatRate.toDouble()) + u'%';
        // A line the table cannot take stays as far as it was written; the next one follows.
        try {
            doc.addRow(t);
            const int row = doc.rowCount(t);
            doc.setCell(t, row, 1, QString::number(row - 1));
            doc.setCell(t, row, 2, l.name);
            ++count;
            for (const LineColumn &c : lineColumns(kind.layout)) {
                switch (c.value) {
                case LineValue::Quantity:
                    doc.setCell(t, row, c.column, number(l.quantity));
                    break;
                case LineValue::UnitPrice:
                    doc.setCell(t, row, c.column, money(l.unitPrice));
                    break;
                case LineValue::Amount:
                    doc.setCell(t, row, c.column, money(amount));
                    break;
                case LineValue::VatRate:
                    doc.setCell(t, row, c.column, rate);
                    break;
                case LineValue::Vat:
                    doc.setCell(t, row, c.column, money(l.vat));
                    break;
                case LineValue::Sum:
                    doc.setCell(t, row, c.column, money(l.sum));
                    break;
                }
            }
            vatTotal += l.vat;
            beforeDiscount += amount;
            orderSum += l.sum;
        } catch (const RtfError &) {
        }
    }

    // An amount that cannot be written in words leaves its place empty, never a text that reads
    // another amount; the document is filled otherwise, then the refusal is reported.
    std::optional<AmountError> refused;
    const auto inWords = [&](double amount) {
        try {
            return AmountInWords(currency.roubles, currency.kopecks, RoundToKopecks(amount));
        } catch (const AmountError &e) {
            if (!refused)
                refused.emplace(e);
            return QString();
        }
    };
    const QDateTime created = order[u"CREATE_DATE"].toDateTime();
    const QString date = created.isValid() ? created.date().toString(u"dd.MM.yy"_s) : QString();
    const QString num = order.text(u"NUM");
    doc.replaceAll({
        {u"#itog#"_s, money(orderSum)},
        {u"#itogP#"_s, inWords(orderSum)},
        {u"#NDSP#"_s, inWords(vatTotal)},
        {u"#colZ#"_s, QString::number(count)},
        {u"#summaZ#"_s, money(beforeDiscount)},
        {u"#NDS#"_s, money(vatTotal)},
        {u"#MainName#"_s, shop.text(u"CUSTNAME")},
        {u"#MainINN#"_s, shop.text(u"INN")},
        {u"#MainSchet#"_s, shop.text(u"PAY_ACC")},
        {u"#MainAddress#"_s, shop.text(u"ADDRESS")},
        {u"#MainTel#"_s, shop.text(u"PHONES")},
        {u"#MainFax#"_s, QString()},
        {u"#MainBank#"_s, shop.text(u"BANK")},
        {u"#MainKorChet#"_s, shop.text(u"CORR_ACC")},
        {u"#MainBIK#"_s, shop.text(u"BIK")},
        {u"#MainChief#"_s, shop.text(u"GEN_DIR")},
        {u"#MainBuh#"_s, shop.text(u"GLAV_BUH")},
        {u"#ZakazData#"_s, num + u" от "_s + date},
        {u"#data#"_s, date},
        {u"#ClientName#"_s, customer.text(u"CUST_NAME")},
        {u"#ClientAddress#"_s, customer.text(u"FACT_ADDR")},
        {u"#ClientINN#"_s, customer.text(u"INNKPP")},
        {u"#ClientTel#"_s, customer.text(u"PHONES")},
        {u"#AvtoMarka#"_s, order.text(u"SYS_MOD_NAME")},
        {u"#AvtoNomer#"_s, order.text(u"REG")},
        {u"#AvtoVIN#"_s, order.text(u"VIN")},
        {u"#AvtoDvig#"_s, order.text(u"DRIVE")},
        {u"#AvtoColor#"_s, order.text(u"COLNAME")},
        {u"#AvtoPrim#"_s, order.text(u"COMMENT")},
        {u"#ZakazNomer#"_s, num},
        {u"#nomer#"_s, num},
        {u"#nomerZ#"_s, num},
    });
    if (refused)
        throw *refused;
}

// One document: the template filled in memory and written once, under a name of its own that
// replaces the output only when the whole file is on the disk. Whatever fails while filling,
// the output holds the document as far as it was filled; a template that cannot be read, or a
// file that cannot be written, leaves the document printed before as it was. False when no
// document was written.
bool produce(const OrderDocumentKind &kind, const QString &output, const RowReader &order,
             const RowReader &customer, const std::vector<Line> &lines, QStringList &problems)
{
    QFile source(QDir(orderTemplateFolder()).filePath(QString::fromUtf16(kind.fileName) + u".rtf"_s));
    QDir().mkpath(DataDM->UserDocFolder);
    QSaveFile target(output);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        problems.append(kCopyFailed + output);
        return false;
    }
    const QByteArray original = source.readAll();
    std::optional<RtfDocument> doc;
    std::exception_ptr failure;
    try {
        Dataset &shop = dataset(u"spRequisitsOpen");
        shop.open();
        const auto closeShop = qScopeGuard([&] { shop.close(); });
        doc.emplace(original);
        fill(*doc, kind, order, customer, RowReader(shop, 0), lines);
    } catch (...) {
        failure = std::current_exception();
    }
    const QByteArray bytes = doc ? doc->toRtf() : original;
    if (target.write(bytes) != bytes.size() || !target.commit()) {
        problems.append(kDocumentError +
                        u"Не удалось сохранить файл %1: %2"_s.arg(output, target.errorString()));
        return false;
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            problems.append(kDocumentError + exceptionDescription());
        }
    }
    return true;
}

OrderPrintRun makeRun(int OrderID, const QStringList &kinds, PrintOutput output,
                      const std::function<bool()> &stop)
{
    OrderPrintRun run;
    run.output = output;
    run.asked = int(kinds.size());
    run.folder = DataDM ? DataDM->UserDocFolder : QString();
    // The checks that hold for every document of the order stop the run before any, once.
    const auto refuse = [&](const QString &text) {
        errors::showError(text);
        run.refused = true;
        return run;
    };
    const Dataset *orders = DataDM ? quill::ui::sharedDataset(u"spOrdersOpen") : nullptr;
    const int row = orderRow(orders, OrderID);
    if (row < 0)
        return refuse(kNoOrder);
    const RowReader order(*orders, row);
    const int customerId = order[u"SYS_IDCUST"].toInt();
    if (customerId == 0)
        return refuse(kNoCustomer);

    Dataset &customers = dataset(u"spCustOpen2");
    customers.setParam(u"ID_CUST"_s, customerId);
    customers.open();
    Dataset &source = dataset(u"spOrdMatServOpen");
    source.setParam(u"IDORDER"_s, OrderID);
    source.open();
    std::vector<Line> lines;
    for (int r = 0; r < source.recordCount(); ++r) {
        const RowReader l(source, r);
        // COST is the price of the standard HOURS of a service; a document prints the
        // price of one unit of what was worked (a material's HOURS is 1).
        const double hours = l.number(u"HOURS");
        lines.push_back({l.text(u"SERVNAME"), l.number(u"OHOURS"),
                         l.number(u"COST") / (hours > 0 ? hours : 1), l[u"NDS"], l.number(u"OUTNDS"),
                         l.number(u"SUMM")});
    }
    if (lines.empty())
        return refuse(kNoLines);

    const QString num = order.text(u"NUM");
    run.number = num;
    for (const QString &fileName : kinds) {
        const QString outputFile = DataDM->UserDocFolder + fileName + num + u".rtf"_s;
        const OrderDocumentKind *kind = kindOf(fileName);
        const QString caption = kind ? QString::fromUtf16(kind->caption) : fileName;
        QStringList problems;
        if (!kind || !isPlainName(num))
            problems.append(kCopyFailed + outputFile);
        // A document printed before is never taken for the one that could not be written.
        else if (produce(*kind, outputFile, order, RowReader(customers, 0), lines, problems))
            run.made.append({caption, outputFile, {}});
        for (const QString &p : std::as_const(problems))
            run.problems.append({caption, p});
    }
    if (output == PrintOutput::Rtf || run.made.isEmpty())
        return run;

    // Every document of the run in one conversion: LibreOffice's start is most of its time.
    const documents::PrintTools &tools = printTools();
    QStringList rtf;
    for (const OrderPrintRun::Document &d : std::as_const(run.made))
        rtf.append(d.rtf);
    QStringList pdfs;
    try {
        pdfs = documents::convertToPdf(rtf, run.folder, {.converter = tools.converter, .stop = stop});
    } catch (const documents::PrintError &e) {
        run.problems.append({QString(), u"PDF не созданы: "_s + e.message()});
        return run;
    }
    QStringList toPrint;
    for (qsizetype i = 0; i < run.made.size(); ++i) {
        run.made[i].pdf = pdfs.value(i);
        if (run.made[i].pdf.isEmpty())
            run.problems.append({run.made[i].caption, u"LibreOffice не смог преобразовать документ в PDF"_s});
        else
            toPrint.append(run.made[i].pdf);
    }
    if (output != PrintOutput::Printer || toPrint.isEmpty())
        return run;
    try {
        run.printerAnswer = documents::sendToPrinter(toPrint, {.command = tools.printCommand});
        run.printed = true;
    } catch (const documents::PrintError &e) {
        run.problems.append({QString(), e.message()}); // "Принтер не принял документы …"
    }
    return run;
}

QString plainLines(QString text)
{
    return text.replace(u"\r\n"_s, u"\n"_s).trimmed();
}

} // namespace

const QList<OrderDocumentKind> &orderDocumentKinds()
{
    using L = OrderDocumentKind::Layout;
    static const QList<OrderDocumentKind> kinds{
        {u"zakaz", u"Заявка", true, 3, L::Short},  {u"zakaz-nar", u"Заказ-наряд", false, 3, L::Short},
        {u"schet", u"Счет", false, 2, L::Invoice}, {u"schet-fact", u"Счет-фактура", false, 2, L::VatInvoice},
        {u"act", u"Акт", false, 3, L::Short},
    };
    return kinds;
}

QString orderTemplateFolder()
{
    if (!templateFolderOverride().isEmpty())
        return templateFolderOverride();
    const QString found = settings::programDataFile(u"templates"_s);
    return found.isEmpty() ? QDir(settings::installedDataFolder()).filePath(u"templates"_s) : found;
}

void setOrderTemplateFolder(const QString &folder)
{
    templateFolderOverride() = folder;
}

QString printOutputName(PrintOutput output)
{
    switch (output) {
    case PrintOutput::RtfAndPdf:
        return u"pdf"_s;
    case PrintOutput::Printer:
        return u"printer"_s;
    default:
        return u"rtf"_s;
    }
}

PrintOutput printOutputNamed(const QString &name)
{
    if (name == u"pdf")
        return PrintOutput::RtfAndPdf;
    if (name == u"printer")
        return PrintOutput::Printer;
    return PrintOutput::Rtf;
}

namespace {

std::optional<documents::PrintTools> &foundTools()
{
    static std::optional<documents::PrintTools> tools;
    return tools;
}

} // namespace

const documents::PrintTools &printTools()
{
    std::optional<documents::PrintTools> &tools = foundTools();
    if (!tools || !tools->complete())
        tools = documents::PrintTools::find();
    return *tools;
}

void forgetPrintTools()
{
    foundTools().reset();
}

OrderPrintRun makeOrderDocuments(int OrderID, const QStringList &kinds, PrintOutput output,
                                 const std::function<bool()> &stop)
{
    return makeRun(OrderID, kinds, output, stop);
}

std::unique_ptr<QMessageBox> printRunMessage(const OrderPrintRun &run, QWidget *parent)
{
    const bool failed = !run.problems.isEmpty();
    QString headline;
    if (run.made.isEmpty())
        headline = u"Ни один документ заказа %1 не создан."_s;
    else if (run.output == PrintOutput::Printer && run.printed)
        headline = failed ? u"Не все документы заказа %1 отправлены на принтер."_s
                          : u"Документы заказа %1 отправлены на принтер."_s;
    else if (run.output == PrintOutput::Printer)
        headline = u"Документы заказа %1 созданы, но не напечатаны."_s;
    else
        headline = failed ? u"Созданы не все документы заказа %1."_s : u"Документы заказа %1 созданы."_s;
    headline = headline.arg(run.number);

    QStringList details;
    for (const OrderPrintRun::Document &d : run.made) {
        QString files = QFileInfo(d.rtf).fileName();
        if (!d.pdf.isEmpty())
            files += u", "_s + QFileInfo(d.pdf).fileName();
        details.append(d.caption + u": "_s + files);
    }
    const QString folder = QDir::toNativeSeparators(QDir::cleanPath(run.folder));
    if (!run.made.isEmpty())
        details << QString() << u"Папка: "_s + folder;
    if (run.printed)
        details << QString()
                << (run.printerAnswer.isEmpty() ? u"Принтер по умолчанию принял задание."_s
                                                : u"Ответ принтера: "_s + run.printerAnswer);
    if (failed) {
        if (!details.isEmpty())
            details.append(QString());
        details.append(u"Не удалось:"_s);
        for (const OrderPrintRun::Problem &p : run.problems)
            details.append(u"• "_s + (p.caption.isEmpty() ? QString() : p.caption + u": "_s) +
                           plainLines(p.text));
    }

    auto box = std::make_unique<QMessageBox>(failed ? QMessageBox::Warning : QMessageBox::Information,
                                             u"Печать документов"_s, headline, QMessageBox::NoButton, parent);
    box->setObjectName(u"PrintRunMessage"_s);
    box->setInformativeText(details.join(u'\n'));
    // Wide enough for a folder's path and a file's name on one line each.
    if (auto *label = box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s))
        label->setMinimumWidth(label->fontMetrics().averageCharWidth() * 60);
    if (!run.made.isEmpty()) {
        QPushButton *open = box->addButton(u"Открыть папку"_s, QMessageBox::ActionRole);
        open->setObjectName(u"btnOpenFolder"_s);
        QObject::connect(open, &QPushButton::clicked, box.get(), [folder = QDir::cleanPath(run.folder)] {
            if (!TGridFrame::openUrl(QUrl::fromLocalFile(folder)))
                errors::showError(u"Папка\n%1\nне открылась: ни одна программа не открыла её."_s.arg(
                    QDir::toNativeSeparators(folder)));
        });
    }
    box->setDefaultButton(box->addButton(QMessageBox::Ok));
    return box;
}

void PrintOrderDocuments(int OrderID, const QStringList &kinds, PrintOutput output, QWidget *parent)
{
    if (kinds.isEmpty())
        return;
    errors::guard([&] {
        // While LibreOffice and the printer work, a window that repaints and can be stopped.
        std::unique_ptr<QProgressDialog> progress;
        if (output != PrintOutput::Rtf && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            progress = std::make_unique<QProgressDialog>(
                output == PrintOutput::Printer ? u"Документы готовятся к печати…"_s : u"Создание PDF…"_s,
                u"Отмена"_s, 0, 0, parent);
            progress->setObjectName(u"PrintProgress"_s);
            progress->setWindowTitle(u"Печать документов"_s);
            progress->setWindowModality(Qt::ApplicationModal);
            progress->setMinimumDuration(300);
            progress->setAutoReset(false);
            progress->setAutoClose(false);
            progress->setValue(0); // shown once the conversion has taken minimumDuration
        }
        const OrderPrintRun run =
            makeRun(OrderID, kinds, output, [&] { return progress && progress->wasCanceled(); });
        progress.reset();
        if (run.refused)
            return;

        const bool alone = kinds.size() == 1 && output == PrintOutput::Rtf;
        if (alone)
            for (const OrderPrintRun::Problem &p : run.problems)
                errors::showError(p.text);
        // A single document is opened for editing; several are found through the message.
        if (kinds.size() == 1 && run.made.size() == 1 && output != PrintOutput::Printer) {
            const QString file = run.made.first().rtf;
            if (!TGridFrame::openUrl(QUrl::fromLocalFile(file)))
                errors::showError(
                    u"Документ сохранён в файл\n%1\nно ни одна программа не открыла его."_s.arg(file));
        }
        if (alone)
            return;
        if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
            printRunMessage(run, parent)->exec();
            return;
        }
        // Without the widget toolkit there is no message box: what it would list.
        for (const OrderPrintRun::Document &d : run.made)
            std::fprintf(stderr, "%s\n", qPrintable(d.pdf.isEmpty() ? d.rtf : d.rtf + u' ' + d.pdf));
        for (const OrderPrintRun::Problem &p : run.problems)
            std::fprintf(stderr, "%s\n", qPrintable(plainLines(p.text)));
    });
}

void MakeZakaz(int OrderID, const QString &FileName)
{
    PrintOrderDocuments(OrderID, {FileName}, PrintOutput::Rtf);
}

} // namespace quill::ui
