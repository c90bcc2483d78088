#include "uDiscountFM.h"

#include "uDataDM.h"
#include "uDictForm.h"
#include "uGridFrame.h"

#include <QAction>
#include <QGroupBox>
#include <QVBoxLayout>

TDiscountFM::TDiscountFM(TChildHost *AMainFormHandle) : TfmBase(AMainFormHandle)
{
    setObjectName(QStringLiteral("DiscountFM"));
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(4, 4, 4, 4);
    frmDiscount = new TGridFrame(pnlMain);
    frmDiscount->setObjectName(QStringLiteral("frmDiscount"));
    frmDiscount->gbGrid->setTitle(QStringLiteral("Справочник накопительных скидок"));
    if (DataDM)
        frmDiscount->setDataset(DataDM->dataset(u"spDiscountsOpen"));
    layout->addWidget(frmDiscount);
}

void TDiscountFM::FormCreate()
{
    TfmBase::FormCreate();
    frmDiscount->ProcName = QStringLiteral("spDiscounts");
    frmDiscount->CreateDictFM = [this] { CreateDictFM(); };
    frmDiscount->AddCaption = QStringLiteral("Новый диапазон");
    frmDiscount->EditCaption = QStringLiteral("Редактировать диапазон");
    frmDiscount->DelCaption = QStringLiteral("Вы уверены, что хотите удалить выбранный диапазон?");
}

void TDiscountFM::FormShow()
{
    frmDiscount->actRefresh->trigger();
}

void TDiscountFM::CreateDictFM()
{
    frmDiscount->DictFM =
        new TDictFM(frmDiscount->GridView, QStringLiteral("spDiscountsEdit"), frmDiscount->objectName());
}
