/*
 * Supplies the program's icons from the desktop's icon theme or, failing that, from its own
 * drawings. A request goes to themed(), which sets the theme up and tries the names in order; a
 * null result sends the request on to a drawing. drawnIcon() runs that drawing once per size on a
 * scaled painter, so the drawings need to know no sizes. Icons asked for by IconId stay in a hash
 * after the first request; those described by an ActionIcon are built anew at each call. Pixmaps
 * need the GUI application, so it must exist before an icon is asked for.
 */
#include "Icons.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStandardPaths>

#include <functional>

namespace quill::ui {

namespace {

// Every drawing works on a 48 × 48 canvas; the painter scales it to the size asked for.
using Drawing = std::function<void(QPainter &)>;

// Redraws the vector picture for each size instead of shrinking one bitmap, so small icons keep
// sharp edges. Each size gets a new painter, so a pen, brush or transform a drawing leaves behind
// does not reach the next size.
QIcon drawnIcon(const Drawing &draw, std::initializer_list<int> sizes = {16, 22, 24, 32, 48, 64})
{
    QIcon out;
    for (int size : sizes) {
        QPixmap pm(size, size);
        // A new pixmap has undefined contents; without this the area round the picture would show
        // garbage.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // For 16 pixels the factor is 1/3 and for 64 it is 4/3, so a 1.5-unit outline is half a
        // pixel wide in the smallest icon.
        p.scale(size / 48.0, size / 48.0);
        draw(p);
        // Painting must end before the pixmap is handed over: the icon shares its data, and a
        // pixmap should not be copied while a painter is active on it.
        p.end();
        out.addPixmap(pm);
    }
    return out;
}

QColor darker(const QColor &c)
{
    return c.darker(150);
}

// Outlines the path in a darker shade of its own fill. It leaves its pen and brush on the painter,
// so a caller that goes on drawing sets its own first.
void fillOutlined(QPainter &p, const QPainterPath &path, const QColor &fill, qreal pen = 1.5)
{
    p.setPen(QPen(darker(fill), pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

// A glyph on a rounded square: the stand-in where a theme has none of an icon's names.
Drawing glyphOnSquare(QColor colour, QString glyph)
{
    // Captured by value because the drawing runs after this function has returned.
    return [colour, glyph](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(2, 2, 44, 44), 9, 9);
        QFont f = p.font();
        f.setBold(true);
        // A pixel size, unlike a point size, does not depend on the screen's resolution and scales
        // with the canvas: 32 of 48 units gives a 16-pixel glyph in a 24-pixel icon.
        f.setPixelSize(32);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 48, 48), Qt::AlignCenter, glyph);
    };
}

// The car faces right and takes x 4 to 44 and y 12 to 40: the wheels, of radius 6, are centred on
// the body's lower edge at y 34. Callers that move or scale it work from this box.
void drawCar(QPainter &p, const QColor &body, const QColor &outline)
{
    QPainterPath shape;
    shape.moveTo(4, 34);
    shape.lineTo(4, 26);
    shape.quadTo(4, 22, 9, 21.5);
    shape.lineTo(13, 21);
    shape.lineTo(18, 13);
    shape.quadTo(19, 12, 21, 12);
    shape.lineTo(32, 12);
    shape.quadTo(34, 12, 35, 13.5);
    shape.lineTo(40, 21);
    shape.quadTo(44, 22, 44, 26);
    shape.lineTo(44, 34);
    shape.closeSubpath();
    p.setPen(QPen(outline, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(body);
    p.drawPath(shape);
    // Windows.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xbb, 0xde, 0xfb));
    QPainterPath front;
    front.moveTo(16.5, 20.5);
    front.lineTo(20, 15);
    front.lineTo(26, 15);
    front.lineTo(26, 20.5);
    front.closeSubpath();
    QPainterPath back;
    back.moveTo(28, 20.5);
    back.lineTo(28, 15);
    back.lineTo(32.5, 15);
    back.lineTo(36.5, 20.5);
    back.closeSubpath();
    p.drawPath(front);
    p.drawPath(back);
    // Lights.
    p.setBrush(QColor(0xff, 0xee, 0x58));
    p.drawRoundedRect(QRectF(40.5, 24, 3, 3), 1, 1);
    // Wheels.
    for (qreal x : {13.0, 35.0}) {
        p.setPen(QPen(QColor(0x21, 0x21, 0x21), 1));
        p.setBrush(QColor(0x33, 0x33, 0x33));
        p.drawEllipse(QPointF(x, 34), 6, 6);
        p.setBrush(QColor(0xbd, 0xbd, 0xbd));
        p.drawEllipse(QPointF(x, 34), 2.5, 2.5);
    }
}

// All measures grow with scale from the centre of the head. At scale 1 the head has radius 6, and
// the shoulders start 8 below its centre, are 22 wide at the base and reach 22 below it.
void drawPerson(QPainter &p, QPointF head, qreal scale, const QColor &colour)
{
    QPainterPath body;
    const qreal w = 11 * scale;
    const QPointF top(head.x(), head.y() + 8 * scale);
    body.moveTo(top.x() - w, top.y() + 14 * scale);
    body.quadTo(top.x() - w, top.y(), top.x(), top.y());
    body.quadTo(top.x() + w, top.y(), top.x() + w, top.y() + 14 * scale);
    body.closeSubpath();
    fillOutlined(p, body, colour);
    QPainterPath face;
    face.addEllipse(head, 6 * scale, 6 * scale);
    fillOutlined(p, face, colour.lighter(115));
}

// The head is built pointing right with its tip at the origin, so that it turns about the tip.
// Angles run clockwise on the screen, as y grows downwards: 0 points right, 45 down to the right,
// 180 left.
QPainterPath arrowHead(QPointF tip, qreal angleDegrees, qreal length)
{
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-length, -length * 0.6);
    head.lineTo(-length, length * 0.6);
    head.closeSubpath();
    QTransform t;
    // The transform applies the last operation first: the head is rotated at the origin and then
    // moved. In the other order the tip would swing away from its place.
    t.translate(tip.x(), tip.y());
    t.rotate(angleDegrees);
    return t.map(head);
}

// Arc angles are in sixteenths of a degree, counted counter-clockwise from three o'clock. The arc
// covers 60 to 350 degrees, and the arrow head sits in the 70-degree gap at the upper right. The
// flat cap keeps the stroke from running on into that gap.
void drawRefresh(QPainter &p)
{
    const QColor green(0x2e, 0x7d, 0x32);
    p.setPen(QPen(green, 6, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(9, 9, 30, 30);
    // From the top clockwise round to the right-hand side, leaving a gap for the arrow.
    p.drawArc(ring, 60 * 16, 290 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(green);
    p.drawPath(arrowHead(QPointF(35.5, 15), 45, 10));
}

void drawDiscount(QPainter &p)
{
    QPainterPath tag;
    tag.moveTo(4, 24);
    tag.lineTo(16, 8);
    tag.lineTo(42, 8);
    tag.quadTo(45, 8, 45, 11);
    tag.lineTo(45, 37);
    tag.quadTo(45, 40, 42, 40);
    tag.lineTo(16, 40);
    tag.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(QPointF(14, 24), 3, 3);
    // The hole is cut out of the path, not painted over, so the toolbar's background shows through
    // it.
    fillOutlined(p, tag.subtracted(hole), QColor(0xef, 0x6c, 0x00));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(23, 34), QPointF(38, 14));
    p.drawEllipse(QPointF(25.5, 17.5), 3.2, 3.2);
    p.drawEllipse(QPointF(35.5, 30.5), 3.2, 3.2);
}

void drawVehicles(QPainter &p)
{
    // The shift is not undone. drawnIcon() discards the painter after each picture, but anything
    // drawn after the car here would be shifted too.
    p.translate(0, 2);
    drawCar(p, QColor(0xd3, 0x2f, 0x2f), QColor(0x8e, 0x1b, 0x1b));
}

void drawSalary(QPainter &p)
{
    const QColor note(0x43, 0xa0, 0x47);
    // Counts down so that the rear note, darker and offset by 3, is painted first and the front
    // one covers it.
    for (int i = 1; i >= 0; --i) {
        QPainterPath bill;
        bill.addRoundedRect(QRectF(3 + i * 3, 9 + i * 3, 36, 22), 2.5, 2.5);
        fillOutlined(p, bill, i ? note.darker(115) : note);
    }
    p.setPen(QPen(QColor(0xc8, 0xe6, 0xc9), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(21, 20), 7, 6);
    // A stack of coins in front.
    const QColor gold(0xfb, 0xc0, 0x2d);
    // From the bottom up, at y 41, 36 and 31, so each coin overlaps the one below.
    for (int i = 0; i < 3; ++i) {
        QPainterPath coin;
        coin.addEllipse(QPointF(35, 41 - i * 5), 9, 4);
        fillOutlined(p, coin, gold, 1.2);
    }
}

void drawChangeUser(QPainter &p)
{
    // The smaller grey person goes first, to stand behind the blue one.
    drawPerson(p, QPointF(30, 11), 0.85, QColor(0x78, 0x90, 0x9c));
    drawPerson(p, QPointF(17, 17), 1.0, QColor(0x1e, 0x88, 0xe5));
    // Two arrows, one each way.
    const QColor orange(0xf5, 0x7c, 0x00);
    p.setPen(QPen(orange, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(29, 35), QPointF(40, 35));
    p.drawLine(QPointF(33, 43), QPointF(44, 43));
    p.setPen(Qt::NoPen);
    p.setBrush(orange);
    // Each shaft ends where the base of its head begins (46 - 6 = 40 and 27 + 6 = 33), so the head
    // covers the round cap. Move the two together.
    p.drawPath(arrowHead(QPointF(46, 35), 0, 6));
    p.drawPath(arrowHead(QPointF(27, 43), 180, 6));
}

void drawUsers(QPainter &p)
{
    drawPerson(p, QPointF(19, 12), 1.05, QColor(0x1e, 0x88, 0xe5));
    // A key in front: the user's password and rights.
    const QColor gold(0xf9, 0xa8, 0x25);
    p.save();
    p.translate(34, 35);
    p.rotate(-35);
    QPainterPath key;
    key.addEllipse(QPointF(-7, 0), 6, 6);
    key.addRect(QRectF(-2, -2, 15, 4));
    key.addRect(QRectF(8, 2, 3, 4));
    key.addRect(QRectF(3, 2, 3, 3));
    // The bow and the shaft overlap; under the default odd-even rule the overlap would become a
    // hole.
    key.setFillRule(Qt::WindingFill);
    QPainterPath ring;
    ring.addEllipse(QPointF(-7, 0), 2.3, 2.3);
    // simplified() merges the parts into one outline, so no pen lines cross the key where they
    // meet. The ring's hole is subtracted last, or the merging would have to preserve it.
    fillOutlined(p, key.simplified().subtracted(ring), gold, 1.2);
    p.restore();
}

void drawWindowFrame(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(0x37, 0x47, 0x4f), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(r);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x19, 0x76, 0xd2));
    // The title bar is 6 high but at most a third of the window: 6 for the 22-high cascade
    // windows, about 5.7 for the 17-high tiles.
    p.drawRect(QRectF(r.left(), r.top(), r.width(), qMin<qreal>(6, r.height() / 3)));
}

void drawCascade(QPainter &p)
{
    // Drawn from the upper left down, so the last window lies on top and is the only one seen
    // whole.
    for (int i = 0; i < 3; ++i)
        drawWindowFrame(p, QRectF(4 + i * 8, 4 + i * 8, 26, 22));
}

void drawTile(QPainter &p)
{
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            drawWindowFrame(p, QRectF(4 + col * 21, 5 + row * 20, 19, 17));
}

void drawCloseAll(QPainter &p)
{
    drawWindowFrame(p, QRectF(4, 4, 28, 22));
    drawWindowFrame(p, QRectF(10, 11, 28, 22));
    const QColor red(0xd3, 0x2f, 0x2f);
    QPainterPath badge;
    badge.addEllipse(QPointF(35, 35), 10, 10);
    fillOutlined(p, badge, red);
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(31, 31), QPointF(39, 39));
    p.drawLine(QPointF(39, 31), QPointF(31, 39));
}

void drawProgram(QPainter &p)
{
    QLinearGradient sky(0, 0, 0, 48);
    sky.setColorAt(0, QColor(0x1e, 0x88, 0xe5));
    sky.setColorAt(1, QColor(0x0d, 0x47, 0xa1));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(1, 1, 46, 46), 9, 9);
    // The wrench behind the car, from the lower left to the upper right.
    p.save();
    p.translate(26, 20);
    p.rotate(-40);
    const QColor steel(0xff, 0xb3, 0x00);
    QPainterPath wrench;
    wrench.addRoundedRect(QRectF(-18, -3, 30, 6), 3, 3);
    QPainterPath head;
    head.addEllipse(QPointF(14, 0), 7.5, 7.5);
    // The jaw reaches from the head's centre past its rim at 21.5, so subtracting it opens the
    // wrench at the end instead of leaving a slot inside.
    QPainterPath jaw;
    jaw.addRect(QRectF(14, -3, 10, 6));
    wrench = wrench.united(head).subtracted(jaw);
    fillOutlined(p, wrench, steel, 1.2);
    p.restore();
    p.save();
    p.translate(3.5, 10);
    // At 0.85 the car's lowest point comes to 40 × 0.85 + 10 = 44, inside the blue square that
    // ends at 47.
    p.scale(0.85, 0.85);
    drawCar(p, QColor(0xf5, 0xf5, 0xf5), QColor(0x26, 0x32, 0x38));
    p.restore();
}

// The pictures drawn for the buttons' icons that always are, or that a theme lacks.
Drawing drawingFor(IconId id)
{
    // Choose and Ok share one drawing. There is no default label, so a compiler can warn when a
    // new IconId lacks a case; a value outside the enumeration ends at the grey question mark.
    switch (id) {
    case IconId::Refresh:
        return drawRefresh;
    case IconId::Add:
        return glyphOnSquare(QColor(0x15, 0x65, 0xc0), QStringLiteral("+"));
    case IconId::Edit:
        return glyphOnSquare(QColor(0xef, 0x6c, 0x00), QStringLiteral("✎"));
    case IconId::Delete:
        return glyphOnSquare(QColor(0xc6, 0x28, 0x28), QStringLiteral("×"));
    case IconId::Choose:
    case IconId::Ok:
        return glyphOnSquare(QColor(0x2e, 0x7d, 0x32), QStringLiteral("✓"));
    case IconId::Export:
        return glyphOnSquare(QColor(0x1b, 0x5e, 0x20), QStringLiteral("X"));
    case IconId::Cancel:
        return glyphOnSquare(QColor(0xc6, 0x28, 0x28), QStringLiteral("✕"));
    case IconId::Pick:
        return glyphOnSquare(QColor(0x55, 0x55, 0x55), QStringLiteral("…"));
    case IconId::Print:
        return glyphOnSquare(QColor(0x37, 0x47, 0x4f), QStringLiteral("П"));
    case IconId::History:
        return glyphOnSquare(QColor(0x00, 0x69, 0x5c), QStringLiteral("И"));
    }
    return glyphOnSquare(Qt::gray, QStringLiteral("?"));
}

// The first of the names the theme has a picture for; a null icon where it has none.
QIcon themed(const QStringList &names)
{
    // Must come before the first lookup, or the names would be sought without the added
    // directories and the fallback theme.
    setUpIconTheme();
    for (const QString &name : names) {
        QIcon found = QIcon::fromTheme(name);
        // A theme icon that is not null may still hold no picture. One that lists no sizes is
        // tried by rendering it at 32 pixels, as a scalable picture need not list any.
        if (!found.isNull() && (!found.availableSizes().isEmpty() || !found.pixmap(32).isNull()))
            return found;
    }
    return {};
}

} // namespace

QStringList iconNames(IconId id)
{
    // An empty list makes themed() return a null icon, which is what sends icon() to drawingFor().
    // Choose and Ok try the same two names in opposite order.
    switch (id) {
    case IconId::Refresh:
        return {}; // the theme's arrow is grey: it reads as a disabled button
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
        return {}; // the theme's sheet is pale
    case IconId::Ok:
        return {QStringLiteral("dialog-ok"), QStringLiteral("emblem-default")};
    case IconId::Cancel:
        return {QStringLiteral("dialog-cancel"), QStringLiteral("process-stop")};
    case IconId::Pick:
        return {QStringLiteral("edit-find"), QStringLiteral("document-open")};
    case IconId::Print:
        return {QStringLiteral("document-print")};
    case IconId::History:
        return {QStringLiteral("document-open-recent")};
    }
    return {};
}

void setUpIconTheme()
{
    // The directories are looked for on the first call only; a theme directory that appears later
    // is not added.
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
    // Replaces the whole list, which is why paths starts from the current one. The platform's own
    // directories stay in front and are searched first.
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // A real desktop theme is kept, with Adwaita only filling its gaps. hicolor is the common base
    // that themes fall back to, so it counts here as no theme.
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == u"hicolor")
        QIcon::setThemeName(QStringLiteral("Adwaita"));
}

QIcon icon(IconId id)
{
    // Looked up and drawn once: every grid frame asks for the same few at its creation.
    static QHash<IconId, QIcon> made;
    // The choice between theme and drawing is thus made once per id. The hash has no lock: call
    // this from the GUI thread, as pixmaps require anyway.
    if (const auto it = made.constFind(id); it != made.cend())
        return *it;
    QIcon out = themed(iconNames(id));
    if (out.isNull())
        out = drawnIcon(drawingFor(id));
    made.insert(id, out);
    return out;
}

QIcon icon(const ActionIcon &spec)
{
    QStringList names;
    // Unused places in the array are null and skipped. With no names at all themed() finds
    // nothing, and so a painter given alone is always used.
    for (const char *name : spec.theme)
        if (name)
            names.append(QString::fromLatin1(name));
    if (QIcon out = themed(names); !out.isNull())
        return out;
    if (spec.painter)
        return drawnIcon(spec.painter);
    // Saturation and value are fixed, so such icons differ by hue and letter only. A hue of 360 or
    // more gives an invalid colour.
    return drawnIcon(glyphOnSquare(QColor::fromHsv(spec.hue, 200, 190), QString(QChar(spec.letter))));
}

namespace pictures {

// These functions give the drawings external linkage with the Painter signature, so that an action
// table elsewhere can point to them.
void users(QPainter &p)
{
    drawUsers(p);
}

void discounts(QPainter &p)
{
    drawDiscount(p);
}

void vehicles(QPainter &p)
{
    drawVehicles(p);
}

void salary(QPainter &p)
{
    drawSalary(p);
}

void changeUser(QPainter &p)
{
    drawChangeUser(p);
}

void cascade(QPainter &p)
{
    drawCascade(p);
}

void tile(QPainter &p)
{
    drawTile(p);
}

void closeAll(QPainter &p)
{
    drawCloseAll(p);
}

} // namespace pictures

QIcon programIcon()
{
    // Drawn on the first call, not at program start, when no application object exists yet for the
    // pixmaps. The theme is not asked, and 128 and 256 are added for large displays of the icon.
    static const QIcon program = drawnIcon(drawProgram, {16, 22, 24, 32, 48, 64, 128, 256});
    return program;
}

} // namespace quill::ui
