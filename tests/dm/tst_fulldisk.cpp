#include "Backup.h"
#include "LockFolder.h"
#include "TestMain.h"
#include "TestSupport.h"
#include "uDataDM.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <linux/magic.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

using quill::test::RecordedMessages;
using quill::test::Sandbox;

// A disk that fills up is a small file system of the test's own: a tmpfs mounted in a mount
// namespace of the process (so nothing outside sees it, and it goes with the process). That
// needs root, or an unprivileged user namespace; without either the suite is skipped.
namespace {

QString g_noMounts; // why this process cannot mount, empty when it can

bool writeText(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return ok;
}

// Runs while the process has one thread (before the test library starts its own).
void enterMountNamespace()
{
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (uid == 0) {
        if (::unshare(CLONE_NEWNS) != 0) {
            g_noMounts =
                QStringLiteral("unshare(CLONE_NEWNS): %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return;
        }
    } else if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeText("/proc/self/setgroups", "deny") ||
               !writeText("/proc/self/uid_map",
                          QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1") ||
               !writeText("/proc/self/gid_map",
                          QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1")) {
        g_noMounts = QStringLiteral("not root, and no user namespace for mounting a small file system (%1)")
                         .arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        g_noMounts =
            QStringLiteral("mount --make-rprivate /: %1").arg(QString::fromLocal8Bit(strerror(errno)));
}

#define REQUIRE_MOUNTS()                                                                                     \
    do {                                                                                                     \
        if (!g_noMounts.isEmpty())                                                                           \
            QSKIP(qPrintable(g_noMounts));                                                                   \
    } while (false)

qint64 freeBytes(const QString &path)
{
    struct statvfs fs = {};
    return ::statvfs(QFile::encodeName(path).constData(), &fs) == 0
               ? qint64(fs.f_bavail) * qint64(fs.f_frsize)
               : -1;
}

// A tmpfs of the size given, mounted on a folder of the sandbox; its free space can be brought
// down to a level by a filler file.
class SmallDisk
{
public:
    SmallDisk(const Sandbox &sandbox, qint64 megabytes) : m_path(sandbox.filePath(QStringLiteral("disk")))
    {
        QDir().mkpath(m_path);
        const QByteArray options = "size=" + QByteArray::number(megabytes) + "m,mode=0700";
        m_mounted = ::mount("quill-test", QFile::encodeName(m_path).constData(), "tmpfs", 0,
                            options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    bool isMounted() const { return m_mounted; }
    QString path() const { return m_path; }
    QString filler() const { return m_path + QStringLiteral("/filler"); }
    // Leaves about kilobytes free on the disk.
    bool fillUpTo(qint64 kilobytes)
    {
        const qint64 target = kilobytes * 1024;
        QFile f(filler());
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        const QByteArray block(64 * 1024, 'x');
        while (freeBytes(m_path) > target) {
            const qint64 part = std::min<qint64>(block.size(), freeBytes(m_path) - target);
            if (f.write(block.constData(), part) != part || !f.flush())
                return false;
        }
        return true;
    }
    void makeRoom() { QFile::remove(filler()); }

private:
    QString m_path;
    bool m_mounted = false;
};

// What a child process of this suite reports on its standard output.
struct ChildReport
{
    bool endedNormally = false;
    QStringList messages; // the error display's texts
    QStringList lines;    // everything else
    QString output;
};

// Runs this program as a child: the data module on dataLocation does what is asked. The child
// finds its lock folder as the program does (no FIREBIRD_LOCK; the run-time folder given).
ChildReport runChild(const QString &what, const QString &dataLocation, const QString &runtimeDir,
                     const QString &argument = {})
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FIREBIRD_LOCK"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("QUILL_TEST_CHILD"), what);
    env.insert(QStringLiteral("QUILL_TEST_DATA"), dataLocation);
    env.insert(QStringLiteral("QUILL_TEST_ARG"), argument);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath());
    ChildReport report;
    if (!child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished();
    }
    report.output = QString::fromUtf8(child.readAll());
    report.endedNormally = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    if (!report.endedNormally)
        report.output += child.exitStatus() == QProcess::CrashExit
                             ? QStringLiteral("\n(the child crashed)")
                             : QStringLiteral("\n(the child ended with %1)").arg(child.exitCode());
    for (const QString &line : report.output.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.startsWith(u"message: "))
            report.messages.append(line.mid(9).replace(u'\t', u'\n'));
        else
            report.lines.append(line);
    }
    return report;
}

QString privateFolder(const Sandbox &sandbox, const QString &name)
{
    const QString path = sandbox.filePath(name);
    QDir().mkpath(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QString shopDatabase(const QString &dataLocation)
{
    return TDataDM::programDataFolder(dataLocation) + QStringLiteral("db/database.fdb");
}

int customersNamed(const QString &database, const QString &prefix)
{
    quill::Database db;
    db.attach(database);
    const int n =
        db.query(QStringLiteral("select count(*) from CUST where CUSTNAME starting with ?"), {prefix})
            .value(0)
            .value(0)
            .toInt();
    db.detach();
    return n;
}

const QString kSaved = QStringLiteral("Полный диск ");

} // namespace

class TestFullDisk : public QObject
{
    Q_OBJECT
public:
    static void initMain();

private slots:
    void lockFolder_data();
    void lockFolder();
    void lockFolderIsOneForADataFolder();
    void nearlyFullDisk_data();
    void nearlyFullDisk();
    void saveOnAFullDisk();
    void restoreOnANearlyFullDisk();
};

void TestFullDisk::lockFolder_data()
{
    QTest::addColumn<bool>("runtimeDir");     // a run-time folder is given
    QTest::addColumn<bool>("runtimePrivate"); // it is the user's alone
    QTest::addColumn<bool>("sharedMemory");   // the shared folder is a memory file system
    QTest::addColumn<QString>("expected");    // runtime, shared or beside
    QTest::newRow("runtime-folder") << true << true << true << u"runtime"_qs;
    QTest::newRow("runtime-folder-others-may-enter") << true << false << true << u"shared"_qs;
    QTest::newRow("no-runtime-folder") << false << false << true << u"shared"_qs;
    QTest::newRow("no-memory-file-system") << false << false << false << u"beside"_qs;
}

// The lock files never share the data's disk while a memory file system is at hand.
void TestFullDisk::lockFolder()
{
    QFETCH(bool, runtimeDir);
    QFETCH(bool, runtimePrivate);
    QFETCH(bool, sharedMemory);
    QFETCH(QString, expected);
    Sandbox s;
    const QString data = s.filePath(QStringLiteral("data/Quillmoret"));
    const QString runtime = privateFolder(s, QStringLiteral("run"));
    if (!runtimePrivate)
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::ExeOther);
    // A memory file system: a tmpfs of the test's own where it can mount one, else /dev/shm.
    std::unique_ptr<SmallDisk> memory;
    QString shared = s.filePath(QStringLiteral("on-disk"));
    QDir().mkpath(shared);
    if (sharedMemory) {
        if (g_noMounts.isEmpty()) {
            memory = std::make_unique<SmallDisk>(s, 1);
            QVERIFY(memory->isMounted());
            shared = memory->path();
            QFile::setPermissions(shared, QFile::permissions(shared) | QFileDevice::WriteOther |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther);
        } else {
            shared = QStringLiteral("/dev/shm");
        }
    }
    struct statfs fs = {};
    const bool inMemory = ::statfs(QFile::encodeName(shared).constData(), &fs) == 0 &&
                          (fs.f_type == TMPFS_MAGIC || fs.f_type == RAMFS_MAGIC);
    if (inMemory != sharedMemory)
        QSKIP("this machine has no memory file system to test with, or the sandbox lies on one");

    const QString lock = quill::lockfolder::forDataFolder(
        data, quill::lockfolder::Places{runtimeDir ? runtime : QString(), shared});
    QVERIFY2(QFileInfo(lock).isDir(), qPrintable(lock));
    const auto removeShared = qScopeGuard([&] {
        if (!memory && lock.startsWith(shared))
            QDir(lock).removeRecursively();
    });
    if (expected == u"runtime")
        QVERIFY2(lock.startsWith(runtime + QStringLiteral("/quillmoret/")), qPrintable(lock));
    else if (expected == u"shared")
        QVERIFY2(lock.startsWith(shared + QStringLiteral("/quillmoret-%1/").arg(::geteuid())),
                 qPrintable(lock));
    else
        QCOMPARE(lock, QDir(data).filePath(QStringLiteral("lock")));
    if (expected != u"beside") {
        // Only the user may enter it, and the folder above it.
        QCOMPARE(QFile::permissions(lock) & (QFileDevice::ReadOther | QFileDevice::WriteOther |
                                             QFileDevice::ReadGroup | QFileDevice::WriteGroup),
                 QFileDevice::Permissions());
        QCOMPARE(QFile::permissions(QFileInfo(lock).path()) &
                     (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }
}

// The same data folder, however written, has one lock folder; another data folder another one.
// A folder someone else prepared in the shared memory is never taken.
void TestFullDisk::lockFolderIsOneForADataFolder()
{
    Sandbox s;
    const quill::lockfolder::Places places{privateFolder(s, QStringLiteral("run")), QString()};
    const QString data = s.filePath(QStringLiteral("data/Quillmoret"));
    const QString lock = quill::lockfolder::forDataFolder(data, places);
    QCOMPARE(quill::lockfolder::forDataFolder(data + QStringLiteral("/"), places), lock);
    QCOMPARE(quill::lockfolder::forDataFolder(s.filePath(QStringLiteral("data/../data/Quillmoret")), places),
             lock);
    QVERIFY(QFile::link(s.filePath(QStringLiteral("data")), s.filePath(QStringLiteral("linked"))));
    QCOMPARE(quill::lockfolder::forDataFolder(s.filePath(QStringLiteral("linked/Quillmoret")), places), lock);
    QVERIFY(quill::lockfolder::forDataFolder(s.filePath(QStringLiteral("other/Quillmoret")), places) != lock);

    REQUIRE_MOUNTS();
    SmallDisk memory(s, 1);
    QVERIFY(memory.isMounted());
    QFile::setPermissions(memory.path(), QFile::permissions(memory.path()) | QFileDevice::WriteOther |
                                             QFileDevice::ReadOther | QFileDevice::ExeOther);
    // Another user's link in its place, to a folder of theirs.
    QVERIFY(QFile::link(s.path(), memory.path() + QStringLiteral("/quillmoret-%1").arg(::geteuid())));
    QCOMPARE(quill::lockfolder::forDataFolder(data, {QString(), memory.path()}),
             QDir(data).filePath(QStringLiteral("lock")));
}

void TestFullDisk::nearlyFullDisk_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("freeKb");
    for (const int kb : {0, 700, 1200, 2000, 3000}) {
        QTest::addRow("daily-copy-%d-kb", kb) << u"daily"_qs << kb;
        QTest::addRow("backup-%d-kb", kb) << u"backup"_qs << kb;
    }
}

// Right after the start, while the day's copy would run: the copy is refused in Russian before
// it writes anything, the program goes on, the database is as it was.
void TestFullDisk::nearlyFullDisk()
{
    REQUIRE_MOUNTS();
    QFETCH(QString, what);
    QFETCH(int, freeKb);
    Sandbox s;
    SmallDisk disk(s, 24);
    QVERIFY(disk.isMounted());
    const QString data = disk.path() + QStringLiteral("/data");
    quill::test::installTemplate(data);
    const QString backups = TDataDM::programDataFolder(data) + QStringLiteral("backup");
    const int customers = customersNamed(shopDatabase(data), QString());
    QVERIFY(disk.fillUpTo(freeKb));

    const ChildReport report = runChild(what, data, privateFolder(s, QStringLiteral("run")));
    QVERIFY2(report.endedNormally, qPrintable(report.output));
    QCOMPARE(report.messages.size(), 1);
    QVERIFY2(report.messages.first().startsWith(u"Недостаточно места на диске для резервной копии"),
             qPrintable(report.messages.first()));
    QVERIFY2(report.lines.contains(u"attached"_qs), qPrintable(report.output));
    QCOMPARE(QDir(backups).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(!QFileInfo::exists(TDataDM::programDataFolder(data) + QStringLiteral("lock")));
    disk.makeRoom();
    QCOMPARE(customersNamed(shopDatabase(data), QString()), customers);
}

// Saves until the disk is full: the one that finds no room says so in Russian, and is not
// stored, neither then nor later; those before it all are.
void TestFullDisk::saveOnAFullDisk()
{
    REQUIRE_MOUNTS();
    Sandbox s;
    SmallDisk disk(s, 12);
    QVERIFY(disk.isMounted());
    const QString data = disk.path() + QStringLiteral("/data");
    quill::test::installTemplate(data);
    QVERIFY(disk.fillUpTo(0));

    const ChildReport report = runChild(u"save"_qs, data, privateFolder(s, QStringLiteral("run")));
    QVERIFY2(report.endedNormally, qPrintable(report.output));
    QCOMPARE(report.messages.size(), 1);
    QCOMPARE(report.messages.first(),
             u"Не удалось сохранить запись\nНедостаточно места на диске: изменения не сохранены.\r\n"
             "Освободите место на диске с базой данных и повторите."_qs);
    const auto saved = std::find_if(report.lines.begin(), report.lines.end(),
                                    [](const QString &l) { return l.startsWith(u"saved "); });
    QVERIFY2(saved != report.lines.end(), qPrintable(report.output));
    const int count = saved->mid(6).toInt();
    QVERIFY2(count > 0, qPrintable(report.output));
    disk.makeRoom();
    QCOMPARE(customersNamed(shopDatabase(data), kSaved), count);
}

// A restore is refused up front; the database in place stays the one that was there.
void TestFullDisk::restoreOnANearlyFullDisk()
{
    REQUIRE_MOUNTS();
    Sandbox s;
    SmallDisk disk(s, 24);
    QVERIFY(disk.isMounted());
    const QString data = disk.path() + QStringLiteral("/data");
    const QString database = quill::test::installTemplate(data);
    // A copy of the database, made while there was room, to restore from.
    const QString copies = s.filePath(QStringLiteral("copies"));
    const quill::backup::Result copy =
        quill::backup::makeVerifiedBackup(database, copies, QDateTime::currentDateTime());
    QVERIFY2(copy.ok, qPrintable(copy.message));
    QVERIFY(disk.fillUpTo(1500));

    const ChildReport report =
        runChild(u"restore"_qs, data, privateFolder(s, QStringLiteral("run")), copy.file);
    QVERIFY2(report.endedNormally, qPrintable(report.output));
    QCOMPARE(report.messages.size(), 1);
    QVERIFY2(
        report.messages.first().startsWith(u"Недостаточно места на диске для резервной копии текущей базы"),
        qPrintable(report.messages.first()));
    QVERIFY2(report.lines.contains(u"restored 0"_qs), qPrintable(report.output));
    QCOMPARE(QDir(QFileInfo(database).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"database.fdb"_qs});
}

// Child processes of this suite, chosen by QUILL_TEST_CHILD before any test runs.
namespace {

[[noreturn]] void runAsChild(const QByteArray &what)
{
    int argc = 1;
    char name[] = "tst_fulldisk";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    quill::errors::setPresenter([](quill::errors::Severity, const QString &text) {
        QString line = text;
        std::printf("message: %s\n", qPrintable(line.replace(u'\n', u'\t')));
        std::fflush(stdout);
    });
    TDataDM::Options o;
    o.dataLocation = qEnvironmentVariable("QUILL_TEST_DATA");
    o.programFolder = o.dataLocation + QStringLiteral("/program");
    {
        TDataDM dm(o);
        std::printf(dm.isConnected() ? "attached\n" : "not attached\n");
        std::fflush(stdout);
        if (what == "daily" || what == "backup") {
            QEventLoop loop;
            QObject::connect(&dm, &TDataDM::backupFinished, &loop, &QEventLoop::quit);
            if (what == "daily")
                dm.BackupDaily();
            else
                dm.StartBackup();
            if (dm.isBackupRunning())
                loop.exec();
        } else if (what == "save") {
            int saved = 0;
            const QString address(1000, u'А');
            for (int i = 0; i < 100000; ++i) {
                const bool ok = quill::errors::guard(
                    [&] {
                        dm.ExecProc(QStringLiteral("spCustEdit2"), {QVariant(), kSaved + QString::number(i),
                                                                    QStringLiteral("+7 900"), address});
                    },
                    QStringLiteral("Не удалось сохранить запись"));
                if (!ok)
                    break;
                ++saved;
            }
            std::printf("saved %d\n", saved);
        } else if (what == "restore") {
            const bool restored = dm.RestoreFromBackup(qEnvironmentVariable("QUILL_TEST_ARG"));
            std::printf("restored %d\n", restored ? 1 : 0);
        }
        std::fflush(stdout);
    }
    std::exit(0);
}

} // namespace

void TestFullDisk::initMain()
{
    const QByteArray child = qgetenv("QUILL_TEST_CHILD");
    if (!child.isEmpty())
        runAsChild(child);
    enterMountNamespace();
}

QUILL_TEST_GUILESS_MAIN(TestFullDisk)

#include "tst_fulldisk.moc"
