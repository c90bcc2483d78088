#pragma once

#include "ColumnProtocol.h"

#include <QList>
#include <QString>

class QAbstractItemModel;
class QModelIndex;

namespace quill::documents {

class Sheet;
struct CellFormat;

// One column of a model as the export writes it: the model's column, its head caption and
// the protocol's kind, which decides the cell's type.
struct ExportColumn
{
    int column = 0;
    QString caption;
    quill::ui::ColumnKind kind = quill::ui::ColumnKind::Plain;
};

// Writes a head row (bold, bordered, centred, wrapped) with the captions, then every row the
// model has, one cell per column, bordered and typed by kind: money as numbers ("#,##0.00"),
// date-times as dates ("dd.mm.yyyy hh:mm"), check boxes as booleans (Qt::EditRole 1 is true),
// lookups and pickers as the text they show (Qt::DisplayRole, empty for none), anything else
// as its value. Values are read through Qt::EditRole; the shown text sizes the columns, which
// are fitted at the end. Works on any model: no widget is involved.
void writeModel(Sheet &sheet, const QAbstractItemModel &model, const QList<ExportColumn> &columns);

// The cell of one model index, written as writeModel writes its data cells (typed by kind,
// sized by the shown text) with the look of format; the number format is the kind's own.
void writeCell(Sheet &sheet, int row, int column, const QModelIndex &index, quill::ui::ColumnKind kind,
               CellFormat format);

// A report sheet: its title, its columns (from the model) and the columns whose totals
// follow the data (positions in columns).
struct ReportLayout
{
    QString title;
    QList<ExportColumn> columns;
    QList<int> summed;
};

// Writes a report: the title merged over the columns in row 2 (bold, 16 points, centred), row
// 3 merged and empty, the head in row 4 (centred, medium borders), the model's rows from row
// 5 (thin borders, typed as writeModel types them) and, when there is a row, the totals of
// the summed columns in the row after the last (numbers, the column's number format); the
// columns fitted to the head and the data; printed one page wide (landscape when the columns
// are more than five).
void writeReport(Sheet &sheet, const QAbstractItemModel &model, const ReportLayout &layout);
// A new workbook at path with the report on one sheet named after its title. Throws
// WorkbookError; no file is left when it fails.
void exportReport(const QString &path, const QAbstractItemModel &model, const ReportLayout &layout);

// A new workbook at path with one sheet (named sheetName, "Лист1" when empty) holding the
// model as writeModel writes it. Throws WorkbookError; no file is left when it fails.
void exportModel(const QString &path, const QString &sheetName, const QAbstractItemModel &model,
                 const QList<ExportColumn> &columns);

} // namespace quill::documents
