/*
 * Creates the widgets that edit dataset fields and carries values between a widget and the
 * dataset's current row. createEditor picks the widget for a kind; editorValue, setEditorValue and
 * connectEdited then find out its class by casts, and FieldBinding builds on these three to show a
 * field and store the user's edits. Values set by code are kept from looking like edits by
 * blocking signals, so new setters must do the same. LookupCombo holds its key apart from the
 * current entry, so the key outlives a rebuild of the entries that LookupEntries reads from the
 * list.
 */
#include "Editors.h"

#include "Dataset.h"
#include "Icons.h"
#include "Money.h"
#include "ValueText.h"
#include "uDataDM.h"
#include "uErrorDisplay.h"

#include <QAbstractItemView>
#include <QAbstractListModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QListView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quill::ui {

namespace {

QString toText(const QVariant &v)
{
    return formatValue(ColumnKind::Plain, v);
}

// A lookup's entries straight from its list: the first entry is "no choice", then one per row
// of the list, its text the display field and its key (Qt::UserRole) the row's ID. Nothing is
// copied, so a combo over thousands of customers costs nothing to make or to bring up to date.
class LookupEntries : public QAbstractListModel
{
public:
    explicit LookupEntries(QObject *parent) : QAbstractListModel(parent) {}

    // filter: which rows to offer (keep is offered whatever it says); empty: every row.
    void show(quill::Dataset *list, const QString &displayField, const LookupCombo::KeyFilter &filter = {},
              const QVariant &keep = {})
    {
        // The reset makes the combo lose its current entry and typed text, so the caller has to
        // put both back, as LookupCombo::reload does.
        beginResetModel();
        m_list = list;
        m_idField = -1;
        m_textField = -1;
        m_shown.clear();
        if (m_list && m_list->isOpen()) {
            m_idField = m_list->fieldIndex(u"ID");
            m_textField = m_list->fieldIndex(displayField);
        }
        // A closed list, or one lacking either field, counts as no rows: only the empty entry
        // remains.
        m_rows = m_idField >= 0 && m_textField >= 0 ? m_list->recordCount() : 0;
        if (filter && m_rows > 0) {
            // m_shown maps entries to list rows. With three rows of which the filter refuses row
            // 1, it holds 0 and 2, m_rows becomes 2, and entry 2 shows list row 2.
            for (int row = 0; row < m_rows; ++row) {
                const QVariant key = m_list->value(row, m_idField);
                if (filter(key) || (!keep.isNull() && quill::sameValue(key, keep)))
                    m_shown.push_back(row);
            }
            m_rows = int(m_shown.size());
        }
        endResetModel();
    }

    // The key of the list's row whose text is text, whether shown or not; null when none.
    QVariant keyOfText(const QString &text) const
    {
        // Scans the list itself rather than the entries, so rows the filter hides are found too;
        // of several rows with the same text the first wins.
        if (!m_list || m_idField < 0 || m_textField < 0)
            return {};
        for (int row = 0; row < m_list->recordCount(); ++row)
            if (m_list->value(row, m_textField).toString() == text)
                return m_list->value(row, m_idField);
        return {};
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows + 1; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        // The empty entry has no key: itemData(0) is a null variant, which is what makes choosing
        // it mean NULL.
        if (!index.isValid() || index.row() == 0 || index.row() > m_rows || !m_list)
            return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(QString()) : QVariant();
        // An empty m_shown means no filter here: a filter that accepts nothing leaves m_rows at 0,
        // and the test above has already returned.
        const int row = m_shown.empty() ? index.row() - 1 : m_shown[std::size_t(index.row() - 1)];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_list->value(row, m_textField).toString();
        case Qt::UserRole:
            return m_list->value(row, m_idField);
        default:
            return {};
        }
    }

private:
    // Becomes null if the dataset is destroyed before the combo; data and keyOfText test for that.
    QPointer<quill::Dataset> m_list;
    int m_idField = -1;
    int m_textField = -1;
    int m_rows = 0;
    std::vector<int> m_shown; // the list's rows offered, when filtered
};

} // namespace

// ---- LookupCombo

LookupCombo::LookupCombo(QWidget *parent) : QComboBox(parent)
{
    // Enter on a typed text must not add an entry by itself, since the entries belong to the
    // dataset; new texts go out through NewDisplayText.
    setInsertPolicy(QComboBox::NoInsert);
    // reload and chooseTyped cast model() to LookupEntries without a check, so this combo must
    // keep this model.
    setModel(new LookupEntries(this));
    // Sized for a name of some length, not for the longest entry: measuring every entry of a
    // list of thousands (the customers) held up the window's first layout for tens of ms.
    setMinimumContentsLength(15);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Entries of one line each: the list lays out one of them, not every one again whenever
    // the font changes or the list opens.
    if (auto *entries = qobject_cast<QListView *>(view()))
        entries->setUniformItemSizes(true);
    // Qt sends activated for user choices, not for setCurrentIndex, and sends it even when the
    // same entry is chosen again. The key is set before either signal goes out, so their receivers
    // can read keyValue.
    connect(this, &QComboBox::activated, this, [this](int index) {
        m_key = itemData(index);
        if (isEditable())
            setEditText(itemText(index));
        emit keyEdited();
        if (!m_stepping)
            emit chosenFromList();
    });
}

void LookupCombo::keyPressEvent(QKeyEvent *event)
{
    // The base handler emits activated while it runs, so the constructor's handler still sees the
    // flag and leaves out chosenFromList.
    const QScopedValueRollback stepping(m_stepping, true);
    QComboBox::keyPressEvent(event);
}

void LookupCombo::wheelEvent(QWheelEvent *event)
{
    const QScopedValueRollback stepping(m_stepping, true);
    QComboBox::wheelEvent(event);
}

void LookupCombo::setLookup(quill::Dataset *list, const QString &displayField)
{
    // Drops the connections to the former list; otherwise its changes would go on rebuilding this
    // combo, and setting the same list twice would reload twice for each change.
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_field = displayField;
    if (m_list) {
        // Closing the list leaves only the empty entry but does not touch m_key, so reopening it
        // shows the same choice again.
        connect(m_list, &quill::Dataset::opened, this, &LookupCombo::reload);
        connect(m_list, &quill::Dataset::closed, this, &LookupCombo::reload);
        connect(m_list, &quill::Dataset::rowsAppended, this, &LookupCombo::reload);
        connect(m_list, &quill::Dataset::rowChanged, this, &LookupCombo::reload);
    }
    reload();
}

void LookupCombo::setAcceptsNewText(bool on)
{
    // The line edit exists only while the combo is editable, hence the test before it is used;
    // showKey then fills the new line edit with the chosen entry's text.
    setEditable(on);
    if (on)
        lineEdit()->setPlaceholderText(QString());
    showKey();
}

void LookupCombo::reload()
{
    // Saved first because both the model reset and showKey overwrite the edit text.
    const QString typed = isEditable() ? currentText() : QString();
    {
        // Covers only the rebuild. The block ends before the typed text is resolved below, so a
        // key chosen there is still announced by keyEdited.
        const QSignalBlocker block(this);
        static_cast<LookupEntries *>(model())->show(m_list, m_field, m_filter, m_key);
        showKey();
        if (isEditable() && !typed.isEmpty() && typed != currentText())
            setEditText(typed);
    }
    // A text typed before the list learnt it now resolves to the new entry (a typed text
    // the list still lacks stays where the user left it).
    if (isEditable() && !typed.isEmpty() && findText(typed, Qt::MatchExactly) > 0)
        chooseTyped(false);
}

void LookupCombo::setKeyValue(const QVariant &key)
{
    // Set before reload, which hands m_key to the model as the key to keep. With a filter that
    // accepts 2 and 5, setting 7 finds no entry, and the reload then offers 2, 5 and 7.
    m_key = key;
    if (m_filter && !key.isNull() && findData(key) < 0) {
        reload(); // a stored key the filter leaves out is offered all the same
        return;
    }
    const QSignalBlocker block(this);
    showKey();
}

void LookupCombo::setKeyFilter(KeyFilter filter)
{
    // The filter is asked once per list row at each reload; if its answer depends on something
    // that changes, the combo must be reloaded or given a new filter.
    m_filter = std::move(filter);
    reload();
}

void LookupCombo::showKey()
{
    // Entry 0 is shown for a null key and also for a key the list does not hold. In the second
    // case m_key stays as it is, so keyValue still returns the stored key.
    int found = 0;
    if (!m_key.isNull())
        for (int i = 1; i < count(); ++i)
            if (quill::sameValue(itemData(i), m_key)) {
                found = i;
                break;
            }
    setCurrentIndex(found);
    if (isEditable())
        setEditText(found > 0 ? itemText(found) : QString());
}

// Settles the typed text in order: empty clears the key, an offered entry is chosen, a row hidden
// by the filter is chosen, and what is left is new text. keyEdited is sent only when the key
// changes, so merely leaving the field is no edit.
void LookupCombo::chooseTyped(bool announceNew)
{
    const QString text = currentText();
    if (text.isEmpty()) {
        if (!m_key.isNull()) {
            m_key = QVariant();
            emit keyEdited();
        }
        return;
    }
    // Index 0 is the empty entry and never counts as a match.
    const int index = findText(text, Qt::MatchExactly);
    if (index > 0) {
        if (!quill::sameValue(itemData(index), m_key)) {
            m_key = itemData(index);
            emit keyEdited();
        }
        return;
    }
    if (m_filter) {
        // A known entry the filter leaves out: chosen, not added a second time.
        const QVariant key = static_cast<const LookupEntries *>(model())->keyOfText(text);
        if (!key.isNull()) {
            m_key = key;
            // Rebuilds with the hidden row now offered as the kept key. reload calls chooseTyped
            // again, which finds that same key and stays silent, so keyEdited is sent once, below.
            reload();
            emit keyEdited();
            return;
        }
    }
    // reload passes false, so that a text still unknown is not announced again at each change of
    // the list.
    if (announceNew)
        emit NewDisplayText(text);
}

void LookupCombo::showPopup()
{
    if (BeforeDropDown)
        quill::errors::guard(BeforeDropDown);
    QComboBox::showPopup();
}

void LookupCombo::focusOutEvent(QFocusEvent *event)
{
    QComboBox::focusOutEvent(event);
    settleTyped();
}

void LookupCombo::settleTyped()
{
    // Opening the list takes the focus from the combo as well; without the visibility test a
    // half-typed text would be announced as new at that moment. A combo that is not editable has
    // nothing to settle, as activated has already set its key.
    if (isEditable() && !(view() && view()->isVisible()))
        chooseTyped(true);
}

// ---- A model editor following its make editor

void linkModelsToMake(LookupCombo *make, LookupCombo *model)
{
    // The property marks a model editor already linked; a second call would add another dataset
    // and a second set of connections.
    if (!make || !model || !DataDM || model->property("quillFollowsMake").toBool())
        return;
    model->setProperty("quillFollowsMake", true);
    // The pairs the stored vehicles make, read with the make (one select, prepared once for
    // the editor's life).
    auto *pairs = new quill::Dataset(DataDM->pFIBDatabaseMain, QStringLiteral("qMakeModels"),
                                     QStringLiteral("select distinct MARK, MODNAME from AUTO "
                                                    "where MODNAME is not null"),
                                     model);
    // With stored pairs (make 1, model 10), (1, 11) and (2, 12), choosing make 1 gives ofMake {10,
    // 11} and paired {10, 11, 12}: model 12 is left out, while a model 13 that has no pair is
    // offered.
    const auto apply = [make, model, pairs] {
        const QVariant chosen = make->keyValue();
        if (chosen.isNull()) {
            model->setKeyFilter({});
            return;
        }
        QSet<qlonglong> ofMake, paired;
        // Rows without a make are passed over, so a model seen only there counts as unpaired. If
        // no rows are read, both sets stay empty and the filter accepts every model.
        quill::errors::guard([&] {
            pairs->open();
            for (int row = 0; row < pairs->recordCount(); ++row) {
                const QVariant mark = pairs->value(row, 0);
                if (mark.isNull())
                    continue;
                const qlonglong m = pairs->value(row, 1).toLongLong();
                paired.insert(m);
                if (quill::sameValue(mark, chosen))
                    ofMake.insert(m);
            }
            // Closed after each use so that the next change of make reads the vehicles afresh.
            pairs->close();
        });
        // The sets are captured by value because the combo keeps the filter long after this call
        // ends.
        model->setKeyFilter([ofMake, paired](const QVariant &key) {
            const qlonglong k = key.toLongLong();
            return ofMake.contains(k) || !paired.contains(k);
        });
    };
    QObject::connect(make, &LookupCombo::keyEdited, model, apply);
    // A make shown by the card's row (another order, the plate's vehicle) counts as chosen.
    QObject::connect(make, &QComboBox::currentIndexChanged, model, [make, model, apply] {
        if (model->property("quillMake") != make->keyValue()) {
            model->setProperty("quillMake", make->keyValue());
            apply();
        }
    });
    model->setProperty("quillMake", make->keyValue());
    // Run once at linking, so that a make chosen beforehand already narrows the models.
    apply();
}

// ---- CurrencyEdit

CurrencyEdit::CurrencyEdit(QWidget *parent) : QLineEdit(parent)
{
    setLocale(russianLocale());
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // textEdited fires for the user's typing only, so the reformatting done by showValue never
    // alters m_value.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Tests isValid and not isNull, because a null of a known type is still a valid variant.
        // Text that gives no valid result is kept as typed instead of being lost.
        const QVariant v = parseCurrency(text);
        m_value = v.isValid() ? v : QVariant(text);
    });
}

QVariant CurrencyEdit::value() const
{
    return m_value;
}

void CurrencyEdit::setValue(const QVariant &value)
{
    if (value.isNull())
        m_value = QVariant(QMetaType::fromType<double>());
    else {
        // Strings convert by the C locale here: "12.5" becomes a double, while "12,5" stays a
        // string and is shown unchanged.
        bool ok = false;
        const double d = value.toDouble(&ok);
        m_value = ok ? QVariant(d) : value;
    }
    showValue(hasFocus());
}

void CurrencyEdit::showValue(bool editing)
{
    // Changes the shown text alone. A value with more decimals than are displayed stays whole in
    // m_value until the user types.
    const QSignalBlocker block(this);
    if (m_value.isNull())
        setText(QString());
    else if (m_value.metaType() != QMetaType::fromType<double>())
        setText(m_value.toString());
    else
        setText(numberText(m_value.toDouble(), editing));
}

QString CurrencyEdit::numberText(double value, bool editing) const
{
    // Group separators are removed so that they do not get in the way of typing. With a decimal
    // comma, 1234.5 is edited as 1234,50.
    if (editing)
        return russianLocale().toString(roundMoney(value), 'f', 2).remove(russianLocale().groupSeparator());
    return formatCurrency(value);
}

// ---- QuantityEdit

QString QuantityEdit::numberText(double value, bool editing) const
{
    QString text = formatQuantity(value);
    return editing ? text.remove(russianLocale().groupSeparator()) : text;
}

// ---- ChoiceCombo

ChoiceCombo::ChoiceCombo(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this] { emit valueEdited(); });
}

void ChoiceCombo::setChoices(const QStringList &choices)
{
    // Read before clear(), which would lose it. Adding items to an empty combo selects the first
    // one, so setValue must follow to restore the kept text, or no selection for NULL.
    const QVariant kept = value();
    const QSignalBlocker block(this);
    clear();
    addItems(choices);
    setValue(kept);
}

QVariant ChoiceCombo::value() const
{
    const QString text = currentText();
    return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

void ChoiceCombo::setValue(const QVariant &value)
{
    const QSignalBlocker block(this);
    const QString text = value.isNull() ? QString() : value.toString();
    if (text.isEmpty()) {
        setCurrentIndex(-1);
        return;
    }
    // A text added here stays among the choices for later rows until setChoices rebuilds them.
    int index = findText(text, Qt::MatchExactly);
    if (index < 0) {
        addItem(text);
        index = count() - 1;
    }
    setCurrentIndex(index);
}

void CurrencyEdit::focusInEvent(QFocusEvent *event)
{
    // The plain number replaces the grouped one; a value shown selected (as a grid cell's
    // editor opens) stays selected, so that typing replaces it.
    const bool wholeSelected = hasSelectedText() && selectedText() == text();
    // setText drops the selection, which is why it was read beforehand. The base handler comes
    // last because it may select the text on Tab, and a later setText would undo that.
    showValue(true);
    if (wholeSelected)
        selectAll();
    QLineEdit::focusInEvent(event);
}

void CurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    // The base handler emits editingFinished while the plain number is still shown; the grouped
    // form returns only afterwards.
    QLineEdit::focusOutEvent(event);
    showValue(false);
}

// ---- DateTimeEdit

DateTimeEdit::DateTimeEdit(bool dateOnly, QWidget *parent) : QDateTimeEdit(parent), m_dateOnly(dateOnly)
{
    setLocale(russianLocale()); // the calendar's month and day names too
    setDisplayFormat(QString::fromUtf16(dateOnly ? kDateFormat : kDateTimeFormat));
    setCalendarPopup(true);
    // The minimum doubles as NULL, so 1 January 1900 00:00 cannot be held as a real value. Qt
    // shows the special text at the minimum only if that text is not empty, hence the single
    // space.
    setMinimumDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    setSpecialValueText(QStringLiteral(" "));
    setDateTime(minimumDateTime());
}

QVariant DateTimeEdit::value() const
{
    if (dateTime() == minimumDateTime())
        return QVariant(QMetaType::fromType<QDateTime>());
    if (m_dateOnly)
        return QDateTime(date(), QTime(0, 0));
    return dateTime();
}

void DateTimeEdit::setValue(const QVariant &value)
{
    const QSignalBlocker block(this);
    // A value that does not convert to a valid date-time is shown empty, just as NULL is.
    const QDateTime dt = value.toDateTime();
    setDateTime(value.isNull() || !dt.isValid() ? minimumDateTime() : dt);
}

// ---- ButtonEdit

ButtonEdit::ButtonEdit(QWidget *parent) : QLineEdit(parent)
{
    setReadOnly(true);
    m_button = addAction(icon(IconId::Pick), QLineEdit::TrailingPosition);
    m_button->setToolTip(QStringLiteral("Выбрать"));
    connect(m_button, &QAction::triggered, this, &ButtonEdit::ButtonClick);
}

// Announces nothing, and a read-only line edit sends no textEdited. Whoever handles ButtonClick
// must therefore also write the picked value to the row, for instance with FieldBinding::store.
void ButtonEdit::setValue(const QVariant &value)
{
    m_value = value;
    const QSignalBlocker block(this);
    setText(toText(value));
}

// ---- DbRadioGroup

DbRadioGroup::DbRadioGroup(QWidget *parent) : QGroupBox(parent), m_group(new QButtonGroup(this))
{
    new QVBoxLayout(this);
    connect(m_group, &QButtonGroup::idClicked, this, [this](int) { emit valueEdited(); });
}

void DbRadioGroup::setItems(const QStringList &captions, const QVariantList &values)
{
    // buttons() returns a copy of the list, so buttons can be removed and deleted while looping
    // over it.
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    m_values = values;
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions[i], this);
        layout()->addWidget(b);
        m_group->addButton(b, i);
        // Fills up missing values with the button's index: three captions with the single value
        // "A" give "A", 1, 2.
        if (m_values.size() <= i)
            m_values.append(i);
    }
}

QVariant DbRadioGroup::value() const
{
    // checkedId is -1 when no button is checked, which yields a null value.
    const int id = m_group->checkedId();
    return id >= 0 && id < m_values.size() ? m_values[id] : QVariant();
}

void DbRadioGroup::setValue(const QVariant &value)
{
    const QSignalBlocker block(m_group);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is lifted
    // while clearing. A null or unknown value then leaves no button checked.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons())
        b->setChecked(false);
    for (int i = 0; i < m_values.size(); ++i)
        if (!value.isNull() && quill::sameValue(m_values[i], value))
            if (QAbstractButton *b = m_group->button(i))
                b->setChecked(true);
    m_group->setExclusive(true);
}

// ---- factory

QWidget *createEditor(EditorKind kind, quill::Dataset *list, const QString &displayField, QWidget *parent)
{
    // The parent owns the result. A Choice editor comes without texts, so the caller still has to
    // call setChoices.
    switch (kind) {
    case EditorKind::Lookup:
    case EditorKind::LookupNewText: {
        auto *combo = new LookupCombo(parent);
        combo->setAcceptsNewText(kind == EditorKind::LookupNewText);
        combo->setLookup(list, displayField);
        return combo;
    }
    case EditorKind::Memo: {
        auto *memo = new QPlainTextEdit(parent);
        memo->setTabChangesFocus(true); // Tab leaves it, as every other field; Enter breaks the line
        return memo;
    }
    case EditorKind::Button:
        return new ButtonEdit(parent);
    case EditorKind::Date:
        return new DateTimeEdit(true, parent);
    case EditorKind::DateTime:
        return new DateTimeEdit(false, parent);
    case EditorKind::Currency:
        return new CurrencyEdit(parent);
    case EditorKind::Quantity:
        return new QuantityEdit(parent);
    case EditorKind::Choice:
        return new ChoiceCombo(parent);
    case EditorKind::Text:
        break;
    }
    return new QLineEdit(parent);
}

QVariant editorValue(const QWidget *editor, QMetaType fieldType)
{
    // The order of the casts matters: CurrencyEdit, with QuantityEdit below it, and ButtonEdit are
    // line edits too and must be tested before QLineEdit, or their text would be read instead of
    // their value. The same holds in setEditorValue.
    if (auto *e = qobject_cast<const LookupCombo *>(editor))
        return e->keyValue().isNull() ? quill::nullValue(fieldType) : e->keyValue();
    if (auto *e = qobject_cast<const CurrencyEdit *>(editor)) {
        const QVariant v = e->value();
        if (v.isNull())
            return quill::nullValue(fieldType);
        // A number passes unchanged; text that was no number is left to the conversion for the
        // field's type.
        return v.metaType() == QMetaType::fromType<double>() ? v
                                                             : quill::valueFromText(v.toString(), fieldType);
    }
    if (auto *e = qobject_cast<const DateTimeEdit *>(editor))
        return e->value();
    if (auto *e = qobject_cast<const ChoiceCombo *>(editor))
        return e->value().isNull() ? quill::nullValue(fieldType) : e->value();
    if (auto *e = qobject_cast<const ButtonEdit *>(editor))
        return e->value();
    if (auto *e = qobject_cast<const DbRadioGroup *>(editor))
        return e->value().isNull() ? quill::nullValue(fieldType) : e->value();
    // A check box never yields NULL: a row's NULL is shown unchecked, and an edit stores 1 or 0.
    if (auto *e = qobject_cast<const QCheckBox *>(editor))
        return e->isChecked() ? 1 : 0;
    if (auto *e = qobject_cast<const QPlainTextEdit *>(editor))
        return quill::valueFromText(e->toPlainText(), fieldType);
    if (auto *e = qobject_cast<const QLineEdit *>(editor))
        return quill::valueFromText(e->text(), fieldType);
    return {};
}

void setEditorValue(QWidget *editor, const QVariant &value)
{
    // Needed above all for memos, whose textChanged also fires when code sets the text; without
    // the block, showing a row would be stored as an edit.
    const QSignalBlocker block(editor);
    if (auto *e = qobject_cast<LookupCombo *>(editor))
        e->setKeyValue(value);
    else if (auto *e = qobject_cast<CurrencyEdit *>(editor))
        e->setValue(value);
    else if (auto *e = qobject_cast<DateTimeEdit *>(editor))
        e->setValue(value);
    else if (auto *e = qobject_cast<ChoiceCombo *>(editor))
        e->setValue(value);
    else if (auto *e = qobject_cast<ButtonEdit *>(editor))
        e->setValue(value);
    else if (auto *e = qobject_cast<DbRadioGroup *>(editor))
        e->setValue(value);
    else if (auto *e = qobject_cast<QCheckBox *>(editor))
        e->setChecked(value.toInt() == 1);
    else if (auto *e = qobject_cast<QPlainTextEdit *>(editor))
        e->setPlainText(toText(value));
    else if (auto *e = qobject_cast<QLineEdit *>(editor))
        e->setText(toText(value));
}

void connectEdited(QWidget *editor, QObject *context, std::function<void()> f)
{
    // Currency editors end up in the last branch. Their own textEdited handler was connected in
    // the constructor and so runs before f, which means f already reads the new value. Destroying
    // context ends the connection.
    if (auto *e = qobject_cast<LookupCombo *>(editor))
        QObject::connect(e, &LookupCombo::keyEdited, context, f);
    else if (auto *e = qobject_cast<DateTimeEdit *>(editor))
        QObject::connect(e, &QDateTimeEdit::dateTimeChanged, context, f);
    else if (auto *e = qobject_cast<DbRadioGroup *>(editor))
        QObject::connect(e, &DbRadioGroup::valueEdited, context, f);
    else if (auto *e = qobject_cast<ChoiceCombo *>(editor))
        QObject::connect(e, &ChoiceCombo::valueEdited, context, f);
    else if (auto *e = qobject_cast<QCheckBox *>(editor))
        QObject::connect(e, &QCheckBox::clicked, context, f);
    else if (auto *e = qobject_cast<QPlainTextEdit *>(editor))
        QObject::connect(e, &QPlainTextEdit::textChanged, context, f);
    else if (auto *e = qobject_cast<QLineEdit *>(editor))
        QObject::connect(e, &QLineEdit::textEdited, context, f);
}

// ---- FieldBinding

FieldBinding::FieldBinding(QWidget *editor, quill::Dataset *dataset, const QString &field)
    : QObject(editor), m_editor(editor), m_dataset(dataset), m_field(field)
{
    // The name is what of() searches for among the editor's direct children.
    setObjectName(QStringLiteral("binding"));
    // Fills the editor before edits are connected, so the first value cannot be written back.
    load();
    connectEdited(editor, this, [this] { store(); });
    if (m_dataset) {
        connect(m_dataset, &quill::Dataset::currentRowChanged, this, &FieldBinding::load);
        connect(m_dataset, &quill::Dataset::opened, this, &FieldBinding::load);
        // Changes to other rows do not concern this editor, as it shows the current row only.
        connect(m_dataset, &quill::Dataset::rowChanged, this, [this](int row) {
            if (m_dataset && row == m_dataset->currentRow())
                load();
        });
    }
}

FieldBinding *FieldBinding::of(const QWidget *editor)
{
    return editor ? editor->findChild<FieldBinding *>(QStringLiteral("binding"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

void FieldBinding::load()
{
    // While store writes, a reload must not reach the editor: a currency field being typed as "5"
    // would at once be rewritten with two decimals under the user's cursor.
    if (m_busy || !m_dataset)
        return;
    // Looked up by name at each load, since a reopened dataset may have other columns; a missing
    // field shows as empty.
    const int field = m_dataset->fieldIndex(m_field);
    setEditorValue(m_editor, field >= 0 ? m_dataset->value(field) : QVariant());
}

void FieldBinding::store()
{
    // At eof there is no row to write to, so the edit is not stored.
    if (m_busy || !m_dataset || m_dataset->eof())
        return;
    const int field = m_dataset->fieldIndex(m_field);
    if (field < 0)
        return;
    m_busy = true;
    quill::errors::guard(
        [&] { m_dataset->setValue(field, editorValue(m_editor, m_dataset->fields().at(field).metaType())); });
    m_busy = false;
}

} // namespace quill::ui
