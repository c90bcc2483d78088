#pragma once

#include "ColumnProtocol.h"
#include "Dataset.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QMetaType>
#include <QPointer>
#include <QVariant>

#include <functional>

class QButtonGroup;

// The editors the grid's delegate and the cards build, one factory for all of them, and the
// binding that keeps an editor and one field of a dataset's current row in step.
namespace quill::ui {

// A choice among the rows of a list (a dataset whose field ID is the key), showing one of its
// fields. The first entry is empty and stands for NULL. The combo follows its list: when the
// list is reopened or changes, the entries are rebuilt and the chosen key kept. Its width
// asks for 15 characters, whatever the entries.
class LookupCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit LookupCombo(QWidget *parent = nullptr);

    void setLookup(quill::Dataset *list, const QString &displayField);
    quill::Dataset *lookupDataset() const { return m_list; }
    const QString &displayField() const { return m_field; }

    // An editable combo also accepts typed text; leaving it with a text that matches no entry
    // emits NewDisplayText, and once the list holds that text the combo chooses it.
    void setAcceptsNewText(bool on);
    bool acceptsNewText() const { return isEditable(); }

    QVariant keyValue() const { return m_key; }
    // What leaving an editable combo does with the text typed: the entry of that text chosen
    // (keyEdited), or NewDisplayText for a text the list lacks. Nothing while the list is open.
    void settleTyped();
    void setKeyValue(const QVariant &key);
    // Offers only the list's rows whose key the filter accepts (all of them without a
    // filter), and the chosen key whatever the filter says, so a stored value never goes
    // missing. A typed text of a row the filter leaves out still chooses that row.
    using KeyFilter = std::function<bool(const QVariant &key)>;
    void setKeyFilter(KeyFilter filter);
    void reload();
    // Runs before the list drops down, so that its owner can bring the list up to date (it
    // reloads the entries, the choice kept, when its dataset is read again).
    std::function<void()> BeforeDropDown;
    void showPopup() override;

signals:
    void keyEdited(); // the user chose an entry, cleared the choice, or typed a known text
    // The user chose an entry in the open list (a click, or Enter there); not sent for the
    // entries the keys or the wheel step through while the list is closed.
    void chosenFromList();
    void NewDisplayText(const QString &text);

protected:
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void showKey();
    void chooseTyped(bool announceNew);

    QPointer<quill::Dataset> m_list;
    QString m_field;
    QVariant m_key;
    KeyFilter m_filter;
    bool m_stepping = false; // a key or the wheel is choosing in the closed combo
};

// The models a vehicle's model editor offers follow its make editor: those the stored
// vehicles pair with the chosen make, and those no vehicle pairs with any make yet (all of
// them while no make is chosen). Read from the vehicles each time the make changes.
void linkModelsToMake(LookupCombo *make, LookupCombo *model);

// Money with two decimals: shows the value grouped with the system's separators, and a plain
// number while it has the focus. Empty is NULL.
class CurrencyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CurrencyEdit(QWidget *parent = nullptr);
    // The number, a null double for an empty text, or the text itself when it is no number
    // (the save then fails with the database layer's message).
    QVariant value() const;
    void setValue(const QVariant &value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // The text of a number: grouped when shown, plain while edited.
    virtual QString numberText(double value, bool editing) const;

private:
    void showValue(bool editing);
    QVariant m_value;
};

// A quantity with up to three decimals, the same editor as money otherwise: "1,5" shown and
// edited as "1,5", a whole number as "2".
class QuantityEdit : public CurrencyEdit
{
    Q_OBJECT
public:
    explicit QuantityEdit(QWidget *parent = nullptr) : CurrencyEdit(parent) {}

protected:
    QString numberText(double value, bool editing) const override;
};

// One of fixed texts (a material's unit of measure), chosen, never typed. A stored text that
// is none of them is offered as well, so that showing a row never changes it. Empty is NULL.
class ChoiceCombo : public QComboBox
{
    Q_OBJECT
public:
    explicit ChoiceCombo(QWidget *parent = nullptr);
    void setChoices(const QStringList &choices);
    QVariant value() const;
    void setValue(const QVariant &value);

signals:
    void valueEdited();
};

// A date (date only) or a date and time editor that can also hold NULL, shown empty; its
// lowest value stands for NULL.
class DateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT
public:
    explicit DateTimeEdit(bool dateOnly, QWidget *parent = nullptr);
    bool dateOnly() const { return m_dateOnly; }
    QVariant value() const; // a null QDateTime for NULL; the day at 00:00 when date only
    void setValue(const QVariant &value);

private:
    bool m_dateOnly;
};

// A read-only text with a button; the card binds ButtonClick to its picker dialog.
class ButtonEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ButtonEdit(QWidget *parent = nullptr);
    QAction *button() const { return m_button; }
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);

signals:
    void ButtonClick();

private:
    QAction *m_button;
    QVariant m_value;
};

// A choice among fixed values shown as radio buttons in a box; a designed card binds it to
// the column it is named after.
class DbRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit DbRadioGroup(QWidget *parent = nullptr);
    // One button per caption; values[i] is what the i-th button stands for (its index when
    // values is empty).
    void setItems(const QStringList &captions, const QVariantList &values = {});
    QVariant value() const;
    void setValue(const QVariant &value);

signals:
    void valueEdited();

private:
    QButtonGroup *m_group;
    QVariantList m_values;
};

// The editor of a kind. list and displayField serve the lookup kinds; they may be empty.
QWidget *createEditor(EditorKind kind, quill::Dataset *list, const QString &displayField, QWidget *parent);

// The value an editor holds, converted to the field's type where it converts (an empty text
// is NULL); setEditorValue never counts as a user's edit.
QVariant editorValue(const QWidget *editor, QMetaType fieldType);
void setEditorValue(QWidget *editor, const QVariant &value);
// Calls f after every edit the user makes in the editor (not after setEditorValue).
void connectEdited(QWidget *editor, QObject *context, std::function<void()> f);

// Keeps an editor and one field of a dataset's current row in step: the editor shows the
// row's value (again after the dataset moves or reopens), and every user edit is written
// into the row, which puts the dataset into its editing state. Owned by the editor.
class FieldBinding : public QObject
{
    Q_OBJECT
public:
    FieldBinding(QWidget *editor, quill::Dataset *dataset, const QString &field);
    const QString &field() const { return m_field; }
    quill::Dataset *dataset() const { return m_dataset; }
    void load();
    void store();
    static FieldBinding *of(const QWidget *editor);

private:
    QWidget *m_editor;
    QPointer<quill::Dataset> m_dataset;
    QString m_field;
    bool m_busy = false; // guards against the write echoing back into the editor
};

} // namespace quill::ui
