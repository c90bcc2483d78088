#include "GridDelegate.h"

#include "Dataset.h"
#include "Editors.h"
#include "GridModel.h"
#include "uErrorDisplay.h"

#include <QApplication>
#include <QPainter>

namespace quill::ui {

namespace {

ColumnKind kindOf(const QModelIndex &index)
{
    return ColumnKind(index.data(KindRole).toInt());
}

const TGridModel *gridModelOf(const QModelIndex &index)
{
    return qobject_cast<const TGridModel *>(index.model());
}

} // namespace

void TGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const
{
    if (kindOf(index) != ColumnKind::Check) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = opt.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    QStyleOptionViewItem box = option;
    box.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, widget);
    box.rect = QRect(QPoint(option.rect.center().x() - indicator.width() / 2,
                            option.rect.center().y() - indicator.height() / 2),
                     indicator.size());
    box.state = option.state & ~QStyle::State_HasFocus;
    box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

QWidget *TGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                     const QModelIndex &index) const
{
    const TGridModel *model = gridModelOf(index);
    if (!model)
        return nullptr;
    const GridColumn &c = model->column(index.column());
    switch (c.spec.kind) {
    case ColumnKind::Check:
    case ColumnKind::Picker:
        return nullptr;
    case ColumnKind::Lookup:
        return quill::ui::createEditor(EditorKind::Lookup, c.lookup, c.spec.lookup.field, parent);
    case ColumnKind::DateTime:
        return quill::ui::createEditor(EditorKind::DateTime, nullptr, {}, parent);
    case ColumnKind::Currency:
        return quill::ui::createEditor(EditorKind::Currency, nullptr, {}, parent);
    case ColumnKind::Plain:
        break;
    }
    return quill::ui::createEditor(EditorKind::Text, nullptr, {}, parent);
}

void TGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    setEditorValue(editor, index.data(Qt::EditRole));
}

void TGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    const TGridModel *grid = qobject_cast<const TGridModel *>(model);
    QMetaType type;
    if (grid && grid->dataset()) {
        const int field = grid->column(index.column()).field;
        if (field >= 0)
            type = grid->dataset()->fields().at(field).metaType();
    }
    try {
        model->setData(index, quill::ui::editorValue(editor, type), Qt::EditRole);
    } catch (...) {
        quill::errors::showCurrentException();
    }
}

bool TGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    try {
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    } catch (...) {
        quill::errors::showCurrentException();
        return true;
    }
}

} // namespace quill::ui
