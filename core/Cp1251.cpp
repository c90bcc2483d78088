/*
 * Converts between CP1251 bytes and UTF-16 text by table lookup, one byte to one code unit, so
 * output is always as long as input. A single table of the upper 128 bytes drives decoding
 * directly and is inverted into a 64K table that encoding and the search for an unencodable
 * character share, which keeps both directions in agreement.
 */
#include "Cp1251.h"

#include <array>

namespace quill::cp1251 {

namespace {

// Indexed by byte minus 0x80: byte 0xC0 is entry 64, U+0410.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410,
    0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D,
    0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427, 0x0428, 0x0429, 0x042A,
    0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444,
    0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

// Byte for a character: 0 means "none" (NUL itself is handled before the lookup).
struct EncodeTable
{
    std::array<unsigned char, 0x10000> bytes{};
    constexpr EncodeTable()
    {
        for (unsigned b = 0; b < 0x80; ++b)
            bytes[b] = static_cast<unsigned char>(b);
        // Skipping the placeholder leaves U+FFFD without a byte, so a decoded 0x98 is refused on
        // encoding instead of written back.
        for (unsigned i = 0; i < kUpperHalf.size(); ++i)
            if (kUpperHalf[i] != 0xFFFD)
                bytes[kUpperHalf[i]] = static_cast<unsigned char>(0x80 + i);
    }
};

const EncodeTable &encodeTable()
{
    static const EncodeTable table;
    return table;
}

} // namespace

QString decode(const char *data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    // Plain char may be signed; 0xC0 would then turn negative and index outside the table.
    const auto *src = reinterpret_cast<const unsigned char *>(data);
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char b = src[i];
        dst[i] = b < 0x80 ? char16_t(b) : kUpperHalf[b - 0x80];
    }
    return out;
}

// The position counts UTF-16 units. Surrogates have no entry, so a pair is reported at its first
// half.
qsizetype firstUnencodable(QStringView text)
{
    const auto &table = encodeTable();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c != 0 && table.bytes[c] == 0)
            return i;
    }
    return -1;
}

std::optional<QByteArray> encode(QStringView text)
{
    const auto &table = encodeTable();
    QByteArray out(text.size(), Qt::Uninitialized);
    char *dst = out.data();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const unsigned char b = table.bytes[c];
        // A zero entry means no byte exists, except for NUL, which encodes to 0 itself.
        if (b == 0 && c != 0)
            return std::nullopt;
        dst[i] = static_cast<char>(b);
    }
    return out;
}

} // namespace quill::cp1251
