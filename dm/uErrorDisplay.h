#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

class QMessageBox;
class QWidget;

namespace quill {
class DbError;
}

// The application's error display: the one place that shows an error or a fatal message
// to the user. Every code path that catches an exception at its edge hands it here. Tests
// install a presenter of their own, so that no test ever waits for a click.
namespace quill::errors {

enum class Severity
{
    Error, // an ordinary failure: the action stops, the program goes on
    Fatal, // the program cannot go on (the E1001 message); shown with a Close button
    Hint,  // an input refused as it was typed: shown beside the editor, nothing to click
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
std::unique_ptr<QMessageBox> makeMessageBox(Severity severity, const QString &text,
                                            const QString &title = {});
inline void showError(const QString &text)
{
    show(Severity::Error, text);
}
// Shows text, the words found for the database error error (userText's, mostly). A record
// conflict also has the lists on screen read anew: what they show is stale.
void showError(const quill::DbError &error, const QString &text);
inline void showFatal(const QString &text)
{
    show(Severity::Fatal, text);
}

// Shows the text of whatever exception is being handled (DbError, std::exception, other); an
// engine's error as userText() gives it, under "Не удалось выполнить действие".
void showCurrentException();
// The same under a lead line of the caller's ("Не удалось удалить запись").
void showCurrentException(const QString &lead);

// The edge of every slot body that may throw: runs body, and whatever it throws is shown
// through the error display (as showCurrentException does, under lead when one is given) and
// goes no further, since the event loop carries no exceptions. True when body ran through.
template <class Body> bool guard(Body &&body, const QString &lead = {})
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        if (lead.isEmpty())
            showCurrentException();
        else
            showCurrentException(lead);
        return false;
    }
}

// Shows text, the caller's words for the exception being handled, as showError(error, text)
// does for a database error.
void showCurrentExceptionAs(const QString &text);

// The same with a text of the caller's: describe runs while the exception is being handled
// (it may rethrow it to tell kinds apart), and what it returns is shown as an error.
template <class Body, class Describe>
requires std::is_invocable_r_v<QString, Describe>
bool guard(Body &&body, Describe &&describe)
{
    try {
        std::forward<Body>(body)();
        return true;
    } catch (...) {
        showCurrentExceptionAs(std::forward<Describe>(describe)());
        return false;
    }
}

// The engine refused a change because another attachment (another workstation) changed or
// holds the same row: an update conflict, a lock conflict or a lock wait that timed out, or
// an Edit procedure's RECORD_CHANGED (the row's version is no longer the one the card read).
bool isRecordConflict(const quill::DbError &error);
// What the user reads then.
QString recordConflictText();

// Announces, from the event loop, that the lists on screen read their rows anew: a record
// conflict was shown to the user, or the connection to the server was made again.
class RecordConflicts : public QObject
{
    Q_OBJECT
signals:
    void happened();
};
RecordConflicts &recordConflicts();
// Has recordConflicts() announce it once the event loop runs.
void listsStale();

// A refused keystroke, as a tip beside the editor (through the presenter when one is set).
void hint(QWidget *editor, const QString &text);

// The one place that turns a database error into what the user reads; it only makes the text
// (showing it is the caller's: showError(error, text), which also refreshes the lists after a
// record conflict):
// - a record conflict: recordConflictText();
// - a named exception: its own Russian text, as it is;
// - a write refused for want of disk space: the lead line and quill::disk::diskFullText();
// - a refusal about one value that fieldCaption names (the data layer's parameter index, or
//   the engine's "string right truncation" matched to the value of that length among
//   values): "Поле «…»: …";
// - anything else: the lead line saying what failed ("Не удалось сохранить запись"), the
//   error's own text below it.
QString userText(const quill::DbError &error, const QString &lead,
                 const std::function<QString(int parameterIndex)> &fieldCaption = {},
                 const QList<QVariant> &values = {});

// Application.Terminate: asks the start-up code to end the program at its next step.
void requestTermination();
bool terminationRequested();
void resetTermination(); // for tests

} // namespace quill::errors
