/*
 * Sets up the customer list window: its grid, card, filters by customer and by car, and the
 * command for merging customers. Most of the behaviour comes from ListWindow, which is driven by
 * the specification passed to its constructor and by the filter table given to setFilters.
 * FormShow rereads the makes and models behind the two car lookups. OpenRecord and the customer
 * card share clearFilter for reaching a record that the current filter hides.
 */
#include "uCustFM.h"

#include "Editors.h"
#include "GridModel.h"
#include "GridView.h"
#include "RecordTwins.h"
#include "SharedData.h"
#include "uCatalogueParts.h"
#include "uCustCardFM.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uMergeFM.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace {

// Unlike addLookupFilter, this sets no hook for dropping down, so the list is as fresh as the last
// reopening in FormShow. Without a data module the combo stays unbound.
quill::ui::LookupCombo *lookup(QWidget *parent, const QString &name, const char *dataSource,
                               const char *field)
{
    auto *combo = new quill::ui::LookupCombo(parent);
    combo->setObjectName(name);
    if (DataDM)
        combo->setLookup(quill::ui::lookupSource(QString::fromLatin1(dataSource)),
                         QString::fromLatin1(field));
    return combo;
}

} // namespace

// ListWindow is constructed before the members, so filterBox() and frame() can already be called
// to initialise gbFilter and frmCust.
TCustFM::TCustFM(TChildHost *AMainFormHandle)
    : ListWindow(AMainFormHandle,
                 {.formName = QStringLiteral("CustFM"),
                  .frameName = QStringLiteral("frmCust"),
                  .dataset = QStringLiteral("spCustOpen"),
                  .procName = QStringLiteral("spCust"),
                  .gridTitle = QStringLiteral("Клиенты"),
                  .addCaption = QStringLiteral("Новый клиент"),
                  .editCaption = QStringLiteral("Редактировать клиента"),
                  .delCaption = QStringLiteral("Вы уверены, что хотите удалить выбранного клиента?"),
                  .card = quill::ui::ListWindowSpec::Card::Designed,
                  .editProc = QStringLiteral("spCustEdit"),
                  .designedCard = quill::ui::designedCard<TCustCardFM>(),
                  .filterBox = true}),
      gbFilter(filterBox()), frmCust(frame())
{
    auto *row = new QHBoxLayout(gbFilter);
    edClientName =
        quill::ui::addTextFilter(gbFilter, row, QStringLiteral("Клиент"), QStringLiteral("edClientName"));
    edPhone = quill::ui::addTextFilter(gbFilter, row, QStringLiteral("Телефон"), QStringLiteral("edPhone"));
    edAddress = quill::ui::addTextFilter(gbFilter, row, QStringLiteral("Адрес"), QStringLiteral("edAddress"));
    // The three car filters are stacked in one group, which takes the same share of the row as a
    // single text filter.
    auto *car = new QGroupBox(QStringLiteral("Авто"), gbFilter);
    auto *carForm = new QFormLayout(car);
    edReg = new QLineEdit(car);
    edReg->setObjectName(QStringLiteral("edReg"));
    lcbMark = lookup(car, QStringLiteral("lcbMark"), "dsMarkOpen", "MARKNAME");
    lcbModel = lookup(car, QStringLiteral("lcbModel"), "dsModelOpen", "MODNAME");
    carForm->addRow(QStringLiteral("Госномер"), edReg);
    carForm->addRow(QStringLiteral("Марка"), lcbMark);
    carForm->addRow(QStringLiteral("Модель"), lcbModel);
    row->addWidget(car, 1);

    using quill::ui::filter::Pass;
    // The text filters match any part of a value, while the two lookups pass the key of the chosen
    // entry rather than its text.
    setFilters({
        {edClientName, QStringLiteral("F_CUSTNAME"), Pass::Contains},
        {edPhone, QStringLiteral("F_PHONE"), Pass::Contains},
        {edAddress, QStringLiteral("F_ADDRESS"), Pass::Contains},
        {edReg, QStringLiteral("F_REG"), Pass::Contains},
        {lcbModel, QStringLiteral("F_MODNAME"), Pass::LookupKey},
        {lcbMark, QStringLiteral("F_MARK"), Pass::LookupKey},
    });
    actMerge = addMergeCommand(frmCust, TMergeFM::Kind::Customers);
}

void TCustFM::FormShow()
{
    ListWindow::FormShow();
    if (!DataDM)
        return;
    // Closing before opening makes the lists read again, so makes and models added since the last
    // reading can be chosen. One guard covers both: if the makes fail, the models are not reopened
    // either.
    quill::errors::guard([] {
        for (const char *name : {"spMarkOpen", "spModelOpen"}) {
            quill::Dataset *list = quill::ui::sharedDataset(QString::fromLatin1(name));
            list->close();
            list->open();
        }
    });
}

void TCustFM::OpenRecord(int id)
{
    quill::ui::openRecordLater(frmCust, id, [this] { clearFilter(); });
}

// The text editors and the lookups need different handling: a lookup's choice is its key, so an
// empty QVariant is set instead of clearing its text.
void TCustFM::clearFilter()
{
    for (QLineEdit *editor : {edClientName, edPhone, edAddress, edReg})
        editor->clear();
    for (quill::ui::LookupCombo *combo : {lcbMark, lcbModel})
        combo->setKeyValue(QVariant());
}
