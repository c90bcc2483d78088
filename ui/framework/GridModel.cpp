/*
 * Shows a quill::Dataset to the views as a table whose row count may lag behind what the dataset
 * has fetched. Opening the dataset resets the rows and starts a timer that fetches the rest in
 * short slices; new rows pass through onRowsAppended, which announces them and merges them into
 * the current sort. Sorting never moves data: a pair of index maps translates between shown rows
 * and dataset rows, and reads and edits go through them. Columns come from createColumns, which
 * needs an open dataset, and their field positions are looked up again at each opening.
 */
#include "GridModel.h"
#include "ValueText.h"

#include <functional>

#include "Dataset.h"
#include "DbError.h"
#include "uDataDM.h"

#include <algorithm>
#include <limits>

namespace quill::ui {

namespace {

// Rows per fetchMore call in a slice. Time is checked only between blocks, so a bigger block makes
// the slice's time limit coarser.
constexpr int kSliceRows = 256;
constexpr int kAnnounceMs = 250; // between two announcements of rows fetched in the background

// Whether values of this type sort as numbers (dates by their moment).
bool sortsAsNumber(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        return true;
    default:
        return quill::isNumericType(type);
    }
}

// Keys compare only within one column: a date-time gives milliseconds, a date gives days, a time
// gives milliseconds since midnight. With minus infinity for NULL, empty values come first
// ascending and last descending.
double numberKey(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return -std::numeric_limits<double>::infinity(); // nulls first
    switch (v.metaType().id()) {
    case QMetaType::QDateTime:
        return double(v.toDateTime().toMSecsSinceEpoch());
    case QMetaType::QDate:
        return double(v.toDate().toJulianDay());
    case QMetaType::QTime:
        return double(v.toTime().msecsSinceStartOfDay());
    default:
        return v.toDouble();
    }
}

// Built on first use and then shared, because sort keys can be compared only when they come from
// the same collation settings.
const QCollator &russianCollator()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Gives a key one spelling whatever type carries it: an int 7, a 64-bit 7 and the text "7" all
// become "7", so a row's value finds its list entry even when the two columns differ in type. A
// key that is not a number is used as its text.
QString keyText(const QVariant &key)
{
    bool ok = false;
    const qlonglong n = key.toLongLong(&ok);
    return ok ? QString::number(n) : key.toString();
}

} // namespace

GridModel::GridModel(QObject *parent)
    : QAbstractTableModel(parent), m_resolver(&GridModel::resolveInDataModule)
{
    // A zero interval fires whenever the event loop has nothing else pending, so slices alternate
    // with input and painting.
    m_fetchTimer.setInterval(0);
    connect(&m_fetchTimer, &QTimer::timeout, this, &GridModel::fetchSlice);
}

GridModel::~GridModel() = default;

void GridModel::setDataset(quill::Dataset *dataset)
{
    if (dataset == m_dataset)
        return;
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    // The old rows are taken out while m_dataset still points to the old dataset, since views may
    // read cells while they are told of the removal.
    if (m_rows > 0) {
        beginRemoveRows({}, 0, m_rows - 1);
        m_rows = 0;
        clearOrder();
        endRemoveRows();
    }
    m_fetchTimer.stop();
    m_fetchWaiting = false;
    m_dataset = dataset;
    if (!m_dataset)
        return;
    connect(m_dataset, &quill::Dataset::opened, this, &GridModel::onOpened);
    connect(m_dataset, &quill::Dataset::closed, this, &GridModel::onClosed);
    connect(m_dataset, &quill::Dataset::rowsAppended, this, &GridModel::onRowsAppended);
    connect(m_dataset, &quill::Dataset::rowChanged, this, [this](int row) {
        // Rows the dataset has fetched but the model has not announced yet are outside m_rows;
        // they need no signal, as they are read when they are inserted.
        if (row < 0 || row >= m_rows || m_columns.isEmpty())
            return;
        // A row edited in place keeps its place until the next sort: the user sees it where
        // they edited it.
        const int shown = viewRow(row);
        emit dataChanged(index(shown, 0), index(shown, int(m_columns.size()) - 1));
    });
    connect(m_dataset, &quill::Dataset::currentRowChanged, this, &GridModel::currentRowChanged);
    // The handler calls nothing on the dataset: destroyed comes from the QObject destructor, when
    // the Dataset part is already gone.
    connect(m_dataset, &QObject::destroyed, this, [this] {
        m_fetchTimer.stop();
        if (m_rows > 0) {
            beginRemoveRows({}, 0, m_rows - 1);
            m_rows = 0;
            clearOrder();
            endRemoveRows();
        }
    });
    // A dataset that is already open will not send opened for this opening, so its rows are taken
    // over here.
    if (m_dataset->isOpen())
        onOpened();
}

// Finds the list behind a lookup column and opens it if needed. The data source must lead to the
// very dataset the reference names, otherwise the result is nullptr and createColumns leaves the
// column out. onOpened calls the resolver only for its effect of reopening the list.
quill::Dataset *GridModel::resolveInDataModule(const LookupRef &ref)
{
    if (!DataDM || !ref.isValid())
        return nullptr;
    quill::Dataset *shared = DataDM->dataset(ref.datasetName());
    if (!shared || DataDM->dataSource(ref.dataSourceName()) != shared)
        return nullptr;
    quill::Dataset *list = DataDM->lookupList(ref.datasetName()); // no other window's filter narrows it
    if (!list->isOpen())
        list->open();
    return list->hasField(ref.field) ? list : nullptr;
}

void GridModel::setLookupResolver(LookupResolver resolver)
{
    // An empty function brings the default back, so m_resolver can be called without a check.
    m_resolver = resolver ? std::move(resolver) : LookupResolver(&GridModel::resolveInDataModule);
}

// Adds columns for the fields that have none yet and returns how many were added; existing columns
// keep their place, caption and tag. Without an open dataset there are no fields to read and the
// result is 0.
int GridModel::createColumns()
{
    if (!m_dataset || !m_dataset->isOpen())
        return 0;
    QList<GridColumn> added;
    for (const quill::Column &field : m_dataset->fields()) {
        if (columnOfField(field.name) >= 0)
            continue;
        // The new columns are not in m_columns yet, so columnOfField cannot see them; a name that
        // occurs twice in the same result gets a column for its first field only.
        bool duplicate = false;
        for (const GridColumn &c : std::as_const(added))
            duplicate = duplicate || c.spec.name.compare(field.name, Qt::CaseInsensitive) == 0;
        if (duplicate)
            continue;
        GridColumn c;
        c.spec = describeColumn(field);
        if (!c.spec.valid)
            continue;
        if (c.spec.kind == ColumnKind::Lookup) {
            c.lookup = m_resolver(c.spec.lookup);
            if (!c.lookup)
                continue;
        }
        c.caption = c.spec.caption;
        added.append(c);
    }
    if (added.isEmpty())
        return 0;
    const int first = int(m_columns.size());
    beginInsertColumns({}, first, first + int(added.size()) - 1);
    m_columns.append(added);
    // The field positions are set before endInsertColumns, because views may read the new cells as
    // soon as that signal arrives.
    resolveFields();
    endInsertColumns();
    for (int i = first; i < m_columns.size(); ++i) {
        quill::Dataset *list = m_columns[i].lookup;
        // A list used by several columns is connected once, as lookupChanged itself goes through
        // the columns that share it.
        if (!list || m_watchedLists.contains(list))
            continue;
        m_watchedLists.insert(list);
        auto changed = [this, list] { lookupChanged(list); };
        connect(list, &quill::Dataset::opened, this, changed);
        connect(list, &quill::Dataset::closed, this, changed);
        connect(list, &quill::Dataset::rowsAppended, this, changed);
        connect(list, &quill::Dataset::rowChanged, this, changed);
        // The address is forgotten with the list; otherwise a later list created at the same
        // address would be taken for a watched one and never connected.
        connect(list, &QObject::destroyed, this, [this, list] { m_watchedLists.remove(list); });
    }
    return int(added.size());
}

int GridModel::columnOfField(QStringView fieldName) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].spec.name.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void GridModel::setCaption(int column, const QString &caption)
{
    if (column < 0 || column >= m_columns.size() || m_columns[column].caption == caption)
        return;
    m_columns[column].caption = caption;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// The tag also takes part in editing: flags() makes a cell editable only while its column's tag is
// 0 or less.
void GridModel::setTag(int column, int tag)
{
    if (column < 0 || column >= m_columns.size() || m_columns[column].spec.tag == tag)
        return;
    m_columns[column].spec.tag = tag;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

// An empty list lifts the restriction by name. The names are stored in upper case and flags()
// looks up spec.name as it stands, so a column matches when its spec.name is upper case.
void GridModel::setEditableFields(const QStringList &fields)
{
    m_editableFields.clear();
    for (const QString &f : fields)
        m_editableFields.insert(f.toUpper());
}

// Field positions belong to one opening of the dataset. A column whose field is absent gets -1 and
// shows empty cells until a later opening has the field.
void GridModel::resolveFields()
{
    for (GridColumn &c : m_columns)
        c.field = m_dataset && m_dataset->isOpen() ? m_dataset->fieldIndex(c.spec.name) : -1;
}

void GridModel::onOpened()
{
    // This comes first because sorting and reading cells below both depend on the field positions.
    resolveFields();
    // The lookup columns' lists are asked for again, so that one changed since in another
    // window is read anew before these rows show its names.
    for (const GridColumn &c : std::as_const(m_columns))
        if (c.lookup)
            m_resolver(c.spec.lookup);
    if (m_rows > 0) { // opened without a close being seen
        beginRemoveRows({}, 0, m_rows - 1);
        m_rows = 0;
        clearOrder();
        endRemoveRows();
    }
    const int count = m_dataset->recordCount();
    if (count > 0) {
        beginInsertRows({}, 0, count - 1);
        m_rows = count;
        // A sort chosen earlier outlives the reopening. It is applied inside the insertion, so
        // views see the rows in their sorted places at once and no layout change is needed.
        if (m_sortColumn >= 0) {
            extendSortKeys(0);
            sortRows(0);
        }
        endInsertRows();
    }
    m_announced.start();
    if (!m_dataset->isFetchedAll()) {
        // While the fetch is held, the wish to fetch is only noted here, and startBackgroundFetch
        // acts on it.
        m_fetchWaiting = m_fetchHeld;
        if (!m_fetchWaiting)
            m_fetchTimer.start();
    } else {
        emit fetchFinished();
    }
}

// Lifts the hold for good: later openings start their timer by themselves. If no opening is
// waiting, only the flag changes.
void GridModel::startBackgroundFetch()
{
    m_fetchHeld = false;
    if (!m_fetchWaiting)
        return;
    m_fetchWaiting = false;
    if (m_dataset && m_dataset->isOpen() && !m_dataset->isFetchedAll())
        m_fetchTimer.start();
}

// The sort column and direction are kept, so the next opening sorts the same way; only the order
// and the keys of the rows are dropped.
void GridModel::onClosed()
{
    m_fetchTimer.stop();
    m_fetchWaiting = false;
    if (m_rows > 0) {
        beginRemoveRows({}, 0, m_rows - 1);
        m_rows = 0;
        clearOrder();
        endRemoveRows();
    }
}

void GridModel::onRowsAppended(int, int last)
{
    // During a slice the dataset's own signals are ignored, and fetchSlice calls this method
    // itself when an announcement is due.
    if (!m_dataset || m_inSlice)
        return;
    last = std::min(last, m_dataset->recordCount() - 1);
    if (last < m_rows)
        return;
    // Counting starts from the rows already announced, not from the signal's first row, so rows
    // held back earlier are included. With 100 rows announced and 612 fetched, rows 100 to 611 are
    // inserted in one step.
    const int first = m_rows;
    beginInsertRows({}, first, last);
    m_rows = last + 1;
    // The new rows are mapped to themselves first, so that both maps cover each row a view may ask
    // for between endInsertRows and the reordering below.
    if (!m_order.empty())
        for (int row = first; row <= last; ++row) {
            m_order.push_back(row);
            m_where.push_back(row);
        }
    endInsertRows();
    if (m_sortColumn < 0 || m_columns.isEmpty())
        return;
    // The new rows, shown at the end for a moment, take their places among the sorted ones.
    reorder([&] {
        // Keys are made for the new rows only, and sortRows then merges them into the part that is
        // already sorted.
        extendSortKeys(first);
        sortRows(first);
    });
}

// Runs a change of the order so that persistent indexes, such as the selection and the current
// cell, stay on their records. If shown row 2 holds dataset row 5 and the change puts that record
// on top, the index moves to shown row 0. The change must leave m_rows and the columns alone.
void GridModel::reorder(const std::function<void()> &change)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Remembered as dataset rows, because the shown rows lose their meaning once change() has
    // rewritten the maps.
    QList<int> rows;
    rows.reserve(before.size());
    for (const QModelIndex &i : before)
        rows.append(datasetRow(i.row()));
    change();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.append(index(viewRow(rows[i]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// m_order leads from shown row to dataset row and m_where back again. With m_order {2, 0, 1},
// m_where is {1, 2, 0}: shown row 0 is dataset row 2, and dataset row 2 is shown at 0. Empty maps
// mean the dataset's own order.
int GridModel::datasetRow(int row) const
{
    if (row < 0 || row >= m_rows)
        return -1;
    return m_order.empty() ? row : m_order[std::size_t(row)];
}

int GridModel::viewRow(int datasetRow) const
{
    if (datasetRow < 0 || datasetRow >= m_rows)
        return -1;
    return m_where.empty() ? datasetRow : m_where[std::size_t(datasetRow)];
}

void GridModel::clearOrder()
{
    m_order.clear();
    m_where.clear();
    m_numberKeys.clear();
    m_textKeys.clear();
}

// Makes the sort keys of the rows from the given one to the last, indexed by dataset row. They are
// computed once per row because sorting compares each row many times.
void GridModel::extendSortKeys(int from)
{
    // Only one of the two key lists is in use at a time, so their sizes add up to the rows that
    // have keys. If that is not where the new rows begin, everything is rebuilt, and the cleared
    // m_order makes sortRows sort from scratch.
    if (from != int(m_numberKeys.size() + m_textKeys.size())) {
        from = 0;
        m_order.clear();
    }
    if (from == 0) {
        m_numberKeys.clear();
        m_textKeys.clear();
    }
    const GridColumn &c = m_columns[m_sortColumn];
    const int field = c.field;
    m_textSort = false;
    // A lookup column sorts by the names it shows, not by its keys. Check, money and date-time
    // columns sort as numbers, and for the remaining kinds the field's type decides.
    if (c.spec.kind == ColumnKind::Lookup)
        m_textSort = true;
    else if (c.spec.kind != ColumnKind::Check && c.spec.kind != ColumnKind::Currency &&
             c.spec.kind != ColumnKind::DateTime)
        m_textSort = field >= 0 && field < m_dataset->fieldCount() &&
                     !sortsAsNumber(m_dataset->fields().at(field).metaType());
    const QCollator &collator = russianCollator();
    for (int row = from; row < m_rows; ++row) {
        const QVariant v = field < 0 ? QVariant() : m_dataset->value(row, field);
        if (!m_textSort) {
            m_numberKeys.push_back(numberKey(v));
            continue;
        }
        const QString text = c.spec.kind == ColumnKind::Lookup ? lookupText(m_sortColumn, v) : v.toString();
        m_textKeys.push_back(collator.sortKey(text));
    }
}

bool GridModel::sortLess(int a, int b) const
{
    // Equal keys keep the dataset's order, whichever way the column sorts.
    int cmp = 0;
    if (m_textSort) {
        cmp = m_textKeys[std::size_t(a)].compare(m_textKeys[std::size_t(b)]);
    } else {
        const double x = m_numberKeys[std::size_t(a)], y = m_numberKeys[std::size_t(b)];
        cmp = x < y ? -1 : (y < x ? 1 : 0);
    }
    // The tie-break makes the order total, so std::sort, which is not stable, still gives one
    // definite result. Keys 5, 3, 5 give rows 1, 0, 2 ascending and 0, 2, 1 descending.
    if (cmp == 0)
        return a < b;
    return m_sortOrder == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
}

// Expects a key for each row. The first keepFrom entries of m_order must already be sorted by the
// same column and direction: with 1000 of them and 256 new rows, only the 256 are sorted and then
// merged in. With nothing to keep, or a map of the wrong size, all rows are sorted.
void GridModel::sortRows(int keepFrom)
{
    const auto less = [this](int a, int b) { return sortLess(a, b); };
    if (keepFrom <= 0 || m_order.size() != std::size_t(m_rows)) {
        m_order.resize(std::size_t(m_rows));
        for (int row = 0; row < m_rows; ++row)
            m_order[std::size_t(row)] = row;
        std::sort(m_order.begin(), m_order.end(), less);
    } else {
        const auto middle = m_order.begin() + keepFrom;
        std::sort(middle, m_order.end(), less);
        std::inplace_merge(m_order.begin(), middle, m_order.end(), less);
    }
    // The way back is rebuilt in full, since a single merged row can shift all those after it.
    m_where.resize(m_order.size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_where[std::size_t(m_order[i])] = int(i);
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    if (column >= m_columns.size())
        return;
    reorder([&] {
        // A negative column returns to the dataset's own order, which the cleared maps stand for.
        m_sortColumn = column < 0 ? -1 : column;
        m_sortOrder = order;
        clearOrder();
        // Without rows only the choice is remembered, and onOpened applies it when rows arrive.
        if (m_sortColumn >= 0 && m_dataset && m_rows > 0) {
            extendSortKeys(0);
            sortRows(0);
        }
    });
}

void GridModel::fetchSlice()
{
    if (!m_dataset || !m_dataset->isOpen() || m_dataset->isFetchedAll()) {
        m_fetchTimer.stop();
        emit fetchFinished();
        return;
    }
    // Block after block while the next one, as long as the last took, still ends within the
    // budget: the slice stays inside it instead of passing it by one block.
    QElapsedTimer clock;
    clock.start();
    const qint64 budget = qint64(m_budgetMs) * 1000000;
    qint64 block = 0;
    bool failed = false;
    QString failure;
    m_inSlice = true;
    try {
        // With a budget of 10 ms and blocks of 4 ms, blocks start at 0 and 4 ms; at 8 ms another
        // would end at 12, so the slice stops. As block starts at 0, at least one block is fetched
        // even if it takes longer than the budget.
        for (qint64 start = 0; start + block <= budget; start = clock.nsecsElapsed()) {
            if (m_dataset->fetchMore(kSliceRows) == 0)
                break;
            block = clock.nsecsElapsed() - start;
        }
    } catch (const quill::DbError &e) {
        // The error is only noted here, so that m_inSlice is reset and the rows that arrived
        // before it are still shown; fetchFailed follows after that.
        failed = true;
        failure = e.message();
    }
    m_inSlice = false;
    // The rows fetched reach the views a few times a second (each announcement lays the
    // views out and repaints them), and all of them once the fetch ends or fails.
    const bool last = failed || !m_dataset || !m_dataset->isOpen() || m_dataset->isFetchedAll();
    // Slices ending 100, 200 and 300 ms after the last announcement stay silent twice, and the
    // third announces the rows of all three.
    if (m_dataset && m_dataset->isOpen() &&
        (last || !m_announced.isValid() || m_announced.elapsed() >= kAnnounceMs)) {
        onRowsAppended(m_rows, m_dataset->recordCount() - 1);
        m_announced.start();
    }
    if (failed) {
        m_fetchTimer.stop();
        emit fetchFailed(failure);
        return;
    }
    if (m_dataset->isFetchedAll()) {
        m_fetchTimer.stop();
        emit fetchFinished();
    }
}

// Blocks the caller until the whole result is read. m_inSlice is not set, so rows the dataset
// reports on the way are announced block by block. A DbError goes on to the caller, and then
// neither the timer is stopped nor fetchFinished sent here.
void GridModel::fetchAll()
{
    if (!m_dataset || !m_dataset->isOpen())
        return;
    while (m_dataset->fetchMore(4096) > 0) {
    }
    m_fetchTimer.stop();
    m_fetchWaiting = false;
    emit fetchFinished();
}

void GridModel::lookupChanged(quill::Dataset *list)
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].lookup != list)
            continue;
        // The names are read again when a cell next asks for one. The sort keys stay as they are,
        // so the rows keep their places until the column is sorted anew.
        m_lookupTexts.remove(i);
        if (m_rows > 0)
            emit dataChanged(index(0, i), index(m_rows - 1, i), {Qt::DisplayRole, DisplayTextRole});
    }
}

// Gives the name shown for a key, and an empty text for a NULL key, a closed list or a key the
// list lacks. The names of a column are gathered on the first request, so painting costs one hash
// lookup per cell instead of a search through the list.
QString GridModel::lookupText(int column, const QVariant &key) const
{
    if (key.isNull())
        return {};
    const GridColumn &c = m_columns[column];
    if (!c.lookup || !c.lookup->isOpen())
        return {};
    auto it = m_lookupTexts.find(column);
    if (it == m_lookupTexts.end()) {
        QHash<QString, QString> texts;
        const int idField = c.lookup->fieldIndex(u"ID");
        const int textField = c.lookup->fieldIndex(c.spec.lookup.field);
        // Only the entries fetched so far are gathered; when the list grows, lookupChanged drops
        // this table and it is built again.
        if (idField >= 0 && textField >= 0)
            for (int row = 0; row < c.lookup->recordCount(); ++row)
                texts.insert(keyText(c.lookup->value(row, idField)),
                             c.lookup->value(row, textField).toString());
        it = m_lookupTexts.insert(column, texts);
    }
    return it->value(keyText(key));
}

QVariant GridModel::rawValue(int row, int column) const
{
    if (!m_dataset || row < 0 || row >= m_rows || column < 0 || column >= m_columns.size())
        return {};
    const int field = m_columns[column].field;
    // The row is a shown row and is translated here, so callers must not pass one that is already
    // a dataset row.
    return field < 0 ? QVariant() : m_dataset->value(datasetRow(row), field);
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant GridModel::columnRole(int column, int role) const
{
    const GridColumn &c = m_columns[column];
    switch (role) {
    case KindRole:
        return int(c.spec.kind);
    case FieldNameRole:
        return c.spec.name;
    case TagRole:
        return c.spec.tag;
    case ProtocolVisibleRole:
        return c.spec.visible;
    case LookupTokenRole:
        return c.spec.lookup.token;
    case LookupFieldRole:
        return c.spec.lookup.field;
    case BaseWidthRole:
        return c.spec.width;
    default:
        return {};
    }
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_columns.size())
        return {};
    const int column = index.column();
    const GridColumn &c = m_columns[column];
    switch (role) {
    case Qt::DisplayRole:
    case DisplayTextRole: {
        const QVariant v = rawValue(index.row(), column);
        // The display text of a check column stays empty because its state is drawn as a box;
        // DisplayTextRole still gives the value as text.
        if (c.spec.kind == ColumnKind::Check)
            return role == DisplayTextRole ? formatValue(ColumnKind::Check, v) : QVariant();
        if (c.spec.kind == ColumnKind::Lookup)
            return lookupText(column, v);
        return formatValue(c.spec.kind, v);
    }
    case Qt::EditRole:
        // The stored value, not the shown one: a lookup cell hands its editor the key.
        return rawValue(index.row(), column);
    case Qt::CheckStateRole:
        if (c.spec.kind != ColumnKind::Check)
            return {};
        // Only 1 is ticked; 0, NULL and any other number show an empty box.
        return rawValue(index.row(), column).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (c.spec.kind == ColumnKind::Currency || c.spec.kind == ColumnKind::Quantity)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (c.spec.kind == ColumnKind::Check)
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return columnRole(column, role);
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // An empty text replaces the row numbers that the base class would give.
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_columns[section].caption;
    return columnRole(section, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.column() >= m_columns.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const GridColumn &c = m_columns[index.column()]; // per painted cell: no copy
    // Four conditions must hold together: the model is editable, the tag is not positive, the
    // column is not a system one, and its name is listed or no list is set.
    if (m_editable && c.spec.tag <= 0 && !c.spec.system &&
        (m_editableFields.isEmpty() || m_editableFields.contains(c.spec.name))) {
        f |= Qt::ItemIsEditable;
        // The standard delegate toggles a box on a click only for cells that carry this flag.
        if (c.spec.kind == ColumnKind::Check)
            f |= Qt::ItemIsUserCheckable;
    }
    return f;
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !(flags(index) & Qt::ItemIsEditable) || !m_dataset)
        return false;
    const GridColumn &c = m_columns[index.column()];
    if (c.field < 0)
        return false;
    QVariant v = value;
    // A box is stored as a number: ticked gives 1, any other state 0.
    if (role == Qt::CheckStateRole)
        v = value.toInt() == Qt::Checked ? 1 : 0;
    else if (role != Qt::EditRole)
        return false;
    // setValue names a field but no row, so the dataset has to stand on the edited record first.
    // If it cannot move there, the edit is refused and nothing is written.
    if (!m_dataset->setCurrentRow(datasetRow(index.row())))
        return false;
    m_dataset->setValue(c.field, v);
    emit cellEdited(index.row(), index.column());
    return true;
}

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_dataset && m_dataset->isOpen() && !m_dataset->isFetchedAll();
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    // Views ask from inside their notifications: the rows come on the timer, never within
    // the caller's change; a held fetch waits for its start.
    if (canFetchMore(parent) && !m_fetchTimer.isActive() && !m_fetchWaiting)
        m_fetchTimer.start();
}

} // namespace quill::ui
