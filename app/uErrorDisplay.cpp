/*
 * Sends each error text to the installed presenter or, when none is set, to a message box or
 * standard error. Both show() overloads and showCurrentException() end in the same dispatch, and
 * g_title carries an optional title past the presenter's two-argument signature. The termination
 * flag is separate state, set here and polled by the caller.
 */
#include "uErrorDisplay.h"

#include "DbError.h"

#include <QApplication>
#include <QMessageBox>

#include <atomic>
#include <utility>
#include <cstdio>

namespace quill::errors {

namespace {

Presenter &current()
{
    static Presenter presenter;
    return presenter;
}

std::atomic_bool g_terminate{false};
QString g_title; // the title of the message being shown, when it has one

void defaultPresenter(Severity severity, const QString &text)
{
    // Widgets need a QApplication; with a plain QCoreApplication, or no application at all, the
    // cast gives null and the text goes to stderr.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        makeMessageBox(severity, text, g_title)->exec();
        return;
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

} // namespace

std::unique_ptr<QMessageBox> makeMessageBox(Severity severity, const QString &text, const QString &title)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    auto box = std::make_unique<QMessageBox>(QMessageBox::Critical,
                                             title.isEmpty() ? QCoreApplication::applicationName() : title, shown);
    box->setStandardButtons(severity == Severity::Fatal ? QMessageBox::Close : QMessageBox::Ok);
    return box;
}

Presenter setPresenter(Presenter presenter)
{
    Presenter previous = std::move(current());
    current() = std::move(presenter);
    return previous;
}

void show(Severity severity, const QString &text)
{
    if (current())
        current()(severity, text);
    else
        defaultPresenter(severity, text);
}

void show(Severity severity, const QString &text, const QString &title)
{
    // Putting the former title back lets titled calls nest and leaves later untitled ones with the
    // application's name.
    const QString previous = std::exchange(g_title, title);
    show(severity, text);
    g_title = previous;
}

void showCurrentException()
{
    try {
        // Rethrows the exception being handled to sort it by type, so call this only from a catch
        // block; with no such exception, throw ends the program.
        throw;
    } catch (const DbError &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QStringLiteral("Неизвестная ошибка"));
    }
}

void requestTermination()
{
    // exit() acts only on a running event loop; the flag also covers a request made before one
    // starts.
    g_terminate = true;
    QCoreApplication::exit(1);
}

bool terminationRequested()
{
    return g_terminate;
}

void resetTermination()
{
    g_terminate = false;
}

} // namespace quill::errors
