// Self-play: four seats with simple automatic decisions play a thousand
// hands from seeded walls. After every step every tile is in exactly one
// place and every hand's kind counts match its tiles; after every hand the
// payments are those of the rules, worked out here from the table's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "platform/base/Clock.h"
#include "rules/MyGameTable.h"
#include "testsupport/MJHands.h"

namespace {

constexpr int kHands = 1000;
constexpr int kMaxSteps = 2000;

struct Stats {
    int hands = 0, drawn = 0, selfDrawn = 0, discardWins = 0, pengs = 0, gangs = 0, selfGangs = 0,
        flowers = 0, capped = 0;
};

// Plays whole hands on one table that lives through the run, so the banker chosen after a hand is
// set on the table the next hand uses. PlayHand deals; Turn and Claims then call each other until
// one answers true, and Settle compares the table's payments with ExpectedUnits.
class SelfPlay {
public:
    explicit SelfPlay(CFakeClock& c) : clock(c) {}

    CFakeClock& clock;
    CMyGameTable t;
    Stats stats;
    int step = 0;

    // ---- the checks ----

    void CheckTiles() {
        ASSERT_EQ(t.m_arrWall.size(), 136u);
        std::array<int, 136> seen{};
        int counts[4][MJ_KIND_SLOTS] = {};
        for (const MJWallRecord& r : t.m_arrWall) {
            ASSERT_GE(r.nTile, 0);
            ASSERT_LT(r.nTile, 136);
            seen[static_cast<size_t>(r.nTile)] += 1;
            if (r.nState == CMJTable::TS_HAND) {
                ASSERT_GE(r.nOwner, 0);
                ASSERT_LT(r.nOwner, 4);
                counts[r.nOwner][t.GetKind(r.nTile)] += 1;
            }
        }
        for (int id = 0; id < 136; ++id) ASSERT_EQ(seen[static_cast<size_t>(id)], 1) << "tile " << id;
        for (int s = 0; s < 4; ++s)
            for (int k = 0; k < MJ_KIND_SLOTS; ++k)
                ASSERT_EQ(t.m_nKindCount[s][k], counts[s][k])
                    << "seat " << s << " kind " << k << " step " << step;
        // Every tile out of the wall and the hands is in one meld, one
        // flower list or one discard list, as its state says.
        std::array<int, 136> placed{};
        const std::vector<MJMeldRecord>* lists[5] = {t.m_arrPeng, t.m_arrChi, t.m_arrExposedGang,
                                                     t.m_arrConcealedGang, t.m_arrAddedGang};
        for (const std::vector<MJMeldRecord>* list : lists)
            for (int s = 0; s < 4; ++s)
                for (const MJMeldRecord& m : list[s])
                    for (int i = 0; i < 4; ++i)
                        if (m.nTiles[i] >= 0) {
                            const int state = t.GetTileState(m.nTiles[i]);
                            ASSERT_TRUE(state == 10 || state == 30 || state == 12 || state == 32 ||
                                        state == 14 || state == 34)
                                << "meld tile " << m.nTiles[i] << " state " << state;
                            placed[static_cast<size_t>(m.nTiles[i])] += 1;
                        }
        // An added gang keeps its peng: those three tiles are listed twice.
        for (int s = 0; s < 4; ++s)
            for (const MJMeldRecord& g : t.m_arrAddedGang[s])
                for (const MJMeldRecord& p : t.m_arrPeng[s])
                    if (SameSet(p.nTiles, 3, g.nTiles, 3))
                        for (int i = 0; i < 3; ++i) placed[static_cast<size_t>(p.nTiles[i])] -= 1;
        for (int s = 0; s < 4; ++s) {
            for (int id : t.m_arrFlowers[s]) {
                ASSERT_EQ(t.GetTileState(id), CMJTable::TS_FLOWER);
                placed[static_cast<size_t>(id)] += 1;
            }
            for (int id : t.m_arrDiscards[s]) {
                const int state = t.GetTileState(id);
                ASSERT_TRUE(state == -1 || state == 16) << "discard " << id << " state " << state;
                if (state == -1) placed[static_cast<size_t>(id)] += 1;
            }
        }
        for (const MJWallRecord& r : t.m_arrWall) {
            // A tile in the wall or a hand must be in no list and any other tile in exactly one,
            // so both a lost tile and one listed twice are found.
            const int expected = (r.nState == CMJTable::TS_WALL || r.nState == CMJTable::TS_HAND) ? 0 : 1;
            ASSERT_EQ(placed[static_cast<size_t>(r.nTile)], expected)
                << "tile " << r.nTile << " state " << r.nState;
        }
    }

    // ---- the reference of the payments ----

    struct Snapshot {
        DWORD outcome;
        int from, first, n;
        int winScore[4], flowerExp[4], concealed[4], added[4], exposed[4];
        int rows[4][MY_HU_ROW];
        huDetails hu[4];
    };

    // Must be called before FillResult, because settling changes the table: the winner's row, for
    // one, is cleared.
    Snapshot Take() {
        Snapshot s;
        s.outcome = t.m_dwRoundOutcome;
        s.from = t.m_nWinFrom;
        s.first = t.m_nFirstWinner;
        s.n = t.m_nWinnerCount;
        for (int i = 0; i < 4; ++i) {
            s.winScore[i] = t.m_nWinScore[i];
            s.flowerExp[i] = t.m_nFlowerExp[i];
            s.concealed[i] = static_cast<int>(t.m_arrConcealedGang[i].size());
            s.added[i] = static_cast<int>(t.m_arrAddedGang[i].size());
            s.exposed[i] = static_cast<int>(t.m_arrExposedGang[i].size());
            std::memcpy(s.rows[i], t.m_nHuValues[i], sizeof s.rows[i]);
            s.hu[i] = t.m_HuDetails[i];
        }
        return s;
    }

    // The fan of a win as the rules give it (it also adjusts the row).
    static int64_t Fan(int* b, huDetails& hu) {
        // Entry 3 replaces entry 1, so entry 1 is removed from row and record alike; left in, the
        // self-drawn win would be valued twice.
        if (b[1] > 0 && b[3] > 0) {
            b[1] = 0;
            hu.SetWord(4 + 1, 0);
        }
        // The halving touches the row and not the record, and comes before the test below: 8 and 4
        // become 4 and 2, and then entry 11 drops out because entry 6 is still above 0.
        if (b[8] > 0 || b[7] > 0) {
            b[6] /= 2;
            b[11] /= 2;
        }
        if (b[6] > 0 && b[11] > 0) b[11] = 0;
        int64_t a = 1, c = 1;
        // Word 15 holds a value above 0 just as a mark: instead of multiplying by it, the running
        // product is halved. Values 2, 2, 16 and the mark give 64 / 2 = 32. Values of 0 are
        // skipped, since one of them would wipe out the product.
        for (int k = 0; k < 32; ++k) {
            const int x = hu.Word(4 + k);
            if (x > 0) a = k == 15 ? a / 2 : a * x;
        }
        for (int k = 0; k < MY_HU_ROW; ++k)
            if (b[k] > 0) c = k == 15 ? c / 2 : c * b[k];
        return std::max(a, c);
    }

    // Works out the units from a snapshot without asking the table. The snapshot is passed by
    // value because Fan rewrites rows and records as it goes.
    static std::array<int, 4> ExpectedUnits(Snapshot s) {
        std::array<int, 4> u{};
        if ((s.outcome & 2) || s.n == 0) return u;
        const int nWinner = s.first, L = s.from;
        int gexp[4];
        for (int i = 0; i < 4; ++i) gexp[i] = 2 * s.concealed[i] + s.added[i] + s.exposed[i];
        // The fan is shifted by the sum of four exponents; 128 bits leave room for payments far
        // beyond the 32-bit units, and the check after the division tells when a result no longer
        // fits.
        __int128 acc[4] = {};
        const int64_t f0 = Fan(s.rows[nWinner], s.hu[nWinner]);
        auto pay = [](int64_t fan, int e) { return static_cast<__int128>(fan) << e; };
        if ((s.outcome & OUTCOME_SELF_DRAWN) && !(s.outcome & OUTCOME_OTHER_TEAM)) {
            // The loop includes the winner, whose own payment is added and taken off again, so it
            // needs no exception.
            for (int i = 0; i < 4; ++i) {
                const __int128 p = pay(f0, s.flowerExp[nWinner] + s.flowerExp[i] + gexp[nWinner] + gexp[i]);
                acc[nWinner] += p;
                acc[i] -= p;
            }
        } else {
            for (int i = 0; i < 4; ++i) {
                if (s.winScore[i] <= 0) continue;
                const __int128 p =
                    pay(Fan(s.rows[i], s.hu[i]), s.flowerExp[L] + s.flowerExp[i] + gexp[L] + gexp[i]);
                acc[i] += p;
                acc[L] -= p;
            }
        }
        for (int i = 0; i < 4; ++i) {
            const __int128 v = acc[i] / 8;
            EXPECT_TRUE(v < INT32_MAX && v > INT32_MIN) << "a self-play payment overflowed";
            u[static_cast<size_t>(i)] = static_cast<int>(v);
        }
        if (s.outcome & 4) {
            // q is a whole number and is used just when the payer's loss per winner is above 1024,
            // which makes it at least 1. A loss of 5000 with two winners gives 5000 / 2048 = 2; a
            // loss of 2048 is left alone.
            const int q = u[static_cast<size_t>(L)] / (-1024 * s.n);
            if (u[static_cast<size_t>(L)] / s.n + 1024 < 0)
                for (int& x : u) x /= q;
        } else if (s.outcome & OUTCOME_SELF_DRAWN) {
            bool capped = false;
            for (int i = 0; i < 4; ++i)
                if (i != nWinner && std::abs(u[static_cast<size_t>(i)]) > 1024) {
                    u[static_cast<size_t>(i)] = -1024;
                    capped = true;
                }
            // The winner's units are rebuilt from the losers once a cap has cut one of them, or
            // the four would no longer add up to 0.
            if (capped) {
                u[static_cast<size_t>(nWinner)] = 0;
                for (int i = 0; i < 4; ++i)
                    if (i != nWinner) u[static_cast<size_t>(nWinner)] += std::abs(u[static_cast<size_t>(i)]);
            }
        } else if (std::abs(u[static_cast<size_t>(L)]) > 1024) {
            // Setting both sides outright works for one winner. Claims stops at the first hu that
            // succeeds, so self-play has no second one here.
            u[static_cast<size_t>(L)] = -1024;
            u[static_cast<size_t>(nWinner)] = 1024;
        }
        return u;
    }

    // p adds up what three payers give together, hence the 3s and the last division. Two concealed
    // gangs: 12, then 12 + 36 = 48, which is 16 each. With one exposed gang after that, 48 + 48 =
    // 96, which is 32 each.
    static int GangPay(int concealed, int others) {
        int p = 0;
        for (int i = 0; i < concealed; ++i) p += 3 * (p >= 1 ? p : 4);
        for (int i = 0; i < others; ++i) p += 3 * std::max(p / 3, 2);
        return p > 0 ? p / 3 : 0;
    }

    void Settle() {
        const Snapshot s = Take();
        const std::array<int, 4> expected = ExpectedUnits(s);
        MyRoundResult r;
        ASSERT_EQ(t.FillResult(r.bytes, sizeof r.bytes), 1);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(MJ_GetWord(r.bytes, 4 * static_cast<size_t>(MJResultHeader::W_WIN_UNITS + i)),
                      expected[static_cast<size_t>(i)])
                << "seat " << i << " hand " << stats.hands << " outcome " << std::hex << s.outcome;
            // Byte 2592 is word 648, four bytes to a word, where MyPaymentTest reads the gang
            // payments as well.
            EXPECT_EQ(MJ_GetWord(r.bytes, 2592 + 4 * static_cast<size_t>(i)),
                      GangPay(s.concealed[i], s.added[i] + s.exposed[i]));
        }
        for (int x : expected)
            if (x == -1024) stats.capped += 1;
        int32_t w[MJResultHeader::WORDS];
        MJ_LoadWords(r.bytes, w, MJResultHeader::WORDS);
        t.m_nBanker = t.NextBanker(w, MJResultHeader::WORDS);
    }

    // ---- the seats' decisions ----

    std::vector<int32_t> Rec(int c, int d, int tile) {
        // Words 3, 4 and 5 normally name the acting seat, the seat the tile comes from and the
        // tile. The rest starts at -1, so an unused tile slot does not look like tile 0; the first
        // three words and the gang kind are set to 0.
        std::vector<int32_t> r(90, -1);
        r[0] = r[1] = r[2] = 0;
        r[3] = c;
        r[4] = d;
        r[5] = tile;
        r[CMJTable::CR_GANG_KIND] = 0;
        return r;
    }
    // Reads the tile ids from the wall records, because claims and gangs name tiles while
    // m_nKindCount knows just how many there are.
    std::vector<int> Held(int seat, int kind) {
        std::vector<int> out;
        for (const MJWallRecord& r : t.m_arrWall)
            if (r.nState == CMJTable::TS_HAND && r.nOwner == seat && t.GetKind(r.nTile) == kind)
                out.push_back(r.nTile);
        return out;
    }

    bool Win(int seat, int from, int tile, int way) {
        std::vector<int32_t> r = Rec(seat, from, tile);
        r[6] = way;
        r[CMJTable::CR_ROBBED] = 0;
        // A refused win returns before the outcome, the status and the counters are set, and the
        // caller goes on with the turn or the next claimant.
        if (t.ExecWin(r.data(), static_cast<int>(r.size())) <= 0) return false;
        t.SetWinOutcome();
        t.AddStatus(STATUS_SETTLED);
        if (way == 2)
            stats.selfDrawn += 1;
        else
            stats.discardWins += 1;
        return true;
    }

    // Lays aside a red dragon or pizi tile, or takes a gang; answers the
    // replacement tile, -1 when nothing was done, -2 when the wall ran out,
    // -3 after a self gang (the seat discards next).
    int FlowerOrGang(int seat) {
        // Kind 0 stands for no pizi tile and is skipped. Tiles are laid aside one at a time, since
        // the replacement has to be looked at before the next decision.
        for (int kind : {35, t.m_nPiziTile >= 0 ? t.GetKind(t.m_nPiziTile) : 0}) {
            if (kind <= 0) continue;
            const std::vector<int> h = Held(seat, kind);
            if (h.empty()) continue;
            // Here word 4 carries the tile laid aside, not a seat, and word 5 stays 0.
            std::vector<int32_t> r = Rec(seat, h[0], 0);
            if (!t.ValidateFlower(r.data(), static_cast<int>(r.size()))) continue;
            t.ExecFlower(r.data(), static_cast<int>(r.size()));
            stats.flowers += 1;
            return Replacement(seat);
        }
        for (int k = 1; k < MJ_KIND_SLOTS; ++k) {
            const std::vector<int> h = Held(seat, k);
            if (h.size() == 4) {
                std::vector<int32_t> r = Rec(seat, seat, h[3]);
                r[6] = h[0], r[7] = h[1], r[8] = h[2];
                if (t.ValidateConcealedGang(r.data(), static_cast<int>(r.size()))) {
                    t.ExecConcealedGang(r.data(), static_cast<int>(r.size()));
                    stats.gangs += 1;
                    return Replacement(seat);
                }
            }
            if (h.size() == 1)
                for (const MJMeldRecord& p : t.m_arrPeng[seat]) {
                    // A peng may hold one wild tile, as Claims builds it, so one of the first two
                    // tiles being of kind k is enough to know the peng. Looking at the first alone
                    // could miss it.
                    if (t.GetKind(p.nTiles[0]) != k && t.GetKind(p.nTiles[1]) != k) continue;
                    std::vector<int32_t> r = Rec(seat, seat, h[0]);
                    r[6] = p.nTiles[0], r[7] = p.nTiles[1], r[8] = p.nTiles[2];
                    r[CMJTable::CR_GANG_KIND] = CMJTable::GANG_ADDED;
                    if (t.ValidateAddedGang(r.data(), static_cast<int>(r.size()))) {
                        t.ExecAddedGang(r.data(), static_cast<int>(r.size()));
                        stats.gangs += 1;
                        return Replacement(seat);
                    }
                }
            if (h.size() == 3) {
                std::vector<int32_t> r = Rec(seat, seat, h[2]);
                r[6] = h[0], r[7] = h[1];
                if (t.ValidateSelfGang(r.data(), static_cast<int>(r.size()))) {
                    // Three tiles make the meld, as a peng: no replacement.
                    t.ExecSelfGang(r.data(), static_cast<int>(r.size()));
                    stats.selfGangs += 1;
                    return -3;
                }
            }
        }
        return -1;
    }
    int Replacement(int seat) {
        const int tile = t.DrawFromFarEnd(seat);
        return tile < 0 ? -2 : tile;
    }

    // One turn of the active seat, which holds its drawn tile (or has just
    // claimed). Answers true when the hand is over.
    bool Turn(int seat, int drawn) {
        // Runs again after a replacement tile, since that tile may win or be a flower or gang tile
        // too. It is skipped after a peng, where drawn is -1, and left after a self gang with -3;
        // both lead straight to the discard.
        while (drawn >= 0) {
            huDetails hu;
            if ((t.TestWin(seat, drawn, &hu, MJ_WIN_SELF_DRAWN) & MJ_CLAIM_HU) &&
                Win(seat, seat, drawn, MJ_WIN_SELF_DRAWN))
                return true;
            drawn = FlowerOrGang(seat);
            ++step;
            CheckTiles();
            if (drawn == -2) return DrawnRound();
        }
        std::vector<int32_t> r = Rec(seat, seat, 0);
        t.MakeAutoDiscard(r.data(), static_cast<int>(r.size()));
        const int tile = r[26];
        const int tiles[1] = {tile};
        // A refused discard is reported and the hand ended with true; going on would open claims
        // for a tile that was not laid down.
        if (t.Discard(seat, tiles, 1) != 1) {
            ADD_FAILURE() << "seat " << seat << " could not discard " << tile;
            return true;
        }
        t.EnterClaimPhase();
        ++step;
        CheckTiles();
        return Claims(seat, tile);
    }

    bool Claims(int from, int tile) {
        // Every hu offered, in turn order; then gang, then peng.
        for (int s = t.NextSeat(from), i = 0; i < 3; s = t.NextSeat(s), ++i)
            if ((t.m_dwClaimOptions[s] & MJ_CLAIM_HU) && Win(s, from, tile, MJ_WIN_DISCARD)) return true;
        // Goes through the other seats once, trying a gang and then a peng for the seat in turn. A
        // claim is carried out when the Validate call accepts it and the matching MustWait call
        // does not hold it back for another seat.
        for (int s = t.NextSeat(from), i = 0; i < 3; s = t.NextSeat(s), ++i) {
            const std::vector<int> h = Held(s, t.GetKind(tile));
            if ((t.m_dwClaimOptions[s] & MJ_CLAIM_GANG) && h.size() >= 3) {
                std::vector<int32_t> r = Rec(s, from, tile);
                r[6] = h[0], r[7] = h[1], r[8] = h[2];
                r[CMJTable::CR_GANG_KIND] = CMJTable::GANG_EXPOSED;
                if (t.ValidateExposedGang(r.data(), static_cast<int>(r.size())) &&
                    !t.MustWaitForRobbers(r.data(), static_cast<int>(r.size()))) {
                    t.ExecExposedGang(r.data(), static_cast<int>(r.size()));
                    stats.gangs += 1;
                    ++step;
                    CheckTiles();
                    const int drawn = Replacement(s);
                    if (drawn == -2) return DrawnRound();
                    return Turn(s, drawn);
                }
            }
            if (t.m_dwClaimOptions[s] & (MJ_CLAIM_PENG | MJ_CLAIM_PENG_WILD)) {
                std::vector<int32_t> r = Rec(s, from, tile);
                const std::vector<int> wild = Held(s, t.GetKind(t.m_nWildTile));
                // Two natural tiles are used when the seat has them, so a wild tile is spent on a
                // peng just when a single tile of the kind is held.
                if (h.size() >= 2) {
                    r[6] = h[0], r[7] = h[1];
                } else if (!h.empty() && !wild.empty()) {
                    r[6] = h[0], r[7] = wild[0];
                } else {
                    continue;
                }
                if (t.ValidatePeng(r.data(), static_cast<int>(r.size())) &&
                    !t.MustWaitForWin(r.data(), static_cast<int>(r.size()))) {
                    t.ExecPeng(r.data(), static_cast<int>(r.size()));
                    stats.pengs += 1;
                    ++step;
                    CheckTiles();
                    return Turn(s, -1);
                }
            }
        }
        // Nobody claims: the next seat draws.
        const int next = t.NextSeat(from);
        t.SetActiveSeat(next);
        t.EnterTurnPhase();
        // Draw answers a place in the wall, not a tile, so GetWallTile has to turn it into the
        // tile id that Turn expects. A negative place means there was nothing to draw.
        const int pos = t.Draw(next);
        ++step;
        CheckTiles();
        if (pos < 0) return DrawnRound();
        return Turn(next, t.GetWallTile(pos));
    }

    bool DrawnRound() {
        t.m_nWinnerCount = 0;
        t.SetDrawOutcome();
        stats.drawn += 1;
        return true;
    }

    void PlayHand(int hand) {
        // The clock follows from the hand's number, so a failing hand meets the same time again on
        // the next run.
        clock.SetUnixSeconds(1700000000 + 7 * static_cast<int64_t>(hand));
        t.Reset(FALSE);
        t.m_nRoundNo = hand + 1;
        t.RollDice();
        ASSERT_EQ(t.ChooseBanker(), 1);
        t.AfterChooseBanker();
        ASSERT_EQ(t.CheckWall(), 1);
        ASSERT_GE(t.m_nPiziTile, 0);
        t.BeginPlay();
        t.SetActiveSeat(t.m_nBanker);
        t.EnterTurnPhase();
        step = 0;
        CheckTiles();
        // A failed ASSERT in CheckTiles ends that function alone; without this test the hand would
        // be played on a broken deal.
        if (::testing::Test::HasFatalFailure()) return;
        // The banker holds 14 and plays first with its last dealt tile.
        const int first = t.FirstSeatTile(t.m_nBanker);
        Turn(t.m_nBanker, first);
        ASSERT_LT(step, kMaxSteps);
        Settle();
        stats.hands += 1;
    }
};

TEST(MySelfPlay, ThousandHandsKeepEveryTileAndPayByTheRules) {
    mjtest::DefaultRulesGuard guard;
    CScopedFakeClock clock;
    SelfPlay play(clock.Clock());
    for (int hand = 0; hand < kHands; ++hand) {
        play.PlayHand(hand);
        // HasFailure also sees failed EXPECTs, such as those on the payments. Stopping at the
        // first bad hand matters because the next one starts from the same table and its banker.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "stopped at hand " << hand;
            break;
        }
    }
    const Stats& s = play.stats;
    EXPECT_EQ(s.hands, kHands);
    // The hands really were played out: wins of both kinds, draws and melds.
    EXPECT_GT(s.selfDrawn, 0);
    EXPECT_GT(s.discardWins, 0);
    EXPECT_GT(s.drawn, 0);
    EXPECT_GT(s.pengs, 0);
    EXPECT_GT(s.gangs + s.selfGangs, 0);
    EXPECT_GT(s.flowers, 0);
    std::printf(
        "self-play: %d hands, %d self-drawn, %d on a discard, %d drawn; %d pengs, %d gangs, %d self gangs, "
        "%d flowers, %d capped losses\n",
        s.hands, s.selfDrawn, s.discardWins, s.drawn, s.pengs, s.gangs, s.selfGangs, s.flowers, s.capped);
}

}  // namespace
