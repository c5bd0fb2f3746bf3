// Opens an engine window of 1024 x 768 under the real window system with the
// table view built from the generated skin and its four seat boards filled:
// the own board with the banker's dice, two flowers and the ready picture,
// the top one in auto-play, the left one offline, the right one a match
// player with a rank badge; the tool panel out and the volume panel open.
// Writes the paint module's finished frame to argv[3] and then creates the
// file argv[4]; it ends when that file is removed again.
//
// usage: boards_probe <display> <skins folder> <frame file> <ready file>
#include <string>

#include "engine/core/ResourceModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/objects/Scene.h"
#include "framework/app/GameClientApp.h"
#include "mjclient/MJGameFrame.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJPlayerBoard.h"
#include "testsupport/ProbeWindow.h"
#include "testsupport/TableRecorders.h"

namespace {

class CProbeFrame : public CMJGameFrame {
public:
    void OnCreate() override {}
};

// Four seats, the own one 2; chair 1 is a match player of rank 2.
class CProbeApp : public CGameClientApp {
public:
    CProbeApp() : CGameClientApp("mjprobe", 21670, 2, 1) {
        m_nMySeat = 2;
        context.SetApp(this);
        const char* kNames[] = {"东风客", "南<b>山", "自己", "西门吹雪的朋友"};
        for (int c = 0; c < 4; ++c) {
            PlayerRecord& r = m_aSeat[c];
            r.SetWord<PlayerRecord::kOffUserId>(5001 + static_cast<DWORD>(c));
            r.SetInt<PlayerRecord::kOffSeat>(c);
            r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(kNames[c]);
        }
        m_aMatchPlayer[1].SetWord<MatchPlayerRecord::kOffSeatFlag>(1);
        m_aMatchPlayer[1].SetInt<MatchPlayerRecord::kOffSeatValue>(2);
    }
    int GetSeatCount() override { return 4; }
    BOOL IsMatch() override { return TRUE; }
    IGameQuitWords* GetGameData2() override { return &context; }
    CGameFrame* GetGameFrame() override { return pFrame; }
    CMainGame* GetMainGame() override { return pView; }
    mjtest::CRecordContext context;
    CGameFrame* pFrame = nullptr;
    CMainGame* pView = nullptr;
};

// The pulse of a mark never ends; a frozen one lets the drawing go quiet for
// the capture, at the full opacity it starts from.
class CProbeBoard : public CMJPlayerBoard {
public:
    void Freeze() {
        if (m_pStateMark != nullptr) StopActionsOf(m_pStateMark->GetId());
    }
};

class CProbeView : public CMJMainGame {
public:
    void CreatePlayerBoards(int nCount) override {
        m_nPlayerCount = nCount;
        for (int nChair = 0; nChair < nCount; ++nChair) {
            const int p = ChairToPosition(nChair);
            auto* pBoard = new CProbeBoard();
            m_apBoard[p] = pBoard;
            AddObject(pBoard);
            pBoard->CreateBoard(p);
        }
    }
    void Fill() {
        Show();
        OnResize();
        for (CMJPlayerBoard* b : m_apBoard) b->Layout();
        m_apBoard[3]->SetPlayer(2);
        const int dice[2] = {6, 1};
        m_apBoard[3]->ShowBankerDice(dice);
        m_apBoard[3]->AddFlower();
        m_apBoard[3]->AddFlower();
        m_apBoard[3]->ShowReady();
        // The left board's mark stands at its lower end, under the open volume panel.
        m_apBoard[0]->SetPlayer(3);
        m_apBoard[0]->ShowOffline(TRUE);
        m_apBoard[1]->SetPlayer(0);
        m_apBoard[1]->ShowAutoPlay(TRUE);
        m_apBoard[2]->SetPlayer(1);
        for (CMJPlayerBoard* b : m_apBoard) static_cast<CProbeBoard*>(b)->Freeze();
        ShowSeatButtons();
        OnVolumeButton();
        RedrawAll();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    CProbeApp app;
    mjtest::CProbeWnd wnd;
    const RECT rc{0, 0, 1024, 768};
    if (!wnd.Open("boards probe", rc)) return 3;
    auto* res = new ResourceModule();
    auto* scene = new Scene();
    wnd.InitEngine(scene, res);
    // The table's pictures, and the frame's pack with the boards and their marks.
    for (const char* pszPack : {"/common.vtr", "/frame.vtr"}) {
        const std::string path = std::string(argv[2]) + pszPack;
        if (res->LoadPackFile(path.c_str()) <= 0) return 9;
    }
    scene->FillBackground(0x205030u);
    auto* frame = new CProbeFrame();
    frame->SetSceneRect(&rc);
    scene->AddObject(frame);
    app.pFrame = frame;
    auto* view = new CProbeView();
    view->SetSceneRect(&rc);
    app.pView = view;
    frame->SetMainGame(view);
    view->Fill();
    return mjtest::RunProbeWindow(wnd, argv[3], argv[4]);
}
