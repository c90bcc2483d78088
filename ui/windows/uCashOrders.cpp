/*
 * Turns the current row of the payments or the salary list into a cash order document. The two
 * print functions check the row and gather its values into a CashOrder; from there both take one
 * path, which picks the template by the order's kind, fills it in memory, saves it under the kind
 * and number, and opens it. Refusals the code foresees are shown to the user where they are found,
 * and the public functions wrap the rest in a guard. The shop's details are read anew for each
 * document.
 */
#include "uCashOrders.h"

#include "AmountInWords.h"
#include "ColumnProtocol.h"
#include "Dataset.h"
#include "GridModel.h"
#include "RtfDocument.h"
#include "SharedData.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uOrderDocuments.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUrl>

#include <optional>

using namespace Qt::StringLiterals;

namespace quill::ui {

using namespace quill::documents;

namespace {

// Shown both when a file cannot be opened and when the order number cannot be part of a file name.
const QString kCopyFailed = u"Не удалось скопировать шаблон "_s;
const QString kDocumentError = u"Ошибка создания документа Word \r\n"_s;

// Trimming makes a field of spaces count as empty in the isEmpty tests below.
QString text(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

// A number that names a folder, or climbs out of one, makes no file name in the document folder.
bool isPlainName(const QString &num)
{
    return !num.isEmpty() && !num.contains(u'/') && !num.contains(u'\\') && !num.contains(u"..") &&
           !num.contains(QChar(0));
}

// "«15» марта 2024 г.", as the forms date a receipt and a signature.
QString longDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    // The locale is named explicitly so that the month is Russian whatever the system's language
    // is; monthName gives the form used with a day, "марта" and not "март".
    const QLocale russian(QLocale::Russian);
    return u"«%1» %2 %3 г."_s
        .arg(date.toString(u"dd"_s), russian.monthName(date.month(), QLocale::LongFormat))
        .arg(date.year());
}

// The shop's requisites, read for one document.
struct Shop
{
    QString name, okpo, chief, accountant;
};

Shop readShop()
{
    // Without the data module the order is still made, with the shop's places left blank.
    Dataset *ds = DataDM ? sharedDataset(u"spRequisitsOpen") : nullptr;
    if (!ds)
        return {};
    ds->open();
    // The dataset is shared, so it is closed on every way out, exceptions included. The returned
    // texts are built before the guard runs.
    const auto closeShop = qScopeGuard([ds] { ds->close(); });
    if (ds->eof())
        return {};
    return {text(ds->value(u"CUSTNAME")), text(ds->value(u"OKPO")), text(ds->value(u"GEN_DIR")),
            text(ds->value(u"GLAV_BUH"))};
}

// The template filled in memory; an amount that cannot be written in words leaves its place
// empty and is reported once the rest is filled.
QByteArray filled(const QByteArray &source, const CashOrder &order, const Shop &shop)
{
    RtfDocument doc(source);
    const CurrencyTexts currency = currencyTexts();
    std::optional<AmountError> refused;
    QString words;
    try {
        words = AmountInWords(currency.roubles, currency.kopecks, order.amount);
    } catch (const AmountError &e) {
        refused.emplace(e);
    }
    const QDate date = order.date.date();
    // Places with no value are replaced by an empty string, so their marks do not appear in print.
    // The chief's post is printed only together with a name.
    doc.replaceAll({
        {u"#MainName#"_s, shop.name},
        {u"#MainOKPO#"_s, shop.okpo},
        {u"#MainChiefPost#"_s, shop.chief.isEmpty() ? QString() : u"Генеральный директор"_s},
        {u"#MainChief#"_s, shop.chief},
        {u"#MainBuh#"_s, shop.accountant},
        {u"#Cashier#"_s, QString()},
        {u"#nomer#"_s, order.number},
        {u"#dataLong#"_s, longDate(date)},
        {u"#data#"_s, date.isValid() ? date.toString(u"dd.MM.yyyy"_s) : QString()},
        {u"#ClientName#"_s, order.person},
        {u"#osnovanie#"_s, order.basis},
        {u"#schet#"_s, order.account},
        {u"#summaP#"_s, words},
        {u"#summa#"_s, formatCurrency(order.amount)},
        {u"#NDS#"_s, QString()},
    });
    // Throwing here skips toRtf, so makeCashOrder reports the error and no document is saved.
    if (refused)
        throw *refused;
    return doc.toRtf();
}

// The text a list shows in the current row's column of field (a lookup's name, not its key).
QString shown(TGridFrame *frame, QStringView field)
{
    const Dataset *ds = frame->dataset();
    // The dataset holds the lookup's key, so the name is taken from the grid model by column. A
    // field without a column gives an empty text.
    const int column = frame->Model->columnOfField(field);
    if (!ds || column < 0)
        return QString();
    return text(frame->Model->data(frame->Model->index(ds->currentRow(), column), Qt::DisplayRole));
}

// The current row of the frame's open list, or null with the user told what to choose.
Dataset *currentRow(TGridFrame *frame, const QString &missing)
{
    Dataset *ds = frame ? frame->dataset() : nullptr;
    if (!ds || !ds->isOpen() || ds->eof()) {
        errors::showError(missing);
        return nullptr;
    }
    return ds;
}

void printPayment(TGridFrame *payments)
{
    Dataset *ds = currentRow(payments, u"Необходимо выбрать платёж"_s);
    if (!ds)
        return;
    // The deleted mark is read from the parameter the list was opened with, not from the row. A
    // list without that parameter passes.
    if (ds->hasParam(u"F_DEL") && ds->param(u"F_DEL"_s).toInt() == 1) {
        errors::showError(u"Платёж удалён: кассовый ордер на него не печатается"_s);
        return;
    }
    const int type = ds->value(u"PTYPE_LKP_PAYTYPE_F_PAYNAME").toInt();
    // A missing type converts to 0 and is refused here as well.
    if (type != 1 && type != 2) {
        errors::showError(u"У платежа не указан тип (приход или расход): по нему выбирается ордер"_s);
        return;
    }
    // The payment form's ID as text; 1 is "Безналичный", no form counts as cash.
    if (text(ds->value(u"NAME_LKP_NAL_F_NAME")) == u"1") {
        errors::showError(
            u"Безналичный платёж проходит не через кассу: кассовый ордер на него не оформляется"_s);
        return;
    }
    const double amount = ds->value(u"SUMM").toDouble();
    // Written as a negation so that NaN is refused along with zero and negative sums; an empty
    // field converts to 0.
    if (!(amount > 0)) {
        errors::showError(u"В платеже не указана сумма"_s);
        return;
    }
    CashOrder order;
    order.kind = type == 1 ? CashOrder::Kind::Receipt : CashOrder::Kind::Disbursement;
    order.number = text(ds->value(u"PAYNUM"));
    order.date = ds->value(u"PAY_DATE").toDateTime();
    order.amount = amount;
    order.person = shown(payments, u"IDCUST_LKP_CUST_F_CUSTNAME");
    QString basis = shown(payments, u"PURPOSE_LKP_PURPOSE_F_PURPOSE");
    const QString object = text(ds->value(u"OBJTEXT"));
    // Purpose "Заказ", object "125" and comment "аванс" give "Заказ № 125, аванс"; with no purpose
    // the text begins "№ 125, аванс".
    if (!object.isEmpty())
        basis += (basis.isEmpty() ? u"№ "_s : u" № "_s) + object;
    const QString comment = text(ds->value(u"COMMENT"));
    if (!comment.isEmpty())
        basis += (basis.isEmpty() ? QString() : u", "_s) + comment;
    order.basis = basis;
    // A work order is paid by a customer (62), a delivery to a supplier (60).
    const int purpose = ds->value(u"PURPOSE_LKP_PURPOSE_F_PURPOSE").toInt();
    // A purpose other than 1 or 2 leaves the account blank, and the order is still printed.
    order.account = purpose == 1 ? u"62"_s : purpose == 2 ? u"60"_s : QString();
    MakeCashOrder(order);
}

// A salary payment is always money going out, so there is no type to check, and the kind and
// account are fixed.
void printSalary(TGridFrame *salary)
{
    Dataset *ds = currentRow(salary, u"Необходимо выбрать выплату"_s);
    if (!ds)
        return;
    const double amount = ds->value(u"SUMM").toDouble();
    if (!(amount > 0)) {
        errors::showError(u"В выплате не указана сумма"_s);
        return;
    }
    CashOrder order;
    order.kind = CashOrder::Kind::Disbursement;
    order.number = text(ds->value(u"PAYNUM"));
    order.date = ds->value(u"PAY_DATE").toDateTime();
    order.amount = amount;
    order.person = shown(salary, u"IDEMPL_LKP_EMPL_F_EMPLNAME");
    const QString comment = text(ds->value(u"COMMENT"));
    order.basis = u"Выплата заработной платы"_s + (comment.isEmpty() ? QString() : u", "_s + comment);
    order.account = u"70"_s;
    MakeCashOrder(order);
}

QString makeCashOrder(const CashOrder &order)
{
    const QString kind = cashOrderKindName(order.kind);
    // The kind in front keeps a receipt and a disbursement with the same number apart: number 15
    // gives "pko15.rtf" or "rko15.rtf".
    const QString output = DataDM->UserDocFolder + kind + order.number + u".rtf"_s;
    // Tested before a folder or file is touched, because the number becomes part of the path.
    if (!isPlainName(order.number)) {
        errors::showError(kCopyFailed + output);
        return QString();
    }
    QFile source(QDir(orderTemplateFolder()).filePath(kind + u".rtf"_s));
    QDir().mkpath(DataDM->UserDocFolder);
    QSaveFile target(output);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly)) {
        errors::showError(kCopyFailed + output);
        return QString();
    }
    // Whatever fails while filling leaves the document printed before as it was.
    QByteArray bytes;
    // Caught here and not left to the outer guard, so that the message gets its heading. The
    // return drops target without a commit, which discards its temporary file.
    try {
        bytes = filled(source.readAll(), order, readShop());
    } catch (...) {
        errors::showError(kDocumentError + exceptionDescription());
        return QString();
    }
    // The document replaces an earlier one of the same name only in commit, once every byte has
    // been written.
    if (target.write(bytes) != bytes.size() || !target.commit()) {
        errors::showError(kDocumentError +
                          u"Не удалось сохранить файл %1: %2"_s.arg(output, target.errorString()));
        return QString();
    }
    openDocument(output);
    return output;
}

} // namespace

// The name serves both as the template's file name and as the start of the output's.
QString cashOrderKindName(CashOrder::Kind kind)
{
    return kind == CashOrder::Kind::Receipt ? u"pko"_s : u"rko"_s;
}

// Returns the path of the saved document, or an empty string when it was not made, whether the
// failure was reported inside or caught by the guard.
QString MakeCashOrder(const CashOrder &order)
{
    QString written;
    errors::guard([&] { written = makeCashOrder(order); });
    return written;
}

void PrintPaymentOrder(TGridFrame *payments)
{
    errors::guard([&] { printPayment(payments); });
}

void PrintSalaryOrder(TGridFrame *salary)
{
    errors::guard([&] { printSalary(salary); });
}

} // namespace quill::ui
