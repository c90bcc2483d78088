#pragma once

#include "Statement.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

// What a typed value must be before a card or an in-place edit sends it to the database.
// Two sources, both decided here and nowhere else:
// - the column's metadata: a text holds at most maxChars() characters, a number only digits
//   with one decimal mark and no more than its type stores exactly;
// - the column's meaning, which the type does not tell: a per cent, a quantity, a list's
//   name. That comes from one table keyed by the result column's name (and, for names that
//   mean different things in different lists, the data module's dataset name).
namespace quill::ui {

enum class ValueRule
{
    None,
    Percent,     // 0 to 100
    Positive,    // greater than 0 (quantities and hours of order lines)
    NonNegative, // 0 or more (prices and costs)
    Name,        // a reference list's name: not empty
};

ValueRule valueRule(QStringView datasetName, QStringView columnName);

// Two columns of one list where the first may not exceed the second (a range's bounds).
struct RangeRule
{
    QString lower;
    QString upper;
};
QList<RangeRule> rangeRules(QStringView datasetName);

// Characters a text column holds: its length in bytes over the bytes one character of its
// character set may take. 0 when the column is not text.
int maxChars(const quill::Column &column);
bool isNumberColumn(const quill::Column &column);

// Sets the limits of an editor of the column: the length of a text, a validator for a
// number (digits, a sign in front, one "," or "." as the decimal mark, two decimals for a
// floating type, three for a quantity). A keystroke the editor refuses shows a hint naming the field,
// caption() read at that moment. A sign or a fraction the column may not hold is not refused as a keystroke
// (the editor would silently keep "5" of "-5", or "125" of "12,5"): the text stays as typed and valueRefusal
// refuses it, naming the field.
void applyInputRules(QWidget *editor, const quill::Column &column, ValueRule rule,
                     std::function<QString()> caption);

// Why the value cannot be stored in the column, naming the field ("Поле «…»: …"); empty
// when it can. A null value passes, except for a Name.
QString valueRefusal(const quill::Column &column, ValueRule rule, const QString &caption,
                     const QVariant &value);
// The same for a range whose lower bound exceeds its upper one; empty when either is null.
QString rangeRefusal(const QString &lowerCaption, const QVariant &lower, const QString &upperCaption,
                     const QVariant &upper);

} // namespace quill::ui
