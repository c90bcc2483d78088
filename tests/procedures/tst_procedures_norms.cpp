// One vehicle and one customer, found by every spelling: plates, VINs and phones are compared
// by their normal forms in every list, picker and look-up, and no second vehicle takes a
// plate another has.

#include "ProcFixture.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using quill::DbError;
using quill::test::null;
using quill::test::nulls;
using quill::test::ProcDb;

namespace {

const QString kOrderOpen =
    u"select ID from spOrderOpen(null, null, null, null, null, null, ?, null, null, null) "
    "where ID >= 950"_s;
const QString kAutoOpen =
    u"select ID from spAutoOpen(null, null, null, ?, null, ?, null, null, null) where ID >= 900"_s;

// spAutoEdit's values after OLD_ID: type, make, model, plate, year, VIN, engine, colour, full name.
QVariantList vehicle(const QVariant &id, const QVariant &reg, const QVariant &vin = {})
{
    return QVariantList{id, null(), null(), null(), reg, null(), vin, null(), null(), null()};
}

} // namespace

class TestNorms : public QObject
{
    Q_OBJECT

private slots:
    void init() { m_db = std::make_unique<ProcDb>(); }
    void cleanup() { m_db.reset(); }

    void plateFoundByEverySpelling_data();
    void plateFoundByEverySpelling();
    void phoneFoundByEveryForm_data();
    void phoneFoundByEveryForm();
    void customerNumbersFollowTheirPhones();
    void vinFoundByItsFormAndEmptyVinByNone();
    void secondVehicleOfOnePlateRefused_data();
    void secondVehicleOfOnePlateRefused();
    void twinsAreNamedForTheCardsQuestion();
    void twoWorkstationsStoringOnePlate();

private:
    std::unique_ptr<ProcDb> m_db;
};

void TestNorms::plateFoundByEverySpelling_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("whole"); // a whole plate: spAutoFindReg finds it too

    const QStringList typed{u"А123ВС159"_s, u"A123BC159"_s,    u"a123bc159"_s,
                            u"а123вс159"_s, u"А 123 ВС-159"_s, u"a 123 bc - 159"_s};
    for (const QString &stored : {u"А123ВС159"_s, u"a123bc159"_s, u"A 123 BC-159"_s})
        for (const QString &t : typed)
            QTest::addRow("%s-as-%s", qPrintable(stored), qPrintable(t)) << stored << t << true;
    // Parts: three or more characters go through the plates' parts, fewer read the orders.
    QTest::newRow("part-lower-cyrillic") << u"А123ВС159"_s << u"вс159"_s << false;
    QTest::newRow("part-latin") << u"А123ВС159"_s << u"bc15"_s << false;
    QTest::newRow("part-of-latin-plate") << u"a123bc159"_s << u"ВС1"_s << false;
    QTest::newRow("two-characters") << u"a123bc159"_s << u"с1"_s << false;
}

// The one vehicle and its order, whatever the spelling stored and typed; the other vehicle
// and its order never.
void TestNorms::plateFoundByEverySpelling()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, whole);
    m_db->exec(u"insert into AUTO (ID, REG) values (900, ?)"_s, {stored});
    m_db->exec(u"insert into AUTO (ID, REG) values (901, 'К456МН77')"_s);
    m_db->exec(u"insert into ORDERS (ID, IDAUTO) values (950, 900)"_s);
    m_db->exec(u"insert into ORDERS (ID, IDAUTO) values (951, 901)"_s);
    const QString pattern = u'%' + typed + u'%';
    QCOMPARE(m_db->ids(kOrderOpen, {pattern}), QList<int>{950});
    QCOMPARE(m_db->ids(kAutoOpen, {pattern, u"%%"_s}), QList<int>{900});
    if (whole) {
        QCOMPARE(m_db->callId(u"spAutoFindReg"_s, {typed}), 900);
        QCOMPARE(m_db->call(u"spOrderAutoFill"_s, {typed, null()}).value(0).toInt(), 900);
    }
}

void TestNorms::phoneFoundByEveryForm_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("found");

    const QList<int> first{801};
    QTest::newRow("ten-digits") << u"9004445566"_s << first;
    QTest::newRow("with-8-and-blanks") << u"8 900 444 55 66"_s << first;
    QTest::newRow("with-8") << u"89004445566"_s << first;
    QTest::newRow("as-stored") << u"+7 900 444-55-66"_s << first;
    QTest::newRow("with-7-in-brackets") << u"7 (900) 444-55-66"_s << first;
    QTest::newRow("last-four") << u"5566"_s << first;
    QTest::newRow("last-seven-with-dashes") << u"444-55-66"_s << first;
    QTest::newRow("second-number") << u"9120001122"_s << first;
    QTest::newRow("second-number-last-four") << u"1122"_s << first;
    QTest::newRow("home-phone") << u"33-44-55"_s << first;
    QTest::newRow("shared-ending") << u"67"_s << QList<int>{802};
    QTest::newRow("no-such-number") << u"9004445567"_s << QList<int>{};
    QTest::newRow("no-digit") << u"тел."_s << QList<int>{};
    QTest::newRow("empty") << u""_s << QList<int>{801, 802, 803};
}

// A number is found however it was stored and typed, by its last digits too; a customer
// without a phone passes no phone filter.
void TestNorms::phoneFoundByEveryForm()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, found);
    m_db->exec(u"insert into CUST (ID, CUSTNAME, MOBI_PHONE, HOME_PHONE) values (801, 'Иванов', "
               "'+7 900 444-55-66, 8 (912) 000-11-22', '33-44-55')"_s);
    m_db->exec(u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (802, 'Петров', '8-901-000-55-67')"_s);
    m_db->exec(u"insert into CUST (ID, CUSTNAME) values (803, 'Сидоров')"_s);
    const QString pattern = u'%' + typed + u'%';
    QCOMPARE(
        m_db->ids(u"select ID from spCustOpen(null, ?, null, null, null, null) where ID >= 800"_s, {pattern}),
        found);
    QCOMPARE(m_db->ids(u"select ID from spCustDialog(null, ?, null) where ID >= 800"_s, {pattern}), found);
}

// A customer's numbers follow each change of their phones: a number kept, one replaced, one
// removed, the phones emptied.
void TestNorms::customerNumbersFollowTheirPhones()
{
    const auto numbers = [&] {
        QStringList out;
        for (const QVariantList &r :
             m_db->select(u"select NORM, RNORM from CUSTPHONE where IDCUST = 801 order by NORM"_s))
            out << r.value(0).toString() + u'/' + r.value(1).toString();
        return out;
    };
    m_db->exec(
        u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (801, 'Иванов', '+7 900 444-55-66, 89120001122')"_s);
    QCOMPARE(numbers(), (QStringList{u"9004445566/6655444009"_s, u"9120001122/2211000219"_s}));
    m_db->exec(
        u"update CUST set MOBI_PHONE = '8 912 000 11 22; 33-44-55', HOME_PHONE = '9120001122' where ID = 801"_s);
    QCOMPARE(numbers(), (QStringList{u"334455/554433"_s, u"9120001122/2211000219"_s}));
    m_db->exec(u"update CUST set MOBI_PHONE = '33-44-55', HOME_PHONE = NULL where ID = 801"_s);
    QCOMPARE(numbers(), QStringList{u"334455/554433"_s});
    m_db->exec(u"update CUST set MOBI_PHONE = '' where ID = 801"_s);
    QCOMPARE(numbers(), QStringList{});
}

// A VIN typed with Cyrillic look-alikes, blanks or in lower case finds its vehicle; a vehicle
// without a VIN is found by no VIN text. A check digit that does not add up refuses nothing.
void TestNorms::vinFoundByItsFormAndEmptyVinByNone()
{
    m_db->exec(u"insert into AUTO (ID, REG, VIN) values (900, 'А001АА77', 'XTA21099 0Y1234567')"_s);
    m_db->exec(u"insert into AUTO (ID, REG, VIN) values (901, 'А002АА77', NULL)"_s);
    m_db->exec(u"insert into AUTO (ID, REG, VIN) values (902, 'А003АА77', '')"_s);
    m_db->exec(u"insert into AUTO (ID, REG, VIN) values (903, 'А004АА77', 'GX100-1234567')"_s);
    for (const QString &typed : {u"XTA210990Y1234567"_s, u"хта21099"_s, u"xta 2109"_s, u"ХТА"_s})
        QCOMPARE(m_db->ids(kAutoOpen, {u"%%"_s, u'%' + typed + u'%'}), QList<int>{900});
    QCOMPARE(m_db->ids(kAutoOpen, {u"%%"_s, u"%gx100-%"_s}), QList<int>{903});
    QCOMPARE(m_db->ids(kAutoOpen, {u"%%"_s, u"%ZZZ%"_s}), QList<int>{});
    QCOMPARE(m_db->ids(kAutoOpen, {u"%%"_s, u"%%"_s}), (QList<int>{900, 901, 902, 903}));
}

void TestNorms::secondVehicleOfOnePlateRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("changed"); // another vehicle's plate changed to it, else a new one

    for (const QString &typed : {u"А123ВС77"_s, u"a123bc77"_s, u"А 123 ВС-77"_s}) {
        QTest::addRow("new-%s", qPrintable(typed)) << typed << false;
        QTest::addRow("changed-to-%s", qPrintable(typed)) << typed << true;
    }
}

// The vehicle card saves a blank row it asked for: a plate another vehicle has, in any
// spelling, is refused in the user's words naming that vehicle, and nothing is stored.
void TestNorms::secondVehicleOfOnePlateRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, changed);
    m_db->exec(u"insert into AUTO (ID, REG, VIN) values (900, 'А123ВС77', 'XTA1')"_s);
    m_db->exec(u"insert into AUTO (ID, REG) values (901, 'Е555КХ50')"_s);
    const int id = changed ? 901 : m_db->callId(u"spAutoEmpty"_s);
    const auto refusal = quill::test::failure([&] { m_db->call(u"spAutoEdit"_s, vehicle(id, typed)); });
    QVERIFY(refusal.has_value());
    QCOMPARE(refusal->exceptionName(), u"AUTO_REG_TAKEN"_s);
    QCOMPARE(refusal->exceptionText(),
             u"Такой автомобиль уже есть: госномер «%1» записан у автомобиля «А123ВС77» "
             "(код 900, VIN XTA1). Откройте его в справочнике автомобилей"_s.arg(typed));
    QCOMPARE(m_db->count(u"select count(*) from AUTO where REGNORM = 'А123ВС77'"_s), 1);
    QCOMPARE(m_db->scalar(u"select REG from AUTO where ID = ?"_s, {id}).toString(),
             changed ? u"Е555КХ50"_s : QString());
    // The vehicle's own plate in another spelling is its own.
    QCOMPARE(m_db->callId(u"spAutoEdit"_s, vehicle(900, u"a 123 bc 77"_s, u"XTA1"_s)), 900);
}

// What the vehicle and customer cards ask about: another record with the plate, the VIN or a
// phone typed (not the record's own), named as the question shows it.
void TestNorms::twinsAreNamedForTheCardsQuestion()
{
    m_db->exec(u"insert into AUTO (ID, REG, VIN, MARK, MODNAME) values (900, 'А123ВС77', 'XTA1', 1, 1)"_s);
    m_db->exec(u"insert into AUTO (ID, REG, VIN) values (901, 'Е555КХ50', NULL)"_s);
    m_db->exec(u"insert into CUST (ID, CUSTNAME, MOBI_PHONE) values (801, 'Иванов', '+7 900 444-55-66')"_s);
    m_db->exec(u"insert into ORDERS (ID, IDAUTO, IDCUST) values (950, 900, 801)"_s);
    const QString mark = m_db->scalar(u"select MARKNAME from MARK where ID = 1"_s).toString();
    const QString model = m_db->scalar(u"select MODNAME from MODEL where ID = 1"_s).toString();
    const QVariantList named{900, u"А123ВС77, %1 %2, VIN XTA1, владелец Иванов"_s.arg(mark, model)};
    QCOMPARE_ROW(m_db->call(u"spAutoTwin"_s, {901, u"a123bc77"_s, null()}), named);
    QCOMPARE_ROW(m_db->call(u"spAutoTwin"_s, {901, u"Е555КХ50"_s, u"хта1"_s}), named);
    QCOMPARE_ROW(m_db->call(u"spAutoTwin"_s, {900, u"А123ВС77"_s, u"XTA1"_s}),
                 (QVariantList{null(), null()}));
    QCOMPARE_ROW(m_db->call(u"spAutoTwin"_s, {901, u"Е555КХ50"_s, u""_s}), (QVariantList{null(), null()}));

    QCOMPARE_ROW(m_db->call(u"spCustTwin"_s, {null(), u"89004445566"_s, null()}),
                 (QVariantList{801, u"Иванов, тел. +7 900 444-55-66"_s}));
    QCOMPARE(m_db->call(u"spCustTwin"_s, {null(), u"8 912 000 11 22; 9004445566"_s, null()}).value(0), 801);
    QCOMPARE_ROW(m_db->call(u"spCustTwin"_s, {801, u"9004445566"_s, null()}), (QVariantList{null(), null()}));
}

// Two workstations store one plate at once, the second before the first has committed: one
// keeps it, the other is refused in the user's words, and the plate is stored once.
void TestNorms::twoWorkstationsStoringOnePlate()
{
    const int first = m_db->callId(u"spAutoEmpty"_s);
    const int second = m_db->callId(u"spAutoEmpty"_s);
    quill::Database other;
    other.attach(m_db->path());
    other.statement(u"execute procedure spAutoEdit(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s)
        .execute(vehicle(first, u"А123ВС77"_s));
    QVERIFY(other.inTransaction());
    const auto refusal =
        quill::test::failure([&] { m_db->call(u"spAutoEdit"_s, vehicle(second, u"a123bc77"_s)); });
    other.commit();
    QVERIFY(refusal.has_value());
    QCOMPARE(refusal->exceptionName(), u"AUTO_REG_TAKEN"_s);
    QVERIFY2(refusal->exceptionText().startsWith(u"Такой автомобиль уже есть: госномер «a123bc77»"_s),
             qPrintable(refusal->exceptionText()));
    QCOMPARE(m_db->ids(u"select ID from AUTO where REGNORM = 'А123ВС77'"_s), QList<int>{first});
    QVERIFY(m_db->scalar(u"select REG from AUTO where ID = ?"_s, {second}).isNull());
    other.detach();
}

QUILL_TEST_GUILESS_MAIN(TestNorms)
#include "tst_procedures_norms.moc"
