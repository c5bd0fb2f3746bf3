// The result window: its creation, the rows of the four seats, the portrait
// and the winning items of the shown seat, and the switch to another seat.
#include "game/MyResultPanel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/controls/ImageFontLabel.h"
#include "engine/controls/PlainText.h"
#include "engine/controls/richtext/ScrollBar.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "game/MyMainGameWords.h"
#include "game/MyResultItem.h"
#include "game/MyResultList.h"
#include "game/MyShareButton.h"
#include "net/ByteBuffer.h"

namespace {

// Byte offsets of the header words the window reads.
constexpr int kOffScores = 4 * MJResultHeader::W_SCORE_DELTAS;
// Header offsets are word indexes times 4. Silver is word 48, so byte 192, and the value of seat s
// lies 4 * s bytes further on: seat 3 is read at 204.
constexpr int kOffSilver = 4 * MJResultHeader::W_SILVER_DELTAS;
constexpr int kOffBaseStake = 4 * MJResultHeader::W_UNIT_SILVER_BASE;
constexpr int kOffWinFlags = 4 * MJResultHeader::W_WINNERS;
constexpr int kOffDiscarder = 4 * MJResultHeader::W_WIN_FROM;
constexpr int kOffWinner = 4 * MJResultHeader::W_FIRST_WINNER;
// Below 1 (nobody won) every total is 0.
constexpr int kOffTotalEnabled = 4 * MJResultHeader::W_WINNER_COUNT;
static_assert(kOffScores == 160 && kOffSilver == 192 && kOffBaseStake == 416 && kOffWinFlags == 516 &&
                  kOffDiscarder == 532 && kOffWinner == 536 && kOffTotalEnabled == 556,
              "the result header's words where the window reads them");
constexpr int kItems = 21;
// The share button's centre from the window's centre line, right of the
// continue button (100 wide) with a gap of 45.
constexpr double kShareButtonOffsetX = 130;
constexpr int kSeatItemBytes = 4 * kItems;

// Items with their own handling: the discard and robbed-gang wins and the
// gang-shot win are neither listed nor counted; item 15 halves the total.
constexpr int kItemDiscardWin = 0;
constexpr int kItemRobGang = 2;
constexpr int kItemHalves = 15;
constexpr int kItemGangShot = 16;

constexpr int64_t kTotalMax = INT32_MAX;
constexpr int64_t kProductCap = int64_t{1} << 40;

constexpr double kResultDepth = 60000.0;
constexpr COLORREF kBackgroundKey = 0xff00ff;
constexpr COLORREF kOwnRowColour = 0xff;
constexpr COLORREF kItemsListColour = 0xcde1b4;
constexpr DWORD kStakeAlignment = 16;

constexpr int kPlayerRowWidth = 586;
constexpr int kPlayerRowHeight = 28;
// Two rows do not fit side by side in the list, so the flow layout puts one on each line.
constexpr int kItemRowWidth = 331;
constexpr int kItemRowHeight = 14;
constexpr int kItemsCanvasWidth = 332;
constexpr int kItemsCanvasHeight = 108;
// The list covers the items canvas between header and total: it starts at 80 - 56 = 24 and ends at
// 80.
constexpr int kItemsListHeight = 56;
constexpr int kItemsTotalTop = 80;
constexpr int kPortraitWidth = 257;
constexpr int kPortraitHeight = 108;

// The cast restores the sign, so a stored 0xFFFFFFFF reads as -1, the value for no seat. The
// offset is not checked; callers have to keep it inside the result.
int ResultWord(const MyRoundResult& r, int nOffset) {
    return static_cast<int>(MJ_ReadU32(r.bytes + nOffset));
}

bool IsSeat(int n) {
    return n >= 0 && n <= 3;
}

// Each seat has its own win flag, so several seats can have won the same hand. A number that is no
// seat counts as not won, which lets TotalOf and ShowSeatItems take -1.
bool HasWon(const MyRoundResult& r, int nSeat) {
    return IsSeat(nSeat) && ResultWord(r, kOffWinFlags + 4 * nSeat) != 0;
}

// A seat's counts are 21 words, 84 bytes: item 16 of seat 2 lies 2 * 84 + 4 * 16 = 232 bytes into
// the block. The seat is not checked here, so callers test HasWon first.
int ItemCount(const MyRoundResult& r, int nSeat, int nItem) {
    return ResultWord(r, MyRoundResult::OFF_HU_VALUES + kSeatItemBytes * nSeat + 4 * nItem);
}

// The settlement only ever raises it from 0: a negative one counts as none,
// as the row's own multiplier shows it; above 30 the total is past the
// largest shown anyway.
int Exponent(const MyRoundResult& r, int nSeat) {
    return std::clamp(ResultWord(r, MyRoundResult::OFF_FLOWER_EXP + 4 * nSeat), 0, kMaxExponent);
}

// Field i of the '|'-separated names text (within its bytes; the last field
// takes the rest), copied into a row's name field.
void ItemName(const MyRoundResult& r, int nItem, char* pDest, size_t nSize) {
    const char* p = reinterpret_cast<const char*>(r.bytes + MyRoundResult::OFF_NAMES);
    // The names may fill their field without a terminator, so the length is bounded by the field.
    const size_t nText = strnlen(p, MyRoundResult::NAMES_BYTES);
    size_t nStart = 0;
    // Skips one bar per item before the wanted one. In "a|bc|d" item 1 starts at 2 and ends at 4,
    // giving "bc". With too few bars the start moves to the end of the text and the name comes out
    // empty.
    for (int i = 0; i < nItem; ++i) {
        const void* pBar = std::memchr(p + nStart, '|', nText - nStart);
        if (pBar == nullptr) {
            nStart = nText;
            break;
        }
        nStart = static_cast<size_t>(static_cast<const char*>(pBar) - p) + 1;
    }
    size_t nEnd = nText;
    if (nItem < kItems - 1) {
        if (const void* pBar = std::memchr(p + nStart, '|', nText - nStart))
            nEnd = static_cast<size_t>(static_cast<const char*>(pBar) - p);
    }
    MJ_CopyTextBounded(pDest, nSize, p + nStart, nEnd - nStart);
}

void DrawPicture(BaseObject* pFrom, TextObject* pCanvas, const char* pszName, int nFrame, int x, int y,
                 int nHeight = -1) {
    // GetImageInfo is called on a GameObject, so any other kind of source object draws nothing.
    // With nHeight left at -1 the picture keeps its own height; a positive value stretches or
    // squeezes it.
    auto* pObject = dynamic_cast<GameObject*>(pFrom);
    if (pObject == nullptr || pCanvas == nullptr) return;
    ImageInfo image;
    pObject->GetImageInfo(&image, pszName, nFrame);
    // A missing picture leaves its place empty.
    if (image.pPicture == nullptr || image.nWidth <= 0 || image.nHeight <= 0) return;
    pCanvas->DrawImage(&image, x, y, static_cast<int>(image.nWidth),
                       nHeight > 0 ? nHeight : static_cast<int>(image.nHeight), 0.0, 1.0);
}

}  // namespace

// ---------------------------------------------------------------- creation

void CMyResultPanel::Adopt(BaseObject* pChild) {
    // The child's depth is taken from the body, so OnCreate has to make the body before it adopts
    // anything. The child is linked with the same flags as the body, to go along when the window
    // is dragged.
    if (pChild == nullptr || m_pBackground == nullptr) return;
    pChild->SetZ(m_pBackground->GetZAbove());
    AttachChild(pChild, LINK_FOLLOW_ALL);
    // The draw order takes a new depth only when the object is refreshed.
    pChild->Refresh();
}

void CMyResultPanel::OnCreate() {
    // 1. The body: the window's background picture.
    ImageInfo back;
    GetImageInfo(&back, "bit_Result_BK", 0);
    m_pBackground =
        CreateTextObject(static_cast<int>(back.nWidth), static_cast<int>(back.nHeight), kBackgroundKey);
    // Without a body creation stops here. The methods that fill the window later test each canvas
    // and list for null before using it.
    if (m_pBackground == nullptr) return;
    DrawPicture(this, m_pBackground, "bit_Result_BK", 0, 0, 0);
    m_pBackground->Refresh();
    SetBody(m_pBackground, LINK_FOLLOW_ALL);

    // 2. Found by name by its lists; above the table, moved by dragging.
    SetName(kResultPanelName);
    SetTopmost();
    SetDraggable(true);
    SetZ(kResultDepth);
    // The depth is the body's (the control's own word only moved it by the difference).
    m_pBackground->SetZ(kResultDepth);
    m_pBackground->Refresh();

    // The places below are reckoned from the body's edges and centre line, read once here, so the
    // body must already have its size and position.
    const double L = m_pBackground->GetLeft();
    const double T = m_pBackground->GetTop();
    const double X = m_pBackground->GetX();
    const double B = m_pBackground->GetBottom();

    // 3. The base stake.
    m_pStakeCanvas = CreateTextObject(150, 50, kBackgroundKey);
    if (m_pStakeCanvas != nullptr) {
        m_pStakeCanvas->SetPos(L + 100, T + 370);
        DrawPicture(this, m_pStakeCanvas, "nextbout_deposit", 0, 10, 5);
        Adopt(m_pStakeCanvas);
    }
    m_pStakeCounter = new ImageNumberLabel();
    AddObject(m_pStakeCounter);
    m_pStakeCounter->CreateDigits("digit_basesdeposit_big", kStakeAlignment);
    // DrawBaseStake prints the number followed by 两, which is not a digit, so the label needs a
    // picture for it.
    ImageInfo liang;
    GetImageInfo(&liang, "deposit_liang_big", 0);
    m_pStakeCounter->AddGlyph("两", &liang);
    // It draws into the stake canvas; its own canvas is never shown.
    m_pStakeCounter->Hide();

    // 4. The shown seat's portrait and, beside it, its items with their total.
    m_pPortrait = CreateTextObject(kPortraitWidth, kPortraitHeight, kBackgroundKey);
    if (m_pPortrait != nullptr) {
        // SetPos takes the centre. Half of both widths, (332 + 257) / 2 = 294.5, puts the
        // portrait's right edge exactly on the left edge of the items canvas, at L + 292.
        m_pPortrait->SetPos(L + 458 - (kItemsCanvasWidth + kPortraitWidth) / 2.0, T + 136);
        Adopt(m_pPortrait);
    }
    m_pItemsCanvas = CreateTextObject(kItemsCanvasWidth, kItemsCanvasHeight, kBackgroundKey);
    if (m_pItemsCanvas != nullptr) {
        m_pItemsCanvas->SetPos(L + 458, T + 136);
        DrawPicture(this, m_pItemsCanvas, "list_title", 2, 0, 0);
        m_pItemsCanvas->SetTextFont(12, 600, "宋体");
        m_pItemsCanvas->DrawText(20, 6, "名目");
        m_pItemsCanvas->DrawText(200, 6, "倍数");
        // ShowSeatItems wipes the canvas from this height down and draws this band and its caption
        // again, so a change to either has to be made in both places.
        DrawPicture(this, m_pItemsCanvas, "list_item01", 0, 0, kItemsTotalTop);
        m_pItemsCanvas->DrawText(20, 88, "总计");
        Adopt(m_pItemsCanvas);
    }
    m_pItemList = new CMyResultList();
    AddObject(m_pItemList);
    // Four rows of 14 fill the height of 56; a seat with more items needs the scroll bar.
    m_pItemList->Create(kItemsCanvasWidth, kItemsListHeight, RTS_SCROLLBARS | RTS_BACK_COLOR, 0);
    m_pItemList->SetLineSpacingFactor(0.0);
    m_pItemList->SetBackgroundColor(kItemsListColour);
    if (ScrollBar* pBar = m_pItemList->GetVScrollBar()) {
        ImageInfo image;
        pBar->SetBackImage(*GetImageInfo(&image, "list_item01", 0));
        pBar->SetThumbImage(*GetImageInfo(&image, "ScrollBar_VertBtn", 0));
    }
    // Between the header band and the total line.
    m_pItemList->SetPos(L + 458,
                        T + 136 - kItemsCanvasHeight / 2.0 + kItemsTotalTop - kItemsListHeight / 2.0);
    Adopt(m_pItemList);

    // 5. The players: header band and one row per seat.
    m_pPlayersHeader = CreateTextObject(kPlayerRowWidth, 24, kBackgroundKey);
    if (m_pPlayersHeader != nullptr) {
        m_pPlayersHeader->SetPos(X - 7, T + 208);
        DrawPicture(this, m_pPlayersHeader, "list_title", 0, 0, 0);
        m_pPlayersHeader->SetTextFont(12, 600, "宋体");
        // The x values are the columns at which CMyResultItem::DrawTexts draws a player row; both
        // have to change together.
        static constexpr struct {
            int x;
            const char* text;
        } kHeads[] = {{10, "用户名"}, {169, "银子"}, {258, "积分"},
                      {347, "杠"},    {436, "癞痞"}, {525, "状态"}};
        for (const auto& head : kHeads) m_pPlayersHeader->DrawText(head.x, 6, head.text);
        Adopt(m_pPlayersHeader);
    }
    m_pPlayerList = new CMyResultList();
    AddObject(m_pPlayerList);
    m_pPlayerList->Create(kPlayerRowWidth, 4 * kPlayerRowHeight, RTS_SCROLLBARS, 0);
    // The list is exactly four rows high, which leaves no room for spacing between the lines.
    m_pPlayerList->SetLineSpacingFactor(0.0);
    // Centred at 277 and 112 high, the list starts at T + 221, one below the header's lower edge
    // at T + 220.
    m_pPlayerList->SetPos(X - 7, T + 277);
    Adopt(m_pPlayerList);
    ImageInfo rowImage;
    GetImageInfo(&rowImage, "list_itemBK", 0);
    // The rows are made once, in seat order, and filled later: FillPlayerRows uses the seat as the
    // row index.
    for (int s = 0; s < 4; ++s) {
        auto* pRow = new CMyResultItem();
        m_pPlayerList->AddObject(pRow);
        m_pPlayerList->AddRow(pRow, nullptr, 0, &rowImage, kPlayerRowWidth, kPlayerRowHeight);
    }

    // 6. Continue: the view's step to the next hand.
    m_pContinue = new Button();
    AddObject(m_pContinue);
    ImageInfo close;
    GetImageInfo(&close, "btn_ResultClose", 0);
    // The view that holds the window takes the click.
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    CMainGame* pView = pApp != nullptr ? pApp->GetMainGame() : nullptr;
    // The receiver's id is fixed at this moment, so the view has to exist before the window is
    // created; without a view the id is 0.
    const MsgRecord click{pView != nullptr ? pView->GetId() : 0, NM_RESULT_CONTINUE, 0, 0};
    if (m_pContinue->Create(&close, &click, 0, 0)) {
        m_pContinue->SetSound(kSoundEnter, "SndTouchButton");
        m_pContinue->SetSound(kSoundPress, "SndHitButton");
        m_pContinue->SetPos(X, B - 36);
        Adopt(m_pContinue);
    }

    // 7. The share button. Its widget shows nothing itself: the image button
    // it makes is the part the window carries, on the continue button's row,
    // to its right.
    m_pShare = new CMyShareButton();
    AddObject(m_pShare);
    Adopt(m_pShare);
    if (Button* pShareButton = m_pShare->m_pButton) {
        pShareButton->SetPos(X + kShareButtonOffsetX, B - 36);
        Adopt(pShareButton);
    }
}

// ---------------------------------------------------------------- the result

int CMyResultPanel::MySeat() {
    // Without an application the seat is -1, which IsSeat refuses and which equals no row's seat.
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    return pApp != nullptr ? pApp->GetMySeat() : -1;
}

BOOL CMyResultPanel::SetResult(const BYTE* pResult, DWORD nLength) {
    // A longer block is accepted, but only the first SIZE bytes are kept.
    if (pResult == nullptr || nLength < static_cast<DWORD>(MyRoundResult::SIZE)) return FALSE;
    const int nWinner = static_cast<int>(MJ_ReadU32(pResult + kOffWinner));
    const int nDiscarder = static_cast<int>(MJ_ReadU32(pResult + kOffDiscarder));
    // Both seats are checked before anything is stored, so a refused result leaves the window as
    // it was. -1 is valid for either: no winner, or no discarder.
    if (nWinner < -1 || nWinner > 3 || nDiscarder < -1 || nDiscarder > 3) return FALSE;
    std::memcpy(m_Result.bytes, pResult, MyRoundResult::SIZE);
    // A hand without a winner opens on the player's own seat. The result must be copied before the
    // three calls below, which read it from m_Result.
    m_nShownSeat = nWinner != -1 ? nWinner : MySeat();
    FillPlayerRows();
    ShowSeatPortrait(m_nShownSeat);
    ShowSeatItems(m_nShownSeat);
    return TRUE;
}

void CMyResultPanel::FillPlayerRows() {
    const int nDiscarder = ResultWord(m_Result, kOffDiscarder);
    const int nWinner = ResultWord(m_Result, kOffWinner);
    // These are gathered from all winners before any row is filled, because they decide the status
    // of the discarder, whose row may come first: seat 0 can discard to a winner on seat 3.
    bool bGangShot = false;
    bool bRobGang = false;
    for (int s = 0; s < 4; ++s) {
        if (!HasWon(m_Result, s)) continue;
        bGangShot = bGangShot || ItemCount(m_Result, s, kItemGangShot) > 0;
        bRobGang = bRobGang || ItemCount(m_Result, s, kItemRobGang) > 0;
    }
    const int nMySeat = MySeat();
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    // A row selected during the previous result would otherwise keep frame 4 in SetIndex and
    // ignore the highlight at the end.
    if (m_pPlayerList != nullptr) m_pPlayerList->SelectRow(nullptr);
    for (int s = 0; s < 4; ++s) {
        MyResultPlayerRow row;
        row.nSilver = ResultWord(m_Result, kOffSilver + 4 * s);
        row.nScore = ResultWord(m_Result, kOffScores + 4 * s);
        row.nGangPoints = ResultWord(m_Result, MyRoundResult::OFF_GANG_PAY + 4 * s);
        // The exponent is stored uncapped; the row limits it itself when it draws the multiplier.
        row.nExponent = ResultWord(m_Result, MyRoundResult::OFF_FLOWER_EXP + 4 * s);
        // The names come from the application, not from the result; without an application they
        // stay empty.
        if (pApp != nullptr) {
            const CString name = pApp->GetSeatName(s);
            MJ_CopyTextBounded(row.szName, sizeof row.szName, name.GetString(),
                               static_cast<size_t>(name.GetLength()));
        }
        const char* pszStatus = "";
        if (HasWon(m_Result, s)) pszStatus = nDiscarder == -1 ? "自摸" : "胡";
        // Runs after the winner's test, so the discarder's status has the last word. A gang shot
        // goes before a robbed gang, and 放炮 is left for the rest. The field holds 7 bytes and a
        // terminator, so three double-byte characters fit and a fourth would be cut.
        if (s == nDiscarder) pszStatus = bGangShot ? "杠上炮" : bRobGang ? "抢杠" : "放炮";
        MJ_CopyTextBounded(row.szStatus, sizeof row.szStatus, pszStatus, std::strlen(pszStatus));
        CMyResultItem* pRow = m_pPlayerList != nullptr ? m_pPlayerList->GetResultRow(s) : nullptr;
        if (pRow == nullptr) continue;
        // SetIndex draws the texts, so the row's data and colour have to be set before it.
        pRow->SetPlayer(s, row);
        pRow->SetTextColor(s == nMySeat ? kOwnRowColour : 0);
        pRow->SetIndex(s);
    }

    DrawBaseStake();
    // The winner's row, or the player's own after a draw, gets the hover frame without being
    // selected. This has to follow the loop, since SetIndex sets the frame back to 0 or 1.
    const int nHighlight = nWinner != -1 ? nWinner : nMySeat;
    if (IsSeat(nHighlight) && m_pPlayerList != nullptr)
        if (CMyResultItem* pRow = m_pPlayerList->GetResultRow(nHighlight)) pRow->OnRowEnter();
    if (m_pPlayerList != nullptr) m_pPlayerList->Relayout();
}

void CMyResultPanel::DrawBaseStake() {
    if (m_pStakeCanvas == nullptr) return;
    // Only the strip from y 20 to 50 is wiped, so what OnCreate drew above it stays. The new
    // number would otherwise be drawn over the old one.
    m_pStakeCanvas->FillRect(0, 20, 150, 50);
    char sz[32];
    std::snprintf(sz, sizeof sz, "%d两", GetBaseStake());
    if (m_pStakeCounter != nullptr) m_pStakeCounter->DrawGlyphs(m_pStakeCanvas, 20, 27, sz, kGlyphsFromLeft);
    m_pStakeCanvas->Refresh();
}

int CMyResultPanel::GetBaseStake() const {
    return ResultWord(m_Result, kOffBaseStake);
}

void CMyResultPanel::SetBaseStake(int nBase) {
    if (nBase == GetBaseStake()) return;
    // The new stake goes into the stored result itself, so GetBaseStake and later redraws agree
    // with it. The next SetResult replaces it.
    MJ_WriteU32(m_Result.bytes + kOffBaseStake, static_cast<DWORD>(nBase));
    DrawBaseStake();
}

void CMyResultPanel::ShowSeatPortrait(int nSeat) {
    if (m_pPortrait == nullptr) return;
    m_pPortrait->Clear();
    // A number that is no seat leaves the portrait blank, as when nobody won and the own seat is
    // unknown.
    if (IsSeat(nSeat)) {
        // The character's width moves the name to the right: a picture 100 wide puts it at x 120,
        // no picture at x 20.
        int nCharacterWidth = 0;
        CGameFrameApp* pApp = CGameFrameApp::GetApp();
        PlayerRecord* pRecord = pApp != nullptr ? pApp->GetSeatRecord(nSeat) : nullptr;
        const CString character = pRecord != nullptr ? CGameFrame::GetCharacterImageName(
                                                           pRecord->Int<PlayerRecord::kOffWord76>(), 2)
                                                     : CString();
        // A player without a character has no portrait (and no missing picture).
        if (!character.IsEmpty()) {
            ImageInfo image;
            GetImageInfo(&image, character.GetString(), 0);
            nCharacterWidth = static_cast<int>(image.nWidth);
            DrawPicture(this, m_pPortrait, character.GetString(), 0, 10, 10);
        }
        // Column 256 is the last of the 257 wide canvas, so the line runs along the edge towards
        // the items, stretched to the full height.
        DrawPicture(this, m_pPortrait, "splite_line", 0, 256, 0, kPortraitHeight);
        char szName[32];
        const CString name = pApp != nullptr ? pApp->GetSeatName(nSeat) : CString();
        // The copy is cut to 31 bytes, the same limit as in the player rows, and is then converted
        // so that tags in a name are not carried out.
        MJ_CopyTextBounded(szName, sizeof szName, name.GetString(), static_cast<size_t>(name.GetLength()));
        m_pPortrait->SetTextFont(16, 600, "宋体");
        m_pPortrait->DrawText(nCharacterWidth + 20, 40, MJ_PlainCanvasText(szName).c_str());
        // A draw shows its mark for whichever seat is on view. Otherwise only a winning seat gets
        // a mark, and the others have none.
        if (ResultWord(m_Result, kOffWinner) == -1)
            DrawPicture(this, m_pPortrait, "icon_standoff", 0, 13, 68);
        else if (HasWon(m_Result, nSeat))
            DrawPicture(this, m_pPortrait, "icon_hu", 0, 13, 68);
    }
    m_pPortrait->Refresh();
}

// Multiplies the seat's item counts, then its gang points, then two to the power of its exponent.
// Counts 2 and 4 with item 15 present give 2 * 4 / 2 = 4; gang points of 3 make 12, and an
// exponent of 2 makes 48.
int CMyResultPanel::TotalOf(const MyRoundResult& result, int nSeat) {
    if (!HasWon(result, nSeat)) return 0;
    int64_t nTotal = 1;
    bool bCounted = false;
    for (int i = 0; i < kItems; ++i) {
        const int c = ItemCount(result, nSeat, i);
        if (c <= 0) continue;
        if (i == kItemHalves) {
            // The size of this item's count does not matter, only that it is above 0. The division
            // rounds down, so 3 becomes 1.
            nTotal /= 2;
        } else if (i != kItemDiscardWin && i != kItemRobGang && i != kItemGangShot) {
            // Held well above the largest shown total, so that the one
            // halving after it cannot bring a capped product below it.
            nTotal = nTotal > kProductCap / c ? kProductCap : nTotal * c;
            bCounted = true;
        }
    }
    // bCounted tells a real product of 1 from the starting value: one item with count 1 goes on,
    // while a seat with nothing but a discard win ends at 0.
    if (nTotal <= 1 && !bCounted) return 0;
    if (ResultWord(result, kOffTotalEnabled) < 1) return 0;
    nTotal = std::min(nTotal, kTotalMax);
    // Gang points of 0 or less count as 1, so they leave the total unchanged instead of wiping it
    // out.
    const int64_t nGang = std::max(1, ResultWord(result, MyRoundResult::OFF_GANG_PAY + 4 * nSeat));
    // Both factors are below 2^31, so the product fits before it is capped.
    nTotal = std::min(nTotal * nGang, kTotalMax);
    // The total is below 2^31 here and the shift is at most 30, so the result stays below 2^61 and
    // fits before it is capped. An exponent of 0 changes nothing.
    nTotal = std::min(nTotal << Exponent(result, nSeat), kTotalMax);
    return static_cast<int>(nTotal);
}

void CMyResultPanel::ShowSeatItems(int nSeat) {
    if (m_pItemList != nullptr) {
        // The rows are rebuilt for each seat. A seat that has not won ends with an empty list and
        // a total of 0.
        m_pItemList->Clear();
        if (HasWon(m_Result, nSeat)) {
            ImageInfo rowImage;
            GetImageInfo(&rowImage, "list_itemBK", 0);
            for (int i = 0; i < kItems; ++i) {
                const int c = ItemCount(m_Result, nSeat, i);
                // Leaves out the same three items as TotalOf, so that the list explains the total;
                // the two conditions have to stay in step. Item 15 is listed although it halves.
                if (c <= 0 || i == kItemDiscardWin || i == kItemRobGang || i == kItemGangShot) continue;
                MyResultItemRow item;
                item.nCount = c;
                ItemName(m_Result, i, item.szName, sizeof item.szName);
                auto* pRow = new CMyResultItem();
                m_pItemList->AddObject(pRow);
                // The item is set before AddRow, so the row already has its texts when the list
                // takes it in.
                pRow->SetItem(item);
                m_pItemList->AddRow(pRow, &item, sizeof item, &rowImage, kItemRowWidth, kItemRowHeight);
            }
        }
        m_pItemList->Relayout();
    }
    // Worked out before the canvas test, so the stored total follows the shown seat even without a
    // canvas.
    m_nTotalShown = TotalOf(m_Result, nSeat);
    if (m_pItemsCanvas == nullptr) return;
    // The old total has to be wiped first, or a shorter number would leave digits of a longer one
    // beside it.
    m_pItemsCanvas->FillRect(0, kItemsTotalTop, kItemRowWidth, kItemsCanvasHeight);
    DrawPicture(this, m_pItemsCanvas, "list_item01", 0, 0, kItemsTotalTop);
    m_pItemsCanvas->SetTextFont(12, 600, "宋体");
    m_pItemsCanvas->DrawText(20, 88, "总计");
    char sz[32];
    std::snprintf(sz, sizeof sz, "%d点", m_nTotalShown);
    m_pItemsCanvas->DrawText(200, 88, sz);
    m_pItemsCanvas->Refresh();
}

DWORD CMyResultPanel::OnMessage(MsgRecord* pRecord) {
    if (pRecord != nullptr && pRecord->message == NM_RESULT_SHOW_SEAT) {
        // CMyResultList sends the clicked row's seat. A row that was never filled sends -1, which
        // survives the casts and is refused by IsSeat.
        const int nSeat = static_cast<int>(pRecord->param1);
        // A click on the seat already shown changes nothing, so its item list is not rebuilt.
        if (IsSeat(nSeat) && nSeat != m_nShownSeat) {
            m_nShownSeat = nSeat;
            ShowSeatPortrait(nSeat);
            ShowSeatItems(nSeat);
        }
        return 1;
    }
    return Control::OnMessage(pRecord);
}
