#include "ModelExport.h"

#include "Workbook.h"

#include <QAbstractItemModel>

namespace quill::documents {

void writeModel(Sheet &sheet, const QAbstractItemModel &model, const QList<ExportColumn> &columns)
{
    using quill::ui::ColumnKind;
    CellFormat head;
    head.bold = true;
    head.border = true;
    head.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
    head.wrap = true;
    for (int i = 0; i < columns.size(); ++i)
        sheet.writeText(0, i, columns[i].caption, head);

    for (int row = 0; row < model.rowCount(); ++row) {
        for (int i = 0; i < columns.size(); ++i) {
            const QModelIndex index = model.index(row, columns[i].column);
            const QVariant raw = index.data(Qt::EditRole);
            const QString shown = index.data(Qt::DisplayRole).toString();
            CellFormat cell;
            cell.border = true;
            switch (columns[i].kind) {
            case ColumnKind::Currency:
                cell.numberFormat = QStringLiteral("#,##0.00");
                sheet.write(row + 1, i, raw.isNull() ? QVariant() : QVariant(raw.toDouble()), cell, shown);
                break;
            case ColumnKind::DateTime:
                cell.numberFormat = QStringLiteral("dd.mm.yyyy hh:mm");
                sheet.write(row + 1, i, raw, cell, shown);
                break;
            case ColumnKind::Check:
                sheet.write(row + 1, i, raw.toInt() == 1, cell);
                break;
            case ColumnKind::Lookup:
            case ColumnKind::Picker:
                sheet.write(row + 1, i, shown.isEmpty() ? QVariant() : QVariant(shown), cell);
                break;
            case ColumnKind::Plain:
                sheet.write(row + 1, i, raw, cell, shown);
                break;
            }
        }
    }
    sheet.fitColumns();
}

void exportModel(const QString &path, const QString &sheetName, const QAbstractItemModel &model,
                 const QList<ExportColumn> &columns)
{
    Workbook book(path);
    Sheet &sheet = book.addSheet(sheetName.isEmpty() ? QStringLiteral("Лист1") : sheetName);
    writeModel(sheet, model, columns);
    book.save();
}

} // namespace quill::documents
