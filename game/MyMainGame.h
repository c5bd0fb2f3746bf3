// CMyMainGame: this game's table view: the generic view with the variant's
// claims, gangs, wild tiles, hand order, voices, result window and panels.
#pragma once

#include <string>

#include <memory>
#include <vector>

#include "mjclient/MJMainGame.h"
#include "platform/base/CString.h"

class CMyGameApp;
class CMyGameSetPanel;
class CMyResultPanel;
class CursorObject;
class CMyPhraseList;
class CMyWelfareDlg;
struct WelfareConfig;
class FormPanel;
struct ImageInfo;

// The number in Chinese characters for 0-20, "N" for any other.
const char* ChineseNumeral(int n);

// The five weights of the auto-play choice.
struct MyAutoWeights {
    int nShape;
    int nShun;
    int nJiang;
    int nPnPn;
    int nUse;
};
// One auto-play choice's lists: the candidate tile ids by own row place (-1:
// none), 4 minus the tiles seen of each kind, the own laid-down tiles by suit.
struct MyAutoLists {
    int anHand[32];
    int anRemain[49];
    int anMeldSuits[5];
};

// The settings panel's depth while it is shown.
constexpr double kGameSetPanelDepth = 80000.0;

class CMyMainGame : public CMJMainGame {
public:
    // Four seats and four chairs.
    CMyMainGame();
    ~CMyMainGame() override = default;

    // The enter reply's notice refreshes the table; the rest is the generic view's.
    // The settings button's notice opens or closes the settings panel.
    DWORD OnMessage(MsgRecord* pRecord) override;
    // This game's own notices (80001169-80001180): TRUE when taken, with the
    // answer in *pdwResult; every other id is left to OnMessage.
    BOOL OnVariantNotice(MsgRecord* pRecord, DWORD* pdwResult);
    // The generic layout, then this game's panels, marks, dice, sprites,
    // boards and buttons; missing objects are passed over.
    void OnResize() override;
    // What OnResize logs, for tools that find the table's places from
    // outside: the table rectangle, the paint size and screen class, the own
    // standing face's size, the five tile margins, the claim bar's first
    // button with its pitch, the wild-tile decision pair and the result
    // window's size and the start button (zeros for what is missing).
    std::string FormatLayoutLine();
    // The own board; offline (a replay) every board, the slogan and start button.
    void OnGameReady() override;
    // The hu marks destroyed, then the generic clear.
    void ClearRound() override;
    // The whole table laid again from the table state (on a cleared table),
    // by the riff tile of the table it shows.
    void RebuildTable() override;
    // ---- the welfare grant (the game ini keeps the activity's configuration
    // and the day's claim count of the own user; the server decides every claim)
    // The configuration of the activity asked for (request 214010, no wait
    // text), stored whatever the answer (a failure stores zeros), reported
    // through the application.
    void QueryWelfareConfig(int nActivityId) override;
    // The claim (request 214000, mode 0 or 1, no wait text): done counts one
    // more today; the server's daily-limit text sets the count to daily_num.
    // Reported through the application.
    void ClaimWelfare(int nActivityId, int nMode) override;
    // "user_<id>_welfare_cfg" and "user_<id>_welfare_log" of the own user id.
    CString GetWelfareConfigSection();
    CString GetWelfareLogSection();
    // The server announced an activity: logged; for a player and an id not 0
    // the button, and between hands the automatic check.
    virtual void OnWelfareActivity(int nActivityId);
    // Shown (when the logged activity id is above 0) or hidden.
    void ShowWelfareButton(int bOn);
    int GetLoggedActivityId();
    int GetConfigActivityId();
    // Asks for the configuration when the announced activity differs from
    // the stored one or the stored one is not from the last hour.
    void RefreshWelfareConfig();
    // The day's count (the local date as year * 10000 + month * 100 + day;
    // a later day starts again from 0) and its store.
    int GetTodayClaimCount();
    void SetTodayClaimCount(int nCount);
    void SaveWelfareConfig(const WelfareConfig& cfg);
    void LoadWelfareConfig(WelfareConfig& cfg);
    // The welfare button's action: the dialog when the grant is due, else the
    // rules box.
    virtual void OfferWelfare();
    // Due for the button: granting, chances left today, inside the activity's
    // window, the safe box answered and own plus safe-box silver below
    // welfare_line. Tested in that order; 1 or 0.
    int CanClaimWelfare(const WelfareConfig& cfg);
    // The offer dialog centred on the scene (one at a time: an open one is
    // closed first); its claim button disabled when no chance is left.
    void ShowWelfareDialog(const WelfareConfig& cfg, int nWord);
    // After a hand and on an announcement between hands: the configuration
    // brought up to date, then the claim when due.
    virtual void CheckWelfareOffer();
    // The automatic claim's test: as CanClaimWelfare with the fixed line 200.
    int IsWelfareDue(const WelfareConfig& cfg);
    // ClaimWelfare with the activity id and mode 0 (nFlag has no effect).
    void StartWelfareClaim(const WelfareConfig& cfg, int nFlag);
    // The open offer dialog (null when none).
    CMyWelfareDlg* GetWelfareDialog();
    // The pool of this game's tile sprites.
    void CreateTileSprites() override;
    // This game's board at the screen position of each chair.
    void CreatePlayerBoards(int nCount) override;
    // The generic buttons, then the peng with a wild tile, the claim
    // animation, the voice button, the wild-tile decision pair (the second
    // follows the first) and the welfare button. The voice, decision and
    // welfare buttons start hidden: their own steps show them.
    void CreateActionButtons() override;
    // The settings and result panels, the volumes from the settings, the
    // riff picture, then the generic slogan pictures.
    void CreateSloganPictures() override;
    // The cursor object: the capture object (a press anywhere reaches the
    // view as NM_MJ_INPUT_HOOK) and the owner of the normal and hand cursors.
    DWORD CreateInputHook() override;
    // The auto-play weights from section [AI] of the game ini (defaults 1,
    // 50, 100, 200 and 5), read once while the view is built.
    void LoadViewSettings() override;
    // The generic refresh, the advert bar, and for a player the welfare query.
    void RefreshTableState() override;
    void OnStartButton() override { CMJMainGame::OnStartButton(); }
    void OnAutoPlayButton() override { CMJMainGame::OnAutoPlayButton(); }
    // The generic open or close; an opening panel shows the stored volumes.
    void OnVolumeButton() override;
    // The generic slider handling, the value kept in the settings.
    void OnMusicSlider() override;
    void OnEffectSlider() override;
    // The background music under BKMusic and KeepSilence; started once.
    void StartBackgroundMusic() override;
    virtual int GetConstant1() { return 0; }
    virtual int GetConstant2() { return 0; }
    int GetTileRuleMode() override { return 3; }
    int GetWallTileCount() override { return 136; }
    int GetMaxHandTiles() override { return 18; }
    int GetFullHandTiles() override { return 14; }
    // The turned-up tile face up, the far-end draws by this game's rule (the
    // turned-up tile's place not passed over), then the front draws.
    void SyncWallWithTable() override;
    // Pengs, chis, gangs on a discard, added gangs, then concealed gangs; a
    // concealed gang of the riff tile's kind is a kind-4 gang.
    void RestoreMelds() override;
    // Every tile the table lists among a seat's discards, the wild and riff
    // tiles it laid out too (this game lays them into the river).
    void RestoreRivers() override;
    int MarkFlowerTiles() override { return 0; }
    // The gang choice: only standing tiles of a kind that makes a gang (the
    // choices counted by CountGangChoices) stay enabled; red dragons and
    // riff-kind tiles stay dimmed.
    void MarkConcealedGangTiles() override;
    // The peng claim from the peng offer (its first two candidates); a wild
    // candidate becomes the wild substitute of the claimed tile's kind.
    void RequestPeng() override;
    // The generic take; on RC_GAME_OK a claim tile of the wild kind
    // multiplies the own seat by 4.
    DWORD RequestPengTake(BYTE* pCopy64) override;
    // The concealed gang of an own tile with its first three partners;
    // TRUE on RC_GAME_OK. A tile the own row does not hold is not sent.
    DWORD RequestGangKind2(int nTile, BYTE* pCopy64, BYTE* pReply32) override;
    DWORD RequestChiTake(const int* pnTiles, BYTE* pCopy64) override;
    // A hand starts: the header line (not in a replay), the start button and
    // slogan hidden, a looker-on's result window closed, the rows cleared,
    // the dice thrown, the wild indicator turned up, its riff tile taken.
    void OnRoundStart(const BYTE* pBody, DWORD nLength) override;
    // Another seat's discard: its multiplier, the throw, the turn moved on and,
    // for a player, the six claim offers and their buttons. The echo of the
    // own discard changes nothing while playing; a looker-on applies it.
    void OnDiscardNotify(const BYTE* pBody, DWORD nLength) override;
    // Another seat's peng: the peng animation, x4 for that seat when one of
    // its two own tiles is wild, then the generic lay-out. A player ignores
    // its own chair's.
    void OnPengTakenNotify(const BYTE* pBody, DWORD nLength) override;
    // A chi announced: only the claim clock (the voice comes with the take).
    void OnChiNotify(const BYTE* pBody, DWORD nLength) override;
    // Another seat's chi laid with its voice (a wild tile in it multiplies
    // that seat by 4); no marker. A player ignores its own chair's.
    void OnChiTakenNotify(const BYTE* pBody, DWORD nLength) override;
    // Another seat's gang of the three kinds: the gang animation, then the
    // generic lay-out. A player ignores its own chair's.
    void OnGangKindNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) override;
    // Another seat's wild, red dragon or riff tile laid out: the tile to the
    // seat's river (a hidden row gives its drawn place), the multiplier, the
    // turn, and the replacement or the turn moved on. A player ignores its
    // own chair's.
    void OnFlowerNotify(const BYTE* pBody, DWORD nLength) override;
    // The summary, the result window, the generic end, the winner's voice.
    void OnRoundResult(const BYTE* pBody, DWORD nLength) override;
    // Suit * 10 + value: a substitute tile keeps the key of its own kind.
    int TileKind(int nTile) override;
    // The own-row partners of a tile by suit and value in place order (two
    // peng tiles when a standing one joins a peng of two), then the wild
    // tile that stood in for the kind in the peng or the gang. Their number.
    int FindSameKindTiles(int nTile, int anOut[32]) override;
    // Places nFirst..nLast of a row: ordinary tiles by descending key, then
    // the riff tiles, then the wild tiles, each group in its previous order.
    // Only the tile ids move; a place without a sprite is passed over.
    void SortTiles(CMJTileSprite** ppRow, int nFirst, int nLast) override;
    // "female_"/"male_", the tile's recorded name with one of its two
    // readings (if it has one), its kind, ".ogg"; only with effects on and
    // silence off, at the effect volume.
    void PlayTileVoice(int nPosition, int nTile) override;
    void PlayActionVoice(int nPosition, const char* pszName) override;
    // The position's own hu mark, fifty sparks that rise, fade and are
    // destroyed, "SndWin".
    void ShowHuEffect(int nPosition) override;
    // This game's voice names; peng, chi and hu take one of three by the clock.
    const char* ActionVoiceName(int nCode) override;
    // The chi pairs of the client's rules table (32-entry lists).
    BOOL CanChi(const int* pnOwn, int nTile, int* pnOut) override;
    // The peng with a wild tile: one own tile of the discard's kind and one
    // wild tile (32-entry lists).
    virtual BOOL CanWildPeng(const int* pnOwn, int nTile, int* pnOut);
    // MJ_CLAIM_PENG_WILD when the list holds a tile of the tile's kind and a
    // tile of wild 1's kind, then pnOut (32 entries, -1 padded) names the
    // first of each, never one entry twice; 0 and an empty pnOut otherwise.
    virtual int FindWildPengPair(const int* pnList, int nCount, int nTile, int nWild1, int nWild2,
                                 DWORD dwRule, int* pnOut);
    // The fourth tile onto the highest laid peng of its key; a peng made
    // with a wild tile takes it at index 4, not turned. Whole or not at all.
    void LayAddedGang(int nPosition, const BYTE* pBody, BOOL bRestoring) override;
    // The drawn tile of a position (place 0) moved into the standing tiles:
    // a wild tile above the last one, any other by its key. It never lands
    // on a laid set: with the standing area full it stays at place 0.
    void InsertDrawnTileOf(int nPosition) override;
    // RefreshOwnSideSteps.
    void RefreshOwnSide() override;
    // The bar of six: the generic five and the peng with a wild tile (code 6).
    void LayoutActionButtons() override;
    void ShowActionButtons(BOOL bShow) override;
    void EnableAllActionButtons(BOOL bEnable) override;
    void ShowActionButton(int nAction, BOOL bEnable) override;
    // The generic board with the riff tile's face under the wild-tile label
    // and this game's offsets of the labels and the text.
    void LayoutInfoBoard() override;
    // Shown above everything, or hidden.
    void ToggleGameSetPanel() override;
    // The turn clock ran out or a claim window closed: the generic steps,
    // and while a wild tile waits nothing more than the own pending tile
    // laid out (told to the table) when the own turn holds a drawn tile.
    void OnClockExpired() override;
    // One auto-play tick: the pass pressed on a claim offer, else on the own
    // turn with a drawn tile the weighted choice thrown (or laid out as a
    // flower). A looker-on never acts.
    void AutoPlayTick() override;
    // The result window hidden; outside a match the table cleared for the
    // next start; the ready marks.
    void OnResultContinue() override;
    // A player's continue: the result window hidden, the table cleared, the
    // ready marks, the start request.
    void OnContinueAndReady() override;
    // The own drawn-turn discard of the tile at the row place: 1 when the
    // server took it (the multiplier, sound, voice, arrow and the large
    // display follow); 0 and nothing changed otherwise.
    int DiscardTile(int nPlace) override;
    // The own discard of the tile shown: out of the hand (the drawn tile, or
    // the standing tile with that id, the drawn tile then sorted in), the
    // hand laid again, the turn passed on, the claim clock and no click mode.
    virtual void ApplyOwnDiscard(int nTile);
    // The generic take, the gang button brought up to date whatever the
    // answer, the peng animation when done.
    DWORD SendPengTake() override;
    // Lays out the own standing tile at the row place into the own river
    // with its multiplier; TRUE when a replacement follows (notice 80001114
    // after 200 ms). A refusal changes nothing.
    BOOL SendFlower(int nPlace) override;
    // The gang senders: the generic gang on the discard, a concealed gang
    // (of the riff reference tile's kind: the kind-4 gang), the added gang;
    // the gang animation when done.
    DWORD SendGangKind1() override;
    DWORD SendGangKind2(int nTile) override;
    DWORD SendGangKind3(int nTile) override;
    // With more than four wall tiles left and a drawn tile: the gang offer
    // from this game's gang finder, or else the kind-4 gang (which the finder
    // leaves out); candidates lying in laid sets discounted.
    void UpdateGangButton() override;
    // The number of gang choices (four of a kind or three of the riff
    // reference kind, onto a peng with a wild tile, onto a kind-4 gang); a
    // single one gets its first standing tile selected.
    int MarkSingleConcealedGang() override;
    // The gang choices of the own row by kind: four of a kind or three of the
    // riff reference kind (a riff-kind peng not counted), the fourth onto a
    // peng made with a wild tile, the fourth onto a gang of three. Returns
    // their sum.
    static constexpr int kGangKindSlots = 64;
    int CountGangChoices(int anChoices[kGangKindSlots]);
    // Own turn after a draw: several choices open or close the choice, one
    // selected tile goes as an added gang (its partner laid) or a concealed
    // one (standing); otherwise a gang on the discard. After a refusal the
    // step only closes an open choice.
    void OnGangButton() override;
    // The generic two-press chi button; the peng with a wild tile (code 6)
    // hides with the others and comes back when offered.
    void OnChiButton() override;
    // The generic notices, the cursor pointing while over an own tile.
    DWORD OnHandTileNotice(MsgRecord* pRecord) override;
    // A click on an own standing tile: with five or more wall tiles a wild
    // tile is announced to the table (its decision follows), a riff tile laid
    // out; any other tile, and every tile near the wall's end, discarded.
    void OnHandTileDiscard(CMJTileSprite* pSprite) override;

    // The variant's own operations.
    // The kind-4 gang of the tile under the busy cursor: 1 when the server
    // took it and the set is laid; otherwise back to the gang choice, and 0.
    virtual DWORD SendGangKind4(int nTile);
    // GR_GANG_KIND4 with the tile and its first two partners (the 64-byte
    // body copied to pOut64 first); 1 only on RC_GAME_OK. Tiles the own row
    // does not hold standing are not asked for.
    virtual DWORD RequestGangKind4(int nTile, BYTE* pOut64);
    // Another seat's kind-4 gang (a looker-on's for every seat): its voice,
    // the set laid, three seconds more, the turn to it, the claim choice over.
    // A player ignores its own chair's; a chair without a position or a
    // body without the words read is dropped.
    virtual void OnGangKind4Notify(const BYTE* pBody, DWORD nLength);
    // The own row's layout (position 3) or another seat's.
    virtual void LayGangKind4(int nPosition, const BYTE* pBody, BOOL bRestoring);
    // The own kind-4 gang in the first free set block: three tiles, the
    // middle one face up showing the gang tile. Laid whole or not at all.
    virtual void LayOwnGangKind4(const BYTE* pBody, BOOL bRestoring);
    // The last three standing tiles into the next free block: the middle one
    // face up showing the gang tile between two backs. Whole or not at all.
    virtual void LayOtherGangKind4(int nPosition, const BYTE* pBody, BOOL bRestoring);
    // Auto-play off, then the whole standing hand sorted and laid out.
    virtual void SortWholeHand();
    // A 211200 body (at least 36 bytes, checked by the notification handler):
    // a seated player's chat line equal to one of the quick-chat phrases is
    // spoken in the speaker's gender; every seated player's line goes to the
    // chat bubble of the speaker's board. Other kinds and lookers-on: nothing.
    virtual void OnChatLine(const BYTE* pBody, DWORD nLength);
    // The variant's notifications, each body checked by the handler.
    // A wild tile waits (32 bytes: chair, tile, row place): the status bit,
    // the pending record, the countdown of 5 and the arrow; the own chair
    // also gets the two decision buttons and its hand dimmed.
    virtual void OnWildTilePending(const BYTE* pData, DWORD nLength);
    // The decision (32 bytes: chair, tile, row place, 1 lay out or 0
    // discard): ApplyWildDecision, then the status word back to a hand in
    // play. Nothing while no wild tile waits.
    virtual void OnWildTileDecision(const BYTE* pData, DWORD nLength);
    // The record cleared, the buttons hidden, the own hand no longer dimmed;
    // the decision is carried out only by the deciding player's client and
    // only for the tile its own record and row hold.
    virtual void ApplyWildDecision(const BYTE* pData, DWORD nLength);
    // The server's hu offer: a player whose chair is flagged gets the hu button.
    virtual void OnHuOffer(const BYTE* pBody, DWORD nLength);
    // The two 128-byte texts of a 19840343 body (from bytes 4 and 132) into
    // the share button, each terminated; nothing without the button or for
    // a body too short.
    virtual void SetShareTexts(const BYTE* pBody, DWORD nLength);
    // What the test commands typed into the chat do to the view.
    // The result window takes the round result and is shown.
    virtual void ShowResultPanel(const BYTE* pResult, DWORD nLength);
    // Between hands the result window names the base the server gives with
    // a seat's new silver (a welfare grant, the safe box): the next hand's.
    void OnBaseSilverNotice(int nBase) override;
    virtual void FlipAutoPlayFlag() { m_bAutoPlay = m_bAutoPlay != 0 ? 0 : 1; }
    BOOL IsAutoPlayOn() const { return m_bAutoPlay != 0 ? TRUE : FALSE; }
    // Each of the first 136 sprites of the pool lays itself out again.
    virtual void RelayoutTilePool();
    // The start button and the slogan picture hidden and refreshed.
    virtual void HideStartAndSlogan();
    // Each chair's gain or loss of the hand into the chat.
    virtual void AppendRoundSummary();
    // The text in the chat bubble of every board.
    virtual void ShowChatBubbles(const char* pszText);
    // ---- the quick-chat voice box
    // The hidden, draggable voice box with its close button and phrase list.
    virtual void CreateVoiceBox();
    // The phrase list and its nine rows (no rows without the side panel).
    virtual void CreatePhraseList();
    // Shown only to a player (not to a looker-on) when asked; else hidden.
    virtual void ShowVoiceButton(int bShow);
    // The voice button's click: an open box closes; a closed one opens above
    // the button with the focus and its phrase list shown.
    virtual void ToggleVoiceBox();
    // The box's close button.
    void CloseVoiceBox();
    FormPanel* GetVoiceBox() const { return m_pVoiceBox; }
    CMyPhraseList* GetPhraseList() const { return m_pPhraseList; }
    // The added gang of a tile (named apart so that it hides no generic sender).
    // 1 when it was laid; 0 when refused, waiting (210050) or not sent.
    virtual DWORD RequestAddedGang(int nTile);
    // The own row holds the tile standing (the drawn place included).
    BOOL HoldsStanding(int nTile);

    // The seat multiplier of the board at a position for a tile given away:
    // x4 for a wild tile, x2 for a riff tile (0 counts as 1), then redrawn.
    // Saturates at the largest int; any other tile leaves the board as it is.
    virtual void MultiplySeatForTile(int nPosition, int nTile);
    // Every board's multiplier from the table state: 2 to the power of 2 per
    // wild tile thrown or laid in a chi or peng and 1 per riff tile thrown
    // (the power capped at 30).
    void RecomputeSeatMultipliers();
    // "board multiplier: chair=N value=V" when the own board's multiplier (1
    // for none) differs from the one last written: runs read the flag from it.
    void NoteOwnMultiplier();
    // Forgets the powers counted since the table state when it was stored again.
    void FollowTableStateSerial();
    // "hand end multipliers: boards=a,b,c,d result=e,f,g,h" by chair: each
    // board's multiplier (1 for none) and the result's 2 to its 癞痞 power,
    // the one shown in the result window; runs compare the two.
    void NoteHandEndMultipliers(const BYTE* pResult, DWORD nLength);
    // A laid-out tile: a wild tile x4 with "Hua0", a red dragon or riff tile
    // x2 with "Riff0"; any other changes nothing.
    void MultiplySeatForLaidOutTile(int nPosition, int nTile);
    // The pooled sprites among the first 136 that stand in the wall.
    virtual int CountWallTiles();

    // ---- the own side
    // The wild and riff tints, the sort, the bar, the multipliers, the
    // clock, the turn, the seat, voice and info buttons, the dice.
    void RefreshOwnSideSteps();
    // The own hand's wild tiles take the wild tint.
    void MarkWildTilesInHand();
    // The index in nFirst..nCount-1 of the largest entry (the lowest of
    // equals); nFirst itself when the range holds fewer than two entries.
    static int IndexOfLargest(const int* pnList, int nFirst, int nCount);

    // One batch of the deal into a row from the deal block (word 0 the pass
    // 0-3, word 1 the batch): its wall places emptied, its row places given
    // sprites (the own row with the faces of the own hand).
    virtual void OnTileDealStep(int nPosition, const BYTE* pBlock);
    // The ready mark on the board of every ready chair.
    void ShowReadyMarks();
    // After a rebuild while the own wild tile waits: the pending record
    // names the own chair, the waiting tile and its place in the rebuilt row.
    void RestorePendingWild(int nOwnChair);
    // ---- the auto-play choice
    // The own row place auto-play throws: the candidate (a shown standing
    // tile of places 0-13 that is not wild) whose removal leaves the best
    // hand by the weights.
    virtual int ChooseAutoDiscard();
    // The lists one choice works on, from the rows and rivers by screen
    // position, each chair's position (-1: none) and the own places holding
    // a wild tile.
    static void CollectAutoLists(CMJTileSprite* const (*ppRows)[MJ_ROW_PLACES],
                                 CMJTileSprite* const (*ppRivers)[MJ_RIVER_PLACES],
                                 const int anPositionOfChair[4], const BOOL abWild[MJ_ROW_PLACES],
                                 MyAutoLists* pOut);
    // The choice over the lists: the largest score of places 0-31 (the lowest
    // of equals); when every candidate scores below 0, the best candidate.
    static int ChooseFromLists(const MyAutoLists& lists, const MyAutoWeights& weights);
    // The evaluation of the hand list without the tile at nSkip, computed in
    // 64 bits and saturated to the int range.
    static int ScoreHandWithout(const int* pnHand, const int* pnRemain, const int* pnMeldSuits, int nSkip,
                                const MyAutoWeights& weights);
    MyAutoWeights GetAutoWeights() const {
        return {m_nWeightShape, m_nWeightShun, m_nWeightJiang, m_nWeightPnPn, m_nWeightUse};
    }

    // ---- the hand order
    // The riff tile of the hand now starting: the table's riff reference
    // tile, or tile 111 when that one is a red dragon; -1 without one.
    int GetRiffTile();
    // The tile is a red dragon or of the riff tile's kind.
    BOOL IsRiffTile(int nTile);
    // After the own discard: the own standing tiles from the first wild or
    // riff tile up sorted again (not when that tile is the drawn one).
    void ResortHandTail();
    // The own hand's riff tiles take the riff tint.
    void MarkRiffTiles();

    CMyGameSetPanel* GetGameSetPanel() const { return m_pGameSetPanel; }
    CMyResultPanel* GetResultPanel() const { return m_pResultPanel; }
    CursorObject* GetCursorObject() const { return m_pCursorObj; }
    PictureObject* GetNotHuRiffPicture() const { return m_pNotHuRiffPicture; }
    int GetRiffTileNow() const { return m_nRiffTile; }

protected:
    // The application's settings; null outside this game's application.
    virtual CMyGameApp* GetMyApp();
    // The claim animation picture at the centre of the view.
    virtual void CentreClaimAnimation();
    // The claim animation picture, hidden above everything (once).
    virtual void CreateClaimAnimation();
    // The peng (80001171) or gang (80001172) frames played once, the notice
    // back to the view at their end; any other id only shows the picture.
    virtual void PlayClaimAnimation(DWORD dwNotice);

    // The voices play only with effects on and silence off.
    BOOL CanPlayVoice();
    const char* VoicePrefix(int nPosition);
    void PlayVoiceFile(const char* pszName);
    // The hand's header line in the chat.
    void WriteRoundHeader();
    // One spark of the hu burst, k-th of its strip.
    void ThrowSpark(const ImageInfo& strip, POINT pt, int W, int H, int k);

    // Every own standing tile of places 0-13 dimmed or not.
    void SetOwnHandDimmed(int bDimmed);
    // The two decision buttons shown or hidden, each refreshed.
    void ShowWildDecisionButtons(bool bShow);
    // The 32-byte wild-tile message (pending or decision) to the table: the
    // chair, the tile, its row place and, for a decision, the decision.
    void PostWildMessage(DWORD dwKind, int nChair, int nTile, int nPlace, int nDecision);
    // While a wild tile waits for its decision: TRUE, after telling the table
    // to lay out the own waiting tile on the own turn (what the clock running
    // out decides); nothing else may act until the decision comes back.
    BOOL DecideWaitingWildTile();

    // The view's sort and hand guards: a hand in play, no sort animation, no
    // pending choice, no dimmed own tile, a visible last standing tile.
    bool CanResortOwnHand();

    // The voice box's phrase list, the voice button and the welfare button.
    CMyPhraseList* m_pPhraseList = nullptr;
    Button* m_pBtnVoice = nullptr;
    // The peng with a wild tile; null until the view's buttons make it.
    Button* m_pBtnSuo = nullptr;
    FormPanel* m_pVoiceBox = nullptr;
    Button* m_pBtnVoiceClose = nullptr;
    Button* m_pBtnWelfare = nullptr;
    // The id of the open welfare dialog (0: none).
    DWORD m_dwWelfareDlgId = 0;
    // The auto-play weights, read while the view is built.
    int m_nWeightShape = 0;
    int m_nWeightJiang = 0;
    int m_nWeightPnPn = 0;
    int m_nWeightShun = 0;
    int m_nWeightUse = 0;
    // The riff tile of the hand in play (a tile id; -1: none).
    int m_nRiffTile = -1;
    // The own board's multiplier last written to the log.
    int m_nNotedOwnMultiplier = 1;
    // The powers of 2 each chair gave away since the table state was last
    // stored (its serial): the copy holds the rest, so the boards set from it
    // add these.
    int m_anExponentSinceState[4] = {};
    DWORD m_dwExponentSerial = 0;
    // Set while OnResize runs: it logs the layout line once at its end.
    bool m_bInResize = false;
    // Set once the first layout logged its time.
    bool m_bTableShownLogged = false;
    // The wild substitute of each tile kind.
    int m_anWildSubstitute[49] = {};
    // The lay-out-or-discard decision of a drawn wild tile.
    Button* m_pBtnWildGang = nullptr;
    Button* m_pBtnNoWildGang = nullptr;
    int m_anPendingWild[8] = {};
    // The deal-step blocks travelling in notices 80001169, each freed when
    // its notice is handled or with the view.
    std::vector<std::unique_ptr<BYTE[]>> m_dealStepBlocks;
    CMyResultPanel* m_pResultPanel = nullptr;
    CMyGameSetPanel* m_pGameSetPanel = nullptr;
    CursorObject* m_pCursorObj = nullptr;
    // The hu marks by screen position.
    PictureObject* m_apHuMarker[4] = {};
    PictureObject* m_pClaimAnimation = nullptr;
    PictureObject* m_pNotHuRiffPicture = nullptr;
};
