// The framework's notification handlers. Every byte of a body comes from the
// server: each handler checks the length against the words and texts it
// reads, counts against capacity and against what the body holds, and seats
// against 0-7, before it changes anything. A body it refuses answers 0 and
// leaves every record as it was; the frame window then reports it (201162).
#include "framework/app/ServerNotifyHandler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/app/AppRecord.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/GameFrameWnd.h"
#include "framework/app/GameQuitWords.h"
#include "framework/app/HallExchange.h"
#include "framework/app/MainGame.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/PeerText.h"
#include "platform/base/Gbk.h"
#include "platform/base/MessageBox.h"
#include "platform/win/Window.h"

namespace {

// The receivers of body notices read fixed fields up to byte 68 and texts
// after them; every copy they get is at least this long.
constexpr DWORD kNoticeRecordMin = 512;

// The hall's message for 211025.
constexpr UINT kHallMsgTableInvite = 0x9107;

// A body that passes this test has nBytes real bytes. The handlers work out nBytes from the last
// word they read: word 4 ends at byte 20, so a handler that reads word 4 asks for 20. If you read
// a further word, raise the handler's minimum with it.
bool Holds(DWORD nLength, DWORD nBytes) {
    return nLength >= nBytes;
}

// nIndex counts 32-bit words, not bytes: index 7 is the word at bytes 28 to 31. Byte offsets are
// used with BodyText and in the Holds calls, so the two units must not be mixed.
DWORD Word(const BYTE* pBody, DWORD nLength, size_t nIndex) {
    return MJ_BodyWord(pBody, nLength, nIndex);
}

// The same word taken as signed. 0xFFFFFFFF becomes -1, which is why IsSeat also tests the lower
// bound.
int Int(const BYTE* pBody, DWORD nLength, size_t nIndex) {
    return static_cast<int>(MJ_BodyWord(pBody, nLength, nIndex));
}

// Run this before the seat is handed to GetSeatRecord or to a setter. kSeatRecords is the number
// of records, not the number of seats at the current table, so a seat that passes may still lie
// beyond GetSeatCount().
bool IsSeat(int nSeat) {
    return nSeat >= 0 && nSeat < kSeatRecords;
}

// The text at nOffset: up to its NUL or the end of the body, never past it.
// False when the body ends before nOffset.
bool BodyText(const BYTE* pBody, DWORD nLength, DWORD nOffset, CString* pText) {
    // A body that ends exactly at nOffset passes and gives an empty text; 211205 and 211206 put
    // their default wording in its place. A null body is refused even when nOffset is 0.
    if (pBody == nullptr || nLength < nOffset) return false;
    const char* psz = reinterpret_cast<const char*>(pBody + nOffset);
    // This cannot wrap, because the test above has shown nLength to be at least nOffset. The scan
    // stops at nMax, so a text without a NUL ends with the body.
    const DWORD nMax = nLength - nOffset;
    DWORD n = 0;
    while (n < nMax && psz[n] != 0) ++n;
    *pText = CString(psz, static_cast<int>(n));
    return true;
}

// The first '|' that is a character of its own (a GBK trail byte may be 0x7C); -1 when none.
int FindBar(const CString& text) {
    const char* psz = text.GetString();
    const int n = text.GetLength();
    for (int i = 0; i < n; ++i) {
        // For the bytes 'A', 0x81, 0x7C, '|', 'B' the lead byte at 1 makes the loop step over the
        // 0x7C at 2, and the result is 3. A plain search would return 2 and cut the character in
        // half. A lead byte at the very end has no trail byte to skip and is compared like a
        // single byte.
        if (IsGbkLead(static_cast<unsigned char>(psz[i])) && i + 1 < n) {
            ++i;
            continue;
        }
        if (psz[i] == '|') return i;
    }
    return -1;
}

}  // namespace

// The application set on this object comes first, the global one is the fallback. The result can
// still be null, so callers test it before use.
CGameFrameApp* CServerNotifyHandler::App() const {
    return m_pApp != nullptr ? m_pApp : CGameFrameApp::GetApp();
}

// Delivers the notice by direct OnMessage calls, first to the game view and then to the panels,
// and returns when both are done. Both receive the same p1, so if it points to a buffer, what the
// view changes there is what the panels see. A receiver that does not exist is skipped.
void CServerNotifyHandler::SendNotice(DWORD dwNotice, uintptr_t p1, bool bView, bool bPanels) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    MsgRecord rec;
    if (bView) {
        if (CMainGame* pView = pApp->GetMainGame()) pView->OnMessage(MakeMsgRecord(&rec, 0, dwNotice, p1, 0));
    }
    // The record is filled again for the panels, so nothing the view did to it carries over.
    if (bPanels) {
        if (Scene* pSub = pApp->GetSubSystem()) pSub->OnMessage(MakeMsgRecord(&rec, 0, dwNotice, p1, 0));
    }
}

// Hands the receivers a zero-padded copy instead of the network body. The copy is freed when this
// method returns, so a receiver must take what it needs inside OnMessage and must not keep or free
// the pointer. 211400 passes on a block that is kept, and therefore does not come through here.
void CServerNotifyHandler::SendBodyNotice(DWORD dwNotice, const BYTE* pBody, DWORD nLength, bool bView,
                                          bool bPanels) {
    // A 48-byte body gets a 513-byte buffer, a 600-byte body one of 601. The extra zero byte ends
    // a text that runs to the last byte of the body, and the padding makes fields beyond a short
    // body read as zero.
    std::vector<BYTE> copy(std::max(nLength, kNoticeRecordMin) + 1, 0);
    if (pBody != nullptr && nLength > 0) std::memcpy(copy.data(), pBody, nLength);
    SendNotice(dwNotice, reinterpret_cast<uintptr_t>(copy.data()), bView, bPanels);
}

void CServerNotifyHandler::ConfirmBox(const CString& text, int nSeconds, int nStyle, const char* pszPicture) {
    if (CGameFrameApp* pApp = App()) pApp->ShowConfirmBox(text, nSeconds, nStyle, pszPicture);
}

// Answers 1 when a notification was handled or does not apply here, 0 when its body was refused. A
// new code needs its case here as well as its handler, since the default branch accepts an
// unlisted code silently.
int CServerNotifyHandler::DispatchNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) {
    switch (dwCode) {
        case 60031:
            return OnNotify60031(pBody, nLength);
        case 201200:
            return OnNotify201200(pBody, nLength);
        case 201210:
            return OnNotify201210(pBody, nLength);
        case 201212:
            return OnNotify201212(pBody, nLength);
        case 201213:
            return OnNotify201213(pBody, nLength);
        case 210530:
            return OnNotify210530(pBody, nLength);
        case 211000:
            return OnGameAbort(pBody, nLength);
        case 211010:
            return OnNotify211010(pBody, nLength);
        case 211011:
            return OnNotify211011(pBody, nLength);
        case 211020:
            return OnNotify211020(pBody, nLength);
        case 211025:
            return OnNotify211025(pBody, nLength);
        case 211028:
            return OnNotify211028(pBody, nLength);
        case 211030:
            return OnUserInfoList(pBody, nLength);
        case 211110:
            return OnNotify211110(pBody, nLength);
        case 211120:
            return OnNotify211120(pBody, nLength);
        case 211130:
            return OnNotify211130(pBody, nLength);
        case 211132:
            return OnNotify211132(pBody, nLength);
        case 211134:
            return OnNotify211134(pBody, nLength);
        case 211136:
            return OnNotify211136(pBody, nLength);
        case 211137:
            return OnNotify211137(pBody, nLength);
        case 211138:
            return OnNotify211138(pBody, nLength);
        case 211150:
            return OnNotify211150(pBody, nLength);
        case 211170:
            return OnNotify211170(pBody, nLength);
        case 211190:
            return OnNotify211190(pBody, nLength);
        case 211191:
            return OnNotify211191(pBody, nLength);
        case 211199:
            return OnNotify211199(pBody, nLength);
        case 211200:
            return OnNotify211200(pBody, nLength);
        case 211201:
            return OnNotify211201(pBody, nLength);
        case 211202:
            return OnNotify211202(pBody, nLength);
        case 211203:
            return OnNotify211203(pBody, nLength);
        case 211204:
            return OnNotify211204(pBody, nLength);
        case 211205:
            return OnNotify211205(pBody, nLength);
        case 211206:
            return OnNotify211206(pBody, nLength);
        case 211210:
            return OnNotify211210(pBody, nLength);
        case 211220:
            return OnNotify211220(pBody, nLength);
        case 211230:
            return OnNotify211230(pBody, nLength);
        case 211241:
            return OnNotify211241(pBody, nLength);
        case 211242:
            return OnNotify211242(pBody, nLength);
        case 211243:
            return OnNotify211243(pBody, nLength);
        case 211400:
            return OnNotify211400(pBody, nLength);
        case 211410:
            return OnNotify211410(pBody, nLength);
        case 211430:
            return OnNotify211430(pBody, nLength);
        case 211440:
            return OnNotify211440(pBody, nLength);
        case 211510:
            return OnNotify211510(pBody, nLength);
        case 211600:
            return OnNotify211600(pBody, nLength);
        case 211601:
            return OnNotify211601(pBody, nLength);
        case 211700:
            return OnNotify211700(pBody, nLength);
        case 211800:
            return OnNotify211800(pBody, nLength);
        case 211900:
            return OnNotify211900(pBody, nLength);
        case 211910:
            return OnNotify211910(pBody, nLength);
        case 211920:
            return OnNotify211920(pBody, nLength);
        case 211930:
            return OnNotify211930(pBody, nLength);
        case 211931:
            return OnNotify211931(pBody, nLength);
        case 214100:
            return OnNotify214100(pBody, nLength);
        case 214101:
            return OnNotify214101(pBody, nLength);
        case 214102:
            return OnNotify214102(pBody, nLength);
        case 214103:
            return OnNotify214103(pBody, nLength);
        case 214110:
            return OnNotify214110(pBody, nLength);
        default:
            return 1;
    }
}

// ---------------------------------------------------------------- chat lines and boxes

int CServerNotifyHandler::OnNotify60031(const BYTE* pBody, DWORD nLength) {
    // A body of exactly 16 bytes is accepted: its text is then empty, since SendBodyNotice pads
    // the copy with zeros.
    if (!Holds(nLength, 16)) return 0;  // the text starts at 16
    SendBodyNotice(NM_SYSTEM_MESSAGE, pBody, nLength, true, true);
    return 1;
}

// Word 0 is the user who calls, word 4 the one who is called. Both must have a record here,
// otherwise the line is dropped and the body still counts as handled.
int CServerNotifyHandler::OnNotify201200(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 20)) return 0;
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return 1;
    const DWORD dwCaller = Word(pBody, nLength, 0);
    const DWORD dwCalled = Word(pBody, nLength, 4);
    if (pApp->FindUserRecord(dwCaller) == nullptr || pApp->FindUserRecord(dwCalled) == nullptr) return 1;
    CString line;
    // The line is rich text, so the names are escaped before they go in; a tag inside a name would
    // otherwise act as formatting. The temporary strings live until Format returns, which keeps
    // the GetString pointers valid.
    line.Format(" %s呼叫 <c=%d>%s\n", MJ_EscapeRichText(pApp->GetUserDisplayName(dwCaller)).GetString(),
                0x8000, MJ_EscapeRichText(pApp->GetUserDisplayName(dwCalled)).GetString());
    pApp->AddChatSystemText(line);
    // The line appears for whoever receives the notification, but the sound plays only for the
    // user who is called.
    if (dwCalled == pApp->GetMyUserId()) {
        if (CGameFrame* pFrame = pApp->GetGameFrame()) pFrame->PlaySound("SndAhoo", 1, nullptr);
    }
    return 1;
}

int CServerNotifyHandler::OnNotify201210(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 48)) return 0;  // user id, then the text at 48
    SendBodyNotice(NM_USER_CHAT, pBody, nLength, false, true);
    return 1;
}

// Only the first word is guaranteed to ShowExitRequest. It gets the network body itself, not a
// padded copy, so it has to go by nLength for anything further.
int CServerNotifyHandler::OnNotify201212(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 4)) return 0;
    if (CGameFrame* pFrame = App() ? App()->GetGameFrame() : nullptr) pFrame->ShowExitRequest(pBody, nLength);
    return 1;
}

// Word 0 is the user who answers, word 4 the one who asked to leave, and word 5 the answer, where
// any value but zero means agreement. The answer is the last word read and sets the minimum of 24
// bytes.
int CServerNotifyHandler::OnNotify201213(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 24)) return 0;
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return 1;
    const BOOL bAgreed = Word(pBody, nLength, 5) != 0;
    CString line;
    line.Format(" <c=%d>%s%s%s的退出请求 \r\n", 0x2C5858,
                MJ_EscapeRichText(pApp->GetUserName(Word(pBody, nLength, 0))).GetString(),
                bAgreed ? "答应" : "拒绝",
                MJ_EscapeRichText(pApp->GetUserName(Word(pBody, nLength, 4))).GetString());
    pApp->AddChatSystemText(line);
    // A refusal sets the force quit tick back to 0; an agreement leaves it as it is.
    if (!bAgreed) {
        if (IGameQuitWords* pWords = pApp->GetGameData()) pWords->SetForceQuitTick(0);
    }
    return 1;
}

// The text is read before the window is looked up, so a null body answers 0 even when there is no
// window to show a box on. An empty body is accepted and gives a box without text.
int CServerNotifyHandler::OnNotify210530(const BYTE* pBody, DWORD nLength) {
    CString text;
    if (!BodyText(pBody, nLength, 0, &text)) return 0;
    CGameFrameApp* pApp = App();
    CGameFrameWnd* pWnd = pApp == nullptr ? nullptr : pApp->GetMainFrameWnd();
    if (pWnd != nullptr && pWnd->GetSafeHwnd() != nullptr) ::MessageBox(pWnd->GetSafeHwnd(), text, "", MB_OK);
    return 1;
}

// Without an application the name is left empty and the sentence is still formatted. GetUserName's
// temporary string lives until Format has returned, so its pointer can be passed straight in.
// 211130, 211132 and 211134 use the same pattern.
int CServerNotifyHandler::OnNotify211110(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 4)) return 0;
    CString text;
    text.Format("%s的银子不够了，这一桌游戏结束。",
                App() ? App()->GetUserName(Word(pBody, nLength, 0)).GetString() : "");
    ConfirmBox(text, 5, 1, nullptr);
    return 1;
}

int CServerNotifyHandler::OnNotify211120(const BYTE*, DWORD) {
    ConfirmBox("有玩家未入座，游戏结束。", 5, 1, nullptr);
    return 1;
}

int CServerNotifyHandler::OnNotify211130(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 4)) return 0;
    CString text;
    text.Format("%s的积分不够了，这一桌游戏结束。",
                App() ? App()->GetUserName(Word(pBody, nLength, 0)).GetString() : "");
    ConfirmBox(text, 5, 1, nullptr);
    return 1;
}

int CServerNotifyHandler::OnNotify211132(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 4)) return 0;
    CString text;
    text.Format("%s的积分超出限制，这一桌游戏结束。",
                App() ? App()->GetUserName(Word(pBody, nLength, 0)).GetString() : "");
    ConfirmBox(text, 5, 1, nullptr);
    return 1;
}

// The user is in word 0 and the limit in word 3, which is why 16 bytes are needed although only
// two words are read.
int CServerNotifyHandler::OnNotify211134(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 16)) return 0;
    CString text;
    text.Format("%s的总局数超出限制(%d局)，这一桌游戏结束。",
                App() ? App()->GetUserName(Word(pBody, nLength, 0)).GetString() : "", Int(pBody, nLength, 3));
    ConfirmBox(text, 30, 1, nullptr);
    return 1;
}

int CServerNotifyHandler::OnNotify211136(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 12)) return 0;
    CString text;
    text.Format("这一桌的局数超出限制(%d局)，游戏结束。", Int(pBody, nLength, 2));
    ConfirmBox(text, 30, 1, nullptr);
    return 1;
}

int CServerNotifyHandler::OnNotify211137(const BYTE* pBody, DWORD nLength) {
    // Word 2 counts the periods: starts from word 7, ends from word 15, so at most 8.
    constexpr DWORD kMaxPeriods = 8;
    if (!Holds(nLength, 12)) return 0;
    const DWORD nPeriods = Word(pBody, nLength, 2);
    // The count is tested against 8 before it enters the multiplication, so a huge value cannot
    // wrap round to a small byte count. Two periods need 4 x (15 + 2) = 68 bytes, up to the second
    // end time in word 16; the unused start slots must be present too.
    if (nPeriods > kMaxPeriods || !Holds(nLength, nPeriods > 0 ? 4 * (15 + nPeriods) : 12)) return 0;
    CString text = "已超出限定时间，不能继续游戏。";
    if (nPeriods > 0) {
        text += "下列时间段开放：\r\n\r\n";
        for (DWORD i = 0; i < nPeriods; ++i) {
            const int nStart = Int(pBody, nLength, 7 + i);
            const int nEnd = Int(pBody, nLength, 15 + i);
            CString line;
            // Times are packed as hours x 100 + minutes: 930 splits into 9 and 30, and 1405 into
            // 14 and 05. The minutes are padded to two digits, the hours are not.
            line.Format("%d点%02d分 ~ %d点%02d分\r\n", nStart / 100, nStart % 100, nEnd / 100, nEnd % 100);
            text += line;
        }
    }
    ConfirmBox(text, 60, 1, nullptr);
    return 1;
}

int CServerNotifyHandler::OnNotify211138(const BYTE* pBody, DWORD nLength) {
    CString text;
    if (!BodyText(pBody, nLength, 8, &text)) return 0;
    ConfirmBox(text, 60, 1, nullptr);
    return 1;
}

// Applies only to the player it names: an onlooker ignores it, and both the user id and the seat
// must match our own. A mismatch answers 1, because the body itself is well formed.
int CServerNotifyHandler::OnNotify211800(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 12)) return 0;
    CGameFrameApp* pApp = App();
    if (pApp == nullptr || pApp->IsLookOn()) return 1;
    if (Word(pBody, nLength, 0) != pApp->GetMyUserId() || Int(pBody, nLength, 1) != pApp->GetMySeat())
        return 1;
    CString text;
    text.Format("您已经连续%d局未参与本桌游戏了，请您换张桌子！", Int(pBody, nLength, 2));
    ConfirmBox(text, 5, 1, nullptr);
    return 1;
}

int CServerNotifyHandler::OnNotify211210(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 12)) return 0;
    CString line;
    line.Format(" <z=kr系统通知><c=255,s=240> 出局人数已满，本局结束后将等待其他桌结束确定前%d名晋级者。\r\n",
                Int(pBody, nLength, 2));
    if (CGameFrameApp* pApp = App()) pApp->AddChatSystemText(line);
    return 1;
}

int CServerNotifyHandler::OnNotify211230(const BYTE*, DWORD) {
    if (CGameFrameApp* pApp = App()) pApp->AddChatSystemText(" <z=kr系统通知>#r 游戏超时，本局结束!\r\n");
    return 1;
}

// ---------------------------------------------------------------- the table and its users

int CServerNotifyHandler::OnGameAbort(const BYTE*, DWORD) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return 1;
    if (CGameFrameWnd* pWnd = pApp->GetMainFrameWnd()) pWnd->SetInGame(FALSE);
    CGameFrameApp::PostWaitText(nullptr, FALSE);
    pApp->DisconnectServer();
    return 1;
}

// A player leaves a seat: word 0 is the user, word 1 the seat, word 7 the table, and word 8 tells
// whether the others agreed. The steps run from reading to clearing, because the message texts and
// the frame still need the records that are wiped at the end.
int CServerNotifyHandler::OnNotify211010(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 36)) return 0;
    const int nSeat = Int(pBody, nLength, 1);
    if (!IsSeat(nSeat)) return 0;
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return 1;
    // Once a match table has been stored (211150), seat changes from here and from 211011 are
    // ignored, unless bit 0x1000 of the room type is set.
    if (pApp->HasMatchTable() && (pApp->GetRoomTypeFlags() & 0x1000) == 0) return 1;
    PlayerRecord* pUser = pApp->FindUserRecord(Word(pBody, nLength, 0));
    // The record must agree on table and seat and must not be an onlooker's. A late notification
    // about someone who has since moved is dropped here, before it can empty a seat that now
    // belongs to another player.
    if (pUser == nullptr || pUser->Word<PlayerRecord::kOffTableNo>() != Word(pBody, nLength, 7) ||
        pUser->GetSeat() != nSeat || pUser->GetLookOn() != 0)
        return 1;
    // Our own seat number does not prove that we are the one leaving: an onlooker shares the seat
    // of the player being watched. For an onlooker the watching ends with a message; a player
    // gives up the seat.
    if (nSeat == pApp->GetMySeat()) {
        if (pApp->IsLookOn()) {
            CString text;
            text.Format("%s 已经离开，旁观结束。", pApp->GetSeatDisplayName(nSeat).GetString());
            ConfirmBox(text, 10, 0x30, "vtf抱歉");
        } else {
            // The hand goes on without the player: a link that closes from now
            // on is no network failure, and nothing more is asked for the seat.
            pApp->ClearRoundRunning();
            pApp->SetSeatGivenUp(TRUE);
            if (Word(pBody, nLength, 8) != 0) ConfirmBox("其他玩家同意您退出游戏！", 10, 0x30, "vtf胜利");
        }
    }
    PlayerRecord* pSeat = pApp->GetSeatRecord(nSeat);
    // The frame gets the seat record while it is still filled in, so it can read who is leaving.
    // Clearing the record first would hand it an empty one.
    if (pApp->IsSeatTaken(nSeat)) {
        if (CGameFrame* pFrame = pApp->GetGameFrame())
            pFrame->ForwardNotice16(reinterpret_cast<uintptr_t>(pSeat));
    }
    // The seat was found by number and the user by id, and nothing here relies on both being the
    // same record. Clearing the two leaves neither of them naming the user.
    pSeat->Clear();
    pUser->Clear();
    // The count stops at 0, so it cannot go negative if it was already 0 when the seat was
    // emptied.
    pApp->SetSeatedCount(std::max(0, pApp->GetSeatedCount() - 1));
    return 1;
}

// A player takes a seat: the seat is in word 4 and the player's entry follows at byte 20. The seat
// record is emptied and rebuilt from that entry, and the frame is told once it is complete.
int CServerNotifyHandler::OnNotify211011(const BYTE* pBody, DWORD nLength) {
    constexpr DWORD kEntryAt = 20;
    if (!Holds(nLength, kEntryAt + PlayerEntry::kSize)) return 0;
    const int nCount = Int(pBody, nLength, 0);
    const int nSeat = Int(pBody, nLength, 4);
    if (nCount <= 0 || nCount > kSeatRecords || !IsSeat(nSeat)) return 0;
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return 1;
    if (pApp->HasMatchTable() && (pApp->GetRoomTypeFlags() & 0x1000) == 0) return 1;
    // This has to look at the seat before the record is cleared below. A new entry for an occupied
    // seat replaces the player and leaves the count alone; for a free seat, 3 becomes 4 at a table
    // of four, and 4 stays 4.
    if (!pApp->IsSeatTaken(nSeat))
        pApp->SetSeatedCount(std::min(pApp->GetSeatedCount() + 1, pApp->GetSeatCount()));
    PlayerEntry entry;
    entry.Read(pBody + kEntryAt, nLength - kEntryAt);
    PlayerRecord* pSeat = pApp->GetSeatRecord(nSeat);
    // Cleared first so that a field the entry does not set cannot keep the previous occupant's
    // value.
    pSeat->Clear();
    pApp->EntryToPlayerRecord(entry, pSeat);
    // The record sits at the seat of word 4, whatever the entry says.
    pSeat->SetInt<PlayerRecord::kOffSeat>(nSeat);
    // Undoes the mark that 211010 sets when we leave. Both seat and user id must be ours, so
    // another player taking that seat does not lift it.
    if (nSeat == pApp->GetMySeat() && pSeat->GetUserId() == pApp->GetMyUserId()) pApp->SetSeatGivenUp(FALSE);
    if (CGameFrame* pFrame = pApp->GetGameFrame())
        pFrame->ForwardNotice14(reinterpret_cast<uintptr_t>(pSeat));
    return 1;
}

// The frame receives a pointer to the application's own user record, not a copy. An unknown user
// is ignored and answers 1.
int CServerNotifyHandler::OnNotify211020(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 4)) return 0;
    CGameFrameApp* pApp = App();
    PlayerRecord* pUser = pApp == nullptr ? nullptr : pApp->FindUserRecord(Word(pBody, nLength, 0));
    if (pUser == nullptr) return 1;
    if (CGameFrame* pFrame = pApp->GetGameFrame())
        pFrame->ForwardNotice17(reinterpret_cast<uintptr_t>(pUser));
    return 1;
}

int CServerNotifyHandler::OnNotify211025(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 4)) return 0;
    CGameFrameApp* pApp = App();
    CHallExchange* pHall = pApp == nullptr ? nullptr : pApp->GetHallExchange();
    if (pHall == nullptr) return 1;
    CGameFrameWnd* pWnd = pApp->GetMainFrameWnd();
    // Passes the frame window's handle and word 0 on to the hall. When there is no frame window
    // yet, the message is still posted with a null handle.
    pHall->PostToHall(kHallMsgTableInvite, reinterpret_cast<WPARAM>(pWnd ? pWnd->GetSafeHwnd() : nullptr),
                      static_cast<LPARAM>(Word(pBody, nLength, 0)));
    return 1;
}

int CServerNotifyHandler::OnNotify211028(const BYTE* pBody, DWORD nLength) {
    // Words 1 table, 2 count, then ids; the entries from 64; the variant's part after them.
    constexpr DWORD kEntriesAt = 64;
    if (!Holds(nLength, 12)) return 0;
    const DWORD nCount = Word(pBody, nLength, 2);
    // The limit on the count comes before the size calculation, which keeps nRestAt small and free
    // of wrapping.
    if (nCount > static_cast<DWORD>(kSeatRecords)) return 0;
    const DWORD nRestAt = kEntriesAt + PlayerEntry::kSize * nCount;
    if (!Holds(nLength, nRestAt)) return 0;
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return 1;
    // The application may still refuse the list. That ends the handler before the frame or the
    // variant sees any of it, so both run only after the seat list has been applied.
    if (!pApp->ApplySeatList(pBody, nLength)) return 0;
    if (CGameFrame* pFrame = pApp->GetGameFrame())
        pFrame->ForwardNotice18(reinterpret_cast<uintptr_t>(pBody));
    // The rest starts behind the last entry: with two entries at 64 + 2 x PlayerEntry::kSize. Its
    // length cannot wrap, because the Holds test above covers nRestAt. It may be 0, and then the
    // pointer stands at the end of the body and must not be read.
    OnVariantNotify(pBody + nRestAt, nLength - nRestAt);
    return 1;
}

int CServerNotifyHandler::OnUserInfoList(const BYTE* pBody, DWORD nLength) {
    // Entries {user id, a word, score, silver, a further value, level text (32)} from byte 20.
    constexpr DWORD kEntriesAt = 20;
    constexpr DWORD kEntry = 52;
    constexpr DWORD kMaxEntries = kSeatRecords + kRoomUserRecords;
    if (!Holds(nLength, kEntriesAt)) return 0;
    const DWORD nCount = Word(pBody, nLength, 0);
    // Dividing the bytes that are left avoids a product that could wrap. A body of 124 bytes
    // leaves 104 after the header, which is room for two entries of 52, so a count of 3 is refused
    // as a whole before a record is changed.
    if (nCount > kMaxEntries || nCount > (nLength - kEntriesAt) / kEntry) return 0;
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return 1;
    for (DWORD i = 0; i < nCount; ++i) {
        const BYTE* p = pBody + kEntriesAt + kEntry * i;
        PlayerRecord* pUser = pApp->FindUserRecord(MJ_ReadU32(p));
        // A user without a record here is skipped, and the entries after it are still applied.
        if (pUser == nullptr) continue;
        // One byte longer than the field, and zeroed: a level text that fills its 32 bytes without
        // a NUL is still terminated.
        char szLevel[33] = {};
        std::memcpy(szLevel, p + 20, 32);
        pUser->SetInt<PlayerRecord::kOffScore>(static_cast<int>(MJ_ReadU32(p + 8)));
        pUser->SetInt<PlayerRecord::kOffSilver>(static_cast<int>(MJ_ReadU32(p + 12)));
        pUser->SetInt<PlayerRecord::kOffLevelIndex>(static_cast<int>(MJ_ReadU32(p + 16)));
        pUser->SetText<PlayerRecord::kOffLevelText, PlayerRecord::kLevelTextSize>(szLevel);
    }
    return 1;
}

// The record is updated first, and the notice goes out only if SetUserWord19 accepted the user and
// seat. Receivers therefore find the new value in the record when they look. 211440 works the same
// way with a flag.
int CServerNotifyHandler::OnNotify211430(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 12) || !IsSeat(Int(pBody, nLength, 1))) return 0;
    CGameFrameApp* pApp = App();
    if (pApp != nullptr &&
        pApp->SetUserWord19(Word(pBody, nLength, 0), Int(pBody, nLength, 1), Int(pBody, nLength, 2)))
        SendBodyNotice(NM_SERVER_NOTICE64, pBody, nLength, true, true);
    return 1;
}

int CServerNotifyHandler::OnNotify211440(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 12) || !IsSeat(Int(pBody, nLength, 1))) return 0;
    CGameFrameApp* pApp = App();
    if (pApp != nullptr &&
        pApp->SetUserFlagBit0(Word(pBody, nLength, 0), Int(pBody, nLength, 1), Word(pBody, nLength, 2) != 0))
        SendBodyNotice(NM_SERVER_NOTICE65, pBody, nLength, true, true);
    return 1;
}

// The record updates of the application check the rest of the body
// themselves; what they refuse as not theirs (another game, another user on
// the seat) is not a failure. Length and seat come first here.
int CServerNotifyHandler::OnNotify211510(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 64) || !IsSeat(Int(pBody, nLength, 1))) return 0;
    if (CGameFrameApp* pApp = App()) pApp->ApplyEscapeResult(pBody, nLength);
    return 1;
}

int CServerNotifyHandler::OnNotify211600(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 20) || !IsSeat(Int(pBody, nLength, 1))) return 0;
    if (CGameFrameApp* pApp = App()) pApp->SetSeatSilver(pBody, nLength);
    return 1;
}

int CServerNotifyHandler::OnNotify211601(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 20) || !IsSeat(Int(pBody, nLength, 1))) return 0;
    if (CGameFrameApp* pApp = App()) pApp->SetSeatScore(pBody, nLength);
    return 1;
}

int CServerNotifyHandler::OnNotify211910(const BYTE* pBody, DWORD nLength) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return 1;
    // The size a body must have follows from the table: 52 bytes for each seat, so a table of four
    // needs 208. The clamp keeps the seat count within the seat records and a negative count from
    // turning into a huge DWORD.
    const int nSeats = std::clamp(pApp->GetSeatCount(), 0, kSeatRecords);
    if (!Holds(nLength, 52 * static_cast<DWORD>(nSeats))) return 0;
    pApp->SetSeatNames(pBody, nLength);
    return 1;
}

int CServerNotifyHandler::OnNotify211930(const BYTE* pBody, DWORD nLength) {
    // The seat is the last of 29 words, so checking for 116 bytes covers it and the 28 words
    // before it. 211931 has the same form with 39 words, 156 bytes, and the seat in word 38.
    if (!Holds(nLength, 4 * 29) || !IsSeat(Int(pBody, nLength, 28))) return 0;
    if (CGameFrameApp* pApp = App()) pApp->ApplySilverOrScore(pBody, nLength);
    return 1;
}

int CServerNotifyHandler::OnNotify211931(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 4 * 39) || !IsSeat(Int(pBody, nLength, 38))) return 0;
    if (CGameFrameApp* pApp = App()) pApp->ApplySilverOrScoreEx(pBody, nLength);
    return 1;
}

// No length test stands here because ApplyTableEntered decides whether the body is acceptable. The
// frame is told only after it has succeeded.
int CServerNotifyHandler::OnNotify211700(const BYTE* pBody, DWORD nLength) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return 1;
    if (!pApp->ApplyTableEntered(pBody, nLength)) return 0;
    if (CGameFrame* pFrame = pApp->GetGameFrame()) pFrame->ForwardNotice20(0);
    return 1;
}

// ---------------------------------------------------------------- matches

int CServerNotifyHandler::OnNotify211150(const BYTE* pBody, DWORD nLength) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return 1;
    if (!pApp->CopyMatchTable(pBody, nLength)) return 0;
    if (CGameFrame* pFrame = pApp->GetGameFrame()) pFrame->OnMatchTable();
    // Set after the frame has dealt with the table, so inside OnMatchTable HasMatchTable() still
    // gives the earlier answer. From here on 211010 and 211011 leave the seats alone, unless the
    // room type has bit 0x1000.
    pApp->SetHasMatchTable(TRUE);
    return 1;
}

int CServerNotifyHandler::OnNotify211170(const BYTE* pBody, DWORD nLength) {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return 1;
    // A ranking that is refused is not sorted either; sorting belongs to a list that has just been
    // stored.
    if (!pApp->StoreMatchRanking(pBody, nLength)) return 0;
    pApp->SortMatchRanking();
    return 1;
}

// Ends the match in a fixed order: the phase is set first, then the panels stop their clock, then
// the frame queues the end. The phase moves even if there is no frame, and the view gets no
// notice.
int CServerNotifyHandler::OnNotify211190(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 40)) return 0;  // the match end the frame queues is 40 bytes
    m_nMatchPhase = 600;
    SendBodyNotice(NM_MATCH_CLOCK_STOP, pBody, nLength, false, true);
    if (CGameFrame* pFrame = App() ? App()->GetGameFrame() : nullptr) pFrame->QueueMatchEnd(pBody, nLength);
    return 1;
}

int CServerNotifyHandler::OnNotify211191(const BYTE* pBody, DWORD nLength) {
    if (CGameFrame* pFrame = App() ? App()->GetGameFrame() : nullptr)
        pFrame->QueueMatchResult(pBody, nLength);
    return 1;
}

int CServerNotifyHandler::OnNotify211199(const BYTE* pBody, DWORD nLength) {
    m_nMatchPhase = 500;
    if (CGameFrame* pFrame = App() ? App()->GetGameFrame() : nullptr) pFrame->OnMatchBegin(pBody, nLength);
    return 1;
}

int CServerNotifyHandler::OnNotify211201(const BYTE*, DWORD) {
    if (CGameFrame* pFrame = App() ? App()->GetGameFrame() : nullptr) pFrame->ShowSystemCancelled();
    return 1;
}

// Accepts the notification without acting on it. The 1 matters: a 0 would have it reported as a
// refused body.
int CServerNotifyHandler::OnNotify211202(const BYTE*, DWORD) {
    return 1;
}

int CServerNotifyHandler::OnNotify211203(const BYTE*, DWORD) {
    if (CGameFrame* pFrame = App() ? App()->GetGameFrame() : nullptr) pFrame->OnSignUpSucceeded();
    return 1;
}

int CServerNotifyHandler::OnNotify211204(const BYTE*, DWORD) {
    if (CGameFrame* pFrame = App() ? App()->GetGameFrame() : nullptr) pFrame->OnWithdrawn();
    return 1;
}

// Shows the server's reason from byte 16, or a default sentence when that text is empty. A body of
// exactly 16 bytes takes the default, a shorter one is refused. 211206 does the same for a
// withdrawal.
int CServerNotifyHandler::OnNotify211205(const BYTE* pBody, DWORD nLength) {
    CString text;
    if (!BodyText(pBody, nLength, 16, &text)) return 0;
    if (text.IsEmpty()) text = "报名失败,请重试!";
    if (CGameFrame* pFrame = App() ? App()->GetGameFrame() : nullptr)
        pFrame->ShowSystemBoard(text, 0xFFFFFF, 16);
    return 1;
}

int CServerNotifyHandler::OnNotify211206(const BYTE* pBody, DWORD nLength) {
    CString text;
    if (!BodyText(pBody, nLength, 16, &text)) return 0;
    if (text.IsEmpty()) text = "退赛失败,请重试!";
    if (CGameFrame* pFrame = App() ? App()->GetGameFrame() : nullptr)
        pFrame->ShowSystemBoard(text, 0xFFFFFF, 16);
    return 1;
}

int CServerNotifyHandler::OnNotify211220(const BYTE* pBody, DWORD nLength) {
    if (CGameFrame* pFrame = App() ? App()->GetGameFrame() : nullptr) pFrame->ShowRestTables(pBody, nLength);
    return 1;
}

int CServerNotifyHandler::OnNotify211241(const BYTE* pBody, DWORD nLength) {
    if (CGameFrame* pFrame = App() ? App()->GetGameFrame() : nullptr)
        pFrame->ShowMatchPlayerDetailHeld(pBody, nLength);
    return 1;
}

int CServerNotifyHandler::OnNotify211242(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 12)) return 0;
    // Here p1 is the number itself, not the address of a body copy as in the notices sent by
    // SendBodyNotice. A receiver must not dereference it.
    SendNotice(NM_MATCH_SIGNUP_COUNT, static_cast<uintptr_t>(Word(pBody, nLength, 2)), true, true);
    return 1;
}

// Unlike 211205 and 211206 there is no default wording, so an empty text goes to the board as it
// is.
int CServerNotifyHandler::OnNotify211243(const BYTE* pBody, DWORD nLength) {
    CString text;
    if (!BodyText(pBody, nLength, 24, &text)) return 0;
    if (CGameFrame* pFrame = App() ? App()->GetGameFrame() : nullptr)
        pFrame->ShowSystemBoard(text, 0xFFFFFF, 16);
    return 1;
}

// ---------------------------------------------------------------- notices to the view and the panels

int CServerNotifyHandler::OnNotify211200(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 36)) return 0;  // sender, kind at 8, the text at 36
    SendBodyNotice(NM_CHAT_RECORD, pBody, nLength, false, true);
    return 1;
}

// Keeps the text in m_strAdvertText first, so it is stored even when there are no panels to
// receive it. The panels then get a block of their own, because they keep it beyond this call.
int CServerNotifyHandler::OnNotify211400(const BYTE* pBody, DWORD nLength) {
    CString text;
    if (!BodyText(pBody, nLength, 32, &text)) return 0;
    m_strAdvertText = text;
    // The side panels' container takes this block and frees it; padded as the other body copies.
    const auto nText = static_cast<DWORD>(text.GetLength());
    CGameFrameApp* pApp = App();
    Scene* pSub = pApp != nullptr ? pApp->GetSubSystem() : nullptr;
    // Tested before the block is allocated: without a receiver nobody would free it.
    if (pSub == nullptr) return 1;
    // Allocated with calloc because its new owner frees it with the C library; a new[] block would
    // not match. A text of 20 bytes gets 513 zeroed bytes, so it is terminated without a further
    // step.
    auto* pBlock = static_cast<char*>(std::calloc(std::max(nText, kNoticeRecordMin) + 1, 1));
    if (pBlock == nullptr) return 1;
    std::memcpy(pBlock, text.GetString(), nText);
    MsgRecord rec;
    pSub->OnMessage(MakeMsgRecord(&rec, 0, NM_ADVERT_NAVIGATE, reinterpret_cast<uintptr_t>(pBlock), 0));
    return 1;
}

int CServerNotifyHandler::OnNotify211410(const BYTE* pBody, DWORD nLength) {
    CString text;
    if (!BodyText(pBody, nLength, 32, &text)) return 0;
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return 1;
    // The link is closed before the box is shown, so the player reads the text with the connection
    // already gone. A body that is too short has been refused above and leaves the link open.
    pApp->DisconnectServer();
    CString first = text;
    CString second;
    const int nBar = FindBar(text);
    // The text before the bar goes into the first part, the text after it into the second, and the
    // bar itself is dropped: "AB|C" has its bar at 2, which gives "AB" and "C". Without a bar the
    // whole text is the first part and the second stays empty; later bars remain in the second
    // part.
    if (nBar >= 0) {
        first = text.Left(nBar);
        second = text.Mid(nBar + 1);
    }
    pApp->ShowMessageBoxEx(first, second, TRUE, 60, 1, nullptr, "查看成绩", "退出");
    return 1;
}

int CServerNotifyHandler::OnNotify211900(const BYTE* pBody, DWORD nLength) {
    // One word of flags and two rows of eight words come to 4 + 32 + 32 = 68 bytes.
    if (!Holds(nLength, 68)) return 0;  // flags, eight user ids, eight points
    SendBodyNotice(NM_AMULET_NOTICE, pBody, nLength, true, true);
    return 1;
}

// Goes to the view alone, with only the first word guaranteed to come from the server; fields
// after a short body read as zero from the padding.
int CServerNotifyHandler::OnNotify211920(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 4)) return 0;
    SendBodyNotice(NM_SERVER_NOTICE63, pBody, nLength, true, false);
    return 1;
}

int CServerNotifyHandler::OnNotify214100(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 40)) return 0;  // six values, then the text at 40
    SendBodyNotice(NM_LOTTERY_STATUS, pBody, nLength, true, true);
    return 1;
}

int CServerNotifyHandler::OnNotify214101(const BYTE* pBody, DWORD nLength) {
    // The six values fill the 24 bytes, so a body of that size is valid and has an empty text.
    if (!Holds(nLength, 24)) return 0;  // six values, then the text at 24
    SendBodyNotice(NM_LOTTERY_STATUS_EX, pBody, nLength, true, true);
    return 1;
}

int CServerNotifyHandler::OnNotify214102(const BYTE* pBody, DWORD nLength) {
    // The prize name has the 16 bytes from 32 to 48, and the code may be empty. The minimum covers
    // the fixed part only; the zero byte behind the copy ends a code that fills the body to its
    // end.
    if (!Holds(nLength, 48)) return 0;  // values to 32, prize name at 32, code at 48
    SendBodyNotice(NM_LOTTERY_RESULT, pBody, nLength, true, true);
    return 1;
}

int CServerNotifyHandler::OnNotify214103(const BYTE* pBody, DWORD nLength) {
    if (!Holds(nLength, 52)) return 0;  // kind at 16, sender at 20, message at 52
    SendBodyNotice(NM_LOTTERY_BROADCAST, pBody, nLength, true, true);
    return 1;
}

int CServerNotifyHandler::OnNotify214110(const BYTE* pBody, DWORD nLength) {
    // The result is the word at bytes 32 to 35, which makes 36 the smallest body that holds it.
    if (!Holds(nLength, 36)) return 0;  // reason at 8, result at 32
    SendBodyNotice(NM_TASK_REWARD_FAILED, pBody, nLength, true, true);
    return 1;
}
