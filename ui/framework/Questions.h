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

} // namespace quill::ui
