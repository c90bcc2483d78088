#include "uErrorDisplay.h"

#include "DbError.h"
#include "DiskSpace.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QToolTip>
#include <QWidget>

#include <atomic>
#include <cstdio>
#include <utility>

namespace quill::errors {

namespace {

Presenter &current()
{
    static Presenter presenter;
    return presenter;
}

std::atomic_bool g_terminate{false};
QString g_title; // the title of the message being shown, when it has one

QWidget *g_hintEditor = nullptr; // the editor a hint being shown belongs to

void defaultPresenter(Severity severity, const QString &text)
{
    if (severity == Severity::Hint) {
        if (g_hintEditor && qobject_cast<QApplication *>(QCoreApplication::instance()))
            QToolTip::showText(g_hintEditor->mapToGlobal(QPoint(0, g_hintEditor->height())), text,
                               g_hintEditor);
        return;
    }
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
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Critical, title.isEmpty() ? QCoreApplication::applicationName() : title, shown);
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
    const QString previous = std::exchange(g_title, title);
    show(severity, text);
    g_title = previous;
}

void showCurrentException()
{
    showCurrentException(QStringLiteral("Не удалось выполнить действие"));
}

void showCurrentException(const QString &lead)
{
    try {
        throw;
    } catch (const DbError &e) {
        // The data layer's own refusals are Russian sentences already; the engine's get a lead.
        showError(e, e.kind() == DbError::Kind::Engine ? userText(e, lead) : e.message());
    } catch (const Error &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QStringLiteral("Неизвестная ошибка"));
    }
}

void showError(const DbError &error, const QString &text)
{
    // Announced from the event loop: the lists read anew while the message is read.
    if (isRecordConflict(error))
        listsStale();
    showError(text);
}

void showCurrentExceptionAs(const QString &text)
{
    try {
        throw;
    } catch (const DbError &e) {
        showError(e, text);
    } catch (...) {
        showError(text);
    }
}

void hint(QWidget *editor, const QString &text)
{
    QWidget *previous = std::exchange(g_hintEditor, editor);
    show(Severity::Hint, text);
    g_hintEditor = previous;
}

bool isRecordConflict(const DbError &error)
{
    // RECORD_CHANGED: the exception the Edit procedures raise for a row read at another version.
    return error.isConflict() ||
           (error.kind() == DbError::Kind::Engine && error.exceptionName() == u"RECORD_CHANGED");
}

QString recordConflictText()
{
    return QStringLiteral("Запись изменена другим пользователем. Обновите список и повторите.");
}

RecordConflicts &recordConflicts()
{
    static RecordConflicts instance;
    return instance;
}

void listsStale()
{
    QMetaObject::invokeMethod(&recordConflicts(), &RecordConflicts::happened, Qt::QueuedConnection);
}

QString userText(const DbError &error, const QString &lead, const std::function<QString(int)> &fieldCaption,
                 const QList<QVariant> &values)
{
    if (isRecordConflict(error))
        return recordConflictText();
    if (error.isNamedException())
        return error.exceptionText();
    // The engine's own words for it are English.
    if (error.isDiskFull())
        return lead + QLatin1Char('\n') + quill::disk::diskFullText();
    int index = error.parameterIndex();
    // "string right truncation … expected length 128, actual 256": the one text value longer
    // than expected ("actual" is the length of what was sent, buffer included, not the value's).
    static const QRegularExpression truncation(QStringLiteral("expected length (\\d+), actual \\d+"));
    const QRegularExpressionMatch m =
        error.kind() == DbError::Kind::Engine ? truncation.match(error.message()) : QRegularExpressionMatch();
    const bool truncated = m.hasMatch();
    if (truncated && index < 0) {
        const qsizetype expected = m.captured(1).toLongLong();
        for (qsizetype i = 0; i < values.size(); ++i)
            if (values[i].metaType() == QMetaType::fromType<QString>() &&
                values[i].toString().size() > expected) {
                if (index >= 0) { // two values that long: which one is not known
                    index = -1;
                    break;
                }
                index = int(i);
            }
    }
    const QString caption = index >= 0 && fieldCaption ? fieldCaption(index) : QString();
    if (!caption.isEmpty()) {
        const QString field = QStringLiteral("Поле «%1»: ").arg(caption);
        if (truncated)
            return field + QStringLiteral("не более %1 символов").arg(m.captured(1));
        // The data layer speaks of "параметра N"; the user knows the field.
        const QString parameter = QStringLiteral("параметра %1").arg(index + 1);
        if (error.message().contains(parameter)) {
            QString text = error.message();
            return text.replace(parameter, QStringLiteral("поля «%1»").arg(caption));
        }
        return field + error.message();
    }
    return lead + QLatin1Char('\n') + error.message();
}

void requestTermination()
{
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
