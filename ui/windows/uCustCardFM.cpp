/*
 * Lays out the customer card and guards its saving against a phone number that another customer
 * already has. The constructor makes named, empty boxes for the columns and three history grids;
 * FormShow then points those grids at the card's customer and refreshes them. On OK, actOKExecute
 * asks mayStore first and reaches the base class's save only when that allows it. When the user
 * prefers the other customer, mayStore closes this card as cancelled and leaves the opening of the
 * other one to the list the card came from.
 */
#include "uCustCardFM.h"

#include "Questions.h"
#include "RecordTwins.h"
#include "uCustFM.h"

#include "GridModel.h"
#include "GridView.h"
#include "SharedData.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using Rows = std::initializer_list<std::initializer_list<const char *>>;

// One row container per row of column names, each column a box named after it; the boxes of
// a row share the row (Enter walks a row, then OK).
void addBoxes(QWidget *page, Rows rows)
{
    // A page that already has a vertical layout gets the new rows appended to it; a bare page is
    // given one.
    auto *layout = qobject_cast<QVBoxLayout *>(page->layout());
    if (!layout)
        layout = new QVBoxLayout(page);
    for (const auto &names : rows) {
        auto *row = new QWidget(page);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        for (const char *name : names) {
            auto *box = new QGroupBox(row);
            // The object name is what ties the box to its column, so it must stay the exact column
            // name. No editor is put into the box here.
            box->setObjectName(QString::fromLatin1(name));
            box->setMinimumHeight(55);
            h->addWidget(box, 1);
        }
        layout->addWidget(row);
    }
    // The stretch takes up the spare height, so the rows stay together at the top of the page.
    layout->addStretch(1);
}

// A history frame: its own rights key and name under the card (its tab titles it), refresh
// only.
TGridFrame *historyFrame(QWidget *page, const QString &name, const QString &rightsName, const char *dataset)
{
    auto *frame = new TGridFrame(page);
    frame->setObjectName(name);
    frame->setRightsName(rightsName);
    // Without a data module the frame has no dataset, and FormShow passes over it.
    if (DataDM)
        frame->setDataset(quill::ui::sharedDataset(QString::fromLatin1(dataset)));
    // Hiding alone would leave the actions enabled, and disabling alone would leave them in view,
    // so both are done.
    for (QAction *a : {frame->actAdd, frame->actEdit, frame->actDel}) {
        a->setEnabled(false);
        a->setVisible(false);
    }
    (new QVBoxLayout(page))->addWidget(frame);
    return frame;
}

QWidget *page(QTabWidget *tabs, const QString &name, const QString &title)
{
    auto *w = new QWidget(tabs);
    w->setObjectName(name);
    tabs->addTab(w, title);
    return w;
}

} // namespace

// The widgets are added to the layout from top to bottom: column pages, discounts, histories. The
// base constructor has to run first, since pnlMain, the parent of everything here, comes from it.
TCustCardFM::TCustCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName)
    : TComplexFM(AGridView, AProcName, ParentName)
{
    setObjectName(QStringLiteral("CustCardFM"));
    auto *layout = new QVBoxLayout(pnlMain);

    pcInfo = new QTabWidget(pnlMain);
    pcInfo->setObjectName(QStringLiteral("pcInfo"));
    tsBaseInfo = page(pcInfo, QStringLiteral("tsBaseInfo"), QStringLiteral("Основные сведения"));
    addBoxes(tsBaseInfo,
             {{"CUSTNAME", "MOBI_PHONE", "HOME_PHONE", "ID"}, {"ADDRESS", "EMAILS"}, {"COMMENT"}});
    tsAdditionalInfo = page(pcInfo, QStringLiteral("tsAdditionalInfo"), QStringLiteral("Реквизиты"));
    addBoxes(tsAdditionalInfo, {{"INN", "FULL_NAME", "KPP", "JUR_ADDR"},
                                {"OGRN", "OKONH", "OKVED", "OKPO"},
                                {"BIK", "BANK", "PAY_ACC", "CORR_ACC"},
                                {"GEN_DIR", "GLAV_BUH"}});
    layout->addWidget(pcInfo);

    auto *discounts = new QGroupBox(QStringLiteral("Скидки и карты"), pnlMain);
    discounts->setObjectName(QStringLiteral("gbDiscounts"));
    addBoxes(discounts, {{"DISCOUNT", "DISCOUNT_VALUE", "CARDNUMBER"}});
    layout->addWidget(discounts);

    pcReferences = new QTabWidget(pnlMain);
    pcReferences->setObjectName(QStringLiteral("pcReferences"));
    tsOrders = page(pcReferences, QStringLiteral("tsOrders"), QStringLiteral("Заказы"));
    frmOrders = historyFrame(tsOrders, QStringLiteral("frmOrders"), QStringLiteral("История заказов клиента"),
                             "spCustOrderOpen");
    frmOrders->ProcName = QStringLiteral("spCustOrder");
    frmOrders->AddCaption = QStringLiteral("Добавить заказ по данному клиенту");
    frmOrders->EditCaption = QStringLiteral("Редактировать заказ по данному клиенту");
    frmOrders->DelCaption = QStringLiteral("Вы уверены, что хотите удалить заказ по данному клиенту?");
    tsAccounts = page(pcReferences, QStringLiteral("tsAccounts"), QStringLiteral("Платежи"));
    frmPayments = historyFrame(tsAccounts, QStringLiteral("frmPayments"),
                               QStringLiteral("История платежей клиента"), "spCustPayOpen");
    tsAutos = page(pcReferences, QStringLiteral("tsAutos"), QStringLiteral("Автомобили"));
    frmAutos = historyFrame(tsAutos, QStringLiteral("frmAutos"), QStringLiteral("Автомобили клиента"),
                            "spCustAutoOpen");
    // Only the history tabs have a stretch, so extra height goes to the grids when the card is
    // enlarged.
    layout->addWidget(pcReferences, 1);

    resize(945, 599);
}

void TCustCardFM::FormShow()
{
    // The base class goes first, so that the customer's ID is read after its own preparation of
    // the card.
    TComplexFM::FormShow();
    const int id = GetIntValue(QStringLiteral("ID"));
    for (TGridFrame *frame : {frmOrders, frmPayments, frmAutos}) {
        if (!frame->dataset())
            continue;
        // The ID is captured by value, so later refreshes of the frame keep asking for this
        // customer. The next showing replaces the function with one holding the new ID. It must be
        // set before the refresh below, which needs the parameter.
        frame->FillParameters = [id](quill::Dataset &d) { d.setParam(QStringLiteral("IDCUST"), id); };
        frame->actRefresh->trigger();
    }
    // The column is looked up after the refresh and by field name, so its position in the grid
    // does not matter. A negative index means that the grid has no such column.
    const int objectColumn = frmPayments->Model->columnOfField(QStringLiteral("IDOBJ_LKP_OBJECT_F_OBJNAME"));
    if (objectColumn >= 0)
        frmPayments->GridView->setColumnHidden(objectColumn, true);
    pcInfo->setCurrentIndex(0);
    pcReferences->setCurrentIndex(0);
}

// The check is made only when OK is about to store something: the result is mrOk or NotClose is
// set, and the card is not read-only. In other cases the base class acts without a question.
void TCustCardFM::actOKExecute()
{
    if ((ModalResult() == mrOk || NotClose) && !ReadOnly() && !mayStore())
        return;
    TComplexFM::actOKExecute();
}

bool TCustCardFM::mayStore()
{
    // With no current row there are no phone numbers to compare, so the base class is left to deal
    // with the card.
    if (!Dataset || !Dataset->isOpen() || Dataset->eof())
        return true;
    // The procedure's answer is read by position: value 0 is the other customer's ID, value 1 the
    // text that describes that customer.
    QVariantList twin;
    if (!quill::errors::guard([&] {
            twin = DataDM->pFIBDatabaseMain.executeProcedure(
                QStringLiteral("spCustTwin"),
                {Dataset->value(u"ID"), Dataset->value(u"MOBI_PHONE"), Dataset->value(u"HOME_PHONE")});
        })) {
        // If the lookup fails, the card is not stored and stays open, because mrNone withdraws the
        // pending mrOk.
        SetModalResult(mrNone);
        return false;
    }
    // QVariantList::value gives an invalid variant past the end, so an empty answer also counts as
    // no twin.
    if (twin.value(0).isNull())
        return true;
    const QString own = quill::ui::cardText(this, {"CUSTNAME", "MOBI_PHONE", "HOME_PHONE"});
    switch (quill::ui::askYesNoCancel(
        this, QStringLiteral("Подтверждение"),
        QStringLiteral("Такой клиент уже есть: %1.\nВ карточке: %2.\nОткрыть его?\n"
                       "«Нет» — сохранить карточку: у двух клиентов может быть один телефон.")
            .arg(twin.value(1).toString(), own))) {
    case quill::ui::Answer::No:
        return true;
    case quill::ui::Answer::Cancel:
        SetModalResult(mrNone);
        return false;
    case quill::ui::Answer::Yes:
        break;
    }
    // The edits are dropped before the card closes, so that they do not stay pending in the
    // dataset.
    if (Dataset->state() == quill::Dataset::State::Edit)
        Dataset->cancel();
    SetModalResult(mrCancel);
    // The list window the card belongs to, its filter emptied should it hide the other one.
    TGridFrame *list = nullptr;
    // The grid's parents are climbed to the nearest TGridFrame, and from there to a TCustFM.
    // Either search may end with null: without a frame nothing is opened, and without a customer
    // window the frame is still used but there is no filter to clear.
    for (QWidget *w = GridView; w && !list; w = w->parentWidget())
        list = qobject_cast<TGridFrame *>(w);
    TCustFM *window = nullptr;
    for (QWidget *w = list; w && !window; w = w->parentWidget())
        window = qobject_cast<TCustFM *>(w);
    // The callback may run after the list window has been closed, so it holds a QPointer, which
    // turns null when the window is destroyed.
    if (list)
        quill::ui::openRecordLater(list, twin.value(0).toInt(), [window = QPointer<TCustFM>(window)] {
            if (window)
                window->clearFilter();
        });
    // False also covers this case: the user chose the other customer, so this card must not be
    // stored.
    return false;
}
