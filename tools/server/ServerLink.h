// The server's side of one client connection: the socket library's
// connection on its accepting side, with the server's own delivery (every
// message and notice is posted to the server thread with the link's number,
// which is known before the connection opens), the greeting checked before
// any frame is taken (and announced to the server thread, which closes a
// link whose greeting does not come in time), and the faults a test can ask
// for on one reply.
#pragma once

#include <string>
#include <vector>

#include "net/YskSocket.h"

// WM_SOCKET_MESSAGE to the server thread carries the link number in
// YskConnInfo::dwTag; the library's notices (closed, broken) and the link's
// own (greeted) have message number 0.
constexpr DWORD SRV_NOTICE_GREETED = 100;  // the peer's greeting is in and right
class CServerLink : public CYskSocket {
public:
    // pKey: the game link's key row (16 bytes used), kept by the caller for
    // the link's life. The greeting is the text without its NUL.
    CServerLink(DWORD dwLinkId, DWORD dwServerThread, const BYTE* pKey, const char* pszGreeting);
    ~CServerLink() override;

    DWORD GetLinkId() const { return m_dwLinkId; }

    // A reply to message dwSeq; nFault (ServerFaultKind) spoils this one reply.
    BOOL Reply(DWORD dwSeq, DWORD dwResult, const std::vector<BYTE>& body, int nFault);
    BOOL Notify(DWORD dwCode, const std::vector<BYTE>& body);
    // Shuts the connection both ways at once; the link's own thread then
    // reports it closed, as for a peer that went away.
    void ShutDown();

protected:
    void DeliverMessage(const BYTE* pData, DWORD nLength, YskConnRecord& rec) override;
    void OnSocketError() override;
    void OnSocketClosed() override;
    // The greeting is checked as its bytes come: a wrong length word or a
    // byte that differs closes the link at once; the whole one is announced.
    BOOL OnFirstRead(YskConnRecord& rec) override;
    // The link opens without waiting: the server thread keeps each greeting's
    // time itself, so one silent client holds up no other.
    BOOL WaitPeerGreeting(DWORD dwMs) override;
    BOOL SendFrame(const BYTE* pPiece, DWORD nPiece, const YskPieceEnvelope& env, DWORD dwCrcFlag) override;
    int Send(const void* pBuffer, int nLength) override;

private:
    void PostNotice(DWORD dwCode);

    DWORD m_dwLinkId;
    DWORD m_dwServerThread;
    const BYTE* m_pKey;
    std::string m_greeting;  // with its NUL, as the client sends it
    // The fault of the reply being sent (server thread only).
    BOOL m_bBadCrc = FALSE;
    BOOL m_bSplitWrites = FALSE;
};
