#include "Icons.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStandardPaths>

namespace quill::ui {

namespace {

struct Drawn
{
    QColor colour;
    QString glyph;
};

Drawn drawnFor(IconId id)
{
    switch (id) {
    case IconId::Refresh:
        return {QColor(0x2e, 0x7d, 0x32), QStringLiteral("↻")};
    case IconId::Add:
        return {QColor(0x15, 0x65, 0xc0), QStringLiteral("+")};
    case IconId::Edit:
        return {QColor(0xef, 0x6c, 0x00), QStringLiteral("✎")};
    case IconId::Delete:
        return {QColor(0xc6, 0x28, 0x28), QStringLiteral("×")};
    case IconId::Choose:
        return {QColor(0x2e, 0x7d, 0x32), QStringLiteral("✓")};
    case IconId::Export:
        return {QColor(0x1b, 0x5e, 0x20), QStringLiteral("X")};
    case IconId::Ok:
        return {QColor(0x2e, 0x7d, 0x32), QStringLiteral("✓")};
    case IconId::Cancel:
        return {QColor(0xc6, 0x28, 0x28), QStringLiteral("✕")};
    case IconId::Pick:
        return {QColor(0x55, 0x55, 0x55), QStringLiteral("…")};
    }
    return {Qt::gray, QStringLiteral("?")};
}

QIcon drawnIcon(IconId id)
{
    const Drawn d = drawnFor(id);
    QIcon out;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(d.colour);
        p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(int(size * 0.7));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, d.glyph);
        p.end();
        out.addPixmap(pm);
    }
    return out;
}

} // namespace

QStringList iconNames(IconId id)
{
    switch (id) {
    case IconId::Refresh:
        return {QStringLiteral("view-refresh")};
    case IconId::Add:
        return {QStringLiteral("list-add"), QStringLiteral("document-new")};
    case IconId::Edit:
        return {QStringLiteral("document-edit"), QStringLiteral("accessories-text-editor"),
                QStringLiteral("document-properties")};
    case IconId::Delete:
        return {QStringLiteral("edit-delete"), QStringLiteral("list-remove")};
    case IconId::Choose:
        return {QStringLiteral("emblem-default"), QStringLiteral("dialog-ok")};
    case IconId::Export:
        return {QStringLiteral("x-office-spreadsheet")};
    case IconId::Ok:
        return {QStringLiteral("dialog-ok"), QStringLiteral("emblem-default")};
    case IconId::Cancel:
        return {QStringLiteral("dialog-cancel"), QStringLiteral("process-stop")};
    case IconId::Pick:
        return {QStringLiteral("edit-find"), QStringLiteral("document-open")};
    }
    return {};
}

void setUpIconTheme()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Platforms without a desktop theme (offscreen, a bare X server) search only ":/icons".
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString &data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = QDir(data).filePath(QStringLiteral("icons"));
        if (QFileInfo::exists(icons) && !paths.contains(icons))
            paths.append(icons);
    }
    for (const QString &fixed :
         {QStringLiteral("/usr/local/share/icons"), QStringLiteral("/usr/share/icons")})
        if (QFileInfo::exists(fixed) && !paths.contains(fixed))
            paths.append(fixed);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == u"hicolor")
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

QIcon icon(IconId id)
{
    setUpIconTheme();
    for (const QString &name : iconNames(id)) {
        QIcon themed = QIcon::fromTheme(name);
        if (!themed.isNull() && !themed.availableSizes().isEmpty())
            return themed;
        if (!themed.isNull() && !themed.pixmap(32).isNull())
            return themed;
    }
    return drawnIcon(id);
}

} // namespace quill::ui
