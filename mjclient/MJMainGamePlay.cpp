// The play notifications (a tile thrown, drawn, claimed, a gang, a flower)
// and the table notifications (a player started, the table waits, the
// view-hand exchange, the end of a hand, relayed table messages, a player
// offline) turned into what the player sees and hears. Bodies reach these
// handlers checked whole by the notification handler.
#include <cstdio>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/core/EngineUtil.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PeerText.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/ServerNotifyHandler.h"
#include "framework/app/SysMsgBox.h"
#include "framework/panels/AdvertBar.h"
#include "mjclient/DigitCounter.h"
#include "mjclient/GameCodes.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "util/YskUtil.h"

namespace {

constexpr int kThrownDepth = 3000;
// Word of a claim offer that lies beyond its tile list. OnDiscardNotify puts the other-winner flag
// there, except in the chi offer, where it puts another player's claim flags.
constexpr int kOfferExtra = 37;
constexpr DWORD kBoxDepth = 90000;
constexpr COLORREF kStartedColour = 0x808080;
constexpr COLORREF kAskedViewHandColour = 0x2C5858;
// Table-message kinds.
constexpr DWORD kTableBack = 19840324;
constexpr DWORD kTablePresent = 19840325;
// Both ranges are inclusive. Kinds 19840333 and 19840334 lie between them and are ignored by
// OnTableMessageNotify.
constexpr DWORD kStatusFirst = 19840324;
constexpr DWORD kStatusLast = 19840332;
constexpr DWORD kExtraFirst = 19840335;
constexpr DWORD kExtraLast = 19840337;
// Words of the round result read at the end of a hand.
constexpr int kResultWinner0 = 129;
constexpr int kResultGiver = 133;
constexpr int kResultTile = 135;
constexpr int kResultQuiet = 139;
constexpr DWORD kResultWords = 140;

// Reads the 32-bit word with index k, at byte 4 * k, without any bounds check. Each handler must
// first compare the length with its highest word: word 21 takes bytes 84 to 87, hence the 88 in
// OnDiscardNotify.
int W(const BYTE* pBody, int k) {
    return static_cast<int>(MJ_ReadU32(pBody + 4 * k));
}

// Chairs are the server's numbering, positions are places on the screen. The handlers test a
// converted position with this before using it as an array index.
BOOL IsPos(int p) {
    return p >= 0 && p < 4 ? TRUE : FALSE;
}

void Chat(CGameFrameApp* pApp, const char* pszLine) {
    if (pApp != nullptr) pApp->AddChatSystemText(pszLine);
}

}  // namespace

// ---- play notifications

BOOL CMJMainGame::IsOwnCompletion(int nChair) {
    // TRUE makes LayTakenSet, OnGangKindNotify and OnFlowerNotify return early, so that a set
    // already on the table is not laid a second time.
    CGameFrameApp* pApp = GetApplication();
    // A player laid its own set from its reply; a looker-on applies everything.
    return Plays(pApp) && nChair == pApp->GetMySeat() ? TRUE : FALSE;
}

// Moves one tile from the hand at position p to the plate. An open hand is searched for the tile
// by its value; a closed hand shows no values, so the sprite in slot 0 stands for it and is given
// the value from the notice.
void CMJMainGame::ThrowTile(int p, int nTile) {
    if (!IsPos(p)) return;
    // A tile still on the plate goes to the river first, so that none is lost.
    if (m_apThrown[p] != nullptr) {
        MoveThrownToRiver(p);
        RefreshRiver(p);
    }
    if (IsHandFaceUp(p)) {
        if (CMJTileSprite* s = TakeTileFromHand(p, nTile)) {
            s->m_nDepth = kThrownDepth;
            s->m_nPlace = TP_THROWN;
            m_apThrown[p] = s;
            s->UpdateView();
        }
        // With the thrown tile gone, the drawn tile is taken into the row, and only then is the
        // row redrawn.
        InsertDrawnTileOf(p);
        RedrawHand(p);
    } else {
        CMJTileSprite* s = m_apHand[p][0];
        // Slot 0 may be empty because the deal is still being shown; only then is a sprite taken
        // from the pool. In other cases an empty slot means that nothing is laid.
        if (s == nullptr && m_bDealShowing) s = TakeDealtThrow(p);
        if (s == nullptr) return;
        s->m_nTile = nTile;
        s->m_nDepth = kThrownDepth;
        s->m_nPlace = TP_THROWN;
        s->m_bInHandRow = 0;
        // The slot is emptied as the sprite moves to the plate, so that hand and plate never both
        // refer to the same sprite.
        m_apHand[p][0] = nullptr;
        m_apThrown[p] = s;
        s->UpdateView();
    }
}

CMJTileSprite* CMJMainGame::TakeDealtThrow(int p) {
    // The rows are laid only when the dice have rolled: a tile thrown before
    // comes to the plate from the pool, and the deal leaves it out of the row.
    CMJTileSprite* s = GetFreeTileSprite();
    if (s == nullptr) return nullptr;
    s->m_nSeat = p;
    s->m_bShown = 1;
    s->m_bFaceUp = 1;
    return s;
}

// Shows a discard and, for a player who did not throw it, works out which claims to offer. Word 1
// is the chair, words 6 to 9 are claim flags by chair, and word 21 is the tile.
void CMJMainGame::OnDiscardNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 88) return;
    CGameFrameApp* pApp = GetApplication();
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nChair = W(pBody, 1);
    const int nTile = W(pBody, 21);
    const int p = ChairToPosition(nChair);
    if (!IsPos(p)) return;
    const int nOwnChair = PositionToChair(kOwnPosition);
    // The player's own discard is acted on only while the drawn tile is still held. Without one
    // the notice is dropped whole, so sound, throw and clock do not happen twice.
    if (Plays(pApp) && nChair == nOwnChair && !HasDrawnTile(p)) return;

    PlaySoundByName("SndThrow");
    PlayTileVoice(p, nTile);
    ThrowTile(p, nTile);
    SetClickMode(0);
    if (pContext != nullptr) SetClockValue(pContext->GetClaimSeconds());
    m_anTurn[kTurnDrawn] = 0;
    m_anTurn[kTurnDiscardPending] = 1;
    // Turn values are positions doubled, so position 3 gives 6. Play passes from p to
    // PrevPosition(p), which is why the same test further down decides who may chi.
    SetTurn(2 * p, 2 * PrevPosition(p));
    NoteDiscardDuringDeal(p, FALSE);
    // Lookers-on and the thrower have nothing to claim, so no offers are built for them.
    if (LooksOn(pApp) || p == kOwnPosition) return;

    int a = -1, b = -1;
    GetOtherPositions(p, &a, &b);
    // A chair outside 0 to 3 yields no flags, which keeps the read within words 6 to 9.
    auto flags = [&](int nWhose) -> int { return nWhose >= 0 && nWhose < 4 ? W(pBody, 6 + nWhose) : 0; };
    const int fa = IsPos(a) ? flags(PositionToChair(a)) : 0;
    const int fb = IsPos(b) ? flags(PositionToChair(b)) : 0;
    const int fOwn = flags(nOwnChair);
    const BOOL bSkip = pContext != nullptr && pContext->IsClaimSkipOn();
    int nOtherWinner = 0;
    // With three players only one other position counts, so the second one is left out of this
    // test and of the winner test below.
    const bool bNobody = m_nPlayerCount == 3 ? (fa == 0 && fOwn == 0) : (fa == 0 && fb == 0 && fOwn == 0);
    // When no one can claim and skipping is on, the claims are over at once: the pending mark is
    // cleared and no buttons are offered. At turn frame 6 the clock is set to 1, so it runs out
    // almost immediately instead of lasting the full claim time.
    if (bSkip && bNobody) {
        m_anTurn[kTurnDiscardPending] = 0;
        NoteDiscardDuringDeal(p, TRUE);
        if (GetTurnFrame() == 6) SetClockValue(1);
        return;
    }
    if (m_nPlayerCount == 3)
        nOtherWinner = (fa & CLAIM_HU) != 0 ? 1 : 0;
    else
        nOtherWinner = ((fa | fb) & CLAIM_HU) != 0 ? 1 : 0;

    // Offers 1 to 5 are wiped before being filled, so nothing from an earlier discard survives.
    // List entries become -1, the mark of an empty place, because 0 would not read as empty.
    for (int k = 1; k <= 5; ++k) {
        int* r = m_aClaimOffers[k];
        for (int w = 0; w < MJ_CLAIM_OFFER_WORDS; ++w) r[w] = 0;
        r[0] = nChair;
        r[1] = nTile;
        for (int w = kOfferList; w < kOfferList + 32; ++w) r[w] = -1;
        r[kOfferExtra] = nOtherWinner;
    }
    int anOwn[32];
    for (int& n : anOwn) n = -1;
    GetHandTiles(kOwnPosition, anOwn);
    // The tiles that would form the set go into the offer's list and their count into word 2. This
    // only prepares the set; whether the button appears is decided by the server's flags at the
    // end.
    CanPeng(anOwn, nTile, m_aClaimOffers[kOfferPeng] + kOfferList);
    m_aClaimOffers[kOfferPeng][2] = CountHand(m_aClaimOffers[kOfferPeng] + kOfferList);
    CanGang(anOwn, nTile, m_aClaimOffers[kOfferGang] + kOfferList);
    m_aClaimOffers[kOfferGang][2] = CountHand(m_aClaimOffers[kOfferGang] + kOfferList);
    // Only the player who follows the thrower may chi. For others the chi list stays empty with a
    // count of 0.
    if (PrevPosition(p) == kOwnPosition) {
        CanChi(anOwn, nTile, m_aClaimOffers[kOfferChi] + kOfferList);
        m_aClaimOffers[kOfferChi][2] = CountHand(m_aClaimOffers[kOfferChi] + kOfferList);
        m_aClaimOffers[kOfferChi][kOfferExtra] = flags(PositionToChair(2));
    }
    const DWORD o = static_cast<DWORD>(fOwn);
    // The order must match the action numbers 1 to 5, since bit k - 1 drives offer and button k.
    // With only CLAIM_PENG and CLAIM_PASS set, buttons 1 and 5 are switched on and 2, 3 and 4 are
    // switched off.
    const DWORD adwBits[5] = {CLAIM_PENG, CLAIM_GANG, CLAIM_CHI, CLAIM_HU, CLAIM_PASS};
    for (int k = 1; k <= 5; ++k) {
        const BOOL bOn = (o & adwBits[k - 1]) != 0 ? TRUE : FALSE;
        m_aClaimOffers[k][kOfferAvailable] = bOn;
        ShowActionButton(k, bOn);
    }
}

void CMJMainGame::OnDrawNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 12) return;
    CGameFrameApp* pApp = GetApplication();
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nChair = W(pBody, 0);
    const int p = ChairToPosition(nChair);
    if (!IsPos(p)) return;
    const int q = NextPosition(p);
    // If the own drawn tile is already in place, this notice brings nothing new and is dropped
    // before it touches sound, clock or turn.
    if (Plays(pApp) && p == kOwnPosition && HasDrawnTile(p)) return;
    PlaySoundByName("SndCatch");
    // The position before the drawer in play order is NextPosition(p). Its tile can no longer be
    // claimed once the next player draws, so it leaves the plate for the river.
    if (IsPos(q)) {
        MoveThrownToRiver(q);
        RefreshRiver(q);
    }
    // Only the drawn slot of the row changes, and PlaceDrawnTile lays that
    // tile out; the own row's clicks are bound again for it.
    PlaceDrawnTile(p, W(pBody, 2), W(pBody, 1));
    if (p == kOwnPosition) RebindHandClicks();
    m_anTurn[kTurnDrawn] = 1;
    if (pContext != nullptr) SetClockValue(pContext->GetTurnSeconds());
    // The first turn value is kept as it was; only the second moves to the player who drew.
    SetTurn(GetTurnFrame(), 2 * p);
    EndClaimChoice();
    HideClaimedTileMarker();
}

// Records whether the own draw is due once the deal has been shown: 0 means it is not our turn
// next, 1 that the draw waits for the claims to end, 2 that it is due. OnClaimEndNotify raises 1
// to 2. Outside the deal nothing is recorded.
void CMJMainGame::NoteDiscardDuringDeal(int p, BOOL bClaimsOver) {
    if (!m_bDealShowing) return;
    if (!Plays(GetApplication()) || PrevPosition(p) != kOwnPosition) {
        m_nDrawAfterDeal = 0;
        return;
    }
    m_nDrawAfterDeal = bClaimsOver ? 2 : 1;
}

void CMJMainGame::OnClaimEndNotify(const BYTE* /*pBody*/, DWORD /*nLength*/) {
    // While the deal is shown the clock stands and the turn is laid afresh
    // at its end: the own draw waits for it (a take already asked for is
    // settled as usual).
    if (m_bDealShowing && !m_bClaimWaiting) {
        if (m_nDrawAfterDeal == 1) m_nDrawAfterDeal = 2;
        return;
    }
    // The own turn has begun already (a discard nobody could claim lets the
    // clock draw at once, before the claims are closed): nothing is left to
    // settle, and the turn clock runs on. Taken as the clock running out,
    // the end would throw the tile just drawn and switch auto-play on.
    if (Plays(GetApplication()) && !m_bClaimWaiting && GetTurnFrame() == kOwnArrow &&
        HasDrawnTile(kOwnPosition))
        return;
    // The end of the claims takes the same path as a clock that has run out, without waiting for a
    // tick. The auto-play count is cleared before OnClockExpired is called.
    m_nAutoPlayTicks = 0;
    SetClockValue(0);
    OnClockExpired();
}

// Only the voice is played here; the tiles are laid when OnPengTakenNotify arrives.
void CMJMainGame::OnPengNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 16) return;
    const int p = ChairToPosition(W(pBody, 3));
    if (IsPos(p)) PlayActionVoice(p, ActionVoiceName(1));
}

void CMJMainGame::OnChiNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 16) return;
    const int p = ChairToPosition(W(pBody, 3));
    if (IsPos(p)) PlayActionVoice(p, ActionVoiceName(9));
    // Unlike a peng, an announced chi sets the clock back to the full claim time. The set itself
    // follows with OnChiTakenNotify.
    if (auto* pContext = dynamic_cast<CGameContext*>(GetGameContext()))
        SetClockValue(pContext->GetClaimSeconds());
}

// Common path for a completed peng (action 1) or chi (action 3). Word 3 is the chair and word 5
// the tile that the marker points to.
void CMJMainGame::LayTakenSet(int nAction, const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 36) return;
    const int nChair = W(pBody, 3);
    const int p = ChairToPosition(nChair);
    if (!IsPos(p) || IsOwnCompletion(nChair)) return;
    LayClaimSet(p, nAction, pBody, FALSE);
    RedrawHand(p);
    ShowClaimedTileMarker(p, W(pBody, 5));
    // The claimer took a discard and has not drawn, yet must now throw, so the drawn mark is
    // cleared and the clock gets the turn time.
    m_anTurn[kTurnDrawn] = 0;
    if (auto* pContext = dynamic_cast<CGameContext*>(GetGameContext()))
        SetClockValue(pContext->GetTurnSeconds());
    SetTurn(GetTurnFrame(), 2 * p);
    EndClaimChoice();
}

void CMJMainGame::OnPengTakenNotify(const BYTE* pBody, DWORD nLength) {
    LayTakenSet(1, pBody, nLength);
}

void CMJMainGame::OnChiTakenNotify(const BYTE* pBody, DWORD nLength) {
    LayTakenSet(3, pBody, nLength);
}

// Announces a gang and, where the flags allow it, offers the player a win on its tile. Words 4 to
// 7 are the flags by chair, which is why 32 bytes are needed. The gang's tiles are laid by
// OnGangKindNotify.
void CMJMainGame::OnGangNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 32) return;
    CGameFrameApp* pApp = GetApplication();
    const int p = ChairToPosition(W(pBody, 0));
    const int nKind = W(pBody, 3);
    if (IsPos(p)) PlayActionVoice(p, ActionVoiceName(nKind == 1 ? 5 : 7));
    if (nKind == 2)
        if (auto* pContext = dynamic_cast<CGameContext*>(GetGameContext()))
            SetClockValue(pContext->GetClaimSeconds());
    if (!Plays(pApp)) return;
    const int nOwnChair = pApp->GetMySeat();
    // The own chair is checked before it is used as an index; otherwise the read could leave words
    // 4 to 7.
    if (nOwnChair < 0 || nOwnChair > 3 || (W(pBody, 4 + nOwnChair) & CLAIM_HU) == 0) return;
    int* r = m_aClaimOffers[kOfferHu];
    r[0] = W(pBody, 1);
    r[1] = W(pBody, 2);
    r[kOfferGangKind] = nKind;
    r[kOfferAvailable] = 1;
    // Actions 4 and 5 are win and pass, in the numbering used by OnDiscardNotify, so the player
    // can also decline.
    ShowActionButton(4, TRUE);
    ShowActionButton(5, TRUE);
}

// Lays another player's gang according to the code, then does what the three kinds share: turn,
// replacement tile, marker and end of the claim choice. Words 10 and 11 describe the replacement,
// hence the 48 bytes.
void CMJMainGame::OnGangKindNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 48) return;
    const int nChair = W(pBody, 3);
    const int p = ChairToPosition(nChair);
    if (!IsPos(p) || IsOwnCompletion(nChair)) return;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nTurnSeconds = pContext != nullptr ? pContext->GetTurnSeconds() : 0;
    switch (dwCode) {
        case GN_GANG_KIND1:
            LayDiscardGang(p, pBody, FALSE);
            RedrawHand(p);
            // Only this kind is built on another player's discard, so only here is the drawn mark
            // cleared.
            m_anTurn[kTurnDrawn] = 0;
            SetClockValue(nTurnSeconds);
            break;
        case GN_GANG_KIND3:
            LayAddedGang(p, pBody, FALSE);
            RedrawHand(p);
            SetClockValue(nTurnSeconds);
            break;
        case GN_GANG_KIND2:
            PlayActionVoice(p, ActionVoiceName(3));
            LayConcealedGang(p, pBody, FALSE);
            RedrawHand(p);
            // The remaining time is extended, not restarted: a clock at 7 goes to 10.
            SetClockValue(GetClockValue() + 3);
            break;
        default:
            // An unknown code returns here, so the turn and the marker stay untouched.
            return;
    }
    SetTurn(GetTurnFrame(), 2 * p);
    // TILE_NONE in word 10 means that no replacement tile came with the gang.
    if (W(pBody, 10) != TILE_NONE) PlaceDrawnTile(p, W(pBody, 11), W(pBody, 10));
    ShowClaimedTileMarker(p, W(pBody, 5));
    EndClaimChoice();
}

// Takes a flower out of another player's hand, counts it on the board and places its replacement.
// Word 4 is the flower and word 5 the replacement; word 6 is handed on to PlaceDrawnTile with it.
void CMJMainGame::OnFlowerNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 28) return;
    const int nChair = W(pBody, 3);
    const int p = ChairToPosition(nChair);
    if (!IsPos(p) || IsOwnCompletion(nChair)) return;
    const int nFlower = W(pBody, 4);
    const int nReplacement = W(pBody, 5);
    PlayActionVoice(p, ActionVoiceName(13));
    if (IsHandFaceUp(p)) {
        if (CMJTileSprite* s = TakeTileFromHand(p, nFlower)) {
            s->Reset();
            // The place is set after Reset, so the sprite ends up marked free whatever Reset
            // leaves behind.
            s->m_nPlace = TP_FREE;
            s->UpdateView();
        }
        InsertDrawnTileOf(p);
        RedrawHand(p);
    } else if (CMJTileSprite* s = m_apHand[p][0]) {
        s->Reset();
        s->m_nPlace = TP_FREE;
        s->UpdateView();
        // The freed sprite must also leave the hand, or slot 0 would go on pointing at a sprite
        // that can be given out again.
        m_apHand[p][0] = nullptr;
    }
    if (m_apBoard[p] != nullptr) m_apBoard[p]->AddFlower();
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    m_anTurn[kTurnDrawn] = 0;
    if (pContext != nullptr) SetClockValue(pContext->GetTurnSeconds());
    SetTurn(GetTurnFrame(), 2 * p);
    // Without a replacement the turn moves on as after a discard: the turn values and the clock
    // set just above are overwritten with those for the claim time, and no tile is placed.
    if (nReplacement == TILE_NONE) {
        SetTurn(2 * p, 2 * PrevPosition(p));
        if (pContext != nullptr) SetClockValue(pContext->GetClaimSeconds());
        return;
    }
    PlaceDrawnTile(p, W(pBody, 6), nReplacement);
    EndClaimChoice();
}

// ---- table notifications

void CMJMainGame::OnPlayerStartedNotify(int nChair) {
    CGameFrameApp* pApp = GetApplication();
    // The player's own start is not announced in the chat, but the ready mark below is shown for
    // every chair that has a board.
    if (pApp != nullptr && nChair != pApp->GetMySeat()) {
        CString line;
        line.Format("<c=%d> %s 已经开始\r\n", static_cast<int>(kStartedColour),
                    MJ_EscapeRichText(pApp->GetSeatDisplayName(nChair)).GetString());
        Chat(pApp, line);
    }
    if (CMJPlayerBoard* pBoard = BoardOfChair(nChair)) pBoard->ShowReady();
}

void CMJMainGame::OnTableWaitNotify() {
    CGameFrameApp* pApp = GetApplication();
    const int nChairs = pApp != nullptr ? pApp->GetSeatCount() : 0;
    for (int i = 0; i < nChairs && i < 4; ++i)
        if (CMJPlayerBoard* pBoard = BoardOfChair(i)) pBoard->HideReady();
    ShowWaitSolo();
}

// Undoes the visible part of OnStartButton: the own ready mark goes and the button and slogan
// return. If play has begun meanwhile, nothing changes.
void CMJMainGame::OnStartRefused() {
    CGameFrameApp* pApp = GetApplication();
    IGameContext* pContext = GetGameContext();
    if (pApp == nullptr || pApp->IsLookOn() || (pContext != nullptr && pContext->IsPlaying())) return;
    if (CMJPlayerBoard* pBoard = BoardOfChair(pApp->GetMySeat())) pBoard->HideReady();
    ShowAndRefresh(m_pBtnStartGame, true);
    ShowAndRefresh(m_pSlogan, true);
}

void CMJMainGame::OnAskViewHandNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 16) return;
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    const DWORD dwAsker = MJ_ReadU32(pBody);
    PlayerRecord* pRecord = pApp->FindUserRecord(dwAsker);
    // An asker without a user record has no name or picture to show, so the request gets no box.
    if (pRecord == nullptr) return;
    CGameFrame* pFrame = pApp->GetGameFrame();
    const CString picture = pFrame != nullptr
                                ? pFrame->BuildCharacterImageName(pRecord->Int<PlayerRecord::kOffWord76>(), 1)
                                : CString();
    auto* pBox = new CLookCardBox();
    AddObject(pBox);
    // Both answers use the same notice, sent to this view, and differ only in the last value.
    // OnMessage passes it to AnswerViewHand, which sends the reply.
    const MsgRecord allow{GetId(), kNoticeAnswerViewHand, dwAsker, 1};
    const MsgRecord refuse{GetId(), kNoticeAnswerViewHand, dwAsker, 0};
    // Drawn on a text canvas: the asker's own name never becomes markup.
    pBox->ShowRequest(MJ_EscapeTextScript(pRecord->GetName()), picture, &allow, &refuse);
    pBox->SetDraggable(true);
    pBox->SetZ(kBoxDepth);
    pBox->Refresh();
    PlaySoundByName("SndHi");
    // The answer buttons' places against the board's centre: the box slides
    // into its corner, and a driver outside adds them to where it comes to rest.
    auto offset = [pBox](Button* p, int k) {
        BaseObject* pBoard = pBox->GetBoard();
        if (p == nullptr || pBoard == nullptr) return 0;
        return static_cast<int>(k == 0 ? p->GetX() - pBoard->GetX() : p->GetY() - pBoard->GetY());
    };
    WriteLog("view-hand box: asker=%lu ok=%d,%d cancel=%d,%d", static_cast<unsigned long>(dwAsker),
             offset(pBox->GetOkButton(), 0), offset(pBox->GetOkButton(), 1),
             offset(pBox->GetCancelButton(), 0), offset(pBox->GetCancelButton(), 1));
    if (pFrame != nullptr) pFrame->SlideInBox(pBox);
}

// Writes the answer to the chat and, if needed, turns the watched hand face down. AnswerViewHand
// also calls this with a record of its own, so words 0, 3, 4 and 5 must keep their places there.
void CMJMainGame::OnViewHandResultNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 24) return;
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    const DWORD dwAnswerer = MJ_ReadU32(pBody);
    const int nChair = W(pBody, 3);
    const DWORD dwAsker = MJ_ReadU32(pBody + 16);
    const BOOL bAllow = W(pBody, 5) != 0 ? TRUE : FALSE;
    CString line;
    line.Format(" <c=%d>%s%s%s看牌 \r\n", static_cast<int>(kAskedViewHandColour),
                MJ_EscapeRichText(pApp->GetUserName(dwAnswerer)).GetString(), bAllow ? "允许" : "禁止",
                MJ_EscapeRichText(pApp->GetUserName(dwAsker)).GetString());
    Chat(pApp, line);
    // Only the looker-on who asked, watching this very seat, hides the hand on a refusal.
    // Permission changes no tiles here; they arrive through OnShowHandsNotify.
    if (pApp->IsLookOn() && nChair == pApp->GetMySeat() && dwAsker == pApp->GetMyUserId() && !bAllow &&
        IsHandFaceUp(kOwnPosition)) {
        HideHandFaces(kOwnPosition);
        RedrawHand(kOwnPosition);
        PlaySoundByName("SndTanPai");
    }
}

void CMJMainGame::OnShowHandsNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 12) return;
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr || W(pBody, 1) != pApp->GetMySeat()) return;
    int nCount = W(pBody, 2);
    // The count is limited to 0 to 32 before it is multiplied, so the length test cannot overflow
    // and the array cannot be overrun. A count of 13 then needs 12 + 52 = 64 bytes.
    if (nCount < 0) nCount = 0;
    if (nCount > 32) nCount = 32;
    if (static_cast<DWORD>(12 + 4 * nCount) > nLength) return;
    int anTiles[32];
    // Places beyond the count are filled with -1, the mark of an empty place.
    for (int i = 0; i < 32; ++i) anTiles[i] = i < nCount ? W(pBody, 3 + i) : -1;
    SetHandTiles(kOwnPosition, anTiles);
    OnSortButton();
    RedrawHand(kOwnPosition);
    PlaySoundByName("SndTanPai");
}

// Refreshes the ranking page at the start and end of a hand. Without advert text, or without a bar
// by that name, it does nothing.
void CMJMainGame::ClickAdvertRanking() {
    CGameFrameApp* pApp = GetApplication();
    CServerNotifyHandler* pHandler = pApp != nullptr ? pApp->GetNotifyHandler() : nullptr;
    if (pHandler == nullptr || pHandler->GetAdvertText().GetLength() == 0) return;
    if (auto* pBar = dynamic_cast<CAdvertBar*>(FindObjectByName("AdvertBar")))
        pBar->ClickPageText("刷新排名");
}

void CMJMainGame::OnRoundResult(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 4 * kResultWords) return;
    CGameFrameApp* pApp = GetApplication();
    if (Plays(pApp)) FlashMainWindow();
    if (W(pBody, kResultQuiet) == 0) PlaySoundByName("SndTanPai");
    // Clock, buttons, info board, marker and hand marks are put away before the hands are opened,
    // so no leftover of play can be used or seen over the result.
    StopTurnClock();
    ShowActionButtons(FALSE);
    ShowInfoBoard(FALSE);
    HideClaimedTileMarker();
    ClearHandMarks();
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nGiver = W(pBody, kResultGiver);
    const int nWinTile = W(pBody, kResultTile);
    for (int c = 0; c < m_nPlayerCount && c < 4; ++c) {
        const int p = ChairToPosition(c);
        if (!IsPos(p)) continue;
        int anHand[32];
        // Unused places must be -1 before the call; without a context the whole hand stays empty.
        for (int& n : anHand) n = -1;
        if (pContext != nullptr) pContext->GetResultHand(c, anHand);
        if (W(pBody, kResultWinner0 + c) > 0) {
            ShowHuEffect(p);
            // LayWinningTile shows the winning tile separately, so when the context calls for that
            // it is taken out of the hand first and does not appear twice.
            if (pContext != nullptr && pContext->IsWinTileApart()) RemoveFromHand(anHand, nWinTile);
            LayOpenHand(p, anHand);
            LayWinningTile(p, nWinTile);
        } else if (HasDrawnTile(p)) {
            // A player who did not win but holds a drawn tile: -1 as the giver means that no one
            // gave the winning tile, and the hand is opened with its own drawn tile. Otherwise the
            // winning tile is passed along.
            if (nGiver != -1)
                LayOpenHandWithTile(p, nWinTile, anHand);
            else
                LayOpenHandWithDrawn(p, anHand);
        } else {
            LayOpenHand(p, anHand);
        }
        RedrawHand(p);
    }
    ClickAdvertRanking();
    SetRoundPhaseEnded();
}

// Checks a relayed message and passes its data on by kind. In the head, word 1 is the sender, word
// 2 the kind and word 4 the length of the data that follows.
void CMJMainGame::OnTableMessageNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < kTableMessageHead) return;
    const DWORD dwKind = MJ_ReadU32(pBody + 8);
    const DWORD nData = MJ_ReadU32(pBody + 16);
    // Subtracting is correct because the length is already known to cover the head; adding the
    // head to a very large data length could wrap round and pass.
    if (nData > nLength - kTableMessageHead) return;
    const BYTE* pData = pBody + kTableMessageHead;
    if (dwKind >= kStatusFirst && dwKind <= kStatusLast) {
        // A status message about a chair counts only from the user seated there.
        if (dwKind == kTableBack || dwKind == MJ_TABLE_AUTO_PLAY_ON || dwKind == MJ_TABLE_AUTO_PLAY_OFF) {
            CGameFrameApp* pApp = GetApplication();
            const DWORD dwSender = MJ_ReadU32(pBody + 4);
            // Data too short to hold a chair gives -1, which the next test refuses.
            const int nChair = nData >= 4 ? static_cast<int>(MJ_ReadU32(pData)) : -1;
            if (pApp == nullptr || nChair < 0 || nChair > 3 || !pApp->IsSeatTaken(nChair) ||
                pApp->GetSeatUserId(nChair) != dwSender) {
                WriteLog("table message %lu about chair %d from user %lu refused: not seated there",
                         static_cast<unsigned long>(dwKind), nChair, static_cast<unsigned long>(dwSender));
                return;
            }
        }
        OnTableStatusMessage(dwKind, pData, nData);
    } else if (dwKind >= kExtraFirst && dwKind <= kExtraLast) {
        OnTableExtraMessage(dwKind, pData, nData);
    }
}

void CMJMainGame::OnTableStatusMessage(DWORD dwKind, const BYTE* pData, DWORD nLength) {
    if (pData == nullptr || nLength < 4) return;
    const int nChair = static_cast<int>(MJ_ReadU32(pData));
    if (dwKind == kTableBack) {
        CMJPlayerBoard* pBoard = BoardOfChair(nChair);
        // Only a chair shown as offline can come back, so a repeated message adds no second chat
        // line.
        if (pBoard == nullptr || !pBoard->IsOffline()) return;
        CGameFrameApp* pApp = GetApplication();
        CString line;
        line.Format(" <z=kr系统通知> <c=%d>%s重新回到了游戏!\r\n", GetIntProperty(50014),
                    pApp != nullptr ? MJ_EscapeRichText(pApp->GetSeatName(nChair)).GetString() : "");
        Chat(pApp, line);
        pBoard->ShowOffline(FALSE);
        for (BaseObject* pObject :
             {static_cast<BaseObject*>(m_pClock), static_cast<BaseObject*>(m_pClockHand)})
            if (pObject != nullptr) {
                pObject->Show();
                pObject->Refresh();
            }
    } else if (dwKind == MJ_TABLE_AUTO_PLAY_ON) {
        OnAutoPlayStarted(nChair);
    } else if (dwKind == MJ_TABLE_AUTO_PLAY_OFF) {
        OnAutoPlayStopped(nChair);
    }
}

void CMJMainGame::OnPlayerOfflineNotify(DWORD dwUserId) {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr || !pApp->IsUserSeated(dwUserId)) return;
    // The notice names a user, so the chair is looked up among the taken seats; if none matches,
    // nothing is shown.
    int nChair = -1;
    for (int i = 0; i < 4; ++i)
        if (pApp->IsSeatTaken(i) && pApp->GetSeatUserId(i) == dwUserId) nChair = i;
    if (nChair < 0) return;
    // When the notice is about the player at this very client, it answers the table that the
    // player is present instead of marking its own board offline.
    if (nChair == pApp->GetMySeat() && Plays(pApp)) {
        PostTableMessage(kTablePresent, 0, nullptr, FALSE);
        return;
    }
    CString line;
    line.Format(" <z=kr系统通知> <c=%d>%s掉线了!\r\n", 0,
                MJ_EscapeRichText(pApp->GetSeatName(nChair)).GetString());
    Chat(pApp, line);
    if (CMJPlayerBoard* pBoard = BoardOfChair(nChair)) pBoard->ShowOffline(TRUE);
}
