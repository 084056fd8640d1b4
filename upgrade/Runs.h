// The two runs the installer starts: "backup" copies every registered account
// set aside, "update" carries Setupbackup/QvData.mdb into the new template.
#pragma once

#include "upgrade/Import.h"
#include "upgrade/Progress.h"
#include "upgrade/UpgradeFolders.h"

#include <QDateTime>
#include <QStringList>

namespace qv::upgrade {

struct BackupOutcome {
    bool ok = true;
    QString error;        // the registry could not be read
    QStringList copied;   // account-set codes whose database was copied
    QStringList skipped;  // listed codes without a database to copy
};

BackupOutcome runBackup(const UpgradeFolders &folders);

struct UpdateOutcome {
    bool ran = false;       // false: there is no Setupbackup folder
    ImportOutcome import;
    QString keptCopy;       // the dated copy of the old database
    QString logFile;
    QString summary;
    QString error;          // what ended the run, when it failed
    bool ok() const { return error.isEmpty(); }
};

UpdateOutcome runUpdate(const UpgradeFolders &folders, ProgressView &view,
                        const QDateTime &now = QDateTime::currentDateTime());

} // namespace qv::upgrade
