// The push port of the stand-in server, for tests only: a listener on
// 127.0.0.1 whose text lines make the server send any notification to a
// user's link, well formed or not, drop or close a link, or run a file of
// such lines. Off unless the settings name a port.
//
//   push <user id> <code> [<hex body>]  the notification (no body: an empty one)
//   drop <user id>                      the server drops the link as it drops a misbehaving client
//   close <user id>                     the connection is shut under the link, as when a client vanishes
//   state <user id>                     the table state (211160) of the user's seat, now
//   table <table> <step>                a table script step (see TableScript.h), e.g.
//                                       "table 0 seat 2 peng" or "table 0 at 40 drop 1"
//   welfare <id>                        the activity id (400002) to every seated player, 0 included
//   welfare-config <key>=<value>        changes the activity (id, begin, end, status, daily_num,
//                                       welfare_line, send_line, daily_max; a signed time counts
//                                       from the server's start)
//   clock <seconds>                     the server's clock (seconds since 1970) from now on
//   share                               the share texts (19840343) to every seated player
//   script <file>                       the lines of a file in order ('#' comments and blank lines
//                                       skipped; no script inside a script)
//
// Every line is answered "ok" or "error: <why>" and logged (a body by its length).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Sync.h"
#include "platform/net/Socket.h"
#include "tools/server/TableScript.h"

enum PushVerb : int {
    PUSH_NOTIFY,
    PUSH_DROP,
    PUSH_CLOSE,
    PUSH_SCRIPT,
    PUSH_STATE,
    PUSH_TABLE,
    PUSH_WELFARE,
    PUSH_WELFARE_CONFIG,
    PUSH_CLOCK,
    PUSH_SHARE,
};

struct CPushCommand {
    int nVerb = PUSH_NOTIFY;
    DWORD dwUser = 0;
    DWORD dwCode = 0;
    std::vector<BYTE> body;
    std::string strFile;     // PUSH_SCRIPT
    std::string strSetting;  // PUSH_WELFARE_CONFIG: key=value
    int nTable = 0;          // PUSH_TABLE
    CScriptStep step;        // PUSH_TABLE
    int32_t nValue = 0;      // PUSH_WELFARE: the activity id
    int64_t tClock = 0;      // PUSH_CLOCK
};

constexpr size_t PUSH_MAX_BODY = 256u * 1024u;
constexpr size_t PUSH_MAX_LINE = 2 * PUSH_MAX_BODY + 256;
constexpr size_t PUSH_MAX_SCRIPT = 8u << 20;

// One line (without its line end); FALSE with the reason. *pOut is set only on success.
BOOL SrvParsePushLine(const char* pLine, size_t nLength, CPushCommand* pOut, std::string* pError);

// A parsed line on its way to the server thread and back with its answer.
struct CPushJob {
    CPushCommand cmd;
    std::string strAnswer;
    CEvent done{FALSE, TRUE};
};

// The listener and its thread. Each parsed line goes to the server thread as
// nMessage with lParam a heap std::shared_ptr<CPushJob>* that the receiver
// deletes after it set the answer and the job's event.
class CPushPort {
public:
    CPushPort() = default;
    ~CPushPort();
    CPushPort(const CPushPort&) = delete;
    CPushPort& operator=(const CPushPort&) = delete;

    // Listens on 127.0.0.1 (port 0: any free one). FALSE when it cannot.
    BOOL Open(WORD wPort);
    WORD GetPort() const { return m_wPort; }
    BOOL Start(DWORD dwServerThread, UINT nMessage);
    void Stop();

private:
    static DWORD ThreadProc(void* pArg);
    DWORD Main();
    void Serve(SOCKET s);
    std::string Handle(const std::string& line);

    SOCKET m_listener = INVALID_SOCKET;
    WORD m_wPort = 0;
    DWORD m_dwServerThread = 0;
    UINT m_nMessage = 0;
    HANDLE m_hThread = nullptr;
    CEvent m_stop{FALSE, TRUE};
};
