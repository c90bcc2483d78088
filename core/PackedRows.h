#pragma once

#include <QVariant>

#include <cstdint>
#include <vector>

namespace quill {

// The fetched rows of a dataset, packed: each row one record of its cells' bytes (a number in
// its own width, a text in UTF-16, a null as its type) behind a table of where each cell
// ends, the records of many rows in one buffer. A row costs what its values hold, not a
// QVariant per column; a cell is read back as the QVariant it was stored from. Values of
// other kinds are kept as they are, beside the records.
class PackedRows
{
public:
    explicit PackedRows(int columns = 0) : m_columns(columns) {}

    int columns() const { return m_columns; }
    int count() const { return m_count; }
    // Drops every row; columns, when given, is the number of cells a row has from now on.
    void clear(int columns = -1);
    // values: columns() cells.
    void append(const QVariant *values);
    void replace(int row, const QVariant *values);
    QVariant value(int row, int column) const;
    // The bytes the rows take (records, their places, the values kept aside).
    qint64 bytes() const;

private:
    static constexpr int kBlockRows = 512;
    struct Block
    {
        std::vector<char> data;
        std::vector<std::uint32_t> starts; // where each row's record begins in data
    };
    void pack(const QVariant *values, std::vector<char> &out);
    const char *record(int row) const;

    int m_columns = 0;
    int m_count = 0;
    std::vector<Block> m_blocks;
    std::vector<QVariant> m_aside;
    std::vector<char> m_scratch;
};

} // namespace quill
