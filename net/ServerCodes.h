// Request and result codes of the game-server link, and the sizes of the
// records the framework's requests carry. Requests known only by their code
// are sent by an operation named after it (Request201130 ...).
#pragma once

#include "platform/base/WinTypes.h"

// Requests.
constexpr DWORD GR_OPEN_SAFE_BOX = 200040;
constexpr DWORD GR_TRANSFER_SILVER_IN = 200041;
constexpr DWORD GR_TRANSFER_SILVER_OUT = 200042;
constexpr DWORD GR_QUERY_PROTECTION = 200043;
constexpr DWORD GR_ENTER_GAME = 200110;
constexpr DWORD GR_CHECK_VERSION = 201001;
constexpr DWORD GR_PULSE = 201020;
constexpr DWORD GR_HALL_LEAVE = 201120;
constexpr DWORD GR_LEAVE_GAME = 201125;
constexpr DWORD GR_START = 201160;
constexpr DWORD GR_TABLE_REQUEST = 201161;
constexpr DWORD GR_NOTIFY_FAILED = 201162;
constexpr DWORD GR_CALL_PLAYER = 201200;
constexpr DWORD GR_CHAT = 201211;
constexpr DWORD GR_ENTER_MATCH = 201220;
constexpr DWORD GR_CHANGE_TABLE = 201300;
constexpr DWORD GR_ANSWER_VIEW_HAND = 229560;

// Results. 1030 and 1031 are made by the client itself.
constexpr DWORD RC_SUCCESS = 10;
constexpr DWORD RC_OBJECT_NOT_FOUND = 1000;
constexpr DWORD RC_OBJECT_EXISTS = 1001;
constexpr DWORD RC_REQUEST_FAILED = 1010;
constexpr DWORD RC_TIMEOUT = 1030;
constexpr DWORD RC_DISCONNECTED = 1031;
constexpr DWORD RC_UNSUPPORTED = 10000;
constexpr DWORD RC_SERVER_TEXT = 60031;  // the reply body is a text to show
constexpr DWORD RC_AUTH_FAILED = 210008;
constexpr DWORD RC_GAME_NOT_READY = 210010;
constexpr DWORD RC_NO_LOOKON_SEAT = 210020;
constexpr DWORD RC_ENTER_FAILED = 210060;  // also 210070, 210078 and 210535

// Records of the request bodies (little-endian words, GBK texts in fixed
// fields, every other byte 0).
constexpr DWORD MACHINE_ID_SIZE = 32;  // the hall's machine id text with its NUL
constexpr DWORD USER_NAME_SIZE = 32;
constexpr DWORD H4_SIZE = 16;  // own user id, room id, table number, own seat
constexpr DWORD LOGIN_RECORD_SIZE = 108;
constexpr DWORD PLAYER_ENTRY_SIZE = 136;
constexpr DWORD MATCH_LOGIN_RECORD_SIZE = 176;
constexpr DWORD SILVER_TRANSFER_BODY_SIZE = 112;
constexpr DWORD SAFE_BOX_BODY_SIZE = 76;
constexpr DWORD SAFE_BOX_ANSWER_SIZE = 32;
constexpr DWORD PROTECTION_ANSWER_SIZE = 24;
constexpr DWORD WELFARE_CONFIG_SIZE = 124;  // 31 ints
constexpr DWORD NOTIFY_RECORD_WORDS = 4;    // code, 0, body length, tick
// Longest texts the chat and force-quit bodies take (bytes, without the NUL).
constexpr DWORD CHAT_TEXT_MAX = 61;
constexpr DWORD FORCE_QUIT_REASON_MAX = 60;

// Seconds the pulse's round-trip figures are capped at.
constexpr DWORD PULSE_CAP_MS = 60000;
