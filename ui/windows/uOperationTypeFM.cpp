/*
 * Describes the list of stock operation types to ListWindow, which builds the window; no behaviour
 * is added here.
 */
#include "uOperationTypeFM.h"

// Without a gridTitle, rightsName supplies the name for the rights list. The base is constructed
// before the members, so filterBox() and frame() can already be called to initialise the two
// pointers.
TOperationTypeFM::TOperationTypeFM(TChildHost *AMainFormHandle)
    : ListWindow(AMainFormHandle, {.formName = QStringLiteral("OperationTypeFM"),
                                   .frameName = QStringLiteral("frmOperationType"),
                                   .dataset = QStringLiteral("spOTypeOpen"),
                                   .procName = QStringLiteral("spOType"),
                                   .rightsName = QStringLiteral("Справочник складских операций"),
                                   .addCaption = QStringLiteral("Новая складская операция"),
                                   .editCaption = QStringLiteral("Редактировать складскую операцию"),
                                   .delCaption = QStringLiteral(
                                       "Вы уверены, что хотите удалить выбранную складскую операцию?"),
                                   .editProc = QStringLiteral("spOTypeEdit"),
                                   .filterBox = true}),
      gbFilter(filterBox()), frmOperationType(frame())
{
}
