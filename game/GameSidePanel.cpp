// This game's side panel: its chat bar and the chat bar's emoticon panel.
#include "engine/controls/Button.h"
#include "engine/core/EngineMsg.h"
#include "framework/panels/SubSystem.h"
#include "game/MyChatBar.h"
#include "game/MyFacePanel.h"
#include "game/MySystemPanel.h"

namespace {

constexpr int kFaceColumns = 10;
constexpr int kFaceRows = 8;
constexpr int kFaceCell = 32;
constexpr int kFaceSpacing = 2;

}  // namespace

void CMySystemPanel::CreateChatBox() {
    AddObject(new CMyChatBar());
}

// Creates the emoticon panel on the first call and keeps it; later calls open or close it. The
// button's down state, not the panel's visibility, decides which, so code that hides the panel
// elsewhere must also raise the button.
void CMyChatBar::ToggleFacePanel() {
    Button* pButton = dynamic_cast<Button*>(FindObjectByName(kFaceButtonName));
    if (m_pFacePanel == nullptr) {
        m_pFacePanel = new CMyFacePanel();
        AddObject(m_pFacePanel);
        m_pFacePanel->Create(kFaceColumns, kFaceRows, kFaceCell, kFaceSpacing);
        m_pFacePanel->Show();
        m_pFacePanel->SetFocusable(true);
        m_pFacePanel->Refresh();
        // The bar gets its own notice when the panel loses the keyboard focus.
        m_pFacePanel->BindEvent(EM_KILL_FOCUS, GetId(), NM_FACE_PANEL_BLUR, 0, 0);
        PlaceFacePanel();
        LoadFaceIndex();
        SetKeyboardFocus(m_pFacePanel->GetId());
        if (pButton != nullptr) pButton->SetDown(true);
        return;
    }
    // Without a button this test fails, so a repeated call shows and places the panel again and
    // never hides it.
    if (pButton != nullptr && pButton->IsDown()) {
        m_pFacePanel->Hide();
        SetKeyboardFocus(0);
        pButton->SetDown(false);
    } else {
        m_pFacePanel->Show();
        PlaceFacePanel();
        SetKeyboardFocus(m_pFacePanel->GetId());
        if (pButton != nullptr) pButton->SetDown(true);
    }
    m_pFacePanel->Refresh();
}
