#include "mjclient/GameRequestClient.h"
