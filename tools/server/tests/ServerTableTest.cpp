// Tables driven in-process: bots alone, players of the test model against
// bots, time-outs on the fake clock and requests the table must refuse.
#include "tools/server/ServerTable.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Clock.h"
#include "tools/server/ServerCodes.h"
#include "tools/server/tests/PlayerModel.h"
#include "tools/server/tests/TableChecks.h"

namespace {

constexpr DWORD kLinkBase = 100;

struct CSentMessage {
    DWORD dwLink = 0;
    BOOL bReply = FALSE;
    DWORD dwSeq = 0;
    DWORD dwCode = 0;
    std::vector<BYTE> body;
};

// Catches what a table sends, checks every message against the table at the
// moment it goes out, and the tiles after every step.
class CTestHost : public ITableHost {
public:
    CServerTable* pTable = nullptr;
    std::deque<CSentMessage> out;
    std::vector<CSentMessage> sent;  // every notification, in order
    std::vector<std::string> failures;
    std::map<DWORD, int> nCodes;
    int nSteps = 0;
    int nHandsEnded = 0, nDrawn = 0, nSelfDrawn = 0, nOnDiscard = 0;
    BOOL bCheckSteps = TRUE;
    std::vector<std::vector<BYTE>> results;
    int32_t nBotSilver = 0;               // what a bot sits down with, when not 0
    std::map<DWORD, int32_t> userSilver;  // what a player sits down with, when named

    void SendReply(const CReplyTo& to, DWORD dwResult, const std::vector<BYTE>& body) override {
        if (!to.bWaits) failures.push_back("a reply to a message that did not wait");
        Check(to.dwLink, dwResult == SRV_RC_OK && body.size() == SrvDrawReply::SIZE ? 229160 : 0, body);
        out.push_back(CSentMessage{to.dwLink, TRUE, to.dwSeq, dwResult, body});
    }
    void SendNotify(DWORD dwLink, DWORD dwCode, const std::vector<BYTE>& body) override {
        nCodes[dwCode] += 1;
        Check(dwLink, dwCode, body);
        out.push_back(CSentMessage{dwLink, FALSE, 0, dwCode, body});
        sent.push_back(out.back());
    }
    void SeatStart(const CServerTable&, int, DWORD dwUser, int32_t*, int32_t* pnSilver) override {
        if (nBotSilver != 0 && dwUser >= 900000) *pnSilver = nBotSilver;
        if (auto it = userSilver.find(dwUser); it != userSilver.end()) *pnSilver = it->second;
    }
    void OnTableStep(const CServerTable&) override {
        ++nSteps;
        if (!bCheckSteps || pTable == nullptr) return;
        ::testing::AssertionResult r = CheckTiles(pTable->Rules());
        if (!r) failures.push_back(std::string("step ") + std::to_string(nSteps) + ": " + r.message());
    }
    void OnHandEnd(const CServerTable&, const std::vector<BYTE>& result) override {
        ++nHandsEnded;
        results.push_back(result);
        const DWORD outcome = static_cast<DWORD>(WordOf(result, 0));
        if (outcome & 2) ++nDrawn;
        if (outcome & 0x2000000) ++nSelfDrawn;
        if (outcome & 0x1000000) ++nOnDiscard;
        if (pTable == nullptr) return;
        ::testing::AssertionResult r = CheckTiles(pTable->Rules());
        if (!r) failures.push_back(std::string("hand end: ") + r.message());
        // The result lays open the hands the table holds.
        for (int s = 0; s < 4; ++s) {
            std::vector<int> hand(32, -1);
            pTable->Rules().ListSeatTiles(s, hand.data(), 32);
            for (size_t i = 0; i < 32; ++i)
                if (WordOf(result, 176 + 32 * static_cast<size_t>(s) + i) != hand[i]) {
                    failures.push_back("result hand of seat " + std::to_string(s) + " differs");
                    break;
                }
        }
    }

private:
    void Check(DWORD dwLink, DWORD dwCode, const std::vector<BYTE>& body) {
        if (pTable == nullptr || dwLink < kLinkBase || dwLink >= kLinkBase + 4) return;
        ::testing::AssertionResult r =
            CheckNoSecrets(pTable->Rules(), static_cast<int>(dwLink - kLinkBase), dwCode, body);
        if (!r) failures.push_back(r.message());
    }
};

// A model player on an in-process link: it sends one waited request at a
// time and reads notifications only while nothing waits, as a client does.
struct CInProcessPlayer {
    CPlayerModel model;
    DWORD dwLink;
    std::deque<CModelRequest> outbox;
    std::deque<CSentMessage> inbox;
    std::optional<std::pair<DWORD, CModelRequest>> waiting;
    BOOL bSilent = FALSE;  // sends nothing (a player away from the keyboard)
    CInProcessPlayer(DWORD dwUser, int nTable, int nSeat)
        : model(dwUser, 1, nTable, nSeat), dwLink(kLinkBase + static_cast<DWORD>(nSeat)) {}
};

class CTableRig {
public:
    CTestHost host;
    CTableConfig cfg;
    std::unique_ptr<CServerTable> table;
    std::vector<std::unique_ptr<CInProcessPlayer>> players;
    DWORD dwSeq = 0;
    std::vector<std::string> protocolErrors;

    explicit CTableRig(uint32_t nSeed, int nBots = 3) {
        cfg.nSeed = nSeed;
        cfg.nBots = nBots;
    }
    void Build() {
        table = std::make_unique<CServerTable>(0, cfg, host);
        host.pTable = table.get();
    }
    CInProcessPlayer& Seat(DWORD dwUser, int nSeat) {
        players.push_back(std::make_unique<CInProcessPlayer>(dwUser, 0, nSeat));
        CInProcessPlayer& p = *players.back();
        EXPECT_EQ(table->Enter(dwUser, nSeat, p.dwLink), SRV_RC_ENTERED);
        table->AfterEnter();
        return p;
    }
    CInProcessPlayer* ByLink(DWORD dwLink) {
        for (auto& p : players)
            if (p->dwLink == dwLink) return p.get();
        return nullptr;
    }
    void Send(CInProcessPlayer& p, const CModelRequest& req) {
        const int seat = p.model.GetSeat();
        if (req.dwCode == SRV_GR_START) {
            table->Ready(seat);
            return;
        }
        CReplyTo to{p.dwLink, ++dwSeq, req.dwCode, req.bWaits};
        if (req.bWaits) p.waiting = std::make_pair(to.dwSeq, req);
        const CWireBody body(req.body.data(), static_cast<DWORD>(req.body.size()));
        if (table->OnGameRequest(seat, req.dwCode, body, to) != CServerTable::REQUEST_DONE)
            protocolErrors.push_back("request " + std::to_string(req.dwCode) + " not taken");
    }
    // Delivers and answers until nothing moves.
    void Run() {
        for (BOOL bMoved = TRUE; bMoved;) {
            bMoved = FALSE;
            while (!host.out.empty()) {
                CSentMessage m = host.out.front();
                host.out.pop_front();
                CInProcessPlayer* p = ByLink(m.dwLink);
                if (p == nullptr) continue;
                bMoved = TRUE;
                if (!m.bReply) {
                    p->inbox.push_back(m);
                    continue;
                }
                if (!p->waiting || p->waiting->first != m.dwSeq) {
                    protocolErrors.push_back("a reply to " + std::to_string(m.dwSeq) + " nobody waited for");
                    continue;
                }
                const CModelRequest req = p->waiting->second;
                p->waiting.reset();
                for (CModelRequest& r : p->model.OnReply(req, m.dwCode, m.body)) p->outbox.push_back(r);
            }
            for (auto& pp : players) {
                CInProcessPlayer& p = *pp;
                if (p.bSilent) continue;
                while (!p.waiting && !p.outbox.empty()) {
                    const CModelRequest r = p.outbox.front();
                    p.outbox.pop_front();
                    Send(p, r);
                    bMoved = TRUE;
                }
                if (!p.waiting && p.outbox.empty() && !p.inbox.empty()) {
                    const CSentMessage m = p.inbox.front();
                    p.inbox.pop_front();
                    for (CModelRequest& r : p.model.OnNotify(m.dwCode, m.body)) p.outbox.push_back(r);
                    bMoved = TRUE;
                }
            }
        }
    }
    // Plays until every player has seen nHands results, pressing start between
    // hands; a player who ran out of silver first takes what it sat down with
    // from its safe box.
    void PlayHands(int nHands) {
        for (int guard = 0; guard < 100 * nHands + 100; ++guard) {
            BOOL bAllDone = TRUE;
            for (auto& p : players) {
                if (p->model.HandsEnded() < nHands) bAllDone = FALSE;
                if (!p->model.IsInHand() && !table->IsHandRunning() && p->model.HandsEnded() < nHands &&
                    p->outbox.empty() && !p->waiting) {
                    if (table->GetSeatSilver(p->model.GetSeat()) < 1)
                        table->SetSeatSilver(p->model.GetSeat(), cfg.nStartSilver);
                    p->outbox.push_back(p->model.Ready());
                }
            }
            if (bAllDone) return;
            Run();
        }
        ADD_FAILURE() << "the hands did not finish";
    }
    ::testing::AssertionResult Clean() const {
        std::vector<std::string> all = host.failures;
        all.insert(all.end(), protocolErrors.begin(), protocolErrors.end());
        for (auto& p : players)
            if (!p->model.Error().empty()) all.push_back(p->model.Error());
        if (all.empty()) return ::testing::AssertionSuccess();
        ::testing::AssertionResult r = ::testing::AssertionFailure() << all.size() << " problems, first: ";
        return r << all.front();
    }
};

TEST(ServerTable, FourBotsPlayAThousandHandsKeepingEveryTile) {
    CScopedFakeClock clock;
    CTableRig rig(20240301, 4);
    rig.Build();
    rig.table->PlayBotHands(1000);
    EXPECT_EQ(rig.table->GetHandsPlayed(), 1000);
    EXPECT_EQ(rig.host.nHandsEnded, 1000);
    EXPECT_TRUE(rig.Clean());
    // The hands were really played out: wins of both kinds and drawn hands.
    EXPECT_GT(rig.host.nSelfDrawn, 0);
    EXPECT_GT(rig.host.nOnDiscard, 0);
    EXPECT_GT(rig.host.nDrawn, 0);
    // With no player left the table empties.
    EXPECT_FALSE(rig.table->IsHandRunning());
    for (int s = 0; s < 4; ++s) EXPECT_EQ(rig.table->GetSeat(s).kind, CServerTable::SEAT_EMPTY);
}

// Two model players and two bots: every message a player gets names no tile
// it may not see, every waited request is answered once, and the hand each
// player kept is the one the result lays open.
TEST(ServerTable, PlayersSeeNoHiddenTileInTwoHundredHands) {
    CScopedFakeClock clock;
    CTableRig rig(77, 2);
    rig.Build();
    rig.Seat(5001, 1);
    rig.Seat(5002, 2);
    rig.PlayHands(200);
    EXPECT_TRUE(rig.Clean());
    EXPECT_EQ(rig.table->GetHandsPlayed(), 200);
    int nClaims = 0;
    for (auto& p : rig.players) nClaims += p->model.Claims();
    EXPECT_GT(nClaims, 0);
    EXPECT_GT(rig.host.nCodes[SRV_GN_DRAW], 0u);
    EXPECT_GT(rig.host.nCodes[SRV_GN_PENG_TAKEN], 0u);
    EXPECT_GT(rig.host.nCodes[SRV_GN_FLOWER], 0u);
}

// Each hand's settlement stays with the seats: the next result starts from
// the score and silver the last one left (silver never below 0; a bot that
// lost most of its silver takes it up again, and the players are told), the
// table carries the same, and the base a result names for the next hand is
// the one that hand plays for.
TEST(ServerTable, SettlementCarriesIntoTheSeatsHandAfterHand) {
    CScopedFakeClock clock;
    CTableRig rig(77, 2);
    rig.cfg.nStartSilver = 1000000;
    rig.host.nBotSilver = 100000;
    rig.Build();
    for (int s : {1, 2}) rig.Seat(5000 + static_cast<DWORD>(s), s).model.m_bAimAtWin = TRUE;
    rig.PlayHands(40);
    ASSERT_TRUE(rig.Clean());
    const std::vector<std::vector<BYTE>>& r = rig.host.results;
    ASSERT_EQ(r.size(), 40u);
    auto after = [](const std::vector<BYTE>& res, int s, bool bSilver) {
        const int64_t v = static_cast<int64_t>(WordOf(res, (bSilver ? 32u : 24u) + static_cast<size_t>(s))) +
                          WordOf(res, (bSilver ? 48u : 40u) + static_cast<size_t>(s));
        return bSilver && v < 0 ? 0 : v;
    };
    int nMoved = 0, nTopUps = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        SCOPED_TRACE("hand " + std::to_string(i + 1));
        for (int s = 0; s < 4; ++s) {
            nMoved += WordOf(r[i], 48u + static_cast<size_t>(s)) != 0 ? 1 : 0;
            if (i + 1 == r.size()) continue;
            const bool bKept = WordOf(r[i + 1], 32u + static_cast<size_t>(s)) == after(r[i], s, true) &&
                               WordOf(r[i + 1], 24u + static_cast<size_t>(s)) == after(r[i], s, false);
            // A bot left with less than a tenth of its silver takes it up again.
            const bool bToppedUp = (s == 0 || s == 3) && after(r[i], s, true) < 10000 &&
                                   WordOf(r[i + 1], 32u + static_cast<size_t>(s)) == 100000;
            EXPECT_TRUE(bKept || bToppedUp) << "seat " << s;
            nTopUps += bToppedUp ? 1 : 0;
        }
        // Named after a bot's top-up too: the base the next hand plays for.
        if (i + 1 < r.size()) {
            EXPECT_EQ(WordOf(r[i], 104), WordOf(r[i + 1], 23));
            EXPECT_GT(WordOf(r[i], 104), 0);
        }
    }
    EXPECT_GT(nMoved, 0) << "no hand moved silver: the run shows nothing";
    // Each top-up is told to both players, with the base the result before it named.
    EXPECT_GT(nTopUps, 0);
    EXPECT_EQ(rig.host.nCodes[SRV_GN_SEAT_SILVER], 2 * nTopUps);
    const std::vector<BYTE>* pResult = nullptr;
    for (const CSentMessage& m : rig.host.sent) {
        if (m.dwCode == SRV_GN_ROUND_RESULT) pResult = &m.body;
        if (m.dwCode != SRV_GN_SEAT_SILVER) continue;
        ASSERT_NE(pResult, nullptr);
        EXPECT_EQ(WordOf(m.body, 5), WordOf(*pResult, 104));
    }
    for (int s : {1, 2}) {
        EXPECT_EQ(rig.table->GetSeatSilver(s), after(r.back(), s, true));
        EXPECT_EQ(rig.table->GetSeatScore(s), after(r.back(), s, false));
    }
}

// A seat below the silver the room asks is not dealt in: the players are
// told whose silver is short, nothing is settled, and once the seats hold
// enough again (from a safe box) the hands go on.
TEST(ServerTable, ABrokeSeatIsRefusedAndToldWhy) {
    CScopedFakeClock clock;
    CTableRig rig(77, 2);
    rig.cfg.nStartSilver = 0;
    rig.host.nBotSilver = 1000000;
    rig.Build();
    CInProcessPlayer& a = rig.Seat(5001, 1);
    CInProcessPlayer& b = rig.Seat(5002, 2);
    for (CInProcessPlayer* p : {&a, &b}) p->outbox.push_back(p->model.Ready());
    rig.Run();
    ASSERT_TRUE(rig.Clean());
    EXPECT_FALSE(rig.table->IsHandRunning());
    EXPECT_EQ(rig.host.nCodes[SRV_GN_ROUND_START], 0);
    EXPECT_EQ(rig.host.nHandsEnded, 0);
    // Both players hear it, naming the first short seat.
    std::vector<DWORD> told;
    for (const CSentMessage& m : rig.host.sent)
        if (m.dwCode == SRV_GN_SILVER_TOO_LOW) {
            told.push_back(m.dwLink);
            EXPECT_EQ(WordOf(m.body, 0), 5001);
        }
    EXPECT_EQ(told, (std::vector<DWORD>{a.dwLink, b.dwLink}));
    for (int s = 0; s < 4; ++s) EXPECT_EQ(rig.table->GetSeatSilver(s), s == 1 || s == 2 ? 0 : 1000000) << s;
    // The players must start again; the bots wait ready.
    EXPECT_FALSE(rig.table->IsSeatReady(1));
    EXPECT_FALSE(rig.table->IsSeatReady(2));
    EXPECT_TRUE(rig.table->IsSeatReady(0));
    EXPECT_TRUE(rig.table->IsSeatReady(3));
    // With silver again the next start deals.
    rig.table->SetSeatSilver(1, 5000);
    rig.table->SetSeatSilver(2, 5000);
    rig.PlayHands(1);
    EXPECT_TRUE(rig.Clean());
    EXPECT_EQ(rig.host.nHandsEnded, 1);
}

// Bots are always dealt in: one short of the room's least silver takes
// silver from its safe box before the hand, whatever it sat down with, so
// the table plays every hand and no seat hears that a bot's silver is short.
TEST(ServerTable, ABotShortOfTheLeastSilverIsToppedUpAndDealtIn) {
    const struct {
        const char* name;
        int32_t nLeast, nBotSilver;
        uint32_t nSeed;
        int nHands;
    } kCases[] = {
        // Without the top-up the bot at seat 0 held 648 after hand 184, below
        // the least silver and above a tenth of its 5,000, and was refused.
        {"least silver above a tenth of the bots'", 1000, 5000, 77, 200},
        // A refill line of 0: such tables stopped within a few hands.
        {"bots sitting down with 9", 1, 9, 77, 50},
        {"bots sitting down with 5, another wall", 1, 5, 5, 50},
        {"bots sitting down below the least silver", 1000, 400, 77, 50},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        CScopedFakeClock clock;
        CTableRig rig(c.nSeed, 2);
        rig.cfg.nMinSilver = c.nLeast;
        rig.host.nBotSilver = c.nBotSilver;
        rig.Build();
        for (int s : {1, 2}) rig.Seat(5000 + static_cast<DWORD>(s), s).model.m_bAimAtWin = TRUE;
        rig.PlayHands(c.nHands);
        int nRefused = 0;
        for (const CSentMessage& m : rig.host.sent)
            nRefused += m.dwCode == SRV_GN_SILVER_TOO_LOW && m.dwLink == kLinkBase + 1 ? 1 : 0;
        std::printf("%s: %d of %d hands played, %d refusals\n", c.name, rig.host.nHandsEnded, c.nHands,
                    nRefused);
        EXPECT_TRUE(rig.Clean());
        EXPECT_EQ(rig.host.nHandsEnded, c.nHands);
        EXPECT_EQ(nRefused, 0);
        // Every hand dealt each bot in with at least the least silver.
        for (const std::vector<BYTE>& res : rig.host.results)
            for (int s : {0, 3}) EXPECT_GE(WordOf(res, 32u + static_cast<size_t>(s)), c.nLeast) << s;
    }
}

// A player who leaves a running hand pays the others, but no seat's silver
// passes the largest a silver word holds: what a rich seat cannot take stays
// with the leaver, and the table keeps its silver to the unit.
TEST(ServerTable, ALeaversPaymentStopsAtARichSeatsLargestSilver) {
    CScopedFakeClock clock;
    CTableRig rig(77, 2);
    rig.cfg.nStartSilver = 1000000;
    rig.host.nBotSilver = 2147483000;
    rig.Build();
    // Players away from the keyboard: the hand waits on their clocks.
    for (int s : {1, 2}) {
        rig.Seat(5000 + static_cast<DWORD>(s), s).bSilent = TRUE;
        rig.table->Ready(s);
    }
    rig.Run();
    ASSERT_TRUE(rig.table->IsHandRunning());
    int64_t nOthers = 0;
    for (int s : {0, 2, 3}) nOthers += rig.table->GetSeatSilver(s);
    rig.table->Leave(1, FALSE);
    ASSERT_FALSE(rig.table->IsHandRunning());
    const CSentMessage* pAbort = nullptr;
    for (const CSentMessage& m : rig.host.sent)
        if (m.dwCode == SRV_GN_GAME_ABORT) pAbort = &m;
    ASSERT_NE(pAbort, nullptr);
    const int32_t nPaid = -WordOf(pAbort->body, 6);
    EXPECT_GT(nPaid, 0);
    int64_t nOthersAfter = 0;
    for (int s : {0, 2, 3}) {
        EXPECT_GE(rig.table->GetSeatSilver(s), 0) << s;
        nOthersAfter += rig.table->GetSeatSilver(s);
    }
    EXPECT_EQ(nOthersAfter - nOthers, nPaid);
    for (int s : {0, 3}) EXPECT_EQ(rig.table->GetSeatSilver(s), INT32_MAX) << s;
}

// Broke and rich seats over 200 hands: every result balances to the unit,
// no seat goes below 0 or past the largest silver, and the table holds at
// the end what it held at the start plus what came from the safe boxes.
TEST(ServerTable, TwoHundredHandsOfBrokeAndRichSeatsKeepTheTablesSilver) {
    CScopedFakeClock clock;
    CTableRig rig(77, 2);
    rig.cfg.nStartSilver = 300;
    rig.host.nBotSilver = 2147483000;
    rig.Build();
    for (int s : {1, 2}) rig.Seat(5000 + static_cast<DWORD>(s), s).model.m_bAimAtWin = TRUE;
    int64_t nStart = 0;
    for (int s = 0; s < 4; ++s) nStart += rig.table->GetSeatSilver(s);
    int64_t nFromBoxes = 0;
    int nRefused = 0;
    size_t nSeen = 0;
    for (int guard = 0; guard < 100000 && rig.host.nHandsEnded < 200; ++guard) {
        for (auto& p : rig.players)
            if (!p->model.IsInHand() && !rig.table->IsHandRunning() && p->outbox.empty() && !p->waiting &&
                !rig.table->IsSeatReady(p->model.GetSeat()))
                p->outbox.push_back(p->model.Ready());
        rig.Run();
        // A refused player takes 300 from its safe box, as the client offers.
        for (; nSeen < rig.host.sent.size(); ++nSeen) {
            const CSentMessage& m = rig.host.sent[nSeen];
            if (m.dwCode != SRV_GN_SILVER_TOO_LOW || m.dwLink != kLinkBase + 1) continue;
            ++nRefused;
            for (int s : {1, 2})
                if (rig.table->GetSeatSilver(s) == 0) {
                    rig.table->SetSeatSilver(s, 300);
                    nFromBoxes += 300;
                }
        }
    }
    ASSERT_TRUE(rig.Clean());
    ASSERT_EQ(rig.host.nHandsEnded, 200);
    int64_t nEnd = 0, nFees = 0, nBotTopUps = 0;
    int nCapped = 0;
    for (const std::vector<BYTE>& res : rig.host.results) {
        int64_t nSum = 0;
        for (int s = 0; s < 4; ++s) {
            const int64_t before = WordOf(res, 32u + static_cast<size_t>(s));
            const int64_t delta = WordOf(res, 48u + static_cast<size_t>(s));
            nSum += delta + WordOf(res, 56u + static_cast<size_t>(s));
            nFees += WordOf(res, 56u + static_cast<size_t>(s));
            EXPECT_GE(before + delta, 0);
            EXPECT_LE(before + delta, INT32_MAX);
            nCapped += before + delta == INT32_MAX ? 1 : 0;
        }
        EXPECT_EQ(nSum, 0);
    }
    for (const CSentMessage& m : rig.host.sent)
        if (m.dwCode == SRV_GN_SEAT_SILVER && m.dwLink == kLinkBase + 1) nBotTopUps += WordOf(m.body, 3);
    for (int s = 0; s < 4; ++s) nEnd += rig.table->GetSeatSilver(s);
    std::printf(
        "table silver: %lld at the start, %lld from safe boxes (%d refusals), %lld from bots' boxes, "
        "%lld in fees, %lld at the end; %d wins stopped at the largest silver\n",
        static_cast<long long>(nStart), static_cast<long long>(nFromBoxes), nRefused,
        static_cast<long long>(nBotTopUps), static_cast<long long>(nFees), static_cast<long long>(nEnd),
        nCapped);
    EXPECT_EQ(nEnd + nFees, nStart + nFromBoxes + nBotTopUps);
    EXPECT_GT(nRefused, 0) << "no seat went broke: the run shows nothing";
    EXPECT_GT(nCapped, 0) << "no win reached the largest silver: the run shows nothing";
}

}  // namespace

namespace {

// Who may sit where: a seat is taken once; a user sits once; nobody enters
// while a hand runs; bots fill the rest once enough players sit.
// Every won hand pays its winner: the win units add up to 0 whatever the
// seats' exponents, so the balance check never voids a hand's silver.
TEST(ServerTable, EveryWonHandPaysItsWinner) {
    CScopedFakeClock clock;
    CTableRig rig(77, 2);
    rig.cfg.nStartSilver = 100000000;
    rig.host.nBotSilver = 100000000;
    rig.Build();
    for (int s : {1, 2}) rig.Seat(5000 + static_cast<DWORD>(s), s).model.m_bAimAtWin = TRUE;
    const int nHands = 700;
    rig.PlayHands(nHands);
    ASSERT_TRUE(rig.Clean());
    int nWon = 0, nUnbalanced = 0, nVoided = 0, nNothing = 0;
    for (const std::vector<BYTE>& res : rig.host.results) {
        if (WordOf(res, 139) == 0) continue;
        ++nWon;
        int64_t nUnits = 0;
        bool bUnits = false, bSilver = false;
        for (size_t s = 0; s < 4; ++s) {
            nUnits += WordOf(res, 14 + s);
            bUnits = bUnits || WordOf(res, 14 + s) != 0;
            bSilver = bSilver || WordOf(res, 48 + s) != 0;
        }
        nUnbalanced += nUnits != 0 ? 1 : 0;
        nVoided += bUnits && !bSilver ? 1 : 0;
        nNothing += bUnits ? 0 : 1;
    }
    std::printf(
        "%d hands, %d won: %d with win units that do not add up to 0, %d with their silver voided, %d whose "
        "payment divides to nothing\n",
        nHands, nWon, nUnbalanced, nVoided, nNothing);
    EXPECT_EQ(nUnbalanced, 0);
    EXPECT_EQ(nVoided, 0);
    EXPECT_GT(nWon, nHands / 4) << "too few wins: the run shows nothing";
}

// The base a player's link last had named before each deal (by the result,
// or by a seat-silver notice after it) against the base the deal plays for:
// a line for each deal where they differ.
std::vector<std::string> DealsOfAnotherBase(const CTestHost& host, DWORD dwLink) {
    std::vector<std::string> out;
    int32_t nNamed = -1;
    int nDeal = 0;
    for (const CSentMessage& m : host.sent) {
        if (m.dwLink != dwLink) continue;
        if (m.dwCode == SRV_GN_ROUND_RESULT) nNamed = WordOf(m.body, 104);
        if (m.dwCode == SRV_GN_SEAT_SILVER) nNamed = WordOf(m.body, 5);
        if (m.dwCode != SRV_GN_ROUND_START) continue;
        ++nDeal;
        const int32_t nPlayed = WordOf(m.body, 9);
        if (nNamed >= 0 && nNamed != nPlayed)
            out.push_back("deal " + std::to_string(nDeal) + ": " + std::to_string(nNamed) + " named, " +
                          std::to_string(nPlayed) + " played");
    }
    return out;
}

// A seat that changes hands between hands can change the poorest seat, and
// so the next hand's base, after the result named it: the players left at
// the table are told the new base (a seat-silver notice of kind 0, which
// moves no silver) before the deal, and only when it is another.
TEST(ServerTable, ASeatThatChangesHandsBetweenHandsNamesTheNewBase) {
    enum Change { LEAVES, LINK_LOST, ENTERS };
    const struct {
        const char* what;
        uint32_t nSeed;
        int32_t nSeat1, nSeat2;  // the players' silver at seats 1 and 2 (0: no player)
        Change change;
        int32_t nNewcomer;  // an entering player's silver, at seat 3
        bool bNewBase;
    } kCases[] = {
        {"the poorest player leaves; a bot with 3,000 takes the seat", 77, 10000, 1000, LEAVES, 0, true},
        {"the poorest player's link is lost in the hand; a bot takes the seat after it", 77, 10000, 1000,
         LINK_LOST, 0, true},
        {"a player with 500 takes a bot's seat", 5, 10000, 0, ENTERS, 500, true},
        {"a richer player than the poorest leaves", 77, 1000, 10000, LEAVES, 0, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        CScopedFakeClock clock;
        CTableRig rig(c.nSeed, 3);
        rig.host.nBotSilver = 3000;
        rig.host.userSilver = {{5001, c.nSeat1}, {5002, c.nSeat2}, {5003, c.nNewcomer}};
        rig.Build();
        rig.Seat(5001, 1);
        if (c.nSeat2 > 0) rig.Seat(5002, 2);
        // One more hand for the players at the table, the server's clock
        // running for a seat it plays once the link was lost.
        auto playHand = [&](bool bStart) {
            const int nPlayed = rig.table->GetHandsPlayed();
            for (auto& p : rig.players)
                if (bStart && !p->bSilent) p->outbox.push_back(p->model.Ready());
            for (int i = 0; i < 1000 && rig.table->GetHandsPlayed() == nPlayed; ++i) {
                rig.Run();
                clock->AdvanceMs(1000);
                rig.table->Tick();
            }
            rig.Run();
        };
        rig.PlayHands(2);
        if (c.change == LINK_LOST) {
            rig.players.back()->bSilent = TRUE;
            rig.table->Ready(2);
            rig.players.front()->outbox.push_back(rig.players.front()->model.Ready());
            rig.Run();
            ASSERT_TRUE(rig.table->IsHandRunning());
            rig.table->Leave(2, TRUE);
            playHand(false);
        } else if (c.change == LEAVES) {
            rig.table->Leave(2, FALSE);
            rig.players.pop_back();
        } else {
            rig.Seat(5003, 3);
        }
        for (int n = 0; n < 4 && rig.table->GetHandsPlayed() < 4; ++n) playHand(true);
        EXPECT_TRUE(rig.Clean());
        EXPECT_EQ(rig.table->GetHandsPlayed(), 4);
        int nBaseOnly = 0;
        for (const CSentMessage& m : rig.host.sent)
            nBaseOnly +=
                m.dwCode == SRV_GN_SEAT_SILVER && m.dwLink == kLinkBase + 1 && WordOf(m.body, 2) == 0;
        EXPECT_EQ(nBaseOnly, c.bNewBase ? 1 : 0);
        EXPECT_EQ(DealsOfAnotherBase(rig.host, kLinkBase + 1), std::vector<std::string>{});
    }
}

TEST(ServerTable, SeatsAreTakenOnceAndBotsFillTheRest) {
    CScopedFakeClock clock;
    CTableRig rig(5, 2);
    rig.Build();
    CServerTable& t = *rig.table;
    EXPECT_EQ(t.Enter(5001, 0, 100), SRV_RC_ENTERED);
    t.AfterEnter();
    EXPECT_EQ(t.GetSeat(1).kind, CServerTable::SEAT_EMPTY);  // one player: two bots are not enough
    const struct {
        DWORD dwUser;
        int nSeat;
        DWORD dwResult;
    } kRefused[] = {
        {5002, 0, SRV_RC_ENTER_FAILED},  // the seat is the first player's
        {5001, 3, SRV_RC_ENTER_FAILED},  // the first player sits already
        {5002, 4, SRV_RC_ENTER_FAILED},  // no such seat
        {0, 2, SRV_RC_ENTER_FAILED},     // no user
    };
    for (const auto& c : kRefused)
        EXPECT_EQ(t.Enter(c.dwUser, c.nSeat, 101), c.dwResult) << c.dwUser << "@" << c.nSeat;
    EXPECT_EQ(t.Enter(5002, 2, 102), SRV_RC_ENTERED);
    t.AfterEnter();
    for (int s : {1, 3}) {
        EXPECT_EQ(t.GetSeat(s).kind, CServerTable::SEAT_BOT);
        EXPECT_EQ(t.GetSeat(s).dwUser, 900000u + static_cast<DWORD>(s));
    }
    // Both players ready: the hand starts, and nobody enters now.
    t.Ready(0);
    EXPECT_FALSE(t.IsHandRunning());
    t.Ready(2);
    EXPECT_TRUE(t.IsHandRunning());
    EXPECT_EQ(t.Enter(5003, 1, 103), SRV_RC_WAIT_RESULT);
    // A player who leaves mid-hand is played to its end, then the seat is free.
    t.Leave(2, TRUE);
    EXPECT_EQ(t.GetSeat(2).kind, CServerTable::SEAT_PLAYER);
    EXPECT_TRUE(t.GetSeat(2).bAway);
    EXPECT_EQ(rig.host.nCodes[SRV_GN_PLAYER_OFFLINE], 1);
    EXPECT_EQ(t.Enter(5002, 2, 104), SRV_RC_WAIT_RESULT);
}

// Requests the rules refuse get their refusal and change nothing; bodies too
// short for their code are reported malformed.
TEST(ServerTable, RefusedRequestsChangeNothing) {
    CScopedFakeClock clock;
    CTableRig rig(9, 3);
    rig.cfg.nFixedBanker = 1;
    rig.Build();
    CInProcessPlayer& p = rig.Seat(5001, 1);  // the banker: its turn first
    CInProcessPlayer& other = rig.Seat(5002, 2);
    (void)other;
    rig.table->Ready(1);
    rig.table->Ready(2);
    ASSERT_TRUE(rig.table->IsHandRunning());
    ASSERT_EQ(rig.table->GetPhase(), CServerTable::PHASE_TURN);
    CMyGameTable& rules = rig.table->Rules();
    std::vector<int> hand(32, -1);
    rules.ListSeatTiles(1, hand.data(), 32);
    int notHeld = 0;
    while (rules.GetTileOwner(notHeld) == 1) ++notHeld;
    const CPlayerModel& m = p.model;
    const struct {
        const char* pszName;
        int nSeat;
        CModelRequest req;
        DWORD dwResult;
    } kCases[] = {
        {"a discard of a tile not held", 1, m.Discard(notHeld), SRV_RC_DISCARD_REFUSED},
        {"a discard out of turn", 2, rig.players[1]->model.Discard(hand[0]), SRV_RC_DISCARD_REFUSED},
        {"a draw with fourteen tiles", 1, m.Draw(), SRV_RC_REQUEST_FAILED},
        {"a flower that is no flower", 1, m.Flower(notHeld), SRV_RC_NO_TILE},
        {"a peng with no discard", 1,
         m.ClaimBody(SRV_GR_PENG_TAKE, 2, hand[0], hand[1], hand[2], -1, 0, TRUE), SRV_RC_REQUEST_FAILED},
        {"a concealed gang of other tiles", 1,
         m.ClaimBody(SRV_GR_GANG_KIND2, 1, hand[0], hand[1], hand[2], hand[3], 0, TRUE),
         SRV_RC_REQUEST_FAILED},
        {"a gang naming another chair", 1,
         m.ClaimBody(SRV_GR_GANG_KIND3, 0, hand[0], hand[1], hand[2], hand[3], 0, TRUE),
         SRV_RC_REQUEST_FAILED},
        {"robbing a gang", 1, m.Hu(2, hand[0], 4), SRV_RC_REQUEST_FAILED},
    };
    std::vector<BYTE> before(MyTableState::SIZE), after(MyTableState::SIZE);
    rules.FillSnapshot(before.data(), MyTableState::SIZE, 1, FALSE);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        rig.host.out.clear();
        CReplyTo to{100 + static_cast<DWORD>(c.nSeat), ++rig.dwSeq, c.req.dwCode, TRUE};
        const CWireBody body(c.req.body.data(), static_cast<DWORD>(c.req.body.size()));
        EXPECT_EQ(rig.table->OnGameRequest(c.nSeat, c.req.dwCode, body, to), CServerTable::REQUEST_DONE);
        ASSERT_EQ(rig.host.out.size(), 1u);
        EXPECT_TRUE(rig.host.out[0].bReply);
        EXPECT_EQ(rig.host.out[0].dwCode, c.dwResult);
        rules.FillSnapshot(after.data(), MyTableState::SIZE, 1, FALSE);
        EXPECT_EQ(before, after);
    }
    // Too short for what its code reads: the link is to go, nothing is answered.
    for (DWORD code : {SRV_GR_DISCARD, SRV_GR_GANG, SRV_GR_HU, SRV_GR_PASS}) {
        rig.host.out.clear();
        const std::vector<BYTE> shortBody = m.Head(16);
        CReplyTo to{101, ++rig.dwSeq, code, TRUE};
        EXPECT_EQ(rig.table->OnGameRequest(1, code, CWireBody(shortBody.data(), 16), to),
                  CServerTable::REQUEST_MALFORMED);
        EXPECT_TRUE(rig.host.out.empty());
    }
    const std::vector<BYTE> lying = SrvMakeTableMessage(1, 5001, SRV_TM_AUTO_ON, nullptr, 0);
    std::vector<BYTE> body = lying;
    body[16] = 40;  // says 40 data bytes, has none
    CReplyTo to{101, ++rig.dwSeq, SRV_GR_TABLE_MESSAGE, FALSE};
    EXPECT_EQ(rig.table->OnGameRequest(1, SRV_GR_TABLE_MESSAGE, CWireBody(body.data(), 20), to),
              CServerTable::REQUEST_MALFORMED);
    EXPECT_EQ(rig.table->OnGameRequest(1, 229999, CWireBody(body.data(), 20), to),
              CServerTable::REQUEST_UNKNOWN);
    rules.FillSnapshot(after.data(), MyTableState::SIZE, 1, FALSE);
    EXPECT_EQ(before, after);
}

}  // namespace

namespace {

// Table messages go on only about the sender's own chair: auto-play to every
// player in the table-message form, the wild-tile messages in the server's
// own form (the code is the kind); anything else stays.
TEST(ServerTable, TableMessagesAreRelayedOnlyAboutTheSendersChair) {
    CScopedFakeClock clock;
    CTableRig rig(3, 2);
    rig.Build();
    rig.Seat(5001, 0);
    rig.Seat(5002, 1);
    const BYTE own[16] = {1, 0, 0, 0, 7, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0};  // chair 1, tile 7, place 2
    BYTE other[16];
    std::copy(own, own + 16, other);
    other[0] = 0;  // chair 0
    const struct {
        const char* pszName;
        DWORD dwKind;
        const BYTE* pData;
        DWORD dwRelayCode;  // 0: nothing goes out
        int nReceivers;
    } kCases[] = {
        {"auto-play on", SRV_TM_AUTO_ON, own, SRV_GN_TABLE_MESSAGE, 2},
        {"auto-play about another chair", SRV_TM_AUTO_ON, other, 0, 0},
        {"a wild tile the seat does not hold", SRV_TM_WILD_PENDING, own, 0, 0},
        {"a wild-tile decision about another chair", SRV_TM_WILD_DECISION, other, 0, 0},
        {"back at the table", SRV_TM_PRESENT, own, SRV_GN_TABLE_MESSAGE, 1},
        {"a kind the server does not relay", 19840342, own, 0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        rig.host.out.clear();
        const std::vector<BYTE> body = SrvMakeTableMessage(1, 5002, c.dwKind, c.pData, 16);
        CReplyTo to{101, ++rig.dwSeq, SRV_GR_TABLE_MESSAGE, TRUE};
        ASSERT_EQ(rig.table->OnGameRequest(1, SRV_GR_TABLE_MESSAGE,
                                           CWireBody(body.data(), static_cast<DWORD>(body.size())), to),
                  CServerTable::REQUEST_DONE);
        int nRelays = 0;
        for (const CSentMessage& m : rig.host.out) {
            if (m.bReply) {
                EXPECT_EQ(m.dwCode, SRV_RC_OK);  // answered, without a body
                EXPECT_TRUE(m.body.empty());
                continue;
            }
            ++nRelays;
            EXPECT_EQ(m.dwCode, c.dwRelayCode);
            if (m.dwCode == SRV_GN_TABLE_MESSAGE) {
                EXPECT_EQ(WordOf(m.body, 1), 5002);  // the sender as the server knows it
                EXPECT_EQ(static_cast<DWORD>(WordOf(m.body, 2)),
                          c.dwKind == SRV_TM_PRESENT ? SRV_TM_BACK : c.dwKind);
                EXPECT_EQ(WordOf(m.body, 5), 1);  // its chair
            } else {
                EXPECT_EQ(m.body, std::vector<BYTE>(c.pData, c.pData + 16));
            }
        }
        EXPECT_EQ(nRelays, c.nReceivers);
    }
}

}  // namespace
