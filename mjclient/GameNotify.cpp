#include "mjclient/GameNotifyHandler.h"
