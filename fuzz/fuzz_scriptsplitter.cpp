// libFuzzer target for quill::splitScript.
//
// Every input is split three times: decoded as UTF-8, as Latin-1 (every byte value reaches
// the splitter as a character) and as raw UTF-16 code units (lone surrogates, NUL). Each
// result must satisfy the invariants in checkInvariants(); where the script uses SET TERM only
// in its plain form "SET TERM <arg>" the result must also equal that of referenceSplit(), a
// character-at-a-time model of isql's reader written independently of the splitter.

#include "ScriptSplitter.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

using quill::ScriptStatement;
using Kind = ScriptStatement::Kind;

namespace {

// Feeds fuzzer bytes to splitScript() and aborts on the first broken rule, which libFuzzer records
// as a crash together with its input. The entry point turns the bytes into strings and passes them
// to checkInvariants(), which tests the splitter's list by itself and then against
// referenceSplit(). That model hands each finished statement to readSetTerm() to learn whether the
// terminator changes. A nullopt from there travels up and skips only the comparison, not the
// checks before it. No state outlives a call, so a failing input reproduces alone.
[[noreturn]] void fail(const char *what, const QList<ScriptStatement> &statements, qsizetype index)
{
    std::fprintf(stderr, "splitScript invariant broken: %s (statement %lld of %lld)\n", what,
                 static_cast<long long>(index + 1), static_cast<long long>(statements.size()));
    // A count mismatch may pass an index just past the end, when the splitter found too few
    // statements; then there is no text to print.
    if (index >= 0 && index < statements.size())
        std::fprintf(stderr, "text: %s\n", statements.at(index).text.toUtf8().constData());
    std::abort();
}

// Narrower than QChar::isSpace(): a no-break space (U+00A0), which the Latin-1 decoding can
// produce, counts as text. The byte order mark counts as blank.
bool isBlank(QChar c)
{
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r') || u == 0xFEFF;
}

// Folds ASCII letters only, so no accented or foreign letter can match a keyword.
char16_t upper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
}

// ASCII case-insensitive: does s hold `word` at i?
bool hasWordAt(QStringView s, qsizetype i, const char *word)
{
    // Only s is folded, so word must be given in capitals. What follows the word is not looked at:
    // "SETTINGS" holds "SET" at 0.
    for (qsizetype k = 0; word[k]; ++k) {
        if (i + k >= s.size() || upper(s[i + k]) != char16_t(word[k]))
            return false;
    }
    return true;
}

bool containsWord(QStringView s, const char *word)
{
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (hasWordAt(s, i, word))
            return true;
    }
    return false;
}

struct Piece
{
    QString text;
    int line;
};

// What the terminator becomes after `text`, the text of one statement; nullopt when the
// statement might be a SET TERM in a form this model does not read (abbreviations,
// comments between the words), so the comparison is skipped.
struct TermChange
{
    bool isSetTerm = false;
    QString terminator; // null: refused
};

// False when fewer than two characters remain, so callers may pass an index at the end of the
// text.
bool commentAt(QStringView s, qsizetype i)
{
    return i + 1 < s.size() && ((s[i] == u'-' && s[i + 1] == u'-') || (s[i] == u'/' && s[i + 1] == u'*'));
}

// Three answers are possible: a default TermChange for an ordinary statement, one with isSetTerm
// for a command, and nullopt when unsure. "SET TERM ^" gives "^".
std::optional<TermChange> readSetTerm(QStringView text)
{
    // A coarse filter, since TERM may stand anywhere, even inside a word. "SET NAMES TERMINAL"
    // passes it and ends as nullopt below, which costs the comparison for the whole script.
    if (!hasWordAt(text, 0, "SET") || !containsWord(text, "TERM"))
        return TermChange{};
    qsizetype i = 3;
    if (commentAt(text, i))
        return std::nullopt;
    if (i >= text.size() || !isBlank(text[i]))
        return TermChange{}; // "SETxTERM" is no SET command at all
    while (i < text.size() && isBlank(text[i]))
        ++i;
    // TERM has to end at a blank or at the end of the text; "SET TERMINATOR ^" is left undecided.
    if (!hasWordAt(text, i, "TERM") || (i + 4 < text.size() && !isBlank(text[i + 4])))
        return std::nullopt;
    i += 4;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    if (commentAt(text, i))
        return std::nullopt; // a comment before the argument
    // The argument ends at the next blank and the rest is ignored: "SET TERM ^ x" gives "^".
    const qsizetype begin = i;
    while (i < text.size() && !isBlank(text[i]))
        ++i;
    QStringView arg = text.sliced(begin, i - begin);
    TermChange change{true, {}};
    if (arg.isEmpty()) {
        change.terminator = QStringLiteral(";");
    } else {
        for (QChar c : arg) {
            if (c == u'-' || c == u'*' || c == u'/' || c == u'\'' || c == u'"')
                return change; // refused
        }
        // The argument is not empty here, so the terminator is not either. An empty one would
        // match after every character in referenceSplit().
        change.terminator = arg.first(qMin<qsizetype>(arg.size(), 31)).toString();
    }
    return change;
}

// Reads the script once, collecting a statement from its first significant character up to the
// terminator. "a; SET TERM ^; b; c^" gives "a" and "b; c": the SET TERM itself is not output, and
// after it ";" is plain text.
std::optional<QList<Piece>> referenceSplit(QStringView s)
{
    enum class State
    {
        Normal,
        LineComment,
        BlockComment,
        Quoted,
        AltQuoted
    };
    State state = State::Normal;
    QString terminator = QStringLiteral(";");
    QList<Piece> out;
    QString buffer; // the open statement from its first significant character
    bool begun = false;
    int line = 1;
    int beginLine = 0;
    QChar quote;
    QChar altClose;
    QChar last; // last character read in the normal state, NUL after anything else

    // Closes the open statement; drop is the length of the terminator at the buffer's end, 0 at
    // the end of the script. False means that readSetTerm() was unsure and the model gives up.
    auto finish = [&](qsizetype drop) -> bool {
        if (!begun)
            return true;
        buffer.chop(drop);
        while (!buffer.isEmpty() && isBlank(buffer.back()))
            buffer.chop(1);
        begun = false;
        if (buffer.isEmpty())
            return true; // the terminator was the first significant text
        const std::optional<TermChange> change = readSetTerm(buffer);
        if (!change)
            return false;
        if (change->isSetTerm) {
            // A refused argument leaves the old terminator in force, and the command is still left
            // out of the result.
            if (!change->terminator.isNull())
                terminator = change->terminator;
        } else {
            out.append({buffer, beginLine});
        }
        buffer.clear();
        return true;
    };

    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        const QChar next = i + 1 < s.size() ? s[i + 1] : QChar();
        // The first character of a statement is not added here, because begun is still false; the
        // Normal state adds it. Comments before a statement are thus dropped, those inside it
        // kept.
        if (begun)
            buffer.append(c);
        switch (state) {
        case State::Normal:
            if (c == u'-' && next == u'-') {
                state = State::LineComment;
            } else if (c == u'/' && next == u'*') {
                state = State::BlockComment;
                if (begun)
                    buffer.append(next);
                ++i; // "/*/" does not close
            } else if (!isBlank(c)) {
                if (!begun) {
                    begun = true;
                    beginLine = line;
                    buffer.append(c);
                }
                // A match lies wholly in normal text. Comments and quoted strings end in a line
                // feed, a slash or a quote, and readSetTerm() lets none of these into a
                // terminator.
                if (buffer.endsWith(terminator)) {
                    if (!finish(terminator.size()))
                        return std::nullopt;
                    // Without this, a terminator ending in q would turn a quote right after it
                    // into an alternative one.
                    last = QChar();
                    break;
                }
                // The q must stand directly before the quote, as a blank resets last. In q'{it's}'
                // the closing character is }, and only }' ends the string, so the inner quote is
                // harmless.
                if (c == u'\'' && (last == u'q' || last == u'Q')) {
                    state = State::AltQuoted;
                    if (i + 1 < s.size()) {
                        ++i;
                        buffer.append(next);
                        // The count at the loop's end sees only c, the quote, so a line feed used
                        // as delimiter is counted here.
                        if (next == u'\n')
                            ++line;
                        const char16_t o = next.unicode();
                        altClose = o == u'('   ? u')'
                                   : o == u'{' ? u'}'
                                   : o == u'[' ? u']'
                                   : o == u'<' ? u'>'
                                               : next;
                    }
                } else if (c == u'\'' || c == u'"') {
                    state = State::Quoted;
                    quote = c;
                }
            }
            last = (state == State::Normal && !isBlank(c)) ? c : QChar();
            break;
        case State::LineComment:
            if (c == u'\n')
                state = State::Normal;
            break;
        case State::BlockComment:
            if (c == u'*' && next == u'/') {
                if (begun)
                    buffer.append(next);
                ++i;
                state = State::Normal;
            }
            break;
        case State::Quoted:
            // A doubled quote closes and reopens: the same as staying inside.
            if (c == quote)
                state = State::Normal;
            break;
        case State::AltQuoted:
            if (c == altClose && next == u'\'') {
                if (begun)
                    buffer.append(next);
                ++i;
                state = State::Normal;
            }
            break;
        }
        // Counted after the character is handled, so a statement gets the line on which its first
        // character stands.
        if (c == u'\n')
            ++line;
    }
    // The last statement needs no terminator, and an unclosed comment or quote simply runs to the
    // end of the script.
    if (!finish(0))
        return std::nullopt;
    return out;
}

void checkInvariants(const QString &script)
{
    const QList<ScriptStatement> statements = quill::splitScript(script);
    const qsizetype lines = script.count(u'\n') + 1;
    qsizetype from = 0;
    int previousLine = 1;
    for (qsizetype i = 0; i < statements.size(); ++i) {
        const ScriptStatement &st = statements.at(i);
        if (st.number != i + 1)
            fail("numbers are not 1..n in order", statements, i);
        // Equal lines are fine, since several statements may share one.
        if (st.line < previousLine || st.line > lines)
            fail("line out of order or out of range", statements, i);
        previousLine = st.line;
        if (st.text.isEmpty())
            fail("empty text", statements, i);
        if (isBlank(st.text.front()) || isBlank(st.text.back()))
            fail("text not trimmed", statements, i);
        // Searching on from the end of the previous match proves order and no overlap. Taking the
        // earliest match leaves the most room for the rest, so a correct result cannot fail: in
        // "a; a" the matches are at 0 and 3.
        const qsizetype at = script.indexOf(st.text, from);
        if (at < 0)
            fail("text is not a slice of the script after the previous statement", statements, i);
        from = at + st.text.size();
        const bool hasArgument = st.kind == Kind::SetNames || st.kind == Kind::SetSqlDialect;
        if (!hasArgument && !st.argument.isEmpty())
            fail("argument on a statement kind that has none", statements, i);
        // An empty argument passes, as every string contains the empty one.
        if (hasArgument && !st.text.contains(st.argument))
            fail("argument not taken from the text", statements, i);
        if (hasArgument && !hasWordAt(st.text, 0, "SET"))
            fail("SET kind without SET", statements, i);
        if ((st.kind == Kind::Commit && !hasWordAt(st.text, 0, "COMMIT")) ||
            (st.kind == Kind::Rollback && !hasWordAt(st.text, 0, "ROLLBACK")))
            fail("transaction kind without its keyword", statements, i);
    }

    const std::optional<QList<Piece>> reference = referenceSplit(script);
    if (!reference)
        return;
    // Sizes are compared first, because the loop below indexes both lists. With surplus statements
    // the index points to the first one beyond the model's count.
    if (reference->size() != statements.size())
        fail("statement count differs from the reference model", statements,
             qMin(reference->size(), statements.size()));
    for (qsizetype i = 0; i < statements.size(); ++i) {
        if (statements.at(i).text != reference->at(i).text)
            fail("text differs from the reference model", statements, i);
        if (statements.at(i).line != reference->at(i).line)
            fail("line differs from the reference model", statements, i);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const auto length = static_cast<qsizetype>(size);
    checkInvariants(QString::fromUtf8(bytes, length));
    checkInvariants(QString::fromLatin1(bytes, length));
    // An odd last byte is dropped: 5 bytes make 2 units.
    QString units(length / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < units.size(); ++i)
        units[i] = QChar(char16_t(data[2 * i] | (data[2 * i + 1] << 8)));
    checkInvariants(units);
    return 0;
}
