// The start of a hand on the table view: the rows emptied, the wall built
// and shown, the dice thrown; and the fixed refresh of the own side.
#include <cstdio>

#include "engine/core/EngineMsg.h"
#include "engine/graphics/PictureObject.h"
#include "framework/app/GameFrameApp.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJTileSprite.h"
#include "platform/base/Random.h"

namespace {

constexpr DWORD kDiceNoticeDelay = 1000;
constexpr DWORD kNotice80001112Delay = 300;

// 1-6 from the platform's random source, without the modulo's bias.
int RandomDie() {
    for (int nTries = 0; nTries < 64; ++nTries) {
        unsigned char b = 0;
        if (!PlatRandomBytes(&b, 1)) break;
        if (b < 252) return b % 6 + 1;
    }
    return 1;
}

}  // namespace

void CMJMainGame::BuildAndShowWall() {
    BuildWall();
    ShowWall(TRUE);
    ClearTurnState();
}

void CMJMainGame::ClearSeatRows() {
    for (int nChair = 0; nChair < m_nPlayerCount; ++nChair) {
        const int nPosition = ChairToPosition(nChair);
        if (nPosition < 0 || nPosition > 3 || m_apBoard[nPosition] == nullptr) continue;
        m_apBoard[nPosition]->ClearFlowers();
    }
    StopAction(m_nClockTimerId);
    for (auto& row : m_apHand)
        for (CMJTileSprite*& pTile : row) pTile = nullptr;
    for (CMJTileSprite*& pTile : m_apThrown) pTile = nullptr;
    for (auto& river : m_apRiver)
        for (CMJTileSprite*& pTile : river) pTile = nullptr;
}

void CMJMainGame::RollDice() {
    // The deal follows the dice; until it ends, the turn waits for it.
    m_bDealShowing = 1;
    m_nDrawAfterDeal = 0;
    int anDice[4] = {};
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    if (pContext != nullptr) pContext->GetDice(anDice);
    CGameFrameApp* pApp = GetApplication();
    if (pApp != nullptr && !pApp->IsReplayMode() && pApp->IsOffline()) {
        for (int& nDie : anDice) nDie = RandomDie();
        char szLine[64];
        std::snprintf(szLine, sizeof(szLine), "%d,%d,%d,%d\r\n", anDice[0], anDice[1], anDice[2], anDice[3]);
        pApp->AddChatSystemText(szLine);
    }
    for (int i = 0; i < 4; ++i) {
        // No picture exists for a value outside 1-6: the die keeps its own.
        if (anDice[i] < 1 || anDice[i] > 6 || m_apDice[i] == nullptr) continue;
        char szName[32];
        std::snprintf(szName, sizeof(szName), i % 2 == 0 ? "dice%d_00" : "dice%d_01", anDice[i]);
        ImageInfo image;
        GetImageInfo(&image, szName, 0);
        m_apDice[i]->SetImage(&image, true);
    }
    PlaySoundByName("SndDice");

    auto throwPair = [this](int nFirst) {
        PictureObject* a = m_apDice[nFirst];
        PictureObject* b = m_apDice[nFirst + 1];
        if (a == nullptr || b == nullptr) return;
        for (PictureObject* pDie : {a, b}) {
            pDie->Show();
            // A one-frame die has nothing to roll, and its endless animation
            // would hold the group: the dice notices would never come.
            if (pDie->GetFrameCount() > 1) PlayFrames(pDie, 1, -1, 0, 0, nullptr);
        }
    };
    MsgRecord rec;
    BeginActionGroup();
    throwPair(0);
    NextActionGroup();
    if (anDice[3] > 0) {
        MakeMsgRecord(&rec, GetId(), NM_MJ_DICE_DONE, 0, 0);
        AddDelayedEvent(kDiceNoticeDelay, &rec);
        NextActionGroup();
        throwPair(2);
        NextActionGroup();
        MakeMsgRecord(&rec, GetId(), NM_MJ_DICE_PAIR_DONE, 2, 0);
    } else {
        MakeMsgRecord(&rec, GetId(), NM_MJ_DICE_PAIR_DONE, 1, 0);
    }
    AddDelayedEvent(kDiceNoticeDelay, &rec);
    EndActionGroup();
}

void CMJMainGame::RelayoutAllRows() {
    PlayDealAnimation();
}

void CMJMainGame::ScheduleNotice80001112() {
    MsgRecord rec;
    MakeMsgRecord(&rec, GetId(), NM_MJ_NOTICE_80001112, 0, 0);
    AddDelayedEvent(kNotice80001112Delay, &rec);
}

void CMJMainGame::OnDealShown() {
    m_bDealShowing = 0;
    const int nDraw = m_nDrawAfterDeal;
    m_nDrawAfterDeal = 0;
    // The refresh lays the turn from the table's hand-start state.
    RefreshOwnSide();
    CGameFrameApp* pApp = GetApplication();
    if (nDraw == 0 || pApp == nullptr || pApp->IsLookOn()) return;
    // A claim took the tile, or the own tile came already (the server's
    // clock played the turn): nothing is left to take up.
    if (!HasThrownTile(0) || HasDrawnTile(3)) return;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    SetTurnFrame(0);
    SetTurn(0, kOwnArrow);
    m_anTurn[kTurnDrawn] = 0;
    if (nDraw == 2) {
        // The claims are over: the clock's expiry asks for the own draw.
        m_anTurn[kTurnDiscardPending] = 0;
        m_nAutoPlayTicks = 0;
        SetClockValue(0);
        OnClockExpired();
        return;
    }
    // The claims still run: their offers again, their clock from the start
    // (the server's end of the claims comes before it runs out).
    m_anTurn[kTurnDiscardPending] = 1;
    SetClockValue(pContext != nullptr ? pContext->GetClaimSeconds() : 0);
    for (int k = 1; k < MJ_CLAIM_OFFERS; ++k)
        if (m_aClaimOffers[k][kOfferAvailable] != 0) ShowActionButton(k, TRUE);
}

void CMJMainGame::RefreshOwnSide() {
    OnSortButton();
    ResetActionBar();
    RestoreFlowerCounts();
    StartTurnClock();
    StartTurnState();
    ShowSeatButtons();
    ShowInfoBoard(TRUE);
    ShowBankerDice();
}
