// The GameFrame scene: construction, the start-up steps, the window's frame
// and the table background, the match waiting objects and the frame's own
// notices. The layout and the window control are in GameFrameWindow.cpp.
#include "framework/app/GameFrame.h"

#include <algorithm>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/controls/ImageFontLabel.h"
#include "engine/controls/MessageQueueControl.h"
#include "engine/core/InputState.h"
#include "engine/graphics/PaintModule.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/SplitterBar.h"
#include "net/ServerConnection.h"

namespace {

// Follow flags of the fee label on the sign-up button and of the title on the bar.
constexpr DWORD kFeeLabelFollow = 0x180A3;
constexpr DWORD kTitleFollow = 0x1980A3;
constexpr int kTitleWidth = 200;
constexpr size_t kLastResultBytes = 172;
// Counted in 32-bit words: word 9 is bytes 36 to 39 of the stored result, well inside its 172
// bytes (43 words).
constexpr size_t kAwardIdWord = 9;

ImageInfo Image(GameObject* pOwner, const char* pszName) {
    ImageInfo info;
    pOwner->GetImageInfo(&info, pszName, 0);
    return info;
}

// A picture with no pixels, or one of no size, is drawn nowhere.
bool Drawable(const ImageInfo& info) {
    return info.pPicture != nullptr && info.nWidth > 0 && info.nHeight > 0;
}

// The canvas at that size; its buffer is made again only when the size changed
// (it is cleared and drawn afresh after this either way).
void FitCanvas(TextObject* pCanvas, int w, int h) {
    if (pCanvas->GetFrameWidth() != w || pCanvas->GetFrameHeight() != h) pCanvas->ResizeBuffer(w, h);
    pCanvas->Resize(w, h);
}

// The kind is checked before the cast, so a null or an object of another kind comes back as null
// and callers need only one test.
PictureObject* AsPicture(BaseObject* pObject) {
    return pObject != nullptr && pObject->GetKind() == kPictureObjectKind
               ? static_cast<PictureObject*>(pObject)
               : nullptr;
}

}  // namespace

CGameFrame::CGameFrame() {
    // GetDefaultPanelWidth reads the flag: it comes first.
    m_bFillsWorkArea = 1;
    m_nPanelWidth = GetDefaultPanelWidth();
    m_nSubSystemWidth = GetDefaultPanelWidth();
    // The function holds a bare this, so it must not be called once the frame is gone.
    m_fnShowUserInfo = [this](DWORD dwUserId, int bHide) { ShowUserInfo(dwUserId, bHide); };
}

// ---------------------------------------------------------------- start-up

void CGameFrame::OnCreate() {
    SetName("GameFrame");
    // The packs come first because the steps below look their pictures up by name. The strips and
    // buttons must exist before DrawTableAndFrame, whose parts skip an object that is still null.
    LoadResourcePacks();
    InitProperties();
    CreateFrameObjects();
    DrawTableAndFrame();
    CreateChildren();

    CGameFrameApp* pApp = App();
    // Everything below is for matches only. In an ordinary game the state picture is not made
    // here, which is why SetWaitAnimation and CloseMatchPanels test it for null.
    if (pApp == nullptr || !pApp->IsMatch()) return;
    const BOOL bNotStarted = pApp->IsMatchNotStarted();

    ImageInfo state = Image(this, "animation_WaitArrangeTable");
    m_pStatePicture = AsPicture(CreatePictureObject(&state));
    if (m_pStatePicture != nullptr) m_pStatePicture->SetTopmost();

    m_pMessageQueue = new MessageQueueControl();
    AddObject(m_pMessageQueue);

    if (m_pCountdownLabel == nullptr && bNotStarted) {
        m_pCountdownLabel = MakeMatchLabel("比赛倒计时:天时分秒小", "word_waitmatchstart");
        m_pCountdownLabel->Refresh();
    }

    // The click records carry the frame's own id, so a press on either button is addressed to this
    // scene and told apart by its notice code.
    const DWORD id = GetId();
    const struct {
        Button** ppButton;
        const char* pszImage;
        DWORD dwNotice;
    } buttons[] = {{&m_pBtnSignUp, "btn_signup", NM_MATCH_SIGNUP},
                   {&m_pBtnGiveUp, "btn_giveup", NM_MATCH_GIVEUP}};
    for (const auto& b : buttons) {
        Button* pButton = new Button();
        AddObject(pButton);
        ImageInfo info = Image(this, b.pszImage);
        MsgRecord click{id, b.dwNotice, 0, 0};
        pButton->Create(&info, &click, 0, 4);
        *b.ppButton = pButton;
    }

    // The label is attached to the sign-up button, so this must stay after the loop that creates
    // the buttons.
    if (m_pFeeLabel == nullptr && bNotStarted) {
        m_pFeeLabel = MakeMatchLabel("比赛倒计时:天时分秒小报名费银两通宝", "word_waitmatchstart");
        m_pBtnSignUp->AttachChild(m_pFeeLabel, kFeeLabelFollow);
    }
    if (m_pRoundLabel == nullptr) m_pRoundLabel = MakeMatchLabel("定局淘汰第轮", "word_washturn");
    if (m_pRestTablesLabel == nullptr) {
        m_pRestTablesLabel = MakeMatchLabel("还有桌游戏中前名晋级，", "word_resttable");
        // Positions are centres: with the picture's top at 300 and a label 40 high, the label's
        // centre is 300 - 20 - 10 = 270 and its lower edge 290, 10 pixels clear of the picture.
        if (m_pStatePicture != nullptr)
            m_pRestTablesLabel->SetPos(m_pStatePicture->GetX(),
                                       m_pStatePicture->GetTop() - m_pRestTablesLabel->GetHeight() / 2 - 10);
        m_pRestTablesLabel->Refresh();
    }
}

// Gives the label two character sets: the caller's own and the ten digits, which the match labels
// all take from the same picture. The label gets no text or position here.
ImageFontLabel* CGameFrame::MakeMatchLabel(const char* pszCharset, const char* pszGlyphs) {
    ImageFontLabel* pLabel = new ImageFontLabel();
    AddObject(pLabel);
    pLabel->Create(40, 42, 18);
    pLabel->SetFont(pszCharset, pszGlyphs);
    pLabel->SetFont("0123456789", "digit_waitmatchstart");
    return pLabel;
}

void CGameFrame::InitProperties() {
    SetIntProperty(50007, 28);
    SetIntProperty(50009, 26);
    SetIntProperty(50010, 70);
    SetIntProperty(50008, 22);
    SetIntProperty(50013, 0x147800);
    SetIntProperty(50014, 0xE6641E);
    // String property 27 may name another scroll picture; without it the fixed name is used.
    // Property 50011 follows that picture's height, so it has to be set after the lookup.
    const char* pszScroll = GetStringProperty(27);
    ImageInfo scroll = Image(this, pszScroll != nullptr ? pszScroll : "ScrollBar_HorzBack");
    SetIntProperty(50011, static_cast<int>(scroll.nHeight));
    SetIntProperty(50012, 1);
}

// The button is created without a position and is not shown here; DrawTopFrame places and shows it
// through PlaceBarButton. The click record sends dwNotice to this scene.
Button* CGameFrame::MakeFrameButton(const char* pszImage, DWORD dwNotice) {
    Button* pButton = new Button();
    AddObject(pButton);
    ImageInfo info = Image(this, pszImage);
    MsgRecord click{GetId(), dwNotice, 0, 0};
    pButton->Create(&info, &click, 0, 0);
    pButton->SetSound(kSoundEnter, "SndTouchButton");
    pButton->SetSound(kSoundPress, "SndHitButton");
    return pButton;
}

// Each object is made only while its pointer is null, so a second call fills gaps and does not
// duplicate what exists. Sizes here are starting values; the Draw methods fit the canvases to the
// view again.
void CGameFrame::CreateFrameObjects() {
    const ImageInfo top = Image(this, "Frame_Top");
    const ImageInfo bottom = Image(this, "Frame_Bottom");
    const ImageInfo left = Image(this, "Frame_Left");
    const ImageInfo right = Image(this, "Frame_Right");
    const int W = GetViewWidth();
    const int H = GetViewHeight();
    // A missing picture falls back to the default size, so the bar still has a height for its
    // buttons and its mouse events.
    const int nTop = top.pPicture != nullptr ? static_cast<int>(top.nHeight) : m_nDefaultTopHeight;
    const int nBottom =
        bottom.pPicture != nullptr ? static_cast<int>(bottom.nHeight) : m_nDefaultBottomHeight;
    auto key = [](const ImageInfo& info) {
        return info.pPicture != nullptr ? kFrameImageKey : kFrameMissingKey;
    };

    if (m_pTopBar == nullptr) {
        m_pTopBar = CreateTextObject(W, nTop, key(top));
        if (m_pTopBar != nullptr) {
            // Parameters 0: the delivered record carries the input state in parameter 2.
            const DWORD id = GetId();
            // A double click on the bar sends the same notice as the fit button, so both take one
            // path.
            m_pTopBar->BindEvent(EM_LBUTTON_DBLCLK, id, NM_FRAME_FIT, 0, 0);
            m_pTopBar->BindEvent(EM_LBUTTON_DRAG, id, NM_TITLE_DRAG, 0, 0);
            m_pTopBar->BindEvent(EM_LBUTTON_DOWN, id, NM_TITLE_PRESS, 0, 0);
            m_pTopBar->BindEvent(EM_LBUTTON_UP, id, NM_TITLE_RELEASE, 0, 0);
            // Losing the focus sends the release notice as well, so a press on the bar is also
            // ended when the button-up event does not arrive here.
            m_pTopBar->BindEvent(EM_KILL_FOCUS, id, NM_TITLE_RELEASE, 0, 0);
        }
    }
    if (m_pLeftStrip == nullptr) {
        const int w = left.pPicture != nullptr ? static_cast<int>(left.nWidth) : m_nDefaultSideWidth;
        m_pLeftStrip = CreateTextObject(w, H, key(left));
    }
    if (m_pRightStrip == nullptr) {
        const int w = right.pPicture != nullptr ? static_cast<int>(right.nWidth) : m_nDefaultSideWidth;
        m_pRightStrip = CreateTextObject(w, H, key(right));
    }
    if (m_pBottomStrip == nullptr) m_pBottomStrip = CreateTextObject(W, nBottom, key(bottom));

    if (m_pBtnClose == nullptr) m_pBtnClose = MakeFrameButton("btnFrameClose", NM_FRAME_CLOSE);
    if (m_pBtnFit == nullptr) m_pBtnFit = MakeFrameButton("btnFrameFit", NM_FRAME_FIT);
    if (m_pBtnMin == nullptr) m_pBtnMin = MakeFrameButton("btnFrameMin", NM_FRAME_MINIMIZE);
    // The optional buttons exist only with their pictures.
    const struct {
        Button** ppButton;
        const char* pszImage;
        DWORD dwNotice;
    } optional[] = {{&m_pBtnSettings, "btnSet2", NM_FRAME_SETTINGS},
                    {&m_pBtnHelp, "btnHelp2", NM_FRAME_HELP},
                    {&m_pBtnShop, "btnShop2", NM_FRAME_SHOP}};
    for (const auto& b : optional) {
        if (*b.ppButton == nullptr && Image(this, b.pszImage).pPicture != nullptr)
            *b.ppButton = MakeFrameButton(b.pszImage, b.dwNotice);
    }

    if (m_pSplitter == nullptr) {
        m_pSplitter = new CSplitterBar();
        AddObject(m_pSplitter);
    }
    // Small screens start with the side panels hidden.
    const RECT work = WorkArea();
    // A work area of exactly 800 counts as small. The bar's state and m_nSubSystemWidth are
    // changed together, while m_nPanelWidth keeps the width chosen in the constructor.
    if (work.right - work.left <= 800 && m_pSplitter->IsExpanded()) {
        m_pSplitter->SetCollapsed(TRUE);
        m_nSubSystemWidth = 0;
    }
}

// ---------------------------------------------------------------- drawing

void CGameFrame::DrawTableAndFrame() {
    const int W = GetViewWidth();
    const int H = GetViewHeight();
    // The felt tiled over the view, the halo and the corners, handed over as
    // one list so the background is composed band by band and written once.
    BackgroundDraw draws[6];
    // Counts the entries in use. One felt, one halo and four corners fill all six places, so a
    // further picture needs a larger array.
    int n = 0;
    // Returns a reference to the new entry so the caller can set fields beyond place and size, as
    // the felt does for tiling.
    auto add = [&](const ImageInfo& info, int x, int y, int w, int h) -> BackgroundDraw& {
        BackgroundDraw& d = draws[n++];
        d.info = info;
        d.x = x;
        d.y = y;
        d.nWidth = w;
        d.nHeight = h;
        return d;
    };
    const ImageInfo pattern = Image(this, "TablePatten");
    if (Drawable(pattern)) {
        BackgroundDraw& d =
            add(pattern, 0, 0, static_cast<int>(pattern.nWidth), static_cast<int>(pattern.nHeight));
        d.bTile = true;
        d.nTileRight = W;
        d.nTileBottom = H;
    }
    // Halo and corners are placed against the main game's rectangle, so they are left out while
    // there is no main game.
    if (m_pMainGame != nullptr) {
        RECT rc;
        m_pMainGame->GetSceneRect(&rc);
        const int l = rc.left, t = rc.top, w = rc.right - rc.left, h = rc.bottom - rc.top;
        const ImageInfo halo = Image(this, "TableHalo");
        // The halo is a centred square on the shorter side: a scene of 800 x 600 at (0, 0) gives s
        // = 600, drawn from (100, 0). An empty scene gives 0 and no halo.
        const int s = std::min(w, h);
        if (Drawable(halo) && s > 0) add(halo, l + w / 2 - s / 2, t + h / 2 - s / 2, s, s);
        const struct {
            const char* pszName;
            bool bRight, bBottom;
        } corners[] = {{"TableCornerLT", false, false},
                       {"TableCornerRT", true, false},
                       {"TableCornerLB", false, true},
                       {"TableCornerRB", true, true}};
        for (const auto& c : corners) {
            const ImageInfo info = Image(this, c.pszName);
            if (!Drawable(info)) continue;
            const int iw = static_cast<int>(info.nWidth), ih = static_cast<int>(info.nHeight);
            // The inset moves each corner inward: in a scene 800 wide at 0, a corner 64 wide with
            // an inset of 10 starts at 10 on the left and at 800 - 64 - 10 = 726 on the right.
            const int m = m_nTableCornerInset;
            add(info, c.bRight ? l + w - iw - m : l + m, c.bBottom ? t + h - ih - m : t + m, iw, ih);
        }
    }
    DrawBackgroundList(draws, n);
    // These read the view size afresh and refit their objects, so the whole method can be run
    // again after the size has changed.
    DrawTopFrame();
    DrawLeftFrame();
    DrawRightFrame();
    DrawBottomFrame();
    LayoutSplitterBar();
}

// Places a button with its right edge at *pRight, then moves *pRight to the button's left edge for
// the next one. From 1020, a button 25 wide has its centre at 1007.5; truncated that is 1007 and
// the next edge is 994, untruncated the next edge is 995.
void CGameFrame::PlaceBarButton(Button* pButton, double* pRight, int nY, bool bTruncate) {
    const double w = pButton->GetWidth();
    double x = *pRight - w / 2;
    if (bTruncate) x = static_cast<double>(static_cast<int>(x));
    pButton->SetPos(x, nY);
    // Drawn over the bar, as anything drawn over another object is.
    pButton->SetZ(kFrameTopDepth + 0.01);
    pButton->Show();
    pButton->Refresh();
    *pRight = static_cast<double>(static_cast<int>(x - w / 2));
}

void CGameFrame::DrawTopFrame() {
    if (m_pTopBar == nullptr) return;
    const ImageInfo top = Image(this, "Frame_Top");
    const ImageInfo icon = Image(this, "GameIcon");
    const ImageInfo patLeft = Image(this, "FramePatternLeft");
    const ImageInfo patRight = Image(this, "FramePatternRight");
    const ImageInfo patMiddle = Image(this, "FramePatternMiddle");
    const int W = GetViewWidth();
    const int T = top.nHeight > 0 ? static_cast<int>(top.nHeight) : m_nDefaultTopHeight;

    FitCanvas(m_pTopBar, W, T);
    m_pTopBar->Clear();
    // Drawable also ensures a width above 0, without which the tiling loop would not advance. In a
    // view 1000 wide, a picture 300 wide is drawn at 0, 300, 600 and 900, the last one running
    // past the edge.
    if (Drawable(top)) {
        const int w = static_cast<int>(top.nWidth);
        for (int x = 0; x < W; x += w) m_pTopBar->DrawImage(&top, x, 0, w, T, 0.0, 1.0);
    }
    if (Drawable(patLeft)) m_pTopBar->DrawImage(&patLeft, 0, 0, -1, -1, 0.0, 1.0);
    if (Drawable(patRight))
        m_pTopBar->DrawImage(&patRight, W - static_cast<int>(patRight.nWidth), 0, -1, -1, 0.0, 1.0);
    if (Drawable(patMiddle))
        m_pTopBar->DrawImage(&patMiddle, W / 2 - static_cast<int>(patMiddle.nWidth) / 2, 0, -1, -1, 0.0, 1.0);
    // Rounded up, so a bar 31 high has its middle at 16. The bar, its buttons, the icon and the
    // title all take their height from this value.
    const int yMid = (T + 1) / 2;
    m_pTopBar->SetZ(kFrameTopDepth);
    m_pTopBar->SetPos(W / 2, yMid);
    m_pTopBar->Show();
    m_pTopBar->Refresh();

    // Right to left, each touching the next; the close button 4 pixels in.
    double right = W - 4;
    for (Button* pButton : {m_pBtnClose, m_pBtnFit, m_pBtnMin})
        if (pButton != nullptr) PlaceBarButton(pButton, &right, yMid, true);
    // An optional button without a picture is null here and is skipped, so the next one closes the
    // gap. These keep a half-pixel centre when their width is odd.
    for (Button* pButton : {m_pBtnHelp, m_pBtnSettings, m_pBtnShop})
        if (pButton != nullptr) PlaceBarButton(pButton, &right, yMid, false);

    if (m_pTitle == nullptr) {
        // Drawn once: a later name or colour does not reach it.
        m_pTitle = CreateTextObject(kTitleWidth, T, kFrameImageKey);
        if (m_pTitle == nullptr) return;
        CGameFrameApp* pApp = App();
        m_pTitle->SetTextFont(12, 400, "宋体");
        m_pTitle->SetTextColor(pApp != nullptr ? pApp->GetColorTitleText() : 0, 1.0);
        // The text starts at 15, or after the icon: an icon 16 wide covers 10 to 26 and moves the
        // text to 31, leaving 5 pixels between them.
        int nText = 15;
        if (Drawable(icon)) {
            m_pTitle->DrawImage(&icon, 10, yMid - static_cast<int>(icon.nHeight) / 2, -1, -1, 0.0, 1.0);
            nText += static_cast<int>(icon.nWidth);
        }
        if (pApp != nullptr) m_pTitle->DrawText(nText, yMid - 7, pApp->GetGameName());
        m_pTitle->SetPos(m_pTopBar->GetLeft() + kTitleWidth / 2, m_pTopBar->GetY());
        // Just above the bar but below the buttons, which PlaceBarButton lifts by 0.01. A larger
        // step here could put the title over them.
        m_pTitle->SetZ(m_pTopBar->GetZ() + 0.0000001);
        m_pTopBar->AttachChild(m_pTitle, kTitleFollow);
        m_pTitle->Show();
    } else {
        // A later call only moves the title; its canvas keeps the height it was created with.
        m_pTitle->SetPos(m_pTopBar->GetLeft() + kTitleWidth / 2, m_pTopBar->GetY());
    }
    m_pTitle->Refresh();
}

// The strip is fitted, cleared and shown even without its picture, using the default width, so no
// earlier drawing stays on it.
void CGameFrame::DrawLeftFrame() {
    if (m_pLeftStrip == nullptr) return;
    const ImageInfo left = Image(this, "Frame_Left");
    const int w = left.nWidth > 0 ? static_cast<int>(left.nWidth) : m_nDefaultSideWidth;
    const int H = GetViewHeight();
    FitCanvas(m_pLeftStrip, w, H);
    m_pLeftStrip->Clear();
    if (Drawable(left)) m_pLeftStrip->DrawImage(&left, 0, 0, 0, 0, 0.0, 1.0);
    m_pLeftStrip->SetZ(kFrameStripDepth);
    m_pLeftStrip->SetPos(w / 2, H / 2);
    m_pLeftStrip->Show();
    m_pLeftStrip->Refresh();
}

void CGameFrame::DrawRightFrame() {
    if (m_pRightStrip == nullptr) return;
    const ImageInfo right = Image(this, "Frame_Right");
    const int w = right.nWidth > 0 ? static_cast<int>(right.nWidth) : m_nDefaultSideWidth;
    const int W = GetViewWidth();
    const int H = GetViewHeight();
    FitCanvas(m_pRightStrip, w, H);
    m_pRightStrip->Clear();
    if (Drawable(right)) m_pRightStrip->DrawImage(&right, 0, 0, 0, 0, 0.0, 1.0);
    m_pRightStrip->SetZ(kFrameStripDepth);
    // SetPos takes the centre, so the strip is set back by half its width: 10 wide in a view of
    // 800, it is centred at 795 and ends at the view's edge.
    m_pRightStrip->SetPos(W - w / 2, H / 2);
    m_pRightStrip->Show();
    m_pRightStrip->Refresh();
}

void CGameFrame::DrawBottomFrame() {
    if (m_pBottomStrip == nullptr) return;
    const ImageInfo bottom = Image(this, "Frame_Bottom");
    const ImageInfo left = Image(this, "Frame_Left");
    const ImageInfo right = Image(this, "Frame_Right");
    const int b = bottom.nHeight > 0 ? static_cast<int>(bottom.nHeight) : m_nDefaultBottomHeight;
    const int W = GetViewWidth();
    const int H = GetViewHeight();
    FitCanvas(m_pBottomStrip, W, b);
    m_pBottomStrip->Clear();
    if (Drawable(bottom)) m_pBottomStrip->DrawImage(&bottom, 0, 0, 0, 0, 0.0, 1.0);
    // The side strips reach into the bottom corners.
    const int nCorner = static_cast<int>(bottom.nHeight) - 1;
    // The corner height comes from the picture, not from b: a bottom picture 30 high gives corners
    // 29 high, while a missing height gives -1 and the corners are left out, even though the strip
    // itself has the default height.
    if (Drawable(left) && nCorner > 0) m_pBottomStrip->DrawImage(&left, 0, 0, left.nWidth, nCorner, 0.0, 1.0);
    if (Drawable(right) && nCorner > 0)
        m_pBottomStrip->DrawImage(&right, W - static_cast<int>(right.nWidth), 0, right.nWidth, nCorner, 0.0,
                                  1.0);
    m_pBottomStrip->SetZ(kFrameBottomDepth);
    m_pBottomStrip->SetPos(W / 2, H - b / 2);
    m_pBottomStrip->Show();
    m_pBottomStrip->Refresh();
}

// Sets the bar against the right edge of the main game's rectangle, at its full height. With right
// 800, top 30, bottom 631 and a picture 8 wide, h is 601 and the centre is (804, 331).
void CGameFrame::LayoutSplitterBar() {
    if (m_pSplitter == nullptr) return;
    const ImageInfo back = Image(this, kSplitterBackImage);
    const int iw = back.nWidth > 0 ? static_cast<int>(back.nWidth) : 0;
    RECT rc;
    OwnMainGameRect(&rc);
    const int h = rc.bottom - rc.top;
    m_pSplitter->Resize(iw, h);
    m_pSplitter->SetPos(rc.right + iw / 2, rc.top + (h + 1) / 2);
    m_pSplitter->Show();
    m_pSplitter->Refresh();
    // Comes last, when the bar already has its new size and place.
    m_pSplitter->Layout();
}

// ---------------------------------------------------------------- children

void CGameFrame::SetMainGame(CMainGame* pMainGame) {
    // Null only clears the pointer: an object added by an earlier call is not taken out of the
    // scene here.
    m_pMainGame = pMainGame;
    if (pMainGame == nullptr) return;
    pMainGame->SetName("MainGame");
    AddObject(pMainGame);
}

void CGameFrame::SetSubSystem(Scene* pSubSystem) {
    m_pSubSystem = pSubSystem;
    if (pSubSystem == nullptr) return;
    pSubSystem->SetName("SubSystem");
    AddObject(pSubSystem);
}

// The width depends on m_bFillsWorkArea, then on the work area. At 1280 or more it is the wide
// constant; below that it is two ninths, so 1024 gives 2048 / 9 = 227, but not less than
// kPanelWidthRestored.
int CGameFrame::GetDefaultPanelWidth() {
    if (!m_bFillsWorkArea) return kPanelWidthRestored;
    const RECT work = WorkArea();
    const int w = work.right - work.left;
    if (w >= 1280) return kPanelWidthWide;
    return std::max(kPanelWidthRestored, 2 * w / 9);
}

void CGameFrame::OnGameReady() {
    // Both child scenes have had OnSceneReady by the time the application enters the room; keep
    // that order.
    if (m_pMainGame != nullptr) m_pMainGame->OnSceneReady();
    if (m_pSubSystem != nullptr) m_pSubSystem->OnSceneReady();
    if (CGameFrameApp* pApp = App()) pApp->EnterRoom();
}

// ---------------------------------------------------------------- match objects

void CGameFrame::SetWaitAnimation(int nKind) {
    if (m_pStatePicture == nullptr) return;
    // Runs before the kind is looked at, so an unlisted kind such as 2 stops the current animation
    // and leaves the picture as it stands, neither changed nor hidden.
    StopActionsOf(m_pStatePicture->GetId());
    const char* pszImage = nKind == 1   ? "animation_WaitArrangeTable"
                           : nKind == 3 ? "animation_WaitCaclRank"
                           : nKind == 4 ? "animation_WaitFinal"
                                        : nullptr;
    if (pszImage == nullptr) return;
    const ImageInfo info = Image(this, pszImage);
    m_pStatePicture->SetImage(&info, true);
    m_pStatePicture->Show();
    m_pStatePicture->Refresh();
    PlayFrames(m_pStatePicture, 0, -1, 0, 0, nullptr);
}

void CGameFrame::ShowMatchPicture(const char* pszImage) {
    const ImageInfo info = Image(this, pszImage);
    // One object serves each match picture: made on first use, it later only changes its image.
    // Its opacity is set back to full because an earlier action may have left it partly faded.
    if (m_pMatchPicture == nullptr) {
        m_pMatchPicture = AsPicture(CreatePictureObject(&info));
        if (m_pMatchPicture == nullptr) return;
        m_pMatchPicture->SetTopmost();
        m_pMatchPicture->SetZ(52000.0);
    } else {
        m_pMatchPicture->SetImage(&info, true);
        m_pMatchPicture->SetOpacity(1.0);
    }
    RECT rc;
    OwnMainGameRect(&rc);
    const int w = rc.right - rc.left, h = rc.bottom - rc.top;
    // Centred across the scene but a third of the way down: a scene with top 30 and height 600
    // puts the centre at y = 230.
    m_pMatchPicture->SetPos(rc.left + w / 2, rc.top + h / 3);
    m_pMatchPicture->Show();
    m_pMatchPicture->Refresh();
    PlayFrames(m_pMatchPicture, 0, 1, 0, 0, nullptr);
}

void CGameFrame::StopMatchPicture() {
    if (m_pMatchPicture == nullptr) return;
    // The actions are stopped before the opacity is restored, so a running one cannot change it
    // again. The object is kept hidden for ShowMatchPicture to reuse.
    StopActionsOf(m_pMatchPicture->GetId());
    m_pMatchPicture->SetOpacity(1.0);
    m_pMatchPicture->Hide();
    m_pMatchPicture->Refresh();
}

void CGameFrame::CloseMatchPanels() {
    if (m_pStatePicture == nullptr) return;
    // The objects are hidden, not removed, so SetWaitAnimation can show the state picture again
    // later.
    StopActionsOf(m_pStatePicture->GetId());
    m_pStatePicture->Hide();
    m_pStatePicture->Refresh();
    for (BaseObject* pObject :
         std::initializer_list<BaseObject*>{m_pRestTablesLabel, m_pBtnSignUp, m_pBtnGiveUp}) {
        if (pObject == nullptr) continue;
        pObject->Hide();
        pObject->Refresh();
    }
}

// Sends the sign-up request (201231) or the give-up request (201232), then disables the button
// against repeated clicks. The pause does not depend on the request: it happens without a server
// link too.
void CGameFrame::PauseMatchButton(Button* pButton, BOOL bSignUp) {
    CGameFrameApp* pApp = App();
    if (CServerConnection* pLink = pApp != nullptr ? pApp->GetServerLink() : nullptr) {
        CString strError;
        if (bSignUp)
            pLink->Request201231(strError);
        else
            pLink->Request201232(strError);
    }
    if (pButton == nullptr) return;
    pButton->SetEnabled(false);
    // Addressed to the button's own id, not the frame's, and delivered after kMatchButtonPauseMs
    // to end the pause.
    MsgRecord back{pButton->GetId(), EM_CONTROL_ENABLED, 0, 0};
    AddDelayedEvent(kMatchButtonPauseMs, &back);
}

void CGameFrame::OnSignUpClicked() {
    PauseMatchButton(m_pBtnSignUp, TRUE);
}

void CGameFrame::OnGiveUpClicked() {
    PauseMatchButton(m_pBtnGiveUp, FALSE);
}

void CGameFrame::StoreLastResult(const BYTE* pBody, DWORD nLength) {
    // Cleared first, so a null body leaves only zeros and a short one leaves zeros after its last
    // byte, with nothing kept from the result before.
    std::fill(std::begin(m_adwLastResult), std::end(m_adwLastResult), 0u);
    if (pBody == nullptr) return;
    const size_t n = std::min<size_t>(nLength, kLastResultBytes);
    // Builds little-endian words byte by byte, so the body needs no alignment: bytes 36 to 39 of
    // 39 05 00 00 (hex) make word 9 equal to 0x539, or 1337. The array must hold at least 43
    // words.
    for (size_t i = 0; i < n; ++i) m_adwLastResult[i / 4] |= static_cast<DWORD>(pBody[i]) << (8 * (i % 4));
}

// Each format gets the address base and then the award id, so its placeholders must be %s first
// and %d second. With id 1337 the claim page ends in "&act=lj&awardid=1337"; a format without %d
// leaves the id unused.
void CGameFrame::SendAwardCommand(const char* pszFormat) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    CString strUrl;
    // The casts matter because Format takes variable arguments, which are not converted to the
    // types the placeholders expect.
    strUrl.Format(pszFormat, static_cast<const char*>(pApp->GetAwardUrlBase()),
                  static_cast<int>(m_adwLastResult[kAwardIdWord]));
    pApp->SendHallCommand(strUrl, 1);
}

void CGameFrame::OpenAwardClaimPage() {
    SendAwardCommand("%s&act=lj&awardid=%d");
}

void CGameFrame::OpenAwardDjPage() {
    SendAwardCommand("%s&act=dj");
}
