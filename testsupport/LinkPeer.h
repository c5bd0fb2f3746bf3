// Test peers for the connection tests, all on 127.0.0.1: a raw peer that
// reads frames and writes frames made by hand, and a fault proxy that sits
// between the client and a peer and misbehaves on the way to the client.
#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/YskFrame.h"
#include "net/YskWindow.h"
#include "platform/base/Sync.h"
#include "platform/net/Socket.h"
#include "platform/net/SocketPoller.h"

namespace nettest {

// Test values, not the link's real settings.
extern const BYTE kTestKey[16];
extern const char kTestGreeting[21];

DWORD LoopbackAddr();

// One message as a peer sees it.
struct PeerMessage {
    DWORD dwType = 0;
    DWORD dwSeq = 0;
    DWORD dwNeedReply = 0;
    DWORD dwCode = 0;
    std::vector<BYTE> body;
    std::vector<DWORD> frameLengths;  // L of each frame it came in
};

class CRawPeer {
public:
    CRawPeer();
    ~CRawPeer();
    WORD Port() const { return m_wPort; }
    bool Accept(DWORD dwMs = 5000);
    // The client's first bytes: [u32 n][n bytes].
    bool ReadGreeting(std::string* pText, DWORD dwMs = 5000);
    // Frames until one message is whole (decoded with the test key).
    bool ReadMessage(PeerMessage* pMsg, DWORD dwMs = 5000);
    bool SendBytes(const CByteBuffer& bytes);
    // The frames of one message; the peer's piece numbers go on across calls.
    CByteBuffer Frames(DWORD dwType, DWORD dwSeq, DWORD dwCode, const std::vector<BYTE>& body,
                       DWORD dwCipher = 0, BOOL bCrc = TRUE);
    bool SendMessage(DWORD dwType, DWORD dwSeq, DWORD dwCode, const std::vector<BYTE>& body,
                     DWORD dwCipher = 0);
    void Close();
    void Reset();
    SOCKET Conn() const { return m_conn; }

private:
    bool Fill(DWORD n, DWORD dwMs);
    SOCKET m_listen = INVALID_SOCKET;
    SOCKET m_conn = INVALID_SOCKET;
    WORD m_wPort = 0;
    CByteBuffer m_in;
    CYskAssembler m_asm;
    DWORD m_dwPieceSeq = 0;
};

// Relays one client connection to a target port. What the target sends to
// the client can be cut into 1-byte writes, held until released, or cut off
// by an orderly close or a reset after a number of bytes.
class CFaultProxy : ISocketEventSink {
public:
    enum Mode { PASS, SPLIT, HOLD, CLOSE_AFTER, RESET_AFTER };
    explicit CFaultProxy(WORD wTarget);
    ~CFaultProxy() override;
    WORD Port() const { return m_wPort; }
    void SetMode(Mode mode, DWORD nBytes = 0);
    // Sends what was held and passes everything from now on.
    void Release();
    void Stop();
    DWORD BytesToClient() const { return m_nToClient.load(); }

private:
    void OnSocketEvent(SOCKET s, DWORD dwEvent, int nError) override;
    void Run();
    bool Forward(SOCKET from, SOCKET to, bool bToClient);
    bool WriteAll(SOCKET s, const BYTE* p, DWORD n);

    WORD m_wTarget;
    WORD m_wPort = 0;
    SOCKET m_listen = INVALID_SOCKET;
    SOCKET m_client = INVALID_SOCKET;
    SOCKET m_server = INVALID_SOCKET;
    std::atomic<int> m_mode{PASS};
    std::atomic<DWORD> m_nLimit{0};
    std::atomic<DWORD> m_nToClient{0};
    CByteBuffer m_held;
    CEvent m_activity{FALSE, FALSE};
    CEvent m_stop{FALSE, TRUE};
    CSocketPoller m_poller;
    std::thread m_thread;
};

// The calling thread as a receiver of WM_SOCKET_MESSAGE.
struct Notice {
    bool bGot = false;
    DWORD dwCode = 0;
    DWORD dwTag = 0;
    DWORD dwSeq = 0;
    DWORD dwNeedReply = 0;
    std::vector<BYTE> body;
};
// Waits up to dwMs for the next WM_SOCKET_MESSAGE of this thread (freeing it).
Notice WaitNotice(DWORD dwMs = 5000);
// Takes every message already queued; answers the WM_SOCKET_MESSAGE codes.
std::vector<DWORD> DrainNotices();

std::vector<BYTE> BodyOf(size_t n, unsigned seed);

}  // namespace nettest
