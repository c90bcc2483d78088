// Writes the program's own icon as the PNG files of an icon theme: <folder>/<n>x<n>/apps/
// quillmoret.png for every size the program draws, so the desktop's menu shows the picture the
// title bars show. Run by the build with the offscreen platform.

#include "Icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: %s <icon theme folder>\n", argv[0]);
        return 2;
    }
    const QIcon icon = quill::ui::programIcon();
    for (const QSize &size : icon.availableSizes()) {
        const QString folder =
            QDir(arguments.at(1)).filePath(QStringLiteral("%1x%2/apps").arg(size.width()).arg(size.height()));
        const QString file = QDir(folder).filePath(QStringLiteral("quillmoret.png"));
        if (!QDir().mkpath(folder) || !icon.pixmap(size).save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
