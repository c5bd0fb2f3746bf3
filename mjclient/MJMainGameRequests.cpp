// The own player's decisions turned into game requests: bodies from the own
// identity and the pending claim offers, sent over the application's link.
#include <cstring>

#include "framework/app/GameFrameApp.h"
#include "framework/app/ServerNotifyHandler.h"
#include "mjclient/GameBodies.h"
#include "mjclient/GameCodes.h"
#include "mjclient/GameRequestClient.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"

namespace {

// The claim block's pass record (after peng, gang, chi and hu).
constexpr int kOfferPass = 5;

// Gives null for a missing application, a missing link, or a link of another type. A caller that
// gets a link therefore also knows pApp is not null, which is why the request methods use pApp
// afterwards without testing it.
CGameRequestClient* LinkOf(CGameFrameApp* pApp) {
    return pApp != nullptr ? dynamic_cast<CGameRequestClient*>(pApp->GetServerLink()) : nullptr;
}

// N comes from the record's type, so the length copied is the record's full size and pOut must
// have room for it. A null pOut means the caller does not want the bytes.
template <DWORD N>
void CopyOut(const CAppRecord<N>& body, BYTE* pOut) {
    if (pOut != nullptr) std::memcpy(pOut, body.Data(), N);
}

}  // namespace

DWORD CMJMainGame::RequestDiscard(int nTile) {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr) return RC_SEND_FAILED;
    GameRequestRecord rec;
    MJ_BuildDiscardRecord(rec, pApp, nTile);
    CString strError;
    // Preset to failure, so a send that leaves the result unwritten is still reported as failed.
    DWORD dwResult = RC_SEND_FAILED;
    pLink->SendDiscard(strError, rec, &dwResult);
    return dwResult;
}

// The reply is copied out whether or not the send succeeded, so the caller has to look at the
// return value before using the bytes. Without a link, pDrawReply is left untouched.
BOOL CMJMainGame::RequestDraw(BYTE* pDrawReply) {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr) return FALSE;
    DrawBody body;
    MJ_BuildDrawBody(body, pApp);
    DrawReply reply;
    CString strError;
    const BOOL bOk = pLink->SendDraw(strError, body, &reply);
    CopyOut(reply, pDrawReply);
    return bOk;
}

void CMJMainGame::RequestPass() {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr) return;
    // This points into the live offer table and is not a copy: the offers must still stand when
    // the request is made. kOfferAvailable is not looked at here, so the caller decides whether a
    // pass is possible.
    const int* pOffer = m_aClaimOffers[kOfferPass];
    PassBody body;
    MJ_BuildPassBody(body, pApp, pOffer[kOfferChair], pOffer[kOfferTile]);
    CString strError;
    pLink->SendPass(strError, body);
}

void CMJMainGame::RequestPeng() {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr) return;
    const int* pOffer = m_aClaimOffers[kOfferPeng];
    ClaimBody body;
    // The first two entries of the offer's list are the own tiles that go with the claimed one.
    MJ_BuildPairClaimBody(body, pApp, pOffer[kOfferChair], pOffer[kOfferTile], pOffer[kOfferList],
                          pOffer[kOfferList + 1]);
    CString strError;
    pLink->SendPeng(strError, body);
}

// Takes the own tiles straight from the gang offer's list. RequestGangWithTiles differs in taking
// them from the caller and in passing 2 instead of 1 as the builder's last argument.
BOOL CMJMainGame::RequestGang(BYTE* pReply48) {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr) return FALSE;
    const int* pOffer = m_aClaimOffers[kOfferGang];
    ClaimBody body;
    MJ_BuildGangBody(body, pApp, pOffer[kOfferChair], pOffer[kOfferTile], pOffer + kOfferList, 1);
    GangReply reply;
    CString strError;
    const BOOL bOk = pLink->SendGang(strError, body, &reply);
    CopyOut(reply, pReply48);
    return bOk;
}

BOOL CMJMainGame::RequestGangWithTiles(const int* pnTiles, BYTE* pReply48) {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr || pnTiles == nullptr) return FALSE;
    const int* pOffer = m_aClaimOffers[kOfferGang];
    ClaimBody body;
    // Chair and claimed tile still come from the pending offer; the caller replaces the own tiles
    // and nothing else.
    MJ_BuildGangBody(body, pApp, pOffer[kOfferChair], pOffer[kOfferTile], pnTiles, 2);
    GangReply reply;
    CString strError;
    const BOOL bOk = pLink->SendGang(strError, body, &reply);
    CopyOut(reply, pReply48);
    return bOk;
}

// Uses the same pair builder as peng, but reads the chi record. To send a pair the player picked,
// use RequestChiTake.
void CMJMainGame::RequestChi() {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr) return;
    const int* pOffer = m_aClaimOffers[kOfferChi];
    ClaimBody body;
    MJ_BuildPairClaimBody(body, pApp, pOffer[kOfferChair], pOffer[kOfferTile], pOffer[kOfferList],
                          pOffer[kOfferList + 1]);
    CString strError;
    pLink->SendChi(strError, body);
}

// Unlike RequestPeng, this hands back the result code and a copy of the body sent.
DWORD CMJMainGame::RequestPengTake(BYTE* pCopy64) {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr) return RC_SEND_FAILED;
    const int* pOffer = m_aClaimOffers[kOfferPeng];
    ClaimBody body;
    MJ_BuildPairClaimBody(body, pApp, pOffer[kOfferChair], pOffer[kOfferTile], pOffer[kOfferList],
                          pOffer[kOfferList + 1]);
    // Copied before the send, so the caller has the body even when the request fails.
    CopyOut(body, pCopy64);
    CString strError;
    DWORD dwResult = RC_SEND_FAILED;
    pLink->SendPengTake(strError, &dwResult, body);
    return dwResult;
}

DWORD CMJMainGame::RequestGangKind1(BYTE* pCopy64, BYTE* pReply32) {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr) return RC_SEND_FAILED;
    const int* pOffer = m_aClaimOffers[kOfferGang];
    ClaimBody body;
    MJ_BuildGangBody(body, pApp, pOffer[kOfferChair], pOffer[kOfferTile], pOffer + kOfferList, 0);
    CopyOut(body, pCopy64);
    GangKindReply reply;
    CString strError;
    DWORD dwResult = RC_SEND_FAILED;
    pLink->SendGangKind(strError, GR_GANG_KIND1, body, &reply, &dwResult);
    CopyOut(reply, pReply32);
    return dwResult;
}

// Returns TRUE or FALSE where the two other kinds return a result code, so the value must not be
// compared with the RC_ constants. The chair in the body is the own seat, and the tiles are looked
// up from nTile, not read from an offer.
DWORD CMJMainGame::RequestGangKind2(int nTile, BYTE* pCopy64, BYTE* pReply32) {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr) return FALSE;
    int anSame[32];
    for (int& n : anSame) n = -1;
    const int nFound = FindSameKindTiles(nTile, anSame);
    int anOwn[3] = {0, 0, 0};
    // At most three tiles go into the body, and places not found stay 0: two matches a and b give
    // {a, b, 0}, while a fourth match is dropped.
    for (int i = 0; i < 3 && i < nFound; ++i) anOwn[i] = anSame[i];
    ClaimBody body;
    MJ_BuildGangBody(body, pApp, pApp->GetMySeat(), nTile, anOwn, 0);
    CopyOut(body, pCopy64);
    GangKindReply reply;
    CString strError;
    DWORD dwResult = RC_SEND_FAILED;
    const BOOL bOk = pLink->SendGangKind(strError, GR_GANG_KIND2, body, &reply, &dwResult);
    CopyOut(reply, pReply32);
    // TRUE needs both a successful send and RC_GAME_OK as the result.
    return bOk && dwResult == RC_GAME_OK ? TRUE : FALSE;
}

DWORD CMJMainGame::RequestGangKind3(const int* pnTiles, BYTE* pCopy64, BYTE* pReply32) {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr || pnTiles == nullptr) return RC_SEND_FAILED;
    ClaimBody body;
    // A mix of sources: the own seat as chair, the tile from the gang offer, the own tiles from
    // the caller.
    MJ_BuildGangBody(body, pApp, pApp->GetMySeat(), m_aClaimOffers[kOfferGang][kOfferTile], pnTiles, 0);
    CopyOut(body, pCopy64);
    GangKindReply reply;
    CString strError;
    DWORD dwResult = RC_SEND_FAILED;
    pLink->SendGangKind(strError, GR_GANG_KIND3, body, &reply, &dwResult);
    CopyOut(reply, pReply32);
    return dwResult;
}

// pnTiles must hold at least two tiles; they replace the offer's own pair, while chair and claimed
// tile still come from the chi offer.
DWORD CMJMainGame::RequestChiTake(const int* pnTiles, BYTE* pCopy64) {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr || pnTiles == nullptr) return RC_SEND_FAILED;
    const int* pOffer = m_aClaimOffers[kOfferChi];
    ClaimBody body;
    MJ_BuildPairClaimBody(body, pApp, pOffer[kOfferChair], pOffer[kOfferTile], pnTiles[0], pnTiles[1]);
    CopyOut(body, pCopy64);
    CString strError;
    DWORD dwResult = RC_SEND_FAILED;
    pLink->SendChiTake(strError, body, &dwResult);
    return dwResult;
}

BOOL CMJMainGame::RequestFlower(int nTile, BYTE* pDrawReply) {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr) return FALSE;
    FlowerBody body;
    MJ_BuildFlowerBody(body, pApp, nTile);
    // The same reply type as in RequestDraw, so pDrawReply needs the same room.
    DrawReply reply;
    CString strError;
    const BOOL bOk = pLink->SendFlower(strError, body, &reply);
    CopyOut(reply, pDrawReply);
    return bOk;
}

DWORD CMJMainGame::RequestHuSelfDrawn() {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr) return RC_SEND_FAILED;
    HuBody body;
    // The chair is the own seat because no other player gave the tile; the tile itself is still
    // read from the hu offer.
    MJ_BuildHuBody(body, pApp, pApp->GetMySeat(), m_aClaimOffers[kOfferHu][kOfferTile], HU_SELF_DRAWN, 0);
    CString strError;
    return pLink->SendHu(strError, body);
}

DWORD CMJMainGame::RequestHu() {
    CGameFrameApp* pApp = GetApplication();
    CGameRequestClient* pLink = LinkOf(pApp);
    if (pLink == nullptr) return RC_SEND_FAILED;
    const int* pOffer = m_aClaimOffers[kOfferHu];
    // A nonzero kind marks a win on a gang and is also passed on in the body; 0 makes it a win on
    // a discard.
    const int nKind = pOffer[kOfferGangKind];
    HuBody body;
    MJ_BuildHuBody(body, pApp, pOffer[kOfferChair], pOffer[kOfferTile],
                   nKind != 0 ? HU_ON_GANG : HU_ON_DISCARD, nKind);
    CString strError;
    return pLink->SendHu(strError, body);
}

DWORD CMJMainGame::PostTableMessage(DWORD dwKind, DWORD nLength, const BYTE* pData, BOOL bWantReply) {
    CGameRequestClient* pLink = LinkOf(GetApplication());
    if (pLink == nullptr) return RC_SEND_FAILED;
    // Without a wanted reply, the link's result is returned at once and nothing is dispatched
    // locally. RebuildTable takes this path with an empty message.
    if (!bWantReply) return pLink->SendTableMessage(dwKind, nLength, pData, FALSE);
    DWORD dwResult = RC_SEND_FAILED;
    // Goes in as the length of pData and is read after the call as the length of the reply.
    DWORD nReply = nLength;
    std::unique_ptr<BYTE[]> pReply = pLink->SendTableMessageWait(dwKind, &dwResult, &nReply, pData);
    // The sender sees its own message as the other players do.
    if (pReply != nullptr && nReply > 0) {
        // The reply buffer is freed when this method returns, so a handler that needs the bytes
        // later must copy them.
        CGameFrameApp* pApp = GetApplication();
        if (CServerNotifyHandler* pHandler = pApp != nullptr ? pApp->GetNotifyHandler() : nullptr)
            pHandler->DispatchNotify(GN_TABLE_MESSAGE, pReply.get(), nReply);
    }
    // The result stands on its own: an empty reply or a missing handler skips the dispatch but
    // does not change it.
    return dwResult;
}
