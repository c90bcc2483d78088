#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

namespace quill::cp1251 {

// The attachment speaks WIN1251: every text crosses the data layer through these two
// functions. Table-driven, because result sets of hundreds of thousands of rows are
// decoded here and a general codec costs more than the engine's fetch.

// Decodes CP1251 bytes; the one unassigned byte (0x98) becomes U+FFFD.
QString decode(const char *data, qsizetype size);
inline QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

// Encodes text; returns nothing when a character has no CP1251 form.
std::optional<QByteArray> encode(QStringView text);

// The first character of text that CP1251 cannot hold, or -1 when every one can.
qsizetype firstUnencodable(QStringView text);

} // namespace quill::cp1251
