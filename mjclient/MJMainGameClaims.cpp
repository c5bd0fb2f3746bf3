// The player's side of a turn: the own draw and the replacement draws of a
// gang or a flower, laying out a flower-kind tile, the pass, peng, chi, gang
// and hu buttons with the take requests that complete a claim (and the wait
// when a higher claim may still come), the gang and hu offers after a draw,
// the marker over a claimed tile, the clock running out and auto-play's step.
// The server decides every claim: the view asks, waits and shows.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/controls/Button.h"
#include "engine/core/EngineMsg.h"
#include "engine/core/EngineUtil.h"
#include "engine/graphics/PictureObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "mjclient/GameCodes.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "platform/win/Cursor.h"
#include "rules/MJTiles.h"

namespace {

// The turn arrow's frame of the position opposite the own seat (where the
// turn goes when a flower brings no replacement).
constexpr int kOppositeArrow = 4;
// An offer record's count word.
constexpr int kOfferCount = 2;
// Claim modes of own tiles (the click mode).
constexpr int kModeNone = 0;
// The mode has a second use: when a take is told to wait, it records which claim is pending, and
// ResendWaitingTakeAtExpiry switches on it.
constexpr int kModePeng = 1;
constexpr int kModeGang = 2;
constexpr int kModeChi = 3;
constexpr int kModeHu = 4;
// Action codes of the claim bar.
constexpr int kActionPeng = 1;
// Peng, gang and hu have the same numbers as their click modes, but the two sets are not
// interchangeable: pass exists only here, and chi only as a mode.
constexpr int kActionGang = 2;
constexpr int kActionHu = 4;
constexpr int kActionPass = 5;
// Voice codes of the own actions.
constexpr int kVoicePeng = 0;
constexpr int kVoiceOwnGang = 2;
constexpr int kVoiceDiscardGang = 4;
constexpr int kVoiceChi = 8;
constexpr int kVoiceFlower = 12;
// A claim record (the request a take sent, 16 words), a draw record (8
// words: 1 tile, 2 wall place, 3 flags) and a gang reply (12 words).
constexpr int kClaimBytes = 64;
// The sizes are in bytes and the positions below in words of 4 bytes, so a draw record of 8 words
// takes 32.
constexpr int kDrawBytes = 32;
constexpr int kGangReplyBytes = 48;
constexpr int kClaimTile = 5;
// SendGangKind3 fills this word itself, from the draw record, before the gang is laid.
constexpr int kClaimReplacement = 10;
constexpr int kDrawTile = 1;
constexpr int kDrawWall = 2;
constexpr int kDrawFlags = 3;
// One bit of the flags word. Flags of 12 (8 + 4) contain it, flags of 7 do not.
constexpr DWORD kHuPossible = 8;
// Real tile ids.
constexpr int kLastTile = 135;
constexpr int kKindCounters = 64;
constexpr DWORD kReplacementDelayMs = 200;
constexpr double kEffectDepth = 5000.0;
// The drawn tile rises this far and slides back.
constexpr double kDrawLift = 10.0;

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. Used for slide targets, which are
// whole numbers.
int Rounded(double d) {
    return static_cast<int>(std::lround(d));
}

void SetButtonImage(CMJMainGame* pView, Button* pButton, const char* pszImage) {
    if (pButton == nullptr) return;
    ImageInfo image;
    pView->GetImageInfo(&image, pszImage, 0);
    pButton->SetImage(&image, true);
    pButton->Refresh();
}

// The chi and gang handlers ask this before acting, because a notice may reach them while the
// button is hidden or disabled.
bool IsUsable(Button* pButton) {
    return pButton != nullptr && pButton->IsVisible() && pButton->IsInputEnabled();
}

// The platform's busy cursor while a gang request blocks, the previous one
// back on every return.
class CBusyCursor {
public:
    // SetCursor returns the cursor it replaces, and that is what the destructor puts back. Copying
    // is forbidden because a copy would restore it a second time.
    CBusyCursor() : m_hPrevious(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~CBusyCursor() { SetCursor(m_hPrevious); }
    CBusyCursor(const CBusyCursor&) = delete;
    CBusyCursor& operator=(const CBusyCursor&) = delete;

private:
    HCURSOR m_hPrevious;
};

}  // namespace

// ---- small helpers of the view's own

namespace {

// A reply's tile and wall place name a real tile on a place of the wall.
bool IsUsableDraw(CMJMainGame* pView, const BYTE* pDraw) {
    const int nTile = Word(pDraw, kDrawTile);
    const int nWall = Word(pDraw, kDrawWall);
    // The wall size is capped at the length of the sprite arrays, so an accepted place is also a
    // valid index. With 136 wall tiles, place 135 passes and 136 does not.
    const int nWallSize = std::min(pView->GetWallTileCount(), MJ_TILE_POOL);
    return nTile >= 0 && nTile <= kLastTile && nWall >= 0 && nWall < nWallSize;
}

int TurnSeconds(CMJMainGame* pView) {
    auto* pContext = dynamic_cast<CGameContext*>(pView->GetGameContext());
    // A context of another type, or none, gives 0 seconds.
    return pContext != nullptr ? pContext->GetTurnSeconds() : 0;
}

int ClaimSeconds(CMJMainGame* pView) {
    auto* pContext = dynamic_cast<CGameContext*>(pView->GetGameContext());
    return pContext != nullptr ? pContext->GetClaimSeconds() : 0;
}

}  // namespace

// ---- drawing

BOOL CMJMainGame::DrawTile() {
    // Nothing on the table changes until the server has answered with a usable draw. On FALSE the
    // view is as it was.
    BYTE abDraw[kDrawBytes] = {};
    if (!RequestDraw(abDraw) || !IsUsableDraw(this, abDraw)) return FALSE;
    if (Plays(GetApplication())) FlashMainWindow();
    // A draw ends any pending claim, so the next clock expiry does not send an old take again.
    m_bClaimWaiting = 0;
    PlaySoundByName("SndCatch");
    // The previous discard was not claimed.
    MoveThrownToRiver(0);
    RefreshRiver(0);
    HideClaimedTileMarker();
    CMJTileSprite* pSprite = PlaceDrawnTile(kOwnPosition, Word(abDraw, kDrawWall), Word(abDraw, kDrawTile));
    // The row has just gained a tile, so the click bindings are renewed to include it.
    RebindHandClicks();
    if (pSprite != nullptr) {
        // The resting place is read before the sprite is shifted, as it is the slide's target. A
        // tile resting at (400, 620) starts at (390, 610) and slides back, and NM_MJ_DRAW_DONE
        // follows.
        const double x = pSprite->GetX();
        const double y = pSprite->GetY();
        pSprite->SetPos(x - kDrawLift, y - kDrawLift);
        pSprite->Refresh();
        if (IsWildTile(pSprite->m_nTile)) pSprite->ShowSpecialFace();
        MsgRecord arrived;
        MakeMsgRecord(&arrived, GetId(), NM_MJ_DRAW_DONE, 0, 0);
        pSprite->m_uSlide = MoveTo(pSprite, Rounded(x), Rounded(y), 4.0, 1.0, 0.0, &arrived);
    }
    // While flower tiles are marked, no gang or hu is offered: the flower has to be laid out
    // first. OnReplacementDraw repeats this step once the replacement has come.
    if (MarkFlowerTiles() == 0) {
        OnOwnTurnHook();
        UpdateGangButton();
        UpdateHuButton(Word(abDraw, kDrawFlags));
    }
    return TRUE;
}

void CMJMainGame::OnReplacementDraw(MsgRecord* pRecord) {
    if (pRecord == nullptr) return;
    // Only a record this view posted is read; the notice's record is freed
    // once copied.
    const auto* pPosted = reinterpret_cast<const BYTE*>(pRecord->param1);
    auto it = std::find_if(m_drawNoticeRecords.begin(), m_drawNoticeRecords.end(),
                           [pPosted](const std::unique_ptr<BYTE[]>& p) { return p.get() == pPosted; });
    if (pPosted == nullptr || it == m_drawNoticeRecords.end()) return;
    // The record is copied to the stack because the erase below frees the block that pPosted
    // points into.
    BYTE abDraw[kDrawBytes];
    std::memcpy(abDraw, it->get(), kDrawBytes);
    m_drawNoticeRecords.erase(it);
    // The address is dead after the erase, so it is taken out of the message. A second delivery of
    // the same address would also fail the search above.
    pRecord->param1 = 0;
    if (!IsUsableDraw(this, abDraw)) return;
    const int nTile = Word(abDraw, kDrawTile);
    if (IsWildTile(nTile) && HasWildTiles()) ShowWildTileEffect();
    // The drawn place still holds the last replacement (two lay-outs before
    // it arrived): that tile joins the standing run first, so that both stay.
    if (m_apHand[kOwnPosition][0] != nullptr) InsertDrawnTile();
    PlaceDrawnTile(kOwnPosition, Word(abDraw, kDrawWall), nTile);
    RebindHandClicks();
    if (MarkFlowerTiles() == 0) {
        OnOwnTurnHook();
        UpdateGangButton();
        UpdateHuButton(Word(abDraw, kDrawFlags));
    }
    RedrawHand(kOwnPosition);
}

namespace {

// A heap copy of the draw record travels to the view as the notice after
// 200 ms; the view keeps it until the notice is handled.
void PostDrawNotice(CMJMainGame* pView, std::vector<std::unique_ptr<BYTE[]>>& records, DWORD dwNotice,
                    const BYTE* pDraw) {
    // Two things leave here: the raw address in the message, and the owner in the records list.
    // Both must name the same block for OnReplacementDraw to accept the notice.
    auto pCopy = std::make_unique<BYTE[]>(kDrawBytes);
    std::memcpy(pCopy.get(), pDraw, kDrawBytes);
    MsgRecord rec;
    MakeMsgRecord(&rec, pView->GetId(), dwNotice, reinterpret_cast<uintptr_t>(pCopy.get()), 0);
    // Not scheduled: no notice will carry it, and it goes at once.
    if (pView->AddDelayedEvent(kReplacementDelayMs, &rec) == 0) return;
    // Moving the owner does not move the block, so the address already in the message stays valid,
    // also when the vector grows later.
    records.push_back(std::move(pCopy));
}

}  // namespace

void CMJMainGame::ShowWildTileEffect() {
    // Without a drawn tile there is nothing to mark.
    CMJTileSprite* pSprite = m_apHand[kOwnPosition][0];
    if (pSprite == nullptr) return;
    pSprite->m_bMarked = 1;
    pSprite->UpdateView();
    const double x = pSprite->GetX();
    const double y = pSprite->GetY();
    // The effect object is made on first use and kept for later ones; only its picture, place and
    // run change.
    if (m_pWildEffect == nullptr) {
        ImageInfo image;
        GetImageInfo(&image, "1366_caishen", 0);
        m_pWildEffect = dynamic_cast<PictureObject*>(CreatePictureObject(&image));
        if (m_pWildEffect == nullptr) return;
        m_pWildEffect->SetZ(kEffectDepth);
    }
    const int nWidth = GetViewWidth();
    RECT rc{};
    CGameFrame::GetMainGameRect(&rc);
    const char* pszImage = "800_caishen";
    double dRaise = 12.0;
    // The small picture is the default, for a view under 1024 or a game area under 800 wide.
    // Otherwise the view width decides: 1280 takes the 1024 picture, 1366 its own, and 1600 or
    // more the 1600 one.
    if (nWidth >= 1024 && rc.right - rc.left >= 800) {
        pszImage = nWidth < 1366 ? "1024_caishen" : (nWidth < 1600 ? "1366_caishen" : "1600_caishen");
        dRaise = 10.0;
    }
    ImageInfo image;
    GetImageInfo(&image, pszImage, 0);
    // When the chosen picture is missing, the effect keeps the one it already has.
    if (image.pPicture != nullptr) m_pWildEffect->SetImage(&image, true);
    m_pWildEffect->SetPos(x, y - dRaise);
    m_pWildEffect->Show();
    m_pWildEffect->Refresh();
    // One run at a time; a picture without frames to play ends at once.
    StopActionsOf(m_pWildEffect->GetId());
    MsgRecord done;
    MakeMsgRecord(&done, GetId(), NM_MJ_WILD_EFFECT_DONE, 0, 0);
    // Either way exactly one NM_MJ_WILD_EFFECT_DONE is asked for, at the end of the run or by an
    // event without delay, so the handler needs no second case.
    if (m_pWildEffect->GetFrameCount() > 1 && m_pWildEffect->GetTotalDuration() > 0)
        PlayFrames(m_pWildEffect, 1, -1, 0, 0, &done);
    else
        AddDelayedEvent(0, &done);
}

// ---- flower

BOOL CMJMainGame::SendFlower(int nPlace) {
    // The place is checked before the row is indexed. The request, and the removal after it, go by
    // tile id and not by place.
    if (nPlace < 0 || nPlace >= kRowCapacity) return FALSE;
    CMJTileSprite* pSprite = m_apHand[kOwnPosition][nPlace];
    if (pSprite == nullptr) return FALSE;
    const int nTile = pSprite->m_nTile;
    PlayActionVoice(kOwnPosition, ActionVoiceName(kVoiceFlower));
    BYTE abDraw[kDrawBytes] = {};
    // A refused request leaves the hand, the buttons and the turn as they were.
    if (!RequestFlower(nTile, abDraw)) return FALSE;
    EnableAllActionButtons(FALSE);
    SetClickMode(kModeNone);
    // The player holds no drawn tile from here until the replacement arrives with its notice.
    m_anTurn[kTurnDrawn] = 0;
    SetClockValue(TurnSeconds(this));
    SetTurn(GetTurnFrame(), kOwnArrow);
    PlaySoundByName("SndCatch");
    // If the hand no longer has the tile, no flower is counted on the board; the rest of the step
    // goes on.
    if (CMJTileSprite* pTaken = TakeTileFromHand(kOwnPosition, nTile)) {
        if (m_apBoard[kOwnPosition] != nullptr) m_apBoard[kOwnPosition]->AddFlower();
        pTaken->Reset();
        pTaken->UpdateView();
    }
    ClearHandMarks();
    // When the flower came from the standing run, the drawn place still holds a tile. It joins the
    // run now, which empties place 0 for the replacement.
    InsertDrawnTile();
    RedrawHand(kOwnPosition);
    // No replacement (or a reply naming no real tile): the turn passes on.
    if (Word(abDraw, kDrawTile) == TILE_NONE || !IsUsableDraw(this, abDraw)) {
        // FALSE here does not mean that the flower was refused. It is laid out already; only no
        // replacement follows.
        SetClockValue(ClaimSeconds(this));
        SetTurn(kOwnArrow, kOppositeArrow);
        return FALSE;
    }
    PostDrawNotice(this, m_drawNoticeRecords, NM_MJ_FLOWER_DRAW, abDraw);
    return TRUE;
}

// ---- pass, peng, chi

void CMJMainGame::OnPassButton() {
    if (!Plays(GetApplication())) return;
    // The bar is closed before the request goes out, so the player cannot choose another claim
    // while passing.
    EnableAllActionButtons(FALSE);
    RequestPass();
}

void CMJMainGame::OnPengButton() {
    if (!Plays(GetApplication())) return;
    PlayActionVoice(kOwnPosition, ActionVoiceName(kVoicePeng));
    EnableAllActionButtons(FALSE);
    // A claim has two steps: this one announces it, the take completes it. They are kept apart so
    // that the take alone can be sent again when the clock runs out.
    RequestPeng();
    SendPengTake();
}

// Sends the take and acts on one of three answers. Told to wait, it notes the pending claim and
// leaves the hand alone; on another refusal it changes nothing; on success it lays the set. Only
// success returns 1.
DWORD CMJMainGame::SendPengTake() {
    BYTE abClaim[kClaimBytes] = {};
    const DWORD dwResult = RequestPengTake(abClaim);
    if (dwResult == RC_WAIT_OTHERS) {
        // The flag and the mode belong together: the flag says that a take is pending, the mode
        // says which one to repeat.
        m_bClaimWaiting = 1;
        m_anTurn[kTurnClickMode] = kModePeng;
        return 0;
    }
    if (dwResult != RC_GAME_OK) return 0;
    m_bClaimWaiting = 0;
    m_anTurn[kTurnClickMode] = kModeNone;
    // A claimed tile takes the place of a draw, so the player goes on to discard without a drawn
    // tile.
    m_anTurn[kTurnDrawn] = 0;
    SetClockValue(TurnSeconds(this));
    SetTurn(GetTurnFrame(), kOwnArrow);
    LayClaimSet(kOwnPosition, kOfferPeng, abClaim, FALSE);
    RedrawHand(kOwnPosition);
    // The marker is placed by looking the tile up among the laid sets, so the set has to be laid
    // and the row redrawn first.
    ShowClaimedTileMarker(kOwnPosition, Word(abClaim, kClaimTile));
    OnOwnTurnHook();
    return 1;
}

void CMJMainGame::OnChiButton() {
    if (!Plays(GetApplication()) || GetTurnFrame() != kOwnArrow || !IsUsable(m_pBtnChi)) return;
    // The button works as a switch. At 1 no choice is open, and a press opens one: the other
    // claims are hidden, the usable tiles marked and the button's picture changed. At 0 the next
    // press undoes all that.
    if (m_bChiChoiceReset) {
        m_bChiChoiceReset = 0;
        SetButtonImage(this, m_pBtnChi, "btn_Xiao_big");
        PlayActionVoice(kOwnPosition, ActionVoiceName(kVoiceChi));
        ShowActionButton(kActionGang, FALSE);
        ShowActionButton(kActionPeng, FALSE);
        ShowActionButton(kActionPass, FALSE);
        RequestChi();
        MarkChiTiles();
        RedrawHand(kOwnPosition);
        SetClickMode(kModeChi);
        return;
    }
    m_bChiChoiceReset = 1;
    SetButtonImage(this, m_pBtnChi, "btn_Chi_big");
    ShowActionButton(kActionPass, TRUE);
    // Peng and gang come back only if they were on offer, as the offer table remembers. Pass
    // returns in any case.
    if (m_aClaimOffers[kOfferPeng][kOfferAvailable]) ShowActionButton(kActionPeng, TRUE);
    if (m_aClaimOffers[kOfferGang][kOfferAvailable]) ShowActionButton(kActionGang, TRUE);
    ClearHandMarks();
    RedrawHand(kOwnPosition);
    SetClickMode(kModeNone);
}

// Settles which two own tiles go with the claimed one, checks them with CanChi and sends the take.
// With no clear pair it returns 0 and sends nothing.
DWORD CMJMainGame::SendChiTake() {
    int anRaised[kListSize];
    int anPair[kListSize];
    std::fill(std::begin(anPair), std::end(anPair), -1);
    const int nRaised = GetSelectedTiles(anRaised);
    const int* pOffer = m_aClaimOffers[kOfferChi];
    // Two raised tiles are the pair. With candidates 40 and 44 only, raising 40 alone gives the
    // pair 40, 44; with three or more candidates a single raised tile is ambiguous and is refused.
    if (nRaised == 2) {
        anPair[0] = anRaised[0];
        anPair[1] = anRaised[1];
    } else if (nRaised == 1 && pOffer[kOfferCount] == 2) {
        // With only two candidates one raised tile is enough.
        anPair[0] = pOffer[kOfferList];
        anPair[1] = pOffer[kOfferList + 1];
    } else {
        return 0;
    }
    const BOOL bChi = CanChi(anPair, pOffer[kOfferTile], anRaised);
    if (!bChi) return 0;
    BYTE abClaim[kClaimBytes] = {};
    const DWORD dwResult = RequestChiTake(anPair, abClaim);
    if (dwResult == RC_WAIT_OTHERS) {
        m_bClaimWaiting = 1;
        m_anTurn[kTurnClickMode] = kModeChi;
        return 0;
    }
    if (dwResult != RC_GAME_OK) return 0;
    // Only an accepted chi closes the bar. After a refusal the choice stays open and the player
    // can raise other tiles.
    EnableAllActionButtons(FALSE);
    m_bClaimWaiting = 0;
    m_anTurn[kTurnClickMode] = kModeNone;
    m_anTurn[kTurnDrawn] = 0;
    SetClockValue(TurnSeconds(this));
    LayClaimSet(kOwnPosition, kOfferChi, abClaim, FALSE);
    ClearHandMarks();
    RedrawHand(kOwnPosition);
    ShowClaimedTileMarker(kOwnPosition, Word(abClaim, kClaimTile));
    OnOwnTurnHook();
    // The laid set has changed what stands in the hand; UpdateGangButton itself returns at once
    // when there is no drawn tile.
    UpdateGangButton();
    // The arrow already points at the own seat.
    return static_cast<DWORD>(bChi);
}

// ---- gang

int CMJMainGame::MarkSingleConcealedGang() {
    // Returns how many kinds occur exactly four times. For one such kind it also selects a
    // standing tile, ready to be sent. For two or more it selects nothing, and OnGangButton lets
    // the player choose.
    int anCounts[kKindCounters] = {};
    const int nMax = std::min(GetMaxHandTiles(), MJ_ROW_PLACES);
    auto kindOf = [](const CMJTileSprite* p) { return MJ_GetTileKind(p->m_nTile, 0); };
    // Guards the counter array: a kind outside 0 to 63 is left out in both loops instead of
    // indexing beyond it.
    auto counts = [](int nKind) { return nKind >= 0 && nKind < kKindCounters; };
    // Laid pengs count with the standing tiles: an added gang is found too.
    for (int i = 0; i < nMax; ++i) {
        const CMJTileSprite* p = m_apHand[kOwnPosition][i];
        if (p == nullptr || !p->m_bShown || p->m_nMeld == kMeldGang || p->m_nMeld == kMeldChi) continue;
        const int nKind = kindOf(p);
        if (counts(nKind)) ++anCounts[nKind];
    }
    const int nFours = static_cast<int>(std::count(std::begin(anCounts), std::end(anCounts), 4));
    if (nFours != 1) return nFours;
    // Only a standing tile may be selected. With a laid peng and its fourth tile in the hand, that
    // is the fourth tile. Stopping at the first match keeps the selection at one, which
    // OnGangButton requires.
    for (int i = 0; i < nMax; ++i) {
        CMJTileSprite* p = m_apHand[kOwnPosition][i];
        if (p == nullptr || !p->m_bShown || !p->m_bInHandRow) continue;
        const int nKind = kindOf(p);
        if (counts(nKind) && anCounts[nKind] == 4) {
            p->m_bSelected = 1;
            break;
        }
    }
    return nFours;
}

// Without the turn or a drawn tile the gang is on the discard. Otherwise the hand is searched:
// several gangs open or close a choice, while a single one is sent at once. m_bGangRerun marks the
// call made after a refusal, in which nothing may be sent.
void CMJMainGame::OnGangButton() {
    if (!Plays(GetApplication())) return;
    if (GetTurnFrame() != kOwnArrow || !HasDrawnTile(kOwnPosition)) {
        if (m_bGangRerun) return;
        // A gang on the discard.
        PlayActionVoice(kOwnPosition, ActionVoiceName(kVoiceDiscardGang));
        EnableAllActionButtons(FALSE);
        BYTE abReply[kGangReplyBytes] = {};
        // As with peng, the claim is announced first, and the take follows only if that succeeded.
        if (RequestGang(abReply)) SendGangKind1();
        return;
    }
    if (!IsUsable(m_pBtnGang)) return;
    if (!m_bGangRerun) PlayActionVoice(kOwnPosition, ActionVoiceName(kVoiceOwnGang));
    const int nGangs = MarkSingleConcealedGang();
    if (nGangs > 1) {
        if (m_bGangChoiceReset) {
            // After a refusal the step only closes a choice; it opens none.
            if (m_bGangRerun) return;
            // 0 means that the choice is open, 1 that it is closed. The next press reads this to
            // know which way to switch.
            m_bGangChoiceReset = 0;
            SetButtonImage(this, m_pBtnGang, "btn_Xiao_big");
            MarkConcealedGangTiles();
            RedrawHand(kOwnPosition);
            SetClickMode(kModeGang);
            return;
        }
        m_bGangChoiceReset = 1;
        SetButtonImage(this, m_pBtnGang, "btn_Gang_big");
        // The raised tile of a pending gang must stay raised, because ResendWaitingTakeAtExpiry
        // reads the selection to repeat the take.
        if (m_bClaimWaiting && GetClickMode() == kModeGang) return;
        ClearHandMarks();
        RedrawHand(kOwnPosition);
        SetClickMode(kModeNone);
        return;
    }
    // A refused gang is not asked again within the same press.
    if (m_bGangRerun) return;
    int anSelected[kListSize];
    // When no kind had four, nothing was selected above, and only a single tile raised by the
    // player gets past this test.
    if (GetSelectedTiles(anSelected) != 1) return;
    int anSame[kListSize];
    FindSameKindTiles(anSelected[0], anSame);
    const int nPlace = FindTileIndex(kOwnPosition, anSame[0]);
    if (nPlace < 0) return;
    // The meld of the first tile listed decides the kind of gang. In a laid peng it is an added
    // gang, standing free it is a concealed one, and in any other set nothing is sent.
    switch (m_apHand[kOwnPosition][nPlace]->m_nMeld) {
        case kMeldPeng:
            SendGangKind3(anSelected[0]);
            break;
        case 0:
            SendGangKind2(anSelected[0]);
            break;
        default:
            break;
    }
}

// Completes a gang on another player's discard. The set is laid at once, while the replacement
// tile arrives separately through the delayed notice.
DWORD CMJMainGame::SendGangKind1() {
    CBusyCursor busy;
    if (!Plays(GetApplication())) return 0;
    BYTE abClaim[kClaimBytes] = {};
    BYTE abDraw[kDrawBytes] = {};
    const DWORD dwResult = RequestGangKind1(abClaim, abDraw);
    if (dwResult == RC_WAIT_OTHERS) {
        m_bClaimWaiting = 1;
        m_anTurn[kTurnClickMode] = kModeGang;
        RedrawHand(kOwnPosition);
        return 0;
    }
    if (dwResult != RC_GAME_OK) return 0;
    m_bClaimWaiting = 0;
    // Cleared because the replacement is not in the hand yet.
    m_anTurn[kTurnDrawn] = 0;
    SetClickMode(kModeNone);
    SetClockValue(TurnSeconds(this));
    SetTurn(GetTurnFrame(), kOwnArrow);
    LayDiscardGang(kOwnPosition, abClaim, FALSE);
    RedrawHand(kOwnPosition);
    ShowClaimedTileMarker(kOwnPosition, Word(abClaim, kClaimTile));
    // The draw is passed on without a look at its contents; OnReplacementDraw tests tile and wall
    // place before using them.
    PostDrawNotice(this, m_drawNoticeRecords, NM_MJ_GANG_DRAW, abDraw);
    return 1;
}

DWORD CMJMainGame::SendGangKind2(int nTile) {
    CBusyCursor busy;
    if (!Plays(GetApplication())) return 0;
    BYTE abClaim[kClaimBytes] = {};
    BYTE abDraw[kDrawBytes] = {};
    if (!RequestGangKind2(nTile, abClaim, abDraw)) {
        // The gang button's step once more: an open choice closes, nothing is sent.
        const int bWasRerun = m_bGangRerun;
        // The flag makes OnGangButton return before each of its sends. Without it a refused gang
        // would lead straight back into this method and be asked again without end. The old value
        // is restored afterwards.
        m_bGangRerun = 1;
        OnGangButton();
        m_bGangRerun = bWasRerun;
        return 0;
    }
    m_anTurn[kTurnDrawn] = 0;
    SetClickMode(kModeNone);
    // The running clock is extended, not restarted: with 8 seconds left the player now has 11.
    SetClockValue(GetClockValue() + 3);
    LayConcealedGang(kOwnPosition, abClaim, FALSE);
    ClearHandMarks();
    RedrawHand(kOwnPosition);
    ShowActionButton(kActionGang, FALSE);
    ShowClaimedTileMarker(kOwnPosition, Word(abClaim, kClaimTile));
    PostDrawNotice(this, m_drawNoticeRecords, NM_MJ_GANG_DRAW, abDraw);
    return 1;
}

DWORD CMJMainGame::SendGangKind3(int nTile) {
    CBusyCursor busy;
    CGameFrameApp* pApp = GetApplication();
    if (!Plays(pApp)) return 0;
    int anSame[kListSize];
    FindSameKindTiles(nTile, anSame);
    // The added tile comes from the own hand, so the offer is filled in here, with the own seat as
    // its source.
    m_aClaimOffers[kOfferGang][kOfferTile] = nTile;
    m_aClaimOffers[kOfferGang][kOfferChair] = pApp->GetMySeat();
    // A pending gang has been announced already. When it is repeated after the wait, only the take
    // goes out.
    if (!m_bClaimWaiting) {
        BYTE abReply[kGangReplyBytes] = {};
        if (!RequestGangWithTiles(anSame, abReply)) return 0;
    }
    BYTE abClaim[kClaimBytes] = {};
    BYTE abDraw[kDrawBytes] = {};
    const DWORD dwResult = RequestGangKind3(anSame, abClaim, abDraw);
    if (dwResult == RC_WAIT_OTHERS) {
        // The wait runs on the claim time, and hu is taken off the bar meanwhile. The hand stays
        // as it is until a later take succeeds.
        ShowActionButton(kActionHu, FALSE);
        SetClockValue(ClaimSeconds(this));
        m_bClaimWaiting = 1;
        m_anTurn[kTurnClickMode] = kModeGang;
        RedrawHand(kOwnPosition);
        return 0;
    }
    if (dwResult != RC_GAME_OK) return 0;
    // LayAddedGang gets only the claim record, so the replacement tile has to be written into it
    // before the call.
    PutWord(abClaim, kClaimReplacement, Word(abDraw, kDrawTile));
    m_bClaimWaiting = 0;
    m_anTurn[kTurnClickMode] = kModeNone;
    m_anTurn[kTurnDrawn] = 0;
    SetClockValue(TurnSeconds(this));
    LayAddedGang(kOwnPosition, abClaim, FALSE);
    ClearHandMarks();
    RedrawHand(kOwnPosition);
    ShowActionButton(kActionGang, FALSE);
    ShowClaimedTileMarker(kOwnPosition, Word(abClaim, kClaimTile));
    PostDrawNotice(this, m_drawNoticeRecords, NM_MJ_GANG_DRAW, abDraw);
    return 1;
}

// ---- hu

DWORD CMJMainGame::SendHu() {
    if (!Plays(GetApplication())) return 0;
    // The bar closes even when no hu is on offer and nothing is sent.
    EnableAllActionButtons(FALSE);
    if (!m_aClaimOffers[kOfferHu][kOfferAvailable]) return 0;
    // A drawn tile in the hand means a self-drawn hu; without one the hu is on another player's
    // tile.
    const DWORD dwResult = HasDrawnTile(kOwnPosition) ? RequestHuSelfDrawn() : RequestHu();
    if (dwResult == RC_WAIT_OTHERS) {
        m_bClaimWaiting = 1;
        m_anTurn[kTurnClickMode] = kModeHu;
        return 0;
    }
    // 1 means that the request went out, not that the hu was granted: any answer but a failed send
    // counts.
    return dwResult == RC_SEND_FAILED ? 0 : 1;
}

void CMJMainGame::OnHuButton() {
    // OnAutoPlayButton switches the mode, so it is called only while auto-play is on; otherwise
    // this would turn it on.
    if (m_bAutoPlay) OnAutoPlayButton();
    SendHu();
}

// ---- the offers after a draw

void CMJMainGame::UpdateGangButton() {
    // Without a drawn tile the earlier offer is left as it stands, not withdrawn.
    if (!HasDrawnTile(kOwnPosition)) return;
    int anList[kListSize];
    // -1 marks an unused entry. The list keeps the places of the row, so gaps in the hand stay as
    // -1.
    std::fill(std::begin(anList), std::end(anList), -1);
    const int nMax = std::min(GetMaxHandTiles(), kListSize);
    for (int i = 0; i < nMax; ++i) {
        const CMJTileSprite* p = m_apHand[kOwnPosition][i];
        // Tiles of a laid gang or chi cannot form a new gang. Those of a peng stay in the list, as
        // a fourth tile can be added to them.
        if (p != nullptr && p->m_bShown && p->m_nMeld != kMeldGang && p->m_nMeld != kMeldChi)
            anList[i] = p->m_nTile;
    }
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int w1 = pContext != nullptr ? pContext->GetWildTile1() : -1;
    const int w2 = pContext != nullptr ? pContext->GetWildTile2() : -1;
    int* pOffer = m_aClaimOffers[kOfferGang];
    int* pCandidates = pOffer + kOfferList;
    const int nFound = MJ_FindAnyConcealedGang(anList, kListSize, w1, w2,
                                               static_cast<DWORD>(GetTileRuleMode()), pCandidates);
    BOOL bOffered = FALSE;
    if ((nFound & MJ_CLAIM_GANG) != 0) {
        const int nCount = CountHand(pCandidates);
        pOffer[kOfferCount] = nCount;
        // A candidate lying in a laid set cannot be played.
        int nLeft = nCount;
        // Each candidate lying in a laid set is subtracted. With four candidates of which three
        // lie in a peng, nLeft falls from 4 to 1 and the gang is offered; with none standing it
        // reaches 0 and the button stays away.
        for (int k = 0; k < kListSize; ++k) {
            if (pCandidates[k] == -1) continue;
            const int nPlace = FindTileIndex(kOwnPosition, pCandidates[k]);
            const CMJTileSprite* p = nPlace >= 0 ? m_apHand[kOwnPosition][nPlace] : nullptr;
            if (p != nullptr && !p->m_bInHandRow) --nLeft;
        }
        bOffered = nLeft > 0 ? TRUE : FALSE;
    }
    // Stored also when it is FALSE, so that an old offer does not survive. OnChiButton reads this
    // entry when it brings the buttons back.
    pOffer[kOfferAvailable] = bOffered;
    ShowActionButton(kActionGang, bOffered);
}

void CMJMainGame::UpdateHuButton(int nFlags) {
    // Place 0 is the drawn tile's place; when it is empty, the offer is not touched.
    const CMJTileSprite* p = m_apHand[kOwnPosition][0];
    if (p == nullptr) return;
    int* pOffer = m_aClaimOffers[kOfferHu];
    pOffer[kOfferTile] = p->m_nTile;
    // The server decides whether hu is possible; the view only reads the bit. SendHu later sends
    // nothing unless this entry is set.
    pOffer[kOfferAvailable] = (static_cast<DWORD>(nFlags) & kHuPossible) == kHuPossible ? 1 : 0;
    ShowActionButton(kActionHu, pOffer[kOfferAvailable]);
}

// ---- the marker over a claimed tile

void CMJMainGame::ShowClaimedTileMarker(int nPosition, int nTile) {
    if (m_pClaimedTileMarker == nullptr) {
        ImageInfo image;
        GetImageInfo(&image, "arrow_ani2", 0);
        if (image.pPicture == nullptr) return;
        m_pClaimedTileMarker = dynamic_cast<PictureObject*>(CreatePictureObject(&image));
        if (m_pClaimedTileMarker == nullptr) return;
        m_pClaimedTileMarker->SetZ(kEffectDepth);
        // The animation is started once, with the object. Later calls only move and show it.
        PlayFrames(m_pClaimedTileMarker, 0, -1, 0, 0, nullptr);
    }
    CMJTileSprite* pSprite = FindMeldTile(nPosition, nTile);
    // A tile that is not among the laid sets leaves the marker where it was, hidden or shown.
    if (pSprite == nullptr) return;
    const double x = pSprite->GetX();
    const double y = pSprite->GetY();
    const double w = pSprite->GetWidth();
    const double h = pSprite->GetHeight();
    double mx = x;
    double my = y;
    double dAngle = 0.0;
    // The offset and angle depend on the side of the table. At position 0 a tile at (100, 500) and
    // 40 wide puts the marker at (130, 495), turned by 270 degrees; position 2 mirrors this to
    // (70, 495) at 90.
    switch (nPosition) {
        case 0:
            mx = x + 0.75 * w;
            my = y - 5;
            dAngle = 270.0;
            break;
        case 1:
            my = y + 0.75 * h;
            dAngle = 180.0;
            break;
        case 2:
            mx = x - 0.75 * w;
            my = y - 5;
            dAngle = 90.0;
            break;
        default:
            my = y - 0.75 * h;
            break;
    }
    m_pClaimedTileMarker->SetAngle(dAngle);
    m_pClaimedTileMarker->SetPos(mx, my);
    m_pClaimedTileMarker->Show();
    m_pClaimedTileMarker->Refresh();
}

void CMJMainGame::HideClaimedTileMarker() {
    if (m_pClaimedTileMarker == nullptr) return;
    // Only hidden, not destroyed: the next claim shows the same object again.
    m_pClaimedTileMarker->Hide();
    m_pClaimedTileMarker->Refresh();
}

// ---- the clock and auto-play

bool CMJMainGame::ResendWaitingTakeAtExpiry() {
    // Returns true when the expiry has been dealt with. A pending chi is not handled here: it
    // falls through to false, and OnClockExpired takes it up.
    EnableAllActionButtons(FALSE);
    // The marks go only when no take is pending, since SendChiTake reads the raised tiles to
    // repeat its pair.
    if (!m_bClaimWaiting && GetClickMode() == kModeChi) ClearHandMarks();
    // A waiting take is sent again.
    if (m_bClaimWaiting) {
        switch (GetClickMode()) {
            case kModePeng:
                // The mode is cleared before the take is repeated, as the take sets it again if
                // the answer is once more to wait. The other order would wipe out that new mode.
                SetClickMode(kModeNone);
                SendPengTake();
                return true;
            case kModeGang: {
                SetClickMode(kModeNone);
                if (!HasDrawnTile(kOwnPosition)) {
                    SendGangKind1();
                    // Cleared whatever the answer was, so this gang is not repeated at the next
                    // expiry.
                    m_bClaimWaiting = 0;
                    return true;
                }
                int anSelected[kListSize];
                if (GetSelectedTiles(anSelected) == 1) {
                    int anSame[kListSize];
                    // With the list preset to -1, finding no tiles leaves a negative first entry,
                    // and the lookup below is skipped.
                    std::fill(std::begin(anSame), std::end(anSame), -1);
                    FindSameKindTiles(anSelected[0], anSame);
                    const int nPlace = anSame[0] >= 0 ? FindTileIndex(kOwnPosition, anSame[0]) : -1;
                    const CMJTileSprite* p = nPlace >= 0 ? m_apHand[kOwnPosition][nPlace] : nullptr;
                    // With a drawn tile in the hand, only an added gang is repeated here, so the
                    // kind must have a laid peng. If the take fails, the code below gives the
                    // claim up.
                    if (p != nullptr && p->m_nMeld == kMeldPeng && SendGangKind3(anSelected[0]) != 0)
                        return true;
                }
                m_bClaimWaiting = 0;
                return true;
            }
            case kModeHu:
                SetClickMode(kModeNone);
                SendHu();
                m_bClaimWaiting = 0;
                return true;
            default:
                break;
        }
    }
    return false;
}

// The cases are tried in a fixed order: repeat a pending take, close an open gang choice, try a
// pending chi, discard the drawn tile, or draw. A claim thus gets its chance before the turn moves
// on.
void CMJMainGame::OnClockExpired() {
    CGameFrameApp* pApp = GetApplication();
    if (!Plays(pApp)) return;
    if (ResendWaitingTakeAtExpiry()) return;
    const bool bOwnTurn = GetTurnFrame() == kOwnArrow;
    if (bOwnTurn && GetClickMode() == kModeGang) {
        SetClickMode(kModeNone);
        ClearHandMarks();
        RedrawHand(kOwnPosition);
    }
    if (m_bClaimWaiting && GetClickMode() == kModeChi) {
        if (SendChiTake()) return;
        // The chi cannot be completed: the own draw follows.
        m_bClaimWaiting = 0;
        ClearHandMarks();
        RedrawHand(kOwnPosition);
    }
    if (bOwnTurn && HasDrawnTile(kOwnPosition)) {
        ClearHandMarks();
        m_bClaimWaiting = 0;
        const CMJTileSprite* pDrawn = m_apHand[kOwnPosition][0];
        // Place 0 can be read because HasDrawnTile has just confirmed a tile there. A flower
        // cannot be discarded like the others and is laid out instead.
        if (IsFlowerTile(pDrawn->m_nTile))
            SendFlower(0);
        else
            DiscardTile(0);
        // Auto-play takes over; already on, it stays on.
        if (!m_bAutoPlay) OnAutoPlayButton();
        return;
    }
    // The turn is the player's but nothing has been drawn: the tile on the plate was not claimed,
    // so the view draws for the player.
    if (bOwnTurn && HasThrownTile(0)) {
        m_anTurn[kTurnClickMode] = kModeNone;
        m_anTurn[kTurnDrawn] = 1;
        SetClockValue(TurnSeconds(this));
        DrawTile();
    }
}

// One step of auto-play, which passes on claims and plays a tile in the own turn. It acts only
// with the turn or with a pass on offer.
void CMJMainGame::AutoPlayTick() {
    if (!Plays(GetApplication())) return;
    const BOOL bPass = IsActionButtonEnabled(kActionPass);
    if (GetTurnFrame() != kOwnArrow && !bPass) return;
    // With a delay of 3, the first two ticks only count and the third acts. Ticks outside the turn
    // return earlier and do not count.
    if (++m_nAutoPlayTicks < m_nAutoPlayDelay) return;
    m_nAutoPlayTicks = 0;
    // A pass goes first: auto-play takes no peng, chi, gang or hu by itself.
    if (bPass) {
        OnPassButton();
        return;
    }
    if (!HasDrawnTile(kOwnPosition)) return;
    // The first tile that is not wild, else the last standing one.
    const int nLast = LastStandingIndex(kOwnPosition);
    int nPlace = nLast;
    // The search begins at the drawn tile's place, so a drawn tile that is not wild goes straight
    // out. Gaps are skipped, and the last place is left out because it is already the fallback,
    // even if wild.
    for (int i = 0; i < nLast; ++i) {
        const CMJTileSprite* p = m_apHand[kOwnPosition][i];
        if (p != nullptr && !IsWildTile(p->m_nTile)) {
            nPlace = i;
            break;
        }
    }
    // Covers a hand without a standing tile, where the index may be negative, and an empty place.
    if (nPlace < 0 || m_apHand[kOwnPosition][nPlace] == nullptr) return;
    if (IsFlowerTile(m_apHand[kOwnPosition][nPlace]->m_nTile))
        SendFlower(nPlace);
    else
        DiscardTile(nPlace);
}
