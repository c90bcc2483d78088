/*
 * Table-driven tests of how splitScript cuts a SQL script into statements and labels each with a
 * kind, a start line, an argument and a number. A _data slot adds rows that pair a script with the
 * expected list, and the slot of the same name then runs once per row. describe() turns each
 * statement into one string, so a whole split is compared as a QStringList and a mismatch is
 * readable. The bigScripts rows are too long to list in full, so they compare only the number of
 * statements and the last one.
 */
#include "ScriptSplitter.h"
#include "TestMain.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using quill::ScriptStatement;
using quill::splitScript;
using Kind = ScriptStatement::Kind;

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a kind is added. A value outside the cases still gets a text, for example Kind(9) for 9, so it
// shows in the failure message.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::Sql:
        return u"Sql"_s;
    case Kind::Commit:
        return u"Commit"_s;
    case Kind::Rollback:
        return u"Rollback"_s;
    case Kind::SetNames:
        return u"SetNames"_s;
    case Kind::SetSqlDialect:
        return u"SetSqlDialect"_s;
    case Kind::IsqlSetting:
        return u"IsqlSetting"_s;
    }
    return u"Kind("_s + QString::number(int(kind)) + u')';
}

// "<Kind>@<line>[<argument>] <text>"; the argument part only when it is not empty, and a
// "#<number> " prefix only when the number is not the statement's position in the list.
QString describe(const ScriptStatement &statement, qsizetype index)
{
    QString d;
    // Numbers count from 1 and the index from 0: the statement at index 1 should carry number 2
    // and then gets no prefix, while number 3 there gives "#3 Sql@...". Expected strings without a
    // prefix thus check the numbering too.
    if (statement.number != index + 1)
        d += u'#' + QString::number(statement.number) + u' ';
    d += kindName(statement.kind) + u'@' + QString::number(statement.line);
    if (!statement.argument.isEmpty())
        d += u'[' + statement.argument + u']';
    return d + u' ' + statement.text;
}

QStringList describe(const QList<ScriptStatement> &statements)
{
    QStringList list;
    for (qsizetype i = 0; i < statements.size(); ++i)
        list.append(describe(statements.at(i), i));
    return list;
}

QString repeated(QStringView piece, qsizetype times)
{
    QString s;
    s.reserve(piece.size() * times);
    for (qsizetype i = 0; i < times; ++i)
        s += piece;
    return s;
}

} // namespace

class TestScriptSplitter : public QObject
{
    Q_OBJECT

private:
    static void addColumns()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("expected");
    }

    static void compareSplit()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, expected);
        // A failing QCOMPARE returns from this function only, not from the slot that called it.
        // That is enough while the calling slots do nothing afterwards; code added after the call
        // would still run on a failure.
        QCOMPARE(describe(splitScript(script)), expected);
    }

private slots:
    void statements_data();
    void statements() { compareSplit(); }
    void terminators_data();
    void terminators() { compareSplit(); }
    void literalsAndComments_data();
    void literalsAndComments() { compareSplit(); }
    void kinds_data();
    void kinds() { compareSplit(); }
    void rawCharacters_data();
    void rawCharacters() { compareSplit(); }
    void bigScripts_data();
    void bigScripts();
};

void TestScriptSplitter::statements_data()
{
    addColumns();
    QTest::newRow("one-per-line") << u"select 1;\nselect 2;\n"_s
                                  << QStringList{u"Sql@1 select 1"_s, u"Sql@2 select 2"_s};
    QTest::newRow("several-on-a-line")
        << u"select 1; select 2;select 3 ;"_s
        << QStringList{u"Sql@1 select 1"_s, u"Sql@1 select 2"_s, u"Sql@1 select 3"_s};
    // The line is that of the first character that is neither blank nor comment: two line breaks
    // come before select, so it is 3. Blanks before the terminator are cut from the text, those
    // inside it stay.
    QTest::newRow("line-of-first-significant-character")
        << u"\n\n  select a,\n    b\n  from t\n\t;\n"_s << QStringList{u"Sql@3 select a,\n    b\n  from t"_s};
    QTest::newRow("leading-comments-dropped-inner-kept")
        << u"-- head; 'x\n/* block;\n */ select 1 /* keep */ -- keep too\n;"_s
        << QStringList{u"Sql@3 select 1 /* keep */ -- keep too"_s};
    QTest::newRow("empty-statements-skipped")
        << u";\n ;\n-- c\n;\n/* c */;;select 1;;\n;"_s << QStringList{u"Sql@5 select 1"_s};
    QTest::newRow("final-unterminated")
        << u"select 1;\nselect 2\n  \n"_s << QStringList{u"Sql@1 select 1"_s, u"Sql@2 select 2"_s};
    QTest::newRow("final-comment-ending-in-comment")
        << u"select 1;\nselect 2 -- tail"_s << QStringList{u"Sql@1 select 1"_s, u"Sql@2 select 2 -- tail"_s};
    QTest::newRow("final-comments-only-dropped")
        << u"select 1;\n-- end\n/* x */\n\n"_s << QStringList{u"Sql@1 select 1"_s};
    QTest::newRow("empty-script") << QString() << QStringList{};
    QTest::newRow("blanks-only") << u" \n\t\r\n\v\f"_s << QStringList{};
}

void TestScriptSplitter::terminators_data()
{
    addColumns();
    // SET TERM is carried out by the splitter: it is not listed and takes no number, so select 1
    // is expected as number 2. With ^ in force the semicolons in the body are plain text, until
    // the second SET TERM, itself ended by ^, brings the semicolon back.
    QTest::newRow("procedure-body") << u"SET TERM ^ ;\n"
                                       "CREATE PROCEDURE P AS\n"
                                       "BEGIN\n"
                                       "  x = 1;\n"
                                       "  y = 2;\n"
                                       "END^\n"
                                       "SET TERM ; ^\n"
                                       "select 1;\n"_s
                                    << QStringList{
                                           u"Sql@2 CREATE PROCEDURE P AS\nBEGIN\n  x = 1;\n  y = 2;\nEND"_s,
                                           u"Sql@8 select 1"_s};
    QTest::newRow("words-across-lines") << u"set\nterm\n!!\n;\nselect 1;select 2!!set term ; !!select 3;"_s
                                        << QStringList{u"Sql@5 select 1;select 2"_s, u"Sql@5 select 3"_s};
    QTest::newRow("multi-char-leftmost-match")
        << u"SET TERM ^^ ;\nselect a ^ b from t^^\nselect 2^^^\n"_s
        << QStringList{u"Sql@2 select a ^ b from t"_s, u"Sql@3 select 2"_s, u"Sql@3 ^"_s};
    QTest::newRow("without-blank-before-current") << u"set term ^;select 1;^set term ;^select 2;"_s
                                                  << QStringList{u"Sql@1 select 1;"_s, u"Sql@1 select 2"_s};
    QTest::newRow("case-and-abbreviations") << u"set terminator ! ;select 1!SeT tErMi ; !select 2;"_s
                                            << QStringList{u"Sql@1 select 1"_s, u"Sql@1 select 2"_s};
    QTest::newRow("terminator-match-is-case-sensitive")
        << u"set term GO ;\nselect 1 go\nGO"_s << QStringList{u"Sql@2 select 1 go"_s};
    // The terminator needs no word boundary: GO matches inside CARGO and cuts the text at CAR. The
    // GO on the next line then ends an empty statement, which is skipped.
    QTest::newRow("terminator-is-raw-text")
        << u"set term GO ;\nselect 1 from CARGO\nGO"_s << QStringList{u"Sql@2 select 1 from CAR"_s};
    QTest::newRow("bare-set-term-restores-semicolon")
        << u"set term ^ ;\nset term ^\nselect 1;"_s << QStringList{u"Sql@3 select 1"_s};
    // A terminator that holds a quote or a character of a comment mark is not accepted. Each of
    // these SET TERM statements is still consumed and not listed, and the semicolon goes on ending
    // the selects.
    QTest::newRow("comment-and-quote-marks-refused")
        << u"set term ^-- x\n;\nselect 1;\nset term !/ ;\nselect 2;\nset term '!' ;select 3;"
           "set term \"!\" ;select 4;set term * ;select 5;"_s
        << QStringList{u"Sql@3 select 1"_s, u"Sql@5 select 2"_s, u"Sql@6 select 3"_s, u"Sql@6 select 4"_s,
                       u"Sql@6 select 5"_s};
    // The word has 32 characters, 26 letters and 6 digits. Only the first 31 become the
    // terminator, so the script is cut after 01234 and goes on with "5;", in which the semicolon
    // is text.
    QTest::newRow("cut-to-31-characters")
        << u"set term ABCDEFGHIJKLMNOPQRSTUVWXYZ012345 ;\nselect 1 ABCDEFGHIJKLMNOPQRSTUVWXYZ01234\n5;"_s
        << QStringList{u"Sql@2 select 1"_s, u"Sql@3 5;"_s};
    QTest::newRow("extra-words-ignored")
        << u"set term ^ junk ;\nselect 1^"_s << QStringList{u"Sql@2 select 1"_s};
    QTest::newRow("comments-around-words")
        << u"/* a */ -- b\nset /* c */ term -- d\n ^ -- e\n;select 1; select 2^"_s
        << QStringList{u"Sql@4 select 1; select 2"_s};
    QTest::newRow("final-set-term-consumed")
        << u"select 1;\nset term ^"_s << QStringList{u"Sql@1 select 1"_s};
    // TERM is accepted but TER is not: the line becomes a plain statement and the semicolon stays
    // in force, so the ^ remains in both texts.
    QTest::newRow("too-short-abbreviation-is-sql")
        << u"set ter ^;select 1^"_s << QStringList{u"Sql@1 set ter ^"_s, u"Sql@1 select 1^"_s};
    QTest::newRow("cyrillic-terminator")
        << u"set term Ж ;select 'Ж' Жselect 2Ж"_s << QStringList{u"Sql@1 select 'Ж'"_s, u"Sql@1 select 2"_s};
}

void TestScriptSplitter::literalsAndComments_data()
{
    addColumns();
    QTest::newRow("single-quotes") << u"insert into t values ('a;b');\nselect 1;"_s
                                   << QStringList{u"Sql@1 insert into t values ('a;b')"_s,
                                                  u"Sql@2 select 1"_s};
    QTest::newRow("double-quotes") << u"select 1 as \"a;b\" from t;"_s
                                   << QStringList{u"Sql@1 select 1 as \"a;b\" from t"_s};
    QTest::newRow("doubled-quotes") << u"select 'it''s; ok', \"a\"\";\" from t; select 2;"_s
                                    << QStringList{u"Sql@1 select 'it''s; ok', \"a\"\";\" from t"_s,
                                                   u"Sql@1 select 2"_s};
    QTest::newRow("empty-and-quote-only-literals")
        << u"select '';select '''';select \"\";"_s
        << QStringList{u"Sql@1 select ''"_s, u"Sql@1 select ''''"_s, u"Sql@1 select \"\""_s};
    QTest::newRow("other-quote-inside") << u"select '\";', \"';\";select 2;"_s
                                        << QStringList{u"Sql@1 select '\";', \"';\""_s, u"Sql@1 select 2"_s};
    QTest::newRow("literal-spans-lines")
        << u"select 'a;\nb' from t;\nselect 2;"_s
        << QStringList{u"Sql@1 select 'a;\nb' from t"_s, u"Sql@3 select 2"_s};
    QTest::newRow("line-comment-hides-terminator-and-quote")
        << u"select 1 -- it's; done\n from t;select 2;"_s
        << QStringList{u"Sql@1 select 1 -- it's; done\n from t"_s, u"Sql@2 select 2"_s};
    QTest::newRow("minus-minus-inside-expression")
        << u"select a--b;\n, c from t;"_s << QStringList{u"Sql@1 select a--b;\n, c from t"_s};
    QTest::newRow("single-minus-is-text")
        << u"select a-b; select -1;"_s << QStringList{u"Sql@1 select a-b"_s, u"Sql@1 select -1"_s};
    QTest::newRow("block-comment-hides-terminator-and-quotes")
        << u"select /* ; ' \" -- */ 1;select 2;"_s
        << QStringList{u"Sql@1 select /* ; ' \" -- */ 1"_s, u"Sql@1 select 2"_s};
    QTest::newRow("block-comment-spans-lines")
        << u"select /* a;\nb; */ 1;\nselect 2;"_s
        << QStringList{u"Sql@1 select /* a;\nb; */ 1"_s, u"Sql@3 select 2"_s};
    QTest::newRow("slash-star-slash-stays-open")
        << u"select 1 /*/ ; */ from t;"_s << QStringList{u"Sql@1 select 1 /*/ ; */ from t"_s};
    QTest::newRow("comment-marks-inside-literals")
        << u"select '--', \"/*\" from t;\nselect 2;"_s
        << QStringList{u"Sql@1 select '--', \"/*\" from t"_s, u"Sql@2 select 2"_s};
    QTest::newRow("terminator-hidden-under-caret")
        << u"set term ^ ;\nselect '^', \"^\", q'[^]' /* ^ */ -- ^\nfrom t^"_s
        << QStringList{u"Sql@2 select '^', \"^\", q'[^]' /* ^ */ -- ^\nfrom t"_s};
    // A q literal ends only where its closing mark is directly followed by a quote. The brackets
    // close with their partner and x closes with itself: in Q'x;'x' the content is ;' and the end
    // is x'.
    QTest::newRow("q-literals")
        << u"select q'{it's; }' from t;\nselect q'(;)', Q'x;'x', q'<;>', q'[;]' from t;\nselect 3;"_s
        << QStringList{u"Sql@1 select q'{it's; }' from t"_s,
                       u"Sql@2 select q'(;)', Q'x;'x', q'<;>', q'[;]' from t"_s, u"Sql@3 select 3"_s};
    QTest::newRow("q-literal-spans-lines")
        << u"select q'!a;\n'b!' from t;\nselect 2;"_s
        << QStringList{u"Sql@1 select q'!a;\n'b!' from t"_s, u"Sql@3 select 2"_s};
    QTest::newRow("q-must-touch-the-quote")
        << u"select q '{' as x;select '}';"_s
        << QStringList{u"Sql@1 select q '{' as x"_s, u"Sql@1 select '}'"_s};
    // An open literal swallows the rest of the script, semicolons included, and that rest becomes
    // one last statement instead of being dropped. Only the trailing line break is cut.
    QTest::newRow("unterminated-single-quote")
        << u"select 1;\nselect 'abc;\nselect 2;\n"_s
        << QStringList{u"Sql@1 select 1"_s, u"Sql@2 select 'abc;\nselect 2;"_s};
    QTest::newRow("unterminated-double-quote")
        << u"select \"abc;\nselect 2;"_s << QStringList{u"Sql@1 select \"abc;\nselect 2;"_s};
    QTest::newRow("unterminated-q-literal")
        << u"select q'{abc}; select 2;"_s << QStringList{u"Sql@1 select q'{abc}; select 2;"_s};
    QTest::newRow("q-quote-at-end") << u"select q'"_s << QStringList{u"Sql@1 select q'"_s};
    QTest::newRow("unterminated-comment-inside-statement")
        << u"select 1 /* open ;\nselect 2;"_s << QStringList{u"Sql@1 select 1 /* open ;\nselect 2;"_s};
    QTest::newRow("unterminated-comment-alone")
        << u"select 1; /* open ;\nselect 2;"_s << QStringList{u"Sql@1 select 1"_s};
    QTest::newRow("lone-marks-at-end") << u"select 1 -"_s << QStringList{u"Sql@1 select 1 -"_s};
    QTest::newRow("slash-at-end") << u"select 1 /"_s << QStringList{u"Sql@1 select 1 /"_s};
}

void TestScriptSplitter::kinds_data()
{
    addColumns();
    QTest::newRow("commit-and-rollback")
        << u"commit;\nCoMmIt WoRk;\nrollback;\nROLLBACK work;"_s
        << QStringList{u"Commit@1 commit"_s, u"Commit@2 CoMmIt WoRk"_s, u"Rollback@3 rollback"_s,
                       u"Rollback@4 ROLLBACK work"_s};
    QTest::newRow("keywords-after-comments") << u"/* x */ -- y\n  commit /* now */ work -- done\n;"_s
                                             << QStringList{u"Commit@2 commit /* now */ work -- done"_s};
    // WORK is the one word that may follow COMMIT or ROLLBACK for those kinds. A further word,
    // such as RETAIN or a second WORK, makes the statement Sql, and so does a longer word that
    // merely starts with COMMIT.
    QTest::newRow("commit-and-rollback-forms-for-the-engine")
        << u"commit retain;commit work retain;rollback to savepoint s1;committed;commit work work;"_s
        << QStringList{u"Sql@1 commit retain"_s, u"Sql@1 commit work retain"_s,
                       u"Sql@1 rollback to savepoint s1"_s, u"Sql@1 committed"_s,
                       u"Sql@1 commit work work"_s};
    QTest::newRow("set-names") << u"SET NAMES WIN1251;\nset\nnames\tutf8/* x */;\nset names;"_s
                               << QStringList{u"SetNames@1[WIN1251] SET NAMES WIN1251"_s,
                                              u"SetNames@2[utf8] set\nnames\tutf8/* x */"_s,
                                              u"SetNames@4 set names"_s};
    QTest::newRow("set-sql-dialect")
        << u"SET SQL DIALECT 1;\nset sql\n  dialect 3 -- three\n;\nset sql dialect;"_s
        << QStringList{u"SetSqlDialect@1[1] SET SQL DIALECT 1"_s,
                       u"SetSqlDialect@2[3] set sql\n  dialect 3 -- three"_s,
                       u"SetSqlDialect@5 set sql dialect"_s};
    QTest::newRow("isql-settings")
        << u"set autoddl on;SET AUTO OFF;set echo on;set bail on;set list on;set stats;"
           "set stat on;set count on;set plan on;set planonly;set time on;set heading off;"
           "set warnings on;set warning on;set wng on;set blob all;set blobdisplay 1;"
           "set width name 20;set rowcount 10;set maxrows 10;set explain on;"
           "set sqlda_display on;set keep_tran on;set time;"_s
        << QStringList{u"IsqlSetting@1 set autoddl on"_s,    u"IsqlSetting@1 SET AUTO OFF"_s,
                       u"IsqlSetting@1 set echo on"_s,       u"IsqlSetting@1 set bail on"_s,
                       u"IsqlSetting@1 set list on"_s,       u"IsqlSetting@1 set stats"_s,
                       u"IsqlSetting@1 set stat on"_s,       u"IsqlSetting@1 set count on"_s,
                       u"IsqlSetting@1 set plan on"_s,       u"IsqlSetting@1 set planonly"_s,
                       u"IsqlSetting@1 set time on"_s,       u"IsqlSetting@1 set heading off"_s,
                       u"IsqlSetting@1 set warnings on"_s,   u"IsqlSetting@1 set warning on"_s,
                       u"IsqlSetting@1 set wng on"_s,        u"IsqlSetting@1 set blob all"_s,
                       u"IsqlSetting@1 set blobdisplay 1"_s, u"IsqlSetting@1 set width name 20"_s,
                       u"IsqlSetting@1 set rowcount 10"_s,   u"IsqlSetting@1 set maxrows 10"_s,
                       u"IsqlSetting@1 set explain on"_s,    u"IsqlSetting@1 set sqlda_display on"_s,
                       u"IsqlSetting@1 set keep_tran on"_s,  u"IsqlSetting@1 set time"_s};
    // Near relatives of the settings above must stay Sql: AUTO and WARNING are settings, AUT and
    // WARN are not; STAT and STATS are, STATI and STATISTICS are not. TIME is a setting alone or
    // with ON, but not when ZONE follows. SET alone and setnames as one word are Sql too.
    QTest::newRow("set-statements-for-the-engine")
        << u"SET GENERATOR G TO 5;set statistics index i;SET TRANSACTION READ COMMITTED;"
           "set trans;set stati on;set warn on;set aut on;set role r;set time zone 'UTC';"
           "set sql x;set bulk_insert insert into t values (?);set decfloat round ceiling;"
           "set;setnames x;"_s
        << QStringList{u"Sql@1 SET GENERATOR G TO 5"_s,
                       u"Sql@1 set statistics index i"_s,
                       u"Sql@1 SET TRANSACTION READ COMMITTED"_s,
                       u"Sql@1 set trans"_s,
                       u"Sql@1 set stati on"_s,
                       u"Sql@1 set warn on"_s,
                       u"Sql@1 set aut on"_s,
                       u"Sql@1 set role r"_s,
                       u"Sql@1 set time zone 'UTC'"_s,
                       u"Sql@1 set sql x"_s,
                       u"Sql@1 set bulk_insert insert into t values (?)"_s,
                       u"Sql@1 set decfloat round ceiling"_s,
                       u"Sql@1 set"_s,
                       u"Sql@1 setnames x"_s};
    // U+017F folds to 's' and U+0130 to 'i' in Unicode, not in ASCII.
    QTest::newRow("unicode-lookalikes-are-not-keywords")
        << u"ſet names x;commİt;"_s << QStringList{u"Sql@1 ſet names x"_s, u"Sql@1 commİt"_s};
}

void TestScriptSplitter::rawCharacters_data()
{
    addColumns();
    QTest::newRow("crlf") << u"select 1;\r\nselect\r\n 2\r\n;\r\n\r\nselect 3\r\n"_s
                          << QStringList{u"Sql@1 select 1"_s, u"Sql@2 select\r\n 2"_s, u"Sql@6 select 3"_s};
    QTest::newRow("crlf-comments-and-set-term")
        << u"-- c\r\nset term ^ ;\r\nselect 1 -- x\r\n^\r\nset term ; ^\r\n/* a\r\n */commit;"_s
        << QStringList{u"Sql@3 select 1 -- x"_s, u"Commit@7 commit"_s};
    // A line comment ends at "\n" only, so the lone "\r" does not end "-- c".
    QTest::newRow("lone-cr-is-no-line-break")
        << u"select 1;\rselect 2;\r-- c\rselect 3;\nselect 4;"_s
        << QStringList{u"Sql@1 select 1"_s, u"Sql@1 select 2"_s, u"Sql@2 select 4"_s};
    // The _s literal keeps its full length, so the embedded NULs reach the splitter. A NUL is not
    // a blank: standing alone between terminators it makes a statement.
    QTest::newRow("nul-is-text") << u"select 1\0;\0;\0'\0;'"_s
                                 << QStringList{u"Sql@1 select 1\0"_s, u"Sql@1 \0"_s, u"Sql@1 \0'\0;'"_s};
    QTest::newRow("surrogate-halves")
        << u"select '\xD800;'\xDC00;\xDBFF;select '\U0001F600';"_s
        << QStringList{u"Sql@1 select '\xD800;'\xDC00"_s, u"Sql@1 \xDBFF"_s, u"Sql@1 select '\U0001F600'"_s};
    // The mark counts as a blank, at the start as well as later on: alone before a semicolon it
    // makes an empty statement, which is skipped.
    QTest::newRow("byte-order-mark") << u"\uFEFFselect 1;\uFEFF;"_s << QStringList{u"Sql@1 select 1"_s};
    QTest::newRow("cyrillic") << u"insert into t values ('Привет; мир'); -- комментарий; ещё\n"
                                 "/* тест; */ select \"Ёлка;\" from t;\n"_s
                              << QStringList{u"Sql@1 insert into t values ('Привет; мир')"_s,
                                             u"Sql@2 select \"Ёлка;\" from t"_s};
}

void TestScriptSplitter::bigScripts_data()
{
    // Sizes that make a rescan per statement or per character take minutes, not milliseconds.
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("last");

    QString inserts;
    for (int k = 0; k < 200000; ++k)
        inserts += u"insert into t values ("_s + QString::number(k) + u", 'a;b'); -- c; 'x\n"_s;
    QTest::newRow("200k-statements") << inserts << 200000
                                     << u"Sql@200000 insert into t values (199999, 'a;b')"_s;

    QString procedures = u"SET TERM ^ ;\n"_s;
    for (int k = 0; k < 100000; ++k)
        procedures += u"create procedure p"_s + QString::number(k) + u" as begin x = 1; y = '^'; end^\n"_s;
    procedures += u"SET TERM ; ^\ncommit;\n"_s;
    QTest::newRow("100k-procedure-bodies") << procedures << 100001 << u"Commit@100003 commit"_s;

    QTest::newRow("5mb-literal") << u"select '"_s + repeated(u"a;\n", 1700000) + u"' from t;select 2;"_s << 2
                                 << u"Sql@1700001 select 2"_s;
    QTest::newRow("5mb-block-comment")
        << u"/*"_s + repeated(u"*;\n", 1700000) + u"*/select 2;"_s << 1 << u"Sql@1700001 select 2"_s;
    QTest::newRow("5mb-empty-statements")
        << repeated(u";", 5000000) + u"select 1"_s << 1 << u"Sql@1 select 1"_s;

    // The terminator is 30 times x and then a y. Along the long run of x, 30 characters match
    // before the 31st fails, and the real match comes only at the last 30 x and their y. The
    // 5000000 x before it are the first statement, select 2 is the second.
    const QString nearMiss = repeated(u"x", 30);
    QTest::newRow("5mb-near-misses-of-a-31-character-terminator")
        << u"set term "_s + nearMiss + u"y ;\n"_s + repeated(u"x", 5000000) + nearMiss + u"y select 2"_s << 2
        << u"Sql@2 select 2"_s;
}

void TestScriptSplitter::bigScripts()
{
    QFETCH(QString, script);
    QFETCH(int, count);
    QFETCH(QString, last);
    const QList<ScriptStatement> statements = splitScript(script);
    // The count is compared first and a mismatch returns, so last() is not reached with an empty
    // list, as each row expects at least one statement. The index passed on makes describe() check
    // the last number against the count.
    QCOMPARE(statements.size(), qsizetype(count));
    QCOMPARE(describe(statements.last(), statements.size() - 1), last);
}

// Builds a main() with a QCoreApplication, as nothing here needs windows. The moc output is
// included after it because the Q_OBJECT class is defined in this .cpp and the generated code
// needs that definition.
QUILL_TEST_GUILESS_MAIN(TestScriptSplitter)
#include "tst_scriptsplitter.moc"
