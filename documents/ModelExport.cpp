/*
 * Writes the rows of an item model to a workbook file, either as a plain list (exportModel) or as
 * a titled report with totals (exportReport). Both create the workbook, fill one sheet and only
 * then save. The two layouts pass their data cells through writeCell, which picks the value, the
 * number format and the text a column is sized by from the column's kind. Column widths are fitted
 * after the cells are written, since they depend on those texts.
 */
#include "ModelExport.h"

#include "Money.h"

#include "Workbook.h"

#include <QAbstractItemModel>

#include <cmath>
#include <string>

namespace quill::documents {

namespace {

const QString kMoneyFormat = QStringLiteral("#,##0.00");
// In a workbook's number format mm after hh means minutes and elsewhere the month, unlike Qt's
// pattern, which needs MM for the month.
const QString kDateTimeFormat = QStringLiteral("dd.mm.yyyy hh:mm");

// A text of n characters: what a column is sized by where the shown text's length is known
// without making the text (the dates' and the money's, thousands of times over).
const QString &ofLength(qsizetype n)
{
    // Kept between calls and grown on demand, so that texts[n] has n characters. A later call may
    // grow the list and move its items, so the returned reference is to be used at once.
    static QList<QString> texts;
    while (texts.size() <= n)
        texts.append(QString(texts.size(), u'0'));
    return texts[n];
}

// The length of the money text ("-12 345,60"): the integer digits grouped by threes, two
// decimals, the sign.
qsizetype moneyLength(double value)
{
    const double cents = std::abs(quill::roundMoney(value)) * 100;
    // Keeps the conversion to qint64 below within range. NaN fails the comparison too and is
    // measured by its formatted text.
    if (!(cents < 1e17))
        return quill::ui::formatCurrency(value).size();
    int digits = 1;
    for (qint64 whole = qint64(cents) / 100; whole >= 10; whole /= 10)
        ++digits;
    // For -12345.60: 5 digits, (5 - 1) / 3 = 1 separator, 3 for the comma and decimals, 1 for the
    // minus, 10 in all. A negative value that rounds to zero is counted without a sign.
    return digits + (digits - 1) / 3 + 3 + (value < 0 && cents > 0 ? 1 : 0);
}

// The shown date-time, "dd.MM.yyyy HH:mm", is as long as its pattern.
const qsizetype kDateTimeLength = qsizetype(std::char_traits<char16_t>::length(quill::kDateTimeFormat));

} // namespace

// The format is taken by value: the number format set for one cell must not carry over to the
// next, as callers pass the same format for a whole table. Null money, quantities and dates stay
// empty cells instead of becoming zeros.
void writeCell(Sheet &sheet, int row, int column, const QModelIndex &index, quill::ui::ColumnKind kind,
               CellFormat format)
{
    using quill::ui::ColumnKind;
    const QVariant raw = index.data(Qt::EditRole);
    switch (kind) {
    case ColumnKind::Currency:
        format.numberFormat = kMoneyFormat;
        if (raw.isNull())
            sheet.write(row, column, QVariant(), format);
        else {
            // The cell holds the kopecks shown, so the sheet's sums are the list's.
            const double money = quill::roundMoney(raw.toDouble());
            sheet.write(row, column, money, format, ofLength(moneyLength(money)));
        }
        break;
    case ColumnKind::Quantity:
        sheet.write(row, column,
                    raw.isNull() ? QVariant() : QVariant(quill::ui::roundQuantity(raw.toDouble())), format,
                    index.data(Qt::DisplayRole).toString());
        break;
    case ColumnKind::DateTime:
        format.numberFormat = kDateTimeFormat;
        sheet.write(row, column, raw, format, raw.isNull() ? QString() : ofLength(kDateTimeLength));
        break;
    case ColumnKind::Check:
        // Only 1 counts as checked; a null value reads as 0 and is written as false.
        sheet.write(row, column, raw.toInt() == 1, format);
        break;
    case ColumnKind::Lookup:
    case ColumnKind::Picker: {
        // These kinds export the text the list shows, not the edit value; an empty text becomes an
        // empty cell.
        const QString shown = index.data(Qt::DisplayRole).toString();
        sheet.write(row, column, shown.isEmpty() ? QVariant() : QVariant(shown), format);
        break;
    }
    case ColumnKind::Plain:
        sheet.write(row, column, raw, format, index.data(Qt::DisplayRole).toString());
        break;
    }
}

void writeModel(Sheet &sheet, const QAbstractItemModel &model, const QList<ExportColumn> &columns)
{
    CellFormat head;
    head.bold = true;
    head.border = true;
    head.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    head.wrap = true;
    for (int i = 0; i < columns.size(); ++i)
        sheet.writeText(0, i, columns[i].caption, head);

    CellFormat cell;
    cell.border = true;
    // Sheet row 0 holds the captions, so model row 0 lands in row 1. i is the column in the sheet,
    // columns[i].column the one in the model; the two need not agree.
    for (int row = 0; row < model.rowCount(); ++row)
        for (int i = 0; i < columns.size(); ++i)
            writeCell(sheet, row + 1, i, model.index(row, columns[i].column), columns[i].kind, cell);
    sheet.fitColumns();
}

void writeReport(Sheet &sheet, const QAbstractItemModel &model, const ReportLayout &layout)
{
    // Rows and columns count from 0 here: row 2 of the sheet is 1.
    constexpr int kTitleRow = 1, kHeadRow = 3, kFirstDataRow = 4;
    const int last = int(layout.columns.size()) - 1;
    // Without columns there is no range to merge for the title, so the sheet stays empty;
    // exportReport still saves the book.
    if (last < 0)
        return;
    CellFormat title;
    title.bold = true;
    title.fontSize = 16;
    title.alignment = Qt::AlignHCenter;
    sheet.merge(kTitleRow, 0, kTitleRow, last, layout.title, title);
    CellFormat centred;
    centred.alignment = Qt::AlignHCenter;
    sheet.merge(kTitleRow + 1, 0, kTitleRow + 1, last, QString(), centred);

    CellFormat head = centred;
    head.border = true;
    head.mediumBorder = true;
    for (int i = 0; i <= last; ++i)
        sheet.writeText(kHeadRow, i, layout.columns[i].caption, head);

    CellFormat cell;
    cell.border = true;
    // One running total for each entry of layout.summed. An entry is an index into layout.columns,
    // not a model column: if it is 2 and columns[2].column is 7, model column 7 is added up and
    // the total stands in sheet column 2. Null values add 0.
    QList<double> totals(layout.summed.size(), 0.0);
    const int rows = model.rowCount();
    for (int row = 0; row < rows; ++row) {
        for (int i = 0; i <= last; ++i)
            writeCell(sheet, kFirstDataRow + row, i, model.index(row, layout.columns[i].column),
                      layout.columns[i].kind, cell);
        for (qsizetype s = 0; s < layout.summed.size(); ++s)
            totals[s] +=
                model.index(row, layout.columns[layout.summed[s]].column).data(Qt::EditRole).toDouble();
    }
    // The total row follows the last data row directly: 3 rows fill indexes 4 to 6 and the totals
    // go to 7. An empty model gets no total row. The cells hold computed numbers, not formulas, so
    // later edits in the sheet do not change them.
    if (rows > 0) {
        for (qsizetype s = 0; s < layout.summed.size(); ++s) {
            const int column = layout.summed[s];
            CellFormat total;
            if (layout.columns[column].kind == quill::ui::ColumnKind::Currency)
                total.numberFormat = kMoneyFormat;
            sheet.write(kFirstDataRow + rows, column, totals[s], total);
        }
    }
    sheet.fitColumns();
    sheet.fitToPageWidth(layout.columns.size() > 5);
}

void exportReport(const QString &path, const QAbstractItemModel &model, const ReportLayout &layout)
{
    Workbook book(path);
    writeReport(book.addSheet(layout.title), model, layout);
    book.save();
}

void exportModel(const QString &path, const QString &sheetName, const QAbstractItemModel &model,
                 const QList<ExportColumn> &columns)
{
    Workbook book(path);
    // The sheet is used by reference and belongs to the book, which therefore has to outlive the
    // writing.
    Sheet &sheet = book.addSheet(sheetName.isEmpty() ? QStringLiteral("Лист1") : sheetName);
    writeModel(sheet, model, columns);
    book.save();
}

} // namespace quill::documents
