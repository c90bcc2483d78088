#pragma once

// Helpers shared by the tests of the work-order, stock, cash-book and salary procedures.

#include "ProcFixture.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

namespace quill::test {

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
#define QCOMPARE_ROW(actual, expected)                                                                       \
    do {                                                                                                     \
        const QVariantList a_ = (actual);                                                                    \
        const QVariantList e_ = (expected);                                                                  \
        bool same_ = a_.size() == e_.size();                                                                 \
        for (qsizetype i_ = 0; same_ && i_ < a_.size(); ++i_)                                                \
            same_ = quill::test::sameValue(a_[i_], e_[i_]);                                                  \
        QVERIFY2(same_, qPrintable(QStringLiteral("\n got:  ") + quill::test::describe(a_) +                 \
                                   QStringLiteral("\n want: ") + quill::test::describe(e_)));                \
    } while (false)
