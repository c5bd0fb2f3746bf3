/*
 * Runs one seat's board at the table: its place at the edge, its state marks, its flower
 * multiplier and its chat bubble. CreateBoard makes the hidden bubble, a background with a text
 * canvas attached, and the other bubble methods do nothing useful without it. ShowChatBubble
 * removes the previous bubble, cuts the text, draws it plainly or as a mix of characters and
 * emoticon pictures, and starts a timer whose message comes back to OnMessage to take the bubble
 * away. The pictures are tracked by object id, so that the next bubble, the timeout or the
 * destructor can destroy them.
 */
#include "game/MyPlayerBoard.h"

#include <cstring>

#include "engine/controls/PlainText.h"
#include "engine/graphics/GdiFont.h"
#include "game/MyQuickChat.h"

#include "engine/controls/ImageFontLabel.h"
#include "engine/core/ObjectModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "game/MyMainGameWords.h"
#include "mjclient/MJMainGame.h"
#include "platform/base/Clock.h"
#include "util/YskUtil.h"

namespace {

// The side boards stand this much above the middle of the table.
constexpr int kSideLift = 35;

constexpr COLORREF kBubbleKey = 0xff00ff;
constexpr double kBubbleDepth = 52001.0;
// Refreshed, moved, shown and hidden with the bubble's text.
constexpr DWORD kEmoticonLink = 0x1900a2;
constexpr COLORREF kBubbleTextColor = 0x1cffb;
constexpr int kBubbleFontSize = 15;
constexpr int kBubbleFontWeight = 400;
constexpr const char* kBubbleFace = "宋体";
constexpr const char* kBubbleImage = "聊天泡泡背景";
// The bubble picture's frame by position: left, top, right, bottom.
constexpr int kBubbleFrame[4] = {3, 1, 4, 0};
// Without a line flag a wrapped line lies this much lower.
constexpr int kBubbleShortLinePitch = 14;

struct TableRect {
    int L, T, W, H;
};

TableRect MainGameRect() {
    RECT rc;
    CGameFrame::GetMainGameRect(&rc);
    return {rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top};
}

// The depth of the top and bottom rows of tiles: S1 above, S2 below.
void RowDepths(int* pS1, int* pS2) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    auto* pView = pApp != nullptr ? dynamic_cast<CMJMainGame*>(pApp->GetMainGame()) : nullptr;
    // Without a table view every metric counts as 0, so both depths become 0 and the callers fall
    // back on their fixed distances.
    auto M = [pView](int k) { return pView != nullptr ? pView->GetTileMetric(k) : 0; };
    *pS1 = M(12) + 2 * M(6) + M(11) + M(5);
    *pS2 = M(5) + 2 * M(6) + M(1);
}

// A byte of 0x80 or more leads a double-byte character.
bool IsLeadByte(char ch) {
    // Plain char may be signed: without the cast a byte such as 0xB0 would be negative and never
    // reach 0x80.
    return static_cast<unsigned char>(ch) >= 0x80;
}

}  // namespace

CMyPlayerBoard::~CMyPlayerBoard() {
    // The timeout record is addressed to this object's id, so a pending one is taken back before
    // the object goes.
    if (m_nBubbleTimerId != 0) StopAction(m_nBubbleTimerId);
    // The pictures are engine objects: they would stay in the tree without their board.
    for (DWORD id : m_bubbleObjects)
        if (BaseObject* pPicture = FindObjectById(id)) DestroyObject(pPicture, FALSE);
    m_bubbleObjects.clear();
}

// The base builds its board first, because its mark and counter are replaced below. If a bubble
// canvas cannot be made the board still works: the bubble methods test the pointers.
void CMyPlayerBoard::CreateBoard(int nPosition) {
    CMJPlayerBoard::CreateBoard(nPosition);
    m_pBubbleBackground = CreateTextObject(kBubbleWidth, kBubbleHeight, kBubbleKey);
    if (m_pBubbleBackground != nullptr) {
        m_pBubbleBackground->SetTopmost();
        m_pBubbleBackground->SetZ(kBubbleDepth);
        m_pBubbleBackground->SetAngle(0.0);
        m_pBubbleBackground->Hide();
    }
    // This game's mark and counter stand elsewhere; the base's stay attached, unused.
    if (PictureObject* pMark = MakeStateMark(22.0)) m_pStateMark = pMark;
    // The base's counter is given up only when the new one exists, so a failure leaves the pointer
    // as the base set it.
    if (ImageNumberLabel* pCounter = MakeFlowerCounter(-25.0)) m_pFlowerCounter = pCounter;
    if (m_pBubbleBackground == nullptr) return;
    m_pBubbleText = CreateTextObject(kBubbleTextWidth, kBubbleTextHeight, kBubbleKey);
    if (m_pBubbleText == nullptr) return;
    // The text canvas is put on the background's centre before it is attached; afterwards the link
    // carries it along.
    m_pBubbleText->SetPos(m_pBubbleBackground->GetX(), m_pBubbleBackground->GetY());
    m_pBubbleText->SetZ(m_pBubbleBackground->GetZ() + 0.1);
    m_pBubbleBackground->AttachChild(m_pBubbleText, kFollowAll);
}

DWORD CMyPlayerBoard::OnMessage(MsgRecord* pRecord) {
    if (pRecord != nullptr && pRecord->message == kBubbleTimeoutNotice) {
        // The timer has fired and its id is spent; with 0 here, neither the next bubble nor the
        // destructor tries to stop it.
        m_nBubbleTimerId = 0;
        if (m_pBubbleBackground != nullptr) {
            m_pBubbleBackground->Hide();
            m_pBubbleBackground->Refresh();
        }
        ClearBubbleObjects();
        // The object count shows that a bubble's pictures went with it.
        WriteLog("chat bubble gone: position=%d objects=%d tick=%lu", m_nPosition, ObjectCount(),
                 static_cast<unsigned long>(GetTickCount()));
        return 1;
    }
    return CMJPlayerBoard::OnMessage(pRecord);
}

void CMyPlayerBoard::ShowAutoPlay(BOOL bOn) {
    ShowPulsingMark(bOn, "animation_AutoPlay", kMarkPulses);
}

void CMyPlayerBoard::ShowOffline(BOOL bOn) {
    m_bOffline = bOn;
    ShowPulsingMark(bOn, "animation_Offline", kMarkPulses);
}

// The flag is painted into the board's canvas, while the counter is an object of its own. With a
// count of 1 or less this method hides just the counter.
void CMyPlayerBoard::DrawFlowerMark() {
    // The count is the seat's multiplier: 1 is the plain case and shows nothing.
    if (m_nFlowerCount > 1) {
        if (m_pBoardCanvas != nullptr) {
            ImageInfo flag;
            GetImageInfo(&flag, "flag_hua", 0);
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

void CMyPlayerBoard::ClearFlowers() {
    CMJPlayerBoard::ClearFlowers();
    HideReady();
}

void CMyPlayerBoard::Layout() {
    RECT rc;
    CGameFrame::GetMainGameRect(&rc);
    const int L = rc.left;
    const int T = rc.top;
    const int W = rc.right - rc.left;
    const int H = rc.bottom - rc.top;
    ImageInfo board;
    GetImageInfo(&board, "PlayerBoardSmall", 0);
    // The height is enough for all four seats: the side boards are turned by a quarter, so their
    // height runs across the table. For position 3 with the table's bottom at 700 and h = 60, the
    // centre is at 669 and the lower edge at 699, one pixel inside.
    const int h = board.nHeight;
    // Position 0 is the left edge, 1 the top, 2 the right and 3 the bottom; the tables indexed by
    // position below use the same numbers.
    switch (m_nPosition) {
        case 3:
            SetPos(L + W / 2, T + H - h / 2 - 1);
            break;
        case 1:
            SetPos(L + W / 2, T + h / 2 + 1);
            break;
        case 2:
            SetPos(L + W - h / 2 - 1, T + H / 2 - kSideLift);
            SetAngle(90.0);
            break;
        case 0:
            SetPos(L + h / 2 + 1, T + H / 2 - kSideLift);
            SetAngle(270.0);
            break;
        default:
            break;
    }
    Refresh();
    // The animation and the bubble take their places from the table rectangle, not from the board,
    // so each has to be placed again here.
    PlaceStateAnimation();
    PlaceBubble();
}

void CMyPlayerBoard::PlaceStateAnimation() {
    if (m_pStateAnimation == nullptr || m_nPosition < 0 || m_nPosition > 3) return;
    RECT rc;
    CGameFrame::GetMainGameRect(&rc);
    const int L = rc.left;
    const int T = rc.top;
    const int W = rc.right - rc.left;
    const int H = rc.bottom - rc.top;
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    auto* pView = pApp != nullptr ? dynamic_cast<CMJMainGame*>(pApp->GetMainGame()) : nullptr;
    auto M = [pView](int k) { return pView != nullptr ? pView->GetTileMetric(k) : 0; };
    int S1 = 0;
    int S2 = 0;
    RowDepths(&S1, &S2);
    const double w = m_pStateAnimation->GetWidth();
    const double h = m_pStateAnimation->GetHeight();
    const double dMidX = L + W / 2;
    const double dMidY = T + H / 2 - kSideLift;
    // Half the animation's size is added or taken off because SetPos takes the centre. For
    // position 3 with T = 0, H = 700, S2 = 150 and h = 40, y is 700 - 150 - 95 - 20 = 435, which
    // leaves the lower edge 95 above the tile depth.
    const double xy[4][2] = {
        {L + M(8) + M(2) + 56 + w / 2, dMidY},
        {dMidX, T + S1 + 55 + h / 2},
        {L + W - M(14) - M(4) - 66 - w / 2, dMidY},
        {dMidX, T + H - S2 - 95 - h / 2},
    };
    m_pStateAnimation->SetPos(xy[m_nPosition][0], xy[m_nPosition][1]);
    m_pStateAnimation->Refresh();
}

// ---------------------------------------------------------------- chat bubble

void CMyPlayerBoard::ShowChatBubble(const char* pszText) {
    if (m_pBubbleBackground == nullptr || m_pBubbleText == nullptr) return;
    const TableRect r = MainGameRect();
    // On a table this low nothing is touched, not even an earlier bubble; PlaceBubble hides that
    // one by the same bound.
    if (r.H < kBubbleMinTableHeight) return;
    const int nObjectsBefore = ObjectCount();
    m_pBubbleBackground->Hide();
    m_pBubbleBackground->Refresh();
    ClearBubbleObjects();
    // Left running, the previous bubble's timer would hide the new one before its time.
    if (m_nBubbleTimerId != 0) StopAction(m_nBubbleTimerId);
    m_nBubbleTimerId = 0;
    m_pBubbleBackground->Clear();

    // A position out of range borrows the picture of position 3, but PlaceBubble then leaves the
    // bubble where it is.
    const int nPosition = m_nPosition >= 0 && m_nPosition <= 3 ? m_nPosition : 3;
    const bool bAbove = nPosition == 1 || nPosition == 2;
    ImageInfo bubble;
    GetImageInfo(&bubble, kBubbleImage, kBubbleFrame[nPosition]);
    if (bubble.pPicture != nullptr)
        m_pBubbleBackground->DrawImage(&bubble, (kBubbleWidth - bubble.nWidth) / 2,
                                       (kBubbleHeight - bubble.nHeight) / 2 + (bAbove ? -10 : 0),
                                       bubble.nWidth, bubble.nHeight, 0.0, 1.0);

    m_pBubbleText->Clear();
    m_pBubbleText->SetTextColor(kBubbleTextColor, 1.0);
    m_pBubbleText->SetTextFont(kBubbleFontSize, kBubbleFontWeight, kBubbleFace);
    const std::string text = BubbleTextPrefix(pszText);
    // Only a text with at least one known code needs the layout character by character; any other
    // text goes out in a single call.
    if (HasEmoticon(text.c_str()) != 0)
        LayoutBubbleText(text.c_str());
    else
        // Another player's words: drawn as text, never as markup.
        m_pBubbleText->DrawText(0, bAbove ? 15 : 0, MJ_PlainCanvasText(text.c_str()).c_str());
    m_pBubbleText->Refresh();

    // The emoticons were placed against the text canvas where it stood until now; moving the
    // background carries text and pictures along through their links. Doing it before Show keeps
    // the bubble from appearing at its old place.
    PlaceBubble();
    m_pBubbleBackground->Show();
    m_pBubbleBackground->Refresh();
    MsgRecord timeout;
    MakeMsgRecord(&timeout, GetId(), kBubbleTimeoutNotice, 0, 0);
    // The id is kept so that a following bubble or the destructor can stop this timer.
    m_nBubbleTimerId = AddDelayedEvent(kBubbleShowMs, &timeout);
    // Where and what was drawn, with the monotonic tick a server's log shares.
    WriteLog("chat bubble: position=%d rect=%d,%d,%d,%d bytes=%d pictures=%d before=%d objects=%d tick=%lu",
             m_nPosition, static_cast<int>(m_pBubbleBackground->GetLeft()),
             static_cast<int>(m_pBubbleBackground->GetTop()),
             static_cast<int>(m_pBubbleBackground->GetRight()),
             static_cast<int>(m_pBubbleBackground->GetBottom()), static_cast<int>(text.size()),
             static_cast<int>(m_bubbleObjects.size()), nObjectsBefore, ObjectCount(),
             static_cast<unsigned long>(GetTickCount()));
}

int CMyPlayerBoard::ObjectCount() {
    ObjectModule* pModule = GetObjectModule();
    return pModule != nullptr ? pModule->GetObjectCount() : 0;
}

void CMyPlayerBoard::PlaceBubble() {
    if (m_pBubbleBackground == nullptr) return;
    const TableRect r = MainGameRect();
    // A bubble that is open when the table shrinks is hidden here. Growing the table again does
    // not bring it back, as this method never calls Show.
    if (r.H < kBubbleMinTableHeight) {
        m_pBubbleBackground->Hide();
    } else if (m_nPosition >= 0 && m_nPosition <= 3) {
        int S1 = 0;
        int S2 = 0;
        RowDepths(&S1, &S2);
        // The horizontal offsets count from the left edge whatever the table's width; the vertical
        // ones add the tile depth. With T = 0, H = 700 and S2 = 150, position 3 gets y = 700 - 95
        // - 150 = 455.
        const int xy[4][2] = {
            {r.L + 173, r.T + 55 + S1},
            {r.L + 903, r.T + 55 + S1},
            {r.L + 903, r.T + r.H - 115 - S2},
            {r.L + 263, r.T + r.H - 95 - S2},
        };
        m_pBubbleBackground->SetPos(xy[m_nPosition][0], xy[m_nPosition][1]);
    }
    m_pBubbleBackground->Refresh();
}

int CMyPlayerBoard::HasEmoticon(const char* pszText) {
    if (pszText == nullptr) return 0;
    const size_t n = std::strlen(pszText);
    for (const char* p = std::strchr(pszText, '#'); p != nullptr; p = std::strchr(p + 1, '#')) {
        // Too few bytes are left for a whole code, and any later '#' would have fewer still, so
        // the search can end.
        if (static_cast<size_t>(p - pszText) + kEmoticonCodeLength > n) break;
        if (FindEmoticonCode(p) >= 0) return 1;
    }
    return 0;
}

void CMyPlayerBoard::ClearBubbleObjects() {
    if (m_pBubbleText != nullptr) m_pBubbleText->DetachAllChildren();
    // Ids are kept instead of pointers: a picture that no longer exists is just not found, where a
    // stale pointer would be used after its end.
    for (DWORD id : m_bubbleObjects)
        if (BaseObject* pPicture = FindObjectById(id)) DestroyObject(pPicture, TRUE);
    m_bubbleObjects.clear();
}

std::string CMyPlayerBoard::BubbleTextPrefix(const char* pszText) {
    if (pszText == nullptr) return {};
    const size_t n = std::strlen(pszText);
    size_t i = 0;
    while (i < n) {
        // A lead byte at the very end stands alone: one byte.
        const size_t nChar = IsLeadByte(pszText[i]) && i + 1 < n ? 2 : 1;
        // The limit counts bytes and never splits a double-byte character. Were it 10, nine single
        // bytes followed by a double one would stop at 9, since 9 + 2 is past 10. An emoticon code
        // can be cut, and its remainder is then laid out as text.
        if (i + nChar > static_cast<size_t>(kBubbleTextMax)) break;
        i += nChar;
    }
    return std::string(pszText, i);
}

void CMyPlayerBoard::LayoutBubbleText(const char* pszText) {
    if (m_pBubbleText == nullptr) return;
    m_pBubbleText->SetSpacing(0, 0);
    // For a text from ShowChatBubble this second cut changes nothing; it holds the limit for a
    // direct call too. The copy is needed because the tokens are eaten off its front.
    std::string work = BubbleTextPrefix(pszText);
    // Widths for the case without a font: 15 for a wide character and (15 + 1) / 2 = 8 for a
    // narrow one.
    int nWide = kBubbleFontSize;
    int nNarrow = (kBubbleFontSize + 1) / 2;
    if (GdiFont* pFont = m_pBubbleText->GetFont()) {
        FontDesc desc;
        m_pBubbleText->GetFontDesc(&desc);
        pFont->Lock();
        // The font's own description is saved and put back before Unlock, so the bubble's settings
        // do not outlast the measuring.
        FontDesc saved;
        pFont->GetFontDesc(&saved);
        pFont->SetFontDesc(&desc);
        int h = 0;
        // One sample stands for each class: every double-byte character advances by the width of
        // this one and every single byte by that of "w", so narrow letters are spaced as widely as
        // a "w".
        pFont->MeasureText(0, 0, "我", &nWide, &h);
        pFont->MeasureText(0, 0, "w", &nNarrow, &h);
        pFont->SetFontDesc(&saved);
        pFont->Unlock();
    }
    int x = 0;
    int y = kBubbleFirstLine;
    std::string token;
    // Ends because each call of NextBubbleToken takes at least one byte off the front. The pen x,
    // y is passed by reference, so text and pictures continue where the last token stopped.
    while (!work.empty()) {
        if (NextBubbleToken(work, token) != 0) {
            // The '#' gives way to the prefix: a code "#12" would name the picture "vtf12". Only
            // codes that FindEmoticonCode knows get this far.
            const std::string image = "vtf" + token.substr(1);
            PlaceBubbleEmoticon(image.c_str(), x, y);
        } else {
            DrawBubbleChars(token, x, y, nWide, nNarrow, 1);
        }
    }
}

// Takes the next piece off the front of strWork and returns 1 for an emoticon code, 0 for a run of
// text. The search for the run's end starts at the second byte; from the first, a '#' without a
// code would give an empty run and the caller's loop would never end. If "#cd" is no code, "ab#cd"
// comes out as "ab" and then "#cd".
int CMyPlayerBoard::NextBubbleToken(std::string& strWork, std::string& strToken) {
    strToken.clear();
    if (strWork.empty()) return 0;
    if (strWork[0] == '#' && strWork.size() >= static_cast<size_t>(kEmoticonCodeLength) &&
        FindEmoticonCode(strWork.c_str()) >= 0) {
        strToken = strWork.substr(0, kEmoticonCodeLength);
        strWork.erase(0, kEmoticonCodeLength);
        return 1;
    }
    // A leading '#' that starts no code is text.
    size_t nEnd = strWork.find('#', 1);
    if (nEnd == std::string::npos) nEnd = strWork.size();
    strToken = strWork.substr(0, nEnd);
    strWork.erase(0, nEnd);
    return 0;
}

int CMyPlayerBoard::DrawBubbleChars(const std::string& strRun, int& x, int& y, int nWide, int nNarrow,
                                    int nLineFlag) {
    const size_t n = strRun.size();
    for (size_t i = 0; i < n;) {
        const bool bDouble = IsLeadByte(strRun[i]) && i + 1 < n;
        // Half a character cannot be drawn; it is skipped but still advances the pen by a narrow
        // width.
        const bool bLoneLead = IsLeadByte(strRun[i]) && !bDouble;
        const int nWidth = bDouble ? nWide : nNarrow;
        // The line breaks before a character that would cross the edge, not after it. With a line
        // width of 100, x = 90 and nWidth = 15, 105 is too far and the character opens the next
        // line.
        if (x + nWidth > kBubbleLineWidth) {
            x = 0;
            y += nLineFlag != 0 ? kBubbleLinePitch : kBubbleShortLinePitch;
        }
        if (m_pBubbleText != nullptr && !bLoneLead) {
            // Another player's words: a '<' never starts markup.
            const std::string ch = MJ_PlainCanvasText(strRun.substr(i, bDouble ? 2 : 1).c_str());
            m_pBubbleText->DrawText(x, y, ch.c_str());
        }
        x += nWidth;
        i += bDouble ? 2 : 1;
    }
    return 1;
}

int CMyPlayerBoard::PlaceBubbleEmoticon(const char* pszImage, int& x, int& y) {
    if (m_pBubbleText == nullptr) return 0;
    ImageInfo info;
    GetImageInfo(&info, pszImage, 0);
    // A missing picture takes no room.
    if (info.pPicture == nullptr) return 0;
    // The same wrapping rule as for characters, with the fixed pitch in place of a measured width,
    // so a picture is never split across the edge.
    if (x + kEmoticonPitch > kBubbleLineWidth) {
        x = 0;
        y += kBubbleLinePitch;
    }
    // SetPos takes the centre, hence the half pitch; the centre lies 10 above the pen's y to bring
    // the picture level with the text.
    const double cx = m_pBubbleText->GetLeft() + x + kEmoticonPitch / 2;
    const double cy = m_pBubbleText->GetTop() + y - 10;
    // A picture that would touch the canvas's bottom is left out before any object is made. The
    // pen keeps a line break made above, but x does not advance.
    if (cy + kEmoticonPitch / 2 >= m_pBubbleText->GetBottom()) return 0;
    BaseObject* pPicture = CreatePictureObject(&info);
    if (pPicture == nullptr) return 0;
    m_pBubbleText->AttachChild(pPicture, kEmoticonLink);
    // The depth is asked of the text canvas so that the picture lies above the words, whatever
    // depth the bubble has.
    pPicture->SetZ(m_pBubbleText->GetZAbove());
    pPicture->SetPos(cx, cy);
    pPicture->Refresh();
    PlayFrames(pPicture, 0, -1, 0, 0, nullptr);
    // From here on ClearBubbleObjects and the destructor can find the picture; one not recorded
    // would outlive its bubble.
    m_bubbleObjects.push_back(pPicture->GetId());
    // Which picture a bubble shows: a peer's text must never name any other.
    WriteLog("chat bubble picture: position=%d image=%s", m_nPosition, pszImage);
    x += kEmoticonPitch;
    return 1;
}
