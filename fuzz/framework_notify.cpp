// The framework's notification handlers over untrusted bodies. The first two
// bytes pick the code from the framework's set; the rest is the body. The view
// and the side panels read every fixed field and text their notices carry
// (ASan sees a read past a copy); after each call the seats stay in range,
// the seated count within the seat count, the ranking within its capacity, and
// a refused body leaves every record as it was.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/app/GameClientApp.h"
#include "framework/app/GameFrame.h"
#include "framework/app/MainGame.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/ServerNotifyHandler.h"

namespace {

const DWORD kCodes[] = {60031,  201200, 201210, 201212, 201213, 210530, 211000, 211010, 211011, 211020,
                        211025, 211028, 211030, 211110, 211120, 211130, 211132, 211134, 211136, 211137,
                        211138, 211150, 211170, 211190, 211191, 211199, 211200, 211201, 211202, 211203,
                        211204, 211205, 211206, 211210, 211220, 211230, 211241, 211242, 211243, 211400,
                        211410, 211430, 211440, 211510, 211600, 211601, 211700, 211800, 211900, 211910,
                        211920, 211930, 211931, 214100, 214101, 214102, 214103, 214110};

// Reads what the panels read of a body notice: 512 bytes of fields and a
// terminated text after them.
volatile size_t g_nSink = 0;
void ReadCopy(const MsgRecord* p) {
    if (p->message == NM_MATCH_SIGNUP_COUNT || p->message == NM_CHAT_SYSTEM_TEXT || p->param1 == 0) return;
    const BYTE* b = reinterpret_cast<const BYTE*>(p->param1);
    size_t sum = 0;
    for (size_t i = 0; i < 512; ++i) sum += b[i];
    sum += std::strlen(reinterpret_cast<const char*>(b + 8));
    g_nSink = sum;
}

class CReadingView : public CMainGame {
public:
    DWORD OnMessage(MsgRecord* p) override {
        ReadCopy(p);
        return 1;
    }
};

class CReadingPanels : public Scene {
public:
    DWORD OnMessage(MsgRecord* p) override {
        ReadCopy(p);
        // The advert address is a block the side panels own and free.
        if (p->message == NM_ADVERT_NAVIGATE) std::free(reinterpret_cast<void*>(p->param1));
        return 1;
    }
};

// The frame outside an engine: what the handler hands it is only taken (the
// frame's own readers have their own targets).
class CQuietFrame : public CGameFrame {
public:
    void ShowMessageBox(const char*, const MsgRecord*, const MsgRecord*, int, int, const char*) override {}
    void ShowConfirmBox(const char*, int, int, const char*) override {}
    void ShowMessageBoxEx(const char*, const char*, BOOL, int, int, const char*, const char*,
                          const char*) override {}
    DWORD PlaySound(const char*, int, const MsgRecord*) override { return 0; }
    void ShowExitRequest(const BYTE*, DWORD) override {}
    void ForwardNotice14(uintptr_t) override {}
    void ForwardNotice16(uintptr_t) override {}
    void ForwardNotice17(uintptr_t) override {}
    void ForwardNotice18(uintptr_t) override {}
    void ForwardNotice20(uintptr_t) override {}
    void ForwardNotice21(uintptr_t) override {}
    void ForwardNotice62(uintptr_t) override {}
    void ForwardNotice104(uintptr_t) override {}
    void OnMatchTable() override {}
    void QueueMatchEnd(const BYTE*, DWORD) override {}
    void QueueMatchResult(const BYTE*, DWORD) override {}
    void OnMatchBegin(const BYTE*, DWORD) override {}
    void ShowRestTables(const BYTE*, DWORD) override {}
    void ShowMatchPlayerDetailHeld(const BYTE*, DWORD) override {}
    void ShowSystemBoard(const char*, COLORREF, int) override {}
    void ShowSystemCancelled() override {}
    void OnSignUpSucceeded() override {}
    void OnWithdrawn() override {}
    void RefreshShownUser() override {}
};

class CFuzzApp : public CGameClientApp {
public:
    CFuzzApp() : CGameClientApp("mjfuzz", 21670, 2, 1) {
        frame.SetMainGame(&view);
        frame.SetSubSystem(&panels);
        handler.SetApp(this);
    }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return &frame; }
    void Reset() {
        for (PlayerRecord& r : m_aSeat) r.Clear();
        for (PlayerRecord& r : m_aRoomUser) r.Clear();
        m_dwMyUserId = 1001;
        m_nMySeat = 0;
        for (int i = 0; i < 2; ++i) {
            m_aSeat[i].SetWord<PlayerRecord::kOffUserId>(1001 + static_cast<DWORD>(i));
            m_aSeat[i].SetInt<PlayerRecord::kOffSeat>(i);
            m_aSeat[i].SetInt<PlayerRecord::kOffTableNo>(5);
        }
        m_nSeatedCount = 2;
        m_bHasMatchTable = FALSE;
    }
    std::vector<BYTE> State() {
        std::vector<BYTE> s;
        for (const PlayerRecord& r : m_aSeat) s.insert(s.end(), r.Data(), r.Data() + PlayerRecord::kSize);
        for (const PlayerRecord& r : m_aRoomUser) s.insert(s.end(), r.Data(), r.Data() + PlayerRecord::kSize);
        for (const MatchPlayerRecord& r : m_aMatchPlayer)
            s.insert(s.end(), r.Data(), r.Data() + MatchPlayerRecord::kSize);
        for (int n : {m_nMySeat, m_nTableNo, m_nSeatedCount, static_cast<int>(m_bHasMatchTable),
                      static_cast<int>(m_Ranking.rows.size())})
            s.insert(s.end(), reinterpret_cast<BYTE*>(&n), reinterpret_cast<BYTE*>(&n) + 4);
        return s;
    }
    void CheckInvariants() {
        if (m_nSeatedCount < 0 || m_nSeatedCount > GetSeatCount()) abort();
        if (m_Ranking.rows.size() > MatchRanking::kMaxRows) abort();
        for (const PlayerRecord& r : m_aSeat)
            if (r.GetUserId() != 0 && (r.GetSeat() < 0 || r.GetSeat() >= kSeatRecords)) abort();
        if (m_nMySeat < -1 || m_nMySeat >= kSeatRecords) abort();
    }

    CQuietFrame frame;
    CReadingView view;
    CReadingPanels panels;
    CServerNotifyHandler handler;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static bool bInit = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return true;
    }();
    (void)bInit;
    static std::unique_ptr<CFuzzApp> pApp = std::make_unique<CFuzzApp>();
    CFuzzApp& app = *pApp;
    app.Reset();
    const DWORD dwCode =
        kCodes[(static_cast<size_t>(data[0]) << 8 | data[1]) % (sizeof kCodes / sizeof kCodes[0])];
    // The body in a buffer of its own length, so a read past it is seen.
    std::vector<BYTE> body(data + 2, data + size);
    const std::vector<BYTE> before = app.State();
    const int nResult = app.handler.DispatchNotify(dwCode, body.empty() ? nullptr : body.data(),
                                                   static_cast<DWORD>(body.size()));
    if (nResult == 0 && app.State() != before) abort();
    app.CheckInvariants();
    return 0;
}
