#pragma once

#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QVariant>

// Values as the data layer hands them out (QVariant of int, qlonglong, double, QString,
// QDateTime, ...) against the texts people type: the one place that decides what a typed
// text means for a field and when two values are the same.
namespace quill {

// Numbers, money and dates are shown and read in the Russian form whatever the system's
// locale ("3 000,00", "17.12.2026"), so the program and its tests agree everywhere.
const QLocale &russianLocale();

// Texts of date-time and date fields.
inline constexpr char16_t kDateTimeFormat[] = u"dd.MM.yyyy HH:mm";
inline constexpr char16_t kDateFormat[] = u"dd.MM.yyyy";

// Integer and floating types, of any width and sign; bool is not a number here.
bool isNumericType(QMetaType type);
inline bool isNumeric(const QVariant &v)
{
    return isNumericType(v.metaType());
}

// The NULL of a field's type (an untyped NULL when the type is unknown).
inline QVariant nullValue(QMetaType type)
{
    return type.isValid() ? QVariant(type) : QVariant();
}

// NULL equals only NULL; numbers compare as numbers (integers exactly, others within
// relativeTolerance of the larger magnitude, counted from 1), also against a text that reads
// as a number in the C form; a date-time against a date-time; anything else as text.
bool sameValue(const QVariant &a, const QVariant &b, double relativeTolerance = 0.0);

// A typed number in the Russian or the C form ("3 000,50", "3000.50", with any spaces as
// grouping; the last "," or "." is the decimal mark, the others group). A null double for a
// blank text, an invalid variant when it is no finite number ("nan", "inf", "1e400").
QVariant parseNumber(const QString &text);

// A typed text as a value of the field's type, when it reads as one (integers must be whole
// and int fields within 32 bits; date-times as kDateTimeFormat or kDateFormat), else the
// text itself, for the database to accept or refuse. An empty text is the type's NULL.
QVariant valueFromText(const QString &text, QMetaType fieldType);

} // namespace quill
