// The server compacts an account set's file with the routine it shares with
// the upgrade tool.
#pragma once

#include "db/Compaction.h"

namespace qv::server {

using db::compactDatabaseFile;

} // namespace qv::server
