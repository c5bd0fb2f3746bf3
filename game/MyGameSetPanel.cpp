// The options panel: built once with the table view, shown and hidden by
// the frame's settings button, OK, Cancel and close.
#include "game/MyGameSetPanel.h"

#include "engine/controls/Button.h"
#include "engine/controls/CheckBox.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/NoticeIds.h"
#include "game/MyGameApp.h"
#include "game/MyMainGameWords.h"

namespace {

// OnCreate gives the panel this depth as its last step, so the board ends at 80000, the boxes and
// labels at 80000.01 and the buttons at 80000.1.
constexpr double kPanelDepth = 80000.0;

// One row of the panel. The member pointer lets OnCreate, RestoreBoxes and Apply reach the row's
// application value in one loop, without a case for each setting.
struct SwitchRow {
    DWORD dwNotice;
    int CMyGameApp::*pValue;
    int nLabelWidth;
    int nTextX;
    const char* pszText;
};

// The entries must stand in the order of enum Row: the loops use the index both for this table and
// for m_apBox, so a swapped pair would save one setting under another's label.
constexpr SwitchRow kRows[CMyGameSetPanel::kRows] = {
    {CMyGameSetPanel::NM_SET_QUICK_CATCH, &CMyGameApp::m_nQuickCatch, 310, 20,
     "快速抓牌（可能会泄漏牌张信息，高手之间打牌慎用）"},
    {CMyGameSetPanel::NM_SET_BK_MUSIC, &CMyGameApp::m_nBKMusic, 100, 18, "打开背景音乐"},
    {CMyGameSetPanel::NM_SET_SOUND_EFFECT, &CMyGameApp::m_nSoundEffect, 100, 18, "打开游戏音效"},
    {CMyGameSetPanel::NM_SET_KEEP_SILENCE, &CMyGameApp::m_nKeepSilence, 105, 18, "打牌时保持安静"},
    {CMyGameSetPanel::NM_SET_REJECT_KANPAI, &CMyGameApp::m_nRejectKanPaiAsk, 105, 18, "不接受看牌请求"},
};

}  // namespace

// Null when the application is of another class: OnCreate then draws the boxes unchecked, and
// RestoreBoxes and Apply do nothing.
CMyGameApp* CMyGameSetPanel::GetMyApp() {
    return dynamic_cast<CMyGameApp*>(CGameFrameApp::GetApp());
}

void CMyGameSetPanel::OnCreate() {
    CMyGameApp* pApp = GetMyApp();
    // 1. The board.
    ImageInfo board;
    GetImageInfo(&board, "bit_gamesetboard", 0);
    auto* pBody = dynamic_cast<PictureObject*>(CreatePictureObject(&board));
    // Without the board nothing else is built; the box and button pointers stay null.
    if (pBody == nullptr) return;
    pBody->SetImage(&board, true);
    pBody->SetTopmost();
    pBody->SetDraggable(true);
    pBody->Refresh();
    // The panel's own depth word is the board's: a depth given to the panel
    // moves the board and its rows by the same difference.
    SetZ(pBody->GetZ());
    // The board is linked only after the panel has taken over its depth, so the two start with no
    // difference between them.
    SetBody(pBody, LINK_FOLLOW_ALL);

    // 2. The rows.
    ImageInfo check;
    GetImageInfo(&check, "复选框", 0);
    const int h = static_cast<int>(check.nHeight);
    const int x0 = static_cast<int>(pBody->GetLeft()) + 35;
    const int y0 = static_cast<int>(pBody->GetTop()) + 55;
    for (int k = 0; k < kRows; ++k) {
        // The global qualifier is needed: inside the class, plain kRows is the enumerator with the
        // row count, not the table.
        const SwitchRow& row = ::kRows[k];
        // Rows lie 28 apart; row 3 (keep silence) stands 55 + 84 = 139 below the board's top.
        const int y = y0 + 28 * k;
        auto* pBox = new CheckBox();
        AddObject(pBox);
        pBox->Create(&check, pApp != nullptr && pApp->*row.pValue != 0 ? 1 : 0);
        pBox->SetPos(x0, y);
        pBox->SetZ(pBody->GetZ() + 0.01);
        pBox->Refresh();
        m_apBox[k] = pBox;

        TextObject* pLabel = CreateTextObject(row.nLabelWidth, h, kTextObjectKey);
        if (pLabel != nullptr) {
            pLabel->SetTextColor(0, 1.0);
            pLabel->SetTextFont(12, 400, "宋体");
            pLabel->SetPos(k == kQuickCatch ? pBody->GetX() - 40 : pBody->GetLeft() + 80, y);
            // Above the board like its box.
            pLabel->SetZ(pBody->GetZ() + 0.01);
            // A press on the text comes back to this panel as the row's notice, and OnMessage
            // toggles the box.
            pLabel->BindEvent(EM_LBUTTON_DOWN, GetId(), row.dwNotice, 0, 0);
            pLabel->DrawText(row.nTextX, 2, row.pszText);
            pLabel->Refresh();
        }
        m_apLabel[k] = pLabel;
        AttachChild(pBox, LINK_FOLLOW_ALL);
        if (pLabel != nullptr) AttachChild(pLabel, LINK_FOLLOW_ALL);
    }

    // 3. OK, Cancel and close.
    auto makeButton = [this, pBody](const char* pszImage, DWORD dwMessage) {
        ImageInfo image;
        GetImageInfo(&image, pszImage, 0);
        auto* pButton = new Button();
        AddObject(pButton);
        MsgRecord click;
        MakeMsgRecord(&click, GetId(), dwMessage, 0, 0);
        pButton->Create(&image, &click, 0, kButtonBodyFlags);
        pButton->SetSound(kSoundEnter, "SndTouchButton");
        pButton->SetSound(kSoundPress, "SndHitButton");
        pButton->SetZ(pBody->GetZ() + 0.1);
        pButton->Refresh();
        AttachChild(pButton, LINK_FOLLOW_ALL);
        return pButton;
    };
    m_pOk = makeButton("系统信息框_确定", EM_SETTINGS_OK);
    m_pCancel = makeButton("系统信息框_取消", EM_SETTINGS_CANCEL);
    m_pClose = makeButton("系统信息框_关闭", EM_SETTINGS_CANCEL);
    const double w = m_pOk->GetWidth();
    const double dRight = pBody->GetRight();
    const double dTop = pBody->GetTop();
    // The offsets treat positions as button centres. With w = 60, OK spans 155 to 95 left of the
    // board's right edge and Cancel 85 to 25, a gap of 10. Both use the width of OK.
    m_pOk->SetPos(dRight - 1.5 * w - 35, dTop + 205);
    m_pOk->Refresh();
    m_pCancel->SetPos(dRight - 0.5 * w - 25, dTop + 205);
    m_pCancel->Refresh();
    m_pClose->SetPos(dRight - m_pClose->GetWidth() / 2 - 5, dTop + m_pClose->GetHeight() / 2 + 8);
    m_pClose->Refresh();

    // 4. Above the table, the rows and buttons just above the board.
    SetZ(kPanelDepth);
    pBody->Refresh();
}

// A box that was not built reads as off.
bool CMyGameSetPanel::IsChecked(Row row) const {
    return m_apBox[row] != nullptr && m_apBox[row]->IsChecked() != 0;
}

void CMyGameSetPanel::SetChecked(Row row, bool bOn) {
    if (m_apBox[row] != nullptr) m_apBox[row]->SetChecked(bOn ? 1 : 0);
}

void CMyGameSetPanel::Toggle(Row row) {
    SetChecked(row, !IsChecked(row));
}

void CMyGameSetPanel::RestoreBoxes() {
    CMyGameApp* pApp = GetMyApp();
    if (pApp == nullptr) return;
    for (int k = 0; k < kRows; ++k) SetChecked(static_cast<Row>(k), pApp->*::kRows[k].pValue != 0);
}

// The values are written before the view is told, because the direct OnMessage call runs at once
// and must find the new ones. Saving does not depend on the view being found.
void CMyGameSetPanel::Apply() {
    CMyGameApp* pApp = GetMyApp();
    if (pApp == nullptr) return;
    for (int k = 0; k < kRows; ++k) pApp->*::kRows[k].pValue = IsChecked(static_cast<Row>(k)) ? 1 : 0;
    if (BaseObject* pView = FindObjectByName("MainGame")) {
        MsgRecord rec;
        MakeMsgRecord(&rec, 0, NM_SETTINGS_CHANGED, 0, 0);
        pView->OnMessage(&rec);
    }
    pApp->SaveGameSettings();
}

DWORD CMyGameSetPanel::OnMessage(MsgRecord* pRecord) {
    if (pRecord == nullptr) return BaseObject::OnMessage(pRecord);
    // A sound switch turned on ends the silence; both off is silence.
    auto soundSwitched = [this](Row row, Row other) {
        // With both sounds on, switching music off leaves silence off, as effects still play;
        // switching effects off too turns silence on.
        Toggle(row);
        if (IsChecked(row))
            SetChecked(kKeepSilence, false);
        else if (!IsChecked(other))
            SetChecked(kKeepSilence, true);
    };
    switch (pRecord->message) {
        case NM_SET_QUICK_CATCH:
            Toggle(kQuickCatch);
            return 1;
        case NM_SET_SOUND_EFFECT:
            soundSwitched(kSoundEffect, kBKMusic);
            return 1;
        case NM_SET_BK_MUSIC:
            soundSwitched(kBKMusic, kSoundEffect);
            return 1;
        case NM_SET_KEEP_SILENCE: {
            Toggle(kKeepSilence);
            const bool bSilent = IsChecked(kKeepSilence);
            // Ending the silence turns both sounds on, even if only one was on before it.
            SetChecked(kSoundEffect, !bSilent);
            SetChecked(kBKMusic, !bSilent);
            return 1;
        }
        case NM_SET_REJECT_KANPAI:
            Toggle(kRejectKanPai);
            return 1;
        case EM_SETTINGS_OK:
            Apply();
            Hide();
            Refresh();
            return 1;
        case EM_SETTINGS_CANCEL:
            // Toggling changes only the boxes, so resetting them here discards the unsaved choices
            // before the panel is shown again.
            RestoreBoxes();
            Hide();
            Refresh();
            return 1;
        default:
            return BaseObject::OnMessage(pRecord);
    }
}
