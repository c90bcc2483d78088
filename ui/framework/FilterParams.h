#pragma once

#include <QString>

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;

namespace quill {
class Dataset;
}
namespace quill::ui {
class TLookupCombo;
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
void SetLookup(quill::Dataset &ds, const QString &param, const TLookupCombo *editor);
// 1 when ticked, 0 otherwise ("Удаленные").
void SetCheck(quill::Dataset &ds, const QString &param, const QCheckBox *editor);
// The date part of the editor's value (time cut off).
void SetDate(quill::Dataset &ds, const QString &param, const QDateTimeEdit *editor);

} // namespace quill::ui::filter
