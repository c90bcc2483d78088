/*
 * Shared look and timing for forms: helpers that set fonts and build the coloured panel, and a
 * filter timer whose caller starts it.
 */
#include "FormLook.h"

#include "uErrorDisplay.h"

#include <QFrame>
#include <QTimer>
#include <QWidget>

namespace quill::ui {

void applyFormFont(QWidget *form)
{
    QFont f = form->font();
    // Qt tries the families in order, so the form's previous family comes last as the fallback.
    f.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), f.family()});
    f.setPointSize(8);
    form->setFont(f);
}

QFrame *createColouredPanel(QWidget *parent, const char *name)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    // A plain child widget paints no background without this, and the palette colour set below
    // would not show.
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, formColour());
    panel->setPalette(p);
    return panel;
}

void setPointSize(QWidget *widget, int points, bool bold)
{
    QFont f = widget->font();
    f.setPointSize(points);
    f.setBold(bold);
    widget->setFont(f);
}

QTimer *createFilterTimer(QObject *owner, std::function<void()> onTimeout)
{
    auto *timer = new QTimer(owner);
    timer->setObjectName(QStringLiteral("tmrFilter"));
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, onTimeout = std::move(onTimeout)] {
        timer->stop();
        quill::errors::guard(onTimeout);
    });
    return timer;
}

} // namespace quill::ui
