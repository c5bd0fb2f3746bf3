// Auto-play on the own seat: the weights read from the game ini, the tick
// that passes on claims and throws on the own turn, and the choice of the
// tile to throw: every standing tile that is not wild is tried out, and the
// one whose removal leaves the best-scoring hand goes.
#include <climits>
#include <cstdint>

#include "framework/app/GameFrameApp.h"
#include "game/MyMainGame.h"
#include "game/MyMainGameWords.h"
#include "mjclient/MJTileSprite.h"
#include "platform/base/Clock.h"
#include "platform/base/Profile.h"
#include "rules/MJTiles.h"
#include "util/YskUtil.h"

namespace {

// Places 0-13 hold the drawn and the standing tiles; 0-17 the whole row.
constexpr int kHandPlaces = 14;
constexpr int kRowPlaces = 18;
constexpr int kKinds = 49;
constexpr int kSuits = 5;

constexpr const char* kAiSection = "AI";

// Kind of a tile (suit x 10 + value); 0 for no tile and for anything that
// would fall outside the 49 kinds.
int KindOf(int nTile) {
    if (nTile < 0) return 0;
    const int k = MJ_GetTileKind(nTile, 0);
    return k > 0 && k < kKinds ? k : 0;
}

// Microseconds between two readings of the performance counter; 0 when the
// counter has no frequency or went backwards.
long long MicrosecondsBetween(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
    LARGE_INTEGER freq{};
    if (QueryPerformanceFrequency(&freq) == 0 || freq.QuadPart <= 0) return 0;
    const int64_t nDelta = to.QuadPart - from.QuadPart;
    if (nDelta <= 0) return 0;
    // Whole seconds first, so that a long gap cannot overflow the product.
    const int64_t nSeconds = nDelta / freq.QuadPart;
    const int64_t nRest = nDelta % freq.QuadPart;
    return static_cast<long long>(nSeconds * 1000000 + nRest * 1000000 / freq.QuadPart);
}

int Saturate(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

}  // namespace

void CMyMainGame::LoadViewSettings() {
    CGameFrameApp* pApp = GetApplication();
    const CString path = pApp != nullptr ? pApp->GetAppIniPath() : CString();
    const struct {
        const char* pszKey;
        int nDefault;
        int* pnValue;
    } keys[] = {
        {"weight_shape", 1, &m_nWeightShape},   {"weight_Shun", 50, &m_nWeightShun},
        {"weight_Jiang", 100, &m_nWeightJiang}, {"weight_PnPn", 200, &m_nWeightPnPn},
        {"weight_use", 5, &m_nWeightUse},
    };
    for (const auto& k : keys) {
        *k.pnValue = pApp != nullptr
                         ? static_cast<int>(GetPrivateProfileInt(kAiSection, k.pszKey, k.nDefault, path))
                         : k.nDefault;
    }
}

void CMyMainGame::AutoPlayTick() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr || pApp->IsLookOn()) return;
    const BOOL bPass = IsActionButtonEnabled(kActionPass);
    if (GetTurnFrame() != kOwnArrow && !bPass) return;
    // Counted and compared unsigned: a limit read as negative is a large one.
    const auto nTicks = static_cast<unsigned>(m_nAutoPlayTicks) + 1u;
    m_nAutoPlayTicks = static_cast<int>(nTicks);
    if (nTicks < static_cast<unsigned>(m_nAutoPlayDelay)) return;
    m_nAutoPlayTicks = 0;
    if (bPass) {
        OnPassButton();
        return;
    }
    // A wild tile waits for its decision: the server takes no throw before
    // it, so the own one is decided as the clock would decide it.
    if (DecideWaitingWildTile()) return;
    if (!HasDrawnTile(kOwnPosition)) return;
    LARGE_INTEGER before{};
    LARGE_INTEGER after{};
    QueryPerformanceCounter(&before);
    const int nPlace = ChooseAutoDiscard();
    QueryPerformanceCounter(&after);
    const CMJTileSprite* s = nPlace >= 0 && nPlace < MJ_ROW_PLACES ? m_apHand[kOwnPosition][nPlace] : nullptr;
    // One line per choice: what went and how long the choice took.
    WriteLog("auto-play choice: place=%d tile=%d us=%lld", nPlace, s != nullptr ? s->m_nTile : -1,
             MicrosecondsBetween(before, after));
    // Only a shown own tile is thrown.
    if (s == nullptr || s->m_bShown == 0) return;
    if (IsFlowerTile(s->m_nTile))
        SendFlower(nPlace);
    else
        DiscardTile(nPlace);
}

int CMyMainGame::ChooseAutoDiscard() {
    BOOL abWild[MJ_ROW_PLACES] = {};
    for (int p = 0; p < kHandPlaces; ++p) {
        const CMJTileSprite* s = m_apHand[kOwnPosition][p];
        if (s != nullptr && s->m_bInHandRow != 0 && s->m_bShown != 0 && IsWildTile(s->m_nTile))
            abWild[p] = TRUE;
    }
    int anPositionOfChair[4];
    for (int nChair = 0; nChair < 4; ++nChair) anPositionOfChair[nChair] = ChairToPosition(nChair);
    MyAutoLists lists;
    CollectAutoLists(m_apHand, m_apRiver, anPositionOfChair, abWild, &lists);
    return ChooseFromLists(lists, GetAutoWeights());
}

void CMyMainGame::CollectAutoLists(CMJTileSprite* const (*ppRows)[MJ_ROW_PLACES],
                                   CMJTileSprite* const (*ppRivers)[MJ_RIVER_PLACES],
                                   const int anPositionOfChair[4], const BOOL abWild[MJ_ROW_PLACES],
                                   MyAutoLists* pOut) {
    for (int& t : pOut->anHand) t = -1;
    for (int p = 0; p < kHandPlaces; ++p) {
        const CMJTileSprite* s = ppRows[kOwnPosition][p];
        if (s != nullptr && s->m_bInHandRow != 0 && s->m_bShown != 0 && !abWild[p])
            pOut->anHand[p] = s->m_nTile;
    }

    int anSeen[kKinds] = {};
    auto see = [&anSeen](int nTile) { ++anSeen[KindOf(nTile)]; };
    for (int nChair = 0; nChair < 4; ++nChair) {
        const int nPos = anPositionOfChair[nChair];
        if (nPos < 0 || nPos > 3) continue;
        for (int i = 0; i < MJ_RIVER_PLACES; ++i) {
            const CMJTileSprite* s = ppRivers[nPos][i];
            if (s != nullptr && s->m_bShown != 0 && s->m_bFaceUp != 0) see(s->m_nTile);
        }
        for (int i = 0; i < kRowPlaces; ++i) {
            const CMJTileSprite* s = ppRows[nPos][i];
            if (s != nullptr && s->m_bShown == 1 && s->m_bInHandRow == 0) see(s->m_nTile);
        }
    }
    for (int& m : pOut->anMeldSuits) m = 0;
    for (int i = 0; i < kRowPlaces; ++i) {
        const CMJTileSprite* s = ppRows[kOwnPosition][i];
        if (s == nullptr || s->m_bShown != 1) continue;
        if (s->m_bInHandRow == 1) see(s->m_nTile);
        if (s->m_bInHandRow == 0) {
            const int k = KindOf(s->m_nTile);
            if (k != 0) ++pOut->anMeldSuits[k / 10];
        }
    }
    // Kind 0 is no tile: never seen.
    anSeen[0] = 0;
    for (int k = 0; k < kKinds; ++k) pOut->anRemain[k] = 4 - anSeen[k];
}

int CMyMainGame::ChooseFromLists(const MyAutoLists& lists, const MyAutoWeights& weights) {
    int anScores[MJ_ROW_PLACES] = {};
    int nBest = -1;
    for (int p = 0; p < kHandPlaces; ++p) {
        if (lists.anHand[p] == -1) continue;
        anScores[p] = ScoreHandWithout(lists.anHand, lists.anRemain, lists.anMeldSuits, p, weights);
        if (nBest < 0 || anScores[p] > anScores[nBest]) nBest = p;
    }
    // Under negative weights the 0 of a place without a candidate could win.
    if (nBest >= 0 && anScores[nBest] < 0) return nBest;
    return IndexOfLargest(anScores, 0, MJ_ROW_PLACES);
}

int CMyMainGame::ScoreHandWithout(const int* pnHand, const int* pnRemain, const int* pnMeldSuits, int nSkip,
                                  const MyAutoWeights& weights) {
    // 1. The suits of the own laid-down tiles.
    int nMeldSuits = 0;
    int nLast = -1;
    for (int s = 0; s < kSuits; ++s) {
        if (pnMeldSuits[s] != 0) {
            ++nMeldSuits;
            nLast = s;
        }
    }
    // 2. The counts of the hand without the skipped tile.
    int anCount[kKinds] = {};
    int anHandSuits[kSuits] = {};
    int anKind[kHandPlaces] = {};
    for (int p = 0; p < kHandPlaces; ++p) {
        if (p == nSkip || pnHand[p] == -1) continue;
        const int k = KindOf(pnHand[p]);
        anKind[p] = k;
        if (k == 0) continue;
        ++anCount[k];
        ++anHandSuits[k / 10];
    }
    // 3. Keeping to one suit: each tile scores its suit's count, with no
    // melds or with melds of that suit only.
    int64_t nShape = 0;
    for (int p = 0; p < kHandPlaces; ++p) {
        const int k = anKind[p];
        if (k == 0) continue;
        const int s = k / 10;
        if (nMeldSuits == 0 || (nMeldSuits == 1 && s == nLast))
            nShape += static_cast<int64_t>(anHandSuits[s]) * weights.nShape;
    }
    // 4. Pairs: one is the eyes; each further one whose third tile is unseen
    // may still grow.
    int nPairs = 0;
    int nLive = 0;
    for (int k = 0; k < kKinds; ++k) {
        if (anCount[k] != 2) continue;
        ++nPairs;
        if (pnRemain[k] > 0) ++nLive;
    }
    int64_t nScore = 0;
    if (nPairs > 0) {
        if (nLive == nPairs) --nLive;
        nScore = weights.nJiang +
                 static_cast<int64_t>(nLive) * (static_cast<int64_t>(weights.nJiang) + weights.nUse);
    }
    // 5. Triplets of exactly three.
    for (int k = 0; k < kKinds; ++k) {
        if (anCount[k] != 3) continue;
        anCount[k] = 0;
        nScore += weights.nPnPn;
        if (pnRemain[k] != 0) nScore += weights.nUse;
    }
    // 6. Runs; kinds 0, 10, 20 and 30 hold no tile, so none crosses a suit,
    // and no honour starts one.
    for (int k = 0; k <= 30; ++k) {
        while (anCount[k] > 0 && anCount[k + 1] > 0 && anCount[k + 2] > 0) {
            --anCount[k];
            --anCount[k + 1];
            --anCount[k + 2];
            nScore += 2 * static_cast<int64_t>(weights.nShun);
        }
    }
    // 7. Two in a row whose tile above is still unseen.
    for (int k = 0; k <= 30; ++k) {
        while (anCount[k] > 0 && anCount[k + 1] > 0 && pnRemain[k + 2] > 0) {
            --anCount[k];
            --anCount[k + 1];
            nScore += weights.nShun;
        }
    }
    // 8. The suit bonus.
    nScore += nShape;
    return Saturate(nScore);
}
