/*
 * Sets up the services catalogue as a ListWindow with four text filters. Spec() names the dataset,
 * procedures, captions and card, and the base builds the window from it. The constructor then
 * places the filter editors in the box the base provides and links each to its query parameter.
 */
#include "uServicesFM.h"

#include "uCatalogueParts.h"
#include "uServicesCardFM.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

// Called while the base class is still being constructed, so it must not rely on this window's
// members, which do not exist yet.
quill::ui::ListWindowSpec TServicesFM::Spec()
{
    return {.formName = QStringLiteral("ServicesFM"),
            .frameName = QStringLiteral("frmServices"),
            .dataset = QStringLiteral("spServOpen"),
            .procName = QStringLiteral("spServ"),
            .gridTitle = QStringLiteral("Справочник услуг"),
            .addCaption = QStringLiteral("Новая услуга"),
            .editCaption = QStringLiteral("Редактировать услугу"),
            .delCaption = QStringLiteral("Вы уверены, что хотите удалить выбранную услугу?"),
            .card = quill::ui::ListWindowSpec::Card::Designed,
            .editProc = QStringLiteral("spServEdit"),
            .designedCard = quill::ui::designedCard<TServicesCardFM>(),
            .filterBox = true};
}

// The two pointers come from the base, which C++ constructs first; they refer to widgets made
// there from the spec, whose filterBox flag asks for the box filled below.
TServicesFM::TServicesFM(TChildHost *AMainFormHandle)
    : ListWindow(AMainFormHandle, Spec()), gbFilter(filterBox()), frmServices(frame())
{
    using quill::ui::addTextFilter;
    auto *row = new QHBoxLayout(gbFilter);
    edServName =
        addTextFilter(gbFilter, row, QStringLiteral("Наименование услуги"), QStringLiteral("edServName"));
    edCategory =
        addTextFilter(gbFilter, row, QStringLiteral("Категория услуг"), QStringLiteral("edCategory"));
    edArticul = addTextFilter(gbFilter, row, QStringLiteral("Артикул"), QStringLiteral("edArticul"));
    edScode = addTextFilter(gbFilter, row, QStringLiteral("Код услуги"), QStringLiteral("edScode"));

    using quill::ui::filter::Pass;
    // All four texts are passed as Contains, so a fragment from the middle of a name, category,
    // article or code is enough to match.
    setFilters({
        {edServName, QStringLiteral("F_SERVNAME"), Pass::Contains},
        {edCategory, QStringLiteral("F_CATEGORY"), Pass::Contains},
        {edArticul, QStringLiteral("F_SERVART"), Pass::Contains},
        {edScode, QStringLiteral("F_SERVCODE"), Pass::Contains},
    });
}
