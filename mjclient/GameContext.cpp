/*
 * Answers questions about the table by picking 32-bit words out of the table state and the round
 * result, and turns server chairs into screen positions around the player's own chair. Word reads
 * go through HeaderWord and ResultWord, which fetch the record through virtual getters and answer
 * 0 for a word out of range; the two setters write into the same table state in place. Seat
 * arithmetic rests on the chair count and the application's own seat, so its answers move when
 * either changes. The remaining methods build chat texts and side-panel sizes.
 */
#include "mjclient/GameContext.h"

#include "framework/app/GameFrameApp.h"
#include "net/ByteBuffer.h"
#include "platform/win/Window.h"

CGameFrameApp* CGameContext::GetApp() {
    return m_pApp != nullptr ? m_pApp : CGameFrameApp::GetApp();
}

int CGameContext::HeaderWord(int k) {
    DWORD n = 0;
    const BYTE* p = GetTableState(&n);
    const DWORD nOffset = 4 * static_cast<DWORD>(k);
    // The tests come before the read, and n - 4 cannot wrap because n < 4 is caught first. With k
    // = 14 the offset is 56: a 60-byte record is read, a 56-byte one gives 0.
    if (p == nullptr || k < 0 || n < 4 || nOffset > n - 4) return 0;
    return static_cast<int>(MJ_ReadU32(p + nOffset));
}

int CGameContext::ResultWord(int k) {
    DWORD n = 0;
    const BYTE* p = GetRoundResult(&n);
    const DWORD nOffset = 4 * static_cast<DWORD>(k);
    if (p == nullptr || k < 0 || n < 4 || nOffset > n - 4) return 0;
    return static_cast<int>(MJ_ReadU32(p + nOffset));
}

int CGameContext::GetNamedBaseSilver() {
    // The playing bit wins over a noted base, so a note still held during a hand does not change
    // the answer; a negative note counts as none.
    return IsPlaying() || m_nNamedBase < 0 ? GetBaseSilver() : m_nNamedBase;
}

void CGameContext::Reset() {
    ForgetNamedBase();
    IGameContext::Reset();
}

BOOL CGameContext::IsPlaying() {
    return (GetStatusWord() & 0x1) != 0 ? TRUE : FALSE;
}

void CGameContext::SetStatusWord(DWORD dwStatus) {
    DWORD n = 0;
    BYTE* p = GetTableState(&n);
    // Word 14 fills bytes 56 to 59, hence the minimum of 60; with a shorter record the new status
    // is dropped silently.
    if (p != nullptr && n >= 4 * 15) MJ_WriteU32(p + 4 * 14, dwStatus);
}

void CGameContext::SetCurrentChair(int nChair) {
    DWORD n = 0;
    BYTE* p = GetTableState(&n);
    if (p != nullptr && n >= 4 * 14) MJ_WriteU32(p + 4 * 13, static_cast<DWORD>(nChair));
}

BOOL CGameContext::HasIndicatorTile() {
    DWORD n = 0;
    // This length test is needed because HeaderWord gives 0 for an absent word, and 0 would pass
    // as a tile below.
    if (GetTableState(&n) == nullptr || n < 4 * 37) return FALSE;
    return HeaderWord(36) != -1 ? TRUE : FALSE;
}

void CGameContext::GetDice(int anDice[4]) {
    for (int i = 0; i < 4; ++i) anDice[i] = HeaderWord(23 + i);
}

// ---- seat arithmetic

int CGameContext::OwnChair() {
    CGameFrameApp* pApp = GetApp();
    return pApp != nullptr ? pApp->GetMySeat() : -1;
}

int CGameContext::NextChair(int nChair) {
    const int n = m_nChairCount;
    if (n <= 0) return -1;
    // The second + n and % n bring a negative remainder back into 0 to n - 1.
    return ((nChair + 1) % n + n) % n;
}

int CGameContext::PrevChair(int nChair) {
    const int n = m_nChairCount;
    if (n <= 0) return -1;
    return ((n + nChair - 1) % n + n) % n;
}

int CGameContext::OppositeChair(int nChair) {
    return ((nChair + 2) % 4 + 4) % 4;
}

int CGameContext::ChairToPosition(int nChair) {
    const int nOwn = OwnChair();
    // A chair outside the table has no place on the screen.
    if (nOwn < 0 || nOwn >= m_nChairCount || nChair < 0 || nChair >= m_nChairCount) return -1;
    // The order matters on small tables: with two chairs the next and previous chair are the same
    // one, and it takes position 0. The opposite chair comes last because with three chairs it can
    // equal a neighbour. With four chairs and own chair 2, chair 3 gets 0, chair 1 gets 2 and
    // chair 0 gets 1.
    if (nChair == nOwn) return 3;
    if (nChair == NextChair(nOwn)) return 0;
    if (nChair == PrevChair(nOwn)) return 2;
    if (nChair == OppositeChair(nOwn)) return 1;
    return -1;
}

int CGameContext::PositionToChair(int nPosition) {
    const int nOwn = OwnChair();
    if (nOwn < 0 || nOwn >= m_nChairCount) return -1;
    switch (nPosition) {
        case 3:
            return nOwn;
        case 0:
            return NextChair(nOwn);
        case 1:
            return OppositeChair(nOwn);
        case 2:
            return PrevChair(nOwn);
        default:
            return -1;
    }
}

int CGameContext::NextPosition(int nPosition) {
    // Three chairs leave position 1 empty, so the step jumps over it: 3, 0, 2, then 3 again.
    if (m_nChairCount == 3 && nPosition == 0) return 2;
    return ((nPosition + 1) % 4 + 4) % 4;
}

int CGameContext::PrevPosition(int nPosition) {
    if (m_nChairCount == 3 && nPosition == 2) return 0;
    return ((nPosition + 3) % 4 + 4) % 4;
}

int CGameContext::OppositePosition(int nPosition) {
    return ((nPosition + 2) % 4 + 4) % 4;
}

void CGameContext::GetNeighbourPositions(int nPosition, int* pnFirst, int* pnSecond) {
    static const int kFour[4][2] = {{1, 3}, {0, 2}, {1, 3}, {0, 2}};
    // Rows are indexed by position, and no pair here names the empty position 1. Chair counts
    // other than 3 and 4 leave both results at -1.
    static const int kThree[4][2] = {{2, 3}, {0, 2}, {0, 3}, {0, 2}};
    *pnFirst = -1;
    *pnSecond = -1;
    if (nPosition < 0 || nPosition > 3) return;
    if (m_nChairCount == 4) {
        *pnFirst = kFour[nPosition][0];
        *pnSecond = kFour[nPosition][1];
    } else if (m_nChairCount == 3) {
        *pnFirst = kThree[nPosition][0];
        *pnSecond = kThree[nPosition][1];
    }
}

void CGameContext::GetOtherPositions(int nPosition, int* pnFirst, int* pnSecond) {
    switch (nPosition) {
        case 0:
            *pnFirst = 2;
            *pnSecond = 1;
            break;
        case 1:
            *pnFirst = 0;
            *pnSecond = 2;
            break;
        case 2:
            *pnFirst = 0;
            *pnSecond = 1;
            break;
        default:
            break;
    }
    if (m_nChairCount == 3 && *pnFirst == 1) {
        *pnFirst = *pnSecond;
        *pnSecond = 1;
    }
}

void CGameContext::PlaySystemSound(int nSoundId, DWORD dwFlags) {
    CGameFrameApp* pApp = GetApp();
    if (pApp == nullptr || pApp->IsSilent()) return;
    pApp->PlayResourceSound(nSoundId, dwFlags);
}

// ---- texts

CString CGameContext::GetBaseWording() {
    return IsSilverGame() ? CString("基础银") : CString("基础分");
}

CString CGameContext::GetTotalWording() {
    return CString("总");
}

CString CGameContext::GetRoundHeaderLine() {
    CGameFrameApp* pApp = GetApp();
    const int nBanker = GetBankerChair();
    CString strBanker = pApp != nullptr ? pApp->GetSeatName(nBanker) : CString();
    CString strLine;
    if (IsSilverGame()) {
        strLine.Format("【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 两\r\n", GetRoundNumber(),
                       strBanker.GetString(), GetBaseWording().GetString(), GetBaseSilver());
    } else {
        strLine.Format("【第%d局】庄：<c=255>%s <>\r\n         %s：<c=255>%d<> 分\r\n", GetRoundNumber(),
                       strBanker.GetString(), GetBaseWording().GetString(), GetBaseScore());
    }
    return strLine;
}

// ---- side-panel sizes

BOOL CGameContext::IsSmallScreen() {
    CGameFrameApp* pApp = GetApp();
    return pApp != nullptr && pApp->IsSmallScreen() ? TRUE : FALSE;
}

int CGameContext::GetScreenWidthPart() {
    // Multiplying before dividing keeps the precision: a width of 1920 gives 26880 / 18 = 1493, or
    // 1483 on a small screen.
    const int nWidth = GetSystemMetrics(SM_CXSCREEN) * 14 / 18;
    return IsSmallScreen() ? nWidth - 10 : nWidth;
}

int CGameContext::GetScreenHeightPart() {
    return GetSystemMetrics(SM_CYSCREEN) / 6;
}

int CGameContext::GetRowHeight() {
    return IsSmallScreen() && m_nMode == 2 ? 72 : 36;
}

int CGameContext::GetListHeightA() {
    // Four chairs give 120 on a small screen and 200 otherwise.
    return IsSmallScreen() ? m_nChairCount * 16 + 56 : m_nChairCount * 32 + 72;
}

int CGameContext::GetListHeightB() {
    return IsSmallScreen() ? m_nChairCount * 16 + 68 : m_nChairCount * 24 + 68;
}
