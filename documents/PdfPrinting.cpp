/*
 * Runs LibreOffice and the print command as child processes and turns what goes wrong with them
 * into PrintError. convertToPdf() and sendToPrinter() share a path: check the files, settle which
 * program to use, hand the list to run(), then judge the exit code it returns. run() waits in a
 * nested event loop, so other handlers of the caller can run before it returns. PDFs are made in a
 * temporary folder inside the output folder and moved to their names one by one.
 */
#include "PdfPrinting.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <filesystem>
#include <signal.h>
#include <system_error>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace quill::documents {

namespace {

struct Finished
{
    // A nonzero code is no error to run(); its callers test it and word the message.
    int exitCode = 0;
    QString output; // standard output and error, as the program wrote them
};

// The last lines of what a program said, enough to tell what went wrong without a screenful.
QString tail(const QString &output, int lines = 4)
{
    // Blank lines are dropped before counting: of six lines with text, mid(2) keeps the last four.
    QStringList all = output.trimmed().split(u'\n', Qt::SkipEmptyParts);
    if (all.size() > lines)
        all = all.mid(all.size() - lines);
    return all.join(u'\n').trimmed();
}

// Runs program with its arguments until it ends, keeping the caller's event loop turning (its
// windows repaint, a progress dialog answers its Cancel). The program runs in a process group
// of its own: a wrapper such as soffice starts the real program as its child, and a timeout or
// a cancel ends them both.
Finished run(const QString &program, const QStringList &arguments, int timeoutMs,
             const std::function<bool()> &stop, const QString &name)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the program starts. setsid() makes the child's process id the id of
    // its group too, which the negative id given to kill() below relies on.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(program, arguments);
    if (!process.waitForStarted(30'000))
        throw PrintError(PrintError::Kind::Failed,
                         u"Не удалось запустить %1: %2"_s.arg(name, process.errorString()));

    QEventLoop loop;
    bool stopped = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    if (stop)
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (stop()) {
                stopped = true;
                loop.quit();
            }
        });
    deadline.start(timeoutMs);
    poll.start(50);
    // A quick program may have ended already, with its finished signal gone by; entering the loop
    // then would wait for the deadline.
    if (process.state() != QProcess::NotRunning)
        loop.exec();

    // The process state decides, not what made the loop quit: a program that has ended gives its
    // result even if stop() has just answered true.
    if (process.state() != QProcess::NotRunning) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5'000);
        if (stopped)
            throw PrintError(PrintError::Kind::Cancelled, u"работа %1 прервана"_s.arg(name));
        throw PrintError(PrintError::Kind::TimedOut,
                         u"%1 не закончил работу за %2 с и был остановлен"_s.arg(name).arg(timeoutMs / 1000));
    }
    Finished result;
    result.output = QString::fromLocal8Bit(process.readAll());
    // After a crash the exit code means nothing, so the crash is reported here and the callers
    // never see that code.
    if (process.exitStatus() != QProcess::NormalExit)
        throw PrintError(PrintError::Kind::Failed,
                         u"%1 завершился аварийно\n%2"_s.arg(name, tail(result.output)).trimmed());
    result.exitCode = process.exitCode();
    return result;
}

// A file handed to another program by its absolute path: never taken for one of its options.
void checkFiles(const QStringList &files)
{
    // The whole list is checked before a program starts, so one bad path stops the run with
    // nothing converted or printed.
    for (const QString &f : files) {
        const QFileInfo info(f);
        if (f.isEmpty() || !info.isAbsolute() || !info.isFile())
            throw PrintError(PrintError::Kind::BadFile,
                             u"Файл %1 не найден"_s.arg(QDir::toNativeSeparators(f)));
    }
}

QString firstOnPath(std::initializer_list<const char16_t *> names)
{
    for (const char16_t *n : names) {
        const QString found = QStandardPaths::findExecutable(QString::fromUtf16(n));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

PrintError::PrintError(Kind kind, const QString &message) : quill::Error(message), m_kind(kind) {}

PrintTools PrintTools::find()
{
    // The values fill converter and printCommand by position; both are QString, so the compiler
    // would not notice a swap.
    return {firstOnPath({u"soffice", u"libreoffice"}), firstOnPath({u"lp", u"lpr"})};
}

bool PrintTools::complete() const
{
    // QFileInfo takes a bare name as relative to the current folder and does not search PATH, so
    // the fields need paths like those find() gives.
    return !converter.isEmpty() && !printCommand.isEmpty() && QFileInfo(converter).isExecutable() &&
           QFileInfo(printCommand).isExecutable();
}

QString noConverterText()
{
    return u"Для PDF и печати установите LibreOffice (пакет libreoffice-writer)"_s;
}

QString noPrintCommandText()
{
    return u"Для печати на принтер установите пакет cups-client"_s;
}

QString defaultConverterProfile()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty())
        base = QDir::tempPath();
    return QDir(base).filePath(u"Quillmoret/libreoffice"_s);
}

QStringList convertToPdf(const QStringList &files, const QString &outDir, const ConversionOptions &options)
{
    // An empty list succeeds even on a machine without LibreOffice.
    if (files.isEmpty())
        return {};
    checkFiles(files);
    const QString converter = options.converter.isEmpty() ? PrintTools::find().converter : options.converter;
    if (converter.isEmpty())
        throw PrintError(PrintError::Kind::NoConverter, noConverterText());
    const QString profile = options.profile.isEmpty() ? defaultConverterProfile() : options.profile;
    QDir().mkpath(profile);
    QDir().mkpath(outDir);
    // Written beside their place first: a PDF from before is replaced only by a complete one.
    QTemporaryDir staging(QDir(outDir).filePath(u".pdf-XXXXXX"_s));
    // Also catches an output folder that could not be created, since the result of mkpath() above
    // is not tested.
    if (!staging.isValid())
        throw PrintError(PrintError::Kind::Failed,
                         u"Не удалось создать временную папку в %1: %2"_s.arg(
                             QDir::toNativeSeparators(outDir), staging.errorString()));

    // UserInstallation takes a URL, so spaces and non-ASCII letters in the profile's path are
    // percent-encoded.
    QStringList arguments{u"-env:UserInstallation="_s +
                              QUrl::fromLocalFile(profile).toString(QUrl::FullyEncoded),
                          u"--headless"_s,
                          u"--norestore"_s,
                          u"--convert-to"_s,
                          u"pdf"_s,
                          u"--outdir"_s,
                          staging.path()};
    arguments += files;
    const Finished done = run(converter, arguments, options.timeoutMs, options.stop, u"LibreOffice"_s);
    if (done.exitCode != 0)
        throw PrintError(PrintError::Kind::Failed,
                         u"LibreOffice не преобразовал документы в PDF (код %1)\n%2"_s.arg(done.exitCode)
                             .arg(tail(done.output))
                             .trimmed());

    QStringList pdfs;
    for (const QString &f : files) {
        // completeBaseName() cuts the last suffix alone: act.v2.rtf becomes act.v2.pdf.
        const QString name = QFileInfo(f).completeBaseName() + u".pdf"_s;
        const QString made = QDir(staging.path()).filePath(name);
        const QString target = QDir(outDir).filePath(name);
        std::error_code error;
        bool moved = false;
        // An exit code of 0 does not prove that this file gave a PDF, so existence and size are
        // looked at before an older one is replaced.
        if (QFileInfo(made).isFile() && QFileInfo(made).size() > 0) {
            // The staging folder lies inside outDir, so the rename stays within one file system
            // and replaces the target in one step. The error_code form does not throw on a failed
            // move: the file gets an empty entry and the others go on.
            std::filesystem::rename(QFile::encodeName(made).toStdString(),
                                    QFile::encodeName(target).toStdString(), error);
            moved = !error;
        }
        pdfs.append(moved ? target : QString());
    }
    return pdfs;
}

QString sendToPrinter(const QStringList &files, const PrintOptions &options)
{
    checkFiles(files);
    const QString command = options.command.isEmpty() ? PrintTools::find().printCommand : options.command;
    if (command.isEmpty())
        throw PrintError(PrintError::Kind::NoPrintCommand, noPrintCommandText());
    const QString name = QFileInfo(command).fileName();
    // No stop function is passed: the print command ends by itself or at the timeout.
    const Finished done = run(command, files, options.timeoutMs, {}, name);
    if (done.exitCode != 0)
        throw PrintError(PrintError::Kind::Failed, u"Принтер не принял документы (%1, код %2)\n%3"_s.arg(name)
                                                       .arg(done.exitCode)
                                                       .arg(tail(done.output))
                                                       .trimmed());
    return done.output.trimmed();
}

} // namespace quill::documents
