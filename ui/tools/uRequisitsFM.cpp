/*
 * Shows the company details as a dictionary card with a tax panel added, either on request or at
 * the first start. Both ways go through showCard, which opens the shared dataset, runs the card
 * over it and records the confirmation after a save. AskAtFirstStart decides beforehand whether to
 * ask, using Confirmed and the user's right, and FormShow checks that right again for the card
 * itself.
 */
#include "uRequisitsFM.h"

#include "Dataset.h"
#include "FbQuery.h"
#include "Rights.h"
#include "SharedData.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uTaxRatesPanel.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

const QString TRequisitsFM::RightsKey = QStringLiteral("RequisitsFM.Requisits");

TRequisitsFM::TRequisitsFM(quill::Dataset *ADS, const QString &AProcName) : TDictFM(ADS, AProcName)
{
    // The captions' section of its labels.
    setObjectName(QStringLiteral("frmRequisitsDictFM"));
    setWindowTitle(QStringLiteral("Основные сведения"));
    lblFirstStart = new QLabel(QStringLiteral("Укажите реквизиты мастерской и систему налогообложения: их "
                                              "печатают документы заказов. Изменить их можно и позже, в "
                                              "«Основных сведениях»."),
                               this);
    lblFirstStart->setObjectName(QStringLiteral("lblFirstStart"));
    lblFirstStart->setWordWrap(true);
    lblFirstStart->setContentsMargins(12, 8, 12, 8);
    lblFirstStart->hide();
    formLayout()->insertWidget(0, lblFirstStart);
    pnlTaxes = new TTaxRatesPanel(this);
    // Between the fields and the button bar; the height the fields set leaves room for it.
    formLayout()->insertWidget(formLayout()->indexOf(Panel1), pnlTaxes);
}

void TRequisitsFM::FormShow()
{
    TDictFM::FormShow();
    // Starts as false so that an error while the right is read leaves the card and the tax panel
    // read-only.
    bool editable = false;
    quill::errors::guard([&] {
        editable = quill::ui::rights::placeRight(RightsKey, QStringLiteral("Основные сведения")) >=
                   quill::ui::rights::Change;
    });
    setReadOnly(!editable);
    pnlTaxes->Refresh();
    pnlTaxes->setReadOnly(!editable);
}

bool TRequisitsFM::showCard(bool firstStart)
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
        // Declared after closer and therefore destroyed before it: the card is gone by the time
        // the dataset it works on is closed, also when an exception leaves the block.
        TRequisitsFM card(ds, QStringLiteral("spCustEdit"));
        if (firstStart) {
            card.setWindowTitle(QStringLiteral("Реквизиты организации"));
            card.lblFirstStart->show();
            card.AdvGlowButton2->setText(QStringLiteral("Позже"));
        }
        saved = card.Execute();
        // Cancelling or "Позже" skips the confirmation, so the question returns at the next start.
        if (saved)
            FbQuery().ExecProc(QStringLiteral("spRequisitsConfirm"));
    });
    return saved;
}

bool TRequisitsFM::ShowModal()
{
    return showCard(false);
}

bool TRequisitsFM::Confirmed()
{
    // Stays true if the query fails, so an error does not bring up the first-start card. DataDM
    // must exist here; AskAtFirstStart tests it first.
    bool confirmed = true;
    quill::errors::guard([&] {
        confirmed = DataDM->pFIBDatabaseMain
                        .query(QStringLiteral("select count(*) from CONFIG where PNAME = 'REQUISITS_SAVED'"))
                        .value(0)
                        .value(0)
                        .toInt() > 0;
    });
    return confirmed;
}

bool TRequisitsFM::AskAtFirstStart()
{
    // The order matters: Confirmed uses DataDM and queries the database, so it comes after the
    // checks for a module and a connection.
    if (!DataDM || !DataDM->isConnected() || DataDM->isDebugMode() || Confirmed())
        return false;
    // Only who may change the requisites is asked for them.
    bool editable = false;
    quill::errors::guard([&] {
        editable = quill::ui::rights::placeRight(RightsKey, QStringLiteral("Основные сведения")) >=
                   quill::ui::rights::Change;
    });
    if (!editable)
        return false;
    // The result is dropped because the caller learns that the card was shown, not that it was
    // saved.
    showCard(true);
    return true;
}
