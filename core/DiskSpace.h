#pragma once

// Free disk space, checked before the long writes (a backup, a restore) so that they are
// refused up front, in Russian, instead of failing half way on a full disk.

#include <QList>
#include <QString>

namespace quill::disk {

// Room kept free beyond what a write is expected to take: the engine's own pages and temporary
// files, the file system's blocks.
constexpr qint64 kReserveBytes = 2 * 1024 * 1024;

// Bytes this user may still write on the file system of path (of its nearest existing
// folder); -1 when that cannot be told.
qint64 freeBytes(const QString &path);

// What one step writes: about bytes into folder.
struct Need
{
    QString folder;
    qint64 bytes = 0;
};

// Throws DbError (its message Russian, naming what) unless each file system has room for the
// needs of its folders together and kReserveBytes; a file system whose space cannot be told
// is not refused.
void requireSpace(const QList<Need> &needs, const QString &what);

// "1,5 МБ": a size as the user reads it.
QString sizeText(qint64 bytes);

// What the user reads when a write failed for want of disk space.
QString diskFullText();

} // namespace quill::disk
