#include "uRequisitsFM.h"

#include "Dataset.h"
#include "Rights.h"
#include "SharedData.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

const QString TRequisitsFM::RightsKey = QStringLiteral("RequisitsFM.Requisits");

TRequisitsFM::TRequisitsFM(quill::Dataset *ADS, const QString &AProcName) : TDictFM(ADS, AProcName)
{
    // The captions' section of its labels.
    setObjectName(QStringLiteral("frmRequisitsDictFM"));
    setWindowTitle(QStringLiteral("Основные сведения"));
}

void TRequisitsFM::FormShow()
{
    TDictFM::FormShow();
    bool editable = false;
    quill::errors::guard([&] {
        editable = quill::ui::rights::placeRight(RightsKey, QStringLiteral("Основные сведения")) >=
                   quill::ui::rights::Change;
    });
    setReadOnly(!editable);
}

bool TRequisitsFM::ShowModal()
{
    if (!DataDM)
        return false;
    bool saved = false;
    quill::errors::guard([&] {
        quill::Dataset *ds = quill::ui::sharedDataset(u"spRequisitsOpen");
        ds->open();
        struct Closer
        {
            quill::Dataset *ds;
            ~Closer() { ds->close(); }
        } closer{ds};
        TRequisitsFM card(ds, QStringLiteral("spCustEdit"));
        saved = card.Execute();
    });
    return saved;
}
