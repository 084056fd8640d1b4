// Copying and removing SQLite database files as a whole. A database may have
// a write-ahead log beside it ("-wal") that still holds committed rows, and a
// stale log left beside a copy would be applied to it; so a copy takes the log
// along and folds it in, and a removal takes the companions with it.
#pragma once

#include <QString>

namespace qv::upgrade {

// Copies source to target, replacing target and its companions. The copy is
// one self-contained file. False with *error when nothing usable was written
// (target is then absent).
bool copyDatabaseFile(const QString &source, const QString &target, QString *error);

// Removes the file and its "-wal", "-shm" and "-journal" companions.
void removeDatabaseFile(const QString &path);

} // namespace qv::upgrade
