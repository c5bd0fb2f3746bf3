// The player detail card of the game frame: a player's figures in a room, a
// match player's rank and record in a match; placed near the pointer or
// docked beside the user list.
#include <cstdint>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/core/EngineMsg.h"
#include "engine/core/EngineUtil.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/HallRecords.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/PeerText.h"
#include "framework/app/PlatformUtil.h"
#include "framework/app/PlayerRecord.h"
#include "platform/win/Window.h"
#include "platform/win/WindowHost.h"

namespace {

// The panel's depth, set when it is created and again each time it is placed; its buttons are
// given 0.1 more.
constexpr double kDetailDepth = 70000.0;
// The least length the match card accepts. ShowPlayerDetailFor builds a block of this size itself,
// so its copies and the offsets read in ShowMatchPlayerDetail must change together.
constexpr DWORD kMatchDetailSize = 160;
constexpr const char* kFace = "宋体";
// COLORREF keeps red in the low byte: this is red 230, green 216, blue 56, a yellow.
constexpr COLORREF kNameColor = 0x38D8E6;
constexpr COLORREF kFirstColor = 0x5BE8D6;
constexpr COLORREF kTextColor = 0xCDECD1;

// Does no range check: the callers test the block's length before they read. A word above
// 0x7FFFFFFF comes out negative.
int WordAt(const BYTE* p, DWORD nOffset) {
    return static_cast<int>(MJ_ReadU32(p + nOffset));
}

// The counts are the server's words: their sum is taken in 64 bits.
CString Rate(int nPart, int64_t nGames, const char* pszNoGames) {
    // Avoids the division by zero and lets the caller choose the text for a player without games.
    // Otherwise 30 of 40 gives "75.00%".
    if (nGames == 0) return pszNoGames;
    CString s;
    s.Format("%.2f%%", static_cast<double>(nPart) / static_cast<double>(nGames) * 100.0);
    return s;
}

}  // namespace

// A click on the button sends dwNotice to this frame. The panel must exist before the call, or the
// button does not get its depth above the panel's.
Button* CGameFrame::MakeDetailButton(const char* pszImage, DWORD dwNotice) {
    auto* pButton = new Button();
    AddObject(pButton);
    ImageInfo info;
    GetImageInfo(&info, pszImage, 0);
    MsgRecord click{GetId(), dwNotice, 0, 0};
    pButton->Create(&info, &click, 0, 4);
    pButton->SetSound(1, "SndTouchButton");
    pButton->SetSound(2, "SndHitButton");
    if (m_pDetailPanel != nullptr) pButton->SetZ(m_pDetailPanel->GetZ() + 0.1);
    return pButton;
}

// Creates the panel on first use and afterwards only wipes it and draws the background again.
// bMatchForm therefore counts only on the creating call, where it decides the enter and leave
// events and the place of the shop button. If creation fails the member stays null, which callers
// must test before drawing.
void CGameFrame::PrepareDetailPanel(bool bMatchForm) {
    ImageInfo back;
    GetImageInfo(&back, "bit_playerdetail", 0);
    if (m_pDetailPanel == nullptr) {
        m_pDetailPanel =
            CreateTextObject(static_cast<int>(back.nWidth), static_cast<int>(back.nHeight), 0xFF00FF);
        if (m_pDetailPanel == nullptr) return;
        m_pDetailPanel->SetTopmost();
        m_pDetailPanel->SetZ(kDetailDepth);
        m_pDetailPanel->SetDraggable(true);
        m_pDetailPanel->SetInputEnabled(true);
        m_pDetailPanel->BindEvent(EM_RBUTTON_CLICK, GetId(), NM_DETAIL_CLOSE, 0, 0);
        if (bMatchForm) {
            m_pDetailPanel->BindEvent(EM_MOUSE_ENTER, GetId(), NM_DETAIL_ENTER, 0, 0);
            m_pDetailPanel->BindEvent(EM_MOUSE_LEAVE, GetId(), NM_DETAIL_LEAVE, 0, 0);
        }
        TextObject* pPanel = m_pDetailPanel;
        Button* pClose = MakeDetailButton("btn_redcrossEx", NM_DETAIL_CLOSE);
        // Both buttons are placed once against the panel's current edges and then attached; the
        // placing functions below move only the panel.
        pClose->SetPos(pPanel->GetRight() - pClose->GetWidth() / 2 - 10, pPanel->GetTop() + 19);
        pPanel->AttachChild(pClose, LINK_FOLLOW_ALL);
        Button* pBuy = MakeDetailButton("btn_buycharacter", NM_CLOTHES_SHOP);
        pBuy->SetPos(bMatchForm ? pPanel->GetLeft() + 75 : pPanel->GetX(), pPanel->GetTop() + 290);
        pPanel->AttachChild(pBuy, LINK_FOLLOW_ALL);
    }
    // Emptied together with the canvas, so that the list holds just the texts of the card now
    // drawn.
    m_detailTexts.clear();
    m_pDetailPanel->Clear();
    if (back.pPicture)
        m_pDetailPanel->DrawImage(&back, 0, 0, static_cast<int>(back.nWidth), static_cast<int>(back.nHeight),
                                  0.0, 1.0);
}

// Notes each text and draws it with the font and colour set last, so callers set those first. The
// canvas reads '<' as markup: text chosen by a player must go through MJ_EscapeTextScript before
// it comes here.
void CGameFrame::DrawDetailText(int x, int y, const char* pszText, bool bCentred) {
    m_detailTexts.push_back(pszText);
    if (bCentred)
        m_pDetailPanel->DrawTextCentred(x, y, pszText);
    else
        m_pDetailPanel->DrawText(x, y, pszText);
}

void CGameFrame::DrawDetailPortrait(int nCharacterId, int x, int y) {
    const CString name = BuildCharacterImageName(nCharacterId, 3);
    // Noted before the checks, so the list has a portrait entry even when no picture is found and
    // nothing is drawn.
    m_detailTexts.push_back("portrait " + name);
    if (name.IsEmpty()) return;
    ImageInfo figure;
    GetImageInfo(&figure, name, 0);
    if (figure.pPicture == nullptr) return;
    // Caps the size in this local ImageInfo only: a picture 200 wide counts as 135, one 100 wide
    // stays at 100.
    figure.nWidth = figure.nWidth < 135 ? figure.nWidth : 135;
    figure.nHeight = figure.nHeight < 270 ? figure.nHeight : 270;
    m_pDetailPanel->DrawImage(&figure, x, y, 135, 270, 0.0, 1.0);
}

// Draws the room card but neither shows nor places it; ShowUserInfo does that next through
// PlaceDetailNearPoint. The shown user is stored before the panel is prepared, and
// RefreshShownUser and FadeOutPlayerDetail go by it.
void CGameFrame::ShowPlayerDetail(const BYTE* pRecord, DWORD nLength) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pRecord == nullptr || nLength < PlayerRecord::kSize || pApp == nullptr) return;
    PlayerRecord r;
    r.Read(pRecord, PlayerRecord::kSize);
    m_nShownUser = static_cast<int>(r.GetUserId());
    m_nShownClothes = r.Int<PlayerRecord::kOffWord76>();
    PrepareDetailPanel(false);
    if (m_pDetailPanel == nullptr) return;

    m_pDetailPanel->SetTextFont(14, 700, kFace);
    m_pDetailPanel->SetTextColor(kNameColor, 1.0);
    DrawDetailText(195, 46, MJ_EscapeTextScript(r.GetName()), true);

    const std::vector<CString> lines = DetailLines(r, pApp->IsSilverRoom());
    m_pDetailPanel->SetTextFont(12, 400, kFace);
    for (size_t i = 0; i < lines.size(); ++i) {
        // The first two lines stand out, and DetailLines puts the pair that matters in this kind
        // of room there. The eleven lines are 18 apart, so the last one starts at 70 + 180 = 250.
        m_pDetailPanel->SetTextColor(i < 2 ? kFirstColor : kTextColor, 1.0);
        DrawDetailText(145, 70 + 18 * static_cast<int>(i), lines[i], false);
    }
    DrawDetailPortrait(m_nShownClothes);
    m_pDetailPanel->Refresh();
}

// Only builds texts and touches no panel. The level text is escaped here because the caller draws
// the lines as they are; the other values are numbers or titles from the built-in table.
std::vector<CString> CGameFrame::DetailLines(const PlayerRecord& r, BOOL bSilverRoom) {
    const int wins = r.Int<PlayerRecord::kOffWins>();
    const int losses = r.Int<PlayerRecord::kOffLosses>();
    const int draws = r.Int<PlayerRecord::kOffDraws>();
    const int64_t games = static_cast<int64_t>(wins) + losses + draws;
    char szWealth[128] = {};
    GetWealthTitle(r.GetSilver(), szWealth, sizeof(szWealth));
    CString silver, wealth, score, level;
    silver.Format("   银 子 ： %d 两", r.GetSilver());
    wealth.Format("财富等级 ： %s", szWealth);
    score.Format("   积 分 ： %d", r.GetScore());
    level.Format("   级 别 ： %s", MJ_EscapeTextScript(r.GetLevelText()).GetString());
    std::vector<CString> lines;
    if (bSilverRoom)
        lines = {silver, wealth, score, level};
    else
        lines = {score, level, silver, wealth};
    CString s;
    s.Format("   经 验 ： %d", r.Int<PlayerRecord::kOffExperience>());
    lines.push_back(s);
    s.Format("断 线 率 ： %s", Rate(r.Int<PlayerRecord::kOffDisconnects>(), games, "0.00%").GetString());
    lines.push_back(s);
    s.Format("   网 速 ： %d", r.Int<PlayerRecord::kOffNetSpeed>());
    lines.push_back(s);
    s.Format("   赢 局 ： %d", wins);
    lines.push_back(s);
    s.Format("   输 局 ： %d", losses);
    lines.push_back(s);
    s.Format("   和 局 ： %d", draws);
    lines.push_back(s);
    // A player without games shows a win rate of 100% but a disconnect rate of 0.00%.
    s.Format("   胜 率 ： %s", Rate(wins, games, "100%").GetString());
    lines.push_back(s);
    return lines;
}

// Reads the packed match block by fixed offsets: id at 0, character at 16, name at 20, rank
// figures from 68, totals from 80 and this match's counts from 116. Like the room card it only
// draws, and placing is a separate step.
void CGameFrame::ShowMatchPlayerDetail(const BYTE* pRecord, DWORD nLength) {
    if (pRecord == nullptr || nLength < kMatchDetailSize) return;
    m_nShownUser = WordAt(pRecord, 0);
    m_nShownClothes = WordAt(pRecord, 16);
    PrepareDetailPanel(true);
    if (m_pDetailPanel == nullptr) return;
    DrawDetailPortrait(m_nShownClothes);

    // The name field may fill all 32 bytes without a NUL; the 33rd byte, zero from the start, ends
    // the text.
    char szName[33] = {};
    std::memcpy(szName, pRecord + 20, 32);
    m_pDetailPanel->SetTextFont(14, 700, kFace);
    m_pDetailPanel->SetTextColor(kNameColor, 1.0);
    DrawDetailText(190, 45, MJ_EscapeTextScript(szName), true);

    m_pDetailPanel->SetTextFont(12, 400, kFace);
    m_pDetailPanel->SetTextColor(kTextColor, 1.0);
    const int wins = WordAt(pRecord, 80), losses = WordAt(pRecord, 84), draws = WordAt(pRecord, 88);
    DrawDetailText(155, 70, "段位", false);
    ImageInfo duan;
    // The rank word picks the picture; when there is none, the label stands alone.
    GetImageInfo(&duan, "bit_Duan", WordAt(pRecord, 68));
    if (duan.pPicture)
        m_pDetailPanel->DrawImage(&duan, 205, 65, static_cast<int>(duan.nWidth),
                                  static_cast<int>(duan.nHeight), 0.0, 1.0);
    CString s;
    DrawDetailText(155, 100, "段位分", false);
    s.Format("%d/%d", WordAt(pRecord, 72), WordAt(pRecord, 76));
    DrawDetailText(205, 100, s, false);
    const struct {
        int y;
        const char* label;
        int value;
    } counts[] = {{130, "赢", wins}, {150, "输", losses}, {170, "和", draws}};
    for (const auto& c : counts) {
        DrawDetailText(155, c.y, c.label, false);
        s.Format("%d", c.value);
        DrawDetailText(205, c.y, s, false);
    }
    DrawDetailText(155, 190, "胜率", false);
    DrawDetailText(205, 190, Rate(wins, static_cast<int64_t>(wins) + losses + draws, "100%"), false);
    DrawDetailText(155, 220, "本场", false);
    // The markup is meant to work here, and only numbers are filled in, so nothing is escaped.
    // Colours are printed in decimal: counts of 3, 1 and 0 give
    // "<c=255>3胜<c=65280>1负<c=1892862>0平".
    s.Format("<c=%d>%d胜<c=%d>%d负<c=%d>%d平", 0x0000FF, WordAt(pRecord, 116), 0x00FF00, WordAt(pRecord, 120),
             0x1CE1FE, WordAt(pRecord, 124));
    DrawDetailText(205, 220, s, false);
    m_pDetailPanel->Refresh();
}

void CGameFrame::ShowMatchPlayerDetailHeld(const BYTE* pBody, DWORD nLength) {
    // ShowMatchPlayerDetail makes the same test but reports nothing back; without this one a short
    // body would still dock and hold the old card.
    if (pBody == nullptr || nLength < kMatchDetailSize) return;
    ShowMatchPlayerDetail(pBody, nLength);
    PlaceDetailBesideUserList(MJ_ReadU32(pBody));
}

// Chooses the source of the card: in a match the player's record is repacked and drawn here,
// elsewhere ShowUserInfo takes over.
void CGameFrame::ShowPlayerDetailFor(DWORD dwUserId, uintptr_t /*pInputState*/) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp == nullptr) return;
    // Players at random tables do not see each other's details.
    if (pApp->IsRandomSeatRoom() && !pApp->IsLookOn() && dwUserId != pApp->GetMyUserId()) return;
    if (pApp->IsMatch()) {
        const MatchPlayerRecord* m = pApp->FindMatchPlayer(dwUserId);
        if (m == nullptr) {
            // The player is not in the match table, so the old card is hidden, and -1 marks that
            // nobody is shown.
            m_nShownUser = -1;
            m_nShownClothes = -1;
            if (m_pDetailPanel) {
                m_pDetailPanel->Hide();
                m_pDetailPanel->Refresh();
            }
            return;
        }
        // Repacks the long match record into the block ShowMatchPlayerDetail reads. Source bytes
        // 184 to 215 land at 104, so the word at 196 becomes the one at 116, this match's wins.
        // Bytes that no copy fills stay zero.
        BYTE d[kMatchDetailSize] = {};
        const BYTE* src = m->Data();
        std::memcpy(d, src, 68);  // id, three words, character, both names
        std::memcpy(d + 68, src + 96, 8);
        std::memcpy(d + 76, src + 264, 4);
        std::memcpy(d + 80, src + 108, 20);
        std::memcpy(d + 104, src + 184, 32);
        ShowMatchPlayerDetail(d, sizeof(d));
        return;
    }
    ShowUserInfo(dwUserId, 1);
}

// Offline the record is at hand, so the card is drawn and placed at once. Otherwise the request is
// posted to the hall's window. bHidePanel takes an open card away before that; RefreshShownUser
// passes 0 to leave it on screen.
void CGameFrame::ShowUserInfo(DWORD dwUserId, int bHidePanel) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp == nullptr) return;
    if (pApp->IsOffline()) {
        const PlayerRecord* r = pApp->FindUserRecord(dwUserId);
        if (r == nullptr) return;
        ShowPlayerDetail(r->Data(), PlayerRecord::kSize);
        POINT pt{0, 0};
        GetWindowHost()->GetCursorPos(&pt);
        // GetCursorPos answers screen coordinates, while the placing below works in those of the
        // window.
        GetWindowHost()->ScreenToClient(MainWindow(), &pt);
        PlaceDetailNearPoint(dwUserId, pt.x, pt.y);
        return;
    }
    if (bHidePanel && m_pDetailPanel) {
        m_pDetailPanel->Hide();
        m_pDetailPanel->Refresh();
    }
    PostToHall(HM_SHOW_USER_INFO, reinterpret_cast<WPARAM>(MainWindow()), static_cast<LPARAM>(dwUserId));
}

// Posts and does not wait, so TRUE means only that the message was queued. Without an application
// or a hall window it answers FALSE.
BOOL CGameFrame::PostToHall(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp == nullptr || pApp->GetHallWnd() == 0) return FALSE;
    return PostMessage(UlongToHandle(pApp->GetHallWnd()), uMsg, wParam, lParam);
}

// Opens the card towards the middle of the game area and works with the panel's centre. In an area
// of 1000 by 700, with a panel of 200 by 300 and a board picture 50 high, a pointer at (800, 20)
// gives (700, 170), and the top limit moves that to (700, 200).
void CGameFrame::PlaceDetailNearPoint(DWORD /*dwUserId*/, int x, int y) {
    if (m_pDetailPanel == nullptr) return;
    RECT rc{};
    OwnMainGameRect(&rc);
    const double l = rc.left, t = rc.top, b = rc.bottom;
    const double w = rc.right - rc.left, h = rc.bottom - rc.top;
    const double W = m_pDetailPanel->GetWidth(), H = m_pDetailPanel->GetHeight();
    int px = static_cast<int>(x > l + w / 2 ? x - W / 2 : x + W / 2);
    int py = static_cast<int>(y > t + h / 2 ? y - H / 2 : y + H / 2);
    ImageInfo board;
    GetImageInfo(&board, "PlayerBoardSmall", 0);
    const double m = board.nHeight;
    const int yMax = static_cast<int>(b - H / 2 - m);
    if (py > yMax) py = yMax;
    // Tested after the lower limit, so in an area too low for both the top one wins.
    const int yMin = static_cast<int>(t + H / 2 + m);
    if (py < yMin) py = yMin;
    // Only the left side needs a limit: in the right half the card's right edge lies at the
    // pointer.
    const int xMin = static_cast<int>(l + W / 2 + m);
    if (px < xMin) px = xMin;
    m_pDetailPanel->SetZ(kDetailDepth);
    m_pDetailPanel->Show();
    m_pDetailPanel->SetOpacity(1.0);
    m_pDetailPanel->SetPos(px, py);
    m_pDetailPanel->Refresh();
}

void CGameFrame::PlaceDetailBesideUserList(DWORD /*dwUserId*/) {
    if (m_pDetailPanel == nullptr) return;
    // Its one caller (notification 211241) docks and holds.
    m_bDetailHeld = 1;
    RECT rc{};
    OwnMainGameRect(&rc);
    const double W = m_pDetailPanel->GetWidth(), H = m_pDetailPanel->GetHeight();
    m_pDetailPanel->SetZ(kDetailDepth);
    m_pDetailPanel->Show();
    // A fade-out lowers the opacity to 0, so it must be set back or the card would be shown but
    // stay invisible.
    m_pDetailPanel->SetOpacity(1.0);
    const double px = rc.right - W / 2;
    int py;
    // Lines the card's top up with the list's and moves it up if it would pass the bottom edge.
    // Without a list the centre sits a third of the way down: at 300 in an area 900 high.
    if (BaseObject* pList = FindObjectByName("UserListBar")) {
        py = static_cast<int>(pList->GetTop() + H / 2);
        const int yMax = static_cast<int>(rc.bottom - H / 2);
        if (py > yMax) py = yMax;
    } else {
        py = rc.top + (rc.bottom - rc.top) / 3;
    }
    m_pDetailPanel->SetPos(px, py);
    m_pDetailPanel->Refresh();
}

// Acts only when the card still shows this player, so a late call for someone else leaves it
// alone. Running actions are stopped first, so that they do not work against the fade. Steps of
// -0.2 take full opacity to 0 in five, and the message then hides the panel.
void CGameFrame::FadeOutPlayerDetail(DWORD dwUserId) {
    if (m_pDetailPanel == nullptr || m_nShownUser != static_cast<int>(dwUserId)) return;
    StopActionsOf(m_pDetailPanel->GetId());
    MsgRecord hide{m_pDetailPanel->GetId(), EM_HIDE, 0, 0};
    FadeTo(m_pDetailPanel, -0.2, 0.0, static_cast<DWORD>(GetMinActionInterval()), &hide);
}

// Asks again only for a card on screen that has a user; the negative test catches the -1 set when
// a match player was not found.
void CGameFrame::RefreshShownUser() {
    if (m_pDetailPanel == nullptr || !m_pDetailPanel->IsVisible() || m_nShownUser < 0) return;
    ShowUserInfo(static_cast<DWORD>(m_nShownUser), 0);
}
