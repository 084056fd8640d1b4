/*
 * Builds the tool's file paths under Setupbackup from the program folder held in common::Paths. A
 * per-account path is empty when the account code is not a valid folder name, and the stamped
 * names put the same time prefix on a kept database and its log.
 */
#include "upgrade/UpgradeFolders.h"

namespace qv::upgrade {

UpgradeFolders::UpgradeFolders(QString programFolder) : m_paths(std::move(programFolder)) {}

QString UpgradeFolders::setupBackup() const
{
    return m_paths.file(u"Setupbackup");
}

QString UpgradeFolders::backupFolder(QStringView accountNo) const
{
    if (!common::isValidAccountFolder(accountNo))
        return {};
    return common::joinPath(setupBackup(), accountNo);
}

QString UpgradeFolders::backupCopy(QStringView accountNo) const
{
    const QString folder = backupFolder(accountNo);
    // An invalid code gives an empty folder, so the copy path stays empty rather than becoming a
    // bare file name.
    return folder.isEmpty() ? QString() : common::joinPath(folder, u"QvData.mdb");
}

QString UpgradeFolders::oldDatabase() const
{
    return common::joinPath(setupBackup(), u"QvData.mdb");
}

QString UpgradeFolders::keptCopy(const QString &stamp) const
{
    return common::joinPath(setupBackup(), QString(stamp + QStringLiteral("_QvData.mdb")));
}

QString UpgradeFolders::logFile(const QString &stamp) const
{
    return common::joinPath(setupBackup(), QString(stamp + QStringLiteral("_upgrade.log")));
}

QString stampOf(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyyMMddHHmmss"));
}

} // namespace qv::upgrade
