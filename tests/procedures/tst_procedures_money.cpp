// Money rounded to kopecks in the database: MONEY_ROUND gives what the program's own
// quill::roundMoney gives for the same double, on a table of hard cases and on a seeded
// sweep of half-kopeck ties and of price × quantity products; and a line whose VAT lands on a
// tie gets the kopeck the program computes.

#include "Money.h"
#include "ProcFixture.h"
#include "TestMain.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <random>

using namespace Qt::StringLiterals;
using quill::test::at;
using quill::test::nulls;
using quill::test::ProcDb;

namespace {

// The same double, bit for bit (-0.0 and 0.0 are told apart).
bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

QString describe(double x)
{
    return QString::number(x, 'g', 17);
}

} // namespace

class TestMoney : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_db = std::make_unique<ProcDb>(); }
    void cleanupTestCase() { m_db.reset(); }
    void databaseRoundsAsTheProgram_data();
    void databaseRoundsAsTheProgram();
    void sweepAgrees_data();
    void sweepAgrees();
    void lineVatOnATie_data();
    void lineVatOnATie();

private:
    double databaseRound(double x)
    {
        return m_db->scalar(u"select MONEY_ROUND(cast(? as double precision)) from RDB$DATABASE"_s, {x})
            .toDouble();
    }

    std::unique_ptr<ProcDb> m_db;
};

void TestMoney::databaseRoundsAsTheProgram_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("kopecks"); // the decimal value rounded half away from zero
    // Decimal ties stored just below or above the half.
    QTest::newRow("1.005") << 1.005 << 1.01;
    QTest::newRow("0.125") << 0.125 << 0.13;
    QTest::newRow("-0.125") << -0.125 << -0.13;
    QTest::newRow("9.995") << 9.995 << 10.0;
    QTest::newRow("2.675") << 2.675 << 2.68;
    QTest::newRow("-2.675") << -2.675 << -2.68;
    QTest::newRow("1.015") << 1.015 << 1.02;
    QTest::newRow("99999999.995") << 99999999.995 << 100000000.0;
    QTest::newRow("9078872.165-stored-below") << 9078872.1649999991 << 9078872.17;
    QTest::newRow("ten-million-and-half-kopeck") << 10000000.005 << 10000000.01;
    // Not ties: below a half stays below, whatever the digits.
    QTest::newRow("1.00499999999999") << 1.00499999999999 << 1.0;
    QTest::newRow("1.0049") << 1.0049 << 1.0;
    QTest::newRow("-0.004-to-zero") << -0.004 << 0.0;
    QTest::newRow("-0.005") << -0.005 << -0.01;
    QTest::newRow("0.001") << 0.001 << 0.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("whole-kopecks") << 12345678.91 << 12345678.91;
    QTest::newRow("third") << 200.0 / 3 << 66.67;
    // The last amounts rounded, and the first ones left as they are (1e13 kopecks).
    QTest::newRow("below-the-limit") << 99999999999.985 << 99999999999.99;
    QTest::newRow("at-the-limit") << 1e11 << 1e11;
    QTest::newRow("beyond-the-limit") << 123456789012.345 << 123456789012.345;
    QTest::newRow("negative-beyond-the-limit") << -2e13 << -2e13;
}

// MONEY_ROUND and quill::roundMoney give the same double, and it is the decimal kopeck.
void TestMoney::databaseRoundsAsTheProgram()
{
    QFETCH(double, amount);
    QFETCH(double, kopecks);
    const double program = quill::roundMoney(amount);
    const double database = databaseRound(amount);
    QVERIFY2(sameDouble(database, program),
             qPrintable(u"database %1, program %2"_s.arg(describe(database), describe(program))));
    QCOMPARE(program, kopecks);
    QVERIFY(m_db->scalar(u"select MONEY_ROUND(null) from RDB$DATABASE"_s).isNull());
}

void TestMoney::sweepAgrees_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("half-kopeck-ties") << u"ties"_s;
    QTest::newRow("price-times-quantity") << u"products"_s;
    QTest::newRow("hours-and-discounts") << u"discounted"_s;
}

// A seeded sweep up to ten million roubles: every value rounds alike in both; a decimal
// half-kopeck tie goes away from zero.
void TestMoney::sweepAgrees()
{
    QFETCH(QString, kind);
    std::mt19937_64 random(20260101);
    std::uniform_int_distribution<qint64> kopecks(0, 1'000'000'000); // up to ten million roubles
    std::uniform_int_distribution<int> count(1, 100);
    std::uniform_int_distribution<int> quarterHours(1, 40);
    std::uniform_int_distribution<int> percent(0, 50);
    QStringList disagreements;
    for (int i = 0; i < 3000; ++i) {
        double x = 0;
        double tieUp = std::nan("");
        if (kind == u"ties") {
            const qint64 k = kopecks(random);
            const bool negative = (random() & 1) != 0;
            x = double(2 * k + 1) / 200; // the double nearest to k.5 kopecks
            tieUp = double(k + 1) / 100;
            if (negative) {
                x = -x;
                tieUp = -tieUp;
            }
        } else if (kind == u"products") {
            x = double(kopecks(random) / 100) / 100 * count(random);
        } else {
            const double price = double(kopecks(random) / 1000) / 100;
            x = price * (quarterHours(random) / 4.0) * (1 - percent(random) / 100.0);
        }
        const double program = quill::roundMoney(x);
        const double database = databaseRound(x);
        if (!sameDouble(program, database) || (!std::isnan(tieUp) && program != tieUp))
            disagreements << u"%1: database %2, program %3"_s.arg(describe(x), describe(database),
                                                                  describe(program));
    }
    QVERIFY2(disagreements.isEmpty(), qPrintable(disagreements.mid(0, 10).join(u'\n')));
}

void TestMoney::lineVatOnATie_data()
{
    QTest::addColumn<double>("sum"); // the line's sum; its VAT of 20 % is sum / 6
    QTest::addColumn<double>("vat"); // that decimal tie rounded away from zero
    // sum = 0.03 × an odd number: the VAT ends in half a kopeck.
    QTest::newRow("0.03") << 0.03 << 0.01;
    QTest::newRow("60.03") << 60.03 << 10.01;
    QTest::newRow("1234.59") << 1234.59 << 205.77;
    QTest::newRow("9999.99") << 9999.99 << 1666.67;
    QTest::newRow("12345.69") << 12345.69 << 2057.62;
    QTest::newRow("100000.05") << 100000.05 << 16666.68;
    QTest::newRow("5000000.01") << 5000000.01 << 833333.34;
}

// The VAT of a line, SUMM × NDS / (100 + NDS), rounded in the trigger, is the kopeck the
// program computes for the same double, and so the documents' sums and the database's agree.
void TestMoney::lineVatOnATie()
{
    QFETCH(double, sum);
    QFETCH(double, vat);
    const int service =
        m_db->exec(u"insert into SERV (SERVNAME, COST, HOURS) values ('Работа', ?, 1) returning ID"_s, {sum});
    const int order =
        m_db->exec(u"insert into ORDERS (CREATE_DATE) values (?) returning ID"_s, {at(2025, 6, 16, 10)});
    QVariantList v = nulls(12);
    v[1] = order;
    v[2] = service;
    v[3] = 1.0;
    const int line = m_db->callId(u"spOrdServEdit"_s, v);
    const auto row = m_db->select(u"select SUMM, NDS, OUTNDS from ORDSERV where ID = ?"_s, {line}).value(0);
    QCOMPARE(row.value(0).toDouble(), sum);
    QCOMPARE(row.value(1).toDouble(), 20.0);
    const double summ = row.value(0).toDouble();
    const double nds = row.value(1).toDouble();
    QVERIFY(sameDouble(row.value(2).toDouble(), quill::roundMoney(summ * nds / (100 + nds))));
    QCOMPARE(row.value(2).toDouble(), vat);
}

QUILL_TEST_GUILESS_MAIN(TestMoney)
#include "tst_procedures_money.moc"
