// The notification tests' fixture: an application whose frame, view and side
// panels write every effect into one trace ("chat ...", "confirm ...",
// "frame ...", "view <id>", "panels <id>"), body copies kept per notice, and a
// snapshot of every record a handler may change.
#pragma once

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/app/GameCommThread.h"
#include "framework/app/GameQuitWords.h"
#include "framework/app/MainGame.h"

#include "framework/app/GameFrame.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/ServerNotifyHandler.h"
#include "net/ByteBuffer.h"
#include "testsupport/FrameworkRecorders.h"

namespace notifytest {

// Notices whose p1 is a body copy (the rest carry a value or a record).
inline bool IsBodyNotice(DWORD id) {
    // An id listed here makes Trace::Notice read kCopyRead bytes through param1. Add one only if
    // its payload is a block at least that long; an id that carries a plain value would be read as
    // an address.
    switch (id) {
        case NM_SYSTEM_MESSAGE:
        case NM_USER_CHAT:
        case NM_CHAT_RECORD:
        case NM_ADVERT_NAVIGATE:
        case NM_AMULET_NOTICE:
        case NM_SERVER_NOTICE63:
        case NM_SERVER_NOTICE64:
        case NM_SERVER_NOTICE65:
        case NM_LOTTERY_STATUS:
        case NM_LOTTERY_STATUS_EX:
        case NM_LOTTERY_RESULT:
        case NM_LOTTERY_BROADCAST:
        case NM_TASK_REWARD_FAILED:
        case NM_MATCH_CLOCK_STOP:
            return true;
        default:
            return false;
    }
}

// What every receiver of a body notice may read: the padded copy's least length.
constexpr size_t kCopyRead = 513;

// View, panels and frame append to the same lines, so a test can check the order of effects
// between them as well as the effects themselves. A second notice with the same id replaces the
// first one's bytes in copies, while both keep their line.
struct Trace {
    std::vector<std::string> lines;
    std::map<DWORD, std::vector<BYTE>> copies;  // first kCopyRead bytes of the last copy per notice

    void Notice(const char* who, MsgRecord* p) {
        std::string s = std::string(who) + " " + std::to_string(p->message);
        // The chat line leaves out who and the id, so it reads the same whichever receiver got the
        // text.
        if (p->message == NM_CHAT_SYSTEM_TEXT) {
            lines.push_back(std::string("chat ") + reinterpret_cast<const char*>(p->param1));
            return;
        }
        if (p->message == NM_NOTIFY_TEXT) {
            lines.push_back(s + ": " + reinterpret_cast<const char*>(p->param1));
            return;
        }
        if (IsBodyNotice(p->message)) {
            // The bytes are copied because the block may be freed as soon as the receiver returns.
            // The length is fixed at 513, so a shorter payload would be read past its end.
            const BYTE* b = reinterpret_cast<const BYTE*>(p->param1);
            copies[p->message].assign(b, b + kCopyRead);
        } else if (p->param1 != 0) {
            // Only plain values are printed, and zero is left out. Body notices add nothing here,
            // since an address would differ from run to run.
            s += " p1=" + std::to_string(p->param1);
        }
        lines.push_back(s);
    }
};

class CTraceView : public CMainGame {
public:
    // Only a reference is kept, so the trace must outlive the view. The same holds for the panels
    // and the frame.
    explicit CTraceView(Trace& t) : m_t(t) {}
    DWORD OnMessage(MsgRecord* p) override {
        m_t.Notice("view", p);
        return 1;
    }

private:
    Trace& m_t;
};

class CTracePanels : public Scene {
public:
    explicit CTracePanels(Trace& t) : m_t(t) {}
    DWORD OnMessage(MsgRecord* p) override {
        // Recording comes before the free below, because Notice reads the advert block through the
        // same pointer.
        m_t.Notice("panels", p);
        // The advert address is the container's to free, as the side panels do.
        if (p->message == NM_ADVERT_NAVIGATE) std::free(reinterpret_cast<void*>(p->param1));
        return 1;
    }

private:
    Trace& m_t;
};

class CTraceFrame : public CGameFrame {
public:
    explicit CTraceFrame(Trace& t) : m_t(t) {}
    void Add(const std::string& s) { m_t.lines.push_back("frame " + s); }
    static std::string N(DWORD n) { return std::to_string(n); }

    void ShowMessageBox(const char* pszText, const MsgRecord* pOk, const MsgRecord*, int nSeconds, int nStyle,
                        const char* pszPicture) override {
        // A null picture prints as nothing and a missing OK notice as "-", so five seconds, style
        // 0 and neither of them gives "message 5,0,,-: text". The second record is not traced. The
        // text is joined without a null check and must not be null.
        m_t.lines.push_back("message " + std::to_string(nSeconds) + "," + std::to_string(nStyle) + "," +
                            (pszPicture ? pszPicture : "") + "," +
                            (pOk ? std::to_string(pOk->message) : "-") + ": " + pszText);
    }
    void ShowConfirmBox(const char* pszText, int nSeconds, int nStyle, const char* pszPicture) override {
        m_t.lines.push_back("confirm " + std::to_string(nSeconds) + "," + std::to_string(nStyle) + "," +
                            (pszPicture ? pszPicture : "") + ": " + pszText);
    }
    void ShowMessageBoxEx(const char* pszText, const char* pszUrl, BOOL bSign, int nSeconds, int nStyle,
                          const char* pszPicture, const char* pszOk, const char* pszCancel) override {
        // Only the picture may be null here. The address and both button texts go straight into
        // the string and must be real strings.
        m_t.lines.push_back("ex " + std::string(pszUrl) + "," + std::to_string(bSign) + "," +
                            std::to_string(nSeconds) + "," + std::to_string(nStyle) + "," +
                            (pszPicture ? pszPicture : "") + "," + pszOk + "," + pszCancel + ": " + pszText);
    }
    DWORD PlaySound(const char* pszName, int nPlays, const MsgRecord* pEnd) override {
        // The end notice itself is not written, only " end" to show that one was given.
        Add(std::string("sound ") + pszName + " " + std::to_string(nPlays) + (pEnd ? " end" : ""));
        return 1;
    }
    // Handlers that pass a body are traced by its length alone; a test that cares about the bytes
    // has to look elsewhere.
    void ShowExitRequest(const BYTE*, DWORD n) override { Add("ShowExitRequest " + N(n)); }
    // The value is taken as the address of a PlayerRecord and traced by its user id, so it must
    // point to a whole record while the call lasts.
    void ForwardNotice14(uintptr_t p) override { Add("ForwardNotice14 " + Uid(p)); }
    void ForwardNotice16(uintptr_t p) override { Add("ForwardNotice16 " + Uid(p)); }
    void ForwardNotice17(uintptr_t p) override { Add("ForwardNotice17 " + Uid(p)); }
    void ForwardNotice18(uintptr_t) override { Add("ForwardNotice18"); }
    void ForwardNotice20(uintptr_t) override { Add("ForwardNotice20"); }
    // The record's silver held and base silver.
    void ForwardNotice21(uintptr_t p) override {
        // The record must hold at least 24 bytes, as the second number is read from offset 20.
        const auto* pRecord = reinterpret_cast<const BYTE*>(p);
        Add("ForwardNotice21 " + N(MJ_ReadU32(pRecord + 16)) + " base " + N(MJ_ReadU32(pRecord + 20)));
    }
    void ForwardNotice62(uintptr_t) override { Add("ForwardNotice62"); }
    void ForwardNotice104(uintptr_t) override { Add("ForwardNotice104"); }
    void OnMatchTable() override { Add("OnMatchTable"); }
    void QueueMatchEnd(const BYTE*, DWORD n) override { Add("QueueMatchEnd " + N(n)); }
    void QueueMatchResult(const BYTE*, DWORD n) override { Add("QueueMatchResult " + N(n)); }
    void OnMatchBegin(const BYTE*, DWORD n) override { Add("OnMatchBegin " + N(n)); }
    void ShowRestTables(const BYTE*, DWORD n) override { Add("ShowRestTables " + N(n)); }
    void ShowMatchPlayerDetailHeld(const BYTE*, DWORD n) override {
        Add("ShowMatchPlayerDetailHeld " + N(n));
    }
    void ShowSystemBoard(const char* pszText, COLORREF c, int n) override {
        // The colour is written as a decimal number, so 0x0000FF appears as 255.
        Add("ShowSystemBoard " + N(c) + " " + std::to_string(n) + ": " + pszText);
    }
    void ShowSystemCancelled() override { Add("ShowSystemCancelled"); }
    void OnSignUpSucceeded() override { Add("OnSignUpSucceeded"); }
    void OnWithdrawn() override { Add("OnWithdrawn"); }
    // Left empty on purpose of the trace: a refresh of the shown user adds no line, so expected
    // traces need not list it.
    void RefreshShownUser() override {}

private:
    static std::string Uid(uintptr_t p) {
        return std::to_string(reinterpret_cast<const PlayerRecord*>(p)->GetUserId());
    }
    Trace& m_t;
};

// The application: me (1001) at seat 0, "乙<b>" (1002) at seat 1 of table 5,
// game 31, four seats.
class CNotifyApp : public mjtest::CTestFrameApp {
public:
    CNotifyApp() : view(trace), panels(trace), traceFrame(trace) {
        // The frame gets the addresses of sibling members, so notices sent on to the main game or
        // the side panels end in the same trace.
        traceFrame.SetMainGame(&view);
        traceFrame.SetSubSystem(&panels);
        handler.SetApp(this);
        PutMyUser(1001, 0);
        PutGameId(31);
        // Both records carry table 5, but m_nTableNo is not set here; a test that needs it calls
        // PutTable.
        PutSeat(0, 1001, "甲").SetInt<PlayerRecord::kOffTableNo>(5);
        PutSeat(1, 1002, "乙<b>").SetInt<PlayerRecord::kOffTableNo>(5);
        SetSeatedCount(2);
    }
    CGameFrame* GetGameFrame() override { return &traceFrame; }
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    void PutTable(int nTableNo) { m_nTableNo = nTableNo; }

    // Every record and flag a handler may change, as bytes.
    std::string Snapshot() {
        // The result is raw bytes and is good only for comparing two snapshots. Equal strings
        // before and after a call show that the handler left these records and flags alone. State
        // added to the application or the handler is not covered until it is appended here.
        std::string s;
        auto add = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
        for (const PlayerRecord& r : m_aSeat) add(r.Data(), PlayerRecord::kSize);
        for (const PlayerRecord& r : m_aRoomUser) add(r.Data(), PlayerRecord::kSize);
        for (const MatchPlayerRecord& r : m_aMatchPlayer) add(r.Data(), MatchPlayerRecord::kSize);
        add(m_Table.Data(), TableInfo::kSize);
        add(m_MatchHeader.Data(), MatchTableHeader::kSize);
        // A row added or removed changes the length of the snapshot, so it shows even if the row
        // is all zeros.
        for (const MatchRankRow& r : m_Ranking.rows) add(r.Data(), MatchRankRow::kSize);
        const int flags[] = {m_nSeatedCount,
                             m_bHasMatchTable,
                             m_bRoundRunning,
                             m_nMySeat,
                             m_nTableNo,
                             handler.GetMatchPhase(),
                             static_cast<int>(GetGameData()->GetForceQuitTick())};
        add(flags, sizeof flags);
        s += handler.GetAdvertText().GetString();
        return s;
    }

    // Members are built in the order they are declared, so the trace must stay above the three
    // that take a reference to it. It is also destroyed after them.
    Trace trace;
    CTraceView view;
    CTracePanels panels;
    CTraceFrame traceFrame;
    CServerNotifyHandler handler;
};

// Little-endian words, padded with zeros to nBytes (when larger).
inline std::vector<BYTE> Words(std::initializer_list<DWORD> words, size_t nBytes = 0) {
    // The bytes are taken by shifting, so the order does not depend on the host: 0x01020304
    // becomes 04 03 02 01.
    std::vector<BYTE> b;
    for (DWORD w : words)
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(w >> (8 * i)));
    // The size only ever grows: two words with nBytes 6 stay 8 bytes long.
    if (b.size() < nBytes) b.resize(nBytes, 0);
    return b;
}

// The body comes by value and goes back as a new one, so calls can be nested. Put(Words({7}), 8,
// 1) gives 12 bytes: 7, a zero word filling the gap, then 1.
inline std::vector<BYTE> Put(std::vector<BYTE> b, size_t nAt, DWORD w) {
    if (b.size() < nAt + 4) b.resize(nAt + 4, 0);
    for (int i = 0; i < 4; ++i) b[nAt + i] = static_cast<BYTE>(w >> (8 * i));
    return b;
}

// The text (without its NUL) at nAt; the body ends with it.
inline std::vector<BYTE> Text(std::vector<BYTE> b, size_t nAt, const char* psz) {
    // This cuts as well as pads. With a 12-byte body, nAt 8 and "ab", the last four bytes go and
    // the result is 10 bytes long, ending in 'b' with no NUL after it.
    b.resize(nAt, 0);
    b.insert(b.end(), psz, psz + std::strlen(psz));
    return b;
}

// The text written over the body at nAt (the body grows when it must).
inline std::vector<BYTE> Str(std::vector<BYTE> b, size_t nAt, const char* psz) {
    const size_t n = std::strlen(psz);
    // Bytes behind the text are kept: "ab" at 2 in an 8-byte body changes bytes 2 and 3 only. No
    // NUL is written, so the text ends only where the body already has a zero or stops. Growing
    // comes first to keep the copy inside the vector.
    if (b.size() < nAt + n) b.resize(nAt + n, 0);
    std::memcpy(b.data() + nAt, psz, n);
    return b;
}

// The wait texts as the communication thread would get them, each with the
// number of requests the link had answered by then.
class CWaitTextRecorder : public CGameCommThread {
public:
    // The counter is held by reference and read at each call, so it must outlive the recorder. The
    // destructor clears the registered thread so that no later wait text reaches a dead object.
    explicit CWaitTextRecorder(const int& nRequests) : m_nRequests(nRequests) { MJ_SetCommThread(this); }
    ~CWaitTextRecorder() override { MJ_SetCommThread(nullptr); }
    void PostWaitText(const char* pszText, int nSeconds) override {
        // After two requests, "text" with 30 seconds is kept as "2 text 30". A null text becomes
        // "(hide)", and zero seconds leave the last number off.
        texts.push_back(std::to_string(m_nRequests) + " " + (pszText ? pszText : "(hide)") +
                        (nSeconds ? " " + std::to_string(nSeconds) : ""));
    }
    std::vector<std::string> texts;

private:
    const int& m_nRequests;
};

}  // namespace notifytest
