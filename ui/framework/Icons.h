#pragma once

#include <QIcon>

#include <array>

class QPainter;

// The program's icons: those of the framework's buttons, one per IconId, and those of the main
// window's actions, each described by its row of the main window's action table (ActionIcon).
// Each is distinct from the others.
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
    History // a vehicle's service history
};

QIcon icon(IconId id);
// The theme names tried for an icon, best first; empty for an icon that is always drawn.
QStringList iconNames(IconId id);

// A picture on a 48 × 48 canvas; the icon scales it to every size a toolbar, a menu or a title
// bar asks for.
using Painter = void (*)(QPainter &);

// The icon of an action, as its row names it: the first of the theme's names the theme has;
// else the painter's picture (a painter alone: always drawn); else the letter, white on a
// rounded square of the hue (0 to 359).
struct ActionIcon
{
    std::array<const char *, 3> theme{};
    Painter painter = nullptr;
    char16_t letter = u'?';
    int hue = 0;
};
QIcon icon(const ActionIcon &spec);

// The pictures of the main window's actions that no theme has in colour.
namespace pictures {
void users(QPainter &p);     // a person and a key
void discounts(QPainter &p); // a price tag with a per cent sign
void vehicles(QPainter &p);  // a red car
void salary(QPainter &p);    // notes and coins
void changeUser(QPainter &p);
void cascade(QPainter &p);
void tile(QPainter &p);
void closeAll(QPainter &p);
} // namespace pictures
// The program's own icon, for the title bars and the task bar (sizes 16 to 256).
QIcon programIcon();
// Makes the Adwaita theme the fallback (and the theme itself when the platform names none).
// Idempotent; icon() calls it.
void setUpIconTheme();

} // namespace quill::ui
