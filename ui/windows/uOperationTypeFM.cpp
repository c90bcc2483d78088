#include "uOperationTypeFM.h"

#include "uDataDM.h"
#include "uDictForm.h"
#include "uGridFrame.h"

#include <QAction>
#include <QGroupBox>
#include <QVBoxLayout>

TOperationTypeFM::TOperationTypeFM(TChildHost *AMainFormHandle) : TfmBase(AMainFormHandle)
{
    setObjectName(QStringLiteral("OperationTypeFM"));
    auto *layout = new QVBoxLayout(pnlMain);
    layout->setContentsMargins(4, 4, 4, 4);
    gbFilter = new QGroupBox(QStringLiteral("Параметры выбора"), pnlMain);
    gbFilter->setObjectName(QStringLiteral("gbFilter"));
    gbFilter->hide();
    layout->addWidget(gbFilter);
    frmOperationType = new TGridFrame(pnlMain);
    frmOperationType->setObjectName(QStringLiteral("frmOperationType"));
    if (DataDM)
        frmOperationType->setDataset(DataDM->dataset(u"spOTypeOpen"));
    layout->addWidget(frmOperationType, 1);
}

void TOperationTypeFM::FormCreate()
{
    TfmBase::FormCreate();
    frmOperationType->ProcName = QStringLiteral("spOType");
    frmOperationType->CreateDictFM = [this] { CreateDictFM(); };
    frmOperationType->AddCaption = QStringLiteral("Новая складская операция");
    frmOperationType->EditCaption = QStringLiteral("Редактировать складскую операцию");
    frmOperationType->DelCaption =
        QStringLiteral("Вы уверены, что хотите удалить выбранную складскую операцию?");
}

void TOperationTypeFM::FormShow()
{
    frmOperationType->actRefresh->trigger();
}

void TOperationTypeFM::CreateDictFM()
{
    frmOperationType->DictFM = new TDictFM(frmOperationType->GridView, QStringLiteral("spOTypeEdit"),
                                           frmOperationType->objectName());
}
