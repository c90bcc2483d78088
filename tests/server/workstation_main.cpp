// One workstation's start, as a process of its own: the data module on the data folder given,
// the password read from standard input. Prints "new" when it provisioned the database, "old"
// when it found it provisioned, followed by " upgraded" when it ran upgrade steps; exits 1
// when it could not connect.

#include "uDataDM.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    QTextStream in(stdin);
    const QString password = in.readLine();
    TDataDM::Options o;
    o.dataLocation = QString::fromLocal8Bit(argv[1]);
    o.programFolder = o.dataLocation + QStringLiteral("/program");
    o.forcedWrites = false;
    o.password = [&](const TConnectionSettings &) { return std::optional<QString>(password); };
    TDataDM dm(o);
    if (!dm.isConnected())
        return 1;
    const bool upgraded = dm.upgradeResult().outcome == quill::DatabaseUpgrade::Result::Outcome::Upgraded;
    std::printf("%s%s\n", dm.isNewDatabase() ? "new" : "old", upgraded ? " upgraded" : "");
    return 0;
}
