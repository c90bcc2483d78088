#pragma once

#include <QIcon>

// The icons of the framework's actions and buttons. They come from the icon theme of the
// desktop; where it lacks a name (or no desktop theme is set, as under a bare X server or the
// offscreen platform) from the Adwaita theme the program depends on; where even that is
// missing, from a small picture drawn here, so no button is ever blank.
namespace quill::ui {

enum class IconId
{
    Refresh,
    Add,
    Edit,
    Delete,
    Choose,
    Export,
    Ok,
    Cancel,
    Pick
};

QIcon icon(IconId id);
// The theme names tried for an icon, best first.
QStringList iconNames(IconId id);
// Makes the Adwaita theme the fallback (and the theme itself when the platform names none).
// Idempotent; icon() calls it.
void setUpIconTheme();

} // namespace quill::ui
