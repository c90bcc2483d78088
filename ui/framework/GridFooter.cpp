/*
 * Keeps running sums and counts over a grid's rows and shows them in labels aligned with the
 * columns. The model's signals drive the numbers: rows appended directly after those already
 * counted go through addRows, other changes through recompute, which starts again from zero. The
 * header's and scroll bar's signals drive the positions through place. Both ways of computing end
 * in addRows, which updates the labels, places them and emits recomputed. The view must have its
 * model before the footer is constructed, because the connections to it are made there.
 */
#include "GridFooter.h"

#include "AmountInWords.h"
#include "ColumnProtocol.h"
#include "GridModel.h"
#include "GridView.h"

#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>

#include <algorithm>

#include <utility>

namespace quill::ui {

QString GridFooter::currencyText()
{
    return quill::documents::currencyTexts().sign;
}

GridFooter::GridFooter(GridView *view, QWidget *parent) : QWidget(parent), m_view(view)
{
    setObjectName(QStringLiteral("Footer"));
    setMinimumHeight(fontMetrics().height() + 6);
    hide();
    QHeaderView *header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, &GridFooter::place);
    connect(header, &QHeaderView::sectionMoved, this, &GridFooter::place);
    connect(header, &QHeaderView::geometriesChanged, this, &GridFooter::place);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, &GridFooter::place);
    if (GridModel *model = view->gridModel()) {
        // Rows appended at the end (a background fetch) are added to the sums; anything else
        // recomputes them.
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex &, int first, int last) {
                    // Holds when the new rows directly follow the counted ones: with 256 rows
                    // counted, an insert of 256 to 511 adds just those 256. A row inserted further
                    // up shifts the others, so everything is summed again.
                    if (first == m_counted)
                        addRows(first, last);
                    else
                        recompute();
                });
        // These two signals share one signature and fit in one list. New columns matter because a
        // summary may have been waiting for its column.
        for (auto signal : {&QAbstractItemModel::rowsRemoved, &QAbstractItemModel::columnsInserted})
            connect(model, signal, this, &GridFooter::recompute);
        connect(model, &QAbstractItemModel::modelReset, this, &GridFooter::recompute);
        connect(model, &QAbstractItemModel::dataChanged, this, &GridFooter::recompute);
    }
}

void GridFooter::addSummary(const QString &field, Kind kind)
{
    // The field is kept in upper case, the form find compares with. The same field may carry both
    // kinds, hence the label names such as PRICE_SUM and PRICE_COUNT.
    Item item{field.toUpper(), kind};
    item.label = new QLabel(this);
    item.label->setObjectName(item.field +
                              (kind == Kind::Sum ? QStringLiteral("_SUM") : QStringLiteral("_COUNT")));
    item.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_items.append(item);
    show();
    recompute();
}

void GridFooter::clearSummaries()
{
    // The labels are children of the footer and would otherwise stay until it is destroyed.
    for (Item &item : m_items)
        delete item.label;
    m_items.clear();
    hide();
}

const GridFooter::Item *GridFooter::find(const QString &field, Kind kind) const
{
    const QString upper = field.toUpper();
    for (const Item &item : m_items)
        if (item.field == upper && item.kind == kind)
            return &item;
    return nullptr;
}

double GridFooter::value(const QString &field, Kind kind) const
{
    const Item *item = find(field, kind);
    return item ? item->value : 0;
}

QString GridFooter::text(const QString &field, Kind kind) const
{
    const Item *item = find(field, kind);
    return item ? item->label->text() : QString();
}

void GridFooter::recompute()
{
    // addRows adds to what is there, so the values and m_counted must be zero first. Without a
    // model or rows the range is 0 to -1: nothing is added, but the labels are still refreshed.
    for (Item &item : m_items)
        item.value = 0;
    m_counted = 0;
    GridModel *model = m_view->gridModel();
    addRows(0, model ? model->rowCount() - 1 : -1);
}

void GridFooter::addRows(int first, int last)
{
    GridModel *model = m_view->gridModel();
    for (Item &item : m_items) {
        const int column = model ? model->columnOfField(item.field) : -1;
        if (column >= 0) {
            for (int row = first; row <= last; ++row) {
                const QVariant v = model->rawValue(row, column);
                // For the values 100, NULL and 50 the count is 2 and the sum 150.
                if (item.kind == Kind::Count)
                    item.value += v.isNull() ? 0 : 1;
                else
                    item.value += v.toDouble(); // NULL and non-numbers give 0
            }
        }
        if (column < 0)
            item.label->clear();
        else if (item.kind == Kind::Count)
            item.label->setText(QString::number(qint64(item.value)));
        else
            item.label->setText(formatCurrency(item.value) + u' ' + currencyText());
    }
    // An empty range must not lower the number of rows already counted.
    m_counted = std::max(m_counted, last + 1);
    place();
    emit recomputed();
}

void GridFooter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

// Each label spans its column, shifted by the view's frame and vertical header.
void GridFooter::place()
{
    GridModel *model = m_view->gridModel();
    QHeaderView *header = m_view->horizontalHeader();
    // The distance from the footer's left edge to the view's cell area, measured in window
    // coordinates since the two widgets need not share a parent. With a frame of 1 and a vertical
    // header of 20 it is 21, if both widgets start at the same x.
    const int offset =
        m_view->viewport()->mapTo(window(), QPoint(0, 0)).x() - mapTo(window(), QPoint(0, 0)).x();
    for (Item &item : m_items) {
        const int column = model ? model->columnOfField(item.field) : -1;
        if (column < 0 || header->isSectionHidden(column)) {
            item.label->hide();
            continue;
        }
        // The viewport position already includes scrolling and moved columns. With an offset of
        // 21, a column at 100 that is 80 wide gets a label at 121, 76 wide; the 4 pixels keep
        // right-aligned text off the column's edge.
        const int x = offset + header->sectionViewportPosition(column);
        item.label->setGeometry(x, 0, header->sectionSize(column) - 4, height());
        item.label->show();
    }
}

} // namespace quill::ui
