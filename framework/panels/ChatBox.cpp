/*
 * Joins a text view and an emoticon panel in one control. OnCreate makes the view and Layout
 * paints the box's background into its page, while the panel stays null until ToggleFacePanel is
 * first called. From then on the emoticon button's held state decides whether a toggle opens or
 * closes the panel, so the methods that show or hide the panel also set the button. A loss of
 * focus comes back through OnMessage, which closes the panel unless the press was on the button.
 */
#include "framework/panels/ChatBox.h"

#include "engine/controls/Button.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/InputState.h"
#include "engine/core/LinkFlags.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/PictureData.h"
#include "framework/app/GameFrame.h"
#include "framework/panels/ChatView.h"
#include "framework/panels/FacePanel.h"
#include "framework/panels/SubSystem.h"

namespace {

constexpr const char* kFaceIndexName = "表情索引.text";
constexpr DWORD kViewStyle = 0x40F;
constexpr DWORD kViewUserWord = 0x200;
// The view goes where the box goes and shows when it shows.
constexpr DWORD kViewLink = LF_MOVE | LF_SHOW | LF_HIDE | LF_REFRESH;
constexpr double kFacePanelDepth = 10000.0;

}  // namespace

CChatBox::CChatBox() = default;
CChatBox::~CChatBox() = default;

void CChatBox::OnCreate() {
    SetName(kChatBoxName);
    m_pView = new CChatView();
    AddObject(m_pView);
    m_pView->Create(100, 50, kViewStyle, kViewUserWord);
    m_pView->SetBackgroundColor(kEngineColorKey);
    m_pView->Show();
    m_pView->SetMaxFontSize(30);
    m_pView->SetFontSize(12);
    m_pView->SetTextColor(0);
    m_pView->SetLineSpacing(5);
    AttachChild(m_pView, kViewLink);
    Layout();
}

void CChatBox::Layout() {
    // Done ahead of the early returns, so an open panel is still moved when the view is missing or
    // the box has no size yet.
    PlaceFacePanel();
    if (!m_pView) return;
    const int w = static_cast<int>(GetWidth());
    const int h = static_cast<int>(GetHeight());
    if (w <= 0 || h <= 0) return;
    m_pView->SetPos(GetX(), GetY());
    m_pView->SetPageSize(w, h);

    ImageInfo top, tile;
    GetImageInfo(&top, "SystemChatBox1", 0);
    GetImageInfo(&tile, "SystemChatBox2", 0);
    const int h1 = static_cast<int>(top.nHeight);
    const int h2 = static_cast<int>(tile.nHeight);
    // The top picture is drawn once and the tile repeated below it. With h = 200, h1 = 30 and h2 =
    // 50 the tiles start at 30, 80, 130 and 180, the last one passing the lower edge.
    m_pView->DrawPageImage(&top, 0, 0, w, h1);
    // A tile without height is drawn no more: the repetition must end.
    if (h2 > 0)
        for (int y = h1; y < h; y += h2) m_pView->DrawPageImage(&tile, 0, y, w, h2);

    m_pView->SetPageOffset(0, 3);
    // The text area is smaller than the painted page: a 300 by 200 box leaves 288 by 193 for text.
    m_pView->SetViewSize(w - 12, h - 7);
    m_pView->Refresh();
}

void CChatBox::ToggleFacePanel() {
    Button* pButton = dynamic_cast<Button*>(FindObjectByName(kFaceButtonName));
    if (!m_pFacePanel) {
        m_pFacePanel = new CFacePanel();
        AddObject(m_pFacePanel);
        m_pFacePanel->Create(10, 8, 32, 2);
        m_pFacePanel->Show();
        m_pFacePanel->SetFocusable(true);
        m_pFacePanel->Refresh();
        // Bound before the focus is given below, so that the first loss of focus already reaches
        // OnMessage.
        m_pFacePanel->BindEvent(EM_KILL_FOCUS, GetId(), NM_FACE_PANEL_BLUR, 0, 0);
        PlaceFacePanel();
        LoadFaceIndex();
        SetKeyboardFocus(m_pFacePanel->GetId());
        if (pButton) pButton->SetDown(true);
        return;
    }
    if (pButton && pButton->IsDown()) {
        // The panel is hidden before the focus is dropped. A blur record handled after that finds
        // it invisible and merely releases the button.
        m_pFacePanel->Hide();
        SetKeyboardFocus(0);
        pButton->SetDown(false);
    } else {
        m_pFacePanel->Show();
        PlaceFacePanel();
        SetKeyboardFocus(m_pFacePanel->GetId());
        if (pButton) pButton->SetDown(true);
    }
    m_pFacePanel->Refresh();
}

DWORD CChatBox::OnMessage(MsgRecord* pRecord) {
    if (!pRecord || pRecord->message != NM_FACE_PANEL_BLUR) return Control::OnMessage(pRecord);
    Button* pButton = dynamic_cast<Button*>(FindObjectByName(kFaceButtonName));
    if (m_pFacePanel && m_pFacePanel->IsVisible()) {
        // A press on the button itself closes the panel through the button's own click.
        const auto* pState = reinterpret_cast<const InputState*>(pRecord->param2);
        // Returning with the button still down lets ToggleFacePanel see an open panel and close
        // it. Closing it here would make the same click open it again.
        if (pState && pButton && pButton->HitTest(pState->x, pState->y)) return 1;
        if (pButton) pButton->SetDown(false);
        m_pFacePanel->Hide();
        m_pFacePanel->Refresh();
    } else if (pButton) {
        pButton->SetDown(false);
    }
    return 1;
}

void CChatBox::LoadFaceIndex() {
    if (!m_pFacePanel) return;
    ResourceModule* pRes = GetResourceModule();
    DWORD dwSize = 0;
    const NameKey key(kFaceIndexName);
    // A missing module or resource leaves pData null; no faces are added then, but the page is
    // still drawn.
    const BYTE* pData = pRes && pRes->Contains(key) ? pRes->GetData(key, &dwSize) : nullptr;
    if (pData) {
        for (const FaceEntry& entry : MJ_ParseFaceIndex(pData, dwSize))
            m_pFacePanel->AddFace(entry.name, entry.code, entry.number);
    }
    m_pFacePanel->DrawPage();
}

void CChatBox::PlaceFacePanel() {
    if (!m_pFacePanel) return;
    RECT rc;
    CGameFrame::GetSubSystemRect(&rc);
    auto* pContainer = dynamic_cast<CSubSystem*>(FindObjectByName(kSubSystemName));
    const int hIn = pContainer ? pContainer->GetInputBarHeight() : 0;
    // SetPos takes the centre, so this leaves 50 units free at the right: with rc.right = 1000 and
    // a width of 300 the centre is 800 and the panel spans 650 to 950.
    const double x =
        static_cast<double>(static_cast<long long>(rc.right - m_pFacePanel->GetWidth() * 0.5 - 50));
    // The lower edge rests on the input bar. For a bottom of 700, a bar of 40 and a height of 200
    // the centre is 560, the panel ending at 660. Without the container the bar counts as 0.
    const double y =
        static_cast<double>(static_cast<long long>(rc.bottom - hIn - m_pFacePanel->GetHeight() * 0.5));
    m_pFacePanel->SetZ(kFacePanelDepth);
    m_pFacePanel->SetPos(x, y);
    m_pFacePanel->Refresh();
}

void CChatBox::Clear() {
    if (m_pView) m_pView->Clear();
}

void CChatBox::AddText(const char* pszText) {
    if (!m_pView) return;
    m_pView->ResetTextStyle();
    m_pView->AppendText(pszText);
    m_pView->ScrollToEnd();
}

void CChatBox::AddNotifyText(const char* pszText) {
    if (!m_pView) return;
    m_pView->ResetTextStyle();
    // The former link state is kept so that links are switched off again only if this call
    // switched them on. Both links and the larger size limit have to be set before the text is
    // appended.
    const bool bLinksWereOn = (m_pView->GetStyle() & RTS_LINKS) != 0;
    m_pView->EnableLinks(TRUE);
    m_pView->SetMaxFontSize(3000);
    m_pView->AppendText(pszText);
    m_pView->ScrollToEnd();
    if (!bLinksWereOn) m_pView->EnableLinks(FALSE);
    m_pView->SetMaxFontSize(300);
}
