// The GameFrame's layout by window size and its control of the main window:
// filling the work area or restoring, minimising, and moving it by the
// drawn title bar.
#include <initializer_list>

#include "engine/controls/Button.h"
#include "engine/controls/ImageFontLabel.h"
#include "engine/core/InputState.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PictureObject.h"
#include "framework/app/AdvertView.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "framework/app/SplitterBar.h"
#include "platform/win/Display.h"
#include "platform/win/Gdi.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHost.h"

namespace {

// The restored width is this one when the work area is narrower than kWideWorkArea, otherwise
// kRestoredWide.
constexpr int kRestoredNarrow = 800;
constexpr int kRestoredWide = 1050;
constexpr int kRestoredHeight = 600;
constexpr int kWideWorkArea = 1280;
constexpr int kSmallWorkArea = 800;

IAdvertView* FindAdvertView(GameObject* pFrame) {
    return dynamic_cast<IAdvertView*>(pFrame->FindObjectByName(kAdvertBarName));
}

}  // namespace

// If the query fails the rectangle stays all zero, so its width reads as 0 and GetRestoredWidth
// picks the narrow size.
RECT CGameFrame::WorkArea() {
    RECT work{0, 0, 0, 0};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    return work;
}

HWND CGameFrame::MainWindow() {
    return GetAppMainWindow();
}

// ---------------------------------------------------------------- rectangles

void CGameFrame::OwnMainGameRect(RECT* pOut) {
    // Until the game view exists the frame's own rectangle stands in, so callers that centre
    // something still get a place.
    if (m_pMainGame != nullptr)
        m_pMainGame->GetSceneRect(pOut);
    else
        GetSceneRect(pOut);
}

void CGameFrame::OwnSubSystemRect(RECT* pOut) {
    if (m_pSubSystem != nullptr)
        m_pSubSystem->GetSceneRect(pOut);
    else
        GetSceneRect(pOut);
}

// For callers without a frame at hand. The output is zeroed first, so with no frame the caller
// sees an empty rectangle and not leftover values.
void CGameFrame::GetMainGameRect(RECT* pOut) {
    if (pOut == nullptr) return;
    *pOut = RECT{0, 0, 0, 0};
    if (CGameFrame* pFrame = AppFrame()) pFrame->OwnMainGameRect(pOut);
}

void CGameFrame::GetSubSystemRect(RECT* pOut) {
    if (pOut == nullptr) return;
    *pOut = RECT{0, 0, 0, 0};
    if (CGameFrame* pFrame = AppFrame()) pFrame->OwnSubSystemRect(pOut);
}

// ---------------------------------------------------------------- layout

void CGameFrame::OnLayout() {
    const int W = GetViewWidth();
    const int H = GetViewHeight();
    // A minimised window has no canvas: keep everything as it was.
    if (W <= 0 || H <= 0) return;

    // The web view is a window of its own over the canvas; it stays out of the way meanwhile.
    IAdvertView* pAdvert = FindAdvertView(this);
    // Remembered so that only a web view hidden by this call is brought back at the end.
    const bool bAdvertShown = pAdvert != nullptr && pAdvert->IsAdvertShown();
    if (bAdvertShown) pAdvert->HideWebView();

    // Without a splitter the panels count as expanded and the splitter takes no width.
    const bool bExpanded = m_pSplitter == nullptr || m_pSplitter->IsExpanded();
    const int nSplitter = m_pSplitter != nullptr ? static_cast<int>(m_pSplitter->GetWidth()) : 0;
    // Taking a margin of 4, W 1050, a side width of 250 and a splitter of 8, x0 is 796 and the
    // game view ends at 788. Collapsed, x0 is 1050, which puts the panels just past the right
    // edge, and the game view ends at 1038.
    const int x0 = bExpanded ? W - m_nSubSystemWidth - kFrameMargin : W;
    const RECT rcSub{x0, kFrameTitleBand, x0 + m_nPanelWidth, H - kFrameMargin};
    const RECT rcGame{kFrameMargin, kFrameTitleBand,
                      bExpanded ? x0 - nSplitter : W - kFrameMargin - nSplitter, H - kFrameMargin};
    if (m_pSubSystem != nullptr) m_pSubSystem->SetSceneRect(&rcSub);
    if (m_pMainGame != nullptr) m_pMainGame->SetSceneRect(&rcGame);

    // Both steps follow the two SetSceneRect calls, because PlaceMatchObjects reads the game
    // view's new rectangle.
    DrawTableAndFrame();
    PlaceMatchObjects();

    // Asked again because the layout steps in between may have changed the advert's state.
    if (bAdvertShown && pAdvert->IsAdvertShown()) pAdvert->RestoreWebView();
}

// Every object here is optional and place skips a null one. Where the position needs the object's
// own size, the null test has to stand outside, because the arguments are worked out before place
// runs.
void CGameFrame::PlaceMatchObjects() {
    RECT rc;
    OwnMainGameRect(&rc);
    const int l = rc.left, t = rc.top, w = rc.right - rc.left, h = rc.bottom - rc.top;
    auto place = [](BaseObject* pObject, double x, double y) {
        if (pObject == nullptr) return;
        pObject->SetPos(x, y);
        pObject->Refresh();
    };
    place(m_pMatchPicture, l + w / 2, t + h / 3);
    if (m_pStatePicture != nullptr) {
        // Placed before the label, which hangs on its new position. With the picture's top at 280
        // and a label 20 high, the label's centre is 280 - 10 - 5 = 265, leaving a gap of 5.
        place(m_pStatePicture, l + w / 2, t + h / 2);
        if (m_pRestTablesLabel != nullptr)
            place(m_pRestTablesLabel, m_pStatePicture->GetX(),
                  m_pStatePicture->GetTop() - m_pRestTablesLabel->GetHeight() / 2 - 5);
    }
    place(m_pMatchResultDialog, l + w / 2, t + 3 * h / 5);
    place(m_pCountdownLabel, l + w / 2, t + h / 2);
    place(m_pRoundLabel, l + w / 2, t + h / 2);
    // Half the button's size is added and taken off because SetPos takes the centre; the button
    // then touches the bottom left corner.
    if (m_pBtnGiveUp != nullptr)
        place(m_pBtnGiveUp, l + m_pBtnGiveUp->GetWidth() / 2, t + h - m_pBtnGiveUp->GetHeight() / 2);
    place(m_pBtnSignUp, l + w / 2, t + 2 * h / 3);
    place(m_pAutoPlay, l + w / 2, t + h / 2);
}

// ---------------------------------------------------------------- window states

int CGameFrame::GetRestoredWidth() {
    // A work area 1279 wide gives 800, one 1280 wide gives 1050.
    const RECT work = WorkArea();
    return work.right - work.left < kWideWorkArea ? kRestoredNarrow : kRestoredWide;
}

int CGameFrame::GetRestoredHeight() {
    return kRestoredHeight;
}

// Measures afresh and stores the answer in m_bFillsWorkArea. Only width and height are compared,
// not the position, and a window whose rectangle cannot be read counts as not filling.
int CGameFrame::CheckFillsWorkArea() {
    const RECT work = WorkArea();
    RECT rc{0, 0, 0, 0};
    const HWND hMain = MainWindow();
    const bool bRect = hMain != nullptr && GetWindowHost()->GetWindowRect(hMain, &rc);
    m_bFillsWorkArea =
        bRect && rc.right - rc.left == work.right - work.left && rc.bottom - rc.top == work.bottom - work.top
            ? 1
            : 0;
    return m_bFillsWorkArea;
}

// The measured size decides the direction, not the stored flag, so a window resized by other means
// still toggles correctly. Flag and panel widths are set before SetWindowPos, because the resize
// can ask for the maximum size and lay out the frame, and both read them.
void CGameFrame::ToggleFitWindow() {
    const RECT work = WorkArea();
    const HWND hMain = MainWindow();
    // Unlike in OnLayout, a missing splitter counts as collapsed here; that is what allows
    // m_pSplitter to be used below without a further test.
    const bool bExpanded = m_pSplitter != nullptr && m_pSplitter->IsExpanded();
    if (CheckFillsWorkArea()) {
        m_bFillsWorkArea = 0;
        m_nPanelWidth = m_nSubSystemWidth = kPanelWidthRestored;
        const int w = GetRestoredWidth();
        // The narrow restored width of 800 meets this limit, so restoring on a work area under
        // 1280 wide folds the panels away.
        if (w <= kSmallWorkArea && bExpanded) {
            m_pSplitter->SetCollapsed(TRUE);
            // Only the room taken by the panels becomes 0; m_nPanelWidth keeps their real width
            // for the layout rectangle.
            m_nSubSystemWidth = 0;
        }
        if (hMain != nullptr)
            SetWindowPos(hMain, HWND_NOTOPMOST, m_nRestoredX, m_nRestoredY, w, GetRestoredHeight(), 0);
        m_bFitWindow = 0;
        if (m_pBtnFit != nullptr) {
            ImageInfo info;
            GetImageInfo(&info, "btnFrameMax", 0);
            m_pBtnFit->SetImage(&info, true);
        }
        return;
    }
    m_bFillsWorkArea = 1;
    m_nPanelWidth = m_nSubSystemWidth = GetDefaultPanelWidth();
    if (work.right - work.left <= kSmallWorkArea && bExpanded) {
        m_pSplitter->SetCollapsed(TRUE);
        m_nSubSystemWidth = 0;
    }
    // At the work area's own corner: (0, 0) only when no panel of the desktop lies above or left of it.
    if (hMain != nullptr)
        SetWindowPos(hMain, HWND_NOTOPMOST, work.left, work.top, work.right - work.left,
                     work.bottom - work.top, 0);
    m_bFitWindow = 1;
    if (m_pBtnFit != nullptr) {
        ImageInfo info;
        GetImageInfo(&info, "btnFrameFit", 0);
        m_pBtnFit->SetImage(&info, true);
    }
}

void CGameFrame::MinimizeWindow() {
    const HWND hMain = MainWindow();
    if (hMain == nullptr) return;
    ShowWindow(hMain, SW_SHOWMINIMIZED);
    UpdateWindow(hMain);
}

// ---------------------------------------------------------------- dragging

void CGameFrame::BeginWindowDrag(uintptr_t pInputState) {
    const InputState* pState = reinterpret_cast<const InputState*>(pInputState);
    if (pState == nullptr) return;
    BeginWindowDragAt(pState->x, pState->y);
}

void CGameFrame::BeginWindowDragAt(int x, int y) {
    // Where the window system places windows itself, a drag would only fight it.
    if (!PlatCanPlaceWindows()) return;
    const HWND hMain = MainWindow();
    RECT rc;
    if (hMain == nullptr || !GetWindowHost()->GetWindowRect(hMain, &rc)) return;
    // Turns the point inside the window into a screen point, the form DragMoveWindow gets from
    // GetCursorPos: a window at 100 and a pointer at 30 give 130.
    m_nDragX = rc.left + x;
    m_nDragY = rc.top + y;
}

void CGameFrame::DragMoveWindow(uintptr_t /*pInputState*/) {
    // -1 in either coordinate is the mark for no drag, set by EndWindowDrag.
    if (m_nDragX == -1 || m_nDragY == -1) return;
    const HWND hMain = MainWindow();
    POINT cursor;
    RECT rc;
    if (hMain == nullptr || !GetWindowHost()->GetCursorPos(&cursor) ||
        !GetWindowHost()->GetWindowRect(hMain, &rc))
        return;
    const int rw = rc.right - rc.left, rh = rc.bottom - rc.top;
    // Dragging a filled window restores it first. With a width of 1920, a restored width of 1050
    // and the cursor at 960, the new left edge is (1920 - 1050) * 960 / 1920 = 435, so the cursor
    // is still at the middle.
    if (CheckFillsWorkArea()) {
        if (rw <= 0 || rh <= 0) return;
        // Restore under the cursor: it keeps its relative place across the window.
        m_nRestoredX = static_cast<int>(static_cast<long long>(rw - GetRestoredWidth()) * cursor.x / rw);
        m_nRestoredY = static_cast<int>(static_cast<long long>(rh - GetViewHeight()) * cursor.y / rh);
        ToggleFitWindow();
        return;
    }
    // Adds the cursor's movement since the last call to the restored position, which therefore
    // follows the drag and is where ToggleFitWindow puts the window back later.
    m_nRestoredX += cursor.x - m_nDragX;
    m_nRestoredY += cursor.y - m_nDragY;
    MoveWindow(hMain, m_nRestoredX, m_nRestoredY, rw, rh, TRUE);
    UpdateWindow(hMain);
    // Becomes the new reference point; without it the next call would add the same movement again.
    m_nDragX = cursor.x;
    m_nDragY = cursor.y;
}

void CGameFrame::EndWindowDrag() {
    m_nDragX = -1;
    m_nDragY = -1;
}
