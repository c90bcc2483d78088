#pragma once

#include "uDictForm.h"

class QLabel;
class TTaxRatesPanel;

// The shop's own company details: the customer row 1 (spRequisitsOpen), edited as a
// list-style card with one text editor per column and saved through spCustEdit, and under
// them its taxes (TTaxRatesPanel: the regime and the VAT rates by date). The details are
// guarded as their own place (RequisitsFM.Requisits): without the edit right the card is
// read-only (every editor disabled, no "Принять", nothing saved). A save confirms the
// requisites (spRequisitsConfirm), after which the first start no longer asks for them.
class TRequisitsFM : public TDictFM
{
    Q_OBJECT
public:
    TRequisitsFM(quill::Dataset *ADS, const QString &AProcName);

    static const QString RightsKey; // "RequisitsFM.Requisits"

    // Opens spRequisitsOpen, shows the card modally over it and closes the dataset again,
    // however the card ends. True when it was confirmed and saved.
    static bool ShowModal();

    // At a shop's start, before any window: while its requisites were never confirmed, asks the
    // user who may change them for the requisites and the tax regime, with "Позже" in place of
    // "Отмена" (asked again at the next start). Never in a DEBUG start, whose database is new at
    // every start. True when the card was shown.
    static bool AskAtFirstStart();
    // Whether the requisites were confirmed by a save of this card.
    static bool Confirmed();

    TTaxRatesPanel *pnlTaxes = nullptr;
    QLabel *lblFirstStart = nullptr; // the first start's lead; hidden otherwise

protected:
    void FormShow() override;

private:
    static bool showCard(bool firstStart);
};
