/*
 * Draws one row of the result lists on the row's canvas, as a player row or as an item row.
 * SetPlayer and SetItem store a copy together with its kind, and SetTextColor stores the colour;
 * none of them calls DrawTexts. SetIndex does, so the setters have to come before it for a change
 * to be seen.
 */
#include "game/MyResultItem.h"

#include <cstdio>
#include <cstring>

#include "engine/controls/PlainText.h"
#include "engine/graphics/TextObject.h"
#include "game/MyMainGameWords.h"
#include "platform/base/Gbk.h"

namespace {

constexpr int kPlayerTextY = 8;
constexpr int kItemTextY = 0;

}  // namespace

size_t MJ_CopyTextBounded(char* pDest, size_t nSize, const char* pszText, size_t nLength) {
    if (pDest == nullptr || nSize == 0) return 0;
    size_t n = 0;
    if (pszText != nullptr) {
        while (n < nLength && pszText[n] != '\0') ++n;
        // One byte is held back for the terminator: with nSize 8, four double-byte characters are
        // cut to three, 6 bytes.
        n = GbkSafeCut(pszText, n, nSize - 1);
        std::memcpy(pDest, pszText, n);
    }
    pDest[n] = '\0';
    return n;
}

void CMyResultItem::OnRowEnter() {
    // A selected row keeps its own frame while hovered.
    if (!IsSelected()) SetBodyFrame(2);
}

void CMyResultItem::SetIndex(int nIndex) {
    m_nIndex = nIndex;
    SetBodyFrame(m_bSelected ? 4u : static_cast<DWORD>(nIndex % 2 != 0 ? 1 : 0));
    DrawTexts();
}

void CMyResultItem::SetPlayer(int nSeat, const MyResultPlayerRow& row) {
    m_nSeat = nSeat;
    m_nKind = kPlayerRow;
    m_Player = row;
    // Both text fields stay terminated whatever the caller filled in.
    m_Player.szStatus[sizeof m_Player.szStatus - 1] = '\0';
    m_Player.szName[sizeof m_Player.szName - 1] = '\0';
    // A row with data shows its selection (the list's rule for rows without data).
    SetData(&m_Player, sizeof m_Player);
}

void CMyResultItem::SetItem(const MyResultItemRow& row) {
    m_nKind = kItemRow;
    m_Item = row;
    m_Item.szName[sizeof m_Item.szName - 1] = '\0';
    SetData(&m_Item, sizeof m_Item);
}

void CMyResultItem::DrawTexts() {
    // Without a canvas the stored row stays as it is and is drawn by a later SetIndex.
    if (m_pCanvas == nullptr) return;
    m_pCanvas->Clear();
    m_pCanvas->SetTextColor(m_dwTextColor, 1.0);
    m_pCanvas->SetTextFont(12, 400, "宋体");
    char sz[32];
    if (m_nKind == kPlayerRow) {
        // Another player chose the name: drawn as it stands, never as tags.
        m_pCanvas->DrawText(10, kPlayerTextY, MJ_PlainCanvasText(m_Player.szName).c_str());
        std::snprintf(sz, sizeof sz, "%d两", m_Player.nSilver);
        m_pCanvas->DrawText(169, kPlayerTextY, sz);
        std::snprintf(sz, sizeof sz, "%d分", m_Player.nScore);
        m_pCanvas->DrawText(258, kPlayerTextY, sz);
        std::snprintf(sz, sizeof sz, "%d点", m_Player.nGangPoints);
        m_pCanvas->DrawText(347, kPlayerTextY, sz);
        // The exponent becomes a multiplier: 3 shows 8, while 0 and below show 0. The cap keeps
        // the shift inside an int.
        const int e = m_Player.nExponent > kMaxExponent ? kMaxExponent : m_Player.nExponent;
        std::snprintf(sz, sizeof sz, "飘%d", e > 0 ? 1 << e : 0);
        m_pCanvas->DrawText(436, kPlayerTextY, sz);
        m_pCanvas->DrawText(525, kPlayerTextY, m_Player.szStatus);
    } else {
        const int n = m_Item.nCount;
        // The count decides the name: 12 or 16 shows 龙七对, while 8 keeps the item's own name.
        m_pCanvas->DrawText(15, kItemTextY, n > 8 && n % 4 == 0 ? "龙七对" : m_Item.szName);
        if (n == 3)
            std::snprintf(sz, sizeof sz, "0.5点");
        else
            std::snprintf(sz, sizeof sz, "%d点", n);
        m_pCanvas->DrawText(202, kItemTextY, sz);
    }
    m_pCanvas->Refresh();
}
