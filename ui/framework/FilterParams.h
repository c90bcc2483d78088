#pragma once

#include <QList>
#include <QString>

#include <functional>

class QCheckBox;
class QObject;
class QWidget;
class QDateTimeEdit;
class QLineEdit;

namespace quill {
class Dataset;
}
namespace quill::ui {
class LookupCombo;
}

// The filter values of FillParameters. Each sets the parameter only when the dataset has
// one of that name; a parameter that is not set keeps its previous value.
namespace quill::ui::filter {

// "%" + text + "%": contains, without regard to case; never NULL, so an empty editor
// matches every row.
void SetContains(quill::Dataset &ds, const QString &param, const QLineEdit *editor);
// text + "%": starts with.
void SetStartsWith(quill::Dataset &ds, const QString &param, const QLineEdit *editor);
// The chosen entry's key, NULL when nothing is chosen.
void SetLookup(quill::Dataset &ds, const QString &param, const LookupCombo *editor);
// 1 when ticked, 0 otherwise ("Удаленные").
void SetCheck(quill::Dataset &ds, const QString &param, const QCheckBox *editor);
// The date part of the editor's value (time cut off).
void SetDate(quill::Dataset &ds, const QString &param, const QDateTimeEdit *editor);

// How a filter editor's value reaches its parameter; each is one of the functions above.
enum class Pass
{
    Contains,   // a QLineEdit: "%" + text + "%"
    StartsWith, // a QLineEdit: text + "%"
    Date,       // a QDateTimeEdit: the date part
    LookupKey,  // a LookupCombo: the key, NULL when nothing is chosen
    Check,      // a QCheckBox: 1 / 0
};

struct Binding
{
    QWidget *editor = nullptr;
    QString param;
    Pass pass = Pass::Contains;
};

// A window's plain filters as one table: the same rows connect the editors' change signals
// and fill the parameters, so the two never disagree. A row whose editor is not of the kind
// its Pass needs is a programming error (Q_ASSERT in debug builds, ignored otherwise).
class Table
{
public:
    Table() = default;
    Table(std::initializer_list<Binding> rows) : m_rows(rows) {}

    void append(const Binding &row) { m_rows.append(row); }
    const QList<Binding> &rows() const { return m_rows; }

    // Calls onChange, in context, whenever an editor of the table changes: text typed, date
    // changed, a lookup entry chosen by the user, a box ticked.
    void connectChanges(QObject *context, const std::function<void()> &onChange) const;
    // Sets each row's parameter from its editor (only the parameters the dataset has).
    void fill(quill::Dataset &ds) const;
    // The same, and every other parameter of the dataset to NULL: for a list that windows
    // with more filters share, whose values must not narrow this one.
    void fillAll(quill::Dataset &ds) const;
    // Lets each text editor of the table hold no more than its parameter carries: the
    // parameter's length as the dataset's select declares it, less the "%" its Pass adds
    // (two for Contains, one for StartsWith); a keystroke beyond it is refused with a hint.
    // Once, when the table is bound to its dataset (it prepares the select if need be;
    // throws DbError as a prepare does). Editors of parameters that are not text keep theirs.
    void limitLengths(quill::Dataset &ds) const;

private:
    QList<Binding> m_rows;
};

} // namespace quill::ui::filter
