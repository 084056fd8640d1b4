// Carrying an old account-set database into the empty template of the new
// version: every template table emptied, each table the old database also has
// filled from it, the fix-ups run, and the file compacted.
#pragma once

#include "upgrade/Progress.h"
#include "upgrade/UpgradeLog.h"

#include <QString>

namespace qv::upgrade {

enum class ImportResult {
    Done,
    NothingToImport, // the old database or the template does not exist
    OpenFailed,      // a database could not be opened; nothing was changed
    Failed,          // the run ended part way; the files stay as they are
};

struct ImportOutcome {
    ImportResult result = ImportResult::Done;
    QString error;
};

ImportOutcome importDatabase(const QString &oldPath, const QString &templatePath, ProgressView &view,
                             UpgradeLog &log);

} // namespace qv::upgrade
