/*
 * Carries out the backup and update runs over the paths that UpgradeFolders supplies. Backup reads
 * the account codes from the registry database and copies each account's database into its own
 * backup folder, sorting each code into copied or skipped. Update keeps a stamped copy of the old
 * database and imports the old database into the template. It then removes the old file and its
 * companions whatever the import's result, and writes a log whose summary goes back in the
 * outcome.
 */
#include "upgrade/Runs.h"

#include "db/ConnectionFactory.h"
#include "upgrade/DatabaseFiles.h"
#include "upgrade/UpgradeLog.h"

#include <QDir>
#include <QFile>

namespace qv::upgrade {

namespace {

// Reads every AccountNo value from Act_QVSys in the registry database; a missing file, a failed
// open or a failed query returns nullopt with the reason in *error.
std::optional<QStringList> registeredAccounts(const QString &registry, QString *error)
{
    if (!QFile::exists(registry)) {
        *error = QStringLiteral("%1 does not exist").arg(registry);
        return std::nullopt;
    }
    db::Error openError;
    auto connection = db::openConnection(db::ConnectionDescriptor::sqlite(registry), &openError);
    if (!connection) {
        *error = openError.text();
        return std::nullopt;
    }
    const auto rows = connection->query(QStringLiteral("select AccountNo from Act_QVSys"));
    if (!rows) {
        *error = connection->lastError().text();
        return std::nullopt;
    }
    QStringList codes;
    for (const db::Row &row : rows->rows)
        codes << row.value(0).toString();
    return codes;
}

} // namespace

BackupOutcome runBackup(const UpgradeFolders &folders)
{
    BackupOutcome outcome;
    // Without the Setupbackup folder nothing is copied and the run reports failure.
    if (!QDir().mkpath(folders.setupBackup())) {
        outcome.ok = false;
        outcome.error = QStringLiteral("cannot create %1").arg(folders.setupBackup());
        return outcome;
    }
    // The registry's error is written straight into outcome.error.
    const auto codes = registeredAccounts(folders.registryDatabase(), &outcome.error);
    if (!codes) {
        outcome.ok = false;
        return outcome;
    }
    for (const QString &code : *codes) {
        const QString folder = folders.backupFolder(code);
        // A code that cannot be a folder name has no database of its own.
        if (folder.isEmpty() || !QDir().mkpath(folder)) {
            outcome.skipped << code;
            continue;
        }
        QString ignored;
        // The copy's own error is discarded; a failed copy only moves the code into skipped, and
        // the run as a whole still succeeds.
        if (copyDatabaseFile(folders.accountDatabase(code), folders.backupCopy(code), &ignored))
            outcome.copied << code;
        else
            outcome.skipped << code;
    }
    return outcome;
}

UpdateOutcome runUpdate(const UpgradeFolders &folders, ProgressView &view, const QDateTime &now)
{
    UpdateOutcome outcome;
    // Without the backup folder the run stops with ran false and no error, so ok() is true and no
    // file is touched.
    if (!QFileInfo(folders.setupBackup()).isDir())
        return outcome;
    outcome.ran = true;
    // The same stamp names both the kept copy and the log file.
    const QString stamp = stampOf(now);
    const QString old = folders.oldDatabase();
    outcome.keptCopy = folders.keptCopy(stamp);
    outcome.logFile = folders.logFile(stamp);

    UpgradeLog log;
    log.note(QStringLiteral("升级数据库 %1").arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    log.note(QStringLiteral("旧数据库：%1").arg(old));
    log.note(QStringLiteral("新数据库：%1").arg(folders.templateDatabase()));
    if (QFile::exists(old)) {
        // The old database is kept before anything changes; without that copy
        // nothing else happens, and the old file stays where it is.
        QString error;
        if (!copyDatabaseFile(old, outcome.keptCopy, &error)) {
            outcome.error = QStringLiteral("不能保留旧数据库的副本：%1").arg(error);
            return outcome;
        }
        log.note(QStringLiteral("旧数据库的副本：%1").arg(outcome.keptCopy));
    }

    // Runs even when the old file is absent; importDatabase then returns NothingToImport.
    outcome.import = importDatabase(old, folders.templateDatabase(), view, log);
    switch (outcome.import.result) {
    case ImportResult::Done:
        break;
    case ImportResult::NothingToImport:
        log.note(QStringLiteral("旧数据库或新数据库不存在，没有导入"));
        break;
    case ImportResult::OpenFailed:
    case ImportResult::Failed:
        outcome.error = outcome.import.error;
        log.note(QStringLiteral("升级未完成：%1").arg(outcome.error));
        break;
    }
    // Reached after every import result, so the old database and its companions are removed
    // whenever a copy was kept or no old file existed.
    removeDatabaseFile(old);

    QString writeError;
    // A failed log write becomes the error only when nothing failed earlier, so it never hides an
    // import error.
    if (!log.write(outcome.logFile, &writeError) && outcome.error.isEmpty())
        outcome.error = QStringLiteral("不能写升级记录：%1").arg(writeError);
    outcome.summary = log.summary(outcome.logFile);
    return outcome;
}

} // namespace qv::upgrade
