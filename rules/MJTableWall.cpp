// The wall registry of the mahjong table: every tile's place (wall, hand,
// meld, discards, flowers) and the per-seat kind counts kept in step with it;
// dice, wall start and far end, the deal, draws and the debug wall.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "rules/MJTable.h"
#include "util/FrameUtil.h"
#include "util/YskUtil.h"

namespace {

// "test.ini" beside the program.
CString TestIniPath() {
    // Zero-filled, so the path reads as empty if the call fails.
    char exe[MAX_PATH] = {};
    GetModuleFileName(nullptr, exe, MAX_PATH);
    CString folder;
    SplitPath(exe, SPLIT_DRIVE | SPLIT_DIR, folder);
    return folder + "test.ini";
}

}  // namespace

// ---- helpers ----

MJWallRecord* CMJTable::WallAt(int index) {
    // Callers must test for null. The pointer holds only as long as m_arrWall is not resized.
    if (index < 0 || index >= static_cast<int>(m_arrWall.size())) return nullptr;
    return &m_arrWall[static_cast<size_t>(index)];
}

MJWallRecord* CMJTable::RecordOf(int tile) {
    if (tile < 0) return nullptr;
    for (MJWallRecord& r : m_arrWall)
        if (r.nTile == tile) return &r;
    return nullptr;
}

// A kind is suit times m_nKindBase plus value: with a base of 10, suit 2 and value 5 give 25.
// Results outside the count arrays become -1, so anything else can be used as an index.
int CMJTable::RecordKind(const MJWallRecord& r) const {
    const int kind = r.nSuit * m_nKindBase + r.nValue;
    return kind >= 0 && kind < MJ_KIND_SLOTS ? kind : -1;
}

// Clamped to the array size because the loops over kinds use it directly as their end.
int CMJTable::KindBound() const {
    return std::clamp(m_nKindBound, 0, static_cast<int>(MJ_KIND_SLOTS));
}

int CMJTable::SmallBound() const {
    return std::clamp(m_nSmallBound, 0, static_cast<int>(MJ_KIND_SLOTS));
}

void CMJTable::AddKindCount(int seat, const MJWallRecord& r, int delta) {
    const int kind = RecordKind(r);
    if (seat < 0 || seat >= MAX_SEATS || kind < 0) return;
    int& c = m_nKindCount[seat][kind];
    c += delta;
    // A count never goes below zero, whatever delta is given. UncountIndex instead refuses and
    // reports it.
    if (c < 0) c = 0;
}

// ---- dice, wall start, far end ----

int CMJTable::RollDice() {
    RollTwoDice(&m_nDice[0], &m_nDice[1], 0);
    if (m_dwRuleOptions & MJ_RULE_SECOND_DICE)
        RollTwoDice(&m_nDice[2], &m_nDice[3], 1);
    else
        m_nDice[2] = m_nDice[3] = 0;
    return 1;
}

int CMJTable::GetWallStart() {
    const int n = Seats(), w = m_nWallSize;
    if (n <= 0 || w <= 0) return 0;
    const int sum = m_nDice[0] + m_nDice[1];
    // With 4 seats, 136 tiles, banker 1 and dice 3 and 4, the sum is 7: side (1 - 3 + 4) = 2,
    // times 34 is 68, plus 14 gives index 82. Adding n keeps the side from going negative.
    const int start = ((m_nBanker - sum % n + n) * (w / n) + 2 * sum) % w;
    return start < 0 ? start + w : start;
}

int CMJTable::GetFarEnd() {
    if (!(m_dwRuleOptions & MJ_RULE_WILD) || m_nWallSize <= 0) return -1;
    // Counts back from the wall start by twice the dice sum: start 82 and sum 7 give 82 - 14 + 136
    // = 204, which wraps to 68. m_nWallStart must therefore be set first.
    const int far = (m_nWallStart - 2 * (m_nDice[0] + m_nDice[1]) + m_nWallSize) % m_nWallSize;
    return far < 0 ? far + m_nWallSize : far;
}

int CMJTable::GetWildIndicatorTile() {
    if (!(m_dwRuleOptions & MJ_RULE_WILD) || m_nFarEnd < 0) return -1;
    const int tile = GetWallTile(m_nFarEnd);
    if (tile < 0) return -1;
    return (m_dwRuleOptions & MJ_RULE_WILD_NEXT) ? NextTile(tile) : tile;
}

int CMJTable::NextTile(int tile) {
    // Ids step by one and wrap inside the blocks 0 to 35, 36 to 71 and 72 to 107. From 108 on they
    // run in sevens, split four and three, with each part wrapping to its first id: 110 gives 111,
    // 118 gives 108 and 121 gives 112.
    switch (tile) {
        case 35:
            return 0;
        case 71:
            return 36;
        case 107:
            return 72;
        case 111:
        case 118:
        case 125:
        case 132:
            return 108;
        case 114:
        case 121:
        case 128:
        case 135:
            return 112;
        default:
            return tile + 1;
    }
}

int CMJTable::IsNotStatusA() {
    return (m_dwStatus & STATUS_A) ? 0 : 1;
}

// ---- round set-up ----

int CMJTable::ChooseBanker() {
    // The order matters. The wall start needs the banker and the dice, the deal needs the wall
    // start and its first seat, the far end needs the wall start, and the wild tile is read from
    // the wall at the far end.
    ShuffleWall();
    m_nBanker = PickBanker();
    m_nWallStart = GetWallStart();
    m_nDealStartSeat = GetDealStartSeat();
    DealWall();
    m_nFarEnd = GetFarEnd();
    m_nWildTile = GetWildIndicatorTile();
    m_nOpeningSeat = GetOpeningSeat();
    return 1;
}

int CMJTable::AfterChooseBanker() {
    // Matches what DealWall hands out: 4 seats of 13 plus one extra make 53. With the wall start
    // at 82 and 136 tiles, the cursor lands on 135.
    m_nFrontDrawn = Seats() * GetHandSize() + 1;
    m_nDrawCursor = m_nWallSize > 0 ? (m_nFrontDrawn + m_nWallStart) % m_nWallSize : 0;
    return 1;
}

int CMJTable::ShuffleWall() {
    CDWordArray order;
    const CTableUser* p = m_pSeatPlayer[0];
    const int k = p != nullptr ? p->m_nSeedOnes + 10 * p->m_nSeedTens : 0;
    RandomPermutation(order, m_nWallSize, k);
    std::vector<int> tiles(static_cast<size_t>(order.GetSize()));
    for (size_t i = 0; i < tiles.size(); ++i)
        tiles[i] = static_cast<int>(order.GetAt(static_cast<INT_PTR>(i)));
    // Runs between the shuffle and the build so that a test order enters the wall the normal way.
    // Its result can be ignored because a refused file leaves the order untouched.
    LoadTestWall(tiles.data(), static_cast<int>(tiles.size()));
    return BuildWall(tiles.data(), static_cast<int>(tiles.size()));
}

// A debugging aid: test.ini [Card] Made = 1 and Total = the wall order as
// "id|id|...". Only a reordering of the ids the wall already has is taken,
// so a bad file can never put one tile in the wall twice. The order is never
// written back: it would leave every round's hidden wall on disk.
int CMJTable::LoadTestWall(int* order, int n) {
    if (order == nullptr || n <= 0) return 0;
    const CString file = TestIniPath();
    if (GetPrivateProfileInt("Card", "Made", 0, file) == 0) return 0;
    std::vector<char> text(4096 + 1, 0);
    GetPrivateProfileString("Card", "Total", "", text.data(), static_cast<DWORD>(text.size()), file);
    std::vector<char*> fields(514, nullptr);
    const int count = SplitFields(text.data(), fields.data(), static_cast<int>(fields.size()), nullptr);
    if (count < n) return 0;
    std::vector<int> loaded(static_cast<size_t>(n));
    // atoi turns an unreadable field into 0; the comparison below refuses that unless 0 is the
    // very id that is missing.
    for (int i = 0; i < n; ++i) loaded[static_cast<size_t>(i)] = std::atoi(fields[static_cast<size_t>(i)]);
    // Sorted copies are compared, so a repeated or missing id is caught, and the caller's order is
    // overwritten only after they match.
    std::vector<int> want(order, order + n), got(loaded);
    std::sort(want.begin(), want.end());
    std::sort(got.begin(), got.end());
    if (want != got) return 0;
    std::copy(loaded.begin(), loaded.end(), order);
    return 1;
}

int CMJTable::LoadTestValue(const char* key, int value) {
    if (key == nullptr) return value;
    const CString file = TestIniPath();
    // With Made set, the file supplies the value, and a missing key reads as 0. Otherwise the
    // current value is saved under the key and returned unchanged.
    if (GetPrivateProfileInt("Card", "Made", 0, file) != 0)
        return static_cast<int>(GetPrivateProfileInt("Card", key, 0, file));
    CString text;
    text.Format("%d", value);
    WritePrivateProfileString("Card", key, text, file);
    return value;
}

int CMJTable::GetHandSize() {
    return (m_dwRuleOptions & MJ_RULE_LONG_HANDS) ? 16 : 13;
}

int CMJTable::DealWall() {
    const int n = Seats(), w = m_nWallSize;
    if (n <= 0 || w <= 0 || !IsValidSeat(m_nDealStartSeat)) return 0;
    int p = m_nWallStart;
    int dealt = 0;
    auto give = [&](int seat, int count) {
        // p advances even when a record is missing, so the later seats still get the tiles at
        // their proper places.
        for (int i = 0; i < count; ++i, ++p) {
            MJWallRecord* r = WallAt(((p % w) + w) % w);
            if (r == nullptr) continue;
            r->nState = TS_HAND;
            r->nOwner = seat;
            AddKindCount(seat, *r, 1);
            ++dealt;
        }
    };
    const int first = m_nDealStartSeat;
    // Hands of 13 take three rounds of four, then two tiles for the first seat and one for each
    // other seat. Hands of 16 take four rounds and one extra. Either way the first seat holds one
    // more and can discard without drawing.
    const int rounds = GetHandSize() == 16 ? 4 : 3;
    for (int round = 0; round < rounds; ++round) {
        int s = first;
        for (int i = 0; i < n; ++i, s = NextSeat(s)) give(s, 4);
    }
    if (rounds == 4) {
        give(first, 1);
    } else {
        give(first, 2);
        for (int s = NextSeat(first); s != first; s = NextSeat(s)) give(s, 1);
    }
    return dealt;
}

int CMJTable::CheckWall() {
    int counts[MJ_KIND_SLOTS] = {};
    for (const MJWallRecord& r : m_arrWall) {
        const int kind = RecordKind(r);
        if (kind >= 0) counts[kind] += 1;
    }
    if (m_nKindBase <= 0) return 0;
    for (int k = 0; k < KindBound(); ++k)
        if (k % m_nKindBase != 0 && counts[k] != m_nCopiesPerKind) return 0;
    return 1;
}

// ---- lookups ----

int CMJTable::FindWallIndex(int tile) {
    if (tile < 0) return -1;
    for (size_t i = 0; i < m_arrWall.size(); ++i)
        if (m_arrWall[i].nTile == tile) return static_cast<int>(i);
    return -1;
}

int CMJTable::GetTileOwner(int tile) {
    const MJWallRecord* r = RecordOf(tile);
    return r != nullptr ? r->nOwner : -1;
}

int CMJTable::GetTileState(int tile) {
    const MJWallRecord* r = RecordOf(tile);
    // An absent tile gets a state of its own, so it is never mistaken for one lying in the wall.
    return r != nullptr ? r->nState : TS_NOT_IN_WALL;
}

// Changes the state alone. Whoever moves a tile out of a hand must also call UncountTile, or the
// kind counts drift away from the wall records.
int CMJTable::SetTileState(int tile, int state) {
    int old = 0;
    if (tile < 0) return 0;
    for (MJWallRecord& r : m_arrWall)
        if (r.nTile == tile) {
            old = r.nState;
            r.nState = state;
        }
    return old;
}

// Leaves the kind counts alone; MoveTileToSeat is the method that changes owner and counts
// together.
int CMJTable::SetTileOwner(int tile, int seat) {
    int old = 0;
    if (tile < 0) return 0;
    for (MJWallRecord& r : m_arrWall)
        if (r.nTile == tile) {
            old = r.nOwner;
            r.nOwner = seat;
        }
    return old;
}

int CMJTable::CountSeatTiles(int seat) {
    if (seat < 0 || seat >= MAX_SEATS) return 0;
    int sum = 0;
    for (int k = 0; k < MJ_KIND_SLOTS; ++k) sum += m_nKindCount[seat][k];
    return sum;
}

int CMJTable::SeatHoldsTile(int seat, int tile) {
    const MJWallRecord* r = RecordOf(tile);
    // Both tests are needed: discarded and melded tiles keep an owner but are no longer in the
    // hand.
    return r != nullptr && r->nOwner == seat && r->nState == TS_HAND ? 1 : 0;
}

int CMJTable::HoldsAll(int seat, const int* tiles, int n) {
    if (tiles == nullptr || n <= 0) return 0;
    // Negative entries are allowed as empty slots, but at least one must be real, and no tile may
    // appear twice.
    if (CountValidEntries(tiles, n) == 0 || !AllDistinct(tiles, n)) return 0;
    for (int i = 0; i < n; ++i)
        if (tiles[i] >= 0 && !SeatHoldsTile(seat, tiles[i])) return 0;
    return 1;
}

int CMJTable::HoldsAllListed(int seat, const int* tiles) {
    return HoldsAll(seat, tiles, MJ_KIND_SLOTS);
}

int CMJTable::FindFlowerInHand(int seat) {
    for (const MJWallRecord& r : m_arrWall)
        if (r.nState == TS_HAND && r.nOwner == seat && IsFlowerTile(r.nTile)) return r.nTile;
    return -1;
}

// ---- hand counts ----

int CMJTable::MoveTileToSeat(int seat, int tile) {
    MJWallRecord* r = RecordOf(tile);
    if (r == nullptr || r->nState != TS_HAND || r->nOwner == seat || seat < 0 || seat >= MAX_SEATS) return 0;
    // The old owner has to be uncounted before the owner field is overwritten.
    AddKindCount(r->nOwner, *r, -1);
    r->nOwner = seat;
    AddKindCount(seat, *r, 1);
    return 1;
}

int CMJTable::CountTile(int seat, int tile) {
    return CountIndex(seat, FindWallIndex(tile));
}

int CMJTable::UncountTile(int seat, int tile) {
    return UncountIndex(seat, FindWallIndex(tile));
}

int CMJTable::CountIndex(int seat, int index) {
    const MJWallRecord* r = WallAt(index);
    if (r == nullptr || seat < 0 || seat >= MAX_SEATS || RecordKind(*r) < 0) return 0;
    AddKindCount(seat, *r, 1);
    return 1;
}

int CMJTable::UncountIndex(int seat, int index) {
    const MJWallRecord* r = WallAt(index);
    if (r == nullptr || seat < 0 || seat >= MAX_SEATS) return 0;
    const int kind = RecordKind(*r);
    // Refuses at zero and returns 0, so a caller can notice that the tile was not in the count.
    if (kind < 0 || m_nKindCount[seat][kind] <= 0) return 0;
    m_nKindCount[seat][kind] -= 1;
    return 1;
}

// ---- tiles and kinds ----

int CMJTable::GetKind(int tile) {
    // Not range-checked, unlike RecordKind, so callers that index an array with it test the bounds
    // themselves.
    return GetSuit(tile) * m_nKindBase + GetValue(tile);
}

int CMJTable::IsWildTile(int tile) {
    return MJ_IsWildTile(tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions);
}

int CMJTable::IsFlowerTile(int tile) {
    return MJ_IsFlowerTile(tile, m_nWildTile, m_nWildTile2, m_dwRuleOptions);
}

int CMJTable::CountWildInHand(int seat) {
    if (!(m_dwRuleOptions & MJ_RULE_WILD) || m_nWildTile < 0 || seat < 0 || seat >= MAX_SEATS) return 0;
    auto at = [&](int tile) {
        const int kind = GetKind(tile);
        return kind >= 0 && kind < MJ_KIND_SLOTS ? m_nKindCount[seat][kind] : 0;
    };
    return at(m_nWildTile) + (m_nWildTile2 >= 0 ? at(m_nWildTile2) : 0);
}

int CMJTable::CountKinds(const int* tiles, int n, int* counts) {
    if (tiles == nullptr || counts == nullptr) return 0;
    int counted = 0;
    for (int i = 0; i < n; ++i) {
        if (tiles[i] < 0) continue;
        const int kind = GetKind(tiles[i]);
        if (kind < 0 || kind >= MJ_KIND_SLOTS) continue;
        // Adds to what is already there, so the caller must clear counts first or can sum several
        // lists.
        counts[kind] += 1;
        ++counted;
    }
    return counted;
}

int CMJTable::CollectByKind(const int* wanted, const int* tiles, int n, int* out) {
    if (wanted == nullptr || tiles == nullptr || out == nullptr) return 0;
    for (int i = 0; i < n; ++i) out[i] = -1;
    int k = 0;
    for (int kind = 0; kind < KindBound(); ++kind) {
        // wanted works as a yes or no per kind, not as an amount: all listed tiles of a wanted
        // kind are taken, and the output comes out grouped by kind.
        if (wanted[kind] == 0) continue;
        for (int i = 0; i < n && k < n; ++i)
            if (tiles[i] >= 0 && GetKind(tiles[i]) == kind) out[k++] = tiles[i];
    }
    return k;
}

int CMJTable::TilesForKinds(const int* counts, int* out, int seat) {
    if (counts == nullptr || out == nullptr) return 0;
    for (int i = 0; i < MJ_KIND_SLOTS; ++i) out[i] = -1;
    // Picks are marked on a copy, so the real wall keeps its states while no tile is chosen twice.
    std::vector<MJWallRecord> copy = m_arrWall;
    int k = 0;
    for (int kind = 0; kind < KindBound(); ++kind)
        for (int i = 0; i < counts[kind] && k < MJ_KIND_SLOTS; ++i) {
            const int tile = TakeTileOfKind(copy, seat, kind);
            // When the seat runs short of one kind, the search goes on with the next, so the
            // result can hold fewer tiles than asked.
            if (tile < 0) break;
            out[k++] = tile;
        }
    return k;
}

int CMJTable::TakeTileOfKind(std::vector<MJWallRecord>& copy, int seat, int kind) {
    if (m_nKindBase <= 0) return -1;
    // Splits the kind back into suit and value: 25 with a base of 10 is suit 2, value 5.
    for (MJWallRecord& r : copy)
        if (r.nTile >= 0 && r.nOwner == seat && r.nSuit == kind / m_nKindBase &&
            r.nValue == kind % m_nKindBase && r.nState == TS_HAND) {
            r.nState = TS_PICKED;
            return r.nTile;
        }
    return -1;
}

int CMJTable::AnyTileOfKind(int kind) {
    if (m_nKindBase <= 0) return -1;
    // Owner and state do not matter here: the first tile of the kind anywhere in the registry will
    // do.
    for (const MJWallRecord& r : m_arrWall)
        if (r.nSuit == kind / m_nKindBase && r.nValue == kind % m_nKindBase) return r.nTile;
    return -1;
}

namespace {
int CountNonZero(const int* counts, int n) {
    if (counts == nullptr) return 0;
    int c = 0;
    for (int i = 0; i < n; ++i)
        if (counts[i] != 0) ++c;
    return c;
}
int Sum(const int* counts, int n) {
    return counts == nullptr ? 0 : SumArray(counts, n);
}
int FirstNonZero(const int* counts, int n) {
    if (counts == nullptr) return -1;
    for (int i = 0; i < n; ++i)
        if (counts[i] != 0) return i;
    return -1;
}
}  // namespace

int CMJTable::CountNonZeroKinds(const int* counts) {
    return CountNonZero(counts, KindBound());
}
int CMJTable::CountNonZeroShort(const int* counts) {
    // The Short variants stop at SmallBound, where their counterparts run to KindBound.
    return CountNonZero(counts, SmallBound());
}
int CMJTable::SumKinds(const int* counts) {
    return Sum(counts, KindBound());
}
int CMJTable::SumShort(const int* counts) {
    return Sum(counts, SmallBound());
}
int CMJTable::FirstNonZeroKind(const int* counts) {
    return FirstNonZero(counts, KindBound());
}
int CMJTable::FirstNonZeroShort(const int* counts) {
    return FirstNonZero(counts, SmallBound());
}

// ---- draws ----

int CMJTable::IsWallExhausted() {
    // Draws from both ends count against one total, and AfterChooseBanker has already put the
    // dealt tiles into m_nFrontDrawn.
    return m_nFarDrawn + m_nFrontDrawn >= m_nWallSize ? 1 : 0;
}

int CMJTable::Draw(int seat) {
    // These resets happen even if the draw then fails: trying to draw ends the replacement streak,
    // the pending gang and the claims on the last discard.
    m_nReplacementStreak = 0;
    ClearPendingGang();
    ClearClaims();
    if (!IsMJSeat(seat) || m_nWallSize <= 0) return -1;
    if (IsWallExhausted()) return -1;
    // The cursor stays put, so another Draw would return the same index until something such as
    // BurnFrontTile moves it on.
    if (m_nDrawCursor == m_nFarEnd) {
        // The indicator is never drawn; the caller decides what to do here.
        m_nDraws[seat] += 1;
        return m_nFarEnd;
    }
    MJWallRecord* r = WallAt(m_nDrawCursor);
    // At most one taken record is skipped; if the next one is taken too, the draw fails.
    if (r != nullptr && r->nState != TS_WALL) {
        m_nDrawCursor = (m_nDrawCursor + 1) % m_nWallSize;
        r = WallAt(m_nDrawCursor);
    }
    if (r == nullptr || r->nTile < 0 || r->nState != TS_WALL) return -1;
    r->nState = TS_HAND;
    r->nOwner = seat;
    AddKindCount(seat, *r, 1);
    m_nFrontDrawn += 1;
    // Returns the wall index, whereas DrawFromFarEnd returns the tile id.
    const int index = m_nDrawCursor;
    m_nDrawCursor = (m_nDrawCursor + 1) % m_nWallSize;
    m_nDraws[seat] += 1;
    return index;
}

int CMJTable::BurnFrontTile() {
    if (m_nWallSize <= 0) return m_nDrawCursor;
    // Only a tile still in the wall is burnt; one that someone holds stays theirs.
    MJWallRecord* r = WallAt(m_nDrawCursor);
    if (r != nullptr && r->nState == TS_WALL) r->nState = TS_DISCARDED;
    // The position counts as drawn whether or not a tile was burnt, keeping IsWallExhausted in
    // step with the cursor.
    m_nFrontDrawn += 1;
    m_nDrawCursor = (m_nDrawCursor + 1) % m_nWallSize;
    return m_nDrawCursor;
}

int CMJTable::DrawFromFarEnd(int seat) {
    if (!IsMJSeat(seat) || m_nWallSize <= 0) return -1;
    if (IsWallExhausted()) return -1;
    int skipped = 0;
    // The helper receives m_nFarDrawn by pointer, so the tally of tail draws is not raised
    // separately here.
    int index = MJ_NextTailWallIndex(m_nWallStart, m_nFarEnd, m_nWallSize, &m_nFarDrawn, &skipped);
    MJWallRecord* r = WallAt(index);
    if (r == nullptr || r->nState != TS_WALL) {
        // The next record only when it too is still in the wall: a tile in
        // someone's hand or melds must never get a second owner.
        index = (index + 1) % m_nWallSize;
        r = WallAt(index);
        if (r == nullptr || r->nState != TS_WALL) return -1;
    }
    if (r->nTile < 0) return -1;
    AddKindCount(seat, *r, 1);
    r->nState = TS_HAND;
    r->nOwner = seat;
    m_nDraws[seat] += 1;
    return r->nTile;
}

int CMJTable::ReplaceFlower(int seat, int tile) {
    const int drawn = DrawFromFarEnd(seat);
    int32_t record[CR_WORDS];
    // Unused words are set to -1 so that they cannot pass for a seat or tile.
    for (int32_t& w : record) w = -1;
    record[CR_SEAT] = seat;
    record[CR_OTHER] = tile;
    // The flower is laid down even when the far end gave nothing, so for a valid seat a result of
    // -1 means only that no replacement came.
    ExecFlower(record, CR_WORDS);
    return drawn;
}
