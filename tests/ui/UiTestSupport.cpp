/*
 * Lets UI tests run real windows against a throwaway database and act as the user would.
 * UiDatabase copies a template into its sandbox, opens a data module on it and swaps the program's
 * globals; ScriptedAsker and SettingsFile likewise replace program-wide hooks while they live, so
 * such objects belong on the test's stack. WhenModal gets at dialogs that block the test, and the
 * remaining helpers type, choose, read grids and clear up windows. Helpers that cannot do their
 * work mark the test as failed and return, whereas a broken set-up ends the process.
 */
#include "UiTestSupport.h"

#include "Editors.h"
#include "GridModel.h"
#include "uGridFrame.h"

#include "Settings.h"
#include "uBaseForm.h"
#include "uDataDM.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QTimer>

namespace quill::test {

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

// The carried scripts with the framework's test family after them, provisioned once per content.
QString frameworkTemplate()
{
    // The script's bytes are part of the template's key, so editing the script gets a new template
    // without any clearing up.
    return provisionedTemplate(readAll(QStringLiteral(QUILL_UI_TEST_SCRIPT)));
}

} // namespace

UiDatabase::UiDatabase(Scripts scripts)
{
    const QString folder = m_sandbox.path() + QStringLiteral("/Quillmoret/db");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/database.fdb");
    if (scripts == Scripts::Carried) {
        installTemplate(m_sandbox.path());
    } else {
        // No old file needs removing here, unlike in installTemplate, since the sandbox is new.
        if (!QFile::copy(frameworkTemplate(), target))
            qFatal("cannot copy the framework's template");
        QFile(target).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    TDataDM::Options options;
    options.arguments = QStringList{};
    // This folder is only named, not created, so there is no script_update.txt in it to run; the
    // framework's script is already in the template.
    options.programFolder = m_sandbox.filePath(QStringLiteral("program"));
    options.dataLocation = m_sandbox.path();
    options.forcedWrites = false;
    m_dm = std::make_unique<TDataDM>(options);
    if (!m_dm->isConnected())
        qFatal("the test's data module did not connect");
    // Saved only once the new module is connected, and restored by the destructor, so a UiDatabase
    // may be nested inside another.
    m_previousDM = DataDM;
    m_previousRole = CurrentRoleID;
    m_previousUser = CurrentUserID;
    DataDM = m_dm.get();
    CurrentUserID = 1;
    CurrentRoleID = 1;
}

UiDatabase::~UiDatabase()
{
    // Runs before the members are destroyed, so DataDM stops pointing at this module while it
    // still exists. The sandbox is declared before the module and therefore outlives it.
    DataDM = m_previousDM;
    CurrentRoleID = m_previousRole;
    CurrentUserID = m_previousUser;
}

void UiDatabase::exec(const QString &sql)
{
    m_dm->pFIBDatabaseMain.execute(sql);
}

QVariant UiDatabase::scalar(const QString &sql)
{
    return m_dm->pFIBDatabaseMain.query(sql).value(0).value(0);
}

int UiDatabase::count(const QString &table, const QString &where)
{
    // The condition comes without its keyword: "ORDERS" and "ID = 1" give "select count(*) from
    // ORDERS where ID = 1".
    return scalar(QStringLiteral("select count(*) from ") + table +
                  (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
        .toInt();
}

ScriptedAsker::ScriptedAsker()
{
    // Both kinds of question draw on the same queue through answer(). Here anything but Yes counts
    // as a refusal, while the choice asker below passes the answer on unchanged.
    m_previous = ui::setAsker(
        [this](const QString &title, const QString &text) { return answer(title, text) == ui::Answer::Yes; });
    m_previousChoice =
        ui::setChoiceAsker([this](const QString &title, const QString &text) { return answer(title, text); });
}

ScriptedAsker::~ScriptedAsker()
{
    ui::setChoiceAsker(std::move(m_previousChoice));
    ui::setAsker(std::move(m_previous));
}

ui::Answer ScriptedAsker::answer(const QString &title, const QString &text)
{
    m_titles.append(title);
    m_asked.append(text);
    // With one No queued, the first question gets No and each later one Yes.
    return m_answers.isEmpty() ? ui::Answer::Yes : m_answers.takeFirst();
}

// The time limit is counted in ticks of 10 ms, so the default 5000 gives 500 tries.
WhenModal::WhenModal(std::function<void(QWidget *)> f, int timeoutMs, std::function<bool(QWidget *)> which)
    : m_f(std::move(f)), m_which(std::move(which)), m_timer(new QTimer), m_left(timeoutMs / 10)
{
    // A dialog's exec() blocks the test but runs an event loop of its own, in which this timer
    // still fires. Deleting the timer also drops the connection, so the captured this is not used
    // after destruction.
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && (!m_which || m_which(w))) {
            // Stopped before anything else, because waiting for activation and f itself can
            // process events, and another tick would run f a second time.
            m_timer->stop();
            m_ran = true;
            // Focus and typing behave as for a person only in the active window.
            if (!QTest::qWaitForWindowActive(w, 2000))
                qWarning("the modal window did not become active");
            m_f(w);
            // A failed check inside f must not leave the test waiting on the dialog.
            if (QTest::currentTestFailed())
                if (auto *d = qobject_cast<QDialog *>(w))
                    QTimer::singleShot(0, d, [d] {
                        // Queued until f's own work has unwound, and skipped if the dialog has
                        // been closed or deleted meanwhile.
                        if (d->isVisible())
                            d->done(QDialog::Rejected);
                    });
            return;
        }
        // Only ticks without a suitable widget use up the limit; a modal window that m_which
        // rejects counts as none.
        if (--m_left <= 0)
            m_timer->stop();
    });
    m_timer->start(10);
}

WhenModal::~WhenModal()
{
    delete m_timer;
}

SettingsFile::SettingsFile(const QByteArray &ini)
{
    QFile f(path());
    if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size())
        qFatal("cannot write the settings file");
    // Closing flushes the text to disk before the settings are pointed at the file.
    f.close();
    ui::settings::setFilePathOverride(path());
}

SettingsFile::~SettingsFile()
{
    ui::settings::setFilePathOverride(QString());
}

QByteArray readWorkbookJson(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUILL_UI_READ_XLSX), path});
    // A start that fails, a run of over a minute and a non-zero exit code all end here; the caller
    // gets an empty array and has to stop by itself.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        QTest::qFail(qPrintable(QStringLiteral("cannot read %1 with openpyxl: %2")
                                    .arg(path, QString::fromUtf8(p.readAllStandardError()))),
                     __FILE__, __LINE__);
        return {};
    }
    return p.readAllStandardOutput();
}

void useFilter(QWidget *window, const QString &editor, const QString &text)
{
    if (auto *line = window->findChild<QLineEdit *>(editor)) {
        // The text is added to what the line holds; unlike retype, nothing is cleared first.
        typeText(line, text);
    } else if (auto *combo = window->findChild<ui::LookupCombo *>(editor)) {
        const int index = combo->findText(text);
        if (index < 0) {
            QTest::qFail(qPrintable(QStringLiteral("no entry ") + text), __FILE__, __LINE__);
            return;
        }
        // Setting the index from code does not emit activated, so handlers that wait for a user's
        // choice need the signal sent by hand.
        combo->setCurrentIndex(index);
        emit combo->activated(index); // the user's choice
    } else if (auto *box = window->findChild<QCheckBox *>(editor)) {
        // A click flips the box whatever its state, and text is ignored.
        box->click();
    } else {
        QTest::qFail(qPrintable(QStringLiteral("no filter editor ") + editor), __FILE__, __LINE__);
    }
}

void typeText(QWidget *widget, const QString &text)
{
    if (!widget) {
        QTest::qFail("typing into no widget", __FILE__, __LINE__);
        return;
    }
    widget->setFocus();
    for (QChar c : text) {
        // The character travels as the event's text with no real key code, which is how letters
        // such as Cyrillic ones get through. Handlers that look at key codes see Key_unknown.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

QStringList columnTexts(TGridFrame *frame, const char *field)
{
    QStringList out;
    const int c = frame->Model->columnOfField(QString::fromLatin1(field));
    // data() without a role returns the display text, so values come as the grid formats them.
    for (int r = 0; r < frame->Model->rowCount(); ++r)
        out.append(frame->Model->index(r, c).data().toString());
    return out;
}

void retype(QWidget *card, const QString &field, const QString &text)
{
    // The editor is found by name in two steps: for NAME, the group box "NAME" and inside it
    // "TCXNAME". A failed check returns from this function only, so the caller carries on with the
    // test marked as failed.
    auto *box = card->findChild<QGroupBox *>(field);
    QVERIFY2(box, qPrintable(field));
    QWidget *editor = box->findChild<QWidget *>(QStringLiteral("TCX") + field);
    QVERIFY2(editor, qPrintable(field));
    if (auto *combo = qobject_cast<quill::ui::LookupCombo *>(editor)) {
        combo->setFocus();
        // Typing goes to the combo's inner line edit, emptied first so that the old text does not
        // mix with the new.
        combo->lineEdit()->selectAll();
        combo->lineEdit()->del();
        typeText(combo->lineEdit(), text);
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setFocus();
        line->selectAll();
        line->del();
        typeText(line, text);
    } else {
        QFAIL(qPrintable(field + QStringLiteral(": no text editor")));
    }
}

QString screenshotFolder()
{
    const QString folder = QStringLiteral(QUILL_UI_SCREENSHOTS);
    QDir().mkpath(folder);
    return folder;
}

} // namespace quill::test

void quill::test::deleteLeftoverWindows()
{
    // Only windows nobody owns: a dialog with a parent goes with its parent.
    QList<QPointer<QWidget>> leftovers;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        // The type check leaves other top-level widgets, such as popups, alone.
        if (!w->parent() &&
            (qobject_cast<TfmBase *>(w) || qobject_cast<QDialog *>(w) || qobject_cast<QMainWindow *>(w)))
            leftovers.append(w);
    }
    // Deleting one window may take another on the list with it; its QPointer is then null, and
    // deleting null does nothing.
    for (const QPointer<QWidget> &w : leftovers)
        delete w.data();
}
