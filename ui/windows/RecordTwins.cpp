/*
 * Holds two helpers for record cards: cardText reads what stands in a card's editors, and
 * openRecordLater opens a record of a list for editing. The second works from the event loop and
 * puts itself off again for as long as the frame still has a card, then looks for the record,
 * widening the list if needed.
 */
#include "RecordTwins.h"

#include "Dataset.h"
#include "uErrorDisplay.h"
#include "uGridFrame.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTimer>

namespace quill::ui {

namespace {

// The editor of a field: a generated card's "{FIELD}_TCX", a designed card's "TCX{FIELD}" in
// the box named after the field.
const QWidget *editorOf(const QWidget *card, const QString &field)
{
    if (const auto *editor = card->findChild<QWidget *>(field + QStringLiteral("_TCX")))
        return editor;
    // The box is searched by its own name first, so the editor is sought only inside it.
    if (const auto *box = card->findChild<QGroupBox *>(field))
        return box->findChild<QWidget *>(QStringLiteral("TCX") + field);
    return nullptr;
}

} // namespace

QString cardText(const QWidget *card, std::initializer_list<const char *> fields)
{
    QStringList parts;
    for (const char *name : fields) {
        const QWidget *editor = editorOf(card, QString::fromLatin1(name));
        QString text;
        if (const auto *combo = qobject_cast<const QComboBox *>(editor))
            text = combo->currentText();
        else if (const auto *line = qobject_cast<const QLineEdit *>(editor))
            text = line->text();
        // A field without an editor, or with one of another type, leaves text empty and is skipped
        // without a stray comma.
        if (!text.trimmed().isEmpty())
            parts.append(text.trimmed());
    }
    return parts.join(QStringLiteral(", "));
}

void openRecordLater(TGridFrame *frame, int id, std::function<void()> clearFilter)
{
    // The frame may be destroyed before the timer fires; the pointer then turns null.
    const QPointer<TGridFrame> target = frame;
    QTimer::singleShot(0, frame, [target, id, clearFilter] {
        if (!target)
            return;
        if (target->DictFM) { // the card that asked is still being closed
            openRecordLater(target, id, clearFilter);
            return;
        }
        quill::errors::guard([&] {
            quill::Dataset *ds = target->dataset();
            if (!ds)
                return;
            // A record hidden by the filter gets a second chance: the filter is cleared, the list
            // refreshed and the ID sought once more before the error is shown.
            if (!ds->isOpen() || !ds->locate(u"ID", id)) {
                if (clearFilter)
                    clearFilter();
                target->actRefresh->trigger();
            }
            if (ds->isOpen() && ds->locate(u"ID", id))
                target->actEdit->trigger();
            else
                quill::errors::showError(
                    QStringLiteral(
                        "Запись (код %1) не показана в списке: проверьте, не помечена ли она удаленной")
                        .arg(id));
        });
    });
}

} // namespace quill::ui
