#pragma once

#include "PdfPrinting.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QMessageBox;
class QWidget;

// The paperwork of a work order: the request, the work order, the invoice, the VAT invoice
// and the completion act, each filled from its RTF template with the order, its lines, the
// customer and the shop's requisites, saved in the user's document folder as kind + order
// number + ".rtf" and opened with the program the desktop associates with it.
namespace quill::ui {

struct OrderDocumentKind
{
    enum class Layout
    {
        Short,      // running number, name (the work order and the act: master), quantity, price,
                    // discount rate and amount, sum; the work order and the act list the parts
                    // the customer left in a table of their own
        Invoice,    // ... price, amount, discount rate and amount, VAT rate, VAT, sum
        VatInvoice, // ... unit, quantity, price, discount, value without tax, excise, rate, tax, sum
    };
    const char16_t *fileName; // the kind: template and output file names start with it
    const char16_t *caption;  // its check box in the print choice
    bool checkedAtStart;
    int lineTable; // the line table, counted from 1 in document order
    Layout layout;
};

// An odometer reading as the documents and questions print it, grouped Russian style
// ("125 000"); empty when it is not known.
QString formatMileage(const QVariant &km);
// The line the work order and the act print beside the vehicle: "Пробег: 125 000 км", empty
// when the reading is not known.
QString mileageLine(const QVariant &km);

// The five kinds, in the order of the print choice.
const QList<OrderDocumentKind> &orderDocumentKinds();

// The folder of the templates: templates/ beside the program, else the installed data folder's
// (settings::programDataFile).
QString orderTemplateFolder();
// Tests point it elsewhere; an empty path restores the lookup.
void setOrderTemplateFolder(const QString &folder);

// Opens a document written to the user's document folder with the desktop's program for it;
// when none opens it, tells where the file is.
void openDocument(const QString &file);

// What a print run does with the documents besides saving each as RTF for editing.
enum class PrintOutput
{
    Rtf,       // "Только RTF"
    RtfAndPdf, // "RTF и PDF": a PDF of each beside it
    Printer,   // "Печать на принтер": the PDFs sent to the default printer
};
// Its name in the user's settings ("rtf", "pdf", "printer"), and back (RTF for anything else).
QString printOutputName(PrintOutput output);
PrintOutput printOutputNamed(const QString &name);

// The programs for PDF and printing, looked up on PATH when first asked for (the print choice
// opening) and kept; looked up again while one of them is missing or gone.
const quill::documents::PrintTools &printTools();
// Forgets what was found (a test that changed PATH).
void forgetPrintTools();

// What one print run made and what it could not.
struct OrderPrintRun
{
    struct Document
    {
        QString caption; // "Счет"
        QString rtf;     // the file written
        QString pdf;     // its PDF, when one was made
    };
    struct Problem
    {
        QString caption; // the document's; empty for the run's (the conversion, the printer)
        QString text;
    };
    PrintOutput output = PrintOutput::Rtf;
    int asked = 0;        // documents ticked
    bool refused = false; // a check before the documents refused the run (its message was shown)
    QString number;       // the order's number
    QString folder;       // the user's document folder
    QList<Document> made;
    QList<Problem> problems;
    bool printed = false;  // the printer took the job
    QString printerAnswer; // what the print command said
};

// Makes the documents of the kinds for the order, in the order given, then their PDFs in one
// conversion and the print when output asks for them. Only the checks that stop the run before
// any document (no order, no customer, no lines) are shown, each once; everything else is
// gathered in the result. stop, asked while the conversion or the print runs, ends it.
OrderPrintRun makeOrderDocuments(int OrderID, const QStringList &kinds, PrintOutput output,
                                 const std::function<bool()> &stop = {});

// The one message of a run of several documents, or of PDFs or a print: the files made (names),
// the folder with a button "Открыть папку" (TGridFrame::openUrl), the printer's answer, the
// documents that failed as a list; a warning only when something failed.
std::unique_ptr<QMessageBox> printRunMessage(const OrderPrintRun &run, QWidget *parent = nullptr);

// The print action of the order list: makes the documents and tells the outcome. One document
// as RTF alone is opened by the desktop, its failures each a message of its own; otherwise the
// run is told in one message (printRunMessage), while a progress dialog stands for the
// conversion. A single document made is opened unless it went to the printer.
void PrintOrderDocuments(int OrderID, const QStringList &kinds, PrintOutput output,
                         QWidget *parent = nullptr);

// Produces one document of the order (OrderID, a row of the data module's order list) of the
// kind FileName ("zakaz", "schet", ...) as RTF and opens it. Every outcome reaches the user as a
// message; nothing is returned and nothing is thrown.
void MakeZakaz(int OrderID, const QString &FileName);

// Whether no VAT applies to the order (spOrderTaxOpen): then its documents print "Без НДС" in
// place of rates and VAT, and it has no VAT invoice (MakeZakaz refuses one, saying why:
// vatInvoiceRefusal()). Throws a DbError when it cannot be read.
bool orderWithoutVat(int OrderID);
QString vatInvoiceRefusal();

// What of the shop's printed requisites still holds its seeded placeholder (or nothing):
// "ИНН", "адрес", "расчётный счёт", "БИК", "корр. счёт". Throws a DbError when unread.
QStringList unfilledRequisites();
// Before documents are printed: true when the requisites are filled in, or the user chose to
// print anyway ("Реквизиты организации не заполнены: ... Печатать всё равно?").
bool confirmPrintWithUnfilledRequisites(QWidget *parent);

} // namespace quill::ui
