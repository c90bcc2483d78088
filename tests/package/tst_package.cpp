// The Debian package as a shop's computer gets it: unpacked into a clean folder it holds the
// program, its settings, templates, menu entry and icon; it declares the Debian packages of
// every library the program loads; and the unpacked program starts on a fresh home, reads its
// installed files, creates its database and shows its window without writing beside itself.

#include "TestMain.h"
#include "TestSupport.h"
#include "uDataDM.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Runs a command to its end; its standard output, or a failure naming the command.
bool run(const QString &program, const QStringList &arguments, QByteArray *out = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << "failed:" << program << arguments.join(u' ');
        return false;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return true;
}

// Every file and folder under root with its size and modification time: what a run changed.
QStringList snapshot(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        out.append(
            u"%1 %2 %3"_s.arg(info.filePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
    }
    out.sort();
    return out;
}

// The package names of a "Depends:" field, alternatives and versions dropped.
QStringList packageNames(const QByteArray &field)
{
    QStringList out;
    for (const QString &entry : QString::fromUtf8(field).split(QRegularExpression(u"[,|]"_s))) {
        const QString name = entry.trimmed().section(u' ', 0, 0).section(u':', 0, 0);
        if (!name.isEmpty())
            out.append(name);
    }
    return out;
}

// The Debian package that holds an installed file ("libqt6core6" for its library).
QString owningPackage(const QString &path)
{
    // With the /usr merge a library may be registered under /lib or under /usr/lib.
    QStringList tries{path, QFileInfo(path).canonicalFilePath()};
    for (const QString &p : QStringList(tries)) {
        if (p.startsWith(u"/usr/"))
            tries.append(p.mid(4));
        else if (p.startsWith(u"/lib"))
            tries.append(u"/usr"_s + p);
    }
    for (const QString &p : tries) {
        QProcess q;
        q.start(u"dpkg-query"_s, {u"-S"_s, p});
        if (q.waitForFinished() && q.exitCode() == 0)
            return QString::fromUtf8(q.readAllStandardOutput()).section(u':', 0, 0).trimmed();
    }
    return {};
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void unpacksWithEveryFile();
    void menuEntryIsValid();
    void declaresWhatTheProgramLoads();
    void unpackedProgramStarts();

private:
    QString tree(const QString &relative) const { return m_root.filePath(relative); }

    quill::test::Sandbox m_root;
    QString m_deb;
};

void TestPackage::initTestCase()
{
    const QStringList debs = QDir(QStringLiteral(QUILL_PACKAGE_DIR)).entryList({u"*.deb"_s}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_deb = QDir(QStringLiteral(QUILL_PACKAGE_DIR)).filePath(debs.first());
    QVERIFY(run(u"dpkg-deb"_s, {u"-x"_s, m_deb, m_root.path()}));
}

void TestPackage::unpacksWithEveryFile()
{
    const QFileInfo program(tree(u"usr/bin/quillmoret"_s));
    QVERIFY(program.isFile() && program.isExecutable());
    QVERIFY(QFileInfo(tree(u"usr/share/quillmoret/quillmoret.ini"_s)).size() > 0);
    for (const char16_t *name : {u"zakaz", u"zakaz-nar", u"schet", u"schet-fact", u"act"})
        QVERIFY2(QFileInfo(tree(u"usr/share/quillmoret/templates/%1.rtf"_s.arg(name))).size() > 0,
                 qPrintable(QString::fromUtf16(name)));

    // The menu entry starts the program on the search path and shows the icon the program draws.
    QFile file(tree(u"usr/share/applications/quillmoret.desktop"_s));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList entry = QString::fromUtf8(file.readAll()).split(u'\n');
    QCOMPARE(entry.value(0), u"[Desktop Entry]"_s);
    QVERIFY(entry.contains(u"Exec=quillmoret"_s));
    const QStringList icons = entry.filter(QRegularExpression(u"^Icon="_s));
    QCOMPARE(icons.size(), 1);
    const QString icon = icons.first().mid(5);
    for (int size : {16, 48, 256}) {
        const QImage picture(tree(u"usr/share/icons/hicolor/%1x%1/apps/%2.png"_s.arg(size).arg(icon)));
        QVERIFY2(!picture.isNull() && picture.width() == size, qPrintable(QString::number(size)));
    }
}

void TestPackage::menuEntryIsValid()
{
    const QString validate = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    if (validate.isEmpty())
        QSKIP("desktop-file-validate is not installed (Debian desktop-file-utils)");
    QByteArray out;
    QVERIFY(run(validate, {tree(u"usr/share/applications/quillmoret.desktop"_s)}, &out));
    QVERIFY2(out.trimmed().isEmpty(), out.constData());
}

void TestPackage::declaresWhatTheProgramLoads()
{
    QByteArray field;
    QVERIFY(run(u"dpkg-deb"_s, {u"--field"_s, m_deb, u"Depends"_s}, &field));
    const QStringList depends = packageNames(field);

    // The libraries the program links (their own needs are their packages' business), where
    // the loader finds them here...
    QByteArray dynamic, ldd;
    QVERIFY(run(u"readelf"_s, {u"--dynamic"_s, tree(u"usr/bin/quillmoret"_s)}, &dynamic));
    QVERIFY(run(u"ldd"_s, {tree(u"usr/bin/quillmoret"_s)}, &ldd));
    QStringList files;
    static const QRegularExpression needed(u"\\(NEEDED\\).*\\[(\\S+)\\]"_s);
    for (auto it = needed.globalMatch(QString::fromUtf8(dynamic)); it.hasNext();) {
        const QString name = it.next().captured(1);
        const QRegularExpressionMatch where =
            QRegularExpression(u"\\s%1 => (/\\S+)"_s.arg(QRegularExpression::escape(name)))
                .match(QString::fromUtf8(ldd));
        QVERIFY2(where.hasMatch(), qPrintable(name));
        files.append(where.captured(1));
    }
    QVERIFY(!files.isEmpty());
    // ...and what it loads by name: the embedded engine, the X11 platform plugin, the Russian
    // texts of the toolkit's dialogs, the fonts and icons it draws with.
    for (const char *pattern : {"*/firebird/*/plugins/libEngine*.so", "*/qt6/plugins/platforms/libqxcb.so",
                                "*/qt6/translations/qtbase_ru.qm", "*/fonts/truetype/dejavu/DejaVuSans.ttf",
                                "*/icons/Adwaita/index.theme"}) {
        QByteArray found;
        QVERIFY2(run(u"dpkg-query"_s, {u"-S"_s, QString::fromLatin1(pattern)}, &found), pattern);
        // "package[:arch]: file" (a line per file found).
        const QString line = QString::fromUtf8(found).section(u'\n', 0, 0);
        const qsizetype colon = line.lastIndexOf(u": "_s);
        files.append(line.mid(colon + 2).trimmed());
    }
    for (const QString &file : files) {
        const QString package = owningPackage(file);
        QVERIFY2(!package.isEmpty(), qPrintable(file));
        QVERIFY2(depends.contains(package), qPrintable(u"%1 (%2) is not declared"_s.arg(package, file)));
    }
}

void TestPackage::unpackedProgramStarts()
{
    // A fresh home, the program started from the unpacked tree: no file beside it, no data.
    quill::test::Sandbox home;
    const QStringList before = snapshot(m_root.path());
    {
        quill::test::Program program(tree(u"usr/bin/quillmoret"_s), home, {u"debug"_s});
        QByteArrayList trace;
        QVERIFY(program.waitForLine("window-shown", 120000, &trace));
        // Its settings and templates are the installed ones beside its bin/ folder.
        const QString data = QDir::cleanPath(tree(u"usr/share/quillmoret"_s));
        QVERIFY2(trace.contains(QFile::encodeName(u"settings-file %1/quillmoret.ini"_s.arg(data))),
                 trace.join('\n').constData());
        QVERIFY2(trace.contains(QFile::encodeName(u"templates-folder %1/templates"_s.arg(data))),
                 trace.join('\n').constData());
        program.signal(SIGTERM);
        QVERIFY(program.endsWith(0));
    }
    const QString folder = TDataDM::programDataFolder(home.filePath(u"data"_s));
    QVERIFY(QFileInfo(folder + u"db/database-debug.fdb"_s).size() > 0);
    QCOMPARE(snapshot(m_root.path()), before);
}

QUILL_TEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
