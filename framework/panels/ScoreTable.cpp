// The advert bar's score history table: players by row, their running total
// and their score in each of the last rounds, newest first, in one canvas
// that scrolls sideways under a scroller.
#include <algorithm>

#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PeerText.h"
#include "framework/panels/AdvertBar.h"
#include "framework/panels/ListScroller.h"
#include "rules/TableRecords.h"

namespace {

// The scroller shows and hides with the canvas but keeps its own place.
constexpr DWORD kScoreScrollerLink = 0x180021;
constexpr COLORREF kCanvasKey = 0xFF00FF;
// Steps back that would stop this close to the start go to the start.
constexpr int kSnap = 100;

}  // namespace

// Gives at least four rows, also when there is no application. The canvas height and the
// horizontal grid lines both come from this count, so they stay in step; rows without a player are
// left blank.
int CAdvertBar::SeatRows() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    return std::max(pApp != nullptr ? pApp->GetSeatCount() : 4, 4);
}

// The scroller must exist before BuildScoreTable runs, because that ends by giving it the scroll
// range. If the canvas can't be made, the scroller stays and the other score methods return early
// on the null canvas.
void CAdvertBar::CreateScoreTable() {
    ImageInfo back;
    const char* pszBack = GetStringProperty(27);
    GetImageInfo(&back, pszBack != nullptr ? pszBack : "", 0);
    m_pScroller = new CListScroller();
    AddObject(m_pScroller);
    m_pScroller->Create(GetId(), 100, std::max(1, static_cast<int>(back.nHeight)), 0);
    auto image = [this](int key) {
        ImageInfo info;
        const char* psz = GetStringProperty(key);
        GetImageInfo(&info, psz != nullptr ? psz : "", 0);
        return info;
    };
    m_pScroller->SetBackImage(image(27));
    m_pScroller->SetThumbImage(image(28));
    m_pScroller->SetPatternImage(image(29));
    m_pScroller->SetLeftButton(image(30));
    m_pScroller->SetRightButton(image(31));

    // The 10 by 10 size is only a start; BuildScoreTable resizes the canvas to the layout.
    m_pScoreCanvas = CreateTextObject(10, 10, kCanvasKey);
    if (m_pScoreCanvas == nullptr) return;
    BuildScoreTable();
    m_pScoreCanvas->AttachChild(m_pScroller, kScoreScrollerLink);
    m_pScoreCanvas->BindEvent(EM_LBUTTON_DOWN, GetId(), EM_SCORE_PRESS, 0, 0);
}

// Works out sizes and cell texts without drawing, so BuildScoreTable can size the canvas before
// painting it.
CAdvertBar::ScoreLayout CAdvertBar::MakeScoreLayout() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    const int H = GetIntProperty(50008);
    const int R = GetIntProperty(50009);
    const int C = GetIntProperty(50010);
    const int rounds = pApp != nullptr ? std::max(pApp->GetScoreRounds(), 0) : 0;
    ScoreLayout out;
    // One column for the total plus one for each round shown: 3 rounds give 4 columns. With no
    // rounds yet there are still 2, the second one empty.
    out.nColumns = rounds == 0 ? 2 : std::min(rounds + 1, kMaxRoundColumns + 1);
    // Never narrower than the bar, so a short history still fills it.
    out.nWidth = std::max(out.nColumns * C + kNameColumn, static_cast<int>(GetWidth()));
    out.nHeight = SeatRows() * R + H;

    // Centred on their column (the total column is k = 0).
    auto centre = [&](int k) { return kNameColumn + C / 2 + k * C; };
    const int shown = std::min(rounds, kMaxRoundColumns);
    const bool bSilver = pApp != nullptr && pApp->IsSilverRoom();
    out.cells.push_back({9, 5, false, true, "用户名"});
    out.cells.push_back({centre(0), R / 2 - 1, true, true, bSilver ? "总银子" : "总积分"});
    CString text;
    for (int i = 0; i < shown; ++i) {
        // The newest round stands next to the total: after 5 rounds, i = 0 gives 第5局 and i = 1
        // gives 第4局.
        text.Format("第%d局", rounds - i);
        out.cells.push_back({centre(i + 1), R / 2 - 1, true, true, text});
    }
    // Without an application only the header cells are returned.
    if (pApp == nullptr) return out;
    const ScoreHistory& history = pApp->GetScoreHistory();
    const int seats = std::min(pApp->GetSeatCount(), static_cast<int>(ScoreHistory::SEATS));
    int row = 0;
    // Taken seats in seat order; an empty seat takes no row.
    for (int s = 0; s < seats; ++s) {
        if (!pApp->IsSeatTaken(s)) continue;
        // The row counts taken seats while s still indexes the history. With seats 0 and 2 taken,
        // seat 2 is drawn in row 1 but reads nTotal[2].
        const int y = H + R / 2 + row * R;
        // A name is the player's own choice: no markup from it.
        out.cells.push_back({9, H + 7 + row * R, false, false, MJ_EscapeTextScript(pApp->GetSeatName(s))});
        text.Format("%d", history.nTotal[s]);
        out.cells.push_back({centre(0), y, true, false, text});
        for (int i = 0; i < shown; ++i) {
            // The history is a ring in which round r sits in slot (r - 1) % ROUNDS, so the newest
            // of 12 rounds is read from 11 % ROUNDS. As i stays below rounds, the index can't go
            // negative.
            text.Format("%d", history.nEntry[s][(rounds - i - 1) % ScoreHistory::ROUNDS]);
            out.cells.push_back({centre(i + 1), y, true, false, text});
        }
        ++row;
    }
    return out;
}

void CAdvertBar::BuildScoreTable() {
    if (m_pScoreCanvas == nullptr) return;
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    const int H = GetIntProperty(50008);
    const int R = GetIntProperty(50009);
    const int C = GetIntProperty(50010);
    const int n = SeatRows();
    const ScoreLayout layout = MakeScoreLayout();
    const int width = layout.nWidth, height = layout.nHeight;

    TextObject* t = m_pScoreCanvas;
    // The width grows with the rounds played, so buffer and object are both resized before
    // anything is painted.
    t->ResizeBuffer(width, height);
    t->Resize(width, height);
    t->SetBackground(pApp != nullptr ? pApp->GetColorAdvBk() : 0xFFFFFF);
    t->Clear();

    ImageInfo title;
    GetImageInfo(&title, "bitHistoryTitle", 0);
    if (title.pPicture != nullptr) t->DrawImage(&title, 0, 0, width, H, 0.0, 1.0);

    t->SetTextColor(pApp != nullptr ? pApp->GetColorAdvGrid() : 0x808080, 1.0);
    t->DrawLine(kNameColumn, 0, kNameColumn, height - 1);
    for (int k = 0; k < layout.nColumns; ++k)
        t->DrawLine(kNameColumn + k * C, 0, kNameColumn + k * C, height - 1);
    t->DrawLine(0, H, width - 1, H);
    for (int k = 1; k <= n; ++k) t->DrawLine(0, H + k * R, width - 1, H + k * R);

    ImageInfo line;
    GetImageInfo(&line, "jf_line", 0);
    if (line.pPicture != nullptr) {
        // Centres the divider in the header, one pixel lower: H = 24 and a height of 10 give 8. A
        // picture taller than the header starts at 0.
        const int y = std::max(0, (H - static_cast<int>(line.nHeight)) / 2 + 1);
        for (int k = 0; k < layout.nColumns; ++k)
            t->DrawImage(&line, kNameColumn + k * C, y, static_cast<int>(line.nWidth),
                         static_cast<int>(line.nHeight), 0.0, 1.0);
    }

    t->SetTextFont(12, 400, "宋体");
    for (const ScoreCell& cell : layout.cells) {
        const COLORREF color = pApp == nullptr ? 0
                               : cell.bHeader  ? pApp->GetColorAdvHeader()
                                               : pApp->GetColorAdvText();
        t->SetTextColor(color, 1.0);
        if (cell.bCentred)
            t->DrawTextCentred(cell.x, cell.y, cell.strText);
        else
            t->DrawText(cell.x, cell.y, cell.strText);
    }
    t->Refresh();
    // A rebuild may have changed the canvas width, so the scroller gets the new range, back at the
    // start where the newest rounds are.
    if (m_pScroller != nullptr) SetScrollRange(0);
}

// Doesn't move the canvas itself; OnScrollPosition does that.
void CAdvertBar::SetScrollRange(double dPosition) {
    if (m_pScroller == nullptr || m_pScoreCanvas == nullptr) return;
    m_pScroller->SetScroll(dPosition, GetWidth(), m_pScoreCanvas->GetWidth());
    m_pScroller->Notify();
}

void CAdvertBar::RefreshScores() {
    BuildScoreTable();
    SetScrollRange(0);
}

void CAdvertBar::OnScrollPosition(const double* pPosition) {
    if (pPosition == nullptr || m_pScoreCanvas == nullptr) return;
    // SetPos takes the centre, hence the added half width. With the bar's left at 100, position 50
    // and a canvas 600 wide, the left edge is 50 and the centre 350.
    const double canvasLeft = GetLeft() - pPosition[0];
    m_pScoreCanvas->SetPos(canvasLeft + m_pScoreCanvas->GetWidth() / 2, m_pScoreCanvas->GetY());
    m_pScoreCanvas->Refresh();
}

void CAdvertBar::ScrollBack() {
    if (m_pScroller == nullptr || m_pScoreCanvas == nullptr) return;
    // The current position isn't stored but read back from how far the canvas lies left of the
    // bar. With columns of 60, 200 steps back to 140, while 150 would give 90 and so goes to 0.
    int p = static_cast<int>(GetLeft() - m_pScoreCanvas->GetLeft()) - GetIntProperty(50010);
    if (p < kSnap) p = 0;
    SetScrollRange(p);
}

void CAdvertBar::ScrollForward() {
    if (m_pScroller == nullptr || m_pScoreCanvas == nullptr) return;
    int p = static_cast<int>(GetLeft() - m_pScoreCanvas->GetLeft()) + GetIntProperty(50010);
    // A first step from the start covers at least kSnap: with columns of 60, 0 goes to 100, not
    // 60. The limit below comes afterwards, so a table with only 40 pixels hidden stops at 40.
    if (p > 0 && p < kSnap) p = kSnap;
    const int last = static_cast<int>(m_pScoreCanvas->GetWidth() - GetWidth());
    if (p > last) p = std::max(last, 0);
    SetScrollRange(p);
}
