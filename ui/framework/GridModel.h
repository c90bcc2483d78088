#pragma once

#include "ColumnProtocol.h"
#include "Dataset.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <vector>

namespace quill::ui {

// Roles through which the view, the delegate, the export and the cards learn what a column is
// (from data() of any cell and from headerData() of the column) instead of counting indexes.
enum GridRole
{
    KindRole = Qt::UserRole + 1, // ColumnKind as int
    FieldNameRole,               // the result column's name (upper case)
    TagRole,                     // 1: not directly editable
    ProtocolVisibleRole,         // false for the columns the protocol hides (ID, PASSWORD, SYS_)
    LookupTokenRole,
    LookupFieldRole,
    BaseWidthRole,   // the protocol's width in pixels
    DisplayTextRole, // the text the cell stands for ("true"/"false" for check boxes)
};

// One grid column: a result column of the dataset, described by the protocol.
struct GridColumn
{
    ColumnSpec spec;
    QString caption;                 // the protocol's, replaced by the settings file
    QPointer<quill::Dataset> lookup; // the list of a lookup column
    int field = -1;                  // index in the dataset's current result, -1 when absent
};

// The generic table model over one of the data module's long-lived datasets.
//
// Rows: the rows the dataset has fetched. When the dataset opens with only a first
// slice, the model fetches the rest on a zero-interval timer in slices that end within
// sliceBudget() milliseconds (one block of rows at the least; 50, so that with the repaint
// after a slice the window never stands still for 100 ms), so the event loop runs between
// slices and a result of any size never freezes the window; the rows of those slices reach
// the views every 250 ms or so (each time they lay out and repaint), and all of them when the
// fetch ends or fails. Rows are removed on close and inserted on open (never a reset), so the
// view keeps its column state across refreshes.
//
// Order: the rows as the dataset holds them, or sorted by one column (sort(), what a click on
// the view's header asks for): numbers, money and check boxes as numbers, dates as dates, texts
// and lookup names by the Russian collation, nulls first. The model's rows are then a
// permutation of the dataset's rows (datasetRow/viewRow translate); the dataset itself is not
// reordered, so its current row, its edits and the fetch go on as before. Rows fetched in the
// background are merged into their places; a refresh sorts the new rows by the same column.
//
// Columns: created by createColumns() from the dataset's fields, once per field name, and
// never removed; a later open whose result lacks a field leaves that column empty.
//
// The model shows no message: errors of its datasets reach the caller of createColumns(), a
// failure of the background fetch is announced by fetchFailed.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The list behind a lookup column: a dataset holding the field named by ref, opened if it
    // was closed; nullptr when the reference does not resolve (then no column is made).
    using LookupResolver = std::function<quill::Dataset *(const LookupRef &ref)>;

    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    void setDataset(quill::Dataset *dataset);
    quill::Dataset *dataset() const { return m_dataset; }

    // The data module's lookup list of sp{TOKEN}Open (the dataset of ds{TOKEN}Open), which no
    // window's filter narrows; the default resolver. Asked again at every open of the
    // model's dataset, so that a list changed since is read anew.
    static quill::Dataset *resolveInDataModule(const LookupRef &ref);
    void setLookupResolver(LookupResolver resolver);

    // Adds a column for every field of the open dataset that has none yet, in field order,
    // following the column-name protocol. Returns how many were added. Throws DbError when a
    // lookup list cannot be opened.
    int createColumns();
    const QList<GridColumn> &columns() const { return m_columns; }
    const GridColumn &column(int column) const { return m_columns.at(column); }
    int columnOfField(QStringView fieldName) const; // -1 when none
    void setCaption(int column, const QString &caption);
    // 1 marks a column that is not directly editable (in the grid, and read-only in a
    // list-style card); 0 lets it be.
    void setTag(int column, int tag);

    // The grid's columns are read-only unless this is switched on (then columns with tag 0
    // are edited through the delegate into the dataset's row).
    void setEditable(bool on) { m_editable = on; }
    bool isEditable() const { return m_editable; }
    // While editing is on, only the columns of these fields (any letter case) take edits;
    // empty (the default): every column with tag 0 that is not a system column.
    void setEditableFields(const QStringList &fields);

    // The value of a cell as the dataset holds it (a lookup column: the key).
    QVariant rawValue(int row, int column) const;

    // Background fetching.
    // Held, the next opening leaves the background fetch to startBackgroundFetch (a shown
    // grid's frame starts it once the first screen has painted).
    void holdBackgroundFetch(bool held) { m_fetchHeld = held; }
    void startBackgroundFetch();
    int sliceBudget() const { return m_budgetMs; }
    void setSliceBudget(int milliseconds) { m_budgetMs = milliseconds; }
    bool isFetching() const { return m_fetchTimer.isActive() || m_fetchWaiting; }
    // Fetches every remaining row now.
    void fetchAll();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    // The dataset's row shown at a row of the model, and back (-1 outside).
    int datasetRow(int row) const;
    int viewRow(int datasetRow) const;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    void currentRowChanged(int row); // the dataset's current row moved
    // A cell took an edit: its new value is in the dataset's row, which is being edited.
    void cellEdited(int row, int column);
    void fetchFinished(); // every row of the result is here
    // The background fetch failed: the rows fetched so far stay, the rest is not to be had.
    void fetchFailed(const QString &message);

private:
    void onOpened();
    void onClosed();
    void onRowsAppended(int first, int last);
    void fetchSlice();
    void resolveFields();
    void lookupChanged(quill::Dataset *list);
    QString lookupText(int column, const QVariant &key) const;
    QVariant columnRole(int column, int role) const;
    // Sorting: the keys of rows [from, m_rows) appended, then the model's order rebuilt.
    void extendSortKeys(int from);
    bool sortLess(int a, int b) const;
    void sortRows(int keepFrom);
    void clearOrder();
    // Runs a change of the rows' order inside one layout change; the persistent indexes (the
    // current record among them) follow their dataset rows.
    void reorder(const std::function<void()> &change);

    QPointer<quill::Dataset> m_dataset;
    QList<GridColumn> m_columns;
    int m_rows = 0; // rows announced to the views; never more than the dataset holds
    bool m_editable = false;
    QSet<QString> m_editableFields; // upper case; empty: no restriction
    LookupResolver m_resolver;
    QTimer m_fetchTimer;
    int m_budgetMs = 50;
    bool m_fetchHeld = false;    // for the next opening
    bool m_fetchWaiting = false; // opened held: the fetch waits for startBackgroundFetch
    bool m_inSlice = false;      // a slice announces its rows at its end, if at all
    QElapsedTimer m_announced;   // since rows last reached the views
    // Display texts of the lookup lists, by column, built on first use and dropped whenever
    // the list changes.
    mutable QHash<int, QHash<QString, QString>> m_lookupTexts;
    QSet<const quill::Dataset *> m_watchedLists; // lists whose changes this model follows
    int m_sortColumn = -1;                       // -1: the dataset's order
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::vector<int> m_order; // model row -> dataset row; empty: the same
    std::vector<int> m_where; // dataset row -> model row
    // Per dataset row, the sort key: a number, or a position in m_texts' collated order.
    std::vector<double> m_numberKeys;
    std::vector<QCollatorSortKey> m_textKeys;
    bool m_textSort = false;
};

} // namespace quill::ui
