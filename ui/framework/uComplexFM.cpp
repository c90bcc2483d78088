/*
 * Fills a card laid out by a descendant, matching its widgets to the grid's columns by object
 * name. CreateControls takes the columns one by one, keeps the current name in uppers, and creates
 * or binds the editor for it. From then on a FieldBinding is what marks a widget as a field: tab
 * order, first focus and the Enter key all work from the list that fields collects. Saving and
 * closing stay with the base class, which also calls CreateControls each time the card is shown.
 */
#include "uComplexFM.h"

#include "ColumnProtocol.h"
#include "Editors.h"
#include "FbQuery.h"
#include "FormLook.h"
#include "GridModel.h"
#include "GridView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Appends a widget before its own descendants, so the list follows the layout depth-first.
// Separate windows, such as a popup parented to an editor, are left out with everything inside
// them.
void collect(QWidget *w, QList<QWidget *> &out)
{
    for (QObject *child : w->children())
        if (auto *cw = qobject_cast<QWidget *>(child)) {
            if (cw->isWindow())
                continue;
            out.append(cw);
            collect(cw, out);
        }
}

QList<QWidget *> childWidgets(const QWidget *w)
{
    QList<QWidget *> out;
    for (QObject *child : w->children())
        if (auto *cw = qobject_cast<QWidget *>(child); cw && !cw->isWindow())
            out.append(cw);
    return out;
}

QList<QWidget *> radioButtons(QWidget *group)
{
    QList<QWidget *> out;
    for (QRadioButton *b : group->findChildren<QRadioButton *>())
        out.append(b);
    return out;
}

// Where the cursor goes in a field: the field itself, or a radio group's chosen button (its
// first one when none is chosen).
QWidget *focusTarget(QWidget *field)
{
    if (!qobject_cast<quill::ui::DbRadioGroup *>(field))
        return field;
    const QList<QWidget *> buttons = radioButtons(field);
    for (QWidget *b : buttons)
        if (static_cast<QRadioButton *>(b)->isChecked())
            return b;
    return buttons.isEmpty() ? field : buttons.first();
}

// For a radio group the Tab policy tested is that of the button that would get the cursor, not
// that of the group.
bool takesFocus(QWidget *field)
{
    QWidget *target = focusTarget(field);
    return field->isVisible() && field->isEnabled() && target->isEnabled() &&
           (target->focusPolicy() & Qt::TabFocus);
}

} // namespace

TComplexFM::TComplexFM(quill::ui::GridView *AGridView, const QString &AProcName, const QString &AParentName)
    : TCustomDictFM(AGridView, AProcName, AParentName)
{
    setObjectName(QStringLiteral("ComplexFM"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so both flags are cleared;
    // otherwise Enter could press OK instead of moving to the next field.
    AdvGlowButton1->setDefault(false);
    AdvGlowButton1->setAutoDefault(false);
}

// Answers for the column whose name is in uppers at the moment, so it is meaningful only while
// CreateControls handles that column. "ID" and "SYS_DATE" give false, while "ID_CUST" gives true.
bool TComplexFM::IsEnabled()
{
    return !(uppers == u"ID" || uppers.startsWith(u"SYS_"));
}

bool TComplexFM::IsVisible()
{
    return !uppers.startsWith(u"VIS_");
}

void TComplexFM::DoCreateLabel(QLabel *) {}

QWidget *TComplexFM::FindFormControl(const QString &ControlName) const
{
    QList<QWidget *> all;
    collect(const_cast<TComplexFM *>(this), all);
    // Only the widget's name is upper-cased, so the caller must pass ControlName in upper case
    // already.
    for (QWidget *w : all)
        if (w->objectName().toUpper() == ControlName)
            return w;
    return nullptr;
}

int TComplexFM::GetIntValue(const QString &FieldName) const
{
    QList<QWidget *> all;
    collect(pnlMain, all);
    for (QWidget *w : all) {
        auto *box = qobject_cast<QGroupBox *>(w);
        if (!box || box->objectName().compare(FieldName, Qt::CaseInsensitive) != 0)
            continue;
        // The editor is expected to be the box's first direct child widget; an empty box gives 0.
        const QList<QWidget *> inside = childWidgets(box);
        if (inside.isEmpty())
            return 0;
        return quill::ui::editorValue(inside.first(), QMetaType::fromType<int>()).toInt();
    }
    return 0;
}

void TComplexFM::CreateControls()
{
    using namespace quill::ui;
    GridModel *model = gridModel();
    if (!model)
        return;
    for (const GridColumn &c : model->columns()) {
        // Must be set before the editor is placed, since AlignControl asks IsEnabled, which reads
        // it.
        uppers = c.spec.name.toUpper();
        QWidget *control = FindFormControl(uppers);
        if (!control)
            continue;
        // The column "Cust" gives "TCXCUST". The same name is looked up below, so showing the card
        // again keeps the editor made before.
        const QString editorName = QStringLiteral("TCX") + uppers;
        // Tested ahead of QGroupBox, so that a radio group is bound itself and does not get a
        // generated editor inside it.
        if (auto *radio = qobject_cast<DbRadioGroup *>(control)) {
            radio->setTitle(c.caption);
            setPointSize(radio, 10);
            // CreateControls runs on every show; an existing binding means the widget is already
            // connected, and a second one is not added.
            if (!FieldBinding::of(radio)) {
                new FieldBinding(radio, DS, c.spec.name);
                watchKeys(radio);
            }
        } else if (auto *check = qobject_cast<QCheckBox *>(control)) {
            check->setText(c.caption);
            setPointSize(check, 10);
            if (!FieldBinding::of(check)) {
                new FieldBinding(check, DS, c.spec.name);
                watchKeys(check);
                cxDBCheckbox = check;
            }
        } else if (auto *box = qobject_cast<QGroupBox *>(control)) {
            box->setTitle(c.caption);
            if (box->findChild<QWidget *>(editorName))
                continue;
            QWidget *editor =
                CreateFieldEditor(int(c.spec.designedCardEditor), &c, c.spec.name, box, editorName);
            if (auto *money = qobject_cast<CurrencyEdit *>(editor))
                money->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            watchKeys(editor);
            // Set only around this call; at other times AlignControl falls back on the widget's
            // parent box.
            m_alignTarget = box;
            AlignControl(editor);
            m_alignTarget = nullptr;
        }
    }
    // Comes after the loop because fields finds only widgets that already have their binding.
    orderTabs();
}

void TComplexFM::AlignControl(QWidget *AControl)
{
    QGroupBox *box = m_alignTarget ? m_alignTarget : qobject_cast<QGroupBox *>(AControl->parentWidget());
    if (!box)
        return;
    AControl->setEnabled(IsEnabled());
    auto *layout = qobject_cast<QVBoxLayout *>(box->layout());
    if (!layout) {
        // A widget holds one layout at a time, so a layout of another type has to go before the
        // vertical one can be installed.
        delete box->layout();
        layout = new QVBoxLayout(box);
        layout->setContentsMargins(4, 2, 4, 4);
    }
    // A memo takes all the height of its box; any other editor keeps its own height and is pushed
    // to the bottom by the stretch above it.
    if (qobject_cast<QPlainTextEdit *>(AControl)) {
        layout->addWidget(AControl, 1);
    } else {
        layout->addStretch(1);
        layout->addWidget(AControl, 0, Qt::AlignBottom);
    }
}

// Key presses go to the widget that has the focus, often a line edit inside a combo or spin box,
// so the inner widgets are watched too. Memos are left out, which lets Enter break the line there.
void TComplexFM::watchKeys(QWidget *editor)
{
    if (qobject_cast<QPlainTextEdit *>(editor))
        return;
    editor->installEventFilter(this);
    for (QWidget *inner : editor->findChildren<QWidget *>())
        inner->installEventFilter(this);
}

QList<QWidget *> TComplexFM::fields() const
{
    QList<QWidget *> all;
    collect(const_cast<TComplexFM *>(this), all);
    QList<QWidget *> out;
    for (QWidget *w : all)
        if (quill::ui::FieldBinding::of(w))
            out.append(w);
    return out;
}

void TComplexFM::orderTabs()
{
    QList<QWidget *> stops;
    for (QWidget *field : fields()) {
        // A group is not a tab stop itself; its buttons stand in the chain at the group's place.
        if (qobject_cast<quill::ui::DbRadioGroup *>(field))
            stops.append(radioButtons(field));
        else
            stops.append(field);
    }
    for (qsizetype i = 1; i < stops.size(); ++i)
        setTabOrder(stops[i - 1], stops[i]);
}

bool TComplexFM::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries KeypadModifier, which is masked out; with Shift, Ctrl or
        // Alt held the key is passed on to the base class.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            // The field: the watched widget or the editor it belongs to.
            QWidget *w = qobject_cast<QWidget *>(watched);
            while (w && w != this && !quill::ui::FieldBinding::of(w))
                w = w->parentWidget();
            if (w && w != this) {
                // While the drop-down list is open, Enter belongs to the list and picks the entry.
                if (auto *combo = qobject_cast<QComboBox *>(w);
                    combo && combo->view() && combo->view()->isVisible())
                    return false;
                ControlKeyPress(w, key);
                // Consumes the key, so neither the editor nor the dialog acts on the same Enter.
                return true;
            }
        }
    }
    return TCustomDictFM::eventFilter(watched, event);
}

void TComplexFM::FormShow()
{
    // The base queues focusFirstEditor before focusFirstField is queued below, so that one runs
    // first; a bound field it has chosen is then kept.
    TCustomDictFM::FormShow();
    // The editors made for this showing are shown by their layouts once this event is over.
    QMetaObject::invokeMethod(this, &TComplexFM::focusFirstField, Qt::QueuedConnection);
}

void TComplexFM::focusFirstField()
{
    const QList<QWidget *> order = fields();
    for (QWidget *at = focusWidget(); at && at != this; at = at->parentWidget())
        if (order.contains(at))
            return;
    for (QWidget *field : order)
        if (takesFocus(field)) {
            focusTarget(field)->setFocus(Qt::TabFocusReason);
            return;
        }
}

QWidget *TComplexFM::FindNextCxControl(QWidget *Sender) const
{
    const QList<QWidget *> order = fields();
    // A Sender that is not a field has index -1, so i starts at 0 and the loop ends at once with
    // nullptr. For the field at index 2 of 5, indexes 3 and 4 are tried.
    for (qsizetype i = order.indexOf(Sender) + 1; i > 0 && i < order.size(); ++i)
        if (takesFocus(order[i]))
            return order[i];
    return nullptr;
}

void TComplexFM::ControlKeyPress(QWidget *Sender, QKeyEvent *)
{
    // A name typed into a lookup is taken as leaving the field takes it, also when Enter
    // confirms the card from there without leaving it.
    if (auto *lookup = qobject_cast<quill::ui::LookupCombo *>(Sender))
        lookup->settleTyped();
    if (QWidget *next = FindNextCxControl(Sender)) {
        focusTarget(next)->setFocus(Qt::TabFocusReason); // as Tab: the value selected
        return;
    }
    // A read-only card has actOK disabled, so Enter in its last field does nothing.
    if (actOK->isEnabled())
        ClickOK();
}
