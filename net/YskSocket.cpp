/*
 * Carries messages over one TCP connection with a thread of its own. While a connection is being
 * opened, poller events set plain events; afterwards they arrive as window messages in the
 * connection thread, which reads bytes, cuts them into frames and feeds them to the record's
 * assembler. A finished message is decoded and posted to the notify window or thread, while a
 * finished reply goes into the record's slot, where the requesting thread waits for it. Callers
 * encode and send on their own threads, one message at a time per record. Closing sets the stop
 * event first, joins the thread, waits for calls in flight and only then frees socket and records.
 */
#include "net/YskSocket.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "net/PacketCodec.h"
#include "platform/win/Cursor.h"
#include "util/YskUtil.h"

namespace {

// Starts at 1 because tag 0 stands for no connection: ReleaseEverything stores 0.
std::atomic<DWORD> g_nextTag{1};

// Upper bound of bytes taken from the socket before they are processed:
// a peer that sends faster than we work cannot make us buffer without end.
constexpr DWORD kMaxReceiveBacklog = 256u * 1024u;
// The peer's greeting: [u32 n][n bytes] of at most one piece.
constexpr DWORD kMaxGreeting = YSK_MAX_PIECE;

const char kSocketWindowClass[] = "Ysk Socket Window";

// A free event used as a lock whose wait goes through the platform's wait,
// ending early when the connection stops.
class CEventLock {
public:
    // The stop event has index 0 and the lock index 1, so only the result WAIT_OBJECT_0 + 1 counts
    // as holding the lock. A time-out or a stop leaves m_bHeld false, and the caller must test
    // Held() before touching what the lock guards.
    CEventLock(CEvent& lock, CEvent& stop, DWORD dwMs) : m_lock(lock) {
        CEvent* events[2] = {&stop, &lock};
        m_bHeld = PlatWaitForEvents(events, 2, dwMs) == WAIT_OBJECT_0 + 1;
    }
    ~CEventLock() {
        // Released only when it was obtained; setting the event otherwise would let a second
        // holder in beside the real one.
        if (m_bHeld) m_lock.SetEvent();
    }
    CEventLock(const CEventLock&) = delete;
    CEventLock& operator=(const CEventLock&) = delete;
    bool Held() const { return m_bHeld; }

private:
    CEvent& m_lock;
    bool m_bHeld;
};

}  // namespace

// Counts a request in flight for its whole call; Close waits until none is.
class CYskSocket::CInFlight {
public:
    // The step from 0 to 1 resets m_idle under the same lock that guards the count, so event and
    // count cannot disagree. Requests that overlap only raise the count.
    explicit CInFlight(CYskSocket& s) : m_s(s) {
        CCsGuard guard(m_s.m_csInFlight);
        if (m_s.m_nInFlight++ == 0) m_s.m_idle.ResetEvent();
    }
    ~CInFlight() {
        CCsGuard guard(m_s.m_csInFlight);
        if (--m_s.m_nInFlight == 0) m_s.m_idle.SetEvent();
    }
    CInFlight(const CInFlight&) = delete;
    CInFlight& operator=(const CInFlight&) = delete;

private:
    CYskSocket& m_s;
};

// Takes ownership of both parameters of a WM_SOCKET_MESSAGE: the YskConnInfo in wParam and the
// YskMessage with its body in lParam. Either may be null. A receiver that has taken the message
// can free it with this one call.
void FreeSocketMessage(WPARAM wParam, LPARAM lParam) {
    delete reinterpret_cast<YskConnInfo*>(wParam);
    auto* pMsg = reinterpret_cast<YskMessage*>(lParam);
    if (pMsg != nullptr) {
        FreeMessageBody(pMsg);
        delete pMsg;
    }
}

// Deep copy. The body is allocated before dst is written, so a failed allocation leaves dst as it
// was. An earlier body in dst is not freed, which is up to the caller. A source with a null body
// or a length of 0 or less gives length 0 and a null body.
BOOL CopyMessage(const YskMessage& src, YskMessage& dst) {
    BYTE* pBody = nullptr;
    if (src.nBodyLength > 0 && src.pBody != nullptr) {
        pBody = new (std::nothrow) BYTE[static_cast<size_t>(src.nBodyLength)];
        if (pBody == nullptr) {
            return FALSE;
        }
        std::memcpy(pBody, src.pBody, static_cast<size_t>(src.nBodyLength));
    }
    dst.header = src.header;
    dst.nBodyLength = pBody != nullptr ? src.nBodyLength : 0;
    dst.pBody = pBody;
    return TRUE;
}

// fetch_add returns the value before the addition. After tag 0xFFFFFFFF the counter wraps and the
// next call draws 0, which is skipped by drawing once more, giving 1.
DWORD NextConnectionTag() {
    DWORD dw = g_nextTag.fetch_add(1);
    return dw != 0 ? dw : g_nextTag.fetch_add(1);
}

void ReleaseSocketMessage(UINT, WPARAM wParam, LPARAM lParam) {
    FreeSocketMessage(wParam, lParam);
}

// Each connection thread calls this before making its window, so finding the class already
// registered counts as success.
BOOL RegisterSocketWindowClass() {
    WNDCLASS wc = {CS_HREDRAW | CS_VREDRAW,        nullptr,           nullptr, nullptr,
                   LoadCursor(nullptr, IDC_ARROW), kSocketWindowClass};
    return RegisterClass(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS ? TRUE : FALSE;
}

void UnregisterSocketWindowClass() {
    UnregisterClass(kSocketWindowClass, nullptr);
}

// Used while Open runs, before the connection thread has its window. The error is stored before
// the event is set, because ConnectWithTimeout reads it as soon as it wakes. Events other than
// connect and write are ignored here.
void CYskSocket::DirectSink::OnSocketEvent(SOCKET, DWORD dwEvent, int nError) {
    if (dwEvent == FD_CONNECT) {
        pOwner->m_nConnectError.store(nError);
        pOwner->m_connected.SetEvent();
    } else if (dwEvent == FD_WRITE) {
        pOwner->m_writeReady.SetEvent();
    }
}

// Packs event and error into lParam the way WSAAsyncSelect does; ThreadMain takes them apart with
// WSAGetSelectEvent and WSAGetSelectError.
void CYskSocket::WindowSink::OnSocketEvent(SOCKET s, DWORD dwEvent, int nError) {
    PostMessage(hWnd, WM_SOCKET_SELECT, static_cast<WPARAM>(s), WSAMakeSelectReply(dwEvent, nError));
}

// The key is kept as a pointer, so its bytes must stay valid for as long as messages are encoded
// or decoded with it. A piece limit of 0 or above YSK_MAX_PIECE becomes YSK_MAX_PIECE; a smaller
// one also lowers the longest frame OnReadable accepts.
CYskSocket::CYskSocket(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags,
                       DWORD dwChecksum, DWORD nPieceLimit)
    : m_pKey(pKey),
      m_nKeyBits(nKeyBits),
      m_dwCipherFlags(dwCipherFlags),
      m_dwZlibFlags(dwZlibFlags),
      m_dwChecksum(dwChecksum),
      m_nPieceLimit(nPieceLimit == 0 || nPieceLimit > YSK_MAX_PIECE ? YSK_MAX_PIECE : nPieceLimit) {
    m_directSink.pOwner = this;
}

CYskSocket::~CYskSocket() {
    Close();
}

// Affects messages encoded or decoded from here on; piece lists already built keep their old
// coding. As in the constructor, the key is not copied. Piece limit and checksum setting stay as
// constructed.
BOOL CYskSocket::SetCodec(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags) {
    m_pKey = pKey;
    m_nKeyBits = nKeyBits;
    m_dwCipherFlags = dwCipherFlags;
    m_dwZlibFlags = dwZlibFlags;
    return TRUE;
}

BOOL CYskSocket::IsConnected() const {
    SOCKET s = m_socket.load();
    return s != INVALID_SOCKET && MJ_IsSocketConnected(s) ? TRUE : FALSE;
}

// Host and port form the map key, for example "host:7000". The host is cut at 255 characters, so
// the longest key is 255 + 1 + 5 characters and fits the buffer with its NUL. A null host gives
// just ":7000".
DWORD CYskSocket::MakeRecordKey(const char* pszHost, WORD wPort, std::string& key) {
    char buf[300];
    std::snprintf(buf, sizeof(buf), "%.255s:%d", pszHost != nullptr ? pszHost : "", static_cast<int>(wPort));
    key = buf;
    return static_cast<DWORD>(key.size());
}

// ---------------------------------------------------------------- records

void CYskSocket::MarkRecordsClosing() {
    // The count is raised and not lowered again here, and Close followed by ReleaseEverything
    // raises it twice, so the senders test for greater than 0. A record marked this way stays
    // refused; a new connection gets a new record.
    CCsGuard guard(m_csRecords);
    for (auto& it : m_records) {
        it.second->nClosing.fetch_add(1);
    }
}

// Drops only the map's references. A call that still holds a shared_ptr keeps its record alive
// until it returns.
void CYskSocket::RemoveAllRecords() {
    CCsGuard guard(m_csRecords);
    m_records.clear();
}

// make_shared may throw when memory runs out; that is turned into nullptr so that Open can fail in
// the ordinary way. A record already stored under the same host and port is replaced.
std::shared_ptr<YskConnRecord> CYskSocket::CreateRecord(const char* pszHost, WORD wPort) {
    std::shared_ptr<YskConnRecord> pRec;
    try {
        pRec = std::make_shared<YskConnRecord>(m_nPieceLimit);
    } catch (...) {
        return nullptr;
    }
    std::string key;
    MakeRecordKey(pszHost, wPort, key);
    SetRecord(key, pRec);
    return pRec;
}

// A null host means any connection and yields the first record. pKey, when given, is written only
// if a record is found.
std::shared_ptr<YskConnRecord> CYskSocket::FindRecord(const char* pszHost, WORD wPort, std::string* pKey) {
    if (pszHost == nullptr) {
        return FirstRecord(pKey);
    }
    std::string key;
    MakeRecordKey(pszHost, wPort, key);
    CCsGuard guard(m_csRecords);
    auto it = m_records.find(key);
    if (it == m_records.end()) {
        return nullptr;
    }
    if (pKey != nullptr) *pKey = key;
    return it->second;
}

// Open empties the map and then adds one record, so the receive path and SendReply can reach the
// current connection without knowing its host and port.
std::shared_ptr<YskConnRecord> CYskSocket::FirstRecord(std::string* pKey) {
    CCsGuard guard(m_csRecords);
    if (m_records.empty()) {
        return nullptr;
    }
    if (pKey != nullptr) *pKey = m_records.begin()->first;
    return m_records.begin()->second;
}

void CYskSocket::SetRecord(const std::string& key, std::shared_ptr<YskConnRecord> pRecord) {
    CCsGuard guard(m_csRecords);
    m_records[key] = std::move(pRecord);
}

// ---------------------------------------------------------------- open and close

SOCKET CYskSocket::CreateSocket(int) {
    return MJ_CreateTcpSocket();
}

BOOL CYskSocket::Connect(const char* pszHost, WORD wPort, DWORD nTimeoutSec, HWND hNotify,
                         DWORD dwNotifyThread, DWORD dwMode, const void* pGreeting, DWORD nGreeting,
                         DWORD dwPeerWaitMs, int nCreateArg) {
    SOCKET s = CreateSocket(nCreateArg);
    if (s == INVALID_SOCKET) {
        WriteLog("socket create failed! error = %d", WSAGetLastError());
        return FALSE;
    }
    // From here the socket belongs to Open, which closes it through ReleaseEverything if a later
    // step fails.
    return Open(s, hNotify, dwNotifyThread, dwMode, pGreeting, nGreeting, dwPeerWaitMs, pszHost, wPort,
                nTimeoutSec, FALSE);
}

BOOL CYskSocket::Attach(SOCKET s, HWND hNotify, DWORD dwNotifyThread, DWORD dwMode, const void* pGreeting,
                        DWORD nGreeting, DWORD dwPeerWaitMs, const char* pszHost, WORD wPort,
                        DWORD nTimeoutSec) {
    if (s == INVALID_SOCKET) {
        return FALSE;
    }
    // ReadAll and SendAll rely on WSAEWOULDBLOCK to learn that the socket is empty or full; on a
    // blocking socket the connection thread would hang in Recv.
    MJ_SetBlocking(s, FALSE);
    return Open(s, hNotify, dwNotifyThread, dwMode, pGreeting, nGreeting, dwPeerWaitMs, pszHost, wPort,
                nTimeoutSec, TRUE);
}

// Brings up a connection in a fixed order: poller, connect, record, own greeting, thread, peer's
// greeting. Every failure after the socket is stored goes through ReleaseEverything, which undoes
// whatever was reached and closes the socket. The lock is held throughout and taken again inside
// Close, so it has to allow re-entry by the same thread.
BOOL CYskSocket::Open(SOCKET s, HWND hNotify, DWORD dwNotifyThread, DWORD dwMode, const void* pGreeting,
                      DWORD nGreeting, DWORD dwPeerWaitMs, const char* pszHost, WORD wPort, DWORD nTimeoutSec,
                      BOOL bSkipConnect) {
    CCsGuard guard(m_csOpenClose);
    Close();
    m_dwMode = dwMode;
    m_hNotify = hNotify;
    // There is one receiver: a window takes precedence and the thread id is then dropped.
    m_dwNotifyThread = hNotify != nullptr ? 0 : dwNotifyThread;
    // Close has just set the stop event. It must be reset before the first wait below, since each
    // of those waits lists it and would end at once.
    m_stop.ResetEvent();
    m_writeReady.ResetEvent();
    m_ready.ResetEvent();
    m_threadUp.ResetEvent();
    m_threadEnded.ResetEvent();
    m_connected.ResetEvent();
    m_socket.store(s);
    m_dwTag.store(NextConnectionTag());
    m_nBytesReceived.store(0);
    m_nReadCount.store(0);

    if (!m_poller.Start()) {
        WriteLog("socket poller failed to start");
        ReleaseEverything();
        return FALSE;
    }
    if (!ConnectWithTimeout(pszHost, wPort, nTimeoutSec, bSkipConnect)) {
        ReleaseEverything();
        return FALSE;
    }
    if (bSkipConnect) {
        // Room to write the greeting is reported to the sending side until the thread runs.
        m_poller.Select(s, FD_WRITE, &m_directSink);
    }
    std::shared_ptr<YskConnRecord> pRec = CreateRecord(pszHost, wPort);
    if (!pRec) {
        ReleaseEverything();
        return FALSE;
    }
    pRec->assembler.SetConnection(static_cast<DWORD>(s), m_dwTag.load());
    // In mode 0 this side greets, and does so before the thread exists and before Open returns, so
    // the greeting precedes every frame. In other modes the peer greets, and the wait for it comes
    // after the thread start because that thread reads it.
    if (dwMode == 0 && !SendGreeting(pGreeting, nGreeting)) {
        WriteLog("greeting failed! error = %d", WSAGetLastError());
        ReleaseEverything();
        return FALSE;
    }
    // The record must be in the map by now: OnReadable looks it up and returns without taking any
    // input when there is none.
    m_hThread = PlatBeginThread(ThreadProc, this, &m_dwThreadId);
    if (m_hThread == nullptr) {
        WriteLog("socket thread failed to start");
        ReleaseEverything();
        return FALSE;
    }
    if (!WaitThreadReady(m_dwThreadId)) {
        WriteLog("socket thread did not come up");
        ReleaseEverything();
        return FALSE;
    }
    if (dwMode != 0 && !WaitPeerGreeting(dwPeerWaitMs)) {
        WriteLog("no greeting from the peer");
        ReleaseEverything();
        return FALSE;
    }
    return TRUE;
}

// Starts a non-blocking connect and waits for its outcome on m_connected, which DirectSink sets,
// or for a stop. With bSkip the socket is connected already and nothing is done. On failure the
// reason is left in the last socket error for the caller.
BOOL CYskSocket::ConnectWithTimeout(const char* pszHost, WORD wPort, DWORD nTimeoutSec, BOOL bSkip) {
    if (bSkip) {
        return TRUE;
    }
    SOCKET s = m_socket.load();
    DWORD dwAddr = 0;
    if (!MJ_ResolveAddress(pszHost != nullptr ? pszHost : "", &dwAddr)) {
        WriteLog("connect failed! host cannot be resolved, error = %d", WSAGetLastError());
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    m_connected.ResetEvent();
    if (MJ_Connect(s, dwAddr, wPort) != 0) {
        int nErr = WSAGetLastError();
        // On a non-blocking socket this error only means that the connect is under way; anything
        // else is final.
        if (nErr != WSAEWOULDBLOCK) {
            WriteLog("connect failed! port = %d error = %d", static_cast<int>(wPort), nErr);
            return FALSE;
        }
    }
    m_poller.Select(s, FD_CONNECT | FD_WRITE, &m_directSink);
    CEvent* events[2] = {&m_stop, &m_connected};
    // Keeps the product within 32 bits and the wait finite. 30 seconds become 30000 ms; the
    // largest value multiplied is 4294966, giving 4294966000, and from 4294967 seconds on the wait
    // is INFINITE - 1.
    DWORD dwMs = nTimeoutSec >= 0xFFFFFFFFu / 1000 ? INFINITE - 1 : nTimeoutSec * 1000;
    DWORD r = PlatWaitForEvents(events, 2, dwMs);
    if (r != WAIT_OBJECT_0 + 1) {
        WriteLog("connect failed! port = %d %s", static_cast<int>(wPort),
                 r == WAIT_TIMEOUT ? "timed out" : "stopped");
        // A stop also leaves WSAETIMEDOUT behind; only the log line tells the two apart.
        WSASetLastError(WSAETIMEDOUT);
        return FALSE;
    }
    // The connect event also arrives for a refused or unreachable peer, so waking up is not yet
    // success.
    int nErr = m_nConnectError.load();
    if (nErr != 0) {
        WriteLog("connect failed! port = %d error = %d", static_cast<int>(wPort), nErr);
        WSASetLastError(nErr);
        return FALSE;
    }
    return TRUE;
}

BOOL CYskSocket::Bind(const char* pszHost, WORD wPort) {
    DWORD dwAddr = 0;
    if (!MJ_ResolveAddress(pszHost != nullptr ? pszHost : "", &dwAddr)) {
        return FALSE;
    }
    return MJ_Bind(m_socket.load(), dwAddr, wPort);
}

// Works in two phases. A thread message can be posted only once the thread has a message queue, so
// the post is repeated until it succeeds; then m_ready tells that the thread's loop has taken it.
// A stop or an early end of the thread breaks off either phase.
BOOL CYskSocket::WaitThreadReady(DWORD dwThreadId) {
    // The thread takes WM_SOCKET_READY only once its window watches the socket.
    int nTries = 0;
    while (!PostThreadMessage(dwThreadId, WM_SOCKET_READY, 0, 0)) {
        // The 52nd failed post gives up. Before that there are 51 waits of at most 100 ms, about
        // 5.1 seconds together.
        if (++nTries > 51) {
            return FALSE;
        }
        CEvent* events[3] = {&m_stop, &m_threadEnded, &m_threadUp};
        DWORD r = PlatWaitForEvents(events, 3, 100);
        if (r == WAIT_OBJECT_0 || r == WAIT_OBJECT_0 + 1) {
            return FALSE;
        }
    }
    CEvent* events[3] = {&m_stop, &m_threadEnded, &m_ready};
    return PlatWaitForEvents(events, 3, YSK_THREAD_START_MS) == WAIT_OBJECT_0 + 2 ? TRUE : FALSE;
}

BOOL CYskSocket::WaitPeerGreeting(DWORD dwMs) {
    std::shared_ptr<YskConnRecord> pRec = FirstRecord(nullptr);
    if (!pRec) {
        return FALSE;
    }
    // The end of the thread is waited for too, because without it nobody would read the greeting
    // and the wait would run its full time.
    CEvent* events[3] = {&m_stop, &m_threadEnded, &pRec->greetingEvent};
    return PlatWaitForEvents(events, 3, dwMs) == WAIT_OBJECT_0 + 2 ? TRUE : FALSE;
}

BOOL CYskSocket::GetPeerGreeting(CByteBuffer& out) {
    std::shared_ptr<YskConnRecord> pRec = FirstRecord(nullptr);
    // Wait(0) only polls: a greeting that is not complete yet gives FALSE without blocking.
    if (!pRec || !pRec->greetingEvent.Wait(0)) {
        return FALSE;
    }
    out.Clear();
    // Append reports failure with 0, so an empty greeting is tested first and counts as success
    // with out left empty.
    return pRec->peerGreeting.GetLength() == 0 ||
                   out.Append(pRec->peerGreeting.GetData(), pRec->peerGreeting.GetLength()) != 0
               ? TRUE
               : FALSE;
}

void CYskSocket::Close() {
    CCsGuard guard(m_csOpenClose);
    // Waiting requests and sends end at once; new ones are refused.
    m_stop.SetEvent();
    MarkRecordsClosing();
    if (m_hThread != nullptr) {
        if (m_dwThreadId == GetCurrentThreadId()) {
            // Cannot join itself: the owner closes from its own thread.
            WriteLog("socket closed from its own thread: ignored");
            return;
        }
        // WM_QUIT makes GetMessage return 0, which ends the loop in ThreadMain; the thread then
        // detaches from the poller and destroys its window before it can be joined.
        PostThreadMessage(m_dwThreadId, WM_QUIT, 0, 0);
        PlatWaitForThread(m_hThread, INFINITE);
        PlatCloseThread(m_hThread);
        m_hThread = nullptr;
        m_dwThreadId = 0;
    }
    // Requests still sending or waiting return now; the socket and the
    // records stay until the last has left.
    for (;;) {
        // The event alone is not enough: a new request may enter between the wake-up and the lock,
        // so the count is read again under the lock and the wait repeated if needed. Since the
        // last request sets the event while holding that lock, taking it here also waits until
        // that request has let go of it.
        CEvent* pIdle = &m_idle;
        PlatWaitForEvents(&pIdle, 1, INFINITE);
        CCsGuard inFlight(m_csInFlight);
        if (m_nInFlight == 0) break;
    }
    ReleaseEverything();
}

// Shared by Close and by every failing step of Open, so it copes with a thread or socket that was
// not reached. It does not wait for calls in flight; Close does that before coming here.
void CYskSocket::ReleaseEverything() {
    m_stop.SetEvent();
    if (m_hThread != nullptr) {
        PostThreadMessage(m_dwThreadId, WM_QUIT, 0, 0);
        PlatWaitForThread(m_hThread, INFINITE);
        PlatCloseThread(m_hThread);
        m_hThread = nullptr;
        m_dwThreadId = 0;
    }
    // After the join, because the ending thread still calls the poller, and before the socket is
    // closed, so the poller does not go on watching a handle that the system may give out again.
    m_poller.Stop();
    // The exchange makes the handle invalid for other threads before it is closed and ensures that
    // a second call does not close it again.
    SOCKET s = m_socket.exchange(INVALID_SOCKET);
    if (s != INVALID_SOCKET) {
        MJ_CloseSocket(s);
    }
    m_dwTag.store(0);
    m_writeReady.ResetEvent();
    m_ready.ResetEvent();
    m_nBytesReceived.store(0);
    m_nReadCount.store(0);
    MarkRecordsClosing();
    RemoveAllRecords();
}

// ---------------------------------------------------------------- connection thread

DWORD CYskSocket::ThreadProc(void* pArg) {
    auto* pSelf = static_cast<CYskSocket*>(pArg);
    DWORD dwExit = pSelf->ThreadMain();
    // Set on every way out of ThreadMain, including the early failures, so that Open stops waiting
    // instead of running into its time-out.
    pSelf->m_threadEnded.SetEvent();
    return dwExit;
}

BOOL CYskSocket::CreateNotifyWindow() {
    // A message-only window: it never reaches the window system. The class is
    // registered on first need when the start-up did not.
    RegisterSocketWindowClass();
    m_hWnd = CreateWindowEx(0, kSocketWindowClass, "", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE);
    return m_hWnd != nullptr ? TRUE : FALSE;
}

// Owns the window and the message loop of the connection. All reading, assembling and delivering
// happens here, so the receive state needs no lock except on the reply side, which requesting
// threads also touch.
DWORD CYskSocket::ThreadMain() {
    if (!CreateNotifyWindow()) {
        return 1;
    }
    m_threadUp.SetEvent();
    SOCKET s = m_socket.load();
    m_nReadError = 0;
    m_windowSink.hWnd = m_hWnd;
    // Socket events move from the direct sink to the window. From now on a sender waiting for room
    // depends on this loop to pass on FD_WRITE, so code running on this thread must not block in
    // SendAll.
    if (!m_poller.Select(s, FD_READ | FD_WRITE | FD_CLOSE, &m_windowSink)) {
        DestroyWindow(m_hWnd);
        m_hWnd = nullptr;
        return 2;
    }
    MSG msg;
    // GetMessage gives 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_SOCKET_READY && msg.hwnd == nullptr) {
            // Posted by WaitThreadReady. Reaching it proves that the window is in place and the
            // loop is running.
            m_ready.SetEvent();
        } else if (msg.message == WM_SOCKET_SELECT && msg.hwnd == m_hWnd) {
            if (WSAGetSelectError(msg.lParam) != 0) {
                OnSocketError();
                continue;
            }
            switch (WSAGetSelectEvent(msg.lParam)) {
                case FD_READ:
                    if (!OnReadable()) {
                        OnSocketError();
                    }
                    break;
                case FD_WRITE:
                    OnWritable();
                    break;
                case FD_CLOSE:
                    // The close can be noticed while reading was not re-enabled
                    // yet: what came before it is read first.
                    if (!OnReadable()) {
                        OnSocketError();
                    }
                    // A reset that a read already took from the socket is still a reset.
                    if (m_nReadError != 0) {
                        OnSocketError();
                    } else {
                        OnSocketClosed();
                    }
                    break;
                default:
                    break;
            }
        } else {
            DispatchMessage(&msg);
        }
    }
    // The window goes first, so nothing more is posted to it.
    m_poller.Select(s, 0, nullptr);
    DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    return 0;
}

void CYskSocket::OnWritable() {
    m_writeReady.SetEvent();
}

int CYskSocket::Recv(void* pBuffer, int nLength) {
    return MJ_Recv(m_socket.load(), pBuffer, nLength);
}

int CYskSocket::Send(const void* pBuffer, int nLength) {
    return MJ_Send(m_socket.load(), pBuffer, nLength);
}

// Moves what the socket holds into the record's buffer and returns the number of bytes read,
// including those OnRawData consumed or a broken stream discards. A return of 0 can mean no data,
// an orderly close or an error; only an error sets m_nReadError.
DWORD CYskSocket::ReadAll(YskConnRecord& rec) {
    DWORD nTotal = 0;
    BYTE chunk[YSK_RECEIVE_CHUNK];
    const DWORD nChunk = GetReceiveChunkSize() < sizeof(chunk) ? GetReceiveChunkSize() : sizeof(chunk);
    // Checked before each read, so the buffer can pass the limit by less than one chunk. What
    // stays in the socket is read at the next FD_READ, which OnReadable asks for after it has
    // emptied the buffer down to less than a frame.
    while (rec.receive.GetLength() < kMaxReceiveBacklog) {
        int n = Recv(chunk, static_cast<int>(nChunk));
        if (n <= 0) {
            // WSAEWOULDBLOCK is the normal end of the data. Other errors are remembered because
            // FD_CLOSE, which may come later, has to report them as an error and not as a plain
            // close.
            if (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK) {
                m_nReadError = WSAGetLastError();
            }
            break;
        }
        DWORD nGot = static_cast<DWORD>(n);
        nTotal += nGot;
        // TRUE means the hook has used up the bytes itself; they do not reach the frame buffer.
        if (OnRawData(chunk, nGot)) {
            continue;
        }
        if (rec.bBroken) {
            continue;  // the stream has lost its framing: nothing more can be taken
        }
        if (rec.receive.Append(chunk, nGot) == 0) {
            WriteLog("receive buffer: no memory, len = %lu", UL(rec.receive.GetLength()));
            // Losing one chunk would shift every later frame, so the whole stream is given up.
            rec.bBroken = TRUE;
            rec.receive.Clear();
        }
    }
    return nTotal;
}

// Reads, then takes the greeting if one is due, then every complete frame in the buffer. It
// returns TRUE on every path, since failures are reported on the spot.
BOOL CYskSocket::OnReadable() {
    m_nReadCount.fetch_add(1);
    std::shared_ptr<YskConnRecord> pRec = FirstRecord(nullptr);
    if (!pRec) {
        return TRUE;
    }
    YskConnRecord& rec = *pRec;
    DWORD nRead = ReadAll(rec);
    m_nBytesReceived.fetch_add(nRead);
    // Each failure is reported where it happens, so notices keep the stream's order.
    BOOL bReported = FALSE;
    // At most one error notice per read event, however many frames in it fail.
    auto report = [&] {
        if (!bReported) OnSocketError();
        bReported = TRUE;
    };
    if (!rec.bBroken && m_dwMode != 0 && !rec.bGreeted && !OnFirstRead(rec)) {
        report();
    }
    while ((m_dwMode == 0 || rec.bGreeted) && !rec.bBroken && rec.receive.GetLength() > 4) {
        // Read as signed, so a length word such as 0xFFFFFFFF becomes -1 and fails the lower
        // bound. With a piece limit of 4000 the accepted range is 57 to 4056.
        LONG nLen = static_cast<LONG>(MJ_ReadU32(rec.receive.GetData()));
        if (nLen < static_cast<LONG>(YSK_MIN_FRAME_LENGTH) ||
            nLen > static_cast<LONG>(m_nPieceLimit + YSK_FRAME_OVERHEAD)) {
            // No later frame can be found in the stream: one report, no more input.
            WriteLog("frame length error! len = %ld", static_cast<long>(nLen));
            rec.bBroken = TRUE;
            rec.receive.Clear();
            report();
            break;
        }
        // The length word does not count itself. A piece of 100 bytes has L = 156 and takes 160
        // bytes in the buffer.
        DWORD nFrame = static_cast<DWORD>(nLen) + 4;
        if (rec.receive.GetLength() < nFrame) {
            break;  // the rest comes with a later read
        }
        if (!OnReceivePiece(rec.receive.GetData(), nFrame, rec)) {
            report();  // this frame is dropped; the frames after it are still taken
        }
        rec.receive.Drop(nFrame);
    }
    // Asked for only after the buffer has been worked through, so a fast peer waits in the socket.
    // It is also done for a broken stream, whose input is still read and thrown away so that the
    // close is noticed.
    m_poller.Rearm(m_socket.load(), FD_READ);
    return TRUE;
}

// Takes [u32 n][n bytes] from the front of the buffer. TRUE also covers an incomplete greeting:
// bGreeted stays unset, OnReadable takes no frames, and the next read tries again. FALSE means a
// length of 0 or above one piece, which breaks the stream for good.
BOOL CYskSocket::OnFirstRead(YskConnRecord& rec) {
    if (rec.receive.GetLength() < 4) {
        return TRUE;
    }
    DWORD n = MJ_ReadU32(rec.receive.GetData());
    if (n == 0 || n > kMaxGreeting) {
        WriteLog("greeting length error! len = %lu", UL(n));
        rec.bBroken = TRUE;
        rec.receive.Clear();
        return FALSE;
    }
    // The subtraction cannot wrap because at least 4 bytes are present. For n = 12 the buffer must
    // hold 16 bytes; anything behind them stays as the start of the first frame.
    if (rec.receive.GetLength() - 4 < n) {
        return TRUE;  // wait for the rest of it
    }
    rec.peerGreeting.Clear();
    rec.peerGreeting.Append(rec.receive.GetData() + 4, n);
    rec.receive.Drop(4 + n);
    rec.bGreeted = TRUE;
    // Set last, so that whoever it wakes finds the greeting complete.
    rec.greetingEvent.SetEvent();
    return TRUE;
}

// Only a rejected frame gives FALSE and so an error notice. Pieces that were taken or ignored by
// the rules need no further action until one completes a message or reply, which the assembler
// then moves into done.
BOOL CYskSocket::OnReceivePiece(const BYTE* pFrame, DWORD nFrame, YskConnRecord& rec) {
    CByteBuffer done;
    switch (rec.assembler.TakeFrame(pFrame, nFrame, done)) {
        case YSK_PIECE_REJECTED:
            return FALSE;
        case YSK_PIECE_MESSAGE_DONE:
            DeliverMessage(done.GetData(), done.GetLength(), rec);
            return TRUE;
        case YSK_PIECE_REPLY_DONE:
            DeliverReply(done.GetData(), done.GetLength(), rec);
            return TRUE;
        default:
            return TRUE;
    }
}

// Takes over both pointers in every case: a successful post passes them to the receiver, a failed
// one or a missing receiver frees them here. Callers must not use them afterwards.
BOOL CYskSocket::PostToReceiver(YskConnInfo* pInfo, YskMessage* pMsg) {
    WPARAM wParam = reinterpret_cast<WPARAM>(pInfo);
    LPARAM lParam = reinterpret_cast<LPARAM>(pMsg);
    BOOL bPosted = FALSE;
    if (m_hNotify != nullptr) {
        bPosted = PostMessage(m_hNotify, WM_SOCKET_MESSAGE, wParam, lParam, ReleaseSocketMessage);
    } else if (m_dwNotifyThread != 0) {
        bPosted =
            PostThreadMessage(m_dwNotifyThread, WM_SOCKET_MESSAGE, wParam, lParam, ReleaseSocketMessage);
    }
    if (!bPosted) {
        FreeSocketMessage(wParam, lParam);
    }
    return bPosted;
}

void CYskSocket::DeliverMessage(const BYTE* pData, DWORD nLength, YskConnRecord&) {
    auto* pInfo = new (std::nothrow) YskConnInfo();
    auto* pMsg = new (std::nothrow) YskMessage();
    if (pInfo == nullptr || pMsg == nullptr ||
        !DecodeMessage(pData, nLength, *pInfo, *pMsg, m_pKey, m_nKeyBits, m_dwCipherFlags, m_dwZlibFlags,
                       m_nPieceLimit)) {
        // A failed decode allocates no body, so deleting the two structs is enough; either may be
        // null.
        delete pInfo;
        delete pMsg;
        return;  // logged by the decoder
    }
    // Saved for the log, because pMsg is no longer ours once PostToReceiver has been called.
    DWORD dwCode = pMsg->header.dwCode;
    if (!PostToReceiver(pInfo, pMsg)) {
        WriteLog("message dropped: no receiver, code = %lu", UL(dwCode));
    }
}

void CYskSocket::DeliverReply(const BYTE* pData, DWORD nLength, YskConnRecord& rec) {
    YskConnInfo info;
    YskMessage msg = {};
    if (!DecodeMessage(pData, nLength, info, msg, m_pKey, m_nKeyBits, m_dwCipherFlags, m_dwZlibFlags,
                       m_nPieceLimit)) {
        return;  // the request runs into its time-out
    }
    // SendPieces changes the awaited number and the slot under this same lock, so a new request
    // cannot start between the check below and the storing.
    CCsGuard guard(rec.csReplySlot);
    // Stored only while its number is still the awaited one: a reply that
    // finishes after a newer request started is not that request's answer.
    if (!rec.assembler.ClearAwaitedReplyIf(info.dwMsgSeq)) {
        FreeMessageBody(&msg);
        WriteLog("reply ignored! msg = %lu no longer awaited", UL(info.dwMsgSeq));
        return;
    }
    // Releases a body nobody collected, such as one that arrived after its request had timed out.
    FreeMessageBody(&rec.reply);
    rec.reply = msg;  // the decoded body moves into the slot
    rec.bReplyStored = TRUE;
    rec.replyEvent.SetEvent();
}

// Sends a message without a body to the receiver, with the notice as its code. The
// value-initialised structs leave message number and reply flag at 0, so no answer is asked for;
// the tag tells the receiver which connection is meant.
void CYskSocket::Notify(DWORD dwCode) {
    if (m_hNotify == nullptr && m_dwNotifyThread == 0) {
        return;
    }
    auto* pInfo = new (std::nothrow) YskConnInfo();
    auto* pMsg = new (std::nothrow) YskMessage();
    if (pInfo == nullptr || pMsg == nullptr) {
        delete pInfo;
        delete pMsg;
        return;
    }
    pInfo->dwSocket = static_cast<DWORD>(m_socket.load());
    pInfo->dwTag = m_dwTag.load();
    pMsg->header.dwCode = dwCode;
    PostToReceiver(pInfo, pMsg);
}

void CYskSocket::OnSocketError() {
    Notify(YSK_NOTICE_ERROR);
}

void CYskSocket::OnSocketClosed() {
    Notify(YSK_NOTICE_CLOSED);
}

// ---------------------------------------------------------------- sending

DWORD CYskSocket::SendAll(CByteBuffer& buffer) {
    // Sends until the buffer is empty and returns the bytes that went out; callers compare that
    // with the full length to detect failure. Sent bytes are dropped from the buffer, so it holds
    // the unsent rest on return.
    DWORD nTotal = 0;
    while (buffer.GetLength() > 0) {
        DWORD nWant = buffer.GetLength() > 0x7FFFFFFFu ? 0x7FFFFFFFu : buffer.GetLength();
        int n = Send(buffer.GetData(), static_cast<int>(nWant));
        if (n > 0) {
            buffer.Drop(static_cast<DWORD>(n));
            nTotal += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
            m_poller.Rearm(m_socket.load(), FD_WRITE);
            CEvent* events[2] = {&m_stop, &m_writeReady};
            // The one-second limit applies to each wait for room and not to the whole send, so a
            // slow peer is tolerated as long as it keeps taking data. A stop or a time-out ends
            // the loop with a short count.
            if (PlatWaitForEvents(events, 2, 1000) == WAIT_OBJECT_0 + 1) {
                continue;
            }
        }
        break;
    }
    return nTotal;
}

BOOL CYskSocket::SendGreeting(const void* pGreeting, DWORD nLength) {
    if (m_socket.load() == INVALID_SOCKET || !IsConnected()) {
        return FALSE;
    }
    CByteBuffer buffer;
    if (!BuildGreeting(static_cast<const char*>(pGreeting), nLength, buffer)) {
        return FALSE;
    }
    // The 4 is the length word in front: a greeting of 12 bytes must send 16.
    return SendAll(buffer) == nLength + 4 ? TRUE : FALSE;
}

BOOL CYskSocket::SendFrame(const BYTE* pPiece, DWORD nPiece, const YskPieceEnvelope& env, DWORD dwCrcFlag) {
    CByteBuffer frame;
    // A checksum is added when the call asks for it with exactly 1 or when the connection's
    // setting is not 0; a call cannot switch the connection's setting off.
    if (!BuildFrame(pPiece, nPiece, env, dwCrcFlag == 1 || m_dwChecksum != 0, frame)) {
        return FALSE;
    }
    DWORD nFrame = frame.GetLength();
    return SendAll(frame) == nFrame ? TRUE : FALSE;
}

// Sends one encoded message under the record's send lock, which keeps the pieces of two messages
// from mixing and lets numbers go out in the order they are drawn. The message number is handed
// back before sending starts.
BOOL CYskSocket::SendPieces(const CByteBuffer& pieces, BOOL bNeedReply, DWORD dwCrcFlag, YskConnRecord& rec,
                            DWORD* pdwMsgSeq) {
    if (rec.nClosing.load() > 0 || m_socket.load() == INVALID_SOCKET || !IsConnected()) {
        return FALSE;
    }
    CEventLock sending(rec.sendLock, m_stop, INFINITE);
    if (!sending.Held()) {
        return FALSE;
    }
    const DWORD dwSeq = ++rec.dwMsgSeq;
    if (bNeedReply) {
        // Awaited before the first piece leaves, so a quick reply finds it.
        CCsGuard slot(rec.csReplySlot);
        SetAwaitedReply(dwSeq, rec);
        // The old body, the flag and the event are cleared together, so a late reply to an earlier
        // request cannot be taken for the answer to this one.
        FreeMessageBody(&rec.reply);
        rec.bReplyStored = FALSE;
        rec.replyEvent.ResetEvent();
    }
    if (pdwMsgSeq != nullptr) *pdwMsgSeq = dwSeq;
    return SendFrames(pieces, YSK_PIECE_MESSAGE, dwSeq, bNeedReply, dwCrcFlag, rec);
}

// The caller must hold the send lock. With three pieces and dwPieceSeq at 10, the frames carry
// piece numbers 11, 12, 13, indexes 1, 2, 3 and last flags 0, 0, 1. An empty piece list fails at
// the first NextPiece.
BOOL CYskSocket::SendFrames(const CByteBuffer& pieces, DWORD dwType, DWORD dwSeq, BOOL bNeedReply,
                            DWORD dwCrcFlag, YskConnRecord& rec) {
    DWORD nOffset = 0;
    DWORD nIndex = 0;
    BOOL bLast = FALSE;
    while (!bLast) {
        const BYTE* pPiece = nullptr;
        DWORD nPiece = 0;
        if (!NextPiece(pieces, &nOffset, &pPiece, &nPiece, &bLast)) {
            return FALSE;
        }
        YskPieceEnvelope env = {};
        env.dwType = dwType;
        env.dwPieceSeq = ++rec.dwPieceSeq;
        env.dwMsgSeq = dwSeq;
        env.dwPieceIndex = ++nIndex;
        env.dwLastPiece = bLast ? 1 : 0;
        env.dwNeedReply = bNeedReply ? 1 : 0;
        if (!SendFrame(pPiece, nPiece, env, dwCrcFlag)) {
            return FALSE;
        }
    }
    return TRUE;
}

// Message number 0 is refused because messages are numbered from 1. Flags of 0 select the
// connection's own cipher and zlib settings. Encoding is done before the send lock is taken, so it
// does not hold up other senders.
BOOL CYskSocket::SendReply(DWORD dwMsgSeq, const YskMessage& msg, DWORD dwCipherFlags, DWORD dwZlibFlags,
                           DWORD dwCrcFlag) {
    CInFlight inFlight(*this);
    std::shared_ptr<YskConnRecord> pRec = FirstRecord(nullptr);
    if (dwMsgSeq == 0 || !pRec || pRec->nClosing.load() > 0 || m_socket.load() == INVALID_SOCKET ||
        !IsConnected()) {
        return FALSE;
    }
    CByteBuffer pieces;
    if (!EncodeMessage(msg, m_pKey, m_nKeyBits, dwCipherFlags != 0 ? dwCipherFlags : m_dwCipherFlags,
                       dwZlibFlags != 0 ? dwZlibFlags : m_dwZlibFlags, m_nPieceLimit, pieces)) {
        return FALSE;
    }
    CEventLock sending(pRec->sendLock, m_stop, INFINITE);
    if (!sending.Held()) {
        return FALSE;
    }
    // A reply takes the next piece numbers but carries the request's message number.
    return SendFrames(pieces, YSK_PIECE_REPLY, dwMsgSeq, FALSE, dwCrcFlag, *pRec);
}

// Sends a message and, when info.dwNeedReply is set, blocks for its reply. dwTimeoutMs applies
// separately to getting the turn and to the reply: with 5000 a call may wait nearly 10 seconds,
// plus the sending itself.
BOOL CYskSocket::SendRequest(const YskConnInfo& info, const YskMessage& msg, YskMessage* pReply,
                             BOOL* pbTimedOut, DWORD dwTimeoutMs, DWORD dwCipherFlags, DWORD dwZlibFlags,
                             DWORD dwCrcFlag, const char* pszHost, WORD wPort) {
    CInFlight inFlight(*this);
    if (pbTimedOut != nullptr) *pbTimedOut = FALSE;
    // Overwritten without freeing, so the caller must have released any earlier body. It also
    // gives the caller an empty reply on every failure.
    if (pReply != nullptr) *pReply = YskMessage{};
    std::shared_ptr<YskConnRecord> pRec = FindRecord(pszHost, wPort, nullptr);
    // A host and port without a record fall back to the first one instead of failing.
    if (!pRec) {
        pRec = FirstRecord(nullptr);
    }
    if (!pRec || pRec->nClosing.load() > 0) {
        return FALSE;
    }
    CByteBuffer pieces;
    if (!EncodeMessage(msg, m_pKey, m_nKeyBits, dwCipherFlags != 0 ? dwCipherFlags : m_dwCipherFlags,
                       dwZlibFlags != 0 ? dwZlibFlags : m_dwZlibFlags, m_nPieceLimit, pieces)) {
        return FALSE;
    }
    const BOOL bWait = info.dwNeedReply != 0 ? TRUE : FALSE;
    if (!bWait) {
        return SendPieces(pieces, FALSE, dwCrcFlag, *pRec, nullptr);
    }
    // One request at a time waits on a record: it owns the awaited number and the slot.
    CEventLock waiting(pRec->requestLock, m_stop, dwTimeoutMs);
    // A stop is reported as a time-out as well, here and in the wait for the reply.
    if (!waiting.Held()) {
        if (pbTimedOut != nullptr) *pbTimedOut = TRUE;
        return FALSE;
    }
    DWORD dwSeq = 0;
    if (!SendPieces(pieces, TRUE, dwCrcFlag, *pRec, &dwSeq)) {
        return FALSE;
    }
    CEvent* events[2] = {&m_stop, &pRec->replyEvent};
    // After a time-out the number stays awaited, so a late reply is still put into the slot; the
    // next request frees it in SendPieces.
    if (PlatWaitForEvents(events, 2, dwTimeoutMs) != WAIT_OBJECT_0 + 1) {
        if (pbTimedOut != nullptr) *pbTimedOut = TRUE;
        return FALSE;
    }
    CCsGuard slot(pRec->csReplySlot);
    if (!pRec->bReplyStored) {
        if (pbTimedOut != nullptr) *pbTimedOut = TRUE;
        return FALSE;
    }
    if (pReply != nullptr) {
        *pReply = pRec->reply;  // the body passes to the caller
    } else {
        FreeMessageBody(&pRec->reply);
    }
    // The body now has one owner, the caller. Without clearing the slot, the next request would
    // free the same block again.
    pRec->reply = YskMessage{};
    pRec->bReplyStored = FALSE;
    return TRUE;
}

void CYskSocket::SetAwaitedReply(DWORD dwSeq, YskConnRecord& rec) {
    rec.assembler.SetAwaitedReply(dwSeq);
}

void CYskSocket::GetAwaitedReply(DWORD* pdwSeq, DWORD* pdwLast, YskConnRecord& rec) {
    rec.assembler.GetAwaitedReply(pdwSeq, pdwLast);
}

int CYskSocket::SplitPieces(CByteBuffer& source, CByteBuffer& pieces, DWORD nLimit) {
    // The leading :: selects the free function; without it the member would call itself without
    // end.
    return ::SplitPieces(source, pieces, nLimit);
}

int CYskSocket::JoinPieces(CByteBuffer& source, CByteBuffer& stream, DWORD nLimit) {
    return ::SplitPackets(source, stream, nLimit);
}
