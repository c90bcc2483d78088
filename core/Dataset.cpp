/*
 * Runs one select with named parameters, keeps the fetched rows in memory and lets the current one
 * be edited. setSelectSql splits the text into a "?" form and the names behind its markers; open
 * prepares the statement if needed, sends the values and has fetchRows add the calculated fields
 * and pack each row. An edit works on m_editBuffer, a copy of the current row that value reads
 * instead of the stored one until post or cancel ends it. With a write-back procedure set, post
 * runs it first and replaces the stored row only afterwards.
 */
#include "Dataset.h"

#include "Database.h"
#include "SqlParams.h"
#include "ValueText.h"

namespace quill {

Dataset::Dataset(Database &db, QString name, QString selectSql, QObject *parent)
    : QObject(parent), m_db(db), m_name(std::move(name))
{
    setSelectSql(selectSql);
}

void Dataset::setSelectSql(const QString &sql)
{
    // Closing comes first, while the old statement still exists. Clearing m_parametersRead below
    // makes the next prepare() read the new text's parameters.
    close();
    m_stmt.reset();
    m_selectSql = sql;
    const NamedSql parsed = parseNamedParameters(m_selectSql);
    m_preparedSql = parsed.sql;
    m_positions = parsed.positions;
    m_paramNames = parsed.names();
    m_params.clear();
    m_parameters.clear();
    m_parametersRead = false;
}

void Dataset::addCalculatedField(const QString &name, QMetaType type, CalculationBinder binder)
{
    // fetchRows runs each entry of m_calculated, but only open() binds its calculation and widens
    // the row for it, so a field has to be added while the dataset is closed.
    m_calculated.append({name, type, std::move(binder), {}});
}

Dataset::~Dataset() = default;

bool Dataset::hasParam(QStringView name) const
{
    return m_paramNames.contains(name.toString().toUpper());
}

void Dataset::setParam(const QString &name, const QVariant &value)
{
    const QString key = name.toUpper();
    if (!m_paramNames.contains(key))
        throw DbError(DbError::Kind::Usage,
                      QStringLiteral("У набора данных %1 нет параметра %2").arg(m_name, name), m_selectSql);
    m_params.insert(key, value);
}

QVariant Dataset::param(const QString &name) const
{
    return m_params.value(name.toUpper());
}

void Dataset::prepare()
{
    if (m_stmt)
        return;
    try {
        m_stmt = std::make_unique<Statement>(m_db, m_preparedSql);
    } catch (DbError &e) {
        // The statement was given the text with "?" markers; the error is made to show the one
        // with names. Any other context is kept.
        if (e.context().isEmpty() || e.context() == m_preparedSql)
            e.setContext(m_selectSql);
        throw;
    }
    if (m_parametersRead)
        return;
    // The markers in order, each with its name; a name's facts from its first typed marker.
    const QList<Column> &markers = m_stmt->params();
    for (const QString &name : std::as_const(m_paramNames)) {
        Parameter p{name, {}};
        // For ":X is null or F = :X" both positions are X: marker 0 is SQL_NULL and is passed
        // over, marker 1 gives the column. With no typed marker the column keeps its defaults
        // apart from the name.
        for (qsizetype i = 0; i < m_positions.size() && i < markers.size(); ++i)
            if (m_positions[i] == name && markers[i].sqlType != SQL_NULL) {
                p.column = markers[i];
                break;
            }
        p.column.name = name;
        m_parameters.append(p);
    }
    m_parametersRead = true;
}

const QList<Dataset::Parameter> &Dataset::parameters()
{
    prepare();
    return m_parameters;
}

const Dataset::Parameter *Dataset::parameter(QStringView name)
{
    for (const Parameter &p : parameters())
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

void Dataset::open()
{
    open(-1);
}

void Dataset::open(int firstRows)
{
    if (isOpen())
        close();
    QVariantList values;
    values.reserve(m_positions.size());
    // One value per marker, not per name: a name used at two markers is sent twice.
    for (const QString &p : m_positions)
        values.append(m_params.value(p));

    try {
        // Prepared once, on the first open; kept for the dataset's life.
        prepare();
        m_stmt->open(values);
    } catch (DbError &e) {
        if (e.context().isEmpty() || e.context() == m_preparedSql)
            e.setContext(m_selectSql);
        throw;
    }
    m_fields = m_stmt->columns();
    m_resultFieldCount = int(m_fields.size());
    for (const CalculatedField &c : m_calculated) {
        Column column;
        column.name = c.name;
        column.sqlType = c.type == QMetaType::fromType<double>() ? SQL_DOUBLE : SQL_VARYING;
        m_fields.append(column);
    }
    m_fieldCount = int(m_fields.size());
    // The binders run after m_fields and m_fieldCount are set, since fieldIndex searches only the
    // first m_fieldCount fields.
    for (CalculatedField &c : m_calculated)
        c.calculation = c.binder(*this);
    clearRows();
    m_current = -1;
    m_state = State::Browse;
    try {
        fetchRows(firstRows);
    } catch (...) {
        close();
        throw;
    }
    // Set directly rather than through setCurrentRow, so that opened comes before
    // currentRowChanged. An empty result reports -1.
    if (recordCount() > 0)
        m_current = 0;
    emit opened();
    emit stateChanged();
    emit currentRowChanged(m_current);
}

int Dataset::fetchRows(int maxRows)
{
    if (!m_stmt || !m_stmt->isOpen() || m_fieldCount == 0)
        return 0;
    int added = 0;
    m_fetched.resize(m_fieldCount);
    QVariant *row = m_fetched.data();
    while (maxRows < 0 || added < maxRows) {
        if (!m_stmt->fetch(row, true))
            break;
        // The statement's values come first and the calculated ones after them: with 5 result
        // fields and 2 calculated, places 5 and 6 are written here, in the order the fields were
        // added.
        for (qsizetype i = 0; i < m_calculated.size(); ++i)
            row[m_resultFieldCount + i] = m_calculated[i].calculation(row);
        m_rows.append(row);
        ++added;
    }
    return added;
}

void Dataset::clearRows()
{
    m_rows.clear(m_fieldCount);
}

int Dataset::fetchMore(int maxRows)
{
    if (!isOpen())
        return 0;
    const int before = recordCount();
    const int added = fetchRows(maxRows);
    if (added > 0) {
        // With 100 rows held and 50 added this reports 100 to 149. A dataset with no current row,
        // as after open(0), then moves to row 0.
        emit rowsAppended(before, before + added - 1);
        if (m_current < 0)
            setCurrentRow(0);
    }
    return added;
}

void Dataset::unprepare()
{
    close();
    m_stmt.reset();
}

void Dataset::close()
{
    if (m_stmt)
        m_stmt->close();
    // Read before the state changes, so that closing a closed dataset emits nothing. An unfinished
    // edit is dropped without a post.
    const bool wasOpen = isOpen();
    clearRows();
    m_current = -1;
    m_editBuffer.clear();
    m_state = State::Inactive;
    if (wasOpen) {
        emit closed();
        emit stateChanged();
    }
}

void Dataset::refresh()
{
    // ID and position are taken before open(), which resets the rows and m_current. If the ID is
    // gone and the old position is past the end, say row 7 when 5 rows came back, row 0 stays
    // current.
    const int idField = fieldIndex(u"ID");
    QVariant id;
    const int row = m_current;
    if (isOpen() && idField >= 0 && row >= 0)
        id = value(row, idField);
    open();
    if (!id.isNull() && locate(u"ID", id))
        return;
    if (row >= 0 && row < recordCount())
        setCurrentRow(row);
}

int Dataset::fieldIndex(QStringView name) const
{
    for (int i = 0; i < m_fieldCount; ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Dataset::requireField(QStringView name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw DbError(DbError::Kind::Usage,
                      QStringLiteral("В наборе данных %1 нет поля %2").arg(m_name, name.toString()));
    return i;
}

void Dataset::requireCurrent() const
{
    if (!isOpen() || m_current < 0 || m_current >= recordCount())
        throw DbError(DbError::Kind::Usage,
                      QStringLiteral("В наборе данных %1 нет текущей записи").arg(m_name));
}

QVariant Dataset::value(int row, int column) const
{
    if (row < 0 || row >= recordCount() || column < 0 || column >= m_fieldCount)
        return {};
    if (row == m_current && m_state == State::Edit)
        return decoded(m_editBuffer.value(column));
    return decoded(m_rows.value(row, column));
}

QVariant Dataset::value(int column) const
{
    return value(m_current, column);
}

QVariant Dataset::value(QStringView field) const
{
    return value(m_current, requireField(field));
}

bool Dataset::setCurrentRow(int row)
{
    if (row < 0 || row >= recordCount())
        return false;
    if (row == m_current)
        return true;
    // Posting comes before m_current changes, because post() writes to the row at m_current. If it
    // throws, the move does not happen.
    if (m_state == State::Edit)
        post();
    m_current = row;
    emit currentRowChanged(row);
    return true;
}

bool Dataset::locate(QStringView field, const QVariant &v)
{
    if (!isOpen())
        return false;
    const int column = requireField(field);
    for (int row = 0;; ++row) {
        // More rows are fetched, 4096 at a time, only when the search has passed those held; they
        // stay in memory afterwards.
        if (row >= recordCount() && fetchMore(4096) == 0)
            return false;
        if (quill::sameValue(decoded(m_rows.value(row, column)), v))
            return setCurrentRow(row);
    }
}

void Dataset::edit()
{
    requireCurrent();
    if (m_state == State::Edit)
        return;
    m_editBuffer.clear();
    m_editBuffer.reserve(m_fieldCount);
    // Copied as stored, without decoding, so that post() packs untouched values back as they were.
    for (int c = 0; c < m_fieldCount; ++c)
        m_editBuffer.append(m_rows.value(m_current, c));
    m_state = State::Edit;
    emit stateChanged();
}

void Dataset::setValue(int column, const QVariant &v)
{
    if (column < 0 || column >= m_fieldCount)
        throw DbError(DbError::Kind::Usage,
                      QStringLiteral("В наборе данных %1 нет поля №%2").arg(m_name).arg(column));
    edit();
    m_editBuffer[column] = v;
    emit rowChanged(m_current);
}

void Dataset::setValue(QStringView field, const QVariant &v)
{
    setValue(requireField(field), v);
}

void Dataset::post()
{
    if (m_state != State::Edit)
        return;
    if (writesBack()) {
        // The hook runs while the row is still being edited, so values it sets with setValue are
        // among those sent.
        if (m_beforePost)
            m_beforePost(*this);
        QVariantList values;
        values.reserve(m_writeFields.size());
        for (const QString &f : m_writeFields)
            values.append(decoded(m_editBuffer.value(requireField(f))));
        // With write fields ID and NAME the procedure gets ID, NAME and SYS_ROW_VER. When the
        // write fields already name the version, it is not sent a second time.
        const int version = fieldIndex(u"SYS_ROW_VER");
        const bool versioned =
            version >= 0 && !m_writeFields.contains(QStringLiteral("SYS_ROW_VER"), Qt::CaseInsensitive);
        if (versioned)
            values.append(decoded(m_editBuffer.value(version)));
        // If this throws, the buffer and the Edit state are untouched, so the edit can be posted
        // again or cancelled.
        m_db.executeProcedure(m_writeProcedure, values);
        // The write is done: the row takes the version it left.
        takeStoredVersions();
    }
    // The state was still Edit during takeStoredVersions(), so the new version went into the
    // buffer and is stored here with the edited values.
    m_rows.replace(m_current, m_editBuffer.constData());
    m_editBuffer.clear();
    m_state = State::Browse;
    emit rowChanged(m_current);
    emit stateChanged();
}

void Dataset::cancel()
{
    if (m_state != State::Edit)
        return;
    m_editBuffer.clear();
    m_state = State::Browse;
    emit rowChanged(m_current);
    emit stateChanged();
}

bool Dataset::takeStoredVersions()
{
    if (!isOpen() || m_current < 0 || fieldIndex(u"ID") < 0)
        return false;
    QStringList versions;
    QList<int> columns;
    for (int c = 0; c < m_fieldCount; ++c) {
        const QString &name = m_fields.at(c).name;
        if (name.startsWith(u"SYS_") && name.endsWith(u"_VER")) {
            versions.append(name);
            columns.append(c);
        }
    }
    if (versions.isEmpty())
        return false;
    QVariantList stored;
    try {
        // A failed read is not passed on: post() calls this after its write has succeeded, and an
        // exception would make that write look failed.
        stored = storedValues(versions);
    } catch (const DbError &) {
        return false;
    }
    const bool editing = m_state == State::Edit;
    QVariantList row = editing ? m_editBuffer : QVariantList();
    if (!editing)
        for (int c = 0; c < m_fieldCount; ++c)
            row.append(m_rows.value(m_current, c));
    bool changed = false;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const QVariant &v = stored.value(i);
        // Null means the row was not found or has no stored version; the one already held is kept.
        if (v.isNull() || v == row.at(columns[i]))
            continue;
        row[columns[i]] = v;
        changed = true;
    }
    if (!changed)
        return false;
    if (editing)
        m_editBuffer = row;
    else
        m_rows.replace(m_current, row.constData());
    emit rowChanged(m_current);
    return true;
}

QVariantList Dataset::storedValues(const QStringList &fields) const
{
    requireCurrent();
    QStringList names;
    for (const QString &f : fields)
        names.append(m_fields.at(requireField(f)).name);
    QVariantList values;
    values.reserve(m_positions.size() + 1);
    for (const QString &p : m_positions)
        values.append(m_params.value(p));
    // The inner select's markers come before the one for ID, so this value goes last: a select
    // with :A and :B takes A, B, ID.
    values.append(value(u"ID"));
    const QList<QVariantList> rows = m_db.query(
        QStringLiteral("select %1 from (%2) where ID = ?").arg(names.join(u", "), m_preparedSql), values);
    return rows.isEmpty() ? QVariantList(fields.size()) : rows.first();
}

void Dataset::setWriteBack(QString procedure, QStringList fields, BeforePost beforePost)
{
    m_writeProcedure = std::move(procedure);
    m_writeFields = std::move(fields);
    m_beforePost = std::move(beforePost);
}

} // namespace quill
