#pragma once

#include "uCatalogueParts.h"
#include "uComplexFM.h"

#include <memory>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QCompleter;
class QPushButton;
class TGridFrame;

namespace quill::ui {
class LookupCombo;
}
namespace Ui {
class OrdersCardBody;
}

// The work-order card, laid out in uOrdersCardFM.ui: the order's number, dates, customer and
// vehicle, and three line lists that are stored at once, whatever the card's own answer:
// the customer's own parts, the services and the materials. Service hours and material
// quantities, the lines' discounts and each line's master ("Мастер", the employee paid his
// percentage of the line) are edited in the lists themselves (each change is stored and the
// list shows the sums the database computed). A new line takes the master chosen in the
// card's "Мастер" box, when one is chosen; the box's "..." sets it on every service line,
// while material lines keep theirs. Under each priced list its sums before and after
// discount; "Итого заказано" and "К оплате" add up both lists.
//
// OK saves only when at least one of number, creation date, state, plate, customer, vehicle
// type, make and model holds a value; otherwise the card stays open. A make, model, type or
// year typed that its list lacks is added to the list, under the right to add to that list.
// Choosing a state stamps the status date with the current moment. A plate typed that a
// stored vehicle has brings that vehicle onto the card (and its customer, when the card has
// none); the save never empties what the stored vehicle holds.
//
// Closing without saving asks "Данные были изменены. Сохранить?" when the order's row was
// changed (picked or typed) or, for a new order, when it holds a line: cancelling a new order
// deletes it with its lines. The bulk buttons take the right to change the service lines.
//
// The odometer reading ("Пробег, км", whole km, typed with or without blanks) is checked
// against the vehicle's earlier orders before a save (spOrderMileageCheck): one lower than an
// earlier reading asks "Пробег меньше, чем в заказе № … от … (… км). Сохранить?", and "Нет"
// returns to the card with nothing stored. "История" beside the vehicle shows the vehicle's
// service history (TAutoHistoryFM).
//
// A closed order (state 6, "Закрыт") is shown as it was closed: its fields are disabled except
// the comment, and the state for a role with the right "Открыть закрытый заказ"
// (OrdersCardFM.Reopen, "Изменение" or more); its line lists have the view right at most, so
// a line opens read-only. The save checks the change of state against the stored order: one
// out of "Закрыт" without that right is refused with a message, and one into "Закрыт" of an
// order that still owes something first asks "Заказ оплачен не полностью (долг …). Закрыть
// его в долг?" (a refusal keeps the card open and stores nothing). The database decides as
// well (spOrderEdit): the save tells it the role, or that the debt was accepted, through the
// attachment's context, cleared again after the save.
class TOrdersCardFM : public TComplexFM
{
    Q_OBJECT
public:
    TOrdersCardFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &ParentName);
    ~TOrdersCardFM() override;

    TGridFrame *frmOrdParts = nullptr;
    TGridFrame *frmOrdServ = nullptr;
    TGridFrame *frmOrdMat = nullptr;
    QPushButton *btnDiscount = nullptr;
    QGroupBox *gbMaster = nullptr;
    quill::ui::LookupCombo *lcbMaster = nullptr;
    QPushButton *btnMaster = nullptr;
    QPushButton *btnAutoHistory = nullptr;
    QCheckBox *cbPartsReturn = nullptr;
    QLineEdit *TCX_SUMM_BRUTTO = nullptr;
    QLineEdit *TCX_SUMM_NETTO = nullptr;

    quill::ui::CatalogueLookup mark;
    quill::ui::CatalogueLookup model;
    quill::ui::CatalogueLookup type;
    quill::ui::CatalogueLookup year;

    // The order's ID on the card (0 when it has none).
    int OrderID() const;
    // Whether the order is stored closed (as the card read it).
    bool IsClosed() const { return m_closed; }

    static const QString ReopenRightsKey; // "OrdersCardFM.Reopen"

    void CreateDataArray() override;
    bool HasUnsavedChanges() const override;

public slots:
    void actOKExecute() override;
    // "..." beside the discount: the order's discount on every service line, after a question.
    void btnDiscountClick();
    // "..." beside "Мастер": the chosen master on every service line, after a question.
    void btnMasterClick();
    // The customer field's button: the customer picker; the chosen one's name, address and
    // phone go into the order, and the vehicles they own are offered for it (ownVehicles).
    void CustomerButtonClick();
    // "История": the service history of the card's vehicle; a vehicle not stored yet has none.
    void btnAutoHistoryClick();
    // The totals from the footers of both priced lists.
    void UpdateTotals();
    // Leaving the plate: the plate of a stored vehicle fills the card's vehicle fields with
    // what that vehicle holds, and the customer fields from its latest order when the card
    // has no customer. A plate of no stored vehicle leaves the order its own vehicle (none
    // for a new order). Throws the database's refusal of a plate several vehicles share.
    void PlateChanged();
    // The plates of the vehicles the customer owns (spCustAutoOpen), which the plate field
    // offers first as its completions. When the order has no vehicle yet, the only one is
    // taken at once and several are shown in the field's list to choose from; any other plate
    // is still typed as ever.
    void ownVehicles(int customerId, bool offer);
    QCompleter *plateCompleter() const { return m_plates; }
    // Before the card is shown: the plate it starts with, looked up as PlateChanged does.
    void PresetPlate(const QString &plate) { m_presetPlate = plate; }

protected:
    void AfterOpenDataset() override;

private:
    // True when one of the eight key fields of the order holds a value.
    bool HasKeyValue() const;
    // The card as a closed order shows it: see the class comment.
    void showClosed();
    // Whether the role may take a closed order out of "Закрыт".
    static bool mayReopen();
    // Before a save: the change of state checked and, where it needs them, confirmed and told
    // to the database; false when the save is not to happen.
    bool settleStateChange();
    void StateChanged();
    // Before a save: a reading lower than an earlier order's of the vehicle confirmed; false
    // when the save is not to happen. A reading and vehicle the card read unchanged pass.
    bool confirmMileage();
    void postOrderRow();
    // The bulk buttons rewrite every service line: false, after saying so, without the right
    // to change them.
    bool mayChangeServiceLines() const;
    // After an in-place edit: the row posted in memory, its values stored through proc (the
    // fields' values in order), or, for the line's master, the whole line through lineProc
    // (the save of its card); then the list refreshed with the sums the database computed.
    void watchInPlaceEdits(TGridFrame *frame, const QString &proc, const QStringList &fields,
                           const QString &lineProc);

    std::unique_ptr<Ui::OrdersCardBody> m_ui;
    bool m_shownOnce = false;
    QVariantList m_shownRow; // the order's row as the card was shown with it
    QString m_plate;         // the plate PlateChanged looked up last
    bool m_closed = false;   // the order was stored closed when the card read it
    QCompleter *m_plates = nullptr;
    QString m_presetPlate; // PresetPlate's, until the card is shown
};
