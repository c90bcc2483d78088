#include "uStoreFM.h"

#include "Editors.h"
#include "uCatalogueParts.h"
#include "uStoreCardFM.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

TStoreFM::TStoreFM(TChildHost *AMainFormHandle)
    : ListWindow(AMainFormHandle,
                 {.formName = QStringLiteral("StoreFM"),
                  .frameName = QStringLiteral("frmStore"),
                  .dataset = QStringLiteral("spStoreOpen"),
                  .procName = QStringLiteral("spStore"),
                  .gridTitle = QStringLiteral("Журнал складских операций"),
                  .addCaption = QStringLiteral("Новая операция"),
                  .editCaption = QStringLiteral("Редактировать операцию"),
                  .delCaption = QStringLiteral("Вы уверены, что хотите удалить выбранную операцию?"),
                  .card = quill::ui::ListWindowSpec::Card::Designed,
                  .editProc = QStringLiteral("spStoreEdit"),
                  .designedCard = quill::ui::designedCard<TStoreCardFM>(),
                  .filterBox = true}),
      gbFilter(filterBox()), frmStore(frame())
{
    using quill::ui::addLookupFilter;
    using quill::ui::addTextFilter;
    auto *row = new QHBoxLayout(gbFilter);

    const quill::ui::PeriodFilter period = quill::ui::addPeriodFilter(gbFilter, row);
    deUp = period.deUp;
    deTo = period.deTo;

    lcbOTypeName =
        addLookupFilter(gbFilter, row, QStringLiteral("Вид операции"), QStringLiteral("lcbOTypeName"),
                        QStringLiteral("dsOTypeOpen"), QStringLiteral("OTYPENAME"));

    auto *material = new QGroupBox(QStringLiteral("Материал"), gbFilter);
    material->setObjectName(QStringLiteral("gbMaterial"));
    auto *materialRow = new QHBoxLayout(material);
    materialRow->setContentsMargins(2, 0, 2, 2);
    edArticul = addTextFilter(material, materialRow, QStringLiteral("Артикул"), QStringLiteral("edArticul"));
    edCode = addTextFilter(material, materialRow, QStringLiteral("Код"), QStringLiteral("edCode"));
    edName = addTextFilter(material, materialRow, QStringLiteral("Название"), QStringLiteral("edName"));
    for (QLineEdit *e : {edArticul, edCode, edName})
        e->setMinimumWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")));
    row->addWidget(material, 3);

    lcbCustName =
        addLookupFilter(gbFilter, row, QStringLiteral("Наименование клиента"), QStringLiteral("lcbCustName"),
                        QStringLiteral("dsCustOpen"), QStringLiteral("CUSTNAME"));
    cbDel = quill::ui::addDeletedFilter(gbFilter, row);

    using quill::ui::filter::Pass;
    setFilters({
        {deUp, QStringLiteral("F_DATE_UP"), Pass::Date},
        {deTo, QStringLiteral("F_DATE_TO"), Pass::Date},
        {lcbOTypeName, QStringLiteral("F_OTYPE"), Pass::LookupKey},
        {edArticul, QStringLiteral("F_ARTICUL"), Pass::StartsWith},
        {edCode, QStringLiteral("F_CODE"), Pass::StartsWith},
        {edName, QStringLiteral("F_NAME"), Pass::StartsWith},
        {lcbCustName, QStringLiteral("F_IDCUST"), Pass::LookupKey},
        {cbDel, QStringLiteral("F_DEL"), Pass::Check},
    });
}

void TStoreFM::FormShow()
{
    // Done before the base call so that the period is in place when the base shows the list; dates
    // left from an earlier show are overwritten.
    SetJournalPeriod(deUp, deTo);
    ListWindow::FormShow();
}
