// The schema script as the program provisions it: seed rows, named exceptions, keys and
// the trigger rules of every table, run against a copy of the provisioned template through
// the program's own data layer; and the same two carried scripts run by isql, which must
// give the same database.

#include "Cp1251.h"
#include "Database.h"
#include "DatabaseUpgrade.h"
#include "DbError.h"
#include "SqlParams.h"
#include "Statement.h"
#include "TestMain.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;
using quill::Database;
using quill::DbError;

namespace {

// The exceptions created at the head of the schema script, with the texts the user is
// shown.
const QList<QPair<QString, QString>> kExceptions = {
    {u"ADMIN_RIGHTS_NO_CH"_s, u"Права администратора менять запрещено"_s},
    {u"ROLE_HAS_NAME"_s, u"Роль должна иметь название"_s},
    {u"MAT_HAS_NAME"_s, u"Материал должен иметь название"_s},
    {u"ROLENAME_ALREADY_EXIST"_s, u"Роль с таким названием уже существует"_s},
    {u"ACTION_NO_DEL"_s, u"Пользовательские действия удалять запрещено"_s},
    {u"MATERIAL_NOT_ENOUGTH"_s, u"На складе недостаточно данного материала"_s},
    {u"TEST_EXCEPT"_s, u"Test"_s},
    {u"SEED_NO_DEL"_s, u"Эта запись нужна программе. Удаление запрещено"_s},
    {u"SEED_NO_RENAME"_s,
     u"Эта запись нужна программе. В её названии можно менять только регистр букв и пробелы"_s},
    {u"SEED_NO_CH"_s, u"Эта запись нужна программе. Менять её назначение запрещено"_s},
};

// Compared with what Shop::outcome() returns for a statement that ran, so both sides use this one
// constant.
const QString kAccepted = u"accepted"_s;

// The outcome of a statement refused by a named exception, as Shop::outcome() gives it.
QString refused(const QString &exception)
{
    // Builds the text from the table above, so a data row names only the exception and the message
    // is written once. For MAT_HAS_NAME the result is that name, a colon and its Russian text.
    for (const auto &e : kExceptions)
        if (e.first == exception)
            return e.first + u": "_s + e.second;
    // A name missing from kExceptions gives a text that no outcome equals, so a misspelt name in a
    // data row fails instead of passing.
    return u"unknown exception "_s + exception;
}

// The engine's string-truncation error (a configuration value too long for the variable
// a trigger reads it into).
const QString kTruncation = u"engine -802"_s;

// Turns one value into the text the expected rows are written in. Null, numbers and timestamps get
// a fixed form here so that an expectation can be a plain string.
QString text(const QVariant &v)
{
    // Null is tested before the type, since a null value still has one. It gets a mark of its own
    // so that it cannot be taken for an empty string.
    if (v.isNull())
        return u"<null>"_s;
    switch (v.typeId()) {
    case QMetaType::Double:
        // Twelve significant digits in the general format drop trailing zeros and the noise of
        // binary fractions: 1350.0 becomes "1350", 0.1 + 0.2 becomes "0.3", and 12345678.91 with
        // its ten digits stays whole.
        return QString::number(v.toDouble(), 'g', 12);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return v.toString();
    }
}

// "now" when the timestamp column was set by the engine's clock while the shop was open
// (between :OPENED, the engine's time when the copy was attached, and the present
// statement), else its text.
QString stamp(const QString &column)
{
    // Gives a piece of SQL, not a value; the column goes in twice. For a null column the
    // comparison is unknown, so iif takes the second branch, and casting null leaves null, which
    // rows() shows as "<null>". A select using it needs :OPENED, which the constructor of Shop
    // binds.
    return u"iif(%1 between :OPENED and current_timestamp, 'now', cast(%1 as varchar(30)))"_s.arg(column);
}

// A copy of the provisioned template in a folder of its own, attached through the data
// layer. Statements may carry ":NAME" markers, bound from the names set with bind().
class Shop
{
public:
    // The time of opening is read from the engine after attaching, and not from the client's
    // clock, because stamp() compares it with columns the engine filled. Both ends of that
    // comparison then come from one clock.
    Shop()
    {
        m_path = quill::test::installTemplate(m_sandbox.path());
        m_db.attach(m_path);
        bind(u"OPENED"_s, value(u"select current_timestamp from RDB$DATABASE"_s));
    }

    Database &db() { return m_db; }

    // Names are kept in upper case, the form the markers in the statements have. Binding a name
    // again replaces its value, which lets the data rows of one test share a database and still
    // give :ORDER or :A a new meaning each time.
    void bind(const QString &name, const QVariant &value) { m_names.insert(name.toUpper(), value); }
    // An identifier no generator of the schema will reach during the test run.
    int freshId() { return m_nextId++; }

    // Runs one statement (or each of a list); false, with lastError() telling why, when one fails.
    bool run(const QString &sql)
    {
        // The result is thrown away; only success counts. On failure the statement is stored
        // before the engine's message, so RUN shows which of several statements was refused.
        try {
            fetch(sql);
            return true;
        } catch (const DbError &e) {
            m_error = sql + u"\n"_s + e.message();
            return false;
        }
    }
    bool run(const QStringList &statements)
    {
        // Stops at the first failure, so lastError() belongs to that statement and the later ones
        // are not tried.
        for (const QString &sql : statements)
            if (!run(sql))
                return false;
        return true;
    }
    QString lastError() const { return m_error; }

    // Rows of a select (or the returned row of a statement), each as its values joined by " | ".
    QStringList rows(const QString &sql)
    {
        // An error becomes a single row of text instead of leaving the function. The comparison in
        // the test then fails and shows the engine's message as the actual value.
        try {
            QStringList out;
            for (const QVariantList &r : fetch(sql)) {
                QStringList values;
                for (const QVariant &v : r)
                    values.append(text(v));
                out.append(values.join(u" | "_s));
            }
            return out;
        } catch (const DbError &e) {
            return {u"<error: "_s + e.message() + u">"_s};
        }
    }
    QString row(const QString &sql)
    {
        const QStringList all = rows(sql);
        // No rows gives a text of its own, different from a row holding null. A missing record and
        // an empty column thus look different in a failure.
        return all.isEmpty() ? u"<no row>"_s : all.first();
    }
    QString list(const QString &sql)
    {
        const QStringList all = rows(sql);
        // Joins the rows with "; " and says "none" for an empty result. It suits checks where the
        // number of rows matters, as an extra row would lengthen the text.
        return all.isEmpty() ? u"none"_s : all.join(u"; "_s);
    }
    QVariant value(const QString &sql)
    {
        // Gives the first column of the first row. No row, null and a failed statement all come
        // back as a null value, so a caller that has to tell them apart should use row() instead.
        try {
            const QList<QVariantList> all = fetch(sql);
            return all.isEmpty() || all.first().isEmpty() ? QVariant() : all.first().first();
        } catch (const DbError &) {
            return {};
        }
    }
    // The identifier an "insert ... returning ID" gave, 0 when it failed.
    int insert(const QString &sql)
    {
        try {
            const QList<QVariantList> all = fetch(sql);
            // value(0) on an empty row is a null value and converts to 0. Zero can mark failure
            // because the identifiers here start at 1.
            return all.isEmpty() ? 0 : all.first().value(0).toInt();
        } catch (const DbError &e) {
            m_error = sql + u"\n"_s + e.message();
            return 0;
        }
    }

    // "accepted" when the statement runs; for a named exception "NAME: message" built from
    // the error's exceptionName() and exceptionText(); "engine <SQLCODE>" for other errors.
    QString outcome(const QString &sql)
    {
        // Tells a refusal by one of the schema's own exceptions from any other error of the
        // engine. The first is compared with refused(), the second by its code, as with
        // kTruncation.
        try {
            fetch(sql);
            return kAccepted;
        } catch (const DbError &e) {
            if (e.isNamedException())
                return e.exceptionName() + u": "_s + e.exceptionText();
            return u"engine "_s + QString::number(e.sqlCode());
        }
    }

private:
    // The one way to the database for the helpers above. It replaces the ":NAME" markers by
    // positional parameters, runs the statement and gives the result as a list of rows, whichever
    // kind of statement it was.
    QList<QVariantList> fetch(const QString &sql)
    {
        const quill::NamedSql parsed = quill::parseNamedParameters(sql);
        QVariantList params;
        // One value is appended for each place in the statement, in order. A name used twice is
        // therefore passed twice, as the engine's parameters are matched by position alone.
        for (const QString &name : parsed.positions) {
            const auto it = m_names.constFind(name);
            // An unbound name is an error and not a silent null. It is thrown as a DbError so that
            // the helpers report it like a refused statement.
            if (it == m_names.constEnd())
                throw DbError(DbError::Kind::Usage, u"no value bound to :"_s + name, sql);
            params.append(*it);
        }
        // A select may give many rows and goes through query(). Other statements give at most the
        // one row of their "returning" clause.
        if (m_db.statement(parsed.sql).isSelect())
            return m_db.query(parsed.sql, params);
        const QVariantList out = m_db.execute(parsed.sql, params);
        // A statement that returns nothing gives an empty list and not a list with an empty row,
        // so row() answers "<no row>" for it.
        return out.isEmpty() ? QList<QVariantList>{} : QList<QVariantList>{out};
    }

    // Declared before m_db because members are destroyed in reverse order: the database is closed
    // first, and the folder holding its file goes afterwards.
    quill::test::Sandbox m_sandbox;
    QString m_path;
    Database m_db;
    QHash<QString, QVariant> m_names;
    QString m_error;
    // The first explicit identifier. The seeds and the few rows saved in a test keep the
    // generators far below it.
    int m_nextId = 1000000;
};

// QVERIFY2 returns from the function it stands in, so this belongs in void test functions. A list
// in braces has to be wrapped in parentheses at the call, or the preprocessor splits it at its
// commas.
#define RUN(shop, sql) QVERIFY2((shop).run(sql), qPrintable((shop).lastError()))

// Two named materials with 5 in stock, one without a name (4 in stock) and one stock
// document of every operation type plus one without a type: :A, :B, :NONAME, :IN (1),
// :OUT (2), :OFF (3), :RET (4), :UNTYPED. :L1 and :L2 are free line identifiers.
bool addStockFixture(Shop &shop)
{
    // The order matters: :IN is the first document inserted and so has the lowest identifier.
    // stockState() relies on this when it takes everything from :IN upwards as belonging to the
    // present fixture.
    const QList<QPair<QString, QString>> inserts = {
        {u"A"_s, u"insert into MAT (MATNAME, QUANTITY, COST) values ('Шина', 5, 100) returning ID"_s},
        {u"B"_s, u"insert into MAT (MATNAME, QUANTITY, COST) values ('Диск', 5, 100) returning ID"_s},
        {u"NONAME"_s, u"insert into MAT (MATNAME, QUANTITY) values (null, 4) returning ID"_s},
        {u"IN"_s, u"insert into STOREMAT (IDOTYPE) values (1) returning ID"_s},
        {u"OUT"_s, u"insert into STOREMAT (IDOTYPE) values (2) returning ID"_s},
        {u"OFF"_s, u"insert into STOREMAT (IDOTYPE) values (3) returning ID"_s},
        {u"RET"_s, u"insert into STOREMAT (IDOTYPE) values (4) returning ID"_s},
        {u"UNTYPED"_s, u"insert into STOREMAT (IDOTYPE) values (null) returning ID"_s},
    };
    for (const auto &[name, sql] : inserts) {
        const int id = shop.insert(sql);
        // Stops at the first insert that failed, whose text is then in lastError(). The caller
        // checks the result, since going on would leave a name unbound or still pointing at an
        // earlier row's fixture.
        if (id == 0)
            return false;
        shop.bind(name, id);
    }
    // Only the identifiers are set aside here. The lines themselves are inserted by the data rows,
    // which can then refer to them in later statements.
    shop.bind(u"L1"_s, shop.freshId());
    shop.bind(u"L2"_s, shop.freshId());
    return true;
}

// Stock of :A and :B.
QString stockOfAB(Shop &shop)
{
    // Two subselects over the one-row table RDB$DATABASE put both stocks into a single row. Right
    // after the fixture it reads "5 | 5".
    return shop.row(
        u"select (select QUANTITY from MAT where ID = :A), (select QUANTITY from MAT where ID = :B) "
        "from RDB$DATABASE"_s);
}

// Everything a stock movement may touch in the stock fixture.
QString stockState(Shop &shop)
{
    // Taken before and after a refused statement and compared as text. Selecting from :IN upwards
    // also catches a document that a line would have opened for itself, as its identifier is
    // higher than the fixture's.
    return u"stock: "_s +
           shop.row(
               u"select (select QUANTITY from MAT where ID = :A), (select QUANTITY from MAT where ID = :B), "
               "(select QUANTITY from MAT where ID = :NONAME) from RDB$DATABASE"_s) +
           u" / lines: "_s +
           shop.list(
               u"select ID, IDSTOREMAT, IDMAT, QUANTITY, DEL from STORE where IDSTOREMAT >= :IN order by ID"_s) +
           u" / documents: "_s +
           shop.list(u"select ID, IDOTYPE, SUMSTORE from STOREMAT where ID >= :IN order by ID"_s);
}

// An order line's reservation, the stock of its two materials, the order's stock
// documents and its total.
QString orderState(const QString &reserved, const QString &stock, const QString &documents,
                   const QString &total)
{
    // The same format serves the expected and the actual state, so the two texts can differ only
    // in their values.
    return u"reserved: %1 / stock: %2 / documents: %3 / total: %4"_s.arg(reserved, stock, documents, total);
}

// Needs :LINE, :ORDER, :M1 and :M2 bound beforehand. The reservation is found through the line,
// the documents and the total through the order. That difference shows when a line moves to
// another order.
QString orderState(Shop &shop)
{
    return orderState(
        shop.list(u"select M.MATNAME, S.QUANTITY, S.PRICEBUY, S.PRICESELL, S.DEL from STORE S "
                  "join MAT M on M.ID = S.IDMAT where S.IDORDMAT = :LINE order by S.ID"_s),
        shop.row(
            u"select (select QUANTITY from MAT where ID = :M1), (select QUANTITY from MAT where ID = :M2) "
            "from RDB$DATABASE"_s),
        shop.list(u"select IDOTYPE, SUMSTORE from STOREMAT where IDORDER = :ORDER order by ID"_s),
        shop.row(u"select SUMORDER from ORDERS where ID = :ORDER"_s));
}

// The user tables of the schema, in the order the script creates them.
const QStringList kTables = {
    u"CONFIG"_s,     u"ROLES"_s,         u"NAL"_s,       u"STATES"_s,    u"USERS"_s,     u"ACTIONS"_s,
    u"RIGHTS"_s,     u"ROLES_ACTIONS"_s, u"DISCOUNTS"_s, u"CUST"_s,      u"CUSTPHONE"_s, u"CNTRY"_s,
    u"PROD"_s,       u"CMAT"_s,          u"CSERV"_s,     u"SERV"_s,      u"POSITS"_s,    u"ESTATS"_s,
    u"EMPLS"_s,      u"OTYPE"_s,         u"MAT"_s,       u"PAYSTATUS"_s, u"STOREMAT"_s,  u"STORE"_s,
    u"MODEL"_s,      u"MARK"_s,          u"ATYPE"_s,     u"AYEAR"_s,     u"OSTATE"_s,    u"PAYSTATE"_s,
    u"AUTO"_s,       u"AUTOREGPART"_s,   u"ORDERS"_s,    u"PARTS"_s,     u"ORDPARTS"_s,  u"TAXRATES"_s,
    u"ORDSERV"_s,    u"ORDMAT"_s,        u"PAYTYPE"_s,   u"PURPOSE"_s,   u"PAY"_s,       u"SALARY"_s,
    u"CASH_MONTH"_s,
};

QString userRelations(const QString &alias)
{
    // Limits a query on constraints, indexes or fields to the tables that are not the engine's
    // own. The argument is the alias of the outer query, whose relation name the subquery is
    // matched with.
    return u"exists (select 1 from RDB$RELATIONS r where r.RDB$RELATION_NAME = %1.RDB$RELATION_NAME "
           "and coalesce(r.RDB$SYSTEM_FLAG, 0) = 0)"_s.arg(alias);
}

} // namespace

// A test uses either the copy given by shop(), shared by its data rows, or a Shop of its own when
// a row changes what the next would rely on, such as configuration or role names. The isql
// comparison works on two separate files.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    // Seeds, keys and exceptions
    void seedTablesAndIdentifiers_data();
    void seedTablesAndIdentifiers();
    void seedRows_data();
    void seedRows();
    void permissions_data();
    void permissions();
    void declaredKeys();
    void namedExceptions_data();
    void namedExceptions();

    // Reference and master tables
    void roleNames_data();
    void roleNames();
    void adminRightsAndActions_data();
    void adminRightsAndActions();
    void stamps_data();
    void stamps();
    void paymentKeepsItsDateOnLaterSaves();
    void serviceHours_data();
    void serviceHours();
    void materialChecks_data();
    void materialChecks();
    void vehicleFullName_data();
    void vehicleFullName();

    // Numbers
    void firstNumbers();
    void numbers_data();
    void numbers();

    // Work-order lines and totals
    void serviceLineSums_data();
    void serviceLineSums();
    void materialLineSums_data();
    void materialLineSums();
    void linePricesFollowTheCatalogue();
    void orderTotal_data();
    void orderTotal();
    void orderTextLimit_data();
    void orderTextLimit();
    void orderStatusDate_data();
    void orderStatusDate();

    // Reservations of order material lines
    void reservationFollowsOrderLine();
    void reservationMovesWithItsOrder();
    void shortageRefusesOrderLine_data();
    void shortageRefusesOrderLine();

    // Stock lines and documents
    void stockFollowsLines_data();
    void stockFollowsLines();
    void stockRefusalsUndoTheStatement_data();
    void stockRefusalsUndoTheStatement();
    void lineWithoutDocumentGetsOne();
    void documentAmount_data();
    void documentAmount();

    // Payments
    void payStates_data();
    void payStates();
    void paymentObjectText_data();
    void paymentObjectText();

    // The carried scripts under isql
    void isqlBuildsTheSameDatabase_data();
    void isqlBuildsTheSameDatabase();

    void cleanupTestCase();

private:
    // One copy of the template per test function, shared by its data rows.
    Shop &shop();
    // Replaced when another test function begins, so generators and rows start anew for each
    // function but carry on between the rows of one.
    std::unique_ptr<Shop> m_shop;
    // The name of the function m_shop was made for. It is kept as a copy and compared by content
    // in shop().
    QByteArray m_shopFunction;

    // The isql-built database and a copy of the template, made once for the equivalence rows.
    bool buildWithIsql(QString *why);
    // Also marks that the build was tried: once it exists, buildWithIsql() returns the remembered
    // result and builds nothing again.
    std::unique_ptr<quill::test::Sandbox> m_isqlSandbox;
    QString m_isqlPath;
    QString m_isqlProgramCopy;
    QString m_isqlBuilt;
    // Empty after a successful build. Otherwise it holds the reason, which later data rows report
    // without running isql again.
    QString m_isqlFailure;
};

Shop &TestSchema::shop()
{
    // The test function's name stays the same for all its data rows, so the copy is made at the
    // first row and reused by the others. Rows that share it must use different identifiers or
    // bind fresh ones.
    if (!m_shop || m_shopFunction != QTest::currentTestFunction()) {
        // The old copy is let go before the new one is made, so two are not held open at the same
        // time.
        m_shop.reset();
        m_shop = std::make_unique<Shop>();
        m_shopFunction = QTest::currentTestFunction();
    }
    return *m_shop;
}

void TestSchema::cleanupTestCase()
{
    // Closes the database and removes the folders at the end of the run, without waiting for the
    // test object to be destroyed.
    m_shop.reset();
    m_isqlSandbox.reset();
}

// ---- Seeds, keys and exceptions ----------------------------------------------------

void TestSchema::seedTablesAndIdentifiers_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("generator");
    QTest::addColumn<int>("rows");

    // Only seeded tables are listed; one that is absent, such as SERV, is expected to be empty.
    // The 99 rows of ROLES_ACTIONS are 33 actions for each of 3 roles.
    const QHash<QString, int> seeded = {
        {u"CONFIG"_s, 5},
        {u"ROLES"_s, 3},
        {u"NAL"_s, 2},
        {u"STATES"_s, 2},
        {u"USERS"_s, 3},
        {u"ACTIONS"_s, 33},
        {u"RIGHTS"_s, 4},
        {u"ROLES_ACTIONS"_s, 99},
        {u"DISCOUNTS"_s, 3},
        {u"CUST"_s, 1},
        {u"CNTRY"_s, 3},
        {u"POSITS"_s, 3},
        {u"ESTATS"_s, 2},
        {u"OTYPE"_s, 4},
        {u"PAYSTATUS"_s, 3},
        {u"MODEL"_s, 4},
        {u"MARK"_s, 4},
        {u"ATYPE"_s, 3},
        {u"AYEAR"_s, 20},
        {u"OSTATE"_s, 7},
        {u"PAYSTATE"_s, 3},
        {u"PAYTYPE"_s, 2},
        {u"PURPOSE"_s, 2},
        {u"TAXRATES"_s, 2},
        // The number of the shop's own phone, kept by the trigger of its row in CUST.
        {u"CUSTPHONE"_s, 1},
    };
    // In creation order, so that STOREMAT is looked at before the row saved into STORE
    // brings a document of its own.
    for (const QString &table : kTables) {
        // Generators are named after their table, as GEN_ORDERS for ORDERS. POSITS is the one
        // exception, with GEN_POSITIONS.
        const QString generator = table == u"POSITS"_s ? u"GEN_POSITIONS"_s : u"GEN_"_s + table;
        QTest::newRow(qPrintable(table.toLower().replace(u'_', u'-')))
            << table << generator << seeded.value(table, 0);
    }
}

// Exactly the seed rows, numbered 1, 2, 3 ... by the table's generator, which a row saved
// without an identifier then continues.
void TestSchema::seedTablesAndIdentifiers()
{
    QFETCH(QString, table);
    QFETCH(QString, generator);
    QFETCH(int, rows);
    Shop &s = shop();
    // Count, lowest and highest identifier together show that the numbering has no gaps: 33 rows
    // give "33 | 1 | 33". On an empty table min and max are null.
    QCOMPARE(s.row(u"select count(*), min(ID), max(ID) from %1"_s.arg(table)),
             rows == 0 ? u"0 | <null> | <null>"_s : u"%1 | 1 | %1"_s.arg(rows));
    // Stepping a generator by 0 reads its value without moving it. It has to stand at the number
    // of seed rows, or the next row saved would meet a used identifier or leave a gap.
    QCOMPARE(s.row(u"select gen_id(%1, 0) from RDB$DATABASE"_s.arg(generator)), QString::number(rows));
    // A tax row has no defaults: a date and a regime are its whole content.
    const QString values =
        table == u"TAXRATES"_s ? u"(FROM_DATE, REGIME) values ('01.01.2030', 'УСН')"_s : u"default values"_s;
    // The insert gives no identifier, so the trigger has to take it from the generator: after 33
    // seeds the new row is 34, and in an empty table it is 1.
    QCOMPARE(s.row(u"insert into %1 %2 returning ID"_s.arg(table, values)), QString::number(rows + 1));
}

void TestSchema::seedRows_data()
{
    // A row holds a select and its complete result. The selects are ordered by ID, so a seed row
    // that is missing, added or out of place changes the list.
    QTest::addColumn<QString>("select");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("config") << u"select ID, PNAME, PVALUE from CONFIG order by ID"_s
                            << QStringList{u"1 | REPORTSNUM | 1-"_s, u"2 | ORDERSNUM | A-"_s,
                                           u"3 | ORDERSPOSTFIX | 001"_s, u"4 | ORDERSTEXT | Заказ"_s,
                                           u"5 | NEWROLENAME | Новая роль"_s};
    QTest::newRow("roles") << u"select ID, ROLENAME, COMMENT from ROLES order by ID"_s
                           << QStringList{u"1 | Администратор | Администратор"_s,
                                          u"2 | Оператор | Оператор"_s,
                                          u"3 | Только просмотр | Только просмотр"_s};
    QTest::newRow("nal") << u"select ID, NAME from NAL order by ID"_s
                         << QStringList{u"1 | Безналичный"_s, u"2 | Наличный"_s};
    QTest::newRow("states") << u"select ID, STATENAME from STATES order by ID"_s
                            << QStringList{u"1 | Активен"_s, u"2 | Заблокирован"_s};
    // The password and the creation date are reduced to words. What is checked is that the
    // password is empty or null and that the date was filled by the trigger, since the date itself
    // differs with each provisioning.
    QTest::newRow("users") << u"select ID, USERNAME, ID_ROLE, STATE, iif(coalesce(PASSWORD, '') = '', 'no "
                              u"password', 'password'), "
                              "iif(SYS_CREATE_DATE is null, 'unstamped', 'stamped') from USERS order by ID"_s
                           << QStringList{u"1 | Администратор | 1 | 1 | no password | stamped"_s,
                                          u"2 | Оператор | 2 | 1 | no password | stamped"_s,
                                          u"3 | Только просмотр | 3 | 1 | no password | stamped"_s};
    // The identifiers matter here as much as the names: the permissions are stored against them,
    // and the permission test counts on actions 1 to 33 in this order.
    QTest::newRow("actions") << u"select ID, ACTNAME, TACTION from ACTIONS order by ID"_s
                             << QStringList{
                                    u"1 | Пользователи | UsersFM.frmUser"_s,
                                    u"2 | Роли | UsersFM.frmRoles"_s,
                                    u"3 | Статус пользователя | UsersFM.frmStates"_s,
                                    u"4 | Действия пользователей | UsersFM.frmActions"_s,
                                    u"5 | Разрешения | UsersFM.frmRolesActions"_s,
                                    u"6 | Права пользователей | UsersFM.frmRights"_s,
                                    u"7 | Справочник накопительных скидок | DiscountFM.frmDiscount"_s,
                                    u"8 | Справочник материалов | MaterialsFM.frmMaterials"_s,
                                    u"9 | Справочник услуг | ServicesFM.frmServices"_s,
                                    u"10 | Сотрудники | EmployeeFM.frmEmployee"_s,
                                    u"11 | Клиенты | CustFM.frmCust"_s,
                                    u"12 | Журнал складских операций | StoreFM.frmStore"_s,
                                    u"13 | Марка авто | AutoFM.frmMark"_s,
                                    u"14 | Модель авто | AutoFM.frmModel"_s,
                                    u"15 | Тип авто | AutoFM.frmAType"_s,
                                    u"16 | Год выпуска | AutoFM.frmAYear"_s,
                                    u"17 | Справочник автомобилей | AutoFM.frmAuto"_s,
                                    u"18 | Заказы | OrderFM.frmOrders"_s,
                                    u"19 | Платежи | PaymentFM.frmPayments"_s,
                                    u"20 | Выплаты | SalaryFM.frmSalary"_s,
                                    u"21 | История заказов клиента | CustCardFM.frmOrders"_s,
                                    u"22 | История платежей клиента | CustCardFM.frmPayments"_s,
                                    u"23 | Материалы в поставке | StoreCardFM.frmMaterials"_s,
                                    u"24 | Список материалов | MaterialsDialogFM.frmMaterials"_s,
                                    u"25 | Запчасти клиента | OrdersCardFM.frmOrdParts"_s,
                                    u"26 | Услуги и работы | OrdersCardFM.frmOrdServ"_s,
                                    u"27 | Материалы и товары | OrdersCardFM.frmOrdMat"_s,
                                    u"28 | Карточка заказа. Услуги. | OrdServCardFM.frmServices"_s,
                                    u"29 | Карточка заказа. Материалы. | OrdMatCardFM.frmMaterials"_s,
                                    u"30 | Задолженность перед сотрудниками | SalaryCardFM.frmEmpl"_s,
                                    u"31 | Восстановление из копии | OptionsFM.Restore"_s,
                                    u"32 | Открыть закрытый заказ | OrdersCardFM.Reopen"_s,
                                    u"33 | Объединение записей | MergeFM.Merge"_s,
                                };
    QTest::newRow("rights") << u"select ID, RIGHTNAME from RIGHTS order by ID"_s
                            << QStringList{u"1 | Запрещено"_s, u"2 | Просмотр"_s, u"3 | Изменение"_s,
                                           u"4 | Полный доступ"_s};
    QTest::newRow("discounts") << u"select ID, DFROM, DTO, DVALUE from DISCOUNTS order by ID"_s
                               << QStringList{u"1 | 0 | 100 | 0"_s, u"2 | 100 | 3000 | 3"_s,
                                              u"3 | 3000 | 10000 | 4"_s};
    // The shop's requisites; e-mail, director and chief accountant are samples of any text.
    QTest::newRow("requisites")
        << u"select ID, CUSTNAME, MOBI_PHONE, ADDRESS, HOME_PHONE, COMMENT, INN, FULL_NAME, KPP, JUR_ADDR, "
           u"OGRN, "
           "OKONH, OKVED, OKPO, BIK, BANK, PAY_ACC, CORR_ACC, DISCOUNT, DISCOUNT_VALUE, CARDNUMBER, "
           "iif(coalesce(EMAILS, '') <> '' and coalesce(GEN_DIR, '') <> '' and coalesce(GLAV_BUH, '') <> '', "
           "'samples', 'missing') from CUST order by ID"_s
        << QStringList{
               u"1 | ООО \"Шиномонтажка\" | 999-999-99-99 | Адрес | Дом.телефон | Комментарии | ИНН | "
               "Полное наименование | КПП | Юридический адрес | ОГРН | ОКОНХ | ОКВЭД | ОКПО | БИК | "
               "Первый шиномонтажный Банк | Счет | Корр.счёт | 1 | 350.5 | 00000001 | samples"_s};
    QTest::newRow("countries") << u"select ID, CNTRYNAME from CNTRY order by ID"_s
                               << QStringList{u"1 | Китай"_s, u"2 | Россия"_s, u"3 | США"_s};
    QTest::newRow("positions") << u"select ID, POSNAME from POSITS order by ID"_s
                               << QStringList{u"1 | Менеджер"_s, u"2 | Главный бухгалтер"_s,
                                              u"3 | Генеральный директор"_s};
    QTest::newRow("employee-states") << u"select ID, ESTNAME from ESTATS order by ID"_s
                                     << QStringList{u"1 | Активен"_s, u"2 | Уволен"_s};
    QTest::newRow("operation-types") << u"select ID, OTYPENAME from OTYPE order by ID"_s
                                     << QStringList{u"1 | Приход"_s, u"2 | Расход"_s, u"3 | Списание"_s,
                                                    u"4 | Возврат поставщику"_s};
    QTest::newRow("document-pay-states")
        << u"select ID, STATUS from PAYSTATUS order by ID"_s
        << QStringList{u"1 | Не оплачено"_s, u"2 | Частично оплачено"_s, u"3 | Оплачено"_s};
    QTest::newRow("models") << u"select ID, MODNAME from MODEL order by ID"_s
                            << QStringList{u"1 | Passat"_s, u"2 | Fabia"_s, u"3 | Ducato"_s, u"4 | Benz"_s};
    QTest::newRow("makes") << u"select ID, MARKNAME from MARK order by ID"_s
                           << QStringList{u"1 | Volkswagen"_s, u"2 | Skoda"_s, u"3 | Fiat"_s,
                                          u"4 | Mercedes"_s};
    QTest::newRow("vehicle-types") << u"select ID, ATYPENAME from ATYPE order by ID"_s
                                   << QStringList{u"1 | Легковой"_s, u"2 | Грузовой"_s, u"3 | Минивен"_s};
    // The years follow from their identifiers, 2010 + ID: row 1 is 2011 and row 20 is 2030.
    QStringList years;
    for (int id = 1; id <= 20; ++id)
        years.append(u"%1 | %2"_s.arg(id).arg(2010 + id));
    QTest::newRow("years") << u"select ID, AYEARNAME from AYEAR order by ID"_s << years;
    // AFILTER is 1 for the last state alone, which sets it apart from the six states before it.
    QTest::newRow("order-states") << u"select ID, STATENAME, AFILTER from OSTATE order by ID"_s
                                  << QStringList{u"1 | Создан | 0"_s,      u"2 | В работе | 0"_s,
                                                 u"3 | Ожидает з/п | 0"_s, u"4 | На согласовании | 0"_s,
                                                 u"5 | Готов | 0"_s,       u"6 | Закрыт | 0"_s,
                                                 u"7 | -Активен- | 1"_s};
    QTest::newRow("order-pay-states")
        << u"select ID, STATUS from PAYSTATE order by ID"_s
        << QStringList{u"1 | Не оплачен"_s, u"2 | Частично оплачен"_s, u"3 | Оплачен"_s};
    QTest::newRow("payment-directions")
        << u"select ID, PAYNAME from PAYTYPE order by ID"_s << QStringList{u"1 | Приход"_s, u"2 | Расход"_s};
    QTest::newRow("payment-purposes")
        << u"select ID, PAYTYPE_LKP_PAYTYPE_F_PAYNAME, PURPOSE from PURPOSE order by ID"_s
        << QStringList{u"1 | 1 | Оплата заказа"_s, u"2 | 2 | Оплата поставки"_s};
}

void TestSchema::seedRows()
{
    QFETCH(QString, select);
    QFETCH(QStringList, expected);
    // Compares the whole list, so an additional seed row fails the test just as a missing one
    // does.
    QCOMPARE(shop().rows(select), expected);
}

void TestSchema::permissions_data()
{
    QTest::addColumn<int>("role");
    // One character for each action, the first for action 1. The digits are identifiers in RIGHTS:
    // 1 forbidden, 2 view, 3 change, 4 full access.
    QTest::addColumn<QString>("rights"); // the right level on actions 1 to 30
    QTest::addColumn<int>(
        "restore"); // on action 31, restoring a copy, 32, reopening a closed order, and 33, merging

    QTest::newRow("administrator-full-access") << 1 << QString(30, u'4') << 4;
    // The operator only views the user administration (actions 1 to 6), so that it cannot
    // raise its own rights, and changes everything else.
    QTest::newRow("operator-views-user-administration") << 2 << QString(6, u'2') + QString(24, u'3') << 1;
    // A role that views thirty actions still has right 1, forbidden, on the last three.
    QTest::newRow("read-only-views-everything") << 3 << QString(30, u'2') << 1;
}

// One row per role and action, numbered role by role in action order; the restore's rows,
// one per role, come after them: only the administrator may bring back a copy's users; then
// likewise the rows of reopening a closed order and of merging records, the administrator's alone.
void TestSchema::permissions()
{
    QFETCH(int, role);
    QFETCH(QString, rights);
    QFETCH(int, restore);
    QStringList expected;
    // The first thirty rows of a role are numbered without a gap from the role before it: role 2
    // on action 1 is (2 - 1) * 30 + 1 = 31, and role 3 ends at 90.
    for (int action = 1; action <= 30; ++action)
        expected.append(
            u"%1 | %2 | %3"_s.arg((role - 1) * 30 + action).arg(action).arg(rights.at(action - 1)));
    // The three later actions follow in blocks of three, one row per role. For role 2 they are 92,
    // 95 and 98, and the last row of the table is 96 + 3 = 99.
    expected.append(u"%1 | 31 | %2"_s.arg(90 + role).arg(restore));
    expected.append(u"%1 | 32 | %2"_s.arg(93 + role).arg(restore));
    expected.append(u"%1 | 33 | %2"_s.arg(96 + role).arg(restore));
    QCOMPARE(
        shop().rows(
            u"select ID, ID_ACTION, ID_RIGHTS from ROLES_ACTIONS where ID_ROLE = %1 order by ID"_s.arg(role)),
        expected);
}

// The declared foreign keys, a primary key on every ID, NOT NULL only there, no other
// constraints but the unique plate of a vehicle.
void TestSchema::declaredKeys()
{
    Shop &s = shop();
    // A copy of the list, because the version table is added and the names are sorted. kTables
    // itself has to keep creation order for the seed test.
    QStringList tables = kTables;
    tables.append(quill::DatabaseUpgrade::kVersionTable); // the program's, stamped after the scripts
    tables.sort();
    // Checks the set of user tables first. The expectations about keys further down are built from
    // the same list and make sense only when it is right.
    QCOMPARE(
        s.rows(u"select trim(RDB$RELATION_NAME) from RDB$RELATIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
               "order by 1"_s),
        tables);

    // Written as table.column > referenced table. A key over two columns would give two such
    // lines, so the list also says that each key has one column.
    QStringList foreignKeys = {
        u"AUTO.AYEAR > AYEAR"_s,
        u"AUTO.IDOWNER > CUST"_s,
        u"AUTO.MARK > MARK"_s,
        u"AUTO.MODNAME > MODEL"_s,
        u"AUTO.TYPE > ATYPE"_s,
        u"AUTOREGPART.IDAUTO > AUTO"_s,
        u"CMAT.PARENT > CMAT"_s,
        u"CSERV.PARENT > CSERV"_s,
        u"CUSTPHONE.IDCUST > CUST"_s,
        u"EMPLS.IDESTAT > ESTATS"_s,
        u"EMPLS.IDPOS > POSITS"_s,
        u"MAT.IDCMAT > CMAT"_s,
        u"MAT.IDCNTRY > CNTRY"_s,
        u"MAT.IDPROD > PROD"_s,
        u"ORDERS.IDAUTO > AUTO"_s,
        u"ORDERS.IDCUST > CUST"_s,
        u"ORDERS.IDSTATUS > OSTATE"_s,
        u"ORDERS.PAYSTATE > PAYSTATE"_s,
        u"ORDMAT.IDEMPL > EMPLS"_s,
        u"ORDMAT.IDMAT > MAT"_s,
        u"ORDMAT.IDORDER > ORDERS"_s,
        u"ORDPARTS.IDORDER > ORDERS"_s,
        u"ORDSERV.IDEMPL > EMPLS"_s,
        u"ORDSERV.IDORDER > ORDERS"_s,
        u"ORDSERV.IDSERV > SERV"_s,
        u"PAY.IDCUST > CUST"_s,
        u"PAY.PTYPE > PAYTYPE"_s,
        u"PAY.PURPOSE > PURPOSE"_s,
        u"ROLES_ACTIONS.ID_ACTION > ACTIONS"_s,
        u"ROLES_ACTIONS.ID_RIGHTS > RIGHTS"_s,
        u"ROLES_ACTIONS.ID_ROLE > ROLES"_s,
        u"SALARY.IDEMPL > EMPLS"_s,
        u"SERV.IDCSERV > CSERV"_s,
        u"STORE.IDMAT > MAT"_s,
        u"STORE.IDSTOREMAT > STOREMAT"_s,
        u"STOREMAT.IDCUST > CUST"_s,
        u"STOREMAT.IDOTYPE > OTYPE"_s,
        u"STOREMAT.PAYSTATUS > PAYSTATUS"_s,
        u"USERS.ID_ROLE > ROLES"_s,
        u"USERS.STATE > STATES"_s,
    };
    foreignKeys.sort();
    // The path runs from the foreign key through RDB$REF_CONSTRAINTS to the key it refers to,
    // whose table is the target. The column comes from the index that backs the foreign key.
    QCOMPARE(s.rows(u"select trim(fk.RDB$RELATION_NAME) || '.' || trim(seg.RDB$FIELD_NAME) || ' > ' || "
                    "trim(pk.RDB$RELATION_NAME) "
                    "from RDB$RELATION_CONSTRAINTS fk "
                    "join RDB$REF_CONSTRAINTS ref on ref.RDB$CONSTRAINT_NAME = fk.RDB$CONSTRAINT_NAME "
                    "join RDB$RELATION_CONSTRAINTS pk on pk.RDB$CONSTRAINT_NAME = ref.RDB$CONST_NAME_UQ "
                    "join RDB$INDEX_SEGMENTS seg on seg.RDB$INDEX_NAME = fk.RDB$INDEX_NAME "
                    "where fk.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY' order by 1"_s),
             foreignKeys);

    QStringList ids;
    // The names are already sorted, and a dot sorts before letters and the underscore. Appending
    // ".ID" therefore keeps the order: ROLES.ID still comes before ROLES_ACTIONS.ID.
    for (const QString &table : tables)
        ids.append(table + u".ID"_s);
    // Beside the keys, the row versions that the cards' saves compare.
    QStringList notNull = ids;
    // Every table a card or a list saves is versioned: all but the settings, the program's own,
    // the cash desk's months, the plates' parts and the customers' numbers, which triggers alone
    // write.
    for (const QString &table : tables)
        if (table != u"CONFIG" && table != quill::DatabaseUpgrade::kVersionTable && table != u"CASH_MONTH" &&
            table != u"AUTOREGPART" && table != u"CUSTPHONE")
            notNull.append(table + u".ROW_VER"_s);
    // A tax row is its date and its regime.
    notNull << u"TAXRATES.FROM_DATE"_s << u"TAXRATES.REGIME"_s;
    // A material is always counted in a unit of measure.
    notNull.append(u"MAT.UNIT"_s);
    // Needed because the ROW_VER columns and the single ones were appended after the identifiers,
    // while the query returns its names in order.
    notNull.sort();
    // Primary keys are read through their index segments, so a key with a second column would
    // appear as a further line and fail the comparison.
    QCOMPARE(s.rows(u"select trim(c.RDB$RELATION_NAME) || '.' || trim(seg.RDB$FIELD_NAME) "
                    "from RDB$RELATION_CONSTRAINTS c join RDB$INDEX_SEGMENTS seg on seg.RDB$INDEX_NAME = "
                    "c.RDB$INDEX_NAME "
                    "where c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' and "_s +
                    userRelations(u"c"_s) + u" order by 1"_s),
             ids);
    // Reads the flag on the column itself. A column made NOT NULL elsewhere in the schema has to
    // be added to the expected list above.
    QCOMPARE(
        s.rows(
            u"select trim(f.RDB$RELATION_NAME) || '.' || trim(f.RDB$FIELD_NAME) from RDB$RELATION_FIELDS f "
            "where f.RDB$NULL_FLAG = 1 and "_s +
            userRelations(u"f"_s) + u" order by 1"_s),
        notNull);
    // Only the kinds of constraint are compared, not their number. A kind that is new to the
    // schema fails here.
    QCOMPARE(s.rows(u"select distinct trim(c.RDB$CONSTRAINT_TYPE) from RDB$RELATION_CONSTRAINTS c where "_s +
                    userRelations(u"c"_s) + u" order by 1"_s),
             (QStringList{u"CHECK"_s, u"FOREIGN KEY"_s, u"NOT NULL"_s, u"PRIMARY KEY"_s, u"UNIQUE"_s}));
    // One unique index beside the keys: no two vehicles store one plate (its normal form).
    QCOMPARE(
        s.rows(u"select trim(i.RDB$INDEX_NAME) from RDB$INDICES i where coalesce(i.RDB$UNIQUE_FLAG, 0) = 1 "
               "and i.RDB$INDEX_NAME not in (select RDB$INDEX_NAME from RDB$RELATION_CONSTRAINTS "
               "where RDB$INDEX_NAME is not null) and "_s +
               userRelations(u"i"_s)),
        QStringList{u"IDX_AUTO_REGKEY"_s});
}

void TestSchema::namedExceptions_data()
{
    QTest::addColumn<QString>("exception");
    // The names of the data rows are made from the exceptions, ROLE_HAS_NAME becoming
    // role-has-name, so an exception added to kExceptions is tested without a further line.
    for (const auto &e : kExceptions)
        QTest::newRow(qPrintable(e.first.toLower().replace(u'_', u'-'))) << e.first;
}

// Each exception reaches the client with its name and its exact Russian message.
void TestSchema::namedExceptions()
{
    QFETCH(QString, exception);
    // Raises the exception directly in an anonymous block, with no table involved. What is checked
    // is its name and text on the way through the engine and the data layer, including the
    // Cyrillic characters.
    QCOMPARE(shop().outcome(u"execute block as begin exception %1; end"_s.arg(exception)),
             refused(exception));
}

// ---- Reference and master tables ---------------------------------------------------

void TestSchema::roleNames_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("roles"); // the roles after the seed roles

    // Every row starts from roles 4 and 5, saved without a name (null, empty), and 6 "Мастер".
    const QStringList base = {u"4 | Новая роль"_s, u"5 | Новая роль"_s, u"6 | Мастер"_s};
    // Deleting the configuration row takes away the default name. The rows using it show what
    // follows: a duplicate name is accepted and a missing name stays null.
    const QString dropDefault = u"delete from CONFIG where PNAME = 'NEWROLENAME'"_s;
    // The new role has identifier 7, as the three roles saved at the start of each row took 4, 5
    // and 6.
    auto plus = [&](const QString &row) { return base + QStringList{row}; };
    // The index counts within the three base roles, so 0 is role 4 and 2 is role 6.
    auto with = [&](int i, const QString &row) {
        QStringList r = base;
        r[i] = row;
        return r;
    };

    // An empty statement means that only the starting state is checked, in which null and an empty
    // name both became the default.
    QTest::newRow("unnamed-roles-take-default") << QStringList{} << QString() << kAccepted << base;
    QTest::newRow("default-name-given")
        << QStringList{} << u"insert into ROLES (ROLENAME) values ('Новая роль')"_s << kAccepted
        << plus(u"7 | Новая роль"_s);
    QTest::newRow("duplicate-insert")
        << QStringList{} << u"insert into ROLES (ROLENAME) values ('Оператор')"_s
        << refused(u"ROLENAME_ALREADY_EXIST"_s) << base;
    QTest::newRow("duplicate-insert-with-id")
        << QStringList{} << u"insert into ROLES (ID, ROLENAME) values (100, 'Мастер')"_s
        << refused(u"ROLENAME_ALREADY_EXIST"_s) << base;
    // Both roles that carry the default name are tried, since a name shared by two roles must not
    // open a way around the check for a third.
    QTest::newRow("default-renamed-to-admin")
        << QStringList{} << u"update ROLES set ROLENAME = 'Администратор' where ID = 4"_s
        << refused(u"ROLENAME_ALREADY_EXIST"_s) << base;
    QTest::newRow("second-default-renamed-to-admin")
        << QStringList{} << u"update ROLES set ROLENAME = 'Администратор' where ID = 5"_s
        << refused(u"ROLENAME_ALREADY_EXIST"_s) << base;
    QTest::newRow("seed-renamed-to-seed")
        << QStringList{} << u"update ROLES set ROLENAME = 'Оператор' where ID = 3"_s
        << refused(u"ROLENAME_ALREADY_EXIST"_s) << base;
    QTest::newRow("renamed-to-free-name")
        << QStringList{} << u"update ROLES set ROLENAME = 'Механик' where ID = 4"_s << kAccepted
        << with(0, u"4 | Механик"_s);
    // The default name is exempt from the rule on duplicates: role 6 may take it although roles 4
    // and 5 already have it.
    QTest::newRow("renamed-to-default")
        << QStringList{} << u"update ROLES set ROLENAME = 'Новая роль' where ID = 6"_s << kAccepted
        << with(2, u"6 | Новая роль"_s);
    QTest::newRow("own-name-kept") << QStringList{} << u"update ROLES set COMMENT = 'тот же' where ID = 6"_s
                                   << kAccepted << base;
    // Saving a role again without touching its name is accepted even while another role has the
    // same default name.
    QTest::newRow("default-duplicate-resaved")
        << QStringList{} << u"update ROLES set COMMENT = 'тот же' where ID = 5"_s << kAccepted << base;
    QTest::newRow("without-default-key-duplicate")
        << QStringList{dropDefault} << u"insert into ROLES (ROLENAME) values ('Оператор')"_s << kAccepted
        << plus(u"7 | Оператор"_s);
    QTest::newRow("without-default-key-unnamed")
        << QStringList{dropDefault} << u"insert into ROLES (ROLENAME) values (null)"_s << kAccepted
        << plus(u"7 | <null>"_s);
    // The two defaults differ by one dot and lie on either side of the limit: fifteen characters
    // are taken as the name, sixteen fail when the trigger reads them.
    const QString fifteen = u"update CONFIG set PVALUE = 'Роль без имени.' where PNAME = 'NEWROLENAME'"_s;
    const QString sixteen = u"update CONFIG set PVALUE = 'Роль без имени..' where PNAME = 'NEWROLENAME'"_s;
    QTest::newRow("default-of-15-characters")
        << QStringList{fifteen} << u"insert into ROLES (ROLENAME) values ('')"_s << kAccepted
        << plus(u"7 | Роль без имени."_s);
    QTest::newRow("default-of-16-characters-insert")
        << QStringList{sixteen} << u"insert into ROLES (ROLENAME) values ('Механик')"_s << kTruncation
        << base;
    // The default is read on an update too, so an overlong value stops even a change of comment on
    // a role that has a name.
    QTest::newRow("default-of-16-characters-update")
        << QStringList{sixteen} << u"update ROLES set COMMENT = 'x' where ID = 2"_s << kTruncation << base;
}

void TestSchema::roleNames()
{
    QFETCH(QStringList, before);
    QFETCH(QString, statement);
    QFETCH(QString, outcome);
    QFETCH(QStringList, roles);
    Shop s; // the rows change roles and configuration: each needs the seed state
    // Saves the three roles through the trigger, which gives the base state the expectations start
    // from: two default names and one ordinary name.
    RUN(s, (QStringList{u"insert into ROLES (ROLENAME) values (null)"_s,
                        u"insert into ROLES (ROLENAME) values ('')"_s,
                        u"insert into ROLES (ROLENAME) values ('Мастер')"_s}));
    RUN(s, before);
    // A row without a statement still goes on to the checks below, so the base state is tested as
    // well.
    if (!statement.isEmpty())
        QCOMPARE(s.outcome(statement), outcome);
    QCOMPARE(s.rows(u"select ID, ROLENAME from ROLES where ID > 3 order by ID"_s), roles);
    // The seed roles must come through unchanged in every row, whatever was tried on them.
    QCOMPARE(s.rows(u"select ID, ROLENAME from ROLES where ID <= 3 order by ID"_s),
             (QStringList{u"1 | Администратор"_s, u"2 | Оператор"_s, u"3 | Только просмотр"_s}));
}

void TestSchema::adminRightsAndActions_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("after");

    // Permission 1 is role 1 on action 1, 31 role 2 on action 1, 61 and 62 role 3 on actions 1, 2.
    const QString action1 = u"select ID_ROLE, ID_RIGHTS from ROLES_ACTIONS where ID_ACTION = 1 order by ID"_s;
    // Role and right for action 1, in the order of the permissions 1, 31 and 61. The refused
    // statements below have to leave exactly this.
    const QStringList action1Seed = {u"1 | 4"_s, u"2 | 2"_s, u"3 | 2"_s};
    QTest::newRow("admin-right-changed") << u"update ROLES_ACTIONS set ID_RIGHTS = 1 where ID = 1"_s
                                         << refused(u"ADMIN_RIGHTS_NO_CH"_s) << action1 << action1Seed;
    // Writing back the same right is refused as well: the rule looks at the role of the row and
    // not at whether a value changes.
    QTest::newRow("admin-row-resaved") << u"update ROLES_ACTIONS set ID_RIGHTS = ID_RIGHTS where ID = 1"_s
                                       << refused(u"ADMIN_RIGHTS_NO_CH"_s) << action1 << action1Seed;
    // Permission 61 belongs to role 3. The refusal shows that the role a row would get is checked,
    // and not just the one it had.
    QTest::newRow("row-moved-to-admin") << u"update ROLES_ACTIONS set ID_ROLE = 1 where ID = 61"_s
                                        << refused(u"ADMIN_RIGHTS_NO_CH"_s) << action1 << action1Seed;
    // The refusal of the role 1 row undoes the rows of the other roles in the same statement.
    QTest::newRow("all-roles-of-an-action") << u"update ROLES_ACTIONS set ID_RIGHTS = 1 where ID_ACTION = 1"_s
                                            << refused(u"ADMIN_RIGHTS_NO_CH"_s) << action1 << action1Seed;
    QTest::newRow("other-role-changed")
        << u"update ROLES_ACTIONS set ID_RIGHTS = 1 where ID = 62"_s << kAccepted
        << u"select ID_ROLE, ID_RIGHTS from ROLES_ACTIONS where ID = 62"_s << QStringList{u"3 | 1"_s};
    // The rule covers updates. A new row for role 1 is accepted, here with right 1.
    QTest::newRow("admin-row-inserted")
        << u"insert into ROLES_ACTIONS (ID, ID_ROLE, ID_ACTION, ID_RIGHTS) values (1000, 1, 1, 1)"_s
        << kAccepted << u"select ID_ROLE, ID_ACTION, ID_RIGHTS from ROLES_ACTIONS where ID = 1000"_s
        << QStringList{u"1 | 1 | 1"_s};
    QTest::newRow("action-deleted") << u"delete from ACTIONS where ID = 30"_s << refused(u"ACTION_NO_DEL"_s)
                                    << u"select count(*), max(ID) from ACTIONS"_s
                                    << QStringList{u"33 | 33"_s};
    // A deletion without a condition is refused like a single one, and the count and highest
    // identifier show that nothing was removed.
    QTest::newRow("all-actions-deleted")
        << u"delete from ACTIONS"_s << refused(u"ACTION_NO_DEL"_s)
        << u"select count(*), max(ID) from ACTIONS"_s << QStringList{u"33 | 33"_s};
}

void TestSchema::adminRightsAndActions()
{
    QFETCH(QString, statement);
    QFETCH(QString, outcome);
    QFETCH(QString, check);
    QFETCH(QStringList, after);
    // The rows share one copy. The one accepted change of a seed row is on permission 62, which
    // belongs to action 2, so the checks on action 1 hold in any order of the rows.
    Shop &s = shop();
    QCOMPARE(s.outcome(statement), outcome);
    QCOMPARE(s.rows(check), after);
}

void TestSchema::stamps_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("expected");

    const QString old = u"01-JAN-2000"_s; // a dialect-1 date cast to text
    // The insert gives state 2 and a date in 2000, and neither is kept: the trigger sets state 1
    // and the present time.
    QTest::newRow("user-inserted-blocked")
        << QStringList{u"insert into USERS (ID, USERNAME, ID_ROLE, STATE, SYS_CREATE_DATE) "
                       "values (101, 'Новичок', 2, 2, '01.01.2000')"_s}
        << u"select STATE, "_s + stamp(u"SYS_CREATE_DATE"_s) + u" from USERS where ID = 101"_s
        << u"1 | now"_s;
    QTest::newRow("user-inserted-without-state")
        << QStringList{u"insert into USERS (ID, USERNAME, ID_ROLE) values (102, 'Стажёр', 3)"_s}
        << u"select STATE, "_s + stamp(u"SYS_CREATE_DATE"_s) + u" from USERS where ID = 102"_s
        << u"1 | now"_s;
    // The same two columns given in an update are kept, so a user can be blocked and a date
    // corrected after the insert.
    QTest::newRow("user-blocked-later")
        << QStringList{u"insert into USERS (ID, USERNAME, ID_ROLE) values (103, 'Уволенный', 2)"_s,
                       u"update USERS set STATE = 2, SYS_CREATE_DATE = '01.01.2000' where ID = 103"_s}
        << u"select STATE, "_s + stamp(u"SYS_CREATE_DATE"_s) + u" from USERS where ID = 103"_s
        << u"2 | "_s + old;
    QTest::newRow("employee-inserted")
        << QStringList{u"insert into EMPLS (ID, EMPLNAME, SYS_CREATE_DATE) values (101, 'Сидоров П.А.', '01.01.2000')"_s}
        << u"select "_s + stamp(u"SYS_CREATE_DATE"_s) + u" from EMPLS where ID = 101"_s << u"now"_s;
    // A payment date given with a new salary row is replaced by the present time.
    QTest::newRow("salary-inserted")
        << QStringList{u"insert into SALARY (ID, SUMM, PAY_DATE) values (101, 10, '01.01.2000')"_s}
        << u"select "_s + stamp(u"PAY_DATE"_s) + u" from SALARY where ID = 101"_s << u"now"_s;
    // After the insert the date is open to change, and the value given by the update stays.
    QTest::newRow("salary-date-changed-later")
        << QStringList{u"insert into SALARY (ID, SUMM) values (102, 10)"_s,
                       u"update SALARY set PAY_DATE = '01.01.2000' where ID = 102"_s}
        << u"select "_s + stamp(u"PAY_DATE"_s) + u" from SALARY where ID = 102"_s << old;
    QTest::newRow("payment-inserted")
        << QStringList{u"insert into PAY (ID, SUMM, PAYDATE) values (101, 5, '01.01.2000')"_s}
        << u"select "_s + stamp(u"PAYDATE"_s) + u" from PAY where ID = 101"_s << u"now"_s;
    QTest::newRow("payment-date-changed-later")
        << QStringList{u"insert into PAY (ID, SUMM) values (102, 5)"_s,
                       u"update PAY set PAYDATE = '01.01.2000', COMMENT = 'again' where ID = 102"_s}
        << u"select "_s + stamp(u"PAYDATE"_s) + u" from PAY where ID = 102"_s << old;
    // STATUS_DATE is selected as it is, without stamp(), because it must be null on a new order:
    // no change of state has happened yet.
    QTest::newRow("order-defaults") << QStringList{u"insert into ORDERS (ID) values (101)"_s}
                                    << u"select IDSTATUS, PAYSTATE, "_s + stamp(u"CREATE_DATE"_s) +
                                           u", STATUS_DATE from ORDERS where ID = 101"_s
                                    << u"1 | 1 | now | <null>"_s;
    // Orders keep what the insert gives them, unlike users, salaries and payments. The defaults
    // fill only what was left out.
    QTest::newRow("order-given-values")
        << QStringList{u"insert into ORDERS (ID, IDSTATUS, PAYSTATE, CREATE_DATE) values (102, 2, 3, '01.01.2000')"_s}
        << u"select IDSTATUS, PAYSTATE, "_s + stamp(u"CREATE_DATE"_s) + u" from ORDERS where ID = 102"_s
        << u"2 | 3 | "_s + old;
    QTest::newRow("document-defaults")
        << QStringList{u"insert into STOREMAT (ID, IDOTYPE) values (101, 1)"_s}
        << u"select PAYSTATUS, "_s + stamp(u"OPER_DATE"_s) + u" from STOREMAT where ID = 101"_s
        << u"1 | now"_s;
    // Stock documents behave like orders here: a pay state and a date given on insert are kept.
    QTest::newRow("document-given-values")
        << QStringList{u"insert into STOREMAT (ID, IDOTYPE, PAYSTATUS, OPER_DATE) values (102, 1, 2, '01.01.2000')"_s}
        << u"select PAYSTATUS, "_s + stamp(u"OPER_DATE"_s) + u" from STOREMAT where ID = 102"_s
        << u"2 | "_s + old;
}

// What the insert triggers set whatever is given, and what they leave to later updates.
void TestSchema::stamps()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, check);
    QFETCH(QString, expected);
    Shop &s = shop();
    RUN(s, statements);
    // The data rows use different identifiers within a table, so they can share a copy of the
    // database.
    QCOMPARE(s.row(check), expected);
}

// A later save of a payment that does not change its date keeps the date of its insert, even
// once the engine's clock has passed it.
void TestSchema::paymentKeepsItsDateOnLaterSaves()
{
    Shop &s = shop();
    RUN(s, u"insert into PAY (ID, SUMM) values (101, 5)"_s);
    // Read back from the table and not from the client's clock, since the later comparison is for
    // exact equality with the stored value.
    const QDateTime inserted = s.value(u"select PAYDATE from PAY where ID = 101"_s).toDateTime();
    // value() gives a null value when the select fails or finds nothing. The check keeps the loop
    // below from comparing two invalid dates, which would be equal.
    QVERIFY(inserted.isValid());
    const QString clock = u"select current_timestamp from RDB$DATABASE"_s;
    // Three kinds of save: another column changed, the amount changed, and a save that changes
    // nothing. The amount is the one that also makes the paid totals move.
    for (const QString &update :
         {u"update PAY set COMMENT = 'again' where ID = 101"_s, u"update PAY set SUMM = 6 where ID = 101"_s,
          u"update PAY set COMMENT = COMMENT where ID = 101"_s}) {
        // Waits until the engine's clock has moved past the insert. Without this an update that
        // stamped the row again within the same instant would give the same date and go unnoticed.
        QTRY_VERIFY(s.value(clock).toDateTime() > inserted);
        RUN(s, update);
        QCOMPARE(s.value(u"select PAYDATE from PAY where ID = 101"_s).toDateTime(), inserted);
    }
}

void TestSchema::serviceHours_data()
{
    // The values are pieces of SQL put into the statement as text, so "null" is the null of the
    // engine and not a word.
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QString>("updated"); // empty: no update
    QTest::addColumn<QString>("hours");

    // Zero is turned into one hour. The line sums divide by the service's hours, so a zero kept
    // here would leave them without a divisor.
    QTest::newRow("inserted-zero") << u"0"_s << QString() << u"1"_s;
    QTest::newRow("inserted-without") << u"null"_s << QString() << u"1"_s;
    QTest::newRow("inserted-two") << u"2"_s << QString() << u"2"_s;
    QTest::newRow("inserted-half") << u"0.5"_s << QString() << u"0.5"_s;
    // The rule holds on update as on insert: a service saved with 2 hours and then set to 0 ends
    // with 1.
    QTest::newRow("updated-to-zero") << u"2"_s << u"0"_s << u"1"_s;
    QTest::newRow("updated-to-null") << u"2"_s << u"null"_s << u"1"_s;
    QTest::newRow("updated-to-three") << u"2"_s << u"3"_s << u"3"_s;
}

void TestSchema::serviceHours()
{
    QFETCH(QString, inserted);
    QFETCH(QString, updated);
    QFETCH(QString, hours);
    Shop &s = shop();
    // The service gets an identifier of its own from the generator, so the data rows do not touch
    // each other's records.
    const int id = s.insert(
        u"insert into SERV (SERVNAME, HOURS, COST) values ('Диагностика', %1, 500) returning ID"_s.arg(
            inserted));
    QVERIFY2(id > 0, qPrintable(s.lastError()));
    if (!updated.isEmpty())
        RUN(s, u"update SERV set HOURS = %1 where ID = %2"_s.arg(updated).arg(id));
    // Reads the stored value, since the trigger changes it silently and reports no error.
    QCOMPARE(s.row(u"select HOURS from SERV where ID = %1"_s.arg(id)), hours);
}

void TestSchema::materialChecks_data()
{
    QTest::addColumn<QString>("inserted"); // name, stock
    QTest::addColumn<QString>("updated");  // a set clause; empty: no update
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("after"); // name | stock

    const QString belt = u"'Ремень', 4"_s;
    // An insert is not checked: negative stock is stored as given. The rule applies from the first
    // update on.
    QTest::newRow("inserted-below-zero") << u"'Свеча', -1"_s << QString() << kAccepted << u"Свеча | -1"_s;
    QTest::newRow("inserted-without-name") << u"null, 4"_s << QString() << kAccepted << u"<null> | 4"_s;
    QTest::newRow("updated-below-zero")
        << belt << u"QUANTITY = -1"_s << refused(u"MATERIAL_NOT_ENOUGTH"_s) << u"Ремень | 4"_s;
    QTest::newRow("updated-to-zero") << belt << u"QUANTITY = 0"_s << kAccepted << u"Ремень | 0"_s;
    // A name of spaces alone counts as missing, like an empty one and null in the two rows after
    // it.
    QTest::newRow("updated-blank-name")
        << belt << u"MATNAME = '   '"_s << refused(u"MAT_HAS_NAME"_s) << u"Ремень | 4"_s;
    QTest::newRow("updated-empty-name")
        << belt << u"MATNAME = ''"_s << refused(u"MAT_HAS_NAME"_s) << u"Ремень | 4"_s;
    QTest::newRow("updated-null-name")
        << belt << u"MATNAME = null"_s << refused(u"MAT_HAS_NAME"_s) << u"Ремень | 4"_s;
    // A material saved without a name refuses any update until one is given, even an update of the
    // stock alone. The next row shows the way out.
    QTest::newRow("unnamed-updated") << u"null, 4"_s << u"QUANTITY = 5"_s << refused(u"MAT_HAS_NAME"_s)
                                     << u"<null> | 4"_s;
    QTest::newRow("unnamed-named") << u"null, 4"_s << u"MATNAME = 'Свеча'"_s << kAccepted << u"Свеча | 4"_s;
    // The stock was already below zero and the update changes only the price, yet it is refused:
    // the value of the saved row is checked, not the change.
    QTest::newRow("below-zero-updated-otherwise")
        << u"'Свеча', -1"_s << u"COST = 10"_s << refused(u"MATERIAL_NOT_ENOUGTH"_s) << u"Свеча | -1"_s;
    // With both faults in one update the exception for the name is raised, which fixes the order
    // of the two checks.
    QTest::newRow("name-checked-first")
        << belt << u"MATNAME = '', QUANTITY = -1"_s << refused(u"MAT_HAS_NAME"_s) << u"Ремень | 4"_s;
}

void TestSchema::materialChecks()
{
    QFETCH(QString, inserted);
    QFETCH(QString, updated);
    QFETCH(QString, outcome);
    QFETCH(QString, after);
    Shop &s = shop();
    const int id = s.insert(u"insert into MAT (MATNAME, QUANTITY) values (%1) returning ID"_s.arg(inserted));
    QVERIFY2(id > 0, qPrintable(s.lastError()));
    // For rows without an update the outcome column is not used; the insert alone was checked
    // above.
    if (!updated.isEmpty())
        QCOMPARE(s.outcome(u"update MAT set %1 where ID = %2"_s.arg(updated).arg(id)), outcome);
    // Reads the row after a refusal as well, to show that the refused update left name and stock
    // as they were.
    QCOMPARE(s.row(u"select MATNAME, QUANTITY from MAT where ID = %1"_s.arg(id)), after);
}

void TestSchema::vehicleFullName_data()
{
    QTest::addColumn<QString>("inserted"); // TYPE, MODNAME, MARK, REG
    QTest::addColumn<QString>("updated");  // a set clause; empty: no update
    QTest::addColumn<QString>("fullName");

    // Types: 1 Легковой, 3 Минивен. Models: 1 Passat, 2 Fabia, 3 Ducato. Makes: 1 Volkswagen,
    // 2 Skoda, 3 Fiat, 4 Mercedes.
    const QString noModel = u"1, null, 2, 'А001АА77'"_s;
    // The order of the parts is plate, type, model, make, with single spaces between them.
    QTest::newRow("every-part") << u"1, 1, 1, 'А001АА77'"_s << QString()
                                << u"А001АА77 Легковой Passat Volkswagen"_s;
    QTest::newRow("without-model") << noModel << QString() << u"А001АА77 Легковой Skoda"_s;
    // A missing part takes its space with it, so the name neither begins with a space nor has two
    // in a row.
    QTest::newRow("without-plate") << u"3, 3, 3, null"_s << QString() << u"Минивен Ducato Fiat"_s;
    QTest::newRow("make-only") << u"null, null, 4, null"_s << QString() << u"Mercedes"_s;
    QTest::newRow("plate-only") << u"null, null, null, 'В002ВВ99'"_s << QString() << u"В002ВВ99"_s;
    // With nothing to name the vehicle by, the column is null and not an empty text.
    QTest::newRow("no-parts") << u"null, null, null, null"_s << QString() << u"<null>"_s;
    QTest::newRow("plate-changed") << noModel << u"REG = 'В002ВВ99'"_s << u"В002ВВ99 Легковой Skoda"_s;
    QTest::newRow("model-added") << noModel << u"MODNAME = 2"_s << u"А001АА77 Легковой Fabia Skoda"_s;
    QTest::newRow("make-changed") << noModel << u"MARK = 1"_s << u"А001АА77 Легковой Volkswagen"_s;
    // Two parts change in one update, one replaced and one removed, and the name is built from the
    // row as it is afterwards.
    QTest::newRow("type-changed-plate-removed")
        << u"1, 2, 2, 'А001АА77'"_s << u"TYPE = 3, REG = null"_s << u"Минивен Fabia Skoda"_s;
    QTest::newRow("every-part-removed")
        << u"1, 1, 1, 'А001АА77'"_s << u"TYPE = null, MODNAME = null, MARK = null, REG = null"_s
        << u"<null>"_s;
    // A name given by hand does not stay: the trigger builds it again from the parts on each such
    // save.
    QTest::newRow("given-name-replaced")
        << noModel << u"FULLNAME = 'Старое имя'"_s << u"А001АА77 Легковой Skoda"_s;
    QTest::newRow("other-column-changed")
        << noModel << u"VIN = 'WVWZZZ3CZFE000001'"_s << u"А001АА77 Легковой Skoda"_s;
}

void TestSchema::vehicleFullName()
{
    QFETCH(QString, inserted);
    QFETCH(QString, updated);
    QFETCH(QString, fullName);
    Shop &s = shop();
    // The four columns are passed as one piece of SQL text, so nulls and quoted plates can be
    // mixed freely in the data rows.
    const int id =
        s.insert(u"insert into AUTO (TYPE, MODNAME, MARK, REG) values (%1) returning ID"_s.arg(inserted));
    QVERIFY2(id > 0, qPrintable(s.lastError()));
    if (!updated.isEmpty())
        RUN(s, u"update AUTO set %1 where ID = %2"_s.arg(updated).arg(id));
    QCOMPARE(s.row(u"select FULLNAME from AUTO where ID = %1"_s.arg(id)), fullName);
    // The next case may store the same plate: no two vehicles have one.
    RUN(s, u"delete from AUTO where ID = %1"_s.arg(id));
}

// ---- Numbers -----------------------------------------------------------------------

// The first rows of a new database: order P-80001, whose first material line opens the
// stock document P-90001 for the order's customer, payment PAY-10001, salary SAL-20001.
void TestSchema::firstNumbers()
{
    // This function has a copy of its own through shop(), so the generators of orders, documents,
    // payments and salaries still stand at 0 and the first identifiers are 1.
    Shop &s = shop();
    RUN(s, (QStringList{
               u"insert into CUST (ID, CUSTNAME) values (101, 'Клиент Первый')"_s,
               u"insert into MAT (ID, MATNAME, QUANTITY, COST) values (101, 'Фильтр масляный', 10, 250)"_s}));
    // The number is the identifier added to 80000: order 1 becomes P-80001. State and pay state
    // come from the defaults.
    QCOMPARE(s.row(u"insert into ORDERS (IDCUST) values (101) returning ID, NUM, IDSTATUS, PAYSTATE"_s),
             u"1 | P-80001 | 1 | 1"_s);
    // The order has no stock document until its first material line is saved. The line reserves 2
    // at 250, which gives the document's amount of 500.
    RUN(s, u"insert into ORDMAT (IDORDER, IDMAT, OCNT) values (1, 101, 2)"_s);
    // No condition on the select: there must be exactly one document. It is outgoing (type 2),
    // unpaid (1) and has taken customer 101 from the order.
    QCOMPARE(s.rows(u"select ID, NUM, IDOTYPE, PAYSTATUS, IDCUST, IDORDER, SUMSTORE, "_s +
                    stamp(u"OPER_DATE"_s) + u" from STOREMAT"_s),
             QStringList{u"1 | P-90001 | 2 | 1 | 101 | 1 | 500 | now"_s});
    // The basis names the order and the day of the document, as dd.mm.yyyy.
    const QDateTime created = s.value(u"select OPER_DATE from STOREMAT where ID = 1"_s).toDateTime();
    // The day is formatted from the date stored in the document itself, so the check holds even
    // when the test runs across midnight.
    QCOMPARE(s.row(u"select SUPPORT from STOREMAT where ID = 1"_s),
             u"Заказ P-80001 "_s + created.toString(u"dd.MM.yyyy"_s));
    // OBJTEXT is filled by the trigger: purpose 1 with object 1 finds the order, and its number
    // becomes the text.
    QCOMPARE(
        s.row(u"insert into PAY (PTYPE, PURPOSE, IDOBJECT, IDCUST, SUMM, NAL) values (1, 1, 1, 101, 100, 2) "
              "returning ID, PAYNUM, OBJTEXT"_s),
        u"1 | PAY-10001 | P-80001"_s);
    QCOMPARE(s.row(u"insert into SALARY (SUMM) values (10) returning ID, PAYNUM"_s), u"1 | SAL-20001"_s);
}

void TestSchema::numbers_data()
{
    QTest::addColumn<QString>("insert"); // returning the number
    QTest::addColumn<QString>("number");

    // A number given on insert is kept as it is. Only a missing one is made from the identifier.
    QTest::newRow("order-given") << u"insert into ORDERS (ID, NUM) values (102, 'Z-7') returning NUM"_s
                                 << u"Z-7"_s;
    QTest::newRow("document-given")
        << u"insert into STOREMAT (ID, NUM) values (102, 'Накладная 5') returning NUM"_s << u"Накладная 5"_s;
    QTest::newRow("payment-given")
        << u"insert into PAY (ID, PAYNUM) values (102, 'ПКО-12') returning PAYNUM"_s << u"ПКО-12"_s;
    QTest::newRow("salary-given") << u"insert into SALARY (ID, PAYNUM) values (102, 'В-3') returning PAYNUM"_s
                                  << u"В-3"_s;
    // 80000 + 103 = 80103. The leading digits are part of a sum and not a fixed prefix, which the
    // larger identifiers below make visible.
    QTest::newRow("order-103") << u"insert into ORDERS (ID) values (103) returning NUM"_s << u"P-80103"_s;
    QTest::newRow("document-103") << u"insert into STOREMAT (ID) values (103) returning NUM"_s
                                  << u"P-90103"_s;
    QTest::newRow("payment-103") << u"insert into PAY (ID) values (103) returning PAYNUM"_s << u"PAY-10103"_s;
    QTest::newRow("salary-103") << u"insert into SALARY (ID) values (103) returning PAYNUM"_s
                                << u"SAL-20103"_s;
    // Orders from 10000 on reach the range that stock documents start at.
    QTest::newRow("order-10000") << u"insert into ORDERS (ID) values (10000) returning NUM"_s << u"P-90000"_s;
    // 90000 + 10000 = 100000, so the number grows to six digits and is neither cut nor wrapped.
    QTest::newRow("document-10000") << u"insert into STOREMAT (ID) values (10000) returning NUM"_s
                                    << u"P-100000"_s;
    // 80000 + 1234567 = 1314567. A prefix joined to the identifier as text would give a much
    // longer number.
    QTest::newRow("order-large") << u"insert into ORDERS (ID) values (1234567) returning NUM"_s
                                 << u"P-1314567"_s;
    QTest::newRow("document-large") << u"insert into STOREMAT (ID) values (1234567) returning NUM"_s
                                    << u"P-1324567"_s;
    // Payments start from 10000: 10000 + 1234567 = 1244567.
    QTest::newRow("payment-large") << u"insert into PAY (ID) values (1234567) returning PAYNUM"_s
                                   << u"PAY-1244567"_s;
    // Salaries start from 20000: 20000 + 1234567 = 1254567.
    QTest::newRow("salary-large") << u"insert into SALARY (ID) values (1234567) returning PAYNUM"_s
                                  << u"SAL-1254567"_s;
}

void TestSchema::numbers()
{
    QFETCH(QString, insert);
    QFETCH(QString, number);
    QCOMPARE(shop().row(insert), number);
}

// ---- Work-order lines and totals -----------------------------------------------------

void TestSchema::serviceLineSums_data()
{
    // An empty service leaves :SERV null. The other two columns are SQL text, the second in the
    // order of the insert's last three columns.
    QTest::addColumn<QString>("service");  // COST, HOURS; empty: the line has no service
    QTest::addColumn<QString>("line");     // OHOURS, DISCOUNT, NDS
    QTest::addColumn<QString>("expected"); // COST | OHOURS | NDS | SUMM | OUTNDS

    // 1000 × 3 / 2 = 1500, less 10 % is 1350. The tax is contained in the sum: 1350 × 20 / 120 =
    // 225.
    QTest::newRow("three-of-two-hours-discount-10")
        << u"1000, 2"_s << u"3, 10, null"_s << u"1000 | 3 | 20 | 1350 | 225"_s;
    QTest::newRow("defaults") << u"600, 1"_s << u"null, null, null"_s << u"600 | 1 | 20 | 600 | 100"_s;
    // With a rate of 10 given on the line the contained tax is 1100 × 10 / 110 = 100; the order's
    // date does not override it.
    QTest::newRow("vat-10") << u"1100, 1"_s << u"1, 0, 10"_s << u"1100 | 1 | 10 | 1100 | 100"_s;
    // One hour worked on a service priced for half an hour counts twice: 240 × 1 / 0.5 = 480, of
    // which 80 is tax.
    QTest::newRow("half-hour-service") << u"240, 0.5"_s << u"1, null, null"_s << u"240 | 1 | 20 | 480 | 80"_s;
    // The zero was turned into one hour when the service was saved, so the line is 300 × 2 / 1 =
    // 600.
    QTest::newRow("service-of-zero-hours")
        << u"300, 0"_s << u"2, null, null"_s << u"300 | 2 | 20 | 600 | 100"_s;
    QTest::newRow("full-discount") << u"600, 1"_s << u"1, 100, null"_s << u"600 | 1 | 20 | 0 | 0"_s;
    // Without a service the price is 0 and so are the sum and its tax, but the hours given and the
    // default rate are still stored.
    QTest::newRow("without-service") << QString() << u"2, null, null"_s << u"0 | 2 | 20 | 0 | 0"_s;
    // Money keeps its kopecks; what the trigger computes is rounded to kopecks.
    QTest::newRow("price-of-199999.99")
        << u"199999.99, 1"_s << u"1, null, null"_s << u"199999.99 | 1 | 20 | 199999.99 | 33333.33"_s;
    // 200 / 3 is rounded to 66.67, and the tax is a sixth of that, 11.11.
    QTest::newRow("third-of-a-price-rounded")
        << u"200, 3"_s << u"1, null, null"_s << u"200 | 1 | 20 | 66.67 | 11.11"_s;
}

// Line total = catalogue price × hours worked / the service's hours × (1 − discount),
// VAT contained in it at the line's rate (of an order of 2025: 20 % unless given); the order
// total is the line's.
void TestSchema::serviceLineSums()
{
    QFETCH(QString, service);
    QFETCH(QString, line);
    QFETCH(QString, expected);
    Shop &s = shop();
    QVariant serviceId;
    // A default QVariant is null, so leaving it untouched is what makes the line one without a
    // service.
    if (!service.isEmpty()) {
        serviceId = s.insert(
            u"insert into SERV (SERVNAME, COST, HOURS) values ('Ремонт подвески', %1) returning ID"_s.arg(
                service));
        QVERIFY2(serviceId.toInt() > 0, qPrintable(s.lastError()));
    }
    s.bind(u"SERV"_s, serviceId);
    // The date is fixed in 2025 because the default tax rate depends on the order's date. With the
    // present day the expected 20 could change.
    const int order =
        s.insert(u"insert into ORDERS (CREATE_DATE) values ('16.06.2025 10:00') returning ID"_s);
    s.bind(u"ORDER"_s, order);
    RUN(s, u"insert into ORDSERV (IDORDER, IDSERV, OHOURS, DISCOUNT, NDS) values (:ORDER, :SERV, %1)"_s.arg(
               line));
    QCOMPARE(s.row(u"select COST, OHOURS, NDS, SUMM, OUTNDS from ORDSERV where IDORDER = :ORDER"_s),
             expected);
    // The fourth field of the expected text is SUMM: from "1000 | 3 | 20 | 1350 | 225" this takes
    // 1350. The order has this one line, so its total must be the same.
    QCOMPARE(s.row(u"select SUMORDER from ORDERS where ID = :ORDER"_s), expected.section(u" | "_s, 3, 3));
}

void TestSchema::materialLineSums_data()
{
    QTest::addColumn<QString>("cost");     // the material's COST; empty: the line has no material
    QTest::addColumn<QString>("line");     // OCNT, DISCOUNT, NDS, and the COST, SUMM, OUTNDS given
    QTest::addColumn<QString>("expected"); // COST | OCNT | NDS | SUMM | OUTNDS
    QTest::addColumn<QString>("reserved"); // QUANTITY | PRICEBUY | PRICESELL | SUMSTORE

    // 500 less 10 % is 450, the sale price of the reservation; twice that is 900, with 150 of tax.
    // The three ones given for price, sum and tax are overwritten.
    QTest::newRow("two-with-discount-10") << u"500"_s << u"2, 10, null, 1, 1, 1"_s
                                          << u"500 | 2 | 20 | 900 | 150"_s << u"2 | 321.5 | 450 | 900"_s;
    // A missing count becomes 1, and the reservation takes the same quantity.
    QTest::newRow("defaults") << u"600"_s << u"null, null, null, 1, 1, 1"_s << u"600 | 1 | 20 | 600 | 100"_s
                              << u"1 | 321.5 | 600 | 600"_s;
    QTest::newRow("vat-10") << u"1100"_s << u"1, 0, 10, 1, 1, 1"_s << u"1100 | 1 | 10 | 1100 | 100"_s
                            << u"1 | 321.5 | 1100 | 1100"_s;
    // A null price counts as 0 in the line and in the reservation, but the stock is still
    // reserved.
    QTest::newRow("material-without-price")
        << u"null"_s << u"1, null, null, 1, 1, 1"_s << u"0 | 1 | 20 | 0 | 0"_s << u"1 | 321.5 | 0 | 0"_s;
    // Without a material the values given stay and nothing is reserved.
    QTest::newRow("without-material")
        << QString() << u"2, null, null, 70, 140, 7"_s << u"70 | 2 | 20 | 140 | 7"_s << u"none"_s;
    // Money keeps its kopecks; the line sum and the document's amount are the unit price
    // after discount times the count, rounded to kopecks alike.
    QTest::newRow("price-of-12345678.91")
        << u"12345678.91"_s << u"1, null, null, 1, 1, 1"_s
        << u"12345678.91 | 1 | 20 | 12345678.91 | 2057613.15"_s << u"1 | 321.5 | 12345678.91 | 12345678.91"_s;
    // The unit price after 7 % is 93.0093 and is stored unrounded. Twice that, 186.0186, is
    // rounded to 186.02 in the line and in the document alike; rounding the unit price first would
    // also give 186.02, but another PRICESELL.
    QTest::newRow("discounted-price-rounded")
        << u"100.01"_s << u"2, 7, null, 1, 1, 1"_s << u"100.01 | 2 | 20 | 186.02 | 31"_s
        << u"2 | 321.5 | 93.0093 | 186.02"_s;
}

// Line total = material price × count × (1 − discount); its reservation carries the
// material's purchase price (321.5) and the price after discount, so the stock document's
// amount is the line total.
void TestSchema::materialLineSums()
{
    QFETCH(QString, cost);
    QFETCH(QString, line);
    QFETCH(QString, expected);
    QFETCH(QString, reserved);
    Shop &s = shop();
    QVariant material;
    // Without a price no material is made and :MAT stays null, which is the case of a line with no
    // material.
    if (!cost.isEmpty()) {
        // The stock of 100 is far above what the rows reserve, so a shortage cannot interfere. The
        // purchase price is the same throughout and appears in the expected reservations.
        material = s.insert(
            u"insert into MAT (MATNAME, QUANTITY, COST, PRICEBUY) values ('Колодки', 100, %1, 321.5) returning ID"_s
                .arg(cost));
        QVERIFY2(material.toInt() > 0, qPrintable(s.lastError()));
    }
    s.bind(u"MAT"_s, material);
    s.bind(u"ORDER"_s,
           s.insert(u"insert into ORDERS (CREATE_DATE) values ('16.06.2025 10:00') returning ID"_s));
    RUN(s,
        u"insert into ORDMAT (IDORDER, IDMAT, OCNT, DISCOUNT, NDS, COST, SUMM, OUTNDS) values (:ORDER, :MAT, %1)"_s
            .arg(line));
    QCOMPARE(s.row(u"select COST, OCNT, NDS, SUMM, OUTNDS from ORDMAT where IDORDER = :ORDER"_s), expected);
    // Goes from the reservation to its document and selects by the order. list() gives "none" when
    // nothing was reserved and would show a second reservation if one were made.
    QCOMPARE(s.list(u"select S.QUANTITY, S.PRICEBUY, S.PRICESELL, D.SUMSTORE from STORE S "
                    "join STOREMAT D on D.ID = S.IDSTOREMAT where D.IDORDER = :ORDER"_s),
             reserved);
    QCOMPARE(s.row(u"select SUMORDER from ORDERS where ID = :ORDER"_s), expected.section(u" | "_s, 3, 3));
}

// A changed catalogue price reaches a line, its reservation and the totals at the line's
// next save, not before.
void TestSchema::linePricesFollowTheCatalogue()
{
    Shop &s = shop();
    s.bind(
        u"SERV"_s,
        s.insert(u"insert into SERV (SERVNAME, HOURS, COST) values ('Сход-развал', 1, 1000) returning ID"_s));
    s.bind(
        u"MAT"_s,
        s.insert(
            u"insert into MAT (MATNAME, QUANTITY, COST, PRICEBUY) values ('Колодки', 20, 500, 300) returning "
            "ID"_s));
    // A null comment is given because an insert needs some column. Everything else on the order
    // comes from its triggers.
    s.bind(u"ORDER"_s, s.insert(u"insert into ORDERS (COMMENT) values (null) returning ID"_s));
    // The lines are saved at the old prices, 1000 and 2 × 500, and only then are the catalogue
    // prices changed. The first check below therefore looks at lines whose source has moved on.
    RUN(s, (QStringList{u"insert into ORDSERV (IDORDER, IDSERV, OHOURS) values (:ORDER, :SERV, 1)"_s,
                        u"insert into ORDMAT (IDORDER, IDMAT, OCNT) values (:ORDER, :MAT, 2)"_s,
                        u"update SERV set COST = 2000 where ID = :SERV"_s,
                        u"update MAT set COST = 400 where ID = :MAT"_s}));
    // service COST | SUMM / material COST | SUMM / reservation PRICEBUY | PRICESELL | SUMSTORE / SUMORDER
    auto state = [&s] {
        // Puts the service line, the material line, the reservation and the order total into one
        // text, so each step is checked for what changed and for what did not.
        return s.row(u"select COST, SUMM from ORDSERV where IDORDER = :ORDER"_s) + u" / "_s +
               s.row(u"select COST, SUMM from ORDMAT where IDORDER = :ORDER"_s) + u" / "_s +
               s.row(u"select S.PRICEBUY, S.PRICESELL, D.SUMSTORE from STORE S "
                     "join STOREMAT D on D.ID = S.IDSTOREMAT where D.IDORDER = :ORDER"_s) +
               u" / "_s + s.row(u"select SUMORDER from ORDERS where ID = :ORDER"_s);
    };
    // The catalogue already says 2000 and 400, but the lines, the reservation and the total of
    // 2000 still rest on the old prices.
    QCOMPARE(state(), u"1000 | 1000 / 500 | 1000 / 300 | 500 | 1000 / 2000"_s);
    // A discount of 0 changes nothing in the sum by itself; it serves to save the line. Its price
    // becomes 2000 and the order 2000 + 1000 = 3000, while the material line waits for its own
    // save.
    RUN(s, u"update ORDSERV set DISCOUNT = 0 where IDORDER = :ORDER"_s);
    QCOMPARE(state(), u"2000 | 2000 / 500 | 1000 / 300 | 500 | 1000 / 3000"_s);
    // The purchase price the reservation recorded stays: only the sale price follows.
    RUN(s, u"update ORDMAT set DISCOUNT = 0 where IDORDER = :ORDER"_s);
    // The material line is now 2 × 400 = 800, the document follows, and the order is 2000 + 800 =
    // 2800.
    QCOMPARE(state(), u"2000 | 2000 / 400 | 800 / 300 | 400 | 800 / 2800"_s);
}

void TestSchema::orderTotal_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("total");       // SUMORDER of :ORDER
    QTest::addColumn<QString>("secondTotal"); // SUMORDER of :SECOND, which has no lines of its own

    // Service lines :SAME (300) and :OTHER (500); material line :SAME (500): the material
    // line has the same identifier as the first service line.
    QTest::newRow("three-lines") << QString() << u"1300"_s << u"<null>"_s;
    // The deleted service was worth 300, so 500 + 500 = 1000 remain. A total that left out lines
    // by identifier alone would lose the material line too.
    QTest::newRow("service-sharing-material-id-deleted")
        << u"delete from ORDSERV where ID = :SAME"_s << u"1000"_s << u"<null>"_s;
    QTest::newRow("other-service-deleted")
        << u"delete from ORDSERV where ID = :OTHER"_s << u"800"_s << u"<null>"_s;
    // The reverse case: the material's 500 goes and both services stay, 300 + 500 = 800.
    QTest::newRow("material-sharing-service-id-deleted")
        << u"delete from ORDMAT where ID = :SAME"_s << u"800"_s << u"<null>"_s;
    QTest::newRow("every-service-deleted")
        << u"delete from ORDSERV where IDORDER = :ORDER"_s << u"500"_s << u"<null>"_s;
    // The statements are separated by a semicolon and one space, which is where the test splits
    // them. An order that has lost its last line has a total of 0, while one that never had a line
    // has null.
    QTest::newRow("every-line-deleted")
        << u"delete from ORDSERV where IDORDER = :ORDER; delete from ORDMAT where ID = :SAME"_s << u"0"_s
        << u"<null>"_s;
    // A line moved to another order counts there and no longer in its first order.
    QTest::newRow("service-moved") << u"update ORDSERV set IDORDER = :SECOND where ID = :OTHER"_s << u"800"_s
                                   << u"500"_s;
    // Both orders have to be worked out again: the first drops from 1300 to 800, and the second
    // rises from null to 500.
    QTest::newRow("material-moved") << u"update ORDMAT set IDORDER = :SECOND where ID = :SAME"_s << u"800"_s
                                    << u"500"_s;
    // Half of 500 leaves 250, so the total is 300 + 250 + 500 = 1050.
    QTest::newRow("service-discounted")
        << u"update ORDSERV set DISCOUNT = 50 where ID = :OTHER"_s << u"1050"_s << u"<null>"_s;
}

void TestSchema::orderTotal()
{
    QFETCH(QString, change);
    QFETCH(QString, total);
    QFETCH(QString, secondTotal);
    Shop &s = shop();
    s.bind(u"S300"_s,
           s.insert(u"insert into SERV (SERVNAME, HOURS, COST) values ('Мойка', 1, 300) returning ID"_s));
    s.bind(
        u"S500"_s,
        s.insert(u"insert into SERV (SERVNAME, HOURS, COST) values ('Диагностика', 1, 500) returning ID"_s));
    s.bind(u"MAT"_s,
           s.insert(u"insert into MAT (MATNAME, QUANTITY, COST) values ('Колодки', 20, 500) returning ID"_s));
    s.bind(u"ORDER"_s, s.insert(u"insert into ORDERS (COMMENT) values (null) returning ID"_s));
    s.bind(u"SECOND"_s, s.insert(u"insert into ORDERS (COMMENT) values (null) returning ID"_s));
    // One identifier used for a service line and a material line. The two tables have separate
    // keys, so both inserts are accepted.
    s.bind(u"SAME"_s, s.freshId());
    s.bind(u"OTHER"_s, s.freshId());
    RUN(s,
        (QStringList{u"insert into ORDSERV (ID, IDORDER, IDSERV, OHOURS) values (:SAME, :ORDER, :S300, 1)"_s,
                     u"insert into ORDSERV (ID, IDORDER, IDSERV, OHOURS) values (:OTHER, :ORDER, :S500, 1)"_s,
                     u"insert into ORDMAT (ID, IDORDER, IDMAT, OCNT) values (:SAME, :ORDER, :MAT, 1)"_s}));
    // Each part runs as a statement of its own, since the engine takes one statement at a time.
    if (!change.isEmpty())
        RUN(s, change.split(u"; "_s));
    QCOMPARE(s.row(u"select SUMORDER from ORDERS where ID = :ORDER"_s), total);
    QCOMPARE(s.row(u"select SUMORDER from ORDERS where ID = :SECOND"_s), secondTotal);
}

void TestSchema::orderTextLimit_data()
{
    QTest::addColumn<QString>("ordersText");
    QTest::addColumn<bool>("withMaterial");
    QTest::addColumn<QString>("outcome");

    // Fifteen characters with the underscore at the end, the longest value that fits. The
    // underscore keeps the last place visible where a space would not be.
    QTest::newRow("15-characters") << u"Заказ-наряд №:_"_s << true << kAccepted;
    QTest::newRow("16-characters") << u"Заказ-наряд №:__"_s << true << kTruncation;
    // The value is read before the material is looked at.
    QTest::newRow("16-characters-without-material") << u"Заказ-наряд №:__"_s << false << kTruncation;
}

// "ORDERSTEXT" heads the basis of an order's stock document; a value longer than the
// 15 characters the trigger reads refuses every save of an order material line.
void TestSchema::orderTextLimit()
{
    QFETCH(QString, ordersText);
    QFETCH(bool, withMaterial);
    QFETCH(QString, outcome);
    // The value changed here is read by any later material line, so a copy shared between rows
    // would carry one row's text into the next.
    Shop s; // the configuration value is the database's
    s.bind(u"TEXT"_s, ordersText);
    RUN(s, u"update CONFIG set PVALUE = :TEXT where PNAME = 'ORDERSTEXT'"_s);
    // A null QVariant binds :MAT to null and gives the line no material.
    s.bind(u"MAT"_s, withMaterial
                         ? s.insert(u"insert into MAT (MATNAME, QUANTITY, COST) values ('Лампа', 5, 50) "
                                    "returning ID"_s)
                         : QVariant());
    s.bind(u"ORDER"_s, s.insert(u"insert into ORDERS (COMMENT) values (null) returning ID"_s));
    // The order itself is saved without trouble; it is the material line that meets the overlong
    // value.
    QCOMPARE(s.outcome(u"insert into ORDMAT (IDORDER, IDMAT, OCNT) values (:ORDER, :MAT, 1)"_s), outcome);
    if (outcome == kAccepted) {
        // The basis is the text, the order's number and the day, separated by spaces. Requiring
        // the space after the number shows that the number is complete.
        const QString num = s.row(u"select NUM from ORDERS where ID = :ORDER"_s);
        QVERIFY(s.row(u"select SUPPORT from STOREMAT where IDORDER = :ORDER"_s)
                    .startsWith(ordersText + u' ' + num + u' '));
    } else {
        // This copy has had no other lines, so the whole tables can be checked: neither the line
        // nor a document for it may be left.
        QCOMPARE(s.list(u"select ID from ORDMAT"_s), u"none"_s);
        QCOMPARE(s.list(u"select ID from STOREMAT"_s), u"none"_s);
    }
}

void TestSchema::orderStatusDate_data()
{
    QTest::addColumn<QStringList>("updates");
    QTest::addColumn<QString>("expected"); // IDSTATUS | STATUS_DATE

    // Saving the order without touching its state leaves the date null.
    QTest::newRow("other-column")
        << QStringList{u"update ORDERS set COMMENT = 'без смены состояния' where ID = :ORDER"_s}
        << u"1 | <null>"_s;
    // The update names the column but gives the value it already has, which does not count as a
    // change.
    QTest::newRow("same-state") << QStringList{u"update ORDERS set IDSTATUS = 1 where ID = :ORDER"_s}
                                << u"1 | <null>"_s;
    QTest::newRow("closed") << QStringList{u"update ORDERS set IDSTATUS = 6 where ID = :ORDER"_s}
                            << u"6 | now"_s;
    // A missing state on either side is no change.
    QTest::newRow("through-missing-state")
        << QStringList{u"update ORDERS set IDSTATUS = null where ID = :ORDER"_s,
                       u"update ORDERS set IDSTATUS = 2 where ID = :ORDER"_s}
        << u"2 | <null>"_s;
}

void TestSchema::orderStatusDate()
{
    QFETCH(QStringList, updates);
    QFETCH(QString, expected);
    Shop &s = shop();
    // A new order starts in state 1 with no status date, the base the expected values are measured
    // from.
    s.bind(u"ORDER"_s, s.insert(u"insert into ORDERS (COMMENT) values (null) returning ID"_s));
    RUN(s, updates);
    // stamp() reports "now" only when the date was set in the course of this test, and null stays
    // "<null>".
    QCOMPARE(s.row(u"select IDSTATUS, "_s + stamp(u"STATUS_DATE"_s) + u" from ORDERS where ID = :ORDER"_s),
             expected);
}

// ---- Reservations of order material lines --------------------------------------------

// The reservation follows every save of its order line: material, quantity, PRICESELL = the
// line's price after its discount; PRICEBUY = the material's purchase price, taken when the
// reservation is made or changes its material and kept otherwise; the stock follows.
void TestSchema::reservationFollowsOrderLine()
{
    // One line goes through its whole life in a fixed order of steps, each starting from what the
    // one before left. A step inserted in the middle changes the expected state of those after it.
    Shop &s = shop();
    s.bind(
        u"M1"_s,
        s.insert(
            u"insert into MAT (MATNAME, QUANTITY, COST, PRICEBUY) values ('Антифриз', 10, 100, 70) returning "
            "ID"_s));
    s.bind(u"M2"_s,
           s.insert(u"insert into MAT (MATNAME, QUANTITY, COST, PRICEBUY) values ('Тосол', 10, 80, 55) "
                    "returning ID"_s));
    s.bind(u"ORDER"_s, s.insert(u"insert into ORDERS (COMMENT) values (null) returning ID"_s));
    // The line's identifier is fixed before the line exists, because the steps and orderState()
    // refer to it from the first one on.
    s.bind(u"LINE"_s, s.freshId());

    // The expected texts list the reservation, the stock of both materials, the order's documents
    // and its total. With a discount of 50 on 3 at 100 the sale price is 50 and the document holds
    // 150; after the change to the second material it is 3 × 40 = 120 at purchase price 55.
    const struct
    {
        const char *step;
        QStringList statements;
        QString expected;
    } steps[] = {
        // A blank line (no order, no material, quantity 1) reserves nothing.
        {"blank line",
         {u"insert into ORDMAT (ID) values (:LINE)"_s},
         orderState(u"none"_s, u"10 | 10"_s, u"none"_s, u"<null>"_s)},
        {"order, material, 1",
         {u"update ORDMAT set IDORDER = :ORDER, IDMAT = :M1, OCNT = 1 where ID = :LINE"_s},
         orderState(u"Антифриз | 1 | 70 | 100 | <null>"_s, u"9 | 10"_s, u"2 | 100"_s, u"100"_s)},
        {"quantity 3",
         {u"update ORDMAT set OCNT = 3 where ID = :LINE"_s},
         orderState(u"Антифриз | 3 | 70 | 100 | <null>"_s, u"7 | 10"_s, u"2 | 300"_s, u"300"_s)},
        {"discount 50",
         {u"update ORDMAT set DISCOUNT = 50 where ID = :LINE"_s},
         orderState(u"Антифриз | 3 | 70 | 50 | <null>"_s, u"7 | 10"_s, u"2 | 150"_s, u"150"_s)},
        // Whatever was done to the reservation, the next save of the line puts its quantity
        // and sale price right; the purchase price is what it recorded.
        {"reservation edited, line saved",
         {u"update STORE set QUANTITY = 1, PRICESELL = 1 where IDORDMAT = :LINE"_s,
          u"update ORDMAT set DISCOUNT = DISCOUNT where ID = :LINE"_s},
         orderState(u"Антифриз | 3 | 70 | 50 | <null>"_s, u"7 | 10"_s, u"2 | 150"_s, u"150"_s)},
        {"new prices, line saved",
         {u"update MAT set COST = 120, PRICEBUY = 90 where ID = :M1"_s,
          u"update ORDMAT set DISCOUNT = DISCOUNT where ID = :LINE"_s},
         orderState(u"Антифриз | 3 | 70 | 60 | <null>"_s, u"7 | 10"_s, u"2 | 180"_s, u"180"_s)},
        {"other material",
         {u"update ORDMAT set IDMAT = :M2 where ID = :LINE"_s},
         orderState(u"Тосол | 3 | 55 | 40 | <null>"_s, u"10 | 7"_s, u"2 | 120"_s, u"120"_s)},
        // Without a material the line keeps its values; the reservation goes.
        {"no material",
         {u"update ORDMAT set IDMAT = null where ID = :LINE"_s},
         orderState(u"none"_s, u"10 | 10"_s, u"2 | 0"_s, u"120"_s)},
        {"material again, 2",
         {u"update ORDMAT set IDMAT = :M1, OCNT = 2 where ID = :LINE"_s},
         orderState(u"Антифриз | 2 | 90 | 60 | <null>"_s, u"8 | 10"_s, u"2 | 120"_s, u"120"_s)},
        // The order's stock document stays when its lines go.
        {"line deleted",
         {u"delete from ORDMAT where ID = :LINE"_s},
         orderState(u"none"_s, u"10 | 10"_s, u"2 | 0"_s, u"0"_s)},
    };
    for (const auto &step : steps) {
        // Names the step before the engine's message, as the loop would otherwise not show which
        // statement list failed.
        QVERIFY2(s.run(step.statements),
                 qPrintable(QString::fromLatin1(step.step) + u": "_s + s.lastError()));
        // The step's name stands on both sides, so it cannot cause a difference but is shown with
        // one.
        QCOMPARE(QString::fromLatin1(step.step) + u": "_s + orderState(s),
                 QString::fromLatin1(step.step) + u": "_s + step.expected);
    }
}

// A line moved to another order takes its reservation into that order's stock document.
void TestSchema::reservationMovesWithItsOrder()
{
    Shop &s = shop();
    s.bind(
        u"M1"_s,
        s.insert(
            u"insert into MAT (MATNAME, QUANTITY, COST, PRICEBUY) values ('Антифриз', 10, 100, 70) returning "
            "ID"_s));
    s.bind(u"M2"_s,
           s.insert(u"insert into MAT (MATNAME, QUANTITY, COST, PRICEBUY) values ('Тосол', 10, 80, 55) "
                    "returning ID"_s));
    const int first = s.insert(u"insert into ORDERS (COMMENT) values (null) returning ID"_s);
    const int second = s.insert(u"insert into ORDERS (COMMENT) values (null) returning ID"_s);
    s.bind(u"FIRST"_s, first);
    s.bind(u"SECOND"_s, second);
    s.bind(u"LINE"_s, s.freshId());
    RUN(s, u"insert into ORDMAT (ID, IDORDER, IDMAT, OCNT) values (:LINE, :FIRST, :M1, 2)"_s);
    // Only the order of the line changes; material and quantity stay, so the stock must remain at
    // 8 while the document and both totals move.
    RUN(s, u"update ORDMAT set IDORDER = :SECOND where ID = :LINE"_s);
    // orderState() looks at whichever order is bound to :ORDER. Binding the name again lets the
    // same query describe the second order and then the first.
    s.bind(u"ORDER"_s, second);
    QCOMPARE(orderState(s),
             orderState(u"Антифриз | 2 | 70 | 100 | <null>"_s, u"8 | 10"_s, u"2 | 200"_s, u"200"_s));
    // The reservation is found through the line and so still appears. The first order's document
    // stays behind with an amount of 0, and its total is 0.
    s.bind(u"ORDER"_s, first);
    QCOMPARE(orderState(s),
             orderState(u"Антифриз | 2 | 70 | 100 | <null>"_s, u"8 | 10"_s, u"2 | 0"_s, u"0"_s));
}

void TestSchema::shortageRefusesOrderLine_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("statement");

    // :M1 has 2 in stock, :M2 5.
    QTest::newRow("new-line-beyond-stock")
        << QStringList{} << u"insert into ORDMAT (ID, IDORDER, IDMAT, OCNT) values (:LINE, :ORDER, :M1, 3)"_s;
    // The saved line already holds both pieces, so raising it to 3 needs one more than is left.
    QTest::newRow("quantity-raised-beyond-stock")
        << QStringList{u"insert into ORDMAT (ID, IDORDER, IDMAT, OCNT) values (:LINE, :ORDER, :M1, 2)"_s}
        << u"update ORDMAT set OCNT = 3 where ID = :LINE"_s;
    // Three of the second material were available, but the first has only 2. The refusal also has
    // to put the 3 back under the old reservation.
    QTest::newRow("switched-to-short-material")
        << QStringList{u"insert into ORDMAT (ID, IDORDER, IDMAT, OCNT) values (:LINE, :ORDER, :M2, 3)"_s}
        << u"update ORDMAT set IDMAT = :M1 where ID = :LINE"_s;
    // Without a material the line of 3 reserves nothing and is accepted. The shortage arises when
    // the material is filled in.
    QTest::newRow("blank-line-given-short-material")
        << QStringList{u"insert into ORDMAT (ID, IDORDER, OCNT) values (:LINE, :ORDER, 3)"_s}
        << u"update ORDMAT set IDMAT = :M1 where ID = :LINE"_s;
}

// A shortage refuses the save of the order line as a whole: the line, its reservation, the
// stock document it would open, the stock and the order total stay as they were.
void TestSchema::shortageRefusesOrderLine()
{
    QFETCH(QStringList, before);
    QFETCH(QString, statement);
    Shop &s = shop();
    // Each data row makes its own two materials and binds the names anew, so the stocks start at 2
    // and 5 although the copy is shared.
    s.bind(u"M1"_s,
           s.insert(u"insert into MAT (MATNAME, QUANTITY, COST) values ('Лампа', 2, 50) returning ID"_s));
    s.bind(u"M2"_s,
           s.insert(u"insert into MAT (MATNAME, QUANTITY, COST) values ('Фара', 5, 10) returning ID"_s));
    s.bind(u"ORDER"_s, s.insert(u"insert into ORDERS (COMMENT) values (null) returning ID"_s));
    s.bind(u"LINE"_s, s.freshId());
    RUN(s, before);
    // Selected by the order and not by the line's identifier, so a line that was refused as new
    // shows as "none" before and after.
    const QString line = u"select IDMAT, OCNT, COST, SUMM from ORDMAT where IDORDER = :ORDER"_s;
    const QString lineBefore = s.list(line);
    // Taken after the preparing statements, so the comparison covers just what the refused one
    // did.
    const QString stateBefore = orderState(s);
    QCOMPARE(s.outcome(statement), refused(u"MATERIAL_NOT_ENOUGTH"_s));
    QCOMPARE(s.list(line), lineBefore);
    QCOMPARE(orderState(s), stateBefore);
}

// ---- Stock lines and documents -------------------------------------------------------

void TestSchema::stockFollowsLines_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("stock"); // of :A | :B, both 5 at first

    // Gives an insert for one stock line. Document and material are marker names such as ":IN",
    // which fetch() replaces by the bound identifiers; the quantity goes in last, when only its
    // place is left.
    auto line = [](const QString &doc, const QString &mat, int quantity, const QString &id = u":L1"_s) {
        return u"insert into STORE (ID, IDSTOREMAT, IDMAT, QUANTITY) values (%1, %2, %3, %4)"_s
            .arg(id, doc, mat)
            .arg(quantity);
    };
    // Changes one line, by default the first. The argument is the whole set clause, so several
    // columns can change in one statement.
    auto set = [](const QString &assignment, const QString &id = u":L1"_s) {
        return u"update STORE set %1 where ID = %2"_s.arg(assignment, id);
    };
    // Takes the stock of :A from 5 to 15 and is the first statement of the incoming rows.
    const QString in10 = line(u":IN"_s, u":A"_s, 10);
    // Takes the stock of :A from 5 to 3 and is the first statement of the outgoing rows.
    const QString out2 = line(u":OUT"_s, u":A"_s, 2);

    // The effect of a line: nothing without a material or when marked deleted, + its
    // quantity in an incoming document (type 1), − its quantity in any other.
    QTest::newRow("incoming") << QStringList{in10} << u"15 | 5"_s;
    QTest::newRow("outgoing") << QStringList{out2} << u"3 | 5"_s;
    QTest::newRow("write-off") << QStringList{line(u":OFF"_s, u":A"_s, 2)} << u"3 | 5"_s;
    QTest::newRow("return-to-supplier") << QStringList{line(u":RET"_s, u":A"_s, 2)} << u"3 | 5"_s;
    // A document without a type is treated as outgoing, since only type 1 adds to the stock.
    QTest::newRow("untyped-document") << QStringList{line(u":UNTYPED"_s, u":A"_s, 2)} << u"3 | 5"_s;
    QTest::newRow("own-document") << QStringList{u"insert into STORE (IDMAT, QUANTITY) values (:A, 2)"_s}
                                  << u"3 | 5"_s;
    QTest::newRow("without-material") << QStringList{line(u":IN"_s, u"null"_s, 10)} << u"5 | 5"_s;
    QTest::newRow("inserted-marked")
        << QStringList{u"insert into STORE (ID, IDSTOREMAT, IDMAT, QUANTITY, DEL) values (:L1, :IN, :A, 10, 1)"_s}
        << u"5 | 5"_s;
    QTest::newRow("inserted-unmarked")
        << QStringList{u"insert into STORE (ID, IDSTOREMAT, IDMAT, QUANTITY, DEL) values (:L1, :IN, :A, 10, 0)"_s}
        << u"15 | 5"_s;
    // Changes of quantity and of the mark.
    QTest::newRow("incoming-quantity-changed") << QStringList{in10, set(u"QUANTITY = 4"_s)} << u"9 | 5"_s;
    // The stock moves by the difference alone: 3 after the first save, then 2 more are taken and 1
    // is left.
    QTest::newRow("outgoing-quantity-changed") << QStringList{out2, set(u"QUANTITY = 4"_s)} << u"1 | 5"_s;
    QTest::newRow("incoming-marked") << QStringList{in10, set(u"DEL = 1"_s)} << u"5 | 5"_s;
    QTest::newRow("incoming-unmarked")
        << QStringList{in10, set(u"DEL = 1"_s), set(u"DEL = 0"_s)} << u"15 | 5"_s;
    QTest::newRow("outgoing-marked") << QStringList{out2, set(u"DEL = 1"_s)} << u"5 | 5"_s;
    // A null mark means the same as 0, so the line takes effect again.
    QTest::newRow("outgoing-unmarked-to-null")
        << QStringList{out2, set(u"DEL = 1"_s), set(u"DEL = null"_s)} << u"3 | 5"_s;
    // Marking a line that is already marked must not take its 10 back a second time.
    QTest::newRow("marked-twice") << QStringList{in10, set(u"DEL = 1"_s), set(u"DEL = 1"_s)} << u"5 | 5"_s;
    QTest::newRow("marked-line-quantity-changed")
        << QStringList{in10, set(u"DEL = 1"_s), set(u"QUANTITY = 3"_s)} << u"5 | 5"_s;
    // The quantity changed while the line had no effect. When the mark is removed the new quantity
    // counts: 5 + 3 = 8.
    QTest::newRow("marked-line-changed-then-unmarked")
        << QStringList{in10, set(u"DEL = 1"_s), set(u"QUANTITY = 3"_s), set(u"DEL = 0"_s)} << u"8 | 5"_s;
    // Deletion takes back what the line still has in effect.
    QTest::newRow("incoming-deleted")
        << QStringList{in10, u"delete from STORE where ID = :L1"_s} << u"5 | 5"_s;
    QTest::newRow("outgoing-deleted")
        << QStringList{out2, u"delete from STORE where ID = :L1"_s} << u"5 | 5"_s;
    // The marked line had already been taken out of the stock, so deleting it changes nothing.
    QTest::newRow("marked-deleted") << QStringList{in10, set(u"DEL = 1"_s),
                                                   u"delete from STORE where ID = :L1"_s}
                                    << u"5 | 5"_s;
    // A change of material corrects the old material and the new one.
    QTest::newRow("material-changed") << QStringList{out2, set(u"IDMAT = :B"_s)} << u"5 | 3"_s;
    QTest::newRow("incoming-material-changed") << QStringList{in10, set(u"IDMAT = :B"_s)} << u"5 | 15"_s;
    // The old material gets back the old quantity, 2, and the new one loses the new quantity, 4,
    // leaving 5 and 1.
    QTest::newRow("material-and-quantity-changed")
        << QStringList{out2, set(u"IDMAT = :B, QUANTITY = 4"_s)} << u"5 | 1"_s;
    QTest::newRow("material-changed-and-marked")
        << QStringList{out2, set(u"IDMAT = :B, DEL = 1"_s)} << u"5 | 5"_s;
    // The material changes while the line is marked, and neither stock moves. Unmarking then takes
    // the 2 from the new material only.
    QTest::newRow("marked-line-material-changed-then-unmarked")
        << QStringList{out2, set(u"DEL = 1"_s), set(u"IDMAT = :B"_s), set(u"DEL = 0"_s)} << u"5 | 3"_s;
    QTest::newRow("material-removed") << QStringList{out2, set(u"IDMAT = null"_s)} << u"5 | 5"_s;
    QTest::newRow("material-added") << QStringList{line(u":OUT"_s, u"null"_s, 2), set(u"IDMAT = :A"_s)}
                                    << u"3 | 5"_s;
    // A line moved to another document takes the effect of that document's type.
    QTest::newRow("moved-to-incoming-document")
        << QStringList{out2, set(u"IDSTOREMAT = :IN"_s)} << u"7 | 5"_s;
    // Both types take from the stock, so the move leaves it at 3.
    QTest::newRow("moved-to-write-off") << QStringList{out2, set(u"IDSTOREMAT = :OFF"_s)} << u"3 | 5"_s;
    // The old effect, minus 2 on :A, is undone and the new one, plus 2 on :B, is applied.
    QTest::newRow("moved-and-material-changed")
        << QStringList{out2, set(u"IDSTOREMAT = :IN, IDMAT = :B"_s)} << u"5 | 7"_s;
    // A document whose type changes between incoming and outgoing turns its live lines round.
    QTest::newRow("document-turned-outgoing")
        << QStringList{line(u":IN"_s, u":A"_s, 3), u"update STOREMAT set IDOTYPE = 2 where ID = :IN"_s}
        << u"2 | 5"_s;
    // The two pieces taken come back and are added once more: 3 becomes 5 and then 7.
    QTest::newRow("document-turned-incoming")
        << QStringList{out2, u"update STOREMAT set IDOTYPE = 1 where ID = :OUT"_s} << u"7 | 5"_s;
    // Losing its type makes an incoming document count as outgoing: 5 + 3 = 8 turns into 5 - 3 =
    // 2.
    QTest::newRow("document-type-removed")
        << QStringList{line(u":IN"_s, u":A"_s, 3), u"update STOREMAT set IDOTYPE = null where ID = :IN"_s}
        << u"2 | 5"_s;
    QTest::newRow("document-between-outgoing-types")
        << QStringList{out2, u"update STOREMAT set IDOTYPE = 3 where ID = :OUT"_s} << u"3 | 5"_s;
    // The marked line of :A has no effect to turn round. The line of :B goes from plus 2 to minus
    // 2, and its stock from 7 to 3.
    QTest::newRow("document-turned-with-marked-line")
        << QStringList{line(u":IN"_s, u":A"_s, 3), set(u"DEL = 1"_s), line(u":IN"_s, u":B"_s, 2, u":L2"_s),
                       u"update STOREMAT set IDOTYPE = 2 where ID = :IN"_s}
        << u"5 | 3"_s;
    // One update raises the lines from 2 and 1 to 3 and 2, together the whole stock of 5. Each
    // line's correction has to build on the one before.
    QTest::newRow("two-lines-one-statement")
        << QStringList{out2, line(u":OUT"_s, u":A"_s, 1, u":L2"_s),
                       u"update STORE set QUANTITY = QUANTITY + 1 where ID in (:L1, :L2)"_s}
        << u"0 | 5"_s;
}

// The stock of a material follows its lines exactly: every insert, update and delete of a
// line moves it by the change of the line's effect.
void TestSchema::stockFollowsLines()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, stock);
    Shop &s = shop();
    // Adds a new set of materials and documents for this data row and rebinds their names, so
    // earlier rows in the shared copy have no influence.
    QVERIFY2(addStockFixture(s), qPrintable(s.lastError()));
    RUN(s, statements);
    QCOMPARE(stockOfAB(s), stock);
}

void TestSchema::stockRefusalsUndoTheStatement_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("exception");

    // :A and :B have 5 in stock, :NONAME (no name) 4.
    auto line = [](const QString &doc, const QString &mat, int quantity, const QString &id = u":L1"_s) {
        return u"insert into STORE (ID, IDSTOREMAT, IDMAT, QUANTITY) values (%1, %2, %3, %4)"_s
            .arg(id, doc, mat)
            .arg(quantity);
    };
    const QString shortage = u"MATERIAL_NOT_ENOUGTH"_s;
    QTest::newRow("outgoing-beyond-stock") << QStringList{} << line(u":OUT"_s, u":A"_s, 6) << shortage;
    QTest::newRow("own-document-beyond-stock")
        << QStringList{} << u"insert into STORE (IDMAT, QUANTITY) values (:A, 6)"_s << shortage;
    QTest::newRow("quantity-raised-beyond-stock")
        << QStringList{line(u":OUT"_s, u":A"_s, 2)} << u"update STORE set QUANTITY = 6 where ID = :L1"_s
        << shortage;
    // Leaves 5 + 10 - 12 = 3 of :A. The 12 given out depend on the 10 that came in, so anything
    // that takes the delivery back ends below zero.
    const QStringList inThenOut = {line(u":IN"_s, u":A"_s, 10), line(u":OUT"_s, u":A"_s, 12, u":L2"_s)};
    QTest::newRow("incoming-deleted-below-zero")
        << inThenOut << u"delete from STORE where ID = :L1"_s << shortage;
    QTest::newRow("incoming-marked-below-zero")
        << inThenOut << u"update STORE set DEL = 1 where ID = :L1"_s << shortage;
    // Lowering the delivery from 10 to 1 takes 9 from the 3 that are left.
    QTest::newRow("incoming-reduced-below-zero")
        << inThenOut << u"update STORE set QUANTITY = 1 where ID = :L1"_s << shortage;
    // The first line takes 5 and is marked, the second then takes the same 5. Removing the mark
    // would need 5 more from an empty stock.
    QTest::newRow("unmarked-beyond-stock")
        << QStringList{line(u":OUT"_s, u":A"_s, 5), u"update STORE set DEL = 1 where ID = :L1"_s,
                       line(u":OUT"_s, u":A"_s, 5, u":L2"_s)}
        << u"update STORE set DEL = 0 where ID = :L1"_s << shortage;
    // The correction of the old material is undone with the refused new one.
    QTest::newRow("moved-to-short-material")
        << QStringList{line(u":OUT"_s, u":A"_s, 2), line(u":OUT"_s, u":B"_s, 5, u":L2"_s)}
        << u"update STORE set IDMAT = :B where ID = :L1"_s << shortage;
    // Turns 10 received into 10 given out, a change of 20 against a stock of 3.
    QTest::newRow("moved-to-outgoing-document")
        << inThenOut << u"update STORE set IDSTOREMAT = :OUT where ID = :L1"_s << shortage;
    // The stock is 5 + 3 - 6 = 2, and turning the 3 round takes 6 from it. The refusal has to undo
    // the change of the document's type as well.
    QTest::newRow("document-turned-outgoing")
        << QStringList{line(u":IN"_s, u":A"_s, 3), line(u":OUT"_s, u":A"_s, 6, u":L2"_s)}
        << u"update STOREMAT set IDOTYPE = 2 where ID = :IN"_s << shortage;
    // Two marked lines unmarked by one statement: the first would fit, the second not.
    QTest::newRow("one-statement-two-lines")
        << QStringList{line(u":OUT"_s, u":A"_s, 3), u"update STORE set DEL = 1 where ID = :L1"_s,
                       line(u":OUT"_s, u":A"_s, 3, u":L2"_s), u"update STORE set DEL = 1 where ID = :L2"_s}
        << u"update STORE set DEL = 0 where ID in (:L1, :L2)"_s << shortage;
    // The movement would raise the stock, yet it is refused: it saves the material, and an unnamed
    // one refuses any update.
    QTest::newRow("unnamed-material-incoming")
        << QStringList{} << line(u":IN"_s, u":NONAME"_s, 1) << u"MAT_HAS_NAME"_s;
    // Here the line would also have opened a document of its own, which must not remain after the
    // refusal.
    QTest::newRow("unnamed-material-own-document")
        << QStringList{} << u"insert into STORE (IDMAT, QUANTITY) values (:NONAME, 1)"_s << u"MAT_HAS_NAME"_s;
}

// A refused stock movement undoes its whole statement: stock, lines and documents stay.
void TestSchema::stockRefusalsUndoTheStatement()
{
    QFETCH(QStringList, before);
    QFETCH(QString, statement);
    QFETCH(QString, exception);
    Shop &s = shop();
    QVERIFY2(addStockFixture(s), qPrintable(s.lastError()));
    RUN(s, before);
    // Recorded after the preparing statements and compared after the refusal, so lines, stock and
    // documents are covered together.
    const QString state = stockState(s);
    QCOMPARE(s.outcome(statement), refused(exception));
    QCOMPARE(stockState(s), state);
}

// A line saved without a document gets a new one: numbered, unpaid, dated now, without a
// type, so the line counts as outgoing.
void TestSchema::lineWithoutDocumentGetsOne()
{
    Shop &s = shop();
    // The first statement on this function's copy, so the document opened by the next insert is
    // the first one and gets number P-90001.
    s.bind(u"A"_s, s.insert(u"insert into MAT (MATNAME, QUANTITY) values ('Шина', 5) returning ID"_s));
    // One piece at a sale price of 10 gives the document its amount of 10.
    const int line =
        s.insert(u"insert into STORE (IDMAT, QUANTITY, PRICESELL) values (:A, 1, 10) returning ID"_s);
    QVERIFY2(line > 0, qPrintable(s.lastError()));
    s.bind(u"LINE"_s, line);
    // Reaches the document through the line, as nothing else is known about it. The type and the
    // order must both be null, which tells it from a document opened by an order's material line.
    QCOMPARE(s.row(u"select D.NUM, D.IDOTYPE, D.PAYSTATUS, D.SUMSTORE, D.IDORDER, "_s +
                   stamp(u"D.OPER_DATE"_s) +
                   u" from STORE S join STOREMAT D on D.ID = S.IDSTOREMAT where S.ID = :LINE"_s),
             u"P-90001 | <null> | 1 | 10 | <null> | now"_s);
    // The document has no type, so the line took 1 from the stock of 5.
    QCOMPARE(s.row(u"select QUANTITY from MAT where ID = :A"_s), u"4"_s);
}

void TestSchema::documentAmount_data()
{
    // The second amount is null as long as :OUT has not had a line, and a number once it has been
    // worked out.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("amounts"); // SUMSTORE of :IN | :OUT

    // Line :L1 of 2 × 150 and :L2 of 1 × 100 in the incoming document.
    QTest::newRow("two-lines") << QStringList{} << u"400 | <null>"_s;
    QTest::newRow("line-marked") << QStringList{u"update STORE set DEL = 1 where ID = :L1"_s}
                                 << u"100 | <null>"_s;
    QTest::newRow("line-unmarked") << QStringList{u"update STORE set DEL = 1 where ID = :L1"_s,
                                                  u"update STORE set DEL = 0 where ID = :L1"_s}
                                   << u"400 | <null>"_s;
    // With its lines marked the document has an amount of 0, not null.
    QTest::newRow("all-marked") << QStringList{u"update STORE set DEL = 1 where ID in (:L1, :L2)"_s}
                                << u"0 | <null>"_s;
    QTest::newRow("line-deleted") << QStringList{u"delete from STORE where ID = :L2"_s} << u"300 | <null>"_s;
    QTest::newRow("marked-line-deleted")
        << QStringList{u"update STORE set DEL = 1 where ID = :L1"_s, u"delete from STORE where ID = :L1"_s}
        << u"100 | <null>"_s;
    // 2 × 200 + 1 × 100 = 500.
    QTest::newRow("price-changed") << QStringList{u"update STORE set PRICESELL = 200 where ID = :L1"_s}
                                   << u"500 | <null>"_s;
    // 2 × 150 + 3 × 100 = 600. The quantity counts in the amount just as the price does.
    QTest::newRow("quantity-changed")
        << QStringList{u"update STORE set QUANTITY = 3 where ID = :L2"_s} << u"600 | <null>"_s;
    // Both documents are worked out again: the 100 leaves the first and appears in the second.
    QTest::newRow("line-moved") << QStringList{u"update STORE set IDSTOREMAT = :OUT where ID = :L2"_s}
                                << u"300 | 100"_s;
    // The marked line adds nothing where it arrives, but its move makes the second document's
    // amount a 0 in place of null.
    QTest::newRow("marked-line-moved") << QStringList{u"update STORE set DEL = 1 where ID = :L2"_s,
                                                      u"update STORE set IDSTOREMAT = :OUT where ID = :L2"_s}
                                       << u"300 | 0"_s;
    // A line without a price is left out of the sum and does not turn the whole amount into null.
    QTest::newRow("line-without-price")
        << QStringList{u"update STORE set PRICESELL = null where ID = :L1"_s} << u"100 | <null>"_s;
}

// SUMSTORE is the sum of PRICESELL × QUANTITY over the document's lines not marked deleted.
void TestSchema::documentAmount()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, amounts);
    Shop &s = shop();
    QVERIFY2(addStockFixture(s), qPrintable(s.lastError()));
    // Both lines belong to the incoming document, so the outgoing one starts without an amount.
    RUN(s,
        (QStringList{
            u"insert into STORE (ID, IDSTOREMAT, IDMAT, QUANTITY, PRICESELL) values (:L1, :IN, :A, 2, 150)"_s,
            u"insert into STORE (ID, IDSTOREMAT, IDMAT, QUANTITY, PRICESELL) values (:L2, :IN, :B, 1, 100)"_s}));
    RUN(s, statements);
    QCOMPARE(s.row(u"select (select SUMSTORE from STOREMAT where ID = :IN), (select SUMSTORE from STOREMAT "
                   u"where ID = :OUT) "
                   "from RDB$DATABASE"_s),
             amounts);
}

// ---- Payments ------------------------------------------------------------------------

void TestSchema::payStates_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QString>("order");       // SUMORDER | SUMPAY | PAYSTATE of :ORDER (1000)
    QTest::addColumn<QString>("secondOrder"); // the same of :SECOND (no lines)
    QTest::addColumn<QString>("document");    // SUMSTORE | SUMPAY | PAYSTATUS of :DOC (300)

    // The purpose also serves as the payment type, as %2 stands in both places. In the seeds
    // purpose 1 pays an order and belongs to type 1, purpose 2 pays a delivery and belongs to type
    // 2.
    auto pay = [](const QString &id, int purpose, const QString &object, const QString &sum) {
        return u"insert into PAY (ID, PTYPE, PURPOSE, IDOBJECT, SUMM) values (%1, %2, %2, %3, %4)"_s.arg(id)
            .arg(purpose)
            .arg(object)
            .arg(sum);
    };
    const QString p300 = pay(u":P1"_s, 1, u":ORDER"_s, u"300"_s);
    const QString p700 = pay(u":P2"_s, 1, u":ORDER"_s, u"700"_s);
    // The state before any payment: a total of 1000, no sum paid, pay state 1. Rows that do not
    // touch an object expect its unchanged text.
    const QString unpaid = u"1000 | <null> | 1"_s;
    const QString second = u"<null> | <null> | 1"_s;
    const QString document = u"300 | <null> | 1"_s;

    QTest::newRow("no-payment") << QStringList{} << unpaid << second << document;
    QTest::newRow("paid-300") << QStringList{p300} << u"1000 | 300 | 2"_s << second << document;
    QTest::newRow("paid-300-and-700")
        << QStringList{p300, p700} << u"1000 | 1000 | 3"_s << second << document;
    // Paying more than the total counts as paid, as the test is for at least the total.
    QTest::newRow("overpaid") << QStringList{pay(u":P1"_s, 1, u":ORDER"_s, u"1200"_s)} << u"1000 | 1200 | 3"_s
                              << second << document;
    // Payments marked deleted do not count.
    QTest::newRow("700-marked") << QStringList{p300, p700, u"update PAY set DEL = 1 where ID = :P2"_s}
                                << u"1000 | 300 | 2"_s << second << document;
    // Once its payments are marked the order has 0 paid and is unpaid again. The sum does not go
    // back to null, which is what an order without any payment has.
    QTest::newRow("both-marked") << QStringList{p300, p700, u"update PAY set DEL = 1 where ID = :P2"_s,
                                                u"update PAY set DEL = 1 where ID = :P1"_s}
                                 << u"1000 | 0 | 1"_s << second << document;
    QTest::newRow("mark-taken-off") << QStringList{p300, p700, u"update PAY set DEL = 1 where ID = :P2"_s,
                                                   u"update PAY set DEL = 0 where ID = :P2"_s}
                                    << u"1000 | 1000 | 3"_s << second << document;
    QTest::newRow("inserted-marked")
        << QStringList{p300,
                       u"insert into PAY (ID, PTYPE, PURPOSE, IDOBJECT, SUMM, DEL) values (:P2, 1, 1, :ORDER, 700, 1)"_s}
        << u"1000 | 300 | 2"_s << second << document;
    QTest::newRow("700-deleted") << QStringList{p300, p700, u"delete from PAY where ID = :P2"_s}
                                 << u"1000 | 300 | 2"_s << second << document;
    // Raising the amount of an existing payment settles the order without a second one.
    QTest::newRow("amount-raised") << QStringList{p300, u"update PAY set SUMM = 1000 where ID = :P1"_s}
                                   << u"1000 | 1000 | 3"_s << second << document;
    // The second order has no lines and so no total. Its 700 is recorded, but with nothing to
    // compare it with the pay state stays at 1.
    QTest::newRow("moved-to-second-order")
        << QStringList{p300, p700, u"update PAY set IDOBJECT = :SECOND where ID = :P2"_s}
        << u"1000 | 300 | 2"_s << u"<null> | 700 | 1"_s << document;
    QTest::newRow("moved-to-document")
        << QStringList{p300, u"update PAY set PURPOSE = 2, IDOBJECT = :DOC where ID = :P1"_s}
        << u"1000 | 0 | 1"_s << second << u"300 | 300 | 3"_s;
    // A further service of 1000 raises the total to 2000. The pay state has to fall back from paid
    // to partly paid although no payment changed.
    QTest::newRow("order-grows-after-payment")
        << QStringList{p300, p700, u"insert into ORDSERV (IDORDER, IDSERV) values (:ORDER, :SERV)"_s}
        << u"2000 | 1000 | 2"_s << second << document;
    // A total of 0 with 0 paid is paid, as 0 reaches 0. The service line is needed so that the
    // total is 0 and not null.
    QTest::newRow("zero-total-zero-paid")
        << QStringList{u"insert into ORDSERV (IDORDER, IDSERV) values (:SECOND, :FREE)"_s,
                       pay(u":P1"_s, 1, u":SECOND"_s, u"0"_s)}
        << unpaid << u"0 | 0 | 3"_s << document;
    QTest::newRow("document-paid-100")
        << QStringList{pay(u":P1"_s, 2, u":DOC"_s, u"100"_s)} << unpaid << second << u"300 | 100 | 2"_s;
    QTest::newRow("document-paid-300")
        << QStringList{pay(u":P1"_s, 2, u":DOC"_s, u"100"_s), u"update PAY set SUMM = 300 where ID = :P1"_s}
        << unpaid << second << u"300 | 300 | 3"_s;
    QTest::newRow("document-payment-marked")
        << QStringList{pay(u":P1"_s, 2, u":DOC"_s, u"300"_s), u"update PAY set DEL = 1 where ID = :P1"_s}
        << unpaid << second << u"300 | 0 | 1"_s;
    // The new line makes the amount 300 + 100 = 400, so the 300 paid no longer cover it.
    QTest::newRow("document-grows-after-payment")
        << QStringList{pay(u":P1"_s, 2, u":DOC"_s, u"300"_s),
                       u"insert into STORE (IDSTOREMAT, IDMAT, QUANTITY, PRICESELL) values (:DOC, :MAT, 1, 100)"_s}
        << unpaid << second << u"400 | 300 | 2"_s;
    // Marking the line brings the amount to 0, and the 100 already paid cover that.
    QTest::newRow("document-line-marked-after-payment")
        << QStringList{pay(u":P1"_s, 2, u":DOC"_s, u"100"_s),
                       u"update STORE set DEL = 1 where IDSTOREMAT = :DOC"_s}
        << unpaid << second << u"0 | 100 | 3"_s;
    // :DOC has the identifier of :ORDER: purpose 1 pays the order, never the document.
    QTest::newRow("order-and-document-of-one-id")
        << QStringList{pay(u":P1"_s, 1, u":DOC"_s, u"100"_s)} << u"1000 | 100 | 2"_s << second << document;
    // Amounts are compared in kopecks, so an object paid exactly in full is paid whatever
    // the order of the payments, and a kopeck short is not paid.
    QTest::newRow("0.3-paid-0.1-and-0.2")
        << QStringList{u"insert into ORDSERV (IDORDER, IDSERV) values (:SECOND, :TENTHS)"_s,
                       pay(u":P1"_s, 1, u":SECOND"_s, u"0.1"_s), pay(u":P2"_s, 1, u":SECOND"_s, u"0.2"_s)}
        << unpaid << u"0.3 | 0.3 | 3"_s << document;
    // As binary fractions 0.7 + 0.1 falls just under 0.8, which a plain comparison would take for
    // partly paid. In kopecks it is 80 against 80.
    QTest::newRow("0.8-paid-0.7-and-0.1")
        << QStringList{u"insert into ORDSERV (IDORDER, IDSERV) values (:SECOND, :EIGHT_TENTHS)"_s,
                       pay(u":P1"_s, 1, u":SECOND"_s, u"0.7"_s), pay(u":P2"_s, 1, u":SECOND"_s, u"0.1"_s)}
        << unpaid << u"0.8 | 0.8 | 3"_s << document;
    // One kopeck is missing from more than twelve million. The comparison may not be so loose that
    // it counts as paid.
    QTest::newRow("millions-a-kopeck-short")
        << QStringList{u"insert into ORDSERV (IDORDER, IDSERV) values (:SECOND, :MILLIONS)"_s,
                       pay(u":P1"_s, 1, u":SECOND"_s, u"12345678.9"_s)}
        << unpaid << u"12345678.91 | 12345678.9 | 2"_s << document;
    QTest::newRow("millions-paid-to-the-kopeck")
        << QStringList{u"insert into ORDSERV (IDORDER, IDSERV) values (:SECOND, :MILLIONS)"_s,
                       pay(u":P1"_s, 1, u":SECOND"_s, u"12345678.9"_s),
                       pay(u":P2"_s, 1, u":SECOND"_s, u"0.01"_s)}
        << unpaid << u"12345678.91 | 12345678.91 | 3"_s << document;
    // The same for a stock document: three pieces at 0.1 make 0.3, paid in two parts.
    QTest::newRow("document-of-3-by-0.1-paid-0.2-and-0.1")
        << QStringList{u"update STORE set QUANTITY = 3, PRICESELL = 0.1 where IDSTOREMAT = :DOC"_s,
                       pay(u":P1"_s, 2, u":DOC"_s, u"0.2"_s), pay(u":P2"_s, 2, u":DOC"_s, u"0.1"_s)}
        << unpaid << second << u"0.3 | 0.3 | 3"_s;
}

// SUMPAY of the paid object sums its payments not marked deleted; its pay state follows:
// 3 paid (SUMPAY ≥ total, both in kopecks), 2 partly, 1 unpaid, unchanged while a sum is
// missing.
void TestSchema::payStates()
{
    QFETCH(QStringList, statements);
    QFETCH(QString, order);
    QFETCH(QString, secondOrder);
    QFETCH(QString, document);
    Shop &s = shop();
    // The objects of other rows have other identifiers, so that none of them is paid here:
    // the document's identifier is never one of an order of this row.
    s.bind(
        u"SERV"_s,
        s.insert(u"insert into SERV (SERVNAME, HOURS, COST) values ('Сход-развал', 1, 1000) returning ID"_s));
    // A service costing nothing, for the case of an order whose total is 0.
    s.bind(u"FREE"_s,
           s.insert(u"insert into SERV (SERVNAME, HOURS, COST) values ('Осмотр', 1, 0) returning ID"_s));
    s.bind(u"TENTHS"_s,
           s.insert(u"insert into SERV (SERVNAME, HOURS, COST) values ('Подкачка', 1, 0.3) returning ID"_s));
    s.bind(u"EIGHT_TENTHS"_s,
           s.insert(u"insert into SERV (SERVNAME, HOURS, COST) values ('Ниппель', 1, 0.8) returning ID"_s));
    s.bind(
        u"MILLIONS"_s,
        s.insert(
            u"insert into SERV (SERVNAME, HOURS, COST) values ('Двигатель', 1, 12345678.91) returning ID"_s));
    s.bind(u"MAT"_s, s.insert(u"insert into MAT (MATNAME, QUANTITY) values ('Шина', 10) returning ID"_s));
    // Orders and documents get their identifiers from freshId() and not from the generators, so no
    // later row of the shared copy can arrive at the same ones.
    const int first = s.insert(u"insert into ORDERS (ID) values (%1) returning ID"_s.arg(s.freshId()));
    s.bind(u"ORDER"_s, first);
    s.bind(u"SECOND"_s, s.insert(u"insert into ORDERS (ID) values (%1) returning ID"_s.arg(s.freshId())));
    // The document deliberately gets the first order's identifier. Only the purpose of a payment
    // then tells which of the two is paid, and a trigger that looked at the identifier alone would
    // change both.
    s.bind(u"DOC"_s,
           s.insert(u"insert into STOREMAT (ID, IDOTYPE) values (%1, 2) returning ID"_s.arg(first)));
    s.bind(u"P1"_s, s.freshId());
    s.bind(u"P2"_s, s.freshId());
    // Gives the order its total of 1000 and the document its amount of 2 × 150 = 300.
    RUN(s, (QStringList{
               u"insert into ORDSERV (IDORDER, IDSERV) values (:ORDER, :SERV)"_s,
               u"insert into STORE (IDSTOREMAT, IDMAT, QUANTITY, PRICESELL) values (:DOC, :MAT, 2, 150)"_s}));
    RUN(s, statements);
    // All three objects are read in every row, so a payment that reached the wrong one is noticed.
    QCOMPARE(s.row(u"select SUMORDER, SUMPAY, PAYSTATE from ORDERS where ID = :ORDER"_s), order);
    QCOMPARE(s.row(u"select SUMORDER, SUMPAY, PAYSTATE from ORDERS where ID = :SECOND"_s), secondOrder);
    QCOMPARE(s.row(u"select SUMSTORE, SUMPAY, PAYSTATUS from STOREMAT where ID = :DOC"_s), document);
}

void TestSchema::paymentObjectText_data()
{
    // The first column is SQL text for the purpose and the object together, so either can be null.
    QTest::addColumn<QString>("purposeAndObject");
    QTest::addColumn<QString>("objectText");

    QTest::newRow("order") << u"1, :ORDER"_s << u"Z-7"_s;
    QTest::newRow("document") << u"2, :DOC"_s << u"Накладная 5"_s;
    // An identifier that belongs to no record leaves the text null; the payment itself is still
    // accepted.
    QTest::newRow("order-not-found") << u"1, :NOWHERE"_s << u"<null>"_s;
    QTest::newRow("document-not-found") << u"2, :NOWHERE"_s << u"<null>"_s;
    QTest::newRow("without-purpose") << u"null, :ORDER"_s << u"<null>"_s;
    QTest::newRow("without-object") << u"1, null"_s << u"<null>"_s;
}

// OBJTEXT names the paid order or stock document by its number.
void TestSchema::paymentObjectText()
{
    QFETCH(QString, purposeAndObject);
    QFETCH(QString, objectText);
    Shop &s = shop();
    // One identifier for the order and the document, whose numbers differ. The text therefore
    // shows which table the purpose led to.
    const int id = s.freshId();
    s.bind(u"ORDER"_s, s.insert(u"insert into ORDERS (ID, NUM) values (%1, 'Z-7') returning ID"_s.arg(id)));
    s.bind(u"DOC"_s,
           s.insert(u"insert into STOREMAT (ID, NUM) values (%1, 'Накладная 5') returning ID"_s.arg(id)));
    s.bind(u"NOWHERE"_s, s.freshId());
    s.bind(u"PAY"_s, s.freshId());
    // The payment type is 1 in every row, also when a document is paid, so the text depends on the
    // purpose and not on the type.
    RUN(s, u"insert into PAY (ID, PTYPE, PURPOSE, IDOBJECT, SUMM) values (:PAY, 1, %1, 10)"_s.arg(
               purposeAndObject));
    QCOMPARE(s.row(u"select OBJTEXT from PAY where ID = :PAY"_s), objectText);
}

// ---- The carried scripts under isql -------------------------------------------------

namespace {

// isql's exit status and everything it wrote, decoded from CP1251.
std::optional<QString> runIsql(const QString &isql, const QStringList &arguments)
{
    // Gives nothing when isql succeeded and otherwise a text that says what went wrong, so a
    // caller can test the result and report it in one step.
    QProcess p;
    // Errors and ordinary output arrive in one stream, in the order they were written.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, arguments);
    // Waits up to two minutes. The same branch is taken when the program cannot be started, and
    // errorString() then says so.
    if (!p.waitForFinished(120000)) {
        p.kill();
        // The process has to have ended before its object is destroyed, hence the second wait
        // after kill().
        p.waitForFinished();
        return u"isql did not finish: "_s + p.errorString();
    }
    const QString output = quill::cp1251::decode(p.readAll());
    // Any output counts as failure, even with exit code 0: the calls use quiet mode, and a script
    // that runs without errors prints nothing.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !output.trimmed().isEmpty())
        return u"isql %1 exited with %2:\n%3"_s.arg(arguments.join(u' ')).arg(p.exitCode()).arg(output);
    return std::nullopt;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Comparing the number of bytes catches a short write, which would otherwise hand isql half a
    // script.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Catalogue and content of a database, section by section, as text. Timestamps set by the
// triggers at provisioning differ between two provisionings and show only as set.
QStringList describe(Database &db, const QString &section)
{
    // Replaces a set timestamp by a fixed word and leaves null to text(). A column that one
    // database stamps and the other leaves empty still differs.
    auto rows = [&db](const QString &sql) {
        QStringList out;
        for (const QVariantList &r : db.query(sql)) {
            QStringList values;
            for (const QVariant &v : r)
                values.append(v.typeId() == QMetaType::QDateTime && !v.isNull() ? u"<timestamp>"_s : text(v));
            out.append(values.join(u" | "_s));
        }
        return out;
    };
    // The condition for the catalogue tables that carry a system flag of their own. Constraints
    // have none and go through userRelations().
    const QString user = u"coalesce(RDB$SYSTEM_FLAG, 0) = 0"_s;
    if (section == u"database")
        return rows(
            u"select d.RDB$CHARACTER_SET_NAME, m.MON$SQL_DIALECT from RDB$DATABASE d cross join MON$DATABASE m"_s);
    if (section == u"tables")
        return rows(
            u"select trim(RDB$RELATION_NAME), RDB$RELATION_TYPE, RDB$VIEW_SOURCE from RDB$RELATIONS where "_s +
            user + u" order by 1"_s);
    // Compares both the column and the domain behind it, since nullability, default and collation
    // can be set on either. The position is included, so a changed order of columns is a
    // difference.
    if (section == u"columns")
        return rows(
            u"select trim(rf.RDB$RELATION_NAME), rf.RDB$FIELD_POSITION, trim(rf.RDB$FIELD_NAME), "
            "f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_LENGTH, f.RDB$FIELD_SCALE, "
            "f.RDB$FIELD_PRECISION, f.RDB$CHARACTER_LENGTH, f.RDB$CHARACTER_SET_ID, f.RDB$COLLATION_ID, "
            "rf.RDB$COLLATION_ID, rf.RDB$NULL_FLAG, f.RDB$NULL_FLAG, rf.RDB$DEFAULT_SOURCE, "
            "f.RDB$DEFAULT_SOURCE, f.RDB$VALIDATION_SOURCE "
            "from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
            "join RDB$RELATIONS r on r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
            "where coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 order by 1, 2"_s);
    if (section == u"constraints")
        return rows(
            u"select trim(c.RDB$RELATION_NAME), trim(c.RDB$CONSTRAINT_TYPE), trim(c.RDB$CONSTRAINT_NAME), "
            "trim(c.RDB$INDEX_NAME), trim(ref.RDB$CONST_NAME_UQ), ref.RDB$UPDATE_RULE, ref.RDB$DELETE_RULE "
            "from RDB$RELATION_CONSTRAINTS c "
            "left join RDB$REF_CONSTRAINTS ref on ref.RDB$CONSTRAINT_NAME = c.RDB$CONSTRAINT_NAME where "_s +
            userRelations(u"c"_s) + u" order by 1, 2, 3"_s);
    // One line for each column of an index, in index order, so the same columns in another order
    // do not pass for the same index.
    if (section == u"indexes")
        return rows(
            u"select trim(i.RDB$RELATION_NAME), trim(i.RDB$INDEX_NAME), i.RDB$UNIQUE_FLAG, i.RDB$INDEX_TYPE, "
            "i.RDB$INDEX_INACTIVE, trim(i.RDB$FOREIGN_KEY), s.RDB$FIELD_POSITION, trim(s.RDB$FIELD_NAME) "
            "from RDB$INDICES i join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
            "where coalesce(i.RDB$SYSTEM_FLAG, 0) = 0 order by 1, 2, 7"_s);
    // Includes the type, the sequence and the source text of each trigger. The last also shows
    // Cyrillic text that was damaged on the way through CP1251.
    if (section == u"triggers")
        return rows(u"select trim(RDB$TRIGGER_NAME), trim(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
                    u"RDB$TRIGGER_SEQUENCE, "
                    "RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE from RDB$TRIGGERS where "_s +
                    user + u" order by 1"_s);
    if (section == u"exceptions")
        return rows(
            u"select trim(RDB$EXCEPTION_NAME), RDB$EXCEPTION_NUMBER, RDB$MESSAGE from RDB$EXCEPTIONS where "_s +
            user + u" order by 1"_s);
    // Done in two steps, because the present value is not a catalogue column: the first query
    // gives name, start and increment, and gen_id() is then asked for each name.
    if (section == u"generators") {
        QStringList out;
        for (const QString &g :
             rows(u"select trim(RDB$GENERATOR_NAME) || ' | ' || RDB$INITIAL_VALUE || ' | ' || "
                  "RDB$GENERATOR_INCREMENT from RDB$GENERATORS where "_s +
                  user + u" order by 1"_s))
            out.append(
                g + u" | "_s +
                rows(u"select gen_id(%1, 0) from RDB$DATABASE"_s.arg(g.section(u" | "_s, 0, 0))).value(0));
        return out;
    }
    if (section == u"procedures")
        return rows(u"select trim(RDB$PROCEDURE_NAME), RDB$PROCEDURE_TYPE, RDB$PROCEDURE_INPUTS, "
                    "RDB$PROCEDURE_OUTPUTS, RDB$PROCEDURE_SOURCE from RDB$PROCEDURES where "_s +
                    user + u" order by 1"_s);
    if (section == u"procedure-parameters")
        return rows(
            u"select trim(pp.RDB$PROCEDURE_NAME), pp.RDB$PARAMETER_TYPE, pp.RDB$PARAMETER_NUMBER, "
            "trim(pp.RDB$PARAMETER_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$FIELD_LENGTH, "
            "f.RDB$FIELD_SCALE, f.RDB$CHARACTER_LENGTH, f.RDB$CHARACTER_SET_ID, pp.RDB$NULL_FLAG "
            "from RDB$PROCEDURE_PARAMETERS pp join RDB$FIELDS f on f.RDB$FIELD_NAME = pp.RDB$FIELD_SOURCE "
            "join RDB$PROCEDURES p on p.RDB$PROCEDURE_NAME = pp.RDB$PROCEDURE_NAME "
            "where coalesce(p.RDB$SYSTEM_FLAG, 0) = 0 order by 1, 2, 3"_s);
    // Goes through the user tables of the catalogue, not kTables, so the version table is compared
    // too. Ordering by ID works because each of these tables has that column as its key.
    if (section == u"rows") {
        QStringList out;
        for (const QString &table :
             rows(u"select trim(RDB$RELATION_NAME) from RDB$RELATIONS where "_s + user + u" order by 1"_s))
            for (const QString &r : rows(u"select * from %1 order by ID"_s.arg(table)))
                out.append(table + u": "_s + r);
        return out;
    }
    return {u"unknown section "_s + section};
}

} // namespace

bool TestSchema::buildWithIsql(QString *why)
{
    // The first data row does the work and the rest share its result. A failed build is remembered
    // as well, so each row reports the original reason at once.
    if (m_isqlSandbox) {
        *why = m_isqlFailure;
        return m_isqlFailure.isEmpty();
    }
    m_isqlSandbox = std::make_unique<quill::test::Sandbox>();
    // Stores the reason for the later rows and hands it to the present one. Its false is returned
    // directly by the steps below.
    auto fail = [&](const QString &text) {
        m_isqlFailure = text;
        *why = text;
        return false;
    };

    // The program's own database, copied from the template and not attached while isql runs.
    m_isqlProgramCopy = m_isqlSandbox->filePath(u"program.fdb"_s);
    if (!QFile::copy(quill::test::provisionedTemplate(), m_isqlProgramCopy))
        return fail(u"cannot copy the template"_s);
    // QFile::copy() carries over the permissions of the source file, so the copy is given the
    // owner's read and write rights explicitly before it is attached.
    QFile(m_isqlProgramCopy).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    m_isqlBuilt = m_isqlSandbox->filePath(u"isql.fdb"_s);
    const QString create = m_isqlSandbox->filePath(u"create.sql"_s);
    // The dialect is set before the database is created, since it is fixed by that statement. The
    // path goes into the script as UTF-8 text.
    if (!writeFile(create,
                   u"SET SQL DIALECT 1;\nCREATE DATABASE '%1' USER 'SYSDBA';\n"_s.arg(m_isqlBuilt).toUtf8()))
        return fail(u"cannot write "_s + create);
    if (auto failure = runIsql(m_isqlPath, {u"-q"_s, u"-i"_s, create}))
        return fail(*failure);
    // As for every test database; the data layer's attachment is gone before isql goes on.
    try {
        // Without forced writes the engine need not wait for the disk at each write, which
        // shortens the two scripts that follow.
        Database::setForcedWrites(m_isqlBuilt, false);
    } catch (const DbError &e) {
        return fail(e.message());
    }

    // The order is fixed: the procedures are compiled against the tables and exceptions that the
    // schema script creates.
    for (const QString &name : {u"schema.sql"_s, u"procedures.sql"_s}) {
        QFile resource(u":/db/"_s + name);
        if (!resource.open(QIODevice::ReadOnly))
            return fail(u"no resource "_s + resource.fileName());
        // The carried scripts are UTF-8, while isql is told to read them in the character set of
        // the database. A character without a place in CP1251 gives no result and stops the build.
        const std::optional<QByteArray> cp1251 = quill::cp1251::encode(QString::fromUtf8(resource.readAll()));
        if (!cp1251)
            return fail(name + u" has characters CP1251 cannot hold"_s);
        const QString script = m_isqlSandbox->filePath(name);
        if (!writeFile(script, *cp1251))
            return fail(u"cannot write "_s + script);
        // Stops at the first error, so that a failed statement does not bury its cause under those
        // depending on it. The character set named here has to be the one the file was just
        // written in.
        if (auto failure = runIsql(m_isqlPath, {u"-q"_s, u"-bail"_s, u"-user"_s, u"SYSDBA"_s, u"-ch"_s,
                                                u"WIN1251"_s, u"-i"_s, script, m_isqlBuilt}))
            return fail(*failure);
    }
    // The program stamps what the scripts built with the schema version it knows.
    try {
        // Lives only in this block and is detached at the end, so the file is free when the data
        // rows attach it again.
        Database isql;
        isql.attach(m_isqlBuilt);
        quill::DatabaseUpgrade(isql).stamp();
        isql.detach();
    } catch (const DbError &e) {
        return fail(e.message());
    }
    // Leaves m_isqlFailure empty, which is how the next data row knows that the build succeeded.
    return true;
}

void TestSchema::isqlBuildsTheSameDatabase_data()
{
    QTest::addColumn<QString>("section");
    // One data row for each part that describe() knows. A difference is then reported for the kind
    // of object it concerns.
    for (const char *section : {"database", "tables", "columns", "constraints", "indexes", "triggers",
                                "exceptions", "generators", "procedures", "procedure-parameters", "rows"})
        QTest::newRow(section) << QString::fromLatin1(section);
}

// Both carried scripts, converted to CP1251 and run by isql into a new dialect-1 database,
// give what the program provisions: the same tables and columns with their types, keys,
// indexes, triggers, exceptions, generators and their values, procedures and seed rows.
void TestSchema::isqlBuildsTheSameDatabase()
{
    QFETCH(QString, section);
    // The search for isql is repeated only while nothing has been found.
    if (m_isqlPath.isEmpty())
        m_isqlPath = QStandardPaths::findExecutable(u"isql-fb"_s);
    // A machine without isql skips the comparison, as the other tests do not need the program.
    if (m_isqlPath.isEmpty())
        QSKIP("isql-fb is not installed");
    QString why;
    // A failed build is a failure and not a skip: isql is there, so the scripts or their
    // preparation are at fault.
    QVERIFY2(buildWithIsql(&why), qPrintable(why));

    QStringList expected, actual;
    try {
        // Each row attaches both files anew and lets them go when the block ends. They are only
        // read here, so one row cannot disturb the next.
        Database isql;
        isql.attach(m_isqlBuilt);
        expected = describe(isql, section);
        Database program;
        program.attach(m_isqlProgramCopy);
        actual = describe(program, section);
    } catch (const DbError &e) {
        QFAIL(qPrintable(e.message()));
    }
    // Two empty descriptions would be equal, so the section has to contain something before the
    // comparison says anything.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(actual, expected);
}

QUILL_TEST_GUILESS_MAIN(TestSchema)

#include "tst_schema.moc"
