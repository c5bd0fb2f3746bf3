// This game's wall and claimed sets laid again from a table state: the
// far end is taken two places a stack going back from the start, without
// passing over the turned-up tile, and three tiles of the riff tile's kind
// laid concealed are a kind-4 gang.
#include <algorithm>

#include "game/MyMainGame.h"
#include "game/MyMainGameWords.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "mjclient/MeldsBlock.h"
#include "net/ByteBuffer.h"
#include "rules/MJTiles.h"
#include "rules/MyGameTable.h"

namespace {

using Block = MJMeldsBlock;

// A dealt hand stands in places 1-13.
constexpr int kLastStandingPlace = 13;
constexpr int kClaimFrom = 4;

}  // namespace

void CMyMainGame::SyncWallWithTable() {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pContext == nullptr) return;
    const int nSize = std::min(GetWallTileCount(), MJ_TILE_POOL);
    if (nSize <= 0) return;
    auto giveBack = [this](int i) {
        CMJTileSprite*& pTile = m_apWall[i];
        if (pTile == nullptr) return;
        pTile->Reset();
        pTile->UpdateView();
        pTile = nullptr;
    };

    const int nIndicator = pContext->GetIndicatorIndex();
    if (pContext->HasIndicatorTile() && nIndicator >= 0 && nIndicator < nSize &&
        m_apWall[nIndicator] != nullptr) {
        CMJTileSprite* pTile = m_apWall[nIndicator];
        pTile->m_bFaceUp = 1;
        pTile->m_nTile = pContext->GetRiffTile();
        pTile->UpdateView();
    }

    // The far end; whatever count the state holds, one wall at most.
    const int nStart = pContext->GetWallStart();
    const int nTailCount = std::min(pContext->GetTailDrawCount(), nSize);
    int nCounter = 0;
    int bReached = 0;
    while (nCounter < nTailCount) {
        const int i = MJ_MyNextTailWallIndex(nStart, nIndicator, nSize, &nCounter, &bReached);
        if (i >= 0 && i < nSize) giveBack(i);
    }

    // The front, from the start up to the head; equal marks: the wall is used up.
    const int nHead = pContext->GetWallHead();
    for (int b = 0; b < nSize; ++b) {
        const int i = ((nStart + b) % nSize + nSize) % nSize;
        if (i == nHead && nStart != nHead) break;
        giveBack(i);
    }
}

void CMyMainGame::RestoreMelds() {
    for (auto& row : m_apHand)
        for (int i = 1; i <= kLastStandingPlace; ++i)
            if (row[i] != nullptr) row[i]->m_bShown = 1;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pContext == nullptr) return;
    DWORD nLength = 0;
    const BYTE* pBlock = pContext->GetMeldsBlock(&nLength);
    if (pBlock == nullptr) return;
    const int nRiffReference = pContext->GetRiffTile();
    // The added gangs join their pengs before the concealed gangs are laid.
    const int anOrder[] = {Block::PENGS, Block::CHIS, Block::DISCARD_GANGS, Block::ADDED_GANGS,
                           Block::CONCEALED_GANGS};
    const int nChairs = std::clamp(m_nChairCount, 0, 4);
    for (const int nList : anOrder) {
        for (int s = 0; s < nChairs; ++s) {
            const int p = ChairToPosition(s);
            if (p < 0 || p > 3) continue;
            const int nMelds = std::clamp(Block::Word(pBlock, nLength, Block::MeldCountWord(nList, s), 0), 0,
                                          Block::kMeldsPerChair);
            for (int m = 0; m < nMelds; ++m) {
                // A fresh record per set: a kind-4 gang names three tiles only.
                BYTE abClaim[kClaimBytes] = {};
                int w[Block::kMeldWords];
                for (int k = 0; k < Block::kMeldWords; ++k)
                    w[k] = Block::Word(pBlock, nLength, Block::MeldWord(nList, s, m, k), -1);
                PutWord(abClaim, kClaimChair, s);
                PutWord(abClaim, kClaimFrom, w[4]);
                switch (nList) {
                    case Block::PENGS:
                    case Block::CHIS:
                        PutWord(abClaim, kClaimTile, w[2]);
                        PutWord(abClaim, kClaimTile + 1, w[0]);
                        PutWord(abClaim, kClaimTile + 2, w[1]);
                        PutWord(abClaim, kClaimTile + 3, -1);
                        LayClaimSet(p, nList == Block::PENGS ? kMeldPeng : kMeldChi, abClaim, TRUE);
                        break;
                    case Block::DISCARD_GANGS:
                    case Block::ADDED_GANGS:
                        PutWord(abClaim, kClaimTile, w[3]);
                        PutWord(abClaim, kClaimTile + 1, w[0]);
                        PutWord(abClaim, kClaimTile + 2, w[1]);
                        PutWord(abClaim, kClaimTile + 3, w[2]);
                        if (nList == Block::DISCARD_GANGS)
                            LayDiscardGang(p, abClaim, TRUE);
                        else
                            LayAddedGang(p, abClaim, TRUE);
                        break;
                    default:
                        if (nRiffReference >= 0 && w[0] >= 0 && MJ_IsSameKind(w[0], nRiffReference, 0)) {
                            PutWord(abClaim, kClaimTile, w[2]);
                            PutWord(abClaim, kClaimTile + 1, w[0]);
                            PutWord(abClaim, kClaimTile + 2, w[1]);
                            LayGangKind4(p, abClaim, TRUE);
                        } else {
                            PutWord(abClaim, kClaimTile, w[3]);
                            PutWord(abClaim, kClaimTile + 1, w[0]);
                            PutWord(abClaim, kClaimTile + 2, w[1]);
                            PutWord(abClaim, kClaimTile + 3, w[2]);
                            LayConcealedGang(p, abClaim, TRUE);
                        }
                        break;
                }
            }
        }
    }
}
