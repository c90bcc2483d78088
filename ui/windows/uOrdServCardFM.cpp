#include "uOrdServCardFM.h"

#include "uGridFrame.h"
#include "uServicesFM.h"

namespace {

// The service filters of spServOpen are VARCHAR(30).
constexpr int kFilterChars = 30;

} // namespace

TOrdServCardFM::TOrdServCardFM(quill::ui::GridView *AGridView, const QString &AProcName,
                               const QString &ParentName)
    : OrderLinePicker(AGridView, AProcName, ParentName, TServicesFM::Spec(),
                      QStringLiteral("IDSERV_LKP_SERV_F_SERVNAME"))
{
    setObjectName(QStringLiteral("OrdServCardFM"));
    frmServices = Catalogue;
    frmServices->setRightsName(QStringLiteral("Карточка заказа. Услуги."));
    edName = addFilter(QStringLiteral("Наименование"), QStringLiteral("edName"), QStringLiteral("F_SERVNAME"),
                       kFilterChars);
    edArticul = addFilter(QStringLiteral("Артикул"), QStringLiteral("edArticul"), QStringLiteral("F_SERVART"),
                          kFilterChars);
    edCode = addFilter(QStringLiteral("Код"), QStringLiteral("edCode"), QStringLiteral("F_SERVCODE"),
                       kFilterChars);
}

void TOrdServCardFM::CreateDataArray()
{
    ServID = FocusedID();
    OrderLinePicker::CreateDataArray();
}
