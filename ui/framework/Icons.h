#pragma once

#include <QIcon>

// The program's icons: those of the framework's buttons and those of the main window's
// actions, one per IconId, each distinct from the others.
//
// An icon comes from the icon theme of the desktop; where it lacks a name (or no desktop theme
// is set, as under a bare X server or the offscreen platform) from the Adwaita theme the
// program depends on. Where the theme has no fitting picture, or only a pale one that reads as
// a disabled button, the picture is drawn here, in colour, at every size a toolbar, a menu or
// a title bar asks for.
namespace quill::ui {

enum class IconId
{
    // The framework's buttons.
    Refresh,
    Add,
    Edit,
    Delete,
    Choose,
    Export,
    Ok,
    Cancel,
    Pick,
    Print,
    // The main window's actions.
    Users,
    Discounts,
    Customers,
    Materials,
    Services,
    Employees,
    OperationTypes,
    Vehicles,
    Stock,
    Orders,
    CashBook,
    Salary,
    Scripts,
    Requisites,
    OrderReport,
    ServiceReport,
    MaterialReport,
    ChangeUser,
    Exit,
    Options,
    About,
    // The "Окна" menu's commands.
    Cascade,
    Tile,
    CloseAll
};

QIcon icon(IconId id);
// The theme names tried for an icon, best first; empty for an icon that is always drawn.
QStringList iconNames(IconId id);
// The program's own icon, for the title bars and the task bar (sizes 16 to 256).
QIcon programIcon();
// Makes the Adwaita theme the fallback (and the theme itself when the platform names none).
// Idempotent; icon() calls it.
void setUpIconTheme();

} // namespace quill::ui
