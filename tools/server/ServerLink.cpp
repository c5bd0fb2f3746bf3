/*
 * Carries one client's connection on the server's side: what arrives is decoded and posted to the
 * server thread, and replies and notifications are framed for the way out. A post hands over two
 * heap objects, the connection info and the message; they belong to the receiver once the post
 * succeeds and are freed here when it fails. Reply() sets the fault flags before it sends and
 * clears them afterwards, and the SendFrame and Send overrides read them in between.
 */
#include "tools/server/ServerLink.h"

#include <new>

#include "net/PacketCodec.h"
#include "tools/server/ServerSettings.h"
#include "util/YskUtil.h"

CServerLink::CServerLink(DWORD dwLinkId, DWORD dwServerThread, const BYTE* pKey)
    : CYskSocket(pKey, 128, YSK_STEP_CIPHER, 0, 1, YSK_MAX_PIECE),
      m_dwLinkId(dwLinkId),
      m_dwServerThread(dwServerThread),
      m_pKey(pKey) {}

CServerLink::~CServerLink() {
    // Closed here and not left to the base: while this body runs, virtual calls still reach the
    // overrides of this class.
    Close();
}

void CServerLink::DeliverMessage(const BYTE* pData, DWORD nLength, YskConnRecord&) {
    auto* pInfo = new (std::nothrow) YskConnInfo();
    auto* pMsg = new (std::nothrow) YskMessage();
    // The order of the tests matters: decoding writes into both objects, so it runs only when both
    // were allocated.
    if (pInfo == nullptr || pMsg == nullptr ||
        !DecodeMessage(pData, nLength, *pInfo, *pMsg, m_pKey, 128, YSK_STEP_CIPHER, 0, YSK_MAX_PIECE)) {
        delete pInfo;
        delete pMsg;
        return;  // logged by the decoder
    }
    pInfo->dwTag = m_dwLinkId;
    if (!YskPostThreadMessage(m_dwServerThread, WM_SOCKET_MESSAGE, reinterpret_cast<WPARAM>(pInfo),
                              reinterpret_cast<LPARAM>(pMsg)))
        FreeSocketMessage(reinterpret_cast<WPARAM>(pInfo), reinterpret_cast<LPARAM>(pMsg));
}

void CServerLink::PostNotice(DWORD dwCode) {
    auto* pInfo = new (std::nothrow) YskConnInfo();
    auto* pMsg = new (std::nothrow) YskMessage();
    if (pInfo == nullptr || pMsg == nullptr) {
        delete pInfo;
        delete pMsg;
        return;
    }
    pInfo->dwTag = m_dwLinkId;  // message number 0: the library's own notice
    pMsg->header.dwCode = dwCode;
    if (!YskPostThreadMessage(m_dwServerThread, WM_SOCKET_MESSAGE, reinterpret_cast<WPARAM>(pInfo),
                              reinterpret_cast<LPARAM>(pMsg)))
        FreeSocketMessage(reinterpret_cast<WPARAM>(pInfo), reinterpret_cast<LPARAM>(pMsg));
}

void CServerLink::OnSocketError() {
    PostNotice(YSK_NOTICE_ERROR);
}

void CServerLink::OnSocketClosed() {
    PostNotice(YSK_NOTICE_CLOSED);
}

BOOL CServerLink::OnFirstRead(YskConnRecord& rec) {
    rec.bGreeted = TRUE;
    rec.greetingEvent.SetEvent();
    return TRUE;
}

BOOL CServerLink::WaitPeerGreeting(DWORD) {
    return TRUE;
}

BOOL CServerLink::SendFrame(const BYTE* pPiece, DWORD nPiece, const YskPieceEnvelope& env, DWORD dwCrcFlag) {
    if (!m_bBadCrc) return CYskSocket::SendFrame(pPiece, nPiece, env, dwCrcFlag);
    CByteBuffer frame;
    if (!BuildFrame(pPiece, nPiece, env, TRUE, frame)) return FALSE;
    // Changing bits after the frame is built leaves a checksum that cannot match its data.
    frame.At(YSK_FRAME_OFS_CRC)[0] ^= 0x5A;
    const DWORD n = frame.GetLength();
    return SendAll(frame) == n ? TRUE : FALSE;
}

int CServerLink::Send(const void* pBuffer, int nLength) {
    // Offers one byte per call; the caller sees 1 as the count sent and has to come back for the
    // rest.
    return CYskSocket::Send(pBuffer, m_bSplitWrites && nLength > 1 ? 1 : nLength);
}

BOOL CServerLink::Reply(DWORD dwSeq, DWORD dwResult, const std::vector<BYTE>& body, int nFault) {
    YskMessage msg = {};
    msg.header.dwCode = dwResult;
    msg.nBodyLength = static_cast<LONG>(body.size());
    msg.pBody = body.empty() ? nullptr : const_cast<BYTE*>(body.data());
    m_bBadCrc = nFault == FAULT_BAD_CRC ? TRUE : FALSE;
    m_bSplitWrites = nFault == FAULT_SPLIT ? TRUE : FALSE;
    const BOOL bOk = SendReply(nFault == FAULT_HIGHER_SEQ ? dwSeq + 1 : dwSeq, msg, 0, 0, 1);
    // Cleared whether or not the send worked, so the fault does not reach the next reply or
    // notification.
    m_bBadCrc = m_bSplitWrites = FALSE;
    return bOk;
}

BOOL CServerLink::Notify(DWORD dwCode, const std::vector<BYTE>& body) {
    YskConnInfo info = {};
    YskMessage msg = {};
    msg.header.dwCode = dwCode;
    msg.nBodyLength = static_cast<LONG>(body.size());
    msg.pBody = body.empty() ? nullptr : const_cast<BYTE*>(body.data());
    return SendRequest(info, msg, nullptr, nullptr, 0, 0, 0, 1, nullptr, 0);
}

void CServerLink::ShutDown() {
    const SOCKET s = GetSocket();
    if (s != INVALID_SOCKET) MJ_Shutdown(s, 2);
}
