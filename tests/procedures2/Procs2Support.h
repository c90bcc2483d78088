#pragma once

// Helpers shared by the tests of the work-order, stock, cash-book and salary procedures.

#include "ProcFixture.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <cmath>

namespace quill::test {

// Values compare as a card would show them: NULL with NULL, numbers as numbers (to the
// precision of the engine's 32-bit FLOAT), dates as dates, texts as texts.
inline bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const auto numeric = [](const QVariant &v) {
        const int id = v.metaType().id();
        return id == QMetaType::Int || id == QMetaType::Double || id == QMetaType::LongLong || id == QMetaType::Float;
    };
    if (numeric(a) && numeric(b))
        return std::abs(a.toDouble() - b.toDouble()) <= 1e-6 * std::max(1.0, std::abs(b.toDouble())) + 1e-3;
    if (a.metaType().id() == QMetaType::QDateTime || b.metaType().id() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toString() == b.toString();
}

inline QString describe(const QVariantList &row)
{
    QStringList out;
    for (const QVariant &v : row)
        out.append(v.isNull() ? QStringLiteral("NULL") : v.toString());
    return out.join(QStringLiteral(" | "));
}

// "?, ?, ..." for n parameters.
inline QString marks(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(QStringLiteral("?"));
    return out.join(QStringLiteral(", "));
}

inline QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace quill::test

// Compares two rows value by value with sameValue, naming both on a mismatch.
#define QCOMPARE_ROW(actual, expected)                                                                        \
    do {                                                                                                       \
        const QVariantList a_ = (actual);                                                                      \
        const QVariantList e_ = (expected);                                                                    \
        bool same_ = a_.size() == e_.size();                                                                   \
        for (qsizetype i_ = 0; same_ && i_ < a_.size(); ++i_)                                                  \
            same_ = quill::test::sameValue(a_[i_], e_[i_]);                                                    \
        QVERIFY2(same_, qPrintable(QStringLiteral("\n got:  ") + quill::test::describe(a_) +                  \
                                   QStringLiteral("\n want: ") + quill::test::describe(e_)));                  \
    } while (false)
