#pragma once

#include "Error.h"

#include <QString>
#include <QStringList>

#include <functional>

// Finished documents as PDF and on paper: LibreOffice run headless turns them into PDF (all the
// files of a run in one call, since its start-up is most of the time it takes), and the CUPS
// client (lp, else the BSD lpr) hands the PDFs to the desktop's default printer. Both run as
// programs of their own, with their arguments as a list; no widgets.
namespace quill::documents {

// A conversion or a print that did not happen; the message is Russian and may be shown as is.
class PrintError : public quill::Error
{
public:
    enum class Kind
    {
        NoConverter,    // no LibreOffice on PATH
        NoPrintCommand, // neither lp nor lpr on PATH
        BadFile,        // a file to convert or print that is not an existing file by absolute path
        Failed,         // the program could not be started, crashed or ended with an error
        TimedOut,       // it did not finish in time and was ended
        Cancelled,      // the user stopped it
    };
    PrintError(Kind kind, const QString &message);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The programs this machine offers, looked up on PATH.
struct PrintTools
{
    QString converter;    // soffice, else libreoffice; empty when neither
    QString printCommand; // lp, else lpr; empty when neither

    static PrintTools find();
    // Both found, and still there.
    bool complete() const;
};

// What the user reads where a program is missing.
QString noConverterText(); // "Для PDF и печати установите LibreOffice (пакет libreoffice-writer)"
QString noPrintCommandText(); // "Для печати на принтер установите пакет cups-client"

// LibreOffice's user profile of the program's own, under its cache folder, so that a LibreOffice
// the user has open on the desktop does not take the call over (it would convert nothing and
// answer at once) and its settings stay untouched.
QString defaultConverterProfile();

struct ConversionOptions
{
    QString converter;          // the program; PrintTools::find() when empty
    QString profile;            // defaultConverterProfile() when empty
    int timeoutMs = 120'000;    // then the converter is ended
    std::function<bool()> stop; // asked while it runs; true ends it (the user cancelled)
};

// The PDFs of files (each an existing file given by its absolute path), written to outDir as the
// file's base name + ".pdf", each replacing the one there only once it is complete. One entry
// per file in the same order: the PDF's path, or empty for a file the converter could not turn
// into one (a PDF from before stays then). Throws PrintError when the converter could not do
// its work at all.
QStringList convertToPdf(const QStringList &files, const QString &outDir,
                         const ConversionOptions &options = {});

struct PrintOptions
{
    QString command; // lp or lpr (by name or path); PrintTools::find() when empty
    int timeoutMs = 30'000;
};

// Sends the files (existing, by absolute path) to the default printer, as one job; returns what
// the print command answered (lp: "request id is …"; lpr says nothing). Throws PrintError
// with the command's own words when it refused.
QString sendToPrinter(const QStringList &files, const PrintOptions &options = {});

} // namespace quill::documents
