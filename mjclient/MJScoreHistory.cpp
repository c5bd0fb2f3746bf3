// The score tab of the mahjong side panels: the bar's layout and the grid of
// the table's score history (running totals, then the newest thirty rounds).
#include <algorithm>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/panels/ListScroller.h"
#include "mjclient/MJAdvertBar.h"
#include "mjclient/MJMainGameWords.h"
#include "platform/win/Window.h"

// Works downward from the bar's top: tabs, web page, score canvas, then the scroller, which needs
// the canvas's new bottom edge. The table is rebuilt last. Positions are centres, hence the halves
// of widths and heights.
void CMJAdvertBar::Layout() {
    const int tabH = GetIntProperty(50007);
    const int hdrH = GetIntProperty(50008);
    const int rowH = GetIntProperty(50009);
    const int sbH = GetIntProperty(50011);
    const int tableH = SeatRows() * rowH + hdrH;
    // An odd table height moves both tabs down one pixel: four rows of 20 under a header of 25
    // make 105, so odd is 1.
    const int odd = tableH % 2 != 0 ? 1 : 0;
    const double L = GetLeft(), T = GetTop();

    // Both tabs hang down to the strip's bottom, side by side, one pixel inside the bar.
    double xNext = L;
    if (m_pAdvertTab != nullptr) {
        const double w = m_pAdvertTab->GetWidth(), h = m_pAdvertTab->GetHeight();
        m_pAdvertTab->SetPos(L + w / 2 + 1, T + tabH - h / 2 + odd);
        m_pAdvertTab->Refresh();
        // The next tab starts where this one ends, on a whole pixel: with L at 10.6 and a width of
        // 60 that is 71. Without an advert tab the score tab starts at L itself.
        xNext = Trunc(Trunc(L) + w + 1);
    }
    if (m_pScoreTab != nullptr) {
        const double w = m_pScoreTab->GetWidth(), h = m_pScoreTab->GetHeight();
        m_pScoreTab->SetPos(xNext + w / 2, T + tabH - h / 2 + odd);
        m_pScoreTab->Refresh();
    }

    // The page is a native window, so it has to be moved through the system in whole pixels. It
    // covers the height of the table and of the scroller together, and is skipped while it has no
    // window.
    if (HWND hView = m_webView.GetHwnd()) {
        MoveWindow(hView, static_cast<int>(Trunc(L)), static_cast<int>(Trunc(T + tabH)),
                   static_cast<int>(Trunc(GetWidth())), tableH + sbH, TRUE);
    }

    if (m_pScoreCanvas == nullptr) return;
    // The table can be wider than the bar, so it is cut to the bar's area below the tabs.
    m_pScoreCanvas->SetClipRect(RECT{static_cast<LONG>(Trunc(L)), static_cast<LONG>(Trunc(T + tabH)),
                                     static_cast<LONG>(Trunc(GetRight())),
                                     static_cast<LONG>(Trunc(GetBottom()))});
    // Centring at half its own width keeps the canvas's left edge on the bar's left edge, however
    // wide the table is.
    m_pScoreCanvas->SetPos(L + m_pScoreCanvas->GetWidth() / 2, T + tableH / 2 + tabH);
    m_pScoreCanvas->Refresh();
    if (m_pScroller != nullptr) {
        const double sh = m_pScroller->GetHeight();
        m_pScroller->Resize(GetWidth(), sh);
        m_pScroller->SetPos(GetX(), m_pScoreCanvas->GetBottom() + sh / 2);
        m_pScroller->Refresh();
        SetScrollRange(m_pScroller->GetPosition());
    }
    BuildScoreTable();
}

// Repaints the whole table in layers: background, title, grid lines, caption separators and
// finally the texts, which must lie on top. Without an app, fixed fallback colours are used.
void CMJAdvertBar::BuildScoreTable() {
    if (m_pScoreCanvas == nullptr) return;
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    const int hdrH = GetIntProperty(50008);
    const int rowH = GetIntProperty(50009);
    const int colW = GetIntProperty(50010);
    const int n = SeatRows();
    // Texts and sizes as the bar's own table; names already made safe there.
    const ScoreLayout layout = MakeScoreLayout();
    const int TW = layout.nWidth, H = layout.nHeight;

    TextObject* t = m_pScoreCanvas;
    // Buffer and object get the same size, so one drawn pixel is one shown pixel.
    t->ResizeBuffer(TW, H);
    t->Resize(TW, H);
    t->SetBackground(pApp != nullptr ? pApp->GetColorAdvBk() : 0xFFFFFF);
    t->Clear();

    ImageInfo title;
    GetImageInfo(&title, "bitHistoryTitle", 0);
    if (title.pPicture != nullptr) t->DrawImage(&title, 0, 0, TW, hdrH, 0.0, 1.0);

    // The grid: each column's left edge below the caption row; the last column stays open.
    t->SetTextColor(pApp != nullptr ? pApp->GetColorAdvGrid() : 0x808080, 1.0);
    for (int k = 0; k < layout.nColumns; ++k)
        t->DrawLine(kNameColumn + k * colW, hdrH, kNameColumn + k * colW, H - 1);
    t->DrawLine(0, hdrH, TW - 1, hdrH);
    for (int k = 1; k <= n; ++k) t->DrawLine(0, hdrH + k * rowH, TW - 1, hdrH + k * rowH);

    ImageInfo line;
    GetImageInfo(&line, "jf_line", 0);
    if (line.pPicture != nullptr) {
        // Centres the separator in the caption row, one pixel low: a row of 25 and a picture 15
        // high give y 6. A picture taller than the row starts at 0 instead of above the canvas.
        const int y = std::max(0, (hdrH - static_cast<int>(line.nHeight)) / 2 + 1);
        for (int k = 0; k < layout.nColumns; ++k)
            t->DrawImage(&line, kNameColumn + k * colW, y, static_cast<int>(line.nWidth),
                         static_cast<int>(line.nHeight), 0.0, 1.0);
    }

    // Two passes, so that font and colour are set once for the header cells and once for the rest.
    for (const bool bHeader : {true, false}) {
        t->SetTextFont(12, bHeader ? 600 : 400, "宋体");
        const COLORREF color = pApp == nullptr ? 0
                               : bHeader       ? pApp->GetColorAdvHeader()
                                               : pApp->GetColorAdvText();
        t->SetTextColor(color, 1.0);
        for (const ScoreCell& cell : layout.cells) {
            if (cell.bHeader != bHeader) continue;
            if (cell.bCentred)
                t->DrawTextCentred(cell.x, cell.y, cell.strText);
            else
                t->DrawText(cell.x, cell.y, cell.strText);
        }
    }
    t->Refresh();
    // The grid always opens at its left end.
    if (m_pScroller != nullptr) {
        // Has to follow the resizing above, because the scroll range comes from the canvas's new
        // width.
        m_pScroller->SetScroll(0, Trunc(GetWidth()), t->GetWidth());
        m_pScroller->Notify();
    }
}
