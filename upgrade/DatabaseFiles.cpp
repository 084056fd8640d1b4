/*
 * Copies a SQLite database to a new path as one file, and deletes a database together with its
 * side files. copyDatabaseFile first clears the target and then copies the main file. Only when a
 * -wal file sits beside the source does it copy that log too and let foldLogIn open the copy, so
 * the log is merged in and dropped. On any failure after the copy has started, the target and its
 * companions are removed again, so a false return leaves no partial copy behind.
 */
#include "upgrade/DatabaseFiles.h"

#include "db/ConnectionFactory.h"

#include <QFile>

namespace qv::upgrade {

namespace {

const QString kLog = QStringLiteral("-wal");

// Opening the copy with its log beside it lets the engine apply the log; going
// back to a rollback journal writes everything into the file and removes the log.
bool foldLogIn(const QString &path, QString *error)
{
    db::Error openError;
    auto connection = db::openConnection(db::ConnectionDescriptor::sqlite(path), &openError);
    if (!connection) {
        *error = openError.text();
        return false;
    }
    if (!connection->exec(QStringLiteral("PRAGMA journal_mode=DELETE"))) {
        *error = connection->lastError().text();
        return false;
    }
    connection->close();
    return true;
}

} // namespace

void removeDatabaseFile(const QString &path)
{
    // The empty suffix stands for the main file itself; companions that do not exist are simply
    // not removed, and the results are ignored.
    for (const QString &suffix : {QString(), kLog, QStringLiteral("-shm"), QStringLiteral("-journal")})
        QFile::remove(path + suffix);
}

bool copyDatabaseFile(const QString &source, const QString &target, QString *error)
{
    removeDatabaseFile(target);
    QFile in(source);
    if (!in.exists()) {
        *error = QStringLiteral("%1 does not exist").arg(source);
        return false;
    }
    if (!in.copy(target)) {
        *error = QStringLiteral("cannot copy %1 to %2: %3").arg(source, target, in.errorString());
        removeDatabaseFile(target);
        return false;
    }
    if (!QFile::exists(source + kLog))
        return true;
    QFile log(source + kLog);
    QString reason;
    if (!log.copy(target + kLog))
        reason = QStringLiteral("cannot copy %1: %2").arg(log.fileName(), log.errorString());
    else if (!foldLogIn(target, &reason) && reason.isEmpty())
        reason = QStringLiteral("cannot read the copy %1").arg(target);
    // reason stays empty only when the log copy and the fold both succeeded; foldLogIn's own
    // message is kept, and the generic one is used only when it gave none.
    if (!reason.isEmpty()) {
        *error = reason;
        removeDatabaseFile(target);
        return false;
    }
    return true;
}

} // namespace qv::upgrade
