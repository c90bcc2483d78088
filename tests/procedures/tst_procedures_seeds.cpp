// Seed rows that the triggers, procedures and windows know by their identifiers: they are
// never deleted nor given another meaning, whichever statement tries; the rows the shop
// adds to the same lists stay free.

#include "ProcFixture.h"
#include "TestMain.h"

#include <QTest>

using namespace Qt::StringLiterals;
using quill::test::failure;
using quill::test::null;
using quill::test::nulls;
using quill::test::ProcDb;

namespace {

const QString kNoDel = u"Эта запись нужна программе. Удаление запрещено"_s;
const QString kNoRename =
    u"Эта запись нужна программе. В её названии можно менять только регистр букв и пробелы"_s;
const QString kNoChange = u"Эта запись нужна программе. Менять её назначение запрещено"_s;

// "accepted", or "NAME: message" of the named exception that refused the statement, or the
// engine's text of any other refusal.
QString outcome(ProcDb &db, const QString &sql, const QVariantList &params = {})
{
    const auto refusal = failure([&] { db.exec(sql, params); });
    if (!refusal)
        return u"accepted"_s;
    if (refusal->isNamedException())
        return refusal->exceptionName() + u": "_s + refusal->exceptionText();
    return refusal->message();
}

QString refused(const char *exception, const QString &text)
{
    return QString::fromLatin1(exception) + u": "_s + text;
}

} // namespace

class TestSeeds : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_db = std::make_unique<ProcDb>(); }
    void cleanup() { m_db.reset(); }

    void seededRowsKeepTheirMeaning_data();
    void seededRowsKeepTheirMeaning();
    void seededPurposeColumnsStay_data();
    void seededPurposeColumnsStay();
    void requisitesStayEditable();
    void deliveryWorksAfterRefusedDelete();

private:
    std::unique_ptr<ProcDb> m_db;
};

void TestSeeds::seededRowsKeepTheirMeaning_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("seeded");    // its name on a new database
    QTest::addColumn<QString>("otherWord"); // a rename that changes its meaning
    QTest::addColumn<QString>("corrected"); // the same name in another case and spacing

    QTest::newRow("otype-incoming") << u"OTYPE"_s << u"OTYPENAME"_s << 1 << u"Приход"_s << u"Продажа"_s
                                    << u"ПРИХОД"_s;
    QTest::newRow("otype-outgoing") << u"OTYPE"_s << u"OTYPENAME"_s << 2 << u"Расход"_s << u"Расходы"_s
                                    << u" расход "_s;
    QTest::newRow("otype-return") << u"OTYPE"_s << u"OTYPENAME"_s << 4 << u"Возврат поставщику"_s
                                  << u"Возврат"_s << u"Возврат  Поставщику"_s;
    QTest::newRow("ostate-created") << u"OSTATE"_s << u"STATENAME"_s << 1 << u"Создан"_s << u"Новый"_s
                                    << u"СОЗДАН"_s;
    QTest::newRow("ostate-ready") << u"OSTATE"_s << u"STATENAME"_s << 5 << u"Готов"_s << u"Выдан"_s
                                  << u"готов"_s;
    QTest::newRow("ostate-closed") << u"OSTATE"_s << u"STATENAME"_s << 6 << u"Закрыт"_s << u"Открыт"_s
                                   << u"закрыт"_s;
    QTest::newRow("ostate-filter") << u"OSTATE"_s << u"STATENAME"_s << 7 << u"-Активен-"_s << QString()
                                   << u"- Активен -"_s;
    QTest::newRow("paystate") << u"PAYSTATE"_s << u"STATUS"_s << 3 << u"Оплачен"_s << u"Не оплачен"_s
                              << u"ОПЛАЧЕН"_s;
    QTest::newRow("paystatus") << u"PAYSTATUS"_s << u"STATUS"_s << 1 << u"Не оплачено"_s << u"Оплачено"_s
                               << u"Не Оплачено"_s;
    QTest::newRow("paytype") << u"PAYTYPE"_s << u"PAYNAME"_s << 2 << u"Расход"_s << u"Приход"_s
                             << u"расход"_s;
    QTest::newRow("purpose") << u"PURPOSE"_s << u"PURPOSE"_s << 1 << u"Оплата заказа"_s
                             << u"Оплата поставки"_s << u"Оплата Заказа"_s;
    QTest::newRow("rights-denied") << u"RIGHTS"_s << u"RIGHTNAME"_s << 1 << u"Запрещено"_s
                                   << u"Полный доступ"_s << u"запрещено"_s;
    QTest::newRow("rights-full") << u"RIGHTS"_s << u"RIGHTNAME"_s << 4 << u"Полный доступ"_s << u"Просмотр"_s
                                 << u"Полный  доступ"_s;
    QTest::newRow("admin-role") << u"ROLES"_s << u"ROLENAME"_s << 1 << u"Администратор"_s << u"Гость"_s
                                << u"администратор"_s;
    QTest::newRow("active-state") << u"STATES"_s << u"STATENAME"_s << 1 << u"Активен"_s << u"Заблокирован"_s
                                  << u"АКТИВЕН"_s;
    QTest::newRow("user-1") << u"USERS"_s << u"USERNAME"_s << 1 << u"Администратор"_s << u"Кассир"_s
                            << u"АДМИНИСТРАТОР"_s;
}

// Whatever statement tries, a seeded row is neither deleted, nor moved to another ID, nor
// given another word; a correction of case and blanks is stored. A row added to the same
// table is renamed and deleted freely.
void TestSeeds::seededRowsKeepTheirMeaning()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, id);
    QFETCH(QString, seeded);
    QFETCH(QString, otherWord);
    QFETCH(QString, corrected);
    ProcDb &db = *m_db;
    const auto name = [&](int row) {
        return db.scalar(u"select %1 from %2 where ID = ?"_s.arg(column, table), {row});
    };
    QCOMPARE(name(id).toString(), seeded);

    QCOMPARE(outcome(db, u"delete from %1 where ID = ?"_s.arg(table), {id}), refused("SEED_NO_DEL", kNoDel));
    QCOMPARE(outcome(db, u"update %1 set ID = ? where ID = ?"_s.arg(table), {id + 1000, id}),
             refused("SEED_NO_DEL", kNoDel));
    const QString rename = u"update %1 set %2 = ? where ID = ?"_s.arg(table, column);
    QCOMPARE(outcome(db, rename, {otherWord, id}), refused("SEED_NO_RENAME", kNoRename));
    QCOMPARE(outcome(db, rename, {null(), id}), refused("SEED_NO_RENAME", kNoRename));
    QCOMPARE(name(id).toString(), seeded);
    QCOMPARE(outcome(db, rename, {corrected, id}), u"accepted"_s);
    QCOMPARE(name(id).toString(), corrected);

    const int added =
        db.exec(u"insert into %1 (%2) values (?) returning ID"_s.arg(table, column), {u"Свой"_s});
    QVERIFY(added > id);
    QCOMPARE(outcome(db, rename, {u"Своя запись"_s, added}), u"accepted"_s);
    QCOMPARE(name(added).toString(), u"Своя запись"_s);
    QCOMPARE(outcome(db, u"delete from %1 where ID = ?"_s.arg(table), {added}), u"accepted"_s);
    QVERIFY(name(added).isNull());
}

void TestSeeds::seededPurposeColumnsStay_data()
{
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("order-state-leaves-the-filter")
        << u"update OSTATE set AFILTER = 1 where ID = 2"_s << refused("SEED_NO_CH", kNoChange);
    QTest::newRow("filter-state-becomes-real")
        << u"update OSTATE set AFILTER = 0 where ID = 7"_s << refused("SEED_NO_CH", kNoChange);
    QTest::newRow("order-payment-becomes-expense")
        << u"update PURPOSE set PAYTYPE_LKP_PAYTYPE_F_PAYNAME = 2 where ID = 1"_s
        << refused("SEED_NO_CH", kNoChange);
    QTest::newRow("added-purpose-moves")
        << u"update PURPOSE set PAYTYPE_LKP_PAYTYPE_F_PAYNAME = 1 where ID = :ADDED"_s << u"accepted"_s;
}

// What a seeded order state or purpose stands for besides its name stays as seeded.
void TestSeeds::seededPurposeColumnsStay()
{
    QFETCH(QString, update);
    QFETCH(QString, outcome);
    const int added = m_db->exec(
        u"insert into PURPOSE (PAYTYPE_LKP_PAYTYPE_F_PAYNAME, PURPOSE) values (2, 'Аренда') returning ID"_s);
    QCOMPARE(::outcome(*m_db, QString(update).replace(u":ADDED"_s, QString::number(added))), outcome);
    QCOMPARE(
        m_db->scalar(
                u"select list(ID || '=' || AFILTER, ',') from (select ID, AFILTER from OSTATE order by ID)"_s)
            .toString(),
        u"1=0,2=0,3=0,4=0,5=0,6=0,7=1"_s);
    QCOMPARE(
        m_db->scalar(
                u"select list(PAYTYPE_LKP_PAYTYPE_F_PAYNAME, ',') from (select * from PURPOSE where ID <= 2 "
                "order by ID)"_s)
            .toString(),
        u"1,2"_s);
}

// The shop's requisites (customer 1) are never removed, but every text of them is the
// shop's own to write.
void TestSeeds::requisitesStayEditable()
{
    ProcDb &db = *m_db;
    QCOMPARE(outcome(db, u"delete from CUST where ID = 1"_s), refused("SEED_NO_DEL", kNoDel));
    QVERIFY_REFUSED(db.call(u"spCustDel"_s, {1}), u"SEED_NO_DEL"_s, kNoDel);
    QCOMPARE(outcome(db, u"update CUST set CUSTNAME = 'ООО \"Колесо\"', INN = '7701234567' where ID = 1"_s),
             u"accepted"_s);
    QCOMPARE(db.scalar(u"select CUSTNAME from CUST where ID = 1"_s).toString(), u"ООО \"Колесо\""_s);
    const int customer = db.callId(u"spCustEmpty"_s);
    QCOMPARE(outcome(db, u"delete from CUST where ID = ?"_s, {customer}), u"accepted"_s);
}

// Deleting the kind "Приход" and typing it again gave it another ID, and every delivery then
// took from stock: the delete is refused and the delivery still adds to stock.
void TestSeeds::deliveryWorksAfterRefusedDelete()
{
    ProcDb &db = *m_db;
    QVERIFY_REFUSED(db.call(u"spOTypeDel"_s, {1}), u"SEED_NO_DEL"_s, kNoDel);
    QVERIFY_REFUSED(db.call(u"spOTypeEdit"_s, {1, u"Поступление"_s}), u"SEED_NO_RENAME"_s, kNoRename);
    QCOMPARE(db.call(u"spOTypeEdit"_s, {null(), u"Приход"_s}).value(0).toInt(), 5); // a row of the shop's own
    db.call(u"spOTypeDel"_s, {5});
    QCOMPARE(db.count(u"select count(*) from OTYPE"_s), 4);

    const int material = db.exec(u"insert into MAT (MATNAME, QUANTITY) values ('Шина', 0) returning ID"_s);
    const int line = db.callId(u"spStoreEmpty"_s);
    const int document = db.scalar(u"select IDSTOREMAT from STORE where ID = ?"_s, {line}).toInt();
    db.call(u"spStoreEdit"_s, nulls(18, {{0, line}, {1, document}, {5, 1}, {10, material}}));
    db.call(u"spStoreMatEdit"_s, nulls(13, {{0, line}, {4, material}, {7, 10.0}, {9, 100.0}, {10, 150.0}}));
    QCOMPARE(db.scalar(u"select QUANTITY from MAT where ID = ?"_s, {material}).toInt(), 10);
    QCOMPARE(db.scalar(u"select IDOTYPE from STOREMAT where ID = ?"_s, {document}).toInt(), 1);
}

QUILL_TEST_GUILESS_MAIN(TestSeeds)
#include "tst_procedures_seeds.moc"
