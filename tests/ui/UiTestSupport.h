#pragma once

#include "Questions.h"
#include "TestSupport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TDataDM;
class TGridFrame;
class QTimer;
class QWidget;

namespace quill::test {

// A data module on a fresh copy of a provisioned database, installed as the program's
// DataDM, with user 1 / role 1 logged in; the previous values come back on destruction.
// Framework: the carried scripts with tests/ui/fw_procedures.sql run after them (made once
// per build and script content). Carried: the carried scripts alone.
class UiDatabase
{
public:
    enum class Scripts
    {
        Framework,
        Carried
    };
    explicit UiDatabase(Scripts scripts = Scripts::Framework);
    ~UiDatabase();
    TDataDM &dm() { return *m_dm; }
    void exec(const QString &sql);
    QVariant scalar(const QString &sql);
    int count(const QString &table, const QString &where = {});

private:
    Sandbox m_sandbox;
    std::unique_ptr<TDataDM> m_dm;
    TDataDM *m_previousDM = nullptr;
    int m_previousRole = 0;
    int m_previousUser = 0;
};

// Answers the framework's questions with the queued answers, in the order asked (OK or
// "Да" once they run out), and records what was asked. An OK/Cancel question takes "Да" as
// OK and the other two as Cancel.
class ScriptedAsker
{
public:
    ScriptedAsker();
    ~ScriptedAsker();
    void queue(bool ok) { m_answers.append(ok ? ui::Answer::Yes : ui::Answer::No); }
    void queue(ui::Answer answer) { m_answers.append(answer); }
    const QStringList &asked() const { return m_asked; }
    const QStringList &titles() const { return m_titles; }

private:
    ui::Answer answer(const QString &title, const QString &text);

    QList<ui::Answer> m_answers;
    QStringList m_asked;
    QStringList m_titles;
    ui::Asker m_previous;
    ui::ChoiceAsker m_previousChoice;
};

// Runs f once on the active modal widget as soon as there is one (checked every 10 ms, for
// at most timeoutMs, and never after the object is gone); records whether it ran. With which,
// only on a modal widget which accepts (a message that follows a dialog, not the dialog).
class WhenModal
{
public:
    explicit WhenModal(std::function<void(QWidget *)> f, int timeoutMs = 5000,
                       std::function<bool(QWidget *)> which = {});
    ~WhenModal();
    bool ran() const { return m_ran; }

private:
    std::function<void(QWidget *)> m_f;
    std::function<bool(QWidget *)> m_which;
    QTimer *m_timer;
    int m_left;
    bool m_ran = false;
};

// A settings file of the test's own with the given INI text, used by every lookup while
// the object lives.
class SettingsFile
{
public:
    explicit SettingsFile(const QByteArray &ini);
    ~SettingsFile();
    QString path() const { return m_sandbox.filePath(QStringLiteral("quillmoret.ini")); }

private:
    Sandbox m_sandbox;
};

// Reads a workbook through openpyxl (/usr/bin/python3): {"sheets": [{"name", "cells":
// {"A1": {"value", "type", "bold", "size", "border", "line", "format", "align"}}, "merged": [...],
// "widths": {"A": w}}]}. Fails the test when it cannot.
QByteArray readWorkbookJson(const QString &path);

// Types text into a widget as key presses carrying the characters (QTest's key clicks know
// only ASCII).
void typeText(QWidget *widget, const QString &text);

// Works the filter editor named editor of a window as staff do: types text into a line
// edit, chooses the entry text of a lookup combo, clicks a check box. Fails the test when the
// window has no such editor or the combo no such entry.
void useFilter(QWidget *window, const QString &editor, const QString &text);

// Deletes the windows a test function left open (one that failed or skipped half-way), so
// that none of them queries a database the next test no longer has. For cleanup().
void deleteLeftoverWindows();

// The display texts of one column of a frame's grid, row by row.
QStringList columnTexts(TGridFrame *frame, const char *field);

// Types text into the editor generated in a designed card's box for field (a lookup's text or
// a line editor), replacing what it held.
void retype(QWidget *card, const QString &field, const QString &text);

// The folder the tests write their screenshots to (the build folder of the tests).
QString screenshotFolder();

} // namespace quill::test
