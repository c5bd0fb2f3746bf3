// This game's own request and notification codes, beside the table's.
#pragma once

#include "mjclient/GameCodes.h"

constexpr DWORD GR_WELFARE_CONFIG = 400001;
constexpr DWORD GR_GAME_WIN_TEST = 19840331;  // the table message "/GameWin" sends
constexpr DWORD GR_GANG_KIND4 = 229460;

constexpr DWORD GN_GAME_ABORT = 211000;
constexpr DWORD GN_ROUND_START = 211040;
constexpr DWORD GN_ROUND_RESULT = 211080;
constexpr DWORD GN_TABLE_STATE = 211160;
constexpr DWORD GN_CHAT_LINE = 211200;
constexpr DWORD GN_GANG_KIND4 = 229470;
constexpr DWORD GN_WELFARE_CONFIG = 400002;
constexpr DWORD GN_WILD_PENDING = 19840340;
constexpr DWORD GN_WILD_DECISION = 19840341;
constexpr DWORD GN_HU_OFFER = 19840342;
constexpr DWORD GN_SHARE_TEXTS = 19840343;

// The result a waited request that was not made reports.
constexpr DWORD RC_NOT_MADE = 10100;
