#include "uPaymentFM.h"

#include "Dataset.h"
#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "SharedData.h"
#include "uCatalogueParts.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uPaymentCardFM.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

TPaymentFM::TPaymentFM(TChildHost *AMainFormHandle)
    : ListWindow(AMainFormHandle,
                 {.formName = QStringLiteral("PaymentFM"),
                  .frameName = QStringLiteral("frmPayments"),
                  .dataset = QStringLiteral("spPayOpen"),
                  .procName = QStringLiteral("spPay"),
                  .gridTitle = QStringLiteral("Платежи"),
                  .addCaption = QStringLiteral("Новая кассовая операция"),
                  .editCaption = QStringLiteral("Редактировать кассовую операцию"),
                  .delCaption = QStringLiteral("Вы уверены, что хотите удалить выбранную кассовую операцию?"),
                  .card = quill::ui::ListWindowSpec::Card::Designed,
                  .editProc = QStringLiteral("spPayEdit"),
                  .designedCard = quill::ui::designedCard<TPaymentCardFM>(),
                  .filterBox = true}),
      gbFilter(filterBox()), frmPayments(frame())
{
    using namespace quill::ui;
    auto *row = new QHBoxLayout(gbFilter);
    const PeriodFilter period = addPeriodFilter(gbFilter, row);
    deUp = period.deUp;
    deTo = period.deTo;
    edPayNum = addTextFilter(gbFilter, row, QStringLiteral("Номер платежа"), QStringLiteral("edPayNum"));
    lcbType = addLookupFilter(gbFilter, row, QStringLiteral("Тип платежа"), QStringLiteral("lcbType"),
                              QStringLiteral("dsPayTypeOpen"), QStringLiteral("PAYNAME"));
    lcbPurpose =
        addLookupFilter(gbFilter, row, QStringLiteral("Назначение платежа"), QStringLiteral("lcbPurpose"),
                        QStringLiteral("dsPurposeOpen"), QStringLiteral("PURPOSE"));
    edClientName =
        addTextFilter(gbFilter, row, QStringLiteral("Наименование клиента"), QStringLiteral("edClientName"));
    lcbNal = addLookupFilter(gbFilter, row, QStringLiteral("Тип платежа"), QStringLiteral("lcbNal"),
                             QStringLiteral("dsNalOpen"), QStringLiteral("NAME"));
    cbDel = addDeletedFilter(gbFilter, row);

    using filter::Pass;
    setFilters({
        {deUp, QStringLiteral("F_DATE_UP"), Pass::Date},
        {deTo, QStringLiteral("F_DATE_TO"), Pass::Date},
        {lcbType, QStringLiteral("F_PTYPE"), Pass::LookupKey},
        {edPayNum, QStringLiteral("F_PAYNUM"), Pass::Contains},
        {lcbPurpose, QStringLiteral("F_PURPOSE"), Pass::LookupKey},
        {edClientName, QStringLiteral("F_CUST"), Pass::Contains},
        {lcbNal, QStringLiteral("F_NAL"), Pass::LookupKey},
        {cbDel, QStringLiteral("F_DEL"), Pass::Check},
    });
}

void TPaymentFM::FillParameters(quill::Dataset &Dataset) const
{
    filters().fill(Dataset);
    for (const char *name : {"F_OBJ", "F_SUMM"})
        if (Dataset.hasParam(QString::fromLatin1(name)))
            Dataset.setParam(QString::fromLatin1(name), QVariant());
}

void TPaymentFM::FormCreate()
{
    ListWindow::FormCreate();
    frmPayments->FillParameters = [this](quill::Dataset &ds) { FillParameters(ds); };
    if (!DataDM)
        return;
    quill::errors::guard([] {
        quill::ui::sharedDataset(u"spPurposeOpen")->setParam(QStringLiteral("IDPAYTYPE"), QVariant());
        for (const char *name : {"spPayTypeOpen", "spPurposeOpen", "spNalOpen"}) {
            quill::Dataset *list = quill::ui::sharedDataset(QString::fromLatin1(name));
            list->close();
            list->open();
        }
    });
}

void TPaymentFM::FormShow()
{
    SetJournalPeriod(deUp, deTo);
    ListWindow::FormShow();
    if (const int c = frmPayments->Model->columnOfField(u"IDOBJ_LKP_OBJECT_F_OBJNAME"); c >= 0)
        frmPayments->GridView->setColumnHidden(c, true);
}
