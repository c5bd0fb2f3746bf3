// The mahjong side panels: the container that builds the mahjong bars and
// stacks them, the player list's heavier header and the chat box's backdrop.
#include <algorithm>

#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/panels/ChatView.h"
#include "mjclient/MJAdvertBar.h"
#include "mjclient/MJChatBox.h"
#include "mjclient/MJInputBar.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJSubSystem.h"
#include "mjclient/MJUserListBar.h"

namespace {

// Above this paint height the chat box keeps a smaller gap to the bars above.
constexpr int kTallScreen = 600;

}  // namespace

// ---------------------------------------------------------------- container

void CMJSubSystem::OnCreate() {
    // A match table gets the match list in place of the advert bar, the player list and their
    // backdrop. The canvas sizes given here are placeholders; OnResize sets the real ones.
    CGameFrameApp* pApp = App();
    if (pApp && pApp->IsMatch()) {
        CreateMatchListBar();
    } else {
        m_pSystemBarCanvas = CreateTextObject(100, 100, kEngineColorKey);
        m_pDividerStrip = CreateTextObject(100, 25, kEngineColorKey);
        CreateAdvertBar();
        CreateUserListBar();
    }
    CreateChatBox();
    CreateInputBar();
}

void CMJSubSystem::CreateAdvertBar() {
    AddObject(new CMJAdvertBar());
}

void CMJSubSystem::CreateUserListBar() {
    auto* pBar = new CMJUserListBar();
    AddObject(pBar);
    // The setup runs on a bar that has already been added to the container; the input bar below
    // follows the same order.
    SetUpUserListBar(pBar);
}

void CMJSubSystem::CreateChatBox() {
    AddObject(new CMJChatBox());
}

void CMJSubSystem::CreateInputBar() {
    auto* pBar = new CMJInputBar();
    AddObject(pBar);
    SetUpInputBar(pBar);
}

// The chat box gets whatever height the other bars leave. With a scene of 600, bars of 150, 40,
// 160 and 30 and a gap of 3, that is 217. The result can be zero or negative in a small window,
// and OnResize then hides the box.
int CMJSubSystem::GetChatBoxHeight() {
    RECT rc;
    GetSceneRect(&rc);
    const int H = static_cast<int>(rc.bottom - rc.top);
    CGameFrameApp* pApp = App();
    if (pApp && pApp->IsMatch())
        return H - GetOperateBarHeight() - GetMatchListBarHeight() - GetInputBarHeight();
    const int gap = GetViewHeight() > kTallScreen ? 3 : 6;
    return H - gap - GetAdvertBarHeight() - GetOperateBarHeight() - GetUserListBarHeight() -
           GetInputBarHeight();
}

// Each bar is looked up by name and skipped if it is absent, so the same code lays out match and
// ordinary tables. The input bar and the chat box are placed from the bottom edge, the others from
// the top. A width of W - 8 around the common centre leaves about four pixels free on each side.
void CMJSubSystem::OnResize() {
    RECT rc;
    GetSceneRect(&rc);
    const int L = static_cast<int>(rc.left);
    const int T = static_cast<int>(rc.top);
    const int B = static_cast<int>(rc.bottom);
    const int W = static_cast<int>(rc.right - rc.left);
    const double cx = L + W / 2;
    const int hOp = GetOperateBarHeight();
    const int hIn = GetInputBarHeight();

    if (auto* pOp = dynamic_cast<COperateBar*>(FindObjectByName(kOperateBarName))) {
        pOp->Resize(W - 8, hOp);
        pOp->SetPos(cx, Trunc(T + pOp->GetHeight() / 2));
        pOp->Refresh();
        pOp->Layout();
    }
    if (auto* pAdv = dynamic_cast<CAdvertBar*>(FindObjectByName(kAdvertBarName))) {
        pAdv->Resize(W - 8, GetAdvertBarHeight());
        pAdv->SetPos(cx, Trunc(T + pAdv->GetHeight() / 2));
        pAdv->Refresh();
        pAdv->Layout();
    }
    if (auto* pMatch = dynamic_cast<CMatchListBar*>(FindObjectByName(kMatchListBarName))) {
        // Placed from the height it had before this pass.
        pMatch->SetPos(cx, Trunc(T + hOp + pMatch->GetHeight() / 2));
        pMatch->Resize(W - 8, GetMatchListBarHeight());
        pMatch->Show();
        pMatch->Refresh();
        pMatch->Layout();
    }
    if (auto* pUsers = dynamic_cast<CUserListBar*>(FindObjectByName(kUserListBarName))) {
        const int hAdv = GetAdvertBarHeight();
        const int hUser = GetUserListBarHeight();
        pUsers->Resize(W - 8, hUser);
        // Uses the height just set by Resize and leaves two pixels below the score board.
        pUsers->SetPos(cx, Trunc(T + hOp + hAdv + pUsers->GetHeight() / 2 + 2));
        pUsers->Show();
        pUsers->Refresh();
        pUsers->Layout();
        ImageInfo top, middle, bottom;
        GetImageInfo(&top, "bit_SystemBar", 0);
        GetImageInfo(&middle, "bit_SystemBar", 1);
        GetImageInfo(&bottom, "bit_SystemBar", 2);
        if (TextObject* pBack = m_pSystemBarCanvas) {
            // One backdrop covers the advert bar and the player list together, with six pixels to
            // spare.
            const int hBack = hUser + hAdv + 6;
            pBack->Clear();
            pBack->Resize(W, hBack);
            pBack->ResizeBuffer(W, hBack);
            // Drawn only after both resizes, so that the three pictures are fitted to the new
            // size.
            pBack->DrawThreeImages(&top, &middle, &bottom);
            // The backdrop takes the container's own depth.
            pBack->SetZ(GetZ());
            pBack->SetPos(cx, T + hOp + hBack / 2);
            pBack->Show();
            pBack->Refresh();
        }
        if (TextObject* pStrip = m_pDividerStrip) {
            const int h2 = static_cast<int>(bottom.nHeight);
            // Without the bottom picture the height is 0 and there is nothing to draw, so the
            // strip is hidden instead of getting an empty buffer.
            if (h2 > 0 && W > 0) {
                pStrip->Clear();
                pStrip->Resize(W, h2);
                pStrip->ResizeBuffer(W, h2);
                pStrip->DrawImage(&bottom, 0, 0, W, h2, 0.0, 1.0);
                // Its lower edge about two pixels below the score board.
                pStrip->SetPos(cx, T + hOp + hAdv - (h2 - 5) / 2);
                pStrip->Show();
            } else {
                pStrip->Hide();
            }
            pStrip->Refresh();
        }
    }
    if (auto* pChat = dynamic_cast<CChatBox*>(FindObjectByName(kChatBoxName))) {
        const int hChat = GetChatBoxHeight();
        // Hidden when the other bars leave no room; a later resize with enough height shows it
        // again.
        if (hChat <= 0) {
            pChat->Hide();
            pChat->Refresh();
        } else {
            // The lower edge rests on the top of the input bar. The half width is rounded up here,
            // so a width of 201 gives 101 where the other bars use 100.
            pChat->SetPos(L + (W + 1) / 2, B - hIn - hChat / 2);
            pChat->Resize(W - 8, hChat);
            pChat->Show();
            pChat->Refresh();
            pChat->Layout();
        }
    }
    if (auto* pInput = dynamic_cast<CInputBar*>(FindObjectByName(kInputBarName))) {
        pInput->Resize(W - 8, hIn);
        pInput->SetPos(cx, B - hIn / 2);
        pInput->Refresh();
        pInput->Layout();
    }
}

// ---------------------------------------------------------------- user list

void CMJUserListBar::DrawHeader() {
    // Only the font weight is chosen here; the drawing itself is left to DrawHeaderWithWeight.
    DrawHeaderWithWeight(600);
}

// ---------------------------------------------------------------- chat box

void CMJChatBox::Layout() {
    // Runs before the checks below, so the face panel is placed even when there is no chat view or
    // no area to draw.
    PlaceFacePanel();
    if (!m_pView) return;
    const int W = static_cast<int>(GetWidth());
    const int H = static_cast<int>(GetHeight());
    if (W <= 0 || H <= 0) return;
    m_pView->SetPos(GetX(), GetY());
    // The page covers the full box; the backdrop pictures below are drawn to this same width and
    // height.
    m_pView->SetPageSize(W, H);

    ImageInfo top, middle, bottom;
    GetImageInfo(&top, "SystemChatBox1", 0);
    GetImageInfo(&middle, "SystemChatBox2", 0);
    GetImageInfo(&bottom, "SystemChatBox3", 0);
    const int h1 = static_cast<int>(top.nHeight);
    const int h2 = static_cast<int>(middle.nHeight);
    const int h3 = static_cast<int>(bottom.nHeight);
    if (top.pPicture && h1 > 0) m_pView->DrawPageImage(&top, 0, 0, W, h1);
    // A middle picture without height would repeat for ever: none is drawn.
    if (middle.pPicture && h2 > 0)
        for (int y = h1; y < H - h3; y += h2) m_pView->DrawPageImage(&middle, 0, y, W, h2);
    // Drawn last, so it covers whatever the final middle tile runs over.
    if (bottom.pPicture && h3 > 0) m_pView->DrawPageImage(&bottom, 0, H - h3, W, h3);

    m_pView->SetPageOffset(0, 3);
    // The view is smaller than the page by 12 in width and 7 in height, so it does not span the
    // whole backdrop.
    m_pView->SetViewSize(W - 12, H - 7);
    m_pView->Refresh();
}
