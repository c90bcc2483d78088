/*
 * Builds the staff list window from a ListWindow description and adds five filter editors over it.
 * The constructor creates the editors in the box the base made, then setFilters ties each one to a
 * parameter of the list's dataset. On each show the base does its own work first, and then the two
 * shared lists of positions and states are read again.
 */
#include "uEmployeeFM.h"

#include "Editors.h"
#include "SharedData.h"
#include "uCatalogueParts.h"
#include "uDataDM.h"
#include "uEmployeeCardFM.h"
#include "uErrorDisplay.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

TEmployeeFM::TEmployeeFM(TChildHost *AMainFormHandle)
    : ListWindow(AMainFormHandle,
                 {.formName = QStringLiteral("EmployeeFM"),
                  .frameName = QStringLiteral("frmEmployee"),
                  .dataset = QStringLiteral("spEmplOpen"),
                  .procName = QStringLiteral("spEmpl"),
                  .gridTitle = QStringLiteral("Сотрудники"),
                  .addCaption = QStringLiteral("Новый сотрудник"),
                  .editCaption = QStringLiteral("Редактировать сотрудника"),
                  .delCaption = QStringLiteral("Вы уверены, что хотите удалить выбранного сотрудника?"),
                  .card = quill::ui::ListWindowSpec::Card::Designed,
                  .editProc = QStringLiteral("spEmplEdit"),
                  .designedCard = quill::ui::designedCard<TEmployeeCardFM>(),
                  .filterBox = true}),
      gbFilter(filterBox()), frmEmployee(frame())
{
    using quill::ui::addLookupFilter;
    using quill::ui::addTextFilter;
    // The layout belongs to gbFilter, and the five editors below are added to it. A new filter
    // needs both an editor here and a row in the setFilters table.
    auto *row = new QHBoxLayout(gbFilter);
    edEmplName = addTextFilter(gbFilter, row, QStringLiteral("Сотрудник"), QStringLiteral("edEmplName"));
    cbPosition = addLookupFilter(gbFilter, row, QStringLiteral("Должность"), QStringLiteral("cbPosition"),
                                 QStringLiteral("dsPosOpen"), QStringLiteral("POSNAME"));
    cbStatus = addLookupFilter(gbFilter, row, QStringLiteral("Статус"), QStringLiteral("cbStatus"),
                               QStringLiteral("dsEstatOpen"), QStringLiteral("ESTNAME"));
    edAddress = addTextFilter(gbFilter, row, QStringLiteral("Адрес"), QStringLiteral("edAddress"));
    edPhones = addTextFilter(gbFilter, row, QStringLiteral("Телефон"), QStringLiteral("edPhones"));

    using quill::ui::filter::Pass;
    // Comes after the editors exist, because the table takes their pointers as they are now. The
    // line edits pass on a piece of text, the two combos the key of the chosen entry.
    setFilters({
        {edEmplName, QStringLiteral("F_EMPLNAME"), Pass::Contains},
        {cbPosition, QStringLiteral("F_POS"), Pass::LookupKey},
        {cbStatus, QStringLiteral("F_ESTAT"), Pass::LookupKey},
        {edAddress, QStringLiteral("F_ADDRESS"), Pass::Contains},
        {edPhones, QStringLiteral("F_PHONES"), Pass::Contains},
    });
}

void TEmployeeFM::FormShow()
{
    ListWindow::FormShow();
    if (!DataDM)
        return;
    // Closing first makes open() read the rows anew even when the list is already open. Both lists
    // share one guard, so an exception on the first skips the second.
    quill::errors::guard([] {
        for (const char *name : {"spPosOpen", "spEstatOpen"}) {
            quill::Dataset *list = quill::ui::sharedDataset(QString::fromLatin1(name));
            list->close();
            list->open();
        }
    });
}
