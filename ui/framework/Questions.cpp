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

} // namespace

Asker setAsker(Asker asker)
{
    Asker previous = std::move(current());
    current() = std::move(asker);
    return previous;
}

bool askOkCancel(QWidget *parent, const QString &title, const QString &text)
{
    if (current())
        return current()(title, text);
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QMessageBox box(QMessageBox::Question, title, shown, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
}

bool askChoice(QWidget *parent, const QString &title, const QString &text, const QString &yesText,
               const QString &noText)
{
    if (current())
        return current()(title, text);
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(yesText, QMessageBox::AcceptRole);
    box.addButton(noText, QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.exec();
    return box.clickedButton() == yes;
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
    if (current())
        return current()(title, text) ? Answer::Yes : Answer::No;
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::NoButton, parent);
    QPushButton *yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    QPushButton *stay = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(stay);
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    return box.clickedButton() == no ? Answer::No : Answer::Cancel;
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
