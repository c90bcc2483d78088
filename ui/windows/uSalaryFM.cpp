/*
 * Builds the salary journal from a description given to ListWindow, then adds its filter editors
 * and a print action for the payment's cash order. The base supplies the filter box and the grid
 * frame, and the constructor fills both. FormShow only sets the period before the base shows the
 * list.
 */
#include "uSalaryFM.h"

#include "Icons.h"
#include "uCashOrders.h"
#include "uCatalogueParts.h"
#include "uGridFrame.h"
#include "uSalaryCardFM.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>

// filterBox must be true in the description: gbFilter is taken from the base right after it is
// built, and the editors are laid out inside that box.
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
    // The editors must exist by now, as the list takes the pointers' present values.
    setFilters({
        {deUp, QStringLiteral("F_DATE_UP"), Pass::Date},
        {deTo, QStringLiteral("F_DATE_TO"), Pass::Date},
        {edEmplName, QStringLiteral("F_EMPLNANE"), Pass::Contains},
    });

    actPrintOrder = new QAction(icon(IconId::Print), QStringLiteral("Печать ордера"), this);
    actPrintOrder->setObjectName(QStringLiteral("actPrintOrder"));
    actPrintOrder->setToolTip(QStringLiteral("Печать расходного кассового ордера"));
    connect(actPrintOrder, &QAction::triggered, this, [this] { PrintSalaryOrder(frmSalary); });
    // The toolbar button and the context menu share one QAction, so enabling or disabling it once
    // serves both.
    btnPrintOrder = new FrameButton(frmSalary->sToolBar1);
    btnPrintOrder->setObjectName(QStringLiteral("btnPrintOrder"));
    btnPrintOrder->bindAction(actPrintOrder);
    frmSalary->sToolBar1->addWidget(btnPrintOrder);
    frmSalary->pmMain->addAction(actPrintOrder);
    // QAction::changed comes on a change of any property, and the handler copies just the enabled
    // state. Nothing is copied at the moment of connecting; printing follows from the refresh
    // action's next change on.
    connect(frmSalary->actRefresh, &QAction::changed, actPrintOrder,
            [this] { actPrintOrder->setEnabled(frmSalary->actRefresh->isEnabled()); });
}

void TSalaryFM::FormShow()
{
    // The period comes first, so that the first load already runs with it; set afterwards, it
    // would call for a second one.
    SetJournalPeriod(deUp, deTo);
    ListWindow::FormShow();
}
