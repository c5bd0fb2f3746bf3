// The stand-in hall's own records: what it sends the client, laid out by
// offset from a room scenario, and its reading of what the client sends back
// (as one JSON line each). It shares no record code with the client, so a
// fault made on both sides alike would still show in the tests. The cipher
// is OpenSSL's AES-128-ECB, called directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/scenario/RoomScenario.h"

using HallBytes = std::vector<uint8_t>;

void HallPut32(HallBytes& b, size_t at, uint32_t v);
uint32_t HallGet32(const HallBytes& b, size_t at);

// AES-128-ECB without padding; encipher pads with zeros to the next multiple
// of 16 above the length (a whole last block gets one more). Decipher fails
// (empty answer) on a length that is not a multiple of 16.
HallBytes HallAes(const uint8_t (&key)[16], const HallBytes& in, bool bEncipher);
// [HALL] StartDataKey of a settings file (32 hex digits). FALSE when missing.
bool HallReadKey(const char* pszPath, uint8_t (&key)[16], std::string* pError);

// The client's user and where it sits, as the command line gives them.
struct HallClientSeat {
    uint32_t dwUserId = 0;
    int32_t nTable = 0;
    int32_t nSeat = 0;
    int32_t nLookOn = 0;
};
// The user the hall starts the client for: [HALL] User, else the user at seat 0.
bool HallPickClient(const CRoomScenario& sc, HallClientSeat* pOut, std::string* pError);

HallBytes HallPlayerRecord(const CScenarioUser& u);
// The start data of the game path: room, table, the seated users, the room
// users and lookers-on except those in vLater, the text block and the levels.
HallBytes HallGameDataRecord(const CRoomScenario& sc, const std::vector<uint32_t>& vLater);
// The start data of the match path (2548 bytes) for the client's user.
HallBytes HallMatchDataRecord(const CRoomScenario& sc, const CScenarioUser& own);
HallBytes HallPlayerLeftRecord(uint32_t dwHallWnd, uint32_t dwUserId, int32_t nTable, int32_t nSeat);
HallBytes HallShowPlayerRecord(const CScenarioUser& u);
HallBytes HallSignAnswerRecord(uint32_t dwUserId, const std::string& strSign, uint32_t dwQuery);

// One JSON line (without the newline) for a record the client sent with this
// code: the fields of the exit notice (plain), or of the command and the
// room move (deciphered); an "error" field when it cannot be read.
std::string HallDescribeRecord(const uint8_t (&key)[16], uint32_t dwCode, uint32_t dwWParam,
                               const HallBytes& bytes);
// A JSON string of GBK bytes: ASCII as it stands, other bytes as \u00XX.
std::string HallJsonText(const char* p, size_t n);
