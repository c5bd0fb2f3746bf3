// The game frame's tests: the frame as the scene of a real engine window
// under SDL's offscreen driver, on the fake clock, on a display table of our
// choosing; an application that hands the frame out and records what the
// frame sends to the hall and the server; fixture pictures made by hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineUtil.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PpsFormat.h"
#include "engine/objects/VantorelWnd.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "net/ServerConnection.h"
#include "platform/win/Cursor.h"
#include "platform/win/Display.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHost.h"
#include "testsupport/EngineWindowTest.h"

namespace frametest {

// Records the requests instead of sending them.
class CRecordingLink : public CServerConnection {
public:
    CRecordingLink() : CServerConnection(nullptr, 0, 0, 0) {}
    BOOL Request(CString&, DWORD dwCode, DWORD, const void*, DWORD*, std::vector<BYTE>*,
                 BOOL bWait) override {
        codes.push_back(dwCode);
        waits.push_back(bWait);
        return TRUE;
    }
    std::vector<DWORD> codes;
    std::vector<BOOL> waits;
};

class CTestApp : public CGameFrameApp {
public:
    CTestApp() : CGameFrameApp("pavu", 21670, 2, 1) { m_link.SetApp(this); }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return pFrame; }
    CServerConnection* GetServerLink() override { return &m_link; }
    int SendHallCommand(const char* pszText, int nCode) override {
        hall.push_back(std::to_string(nCode) + " " + pszText);
        return 1;
    }
    void SetGameName(const char* psz) { m_strGameName = psz; }
    void SetTitleColor(COLORREF c) { m_aColor[SKIN_TITLE_TEXT] = c; }
    void SetMatch(BOOL b) { m_bMatch = b; }
    void SetAwardBase(const char* psz) {
        BYTE block[MatchTextBlock::kSize] = {};
        std::memcpy(block + MatchTextBlock::kOffAwardUrlBase, psz, std::strlen(psz));
        m_MatchText.Read(block, sizeof(block));
    }

    CGameFrame* pFrame = nullptr;
    std::vector<std::string> hall;
    CRecordingLink m_link;
};

// The frame window's maximum as the game's frame window gives it: the
// restored size while the frame does not fill the work area.
class CTestFrameWnd : public CVantorelWnd {
public:
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
        if (uMsg == WM_GETMINMAXINFO && GetScene() != nullptr) {
            auto* pFrame = dynamic_cast<CGameFrame*>(GetScene());
            auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
            if (pFrame != nullptr && !pFrame->IsFillingWorkArea())
                pInfo->ptMaxSize = POINT{pFrame->GetRestoredWidth(), pFrame->GetRestoredHeight()};
        }
        return CVantorelWnd::WindowProc(hWnd, uMsg, wParam, lParam);
    }
};

// The pointer the frame reads while dragging; the rest is the window layer.
class CFakeCursorHost : public IWindowHost {
public:
    BOOL GetClipCursor(RECT* pRect) override { return ::GetClipCursor(pRect); }
    BOOL ClipCursor(const RECT* pRect) override { return ::ClipCursor(pRect); }
    BOOL ClientToScreen(HWND hWnd, POINT* pPoint) override { return ::ClientToScreen(hWnd, pPoint); }
    BOOL IsMainWindowIconic() override { return ::IsIconic(GetAppMainWindow()); }
    BOOL GetCursorPos(POINT* pPoint) override {
        *pPoint = cursor;
        return TRUE;
    }
    POINT cursor{0, 0};
};

// A game view that keeps the rectangles it was given.
class CRectGame : public CMainGame {
public:
    void OnLayout() override { ++layouts; }
    int layouts = 0;
};

class CRectPanels : public Scene {
public:
    void OnLayout() override { ++layouts; }
    int layouts = 0;
};

// w x h pixels per frame: an opaque pattern (0xAARRGGBB) that differs by
// frame and, through the tint, by picture.
inline DWORD FixturePixel(int x, int y, int f, int tint) {
    return 0xFF000000u | static_cast<DWORD>((x * 7 + f * 40) & 0xFF) << 16 |
           static_cast<DWORD>((y * 5 + tint) & 0xFF) << 8 | static_cast<DWORD>(0x30 + f * 50);
}

inline std::vector<BYTE> MakePps(int w, int h, int frames, int tint = 0) {
    std::vector<DWORD> px(static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(frames));
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[(static_cast<size_t>(f) * static_cast<size_t>(h) + static_cast<size_t>(y)) *
                       static_cast<size_t>(w) +
                   static_cast<size_t>(x)] = FixturePixel(x, y, f, tint);
    PictureData pic;
    pic.wWidth = static_cast<WORD>(w);
    pic.wHeight = static_cast<WORD>(h);
    pic.wFrameCount = static_cast<WORD>(frames);
    pic.dwFlags = PIC_ALPHA;
    pic.nFramesPerRow = 1;
    pic.pPixels = reinterpret_cast<BYTE*>(px.data());
    pic.dwPixelBytes = static_cast<DWORD>(px.size() * 4);
    std::vector<DWORD> delays(static_cast<size_t>(frames), 100);
    if (frames > 1) {
        pic.dwFlags |= PIC_DELAYS;
        pic.pDelays = delays.data();
    }
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, PPS_METHOD_BEST, &size);
    std::vector<BYTE> out(file, file + size);
    delete[] file;
    pic.pPixels = nullptr;
    pic.pDelays = nullptr;
    return out;
}

struct FixtureImage {
    const char* pszName;
    int w, h, frames;
    int tint = 0;
};

// The frame's pictures in small sizes (the skin's are larger; the rules are the same).
inline const std::vector<FixtureImage>& FrameImages() {
    static const std::vector<FixtureImage> images = {
        {"Frame_Top", 32, 28, 1},
        {"Frame_Bottom", 16, 4, 1},
        {"Frame_Left", 4, 16, 1},
        {"Frame_Right", 5, 16, 1},
        {"FramePatternLeft", 60, 28, 1},
        {"FramePatternRight", 60, 28, 1},
        {"FramePatternMiddle", 90, 20, 1},
        {"GameIcon", 18, 18, 1},
        {"btnFrameClose", 24, 20, 4},
        {"btnFrameFit", 24, 20, 4},
        {"btnFrameMax", 26, 20, 4},
        {"btnFrameMin", 24, 20, 4},
        {"btnSet2", 30, 20, 4},
        {"btnHelp2", 30, 20, 4},
        {"btnShop2", 30, 20, 4},
        {"TablePatten", 64, 48, 1},
        {"TableHalo", 64, 64, 1},
        {"TableCornerLT", 20, 20, 1},
        {"TableCornerRT", 20, 20, 1},
        {"TableCornerLB", 20, 20, 1},
        {"TableCornerRB", 20, 20, 1},
        {"左右分隔条_bg", 8, 32, 1},
        {"箭头右", 6, 40, 2},
        {"箭头左", 6, 40, 2, 100},
    };
    return images;
}

inline const std::vector<FixtureImage>& MatchImages() {
    static const std::vector<FixtureImage> images = {
        {"animation_WaitArrangeTable", 120, 40, 3},
        {"animation_WaitCaclRank", 100, 40, 3},
        {"animation_WaitFinal", 110, 40, 3},
        {"btn_signup", 90, 36, 4},
        {"btn_giveup", 90, 36, 4},
        {"word_waitmatchstart", 40, 42, 17},
        {"digit_waitmatchstart", 20, 42, 10},
        {"word_washturn", 40, 42, 6},
        {"word_resttable", 40, 42, 11},
    };
    return images;
}

class GameFrameTest : public mjtest::CEngineWindowTest {
protected:
    void SetUp() override {
        CEngineWindowTest::SetUp();
        SetWorkArea(1280, 1024);
    }
    // The whole tear-down: the frame keeps its window here, not in the base's list.
    void TearDown() override {
        SetWindowHost(nullptr);
        SetAppMainWindow(nullptr);
        m_wnd.reset();
        Pump();
        m_app.reset();
        PlatSetFakeDisplays(nullptr, 0);
        PlatForceCanPlaceWindows(-1);
        ResetProgramFolderForTests();
    }

    void SetWorkArea(int w, int h) {
        PlatDisplay d{RECT{0, 0, w, h}, RECT{0, 0, w, h}};
        PlatSetFakeDisplays(&d, 1);
    }

    // A resource module with the named fixture pictures, leaving out 'skip'.
    ResourceModule* Resources(const std::vector<FixtureImage>& images,
                              const std::vector<std::string>& skip = {}) {
        auto* res = new ResourceModule();
        for (const FixtureImage& img : images) {
            if (std::find(skip.begin(), skip.end(), img.pszName) != skip.end()) continue;
            m_files.push_back(MakePps(img.w, img.h, img.frames, img.tint));
            NameKey key;
            const std::string name = std::string(img.pszName) + ".pps";
            res->AddMemory(&key, name.c_str(), m_files.back().data(),
                           static_cast<DWORD>(m_files.back().size()));
        }
        return res;
    }

    // The application, the window as the work area's size (the program
    // starts filling it), and the frame as its scene.
    template <class F = CGameFrame>
    F* Start(ResourceModule* res, int w = 0, int h = 0, bool bMatch = false, int nMatchState = 0) {
        m_app = std::make_unique<CTestApp>();
        m_app->SetGameName("测试麻将");
        m_app->SetMatch(bMatch ? TRUE : FALSE);
        m_app->SetMatchState(nMatchState);
        RECT work{};
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        m_wnd = std::make_unique<CTestFrameWnd>();
        RECT rc{work.left, work.top, w ? work.left + w : work.right, h ? work.top + h : work.bottom};
        if (!m_wnd->Create("frame", WS_POPUP | WS_VISIBLE, 0, rc, nullptr)) return nullptr;
        SetAppMainWindow(m_wnd->GetSafeHwnd());
        F* frame = new F();
        m_app->pFrame = frame;
        m_wnd->InitEngine(frame, res);
        Run(20);
        return frame;
    }

    RECT WindowRect() {
        RECT r{};
        GetWindowRect(m_wnd->GetSafeHwnd(), &r);
        return r;
    }

    std::vector<std::vector<BYTE>> m_files;
    std::unique_ptr<CTestApp> m_app;
    std::unique_ptr<CTestFrameWnd> m_wnd;
};

}  // namespace frametest
