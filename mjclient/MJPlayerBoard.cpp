/*
 * Paints the name plate of one seat onto a text canvas that is the control's body, with a few
 * small marks attached so that they move with it. CreateBoard makes the canvas and the marks,
 * SetPlayer then ties the plate to a chair, and Reset unties it. Hover, selection and flower
 * changes only set a field and call Redraw, which repaints the whole plate from the seat's record.
 * The state animation is not attached to the body, so PlaceStateAnimation has to position it
 * separately. A part that could not be made stays null, and the methods check for that before
 * using it.
 */
#include "mjclient/MJPlayerBoard.h"

#include <cstdio>
#include <cstring>

#include "engine/controls/ImageFontLabel.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PeerText.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJTileSprite.h"

namespace {

constexpr COLORREF kCanvasKey = 0xff00ff;
// The marks sit 0.1 above this depth, and the state animation far above both.
constexpr double kSeatBoardDepth = 1000.0;
// The marks hang under the body: they move, show and hide with it.
constexpr DWORD kMarkLink = 0x180a2;
constexpr COLORREF kNameColour = 0xcee4b7;
constexpr int kNameSize = 14;
constexpr int kNameWeight = 400;
constexpr int kDiceWidth = 50;
constexpr int kDiceHeight = 30;
constexpr double kStateAnimationDepth = 10000.0;

// Returned by value, so a caller can hold several pictures at once, as ShowBankerDice does with
// its two dice.
ImageInfo FrameImage(GameObject* pOwner, const char* pszName, int nFrame) {
    ImageInfo info;
    pOwner->GetImageInfo(&info, pszName, nFrame);
    return info;
}

}  // namespace

// The parts are engine objects: the engine may have destroyed them already
// when it tears down, so the board touches none of them here.
CMJPlayerBoard::~CMJPlayerBoard() = default;

// The body canvas comes first because the dice canvas, the mark and the counter all take their
// position from it and attach to it. If it cannot be made, the method returns before any of them,
// and the board gets no name either.
void CMJPlayerBoard::CreateBoard(int nPosition) {
    m_nPosition = nPosition;
    const ImageInfo board = FrameImage(this, "PlayerBoardSmall", 0);
    m_pBoardCanvas = CreateTextObject(board.nWidth, board.nHeight, kCanvasKey);
    if (m_pBoardCanvas == nullptr) return;
    m_pBoardCanvas->SetTopmost();
    m_pBoardCanvas->SetZ(kSeatBoardDepth);
    m_pBoardCanvas->SetTextColor(0xffffff, 1.0);
    SetBody(m_pBoardCanvas, LINK_FOLLOW_ALL);

    m_pDiceCanvas = CreateTextObject(kDiceWidth, kDiceHeight, kCanvasKey);
    if (m_pDiceCanvas != nullptr) {
        m_pDiceCanvas->SetPos(m_pBoardCanvas->GetLeft() + 20.0, m_pBoardCanvas->GetY() + 3.0);
        m_pDiceCanvas->SetZ(m_pBoardCanvas->GetZ() + 0.1);
        m_pBoardCanvas->AttachChild(m_pDiceCanvas, kMarkLink);
    }
    // Both offsets count from the body's right edge to the part's centre, so the counter's centre
    // lies 35 to the left of the mark's.
    m_pStateMark = MakeStateMark(-5.0);
    m_pFlowerCounter = MakeFlowerCounter(-40.0);

    char name[32];
    // The position at the end keeps the names of the boards apart. The text takes at most 15 bytes
    // in UTF-8, an int at most 11 and the zero one, so 27 of the 32 bytes are enough.
    std::snprintf(name, sizeof name, "玩家姓名板%d", nPosition);
    SetName(name);
}

// The auto-play picture is only the first image of the mark. SetPlayer swaps in the rank badge or
// hides the mark, and ShowPulsingMark swaps in whichever picture it is given.
PictureObject* CMJPlayerBoard::MakeStateMark(double dxFromRight) {
    if (m_pBoardCanvas == nullptr) return nullptr;
    const ImageInfo mark = FrameImage(this, "animation_AutoPlay", 0);
    auto* pMark = dynamic_cast<PictureObject*>(CreatePictureObject(&mark));
    if (pMark == nullptr) return nullptr;
    pMark->SetPos(m_pBoardCanvas->GetRight() + dxFromRight, m_pBoardCanvas->GetY() + 3.0);
    pMark->SetZ(m_pBoardCanvas->GetZ() + 0.1);
    m_pBoardCanvas->AttachChild(pMark, kMarkLink);
    return pMark;
}

// No value is set here. DrawFlowerMark fills the counter in and shows it, or hides it while the
// count is zero.
ImageNumberLabel* CMJPlayerBoard::MakeFlowerCounter(double dxFromRight) {
    if (m_pBoardCanvas == nullptr) return nullptr;
    auto* pCounter = new ImageNumberLabel();
    AddObject(pCounter);
    pCounter->CreateDigits("digit_flower", 2);
    pCounter->SetPos(m_pBoardCanvas->GetRight() + dxFromRight, m_pBoardCanvas->GetY() + 1.0);
    pCounter->SetZ(m_pBoardCanvas->GetZ() + 0.1);
    pCounter->Refresh();
    m_pBoardCanvas->AttachChild(pCounter, kMarkLink);
    return pCounter;
}

// Selection wins over hover: a plate that is both selected and hovered uses frame 1, not 2.
int CMJPlayerBoard::BoardFrame() {
    if (m_bSelected) return 1;
    return m_bHovered ? 2 : 0;
}

// Does nothing while no chair is set, so changes made before SetPlayer are kept in the fields and
// appear with the first real paint. Everything goes into one canvas, so the order matters: the
// board picture covers the full area and must come before the portrait, the name and the flag.
void CMJPlayerBoard::Redraw() {
    CGameFrameApp* pApp = App();
    if (m_nChair < 0 || m_pBoardCanvas == nullptr || pApp == nullptr) return;
    PlayerRecord* pRecord = pApp->GetSeatRecord(m_nChair);
    if (pRecord == nullptr) return;
    m_pBoardCanvas->Clear();
    const ImageInfo board = FrameImage(this, "PlayerBoardSmall", BoardFrame());
    const int nWidth = static_cast<int>(m_pBoardCanvas->GetWidth());
    const int nHeight = static_cast<int>(m_pBoardCanvas->GetHeight());
    // The canvas keeps the size of frame 0 from CreateBoard; the selected and hover frames are
    // stretched to it.
    m_pBoardCanvas->DrawImage(&board, 0, 0, nWidth, nHeight, 0.0, 1.0);
    const CString avatarName = CGameFrame::GetCharacterImageName(pRecord->Int<PlayerRecord::kOffWord76>(), 1);
    // A player without a character has no portrait (and no missing picture).
    if (!avatarName.IsEmpty()) {
        const ImageInfo avatar = FrameImage(this, avatarName.GetString(), 0);
        // The portrait's top lies 33 above the bottom of the board picture: a board 40 high puts
        // it at y 7.
        m_pBoardCanvas->DrawImage(&avatar, 50, board.nHeight - 33, avatar.nWidth, avatar.nHeight, 0.0, 1.0);
    }
    m_pBoardCanvas->SetTextColor(kNameColour, 1.0);
    m_pBoardCanvas->SetTextFont(kNameSize, kNameWeight, "宋体");
    // Another player chose the name: it never becomes markup.
    const CString name = MJ_EscapeTextScript(pRecord->GetName().GetString());
    m_pBoardCanvas->DrawTextCentred(nWidth / 2, nHeight / 2, name.GetString());
    // The flag is painted into this same canvas, so this call has to come after the board picture
    // and before the Refresh.
    DrawFlowerMark();
    m_pBoardCanvas->Refresh();
}

// Can be called again for another chair: the picture, the badge and the event bindings are all
// replaced. The chair is stored before Redraw because Redraw looks up the record through it.
void CMJPlayerBoard::SetPlayer(int nChair) {
    CGameFrameApp* pApp = App();
    if (nChair == -1 || pApp == nullptr) return;
    m_nChair = nChair;
    Redraw();
    if (m_pStateMark != nullptr) {
        // The value serves directly as the frame of the badge picture, so 3 shows frame 3; a
        // negative value means no badge, and the mark is hidden.
        const int nRank = pApp->GetMatchSeatValue(nChair);
        if (nRank >= 0) {
            const ImageInfo badge = FrameImage(this, "bit_Duan", nRank);
            m_pStateMark->SetImage(&badge, true);
            m_pStateMark->Show();
        } else {
            m_pStateMark->Hide();
        }
        m_pStateMark->Refresh();
    }
    if (m_pBoardCanvas != nullptr) {
        // The old bindings go first. Otherwise a click could still carry the id of the player who
        // sat here before.
        for (DWORD dwTrigger : {EM_MOUSE_ENTER, EM_MOUSE_LEAVE, EM_LBUTTON_DOWN, EM_RBUTTON_DOWN})
            m_pBoardCanvas->UnbindEvent(dwTrigger);
        const DWORD dwUser = pApp->GetSeatUserId(nChair);
        BaseObject* pScene = pApp->GetGameFrame();
        const DWORD dwScene = pScene != nullptr ? pScene->GetId() : 0;
        // Enter and leave come back to this board and end in OnMessage, while the two mouse
        // buttons notify the game frame with the player's user id.
        m_pBoardCanvas->BindEvent(EM_MOUSE_ENTER, GetId(), NM_BOARD_ENTER, 0, 0);
        m_pBoardCanvas->BindEvent(EM_MOUSE_LEAVE, GetId(), NM_BOARD_LEAVE, 0, 0);
        m_pBoardCanvas->BindEvent(EM_LBUTTON_DOWN, dwScene, NM_SHOW_USER_INFO, dwUser, 0);
        m_pBoardCanvas->BindEvent(EM_RBUTTON_DOWN, dwScene, NM_HIDE_USER_INFO, dwUser, 0);
    }
    Show();
    Refresh();
}

void CMJPlayerBoard::Reset() {
    if (m_pBoardCanvas != nullptr) m_pBoardCanvas->UnbindEvent(EM_MOUSE_ENTER);
    HideReady();
    HideStateAnimation();
    HideBankerDice();
    // The chair must be cleared before ShowAutoPlay(FALSE) below. That call would otherwise look
    // up the old player's rank and show the badge again.
    m_nChair = -1;
    m_bSelected = FALSE;
    m_nFlowerCount = 0;
    // With the count at zero this only hides the counter. A flag already painted on the canvas
    // goes away with the Clear in the next Redraw.
    DrawFlowerMark();
    ShowAutoPlay(FALSE);
    Hide();
    Refresh();
}

void CMJPlayerBoard::ShowReady() {
    ShowStateAnimation("animation_Ready");
}

// One picture object serves all state animations: it is made on first use and later only gets a
// new image. It is placed again on each call, because the wall tile it may be aligned to can have
// changed.
void CMJPlayerBoard::ShowStateAnimation(const char* pszImage) {
    const ImageInfo info = FrameImage(this, pszImage, 0);
    if (m_pStateAnimation == nullptr) {
        m_pStateAnimation = dynamic_cast<PictureObject*>(CreatePictureObject(&info));
        if (m_pStateAnimation == nullptr) return;
        m_pStateAnimation->SetTopmost();
        m_pStateAnimation->SetZ(kStateAnimationDepth);
    } else {
        m_pStateAnimation->SetImage(&info, true);
    }
    PlaceStateAnimation();
    m_pStateAnimation->Show();
    m_pStateAnimation->Refresh();
}

// Dice values start at 1 and frames at 0, so a throw of 3 and 5 draws frames 2 and 4. If either
// value is 0 or less, the canvas is cleared but its visibility is left as it was.
void CMJPlayerBoard::ShowBankerDice(const int* pnDice) {
    if (m_pDiceCanvas == nullptr || pnDice == nullptr) return;
    m_pDiceCanvas->Clear();
    if (pnDice[0] > 0 && pnDice[1] > 0) {
        const ImageInfo first = FrameImage(this, "banker_dice", pnDice[0] - 1);
        const ImageInfo second = FrameImage(this, "banker_dice", pnDice[1] - 1);
        m_pDiceCanvas->DrawImage(&first, 5, 3, first.nWidth, first.nHeight, 0.0, 1.0);
        // The second die starts at its own width and three pixels lower. With pictures 20 wide,
        // the first covers x 5 to 25 and the second begins at 20, so they overlap by five.
        m_pDiceCanvas->DrawImage(&second, second.nWidth, 6, second.nWidth, second.nHeight, 0.0, 1.0);
        m_pDiceCanvas->Show();
    }
    m_pDiceCanvas->Refresh();
}

void CMJPlayerBoard::HideBankerDice() {
    if (m_pDiceCanvas == nullptr) return;
    m_pDiceCanvas->Hide();
    m_pDiceCanvas->Refresh();
}

// Ready shares its picture object with the other state animations, so this hides whichever one is
// showing.
void CMJPlayerBoard::HideReady() {
    HideStateAnimation();
}

void CMJPlayerBoard::HideStateAnimation() {
    if (m_pStateAnimation == nullptr) return;
    m_pStateAnimation->Hide();
    m_pStateAnimation->Refresh();
}

// The flag is kept for IsOffline; ShowAutoPlay stores nothing.
void CMJPlayerBoard::ShowOffline(BOOL bOn) {
    m_bOffline = bOn;
    ShowPulsingMark(bOn, "animation_Offline", -1);
}

void CMJPlayerBoard::ShowAutoPlay(BOOL bOn) {
    ShowPulsingMark(bOn, "animation_AutoPlay", -1);
}

// Offline, auto-play and the rank badge share one mark, so the last call decides what it shows.
// Switching off brings back the badge of the current chair, or hides the mark if there is no chair
// or no rank.
void CMJPlayerBoard::ShowPulsingMark(BOOL bOn, const char* pszImage, int nPulses) {
    if (m_pStateMark == nullptr) return;
    // A pulse still running from an earlier call would go on changing the opacity alongside the
    // new one, or after the badge is back.
    StopActionsOf(m_pStateMark->GetId());
    if (bOn) {
        const ImageInfo info = FrameImage(this, pszImage, 0);
        m_pStateMark->SetImage(&info, true);
        m_pStateMark->Show();
        m_pStateMark->Refresh();
        PulseOpacity(m_pStateMark, kBoardPulseStep, nPulses, kBoardPulseInterval, kBoardPulseUpper,
                     kBoardPulseLower, nullptr);
        return;
    }
    CGameFrameApp* pApp = App();
    const int nRank = m_nChair >= 0 && pApp != nullptr ? pApp->GetMatchSeatValue(m_nChair) : -1;
    // The stopped pulse can leave any opacity between its two bounds, so the badge needs full
    // opacity set again.
    m_pStateMark->SetOpacity(1.0);
    if (nRank >= 0) {
        const ImageInfo badge = FrameImage(this, "bit_Duan", nRank);
        m_pStateMark->SetImage(&badge, true);
        m_pStateMark->Show();
    } else {
        m_pStateMark->Hide();
    }
    m_pStateMark->Refresh();
}

// Positions are centres, one pixel in from the edge of the game area. With a top of 0, a height of
// 700 and a board 40 high, the bottom board is centred at y 679. The side boards are turned by a
// quarter, so half their height counts horizontally; they are placed only at a table with four
// seats.
void CMJPlayerBoard::Layout() {
    CGameFrameApp* pApp = App();
    RECT rc;
    CGameFrame::GetMainGameRect(&rc);
    const int L = rc.left;
    const int T = rc.top;
    const int W = rc.right - rc.left;
    const int H = rc.bottom - rc.top;
    const int h = FrameImage(this, "PlayerBoardSmall", 0).nHeight;
    switch (m_nPosition) {
        case 3:
            SetPos(L + W / 2, T + H - h / 2 - 1);
            break;
        case 1:
            SetPos(L + W / 2, T + h / 2 + 1);
            break;
        case 2:
            if (pApp != nullptr && pApp->GetSeatCount() == 4) {
                SetPos(L + W - h / 2 - 1, T + H / 2);
                SetAngle(90.0);
            }
            break;
        case 0:
            if (pApp != nullptr && pApp->GetSeatCount() == 4) {
                SetPos(L + h / 2 + 1, T + H / 2);
                SetAngle(270.0);
            }
            break;
        default:
            break;
    }
    Refresh();
    // The animation does not follow the body, so a new layout has to move it explicitly.
    PlaceStateAnimation();
}

void CMJPlayerBoard::PlaceStateAnimation() {
    if (m_pStateAnimation == nullptr) return;
    RECT rc;
    CGameFrame::GetMainGameRect(&rc);
    const int L = rc.left;
    const int T = rc.top;
    const int R = rc.right;
    const int B = rc.bottom;
    const int W = R - L;
    const int H = B - T;
    CGameFrameApp* pApp = App();
    auto* pView = pApp != nullptr ? dynamic_cast<CMJMainGame*>(pApp->GetMainGame()) : nullptr;
    // The range check also protects the table lookup below: a wall sprite is found only for
    // positions 0 to 3.
    CMJTileSprite* pWall =
        pView != nullptr && pView->GetTileStyle() == 1 && m_nPosition >= 0 && m_nPosition <= 3
            ? pView->FindWallSpriteOfSeat(m_nPosition)
            : nullptr;
    double x = 0.0;
    double y = 0.0;
    if (pWall != nullptr) {
        const double sx = pWall->GetX();
        const double sy = pWall->GetY();
        const double dMidY = T + H / 2 - 35;
        const double dMidX = L + W / 2;
        // Indexed by position: left, top, right, bottom. Each entry moves from the wall tile
        // towards the middle of the table, so a top wall at y 60 puts the animation at y 140.
        const double xy[4][2] = {{sx + 100, dMidY}, {dMidX, sy + 80}, {sx - 100, dMidY}, {dMidX, sy - 80}};
        x = xy[m_nPosition][0];
        y = xy[m_nPosition][1];
    } else if (m_nPosition >= 0 && m_nPosition <= 3) {
        // Without a wall tile the same order applies, measured from the edges of the game area.
        const int xy[4][2] = {
            {L + 160, T + H / 2 - 35}, {L + W / 2, T + 100}, {R - 160, T + H / 2 - 35}, {L + W / 2, B - 150}};
        x = xy[m_nPosition][0];
        y = xy[m_nPosition][1];
    } else {
        return;
    }
    m_pStateAnimation->SetPos(x, y);
    m_pStateAnimation->Refresh();
}

void CMJPlayerBoard::AddFlower() {
    ++m_nFlowerCount;
    Redraw();
}

void CMJPlayerBoard::SetSelected(BOOL bSelected) {
    m_bSelected = bSelected;
    Redraw();
}

// A hidden animation can be skipped, since ShowStateAnimation places it again before showing it.
void CMJPlayerBoard::RefreshStateAnimation() {
    if (m_pStateAnimation != nullptr && m_pStateAnimation->IsVisible()) PlaceStateAnimation();
}

// Also drops the selection, so the plate returns to its plain or hover frame.
void CMJPlayerBoard::ClearFlowers() {
    m_nFlowerCount = 0;
    m_bSelected = FALSE;
    Redraw();
}

void CMJPlayerBoard::HideMark() {
    if (m_pStateMark == nullptr) return;
    m_pStateMark->Hide();
    m_pStateMark->Refresh();
}

// The flag is paint on the body canvas, while the counter is an object of its own. The caller must
// refresh the canvas, and only clearing it removes the flag.
void CMJPlayerBoard::DrawFlowerMark() {
    if (m_nFlowerCount != 0) {
        if (m_pBoardCanvas != nullptr) {
            const ImageInfo flag = FrameImage(this, "flag_hua", 0);
            m_pBoardCanvas->DrawImage(&flag, 200, 1, flag.nWidth, flag.nHeight, 0.0, 1.0);
        }
        if (m_pFlowerCounter == nullptr) return;
        m_pFlowerCounter->SetValue(m_nFlowerCount);
        m_pFlowerCounter->Show();
        m_pFlowerCounter->Refresh();
        return;
    }
    if (m_pFlowerCounter == nullptr) return;
    m_pFlowerCounter->Hide();
    m_pFlowerCounter->Refresh();
}

void CMJPlayerBoard::ShortenName(const char* pszName, char* pszOut) {
    if (pszOut == nullptr) return;
    if (pszName == nullptr) {
        pszOut[0] = '\0';
        return;
    }
    const size_t n = std::strlen(pszName);
    if (n < 10) {
        std::memcpy(pszOut, pszName, n + 1);
        return;
    }
    // Walk whole characters: a lead byte (0x81 and above) takes its trail byte with it.
    size_t nKeep = 0;
    // Eight bytes of single-byte text are kept, giving ten characters with the dots. One
    // single-byte character followed by five double-byte ones stops at 7, because the next pair
    // would end at 9. The name has at least 10 bytes here, so the walk stays inside it.
    while (nKeep < 8) {
        const size_t nChar = static_cast<unsigned char>(pszName[nKeep]) >= 0x81 ? 2 : 1;
        if (nKeep + nChar > 8) break;
        nKeep += nChar;
    }
    std::memcpy(pszOut, pszName, nKeep);
    // Copies the two dots and the zero. With 8 bytes kept this fills exactly kShortNameSize.
    std::memcpy(pszOut + nKeep, "..", 3);
}

// The base class receives the message in every case, including a null record.
DWORD CMJPlayerBoard::OnMessage(MsgRecord* pRecord) {
    if (pRecord != nullptr && pRecord->message == NM_BOARD_ENTER) {
        m_bHovered = TRUE;
        Redraw();
    } else if (pRecord != nullptr && pRecord->message == NM_BOARD_LEAVE) {
        m_bHovered = FALSE;
        Redraw();
    }
    return Control::OnMessage(pRecord);
}
