// The input bar's silver half: the menu of quick target amounts behind the
// safe-box button, the quick-amounts dialog, the safe box, the keypad, and
// the moves that bring the carried silver to a target.
#include <cstdio>

#include "engine/controls/Button.h"
#include "engine/core/InputState.h"
#include "engine/graphics/PictureData.h"
#include "framework/app/GameFrameApp.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/NumKeyPadDlg.h"
#include "framework/panels/PopupMenu.h"
#include "framework/panels/SafeBoxDialogs.h"
#include "framework/panels/SubSystem.h"
#include "net/ServerConnection.h"

namespace {

constexpr COLORREF kMenuBack = 0xBEDCD2;
constexpr COLORREF kMenuHover = 0x55C8E1;
constexpr COLORREF kMenuPressed = 0x6000;
constexpr COLORREF kMenuBorder = 0x0A503C;
constexpr COLORREF kMenuSeparatorDark = 0xAFC8BE;
constexpr COLORREF kMenuSeparatorLight = 0xC8E6DC;
// Larger depths lie in front, so the keypad comes up over the safe box and the quick-amounts
// dialog over both.
constexpr double kSafeBoxDepth = 89900;
constexpr double kQuickAmountsDepth = 89990;
constexpr double kKeyPadDepth = 89980;

// Read afresh on each call, because the amount can change between choosing a target and confirming
// the keypad. Without an application it counts as 0.
int CarriedSilver() {
    CGameFrameApp* pApp = App();
    return pApp != nullptr ? static_cast<int>(pApp->GetSeatSilver(pApp->GetMySeat())) : 0;
}

CString GameName() {
    CGameFrameApp* pApp = App();
    return pApp != nullptr ? pApp->GetGameName() : CString();
}

}  // namespace

// The flag starts as true and only the default case clears it, so a new case counts as handled
// without further code. A null record is treated as message 0 and falls to the default.
DWORD CInputBar::OnSilverMessage(MsgRecord* pRecord, bool* pbHandled) {
    *pbHandled = true;
    switch (pRecord != nullptr ? pRecord->message : 0) {
        case NM_KEYPAD_CONFIRMED:
            // The keypad's confirmation carries no amount here; the target was stored in
            // m_nPendingAmount by SetSilverTo before the pad was shown.
            TopUpToAmount(m_nPendingAmount, GetKeyPadCode());
            return 1;
        case NM_SILVER_SAFEBOX:
            OpenSafeBox();
            ShowSilverMenu(FALSE);
            return 1;
        case NM_SILVER_QUICK_SET:
            OpenQuickAmountsDialog();
            ShowSilverMenu(FALSE);
            return 1;
        case NM_SILVER_AMOUNT:
            // param1 is unsigned, so this one comparison rejects every index outside the table;
            // the menu is then just closed. The index is remembered because TopUpToAmount falls
            // back to it for a target of 0.
            if (pRecord->param1 < static_cast<uintptr_t>(kQuickAmountCount)) {
                m_nChosenIndex = static_cast<int>(pRecord->param1);
                SetSilverTo(m_anQuickAmounts[m_nChosenIndex]);
            }
            ShowSilverMenu(FALSE);
            return 1;
        case NM_SILVER_SET_TO:
            SetSilverTo(static_cast<int>(pRecord->param1));
            return 1;
        case NM_SILVER_MENU_CLOSED: {
            auto* pButton = dynamic_cast<Button*>(FindObjectByName(kSilverButtonName));
            const auto* pState = reinterpret_cast<const InputState*>(pRecord->param2);
            // When the click that took the focus away hit the safe-box button itself, the button
            // stays down. ShowSilverMenu(TRUE) for that click then finds it down and closes the
            // menu; released here, it would look closed and open again.
            if (pButton != nullptr && !(pState != nullptr && pButton->HitTest(pState->x, pState->y)))
                pButton->SetDown(false);
            return 1;
        }
        default:
            *pbHandled = false;
            return 0;
    }
}

// Fills the table the menu captions and the NM_SILVER_AMOUNT case read. Load it before
// BuildSilverMenu, or call RefreshQuickAmountsMenu afterwards, because the captions are text made
// from the amounts at that moment.
void CInputBar::LoadQuickAmounts() {
    CGameFrameApp* pApp = App();
    MJ_LoadQuickAmounts(pApp != nullptr ? pApp->GetUserDataFile() : CString(), m_anQuickAmounts);
}

void CInputBar::BuildSilverMenu(int nItemWidth, int nItemHeight) {
    BuildSilverMenuWithLook(nItemWidth, nItemHeight,
                            SilverMenuLook{kMenuBack, kMenuHover, kMenuPressed, kMenuBorder,
                                           kMenuSeparatorDark, kMenuSeparatorLight, true});
}

void CInputBar::BuildSilverMenuWithLook(int nItemWidth, int nItemHeight, const SilverMenuLook& look) {
    // The menu is built once; a later call with another size or look changes nothing.
    if (m_pSilverMenu != nullptr) return;
    m_pSilverMenu = new CPopupMenu();
    AddObject(m_pSilverMenu);
    m_pSilverMenu->Create(nItemWidth + 2, nItemHeight, 12, look.back);
    m_pSilverMenu->SetFocusable(true);
    m_pSilverMenu->SetZ(GetZ() + 100);
    // These rows must be added first and in table order, since RefreshQuickAmountsMenu finds them
    // again by GetItem(i).
    for (int i = 0; i < kQuickAmountCount; ++i) {
        char caption[32];
        std::snprintf(caption, sizeof(caption), "%d 两", m_anQuickAmounts[i]);
        // The record holds the index, not the amount, so the rows stay correct when the table
        // changes and only their captions need refreshing.
        const MsgRecord click{GetId(), NM_SILVER_AMOUNT, static_cast<uintptr_t>(i), 0};
        m_pSilverMenu->AddItem(caption, &click, 0, 0);
        m_pSilverMenu->AddSeparator();
    }
    const MsgRecord quick{GetId(), NM_SILVER_QUICK_SET, 0, 0};
    CPopupMenuItem* pQuick = m_pSilverMenu->AddItem("快速设银", &quick, 0, 0);
    m_pSilverMenu->AddSeparator();
    const MsgRecord safe{GetId(), NM_SILVER_SAFEBOX, 0, 0};
    CPopupMenuItem* pSafe = m_pSilverMenu->AddItem("保 险 箱", &safe, 0, 0);
    m_pSilverMenu->SetBorderColor(look.border);
    m_pSilverMenu->SetItemBackColors(look.back, look.hover, look.pressed);
    if (look.bCentreCaptions) {
        m_pSilverMenu->CenterCaptions();
    } else {
        // The loop ends at the first null item, so it needs no row count.
        for (int i = 0; CPopupMenuItem* pItem = m_pSilverMenu->GetItem(i); ++i) pItem->DrawState(0);
    }
    m_pSilverMenu->SetItemSeparatorColors(look.separatorDark, look.separatorLight);
    m_pSilverMenu->SetItemSeparatorInset(1);
    // Sends the menu's loss of focus back to this bar, where OnSilverMessage decides whether the
    // safe-box button is released.
    m_pSilverMenu->BindEvent(EM_KILL_FOCUS, GetId(), NM_SILVER_MENU_CLOSED, 0, 0);
    ImageInfo icon{};
    if (pQuick != nullptr) {
        GetImageInfo(&icon, "快速设银图标", 0);
        pQuick->SetIcon(icon);
        // Redrawn because the icon is set after the row was already drawn.
        pQuick->DrawState(0);
    }
    if (pSafe != nullptr) {
        GetImageInfo(&icon, "保险箱图标", 0);
        pSafe->SetIcon(icon);
        pSafe->DrawState(0);
    }
}

void CInputBar::RefreshQuickAmountsMenu() {
    if (m_pSilverMenu == nullptr) return;
    for (int i = 0; i < kQuickAmountCount; ++i) {
        CPopupMenuItem* pItem = m_pSilverMenu->GetItem(i);
        if (pItem == nullptr) continue;
        char caption[32];
        std::snprintf(caption, sizeof(caption), "%d 两", m_anQuickAmounts[i]);
        pItem->SetCaption(caption);
    }
    // New amounts can change the width of the captions, so they are centred again.
    m_pSilverMenu->CenterCaptions();
    CGameFrameApp* pApp = App();
    // A missing application counts as being unable to move silver. Only the amount rows are
    // disabled below; the quick-set and safe-box rows are left as they are.
    if (pApp != nullptr && pApp->CanMoveSilver()) return;
    for (int i = 0; i < kQuickAmountCount; ++i) {
        CPopupMenuItem* pItem = m_pSilverMenu->GetItem(i);
        if (pItem == nullptr) continue;
        pItem->SetBold(1);
        pItem->DrawState(0);
        pItem->SetEnabled(false);
    }
}

// Showing works as a toggle that uses the safe-box button's down state as the sign that the menu
// is open. Hiding leaves the button alone, as its release belongs to the NM_SILVER_MENU_CLOSED
// case.
void CInputBar::ShowSilverMenu(BOOL bShow) {
    if (m_pSilverMenu == nullptr) return;
    auto* pButton = dynamic_cast<Button*>(FindObjectByName(kSilverButtonName));
    if (!bShow) {
        m_pSilverMenu->Hide();
        m_pSilverMenu->Refresh();
        return;
    }
    if (pButton != nullptr && pButton->IsDown()) {
        pButton->SetDown(false);
        SetKeyboardFocus(0);
        m_pSilverMenu->Hide();
        m_pSilverMenu->Refresh();
        return;
    }
    if (pButton != nullptr) pButton->SetDown(true);
    // The menu needs the keyboard focus, because losing it is the event that reports the menu as
    // closed.
    SetKeyboardFocus(m_pSilverMenu->GetId());
    RECT panel{};
    if (auto* pSub = dynamic_cast<Scene*>(FindObjectByName(kSubSystemName))) pSub->GetSceneRect(&panel);
    ImageInfo bar{};
    GetImageInfo(&bar, "SystemInputBar", 0);
    const double w = m_pSilverMenu->GetWidth();
    const double h = m_pSilverMenu->GetHeight();
    // Centre coordinates that put the menu 50 pixels in from the panel's right edge and directly
    // above the bar's picture. With a panel right of 1000 and bottom of 700, a bar 80 high and a
    // menu of 120 x 200, the centre is (890, 520) and the menu covers 830 to 950 and 420 to 620.
    m_pSilverMenu->SetPos(panel.right - w / 2 - 50, panel.bottom - static_cast<double>(bar.nHeight) - h / 2);
    m_pSilverMenu->Show();
    m_pSilverMenu->Refresh();
}

void CInputBar::OpenSafeBox() {
    CServerConnection* pLink = AppLink();
    if (pLink == nullptr) return;
    CString error;
    // The size constant is in bytes, hence the division by 4. The code below takes the balance
    // from element 1 and the open value from element 2.
    DWORD adwAnswer[SAFE_BOX_ANSWER_SIZE / 4] = {};
    BOOL bOpen = FALSE;
    {
        // The inner block ends the wait text's lifetime before a message box or the dialog
        // appears.
        CWaitTextScope wait("正在打开保险箱，请稍等......");
        bOpen = pLink->OpenSafeBox(error, adwAnswer);
    }
    if (!bOpen) {
        CSafeBoxFrame::ShowBox("保险箱打开失败。", nullptr);
        return;
    }
    const int nBalance = static_cast<int>(adwAnswer[1]);
    const int nOpenValue = static_cast<int>(adwAnswer[2]);
    if (m_pSafeBoxDialog == nullptr) {
        m_pSafeBoxDialog = new CSafeBoxDlg();
        AddObject(m_pSafeBoxDialog);
        m_pSafeBoxDialog->Create(nBalance, nOpenValue);
        m_pSafeBoxDialog->SetDraggable(true);
        m_pSafeBoxDialog->SetZ(kSafeBoxDepth);
    }
    // A reused dialog still holds the balance of its last opening; its content is redrawn only
    // when that differs. The open value is passed on every time, as each opening returns its own.
    if (m_pSafeBoxDialog->GetBalance() != nBalance) {
        m_pSafeBoxDialog->SetBalance(nBalance);
        m_pSafeBoxDialog->DrawContent();
    }
    m_pSafeBoxDialog->SetOpenValue(nOpenValue);
    m_pSafeBoxDialog->CentreInView();
    m_pSafeBoxDialog->Show();
    m_pSafeBoxDialog->Refresh();
    PlaySound("snd_msg", 1, nullptr);
}

void CInputBar::OpenQuickAmountsDialog() {
    if (m_pQuickAmountsDialog == nullptr) {
        m_pQuickAmountsDialog = new CSetDepositDlg();
        AddObject(m_pQuickAmountsDialog);
        m_pQuickAmountsDialog->Create();
        m_pQuickAmountsDialog->SetZ(kQuickAmountsDepth);
        m_pQuickAmountsDialog->SetDraggable(true);
    }
    // Set on each opening, so a reused dialog starts from the bar's current amounts.
    m_pQuickAmountsDialog->SetAmounts(m_anQuickAmounts);
    m_pQuickAmountsDialog->CentreInView();
    m_pQuickAmountsDialog->Show();
    m_pQuickAmountsDialog->Refresh();
}

// Creates the pad on first use even when asked to hide it; it starts out hidden either way.
void CInputBar::ShowKeyPad(int nShow, int nKeyWord, int nMode) {
    if (m_pKeyPad == nullptr) {
        m_pKeyPad = new CNumKeyPadDlg();
        AddObject(m_pKeyPad);
        m_pKeyPad->Create(nKeyWord);
        m_pKeyPad->SetDraggable(true);
        m_pKeyPad->SetZ(kKeyPadDepth);
        m_pKeyPad->Hide();
    }
    if (!nShow) {
        m_pKeyPad->Hide();
        m_pKeyPad->Refresh();
        return;
    }
    // A pad already on screen is left alone, so digits being typed are not cleared and its key
    // word is not swapped underneath them.
    if (m_pKeyPad->IsVisible()) return;
    m_pKeyPad->SetKeyWord(nKeyWord);
    m_pKeyPad->ClearPassword();
    m_pKeyPad->SetMode(nMode);
    m_pKeyPad->CentreInView();
    m_pKeyPad->Show();
    m_pKeyPad->Refresh();
}

int CInputBar::GetKeyPadCode() {
    return m_pKeyPad != nullptr ? m_pKeyPad->TakeCode() : 0;
}

// Withdraws only the difference: a target of 500 with 120 carried moves 380. It is reached from
// the keypad's confirmation or directly from SetSilverTo, and checks the carried amount again
// because that may have risen while the keypad was open.
void CInputBar::TopUpToAmount(int nTarget, int nCode) {
    if (nTarget == 0) nTarget = m_anQuickAmounts[m_nChosenIndex];
    const int nCarried = CarriedSilver();
    // Ends without a message when the target is already met; this also keeps the transfer amount
    // above zero.
    if (nTarget <= nCarried) return;
    CServerConnection* pLink = AppLink();
    if (pLink == nullptr) return;
    CString text;
    BOOL bDone = FALSE;
    {
        CWaitTextScope wait("正在取银子，请您稍等......");
        bDone = pLink->TransferSilverIn(text, nTarget - nCarried, nCode);
    }
    // On success the text is replaced by the summary; on failure the box shows whatever the
    // transfer call left in it.
    if (bDone)
        text.Format("设定成功。\r\n\r\n(已经从保险箱中取出 %d 两，%s当前有银子 %d 两)", nTarget - nCarried,
                    GameName().GetString(), nTarget);
    CSafeBoxFrame::ShowBox(text, nullptr);
}

// Compares the target with the carried silver and goes one of three ways: equal only shows a
// message, less deposits the surplus at once, more first asks the server about the protection
// password.
void CInputBar::SetSilverTo(int nAmount) {
    const int nCarried = CarriedSilver();
    if (nAmount == nCarried) {
        CSafeBoxFrame::ShowBox("当前银子等于设定值。", nullptr);
        return;
    }
    CServerConnection* pLink = AppLink();
    if (pLink == nullptr) return;
    if (nAmount < nCarried) {
        // Passed by address, so the summary prints the value as the call left it. With 500 carried
        // and a target of 200 it goes in as 300.
        int nSurplus = nCarried - nAmount;
        CString text;
        DWORD dwResult = 0;
        BOOL bDone = FALSE;
        {
            CWaitTextScope wait("正在存银子，请您稍候......");
            bDone = pLink->TransferSilverOut(text, &nSurplus, &dwResult);
        }
        if (bDone)
            text.Format("设定成功。\r\n\r\n(已经存入保险箱 %d 两，%s当前有银子 %d 两)", nSurplus,
                        GameName().GetString(), nAmount);
        CSafeBoxFrame::ShowBox(text, nullptr);
    } else {
        CString error;
        DWORD adwAnswer[PROTECTION_ANSWER_SIZE / 4] = {};
        DWORD dwResult = 0;
        BOOL bSet = FALSE;
        {
            CWaitTextScope wait("正在查询保护密码，请稍等......");
            bSet = pLink->Request200043(error, adwAnswer, &dwResult);
        }
        if (bSet) {
            // Nothing is moved yet on this path. The target waits here until NM_KEYPAD_CONFIRMED
            // brings the code, and it must be stored before the pad is shown.
            m_nPendingAmount = nAmount;
            ShowKeyPad(1, static_cast<int>(adwAnswer[1]), 1);
        } else if (dwResult == 60000) {
            // No protection password: the move goes on without the keypad, with code 0.
            TopUpToAmount(nAmount, 0);
        } else {
            CSafeBoxFrame::ShowBox(error, nullptr);
        }
    }
    // An open safe-box dialog would otherwise keep showing the balance from before the move. The
    // early returns above skip this, having moved nothing.
    if (m_pSafeBoxDialog != nullptr && m_pSafeBoxDialog->IsVisible()) m_pSafeBoxDialog->RefreshBalance();
}

void CInputBar::LayoutSilverDialogs() {
    // The casts give the three dialog types one common pointer type, which the braced list needs;
    // a dialog not yet created stays null and is skipped.
    for (CSafeBoxFrame* pDialog :
         {static_cast<CSafeBoxFrame*>(m_pSafeBoxDialog), static_cast<CSafeBoxFrame*>(m_pQuickAmountsDialog),
          static_cast<CSafeBoxFrame*>(m_pKeyPad)}) {
        if (pDialog == nullptr || !pDialog->IsVisible()) continue;
        pDialog->CentreInView();
        pDialog->Refresh();
    }
    // Runs after the loop, so the safe box's panels are laid out against its new position.
    if (m_pSafeBoxDialog != nullptr && m_pSafeBoxDialog->IsVisible()) m_pSafeBoxDialog->LayoutPanels();
}
