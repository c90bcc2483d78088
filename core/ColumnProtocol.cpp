/*
 * Turns a column's name into the way it is shown and edited, and its values into display text.
 * describeColumn upper-cases the name, reads markers in it (prefixes, suffixes, the _LKP_ infix)
 * and picks one kind; the kind then decides the two card editors, and formatValue takes the same
 * kind to write a value. The float flag matters only when no marker has settled the kind. Nothing
 * here keeps state between calls.
 */
#include "ColumnProtocol.h"

#include "Money.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace quill::ui {

LookupRef parseLookup(const QString &name)
{
    LookupRef ref;
    // The match is case-sensitive, so describeColumn passes the upper-cased name.
    // MAT_LKP_GOODS_F_NAME gives key MAT, token GOODS and field NAME; without _LKP_ all three stay
    // empty.
    const qsizetype lkp = name.indexOf(u"_LKP_");
    if (lkp < 0)
        return ref;
    ref.key = name.left(lkp);
    const QString rest = name.mid(lkp + 5);
    const qsizetype f = rest.indexOf(u"_F_");
    if (f < 0)
        return ref;
    ref.token = rest.left(f);
    ref.field = rest.mid(f + 3);
    // Token and field are set together or not at all: X_LKP_T_F_ keeps only the key X.
    if (ref.token.isEmpty() || ref.field.isEmpty())
        ref.token.clear(), ref.field.clear();
    return ref;
}

const QStringList &materialUnits()
{
    static const QStringList units{QStringLiteral("шт"), QStringLiteral("л"), QStringLiteral("кг"),
                                   QStringLiteral("м"), QStringLiteral("компл")};
    return units;
}

namespace {

// The stock and the stock lines' QUANTITY, the order lines' OCNT, and CNT, the quantities a
// report sums.
bool isQuantityName(const QString &upperName)
{
    return upperName == u"QUANTITY" || upperName == u"OCNT" || upperName == u"CNT";
}

} // namespace

ColumnSpec describeColumn(const QString &columnName, bool isFloat)
{
    ColumnSpec s;
    s.name = columnName.toUpper();
    // An alias of s.name, so s.name must stay as it is until the return.
    const QString &n = s.name;

    s.visible = !(n == u"ID" || n == u"PASSWORD" || n.startsWith(u"SYS_"));
    s.system = n == u"ID" || n.startsWith(u"SYS_");
    s.cardVisible = !n.startsWith(u"VIS_");
    s.caption = n.startsWith(u"DLG_") ? n.mid(4) : n;

    // The first match wins, so the order matters: DLG_START_DATE is a picker, not a date, and a
    // float column ending in _BIT is a check, not money.
    if (n.contains(u"_LKP_")) {
        s.kind = ColumnKind::Lookup;
        s.lookup = parseLookup(n);
        s.valid = s.lookup.isValid();
        s.caption = s.lookup.key;
        s.width = 150;
    } else if (n.startsWith(u"DLG_")) {
        s.kind = ColumnKind::Picker;
        s.width = 150;
        s.tag = 1;
    } else if (n.endsWith(u"_DATE")) {
        s.kind = ColumnKind::DateTime;
        s.displayFormat = QString::fromUtf16(kDateTimeFormat);
        s.width = 150;
    } else if (n.endsWith(u"_BIT")) {
        s.kind = ColumnKind::Check;
        s.width = 80;
    } else if (isFloat && isQuantityName(n)) {
        // Tested before the general float case, which would otherwise show a quantity as money.
        s.kind = ColumnKind::Quantity;
        s.width = 120;
    } else if (isFloat) {
        s.kind = ColumnKind::Currency;
        s.displayFormat = QString::fromUtf16(kCurrencyPattern);
        s.width = 250;
    } else {
        s.kind = ColumnKind::Plain;
        s.width = 150;
    }

    switch (s.kind) {
    case ColumnKind::Lookup:
        s.listCardEditor = EditorKind::Lookup;
        s.designedCardEditor = EditorKind::LookupNewText;
        break;
    case ColumnKind::Picker:
        s.listCardEditor = EditorKind::Text; // read-only through the tag
        s.designedCardEditor = EditorKind::Button;
        break;
    case ColumnKind::DateTime:
        s.listCardEditor = EditorKind::Date;
        s.designedCardEditor = EditorKind::DateTime;
        break;
    case ColumnKind::Currency:
        s.listCardEditor = EditorKind::Currency;
        s.designedCardEditor = EditorKind::Currency;
        break;
    case ColumnKind::Quantity:
        s.listCardEditor = EditorKind::Quantity;
        s.designedCardEditor = EditorKind::Quantity;
        break;
    case ColumnKind::Check:
    case ColumnKind::Plain:
        s.listCardEditor = EditorKind::Text;
        s.designedCardEditor = n == u"COMMENT" ? EditorKind::Memo : EditorKind::Text;
        break;
    }
    // A material's unit of measure is chosen from the units, never typed: the documents and
    // the lists show one spelling of each.
    if (n == u"UNIT" && s.kind == ColumnKind::Plain) {
        // Comes after the switch, which has just given this plain column text editors.
        s.listCardEditor = s.designedCardEditor = EditorKind::Choice;
        s.choices = materialUnits();
        s.width = 80;
    }
    return s;
}

QString formatCurrency(double value)
{
    return russianLocale().toString(roundMoney(value), 'f', 2);
}

double roundQuantity(double value)
{
    // Rounds to thousandths: 2.3456 becomes 2346, then 2.346. A small negative such as -0.0004
    // rounds to -0.0, which equals 0 and is returned as plain 0.0, so no minus sign is shown.
    const double scaled = std::round(value * 1000);
    return scaled == 0 ? 0.0 : scaled / 1000;
}

QString formatQuantity(double value)
{
    // The decimal mark stops the trimming before the whole part: with three decimals, 10 loses its
    // three fraction zeros, then the mark, and keeps its own zero.
    QString text = russianLocale().toString(roundQuantity(value), 'f', kQuantityDecimals);
    const QChar mark = russianLocale().decimalPoint().front();
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(mark))
        text.chop(1);
    return text;
}

QString formatDateTime(const QDateTime &value)
{
    return value.isValid() ? value.toString(QString::fromUtf16(kDateTimeFormat)) : QString();
}

QString formatValue(ColumnKind kind, const QVariant &value)
{
    // Tested before null, so an empty check reads false rather than blank; any number but 1 is
    // false too.
    if (kind == ColumnKind::Check)
        return value.toInt() == 1 ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull())
        return {};
    if (value.metaType() == QMetaType::fromType<QDateTime>())
        return formatDateTime(value.toDateTime());
    if (kind == ColumnKind::Currency || kind == ColumnKind::Quantity) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // Text that is not a number is shown unchanged instead of as zero.
        if (!ok)
            return value.toString();
        return kind == ColumnKind::Currency ? formatCurrency(d) : formatQuantity(d);
    }
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3 with the locale's mark.
    if (value.metaType() == QMetaType::fromType<double>() || value.metaType() == QMetaType::fromType<float>())
        return russianLocale().toString(value.toDouble(), 'g', 15);
    return value.toString();
}

QVariant parseCurrency(const QString &text)
{
    return quill::parseNumber(text);
}

} // namespace quill::ui
