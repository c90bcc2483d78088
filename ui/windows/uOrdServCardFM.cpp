/*
 * Sets the generic order-line picker up for services: the constructor gives the base the service
 * catalogue and adds three filters over it, and CreateDataArray notes the chosen service before
 * the base does its part.
 */
#include "uOrdServCardFM.h"

#include "uGridFrame.h"
#include "uServicesFM.h"

TOrdServCardFM::TOrdServCardFM(quill::ui::GridView *AGridView, const QString &AProcName,
                               const QString &ParentName)
    : OrderLinePicker(AGridView, AProcName, ParentName, TServicesFM::Spec(),
                      QStringLiteral("IDSERV_LKP_SERV_F_SERVNAME"))
{
    setObjectName(QStringLiteral("OrdServCardFM"));
    // Another name for the base's Catalogue, so changes through either pointer reach the same
    // frame.
    frmServices = Catalogue;
    frmServices->setRightsName(QStringLiteral("Карточка заказа. Услуги."));
    edName =
        addFilter(QStringLiteral("Наименование"), QStringLiteral("edName"), QStringLiteral("F_SERVNAME"));
    edArticul =
        addFilter(QStringLiteral("Артикул"), QStringLiteral("edArticul"), QStringLiteral("F_SERVART"));
    edCode = addFilter(QStringLiteral("Код"), QStringLiteral("edCode"), QStringLiteral("F_SERVCODE"));
}

void TOrdServCardFM::CreateDataArray()
{
    // Taken first, so ServID is already current while the base method runs.
    ServID = FocusedID();
    OrderLinePicker::CreateDataArray();
}
