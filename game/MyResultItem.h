// CMyResultItem: one row of a list of the result window: a player row (the
// seat's silver, score, gang points, multiplier, status and name) or an item
// row (a winning item's name and its count).
#pragma once

#include <cstdint>

#include "engine/controls/richtext/InlineObject.h"

// What a player row shows (14 words).
struct MyResultPlayerRow {
    int32_t nSilver = 0;
    int32_t nScore = 0;
    int32_t nGangPoints = 0;
    int32_t nExponent = 0;
    char szStatus[8] = {};
    char szName[32] = {};
};
static_assert(sizeof(MyResultPlayerRow) == 56, "a player row is 14 words");

// What an item row shows (5 words).
struct MyResultItemRow {
    int32_t nCount = 0;
    char szName[16] = {};
};
static_assert(sizeof(MyResultItemRow) == 20, "an item row is 5 words");

// Copies at most nSize - 1 bytes of the first nLength bytes of pszText (up to
// a NUL), cut on a character boundary, and terminates. The bytes copied.
size_t MJ_CopyTextBounded(char* pDest, size_t nSize, const char* pszText, size_t nLength);

class CMyResultItem : public ListRowItem {
public:
    enum : int { kPlayerRow = 0, kItemRow = 1 };

    CMyResultItem() = default;
    ~CMyResultItem() override = default;

    // Hovered and not selected: frame 2.
    void OnRowEnter() override;
    // Keeps the index, sets the frame (4 selected, else index mod 2) and
    // draws the row's texts.
    void SetIndex(int nIndex) override;

    void SetPlayer(int nSeat, const MyResultPlayerRow& row);
    void SetItem(const MyResultItemRow& row);
    void SetTextColor(COLORREF color) { m_dwTextColor = color; }

    int GetSeat() const { return m_nSeat; }
    int GetRowKind() const { return m_nKind; }
    const MyResultPlayerRow& GetPlayer() const { return m_Player; }
    const MyResultItemRow& GetItem() const { return m_Item; }
    COLORREF GetTextColor() const { return m_dwTextColor; }

private:
    void DrawTexts();

    int m_nSeat = -1;
    int m_nKind = kPlayerRow;
    MyResultPlayerRow m_Player;
    MyResultItemRow m_Item;
    COLORREF m_dwTextColor = 0;
};
