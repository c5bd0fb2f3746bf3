// Opens the game frame with the generated skin and the side panels in match
// mode in a real window filling the screen, and shows one match screen:
// "countdown" (before the start, an hour and a minute to go, the withdraw
// button), "result" (the result dialog over the shaded table, an award),
// "card" (a match player's detail card with the character's figure from the
// hall's folder), "ranking" (the ranking bar with eight rows, the title and
// the clock line) or "none" (the started match without any of them). When the
// engine has drawn and presented it, writes the paint module's finished frame
// to argv[5] and then creates argv[6] holding the shown object's rectangle
// ("left top right bottom"; for "ranking" then the title's and the list's).
// It ends when that file is removed.
//
// usage: match_window_probe <display> <skins folder> <hall root> <mode> <frame file> <ready file>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/ImageFontLabel.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "framework/panels/MatchListBar.h"
#include "framework/panels/MatchListView.h"
#include "framework/panels/SubSystem.h"
#include "net/ServerConnection.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "testsupport/ProbeWindow.h"

namespace {

constexpr DWORD kMe = 3001;
constexpr int kMyCharacter = 2;

std::string g_skins;
std::string g_hall;

class CQuietLink : public CServerConnection {
public:
    CQuietLink() : CServerConnection(nullptr, 0, 0, 0) {}
    BOOL Request(CString&, DWORD, DWORD, const void*, DWORD*, std::vector<BYTE>*, BOOL) override {
        return TRUE;
    }
};

class CProbeApp : public CGameFrameApp {
public:
    CProbeApp() : CGameFrameApp("pavu", 21670, 2, 1) {
        link.SetApp(this);
        m_strGameName = "测试麻将";
        m_bMatch = TRUE;
        m_dwMyUserId = kMe;
        m_nMySeat = 0;
        PlayerRecord& r = m_aSeat[0];
        r.SetWord<PlayerRecord::kOffUserId>(kMe);
        r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>("我自己");
        r.SetInt<PlayerRecord::kOffWord76>(kMyCharacter);
        MatchPlayerRecord& m = m_aMatchPlayer[0];
        m.SetWord<MatchPlayerRecord::kOffUserId>(kMe);
        m.SetText<MatchPlayerRecord::kOffName, MatchPlayerRecord::kNameSize>("我自己");
        m.SetInt<96>(2);
        m.SetInt<100>(30);
        m.SetInt<MatchPlayerRecord::kOffRounds>(4);
        m_MatchText.SetText<MatchTextBlock::kOffTitle, MatchTextBlock::kTitleSize>("周末麻将公开赛");
        m_MatchStatus.SetInt<MatchStatus::kOffWord9>(200);
    }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return pFrame; }
    CServerConnection* GetServerLink() override { return &link; }
    // The welcome line's emoticon would move: the chat stays still.
    void AddChatSystemText(const char*) override {}
    BOOL EnterMatch() override { return TRUE; }
    CString GetCharacterDir(int nCharacterId) override {
        CString s;
        s.Format("%s\\Share\\Image\\Character\\%d\\", g_hall.c_str(), nCharacterId);
        return s;
    }
    void SetState(int nState, int nElapsed) {
        m_MatchStatus.SetState(nState);
        m_MatchStatus.SetInt<MatchStatus::kOffElapsed>(nElapsed);
    }
    // Eight players, the own one third; three go through.
    void PutRanking() {
        static const char* const kNames[] = {"东风快递", "Zed<b>",   "我自己", "南山老翁",
                                             "西北望",   "北国之春", "清一色", "杠上花"};
        std::vector<BYTE> b(24 + 64 * 8);
        auto put = [&](size_t at, int v) { std::memcpy(&b[at], &v, 4); };
        put(4, 8);
        put(8, 3);
        put(12, 12);
        put(20, 1);
        for (int i = 0; i < 8; ++i) {
            const size_t r = 24 + 64 * static_cast<size_t>(i);
            put(r, i == 2 ? static_cast<int>(kMe) : 3100 + i);
            put(r + 4, 40 - 3 * i);
            put(r + 12, i + 1);
            put(r + 20, i >= 6 ? 1 : 0);
            std::memcpy(&b[r + 32], kNames[i], std::strlen(kNames[i]));
        }
        StoreMatchRanking(b.data(), static_cast<DWORD>(b.size()));
        SortMatchRanking();
    }
    CGameFrame* pFrame = nullptr;
    CQuietLink link;
};

class CProbePanels : public CSubSystem {
public:
    void StartNotifyDownload() override {}
};

class CProbeFrame : public CGameFrame {
public:
    void LoadResourcePacks() override {
        for (const char* pszPack : {"/frame.vtr", "/common.vtr", "/聊天框资源包.vtr", "/vtface_pipo.vtr"})
            LoadResourcePack((g_skins + pszPack).c_str());
    }
    void CreateChildren() override {
        SetSubSystem(new CProbePanels());
        const int nWidth = GetDefaultPanelWidth();
        SetPanelWidth(nWidth);
        SetSubSystemWidth(nWidth);
        SetMainGame(new CMainGame());
    }
};

std::string Rect(BaseObject* p) {
    if (p == nullptr) return "0 0 0 0";
    char s[64];
    std::snprintf(s, sizeof s, "%d %d %d %d", static_cast<int>(p->GetLeft()), static_cast<int>(p->GetTop()),
                  static_cast<int>(p->GetRight()), static_cast<int>(p->GetBottom()));
    return s;
}

CMatchListBar* Bar(CGameFrame* frame) {
    Scene* panels = frame->GetSubSystem();
    return panels ? dynamic_cast<CMatchListBar*>(panels->FindObjectByName(kMatchListBarName)) : nullptr;
}

// Shows the mode's screen; the object whose rectangle is told, null for none.
BaseObject* Show(CProbeApp& app, CProbeFrame* frame, const std::string& mode) {
    CMatchListBar* bar = Bar(frame);
    if (bar != nullptr) {
        bar->DrawTitle();
        bar->DrawPortrait();
    }
    if (mode == "countdown") {
        frame->OnMatchEntered();
        // Held at its first second: the screen and the composed frame stay one.
        frame->StopAction(frame->GetCountdownAction());
        return frame->GetCountdownLabel();
    }
    if (mode == "result") {
        app.PutRanking();
        if (bar != nullptr) bar->RebuildRanking();
        std::vector<BYTE> b(224);
        auto put = [&](size_t at, int v) { std::memcpy(&b[at], &v, 4); };
        put(12, static_cast<int>(kMe));
        put(16, -2);
        put(20, 3);
        put(24, 12);
        put(28, 5);
        put(32, 3000);
        put(36, 7);
        const char* award = "<c=65535>周末赛季军奖杯";
        std::memcpy(&b[44], award, std::strlen(award));
        frame->ShowMatchResult(b.data(), static_cast<DWORD>(b.size()));
        return frame->GetMatchResultDialog();
    }
    if (mode == "card") {
        std::vector<BYTE> d(160);
        auto put = [&](size_t at, int v) { std::memcpy(&d[at], &v, 4); };
        put(0, 3104);
        put(16, 1);
        const char* name = "南山老翁<i>";
        std::memcpy(&d[20], name, std::strlen(name));
        put(68, 3);
        put(72, 120);
        put(76, 200);
        put(80, 6);
        put(84, 2);
        put(88, 0);
        put(116, 2);
        put(120, 1);
        put(124, 0);
        frame->ShowMatchPlayerDetail(d.data(), static_cast<DWORD>(d.size()));
        frame->PlaceDetailNearPoint(3104, 200, 150);
        return frame->GetDetailPanel();
    }
    if (mode == "ranking") {
        app.PutRanking();
        if (bar == nullptr) return nullptr;
        bar->RebuildRanking();
        // One second of the running clock, then held still for the screenshot.
        bar->ResumeMatchClock();
        bar->TickMatchClock();
        bar->StopMatchClock();
        return bar;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    g_skins = argv[2];
    g_hall = argv[3];
    for (char& c : g_hall)
        if (c == '/') c = '\\';
    const std::string mode = argv[4];
    CProbeApp app;
    app.SetState(mode == "countdown" ? 0 : mode == "result" ? 600 : 500, mode == "countdown" ? 3662 : -3725);
    RECT work{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    mjtest::CProbeWnd wnd;
    if (!wnd.Open("match probe", work)) return 3;
    auto* frame = new CProbeFrame();
    app.pFrame = frame;
    wnd.InitEngine(frame, nullptr);
    BaseObject* shown = Show(app, frame, mode);
    if (shown == nullptr && mode != "none") return 8;

    return mjtest::RunProbeWindow(wnd, argv[5], argv[6], [frame, shown] {
        std::string line = Rect(shown);
        if (CMatchListBar* bar = Bar(frame))
            line += " " + Rect(bar->GetTitle()) + " " + Rect(bar->GetListView());
        return line + "\n";
    });
}
