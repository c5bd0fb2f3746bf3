// The message boxes' and the quit flow's tests: the frame of the game frame
// tests with a game view, an application whose seats, room and look-on flag
// the test sets, a server link that answers by a script and keeps every
// request's body, a sink object that records the records delivered to it,
// and a window that counts the WM_CLOSE the frame posts instead of closing.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/InputState.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/SysMsgBox.h"
#include "platform/base/WebLauncher.h"
#include "testsupport/GameFrameTestSupport.h"

namespace boxtest {

using frametest::FixtureImage;

struct SentRequest {
    DWORD dwCode = 0;
    std::vector<BYTE> body;
};

// Answers each code with its scripted result (0 when none) and keeps the bodies.
class CScriptLink : public CServerConnection {
public:
    CScriptLink() : CServerConnection(nullptr, 0, 0, 0) {}
    BOOL Request(CString& strError, DWORD dwCode, DWORD nLength, const void* pBody, DWORD* pdwResult,
                 std::vector<BYTE>*, BOOL) override {
        const BYTE* p = static_cast<const BYTE*>(pBody);
        sent.push_back({dwCode, std::vector<BYTE>(p, p + nLength)});
        if (failing.count(dwCode)) {
            strError = "请求发送失败。";
            return FALSE;
        }
        if (pdwResult != nullptr) *pdwResult = results.count(dwCode) ? results[dwCode] : 0;
        return TRUE;
    }
    std::vector<DWORD> Codes() const {
        std::vector<DWORD> v;
        for (const auto& s : sent) v.push_back(s.dwCode);
        return v;
    }
    std::vector<SentRequest> sent;
    std::map<DWORD, DWORD> results;
    std::map<DWORD, bool> failing;
};

class CBoxApp : public frametest::CTestApp {
public:
    CBoxApp() { link.SetApp(this); }
    CServerConnection* GetServerLink() override { return &link; }
    void AddChatSystemText(const char* pszText) override { chat.push_back(pszText); }
    void PutLookOn(BOOL b) { m_bLookOn = b; }
    void PutMyUser(DWORD dwUserId, int nSeat) {
        m_dwMyUserId = dwUserId;
        m_nMySeat = nSeat;
    }
    void PutRoom(DWORD dwOptions, DWORD dwTypeFlags) {
        m_Room.SetWord<RoomInfo::kOffOptions>(dwOptions);
        m_Room.SetWord<RoomInfo::kOffTypeFlags>(dwTypeFlags);
    }
    void PutSeat(int i, DWORD dwUserId, const char* pszName) {
        PlayerRecord& r = m_aSeat[i];
        r.SetWord<PlayerRecord::kOffUserId>(dwUserId);
        r.SetInt<PlayerRecord::kOffSeat>(i);
        r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(pszName);
    }
    CScriptLink link;
    std::vector<std::string> chat;
};

// Records what is delivered to it.
class CSink : public GameObject {
public:
    DWORD OnMessage(MsgRecord* p) override {
        seen.push_back(*p);
        return 1;
    }
    std::vector<MsgRecord> seen;
};

// Counts WM_CLOSE instead of closing.
class CCloseCountingWnd : public frametest::CTestFrameWnd {
public:
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_CLOSE) {
            ++closes;
            return 0;
        }
        return CTestFrameWnd::WindowProc(hWnd, uMsg, wParam, lParam);
    }
    int closes = 0;
};

// The frame with a game view, as the game's frame makes them.
class CBoxFrame : public CGameFrame {
public:
    void CreateChildren() override {
        pGame = new frametest::CRectGame();
        SetMainGame(pGame);
    }
    frametest::CRectGame* pGame = nullptr;
};

// The boxes' pictures: the buttons 64 x 24 (close 16 x 16), a 40 x 40
// picture of 3 frames; no skin, so the client area is the whole board.
inline const std::vector<FixtureImage>& BoxImages() {
    static const std::vector<FixtureImage> images = {
        {"系统信息框_确定", 64, 24, 4},
        {"系统信息框_取消", 64, 24, 4, 60},
        {"系统信息框_关闭", 16, 16, 4, 90},
        {"系统通知框_按钮", 70, 24, 4, 120},
        {"同意", 50, 22, 4, 150},
        {"拒绝", 50, 22, 4, 180},
        {"vtf疑问", 40, 40, 3, 200},
        {"系统通知框_头像背景", 36, 36, 1, 210},
        {"animation_autoplaying", 80, 30, 3, 220},
    };
    return images;
}

class BoxTest : public frametest::GameFrameTest {
protected:
    static constexpr DWORD kIdScan = 20000;

    // The application, a window of w x h and the frame as its scene.
    CBoxFrame* StartBoxes(const std::vector<std::string>& skip = {}, int w = 1024, int h = 768) {
        SetWorkArea(w, h);
        auto app = std::make_unique<CBoxApp>();
        m_pApp = app.get();
        m_app = std::move(app);
        m_app->SetGameName("测试麻将");
        auto wnd = std::make_unique<CCloseCountingWnd>();
        m_pWnd = wnd.get();
        m_wnd = std::move(wnd);
        const RECT rc{0, 0, w, h};
        if (!m_wnd->Create("frame", WS_POPUP | WS_VISIBLE, 0, rc, nullptr)) return nullptr;
        SetAppMainWindow(m_wnd->GetSafeHwnd());
        auto* frame = new CBoxFrame();
        m_app->pFrame = frame;
        m_wnd->InitEngine(frame, Resources(BoxImages(), skip));
        Run(20);
        m_pFrame = frame;
        m_pSink = new CSink();
        frame->AddObject(m_pSink);
        return frame;
    }

    // How many WM_CLOSE reached the window since the last call (the window stays).
    int TakeCloses() {
        Pump();
        const int n = m_pWnd->closes;
        m_pWnd->closes = 0;
        return n;
    }

    // The boxes of a kind the frame holds, oldest first.
    template <class T>
    std::vector<T*> Boxes() {
        // Ids are handed out in order from 1; a test makes far fewer objects.
        std::vector<T*> out;
        for (DWORD id = 1; id < kIdScan; ++id) {
            auto* p = dynamic_cast<T*>(m_pFrame->FindObjectById(id));
            if (p != nullptr && !p->IsAnswered()) out.push_back(p);
        }
        return out;
    }

    // A left click at a view point through the engine's input.
    void ClickAt(double x, double y) {
        HWND h = m_wnd->GetSafeHwnd();
        const LPARAM at = MAKELPARAM(static_cast<int>(x), static_cast<int>(y));
        SendMessage(h, WM_MOUSEMOVE, 0, at);
        Run(20);
        SendMessage(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
        Run(20);
        SendMessage(h, WM_LBUTTONUP, 0, at);
        Run(40);
    }

    MsgRecord ToSink(DWORD dwMessage, uintptr_t p1 = 0) const {
        return MsgRecord{m_pSink->GetId(), dwMessage, p1, 0};
    }

    CCloseCountingWnd* m_pWnd = nullptr;
    CBoxApp* m_pApp = nullptr;
    CGameFrame* m_pFrame = nullptr;
    CSink* m_pSink = nullptr;
};

}  // namespace boxtest
