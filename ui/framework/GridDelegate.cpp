#include "GridDelegate.h"

#include "Dataset.h"
#include "Editors.h"
#include "GridModel.h"
#include "InputRules.h"
#include "uErrorDisplay.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>

namespace quill::ui {

namespace {

ColumnKind kindOf(const QModelIndex &index)
{
    return ColumnKind(index.data(KindRole).toInt());
}

// Null when the view shows some other model, such as a proxy; createEditor then offers no editor.
const GridModel *gridModelOf(const QModelIndex &index)
{
    return qobject_cast<const GridModel *>(index.model());
}

// The metadata of the field behind a column; nullptr when the result has no such field.
const quill::Column *fieldOf(const GridModel *model, int column)
{
    if (!model || !model->dataset())
        return nullptr;
    const int field = model->column(column).field;
    return field >= 0 ? &model->dataset()->fields().at(field) : nullptr;
}

// Dereferences the model and its dataset without a check, so call it after fieldOf has returned a
// field for the same column.
ValueRule ruleOf(const GridModel *model, int column)
{
    return valueRule(model->dataset()->name(), model->column(column).spec.name);
}

} // namespace

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    // Other kinds need nothing special, as their text and alignment come from the model's roles.
    if (kindOf(index) != ColumnKind::Check) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // With text and indicator removed, the style draws just the cell itself (background,
    // selection); the box is drawn separately below, since the style would place it at its own
    // position.
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    QStyleOptionViewItem box = option;
    box.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, widget);
    // Just the size of the style's rectangle is used. A cell 100 wide starting at x 0 has its
    // centre at 49, so a box 16 wide starts at 49 - 8 = 41.
    box.rect = QRect(QPoint(option.rect.center().x() - indicator.width() / 2,
                            option.rect.center().y() - indicator.height() / 2),
                     indicator.size());
    box.state = option.state & ~QStyle::State_HasFocus;
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                    const QModelIndex &index) const
{
    const GridModel *model = gridModelOf(index);
    if (!model)
        return nullptr;
    const GridColumn &c = model->column(index.column());
    QWidget *editor = nullptr;
    switch (c.spec.kind) {
    case ColumnKind::Check:
    case ColumnKind::Picker:
        return nullptr;
    case ColumnKind::Lookup: {
        auto *combo = qobject_cast<LookupCombo *>(
            quill::ui::createEditor(EditorKind::Lookup, c.lookup, c.spec.lookup.field, parent));
        // A choice from the open list is the whole edit: it is handed to the model at once.
        // Letters typed and arrows in the closed combo only step through the entries; Enter
        // or Tab then hands the entry over, Escape gives it up.
        auto *self = const_cast<GridDelegate *>(this);
        connect(combo, &LookupCombo::chosenFromList, self, [self, combo] {
            emit self->commitData(combo);
            emit self->closeEditor(combo);
        });
        return combo;
    }
    case ColumnKind::DateTime:
        return quill::ui::createEditor(EditorKind::DateTime, nullptr, {}, parent);
    case ColumnKind::Currency:
        editor = quill::ui::createEditor(EditorKind::Currency, nullptr, {}, parent);
        break;
    case ColumnKind::Quantity:
        editor = quill::ui::createEditor(EditorKind::Quantity, nullptr, {}, parent);
        break;
    case ColumnKind::Plain:
        editor = quill::ui::createEditor(EditorKind::Text, nullptr, {}, parent);
        break;
    }
    if (const quill::Column *field = fieldOf(model, index.column())) {
        const QString caption = c.caption;
        applyInputRules(editor, *field, ruleOf(model, index.column()), [caption] { return caption; });
    }
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // EditRole gives the stored value, not the shown text: for a lookup cell that is the key.
    setEditorValue(editor, index.data(Qt::EditRole));
}

namespace {

QVariant valueOf(const QWidget *editor, const GridModel *grid, const QModelIndex &index)
{
    const quill::Column *field = fieldOf(grid, index.column());
    return quill::ui::editorValue(editor, field ? field->metaType() : QMetaType());
}

} // namespace

QString GridDelegate::refusal(const QWidget *editor, const QAbstractItemModel *model,
                              const QModelIndex &index) const
{
    const GridModel *grid = qobject_cast<const GridModel *>(model);
    const quill::Column *field = fieldOf(grid, index.column());
    if (!field)
        return {};
    return valueRefusal(*field, ruleOf(grid, index.column()), grid->column(index.column()).caption,
                        valueOf(editor, grid, index));
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (const QString refused = refusal(editor, model, index); !refused.isEmpty()) {
        quill::errors::showError(refused); // the cell keeps its value
        return;
    }
    const QVariant value = valueOf(editor, qobject_cast<const GridModel *>(model), index);
    quill::errors::guard([&] { model->setData(index, value, Qt::EditRole); });
}

bool GridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (!editor || event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(object, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
    if (!enter && !tab)
        return QStyledItemDelegate::eventFilter(object, event);
    if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->view() && combo->view()->isVisible())
        return false; // the open list takes its own Enter
    // A cell is edited where the grid's cursor is (double click, F2, a click on the current cell).
    auto *view = qobject_cast<QAbstractItemView *>(parent());
    const QModelIndex index = view ? view->currentIndex() : QModelIndex();
    if (index.isValid() && view->indexWidget(index) == editor) {
        if (const QString refused = refusal(editor, index.model(), index); !refused.isEmpty()) {
            quill::errors::showError(refused);
            return true;
        }
    }
    if (tab)
        return QStyledItemDelegate::eventFilter(object, event); // commits and moves to the next cell
    // Committed at once and the key kept here: the editor would ignore Enter and hand it on
    // to the grid, whose Enter opens the row's card.
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
    return true;
}

// A click or the space key on a check box cell arrives here; the base class works out the new
// state and calls the model's setData with CheckStateRole, which may raise a database error.
bool GridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                               const QModelIndex &index)
{
    bool handled = true; // an event whose handling failed is not handed on
    quill::errors::guard([&] { handled = QStyledItemDelegate::editorEvent(event, model, option, index); });
    return handled;
}

} // namespace quill::ui
