#pragma once

#include "uDictForm.h"

// The shop's own company details: the customer row 1 (spRequisitsOpen), edited as a
// list-style card with one text editor per column and saved through spCustEdit. The details
// are guarded as their own place (RequisitsFM.Requisits): without the edit right the card is
// read-only (every editor disabled, no "Принять", nothing saved).
class TRequisitsFM : public TDictFM
{
    Q_OBJECT
public:
    TRequisitsFM(quill::Dataset *ADS, const QString &AProcName);

    static const QString RightsKey; // "RequisitsFM.Requisits"

    // Opens spRequisitsOpen, shows the card modally over it and closes the dataset again,
    // however the card ends. True when it was confirmed and saved.
    static bool ShowModal();

protected:
    void FormShow() override;
};
