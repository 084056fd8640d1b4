// Statements run on the upgraded database after the import, for columns whose
// meaning changed between versions: employee IDs looked up from the names the
// older versions stored, items marked active, and a discount factor of 0 read
// as "no discount". They run in this order; one that fails (a table or column
// the database lacks) is skipped and the next one runs.
#pragma once

#include "sql/runner/SqlRunner.h"
#include "upgrade/UpgradeLog.h"

#include <QStringList>

namespace qv::upgrade {

const QStringList &fixUpStatements();

// Runs every fix-up; the failures go to the log. The number that ran.
int runFixUps(sql::SqlRunner &runner, UpgradeLog &log);

} // namespace qv::upgrade
