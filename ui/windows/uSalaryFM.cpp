#include "uSalaryFM.h"

#include "uCatalogueParts.h"
#include "uSalaryCardFM.h"

#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

TSalaryFM::TSalaryFM(TChildHost *AMainFormHandle)
    : ListWindow(AMainFormHandle,
                 {.formName = QStringLiteral("SalaryFM"),
                  .frameName = QStringLiteral("frmSalary"),
                  .dataset = QStringLiteral("spSalaryOpen"),
                  .procName = QStringLiteral("spSalary"),
                  .gridTitle = QStringLiteral("Выплаты"),
                  .addCaption = QStringLiteral("Новая операция"),
                  .editCaption = QStringLiteral("Редактировать операцию"),
                  .delCaption = QStringLiteral("Вы уверены, что хотите удалить выбранную операцию?"),
                  .card = quill::ui::ListWindowSpec::Card::Designed,
                  .editProc = QStringLiteral("spSalaryEdit"),
                  .designedCard = quill::ui::designedCard<TSalaryCardFM>(),
                  .filterBox = true}),
      gbFilter(filterBox()), frmSalary(frame())
{
    using namespace quill::ui;
    auto *row = new QHBoxLayout(gbFilter);
    const PeriodFilter period = addPeriodFilter(gbFilter, row);
    deUp = period.deUp;
    deTo = period.deTo;
    edEmplName = addTextFilter(gbFilter, row, QStringLiteral("Сотрудник"), QStringLiteral("edEmplName"));
    row->addStretch(1);

    using filter::Pass;
    setFilters({
        {deUp, QStringLiteral("F_DATE_UP"), Pass::Date},
        {deTo, QStringLiteral("F_DATE_TO"), Pass::Date},
        {edEmplName, QStringLiteral("F_EMPLNANE"), Pass::Contains},
    });
}

void TSalaryFM::FormShow()
{
    SetJournalPeriod(deUp, deTo);
    ListWindow::FormShow();
}
