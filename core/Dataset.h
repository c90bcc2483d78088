#pragma once

#include "PackedRows.h"
#include "Statement.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace quill {

class Database;

// A long-lived dataset over one select text with ":NAME" parameters, shared by the windows
// that show it. It owns its rows: the engine's cursors are forward-only, so what has been
// fetched is kept in memory, and fetching can go on in slices (fetchMore) so a big result
// never has to arrive at once.
//
// Parameters keep their values between opens; an unset parameter is NULL. The current row
// can be edited in memory (edit/setValue/post/cancel); a post changes only the rows held
// here, unless a write-back procedure is set: then post first executes that procedure with
// the row's values of the named fields, in order, and keeps the new values only when it ran.
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State
    {
        Inactive,
        Browse,
        Edit
    };

    Dataset(Database &db, QString name, QString selectSql, QObject *parent = nullptr);
    ~Dataset() override;

    const QString &name() const { return m_name; }
    const QString &selectSql() const { return m_selectSql; }
    // Replaces the select text (closing the dataset); its parameters start out NULL.
    void setSelectSql(const QString &sql);
    Database &database() const { return m_db; }

    // Parameters, by name without regard to case.
    const QStringList &paramNames() const { return m_paramNames; }
    bool hasParam(QStringView name) const;
    void setParam(const QString &name, const QVariant &value); // throws DbError for an unknown name
    QVariant param(const QString &name) const;

    // A parameter as the prepared select declares it: the type, length and character set
    // its markers take (of a name used at several markers, the first that has a type: a
    // marker in "... is null" has none), so an editor can hold no more than it carries.
    struct Parameter
    {
        QString name;
        Column column;
    };
    // Prepares the select when it is not yet (as its first open would; throws DbError as
    // that would) and reads the parameters' metadata then, once for the select text.
    const QList<Parameter> &parameters();
    // nullptr when the select has no parameter of that name (without regard to case).
    const Parameter *parameter(QStringView name);
    // Prepares the select now, rather than at the first open. Throws DbError.
    void prepare();

    // open(): runs the select and fetches every row. open(n): fetches the first n rows only;
    // fetchMore() brings the rest. Both throw DbError and leave the dataset closed on failure.
    void open();
    void open(int firstRows);
    int fetchMore(int maxRows); // rows added; 0 at the end
    bool isFetchedAll() const { return !m_stmt || !m_stmt->isOpen(); }
    void close();
    // Closes and lets go of the prepared statement, before its attachment goes; the next
    // open prepares it anew. Parameters keep their values.
    void unprepare();
    // Closes and opens again, fetching everything, and moves back to the row with the same
    // ID (the first field named ID) if it is still there, else to the same position.
    void refresh();
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Fields of the result (known after the first open).
    const QList<Column> &fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int fieldIndex(QStringView name) const; // -1 when absent; without regard to case
    bool hasField(QStringView name) const { return fieldIndex(name) >= 0; }

    int recordCount() const { return m_rows.count(); }
    bool isEmpty() const { return recordCount() == 0; }
    QVariant value(int row, int column) const;

    // The current row: -1 when the dataset is empty or closed.
    int currentRow() const { return m_current; }
    bool setCurrentRow(int row);
    bool first() { return setCurrentRow(0); }
    bool next() { return setCurrentRow(m_current + 1); }
    bool eof() const { return m_current < 0 || m_current >= recordCount(); }
    QVariant value(int column) const; // of the current row, the edit buffer while editing
    QVariant value(QStringView field) const;
    // Moves to the first row whose field equals value by quill::sameValue (numbers as
    // numbers, date-times as date-times, texts exactly); fetches the rest first if needed.
    // Returns false and stays put when none does.
    bool locate(QStringView field, const QVariant &value);

    void edit();
    void setValue(int column, const QVariant &value); // starts editing when browsing
    void setValue(QStringView field, const QVariant &value);
    void post();
    void cancel();

    // A field computed from each fetched row (its values as fetched, timestamps still
    // undecoded), appended after the result's own fields. At every open the binder gets the
    // dataset with its new fields and returns the calculation for that result, so field
    // positions are looked up once per open, not once per row.
    using Calculation = std::function<QVariant(const QVariant *row)>;
    using CalculationBinder = std::function<Calculation(const Dataset &)>;
    void addCalculatedField(const QString &name, QMetaType type, CalculationBinder binder);

    // The current row takes the versions it carries (SYS_ROW_VER, SYS_CUST_VER, ...: every
    // SYS_..._VER field) as stored now, read in one query through the dataset's own select
    // narrowed to the row's ID; into the row being edited, or the row itself. A version that
    // cannot be read keeps the one read, so that a later save is refused as from a stale read
    // rather than lost. True when a version changed.
    bool takeStoredVersions();

    // Posting runs procedure with the row's fields. A row that carries its version (a
    // SYS_ROW_VER field) sends it after them, where an Edit procedure takes it, and then
    // takes the version the write left, so that the next post of the same row is not taken
    // for a stale one.
    using BeforePost = std::function<void(Dataset &)>;
    void setWriteBack(QString procedure, QStringList fields, BeforePost beforePost = {});
    bool writesBack() const { return !m_writeProcedure.isEmpty(); }

signals:
    void opened();
    void closed();
    void rowsAppended(int first, int last);
    void rowChanged(int row);
    void currentRowChanged(int row);
    void stateChanged();

private:
    int fetchRows(int maxRows);
    // Fields of the current row as stored now, in one read; nulls when the row is no longer
    // in the dataset.
    QVariantList storedValues(const QStringList &fields) const;
    int requireField(QStringView name) const;
    void requireCurrent() const;

    Database &m_db;
    QString m_name;
    QString m_selectSql;
    QString m_preparedSql;             // the select with "?" markers
    QStringList m_positions;           // parameter name of each marker
    QStringList m_paramNames;          // distinct names
    QHash<QString, QVariant> m_params; // keyed by upper-case name
    QList<Parameter> m_parameters;     // read at the first prepare of the select text
    bool m_parametersRead = false;
    std::unique_ptr<Statement> m_stmt;
    QList<Column> m_fields;
    int m_fieldCount = 0;
    // The rows, m_fieldCount values a row, packed (PackedRows); timestamps held as
    // RawTimestamp and decoded when read. A row is fetched into m_fetched first, where the
    // calculated fields are computed from it.
    PackedRows m_rows;
    QVariantList m_fetched;
    void clearRows();
    int m_current = -1;
    State m_state = State::Inactive;
    QVariantList m_editBuffer;
    struct CalculatedField
    {
        QString name;
        QMetaType type;
        CalculationBinder binder;
        Calculation calculation; // bound at open
    };
    QList<CalculatedField> m_calculated;
    int m_resultFieldCount = 0; // fields the statement returns; calculated ones follow
    QString m_writeProcedure;
    QStringList m_writeFields;
    BeforePost m_beforePost;
};

} // namespace quill
