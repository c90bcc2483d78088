/*
 * Writes .xlsx workbooks through Workbook into a temporary Sandbox folder and checks what a reader
 * finds in them. The cases that inspect content save the book, let it go out of scope, then
 * compare the JSON that readWorkbookJson returns for the file, so they test the stored result and
 * not the object's memory. The other cases check that nothing reaches the disk without a save and
 * that a failed save throws. All of them run under the numeric locale that initTestCase sets for
 * the whole process.
 */
#include "TestMain.h"
#include "UiTestSupport.h"
#include "Workbook.h"

#include "NumericLocale.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <clocale>

using quill::documents::CellFormat;
using quill::documents::Workbook;
using quill::documents::WorkbookError;

// Qt Test calls the private slots in declaration order, with initTestCase first; a slot ending in
// _data only supplies rows to the slot it is named after.
class TestWorkbook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cellsFormatsAndMergesReadBack();
    void sheetNames_data();
    void sheetNames();
    void unsavedLeavesNoFile();
    void unwritableFolderFails();
};

namespace {

// A missing or unparsable document gives an empty object here, not a crash, so the caller's
// comparisons are what fail.
QJsonObject firstSheet(const QString &path)
{
    const QJsonDocument doc = QJsonDocument::fromJson(quill::test::readWorkbookJson(path));
    return doc.object().value(u"sheets").toArray().first().toObject();
}

} // namespace

// The workbook is written where the C library reads numbers the Russian way, as on a shop's
// desktop; what a spreadsheet reads back must not depend on it.
void TestWorkbook::initTestCase()
{
    // setlocale returns null when the locale is not installed; failing here makes Qt Test skip the
    // remaining cases, which would otherwise prove nothing about the decimal comma.
    QVERIFY2(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"),
             "the locale ru_RU.UTF-8 is missing (make test makes it)");
    QCOMPARE(quill::cDecimalPoint(), ',');
}

// Rows and columns count from zero in the calls but are read back as spreadsheet references:
// write(1, 2, ...) is checked as C2, and merge(0, 0, 0, 3, ...) as A1:D1.
void TestWorkbook::cellsFormatsAndMergesReadBack()
{
    quill::test::Sandbox s;
    const QString path = s.filePath(QStringLiteral("book.xlsx"));
    {
        Workbook book(path);
        auto &sheet = book.addSheet(QStringLiteral("Отчёт"));
        CellFormat title;
        title.bold = true;
        title.fontSize = 14;
        title.alignment = Qt::AlignHCenter | Qt::AlignVCenter;
        sheet.merge(0, 0, 0, 3, QStringLiteral("Отчёт о заказах"), title);
        CellFormat boxed;
        boxed.border = true;
        sheet.write(1, 0, QStringLiteral("Клиент"), boxed);
        CellFormat text;
        text.numberFormat = QStringLiteral("@");
        // The value is a string, so its leading zeros must survive; stored as a number it would
        // come back as 7.
        sheet.write(1, 1, QStringLiteral("007"), text);
        CellFormat money;
        money.numberFormat = QStringLiteral("#,##0.00");
        money.alignment = Qt::AlignRight;
        sheet.write(1, 2, 1234.5, money);
        // No format is passed, so D2 checks the default one given to a date with time.
        sheet.write(1, 3, QDateTime(QDate(2024, 3, 31), QTime(18, 5)));
        sheet.write(2, 0, true);
        // A null QVariant that still has a type: the cell must keep its border while holding no
        // value.
        sheet.write(2, 1, QVariant(QMetaType::fromType<int>()), boxed);
        sheet.write(3, 0, QStringLiteral("Очень длинное наименование клиента"));
        // Column 5 is F, which has no cells; fitColumns runs afterwards and must leave this width
        // alone.
        sheet.setColumnWidth(5, 33);
        sheet.fitColumns();
        QVERIFY(!QFileInfo::exists(path));
        book.save();
        QVERIFY(book.isSaved());
        QVERIFY_THROWS_EXCEPTION(WorkbookError, book.addSheet(QStringLiteral("после")));
    }
    const QJsonObject sheet = firstSheet(path);
    QCOMPARE(sheet.value(u"name").toString(), QStringLiteral("Отчёт"));
    QCOMPARE(sheet.value(u"merged").toArray(), QJsonArray{QStringLiteral("A1:D1")});
    const QJsonObject cells = sheet.value(u"cells").toObject();
    auto cell = [&](const char *ref) { return cells.value(QString::fromLatin1(ref)).toObject(); };
    QCOMPARE(cell("A1").value(u"value").toString(), QStringLiteral("Отчёт о заказах"));
    QVERIFY(cell("A1").value(u"bold").toBool());
    QCOMPARE(cell("A1").value(u"size").toDouble(), 14.0);
    QCOMPARE(cell("A1").value(u"align").toString(), QStringLiteral("center"));
    QVERIFY(cell("A2").value(u"border").toBool());
    QVERIFY(!cell("A2").value(u"bold").toBool());
    QCOMPARE(cell("B2").value(u"value").toString(), QStringLiteral("007"));
    QCOMPARE(cell("B2").value(u"format").toString(), QStringLiteral("@"));
    QCOMPARE(cell("C2").value(u"value").toDouble(), 1234.5);
    QCOMPARE(cell("C2").value(u"format").toString(), QStringLiteral("#,##0.00"));
    QCOMPARE(cell("C2").value(u"align").toString(), QStringLiteral("right"));
    QCOMPARE(cell("D2").value(u"value").toString(), QStringLiteral("2024-03-31 18:05:00"));
    QCOMPARE(cell("D2").value(u"format").toString(), QStringLiteral("dd.mm.yyyy hh:mm"));
    QCOMPARE(cell("A3").value(u"type").toString(), QStringLiteral("bool"));
    QVERIFY(cell("B3").value(u"border").toBool());
    QVERIFY(cell("B3").value(u"value").isNull());

    // Widths follow the widest text of each column; the merged title does not count.
    const QJsonObject widths = sheet.value(u"widths").toObject();
    const double a = widths.value(u"A").toDouble();
    // The lower bound is the text's own length, 34 characters; the upper one catches a runaway
    // width.
    QVERIFY2(a >= QStringLiteral("Очень длинное наименование клиента").size() && a < 60,
             qPrintable(QString::number(a)));
    // B holds just "007" and an empty cell, so counting the 15-character title merged across it
    // would break this limit.
    QVERIFY(widths.value(u"B").toDouble() < 10);
    // The file format stores a set width with the cell padding added.
    QVERIFY(widths.value(u"F").toDouble() >= 33 && widths.value(u"F").toDouble() < 34);
}

void TestWorkbook::sheetNames_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("stored");
    // Forbidden characters are dropped, not replaced, which is why the two words around "]/" run
    // together.
    QTest::newRow("forbidden-characters") << QStringList{QStringLiteral("Отчёт: [март]/апрель?")}
                                          << QStringList{QStringLiteral("Отчёт мартапрель")};
    // Spreadsheet programs limit a sheet name to 31 characters.
    QTest::newRow("too-long") << QStringList{QString(40, u'Я')} << QStringList{QString(31, u'Я')};
    // Names differing only in case count as repeated; the second keeps its own case and gains a
    // number.
    QTest::newRow("repeated") << QStringList{QStringLiteral("Лист"), QStringLiteral("лист")}
                              << QStringList{QStringLiteral("Лист"), QStringLiteral("лист (2)")};
    // A name of spaces alone counts as empty and gets a generated one.
    QTest::newRow("empty") << QStringList{QStringLiteral("  ")} << QStringList{QStringLiteral("Лист1")};
}

void TestWorkbook::sheetNames()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, stored);
    quill::test::Sandbox s;
    const QString path = s.filePath(QStringLiteral("names.xlsx"));
    {
        Workbook book(path);
        for (const QString &n : names)
            book.addSheet(n).write(0, 0, n);
        book.save();
    }
    QStringList got;
    for (const QJsonValue &v :
         QJsonDocument::fromJson(quill::test::readWorkbookJson(path)).object().value(u"sheets").toArray())
        got.append(v.toObject().value(u"name").toString());
    // Comparing whole lists also checks the number of sheets and their order.
    QCOMPARE(got, stored);
}

// Destroying a filled workbook must not save it implicitly.
void TestWorkbook::unsavedLeavesNoFile()
{
    quill::test::Sandbox s;
    const QString path = s.filePath(QStringLiteral("never.xlsx"));
    {
        Workbook book(path);
        book.addSheet(QStringLiteral("Лист")).write(0, 0, 1);
    }
    QVERIFY(!QFileInfo::exists(path));
}

void TestWorkbook::unwritableFolderFails()
{
    quill::test::Sandbox s;
    // The folders do not exist, yet opening and filling the book stay outside the try block: the
    // error is expected from save alone.
    Workbook book(s.filePath(QStringLiteral("missing/folder/book.xlsx")));
    book.addSheet(QStringLiteral("Лист")).write(0, 0, 1);
    try {
        book.save();
        // QFAIL records the failure and returns from the slot.
        QFAIL("a workbook in a missing folder was saved");
    } catch (const WorkbookError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("Не удалось записать книгу")),
                 qPrintable(e.message()));
    }
}

QUILL_TEST_GUILESS_MAIN(TestWorkbook)
#include "tst_workbook.moc"
