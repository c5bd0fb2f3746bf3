/*
 * Builds the column of side bars, divides the scene's height among them and routes each notice to
 * the bar it concerns. OnCreate chooses between the match set and the ordinary set; the set-up
 * methods then fill the user list and the input bar. The height methods feed OnResize, which
 * places the bars and leaves the chat box whatever height remains. Clicks on the system buttons
 * come back through OnMessage just as framework notices do, with pointers carried in the record's
 * parameters, some of which are freed there. COperateBar, at the end, spreads its buttons over its
 * own width.
 */
#include "framework/panels/SubSystem.h"

#include <algorithm>
#include <cstdlib>

#include "engine/controls/Button.h"
#include "engine/controls/ContextMenu.h"
#include "engine/controls/Tooltip.h"
#include "engine/core/GameCore.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/GameFrameWnd.h"
#include "framework/panels/ChatBox.h"
#include "framework/panels/ChatView.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/SideBars.h"
#include "net/ServerConnection.h"

namespace {

constexpr DWORD kSilverTransferFlag = 0x1000000;
constexpr DWORD kBodyFollow = 0x1BC0EB;

// The name may be null; the button then goes unnamed and cannot be found by FindObjectByName.
// dwClick is the message its click sends to the container.
struct SystemButtonDef {
    const char* pszImage;
    DWORD dwClick;
    const char* pszName;
    const char* pszTip;
};

constexpr SystemButtonDef kSystemButtons[] = {
    {"btnFace", EM_SYSBAR_FACE, kFaceButtonName, " 表情 "},
    {"kr清屏按钮", EM_SYSBAR_CLEAR_CHAT, nullptr, "清除聊天"},
    {"kr截屏按钮", EM_SYSBAR_SCREENSHOT, nullptr, " 截图 "},
    {"kr投诉按钮", EM_SYSBAR_COMPLAIN, nullptr, " 投诉 "},
};
constexpr SystemButtonDef kSilverButton = {"kr保险箱按钮", EM_SYSBAR_SAFEBOX, kSilverButtonName, " 保险箱 "};

struct ColumnDef {
    int nType;
    int nWidth;
    const char* pszHeader;
};

// A cell's text starts 4 pixels in; ten digits of silver (the 32-bit cap)
// take 60 more in the list's 12-pixel font, and one character's width more
// keeps them apart from the next column's text. The silver column takes those
// 6 pixels from the column before it, so the columns after it stay in place.
constexpr int kSilverWidth = 66;

constexpr ColumnDef kPlainColumns[] = {
    {0, 138, "用户名"}, {1, 60, "积分"}, {3, 74, "级别"}, {2, kSilverWidth, "银子"}, {5, 80, "旁观对象"},
};
// 132 + 66 = 198, the same as 138 + 60, so the third column starts where it would with a wider
// name column. A width changed here shifts each column to its right.
constexpr ColumnDef kSilverColumns[] = {
    {0, 132, "用户名"},  {2, kSilverWidth, "银子"}, {1, 60, "积分"},
    {4, 80, "财富等级"}, {3, 80, "级别"},           {5, 80, "旁观对象"},
};

double Trunc(double d) {
    return static_cast<double>(static_cast<long long>(d));
}

}  // namespace

// ---------------------------------------------------------------- creation

CGameFrameApp* CSubSystem::App() {
    return CGameFrameApp::GetApp();
}

BOOL CSubSystem::CanTransferSilver() {
    CGameFrameApp* pApp = App();
    if (!pApp) return FALSE;
    return !pApp->IsLookOn() && pApp->IsSilverRoom() && (pApp->GetRoomTypeFlags() & kSilverTransferFlag) != 0;
}

void CSubSystem::OnCreate() {
    CGameFrameApp* pApp = App();
    // Without an application the ordinary set is built. The canvas is made only in that branch, so
    // code using m_pSystemBarCanvas must allow for null.
    if (pApp && pApp->IsMatch()) {
        CreateMatchListBar();
    } else {
        m_pSystemBarCanvas = CreateTextObject(100, 100, kEngineColorKey);
        CreateAdvertBar();
        CreateUserListBar();
    }
    CreateChatBox();
    CreateInputBar();
}

void CSubSystem::CreateAdvertBar() {
    AddObject(new CAdvertBar());
}

void CSubSystem::CreateOperateBar() {
    AddObject(new COperateBar());
}

void CSubSystem::CreateMatchListBar() {
    AddObject(new CMatchListBar());
}

void CSubSystem::CreateChatBox() {
    AddObject(new CChatBox());
}

void CSubSystem::CreateUserListBar() {
    auto* pBar = new CUserListBar();
    AddObject(pBar);
    SetUpUserListBar(pBar);
}

void CSubSystem::SetUpUserListBar(CUserListBar* pBar) {
    if (!pBar) return;
    CGameFrameApp* pApp = App();
    if (pApp && pApp->IsSilverRoom()) {
        for (const ColumnDef& c : kSilverColumns) pBar->AddColumn(c.nType, c.nWidth, c.pszHeader);
    } else {
        for (const ColumnDef& c : kPlainColumns) pBar->AddColumn(c.nType, c.nWidth, c.pszHeader);
    }
    pBar->Create();
}

void CSubSystem::CreateInputBar() {
    auto* pBar = new CInputBar();
    AddObject(pBar);
    SetUpInputBar(pBar);
}

void CSubSystem::SetUpInputBar(CInputBar* pBar) {
    if (!pBar) return;
    auto addButton = [&](const SystemButtonDef& def) {
        ImageInfo image;
        GetImageInfo(&image, def.pszImage, 0);
        auto* pButton = new Button();
        AddObject(pButton);
        // GetId here is the container's, not the new button's, so the click arrives in this
        // class's OnMessage.
        const MsgRecord click{GetId(), def.dwClick, 0, 0};
        pButton->Create(&image, &click, 0, 4);
        if (def.pszName) pButton->SetName(def.pszName);
        pButton->SetSound(kSoundEnter, "SndTouchButton");
        pButton->SetSound(kSoundPress, "SndHitButton");
        pButton->Show();
        pBar->AddSystemButton(pButton);
        auto* pTip = new Tooltip();
        AddObject(pTip);
        pTip->Attach(pButton, def.pszTip, 120);
    };
    for (const SystemButtonDef& def : kSystemButtons) addButton(def);
    // Decided once, while the bar is set up. The bar must already be registered, because
    // InitSilverMenu finds it by name rather than through pBar.
    if (CanTransferSilver()) {
        addButton(kSilverButton);
        InitSilverMenu();
    }
    AddQuickPhrases();
}

void CSubSystem::InitSilverMenu() {
    if (auto* pBar = dynamic_cast<CInputBar*>(FindObjectByName(kInputBarName))) {
        pBar->LoadQuickAmounts();
        pBar->BuildSilverMenu(100, 20);
    }
}

void CSubSystem::OnSafeBoxButton() {
    if (auto* pBar = dynamic_cast<CInputBar*>(FindObjectByName(kInputBarName))) {
        // The amounts are loaded again at each click, and the refresh follows the load so that the
        // menu just shown takes up the new ones.
        pBar->ShowSilverMenu(TRUE);
        pBar->LoadQuickAmounts();
        pBar->RefreshQuickAmountsMenu();
    }
}

// ---------------------------------------------------------------- heights

int CSubSystem::ImageHeight(const char* pszName) {
    ImageInfo info;
    GetImageInfo(&info, pszName, 0);
    return static_cast<int>(info.nHeight);
}

int CSubSystem::GetAdvertBarHeight() {
    CGameFrameApp* pApp = App();
    // The seat rows number at least four: 2 seats still take 4 rows and 6 seats take 6. Without an
    // application 4 seats are assumed, so a height comes out in any case.
    const int n = pApp ? pApp->GetSeatCount() : 4;
    return GetIntProperty(50007) + GetIntProperty(50008) + std::max(n, 4) * GetIntProperty(50009) +
           GetIntProperty(50011) + 1;
}

int CSubSystem::GetOperateBarHeight() {
    // Zero without the bar, so a container that never creates one loses no height. The other
    // height methods do not look for their bar.
    return FindObjectByName(kOperateBarName) ? ImageHeight("SystemOperateBar") : 0;
}

int CSubSystem::GetMatchListBarHeight() {
    return ImageHeight("SystemMatchListBar");
}

int CSubSystem::GetUserRowHeight() {
    return ImageHeight("UserListBlock");
}

int CSubSystem::GetUserListBarHeight() {
    CGameFrameApp* pApp = App();
    const int n = pApp ? pApp->GetSeatCount() : 4;
    // A player in a random-seat room gets 2 rows; anyone else gets one more than the seat count,
    // so 4 seats give 5 rows. Lookers-on in a random-seat room count as the latter.
    const bool bTwoRows = pApp && pApp->IsRandomSeatRoom() && !pApp->IsLookOn();
    const int rows = bTwoRows ? 2 : n + 1;
    return ImageHeight("SystemUserListBar") + GetIntProperty(50011) + rows * GetUserRowHeight();
}

int CSubSystem::GetInputBarHeight() {
    return ImageHeight("SystemInputBar");
}

int CSubSystem::GetChatBoxHeight() {
    RECT rc;
    GetSceneRect(&rc);
    const int H = static_cast<int>(rc.bottom - rc.top);
    CGameFrameApp* pApp = App();
    // The chat box gets the remainder. With H 700, advert 200, no operate bar, user list 180 and
    // input 40 it is 700 - 200 - 0 - 180 - 40 - 1 = 279. In a low scene the result can be zero or
    // negative, which OnResize takes as no room.
    if (pApp && pApp->IsMatch())
        return H - GetOperateBarHeight() - GetMatchListBarHeight() - GetInputBarHeight();
    return H - GetAdvertBarHeight() - GetOperateBarHeight() - GetUserListBarHeight() - GetInputBarHeight() -
           1;
}

// ---------------------------------------------------------------- layout

void CSubSystem::OnResize() {
    // Runs at each layout, so it reads all measures afresh. SetPos takes a bar's centre; that is
    // why the places below add half a height to the top edge.
    RECT rc;
    GetSceneRect(&rc);
    const int L = static_cast<int>(rc.left);
    const int T = static_cast<int>(rc.top);
    const int B = static_cast<int>(rc.bottom);
    const int W = static_cast<int>(rc.right - rc.left);
    const int H = static_cast<int>(rc.bottom - rc.top);
    // W / 2 is an integer division, which keeps the centre on a whole pixel: L 10 and W 301 give
    // 160.
    const double cx = L + W / 2;
    const int hOp = GetOperateBarHeight();
    const int hIn = GetInputBarHeight();

    if (auto* pOp = dynamic_cast<COperateBar*>(FindObjectByName(kOperateBarName))) {
        // Resize goes first, since the centre is worked out from the height it sets: T 0 and a
        // height of 45 give 22.
        pOp->Resize(W, hOp);
        pOp->SetPos(cx, Trunc(T + pOp->GetHeight() * 0.5));
        pOp->Refresh();
        pOp->Layout();
    }
    int hAdv = 0;
    if (auto* pAdv = dynamic_cast<CAdvertBar*>(FindObjectByName(kAdvertBarName))) {
        hAdv = GetAdvertBarHeight();
        pAdv->Resize(W - 2, hAdv);
        pAdv->SetPos(cx, Trunc(T + pAdv->GetHeight() * 0.5));
        pAdv->Refresh();
        pAdv->Layout();
    }
    if (auto* pMatch = dynamic_cast<CMatchListBar*>(FindObjectByName(kMatchListBarName))) {
        pMatch->SetPos(cx, Trunc(T + hOp + pMatch->GetHeight() * 0.5));
        pMatch->Resize(W, GetMatchListBarHeight());
        pMatch->Show();
        pMatch->Refresh();
        pMatch->Layout();
    }
    if (auto* pUsers = dynamic_cast<CUserListBar*>(FindObjectByName(kUserListBarName))) {
        // The advert height counts for the list and the strip even without an advert bar.
        hAdv = GetAdvertBarHeight();
        const int hUser = GetUserListBarHeight();
        pUsers->Resize(W - 2, hUser);
        pUsers->SetPos(cx, Trunc(T + hAdv + hOp + hUser * 0.5));
        pUsers->Show();
        pUsers->Refresh();
        pUsers->Layout();
        if (TextObject* pStrip = m_pSystemBarCanvas) {
            // The strip spans both bars: with hUser 180 and hAdv 200, S is 382 and the centre lies
            // 191 below T + hOp, so the strip's top edge is at T + hOp.
            const int S = hUser + hAdv + 2;
            pStrip->Clear();
            pStrip->Resize(W, S);
            pStrip->ResizeBuffer(W, S);
            ImageInfo top, middle, bottom;
            GetImageInfo(&top, "bit_SystemBar", 0);
            GetImageInfo(&middle, "bit_SystemBar", 1);
            GetImageInfo(&bottom, "bit_SystemBar", 2);
            pStrip->DrawThreeImages(&top, &middle, &bottom);
            pStrip->SetZ(GetZ());
            pStrip->SetPos(cx, T + hOp + S / 2);
            pStrip->Show();
            pStrip->Refresh();
        }
    }
    if (auto* pChat = dynamic_cast<CChatBox*>(FindObjectByName(kChatBoxName))) {
        const int hChat = GetChatBoxHeight();
        // A low scene can leave nothing for the chat. The box is then hidden instead of getting a
        // zero or negative height, and the next layout with room shows it again.
        if (hChat <= 0) {
            pChat->Hide();
            pChat->Refresh();
        } else {
            // Measured up from the bottom, above the input bar: T 0, H 700, hIn 40 and hChat 279
            // give 700 - 139 - 40 = 521.
            const int y = T + H - hChat / 2 - hIn;
            pChat->SetPos(L + (W + 1) / 2, y);
            pChat->Resize(W, hChat);
            pChat->Show();
            pChat->Refresh();
            pChat->Layout();
        }
    }
    if (auto* pInput = dynamic_cast<CInputBar*>(FindObjectByName(kInputBarName))) {
        pInput->Resize(W + 1, hIn);
        pInput->SetPos(cx, B - hIn / 2);
        pInput->Refresh();
        pInput->Layout();
    }
}

// ---------------------------------------------------------------- game ready

void CSubSystem::StartNotifyDownload() {
    CGameFrameApp* pApp = App();
    if (CGameFrameWnd* pWnd = pApp ? pApp->GetMainFrameWnd() : nullptr) pWnd->StartNotifyDownload();
}

void CSubSystem::OnGameReady() {
    auto* pMatch = dynamic_cast<CMatchListBar*>(FindObjectByName(kMatchListBarName));
    if (pMatch) pMatch->DrawPortrait();
    if (auto* pUsers = dynamic_cast<CUserListBar*>(FindObjectByName(kUserListBarName))) pUsers->RebuildRows();
    if (pMatch) pMatch->DrawTitle();
    if (auto* pAdv = dynamic_cast<CAdvertBar*>(FindObjectByName(kAdvertBarName))) pAdv->BuildScoreTable();
    if (FindObjectByName(kChatBoxName)) {
        WriteWelcomeLine();
        StartNotifyDownload();
    }
}

// ---------------------------------------------------------------- operations

void CSubSystem::OnMatchTableState() {
    if (auto* pMatch = dynamic_cast<CMatchListBar*>(FindObjectByName(kMatchListBarName)))
        pMatch->ResumeMatchClock();
}

// Empties the view inside the chat box and leaves the box itself alone; notice 80000083 calls the
// box's own Clear instead.
void CSubSystem::ClearChat() {
    if (auto* pChat = dynamic_cast<CChatBox*>(FindObjectByName(kChatBoxName)))
        if (CChatView* pView = pChat->GetView()) pView->Clear();
}

void CSubSystem::ToggleFacePanel() {
    if (auto* pChat = dynamic_cast<CChatBox*>(FindObjectByName(kChatBoxName))) pChat->ToggleFacePanel();
}

void CSubSystem::ShowNotifyText(const char* pszText) {
    if (auto* pChat = dynamic_cast<CChatBox*>(FindObjectByName(kChatBoxName))) pChat->AddNotifyText(pszText);
}

// ---------------------------------------------------------------- notices

DWORD CSubSystem::OnMessage(MsgRecord* pRecord) {
    // The answer is 1 for each record, known or not, and none goes on to Scene::OnMessage. A
    // derived class has to pick out its own notices before or after calling this.
    if (!pRecord) return 1;
    const uintptr_t p1 = pRecord->param1;
    const uintptr_t p2 = pRecord->param2;
    auto chat = [this] { return dynamic_cast<CChatBox*>(FindObjectByName(kChatBoxName)); };
    auto input = [this] { return dynamic_cast<CInputBar*>(FindObjectByName(kInputBarName)); };
    auto users = [this] { return dynamic_cast<CUserListBar*>(FindObjectByName(kUserListBarName)); };
    auto match = [this] { return dynamic_cast<CMatchListBar*>(FindObjectByName(kMatchListBarName)); };
    auto advert = [this] { return dynamic_cast<CAdvertBar*>(FindObjectByName(kAdvertBarName)); };
    switch (pRecord->message) {
        case EM_SYSBAR_CLEAR_CHAT:
            ClearChat();
            break;
        case EM_SYSBAR_FACE:
            ToggleFacePanel();
            break;
        case EM_SYSBAR_SCREENSHOT:
            SaveScreenshot();
            break;
        case EM_SYSBAR_COMPLAIN:
            OpenComplaintPage();
            break;
        case EM_SYSBAR_SAFEBOX:
            OnSafeBoxButton();
            break;
        case EM_SYSBAR_MATCH_RANK: {
            CGameFrameApp* pApp = App();
            if (CServerConnection* pLink = pApp ? pApp->GetServerLink() : nullptr) {
                CString strError;
                pLink->Request201230(strError, static_cast<DWORD>(p1));
            }
            break;
        }
        case 80000014:
            OnUserEnter(p1);
            break;
        case 80000015:
            OnLookOnEnter(p1);
            break;
        case 80000016:
            OnUserLeave(p1);
            break;
        case 80000017:
            OnLookOnLeave(p1);
            break;
        case 80000018:
            OnRandomTable();
            break;
        case 80000019:
            if (CUserListBar* pUsers = users()) pUsers->RebuildRows();
            break;
        case 80000020:
            OnTableChanged();
            break;
        case 80000021:
            OnSilverNotice(p1);
            break;
        case 80000022:
            if (CMatchListBar* pMatch = match()) pMatch->RebuildRanking();
            break;
        case 80000025:
            if (CMatchListBar* pMatch = match()) pMatch->StartMatchClock();
            break;
        case 80000026:
            if (CMatchListBar* pMatch = match()) pMatch->StopMatchClock();
            break;
        case 80000028:
            if (CMatchListBar* pMatch = match()) pMatch->ShowSignUpCount(static_cast<int>(p1));
            break;
        // The text is only read here. Among the cases that take a text in parameter 1, 80000060
        // and 80000076 are the ones that also free it.
        case 80000057:
            if (CChatBox* pChat = chat()) pChat->AddText(reinterpret_cast<const char*>(p1));
            break;
        case 80000058:
            ShowUserChat(reinterpret_cast<const BYTE*>(p1));
            break;
        case 80000059:
            ShowChatRecord(reinterpret_cast<const BYTE*>(p1));
            break;
        case 80000060: {
            // The block is ours whether or not an advert bar takes the address.
            char* pszUrl = reinterpret_cast<char*>(p1);
            if (pszUrl) {
                if (CAdvertBar* pAdv = advert()) {
                    // The copy spares NavigateTo a pointer into the block that is freed right
                    // after.
                    const CString copy(pszUrl);
                    pAdv->NavigateTo(copy);
                }
                std::free(pszUrl);
            }
            break;
        }
        case 80000061:
            ShowAmuletNotice(reinterpret_cast<const BYTE*>(p1));
            break;
        case 80000062:
            OnSeatNamesNotice(p1);
            break;
        case 80000066:
            OnLotteryStatus(p1);
            break;
        case 80000067:
            OnLotteryStatusEx(p1);
            break;
        case 80000068:
            OnLotteryResult(p1);
            break;
        case 80000069:
            OnLotteryBroadcast(p1);
            break;
        case 80000070:
            OnSystemMessage(p1);
            break;
        case 80000071:
            OnTaskRewardFailed(p1);
            break;
        case 80000072:
            ShowNotifyText(reinterpret_cast<const char*>(p1));
            break;
        case NM_FACE_PICK:
            PutChatText(p1, p2, 0);
            break;
        case NM_FACE_PICK_TO_INPUT:
            PutChatText(p1, p2, 1);
            break;
        case 80000075:
            if (CInputBar* pInput = input()) pInput->SubmitInput();
            break;
        case 80000076: {
            // The sender gives up this block, which must come from malloc or its kin, since free
            // ends it here. SendOwnChat, or an override, has to copy whatever it keeps; a null
            // text reaches it too, and free accepts null.
            char* pszText = reinterpret_cast<char*>(p1);
            SendOwnChat(pszText);
            std::free(pszText);
            break;
        }
        case 80000077:
            if (CInputBar* pInput = input()) pInput->TogglePhraseMenu();
            break;
        case 80000078:
            // The phrase text belongs to the input bar.
            SendOwnChat(reinterpret_cast<const char*>(p1));
            if (auto* pMenu = reinterpret_cast<BaseObject*>(p2)) {
                // Only a menu that is still one of ours, or the table view's
                // quick-phrase list, is touched.
                CInputBar* pInput = input();
                // Both sides are compared as BaseObject addresses, so the sender has to pass a
                // BaseObject pointer; one of a derived type sent unconverted might not match.
                // Until a match is found the pointer is not dereferenced.
                const bool bOurs = pInput && static_cast<BaseObject*>(pInput->GetPhraseMenu()) == pMenu;
                if (bOurs || FindObjectByName(kQuickPhraseListName) == pMenu) {
                    pMenu->Hide();
                    pMenu->Refresh();
                }
            }
            break;
        case 80000083:
            if (CChatBox* pChat = chat()) pChat->Clear();
            break;
        case 80000104:
            OnRechargeNotice(p1);
            break;
        default:
            break;
    }
    return 1;
}

// ---------------------------------------------------------------- operate bar

void COperateBar::OnCreate() {
    // Named before the picture is fetched, so the bar can be found even when it stays empty.
    // GetOperateBarHeight then asks for the same missing picture and gets 0.
    SetName(kOperateBarName);
    ImageInfo image;
    GetImageInfo(&image, "SystemOperateBar", 0);
    if (!image.pPicture) {
        // Failure 1002 to the engine's failure receiver; the bar stays empty.
        if (GameCore* pCore = GetGameCore()) pCore->SendMessage(MID_ERROR, MM_REPORT_ERROR, GetId(), 0);
        return;
    }
    BaseObject* pBody = CreatePictureObject(&image);
    if (!pBody) return;
    SetBody(pBody, kBodyFollow);
    Show();
    // Does nothing as long as the first button is not set. SetButton does not lay out, so whoever
    // sets the buttons calls Layout, or waits for the next OnResize.
    Layout();
}

void COperateBar::Layout() {
    if (!m_apButton[0]) return;
    const double w = m_apButton[0]->GetWidth();
    // What the buttons leave is split into four equal gaps, with the first button's width standing
    // for all three. A bar 300 wide with buttons of 60 has g = (300 - 180) * 0.25 = 30, and the
    // centres lie 60, 150 and 240 from the left edge.
    const double g = Trunc((GetWidth() - 3 * w) * 0.25);
    const double left = GetLeft();
    const double y = GetY() - 2;
    for (int i = 0; i < 3; ++i) {
        // An empty slot keeps its space, since the places depend on i alone.
        if (!m_apButton[i]) continue;
        m_apButton[i]->SetPos(left + (i + 1) * g + w * (i + 0.5), y);
        m_apButton[i]->Refresh();
    }
}
