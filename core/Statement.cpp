/*
 * Runs one SQL statement on the Firebird engine and converts between QVariant and the engine's
 * message buffers. Preparing stores the handles, the column descriptions and the offsets of values
 * in the buffers; execute and open first renew these if the database has moved to another
 * attachment. Parameters pass through bind, which encodes and sizes texts, and bindValue, which
 * writes the input buffer. Rows come back through the output buffer, which readColumn decodes
 * right after a fetch or an execution. The current transaction in m_tra must be set before
 * binding, because blobs are created and read in it.
 */
#include "Statement.h"

#include "Cp1251.h"
#include "Database.h"

#include <QDateTime>
#include <QTimeZone>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace quill {

using namespace Firebird;

namespace {

// The character set id of raw bytes: such columns become QByteArray and are neither decoded nor
// stripped of blanks.
constexpr unsigned kCharSetOctets = 1;
// The longest text parameter in bytes; with the two-byte length in front of it a value takes
// 32767.
constexpr unsigned kMaxVarchar = 32765;

// A null pointer gives a null QString instead of reaching strlen.
QString columnText(const char *s)
{
    return s ? cp1251::decode(s, qsizetype(std::strlen(s))) : QString();
}

// Copies the metadata into plain Column values, so that binding and reading need no engine call to
// learn a type. Serves parameters and result columns alike.
QList<Column> describe(IMessageMetadata *meta, fb::Status &st)
{
    QList<Column> out;
    const unsigned count = meta->getCount(st.get());
    out.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        Column c;
        c.name = columnText(meta->getAlias(st.get(), i));
        c.field = columnText(meta->getField(st.get(), i));
        c.relation = columnText(meta->getRelation(st.get(), i));
        // The lowest bit of the engine's type code only says that the value may be null. Clearing
        // it turns 449 into 448, SQL_VARYING, which the switches on sqlType compare with.
        c.sqlType = meta->getType(st.get(), i) & ~1u;
        c.subType = meta->getSubType(st.get(), i);
        c.scale = meta->getScale(st.get(), i);
        c.length = meta->getLength(st.get(), i);
        c.charSet = meta->getCharSet(st.get(), i);
        c.nullable = meta->isNullable(st.get(), i);
        out.append(c);
    }
    return out;
}

// Decodes straight into the variant's own string: no temporary, no reference-count traffic.
QVariant textVariant(const char *s, qsizetype len)
{
    QVariant v(QMetaType::fromType<QString>());
    *static_cast<QString *>(v.data()) = cp1251::decode(s, len);
    return v;
}

// Goes through the shortest decimal text of the float, so that 0.1f becomes 0.1; a plain
// conversion would give 0.10000000149011612.
double shortestDouble(float f)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, f);
    double d = f;
    std::from_chars(buf, res.ptr, d);
    return d;
}

// A number as the caller gave it, for a refusal: text as typed, a double in its shortest form.
QString givenNumber(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<double>() || v.metaType() == QMetaType::fromType<float>())
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.toString().trimmed();
}

// Callers pass the negated scale of a column: scale -2 asks for pow10(2), which is 100. The table
// covers 0 to 18 without calling std::pow; other exponents are computed.
double pow10(int n)
{
    static const double table[] = {1,    10,   100,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                                   1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
    return n >= 0 && n < int(std::size(table)) ? table[n] : std::pow(10.0, n);
}

// The engine counts time in units of 1/10000 second, hence the factor 10: 250 ms become 2500. Date
// and time go as they read in dt; its time zone is not sent.
ISC_TIMESTAMP encodeTimestamp(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    ISC_TIMESTAMP ts;
    ts.timestamp_date = fb::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
    ts.timestamp_time = fb::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                               unsigned(t.msec()) * 10);
    return ts;
}

// The inverse of encodeTimestamp. The fraction is cut to whole milliseconds: 1239 units give 123
// ms.
QDateTime decodeTimestamp(const ISC_TIMESTAMP &ts)
{
    unsigned y, mo, d, h, mi, s, frac;
    fb::util()->decodeDate(ts.timestamp_date, &y, &mo, &d);
    fb::util()->decodeTime(ts.timestamp_time, &h, &mi, &s, &frac);
    return QDateTime(QDate(int(y), int(mo), int(d)), QTime(int(h), int(mi), int(s), int(frac / 10)));
}

} // namespace

// The second half of a fetch with rawTimestamps: the calendar arithmetic is done here, for the
// values somebody really looks at, and needs no Statement.
QDateTime RawTimestamp::toDateTime() const
{
    ISC_TIMESTAMP ts;
    ts.timestamp_date = date;
    ts.timestamp_time = time;
    return decodeTimestamp(ts);
}

// The type readColumn produces for a column, and the type of the null it returns. A type changed
// in one of the two switches has to be changed in the other.
QMetaType Column::metaType() const
{
    switch (sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
        // A scaled integer is a decimal number: 12345 with scale -2 stands for 123.45, which no
        // integer type can hold.
        return scale ? QMetaType::fromType<double>() : QMetaType::fromType<int>();
    case SQL_INT64:
        return scale ? QMetaType::fromType<double>() : QMetaType::fromType<qlonglong>();
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return QMetaType::fromType<double>();
    case SQL_TEXT:
    case SQL_VARYING:
        return charSet == kCharSetOctets ? QMetaType::fromType<QByteArray>() : QMetaType::fromType<QString>();
    case SQL_BLOB:
        return subType == 1 ? QMetaType::fromType<QString>() : QMetaType::fromType<QByteArray>();
    case SQL_TIMESTAMP:
        return QMetaType::fromType<QDateTime>();
    case SQL_TYPE_DATE:
        return QMetaType::fromType<QDate>();
    case SQL_TYPE_TIME:
        return QMetaType::fromType<QTime>();
    case SQL_BOOLEAN:
        return QMetaType::fromType<bool>();
    default:
        return QMetaType::fromType<QString>();
    }
}

bool Column::isText() const
{
    return (sqlType == SQL_TEXT || sqlType == SQL_VARYING) && charSet != kCharSetOctets;
}

// Judges by how the value is stored. A NUMERIC kept as a scaled integer is not a float here,
// though metaType() gives double for it.
bool Column::isFloat() const
{
    return sqlType == SQL_FLOAT || sqlType == SQL_DOUBLE || sqlType == SQL_D_FLOAT;
}

// Prepares at once, so an error in the SQL shows at construction. The observer keeps this, so the
// object must stay at the address where it was built.
Statement::Statement(Database &db, const QString &sql) : m_db(db), m_sql(sql), m_status(sql)
{
    // An error of a stale handle says nothing about the attachment of now.
    m_status.setObserver([this](DbError &error) {
        if (!isStale())
            m_db.noteError(error);
    });
    prepare();
}

// Handles live and die with the attachment they came from; a changed generation means that
// attachment is no longer the current one.
bool Statement::isStale() const
{
    return m_generation != m_db.generation();
}

// Also prepares again when an earlier attempt failed and left m_stmt null. Only execute and open
// call this: they start a new run, whereas fetch would lose its place in the rows.
void Statement::renewIfStale()
{
    if (!isStale() && m_stmt)
        return;
    // The handles belong to an attachment that is gone: let go of them, telling nobody.
    m_cursorOnWriter = false;
    // The transaction belonged to the old attachment too; the next run sets a new one.
    m_tra = nullptr;
    m_cursor.reset();
    m_inMeta.reset();
    m_outMeta.reset();
    m_stmt.reset();
    prepare();
}

// prepareHandles stores the new generation before the engine has accepted the statement, so after
// a failure isStale() may be false. The null m_stmt is then what makes renewIfStale try again.
void Statement::prepare()
{
    try {
        prepareHandles();
    } catch (...) {
        m_stmt.reset(); // half prepared is not prepared: the next run starts again
        throw;
    }
}

// Fills everything a run relies on: the handle, the type, both descriptions, and the buffers with
// their offsets. The SQL is encoded first, so a character outside CP1251 is refused before the
// engine is called.
void Statement::prepareHandles()
{
    const QString &sql = m_sql;
    const auto encoded = cp1251::encode(sql);
    if (!encoded)
        throw Database::encodingError(sql, cp1251::firstUnencodable(sql), sql);

    IAttachment *att = m_db.attachment();
    // Read after attachment(): should that call change the generation, the number kept is the one
    // that belongs to att.
    m_generation = m_db.generation();
    // The read transaction is enough for preparing, even for a statement that will later run in
    // the writer. Fetching the metadata along with it saves the calls below separate round trips.
    m_stmt.reset(att->prepare(m_status.get(), m_db.readTransaction(), unsigned(encoded->size()),
                              encoded->constData(), Database::kDialect,
                              IStatement::PREPARE_PREFETCH_METADATA));
    m_type = m_stmt->getType(m_status.get());

    fb::Ref<IMessageMetadata> in(m_stmt->getInputMetadata(m_status.get()));
    m_params = describe(in.get(), m_status);
    // Starts at the declared lengths; bind may raise an entry, and only preparing again brings it
    // back.
    m_inLength.assign(size_t(m_params.size()), 0);
    for (qsizetype i = 0; i < m_params.size(); ++i)
        m_inLength[i] = m_params[i].length;

    m_outMeta.reset(m_stmt->getOutputMetadata(m_status.get()));
    m_columns = describe(m_outMeta.get(), m_status);
    const unsigned outCount = unsigned(m_columns.size());
    // Room for a single row: each fetch overwrites the row before it.
    m_outBuf.assign(m_outMeta->getMessageLength(m_status.get()), 0);
    m_outOffset.resize(outCount);
    m_outNullOffset.resize(outCount);
    for (unsigned i = 0; i < outCount; ++i) {
        m_outOffset[i] = m_outMeta->getOffset(m_status.get(), i);
        m_outNullOffset[i] = m_outMeta->getNullOffset(m_status.get(), i);
    }
    rebuildInput();
}

Statement::~Statement()
{
    // Release only: nothing is committed or rolled back here.
    m_cursor.reset();
    // Comes after the cursor was dropped, so the database is told of a cursor that no longer
    // exists.
    cursorGone();
    m_stmt.reset();
}

// True for statements read through a cursor. One that hands back a single row directly, such as
// INSERT ... RETURNING, is not among them; execute reads its row without a cursor.
bool Statement::isSelect() const
{
    return m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd;
}

// Goes by the type the engine gave the prepared statement, so comments, case and spelling in the
// SQL text play no part.
bool Statement::controlsTransaction() const
{
    switch (m_type) {
    case isc_info_sql_stmt_start_trans:
    case isc_info_sql_stmt_commit:
    case isc_info_sql_stmt_rollback:
    case isc_info_sql_stmt_savepoint:
        return true;
    default:
        return false;
    }
}

// Derives the message layout from m_inLength; called after preparing and by bind when a text has
// outgrown its place. It clears the buffer and may move the offsets, so it must run before values
// are written, not between them.
void Statement::rebuildInput()
{
    // Text parameters travel as VARCHAR whatever their declared type, so that the engine
    // applies its own conversion and length checks (its truncation error reaches the user).
    fb::Ref<IMessageMetadata> declared(m_stmt->getInputMetadata(m_status.get()));
    fb::Ref<IMetadataBuilder> builder(declared->getBuilder(m_status.get()));
    for (qsizetype i = 0; i < m_params.size(); ++i) {
        const Column &p = m_params[i];
        if (p.sqlType == SQL_TEXT || p.sqlType == SQL_VARYING) {
            // The added 1 marks the parameter as nullable, so that its null flag counts.
            builder->setType(m_status.get(), unsigned(i), SQL_VARYING + 1);
            builder->setLength(m_status.get(), unsigned(i), m_inLength[i]);
        }
    }
    m_inMeta.reset(builder->getMetadata(m_status.get()));
    const unsigned count = unsigned(m_params.size());
    m_inBuf.assign(m_inMeta->getMessageLength(m_status.get()), 0);
    m_inOffset.resize(count);
    m_inNullOffset.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        m_inOffset[i] = m_inMeta->getOffset(m_status.get(), i);
        m_inNullOffset[i] = m_inMeta->getNullOffset(m_status.get(), i);
    }
}

// Does not return: the callers go on as if the value were good. index counts from 0 and is stored
// so in the error, while the message counts from 1.
void Statement::failBinding(int index, const QString &why) const
{
    DbError error(DbError::Kind::Usage,
                  QStringLiteral("Недопустимое значение параметра %1: %2").arg(index + 1).arg(why), m_sql);
    error.setParameterIndex(index);
    throw error;
}

void Statement::failOutOfRange(int index, const QVariant &given) const
{
    failBinding(index, QStringLiteral("число %1 вне допустимого диапазона").arg(givenNumber(given)));
}

// Works in two passes: the first turns texts and blob contents into bytes, the second writes the
// buffer and creates the blobs. Callers set m_tra beforehand, because the blobs are created in
// that transaction.
void Statement::bind(const QVariantList &params)
{
    if (params.size() != m_params.size())
        throw DbError(DbError::Kind::Usage,
                      QStringLiteral("Неверное число параметров: ожидается %1, передано %2")
                          .arg(m_params.size())
                          .arg(params.size()),
                      m_sql);

    // Texts first: a text that cannot be sent refuses the whole call before any blob is
    // created or anything reaches the engine; then the buffer is sized once for all of them.
    std::vector<QByteArray> texts(size_t(params.size()));
    // Set when a text no longer fits; the layout is then rebuilt once after the loop, however many
    // texts grew.
    bool grown = false;
    for (qsizetype i = 0; i < params.size(); ++i) {
        const Column &p = m_params[i];
        const QVariant &v = params[i];
        const bool text = p.sqlType == SQL_TEXT || p.sqlType == SQL_VARYING;
        // Nulls and the other types keep an empty entry in texts; bindValue converts those from
        // the variant itself.
        if (v.isNull() || !(text || p.sqlType == SQL_BLOB))
            continue;
        // The order of the tests decides the form. A QByteArray goes byte for byte, even into a
        // text parameter, and a binary blob given as a QString gets its UTF-8 bytes. Numbers and
        // date-times have fixed forms that do not depend on the locale; what is left is encoded as
        // CP1251.
        QByteArray bytes;
        if (v.metaType() == QMetaType::fromType<QByteArray>())
            bytes = v.toByteArray();
        else if (p.sqlType == SQL_BLOB && p.subType != 1)
            bytes = v.toByteArray();
        else if (v.metaType() == QMetaType::fromType<double>() ||
                 v.metaType() == QMetaType::fromType<float>())
            bytes = QByteArray::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        else if (v.metaType() == QMetaType::fromType<QDateTime>())
            bytes = v.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")).toLatin1();
        else {
            const QString s = v.toString();
            auto encoded = cp1251::encode(s);
            if (!encoded) {
                DbError error = Database::encodingError(s, cp1251::firstUnencodable(s), m_sql);
                error.setParameterIndex(int(i));
                throw error;
            }
            bytes = std::move(*encoded);
        }
        // Lengths are compared in bytes of the encoded text. Blobs are exempt, since their
        // contents do not travel in the message.
        if (text && unsigned(bytes.size()) > m_inLength[i]) {
            if (bytes.size() > qsizetype(kMaxVarchar))
                failBinding(int(i), QStringLiteral("текст длиннее %1 символов").arg(kMaxVarchar));
            // At least doubles, so that slowly growing texts do not rebuild the layout on each
            // run: a place of 10 bytes becomes 20 for a text of 12 and 25 for one of 25. The
            // declared length may be exceeded here on purpose; the engine judges that itself.
            m_inLength[i] = std::min<unsigned>(kMaxVarchar,
                                               std::max<unsigned>(unsigned(bytes.size()), m_inLength[i] * 2));
            grown = true;
        }
        texts[size_t(i)] = std::move(bytes);
    }
    if (grown)
        rebuildInput();

    for (qsizetype i = 0; i < params.size(); ++i)
        bindValue(int(i), params[i], texts[size_t(i)]);
}

// Writes one value and its null flag into the input buffer at the offsets of the present layout.
// bytes is used for text and blobs only; the other types are converted from v. The buffer is plain
// bytes, so values are copied in with memcpy instead of being assigned through a cast pointer.
void Statement::bindValue(int index, const QVariant &v, const QByteArray &bytes)
{
    const Column &p = m_params[index];
    unsigned char *data = m_inBuf.data() + m_inOffset[index];
    auto *nullFlag = reinterpret_cast<short *>(m_inBuf.data() + m_inNullOffset[index]);
    if (v.isNull()) {
        *nullFlag = -1;
        // The old data may stay in place: with the flag at -1 the engine does not look at it.
        return;
    }
    *nullFlag = 0;

    // Accepts a decimal comma: "12,5" is read as 12.5. Thousands separators are not understood:
    // "1,234.5" turns into "1.234.5" and is refused. Whatever it returns is finite.
    auto toNumber = [&]() -> double {
        bool ok = false;
        double d = 0;
        if (v.metaType() == QMetaType::fromType<QString>()) {
            QString s = v.toString().trimmed();
            s.replace(u',', u'.');
            d = s.toDouble(&ok);
        } else if (v.metaType() == QMetaType::fromType<bool>()) {
            d = v.toBool() ? 1 : 0;
            ok = true;
        } else {
            d = v.toDouble(&ok);
        }
        if (!ok && std::isinf(d) && v.metaType() == QMetaType::fromType<QString>())
            failOutOfRange(index, v); // a well-formed number too big for any type
        if (!ok || std::isnan(d))
            failBinding(index, QStringLiteral("«%1» не является числом").arg(v.toString()));
        // An infinite double converts with ok set, so the test above does not catch it.
        if (std::isinf(d))
            failBinding(index, QStringLiteral("«%1» не является конечным числом").arg(givenNumber(v)));
        return d;
    };

    switch (p.sqlType) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        // Integers take one of two ways: exactly, when the column has no scale and the value is an
        // integer or whole text, or else through a double.
        qint64 n = 0;
        bool exact = false;
        if (p.scale == 0 &&
            (v.metaType() == QMetaType::fromType<int>() || v.metaType() == QMetaType::fromType<qlonglong>() ||
             v.metaType() == QMetaType::fromType<uint>())) {
            n = v.toLongLong();
            exact = true;
        } else if (p.scale == 0 && v.metaType() == QMetaType::fromType<QString>()) {
            // Whole numbers in text keep every digit (a double holds only 53 bits).
            n = v.toString().trimmed().toLongLong(&exact);
        }
        // Reached by scaled columns, doubles, bools and text such as "12,0". Rounding removes the
        // binary error: with scale -2, 0.29 * 100 comes out just below 29 and would be cut to 28.
        if (!exact) {
            const double scaled = std::round(toNumber() * pow10(-p.scale));
            // 2^63 is exact in a double; anything from there on has no 64-bit form.
            if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
                failOutOfRange(index, v);
            n = qint64(scaled);
        }
        // The limits apply to the scaled integer. With scale -2 a SQL_SHORT holds at most 327.67;
        // the value 400 becomes 40000 and is refused.
        if (p.sqlType == SQL_SHORT) {
            if (n < INT16_MIN || n > INT16_MAX)
                failOutOfRange(index, v);
            const qint16 x = qint16(n);
            std::memcpy(data, &x, sizeof x);
        } else if (p.sqlType == SQL_LONG) {
            if (n < INT32_MIN || n > INT32_MAX)
                failOutOfRange(index, v);
            const qint32 x = qint32(n);
            std::memcpy(data, &x, sizeof x);
        } else {
            std::memcpy(data, &n, sizeof n);
        }
        break;
    }
    case SQL_FLOAT: {
        const double d = toNumber();
        // Tested before the conversion, because converting a double beyond the range of float is
        // undefined.
        if (std::fabs(d) > double(std::numeric_limits<float>::max()))
            failOutOfRange(index, v);
        const float f = float(d);
        std::memcpy(data, &f, sizeof f);
        break;
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        const double d = toNumber();
        std::memcpy(data, &d, sizeof d);
        break;
    }
    case SQL_TEXT:
    case SQL_VARYING: {
        // The VARCHAR layout: a two-byte length, then the bytes without a terminator. SQL_TEXT
        // shares it because rebuildInput declares both as SQL_VARYING. bind has kept the size
        // within m_inLength, so it fits the place and the 16 bits.
        const auto len = quint16(bytes.size());
        std::memcpy(data, &len, sizeof len);
        std::memcpy(data + sizeof len, bytes.constData(), size_t(len));
        break;
    }
    case SQL_TIMESTAMP: {
        QDateTime dt;
        if (v.metaType() == QMetaType::fromType<QDateTime>())
            dt = v.toDateTime();
        else if (v.metaType() == QMetaType::fromType<QDate>())
            dt = v.toDate().startOfDay();
        else if (v.metaType() == QMetaType::fromType<QString>()) {
            const QString s = v.toString().trimmed();
            // A format must match the whole text, so "05.03.2024 10:15" fails the first and is
            // taken by the second. Formats without a time give midnight.
            for (const auto *fmt : {"dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "dd.MM.yyyy",
                                    "yyyy-MM-dd hh:mm:ss", "yyyy-MM-ddThh:mm:ss", "yyyy-MM-dd"}) {
                dt = QDateTime::fromString(s, QString::fromLatin1(fmt));
                if (dt.isValid())
                    break;
            }
        } else
            dt = v.toDateTime();
        if (!dt.isValid())
            failBinding(index, QStringLiteral("«%1» не является датой").arg(v.toString()));
        const ISC_TIMESTAMP ts = encodeTimestamp(dt);
        std::memcpy(data, &ts, sizeof ts);
        break;
    }
    case SQL_TYPE_DATE: {
        // Text goes through QVariant's own conversion, which reads ISO dates such as 2024-03-05.
        const QDate d = v.toDate();
        if (!d.isValid())
            failBinding(index, QStringLiteral("«%1» не является датой").arg(v.toString()));
        const ISC_DATE x = fb::util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
        std::memcpy(data, &x, sizeof x);
        break;
    }
    case SQL_TYPE_TIME: {
        const QTime t = v.toTime();
        if (!t.isValid())
            failBinding(index, QStringLiteral("«%1» не является временем").arg(v.toString()));
        // Milliseconds times 10, as in encodeTimestamp.
        const ISC_TIME x = fb::util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()),
                                                  unsigned(t.second()), unsigned(t.msec()) * 10);
        std::memcpy(data, &x, sizeof x);
        break;
    }
    case SQL_NULL:
        // "? IS NULL": only the indicator travels.
        break;
    case SQL_BOOLEAN: {
        const unsigned char b = v.toBool() ? 1 : 0;
        std::memcpy(data, &b, 1);
        break;
    }
    case SQL_BLOB: {
        // The engine fills this in when the blob is created. The id, not the contents, is the
        // value of the parameter.
        ISC_QUAD id;
        fb::Ref<IBlob> blob(m_db.attachment()->createBlob(m_status.get(), m_tra, &id, 0, nullptr));
        // Written in pieces of at most 32768 bytes: 70000 bytes go as 32768, 32768 and 4464. Empty
        // contents write no piece and give an empty blob, which is not null.
        for (qsizetype pos = 0; pos < bytes.size();) {
            const unsigned chunk = unsigned(std::min<qsizetype>(bytes.size() - pos, 32768));
            blob->putSegment(m_status.get(), chunk, bytes.constData() + pos);
            pos += chunk;
        }
        fb::finish(
            blob, m_status, [](IBlob *b, fb::CheckedStatus *s) { b->close(s); }, m_sql);
        std::memcpy(data, &id, sizeof id);
        break;
    }
    default:
        failBinding(index, QStringLiteral("тип %1 не поддерживается").arg(p.sqlType));
    }
}

// For one-off runs: a select yields its first row and its cursor is closed, anything else runs in
// the database's transaction(). An empty list means either that a select found no row or that the
// statement has no result columns.
QVariantList Statement::execute(const QVariantList &params)
{
    renewIfStale();
    // A cursor left open by an earlier run uses the same output buffer and m_tra, so it has to go
    // first.
    if (m_cursor)
        close();
    if (isSelect()) {
        open(params);
        QVariantList row(m_columns.size());
        const bool found = fetch(row.data());
        close();
        return found ? row : QVariantList{};
    }
    ITransaction *tra = m_db.transaction();
    m_tra = tra;
    bind(params);
    if (m_columns.isEmpty()) {
        m_stmt->execute(m_status.get(), tra, m_inMeta.get(), m_inBuf.data(), nullptr, nullptr);
        return {};
    }
    // The single result row lands in m_outBuf directly and is decoded just as a fetched one.
    m_stmt->execute(m_status.get(), tra, m_inMeta.get(), m_inBuf.data(), m_outMeta.get(), m_outBuf.data());
    QVariantList row;
    row.reserve(m_columns.size());
    for (int i = 0; i < int(m_columns.size()); ++i)
        row.append(readColumn(i));
    return row;
}

// Starts a run whose rows fetch then delivers one by one. A cursor still open is closed first, so
// a Statement has at most one.
void Statement::open(const QVariantList &params)
{
    renewIfStale();
    if (m_cursor)
        close();
    // A plain select reads; anything else (a select for update, a procedure opened as a
    // cursor) runs in the writer.
    const bool reads = m_type == isc_info_sql_stmt_select;
    ITransaction *tra = reads ? m_db.readTransaction() : m_db.transaction();
    m_tra = tra;
    bind(params);
    m_cursor.reset(
        m_stmt->openCursor(m_status.get(), tra, m_inMeta.get(), m_inBuf.data(), m_outMeta.get(), 0));
    // Told only once the cursor exists: if opening throws, there is nothing to take back. The
    // answer is kept so that cursorGone calls cursorClosed just for a cursor this call answered
    // true for.
    m_cursorOnWriter = m_db.cursorOpened(tra);
}

// Called wherever the cursor is dropped. The flag is cleared before the database is told, so a
// second call for the same cursor does nothing.
void Statement::cursorGone() noexcept
{
    if (m_cursorOnWriter) {
        m_cursorOnWriter = false;
        // The writer of an earlier attachment is gone with it; its pointer may be taken by now.
        if (!isStale())
            m_db.cursorClosed(m_tra);
    }
}

// row must have room for one QVariant per result column. Returns false without a cursor and after
// the last row, where it also closes the cursor. With rawTimestamps, timestamps come as
// RawTimestamp and are decoded later on demand.
bool Statement::fetch(QVariant *row, bool rawTimestamps)
{
    if (!m_cursor)
        return false;
    // Running the statement again would start from the first row and mix two sets of data, so the
    // reader is told to begin anew.
    if (isStale()) {
        m_cursor.reset();
        cursorGone();
        throw DbError(DbError::Kind::Disconnected,
                      QStringLiteral("Связь с сервером базы данных прерывалась, и список нельзя дочитать: "
                                     "обновите его."),
                      m_sql);
    }
    // A failed fetch ends the cursor: nothing more can be read from it.
    const int rc = m_cursor->fetchNext(m_status.unchecked(), m_outBuf.data());
    // The unchecked status does not throw by itself, which leaves time to drop the cursor and tell
    // the database before the error goes out.
    if (m_status.failed()) {
        DbError error = m_status.takeError();
        m_cursor.reset();
        cursorGone();
        throw error;
    }
    if (rc == IStatus::RESULT_NO_DATA) {
        close();
        return false;
    }
    const int n = int(m_columns.size());
    for (int i = 0; i < n; ++i)
        row[i] = readColumn(i, rawTimestamps);
    return true;
}

// Does nothing without a cursor. For a stale one the engine is not asked to close anything, and an
// error on closing is swallowed, so that a new run can follow.
void Statement::close()
{
    if (!m_cursor)
        return;
    if (isStale()) {
        m_cursor.reset();
        cursorGone();
        return;
    }
    // A successful close also releases the interface, so the reference is then given up without
    // releasing it again. After a failed one it is still held, and reset() drops it.
    m_cursor->close(m_status.unchecked());
    if (m_status.failed()) {
        // The cursor could not be closed cleanly (its transaction is gone, for example):
        // drop our reference; nothing else can be done with it.
        m_status.clear();
        m_cursor.reset();
        cursorGone();
        return;
    }
    (void)m_cursor.release();
    cursorGone();
}

// Decodes one column of the row now in m_outBuf, so it must be called before the next fetch or
// execution. A set null flag gives a null variant that still carries the column's type.
QVariant Statement::readColumn(int i, bool rawTimestamps)
{
    const Column &c = m_columns[i];
    const unsigned char *data = m_outBuf.data() + m_outOffset[i];
    if (*reinterpret_cast<const short *>(m_outBuf.data() + m_outNullOffset[i]))
        return QVariant(c.metaType());

    switch (c.sqlType) {
    case SQL_SHORT: {
        qint16 x;
        std::memcpy(&x, data, sizeof x);
        // Dividing by a whole power of ten gives the double nearest to the decimal: 12345 with
        // scale -2 is 12345 / 100 = 123.45.
        return c.scale ? QVariant(x / pow10(-c.scale)) : QVariant(int(x));
    }
    case SQL_LONG: {
        qint32 x;
        std::memcpy(&x, data, sizeof x);
        return c.scale ? QVariant(x / pow10(-c.scale)) : QVariant(int(x));
    }
    case SQL_INT64: {
        qint64 x;
        std::memcpy(&x, data, sizeof x);
        // A double holds 53 bits, so a scaled value with more digits than that is rounded here;
        // unscaled ones keep every digit.
        return c.scale ? QVariant(double(x) / pow10(-c.scale)) : QVariant(qlonglong(x));
    }
    case SQL_FLOAT: {
        float f;
        std::memcpy(&f, data, sizeof f);
        return QVariant(shortestDouble(f));
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double d;
        std::memcpy(&d, data, sizeof d);
        return QVariant(d);
    }
    case SQL_TEXT: {
        // CHAR values arrive padded with blanks to the column's length. These are cut off for
        // text, so "AB   " gives "AB" and a value of blanks only comes out empty. Raw bytes keep
        // their full length.
        qsizetype len = c.length;
        const char *s = reinterpret_cast<const char *>(data);
        if (c.charSet == kCharSetOctets)
            return QVariant(QByteArray(s, len));
        while (len > 0 && s[len - 1] == ' ')
            --len;
        return textVariant(s, len);
    }
    case SQL_VARYING: {
        // The length in front of the data says how much is valid. Trailing blanks belong to a
        // VARCHAR and are kept.
        quint16 len;
        std::memcpy(&len, data, sizeof len);
        const char *s = reinterpret_cast<const char *>(data + sizeof len);
        if (c.charSet == kCharSetOctets)
            return QVariant(QByteArray(s, len));
        return textVariant(s, len);
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, data, sizeof ts);
        if (rawTimestamps)
            return QVariant::fromValue(RawTimestamp{ts.timestamp_date, ts.timestamp_time});
        return QVariant(decodeTimestamp(ts));
    }
    case SQL_TYPE_DATE: {
        ISC_DATE x;
        std::memcpy(&x, data, sizeof x);
        unsigned y, m, d;
        fb::util()->decodeDate(x, &y, &m, &d);
        return QVariant(QDate(int(y), int(m), int(d)));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME x;
        std::memcpy(&x, data, sizeof x);
        unsigned h, mi, s, frac;
        fb::util()->decodeTime(x, &h, &mi, &s, &frac);
        // The fraction is in 1/10000 second, cut to milliseconds.
        return QVariant(QTime(int(h), int(mi), int(s), int(frac / 10)));
    }
    case SQL_BOOLEAN:
        return QVariant(*data != 0);
    case SQL_BLOB: {
        // The row holds only the blob's id. It is opened in m_tra, the transaction the row was
        // read in, and read whole into memory.
        ISC_QUAD id;
        std::memcpy(&id, data, sizeof id);
        fb::Ref<IBlob> blob(m_db.attachment()->openBlob(m_status.get(), m_tra, &id, 0, nullptr));
        QByteArray bytes;
        char chunk[32768];
        // A segment longer than chunk arrives in parts, and the loop simply goes on with the rest;
        // only the end of the data stops it.
        for (;;) {
            unsigned got = 0;
            const int rc = blob->getSegment(m_status.get(), sizeof chunk, chunk, &got);
            if (rc == IStatus::RESULT_NO_DATA)
                break;
            bytes.append(chunk, got);
        }
        fb::finish(
            blob, m_status, [](IBlob *b, fb::CheckedStatus *s) { b->close(s); }, m_sql);
        return c.subType == 1 ? QVariant(cp1251::decode(bytes)) : QVariant(bytes);
    }
    default:
        return QVariant();
    }
}

} // namespace quill
