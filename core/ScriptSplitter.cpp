#include "ScriptSplitter.h"

#include <climits>
#include <string_view>

namespace quill {

namespace {

using Kind = ScriptStatement::Kind;

// isql keeps no more than this of a SET TERM argument and cuts the rest off.
// The bound also keeps the terminator test at each position O(1).
constexpr qsizetype kMaxTerminatorLength = 31;

const QString kDefaultTerminator = QStringLiteral(";");

// ASCII white space as isql's tokenizer sees it, plus U+FEFF so that a byte-order mark
// left at the start of a decoded file is not taken for the first character of a statement.
constexpr bool isBlank(char16_t c) noexcept
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0xFEFF;
}

constexpr char16_t asciiUpper(char16_t c) noexcept
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - (u'a' - u'A')) : c;
}

// Case-insensitive in ASCII only: "ſet" or a Kelvin sign must not pass for a keyword.
bool isWord(QStringView word, std::string_view upper) noexcept
{
    if (word.size() != qsizetype(upper.size()))
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (asciiUpper(word[i].unicode()) != char16_t(upper[size_t(i)]))
            return false;
    }
    return true;
}

// isql's abbreviation rule for SET options: at least minLength leading characters of the
// full name, or the whole name when minLength is 0.
bool isAbbreviation(QStringView word, std::string_view upper, qsizetype minLength) noexcept
{
    if (minLength == 0)
        return isWord(word, upper);
    if (word.size() < minLength || word.size() > qsizetype(upper.size()))
        return false;
    return isWord(word, upper.substr(0, size_t(word.size())));
}

constexpr bool startsLineComment(QStringView s, qsizetype i) noexcept
{
    return s[i] == u'-' && i + 1 < s.size() && s[i + 1] == u'-';
}

constexpr bool startsBlockComment(QStringView s, qsizetype i) noexcept
{
    return s[i] == u'/' && i + 1 < s.size() && s[i + 1] == u'*';
}

// All skip* functions take the index of the opening mark and return the index just past
// the construct, or s.size() when it is not closed.

qsizetype skipLineComment(QStringView s, qsizetype i) noexcept
{
    // The '\n' is left to the caller: it is a blank, and it is where lines are counted.
    while (i < s.size() && s[i] != u'\n')
        ++i;
    return i;
}

qsizetype skipBlockComment(QStringView s, qsizetype i) noexcept
{
    // Searching from i + 2 keeps "/*/" open, as the engine's lexer does.
    for (i += 2; i + 1 < s.size(); ++i) {
        if (s[i] == u'*' && s[i + 1] == u'/')
            return i + 2;
    }
    return s.size();
}

qsizetype skipQuoted(QStringView s, qsizetype i) noexcept
{
    const QChar quote = s[i];
    for (++i; i < s.size(); ++i) {
        if (s[i] != quote)
            continue;
        if (i + 1 < s.size() && s[i + 1] == quote) {
            ++i; // doubled quote: one quote character of the text
            continue;
        }
        return i + 1;
    }
    return s.size();
}

// q'<open> ... <close>' where <close> mirrors a bracket-like <open> and equals it otherwise.
// i is the index of the quote after the q.
qsizetype skipAlternativeQuoted(QStringView s, qsizetype i) noexcept
{
    if (i + 1 >= s.size())
        return s.size();
    char16_t close = s[i + 1].unicode();
    switch (close) {
    case u'(':
        close = u')';
        break;
    case u'{':
        close = u'}';
        break;
    case u'[':
        close = u']';
        break;
    case u'<':
        close = u'>';
        break;
    default:
        break;
    }
    for (i += 2; i + 1 < s.size(); ++i) {
        if (s[i] == close && s[i + 1] == u'\'')
            return i + 2;
    }
    return s.size();
}

// End of [from, to) without its trailing blanks.
qsizetype trimmedEnd(QStringView s, qsizetype from, qsizetype to) noexcept
{
    while (to > from && isBlank(s[to - 1].unicode()))
        --to;
    return to;
}

// Reads the words of one statement's text for classification. Blanks and comments separate
// words; a word is a run of other characters and ends where a comment starts.
class WordReader
{
public:
    explicit WordReader(QStringView text) : m_text(text) {}

    QStringView next() noexcept
    {
        skipGaps();
        const qsizetype begin = m_pos;
        while (m_pos < m_text.size() && !isBlank(m_text[m_pos].unicode()) &&
               !startsLineComment(m_text, m_pos) && !startsBlockComment(m_text, m_pos))
            ++m_pos;
        return m_text.sliced(begin, m_pos - begin);
    }

    // The next run of non-blank characters, comment marks included: the way isql reads the
    // argument of SET TERM, so that "^--x" is refused as a whole instead of becoming "^".
    QStringView nextRaw() noexcept
    {
        skipGaps();
        const qsizetype begin = m_pos;
        while (m_pos < m_text.size() && !isBlank(m_text[m_pos].unicode()))
            ++m_pos;
        return m_text.sliced(begin, m_pos - begin);
    }

    bool atEnd() noexcept
    {
        skipGaps();
        return m_pos >= m_text.size();
    }

private:
    void skipGaps() noexcept
    {
        while (m_pos < m_text.size()) {
            if (isBlank(m_text[m_pos].unicode()))
                ++m_pos;
            else if (startsLineComment(m_text, m_pos))
                m_pos = skipLineComment(m_text, m_pos);
            else if (startsBlockComment(m_text, m_pos))
                m_pos = skipBlockComment(m_text, m_pos);
            else
                break;
        }
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

struct IsqlOption
{
    std::string_view name;
    qsizetype minLength; // 0: the whole name only
};

// The SET options isql executes itself and which mean nothing to the engine. GENERATOR,
// STATISTICS, TRANSACTION, ROLE and TRUSTED are in isql's table too, but isql passes them to
// the engine, so they stay Sql; BULK_INSERT carries data rows and stays Sql so that it fails
// loudly instead of losing them.
constexpr IsqlOption kIsqlOptions[] = {
    {"AUTODDL", 4},  {"BAIL", 0},          {"BLOBDISPLAY", 4}, {"COUNT", 0},
    {"ECHO", 0},     {"EXPLAIN", 0},       {"HEADING", 0},     {"KEEP_TRAN_PARAMS", 9},
    {"LIST", 0},     {"MAXROWS", 0},       {"PLAN", 0},        {"PLANONLY", 0},
    {"ROWCOUNT", 0}, {"SQLDA_DISPLAY", 0}, {"STATS", 4},       {"TIME", 0},
    {"WARNINGS", 7}, {"WIDTH", 0},         {"WNG", 0},
};

enum class Command
{
    Statement,
    SetTerm
};

struct Classified
{
    Command command = Command::Statement;
    Kind kind = Kind::Sql;
    QStringView argument; // for SetTerm: the new terminator, possibly empty
};

Classified classify(QStringView text)
{
    Classified result;
    WordReader words(text);
    const QStringView first = words.next();

    if (isWord(first, "COMMIT") || isWord(first, "ROLLBACK")) {
        const QStringView second = words.next();
        if ((second.isEmpty() || isWord(second, "WORK")) && words.atEnd())
            result.kind = isWord(first, "COMMIT") ? Kind::Commit : Kind::Rollback;
        return result; // COMMIT RETAIN, ROLLBACK TO SAVEPOINT ...: for the engine
    }
    if (!isWord(first, "SET"))
        return result;

    const QStringView option = words.next();
    if (isAbbreviation(option, "TERMINATOR", 4)) {
        result.command = Command::SetTerm;
        result.argument = words.nextRaw();
        return result;
    }
    if (isWord(option, "NAMES")) {
        result.kind = Kind::SetNames;
        result.argument = words.next();
        return result;
    }
    if (isWord(option, "SQL")) {
        if (isWord(words.next(), "DIALECT")) {
            result.kind = Kind::SetSqlDialect;
            result.argument = words.next();
        }
        return result;
    }
    if (isWord(option, "TIME")) {
        // SET TIME ZONE is a session statement of the engine, SET TIME [ON|OFF] is isql's.
        if (!isWord(words.next(), "ZONE"))
            result.kind = Kind::IsqlSetting;
        return result;
    }
    for (const IsqlOption &o : kIsqlOptions) {
        if (isAbbreviation(option, o.name, o.minLength)) {
            result.kind = Kind::IsqlSetting;
            return result;
        }
    }
    return result;
}

// The terminator a SET TERM argument selects, or a null string when isql refuses it (it
// refuses comment and quote marks, which could never end a statement) and keeps the old one.
QString terminatorFrom(QStringView argument)
{
    if (argument.isEmpty())
        return kDefaultTerminator; // a bare SET TERM restores ";"
    for (const QChar c : argument) {
        if (c == u'-' || c == u'*' || c == u'/' || c == u'\'' || c == u'"')
            return {};
    }
    return argument.first(qMin(argument.size(), kMaxTerminatorLength)).toString();
}

class Splitter
{
public:
    explicit Splitter(QStringView script) : m_s(script) {}

    QList<ScriptStatement> run()
    {
        const qsizetype n = m_s.size();
        qsizetype i = 0;
        char16_t previous = 0; // the preceding character when it was plain text, else 0

        while (i < n) {
            const char16_t c = m_s[i].unicode();
            if (isBlank(c)) {
                ++i;
                previous = 0;
                continue;
            }
            if (startsLineComment(m_s, i) || startsBlockComment(m_s, i)) {
                i = c == u'-' ? skipLineComment(m_s, i) : skipBlockComment(m_s, i);
                previous = 0;
                continue;
            }
            // The terminator never holds blanks, comment marks or quotes (terminatorFrom), so
            // the tests above and below cannot disagree with this one about a character.
            if (c == m_terminator.front().unicode() && m_s.sliced(i).startsWith(m_terminator)) {
                const qsizetype terminatorSize = m_terminator.size(); // SET TERM replaces it
                finishStatement(i);
                i += terminatorSize;
                previous = 0;
                continue;
            }
            if (m_begin < 0)
                beginStatement(i);
            if (c == u'\'' || c == u'"') {
                i = (c == u'\'' && (previous == u'q' || previous == u'Q')) ? skipAlternativeQuoted(m_s, i)
                                                                           : skipQuoted(m_s, i);
                previous = 0;
                continue;
            }
            ++i;
            previous = c;
        }
        finishStatement(n);
        return std::move(m_statements);
    }

private:
    void beginStatement(qsizetype at) noexcept
    {
        // Lines are counted lazily, each character once, only up to where a statement starts.
        for (; m_lineCountedTo < at; ++m_lineCountedTo) {
            if (m_s[m_lineCountedTo] == u'\n' && m_line < INT_MAX)
                ++m_line;
        }
        m_begin = at;
        m_beginLine = m_line;
    }

    // end: where the terminator starts, or the end of the script.
    void finishStatement(qsizetype end)
    {
        if (m_begin < 0)
            return; // nothing but blanks and comments
        // m_s[m_begin] is not blank, so the text is never empty.
        const QStringView text = m_s.sliced(m_begin, trimmedEnd(m_s, m_begin, end) - m_begin);
        m_begin = -1;

        const Classified classified = classify(text);
        if (classified.command == Command::SetTerm) {
            if (QString terminator = terminatorFrom(classified.argument); !terminator.isNull())
                m_terminator = std::move(terminator);
            return;
        }
        ScriptStatement statement;
        statement.kind = classified.kind;
        statement.text = text.toString();
        statement.argument = classified.argument.toString();
        statement.line = m_beginLine;
        statement.number = m_statements.size() < INT_MAX ? int(m_statements.size()) + 1 : INT_MAX;
        m_statements.append(std::move(statement));
    }

    QStringView m_s;
    QString m_terminator = kDefaultTerminator;
    QList<ScriptStatement> m_statements;

    qsizetype m_begin = -1; // first significant character of the open statement, or -1
    int m_beginLine = 0;

    qsizetype m_lineCountedTo = 0;
    int m_line = 1; // line of m_s[m_lineCountedTo]
};

} // namespace

QList<ScriptStatement> splitScript(QStringView script)
{
    return Splitter(script).run();
}

} // namespace quill
