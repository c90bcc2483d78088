/*
 * Defines the material catalogue window and the list description it shares with the material
 * picker. The constructor passes that description to ListWindow, then creates the common material
 * filters in the base's filter box and registers their table.
 */
#include "uMaterialsFM.h"

#include "uCatalogueParts.h"
#include "uMaterialsCardFM.h"

#include <QGroupBox>
#include <QLineEdit>

// Static because it is called for the base initialiser, before this object's members exist, and by
// the picker, which has no such window. A change here therefore reaches both.
quill::ui::ListWindowSpec TMaterialsFM::Spec()
{
    return {.formName = QStringLiteral("MaterialsFM"),
            .frameName = QStringLiteral("frmMaterials"),
            .dataset = QStringLiteral("spMatOpen"),
            .procName = QStringLiteral("spMat"),
            .gridTitle = QStringLiteral("Справочник материалов"),
            .addCaption = QStringLiteral("Новый материал"),
            .editCaption = QStringLiteral("Редактировать материал"),
            .delCaption = QStringLiteral("Вы уверены, что хотите удалить выбранный материал?"),
            .card = quill::ui::ListWindowSpec::Card::Designed,
            .editProc = QStringLiteral("spMatEdit"),
            .designedCard = quill::ui::designedCard<TMaterialsCardFM>(),
            .filterBox = true};
}

TMaterialsFM::TMaterialsFM(TChildHost *AMainFormHandle)
    : ListWindow(AMainFormHandle, Spec()), gbFilter(filterBox()), frmMaterials(frame())
{
    // The temporary holder is dropped after construction, so the editor pointers are copied into
    // the window's members.
    const quill::ui::MaterialFilters filters(gbFilter);
    edMatName = filters.edMatName;
    edCategory = filters.edCategory;
    edArticul = filters.edArticul;
    edScode = filters.edScode;
    setFilters(filters.table());
}
