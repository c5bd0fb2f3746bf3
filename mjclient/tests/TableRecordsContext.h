// The records a hand's notifications leave, as the game's data keeps them,
// for the table view tests that feed it a stand-in server's notifications:
// the seat view as the start of the table state, and the round result.
#pragma once

#include <algorithm>
#include <vector>

#include "mjclient/GameContext.h"
#include "net/ByteBuffer.h"
#include "rules/MyGameTable.h"
#include "rules/TableRecords.h"

namespace tabletest {

class CTranscriptContext : public CGameContext {
public:
    BOOL IsChairReady(int) override { return FALSE; }
    void ClearTableState() override { state.clear(); }
    void MarkSeat(const BYTE*, DWORD) override {}
    BOOL SetTableState(const BYTE* p, DWORD n) override {
        state.assign(p, p + n);
        return TRUE;
    }
    BOOL SetRoundResult(const BYTE* p, DWORD n) override {
        result.assign(p, p + n);
        return TRUE;
    }
    BYTE* GetTableState(DWORD* pn) override {
        *pn = static_cast<DWORD>(state.size());
        return state.empty() ? nullptr : state.data();
    }
    const BYTE* GetRoundResult(DWORD* pn) override {
        *pn = static_cast<DWORD>(result.size());
        return result.empty() ? nullptr : result.data();
    }
    // As the game's data keeps it: the rest of the table state after the seat view.
    const BYTE* GetMeldsBlock(DWORD* pn) override {
        const bool bWhole = state.size() >= static_cast<size_t>(MyTableState::SIZE);
        *pn = bWhole ? static_cast<DWORD>(state.size() - MyTableState::OFF_MELDS) : 0;
        return bWhole ? state.data() + MyTableState::OFF_MELDS : nullptr;
    }
    int GetMyHand(int anTiles[32]) override { return List(state, MySeatView::OFF_HAND, anTiles); }
    int GetResultHand(int nChair, int anTiles[32]) override {
        return List(result, MyRoundResult::OFF_HANDS + 128 * std::clamp(nChair, 0, 3), anTiles);
    }
    int GetSeatTileCount(int nChair) override {
        const size_t off = MySeatView::OFF_TILE_COUNTS + 4 * static_cast<size_t>(std::clamp(nChair, 0, 3));
        return off + 4 <= state.size() ? static_cast<int>(MJ_ReadU32(state.data() + off)) : 0;
    }
    std::vector<BYTE> state, result;

private:
    static int List(const std::vector<BYTE>& rec, int nOffset, int anTiles[32]) {
        int n = 0;
        for (int i = 0; i < 32; ++i) {
            const size_t off = static_cast<size_t>(nOffset) + 4 * static_cast<size_t>(i);
            anTiles[i] = off + 4 <= rec.size() ? static_cast<int>(MJ_ReadU32(rec.data() + off)) : -1;
            n += anTiles[i] != -1 ? 1 : 0;
        }
        return n;
    }
};

}  // namespace tabletest
