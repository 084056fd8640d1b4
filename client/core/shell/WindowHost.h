// The main window as the windows see it now lives in the window kit.
#pragma once

#include "client/core/forms/WindowHost.h"
