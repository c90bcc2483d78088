/*
 * Turns money amounts into Russian words and into digit texts for printed documents. AmountInWords
 * rounds to whole kopecks, cuts the roubles into groups of three digits from the right, has
 * GroupToWords and GroupScaleName word each group, and puts the result in front of the words
 * gathered so far. GroupToWords takes its words digit by digit from DigitToWords and the table
 * behind it. The one piece of state is the installed currency source; here only the FormatMoney
 * without a sign argument reads it.
 */
#include "AmountInWords.h"

#include "Money.h"

#include <QStringList>

#include <cmath>
#include <utility>

namespace quill::documents {

namespace {

CurrencySource &source()
{
    // Built on the first call, so a source can be installed however early in start-up. It is
    // returned by reference because setCurrencySource replaces it in place.
    static CurrencySource s;
    return s;
}

struct DigitWords
{
    const char16_t *hundreds, *tens, *unitsMasculine, *unitsFeminine, *tenPlus;
};

// Indexed by the digit's value. The tens entry of 1 is empty because a group ending in 10 to 19
// takes the tenPlus word of its last digit instead; that is why 0 has "десять" there.
const DigitWords kDigits[10] = {
    {u"", u"", u"", u"", u"десять"},
    {u"сто", u"", u"один", u"одна", u"одиннадцать"},
    {u"двести", u"двадцать", u"два", u"две", u"двенадцать"},
    {u"триста", u"тридцать", u"три", u"три", u"тринадцать"},
    {u"четыреста", u"сорок", u"четыре", u"четыре", u"четырнадцать"},
    {u"пятьсот", u"пятьдесят", u"пять", u"пять", u"пятнадцать"},
    {u"шестьсот", u"шестьдесят", u"шесть", u"шесть", u"шестнадцать"},
    {u"семьсот", u"семьдесят", u"семь", u"семь", u"семнадцать"},
    {u"восемьсот", u"восемьдесят", u"восемь", u"восемь", u"восемнадцать"},
    {u"девятьсот", u"девяносто", u"девять", u"девять", u"девятнадцать"},
};

// Group names by index: last digit 1, last digit 2 to 4, otherwise (and 10 to 19).
const char16_t *const kScales[5][3] = {
    {u"", u"", u""},
    {u"тысяча", u"тысячи", u"тысяч"},
    {u"миллион", u"миллиона", u"миллионов"},
    {u"миллиард", u"миллиарда", u"миллиардов"},
    {u"триллион", u"триллиона", u"триллионов"},
};

// Whether the group's last two digits form 10 to 19.
bool endsInTeen(const QString &g)
{
    // The size is checked first because a one-digit group has no tens digit: "1" is no teen, "11"
    // and "112" are.
    return g.size() >= 2 && g.at(g.size() - 2) == u'1';
}

// Joins the non-empty parts by single blanks.
QString joined(std::initializer_list<QString> parts)
{
    QStringList out;
    for (const QString &p : parts)
        if (!p.isEmpty())
            out.append(p);
    return out.join(u' ');
}

} // namespace

CurrencySource setCurrencySource(CurrencySource s)
{
    // An empty function is accepted and brings the default texts back.
    return std::exchange(source(), std::move(s));
}

CurrencyTexts currencyTexts()
{
    return source() ? source()() : CurrencyTexts{};
}

QString DigitToWords(const QString &Digit, int Position, int Gender)
{
    if (Digit.size() != 1 || !Digit.at(0).isDigit())
        return {};
    const DigitWords &w = kDigits[Digit.at(0).digitValue()];
    switch (Position) {
    case Hundreds:
        return QString::fromUtf16(w.hundreds);
    case Tens:
        return QString::fromUtf16(w.tens);
    case Units:
        // Gender matters only for 1 and 2: "две тысячи" but "два миллиона".
        return QString::fromUtf16(Gender == kMasculine ? w.unitsMasculine : w.unitsFeminine);
    case TenPlus:
        return QString::fromUtf16(w.tenPlus);
    default:
        return {};
    }
}

QString GroupToWords(const QString &G, int Gender)
{
    const qsizetype n = G.size();
    // Teens go first: "112" gives "сто" and, from its last digit, "двенадцать". Taken digit by
    // digit it would read "сто два".
    if (endsInTeen(G))
        return joined({n == 3 ? DigitToWords(G.mid(0, 1), Hundreds, Gender) : QString(),
                       DigitToWords(G.mid(n - 1, 1), TenPlus, Gender)});
    QStringList words;
    for (qsizetype i = 0; i < n; ++i) {
        // Counted from the right end, so that short groups line up too: in "45" the 4 gets 3 - 1 =
        // 2 (Tens) and the 5 gets 3 (Units).
        const int position = int(Units - (n - 1 - i));
        const QString w = DigitToWords(G.mid(i, 1), position, Gender);
        if (!w.isEmpty())
            words.append(w);
    }
    return words.join(u' ');
}

// A group of zeros gets a name here as well ("000" gives "тысяч"), so the caller has to leave such
// groups out.
QString GroupScaleName(int I, const QString &G)
{
    if (I < 1 || I > 4 || G.isEmpty())
        return {};
    // 11 to 14 end in 1 to 4 yet take the third form ("одиннадцать тысяч"), so this test must
    // precede those on the last digit.
    if (endsInTeen(G))
        return QString::fromUtf16(kScales[I][2]);
    const int last = G.back().digitValue();
    if (last == 1)
        return QString::fromUtf16(kScales[I][0]);
    if (last >= 2 && last <= 4)
        return QString::fromUtf16(kScales[I][1]);
    return QString::fromUtf16(kScales[I][2]);
}

// The limit test is a negated "less than" so that NaN, which fails every such comparison, throws
// too.
QString AmountInWords(const QString &Major, const QString &Minor, double Amount)
{
    // Beyond the limit a double no longer holds every kopeck, and the group names end.
    if (!(std::fabs(Amount) < kAmountInWordsLimit))
        throw AmountError(QStringLiteral("Сумму %1 нельзя записать прописью: допустимы суммы меньше "
                                         "десяти триллионов (по модулю).")
                              .arg(QString::number(Amount, 'f', 2)));
    // From here on the sum is a whole number of kopecks. llround absorbs the binary error of the
    // multiplication, which a plain cast could turn into a kopeck less.
    const qint64 kopecksTotal = std::llround(roundMoney(Amount) * 100);
    const qint64 whole = kopecksTotal < 0 ? -kopecksTotal : kopecksTotal;
    QString r = QString::number(whole / 100);
    const QString k = QStringLiteral("%1").arg(whole % 100, 2, 10, QChar(u'0'));

    QString words;
    int i = 0;
    // 1234567 yields "567", "234" and "1" with i = 0, 1 and 2. Zero roubles still give one pass,
    // over "0".
    while (!r.isEmpty()) {
        const QString g = r.right(3);
        r.chop(g.size());
        const QString w = GroupToWords(g, i == 1 ? kFeminine : kMasculine);
        // A group of zeros above the units has no words and is not named either.
        const QString name = w.isEmpty() ? QString() : GroupScaleName(i, g);
        words = joined({w, name, words});
        ++i;
    }
    // Less than a rouble leaves no words: 0.45 reads "Ноль руб. 45 коп.".
    if (words.isEmpty())
        words = QStringLiteral("ноль");
    // The sign is taken after rounding, so an amount that rounds to zero gets no "минус".
    if (kopecksTotal < 0)
        words = QStringLiteral("минус ") + words;
    QString result = words + u' ' + Major + u' ' + k + u' ' + Minor;
    result[0] = result.at(0).toUpper();
    return result;
}

QString FormatMoney(double X, const QString &sign)
{
    return QString::number(roundMoney(X), 'f', 2) + u' ' + sign + u' ';
}

QString FormatMoney(double X)
{
    return FormatMoney(X, currencyTexts().sign);
}

QString AmountText(double X)
{
    constexpr QChar kNoBreakSpace(0x00A0);
    const double rounded = roundMoney(X);
    const QString digits = QString::number(std::fabs(rounded), 'f', 2);
    const qsizetype point = digits.indexOf(u'.');
    QString text;
    for (qsizetype i = 0; i < point; ++i) {
        // A space goes wherever a multiple of three digits remains before the point: in "10357.50"
        // point is 5, so it precedes the digit at i = 2, giving "10 357".
        if (i > 0 && (point - i) % 3 == 0)
            text += kNoBreakSpace;
        text += digits.at(i);
    }
    text += u',' + digits.mid(point + 1);
    return rounded < 0 ? u'-' + text : text;
}

QString MoneyText(double X, const QString &sign)
{
    return AmountText(X) + QChar(0x00A0) + sign;
}

} // namespace quill::documents
