#pragma once

#include <QHash>
#include <QSet>
#include <QTableView>

class QMenu;

namespace quill::ui {

class GridModel;

// The table view of a grid frame over a GridModel.
// - Its current row is the dataset's current row, both ways.
// - Columns the protocol hides (ID, PASSWORD, SYS_) are hidden when created; the user may
//   hide and show the others through the header's context menu (one stays visible).
// - Columns fill the width, in proportion to their widths (the protocol's at first, the
//   user's after a drag). A list with a stretch column (a line list's name) sizes the others
//   to their captions and cells instead (a column the user dragged keeps the user's width)
//   and gives the stretch column the rest, refitting as the rows change.
// - Rows: the user may drag a row's height in the 13-pixel indicator; all rows follow.
// - An empty list shows EmptyText ("Нет данных").
// Every column is read-only unless the model is made editable.
class GridView : public QTableView
{
    Q_OBJECT
public:
    explicit GridView(QWidget *parent = nullptr);

    void setGridModel(GridModel *model);
    GridModel *gridModel() const { return m_model; }

    QString EmptyText;
    bool showsEmptyText() const;

    // The header's menu: one checkable entry per column the user may hide.
    QMenu *createColumnMenu(QWidget *parent);
    void setUserColumnVisible(int column, bool visible);
    // Visible columns in the order the user sees them.
    QList<int> visibleColumns() const;
    void fitColumnsToWidth();
    // The column of the field takes the width the others leave (see above); empty: none.
    void setStretchColumn(const QString &field);

    // What the user made of the columns: one entry per column the user may show, in the order
    // the user sees them, "FIELD:width" or "FIELD:width:hidden". Kept by field name, so a
    // stored state still applies after a version adds, drops or reorders columns.
    QStringList columnState() const;
    // Gives such a state back to the columns it names; the others keep their place (after the
    // column before them) and their protocol width.
    void restoreColumnState(const QStringList &state);

signals:
    // The user resized, moved, hid or showed a column (never the view's own fitting).
    void columnStateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onColumnsInserted(int first, int last);
    void onModelCurrentRow(int row);
    // fitColumnsToWidth with a stretch column; false when it is not shown.
    bool fitAroundStretchColumn(const QList<int> &visible, int available);

    GridModel *m_model = nullptr;
    QHash<int, int> m_baseWidth; // per column: the width its share of the view is computed from
    bool m_fitting = false;
    bool m_syncing = false;
    bool m_rowSizing = false;
    bool m_restoring = false;
    QString m_stretchField;
    QSet<int> m_userSized; // columns whose width the user set (a drag or a stored state)
};

} // namespace quill::ui
