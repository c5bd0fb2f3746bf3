// The side panels' lines in the chat: the welcome, the table's comings and
// goings, silver, recharges, lotteries, system messages and amulets; the
// player's own chat with its sending rules; other players' chat; the
// screenshot, the complaint page and the quick phrases.
//
// Notice bodies are the handler's zero-padded copies (at least kBodyMin bytes
// with a NUL after them), so fixed offsets below kBodyMin are readable and
// every text is bounded. Text another player chose is escaped before it
// enters markup; text the server wrote stays markup.
#include <algorithm>
#include <cstring>

#include "engine/core/EngineUtil.h"
#include "engine/graphics/PictureData.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/GameQuitWords.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/ScreenJpeg.h"
#include "framework/panels/ChatBox.h"
#include "framework/panels/ChatView.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/SideBars.h"
#include "framework/panels/SubSystem.h"
#include "net/ByteBuffer.h"
#include "net/ServerConnection.h"
#include "platform/base/Clock.h"
#include "platform/base/Gbk.h"
#include "util/YskUtil.h"

namespace {

constexpr size_t kBodyMin = 512;
constexpr int kWelcomeColor = 10715996;
constexpr int kLookOnColor = 2906200;
constexpr DWORD kChatSpacingMs = 2000;
// Limits are in bytes, as SendOwnChat measures with strlen: 60 bytes hold 30 double-byte
// characters.
constexpr size_t kChatMax = 60;
constexpr size_t kChatMaxBlueDiamond = 250;
constexpr int kEmoticonCodeBytes = 4;  // two GBK characters after '#'

constexpr const char* kSystemPrefix = " <z=kr系统通知> ";
constexpr const char* kBlueDiamond = "<m=kr蓝钻>";
constexpr const char* kSpecialStyle = "<c=255,e=b,s=240>";

// Reads four bytes and reinterprets them as signed, so 0xFFFFFFFF becomes -1; OnLotteryResult
// relies on negative values. The offset plus four must stay within kBodyMin.
int BodyInt(const BYTE* p, size_t nOff) {
    return static_cast<int>(MJ_ReadU32(p + nOff));
}

DWORD BodyWord(const BYTE* p, size_t nOff) {
    return static_cast<DWORD>(BodyInt(p, nOff));
}

// The text at the offset, ending at its NUL or at the padded copy's end.
CString BodyText(const BYTE* p, size_t nOff) {
    // The limit shrinks with the offset: a text at 48 may run for at most 464 bytes. The offset
    // must not exceed kBodyMin, because the unsigned subtraction would wrap to a huge limit.
    const char* psz = reinterpret_cast<const char*>(p + nOff);
    return CString(psz, static_cast<int>(strnlen(psz, kBodyMin - nOff)));
}

// A zero parameter becomes a null pointer, which the handlers test before they read.
const BYTE* AsBody(uintptr_t p1) {
    return reinterpret_cast<const BYTE*>(p1);
}

}  // namespace

// ---------------------------------------------------------------- helpers

void CSubSystem::WriteSystemLine(const char* pszText) {
    if (CGameFrameApp* pApp = App()) pApp->AddChatSystemText(pszText);
}

// Goes straight to the view. Unlike CChatBox::AddText, it neither resets the text style nor
// scrolls to the end, so the line's own markup has to set what it needs.
void CSubSystem::AppendChatViewText(const char* pszText) {
    auto* pBox = dynamic_cast<CChatBox*>(FindObjectByName(kChatBoxName));
    if (pBox && pBox->GetView()) pBox->GetView()->AppendText(pszText);
}

// Turns plain text into markup that shows the same characters, by putting '#' before each '#', '<'
// and '>': "a<b" becomes "a#<b". Double-byte characters are copied whole, and '#' codes of
// existing emoticons are kept so that they still show as pictures. Null gives an empty string.
CString CSubSystem::EscapePeerText(const char* pszText) {
    CString out;
    if (pszText == nullptr) return out;
    // Lead bytes as the chat's markup scanner reads them (0x81 to 0xFF), so
    // that the escaper and the scanner always pair the same bytes.
    auto lead = [](char c) { return static_cast<unsigned char>(c) >= 0x81; };
    const size_t n = std::strlen(pszText);
    for (size_t i = 0; i < n;) {
        const char ch = pszText[i];
        // The test asks for '#' and at least four more bytes, so the reads at i + 1 and i + 3 stay
        // inside the text. Both must be lead bytes, as the code is two double-byte characters.
        if (ch == '#' && n - i > kEmoticonCodeBytes && lead(pszText[i + 1]) && lead(pszText[i + 3])) {
            const CString code(pszText + i + 1, kEmoticonCodeBytes);
            ImageInfo info;
            GetImageInfo(&info, CString("vtf") + code, 0);
            // Only a code whose picture exists passes unescaped. Otherwise the '#' is doubled
            // further down and the four bytes follow as ordinary characters.
            if (info.pPicture) {
                out += '#';
                out += code;
                i += 1 + kEmoticonCodeBytes;
                continue;
            }
        }
        // Both bytes are copied together, so a second byte that equals '<' or '#' gets no escape
        // that would split the pair. A lead byte at the very end has no partner and is copied
        // alone below.
        if (lead(ch) && i + 1 < n) {
            out += ch;
            out += pszText[i + 1];
            i += 2;
            continue;
        }
        if (ch == '#' || ch == '<' || ch == '>') out += '#';
        out += ch;
        ++i;
    }
    return out;
}

void CSubSystem::RefreshAdvertScores() {
    if (auto* pAdv = dynamic_cast<CAdvertBar*>(FindObjectByName(kAdvertBarName))) pAdv->RefreshScores();
}

// Empties the score history before the redraw, since the table is built from it and would
// otherwise show the old rounds. Without the advert bar it returns before touching the history.
void CSubSystem::ResetScores() {
    auto* pAdv = dynamic_cast<CAdvertBar*>(FindObjectByName(kAdvertBarName));
    if (pAdv == nullptr) return;
    if (CGameFrameApp* pApp = App()) pApp->ClearScoreHistory();
    pAdv->RefreshScores();
}

// ---------------------------------------------------------------- welcome and table lines

void CSubSystem::WriteWelcomeLine() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    const CString group = pApp->GetRoomGroupName();
    const CString room = pApp->GetRoomName();
    CString line;
    // A player in a random-seat room is not told a table number, while a spectator in the same
    // room is. The other table lines make the same choice. GetTableNo counts from 0, so table 0 is
    // written as 1.
    if (pApp->IsRandomSeatRoom() && !pApp->IsLookOn())
        line.Format(" 欢迎来到 <s=180,c=%d,e=b>%s\r\n<> 您的位置：%s\r\n", kWelcomeColor, group.GetString(),
                    room.GetString());
    else
        line.Format(" 欢迎来到 <s=180,c=%d,e=b>%s\r\n<> 您的位置：%s 第%d桌\r\n", kWelcomeColor,
                    group.GetString(), room.GetString(), pApp->GetTableNo() + 1);
    WriteSystemLine(line);
}

void CSubSystem::OnRandomTable() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    CString line;
    if (pApp->IsRandomSeatRoom() && !pApp->IsLookOn())
        line = " <c=255>随机分桌成功，游戏开始\r\n";
    else
        line.Format(" <c=255>您已经被随机分配到第%d桌\r\n", pApp->GetTableNo() + 1);
    WriteSystemLine(line);
    // The rounds in the history belong to the former table, so they are cleared as soon as the
    // player is moved.
    ResetScores();
}

void CSubSystem::OnTableChanged() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    CString line;
    line.Format(" <c=255>您已经被换到第%d桌\r\n", pApp->GetTableNo() + 1);
    WriteSystemLine(line);
    ResetScores();
}

void CSubSystem::OnUserEnter(uintptr_t p1) {
    CGameFrameApp* pApp = App();
    auto* pRecord = reinterpret_cast<PlayerRecord*>(p1);
    if (pApp == nullptr || pRecord == nullptr) return;
    // A display name is chosen by a player, so it is escaped before it goes into the line's
    // markup.
    const CString name = EscapePeerText(pApp->GetUserDisplayName(pRecord->GetUserId()));
    CString line;
    if (pApp->IsRandomSeatRoom() && !pApp->IsLookOn())
        line.Format(" <c=%d>%s进入 \r\n", 255, name.GetString());
    else
        line.Format(" <c=%d>%s进入第%d桌 \r\n", 255, name.GetString(), pRecord->GetTableNo() + 1);
    WriteSystemLine(line);
    // An arrival only redraws the table and keeps the rounds so far; OnUserLeave clears them.
    RefreshAdvertScores();
}

void CSubSystem::OnUserLeave(uintptr_t p1) {
    CGameFrameApp* pApp = App();
    auto* pRecord = reinterpret_cast<PlayerRecord*>(p1);
    if (pApp == nullptr || pRecord == nullptr) return;
    // The name and table number are read from the record here, before it is cleared below.
    const CString name = EscapePeerText(pApp->GetUserDisplayName(pRecord->GetUserId()));
    CString line;
    if (pApp->IsRandomSeatRoom() && !pApp->IsLookOn())
        line.Format(" <c=%d>%s离开 \r\n", 255, name.GetString());
    else
        line.Format(" <c=%d>%s离开第%d桌 \r\n", 255, name.GetString(), pRecord->GetTableNo() + 1);
    WriteSystemLine(line);
    // The departed user's place in the application's table becomes free.
    pRecord->Clear();
    // Comes after the record is cleared, so the redrawn table no longer finds the departed user in
    // it.
    ResetScores();
}

void CSubSystem::OnLookOnEnter(uintptr_t p1) {
    CGameFrameApp* pApp = App();
    auto* pRecord = reinterpret_cast<PlayerRecord*>(p1);
    // Special users start watching without a line in the chat. OnLookOnLeave leaves out their line
    // as well.
    if (pApp == nullptr || pRecord == nullptr || pApp->IsSpecialUser(pRecord->GetUserId())) return;
    CString line;
    line.Format(" <c=%d>%s进入旁观 \r\n", kLookOnColor,
                EscapePeerText(pApp->GetUserDisplayName(pRecord->GetUserId())).GetString());
    WriteSystemLine(line);
}

void CSubSystem::OnLookOnLeave(uintptr_t p1) {
    CGameFrameApp* pApp = App();
    auto* pRecord = reinterpret_cast<PlayerRecord*>(p1);
    if (pApp == nullptr || pRecord == nullptr) return;
    const DWORD dwUser = pRecord->GetUserId();
    if (!pApp->IsSpecialUser(dwUser)) {
        CString line;
        line.Format(" <c=%d>%s退出旁观 \r\n", kLookOnColor,
                    EscapePeerText(pApp->GetUserDisplayName(dwUser)).GetString());
        WriteSystemLine(line);
    }
    auto* pBar = dynamic_cast<CUserListBar*>(FindObjectByName(kUserListBarName));
    // Runs for special users too, since only the chat line above depends on who left. The
    // permission ends with the visit.
    if (CUserListBlock* pBlock = pBar ? pBar->GetBlock() : nullptr) pBlock->RemoveLookOnPermission(dwUser);
}

// ---------------------------------------------------------------- silver and recharges

void CSubSystem::OnSilverNotice(uintptr_t p1) {
    if (p1 != 0) ShowSilverNotice(reinterpret_cast<const BYTE*>(p1));
}

// Gives 0 when there is no application or no game data, so ShowSilverNotice then treats a positive
// base as a change.
int CSubSystem::GetCurrentBaseSilver() {
    CGameFrameApp* pApp = App();
    IGameQuitWords* pContext = pApp != nullptr ? pApp->GetGameData() : nullptr;
    return pContext != nullptr ? pContext->GetNamedBaseSilver() : 0;
}

// Writes up to two independent lines: one for the movement of silver, picked by the kind at offset
// 8, and one for a changed base amount. Kinds 1 and 2 are taking silver out of the safe box and
// putting it in, 3 is relief silver and 4 a reward.
void CSubSystem::ShowSilverNotice(const BYTE* pRecord) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || pRecord == nullptr) return;
    const DWORD dwUser = BodyWord(pRecord, 0);
    const int nKind = BodyInt(pRecord, 8);
    const int nAmount = BodyInt(pRecord, 12);
    const int nHeld = BodyInt(pRecord, 16);
    const int nBase = BodyInt(pRecord, 20);
    const CString name = EscapePeerText(pApp->GetUserName(dwUser));
    CString line;
    switch (nKind) {
        case 1:
            line.Format("%s<c=255>%s<>从保险箱中取出<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n",
                        kSystemPrefix, name.GetString(), nAmount, nHeld);
            break;
        case 2:
            line.Format("%s<c=255>%s<>存入<c=255>%d<>两银子到保险箱, 现有<c=255>%d<>两银子 \r\n",
                        kSystemPrefix, name.GetString(), nAmount, nHeld);
            break;
        case 3:
            line.Format("%s<c=255>%s<>领取了低保到%s, 共<c=255>%d<>两银子 \r\n", kSystemPrefix,
                        name.GetString(), "游戏", nAmount);
            break;
        case 4:
            // The player's own reward is addressed as "you"; for others the name is given.
            if (dwUser == pApp->GetMyUserId())
                line.Format("%s您领取了<c=255>%d<>两银子奖励到游戏, 现有<c=255>%d<>两银子 \r\n",
                            kSystemPrefix, nAmount, nHeld);
            else
                line.Format("%s<c=255>%s<>领取了<c=255>%d<>两银子奖励到游戏, 现有<c=255>%d<>两银子 \r\n",
                            kSystemPrefix, name.GetString(), nAmount, nHeld);
            break;
        default:
            break;
    }
    // An unknown kind leaves the line empty and nothing is written for it, but the base amount
    // below is still looked at.
    if (!line.IsEmpty()) WriteSystemLine(line);
    // Announced only when it differs from the value the game holds: 200 against 100 gives a line,
    // 200 against 200 or a base of 0 gives none.
    if (nBase > 0 && nBase != GetCurrentBaseSilver()) {
        CString baseLine;
        baseLine.Format("%s当前基础银为<c=255>%d<>两 \r\n", kSystemPrefix, nBase);
        WriteSystemLine(baseLine);
    }
}

// Builds two wordings for the currency and lets the destination choose. "gain" carries the new
// balance and serves silver, points or tongbao put into a game; "value" has the amount alone and
// serves deposits the player still has to collect.
void CSubSystem::OnRechargeNotice(uintptr_t p1) {
    CGameFrameApp* pApp = App();
    const BYTE* pRecord = AsBody(p1);
    if (pApp == nullptr || pRecord == nullptr) return;
    const DWORD dwUser = BodyWord(pRecord, 0);
    const int nDest = BodyInt(pRecord, 4);
    const int nCurrency = BodyInt(pRecord, 8);
    const DWORD dwGame = BodyWord(pRecord, 12);
    const int nHeld = BodyInt(pRecord, 24);
    const int nGained = BodyInt(pRecord, 32);
    const DWORD dwFlags = BodyWord(pRecord, 40);

    // Used only for a destination other than 0, 1 or 2. The lowest bit wins: flags of 3 give the
    // plain recharge text, and flags with neither bit give an empty one.
    const char* pszPrefix = (dwFlags & 1) ? "充值成功 " : (dwFlags & 2) ? "充值活动奖励成功 " : "";
    CString value;
    CString gain;
    switch (nCurrency) {
        case 0:
            value.Format("银子<c=255>%d<>两", nGained);
            gain.Format("%s得到了<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n", "", nGained, nHeld);
            break;
        case 1:
            value.Format("积分<c=255>%d<>", nGained);
            gain.Format("%s得到了<c=255>%d<>积分, 现有<c=255>%d<>积分 \r\n", "", nGained, nHeld);
            break;
        case 2:
            value.Format("通宝<c=255>%d<>", nGained);
            gain.Format("%s得到了<c=255>%d<>通宝, 现有<c=255>%d<>通宝 \r\n", "", nGained, nHeld);
            break;
        default:
            // An unknown currency has no unit to print, so a general success line is written and
            // the destination is not looked at.
            WriteSystemLine(" <z=kr系统通知> 充值成功 \r\n");
            return;
    }
    CString line;
    // Destination 2 is a game. If it is this one, the line tells the own player from the others at
    // the table; if it is another, the next branch addresses the player directly.
    if (nDest == 2 && dwGame == pApp->GetGameId()) {
        if (dwUser == pApp->GetMyUserId())
            line.Format("%s您%s", kSystemPrefix, gain.GetString());
        else
            line.Format("%s玩家【%s】%s", kSystemPrefix,
                        EscapePeerText(pApp->GetUserName(dwUser)).GetString(), gain.GetString());
    } else if (nDest == 2) {
        line.Format("%s您在其他游戏%s", kSystemPrefix, gain.GetString());
    } else if (nDest == 0) {
        line.Format("%s您%s得到了%s, 请到保险箱领取 \r\n", kSystemPrefix, "", value.GetString());
    } else if (nDest == 1) {
        line.Format("%s您%s得到了%s, 请到后备箱领取 \r\n", kSystemPrefix, "", value.GetString());
    } else {
        line = pszPrefix;
    }
    WriteSystemLine(line);
}

// ---------------------------------------------------------------- lottery, system and task lines

namespace {

// The line used when a status record brings no text. After the two ids the arguments are, in
// order: draws left, rounds played, rounds per draw, the maximum and the number used.
CString LotteryCounts(DWORD dwMe, int a, int b, int c, int d, int e, int f) {
    CString s;
    s.Format("myID=%d, ntfID=%d, \r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n",
             static_cast<int>(dwMe), a, b, c, d, e, f);
    return s;
}

}  // namespace

// The server's text at offset 40 takes precedence; the numbers are formatted only if it is empty.
void CSubSystem::OnLotteryStatus(uintptr_t p1) {
    CGameFrameApp* pApp = App();
    const BYTE* p = AsBody(p1);
    if (pApp == nullptr || p == nullptr) return;
    const CString text = BodyText(p, 40);
    WriteSystemLine(!text.IsEmpty()
                        ? text
                        : LotteryCounts(pApp->GetMyUserId(), BodyInt(p, 0), BodyInt(p, 4), BodyInt(p, 8),
                                        BodyInt(p, 12), BodyInt(p, 16), BodyInt(p, 20)));
}

// Holds the same numbers as OnLotteryStatus in another order, with the text at 24. Draws left are
// at 12, rounds played at 16, rounds per draw at 8 and the maximum at 4, so the offsets of the two
// handlers cannot be swapped.
void CSubSystem::OnLotteryStatusEx(uintptr_t p1) {
    CGameFrameApp* pApp = App();
    const BYTE* p = AsBody(p1);
    if (pApp == nullptr || p == nullptr) return;
    const CString text = BodyText(p, 24);
    WriteSystemLine(!text.IsEmpty()
                        ? text
                        : LotteryCounts(pApp->GetMyUserId(), BodyInt(p, 0), BodyInt(p, 12), BodyInt(p, 16),
                                        BodyInt(p, 8), BodyInt(p, 4), BodyInt(p, 20)));
}

void CSubSystem::OnLotteryResult(uintptr_t p1) {
    const BYTE* p = AsBody(p1);
    if (App() == nullptr || p == nullptr) return;
    const int n1 = BodyInt(p, 4), n2 = BodyInt(p, 8), n3 = BodyInt(p, 12), n4 = BodyInt(p, 16);
    const int n5 = BodyInt(p, 20), n6 = BodyInt(p, 24), n7 = BodyInt(p, 28);
    const CString prize = BodyText(p, 32);
    const CString code = BodyText(p, 48);
    CString line;
    // A negative first number, or zeros in both, means there is no prize to count, and the text at
    // 32 is shown as a message. With n1 = 0 and n2 = 5 a win is shown: with the number 5 if the
    // code is empty, else with the code.
    if (n1 < 0 || (n1 == 0 && n2 == 0))
        line.Format("%s%s\r\n", kSystemPrefix, prize.GetString());
    else if (code.IsEmpty())
        line.Format("抽中%s%d\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n", prize.GetString(), n2,
                    n3, n5, n6, n7, n4);
    else
        line.Format("抽中%s, 代号%s\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n",
                    prize.GetString(), code.GetString(), n3, n5, n6, n7, n4);
    // In both winning lines n4, read from offset 16, is printed last as the number used, after n3,
    // n5, n6 and n7.
    WriteSystemLine(line);
}

void CSubSystem::OnLotteryBroadcast(uintptr_t p1) {
    const BYTE* p = AsBody(p1);
    // Only records with 1 at offset 16 are shown; others are dropped without a line.
    if (App() == nullptr || p == nullptr || BodyInt(p, 16) != 1) return;
    CString line;
    line.Format("%s收到广播[抽奖]\r\n来自:%s, 信息:%s\r\n", kSystemPrefix, BodyText(p, 20).GetString(),
                BodyText(p, 52).GetString());
    WriteSystemLine(line);
}

void CSubSystem::OnSystemMessage(uintptr_t p1) {
    const BYTE* p = AsBody(p1);
    if (App() == nullptr || p == nullptr) return;
    CString line;
    line.Format("%s%s\r\n", kSystemPrefix, BodyText(p, 16).GetString());
    WriteSystemLine(line);
}

void CSubSystem::OnTaskRewardFailed(uintptr_t p1) {
    const BYTE* p = AsBody(p1);
    // A non-zero value at offset 32 is not a failure and writes nothing here.
    if (App() == nullptr || p == nullptr || BodyInt(p, 32) != 0) return;
    CString line;
    line.Format("%s任务领奖失败：<c=255>%s<>\r\n", kSystemPrefix, BodyText(p, 8).GetString());
    WriteSystemLine(line);
}

// ---------------------------------------------------------------- amulets

void CSubSystem::ShowAmuletNotice(const BYTE* pBody) {
    CGameFrameApp* pApp = App();
    // The lowest bit of the first word says whether there is anything to show; without it the
    // arrays are not read.
    if (pApp == nullptr || pBody == nullptr || (BodyWord(pBody, 0) & 1) == 0) return;
    auto* pBox = dynamic_cast<CChatBox*>(FindObjectByName(kChatBoxName));
    const int nColor = GetIntProperty(50014);
    // The body has room for eight user ids from offset 4 and eight point values from 36. A ninth
    // id would be read from the first point value, hence the limit.
    const int nSeats = std::min(pApp->GetSeatCount(), 8);
    for (int i = 0; i < nSeats; ++i) {
        const size_t nSeat = static_cast<size_t>(i);
        // For seat 2 the user id is at 12 and the points at 44.
        const DWORD dwUser = BodyWord(pBody, 4 + 4 * nSeat);
        const int nPoints = BodyInt(pBody, 36 + 4 * nSeat);
        // Seats without a blue diamond member or without points given back are passed over, so one
        // notice may write several lines or none.
        if (!pApp->IsBlueDiamondUser(dwUser) || nPoints <= 0) continue;
        CString line;
        line.Format(" %s<c=%d>%s<>发动<c=%d>会员积分护身符<>技能，补回<c=%d>%d<>分\r\n", kBlueDiamond, nColor,
                    EscapePeerText(pApp->GetUserName(dwUser)).GetString(), nColor, 255, nPoints);
        if (pBox) pBox->AddText(line);
    }
}

// ---------------------------------------------------------------- the player's own chat

void CSubSystem::SendOwnChat(const char* pszText) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || pszText == nullptr) return;
    const DWORD dwMe = pApp->GetMyUserId();
    const bool bBlue = pApp->IsBlueDiamondUser(dwMe) != FALSE;
    const bool bSpecial = pApp->IsSpecialUser(dwMe) != FALSE;
    // The cut never splits a double-byte character.
    const size_t nMax = bBlue ? kChatMaxBlueDiamond : kChatMax;
    const size_t nCut = GbkSafeCut(pszText, std::strlen(pszText), nMax);
    const CString text(pszText, static_cast<int>(nCut));
    if (text.IsEmpty()) return;

    if (!bSpecial && !pApp->IsOffline()) {
        const DWORD dwNow = GetTickCount();
        // Returning before ClearText keeps a refused line in the input bar, and the stored time
        // stays as it was, so repeated tries do not lengthen the wait. The unsigned difference
        // survives the tick counter's wrap: from 0xFFFFFF00 to 0x700 it is 2048 ms, and the line
        // goes out.
        if (dwNow - m_dwLastOwnChatTime < kChatSpacingMs) return;
        m_dwLastOwnChatTime = dwNow;
    }
    if (auto* pBar = dynamic_cast<CInputBar*>(FindObjectByName(kInputBarName))) pBar->ClearText();
    // A line handled as a command is not sent to the table. It has already cleared the input and,
    // online, counted towards the spacing.
    if (pApp->HandleChatCommand(text)) return;
    if (CServerConnection* pLink = pApp->GetServerLink()) {
        CString strError;
        pLink->SendChat(strError, text);
    }
    if (!pApp->IsOffline()) return;
    auto* pBox = dynamic_cast<CChatBox*>(FindObjectByName(kChatBoxName));
    if (pBox == nullptr) return;
    const int nOwn = GetIntProperty(50013);
    CString style;
    if (bSpecial)
        style = kSpecialStyle;
    else
        style.Format("<c=%d>", nOwn);
    CString line;
    // The own text is escaped like any other player's, so typed markup appears as characters. The
    // two closing tags end the text style and the colour around it.
    line.Format("%s<c=%d>我说: %s%s<><>\r\n", bBlue ? kBlueDiamond : " ", nOwn, style.GetString(),
                EscapePeerText(text).GetString());
    pBox->AddText(line);
}

void CSubSystem::PutChatText(uintptr_t p1, uintptr_t /*p2*/, int nToInput) {
    const char* pszText = reinterpret_cast<const char*>(p1);
    auto* pBar = dynamic_cast<CInputBar*>(FindObjectByName(kInputBarName));
    if (pBar == nullptr || pszText == nullptr) return;
    // Text is sent at once only if the caller did not ask for the input bar and the bar is empty.
    // Otherwise it is added to what is already typed, so a half-written line is not lost.
    if (nToInput || pBar->GetInputLength() != 0) {
        pBar->AppendText(pszText);
        return;
    }
    if (FindObjectByName(kChatBoxName)) SendOwnChat(pszText);
}

// ---------------------------------------------------------------- other players' chat

void CSubSystem::ShowUserChat(const BYTE* pBody) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || pBody == nullptr) return;
    const DWORD dwSender = BodyWord(pBody, 0);
    CString prefix;
    prefix.Format("%s<c=%d>", pApp->IsBlueDiamondUser(dwSender) ? " <m=kr蓝钻>" : " ", GetIntProperty(50014));
    CString style;
    if (pApp->IsSpecialUser(dwSender))
        style = kSpecialStyle;
    else
        style.Format("<c=%d>", GetIntProperty(50015));
    CString line;
    line.Format("%s%s说: %s%s\n", prefix.GetString(), EscapePeerText(pApp->GetUserName(dwSender)).GetString(),
                style.GetString(), EscapePeerText(BodyText(pBody, 48)).GetString());
    AppendChatViewText(line);
}

// The kind at offset 8 decides how far the text is trusted as markup: kind 2 goes in unchanged,
// kind 8 is a player's chat and is escaped, and other kinds are dropped. Both texts start at
// offset 36.
void CSubSystem::ShowChatRecord(const BYTE* pBody) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || pBody == nullptr || FindObjectByName(kChatBoxName) == nullptr) return;
    const int nKind = BodyInt(pBody, 8);
    if (nKind == 2) {
        // A ready-made line the server wrote: markup as it stands.
        AppendChatViewText(BodyText(pBody, 36));
        return;
    }
    if (nKind != 8) return;
    const DWORD dwSender = BodyWord(pBody, 0);
    const CString name = pApp->GetUserName(dwSender);
    // A sender whose name the application does not know is dropped, since the line would have
    // nobody to name.
    if (name.IsEmpty()) return;
    const char* pszPrefix = pApp->IsBlueDiamondUser(dwSender) ? " <m=kr蓝钻>" : " ";
    // An empty style lets the text go on in the colour set for the name.
    const char* pszStyle = pApp->IsSpecialUser(dwSender) ? kSpecialStyle : "";
    const CString text = EscapePeerText(BodyText(pBody, 36));
    CString line;
    if (dwSender == pApp->GetMyUserId())
        line.Format("%s<c=%d>我说: %s%s", pszPrefix, GetIntProperty(50013), pszStyle, text.GetString());
    else
        line.Format("%s<c=%d>%s说: %s%s", pszPrefix, GetIntProperty(50014), EscapePeerText(name).GetString(),
                    pszStyle, text.GetString());
    AppendChatViewText(line);
}

// ---------------------------------------------------------------- screenshot, complaint page, phrases

void CSubSystem::SaveScreenshot() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    SYSTEMTIME st{};
    GetLocalTime(&st);
    CString name;
    // The parts are not padded with zeros: 5 March 2024 at 09:07:02 gives 2024305_90702. Two
    // pictures taken within the same second get the same name.
    name.Format("%s_%d_%d%d_%d.jpg", pApp->GetGameCode().GetString(), static_cast<int>(pApp->GetMyUserId()),
                st.wYear, st.wMonth * 100 + st.wDay, st.wHour * 10000 + st.wMinute * 100 + st.wSecond);
    const CString folder = pApp->GetExeDir() + "temp\\";
    // The folder may not exist yet, so it is made before the picture is written.
    MakeDirectoryTree(folder, TRUE);
    const CString path = folder + name;
    if (!SaveScreenToJpeg(path, 75)) {
        WriteLog("screenshot not written: %s", path.GetString());
        WriteSystemLine(" <z=kr系统通知><c=255> 游戏截图保存失败\r\n");
        return;
    }
    CString line;
    // The link leads to the folder and not to the picture itself.
    line.Format(" <z=kr系统通知><c=255> 游戏截图已保存到<url_text=%s,临时目录><c=255>\r\n",
                folder.GetString());
    WriteSystemLine(line);
}

void CSubSystem::OpenComplaintPage() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    const CWebSettings& web = pApp->GetWebSettings();
    // Without a host the address would have an empty server part, so only a log entry is made.
    if (web.GetServiceHost().IsEmpty()) {
        WriteLog("complaint page: no service host set");
        return;
    }
    CString url;
    url.Format("%s://%s/advice.aspx?gameid=%d", web.GetScheme().GetString(), web.GetServiceHost().GetString(),
               static_cast<int>(pApp->GetGameId()));
    pApp->SendHallCommand(url, 1);
}

void CSubSystem::AddQuickPhrases() {
    static const char* const kPhrases[] = {
        "快点吧，我等到花儿也谢了!",  "我是菜鸟，大侠手下留情!",
        "小意思，这些赏你的。",       "晕，打错牌啦!",
        "不要走，再战三百回合!",      "555~~~你们都欺负我!",
        "这牌打的也太给力了吧!",      "神马都是浮云，打好牌才是关键。",
        "真不好意思，我要离开一会。", "下次再玩，我要走了。",
    };
    auto* pBar = dynamic_cast<CInputBar*>(FindObjectByName(kInputBarName));
    if (pBar == nullptr) return;
    // Nothing records that the phrases were added, so a second call passes all of them to the bar
    // again.
    for (const char* psz : kPhrases) pBar->AddQuickPhrase(psz);
}
