#include "FilterParams.h"

#include "Dataset.h"
#include "Editors.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLineEdit>

namespace quill::ui::filter {

void SetContains(quill::Dataset &ds, const QString &param, const QLineEdit *editor)
{
    if (ds.hasParam(param))
        ds.setParam(param, QString(u'%' + editor->text() + u'%'));
}

void SetStartsWith(quill::Dataset &ds, const QString &param, const QLineEdit *editor)
{
    if (ds.hasParam(param))
        ds.setParam(param, QString(editor->text() + u'%'));
}

void SetLookup(quill::Dataset &ds, const QString &param, const TLookupCombo *editor)
{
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
    if (ds.hasParam(param))
        ds.setParam(param, QDateTime(editor->date(), QTime(0, 0)));
}

} // namespace quill::ui::filter
