#pragma once

#include <QStyledItemDelegate>

namespace quill::ui {

// The delegate of the generic grid: asks the model what a column is (KindRole) and draws a
// check box column as a centred box (1 ticked, 0 and NULL empty), and, where the model lets a
// cell be edited, edits it with the framework's editors: a lookup combo over the column's
// list, a date-time editor "dd.MM.yyyy HH:mm", a money editor, a text editor. Texts come
// from the model (dates, money with the system's separators, lookup texts). Choosing an entry
// of a lookup cell's open list commits the edit and closes the editor; in the closed combo,
// letters typed find the entry that begins with them and the arrows step through the entries,
// for Enter to commit.
//
// Keys in an open cell editor: Enter commits the cell and closes the editor, Tab and Backtab
// commit and move to the neighbouring cell; none of them leaves the grid or reaches the
// grid's own Enter (which opens the row's card). A value the input rules refuse is shown,
// naming the field, and the editor stays open with what was typed.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    // Why the editor's value cannot go into the cell (InputRules.h); empty when it can.
    QString refusal(const QWidget *editor, const QAbstractItemModel *model, const QModelIndex &index) const;
};

} // namespace quill::ui
