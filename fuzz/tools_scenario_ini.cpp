// Scenario files as someone might write them: any bytes through the ini
// reader and the room reader. A scenario that is taken keeps every text
// inside the field it fills, every id unique and non-zero, every seat in
// 0-3, every password 8-16 digits, and a timeline in time order.
#include <cstdint>
#include <cstdlib>
#include <set>

#include "tools/scenario/RoomScenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CRoomScenario sc;
    std::string error;
    if (!ScnParseRoomScenario(reinterpret_cast<const char*>(data), size, &sc, &error)) {
        if (error.empty()) abort();
        return 0;
    }
    std::set<DWORD> ids;
    for (const CScenarioUser& u : sc.users) {
        if (u.dwId == 0 || !ids.insert(u.dwId).second) abort();
        if (u.strName.size() > 31 || u.strSecondName.size() > 15 || u.strLevelText.size() > 15) abort();
        if (u.nSeat < -1 || u.nSeat > 3) abort();
        if (u.nPlace == SCN_SEATED && (u.nSeat < 0 || sc.SeatedUser(u.nSeat) != &u)) abort();
        if (!u.strPassword.empty() && (u.strPassword.size() < 8 || u.strPassword.size() > 16)) abort();
        for (char c : u.strPassword)
            if (c < '0' || c > '9') abort();
        if (u.nSafeBox < 0) abort();
    }
    DWORD dwLast = 0;
    for (const CTimelineEvent& ev : sc.match.timeline) {
        if (ev.dwAtMs < dwLast || ev.strText.size() > 135) abort();
        dwLast = ev.dwAtMs;
        if (ev.nKind == SCN_EV_RESULT && sc.FindUser(ev.dwUser) == nullptr) abort();
    }
    size_t nBlock = 0;
    for (const std::string& t : sc.texts) nBlock += t.size() + 1;
    if (nBlock > 360 || sc.levels.size() > 32) abort();
    if (sc.room.strName.size() > 75 || sc.match.strReplyText.size() > 255) abort();
    return 0;
}
