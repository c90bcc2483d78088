#pragma once

#include "Database.h"

#include <QString>

#include <optional>

// Where the shop's data lives: the section [Database] of quill.ini.
//   absent, or Mode=embedded   the file in the user's data folder, through the embedded engine
//   Mode=server                Host, Port, Database (path or alias on the server), User;
//                              LockTimeout: seconds a save waits for a row another workstation
//                              holds before it is refused
// The password is never written here: it is asked for at start, or kept in the desktop's
// secret store (PasswordStore).
struct TConnectionSettings
{
    bool server = false;
    QString host;
    int port = 3050;
    QString database;
    QString user;
    int lockTimeout = 5;

    // Reads the section, its name, keys and Mode's value without regard to case; a file without
    // one (or none at all) gives the embedded default. Anything that may be a mistyped setting
    // (an unknown mode, key or subsection, a section spelled nearly as [Database], a file not
    // in UTF-8, a server section that lacks Host, Database or User) gives the embedded default
    // and a Russian text naming it in error: the caller must not go on then.
    static TConnectionSettings read(const QString &iniFile, QString *error = nullptr);
    // The attachment's parameters with the password given.
    quill::Database::Server serverFor(const QString &password) const;
    // The name a stored password goes under: user@host:port/database.
    QString secretKey() const;
};

// The desktop's secret store (through QtKeychain), under the program's name. Every call waits
// for the store's answer; a desktop without a store gives nothing and stores nothing.
namespace PasswordStore {
std::optional<QString> load(const QString &key);
bool save(const QString &key, const QString &password);
void forget(const QString &key);
} // namespace PasswordStore
