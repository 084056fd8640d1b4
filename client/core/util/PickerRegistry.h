// The picker registry now lives in the window kit.
#pragma once

#include "client/core/forms/PickerRegistry.h"
