// Claims as players send them: any seat, any tile, any record, in any order,
// on a wall ordered by the input. Only what the table validates is executed;
// whatever comes in, every hand's kind counts must equal the tiles it holds
// and no tile may lie in two places.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "rules/MJTable.h"

namespace {

// Bytes are taken from the front, and once none are left each read gives 0. A record or wall begun
// near the end of the input is therefore still completed, with zeros, and n never drops below 0.
struct Input {
    const uint8_t* p;
    size_t n;
    int Byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    // A tile id, a seat or -1, with a few values out of range.
    int Word() {
        // Byte 255 is -1 and the rest are shifted down by 8: 8 gives tile 0, 143 gives tile 135, 0
        // gives -8 and 254 gives 246, so both ends of the valid range are overstepped.
        const int b = Byte();
        return b == 255 ? -1 : b - 8;
    }
};

// The red dragon counts as a flower, so that flowers are laid out too.
int RedDragonFlower(int kind, int, int, DWORD) {
    return kind == 35 ? 1 : 0;
}
MJ_TileRuleCallbacks Rules() {
    // Starting from the defaults leaves every other callback filled, as only the flower test is
    // replaced.
    MJ_TileRuleCallbacks cb = MJ_DefaultTileRuleCallbacks();
    cb.pfnFlowerKind = &RedDragonFlower;
    return cb;
}

class CFuzzTable : public CMJTable {
public:
    explicit CFuzzTable(DWORD options) : CMJTable(1, 0, 1, 4, options, 0, 0, MJTableRules(), Rules()) {}
    std::vector<int> m_order;
    // The wall comes from m_order instead of chance, so an input replays the same deal. m_order
    // must be a permutation of 0 to 135 before the table shuffles, because Check aborts on a
    // repeated tile.
    int ShuffleWall() override { return BuildWall(m_order.data(), static_cast<int>(m_order.size())); }
    // Any hand that wins is worth something, so that wins are taken.
    int ScoreItems(int seat, int tile, huDetails* hu, int ways) override {
        // The base call still does its work on the hu record; only its result is dropped in favour
        // of 1.
        CMJTable::ScoreItems(seat, tile, hu, ways);
        return 1;
    }
};

// Recounts the hands from the wall records and compares them with the counts the table keeps as it
// goes. places adds up where each tile lies, over hands, discards, flowers and melds; a total of 2
// aborts, while 0 is allowed, as for a tile still in the wall.
void Check(CMJTable& t) {
    int held[CMJTable::MAX_SEATS][MJ_KIND_SLOTS] = {};
    std::vector<int> records(136, 0), places(136, 0);
    for (const MJWallRecord& r : t.m_arrWall) {
        // The range tests must come first, since the id is then used as an index.
        if (r.nTile < 0 || r.nTile >= 136 || ++records[static_cast<size_t>(r.nTile)] > 1) abort();
        if (r.nState == 1) {
            if (r.nOwner < 0 || r.nOwner >= CMJTable::MAX_SEATS) abort();
            // The kind is built from the record's own suit and value, so a record that disagrees
            // with the table's count shows up in the comparison below.
            held[r.nOwner][r.nSuit * t.m_nKindBase + r.nValue] += 1;
            places[static_cast<size_t>(r.nTile)] += 1;
        }
    }
    for (int s = 0; s < CMJTable::MAX_SEATS; ++s)
        for (int k = 0; k < MJ_KIND_SLOTS; ++k)
            if (held[s][k] != t.m_nKindCount[s][k]) abort();
    for (int s = 0; s < CMJTable::MJ_SEATS; ++s) {
        // A discard still marked as held was already counted above, so it would reach 2 here as
        // well as fail the state test.
        for (int tile : t.m_arrDiscards[s])
            if (t.GetTileState(tile) != -1 || ++places[static_cast<size_t>(tile)] > 1) abort();
        for (int tile : t.m_arrFlowers[s])
            if (t.GetTileState(tile) != 16 || ++places[static_cast<size_t>(tile)] > 1) abort();
        // Melds have no state test, only the one-place rule. Negative entries are skipped as
        // holding no tile.
        for (const auto* list :
             {&t.m_arrPeng[s], &t.m_arrChi[s], &t.m_arrExposedGang[s], &t.m_arrConcealedGang[s]})
            for (const MJMeldRecord& m : *list)
                for (int tile : m.nTiles)
                    if (tile >= 0 && ++places[static_cast<size_t>(tile)] > 1) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    // Wild tiles, robbing, several winners, wild-discard runs as the input says.
    const DWORD options = (static_cast<DWORD>(in.Byte()) & (MJ_RULE_WILD | MJ_RULE_WILD_NEXT)) |
                          (static_cast<DWORD>(in.Byte() & 0x7) << 12) | MJ_RULE_WILD_RUNS;
    CFuzzTable t(options);
    t.m_order.resize(136);
    // Bit 0 chooses between a stacked and a shuffled wall; the other seven bits give the number of
    // swaps, 0 to 127, that disturb a stacked one.
    const int wall = in.Byte();
    if (wall & 1) {
        // A stacked wall: the four copies of each kind side by side, so that
        // the deal hands out fours, pengs and gangs.
        for (int i = 0; i < 136; ++i)
            t.m_order[static_cast<size_t>(i)] =
                i < 108 ? (i % 4) * 9 + (i / 4) % 9 + 36 * (i / 36) : 108 + (i - 108) % 4 * 7 + (i - 108) / 4;
        // Swaps keep the wall a permutation, whatever the bytes are. With the input used up, both
        // indices are 0 and nothing moves.
        for (int i = 0; i < (wall >> 1); ++i)
            std::swap(t.m_order[static_cast<size_t>(in.Byte()) % 136],
                      t.m_order[static_cast<size_t>(in.Byte()) % 136]);
    } else {
        for (int i = 0; i < 136; ++i) t.m_order[static_cast<size_t>(i)] = i;
        // A shuffle from the top down: place i swaps with one of 0 to i. At most 136 choices are
        // needed, so one byte reaches them all.
        for (int i = 135; i > 0; --i)
            std::swap(t.m_order[static_cast<size_t>(i)], t.m_order[static_cast<size_t>(in.Byte() % (i + 1))]);
    }
    t.m_nRoundNo = 2;
    t.m_nBanker = in.Byte() % 4;
    t.m_nDice[0] = in.Byte() % 6 + 1;
    t.m_nDice[1] = in.Byte() % 6 + 1;
    t.ChooseBanker();
    t.AfterChooseBanker();
    t.BeginPlay();
    t.ActivateBanker();
    // Checked once before any step, so that a fault in the deal is not blamed on a claim.
    Check(t);

    // Seat 4 stands for no discarder yet; lastDiscard answers -1 for it.
    int steps = 0, lastDiscarder = 4;
    // Each step takes at least the mode byte, so the loop ends with the input or after 400 steps.
    while (in.n > 0 && steps++ < 400) {
        const int mode = in.Byte();
        // The operation and the raw bit share one byte. Each half of the byte's range is longer
        // than 12, so every operation occurs with raw and with built records.
        const int op = mode % 12;
        int32_t r[CMJTable::CR_WORDS];
        for (int32_t& w : r) w = -1;
        if (mode & 0x80) {
            // A raw record: anything at all.
            for (int32_t& w : r) w = in.Word();
        } else {
            // A record built from the table, as a client would send it, so
            // that claims are valid often enough to be executed.
            const int seat = in.Byte() % 5;
            const int o = in.Byte();
            // Three quarters of the byte values name the last discarder, as a real claim would.
            // 255 names the claimant itself, and the rest give 0 to 4, where 4 is no playing seat.
            const int other = o < 192 ? lastDiscarder : (o == 255 ? seat : o % 5);
            int hand[64];
            const int n = t.ListSeatTiles(seat, hand, 64);
            // An empty hand gives -1 and takes no byte, which also avoids a remainder by zero.
            auto held = [&]() { return n > 0 ? hand[in.Byte() % n] : -1; };
            auto lastDiscard = [&](int s) {
                return s < 4 && !t.m_arrDiscards[s].empty() ? t.m_arrDiscards[s].back() : -1;
            };
            r[CMJTable::CR_SEAT] = seat;
            r[CMJTable::CR_OTHER] = other;
            const int tile = (in.Byte() & 1) ? lastDiscard(other) : held();
            r[CMJTable::CR_TILE] = tile;
            // Own tiles mostly of the claimed kind or its neighbours.
            int used[3] = {-1, -1, -1};
            for (int i = 0; i < 3; ++i) {
                const int pick = in.Byte();
                // Five picks in eight ask for the same kind, as peng and gang need. The others
                // shift by -2 to 2 for chi: pick 14 has 14 % 8 = 6, so delta is 14 % 5 - 2 = 2.
                const int delta = pick % 8 < 5 ? 0 : pick % 5 - 2;
                int found = -1;
                for (int j = 0; j < n && found < 0; ++j)
                    if (tile >= 0 && t.GetKind(hand[j]) == t.GetKind(tile) + delta && hand[j] != tile &&
                        hand[j] != used[0] && hand[j] != used[1])
                        found = hand[j];
                // The fallback may repeat a tile or return the claimed one, so records with
                // duplicates are sent too.
                used[i] = pick >= 0xf0 || found < 0 ? held() : found;
                r[CMJTable::CR_OWN + i] = used[i];
            }
            r[CMJTable::CR_GANG_KIND] = in.Byte() % 3;
            // The tiles of a laid-out peng are no longer in the hand, so the picks above could not
            // name them; they are copied from one of the seat's own melds.
            if (op == 7 && seat < 4 && !t.m_arrPeng[seat].empty()) {
                const MJMeldRecord& m =
                    t.m_arrPeng[seat][static_cast<size_t>(in.Byte()) % t.m_arrPeng[seat].size()];
                for (int i = 0; i < 3; ++i) r[CMJTable::CR_OWN + i] = m.nTiles[i];
            }
            // For a flower this word carries the tile to replace, not a seat; case 8 passes it on.
            if (op == 8) r[CMJTable::CR_OTHER] = t.FindFlowerInHand(seat);
            if (op == 9) {
                // The way is a single bit, 1, 2 or 4, and takes the place of the first own tile.
                // Way 4 claims the table's gang tile instead of a discard or held tile.
                const int way = 1 << (in.Byte() % 3);
                r[CMJTable::CR_OWN] = way;
                r[CMJTable::CR_ROBBED] = in.Byte() % 3;
                if (way == 4) r[CMJTable::CR_TILE] = t.m_nGangTile;
            }
        }
        // Read back from the record because a raw one may hold any seat; the cases below serve
        // both sorts.
        const int seat = r[CMJTable::CR_SEAT];
        switch (op) {
            case 0: {
                const int how = in.Byte();
                // Bit 0 of how takes the seat's first tile, and a second tile goes along only when
                // bits 1 and 2 are both set: 7 does both, 2 sends r[5] alone.
                int tiles[2] = {(how & 1) ? t.FirstSeatTile(seat) : r[5], (how & 6) == 6 ? r[6] : -1};
                if (t.Discard(seat, tiles, 2)) {
                    lastDiscarder = seat;
                    t.EnterClaimPhase();
                    t.AdvanceTurn();
                }
                break;
            }
            case 1:
                t.EnterTurnPhase();
                // The seat is made active only half the time, so draws out of turn are tried as
                // well.
                if (in.Byte() & 1) t.SetActiveSeat(seat);
                t.Draw(seat);
                break;
            case 2:
                t.DrawFromFarEnd(seat);
                break;
            case 3:
                if (t.ValidatePeng(r, CMJTable::CR_WORDS)) t.ExecPeng(r, CMJTable::CR_WORDS);
                break;
            case 4:
                if (in.Byte() & 1) t.SetActiveSeat(seat);
                if (t.ValidateChi(r, CMJTable::CR_WORDS)) t.ExecChi(r, CMJTable::CR_WORDS);
                break;
            case 5:
                if (t.ValidateExposedGang(r, CMJTable::CR_WORDS)) {
                    t.MarkPendingGang(r, CMJTable::CR_WORDS);
                    t.ExecExposedGang(r, CMJTable::CR_WORDS);
                    t.DrawFromFarEnd(seat);
                }
                break;
            case 6:
                // Half the time the seat is first given its turn; otherwise the claim meets
                // whatever phase the earlier steps left.
                if (in.Byte() & 1) {
                    t.SetActiveSeat(seat);
                    t.EnterTurnPhase();
                }
                if (t.ValidateConcealedGang(r, CMJTable::CR_WORDS))
                    t.ExecConcealedGang(r, CMJTable::CR_WORDS);
                break;
            case 7:
                if (in.Byte() & 1) {
                    t.SetActiveSeat(seat);
                    t.EnterTurnPhase();
                }
                // The peng meld leaves its list as the owner takes it up.
                if (t.ValidateAddedGang(r, CMJTable::CR_WORDS)) {
                    t.MarkPendingGang(r, CMJTable::CR_WORDS);
                    // If the bit is clear or the peng is not found, the gang stays marked but is
                    // not carried out, and later steps run on that state.
                    if (in.Byte() & 1 && t.RemovePengOf(seat, r + CMJTable::CR_OWN, 3))
                        t.ExecAddedGang(r, CMJTable::CR_WORDS);
                }
                break;
            case 8:
                if (t.ValidateFlower(r, CMJTable::CR_WORDS)) t.ReplaceFlower(seat, r[CMJTable::CR_OTHER]);
                break;
            case 9:
                if (t.ValidateWinClaim(r, CMJTable::CR_WORDS)) t.ExecWin(r, CMJTable::CR_WORDS);
                break;
            case 10:
                t.MarkPendingGang(r, CMJTable::CR_WORDS);
                break;
            case 11: {
                int done = 0;
                t.PlaceBid(r, CMJTable::CR_WORDS, &done);
                t.BurnFrontTile();
                break;
            }
        }
        Check(t);
    }
    // The callbacks are not part of the table and would outlive it, so the defaults go back before
    // the next input.
    MJ_SetTileRuleCallbacks(MJ_DefaultTileRuleCallbacks());
    return 0;
}
