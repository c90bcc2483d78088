#include "Questions.h"

#include <QMessageBox>

namespace quill::ui {

namespace {

Asker &current()
{
    static Asker asker;
    return asker;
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

} // namespace quill::ui
