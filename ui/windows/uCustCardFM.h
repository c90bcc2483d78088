#pragma once

#include "uComplexFM.h"

class QTabWidget;
class QWidget;
class TGridFrame;

// The customer card: the customer's columns in boxes on two pages ("Основные сведения",
// "Реквизиты") and the box "Скидки и карты", stored through spCustEdit; below, read-only, the
// customer's orders (spCustOrderOpen) and payments (spCustPayOpen), newest first, and the vehicles
// the customer owns (spCustAutoOpen), refreshed for the card's customer each time the card is
// shown (a new customer has none).
//
// Before it saves a phone number another customer has (spCustTwin, by the numbers' normal
// forms), the card shows both customers and asks "Открыть его?": "Да" closes the card without
// storing it and opens the other customer's card, "Нет" stores the card all the same (two
// people may share a phone), "Отмена" returns to the card.
class TCustCardFM : public TComplexFM
{
    Q_OBJECT
public:
    TCustCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);

    QTabWidget *pcInfo = nullptr;
    QWidget *tsBaseInfo = nullptr;
    QWidget *tsAdditionalInfo = nullptr;
    QTabWidget *pcReferences = nullptr;
    QWidget *tsOrders = nullptr;
    QWidget *tsAccounts = nullptr;
    QWidget *tsAutos = nullptr;
    TGridFrame *frmOrders = nullptr;
    TGridFrame *frmPayments = nullptr;
    TGridFrame *frmAutos = nullptr;

public slots:
    void actOKExecute() override;

protected:
    void FormShow() override;

private:
    // False when the card is not to be stored: it stays (mrNone) or gives way to the other.
    bool mayStore();
};
