/*
 * Tests the database layer against real Firebird databases, many of them an EmptyDatabase made
 * anew for each test or data row. Values are bound as parameters, read back and compared by type
 * as well as by value; the error tests catch DbError, check its kind, codes or wording, and often
 * count rows to show that nothing was stored. The later tests follow transactions: when a save
 * commits, what a refused one leaves behind and what an open cursor holds up. One test starts this
 * same program again as a child process, which initMain diverts from the tests.
 */
#include "Database.h"
#include "Dataset.h"
#include "FbApi.h"
#include "NumericLocale.h"
#include "ScriptRunner.h"
#include "Services.h"
#include "TestMain.h"
#include "TestSandbox.h"

#include <QProcess>
#include <QTest>

#include <QThread>

#include <clocale>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <limits>

using quill::Database;
using quill::Dataset;
using quill::DbError;
using quill::Statement;
using quill::test::EmptyDatabase;

// Qt Test runs the private slots in the order declared here, and calls a slot ending in _data
// first to fill the rows of its namesake. initMain is a public static function, so it is not run
// as a test.
class TestDatabase : public QObject
{
    Q_OBJECT
public:
    static void initMain();

private slots:
    void typeRoundTrip_data();
    void typeRoundTrip();
    void bigintBothWays();
    void nullKeepsColumnType();
    void positionalAndNamedParameters();
    void statementsArePreparedOnce();
    void namedExceptionArrivesIntact();
    void engineErrorCarriesCodeAndContext();
    void lostConnectionIsToldByTheStatusCodes_data();
    void lostConnectionIsToldByTheStatusCodes();
    void statementsOfAnEarlierAttachmentArePreparedAnew();
    void unencodableTextIsRefused_data();
    void unencodableTextIsRefused();
    void longTextReachesTheEnginesLengthCheck();
    void valueBeyondTheTypeIsRefused_data();
    void valueBeyondTheTypeIsRefused();
    void savedRowSurvivesKill();
    void savesLeaveNoGarbageBehindAnOpenList();
    void writerEndsOnceNoCursorIsOpen();
    void failedCommitUndoesTheSave();
    void numbersIgnoreTheDesktopLocale();
};

// Each row gives a column type, the value bound and the value expected back. Where the two values
// differ, the row pins down a conversion.
void TestDatabase::typeRoundTrip_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("expected");

    // The 123 milliseconds are there to show that the fraction of a second survives the trip.
    const QDateTime moment(QDate(2026, 12, 18), QTime(13, 45, 30, 123));
    // Every byte value from 0 to 255, so that a binary blob cut at a zero byte or passed through a
    // text conversion would be noticed.
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    // 44 characters repeated 2000 times make 88,000, more than a 16-bit length can count, so the
    // text cannot travel as one blob segment.
    const QString longCyrillic =
        QStringLiteral("Съешь же ещё этих мягких французских булок. ").repeated(2000);

    // Written as a subtraction because 2147483648 does not fit an int: negating that literal would
    // give a wider type, and the type is compared too.
    QTest::newRow("integer") << "INTEGER" << QVariant(-2147483647 - 1) << QVariant(-2147483647 - 1);
    QTest::newRow("smallint") << "SMALLINT" << QVariant(32767) << QVariant(32767);
    QTest::newRow("float-keeps-decimals") << "FLOAT" << QVariant(12.34) << QVariant(12.34);
    // The nearest FLOAT to 199999.99 is 199999.984375. It is expected back as the short decimal
    // 199999.98, not with the digits that widening to double would show.
    QTest::newRow("float-precision") << "FLOAT" << QVariant(199999.99) << QVariant(199999.98);
    QTest::newRow("float-largest") << "FLOAT" << QVariant(-3.4e38) << QVariant(-3.4e38);
    QTest::newRow("double") << "DOUBLE PRECISION" << QVariant(1.0 / 3) << QVariant(1.0 / 3);
    QTest::newRow("numeric-15-2-is-double") << "NUMERIC(15,2)" << QVariant(1234.56) << QVariant(1234.56);
    // Small NUMERIC columns hold scaled integers: 12.34 is stored as 1234, and -123456.789 in the
    // next row as -123456789. NUMERIC(15,2) above is a double in dialect 1.
    QTest::newRow("numeric-4-2-scaled") << "NUMERIC(4,2)" << QVariant(12.34) << QVariant(12.34);
    QTest::newRow("numeric-9-3-scaled") << "NUMERIC(9,3)" << QVariant(-123456.789) << QVariant(-123456.789);
    QTest::newRow("varchar-cyrillic") << "VARCHAR(64)" << QVariant(QStringLiteral("Привет, ёЁ № «€»"))
                                      << QVariant(QStringLiteral("Привет, ёЁ № «€»"));
    QTest::newRow("varchar-win1251") << "VARCHAR(64) CHARACTER SET WIN1251"
                                     << QVariant(QStringLiteral("Заказ-наряд"))
                                     << QVariant(QStringLiteral("Заказ-наряд"));
    QTest::newRow("varchar-empty-is-not-null")
        << "VARCHAR(8)" << QVariant(QString(u""_qs)) << QVariant(QString(u""_qs));
    // The engine pads CHAR(10) with blanks to its full length; the value read must come back
    // without them.
    QTest::newRow("char-trimmed") << "CHAR(10)" << QVariant(QStringLiteral("абв"))
                                  << QVariant(QStringLiteral("абв"));
    // In dialect 1 a DATE column holds the time of day as well, so the whole moment must return,
    // just as from TIMESTAMP.
    QTest::newRow("date-is-timestamp") << "DATE" << QVariant(moment) << QVariant(moment);
    QTest::newRow("timestamp") << "TIMESTAMP" << QVariant(moment) << QVariant(moment);
    QTest::newRow("timestamp-from-qdate")
        << "DATE" << QVariant(QDate(2026, 1, 31)) << QVariant(QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
    QTest::newRow("blob-text") << "BLOB SUB_TYPE 1" << QVariant(longCyrillic) << QVariant(longCyrillic);
    QTest::newRow("blob-binary") << "BLOB SUB_TYPE 0" << QVariant(bytes) << QVariant(bytes);
    // Text bound to a number column is converted on the way in: blanks around it are ignored, the
    // lowest integer is still accepted, and a decimal comma is read like a point.
    QTest::newRow("text-to-integer") << "INTEGER" << QVariant(QStringLiteral(" 17 ")) << QVariant(17);
    QTest::newRow("text-integer-lowest")
        << "INTEGER" << QVariant(QStringLiteral("-2147483648")) << QVariant(-2147483647 - 1);
    QTest::newRow("comma-text-to-float") << "FLOAT" << QVariant(QStringLiteral("2,5")) << QVariant(2.5);
    // Rounded to the nearest integer; cutting off the fraction would give 2.
    QTest::newRow("double-to-integer-rounds") << "INTEGER" << QVariant(2.6) << QVariant(3);
    // The NULL is bound without a type, yet must come back as a null variant of the column's own
    // type.
    QTest::newRow("null-integer") << "INTEGER" << QVariant() << QVariant(QMetaType::fromType<int>());
    QTest::newRow("null-varchar") << "VARCHAR(10)" << QVariant() << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("null-date") << "DATE" << QVariant() << QVariant(QMetaType::fromType<QDateTime>());
}

void TestDatabase::typeRoundTrip()
{
    QFETCH(QString, type);
    QFETCH(QVariant, input);
    QFETCH(QVariant, expected);

    EmptyDatabase t;
    QList<QVariantList> rows;
    // An engine error is turned into an ordinary test failure that shows its message, instead of
    // an exception escaping from the slot.
    try {
        t.exec(QStringLiteral("create table T (ID integer not null primary key, V %1)").arg(type));
        t.db().execute(QStringLiteral("insert into T (ID, V) values (?, ?)"), {1, input});
        rows = t.db().query(QStringLiteral("select V from T where ID = 1"));
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.message()));
    }
    QCOMPARE(rows.size(), 1);
    const QVariant actual = rows[0][0];
    // The type is compared separately because QVariant's equality converts between numeric types:
    // an int 17 equals a 64-bit 17, so the last check alone would let a wrong type pass.
    QCOMPARE(actual.metaType(), expected.metaType());
    QCOMPARE(actual.isNull(), expected.isNull());
    QCOMPARE(actual, expected);
}

void TestDatabase::bigintBothWays()
{
    // Dialect 1 cannot declare BIGINT; the monitoring tables still speak it.
    EmptyDatabase t;
    // The attachment looks itself up by its own number, so exactly one row can match, and the
    // number is tested both as a parameter and as a result.
    const auto id = t.db().query(QStringLiteral("select current_connection from rdb$database"))[0][0];
    const auto rows = t.db().query(
        QStringLiteral("select mon$attachment_id from mon$attachments where mon$attachment_id = ?"), {id});
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].metaType(), QMetaType::fromType<qlonglong>());
    QCOMPARE(rows[0][0].toLongLong(), id.toLongLong());
}

// A NULL that comes from an expression, not from a table column, is typed too: a float reads as a
// null double, a dialect 1 date as a null QDateTime.
void TestDatabase::nullKeepsColumnType()
{
    EmptyDatabase t;
    const auto rows =
        t.db().query(QStringLiteral("select cast(null as float), cast(null as date) from rdb$database"));
    QCOMPARE(rows[0][0].metaType(), QMetaType::fromType<double>());
    QVERIFY(rows[0][0].isNull());
    QCOMPARE(rows[0][1].metaType(), QMetaType::fromType<QDateTime>());
}

void TestDatabase::positionalAndNamedParameters()
{
    EmptyDatabase t;
    t.exec(QStringLiteral("create table T (ID integer, NAME varchar(20), QTY integer)"));
    t.db().execute(QStringLiteral("insert into T values (?, ?, ?)"), {1, QStringLiteral("Фильтр"), 5});
    // Names match without regard to case, so :id and :ID are one parameter bound once. With ID = 2
    // the third column becomes 2 * 10 = 20.
    t.db().execute(
        QStringLiteral("insert into T values (:id, :Name, :ID * 10)"),
        QVariantHash{{QStringLiteral("ID"), 2}, {QStringLiteral("name"), QStringLiteral("Масло")}});
    QCOMPARE(t.db().query(QStringLiteral("select NAME, QTY from T where ID = 2")),
             (QList<QVariantList>{{QStringLiteral("Масло"), 20}}));

    // A ':' inside a literal is text, not a parameter.
    t.db().execute(QStringLiteral("insert into T values (:ID, ':NOT_A_PARAM', 0)"),
                   QVariantHash{{QStringLiteral("ID"), 3}});
    QCOMPARE(t.db().query(QStringLiteral("select NAME from T where ID = 3"))[0][0].toString(),
             QStringLiteral(":NOT_A_PARAM"));

    // A plain statement refuses to run when a named parameter has no value, whereas the dataset
    // below takes an unset one as NULL.
    QVERIFY_THROWS_EXCEPTION(DbError,
                             t.db().execute(QStringLiteral("insert into T values (:ID, :MISSING, 0)"),
                                            QVariantHash{{QStringLiteral("ID"), 4}}));

    // Dataset parameters keep their values between opens; an unset one is NULL.
    Dataset ds(t.db(), QStringLiteral("dsT"),
               QStringLiteral("select ID from T where (:F_ID is null or ID = :F_ID) order by ID"));
    // F_ID stands twice in the SQL but is listed once, and a single setParam serves both places.
    // While it is NULL the first condition holds for every row, so all 3 are read; set to 2, it
    // leaves one.
    QCOMPARE(ds.paramNames(), QStringList{QStringLiteral("F_ID")});
    ds.open();
    QCOMPARE(ds.recordCount(), 3);
    ds.setParam(QStringLiteral("f_id"), 2);
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    ds.close();
    ds.open();
    QCOMPARE(ds.recordCount(), 1);
    QCOMPARE(ds.value(u"id").toInt(), 2);
    QVERIFY_THROWS_EXCEPTION(DbError, ds.setParam(QStringLiteral("F_OTHER"), 1));
}

// Statements are cached by their SQL text, so callers passing the same text get the same object.
// They share its cursor and parameters as well, and running query on that text must not replace
// the cached object.
void TestDatabase::statementsArePreparedOnce()
{
    EmptyDatabase t;
    const QString sql = QStringLiteral("select 1 from rdb$database");
    Statement &a = t.db().statement(sql);
    Statement &b = t.db().statement(sql);
    QCOMPARE(&a, &b);
    QCOMPARE(t.db().query(sql).size(), 1);
    QCOMPARE(&t.db().statement(sql), &a);
}

void TestDatabase::namedExceptionArrivesIntact()
{
    EmptyDatabase t;
    t.exec(QStringLiteral(
        "create exception MAT_HAS_ORDERS 'Материал используется в заказах, удаление невозможно'"));
    t.exec(QStringLiteral("create procedure SPFAIL as begin exception MAT_HAS_ORDERS; end"));
    try {
        // The procedure was created with an unquoted name, which the engine stores in upper case,
        // so the mixed-case spFail must still find SPFAIL.
        t.db().executeProcedure(QStringLiteral("spFail"));
        QFAIL("no exception");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbError::Kind::Engine);
        // The name and the text arrive separately from the full message, so a caller can tell
        // which exception was raised without searching the wording.
        QCOMPARE(e.exceptionName(), QStringLiteral("MAT_HAS_ORDERS"));
        QCOMPARE(e.exceptionText(), QStringLiteral("Материал используется в заказах, удаление невозможно"));
        QVERIFY2(e.message().contains(e.exceptionText()), qPrintable(e.message()));
        QCOMPARE(e.code(), long(isc_except));
    }
    // The failed call left the attachment usable.
    QCOMPARE(t.db().query(QStringLiteral("select 1 from rdb$database")).size(), 1);
}

void TestDatabase::engineErrorCarriesCodeAndContext()
{
    EmptyDatabase t;
    const QString sql = QStringLiteral("select * from NO_SUCH_TABLE");
    try {
        t.db().query(sql);
        QFAIL("no exception");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbError::Kind::Engine);
        QVERIFY(e.code() != 0);
        // -204 and 42S02 are the engine's two codes for an unknown table. The context must be the
        // SQL exactly as it was passed in.
        QCOMPARE(e.sqlCode(), -204L);
        QCOMPARE(e.sqlState(), QStringLiteral("42S02"));
        QCOMPARE(e.context(), sql);
        QVERIFY2(e.message().contains(QStringLiteral("NO_SUCH_TABLE")), qPrintable(e.message()));
        QVERIFY(!e.isNamedException());
    }
}

void TestDatabase::lostConnectionIsToldByTheStatusCodes_data()
{
    // A status vector carries strings as bare pointers. The rows copy the vector but not the text,
    // and the test runs after this function has returned, so the text must be static.
    static const char host[] = "127.0.0.1";
    const auto arg = [](const char *s) { return intptr_t(s); };
    QTest::addColumn<std::vector<intptr_t>>("vector");
    QTest::addColumn<bool>("lost");
    // The vector is a list of tag and value pairs closed by isc_arg_end. Here isc_network_error
    // comes first, just as in never-connected below; only the second code, a failed read as
    // against a failed connect, tells a lost connection from one never made.
    QTest::newRow("read-error") << std::vector<intptr_t>{isc_arg_gds, isc_network_error, isc_arg_string,
                                                         arg(host),   isc_arg_gds,       isc_net_read_err,
                                                         isc_arg_end}
                                << true;
    QTest::newRow("write-error") << std::vector<intptr_t>{isc_arg_gds, isc_network_error, isc_arg_string,
                                                          arg(host),   isc_arg_gds,       isc_net_write_err,
                                                          isc_arg_end}
                                 << true;
    QTest::newRow("connection-lost") << std::vector<intptr_t>{isc_arg_gds, isc_lost_db_connection,
                                                              isc_arg_end}
                                     << true;
    QTest::newRow("database-shut-down")
        << std::vector<intptr_t>{isc_arg_gds, isc_shutdown, isc_arg_string, arg(host), isc_arg_end} << true;
    QTest::newRow("attachment-shut-down")
        << std::vector<intptr_t>{isc_arg_gds, isc_att_shutdown, isc_arg_end} << true;
    // A server that could not be reached at all: nothing was lost.
    QTest::newRow("never-connected") << std::vector<intptr_t>{isc_arg_gds,    isc_network_error,
                                                              isc_arg_string, arg(host),
                                                              isc_arg_gds,    isc_net_connect_err,
                                                              isc_arg_end}
                                     << false;
    // An ordinary engine error: the statement failed, but the connection still stands.
    QTest::newRow("lock-conflict") << std::vector<intptr_t>{isc_arg_gds, isc_lock_conflict, isc_arg_end}
                                   << false;
}

void TestDatabase::lostConnectionIsToldByTheStatusCodes()
{
    QFETCH(std::vector<intptr_t>, vector);
    QFETCH(bool, lost);
    const DbError e = quill::fb::errorFromVector(vector.data(), QStringLiteral("execute"));
    QCOMPARE(e.namesLostConnection(), lost);
    QCOMPARE(e.kind(), DbError::Kind::Engine);
    // Element 0 is the tag isc_arg_gds, so element 1 is the first error code, the one code()
    // reports even when a later one decides whether the connection was lost.
    QCOMPARE(e.code(), long(vector[1]));
    // What it means is the attachment's to say: no attachment has told it here.
    QVERIFY(!e.isConnectionLost());
    QVERIFY(!e.message().startsWith(DbError::connectionLostText()));
}

void TestDatabase::statementsOfAnEarlierAttachmentArePreparedAnew()
{
    EmptyDatabase t;
    Database &db = t.db();
    t.exec(QStringLiteral("create table T (ID integer not null primary key)"));
    db.execute(QStringLiteral("insert into T (ID) values (1)"));
    // Statements their owners keep: a dataset's and one of a caller's own.
    Dataset list(db, QStringLiteral("T"), QStringLiteral("select ID from T order by ID"));
    list.open();
    QCOMPARE(list.recordCount(), 1);
    Statement count(db, QStringLiteral("select count(*) from T"));
    QCOMPARE(count.execute().value(0).toInt(), 1);
    // The generation number rises with a new attachment, which gives a kept statement something to
    // compare with the attachment it was prepared on.
    const quint64 generation = db.generation();

    db.detach();
    db.attach(t.path());
    QVERIFY(db.generation() > generation);
    db.execute(QStringLiteral("insert into T (ID) values (2)"));
    // Neither object is made anew by the test. Both must notice that their prepared handles belong
    // to the ended attachment, prepare again and count the row added since: 2 instead of 1.
    list.open();
    QCOMPARE(list.recordCount(), 2);
    QCOMPARE(count.execute().value(0).toInt(), 2);
}

void TestDatabase::unencodableTextIsRefused_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("character");
    QTest::newRow("latin-umlaut") << QStringLiteral("Müller") << QStringLiteral("ü");
    // In a QString this character is a surrogate pair, so the message must name both halves
    // together, not one broken half.
    QTest::newRow("emoji") << QStringLiteral("Масло 😀") << QStringLiteral("😀");
    QTest::newRow("greek") << QStringLiteral("Ωмега") << QStringLiteral("Ω");
}

void TestDatabase::unencodableTextIsRefused()
{
    QFETCH(QString, text);
    QFETCH(QString, character);
    EmptyDatabase t;
    t.exec(QStringLiteral("create table T (ID integer, NAME varchar(40), NOTE blob sub_type 1)"));
    // The text is tried as a varchar parameter and as a text blob parameter, since both must
    // refuse a character that WIN1251 lacks instead of storing a substitute.
    for (const QString &sql : {QStringLiteral("insert into T values (1, ?, null)"),
                               QStringLiteral("insert into T values (1, 'ok', ?)")}) {
        try {
            t.db().execute(sql, {text});
            QFAIL("no exception");
        } catch (const DbError &e) {
            QCOMPARE(e.kind(), DbError::Kind::Encoding);
            QVERIFY2(e.message().contains(character), qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("WIN1251")));
        }
    }
    // Here the text is part of the SQL itself, not a parameter, and must be refused as well.
    QVERIFY_THROWS_EXCEPTION(
        DbError, t.db().execute(QStringLiteral("insert into T values (1, '%1', null)").arg(text)));
    QCOMPARE(t.db().query(QStringLiteral("select count(*) from T"))[0][0].toInt(), 0);
}

void TestDatabase::longTextReachesTheEnginesLengthCheck()
{
    EmptyDatabase t;
    t.exec(QStringLiteral("create table T (NAME varchar(5))"));
    // Five letters exactly fill varchar(5), although they would take ten bytes in UTF-8: the limit
    // counts characters.
    t.db().execute(QStringLiteral("insert into T values (?)"), {QStringLiteral("ёжики")});
    try {
        // Fourteen characters for a column of five. The text must go to the engine whole and bring
        // back its truncation error; cutting it short beforehand would lose data silently.
        t.db().execute(QStringLiteral("insert into T values (?)"), {QStringLiteral("слишком длинно")});
        QFAIL("no exception");
    } catch (const DbError &e) {
        QCOMPARE(e.kind(), DbError::Kind::Engine);
        QVERIFY2(e.message().contains(QStringLiteral("truncation")), qPrintable(e.message()));
    }
    QCOMPARE(t.db().query(QStringLiteral("select NAME from T")),
             (QList<QVariantList>{{QStringLiteral("ёжики")}}));
}

// Position is the zero-based parameter that gets the bad value. It changes between rows, so that
// an error which named the same parameter each time would be caught.
void TestDatabase::valueBeyondTheTypeIsRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("expected"); // a part of the message

    const double inf = std::numeric_limits<double>::infinity();
    const QString range = QStringLiteral(" вне допустимого диапазона");
    // The largest FLOAT is about 3.4e38, so 1e39 is a good double that the column cannot hold; it
    // must be refused, not stored as infinity.
    QTest::newRow("float-1e39") << "FLOAT" << QVariant(1e39) << 1 << QStringLiteral("число 1e+39") + range;
    QTest::newRow("float-text-1e39") << "FLOAT" << QVariant(QStringLiteral("-1e39")) << 0
                                     << QStringLiteral("число -1e39") + range;
    QTest::newRow("float-infinity") << "FLOAT" << QVariant(inf) << 1
                                    << QStringLiteral("не является конечным числом");
    QTest::newRow("float-nan") << "FLOAT" << QVariant(std::nan("")) << 1
                               << QStringLiteral("не является числом");
    // The text itself overflows a double, whose largest value is about 1.8e308. The message quotes
    // the number as it was typed.
    QTest::newRow("double-text-overflow") << "DOUBLE PRECISION" << QVariant(QStringLiteral("1e400")) << 1
                                          << QStringLiteral("число 1e400") + range;
    QTest::newRow("double-infinity") << "DOUBLE PRECISION" << QVariant(-inf) << 0
                                     << QStringLiteral("не является конечным числом");
    QTest::newRow("integer-1e300") << "INTEGER" << QVariant(1e300) << 1
                                   << QStringLiteral("число 1e+300") + range;
    QTest::newRow("integer-text-huge") << "INTEGER" << QVariant(QStringLiteral("99999999999999999999999"))
                                       << 1 << QStringLiteral("число 99999999999999999999999") + range;
    // 3000000000 fits the 64-bit variant but not INTEGER, which ends at 2147483647; without a
    // check the upper bits would be lost.
    QTest::newRow("integer-from-64-bit")
        << "INTEGER" << QVariant(qlonglong(3000000000)) << 0 << QStringLiteral("число 3000000000") + range;
    QTest::newRow("smallint") << "SMALLINT" << QVariant(40000) << 1 << QStringLiteral("число 40000") + range;
    // With two decimals 400 is scaled to 40000, beyond the 32767 of the 16-bit integer behind
    // NUMERIC(4,2). The message must still speak of 400, the number given.
    QTest::newRow("numeric-scaled") << "NUMERIC(4,2)" << QVariant(400.0) << 1
                                    << QStringLiteral("число 400") + range;
    QTest::newRow("letters") << "INTEGER" << QVariant(QStringLiteral("12a")) << 1
                             << QStringLiteral("«12a» не является числом");
    // Half of a surrogate pair is no character and cannot be shown, so the message gives its code.
    QTest::newRow("lone-surrogate") << "VARCHAR(10)" << QVariant(QStringLiteral("ab") + QChar(0xD800)) << 1
                                    << QStringLiteral("символ с кодом U+D800,");
}

void TestDatabase::valueBeyondTheTypeIsRefused()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(int, position);
    QFETCH(QString, expected);

    EmptyDatabase t;
    t.exec(QStringLiteral("create table T (A %1, B %1)").arg(type));
    // The other parameter stays NULL, which is valid, so the error can only concern the one at
    // position.
    QVariantList params{QVariant(), QVariant()};
    params[position] = value;
    try {
        t.db().execute(QStringLiteral("insert into T (A, B) values (?, ?)"), params);
        QFAIL("no exception");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        // U+FFFD in the message would mean that an unprintable character had been pasted into it,
        // as could happen in the lone-surrogate row.
        QVERIFY2(!e.message().contains(QChar::ReplacementCharacter), qPrintable(e.message()));
        QCOMPARE(e.parameterIndex(), position);
        // A Usage error counts parameters from 1 in its text, so position 1 reads as parameter 2,
        // while parameterIndex stays zero-based. Any other error here must be of the Encoding
        // kind.
        if (e.kind() == DbError::Kind::Usage)
            QVERIFY2(e.message().startsWith(
                         QStringLiteral("Недопустимое значение параметра %1: ").arg(position + 1)),
                     qPrintable(e.message()));
        else
            QCOMPARE(e.kind(), DbError::Kind::Encoding);
    }
    QCOMPARE(t.db().query(QStringLiteral("select count(*) from T"))[0][0].toInt(), 0);
}

// The child half of savedRowSurvivesKill (QUILL_TEST_CHILD=save): saves one row, reports,
// and waits to be killed.
[[noreturn]] static void childSaveAndWait(const QString &path)
{
    Database db;
    db.attach(path);
    // The only save. The child neither commits nor detaches afterwards, so the row can survive
    // only if execute has committed it before returning.
    db.execute(QStringLiteral("insert into T (NAME) values (?)"), {QStringLiteral("сохранено")});
    std::printf("saved\n");
    // Output to a pipe is buffered in blocks; without the flush the parent would wait for the word
    // until its timeout.
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}

void TestDatabase::savedRowSurvivesKill()
{
    quill::test::Sandbox sandbox;
    const QString path = sandbox.filePath(QStringLiteral("kill.fdb"));
    Database::createFile(path, Database::CreateOptions{true});
    {
        // This attachment is ended before the child starts, so the table is committed and the
        // child works on the file alone.
        Database db;
        db.attach(path);
        db.execute(QStringLiteral("create table T (NAME varchar(20))"));
        db.detach();
    }

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILL_TEST_CHILD"), QStringLiteral("save"));
    env.insert(QStringLiteral("QUILL_TEST_CHILD_ARG"), path);
    child.setProcessEnvironment(env);
    // Starts this very program; the variable set above makes initMain call childSaveAndWait
    // instead of going on to the tests.
    child.start(QCoreApplication::applicationFilePath());
    QVERIFY(child.waitForStarted());
    QVERIFY(child.waitForReadyRead(20000));
    // The kill must wait for this line: it proves that the child's execute has returned. Killed
    // earlier, the child might not have saved anything yet.
    QCOMPARE(child.readLine().trimmed(), QByteArray("saved"));
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished());
    // CrashExit confirms that the signal ended the child, so no orderly shutdown could have
    // written the row.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    Database db;
    db.attach(path);
    QCOMPARE(db.query(QStringLiteral("select NAME from T")),
             (QList<QVariantList>{{QStringLiteral("сохранено")}}));
}

void TestDatabase::savesLeaveNoGarbageBehindAnOpenList()
{
    constexpr int kRows = 10, kSaves = 300;
    EmptyDatabase t;
    t.exec(QStringLiteral("create table T (ID integer not null primary key, N integer default 0 not null)"));
    for (int i = 0; i < kRows; ++i)
        t.db().execute(QStringLiteral("insert into T (ID) values (?)"), {i});
    // A list left on screen with its first rows only, and a card read now and then.
    Dataset list(t.db(), QStringLiteral("LIST"), QStringLiteral("select ID, N from T order by ID"));
    // Reads 3 of the 10 rows and stops, which leaves the list unfinished during all the saves. A
    // transaction held open for it would keep the old row versions alive.
    list.open(3);
    QVERIFY(!list.isFetchedAll());
    for (int i = 0; i < kSaves; ++i) {
        t.db().execute(QStringLiteral("update T set N = N + 1 where ID = ?"), {i % kRows});
        // As 7 and 10 share no factor, these reads pass through all the rows in turn: 0, 7, 4, 1
        // and so on.
        if (i % 7 == 0)
            QCOMPARE(t.db().query(QStringLiteral("select N from T where ID = ?"), {i % kRows}).size(), 1);
    }
    QVERIFY(!t.db().inTransaction());

    // Garbage collection is free to follow every save: nothing old is still active, and the
    // table keeps no chain of back versions (held for the whole run, it would keep kSaves).
    const Database::TransactionCounters c = t.db().transactionCounters();
    QVERIFY2(c.next - c.oldestActive <= 2 && c.next - c.oldestSnapshot <= 2,
             qPrintable(QStringLiteral("next %1, oldest active %2, oldest snapshot %3")
                            .arg(c.next)
                            .arg(c.oldestActive)
                            .arg(c.oldestSnapshot)));
    const quill::services::RecordVersions v = quill::services::recordVersions(t.path(), QStringLiteral("T"));
    QCOMPARE(v.records, qint64(kRows));
    // One back version per row is allowed, 10 in all, since the latest update of a row may still
    // have its predecessor waiting to be collected.
    QVERIFY2(v.versions <= kRows && v.maxVersions <= 1,
             qPrintable(QStringLiteral("%1 back versions, %2 at most").arg(v.versions).arg(v.maxVersions)));

    // The list reads on where it stopped, and sees every save.
    while (list.fetchMore(100) > 0) {
    }
    QCOMPARE(list.recordCount(), kRows);
    // 300 saves spread over 10 rows give each row 30 updates. The last row is checked, which the
    // list had not yet read when the saves began.
    QCOMPARE(list.value(kRows - 1, 1).toInt(), kSaves / kRows);
    list.unprepare();
}

// A save whose commit the engine refuses (as when the disk is full as the pages are written)
// is undone: it is not stored with the next save, and the next save is not refused for it.
void TestDatabase::failedCommitUndoesTheSave()
{
    EmptyDatabase t;
    Database &db = t.db();
    t.exec(QStringLiteral("create table T (ID integer not null primary key)"));
    t.exec(QStringLiteral("create exception NO_COMMIT 'Фиксация отклонена'"));
    // The trigger fires at commit, not at the insert: the row -1 goes in without complaint and
    // only ending the transaction fails, which is the path under test.
    t.exec(QStringLiteral("create trigger REFUSE_COMMIT on transaction commit as begin "
                          "if (exists (select * from T where ID < 0)) then exception NO_COMMIT; end"));
    const QString insert = QStringLiteral("insert into T (ID) values (?)");
    try {
        db.execute(insert, {-1});
        QFAIL("the commit was not refused");
    } catch (const DbError &e) {
        QCOMPARE(e.exceptionName(), u"NO_COMMIT"_qs);
    }
    QVERIFY(!db.inTransaction());
    // Were the row -1 still pending, the trigger would find it again and refuse this commit too.
    // The list of IDs must then be 1 alone, with no -1 beside it.
    db.execute(insert, {1});
    QCOMPARE(db.query(QStringLiteral("select list(ID) from T")).value(0).value(0).toString(), u"1"_qs);
}

void TestDatabase::writerEndsOnceNoCursorIsOpen()
{
    EmptyDatabase t;
    Database &db = t.db();
    t.exec(QStringLiteral("create table T (ID integer not null primary key)"));
    const QString insert = QStringLiteral("insert into T (ID) values (?)");
    // Counts through the same attachment, so it sees changes still pending as well as committed
    // ones.
    const auto count = [&] {
        return db.query(QStringLiteral("select count(*) from T")).value(0).value(0).toInt();
    };

    // A save ends the writer; a refused one leaves none behind and nothing of itself.
    db.execute(insert, {1});
    QVERIFY(!db.inTransaction());
    // ID 1 is already there, so the primary key refuses the insert.
    QVERIFY_THROWS_EXCEPTION(DbError, db.execute(insert, {1}));
    QVERIFY(!db.inTransaction());
    QCOMPARE(count(), 1);

    // Changes a caller runs itself stay pending, visible to this attachment's selects, also
    // past a refused save, until the caller ends them.
    db.statement(insert).execute({2});
    QVERIFY(db.inTransaction());
    QCOMPARE(count(), 2);
    // The refused save shares the transaction with the pending row 2. Only its own insert may be
    // undone; rolling back everything would drop the count to 1.
    QVERIFY_THROWS_EXCEPTION(DbError, db.execute(insert, {1}));
    QCOMPARE(count(), 2);
    db.rollback();
    QVERIFY(!db.inTransaction());
    QCOMPARE(count(), 1);

    // A save under an open cursor of the writer commits at once; the cursor reads on, and the
    // writer ends when it closes.
    db.statement(insert).execute({2});
    Statement &rows = db.statement(QStringLiteral("select ID from T order by ID"));
    rows.open();
    QVariant id;
    QVERIFY(rows.fetch(&id));
    QCOMPARE(id.toInt(), 1);
    // The commit takes the pending row 2 along with row 3. The transaction still shows as open
    // because the cursor needs it; an ordinary commit would close the cursor, and the next fetch
    // would fail.
    db.execute(insert, {3});
    QVERIFY(db.inTransaction());
    QVERIFY(rows.fetch(&id));
    QCOMPARE(id.toInt(), 2);
    rows.close();
    QVERIFY(!db.inTransaction());
    // A new attachment sees only what was committed, so the count of 3 shows that rows 1, 2 and 3
    // were all stored.
    db.detach();
    db.attach(t.path());
    QCOMPARE(count(), 3);
}

// Under a Russian desktop the C library's numeric locale writes and reads a decimal comma.
// Numbers bound to statements and written in scripts arrive whole all the same; the embedded
// engine turns a double into text by that locale, so the program keeps it at "C" and the
// engine's texts keep the point.
void TestDatabase::numbersIgnoreTheDesktopLocale()
{
    // setlocale returns a pointer to text that a later call may overwrite, so the name is copied
    // at once.
    const QByteArray saved = std::setlocale(LC_NUMERIC, nullptr);
    QVERIFY2(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"),
             "the locale ru_RU.UTF-8 is missing (make test makes it)");
    // Makes sure that the comma is really in force; under a point the rest would prove nothing.
    QCOMPARE(quill::cDecimalPoint(), ',');
    EmptyDatabase t;
    quill::ScriptRunner script(t.db());
    script.setScript(QStringLiteral("create table T (ID integer, X double precision, N numeric(15,2));\n"
                                    "insert into T values (1, 10357.5, 0.13);\n"
                                    "insert into T values (2, -0.125, 12.5);\n"));
    // The outcome is kept and checked only after the locale is put back, because a failing check
    // returns at once and would leave the comma to the tests that follow.
    const bool ran = script.execute();
    t.db().execute(QStringLiteral("insert into T values (?, ?, ?)"), {3, 2.25, 1234.56});
    const auto values = t.db().query(QStringLiteral("select X, N from T order by ID"));
    // From here the engine writes numbers with a point again, which the casts to varchar in the
    // next query depend on.
    quill::keepNumericLocaleC();
    const auto texts = t.db().query(
        QStringLiteral("select cast(X as varchar(30)), cast(N as varchar(20)) from T order by ID"));
    std::setlocale(LC_NUMERIC, saved.constData());
    QVERIFY2(ran, qPrintable(script.failure() ? script.failure()->error.message() : QString()));
    QCOMPARE(values, (QList<QVariantList>{{10357.5, 0.13}, {-0.125, 12.5}, {2.25, 1234.56}}));
    QCOMPARE(texts.size(), 3);
    // Only the beginning is compared, as the engine may write further digits after it for a
    // double. The numeric columns have two fixed decimals, so 12.5 reads 12.50.
    QVERIFY2(texts[0][0].toString().startsWith(u"10357.5"), qPrintable(texts[0][0].toString()));
    QCOMPARE(texts[1][1].toString(), QStringLiteral("12.50"));
    QCOMPARE(texts[2][1].toString(), QStringLiteral("1234.56"));
}

void TestDatabase::initMain()
{
    // childSaveAndWait does not return, so the child process stays in it until it is killed and
    // runs none of the tests.
    if (qgetenv("QUILL_TEST_CHILD") == "save")
        childSaveAndWait(qEnvironmentVariable("QUILL_TEST_CHILD_ARG"));
}

QUILL_TEST_GUILESS_MAIN(TestDatabase)

#include "tst_database.moc"
