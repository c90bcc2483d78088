#include "PackedRows.h"

#include "Statement.h"

#include <cstring>
#include <limits>

namespace quill {

namespace {

enum Tag : char
{
    kNull,   // + the type's id
    kInt,    // int
    kLong,   // qlonglong
    kDouble, // double
    kFloat,  // float
    kBool,   // one byte
    kText,   // UTF-16 code units; none: an empty, not a null, text
    kBytes,  // the bytes
    kStamp,  // RawTimestamp
    kAside,  // the index of a value kept as it is
};

using End = std::uint16_t; // where a cell ends in its record
constexpr std::size_t kMaxRecord = std::numeric_limits<End>::max();

template <class T> void put(std::vector<char> &out, const T &value)
{
    const std::size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(out.data() + at, &value, sizeof value);
}

template <class T> T get(const char *at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

void PackedRows::clear(int columns)
{
    if (columns >= 0)
        m_columns = columns;
    m_count = 0;
    m_blocks.clear();
    m_aside.clear();
}

void PackedRows::pack(const QVariant *values, std::vector<char> &out)
{
    out.assign(std::size_t(m_columns) * sizeof(End), 0);
    constexpr std::size_t kAsideCell = 1 + sizeof(std::uint32_t);
    const std::size_t limit = kMaxRecord - std::size_t(m_columns) * kAsideCell;
    for (int c = 0; c < m_columns; ++c) {
        const QVariant &v = values[c];
        const std::size_t start = out.size();
        const int type = v.typeId();
        if (!v.isValid() || v.isNull()) {
            out.push_back(kNull);
            put(out, qint32(type));
        } else if (type == QMetaType::Int) {
            out.push_back(kInt);
            put(out, v.toInt());
        } else if (type == QMetaType::LongLong) {
            out.push_back(kLong);
            put(out, v.toLongLong());
        } else if (type == QMetaType::Double) {
            out.push_back(kDouble);
            put(out, v.toDouble());
        } else if (type == QMetaType::Float) {
            out.push_back(kFloat);
            put(out, v.toFloat());
        } else if (type == QMetaType::Bool) {
            out.push_back(kBool);
            out.push_back(v.toBool() ? 1 : 0);
        } else if (type == QMetaType::QString) {
            const QString text = v.toString();
            out.push_back(kText);
            const std::size_t at = out.size();
            out.resize(at + std::size_t(text.size()) * sizeof(char16_t));
            std::memcpy(out.data() + at, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
        } else if (type == QMetaType::QByteArray) {
            const QByteArray bytes = v.toByteArray();
            out.push_back(kBytes);
            out.insert(out.end(), bytes.constData(), bytes.constData() + bytes.size());
        } else if (v.metaType() == QMetaType::fromType<RawTimestamp>()) {
            const RawTimestamp stamp = v.value<RawTimestamp>();
            out.push_back(kStamp);
            put(out, stamp.date);
            put(out, stamp.time);
        } else {
            out.push_back(kAside);
            put(out, std::uint32_t(m_aside.size()));
            m_aside.push_back(v);
        }
        // A cell that would make the record too long for its table goes aside; room is kept
        // for every cell to come to go aside too.
        if (out.size() > limit) {
            out.resize(start);
            out.push_back(kAside);
            put(out, std::uint32_t(m_aside.size()));
            m_aside.push_back(v);
        }
        const End end = End(out.size());
        std::memcpy(out.data() + std::size_t(c) * sizeof(End), &end, sizeof end);
    }
}

void PackedRows::append(const QVariant *values)
{
    if (m_count == int(m_blocks.size()) * kBlockRows) {
        // A block of rows takes about what the one before it took.
        const std::size_t previous = m_blocks.empty() ? 0 : m_blocks.back().data.size();
        m_blocks.emplace_back();
        m_blocks.back().starts.reserve(kBlockRows);
        m_blocks.back().data.reserve(previous + previous / 16);
    }
    Block &block = m_blocks.back();
    pack(values, m_scratch);
    block.starts.push_back(std::uint32_t(block.data.size()));
    block.data.insert(block.data.end(), m_scratch.begin(), m_scratch.end());
    ++m_count;
}

void PackedRows::replace(int row, const QVariant *values)
{
    // The new record goes at the block's end; the old one's bytes stay unused until the rows
    // are read anew.
    Block &block = m_blocks[std::size_t(row / kBlockRows)];
    pack(values, m_scratch);
    block.starts[std::size_t(row % kBlockRows)] = std::uint32_t(block.data.size());
    block.data.insert(block.data.end(), m_scratch.begin(), m_scratch.end());
}

const char *PackedRows::record(int row) const
{
    const Block &block = m_blocks[std::size_t(row / kBlockRows)];
    return block.data.data() + block.starts[std::size_t(row % kBlockRows)];
}

QVariant PackedRows::value(int row, int column) const
{
    const char *rec = record(row);
    const std::size_t begin = column == 0 ? std::size_t(m_columns) * sizeof(End)
                                          : get<End>(rec + std::size_t(column - 1) * sizeof(End));
    const std::size_t end = get<End>(rec + std::size_t(column) * sizeof(End));
    const char *cell = rec + begin;
    const char *payload = cell + 1;
    const std::size_t size = end - begin - 1;
    switch (Tag(*cell)) {
    case kNull: {
        const qint32 type = get<qint32>(payload);
        return type == QMetaType::UnknownType ? QVariant() : QVariant(QMetaType(type));
    }
    case kInt:
        return QVariant(get<int>(payload));
    case kLong:
        return QVariant(get<qlonglong>(payload));
    case kDouble:
        return QVariant(get<double>(payload));
    case kFloat:
        return QVariant(get<float>(payload));
    case kBool:
        return QVariant(*payload != 0);
    case kText: {
        if (size == 0)
            return QVariant(QStringLiteral(""));
        QString text(qsizetype(size / sizeof(char16_t)), Qt::Uninitialized);
        std::memcpy(text.data(), payload, size);
        return QVariant(text);
    }
    case kBytes:
        return QVariant(QByteArray(payload, qsizetype(size)));
    case kStamp:
        return QVariant::fromValue(
            RawTimestamp{get<qint32>(payload), get<quint32>(payload + sizeof(qint32))});
    case kAside:
        return m_aside[get<std::uint32_t>(payload)];
    }
    return {};
}

qint64 PackedRows::bytes() const
{
    qint64 total = qint64(m_aside.capacity() * sizeof(QVariant));
    for (const Block &b : m_blocks)
        total += qint64(b.data.capacity() + b.starts.capacity() * sizeof(std::uint32_t));
    return total;
}

} // namespace quill
