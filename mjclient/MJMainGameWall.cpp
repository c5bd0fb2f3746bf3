// The view's seat arithmetic, the wall divided over the four chairs, built
// from the tile pool and brought in line with the table state, and the deal.
#include "engine/core/EngineMsg.h"
#include "framework/app/GameFrameApp.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJTileSprite.h"
#include "rules/MJTiles.h"
#include "util/YskUtil.h"

namespace {

constexpr int kDealStepMs = 500;

}  // namespace

// ---- seat arithmetic

int CMJMainGame::PositionToChair(int nPosition) {
    CGameFrameApp* pApp = GetApplication();
    const int nOwn = pApp != nullptr ? pApp->GetMySeat() : -1;
    switch (nPosition) {
        case 3:
            return nOwn;
        case 0:
            return NextChair(nOwn);
        case 1:
            return OppositeChair(nOwn);
        case 2:
            return PrevChair(nOwn);
        default:
            return -1;
    }
}

int CMJMainGame::NextPosition(int nPosition) {
    if (m_nPlayerCount == 3 && nPosition == 0) return 2;
    return (nPosition + 1) % 4;
}

int CMJMainGame::PrevPosition(int nPosition) {
    if (m_nPlayerCount == 3 && nPosition == 2) return 0;
    return (nPosition + 3) % 4;
}

int CMJMainGame::OppositePosition(int nPosition) {
    return (nPosition + 2) % 4;
}

void CMJMainGame::GetNeighbourPositions(int nPosition, int* pnFirst, int* pnSecond) {
    static constexpr int kFour[4][2] = {{1, 3}, {0, 2}, {1, 3}, {0, 2}};
    static constexpr int kThree[4][2] = {{2, 3}, {0, 2}, {0, 3}, {0, 2}};
    int a = -1;
    int b = -1;
    if (IsPosition(nPosition) && (m_nPlayerCount == 4 || m_nPlayerCount == 3)) {
        const int(&row)[2] = m_nPlayerCount == 4 ? kFour[nPosition] : kThree[nPosition];
        a = row[0];
        b = row[1];
    }
    if (pnFirst != nullptr) *pnFirst = a;
    if (pnSecond != nullptr) *pnSecond = b;
}

void CMJMainGame::GetOtherPositions(int nPosition, int* pnFirst, int* pnSecond) {
    if (pnFirst == nullptr || pnSecond == nullptr) return;
    static constexpr int kOthers[3][2] = {{2, 1}, {0, 2}, {0, 1}};
    if (nPosition >= 0 && nPosition <= 2) {
        *pnFirst = kOthers[nPosition][0];
        *pnSecond = kOthers[nPosition][1];
    }
    if (m_nPlayerCount == 3 && *pnFirst == 1) {
        *pnFirst = *pnSecond;
        *pnSecond = 1;
    }
}

// ---- the wall

void CMJMainGame::GetWallStackCounts(int anCounts[4]) {
    const int nTiles = GetWallTileCount();
    const int q = nTiles > 0 ? nTiles / 8 : 0;
    const int r = nTiles > 0 ? nTiles % 8 : 0;
    // An odd count is not a wall; its last tile is left out.
    const int nExtra = r / 2;
    static constexpr int kExtra[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 0}};
    for (int i = 0; i < 4; ++i) anCounts[i] = q + kExtra[nExtra][i];
}

int CMJMainGame::GetWallStackCountOfSide(int nPosition) {
    if (!IsPosition(nPosition)) return 0;
    int c[4];
    GetWallStackCounts(c);
    CGameFrameApp* pApp = GetApplication();
    const int m = pApp != nullptr ? pApp->GetMySeat() : -1;
    if (m_nPlayerCount == 4) {
        const int k = (m + nPosition) % 4;
        return IsPosition(k) ? c[k] : 0;
    }
    static constexpr int kByOwnChair[3][4] = {{0, 2, 1, 3}, {1, 2, 3, 0}, {3, 2, 0, 1}};
    if (m >= 0 && m <= 2) return c[kByOwnChair[m][nPosition]];
    return c[2];
}

int CMJMainGame::GetWallStartIndex(int nPosition) {
    CGameFrameApp* pApp = GetApplication();
    const int m = pApp != nullptr ? pApp->GetMySeat() : -1;
    if (!IsPosition(m) || !IsPosition(nPosition)) return 0;
    int c[4];
    GetWallStackCounts(c);
    const int k = (m + nPosition) % 4;
    int nStart = 0;
    for (int i = 0; i < k; ++i) nStart += 2 * c[i];
    return nStart;
}

void CMJMainGame::BuildWall() {
    for (CMJTileSprite*& pTile : m_apWall) pTile = nullptr;
    for (int p = 0; p < 4; ++p) {
        const int n = GetWallStackCountOfSide(p);
        const int s = GetWallStartIndex(p);
        for (int i = 0; i < n; ++i) {
            const int k = s + 2 * i;
            if (k < 0 || k + 1 >= MJ_TILE_POOL) return;
            CMJTileSprite* pUpper = GetFreeTileSprite();
            if (pUpper == nullptr) return;
            pUpper->m_nPlace = TP_WALL;
            CMJTileSprite* pLower = GetFreeTileSprite();
            if (pLower == nullptr) {
                // Half a stack is no stack: the upper tile goes back to the pool.
                pUpper->m_nPlace = TP_FREE;
                return;
            }
            pLower->m_nPlace = TP_WALL;
            m_apWall[k] = pUpper;
            m_apWall[k + 1] = pLower;
            for (CMJTileSprite* pTile : {pUpper, pLower}) {
                pTile->m_nSeat = p;
                pTile->m_nCount = 2 * n;
            }
            pUpper->m_nIndex = 2 * i;
            pLower->m_nIndex = 2 * i + 1;
            // The near walls overlap from the far end; the side walls keep one depth.
            switch (p) {
                case 0:
                    pUpper->m_nDepth = 1400 - k;
                    pLower->m_nDepth = 1200 - k;
                    break;
                case 1:
                    pUpper->m_nDepth = 1200;
                    pLower->m_nDepth = 1000;
                    break;
                case 2:
                    pUpper->m_nDepth = 1400 + k;
                    pLower->m_nDepth = 1200 + k;
                    break;
                default:
                    pUpper->m_nDepth = 1600;
                    pLower->m_nDepth = 1400;
                    break;
            }
            pUpper->UpdateView();
            pLower->UpdateView();
        }
    }
}

void CMJMainGame::ShowWall(BOOL bShow) {
    const int nTiles = GetWallTileCount();
    for (int i = 0; i < nTiles && i < MJ_TILE_POOL; ++i) {
        CMJTileSprite* pTile = m_apWall[i];
        if (pTile == nullptr) continue;
        pTile->m_bShown = bShow;
        // A tile already as asked stays as it is on screen: the wall just
        // built was placed, shown and refreshed tile by tile.
        if ((pTile->IsVisible() != 0) == (bShow != 0)) continue;
        if (bShow)
            pTile->Show();
        else
            pTile->Hide();
        pTile->Refresh();
    }
}

void CMJMainGame::SyncWallWithTable() {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pContext == nullptr) return;
    int nTiles = GetWallTileCount();
    if (nTiles > MJ_TILE_POOL) nTiles = MJ_TILE_POOL;
    if (nTiles <= 0) return;
    auto giveBack = [this](int i) {
        CMJTileSprite* pTile = m_apWall[i];
        if (pTile == nullptr) return;
        pTile->Reset();
        pTile->UpdateView();
        m_apWall[i] = nullptr;
    };

    const int nIndicator = pContext->GetIndicatorIndex();
    if (pContext->HasIndicatorTile() && nIndicator >= 0 && nIndicator < nTiles &&
        m_apWall[nIndicator] != nullptr) {
        CMJTileSprite* pTile = m_apWall[nIndicator];
        pTile->m_bFaceUp = 1;
        pTile->m_nTile = pContext->GetRiffTile();
        pTile->UpdateView();
    }

    // Far end: the counter may step over the count at the indicator, so the
    // walk stops at or past it, and after one wall in any case.
    const int nStart = pContext->GetWallStart();
    const int nTailCount = pContext->GetTailDrawCount();
    int nCounter = 0;
    int bSkipped = 0;
    for (int nSteps = 0; nCounter < nTailCount && nSteps < nTiles; ++nSteps) {
        const int i = MJ_NextTailWallIndex(nStart, nIndicator, nTiles, &nCounter, &bSkipped);
        if (i >= 0 && i < nTiles) giveBack(i);
    }

    // Front: from the start to the head; equal marks mean the wall is used up.
    const int nHead = pContext->GetWallHead();
    if (nStart == nHead) {
        for (int i = 0; i < nTiles; ++i) giveBack(i);
        return;
    }
    for (int j = 0; j < nTiles; ++j) {
        const int i = ((j + nStart) % nTiles + nTiles) % nTiles;
        if (i == nHead) break;
        giveBack(i);
    }
}

void CMJMainGame::PlayDealAnimation() {
    SyncWallWithTable();
    AllocateHandSprites();
    RestoreHands();
    IGameContext* pContext = GetGameContext();
    const int nBanker = pContext != nullptr ? ChairToPosition(pContext->GetBankerChair()) : -1;
    // The banker threw while the dice rolled: the hand-start state still
    // counts that tile in the row, but it lies on the plate.
    if (IsPosition(nBanker) && m_apThrown[nBanker] != nullptr && m_apHand[nBanker][0] != nullptr) {
        m_apHand[nBanker][0]->Reset();
        m_apHand[nBanker][0]->UpdateView();
        m_apHand[nBanker][0] = nullptr;
    }
    MsgRecord rec;
    // A banker without a position has no rows to deal; the deal still ends.
    if (IsPosition(nBanker)) {
        int p = nBanker;
        int nFull = GetFullHandTiles();
        if (nFull > MJ_ROW_PLACES) nFull = MJ_ROW_PLACES;
        for (int i = 0; i < m_nPlayerCount; ++i) {
            if (!IsPosition(p)) break;
            for (int k = 1; k < nFull; ++k)
                if (m_apHand[p][k] != nullptr) m_apHand[p][k]->m_bShown = 1;
            if (p == nBanker && m_apHand[p][0] != nullptr) {
                m_apHand[p][0]->m_bShown = 1;
                m_apHand[p][0]->m_nSeat = p;
            }
            MakeMsgRecord(&rec, GetId(), NM_MJ_DEAL_SEAT, static_cast<uintptr_t>(p), 0);
            AddDelayedEvent(static_cast<DWORD>(i * kDealStepMs), &rec);
            p = PrevPosition(p);
        }
    }
    MakeMsgRecord(&rec, GetId(), NM_MJ_DEAL_DONE, 0, 0);
    AddDelayedEvent(static_cast<DWORD>((m_nPlayerCount > 0 ? m_nPlayerCount : 0) * kDealStepMs), &rec);
}

void CMJMainGame::OnTileThrown(int nPosition) {
    PlaySoundByName("SndThrow");
    RedrawHand(nPosition);
}

void CMJMainGame::PlaySoundByName(const char* pszName) {
    CGameFrameApp* pApp = GetApplication();
    if (pszName == nullptr || (pApp != nullptr && pApp->IsSilent())) return;
    const DWORD dwChannel = PlaySound(pszName, 1, nullptr);
    // Channel 0: the sound is missing or the audio is off.
    WriteLog("sound: %s channel=%lu", pszName, static_cast<unsigned long>(dwChannel));
}
