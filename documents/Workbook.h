#pragma once

#include "Error.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace quill::documents {

// A failure to build or write a workbook; the message is Russian and may be shown as is.
class WorkbookError : public quill::Error
{
public:
    explicit WorkbookError(const QString &message);
};

// The look of one cell. Equal formats share one entry of the workbook's format table.
struct CellFormat
{
    bool bold = false;
    double fontSize = 0;          // points; 0 keeps the workbook's default (11)
    Qt::Alignment alignment = {}; // horizontal and vertical flags; none keeps the default
    bool border = false;          // a line on all four sides, thin unless mediumBorder
    bool mediumBorder = false;
    QString numberFormat; // an Excel number format: "@" (text), "#,##0.00", "dd.mm.yyyy hh:mm"
    bool wrap = false;

    friend bool operator==(const CellFormat &, const CellFormat &) = default;
};

class Workbook;

// One worksheet of a workbook; owned by it, valid while the workbook is not saved.
// Remembers the widest text written into each column so fitColumns() can size them:
// the spreadsheet file format has no automatic width.
class Sheet
{
public:
    // Writes a value by its type: numbers as numbers, QDateTime/QDate as dates, bool as a
    // boolean, a null value as an empty (possibly formatted) cell, anything else as text.
    // displayText, when given, is what the column width is computed from.
    void write(int row, int column, const QVariant &value, const CellFormat &format = {},
               const QString &displayText = {});
    void writeText(int row, int column, const QString &text, const CellFormat &format = {});
    // One cell over the range, holding text; the range's other cells take the format too.
    void merge(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString &text,
               const CellFormat &format = {});
    // Width in the file's unit, the width of one "0" of the default font.
    void setColumnWidth(int column, double width);
    void setRowHeight(int row, double points);
    // Printing: the sheet's columns on one page's width (as many pages down as it takes),
    // in landscape when asked.
    void fitToPageWidth(bool landscape);
    // Sets every written column's width from its widest text (merged cells not counted),
    // between minWidth and maxWidth.
    void fitColumns(double minWidth = 6, double maxWidth = 80);

    // What the width of a column would be for a text of the given look.
    static double widthForText(const QString &text, const CellFormat &format);

private:
    friend class Workbook;
    Sheet(Workbook &book, void *worksheet) : m_book(book), m_ws(worksheet) {}
    void note(int column, double width);

    Workbook &m_book;
    void *m_ws;
    QList<double> m_widths; // widest text per column so far
};

// A new .xlsx file built in memory and written by save(). Nothing reaches the disk before
// save(); a workbook destroyed unsaved leaves no file.
class Workbook
{
public:
    explicit Workbook(QString path);
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    const QString &path() const { return m_path; }
    // Sheet names are cut to 31 characters and lose the characters the format forbids
    // ([]:*?/\); a name already used gets a number.
    Sheet &addSheet(const QString &name);
    int sheetCount() const { return int(m_sheets.size()); }
    Sheet &sheet(int index) { return *m_sheets.at(index); }

    // Writes the file (overwriting one that exists). Throws WorkbookError; after a call,
    // successful or not, the workbook can no longer be changed.
    void save();
    bool isSaved() const { return m_book == nullptr; }

private:
    friend class Sheet;
    void *format(const CellFormat &format);
    void *requireBook() const;
    [[noreturn]] void fail(int code, const QString &what) const;

    QString m_path;
    void *m_book = nullptr; // lxw_workbook, until save()
    QList<std::shared_ptr<Sheet>> m_sheets;
    QStringList m_sheetNames;
    QList<QPair<CellFormat, void *>> m_formats; // lxw_format, owned by the library's workbook
};

} // namespace quill::documents
