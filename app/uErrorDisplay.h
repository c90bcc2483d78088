#pragma once

#include <QString>

#include <functional>
#include <memory>

class QMessageBox;

// The application's error display: the one place that shows an error or a fatal message
// to the user. Every code path that catches an exception at its edge hands it here. Tests
// install a presenter of their own, so that no test ever waits for a click.
namespace quill::errors {

enum class Severity {
    Error, // an ordinary failure: the action stops, the program goes on
    Fatal, // the program cannot go on (the E1001 message); shown with a Close button
};

using Presenter = std::function<void(Severity, const QString &text)>;

// Replaces the presenter; returns the previous one. An empty presenter restores the
// default: a modal message box when a QApplication exists, standard error otherwise.
Presenter setPresenter(Presenter presenter);

void show(Severity severity, const QString &text);
// The same with a title of its own for the message box (the application's name otherwise);
// presenters see the text only.
void show(Severity severity, const QString &text, const QString &title);

// The message box the default presenter runs modally: Close for a fatal message, OK
// otherwise; "\r\n" line breaks of the system's texts shown as line breaks.
std::unique_ptr<QMessageBox> makeMessageBox(Severity severity, const QString &text, const QString &title = {});
inline void showError(const QString &text) { show(Severity::Error, text); }
inline void showFatal(const QString &text) { show(Severity::Fatal, text); }

// Shows the text of whatever exception is being handled (DbError, std::exception, other).
void showCurrentException();

// Application.Terminate: asks the start-up code to end the program at its next step.
void requestTermination();
bool terminationRequested();
void resetTermination(); // for tests

} // namespace quill::errors
