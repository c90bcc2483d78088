/*
 * Decides which values a column accepts and words the refusal for the user. valueRule() finds the
 * meaning that the column's type does not tell, and that rule then goes to two stages.
 * applyInputRules() limits what can be typed in an editor, and valueRefusal() judges the finished
 * value, whether typed, pasted or computed. The first stage is deliberately looser, since a
 * half-typed number must be allowed to stand; a minus sign passes there even where the rule
 * forbids it. rangeRules() and rangeRefusal() do the same for pairs of columns. An empty refusal
 * means the value is accepted.
 */
#include "InputRules.h"

#include "ColumnProtocol.h"
#include "uErrorDisplay.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTextCursor>

#include <cmath>
#include <limits>

namespace quill::ui {

namespace {

// The meanings the types do not tell. datasets empty: the name means it in every list.
struct MeaningRow
{
    const char16_t *column;
    ValueRule rule;
    std::initializer_list<const char16_t *> datasets;
};

// A row that names datasets applies in those alone: NAME must be filled in spNalOpen, while in
// another list a NAME column has no rule. Short, common names therefore need their datasets given.
const MeaningRow kRules[] = {
    // Per cents: discounts (a customer's, an order's, a line's), VAT rates, an employee's
    // shares, a discount's value.
    {u"DISCOUNT", ValueRule::Percent, {}},
    {u"NDS", ValueRule::Percent, {}},
    {u"PERCSERV", ValueRule::Percent, {}},
    {u"PERCMAT", ValueRule::Percent, {}},
    {u"DVALUE", ValueRule::Percent, {}},
    // Prices and costs.
    {u"COST", ValueRule::NonNegative, {}},
    {u"PRICEBUY", ValueRule::NonNegative, {}},
    {u"PRICESELL", ValueRule::NonNegative, {}},
    // An order's odometer reading, in km.
    {u"MILEAGE", ValueRule::NonNegative, {}},
    // Quantities and hours of order lines.
    {u"OHOURS", ValueRule::Positive, {u"spOrdServOpen", u"spOrdMatServOpen"}},
    {u"HOURS", ValueRule::Positive, {u"spOrdServOpen", u"spOrdMatServOpen"}},
    {u"OCNT", ValueRule::Positive, {u"spOrdMatOpen"}},
    {u"CNT", ValueRule::Positive, {u"spOrdPartsOpen"}},
    // The names of the reference lists.
    {u"ATYPENAME", ValueRule::Name, {}},
    {u"MODNAME", ValueRule::Name, {u"spModelOpen"}},
    {u"MARKNAME", ValueRule::Name, {u"spMarkOpen"}},
    {u"AYEARNAME", ValueRule::Name, {}},
    {u"NAME", ValueRule::Name, {u"spNalOpen"}},
    {u"PARTNAME", ValueRule::Name, {u"spPartsOpen"}},
    {u"STATENAME", ValueRule::Name, {u"spOStateOpen", u"spStatesOpen"}},
    {u"STATUS", ValueRule::Name, {u"spPayStateOpen", u"spPayStatusOpen"}},
    {u"CMATNAME", ValueRule::Name, {}},
    {u"CNTRYNAME", ValueRule::Name, {}},
    {u"PRODNAME", ValueRule::Name, {}},
    {u"CSERVNAME", ValueRule::Name, {}},
    {u"POSNAME", ValueRule::Name, {}},
    {u"ESTNAME", ValueRule::Name, {}},
    {u"OTYPENAME", ValueRule::Name, {u"spOTypeOpen"}},
    {u"PAYNAME", ValueRule::Name, {u"spPayTypeOpen"}},
    {u"PURPOSE", ValueRule::Name, {u"spPurposeOpen", u"spPurposesOpen"}},
    {u"RIGHTNAME", ValueRule::Name, {}},
    {u"ROLENAME", ValueRule::Name, {u"spRolesOpen"}},
};

// Two columns of one dataset, of which the first may not exceed the second.
struct RangeRow
{
    const char16_t *dataset;
    const char16_t *lower;
    const char16_t *upper;
};

const RangeRow kRanges[] = {
    {u"spDiscountsOpen", u"DFROM", u"DTO"},
};

// Bytes one character may take in a character set (by the engine's identifier).
int bytesPerChar(unsigned charSet)
{
    // Character sets not listed count as one byte per character. A multi-byte set missing here
    // would make maxChars() too generous, and the text could overflow the column.
    switch (charSet) {
    case 3: // UNICODE_FSS
        return 3;
    case 4:  // UTF8
    case 69: // GB18030
        return 4;
    case 5:  // SJIS_0208
    case 6:  // EUCJ_0208
    case 44: // KSC_5601
    case 56: // BIG_5
    case 57: // GB_2312
    case 67: // GBK
    case 68: // CP943C
        return 2;
    default:
        return 1;
    }
}

bool isIntegerColumn(const quill::Column &c)
{
    // The engine stores scaled NUMERIC columns in these same integer types, so the SQL type alone
    // does not prove a whole number; isFloat() has to be false as well.
    return !c.isFloat() && (c.sqlType == SQL_SHORT || c.sqlType == SQL_LONG || c.sqlType == SQL_INT64);
}

// The largest magnitude DOUBLE PRECISION keeps to the kopeck with every digit shown: 15
// significant digits.
constexpr double kDoubleLimit = 9999999999999.99;

// Whether a FLOAT (about 7 significant digits) keeps the value as it is shown, to the kopeck.
bool floatKeeps(double d)
{
    // Written as a negated comparison so that NaN is refused too. It also keeps values out of the
    // float conversion that a float cannot represent.
    if (!(std::fabs(d) <= double(std::numeric_limits<float>::max())))
        return false;
    // Compares in whole kopecks. 12345.67 survives the conversion, but 1234567.89 becomes
    // 1234567.875, which rounds to 123456788 kopecks instead of 123456789. valueRefusal() checks
    // the type's range first, so the product fits llround's result.
    return std::llround(double(float(d)) * 100) == std::llround(d * 100);
}

// The bounds are doubles because valueRefusal() compares in double. For 64-bit columns they are
// narrower than the column itself: above 2 to the 53rd a double no longer holds every whole
// number.
std::pair<double, double> typeRange(const quill::Column &c)
{
    if (c.isFloat())
        return {-kDoubleLimit, kDoubleLimit};
    switch (c.sqlType) {
    case SQL_SHORT:
        return {-32768, 32767};
    case SQL_LONG:
        return {double(std::numeric_limits<qint32>::min()), double(std::numeric_limits<qint32>::max())};
    default:
        return {-999999999999999.0, 999999999999999.0}; // whole numbers a double still holds
    }
}

QString field(const QString &caption)
{
    return QStringLiteral("Поле «%1»: ").arg(caption);
}

QString number(double value, bool integer)
{
    // The cast drops a fraction, so integer is to be true only for whole values, such as the
    // bounds of an integer column.
    return integer ? russianLocale().toString(qlonglong(value)) : formatCurrency(value);
}

bool allowsNegative(ValueRule rule)
{
    // Used for wording only: it adds the minus sign to the typing hint and picks the lower bound
    // named in a range message.
    return rule == ValueRule::None;
}

bool isQuantityColumn(const quill::Column &c)
{
    return describeColumn(c).kind == ColumnKind::Quantity;
}

// The decimals a typed number has: the digits after its last "," or ".".
int typedDecimals(const QString &text)
{
    // Trimmed first, or a trailing blank would count as a decimal. "1,250" gives 3, "12" and "5,"
    // give 0; trailing zeros count, so "1,2500" gives 4.
    const QString t = text.trimmed();
    const qsizetype mark = std::max(t.lastIndexOf(u','), t.lastIndexOf(u'.'));
    return mark < 0 ? 0 : int(t.size() - mark - 1);
}

const QString kQuantityDecimalsText = QStringLiteral("не более трёх знаков после запятой");

} // namespace

ValueRule valueRule(QStringView datasetName, QStringView columnName)
{
    for (const MeaningRow &row : kRules) {
        // Names are compared without regard to case, here and for the datasets.
        if (columnName.compare(QStringView(row.column), Qt::CaseInsensitive) != 0)
            continue;
        if (row.datasets.size() == 0)
            return row.rule;
        // When none of the row's datasets match, the search goes on, so one column may have
        // several rows with different rules. The first row that fits wins.
        for (const char16_t *ds : row.datasets)
            if (datasetName.compare(QStringView(ds), Qt::CaseInsensitive) == 0)
                return row.rule;
    }
    return ValueRule::None;
}

QList<RangeRule> rangeRules(QStringView datasetName)
{
    QList<RangeRule> out;
    for (const RangeRow &row : kRanges)
        if (datasetName.compare(QStringView(row.dataset), Qt::CaseInsensitive) == 0)
            out.append({QString::fromUtf16(row.lower), QString::fromUtf16(row.upper)});
    return out;
}

int maxChars(const quill::Column &column)
{
    // Zero stands for no limit, and callers test for it before comparing.
    if (!column.isText() || column.length == 0)
        return 0;
    // The length is in bytes: 400 bytes in UTF8 allow 100 characters, in a one-byte set 400.
    return int(column.length) / bytesPerChar(column.charSet);
}

bool isNumberColumn(const quill::Column &column)
{
    return column.isFloat() || isIntegerColumn(column);
}

// Only a line edit gets a validator or a maximum length; a memo gets its limit from the handler at
// the end. The caption is a function, called when a hint is shown, so the hint uses the caption of
// that moment.
void applyInputRules(QWidget *editor, const quill::Column &column, ValueRule rule,
                     std::function<QString()> caption)
{
    const int chars = maxChars(column);
    QString refused;
    if (isNumberColumn(column)) {
        const bool integer = isIntegerColumn(column);
        const bool quantity = isQuantityColumn(column);
        // A whole number's field takes a fraction too, for valueRefusal to name.
        const QString pattern = integer ? QStringLiteral("[+\\-]?[0-9 \\x{00A0}\\x{202F}]*([.,][0-9]*)?")
                                : quantity
                                    ? QStringLiteral("[+\\-]?[0-9 \\x{00A0}\\x{202F}]*([.,][0-9]{0,3})?")
                                    : QStringLiteral("[+\\-]?[0-9 \\x{00A0}\\x{202F}]*([.,][0-9]{0,2})?");
        // Says what the pattern accepts, so the two must change together: three decimals for a
        // quantity, two for other fractional numbers.
        refused = integer    ? QStringLiteral("только целое число")
                  : quantity ? QStringLiteral("только число: цифры, "
                                              "одна запятая или точка и "
                                              "не более трёх знаков после неё")
                             : QStringLiteral("только число: цифры, "
                                              "одна запятая или точка и "
                                              "не более двух знаков после неё");
        if (allowsNegative(rule))
            refused += QStringLiteral(", знак минус впереди");
        // The validator belongs to the line edit and is deleted with it.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), line));
    } else if (chars > 0) {
        refused = QStringLiteral("не более %1 символов").arg(chars);
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->setMaxLength(chars);
    }
    // Neither a number nor a text of limited length: the editor stays as it is and nothing is
    // connected.
    if (refused.isEmpty())
        return;
    auto announce = [editor, refused, caption] { quill::errors::hint(editor, field(caption()) + refused); };
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // Emitted when the validator or the maximum length turns a keystroke away, so one
        // connection serves both. The editor is also the context object, so the connection ends
        // before the captured pointer can dangle.
        QObject::connect(line, &QLineEdit::inputRejected, line, announce);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor); memo && chars > 0) {
        // A memo has no length of its own: what goes beyond is cut off where it was typed.
        QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, chars, announce] {
            const QString text = memo->toPlainText();
            if (text.size() <= chars)
                return;
            QTextCursor cursor = memo->textCursor();
            const int over = int(text.size()) - chars;
            // The excess ends at the cursor, where typing or pasting left it. With a limit of 10,
            // 13 characters and the cursor at 6, positions 3 to 6 go. With the cursor at 1, end
            // becomes 3, so that the start does not fall below 0.
            const int end = std::max(over, cursor.position());
            cursor.setPosition(end - over);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
            // This emits textChanged again; the nested call finds the text within the limit and
            // returns, so the hint is shown once.
            cursor.removeSelectedText();
            // textCursor() gave a copy, so the memo's own cursor has to be set from it.
            memo->setTextCursor(cursor);
            announce();
        });
    }
}

// The checks run from coarse to fine: empty, text, readable as a number, the rule, the type's
// range, and last the precision. Later ones rely on earlier ones having passed.
QString valueRefusal(const quill::Column &column, ValueRule rule, const QString &caption,
                     const QVariant &value)
{
    // A missing value passes unless the rule is Name; whether the column must be filled for other
    // reasons is not judged here.
    if (value.isNull() || !value.isValid()) {
        if (rule == ValueRule::Name)
            return field(caption) + QStringLiteral("не может быть пустым");
        return {};
    }
    if (column.isText()) {
        const QString text = value.toString();
        if (rule == ValueRule::Name && text.trimmed().isEmpty())
            return field(caption) + QStringLiteral("не может быть пустым");
        const int chars = maxChars(column);
        // Checked again because a value need not come from a limited editor. Size counts UTF-16
        // units, so a character outside the basic plane counts as two.
        if (chars > 0 && text.size() > chars)
            return field(caption) + QStringLiteral("не более %1 символов").arg(chars);
        return {};
    }
    if (!isNumberColumn(column))
        return {};
    const bool integer = isIntegerColumn(column);
    double d = 0;
    bool ok = false;
    // Text is parsed by the program's own number format, and its digits can be counted as typed.
    // Other types are converted directly and have only their value to go by.
    if (value.metaType() == QMetaType::fromType<QString>()) {
        const QVariant parsed = parseCurrency(value.toString());
        ok = parsed.isValid() && !parsed.isNull();
        d = parsed.toDouble();
        if (ok && integer && d != std::trunc(d))
            return field(caption) + QStringLiteral("нужно целое число, а не «%1»").arg(value.toString());
        // Goes by the digits typed, not the value: "1,2500" is refused although it equals 1,25.
        if (ok && isQuantityColumn(column) && typedDecimals(value.toString()) > kQuantityDecimals)
            return field(caption) + kQuantityDecimalsText +
                   QStringLiteral(", а не «%1»").arg(value.toString());
    } else {
        d = value.toDouble(&ok);
        // A number that reaches here unrounded (pasted, computed) with a fourth decimal.
        if (ok && isQuantityColumn(column) &&
            std::fabs(d - roundQuantity(d)) > 1e-9 * std::max(1.0, std::fabs(d)))
            return field(caption) + kQuantityDecimalsText +
                   QStringLiteral(", а не «%1»").arg(russianLocale().toString(d, 'g', 15));
    }
    // Has to come before the rules: a failed conversion leaves no meaningful number in d, and a
    // zero would pass as a per cent.
    if (!ok)
        return field(caption) + QStringLiteral("«%1» — не число").arg(value.toString());
    auto between = [&](double low, double high) {
        return field(caption) + QStringLiteral("допустимы значения от %1 до %2")
                                    .arg(number(low, integer), number(high, integer));
    };
    switch (rule) {
    case ValueRule::Percent:
        // The comparisons are negated so that NaN, for which every comparison is false, is
        // refused. Both ends are allowed: 0 and 100 pass, 100.01 does not.
        if (!(d >= 0 && d <= 100))
            return field(caption) + QStringLiteral("допустимы значения от 0 до 100");
        // Returns without the range check, as 0 to 100 fits every range typeRange() gives.
        return {};
    case ValueRule::Positive:
        if (!(d > 0))
            return field(caption) + QStringLiteral("значение должно быть больше нуля");
        break;
    case ValueRule::NonNegative:
        if (!(d >= 0))
            return field(caption) + QStringLiteral("значение не может быть отрицательным");
        break;
    case ValueRule::None:
    case ValueRule::Name:
        break;
    }
    const auto [low, high] = typeRange(column);
    // For a SQL_SHORT column 40000 is refused with the bounds -32768 to 32767, or with 0 to 32767
    // where the rule is NonNegative.
    if (!(d >= low && d <= high))
        return allowsNegative(rule) ? between(low, high) : between(0, high);
    if (column.sqlType == SQL_FLOAT && !floatKeeps(d))
        return field(caption) +
               QStringLiteral("значение %1 не хранится в этом поле точно (не более семи значащих "
                              "цифр)")
                   .arg(number(d, false));
    return {};
}

QString rangeRefusal(const QString &lowerCaption, const QVariant &lower, const QString &upperCaption,
                     const QVariant &upper)
{
    // A range with an open end has nothing to compare.
    if (lower.isNull() || upper.isNull())
        return {};
    bool ok1 = false, ok2 = false;
    const double a = lower.toDouble(&ok1), b = upper.toDouble(&ok2);
    // Equal bounds are accepted: 5 and 5 pass, 10 and 5 are refused. A bound that does not convert
    // to a number is not judged.
    if (!ok1 || !ok2 || a <= b)
        return {};
    return QStringLiteral("Поле «%1» не может быть больше поля «%2»").arg(lowerCaption, upperCaption);
}

} // namespace quill::ui
