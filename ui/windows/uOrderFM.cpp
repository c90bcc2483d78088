/*
 * Builds the filter bar of the order journal, ties its editors to the parameters of the list's
 * query, and adds a print button to the grid's toolbar. Filters from other windows arrive through
 * ApplyFilter, which writes the whole set into the editors and then calls FilterChange once;
 * OpenRecord and NewOrderFor reuse it when the wanted order could be hidden. The editors are thus
 * the one place where the current filter is held. Printing takes the ID of the row under the
 * cursor, asks for the document kinds and the output, and hands all of it to PrintOrderDocuments.
 */
#include "uOrderFM.h"

#include "Dataset.h"
#include "Editors.h"
#include "Icons.h"
#include "RecordTwins.h"
#include "SharedData.h"
#include "uCatalogueParts.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uOrderDocuments.h"
#include "uOrdersCardFM.h"
#include "uSelectPrintDocFM.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

namespace {

// The zero of the date-time type: a period that starts there has no lower bound.
const QDateTime kZeroDate(QDate(1899, 12, 30), QTime(0, 0));

// A date field for the period. Its minimum is the zero date itself, so that ApplyFilter can put an
// open start there; Qt would not accept a value below the minimum.
QDateTimeEdit *dateEditor(QWidget *parent, const QString &name)
{
    auto *e = new QDateTimeEdit(parent);
    e->setObjectName(name);
    e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    e->setCalendarPopup(true);
    e->setMinimumDate(kZeroDate.date());
    return e;
}

} // namespace

TOrderFM::TOrderFM(TChildHost *AMainFormHandle)
    : ListWindow(AMainFormHandle,
                 {.formName = QStringLiteral("OrderFM"),
                  .frameName = QStringLiteral("frmOrders"),
                  .dataset = QStringLiteral("spOrdersOpen"),
                  .procName = QStringLiteral("spOrder"),
                  .gridTitle = QStringLiteral("Заказы"),
                  .addCaption = QStringLiteral("Новый заказ"),
                  .editCaption = QStringLiteral("Редактировать заказ"),
                  .delCaption = QStringLiteral("Вы уверены, что хотите удалить выбранный заказ?"),
                  .card = quill::ui::ListWindowSpec::Card::Designed,
                  .editProc = QStringLiteral("spOrderEdit"),
                  .designedCard = quill::ui::designedCard<TOrdersCardFM>(),
                  .filterBox = true}),
      gbFilter(filterBox()), frmOrders(frame())
{
    using quill::ui::addLookupFilter;
    using quill::ui::addTextFilter;
    auto *row = new QHBoxLayout(gbFilter);

    auto *period = new QGroupBox(QStringLiteral("За период"), gbFilter);
    period->setObjectName(QStringLiteral("gbPeriod"));
    auto *periodRow = new QHBoxLayout(period);
    deUp = dateEditor(period, QStringLiteral("deUp"));
    deTo = dateEditor(period, QStringLiteral("deTo"));
    periodRow->addWidget(new QLabel(QStringLiteral("С: "), period));
    periodRow->addWidget(deUp, 1);
    periodRow->addWidget(new QLabel(QStringLiteral(" по : "), period));
    periodRow->addWidget(deTo, 1);
    row->addWidget(period, 1);

    lcbOStateMain = addLookupFilter(gbFilter, row, QStringLiteral("Статус"), QStringLiteral("lcbOStateMain"),
                                    QStringLiteral("dsOStateMain"), QStringLiteral("STATENAME"));
    edNum = addTextFilter(gbFilter, row, QStringLiteral("№ пп"), QStringLiteral("edNum"));
    lcbCust = addLookupFilter(gbFilter, row, QStringLiteral("Клиент"), QStringLiteral("lcbCust"),
                              QStringLiteral("dsCustOpen"), QStringLiteral("CUSTNAME"));

    auto *vehicle = new QGroupBox(QStringLiteral("Авто"), gbFilter);
    vehicle->setObjectName(QStringLiteral("gbAuto"));
    auto *vehicleRow = new QHBoxLayout(vehicle);
    edReg = addTextFilter(vehicle, vehicleRow, QStringLiteral("Госномер"), QStringLiteral("edReg"));
    lcbMark = addLookupFilter(vehicle, vehicleRow, QStringLiteral("Марка"), QStringLiteral("lcbMark"),
                              QStringLiteral("dsMarkOpen"), QStringLiteral("MARKNAME"));
    lcbModel = addLookupFilter(vehicle, vehicleRow, QStringLiteral("Модель"), QStringLiteral("lcbModel"),
                               QStringLiteral("dsModelOpen"), QStringLiteral("MODNAME"));
    row->addWidget(vehicle, 3);

    cbDel = new QCheckBox(QStringLiteral("Удаленные"), gbFilter);
    cbDel->setObjectName(QStringLiteral("cbDel"));
    row->addWidget(cbDel);

    edNum->setMinimumWidth(60);
    edReg->setMinimumWidth(80);
    for (QWidget *lookup : {static_cast<QWidget *>(lcbOStateMain), static_cast<QWidget *>(lcbCust),
                            static_cast<QWidget *>(lcbMark), static_cast<QWidget *>(lcbModel)})
        lookup->setMinimumWidth(100);

    using quill::ui::filter::Pass;
    // Pairs each editor with the query parameter it fills. The Pass value tells how the editor's
    // content is handed over: a date, the key of a lookup's entry, a text to be contained, or a
    // check mark. A new filter editor needs its entry here as well as its widget above.
    setFilters({
        {deUp, QStringLiteral("F_DATE_UP"), Pass::Date},
        {deTo, QStringLiteral("F_DATE_TO"), Pass::Date},
        {lcbOStateMain, QStringLiteral("F_IDOSTATE"), Pass::LookupKey},
        {edNum, QStringLiteral("F_NUM"), Pass::Contains},
        {lcbCust, QStringLiteral("F_IDCUST"), Pass::LookupKey},
        {edReg, QStringLiteral("F_REG"), Pass::Contains},
        {lcbMark, QStringLiteral("F_IDMARK"), Pass::LookupKey},
        {lcbModel, QStringLiteral("F_IDMODEL"), Pass::LookupKey},
        {cbDel, QStringLiteral("F_DEL"), Pass::Check},
    });

    actPrint = new QAction(quill::ui::icon(quill::ui::IconId::Print), QStringLiteral("Печать"), this);
    actPrint->setObjectName(QStringLiteral("actPrint"));
    actPrint->setToolTip(actPrint->text());
    // The action's work runs inside guard, as the other handlers here do, so that an exception
    // does not travel into Qt's signal delivery.
    connect(actPrint, &QAction::triggered, this,
            [this] { quill::errors::guard([this] { actPrintExecute(); }); });
    btnPrint = new FrameButton(frmOrders->sToolBar1);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->bindAction(actPrint);
    frmOrders->sToolBar1->addWidget(btnPrint);
}

void TOrderFM::FormShow()
{
    // The period is put into the date editors before the base class shows the window, so that its
    // work already finds them set.
    SetJournalPeriod(deUp, deTo);
    ListWindow::FormShow();
    if (!DataDM)
        return;
    // The customer filter's list is read when the window is made (DataDM::lookupSource).
    for (const char16_t *name : {u"spOStateMain", u"spMarkOpen", u"spModelOpen"})
        if (quill::Dataset *list = quill::ui::sharedDataset(name)) {
            // A list that is already open is closed first, so that open() reads it anew and the
            // lookups offer entries added since the last time.
            list->close();
            list->open();
        }
}

void TOrderFM::ApplyFilter(const TFilterOrder &filter)
{
    // A missing bound opens the period on that side: a filter with nothing but Num = "125" looks
    // from 30.12.1899 up to the present moment. Fields the caller leaves empty are written too, so
    // nothing of the previous filter survives.
    deUp->setDateTime(filter.deUp.isValid() ? filter.deUp : kZeroDate);
    deTo->setDateTime(filter.deTo.isValid() ? filter.deTo : QDateTime::currentDateTime());
    quill::ui::chooseLookupText(lcbOStateMain, filter.OStateName);
    edNum->setText(filter.Num);
    quill::ui::chooseLookupText(lcbCust, filter.Cust);
    edReg->setText(filter.Reg);
    quill::ui::chooseLookupText(lcbMark, filter.Mark);
    quill::ui::chooseLookupText(lcbModel, filter.Model);
    // Deleted orders have lost their customer and vehicle: a filter by them means live ones.
    cbDel->setChecked(false);
    // Called once after the last editor is set, so that the filter is taken from the complete set
    // and not from a mixture of old and new values.
    FilterChange();
}

void TOrderFM::OpenRecord(int id, const QString &number)
{
    // The callback keeps its own copy of the number, since it may run after this call has
    // returned. Its filter has no dates, which ApplyFilter turns into the widest period.
    quill::ui::openRecordLater(frmOrders, id, [this, number] {
        TFilterOrder filter;
        filter.Num = number;
        ApplyFilter(filter);
    });
}

void TOrderFM::NewOrderFor(const QString &plate)
{
    // The new order is found in the list by its ID: a filter another search left that would hide
    // it gives way to the period alone, up to now.
    const bool hides = !edNum->text().isEmpty() || !edReg->text().isEmpty() || cbDel->isChecked() ||
                       !lcbCust->keyValue().isNull() || !lcbMark->keyValue().isNull() ||
                       !lcbModel->keyValue().isNull() || deTo->dateTime() < QDateTime::currentDateTime();
    if (hides) {
        TFilterOrder filter;
        // Keeps the start of the period the user had and leaves the end unset, which ApplyFilter
        // replaces with the current time. A journal set to 01.03 to 15.03 thus becomes 01.03 to
        // now, and an order created today falls inside it.
        filter.deUp = deUp->dateTime();
        ApplyFilter(filter);
        // Stops a filter run that may still be pending on the timer, so that it does not fire
        // while the new order's card is being opened.
        tmrFilter->stop();
    }
    // Set for this one trigger and cleared right after it: otherwise the next order added with the
    // toolbar button would get this plate too. The cast leaves any other kind of card alone.
    frmOrders->InitValues = [this, plate](QObject *) {
        if (auto *card = qobject_cast<TOrdersCardFM *>(frmOrders->DictFM))
            card->PresetPlate(plate);
    };
    frmOrders->actAdd->trigger();
    frmOrders->InitValues = nullptr;
}

void TOrderFM::actPrintExecute()
{
    // No order under the cursor gives 0: the run then says, once, that an order is needed.
    quill::Dataset *orders = frmOrders->dataset();
    const int id = orders && orders->isOpen() && !orders->eof() ? orders->value(u"ID").toInt() : 0;
    TSelectPrintDocFM choice;
    bool withoutVat = false;
    // orderWithoutVat throws when it cannot read the order. The flag then stays false and the
    // choice still opens, with the VAT invoice on offer.
    quill::errors::guard([&] { withoutVat = quill::ui::orderWithoutVat(id); });
    if (withoutVat)
        choice.withoutVatInvoice(quill::ui::vatInvoiceRefusal());
    if (!choice.Execute())
        return;
    const QStringList kinds = choice.Kinds();
    // The question about the requisites is put only when there is something to print: with no kind
    // ticked or no order (id 0) it is skipped and the run itself gives its answer.
    if (!kinds.isEmpty() && id != 0 && !quill::ui::confirmPrintWithUnfilledRequisites(this))
        return;
    quill::ui::PrintOrderDocuments(id, kinds, choice.Output(), this);
}

void TOrderFM::MakeZakaz(int OrderID, const QString &FileName)
{
    quill::ui::MakeZakaz(OrderID, FileName);
}
