/*
 * Measures free disk space and refuses work that would not fit. requireSpace adds up the needs per
 * file system, compares each sum with freeBytes and throws a DbError with a Russian sentence for
 * the first one that falls short. Paths that do not exist yet are measured at their nearest
 * existing folder.
 */
#include "DiskSpace.h"

#include "DbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace quill::disk {

namespace {

// The nearest folder of path that exists (a folder about to be made has its parent's space).
QString existingFolder(const QString &path)
{
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // With only /data present, /data/a/b is climbed to /data. The path was made absolute first, so
    // the climb ends at "/" at the latest.
    while (!QFileInfo(folder).isDir() && folder != u'/')
        folder = QFileInfo(folder).path();
    return folder;
}

} // namespace

qint64 freeBytes(const QString &path)
{
    struct statvfs fs = {};
    if (::statvfs(QFile::encodeName(existingFolder(path)).constData(), &fs) != 0)
        return -1;
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

void requireSpace(const QList<Need> &needs, const QString &what)
{
    // Folders on one file system share its space.
    struct Device
    {
        QString folder;
        qint64 needed = kReserveBytes;
    };
    // The hash adds up the needs and the list keeps the order in which devices were met, since
    // QHash has no fixed order. Needs of 10 MB and 5 MB on one device make 15 MB plus a single
    // kReserveBytes.
    QHash<quint64, Device> devices;
    QList<quint64> order;
    for (const Need &need : needs) {
        const QString folder = existingFolder(need.folder);
        struct stat st = {};
        if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
            continue;
        const quint64 device = quint64(st.st_dev);
        if (!devices.contains(device)) {
            devices.insert(device, Device{QDir::toNativeSeparators(need.folder)});
            order.append(device);
        }
        devices[device].needed += need.bytes;
    }
    for (const quint64 device : order) {
        const Device &d = devices.value(device);
        const qint64 free = freeBytes(d.folder);
        // A negative figure means the space could not be measured; that does not stop the work.
        if (free >= 0 && free < d.needed)
            throw DbError(DbError::Kind::Usage,
                          QStringLiteral("Недостаточно места на диске для %1: нужно не менее %2, свободно %3 "
                                         "(папка %4).\r\nОсвободите место на диске и повторите.")
                              .arg(what, sizeText(d.needed), sizeText(free), d.folder));
    }
}

QString sizeText(qint64 bytes)
{
    const QLocale russian(QLocale::Russian);
    // Kilobytes are rounded up, so 1 byte shows as 1 and 1025 bytes as 2; from 1048576 bytes on,
    // megabytes with one decimal are shown.
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 КБ").arg(russian.toString((bytes + 1023) / 1024));
    return QStringLiteral("%1 МБ").arg(russian.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1));
}

QString diskFullText()
{
    return QStringLiteral("Недостаточно места на диске: изменения не сохранены.\r\nОсвободите место на "
                          "диске с базой данных и повторите.");
}

} // namespace quill::disk
