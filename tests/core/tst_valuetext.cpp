/*
 * Checks the helpers that classify, compare and parse QVariant values, using tables of inputs and
 * expected results. They work on their arguments alone, so the rows need no database and no order.
 * Numbers are read in both Russian and C notation. The two parsers differ on bad input:
 * parseNumber() returns an invalid QVariant, while valueFromText() hands the text back unchanged.
 */
#include "TestMain.h"
#include "ValueText.h"

#include <QDateTime>
#include <QTest>

#include <limits>

using quill::parseNumber;
using quill::sameValue;
using quill::valueFromText;

class TestValueText : public QObject
{
    Q_OBJECT
private slots:
    void numericTypes_data();
    void numericTypes();
    void sameValues_data();
    void sameValues();
    void parsesNumbers_data();
    void parsesNumbers();
    void valuesFromText_data();
    void valuesFromText();
};

// Bool is expected to be non-numeric although it converts to a number, and a default QMetaType,
// which names no type, must be accepted and give false.
void TestValueText::numericTypes_data()
{
    QTest::addColumn<QMetaType>("type");
    QTest::addColumn<bool>("numeric");
    QTest::newRow("int") << QMetaType::fromType<int>() << true;
    QTest::newRow("short") << QMetaType::fromType<short>() << true;
    QTest::newRow("ushort") << QMetaType::fromType<ushort>() << true;
    QTest::newRow("uint") << QMetaType::fromType<uint>() << true;
    QTest::newRow("longlong") << QMetaType::fromType<qlonglong>() << true;
    QTest::newRow("ulonglong") << QMetaType::fromType<qulonglong>() << true;
    QTest::newRow("double") << QMetaType::fromType<double>() << true;
    QTest::newRow("float") << QMetaType::fromType<float>() << true;
    QTest::newRow("bool") << QMetaType::fromType<bool>() << false;
    QTest::newRow("string") << QMetaType::fromType<QString>() << false;
    QTest::newRow("datetime") << QMetaType::fromType<QDateTime>() << false;
    QTest::newRow("invalid") << QMetaType() << false;
}

void TestValueText::numericTypes()
{
    QFETCH(QMetaType, type);
    QFETCH(bool, numeric);
    QCOMPARE(quill::isNumericType(type), numeric);
}

void TestValueText::sameValues_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<double>("tolerance");
    QTest::addColumn<bool>("same");

    // These two are null but still have a type, unlike a plain QVariant(), which is invalid.
    const QVariant nullInt(QMetaType::fromType<int>());
    const QVariant nullText(QMetaType::fromType<QString>());
    const QDateTime noon(QDate(2026, 12, 17), QTime(12, 0));
    // 2^53 + 1 is the first positive integer a double cannot hold. It rounds to 2^53, which is big
    // - 1, so comparing the pair as doubles would wrongly call them the same.
    const qlonglong big = (qlonglong(1) << 53) + 1;

    QTest::newRow("null-null-of-other-types") << nullInt << nullText << 0.0 << true;
    QTest::newRow("null-zero") << nullInt << QVariant(0) << 0.0 << false;
    // In Qt 6 a QVariant built from a null QString is not itself null, so this row compares two
    // empty texts.
    QTest::newRow("null-text-empty-text")
        << QVariant(QString()) << QVariant(QStringLiteral("")) << 0.0 << true;
    QTest::newRow("zero-null") << QVariant(0) << QVariant() << 0.0 << false;
    QTest::newRow("int-longlong") << QVariant(7) << QVariant(qlonglong(7)) << 0.0 << true;
    QTest::newRow("int-double") << QVariant(7) << QVariant(7.0) << 0.0 << true;
    QTest::newRow("short-uint") << QVariant::fromValue(short(3)) << QVariant(3u) << 0.0 << true;
    QTest::newRow("int-other") << QVariant(7) << QVariant(8) << 0.0 << false;
    QTest::newRow("big-integers-exact") << QVariant(big) << QVariant(big - 1) << 0.0 << false;
    // Both operands have the same 64 bits. A plain C++ comparison would convert -1 to unsigned and
    // find them equal, so the sign has to be considered first.
    QTest::newRow("negative-vs-unsigned")
        << QVariant(qlonglong(-1)) << QVariant(~qulonglong(0)) << 0.0 << false;
    QTest::newRow("ulonglong-longlong") << QVariant(qulonglong(42)) << QVariant(qlonglong(42)) << 0.0 << true;
    // Text is read as a number when the other side is one. Two texts are compared as they stand,
    // which is why "05" and "5" differ in the last row.
    QTest::newRow("number-numeric-text") << QVariant(5) << QVariant(QStringLiteral("5.0")) << 0.0 << true;
    QTest::newRow("numeric-text-number") << QVariant(QStringLiteral("2.5")) << QVariant(2.5) << 0.0 << true;
    QTest::newRow("number-word") << QVariant(5) << QVariant(QStringLiteral("пять")) << 0.0 << false;
    QTest::newRow("number-datetime") << QVariant(5) << QVariant(noon) << 0.0 << false;
    QTest::newRow("kopeck-off-exact") << QVariant(1000.0) << QVariant(1000.01) << 0.0 << false;
    // The values are 0.01 apart, or 1e-5 relative to 1000, and both are far above the tolerance.
    QTest::newRow("kopeck-off-tolerant") << QVariant(1000.0) << QVariant(1000.01) << 1e-9 << false;
    // In binary 0.1 + 0.2 misses 0.3 by about 5.6e-17, which the tolerance absorbs and the exact
    // comparison in the next row does not.
    QTest::newRow("rounding-noise-tolerant") << QVariant(0.1 + 0.2) << QVariant(0.3) << 1e-9 << true;
    QTest::newRow("rounding-noise-exact") << QVariant(0.1 + 0.2) << QVariant(0.3) << 0.0 << false;
    QTest::newRow("datetime-same") << QVariant(noon) << QVariant(noon) << 0.0 << true;
    QTest::newRow("datetime-millisecond-apart")
        << QVariant(noon) << QVariant(noon.addMSecs(1)) << 0.0 << false;
    QTest::newRow("datetime-iso-text")
        << QVariant(noon) << QVariant(QStringLiteral("2026-12-17T12:00:00")) << 0.0 << true;
    // A date without a time equals the start of that day.
    QTest::newRow("datetime-date-midnight")
        << QVariant(noon.date().startOfDay()) << QVariant(noon.date()) << 0.0 << true;
    QTest::newRow("text-same") << QVariant(QStringLiteral("Ёлка")) << QVariant(QStringLiteral("Ёлка")) << 0.0
                               << true;
    QTest::newRow("text-case") << QVariant(QStringLiteral("ёлка")) << QVariant(QStringLiteral("Ёлка")) << 0.0
                               << false;
    QTest::newRow("texts-are-not-numbers")
        << QVariant(QStringLiteral("05")) << QVariant(QStringLiteral("5")) << 0.0 << false;
}

void TestValueText::sameValues()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(double, tolerance);
    QFETCH(bool, same);
    QCOMPARE(sameValue(a, b, tolerance), same);
    // The swapped call checks symmetry, so most pairs need only one row in the table.
    QCOMPARE(sameValue(b, a, tolerance), same);
}

// There are three outcomes to tell apart: a double, a null double for blank text, and an invalid
// QVariant for text that is not a number.
void TestValueText::parsesNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");
    const QVariant none;
    const QVariant nullDouble(QMetaType::fromType<double>());
    QTest::newRow("russian") << QStringLiteral("3000,50") << QVariant(3000.5);
    QTest::newRow("c-form") << QStringLiteral("3000.50") << QVariant(3000.5);
    QTest::newRow("grouped-space") << QStringLiteral("3 000,50") << QVariant(3000.5);
    QTest::newRow("grouped-nbsp") << QStringLiteral("3\u00A0000,50") << QVariant(3000.5);
    QTest::newRow("grouped-narrow-nbsp") << QStringLiteral("1\u202F234\u202F567") << QVariant(1234567.0);
    // With both marks present the last one is the decimal mark and the repeated one only groups
    // digits. The next row has the roles swapped.
    QTest::newRow("grouped-dots") << QStringLiteral("1.234.567,5") << QVariant(1234567.5);
    QTest::newRow("grouped-commas") << QStringLiteral("1,234,567.5") << QVariant(1234567.5);
    QTest::newRow("negative") << QStringLiteral("-12,5") << QVariant(-12.5);
    QTest::newRow("surrounding-spaces") << QStringLiteral("  42  ") << QVariant(42.0);
    QTest::newRow("blank-is-null") << QStringLiteral("   ") << nullDouble;
    QTest::newRow("empty-is-null") << QString() << nullDouble;
    QTest::newRow("word") << QStringLiteral("сто") << none;
    QTest::newRow("trailing-word") << QStringLiteral("12 руб") << none;
    // A minus is accepted in front of the number but not between digits.
    QTest::newRow("two-minus") << QStringLiteral("1-2") << none;
    QTest::newRow("exponent") << QStringLiteral("1,5e3") << QVariant(1500.0);
    QTest::newRow("not-a-number") << QStringLiteral("nan") << none;
    QTest::newRow("infinity") << QStringLiteral("-inf") << none;
    // The largest double is about 1.8e308, so this would overflow to infinity.
    QTest::newRow("beyond-double") << QStringLiteral("1e400") << none;
}

void TestValueText::parsesNumbers()
{
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    const QVariant got = parseNumber(text);
    QCOMPARE(got.isValid(), expected.isValid());
    // An invalid QVariant also reports isNull(), so both checks are needed to tell blank text from
    // unreadable text.
    QCOMPARE(got.isNull(), expected.isNull());
    if (expected.isValid() && !expected.isNull()) {
        QCOMPARE(got.metaType(), QMetaType::fromType<double>());
        QCOMPARE(got.toDouble(), expected.toDouble());
    }
}

// Text that does not fit the field type must come back as the same string, with its spaces, so
// that nothing typed is lost or rounded.
void TestValueText::valuesFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QMetaType>("fieldType");
    QTest::addColumn<QVariant>("expected");

    const QMetaType intType = QMetaType::fromType<int>();
    const QMetaType bigType = QMetaType::fromType<qlonglong>();
    const QMetaType doubleType = QMetaType::fromType<double>();
    const QMetaType textType = QMetaType::fromType<QString>();
    const QMetaType dateTimeType = QMetaType::fromType<QDateTime>();
    const auto text = [](const char16_t *s) { return QVariant(QString::fromUtf16(s)); };

    QTest::newRow("int") << QStringLiteral("1 200") << intType << QVariant(1200);
    // Rounding to 12 or 13 would change the value, so a fraction is not accepted for an integer
    // field.
    QTest::newRow("int-fraction-stays-text") << QStringLiteral("12,5") << intType << text(u"12,5");
    // The largest 32-bit int is 2147483647. The same text fits the qlonglong field below and
    // becomes a number there.
    QTest::newRow("int-beyond-32-bits-stays-text")
        << QStringLiteral("3000000000") << intType << text(u"3000000000");
    QTest::newRow("int-word-stays-text") << QStringLiteral("много") << intType << text(u"много");
    // Only empty text becomes null here. A single space stays text, whereas parseNumber() treats
    // blank text as null.
    QTest::newRow("int-blank-stays-text") << QStringLiteral(" ") << intType << text(u" ");
    QTest::newRow("bigint") << QStringLiteral("3000000000") << bigType << QVariant(qlonglong(3000000000LL));
    QTest::newRow("bigint-fraction-stays-text") << QStringLiteral("1.5") << bigType << text(u"1.5");
    // This is a valid double but lies beyond the 64-bit limit of about 9.2e18, so the range must
    // be checked before converting.
    QTest::newRow("bigint-beyond-64-bits-stays-text") << QStringLiteral("1e30") << bigType << text(u"1e30");
    QTest::newRow("double-russian") << QStringLiteral("1 500,25") << doubleType << QVariant(1500.25);
    QTest::newRow("double-c-form") << QStringLiteral("1500.25") << doubleType << QVariant(1500.25);
    QTest::newRow("double-infinity-stays-text") << QStringLiteral("inf") << doubleType << text(u"inf");
    QTest::newRow("datetime") << QStringLiteral("17.12.2026 09:05") << dateTimeType
                              << QVariant(QDateTime(QDate(2026, 12, 17), QTime(9, 5)));
    // Spaces around the date are ignored and the missing time becomes midnight.
    QTest::newRow("date-only") << QStringLiteral(" 17.12.2026 ") << dateTimeType
                               << QVariant(QDateTime(QDate(2026, 12, 17), QTime(0, 0)));
    QTest::newRow("datetime-unreadable-stays-text")
        << QStringLiteral("17/12/2026") << dateTimeType << text(u"17/12/2026");
    QTest::newRow("text") << QStringLiteral("12") << textType << text(u"12");
    // The null keeps the field's type, so it differs from the invalid QVariant expected when the
    // field has no type.
    QTest::newRow("empty-int-is-typed-null") << QString() << intType << QVariant(intType);
    QTest::newRow("empty-datetime-is-typed-null") << QString() << dateTimeType << QVariant(dateTimeType);
    QTest::newRow("empty-untyped-is-null") << QString() << QMetaType() << QVariant();
}

void TestValueText::valuesFromText()
{
    QFETCH(QString, text);
    QFETCH(QMetaType, fieldType);
    QFETCH(QVariant, expected);
    const QVariant got = valueFromText(text, fieldType);
    // QVariant compares numbers of different types by value, so an int and a double of 1200 would
    // pass the last check. The type is therefore compared separately.
    QCOMPARE(got.metaType(), expected.metaType());
    QCOMPARE(got.isNull(), expected.isNull());
    QCOMPARE(got, expected);
}

QUILL_TEST_GUILESS_MAIN(TestValueText)
#include "tst_valuetext.moc"
