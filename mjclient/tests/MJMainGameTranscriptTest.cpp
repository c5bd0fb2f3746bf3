// Whole hands of the stand-in server's table scripts, played in-process by
// its bots with a looker-on, and the notifications that looker-on received
// replayed into the headless table view through the notification handler:
// at the end of the hand every row, river, flower count and wall place of
// the view agrees with the rules' own table.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "mjclient/GameCodes.h"
#include "mjclient/GameContext.h"
#include "mjclient/GameNotifyHandler.h"
#include "mjclient/tests/RowsTestSupport.h"
#include "mjclient/tests/TableRecordsContext.h"
#include "net/ByteBuffer.h"
#include "platform/base/Clock.h"
#include "rules/MyGameTable.h"
#include "rules/TableRecords.h"
#include "tools/server/ServerCodes.h"
#include "tools/server/ServerTable.h"
#include "tools/server/TableScript.h"

namespace {

constexpr DWORD kLookerLink = 200;
constexpr int kWatchedChair = 2;  // the host's own chair: position 3
constexpr int kWallPlaces = 136;
constexpr size_t kResultWinner0 = 129;  // the round result's winner flags, by chair

struct CNotice {
    DWORD dwCode = 0;
    std::vector<BYTE> body;
};

// What the rules' table holds at the end of a hand, by chair.
struct CTableEnd {
    std::vector<int> hand[4];
    std::vector<int> meldTiles[4];
    std::vector<int> discards[4];
    int flowers[4] = {};
    bool won[4] = {};
    int nWinTile = -1;
    bool inWall[kWallPlaces] = {};
};

// Keeps what the table sends the looker-on, and the rules' table as the
// hand ends (before anything is reset for the next).
class CTranscriptHost : public ITableHost {
public:
    void SendReply(const CReplyTo&, DWORD, const std::vector<BYTE>&) override {}
    void SendNotify(DWORD dwLink, DWORD dwCode, const std::vector<BYTE>& body) override {
        if (dwLink != kLookerLink) return;
        notices.push_back(CNotice{dwCode, body});
        // The table state the looker-on would be sent at this moment, were it to come back.
        if (pTable == nullptr) return;
        std::vector<BYTE> rec(MyTableState::SIZE, 0);
        pTable->Rules().FillSnapshot(rec.data(), MyTableState::SIZE, kWatchedChair, TRUE);
        states.push_back(std::move(rec));
    }
    void OnHandEnd(const CServerTable& table, const std::vector<BYTE>& result) override {
        CMyGameTable& t = const_cast<CServerTable&>(table).Rules();
        // A winner shows the tile it won on (a discard or a robbed gang) beside its hand.
        for (int c = 0; c < 4; ++c) {
            const size_t off = 4 * (kResultWinner0 + static_cast<size_t>(c));
            end.won[c] = off + 4 <= result.size() && static_cast<int>(MJ_ReadU32(result.data() + off)) > 0;
        }
        end.nWinTile = t.m_nWinTile;
        for (int c = 0; c < 4; ++c) {
            int anHand[64];
            std::fill(std::begin(anHand), std::end(anHand), -1);
            const int n = t.ListSeatTiles(c, anHand, 64);
            end.hand[c].assign(anHand, anHand + std::max(n, 0));
            for (auto* lists :
                 {t.m_arrPeng, t.m_arrChi, t.m_arrExposedGang, t.m_arrConcealedGang, t.m_arrAddedGang})
                for (const MJMeldRecord& m : lists[c])
                    for (int id : m.nTiles)
                        if (id >= 0) end.meldTiles[c].push_back(id);
            // The rules keep a laid flower among the discards too; the view
            // counts it on the seat's board, not in the river.
            const std::vector<int>& flowers = t.m_arrFlowers[c];
            for (int id : t.m_arrDiscards[c])
                if (std::find(flowers.begin(), flowers.end(), id) == flowers.end())
                    end.discards[c].push_back(id);
            end.flowers[c] = static_cast<int>(flowers.size());
        }
        for (int i = 0; i < kWallPlaces; ++i)
            end.inWall[i] = t.GetTileState(t.GetWallTile(i)) == CMJTable::TS_WALL;
        ++hands;
    }
    std::vector<CNotice> notices;
    CTableEnd end;
    int hands = 0;
    // Set: the table state after each notice, in step with notices.
    CServerTable* pTable = nullptr;
    std::vector<std::vector<BYTE>> states;
};

using CTranscriptContext = tabletest::CTranscriptContext;

// The generic view with this game's wall and the test's records.
class CTranscriptView : public rowstest::CRowView {
public:
    int GetWallTileCount() override { return kWallPlaces; }
    IGameContext* GetGameContext() override { return pRecords; }
    void StartBackgroundMusic() override {}
    CTranscriptContext* pRecords = nullptr;
};

// A row as the view shows it: the standing tiles and the laid ones.
struct CRowSeen {
    std::vector<int> standing, laid;
};

std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

struct Replay {
    Replay() : host(kWatchedChair, 1024, 768) {
        host.LoadTablePictures();
        view = host.AddView(new CTranscriptView());
        records.SetApp(&host.app);
        view->pRecords = &records;
        host.app.PutLookOn(TRUE);
        for (int c = 0; c < 4; ++c)
            host.app.PutSeat(c, 900000 + static_cast<DWORD>(c), ("bot" + std::to_string(c)).c_str());
        handler.SetApp(&host.app);
        host.app.pNotify = &handler;
    }

    // One notification as the game's handler takes it: the start and the end
    // of a hand fill the records first; the start deals the rows from them.
    void Feed(const CNotice& n) {
        const BYTE* p = n.body.empty() ? nullptr : n.body.data();
        const auto len = static_cast<DWORD>(n.body.size());
        if (n.dwCode == SRV_GN_ROUND_START) {
            ASSERT_GE(len, static_cast<DWORD>(MySeatView::SIZE));
            records.SetTableState(p, len);
            view->OnRoundStart(p, len);
            // The table of the last hand is cleared: every tile back in the pool.
            view->ClearRound();
            for (CMJTileSprite* s : view->m_apTilePool) {
                s->Reset();
                s->m_nPlace = TP_FREE;
                s->UpdateView();
            }
            view->BuildAndShowWall();
            view->PlayDealAnimation();
            host.Tick(200, 20);
            // The deal ends with every row laid out.
            for (int pos = 0; pos < 4; ++pos) view->RedrawHand(pos);
            return;
        }
        if (n.dwCode == SRV_GN_ROUND_RESULT) {
            ASSERT_GE(len, static_cast<DWORD>(MyRoundResult::SIZE));
            records.SetRoundResult(p, len);
            view->OnRoundResult(p, len);
            return;
        }
        EXPECT_EQ(handler.DispatchNotify(n.dwCode, p, len), 1) << "notification " << n.dwCode << " refused";
        host.Tick(2, 20);
        // Every tile the handler moved is where a full relayout puts it.
        const std::vector<CPlaced> before = Placed();
        for (int pos = 0; pos < 4; ++pos) {
            view->RedrawHand(pos);
            view->RefreshRiver(pos);
            if (view->m_apThrown[pos] != nullptr) view->m_apThrown[pos]->UpdateView();
        }
        const std::vector<CPlaced> after = Placed();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_TRUE(after[i] == before[i])
                << "after notification " << n.dwCode << ": tile " << before[i].nTile << " at " << before[i].x
                << "," << before[i].y << " belongs at " << after[i].x << "," << after[i].y;
    }

    struct CPlaced {
        const CMJTileSprite* pSprite;
        double x, y, z;
        int nTile;
        bool operator==(const CPlaced&) const = default;
    };
    std::vector<CPlaced> Placed() {
        std::vector<CPlaced> v;
        auto add = [&v](CMJTileSprite* s) {
            if (s != nullptr) v.push_back(CPlaced{s, s->GetLeft(), s->GetTop(), s->GetZ(), s->m_nTile});
        };
        for (int pos = 0; pos < 4; ++pos) {
            for (CMJTileSprite* s : view->m_apHand[pos]) add(s);
            for (CMJTileSprite* s : view->m_apRiver[pos]) add(s);
            add(view->m_apThrown[pos]);
        }
        return v;
    }

    CRowSeen Row(int nChair) {
        CRowSeen r;
        const int pos = view->ChairToPosition(nChair);
        for (CMJTileSprite* s : view->m_apHand[pos]) {
            if (s == nullptr) continue;
            (s->m_nMeld != 0 ? r.laid : r.standing).push_back(s->m_nTile);
        }
        return r;
    }
    std::vector<int> River(int nChair) {
        std::vector<int> v;
        const int pos = view->ChairToPosition(nChair);
        for (CMJTileSprite* s : view->m_apRiver[pos])
            if (s != nullptr) v.push_back(s->m_nTile);
        if (view->m_apThrown[pos] != nullptr) v.push_back(view->m_apThrown[pos]->m_nTile);
        return v;
    }

    mjtest::CTableHost host;
    CTranscriptView* view = nullptr;
    CTranscriptContext records;
    CGameNotifyHandler handler;
};

// The scripts whose hands use only the generic table's moves (pengs,
// concealed gangs, flowers, wild tiles laid out or thrown, a robbed added
// gang); the others let bots make this game's gang of the indicator's kind,
// which the game's own view lays.
TEST(TableTranscript, ReplayedHandLeavesEveryRowRiverAndWallPlaceAsTheTableHasThem) {
    for (const char* pszScript : {"concealed_gang", "rob_added_gang", "wild_discarded", "wild_laid_out"}) {
        SCOPED_TRACE(pszScript);
        auto sc = std::make_shared<CTableScript>();
        std::string error;
        const std::string path = std::string(MJ_SCENARIO_DIR) + "/fixtures/" + pszScript + ".table";
        ASSERT_TRUE(SrvLoadTableScript(path.c_str(), sc.get(), &error)) << error;

        CTranscriptHost server;
        {
            CScopedFakeClock clock;
            CTableConfig cfg;
            SrvApplyScript(sc, &cfg);
            cfg.nBots = 4;
            CServerTable table(0, cfg, server);
            std::vector<BYTE> state;
            // Before the first hand the looker-on enters as at an idle table.
            ASSERT_EQ(table.LookOn(7000, kWatchedChair, kLookerLink, &state), SRV_RC_ENTERED);
            table.PlayBotHands(1);
            ASSERT_EQ(table.GetScriptError(), "");
        }
        ASSERT_EQ(server.hands, 1);
        ASSERT_FALSE(server.notices.empty());

        Replay r;
        for (const CNotice& n : server.notices) {
            r.Feed(n);
            if (::testing::Test::HasFatalFailure()) return;
        }

        const CTableEnd& end = server.end;
        for (int c = 0; c < 4; ++c) {
            SCOPED_TRACE("chair " + std::to_string(c));
            const CRowSeen row = r.Row(c);
            std::vector<int> shown = end.hand[c];
            if (end.won[c] && std::find(shown.begin(), shown.end(), end.nWinTile) == shown.end())
                shown.push_back(end.nWinTile);
            EXPECT_EQ(Sorted(row.standing), Sorted(shown));
            // A concealed gang of another seat may lie face down: its backs count, its faces match.
            EXPECT_EQ(row.laid.size(), end.meldTiles[c].size());
            for (int id : row.laid) {
                if (id == kHiddenTile) continue;
                EXPECT_NE(std::find(end.meldTiles[c].begin(), end.meldTiles[c].end(), id),
                          end.meldTiles[c].end())
                    << "laid tile " << id;
            }
            EXPECT_EQ(r.River(c), end.discards[c]);
            const int pos = r.view->ChairToPosition(c);
            ASSERT_NE(r.view->Board(pos), nullptr);
            EXPECT_EQ(r.view->Board(pos)->nFlowers, end.flowers[c]);
        }
        std::vector<int> wallMismatch;
        for (int i = 0; i < kWallPlaces; ++i) {
            const bool bShown = r.view->m_apWall[i] != nullptr && r.view->m_apWall[i]->m_nPlace == TP_WALL;
            if (bShown != end.inWall[i]) wallMismatch.push_back(i);
        }
        EXPECT_EQ(wallMismatch, std::vector<int>{});
    }
}

// A hand with every kind of meld: the banker gangs its four 9s concealed and
// throws a 6m, which seat 3 (next in play) chis with 7m 8m; seat 3 throws a
// 5p, which seat 2 (the watched chair) pengs; seat 2 throws an 8s, which
// seat 1 gangs with its three. Then the bots play on.
constexpr const char kEveryMeld[] = R"(banker 0
dice 3 4
indicator 1m
hand 0 9s 9s 9s 9s 6m 3p 4p 1z 2z 3z 4z 6z 7z 9m
hand 3 7m 8m 1p 2p 6s 7s 1z 2z 3z 4z 6z 7z 5p
hand 2 5p 5p 8s 3m 4m 1s 2s 1z 2z 3z 4z 6z 7z
hand 1 8s 8s 8s 3s 4s 6p 7p 1z 2z 3z 4z 6z 7z
replacements 8p 9p
seat 0 concealed
seat 0 discard 6m
seat 3 chi
seat 3 discard 5p
at 5 seat 2 peng
seat 2 discard 8s
at 7 seat 1 gang
hands 1
)";

// What a player sees of the table, as one comparable text: every row place,
// river and thrown tile with its face and where it stands, the wall places,
// the flowers on the boards, the clock and the turn arrow.
std::string TableSeen(Replay& r) {
    std::string s;
    // A thrown tile shows its face whatever its face flag says; a laid tile
    // lying face down shows its back whatever tile it names.
    auto face = [](CMJTileSprite* t) {
        const char* pszFace = t->m_nPlace == TP_THROWN ? "" : (t->m_bFaceUp != 0 ? "u" : "d");
        const bool bBack = t->m_nPlace == TP_HAND && t->m_nMeld != 0 && t->m_bFaceUp == 0;
        return (bBack ? std::string("back") : std::to_string(t->m_nTile)) + "/" +
               std::to_string(t->m_nPlace) + "/" + std::to_string(t->m_nMeld) + (t->IsVisible() ? "v" : "h") +
               pszFace;
    };
    auto tile = [&](CMJTileSprite* t) {
        if (t == nullptr) {
            s += " .";
            return;
        }
        s += " " + face(t) + "@" + std::to_string(static_cast<int>(t->GetLeft())) + "," +
             std::to_string(static_cast<int>(t->GetTop()));
    };
    for (int p = 0; p < 4; ++p) {
        s += "row" + std::to_string(p) + ":";
        for (CMJTileSprite* t : r.view->m_apHand[p]) tile(t);
        s += "\nriver" + std::to_string(p) + ":";
        for (CMJTileSprite* t : r.view->m_apRiver[p])
            if (t != nullptr) tile(t);
        s += "\nthrown" + std::to_string(p) + ":";
        tile(r.view->m_apThrown[p]);
        s += " flowers:" + std::to_string(r.view->Board(p)->nFlowers) + "\n";
    }
    s += "wall:";
    for (int i = 0; i < kWallPlaces; ++i) {
        CMJTileSprite* t = r.view->m_apWall[i];
        s += t != nullptr && t->m_nPlace == TP_WALL && t->IsVisible() ? "#" : "-";
    }
    s += "\nclock:" + std::to_string(r.view->GetClockValue()) +
         " arrow:" + std::to_string(r.view->GetTurnFrame());
    return s;
}

// The table rebuilt from the rules' table state shows what the view built
// notice by notice shows, at every draw and discard of a hand with a concealed gang, a
// chi, a peng and a gang on a discard, and on a table already rebuilt.
TEST(TableTranscript, RebuildPartWayThroughAHandShowsTheLiveTable) {
    auto sc = std::make_shared<CTableScript>();
    std::string error;
    ASSERT_TRUE(SrvParseTableScript(kEveryMeld, sizeof(kEveryMeld) - 1, sc.get(), &error)) << error;
    CTranscriptHost server;
    {
        CScopedFakeClock clock;
        CTableConfig cfg;
        SrvApplyScript(sc, &cfg);
        cfg.nBots = 4;
        CServerTable table(0, cfg, server);
        server.pTable = &table;
        std::vector<BYTE> state;
        // Before the first hand the looker-on enters as at an idle table.
        ASSERT_EQ(table.LookOn(7000, kWatchedChair, kLookerLink, &state), SRV_RC_ENTERED);
        table.PlayBotHands(1);
        ASSERT_EQ(table.GetScriptError(), "");
        server.pTable = nullptr;
    }
    ASSERT_EQ(server.notices.size(), server.states.size());
    std::vector<DWORD> melds;
    for (const CNotice& n : server.notices)
        if (n.dwCode >= SRV_GN_PENG_TAKEN && n.dwCode <= SRV_GN_GANG_KIND3) melds.push_back(n.dwCode);
    // The script's melds come first (the bots may make more).
    ASSERT_GE(melds.size(), 4u);
    melds.resize(4);
    ASSERT_EQ(melds, (std::vector<DWORD>{SRV_GN_GANG_KIND2, SRV_GN_CHI_TAKEN, SRV_GN_PENG_TAKEN,
                                         SRV_GN_GANG_KIND1}));

    Replay live;
    Replay rebuilt;
    int nChecked = 0;
    for (size_t i = 0; i < server.notices.size(); ++i) {
        const CNotice& n = server.notices[i];
        if (n.dwCode == SRV_GN_ROUND_RESULT) break;
        live.Feed(n);
        if (::testing::Test::HasFatalFailure()) return;
        // Once this game's replacement draws reach the indicator's stack they
        // take the indicator too, which the generic table's wall steps over.
        const int nIndicator =
            static_cast<int>(MJ_ReadU32(server.states[i].data() + MJSeatHeader::OFF_FAR_END));
        if (nIndicator >= 0 && nIndicator < kWallPlaces &&
            (live.view->m_apWall[nIndicator] == nullptr ||
             live.view->m_apWall[nIndicator]->m_nPlace != TP_WALL))
            break;
        if (n.dwCode != SRV_GN_DRAW && n.dwCode != SRV_GN_DISCARD) continue;
        SCOPED_TRACE("after notice " + std::to_string(i));
        rebuilt.records.SetTableState(server.states[i].data(), static_cast<DWORD>(server.states[i].size()));
        rebuilt.view->ClearRound();
        rebuilt.view->RebuildTable();
        EXPECT_EQ(TableSeen(rebuilt), TableSeen(live));
        ++nChecked;
    }
    EXPECT_GT(nChecked, 20);
}

}  // namespace
