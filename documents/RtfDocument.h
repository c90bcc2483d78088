#pragma once

#include "Error.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace quill::documents {

// A document that cannot be read, written or addressed; the message is Russian.
class RtfError : public quill::Error
{
public:
    explicit RtfError(const QString &message);
};

// An RTF document held as the stream of its tokens (group braces, control words and symbols,
// text), written back as read except where it was changed. What a document filler needs:
// the n-th table in document order, a row appended with the formatting of the table's last
// row, a cell written, every occurrence of a placeholder replaced.
//
// Text put in (cells, replacements) is kept as a value of its own: written as text, never as
// RTF (braces and backslashes escaped, line breaks as line breaks, characters outside the
// document's code page as Unicode), and never searched again, so a value that looks like a
// placeholder prints as it is.
//
// Tables are found among the body's rows (\trowd ... \row, \intbl paragraphs): rows that follow
// each other without a paragraph between them form one table. Destinations ({\* ...}, the font
// and colour tables, pictures, field instructions ...) are neither searched nor counted.
class RtfDocument
{
public:
    explicit RtfDocument(const QByteArray &rtf); // throws RtfError when it is not RTF
    static RtfDocument load(const QString &path);
    void save(const QString &path) const; // a new file in place of any old one; throws RtfError
    QByteArray toRtf() const;

    int tableCount() const;
    // Tables, rows and columns are counted from 1.
    int rowCount(int table) const;
    int columnCount(int table, int row) const;
    // Appends a row at the end of the table with the last row's formatting and empty cells.
    void addRow(int table);
    void setCell(int table, int row, int column, const QString &text);

    // Replaces every occurrence of each placeholder, without regard to letter case, also where
    // formatting runs split it; the pairs are applied in order. Returns the occurrences replaced.
    int replaceAll(const std::vector<std::pair<QString, QString>> &replacements);
    int replaceAll(const QString &placeholder, const QString &value)
    {
        return replaceAll({{placeholder, value}});
    }

private:
    struct Token
    {
        enum Kind : std::uint8_t
        {
            Open,
            Close,
            Word,    // \name or \nameN; code tells the words we look at, param holds N
            Symbol,  // \x
            Hex,     // \'hh; param holds the byte
            Text,    // plain bytes
            Newline, // CR/LF of the file, not part of the text
            Value,   // text we put in; raw is empty, value holds it
            Deleted,
        };
        // The words the layout and the text look at, known when the token is read.
        enum Code : std::uint8_t
        {
            Other,
            Par,
            Pard,
            Sect,
            Page,
            Trowd,
            Intbl,
            Cell,
            Row,
            Line,
            Tab,
            U,
            Trhdr,
            NestCell,
            NestRow,
            TextOther, // \emdash, \bullet, quotes, spaces: text of a cell
        };
        Kind kind = Text;
        Code code = Other;
        bool hidden = false;   // inside a destination: not text, not structure
        bool fallback = false; // the stand-in characters after a \u
        bool hasParam = false;
        int param = 0;
        QByteArray raw; // as written; a value's text is m_values[param]
    };
    struct Row
    {
        int start = 0, end = 0; // token range [start, end)
        std::vector<int> cells; // index of each \cell token
    };
    struct Table
    {
        std::vector<Row> rows;
    };
    struct TextMap; // visible characters and where they come from

    static Token::Code wordCode(const QByteArray &word);
    static bool isBreak(const Token &t);
    void parse(const QByteArray &rtf);
    void layout() const;
    // Moves the cached layout over tokens inserted at from: rows starting there or later,
    // row ends and cells after it.
    void shift(int from, int by);
    const Row &row(int table, int row) const;
    std::pair<int, int> cellRange(const Row &r, int column) const;
    bool isContent(const Token &t) const;
    TextMap textMap() const;
    QByteArray encode(const QString &text) const;
    QChar byteChar(unsigned char b) const;

    int addValue(const QString &text);

    std::vector<Token> m_tokens;
    std::vector<QString> m_values; // the text of each value token
    int m_codePage = 1252;
    QString m_byteChars;         // the code page's character of each byte
    QHash<QChar, char> m_byteOf; // and back, for the characters above ASCII
    mutable std::vector<Table> m_tables;
    mutable bool m_dirty = true;
};

} // namespace quill::documents
