/*
 * Runs roundMoney() over a table of amounts with their expected results, then over NaN and
 * infinity, which have to come back as they are. The table covers both signs, ties, near ties,
 * carries and very large amounts.
 */
#include "Money.h"
#include "TestMain.h"

#include <QTest>

#include <limits>

using quill::roundMoney;

// Money is rounded to kopecks half away from zero on the decimal value the double stands for.
class TestMoney : public QObject
{
    Q_OBJECT
private slots:
    void roundsHalfAwayFromZero_data();
    void roundsHalfAwayFromZero();
    void keepsWhatIsNotANumber();
};
void TestMoney::roundsHalfAwayFromZero_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rounded");
    // The nearest double to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00.
    QTest::newRow("1.005 stored below its tie") << 1.005 << 1.01;
    QTest::newRow("0.125 an exact tie") << 0.125 << 0.13;
    QTest::newRow("-0.125 away from zero") << -0.125 << -0.13;
    QTest::newRow("2.675") << 2.675 << 2.68;
    QTest::newRow("1.255") << 1.255 << 1.26;
    QTest::newRow("0.285") << 0.285 << 0.29;
    QTest::newRow("-2.675") << -2.675 << -2.68;
    QTest::newRow("1.0049 below the tie") << 1.0049 << 1.0;
    // This is 1e-14 short of the tie, many times the spacing of doubles near 1, so it counts as a
    // different decimal and goes down.
    QTest::newRow("1.00499999999999 just below") << 1.00499999999999 << 1.0;
    QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 0.3;
    QTest::newRow("carry into roubles 9.995") << 9.995 << 10.0;
    QTest::newRow("carry 999999.995") << 999999.995 << 1000000.0;
    QTest::newRow("1234567.895") << 1234567.895 << 1234567.9;
    QTest::newRow("99999999.995") << 99999999.995 << 100000000.0;
    QTest::newRow("a milliard and a half kopeck") << 999999999.995 << 1000000000.0;
    QTest::newRow("the last kopeck below the limit") << 99999999999.994 << 99999999999.99;
    QTest::newRow("whole kopecks stay") << 1417.5 << 1417.5;
    QTest::newRow("zero") << 0.0 << 0.0;
    // Rounding would turn .125 into .13; an amount this large is expected back unchanged.
    QTest::newRow("beyond the kopecks a double holds") << 1e11 + 0.125 << 1e11 + 0.125;
    QTest::newRow("-0.004 to zero") << -0.004 << 0.0;
    QTest::newRow("-0.005 away from zero") << -0.005 << -0.01;
    QTest::newRow("VAT of 1080 at 20/120") << 1080.0 * 20 / 120 << 180.0;
    // The quotient is about 255.6148, so it goes down to 255.61.
    QTest::newRow("VAT of 1417.5 at 22/122") << 1417.5 * 22 / 122 << 255.61;
}

void TestMoney::roundsHalfAwayFromZero()
{
    QFETCH(double, amount);
    QFETCH(double, rounded);
    QCOMPARE(roundMoney(amount), rounded);
}

void TestMoney::keepsWhatIsNotANumber()
{
    // NaN is unequal even to itself, so it is tested with isnan() instead of a comparison.
    QVERIFY(std::isnan(roundMoney(std::numeric_limits<double>::quiet_NaN())));
    QCOMPARE(roundMoney(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
}

QUILL_TEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
