/*
 * Runs SQL scripts through a ScriptRunner on a new empty database and then queries that same
 * database to see what the run left behind. The table slots supply script text and expectations,
 * and the slot of the same name without the suffix runs once per row with a database of its own,
 * so rows can create a table T without colliding. The order is to set or load the script, execute
 * it, then read failure() when execute() returned false. Several checks repeat a query after a
 * rollback, which separates committed rows from rows merely visible inside the open transaction.
 */
#include "Cp1251.h"
#include "ScriptRunner.h"
#include "TestMain.h"
#include "TestSandbox.h"

#include <QTest>

using quill::DbError;
using quill::ScriptRunner;
using quill::test::EmptyDatabase;

class TestScriptRunner : public QObject
{
    Q_OBJECT
private slots:
    void runsScripts_data();
    void runsScripts();
    void stopsAtFirstFailure_data();
    void stopsAtFirstFailure();
    void rollbackUndoesOnlyWhatIsNotCommitted();
    void oneTransactionKeepsAllOrNothing_data();
    void oneTransactionKeepsAllOrNothing();
    void readsOverrideFiles_data();
    void readsOverrideFiles();
};

// The select in "check" must give its value in the first column of the first row, and "expected"
// must have the type the engine returns for it, because the two are compared as QVariants.
void TestScriptRunner::runsScripts_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("check"); // a select whose single value is compared
    QTest::addColumn<QVariant>("expected");

    // The insert uses the table made one statement earlier, so the create has to take effect
    // before the insert is prepared. The two SET lines in front must pass without failing the run.
    QTest::newRow("ddl-then-dml") << QStringLiteral("SET NAMES WIN1251;\nSET SQL DIALECT 1;\n"
                                                    "create table T (ID integer, NAME varchar(20));\n"
                                                    "insert into T values (1, 'Фара');\n")
                                  << "select NAME from T" << QVariant(QStringLiteral("Фара"));
    QTest::newRow("set-term-procedure")
        << QStringLiteral(
               "SET TERM ^ ;\n"
               "create procedure P returns (X integer) as\n"
               "declare variable I integer;\n"
               "begin\n  I = 20; -- a comment; with terminators ^ inside? no: ^ ends only outside comments\n"
               "  X = I + 1; /* block; ^ comment */\n  suspend;\nend^\n"
               "SET TERM ; ^\n")
        << "select X from P" << QVariant(21);
    // Inside quotes a semicolon and both comment openers are plain text. Cutting or stripping
    // there would change the stored value or break the insert.
    QTest::newRow("terminator-in-strings")
        << QStringLiteral("create table T (S varchar(40));\n"
                          "insert into T values ('a;b -- c /* d */');\n")
        << "select S from T" << QVariant(QStringLiteral("a;b -- c /* d */"));
    // A doubled quote inside a double-quoted string stands for one quote, and the semicolon before
    // the closing quote belongs to the text: the value read back is say "hi"; with its semicolon.
    QTest::newRow("double-quoted-string") << QStringLiteral("create table T (S varchar(40));\n"
                                                            "insert into T values (\"say \"\"hi\"\";\");\n")
                                          << "select S from T" << QVariant(QStringLiteral("say \"hi\";"));
    // Lone terminators and comments are not sent as statements. The last comment is never closed:
    // it runs to the end of the text and must not count as an unfinished statement.
    QTest::newRow("empty-statements-and-comments") << QStringLiteral(";\n;;\n-- nothing\n/* none */\n"
                                                                     "create table T (ID integer);\n;\n"
                                                                     "insert into T values (5);\n/* tail\n")
                                                   << "select ID from T" << QVariant(5);
    QTest::newRow("commit-statement")
        << QStringLiteral("create table T (ID integer);\ninsert into T values (1);\n"
                          "COMMIT WORK;\ninsert into T values (2);\ncommit;\n")
        << "select count(*) from T" << QVariant(2);
    // The end of the text ends the last statement as a terminator would, so the row 9 is inserted.
    QTest::newRow("last-statement-unterminated") << QStringLiteral("create table T (ID integer);\n"
                                                                   "insert into T values (9)")
                                                 << "select ID from T" << QVariant(9);
    QTest::newRow("crlf") << QStringLiteral("create table T (ID integer);\r\ninsert into T values (3);\r\n")
                          << "select ID from T" << QVariant(3);
}

void TestScriptRunner::runsScripts()
{
    QFETCH(QString, script);
    QFETCH(QString, check);
    QFETCH(QVariant, expected);
    EmptyDatabase t;
    ScriptRunner runner(t.db());
    runner.setScript(script);
    const bool ok = runner.execute();
    // The error text is fetched for a failed run alone, because failure() is an optional and must
    // not be dereferenced when it holds nothing.
    QVERIFY2(ok, ok ? "" : qPrintable(runner.failure()->error.message()));
    // value() is used instead of an index: a query without rows then gives an invalid QVariant and
    // a failed comparison, not an access out of range.
    QCOMPARE(t.db().query(check).value(0).value(0), expected);
}

// "number" counts statements from 1, with SET TERM left out of the count. "line" counts from 1 too
// and is the line where the statement's own text begins, after any blank lines and comments in
// front of it.
void TestScriptRunner::stopsAtFirstFailure_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message"); // a fragment of the engine's text
    QTest::addColumn<int>("rowsLeft");    // rows of T committed before the failure

    QTest::newRow("syntax-error") << QStringLiteral(
                                         "create table T (ID integer);\ninsert into T values (1);\n\n"
                                         "  selectt * from T;\ninsert into T values (2);\n")
                                  << 3 << 4 << "Token unknown" << 1;
    QTest::newRow("missing-table") << QStringLiteral("create table T (ID integer);\n/* first\n   comment */\n"
                                                     "insert into NOPE values (1);\n")
                                   << 2 << 4 << "NOPE" << 0;
    QTest::newRow("failing-procedure-body")
        << QStringLiteral("create table T (ID integer);\ninsert into T values (1);\n"
                          "SET TERM ^ ;\ncreate procedure P as begin\n"
                          "  insert into MISSING values (1);\nend^\n"
                          "SET TERM ; ^\ninsert into T values (2);\n")
        << 3 << 4 << "MISSING" << 1;
    // The exception's Cyrillic text has to come back through the engine's error message unharmed.
    // The insert after the block is not reached, so T stays empty.
    QTest::newRow("named-exception")
        << QStringLiteral("create table T (ID integer);\ncreate exception E_RU 'Отказ базы';\n"
                          "SET TERM ^ ;\nexecute block as begin exception E_RU; end^\nSET TERM ; ^\ninsert "
                          "into T values (1);\n")
        << 3 << 4 << "Отказ базы" << 0;
    // Unlike SET TERM, a SET SQL DIALECT takes a number: it is statement 2 here, and asking for
    // dialect 3 is a failure that stops the run.
    QTest::newRow("other-dialect") << QStringLiteral("create table T (ID integer);\nSET SQL DIALECT 3;\n")
                                   << 2 << 2 << "1" << 0;
}

void TestScriptRunner::stopsAtFirstFailure()
{
    QFETCH(QString, script);
    QFETCH(int, number);
    QFETCH(int, line);
    QFETCH(QString, message);
    QFETCH(int, rowsLeft);
    EmptyDatabase t;
    ScriptRunner runner(t.db());
    runner.setScript(script);
    QVERIFY(!runner.execute());
    QVERIFY(runner.failure().has_value());
    QCOMPARE(runner.failure()->number, number);
    QCOMPARE(runner.failure()->line, line);
    // The failed statement is not counted as executed: with a failure at number 3 the count is 2.
    QCOMPARE(runner.executedCount(), number - 1);
    QVERIFY2(runner.failure()->error.message().contains(message),
             qPrintable(runner.failure()->error.message()));
    // What ran before the failure is committed; nothing after it ran.
    QCOMPARE(t.db().query(QStringLiteral("select count(*) from T"))[0][0].toInt(), rowsLeft);
    // The count above would also see pending rows of this attachment. The same count after a
    // rollback shows that they were committed.
    t.db().rollback();
    QCOMPARE(t.db().query(QStringLiteral("select count(*) from T"))[0][0].toInt(), rowsLeft);
}

// Row 1 is kept by COMMIT, row 2 is undone by ROLLBACK, and row 3 is committed when the run ends.
// The list is therefore 1,3 and stays so after the rollback made here.
void TestScriptRunner::rollbackUndoesOnlyWhatIsNotCommitted()
{
    EmptyDatabase t;
    ScriptRunner runner(t.db());
    // DDL is committed as it runs, data only by COMMIT (and at the end of the run).
    runner.setScript(QStringLiteral("create table T (ID integer);\ninsert into T values (1);\nCOMMIT;\n"
                                    "insert into T values (2);\nROLLBACK;\ninsert into T values (3);\n"));
    QVERIFY(runner.execute());
    QCOMPARE(t.db().query(QStringLiteral("select list(ID) from T"))[0][0].toString(), QStringLiteral("1,3"));
    t.db().rollback();
    QCOMPARE(t.db().query(QStringLiteral("select list(ID) from T"))[0][0].toString(), QStringLiteral("1,3"));
}

void TestScriptRunner::oneTransactionKeepsAllOrNothing_data()
{
    QTest::addColumn<QString>("script");       // run on a database holding T (ID) with the row 1
    QTest::addColumn<int>("failingStatement"); // 0: runs through
    QTest::addColumn<QString>("message");

    // Five counted statements: the exception, P, Q, the new column and the insert. Later ones lean
    // on earlier uncommitted ones, as Q calls P and raises E. A statement appended to this text is
    // number 6.
    const QString changes =
        QStringLiteral("create exception E 'x';\n"
                       "SET TERM ^ ;\n"
                       "create procedure P returns (X integer) as begin X = 7; end^\n"
                       "create procedure Q returns (X integer) as begin\n"
                       "  execute procedure P returning_values :X; if (X = 0) then exception E; end^\n"
                       "SET TERM ; ^\n"
                       "alter table T add NAME varchar(10);\n"
                       "insert into T (ID) values (2);\n");
    QTest::newRow("runs-through") << changes << 0 << QString();
    QTest::newRow("fails-at-the-end")
        << changes + QStringLiteral("insert into NO_SUCH values (1);\n") << 6 << QStringLiteral("NO_SUCH");
    // A COMMIT inside the script would split the single transaction, so it fails as a statement of
    // its own and undoes the five before it. The same holds for ROLLBACK below.
    QTest::newRow("commit-refused") << changes + QStringLiteral("commit;\n") << 6 << QStringLiteral("COMMIT");
    QTest::newRow("rollback-refused")
        << changes + QStringLiteral("rollback;\n") << 6 << QStringLiteral("ROLLBACK");
}

void TestScriptRunner::oneTransactionKeepsAllOrNothing()
{
    QFETCH(QString, script);
    QFETCH(int, failingStatement);
    QFETCH(QString, message);
    EmptyDatabase t;
    t.exec(QStringLiteral("create table T (ID integer)"));
    t.exec(QStringLiteral("insert into T values (1)"));
    ScriptRunner runner(t.db());
    runner.setOneTransaction(true);
    runner.setScript(script);
    // Adds up what the script makes: two procedures, one exception and one column, 4 when all are
    // there and 0 when none is. Selecting from rdb$database, which holds a single row, gives the
    // sum once.
    const auto objects = [&] {
        return t.db()
            .query(
                QStringLiteral("select (select count(*) from rdb$procedures where rdb$procedure_name in "
                               "('P', 'Q')) + (select count(*) from rdb$exceptions where rdb$exception_name "
                               "= 'E') + (select count(*) from rdb$relation_fields where rdb$field_name = "
                               "'NAME') from rdb$database"))[0][0]
            .toInt();
    };
    const auto rows = [&] { return t.db().query(QStringLiteral("select count(*) from T"))[0][0].toInt(); };
    if (failingStatement == 0) {
        QVERIFY2(runner.execute(), qPrintable(runner.failureText()));
        // Nothing is committed, yet a later statement of the run could call what it made.
        QVERIFY(t.db().inTransaction());
        // Q gets its 7 from P, so this call works only if both uncommitted procedures can be used
        // on this attachment. The commit is left to the caller of the runner.
        quill::Statement call(t.db(), QStringLiteral("execute procedure Q"));
        QCOMPARE(call.execute().value(0).toInt(), 7);
        t.db().commit();
        QCOMPARE(objects(), 4);
        QCOMPARE(rows(), 2);
        return;
    }
    QVERIFY(!runner.execute());
    QCOMPARE(runner.failure()->number, failingStatement);
    QVERIFY2(runner.failureText().contains(message), qPrintable(runner.failureText()));
    // Rolled back as a whole: the objects made before the failure are gone with the row.
    QVERIFY(!t.db().inTransaction());
    // The new column is among the counted objects, so this covers the altered table as well. The
    // row left in T is the one inserted before the run.
    QCOMPARE(objects(), 0);
    QCOMPARE(rows(), 1);
}

void TestScriptRunner::readsOverrideFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString script =
        QStringLiteral("create table T (S varchar(20));\ninsert into T values ('Масло ёлочное');\n");
    QTest::newRow("utf8") << script.toUtf8();
    QTest::newRow("utf8-with-bom") << QByteArray("\xEF\xBB\xBF") + script.toUtf8();
    // The encoded result is dereferenced unchecked, which holds because CP1251 has each character
    // of this script, ё included. Its Cyrillic bytes are not valid UTF-8, which lets a reader tell
    // this row from the first.
    QTest::newRow("cp1251") << *quill::cp1251::encode(script);
}

void TestScriptRunner::readsOverrideFiles()
{
    QFETCH(QByteArray, bytes);
    quill::test::Sandbox sandbox;
    const QString path = sandbox.filePath(QStringLiteral("script_update.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing flushes the bytes to disk before the runner opens the file by its path.
    f.close();
    EmptyDatabase t;
    ScriptRunner runner(t.db());
    QVERIFY(runner.loadFile(path));
    QVERIFY(runner.execute());
    QCOMPARE(t.db().query(QStringLiteral("select S from T"))[0][0].toString(),
             QStringLiteral("Масло ёлочное"));
    // A file that is not there makes loadFile return false; it does not throw.
    QVERIFY(!runner.loadFile(sandbox.filePath(QStringLiteral("missing.txt"))));
}

QUILL_TEST_GUILESS_MAIN(TestScriptRunner)
#include "tst_scriptrunner.moc"
