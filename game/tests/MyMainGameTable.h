// This game's view at a table for the view's tests: the headless table host
// with the scripted server link, this game's data with a table state the
// test writes (or one the rules library made), boards that count their
// redraws, and the view's steps of other parts recorded.
//
// Own chair 2 sits at position 3; chair 3 at position 0 (the own seat plays
// after it), chair 0 at 1, chair 1 at 2. Tile kinds: ids 0-35 are kinds 1-9
// (id % 9 + 1), 36-71 kinds 11-19; 112 is a red dragon (35).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/InputState.h"
#include "game/MyGameApp.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "game/MyPlayerBoard.h"
#include "mjclient/GameCodes.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/MJTableHost.h"

namespace mytable {

constexpr int kOwnChair = 2;
// Wild tiles: kind 15 (ids 40, 49, 58, 67). Riff tiles: kind 6 (5, 14, 23,
// 32) and the red dragons.
constexpr int kWild = 40;
constexpr int kWild2 = 49;
constexpr int kRiff = 5;
constexpr int kRedDragon = 112;
constexpr int kTurnSeconds = 20;
constexpr int kClaimSeconds = 12;
constexpr DWORD kStatusPlaying = 1;

class CCountingBoard : public CMyPlayerBoard {
public:
    void Redraw() override {
        ++nRedraws;
        CMyPlayerBoard::Redraw();
    }
    int nRedraws = 0;
};

class CTableView : public CMyMainGame {
public:
    using CMJMainGame::m_aClaimOffers;
    using CMJMainGame::m_anTurn;
    using CMJMainGame::m_apBoard;
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apThrown;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_apWall;
    using CMJMainGame::m_bDealShowing;
    using CMJMainGame::m_pClaimedTileMarker;
    using CMyMainGame::m_anPendingWild;
    using CMyMainGame::m_dealStepBlocks;
    using CMyMainGame::m_nRiffTile;
    using CMyMainGame::m_pBtnWelfare;
    using CMyMainGame::m_pClaimAnimation;
    using CMyMainGame::m_pVoiceBox;

    struct Posted {
        DWORD dwKind;
        std::vector<BYTE> data;
        BOOL bWantReply;
    };

    IGameContext* GetGameContext() override { return &data; }
    void CreatePlayerBoards(int nCount) override {
        m_nChairCount = nCount;
        for (int nChair = 0; nChair < nCount; ++nChair) {
            const int p = ChairToPosition(nChair);
            if (p < 0 || p > 3) continue;
            auto* pBoard = new CCountingBoard();
            m_apBoard[p] = pBoard;
            AddObject(pBoard);
            pBoard->CreateBoard(p);
        }
    }
    CCountingBoard* Board(int p) { return dynamic_cast<CCountingBoard*>(m_apBoard[p]); }
    // The generic peng sender stands in for this game's until the claims on
    // a discard are built.
    void RequestPeng() override { CMJMainGame::RequestPeng(); }
    DWORD PostTableMessage(DWORD dwKind, DWORD nLength, const BYTE* pData, BOOL bWantReply) override {
        posted.push_back(Posted{dwKind, std::vector<BYTE>(pData, pData + nLength), bWantReply});
        return RC_GAME_OK;
    }
    void OnTileDealStep(int nPosition, const BYTE* pBlock) override {
        dealSteps.push_back(
            {nPosition, static_cast<int>(MJ_ReadU32(pBlock)), static_cast<int>(MJ_ReadU32(pBlock + 4))});
    }
    void OfferWelfare() override { ++welfareOffers; }
    void CheckWelfareOffer() override { ++welfareChecks; }
    void ToggleVoiceBox() override { ++voiceToggles; }
    void PlayTileVoice(int nPosition, int nTile) override { tileVoices.push_back({nPosition, nTile}); }
    void PlayActionVoice(int nPosition, const char* /*pszName*/) override {
        actionVoices.push_back(nPosition);
    }

    CMyGameData data;
    std::vector<Posted> posted;
    std::vector<std::vector<int>> dealSteps;
    int welfareOffers = 0;
    int welfareChecks = 0;
    int voiceToggles = 0;
    std::vector<std::vector<int>> tileVoices;
    std::vector<int> actionVoices;

    // ---- for the rebuild and the restore of the wall and the sets
    using CMJMainGame::m_apRiver;
    using CMJMainGame::m_pBtnStartGame;
    using CMJMainGame::m_pSlogan;
    using CMyMainGame::m_apHuMarker;
    using CMyMainGame::m_pBtnNoWildGang;
    using CMyMainGame::m_pBtnWildGang;
    // With recordLays the set-laying steps are recorded (the claim record's
    // words 3-8) instead of run.
    struct Laid {
        std::string what;
        int nPosition;
        std::vector<int> words;
        bool operator==(const Laid&) const = default;
    };
    // This game's application where a test gives one (else the host's is used).
    CMyGameApp* pMyApp = nullptr;
    CMyGameApp* GetMyApp() override { return pMyApp != nullptr ? pMyApp : CMyMainGame::GetMyApp(); }
    bool recordLays = false;
    std::vector<Laid> lays;
    void Record(const char* pszWhat, int nPosition, const BYTE* pBody) {
        std::vector<int> w;
        for (int k = 3; k <= 8; ++k) w.push_back(static_cast<int>(MJ_ReadU32(pBody + 4 * k)));
        lays.push_back(Laid{pszWhat, nPosition, w});
    }
    void LayClaimSet(int nPosition, int nAction, const BYTE* pBody, BOOL bRestoring) override {
        if (!recordLays) return CMyMainGame::LayClaimSet(nPosition, nAction, pBody, bRestoring);
        Record(nAction == 1 ? "peng" : "chi", nPosition, pBody);
    }
    void LayDiscardGang(int nPosition, const BYTE* pBody, BOOL bRestoring) override {
        if (!recordLays) return CMyMainGame::LayDiscardGang(nPosition, pBody, bRestoring);
        Record("discard gang", nPosition, pBody);
    }
    void LayAddedGang(int nPosition, const BYTE* pBody, BOOL bRestoring) override {
        if (!recordLays) return CMyMainGame::LayAddedGang(nPosition, pBody, bRestoring);
        Record("added gang", nPosition, pBody);
    }
    void LayConcealedGang(int nPosition, const BYTE* pBody, BOOL bRestoring) override {
        if (!recordLays) return CMyMainGame::LayConcealedGang(nPosition, pBody, bRestoring);
        Record("concealed gang", nPosition, pBody);
    }
    void LayGangKind4(int nPosition, const BYTE* pBody, BOOL bRestoring) override {
        if (!recordLays) return CMyMainGame::LayGangKind4(nPosition, pBody, bRestoring);
        Record("kind-4 gang", nPosition, pBody);
    }
};

// The table of a test: the headless host, a view of class View (CTableView
// or a test's class derived from it) with this game's data, the whole tile
// pool free, the table state written word by word, the scripted server link
// of class Link, the hand in play with its riff tile and the round running.
// A test's own fixture derives from it for the set-up and the helpers of
// its part.
template <class View, class Link = mjtest::CScriptedGameClient>
struct TableOf {
    TableOf() : host(kOwnChair, 1024, 768) {
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        auto* pView = new View();
        pView->data.SetApp(&host.app);
        pView->data.SetChairCount(4);
        view = host.AddView(pView);
        state.assign(MyTableState::SIZE, 0);
        Put(14, kStatusPlaying);
        Put(18, kTurnSeconds);
        Put(34, kWild);
        Put(35, -1);
        Put(36, kRiff);
        Put(39, kClaimSeconds);
        RECT rc{0, 0, 1024, 768};
        view->SetSceneRect(&rc);
        // The whole pool free: the tests place what they need.
        for (CMJTileSprite*& w : view->m_apWall) w = nullptr;
        for (CMJTileSprite* s : view->m_apTilePool)
            if (s != nullptr) s->m_nPlace = TP_FREE;
        link = std::make_unique<Link>(&host.app);
        host.app.pLink = link.get();
        // The hand in play takes its riff tile.
        view->m_nRiffTile = view->GetRiffTile();
        view->SetRoundPhaseRunning();
    }
    // Word k of the table state, stored at once.
    void Put(int k, int v) {
        MJ_WriteU32(state.data() + 4 * k, static_cast<DWORD>(v));
        Store();
    }
    void Store() { view->data.SetTableState(state.data(), static_cast<DWORD>(state.size())); }
    // A face-up tile at place nPlace of row p: standing, or with a meld
    // laid (out of the standing run).
    CMJTileSprite* Stand(int p, int nPlace, int nTile, int nMeld = 0) {
        CMJTileSprite* s = view->GetFreeTileSprite();
        s->m_nPlace = TP_HAND;
        s->m_bShown = 1;
        s->m_bInHandRow = nMeld == 0 ? 1 : 0;
        s->m_nMeld = nMeld;
        s->m_bFaceUp = 1;
        s->m_nSeat = p;
        s->m_nIndex = nPlace;
        s->m_nTile = nTile;
        s->Show();
        view->m_apHand[p][nPlace] = s;
        return s;
    }
    void StandRow(int p, int nFirst, const std::vector<int>& tiles) {
        int i = nFirst;
        for (int t : tiles) Stand(p, i++, t);
    }
    CMJTileSprite* Thrown(int p, int nTile) {
        CMJTileSprite* s = view->GetFreeTileSprite();
        s->m_nPlace = TP_THROWN;
        s->m_bShown = 1;
        s->m_bFaceUp = 1;
        s->m_nSeat = p;
        s->m_nTile = nTile;
        view->m_apThrown[p] = s;
        return s;
    }
    // n pooled sprites stand in the wall from place 0.
    void Walls(int n) {
        for (int w = 0; w < n; ++w) {
            CMJTileSprite* s = view->GetFreeTileSprite();
            s->m_nPlace = TP_WALL;
            view->m_apWall[w] = s;
        }
    }
    // The own turn after its draw.
    void OwnTurn() {
        view->SetTurnFrame(6);
        view->m_anTurn[kTurnDrawn] = 1;
    }
    // The ids of the own row's places first..last (-1 for an empty place).
    std::vector<int> Ids(int nFirst, int nLast, int p = 3) {
        std::vector<int> v;
        for (int i = nFirst; i <= nLast; ++i) {
            const CMJTileSprite* s = view->m_apHand[p][i];
            v.push_back(s != nullptr ? s->m_nTile : -1);
        }
        return v;
    }
    void Offer(int k, int nChair, int nTile, const std::vector<int>& candidates, int nAvailable = 1) {
        int* r = view->m_aClaimOffers[k];
        for (int w = 0; w < MJ_CLAIM_OFFER_WORDS; ++w) r[w] = 0;
        r[0] = nChair;
        r[1] = nTile;
        for (int w = 3; w < 35; ++w) r[w] = -1;
        int i = 3;
        for (int t : candidates) r[i++] = t;
        r[2] = static_cast<int>(candidates.size());
        r[35] = nAvailable;
    }
    std::vector<nettest::SentRequest> Sent(DWORD dwCode) const {
        std::vector<nettest::SentRequest> v;
        for (const auto& s : link->sent)
            if (s.dwCode == dwCode) v.push_back(s);
        return v;
    }
    void Script(std::initializer_list<nettest::ScriptedReply> replies) {
        for (const auto& r : replies) link->script.push_back(r);
    }
    DWORD Notice(DWORD dwNotice, uintptr_t p1 = 0, uintptr_t p2 = 0) {
        MsgRecord rec{view->GetId(), dwNotice, p1, p2};
        return view->OnMessage(&rec);
    }
    int Sounds(const char* pszName) const { return host.music->CountOf("play", pszName); }

    mjtest::CTableHost host;
    View* view = nullptr;
    std::vector<BYTE> state;
    std::unique_ptr<Link> link;
};

using Table = TableOf<CTableView>;

inline int Word(const std::vector<BYTE>& b, size_t k) {
    return static_cast<int>(MJ_ReadU32(b.data() + 4 * k));
}

inline nettest::ScriptedReply Answer(DWORD dwResult) {
    return nettest::Answer(dwResult, {});
}

}  // namespace mytable
