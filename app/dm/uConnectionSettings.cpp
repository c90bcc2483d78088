/*
 * Turns the [Database] section of an ini file into connection parameters and keeps passwords in
 * the desktop's secret store. A caller reads the settings, uses secretKey() as the name under
 * which load, save and forget work, and passes the password to serverFor() to get what an attach
 * needs. The store's asynchronous jobs all go through finish(), so each call blocks until its job
 * has ended.
 */
#include "uConnectionSettings.h"

#include <QEventLoop>
#include <QSettings>

#include <qt6keychain/keychain.h>

namespace {

const QString kService = QStringLiteral("Quillmoret");

// Runs a store job to its end in a loop of its own.
void finish(QKeychain::Job &job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    // The job lives on the caller's stack and its error and data are read after the loop, so it
    // must not delete itself on finishing.
    job.setAutoDelete(false);
    job.start();
    loop.exec();
}

} // namespace

TConnectionSettings TConnectionSettings::read(const QString &iniFile, QString *error)
{
    TConnectionSettings s;
    QSettings ini(iniFile, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Database"));
    const QString mode = ini.value(QStringLiteral("Mode")).toString().trimmed().toLower();
    // Any other mode, a missing one included, returns the defaults and leaves *error untouched.
    if (mode != u"server")
        return s;
    s.server = true;
    s.host = ini.value(QStringLiteral("Host")).toString().trimmed();
    s.port = ini.value(QStringLiteral("Port"), 3050).toInt();
    s.database = ini.value(QStringLiteral("Database")).toString().trimmed();
    s.user = ini.value(QStringLiteral("User")).toString().trimmed();
    bool ok = false;
    const int timeout = ini.value(QStringLiteral("LockTimeout")).toInt(&ok);
    if (ok && timeout >= 0)
        s.lockTimeout = timeout;
    QStringList missing;
    if (s.host.isEmpty())
        missing << QStringLiteral("Host");
    if (s.database.isEmpty())
        missing << QStringLiteral("Database");
    if (s.user.isEmpty())
        missing << QStringLiteral("User");
    // Text that is no number converts to 0 and so is reported here too; a missing Port took 3050
    // above.
    if (s.port <= 0 || s.port > 65535)
        missing << QStringLiteral("Port");
    if (error)
        *error = missing.isEmpty() ? QString()
                                   : QStringLiteral("В файле %1, раздел [Database], не заданы или неверны "
                                                    "параметры подключения к серверу: %2.")
                                         .arg(iniFile, missing.join(QStringLiteral(", ")));
    return s;
}

quill::Database::Server TConnectionSettings::serverFor(const QString &password) const
{
    quill::Database::Server out;
    out.host = host;
    out.port = port;
    out.database = database;
    out.user = user;
    out.password = password;
    out.lockTimeout = lockTimeout;
    return out;
}

QString TConnectionSettings::secretKey() const
{
    return QStringLiteral("%1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

namespace PasswordStore {

std::optional<QString> load(const QString &key)
{
    QKeychain::ReadPasswordJob job(kService);
    job.setKey(key);
    finish(job);
    // A key not found and a store that failed both give nullopt.
    if (job.error() != QKeychain::NoError)
        return std::nullopt;
    return job.textData();
}

bool save(const QString &key, const QString &password)
{
    QKeychain::WritePasswordJob job(kService);
    job.setKey(key);
    job.setTextData(password);
    finish(job);
    return job.error() == QKeychain::NoError;
}

void forget(const QString &key)
{
    QKeychain::DeletePasswordJob job(kService);
    job.setKey(key);
    finish(job);
}

} // namespace PasswordStore
