// The socket library's connection: one TCP socket, one connection thread with
// a hidden message-only window that receives the socket's readiness,
// per-peer records with the reassembly state, blocking requests that wait for
// their reply, and pushed messages posted to the connection's receiver as
// WM_SOCKET_MESSAGE.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <string>

#include "net/ByteBuffer.h"
#include "net/YskFrame.h"
#include "net/YskWindow.h"
#include "platform/base/Sync.h"
#include "platform/net/Socket.h"
#include "platform/net/SocketPoller.h"

// wParam: a heap YskConnInfo; lParam: a heap YskMessage with a heap body.
// The final receiver frees all three (FreeSocketMessage); a receiver that
// passes the message on passes that duty with it.
constexpr UINT WM_SOCKET_MESSAGE = 2025;  // WM_USER + 1001
constexpr UINT WM_SOCKET_SELECT = 0x2B11;
constexpr UINT WM_SOCKET_READY = 0x2B12;

// The library's own notices, in header word 1 of a message without body.
constexpr DWORD YSK_NOTICE_CLOSED = 1;  // the peer closed the connection
constexpr DWORD YSK_NOTICE_ERROR = 2;   // the connection broke or sent a bad frame

constexpr DWORD YSK_RECEIVE_CHUNK = 4096;
// How long Open waits for the connection thread to come up.
constexpr DWORD YSK_THREAD_START_MS = 5000;

// Frees what a WM_SOCKET_MESSAGE carries.
void FreeSocketMessage(WPARAM wParam, LPARAM lParam);
// FreeSocketMessage as a post's release procedure (PostMessage's pfnRelease):
// the library posts WM_SOCKET_MESSAGE with it, so a message that is never
// dispatched (its window or thread gone first) is still freed. A receiver
// that passes a message on posts it with this too.
void ReleaseSocketMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);
// A copy with a new copy of the body; FALSE when memory runs out.
BOOL CopyMessage(const YskMessage& src, YskMessage& dst);

// Process-wide, from 1.
DWORD NextConnectionTag();

// The class of the connection threads' hidden windows, "Ysk Socket Window".
// The start-up registers it (a connection also does on first need); TRUE
// when it is registered afterwards.
BOOL RegisterSocketWindowClass();
void UnregisterSocketWindowClass();

// One peer of a connection (a connecting socket has exactly one).
struct YskConnRecord {
    explicit YskConnRecord(DWORD nPieceLimit) : assembler(nPieceLimit) {}
    ~YskConnRecord() { FreeMessageBody(&reply); }
    YskConnRecord(const YskConnRecord&) = delete;
    YskConnRecord& operator=(const YskConnRecord&) = delete;

    std::atomic<LONG> nClosing{0};  // above 0: every send is refused

    // The reply slot: a reply is stored only while its number is awaited.
    CCriticalSection csReplySlot;
    CEvent replyEvent{FALSE, TRUE};
    YskMessage reply = {};
    BOOL bReplyStored = FALSE;

    // Pieces of messages and replies under assembly (the reply side has its own lock).
    CYskAssembler assembler;

    // Sending: held for a whole message, so frames of two senders never mix.
    CEvent sendLock{TRUE, FALSE};
    DWORD dwMsgSeq = 0;    // under sendLock
    DWORD dwPieceSeq = 0;  // under sendLock
    // Held by the one request that waits for a reply.
    CEvent requestLock{TRUE, FALSE};

    // Connection thread only.
    CByteBuffer receive;
    BOOL bBroken = FALSE;  // the stream lost its framing: further input is dropped
    BOOL bGreeted = FALSE;

    // Accepting side: the peer's greeting, once it has arrived.
    CEvent greetingEvent{FALSE, TRUE};
    CByteBuffer peerGreeting;
};

class CYskSocket {
public:
    CYskSocket(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags, DWORD dwChecksum,
               DWORD nPieceLimit);
    virtual ~CYskSocket();
    CYskSocket(const CYskSocket&) = delete;
    CYskSocket& operator=(const CYskSocket&) = delete;

    // Connects to host:port within nTimeoutSec and opens the connection. The
    // receiver of WM_SOCKET_MESSAGE is the window or, when it is null, the
    // thread. Mode 0 sends the greeting; any other mode is the accepting side
    // and waits up to dwPeerWaitMs for the peer's. 1 on success.
    virtual BOOL Connect(const char* pszHost, WORD wPort, DWORD nTimeoutSec, HWND hNotify,
                         DWORD dwNotifyThread, DWORD dwMode, const void* pGreeting, DWORD nGreeting,
                         DWORD dwPeerWaitMs, int nCreateArg);
    // Stops the connection thread, lets requests in flight return, then
    // frees the socket and the records. Safe on a closed object and from any
    // thread but the connection thread.
    virtual void Close();
    // Opens the connection on a socket that is already connected (after a
    // proxy tunnel, or one a listener accepted). The object owns it from now on.
    virtual BOOL Attach(SOCKET s, HWND hNotify, DWORD dwNotifyThread, DWORD dwMode, const void* pGreeting,
                        DWORD nGreeting, DWORD dwPeerWaitMs, const char* pszHost, WORD wPort,
                        DWORD nTimeoutSec);

    // Sends msg; when info.dwNeedReply is set, waits up to dwTimeoutMs for
    // the reply and copies it into *pReply (the caller frees its body). 1 on
    // success; *pbTimedOut is 1 when the wait ended without a reply. Cipher
    // and zlib flags of 0 take the connection's own. A null host takes the
    // first record.
    virtual BOOL SendRequest(const YskConnInfo& info, const YskMessage& msg, YskMessage* pReply,
                             BOOL* pbTimedOut, DWORD dwTimeoutMs, DWORD dwCipherFlags, DWORD dwZlibFlags,
                             DWORD dwCrcFlag, const char* pszHost, WORD wPort);

    // The accepting side's answer to a peer's message that waits: type-2
    // frames carrying the message number dwMsgSeq of that message. Cipher and
    // zlib flags of 0 take the connection's own. 1 when every frame went out.
    virtual BOOL SendReply(DWORD dwMsgSeq, const YskMessage& msg, DWORD dwCipherFlags, DWORD dwZlibFlags,
                           DWORD dwCrcFlag);

    virtual SOCKET GetSocket() const { return m_socket.load(); }
    virtual DWORD GetTag() const { return m_dwTag.load(); }
    virtual void SetTag(DWORD dwTag) { m_dwTag.store(dwTag); }
    virtual BOOL IsConnected() const;
    // Set before connecting: the connection thread reads them.
    virtual BOOL SetCodec(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags);

    virtual BOOL Open(SOCKET s, HWND hNotify, DWORD dwNotifyThread, DWORD dwMode, const void* pGreeting,
                      DWORD nGreeting, DWORD dwPeerWaitMs, const char* pszHost, WORD wPort, DWORD nTimeoutSec,
                      BOOL bSkipConnect);

    // Records, keyed "host:port"; all hold the record lock.
    virtual void MarkRecordsClosing();
    virtual void RemoveAllRecords();
    virtual std::shared_ptr<YskConnRecord> CreateRecord(const char* pszHost, WORD wPort);
    virtual std::shared_ptr<YskConnRecord> FindRecord(const char* pszHost, WORD wPort, std::string* pKey);
    virtual std::shared_ptr<YskConnRecord> FirstRecord(std::string* pKey);
    virtual void SetRecord(const std::string& key, std::shared_ptr<YskConnRecord> pRecord);

    virtual SOCKET CreateSocket(int nIgnored);
    virtual BOOL ConnectWithTimeout(const char* pszHost, WORD wPort, DWORD nTimeoutSec, BOOL bSkip);
    virtual BOOL Bind(const char* pszHost, WORD wPort);

    // The accepting side's record of what the peer sent first.
    BOOL GetPeerGreeting(CByteBuffer& out);
    DWORD GetBytesReceived() const { return m_nBytesReceived.load(); }
    static DWORD MakeRecordKey(const char* pszHost, WORD wPort, std::string& key);

protected:
    virtual BOOL CreateNotifyWindow();
    virtual BOOL WaitThreadReady(DWORD dwThreadId);
    virtual DWORD ThreadMain();
    virtual BOOL OnReceivePiece(const BYTE* pFrame, DWORD nFrame, YskConnRecord& rec);
    virtual void DeliverMessage(const BYTE* pData, DWORD nLength, YskConnRecord& rec);
    virtual void DeliverReply(const BYTE* pData, DWORD nLength, YskConnRecord& rec);
    virtual void OnSocketError();
    virtual void OnSocketClosed();
    virtual BOOL OnReadable();
    virtual void OnWritable();
    // Sends the frames of one encoded message; *pdwMsgSeq receives its number.
    virtual BOOL SendPieces(const CByteBuffer& pieces, BOOL bNeedReply, DWORD dwCrcFlag, YskConnRecord& rec,
                            DWORD* pdwMsgSeq);
    virtual BOOL SendFrame(const BYTE* pPiece, DWORD nPiece, const YskPieceEnvelope& env, DWORD dwCrcFlag);
    virtual BOOL SendGreeting(const void* pGreeting, DWORD nLength);
    virtual int Recv(void* pBuffer, int nLength);
    virtual int Send(const void* pBuffer, int nLength);
    virtual DWORD ReadAll(YskConnRecord& rec);
    // Sends the whole buffer, dropping what went out; answers the count sent.
    virtual DWORD SendAll(CByteBuffer& buffer);
    virtual DWORD GetReceiveChunkSize() const { return YSK_RECEIVE_CHUNK; }
    // A derived class may take raw input itself; the library never does.
    virtual BOOL OnRawData(const BYTE*, DWORD) { return FALSE; }
    virtual void SetAwaitedReply(DWORD dwSeq, YskConnRecord& rec);
    virtual void GetAwaitedReply(DWORD* pdwSeq, DWORD* pdwLast, YskConnRecord& rec);
    virtual BOOL WaitPeerGreeting(DWORD dwMs);
    // On the accepting side the first bytes are the peer's greeting; FALSE
    // when it is malformed.
    virtual BOOL OnFirstRead(YskConnRecord& rec);
    virtual int SplitPieces(CByteBuffer& source, CByteBuffer& pieces, DWORD nLimit);
    virtual int JoinPieces(CByteBuffer& source, CByteBuffer& stream, DWORD nLimit);

private:
    // Readiness while no connection thread runs: the connect's end and room to write.
    struct DirectSink : ISocketEventSink {
        CYskSocket* pOwner = nullptr;
        void OnSocketEvent(SOCKET s, DWORD dwEvent, int nError) override;
    };
    // Readiness posted to the connection thread's hidden window.
    struct WindowSink : ISocketEventSink {
        HWND hWnd = nullptr;
        void OnSocketEvent(SOCKET s, DWORD dwEvent, int nError) override;
    };
    class CInFlight;
    friend class CInFlight;

    // The frames of one encoded message, with the record's send lock held.
    BOOL SendFrames(const CByteBuffer& pieces, DWORD dwType, DWORD dwSeq, BOOL bNeedReply, DWORD dwCrcFlag,
                    YskConnRecord& rec);
    static DWORD ThreadProc(void* pArg);
    void Notify(DWORD dwCode);
    BOOL PostToReceiver(YskConnInfo* pInfo, YskMessage* pMsg);
    void ReleaseEverything();

    // Codec settings.
    const BYTE* m_pKey;
    DWORD m_nKeyBits;
    DWORD m_dwCipherFlags;
    DWORD m_dwZlibFlags;
    DWORD m_dwChecksum;
    DWORD m_nPieceLimit;

    std::atomic<SOCKET> m_socket{INVALID_SOCKET};
    std::atomic<DWORD> m_dwTag{0};
    DWORD m_dwMode = 0;
    HWND m_hNotify = nullptr;
    DWORD m_dwNotifyThread = 0;

    CCriticalSection m_csOpenClose;
    HANDLE m_hThread = nullptr;
    DWORD m_dwThreadId = 0;
    HWND m_hWnd = nullptr;  // connection thread only
    int m_nReadError = 0;   // connection thread only: the last read's failure
    CSocketPoller m_poller;
    DirectSink m_directSink;
    WindowSink m_windowSink;

    CEvent m_stop{FALSE, TRUE};
    CEvent m_writeReady{FALSE, FALSE};
    CEvent m_ready{FALSE, TRUE};
    CEvent m_threadUp{FALSE, TRUE};
    CEvent m_threadEnded{FALSE, TRUE};
    CEvent m_connected{FALSE, TRUE};
    std::atomic<int> m_nConnectError{0};

    std::atomic<DWORD> m_nBytesReceived{0};
    std::atomic<DWORD> m_nReadCount{0};

    CCriticalSection m_csRecords;
    std::map<std::string, std::shared_ptr<YskConnRecord>> m_records;

    CCriticalSection m_csInFlight;
    LONG m_nInFlight = 0;
    CEvent m_idle{TRUE, TRUE};  // set while no request is in flight
};
