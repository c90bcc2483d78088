/*
 * Checks how amounts of money become Russian text: spelled out in words, as a plain figure
 * followed by a currency sign, and as a figure grouped in thousands with a decimal comma. Qt Test
 * fills a table from each slot ending in _data and then runs the slot of the same base name once
 * per row. The tables share their tricky rounding amounts, so the three forms have to agree on the
 * kopecks. The last test replaces the shared source of currency texts and puts the former one
 * back, while the table tests pass their own texts or need none.
 */
#include "AmountInWords.h"
#include "TestMain.h"

#include <QTest>

#include <limits>

using namespace quill::documents;

class TestAmountInWords : public QObject
{
    Q_OBJECT
private slots:
    void amountInWords_data();
    void amountInWords();
    void amountOutOfRangeIsRefused_data();
    void amountOutOfRangeIsRefused();
    void formatMoney_data();
    void formatMoney();
    void amountText_data();
    void amountText();
    void currencyTextsFollowTheirSource();
};

void TestAmountInWords::amountInWords_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("words");
    QTest::newRow("one") << 1.0 << u"Один руб. 00 коп."_qs;
    QTest::newRow("two") << 2.0 << u"Два руб. 00 коп."_qs;
    QTest::newRow("twenty-one") << 21.0 << u"Двадцать один руб. 00 коп."_qs;
    QTest::newRow("hundred-five") << 105.0 << u"Сто пять руб. 00 коп."_qs;
    // Тысяча is feminine, so 1 and 2 before it read "одна" and "две", while the masculine миллион
    // takes "один" and "два". The noun changes too: 1 тысяча, 2 тысячи, 5 тысяч.
    QTest::newRow("thousand") << 1000.0 << u"Одна тысяча руб. 00 коп."_qs;
    QTest::newRow("two-thousand") << 2000.0 << u"Две тысячи руб. 00 коп."_qs;
    QTest::newRow("five-thousand") << 5000.0 << u"Пять тысяч руб. 00 коп."_qs;
    // 11 ends in 1 but takes "тысяч", so the teens must be told apart before the last digit picks
    // the form; compare 21000, which gives "одна тысяча".
    QTest::newRow("eleven-thousand") << 11000.0 << u"Одиннадцать тысяч руб. 00 коп."_qs;
    QTest::newRow("with-kopecks") << 12345.67 << u"Двенадцать тысяч триста сорок пять руб. 67 коп."_qs;
    QTest::newRow("million-and-more")
        << 1234567.0 << u"Один миллион двести тридцать четыре тысячи пятьсот шестьдесят семь руб. 00 коп."_qs;
    QTest::newRow("zero-roubles") << 0.5 << u"Ноль руб. 50 коп."_qs;
    QTest::newRow("zero") << 0.0 << u"Ноль руб. 00 коп."_qs;
    // A group of three zeros adds no word: 1 000 000 names its million and then goes straight to
    // the currency.
    QTest::newRow("zero-thousands-unnamed") << 1000000.0 << u"Один миллион руб. 00 коп."_qs;
    QTest::newRow("milliard") << 1000000000.0 << u"Один миллиард руб. 00 коп."_qs;
    QTest::newRow("largest")
        << 999999999999.99
        << u"Девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов девятьсот девяносто "
           "девять тысяч девятьсот девяносто девять руб. 99 коп."_qs;
    QTest::newRow("teens-in-two-groups") << 11011.0 << u"Одиннадцать тысяч одиннадцать руб. 00 коп."_qs;
    QTest::newRow("feminine-thousands") << 21000.0 << u"Двадцать одна тысяча руб. 00 коп."_qs;
    QTest::newRow("vat-of-an-order") << 675.0 << u"Шестьсот семьдесят пять руб. 00 коп."_qs;
    // The groups are 2, 003 and 040, so leading zeros inside a group are silent. Kopecks stay in
    // figures and keep two digits, 5 being written 05.
    QTest::newRow("two-million-three-thousand")
        << 2003040.05 << u"Два миллиона три тысячи сорок руб. 05 коп."_qs;
    QTest::newRow("negative") << -105.0 << u"Минус сто пять руб. 00 коп."_qs;
    // The rouble part is 0 and cannot carry a sign, so the minus has to come from the amount as a
    // whole.
    QTest::newRow("negative-kopecks-only") << -0.5 << u"Минус ноль руб. 50 коп."_qs;
    QTest::newRow("negative-thousands") << -21000.07 << u"Минус двадцать одна тысяча руб. 07 коп."_qs;
    // Kopecks are rounded half away from zero on the decimal value, as the database does.
    QTest::newRow("tie-away-from-zero") << 0.125 << u"Ноль руб. 13 коп."_qs;
    // The nearest double to 1.005 lies slightly below it, so rounding the binary value would give
    // 1.00. The expected 01 needs the decimal reading 1.005 to be rounded.
    QTest::newRow("stored-below-its-tie") << 1.005 << u"Один руб. 01 коп."_qs;
    QTest::newRow("negative-tie") << -0.125 << u"Минус ноль руб. 13 коп."_qs;
    // The sign is settled after rounding: -0.004 becomes 0.00 and loses its minus, while -0.125
    // becomes -0.13 and keeps it.
    QTest::newRow("negative-rounded-to-nothing") << -0.004 << u"Ноль руб. 00 коп."_qs;
    QTest::newRow("trillions") << 2000000000000.0 << u"Два триллиона руб. 00 коп."_qs;
    QTest::newRow("just-below-the-limit")
        << 9999999999999.99
        << u"Девять триллионов девятьсот девяносто девять миллиардов девятьсот девяносто девять миллионов "
           "девятьсот девяносто девять тысяч девятьсот девяносто девять руб. 99 коп."_qs;
}

void TestAmountInWords::amountOutOfRangeIsRefused_data()
{
    QTest::addColumn<double>("amount");
    // Together with the row 9999999999999.99 above, this pins the limit: ten trillion itself is
    // already refused.
    QTest::newRow("ten-trillion") << 1e13;
    QTest::newRow("quadrillion") << 1e15;
    // Doubles of this size are 0.25 apart, so .78 is held as .75 and the kopecks could not be
    // written truthfully.
    QTest::newRow("quadrillion-and-kopecks") << 1234567890123456.78;
    QTest::newRow("negative-quadrillion") << -1e15;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    // NaN compares false with every number, so a bare "greater than the limit" test would let it
    // through.
    QTest::newRow("not-a-number") << std::numeric_limits<double>::quiet_NaN();
}

// Never a text that reads another amount: the refusal says why, in Russian.
void TestAmountInWords::amountOutOfRangeIsRefused()
{
    QFETCH(double, amount);
    // QFAIL leaves the slot when a text comes back, and shows that text in the failure message.
    try {
        const QString words = AmountInWords(u"руб."_qs, u"коп."_qs, amount);
        QFAIL(qPrintable(u"written: "_qs + words));
    } catch (const AmountError &e) {
        QVERIFY2(e.message().contains(u"нельзя записать прописью"), qPrintable(e.message()));
    }
}

void TestAmountInWords::amountInWords()
{
    QFETCH(double, amount);
    QFETCH(QString, words);
    QCOMPARE(AmountInWords(u"руб."_qs, u"коп."_qs, amount), words);
}

void TestAmountInWords::formatMoney_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<QString>("text");
    // The trailing blank after the sign belongs to the result, and the decimal mark here is a
    // point.
    QTest::newRow("half") << 1417.5 << u"р."_qs << u"1417.50 р. "_qs;
    QTest::newRow("zero") << 0.0 << u"р."_qs << u"0.00 р. "_qs;
    QTest::newRow("no-grouping") << 1234567.891 << u"р."_qs << u"1234567.89 р. "_qs;
    QTest::newRow("rounded-up") << 2.999 << u"руб."_qs << u"3.00 руб. "_qs;
    QTest::newRow("stored-below-its-tie") << 1.005 << u"р."_qs << u"1.01 р. "_qs;
    QTest::newRow("negative-tie") << -0.125 << u"р."_qs << u"-0.13 р. "_qs;
}

void TestAmountInWords::formatMoney()
{
    QFETCH(double, amount);
    QFETCH(QString, sign);
    QFETCH(QString, text);
    QCOMPARE(FormatMoney(amount, sign), text);
}

void TestAmountInWords::amountText_data()
{
    // The blanks of the expected texts stand for no-break spaces.
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");
    QTest::newRow("kopecks") << 0.5 << u"0,50"_qs;
    QTest::newRow("hundreds") << 999.99 << u"999,99"_qs;
    QTest::newRow("thousands") << 10357.5 << u"10 357,50"_qs;
    QTest::newRow("millions") << 1234567.891 << u"1 234 567,89"_qs;
    // Rounding comes before grouping: 999999.999 turns into 1000000.00 and thereby gains a third
    // group.
    QTest::newRow("rounded-up-to-a-group") << 999999.999 << u"1 000 000,00"_qs;
    QTest::newRow("half-kopeck-away-from-zero") << 0.125 << u"0,13"_qs;
    QTest::newRow("negative") << -4500.0 << u"-4 500,00"_qs;
    QTest::newRow("below-half-a-kopeck") << -0.004 << u"0,00"_qs;
}

void TestAmountInWords::amountText()
{
    QFETCH(double, amount);
    QFETCH(QString, text);
    // QCOMPARE is exact, so the blanks typed in the table are swapped for U+00A0 before comparing.
    text.replace(u' ', QChar(0x00A0));
    QCOMPARE(AmountText(amount), text);
    QCOMPARE(MoneyText(amount, u"руб."_qs), text + QChar(0x00A0) + u"руб."_qs);
}

void TestAmountInWords::currencyTextsFollowTheirSource()
{
    QCOMPARE(FormatMoney(5), u"5.00 р. "_qs);
    QString sign = u"$"_qs;
    // The lambda holds sign by reference, so the assignment below changes what the source returns
    // without setting it again. The call hands back the source it replaced.
    const CurrencySource previous = setCurrencySource([&] {
        return CurrencyTexts{sign, u"долл."_qs, u"цент."_qs};
    });
    QCOMPARE(FormatMoney(5), u"5.00 $ "_qs);
    sign = u"€"_qs;
    QCOMPARE(FormatMoney(5), u"5.00 € "_qs); // read at the moment of use
    QCOMPARE(currencyTexts().kopecks, u"цент."_qs);
    setCurrencySource(previous);
    QCOMPARE(currencyTexts().roubles, u"руб."_qs);
}

QUILL_TEST_GUILESS_MAIN(TestAmountInWords)
#include "tst_amountinwords.moc"
