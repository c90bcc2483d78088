/*
 * Runs a cascade of dependent lookup lists in a payment card and checks the amount before a save.
 * A direction click or an edited customer or object key goes through TryReopenDatasets, which uses
 * IsOpened to block re-entry, to ReopenDatasets, which clears dependent values, reopens the lists
 * and writes a single match into the row. Opening the card clicks a direction button itself, with
 * m_keepStored holding back those writes for a stored payment. On OK, acceptsOverpayment can stop
 * the save, and CreateDataArray puts the direction and the chosen keys among the values to store.
 */
#include "uPaymentCardFM.h"

#include "Dataset.h"
#include "Editors.h"
#include "Questions.h"
#include "SharedData.h"
#include "ValueText.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

#include "ui_uPaymentCardFM.h"

#include <QPushButton>

namespace {

constexpr char kType[] = "PTYPE_LKP_PAYTYPE_F_PAYNAME";
constexpr char kPurpose[] = "PURPOSE_LKP_PURPOSE_F_PURPOSE";
constexpr char kCust[] = "IDCUST_LKP_CUST_F_CUSTNAME";
constexpr char kObject[] = "IDOBJ_LKP_OBJECT_F_OBJNAME";
constexpr char kAmount[] = "SUMM";

// A null that still carries the int type: isNull() is true and toInt() gives 0, so an empty
// purpose cannot pass for purpose 1 in acceptsOverpayment.
QVariant noKey()
{
    return QVariant(QMetaType::fromType<int>());
}

// Reopens a list of the cascade with its parameters; its single row, or nothing.
const quill::Dataset *reopen(const char *name,
                             std::initializer_list<std::pair<const char *, QVariant>> params)
{
    quill::Dataset *list = quill::ui::sharedDataset(QString::fromLatin1(name));
    // The parameters go in before the list is reopened, so that the new rows are read with them.
    // Two or more rows give nullptr just as none does: the choice is then left to the user.
    for (const auto &[param, value] : params)
        list->setParam(QString::fromLatin1(param), value);
    list->close();
    list->open();
    return list->recordCount() == 1 ? list : nullptr;
}

} // namespace

TPaymentCardFM::TPaymentCardFM(quill::ui::GridView *AGridView, const QString &AProcName,
                               const QString &ParentName)
    : TComplexFM(AGridView, AProcName, ParentName), m_ui(std::make_unique<Ui::PaymentCardBody>())
{
    setObjectName(QStringLiteral("PaymentCardFM"));
    m_ui->setupUi(pnlMain);
    pnlTop = m_ui->pnlTop;
    btnPrixod = m_ui->btnPrixod;
    btnRasxod = m_ui->btnRasxod;
    for (QPushButton *button : {btnPrixod, btnRasxod}) {
        // In a dialog, Enter can press an autoDefault button; here that would switch the direction
        // and restart the cascade in the middle of data entry.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this,
                [this, button] { quill::errors::guard([&] { btnPrixodRasxodClick(button); }); });
    }
    resize(560, 640);
}

// Defined here because unique_ptr needs the complete Ui::PaymentCardBody to delete it, and the
// header only declares that type.
TPaymentCardFM::~TPaymentCardFM() = default;

// Searches by object name, the prefix TCX plus the field, for example
// TCXIDCUST_LKP_CUST_F_CUSTNAME for kCust. When nothing matches, FormShow and CreateDataArray skip
// the field and keyOf falls back to the row.
quill::ui::LookupCombo *TPaymentCardFM::lookupEditor(const char *field) const
{
    return findChild<quill::ui::LookupCombo *>(QStringLiteral("TCX") + QString::fromLatin1(field));
}

void TPaymentCardFM::FormShow()
{
    TComplexFM::FormShow();
    IsOpened = false;
    using quill::ui::LookupCombo;
    if (LookupCombo *object = lookupEditor(kObject))
        connect(object, &LookupCombo::keyEdited, this, [this] {
            quill::errors::guard([this] { TCX_IDOBJ_LKP_OBJECT_F_OBJNAMEPropertiesChange(); });
        });
    if (LookupCombo *cust = lookupEditor(kCust))
        connect(cust, &LookupCombo::keyEdited, this, [this] {
            quill::errors::guard([this] { TCX_IDCUST_LKP_CUST_F_CUSTNAMEPropertiesChange(); });
        });
    if (DataDM) {
        const std::pair<const char *, const char *> lists[] = {
            {kPurpose, "dsPurposesOpen"}, {kCust, "dsClientsOpen"}, {kObject, "dsObjectOpen"}};
        for (const auto &[field, source] : lists)
            if (LookupCombo *editor = lookupEditor(field))
                editor->setLookup(quill::ui::sharedDataSource(QString::fromLatin1(source)),
                                  editor->displayField());
    }
    // A missing dataset, a missing field or a null type all give 0, which selects the income
    // button below.
    const int type = Dataset && Dataset->hasField(QString::fromLatin1(kType))
                         ? Dataset->value(QString::fromLatin1(kType)).toInt()
                         : 0;
    // click() runs the whole cascade before it returns, so the flag covers exactly that one run;
    // later edits write to the row again.
    m_keepStored = EditMode();
    (type >= 2 ? btnRasxod : btnPrixod)->click();
    m_keepStored = false;
}

// There is no test for a changed direction: clicking the active button runs mode 0 again and
// clears the purpose too.
void TPaymentCardFM::btnPrixodRasxodClick(QPushButton *Sender)
{
    btnPrixod->setChecked(false);
    btnRasxod->setChecked(false);
    Sender->setChecked(true);
    PrixodRasxod = btnPrixod->isChecked() ? 1 : 2;
    TryReopenDatasets(0);
}

void TPaymentCardFM::TCX_IDCUST_LKP_CUST_F_CUSTNAMEPropertiesChange()
{
    TryReopenDatasets(1);
}

void TPaymentCardFM::TCX_IDOBJ_LKP_OBJECT_F_OBJNAMEPropertiesChange()
{
    TryReopenDatasets(2);
}

void TPaymentCardFM::TryReopenDatasets(int Mode)
{
    if (IsOpened)
        return;
    IsOpened = true;
    // Reopening a list can throw. The destructor resets the flag on that path as well; left true,
    // it would make every later edit return without refreshing the lists.
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{IsOpened};
    ReopenDatasets(Mode);
}

void TPaymentCardFM::putValue(const char *field, const QVariant &value)
{
    const QString name = QString::fromLatin1(field);
    if (m_keepStored || !Dataset || Dataset->eof() || !Dataset->hasField(name))
        return;
    if (!quill::sameValue(Dataset->value(name), value))
        Dataset->setValue(name, value);
}

// An editor that exists but is empty yields a null key without a look at the row, so a cleared
// field counts as empty even if the row still holds its old key.
QVariant TPaymentCardFM::keyOf(const char *field) const
{
    if (quill::ui::LookupCombo *editor = lookupEditor(field))
        return editor->keyValue().isNull() ? noKey() : editor->keyValue();
    const QString name = QString::fromLatin1(field);
    return Dataset && !Dataset->eof() && Dataset->hasField(name) ? Dataset->value(name) : noKey();
}

// The field just edited is kept and its counterpart cleared: a new customer drops the object and
// its amount, a new object drops the customer. The lists are then reopened whatever the mode.
void TPaymentCardFM::ReopenDatasets(int Mode)
{
    switch (Mode) {
    case 0:
        putValue(kPurpose, noKey());
        break;
    case 1:
        putValue(kObject, noKey());
        putValue(kAmount, QVariant(QMetaType::fromType<double>()));
        break;
    case 2:
        putValue(kCust, noKey());
        break;
    default:
        break;
    }
    if (!DataDM)
        return;
    const quill::Dataset *purpose = reopen("spPurposesOpen", {{"IDPAYTYPE", PrixodRasxod}});
    putValue(kPurpose, purpose ? purpose->value(0, purpose->fieldIndex(u"ID")) : noKey());

    // Customers come before objects: keyOf is asked again for the object list, after a single
    // matching customer may have been put into the row. Several matches leave the customer as it
    // is.
    if (const quill::Dataset *cust =
            reopen("spClientsOpen",
                   {{"IDPAYTYPE", PrixodRasxod}, {"IDCUST", keyOf(kCust)}, {"IDOBJ", keyOf(kObject)}}))
        putValue(kCust, cust->value(0, cust->fieldIndex(u"ID")));

    if (const quill::Dataset *object =
            reopen("spObjectOpen",
                   {{"IDPAYTYPE", PrixodRasxod}, {"IDCUST", keyOf(kCust)}, {"IDOBJ", keyOf(kObject)}})) {
        // A single object also replaces an amount entered earlier, since PAYDIFF is written in
        // each mode.
        putValue(kObject, object->value(0, object->fieldIndex(u"ID")));
        putValue(kAmount, object->value(0, object->fieldIndex(u"PAYDIFF")));
    }
}

bool TPaymentCardFM::acceptsOverpayment()
{
    // An income for an order: the purpose that pays orders.
    const QVariant order = keyOf(kObject);
    if (PrixodRasxod != 1 || keyOf(kPurpose).toInt() != 1 || order.isNull() || !DataDM || !Dataset ||
        Dataset->eof())
        return true;
    const double amount = Dataset->value(QString::fromLatin1(kAmount)).toDouble();
    // What the order owes besides this payment (which, stored before, is already in its SUMPAY).
    const QVariantList owed =
        DataDM->pFIBDatabaseMain
            .query(QStringLiteral("select round(coalesce(O.SUMORDER, 0) - coalesce(O.SUMPAY, 0) + coalesce("
                                  "(select P.SUMM from PAY P where P.ID = ? and P.IDOBJECT = O.ID and "
                                  "P.PURPOSE = 1 and P.DEL is distinct from 1), 0), 2) from ORDERS O where "
                                  "O.ID = ?"),
                   {Dataset->value(u"ID"), order})
            .value(0);
    if (owed.isEmpty())
        return true;
    // Compared in whole hundredths, so binary fractions cannot produce a false excess. With an
    // order of 1000.00 and SUMPAY 700.00, of which this payment stored 200.00, the order owes
    // 500.00; an amount of 550.00 gives 55000 - 50000 = 5000, shown as 50.00.
    const qint64 excess = qRound64(amount * 100) - qRound64(owed.value(0).toDouble() * 100);
    if (excess <= 0)
        return true;
    return quill::ui::askOkCancel(this, QStringLiteral("Подтверждение"),
                                  QStringLiteral("Сумма платежа больше долга по заказу на %1. Принять как "
                                                 "переплату?")
                                      .arg(quill::ui::formatCurrency(double(excess) / 100)));
}

void TPaymentCardFM::actOKExecute()
{
    // The question is asked only when the card is about to store; any other result goes straight
    // to the base class. Resetting the result to mrNone is what keeps the card open after a
    // refusal.
    if ((ModalResult() == mrOk || NotClose) && !acceptsOverpayment()) {
        SetModalResult(mrNone);
        return;
    }
    TComplexFM::actOKExecute();
}

void TPaymentCardFM::CreateDataArray()
{
    TComplexFM::CreateDataArray();
    // Overwrites a value at the field's position in DataFields, so both arrays must keep the same
    // order. A field absent from the list or the dataset is passed over.
    auto replace = [this](const char *field, const QVariant &value) {
        const qsizetype at = DataFields.indexOf(QString::fromLatin1(field));
        if (at >= 0 && Dataset && Dataset->hasField(QString::fromLatin1(field)))
            DataArray[at] = value;
    };
    replace(kType, PrixodRasxod);
    for (const char *field : {kPurpose, kCust, kObject})
        if (lookupEditor(field))
            replace(field, keyOf(field));
}
