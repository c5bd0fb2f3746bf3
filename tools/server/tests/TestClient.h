// A small client for the server tests, on the project's own socket library:
// it connects with the greeting, sends requests (a waiting one blocks, as
// the game client's do) and takes the server's notifications from its
// thread's queue. Several clients may live on one thread: each notice goes
// to the client whose connection it came from.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "net/YskSocket.h"
#include "tools/server/tests/PlayerModel.h"

struct CTestNotice {
    DWORD dwCode = 0;
    std::vector<BYTE> body;
    BOOL bLibrary = FALSE;  // the library's own notice: 1 closed, 2 broken
};

struct CTestReply {
    BOOL bOk = FALSE;
    BOOL bTimedOut = FALSE;
    DWORD dwCode = 0;
    std::vector<BYTE> body;
};

class CTestClient {
public:
    // pKey: the link's key row, kept by the caller. The greeting without its NUL.
    CTestClient(const BYTE* pKey, const char* pszGreeting);
    ~CTestClient();
    CTestClient(const CTestClient&) = delete;
    CTestClient& operator=(const CTestClient&) = delete;

    bool Connect(WORD wPort);
    void Close();
    CTestReply Request(DWORD dwCode, const std::vector<BYTE>& body, BOOL bWait, DWORD dwTimeoutMs = 5000);
    // Its next notice, waiting up to dwMs.
    bool WaitNotice(CTestNotice* pOut, DWORD dwMs);
    // Every notice it has taken, in order.
    const std::vector<CTestNotice>& Received() const { return m_received; }
    CYskSocket& Socket() { return m_sock; }

    // Moves what the thread's queue holds to the clients, waiting up to dwMs
    // for the first message. False when nothing came.
    static bool Pump(DWORD dwMs);
    // Another connection of this thread (the client's own server link) whose
    // notices Pump keeps in a queue of the caller's; Unlisten before it goes.
    static void Listen(DWORD dwTag, std::deque<CTestNotice>* pQueue);
    static void Unlisten(DWORD dwTag);

private:
    CYskSocket m_sock;
    std::string m_greeting;
    DWORD m_dwTag = 0;
    std::deque<CTestNotice> m_notices;
    std::vector<CTestNotice> m_received;
};

// A model player on a test client.
struct CRemotePlayer {
    CTestClient* pClient;
    CPlayerModel* pModel;
    std::deque<CModelRequest> outbox;
    std::vector<std::string> problems;
};

// Sends one request of the outbox (a waited one with its answer handled) or
// hands the model one notice; false when there was nothing to do.
bool StepPlayer(CRemotePlayer& p);
// Steps the players until done() answers true; false when nothing moved for dwIdleMs.
// The idle limit only catches a stalled table; it is long because the server's
// and the bots' threads can be starved for seconds on a loaded build machine.
bool PlayUntil(std::vector<CRemotePlayer*> players, const std::function<bool()>& done,
               DWORD dwIdleMs = 20000);
