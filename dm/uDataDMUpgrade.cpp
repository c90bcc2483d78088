#include "uDataDM.h"

#include "uErrorDisplay.h"

#include <QDateTime>

bool TDataDM::upgradeSchema()
{
    quill::DatabaseUpgrade upgrade(pFIBDatabaseMain);
    m_upgrade = upgrade.run([this] {
        // The copy the shop can go back to; it lets no other copy expire.
        return quill::backup::makeVerifiedBackup(backupSource(), BackupFolder, QDateTime::currentDateTime(),
                                                 {}, false);
    });
    if (m_upgrade.ok())
        return true;
    pFIBDatabaseMain.abandon();
    m_initErrorCause = m_upgrade.message;
    SetGlobalInitError(true);
    return false;
}
