/*
 * Turns typed text into typed values and decides whether two values are equal. Text goes through
 * valueFromText, which picks a reader by field type: numbers pass to parseNumber, date-times are
 * matched against fixed formats, and a text that fails to read comes back unchanged, so the
 * result's type tells a caller whether it worked. Comparison tries null, number, date-time and
 * text in that order, and the first that applies decides. The only shared state is one constant
 * locale, built on first use.
 */
#include "ValueText.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace quill {

namespace {

bool isIntegralType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isUnsignedType(QMetaType type)
{
    const int id = type.id();
    return id == QMetaType::UInt || id == QMetaType::ULongLong || id == QMetaType::UShort;
}

// Two integers of any width and sign, without the rounding a double would bring above 2^53.
bool sameInteger(const QVariant &a, const QVariant &b)
{
    const bool ua = isUnsignedType(a.metaType()), ub = isUnsignedType(b.metaType());
    if (ua && ub)
        return a.toULongLong() == b.toULongLong();
    if (!ua && !ub)
        return a.toLongLong() == b.toLongLong();
    // For mixed signs the signed side must be tested for a negative first: converted straight to
    // unsigned, -1 would become 18446744073709551615 and equal that value.
    const QVariant &s = ua ? b : a, &u = ua ? a : b;
    const qlonglong signedValue = s.toLongLong();
    return signedValue >= 0 && qulonglong(signedValue) == u.toULongLong();
}

} // namespace

const QLocale &russianLocale()
{
    static const QLocale locale = [] {
        QLocale l(QLocale::Russian, QLocale::Russia);
        l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
        return l;
    }();
    return locale;
}

bool isNumericType(QMetaType type)
{
    return isIntegralType(type) || type.id() == QMetaType::Double || type.id() == QMetaType::Float;
}

bool sameValue(const QVariant &a, const QVariant &b, double relativeTolerance)
{
    // Nulls of different types are equal here; this must come first, since a null converts to 0 or
    // an empty text further down.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    // One numeric side is enough, so 5 equals the text "5.0", while the texts "5" and "5.0"
    // differ.
    if (isNumeric(a) || isNumeric(b)) {
        if (isIntegralType(a.metaType()) && isIntegralType(b.metaType()))
            return sameInteger(a, b);
        bool ok1 = false, ok2 = false;
        const double x = a.toDouble(&ok1), y = b.toDouble(&ok2);
        if (!ok1 || !ok2)
            return false;
        // Also settles equal infinities, whose difference is NaN and would fail the tolerance
        // test.
        if (x == y)
            return true;
        // With a tolerance of 1e-9, values near 2000000 may differ by about 0.002, and values
        // below 1 by 1e-9.
        return std::abs(x - y) <= relativeTolerance * std::max({1.0, std::abs(x), std::abs(y)});
    }
    const QMetaType dateTime = QMetaType::fromType<QDateTime>();
    if (a.metaType() == dateTime || b.metaType() == dateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}

QVariant parseNumber(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QVariant(QMetaType::fromType<double>());
    bool ok = false;
    double d = russianLocale().toDouble(t, &ok);
    if (ok)
        return std::isfinite(d) ? QVariant(d) : QVariant();
    // Spaces of any kind as grouping; the last "," or "." is the decimal mark, others group.
    QString plain;
    for (QChar c : t)
        if (!c.isSpace() && c != QChar(0x202F) && c != QChar(0x00A0))
            plain.append(c);
    // In "1,234.50" the comma is at 1 and the point at 5, so mark is 5 and digits becomes
    // "1234.50". Without either sign mark is -1 and matches nothing.
    const qsizetype mark = std::max(plain.lastIndexOf(u','), plain.lastIndexOf(u'.'));
    QString digits;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        if (plain[i] == u',' || plain[i] == u'.') {
            if (i == mark)
                digits.append(u'.');
        } else {
            digits.append(plain[i]);
        }
    }
    d = digits.toDouble(&ok);
    return ok && std::isfinite(d) ? QVariant(d) : QVariant();
}

QVariant valueFromText(const QString &text, QMetaType fieldType)
{
    if (text.isEmpty())
        return nullValue(fieldType);
    if (isNumericType(fieldType)) {
        const QVariant number = parseNumber(text);
        // A text of spaces only lands here as a null double and is returned as text, not as NULL.
        if (!number.isValid() || number.isNull())
            return text;
        const double d = number.toDouble();
        switch (fieldType.id()) {
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::UInt:
        case QMetaType::UShort:
            // The range is checked before the cast, because converting a double that does not fit
            // an int is undefined.
            if (d == std::trunc(d) && d >= INT32_MIN && d <= INT32_MAX)
                return int(d);
            return text;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            // The upper bound is exclusive: 2^63 is exact as a double but one above the largest
            // qlonglong.
            if (d == std::trunc(d) && d >= -0x1p63 && d < 0x1p63)
                return qlonglong(d);
            return text;
        default:
            return number;
        }
    }
    if (fieldType == QMetaType::fromType<QDateTime>()) {
        // The whole text must match, so "17.12.2026" fails the first format and reads as midnight
        // by the second.
        for (const char16_t *format : {kDateTimeFormat, kDateFormat}) {
            const QDateTime dt = QDateTime::fromString(text.trimmed(), QString::fromUtf16(format));
            if (dt.isValid())
                return dt;
        }
        return text;
    }
    return text;
}

} // namespace quill
