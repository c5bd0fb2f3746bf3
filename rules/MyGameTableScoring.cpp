// The variant's hu types, fans, scores and payments.
//
// Sections: hu types (ScoreItems; ComputeHuValue and its table of steps;
// fans and scores); payments (SettleWin, the gang payments, the caps);
// hu-type tests; the hard win with wild tiles at their own face.
#include <climits>
#include <cstring>

#include "rules/MJArithmetic.h"
#include "rules/MyGameTable.h"
#include "util/FrameUtil.h"
#include "util/YskUtil.h"

namespace {

// INT64_MIN has no positive counterpart in 64 bits, so it comes back as INT64_MAX instead of
// overflowing.
int64_t Abs64(int64_t v) {
    return v < 0 ? (v == INT64_MIN ? INT64_MAX : -v) : v;
}

// The record keeps one word per hu type from word 4 on: type 0 is word 4, type 3 is word 7. A
// value of 0 or less counts as not set.
int TypeOf(const huDetails* hu, int k) {
    return hu->Word(4 + k);
}
void SetTypeOf(huDetails* hu, int k, int v) {
    hu->SetWord(4 + k, v);
}
// Clamps the unit count to 0..MAX_UNITS, so loops over units 1..n stay within the record whatever
// its count word says.
int ScoreUnitsIn(const huDetails* hu) {
    const int n = hu->GetUnitsCount();
    return n < 0 ? 0 : n > huDetails::MAX_UNITS ? huDetails::MAX_UNITS : n;
}

// The product of the record's positive type words (32 from type 0), where
// "乱一色" halves instead of multiplying.
int64_t RecordFan(const huDetails* hu, bool skipFired) {
    // The walk goes in type order and the halving truncates what has been multiplied by then: 8
    // becomes 4, 3 becomes 1. A record with no type set gives 1, not 0.
    int64_t a = 1;
    for (int k = 0; k < 32; ++k) {
        const int x = TypeOf(hu, k);
        if (x <= 0) continue;
        // Leaves out the two types that depend on another seat's discard, for GetDecisionFan.
        if (skipFired && (k == MY_HU_DISCARD || k == MY_HU_GANG_FIRED)) continue;
        a = k == MY_HU_MIXED ? a / 2 : MJ_SatMul(a, x);
    }
    return a;
}

}  // namespace

// Only unit 1 is looked at, since these shapes put their type there. Word 0 of a unit is its type
// and words 1 to 4 are its tile kinds.
bool CMyGameTable::IsSpecialShape(const huDetails* hu) const {
    const int t = hu->UnitWord(1, 0);
    return t == MJ_UNIT_THIRTEEN_APART || t == MJ_UNIT_SEVEN_HONORS || t == MJ_UNIT_ALL_HONORS ||
           t == MJ_UNIT_ALL_258;
}

// Hard means no wild tile at all, or each wild tile standing at its own face. CheckHuKLMN returns
// 0 when ItemNoWild holds, so the two cases never overlap, and it adds its own bit to the record
// when it succeeds.
bool CMyGameTable::IsHardWin(int seat, int tile, huDetails* hu, int ways) {
    return ItemNoWild(seat, tile, hu, ways) || CheckHuKLMN(seat, tile, hu, ways);
}

// ---- hu types ----

bool CMyGameTable::HuTypeEnabled(int type) const {
    // The type indexes g_MyHuTypes directly, so -1 must be filtered out before the call, as
    // ComputeHuValue does.
    return (m_dwScoreMask & g_MyHuTypes[type].dwMask) != 0;
}

// Writes the value of each type that holds into the record's type words and returns the value
// written last, not a product; 0 means that nothing was marked. The seat's row is zeroed at the
// start and these marks do not fill it. Type words that no step touches keep what the record came
// in with.
int CMyGameTable::ScoreItems(int seat, int tile, huDetails* hu, int ways) {
    if (!IsSeat(seat) || hu == nullptr) return 0;
    int* row = m_nHuValues[seat];
    std::memset(row, 0, sizeof m_nHuValues[seat]);
    int last = 0;
    auto mark = [&](int k, int v) {
        SetTypeOf(hu, k, v);
        last = v;
    };
    auto markValue = [&](int k) { mark(k, g_MyHuTypes[k].nValue); };
    auto halve = [&](int k) {
        // Works only on a type that is already marked, so the types to be halved must be handled
        // before the shapes that halve them.
        if (TypeOf(hu, k) > 0) mark(k, TypeOf(hu, k) / 2);
    };
    // A win counts in one way only, in the order discard, robbed gang, self-drawn. The branch also
    // sets the way's bit in the record, which the concealed test below reads.
    if (HuTypeEnabled(MY_HU_DISCARD) && MJ_HasWay(ways, MJ_WIN_DISCARD)) {
        hu->OrHuBits(MJ_WIN_DISCARD);
        markValue(MY_HU_DISCARD);
        if (IsHardWin(seat, tile, hu, ways) && m_nWildMelded[seat] == 0) markValue(MY_HU_NO_WILD);
    } else if (HuTypeEnabled(MY_HU_ROB_GANG) && MJ_HasWay(ways, MJ_WIN_ROB_GANG)) {
        hu->OrHuBits(MJ_WIN_ROB_GANG);
        markValue(MY_HU_ROB_GANG);
    } else if (HuTypeEnabled(MY_HU_SELF_DRAWN) && MJ_HasWay(ways, MJ_WIN_SELF_DRAWN)) {
        hu->OrHuBits(MJ_WIN_SELF_DRAWN);
        // A soft win takes the self-drawn type and a hard one the hard-self type, never both, so a
        // self-drawn value left in the record is removed in the hard branch.
        if (!IsHardWin(seat, tile, hu, ways) || m_nWildMelded[seat] != 0) {
            markValue(MY_HU_SELF_DRAWN);
        } else {
            markValue(MY_HU_HARD_SELF);
            if (TypeOf(hu, MY_HU_SELF_DRAWN) != 0) {
                SetTypeOf(hu, MY_HU_SELF_DRAWN, 0);
                row[MY_HU_SELF_DRAWN] = 0;
            }
        }
    }
    if (HuTypeEnabled(MY_HU_CONCEALED) && (hu->GetHuBits() & MJ_WIN_SELF_DRAWN) &&
        IsConcealed(seat, tile, hu, ways))
        markValue(MY_HU_CONCEALED);
    if (HuTypeEnabled(MY_HU_SEVEN_PAIRS) && (hu->GetHuBits() & MJ_HU_SEVEN_PAIRS)) {
        int v = g_MyHuTypes[MY_HU_SEVEN_PAIRS].nValue;
        // Doubles once for each kind held four times: a type value of 4 with two such kinds gives
        // 4, 8, 16. Stopping at 1 << 29 keeps the result below 1 << 30, within int.
        for (int i = 0; i < m_nQuadKinds && v < (1 << 29); ++i) v *= 2;
        // The count is used up here, so a later scoring starts from 0 unless m_nQuadKinds is set
        // again.
        m_nQuadKinds = 0;
        mark(MY_HU_SEVEN_PAIRS, v);
        if (HuTypeEnabled(MY_HU_MIXED) && IsMixedSuits(seat, tile, hu, ways)) markValue(MY_HU_MIXED);
        if (TypeOf(hu, MY_HU_CONCEALED) > 0 || row[MY_HU_CONCEALED] > 0) {
            SetTypeOf(hu, MY_HU_CONCEALED, 0);
            row[MY_HU_CONCEALED] = 0;
        }
    }
    if (HuTypeEnabled(MY_HU_ALL_TRIPLETS) && IsAllTriplets(seat, tile, hu, ways)) {
        markValue(MY_HU_ALL_TRIPLETS);
        if (HuTypeEnabled(MY_HU_MIXED) && IsMixedSuits(seat, tile, hu, ways)) markValue(MY_HU_MIXED);
    }
    // Comes after seven pairs and all triplets because it halves whichever of them is marked. If
    // all honours holds as well, they are halved twice, for example 8 to 4 to 2.
    if (HuTypeEnabled(MY_HU_ALL_258) && (hu->GetHuBits() & MJ_HU_ALL_258)) {
        markValue(MY_HU_ALL_258);
        halve(MY_HU_SEVEN_PAIRS);
        halve(MY_HU_ALL_TRIPLETS);
    }
    if (HuTypeEnabled(MY_HU_ALL_HONORS) && (hu->GetHuBits() & MJ_HU_ALL_HONORS)) {
        markValue(MY_HU_ALL_HONORS);
        halve(MY_HU_SEVEN_PAIRS);
        halve(MY_HU_ALL_TRIPLETS);
    }
    if (HuTypeEnabled(MY_HU_FOUR_WILDS) && IsFourWilds(seat, tile, hu, ways)) markValue(MY_HU_FOUR_WILDS);
    if (HuTypeEnabled(MY_HU_GANG_DRAW) && ItemReplacementWin(seat, tile, hu, ways))
        markValue(MY_HU_GANG_DRAW);
    if (HuTypeEnabled(MY_HU_GANG_FIRED) && IsGangFired(seat, tile, hu, ways)) markValue(MY_HU_GANG_FIRED);
    if (HuTypeEnabled(MY_HU_LAST_TILE) && IsLastTile(seat, tile, hu, ways)) markValue(MY_HU_LAST_TILE);
    if (HuTypeEnabled(MY_HU_ONE_SUIT) && ItemOneSuit(seat, tile, hu, ways)) markValue(MY_HU_ONE_SUIT);
    if (HuTypeEnabled(MY_HU_ALL_MELDED) && ItemSingleMeldedWait(seat, tile, hu, ways))
        markValue(MY_HU_ALL_MELDED);
    if (HuTypeEnabled(MY_HU_MIXED_ONE) && IsMixedOneSuit(seat, tile, hu, ways)) markValue(MY_HU_MIXED_ONE);
    // Seven pairs have already doubled for their kinds held four times, so this type is tried only
    // without them.
    if (HuTypeEnabled(MY_HU_FOUR_TILES) && TypeOf(hu, MY_HU_SEVEN_PAIRS) == 0) {
        int n = 0;
        if (CountQuadKinds(seat, tile, hu, ways, &n) && n >= 1) {
            int v = g_MyHuTypes[MY_HU_FOUR_TILES].nValue;
            // Starts at 1 because the type's value already covers the first kind: a value of 2
            // with three kinds gives 2, 4, 8.
            for (int i = 1; i < n && v < (1 << 29); ++i) v *= 2;
            mark(MY_HU_FOUR_TILES, v);
        }
    }
    return last;
}

// ComputeHuValue runs a table of steps, one per hu type or group of types.
// A step runs when the score mask enables its type, the record carries its
// flag and its test holds; it multiplies the fan by its type's value unless
// it has its own rule.
struct CMyGameTable::HuValue {
    int seat, tile, ways;
    huDetails* hu;
    int* row;
    // The running product, kept in 64 bits with saturating multiplication and narrowed only when
    // ComputeHuValue returns. A rule that changes a type's value must adjust the fan too, or the
    // two drift apart.
    int64_t fan;
    // The type's value, in the record and in the seat's row.
    void Mark(int type, int value) {
        SetTypeOf(hu, type, value);
        row[type] = value;
    }
    void Multiply(int type, int value) {
        Mark(type, value);
        fan = MJ_SatMul(fan, value);
    }
    // A set type halves, and the fan with it.
    void Halve(int type) {
        // With a fan of 8 and a type value of 4, the fan becomes 4 and the type 2. Both divisions
        // truncate, so a type value of 1 becomes 0 and then reads as not set.
        if (TypeOf(hu, type) > 0) {
            fan /= 2;
            Mark(type, TypeOf(hu, type) / 2);
        }
    }
};

// Must be the first step, because each branch restarts the fan at 1 and would wipe out earlier
// factors. It does not set the way's bit in the record itself, as ScoreItems does, so the
// concealed step relies on the self-drawn bit being there already.
void CMyGameTable::ValueWinWay(HuValue& v, int) {
    // One way of the win counts, in this order.
    if (HuTypeEnabled(MY_HU_DISCARD) && MJ_HasWay(v.ways, MJ_WIN_DISCARD)) {
        v.fan = 1;
        v.Multiply(MY_HU_DISCARD, g_MyHuTypes[MY_HU_DISCARD].nValue);
        if (IsHardWin(v.seat, v.tile, v.hu, v.ways) && m_nWildMelded[v.seat] == 0)
            v.Multiply(MY_HU_NO_WILD, g_MyHuTypes[MY_HU_NO_WILD].nValue);
        // The gang-fired type is tried only inside the discard branch, as IsGangFired does not
        // look at the way of the win.
        if (HuTypeEnabled(MY_HU_GANG_FIRED) && IsGangFired(v.seat, v.tile, v.hu, v.ways))
            v.Multiply(MY_HU_GANG_FIRED, g_MyHuTypes[MY_HU_GANG_FIRED].nValue);
    } else if (HuTypeEnabled(MY_HU_ROB_GANG) && MJ_HasWay(v.ways, MJ_WIN_ROB_GANG)) {
        v.fan = 1;
        v.Multiply(MY_HU_ROB_GANG, g_MyHuTypes[MY_HU_ROB_GANG].nValue);
    } else if (HuTypeEnabled(MY_HU_SELF_DRAWN) && MJ_HasWay(v.ways, MJ_WIN_SELF_DRAWN)) {
        // One type is chosen before multiplying, so the soft and the hard self-drawn values cannot
        // both enter the fan.
        const int type = !IsHardWin(v.seat, v.tile, v.hu, v.ways) || m_nWildMelded[v.seat] != 0
                             ? MY_HU_SELF_DRAWN
                             : MY_HU_HARD_SELF;
        v.fan = 1;
        v.Multiply(type, g_MyHuTypes[type].nValue);
    }
}

// The fan and the type's value are doubled side by side. The fan saturates in 64 bits, while the
// value stops doubling at 1 << 29 so that it still fits an int.
void CMyGameTable::ValueSevenPairs(HuValue& v, int type) {
    int value = g_MyHuTypes[type].nValue;
    v.fan = MJ_SatMul(v.fan, value);
    // Each kind held four times doubles it, once.
    for (int i = 0; i < m_nQuadKinds; ++i) {
        v.fan = MJ_SatMul(v.fan, 2);
        if (value < (1 << 29)) value *= 2;
    }
    // Cleared once the doublings are done, so the same count is not applied to another record.
    m_nQuadKinds = 0;
    v.Mark(type, value);
    ValueMixedSuits(v);
    // Seven pairs take the place of a concealed hand.
    if (TypeOf(v.hu, MY_HU_CONCEALED) > 0 || v.row[MY_HU_CONCEALED] > 0) {
        // The halving takes back a factor of exactly 2. If the concealed type's value in
        // g_MyHuTypes changes, this division must change with it. It also relies on the concealed
        // step having run earlier.
        v.fan /= 2;
        v.Mark(MY_HU_CONCEALED, 0);
    }
}

// IsAllTriplets refuses a seven-pairs record, so this rule and ValueSevenPairs do not both run for
// one hand and mixed suits halve the fan at most once.
void CMyGameTable::ValueAllTriplets(HuValue& v, int type) {
    v.Multiply(type, g_MyHuTypes[type].nValue);
    ValueMixedSuits(v);
}

void CMyGameTable::ValueMixedSuits(HuValue& v) {
    // "乱一色" halves the fan instead of multiplying it.
    if (HuTypeEnabled(MY_HU_MIXED) && IsMixedSuits(v.seat, v.tile, v.hu, v.ways)) {
        // The value is marked but not multiplied: its only role is to be positive, which RecordFan
        // and GetHuFan read as a halving.
        v.Mark(MY_HU_MIXED, g_MyHuTypes[MY_HU_MIXED].nValue);
        v.fan /= 2;
    }
}

void CMyGameTable::ValueWholeHandShape(HuValue& v, int type) {
    // All 2-5-8 and all honours halve seven pairs and all triplets.
    v.Multiply(type, g_MyHuTypes[type].nValue);
    // With seven pairs at 4 and a shape worth 4, the fan goes from 4 to 16 and then to 8, and the
    // seven-pairs value drops to 2, so the product of the marked values still equals the fan.
    v.Halve(MY_HU_SEVEN_PAIRS);
    v.Halve(MY_HU_ALL_TRIPLETS);
}

void CMyGameTable::ValueFourTiles(HuValue& v, int type) {
    if (TypeOf(v.hu, MY_HU_SEVEN_PAIRS) > 0) {
        // Seven pairs count their kinds held four times themselves.
        const int value = TypeOf(v.hu, type);
        if (value > 0) v.fan /= value;
        v.Mark(type, 0);
        return;
    }
    int n = 0;
    if (CountQuadKinds(v.seat, v.tile, v.hu, v.ways, &n) && n >= 1) {
        int value = g_MyHuTypes[type].nValue;
        v.fan = MJ_SatMul(v.fan, value);
        // The first kind is covered by the type's value and each further one doubles: a value of 2
        // with three kinds multiplies the fan by 8 and marks 8.
        for (int i = 1; i < n; ++i) {
            v.fan = MJ_SatMul(v.fan, 2);
            if (value < (1 << 29)) value *= 2;
        }
        v.Mark(type, value);
    }
}

// Returns the fan saturated to 32 bits and leaves each type's value in both the record and the
// seat's row, where GetHuFan reads them. The row is not cleared here: negative entries become 0,
// and positive ones stand until a step overwrites them.
int CMyGameTable::ComputeHuValue(int seat, int tile, huDetails* hu, int ways) {
    if (!IsSeat(seat) || hu == nullptr) return 0;
    int* row = m_nHuValues[seat];
    for (int i = 0; i < MY_HU_ROW; ++i)
        if (row[i] < 0) row[i] = 0;
    struct Step {
        int type;    // enabled by this type's mask bit; -1: the step reads the mask itself
        DWORD flag;  // the record must carry it (0: any record)
        int (CMyGameTable::*test)(int, int, huDetails*, int);  // null: no test
        void (CMyGameTable::*rule)(HuValue&, int);             // null: times the type's value
    };
    // The order matters. The win way restarts the fan, seven pairs cancel a concealed hand marked
    // before them, the two whole-hand shapes halve seven pairs and all triplets, and four tiles
    // need to know whether seven pairs hold.
    static const Step kSteps[] = {
        {-1, 0, nullptr, &CMyGameTable::ValueWinWay},
        {MY_HU_CONCEALED, MJ_WIN_SELF_DRAWN, &CMyGameTable::IsConcealed, nullptr},
        {MY_HU_SEVEN_PAIRS, MJ_HU_SEVEN_PAIRS, nullptr, &CMyGameTable::ValueSevenPairs},
        {MY_HU_ALL_TRIPLETS, 0, &CMyGameTable::IsAllTriplets, &CMyGameTable::ValueAllTriplets},
        {MY_HU_ALL_258, MJ_HU_ALL_258, nullptr, &CMyGameTable::ValueWholeHandShape},
        {MY_HU_ALL_HONORS, MJ_HU_ALL_HONORS, nullptr, &CMyGameTable::ValueWholeHandShape},
        {MY_HU_FOUR_WILDS, 0, &CMyGameTable::IsFourWilds, nullptr},
        {MY_HU_GANG_DRAW, 0, &CMJTable::ItemReplacementWin, nullptr},
        {MY_HU_LAST_TILE, 0, &CMyGameTable::IsLastTile, nullptr},
        {MY_HU_ONE_SUIT, 0, &CMJTable::ItemOneSuit, nullptr},
        {MY_HU_ALL_MELDED, 0, &CMJTable::ItemSingleMeldedWait, nullptr},
        {MY_HU_MIXED_ONE, 0, &CMyGameTable::IsMixedOneSuit, nullptr},
        {MY_HU_FOUR_TILES, 0, nullptr, &CMyGameTable::ValueFourTiles},
    };
    HuValue v{seat, tile, ways, hu, row, 1};
    for (const Step& step : kSteps) {
        if (step.type >= 0 && !HuTypeEnabled(step.type)) continue;
        if (step.flag != 0 && !(hu->GetHuBits() & step.flag)) continue;
        // A test may set its item bit in the record, so it runs only after the mask and the flag
        // have let the step through.
        if (step.test != nullptr && !(this->*step.test)(seat, tile, hu, ways)) continue;
        if (step.rule != nullptr)
            (this->*step.rule)(v, step.type);
        else
            v.Multiply(step.type, g_MyHuTypes[step.type].nValue);
    }
    return MJ_Sat32(v.fan);
}

// Forms the product twice, once from the record's type words and once from the seat's row, and
// returns the larger: 16 from the record against 8 from the row gives 16. It edits both on the
// way, so it is not a plain read.
int CMyGameTable::GetHuFan(int seat, huDetails* hu) {
    if (!IsSeat(seat) || hu == nullptr) return 0;
    int* b = m_nHuValues[seat];
    // The hard self-drawn value replaces the plain one. It is cleared in both places, or one of
    // the two products would still count both.
    if (b[MY_HU_SELF_DRAWN] > 0 && b[MY_HU_HARD_SELF] > 0) {
        b[MY_HU_SELF_DRAWN] = 0;
        SetTypeOf(hu, MY_HU_SELF_DRAWN, 0);
    }
    if (b[MY_HU_ALL_HONORS] > 0 || b[MY_HU_ALL_258] > 0) {
        b[MY_HU_SEVEN_PAIRS] /= 2;
        b[MY_HU_ALL_TRIPLETS] /= 2;
    }
    if (b[MY_HU_SEVEN_PAIRS] > 0 && b[MY_HU_ALL_TRIPLETS] > 0) b[MY_HU_ALL_TRIPLETS] = 0;
    const int64_t a = RecordFan(hu, false);
    int64_t c = 1;
    for (int k = 0; k < MY_HU_ROW; ++k) {
        const int x = b[k];
        if (x <= 0) continue;
        c = k == MY_HU_MIXED ? c / 2 : MJ_SatMul(c, x);
    }
    return MJ_Sat32(a > c ? a : c);
}

// A product of 1 normally means that no type is set, but a type worth 2 halved by mixed suits also
// gives 1, so the mixed type is checked separately.
int CMyGameTable::HasScoringType(int, const huDetails* hu) {
    if (hu == nullptr) return 0;
    if (RecordFan(hu, false) != 1) return 1;
    return TypeOf(hu, MY_HU_MIXED) > 0 ? 1 : 0;
}

// The fan without the discard and gang-fired types. A null record gives 0, a record with no types
// gives 1.
int CMyGameTable::GetDecisionFan(const huDetails* hu) {
    return hu ? MJ_Sat32(RecordFan(hu, true)) : 0;
}

int CMyGameTable::WinScore(int seat, const huDetails* hu) {
    if (!IsSeat(seat)) return 0;
    // The flower exponent and the gang weight are added and applied as one power of two: a fan of
    // 4 with exponents 1 and 2 gives 4 * 8 = 32.
    return MJ_Sat32(MJ_MulPow2(GetDecisionFan(hu), m_nFlowerExp[seat] + GetGangWeight(seat)));
}

int CMyGameTable::ScoreWin(int seat, int tile, huDetails* hu, int ways) {
    if (!IsSeat(seat) || hu == nullptr) return NOT_A_WIN;
    // Has to come first: the fan and the type check below read what this search leaves in the
    // record and the row.
    FindBestWin(seat, tile, hu, ways);
    const int g = GetGangWeight(seat);
    const int64_t s = MJ_MulPow2(GetHuFan(seat, hu), m_nFlowerExp[seat] + g);
    // The minimum is compared before narrowing to 32 bits. A hand that reaches it is still refused
    // if no hu type is set.
    if (s < m_nMinWinScore || !HasScoringType(seat, hu)) return NOT_A_WIN;
    return MJ_Sat32(s);
}

// ---- payments ----

int CMyGameTable::SettleWin(int32_t* result, int words, int32_t* scores) {
    // Works in a fixed order: payments in 64 bits, division by 8, gang payments, clearing the
    // winner's row, the caps, and last the balancing of winners against payers. The incoming
    // scores are the starting amounts and are divided along with the payments.
    if (scores == nullptr) return 0;
    const int L = m_nWinFrom, W = m_nFirstWinner, n = m_nWinnerCount;
    int64_t won[MJ_SEATS] = {};  // what each winner was paid, before the division
    bool paid = false;
    // A drawn round pays no win and resets the exponents for all seats. The gang payments below
    // are still written.
    if (m_dwRoundOutcome & OUTCOME_DRAWN) {
        std::memset(m_nFlowerExp, 0, sizeof m_nFlowerExp);
        std::memset(m_nWildMelded, 0, sizeof m_nWildMelded);
        std::memset(m_nGangExp, 0, sizeof m_nGangExp);
    } else if (n != 0 && IsSeat(W)) {
        const int64_t f0 = GetHuFan(W, &m_HuDetails[W]);
        // A concealed gang adds 2 to the seat's exponent, an added or exposed one adds 1, so one
        // concealed and one exposed gang multiply by 8. This must happen before the payments read
        // m_nGangExp.
        for (int s = 0; s < MJ_SEATS; ++s)
            m_nGangExp[s] += 2 * static_cast<int>(m_arrConcealedGang[s].size()) +
                             static_cast<int>(m_arrAddedGang[s].size()) +
                             static_cast<int>(m_arrExposedGang[s].size());
        int64_t acc[MJ_SEATS];
        for (int s = 0; s < MJ_SEATS; ++s) acc[s] = scores[s];
        if ((m_dwRoundOutcome & OUTCOME_SELF_DRAWN) && !(m_dwRoundOutcome & OUTCOME_OTHER_TEAM)) {
            // Each payment uses the exponents of both the winner and the payer, so payers may owe
            // different amounts. The winner's own turn adds and subtracts the same p. With a fan
            // of 8 and all exponents 0, the winner gains 24 and the others lose 8 each, which
            // becomes 3 and -1 after the division.
            for (int i = 0; i < MJ_SEATS; ++i) {
                const int64_t p = MJ_MulPow2(MJ_MulPow2(f0, m_nFlowerExp[W] + m_nFlowerExp[i]),
                                             m_nGangExp[W] + m_nGangExp[i]);
                acc[W] = MJ_SatAdd(acc[W], p);
                acc[i] = MJ_SatAdd(acc[i], -p);
            }
            // Only a weight: with a single winner, any positive number gives that seat the whole
            // pot.
            won[W] = 1;
            paid = true;
        } else if (IsSeat(L)) {
            // Each seat with a positive win score is paid by L on its own fan, so one discard can
            // pay several winners.
            for (int i = 0; i < MJ_SEATS; ++i) {
                if (m_nWinScore[i] <= 0) continue;
                const int64_t fan = GetHuFan(i, &m_HuDetails[i]);
                const int64_t p = MJ_MulPow2(MJ_MulPow2(fan, m_nFlowerExp[L] + m_nFlowerExp[i]),
                                             m_nGangExp[L] + m_nGangExp[i]);
                acc[i] = MJ_SatAdd(acc[i], p);
                acc[L] = MJ_SatAdd(acc[L], -p);
                if (i != L && p > 0) won[i] = p;
            }
            paid = true;
        }
        // Each seat truncates toward zero on its own, so the sum can stop being zero: two winners
        // paid 12 each get 1 apiece while the payer loses 24 / 8 = 3. BalanceWinUnits evens this
        // out.
        for (int s = 0; s < MJ_SEATS; ++s) scores[s] = MJ_Sat32(acc[s] / 8);
    }
    AfterWinUnits(result, words, scores);
    // The slot passes no seat: the first winner's row, the one paid on, is cleared.
    if (IsSeat(W)) std::memset(m_nHuValues[W], 0, sizeof m_nHuValues[W]);
    CapScores(scores);
    // Runs after the caps, because it takes the payers' final units as given and fits the winners
    // to them.
    if (paid) BalanceWinUnits(scores, won);
    return 0;
}

void CMyGameTable::BalanceWinUnits(int32_t* scores, const int64_t* won) {
    // Each payer's units are divided and capped on their own, and so are the
    // winners'; the truncations and the caps need not meet. The payers' units
    // stand, and the winners share exactly what they pay, in proportion to
    // what each was paid before the division.
    int64_t pot = 0, share[MJ_SEATS] = {};
    // Payers hold negative units, so subtracting them builds a positive pot. A payer at -8 with
    // winners paid 16 and 48 leaves a pot of 8, shared as 2 and 6.
    for (int s = 0; s < MJ_SEATS; ++s)
        if (won[s] == 0) pot -= scores[s];
    MJ_ShareInProportion(pot > 0 ? pot : 0, won, MJ_SEATS, share);
    for (int s = 0; s < MJ_SEATS; ++s)
        if (won[s] != 0) scores[s] = MJ_Sat32(share[s]);
}

// Writes one gang payment per seat into the result. During the loops p is three times that amount,
// which keeps the division by 3 exact. Two concealed gangs take p through 12 and 48 and write 16;
// one concealed and one exposed take it through 12 and 24 and write 8.
int CMyGameTable::AfterWinUnits(int32_t* result, int words, int32_t*) {
    for (int s = 0; s < MJ_SEATS; ++s) {
        int64_t p = 0;
        for (size_t i = 0; i < m_arrConcealedGang[s].size(); ++i)
            p = MJ_SatAdd(p, MJ_SatMul(3, p >= 1 ? p : 4));
        const size_t others = m_arrAddedGang[s].size() + m_arrExposedGang[s].size();
        for (size_t i = 0; i < others; ++i) {
            // With no concealed gang the first one starts from 2, so p becomes 6 and 2 is written.
            // From then on each gang doubles p.
            int64_t q = p / 3;
            if (q < 1) q = 2;
            p = MJ_SatAdd(p, MJ_SatMul(3, q));
        }
        if (p > 0) p /= 3;
        // A result that is null or too short is skipped seat by seat instead of being written past
        // its end.
        if (result != nullptr && words > MyRoundResult::W_GANG_PAY + s)
            result[MyRoundResult::W_GANG_PAY + s] = MJ_Sat32(p);
    }
    return 1;
}

// Works on the units after the division by 8. Drawn rounds and rounds with no winner are left
// alone, which also keeps n from being a zero divisor below.
void CMyGameTable::CapScores(int32_t* scores) {
    const int L = m_nWinFrom, W = m_nFirstWinner, n = m_nWinnerCount;
    if (scores == nullptr || (m_dwRoundOutcome & OUTCOME_DRAWN) || n == 0) return;
    if (m_dwRoundOutcome & OUTCOME_OTHER_TEAM) {
        if (!IsSeat(L)) return;
        const int64_t q = static_cast<int64_t>(scores[L]) / (-static_cast<int64_t>(PAY_CAP) * n);
        if (static_cast<int64_t>(scores[L]) / n + PAY_CAP < 0 && q != 0)
            for (int s = 0; s < MJ_SEATS; ++s) scores[s] = MJ_Sat32(scores[s] / q);
    } else if (m_dwRoundOutcome & OUTCOME_SELF_DRAWN) {
        if (!IsSeat(W)) return;
        bool capped = false;
        // Each payer is capped separately. The first one over the cap zeroes the winner's units,
        // which are then rebuilt from what all the payers owe: losses of 2, 0.5 and 0.5 caps
        // become 1, 0.5 and 0.5, and the winner gets 2 caps.
        for (int i = 0; i < MJ_SEATS; ++i) {
            if (i == W || Abs64(scores[i]) <= PAY_CAP) continue;
            scores[i] = -PAY_CAP;
            scores[W] = 0;
            capped = true;
        }
        if (!capped) return;
        int64_t sum = scores[W];
        for (int i = 0; i < MJ_SEATS; ++i)
            if (i != W) sum = MJ_SatAdd(sum, Abs64(scores[i]));
        scores[W] = MJ_Sat32(sum);
    } else {
        if (!IsSeat(L) || !IsSeat(W)) return;
        if (Abs64(scores[L]) > PAY_CAP) {
            scores[L] = -PAY_CAP;
            scores[W] = PAY_CAP;
        }
    }
}

// ---- hu-type tests ----

int CMyGameTable::IsConcealed(int seat, int, huDetails* hu, int) {
    // Concealed gangs do not spoil a concealed hand, so that list is not checked. Like the other
    // tests here, success returns the item's bit and also sets it in the record.
    if (!IsSeat(seat)) return 0;
    if (!m_arrPeng[seat].empty() || !m_arrChi[seat].empty() || !m_arrExposedGang[seat].empty() ||
        !m_arrAddedGang[seat].empty())
        return 0;
    hu->OrHuBits(MJ_ITEM_CONCEALED_HAND);
    return MJ_ITEM_CONCEALED_HAND;
}

int CMyGameTable::IsLastTile(int, int, huDetails* hu, int ways) {
    // Holds only for a self-drawn win with 0 to 3 tiles left in the wall.
    if (!MJ_HasWay(ways, MJ_WIN_SELF_DRAWN) || CountWallLeft() >= 4) return 0;
    hu->OrHuBits(MJ_ITEM_LAST_TILE);
    return MJ_ITEM_LAST_TILE;
}

// Looks only at whether a gang chain is running, not at the seat or the way of the win, so a
// caller that cares must check the way itself.
int CMyGameTable::IsGangFired(int, int, huDetails* hu, int) {
    if (m_nGangChain == 0) return 0;
    hu->OrHuBits(MJ_ITEM_MY_GANG_FIRED);
    return MJ_ITEM_MY_GANG_FIRED;
}

int CMyGameTable::IsAllTriplets(int seat, int, huDetails* hu, int) {
    if (!IsSeat(seat) || (hu->GetHuBits() & MJ_HU_SEVEN_PAIRS) || !m_arrChi[seat].empty()) return 0;
    int pairs = 0;
    for (int u = 1; u <= ScoreUnitsIn(hu); ++u) {
        const int t = hu->UnitWord(u, 0);
        if (t != MJ_UNIT_TRIPLET && t != MJ_UNIT_PAIR && t != MJ_UNIT_FOUR) return 0;
        // A second pair breaks the shape, as does any unit that is not a triplet, a four or a
        // pair. Melded runs were already refused through the chi list.
        if (t == MJ_UNIT_PAIR && ++pairs > 1) return 0;
    }
    hu->OrHuBits(MJ_ITEM_ALL_TRIPLETS);
    return MJ_ITEM_ALL_TRIPLETS;
}

int CMyGameTable::IsFourWilds(int seat, int, huDetails* hu, int) {
    if (!IsSeat(seat) || !(m_dwRuleOptions & MJ_RULE_WILD) || m_nWildTile == -1) return 0;
    int extra = 0;
    // The hand's wild tiles arrive in two parts, the return value and extra, and both count.
    int n = MJ_CountWildTiles(m_nKindCount[seat], m_nWildTile, m_nWildTile2, m_dwRuleOptions, &extra) + extra;
    const std::vector<MJMeldRecord>* lists[5] = {m_arrPeng, m_arrChi, m_arrExposedGang, m_arrConcealedGang,
                                                 m_arrAddedGang};
    for (const std::vector<MJMeldRecord>* list : lists)
        for (const MJMeldRecord& r : list[seat])
            if (IsWildTile(r.nTiles[0])) ++n;
    // Exactly four are needed, so a total of five does not qualify. A meld adds at most one,
    // judged by its first tile.
    if (n != 4) return 0;
    hu->OrHuBits(MJ_ITEM_FOUR_WILD);
    return MJ_ITEM_FOUR_WILD;
}

int CMyGameTable::IsMixedOneSuit(int seat, int tile, huDetails* hu, int ways) {
    if (!IsSeat(seat) || IsSpecialShape(hu)) return 0;
    int c[5] = {};
    // CountSuitsInHu zeroes the counts before it fills them and CountSuitsInMelds only adds, so
    // swapping the two calls would lose the melds.
    CountSuitsInHu(seat, tile, hu, ways, 1, c);
    CountSuitsInMelds(seat, 1, c);
    int present = 0;
    for (int i = 0; i < 5; ++i) present += c[i] != 0;
    const bool suit = c[0] || c[1] || c[2];
    // Exactly two classes may be present, slot 3 and one of the suits 0 to 2: counts of 9, 0, 0,
    // 5, 0 pass, while 9, 2, 0, 3, 0 have three classes and fail.
    if (!(c[3] != 0 && present == 2 && suit)) return 0;
    hu->OrHuBits(MJ_ITEM_MY_MIXED_ONE_SUIT);
    return MJ_ITEM_MY_MIXED_ONE_SUIT;
}

int CMyGameTable::IsMixedSuits(int seat, int tile, huDetails* hu, int ways) {
    if (!IsSeat(seat) || IsSpecialShape(hu)) return 0;
    int c[5] = {};
    CountSuitsInHu(seat, tile, hu, ways, 1, c);
    CountSuitsInMelds(seat, 1, c);
    // Two of the three suit slots are enough; slots 3 and 4 play no part.
    if ((c[0] != 0) + (c[1] != 0) + (c[2] != 0) < 2) return 0;
    hu->OrHuBits(MJ_ITEM_MY_MIXED_SUITS);
    return MJ_ITEM_MY_MIXED_SUITS;
}

// Adds to *n without resetting it, so the caller must start it at 0. The three gang lists are left
// out, so a declared gang is not counted through its meld.
int CMyGameTable::CountQuadKinds(int seat, int, huDetails* hu, int, int* n) {
    if (!IsSeat(seat) || n == nullptr) return 0;
    int counts[MJ_KIND_SLOTS];
    std::memcpy(counts, m_nKindCount[seat], sizeof counts);
    const std::vector<MJMeldRecord>* lists[2] = {m_arrPeng, m_arrChi};
    for (const std::vector<MJMeldRecord>* list : lists)
        for (const MJMeldRecord& r : list[seat])
            for (int i = 0; i < 4; ++i) {
                const int k = r.nTiles[i] >= 0 ? GetKind(r.nTiles[i]) : 0;
                if (MJ_IsValidKindIndex(k)) counts[k] += 1;
            }
    // A kind counts only with exactly four copies, and wild kinds never do.
    for (int k = 1; k <= MJ_MAX_KIND; ++k)
        if (counts[k] == 4 && !MJ_CallWildKind(k, m_nWildTile, m_nWildTile2, m_dwRuleOptions)) *n += 1;
    if (*n < 1) return 0;
    hu->OrHuBits(MJ_ITEM_MY_FOUR_TILES);
    return MJ_ITEM_MY_FOUR_TILES;
}

int CMyGameTable::CountSuitsInHu(int, int, const huDetails* hu, int, int flag, int* counts) {
    if (counts == nullptr) return 0;
    for (int i = 0; i < 5; ++i) counts[i] = 0;
    if (hu == nullptr) return 0;
    for (int u = 1; u <= ScoreUnitsIn(hu); ++u)
        for (int w = 1; w <= 4; ++w) {
            const int k = hu->UnitWord(u, w);
            // Entries of 0 or below and wild kinds belong to no suit here, so a wild tile cannot
            // bring in a class of its own.
            if (k <= 0 || MJ_CallWildKind(k, m_nWildTile, m_nWildTile2, m_dwRuleOptions)) continue;
            const int c = GetSuitIndex(k, flag);
            if (c >= 0 && c < 5) counts[c] += 1;
        }
    return CountClassesUsed(counts);
}

// Adds one per meld to counts already started, judged by the meld's first tile. A meld whose first
// tile is wild adds nothing.
int CMyGameTable::CountSuitsInMelds(int seat, int flag, int* counts) {
    if (!IsSeat(seat) || counts == nullptr) return 0;
    const std::vector<MJMeldRecord>* lists[5] = {m_arrPeng, m_arrChi, m_arrExposedGang, m_arrConcealedGang,
                                                 m_arrAddedGang};
    for (const std::vector<MJMeldRecord>* list : lists)
        for (const MJMeldRecord& r : list[seat]) {
            const int t = r.nTiles[0];
            const int k = t >= 0 ? GetKind(t) : 0;
            if (k <= 0 || IsWildTile(t)) continue;
            const int c = GetSuitIndex(k, flag);
            if (c >= 0 && c < 5) counts[c] += 1;
        }
    return CountClassesUsed(counts);
}

int CMyGameTable::AllMelds258(int seat) {
    // A seat with no melds gives 0, so a result of 1 means that there are melds and none of their
    // tiles breaks the 2-5-8 rule. Empty slots and wild tiles are passed over.
    if (!IsSeat(seat) || !HasMelds(seat)) return 0;
    const std::vector<MJMeldRecord>* lists[5] = {m_arrPeng, m_arrChi, m_arrExposedGang, m_arrConcealedGang,
                                                 m_arrAddedGang};
    for (const std::vector<MJMeldRecord>* list : lists)
        for (const MJMeldRecord& r : list[seat])
            for (int i = 0; i < 4; ++i) {
                const int t = r.nTiles[i];
                if (t < 0 || IsWildTile(t)) continue;
                if (!MJ_IsKind258(GetKind(t))) return 0;
            }
    return 1;
}

// The generic items these hu types replace.
int CMyGameTable::ItemAllTriplets(int seat, int tile, huDetails* hu, int ways) {
    return IsAllTriplets(seat, tile, hu, ways);
}
// Uses CheckHuKLMN and not IsHardWin, so a hand without wild tiles gives 0 here.
int CMyGameTable::ItemWildAtOwnFace(int seat, int tile, huDetails* hu, int ways) {
    return CheckHuKLMN(seat, tile, hu, ways);
}
int CMyGameTable::ItemFourWild(int seat, int tile, huDetails* hu, int ways) {
    return IsFourWilds(seat, tile, hu, ways);
}
int CMyGameTable::ItemLastTile(int seat, int tile, huDetails* hu, int ways) {
    return IsLastTile(seat, tile, hu, ways);
}
int CMyGameTable::ItemConcealedHand(int seat, int tile, huDetails* hu, int ways) {
    return IsConcealed(seat, tile, hu, ways);
}

// ---- the hard win with wild tiles at their own face ----

int MJ_MyCanJokerReverseUnit(const HuUnit& unit, int w1, int w2, DWORD rule) {
    int k[4];
    for (int i = 0; i < 4; ++i) {
        const int32_t v = unit.aryIndexes[i];
        // A negative index marks a place filled by a wild tile, and its magnitude is the kind. A
        // pair of 5 and -5 therefore matches, while 5 and -9 does not. Negating through unsigned
        // avoids overflow at the smallest int32_t.
        k[i] = v < 0 ? static_cast<int>(0u - static_cast<uint32_t>(v)) : v;
    }
    switch (unit.nType) {
        case MJ_UNIT_PAIR:
            return k[0] == k[1] ? 1 : 0;
        case MJ_UNIT_TRIPLET:
            return k[0] == k[1] && k[1] == k[2] ? 1 : 0;
        case MJ_UNIT_FOUR:
            return k[0] == k[1] && k[1] == k[2] && k[2] == k[3] ? 1 : 0;
        case MJ_UNIT_RUN: {
            int counts[MJ_KIND_SLOTS] = {};
            for (int i = 0; i < 3; ++i) {
                // Kinds index counts, so one outside 0..63 is logged and left out of the run.
                if (k[i] < 0 || k[i] > 63) {
                    WriteLog("KLMN MJ_MyCanJokerReverseUnit  unit.aryIndexes 0 = %d,1 = %d ,2 = %d", k[0],
                             k[1], k[2]);
                    continue;
                }
                counts[k[i]] += 1;
            }
            // A run starting at k[0] reaches k[0] + 2, so 61 is the last start that stays within
            // index 63.
            if (k[0] < 0 || k[0] > 61) return 0;
            return MJ_CanFormRun(counts, k[0], w1, w2, rule) ? 1 : 0;
        }
        default:
            return 0;
    }
}

int CMyGameTable::CheckHuKLMN(int seat, int tile, huDetails* hu, int ways) {
    if (!IsSeat(seat) || hu == nullptr) return 0;
    const int u = hu->GetUnitsCount();
    if (u < 0 || u > 7) {
        WriteLog("Hu_KLMN = %d", u);
        return 0;
    }
    if (!(m_dwRuleOptions & MJ_RULE_WILD) || m_nWildTile == -1) return 0;
    // A hand that already wins without wild tiles belongs to that item, so this one refuses it and
    // the two never hold together.
    if (ItemNoWild(seat, tile, hu, ways)) return 0;
    int counts[MJ_KIND_SLOTS];
    CopyCountsForWin(seat, tile, ways, counts);
    const int t = hu->UnitWord(1, 0);
    if (t == MJ_UNIT_THIRTEEN_APART || t == MJ_UNIT_SEVEN_HONORS || t == MJ_UNIT_ALL_HONORS ||
        t == MJ_UNIT_ALL_258) {
        // For the other three shapes the unit type doubles as the flag passed on; all 2-5-8 has a
        // separate hu flag and must be translated.
        const DWORD shape = t == MJ_UNIT_ALL_258 ? MJ_HU_ALL_258 : static_cast<DWORD>(t);
        // The shape check writes into this scratch record, so the caller's record gets only the
        // own-face bit set below.
        huDetails scratch;
        scratch.Clear();
        int ignored = 0, wc2 = 0, tk = 0;
        if (!MJ_CheckShapeOwnFace(counts, tile, m_nWildTile, m_nWildTile2, &ignored, &wc2, &tk,
                                  m_dwRuleOptions, m_dwScoreMask, &scratch, shape))
            return 0;
    } else {
        for (int n = 1; n <= u; ++n) {
            const HuUnit unit = MJ_GetHuUnit(hu, n);
            bool wild = false;
            for (int i = 0; i < 4; ++i) wild = wild || unit.aryIndexes[i] < 0;
            // Only units holding a wild place are tested. A single one that fails at its own face
            // makes the whole win soft.
            if (wild && !MJ_MyCanJokerReverseUnit(unit, m_nWildTile, m_nWildTile2, m_dwRuleOptions)) return 0;
        }
    }
    hu->OrHuBits(MJ_ITEM_WILD_AT_OWN_FACE);
    return MJ_ITEM_WILD_AT_OWN_FACE;
}
