// This game's table view end to end: the stand-in game server plays a table
// script on loopback with three bots, and the headless view at the fourth
// seat, with this game's data and notification handler, is played through
// its own tile clicks and buttons as a player would play it. The server's
// seat log then holds exactly the requests the hand calls for, with their
// answers, and what the view shows agrees with the server's table state.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/core/ObjectModule.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/RoomInfo.h"
#include "framework/panels/ChatBox.h"
#include "framework/panels/SubSystem.h"
#include "game/MyGameCodes.h"
#include "game/MyGameConnect.h"
#include "game/MyGameData.h"
#include "game/MyGameNotify.h"
#include "game/MyMainGame.h"
#include "game/MyResultItem.h"
#include "game/MyResultPanel.h"
#include "mjclient/GameCodes.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "rules/MJTiles.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/LoopbackSession.h"
#include "testsupport/MJOwnRow.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "tools/server/Scenario.h"

namespace {

constexpr int kLoopOwnChair = 2;  // position 3, the own row
constexpr int kOwnPosition = 3;
constexpr DWORD kOwnUser = 1001;
// While the test waits for the table the fake clock moves on by 5 s at a
// time, each once the link has been quiet: several steps below a bot's
// delay, so that the view answers a discard before any bot decides on it.
constexpr int kWaitSteps = 50;
constexpr uint64_t kWaitStepMs = 100;
// This game's notices of the wild-tile decision and of the wild peng.
constexpr DWORD kNoticeWildDiscard = 80001175;
constexpr DWORD kNoticeSuo = 80001176;

class CLoopView : public CMyMainGame {
public:
    using CMJMainGame::m_apBoard;
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apRiver;
    using CMJMainGame::m_apThrown;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_apWall;
    using CMyMainGame::m_apHuMarker;
    using CMyMainGame::m_pBtnSuo;
    bool SuoOffered() const { return m_pBtnSuo != nullptr && m_pBtnSuo->IsInputEnabled(); }
    void StartBackgroundMusic() override {}
    // The engine's object count once each hand's start is shown, less what
    // is kept on purpose: the hu marks (one per seat, made at its first win)
    // and the result window's item rows, which the next result replaces.
    void OnRoundStart(const BYTE* pBody, DWORD nLength) override {
        CMyMainGame::OnRoundStart(pBody, nLength);
        ObjectModule* pModule = GetObjectModule();
        if (pModule == nullptr) return;
        int nKept = 0;
        for (PictureObject* pMark : m_apHuMarker) nKept += pMark != nullptr ? 1 : 0;
        const int nAll = pModule->GetObjectCount();
        int nSeen = 0;
        for (DWORD id = 1; nSeen < nAll && id < 100000000u; ++id) {
            BaseObject* pObject = pModule->GetObjectById(id);
            if (pObject == nullptr) continue;
            ++nSeen;
            for (BaseObject* p = pObject; p != nullptr; p = p->GetParent())
                if (dynamic_cast<CMyResultItem*>(p) != nullptr) {
                    ++nKept;
                    break;
                }
        }
        handStartObjects.push_back(nAll - nKept);
    }
    std::vector<int> handStartObjects;
};

// The headless table host at the own chair with this game's data and
// notification handler, its link to the stand-in server on loopback.
class CMyLoopTable {
public:
    explicit CMyLoopTable(const char* pszName, looptest::Table table)
        : session(pszName, table), host(table.nOwnChair, 1024, 768) {
        BYTE abEntered[68] = {};
        abEntered[12] = static_cast<BYTE>(table.nOwnChair);
        EXPECT_TRUE(host.app.ApplyTableEntered(abEntered, sizeof(abEntered)));
        host.app.PutPlayerCount(4);
        host.app.PutLookOn(table.bLookOn ? TRUE : FALSE);
        data.SetApp(&host.app);
        data.SetChairCount(4);
        host.app.pGameData = &data;
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        view = host.AddView(new CLoopView());
        for (int c = 0; c < 4; ++c)
            host.app.PutSeat(
                c, c == table.nOwnChair && !table.bLookOn ? table.dwOwnUser : 9000 + static_cast<DWORD>(c),
                ("seat" + std::to_string(c)).c_str());
        handler.SetApp(&host.app);
        host.app.pNotify = &handler;
        host.app.pLink = &session.link;
        bEntered = session.Start(host.app.GetRoomId(), host.app.GetTableNo(),
                                 [this](DWORD dwCode, const std::vector<BYTE>& body) { Feed(dwCode, body); });
        EXPECT_TRUE(bEntered) << session.enterError;
    }
    ~CMyLoopTable() { session.Stop(); }
    CMyLoopTable(const CMyLoopTable&) = delete;
    CMyLoopTable& operator=(const CMyLoopTable&) = delete;

    bool PlayUntil(const std::function<bool()>& done) {
        return session.PlayUntil(done, [this] { host.Tick(kWaitSteps, kWaitStepMs); });
    }
    // The frame window's hand-over of a notification.
    void Feed(DWORD dwCode, const std::vector<BYTE>& body) {
        if (bDeaf) return;
        // The last hand's result and its effects shown for a while, as a
        // player would see them, before the next hand starts.
        if (bSettleBeforeHand && dwCode == GN_ROUND_START) host.Tick(100, 31);
        if (beforeFeed) beforeFeed(dwCode);
        const BYTE* p = body.empty() ? nullptr : body.data();
        if (mjtest::MJ_PushNotify(handler, &session.link, dwCode, p, static_cast<DWORD>(body.size())) == 0)
            refused.push_back(dwCode);
        if (afterFeed) afterFeed(dwCode, body);
    }
    // Run before and after each notification handed over, when a test sets them.
    std::function<void(DWORD)> beforeFeed;
    std::function<void(DWORD, const std::vector<BYTE>&)> afterFeed;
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
    int CountLaid() {
        return mjtest::CountInHand(view->m_apHand[kOwnPosition], [](int nMeld) { return nMeld != 0; });
    }
    // A click on an own tile, as the tile sprite reports it.
    DWORD Click(CMJTileSprite* pSprite) {
        MsgRecord rec{view->GetId(), NM_MJ_TILE_DISCARD, reinterpret_cast<uintptr_t>(pSprite), 0};
        return view->OnMessage(&rec);
    }
    // A pick of an own tile in a choice (NM_MJ_TILE_CHOICE3 for a chi's two).
    DWORD Pick(CMJTileSprite* pSprite, DWORD dwNotice) {
        MsgRecord rec{view->GetId(), dwNotice, reinterpret_cast<uintptr_t>(pSprite), 0};
        return view->OnMessage(&rec);
    }
    DWORD Notice(DWORD dwNotice) {
        MsgRecord rec{view->GetId(), dwNotice, 0, 0};
        return view->OnMessage(&rec);
    }
    // The boards' multipliers by chair.
    std::vector<int> Multipliers() {
        std::vector<int> v;
        for (int c = 0; c < 4; ++c) {
            CMJPlayerBoard* b = view->BoardOfChair(c);
            v.push_back(b != nullptr ? b->GetFlowerCount() : -1);
        }
        return v;
    }
    std::vector<std::string> Requests() const { return session.Requests(kLoopOwnChair); }
    // Every placed sprite of the view as (tile, place, position, index), sorted.
    std::vector<std::vector<int>> Sprites() {
        std::vector<std::vector<int>> v;
        for (CMJTileSprite* s : view->m_apTilePool)
            if (s != nullptr && s->m_nPlace != TP_FREE)
                v.push_back({s->m_nTile, s->m_nPlace, s->m_nSeat, s->m_nIndex});
        std::sort(v.begin(), v.end());
        return v;
    }
    // What a failed step shows: the notifications handed over and the seat log's end.
    std::string Trace() const {
        std::string out = "codes:";
        for (DWORD c : session.codes) out += " " + std::to_string(c);
        out += "\nrequests:";
        for (const std::string& r : Requests()) out += " " + r;
        return out;
    }

    // The session's log comes first: its fixed date is installed before the
    // host's fake clock, which the server then reads.
    looptest::CLoopbackSession<CMyGameConnect> session;
    mjtest::CTableHost host;
    CMyGameData data;
    CMyGameNotify handler;
    CLoopView* view = nullptr;
    std::vector<DWORD> refused;
    bool bEntered = false;
    // The frame window hands nothing over (a client not at the table yet).
    bool bDeaf = false;
    bool bSettleBeforeHand = false;
};

// Play goes 0, 3, 2, 1; the indicator 1m makes 1m the riff kind and 2m the
// wild kind. The banker announces its wild tile and discards it (x4 on its
// board). Seat 3 throws a 5p, which the own 3p 4p chi. The own seat lays out
// its red dragon (x2), takes the replacement and throws a 1z; later it draws
// a wild tile and, asked, discards it (x4); then it draws another, and seat
// 1's 7s is pengd with the own 7s and that wild tile through the wild-peng
// button (x4). The bots throw what they draw and pass every claim.
constexpr const char kWildHand[] = R"(banker 0
dice 3 4
indicator 1m
clock turn 90 claim 90 wild 90
hand 0 2m 2p 2p 3m 4m 5m 3s 4s 5s 6p 7p 8p 4z 4z
hand 1 7s 2p 3m 4m 7m 7m 9s 1p 3p 4p 8p 6z 6z
hand 2 3p 4p 5z 7s 1z 2z 3z 4z 6z 7z 9m 1s 9p
hand 3 5p 1p 1p 2s 3s 4s 5m 6s 8s 7z 7z 6p 5s
draws 8m 8m 8m 6m 2m 6m 6m 9s 2m 9s
replacements 1z
seat 0 pass
seat 1 pass
seat 3 pass
seat 0 wild discard
seat 3 discard 5p
seat 1 discard 8m
seat 0 discard 8m
seat 3 discard 8m
seat 1 discard 6m
seat 0 discard 6m
seat 3 discard 6m
seat 1 discard 7s
hands 1
)";

TEST(MyTableLoopback, WildAndRiffTilesAWildPengAndAChiLeaveTheBoardsTheTableStateGives) {
    CMyLoopTable t("MyLoopWild", looptest::Table{kWildHand});
    ASSERT_TRUE(t.bEntered);
    CLoopView* v = t.view;

    v->OnStartButton();
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_ROUND_START) && t.CountStanding() == 13; })) << t.Trace();

    // The banker's wild tile, thrown: its board x4.
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_DISCARD, 1); })) << t.Trace();
    // Seat 3's 5p: chi with the own 3p 4p.
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_DISCARD, 2); })) << t.Trace();
    ASSERT_TRUE(v->IsActionButtonEnabled(3));
    // The chi button opens the choice; the two tiles picked take it.
    v->OnChiButton();
    ASSERT_NE(t.Standing("3p"), nullptr);
    t.Pick(t.Standing("3p"), NM_MJ_TILE_CHOICE3);
    t.Pick(t.Standing("4p"), NM_MJ_TILE_CHOICE3);
    ASSERT_TRUE(t.PlayUntil([&] { return t.CountLaid() == 3; })) << t.Trace();

    // The red dragon is laid out; the replacement 1z comes, and a 1z is thrown.
    ASSERT_NE(t.Standing("5z"), nullptr);
    t.Click(t.Standing("5z"));
    ASSERT_TRUE(t.PlayUntil([&] { return t.Standing("5z") == nullptr && t.CountStanding() == 11; }))
        << t.Trace();
    ASSERT_NE(t.Standing("1z"), nullptr);
    EXPECT_EQ(t.Click(t.Standing("1z")), 1u);
    EXPECT_EQ(t.CountStanding(), 10);

    // The own draw of a wild tile: a click announces it, the decision throws it.
    ASSERT_TRUE(t.PlayUntil([&] { return t.Standing("2m") != nullptr; })) << t.Trace();
    t.Click(t.Standing("2m"));
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_WILD_PENDING, 2); })) << t.Trace();
    t.Notice(kNoticeWildDiscard);
    ASSERT_TRUE(t.PlayUntil([&] { return t.Standing("2m") == nullptr; })) << t.Trace();
    EXPECT_EQ(t.CountStanding(), 10);

    // The next wild tile is kept; a 2z goes.
    ASSERT_TRUE(t.PlayUntil([&] { return t.Standing("2m") != nullptr; })) << t.Trace();
    EXPECT_EQ(t.Click(t.Standing("2z")), 1u);

    // Seat 1's 7s: the wild-peng button, with the own 7s and the wild tile.
    ASSERT_TRUE(t.PlayUntil([&] { return v->SuoOffered(); })) << t.Trace();
    t.Notice(kNoticeSuo);
    ASSERT_TRUE(t.PlayUntil([&] { return t.CountLaid() == 6; })) << t.Trace();
    EXPECT_EQ(t.Standing("2m"), nullptr);
    EXPECT_EQ(t.Click(t.Standing("3z")), 1u);

    const std::vector<int> played = t.Multipliers();
    EXPECT_EQ(played, (std::vector<int>{4, 1, 32, 1}));
    // The server's table state now: the rebuild sets every board from it
    // (the boards cleared first, so that each value is the recomputation's).
    for (int c = 0; c < 4; ++c) v->BoardOfChair(c)->SetFlowerCount(0);
    EXPECT_EQ(t.session.Push("state " + std::to_string(kOwnUser)), "ok");
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_TABLE_STATE); })) << t.Trace();
    EXPECT_EQ(t.Multipliers(), played);

    EXPECT_FALSE(t.session.bLinkLost);
    EXPECT_EQ(t.refused, std::vector<DWORD>{});
    const std::vector<std::string> expected = {
        "200110>210200",                            // entered
        "201160",                                   // ready
        "229020",        "229030>10",               // the chi, its take
        "229060>10",                                // the red dragon laid out
        "222080>10",                                // the 1z
        "229000>10",                                // the draw of the wild tile
        "229510>10",     "229510>10", "222080>10",  // announced, decided, thrown
        "229000>10",     "222080>10",               // the draw of the next, the 2z
        "229010",        "229025>10",               // the wild peng, its take
        "222080>10",                                // the 3z
        "229510",        "400001",                  // the rebuild's presence message and welfare query
    };
    // The last two leave after the table state is taken: the server logs
    // them a moment later.
    EXPECT_TRUE(t.PlayUntil([&] { return t.Requests().size() >= expected.size(); })) << t.Trace();
    EXPECT_EQ(t.Requests(), expected);
}

// The own seat pengs the banker's 7s with its own 7s and a wild tile; on
// its next turn it draws the fourth 7s, adds it to that peng (a replacement
// 3z comes from the far end) and then lays its three 1m, the riff kind, as
// a gang of the fourth kind: three tiles, no replacement. The bots throw
// what they draw and pass every claim.
constexpr const char kGangHand[] = R"(banker 0
dice 3 4
indicator 1m
clock turn 90 claim 90 wild 90
hand 0 7s 2p 2p 3m 4m 5m 3s 4s 5s 6p 7p 8p 4z 4z
hand 1 2p 3m 4m 7m 7m 9s 1p 3p 4p 8p 6z 6z 5s
hand 2 1m 1m 1m 7s 2m 1z 2z 3z 4z 6z 7z 9p 9m
hand 3 5p 1p 1p 2s 3s 4s 5m 6s 8s 7z 7z 6p 3p
draws 8m 8m 8m 7s
replacements 3z
seat 0 pass
seat 1 pass
seat 3 pass
seat 0 discard 7s
seat 1 discard 8m
seat 0 discard 8m
seat 3 discard 8m
hands 1
)";

TEST(MyTableLoopback, AnAddedGangOntoAWildPengAndAGangOfTheFourthKind) {
    CMyLoopTable t("MyLoopGang", looptest::Table{kGangHand});
    ASSERT_TRUE(t.bEntered);
    CLoopView* v = t.view;

    v->OnStartButton();
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_ROUND_START) && t.CountStanding() == 13; })) << t.Trace();

    // The banker's 7s: the wild peng (x4 on the own board), then a 1z thrown.
    ASSERT_TRUE(t.PlayUntil([&] { return v->SuoOffered(); })) << t.Trace();
    t.Notice(kNoticeSuo);
    ASSERT_TRUE(t.PlayUntil([&] { return t.CountLaid(kMeldPeng) == 3; })) << t.Trace();
    EXPECT_EQ(t.Standing("2m"), nullptr);
    EXPECT_EQ(t.Click(t.Standing("1z")), 1u);
    EXPECT_EQ(t.CountStanding(), 10);

    // The fourth 7s: two gangs to choose from; the 7s picked adds it to the
    // peng, and the replacement 3z comes from the far end.
    ASSERT_TRUE(t.PlayUntil([&] { return t.Standing("7s") != nullptr; })) << t.Trace();
    ASSERT_TRUE(v->IsActionButtonEnabled(2));
    v->OnGangButton();
    t.Pick(t.Standing("7s"), NM_MJ_TILE_CHOICE2);
    EXPECT_EQ(t.Standing("7s"), nullptr);
    EXPECT_EQ(t.CountLaid(kMeldPeng), 0);
    EXPECT_EQ(t.CountLaid(kMeldGang), 4);
    ASSERT_TRUE(t.PlayUntil([&] { return t.CountStanding() == 11; })) << t.Trace();

    // The three 1m: the one gang left, chosen already; three tiles laid, no
    // replacement; then a 2z thrown.
    ASSERT_TRUE(v->IsActionButtonEnabled(2));
    v->OnGangButton();
    EXPECT_EQ(t.Standing("1m"), nullptr);
    EXPECT_EQ(t.CountLaid(kMeldGang), 7);
    EXPECT_EQ(t.CountStanding(), 8);
    EXPECT_FALSE(v->IsActionButtonEnabled(2));
    EXPECT_EQ(t.Click(t.Standing("2z")), 1u);
    EXPECT_EQ(t.CountStanding(), 7);

    EXPECT_EQ(t.Multipliers(), (std::vector<int>{1, 1, 4, 1}));

    // The server's table state now: the rebuild lays the same sets (the
    // added gang's fourth apart beside the wild tile, the kind-4 gang's
    // middle tile face up) and gives the same boards.
    auto laidSets = [&] {
        std::vector<std::vector<int>> r;
        for (CMJTileSprite* s : v->m_apHand[kOwnPosition])
            if (s != nullptr && s->m_nMeld != 0)
                r.push_back(
                    {s->m_nTile, s->m_nMeld, s->m_bFaceUp, s->m_nIndex, s->m_nMeldShape, s->m_nCount});
        return r;
    };
    const std::vector<std::vector<int>> played = laidSets();
    ASSERT_EQ(played.size(), 7u);
    // One tile lies apart, not turned: the fourth 7s; two lie face down: the kind-4 gang's outer two.
    EXPECT_EQ(
        std::count_if(played.begin(), played.end(), [](const auto& e) { return e[3] == 4 && e[4] == 0; }), 1);
    EXPECT_EQ(std::count_if(played.begin(), played.end(), [](const auto& e) { return e[2] == 0; }), 2);
    for (int c = 0; c < 4; ++c) v->BoardOfChair(c)->SetFlowerCount(0);
    EXPECT_EQ(t.session.Push("state " + std::to_string(kOwnUser)), "ok");
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_TABLE_STATE); })) << t.Trace();
    EXPECT_EQ(laidSets(), played);
    EXPECT_EQ(t.CountStanding(), 7);
    EXPECT_EQ(t.Multipliers(), (std::vector<int>{1, 1, 4, 1}));

    EXPECT_FALSE(t.session.bLinkLost);
    EXPECT_EQ(t.refused, std::vector<DWORD>{});
    const std::vector<std::string> expected = {
        "200110>210200",               // entered
        "201160",                      // ready
        "229010",        "229025>10",  // the wild peng, its take
        "222080>10",                   // the 1z
        "229000>10",                   // the draw of the 7s
        "229015>10",     "229049>10",  // the added gang: asked, laid
        "229460>10",                   // the gang of the fourth kind
        "222080>10",                   // the 2z
        "229510",        "400001",     // the rebuild's presence message and welfare query
    };
    // The last two leave after the table state is taken: the server logs
    // them a moment later.
    EXPECT_TRUE(t.PlayUntil([&] { return t.Requests().size() >= expected.size(); })) << t.Trace();
    EXPECT_EQ(t.Requests(), expected);
}

// A looker-on at seat 2 of four bots: the seat draws the wall's last tile,
// one that is laid out, lays it out with no replacement left, and the hand
// ends drawn. The looker-on's view follows it to the end without a refused
// notification, and the laid-out tile lies in the seat's river.
TEST(MyTableLoopback, ALookerOnSeesAFlowerWithoutReplacementEndTheHand) {
    looptest::Table table{
        mjtest::ReadWholeFile(GAME_SCENARIO_DIR "/fixtures/flower_without_replacement.table")};
    table.seats = "bot,bot,bot,bot";
    table.bLookOn = true;
    table.dwBotDelayMs = 0;
    CMyLoopTable t("MyLoopFlower", table);
    ASSERT_TRUE(t.bEntered);

    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_ROUND_RESULT); })) << t.Trace();
    EXPECT_FALSE(t.session.bLinkLost);
    // Entered between hands, as a player would be: no table state before the deal.
    EXPECT_FALSE(t.Got(GN_TABLE_STATE));
    EXPECT_EQ(t.refused, std::vector<DWORD>{});
    EXPECT_EQ(t.session.Requests(kLoopOwnChair, true), (std::vector<std::string>{"200110>210200"}));
}

// The banker throws a 7s, seat 3 an 8m; the own seat draws a 6m and throws
// its 1z; the bots throw their 8m and 6m; the own seat draws the next 6m.
constexpr const char kReturnHand[] = R"(banker 0
dice 3 4
indicator 1m
clock turn 90 claim 90 wild 90
hand 0 7s 2p 2p 3m 4m 5m 3s 4s 5s 6p 7p 8p 4z 4z
hand 1 2p 3m 4m 7m 7m 9s 1p 3p 4p 8p 6z 6z 5s
hand 2 9m 9p 1s 1z 2z 3z 4z 6z 7z 5s 5s 8p 9s
hand 3 5p 1p 1p 2s 3s 4s 5m 6s 8s 7z 7z 6p 3p
draws 8m 6m 8m 8m 6m 6m
seat 0 pass
seat 1 pass
seat 3 pass
seat 0 discard 7s
seat 3 discard 8m
seat 1 discard 8m
seat 0 discard 8m
seat 3 discard 6m
hands 1
)";

// The hand up to the own seat's second draw; with bDrop the server drops the
// client after its discard and it comes back at once. The sprites then, and
// the own seat's requests.
struct ReturnRun {
    std::vector<std::vector<int>> sprites;
    std::vector<std::string> requests;
};
void PlayReturnHand(bool bDrop, ReturnRun* pRun) {
    CMyLoopTable t(bDrop ? "MyLoopDrop" : "MyLoopStraight", looptest::Table{kReturnHand});
    ASSERT_TRUE(t.bEntered);
    t.view->OnStartButton();
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_ROUND_START) && t.CountStanding() == 13; })) << t.Trace();
    ASSERT_TRUE(t.PlayUntil([&] { return t.CountStanding() == 14; })) << t.Trace();
    ASSERT_EQ(t.Click(t.Standing("1z")), 1u);
    if (bDrop) {
        EXPECT_EQ(t.session.Push("drop " + std::to_string(kOwnUser)), "ok");
        ASSERT_TRUE(t.PlayUntil([&] { return t.session.bLinkLost; })) << t.Trace();
        t.session.link.Disconnect();
        ASSERT_TRUE(t.session.Enter()) << t.session.enterError;
        ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_TABLE_STATE); })) << t.Trace();
    }
    ASSERT_TRUE(t.PlayUntil([&] { return t.CountStanding() == 14; })) << t.Trace();
    // The animations run out.
    t.host.Tick(100, 100);
    EXPECT_EQ(t.refused, std::vector<DWORD>{});
    pRun->sprites = t.Sprites();
    pRun->requests = t.Requests();
}

// The client returns while the next seat's turn has begun but its draw has
// not come: that draw, after the rebuild, is the seat's only drawn tile.
TEST(MyTableLoopback, AClientDroppedAfterItsDiscardReturnsToTheTableItWouldHaveHad) {
    ReturnRun straight, dropped;
    PlayReturnHand(false, &straight);
    PlayReturnHand(true, &dropped);
    ASSERT_FALSE(straight.sprites.empty());
    // Where they differ: the sprites only one of the two tables holds.
    std::vector<std::vector<int>> onlyDropped, onlyStraight;
    std::set_difference(dropped.sprites.begin(), dropped.sprites.end(), straight.sprites.begin(),
                        straight.sprites.end(), std::back_inserter(onlyDropped));
    std::set_difference(straight.sprites.begin(), straight.sprites.end(), dropped.sprites.begin(),
                        dropped.sprites.end(), std::back_inserter(onlyStraight));
    EXPECT_EQ(onlyDropped, onlyStraight);
    EXPECT_EQ(dropped.sprites.size(), straight.sprites.size());
    EXPECT_EQ(straight.requests,
              (std::vector<std::string>{"200110>210200", "201160", "229000>10", "222080>10", "229000>10"}));
    // Entered again (210210), the rebuild's presence message and welfare query.
    EXPECT_EQ(dropped.requests, (std::vector<std::string>{"200110>210200", "201160", "229000>10", "222080>10",
                                                          "200110>210210", "229510", "400001", "229000>10"}));
}

// Seat 3 deals and, its bot quick here, throws its 5z while the own view
// still rolls the dice or deals; the own seat (its hand given) plays next.
std::string DealTurnHand(const char* pszOwnHand) {
    std::string s = R"(banker 3
dice 3 4
indicator 1m
clock turn 90 claim 8 wild 90
hand 0 2p 3m 4m 7m 7m 9s 1p 3p 4p 8p 6z 6z 5s
hand 1 7s 2p 2p 3m 4m 5m 3s 4s 5s 6p 7p 8p 4z
hand 3 5z 5p 1p 1p 2s 3s 4s 5m 6s 8s 7z 7z 6p 3p
draws 8m 6m 8m 8m 6m 6m
seat 0 pass
seat 1 pass
seat 3 discard 5z
hands 1
)";
    return s + "hand 2 " + pszOwnHand + "\n";
}

// The discard that gives the own seat its turn comes while the deal is
// still shown: the own draw is asked for once, when the deal has ended and
// the claims on that discard are over, and the turn is the own one.
TEST(MyTableLoopback, ADiscardDuringTheDealGivesTheOwnDrawOnceTheDealEnds) {
    struct Case {
        const char* what;
        const char* ownHand;
        DWORD dwBotDelayMs;
    };
    const Case cases[] = {
        {"thrown while the dice roll, no claim", "9m 9p 1s 1z 2z 3z 4z 6z 7z 5s 5s 8p 9s", 300},
        {"thrown while the rows are dealt, no claim", "9m 9p 1s 1z 2z 3z 4z 6z 7z 5s 5s 8p 9s", 2200},
        {"the own peng offered, left to its clock", "9m 9p 1s 5z 5z 3z 4z 6z 7z 5s 5s 8p 9s", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        looptest::Table table{DealTurnHand(c.ownHand)};
        table.dwBotDelayMs = c.dwBotDelayMs;
        CMyLoopTable t("MyLoopDealTurn", table);
        ASSERT_TRUE(t.bEntered);
        // Small steps of the fake clock, so that notifications come between
        // the deal's own timed steps.
        auto step = [&] { t.host.Tick(1, 100); };
        t.view->OnStartButton();
        ASSERT_TRUE(t.session.PlayUntil([&] { return t.Got(GN_DISCARD); }, step)) << t.Trace();
        ASSERT_TRUE(t.session.PlayUntil([&] { return t.CountStanding() == 14; }, step)) << t.Trace();
        EXPECT_EQ(t.view->GetTurnFrame(), 6);
        EXPECT_EQ(t.view->IsTurnDrawn(), 1);
        // A while longer: nothing more is asked for.
        int nSteps = 0;
        t.session.PlayUntil([&] { return ++nSteps > 30; }, step);
        EXPECT_EQ(t.CountStanding(), 14);
        EXPECT_EQ(t.refused, std::vector<DWORD>{});
        EXPECT_EQ(t.Requests(), (std::vector<std::string>{"200110>210200", "201160", "229000>10"}))
            << t.Trace();
        std::string fault;
        EXPECT_TRUE(t.view->CheckTable(&fault)) << fault;
    }
}

// Seat 3 deals and, its bot quick here, lays out its red dragon (and the
// red dragon it draws as a replacement, when there is one) and throws its
// 3p while the own view still rolls the dice or deals; the own seat plays
// next. Every laid-out tile lies in the banker's river, before the 3p, as
// at any other time: the table holds its 136 tiles, auto-play counts the
// red dragons as seen, and the banker's row stands as its 13 backs.
TEST(MyTableLoopback, ATileTheBankerLaysOutDuringTheDealReachesItsRiver) {
    struct Case {
        const char* what;
        const char* replacements;
        int nLaidOut;
        DWORD dwBotDelayMs;
    };
    const Case cases[] = {
        {"laid out while the dice roll", "9s", 1, 300},
        {"laid out while the rows are dealt", "9s", 1, 2200},
        {"the replacement laid out too, while the dice roll", "5z 9s", 2, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string script = R"(banker 3
dice 3 4
indicator 1m
clock turn 90 claim 8 wild 90
hand 0 2p 3m 4m 7m 7m 9s 1p 3p 4p 8p 6z 6z 5s
hand 1 7s 2p 2p 3m 4m 5m 3s 4s 5s 6p 7p 8p 4z
hand 2 9m 9p 1s 1z 2z 3z 4z 6z 7z 5s 5s 8p 9s
hand 3 5z 5p 1p 1p 2s 3s 4s 5m 6s 8s 7z 7z 6p 3p
draws 8m 6m 8m 8m 6m 6m
seat 0 pass
seat 1 pass
hands 1
)";
        script += std::string("replacements ") + c.replacements + "\n";
        for (int k = 0; k < c.nLaidOut; ++k) script += "at " + std::to_string(1 + k) + " seat 3 flower\n";
        script += "at " + std::to_string(1 + c.nLaidOut) + " seat 3 discard 3p\n";
        looptest::Table table{script};
        table.dwBotDelayMs = c.dwBotDelayMs;
        CMyLoopTable t("MyLoopDealFlower", table);
        ASSERT_TRUE(t.bEntered);
        auto step = [&] { t.host.Tick(1, 100); };
        t.view->OnStartButton();
        ASSERT_TRUE(t.session.PlayUntil([&] { return t.Got(GN_DISCARD); }, step)) << t.Trace();
        ASSERT_TRUE(t.session.PlayUntil([&] { return t.CountStanding() == 14; }, step)) << t.Trace();

        const int nBanker = t.view->ChairToPosition(3);
        ASSERT_GE(nBanker, 0);
        std::vector<int> river;
        for (CMJTileSprite* s : t.view->m_apRiver[nBanker])
            if (s != nullptr && s->m_bShown != 0 && s->m_bFaceUp != 0)
                river.push_back(MJ_GetTileKind(s->m_nTile, 3));
        std::vector<int> expected(static_cast<size_t>(c.nLaidOut), SrvTileKind("5z"));
        expected.push_back(SrvTileKind("3p"));
        EXPECT_EQ(river, expected);
        int nBacks = 0;
        for (CMJTileSprite* s : t.view->m_apHand[nBanker])
            if (s != nullptr && s->m_bShown != 0 && s->m_bInHandRow != 0 && s->m_nTile == kHiddenTile)
                ++nBacks;
        EXPECT_EQ(nBacks, 13);
        EXPECT_EQ(t.Sprites().size(), 136u);
        // Each red dragon laid out doubles the banker's multiplier, and the
        // deal's end, which sets the boards from the hand's start, keeps it.
        const CMJPlayerBoard* pBanker = t.view->BoardOfChair(3);
        ASSERT_NE(pBanker, nullptr);
        EXPECT_EQ(pBanker->GetFlowerCount(), 1 << c.nLaidOut);

        MyAutoLists lists;
        BOOL abWild[MJ_ROW_PLACES] = {};
        int anPositionOfChair[4];
        for (int nChair = 0; nChair < 4; ++nChair)
            anPositionOfChair[nChair] = t.view->ChairToPosition(nChair);
        CMyMainGame::CollectAutoLists(t.view->m_apHand, t.view->m_apRiver, anPositionOfChair, abWild, &lists);
        EXPECT_EQ(lists.anRemain[SrvTileKind("5z")], 4 - c.nLaidOut);

        EXPECT_EQ(t.refused, std::vector<DWORD>{});
        std::string fault;
        EXPECT_TRUE(t.view->CheckTable(&fault)) << fault;
    }
}

// A looker-on enters while the bots play kReturnHand's hand: the view, told
// nothing of the hand before, is laid from the table state alone. Every row
// stands as backs, as many as the seat holds, and the table holds its 136
// tiles once; it then follows the hand on.
TEST(MyTableLoopback, ALookerOnEnteringARunningHandSeesTheRowsHidden) {
    looptest::Table table{kReturnHand};
    table.seats = "bot,bot,bot,bot";
    table.bLookOn = true;
    CMyLoopTable t("MyLoopLookIn", table);
    ASSERT_TRUE(t.bEntered);
    // The first entry starts the bots' hand; the view hears nothing of it.
    t.bDeaf = true;
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_DISCARD, 3); })) << t.Trace();
    EXPECT_EQ(t.session.Push("drop " + std::to_string(table.dwLookerUser)), "ok");
    ASSERT_TRUE(t.PlayUntil([&] { return t.session.bLinkLost; })) << t.Trace();
    t.session.link.Disconnect();
    t.bDeaf = false;
    ASSERT_TRUE(t.session.Enter()) << t.session.enterError;
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_TABLE_STATE); })) << t.Trace();

    auto checkTable = [&] {
        for (int p = 0; p < 4; ++p) {
            const int nChair = t.view->PositionToChair(p);
            int nStanding = 0;
            for (CMJTileSprite* s : t.view->m_apHand[p]) {
                if (s == nullptr || s->m_bShown == 0 || s->m_bInHandRow == 0) continue;
                ++nStanding;
                EXPECT_EQ(s->m_nTile, kHiddenTile) << "position " << p << " place " << s->m_nIndex;
                EXPECT_EQ(s->m_bFaceUp, 0) << "position " << p << " place " << s->m_nIndex;
            }
            EXPECT_EQ(nStanding, t.data.GetSeatTileCount(nChair)) << "chair " << nChair;
        }
        EXPECT_EQ(t.Sprites().size(), 136u);
    };
    {
        SCOPED_TRACE("entered");
        checkTable();
    }
    // The hand goes on: two more draws and discards.
    const auto nDiscards =
        static_cast<size_t>(std::count(t.session.codes.begin(), t.session.codes.end(), GN_DISCARD));
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_DISCARD, nDiscards + 2); })) << t.Trace();
    t.host.Tick(100, 100);
    EXPECT_EQ(t.Sprites().size(), 136u);
    EXPECT_EQ(t.refused, std::vector<DWORD>{});
    EXPECT_EQ(t.session.Requests(kLoopOwnChair, true),
              (std::vector<std::string>{"200110>210200", "200110>210220"}));
}

// Four bots play hands of seeded walls while the view looks on: whatever a
// hand makes (river and meld tiles, marks, the result window's rows, timed
// effects) is gone again when the next hand starts. Objects made once, when
// first needed, come in the first hands.
TEST(MyTableLoopback, HandsLeaveNoObjectsBehindOnceTheFirstHandsHaveBeenPlayed) {
    constexpr size_t kHands = 12;
    looptest::Table table{"seed 11\nhands " + std::to_string(kHands) + "\n"};
    table.seats = "bot,bot,bot,bot";
    table.bLookOn = true;
    table.dwBotDelayMs = 0;
    CMyLoopTable t("MyLoopHands", table);
    ASSERT_TRUE(t.bEntered);
    t.bSettleBeforeHand = true;
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_ROUND_RESULT, kHands); })) << t.Trace();
    t.host.Tick(100, 100);
    EXPECT_EQ(t.refused, std::vector<DWORD>{});
    const std::vector<int>& counts = t.view->handStartObjects;
    ASSERT_EQ(counts.size(), kHands);
    // A won hand may leave one of its objects standing at the next start; it
    // is gone by the start after. Anything a hand leaves behind for good
    // would add up from hand to hand: from the third hand on every start
    // counts the fewest of them or one more.
    const int nFewest = *std::min_element(counts.begin() + 2, counts.end());
    for (size_t i = 2; i < counts.size(); ++i) EXPECT_LE(counts[i], nFewest + 1) << "hand " << i + 1;
    std::string fault;
    EXPECT_TRUE(t.view->CheckTable(&fault)) << fault;
}

// Four bots play hands of seeded walls to their ends while the view looks on
// (a looker-on lays out everything, every seat's multiplier included). After
// every notification each river tile stands at its own place: its words name
// the river and place that hold it, and it stands where its place puts it,
// the third row (from place 22, which drawn hands reach) as well. At each
// hand's end every board shows the multiplier of the result window's 癞痞
// column.
TEST(MyTableLoopback, RiverTilesStandAtTheirPlacesAndTheBoardsAgreeWithEveryResult) {
    constexpr size_t kHands = 10;
    // Bots that play for no win: their hands run long enough to fill a river's third row.
    looptest::Table table{"seed 5\nhands " + std::to_string(kHands) +
                          "\nseat 0 plain\nseat 1 plain\nseat 2 plain\nseat 3 plain\n"};
    table.seats = "bot,bot,bot,bot";
    table.bLookOn = true;
    table.dwBotDelayMs = 0;
    CMyLoopTable t("MyLoopRivers", table);
    ASSERT_TRUE(t.bEntered);
    t.bSettleBeforeHand = true;
    CLoopView* v = t.view;
    std::vector<std::string> misplaced;
    std::vector<std::string> disagreeing;
    size_t nLongest = 0;
    int nResults = 0;
    t.afterFeed = [&](DWORD dwCode, const std::vector<BYTE>& body) {
        for (int p = 0; p < 4; ++p) {
            size_t nCount = 0;
            for (int i = 0; i < MJ_RIVER_PLACES; ++i) {
                CMJTileSprite* s = v->m_apRiver[p][i];
                if (s == nullptr) continue;
                ++nCount;
                POINT pt{};
                s->GetRiverPos(&pt);
                const bool bWords = s->m_nPlace == TP_RIVER && s->m_nSeat == p && s->m_nIndex == i;
                const bool bThere =
                    static_cast<int>(s->GetX()) == pt.x && static_cast<int>(s->GetY()) == pt.y;
                if ((!bWords || !bThere || !s->IsVisible()) && misplaced.size() < 5)
                    misplaced.push_back("after " + std::to_string(dwCode) + ": river " + std::to_string(p) +
                                        " place " + std::to_string(i) + " laid as place " +
                                        std::to_string(s->m_nPlace) + " seat " + std::to_string(s->m_nSeat) +
                                        " index " + std::to_string(s->m_nIndex) + " at " +
                                        std::to_string(static_cast<int>(s->GetX())) + "," +
                                        std::to_string(static_cast<int>(s->GetY())) + ", its place " +
                                        std::to_string(pt.x) + "," + std::to_string(pt.y));
            }
            nLongest = std::max(nLongest, nCount);
        }
        if (dwCode != GN_ROUND_RESULT || body.size() < MyRoundResult::SIZE) return;
        ++nResults;
        const std::vector<int> boards = t.Multipliers();
        for (int c = 0; c < 4; ++c) {
            const int e = static_cast<int>(MJ_ReadU32(body.data() + MyRoundResult::OFF_FLOWER_EXP + 4 * c));
            const int nShown = std::max(boards[static_cast<size_t>(c)], 1);
            if (nShown != (1 << std::clamp(e, 0, 30)))
                disagreeing.push_back("hand " + std::to_string(nResults) + " chair " + std::to_string(c) +
                                      ": board " + std::to_string(nShown) + ", result 2^" +
                                      std::to_string(e));
        }
    };
    ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_ROUND_RESULT, kHands); })) << t.Trace();
    EXPECT_EQ(t.refused, std::vector<DWORD>{});
    EXPECT_EQ(misplaced, std::vector<std::string>{});
    EXPECT_EQ(disagreeing, std::vector<std::string>{});
    EXPECT_EQ(nResults, static_cast<int>(kHands));
    EXPECT_GE(nLongest, 23u) << "no river reached its third row";
}

}  // namespace

namespace {

// The banker, a bot, wins on its first turn with the fourteen tiles it was
// dealt, in a silver room with the default table's welfare activity and the
// safe box; the own seat holds 150 silver, the bots 1,000,000.
constexpr const char kBankerWinsHand[] = R"(banker 0
dice 3 4
indicator 5s
clock turn 90 claim 90 wild 90
hand 0 3m 4m 5m 3m 4m 5m 6m 7m 8m 6m 7m 8m 9m 9m
hand 1 1p 2p 3p 4p 6p 7p 8p 9p 1s 2s 3s 4s 7s
hand 2 1p 2p 3p 4p 6p 7p 8p 9p 1s 2s 3s 4s 7s
hand 3 1z 2z 3z 4z 6z 7z 1z 2z 3z 4z 6z 7z 8s
draws 9s 9s 8s 8s 9p 9p
end 1 seat 0 wins
hands 2
)";

looptest::Table BankerWinsTable(int nSendLine, int nSafeBox) {
    looptest::Table table{kBankerWinsHand};
    table.roomKeys = "Options=0x4\nTypeFlags=0x1000000\n";
    for (int c = 0; c < 4; ++c) table.seatKeys[c] = "Silver=1000000\n";
    table.seatKeys[kLoopOwnChair] = "Silver=150\nSafeBox=" + std::to_string(nSafeBox) + "\n";
    table.sections =
        "[WELFARE]\nActivity=1\nBegin=-3600\nEnd=+604800\nStatus=1\nDailyNum=3\nWelfareLine=200\n"
        "SendLine=" +
        std::to_string(nSendLine) + "\nDailyMax=3\n";
    return table;
}

}  // namespace

// What the result window names as the next hand's base is the base that hand
// plays for, also when the silver changes between the result and the next
// deal: a welfare grant claimed at the continue button (the default grant,
// and one to 300), or silver taken from the safe box while the window shows.
TEST(MyTableLoopback, TheResultWindowNamesTheBaseTheNextHandPlaysForAfterAGrantOrATake) {
    const struct {
        const char* what;
        int nSendLine, nSafeBox, nTake;
    } kCases[] = {
        {"the default grant, to 100,000", 100000, 0, 0},
        {"a grant to 300", 300, 0, 0},
        {"99,850 taken from the safe box", 100000, 200000, 99850},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        CMyLoopTable t("MyLoopBase", BankerWinsTable(c.nSendLine, c.nSafeBox));
        ASSERT_TRUE(t.bEntered);
        t.host.app.PutRoom(RoomInfo::kOptSilverRoom, RoomInfo::kTypeMoveSilver);
        t.host.app.Seat(kLoopOwnChair).SetInt<PlayerRecord::kOffSilver>(150);
        CLoopView* v = t.view;
        CMyResultPanel* pPanel = v->GetResultPanel();
        ASSERT_NE(pPanel, nullptr);
        auto named = [&] { return pPanel->GetBaseStake(); };

        v->OnStartButton();
        ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_ROUND_START); })) << t.Trace();
        // The server announces its activity while the hand runs: the client
        // notes it and claims once it has run out, at the continue button.
        EXPECT_EQ(t.session.Push("welfare 1"), "ok");
        ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_ROUND_RESULT); })) << t.Trace();
        ASSERT_TRUE(pPanel->IsVisible());
        const int nBroke = named();
        EXPECT_GT(nBroke, 0);
        const size_t nSilverNotices = std::count(t.session.codes.begin(), t.session.codes.end(), 211600u);

        if (c.nTake > 0) {
            CString error;
            EXPECT_TRUE(t.session.link.TransferSilverIn(error, c.nTake, 0)) << error.GetString();
            ASSERT_TRUE(t.PlayUntil([&] { return t.Got(211600, nSilverNotices + 1); })) << t.Trace();
            EXPECT_TRUE(pPanel->IsVisible());
            EXPECT_GT(named(), nBroke) << "the open window shows the base of the silver taken";
        }
        t.Notice(NM_RESULT_CONTINUE);
        if (c.nTake == 0) {
            ASSERT_TRUE(t.PlayUntil([&] { return t.Got(211600, nSilverNotices + 1); })) << t.Trace();
        }
        EXPECT_FALSE(pPanel->IsVisible());
        const int nNamed = named();

        v->OnStartButton();
        ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_ROUND_START, 2); })) << t.Trace();
        const int nPlayed = t.data.GetBaseSilver();
        std::printf("%s: %d named at the result, %d named before the deal, %d played\n", c.what, nBroke,
                    nNamed, nPlayed);
        EXPECT_GT(nPlayed, nBroke) << "the silver that came did not raise the base: the run shows nothing";
        EXPECT_EQ(nNamed, nPlayed);
        EXPECT_EQ(t.refused, std::vector<DWORD>{});
    }
}

namespace {

// The side panels as the player reads them: every line the chat box is
// given, in order, the table's own lines among them.
class CLoopChatBox : public CChatBox {
public:
    explicit CLoopChatBox(std::vector<std::string>* pLines) : m_pLines(pLines) {}
    void AddText(const char* pszText) override { m_pLines->push_back(pszText); }

private:
    std::vector<std::string>* m_pLines;
};

class CLoopPanels : public CSubSystem {
public:
    void CreateAdvertBar() override {}
    void CreateUserListBar() override {}
    void CreateInputBar() override {}
    void CreateChatBox() override { AddObject(new CLoopChatBox(&lines)); }
    void StartNotifyDownload() override {}
    std::vector<std::string> lines;
};

// The base a chat line names with "当前基础银为N两"; -1 for any other line.
int ChatBase(const std::string& line) {
    const std::string head = "当前基础银为<c=255>";
    const size_t at = line.find(head);
    return at == std::string::npos ? -1 : std::atoi(line.c_str() + at + head.size());
}

// The banker, a bot, lays out the four red dragons it was dealt (each
// doubles what its win is worth), takes its replacements and wins on its
// first turn with a one-suit hand, worth more than all the silver of a seat
// that plays for 512.
constexpr const char kBankerWinsBigHand[] = R"(banker 0
dice 3 4
indicator 5s
clock turn 90 claim 90 wild 90
hand 0 5z 5z 5z 5z 3m 4m 5m 3m 4m 5m 6m 7m 8m 9m
hand 1 1p 2p 3p 4p 6p 7p 8p 9p 1s 2s 3s 4s 7s
hand 2 1p 2p 3p 4p 6p 7p 8p 9p 1s 2s 3s 4s 7s
hand 3 1z 2z 3z 4z 6z 7z 1z 2z 3z 4z 6z 7z 8s
draws 9s 9s 8s 8s 9p 9p
replacements 6m 7m 8m 9m
at 1 seat 0 flower
at 2 seat 0 flower
at 3 seat 0 flower
at 4 seat 0 flower
end 1 seat 0 wins
hands 2
)";

}  // namespace

// Between the result and the next deal the player reads the next hand's
// base in the result window and, once it is closed, in the chat: the last
// figure read before the deal is the one the deal plays for, also when the
// silver that came between hands brings the base back to the last hand's
// (which is what the chat used to be compared with, so it said nothing).
TEST(MyTableLoopback, TheLastBaseThePlayerReadsBeforeTheDealIsTheOneItPlaysFor) {
    const struct {
        const char* what;
        const char* script;
        int nSilver, nSendLine, nSafeBox, nTake;
        int nLastHand;  // the base of the hand played first
    } kCases[] = {
        {"the grant to 300, after a hand at 2", kBankerWinsHand, 200, 300, 0, 0, 2},
        {"the default grant, after a hand at 512", kBankerWinsBigHand, 51200, 100000, 0, 0, 512},
        {"116 taken from the safe box once the window closed, after a hand at 2", kBankerWinsHand, 200, 300,
         1000, 116, 2},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        looptest::Table table = BankerWinsTable(c.nSendLine, c.nSafeBox);
        table.script = c.script;
        table.seatKeys[kLoopOwnChair] =
            "Silver=" + std::to_string(c.nSilver) + "\nSafeBox=" + std::to_string(c.nSafeBox) + "\n";
        CMyLoopTable t("MyLoopReadBase", table);
        ASSERT_TRUE(t.bEntered);
        t.host.app.PutRoom(RoomInfo::kOptSilverRoom, RoomInfo::kTypeMoveSilver);
        t.host.app.Seat(kLoopOwnChair).SetInt<PlayerRecord::kOffSilver>(c.nSilver);
        auto* pPanels = new CLoopPanels();
        t.host.frame->SetSubSystem(pPanels);
        CLoopView* v = t.view;
        CMyResultPanel* pPanel = v->GetResultPanel();
        ASSERT_NE(pPanel, nullptr);

        v->OnStartButton();
        ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_ROUND_START); })) << t.Trace();
        ASSERT_EQ(t.data.GetBaseSilver(), c.nLastHand);
        EXPECT_EQ(t.session.Push("welfare 1"), "ok");
        ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_ROUND_RESULT); })) << t.Trace();
        ASSERT_TRUE(pPanel->IsVisible());
        const size_t nFromResult = pPanels->lines.size();
        int nWindow = pPanel->GetBaseStake();
        const size_t nSilverNotices = std::count(t.session.codes.begin(), t.session.codes.end(), 211600u);

        t.Notice(NM_RESULT_CONTINUE);
        EXPECT_FALSE(pPanel->IsVisible());
        if (c.nTake > 0) {
            CString error;
            EXPECT_TRUE(t.session.link.TransferSilverIn(error, c.nTake, 0)) << error.GetString();
        }
        ASSERT_TRUE(t.PlayUntil([&] { return t.Got(211600, nSilverNotices + 1); })) << t.Trace();

        // What stands in the chat when the next hand is dealt.
        size_t nBeforeDeal = 0;
        t.beforeFeed = [&](DWORD dwCode) {
            if (dwCode == GN_ROUND_START) nBeforeDeal = pPanels->lines.size();
        };
        v->OnStartButton();
        ASSERT_TRUE(t.PlayUntil([&] { return t.Got(GN_ROUND_START, 2); })) << t.Trace();
        const int nPlayed = t.data.GetBaseSilver();
        int nRead = nWindow;
        for (size_t i = nFromResult; i < nBeforeDeal; ++i)
            if (ChatBase(pPanels->lines[i]) >= 0) nRead = ChatBase(pPanels->lines[i]);
        std::printf("%s: %d named at the result, %d read last before the deal, %d played\n", c.what, nWindow,
                    nRead, nPlayed);
        EXPECT_NE(nWindow, nPlayed)
            << "the result named the base the silver that came made: the run shows nothing";
        EXPECT_EQ(nPlayed, c.nLastHand);
        EXPECT_EQ(nRead, nPlayed);
        EXPECT_EQ(t.refused, std::vector<DWORD>{});
    }
}
