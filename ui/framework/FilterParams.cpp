/*
 * Writes the values of filter editors into dataset parameters and ties the editors' change signals
 * to one callback, both driven by the same rows. The free functions each format one kind of editor
 * and leave the dataset alone when it lacks the parameter; Table chooses among them by the row's
 * pass. Editors are held as plain widgets and cast at each use. connectChanges adds new
 * connections at each call, so calling it twice would report each change twice, while fill and
 * fillAll can run as often as the values are needed.
 */
#include "FilterParams.h"

#include "Dataset.h"
#include "Editors.h"
#include "InputRules.h"
#include "uErrorDisplay.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLineEdit>

#include <algorithm>

namespace quill::ui::filter {

void SetContains(quill::Dataset &ds, const QString &param, const QLineEdit *editor)
{
    // "abc" becomes "%abc%" and an empty editor gives "%%"; these two added characters are what
    // limitLengths sets aside.
    if (ds.hasParam(param))
        ds.setParam(param, QString(u'%' + editor->text() + u'%'));
}

void SetStartsWith(quill::Dataset &ds, const QString &param, const QLineEdit *editor)
{
    if (ds.hasParam(param))
        ds.setParam(param, QString(editor->text() + u'%'));
}

void SetLookup(quill::Dataset &ds, const QString &param, const LookupCombo *editor)
{
    // With no key the parameter gets a NULL that still carries the int type, not an untyped one.
    if (ds.hasParam(param))
        ds.setParam(param,
                    editor->keyValue().isNull() ? QVariant(QMetaType::fromType<int>()) : editor->keyValue());
}

void SetCheck(quill::Dataset &ds, const QString &param, const QCheckBox *editor)
{
    if (ds.hasParam(param))
        ds.setParam(param, editor->isChecked() ? 1 : 0);
}

void SetDate(quill::Dataset &ds, const QString &param, const QDateTimeEdit *editor)
{
    // 14.03.2024 17:45 is passed as 14.03.2024 00:00, still a date-time value.
    if (ds.hasParam(param))
        ds.setParam(param, QDateTime(editor->date(), QTime(0, 0)));
}

// The connections end with context or with the editor, whichever is destroyed first, so whatever
// onChange captures has to live as long as context.
void Table::connectChanges(QObject *context, const std::function<void()> &onChange) const
{
    for (const Binding &row : m_rows) {
        switch (row.pass) {
        case Pass::Contains:
        case Pass::StartsWith:
            if (auto *e = qobject_cast<QLineEdit *>(row.editor))
                QObject::connect(e, &QLineEdit::textChanged, context, onChange);
            else
                Q_ASSERT_X(false, "filter::Table", "a text filter needs a QLineEdit");
            break;
        case Pass::Date:
            // dateTimeChanged also fires when only the time part moves, although SetDate then
            // passes the same value as before.
            if (auto *e = qobject_cast<QDateTimeEdit *>(row.editor))
                QObject::connect(e, &QDateTimeEdit::dateTimeChanged, context, onChange);
            else
                Q_ASSERT_X(false, "filter::Table", "a date filter needs a QDateTimeEdit");
            break;
        case Pass::LookupKey:
            if (auto *e = qobject_cast<LookupCombo *>(row.editor))
                QObject::connect(e, &LookupCombo::keyEdited, context, onChange);
            else
                Q_ASSERT_X(false, "filter::Table", "a lookup filter needs a LookupCombo");
            break;
        case Pass::Check:
            if (auto *e = qobject_cast<QCheckBox *>(row.editor))
                QObject::connect(e, &QCheckBox::toggled, context, onChange);
            else
                Q_ASSERT_X(false, "filter::Table", "a check filter needs a QCheckBox");
            break;
        }
    }
}

// A row whose editor is null or of the wrong kind is skipped without an assertion here, and its
// parameter keeps the value it had.
void Table::fill(quill::Dataset &ds) const
{
    for (const Binding &row : m_rows) {
        switch (row.pass) {
        case Pass::Contains:
            if (auto *e = qobject_cast<const QLineEdit *>(row.editor))
                SetContains(ds, row.param, e);
            break;
        case Pass::StartsWith:
            if (auto *e = qobject_cast<const QLineEdit *>(row.editor))
                SetStartsWith(ds, row.param, e);
            break;
        case Pass::Date:
            if (auto *e = qobject_cast<const QDateTimeEdit *>(row.editor))
                SetDate(ds, row.param, e);
            break;
        case Pass::LookupKey:
            if (auto *e = qobject_cast<const LookupCombo *>(row.editor))
                SetLookup(ds, row.param, e);
            break;
        case Pass::Check:
            if (auto *e = qobject_cast<const QCheckBox *>(row.editor))
                SetCheck(ds, row.param, e);
            break;
        }
    }
}

void Table::limitLengths(quill::Dataset &ds) const
{
    for (const Binding &row : m_rows) {
        // -1 marks the passes that take no text, so their rows are left out below.
        const int marks = row.pass == Pass::Contains ? 2 : row.pass == Pass::StartsWith ? 1 : -1;
        auto *editor = qobject_cast<QLineEdit *>(row.editor);
        if (marks < 0 || !editor)
            continue;
        const quill::Dataset::Parameter *p = ds.parameter(row.param);
        const int chars = p ? maxChars(p->column) : 0;
        if (chars <= 0)
            continue;
        // A parameter of 50 characters leaves 48 to type for Contains and 49 for StartsWith. With
        // a length of 1, Contains would give -1, which is raised to 0. An editor bound in several
        // rows ends up with the limit of the last one.
        const int limit = std::max(chars - marks, 0);
        editor->setMaxLength(limit);
        // The hint is connected once, whatever the number of bindings; it names the limit of
        // the moment.
        if (!editor->property("quillFilterHint").toBool()) {
            // The mark sits on the editor itself, so it also holds when limitLengths runs again or
            // another table binds the same editor.
            editor->setProperty("quillFilterHint", true);
            QObject::connect(editor, &QLineEdit::inputRejected, editor, [editor] {
                const auto *box = qobject_cast<const QGroupBox *>(editor->parentWidget());
                const QString title = box ? box->title().trimmed() : QString();
                const QString limitText = QStringLiteral("не более %1 символов").arg(editor->maxLength());
                quill::errors::hint(editor, title.isEmpty()
                                                ? QStringLiteral("Фильтр: ") + limitText
                                                : QStringLiteral("Фильтр «%1»: %2").arg(title, limitText));
            });
        }
    }
}

void Table::fillAll(quill::Dataset &ds) const
{
    for (const QString &name : ds.paramNames()) {
        // Names are compared without regard to case, so a row written as "name" still owns the
        // parameter "NAME" and it is not cleared.
        const bool own = std::any_of(m_rows.begin(), m_rows.end(), [&](const Binding &row) {
            return row.param.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!own)
            ds.setParam(name, QVariant());
    }
    fill(ds);
}

} // namespace quill::ui::filter
