/*
 * Feeds small RTF documents, held as strings in this source, to RtfDocument, edits them and checks
 * what LibreOffice reads from the saved result. The table case adds rows and fills cells in three
 * spellings of one document. The text cases put values in place of placeholders, and the last case
 * checks which calls throw RtfError. Except for the refusals and one look at the raw RTF, results
 * are judged by their plain text lines, so markup may change freely as long as the text and its
 * order hold.
 */
#include "DocumentText.h"
#include "RtfDocument.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using quill::documents::RtfDocument;
using quill::documents::RtfError;

namespace {

// A paragraph, a table of one row, a paragraph, a table of one header row, a paragraph: as
// the program's templates are written.
const char kPlain[] =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n"
    "{\\info{\\title Test}}\n"
    "\\pard Intro\\par\n"
    "\\trowd\\cellx2000\\cellx4000\\pard\\intbl A\\cell\\pard\\intbl B\\cell\\row\n"
    "\\pard Between\\par\n"
    "\\trowd\\trhdr\\clbrdrt\\brdrs\\cellx1000\\cellx5000\\cellx7000\n"
    "\\pard\\intbl\\qc{\\b No}\\cell\\pard\\intbl{\\b Name}\\cell\\pard\\intbl\\qr{\\b Sum}\\cell\\row\n"
    "\\pard After\\par}\n";

// The same document as a well-known word processor writes it: runs in groups, the row's
// definition repeated in a group of its own before \row.
const char kWordStyle[] =
    "{\\rtf1\\ansi\\ansicpg1251\\uc1\\deff0{\\fonttbl{\\f0 Times New Roman;}}\n"
    "{\\*\\generator Some Word Processor;}\n"
    "\\pard\\plain {Intro\\par}\n"
    "\\trowd \\irow0\\irowband0\\lastrow \\ltrrow\\trgaph108\\cellx2000\\cellx4000\\pard\\plain "
    "\\ltrpar\\intbl "
    "{A\\cell }\\pard \\intbl {B\\cell }\\pard\\plain \\intbl {\\trowd \\irow0\\irowband0\\lastrow "
    "\\ltrrow\\trgaph108\\cellx2000\\cellx4000\\row }\n"
    "\\pard\\plain {Between\\par}\n"
    "\\trowd \\irow0\\irowband0\\lastrow \\ltrrow\\trhdr\\cellx1000\\cellx5000\\cellx7000\\pard\\plain "
    "\\ltrpar\\qc\\intbl {\\b No}{\\cell }\\pard \\intbl {\\b Name}{\\cell }\\pard \\qr\\intbl {\\b "
    "Sum}{\\cell }"
    "\\pard\\plain \\intbl {\\trowd \\irow0\\irowband0\\lastrow "
    "\\ltrrow\\trhdr\\cellx1000\\cellx5000\\cellx7000"
    "\\row }\n"
    "\\pard\\plain {After\\par}}\n";

// Returns the full path for the caller to load. A failed open or a short write ends the whole run
// through qFatal, so callers need no check; the file is closed when f goes out of scope on return.
QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The lines LibreOffice reads, without the empty ones.
QStringList linesOf(const QString &path)
{
    // An error is only printed here; the lines, whatever came back, still go to the caller's
    // comparison, which is what fails the case.
    QString error;
    QStringList lines = quill::test::documentLines(path, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    // A null QString equals an empty one, so this drops every empty line, and the comparisons
    // don't depend on how many blank lines the conversion leaves around tables.
    lines.removeAll(QString());
    return lines;
}

} // namespace

// Qt Test runs a slot ending in _data once, then the slot of the same name once for each row it
// made. Each case builds its own document and, where it saves, its own temporary folder, so no
// case depends on another.
class TestRtfDocument : public QObject
{
    Q_OBJECT
private slots:
    void tablesTakeRowsAndCells_data();
    void tablesTakeRowsAndCells();
    void valuesAreTextNeverRtf_data();
    void valuesAreTextNeverRtf();
    void placeholdersAcrossRunsAndCase();
    void refusals();
};

void TestRtfDocument::tablesTakeRowsAndCells_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("resave");
    QTest::newRow("ours") << QByteArray(kPlain) << false;
    QTest::newRow("word-style") << QByteArray(kWordStyle) << false;
    // The source is the same as in the first row; the true flag sends it through LibreOffice
    // first, so the markup under test is LibreOffice's own.
    QTest::newRow("resaved-by-libreoffice") << QByteArray(kPlain) << true;
}

void TestRtfDocument::tablesTakeRowsAndCells()
{
    QFETCH(QByteArray, source);
    QFETCH(bool, resave);
    QTemporaryDir dir;
    QString path = write(dir, u"source.rtf"_qs, source);
    // The conversion writes into a second temporary folder. The old source must be removed before
    // the copy, because QFile::copy refuses to overwrite, and the copy must be done inside this
    // block, because the folder and the resaved file vanish with again.
    if (resave) {
        QTemporaryDir again;
        QString error;
        const QString resaved = quill::test::convertDocument(path, u"rtf"_qs, again.path(), &error);
        QVERIFY2(!resaved.isEmpty(), qPrintable(error));
        QFile::remove(path);
        QVERIFY(QFile::copy(resaved, path));
    }

    RtfDocument doc = RtfDocument::load(path);
    // Tables, rows and columns count from 1. The Word-style source states each row's definition
    // twice, yet each table must still count one row.
    QCOMPARE(doc.tableCount(), 2);
    QCOMPARE(doc.rowCount(1), 1);
    QCOMPARE(doc.rowCount(2), 1);
    QCOMPARE(doc.columnCount(2, 1), 3);
    const QStringList names{u"Замена масла"_qs, u"Фильтр"_qs, u"Свеча"_qs};
    for (const QString &name : names) {
        doc.addRow(2);
        // The new row is the last one, so its number is the new row count: 2, 3 and 4 in turn. The
        // cells then get 1, 2, 3 in the first column and 200, 300, 400 in the third.
        const int row = doc.rowCount(2);
        doc.setCell(2, row, 1, QString::number(row - 1));
        doc.setCell(2, row, 2, name);
        doc.setCell(2, row, 3, QString::number(row * 100));
    }
    // One header row and three added ones; an added row has the header's three columns.
    QCOMPARE(doc.rowCount(2), 4);
    QCOMPARE(doc.columnCount(2, 4), 3);
    doc.setCell(1, 1, 2, u"Б"_qs); // a cell that had text
    const QString out = dir.filePath(u"out.rtf"_qs);
    doc.save(out);

    // Cells come in reading order, one line each. The list also proves that the header text was
    // not copied into the new rows and that After still follows the table.
    const QStringList expected{u"Intro"_qs, u"A"_qs, u"Б"_qs,  u"Between"_qs, u"No"_qs,   u"Name"_qs,
                               u"Sum"_qs,   u"1"_qs, names[0], u"200"_qs,     u"2"_qs,    names[1],
                               u"300"_qs,   u"3"_qs, names[2], u"400"_qs,     u"After"_qs};
    QCOMPARE(linesOf(out), expected);
}

void TestRtfDocument::valuesAreTextNeverRtf_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("braces-backslash")
        << u"C:\\dir {x} }{ \\par"_qs << QStringList{u"v: C:\\dir {x} }{ \\par ."_qs};
    // Both kinds of line end count as one break, so \r\n gives no extra line. The " ." from the
    // template ends up behind the last part.
    QTest::newRow("line-breaks") << u"first\nsecond\r\nthird"_qs
                                 << QStringList{u"v: first"_qs, u"second"_qs, u"third ."_qs};
    QTest::newRow("cyrillic") << u"Ёжиков Пётр"_qs << QStringList{u"v: Ёжиков Пётр ."_qs};
    // The document declares code page 1251, which has none of these characters, so they must
    // survive by some other RTF spelling.
    QTest::newRow("outside-the-code-page") << u"Ω ✓ 漢"_qs << QStringList{u"v: Ω ✓ 漢 ."_qs};
    QTest::newRow("placeholder-as-value") << u"#nomer# #B#"_qs << QStringList{u"v: #nomer# #B# ."_qs};
}

void TestRtfDocument::valuesAreTextNeverRtf()
{
    QFETCH(QString, value);
    QFETCH(QStringList, lines);
    QTemporaryDir dir;
    // The expected count of 2 is one #A# and one #nomer#; #B# is not in the document, and its
    // appearance inside a value adds nothing.
    RtfDocument doc(QByteArray("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\pard v: #A# .\\par"
                               "\\pard n: #nomer#\\par}"));
    // The value put in for #A# is never searched again: its #nomer# stays as typed.
    QCOMPARE(doc.replaceAll({{u"#A#"_qs, value}, {u"#nomer#"_qs, u"42"_qs}, {u"#B#"_qs, u"x"_qs}}), 2);
    const QString out = dir.filePath(u"out.rtf"_qs);
    doc.save(out);
    QCOMPARE(linesOf(out), lines + QStringList{u"n: 42"_qs});
}

void TestRtfDocument::placeholdersAcrossRunsAndCase()
{
    // Runs a word processor makes when a placeholder was typed in pieces or re-formatted;
    // one in a table cell, one in a destination that is no text.
    QTemporaryDir dir;
    // Once groups and control words are taken away, the first placeholder reads #ClientName#: \'65
    // is the letter e, and the space after \b0 in the third one only ends the control word.
    RtfDocument doc(QByteArray(
        "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}{\\info{\\title #ClientName#}}"
        "\\pard Client: {\\b #Cli}{\\i\\'65nt}{\\rtlch Name#} and #CLIENTNAME# and #client\\b0 name#.\\par"
        "\\trowd\\cellx3000\\pard\\intbl{\\b #Client}Name#\\cell\\row"
        "\\pard missing: #NoSuch# stays\\par}"));
    // Three matches in the first paragraph, whatever their case, and one in the table cell; the
    // one in the title is neither counted nor replaced.
    QCOMPARE(doc.replaceAll(u"#ClientName#"_qs, u"Иванов"_qs), 4);
    QCOMPARE(doc.replaceAll(u"#Absent#"_qs, u"x"_qs), 0);
    const QString out = dir.filePath(u"out.rtf"_qs);
    doc.save(out);
    const QStringList lines = linesOf(out);
    QCOMPARE(lines, (QStringList{u"Client: Иванов and Иванов and Иванов."_qs, u"Иванов"_qs,
                                 u"missing: #NoSuch# stays"_qs}));
    // The title is not in the lines LibreOffice gives, so the raw RTF is searched instead.
    QVERIFY(doc.toRtf().contains("{\\title #ClientName#}"));
}

void TestRtfDocument::refusals()
{
    QVERIFY_THROWS_EXCEPTION(RtfError, RtfDocument(QByteArray("plain text")));
    QVERIFY_THROWS_EXCEPTION(RtfError, RtfDocument::load(u"/nonexistent/x.rtf"_qs));
    RtfDocument doc{QByteArray(kPlain)};
    // The document has two tables; the second has one row of three cells. Each call goes one past
    // an end: table 3, column 4, then row 2, which setCell must not create by itself.
    QVERIFY_THROWS_EXCEPTION(RtfError, doc.addRow(3));
    QVERIFY_THROWS_EXCEPTION(RtfError, doc.setCell(2, 1, 4, u"x"_qs));
    QVERIFY_THROWS_EXCEPTION(RtfError, doc.setCell(2, 2, 1, u"x"_qs));
}

QUILL_TEST_GUILESS_MAIN(TestRtfDocument)
#include "tst_rtfdocument.moc"
