// The drill-down and list-window registry now lives in the window kit; the
// look-ups that were beside it are in ListQueries.h.
#pragma once

#include "client/core/forms/BillWindows.h"
#include "client/core/util/ListQueries.h"
