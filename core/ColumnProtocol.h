#pragma once

#include "Statement.h"
#include "ValueText.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

// The column-name protocol: what the name (and the floating type) of a result column of an
// Open procedure makes the grid, the list-style card (TDictFM) and the designed card
// (TComplexFM) build. The one place that decides it; grid and cards only read the result.
namespace quill::ui {

// What a grid column is, the first matching rule deciding: lookup (the name contains
// "_LKP_"), picker ("DLG_" prefix), date-time ("_DATE" suffix), check box ("_BIT" suffix),
// quantity (floating type, a quantity's name: QUANTITY, OCNT, CNT), currency (floating type),
// plain.
enum class ColumnKind
{
    Plain,
    Lookup,
    Picker,
    DateTime,
    Check,
    Currency,
    Quantity
};

// The editor a card builds for a column.
enum class EditorKind
{
    Text,          // one-line text editor
    Memo,          // multi-line editor filling its box (designed card, COMMENT)
    Lookup,        // combo box over the lookup list
    LookupNewText, // the same, also accepting a typed text that is not in the list
    Button,        // text with a button that opens a picker (designed card, DLG_)
    Date,          // date only (list-style card)
    DateTime,      // date and time "dd.MM.yyyy HH:mm" (designed card)
    Currency,      // money, 2 decimals
    Quantity,      // a quantity, up to kQuantityDecimals decimals
    Choice,        // one of the column's fixed choices (ColumnSpec::choices)
};

// A quantity is kept to three decimals (1,5 l; 0,001 kg): the database rounds it so where it
// stores it, the editors take no more.
inline constexpr int kQuantityDecimals = 3;

// {KEY}_LKP_{TOKEN}_F_{FIELD}: the column holds the ID of a row of the list sp{TOKEN}Open
// (data source ds{TOKEN}Open) and shows that row's {FIELD}.
struct LookupRef
{
    QString key;
    QString token;
    QString field;
    bool isValid() const { return !token.isEmpty() && !field.isEmpty(); }
    QString datasetName() const { return QStringLiteral("sp") + token + QStringLiteral("Open"); }
    QString dataSourceName() const { return QStringLiteral("ds") + token + QStringLiteral("Open"); }
};

struct ColumnSpec
{
    // False for a name with "_LKP_" that does not parse: such a result column gets no grid
    // column at all (and so travels to no Edit procedure).
    bool valid = true;
    QString name; // upper case
    ColumnKind kind = ColumnKind::Plain;
    bool visible = true; // in the grid: false for ID, PASSWORD and SYS_
    QString caption;     // the name; {KEY} for a lookup; without "DLG_" for a picker
    LookupRef lookup;
    int width = 150;       // in pixels, before the columns are fitted to the grid
    QString displayFormat; // a QDateTime format, or the money pattern kCurrencyPattern
    int tag = 0;           // 1: not directly editable (picker columns)

    // Cards.
    bool system = false;     // ID or SYS_: read-only editor in both kinds of card
    bool cardVisible = true; // false for VIS_: the list-style card hides label and editor
    EditorKind listCardEditor = EditorKind::Text;
    EditorKind designedCardEditor = EditorKind::Text;
    QStringList choices; // of an EditorKind::Choice column, in the order offered
};

// The units of measure a material is counted in (MAT.UNIT, the column UNIT), the first being
// the default.
const QStringList &materialUnits();

ColumnSpec describeColumn(const QString &name, bool isFloat);
inline ColumnSpec describeColumn(const quill::Column &column)
{
    return describeColumn(column.name, column.isFloat());
}
// Steps 1 and 2 of lookup parsing: the parts of a name containing "_LKP_" (the token and
// field are empty when they do not parse).
LookupRef parseLookup(const QString &upperName);

using quill::kDateFormat;
using quill::kDateTimeFormat;
inline constexpr char16_t kCurrencyPattern[] = u"###,##0.00";

using quill::russianLocale;

// Display texts: money with two decimals and thousands grouping, dates as kDateTimeFormat,
// quantities with up to three decimals and no trailing zeros ("1,5", "2", "0,001").
QString formatCurrency(double value);
QString formatQuantity(double value);
// The value to three decimals, as the database keeps a quantity.
double roundQuantity(double value);
QString formatDateTime(const QDateTime &value);
// A value as a column of this kind shows it; lookup columns show the list's text instead
// (the grid model resolves them), check boxes "true" / "false".
QString formatValue(ColumnKind kind, const QVariant &value);
// A typed money text (with or without grouping, "," or "." as decimal mark); a null
// variant for an empty text; an invalid variant when it is no number.
QVariant parseCurrency(const QString &text);

} // namespace quill::ui
