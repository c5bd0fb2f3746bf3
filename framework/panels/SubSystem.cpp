#include "framework/panels/SubSystem.h"

#include "framework/panels/SideBars.h"
