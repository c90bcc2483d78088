#pragma once

#include <QDateTime>
#include <QString>

class TGridFrame;

// The cash desk's orders: the receipt order for a taking (приходный кассовый ордер, form КО-1,
// with its tear-off receipt) and the disbursement order for a payout (расходный кассовый
// ордер, form КО-2), each filled from its RTF template (pko.rtf, rko.rtf in the order
// documents' template folder) with the payment and the shop's requisites, saved in the user's
// document folder as kind + payment number + ".rtf" and opened with the program the desktop
// associates with it.
namespace quill::ui {

struct CashOrder
{
    enum class Kind
    {
        Receipt,      // "pko"
        Disbursement, // "rko"
    };
    Kind kind = Kind::Receipt;
    QString number;
    QDateTime date;
    double amount = 0;
    QString person;  // from whom the desk takes it, or to whom it pays it out
    QString basis;   // what it is for
    QString account; // the corresponding account ("62": a customer's payment), empty when unknown
};

// "pko" or "rko": the template's and the document's name start with it.
QString cashOrderKindName(CashOrder::Kind kind);

// Writes the order's document and opens it. Every outcome reaches the user as a message;
// returns the document's path, empty when none was written.
QString MakeCashOrder(const CashOrder &order);

// "Печать ордера" of the cash book: the order of the payment under the cursor of the list
// (spPayOpen), a receipt order for a taking, a disbursement order for a payout. Refused, with a
// message, for no payment, a deleted one, one without a direction or an amount, and a non-cash
// one (it never passes through the desk).
void PrintPaymentOrder(TGridFrame *payments);
// The same in the salary list (spSalaryOpen): the disbursement order of the salary payment.
void PrintSalaryOrder(TGridFrame *salary);

} // namespace quill::ui
