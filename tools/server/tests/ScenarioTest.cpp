// Runs every table scenario of tools/scenarios against an in-process table:
// the players do what the steps say, bots play themselves, and each
// expectation is checked when its step comes.
#include "tools/server/Scenario.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/base/Clock.h"
#include "tools/scenario/ScenarioIni.h"
#include "tools/server/ServerCodes.h"
#include "tools/server/ServerTable.h"
#include "tools/server/tests/PlayerModel.h"
#include "tools/server/tests/TableChecks.h"
#include "util/YskUtil.h"

namespace {

namespace fs = std::filesystem;

// Plays scenario files step by step against a table in the same process, with no socket or thread.
// CScenarioRunner is both the players and the table's host: Run turns a step into a request, and
// the table calls back into SendReply and SendNotify, which record what each seat got. Expect
// steps then read those records, moving forward through each seat's notices. Links are numbered
// from this base, so seat 2 has link 102. A step returns an empty string when it held and the
// reason when it did not, while broken table rules gather in a separate list read at the end.
constexpr DWORD kScenarioLinkBase = 100;

class CScenarioRunner : public ITableHost {
public:
    // The configuration has to be complete before the table is made from it. The models are added
    // in seat order, so m_models[s] builds the requests of seat s, whose user is 6000 + s.
    explicit CScenarioRunner(const CScenario& sc) : m_sc(sc) {
        m_cfg.fixedWall = sc.wall;
        m_cfg.nFixedDice[0] = sc.nDice[0];
        m_cfg.nFixedDice[1] = sc.nDice[1];
        m_cfg.nFixedBanker = sc.nBanker;
        m_cfg.nBots = 0;
        for (BOOL b : sc.bBot) m_cfg.nBots += b ? 1 : 0;
        m_table = std::make_unique<CServerTable>(0, m_cfg, *this);
        for (int s = 0; s < 4; ++s) m_models.emplace_back(6000 + static_cast<DWORD>(s), 1, 0, s);
    }

    // Seats the players and starts the hand; "" when all went well.
    std::string Start() {
        for (int s = 0; s < 4; ++s)
            if (!m_sc.bBot[s] && m_table->Enter(6000 + static_cast<DWORD>(s), s,
                                                kScenarioLinkBase + static_cast<DWORD>(s)) != SRV_RC_ENTERED)
                return "seat " + std::to_string(s) + " could not enter";
        // Separate passes: all players are seated before the first AfterEnter, and all have had
        // theirs before the first Ready, so no hand can start with a player still missing.
        for (int s = 0; s < 4; ++s)
            if (!m_sc.bBot[s]) m_table->AfterEnter();
        for (int s = 0; s < 4; ++s)
            if (!m_sc.bBot[s]) m_table->Ready(s);
        return m_table->IsHandRunning() ? "" : "the hand did not start";
    }

    // One step; "" when it held.
    std::string Run(const std::string& step) {
        std::istringstream in(step);
        std::string first, verb;
        in >> first;
        if (first == "advance") {
            DWORD ms = 0;
            in >> ms;
            // The table gets a single Tick however long the advance is, so a scenario that needs
            // several ticks has to write several advance steps.
            m_clock->AdvanceMs(ms);
            m_table->Tick();
            return "";
        }
        if (first == "expect") return Expect(in);
        if (first.size() != 1 || first[0] < '0' || first[0] > '3') return "no seat " + first;
        const int seat = first[0] - '0';
        if (m_sc.bBot[seat]) return "seat " + first + " is a bot";
        in >> verb;
        CPlayerModel& m = m_models[static_cast<size_t>(seat)];
        // Returns the id of a tile of the named kind in the seat's hand, passing over the first
        // nSkip of them, or -1 when there is none. The count goes down on matching tiles alone:
        // with nSkip 1 the first match makes it 0 and the second is returned.
        const auto held = [&](const std::string& name, int nSkip) {
            const int kind = SrvTileKind(name.c_str());
            for (int id : Hand(seat))
                if (MJ_GetTileKind(id, 3) == kind && nSkip-- == 0) return id;
            return -1;
        };
        std::string a, b;
        if (verb == "ready") {
            m_table->Ready(seat);
        } else if (verb == "discard") {
            in >> a;
            // A tile the seat does not hold goes out as -1, which lets a scenario try a bad
            // discard and expect the refusal.
            Send(seat, m.Discard(held(a, 0)));
        } else if (verb == "draw") {
            Send(seat, m.Draw());
        } else if (verb == "pass") {
            Send(seat, m.Pass(m_nDiscarder, m_nDiscard));
        } else if (verb == "peng" || verb == "gang") {
            std::vector<int> own;
            for (int id : Hand(seat))
                if (MJ_GetTileKind(id, 3) == MJ_GetTileKind(m_nDiscard, 3)) own.push_back(id);
            // Brings the list to exactly three entries, so own[0] to own[2] can be read below: a
            // seat with two matching tiles gets {a, b, -1}.
            own.resize(3, -1);
            if (verb == "peng") {
                // Two requests in this order. Send clears the seat's last reply each time, so a
                // later reply expectation sees the answer to the second one.
                Send(seat, m.ClaimBody(SRV_GR_PENG, m_nDiscarder, m_nDiscard, own[0], own[1], -1, 0, FALSE));
                Send(seat,
                     m.ClaimBody(SRV_GR_PENG_TAKE, m_nDiscarder, m_nDiscard, own[0], own[1], -1, 0, TRUE));
            } else {
                Send(seat,
                     m.ClaimBody(SRV_GR_GANG, m_nDiscarder, m_nDiscard, own[0], own[1], own[2], 1, TRUE));
                // The second request goes out only when the first was accepted. After a refusal
                // the first answer stays in m_last, where the scenario can check it.
                if (m_last[seat].first == SRV_RC_OK)
                    Send(seat, m.ClaimBody(SRV_GR_GANG_KIND1, m_nDiscarder, m_nDiscard, own[0], own[1],
                                           own[2], 0, TRUE));
            }
        } else if (verb == "chi") {
            in >> a >> b;
            // When both named tiles are of one kind, the second lookup skips one, so the same tile
            // is not offered twice.
            Send(seat, m.ClaimBody(SRV_GR_CHI_TAKE, m_nDiscarder, m_nDiscard, held(a, 0),
                                   held(b, a == b ? 1 : 0), -1, 0, TRUE));
        } else if (verb == "hu") {
            Send(seat, m.Hu(m_nDiscarder, m_nDiscard, 1));
        } else if (verb == "zimo") {
            // A win on the seat's own tile names the seat itself as the source and the tile it
            // took last, with way 2. The hu step above names the discarder and the open discard,
            // with way 1.
            Send(seat, m.Hu(seat, m_nTaken[seat], 2));
        } else if (verb == "flower") {
            in >> a;
            Send(seat, m.Flower(held(a, 0)));
        } else {
            return "no step " + verb;
        }
        // An empty string means the step was understood and sent. A refusal by the table does not
        // fail it; the scenario has to ask for the reply.
        return "";
    }

    // ITableHost
    void SendReply(const CReplyTo& to, DWORD dwResult, const std::vector<BYTE>& body) override {
        const int seat = static_cast<int>(to.dwLink - kScenarioLinkBase);
        m_last[seat] = {dwResult, body};
        // A drawn tile is recognised by the size of the reply, whatever the request was. A
        // negative word 1 leaves the tile taken before in place.
        if (dwResult == SRV_RC_OK && body.size() == SrvDrawReply::SIZE && WordOf(body, 1) >= 0)
            m_nTaken[seat] = WordOf(body, 1);
        // Only an accepted discard becomes the open one, so a refused request leaves the target of
        // later peng, chi or hu steps alone. The tile comes from the request, as Send noted it.
        if (to.dwCode == SRV_GR_DISCARD && dwResult == SRV_RC_OK) {
            m_nDiscarder = seat;
            m_nDiscard = m_nPendingDiscard;
        }
    }
    void SendNotify(DWORD dwLink, DWORD dwCode, const std::vector<BYTE>& body) override {
        const int seat = static_cast<int>(dwLink - kScenarioLinkBase);
        ::testing::AssertionResult r = CheckNoSecrets(m_table->Rules(), seat, dwCode, body);
        // Kept instead of asserted, because this runs in the middle of a table call; the test
        // compares the list with an empty one after the last step.
        if (!r) m_problems.push_back(r.message());
        m_notices[seat].push_back({dwCode, body});
        // This is how discards by bots become known, as they send no request through Send.
        if (dwCode == SRV_GN_DISCARD) {
            m_nDiscarder = WordOf(body, 1);
            m_nDiscard = WordOf(body, 21);
        }
        // Only a seat's notice of its own draw counts, and only with a value under 136, as tile
        // ids run from 0 to 135.
        if (dwCode == SRV_GN_DRAW && WordOf(body, 0) == seat && WordOf(body, 1) < 136)
            m_nTaken[seat] = WordOf(body, 1);
    }
    void OnTableStep(const CServerTable&) override {
        ::testing::AssertionResult r = CheckTiles(m_table->Rules());
        if (!r) m_problems.push_back(r.message());
    }
    void OnHandEnd(const CServerTable&, const std::vector<BYTE>& result) override { m_result = result; }

    const std::vector<std::string>& Problems() const { return m_problems; }

private:
    // Lists what the table itself holds for the seat, not what the model believes. A negative
    // count from the table gives an empty hand.
    std::vector<int> Hand(int seat) {
        std::vector<int> hand(32, -1);
        const int n = m_table->Rules().ListSeatTiles(seat, hand.data(), 32);
        hand.resize(static_cast<size_t>(std::max(n, 0)));
        return hand;
    }
    void Send(int seat, const CModelRequest& req) {
        // Noted before the request goes in, because the table answers during the call and
        // SendReply already needs the tile.
        if (req.dwCode == SRV_GR_DISCARD) m_nPendingDiscard = WordOf(req.body, 26);
        // Cleared first, so a request left without an answer reads as 0 and not as the answer to
        // an earlier one.
        m_last[seat] = {0, {}};
        CReplyTo to{kScenarioLinkBase + static_cast<DWORD>(seat), ++m_dwSeq, req.dwCode, req.bWaits};
        if (m_table->OnGameRequest(seat, req.dwCode,
                                   CWireBody(req.body.data(), static_cast<DWORD>(req.body.size())),
                                   to) != CServerTable::REQUEST_DONE)
            m_problems.push_back("request " + std::to_string(req.dwCode) + " not taken");
    }
    // Handles three forms: the table's phase, the hand's result, or a seat followed by a kind and
    // a code. For a seat, "reply" looks at its last answer, "no" wants a notice to be absent, and
    // any other kind wants it present.
    std::string Expect(std::istringstream& in) {
        std::string what;
        in >> what;
        if (what == "phase") {
            std::string phase;
            int seat = -1;
            in >> phase >> seat;
            // Indexed by the phase value, so the names must stay in the order of the table's
            // phases: 0 idle, 1 turn, 2 claims.
            const char* kNames[] = {"idle", "turn", "claims"};
            const std::string now = kNames[m_table->GetPhase()];
            if (now != phase) return "the phase is " + now;
            return "";
        }
        if (what == "result") {
            std::string kind, word;
            int winner = -1;
            in >> kind >> word >> winner;
            if (m_result.empty()) return "no result yet";
            const DWORD outcome = static_cast<DWORD>(WordOf(m_result, 0));
            // Tested as a bit, so other bits in the outcome do not matter. A kind other than drawn
            // or selfdrawn asks for 0x1000000.
            const DWORD want = kind == "drawn" ? 2 : kind == "selfdrawn" ? 0x2000000 : 0x1000000;
            if (!(outcome & want)) return "the outcome is " + std::to_string(outcome);
            // One word per seat starts at 129, nonzero for a winner: seat 2 is word 131.
            if (word == "winner" && WordOf(m_result, 129 + static_cast<size_t>(winner)) == 0)
                return "seat " + std::to_string(winner) + " did not win";
            return "";
        }
        if (what.size() != 1 || what[0] < '0' || what[0] > '3') return "no seat " + what;
        const int seat = what[0] - '0';
        std::string kind;
        DWORD code = 0;
        in >> kind >> code;
        if (kind == "reply") {
            return m_last[seat].first == code ? "" : "the reply was " + std::to_string(m_last[seat].first);
        }
        std::vector<std::pair<size_t, int32_t>> words;
        std::string cond;
        while (in >> cond) {
            size_t eq = cond.find('=');
            // The shortest condition is four characters long, such as w1=5.
            if (cond.size() < 4 || cond[0] != 'w' || eq == std::string::npos) return "bad condition " + cond;
            // The value is read with base 0, so hex works: w21=0x10 asks for 16 in word 21. A
            // leading zero means octal, so 010 is 8.
            words.emplace_back(std::stoul(cond.substr(1, eq - 1)),
                               static_cast<int32_t>(std::stol(cond.substr(eq + 1), nullptr, 0)));
        }
        std::vector<std::pair<DWORD, std::vector<BYTE>>>& list = m_notices[seat];
        // The place in this seat's list where the next expectation starts looking; a seat not
        // asked about before starts at 0.
        size_t& from = m_read[seat];
        for (size_t i = from; i < list.size(); ++i) {
            if (list[i].first != code) continue;
            bool bMatch = true;
            for (const auto& w : words) bMatch = bMatch && WordOf(list[i].second, w.first) == w.second;
            if (!bMatch) continue;
            if (kind == "no") return "seat " + what + " got " + std::to_string(code);
            // Uses up the match and everything before it, so expectations must follow the order of
            // sending. With notices A, B, C, finding B moves the place to 2, and A can no longer
            // be found.
            from = i + 1;
            return "";
        }
        // Covers only what has been sent so far, and leaves the place where it was.
        if (kind == "no") return "";
        // Name what came instead, to show what the step got wrong.
        std::string seen = "seat " + what + " got no such " + std::to_string(code);
        for (size_t i = from; i < list.size(); ++i) {
            if (list[i].first != code) continue;
            seen += "; one has";
            for (const auto& w : words)
                seen +=
                    " w" + std::to_string(w.first) + "=" + std::to_string(WordOf(list[i].second, w.first));
        }
        return seen;
    }

    // Declared ahead of the table, so the fake clock is there before the table is made and until
    // after it is gone.
    CScopedFakeClock m_clock;
    CScenario m_sc;
    CTableConfig m_cfg;
    std::unique_ptr<CServerTable> m_table;
    std::vector<CPlayerModel> m_models;
    // Never trimmed during a run, because m_read holds indexes into these lists.
    std::map<int, std::vector<std::pair<DWORD, std::vector<BYTE>>>> m_notices;
    std::map<int, size_t> m_read;
    std::map<int, std::pair<DWORD, std::vector<BYTE>>> m_last;
    std::vector<std::string> m_problems;
    std::vector<BYTE> m_result;
    DWORD m_dwSeq = 0;
    int m_nDiscarder = -1, m_nDiscard = -1, m_nPendingDiscard = -1;
    int m_nTaken[4] = {-1, -1, -1, -1};
};

std::vector<int> Kinds(const char* pszTiles) {
    std::vector<int> out;
    std::istringstream in(pszTiles);
    std::string name;
    while (in >> name) out.push_back(SrvTileKind(name.c_str()));
    return out;
}

// The wall the builder makes deals exactly the hands named, shows the
// indicator at the far end and gives the draws in order.
TEST(Scenario, TheBuiltWallDealsTheNamedHands) {
    InitLog(nullptr, LOG_OPT_CRLF);
    const int dice[2] = {3, 4};
    std::vector<int> hands[4];
    // The banker's hand is named with 14 tiles and the other with 13. Hands 0 and 2 stay empty,
    // which the builder accepts.
    hands[1] = Kinds("1m 1m 2m 3m 4p 5p 6p 7p 8p 9p 1s 1s 9s 9s");
    hands[3] = Kinds("5m 5m 6s 6s 6s 7s 7s 7s 8s 8s 8s 2z 2z");
    std::vector<int> wall;
    std::string error;
    ASSERT_TRUE(SrvBuildWall(1, dice, hands, SrvTileKind("7z"), Kinds("4m 6m"), Kinds("3z"), &wall, &error))
        << error;
    // A copy is sorted because the wall's own order is the deal. Finding 0 to 135 in turn proves
    // that each tile is there exactly once.
    std::vector<int> sorted = wall;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 136; ++i) ASSERT_EQ(sorted[static_cast<size_t>(i)], i);

    CScopedFakeClock clock;
    struct : ITableHost {
        void SendReply(const CReplyTo&, DWORD, const std::vector<BYTE>&) override {}
        void SendNotify(DWORD, DWORD, const std::vector<BYTE>&) override {}
    } host;
    CTableConfig cfg;
    cfg.fixedWall = wall;
    cfg.nFixedDice[0] = 3;
    cfg.nFixedDice[1] = 4;
    cfg.nFixedBanker = 1;
    cfg.nBots = 3;
    CServerTable table(0, cfg, host);
    ASSERT_EQ(table.Enter(6001, 1, 0), SRV_RC_ENTERED);
    table.AfterEnter();
    table.Ready(1);
    ASSERT_TRUE(table.IsHandRunning());
    CMyGameTable& t = table.Rules();
    for (int s : {1, 3}) {
        std::vector<int> ids(32, -1), got;
        const int n = t.ListSeatTiles(s, ids.data(), 32);
        for (int i = 0; i < n; ++i) got.push_back(MJ_GetTileKind(ids[static_cast<size_t>(i)], 3));
        std::vector<int> want = hands[s];
        // Both sides are sorted, since only the kinds dealt matter here and not their order in the
        // hand.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << "seat " << s;
    }
    EXPECT_EQ(MJ_GetTileKind(t.GetWallTile(t.m_nFarEnd), 3), SrvTileKind("7z"));
    EXPECT_EQ(MJ_GetTileKind(t.GetWallTile(t.m_nDrawCursor), 3), SrvTileKind("4m"));
    // Five of a kind cannot be had; a short hand is named.
    hands[3][2] = SrvTileKind("5m");
    hands[3][3] = SrvTileKind("5m");
    hands[3][4] = SrvTileKind("5m");
    // Hand 3 now begins with five 5m, the two it had and the three put in.
    EXPECT_FALSE(SrvBuildWall(1, dice, hands, SrvTileKind("7z"), {}, {}, &wall, &error));
    EXPECT_NE(error.find("more than four"), std::string::npos) << error;
    // The hand still has its five 5m, but with 12 tiles the error has to name the length.
    hands[3].pop_back();
    EXPECT_FALSE(SrvBuildWall(1, dice, hands, SrvTileKind("7z"), {}, {}, &wall, &error));
    EXPECT_NE(error.find("hand 3 has 12 tiles"), std::string::npos) << error;
}

TEST(Scenario, EveryScenarioFileHolds) {
    InitLog(nullptr, LOG_OPT_CRLF);
    int nFiles = 0;
    std::vector<fs::path> files;
    // SRV_SCENARIOS names another folder, to run only the scenarios being written.
    const char* pszDir = std::getenv("SRV_SCENARIOS");
    // The files with a deal; the others are room scenarios only.
    for (const auto& e : fs::recursive_directory_iterator(pszDir != nullptr ? pszDir : SRV_SCENARIO_DIR)) {
        CScenarioIni ini;
        std::string error;
        if (e.path().extension() == ".ini" && ini.Load(e.path().string().c_str(), &error) &&
            ini.Find("TABLE", "Dice") != nullptr)
            files.push_back(e.path());
    }
    // Folder order is not fixed, so sorting keeps the run the same on each machine.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        ++nFiles;
        CScenario sc;
        std::string error;
        ASSERT_TRUE(SrvLoadScenario(file.string().c_str(), &sc, &error)) << error;
        // Each file gets its own runner, so no clock, table or notice carries over from the
        // scenario before.
        CScenarioRunner run(sc);
        ASSERT_EQ(run.Start(), "");
        for (size_t i = 0; i < sc.steps.size(); ++i) {
            const std::string r = run.Run(sc.steps[i]);
            // Stops at the first step that fails, as later steps build on the state it should have
            // left. Steps are counted from 1 in the message.
            ASSERT_EQ(r, "") << "step " << i + 1 << ": " << sc.steps[i];
        }
        EXPECT_EQ(run.Problems(), std::vector<std::string>{});
    }
    // Without this an empty or mistyped folder would pass.
    EXPECT_GT(nFiles, 0);
}

}  // namespace
