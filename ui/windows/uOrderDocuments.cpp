#include "uOrderDocuments.h"

#include "AmountInWords.h"
#include "Dataset.h"
#include "Questions.h"
#include "RtfDocument.h"
#include "Settings.h"
#include "SharedData.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUrl>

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
const QString kNoVatInvoice =
    u"Счет-фактура не выставляется: заказ без НДС (упрощённая система налогообложения)."_s;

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

// What a document prints for a rate and its VAT: "20%" and the amount, or "Без НДС" in both
// places for a line, or an order, to which no VAT applies.
struct VatTexts
{
    QString rate;
    QString vat;
};
const QString kWithoutVat = u"Без НДС"_s;
VatTexts vatTexts(const QVariant &rate, const QString &vat)
{
    if (rate.isNull())
        return {kWithoutVat, kWithoutVat};
    return {number(rate.toDouble()) + u'%', vat};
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
    // The order's VAT: "Без НДС" when none of its lines carries a rate.
    QVariant orderRate;
    for (const Line &l : lines)
        if (!l.vatRate.isNull())
            orderRate = l.vatRate;
    for (const Line &l : lines) {
        const double amount = l.unitPrice * l.quantity;
        const VatTexts vat = vatTexts(l.vatRate, money(l.vat));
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
                    doc.setCell(t, row, c.column, vat.rate);
                    break;
                case LineValue::Vat:
                    doc.setCell(t, row, c.column, vat.vat);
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
            return AmountInWords(currency.roubles, currency.kopecks, amount);
        } catch (const AmountError &e) {
            if (!refused)
                refused.emplace(e);
            return QString();
        }
    };
    const QDateTime created = order[u"CREATE_DATE"].toDateTime();
    const QString date = created.isValid() ? created.date().toString(u"dd.MM.yy"_s) : QString();
    const QString num = order.text(u"NUM");
    const VatTexts orderVat = vatTexts(orderRate, money(vatTotal));
    doc.replaceAll({
        {u"#itog#"_s, money(orderSum)},
        {u"#itogP#"_s, inWords(orderSum)},
        {u"#NDSP#"_s, orderRate.isNull() ? kWithoutVat : inWords(vatTotal)},
        {u"#colZ#"_s, QString::number(count)},
        {u"#summaZ#"_s, money(beforeDiscount)},
        {u"#NDS#"_s, orderVat.vat},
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
             const RowReader &customer, const std::vector<Line> &lines)
{
    QFile source(QDir(orderTemplateFolder()).filePath(QString::fromUtf16(kind.fileName) + u".rtf"_s));
    QDir().mkpath(DataDM->UserDocFolder);
    QSaveFile target(output);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        errors::showError(kCopyFailed + output);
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
        errors::showError(kDocumentError +
                          u"Не удалось сохранить файл %1: %2"_s.arg(output, target.errorString()));
        return false;
    }
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            errors::showError(kDocumentError + exceptionDescription());
        }
    }
    return true;
}

void makeZakaz(int OrderID, const QString &FileName)
{
    const Dataset *orders = DataDM ? quill::ui::sharedDataset(u"spOrdersOpen") : nullptr;
    const int row = orderRow(orders, OrderID);
    if (row < 0) {
        errors::showError(kNoOrder);
        return;
    }
    const RowReader order(*orders, row);
    const int customerId = order[u"SYS_IDCUST"].toInt();
    if (customerId == 0) {
        errors::showError(kNoCustomer);
        return;
    }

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
    if (lines.empty()) {
        errors::showError(kNoLines);
        return;
    }

    const OrderDocumentKind *kind = kindOf(FileName);
    if (kind && kind->layout == OrderDocumentKind::Layout::VatInvoice && orderWithoutVat(OrderID)) {
        errors::showError(kNoVatInvoice);
        return;
    }

    const QString num = order.text(u"NUM");
    const QString output = DataDM->UserDocFolder + FileName + num + u".rtf"_s;
    if (!kind || !isPlainName(num)) {
        errors::showError(kCopyFailed + output);
        return;
    }
    // A document printed before is never opened for the one that could not be written.
    if (!produce(*kind, output, order, RowReader(customers, 0), lines))
        return;
    if (!TGridFrame::openUrl(QUrl::fromLocalFile(output)))
        errors::showError(
            u"Документ сохранён в файл\n%1\nно ни одна программа не открыла его."_s.arg(output));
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

void MakeZakaz(int OrderID, const QString &FileName)
{
    errors::guard([&] { makeZakaz(OrderID, FileName); });
}

QString vatInvoiceRefusal()
{
    return kNoVatInvoice;
}

bool orderWithoutVat(int OrderID)
{
    if (!DataDM || OrderID == 0)
        return false;
    Dataset &tax = dataset(u"spOrderTaxOpen");
    tax.setParam(u"IDORDER"_s, OrderID);
    tax.open();
    const auto close = qScopeGuard([&] { tax.close(); });
    return !tax.isEmpty() && tax.value(u"WITHOUT_VAT").toInt() == 1;
}

QStringList unfilledRequisites()
{
    // The seed's placeholders of what the documents print about the shop.
    static const std::pair<const char16_t *, std::pair<const char16_t *, const char16_t *>> kPlaceholders[] =
        {
            {u"INN", {u"ИНН", u"ИНН"}},
            {u"ADDRESS", {u"Адрес", u"адрес"}},
            {u"PAY_ACC", {u"Счет", u"расчётный счёт"}},
            {u"BIK", {u"БИК", u"БИК"}},
            {u"CORR_ACC", {u"Корр.счёт", u"корр. счёт"}},
        };
    QStringList out;
    if (!DataDM)
        return out;
    Dataset &shop = dataset(u"spRequisitsOpen");
    shop.open();
    const auto close = qScopeGuard([&] { shop.close(); });
    const RowReader row(shop, 0);
    for (const auto &[field, texts] : kPlaceholders) {
        const QString value = row.text(field).trimmed();
        if (value.isEmpty() || value == QStringView(texts.first))
            out << QString::fromUtf16(texts.second);
    }
    return out;
}

bool confirmPrintWithUnfilledRequisites(QWidget *parent)
{
    QStringList unfilled;
    if (!errors::guard([&] { unfilled = unfilledRequisites(); }))
        return false;
    return unfilled.isEmpty() ||
           askOkCancel(
               parent, u"Печать документов"_s,
               u"Реквизиты организации не заполнены: %1. Печатать всё равно?"_s.arg(unfilled.join(u", ")));
}

} // namespace quill::ui
