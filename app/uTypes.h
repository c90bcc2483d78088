#pragma once

#include <QDateTime>
#include <QString>

// The work-order list filter passed from one window to another through the main window.
// Lookup filters are matched by their display text.
struct TFilterOrder
{
    QDateTime deUp; // period start
    QDateTime deTo; // period end
    QString OStateName;
    QString Num;
    QString Cust;
    QString Reg;
    QString Mark;
    QString Model;
};
