/*
 * Keeps the game's records as raw byte buffers: table state, round result and table base. The
 * Store and Set methods check the length and copy a whole record in, and the getters read words at
 * fixed offsets or hand out pointers into the same buffers. A serial is advanced when the table
 * state is cleared or replaced. Tile values are not checked here, so records have to be validated
 * before they are stored.
 */
#include <cstring>

#include "game/MyGameData.h"
#include "game/MyMainGameWords.h"
#include "net/ByteBuffer.h"

namespace {

constexpr DWORD kSeatMark = 2;
constexpr int kMarkedChairs = 8;
// Where the table state keeps the seat view's flower lists and counts.
constexpr int kStateFlowerCounts = 5556;
constexpr int kStatusOffset = 56;

// Does no range check: callers keep nChair within 0 to 7.
int SeatWordOffset(int nChair) {
    return TableBaseRecord::OFF_SEAT_STATES + 4 * nChair;
}

// Copies a 32-entry tile list; the count is the entries before the first -1.
int CopyTileList(const BYTE* pList, int anTiles[32]) {
    // Stays -1 until the first end mark is met. The loop still copies the rest, so all 32 entries
    // of anTiles are set, and a list with no end mark counts 32.
    int nCount = -1;
    for (int i = 0; i < 32; ++i) {
        anTiles[i] = static_cast<int>(MJ_ReadU32(pList + 4 * i));
        if (anTiles[i] == -1 && nCount < 0) nCount = i;
    }
    return nCount < 0 ? 32 : nCount;
}

}  // namespace

BOOL CMyGameData::IsSeatMarked(int nChair) {
    if (nChair < 0 || nChair >= kMarkedChairs) return FALSE;
    return (MJ_ReadU32(m_Base.bytes + SeatWordOffset(nChair)) & kSeatMark) != 0 ? TRUE : FALSE;
}

void CMyGameData::ClearTableState() {
    std::memset(m_State.bytes, 0, sizeof(m_State.bytes));
    ++m_dwStateSerial;
}

void CMyGameData::MarkSeat(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < 16) return;
    const int nChair = static_cast<int>(MJ_ReadU32(pBody + 12));
    // The chair comes from the message and selects the place to write, so a bad one must stop
    // here.
    if (nChair < 0 || nChair >= kMarkedChairs) return;
    BYTE* p = m_Base.bytes + SeatWordOffset(nChair);
    // Sets the one bit and keeps the others in the seat's word.
    MJ_WriteU32(p, MJ_ReadU32(p) | kSeatMark);
}

// Takes the mark off all eight chairs and leaves the other bits of their words, then lets the base
// class reset its part.
void CMyGameData::Reset() {
    for (int c = 0; c < kMarkedChairs; ++c) {
        BYTE* p = m_Base.bytes + SeatWordOffset(c);
        MJ_WriteU32(p, MJ_ReadU32(p) & ~kSeatMark);
    }
    CGameContext::Reset();
}

BOOL CMyGameData::StoreSeatView(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < MySeatView::SIZE) return FALSE;
    // Must come before the copy, so that nothing of the old hand's reset touches the new data.
    Reset();
    std::memcpy(m_State.bytes, pBody, MySeatView::SIZE);
    // Runs after the copy, so seat view bytes that landed between the melds and the flowers are
    // wiped too. The flowers are then taken from pBody, because the state keeps them at another
    // offset than the seat view does.
    std::memset(m_State.bytes + MyTableState::OFF_MELDS, 0, kStateFlowers - MyTableState::OFF_MELDS);
    ++m_dwStateSerial;
    std::memcpy(m_State.bytes + kStateFlowers, pBody + MySeatView::OFF_FLOWERS,
                MySeatView::OFF_FLOWER_COUNTS - MySeatView::OFF_FLOWERS);
    std::memcpy(m_State.bytes + kStateFlowerCounts, pBody + MySeatView::OFF_FLOWER_COUNTS, 16);
    return TRUE;
}

BOOL CMyGameData::StoreRoundResult(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < MyRoundResult::SIZE) return FALSE;
    // Clears the status word alone; the rest of the table state stays readable after the round,
    // and the serial does not move.
    MJ_WriteU32(m_State.bytes + kStatusOffset, 0);
    std::memcpy(m_Result.bytes, pBody, MyRoundResult::SIZE);
    // The result names the next hand's base; a silver notice may name another.
    NoteNamedBase(static_cast<int>(MJ_ReadU32(pBody + 4 * MJResultHeader::W_UNIT_SILVER_BASE)));
    return TRUE;
}

BOOL CMyGameData::SetTableState(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < MyTableState::SIZE) return FALSE;
    std::memcpy(m_State.bytes, pBody, MyTableState::SIZE);
    ++m_dwStateSerial;
    // A full table state replaces whatever base an earlier result had named.
    ForgetNamedBase();
    return TRUE;
}

// The pointer is writable and leads into the member itself; changes made through it do not advance
// the serial.
BYTE* CMyGameData::GetTableState(DWORD* pnLength) {
    if (pnLength != nullptr) *pnLength = MyTableState::SIZE;
    return m_State.bytes;
}

const BYTE* CMyGameData::GetMeldsBlock(DWORD* pnLength) {
    if (pnLength != nullptr) *pnLength = MyTableState::SIZE - MyTableState::OFF_MELDS;
    return m_State.bytes + MyTableState::OFF_MELDS;
}

const BYTE* CMyGameData::GetRoundResult(DWORD* pnLength) {
    if (pnLength != nullptr) *pnLength = MyRoundResult::SIZE;
    return m_Result.bytes;
}

BYTE* CMyGameData::GetTableBaseRecord(DWORD* pnLength) {
    if (pnLength != nullptr) *pnLength = TableBaseRecord::SIZE;
    return m_Base.bytes;
}

int CMyGameData::GetMyHand(int anTiles[32]) {
    return CopyTileList(m_State.bytes + MySeatView::OFF_HAND, anTiles);
}

int CMyGameData::GetResultHand(int nChair, int anTiles[32]) {
    if (nChair < 0 || nChair > 3) {
        // Filled with end marks, so a caller that scans the list instead of using the count also
        // sees an empty hand.
        for (int i = 0; i < 32; ++i) anTiles[i] = -1;
        return 0;
    }
    // A hand takes 32 words, 128 bytes, so chair 2 starts 256 bytes into the hands.
    return CopyTileList(m_Result.bytes + MyRoundResult::OFF_HANDS + 128 * nChair, anTiles);
}

int CMyGameData::GetSeatTileCount(int nChair) {
    if (nChair < 0 || nChair > 3) return 0;
    return static_cast<int>(MJ_ReadU32(m_State.bytes + MySeatView::OFF_TILE_COUNTS + 4 * nChair));
}
