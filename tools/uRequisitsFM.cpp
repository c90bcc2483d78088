/*
 * Shows the company details card and makes it read-only for a role without the edit right.
 * ShowModal opens the dataset, runs the card over it and reports whether it was saved; FormShow
 * checks the right once the base class has prepared the form.
 */
#include "uRequisitsFM.h"

#include "Dataset.h"
#include "ToolRights.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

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
    // If the check throws, editable is still false, so an error locks the card just as a missing
    // right does.
    quill::errors::guard([&] {
        editable = quill::tools::roleRight(RightsKey, QStringLiteral("Основные сведения")) >=
                   quill::tools::kEditRight;
    });
    if (editable)
        return;
    for (QLineEdit *e : gbValues->findChildren<QLineEdit *>())
        e->setReadOnly(true);
    for (QPlainTextEdit *e : gbValues->findChildren<QPlainTextEdit *>())
        e->setReadOnly(true);
    actOK->setEnabled(false);
}

bool TRequisitsFM::ShowModal()
{
    if (!DataDM)
        return false;
    quill::Dataset *ds = DataDM->dataset(u"spRequisitsOpen");
    if (!ds)
        return false;
    bool saved = false;
    quill::errors::guard([&] {
        ds->open();
        struct Closer
        {
            quill::Dataset *ds;
            ~Closer() { ds->close(); }
        } closer{ds};
        // Declared after closer, so it is destroyed first: the dataset closes only when the card
        // is gone, also when an exception leaves the block.
        TRequisitsFM card(ds, QStringLiteral("spCustEdit"));
        saved = card.Execute();
    });
    return saved;
}
