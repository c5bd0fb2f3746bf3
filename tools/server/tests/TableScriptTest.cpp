// Table scripts and the moves of this game at an in-process table: the
// scripts of tools/scenarios played by bots and checked against golden
// transcripts of a looker-on; wild tiles, the clock-out rule, returning
// players, lookers-on and their view-hand questions, a leave that ends the
// hand; and a long table with a player that drops and comes back.
#include "tools/server/TableScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>

#include "platform/base/Clock.h"
#include "testsupport/TempFolder.h"
#include "tools/server/Scenario.h"
#include "tools/server/SeatLog.h"
#include "tools/server/ServerCodes.h"
#include "tools/server/ServerTable.h"
#include "tools/server/tests/PlayerModel.h"
#include "tools/server/tests/TableChecks.h"
#include "util/YskUtil.h"

namespace {

namespace fs = std::filesystem;

constexpr DWORD kScriptLinkBase = 100;
constexpr DWORD kLookerLink = 200;

struct CMessage {
    DWORD dwLink = 0;
    BOOL bReply = FALSE;
    DWORD dwSeq = 0;
    DWORD dwCode = 0;
    std::vector<BYTE> body;
};

// Catches what the table sends, checks the tiles after every step and that
// no message names a tile its receiver may not see.
class CHost : public ITableHost {
public:
    CServerTable* pTable = nullptr;
    std::vector<CMessage> out;
    std::vector<std::string> failures;
    std::vector<std::string> lookerLog;  // the looker-on's messages as seat-log lines
    std::vector<DWORD> dropped;
    int nHands = 0;
    int nLookerSeat = 0;
    std::map<DWORD, int> seatLinks;  // links past kScriptLinkBase + 3 and their seats

    void SendReply(const CReplyTo& to, DWORD dwResult, const std::vector<BYTE>& body) override {
        if (!to.bWaits) failures.push_back("a reply to a message that did not wait");
        out.push_back(CMessage{to.dwLink, TRUE, to.dwSeq, dwResult, body});
    }
    void SendNotify(DWORD dwLink, DWORD dwCode, const std::vector<BYTE>& body) override {
        out.push_back(CMessage{dwLink, FALSE, 0, dwCode, body});
        if (pTable == nullptr) return;
        int nSeat = -1;
        if (dwLink >= kScriptLinkBase && dwLink < kScriptLinkBase + 4)
            nSeat = static_cast<int>(dwLink - kScriptLinkBase);
        if (seatLinks.count(dwLink) != 0) nSeat = seatLinks.at(dwLink);
        if (dwLink == kLookerLink) {
            nSeat = nLookerSeat;
            lookerLog.push_back(SrvSeatLogLine(*pTable, nSeat, TRUE, SEAT_LOG_OUT, dwCode, 0, body, 0));
            // A looker-on's round start and table state hide the hand.
            if (dwCode == SRV_GN_ROUND_START || dwCode == SRV_GN_TABLE_STATE) {
                for (size_t i = 53; i < 85; ++i)
                    if (WordOf(body, i) != -1) failures.push_back("a looker-on saw a hand tile");
                return;
            }
        }
        if (nSeat < 0) return;
        ::testing::AssertionResult r = CheckNoSecrets(pTable->Rules(), nSeat, dwCode, body);
        if (!r) failures.push_back(r.message());
    }
    void OnTableStep(const CServerTable&) override {
        ::testing::AssertionResult r = CheckTiles(pTable->Rules());
        if (!r) failures.push_back(std::string("step: ") + r.message());
    }
    void OnHandEnd(const CServerTable&, const std::vector<BYTE>&) override {
        ++nHands;
        ::testing::AssertionResult r = CheckTiles(pTable->Rules());
        if (!r) failures.push_back(std::string("hand end: ") + r.message());
    }
    void DropLink(const CServerTable&, DWORD dwLink) override { dropped.push_back(dwLink); }

    std::vector<CMessage> To(DWORD dwLink, DWORD dwCode, size_t nFrom = 0) const {
        std::vector<CMessage> got;
        for (size_t i = nFrom; i < out.size(); ++i)
            if (out[i].dwLink == dwLink && out[i].dwCode == dwCode && !out[i].bReply) got.push_back(out[i]);
        return got;
    }
    DWORD LastReply(DWORD dwLink) const {
        for (size_t i = out.size(); i-- > 0;)
            if (out[i].dwLink == dwLink && out[i].bReply) return out[i].dwCode;
        return 0;
    }
};

// The numbers of a list field of a seat-log line.
std::vector<int> ListOf(const std::string& line, const std::string& key) {
    std::vector<int> v;
    const size_t at = line.find("\"" + key + "\":[");
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << key << " in " << line;
        return v;
    }
    const char* p = line.c_str() + at + key.size() + 4;
    while (*p != ']' && *p != '\0') {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p) break;
        v.push_back(static_cast<int>(n));
        p = *end == ',' ? end + 1 : end;
    }
    return v;
}

std::shared_ptr<CTableScript> Parse(const std::string& text) {
    auto p = std::make_shared<CTableScript>();
    std::string error;
    EXPECT_TRUE(SrvParseTableScript(text.data(), text.size(), p.get(), &error)) << error;
    return p;
}

// A table over a script with players at the seats named.
struct CScriptRig {
    CScopedFakeClock clock;
    CHost host;
    CTableConfig cfg;
    std::unique_ptr<CServerTable> table;
    DWORD dwSeq = 0;

    CScriptRig(const std::shared_ptr<const CTableScript>& pScript, std::initializer_list<int> players) {
        SrvApplyScript(pScript, &cfg);
        cfg.nBots = 4 - static_cast<int>(players.size());
        table = std::make_unique<CServerTable>(0, cfg, host);
        host.pTable = table.get();
        for (int s : players) {
            EXPECT_EQ(table->Enter(6000 + static_cast<DWORD>(s), s, kScriptLinkBase + static_cast<DWORD>(s)),
                      SRV_RC_ENTERED);
            table->AfterEnter();
        }
        for (int s : players) table->Ready(s);
    }
    CServerTable::RequestResult Send(int nSeat, DWORD dwCode, const std::vector<BYTE>& body,
                                     BOOL bWaits = TRUE) {
        CReplyTo to{kScriptLinkBase + static_cast<DWORD>(nSeat), ++dwSeq, dwCode, bWaits};
        return table->OnGameRequest(nSeat, dwCode, CWireBody(body.data(), static_cast<DWORD>(body.size())),
                                    to);
    }
    CServerTable::RequestResult Message(int nSeat, DWORD dwKind, std::initializer_list<int32_t> words) {
        CWireRecord data(32);
        DWORD i = 0;
        for (int32_t w : words) data.Put(i++, w);
        return Send(
            nSeat, SRV_GR_TABLE_MESSAGE,
            SrvMakeTableMessage(1, 6000 + static_cast<DWORD>(nSeat), dwKind, data.Bytes().data(), 32));
    }
    CPlayerModel Model(int nSeat) const {
        return CPlayerModel(6000 + static_cast<DWORD>(nSeat), 1, 0, nSeat);
    }
    std::vector<int> Held(int nSeat, const char* pszName) {
        std::vector<int> out;
        for (int id : table->SeatHand(nSeat))
            if (MJ_GetTileKind(id, 3) == SrvTileKind(pszName)) out.push_back(id);
        return out;
    }
};

TEST(TableScript, ReadsEveryDirectiveAndNamesTheLineOfAFault) {
    const std::shared_ptr<CTableScript> sc = Parse(
        "# a comment\n"
        "seed 7\r\n"
        "banker 2\n"
        "dice 3 5\n"
        "clock turn 9 wild 4 claim 3\n"
        "hands 3\n"
        "end 2 seat 1 wins\n"
        "end 3 drawn\n"
        "at 12 seat 1 peng\n"
        "seat 3 wild lay\n"
        "seat 0 discard 5m\n"
        "seat 2 plain\n"
        "at 40 push state 2\n"
        "at 41 drop 2\n"
        "at 42 seat 1 says phrase 3\n"
        "seat 3 says  #" +
        mjtest::U8(u8"嗯哈") + " <c=255>x \n");
    EXPECT_EQ(sc->nSeed, 7u);
    EXPECT_EQ(sc->nBanker, 2);
    EXPECT_EQ(sc->nDice[1], 5);
    EXPECT_EQ(sc->nTurnSeconds, 9);
    EXPECT_EQ(sc->nClaimSeconds, 3);
    EXPECT_EQ(sc->nWildSeconds, 4);
    EXPECT_EQ(sc->nHands, 3);
    ASSERT_EQ(sc->ends.size(), 2u);
    EXPECT_EQ(sc->ends[0].nSeat, 1);
    EXPECT_EQ(sc->ends[1].nSeat, -1);
    ASSERT_EQ(sc->steps.size(), 8u);
    EXPECT_EQ(sc->steps[0].nAtStep, 12);
    EXPECT_EQ(sc->steps[0].nAction, SA_PENG);
    EXPECT_EQ(sc->steps[0].nLine, 9);
    EXPECT_EQ(sc->steps[1].nAction, SA_WILD_LAY);
    EXPECT_EQ(sc->steps[2].nKind, 5);
    EXPECT_EQ(sc->steps[3].nAction, SA_PLAIN);
    EXPECT_EQ(sc->steps[3].nSeat, 2);
    EXPECT_EQ(sc->steps[4].nAction, SA_PUSH_STATE);
    EXPECT_EQ(sc->steps[5].nAction, SA_DROP);
    // A bot's chat: a phrase as the clients know it, or the rest of the line in GBK, blanks kept.
    EXPECT_EQ(sc->steps[6].nAction, SA_SAY);
    EXPECT_EQ(sc->steps[6].strText, "铁树开花头一胡啊");
    EXPECT_EQ(sc->steps[7].strText, " #嗯哈 <c=255>x ");

    std::string wall = "wall";
    for (int i = 0; i < 136; ++i) wall += " " + std::to_string(i);
    const struct {
        std::string text;
        const char* pszError;
    } kBad[] = {
        {"banker 1\nwall 1 2 136\n", "line 2: a tile outside 0-135: 136"},
        {"wall 1 1\n", "line 1: tile 1 twice"},
        {"wall 1 2 3\n", "holds 3 tiles, not 136"},
        {wall + "\nseed 3\n", "a wall and a seed"},
        {"\n\nhands 0\n", "line 3: hands"},
        {"seat 4 peng\n", "line 1: a seat 0-3"},
        {"seat 1 fly\n", "line 1: no action fly"},
        {"at x seat 1 peng\n", "line 1: at: a step number"},
        {"seat 1 discard 200\n", "line 1: discard: a tile"},
        {"end 1 seat 2 loses\n", "line 1: end: drawn"},
        {"clock turn 0\n", "line 1: clock: seconds"},
        {"hand 0 1m 2x\n", "line 1: no tile named 2x"},
        {"hand 0 1m\nindicator 1m\n", "a named deal needs banker, dice"},
        {"hands 1\n" + std::string(5000, 'x') + "\n", "line 2: longer than 4 KiB"},
        {"seat 1 peng extra\n", "line 1: more than the step reads"},
        {"seat 1 says phrase 9\n", "line 1: says phrase: 0-8"},
        {"seat 1 says\n", "line 1: says: a phrase 0-8 or a text"},
        {"away now\n", "line 1: away: waits"},
        {"seat 1 says \xF0\x9F\x98\x80\n", "line 1: says: a phrase 0-8 or a text GBK holds"},
        {"seat 1 says " + std::string(251, 'a') + "\n", "line 1: says: a text over 250 bytes"},
    };
    for (const auto& c : kBad) {
        SCOPED_TRACE(c.text.substr(0, 40));
        CTableScript out;
        out.nHands = 99;
        std::string error;
        EXPECT_FALSE(SrvParseTableScript(c.text.data(), c.text.size(), &out, &error));
        EXPECT_NE(error.find(c.pszError), std::string::npos) << error;
        EXPECT_EQ(out.nHands, 99);  // nothing kept
    }
}

// Every .table file of tools/scenarios, played by four bots with a
// looker-on at seat 0: the script's decisions are legal when they come, its
// expected ends hold, every tile stays in one place after every step, and
// what the looker-on receives is the golden transcript (SRV_UPDATE_GOLDEN=1
// writes the transcripts anew).
TEST(TableScript, EveryScriptPlaysAsItsTranscriptSays) {
    InitLog(nullptr, LOG_OPT_CRLF);
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(SRV_SCENARIO_DIR))
        if (e.path().extension() == ".table") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    const bool bUpdate = std::getenv("SRV_UPDATE_GOLDEN") != nullptr;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        auto sc = std::make_shared<CTableScript>();
        std::string error;
        ASSERT_TRUE(SrvLoadTableScript(file.string().c_str(), sc.get(), &error)) << error;
        CScriptRig rig(sc, {});
        std::vector<BYTE> state;
        // Before the first hand the looker-on enters as at an idle table.
        ASSERT_EQ(rig.table->LookOn(7000, 0, kLookerLink, &state), SRV_RC_ENTERED);
        rig.table->PlayBotHands(sc->nHands > 0 ? sc->nHands : 1);
        EXPECT_EQ(rig.table->GetScriptError(), "");
        EXPECT_EQ(rig.host.failures, std::vector<std::string>{});
        EXPECT_EQ(rig.host.nHands, sc->nHands > 0 ? sc->nHands : 1);
        std::string got;
        for (const std::string& line : rig.host.lookerLog) got += line + "\n";
        const fs::path golden = fs::path(SRV_GOLDEN_DIR) / (file.stem().string() + ".jsonl");
        if (bUpdate) mjtest::WriteWholeFile(golden.string(), got);
        EXPECT_EQ(got, mjtest::ReadWholeFile(golden.string()));
    }
}

// A gang of three tiles (229460) is only the indicator's kind. Three of
// another kind are refused, so are three of a kind held four times (four
// make a concealed gang, 229047, which lays all four) and three of the wild
// kind; a refusal changes nothing.
TEST(TableScript, AThreeTileGangIsOnlyTheIndicatorsKind) {
    const std::string deal =
        "banker 0\ndice 3 4\nindicator 1m\nhand 0 1m 1m 1m 5p 5p 5p 9s 9s 9s 9s 2m 2m 2m 7s\n";
    const struct {
        const char* pszName;
        DWORD dwCode;
        const char* pszKind;
        DWORD dwResult;
    } kCases[] = {
        {"three of the indicator's kind", SRV_GR_GANG_KIND4, "1m", SRV_RC_OK},
        {"three of another kind", SRV_GR_GANG_KIND4, "5p", SRV_RC_REQUEST_FAILED},
        {"three of a kind held four times", SRV_GR_GANG_KIND4, "9s", SRV_RC_REQUEST_FAILED},
        {"three of the wild kind", SRV_GR_GANG_KIND4, "2m", SRV_RC_REQUEST_FAILED},
        {"four of a kind, as a concealed gang", SRV_GR_GANG_KIND2, "9s", SRV_RC_OK},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CScriptRig rig(Parse(deal), {0});
        const std::vector<int> h = rig.Held(0, c.pszKind);
        ASSERT_GE(h.size(), 3u);
        const bool bFour = c.dwCode == SRV_GR_GANG_KIND2;
        const CModelRequest req = bFour ? rig.Model(0).ClaimBody(c.dwCode, 0, h[3], h[0], h[1], h[2], 0, TRUE)
                                        : rig.Model(0).ClaimBody(c.dwCode, 0, h[2], h[0], h[1], -1, 0, TRUE);
        std::vector<BYTE> before(MyTableState::SIZE), after(MyTableState::SIZE);
        rig.table->Rules().FillSnapshot(before.data(), MyTableState::SIZE, 0, FALSE);
        ASSERT_EQ(rig.Send(0, c.dwCode, req.body), CServerTable::REQUEST_DONE);
        EXPECT_EQ(rig.host.LastReply(kScriptLinkBase), c.dwResult);
        rig.table->Rules().FillSnapshot(after.data(), MyTableState::SIZE, 0, FALSE);
        const std::vector<MJMeldRecord>& gangs = rig.table->Rules().m_arrConcealedGang[0];
        if (c.dwResult != SRV_RC_OK) {
            EXPECT_EQ(before, after);
            EXPECT_TRUE(gangs.empty());
            continue;
        }
        ASSERT_EQ(gangs.size(), 1u);
        EXPECT_EQ(gangs[0].nTiles[3], bFour ? h[3] : -1);
        EXPECT_TRUE(rig.Held(0, c.pszKind).empty());
    }
}

// A script decision the rules refuse stops the table with its line.
TEST(TableScript, AnIllegalDecisionStopsTheTableWithItsLine) {
    const struct {
        const char* pszName;
        std::string text;
        const char* pszError;
    } kCases[] = {
        {"a kind-4 gang without three pizi tiles",
         "banker 0\ndice 3 4\nindicator 1m\nhand 0 1m 3m 4m 3p 4p 5p 6p 7p 8p 3s 4s 5s 9s 9s\nat 0 seat 0 "
         "gang4\n",
         "line 5: seat 0 cannot gang4 now"},
        {"a peng of a discard nobody can peng",
         "banker 0\ndice 3 4\nindicator 1m\nhand 0 9s 3m 4m 3p 4p 5p 6p 7p 8p 3s 4s 5s 7z 7z\n"
         "hand 3 1s 2s 9s 5m 6m 7m 1p 2p 3p 6s 7s 8s 6z\nseat 0 discard 9s\nseat 3 peng\n",
         "line 7: seat 3 cannot peng that discard"},
        {"an end that did not come",
         "banker 0\ndice 3 4\nindicator 1m\nhand 0 9s 9s 9s 9s 3p 4p 5p 6p 7p 8p 3s 4s 5s 7z\nseat 0 "
         "concealed\n"
         "end 1 seat 1 wins\n",
         "line 6: hand 1 did not end with seat 1 winning"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CScriptRig rig(Parse(c.text), {});
        rig.table->PlayBotHands(1);
        EXPECT_EQ(rig.table->GetScriptError(), c.pszError);
        EXPECT_EQ(rig.host.failures, std::vector<std::string>{});
    }
}

// A wild tile: announced by its holder on its turn (relayed to every
// client with the bare code), decided both ways, and decided by the clock
// when the holder says nothing; the turn clock waits meanwhile. Messages
// about another chair, a tile not held or a decision nobody waits for are
// dropped.
TEST(TableScript, WildTilesAreAnnouncedAndDecided) {
    const std::string deal =
        "banker 0\ndice 3 4\nindicator 1m\nhand 0 2m 2m 3p 4p 5p 6p 7p 8p 3s 4s 5s 9s 9s 7z\n"
        "hand 2 5m 6m 7m 1p 2p 3p 6s 7s 8s 6z 6z 4z 4z\n";
    for (const int nDecision : {1, 0, -1}) {
        SCOPED_TRACE(nDecision < 0 ? "by the clock" : nDecision == 1 ? "laid out" : "discarded");
        CScriptRig rig(Parse(deal), {0, 2});
        ASSERT_TRUE(rig.table->IsHandRunning());
        const std::vector<int> wild = rig.Held(0, "2m");
        ASSERT_EQ(wild.size(), 2u);
        const size_t n0 = rig.host.out.size();
        // Refused: another chair, a tile the seat does not hold, a decision before any announcement.
        rig.Message(2, SRV_TM_WILD_PENDING, {0, wild[0], 1});
        rig.Message(0, SRV_TM_WILD_PENDING, {0, rig.Held(2, "5m")[0], 1});
        rig.Message(0, SRV_TM_WILD_DECISION, {0, wild[0], 1, 1});
        EXPECT_TRUE(rig.host.To(kScriptLinkBase + 2, SRV_TM_WILD_PENDING, n0).empty());
        EXPECT_TRUE(rig.host.To(kScriptLinkBase + 2, SRV_TM_WILD_DECISION, n0).empty());
        // Announced: every client gets the 32 bytes under the bare code, the sender too.
        ASSERT_EQ(rig.Message(0, SRV_TM_WILD_PENDING, {0, wild[0], 5}), CServerTable::REQUEST_DONE);
        EXPECT_EQ(rig.host.LastReply(kScriptLinkBase), SRV_RC_OK);
        for (DWORD link : {kScriptLinkBase, kScriptLinkBase + 2}) {
            const std::vector<CMessage> got = rig.host.To(link, SRV_TM_WILD_PENDING, n0);
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].body.size(), 32u);
            EXPECT_EQ(WordOf(got[0].body, 1), wild[0]);
            EXPECT_EQ(WordOf(got[0].body, 2), 5);
        }
        // Nothing else goes while it waits; the turn clock waits too.
        const CPlayerModel m0 = rig.Model(0);
        ASSERT_EQ(rig.Send(0, SRV_GR_DISCARD, m0.Discard(wild[0]).body), CServerTable::REQUEST_DONE);
        EXPECT_EQ(rig.host.LastReply(kScriptLinkBase), SRV_RC_DISCARD_REFUSED);
        const size_t n1 = rig.host.out.size();
        if (nDecision < 0) {
            rig.clock->AdvanceMs(7999);  // the 5-second clock and 3 more
            rig.table->Tick();
            EXPECT_TRUE(rig.host.To(kScriptLinkBase + 2, SRV_TM_WILD_DECISION, n1).empty());
            rig.clock->AdvanceMs(1);
            rig.table->Tick();
        } else {
            rig.Message(0, SRV_TM_WILD_DECISION, {0, wild[0], 5, nDecision});
        }
        const std::vector<CMessage> decided = rig.host.To(kScriptLinkBase + 2, SRV_TM_WILD_DECISION, n1);
        ASSERT_EQ(decided.size(), 1u);
        EXPECT_EQ(WordOf(decided[0].body, 3), nDecision < 0 ? 1 : nDecision);
        EXPECT_EQ(rig.host.To(kScriptLinkBase, SRV_TM_WILD_DECISION, n1).size(), 1u);
        // The holder carries the decision out.
        if (nDecision == 0) {
            rig.Send(0, SRV_GR_DISCARD, m0.Discard(wild[0]).body);
            EXPECT_EQ(rig.host.LastReply(kScriptLinkBase), SRV_RC_OK);
            EXPECT_EQ(WordOf(rig.host.To(kScriptLinkBase + 2, SRV_GN_DISCARD, n1).at(0).body, 21), wild[0]);
        } else {
            rig.Send(0, SRV_GR_FLOWER, m0.Flower(wild[0]).body);
            EXPECT_EQ(rig.host.LastReply(kScriptLinkBase), SRV_RC_OK);
            const std::vector<CMessage> flower = rig.host.To(kScriptLinkBase + 2, SRV_GN_FLOWER, n1);
            ASSERT_EQ(flower.size(), 1u);
            EXPECT_EQ(WordOf(flower[0].body, 4), wild[0]);
            EXPECT_EQ(WordOf(flower[0].body, 5), SRV_HIDDEN_TILE);
            EXPECT_TRUE(
                rig.host.To(kScriptLinkBase, SRV_GN_FLOWER, n1).empty());  // the actor lays it from its reply
        }
        EXPECT_EQ(rig.table->GetWildSeat(), -1);
        EXPECT_EQ(rig.host.failures, std::vector<std::string>{});
    }
}

// The clock-out rule: a player who does nothing has its drawn tile
// discarded (no flower, claim or gang for it); three "my clock is stuck"
// messages in a row do the same at once.
TEST(TableScript, TheClockOutRuleDiscardsTheDrawnTileOnly) {
    const std::string deal =
        "banker 1\ndice 3 4\nindicator 1m\nhand 0 5z 5z 1m 3p 4p 5p 6p 7p 8p 3s 4s 5s 9s\n"
        "draws 7s 8s 9s 1z 2z 3z 4z 6z\nseat 1 pass\nseat 3 pass\nseat 2 pass\n";
    for (const bool bStuck : {false, true}) {
        SCOPED_TRACE(bStuck ? "stuck clock" : "silent");
        CScriptRig rig(Parse(deal), {0});
        CPlayerModel m0 = rig.Model(0);
        // Bots play until seat 0 must draw.
        for (int i = 0; i < 100 && !(rig.table->GetPhase() == CServerTable::PHASE_TURN &&
                                     rig.table->Rules().GetActiveSeat() == 0);
             ++i) {
            rig.clock->AdvanceMs(1000);
            rig.table->Tick();
        }
        const size_t n0 = rig.host.out.size();
        if (bStuck) {
            for (int i = 0; i < 3; ++i) rig.Message(0, SRV_TM_STUCK, {});
        } else {
            rig.clock->AdvanceMs(static_cast<DWORD>((rig.cfg.nTurnSeconds + 3) * 1000 + 1));
            rig.table->Tick();
        }
        // Its client is told of the draw (with the real tile) and of the discard.
        const std::vector<CMessage> draws = rig.host.To(kScriptLinkBase, SRV_GN_DRAW, n0);
        ASSERT_FALSE(draws.empty());
        const int drawn = WordOf(draws[0].body, 1);
        const std::vector<CMessage> discards = rig.host.To(kScriptLinkBase, SRV_GN_DISCARD, n0);
        ASSERT_FALSE(discards.empty());
        EXPECT_EQ(WordOf(discards[0].body, 1), 0);
        EXPECT_EQ(WordOf(discards[0].body, 21), drawn);
        EXPECT_EQ(rig.Held(0, "5z").size(), 2u);  // no flower laid for it
        for (const CMessage& m : rig.host.To(kScriptLinkBase + 1, SRV_GN_FLOWER, n0))
            EXPECT_NE(WordOf(m.body, 3), 0);
        EXPECT_EQ(rig.host.failures, std::vector<std::string>{});
    }
}

// A hu offer armed by a discard names that discard and its seat, though the
// claim round it may be taken in opens after the step.
TEST(TableScript, AHuOfferArmedByADiscardNamesIt) {
    const std::string deal =
        "banker 1\ndice 3 4\nindicator 1m\nhand 1 9s 3m 4m 6m 1p 2p 4p 1s 3s 2z 2z 3z 3z 6z\n"
        "hand 0 9s 9s 3p 5p 7p 9p 2s 4s 6s 8s 6z 7z 7z\n"
        "seat 1 discard 9s\nseat 1 pass\nseat 2 pass\nseat 3 pass\nat 2 push huoffer 0\n";
    CScriptRig rig(Parse(deal), {0});
    std::vector<CMessage> offers;
    for (int i = 0; i < 20 && offers.empty(); ++i) {
        rig.clock->AdvanceMs(1000);
        rig.table->Tick();
        offers = rig.host.To(kScriptLinkBase, SRV_TM_HU_OFFER, 0);
    }
    ASSERT_EQ(offers.size(), 1u);
    const std::vector<CMessage> discards = rig.host.To(kScriptLinkBase, SRV_GN_DISCARD, 0);
    ASSERT_FALSE(discards.empty());
    EXPECT_EQ(WordOf(offers[0].body, 0), 1);
    EXPECT_EQ(WordOf(offers[0].body, 4), WordOf(discards[0].body, 21));
    EXPECT_EQ(MJ_GetTileKind(WordOf(offers[0].body, 4), 3), SrvTileKind("9s"));
    EXPECT_EQ(WordOf(offers[0].body, 5), 1);
    EXPECT_EQ(rig.host.failures, std::vector<std::string>{});
}

// A player whose link goes mid-hand: the others hear it, the clock-out rule
// plays the seat, and the player comes back with the seat's table state (the
// rules' own snapshot) in the answer and in 211160; its "I am here" message
// ends the clock's play and reaches the others as 19840324.
TEST(TableScript, APlayerReturnsToARunningHand) {
    CScriptRig rig(Parse("seed 11\n"), {0, 2});
    ASSERT_TRUE(rig.table->IsHandRunning());
    rig.table->Leave(2, TRUE);
    const std::vector<CMessage> offline = rig.host.To(kScriptLinkBase, SRV_GN_PLAYER_OFFLINE);
    ASSERT_EQ(offline.size(), 1u);
    EXPECT_EQ(WordOf(offline[0].body, 0), 6002);
    EXPECT_TRUE(rig.table->GetSeat(2).bAway);
    // Someone else cannot take the seat; its own user comes back.
    std::vector<BYTE> state;
    EXPECT_EQ(rig.table->Return(6009, 2, kScriptLinkBase + 3, &state), 0u);
    ASSERT_EQ(rig.table->Return(6002, 2, kScriptLinkBase + 2, &state), SRV_RC_REENTERED);
    std::vector<BYTE> snapshot(MyTableState::SIZE, 0);
    rig.table->Rules().FillSnapshot(snapshot.data(), MyTableState::SIZE, 2, FALSE);
    EXPECT_EQ(state, snapshot);
    const size_t n0 = rig.host.out.size();
    rig.table->AfterReturn(kScriptLinkBase + 2);
    const std::vector<CMessage> table = rig.host.To(kScriptLinkBase + 2, SRV_GN_TABLE_STATE, n0);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].body, snapshot);
    EXPECT_TRUE(rig.table->GetSeat(2).bAway);  // still played by the clock until it says it is back
    rig.Message(2, SRV_TM_PRESENT, {});
    EXPECT_FALSE(rig.table->GetSeat(2).bAway);
    const std::vector<CMessage> back = rig.host.To(kScriptLinkBase, SRV_GN_TABLE_MESSAGE, n0);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(static_cast<DWORD>(WordOf(back[0].body, 2)), SRV_TM_BACK);
    EXPECT_EQ(WordOf(back[0].body, 5), 2);
    EXPECT_TRUE(rig.host.To(kScriptLinkBase + 2, SRV_GN_TABLE_MESSAGE, n0).empty());
    EXPECT_EQ(rig.host.failures, std::vector<std::string>{});
}

// The banker's client goes while the table waits on its first discard: by
// default the clock-out rule plays the seat at a bot's pace; with "away
// waits" the seat keeps its turn until its turn clock runs out, so that a
// client coming back finds the table as it left it.
TEST(TableScript, AnAwaySeatIsPlayedAtOnceOrWhenItsClockRunsOut) {
    for (const bool bWaits : {false, true}) {
        SCOPED_TRACE(bWaits ? "away waits" : "at once");
        CScriptRig rig(
            Parse(std::string(bWaits ? "away waits\n" : "") + "seed 11\nbanker 0\nclock turn 20\n"), {0, 2});
        ASSERT_EQ(rig.table->GetPhase(), CServerTable::PHASE_TURN);
        ASSERT_EQ(rig.table->Rules().GetActiveSeat(), 0);
        rig.table->Leave(0, TRUE);
        auto banker_discarded = [&] { return !rig.host.To(kScriptLinkBase + 2, SRV_GN_DISCARD).empty(); };
        rig.clock->AdvanceMs(5000);
        rig.table->Tick();
        EXPECT_EQ(banker_discarded(), !bWaits);
        rig.clock->AdvanceMs(static_cast<DWORD>((rig.cfg.nTurnSeconds + 3) * 1000));
        rig.table->Tick();
        EXPECT_TRUE(banker_discarded());
        EXPECT_EQ(rig.host.failures, std::vector<std::string>{});
    }
}

// A looker-on: the hidden table state, every notification of the table, and
// a view-hand question that goes to the watched player; an allowed answer
// sends it that hand, a refused one only the answer. A player asking, or an
// answer nobody asked for, changes nothing.
TEST(TableScript, ALookerOnAsksToSeeAHand) {
    for (const bool bAllow : {true, false}) {
        SCOPED_TRACE(bAllow ? "allowed" : "refused");
        CScriptRig rig(Parse("seed 5\n"), {1});
        std::vector<BYTE> state;
        ASSERT_EQ(rig.table->LookOn(7000, 1, kLookerLink, &state), SRV_RC_LOOKING_ON);
        for (size_t i = 53; i < 85; ++i) EXPECT_EQ(WordOf(state, i), -1);
        rig.host.nLookerSeat = 1;
        rig.table->AfterReturn(kLookerLink);
        EXPECT_EQ(rig.host.To(kLookerLink, SRV_GN_TABLE_STATE).size(), 1u);
        // A player cannot ask; an answer nobody asked for goes nowhere.
        const size_t n0 = rig.host.out.size();
        rig.Send(1, SRV_GR_ASK_VIEW_HAND, SrvMakeHead(6001, 1, 0, 1, 32), FALSE);
        CWireRecord answer(40);
        answer.Put(0, 6001);
        answer.Put(1, 1);
        answer.Put(3, 1);
        answer.Put(4, 7000);
        answer.Put(5, 1);
        rig.Send(1, SRV_GR_ANSWER_VIEW_HAND, answer.Bytes(), FALSE);
        EXPECT_TRUE(rig.host.To(kScriptLinkBase + 1, SRV_GN_ASK_VIEW_HAND, n0).empty());
        EXPECT_TRUE(rig.host.To(kLookerLink, SRV_GN_VIEW_HAND_RESULT, n0).empty());
        // The looker-on asks; the watched player gets the question and answers.
        const std::vector<BYTE> ask = SrvMakeHead(7000, 1, 0, 1, 32);
        rig.table->AskViewHand(kLookerLink, CWireBody(ask.data(), 32));
        const std::vector<CMessage> asked = rig.host.To(kScriptLinkBase + 1, SRV_GN_ASK_VIEW_HAND, n0);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].body, ask);
        answer.Put(5, bAllow ? 1 : 0);
        const size_t n1 = rig.host.out.size();
        rig.Send(1, SRV_GR_ANSWER_VIEW_HAND, answer.Bytes(), FALSE);
        EXPECT_EQ(rig.host.To(kLookerLink, SRV_GN_VIEW_HAND_RESULT, n1).size(), 1u);
        EXPECT_EQ(rig.host.To(kScriptLinkBase + 1, SRV_GN_VIEW_HAND_RESULT, n1).size(), 1u);
        const std::vector<CMessage> shown = rig.host.To(kLookerLink, SRV_GN_SHOW_HANDS, n1);
        if (!bAllow) {
            EXPECT_TRUE(shown.empty());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        const std::vector<int> hand = rig.table->SeatHand(1);
        EXPECT_EQ(WordOf(shown[0].body, 1), 1);
        ASSERT_EQ(WordOf(shown[0].body, 2), static_cast<int32_t>(hand.size()));
        for (size_t i = 0; i < hand.size(); ++i) EXPECT_EQ(WordOf(shown[0].body, 3 + i), hand[i]);
    }
}

// Plays seat 0 (draw, throw the drawn tile) until a draw is refused; that refusal's code.
DWORD PlayToTheWallsEnd(CScriptRig& rig) {
    const CPlayerModel m0 = rig.Model(0);
    for (int i = 0; i < 3000 && rig.table->IsHandRunning(); ++i) {
        if (rig.table->GetPhase() != CServerTable::PHASE_TURN || rig.table->Rules().GetActiveSeat() != 0) {
            rig.clock->AdvanceMs(1000);
            rig.table->Tick();
            continue;
        }
        const size_t n = rig.host.out.size();
        rig.Send(0, SRV_GR_DRAW, m0.Draw().body);
        if (rig.host.LastReply(kScriptLinkBase) != SRV_RC_OK) return rig.host.LastReply(kScriptLinkBase);
        int drawn = -1;
        for (size_t k = n; k < rig.host.out.size() && drawn < 0; ++k)
            if (rig.host.out[k].bReply && rig.host.out[k].dwLink == kScriptLinkBase)
                drawn = WordOf(rig.host.out[k].body, SrvDrawReply::W_TILE);
        rig.Send(0, SRV_GR_DISCARD, m0.Discard(drawn).body);
    }
    return 0;
}

// A player's draw at the empty wall is refused with 229101 and the hand ends drawn.
TEST(TableScript, ADrawAtTheEmptyWallEndsTheHandDrawn) {
    // Bots that do not aim at a win leave the wall to run out.
    CScriptRig rig(
        Parse("seed 3\nseat 1 pass\nseat 2 pass\nseat 3 pass\nseat 1 plain\nseat 2 plain\nseat 3 plain\n"),
        {0});
    const size_t n0 = rig.host.out.size();
    EXPECT_EQ(PlayToTheWallsEnd(rig), SRV_RC_NO_TILE);
    EXPECT_FALSE(rig.table->IsHandRunning());
    EXPECT_EQ(rig.table->Rules().CountWallLeft(), 0);
    const std::vector<CMessage> result = rig.host.To(kScriptLinkBase, SRV_GN_ROUND_RESULT, n0);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(WordOf(result[0].body, 0), 2);  // drawn
    EXPECT_EQ(WordOf(result[0].body, 134), -1);
    EXPECT_EQ(rig.host.failures, std::vector<std::string>{});
}

// A player who leaves a running hand ends it: everyone at the table gets
// 211000 with the leaver's chair, the forced flag and what it paid.
// Robbing an added gang, at a table whose script allows it, with players at
// the gang's seat and the robber's: the gang waits (210050) while the robber
// may win on its tile; a win ends the hand, a pass or the claim clock lets
// the gang go on (229165, then the re-sent take gets its replacement).
TEST(TableScript, AnAddedGangWaitsForTheSeatThatMayRobIt) {
    const std::string deal =
        "rob added\nbanker 0\ndice 3 4\nindicator 1m\n"
        "hand 0 9s 3m 4m 5m 3p 4p 5p 6p 7p 8p 7z 7z 4z 4z\nhand 1 3m 4m 5m 6m 7m 8m 3p 3p 4p 4p 6z 6z 3z\n"
        "hand 2 1s 1s 2s 3s 4s 4s 5s 6s 7s 8s 7s 7s 6z\nhand 3 9s 9s 5m 6m 7m 1p 2p 3p 6p 7p 8p 1z 2z\n"
        "draws 7s 9p 9p 9s\nseat 0 discard 9s\nseat 0 pass\nseat 1 pass\n";
    enum Ending { ROBBED, PASSED, CLOCK };
    for (const Ending ending : {ROBBED, PASSED, CLOCK}) {
        SCOPED_TRACE(ending == ROBBED ? "robbed" : ending == PASSED ? "passed" : "by the clock");
        CScriptRig rig(Parse(deal), {2, 3});
        const CPlayerModel m2 = rig.Model(2), m3 = rig.Model(3);
        const std::vector<int> nines = rig.Held(3, "9s");
        ASSERT_EQ(nines.size(), 2u);
        const int discarded = WordOf(rig.host.To(kScriptLinkBase + 3, SRV_GN_DISCARD).at(0).body, 21);
        rig.Send(3, SRV_GR_PENG_TAKE,
                 m3.ClaimBody(SRV_GR_PENG_TAKE, 0, discarded, nines[0], nines[1], -1, 0, TRUE).body);
        ASSERT_EQ(rig.host.LastReply(kScriptLinkBase + 3), SRV_RC_OK);
        rig.Send(3, SRV_GR_DISCARD, m3.Discard(rig.Held(3, "1z")[0]).body);
        // Seat 2 draws its 7s and throws the 6z: it now waits on 6s or 9s.
        rig.Send(2, SRV_GR_DRAW, m2.Draw().body);
        rig.Send(2, SRV_GR_DISCARD, m2.Discard(rig.Held(2, "6z")[0]).body);
        // The bots at seats 1 and 0 play (their claim windows pass on the clock).
        for (int i = 0; i < 40 && !(rig.table->GetPhase() == CServerTable::PHASE_TURN &&
                                    rig.table->Rules().GetActiveSeat() == 3);
             ++i) {
            rig.clock->AdvanceMs(500);
            rig.table->Tick();
        }
        ASSERT_EQ(rig.table->Rules().GetActiveSeat(), 3);
        rig.Send(3, SRV_GR_DRAW, m3.Draw().body);
        const std::vector<int> fourth = rig.Held(3, "9s");
        ASSERT_EQ(fourth.size(), 1u);
        const int tile = fourth[0];
        const MJMeldRecord peng = rig.table->Rules().m_arrPeng[3].at(0);
        const int* own = peng.nTiles;
        rig.Send(3, SRV_GR_GANG, m3.ClaimBody(SRV_GR_GANG, 3, tile, own[0], own[1], own[2], 2, TRUE).body);
        ASSERT_EQ(rig.host.LastReply(kScriptLinkBase + 3), SRV_RC_OK);
        const size_t n0 = rig.host.out.size();
        const CModelRequest take = m3.ClaimBody(SRV_GR_GANG_KIND3, 3, tile, own[0], own[1], own[2], 0, TRUE);
        rig.Send(3, SRV_GR_GANG_KIND3, take.body);
        EXPECT_EQ(rig.host.LastReply(kScriptLinkBase + 3), SRV_RC_WAIT_OTHERS);
        EXPECT_EQ(rig.table->GetPhase(), CServerTable::PHASE_ROB);
        // Seat 2 is told it may rob (bit 8 at its chair); the gang's own client is not told.
        const std::vector<CMessage> gang = rig.host.To(kScriptLinkBase + 2, SRV_GN_GANG, n0);
        ASSERT_EQ(gang.size(), 1u);
        EXPECT_EQ(WordOf(gang[0].body, 2), tile);
        EXPECT_EQ(WordOf(gang[0].body, 3), 2);
        EXPECT_EQ(WordOf(gang[0].body, 4 + 2), 8);
        EXPECT_EQ(WordOf(gang[0].body, 4 + 1), 0);
        EXPECT_TRUE(rig.host.To(kScriptLinkBase + 3, SRV_GN_GANG, n0).empty());
        // Refused while it waits, changing nothing: the gang seat's discard, a rob of
        // an exposed gang, of another tile, from the gang's own seat.
        const struct {
            int nSeat;
            CModelRequest req;
        } refused[] = {
            {3, m3.Discard(rig.Held(3, "2z")[0])},
            {2,
             [&] {
                 CModelRequest r = m2.Hu(3, tile, 4);
                 r.body[28] = 1;
                 return r;
             }()},
            {2,
             [&] {
                 CModelRequest r = m2.Hu(3, own[0], 4);
                 r.body[28] = 2;
                 return r;
             }()},
            {3,
             [&] {
                 CModelRequest r = m3.Hu(3, tile, 4);
                 r.body[28] = 2;
                 return r;
             }()},
        };
        for (const auto& r : refused) {
            rig.Send(r.nSeat, r.req.dwCode, r.req.body);
            EXPECT_NE(rig.host.LastReply(kScriptLinkBase + static_cast<DWORD>(r.nSeat)), SRV_RC_OK)
                << r.req.dwCode;
        }
        EXPECT_EQ(rig.table->GetPhase(), CServerTable::PHASE_ROB);
        const size_t n1 = rig.host.out.size();
        if (ending == ROBBED) {
            CModelRequest rob = m2.Hu(3, tile, 4);
            rob.body[28] = 2;
            rig.Send(2, SRV_GR_HU, rob.body);
            EXPECT_EQ(rig.host.LastReply(kScriptLinkBase + 2), SRV_RC_OK);
            for (DWORD link : {kScriptLinkBase + 2, kScriptLinkBase + 3}) {
                const std::vector<CMessage> result = rig.host.To(link, SRV_GN_ROUND_RESULT, n1);
                ASSERT_EQ(result.size(), 1u);
                EXPECT_EQ(WordOf(result[0].body, 134), 2);
                EXPECT_EQ(WordOf(result[0].body, 133), 3);
                EXPECT_EQ(WordOf(result[0].body, 135), tile);
                EXPECT_EQ(WordOf(result[0].body, 0) & OUTCOME_ROBBED_GANG, OUTCOME_ROBBED_GANG);
            }
            EXPECT_TRUE(rig.host.To(kScriptLinkBase + 2, SRV_GN_GANG_KIND3, n1).empty());
        } else {
            if (ending == PASSED) {
                rig.Send(2, SRV_GR_PASS, m2.Pass(3, tile).body, FALSE);
                rig.table->Tick();
            } else {
                rig.clock->AdvanceMs(static_cast<DWORD>(rig.cfg.nClaimSeconds * 1000 - 501));
                rig.table->Tick();
                EXPECT_TRUE(rig.host.To(kScriptLinkBase + 3, SRV_GN_CLAIM_END, n1).empty());
                rig.clock->AdvanceMs(1);
                rig.table->Tick();
            }
            // The claim end tells the gang's client to take again; the others see the gang then.
            EXPECT_EQ(rig.host.To(kScriptLinkBase + 3, SRV_GN_CLAIM_END, n1).size(), 1u);
            EXPECT_TRUE(rig.host.To(kScriptLinkBase + 2, SRV_GN_GANG_KIND3, n1).empty());
            rig.Send(3, SRV_GR_GANG_KIND3, take.body);
            EXPECT_EQ(rig.host.LastReply(kScriptLinkBase + 3), SRV_RC_OK);
            size_t nReply = 0;  // the replacement comes with the answer
            for (size_t i = n1; i < rig.host.out.size(); ++i)
                if (rig.host.out[i].bReply && rig.host.out[i].dwLink == kScriptLinkBase + 3) nReply = i;
            EXPECT_EQ(rig.host.out[nReply].body.size(), SrvDrawReply::SIZE);
            const std::vector<CMessage> laid = rig.host.To(kScriptLinkBase + 2, SRV_GN_GANG_KIND3, n1);
            ASSERT_EQ(laid.size(), 1u);
            EXPECT_EQ(WordOf(laid[0].body, 5), tile);
            EXPECT_EQ(rig.table->GetPhase(), CServerTable::PHASE_TURN);
            EXPECT_EQ(rig.table->Rules().m_arrAddedGang[3].size(), 1u);
            if (ending == PASSED) {
                // The seat log of a player's request shows the table as the
                // client sees it: the gang's four tiles once each, the claimed
                // discard gone from its river; a looker-on's line shows none.
                const std::string line =
                    SrvSeatLogLine(*rig.table, 3, FALSE, SEAT_LOG_IN, SRV_GR_DISCARD, 0, {}, 0);
                EXPECT_EQ(ListOf(line, "laid3"), (std::vector<int>{own[0], own[1], own[2], tile}));
                const std::vector<int> river0 = ListOf(line, "river0");
                EXPECT_EQ(std::count(river0.begin(), river0.end(), discarded), 0);
                EXPECT_EQ(ListOf(line, "river3"), std::vector<int>{rig.table->Rules().m_arrDiscards[3]});
                EXPECT_EQ(ListOf(line, "closed3"), std::vector<int>{});
                const std::string looker =
                    SrvSeatLogLine(*rig.table, 3, TRUE, SEAT_LOG_IN, SRV_GR_DISCARD, 0, {}, 0);
                EXPECT_EQ(looker.find("\"laid3\""), std::string::npos);
            }
            // A second take of the same gang is refused.
            rig.Send(3, SRV_GR_GANG_KIND3, take.body);
            EXPECT_EQ(rig.host.LastReply(kScriptLinkBase + 3), SRV_RC_REQUEST_FAILED);
        }
        EXPECT_EQ(rig.host.failures, std::vector<std::string>{});
    }
}

TEST(TableScript, ALeaveEndsTheHandForEveryone) {
    CScriptRig rig(Parse("seed 3\n"), {0, 2});
    ASSERT_TRUE(rig.table->IsHandRunning());
    int32_t before[4];
    for (int s = 0; s < 4; ++s) before[s] = rig.table->GetSeatSilver(s);
    rig.table->Leave(2, FALSE);
    EXPECT_FALSE(rig.table->IsHandRunning());
    const std::vector<CMessage> abort = rig.host.To(kScriptLinkBase, SRV_GN_GAME_ABORT);
    ASSERT_EQ(abort.size(), 1u);
    EXPECT_EQ(WordOf(abort[0].body, 1), 2);
    EXPECT_EQ(WordOf(abort[0].body, 2), 1);
    EXPECT_EQ(WordOf(abort[0].body, 5), -rig.cfg.nEscapeUnits);
    EXPECT_LT(WordOf(abort[0].body, 6), 0);
    EXPECT_TRUE(rig.host.To(kScriptLinkBase, SRV_GN_ROUND_RESULT).empty());
    EXPECT_EQ(rig.table->GetSeat(2).kind, CServerTable::SEAT_EMPTY);
    // What the leaver paid goes to the three others, none of it lost.
    const int32_t nPaid = -WordOf(abort[0].body, 6);
    int64_t nGot = 0;
    for (int s : {0, 1, 3}) {
        const int32_t nGain = rig.table->GetSeatSilver(s) - before[s];
        EXPECT_GE(nGain, nPaid / 3) << "seat " << s;
        EXPECT_LE(nGain, nPaid / 3 + nPaid % 3) << "seat " << s;
        nGot += nGain;
    }
    EXPECT_EQ(nGot, nPaid);
}

}  // namespace

namespace {

// A thousand hands with one player who drops and comes back at random
// steps while three bots play: every return gets the seat's own snapshot
// and then 211160, the clock-out rule plays the seat while it is away or
// silent, and the rules' checks hold after every step and every hand.
TEST(TableScript, AThousandHandsWithAPlayerWhoDropsAndReturns) {
    CScriptRig rig(Parse("seed 99\nclock turn 5\n"), {2});
    std::mt19937 random(1234);
    int nDrops = 0, nReturns = 0;
    DWORD dwLink = kScriptLinkBase + 2;
    DWORD dwNextLink = 1000;
    for (int guard = 0; rig.host.nHands < 1000 && guard < 2000000; ++guard) {
        CServerTable& t = *rig.table;
        const CServerTable::CSeat& seat = t.GetSeat(2);
        const bool bOurs = seat.kind == CServerTable::SEAT_PLAYER && seat.dwUser == 6002;
        if (!t.IsHandRunning()) {
            // Between hands: seated again if the seat was given up, then ready.
            if (!bOurs) {
                dwLink = ++dwNextLink;
                rig.host.seatLinks[dwLink] = 2;
                ASSERT_EQ(t.Enter(6002, 2, dwLink), SRV_RC_ENTERED);
                t.AfterEnter();
            }
            // Out of silver: some from the safe box first, or the table refuses to deal.
            if (t.GetSeatSilver(2) < 1) t.SetSeatSilver(2, 100000);
            t.Ready(2);
            continue;
        }
        const unsigned long roll = random() % 100;
        if (bOurs && seat.dwLink != 0 && roll < 2) {
            t.Leave(2, TRUE);
            ++nDrops;
        } else if (bOurs && seat.dwLink == 0 && roll < 30) {
            std::vector<BYTE> state;
            dwLink = ++dwNextLink;
            rig.host.seatLinks[dwLink] = 2;
            ASSERT_EQ(t.Return(6002, 2, dwLink, &state), SRV_RC_REENTERED);
            ASSERT_EQ(state, t.MakeTableState(2, FALSE));
            const size_t n0 = rig.host.out.size();
            t.AfterReturn(dwLink);
            ASSERT_EQ(rig.host.To(dwLink, SRV_GN_TABLE_STATE, n0).size(), 1u);
            const std::vector<BYTE> present = SrvMakeTableMessage(1, 6002, SRV_TM_PRESENT, nullptr, 0);
            CReplyTo to{dwLink, ++rig.dwSeq, SRV_GR_TABLE_MESSAGE, TRUE};
            t.OnGameRequest(2, SRV_GR_TABLE_MESSAGE,
                            CWireBody(present.data(), static_cast<DWORD>(present.size())), to);
            ++nReturns;
        } else {
            // A silent player: its clock runs out.
            rig.clock->AdvanceMs(2000);
            t.Tick();
        }
        ASSERT_EQ(rig.host.failures, std::vector<std::string>{});
    }
    EXPECT_EQ(rig.host.nHands, 1000);
    EXPECT_GT(nDrops, 10);
    EXPECT_GT(nReturns, 10);
    EXPECT_EQ(rig.table->GetScriptError(), "");
}

// The seat log carries a chat line's bytes (GBK) as hex, so that a reader can
// tell which phrase a client sent and which line went out, byte for byte,
// however the text is encoded; the text ends at its NUL or the body's end.
TEST(TableScript, TheSeatLogCarriesChatTextAsHex) {
    CScriptRig rig(Parse("seed 7\n"), {0});
    auto body = [](size_t at, std::initializer_list<int32_t> words, const std::string& text, bool bNul) {
        std::vector<BYTE> b(at, 0);
        size_t i = 0;
        for (int32_t w : words) std::memcpy(b.data() + 4 * i++, &w, 4);
        b.insert(b.end(), text.begin(), text.end());
        if (bNul) b.insert(b.end(), {0, 'x', 'y'});
        return b;
    };
    const std::string kPhrase = "\xcc\xfa\xca\xf7";  // two GBK characters
    const struct {
        const char* pszWhat;
        int nDir;
        DWORD dwCode;
        std::vector<BYTE> body;
        std::string strWant;
    } kCases[] = {
        {"a request", SEAT_LOG_IN, SRV_GR_CHAT, body(48, {}, kPhrase, true), "\"text\":\"ccfacaf7\""},
        {"a request without its NUL", SEAT_LOG_IN, SRV_GR_CHAT, body(48, {}, "ab", false),
         "\"text\":\"6162\""},
        {"a request without text", SEAT_LOG_IN, SRV_GR_CHAT, body(20, {}, "", false), "\"text\":\"\""},
        {"a line out", SEAT_LOG_OUT, SRV_GN_CHAT_LINE, body(36, {900101, 0, 8}, kPhrase + "\r\n", true),
         "\"sender\":900101,\"kind\":8,\"text\":\"ccfacaf70d0a\""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        const std::string line = SrvSeatLogLine(*rig.table, 0, FALSE, c.nDir, c.dwCode, 0, c.body, 0);
        EXPECT_NE(line.find(c.strWant), std::string::npos) << line;
    }
    // Other messages carry no text.
    const std::string other =
        SrvSeatLogLine(*rig.table, 0, FALSE, SEAT_LOG_IN, SRV_GR_START, 0, body(48, {}, kPhrase, true), 0);
    EXPECT_EQ(other.find("\"text\""), std::string::npos) << other;
}

}  // namespace
