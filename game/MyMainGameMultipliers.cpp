// The seat multipliers of this game: every wild tile a seat gives away (thrown,
// laid out, or used in a chi or peng) multiplies its board's count by 4,
// every riff tile (a red dragon or a tile of the riff tile's kind) thrown or
// laid out by 2. The boards are set again from the table state, and the
// claims that use a wild tile apply it as they complete.
#include <algorithm>
#include <climits>
#include <cstring>

#include "framework/app/GameFrameApp.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "game/MyMainGameWords.h"
#include "mjclient/GameCodes.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MeldsBlock.h"
#include "net/ByteBuffer.h"
#include "rules/MJTiles.h"
#include "util/YskUtil.h"

namespace {

constexpr int kWildFactor = 4;
constexpr int kRiffFactor = 2;

using Block = MJMeldsBlock;

// A claim record: the acting chair and the two own tiles of the claim.
constexpr int kClaimOwn1 = 6;
constexpr int kClaimOwn2 = 7;
constexpr DWORD kClaimWords = 9;
constexpr int kVoiceOtherChi = 9;

int BlockWord(const BYTE* pBlock, DWORD nLength, int k) {
    return Block::Word(pBlock, nLength, k, -1);
}

// The kind of a tile id, or -1 for no tile.
int RuleKindOf(int nTile, DWORD dwRule) {
    return nTile >= 0 ? MJ_GetTileKind(nTile, dwRule) : -1;
}

// The first of a claim record's two own tiles that is of the wild kind; -1.
int WildClaimTile(const BYTE* pClaim, CGameContext* pContext, DWORD dwRule) {
    if (pContext == nullptr) return -1;
    const int nWildKind = RuleKindOf(pContext->GetWildTile1(), dwRule);
    for (const int k : {kClaimOwn1, kClaimOwn2}) {
        const int nTile = Word(pClaim, k);
        if (nWildKind >= 0 && nTile >= 0 && RuleKindOf(nTile, dwRule) == nWildKind) return nTile;
    }
    return -1;
}

}  // namespace

void CMyMainGame::MultiplySeatForTile(int nPosition, int nTile) {
    if (nPosition < 0 || nPosition > 3 || nTile < 0) return;
    CMJPlayerBoard* pBoard = m_apBoard[nPosition];
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pBoard == nullptr || pContext == nullptr) return;
    const auto dwRule = static_cast<DWORD>(m_nRoundPhase);
    const int nKind = RuleKindOf(nTile, dwRule);
    int nFactor = 0;
    if (nKind == RuleKindOf(pContext->GetWildTile1(), dwRule))
        nFactor = kWildFactor;
    else if (nKind == kRedDragonKind || (m_nRiffTile >= 0 && nKind == RuleKindOf(m_nRiffTile, dwRule)))
        nFactor = kRiffFactor;
    if (nFactor == 0) return;
    const int nChair = PositionToChair(nPosition);
    if (nChair >= 0 && nChair < 4) {
        FollowTableStateSerial();
        int& nSince = m_anExponentSinceState[nChair];
        nSince = std::min(nSince + (nFactor == kWildFactor ? 2 : 1), kMaxExponent);
    }
    // No count yet counts as 1; a count that would overflow stays at the top.
    const int nCount = std::max(pBoard->GetFlowerCount(), 1);
    pBoard->SetFlowerCount(nCount > INT_MAX / nFactor ? INT_MAX : nCount * nFactor);
    pBoard->Redraw();
    NoteOwnMultiplier();
}

void CMyMainGame::FollowTableStateSerial() {
    auto* pData = dynamic_cast<CMyGameData*>(GetGameContext());
    if (pData == nullptr || pData->GetStateSerial() == m_dwExponentSerial) return;
    m_dwExponentSerial = pData->GetStateSerial();
    for (int& n : m_anExponentSinceState) n = 0;
}

void CMyMainGame::RecomputeSeatMultipliers() {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pContext == nullptr) return;
    // The copy may be older than what the seats gave away since (a deal's end
    // sets the boards from the hand's start): those powers are added.
    FollowTableStateSerial();
    DWORD nLength = 0;
    const BYTE* pBlock = pContext->GetMeldsBlock(&nLength);
    const auto dwRule = static_cast<DWORD>(m_nRoundPhase);
    const int nWildKind = RuleKindOf(pContext->GetWildTile1(), dwRule);
    const int nRiffKind = m_nRiffTile >= 0 ? RuleKindOf(m_nRiffTile, dwRule) : kRedDragonKind;
    auto isWild = [&](int nTile) {
        return nTile >= 0 && nWildKind >= 0 && RuleKindOf(nTile, dwRule) == nWildKind;
    };
    const int nChairs = std::clamp(m_nPlayerCount, 0, 4);
    for (int s = 0; s < nChairs; ++s) {
        int nExponent = 0;
        const int nThrown =
            std::clamp(BlockWord(pBlock, nLength, Block::DiscardCountWord(s)), 0, Block::kListPlaces);
        for (int i = 0; i < nThrown; ++i) {
            const int nTile = BlockWord(pBlock, nLength, Block::DiscardWord(s, i));
            if (nTile == -1) break;
            if (isWild(nTile)) {
                nExponent += 2;
            } else if (nTile >= 0) {
                const int nKind = RuleKindOf(nTile, dwRule);
                if (nKind == kRedDragonKind || nKind == nRiffKind) nExponent += 1;
            }
        }
        for (const int nList : {static_cast<int>(Block::CHIS), static_cast<int>(Block::PENGS)}) {
            const int nMelds = std::clamp(BlockWord(pBlock, nLength, Block::MeldCountWord(nList, s)), 0,
                                          Block::kMeldsPerChair);
            for (int m = 0; m < nMelds; ++m)
                for (int k = 0; k < Block::kMeldTiles; ++k)
                    if (isWild(BlockWord(pBlock, nLength, Block::MeldWord(nList, s, m, k)))) nExponent += 2;
        }
        nExponent += m_anExponentSinceState[s];
        CMJPlayerBoard* pBoard = BoardOfChair(s);
        if (pBoard == nullptr) continue;
        const int nOld = pBoard->GetFlowerCount();
        const int nValue = 1 << std::min(nExponent, kMaxExponent);
        pBoard->SetFlowerCount(nValue);
        // A board that showed a multiplier shows that it has none any more.
        if (nValue != 1 || nOld > 1) pBoard->Redraw();
    }
    NoteOwnMultiplier();
}

void CMyMainGame::NoteOwnMultiplier() {
    CMJPlayerBoard* pBoard = m_apBoard[kOwnPosition];
    if (pBoard == nullptr) return;
    const int nValue = std::max(pBoard->GetFlowerCount(), 1);
    if (nValue == m_nNotedOwnMultiplier) return;
    m_nNotedOwnMultiplier = nValue;
    WriteLog("board multiplier: chair=%d value=%d", PositionToChair(kOwnPosition), nValue);
}

void CMyMainGame::NoteHandEndMultipliers(const BYTE* pResult, DWORD nLength) {
    if (pResult == nullptr || nLength < static_cast<DWORD>(MyRoundResult::OFF_FLOWER_EXP + 16)) return;
    int anBoard[4] = {1, 1, 1, 1};
    int anResult[4] = {1, 1, 1, 1};
    for (int c = 0; c < 4; ++c) {
        if (const CMJPlayerBoard* pBoard = BoardOfChair(c))
            anBoard[c] = std::max(pBoard->GetFlowerCount(), 1);
        const int e = Word(pResult, MyRoundResult::OFF_FLOWER_EXP / 4 + c);
        anResult[c] = 1 << std::clamp(e, 0, kMaxExponent);
    }
    WriteLog("hand end multipliers: boards=%d,%d,%d,%d result=%d,%d,%d,%d", anBoard[0], anBoard[1],
             anBoard[2], anBoard[3], anResult[0], anResult[1], anResult[2], anResult[3]);
}

DWORD CMyMainGame::RequestChiTake(const int* pnTiles, BYTE* pCopy64) {
    BYTE abClaim[kClaimBytes] = {};
    const DWORD dwResult = CMJMainGame::RequestChiTake(pnTiles, abClaim);
    if (pCopy64 != nullptr) std::memcpy(pCopy64, abClaim, kClaimBytes);
    if (dwResult != RC_GAME_OK) return dwResult;
    const int nWild = WildClaimTile(abClaim, dynamic_cast<CGameContext*>(GetGameContext()),
                                    static_cast<DWORD>(m_nRoundPhase));
    if (nWild >= 0) MultiplySeatForTile(ChairToPosition(Word(abClaim, kClaimChair)), nWild);
    return dwResult;
}

DWORD CMyMainGame::RequestPengTake(BYTE* pCopy64) {
    BYTE abClaim[kClaimBytes] = {};
    const DWORD dwResult = CMJMainGame::RequestPengTake(abClaim);
    if (pCopy64 != nullptr) std::memcpy(pCopy64, abClaim, kClaimBytes);
    if (dwResult != RC_GAME_OK) return dwResult;
    const int nWild = WildClaimTile(abClaim, dynamic_cast<CGameContext*>(GetGameContext()),
                                    static_cast<DWORD>(m_nRoundPhase));
    if (nWild >= 0) MultiplySeatForTile(ChairToPosition(Word(abClaim, kClaimChair)), nWild);
    return dwResult;
}

void CMyMainGame::OnChiTakenNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 4 * kClaimWords) return;
    const int nChair = Word(pBody, kClaimChair);
    const int p = ChairToPosition(nChair);
    // A player laid its own chi from its reply.
    if (p < 0 || p > 3 || IsOwnCompletion(nChair)) return;
    PlayActionVoice(p, ActionVoiceName(kVoiceOtherChi));
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nWild = WildClaimTile(pBody, pContext, static_cast<DWORD>(m_nRoundPhase));
    if (nWild >= 0) MultiplySeatForTile(p, nWild);
    LayClaimSet(p, kMeldChi, pBody, FALSE);
    RedrawHand(p);
    m_anTurn[kTurnDrawn] = 0;
    SetClockValue(pContext != nullptr ? pContext->GetTurnSeconds() : 0);
    SetTurn(GetTurnFrame(), 2 * p);
    EndClaimChoice();
}
