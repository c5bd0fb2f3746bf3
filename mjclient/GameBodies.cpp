#include "mjclient/GameBodies.h"
