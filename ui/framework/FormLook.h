#pragma once

#include <QColor>

#include <functional>

class QFrame;
class QObject;
class QTimer;
class QWidget;

namespace quill::ui {

// The forms' colour 13303805 (red 253, green 255, blue 202).
inline QColor formColour()
{
    return QColor(253, 255, 202);
}
// Tahoma 8 point (where Tahoma is missing, the desktop's sans serif face at that size).
void applyFormFont(QWidget *form);
// A panel named name in the form colour, drawing its own background.
QFrame *createColouredPanel(QWidget *parent, const char *name);
// The font of generated editors and their labels: 10 point.
void setPointSize(QWidget *widget, int points, bool bold = false);
// The filter delay of list windows and pickers: a 100 ms timer named tmrFilter, started by
// FilterChange only when it is not running (so a burst of changes gives one refresh, 100 ms
// after its first change). onTimeout runs with the timer stopped (a change it causes starts a
// new wait), under the error guard: an error reaches the user once.
QTimer *createFilterTimer(QObject *owner, std::function<void()> onTimeout);

} // namespace quill::ui
