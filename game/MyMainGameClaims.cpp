// Claims on another seat's discard: the throw shown with the discarder's
// multiplier, the turn moved on and, on a player's own client, one offer per
// claim with its candidate tiles and the buttons the server's bits allow,
// among them the peng made with one like tile and one wild tile. Also the
// peng request, which remembers the wild tile that stood in for a kind, and
// the server's hu offer.
#include <algorithm>

#include "framework/app/GameFrameApp.h"
#include "game/MyMainGame.h"
#include "game/MyMainGameWords.h"
#include "mjclient/GameBodies.h"
#include "mjclient/GameCodes.h"
#include "mjclient/GameContext.h"
#include "mjclient/GameRequestClient.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "rules/MJTiles.h"
#include "rules/MyGameTable.h"

namespace {

constexpr DWORD kDiscardBytes = 88;
constexpr DWORD kHuOfferBytes = 24;
// Words of a discard: the discarder, the claim bits of chair 0 (1-3 follow), the tile.
constexpr int kDiscardChair = 1;
constexpr int kDiscardBits = 6;
constexpr int kDiscardTile = 21;
// Words of a hu offer after the four chair flags.
constexpr int kHuOfferTile = 4;
constexpr int kHuOfferGiver = 5;
// Offer record words past those of MyMainGameWords.h.
constexpr int kOfferOtherHu = 37;
constexpr int kOfferHuKind = 39;
// The hu offer's kind word for a hu the server offers by itself.
constexpr int kHuKindOffered = 2;
// The claim bit of each action code 1-6.
constexpr DWORD kActionBits[6] = {CLAIM_PENG, CLAIM_GANG, CLAIM_CHI,
                                  CLAIM_HU,   CLAIM_PASS, MJ_CLAIM_PENG_WILD};

bool IsPlayer(CGameFrameApp* pApp) {
    return pApp != nullptr && !pApp->IsLookOn();
}

}  // namespace

void CMyMainGame::OnDiscardNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < kDiscardBytes) return;
    CGameFrameApp* pApp = GetApplication();
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nChair = Word(pBody, kDiscardChair);
    const int nTile = Word(pBody, kDiscardTile);
    const int p = ChairToPosition(nChair);
    if (!IsPos(p)) return;
    const int nOwnChair = PositionToChair(kOwnPosition);
    const bool bPlayer = IsPlayer(pApp);
    if (bPlayer && nChair == nOwnChair) {
        // The own discard was shown, voiced and multiplied when it was sent.
        // A tile thrown while the own drawn tile still stands is the
        // server's: its clock played the turn, and the hand follows it.
        if (HasDrawnTile(kOwnPosition)) {
            ClearHandMarks();
            m_bClaimWaiting = 0;
            ApplyOwnDiscard(nTile);
        }
        return;
    }

    MultiplySeatForTile(p, nTile);
    PlaySoundByName("SndThrow");
    PlayTileVoice(p, nTile);
    ThrowTile(p, nTile);
    SetClickMode(0);
    if (pContext != nullptr) SetClockValue(pContext->GetClaimSeconds());
    m_anTurn[kTurnDrawn] = 0;
    m_anTurn[kTurnDiscardPending] = 1;
    const int nNext = PrevPosition(p);
    SetTurn(2 * p, 2 * nNext);
    NoteDiscardDuringDeal(p, FALSE);
    if (!bPlayer || p == kOwnPosition) return;

    // The claim bits of a chair, and of the chair at a position (0 for a
    // position without a chair).
    auto bitsOfChair = [&](int c) { return c >= 0 && c < 4 ? Word(pBody, kDiscardBits + c) : 0; };
    auto bitsAt = [&](int q) { return IsPos(q) ? bitsOfChair(PositionToChair(q)) : 0; };
    int a = -1, b = -1;
    GetOtherPositions(p, &a, &b);
    const int nBitsA = bitsAt(a);
    const int nBitsB = m_nPlayerCount == 3 ? 0 : bitsAt(b);
    const int nOwnBits = bitsOfChair(nOwnChair);
    if (pContext != nullptr && pContext->IsClaimSkipOn() && (nBitsA | nBitsB | nOwnBits) == 0) {
        m_anTurn[kTurnDiscardPending] = 0;
        NoteDiscardDuringDeal(p, TRUE);
        if (GetTurnFrame() == kOwnArrow) SetClockValue(1);
        return;
    }
    const int nOtherHu = ((nBitsA | nBitsB) & static_cast<int>(CLAIM_HU)) != 0 ? 1 : 0;

    for (int* r : m_aClaimOffers) std::fill(r, r + MJ_CLAIM_OFFER_WORDS, 0);
    for (int k = kOfferPeng; k <= kOfferSuo; ++k) {
        int* r = m_aClaimOffers[k];
        r[kOfferChair] = nChair;
        r[kOfferTile] = nTile;
        r[kOfferOtherHu] = nOtherHu;
        std::fill(r + kOfferList, r + kOfferList + kListSize, -1);
    }
    int anOwn[kListSize];
    std::fill(anOwn, anOwn + kListSize, -1);
    GetHandTiles(kOwnPosition, anOwn);
    // Every list is filled whatever the bits say; only the bits offer.
    CanPeng(anOwn, nTile, m_aClaimOffers[kOfferPeng] + kOfferList);
    CanWildPeng(anOwn, nTile, m_aClaimOffers[kOfferSuo] + kOfferList);
    CanGang(anOwn, nTile, m_aClaimOffers[kOfferGang] + kOfferList);
    if (nNext == kOwnPosition) {
        CanChi(anOwn, nTile, m_aClaimOffers[kOfferChi] + kOfferList);
        m_aClaimOffers[kOfferChi][kOfferOtherHu] = bitsAt(2);
    }
    for (int k = kOfferPeng; k <= kOfferSuo; ++k) {
        int* r = m_aClaimOffers[k];
        r[kOfferCount] = CountHand(r + kOfferList);
        r[kOfferAvailable] = (static_cast<DWORD>(nOwnBits) & kActionBits[k - 1]) != 0 ? 1 : 0;
    }
    for (int k = kOfferPeng; k <= kOfferSuo; ++k) ShowActionButton(k, m_aClaimOffers[k][kOfferAvailable]);
}

BOOL CMyMainGame::CanChi(const int* pnOwn, int nTile, int* pnOut) {
    if (pnOwn == nullptr || pnOut == nullptr) return FALSE;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int w1 = pContext != nullptr ? pContext->GetWildTile1() : -1;
    const int w2 = pContext != nullptr ? pContext->GetWildTile2() : -1;
    const int nBits = MJ_GetRulesTable().FindChiPairs(pnOwn, kListSize, nTile, w1, w2,
                                                      static_cast<DWORD>(GetTileRuleMode()), pnOut);
    return (nBits & MJ_CLAIM_CHI) != 0 ? TRUE : FALSE;
}

BOOL CMyMainGame::CanWildPeng(const int* pnOwn, int nTile, int* pnOut) {
    if (pnOwn == nullptr || pnOut == nullptr) return FALSE;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int w1 = pContext != nullptr ? pContext->GetWildTile1() : -1;
    const int w2 = pContext != nullptr ? pContext->GetWildTile2() : -1;
    const int nBits =
        FindWildPengPair(pnOwn, kListSize, nTile, w1, w2, static_cast<DWORD>(GetTileRuleMode()), pnOut);
    return (nBits & MJ_CLAIM_PENG_WILD) != 0 ? TRUE : FALSE;
}

int CMyMainGame::FindWildPengPair(const int* pnList, int nCount, int nTile, int nWild1, int /*nWild2*/,
                                  DWORD dwRule, int* pnOut) {
    if (pnOut == nullptr) return 0;
    std::fill(pnOut, pnOut + kListSize, -1);
    if (pnList == nullptr || nCount <= 0 || nTile < 0 || nWild1 < 0) return 0;
    int anCounts[MJ_KIND_SLOTS] = {};
    MJ_CountKinds(pnList, nCount, anCounts, dwRule);
    const int nWildKind = MJ_GetTileKind(nWild1, dwRule);
    const int c1 = MJ_CountAt(anCounts, MJ_GetTileKind(nTile, dwRule));
    const int c2 = MJ_CountAt(anCounts, nWildKind);
    if (c1 <= 0 || c2 <= 0 || c1 + c2 < 2) return 0;
    // The first tile of the discard's kind, then wild tiles up to two; when
    // the discard is itself of the wild kind a tile is never named twice.
    int nFirst = -1;
    for (int i = 0; i < nCount; ++i) {
        if (pnList[i] >= 0 && MJ_IsSameKind(pnList[i], nTile, dwRule)) {
            nFirst = i;
            break;
        }
    }
    if (nFirst < 0) return 0;
    pnOut[0] = pnList[nFirst];
    for (int i = 0; i < nCount; ++i) {
        if (i == nFirst || pnList[i] < 0 || MJ_GetTileKind(pnList[i], dwRule) != nWildKind) continue;
        pnOut[1] = pnList[i];
        break;
    }
    return MJ_CLAIM_PENG_WILD;
}

void CMyMainGame::RequestPeng() {
    CGameFrameApp* pApp = GetApplication();
    const int* pOffer = m_aClaimOffers[kOfferPeng];
    const int nTile = pOffer[kOfferTile];
    const int anPair[2] = {pOffer[kOfferList], pOffer[kOfferList + 1]};
    // A wild tile in the claim stands in for the claimed tile's kind; the
    // gangs read it back later.
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nWild1 = pContext != nullptr ? pContext->GetWildTile1() : -1;
    const int nKind = MJ_GetTileKind(nTile, 0);
    if (nWild1 >= 0 && nKind >= 0 && nKind < kSubstituteKinds) {
        const int nWildKind = MJ_GetTileKind(nWild1, 0);
        for (const int nOwn : anPair)
            if (nOwn >= 0 && MJ_GetTileKind(nOwn, 0) == nWildKind) m_anWildSubstitute[nKind] = nOwn;
    }
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr) return;
    ClaimBody body;
    MJ_BuildPairClaimBody(body, pApp, pOffer[kOfferChair], nTile, anPair[0], anPair[1]);
    CString strError;
    pLink->SendPeng(strError, body);
}

void CMyMainGame::OnHuOffer(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < kHuOfferBytes) return;
    CGameFrameApp* pApp = GetApplication();
    if (!IsPlayer(pApp)) return;
    const int nOwnChair = PositionToChair(kOwnPosition);
    if (nOwnChair < 0 || nOwnChair > 3 || Word(pBody, nOwnChair) != 1) return;
    ShowActionButton(kOfferHu, TRUE);
    int* r = m_aClaimOffers[kOfferHu];
    r[kOfferHuKind] = kHuKindOffered;
    r[kOfferChair] = Word(pBody, kHuOfferGiver);
    r[kOfferTile] = Word(pBody, kHuOfferTile);
    r[kOfferAvailable] = 1;
}
