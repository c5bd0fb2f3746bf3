// The records a table reads from outside: a previous result (PrepareRound),
// the server's settlement rows (ApplyServerRows), user lists (names, pairs,
// anonymous entries) and the table information block. Any bytes, any length.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "rules/MJTable.h"

namespace {

struct Player : CTableUser {
    Player(int id, int seat) {
        m_nUserId = id;
        m_nSeat = seat;
        m_nScore = 100;
        m_nSilver = 1000;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int size32 = size > 1 << 20 ? 1 << 20 : static_cast<int>(size);
    CMJTable t(1, 2, 1, 4, 3, 0, 3, MJTableRules(), MJ_DefaultTileRuleCallbacks());
    for (int s = 0; s < 4; ++s) t.AddPlayer(new Player(10 + s, s));
    RoundStartArgs a;
    a.nMaxScore = 1000;
    a.nMaxPlayerRounds = 10;
    a.nMaxTableRounds = 10;
    a.nScoreBaseArg = 1;
    t.StartRound(nullptr, a);

    std::vector<BYTE> bytes(data, data + size32);
    MJResultHeader result;
    if (!t.SettleRound(result.bytes, sizeof result.bytes, 0, FALSE, nullptr)) __builtin_trap();
    t.ApplyServerRows(bytes.data(), size32, nullptr);
    // The same bytes with the right seat count in front, to reach the rows.
    if (size32 >= 4) {
        std::vector<BYTE> rows = bytes;
        MJ_PutWord(rows.data(), 0, 4);
        t.ApplyServerRows(rows.data(), size32, nullptr);
    }
    t.StoreNameTable(bytes.data(), size32);
    t.StorePairTable(static_cast<int>(size % 6) - 1, bytes.data(), size32);
    std::vector<BYTE> list = bytes;
    t.ShowOthersAnonymously(static_cast<int>(size % 5), list.data(), size32);
    if (size32 >= 4 * CGameTableBase::TABLE_INFO_WORDS) {
        int32_t info[CGameTableBase::TABLE_INFO_WORDS];
        MJ_LoadWords(bytes.data(), info, CGameTableBase::TABLE_INFO_WORDS);
        t.SetTableInfo(info, CGameTableBase::TABLE_INFO_WORDS);
    }
    t.PrepareRound(bytes.data(), size32);
    std::vector<BYTE> snap(TableSnapshot::SIZE);
    t.FillSnapshot(snap.data(), static_cast<int>(snap.size()), static_cast<int>(size % 10) - 1, FALSE);
    MJ_SetTileRuleCallbacks(MJ_DefaultTileRuleCallbacks());
    return 0;
}
