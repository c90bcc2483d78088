/*
 * Builds a journal of cash payments on top of ListWindow and keeps a cash summary below it in step
 * with the list. The constructor creates the filter editors and binds each to a query parameter,
 * and FillParameters hands their values to the dataset through the hook set in FormCreate. When
 * the payment or salary list is opened, its signal calls RefreshBalance, which reads the balance
 * for the dates in the same two editors. FormShow sets those dates before the base class shows the
 * window.
 */
#include "uPaymentFM.h"

#include "ColumnProtocol.h"
#include "Dataset.h"
#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "Icons.h"
#include "SharedData.h"
#include "uCashOrders.h"
#include "uCatalogueParts.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uPaymentCardFM.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>
#include <QVBoxLayout>

// gbFilter and frmPayments are const pointers taken from the base class in the initializer list,
// so the base must have built them by then. The spec asks for the filter box because the body puts
// its editors inside it.
TPaymentFM::TPaymentFM(TChildHost *AMainFormHandle)
    : ListWindow(AMainFormHandle,
                 {.formName = QStringLiteral("PaymentFM"),
                  .frameName = QStringLiteral("frmPayments"),
                  .dataset = QStringLiteral("spPayOpen"),
                  .procName = QStringLiteral("spPay"),
                  .gridTitle = QStringLiteral("Платежи"),
                  .addCaption = QStringLiteral("Новая кассовая операция"),
                  .editCaption = QStringLiteral("Редактировать кассовую операцию"),
                  .delCaption = QStringLiteral("Вы уверены, что хотите удалить выбранную кассовую операцию?"),
                  .card = quill::ui::ListWindowSpec::Card::Designed,
                  .editProc = QStringLiteral("spPayEdit"),
                  .designedCard = quill::ui::designedCard<TPaymentCardFM>(),
                  .filterBox = true}),
      gbFilter(filterBox()), frmPayments(frame())
{
    using namespace quill::ui;
    auto *row = new QHBoxLayout(gbFilter);
    const PeriodFilter period = addPeriodFilter(gbFilter, row);
    deUp = period.deUp;
    deTo = period.deTo;
    edPayNum = addTextFilter(gbFilter, row, QStringLiteral("Номер платежа"), QStringLiteral("edPayNum"));
    lcbType = addLookupFilter(gbFilter, row, QStringLiteral("Тип платежа"), QStringLiteral("lcbType"),
                              QStringLiteral("dsPayTypeOpen"), QStringLiteral("PAYNAME"));
    lcbPurpose =
        addLookupFilter(gbFilter, row, QStringLiteral("Назначение платежа"), QStringLiteral("lcbPurpose"),
                        QStringLiteral("dsPurposeOpen"), QStringLiteral("PURPOSE"));
    edClientName =
        addTextFilter(gbFilter, row, QStringLiteral("Наименование клиента"), QStringLiteral("edClientName"));
    lcbNal = addLookupFilter(gbFilter, row, QStringLiteral("Тип платежа"), QStringLiteral("lcbNal"),
                             QStringLiteral("dsNalOpen"), QStringLiteral("NAME"));
    cbDel = addDeletedFilter(gbFilter, row);

    using filter::Pass;
    // This table is what FillParameters passes on, so an editor added above has no effect on the
    // list until it has an entry here. The Pass value picks how its content is handed over, such
    // as the key of a lookup instead of its text.
    setFilters({
        {deUp, QStringLiteral("F_DATE_UP"), Pass::Date},
        {deTo, QStringLiteral("F_DATE_TO"), Pass::Date},
        {lcbType, QStringLiteral("F_PTYPE"), Pass::LookupKey},
        {edPayNum, QStringLiteral("F_PAYNUM"), Pass::Contains},
        {lcbPurpose, QStringLiteral("F_PURPOSE"), Pass::LookupKey},
        {edClientName, QStringLiteral("F_CUST"), Pass::Contains},
        {lcbNal, QStringLiteral("F_NAL"), Pass::LookupKey},
        {cbDel, QStringLiteral("F_DEL"), Pass::Check},
    });

    gbBalance = new QGroupBox(QStringLiteral("Касса за период (наличные)"), pnlMain);
    gbBalance->setObjectName(QStringLiteral("gbBalance"));
    auto *sums = new QHBoxLayout(gbBalance);
    // Adds a caption and an empty value label to the row and returns only the value label, which
    // RefreshBalance fills later. The text can be selected with the mouse so that a sum can be
    // copied.
    const auto figure = [&](const char *name, const QString &caption) {
        auto *label = new QLabel(gbBalance);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        auto *title = new QLabel(caption, gbBalance);
        title->setBuddy(label);
        sums->addWidget(title);
        sums->addWidget(label);
        sums->addSpacing(24);
        return label;
    };
    lblStartBalance = figure("lblStartBalance", QStringLiteral("Остаток на начало:"));
    lblTakings = figure("lblTakings", QStringLiteral("Приход:"));
    lblPayouts = figure("lblPayouts", QStringLiteral("Расход:"));
    lblEndBalance = figure("lblEndBalance", QStringLiteral("Остаток на конец:"));
    sums->addStretch(1);
    for (QLabel *l : {lblStartBalance, lblEndBalance}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
    }
    pnlMain->layout()->addWidget(gbBalance);

    actPrintOrder = new QAction(icon(IconId::Print), QStringLiteral("Печать ордера"), this);
    actPrintOrder->setObjectName(QStringLiteral("actPrintOrder"));
    actPrintOrder->setToolTip(QStringLiteral("Печать приходного или расходного кассового ордера"));
    connect(actPrintOrder, &QAction::triggered, this, [this] { PrintPaymentOrder(frmPayments); });
    // The button and the context menu share one action, so its enabled state, which follows
    // actRefresh below, needs to be kept in one place only.
    btnPrintOrder = new FrameButton(frmPayments->sToolBar1);
    btnPrintOrder->setObjectName(QStringLiteral("btnPrintOrder"));
    btnPrintOrder->bindAction(actPrintOrder);
    frmPayments->sToolBar1->addWidget(btnPrintOrder);
    frmPayments->pmMain->addAction(actPrintOrder);
    // Printing reads the list: it is offered while the role may view it.
    connect(frmPayments->actRefresh, &QAction::changed, actPrintOrder,
            [this] { actPrintOrder->setEnabled(frmPayments->actRefresh->isEnabled()); });
}

// Either shows all four figures of one reading or leaves all four labels empty. Without a data
// module or the view right it blanks them and runs no query.
void TPaymentFM::RefreshBalance()
{
    QLabel *const labels[] = {lblStartBalance, lblTakings, lblPayouts, lblEndBalance};
    const auto blank = [&] {
        for (QLabel *l : labels)
            l->clear();
    };
    quill::Dataset *balance = DataDM ? quill::ui::sharedDataset(u"spCashBalance") : nullptr;
    if (!balance || !frmPayments->viewRight()) {
        blank();
        return;
    }
    const bool read = quill::errors::guard([&] {
        // The time part of both editors is dropped: an editor at 15:30 passes 00:00 of the same
        // day. The dates are read at the moment of the call, not when the list was last opened.
        balance->setParam(QStringLiteral("F_DATE_UP"), QDateTime(deUp->date(), QTime(0, 0)));
        balance->setParam(QStringLiteral("F_DATE_TO"), QDateTime(deTo->date(), QTime(0, 0)));
        balance->open();
        // Created only after open() has succeeded, so the dataset is closed again on every way
        // out, including an exception while a field is read or formatted.
        const auto closeBalance = qScopeGuard([balance] { balance->close(); });
        const char16_t *const fields[] = {u"START_BALANCE", u"TAKINGS", u"PAYOUTS", u"END_BALANCE"};
        // Fields and labels are paired by index, so the two arrays must stay in the same order. No
        // row gives empty labels, while a null field in an existing row becomes 0 and is shown as
        // a zero sum.
        for (int i = 0; i < 4; ++i)
            labels[i]->setText(
                balance->eof() ? QString() : quill::ui::formatCurrency(balance->value(fields[i]).toDouble()));
    });
    // A failure may come after some labels were already set; clearing them all prevents a mix of
    // new figures and figures from an earlier period.
    if (!read)
        blank();
}

void TPaymentFM::FillParameters(quill::Dataset &Dataset) const
{
    filters().fill(Dataset);
    // The filter has no editor for these two parameters, so they are set to null explicitly on
    // each call, which also replaces a value left from earlier use. A dataset without them is left
    // alone.
    for (const char *name : {"F_OBJ", "F_SUMM"})
        if (Dataset.hasParam(QString::fromLatin1(name)))
            Dataset.setParam(QString::fromLatin1(name), QVariant());
}

void TPaymentFM::FormCreate()
{
    ListWindow::FormCreate();
    // The hook has to be in place before the list is first opened, or that opening would run
    // without the filter's values.
    frmPayments->FillParameters = [this](quill::Dataset &ds) { FillParameters(ds); };
    if (!DataDM)
        return;
    // The payments read again (a new period, a save, a deletion) or the salary paid: the desk
    // is read again with them.
    for (const char16_t *list : {u"spPayOpen", u"spSalaryOpen"})
        if (quill::Dataset *ds = quill::ui::sharedDataset(list))
            connect(ds, &quill::Dataset::opened, this, &TPaymentFM::RefreshBalance);
    // When the view right is gone, the list closes with no opening to follow, and RefreshBalance
    // then blanks the summary. A close with the right still held is ignored, since the opened
    // signal handles the reopening.
    connect(frmPayments->dataset(), &quill::Dataset::closed, this, [this] {
        if (!frmPayments->viewRight())
            RefreshBalance();
    });
    quill::errors::guard([] {
        // Must precede the loop, which opens this list: the null payment type is in force when its
        // rows are read. The card narrows spPurposesOpen, a separate dataset, so choosing a
        // direction there does not shrink the filter's purposes.
        quill::ui::sharedDataset(u"spPurposeOpen")->setParam(QStringLiteral("IDPAYTYPE"), QVariant());
        for (const char *name : {"spPayTypeOpen", "spPurposeOpen", "spNalOpen"}) {
            quill::Dataset *list = quill::ui::sharedDataset(QString::fromLatin1(name));
            list->close();
            list->open();
        }
    });
}

void TPaymentFM::FormShow()
{
    // The period goes first, so that the opening done while the window is shown already uses it;
    // set afterwards, it would call for a second read.
    SetJournalPeriod(deUp, deTo);
    ListWindow::FormShow();
    // Looked up by field name after the base class has run, because the position depends on the
    // list's columns. A negative result means there is no such column and nothing to hide.
    if (const int c = frmPayments->Model->columnOfField(u"IDOBJ_LKP_OBJECT_F_OBJNAME"); c >= 0)
        frmPayments->GridView->setColumnHidden(c, true);
}
