// Opens an engine window of W x H under the real window system with this
// game's table view over the whole window, and shows either the voice box
// open above the voice button ("box") or a chat bubble with emoticons beside
// each of the four boards ("bubbles"). The bubbles' time-outs and the emoticons'
// animations are stopped shortly after they start, so that the screen holds
// still while the test takes it. Runs the engine until the scene is drawn and
// presented, writes the paint module's frame to the frame file and creates
// the ready file holding one line per probed place:
//   p <picture> <frame> <x> <y>        a point of that picture's frame
//   e <picture> <x> <y>                an emoticon's centre (any of its frames)
//   r <x0> <y0> <x1> <y1>              a phrase row; t ...: a bubble's text box
//   bg <x> <y>                         a point where the scene shows through
//   n <what> <count>                   a count the probe reports
// It ends when the ready file is removed again.
//
// usage: my_chat_probe <display> <W> <H> <box|bubbles> <frame file> <ready file>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/richtext/FormPanel.h"
#include "engine/core/EngineMsg.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/Scene.h"
#include "framework/panels/SubSystem.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "game/MyPhraseList.h"
#include "game/MyPlayerBoard.h"
#include "testsupport/MJProbeTable.h"
#include "testsupport/MJTableImages.h"

namespace {

constexpr DWORD kHoldBubbles = 0x7F00C4A7;
constexpr COLORREF kBackground = 0x205030;

// The bubble's frame by position and what each position says: emoticons
// with text around them, two of them on the last.
struct Said {
    int nPosition;
    int nFrame;
    const char* pszText;
    std::vector<std::string> emoticons;
};
const Said kSaid[] = {
    {0, 3, "#微笑好牌", {"vtf微笑"}},
    {1, 1, "快点#大哭", {"vtf大哭"}},
    {2, 4, "#胡牌了", {"vtf胡牌"}},
    {3, 0, "#鼓掌#微笑 ok", {"vtf鼓掌", "vtf微笑"}},
};

std::string Line(const std::string& strHead, const std::vector<int>& values) {
    std::string s = strHead;
    for (int v : values) s += " " + std::to_string(v);
    return s + "\n";
}

int I(double v) {
    return static_cast<int>(v);
}

class CProbeView : public CMyMainGame {
public:
    using CMJMainGame::m_apBoard;
    IGameContext* GetGameContext() override { return &data; }
    void ClearSeatRows() override {}
    void BuildAndShowWall() override {}
    void StartBackgroundMusic() override {}
    // The voice button, made here as the view's buttons will make it.
    void CreateActionButtons() override {
        CMJMainGame::CreateActionButtons();
        m_pBtnVoice = CreateButton("语音", nullptr, nullptr, 1, 0, 0);
    }

    void SayAll() {
        for (const Said& s : kSaid) Board(s.nPosition)->ShowChatBubble(s.pszText);
        MsgRecord rec;
        MakeMsgRecord(&rec, GetId(), kHoldBubbles, 0, 0);
        AddDelayedEvent(150, &rec);
    }
    DWORD OnMessage(MsgRecord* pRecord) override {
        if (pRecord == nullptr || pRecord->message != kHoldBubbles) return CMyMainGame::OnMessage(pRecord);
        for (const Said& s : kSaid) {
            CMyPlayerBoard* b = Board(s.nPosition);
            // The time-out is the board's own timed event.
            StopActionsOf(b->GetId());
            for (DWORD id : b->GetBubbleObjects()) StopActionsOf(id);
        }
        return 1;
    }
    CMyPlayerBoard* Board(int p) { return dynamic_cast<CMyPlayerBoard*>(m_apBoard[p]); }

    std::string BoxLines() {
        std::string lines;
        FormPanel* pBox = GetVoiceBox();
        lines += Line("p 语音框新 0", {I(pBox->GetLeft()) + 6, I(pBox->GetTop()) + 6});
        lines += Line("p 语音框新 0", {I(pBox->GetRight()) - 6, I(pBox->GetBottom()) - 4});
        lines += Line("p X 0", {I(m_pBtnVoiceClose->GetX()), I(m_pBtnVoiceClose->GetY())});
        lines += Line("p 语音 0", {I(m_pBtnVoice->GetX()), I(m_pBtnVoice->GetY())});
        CMyPhraseList* pList = GetPhraseList();
        for (int k = 0; k < pList->GetItemCount(); ++k) {
            BaseObject* pRow = pList->GetItem(k);
            lines +=
                Line("r", {I(pRow->GetLeft()), I(pRow->GetTop()), I(pRow->GetRight()), I(pRow->GetBottom())});
        }
        lines += Line("n rows", {pList->GetItemCount()});
        return lines;
    }
    std::string BubbleLines() {
        std::string lines;
        for (const Said& s : kSaid) {
            CMyPlayerBoard* b = Board(s.nPosition);
            TextObject* back = b->GetBubbleBackground();
            const int L = I(back->GetLeft()), T = I(back->GetTop());
            const int nName = s.nFrame;
            lines += Line("p 聊天泡泡背景 " + std::to_string(nName), {L + 8, T + 8});
            // The picture sits 10 higher on the positions left and right of
            // the own one: the canvas's last rows show the scene there.
            if (s.nPosition == 1 || s.nPosition == 2)
                lines += Line("bg", {L + 8, T + MyBubbleHeight() - 4});
            else
                lines += Line("p 聊天泡泡背景 " + std::to_string(nName), {L + 8, T + MyBubbleHeight() - 4});
            TextObject* text = b->GetBubbleText();
            lines +=
                Line("t", {I(text->GetLeft()), I(text->GetTop()), I(text->GetRight()), I(text->GetBottom())});
            const std::vector<DWORD>& ids = b->GetBubbleObjects();
            for (size_t i = 0; i < ids.size() && i < s.emoticons.size(); ++i) {
                BaseObject* e = FindObjectById(ids[i]);
                if (e != nullptr && e->IsVisible())
                    lines += Line("e " + s.emoticons[i], {I(e->GetX()), I(e->GetY())});
            }
            lines += Line("n emoticons" + std::to_string(s.nPosition), {static_cast<int>(ids.size())});
        }
        return lines;
    }
    static int MyBubbleHeight() { return CMyPlayerBoard::kBubbleHeight; }

    CMyGameData data;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    const int W = std::atoi(argv[2]);
    const int H = std::atoi(argv[3]);
    const bool bBox = std::strcmp(argv[4], "box") == 0;
    mjtest::CProbeApp app;
    mjtest::CProbeTable table;
    const int nOpened = table.Open(app, "chat probe", W, H,
                                   {mjtest::TableViewImages(), mjtest::VariantViewImages(),
                                    mjtest::PlayerBoardImages(), mjtest::ChatImages()},
                                   kBackground);
    if (nOpened != 0) return nOpened;
    // The side panel the phrase rows send to.
    auto* panels = new GameObject();
    panels->SetName(kSubSystemName);
    table.scene->AddObject(panels);

    auto* view = new CProbeView();
    view->SetSceneRect(&table.rc);
    table.frame->SetMainGame(view);
    view->OnResize();
    view->Show();
    if (bBox) {
        if (view->GetVoiceBox() == nullptr || view->GetPhraseList() == nullptr) return 10;
        // Shown to a player, as at a hand's start; its click opens the box.
        view->ShowVoiceButton(TRUE);
        view->ToggleVoiceBox();
    } else {
        view->SayAll();
    }
    view->RedrawAll();
    return mjtest::RunProbeWindow(table.wnd, argv[5], argv[6],
                                  [view, bBox] { return bBox ? view->BoxLines() : view->BubbleLines(); });
}
