// Where the upgrade tool finds and leaves its files. Everything hangs off the
// program folder, as in an installation:
//
//   data/QvSys.mdb                        account-set registry
//   data/<code>/QvData.mdb                an account set
//   data/Sample/QvData.mdb                template of the new version; after
//                                         "update" the upgraded database
//   Setupbackup/                          the tool's own folder
//   Setupbackup/<code>/QvData.mdb         copy made by "backup"
//   Setupbackup/QvData.mdb                the database "update" carries over
//   Setupbackup/<stamp>_QvData.mdb        copy of it kept by "update"
//   Setupbackup/<stamp>_upgrade.log       what "update" did and could not do
#pragma once

#include "common/Paths.h"

#include <QDateTime>
#include <QString>

namespace qv::upgrade {

class UpgradeFolders {
public:
    explicit UpgradeFolders(QString programFolder);

    const QString &programFolder() const { return m_paths.programFolder(); }
    QString registryDatabase() const { return m_paths.registryDatabase(); }
    QString templateDatabase() const { return m_paths.templateDatabase(); }
    // Empty when the code cannot be a folder name.
    QString accountDatabase(QStringView accountNo) const { return m_paths.accountDatabase(accountNo); }

    QString setupBackup() const;
    // Empty when the code cannot be a folder name.
    QString backupFolder(QStringView accountNo) const;
    QString backupCopy(QStringView accountNo) const;
    QString oldDatabase() const;
    QString keptCopy(const QString &stamp) const;
    QString logFile(const QString &stamp) const;

private:
    common::Paths m_paths;
};

// Local date and time as YYYYMMDDHHMMSS.
QString stampOf(const QDateTime &time);

} // namespace qv::upgrade
