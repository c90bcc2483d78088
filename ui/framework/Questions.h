#pragma once

#include <QString>

#include <functional>

class QWidget;

// The framework's OK/Cancel questions ("Вы уверены, что хотите удалить выбранную строку?",
// "Данные были изменены. Сохранить?"). Like the error display, the question is put in one
// place that tests replace, so no test waits for a click.
namespace quill::ui {

using Asker = std::function<bool(const QString &title, const QString &text)>;

// Replaces the asker; returns the previous one. An empty asker restores the default: a
// modal message box with OK and Cancel.
Asker setAsker(Asker asker);
// True when the user answered OK.
bool askOkCancel(QWidget *parent, const QString &title, const QString &text);
// The same question with buttons of its own ("Сохранить как…" / "Закрыть"); the asker
// answers it as any other (true for the first button).
bool askChoice(QWidget *parent, const QString &title, const QString &text, const QString &yesText,
               const QString &noText);

// The three answers of "Данные были изменены. Сохранить?" on closing a card: save, drop
// the changes, or stay in the card.
enum class Answer
{
    Yes,
    No,
    Cancel
};
using ChoiceAsker = std::function<Answer(const QString &title, const QString &text)>;
// Replaces the asker of askYesNoCancel; returns the previous one.
ChoiceAsker setChoiceAsker(ChoiceAsker asker);
// The question with "Да", "Нет" and "Отмена". Without a choice asker a replaced OK/Cancel
// asker answers it (OK as "Да", Cancel as "Нет"); without either, a modal message box.
Answer askYesNoCancel(QWidget *parent, const QString &title, const QString &text);

// The file-save dialog; tests replace it. Returns the chosen path, empty when cancelled.
using SavePathChooser =
    std::function<QString(QWidget *parent, const QString &title, const QString &suggested)>;
SavePathChooser setSavePathChooser(SavePathChooser chooser);
QString chooseSavePath(QWidget *parent, const QString &title, const QString &suggested);

// The file-open dialog over a folder, with a name filter ("Резервные копии (*.fbk)"); tests
// replace it. Returns the chosen path, empty when cancelled.
using OpenPathChooser = std::function<QString(QWidget *parent, const QString &title, const QString &folder,
                                              const QString &filter)>;
OpenPathChooser setOpenPathChooser(OpenPathChooser chooser);
QString chooseOpenPath(QWidget *parent, const QString &title, const QString &folder, const QString &filter);

} // namespace quill::ui
