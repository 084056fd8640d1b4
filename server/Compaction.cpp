// The compaction routine itself lives in db/Compaction.cpp, shared with the
// upgrade tool; the server reaches it through server/Compaction.h.
#include "server/Compaction.h"
