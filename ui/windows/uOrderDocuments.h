#pragma once

#include <QList>
#include <QString>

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

} // namespace quill::ui
