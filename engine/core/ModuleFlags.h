// Module flags (MODULE_): how GameCore loads, runs and guards a module.
#pragma once

#include "platform/base/WinTypes.h"

enum : DWORD {
    MODULE_ENABLED = 0x1,
    MODULE_SKIP_INIT = 0x2,  // LoadModule does not call Initialize
    MODULE_GUARDED = 0x40,   // the run step catches what the module throws
};
