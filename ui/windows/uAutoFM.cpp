/*
 * Builds the vehicle directory window: a filter over the vehicle list, and below it four small
 * reference lists driven by one table. The constructor creates the widgets and fills the four
 * frame pointers, FormCreate then gives those frames their procedures and cards, and FormShow
 * reads them, so the calls have to come in that order. Saving a vehicle card passes through a
 * check for another vehicle with the same plate or VIN, which can close the card and open the
 * other one. That path and OpenRecord share openRecordLater, which calls back clearFilter when the
 * list does not show the wanted vehicle.
 */
#include "uAutoFM.h"

#include "Editors.h"
#include "Icons.h"
#include "Questions.h"
#include "RecordTwins.h"
#include "SharedData.h"
#include "uAutoHistoryFM.h"
#include "uDataDM.h"
#include "uDictForm.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"
#include "uMergeFM.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// One small list: its frame name, dataset, family stem, title and texts.
struct Reference
{
    // A pointer to member lets the table be constant and shared by every window: the constructor
    // stores the new frame through it, and FormCreate and FormShow reach the same frame through it
    // later.
    TGridFrame *TAutoFM::*frame;
    const char *name;
    const char *dataset;
    // Used as the frame's ProcName and, with "Edit" added, as the card's procedure. It cannot be
    // derived from the dataset name: spModelOpen goes with spMod.
    const char *stem;
    const char *title;
    const char *addCaption;
    const char *editCaption;
    const char *delCaption;
};

// The row order is also the order of the lists from left to right and the order in which FormShow
// reads them. The captions are Cyrillic and are converted with fromUtf8, the names with
// fromLatin1.
const Reference kReferences[] = {
    {&TAutoFM::frmMark, "frmMark", "spMarkOpen", "spMark", "Марка авто", "Новая марка", "Редактировать марку",
     "Вы уверены, что хотите удалить выбранную марку?"},
    {&TAutoFM::frmModel, "frmModel", "spModelOpen", "spMod", "Модель авто", "Новая модель",
     "Редактировать модель", "Вы уверены, что хотите удалить выбранную модель?"},
    {&TAutoFM::frmAType, "frmAType", "spATypeOpen", "spAType", "Тип авто", "Новый тип авто",
     "Редактировать тип авто", "Вы уверены, что хотите удалить выбранный тип авто?"},
    {&TAutoFM::frmAYear, "frmAYear", "spAYearOpen", "spYear", "Год выпуска", "Новый год выпуска",
     "Редактировать год выпуска", "Вы уверены, что хотите удалить выбранный год выпуска?"},
};

// Creates a lookup editor for the filter. Without DataDM the combo still exists, with no source
// set, so the code that uses the editors needs no null checks.
quill::ui::LookupCombo *lookup(QWidget *parent, const char *name, const char *dataSource, const char *field)
{
    auto *combo = new quill::ui::LookupCombo(parent);
    combo->setObjectName(QString::fromLatin1(name));
    if (DataDM)
        combo->setLookup(quill::ui::lookupSource(QString::fromLatin1(dataSource)),
                         QString::fromLatin1(field));
    return combo;
}

QLineEdit *line(QWidget *parent, const char *name)
{
    auto *editor = new QLineEdit(parent);
    editor->setObjectName(QString::fromLatin1(name));
    return editor;
}

// The vehicle card: before it saves a plate or a VIN that another vehicle has (spAutoTwin,
// by their normal forms), it shows both and asks "Открыть его?": "Да" closes the card without
// storing it and opens the other vehicle's card, "Нет" returns to the card. The database
// refuses a plate another vehicle has all the same (AUTO_REG_TAKEN).
class TAutoCardFM : public TDictFM
{
public:
    TAutoCardFM(quill::ui::GridView *view, const QString &editProc, const QString &frameName, TAutoFM *window)
        : TDictFM(view, editProc, frameName), m_window(window)
    {
    }

    // Puts the twin check in front of the inherited save. It runs just when the card is about to
    // store, which is an OK result or NotClose set, and the card is not read-only; otherwise the
    // base handles the action straight away.
    void actOKExecute() override
    {
        // When mayStore returns false it has already set ModalResult, so returning here without
        // calling the base is what keeps the record from being stored.
        if ((ModalResult() == mrOk || NotClose) && !ReadOnly() && !mayStore())
            return;
        TDictFM::actOKExecute();
    }

private:
    // False when the card is not to be stored: it stays (mrNone) or gives way to the other.
    bool mayStore()
    {
        // With no open current row there is nothing to compare, and the decision is left to the
        // base class.
        if (!Dataset || !Dataset->isOpen() || Dataset->eof())
            return true;
        QVariantList twin;
        // A query that fails counts as a refusal: the card stays open with what was typed, rather
        // than being stored without the check.
        if (!quill::errors::guard([&] {
                twin = DataDM->pFIBDatabaseMain.executeProcedure(
                    QStringLiteral("spAutoTwin"),
                    {Dataset->value(u"ID"), Dataset->value(u"REG"), Dataset->value(u"VIN")});
            })) {
            SetModalResult(mrNone);
            return false;
        }
        // A null first column means no twin. An empty result ends here too, because value(0) of an
        // empty list is an invalid QVariant, which is null.
        if (twin.value(0).isNull())
            return true;
        const QString own = quill::ui::cardText(
            this, {"REG", "IDMARK_LKP_MARK_F_MARKNAME", "IDMODEL_LKP_MODEL_F_MODNAME", "VIN"});
        // Both texts go into one arg call, which fills the places in a single pass, so a "%2"
        // inside the first text would not be taken for a place.
        if (!quill::ui::askChoice(
                this, QStringLiteral("Подтверждение"),
                QStringLiteral("Такой автомобиль уже есть: %1.\nВ карточке: %2.\nОткрыть его?")
                    .arg(twin.value(1).toString(), own),
                QStringLiteral("Да"), QStringLiteral("Нет"))) {
            SetModalResult(mrNone);
            return false;
        }
        // The user chose the other vehicle, so pending edits of this one are dropped before the
        // card closes.
        if (Dataset->state() == quill::Dataset::State::Edit)
            Dataset->cancel();
        // Closes the card as cancelled; the false returned below keeps actOKExecute from going on
        // to the base save.
        SetModalResult(mrCancel);
        // The callback runs after this card has been freed, so it captures a copy of the window
        // pointer and not the card itself.
        if (m_window)
            quill::ui::openRecordLater(m_window->frmAuto, twin.value(0).toInt(), [window = m_window] {
                // The window can be destroyed between the answer and the callback; the QPointer is
                // null then and nothing is cleared.
                if (window)
                    window->clearFilter();
            });
        return false;
    }

    // Becomes null by itself when the window is destroyed, which the callback in mayStore relies
    // on.
    QPointer<TAutoFM> m_window;
};

} // namespace

// The base class is constructed before the members, so filterBox() and frame() can already be used
// to initialise gbFilter and frmAuto. The body uses gbFilter without a null check, so filterBox
// has to stay true in the specification.
TAutoFM::TAutoFM(TChildHost *AMainFormHandle)
    : ListWindow(AMainFormHandle,
                 {.formName = QStringLiteral("AutoFM"),
                  .frameName = QStringLiteral("frmAuto"),
                  .dataset = QStringLiteral("spAutoOpen"),
                  .procName = QStringLiteral("spAuto"),
                  .gridTitle = QStringLiteral("Справочник автомобилей"),
                  .addCaption = QStringLiteral("Новый автомобиль"),
                  .editCaption = QStringLiteral("Редактировать автомобиль"),
                  .delCaption = QStringLiteral("Вы уверены, что хотите удалить выбранный автомобиль?"),
                  .card = quill::ui::ListWindowSpec::Card::Designed,
                  .editProc = QStringLiteral("spAutoEdit"),
                  .designedCard =
                      [this](quill::ui::GridView *view, const QString &editProc, const QString &frameName) {
                          return new TAutoCardFM(view, editProc, frameName, this);
                      },
                  .filterBox = true}),
      gbFilter(filterBox()), frmAuto(frame())
{
    gbFilter->setTitle(QStringLiteral("Фильтр"));
    auto *columns = new QHBoxLayout(gbFilter);
    auto *left = new QFormLayout;
    auto *middle = new QFormLayout;
    auto *right = new QFormLayout;
    columns->addLayout(left, 1);
    columns->addLayout(middle, 1);
    columns->addLayout(right, 1);
    edReg = line(gbFilter, "edReg");
    lcbMark = lookup(gbFilter, "lcbMark", "dsMarkOpen", "MARKNAME");
    lcbModel = lookup(gbFilter, "lcbModel", "dsModelOpen", "MODNAME");
    lcbType = lookup(gbFilter, "lcbType", "dsATypeOpen", "ATYPENAME");
    lcbYear = lookup(gbFilter, "lcbYear", "dsAYearOpen", "AYEARNAME");
    edVIN = line(gbFilter, "edVIN");
    edDrive = line(gbFilter, "edDrive");
    edColName = line(gbFilter, "edColName");
    cbDel = new QCheckBox(QStringLiteral("Удаленные"), gbFilter);
    cbDel->setObjectName(QStringLiteral("cbDel"));
    left->addRow(QStringLiteral("Госномер"), edReg);
    left->addRow(QStringLiteral("Марка"), lcbMark);
    left->addRow(QStringLiteral("Модель"), lcbModel);
    middle->addRow(QStringLiteral("Тип авто"), lcbType);
    middle->addRow(QStringLiteral("Год выпуска"), lcbYear);
    middle->addRow(QStringLiteral("VIN"), edVIN);
    right->addRow(QStringLiteral("Двигатель"), edDrive);
    right->addRow(QStringLiteral("Цвет"), edColName);
    right->addRow(QString(), cbDel);

    using quill::ui::filter::Pass;
    // Ties each filter editor to a query parameter and to the way its value is passed. F_MODNAME
    // takes a key although it sounds like a text, because AUTO.MODNAME holds the model's ID. An
    // editor added here belongs in clearFilter as well, or it could go on hiding a record that is
    // to be opened.
    setFilters({
        {lcbType, QStringLiteral("F_TYPE"), Pass::LookupKey},
        {lcbModel, QStringLiteral("F_MODNAME"), Pass::LookupKey},
        {lcbMark, QStringLiteral("F_MARK"), Pass::LookupKey},
        {lcbYear, QStringLiteral("F_YEAR"), Pass::LookupKey},
        {edReg, QStringLiteral("F_REG"), Pass::Contains},
        {edVIN, QStringLiteral("F_VIN"), Pass::Contains},
        {edDrive, QStringLiteral("F_DRIVE"), Pass::Contains},
        {edColName, QStringLiteral("F_COLNAME"), Pass::Contains},
        {cbDel, QStringLiteral("F_DEL"), Pass::Check},
    });

    miShowOrders = new QAction(QStringLiteral("Показать заказы по данному автомобилю"), this);
    miShowOrders->setObjectName(QStringLiteral("miShowOrders"));
    frmAuto->pmMain->addAction(miShowOrders);
    connect(miShowOrders, &QAction::triggered, this, &TAutoFM::miShowOrdersClick);
    actMerge = addMergeCommand(frmAuto, TMergeFM::Kind::Vehicles);

    actHistory = new QAction(quill::ui::icon(quill::ui::IconId::History), QStringLiteral("История"), this);
    actHistory->setObjectName(QStringLiteral("actHistory"));
    actHistory->setToolTip(QStringLiteral("История обслуживания автомобиля (Ctrl+H)"));
    actHistory->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    actHistory->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A WidgetWithChildrenShortcut works while the focus is inside a widget that owns the action.
    // Adding the action to the frame is therefore what makes Ctrl+H work in the list; the menu and
    // the button alone would not.
    frmAuto->addAction(actHistory);
    // The guard keeps an exception from the history window from passing out through Qt's signal
    // delivery.
    connect(actHistory, &QAction::triggered, this,
            [this] { quill::errors::guard([this] { actHistoryExecute(); }); });
    frmAuto->pmMain->addAction(actHistory);
    btnHistory = new FrameButton(frmAuto->sToolBar1);
    btnHistory->setObjectName(QStringLiteral("btnHistory"));
    btnHistory->bindAction(actHistory);
    frmAuto->sToolBar1->addWidget(btnHistory);

    // The vehicles over the small lists, parted by a splitter.
    auto *layout = qobject_cast<QVBoxLayout *>(pnlMain->layout());
    Splitter = new QSplitter(Qt::Vertical, pnlMain);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    // The frame already sits in the base window's layout. It is taken out first and then given to
    // the splitter, which becomes its parent.
    layout->removeWidget(frmAuto);
    Splitter->addWidget(frmAuto);
    gbReferences = new QGroupBox(QStringLiteral("Справочники"), Splitter);
    gbReferences->setObjectName(QStringLiteral("gbReferences"));
    gbReferences->resize(gbReferences->width(), 308);
    auto *row = new QHBoxLayout(gbReferences);
    for (const Reference &r : kReferences) {
        auto *f = new TGridFrame(gbReferences);
        f->setObjectName(QString::fromLatin1(r.name));
        f->gbGrid->setTitle(QString::fromUtf8(r.title));
        if (DataDM)
            f->setDataset(quill::ui::sharedDataset(QString::fromLatin1(r.dataset)));
        // Just the years list stretches; the other three get a fixed width in resizeEvent, so
        // years takes what they leave.
        row->addWidget(f, r.frame == &TAutoFM::frmAYear ? 1 : 0);
        this->*r.frame = f;
    }
    Splitter->addWidget(gbReferences);
    // Extra height goes to the vehicle list, since the reference group keeps the default stretch
    // of 0.
    Splitter->setStretchFactor(0, 1);
    // The sizes add up to the window height set below, 441 + 308 = 749; the splitter scales them
    // to the height it really gets.
    Splitter->setSizes({441, 308});
    layout->addWidget(Splitter, 1);
    // Comes last because resizeEvent uses three of the reference frames without a null check, and
    // they exist only after the loop above.
    resize(1184, 749);
}

void TAutoFM::FormCreate()
{
    ListWindow::FormCreate();
    for (const Reference &r : kReferences) {
        TGridFrame *f = this->*r.frame;
        f->ProcName = QString::fromLatin1(r.stem);
        f->AddCaption = QString::fromUtf8(r.addCaption);
        f->EditCaption = QString::fromUtf8(r.editCaption);
        f->DelCaption = QString::fromUtf8(r.delCaption);
        // For models the stem "spMod" gives "spModEdit".
        const QString editProc = QString::fromLatin1(r.stem) + QStringLiteral("Edit");
        // The frame pointer and the procedure name are captured by value because the loop's locals
        // are gone when the card is created. The callback is kept in the frame it points to.
        f->CreateDictFM = [f, editProc] { f->DictFM = new TDictFM(f->GridView, editProc, f->objectName()); };
    }
}

void TAutoFM::FormShow()
{
    for (const Reference &r : kReferences)
        (this->*r.frame)->actRefresh->trigger();
    ListWindow::FormShow();
}

void TAutoFM::resizeEvent(QResizeEvent *event)
{
    ListWindow::resizeEvent(event);
    // At the initial width of 1184 this is 296, so makes, models and types take 888 together and
    // years gets the rest, less margins and spacing.
    const int quarter = width() / 4;
    for (TGridFrame *f : {frmMark, frmModel, frmAType})
        f->setFixedWidth(quarter);
}

void TAutoFM::miShowOrdersClick()
{
    quill::Dataset *vehicles = frmAuto->dataset();
    // Nothing happens without a main window to show the orders or without a current vehicle to
    // take the plate from.
    if (!MainFormHandle || !vehicles || vehicles->eof())
        return;
    TFilterOrder filter; // every field empty; deUp stays null: no lower bound
    filter.deTo = QDateTime::currentDateTime();
    // Orders are picked by the text of the plate, not by the vehicle's ID.
    filter.Reg = vehicles->value(u"REG").toString();
    MainFormHandle->WMShowOrderAuto(filter);
}

// Takes the same route as the answer "Да" in the card's twin question, so the filter is cleared
// only if the list does not show the vehicle.
void TAutoFM::OpenRecord(int id)
{
    quill::ui::openRecordLater(frmAuto, id, [this] { clearFilter(); });
}

void TAutoFM::actHistoryExecute()
{
    quill::Dataset *vehicles = frmAuto->dataset();
    if (!vehicles || !vehicles->isOpen() || vehicles->eof())
        return;
    // The dialog lives on the stack and is destroyed on return. It receives the ID by value, so it
    // does not depend on the vehicle list's cursor.
    TAutoHistoryFM history(vehicles->value(u"ID").toInt(), this);
    history.Execute();
}

// Resets the same nine editors that the constructor passes to setFilters. It does not read the
// list itself: openRecordLater does that after calling it.
void TAutoFM::clearFilter()
{
    for (QLineEdit *editor : {edReg, edVIN, edDrive, edColName})
        editor->clear();
    // A null key means no choice in the lookup.
    for (quill::ui::LookupCombo *combo : {lcbMark, lcbModel, lcbType, lcbYear})
        combo->setKeyValue(QVariant());
    cbDel->setChecked(false);
}
