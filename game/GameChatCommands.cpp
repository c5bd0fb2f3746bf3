/*
 * Turns typed chat lines that match a fixed table into actions on the view, the server link or the
 * table state. FindCommand maps the text to a Command, and HandleChatCommand carries it out. FALSE
 * means the text was no command; a known command gives TRUE even when the view or link it needs is
 * absent.
 */
#include <cstring>

#include "game/MyGameApp.h"
#include "game/MyGameCodes.h"
#include "game/MyMainGame.h"
#include "net/ByteBuffer.h"
#include "platform/win/Window.h"

namespace {

enum class Command { QuitGame, ShowGameWin, AutoPlay, FreshCard, GameWin, StartPlay, ShowChat, None };

// Byte for byte and case-sensitive: anything else is a chat line.
Command FindCommand(const char* pszText) {
    static const struct {
        const char* pszText;
        Command command;
    } kCommands[] = {
        {"/QuitGame", Command::QuitGame}, {"/ShowGameWin", Command::ShowGameWin},
        {"/AutoPlay", Command::AutoPlay}, {"/FreshCard", Command::FreshCard},
        {"/GameWin", Command::GameWin},   {"/StartPlay", Command::StartPlay},
        {"/ShowChat", Command::ShowChat},
    };
    // Tested first because strcmp may not be given a null pointer.
    if (pszText == nullptr) return Command::None;
    for (const auto& c : kCommands)
        if (std::strcmp(pszText, c.pszText) == 0) return c.command;
    return Command::None;
}

// Byte 112, the start of word 28 of the table state.
constexpr int kChiAllowedOffset = 4 * 28;

}  // namespace

BOOL CMyGameApp::HandleChatCommand(const char* pszText) {
    const Command command = FindCommand(pszText);
    if (command == Command::None) return FALSE;
    CMyMainGame* pView = dynamic_cast<CMyMainGame*>(GetMainGame());
    switch (command) {
        case Command::QuitGame:
            // Ends the loop without the window's close and quit flow.
            PostQuitMessage(0);
            break;
        case Command::ShowGameWin:
            if (pView != nullptr) {
                // An all-zero record goes straight to the panel, so the round result kept in
                // m_Data stays as it was.
                const MyRoundResult zeros{};
                pView->ShowResultPanel(zeros.bytes, MyRoundResult::SIZE);
            }
            break;
        case Command::AutoPlay:
            if (pView != nullptr) pView->FlipAutoPlayFlag();
            break;
        case Command::FreshCard:
            if (pView != nullptr) pView->RelayoutTilePool();
            break;
        case Command::GameWin:
            // Its message only, no wait.
            if (auto* pLink = dynamic_cast<CGameRequestClient*>(GetServerLink()))
                pLink->SendTableMessage(GR_GAME_WIN_TEST, 0, nullptr, FALSE);
            break;
        case Command::StartPlay: {
            DWORD n = 0;
            // Writes through the pointer into the live table state, so chi is already off there
            // when the dice roll below starts. The write does not advance the state's serial.
            MJ_WriteU32(m_Data.GetTableState(&n) + kChiAllowedOffset, 0);
            if (pView != nullptr) {
                pView->HideStartAndSlogan();
                pView->RollDice();
            }
            break;
        }
        case Command::ShowChat:
            if (pView != nullptr) pView->ShowChatBubbles("...");
            break;
        case Command::None:
            break;
    }
    return TRUE;
}
