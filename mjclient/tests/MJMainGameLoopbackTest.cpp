// A player's hand end to end: the stand-in game server plays a table script
// on loopback with three bots, and the headless table view at the fourth
// seat is played through its own tile and button handlers as a player
// would play it (a pass, a peng that waits for a higher claim and then
// completes, a discard, a concealed gang, a self-drawn hu), its link the
// table's request client and the server's notifications handed to it as
// the frame window does. The server's seat log then holds exactly the
// requests the hand calls for, with their answers.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mjclient/GameCodes.h"
#include "mjclient/GameNotifyHandler.h"
#include "mjclient/GameRequestClient.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/tests/RowsTestSupport.h"
#include "mjclient/tests/TableRecordsContext.h"
#include "rules/MJTiles.h"
#include "rules/TableRecords.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/LoopbackSession.h"
#include "testsupport/MJOwnRow.h"
#include "tools/server/Scenario.h"
#include "tools/server/ServerCodes.h"

namespace {

constexpr int kOwnChair = 2;  // position 3, the own row
constexpr int kOwnPosition = 3;
constexpr DWORD kOwnUser = 1001;
// The turn arrow's frames of the own seat and of the next.
constexpr int kOwnArrow = 6;
constexpr int kNextArrow = 4;
constexpr DWORD kBotDelayMs = 30000;
// While the test waits for the table the fake clock moves on by 5 s at a
// time, each once the link has been quiet for a while: several steps below
// a bot's delay, so that the view answers a discard before any bot has
// decided on it even when the discard reaches it late.
constexpr int kWaitSteps = 50;
constexpr uint64_t kWaitStepMs = 100;

// Play goes 0, 3, 2, 1. The banker throws a 5p, which the own seat could peng
// and passes. Seat 3 throws a 9p: seat 1 may win on it (one suit waiting on
// 6p or 9p) and passes only after its delay, so the own peng waits for it
// first and completes at the claim end. The own seat throws its 1z, draws
// its fourth 1p and gangs it concealed, throws the replacement 2z, and wins
// on its own draw of a third 3p (one suit, all triplets). The bots throw
// what the script says and pass every claim.
constexpr const char kHand[] = R"(banker 0
dice 3 4
indicator 5m
clock turn 90 claim 90
hand 0 5p 1s 2s 3s 4s 1m 2m 3m 4m 7m 8m 2z 3z 4z
hand 1 2p 2p 2p 4p 4p 4p 6p 6p 6p 8p 8p 7p 8p
hand 2 9p 9p 1p 1p 1p 5p 5p 7p 7p 7p 3p 3p 1z
hand 3 9p 5s 6s 7s 8s 9s 9m 9m 3z 4z 6z 7z 7z
draws 1s 2s 3s 4s 1p 9s 1m 2m 3p
replacements 2z
seat 0 pass
seat 1 pass
seat 3 pass
seat 0 discard 5p
seat 3 discard 9p
seat 1 discard 2s
seat 0 discard 3z
seat 3 discard 6z
seat 1 discard 9s
seat 0 discard 4z
seat 3 discard 7z
hands 1
)";

// The generic view at the own seat of the table, with this game's wall and
// the test's records. The discard step belongs to each game; this one throws
// the tile once the server took it, as a game's does.
class CLoopbackView : public rowstest::CRowView {
public:
    int GetWallTileCount() override { return 136; }
    IGameContext* GetGameContext() override { return pRecords; }
    void StartBackgroundMusic() override {}
    int DiscardTile(int nPlace) override {
        if (nPlace < 0 || nPlace >= MJ_ROW_PLACES || m_apHand[kOwnPosition][nPlace] == nullptr) return 0;
        const int nTile = m_apHand[kOwnPosition][nPlace]->m_nTile;
        if (RequestDiscard(nTile) != RC_GAME_OK) return 0;
        EnableAllActionButtons(FALSE);
        SetClickMode(0);
        m_anTurn[kTurnDrawn] = 0;
        // The claim clock, and the arrow on to the next seat.
        SetClockValue(pRecords->GetClaimSeconds());
        SetTurn(kOwnArrow, kNextArrow);
        ThrowTile(kOwnPosition, nTile);
        return 1;
    }
    tabletest::CTranscriptContext* pRecords = nullptr;
};

// The headless table host at the own chair, its link to the stand-in server
// on loopback, and the server's notifications handed to the view.
class CLoopbackTable {
public:
    CLoopbackTable() : session("LoopbackTable", looptest::Table{kHand}), host(kOwnChair, 1024, 768) {
        // Seated at table 0, as the hall's table notice tells the application.
        BYTE abEntered[68] = {};
        abEntered[12] = kOwnChair;
        EXPECT_TRUE(host.app.ApplyTableEntered(abEntered, sizeof(abEntered)));
        host.app.PutPlayerCount(4);
        host.LoadTablePictures();
        view = host.AddView(new CLoopbackView());
        records.SetApp(&host.app);
        view->pRecords = &records;
        for (int c = 0; c < 4; ++c)
            host.app.PutSeat(c, c == kOwnChair ? kOwnUser : 9000 + static_cast<DWORD>(c),
                             ("seat" + std::to_string(c)).c_str());
        handler.SetApp(&host.app);
        host.app.pNotify = &handler;
        host.app.pLink = &session.link;
        bEntered = session.Start(host.app.GetRoomId(), host.app.GetTableNo(),
                                 [this](DWORD dwCode, const std::vector<BYTE>& body) { Feed(dwCode, body); });
        EXPECT_TRUE(bEntered) << session.enterError;
    }
    ~CLoopbackTable() { session.Stop(); }
    CLoopbackTable(const CLoopbackTable&) = delete;
    CLoopbackTable& operator=(const CLoopbackTable&) = delete;

    // Lets the table play on until done() holds, the fake clock moved on
    // while the link is quiet. False when it does not hold within the table's time.
    bool PlayUntil(const std::function<bool()>& done) {
        return session.PlayUntil(done, [this] { host.Tick(kWaitSteps, kWaitStepMs); });
    }

    // One notification as the frame window hands it over; the start and the
    // end of a hand fill the records first, and the start deals the rows.
    void Feed(DWORD dwCode, const std::vector<BYTE>& body) {
        const BYTE* p = body.empty() ? nullptr : body.data();
        const auto len = static_cast<DWORD>(body.size());
        if (dwCode == SRV_GN_ROUND_START) {
            records.SetTableState(p, len);
            view->OnRoundStart(p, len);
            view->ClearRound();
            view->PlayDealAnimation();
            host.Tick(200, 20);
            for (int pos = 0; pos < 4; ++pos) view->RedrawHand(pos);
            return;
        }
        if (dwCode == SRV_GN_ROUND_RESULT) {
            records.SetRoundResult(p, len);
            view->OnRoundResult(p, len);
            return;
        }
        if (mjtest::MJ_PushNotify(handler, &session.link, dwCode, p, len) == 0) refused.push_back(dwCode);
    }

    bool Got(DWORD dwCode, size_t nCount = 1) const { return session.Got(dwCode, nCount); }

    // The own standing tile of a kind ("1z"); null when none stands.
    CMJTileSprite* Standing(const char* pszKind) {
        return mjtest::StandingOfKind(view->m_apHand[kOwnPosition], pszKind);
    }
    int CountStanding() {
        return mjtest::CountInHand(view->m_apHand[kOwnPosition], [](int nMeld) { return nMeld == 0; });
    }
    // The own tiles laid in sets of a kind of set.
    int CountLaid(int nMeld) {
        return mjtest::CountInHand(view->m_apHand[kOwnPosition], [nMeld](int m) { return m == nMeld; });
    }
    // A click on an own tile, as the tile sprite reports it.
    DWORD ClickToDiscard(CMJTileSprite* pSprite) {
        MsgRecord rec{view->GetId(), NM_MJ_TILE_DISCARD, reinterpret_cast<uintptr_t>(pSprite), 0};
        return view->OnMessage(&rec);
    }

    // The requests of the own seat in the seat log, each with its answer.
    std::vector<std::string> Requests() const { return session.Requests(kOwnChair); }

    // The session's log comes first: its fixed date is installed before the
    // host's fake clock, which the server then reads.
    looptest::CLoopbackSession<CGameRequestClient> session;
    mjtest::CTableHost host;
    tabletest::CTranscriptContext records;
    CGameNotifyHandler handler;
    CLoopbackView* view = nullptr;
    std::vector<DWORD> refused;
    bool bEntered = false;
};

TEST(TableLoopback, APlayerPassesPengsAfterAHigherClaimGangsAndWinsOnItsOwnDraw) {
    CLoopbackTable t;
    ASSERT_TRUE(t.bEntered);
    CLoopbackView* v = t.view;

    // Ready: the start button's request, then the deal.
    v->OnStartButton();
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(SRV_GN_ROUND_START); }));
    EXPECT_EQ(t.CountStanding(), 13);

    // The banker's 5p: the own pair may peng it; the player passes.
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_DISCARD, 1); }));
    ASSERT_TRUE(v->IsActionButtonEnabled(1));
    ASSERT_TRUE(v->IsActionButtonEnabled(5));
    v->OnPassButton();
    EXPECT_FALSE(v->IsActionButtonEnabled(5));

    // Seat 3's 9p: the peng is asked while seat 1 may still win on it, and waits.
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_DISCARD, 2); }));
    ASSERT_TRUE(v->IsActionButtonEnabled(1));
    v->OnPengButton();
    EXPECT_EQ(t.CountLaid(kMeldPeng), 0);
    // Seat 1 passes; at the claim end the waiting take goes again and the set is laid.
    ASSERT_TRUE(t.PlayUntil([&] { return t.CountLaid(kMeldPeng) == 3; }));
    EXPECT_TRUE(t.Got(GN_CLAIM_END));
    EXPECT_EQ(t.CountStanding(), 11);

    // The player throws its 1z.
    CMJTileSprite* pWind = t.Standing("1z");
    ASSERT_NE(pWind, nullptr);
    EXPECT_EQ(t.ClickToDiscard(pWind), 1u);
    EXPECT_EQ(t.Standing("1z"), nullptr);
    EXPECT_EQ(t.CountStanding(), 10);

    // Round to the own draw of the fourth 1p: the gang button, one gang, sent at once.
    ASSERT_TRUE(t.PlayUntil([&] { return t.CountStanding() == 11; }));
    ASSERT_TRUE(v->IsActionButtonEnabled(2));
    v->OnGangButton();
    EXPECT_EQ(t.CountLaid(kMeldGang), 4);
    // The replacement comes from the far end after a moment: the 2z, thrown.
    ASSERT_TRUE(t.PlayUntil([&] { return t.Standing("2z") != nullptr; }));
    EXPECT_EQ(t.CountStanding(), 8);
    EXPECT_EQ(t.ClickToDiscard(t.Standing("2z")), 1u);
    EXPECT_EQ(t.CountStanding(), 7);

    // Round again to the own draw of the third 3p: the hu button, a self-drawn win.
    ASSERT_TRUE(t.PlayUntil([&] { return t.CountStanding() == 8; }));
    ASSERT_TRUE(v->IsActionButtonEnabled(4));
    v->OnHuButton();
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(SRV_GN_ROUND_RESULT); }));

    EXPECT_FALSE(t.session.bLinkLost);
    EXPECT_EQ(t.refused, std::vector<DWORD>{});
    const std::vector<std::string> expected = {
        "200110>210200",                                // entered
        "201160",                                       // ready
        "229005",                                       // the pass on the 5p
        "229010",        "229025>210050", "229025>10",  // the peng, its take waiting, the take again
        "222080>10",                                    // the 1z
        "229000>10",     "229047>10",                   // the draw, the concealed gang
        "222080>10",                                    // the 2z
        "229000>10",     "229080>10",                   // the draw, the hu
    };
    EXPECT_EQ(t.Requests(), expected);
}

}  // namespace
