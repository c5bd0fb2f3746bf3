// The hall's records from untrusted bytes, as the client takes them after
// deciphering. First byte: which record; the rest is the record. A refused
// record must leave the hall state exactly as it was; an accepted start must
// hold the own record at the seat the command line gave.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "framework/app/HallExchange.h"

namespace {

bool SameState(const CHallState& a, const CHallState& b) {
    if (memcmp(a.room.Data(), b.room.Data(), RoomInfo::kSize) ||
        memcmp(a.table.Data(), b.table.Data(), TableInfo::kSize))
        return false;
    for (int i = 0; i < HALL_SEATS; ++i)
        if (memcmp(a.seats[i].Data(), b.seats[i].Data(), PlayerRecord::kSize)) return false;
    for (int i = 0; i < HALL_ROOM_USERS; ++i)
        if (memcmp(a.users[i].Data(), b.users[i].Data(), PlayerRecord::kSize)) return false;
    return a.texts.size() == b.texts.size() && a.levels.size() == b.levels.size() &&
           a.nLevelMode == b.nLevelMode && a.nSeatCount == b.nSeatCount;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const BYTE* p = data + 1;
    const size_t n = size - 1;
    CHallState state;
    state.texts[3] = "kept";
    const CHallState before = state;
    std::string why;
    switch (data[0] % 5) {
        case 0: {
            HallStartFields f;
            f.dwUserId = 1001;
            f.nSeat = 2;
            if (MJ_StartGameFromHall(&state, f, p, n, &why)) {
                const PlayerRecord* own = state.FindUser(1001);
                if (!own || own->GetSeat() != 2 || own->GetLookOn() != 0) __builtin_trap();
                if (state.texts.size() > HALL_MAX_TEXTS + 1 || state.levels.size() > HALL_MAX_LEVELS)
                    __builtin_trap();
            } else if (!SameState(state, before)) {
                __builtin_trap();
            }
            break;
        }
        case 1:
            if (!MJ_StartMatchFromHall(&state, p, n, &why) && !SameState(state, before)) __builtin_trap();
            break;
        case 2: {
            int slot = -1;
            if (!MJ_AddRoomUser(&state, p, n, &slot, &why)) {
                if (!SameState(state, before)) __builtin_trap();
            } else if (slot != 0) {
                __builtin_trap();
            }
            break;
        }
        case 3: {
            HallPlayerLeft left;
            MJ_ReadHallPlayerLeft(p, n, &left, &why);
            break;
        }
        default: {
            HallSignAnswer a;
            if (MJ_ReadHallSignAnswer(p, n, &a, &why) &&
                strnlen(a.szSign, sizeof a.szSign) >= sizeof a.szSign)
                __builtin_trap();
            break;
        }
    }
    return 0;
}
