#pragma once

#include <QString>

// Where the embedded engine keeps its lock files (FIREBIRD_LOCK). The engine maps them into
// memory and grows them while it works: on a disk that fills up, a page of such a file that
// cannot be given disk space ends the process with SIGBUS, before any error could be shown. So
// they live where the user's run-time files belong, in memory, never beside the database.
namespace quill::lockfolder {

// The places looked at, in this order.
struct Places
{
    QString runtimeDir;      // $XDG_RUNTIME_DIR: the user's own, in memory, 0700
    QString sharedMemoryDir; // a memory file system every user writes to (/dev/shm)
    // The places of this system and session.
    static Places ofSystem();
};

// The lock folder for the program's data folder, created (0700) when missing: one folder per
// user and data folder, so that a second instance on the same data finds the first one's
// locks. Under runtimeDir when it is the user's own; else in a folder of the user's own under
// sharedMemoryDir when that is a memory file system; else, where neither is usable, the data
// folder's "lock" (which shares the database's disk).
QString forDataFolder(const QString &dataFolder, const Places &places = Places::ofSystem());

// Points the engine at forDataFolder unless FIREBIRD_LOCK is set already (by the
// administrator, or a test's sandbox). Must run before the engine's first use in the process.
void setUp(const QString &dataFolder);

} // namespace quill::lockfolder
