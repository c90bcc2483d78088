/*
 * Splits an RTF file into tokens, lets table cells, rows and placeholders be changed among them,
 * and joins the tokens back into RTF. parse() fills m_tokens; layout() finds the tables in them as
 * token positions and keeps the result until m_dirty is set. setCell() and addRow() keep those
 * positions right through shift(), while replaceAll() rebuilds the stream and marks the layout
 * stale. New text waits in m_values and is escaped by toRtf() on output, so it is not read as RTF.
 * Tables, rows and columns are counted from 1.
 */
#include "RtfDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>

namespace quill::documents {

namespace {

// Groups whose first word (or a leading \*) makes them a destination: not body text.
bool isDestination(const QByteArray &word)
{
    // fldinst is listed and fldrslt is not, so a field's code is hidden while its result stays
    // body text.
    static const QByteArrayList names = {
        "fonttbl",
        "colortbl",
        "stylesheet",
        "info",
        "pict",
        "object",
        "fldinst",
        "themedata",
        "colorschememapping",
        "latentstyles",
        "datastore",
        "xmlnstbl",
        "rsidtbl",
        "generator",
        "listtable",
        "listoverridetable",
        "revtbl",
        "filetbl",
        "pgdsctbl",
        "pntext",
        "pntxta",
        "pntxtb",
        "listtext",
        "mmathPr",
        "author",
        "operator",
        "title",
        "subject",
        "keywords",
        "comment",
        "doccomm",
        "company",
        "creatim",
        "revtim",
        "printim",
        "buptim",
    };
    return names.contains(word);
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The sentinel that stands for a value in the searched text: no placeholder contains it.
constexpr char16_t kValueMark = u'\uFFFC';

} // namespace

RtfError::RtfError(const QString &message) : quill::Error(message) {}

// The searchable text with, for each character, the way back to its token. The three members grow
// together in add(), so one index serves them all. A token of -1 marks a character that no match
// may cover.
struct RtfDocument::TextMap
{
    QString text;
    std::vector<int> token;  // per character: its token, -1 for a break
    std::vector<int> offset; // per character: its byte within a text token
    void add(QChar c, int t, int o = 0)
    {
        text.append(c);
        token.push_back(t);
        offset.push_back(o);
    }
};

RtfDocument::RtfDocument(const QByteArray &rtf)
{
    // trimmed() serves this check alone; leading white space stays in what parse() reads.
    if (!rtf.trimmed().startsWith("{\\rtf"))
        throw RtfError(QStringLiteral("Файл не является документом RTF"));
    parse(rtf);
}

RtfDocument RtfDocument::load(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw RtfError(QStringLiteral("Не удалось открыть файл %1: %2").arg(path, f.errorString()));
    return RtfDocument(f.readAll());
}

void RtfDocument::save(const QString &path) const
{
    const QByteArray bytes = toRtf();
    // A new file rather than an old one cut short: file systems flush a truncated file at
    // once, which costs more than the whole document.
    if (QFileInfo::exists(path))
        QFile::remove(path);
    QFile f(path);
    // NewOnly fails if a file still stands at path, as when the removal above did not work.
    // Flushing here brings buffered write errors into the check.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) || f.write(bytes) != bytes.size() || !f.flush())
        throw RtfError(QStringLiteral("Не удалось сохранить файл %1: %2").arg(path, f.errorString()));
}

RtfDocument::Token::Code RtfDocument::wordCode(const QByteArray &word)
{
    // Words absent here become Other and pass through by their raw bytes. The TextOther words
    // stand for one character, which makes them cell content to isContent().
    static const QHash<QByteArray, Token::Code> codes = {
        {"par", Token::Par},
        {"pard", Token::Pard},
        {"sect", Token::Sect},
        {"page", Token::Page},
        {"trowd", Token::Trowd},
        {"intbl", Token::Intbl},
        {"cell", Token::Cell},
        {"row", Token::Row},
        {"line", Token::Line},
        {"tab", Token::Tab},
        {"u", Token::U},
        {"trhdr", Token::Trhdr},
        {"nestcell", Token::NestCell},
        {"nestrow", Token::NestRow},
        {"emdash", Token::TextOther},
        {"endash", Token::TextOther},
        {"bullet", Token::TextOther},
        {"lquote", Token::TextOther},
        {"rquote", Token::TextOther},
        {"ldblquote", Token::TextOther},
        {"rdblquote", Token::TextOther},
        {"emspace", Token::TextOther},
        {"enspace", Token::TextOther},
        {"qmspace", Token::TextOther},
        {"zwj", Token::TextOther},
        {"zwnj", Token::TextOther},
    };
    return codes.value(word, Token::Other);
}

// textMap() turns these into a newline without a token, so a placeholder is never matched across
// one.
bool RtfDocument::isBreak(const Token &t)
{
    switch (t.code) {
    case Token::Par:
    case Token::Line:
    case Token::Cell:
    case Token::Row:
    case Token::Tab:
    case Token::Sect:
    case Token::Page:
    case Token::NestCell:
    case Token::NestRow:
        return true;
    default:
        return false;
    }
}

void RtfDocument::parse(const QByteArray &rtf)
{
    // A nested group starts as a copy of its parent, so hidden and uc pass inwards and end with
    // the closing brace. first holds until the group's first token that is neither a line end nor
    // an opening brace.
    struct Group
    {
        bool hidden = false;
        int uc = 1;
        bool first = false;
    };
    // This base entry is never popped, so groups.back() stays valid when the text has more closing
    // braces than opening ones.
    std::vector<Group> groups{Group{}};
    int pendingFallback = 0;
    const qsizetype n = rtf.size();
    m_tokens.reserve(size_t(n / 2) + 1024); // room for the rows and values a filler adds

    auto push = [&](Token t) {
        Group &g = groups.back();
        if (t.kind != Token::Newline && t.kind != Token::Open)
            g.first = false;
        t.hidden = t.hidden || g.hidden;
        m_tokens.push_back(std::move(t));
    };
    // A stand-in character after \u: counted down, marked, never text of its own.
    auto takeFallback = [&](Token &t) {
        if (pendingFallback > 0) {
            --pendingFallback;
            t.fallback = true;
        }
    };

    qsizetype i = 0;
    while (i < n) {
        const char c = rtf.at(i);
        Token t;
        if (c == '{') {
            t.kind = Token::Open;
            t.raw = "{";
            // The opening brace is pushed before its group exists, and the closing brace before
            // its group is popped. The brace that opens a hidden group is therefore not hidden
            // itself, while the one that closes it is.
            push(std::move(t));
            Group g = groups.back();
            g.first = true;
            groups.push_back(g);
            pendingFallback = 0;
            ++i;
        } else if (c == '}') {
            t.kind = Token::Close;
            t.raw = "}";
            push(std::move(t));
            if (groups.size() > 1)
                groups.pop_back();
            pendingFallback = 0;
            ++i;
        } else if (c == '\r' || c == '\n') {
            qsizetype j = i;
            while (j < n && (rtf.at(j) == '\r' || rtf.at(j) == '\n'))
                ++j;
            t.kind = Token::Newline;
            t.raw = rtf.mid(i, j - i);
            push(std::move(t));
            i = j;
        } else if (c == '\\' && i + 1 < n && isLetter(rtf.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && isLetter(rtf.at(j)))
                ++j;
            t.kind = Token::Word;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            const qsizetype digits = j;
            if (j < n && (rtf.at(j) == '-' || isDigit(rtf.at(j)))) {
                ++j;
                while (j < n && isDigit(rtf.at(j)))
                    ++j;
                t.hasParam = true;
                t.param = rtf.mid(digits, j - digits).toInt();
            }
            // One space after a word is its delimiter and goes into raw; a second one is text. A
            // \b followed by two spaces and x gives the word with one space, then a text token of
            // a space and x.
            if (j < n && rtf.at(j) == ' ')
                ++j;
            // The data after \bin may hold braces and backslashes, so it is taken by its length as
            // part of the word, cut at the end of the input.
            if (word == "bin" && t.hasParam && t.param > 0)
                j = std::min(n, j + t.param);
            t.raw = rtf.mid(i, j - i);
            t.code = wordCode(word);
            i = j;
            Group &g = groups.back();
            // Done before push(), which copies the group's flag to this token and clears first;
            // set later, the destination word itself would count as visible.
            if (g.first && isDestination(word))
                g.hidden = true;
            if (word == "bin")
                t.hidden = true;
            if (word == "ansicpg" && t.hasParam)
                m_codePage = t.param;
            if (word == "uc" && t.hasParam)
                g.uc = std::max(0, t.param);
            if (t.code == Token::U) {
                pendingFallback = g.uc;
            } else {
                takeFallback(t);
            }
            push(std::move(t));
        } else if (c == '\\' && i + 3 < n && rtf.at(i + 1) == '\'') {
            t.kind = Token::Hex;
            t.raw = rtf.mid(i, 4);
            bool ok = false;
            // The byte is kept as a number and becomes a character later through byteChar(),
            // because the code page table is built after the last token.
            t.param = rtf.mid(i + 2, 2).toInt(&ok, 16);
            i += 4;
            takeFallback(t);
            push(std::move(t));
        } else if (c == '\\' && i + 1 < n) {
            const char s = rtf.at(i + 1);
            if (s == '\r' || s == '\n') {
                t.kind = Token::Word; // a backslash before a line end is a paragraph mark
                t.code = Token::Par;
            } else {
                t.kind = Token::Symbol;
                // As the first thing in a group, \* hides itself and whatever follows it in that
                // group.
                if (s == '*' && groups.back().first)
                    groups.back().hidden = true;
            }
            t.raw = rtf.mid(i, 2);
            i += 2;
            if (t.kind == Token::Symbol && s != '*')
                takeFallback(t);
            push(std::move(t));
        } else {
            qsizetype j = i;
            while (j < n && rtf.at(j) != '{' && rtf.at(j) != '}' && rtf.at(j) != '\\' && rtf.at(j) != '\r' &&
                   rtf.at(j) != '\n')
                ++j;
            if (j == i)
                j = i + 1; // a lone backslash at the end
            if (pendingFallback > 0) {
                const qsizetype k = std::min<qsizetype>(j - i, pendingFallback);
                Token f;
                f.kind = Token::Text;
                f.raw = rtf.mid(i, k);
                f.fallback = true;
                pendingFallback -= int(k);
                push(std::move(f));
                i += k;
                if (i == j)
                    continue;
            }
            t.kind = Token::Text;
            t.raw = rtf.mid(i, j - i);
            push(std::move(t));
            i = j;
        }
    }

    // Decoding waits for the end of the input, since \ansicpg is met on the way. byteChar()
    // indexes the table by byte, so it must hold one character for each: an unknown code page, or
    // one that does not turn 256 bytes into 256 characters, falls back to Latin-1.
    QByteArray bytes(256, '\0');
    for (int b = 0; b < 256; ++b)
        bytes[b] = char(b);
    QStringDecoder decoder(QStringLiteral("windows-%1").arg(m_codePage).toLatin1().constData());
    m_byteChars = decoder.isValid() ? decoder.decode(bytes) : QString::fromLatin1(bytes);
    if (m_byteChars.size() != 256)
        m_byteChars = QString::fromLatin1(bytes);
    // The way back, for encode(). Bytes under 128 are left out because encode() writes ASCII
    // directly, and bytes that could not be decoded have no character to stand for.
    for (int b = 128; b < 256; ++b)
        if (m_byteChars.at(b) != QChar(QChar::ReplacementCharacter))
            m_byteOf.insert(m_byteChars.at(b), char(b));
    m_dirty = true;
}

QChar RtfDocument::byteChar(unsigned char b) const
{
    return m_byteChars.at(b);
}

QByteArray RtfDocument::toRtf() const
{
    QByteArray out;
    out.reserve(qsizetype(m_tokens.size()) * 6);
    bool needDelimiter = false;
    for (const Token &t : m_tokens) {
        if (t.kind == Token::Deleted)
            continue;
        const QByteArray bytes = t.kind == Token::Value ? encode(m_values[size_t(t.param)]) : t.raw;
        // An empty value leaves needDelimiter as it was, so the word before it is still checked
        // against the next bytes written.
        if (bytes.isEmpty())
            continue;
        const char first = bytes.at(0);
        // A word without its own space would swallow what follows: after \b, an x would make \bx,
        // a 5 would become its parameter, and a space would be taken as the delimiter. It is
        // decided here because deletions and values change which tokens are neighbours.
        if (needDelimiter && (isLetter(first) || isDigit(first) || first == '-' || first == ' '))
            out.append(' ');
        out.append(bytes);
        needDelimiter = t.kind == Token::Word && !t.raw.endsWith(' ');
    }
    return out;
}

// Backslashes and braces are escaped so that the text cannot open groups or words. A line end
// becomes \line (a CR LF pair just one), a tab \tab, and other characters below 0x20 are dropped.
QByteArray RtfDocument::encode(const QString &text) const
{
    const QHash<QChar, char> &bytes = m_byteOf;
    QByteArray out;
    out.reserve(text.size() * 2);
    bool unicode = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        const char16_t u = ch.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            out.append('\\').append(char(u));
        } else if (u == u'\r' || u == u'\n') {
            if (u == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
            out.append("\\line ");
        } else if (u == u'\t') {
            out.append("\\tab ");
        } else if (u < 0x20) {
            continue;
        } else if (u < 0x80) {
            out.append(char(u));
        } else {
            unicode = true;
            out.append("\\u").append(QByteArray::number(int(qint16(u))));
            const auto b = bytes.constFind(ch);
            if (b != bytes.constEnd()) {
                static const char hex[] = "0123456789abcdef";
                const auto v = static_cast<unsigned char>(*b);
                out.append("\\'").append(hex[v >> 4]).append(hex[v & 15]);
            } else {
                out.append('?');
            }
        }
    }
    if (unicode)
        return "{\\uc1 " + out + '}';
    return out;
}

// Nested cells and rows have codes of their own and are not counted here, so a nested table stays
// inside the outer cell that holds it. A row whose \row never comes is not recorded.
void RtfDocument::layout() const
{
    if (!m_dirty)
        return;
    m_tables.clear();
    bool inRow = false;
    bool tableOpen = false;
    // The first token a new row may claim: just past the last paragraph, section or page break
    // outside a row, or past the previous row. It keeps rows from overlapping.
    int boundary = 0;
    int lastPard = -1;
    Row current;
    const int n = int(m_tokens.size());
    for (int i = 0; i < n; ++i) {
        const Token &t = m_tokens[size_t(i)];
        if (t.kind != Token::Word || t.hidden)
            continue;
        const auto w = t.code;
        if (!inRow) {
            if (w == Token::Pard) {
                lastPard = i;
            } else if (w == Token::Par || w == Token::Sect || w == Token::Page) {
                // A break outside a row ends the table, so the next row found starts a new one.
                tableOpen = false;
                boundary = i + 1;
                lastPard = -1;
            } else if (w == Token::Trowd || w == Token::Intbl) {
                inRow = true;
                current = Row{};
                // When \intbl comes before any \trowd, the row begins at the \pard in front of it,
                // so that a copy of the row takes the paragraph's formatting along.
                current.start = (w == Token::Intbl && lastPard >= boundary) ? lastPard : i;
            }
            continue;
        }
        if (w == Token::Cell) {
            current.cells.push_back(i);
        } else if (w == Token::Row) {
            current.end = i + 1;
            // The range is made whole: groups it closes that opened before it, and groups it
            // opens that close after it, belong to the row.
            int depth = 0, lowest = 0;
            // depth ends as the balance of braces over the row, lowest as its deepest dip. For the
            // braces } { { the depth runs -1, 0, 1: lowest is -1, so one opening brace is sought
            // in front; taking it in raises depth to 2, so two closing braces are sought behind.
            for (int k = current.start; k < current.end; ++k) {
                const auto kind = m_tokens[size_t(k)].kind;
                depth += kind == Token::Open ? 1 : kind == Token::Close ? -1 : 0;
                lowest = std::min(lowest, depth);
            }
            // Going backwards, a closing brace raises need, because its own opening brace has to
            // be passed first. The walk stops at boundary even if need is not met.
            for (int need = -lowest; need > 0 && current.start > boundary;) {
                const auto kind = m_tokens[size_t(--current.start)].kind;
                need += kind == Token::Open ? -1 : kind == Token::Close ? 1 : 0;
                depth += kind == Token::Open ? 1 : kind == Token::Close ? -1 : 0;
            }
            while (depth > 0 && current.end < n) {
                const auto kind = m_tokens[size_t(current.end++)].kind;
                depth += kind == Token::Open ? 1 : kind == Token::Close ? -1 : 0;
            }
            if (!tableOpen)
                m_tables.emplace_back();
            m_tables.back().rows.push_back(current);
            tableOpen = true;
            inRow = false;
            boundary = current.end;
            lastPard = -1;
            // The loop's own step then goes on with the first token after the row, the new
            // boundary.
            i = current.end - 1;
        }
    }
    m_dirty = false;
}

int RtfDocument::tableCount() const
{
    layout();
    return int(m_tables.size());
}

int RtfDocument::rowCount(int table) const
{
    layout();
    if (table < 1 || table > int(m_tables.size()))
        throw RtfError(QStringLiteral("В документе нет таблицы %1").arg(table));
    return int(m_tables[size_t(table - 1)].rows.size());
}

// The reference points into m_tables, so it must not be used after the layout is rebuilt or a row
// is added.
const RtfDocument::Row &RtfDocument::row(int table, int row) const
{
    // This call also brings the layout up to date and refuses a bad table number, so the indexing
    // below needs no check of its own for the table.
    const int rows = rowCount(table);
    if (row < 1 || row > rows)
        throw RtfError(QStringLiteral("В таблице %1 нет строки %2").arg(table).arg(row));
    return m_tables[size_t(table - 1)].rows[size_t(row - 1)];
}

int RtfDocument::columnCount(int table, int r) const
{
    return int(row(table, r).cells.size());
}

std::pair<int, int> RtfDocument::cellRange(const Row &r, int column) const
{
    // cells holds the positions of the \cell words. With start 100 and cells at 104 and 108,
    // column 1 is tokens 100 to 103 and column 2 is 105 to 107; the \cell itself stays outside.
    // Column 1 thus includes the row's own definitions.
    const int begin = column == 1 ? r.start : r.cells[size_t(column - 2)] + 1;
    return {begin, r.cells[size_t(column - 1)]};
}

bool RtfDocument::isContent(const Token &t) const
{
    if (t.hidden)
        return false;
    switch (t.kind) {
    case Token::Text:
    case Token::Hex:
    case Token::Value:
        return true;
    case Token::Symbol:
        return t.raw != "\\*";
    case Token::Word:
        return t.fallback || t.code == Token::Par || t.code == Token::Line || t.code == Token::Tab ||
               t.code == Token::U || t.code == Token::TextOther;
    default:
        return false;
    }
}

void RtfDocument::setCell(int table, int r, int column, const QString &text)
{
    const Row &rw = row(table, r);
    if (column < 1 || column > int(rw.cells.size()))
        throw RtfError(QStringLiteral("В строке %1 таблицы %2 нет столбца %3").arg(r).arg(table).arg(column));
    const auto [begin, end] = cellRange(rw, column);
    int first = -1, count = 0;
    for (int i = begin; i < end; ++i) {
        if (!isContent(m_tokens[size_t(i)]))
            continue;
        if (first < 0)
            first = i;
        ++count;
    }
    Token value;
    value.kind = Token::Value;
    value.param = addValue(text);
    // A cell without content gets its value right before its \cell. This is the one case that adds
    // a token, so shift() moves the \cell and all positions behind it.
    if (first < 0) {
        m_tokens.insert(m_tokens.begin() + end, std::move(value));
        shift(end, 1);
        return;
    }
    // The first piece of the old text becomes the value, in the place its formatting applies.
    m_tokens[size_t(first)] = std::move(value);
    // Old content is marked rather than erased, so the positions in the layout still hold. Words
    // that only format are not content and stay.
    for (int i = first + 1; count > 1 && i < end; ++i)
        if (isContent(m_tokens[size_t(i)]))
            m_tokens[size_t(i)].kind = Token::Deleted;
}

void RtfDocument::addRow(int table)
{
    const int rows = rowCount(table);
    // A copy, because row() gives a reference into m_tables, whose rows this method extends at the
    // end.
    const Row last = row(table, rows);
    std::vector<Token> copy(m_tokens.begin() + last.start, m_tokens.begin() + last.end);
    // Takes a position in m_tokens to its place in the copy. This holds for a cell as long as
    // anchors have gone in only behind it.
    auto at = [&](int absolute) -> Token & { return copy[size_t(absolute - last.start)]; };

    // Cells from the last one back, so the anchors put in do not move the ranges still to do.
    for (int c = int(last.cells.size()); c >= 1; --c) {
        const auto [begin, end] = cellRange(last, c);
        // Character runs that hold text go with their text; what is left is the row's and
        // the paragraphs' formatting.
        for (int i = begin; i < end; ++i) {
            if (at(i).kind != Token::Open || at(i).hidden)
                continue;
            int depth = 0, close = -1;
            bool text = false, hidden = false;
            for (int k = i; k < end; ++k) {
                const Token &t = at(k);
                if (t.kind == Token::Open)
                    ++depth;
                else if (t.kind == Token::Close && --depth == 0) {
                    close = k;
                    break;
                }
                hidden = hidden || t.hidden;
                text = text || isContent(t);
            }
            // A group stays if it does not close within the cell, holds no text or has a hidden
            // part. Visible text left in such a group is deleted by the next loop. The tokens
            // inside must be asked, as the opening brace of a hidden group is not marked hidden.
            if (close < 0 || !text || hidden)
                continue;
            for (int k = i; k <= close; ++k)
                at(k).kind = Token::Deleted;
            i = close;
        }
        for (int i = begin; i < end; ++i)
            if (isContent(at(i)))
                at(i).kind = Token::Deleted;
        // An empty value writes nothing, but isContent() counts it, so a later setCell() on the
        // new row replaces it in place instead of inserting a token.
        Token anchor;
        anchor.kind = Token::Value;
        anchor.param = addValue({});
        copy.insert(copy.begin() + (end - last.start), std::move(anchor));
    }
    for (Token &t : copy)
        if (t.kind == Token::Word && t.code == Token::Trhdr)
            t.kind = Token::Deleted; // an appended row is a body row, never a repeated header
    m_tokens.insert(m_tokens.begin() + last.end, std::make_move_iterator(copy.begin()),
                    std::make_move_iterator(copy.end()));
    // The new row follows the last one in the same table: the layout is moved, not rebuilt.
    shift(last.end, int(copy.size()));
    // With the last row at 100 to 120 and its \cell words at 104 and 108, the new row starts at
    // 120 and has its cells at 125 and 130: one anchor stands before the first, two before the
    // second.
    Row added;
    added.start = last.end;
    added.end = last.end + int(copy.size());
    for (size_t c = 0; c < last.cells.size(); ++c)
        added.cells.push_back(last.end + (last.cells[c] - last.start) + int(c) + 1); // an anchor before each
    m_tables[size_t(table - 1)].rows.push_back(std::move(added));
}

int RtfDocument::addValue(const QString &text)
{
    m_values.push_back(text);
    return int(m_values.size() - 1);
}

// Corrects the layout after tokens were inserted at from. A row that starts at from moves, but one
// that ends there does not, since end is exclusive; otherwise the last row would swallow the row
// appended behind it. A stale layout is left alone, because layout() will rebuild it.
void RtfDocument::shift(int from, int by)
{
    if (m_dirty)
        return;
    for (Table &t : m_tables)
        for (Row &r : t.rows) {
            if (r.start >= from)
                r.start += by;
            if (r.end > from)
                r.end += by;
            for (int &c : r.cells)
                if (c >= from)
                    c += by;
        }
}

RtfDocument::TextMap RtfDocument::textMap() const
{
    TextMap map;
    map.text.reserve(qsizetype(m_tokens.size()));
    const int n = int(m_tokens.size());
    for (int i = 0; i < n; ++i) {
        const Token &t = m_tokens[size_t(i)];
        if (t.hidden || t.fallback)
            continue;
        switch (t.kind) {
        case Token::Text:
            for (int j = 0; j < t.raw.size(); ++j)
                map.add(byteChar(static_cast<unsigned char>(t.raw.at(j))), i, j);
            break;
        case Token::Hex:
            map.add(byteChar(static_cast<unsigned char>(t.param)), i);
            break;
        case Token::Value:
            // The mark keeps a value's text out of the search and stops a placeholder from
            // matching across it.
            map.add(QChar(kValueMark), -1);
            break;
        case Token::Symbol: {
            const char s = t.raw.at(1);
            if (s == '\\' || s == '{' || s == '}')
                map.add(QChar::fromLatin1(s), i);
            else if (s == '~')
                map.add(QChar(0xA0), i);
            else if (s == '_')
                map.add(QChar(u'-'), i);
            break;
        }
        case Token::Word:
            if (isBreak(t)) {
                map.add(QChar(u'\n'), -1);
            } else if (t.code == Token::U) {
                // Undoes the signed form: -4064 + 65536 = 61472, which is U+F020.
                const char16_t u = char16_t(t.param < 0 ? t.param + 65536 : t.param);
                // Only what the code page cannot hold comes this way; a letter of a
                // placeholder never does, so it is never matched.
                map.add(u < 0x80 ? QChar(kValueMark) : QChar(u), -1);
            }
            break;
        default:
            break;
        }
    }
    return map;
}

// Pairs are tried in the order given, ignoring case, and characters claimed by an earlier pair are
// closed to later ones, so a longer placeholder should come before one it contains. The text map
// is made once, so replacement text is not searched in the same call.
int RtfDocument::replaceAll(const std::vector<std::pair<QString, QString>> &replacements)
{
    const TextMap map = textMap();
    struct Match
    {
        qsizetype from, length;
        size_t value;
    };
    std::vector<Match> matches;
    std::vector<bool> claimed(size_t(map.text.size()), false);
    for (size_t p = 0; p < replacements.size(); ++p) {
        const QString &placeholder = replacements[p].first;
        if (placeholder.isEmpty())
            continue;
        for (qsizetype at = map.text.indexOf(placeholder, 0, Qt::CaseInsensitive); at >= 0;
             at = map.text.indexOf(placeholder, at, Qt::CaseInsensitive)) {
            const qsizetype len = placeholder.size();
            bool free = true;
            for (qsizetype k = at; k < at + len && free; ++k)
                free = !claimed[size_t(k)] && map.token[size_t(k)] >= 0;
            if (!free) {
                // A refused place moves the search on by one character, not by the whole length,
                // since a free match may overlap it.
                ++at;
                continue;
            }
            std::fill(claimed.begin() + at, claimed.begin() + at + len, true);
            matches.push_back({at, len, p});
            at += len;
        }
    }
    if (matches.empty())
        return 0;

    // One pass builds the new token stream: matched characters left out, each match's value
    // put where its first character stood (a text token split there).
    const qsizetype chars = map.text.size();
    const std::vector<bool> &dropped = claimed;
    std::vector<int> valueAt(size_t(chars), -1);
    // A match may span several tokens. Its value goes where its first character stood, and the
    // formatting words between the matched characters stay in the stream.
    for (const Match &m : matches)
        valueAt[size_t(m.from)] = addValue(replacements[m.value].second);
    auto valueToken = [](int param) {
        Token t;
        t.kind = Token::Value;
        t.param = param;
        return t;
    };
    std::vector<Token> out;
    out.reserve(m_tokens.size() + 2 * matches.size());
    qsizetype k = 0;
    for (int i = 0; i < int(m_tokens.size()); ++i) {
        // Characters without a token are stepped over, so k rests on the next character whose
        // token is i or a later one.
        while (k < chars && map.token[size_t(k)] < 0)
            ++k;
        if (k >= chars || map.token[size_t(k)] != i) {
            out.push_back(std::move(m_tokens[size_t(i)]));
            continue;
        }
        Token &t = m_tokens[size_t(i)];
        qsizetype end = k;
        bool touched = false;
        for (; end < chars && map.token[size_t(end)] == i; ++end)
            touched = touched || dropped[size_t(end)];
        if (!touched) {
            out.push_back(std::move(t));
            k = end;
            continue;
        }
        // A hex or symbol token holds one character, so it is kept or dropped whole.
        if (t.kind != Token::Text) {
            if (valueAt[size_t(k)] >= 0)
                out.push_back(valueToken(valueAt[size_t(k)]));
            if (!dropped[size_t(k)])
                out.push_back(std::move(t));
            ++k;
            continue;
        }
        // A copy, so that the pieces keep the token's flags. The text a<x>b with <x> matched comes
        // out as three tokens: a, the value and b.
        Token part = t;
        part.raw.clear();
        for (; k < chars && map.token[size_t(k)] == i; ++k) {
            if (valueAt[size_t(k)] >= 0) {
                if (!part.raw.isEmpty())
                    out.push_back(part);
                part.raw.clear();
                out.push_back(valueToken(valueAt[size_t(k)]));
            }
            if (!dropped[size_t(k)])
                part.raw.append(t.raw.at(map.offset[size_t(k)]));
        }
        if (!part.raw.isEmpty())
            out.push_back(std::move(part));
    }
    m_tokens = std::move(out);
    // Splitting and dropping tokens moves the positions, so the tables have to be found again.
    // With no match the method has returned earlier and the layout stays valid.
    m_dirty = true;
    return int(matches.size());
}

} // namespace quill::documents
