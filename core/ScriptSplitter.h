#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace quill {

// One unit of an isql-style script, as the script runner executes it.
struct ScriptStatement
{
    enum class Kind
    {
        Sql,           // text for the engine (DDL, DML, EXECUTE PROCEDURE, PSQL bodies ...)
        Commit,        // COMMIT [WORK]
        Rollback,      // ROLLBACK [WORK]
        SetNames,      // SET NAMES <charset>; argument = the character-set name
        SetSqlDialect, // SET SQL DIALECT <n>; argument = the number as written
        IsqlSetting,   // other isql-only SET commands (AUTODDL, ECHO, BAIL, LIST, ...): no effect here
    };

    Kind kind = Kind::Sql;
    QString text;     // the statement without its terminator, leading comments and surrounding blanks
    QString argument; // see Kind
    int line = 0;     // 1-based line of the statement's first significant character
    int number = 0;   // 1-based position among the returned statements
};

// Splits a script by the conventions of the engine's interactive tool (isql):
// - statements end with the current terminator: ";" until SET TERM[INATOR] <new> changes it.
//   SET TERM is consumed here and never returned; without an argument it restores ";", an
//   argument holding '-', '*', '/' or a quote is refused (the terminator stays), one
//   longer than 31 characters is cut to 31;
// - "--" comments run to the end of the line, "/* */" comments may span lines;
// - '...', "..." (doubled quote = quote) and q'<d>...<d>' literals may span lines;
// - terminators, quotes and comment marks inside literals and comments are text;
// - anything left unclosed runs to the end of the script.
// Empty statements (blanks and comments only) are skipped. Text after the last terminator
// that holds more than blanks and comments is returned as a final statement.
// Keywords are matched case-insensitively in ASCII; blanks and comments separate them.
// Lines are counted by "\n" only. U+FEFF counts as a blank.
// Total: never throws, never loops forever, linear in the length of the script.
QList<ScriptStatement> splitScript(QStringView script);

} // namespace quill
