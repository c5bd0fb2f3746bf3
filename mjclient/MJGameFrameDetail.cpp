// The mahjong frame's player-detail card: a player's portrait, name and
// figures with its close, recharge, clear-score and buy-character buttons,
// placed beside a point or docked beside the user list, and the pay and
// props-shop pages its buttons open.
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/core/EngineMsg.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/PeerText.h"
#include "framework/app/PlayerRecord.h"
#include "mjclient/MJGameFrame.h"

namespace {

constexpr double kDetailDepth = 70000.0;
constexpr const char* kFace = "宋体";
constexpr COLORREF kDetailTextColor = 0x385026;
// The clear-score button keeps its own visibility: the card's show and hide bits are left out.
constexpr DWORD kClearScoreFollow = 0x3C0EB;
// This is kClearScoreFollow plus the two bits 0x180000, so buttons attached with it also show and
// hide with the card.
constexpr DWORD kCardButtonFollow = 0x1BC0EB;
constexpr int kLineX = 145;
constexpr int kFirstLineY = 85;
constexpr int kLineStep = 20;

// The test is case-sensitive and looks only at the start; anything else is treated as a bare host
// name. A string shorter than the prefix simply fails to match.
bool IsWebAddress(const CString& s) {
    return std::strncmp(s, "http://", 7) == 0 || std::strncmp(s, "https://", 8) == 0;
}

}  // namespace

// Builds the card once; ShowPlayerDetail redraws the same panel for later players. Only the
// clear-score button is kept in a member, because its visibility is set separately each time.
void CMJGameFrame::BuildDetailPanel(int nWidth, int nHeight) {
    m_pDetailPanel = CreateTextObject(nWidth, nHeight, 0xFF00FF);
    if (m_pDetailPanel == nullptr) return;
    TextObject* pPanel = m_pDetailPanel;
    pPanel->SetTopmost();
    pPanel->SetZ(kDetailDepth);
    pPanel->SetDraggable(true);
    pPanel->SetInputEnabled(true);
    // A right click on the card sends the same notice as the close button, so both ways out also
    // hide the clear-score button in OnMessage.
    pPanel->BindEvent(EM_RBUTTON_CLICK, GetId(), NM_DETAIL_CLOSE, 0, 0);

    Button* pClose = MakeDetailButton("btn_redcrossEx", NM_DETAIL_CLOSE);
    // Positions are centres, hence the half sizes: a button 20 wide has its centre 27 from the
    // card's right edge and its own edge 17 from it.
    pClose->SetPos(pPanel->GetRight() - pClose->GetWidth() / 2 - 17,
                   pPanel->GetTop() + pClose->GetHeight() / 2 + 17);
    pPanel->AttachChild(pClose, kCardButtonFollow);

    m_pClearScoreButton = MakeDetailButton("btn_clearzero", NM_PROPS_SHOP);
    Button* pRecharge = MakeDetailButton("btn_recharge", NM_PAY_PAGE);
    // Each beside its line: the silver's in a silver room, the score's elsewhere.
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    // Without an app the room counts as not silver, which puts clear-score at 90 and recharge at
    // 131.
    const bool bSilver = pApp != nullptr && pApp->IsSilverRoom();
    Button* pAt90 = bSilver ? pRecharge : m_pClearScoreButton;
    Button* pAt131 = bSilver ? m_pClearScoreButton : pRecharge;
    pAt90->SetPos(pPanel->GetRight() - pAt90->GetWidth() / 2 - 14, pPanel->GetTop() + 90);
    pAt131->SetPos(pPanel->GetRight() - pAt131->GetWidth() / 2 - 14, pPanel->GetTop() + 131);
    pPanel->AttachChild(m_pClearScoreButton, kClearScoreFollow);
    pPanel->AttachChild(pRecharge, kCardButtonFollow);

    Button* pBuy = MakeDetailButton("btn_buycharacter", NM_CLOTHES_SHOP);
    pBuy->SetPos(pPanel->GetX(), pPanel->GetBottom() - 22 - pBuy->GetHeight() / 2);
    pPanel->AttachChild(pBuy, kCardButtonFollow);
}

void CMJGameFrame::SetClearScoreVisible(bool bShow) {
    // There is no such button when the card was not made by BuildDetailPanel; the callers rely on
    // this test.
    if (m_pClearScoreButton == nullptr) return;
    if (bShow)
        m_pClearScoreButton->Show();
    else
        m_pClearScoreButton->Hide();
    m_pClearScoreButton->Refresh();
}

void CMJGameFrame::ShowClearScoreFor(DWORD dwUserId) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    const PlayerRecord* pRecord = pApp != nullptr ? pApp->FindUserRecord(dwUserId) : nullptr;
    // The record test comes first: it is null when there is no app, so pApp is not touched then. A
    // score of exactly 0 hides the button.
    SetClearScoreVisible(pRecord != nullptr && !pApp->IsLookOn() && dwUserId == pApp->GetMyUserId() &&
                         pRecord->GetScore() < 0);
}

// Ignores a record shorter than PlayerRecord::kSize and reads only that many bytes of a longer
// one. The card must exist before the button's visibility is set, since building the card makes
// the button.
void CMJGameFrame::ShowPlayerDetail(const BYTE* pRecord, DWORD nLength) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pRecord == nullptr || nLength < PlayerRecord::kSize || pApp == nullptr) return;
    PlayerRecord r;
    r.Read(pRecord, PlayerRecord::kSize);
    const int nSeat = pApp->GetUserSeat(r.GetUserId());
    m_nShownUser = static_cast<int>(r.GetUserId());
    m_nShownClothes = r.Int<PlayerRecord::kOffWord76>();

    ImageInfo back;
    GetImageInfo(&back, "bit_playerdetail", 0);
    // A card the match form made first keeps its own buttons.
    if (m_pDetailPanel == nullptr)
        BuildDetailPanel(static_cast<int>(back.nWidth), static_cast<int>(back.nHeight));
    if (m_pDetailPanel == nullptr) return;
    // An unknown user (seat -1) is never the own player.
    SetClearScoreVisible(!pApp->IsLookOn() && nSeat >= 0 && pApp->GetMySeat() == nSeat && r.GetScore() < 0);

    // The panel is reused, so the last player's texts and pixels are cleared before the background
    // is drawn; the texts and portrait follow on top of it.
    m_detailTexts.clear();
    m_pDetailPanel->Clear();
    if (back.pPicture != nullptr)
        m_pDetailPanel->DrawImage(&back, 0, 0, static_cast<int>(m_pDetailPanel->GetFrameWidth()),
                                  static_cast<int>(m_pDetailPanel->GetFrameHeight()), 0.0, 1.0);

    m_pDetailPanel->SetTextFont(14, 700, kFace);
    m_pDetailPanel->SetTextColor(kDetailTextColor, 1.0);
    DrawDetailText(195, 61, MJ_EscapeTextScript(r.GetName()), true);
    // The name is drawn before this change of font, in size 14 bold; the lines below use 12
    // regular.
    m_pDetailPanel->SetTextFont(12, 400, kFace);
    const std::vector<CString> lines = DetailLines(r, pApp->IsSilverRoom());
    for (size_t i = 0; i < lines.size(); ++i)
        DrawDetailText(kLineX, kFirstLineY + kLineStep * static_cast<int>(i), lines[i], false);
    DrawDetailPortrait(m_nShownClothes, 10, 50);
    m_pDetailPanel->Refresh();
}

void CMJGameFrame::PlaceDetailNearPoint(DWORD dwUserId, int x, int y) {
    CGameFrame::PlaceDetailNearPoint(dwUserId, x, y);
    // The button does not follow the card's showing, so it is decided again here for this user,
    // from the app's stored record rather than the one last drawn.
    if (m_pDetailPanel != nullptr) ShowClearScoreFor(dwUserId);
}

void CMJGameFrame::PlaceDetailBesideUserList(DWORD dwUserId) {
    CGameFrame::PlaceDetailBesideUserList(dwUserId);
    if (m_pDetailPanel != nullptr) ShowClearScoreFor(dwUserId);
}

// ---------------------------------------------------------------- pages

void CMJGameFrame::OpenPage(const CString& url) {
    // Does nothing for an empty address, so callers may pass on whatever they have built.
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp == nullptr || url.IsEmpty()) return;
    if (pApp->IsOffline())
        pApp->OpenUrlInThread(url, 0);
    else
        pApp->SendHallCommand(url, 1);
}

void CMJGameFrame::OpenPayPage() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp == nullptr) return;
    // The setting names the pay host; a whole address there is taken as it is.
    const CString pay = pApp->GetPayUrl();
    if (pay.IsEmpty()) return;
    // A bare host is turned into an address with an empty path, which is the host's root page.
    OpenPage(IsWebAddress(pay) ? pay : pApp->GetWebSettings().MakeUrl(pay, ""));
}

void CMJGameFrame::OpenPropsShopPage() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp == nullptr) return;
    const CWebSettings& web = pApp->GetWebSettings();
    // An empty host is caught here because OpenPage tests only the finished address, to which the
    // path has already been added.
    if (web.GetShopHost().IsEmpty()) return;
    OpenPage(web.MakeUrl(web.GetShopHost(), "/props"));
}
