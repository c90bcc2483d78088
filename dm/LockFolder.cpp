#include "LockFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace quill::lockfolder {

namespace {

// A folder only this user can enter and write: a real folder (no link) of the user's, without
// rights for the group or others.
bool isPrivateFolder(const QString &path)
{
    struct stat st = {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// The folder, created 0700 when missing, if it is then a private folder of the user's.
bool privateFolder(const QString &path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return false;
    return isPrivateFolder(path);
}

bool isInMemory(const QString &path)
{
    struct statfs fs = {};
    if (::statfs(QFile::encodeName(path).constData(), &fs) != 0)
        return false;
    return fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC;
}

// The one name of a data folder, whatever way its path was written.
QString keyOf(const QString &dataFolder)
{
    QDir().mkpath(dataFolder);
    QString path = QFileInfo(dataFolder).canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(QFileInfo(dataFolder).absoluteFilePath());
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256).toHex().left(16));
}

} // namespace

Places Places::ofSystem()
{
    return Places{qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/dev/shm")};
}

QString forDataFolder(const QString &dataFolder, const Places &places)
{
    const QString key = keyOf(dataFolder);
    QString base;
    if (QDir::isAbsolutePath(places.runtimeDir) && isPrivateFolder(places.runtimeDir)) {
        base = QDir(places.runtimeDir).filePath(QStringLiteral("quillmoret"));
    } else if (QDir::isAbsolutePath(places.sharedMemoryDir) && isInMemory(places.sharedMemoryDir)) {
        base = QDir(places.sharedMemoryDir).filePath(QStringLiteral("quillmoret-%1").arg(::geteuid()));
    }
    if (!base.isEmpty() && privateFolder(base)) {
        const QString folder = QDir(base).filePath(key);
        if (privateFolder(folder))
            return folder;
    }
    const QString beside = QDir(dataFolder).filePath(QStringLiteral("lock"));
    QDir().mkpath(beside);
    return beside;
}

void setUp(const QString &dataFolder)
{
    if (qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        qputenv("FIREBIRD_LOCK", QFile::encodeName(forDataFolder(dataFolder)));
}

} // namespace quill::lockfolder
