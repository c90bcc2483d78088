/*
 * Builds an .xlsx file through libxlsxwriter: cells go to the library as they are written, and
 * closing the library's workbook in save produces the file. Sheets call back into their workbook
 * for shared format entries and for turning library error codes into exceptions. The write and
 * writeText calls also record an estimated width per column, which fitColumns applies, so it
 * belongs after the writes and before save. Saving destroys the sheets, so references to them must
 * not be used afterwards.
 */
#include "Workbook.h"

#include "NumericLocale.h"
#include "ValueText.h"

#include <QDate>
#include <QFile>
#include <QTime>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>

namespace quill::documents {

namespace {

lxw_workbook *book(void *p)
{
    return static_cast<lxw_workbook *>(p);
}
lxw_worksheet *sheet(void *p)
{
    return static_cast<lxw_worksheet *>(p);
}
lxw_format *fmt(void *p)
{
    return static_cast<lxw_format *>(p);
}

QByteArray utf8(const QString &s)
{
    return s.toUtf8();
}

// The library takes seconds as a double, so milliseconds go in as a fraction: 5 s and 250 ms
// become 5.25.
lxw_datetime toLxw(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    return lxw_datetime{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
}

} // namespace

WorkbookError::WorkbookError(const QString &message) : quill::Error(message) {}

Workbook::Workbook(QString path) : m_path(std::move(path))
{
    m_book = workbook_new(QFile::encodeName(m_path).constData());
    if (!m_book)
        throw WorkbookError(QStringLiteral("Не удалось создать книгу %1").arg(m_path));
}

Workbook::~Workbook()
{
    // save() nulls the pointer before the library frees the book, so only an unsaved one is
    // released here.
    if (m_book)
        lxw_workbook_free(book(m_book));
}

void *Workbook::requireBook() const
{
    if (!m_book)
        throw WorkbookError(QStringLiteral("Книга %1 уже записана").arg(m_path));
    return m_book;
}

void Workbook::fail(int code, const QString &what) const
{
    throw WorkbookError(
        QStringLiteral("%1: %2 (%3)").arg(what, QString::fromUtf8(lxw_strerror(lxw_error(code))), m_path));
}

Sheet &Workbook::addSheet(const QString &name)
{
    requireBook();
    QString clean;
    for (QChar c : name)
        if (!QStringView(u"[]:*?/\\").contains(c))
            clean.append(c);
    clean = clean.trimmed().left(31);
    if (clean.isEmpty())
        clean = QStringLiteral("Лист%1").arg(m_sheets.size() + 1);
    QString unique = clean;
    // Excel treats names differing only in case as equal, hence the case-insensitive search. The
    // suffix counts towards the 31 characters: a full-length name keeps its first 27 before "
    // (2)", and 26 once n reaches 10.
    for (int n = 2; m_sheetNames.contains(unique, Qt::CaseInsensitive); ++n) {
        const QString suffix = QStringLiteral(" (%1)").arg(n);
        unique = clean.left(31 - suffix.size()) + suffix;
    }
    lxw_worksheet *ws = workbook_add_worksheet(book(m_book), utf8(unique).constData());
    if (!ws)
        throw WorkbookError(QStringLiteral("Не удалось добавить лист «%1» в книгу %2").arg(unique, m_path));
    m_sheetNames.append(unique);
    // The list holds pointers, so the returned reference stays good when later sheets make the
    // list grow.
    m_sheets.append(std::shared_ptr<Sheet>(new Sheet(*this, ws)));
    return *m_sheets.last();
}

// Null stands for the library's default look. Otherwise a linear search reuses an equal earlier
// format, so thousands of cells in three looks create three entries; an open book is demanded only
// when a new entry has to be made.
void *Workbook::format(const CellFormat &f)
{
    if (f == CellFormat{})
        return nullptr;
    for (const auto &entry : std::as_const(m_formats))
        if (entry.first == f)
            return entry.second;
    lxw_format *x = workbook_add_format(book(requireBook()));
    if (f.bold)
        format_set_bold(x);
    if (f.fontSize > 0)
        format_set_font_size(x, f.fontSize);
    // One horizontal and one vertical alignment can both apply, as the library keeps them apart.
    // Within each group the first flag matched wins, so left beats right.
    if (f.alignment & Qt::AlignLeft)
        format_set_align(x, LXW_ALIGN_LEFT);
    else if (f.alignment & Qt::AlignRight)
        format_set_align(x, LXW_ALIGN_RIGHT);
    else if (f.alignment & Qt::AlignHCenter)
        format_set_align(x, LXW_ALIGN_CENTER);
    if (f.alignment & Qt::AlignTop)
        format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
    else if (f.alignment & Qt::AlignBottom)
        format_set_align(x, LXW_ALIGN_VERTICAL_BOTTOM);
    else if (f.alignment & Qt::AlignVCenter)
        format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
    // mediumBorder alone draws nothing; it only picks the thickness.
    if (f.border)
        format_set_border(x, f.mediumBorder ? LXW_BORDER_MEDIUM : LXW_BORDER_THIN);
    if (!f.numberFormat.isEmpty())
        format_set_num_format(x, utf8(f.numberFormat).constData());
    if (f.wrap)
        format_set_text_wrap(x);
    m_formats.append({f, x});
    return x;
}

void Workbook::save()
{
    lxw_workbook *b = book(requireBook());
    // The pointer is dropped before the close, which frees the book even on failure; otherwise the
    // destructor would free it a second time after fail() throws. The cached formats belong to the
    // same book and go with it.
    m_book = nullptr;
    m_sheets.clear();
    m_formats.clear();
    // The library prints the numbers, widths and font sizes into the file's XML here, with the
    // C library's printf: in the "C" form, or a Russian desktop's "10357,5" reads as 10357.
    const quill::CNumericScope cNumbers;
    const lxw_error rc = workbook_close(b); // frees the workbook in any case
    if (rc != LXW_NO_ERROR)
        fail(rc, QStringLiteral("Не удалось записать книгу"));
}

void Sheet::note(int column, double width)
{
    if (column < 0)
        return;
    // Skipped columns get 0, which fitColumns takes as never written: a first write to column 3
    // makes the list 0, 0, 0, width.
    while (m_widths.size() <= column)
        m_widths.append(0);
    m_widths[column] = std::max(m_widths[column], width);
}

double Sheet::widthForText(const QString &text, const CellFormat &format)
{
    // About one unit per character of the default 11-point font, the longest line counting;
    // bold type and larger sizes widen it.
    qsizetype longest = 0;
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    // A five-letter text gives 5 * 1.1 + 2 = 7.5; in bold 8.25, and in bold 22-point type 16.5.
    double w = double(longest) * 1.1 + 2;
    if (format.bold)
        w *= 1.1;
    if (format.fontSize > 0)
        w *= format.fontSize / 11.0;
    return w;
}

void Sheet::write(int row, int column, const QVariant &value, const CellFormat &format,
                  const QString &displayText)
{
    void *f = m_book.format(format);
    lxw_error rc = LXW_NO_ERROR;
    QString shown = displayText;
    if (value.isNull() || !value.isValid()) {
        // An empty cell without a format has nothing to store, so the library is not called. Its
        // column is still noted below, with 2, the width of an empty text, unless displayText is
        // given.
        if (f)
            rc = worksheet_write_blank(sheet(m_ws), lxw_row_t(row), lxw_col_t(column), fmt(f));
    } else if (value.metaType() == QMetaType::fromType<bool>()) {
        rc = worksheet_write_boolean(sheet(m_ws), lxw_row_t(row), lxw_col_t(column), value.toBool() ? 1 : 0,
                                     fmt(f));
        if (shown.isEmpty())
            shown = value.toBool() ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
    } else if (quill::isNumeric(value)) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            throw WorkbookError(
                QStringLiteral("Значение ячейки (%1, %2) не является числом").arg(row + 1).arg(column + 1));
        rc = worksheet_write_number(sheet(m_ws), lxw_row_t(row), lxw_col_t(column), d, fmt(f));
        // This text serves the width only; the file stores d itself. 1234.5 is measured as
        // "1234.50", 7 characters, giving 9.7 in the default look.
        if (shown.isEmpty())
            shown = QString::number(d, 'f', std::abs(d - std::round(d)) < 1e-9 ? 0 : 2);
    } else if (value.metaType() == QMetaType::fromType<QDateTime>() ||
               value.metaType() == QMetaType::fromType<QDate>()) {
        const QDateTime dt = value.metaType() == QMetaType::fromType<QDate>() ? value.toDate().startOfDay()
                                                                              : value.toDateTime();
        lxw_datetime x = toLxw(dt);
        CellFormat dated = format;
        // Excel stores a date as a serial number, so without a date format the cell would show a
        // bare number.
        if (dated.numberFormat.isEmpty())
            dated.numberFormat = QStringLiteral("dd.mm.yyyy hh:mm");
        rc = worksheet_write_datetime(sheet(m_ws), lxw_row_t(row), lxw_col_t(column), &x,
                                      fmt(m_book.format(dated)));
        if (shown.isEmpty())
            shown = dt.toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    } else {
        writeText(row, column, value.toString(), format);
        if (!displayText.isEmpty())
            note(column, widthForText(displayText, format));
        return;
    }
    if (rc != LXW_NO_ERROR)
        m_book.fail(rc, QStringLiteral("Не удалось записать ячейку (%1, %2)").arg(row + 1).arg(column + 1));
    note(column, widthForText(shown, format));
}

void Sheet::writeText(int row, int column, const QString &text, const CellFormat &format)
{
    void *f = m_book.format(format);
    const lxw_error rc = worksheet_write_string(sheet(m_ws), lxw_row_t(row), lxw_col_t(column),
                                                utf8(text).constData(), fmt(f));
    if (rc != LXW_NO_ERROR)
        m_book.fail(rc, QStringLiteral("Не удалось записать ячейку (%1, %2)").arg(row + 1).arg(column + 1));
    note(column, widthForText(text, format));
}

// No width is noted, so a long heading across several columns does not stretch the first of them.
// The library rejects a range of a single cell, which ends in the exception here.
void Sheet::merge(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString &text,
                  const CellFormat &format)
{
    void *f = m_book.format(format);
    const lxw_error rc =
        worksheet_merge_range(sheet(m_ws), lxw_row_t(firstRow), lxw_col_t(firstColumn), lxw_row_t(lastRow),
                              lxw_col_t(lastColumn), utf8(text).constData(), fmt(f));
    if (rc != LXW_NO_ERROR)
        m_book.fail(rc, QStringLiteral("Не удалось объединить ячейки"));
}

void Sheet::setColumnWidth(int column, double width)
{
    const lxw_error rc =
        worksheet_set_column(sheet(m_ws), lxw_col_t(column), lxw_col_t(column), width, nullptr);
    if (rc != LXW_NO_ERROR)
        m_book.fail(rc, QStringLiteral("Не удалось задать ширину столбца %1").arg(column + 1));
}

void Sheet::setRowHeight(int row, double points)
{
    const lxw_error rc = worksheet_set_row(sheet(m_ws), lxw_row_t(row), points, nullptr);
    if (rc != LXW_NO_ERROR)
        m_book.fail(rc, QStringLiteral("Не удалось задать высоту строки %1").arg(row + 1));
}

void Sheet::fitToPageWidth(bool landscape)
{
    if (landscape)
        worksheet_set_landscape(sheet(m_ws));
    worksheet_fit_to_pages(sheet(m_ws), 1, 0);
}

void Sheet::fitColumns(double minWidth, double maxWidth)
{
    // This replaces a width set earlier by hand on a written column, so special widths go in
    // afterwards. A plain line of 100 characters asks for 112 and gets the default limit of 80.
    for (int c = 0; c < m_widths.size(); ++c)
        if (m_widths[c] > 0)
            setColumnWidth(c, std::clamp(m_widths[c], minWidth, maxWidth));
}

} // namespace quill::documents
