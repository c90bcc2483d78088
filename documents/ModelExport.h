#pragma once

#include "ColumnProtocol.h"

#include <QList>
#include <QString>

class QAbstractItemModel;

namespace quill::documents {

class Sheet;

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

// A new workbook at path with one sheet (named sheetName, "Лист1" when empty) holding the
// model as writeModel writes it. Throws WorkbookError; no file is left when it fails.
void exportModel(const QString &path, const QString &sheetName, const QAbstractItemModel &model,
                 const QList<ExportColumn> &columns);

} // namespace quill::documents
