/*
 * Sets up a client of the test server: a quill.ini in a sandbox directory, and a TDataDM that
 * reads its settings from there and reports password questions and answers into the Workstation's
 * fields.
 */
#include "Workstation.h"

#include "uErrorDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

namespace quill::test {

void writeSettings(const QString &dataLocation, const QString &database, int port, const QString &extra)
{
    const QString folder = TDataDM::programDataFolder(dataLocation);
    QDir().mkpath(folder);
    QFile ini(folder + QStringLiteral("quill.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Database]\nMode=server\nHost=127.0.0.1\nPort=%1\nDatabase=%2\nUser=SYSDBA\n"
                             "LockTimeout=1\n%3")
                  .arg(port)
                  .arg(database, extra)
                  .toUtf8());
}

Workstation::Workstation(const QString &database, int port, const QString &password, const QString &extra)
    : password(password)
{
    errors::resetTermination();
    writeSettings(sandbox.path(), database, port, extra);
    TDataDM::Options o;
    o.programFolder = sandbox.filePath(QStringLiteral("program"));
    o.dataLocation = sandbox.path();
    o.forcedWrites = false;
    // Reads the member through this, not the constructor's parameter, so a test can change
    // password and have the next question answered with the new one.
    o.password = [this](const TConnectionSettings &s) {
        settings = s;
        ++asked;
        return std::optional<QString>(this->password);
    };
    o.passwordChecked = [this](const TConnectionSettings &, bool ok) {
        accepted = ok;
        checked.append(ok);
    };
    // Comes last because the callbacks can run during construction and write to the fields; dm is
    // also the last member, so it is destroyed before them.
    dm = std::make_unique<TDataDM>(o);
}

void runQueued()
{
    // The attach, then the announcement it queues in its turn.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

} // namespace quill::test
