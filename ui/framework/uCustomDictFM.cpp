/*
 * Runs a record card over one dataset row: it has the editors built, checks the input and passes
 * the row to the procedure named in FProcName. Save checks the values, posts the row, collects it
 * into DataArray and executes, stopping at the first failure. Its outcome is left in ExecuteError,
 * and FormCloseQuery reads that text together with the modal result to decide whether the card may
 * close. Descendants supply the editors through CreateControls, and most steps work either from a
 * grid model or, without one, from the dataset's own fields.
 */
#include "uCustomDictFM.h"

#include "Dataset.h"
#include "DbError.h"
#include "Editors.h"
#include "FbQuery.h"
#include "FormLook.h"
#include "GridModel.h"
#include "GridView.h"
#include "InputRules.h"
#include "Questions.h"
#include "uErrorDisplay.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const QString kSaveFailed = QStringLiteral("Не удалось сохранить запись");
const QString kReadOnly = QStringLiteral("Карточка открыта только для просмотра: изменения не сохраняются.");

// An editor the user types, picks or ticks in (not a frame's: frames apply their rights).
bool isCardEditor(const QWidget *w, const QWidget *top)
{
    if (!(qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
          qobject_cast<const QComboBox *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
          qobject_cast<const QTextEdit *>(w) || qobject_cast<const QAbstractButton *>(w) ||
          qobject_cast<const QAbstractItemView *>(w)))
        return false;
    // The climb starts at the widget itself and stops at top, so a grid frame anywhere between
    // them excludes all the editors it holds.
    for (const QWidget *p = w; p && p != top; p = p->parentWidget())
        if (p->inherits("TGridFrame"))
            return false;
    return true;
}

} // namespace

TCustomDictFM::TCustomDictFM(quill::ui::GridView *AGridView, const QString &AProcName,
                             const QString &AParentName)
    : TfmDialog(nullptr), GridView(AGridView), ParentName(AParentName)
{
    // A card opened from a grid edits the dataset behind the grid's model; without a model DS
    // keeps its initial value, and the methods below test for a null dataset.
    if (GridView && GridView->gridModel())
        DS = GridView->gridModel()->dataset();
    Dataset = DS;
    init(AProcName);
}

TCustomDictFM::TCustomDictFM(quill::Dataset *ADS, const QString &AProcName) : TfmDialog(nullptr), DS(ADS)
{
    Dataset = DS;
    init(AProcName);
}

// The part common to both constructors. DS and Dataset are set before it, while the query and the
// action connections are made here.
void TCustomDictFM::init(const QString &AProcName)
{
    setObjectName(QStringLiteral("CustomDictFM"));
    FProcName = AProcName;
    FIBQuery = new FbQuery(this);
    FIBQuery->setObjectName(QStringLiteral("FIBQuery"));
    FIBQuery->OnExecuteError = [this](const quill::DbError &e) { FIBQueryExecuteError(e); };
    connect(actOK, &QAction::triggered, this, [this] { actOKExecute(); });
    connect(actCancel, &QAction::triggered, this, [this] { actCancelExecute(); });
}

TCustomDictFM::~TCustomDictFM() = default;

// Gives nullptr for a card made straight from a dataset; callers then take the fields from the
// dataset.
quill::ui::GridModel *TCustomDictFM::gridModel() const
{
    return GridView ? GridView->gridModel() : nullptr;
}

void TCustomDictFM::SetEditMode(bool Value)
{
    FEditMode = Value;
}

void TCustomDictFM::AfterOpenDataset() {}

void TCustomDictFM::FIBQueryExecuteError(const quill::DbError &E)
{
    // Keeps the raw message; when the failure reaches Save as an exception, Save replaces it with
    // the text shown to the user.
    ExecuteError = E.message();
}

void TCustomDictFM::FormShow()
{
    // Has to come first: the search below finds only editors that already exist and carry a
    // binding.
    CreateControls();
    // A vehicle's model editor offers the models of the make chosen beside it.
    quill::ui::LookupCombo *make = nullptr, *model = nullptr;
    for (auto *combo : pnlMain->findChildren<quill::ui::LookupCombo *>()) {
        const auto *binding = quill::ui::FieldBinding::of(combo);
        if (!binding)
            continue;
        if (binding->field().compare(u"MARK_LKP_MARK_F_MARKNAME", Qt::CaseInsensitive) == 0)
            make = combo;
        else if (binding->field().compare(u"MODEL_LKP_MODEL_F_MODNAME", Qt::CaseInsensitive) == 0)
            model = combo;
    }
    quill::ui::linkModelsToMake(make, model);
    SetEditMode(EditMode());
    AfterOpenDataset();
    // The cursor starts in the first field the user may type into.
    QMetaObject::invokeMethod(this, &TCustomDictFM::focusFirstEditor, Qt::QueuedConnection);
}

void TCustomDictFM::focusFirstEditor()
{
    // The call was queued, so the card may have been closed or hidden in the meantime.
    if (!isVisible())
        return;
    const auto editable = [this](QWidget *w) {
        // Narrower than isCardEditor: buttons, check boxes and item views are editors there, but
        // the cursor should start where the user can type.
        if (!isCardEditor(w, pnlMain) || qobject_cast<QAbstractButton *>(w) ||
            qobject_cast<QAbstractItemView *>(w) || !pnlMain->isAncestorOf(w))
            return false;
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus))
            return false;
        if (auto *line = qobject_cast<QLineEdit *>(w); line && line->isReadOnly())
            return false;
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(w); spin && spin->isReadOnly())
            return false;
        if (auto *text = qobject_cast<QPlainTextEdit *>(w); text && text->isReadOnly())
            return false;
        // The line edit inside an editable combo counts as the combo (which comes first).
        return !(qobject_cast<QLineEdit *>(w) && qobject_cast<QComboBox *>(w->parentWidget()));
    };
    if (QWidget *at = focusWidget(); at && at->isVisible()) {
        // Climbs from the focused widget, because the focus may sit in an inner part of the
        // editor.
        for (QWidget *w = at; w && w != this; w = w->parentWidget())
            if (editable(w))
                return; // the card put it somewhere already
    }
    QWidget *w = this;
    do {
        // The focus chain is a ring through the whole window, so the walk ends when it comes back
        // to the card itself, leaving the focus unchanged if nothing qualifies.
        w = w->nextInFocusChain();
        if (editable(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    } while (w && w != this);
}

void TCustomDictFM::showEvent(QShowEvent *event)
{
    // The base class runs FormShow inside this call, so the generated editors exist by the time
    // applyReadOnly disables them.
    TfmDialog::showEvent(event);
    if (m_readOnly)
        applyReadOnly();
}

void TCustomDictFM::applyReadOnly()
{
    actOK->setEnabled(false);
    AdvGlowButton1->hide();
    // Editors inside a TGridFrame are passed over and keep the state their frame gave them.
    for (QWidget *w : pnlMain->findChildren<QWidget *>())
        if (isCardEditor(w, pnlMain))
            w->setEnabled(false);
}

void TCustomDictFM::actCancelExecute()
{
    SetModalResult(mrCancel);
}

// Fills two lists with matching positions: the values passed to the procedure and the field names,
// which Save uses to turn a parameter's index into a caption.
void TCustomDictFM::CreateDataArray()
{
    DataArray.clear();
    DataFields.clear();
    if (!Dataset)
        return;
    if (quill::ui::GridModel *model = gridModel()) {
        for (const quill::ui::GridColumn &c : model->columns()) {
            const int field = Dataset->fieldIndex(c.spec.name);
            // A column missing from the dataset still takes its place as a null value, so later
            // parameters do not shift. Columns A, B and C with B missing give the values a, null,
            // c and the names A, B, C.
            DataArray.append(field >= 0 ? Dataset->value(field) : QVariant());
            DataFields.append(c.spec.name);
        }
        return;
    }
    for (int field = 0; field < Dataset->fieldCount(); ++field) {
        DataArray.append(Dataset->value(field));
        DataFields.append(Dataset->fields().at(field).name);
    }
}

// Looks for the caption nearest to what the user sees: the field's own label, then a titled group
// box, then the grid column, and at last the field name itself.
QString TCustomDictFM::FieldCaption(const QString &field) const
{
    const QString upper = field.toUpper();
    if (auto *label = findChild<QLabel *>(upper + QStringLiteral("_LBL")); label && !label->text().isEmpty())
        return label->text();
    for (auto *box : findChildren<QGroupBox *>())
        if (box->objectName().compare(upper, Qt::CaseInsensitive) == 0 && !box->title().isEmpty())
            return box->title();
    if (quill::ui::GridModel *model = gridModel()) {
        const int c = model->columnOfField(upper);
        if (c >= 0)
            return model->column(c).caption;
    }
    return field;
}

// Returns the first refusal as text for the user, or an empty string when nothing is refused.
// Single values are checked before ranges, and without a current row there is nothing to check.
QString TCustomDictFM::CheckValues() const
{
    using namespace quill::ui;
    if (!Dataset || !Dataset->isOpen() || Dataset->eof())
        return {};
    QStringList fields;
    if (GridModel *model = gridModel()) {
        // System columns and lookup columns are not checked as input.
        for (const GridColumn &c : model->columns())
            if (!c.spec.system && c.spec.kind != ColumnKind::Lookup)
                fields.append(c.spec.name);
    } else {
        for (const quill::Column &f : Dataset->fields())
            if (!describeColumn(f).system)
                fields.append(f.name);
    }
    for (const QString &name : fields) {
        const int f = Dataset->fieldIndex(name);
        // A grid column may have no field in the dataset, and then it has no value to check.
        if (f < 0)
            continue;
        const QString refused = valueRefusal(Dataset->fields().at(f), valueRule(Dataset->name(), name),
                                             FieldCaption(name), Dataset->value(f));
        if (!refused.isEmpty())
            return refused;
    }
    // A range rule pairs two fields, a lower and an upper bound, and is applied only when the
    // dataset has both.
    for (const RangeRule &r : rangeRules(Dataset->name())) {
        if (!Dataset->hasField(r.lower) || !Dataset->hasField(r.upper))
            continue;
        const QString refused = rangeRefusal(FieldCaption(r.lower), Dataset->value(r.lower),
                                             FieldCaption(r.upper), Dataset->value(r.upper));
        if (!refused.isEmpty())
            return refused;
    }
    return {};
}

bool TCustomDictFM::Save()
{
    // FormCloseQuery takes a non-empty text as a failed save, so the text of an earlier attempt
    // must not survive into this one.
    ExecuteError.clear();
    // Every refusal and failure ends alike: its text kept for the card, which stays open with
    // the input, and shown (a database error as the error display shows one).
    const auto fail = [this](const QString &text, const quill::DbError *cause = nullptr) {
        ExecuteError = text;
        if (cause)
            quill::errors::showError(*cause, text);
        else
            quill::errors::showError(text);
        return false;
    };
    if (m_readOnly)
        return fail(kReadOnly);
    // Checked before the post, so that a refused value never reaches even the row in memory.
    if (const QString refused = CheckValues(); !refused.isEmpty())
        return fail(refused);
    // A row that is not being edited has nothing to post, but its values are still sent to the
    // procedure below.
    if (Dataset && Dataset->state() == quill::Dataset::State::Edit) {
        try {
            Dataset->post();
        } catch (const quill::DbError &e) {
            // Returning here means the procedure is not run for a row that could not be posted.
            return fail(quill::errors::userText(e, kSaveFailed), &e);
        }
    }
    // Read after the post, so the parameters are the values the row holds once posted.
    CreateDataArray();
    try {
        FIBQuery->ExecProc(FProcName, DataArray);
    } catch (const quill::DbError &e) {
        const QString text = quill::errors::userText(
            e, kSaveFailed,
            [this](int index) {
                // Translates a parameter's position into the caption on the card; with three
                // fields, index 1 names the second, and index 3 gives an empty string.
                return index < DataFields.size() ? FieldCaption(DataFields.at(index)) : QString();
            },
            DataArray);
        return fail(text, &e);
    }
    takeStoredVersion();
    return true;
}

void TCustomDictFM::takeStoredVersion()
{
    // The row's own version, and those of the rows its save writes beside it (an order's
    // customer and vehicle).
    if (Dataset && Dataset->state() == quill::Dataset::State::Browse)
        Dataset->takeStoredVersions();
}

// Tells whether the editor holds a value and shows the given message when it does not. A null
// editor counts as empty.
bool TCustomDictFM::RequireInput(const QWidget *editor, const QString &text, const QString &title)
{
    bool given = false;
    // A lookup needs both a key and visible text: text typed without a matching key is not a
    // choice, and a key left behind a cleared text is not one either.
    if (const auto *combo = qobject_cast<const quill::ui::LookupCombo *>(editor))
        given = !combo->keyValue().isNull() && !combo->currentText().trimmed().isEmpty();
    else if (editor)
        given =
            !quill::ui::editorValue(editor, QMetaType::fromType<QString>()).toString().trimmed().isEmpty();
    if (!given)
        quill::errors::show(quill::errors::Severity::Error, text, title);
    return given;
}

void TCustomDictFM::actOKExecute()
{
    // Saves only when the card is closing with OK, or when NotClose is set. The result of Save is
    // not used here, since FormCloseQuery learns of a failure from ExecuteError.
    if (ModalResult() != mrOk && !NotClose)
        return;
    Save();
}

// The bool parameter is not used; the decision is given through the modal result, where mrNone
// keeps the card open.
void TCustomDictFM::FormCloseQuery(bool &)
{
    if (m_readOnly) {
        if (Dataset && Dataset->state() == quill::Dataset::State::Edit)
            Dataset->cancel();
        // Nothing was saved, so the caller must not see mrOk.
        if (ModalResult() == mrOk)
            SetModalResult(mrCancel);
        return;
    }
    // OK was pressed but the save was refused or failed: the card stays open with the user's
    // input.
    if (ModalResult() == mrOk && !ExecuteError.isEmpty()) {
        SetModalResult(mrNone);
        return;
    }
    // The question is asked only on cancelling a card whose row is still being edited.
    if (ModalResult() != mrCancel || !HasUnsavedChanges())
        return;
    switch (quill::ui::askYesNoCancel(this, QStringLiteral("Подтверждение"),
                                      QStringLiteral("Данные были изменены. Сохранить?"))) {
    case quill::ui::Answer::Yes:
        // Saved as OK saves, through the card's own confirm and its checks: a refusal or a
        // failed save keeps the card open, as after OK.
        SetModalResult(mrOk);
        // The mrOk set just above is needed here, because actOKExecute returns without saving on
        // any other result unless NotClose is set.
        actOKExecute();
        if (!ExecuteError.isEmpty())
            SetModalResult(mrNone);
        break;
    case quill::ui::Answer::No:
        // Drops the edits held in the row, so they do not stay in the dataset after the card has
        // closed.
        if (Dataset && Dataset->state() == quill::Dataset::State::Edit)
            Dataset->cancel();
        SetModalResult(mrCancel);
        break;
    case quill::ui::Answer::Cancel:
        SetModalResult(mrNone);
        break;
    }
}

bool TCustomDictFM::HasUnsavedChanges() const
{
    // Judged by the dataset's state alone: a row in Edit counts as changed, without comparing its
    // values.
    return Dataset && Dataset->state() == quill::Dataset::State::Edit;
}

QLabel *TCustomDictFM::CreateLabel(QWidget *AParent, const QString &ACaption, const QString &AName)
{
    auto *label = new QLabel(ACaption, AParent);
    label->setObjectName(AName);
    label->setEnabled(IsEnabled());
    label->setVisible(IsVisible());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    quill::ui::setPointSize(label, 10, true);
    label->setFixedHeight(25);
    // Inserts the label before the layout's last item: with 3 items it goes to index 2, and in an
    // empty layout max keeps the index at 0 instead of -1.
    if (auto *box = qobject_cast<QVBoxLayout *>(AParent->layout()))
        box->insertWidget(std::max(0, box->count() - 1), label);
    DoCreateLabel(label);
    return label;
}

// Creates an editor of the given kind, applies the field's input rules and binds it to the field.
// The column may be null; the editor then gets no lookup list and no choices.
QWidget *TCustomDictFM::CreateFieldEditor(int kind, const quill::ui::GridColumn *column, const QString &field,
                                          QWidget *parent, const QString &name)
{
    using namespace quill::ui;
    QWidget *editor = createEditor(EditorKind(kind), column ? column->lookup.data() : nullptr,
                                   column ? column->spec.lookup.field : QString(), parent);
    editor->setObjectName(name);
    setPointSize(editor, 10);
    if (auto *choice = qobject_cast<ChoiceCombo *>(editor); choice && column)
        choice->setChoices(column->spec.choices);
    // Rules need the field's description, so an editor for an unknown field, or on a card without
    // a dataset, is made without them.
    if (DS && DS->fieldIndex(field) >= 0)
        applyInputRules(editor, DS->fields().at(DS->fieldIndex(field)), valueRule(DS->name(), field),
                        [this, field] { return FieldCaption(field); });
    new FieldBinding(editor, DS, field);
    // Each pointer remembers the latest editor of its kind, so a second date field replaces the
    // first. The plain QLineEdit is tested last, so that more specific kinds are recognised before
    // it.
    if (auto *e = qobject_cast<LookupCombo *>(editor))
        cxDBLookupCombobox = e;
    else if (auto *e = qobject_cast<ButtonEdit *>(editor))
        cxDBButtonEdit = e;
    else if (auto *e = qobject_cast<DateTimeEdit *>(editor))
        cxDBDateEdit = e;
    else if (auto *e = qobject_cast<CurrencyEdit *>(editor))
        cxDBCurrencyEdit = e;
    else if (auto *e = qobject_cast<QPlainTextEdit *>(editor))
        xDBMemo = e;
    else if (auto *e = qobject_cast<QLineEdit *>(editor))
        cxDBTextEdit = e;
    return editor;
}
