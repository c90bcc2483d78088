/*
 * Exports a small in-memory table to an xlsx workbook and reads it back with a separate Python
 * script, so the writer is not checked by its own code. Each table row gives a column kind, a
 * cell's value and shown text, and what the reader should find. The test writes that cell in two
 * rows, has the script's JSON turned into an object for the first sheet, and then checks the
 * sheet's size, the head cell and both data cells.
 */
#include "ModelExport.h"
#include "TestMain.h"
#include "TestSandbox.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using quill::documents::ExportColumn;
using quill::ui::ColumnKind;

namespace {

// A model of one column with no widget toolkit behind it: each cell has a value (EditRole)
// and a shown text (DisplayRole) of its own, as a grid's lookup columns do.
class PairModel : public QAbstractTableModel
{
public:
    // Both lists need the same length: rows are counted from the values, and the shown texts are
    // read with at(), which does not accept an index past the end.
    PairModel(QVariantList values, QStringList shown) : m_values(std::move(values)), m_shown(std::move(shown))
    {
    }
    int rowCount(const QModelIndex & = {}) const override { return int(m_values.size()); }
    int columnCount(const QModelIndex & = {}) const override { return 2; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Column 0 is a decoy: its "skipped" value would turn up in the sheet if the export
        // ignored the chosen column.
        if (index.column() == 0)
            return role == Qt::EditRole ? QVariant(QStringLiteral("skipped")) : QVariant();
        if (role == Qt::EditRole)
            return m_values.at(index.row());
        if (role == Qt::DisplayRole)
            return m_shown.at(index.row());
        return {};
    }

private:
    QVariantList m_values;
    QStringList m_shown;
};

// Runs the reader script and returns the first entry of the "sheets" array in its JSON output. A
// failure ends the whole test program through qFatal, so callers need no error check.
QJsonObject readSheet(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUILL_READ_XLSX), path});
    // waitForFinished is false both when the process could not start and when 60 seconds run out;
    // the exit code catches a script that ran but failed.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("cannot read the workbook: %s", p.readAllStandardError().constData());
    return QJsonDocument::fromJson(p.readAllStandardOutput())
        .object()
        .value(u"sheets")
        .toArray()
        .first()
        .toObject();
}

} // namespace

class TestModelExport : public QObject
{
    Q_OBJECT
private slots:
    void cellsByKind_data();
    void cellsByKind();
};

void TestModelExport::cellsByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QVariant>("cell");  // as read back; invalid: an empty cell
    QTest::addColumn<QString>("type");   // the reader's type name
    QTest::addColumn<QString>("format"); // the cell's number format
    // The table holds the kind as a plain int, which the test casts back to ColumnKind.
    const auto kind = [](ColumnKind k) { return int(k); };
    // The cell takes the number 1234.5 and not the shown "1 234,50"; the grouping is left to the
    // number format.
    QTest::newRow("money") << kind(ColumnKind::Currency) << QVariant(1234.5) << QStringLiteral("1 234,50")
                           << QVariant(1234.5) << QStringLiteral("float") << QStringLiteral("#,##0.00");
    // A missing value leaves the cell empty but still formatted, so the format follows the column
    // kind and not the value.
    QTest::newRow("money-null") << kind(ColumnKind::Currency) << QVariant() << QString() << QVariant()
                                << QStringLiteral("NoneType") << QStringLiteral("#,##0.00");
    QTest::newRow("date-time") << kind(ColumnKind::DateTime)
                               << QVariant(QDateTime(QDate(2026, 12, 17), QTime(9, 30)))
                               << QStringLiteral("17.12.2026 09:30")
                               << QVariant(QStringLiteral("2026-12-17 09:30:00"))
                               << QStringLiteral("datetime") << QStringLiteral("dd.mm.yyyy hh:mm");
    // The value 1 must arrive as a boolean and not as a number; with the shown text empty, it can
    // come from nowhere but the value.
    QTest::newRow("check-on") << kind(ColumnKind::Check) << QVariant(1) << QString() << QVariant(true)
                              << QStringLiteral("bool") << QStringLiteral("General");
    QTest::newRow("check-off") << kind(ColumnKind::Check) << QVariant(0) << QString() << QVariant(false)
                               << QStringLiteral("bool") << QStringLiteral("General");
    // Here the shown text wins: the value 7 is left out and the cell gets the name.
    QTest::newRow("lookup-shows-its-text")
        << kind(ColumnKind::Lookup) << QVariant(7) << QStringLiteral("Иванов")
        << QVariant(QStringLiteral("Иванов")) << QStringLiteral("str") << QStringLiteral("General");
    QTest::newRow("lookup-none") << kind(ColumnKind::Lookup) << QVariant() << QString() << QVariant()
                                 << QStringLiteral("NoneType") << QStringLiteral("General");
    // A plain column keeps the value's own type, so 42 is read back as an int although its shown
    // text is a string.
    QTest::newRow("plain-number") << kind(ColumnKind::Plain) << QVariant(42) << QStringLiteral("42")
                                  << QVariant(42) << QStringLiteral("int") << QStringLiteral("General");
    QTest::newRow("plain-text") << kind(ColumnKind::Plain) << QVariant(QStringLiteral("Заказ 5"))
                                << QStringLiteral("Заказ 5") << QVariant(QStringLiteral("Заказ 5"))
                                << QStringLiteral("str") << QStringLiteral("General");
}

void TestModelExport::cellsByKind()
{
    QFETCH(int, kind);
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QFETCH(QVariant, cell);
    QFETCH(QString, type);
    QFETCH(QString, format);
    quill::test::Sandbox s;
    const QString path = s.filePath(QStringLiteral("model.xlsx"));
    // Two rows, so the head row and row order are seen; only the chosen column is written.
    PairModel model({value, value}, {shown, shown});
    // Index 1 picks the model's second column, which then becomes column A of the sheet.
    quill::documents::exportModel(path, QString(), model,
                                  {ExportColumn{1, QStringLiteral("Поле"), ColumnKind(kind)}});

    const QJsonObject sheet = readSheet(path);
    QCOMPARE(sheet.value(u"name").toString(), QStringLiteral("Лист1"));
    // One column proves the decoy was left out; three rows are the head and the two data rows.
    QCOMPARE(sheet.value(u"max_column").toInt(), 1);
    QCOMPARE(sheet.value(u"max_row").toInt(), 3);
    const QJsonObject cells = sheet.value(u"cells").toObject();
    const QJsonObject head = cells.value(u"A1").toObject();
    QCOMPARE(head.value(u"value").toString(), QStringLiteral("Поле"));
    QVERIFY(head.value(u"bold").toBool());
    QVERIFY(head.value(u"border").toBool());
    for (const char *at : {"A2", "A3"}) {
        const QJsonObject c = cells.value(QLatin1String(at)).toObject();
        QCOMPARE(c.value(u"type").toString(), type);
        // JSON null does not turn into an invalid QVariant, so an empty cell is checked with
        // isNull. That is false for an absent key, so the reader must report the cell with an
        // explicit null.
        if (cell.isValid())
            QCOMPARE(c.value(u"value").toVariant(), cell);
        else
            QVERIFY(c.value(u"value").isNull());
        // The format is compared for empty cells as well, which is what the money-null row relies
        // on.
        QCOMPARE(c.value(u"format").toString(), format);
        QVERIFY(c.value(u"border").toBool());
    }
}

QUILL_TEST_GUILESS_MAIN(TestModelExport)
#include "tst_modelexport.moc"
