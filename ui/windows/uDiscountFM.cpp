/*
 * Describes the discount range list to ListWindow, which does all the work from this
 * specification.
 */
#include "uDiscountFM.h"

// No card kind and no filter box are given, so the defaults of ListWindowSpec apply and the body
// has nothing to build. The frame pointer comes from the base, which is constructed first.
TDiscountFM::TDiscountFM(TChildHost *AMainFormHandle)
    : ListWindow(AMainFormHandle,
                 {.formName = QStringLiteral("DiscountFM"),
                  .frameName = QStringLiteral("frmDiscount"),
                  .dataset = QStringLiteral("spDiscountsOpen"),
                  .procName = QStringLiteral("spDiscounts"),
                  .gridTitle = QStringLiteral("Справочник накопительных скидок"),
                  .addCaption = QStringLiteral("Новый диапазон"),
                  .editCaption = QStringLiteral("Редактировать диапазон"),
                  .delCaption = QStringLiteral("Вы уверены, что хотите удалить выбранный диапазон?"),
                  .editProc = QStringLiteral("spDiscountsEdit")}),
      frmDiscount(frame())
{
}
