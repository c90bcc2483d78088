/*
 * Shows the rows of a GridModel as a table whose visible columns share the viewport's width, and
 * keeps the table's current row and the dataset's current record in step in both directions. The
 * wished width of a column lives in m_baseWidth; fitColumnsToWidth turns these wishes into real
 * section sizes whenever the viewport, the set of columns or their visibility changes. Three flags
 * tell the class's own changes from the user's: m_fitting for computed widths, m_restoring for a
 * stored layout being applied, m_syncing for a current row being passed on. Column order, widths
 * and hidden marks leave as strings through columnState and come back through restoreColumnState.
 */
#include "GridView.h"

#include "Dataset.h"
#include "GridDelegate.h"
#include "GridModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QSet>

namespace quill::ui {

namespace {

// The row indicator strip: a fixed width and no texts. Its size hint is that width; the
// header's own one measures the texts of up to 200 rows again after every insertion of rows.
class RowHeader : public QHeaderView
{
public:
    explicit RowHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
    {
        setSectionsClickable(true); // as the view's own row header: a click selects the row
        setHighlightSections(true);
    }
    // minimumWidth() is the width that setFixedWidth gives the strip in the GridView constructor.
    QSize sizeHint() const override { return {minimumWidth(), defaultSectionSize()}; }
};

} // namespace

GridView::GridView(QWidget *parent) : QTableView(parent), EmptyText(QStringLiteral("Нет данных"))
{
    setObjectName(QStringLiteral("GridView"));
    setLocale(quill::ui::russianLocale()); // what the delegates format with
    // The grid keeps the application's colours (not the form's), and shows its current row
    // as clearly in an inactive window as in the active one.
    QPalette p = QApplication::palette(this);
    // Writing each brush, even with the value it already has, marks it as set in this palette, so
    // the parent form's colours are not inherited over it. Only the two selection roles of the
    // inactive group take another group's brush, the active one.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = QPalette::ColorGroup(group);
            const auto r = QPalette::ColorRole(role);
            const bool selection = r == QPalette::Highlight || r == QPalette::HighlightedText;
            p.setBrush(g, r, p.brush(selection && g == QPalette::Inactive ? QPalette::Active : g, r));
        }
    setPalette(p);
    setItemDelegate(new GridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The view starts no editor on its own, whatever key or click arrives; an edit has to be
    // started by code.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    setWordWrap(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    // The view deletes its former header here, so the pointer is fetched and connected only
    // afterwards.
    setVerticalHeader(new RowHeader(this));
    QHeaderView *rows = verticalHeader();
    rows->setFixedWidth(13);
    rows->setSectionResizeMode(QHeaderView::Interactive);
    rows->setDefaultSectionSize(fontMetrics().height() + 8);
    connect(rows, &QHeaderView::sectionResized, this, [this](int, int, int size) {
        // Dragging one row's border sets the height for the whole grid. Changing the default size
        // raises sectionResized again for the rows it resizes, and the flag keeps those signals
        // from re-entering.
        if (m_rowSizing)
            return;
        m_rowSizing = true;
        verticalHeader()->setDefaultSectionSize(size); // every row still at the old default follows
        m_rowSizing = false;
    });

    QHeaderView *columns = horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setHighlightSections(false);
    // Captions start at the column's left edge, so a caption wider than its column keeps
    // its first letters.
    columns->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    columns->setSectionsMovable(true);
    // A click on a caption sorts by its column, the next one the other way; no column at first.
    columns->setSortIndicator(-1, Qt::AscendingOrder);
    columns->setSortIndicatorShown(true);
    columns->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(columns, &QHeaderView::customContextMenuRequested, this, [this](const QPoint &pos) {
        // Built anew for each request, so the check marks match the columns as they are now; the
        // menu deletes itself on closing.
        QMenu *menu = createColumnMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(horizontalHeader()->mapToGlobal(pos));
    });
    connect(columns, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Widths set while fitting are shares of the viewport, not wishes, and must not overwrite
        // the base widths. A size of 0 is what hiding a column reports; storing it would lose the
        // width the column needs when it is shown again.
        if (m_fitting || size <= 0)
            return;
        m_baseWidth[column] = size;
        m_userSized.insert(column);
        if (!m_restoring)
            emit columnStateChanged();
    });
    connect(columns, &QHeaderView::sectionMoved, this, [this] {
        if (!m_restoring)
            emit columnStateChanged();
    });
}

// The order matters: setModel installs a new selection model, so selectionModel() may be connected
// only after it. Base widths and user-sized marks are kept by column index and mean nothing for
// another model, so they are dropped. A null model leaves the view empty and unconnected.
void GridView::setGridModel(GridModel *model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    m_baseWidth.clear();
    m_userSized.clear();
    if (!model)
        return;
    // A stretch column follows what the rows hold.
    const auto refit = [this] {
        // Without a stretch column the widths depend only on the base widths and the viewport, so
        // changes of rows need no new fit.
        if (!m_stretchField.isEmpty())
            fitColumnsToWidth();
    };
    connect(model, &QAbstractItemModel::modelReset, this, refit);
    connect(model, &QAbstractItemModel::layoutChanged, this, refit);
    connect(model, &QAbstractItemModel::rowsInserted, this, refit);
    connect(model, &QAbstractItemModel::rowsRemoved, this, refit);
    connect(model, &QAbstractItemModel::dataChanged, this, refit);
    connect(model, &QAbstractItemModel::columnsInserted, this,
            [this](const QModelIndex &, int first, int last) { onColumnsInserted(first, last); });
    connect(model, &GridModel::currentRowChanged, this, &GridView::onModelCurrentRow);
    // Closing the dataset removes the rows and the current index with them. After reopening, each
    // insertion tries again until the dataset's current row is among the rows announced.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (m_model->dataset() && !currentIndex().isValid())
            onModelCurrentRow(m_model->dataset()->currentRow());
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // The flag breaks the circle between the two sides: setCurrentIndex in
                // onModelCurrentRow arrives here, and setCurrentRow can come back through the
                // model's currentRowChanged. An invalid index, as when the rows go away, must not
                // move the dataset. The row is translated because a sorted model shows the
                // dataset's rows in another order.
                if (m_syncing || !current.isValid() || !m_model->dataset())
                    return;
                m_syncing = true;
                m_model->dataset()->setCurrentRow(m_model->datasetRow(current.row()));
                m_syncing = false;
            });
    // The current record stays current, and in sight, when the rows are sorted.
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
        if (currentIndex().isValid())
            scrollTo(currentIndex());
    });
    // Columns the model had before it was connected sent no columnsInserted, so they are set up by
    // hand.
    if (model->columnCount() > 0)
        onColumnsInserted(0, model->columnCount() - 1);
    // Enabling sorting sorts at once by the header's sort section. The constructor set that to -1,
    // so a first model stays in the dataset's order until a caption is clicked.
    setSortingEnabled(true);
}

void GridView::onColumnsInserted(int first, int last)
{
    for (int c = first; c <= last; ++c) {
        setColumnHidden(c, !m_model->headerData(c, Qt::Horizontal, ProtocolVisibleRole).toBool());
        m_baseWidth[c] = m_model->headerData(c, Qt::Horizontal, BaseWidthRole).toInt();
    }
    fitColumnsToWidth();
    // Rows that arrived before the first columns had no cell to be current in.
    if (!currentIndex().isValid() && m_model->dataset())
        onModelCurrentRow(m_model->dataset()->currentRow());
}

// Takes a row of the dataset, not of the view. A row that is not announced yet is ignored; the
// rowsInserted handler asks again later.
void GridView::onModelCurrentRow(int datasetRow)
{
    const int row = m_model->viewRow(datasetRow);
    if (m_syncing || row < 0 || row >= m_model->rowCount())
        return;
    // Already on that row: returning keeps the user's current column instead of jumping to the
    // first one.
    if (currentIndex().isValid() && currentIndex().row() == row)
        return;
    const QList<int> visible = visibleColumns();
    m_syncing = true;
    setCurrentIndex(m_model->index(row, visible.isEmpty() ? 0 : visible.first()));
    m_syncing = false;
}

bool GridView::showsEmptyText() const
{
    return !m_model || m_model->rowCount() == 0;
}

// Gives logical column indexes in visual order, from left to right, so first() is the leftmost
// column on screen.
QList<int> GridView::visibleColumns() const
{
    QList<int> out;
    if (!m_model)
        return out;
    for (int v = 0; v < horizontalHeader()->count(); ++v) {
        const int logical = horizontalHeader()->logicalIndex(v);
        if (!isColumnHidden(logical))
            out.append(logical);
    }
    return out;
}

QMenu *GridView::createColumnMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("ColumnMenu"));
    if (!m_model)
        return menu;
    const QList<int> visible = visibleColumns();
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (!m_model->headerData(c, Qt::Horizontal, ProtocolVisibleRole).toBool())
            continue;
        QAction *a = menu->addAction(m_model->headerData(c, Qt::Horizontal).toString());
        a->setCheckable(true);
        a->setChecked(!isColumnHidden(c));
        a->setData(c);
        // The entry of the only visible column is disabled, so the menu cannot hide the last one.
        a->setEnabled(!(visible.size() == 1 && visible.first() == c));
        // Connected after setChecked, so that filling the menu does not toggle any column.
        connect(a, &QAction::toggled, this, [this, c](bool on) { setUserColumnVisible(c, on); });
    }
    return menu;
}

void GridView::setUserColumnVisible(int column, bool visible)
{
    if (!m_model || column < 0 || column >= m_model->columnCount())
        return;
    if (!m_model->headerData(column, Qt::Horizontal, ProtocolVisibleRole).toBool())
        return;
    if (!visible && visibleColumns() == QList<int>{column})
        return;
    // Nothing changes, so there is no refit and no columnStateChanged.
    if (isColumnHidden(column) == !visible)
        return;
    setColumnHidden(column, !visible);
    fitColumnsToWidth();
    if (!m_restoring)
        emit columnStateChanged();
}

// Writes one entry per column in visual order, as name:width with :hidden added for a hidden one,
// for example CITY:120:hidden. Columns hidden by the protocol are left out. A hidden section
// measures 0, so its base width is written instead.
QStringList GridView::columnState() const
{
    QStringList out;
    if (!m_model)
        return out;
    const QHeaderView *header = horizontalHeader();
    for (int v = 0; v < header->count(); ++v) {
        const int c = header->logicalIndex(v);
        if (!m_model->headerData(c, Qt::Horizontal, ProtocolVisibleRole).toBool())
            continue;
        const bool hidden = isColumnHidden(c);
        const int width =
            hidden ? m_baseWidth.value(c, header->defaultSectionSize()) : header->sectionSize(c);
        QString entry = m_model->column(c).spec.name + u':' + QString::number(width);
        if (hidden)
            entry += QStringLiteral(":hidden");
        out.append(entry);
    }
    return out;
}

// Reads the entries of columnState. Unknown fields, repeated ones and columns hidden by the
// protocol are skipped, and a missing or non-positive width leaves the base width alone. No
// columnStateChanged is emitted while m_restoring is set, which includes the final fit.
void GridView::restoreColumnState(const QStringList &state)
{
    if (!m_model || state.isEmpty())
        return;
    m_restoring = true;
    QHeaderView *header = horizontalHeader();
    QList<int> stored; // the columns named, in their stored order
    QHash<int, int> widths;
    QSet<int> hidden;
    for (const QString &entry : state) {
        const QStringList parts = entry.trimmed().split(u':');
        const int c = m_model->columnOfField(parts.value(0));
        if (c < 0 || stored.contains(c) ||
            !m_model->headerData(c, Qt::Horizontal, ProtocolVisibleRole).toBool())
            continue;
        stored.append(c);
        bool ok = false;
        const int width = parts.value(1).toInt(&ok);
        if (ok && width > 0)
            widths.insert(c, width);
        if (parts.value(2) == u"hidden")
            hidden.insert(c);
    }
    // The visual order: the stored columns as stored; a column the state does not know goes
    // after the column that precedes it in the model (first when none does).
    QList<int> order = stored;
    // Going upwards, column c - 1 is already placed when c is looked at. With four columns and a
    // stored order of 2, 0, column 1 goes after 0 (2, 0, 1) and column 3 after 2, giving 2, 3, 0,
    // 1.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (order.contains(c))
            continue;
        const qsizetype before = c > 0 ? order.indexOf(c - 1) : -1;
        order.insert(before + 1, c);
    }
    // Positions are filled from the left, so a later move takes its section from further right and
    // leaves the settled ones in place.
    for (int v = 0; v < order.size(); ++v) {
        const int from = header->visualIndex(order[v]);
        if (from != v)
            header->moveSection(from, v);
    }
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        m_baseWidth[it.key()] = it.value();
    for (int c : std::as_const(stored))
        setColumnHidden(c, hidden.contains(c));
    if (visibleColumns().isEmpty() && !stored.isEmpty()) // one column stays visible
        setColumnHidden(stored.first(), false);
    fitColumnsToWidth();
    m_restoring = false;
}

// The name is put in upper case, as the field names of the result are. An empty name returns the
// grid to proportional shares.
void GridView::setStretchColumn(const QString &field)
{
    m_stretchField = field.toUpper();
    fitColumnsToWidth();
}

// Returns false before touching any width, so fitColumnsToWidth can fall back to proportional
// shares.
bool GridView::fitAroundStretchColumn(const QList<int> &visible, int available)
{
    const int stretch = m_model->columnOfField(m_stretchField);
    if (stretch < 0 || !visible.contains(stretch))
        return false;
    const QHeaderView *header = horizontalHeader();
    // What a column needs: its widest cell, its caption with the sort mark; a column the user
    // sized keeps that size.
    const auto cells = [this](int c) { return std::max(sizeHintForColumn(c), 0); };
    QHash<int, int> full, least;
    int fullSum = 0, leastSum = 0;
    for (int c : visible) {
        if (c == stretch)
            continue;
        // Both sums get the same width here, so a user-sized column is not narrowed to make room
        // for captions.
        if (m_userSized.contains(c)) {
            full[c] = least[c] = std::max(24, m_baseWidth.value(c));
        } else {
            least[c] = std::max(24, cells(c));
            full[c] = std::max(least[c], header->sectionSizeHint(c));
        }
        fullSum += full[c];
        leastSum += least[c];
    }
    const int stretchNeed = std::max({24, cells(stretch), header->sectionSizeHint(stretch)});
    // The captions whole when the stretch column keeps its need, else only the cells whole;
    // when even that does not fit, the shares of what the cells need.
    const QHash<int, int> *widths = nullptr;
    // With 600 pixels available, fullSum 350, leastSum 260 and stretchNeed 280, the full widths
    // need 630 and fail, the least ones need 540 and fit; the stretch column then gets 600 - 260 =
    // 340.
    if (fullSum + stretchNeed <= available)
        widths = &full;
    else if (leastSum + stretchNeed <= available)
        widths = &least;
    else
        return false;
    m_fitting = true;
    int used = 0;
    for (int c : visible)
        if (c != stretch) {
            horizontalHeader()->resizeSection(c, widths->value(c));
            used += widths->value(c);
        }
    horizontalHeader()->resizeSection(stretch, available - used);
    m_fitting = false;
    return true;
}

// Without a usable stretch column, each visible column gets a share in proportion to its base
// width. The last one takes the remainder, which absorbs the rounding: three columns of 150 in 500
// pixels become 166, 166 and 168.
void GridView::fitColumnsToWidth()
{
    const QList<int> visible = visibleColumns();
    const int available = viewport()->width();
    if (visible.isEmpty() || available <= 0)
        return;
    if (!m_stretchField.isEmpty() && fitAroundStretchColumn(visible, available))
        return;
    double total = 0;
    for (int c : visible)
        total += std::max(1, m_baseWidth.value(c, 150));
    m_fitting = true;
    int used = 0;
    for (int i = 0; i < visible.size(); ++i) {
        const int c = visible[i];
        int w = i + 1 == visible.size() ? available - used
                                        : int(std::max(1, m_baseWidth.value(c, 150)) * available / total);
        // The minimum can push the sum past the viewport: three equal columns in 60 pixels become
        // 24 each, 72 in all, and the grid scrolls sideways.
        w = std::max(w, 24);
        horizontalHeader()->resizeSection(c, w);
        used += w;
    }
    m_fitting = false;
}

// Also reached when a vertical scroll bar appears or goes, since that changes the viewport's
// width.
void GridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    fitColumnsToWidth();
}

void GridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (!showsEmptyText())
        return;
    // Painted on the viewport after the base class has drawn, so the text lies on top of the empty
    // table.
    QPainter p(viewport());
    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    p.drawText(viewport()->rect().adjusted(4, 10, -4, 0), Qt::AlignHCenter | Qt::AlignTop, EmptyText);
}

} // namespace quill::ui
