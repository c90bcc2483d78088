/*
 * Puts questions and file dialogs to the user through replaceable functions. Function-local
 * statics hold the replacements, empty at first; an ask or choose call uses a replacement if one
 * is set and otherwise opens a modal box or the Qt file dialog. The set functions swap a
 * replacement in and hand back the old one, so a caller can restore it afterwards.
 */
#include "Questions.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace quill::ui {

namespace {

Asker &current()
{
    static Asker asker;
    return asker;
}

ChoiceAsker &choiceAsker()
{
    static ChoiceAsker asker;
    return asker;
}

SavePathChooser &chooser()
{
    static SavePathChooser c;
    return c;
}

OpenPathChooser &openChooser()
{
    static OpenPathChooser c;
    return c;
}

// The question's box with the buttons given, in their order, the first the default and the
// last the one Esc gives; returns the index of the button clicked (the last when closed).
int runQuestion(QWidget *parent, const QString &title, const QString &text,
                const QList<QPair<QString, QMessageBox::ButtonRole>> &buttons)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Question, title, shown, QMessageBox::NoButton, parent);
    QList<QAbstractButton *> made;
    for (const auto &[caption, role] : buttons)
        made.append(box.addButton(caption, role));
    // Needs at least one button, as first() on an empty list is undefined. The cast holds because
    // addButton with a text and a role returns a QPushButton.
    box.setDefaultButton(static_cast<QPushButton *>(made.first()));
    box.setEscapeButton(made.last());
    box.exec();
    // The index follows the order of the buttons argument, not the place where the platform's
    // layout puts a role. A button that is not found gives -1 and becomes the last index: with
    // three buttons that is 2, which askYesNoCancel turns into Cancel.
    const qsizetype clicked = made.indexOf(box.clickedButton());
    return int(clicked < 0 ? made.size() - 1 : clicked);
}

} // namespace

Asker setAsker(Asker asker)
{
    // Moving leaves the stored function in an unspecified state, so the assignment below must come
    // before any other use of it.
    Asker previous = std::move(current());
    current() = std::move(asker);
    return previous;
}

bool askOkCancel(QWidget *parent, const QString &title, const QString &text)
{
    if (current())
        return current()(title, text);
    return runQuestion(parent, title, text,
                       {{QStringLiteral("ОК"), QMessageBox::AcceptRole},
                        {QStringLiteral("Отмена"), QMessageBox::RejectRole}}) == 0;
}

bool askChoice(QWidget *parent, const QString &title, const QString &text, const QString &yesText,
               const QString &noText)
{
    // A replacement sees the title and the text but not the two captions, so it can tell this
    // question from an OK/Cancel one only by those.
    if (current())
        return current()(title, text);
    return runQuestion(parent, title, text,
                       {{yesText, QMessageBox::AcceptRole}, {noText, QMessageBox::RejectRole}}) == 0;
}

ChoiceAsker setChoiceAsker(ChoiceAsker asker)
{
    ChoiceAsker previous = std::move(choiceAsker());
    choiceAsker() = std::move(asker);
    return previous;
}

Answer askYesNoCancel(QWidget *parent, const QString &title, const QString &text)
{
    if (choiceAsker())
        return choiceAsker()(title, text);
    // A bool has no third value, so Cancel cannot come from this path.
    if (current())
        return current()(title, text) ? Answer::Yes : Answer::No;
    switch (runQuestion(parent, title, text,
                        {{QStringLiteral("Да"), QMessageBox::YesRole},
                         {QStringLiteral("Нет"), QMessageBox::NoRole},
                         {QStringLiteral("Отмена"), QMessageBox::RejectRole}})) {
    case 0:
        return Answer::Yes;
    case 1:
        return Answer::No;
    default:
        return Answer::Cancel;
    }
}

SavePathChooser setSavePathChooser(SavePathChooser c)
{
    SavePathChooser previous = std::move(chooser());
    chooser() = std::move(c);
    return previous;
}

QString chooseSavePath(QWidget *parent, const QString &title, const QString &suggested)
{
    if (chooser())
        return chooser()(parent, title, suggested);
    return QFileDialog::getSaveFileName(parent, title, suggested,
                                        QStringLiteral("Книга Excel (*.xlsx);;Все файлы (*)"));
}

OpenPathChooser setOpenPathChooser(OpenPathChooser c)
{
    OpenPathChooser previous = std::move(openChooser());
    openChooser() = std::move(c);
    return previous;
}

QString chooseOpenPath(QWidget *parent, const QString &title, const QString &folder, const QString &filter)
{
    if (openChooser())
        return openChooser()(parent, title, folder, filter);
    return QFileDialog::getOpenFileName(parent, title, folder, filter);
}

} // namespace quill::ui
