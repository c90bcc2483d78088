#include "uOrderDocuments.h"

#include "AmountInWords.h"
#include "ColumnProtocol.h"
#include "Dataset.h"
#include "Money.h"
#include "Questions.h"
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
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUrl>

#include <algorithm>
#include <cmath>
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
const QString kNoVatInvoice =
    u"Счет-фактура не выставляется: заказ без НДС (упрощённая система налогообложения)."_s;

// A function-local static is built on first use, so the order in which source files are
// initialised does not matter.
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
    // The shortest form drops needless zeros and uses a decimal comma: 1.5 gives "1,5" and 2.0
    // gives "2".
    return QLocale(QLocale::Russian).toString(v, 'g', QLocale::FloatingPointShortest);
}

// One row of a dataset, its fields by name; a field the result lacks reads as null.
class RowReader
{
public:
    // The reader copies nothing and goes back to the dataset on each access, so the dataset must
    // outlive it and stay open on the same rows.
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
    // An id of 0 means no order is chosen, so it is turned away before the search.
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
    // The number is joined into a path, so "12/3" is refused because it would point into a
    // subfolder, while "12.3" passes.
    return !num.contains(u'/') && !num.contains(u'\\') && !num.contains(u"..") && !num.contains(QChar(0));
}

// The whole name has to match, so "zakaz" does not pick "zakaz-nar". The pointer leads into the
// static list and stays valid.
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

// Money in kopecks: every figure a document prints is a whole number of them, so that the
// totals are the sums of the printed lines to the kopeck.
using Kopecks = qint64;

Kopecks kopecks(double roubles)
{
    return Kopecks(std::llround(roundMoney(roubles) * 100));
}

double roubles(Kopecks k)
{
    return double(k) / 100;
}

struct Line
{
    QString name;
    QString master;      // the employee of the line, by name
    double quantity = 0; // OHOURS: hours worked, or the material's quantity in its unit
    QString unit;        // of measure: a material's; none for a service
    double unitPrice = 0;
    QVariant discountRate; // percent; null or 0: no discount
    QVariant vatRate;
    Kopecks amount = 0; // unit price × quantity, before the discount
    Kopecks sum = 0;    // SUMM: after the discount, VAT included
    Kopecks vat = 0;    // OUTNDS: the VAT the sum includes

    bool discounted() const { return discountRate.toDouble() != 0 || amount != sum; }
    Kopecks discount() const { return amount - sum; }
    Kopecks withoutVat() const { return sum - vat; }
};

// A part the customer left with the order: the shop answers for it until it is given back.
struct CustomerPart
{
    QString name;
    QVariant count;
    QString comment;
};

// What the documents of one order print besides the order row and the requisites.
struct Contents
{
    std::vector<Line> lines;
    std::vector<CustomerPart> parts;
    QString make; // of the vehicle
};

// What a line puts in a column of its table.
enum class LineValue
{
    Number, // the running number
    Name,
    Master,
    Unit, // of measure: a material's, empty for a service
    Quantity,
    UnitPrice,
    Amount, // unit price × quantity
    DiscountRate,
    Discount,
    DiscountRateAndAmount, // both, on two lines of one cell
    WithoutVat,
    Excise,
    VatRate,
    Vat,
    Sum, // after discount, VAT included
};

// The columns of a kind's line table, from the first; the table of the parts the customer
// left (0: the kind prints none). The VAT invoice prints plain amounts: its currency is named
// above its table. A table without a unit column prints a material's unit after its quantity
// ("1,5 л").
struct Layout
{
    std::vector<LineValue> columns;
    int partsTable = 0;
    bool plainAmounts = false;
};

const Layout &layoutOf(const OrderDocumentKind &kind)
{
    using V = LineValue;
    static const Layout request{
        {V::Number, V::Name, V::Quantity, V::UnitPrice, V::DiscountRate, V::Discount, V::Sum}};
    static const Layout workOrder{
        {V::Number, V::Name, V::Master, V::Quantity, V::UnitPrice, V::DiscountRate, V::Discount, V::Sum}, 4};
    static const Layout invoice{{V::Number, V::Name, V::Quantity, V::UnitPrice, V::Amount, V::DiscountRate,
                                 V::Discount, V::VatRate, V::Vat, V::Sum}};
    static const Layout vatInvoice{{V::Number, V::Name, V::Unit, V::Quantity, V::UnitPrice,
                                    V::DiscountRateAndAmount, V::WithoutVat, V::Excise, V::VatRate, V::Vat,
                                    V::Sum},
                                   0,
                                   true};
    switch (kind.layout) {
    case OrderDocumentKind::Layout::Invoice:
        return invoice;
    case OrderDocumentKind::Layout::VatInvoice:
        return vatInvoice;
    default:
        return QStringView(kind.fileName) == u"zakaz" ? request : workOrder;
    }
}

QString percent(const QVariant &rate)
{
    return rate.isNull() ? QString() : number(rate.toDouble()) + u'%';
}

// The first text that is not blank.
QString firstOf(const QString &preferred, const QString &otherwise)
{
    return preferred.trimmed().isEmpty() ? otherwise : preferred;
}

// A requisite of the shop that still holds the seed's placeholder ("Юридический адрес") has not
// been filled in: it is no name or address to print.
QString shopValue(const RowReader &shop, QStringView field, QStringView placeholder)
{
    const QString value = shop.text(field);
    return value.trimmed() == placeholder ? QString() : value;
}

// The warranty as the order card shows it: months.
QString warranty(const QVariant &months)
{
    return months.toInt() > 0 ? QString::number(months.toInt()) + u" мес."_s : u"нет"_s;
}

// The parts that are not blank, joined by ", ": a line of details where a missing detail
// leaves no empty place behind ("Волков Андрей, тел. 8 900 …", never "Волков Андрей, , тел.").
QString listed(std::initializer_list<QString> parts)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.trimmed().isEmpty())
            kept.append(p.trimmed());
    return kept.join(u", "_s);
}

// A detail with its label, or nothing when the detail is blank: "тел. 8 900 …".
QString labelled(const QString &label, const QString &detail)
{
    return detail.trimmed().isEmpty() ? QString() : label + detail.trimmed();
}

QString joined(const QString &a, const QString &b, const QString &between)
{
    if (a.isEmpty())
        return b;
    return b.isEmpty() ? a : a + between + b;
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
    return {percent(rate), vat};
}

// Fills the copied template: the lines into the line table, the customer's parts into theirs,
// then the placeholders.
void fill(RtfDocument &doc, const OrderDocumentKind &kind, const RowReader &order, const RowReader &customer,
          const RowReader &shop, const Contents &contents)
{
    const CurrencyTexts currency = currencyTexts();
    const Layout &layout = layoutOf(kind);
    auto money = [&](Kopecks k) { return MoneyText(roubles(k), currency.sign); };
    auto cellMoney = [&](Kopecks k) { return layout.plainAmounts ? AmountText(roubles(k)) : money(k); };
    const int t = kind.lineTable;
    const bool unitColumn =
        std::find(layout.columns.begin(), layout.columns.end(), LineValue::Unit) != layout.columns.end();
    int count = 0;
    Kopecks vatTotal = 0, beforeDiscount = 0, discountTotal = 0, orderSum = 0, withoutVat = 0;
    // The order's VAT: "Без НДС" when none of its lines carries a rate.
    QVariant orderRate;
    for (const Line &l : contents.lines)
        if (!l.vatRate.isNull())
            orderRate = l.vatRate;
    for (const Line &l : contents.lines) {
        const bool discounted = l.discounted();
        const VatTexts vat = vatTexts(l.vatRate, cellMoney(l.vat));
        // A line the table cannot take stays as far as it was written; the next one follows.
        try {
            doc.addRow(t);
            const int row = doc.rowCount(t);
            ++count;
            int column = 0;
            for (const LineValue value : layout.columns) {
                QString text;
                switch (value) {
                case LineValue::Number:
                    text = QString::number(row - 1);
                    break;
                case LineValue::Name:
                    text = l.name;
                    break;
                case LineValue::Master:
                    text = l.master;
                    break;
                case LineValue::Unit:
                    text = l.unit;
                    break;
                case LineValue::Quantity:
                    text = number(l.quantity);
                    if (!unitColumn && !l.unit.isEmpty())
                        text += QChar(0x00A0) + l.unit;
                    break;
                case LineValue::UnitPrice:
                    text = cellMoney(kopecks(l.unitPrice));
                    break;
                case LineValue::Amount:
                    text = cellMoney(l.amount);
                    break;
                case LineValue::DiscountRate:
                    text = discounted ? percent(l.discountRate) : QString();
                    break;
                case LineValue::Discount:
                    text = discounted ? cellMoney(l.discount()) : QString();
                    break;
                case LineValue::DiscountRateAndAmount:
                    text = discounted ? percent(l.discountRate) + u'\n' + cellMoney(l.discount()) : QString();
                    break;
                case LineValue::WithoutVat:
                    text = cellMoney(l.withoutVat());
                    break;
                case LineValue::Excise:
                    text = u"без акциза"_s;
                    break;
                case LineValue::VatRate:
                    text = vat.rate;
                    break;
                case LineValue::Vat:
                    text = vat.vat;
                    break;
                case LineValue::Sum:
                    text = cellMoney(l.sum);
                    break;
                }
                ++column;
                if (!text.isEmpty())
                    doc.setCell(t, row, column, text);
            }
            vatTotal += l.vat;
            beforeDiscount += l.amount;
            discountTotal += l.discount();
            orderSum += l.sum;
            withoutVat += l.withoutVat();
        } catch (const RtfError &) {
        }
    }
    if (layout.partsTable > 0) {
        const int p = layout.partsTable;
        try {
            if (contents.parts.empty()) {
                doc.addRow(p);
                doc.setCell(p, doc.rowCount(p), 2, u"нет"_s);
            }
            for (const CustomerPart &part : contents.parts) {
                doc.addRow(p);
                const int row = doc.rowCount(p);
                doc.setCell(p, row, 1, QString::number(row - 1));
                doc.setCell(p, row, 2, part.name);
                doc.setCell(p, row, 3, text(part.count));
                doc.setCell(p, row, 4, part.comment);
            }
        } catch (const RtfError &) {
        }
    }

    // An amount that cannot be written in words leaves its place empty, never a text that reads
    // another amount; the document is filled otherwise, then the refusal is reported.
    std::optional<AmountError> refused;
    const auto inWords = [&](Kopecks amount) {
        try {
            return AmountInWords(currency.roubles, currency.kopecks, roubles(amount));
        } catch (const AmountError &e) {
            if (!refused)
                refused.emplace(e);
            return QString();
        }
    };
    const QDateTime created = order[u"CREATE_DATE"].toDateTime();
    const QString date = created.isValid() ? created.date().toString(u"dd.MM.yy"_s) : QString();
    const QString num = order.text(u"NUM");
    const QString shopInn = joined(shop.text(u"INN"), shop.text(u"KPP"), u"/"_s);
    const VatTexts orderVat = vatTexts(orderRate, money(vatTotal));
    const QString vehicle = joined(contents.make, order.text(u"SYS_MOD_NAME"), u" "_s);
    doc.replaceAll({
        // The lines of details: only the details the order and the customer hold.
        {u"#ClientLine#"_s,
         listed({customer.text(u"CUST_NAME"), labelled(u"ИНН/КПП "_s, customer.text(u"INNKPP")),
                 customer.text(u"FACT_ADDR"), labelled(u"тел. "_s, customer.text(u"PHONES"))})},
        {u"#ConsigneeLine#"_s, listed({firstOf(customer.text(u"FULL_NAME"), customer.text(u"CUST_NAME")),
                                       customer.text(u"FACT_ADDR")})},
        {u"#AvtoLine#"_s,
         listed({labelled(u"автомобиль "_s, vehicle), labelled(u"гос. номер "_s, order.text(u"REG")),
                 labelled(u"VIN "_s, order.text(u"VIN"))})},
        {u"#AvtoLineShort#"_s,
         listed({vehicle, order.text(u"REG"), labelled(u"VIN "_s, order.text(u"VIN"))})},
        {u"#itog#"_s, money(orderSum)},
        {u"#itogN#"_s, AmountText(roubles(orderSum))},
        {u"#itogP#"_s, inWords(orderSum)},
        {u"#NDSP#"_s, orderRate.isNull() ? kWithoutVat : inWords(vatTotal)},
        {u"#colZ#"_s, QString::number(count)},
        {u"#summaZ#"_s, money(beforeDiscount)},
        {u"#skidka#"_s, money(discountTotal)},
        {u"#NDS#"_s, orderVat.vat},
        {u"#NDSN#"_s, orderRate.isNull() ? kWithoutVat : AmountText(roubles(vatTotal))},
        {u"#bezNDS#"_s, money(withoutVat)},
        {u"#bezNDSN#"_s, AmountText(roubles(withoutVat))},
        {u"#MainName#"_s, shop.text(u"CUSTNAME")},
        {u"#MainFullName#"_s,
         firstOf(shopValue(shop, u"FULL_NAME", u"Полное наименование"), shop.text(u"CUSTNAME"))},
        {u"#MainINN#"_s, shop.text(u"INN")},
        {u"#MainKPP#"_s, shop.text(u"KPP")},
        {u"#MainINNKPP#"_s, shopInn},
        {u"#MainSchet#"_s, shop.text(u"PAY_ACC")},
        {u"#MainAddress#"_s, shop.text(u"ADDRESS")},
        {u"#MainJurAddress#"_s,
         firstOf(shopValue(shop, u"JUR_ADDR", u"Юридический адрес"), shop.text(u"ADDRESS"))},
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
        {u"#ClientFullName#"_s, firstOf(customer.text(u"FULL_NAME"), customer.text(u"CUST_NAME"))},
        {u"#ClientAddress#"_s, customer.text(u"FACT_ADDR")},
        {u"#ClientJurAddress#"_s, firstOf(customer.text(u"JUR_ADDR"), customer.text(u"FACT_ADDR"))},
        {u"#ClientINN#"_s, customer.text(u"INNKPP")},
        {u"#ClientTel#"_s, customer.text(u"PHONES")},
        {u"#AvtoMarka#"_s, joined(contents.make, order.text(u"SYS_MOD_NAME"), u" "_s)},
        {u"#AvtoNomer#"_s, order.text(u"REG")},
        {u"#AvtoVIN#"_s, order.text(u"VIN")},
        {u"#AvtoDvig#"_s, order.text(u"DRIVE")},
        {u"#AvtoColor#"_s, order.text(u"COLNAME")},
        {u"#AvtoPrim#"_s, order.text(u"COMMENT")},
        {u"#Probeg#"_s, mileageLine(order[u"MILEAGE"])},
        {u"#Garantiya#"_s, warranty(order[u"GUARANTEE"])},
        {u"#ZakazNomer#"_s, num},
        {u"#nomer#"_s, num},
        {u"#nomerZ#"_s, num},
    });
    if (refused)
        throw *refused;
}

// The name a lookup column's key stands for, from the list the cards and grids read it in
// ("IDEMPL_LKP_EMPL_F_EMPLNAME": the EMPLNAME of the spEmplOpen row of that ID).
class LookupNames
{
public:
    explicit LookupNames(QStringView column) : m_ref(describeColumn(column.toString(), false).lookup) {}
    QString operator()(const QVariant &key)
    {
        if (key.isNull() || !m_ref.isValid())
            return {};
        if (!m_read) {
            m_read = true;
            if (Dataset *list = lookupList(m_ref.datasetName())) {
                if (!list->isOpen())
                    list->open();
                const int id = list->fieldIndex(u"ID");
                const int name = list->fieldIndex(m_ref.field);
                if (id >= 0 && name >= 0)
                    for (int r = 0; r < list->recordCount(); ++r)
                        m_names.insert(list->value(r, id).toLongLong(), text(list->value(r, name)));
            }
        }
        return m_names.value(key.toLongLong());
    }

private:
    LookupRef m_ref;
    bool m_read = false;
    QHash<qint64, QString> m_names;
};

// The lines of the order as spOrdMatServOpen lists them, priced as stored.
std::vector<Line> readLines(int orderId)
{
    Dataset &source = dataset(u"spOrdMatServOpen");
    source.setParam(u"IDORDER"_s, orderId);
    source.open();
    const QString employee = u"IDEMPL_LKP_EMPL_F_EMPLNAME"_s;
    LookupNames masters(employee);
    std::vector<Line> lines;
    for (int r = 0; r < source.recordCount(); ++r) {
        const RowReader l(source, r);
        // COST is the price of the standard HOURS of a service; a document prints the
        // price of one unit of what was worked (a material's HOURS is 1).
        const double hours = l.number(u"HOURS");
        Line line{l.text(u"SERVNAME"),
                  masters(l[employee]),
                  roundQuantity(l.number(u"OHOURS")),
                  l.text(u"UNIT").trimmed(),
                  l.number(u"COST") / (hours > 0 ? hours : 1),
                  l[u"DISCOUNT"],
                  l[u"NDS"]};
        line.sum = kopecks(l.number(u"SUMM"));
        line.vat = kopecks(l.number(u"OUTNDS"));
        // The amount before the discount, rounded as the line lists round it; a line without a
        // discount is its sum.
        line.amount = line.discountRate.toDouble() != 0 ? kopecks(line.unitPrice * line.quantity) : line.sum;
        lines.push_back(std::move(line));
    }
    return lines;
}

// The parts the customer left with the order, in the order they were written down.
std::vector<CustomerPart> readParts(int orderId)
{
    std::vector<CustomerPart> parts;
    const auto rows = DataDM->pFIBDatabaseMain.query(
        u"select PARTNAME, CNT, COMMENT from ORDPARTS where IDORDER = ? order by ID"_s, {orderId});
    for (const QVariantList &row : rows)
        if (!text(row.value(0)).trimmed().isEmpty() || !text(row.value(2)).trimmed().isEmpty())
            parts.push_back({text(row.value(0)), row.value(1), text(row.value(2))});
    return parts;
}

Contents readContents(const RowReader &order, int orderId)
{
    const QString make = u"MARK_LKP_MARK_F_MARKNAME"_s;
    return {readLines(orderId), readParts(orderId), LookupNames(make)(order[make])};
}

// One document: the template filled in memory and written once, under a name of its own that
// replaces the output only when the whole file is on the disk. Whatever fails while filling,
// the output holds the document as far as it was filled; a template that cannot be read, or a
// file that cannot be written, leaves the document printed before as it was. False when no
// document was written.
bool produce(const OrderDocumentKind &kind, const QString &output, const RowReader &order,
             const RowReader &customer, const Contents &contents, QStringList &problems)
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
        fill(*doc, kind, order, customer, RowReader(shop, 0), contents);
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
    const Contents contents = readContents(order, OrderID);
    if (contents.lines.empty())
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
        else if (kind->layout == OrderDocumentKind::Layout::VatInvoice && orderWithoutVat(OrderID))
            problems.append(kNoVatInvoice);
        // A document printed before is never taken for the one that could not be written.
        else if (produce(*kind, outputFile, order, RowReader(customers, 0), contents, problems))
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

QString formatMileage(const QVariant &km)
{
    bool ok = false;
    const qlonglong value = km.toLongLong(&ok);
    return km.isNull() || !ok ? QString() : QLocale(QLocale::Russian).toString(value);
}

QString mileageLine(const QVariant &km)
{
    const QString reading = formatMileage(km);
    return reading.isEmpty() ? QString() : u"Пробег: "_s + reading + u" км"_s;
}

const QList<OrderDocumentKind> &orderDocumentKinds()
{
    using L = OrderDocumentKind::Layout;
    // The table number and layout describe the template of that name, so a template whose tables
    // are moved or whose columns change needs its entry here changed too.
    static const QList<OrderDocumentKind> kinds{
        {u"zakaz", u"Заявка", true, 3, L::Short},  {u"zakaz-nar", u"Заказ-наряд", false, 3, L::Short},
        {u"schet", u"Счет", false, 2, L::Invoice}, {u"schet-fact", u"Счет-фактура", false, 2, L::VatInvoice},
        {u"act", u"Акт", false, 3, L::Short},
    };
    return kinds;
}

QString orderTemplateFolder()
{
    // The override is read on each call, so a change takes effect with the next document.
    if (!templateFolderOverride().isEmpty())
        return templateFolderOverride();
    const QString found = settings::programDataFile(u"templates"_s);
    return found.isEmpty() ? QDir(settings::installedDataFolder()).filePath(u"templates"_s) : found;
}

void setOrderTemplateFolder(const QString &folder)
{
    templateFolderOverride() = folder;
}

void openDocument(const QString &file)
{
    if (!TGridFrame::openUrl(QUrl::fromLocalFile(file)))
        errors::showError(u"Документ сохранён в файл\n%1\nно ни одна программа не открыла его."_s.arg(file));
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
            openDocument(run.made.first().rtf);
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
