#pragma once

#include <QList>
#include <QString>
#include <QStringList>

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
        Short,      // running number, name, quantity, price, sum
        Invoice,    // ... amount, VAT rate, VAT, sum
        VatInvoice, // ... unit, amount, excise, VAT rate, VAT, sum
    };
    const char16_t *fileName; // the kind: template and output file names start with it
    const char16_t *caption;  // its check box in the print choice
    bool checkedAtStart;
    int lineTable; // the line table, counted from 1 in document order
    Layout layout;
};

// The five kinds, in the order of the print choice.
const QList<OrderDocumentKind> &orderDocumentKinds();

// The folder of the templates: templates/ beside the program, else the installed data folder's
// (settings::programDataFile).
QString orderTemplateFolder();
// Tests point it elsewhere; an empty path restores the lookup.
void setOrderTemplateFolder(const QString &folder);

// Produces one document of the order (OrderID, a row of the data module's order list) of the
// kind FileName ("zakaz", "schet", ...). Every outcome reaches the user as a message; nothing
// is returned and nothing is thrown.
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
