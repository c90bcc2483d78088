#pragma once

#include "FbApi.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <vector>

namespace quill {

class Database;

// A timestamp as the engine sends it, kept undecoded. Turning a wall-clock time into a
// local QDateTime costs a time-zone lookup; datasets hold this form and decode a value only
// when it is read, so a big result is not slowed by dates nobody looks at.
struct RawTimestamp
{
    qint32 date = 0;  // days, the engine's ISC_DATE
    quint32 time = 0; // 1/10000 s since midnight, the engine's ISC_TIME
    QDateTime toDateTime() const;
    friend bool operator==(const RawTimestamp &a, const RawTimestamp &b)
    {
        return a.date == b.date && a.time == b.time;
    }
};

// One column of a result (or one parameter), as the metadata describes it.
struct Column
{
    QString name;         // the alias: what "select *" shows as the field name
    QString field;        // the underlying field name, if any
    QString relation;     // the table or procedure it comes from, if any
    unsigned sqlType = 0; // SQL_* without the null bit
    int subType = 0;
    int scale = 0;
    unsigned length = 0; // in bytes
    unsigned charSet = 0;
    bool nullable = true;

    // The QVariant type values of this column arrive as.
    QMetaType metaType() const;
    bool isText() const;
    bool isFloat() const; // FLOAT or DOUBLE PRECISION, NUMERIC in dialect 1 included
};

// A statement prepared once (dialect 1) on the database's attachment, with input and output
// buffers built from its metadata. A plain select reads where the database says selects read
// (see Database); every other statement runs in the database's writer. Values cross as QVariant:
//   SMALLINT/INTEGER -> int, BIGINT -> qlonglong, scaled integers -> double,
//   FLOAT -> double (the float's shortest decimal form, so 12.34 stays 12.34),
//   DOUBLE PRECISION -> double, CHAR (right-trimmed)/VARCHAR -> QString (CP1251),
//   OCTETS text and binary BLOB -> QByteArray, text BLOB -> QString,
//   TIMESTAMP (the dialect-1 date) -> QDateTime, BOOLEAN -> bool, NULL -> a null QVariant
//   of the column's type.
// A Statement is not reentrant: one execution or one open cursor at a time.
// Prepared on the database's attachment of the moment: after the database attached anew (a
// lost connection made again) it is prepared anew at its next run; a cursor it had open then
// is gone.
class Statement
{
public:
    Statement(Database &db, const QString &sql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    const QString &sql() const { return m_sql; }
    unsigned type() const { return m_type; } // isc_info_sql_stmt_*
    bool isSelect() const;
    // Starts, commits or rolls back a transaction, or sets a savepoint: the data layer's own work.
    bool controlsTransaction() const;
    // True when running it may change data or metadata (everything but a plain select).
    bool changesData() const { return !isSelect(); }

    int paramCount() const { return int(m_params.size()); }
    const QList<Column> &params() const { return m_params; }
    const QList<Column> &columns() const { return m_columns; }

    // Runs a statement that returns at most one row (DML, EXECUTE PROCEDURE, DDL,
    // ... RETURNING) and returns that row's values (empty when it has none).
    QVariantList execute(const QVariantList &params = {});

    // Cursor of a select. fetch() writes columns().size() values to row and returns false
    // (closing the cursor) when there are no more rows. With rawTimestamps, TIMESTAMP
    // values arrive as RawTimestamp (see decoded()).
    void open(const QVariantList &params = {});
    bool fetch(QVariant *row, bool rawTimestamps = false);
    bool isOpen() const { return bool(m_cursor); }
    void close();

private:
    void prepare();
    void prepareHandles();
    // Prepares anew when the database attached again since this was prepared.
    void renewIfStale();
    bool isStale() const;
    void bind(const QVariantList &params);
    void cursorGone() noexcept;
    void bindValue(int index, const QVariant &value, const QByteArray &text);
    void rebuildInput();
    QVariant readColumn(int index, bool rawTimestamps = false);
    // Binding refusals: DbError of kind Usage carrying the parameter's index.
    [[noreturn]] void failBinding(int index, const QString &why) const;
    [[noreturn]] void failOutOfRange(int index, const QVariant &given) const;

    Database &m_db;
    QString m_sql;
    unsigned m_type = 0;
    quint64 m_generation = 0; // the database's generation m_stmt was prepared in
    fb::Ref<Firebird::IStatement> m_stmt;
    fb::Ref<Firebird::IMessageMetadata> m_inMeta;
    fb::Ref<Firebird::IMessageMetadata> m_outMeta;
    fb::Ref<Firebird::IResultSet> m_cursor;
    Firebird::ITransaction *m_tra = nullptr; // of the running execution or the open cursor
    bool m_cursorOnWriter = false;
    QList<Column> m_params;
    QList<Column> m_columns;
    std::vector<unsigned> m_inLength; // VARCHAR capacity of each text parameter, grown on demand
    std::vector<unsigned char> m_inBuf;
    std::vector<unsigned char> m_outBuf;
    std::vector<unsigned> m_inOffset, m_inNullOffset, m_outOffset, m_outNullOffset;
    fb::Status m_status;
};

// A value as the user of a dataset sees it: a RawTimestamp becomes a QDateTime.
inline QVariant decoded(const QVariant &v)
{
    if (v.metaType() == QMetaType::fromType<RawTimestamp>())
        return QVariant(v.value<RawTimestamp>().toDateTime());
    return v;
}

} // namespace quill
