/*
 * Runs LibreOffice as a child process to convert a document, and reads its plain text back as
 * lines. documentLines converts into a temporary folder through convertDocument, which gives
 * soffice the profile folder made on first use. Failures come back as an empty result with the
 * reason in *error, so error must point to a string; success leaves that string as it was.
 */
#include "DocumentText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace quill::test {

namespace {

QString profileFolder()
{
    const QString base = qEnvironmentVariable("QUILL_TEST_SANDBOX", QDir::tempPath());
    QDir().mkpath(base);
    // Static, so later conversions in this process reuse the profile. The base folder must exist
    // first, because QTemporaryDir does not create parent folders.
    static QTemporaryDir profile(QDir(base).filePath(QStringLiteral("soffice-XXXXXX")));
    if (!profile.isValid())
        qFatal("cannot make a LibreOffice profile folder in %s", qPrintable(base));
    return profile.path();
}

} // namespace

QString convertDocument(const QString &path, const QString &filter, const QString &outDir, QString *error)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        *error = QStringLiteral("soffice not found (make test installs libreoffice-writer-nogui)");
        return {};
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(soffice,
            {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profileFolder()).toString(),
             QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"),
             outDir, path});
    // False on a timeout and also when the process could not start.
    if (!p.waitForFinished(180000) || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished(5000);
        *error = QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(p.readAll());
        return {};
    }
    // "txt:Text (encoded):UTF8" gives "txt", and "rtf" stays "rtf".
    const QString extension = filter.section(u':', 0, 0);
    const QString result = QDir(outDir).filePath(QFileInfo(path).completeBaseName() + u'.' + extension);
    if (!QFileInfo::exists(result)) {
        *error = QStringLiteral("soffice wrote nothing: ") + QString::fromLocal8Bit(p.readAll());
        return {};
    }
    return result;
}

QStringList documentLines(const QString &path, QString *error)
{
    QTemporaryDir out;
    const QString converted =
        convertDocument(path, QStringLiteral("txt:Text (encoded):UTF8"), out.path(), error);
    QFile txt(converted);
    if (converted.isEmpty() || !txt.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(txt.readAll());
    // A byte order mark left in place would make the first line differ from its expected text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.split(u'\n');
}

} // namespace quill::test
