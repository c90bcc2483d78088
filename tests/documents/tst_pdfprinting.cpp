/*
 * Checks finding, running and ending the outside programs that turn RTF files into PDFs and print
 * them, without an office suite or a printer. Shell scripts take the programs' places:
 * FakePrograms writes them to a temporary folder and makes that folder the whole PATH, so the code
 * under test finds and starts them as it would real ones. The tests then judge three traces: the
 * returned value or PrintError, the files left in the output folder, and the arguments the scripts
 * logged. PATH belongs to the whole process, so a FakePrograms object has to be built before the
 * call it serves and outlive it.
 */
#include "PdfPrinting.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using quill::documents::PrintError;

namespace {

// Programs of the test's own in a folder that stands alone on PATH while the object lives. Each
// records its arguments, one a line, in <its path>.log. Plain sh with its built-ins only.
class FakePrograms
{
public:
    explicit FakePrograms(const QHash<QString, QByteArray> &bodies) : m_previous(qgetenv("PATH"))
    {
        // The logging line comes before the body, so arguments are recorded even when the body
        // fails or hangs. The log lands beside the script because $0 is the path it was started
        // by.
        for (auto it = bodies.begin(); it != bodies.end(); ++it) {
            QFile f(path(it.key()));
            if (!f.open(QIODevice::WriteOnly) ||
                f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.log\"\n" + it.value() + '\n') < 0)
                qFatal("cannot write %s", qPrintable(f.fileName()));
            f.close();
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Replacing PATH rather than prepending to it hides programs installed on the machine. The
        // scripts still start because their first line names /bin/sh by absolute path; a body
        // needing another program must do the same, as with /bin/sleep below.
        qputenv("PATH", QFile::encodeName(m_dir.path()));
    }
    // This body runs before the members are destroyed, so PATH stops naming the folder before the
    // folder is deleted. Nested objects unwind in reverse order, each restoring the value it
    // found.
    ~FakePrograms() { qputenv("PATH", m_previous); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // The arguments of every call, one a line; empty when it never ran.
    QStringList arguments(const QString &name) const
    {
        QFile f(path(name) + u".log"_s);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        // Calls append to one log, so a second call shows up as extra lines. An argument holding a
        // line break would count as several.
        return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// A converter as LibreOffice's: "--outdir <folder>" then the files; each whose name matches the
// sh pattern only becomes <folder>/<base name>.pdf.
QByteArray converter(const QByteArray &only = "*")
{
    // The folder after --outdir also starts with "/", so it is taken through next before the case
    // can mistake it for an input file. ONLY is pasted in unquoted, which lets a pattern hold
    // alternatives split by "|". For /in/actP-1.rtf, f is actP-1.rtf and the result is actP-1.pdf,
    // starting with "%PDF-1.4".
    return QByteArray("out=''; next=''\n"
                      "for a in \"$@\"; do\n"
                      "  if [ \"$next\" = out ]; then out=\"$a\"; next=''; continue; fi\n"
                      "  case \"$a\" in\n"
                      "    --outdir) next=out ;;\n"
                      "    /*) f=\"${a##*/}\"; case \"$f\" in ONLY) printf '%%PDF-1.4 %s\\n' \"$f\" > "
                      "\"$out/${f%.*}.pdf\" ;; esac ;;\n"
                      "  esac\n"
                      "done\n")
        .replace("ONLY", only);
}

// A file that cannot be opened reads as empty, so callers cannot tell a missing file from an empty
// one.
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A process that has ended but was not yet collected by its parent still has a /proc entry, in
// state Z, and counts as gone.
bool processGone(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The command name stands in parentheses and may itself hold spaces or parentheses, so the
    // search runs from the end. In "812 (sleep) Z 1" the last ")" is at 10 and the state letter at
    // 12.
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace

// Qt Test runs a slot once for each row that its _data partner adds; the fakes and folders are
// built anew for each row.
class TestPdfPrinting : public QObject
{
    Q_OBJECT
private slots:
    void findTools_data();
    void findTools();
    void convert_data();
    void convert();
    void endedConversion_data();
    void endedConversion();
    void refusedFiles_data();
    void refusedFiles();
    void print_data();
    void print();
};

void TestPdfPrinting::findTools_data()
{
    QTest::addColumn<QStringList>("programs");
    QTest::addColumn<QString>("converter");
    QTest::addColumn<QString>("printCommand");
    // With all four programs present, soffice must win over libreoffice and lp over lpr.
    QTest::newRow("soffice-and-lp") << QStringList{u"soffice"_s, u"libreoffice"_s, u"lp"_s, u"lpr"_s}
                                    << u"soffice"_s << u"lp"_s;
    QTest::newRow("libreoffice-and-lpr")
        << QStringList{u"libreoffice"_s, u"lpr"_s} << u"libreoffice"_s << u"lpr"_s;
    QTest::newRow("none") << QStringList{} << QString() << QString();
}

void TestPdfPrinting::findTools()
{
    QFETCH(QStringList, programs);
    QFETCH(QString, converter);
    QFETCH(QString, printCommand);
    QHash<QString, QByteArray> bodies;
    for (const QString &p : programs)
        bodies.insert(p, {});
    FakePrograms fakes(bodies);
    const quill::documents::PrintTools tools = quill::documents::PrintTools::find();
    QCOMPARE(tools.converter, converter.isEmpty() ? QString() : fakes.path(converter));
    QCOMPARE(tools.printCommand, printCommand.isEmpty() ? QString() : fakes.path(printCommand));
    QCOMPARE(tools.complete(), !converter.isEmpty() && !printCommand.isEmpty());
}

void TestPdfPrinting::convert_data()
{
    QTest::addColumn<QByteArray>("only"); // the sh pattern of the file names the converter turns
    // In the order zakaz, schet, act, in which convert() builds its files.
    QTest::addColumn<QList<bool>>("made");
    QTest::newRow("every-file") << QByteArray("*") << QList<bool>{true, true, true};
    // The pattern matches zakazP-1.rtf and actP-1.rtf but not schetP-1.rtf, hence true, false,
    // true. A file left unconverted gives an empty entry in the result, not an error.
    QTest::newRow("one-it-cannot-read") << QByteArray("zakaz*|act*") << QList<bool>{true, false, true};
    QTest::newRow("none") << QByteArray("nothing") << QList<bool>{false, false, false};
}

// All the files in one call; each PDF beside its place replaces the one from before only when
// the converter made it.
void TestPdfPrinting::convert()
{
    QFETCH(QByteArray, only);
    QFETCH(QList<bool>, made);
    FakePrograms fakes({{u"soffice"_s, converter(only)}});
    QTemporaryDir in, out;
    QStringList files;
    for (const QString &kind : {u"zakaz"_s, u"schet"_s, u"act"_s}) {
        files.append(in.filePath(kind + u"P-1.rtf"_s));
        write(files.constLast(), "{\\rtf1 " + kind.toUtf8() + "}");
        // An older PDF at the target lets the checks below tell a replaced file from a kept one.
        write(out.filePath(kind + u"P-1.pdf"_s), "old");
    }
    const QString profile = in.filePath(u"profile"_s);
    const QStringList pdfs = quill::documents::convertToPdf(files, out.path(), {.profile = profile});
    QCOMPARE(pdfs.size(), files.size());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString target = out.filePath(QFileInfo(files[i]).completeBaseName() + u".pdf"_s);
        QCOMPARE(pdfs[i], made[i] ? target : QString());
        QCOMPARE(read(target).startsWith("%PDF"), bool(made[i]));
        QCOMPARE(read(target) == "old", !made[i]);
    }
    const QStringList arguments = fakes.arguments(u"soffice"_s);
    // Seven arguments precede the files, so three files give 10 lines; a second call would add to
    // them.
    QCOMPARE(arguments.size(), 7 + files.size()); // one call
    QCOMPARE(arguments.first(), u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile).toString());
    QVERIFY(arguments.contains(u"--headless"_s));
    // If the option were absent, indexOf would give -1 and mid(0, 1) the first argument, which is
    // not "pdf", so the check would still fail.
    QCOMPARE(arguments.mid(arguments.indexOf(u"--convert-to"_s) + 1, 1), QStringList{u"pdf"_s});
    QCOMPARE(arguments.mid(7), files);
    // Neither the test nor the script creates this folder, so convertToPdf must have.
    QVERIFY(QFileInfo(profile).isDir());
    // Nothing is left of the converter's own folder.
    QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 3);
}

void TestPdfPrinting::endedConversion_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("words"); // part of the message
    // A wrapper that starts the real program as its child, as soffice does: both are ended.
    const QByteArray hangs = "/bin/sleep 600 &\necho $! > \"$0.child\"\nwait\n";
    // The program's own error output has to reach the message the user reads.
    QTest::newRow("fails") << QByteArray("echo 'Error: source file could not be loaded' >&2\nexit 3") << false
                           << int(PrintError::Kind::Failed) << u"source file could not be loaded"_s;
    QTest::newRow("times-out") << hangs << false << int(PrintError::Kind::TimedOut)
                               << u"не закончил работу"_s;
    QTest::newRow("stopped") << hangs << true << int(PrintError::Kind::Cancelled)
                             << u"работа LibreOffice прервана"_s;
}

void TestPdfPrinting::endedConversion()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, stop);
    QFETCH(int, kind);
    QFETCH(QString, words);
    FakePrograms fakes({{u"soffice"_s, body}});
    QTemporaryDir in, out;
    const QString file = in.filePath(u"actP-1.rtf"_s);
    write(file, "{\\rtf1 }");
    write(out.filePath(u"actP-1.pdf"_s), "old");
    quill::documents::ConversionOptions options;
    options.profile = in.filePath(u"profile"_s);
    // The stopped case gets ten minutes, so that only the stop request can end it; the others get
    // 300 ms.
    options.timeoutMs = stop ? 600'000 : 300;
    // Declared outside the lambda, which holds it by reference. The first call returns false and
    // sets it, the second returns true, so the program is already running when the stop arrives.
    bool asked = false;
    if (stop)
        options.stop = [&] { return std::exchange(asked, true); }; // the second look finds it stopped
    try {
        quill::documents::convertToPdf({file}, out.path(), options);
        QFAIL("no error");
    } catch (const PrintError &e) {
        QCOMPARE(int(e.kind()), kind);
        QVERIFY2(e.message().contains(words), qPrintable(e.message()));
    }
    // Whatever ended the conversion, the PDF from before stays as it was.
    QCOMPARE(read(out.filePath(u"actP-1.pdf"_s)), QByteArray("old"));
    // Only the hanging script writes this file. For the failing one it reads as empty and there is
    // no child to wait for; otherwise the check is repeated for a while, as the child may take a
    // moment to die.
    const QByteArray child = read(fakes.path(u"soffice.child"_s)).trimmed();
    if (!child.isEmpty())
        QTRY_VERIFY(processGone(child.toLongLong()));
}

void TestPdfPrinting::refusedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("relative") << u"actP-1.rtf"_s;
    // Passed on as it stands, this would be read by the program as an option instead of a file.
    QTest::newRow("an-option") << u"-env:UserInstallation=file:///tmp"_s;
    QTest::newRow("missing") << u"/nonexistent/actP-1.rtf"_s;
    QTest::newRow("a-folder") << u"/tmp"_s;
}

// A name that is not an existing file by its absolute path never reaches the program.
void TestPdfPrinting::refusedFiles()
{
    QFETCH(QString, file);
    // Both programs are present, so a refusal can only come from the file name, not from a missing
    // program.
    FakePrograms fakes({{u"soffice"_s, converter()}, {u"lp"_s, {}}});
    QTemporaryDir out;
    for (int printing = 0; printing < 2; ++printing) {
        try {
            if (printing)
                quill::documents::sendToPrinter({file});
            else
                quill::documents::convertToPdf({file}, out.path());
            QFAIL("no error");
        } catch (const PrintError &e) {
            QCOMPARE(e.kind(), PrintError::Kind::BadFile);
        }
    }
    QCOMPARE(fakes.arguments(u"soffice"_s), QStringList());
    QCOMPARE(fakes.arguments(u"lp"_s), QStringList());
}

void TestPdfPrinting::print_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("answer"); // empty: refused
    // This column decides the outcome: empty means printing must succeed. The lpr row has both
    // texts empty and still expects success, with an empty answer.
    QTest::addColumn<QString>("words");
    // The script puts its argument count in the reply, so "2 file(s)" shows that both files came
    // in one call.
    QTest::newRow("lp") << u"lp"_s << QByteArray("echo \"request id is Office-12 ($# file(s))\"")
                        << u"request id is Office-12 (2 file(s))"_s << QString();
    QTest::newRow("lpr-says-nothing") << u"lpr"_s << QByteArray() << QString() << QString();
    QTest::newRow("no-default-printer")
        << u"lp"_s << QByteArray("echo 'lp: Error - no default destination available.' >&2\nexit 1")
        << QString() << u"lp: Error - no default destination available."_s;
}

void TestPdfPrinting::print()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, body);
    QFETCH(QString, answer);
    QFETCH(QString, words);
    FakePrograms fakes({{command, body}});
    QTemporaryDir dir;
    const QStringList files{dir.filePath(u"zakazP-1.pdf"_s), dir.filePath(u"actP-1.pdf"_s)};
    for (const QString &f : files)
        write(f, "%PDF-1.4");
    try {
        QCOMPARE(quill::documents::sendToPrinter(files), answer);
        // Reaching this line means nothing was thrown, which is right only for rows without
        // expected error words.
        QVERIFY(words.isEmpty());
    } catch (const PrintError &e) {
        QVERIFY2(!words.isEmpty(), qPrintable(e.message()));
        QCOMPARE(e.kind(), PrintError::Kind::Failed);
        QVERIFY2(e.message().startsWith(u"Принтер не принял документы"_s), qPrintable(e.message()));
        QVERIFY2(e.message().contains(words), qPrintable(e.message()));
    }
    // The files are the only arguments, in the given order. This holds for the refusing program
    // too, since it logs before it fails.
    QCOMPARE(fakes.arguments(command), files);

    // Without either command the user reads what to install.
    FakePrograms none({});
    // PATH now names an empty folder, although the earlier fakes still exist; their folder returns
    // to PATH when this object goes.
    try {
        quill::documents::sendToPrinter(files);
        QFAIL("no error");
    } catch (const PrintError &e) {
        QCOMPARE(e.kind(), PrintError::Kind::NoPrintCommand);
        QCOMPARE(e.message(), quill::documents::noPrintCommandText());
    }
}

QUILL_TEST_GUILESS_MAIN(TestPdfPrinting)
#include "tst_pdfprinting.moc"
