/*
 * Runs a list pane: a tool bar, grid, footer and context menu over one dataset, with refresh, add,
 * edit, delete, open and export commands. Actions made by makeAction go through execute, which
 * registers the frame for rights and then runs the action's handler under the error guard.
 * CheckStateAction turns the role's right into enabled actions and in-place editing, and refresh
 * calls it before touching the dataset. Add and edit get a card from prepareCard, run it modally
 * and then refresh the list. A grid on the screen loads in two parts: the first rows at once, the
 * rest after its paint.
 */
#include "uGridFrame.h"

#include "Dataset.h"
#include "DbError.h"
#include "FbQuery.h"
#include "GridFooter.h"
#include "GridModel.h"
#include "GridView.h"
#include "Icons.h"
#include "ModelExport.h"
#include "Questions.h"
#include "Rights.h"
#include "Settings.h"
#include "Workbook.h"
#include "uBaseForm.h"
#include "uBaseSingleForm.h"
#include "uCustomDictFM.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdlib>
#include <cxxabi.h>
#include <optional>
#include <typeinfo>

using quill::ui::IconId;

namespace {

const QString kDefaultDelQuestion = QStringLiteral("Вы уверены, что хотите удалить выбранную строку?");
const QString kDeleteError = QStringLiteral("Ошибка при удалении.\r\nТекст ошибки:\r\n");
const QString kRefreshError = QStringLiteral("Не удалось обновить таблицу\r\nПричина: ");
const QString kEmptyText = QStringLiteral("Нет данных");
const QString kNoViewText = QStringLiteral("Просмотр этого списка для вашей роли запрещён");

// A list that could not be refreshed, or not fetched to its end: the one message of both.
void showRefreshFailure(const QString &reason)
{
    quill::errors::show(quill::errors::Severity::Error, kRefreshError + reason,
                        QStringLiteral("Ошибка обновления"));
}

TGridFrame::UrlOpener &urlOpener()
{
    // One opener shared by all frames, created on first use. While it is empty, openUrl hands
    // addresses to the desktop.
    static TGridFrame::UrlOpener opener;
    return opener;
}

QString demangled(const char *name)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence free below. When it fails the raw name
    // is returned, and freeing a null pointer does nothing.
    char *d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString out = QString::fromLatin1(status == 0 && d ? d : name);
    std::free(d);
    return out;
}

// "Ошибка при удалении." with the class name and message of the exception being handled;
// an engine's refusal as userText gives it under engineLead, when one is given. Called only
// while an exception is handled (it rethrows it to tell kinds apart).
QString deleteErrorText(const QString &engineLead = {})
{
    try {
        throw;
    } catch (const quill::DbError &e) {
        // Only an engine refusal with a lead given gets the user's wording; other database errors,
        // and engine errors without a lead, take the general text with the class name.
        if (!engineLead.isEmpty() && e.kind() == quill::DbError::Kind::Engine)
            return quill::errors::userText(e, engineLead);
        return kDeleteError + quill::ui::exceptionDescription();
    } catch (...) {
        return kDeleteError + quill::ui::exceptionDescription();
    }
}

} // namespace

// Must be called from within a handler: the bare throw rethrows the current exception so that the
// catch clauses can sort it, and with none being handled it would terminate the program.
QString quill::ui::exceptionDescription()
{
    try {
        throw;
    } catch (const quill::Error &e) {
        // The program's own failures: their class and their text as the user may read it.
        return demangled(typeid(e).name()) + u' ' + e.message();
    } catch (const std::exception &e) {
        // The exception is caught by reference, so typeid names its actual derived class rather
        // than std::exception.
        return demangled(typeid(e).name()) + u' ' + QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown");
    }
}

// ---- FrameButton

FrameButton::FrameButton(QWidget *parent) : QToolButton(parent)
{
    setFixedSize(40, 40);
    setIconSize(QSize(28, 28));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoRaise(true);
    // OnClick takes the place of the bound action: when it is set, a click does not trigger the
    // action.
    connect(this, &QToolButton::clicked, this, [this] {
        if (OnClick)
            OnClick();
        else if (m_action)
            m_action->trigger();
    });
}

// Makes the button follow the action's icon, texts, enabled state and visibility. A click reaches
// the action through m_action, so the action's own handling of the disabled state still applies.
void FrameButton::bindAction(QAction *action)
{
    m_action = action;
    auto mirror = [this] {
        setIcon(m_action->icon());
        setToolTip(m_action->toolTip());
        setAccessibleName(m_action->text());
        setEnabled(m_action->isEnabled());
        // A tool bar shows or hides its widgets through their own entries only.
        if (auto *bar = qobject_cast<QToolBar *>(parentWidget()))
            for (QAction *entry : bar->actions())
                if (bar->widgetForAction(entry) == this) {
                    entry->setVisible(m_action->isVisible());
                    return;
                }
        // Reached when no tool bar entry holds the button yet, as in the frame's constructor,
        // where bindAction runs before addWidget.
        setVisible(m_action->isVisible());
    };
    // The changed signal reports later changes only, so the present state is copied once here.
    mirror();
    connect(action, &QAction::changed, this, mirror);
}

// ---- TGridFrame

TGridFrame::TGridFrame(QWidget *AOwner) : QFrame(AOwner)
{
    setObjectName(QStringLiteral("GridFrame"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    gbGrid = new QGroupBox(this);
    gbGrid->setObjectName(QStringLiteral("gbGrid"));
    outer->addWidget(gbGrid);
    auto *inner = new QVBoxLayout(gbGrid);
    inner->setContentsMargins(4, 4, 4, 4);
    inner->setSpacing(2);

    // The actions come before the tool bar because its buttons are bound to them as they are made.
    actAdd = makeAction("actAdd", QStringLiteral("Добавить"), int(IconId::Add));
    actEdit = makeAction("actEdit", QStringLiteral("Изменить"), int(IconId::Edit));
    actDel = makeAction("actDel", QStringLiteral("Удалить"), int(IconId::Delete));
    actRefresh = makeAction("actRefresh", QStringLiteral("Обновить"), int(IconId::Refresh));
    // No handler is registered for this one here; until one is, triggering it runs alGridExecute
    // and nothing more.
    actDblClick = makeAction("actDblClick", QStringLiteral("Выбрать"), int(IconId::Choose));
    setExecuteHandler(actAdd, [this] { add(); });
    setExecuteHandler(actEdit, [this] { edit(); });
    setExecuteHandler(actDel, [this] { del(); });
    setExecuteHandler(actRefresh, [this] { refresh(); });
    // A save refused because another workstation changed the row: the list on top shows what
    // is stored now (one under an open card refreshes when the card closes).
    connect(&quill::errors::recordConflicts(), &quill::errors::RecordConflicts::happened, this, [this] {
        const QWidget *modal = QApplication::activeModalWidget();
        if (isVisible() && (!modal || modal == window()))
            quill::errors::guard([this] { refresh(); });
    });

    // A change of user applies the new role's rights at once, before the new user can act.
    connect(&quill::ui::rights::announcer(), &quill::ui::rights::Announcer::userChanged, this,
            &TGridFrame::userChanged);

    sToolBar1 = new QToolBar(gbGrid);
    sToolBar1->setObjectName(QStringLiteral("sToolBar1"));
    sToolBar1->setIconSize(QSize(28, 28));
    sToolBar1->setMovable(false);
    int n = 1;
    for (auto [button, action] : {std::pair{&ToolButton1, actRefresh}, std::pair{&ToolButton2, actAdd},
                                  std::pair{&ToolButton3, actEdit}, std::pair{&ToolButton4, actDel}}) {
        *button = new FrameButton(sToolBar1);
        (*button)->setObjectName(QStringLiteral("ToolButton%1").arg(n++));
        (*button)->bindAction(action);
        sToolBar1->addWidget(*button);
    }
    inner->addWidget(sToolBar1);

    Model = new quill::ui::GridModel(this);
    Model->setObjectName(QStringLiteral("DS"));
    GridView = new quill::ui::GridView(gbGrid);
    GridView->setGridModel(Model);
    inner->addWidget(GridView, 1);
    Footer = new quill::ui::GridFooter(GridView, gbGrid);
    inner->addWidget(Footer);

    pmMain = new QMenu(this);
    pmMain->setObjectName(QStringLiteral("pmMain"));
    miExcelExport = pmMain->addAction(quill::ui::icon(IconId::Export), QStringLiteral("Экспорт в Excel"));
    miExcelExport->setObjectName(QStringLiteral("miExcelExport"));
    connect(miExcelExport, &QAction::triggered, this, &TGridFrame::miExcelExportClick);
    GridView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GridView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmMain->popup(GridView->viewport()->mapToGlobal(pos)); });
    connect(GridView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!editsInPlace(index)) // an editable cell is edited by the view itself
            GridViewDblClick();
    });
    // After the edit has run its course (the delegate's commit, the editor closed).
    connect(Model, &quill::ui::GridModel::cellEdited, this, &TGridFrame::cellEdited, Qt::QueuedConnection);
    // Both objects are watched because keys arrive at the view, while paint and resize events
    // arrive at its viewport.
    GridView->installEventFilter(this);
    GridView->viewport()->installEventFilter(this);
    m_paintWait = new QTimer(this);
    m_paintWait->setSingleShot(true);
    m_paintWait->setInterval(kPaintWaitMs);
    connect(m_paintWait, &QTimer::timeout, this, &TGridFrame::startFetchAfterPaint);
    connect(Model, &quill::ui::GridModel::fetchFailed, this,
            [](const QString &message) { showRefreshFailure(message); });

    Query = new FbQuery(this);
    Query->setObjectName(QStringLiteral("Query"));
}

TGridFrame::~TGridFrame()
{
    freeCard();
}

QAction *TGridFrame::makeAction(const char *name, const QString &caption, int iconId)
{
    auto *a = new QAction(quill::ui::icon(IconId(iconId)), caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(caption);
    connect(a, &QAction::triggered, this, [this, a] { execute(a); });
    return a;
}

// An action has one handler: registering again replaces the former one, which lets a descendant
// change what a command does without touching the action or its button.
void TGridFrame::setExecuteHandler(QAction *action, std::function<void()> handler)
{
    m_handlers.insert(action, std::move(handler));
}

void TGridFrame::execute(QAction *action)
{
    // Registration and handler share one guard, so a failure in alGridExecute also keeps the
    // command from running. An action without a handler yields an empty function, which is
    // skipped.
    quill::errors::guard([&] {
        alGridExecute(action);
        if (const auto handler = m_handlers.value(action))
            handler();
    });
}

void TGridFrame::setDataset(quill::Dataset *dataset)
{
    Model->setDataset(dataset);
}

quill::Dataset *TGridFrame::dataset() const
{
    return Model->dataset();
}

// Finds the nearest form around the frame, or the enclosing window when no form class comes first.
// The search starts at the parent, so the frame never finds itself, and a frame without a parent
// gets nullptr.
QWidget *TGridFrame::GetParentForm() const
{
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<TfmBase *>(w) || qobject_cast<TfmBaseSingleForm *>(w) || w->isWindow())
            return w;
    }
    return nullptr;
}

// Joins the form's and the frame's object names: a frame "GridFrame" on a form "frmMark" gives
// "frmMark.GridFrame". The key identifies the frame both for rights and for its stored column
// captions, so renaming either object loses touch with both.
QString TGridFrame::RightsKey() const
{
    const QWidget *form = GetParentForm();
    return (form ? form->objectName() : QString()) + u'.' + objectName();
}

void TGridFrame::alGridExecute(QAction *)
{
    // The frame makes itself known under its name (without one, under its key, and an entry it
    // has already keeps its name); once known, its commands write nothing.
    if (GetParentForm())
        quill::ui::rights::registerPlace(RightsKey(), RightsName());
}

QVariant TGridFrame::actionID() const
{
    return quill::ui::rights::placeID(RightsKey());
}

QString TGridFrame::RightsName() const
{
    // A name of blanks counts as none, and the group box title stands in for it.
    const QString name = m_rightsName.trimmed();
    return name.isEmpty() ? gbGrid->title().trimmed() : name;
}

// Applies the role's right to the actions while respecting the owner's own choices. m_rightsOff
// holds the actions this method switched off: only those are ever enabled again here, and an
// action found disabled but not in the set was disabled by its owner and stays so.
void TGridFrame::CheckStateAction()
{
    // Without a form around it or an actions list to ask, the frame keeps the states it has.
    if (!GetParentForm() || !DataDM || !DataDM->dataset(u"spActionsOpen"))
        return;
    const QVariant id = actionID();
    // A card opened for reading lends its frames no more than the view right.
    const auto *card = qobject_cast<const TCustomDictFM *>(GetParentForm());
    const int ceiling = card && card->ReadOnly() ? quill::ui::rights::View : quill::ui::rights::Full;
    // The role's right on this frame, asked once per check and only when something is to be
    // decided; 0 for a frame the actions list does not know.
    std::optional<int> right;
    auto rightAbove = [&](int threshold) {
        if (!right)
            right = std::min(quill::ui::rights::roleRight(id), ceiling);
        return *right > threshold;
    };
    // The right must be above the threshold. A right of 3 allows refresh (3 > 1) and edit (3 > 2),
    // but not add or delete (3 > 3 fails), which need at least 4.
    const std::pair<QAction *, int> thresholds[] = {{actRefresh, 1}, {actAdd, 3}, {actEdit, 2}, {actDel, 3}};
    for (const auto &[action, threshold] : thresholds) {
        const bool byRights = m_rightsOff.contains(action);
        if (!action->isEnabled() && !byRights)
            continue; // the owner's
        const bool allowed = rightAbove(threshold);
        if (allowed == action->isEnabled())
            continue;
        // The set is updated together with the state; an action disabled here without being
        // entered would look like the owner's at the next check and never come back.
        action->setEnabled(allowed);
        if (allowed)
            m_rightsOff.remove(action);
        else
            m_rightsOff.insert(action);
    }
    // In-place editing needs the same right as actEdit but is kept apart from that action's state,
    // so it still works where the owner has disabled or hidden the edit command.
    const bool editRight = rightAbove(2);
    if (editRight != m_editRight) {
        m_editRight = editRight;
        applyInPlaceEdit();
    }
    GridView->EmptyText = viewRight() ? kEmptyText : kNoViewText;
    // The empty text is painted by the view, so a repaint is asked for even when no row has
    // changed.
    GridView->viewport()->update();
}

void TGridFrame::refuseView()
{
    // What another role was shown is no longer on the screen.
    if (quill::Dataset *ds = dataset(); ds && ds->isOpen())
        ds->close();
}

void TGridFrame::userChanged()
{
    quill::errors::guard([this] {
        // Noted before the new role is applied, to compare the two answers. The list is reloaded
        // only when viewing was refused and is now granted; if both roles may view, the loaded
        // rows stay.
        const bool refusedBefore = !viewRight();
        CheckStateAction();
        if (!viewRight())
            refuseView();
        else if (refusedBefore)
            refresh();
    });
}

// True when the role, not the owner, took editing away and there is a current row to show. With a
// right of 2, refresh is allowed (2 > 1) and edit is not (2 > 2 fails), so the row opens for
// reading; an edit action the owner disabled is not in m_rightsOff and does not lead here.
bool TGridFrame::opensCardReadOnly() const
{
    const quill::Dataset *ds = dataset();
    return viewRight() && actRefresh->isEnabled() && m_rightsOff.contains(actEdit) && actEdit->isVisible() &&
           (DictFM || CreateDictFM) && ds && ds->isOpen() && !ds->eof();
}

void TGridFrame::ViewCard()
{
    quill::errors::guard([this] {
        quill::Dataset *ds = dataset();
        if (!ds || !ds->isOpen() || ds->eof())
            return;
        // Edit mode is used although nothing will be saved, because the card is to show an
        // existing row.
        if (!prepareCard(EditCaption.isEmpty() ? gbGrid->title() : EditCaption, true))
            return;
        const CardGuard guard{this};
        DictFM->setWindowTitle(DictFM->windowTitle() + QStringLiteral(" (только просмотр)"));
        DictFM->setReadOnly(true);
        DictFM->Execute();
        // A row still in the Edit state is put back, so nothing the card did to it remains in the
        // list. No refresh follows, unlike after edit.
        if (ds->state() == quill::Dataset::State::Edit)
            ds->cancel();
    });
}

// Names the fields that may be edited in the grid itself. An empty list turns this off and returns
// the grid to selecting whole rows.
void TGridFrame::setInPlaceEdit(const QStringList &fields)
{
    m_inPlaceFields = fields;
    applyInPlaceEdit();
}

bool TGridFrame::inPlaceEditAllowed() const
{
    return !m_inPlaceFields.isEmpty() && m_editRight;
}

void TGridFrame::applyInPlaceEdit()
{
    const bool on = inPlaceEditAllowed();
    Model->setEditableFields(m_inPlaceFields);
    Model->setEditable(on);
    // Selection depends on the field list alone, not on the right: a role that may not edit still
    // selects single cells, but gets no edit triggers.
    GridView->setSelectionBehavior(m_inPlaceFields.isEmpty() ? QAbstractItemView::SelectRows
                                                             : QAbstractItemView::SelectItems);
    GridView->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                       QAbstractItemView::EditKeyPressed
                                 : QAbstractItemView::NoEditTriggers);
}

// Asked before a double click or F2 opens a card, so that the card does not come up over a cell
// the view is about to edit.
bool TGridFrame::editsInPlace(const QModelIndex &index) const
{
    return inPlaceEditAllowed() && index.isValid() && (Model->flags(index) & Qt::ItemIsEditable);
}

// Runs refresh under the guard directly. Unlike triggering actRefresh, this passes neither through
// execute nor through a handler registered in place of the default one. The add, edit and delete
// counterparts below work the same way.
void TGridFrame::actRefreshExecute()
{
    quill::errors::guard([this] { refresh(); });
}

// Closes and reopens the dataset, then restores the current row and the scroll position. Both are
// restored by number, not by ID, so after rows were added or removed above it another record may
// be current. Callers that need a certain record locate it afterwards, as add does.
void TGridFrame::refresh()
{
    CheckStateAction();
    // Comes before the test of the action, so a list the role may not view is closed even though
    // refresh then goes no further.
    if (!viewRight())
        refuseView();
    if (!actRefresh->isEnabled())
        return;
    // The positions are read before the dataset is closed, while they still describe the rows on
    // the screen.
    const int topRow = GridView->verticalScrollBar()->value();
    quill::Dataset *ds = dataset();
    const int recNo = ds && ds->isOpen() ? ds->currentRow() : -1;
    // The rows up to the current one and those on the screen from the top row: the first
    // slice of a shown grid; the model fetches the rest.
    const int needed = std::max(
        recNo, topRow + GridView->height() / std::max(1, GridView->verticalHeader()->defaultSectionSize()));
    if (ds) {
        try {
            if (FillParameters)
                FillParameters(*ds);
            if (ds->isOpen())
                ds->close();
            // A shown grid paints its first screen before the model fetches the rest (a slice
            // taken first held the paint for its whole budget); one that has not painted
            // within kPaintWaitMs (its window covered) has the rest fetched all the same.
            const bool shown = GridView->isVisible();
            Model->holdBackgroundFetch(shown);
            m_fetchAfterPaint = shown;
            if (shown)
                m_paintWait->start();
            else
                m_paintWait->stop();
            // Rows count from 0, so one more than needed is requested. With row 12 current, top
            // row 40, a height of 500 and 25-pixel rows, needed is max(12, 40 + 20) = 60 and 61
            // rows are asked for. A grid not on the screen takes at least kFirstRows.
            ds->open(shown ? needed + 1 : std::max(needed + 1, kFirstRows));
            Model->createColumns();
        } catch (const quill::DbError &e) {
            showRefreshFailure(e.message());
        } catch (const std::exception &e) {
            showRefreshFailure(QString::fromLocal8Bit(e.what()));
        }
    }
    // Has to follow createColumns, as it sets captions and visibility on the columns the model
    // holds by then.
    ReadColumnCaption();
    if (!ds || !ds->isOpen())
        return;
    // The first slice may have come back shorter than asked. With needed at 60 and 50 rows
    // present, 11 more are fetched, so that the row and the scroll position below exist.
    if (needed >= ds->recordCount())
        ds->fetchMore(needed + 1 - ds->recordCount());
    // When the list has shrunk the last row is taken: row 9 of a list that now has 9 rows becomes
    // row 8. An empty list sets none.
    if (recNo >= 0 && ds->recordCount() > 0)
        ds->setCurrentRow(std::min(recNo, ds->recordCount() - 1));
    // Done after the current row is set, so that scrolling caused by that does not remain. The
    // scroll bar limits the value to its own range.
    GridView->verticalScrollBar()->setValue(topRow);
}

// Clearing the pointer makes prepareCard create a new card next time and a repeated call harmless.
void TGridFrame::freeCard()
{
    delete DictFM;
    DictFM = nullptr;
}

// Gets the card ready for Execute: a card already in DictFM is used as it is, otherwise
// CreateDictFM is expected to store one there. Returns false when there is still none, and callers
// then do nothing.
bool TGridFrame::prepareCard(const QString &caption, bool editMode)
{
    if (!DictFM && CreateDictFM)
        CreateDictFM();
    if (!DictFM)
        return false;
    DictFM->setWindowTitle(caption);
    DictFM->SetEditMode(editMode);
    return true;
}

void TGridFrame::actAddExecute()
{
    quill::errors::guard([this] { add(); });
}

// Stores a blank row first and lets the card edit it. ProcName with "Empty" appended creates the
// row and returns its ID as the first value; unless the card is confirmed, ProcName with "Del"
// appended removes it again. The list is refreshed twice: to bring the blank row in, and to show
// the outcome.
void TGridFrame::add()
{
    if (!prepareCard(AddCaption, false))
        return;
    const CardGuard guard{this};

    // A failure here means no ID was obtained, so there is nothing to remove and the method ends.
    if (!quill::errors::guard(
            [this] {
                NewID = DictFM->FIBQuery->ExecProc(ProcName + QStringLiteral("Empty")).value(0).toInt();
            },
            QStringLiteral("Не удалось добавить запись")))
        return;

    // Whatever fails between the blank row and the card's answer is shown, and the blank row
    // goes all the same.
    bool confirmed = false;
    quill::errors::guard(
        [&] {
            // The new row exists only in the database so far; it has to be in the dataset before
            // InitValues runs and locate looks for it.
            actRefresh->trigger();
            if (InitValues)
                InitValues(nullptr);
            // The card saves the current row by position: it must be the new one, never another.
            quill::Dataset *ds = dataset();
            if (!ds || !ds->isOpen() || !ds->locate(u"ID", NewID))
                throw quill::DbError(quill::DbError::Kind::Usage,
                                     QStringLiteral("Новая строка (ID = %1) не найдена в списке").arg(NewID));
            confirmed = DictFM->Execute();
        },
        [] { return deleteErrorText(); });
    // Still false when the card was cancelled and also when anything above threw, so both cases
    // remove the blank row.
    if (!confirmed)
        Query->ExecProc(ProcName + QStringLiteral("Del"), {NewID});
    actRefresh->trigger();
}

void TGridFrame::actEditExecute()
{
    quill::errors::guard([this] { edit(); });
}

void TGridFrame::edit()
{
    quill::Dataset *ds = dataset();
    if (!ds || !ds->isOpen() || ds->eof())
        return; // no row: nothing to edit (a card over no row would save a new one)
    if (!prepareCard(EditCaption, true))
        return;
    const CardGuard guard{this};
    // The answer is not used: a card can save without closing (NotClose), so the list is read
    // again even after a cancel.
    DictFM->Execute();
    // Whatever the card left unsaved in the row is dropped: the list shows what is stored.
    if (ds->state() == quill::Dataset::State::Edit)
        ds->cancel();
    actRefresh->trigger();
}

void TGridFrame::actDelExecute()
{
    quill::errors::guard([this] { del(); });
}

void TGridFrame::del()
{
    quill::Dataset *ds = dataset();
    if (!ds || !ds->isOpen() || ds->eof())
        return;
    // A DelCaption of blanks counts as none and gives the default question.
    const QString question = DelCaption.trimmed().isEmpty() ? kDefaultDelQuestion : DelCaption.trimmed();
    if (!quill::ui::askOkCancel(this, QStringLiteral("Подтверждение"), question))
        return;
    // The engine's refusal as the user reads it; anything else as "Ошибка при удалении.".
    quill::errors::guard(
        [&] {
            const QVariant id = ds->value(u"ID");
            Query->ExecProc(ProcName + QStringLiteral("Del"), {id});
            // Reached only when the delete procedure did not throw. As refresh keeps the row
            // number, the selection lands on the row now in the deleted one's place, or on the new
            // last row.
            actRefresh->trigger();
        },
        [] { return deleteErrorText(QStringLiteral("Не удалось удалить запись")); });
}

// Shows the card in add mode without creating a blank row, and with its OK button hidden. The list
// is refreshed only if the card closes with mrOk all the same.
void TGridFrame::Test(QObject *)
{
    quill::errors::guard([this] {
        if (!prepareCard(AddCaption, false))
            return;
        const CardGuard guard{this};
        DictFM->AdvGlowButton1->hide();
        if (DictFM->Execute())
            actRefresh->trigger();
    });
}

// Tries what the user may do with the row in this order: edit it, read it, choose it. The result
// tells whether something was started; Enter passes the key on to the view when nothing was.
bool TGridFrame::openRow()
{
    if (actEdit->isEnabled() && actEdit->isVisible())
        actEdit->trigger();
    else if (opensCardReadOnly())
        ViewCard();
    else if (actDblClick->isEnabled() && actDblClick->isVisible())
        actDblClick->trigger();
    else
        return false;
    return true;
}

void TGridFrame::GridViewDblClick()
{
    openRow();
}

void TGridFrame::startFetchAfterPaint()
{
    m_paintWait->stop();
    // Either the first paint or the timer gets here first; the cleared flag turns the later call
    // into nothing, so the background fetch starts once per refresh.
    if (!m_fetchAfterPaint)
        return;
    m_fetchAfterPaint = false;
    Model->startBackgroundFetch();
}

bool TGridFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (m_fetchAfterPaint && watched == GridView->viewport()) {
        if (event->type() == QEvent::Resize) {
            // Laid out taller than when it was read: the rows of the whole screen before the
            // first paint.
            quill::Dataset *ds = dataset();
            // The added row covers one cut off at the bottom: 510 pixels at 25 per row give 20 + 1
            // = 21. The lower bound of 1 guards the division against a section size of 0.
            const int screen = GridView->viewport()->height() /
                                   std::max(1, GridView->verticalHeader()->defaultSectionSize()) +
                               1;
            if (ds && ds->isOpen() && !ds->isFetchedAll() && ds->recordCount() < screen)
                quill::errors::guard([&] { ds->fetchMore(screen - ds->recordCount()); });
        } else if (event->type() == QEvent::Paint) {
            startFetchAfterPaint(); // its first slice comes after this paint
        }
    }
    if (watched == GridView && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys with Shift, Ctrl or Alt are left to the view. The keypad flag is ignored, since
        // Enter on the numeric keypad carries it.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return QFrame::eventFilter(watched, event);
        switch (key->key()) {
        case Qt::Key_Insert:
            // Triggering a disabled action does nothing, but the key is consumed all the same, so
            // the view never acts on it. Delete and F5 behave alike.
            actAdd->trigger();
            return true;
        case Qt::Key_Delete:
            actDel->trigger();
            return true;
        case Qt::Key_F2:
            if (editsInPlace(GridView->currentIndex()))
                return QFrame::eventFilter(watched, event); // the view edits the cell
            // Unlike Enter, F2 does not fall back to reading or choosing the row: without an
            // available edit command it is simply consumed.
            if (actEdit->isEnabled() && actEdit->isVisible())
                actEdit->trigger();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return openRow() || QFrame::eventFilter(watched, event);
        case Qt::Key_F5:
            actRefresh->trigger();
            return true;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// Applies the stored captions and the initially hidden columns. A column with no stored caption
// keeps its own, and the model is told only of captions that differ.
void TGridFrame::ReadColumnCaption()
{
    const QHash<QString, QString> stored = quill::ui::settings::readSection(RightsKey());
    // The entry lists field names separated by commas; "ID, NOTE" gives ID and NOTE, as empty
    // parts are dropped and blanks trimmed.
    QStringList startHidden = stored.value(QStringLiteral("Hidden")).split(u',', Qt::SkipEmptyParts);
    for (QString &field : startHidden)
        field = field.trimmed();
    for (int c = 0; c < Model->columnCount(); ++c) {
        const auto &column = Model->column(c);
        const QString value = stored.value(column.spec.name, column.caption);
        if (value != column.caption)
            Model->setCaption(c, value);
        // Only columns added since the last read are hidden. The first read covers all, say 8; at
        // the next refresh none has an index of 8 or more, so a column the user has shown
        // meanwhile stays visible.
        if (c >= m_columnsRead && startHidden.contains(column.spec.name))
            GridView->setUserColumnVisible(c, false);
    }
    m_columnsRead = Model->columnCount();
}

// Stores the captions the model has now, keyed by field name, which is how ReadColumnCaption looks
// them up.
void TGridFrame::WriteColumnCaption(QObject *)
{
    QHash<QString, QString> values;
    for (const auto &column : Model->columns())
        values.insert(column.spec.name, column.caption);
    quill::ui::settings::writeSection(RightsKey(), values);
}

// Replaces the opener for all frames and returns the former one, so that the caller can put it
// back. An empty opener restores the desktop's handling.
TGridFrame::UrlOpener TGridFrame::setUrlOpener(UrlOpener opener)
{
    UrlOpener previous = std::move(urlOpener());
    urlOpener() = std::move(opener);
    return previous;
}

bool TGridFrame::openUrl(const QUrl &url)
{
    return urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
}

void TGridFrame::ExportToFile(const QString &path)
{
    // The grid may hold only its first rows so far; the export needs the whole list.
    Model->fetchAll();
    QList<quill::documents::ExportColumn> columns;
    // Hidden columns are left out, and the columns follow the order visibleColumns gives. Each
    // entry keeps the model's column number, by which the values are found.
    for (int c : GridView->visibleColumns())
        columns.append({c, Model->column(c).caption, Model->column(c).spec.kind});
    quill::documents::exportModel(path, gbGrid->title().trimmed(), *Model, columns);
}

void TGridFrame::miExcelExportClick()
{
    quill::errors::guard([this] {
        QTemporaryFile file(QDir::temp().filePath(QStringLiteral("~XXXXXX.xlsx")));
        // The file must outlive this method, because the program it is handed to reads it later.
        file.setAutoRemove(false);
        if (!file.open())
            throw quill::documents::WorkbookError(
                QStringLiteral("Не удалось создать временный файл в %1").arg(QDir::tempPath()));
        const QString path = file.fileName();
        // Opening served to create the file under a unique name; it is closed before ExportToFile
        // writes to it by path.
        file.close();
        ExportToFile(path);
        const QUrl url = QUrl::fromLocalFile(path);
        // Only when no program took the file does the method go on to offer a lasting copy.
        if (openUrl(url))
            return;
        const QString text =
            QStringLiteral("Таблица выгружена в файл\n%1\nно ни одна программа не открыла его. Этот файл "
                           "лежит во временной папке и может быть удалён. Сохранить его в другом месте?")
                .arg(QDir::toNativeSeparators(path));
        if (!quill::ui::askChoice(this, QStringLiteral("Экспорт в Excel"), text,
                                  QStringLiteral("Сохранить как…"), QStringLiteral("Закрыть")))
            return;
        const QString title = gbGrid->title().trimmed();
        const QString target = quill::ui::chooseSavePath(
            this, QStringLiteral("Сохранить как"),
            QDir::home().filePath((title.isEmpty() ? QStringLiteral("Таблица") : title) +
                                  QStringLiteral(".xlsx")));
        if (target.isEmpty())
            return;
        // QFile::copy refuses to overwrite, so an existing target is removed first; if that fails,
        // the copy fails too and the error below is shown.
        if (QFile::exists(target))
            QFile::remove(target);
        if (!QFile::copy(path, target))
            throw quill::documents::WorkbookError(
                QStringLiteral("Не удалось сохранить файл %1").arg(QDir::toNativeSeparators(target)));
    });
}
