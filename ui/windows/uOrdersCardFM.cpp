/*
 * Runs the card of one work order: the order's own fields, three line lists (customer's parts,
 * services, materials) and the buttons that change all service lines at once. AfterOpenDataset
 * prepares the card for the row just read and keeps a copy of it in m_shownRow, against which
 * later code decides what the user has changed. A plate or customer chosen in the card pulls in
 * the data that belongs to it. On OK, actOKExecute runs the pending field handlers, then the
 * checks, then the base class's save; a check that fails keeps the card open. Line edits go to the
 * database by themselves, without waiting for OK.
 */
#include "uOrdersCardFM.h"

#include "ColumnProtocol.h"
#include "Dataset.h"
#include "Editors.h"
#include "FbQuery.h"
#include "GridFooter.h"
#include "GridModel.h"
#include "GridView.h"
#include "Questions.h"
#include "Rights.h"
#include "SharedData.h"
#include "ValueText.h"
#include "uAutoHistoryFM.h"
#include "uCustDialogFM.h"
#include "uDataDM.h"
#include "uDictForm.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uOrdMatCardFM.h"
#include "uOrdServCardFM.h"
#include "uOrderDocuments.h"
#include "ui_uOrdersCardFM.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QToolBar>

#include <utility>

using quill::ui::GridFooter;

namespace {

// The fields of which one must hold a value before the order is saved.
const char16_t *const kKeyFields[] = {
    u"NUM",
    u"CREATE_DATE",
    u"IDSTATUS_LKP_OSTATE_F_STATENAME",
    u"REG",
    u"DLG_IDCUST",
    u"TYPE_LKP_ATYPE_F_ATYPENAME",
    u"MARK_LKP_MARK_F_MARKNAME",
    u"MODEL_LKP_MODEL_F_MODNAME",
};

// What spOrderAutoFill returns for a plate, in its order: the vehicle, then the customer.
const char16_t *const kVehicleFields[] = {
    u"SYS_IDAUTO",
    u"TYPE_LKP_ATYPE_F_ATYPENAME",
    u"MARK_LKP_MARK_F_MARKNAME",
    u"MODEL_LKP_MODEL_F_MODNAME",
    u"YEAR_LKP_AYEAR_F_AYEARNAME",
    u"VIN",
    u"DRIVE",
    u"COLNAME",
};
// These follow the eight vehicle values in the same result, so SYS_IDCUST is at index 8 and
// ADDRESS at index 11. PlateChanged relies on that order.
const char16_t *const kCustomerFields[] = {u"SYS_IDCUST", u"DLG_IDCUST", u"MOBI_PHONE", u"ADDRESS"};

// The reference lists the vehicle's lookups add to, guarded as their frames in the vehicle window.
const quill::ui::RightsPlace kMarks{QStringLiteral("AutoFM.frmMark"), QStringLiteral("Марка авто")};
// The first text identifies the place whose rights are looked up, the second is the caption it
// goes by.
const quill::ui::RightsPlace kModels{QStringLiteral("AutoFM.frmModel"), QStringLiteral("Модель авто")};
const quill::ui::RightsPlace kTypes{QStringLiteral("AutoFM.frmAType"), QStringLiteral("Тип авто")};
const quill::ui::RightsPlace kYears{QStringLiteral("AutoFM.frmAYear"), QStringLiteral("Год выпуска")};

const QString kConfirm = QStringLiteral("Подтверждение");
// Despite its name the column gives the key of the state, not its text: the code reads it with
// toInt() and compares it with kClosedState.
const QString kStateField = QStringLiteral("IDSTATUS_LKP_OSTATE_F_STATENAME");
const QString kClosedTitle = QStringLiteral(" (заказ закрыт)");
const QString kMileageTitle = QStringLiteral("Пробег, км");
constexpr int kClosedState = 6;

// The attachment's context values spOrderEdit reads for a change of state.
const QString kRoleContext = QStringLiteral("QUILL_ROLE");
const QString kDebtContext = QStringLiteral("QUILL_CLOSE_IN_DEBT");

// Sets a variable of the database session, which outlives a transaction and stays until it is
// changed or the connection ends; a null value removes it. That is why actOKExecute clears both
// variables after the save. The select from the one-row table rdb$database is there to call the
// function once. Without a connection nothing happens.
void setSaveContext(const QString &name, const QVariant &value)
{
    if (DataDM && DataDM->isConnected())
        DataDM->pFIBDatabaseMain.query(
            QStringLiteral("select rdb$set_context('USER_SESSION', ?, ?) from rdb$database"), {name, value});
}

// The master of a service or material line, a column of both lists.
const QString kLineMaster = QStringLiteral("IDEMPL_LKP_EMPL_F_EMPLNAME");

// A text of nothing but spaces counts as blank, like null and the empty string.
bool isBlank(const QVariant &v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

QString money(double value)
{
    return quill::ui::formatCurrency(value) + u' ' + GridFooter::currencyText();
}

// A line list of the card: its dataset, title, family and texts.
void wireLines(TGridFrame *frame, const char16_t *dataset, const QString &title, const QString &stem,
               const QString &add, const QString &edit, const QString &del)
{
    if (DataDM)
        frame->setDataset(quill::ui::sharedDataset(dataset));
    frame->gbGrid->setTitle(title);
    frame->ProcName = stem;
    frame->AddCaption = add;
    frame->EditCaption = edit;
    frame->DelCaption = del;
}

// The line edit wide enough for the text in its own font, with its frame and margins (what
// its size hint adds to 17 letters "x").
void fitToText(QLineEdit *edit, const QString &text)
{
    if (!edit)
        return;
    const QFontMetrics metrics = edit->fontMetrics();
    // Worked example: with a size hint of 150 pixels and an "x" 7 pixels wide, 150 - 17 * 7 leaves
    // 31 pixels for frame and margins, to which the width of the sample text is added.
    const int chrome = edit->sizeHint().width() - 17 * metrics.horizontalAdvance(u'x');
    edit->setMinimumWidth(chrome + metrics.horizontalAdvance(text) + 1);
}

// The list always shows at least rows whole rows under its captions.
void showRows(TGridFrame *frame, int rows)
{
    quill::ui::GridView *view = frame->GridView;
    // With captions 24 pixels high, rows of 22 and a frame of 1, five rows ask for 24 + 5 * 22 + 2
    // = 136 pixels.
    view->setMinimumHeight(view->horizontalHeader()->sizeHint().height() +
                           rows * view->verticalHeader()->defaultSectionSize() + 2 * view->frameWidth());
}

// The line lists' tool buttons a size that follows the font, smaller than a list window's: the
// card holds three lists above one another.
void compactToolBar(TGridFrame *frame)
{
    // A font 16 pixels high gives icons of 20 and buttons of 28 pixels.
    const int icon = frame->fontMetrics().height() + 4;
    frame->sToolBar1->setIconSize(QSize(icon, icon));
    for (FrameButton *button :
         {frame->ToolButton1, frame->ToolButton2, frame->ToolButton3, frame->ToolButton4}) {
        button->setIconSize(QSize(icon, icon));
        button->setFixedSize(icon + 8, icon + 8);
    }
}

// Finds the editor of type T placed directly in a field's box. Deeper children are left out, so
// the line edit inside a combo box is not taken for the field's own. The result is null when the
// box is null or holds no such editor.
template <class T> T *editorIn(QWidget *box)
{
    return box ? box->findChild<T *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

TOrdersCardFM::TOrdersCardFM(quill::ui::GridView *AGridView, const QString &AProcName,
                             const QString &ParentName)
    : TComplexFM(AGridView, AProcName, ParentName), m_ui(std::make_unique<Ui::OrdersCardBody>())
{
    setObjectName(QStringLiteral("OrdersCardFM"));
    // The form's widgets are created inside pnlMain, which owns them through Qt's parent chain;
    // the members assigned below are second names for the same widgets and must not be deleted.
    m_ui->setupUi(pnlMain);
    frmOrdParts = m_ui->frmOrdParts;
    frmOrdServ = m_ui->frmOrdServ;
    frmOrdMat = m_ui->frmOrdMat;
    btnDiscount = m_ui->btnDiscount;
    gbMaster = m_ui->gbMaster;
    btnMaster = m_ui->btnMaster;
    btnAutoHistory = m_ui->btnAutoHistory;
    cbPartsReturn = m_ui->cbPartsReturn;
    TCX_SUMM_BRUTTO = m_ui->TCX_SUMM_BRUTTO;
    TCX_SUMM_NETTO = m_ui->TCX_SUMM_NETTO;

    // This combo is no field of the order. Its choice serves as the master handed to new service
    // and material cards and as the value btnMasterClick writes to the service lines.
    lcbMaster = new quill::ui::LookupCombo(gbMaster);
    lcbMaster->setObjectName(QStringLiteral("lcbMaster"));
    (new QHBoxLayout(gbMaster))->addWidget(lcbMaster);
    if (DataDM)
        lcbMaster->setLookup(quill::ui::lookupSource(u"dsEmplOpen"), QStringLiteral("EMPLNAME"));

    wireLines(frmOrdParts, u"spOrdPartsOpen", QStringLiteral("Запчасти клиента"),
              QStringLiteral("spOrdParts"), QStringLiteral("Добавить запчасть клиента"),
              QStringLiteral("Редактировать запчасть клиента"),
              QStringLiteral("Вы уверены, что хотите удалить выбранную запчасть клиента?"));
    // A factory the frame calls when it needs the line's card, so that the card is built at that
    // moment and not together with this window.
    frmOrdParts->CreateDictFM = [this] {
        frmOrdParts->DictFM =
            new TDictFM(frmOrdParts->GridView, QStringLiteral("spOrdPartsEdit"), frmOrdParts->objectName());
    };
    wireLines(frmOrdServ, u"spOrdServOpen", QStringLiteral("Услуги и работы"), QStringLiteral("spOrdServ"),
              QStringLiteral("Добавить услугу/работу"), QStringLiteral("Редактировать услугу/работу"),
              QStringLiteral("Вы уверены, что хотите удалить выбранную услугу?"));
    frmOrdServ->CreateDictFM = [this] {
        auto *card = new TOrdServCardFM(frmOrdServ->GridView, QStringLiteral("spOrdServEdit"),
                                        frmOrdServ->objectName());
        // Read when the line card is created, so a master chosen in the meantime counts for the
        // next card opened.
        card->OrderMaster = lcbMaster->keyValue();
        frmOrdServ->DictFM = card;
    };
    wireLines(frmOrdMat, u"spOrdMatOpen", QStringLiteral("Материалы и товары"), QStringLiteral("spOrdMat"),
              QStringLiteral("Добавить товар/материал"), QStringLiteral("Редактировать товар/материал"),
              QStringLiteral("Вы уверены, что хотите удалить выбранный материал?"));
    frmOrdMat->CreateDictFM = [this] {
        auto *card =
            new TOrdMatCardFM(frmOrdMat->GridView, QStringLiteral("spOrdMatEdit"), frmOrdMat->objectName());
        // The material card is also given the order's ID, which is 0 while the order has no row.
        card->OrderID = OrderID();
        card->OrderMaster = lcbMaster->keyValue();
        frmOrdMat->DictFM = card;
    };
    for (TGridFrame *lines : {frmOrdParts, frmOrdServ, frmOrdMat})
        compactToolBar(lines);
    // The names of the lines whole: the other columns as wide as their captions and cells.
    frmOrdParts->GridView->setStretchColumn(QStringLiteral("PARTNAME"));
    frmOrdServ->GridView->setStretchColumn(QStringLiteral("IDSERV_LKP_SERV_F_SERVNAME"));
    frmOrdMat->GridView->setStretchColumn(QStringLiteral("IDMAT_LKP_MAT_F_MATNAME"));
    // Adding materials picks any number of them at once, without a blank line first.
    frmOrdMat->setExecuteHandler(frmOrdMat->actAdd, [this] { frmOrdMat->Test(); });

    connect(btnDiscount, &QPushButton::clicked, this,
            [this] { quill::errors::guard([this] { btnDiscountClick(); }); });
    connect(btnMaster, &QPushButton::clicked, this,
            [this] { quill::errors::guard([this] { btnMasterClick(); }); });
    connect(btnAutoHistory, &QPushButton::clicked, this,
            [this] { quill::errors::guard([this] { btnAutoHistoryClick(); }); });
    // Connected to clicked and not to toggled: AfterOpenDataset sets the box by code, which does
    // not emit clicked, so loading an order does not write the flag back into the row.
    connect(cbPartsReturn, &QCheckBox::clicked, this, [this](bool on) {
        if (DS && DS->isOpen() && !DS->eof())
            quill::errors::guard([&] { DS->setValue(u"RETURNZP", on ? 1 : 0); });
    });
    // The parts the customer brought have no share in the totals, so that list is not connected.
    for (TGridFrame *lines : {frmOrdServ, frmOrdMat})
        connect(lines->Footer, &GridFooter::recomputed, this, &TOrdersCardFM::UpdateTotals);
    // Each with the line's version as read: an edit of a line another workstation changed
    // meanwhile is refused; the refresh after every edit reads the new version.
    watchInPlaceEdits(frmOrdServ, QStringLiteral("spOrdServValuesEdit"),
                      {QStringLiteral("ID"), QStringLiteral("OHOURS"), QStringLiteral("DISCOUNT"),
                       QStringLiteral("SYS_ROW_VER")},
                      QStringLiteral("spOrdServEdit"));
    watchInPlaceEdits(frmOrdMat, QStringLiteral("spOrdMatValuesEdit"),
                      {QStringLiteral("ID"), QStringLiteral("SYS_IDORDER"), QStringLiteral("OCNT"),
                       QStringLiteral("DISCOUNT"), QStringLiteral("SYS_ROW_VER")},
                      QStringLiteral("spOrdMatEdit"));
    resize(1100, 820);
}

TOrdersCardFM::~TOrdersCardFM() = default;

const QString TOrdersCardFM::ReopenRightsKey = QStringLiteral("OrdersCardFM.Reopen");

// Whether the role may move a closed order to another state. Any right from Change upwards is
// enough.
bool TOrdersCardFM::mayReopen()
{
    return quill::ui::rights::placeRight(ReopenRightsKey, QStringLiteral("Открыть закрытый заказ")) >=
           quill::ui::rights::Change;
}

// The ID of the order shown, or 0 when the dataset is missing, closed or has no current row. The
// other methods take 0 as "no order".
int TOrdersCardFM::OrderID() const
{
    return DS && DS->isOpen() && !DS->eof() ? DS->value(u"ID").toInt() : 0;
}

// Runs after each opening of the dataset, so it must bear repetition: what belongs to the row is
// set anew, what belongs to the window is done once under m_shownOnce. The preset plate comes last
// because it counts as a change to the row already recorded.
void TOrdersCardFM::AfterOpenDataset()
{
    TComplexFM::AfterOpenDataset();
    cbPartsReturn->setChecked(DS && DS->isOpen() && !DS->eof() && DS->value(u"RETURNZP").toInt() == 1);

    const int id = OrderID();
    // The state as it was read. Choosing another state in the card does not alter m_closed, so the
    // lists stay locked and CreateDataArray treats the order as closed until the dataset is opened
    // again.
    m_closed = DS && DS->isOpen() && !DS->eof() && DS->value(kStateField).toInt() == kClosedState;
    for (TGridFrame *lines : {frmOrdParts, frmOrdServ, frmOrdMat}) {
        // The ID is copied into the function, so later refreshes of the list keep asking for this
        // order. Parameter and rights ceiling must both be in place before the refresh that
        // follows.
        lines->FillParameters = [id](quill::Dataset &ds) { ds.setParam(QStringLiteral("IDORDER"), id); };
        lines->setRightsCeiling(m_closed ? quill::ui::rights::View : quill::ui::rights::Full);
        lines->actRefresh->trigger();
    }
    // The refreshes have read the role's rights on the lines.
    btnDiscount->setEnabled(frmOrdServ->editRight());
    btnMaster->setEnabled(frmOrdServ->editRight());
    frmOrdServ->setInPlaceEdit({QStringLiteral("OHOURS"), QStringLiteral("DISCOUNT"), kLineMaster});
    frmOrdMat->setInPlaceEdit({QStringLiteral("OCNT"), QStringLiteral("DISCOUNT"), kLineMaster});
    // Done at the first opening only: repeating it would add the summaries a second time and
    // connect the handlers twice, so that one edit would run them twice.
    if (!m_shownOnce) {
        for (TGridFrame *lines : {frmOrdServ, frmOrdMat}) {
            lines->Footer->addSummary(QStringLiteral("SUMM0"));
            lines->Footer->addSummary(QStringLiteral("SUMM"));
        }
        mark.bind(this, editorIn<quill::ui::LookupCombo>(m_ui->MARK_LKP_MARK_F_MARKNAME),
                  QStringLiteral("spMarkEdit"), kMarks);
        model.bind(this, editorIn<quill::ui::LookupCombo>(m_ui->MODEL_LKP_MODEL_F_MODNAME),
                   QStringLiteral("spModEdit"), kModels);
        type.bind(this, editorIn<quill::ui::LookupCombo>(m_ui->TYPE_LKP_ATYPE_F_ATYPENAME),
                  QStringLiteral("spATypeEdit"), kTypes);
        year.bind(this, editorIn<quill::ui::LookupCombo>(m_ui->YEAR_LKP_AYEAR_F_AYEARNAME),
                  QStringLiteral("spYearEdit"), kYears);
        // The lookups as wide as their layout gives them, not as their longest entry: a long
        // model name never widens the card beyond a laptop's screen.
        for (auto *combo : pnlMain->findChildren<quill::ui::LookupCombo *>())
            if (!qobject_cast<TGridFrame *>(combo->parentWidget())) {
                combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                combo->setMinimumContentsLength(8);
            }
        // A full plate with its region and a VIN in sight.
        fitToText(editorIn<QLineEdit>(m_ui->REG), QStringLiteral("А123ВС777"));
        fitToText(editorIn<QLineEdit>(m_ui->VIN), QStringLiteral("XTA21099012345678"));
        fitToText(editorIn<QLineEdit>(m_ui->MILEAGE), QStringLiteral("1 234 567"));
        showRows(frmOrdServ, 5);
        showRows(frmOrdMat, 2);
        showRows(frmOrdParts, 1);
        if (auto *plate = editorIn<QLineEdit>(m_ui->REG)) {
            connect(plate, &QLineEdit::editingFinished, this,
                    [this] { quill::errors::guard([this] { PlateChanged(); }); });
            // The completer starts with an empty list; ownVehicles fills it with the plates of the
            // order's customer.
            m_plates = new QCompleter(new QStringListModel(this), this);
            m_plates->setCaseSensitivity(Qt::CaseInsensitive);
            m_plates->setObjectName(QStringLiteral("cmpOwnPlates"));
            plate->setCompleter(m_plates);
            connect(m_plates, qOverload<const QString &>(&QCompleter::activated), this,
                    [this](const QString &reg) {
                        // The chosen plate is written into the row first, because PlateChanged
                        // reads the row and not the editor.
                        quill::errors::guard([&] {
                            if (!DS || !DS->isOpen() || DS->eof())
                                return;
                            DS->setValue(u"REG", reg);
                            PlateChanged();
                        });
                    });
        }
        if (auto *state = editorIn<quill::ui::LookupCombo>(m_ui->IDSTATUS_LKP_OSTATE_F_STATENAME))
            connect(state, &quill::ui::LookupCombo::keyEdited, this,
                    [this] { quill::errors::guard([this] { StateChanged(); }); });
        if (auto *customer = editorIn<quill::ui::ButtonEdit>(m_ui->DLG_IDCUST))
            connect(customer, &quill::ui::ButtonEdit::ButtonClick, this,
                    [this] { quill::errors::guard([this] { CustomerButtonClick(); }); });
        m_shownOnce = true;
    }
    m_ui->MILEAGE->setTitle(kMileageTitle);
    // A copy of the row as shown, by field index. HasUnsavedChanges compares against it,
    // confirmMileage uses it to see whether reading or vehicle changed, and PlateChanged takes the
    // original vehicle from it. It has to be taken before any code below writes to the row.
    m_shownRow.clear();
    if (DS && DS->isOpen() && !DS->eof())
        for (int f = 0; f < DS->fieldCount(); ++f)
            m_shownRow.append(DS->value(f));
    // The plate already handled. Leaving the field without a change then does not run the lookup
    // again, which could overwrite vehicle data of a stored order.
    m_plate = DS && DS->isOpen() && !DS->eof() ? DS->value(u"REG").toString() : QString();
    // Passing false fills the suggestions without proposing a vehicle: opening an order must not
    // put a plate into it.
    if (DS && DS->isOpen() && !DS->eof() && !m_closed)
        quill::errors::guard([this] { ownVehicles(DS->value(u"SYS_IDCUST").toInt(), false); });
    UpdateTotals();
    if (m_closed)
        showClosed();
    if (!m_presetPlate.isEmpty() && DS && DS->isOpen() && !DS->eof()) {
        // The exchange empties the preset while using it, so a later opening of the dataset does
        // not apply the same plate again. m_plate was set above, which lets PlateChanged see the
        // difference.
        DS->setValue(u"REG", std::exchange(m_presetPlate, QString()));
        quill::errors::guard([this] { PlateChanged(); });
    }
}

// Locks the editors of a closed order. What stays usable is the comment, the state if the role may
// reopen, and the line lists, which are held to viewing by their rights ceiling instead.
void TOrdersCardFM::showClosed()
{
    // The check keeps the suffix from being added twice when the dataset is opened again.
    if (!windowTitle().endsWith(kClosedTitle))
        setWindowTitle(windowTitle() + kClosedTitle);
    const QWidget *comment = m_ui->COMMENT;
    const QWidget *state = mayReopen() ? m_ui->IDSTATUS_LKP_OSTATE_F_STATENAME : nullptr;
    for (QWidget *w : pnlMain->findChildren<QWidget *>()) {
        const bool editor = qobject_cast<QLineEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w) ||
                            qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
                            qobject_cast<QAbstractButton *>(w);
        // Widgets that are not editors are left enabled, because disabling a container in Qt
        // disables its children too, including the comment and the state.
        bool kept = !editor;
        // Climbs from the widget to the panel, so that the inner parts of a kept widget, such as
        // the line edit within the state's combo box, are kept with it.
        for (const QWidget *p = w; p && p != pnlMain && !kept; p = p->parentWidget())
            kept = p == comment || (state && p == state) || p->inherits("TGridFrame");
        if (!kept)
            w->setEnabled(false);
    }
}

// Decides whether the state chosen in the card may be saved, and returns false to stop the save.
// Reopening a closed order needs the right; closing one with a debt needs the user's consent. In
// both cases a session variable is set for the save, and only on a path that returns true, so a
// refusal leaves nothing behind.
bool TOrdersCardFM::settleStateChange()
{
    const int id = OrderID();
    if (id == 0 || !DataDM || !DataDM->isConnected())
        return true;
    const int wanted = DS->value(kStateField).toInt();
    // As stored now, not as read: another workstation may have paid or closed it meanwhile.
    const QVariantList stored =
        DataDM->pFIBDatabaseMain
            .query(QStringLiteral("select IDSTATUS, round(coalesce(SUMORDER, 0) - coalesce(SUMPAY, 0), 2) "
                                  "from ORDERS where ID = ?"),
                   {id})
            .value(0);
    // An order the query does not find gives an empty row, hence state 0 and debt 0, and passes
    // without a question. With SUMORDER 5000 and SUMPAY 3200.50 the debt is 1799.50 and closing
    // asks; a zero or negative difference does not.
    const int was = stored.value(0).toInt();
    const double owed = stored.value(1).toDouble();
    if (was == kClosedState && wanted != kClosedState) {
        if (!mayReopen()) {
            quill::errors::showError(QStringLiteral("Нет права открывать закрытый заказ: нужно право "
                                                    "«Изменение» на «Открыть закрытый заказ»"));
            return false;
        }
        setSaveContext(kRoleContext, CurrentRoleID);
    } else if (wanted == kClosedState && was != kClosedState && owed > 0) {
        if (!quill::ui::askOkCancel(
                this, kConfirm,
                QStringLiteral("Заказ оплачен не полностью (долг %1). Закрыть его в долг?")
                    .arg(quill::ui::formatCurrency(owed))))
            return false;
        // The value is the order's ID and not a plain flag, so the consent names the order it was
        // given for.
        setSaveContext(kDebtContext, id);
    }
    return true;
}

// Asks for consent when the reading is lower than one in another order of the vehicle. True means
// the save may go on, also when there is nothing to compare: no connection, no reading or no
// stored vehicle.
bool TOrdersCardFM::confirmMileage()
{
    if (!DataDM || !DataDM->isConnected() || !DS || !DS->isOpen() || DS->eof() || !DS->hasField(u"MILEAGE"))
        return true;
    const QVariant reading = DS->value(u"MILEAGE");
    const QVariant vehicle = DS->value(u"SYS_IDAUTO");
    // A text that is no whole number is the save's to refuse, naming the field.
    if (reading.isNull() || reading.metaType() == QMetaType::fromType<QString>() || vehicle.toInt() == 0)
        return true;
    // An unchanged reading on an unchanged vehicle was dealt with before, so correcting the
    // comment, say, raises no question. The vehicle is compared as well, since the same number may
    // be too low for another car.
    if (quill::sameValue(reading, m_shownRow.value(DS->fieldIndex(u"MILEAGE"))) &&
        quill::sameValue(vehicle, m_shownRow.value(DS->fieldIndex(u"SYS_IDAUTO"))))
        return true;
    // The result is read by position: 0 is null when there is no objection, 1 is the other order's
    // number, 2 its date and 3 its reading. Entering 120000 when position 3 holds 125000 shows
    // "125 000 км" in the question.
    const QVariantList earlier = DataDM->pFIBDatabaseMain.executeProcedure(
        QStringLiteral("spOrderMileageCheck"), {OrderID(), vehicle, reading, DS->value(u"CREATE_DATE")});
    if (earlier.value(0).isNull())
        return true;
    const QDateTime date = earlier.value(2).toDateTime();
    return quill::ui::askChoice(
        this, kConfirm,
        QStringLiteral("Пробег меньше, чем в заказе № %1 от %2 (%3 км). Сохранить?")
            .arg(earlier.value(1).toString(),
                 date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QString(),
                 quill::ui::formatMileage(earlier.value(3))),
        QStringLiteral("Да"), QStringLiteral("Нет"));
}

void TOrdersCardFM::btnAutoHistoryClick()
{
    const int vehicle = DS && DS->isOpen() && !DS->eof() ? DS->value(u"SYS_IDAUTO").toInt() : 0;
    if (vehicle == 0) {
        quill::errors::showError(
            QStringLiteral("Автомобиль заказа ещё не сохранён: истории обслуживания у него нет"));
        return;
    }
    TAutoHistoryFM history(vehicle, this);
    history.Execute();
}

// Looks for changes in three places in turn: what the base class knows of, the row against
// m_shownRow, and, for a new order, the line lists.
bool TOrdersCardFM::HasUnsavedChanges() const
{
    if (TComplexFM::HasUnsavedChanges())
        return true;
    if (!DS || !DS->isOpen() || DS->eof())
        return false;
    // Posted in memory only (a picked customer, a bulk operation's post): not stored yet.
    for (qsizetype f = 0; f < m_shownRow.size() && f < DS->fieldCount(); ++f)
        if (!quill::sameValue(DS->value(int(f)), m_shownRow.at(f)))
            return true;
    // A new order's lines are stored, but cancelling the order deletes them with it.
    if (!EditMode())
        for (TGridFrame *lines : {frmOrdParts, frmOrdServ, frmOrdMat})
            if (lines->dataset() && lines->dataset()->isOpen() && !lines->dataset()->isEmpty())
                return true;
    return false;
}

// Fills the order from the vehicle stored under the plate. It is called when the field is left,
// when a suggestion is picked, for a preset plate and once more on OK; the comparison with m_plate
// makes the repeated calls harmless.
void TOrdersCardFM::PlateChanged()
{
    if (!DS || !DS->isOpen() || DS->eof())
        return;
    const QVariant plate = DS->value(u"REG");
    if (plate.toString() == m_plate)
        return;
    m_plate = plate.toString();
    const QVariantList found = FIBQuery->ExecProc(QStringLiteral("spOrderAutoFill"), {plate, OrderID()});
    if (found.value(0).isNull()) {
        // The vehicle an earlier plate brought is not this one.
        const QVariant own = m_shownRow.value(DS->fieldIndex(u"SYS_IDAUTO"));
        if (!quill::sameValue(DS->value(u"SYS_IDAUTO"), own))
            DS->setValue(u"SYS_IDAUTO", own);
        return;
    }
    int i = 0;
    for (const char16_t *field : kVehicleFields) {
        // What the stored vehicle lacks stays as typed: the save adds it to the vehicle.
        if (!found.value(i).isNull() && DS->hasField(field))
            DS->setValue(field, found.value(i));
        // Advances even when a field is skipped, to stay in step with the result. After the loop i
        // is 8, the first of the customer's values.
        ++i;
    }
    // A customer already chosen or typed is kept. The vehicle's customer is used when both the key
    // and the name are empty and the lookup returned one.
    if (DS->value(u"SYS_IDCUST").toInt() != 0 || !isBlank(DS->value(u"DLG_IDCUST")) ||
        found.value(i).isNull())
        return;
    for (const char16_t *field : kCustomerFields) {
        // Unlike the vehicle's values these are copied even when null, so phone and address agree
        // with the customer just set.
        if (DS->hasField(field))
            DS->setValue(field, found.value(i));
        ++i;
    }
}

// Adds the footers of services and materials, before discount (SUMM0) and after it (SUMM).
// Services of 3000 and materials of 1500 show as 4500 with the currency.
void TOrdersCardFM::UpdateTotals()
{
    const GridFooter *services = frmOrdServ->Footer;
    const GridFooter *materials = frmOrdMat->Footer;
    TCX_SUMM_BRUTTO->setText(
        money(services->value(QStringLiteral("SUMM0")) + materials->value(QStringLiteral("SUMM0"))));
    TCX_SUMM_NETTO->setText(
        money(services->value(QStringLiteral("SUMM")) + materials->value(QStringLiteral("SUMM"))));
}

// Saves a cell edited directly in a line list. The values are passed by position, so the order of
// fields must match the parameters of proc. A change of master goes through lineProc instead,
// since the short procedures do not carry that column.
void TOrdersCardFM::watchInPlaceEdits(TGridFrame *frame, const QString &proc, const QStringList &fields,
                                      const QString &lineProc)
{
    connect(frame, &TGridFrame::cellEdited, this, [frame, proc, fields, lineProc](int, int column) {
        quill::Dataset *lines = frame->dataset();
        // Without a pending edit in the dataset there is nothing to store.
        if (!lines || lines->state() != quill::Dataset::State::Edit)
            return;
        const bool master = column >= 0 && column < frame->Model->columnCount() &&
                            frame->Model->column(column).spec.name == kLineMaster;
        quill::errors::guard([&] {
            // Posting comes first, so that the values read below include the cell just edited.
            lines->post();
            QVariantList values;
            if (master) {
                // The whole line, as its card saves it: one value per column, by position.
                for (const quill::ui::GridColumn &c : frame->Model->columns())
                    values.append(lines->hasField(c.spec.name) ? lines->value(c.spec.name) : QVariant());
                frame->Query->ExecProc(lineProc, values);
                return;
            }
            for (const QString &f : fields)
                values.append(lines->value(f));
            frame->Query->ExecProc(proc, values);
        });
        // Stands outside the guard so that it also runs after a refused save: the list then shows
        // what is stored and not the rejected input.
        frame->actRefresh->trigger();
    });
}

// Completes an edit still open in the order's row, so that the bulk operations read the values the
// user has just entered.
void TOrdersCardFM::postOrderRow()
{
    if (DS && DS->state() == quill::Dataset::State::Edit)
        DS->post();
}

bool TOrdersCardFM::mayChangeServiceLines() const
{
    if (frmOrdServ->editRight())
        return true;
    quill::errors::showError(
        QStringLiteral("Нет права изменять «Услуги и работы» заказа: нужно право «Изменение»"));
    return false;
}

void TOrdersCardFM::btnDiscountClick()
{
    if (!mayChangeServiceLines())
        return;
    if (!quill::ui::askOkCancel(this, kConfirm,
                                QStringLiteral("Обновить значение скидки на всех позициях в данном заказе?")))
        return;
    postOrderRow();
    // Takes the discount from the card's row, even if the order itself has not been saved with it
    // yet, and covers the service lines alone.
    frmOrdServ->Query->ExecProc(QStringLiteral("spOrdServUpdDiscount"), {OrderID(), DS->value(u"DISCOUNT")});
    frmOrdServ->actRefresh->trigger();
}

void TOrdersCardFM::btnMasterClick()
{
    if (!mayChangeServiceLines())
        return;
    if (!quill::ui::askOkCancel(this, kConfirm,
                                QStringLiteral("Обновить мастера на всех позициях в данном заказе?")))
        return;
    if (lcbMaster->keyValue().isNull()) {
        quill::errors::showError(QStringLiteral("Мастер не выбран: выберите его в поле «Мастер»"));
        return;
    }
    postOrderRow();
    frmOrdServ->Query->ExecProc(QStringLiteral("spOrdServUpdEmployee"), {OrderID(), lcbMaster->keyValue()});
    frmOrdServ->actRefresh->trigger();
}

// Stamps the moment at which the user picks a state, not the moment of saving.
void TOrdersCardFM::StateChanged()
{
    if (DS && DS->isOpen() && !DS->eof())
        DS->setValue(u"STATUS_DATE", QDateTime::currentDateTime());
}

void TOrdersCardFM::CustomerButtonClick()
{
    TCustDialogFM picker;
    if (!picker.Execute() || !DS || !DS->isOpen() || DS->eof())
        return;
    // This dataset belongs to the picker's frame, so its current row is read while the picker
    // still exists.
    quill::Dataset *customers = picker.frmCust->dataset();
    DS->edit();
    // The guard ends before post(), so the edit begun above is completed even when one of the
    // assignments fails.
    quill::errors::guard([&] {
        DS->setValue(u"SYS_IDCUST", picker.ID);
        DS->setValue(u"DLG_IDCUST", customers->value(u"CUSTNAME"));
        DS->setValue(u"ADDRESS", customers->value(u"ADDRESS"));
        DS->setValue(u"MOBI_PHONE", customers->value(u"MOBI_PHONE"));
    });
    DS->post();
    quill::errors::guard([&] { ownVehicles(picker.ID, true); });
}

// Loads the plates of the customer's vehicles as suggestions for the plate field. With offer set
// it also proposes one, provided the order has neither a vehicle nor a plate yet.
void TOrdersCardFM::ownVehicles(int customerId, bool offer)
{
    if (!m_plates || !DataDM || !DataDM->isConnected())
        return;
    QStringList plates;
    if (customerId > 0)
        for (const QVariantList &r : DataDM->pFIBDatabaseMain.query(
                 QStringLiteral("select REG from spCustAutoOpen(?) where REG is not null"), {customerId}))
            plates.append(r.value(0).toString());
    // Also done with an empty list when there is no customer, so that the plates of the previous
    // one are no longer suggested.
    static_cast<QStringListModel *>(m_plates->model())->setStringList(plates);
    const bool hasVehicle = DS->value(u"SYS_IDAUTO").toInt() != 0 || !isBlank(DS->value(u"REG"));
    if (!offer || hasVehicle || plates.isEmpty())
        return;
    // A single vehicle leaves nothing to choose: its plate is entered at once and PlateChanged
    // fills in the rest.
    if (plates.size() == 1) {
        DS->setValue(u"REG", plates.first());
        PlateChanged();
        return;
    }
    if (auto *plate = editorIn<QLineEdit>(m_ui->REG)) {
        plate->setFocus();
        // An empty prefix matches every plate, so the popup lists them all before anything is
        // typed.
        m_plates->setCompletionPrefix(QString());
        m_plates->complete();
    }
}

// One filled field out of kKeyFields is enough. Fields the dataset lacks are passed over, and text
// of spaces does not count. False keeps actOKExecute from saving.
bool TOrdersCardFM::HasKeyValue() const
{
    if (!DS || !DS->isOpen() || DS->eof())
        return false;
    for (const char16_t *field : kKeyFields) {
        if (!DS->hasField(field))
            continue;
        const QVariant v = DS->value(field);
        if (!v.isNull() && !v.toString().trimmed().isEmpty())
            return true;
    }
    return false;
}

void TOrdersCardFM::actOKExecute()
{
    // The checks belong to a save alone; closing the card with any other result goes straight to
    // the base class.
    if (ModalResult() == mrOk || NotClose) {
        // What leaving the plate and the lookups does, for a save while one has the focus.
        const bool settled = quill::errors::guard([this] { PlateChanged(); }) && mark.settle() &&
                             model.settle() && type.settle() && year.settle();
        // The order matters: the settled fields come first because the checks read the row they
        // fill, and settleStateChange comes last because it may set session variables that have to
        // be followed by the save.
        if (!settled || !HasKeyValue() || !confirmMileage() || !settleStateChange()) {
            // Resets the result so that the card stays open with the user's input.
            SetModalResult(mrNone);
            return;
        }
    }
    // What settleStateChange told the database holds for this save alone.
    struct ClearContext
    {
        // A destructor does the clearing so that it also happens when the base class's save
        // throws. A variable left set would still apply to the next save on this connection.
        ~ClearContext()
        {
            quill::errors::guard([] {
                setSaveContext(kRoleContext, QVariant());
                setSaveContext(kDebtContext, QVariant());
            });
        }
    } clear;
    TComplexFM::actOKExecute();
}

void TOrdersCardFM::CreateDataArray()
{
    TComplexFM::CreateDataArray();
    // A closed order's flag goes back as stored (its box is disabled; NULL stays NULL).
    const qsizetype index = DataFields.indexOf(QStringLiteral("RETURNZP"));
    // The box is no field the base class reads, so its state is written over the collected value
    // as 1 or 0. The index is negative when the procedure has no such parameter.
    if (index >= 0 && !m_closed)
        DataArray[index] = cbPartsReturn->isChecked() ? 1 : 0;
}
