// MainGame's replay object (CreateReplay decides when: in replay mode or a
// replay room) and the replay entry of the command line.
#include "engine/core/EngineUtil.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/GameReplay.h"
#include "framework/app/MainGame.h"
#include "framework/app/ReplayStart.h"

// Does nothing when a replay object exists, so the variant is settled by the first call: bMatch
// chooses the match player, otherwise the ordinary one. A later call with another bMatch or bShow
// changes nothing.
void CMainGame::CreateReplayObject(BOOL bMatch, BOOL bShow) {
    if (m_pReplay != nullptr) return;
    CReplayPlayer* pReplay = nullptr;
    if (bMatch)
        pReplay = new CGameReplayEx();
    else
        pReplay = new CGameReplay();
    AddObject(pReplay);
    m_pReplay = pReplay;
    pReplay->SetTopmost();
    pReplay->SetZ(10000.0);
    pReplay->SetMaxStepDelay(5000);
    if (bShow)
        pReplay->Show();
    else
        pReplay->Hide();
    pReplay->Refresh();
}

// ---------------------------------------------------------------- the start option

namespace {

CString g_strStartReplay;

}  // namespace

BOOL MJ_TakeReplayOption(const std::string& strLine, CString* pPath) {
    static const std::string kOption = "--replay";
    if (strLine.compare(0, kOption.size(), kOption) != 0) return FALSE;
    std::string rest = strLine.substr(kOption.size());
    // A space must follow the option, so "--replayx" is refused and so is a bare "--replay".
    if (rest.empty() || rest[0] != ' ') return FALSE;
    const size_t first = rest.find_first_not_of(' ');
    if (first == std::string::npos) return FALSE;
    rest = rest.substr(first);
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    // Quotes go only as a pair, after the outer spaces: --replay "a b" gives a b. An empty pair
    // leaves nothing and is refused below.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
    if (rest.empty()) return FALSE;
    if (pPath != nullptr) *pPath = CString(rest.c_str());
    return TRUE;
}

void MJ_SetStartReplay(const char* pszPath) {
    g_strStartReplay = pszPath != nullptr ? pszPath : "";
}

CString MJ_GetStartReplay() {
    return g_strStartReplay;
}

void MJ_OpenStartReplay(CGameFrameApp* pApp) {
    if (g_strStartReplay.IsEmpty() || pApp == nullptr) return;
    // The path is copied and cleared before anything else, so it is used once: a second call
    // returns at the top, even if this one finds no view.
    const CString path = g_strStartReplay;
    g_strStartReplay = CString();
    CMainGame* pMain = pApp->GetMainGame();
    if (pMain == nullptr) {
        WriteDailyLog("replay: no game view to play %s in", path.GetString());
        return;
    }
    if (pMain->GetReplay() == nullptr) pMain->CreateReplay();
    // Asked for again because CreateReplay decides by itself whether to make an object.
    CReplayPlayer* pReplay = pMain->GetReplay();
    if (pReplay == nullptr) return;
    // Nothing places the board: it goes to the foot of the view, centred.
    if (pReplay->GetX() < 0)
        pReplay->SetPos(pReplay->GetViewWidth() / 2.0,
                        pReplay->GetViewHeight() - pReplay->GetHeight() / 2 - 10);
    pReplay->OpenReplayFile(path);
}
