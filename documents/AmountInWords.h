#pragma once

#include <QString>

#include <functional>
#include <stdexcept>

// The money texts of the order documents: the Russian amount in words printed under the
// totals, and the amount with the short currency sign. Free functions without state; the
// currency texts are the main window's, read through currencyTexts() at the moment of use.
namespace quill::documents {

// The three currency texts the main window keeps (and the options window edits).
struct CurrencyTexts
{
    QString sign = QStringLiteral("р.");      // short form, after amounts
    QString roubles = QStringLiteral("руб."); // after the roubles in words
    QString kopecks = QStringLiteral("коп."); // after the kopecks in words
};

// The program's one source of currency texts: the main window installs it; without one the
// defaults above are read. Returns the previous source.
using CurrencySource = std::function<CurrencyTexts()>;
CurrencySource setCurrencySource(CurrencySource source);
CurrencyTexts currencyTexts();

// Gender of a group's units: 1 masculine, anything else feminine (the thousands).
constexpr int kMasculine = 1;
constexpr int kFeminine = 2;

// Position of a digit in its group of three.
enum DigitPosition
{
    Hundreds = 1,
    Tens = 2,
    Units = 3,
    TenPlus = 4, // 10 to 19: ten plus the digit
};

// The word of one digit ("0" to "9") at its position; empty for a zero and for a ten's 1.
QString DigitToWords(const QString &Digit, int Position, int Gender);
// The words of a group of one to three digits, joined by single blanks; empty for zeros.
QString GroupToWords(const QString &G, int Gender);
// The name of group I (1 thousands ... 4 trillions) as its digits G decline it; empty for
// the units group and above trillions.
QString GroupScaleName(int I, const QString &G);
// An amount that cannot be written in words; what() and message() say so in Russian.
class AmountError : public std::range_error
{
public:
    explicit AmountError(const QString &message) : std::range_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Amounts are written in words below this, in absolute value: ten trillion roubles. Up to it a
// double holds every kopeck of the amount exactly (15 significant digits).
constexpr double kAmountInWordsLimit = 1e13;

// "Двенадцать тысяч триста сорок пять руб. 67 коп.": the whole roubles in words (zero reads
// "Ноль"; a group of three zeros above the units is not named; a negative amount begins
// "Минус"), Major, the kopecks as two digits, Minor. The amount is rounded to kopecks; one
// not below kAmountInWordsLimit in absolute value, or not a number, throws AmountError.
QString AmountInWords(const QString &Major, const QString &Minor, double Amount);

// "1417.50 р. ": two decimals (rounded to kopecks by roundMoney), a point, no grouping, a blank, the sign and
// a trailing blank.
QString FormatMoney(double X, const QString &sign);
// The same with the main window's short sign.
QString FormatMoney(double X);

// "10 357,50": the amount rounded to kopecks (roundMoney), as a Russian paper prints it: the
// roubles in groups of three digits joined by no-break spaces, a decimal comma, two digits of
// kopecks; a negative amount starts with "-".
QString AmountText(double X);
// "10 357,50 р.": AmountText, a no-break space and the sign.
QString MoneyText(double X, const QString &sign);

} // namespace quill::documents
