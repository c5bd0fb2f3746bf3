// Claim records as a peer sends them, against the variant's table in play:
// every record is validated first and executed only when valid, as the
// server does. After each step every tile is in one place and every hand's
// kind counts match its tiles; the records the table writes are filled.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/base/Clock.h"
#include "rules/MyGameTable.h"

namespace {

// Reads past the end give 0, so a step begun on the last byte still completes; More is what ends
// the main loop.
struct Reader {
    const uint8_t* p;
    size_t n;
    bool More() const { return n > 0; }
    int Byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    // Mostly real seats and tiles, sometimes anything.
    int Seat() {
        // Bytes below 240 give seats 0 to 3. The rest are read as signed, -16 to -1, and tripled:
        // 240 gives -48 and 255 gives -3, so bad seats are always negative.
        const int b = Byte();
        return b < 240 ? b % 4 : static_cast<int>(static_cast<int8_t>(b)) * 3;
    }
    int Tile() {
        // Bytes below 220 wrap into 0 to 135, for example 136 gives tile 0. From 220 on the result
        // runs from -612 to -17.
        const int b = Byte();
        return b < 220 ? b % 136 : static_cast<int>(static_cast<int8_t>(b)) * 17;
    }
};

// Compares the table's running kind counts with a fresh count over the wall records, and aborts on
// a tile id that is repeated or out of range. Discard and meld lists are not looked at here.
void Check(CMyGameTable& t) {
    int counts[4][MJ_KIND_SLOTS] = {};
    std::vector<int> seen(136, 0);
    for (const MJWallRecord& r : t.m_arrWall) {
        if (r.nTile < 0 || r.nTile >= 136 || ++seen[static_cast<size_t>(r.nTile)] > 1) abort();
        if (r.nState == CMJTable::TS_HAND) {
            if (r.nOwner < 0 || r.nOwner >= 4) abort();
            counts[r.nOwner][t.GetKind(r.nTile)] += 1;
        }
    }
    for (int s = 0; s < 4; ++s)
        for (int k = 0; k < MJ_KIND_SLOTS; ++k)
            if (counts[s][k] != t.m_nKindCount[s][k]) abort();
}

// Fills only the words that exist and leaves the others at -1: a record of 7 words gets words 3 to
// 6, and one of 3 or fewer stays all -1.
std::vector<int32_t> Record(Reader& in, int words) {
    std::vector<int32_t> r(static_cast<size_t>(words), -1);
    if (words > 3) r[3] = in.Seat();
    if (words > 4) r[4] = in.Seat();
    if (words > 5) r[5] = in.Tile();
    for (int i = 6; i < 9 && i < words; ++i) r[static_cast<size_t>(i)] = in.Tile();
    if (words > 9) r[9] = in.Byte() % 3;
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Clock and table are built once and kept for the whole process, with the clock in place
    // before the table. Reset must therefore clear whatever the previous input left, or a failure
    // would not repeat from its input alone.
    static CScopedFakeClock* clock = new CScopedFakeClock();
    static CMyGameTable* table = new CMyGameTable();
    CMyGameTable& t = *table;
    Reader in{data, size};
    // Time comes only from the input, so a replay sees the same clock.
    clock->Clock().SetUnixSeconds(1700000000 + in.Byte());
    clock->Clock().SetTick(1000);
    t.Reset(FALSE);
    t.m_nRoundNo = 2;
    t.m_nBanker = in.Byte() % 4;
    t.m_nDice[0] = in.Byte() % 6 + 1;
    t.m_nDice[1] = in.Byte() % 6 + 1;
    // Set after Reset; one bit turns both kinds of robbing and several winners on together.
    t.m_dwRuleOptions =
        MY_RULE_OPTIONS | (in.Byte() & 1 ? MJ_RULE_ROB_ADDED | MJ_RULE_ROB_EXPOSED | MJ_RULE_MULTI_WIN : 0u);
    t.ChooseBanker();
    t.AfterChooseBanker();
    t.BeginPlay();
    t.SetActiveSeat(t.m_nBanker);
    Check(t);
    while (in.More()) {
        const int op = in.Byte() % 16;
        // One record in four is cut to 0 to 11 words, to try the length tests; the rest have 90.
        const int words = in.Byte() % 4 == 0 ? in.Byte() % 12 : 90;
        std::vector<int32_t> r = Record(in, words);
        // An empty record is passed as a null pointer with length 0, so the table must test the
        // length before it reads.
        const int32_t* rec = r.empty() ? nullptr : r.data();
        const int n = static_cast<int>(r.size());
        // Up to 12750 ms pass before each step, so time limits can run out between claims.
        clock->Clock().AdvanceMs(static_cast<uint64_t>(in.Byte()) * 50);
        switch (op) {
            case 0:
                if (t.ValidatePeng(rec, n)) t.ExecPeng(rec, n);
                break;
            case 1:
                if (t.ValidateChi(rec, n)) t.ExecChi(rec, n);
                break;
            case 2:
                if (t.ValidateExposedGang(rec, n)) t.ExecExposedGang(rec, n);
                break;
            case 3:
                if (t.ValidateAddedGang(rec, n)) t.ExecAddedGang(rec, n);
                break;
            case 4:
                if (t.ValidateSelfGang(rec, n)) t.ExecSelfGang(rec, n);
                break;
            case 5:
                if (t.ValidateFlower(rec, n)) t.ExecFlower(rec, n);
                break;
            case 6: {
                // The second tile is -1 half the time and the third always is, while the count
                // passed is 1 to 3, so the table also meets holes inside the counted part.
                const int tiles[3] = {in.Tile(), in.Byte() % 2 ? -1 : in.Tile(), -1};
                const int seat = in.Seat();
                if (t.Discard(seat, tiles, 1 + in.Byte() % 3)) t.EnterClaimPhase();
                break;
            }
            case 7: {
                const int seat = in.Seat();
                const int pos = t.Draw(seat);
                // A negative position means no tile was drawn, and then turn and phase stay as
                // they were.
                if (pos >= 0) {
                    t.SetActiveSeat(seat);
                    t.EnterTurnPhase();
                }
                break;
            }
            case 8:
                t.DrawFromFarEnd(in.Seat());
                break;
            case 9:
                t.PassClaim(in.Seat(), 0);
                break;
            // These only ask questions and their answers are dropped; Check afterwards shows
            // whether hands or counts were disturbed.
            case 10:
                t.MustWaitForWin(rec, n);
                t.MustWaitForRobbers(rec, n);
                t.MustWaitForOtherWins(rec, n);
                t.MustWaitForGangRobbers(rec, n);
                break;
            case 11: {
                std::vector<int32_t> out(8, 0);
                t.ListWinClaims(rec, n, out.data(), static_cast<int>(out.size()));
                break;
            }
            case 12:
                // The outcome is set only after a win that was really taken, not after one that
                // merely validated.
                if (t.ValidateWinClaim(rec, n) && t.ExecWin(rec, n) > 0) t.SetWinOutcome();
                break;
            case 13: {
                MySeatView v;
                t.FillSeatHeader(v.bytes, static_cast<int>(sizeof v.bytes), in.Seat(), in.Byte() & 1);
                MyTableState s;
                t.FillSnapshot(s.bytes, static_cast<int>(sizeof s.bytes), in.Seat(), in.Byte() & 1);
                break;
            }
            // The result is asked for at any moment, also in the middle of a round.
            case 14: {
                MyRoundResult res;
                t.FillResult(res.bytes, static_cast<int>(sizeof res.bytes));
                break;
            }
            default: {
                std::vector<int32_t> a(90, 0);
                // Apart from the seat, this record is all zeros, not -1 as in Record.
                a[3] = in.Seat();
                t.MakeAutoDiscard(a.data(), static_cast<int>(a.size()));
                int chi[14];
                const int hand[14] = {in.Tile(), in.Tile(), in.Tile(), in.Tile(), -1, -1, -1,
                                      -1,        -1,        -1,        -1,        -1, -1, -1};
                t.FindChiPairs(hand, 14, in.Tile(), t.m_nWildTile, -1, t.m_dwRuleOptions, chi);
                break;
            }
        }
        // Checked after every step, so an abort points at the operation just run.
        Check(t);
    }
    return 0;
}
