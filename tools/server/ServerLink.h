// The server's side of one client connection: the socket library's
// connection on its accepting side, opened on a connection whose greeting
// the acceptor has taken already, with the server's own delivery (every
// message and notice is posted to the server thread with the link's number,
// which is known before the connection opens) and the faults a test can ask
// for on one reply.
#pragma once

#include <vector>

#include "net/YskSocket.h"

// WM_SOCKET_MESSAGE to the server thread carries the link number in
// YskConnInfo::dwTag; the library's notices (closed, broken) have message
// number 0.
class CServerLink : public CYskSocket {
public:
    // pKey: the game link's key row (16 bytes used), kept by the caller for
    // the link's life.
    CServerLink(DWORD dwLinkId, DWORD dwServerThread, const BYTE* pKey);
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
    // The greeting was taken before the link opened: the first bytes are
    // frames, and there is no greeting to wait for.
    BOOL OnFirstRead(YskConnRecord& rec) override;
    BOOL WaitPeerGreeting(DWORD dwMs) override;
    BOOL SendFrame(const BYTE* pPiece, DWORD nPiece, const YskPieceEnvelope& env, DWORD dwCrcFlag) override;
    int Send(const void* pBuffer, int nLength) override;

private:
    void PostNotice(DWORD dwCode);

    DWORD m_dwLinkId;
    DWORD m_dwServerThread;
    const BYTE* m_pKey;
    // The fault of the reply being sent (server thread only).
    BOOL m_bBadCrc = FALSE;
    BOOL m_bSplitWrites = FALSE;
};
