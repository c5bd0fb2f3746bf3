// Opens an engine window of W x H under the real window system with this
// game's table view and its result window shown after a scripted win: seat 1
// won on seat 0's discard with four items (one of them the seven pairs count
// of 12, one a count of 3), a multiplier and gang points; the own seat is 2.
// Runs the engine until the scene is drawn and presented, writes the paint
// module's frame to the frame file and creates the ready file holding one line
// per probed point: "list picture frame x y" (list: r for the result window's
// pictures, t for the table's). It ends when the ready file is removed again.
//
// usage: my_result_probe <display> <W> <H> <frame file> <ready file>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/Scene.h"
#include "framework/app/GameClientApp.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "game/MyResultItem.h"
#include "game/MyResultList.h"
#include "game/MyResultPanel.h"
#include "mjclient/MJGameFrame.h"
#include "net/ByteBuffer.h"
#include "testsupport/MJProbeTable.h"
#include "testsupport/MJTableImages.h"

namespace {

class CProbeApp : public mjtest::CProbeApp {
public:
    CProbeApp() {
        const char* apszNames[4] = {"东风<b>", "南风", "西风（我）", "北风"};
        for (int s = 0; s < 4; ++s) {
            PlayerRecord* p = GetSeatRecord(s);
            p->SetWord<PlayerRecord::kOffUserId>(5001 + static_cast<DWORD>(s));
            p->SetInt<PlayerRecord::kOffSeat>(s);
            p->SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(apszNames[s]);
        }
    }
};

class CProbeView : public CMyMainGame {
public:
    IGameContext* GetGameContext() override { return &data; }
    void ClearSeatRows() override {}
    void BuildAndShowWall() override {}
    void StartBackgroundMusic() override {}
    CMyGameData data;
};

std::vector<BYTE> ScriptedWin() {
    std::vector<BYTE> r(MyRoundResult::SIZE, 0);
    auto set = [&r](size_t nOffset, int v) { MJ_WriteU32(r.data() + nOffset, static_cast<DWORD>(v)); };
    set(532, 0);
    set(536, 1);
    set(556, 1);
    set(416, 200);
    const int anSilver[4] = {-480, 960, -240, -240};
    const int anScore[4] = {-12, 24, -6, -6};
    for (size_t s = 0; s < 4; ++s) {
        set(192 + 4 * s, anSilver[s]);
        set(160 + 4 * s, anScore[s]);
    }
    set(516 + 4 * 1, 1);
    // Seat 1: items 3 (2), 6 (12), 9 (3), 15 (1); multiplier 2^2, gang points 1.
    const int anItems[][2] = {{0, 1}, {3, 2}, {6, 12}, {9, 3}, {15, 1}};
    for (const auto& item : anItems) set(2240 + 84 * 1 + 4 * static_cast<size_t>(item[0]), item[1]);
    set(2576 + 4 * 1, 2);
    set(2592 + 4 * 1, 1);
    const char* pszNames =
        "放冲|自摸|抢杠|硬摸|门清|四癞子|七对|将一色|风一色|杠开|碰碰胡|清一色|全求人|海底|天胡|半|杠上炮";
    std::memcpy(r.data() + 1216, pszNames, std::strlen(pszNames));
    return r;
}

std::string Line(const char* pszList, const char* pszName, int nFrame, double x, double y) {
    return std::string(pszList) + " " + pszName + " " + std::to_string(nFrame) + " " +
           std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)) + "\n";
}

constexpr COLORREF kBackground = 0x205030;

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    const int W = std::atoi(argv[2]);
    const int H = std::atoi(argv[3]);
    CProbeApp app;
    mjtest::CProbeTable probe;
    const int nOpened = probe.Open(
        app, "result probe", W, H,
        {mjtest::TableViewImages(), mjtest::VariantViewImages(), mjtest::ResultWindowImages()}, kBackground);
    if (nOpened != 0) return nOpened;
    auto* view = new CProbeView();
    view->SetSceneRect(&probe.rc);
    probe.frame->SetMainGame(view);
    view->Show();

    CMyResultPanel* panel = view->GetResultPanel();
    if (panel == nullptr) return 10;
    const std::vector<BYTE> win = ScriptedWin();
    if (!panel->SetResult(win.data(), static_cast<DWORD>(win.size()))) return 11;
    panel->SetPos(W / 2.0, H / 2.0);
    panel->Show();
    panel->Refresh();
    view->RedrawAll();

    // Told as the scene is taken: the lists place their rows when they draw.
    auto probes = [panel] {
        std::string lines;
        const double L = panel->GetLeft(), T = panel->GetTop();
        lines += Line("r", "bit_Result_BK", 0, L + 6, T + 6);
        TextObject* pPortrait = panel->GetPortraitCanvas();
        lines += Line("r", "icon_hu", 0, pPortrait->GetLeft() + 13 + 55, pPortrait->GetTop() + 68 + 27);
        TextObject* pItems = panel->GetItemsCanvas();
        lines += Line("r", "list_title", 2, pItems->GetLeft() + 320, pItems->GetTop() + 3);
        lines += Line("r", "list_item01", 0, pItems->GetLeft() + 320, pItems->GetTop() + 82);
        TextObject* pHeader = panel->GetPlayersHeader();
        lines += Line("r", "list_title", 0, pHeader->GetLeft() + 580, pHeader->GetTop() + 3);
        // Seat 1 won: its row is the highlighted one; the others by their index.
        for (int s = 0; s < 4; ++s) {
            CMyResultItem* pRow = panel->GetPlayerList()->GetResultRow(s);
            lines += Line("r", "list_itemBK", s == 1 ? 2 : s % 2, pRow->GetLeft() + 580, pRow->GetTop() + 2);
        }
        CMyResultList* pList = panel->GetItemList();
        for (int i = 0; i < pList->GetRowCount(); ++i) {
            CMyResultItem* pRow = pList->GetResultRow(i);
            lines += Line("r", "list_itemBK", i % 2, pRow->GetLeft() + 320, pRow->GetTop() + 7);
        }
        Button* pContinue = panel->GetContinueButton();
        lines += Line("r", "btn_ResultClose", 0, pContinue->GetX() + 40, pContinue->GetY());
        TextObject* pStake = panel->GetStakeCanvas();
        // "200两": the digit 2 from (20, 27), 12 x 20.
        lines += Line("t", "digit_basesdeposit_big", 2, pStake->GetLeft() + 26, pStake->GetTop() + 37);
        lines += Line("i", "items", pList->GetRowCount(), 0, 0);
        lines += Line("i", "total", panel->GetTotalShown(), 0, 0);
        return lines;
    };
    return mjtest::RunProbeWindow(probe.wnd, argv[4], argv[5], probes);
}
