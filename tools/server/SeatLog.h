// The per-seat log of the stand-in server: one JSON line for every message
// to or from a seat's client (or a looker-on's), with the fields the table
// tests and the end-to-end driver read decoded (chair, tile, claim bits, wall
// index), the seat's hand as the server knows it after the message and the
// wall's counts; and a line at each hand's start and result.
//
//   {"tick":..,"table":0,"seat":1,"looker":0,"dir":"in|reply|out","code":222080,
//    ...decoded fields...,"hand":[..],"wall":{"left":..,"front":..,"far":..}}
//   a player's own request while a hand runs adds, for each seat n, its river
//   "river<n>":[..], its laid-down sets "laid<n>":[..] and its concealed gangs
//   "closed<n>":[..], as the table stood when the request came.
//   {"tick":..,"table":0,"event":"start","hand":3,"banker":1,"dice":[3,4],"wild":..}
//   {"tick":..,"table":0,"event":"result","hand":3,"outcome":..,"winners":[..],"silver":[..]}
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

class CServerTable;

enum SeatLogDir : int { SEAT_LOG_IN = 0, SEAT_LOG_REPLY = 1, SEAT_LOG_OUT = 2 };

// One message line (no line end). dwRequest: for a reply, the code it answers.
std::string SrvSeatLogLine(CServerTable& table, int nSeat, BOOL bLooker, int nDir, DWORD dwCode,
                           DWORD dwRequest, const std::vector<BYTE>& body, DWORD dwTick);
std::string SrvHandStartLine(CServerTable& table, DWORD dwTick);
std::string SrvHandResultLine(CServerTable& table, const std::vector<BYTE>& result, DWORD dwTick);

// A file the lines are appended to, one per line; lines written before a
// failure to open are simply not kept (the server logs the failure once).
class CSeatLogFile {
public:
    BOOL Open(const std::string& path);
    BOOL IsOpen() const { return m_pFile != nullptr; }
    void Write(const std::string& line);

private:
    std::unique_ptr<FILE, int (*)(FILE*)> m_pFile{nullptr, &std::fclose};
    std::mutex m_lock;
};
