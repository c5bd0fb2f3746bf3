// The test commands typed into the chat: byte-exact and case-sensitive,
// each with its one effect; anything else is a chat line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/MyGameApp.h"
#include "game/MyMainGame.h"
#include "net/ByteBuffer.h"
#include "platform/win/Window.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/TempFolder.h"

namespace {

// Logs each view call in order, so a test can compare the whole list. Apart from FlipAutoPlayFlag,
// the overrides do not run the base version, so a command leaves nothing but its log entry and,
// for the result panel, the bytes it was handed.
class CCommandView : public CMyMainGame {
public:
    std::vector<std::string> calls;
    std::vector<BYTE> result;

    void ShowResultPanel(const BYTE* p, DWORD n) override {
        calls.push_back("ShowResultPanel");
        result.assign(p, p + n);
    }
    // The base version still runs here because the auto-play test reads the flag back through
    // IsAutoPlayOn.
    void FlipAutoPlayFlag() override {
        calls.push_back("FlipAutoPlayFlag");
        CMyMainGame::FlipAutoPlayFlag();
    }
    void RelayoutTilePool() override { calls.push_back("RelayoutTilePool"); }
    void HideStartAndSlogan() override { calls.push_back("HideStartAndSlogan"); }
    void RollDice() override { calls.push_back("RollDice"); }
    void ShowChatBubbles(const char* psz) override { calls.push_back(std::string("ShowChatBubbles ") + psz); }
};

// Routes the command handler to the logging view and the fake link. linkApp is declared before
// link, so it is built before link takes its address and outlives it.
class CCommandApp : public CMyGameApp {
public:
    CMainGame* GetMainGame() override { return &view; }
    CServerConnection* GetServerLink() override { return &link; }
    CCommandView view;
    nettest::CFakeLinkApp linkApp;
    mjtest::CScriptedGameClientOf<CMyGameConnect> link{&linkApp};
};

// Empties the message queue to its end instead of stopping at the quit, so nothing posted by one
// row can be taken for the next row's effect.
bool QuitPosted() {
    MSG msg{};
    bool bQuit = false;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        if (msg.message == WM_QUIT) bQuit = true;
    return bQuit;
}

}  // namespace

TEST(GameChatCommands, EachCommandHasItsEffectAndOtherTextIsChat) {
    struct Row {
        const char* pszText;
        BOOL bCommand;
        std::vector<std::string> calls;
        size_t nSent;
        bool bQuit;
    };
    // The FALSE rows are near misses: other case, a space after or before, a longer word. They
    // must leave no call, no sent message and no quit.
    const std::vector<Row> rows = {
        {"/QuitGame", TRUE, {}, 0, true},
        {"/ShowGameWin", TRUE, {"ShowResultPanel"}, 0, false},
        {"/AutoPlay", TRUE, {"FlipAutoPlayFlag"}, 0, false},
        {"/FreshCard", TRUE, {"RelayoutTilePool"}, 0, false},
        {"/GameWin", TRUE, {}, 1, false},
        {"/StartPlay", TRUE, {"HideStartAndSlogan", "RollDice"}, 0, false},
        {"/ShowChat", TRUE, {"ShowChatBubbles ..."}, 0, false},
        {"/quitgame", FALSE, {}, 0, false},
        {"/AutoPlay ", FALSE, {}, 0, false},
        {" /AutoPlay", FALSE, {}, 0, false},
        {"/GameWin2", FALSE, {}, 0, false},
        {"", FALSE, {}, 0, false},
        {"hello", FALSE, {}, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszText);
        mjtest::CTempProgramFolder folder;
        CCommandApp app;
        EXPECT_EQ(app.HandleChatCommand(row.pszText), row.bCommand);
        EXPECT_EQ(app.view.calls, row.calls);
        EXPECT_EQ(app.link.sent.size(), row.nSent);
        EXPECT_EQ(QuitPosted(), row.bQuit);
    }
    // A null text is answered like ordinary chat, with FALSE.
    CCommandApp app;
    EXPECT_FALSE(app.HandleChatCommand(nullptr));
}

TEST(GameChatCommands, GameWinSendsItsTableMessageOnlyAndUnwaited) {
    mjtest::CTempProgramFolder folder;
    CCommandApp app;
    ASSERT_TRUE(app.HandleChatCommand("/GameWin"));
    ASSERT_EQ(app.link.sent.size(), 1u);
    EXPECT_EQ(app.link.sent[0].dwCode, 229510u);
    EXPECT_FALSE(app.link.sent[0].bWait);
    // The reads below reach byte 19. In the table-message header the kind is word 2 (byte 8) and
    // the data length word 4 (byte 16), so this message carries no data.
    ASSERT_GE(app.link.sent[0].body.size(), 20u);
    EXPECT_EQ(MJ_ReadU32(app.link.sent[0].body.data() + 8), 19840331u);
    EXPECT_EQ(MJ_ReadU32(app.link.sent[0].body.data() + 16), 0u);
}

TEST(GameChatCommands, AutoPlayTwiceLeavesTheFlagAndStartPlayClearsTheChiWord) {
    mjtest::CTempProgramFolder folder;
    CCommandApp app;
    EXPECT_FALSE(app.view.IsAutoPlayOn());
    app.HandleChatCommand("/AutoPlay");
    EXPECT_TRUE(app.view.IsAutoPlayOn());
    app.HandleChatCommand("/AutoPlay");
    EXPECT_FALSE(app.view.IsAutoPlayOn());
    EXPECT_TRUE(app.link.sent.empty());

    // GetTableState gives a writable pointer into the stored copy. Both words are set, at bytes
    // 112 and 108, so chi is allowed before /StartPlay and its loss comes from the command.
    DWORD n = 0;
    MJ_WriteU32(app.Data().GetTableState(&n) + 4 * 28, 1);
    MJ_WriteU32(app.Data().GetTableState(&n) + 4 * 27, 1);
    EXPECT_TRUE(app.Data().IsChiAllowed());
    app.HandleChatCommand("/StartPlay");
    EXPECT_FALSE(app.Data().IsChiAllowed());
    EXPECT_TRUE(app.Data().IsClaimSkipOn());

    // No round result was stored, so the panel gets a full-size record of zeros.
    app.HandleChatCommand("/ShowGameWin");
    EXPECT_EQ(app.view.result, std::vector<BYTE>(2624, 0));
}
