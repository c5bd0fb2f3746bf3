/*
 * Runs one screen area that two tabs share: a web page in a native window and a score table drawn
 * by the engine. OnCreate builds the page window and the tabs and normally opens on the scores;
 * Layout places the parts from the bar's current position and size. ShowScoreTab spends one of
 * m_nRotationsLeft and posts a delayed record, which OnMessage hands to OnRotateTimer to bring the
 * page forward. m_nCurrentTab (1 scores, 0 page) tells the timer and RestoreWebView whether to
 * act. An advert-only bar stops before the score objects are made, so their pointers are tested
 * before use.
 */
#include "framework/panels/AdvertBar.h"

#include <algorithm>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/core/InputState.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/GameFrameWnd.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/PlatformUtil.h"
#include "framework/panels/ListScroller.h"
#include "net/LinkSettings.h"
#include "platform/base/Profile.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "util/YskUtil.h"

namespace {

constexpr DWORD kTabBodyFlags = 4;
// The page shown when the client runs without a server.
constexpr const char* kOfflinePath = "/advert/offline.htm";

// Drops the fraction towards zero: 61.5 becomes 61 and -0.5 becomes 0.
long long TruncBar(double d) {
    return static_cast<long long>(d);
}

}  // namespace

CAdvertBar::~CAdvertBar() {
    // The page window goes before the engine object around it.
    m_webView.Destroy();
}

void CAdvertBar::OnCreate() {
    SetName(kAdvertBarName);
    CGameFrameApp* pApp = CGameFrameApp::GetApp();

    // The frame's window is the preferred parent and the application's main window the fallback.
    // With neither, no page window is made, and the methods that test GetHwnd skip it. The 10 by
    // 10 rectangle lasts until Layout moves the window.
    HWND hMain = nullptr;
    if (pApp != nullptr && pApp->GetMainFrameWnd() != nullptr) hMain = pApp->GetMainFrameWnd()->GetSafeHwnd();
    if (hMain == nullptr) hMain = GetAppMainWindow();
    if (hMain != nullptr) m_webView.CreateCtrl(hMain, kAdvertBarName, WS_CLIPCHILDREN, RECT{0, 0, 10, 10});
    m_webView.SetFilterEnabled(TRUE);
    m_webView.SetHostListFile(GetAdvertDomainFile());
    // The list's key is a setting of the link settings file.
    if (!MJ_HasHostListKey()) MJ_LoadHostListKey(CLinkSettings::DefaultPath());

    const DWORD id = GetId();
    // Makes a tab that sends the same record to this bar on a click and on mouse enter, so
    // hovering switches tabs too. A button that cannot be created is destroyed and null returned,
    // which is why both tab pointers are tested wherever they are used.
    auto makeTab = [this, id](const char* pszImage, DWORD message) -> Button* {
        ImageInfo image;
        GetImageInfo(&image, pszImage, 0);
        auto* pTab = new Button();
        AddObject(pTab);
        const MsgRecord click{id, message, 0, 0};
        if (!pTab->Create(&image, &click, 0, kTabBodyFlags)) {
            DestroyObject(pTab, FALSE);
            return nullptr;
        }
        pTab->BindEvent(EM_MOUSE_ENTER, id, message, 0, 0);
        pTab->Show();
        return pTab;
    };
    m_pAdvertTab = makeTab("btnAdvertTab", EM_ADVERT_TAB);
    if (m_pAdvertTab != nullptr) m_pAdvertTab->SetDown(false);

    // A player placed by the room at random sees only the advert.
    if (pApp != nullptr && pApp->IsRandomSeat() && !pApp->IsLookOn()) {
        // With this flag both Show...Tab methods return at once. m_nCurrentTab stays 0, so
        // IsAdvertShown still holds while the advert tab is visible.
        m_bAdvertOnly = true;
        return;
    }
    const bool bSilver = pApp != nullptr && pApp->IsSilverRoom();
    m_pScoreTab = makeTab(bSilver ? "btnDepositTab" : "btnScoreTab", EM_SCORE_TAB);

    CreateScoreTable();

    if (pApp != nullptr) {
        const CString ini = pApp->GetAppIniPath();
        // Both values must be read before ShowScoreTab below, which already spends one rotation: a
        // count of 3 is 2 once the bar has opened.
        m_nRotateSeconds = static_cast<int>(GetPrivateProfileInt("GAMESET", "AdvertACSencond", 10, ini));
        m_nRotationsLeft = static_cast<int>(GetPrivateProfileInt("GAMESET", "AdvertACMaxCount", 3, ini));
    }
    ShowScoreTab();
}

DWORD CAdvertBar::OnMessage(MsgRecord* pRecord) {
    switch (pRecord->message) {
        case EM_SCROLL_POSITION:
            OnScrollPosition(reinterpret_cast<const double*>(pRecord->param1));
            break;
        case EM_SCROLL_FORWARD:
            ScrollForward();
            break;
        case EM_SCROLL_BACK:
            ScrollBack();
            break;
        case EM_ADVERT_TAB:
            ShowAdvertTab();
            break;
        case EM_SCORE_TAB:
            ShowScoreTab();
            break;
        case EM_ADVERT_ROTATE:
            OnRotateTimer();
            break;
        case EM_SCORE_PRESS:
            // Zero keeps ShowScoreTab from starting further countdowns. OnRotateTimer does not
            // read the count, so one already pending still runs.
            m_nRotationsLeft = 0;
            break;
        case NM_ADVERT_REFRESH:
            RefreshScores();
            break;
        default:
            break;
    }
    return Control::OnMessage(pRecord);
}

void CAdvertBar::LoadAdvert() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp == nullptr) return;
    CString url;
    if (pApp->IsOffline()) {
        const CWebSettings& web = pApp->GetWebSettings();
        url = web.MakeUrl(web.GetShopHost(), kOfflinePath);
    } else {
        url = pApp->GetAdvertWindowUrl();
    }
    // The address travelled in a 260-byte buffer: a longer one is refused, not cut.
    if (url.GetLength() > kMaxViewUrlLength) {
        WriteLog("advert bar: the advert address is longer than %d characters and is not opened",
                 kMaxViewUrlLength);
        return;
    }
    NavigateTo(url);
}

void CAdvertBar::ClickPageText(const char* pszText) {
    if (m_webView.GetHwnd() == nullptr) return;
    m_webView.ClickLinkByText(pszText);
}

void CAdvertBar::RefreshPage() {
    if (m_webView.GetHwnd() == nullptr) return;
    m_webView.Refresh(3);
}

void CAdvertBar::NavigateTo(const char* pszUrl) {
    m_webView.Navigate(pszUrl);
}

void CAdvertBar::Layout() {
    const int T = GetIntProperty(50007);
    const int R = GetIntProperty(50009);
    const int H = GetIntProperty(50008);
    const int S = GetIntProperty(50011);
    // Four seat rows with R = 20, H = 30 and S = 15 give a table of 110 and a page area of 125.
    const int tableHeight = SeatRows() * R + H;
    const int areaHeight = tableHeight + S;
    const double left = GetLeft(), top = GetTop();

    double x = left;
    for (Button* pTab : {m_pAdvertTab, m_pScoreTab}) {
        if (pTab == nullptr) continue;
        const double w = pTab->GetWidth(), h = pTab->GetHeight();
        // SetPos takes the centre, so subtracting h / 2 rests the tab's lower edge on the line top
        // + T, one unit lower when the table height is odd.
        pTab->SetPos(x + w / 2, top + T - h / 2 + (tableHeight % 2 != 0 ? 1 : 0));
        pTab->Refresh();
        // The next tab starts one unit further on, at a whole coordinate: from 0 with a width of
        // 60.5 it starts at 61.
        x = static_cast<double>(TruncBar(x + w + 1));
    }

    if (HWND h = m_webView.GetHwnd()) {
        MoveWindow(h, static_cast<int>(TruncBar(left)), static_cast<int>(TruncBar(top + T)),
                   static_cast<int>(TruncBar(GetWidth())), areaHeight, TRUE);
    }

    if (m_pScoreCanvas != nullptr && m_pScroller != nullptr) {
        m_pScoreCanvas->SetClipRect(
            RECT{static_cast<LONG>(TruncBar(left)), static_cast<LONG>(TruncBar(top + T)),
                 static_cast<LONG>(TruncBar(GetRight())), static_cast<LONG>(TruncBar(GetBottom()))});
        m_pScoreCanvas->SetPos(left + m_pScoreCanvas->GetWidth() / 2,
                               top + T + m_pScoreCanvas->GetHeight() / 2);
        m_pScoreCanvas->Refresh();
        const double sh = m_pScroller->GetHeight();
        m_pScroller->Resize(GetWidth(), sh);
        // The scroller hangs from the canvas's lower edge, so the canvas has to be placed first.
        m_pScroller->SetPos(left + GetWidth() / 2, m_pScoreCanvas->GetBottom() + sh / 2);
        m_pScroller->Refresh();
        // The bar's width may have changed, so the range is set again around the position the
        // scroller already has.
        SetScrollRange(m_pScroller->GetPosition());
        BuildScoreTable();
    }
}

void CAdvertBar::ShowScoreTab() {
    if (m_bAdvertOnly) return;
    if (m_pAdvertTab != nullptr) {
        m_pAdvertTab->Show();
        m_pAdvertTab->SetDown(false);
    }
    if (m_pScoreTab != nullptr) {
        m_pScoreTab->Show();
        m_pScoreTab->SetDown(true);
    }
    HideWebView();
    if (m_pScoreCanvas != nullptr) {
        m_pScoreCanvas->Show();
        m_pScoreCanvas->Refresh();
    }
    m_nCurrentTab = 1;
    // Each call spends one rotation while any remain. Once they are used up, the scores stay until
    // a tab is chosen.
    if (m_nRotationsLeft > 0) {
        --m_nRotationsLeft;
        ScheduleRotation();
    }
}

void CAdvertBar::ScheduleRotation() {
    const MsgRecord rotate{GetId(), EM_ADVERT_ROTATE, 0, 0};
    // The clamp comes before the unsigned conversion: a setting of -1 gives no delay instead of a
    // huge one, and 10 gives 10000 ms.
    AddDelayedEvent(static_cast<DWORD>(std::max(0, m_nRotateSeconds)) * 1000u, &rotate);
}

void CAdvertBar::ShowAdvertTab() {
    if (m_bAdvertOnly) return;
    if (m_pAdvertTab != nullptr) {
        m_pAdvertTab->Show();
        m_pAdvertTab->SetDown(true);
    }
    if (m_pScoreTab != nullptr) {
        m_pScoreTab->Show();
        m_pScoreTab->SetDown(false);
    }
    if (HWND h = m_webView.GetHwnd()) {
        ShowWindow(h, SW_SHOW);
        UpdateWindow(h);
    }
    if (m_pScoreCanvas != nullptr) {
        m_pScoreCanvas->Hide();
        m_pScoreCanvas->Refresh();
    }
    m_nCurrentTab = 0;
}

void CAdvertBar::OnRotateTimer() {
    // The player may have gone to the page while the countdown ran; the late record is then
    // dropped.
    if (m_nCurrentTab != 1) return;
    InputState state{};
    // The left and top edges count as inside, the right and bottom ones as outside. Without an
    // input state the pointer counts as elsewhere and the page is shown.
    const bool bOver = GetInputState(&state) != nullptr && state.x >= GetLeft() && state.x < GetRight() &&
                       state.y >= GetTop() && state.y < GetBottom();
    // The player is reading the table: try again an interval later.
    if (bOver)
        ScheduleRotation();
    else
        ShowAdvertTab();
}

BOOL CAdvertBar::IsAdvertShown() {
    return m_pAdvertTab != nullptr && m_pAdvertTab->IsVisible() && m_nCurrentTab == 0 ? TRUE : FALSE;
}

void CAdvertBar::HideWebView() {
    if (HWND h = m_webView.GetHwnd()) {
        ShowWindow(h, SW_HIDE);
        UpdateWindow(h);
    }
}

void CAdvertBar::RestoreWebView() {
    // HideWebView leaves m_nCurrentTab alone, so this test brings the page back only if it was the
    // chosen tab and not while the scores are up.
    if (!IsAdvertShown()) return;
    if (HWND h = m_webView.GetHwnd()) {
        ShowWindow(h, SW_SHOW);
        UpdateWindow(h);
    }
}
