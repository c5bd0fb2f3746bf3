// This game's side panel: its chat bar opens the game's emoticon grid from
// the face button; a left pick sends or appends the emoticon, a right press
// picks nothing and leaves the grid open. Headless engine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/core/InputState.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/SubSystem.h"
#include "game/MyChatBar.h"
#include "game/MyFacePanel.h"
#include "game/MySystemPanel.h"
#include "testsupport/MJTableHost.h"

namespace {

// The own chat lines, kept instead of sent.
class CTestPanel : public CMySystemPanel {
public:
    void SendOwnChat(const char* pszText) override { sent.emplace_back(pszText); }
    std::vector<std::string> sent;
};

// Builds the side panel on a table host and finds its parts by name. The lookups come after Add
// because they search the tree under the engine's root. A part that is missing or of another class
// leaves a null pointer, which the first test checks for the chat bar and the face button.
struct Panel {
    Panel() {
        panel = new CTestPanel();
        panel->SetName(kSubSystemName);
        host.engine.Add(panel);
        chat = dynamic_cast<CMyChatBar*>(host.engine.root->FindObjectByName(kChatBoxName));
        input = dynamic_cast<CInputBar*>(host.engine.root->FindObjectByName(kInputBarName));
        face = dynamic_cast<Button*>(host.engine.root->FindObjectByName(kFaceButtonName));
    }
    void Toggle() {
        // The message carries the panel's own id and goes straight to its handler, so no mouse
        // click on the face button is simulated.
        MsgRecord rec{panel->GetId(), EM_SYSBAR_FACE, 0, 0};
        panel->OnMessage(&rec);
    }
    // A press of the button on the grid's first cell.
    void Press(DWORD dwButton) {
        // The grid exists only after the first Toggle, so that call must come before this one. The
        // point lies 10 units in from the grid's top left corner. The state is a local whose
        // address travels in the message, so it is valid just for the duration of this call.
        CFacePanel* pGrid = chat->GetFacePanel();
        InputState state{};
        state.x = static_cast<LONG>(pGrid->GetLeft()) + 10;
        state.y = static_cast<LONG>(pGrid->GetTop()) + 10;
        MsgRecord rec{pGrid->GetId(), dwButton, 0, reinterpret_cast<uintptr_t>(&state)};
        pGrid->OnMessage(&rec);
    }

    mjtest::CTableHost host;
    CTestPanel* panel = nullptr;
    CMyChatBar* chat = nullptr;
    CInputBar* input = nullptr;
    Button* face = nullptr;
};

TEST(GameSidePanel, TheFaceButtonOpensTheGamesGridAndClosesIt) {
    Panel p;
    ASSERT_NE(p.chat, nullptr);
    ASSERT_NE(p.face, nullptr);
    EXPECT_EQ(p.chat->GetFacePanel(), nullptr);
    p.Toggle();
    auto* pGrid = dynamic_cast<CMyFacePanel*>(p.chat->GetFacePanel());
    ASSERT_NE(pGrid, nullptr);
    EXPECT_TRUE(pGrid->IsVisible());
    EXPECT_TRUE(p.face->IsDown());
    EXPECT_EQ(pGrid->GetStep(), 36);
    EXPECT_EQ(pGrid->GetPerPage(), 78);
    p.Toggle();
    EXPECT_FALSE(pGrid->IsVisible());
    EXPECT_FALSE(p.face->IsDown());
    p.Toggle();
    EXPECT_EQ(p.chat->GetFacePanel(), pGrid) << "made once";
    EXPECT_TRUE(pGrid->IsVisible());
}

TEST(GameSidePanel, OnlyALeftPressPicksAnEmoticon) {
    const struct {
        const char* pszWhat;
        DWORD dwButton;
        bool bTyped;
        std::vector<std::string> sent;
        bool bGridOpen;
        bool bAppended;
    } cases[] = {
        {"right press, empty input", EM_RBUTTON_DOWN, false, {}, true, false},
        {"right press, typed text", EM_RBUTTON_DOWN, true, {}, true, false},
        {"left press, empty input: sent at once", EM_LBUTTON_DOWN, false, {"#smile"}, false, false},
        {"left press, typed text: appended", EM_LBUTTON_DOWN, true, {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // A fresh panel for each case keeps typed text and sent lines from carrying over into the
        // next one.
        Panel p;
        p.Toggle();
        CFacePanel* pGrid = p.chat->GetFacePanel();
        ASSERT_NE(pGrid, nullptr);
        // The emoticon is added and the page drawn before the press, so that the first cell has
        // something to pick.
        pGrid->AddFace("smile", "#smile", 1);
        pGrid->DrawPage();
        if (c.bTyped) p.input->AppendText("hi");
        // Measured after the typing, so that only the pick can change it: "hi" counts 2 and
        // appending the six characters of #smile must give 8, while an emoticon sent at once
        // leaves the empty input at 0.
        const int nBefore = p.input->GetInputLength();
        p.Press(c.dwButton);
        EXPECT_EQ(p.panel->sent, c.sent);
        EXPECT_EQ(pGrid->IsVisible(), c.bGridOpen);
        EXPECT_EQ(p.input->GetInputLength(), nBefore + (c.bAppended ? 6 : 0));
    }
}

}  // namespace
