// CMJMainGame: the generic mahjong table view, the engine object "MainGame".
// It owns every sprite of the table, turns the player's clicks into game
// requests and the server's game notifications into tile moves, animations
// and voices. Arrays by seat are indexed by screen position, never by chair.
// The game's view derives from it; every operation is virtual so that a
// replacement takes effect everywhere. Bodies arrive with the table issues.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/MainGame.h"

class Button;
class CDigitCounter;
class CGameFrameApp;
class CMJPlayerBoard;
class CMJTileSprite;
class CVolumeSlider;
class IGameContext;
struct CParticleBlock;
class PictureObject;
class TextObject;

constexpr int MJ_TILE_POOL = 168;
constexpr int MJ_ROW_PLACES = 32;
constexpr int MJ_RIVER_PLACES = 36;
constexpr int MJ_TURN_WORDS = 21;
constexpr int MJ_CLAIM_OFFERS = 9;
// Words of the turn state: the mover has drawn, the arrow's frame for the
// mover (2 x position), the frame it shows, the click mode of own tiles, a
// discard waiting for claims.
constexpr int kTurnDrawn = 1;
constexpr int kTurnFrame = 4;
constexpr int kTurnShownFrame = 5;
constexpr int kTurnClickMode = 10;
constexpr int kTurnDiscardPending = 11;
constexpr int MJ_CLAIM_OFFER_WORDS = 49;

// The pictures and the points of one form of the information board, on its
// surface.
struct MJInfoBoardForm {
    struct Spot {
        int x, y;
    };
    const char* pszBackground;
    const char* pszSilverLabel;
    const char* pszWildLabel;
    const char* pszDigits;
    const char* pszUnit;
    Spot silverLabel, wildLabel, text;
    Spot silverLabelAlone, textAlone;
    // The tile's centre from the board's left edge and centre line.
    Spot tile;
};

// The view's own control notices (sent to the view by its controls).
enum : DWORD {
    // The turn clock's second, from its repeating event.
    NM_MJ_CLOCK_TICK = 80000107,
    NM_MJ_INPUT_HOOK = 80000110,
    // Timed notices of the view to itself: the dice, the deal.
    NM_MJ_DICE_DONE = 80001107,
    NM_MJ_DICE_PAIR_DONE = 80001108,
    NM_MJ_DEAL_SEAT = 80001109,
    NM_MJ_DEAL_DONE = 80001110,
    NM_MJ_NOTICE_80001112 = 80001112,
    NM_MJ_START_GAME = 80001129,
    NM_MJ_ASK_CARD_VIEW = 80001130,
    NM_MJ_CHI = 80001131,
    NM_MJ_PENG = 80001132,
    NM_MJ_GANG = 80001133,
    NM_MJ_HU = 80001134,
    NM_MJ_PASS = 80001135,
    NM_MJ_VOLUME = 80001136,
    NM_MJ_MUSIC_SWITCH = 80001137,
    NM_MJ_EFFECT_SWITCH = 80001138,
    NM_MJ_SORT = 80001140,
    NM_MJ_AUTO_PLAY = 80001141,
    NM_MJ_HIDE_SKILL = 80001142,
    NM_MJ_SHOW_SKILL = 80001143,
    NM_MJ_VOLUME_PANEL_FOCUS = 80001151,
    NM_MJ_MUSIC_SLIDER = 80001152,
    NM_MJ_EFFECT_SLIDER = 80001153,
    // The tool panel arrived after a slide out or in.
    NM_MJ_SKILL_SLID_OUT = 80001158,
    NM_MJ_SKILL_SLID_IN = 80001159,
    // The sort's particles ended; the sort picture reached the hand.
    NM_MJ_SORT_PARTICLES_DONE = 80001162,
    NM_MJ_SORT_ARRIVED = 80001163,
    // The replacement tile of an own gang or flower (a draw record in
    // parameter 1); the drawn tile arrived in the row; the wild effect ended.
    NM_MJ_GANG_DRAW = 80001113,
    NM_MJ_FLOWER_DRAW = 80001114,
    NM_MJ_DRAW_DONE = 80001160,
    NM_MJ_WILD_EFFECT_DONE = 80001165,
};

// Table-message kinds of the own auto-play (data: the own chair).
constexpr DWORD MJ_TABLE_AUTO_PLAY_ON = 19840329;
constexpr DWORD MJ_TABLE_AUTO_PLAY_OFF = 19840330;
// A new start is refused this long after the own auto-play stopped.
constexpr DWORD kAutoPlayLockMs = 5000;

class CMJMainGame : public CMainGame {
public:
    CMJMainGame();
    ~CMJMainGame() override;

    // ---- engine and scene
    // Builds every object of the table once (the creators below, in order).
    void OnCreate() override;
    // The turn arrow's steps; everything else is the base's.
    DWORD OnMessage(MsgRecord* pRecord) override;
    // The scene rectangle was set: lay the view out again.
    void OnLayout() override { OnResize(); }
    virtual void OnResize();
    virtual void OnGameReady();
    // The two hooks of a network error: clear the table, rebuild it.
    void NetworkErrorHook1() override { ClearRound(); }
    void NetworkErrorHook2() override { RebuildTable(); }
    // The table emptied for a new hand: every pooled sprite free, the wall
    // rebuilt and shown, the boards without marks, the claim bar hidden.
    virtual void ClearRound();
    // The table laid again from the table state (on a cleared table): the
    // rows, sets, rivers and wall, the bar, the board, the clock, the turn.
    virtual void RebuildTable();

    // ---- building the view
    virtual void CreateDice();
    virtual void CreateTileSprites();
    virtual void CreatePlayerBoards(int nCount);
    virtual void CreateActionButtons();
    virtual void CreateToolButtons();
    virtual void CreateClock();
    virtual void CreateSloganPictures();
    // The hook object's id.
    virtual DWORD CreateInputHook();
    virtual void LoadViewSettings() {}
    virtual CGameFrameApp* GetApplication();
    virtual IGameContext* GetGameContext();
    // One image button at depth 10000 with the touch and hit sounds; pszTip
    // (may be null) becomes a tooltip 120 wide.
    virtual Button* CreateButton(const char* pszImage, const MsgRecord* pClick, const char* pszTip, int nTag,
                                 DWORD dwStyle, DWORD dwBodyFlags);

    // ---- framework notices and buttons
    virtual void RefreshTableState();
    // Each taken chair's board shows its player again (and is shown).
    virtual void RefreshSeatBoards();
    virtual void RefreshPlayers();
    virtual void OnPlayerEnter(const BYTE* pRecord);
    virtual void OnPlayerLeave(const BYTE* pRecord);
    virtual void OnPlayerRecord1(const BYTE* /*pRecord*/) {}
    virtual void OnPlayerRecord2(const BYTE* /*pRecord*/) {}
    virtual void OnTableArranged();
    virtual void OnStartButton();
    // Down while above 0; at 0 the expiry once and the idle ping at ticks 3, 13, ...
    virtual void OnClockTick();
    // Asks the server to switch the own auto-play; refused within the lock.
    virtual void OnAutoPlayButton();
    // The own standing tiles sorted under a moving picture with particles.
    virtual void OnSortButton();
    virtual void OnVolumeButton();
    // The volume panel lost the focus to a click at (x, y).
    virtual void OnVolumePanelClick(int x, int y);
    virtual void ToggleMusic();
    virtual void ToggleEffects();
    virtual void OnMusicSlider();
    virtual void OnEffectSlider();
    virtual void SlideSkillPanel(BOOL bShow);
    virtual void ShowSkillButtons(BOOL bSlidOut);
    virtual void OnAskViewHandButton();
    virtual void AnswerViewHand(uintptr_t p1, uintptr_t p2);
    // Notice 80000110: a press on no object inside the view ends the own auto-play.
    virtual void CheckAutoPlayClick(uintptr_t p2);
    virtual void StartBackgroundMusic();
    virtual void ToggleGameSetPanel() {}

    // ---- rule numbers
    virtual int GetTileSetSize() { return 168; }
    virtual int GetTileRuleMode() { return 0; }
    virtual BOOL HasWildTiles() { return TRUE; }
    virtual int GetWallTileCount() { return 152; }
    virtual int GetRuleNumber5() { return 0; }
    virtual int GetMaxHandTiles() { return 18; }
    virtual int GetFullHandTiles() { return 14; }

    // ---- seat arithmetic of the view (over m_nPlayerCount)
    virtual void GetNeighbourPositions(int nPosition, int* pnFirst, int* pnSecond);
    virtual void GetOtherPositions(int nPosition, int* pnFirst, int* pnSecond);
    virtual int PositionToChair(int nPosition);
    // The position that plays after this one.
    virtual int PrevPosition(int nPosition);
    virtual int NextPosition(int nPosition);
    virtual int OppositePosition(int nPosition);
    virtual int ChairToPosition(int nChair);
    virtual int PrevChair(int nChair);
    virtual int NextChair(int nChair);
    virtual int OppositeChair(int nChair);

    // The tile sizes and gaps of the screen class; the arguments are unused here.
    virtual void InitTileMetrics(int nWidth, int nHeight);

    // ---- wall
    virtual void BuildWall();
    virtual void ShowWall(BOOL bShow);
    virtual void GetWallStackCounts(int anCounts[4]);
    virtual int GetWallStackCountOfSide(int nPosition);
    virtual int GetWallStartIndex(int nPosition);
    virtual void SyncWallWithTable();
    virtual void PlayDealAnimation();
    virtual void OnTileThrown(int nPosition);

    // ---- hands, rivers and turn state
    // Every row emptied (a tile still there back to the pool), then places
    // 1-13 of each given free standing sprites.
    virtual void AllocateHandSprites();
    // Highest place below the row capacity holding a present standing tile; -1.
    virtual int LastStandingIndex(int nPosition);
    // Highest place below the row capacity whose present sprite shows the tile; -1.
    virtual int FindTileIndex(int nPosition, int nTile);
    // The ids of the present standing tiles in place order; their number.
    virtual int GetHandTiles(int nPosition, int anTiles[32]);
    virtual int GetSelectedTiles(int anTiles[32]);
    virtual BOOL HasDisabledTile();
    // The first present standing own flower; 0 also when there is none.
    virtual int FindFlowerIndex();
    virtual int CountFlowerTiles();
    // With own flowers: every other standing tile dimmed, the claim buttons
    // hidden; the count (0: nothing changed).
    virtual int MarkFlowerTiles();
    // Only the tiles of the chi offer's list stay enabled.
    virtual void MarkChiTiles();
    // Only standing tiles of a kind held four times (laid pengs counted) stay enabled.
    virtual void MarkConcealedGangTiles();
    virtual void ClearHandMarks();
    // The own place a dragged tile is dropped on (x, y in the row's frame).
    virtual int HitTestOwnHand(int nSkip, int x, int y);
    // The own row's rectangle (other positions leave it as it is).
    virtual void GetHandRect(int nPosition, RECT* pRect);
    // Every sprite of the row updated; the own row's clicks bound again.
    virtual void RedrawHand(int nPosition);
    // The sprite holding the tile out of the row, the standing run closed up.
    virtual CMJTileSprite* TakeTileFromHand(int nPosition, int nTile);
    // A position's discard moved to its thrown place: a face-up hand gives
    // up that tile and takes its drawn one in; a hidden hand gives its
    // drawn place, which takes the tile's face.
    void ThrowTile(int nPosition, int nTile);
    // A tile of a laid set of the tile's kind (see the set code); null.
    virtual CMJTileSprite* FindMeldTile(int nPosition, int nTile);
    virtual void MoveThrownToRiver(int nPosition);
    virtual void RefreshRiver(int nPosition);
    virtual CMJTileSprite* TakeLastRiverTile(int nPosition);
    // The chair's thrown tile back in play as a hand tile, the plate emptied.
    virtual CMJTileSprite* ReleaseThrownTile(int nChair);
    // The wall sprite becomes the position's drawn tile (a back when the
    // row's faces are hidden); null and nothing changed without a sprite or
    // when the drawn place holds a tile already.
    virtual CMJTileSprite* PlaceDrawnTile(int nPosition, int nWallIndex, int nTile);
    // The list's ids into consecutive sprites of the row from place 0 (or 1);
    // an id whose place is empty is dropped. The number written.
    virtual int WriteRowTiles(int nPosition, BOOL bDrawnSlot, const int* pnTiles);
    virtual void SetHandTiles(int nPosition, const int* pnTiles);
    virtual void HideHandFaces(int nPosition);
    virtual BOOL HasDrawnTile(int nPosition);
    // Place 1 holds a tile whose id is not 200: this client knows the faces.
    virtual BOOL IsHandFaceUp(int nPosition);
    virtual BOOL HasThrownTile(int nPosition);
    // Drags an own standing tile; nTo -1 is the place after the last one.
    virtual void MoveHandTile(int nFrom, int nTo);
    // The own drawn tile sorted in (InsertDrawnTileOf(3)).
    virtual void InsertDrawnTile() { InsertDrawnTileOf(3); }
    // Place 0 of the position moved to its sorted place among the standing tiles.
    virtual void InsertDrawnTileOf(int nPosition);
    virtual void ClearTurnState();
    virtual void StartTurnState();
    // The restore steps after a table state.
    virtual void RestoreHands();
    virtual void RestoreMelds();
    virtual void RestoreRivers();
    virtual void RestoreThrownTile();
    virtual void RestoreFlowerCounts();
    virtual int GetClockValue();
    // Negative values are ignored.
    virtual void SetClockValue(int nSeconds);
    virtual void DecrementClock();
    virtual int GetClickMode() { return m_anTurn[kTurnClickMode]; }
    // A change rebinds the own tiles' clicks.
    virtual void SetClickMode(int nMode);
    virtual int GetTurnFrame() { return m_anTurn[kTurnFrame]; }
    virtual void SetTurnFrame(int nFrame);
    // The arrow walks from the old frame to the new one a step every 100 ms.
    virtual void SetTurn(int nFrom, int nTo);
    virtual void StepTurnAnimation(int* pnFrames);
    virtual BOOL IsTurnDrawn() { return m_anTurn[kTurnDrawn]; }
    virtual BOOL IsDiscardPending() { return m_anTurn[kTurnDiscardPending]; }
    virtual void RebindHandClicks();
    // The own side of the table refreshed in one fixed order.
    virtual void RefreshOwnSide();
    // The end of the deal: the own side refreshed; a turn that a discard
    // during the deal gave the own seat is taken up again (its claims still
    // open, or the own draw asked for at once).
    virtual void OnDealShown();
    // A discard of position p came in: while the deal is shown, whether it
    // gave the own seat its turn, and whether its claims are over already.
    void NoteDiscardDuringDeal(int p, BOOL bClaimsOver);
    // A free sprite for the tile position p throws before its row is dealt.
    CMJTileSprite* TakeDealtThrow(int p);
    // The claim bar laid out, disabled and shown; on the own turn the gang
    // and hu buttons offered as the tiles allow.
    virtual void ResetActionBar();
    // The clock shown with one repeating tick a second; own auto-play off.
    virtual void StartTurnClock();
    // A looker-on's view-hand button, or a player's tool panel opened once.
    virtual void ShowSeatButtons();
    // Made on first use; shown laid out with a fade-in, or hidden.
    virtual void ShowInfoBoard(BOOL bShow);
    // The click notice of an own tile by the turn and the click mode.
    virtual void BindTileClick(CMJTileSprite* pSprite);
    // The same operation as EndClaimChoice under the name its callers use.
    virtual void RestartTurnTimer() { EndClaimChoice(); }
    virtual void StopTurnClock();

    // ---- player actions to requests (the bodies from the own identity and
    // the claim offers; sent over the application's server link)
    // The result code, RC_SEND_FAILED without a link.
    virtual DWORD RequestDiscard(int nTile);
    // The reply copied out (32 bytes); TRUE only on RC_GAME_OK.
    virtual BOOL RequestDraw(BYTE* pDrawReply);
    virtual void RequestPass();
    virtual void RequestPeng();
    virtual BOOL RequestGang(BYTE* pReply48);
    virtual BOOL RequestGangWithTiles(const int* pnTiles, BYTE* pReply48);
    virtual void RequestChi();
    // The body sent is copied out (64 bytes) before it goes.
    virtual DWORD RequestPengTake(BYTE* pCopy64);
    virtual DWORD RequestGangKind1(BYTE* pCopy64, BYTE* pReply32);
    // TRUE on RC_GAME_OK; the partners are the own tiles of the tile's kind.
    virtual DWORD RequestGangKind2(int nTile, BYTE* pCopy64, BYTE* pReply32);
    virtual DWORD RequestGangKind3(const int* pnTiles, BYTE* pCopy64, BYTE* pReply32);
    virtual DWORD RequestChiTake(const int* pnTiles, BYTE* pCopy64);
    virtual BOOL RequestFlower(int nTile, BYTE* pDrawReply);
    virtual DWORD RequestHuSelfDrawn();
    // On a gang's tile (the hu offer's word 39) 4 and the gang's kind, else 1.
    virtual DWORD RequestHu();
    // Without a reply: 0 when it went out. With one: a reply body is handed
    // to the notification handler as a relayed table message; the result,
    // RC_SEND_FAILED when the request failed.
    virtual DWORD PostTableMessage(DWORD dwKind, DWORD nLength, const BYTE* pData, BOOL bWantReply);

    // ---- game notifications (bodies checked by the notification handler;
    // each handler works on screen positions)
    // A chat line for another chair (its name as text), the ready mark.
    virtual void OnPlayerStartedNotify(int nChair);
    // The own chair while playing: one table message 19840325; else the
    // line and the offline mark. A user not seated here: nothing.
    virtual void OnPlayerOfflineNotify(DWORD dwUserId);
    virtual void OnTableWaitNotify();
    // The start the player pressed was refused (its box is the framework's):
    // the own ready mark goes and the start button comes back, so the player
    // can start again once the cause is gone.
    virtual void OnStartRefused();
    // A seat's silver changed and the server names the table's base silver
    // now (above 0): between hands, the next hand's. The generic view shows
    // no base between hands.
    virtual void OnBaseSilverNotice(int /*nBase*/) {}
    // The own echo changes nothing; another seat's discard prepares the
    // claim offers and shows the five buttons from the own claim flags.
    virtual void OnDiscardNotify(const BYTE* pBody, DWORD nLength);
    virtual void OnDrawNotify(const BYTE* pBody, DWORD nLength);
    // The claims are over: the clock's expiry (a waiting take again, the own
    // draw), but nothing once the own turn holds its drawn tile.
    virtual void OnClaimEndNotify(const BYTE* pBody, DWORD nLength);
    virtual void OnPengNotify(const BYTE* pBody, DWORD nLength);
    virtual void OnChiNotify(const BYTE* pBody, DWORD nLength);
    // Kind 2 starts the claim clock; a seat that may rob gets hu and pass.
    virtual void OnGangNotify(const BYTE* pBody, DWORD nLength);
    // The completions below are ignored by a player when they name its own
    // chair: it laid the set from its own reply.
    virtual void OnPengTakenNotify(const BYTE* pBody, DWORD nLength);
    virtual void OnChiTakenNotify(const BYTE* pBody, DWORD nLength);
    virtual void OnGangKindNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength);
    virtual void OnFlowerNotify(const BYTE* pBody, DWORD nLength);
    // Status kinds about a chair count only from the user seated there.
    virtual void OnTableMessageNotify(const BYTE* pBody, DWORD nLength);
    virtual void OnAskViewHandNotify(const BYTE* pBody, DWORD nLength);
    virtual void OnViewHandResultNotify(const BYTE* pBody, DWORD nLength);
    // Only the chair this client sees from the bottom.
    virtual void OnShowHandsNotify(const BYTE* pBody, DWORD nLength);
    virtual void OnTableStatusMessage(DWORD dwKind, const BYTE* pData, DWORD nLength);
    virtual void OnTableExtraMessage(DWORD /*dwKind*/, const BYTE* /*pData*/, DWORD /*nLength*/) {}
    // The two header lines, the rows emptied, the board updated.
    virtual void OnRoundStart(const BYTE* pBody, DWORD nLength);
    // Every chair's hand laid open; the round phase ended.
    virtual void OnRoundResult(const BYTE* pBody, DWORD nLength);
    // A completion naming the own chair while this client plays.
    virtual BOOL IsOwnCompletion(int nChair);
    // A taken peng (1) or chi (3) of another seat laid with its marker.
    virtual void LayTakenSet(int nAction, const BYTE* pBody, DWORD nLength);
    // "刷新排名" clicked on the advert bar when an advert address is kept.
    virtual void ClickAdvertRanking();

    // ---- tile operations, voices, the hu effect
    // Suit 0-5 by the id ranges (below 36, negative ids too, 0; 152 up -1).
    virtual int TileSuit(int nTile);
    // 1-9 for the suits, 1-7 for honours, 1-8 for the two flower suits; 0 else.
    virtual int TileValue(int nTile);
    // Suit x 10 + value; a substitute tile takes the first wild tile's kind
    // while substitutes are on and the hand has a wild tile.
    virtual int TileKind(int nTile);
    // Over the rules library with the hand's two wild tiles and the rule word.
    virtual BOOL IsFlowerTile(int nTile);
    virtual BOOL IsWildTile(int nTile);
    virtual BOOL IsSubstituteTile(int nTile);
    // Re-deals the ids of the sprites from nFirst to nLast (null entries
    // skipped) in ascending key order, wild tiles first (the last met first)
    // unless the wild group is off. Every id of a key is kept.
    virtual void SortTiles(CMJTileSprite** ppRow, int nFirst, int nLast);
    // The other own-row tiles (laid ones included) of the tile's suit and value.
    virtual int FindSameKindTiles(int nTile, int anOut[32]);
    virtual void ClearHand(int anTiles[32]);
    virtual int CountHand(const int anTiles[32]);
    virtual void RemoveFromHand(int anTiles[32], int nTile);
    // Silent while the player keeps silence.
    virtual void PlaySoundByName(const char* pszName);
    // "female_" or "male_" by the seat's player, then the kind or the name;
    // the channel plays at the effect volume.
    virtual void PlayTileVoice(int nPosition, int nTile);
    virtual void PlayActionVoice(int nPosition, const char* pszName);
    // "" outside codes 0-13.
    virtual const char* ActionVoiceName(int nCode);
    // The one win picture at the seat's board point and fifty sparks that
    // rise, fade and are destroyed; "SndWin".
    virtual void ShowHuEffect(int nPosition);
    // The comparison the sort uses: -1, 0 or 1.
    static int CompareInts(int a, int b) { return a < b ? -1 : (a > b ? 1 : 0); }

    // ---- tile-rule tests, melds and the end of a hand
    virtual BOOL CanPeng(const int* pnOwn, int nTile, int* pnOut);
    virtual BOOL CanGang(const int* pnOwn, int nTile, int* pnOut);
    virtual BOOL CanChi(const int* pnOwn, int nTile, int* pnOut);
    // The side from which a position's tiles are seen: (position + 2) mod 4.
    virtual int GetTileSideOfPosition(int nPosition) { return (nPosition + 2) % 4; }
    // A claimed set (action 1 peng, 3 chi) laid into the position's row from
    // a claim record (word 4 the discarder's chair, 5 the claimed tile, 6-8
    // the claimer's own), turned toward the discarder; bRestoring lays it
    // again from a table state. Laid whole or not at all.
    virtual void LayClaimSet(int nPosition, int nAction, const BYTE* pBody, BOOL bRestoring);
    virtual void LayClaimSetAt0(int nAction, const BYTE* pBody, BOOL bRestoring);
    virtual void LayClaimSetAt1(int nAction, const BYTE* pBody, BOOL bRestoring);
    virtual void LayClaimSetAt2(int nAction, const BYTE* pBody, BOOL bRestoring);
    virtual void LayClaimSetOwn(int nAction, const BYTE* pBody, BOOL bRestoring);
    // A gang on a discard.
    virtual void LayDiscardGang(int nPosition, const BYTE* pBody, BOOL bRestoring);
    virtual void LayDiscardGangAt0(const BYTE* pBody, BOOL bRestoring);
    virtual void LayDiscardGangAt1(const BYTE* pBody, BOOL bRestoring);
    virtual void LayDiscardGangAt2(const BYTE* pBody, BOOL bRestoring);
    virtual void LayDiscardGangOwn(const BYTE* pBody, BOOL bRestoring);
    // The fourth tile joins the highest laid peng of its kind.
    virtual void LayAddedGang(int nPosition, const BYTE* pBody, BOOL bRestoring);
    virtual void LayConcealedGang(int nPosition, const BYTE* pBody, BOOL bRestoring);
    virtual void LayConcealedGangOther(int nPosition, const BYTE* pBody, BOOL bRestoring);
    virtual void LayConcealedGangOwn(const BYTE* pBody, BOOL bRestoring);
    // The end-of-hand display of a row: the list's ids laid aside face up.
    virtual void LayOpenHand(int nPosition, const int* pnTiles);
    virtual void LayOpenHandWithDrawn(int nPosition, const int* pnTiles);
    virtual void LayOpenHandWithTile(int nPosition, int nTile, const int* pnTiles);
    virtual void LayWinningTile(int nPosition, int nTile);
    // With place 0 empty the standing tiles move down one place.
    virtual void CloseDrawnGap(int nPosition);
    virtual void ClearSeatRows();
    virtual void BuildAndShowWall();
    virtual void RollDice();
    virtual void RelayoutAllRows();
    virtual void ScheduleNotice80001112();
    // The dice of the table state on the banker's board.
    virtual void ShowBankerDice();
    // The end of a rebuild: a log line with the sprites in use and drawn.
    void LogRebuiltSprites();

    // ---- clock, claim buttons, info board, auto-play
    // Action codes of the claim buttons: 1 peng, 2 gang, 3 chi, 4 hu, 5 pass.
    virtual void CentreClock();
    virtual void LayoutActionButtons();
    // Shown only to a player and only with bShow.
    virtual void ShowActionButtons(BOOL bShow);
    // Enables or disables one button; enabling flashes the main window.
    virtual void ShowActionButton(int nAction, BOOL bEnable);
    virtual void EnableAllActionButtons(BOOL bEnable);
    virtual BOOL IsActionButtonEnabled(int nAction);
    // The claim choice is over: buttons off, a pending own claim given up.
    virtual void EndClaimChoice();
    // The first steps of a clock expiry: the buttons off, an open chi choice
    // closed, and a waiting peng, gang or hu take sent again; true when that
    // ended the expiry.
    bool ResendWaitingTakeAtExpiry();
    // Redrawn for the screen form and placed beside the clock; nothing
    // before the board exists.
    virtual void LayoutInfoBoard();
    // The layout in the small form (a paint surface up to 600 high) or the
    // big one; with an indicator tile the face of nTile under the wild-tile
    // label.
    void LayoutInfoBoardAs(const MJInfoBoardForm& small, const MJInfoBoardForm& big, int nTile);
    virtual void UpdateInfoBoard(int /*nFlag*/) {}
    // The turn clock ran out or the claim window closed: a waiting take is
    // sent again, an open choice closed, the own turn played (auto-play on).
    virtual void OnClockExpired();
    // One clock tick with auto-play on; acts every AutoTickLimit ticks.
    virtual void AutoPlayTick();
    // After a result: nothing at a match table; else the round phase
    // continued and, outside a match, the table cleared for the next start.
    virtual void OnResultContinue();
    // A player's continue: the table cleared, the ready marks, the start request.
    virtual void OnContinueAndReady();
    // No round runs any more: the wait picture, the table state and the table cleared.
    virtual void OnRoundClosed();
    virtual void SetRoundPhaseRunning() { m_nRoundPhase = 1; }
    virtual void SetRoundPhaseEnded() { m_nRoundPhase = 0; }
    virtual void SetRoundPhaseContinued() { m_nRoundPhase = 2; }
    virtual int DiscardTile(int /*nTile*/) { return 1; }
    // The own draw: TRUE when a tile came (a reply naming no real tile or a
    // place outside the wall is no tile, and changes nothing).
    virtual BOOL DrawTile();
    // The takes that complete a claim: 1 done; 0 waiting (210050) or refused.
    virtual DWORD SendPengTake();
    // With the two raised tiles, or one raised and exactly two candidates.
    virtual DWORD SendChiTake();
    // Lays out the own flower-kind tile at the row place; TRUE when a
    // replacement tile follows (notice 80001114).
    virtual BOOL SendFlower(int nPlace);
    virtual void ShowWildTileEffect();
    // Notices 80001113 and 80001114: the replacement tile of a gang or a
    // flower drawn from the wall's far end (the record in parameter 1). The
    // notice owns its record: handled, it is freed here; a notice that is
    // never handled frees it with the view. A record the view did not post
    // is not read.
    virtual void OnReplacementDraw(MsgRecord* pRecord);
    // The three gangs, each under the busy cursor: 1 done, 0 not.
    virtual DWORD SendGangKind1();
    virtual DWORD SendGangKind2(int nTile);
    virtual DWORD SendGangKind3(int nTile);
    // 0 not offered, waiting or not sent; 1 otherwise.
    virtual DWORD SendHu();
    virtual void UpdateGangButton();
    virtual void UpdateHuButton(int nFlags);
    virtual void OnOwnTurnHook() {}
    // The number of kinds held four times; a single one gets its first
    // standing tile raised.
    virtual int MarkSingleConcealedGang();
    // The looping arrow over the claimed tile of the position's laid set.
    virtual void ShowClaimedTileMarker(int nPosition, int nTile);
    virtual void HideClaimedTileMarker();
    virtual void OnPassButton();
    virtual void OnPengButton();
    // Own turn with a drawn tile: one gang sent at once, several open the
    // choice and a second press closes it; otherwise a gang on the discard.
    virtual void OnGangButton();
    // The first press opens the choice of the chi tiles, the second cancels it.
    virtual void OnChiButton();
    virtual void OnHuButton();
    // The four dispatchers of the view's own notices; each answers 1 when it
    // took the notice. The timed ones: dice, deal, own side, replacement draws.
    virtual DWORD OnTimerNotice(MsgRecord* pRecord);
    // The buttons of the table and the volume panel.
    virtual DWORD OnButtonNotice(MsgRecord* pRecord);
    // The view's own animation ends (arrow, tool panel, drawn tile, sort, wild effect).
    virtual DWORD OnAnimationNotice(MsgRecord* pRecord);
    // An own standing tile's pointer notices (parameter 1 the sprite); 0
    // for a missing, foreign or laid sprite so that the caller passes it on.
    virtual DWORD OnHandTileNotice(MsgRecord* pRecord);
    virtual void OnHandTileDiscard(CMJTileSprite* pSprite);
    virtual void OnHandTileChiPick(CMJTileSprite* pSprite);
    virtual void OnHandTileGangPick(CMJTileSprite* pSprite);
    // A right-drag of an own tile: lifted, moved along the row, dropped.
    virtual void OnHandTileDragStart(CMJTileSprite* pSprite);
    virtual void OnHandTileDrop(CMJTileSprite* pSprite);
    virtual void OnHandTileDrag(CMJTileSprite* pSprite, const POINT* pPoint);
    // Where a seat's marks stand; (0, 0) outside 0-3.
    virtual POINT GetSeatAnchor(int nPosition);
    // The flag and the frame's auto-play picture; only the relayed table
    // messages switch it (OnAutoPlayStarted, OnAutoPlayStopped).
    virtual void SetAutoPlay(BOOL bOn);
    // Not at a match table; made once, looped while shown.
    virtual void ShowWaitSolo();
    virtual void HideWaitSolo();
    virtual void OnAutoPlayStarted(int nChair);
    virtual void OnAutoPlayStopped(int nChair);
    virtual void SetTileStyle(int nStyle);
    virtual void ApplyTileStyle();
    virtual void RefreshPlayerBoards();
    virtual void PlaceWaitSolo();
    virtual void ReservedOperation() {}
    // Shown or hidden, then redrawn; nothing for a missing object.
    static void ShowAndRefresh(BaseObject* pObject, bool bShow);
    // ---- table geometry (in the view's own coordinates)
    // Every metric set again for the screen class, times the factor, cut.
    virtual void ScaleTileMetrics(double fFactor);
    // A position outside 0-3 leaves the rectangle as it was.
    virtual void GetWallRect(int nPosition, RECT* pRect);
    virtual void GetRiverRect(int nPosition, RECT* pRect);
    virtual void GetCenterRect(RECT* pRect);
    virtual int ScaleCenterOffsetX(float fScale);
    virtual int ScaleCenterOffsetY(float fScale);
    virtual int ScaleCenterWidth(float fScale);
    virtual int ScaleCenterHeight(float fScale);
    // The first wall tile of the position; null when none.
    virtual CMJTileSprite* FindWallSpriteOfSeat(int nPosition);
    virtual void OnMusicVolumeSlider() { OnMusicSlider(); }
    virtual void OnEffectVolumeSlider() { OnEffectSlider(); }

    int GetTileStyle() const { return m_nTableStyle; }
    BOOL IsAutoPlay() const { return m_bAutoPlay; }
    // The board of a chair's screen position; null for a chair without one.
    CMJPlayerBoard* BoardOfChair(int nChair);

    // The first pooled sprite that is free; null when all are placed.
    CMJTileSprite* GetFreeTileSprite();
    // The bookkeeping of the tile sprites holds: the pool keeps its 168
    // sprites, a sprite is free exactly when no place of the table (wall,
    // row, plate, river) holds it, no sprite stands in two places, a row
    // holds at most GetMaxHandTiles sprites and a placed sprite shows a tile
    // id of 0-143 or 200. FALSE with the first fault named in *pFault; TRUE
    // before the view is built (no pool yet).
    BOOL CheckTable(std::string* pFault);
    // A row, a plate or a river holds a tile (the wall not counted).
    BOOL HoldsTilesOutsideWall();
    // The tile metric k (m_aTileMetrics) and the row metric k (m_aRowMetrics,
    // metric 33 + k); 0 outside the tables.
    int GetTileMetric(int k) const { return k >= 0 && k < 28 ? m_aTileMetrics[k] : 0; }
    int GetRowMetric(int k) const { return k >= 0 && k < 17 ? m_aRowMetrics[k] : 0; }

protected:
    int m_nPlayerCount = 0;
    int m_nChairCount = 4;
    int m_nClockIdleTicks = 0;
    int m_nTableStyle = 1;
    float m_fMusicVolume = 0.5f;
    float m_fEffectVolume = 0.5f;
    int m_nRoundPhase = 0;
    int m_nAutoPlayTicks = 0;
    int m_nAutoPlayDelay = 2;
    DWORD m_hMusicChannel = 0;
    int m_bSorting = 0;
    // The first place the running sort orders: 0 when a drawn tile stood at
    // its start; a tile drawn while it runs keeps its place.
    int m_nSortFirst = 1;
    int m_bMusicOn = 1;
    int m_bEffectsOn = 1;
    int m_bAutoPlay = 0;
    int m_bGangChoiceReset = 1;
    int m_bChiChoiceReset = 1;
    int m_bClaimWaiting = 0;
    // From the dice to the deal's end: the turn state is laid from the
    // table's hand-start state at the end, so what changed meanwhile is kept.
    int m_bDealShowing = 0;
    // A discard during the deal gave the own seat its turn: 1 while its
    // claims may be open, 2 once they are over (the own draw follows the deal).
    int m_nDrawAfterDeal = 0;
    DWORD m_dwAutoPlayStopTime = 0;
    uint64_t m_nClockTimerId = 0;
    int m_anTurn[MJ_TURN_WORDS] = {};
    // The frames the turn arrow still has to show (-1: done) and its walk.
    int m_anArrowFrames[10] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint64_t m_nArrowWalkId = 0;
    int m_aTileMetrics[28] = {};
    int m_aRowMetrics[17] = {};
    int m_aClaimOffers[MJ_CLAIM_OFFERS][MJ_CLAIM_OFFER_WORDS] = {};
    CDigitCounter* m_pClock = nullptr;
    PictureObject* m_pClockHand = nullptr;
    TextObject* m_pInfoBoard = nullptr;
    PictureObject* m_apDice[4] = {};
    PictureObject* m_pWildEffect = nullptr;
    PictureObject* m_pWinPicture = nullptr;
    PictureObject* m_pSortHand = nullptr;
    PictureObject* m_pClaimedTileMarker = nullptr;
    BaseObject* m_pWaitSolo = nullptr;
    TextObject* m_pSlogan = nullptr;
    TextObject* m_pInfoWildTile = nullptr;
    CDigitCounter* m_pInfoCounter = nullptr;
    TextObject* m_pSkillPanel = nullptr;
    TextObject* m_pVolumePanel = nullptr;
    CVolumeSlider* m_pMusicSlider = nullptr;
    CVolumeSlider* m_pEffectSlider = nullptr;
    CMJTileSprite* m_apTilePool[MJ_TILE_POOL] = {};
    CMJTileSprite* m_apWall[MJ_TILE_POOL] = {};
    CMJTileSprite* m_apHand[4][MJ_ROW_PLACES] = {};
    CMJTileSprite* m_apThrown[4] = {};
    CMJTileSprite* m_apRiver[4][MJ_RIVER_PLACES] = {};
    CMJPlayerBoard* m_apBoard[4] = {};
    Button* m_pBtnStartGame = nullptr;
    Button* m_pBtnAutoPlay = nullptr;
    Button* m_pBtnVolume = nullptr;
    Button* m_pBtnSort = nullptr;
    Button* m_pBtnMusic = nullptr;
    Button* m_pBtnEffects = nullptr;
    Button* m_pBtnHideSkill = nullptr;
    Button* m_pBtnShowSkill = nullptr;
    Button* m_pBtnAskCardView = nullptr;
    Button* m_pBtnPass = nullptr;
    Button* m_pBtnHu = nullptr;
    Button* m_pBtnGang = nullptr;
    Button* m_pBtnPeng = nullptr;
    Button* m_pBtnChi = nullptr;
    // The draw records travelling in the replacement-draw notices, each
    // until its notice is handled or the view goes.
    std::vector<std::unique_ptr<BYTE[]>> m_drawNoticeRecords;
    // Set while the gang button's step runs again after a refused gang: it
    // may close an open choice but sends nothing.
    int m_bGangRerun = 0;
    // The running and ended particle effects; an ended one is freed when the
    // next starts (its action may still be delivering its end record).
    std::vector<std::unique_ptr<CParticleBlock>> m_particleBlocks;
};
