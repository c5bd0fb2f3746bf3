/*
 * Sends the player's moves and table messages as requests and turns each outcome into a return
 * value, a result word or a filled reply object. They all end in the overridden Request, which
 * holds game requests back once the seat is given up, hands the rest to the server connection and
 * logs waited failures. Waited moves other than the discard go through SendFixedReply, which
 * reports a failed request as RC_SEND_FAILED and yields reply bytes only for RC_GAME_OK. Pass,
 * peng and chi do not wait, so their senders learn nothing of the server's decision.
 */
#include <cstring>

#include "framework/app/GameFrameApp.h"
#include "mjclient/GameRequestClient.h"
#include "mjclient/MJMainGameWords.h"
#include "net/ByteBuffer.h"
#include "net/ServerLinkUtil.h"
#include "platform/base/Clock.h"
#include "util/YskUtil.h"

namespace {

constexpr DWORD kNotifyFailedSize = 128;
constexpr DWORD kAskViewHandSize = 32;
// A table message carries at most this much data (the server's message cap).
constexpr DWORD kTableMessageMaxData = 64 * 1024;

// The reply's bytes, at most nOut, then zeros.
void CopyFixed(BYTE* pOut, DWORD nOut, const std::vector<BYTE>& reply) {
    // With nOut 32, a 20-byte reply gives 20 bytes and 12 zeros, and a 40-byte reply gives its
    // first 32 bytes. The caller gets nOut defined bytes whatever length the server sent.
    const DWORD n = reply.size() < nOut ? static_cast<DWORD>(reply.size()) : nOut;
    // An empty vector's data() may be null, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (n > 0) std::memcpy(pOut, reply.data(), n);
    if (n < nOut) std::memset(pOut + n, 0, nOut - n);
}

}  // namespace

// Ids up to and including GAME_REQUEST_FIRST go straight to the connection, without the seat check
// or the log line. For higher ids TRUE says only that the request itself succeeded; the game's
// answer is in the result word, which the caller still has to test.
BOOL CGameRequestClient::Request(CString& strError, DWORD dwCode, DWORD nLength, const void* pBody,
                                 DWORD* pdwResult, std::vector<BYTE>* pReply, BOOL bWait) {
    if (dwCode <= GAME_REQUEST_FIRST)
        return CServerConnection::Request(strError, dwCode, nLength, pBody, pdwResult, pReply, bWait);
    if (RefusedForGivenUpSeat(dwCode, pdwResult, pReply)) return FALSE;
    // The local gives the log line a result even when the caller passed no pointer. It starts from
    // the caller's value, so a result the link leaves unset comes back unchanged.
    DWORD dwResult = pdwResult != nullptr ? *pdwResult : 0;
    const BOOL bOk = CServerConnection::Request(strError, dwCode, nLength, pBody, &dwResult, pReply, bWait);
    if (pdwResult != nullptr) *pdwResult = dwResult;
    // Without a wait the link's own answer stands: a link that is down says so.
    if (!bWait) return bOk;
    if (!bOk) {
        if (pReply != nullptr) pReply->clear();
        // SendFixedReply and SendDiscard replace the result with RC_SEND_FAILED afterwards, so the
        // link's own result has to be logged here.
        WriteLog("ProcoessRequest Faild,ReQuestid:%ld,nResponse:%ld", static_cast<long>(dwCode),
                 static_cast<long>(dwResult));
        return FALSE;
    }
    return TRUE;
}

// Fills the outputs as a failed send would, so callers need no separate case. The id test repeats
// the one in Request because derived classes can call this directly. An app that is not a
// CGameFrameApp makes the cast null, and then nothing is refused.
BOOL CGameRequestClient::RefusedForGivenUpSeat(DWORD dwCode, DWORD* pdwResult, std::vector<BYTE>* pReply) {
    auto* pApp = dynamic_cast<CGameFrameApp*>(GetApp());
    if (dwCode <= GAME_REQUEST_FIRST || pApp == nullptr || !pApp->HasGivenUpSeat()) return FALSE;
    WriteLog("game request %lu not sent: the seat was given up", static_cast<unsigned long>(dwCode));
    if (pdwResult != nullptr) *pdwResult = RC_SEND_FAILED;
    if (pReply != nullptr) pReply->clear();
    return TRUE;
}

DWORD CGameRequestClient::GetRequestTimeout(DWORD dwCode) {
    // The boundary must stay the same as in Request: an id equal to GAME_REQUEST_FIRST still gets
    // the connection's own timeout.
    if (dwCode > GAME_REQUEST_FIRST) return GAME_REQUEST_TIMEOUT_SEC;
    return CServerConnection::GetRequestTimeout(dwCode);
}

BOOL CGameRequestClient::ReportNotifyFailure(CString& strError, DWORD dwCode, const BYTE* pBody,
                                             DWORD nLength) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr) return FALSE;
    DWORD adwLast[4] = {};
    pApp->GetLastNotify(adwLast);
    DWORD dwKind = 0;
    // The kind is the word at offset 8, so 12 bytes must be present before it is read; a shorter
    // or absent body is reported with kind 0.
    if (dwCode == GN_TABLE_MESSAGE && pBody != nullptr && nLength >= 12) dwKind = MJ_ReadU32(pBody + 8);
    CRequestBody body(kNotifyFailedSize);
    body.PutWord(0, pApp->GetMyUserId());
    body.PutWord(4, pApp->GetRoomId());
    body.PutInt(8, pApp->GetTableNo());
    body.PutInt(12, pApp->GetTableNo());
    body.PutWord(16, pApp->IsLookOn() ? 1 : 0);
    body.PutWord(20, dwCode);
    body.PutWord(24, dwKind);
    body.PutWord(28, nLength);
    body.PutWord(32, GetTickCount());
    // The four words land at offsets 36, 40, 44 and 48, ending at byte 52 of the 128.
    for (DWORD i = 0; i < 4; ++i) body.PutWord(36 + 4 * i, adwLast[i]);
    return Request(strError, GR_NOTIFY_FAILED, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

BOOL CGameRequestClient::AnswerViewHand(CString& strError, DWORD dwAskerId, DWORD dwAllow) {
    return CServerConnection::AnswerViewHand(strError, dwAskerId, dwAllow);
}

void CGameRequestClient::CopyToAppBuffer(const BYTE* pBytes, LONG nLength) {
    CServerConnection::CopyToAppBuffer(pBytes, nLength);
}

// Does not wait, and the error text stays in a local, so the caller learns only whether the link
// took the request.
BOOL CGameRequestClient::AskViewHand() {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr) return FALSE;
    CAppRecord<kAskViewHandSize> body;
    MJ_PutGameHead(body, pApp);
    CString strError;
    return Request(strError, GR_ASK_VIEW_HAND, body.kSize, body.Data(), nullptr, nullptr, FALSE);
}

// Three outcomes: the request failed (FALSE, RC_SEND_FAILED), the server answered something other
// than RC_GAME_OK (FALSE, its result), or RC_GAME_OK (TRUE, pOut filled to nOut bytes). In the
// first two pOut is left alone. pOut may be null when the reply's bytes do not matter; pdwResult
// may not.
BOOL CGameRequestClient::SendFixedReply(CString& strError, DWORD dwCode, const BYTE* pBody, DWORD nLength,
                                        BYTE* pOut, DWORD nOut, DWORD* pdwResult) {
    strError.Empty();
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    if (!Request(strError, dwCode, nLength, pBody, &dwResult, &reply, TRUE)) {
        *pdwResult = RC_SEND_FAILED;
        return FALSE;
    }
    *pdwResult = dwResult;
    if (dwResult == RC_GAME_OK && pOut != nullptr) CopyFixed(pOut, nOut, reply);
    return dwResult == RC_GAME_OK ? TRUE : FALSE;
}

// Unlike the senders built on SendFixedReply, this returns TRUE for any answer from the server,
// even a refusal; the caller must look at *pdwResult to know whether the discard was accepted.
BOOL CGameRequestClient::SendDiscard(CString& strError, const GameRequestRecord& rec, DWORD* pdwResult) {
    strError.Empty();
    DWORD dwResult = 0;
    const BOOL bSent = Request(strError, GR_DISCARD, rec.SentLength(), rec.Data(), &dwResult, nullptr, TRUE);
    if (pdwResult != nullptr) *pdwResult = bSent ? dwResult : RC_SEND_FAILED;
    return bSent;
}

BOOL CGameRequestClient::SendDraw(CString& strError, const DrawBody& body, DrawReply* pReply) {
    std::vector<BYTE> bytes(DrawReply::kSize);
    DWORD dwResult = 0;
    const BOOL bOk =
        SendFixedReply(strError, GR_DRAW, body.Data(), body.kSize, bytes.data(), DrawReply::kSize, &dwResult);
    if (bOk) {
        pReply->Read(bytes.data(), bytes.size());
        return TRUE;
    }
    // Only the tile is changed here; after any other failure *pReply keeps what it held, so the
    // caller must go by the return value.
    if (dwResult == RC_NO_TILE) pReply->SetTile(-1);
    return FALSE;
}

// Follows SendDraw step for step, with the same reply layout and the same -1 for RC_NO_TILE; a
// change to one outcome usually belongs in both.
BOOL CGameRequestClient::SendFlower(CString& strError, const FlowerBody& body, DrawReply* pReply) {
    std::vector<BYTE> bytes(DrawReply::kSize);
    DWORD dwResult = 0;
    const BOOL bOk = SendFixedReply(strError, GR_FLOWER, body.Data(), body.kSize, bytes.data(),
                                    DrawReply::kSize, &dwResult);
    if (bOk) {
        pReply->Read(bytes.data(), bytes.size());
        return TRUE;
    }
    if (dwResult == RC_NO_TILE) pReply->SetTile(-1);
    return FALSE;
}

// With no wait and no result pointer, TRUE means only that the link accepted the request, not that
// the server agreed to the pass.
BOOL CGameRequestClient::SendPass(CString& strError, const PassBody& body) {
    strError.Empty();
    return Request(strError, GR_PASS, body.kSize, body.Data(), nullptr, nullptr, FALSE);
}

BOOL CGameRequestClient::SendPeng(CString& strError, const ClaimBody& body) {
    strError.Empty();
    return Request(strError, GR_PENG, body.kSize, body.Data(), nullptr, nullptr, FALSE);
}

BOOL CGameRequestClient::SendChi(CString& strError, const ClaimBody& body) {
    strError.Empty();
    return Request(strError, GR_CHI, body.kSize, body.Data(), nullptr, nullptr, FALSE);
}

// The result word is dropped, so the caller cannot tell a server refusal from a failed send; in
// both cases *pReply is untouched.
BOOL CGameRequestClient::SendGang(CString& strError, const ClaimBody& body, GangReply* pReply) {
    std::vector<BYTE> bytes(GangReply::kSize);
    DWORD dwResult = 0;
    if (!SendFixedReply(strError, GR_GANG, body.Data(), body.kSize, bytes.data(), GangReply::kSize,
                        &dwResult))
        return FALSE;
    pReply->Read(bytes.data(), bytes.size());
    return TRUE;
}

// The result pointer comes before the body here but after it in SendChiTake. No output buffer is
// given, so the reply's bytes are discarded and only the result counts.
BOOL CGameRequestClient::SendPengTake(CString& strError, DWORD* pdwResult, const ClaimBody& body) {
    DWORD dwResult = 0;
    const BOOL bOk = SendFixedReply(strError, GR_PENG_TAKE, body.Data(), body.kSize, nullptr, 0, &dwResult);
    if (pdwResult != nullptr) *pdwResult = dwResult;
    return bOk;
}

BOOL CGameRequestClient::SendChiTake(CString& strError, const ClaimBody& body, DWORD* pdwResult) {
    DWORD dwResult = 0;
    const BOOL bOk = SendFixedReply(strError, GR_CHI_TAKE, body.Data(), body.kSize, nullptr, 0, &dwResult);
    if (pdwResult != nullptr) *pdwResult = dwResult;
    return bOk;
}

BOOL CGameRequestClient::SendGangKind(CString& strError, DWORD dwCode, const ClaimBody& body,
                                      GangKindReply* pReply, DWORD* pdwResult) {
    // This starting value is what a code outside the three kinds reports, since the send is then
    // skipped.
    DWORD dwResult = RC_SEND_FAILED;
    BOOL bOk = FALSE;
    if (dwCode == GR_GANG_KIND1 || dwCode == GR_GANG_KIND2 || dwCode == GR_GANG_KIND3) {
        std::vector<BYTE> bytes(GangKindReply::kSize);
        bOk = SendFixedReply(strError, dwCode, body.Data(), body.kSize, bytes.data(), GangKindReply::kSize,
                             &dwResult);
        if (bOk) pReply->Read(bytes.data(), bytes.size());
    }
    if (pdwResult != nullptr) *pdwResult = dwResult;
    return bOk;
}

DWORD CGameRequestClient::SendHu(CString& strError, const HuBody& body) {
    DWORD dwResult = 0;
    // The return value can be ignored because SendFixedReply writes the result on every path,
    // RC_SEND_FAILED included.
    SendFixedReply(strError, GR_HU, body.Data(), body.kSize, nullptr, 0, &dwResult);
    return dwResult;
}

namespace {

// Room, then user, then the kind and the data's length; the data after the head.
CRequestBody TableMessageBody(IServerLinkApp& app, DWORD dwKind, DWORD nLength, const BYTE* pData) {
    // Both callers have already capped nLength and checked pData, so the sum stays small and the
    // copy has a source.
    CRequestBody body(kTableMessageHead + nLength);
    body.PutWord(0, app.GetRoomId());
    body.PutWord(4, app.GetMyUserId());
    body.PutWord(8, dwKind);
    body.PutWord(16, nLength);
    body.PutBytes(kTableMessageHead, pData, nLength);
    return body;
}

}  // namespace

DWORD CGameRequestClient::SendTableMessage(DWORD dwKind, DWORD nLength, const BYTE* pData, BOOL bWait) {
    IServerLinkApp* pApp = GetApp();
    // A null pData is accepted only for an empty message; these checks come before the body is
    // built because building it allocates and copies nLength bytes.
    if (pApp == nullptr || nLength > kTableMessageMaxData || (pData == nullptr && nLength > 0))
        return RC_SEND_FAILED;
    const CRequestBody body = TableMessageBody(*pApp, dwKind, nLength, pData);
    CString strError;
    DWORD dwResult = 0;
    if (!Request(strError, GR_TABLE_MESSAGE, body.Size(), body.Data(), &dwResult, nullptr, bWait))
        return RC_SEND_FAILED;
    return bWait ? dwResult : 0;
}

std::unique_ptr<BYTE[]> CGameRequestClient::SendTableMessageWait(DWORD dwKind, DWORD* pdwResult,
                                                                 DWORD* pnLength, const BYTE* pData) {
    IServerLinkApp* pApp = GetApp();
    // *pnLength is the data's length on entry and the reply's on return, so it must be read before
    // it is zeroed. Both pointers must be valid.
    const DWORD nLength = *pnLength;
    *pnLength = 0;
    *pdwResult = RC_SEND_FAILED;
    if (pApp == nullptr || nLength > kTableMessageMaxData || (pData == nullptr && nLength > 0))
        return nullptr;
    const CRequestBody body = TableMessageBody(*pApp, dwKind, nLength, pData);
    CString strError;
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    if (!Request(strError, GR_TABLE_MESSAGE, body.Size(), body.Data(), &dwResult, &reply, TRUE))
        return nullptr;
    *pdwResult = dwResult;
    // Null with a result other than RC_SEND_FAILED means the server answered without bytes;
    // *pdwResult is therefore set before this return.
    if (reply.empty()) return nullptr;
    // The vector cannot give up its buffer, so the bytes are copied into an array the caller owns.
    std::unique_ptr<BYTE[]> pOut(new BYTE[reply.size()]);
    std::memcpy(pOut.get(), reply.data(), reply.size());
    *pnLength = static_cast<DWORD>(reply.size());
    return pOut;
}
