// The framework's requests: each builds its body from the application's
// records, makes the request and turns the reply into application state or
// into a text for the caller to show. Reply words are read only where the
// reply holds them; a fixed-size answer keeps 0 where the reply is short.
#include <algorithm>
#include <cstring>

#include "net/ServerConnection.h"
#include "net/ServerLinkUtil.h"
#include "platform/base/Clock.h"
#include "util/YskUtil.h"

namespace {

// Body layouts, by byte offset.
constexpr DWORD kMachineIdMax = MACHINE_ID_SIZE - 1;
// Both maximums leave one byte of the field for the terminating zero, so a text of full length
// still ends inside its field.
constexpr DWORD kUserNameMax = USER_NAME_SIZE - 1;
// The four words that FillH4 supplies take 16 of these 32 bytes; SendH4 writes nothing behind
// them.
constexpr DWORD kH4BodySize = 32;

// The log-in record puts six words in front of the machine id (6 * 4 = 24). The match record has
// one word more there, which moves its id to byte 28.
constexpr DWORD kLoginMachineId = 24;
constexpr DWORD kMatchLoginMachineId = 28;
// Word 14 starts at byte 56, so the id may take at most 32 bytes from byte 24. A larger
// MACHINE_ID_SIZE would let the flag in word 14 overwrite the end of the id. The match layout
// keeps the same 32 bytes, from 28 to 60.
static_assert(kLoginMachineId + MACHINE_ID_SIZE <= 14 * 4, "log-in machine id ends before word 14");
static_assert(kMatchLoginMachineId + MACHINE_ID_SIZE <= 15 * 4, "match machine id ends before word 15");
static_assert(22 * 4 + 4 <= LOGIN_RECORD_SIZE && 17 * 4 + 4 <= MATCH_LOGIN_RECORD_SIZE, "log-in words fit");

constexpr DWORD kTransferMachineId = 48;
// The id must end before byte 80, where the seat's silver goes, and the direction in word 21 needs
// the body to hold at least 88 bytes.
static_assert(kTransferMachineId + MACHINE_ID_SIZE <= 20 * 4 && 21 * 4 + 4 <= SILVER_TRANSFER_BODY_SIZE,
              "transfer body layout");
constexpr DWORD kSafeBoxMachineId = 8;
static_assert(kSafeBoxMachineId + MACHINE_ID_SIZE <= SAFE_BOX_BODY_SIZE, "safe-box body layout");

constexpr DWORD kReward201303Size = 192;
constexpr DWORD kLeaveBodySize = 96;
constexpr DWORD kLeaveMachineId = 32;
constexpr DWORD kChatBodySize = 128;
constexpr DWORD kChatMachineId = 16;
constexpr DWORD kChatText = 48;
// The machine id has bytes 16 to 47 and the text starts at 48. With its terminating zero the text
// must fit into the remaining 80 bytes, so CHAT_TEXT_MAX can be 79 at most.
static_assert(kChatMachineId + MACHINE_ID_SIZE <= kChatText && kChatText + CHAT_TEXT_MAX + 1 <= kChatBodySize,
              "chat body layout");
constexpr DWORD kCallBodySize = 40;
constexpr DWORD kPulseBodySize = 16;
constexpr DWORD kNotifyFailedSize = 128;
constexpr DWORD kMatchWordsSize = 56;
constexpr DWORD kForceQuitSize = 84;
constexpr DWORD kForceQuitReason = 20;
// From byte 20 to the end of the body there are 64 bytes, which limits FORCE_QUIT_REASON_MAX to 63
// characters and the terminating zero.
static_assert(kForceQuitReason + FORCE_QUIT_REASON_MAX + 1 <= kForceQuitSize, "force-quit body layout");
constexpr DWORD kPrize214102Size = 428;
constexpr DWORD kPrizeName = 28;
constexpr DWORD kPrizeMachineId = 60;
constexpr DWORD kPrize214110Size = 380;
constexpr DWORD kWelfareConfigBodySize = 320;
constexpr DWORD kWelfareConfigValue = 20;
constexpr DWORD kWelfareClaimSize = 104;
constexpr DWORD kWelfareClaimExSize = 136;
constexpr DWORD kWelfareName = 16;
constexpr DWORD kWelfareValue = 52;
constexpr DWORD kWelfareMode = 56;
constexpr DWORD kWelfareMachineId = 72;
// The name starts right behind the four common words and has 36 bytes before the value at byte 52.
// A longer name field would be overwritten by the value, which WelfareClaim puts in after it.
static_assert(kWelfareName + USER_NAME_SIZE <= kWelfareValue, "welfare name ends before the value");

// The random-seat re-enter reply: entries of the other seats from byte 60.
constexpr DWORD kOtherSeatsAt = 60;

// The silver offers read words 2 and 3.
constexpr DWORD kSilverOfferMin = 16;

// Texts shared by the safe-box and the general result texts.
const char* SharedResultText(DWORD dwResult) {
    // Returns nullptr for a code without a shared text, and the two callers treat that
    // differently: SafeBoxResultText falls back to a general failure text, while ResultText leaves
    // the caller's string as it was.
    switch (dwResult) {
        case 60017:
            return "该功能暂不支持。";
        case 60019:
            return "非常抱歉，系统正在维护中，请稍候再操作。";
        case 60027:
            return "请求失败，请您重新登录大厅进行身份验证。";
        case 60038:
            return "密码位数不正确。";
        case 60039:
            return "请先登录游戏大厅。";
        case 60040:
            return "对不起，此房间已关闭，请到别的房间。";
        case 60050:
            return "该房间暂时关闭，请换一个房间。";
        case 60078:
            return "房间未开放。";
        case 60087:
            return "服务器繁忙！";
        case 60101:
            return "帐户已被禁用，请与管理员联系。";
        default:
            return nullptr;
    }
}

// The first nWords words of the reply; bytes the reply lacks read 0.
void TakeAnswer(const std::vector<BYTE>& reply, DWORD* pdwAnswer, DWORD nWords) {
    // The words are read from a zero-filled copy, so a reply may end anywhere, even inside a word.
    // With nWords = 3 and a reply of 6 bytes, word 0 is whole, word 1 is made of two received
    // bytes and two zero bytes, and word 2 is 0. A reply longer than the answer is cut.
    std::vector<BYTE> bytes(4 * static_cast<size_t>(nWords), 0);
    const size_t n = std::min(reply.size(), bytes.size());
    // An empty vector may return a null data pointer, which must not go to memcpy even with length
    // 0.
    if (n > 0) std::memcpy(bytes.data(), reply.data(), n);
    for (DWORD i = 0; i < nWords; ++i) pdwAnswer[i] = MJ_ReadU32(bytes.data() + 4 * static_cast<size_t>(i));
}

// A difference of two server words as the texts print it.
long long Difference(DWORD dwA, DWORD dwB) {
    // Each word is taken as a signed 32-bit value and widened before the subtraction, so the
    // result cannot overflow: 2147483647 less the word 0xFFFFFFFF (-1) gives 2147483648, which an
    // int could not hold.
    return static_cast<long long>(static_cast<int>(dwA)) - static_cast<long long>(static_cast<int>(dwB));
}

}  // namespace

// ---------------------------------------------------------------- records

void CServerConnection::FillH4(DWORD adwH4[4]) {
    // The application pointer is used without a check, so a caller must have made sure that
    // GetApp() is not null. The order user, room, table, seat is what the bodies built from these
    // words carry in bytes 0 to 15.
    IServerLinkApp* pApp = GetApp();
    adwH4[0] = pApp->GetMyUserId();
    adwH4[1] = pApp->GetRoomId();
    adwH4[2] = static_cast<DWORD>(pApp->GetTableNo());
    adwH4[3] = static_cast<DWORD>(pApp->GetMySeat());
}

// The entry is cleared before anything can fail, so without an application the caller holds zeros
// and not stack contents. The array reference makes the compiler check the buffer size.
BOOL CServerConnection::FillOwnEntry(BYTE (&entry)[PLAYER_ENTRY_SIZE]) {
    std::memset(entry, 0, sizeof(entry));
    IServerLinkApp* pApp = GetApp();
    return pApp != nullptr && pApp->PlayerRecordToEntry(pApp->GetMyUserId(), entry) ? TRUE : FALSE;
}

// Fails without an application or without a record for the own user, and then leaves the record
// all 0. On success the words are laid out in a request body first and copied over in one piece,
// so a caller does not see a half-filled record.
BOOL CServerConnection::FillLoginRecord(BYTE (&record)[LOGIN_RECORD_SIZE]) {
    std::memset(record, 0, sizeof(record));
    IServerLinkApp* pApp = GetApp();
    DWORD dwWord0 = 0;
    DWORD dwWord1 = 0;
    if (pApp == nullptr || !pApp->FindUserRecord(pApp->GetMyUserId(), &dwWord0, &dwWord1)) {
        return FALSE;
    }
    CRequestBody body(LOGIN_RECORD_SIZE);
    body.PutWord(0, dwWord0);
    body.PutWord(4, dwWord1);
    body.PutWord(8, pApp->GetGameId());
    body.PutWord(12, pApp->GetRoomId());
    body.PutInt(16, pApp->GetTableNo());
    body.PutInt(20, pApp->GetMySeat());
    body.PutText(kLoginMachineId, pApp->GetHallUniqueID(), kMachineIdMax);
    // The fixed word numbers leave gaps on purpose of the layout: word 14 is byte 56, word 18 byte
    // 72 and word 22 byte 88. The last one ends at byte 92, which LOGIN_RECORD_SIZE must cover.
    body.PutWord(14 * 4, pApp->IsLookOn() ? 1 : 0);
    body.PutWord(18 * 4, pApp->GetLoginExtra());
    body.PutWord(22 * 4, pApp->GetRoomField76());
    std::memcpy(record, body.Data(), sizeof(record));
    return TRUE;
}

// Close to the log-in record but not interchangeable with it: the match header word sits at byte
// 12, so room, table, seat and machine id each lie 4 bytes further on, and the words behind the id
// are numbered 15 to 17.
BOOL CServerConnection::FillMatchLoginRecord(BYTE (&record)[MATCH_LOGIN_RECORD_SIZE]) {
    std::memset(record, 0, sizeof(record));
    IServerLinkApp* pApp = GetApp();
    DWORD dwWord0 = 0;
    DWORD dwWord1 = 0;
    if (pApp == nullptr || !pApp->FindUserRecord(pApp->GetMyUserId(), &dwWord0, &dwWord1)) {
        return FALSE;
    }
    CRequestBody body(MATCH_LOGIN_RECORD_SIZE);
    body.PutWord(0, dwWord0);
    body.PutWord(4, dwWord1);
    body.PutWord(8, pApp->GetGameId());
    body.PutWord(12, pApp->GetMatchHeaderWord1());
    body.PutWord(16, pApp->GetRoomId());
    body.PutInt(20, pApp->GetTableNo());
    body.PutInt(24, pApp->GetMySeat());
    body.PutText(kMatchLoginMachineId, pApp->GetHallUniqueID(), kMachineIdMax);
    body.PutWord(15 * 4, pApp->IsLookOn() ? 1 : 0);
    body.PutWord(16 * 4, pApp->GetRoomField74());
    body.PutWord(17 * 4, pApp->GetRoomField76());
    std::memcpy(record, body.Data(), sizeof(record));
    return TRUE;
}

// ---------------------------------------------------------------- application blocks

void CServerConnection::CopyIntoBlock(BYTE* pBlock, DWORD nBlock, const BYTE* pBytes, DWORD nLength) {
    // Expects pBytes to be valid for nLength bytes; the callers check that before they come here.
    // With a block of 100 bytes and a reply of 60, bytes 0 to 59 are copied and 60 to 99 cleared,
    // so nothing of an earlier, longer record survives.
    if (pBlock == nullptr || nBlock == 0) {
        return;
    }
    // The block is one record: a short reply leaves 0 behind it, a long one is cut.
    const DWORD n = std::min(nBlock, nLength);
    std::memcpy(pBlock, pBytes, n);
    std::memset(pBlock + n, 0, nBlock - n);
}

// Fills the game block. An empty reply returns early and leaves the block with its old contents,
// it does not clear it; EnterGame relies on this check when it passes a null pointer with length
// 0.
void CServerConnection::CopyToAppBuffer(const BYTE* pBytes, LONG nLength) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr || pBytes == nullptr || nLength <= 0) {
        return;
    }
    DWORD nBlock = 0;
    BYTE* pBlock = pApp->GetGameBlock(&nBlock);
    CopyIntoBlock(pBlock, nBlock, pBytes, static_cast<DWORD>(nLength));
}

// Fills the table block from a reply that has two forms. In a random-seat room a player gets seat
// entries in front of the table data, and these must be skipped; a looker-on, or a player in
// another room, gets the table data from byte 0.
void CServerConnection::CopyToAppBuffer2(const BYTE* pBytes, LONG nLength) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr || pBytes == nullptr || nLength <= 0) {
        return;
    }
    DWORD nOffset = 0;
    if (pApp->IsRandomSeatRoom() && !pApp->IsLookOn()) {
        // The other seats' entries come first; the table data follows them.
        const DWORD nReply = static_cast<DWORD>(nLength);
        // Word 2 holds the number of entries, 136 bytes each: 3 entries put the table data at 60 +
        // 408 = 468. The product is formed in 64 bits because a large count would wrap in 32:
        // 536870912 * 136 would become 0 and pass the check below. A reply too short to hold word
        // 2 gets the largest value and is dropped by the same check.
        const unsigned long long nAt = nReply >= 12 ? kOtherSeatsAt + 136ull * MJ_ReadU32(pBytes + 8) : ~0ull;
        if (nAt > nReply) {
            WriteLog("enter reply dropped! seat entries run past the reply, len = %lu",
                     static_cast<unsigned long>(nReply));
            return;
        }
        // Runs only after the check above has shown that the counted entries lie inside the reply.
        // The whole reply is handed over, so the entries are still found from byte 60.
        pApp->ApplyOtherSeats(pBytes, nReply);
        nOffset = static_cast<DWORD>(nAt);
        // The reply may end exactly behind the entries. Then there is no table data and the table
        // block keeps its contents instead of being cleared.
        if (nOffset == nReply) {
            return;
        }
    }
    DWORD nBlock = 0;
    BYTE* pBlock = pApp->GetTableBlock(&nBlock);
    // The offset is smaller than the length here, so the subtraction cannot wrap and at least one
    // byte is left to copy.
    CopyIntoBlock(pBlock, nBlock, pBytes + nOffset, static_cast<DWORD>(nLength) - nOffset);
}

// Writes the same table block as CopyToAppBuffer2, but for replies that hold table data from the
// first byte in any room: the answer to 201140 and enter result 210220.
void CServerConnection::CopyToAppBuffer3(const BYTE* pBytes, LONG nLength) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr || pBytes == nullptr || nLength <= 0) {
        return;
    }
    DWORD nBlock = 0;
    BYTE* pBlock = pApp->GetTableBlock(&nBlock);
    CopyIntoBlock(pBlock, nBlock, pBytes, static_cast<DWORD>(nLength));
}

// ---------------------------------------------------------------- helpers

BOOL CServerConnection::SendH4(CString& strError, DWORD dwCode, BOOL bWait, DWORD* pdwResult,
                               std::vector<BYTE>* pReply) {
    // Shared by the requests whose body is just the four common words. pdwResult and pReply are
    // passed on as given; callers that do not wait for an answer pass null for both. The
    // application must exist, as FillH4 uses it unchecked.
    DWORD adwH4[4];
    FillH4(adwH4);
    CRequestBody body(kH4BodySize);
    for (DWORD i = 0; i < 4; ++i) body.PutWord(4 * i, adwH4[i]);
    return Request(strError, dwCode, body.Size(), body.Data(), pdwResult, pReply, bWait);
}

// Returns TRUE only for RC_SUCCESS. When the silver is outside the room's limits the application
// is given the offer to show, and the caller still gets FALSE, so FALSE does not mean that nothing
// has happened.
BOOL CServerConnection::SilverOfferRequest(CString& strError, DWORD dwCode) {
    IServerLinkApp* pApp = GetApp();
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    if (!SendH4(strError, dwCode, TRUE, &dwResult, &reply)) {
        return FALSE;
    }
    if (dwResult == 210541 || dwResult == 210542) {
        DWORD adwH4[4];
        // SendH4 keeps its words to itself, so they are read from the application again, now with
        // the values that hold after the reply.
        FillH4(adwH4);
        // The offers read words 2 and 3: a short reply reads 0 there.
        if (reply.size() < kSilverOfferMin) reply.resize(kSilverOfferMin, 0);
        const DWORD nReply = static_cast<DWORD>(reply.size());
        if (dwResult == 210541) {
            pApp->OnSilverBelowMinimum(reply.data(), nReply, adwH4);
        } else {
            pApp->OnSilverAboveMaximum(reply.data(), nReply, adwH4);
        }
        return FALSE;
    }
    if (dwResult == RC_SUCCESS) {
        pApp->StopIdleKickTimer();
        return TRUE;
    }
    return FALSE;
}

// pBody is a plain pointer and must have room for SILVER_TRANSFER_BODY_SIZE bytes. Both transfer
// directions share this layout: TransferSilverOut passes direction 1 with a second value of 0,
// TransferSilverIn passes direction 2 with both values.
void CServerConnection::FillTransferBody(BYTE* pBody, int nValue1, int nValue2, DWORD dwDirection) {
    IServerLinkApp* pApp = GetApp();
    CRequestBody body(SILVER_TRANSFER_BODY_SIZE);
    body.PutWord(0, pApp->GetMyUserId());
    body.PutWord(4, pApp->GetGameId());
    body.PutWord(8, pApp->GetRoomId());
    body.PutInt(12, pApp->GetTableNo());
    body.PutInt(16, pApp->GetMySeat());
    body.PutInt(20, nValue1);
    body.PutInt(24, nValue2);
    body.PutText(kTransferMachineId, pApp->GetHallUniqueID(), kMachineIdMax);
    // Word 20 is the silver at the player's own seat as the application knows it at the moment of
    // sending.
    body.PutWord(20 * 4, pApp->GetSeatSilver(pApp->GetMySeat()));
    body.PutWord(21 * 4, dwDirection);
    std::memcpy(pBody, body.Data(), body.Size());
}

// Asks with user, game and machine id and copies the reply into pdwAnswer, which must have room
// for nAnswerWords words. On failure pdwAnswer is not written, *pnReceived is 0 and strError holds
// a text either from the request or from the result code.
BOOL CServerConnection::SafeBoxQuery(CString& strError, DWORD dwCode, DWORD* pdwAnswer, DWORD nAnswerWords,
                                     DWORD* pdwResult, DWORD* pnReceived) {
    if (pnReceived != nullptr) *pnReceived = 0;
    IServerLinkApp* pApp = GetApp();
    CRequestBody body(SAFE_BOX_BODY_SIZE);
    body.PutWord(0, pApp->GetMyUserId());
    body.PutWord(4, pApp->GetGameId());
    body.PutText(kSafeBoxMachineId, pApp->GetHallUniqueID(), kMachineIdMax);
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    const BOOL bAnswered = Request(strError, dwCode, body.Size(), body.Data(), &dwResult, &reply, TRUE);
    // Handed out before the check below, so the caller gets the result code even when the request
    // itself failed.
    if (pdwResult != nullptr) *pdwResult = dwResult;
    if (!bAnswered) {
        return FALSE;  // the link's or the server's own text
    }
    // Success without any reply bytes is treated as a failure, since there would be no answer to
    // hand out.
    if (dwResult == RC_SUCCESS && !reply.empty()) {
        TakeAnswer(reply, pdwAnswer, nAnswerWords);
        // TakeAnswer pads a short reply with 0, so the real length is the caller's means to tell a
        // word sent as 0 from one that did not arrive.
        if (pnReceived != nullptr) *pnReceived = static_cast<DWORD>(reply.size());
        return TRUE;
    }
    SafeBoxResultText(strError, dwResult);
    return FALSE;
}

// The text is limited to CHAT_TEXT_MAX characters by PutText, which keeps it inside the body. The
// request does not wait, so the caller learns no result code.
BOOL CServerConnection::SendChatBody(CString& strError, DWORD dwCode, const char* pszText) {
    DWORD adwH4[4];
    FillH4(adwH4);
    CRequestBody body(kChatBodySize);
    for (DWORD i = 0; i < 4; ++i) body.PutWord(4 * i, adwH4[i]);
    body.PutText(kChatMachineId, GetApp()->GetHallUniqueID(), kMachineIdMax);
    body.PutText(kChatText, pszText, CHAT_TEXT_MAX);
    return Request(strError, dwCode, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

// The layouts differ only in size and offsets, which the caller supplies; they must lie behind
// byte 15, where the four common words end, and leave room for the whole field.
BOOL CServerConnection::SendUserNameBody(CString& strError, DWORD dwCode, DWORD nSize, DWORD nNameAt,
                                         DWORD nMachineIdAt) {
    IServerLinkApp* pApp = GetApp();
    DWORD adwH4[4];
    FillH4(adwH4);
    CRequestBody body(nSize);
    for (DWORD i = 0; i < 4; ++i) body.PutWord(4 * i, adwH4[i]);
    body.PutText(nNameAt, pApp->GetUserName(pApp->GetMyUserId()), kUserNameMax);
    // Offset 0 stands for a body without a machine id. It is free for this use because byte 0
    // belongs to the first common word.
    if (nMachineIdAt != 0) body.PutText(nMachineIdAt, pApp->GetHallUniqueID(), kMachineIdMax);
    return Request(strError, dwCode, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

// ---------------------------------------------------------------- requests

BOOL CServerConnection::Request201130(CString& strError) {
    if (GetApp() == nullptr) return FALSE;
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    if (!SendH4(strError, 201130, TRUE, &dwResult, &reply)) {
        return FALSE;
    }
    // The options are taken over whatever the result code is, as long as the reply holds a whole
    // word. A shorter reply leaves the present options alone.
    if (reply.size() >= 4) {
        GetApp()->SetRoomOptions(ReplyWord(reply, 0));
    }
    // This request reports success with 210030 and not with RC_SUCCESS.
    return dwResult == 210030 ? TRUE : FALSE;
}

BOOL CServerConnection::Request201140(CString& strError) {
    if (GetApp() == nullptr) return FALSE;
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    // The three tests share one exit, so the table block is touched only by a successful reply
    // that has contents.
    if (!SendH4(strError, 201140, TRUE, &dwResult, &reply) || dwResult != RC_SUCCESS || reply.empty()) {
        return FALSE;
    }
    CopyToAppBuffer3(reply.data(), static_cast<LONG>(reply.size()));
    return TRUE;
}

// TRUE means that the application has been told the outcome, not that the player is in the match:
// the refusals, such as a late arrival or a match that has ended, return TRUE as well. An unknown
// result returns FALSE without setting a text here.
BOOL CServerConnection::EnterMatch(CString& strError) {
    IServerLinkApp* pApp = GetApp();
    BYTE record[MATCH_LOGIN_RECORD_SIZE];
    if (!FillMatchLoginRecord(record)) {
        strError = "对象不存在。";
        return FALSE;
    }
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    if (!Request(strError, GR_ENTER_MATCH, sizeof(record), record, &dwResult, &reply, TRUE)) {
        // A server that answered with its own text did answer.
        if (dwResult != RC_SERVER_TEXT) strError = "服务器未回应登入请求!";
        return FALSE;
    }
    // An empty reply reaches the handlers as a null pointer with length 0, so they must look at
    // the length before they read.
    const BYTE* p = reply.empty() ? nullptr : reply.data();
    const DWORD n = static_cast<DWORD>(reply.size());
    switch (dwResult) {
        case 210500:
            pApp->OnMatchEntered(p, n);
            return TRUE;
        case 210521:
            pApp->OnMatchNotSignedUp(p, n);
            return TRUE;
        case 210531:
            pApp->OnMatchWashedOut(p, n);
            return TRUE;
        case 210533:
            pApp->OnMatchStarted(p, n);
            return TRUE;
        case 210534:
            pApp->OnMatchEnded(p, n);
            return TRUE;
        case 210536:
            pApp->OnMatchSystemCancelled(p, n);
            return TRUE;
        case 210537:
            pApp->OnMatchSelfCancelled(p, n);
            return TRUE;
        case 210538:
            pApp->OnMatchWaitSignUpCheck(p, n);
            return TRUE;
        case 210539:
            pApp->OnMatchSystemRejected(p, n);
            return TRUE;
        case 210540:
            pApp->OnMatchLate(p, n);
            return TRUE;
        case 210530:
            pApp->ShowFinalText(ServerText(p, n));
            return TRUE;
        default:
            return FALSE;
    }
}

// Sends the log-in record, in some rooms with the player's own entry behind it, and turns the
// reply into playing state and block contents. Each of the three enter results names a different
// layout, so the copy routine must match the result code.
BOOL CServerConnection::EnterGame(CString& strError) {
    IServerLinkApp* pApp = GetApp();
    BYTE body[LOGIN_RECORD_SIZE + PLAYER_ENTRY_SIZE];
    BYTE record[LOGIN_RECORD_SIZE];
    BYTE entry[PLAYER_ENTRY_SIZE];
    // The entry is required even where it is not sent, so a missing player record stops the entry
    // in every kind of room.
    if (!FillLoginRecord(record) || !FillOwnEntry(entry)) {
        strError = "对象不存在。";
        return FALSE;
    }
    std::memcpy(body, record, sizeof(record));
    std::memcpy(body + sizeof(record), entry, sizeof(entry));
    // The entry lies directly behind the record, so leaving it out only takes a shorter length;
    // the buffer is the same.
    const DWORD nBody = pApp->HasRoomType40() ? sizeof(body) : sizeof(record);
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    if (!Request(strError, GR_ENTER_GAME, nBody, body, &dwResult, &reply, TRUE)) {
        if (dwResult != RC_SERVER_TEXT) strError = "服务器未回应登入请求!";
        return FALSE;
    }
    const BYTE* p = reply.empty() ? nullptr : reply.data();
    const LONG n = static_cast<LONG>(reply.size());
    switch (dwResult) {
        // The three enter results keep one order: set the playing state, fill the block, then
        // notify. The handler gets no data as an argument, so state and block have to be in place
        // before it is called.
        case 210200:
            pApp->SetPlaying(FALSE);
            CopyToAppBuffer(p, n);
            pApp->OnEnterReply200();
            return TRUE;
        case 210210:
            // This result means play for a seated player, but a looker-on at the same table must
            // not count as playing.
            pApp->SetPlaying(pApp->IsLookOn() ? FALSE : TRUE);
            CopyToAppBuffer2(p, n);
            pApp->OnEnterReply210();
            return TRUE;
        case 210220:
            pApp->SetPlaying(FALSE);
            CopyToAppBuffer3(p, n);
            pApp->OnEnterReply220();
            return TRUE;
        case 210087:
            strError = "进入游戏失败，请等待本局结果提交。";
            return FALSE;
        default:
            ErrorText(strError, dwResult);
            return FALSE;
    }
}

BOOL CServerConnection::Request201165(CString& strError) {
    if (GetApp() == nullptr) return FALSE;
    return SilverOfferRequest(strError, 201165);
}

// A negative amount is refused before anything is sent, and strError stays as it was; 0 is let
// through. Results with a text special to this request are handled here, the rest go to
// ResultText.
BOOL CServerConnection::Request201303(CString& strError, int nAmount) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr || nAmount < 0) {
        return FALSE;
    }
    CRequestBody body(kReward201303Size);
    body.PutWord(0, pApp->GetMyUserId());
    body.PutWord(4, pApp->GetGameId());
    body.PutWord(8, pApp->GetRoomId());
    body.PutInt(12, pApp->GetTableNo());
    body.PutInt(16, pApp->GetMySeat());
    body.PutInt(20, nAmount);
    body.PutText(24, pApp->GetHallUniqueID(), kMachineIdMax);
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    if (!Request(strError, 201303, body.Size(), body.Data(), &dwResult, &reply, TRUE)) {
        return FALSE;
    }
    switch (dwResult) {
        case RC_SUCCESS:
            return TRUE;
        case 10100:
            strError = "请求处理失败。";
            break;
        // Word 0 of the reply carries the room's upper limit for the text.
        case 229604:
            strError.Format("高于房间最高银子限制【%d两】。", static_cast<int>(ReplyWord(reply, 0)));
            break;
        case 60042:
            strError.Format("系统禁止在【%s】里存放银子。", pApp->GetGameName().GetString());
            break;
        default:
            ResultText(strError, dwResult);
            break;
    }
    return FALSE;
}

BOOL CServerConnection::SendStart(CString& strError) {
    if (GetApp() == nullptr) return FALSE;
    return SendH4(strError, GR_START, FALSE, nullptr, nullptr);
}

BOOL CServerConnection::SendTableRequest(CString& strError) {
    if (GetApp() == nullptr) return FALSE;
    return SendH4(strError, GR_TABLE_REQUEST, FALSE, nullptr, nullptr);
}

// Words 0 to 3 describe the user who leaves, words 5 to 7 the player who reports it. The table
// number is the player's own in both places. The body equals that of LeaveGame, but this request
// does not wait for an answer.
BOOL CServerConnection::ReportHallLeave(CString& strError, DWORD dwUserId, DWORD dwValue) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr) return FALSE;
    CRequestBody body(kLeaveBodySize);
    body.PutWord(0, dwUserId);
    body.PutWord(4, pApp->GetRoomId());
    // 1 when the report is about somebody else, 0 when the player leaves.
    body.PutInt(8, pApp->GetTableNo());
    body.PutWord(12, dwValue);
    body.PutWord(16, dwUserId != pApp->GetMyUserId() ? 1 : 0);
    body.PutInt(20, pApp->GetTableNo());
    body.PutInt(24, pApp->GetMySeat());
    body.PutWord(28, pApp->GetMyUserId());
    body.PutText(kLeaveMachineId, pApp->GetHallUniqueID(), kMachineIdMax);
    return Request(strError, GR_HALL_LEAVE, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

// The return value reads the other way round from most requests here: TRUE means that the server
// answered with one of the three results that hold the player back, and strError has the reason to
// show. FALSE covers every other result as well as a failed request.
BOOL CServerConnection::LeaveGame(CString& strError, DWORD dwUserId, DWORD dwValue) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr) return FALSE;
    CRequestBody body(kLeaveBodySize);
    body.PutWord(0, dwUserId);
    body.PutWord(4, pApp->GetRoomId());
    body.PutInt(8, pApp->GetTableNo());
    body.PutWord(12, dwValue);
    body.PutWord(16, dwUserId != pApp->GetMyUserId() ? 1 : 0);
    body.PutInt(20, pApp->GetTableNo());
    body.PutInt(24, pApp->GetMySeat());
    body.PutWord(28, pApp->GetMyUserId());
    body.PutText(kLeaveMachineId, pApp->GetHallUniqueID(), kMachineIdMax);
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    if (!Request(strError, GR_LEAVE_GAME, body.Size(), body.Data(), &dwResult, &reply, TRUE)) {
        return FALSE;
    }
    switch (dwResult) {
        case 210086:
            strError =
                "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)";
            return TRUE;
        // Word 0 of the reply is the number of seconds still to wait.
        case 210085:
            strError.Format("系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。",
                            static_cast<int>(ReplyWord(reply, 0)));
            return TRUE;
        case 210087:
            strError = "离开游戏失败，请等待本局结果提交。";
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL CServerConnection::Request201210(CString& strError, const char* pszText) {
    if (GetApp() == nullptr) return FALSE;
    return SendChatBody(strError, 201210, pszText);
}

BOOL CServerConnection::SendChat(CString& strError, const char* pszText) {
    if (GetApp() == nullptr) return FALSE;
    return SendChatBody(strError, GR_CHAT, pszText);
}

// The common words name the caller; words 4 and 5 add the called user and the seat the application
// has for that user.
BOOL CServerConnection::CallPlayer(CString& strError, DWORD dwUserId) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr) return FALSE;
    DWORD adwH4[4];
    FillH4(adwH4);
    CRequestBody body(kCallBodySize);
    for (DWORD i = 0; i < 4; ++i) body.PutWord(4 * i, adwH4[i]);
    body.PutWord(16, dwUserId);
    body.PutInt(20, pApp->GetUserSeat(dwUserId));
    return Request(strError, GR_CALL_PLAYER, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

BOOL CServerConnection::Request201180(CString& strError, DWORD dwValue) {
    if (GetApp() == nullptr) return FALSE;
    DWORD adwH4[4];
    FillH4(adwH4);
    CRequestBody body(36);
    for (DWORD i = 0; i < 4; ++i) body.PutWord(4 * i, adwH4[i]);
    body.PutWord(16, dwValue);
    return Request(strError, 201180, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

// Reports how long requests have taken since the last pulse. For 10 requests with 2500 ms in total
// the average is 250; average and largest time are each cut at PULSE_CAP_MS. Without any request
// both are sent as 0, which also avoids a division by zero.
BOOL CServerConnection::SendPulse(CString& strError) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr) return FALSE;
    DWORD dwAverage = 0;
    DWORD dwLargest = 0;
    if (m_dwRequestCount > 0) {
        dwAverage = std::min(m_dwTotalMs / m_dwRequestCount, PULSE_CAP_MS);
        dwLargest = std::min(m_dwLargestMs, PULSE_CAP_MS);
    }
    // The counters restart before the pulse is sent, so a time added while it is being sent counts
    // for the next pulse. Clearing them afterwards would lose it.
    m_dwTotalMs = 0;
    m_dwRequestCount = 0;
    m_dwLargestMs = 0;
    CRequestBody body(kPulseBodySize);
    body.PutWord(0, pApp->GetMyUserId());
    body.PutWord(4, dwAverage);
    body.PutWord(8, dwLargest);
    return Request(strError, GR_PULSE, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

BOOL CServerConnection::Request201221(CString& strError) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr) return FALSE;
    CRequestBody body(32);
    body.PutWord(0, pApp->GetMyUserId());
    body.PutWord(4, pApp->GetMatchHeaderWord1());
    body.PutWord(8, pApp->GetRoomId());
    body.PutWord(12, pApp->GetRoomField76());
    return Request(strError, 201221, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

// The bytes of the notice are not used, hence the unnamed parameter: the report carries its code
// and length only, along with the player's place and the current tick count. Byte 24 is not
// written.
BOOL CServerConnection::ReportNotifyFailure(CString& strError, DWORD dwCode, const BYTE*, DWORD nLength) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr) return FALSE;
    // Starts as 0, so the report holds defined words even if the application has no notice to fill
    // in.
    DWORD adwLast[NOTIFY_RECORD_WORDS] = {};
    pApp->GetLastNotify(adwLast);
    CRequestBody body(kNotifyFailedSize);
    body.PutWord(0, pApp->GetMyUserId());
    body.PutWord(4, pApp->GetRoomId());
    body.PutInt(8, pApp->GetTableNo());
    body.PutInt(12, pApp->GetMySeat());
    body.PutWord(16, pApp->IsLookOn() ? 1 : 0);
    body.PutWord(20, dwCode);
    body.PutWord(28, nLength);
    body.PutWord(32, GetTickCount());
    // The words start at byte 36, and the body of 128 bytes has room for 23 of them.
    // NOTIFY_RECORD_WORDS must not grow beyond that without a larger kNotifyFailedSize.
    for (DWORD i = 0; i < NOTIFY_RECORD_WORDS; ++i) body.PutWord(36 + 4 * i, adwLast[i]);
    return Request(strError, GR_NOTIFY_FAILED, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

BOOL CServerConnection::Request201230(CString& strError, DWORD dwValue) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr) return FALSE;
    CRequestBody body(32);
    // The room comes first and the user second here, the reverse of the other bodies, so the
    // common helpers do not fit.
    body.PutWord(0, pApp->GetRoomId());
    body.PutWord(4, pApp->GetMyUserId());
    body.PutWord(8, dwValue);
    return Request(strError, 201230, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

BOOL CServerConnection::Request201231(CString& strError) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr) return FALSE;
    // Only the first three words of the 56 bytes are written. Request201232 sends the same body
    // under its own code, so a change of the layout concerns both.
    CRequestBody body(kMatchWordsSize);
    body.PutWord(0, pApp->GetMyUserId());
    body.PutWord(4, pApp->GetGameId());
    body.PutWord(8, pApp->GetRoomId());
    return Request(strError, 201231, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

BOOL CServerConnection::Request201232(CString& strError) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr) return FALSE;
    CRequestBody body(kMatchWordsSize);
    body.PutWord(0, pApp->GetMyUserId());
    body.PutWord(4, pApp->GetGameId());
    body.PutWord(8, pApp->GetRoomId());
    return Request(strError, 201232, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

// Sends the common words and the reason without waiting. PutText limits the reason to
// FORCE_QUIT_REASON_MAX characters, the length the layout check above is made for.
BOOL CServerConnection::Request201212(CString& strError, const char* pszReason) {
    if (GetApp() == nullptr) return FALSE;
    DWORD adwH4[4];
    FillH4(adwH4);
    CRequestBody body(kForceQuitSize);
    for (DWORD i = 0; i < 4; ++i) body.PutWord(4 * i, adwH4[i]);
    // Word 4 stays 0: the reason is read from byte 20.
    body.PutText(kForceQuitReason, pszReason, FORCE_QUIT_REASON_MAX);
    return Request(strError, 201212, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

BOOL CServerConnection::Request201213(CString& strError, DWORD dwValue1, DWORD dwValue2) {
    if (GetApp() == nullptr) return FALSE;
    DWORD adwH4[4];
    FillH4(adwH4);
    CRequestBody body(40);
    for (DWORD i = 0; i < 4; ++i) body.PutWord(4 * i, adwH4[i]);
    body.PutWord(16, dwValue1);
    body.PutWord(20, dwValue2);
    return Request(strError, 201213, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

// Uses the layout of Request201213, two values in words 4 and 5, under a different request code.
BOOL CServerConnection::AnswerViewHand(CString& strError, DWORD dwValue1, DWORD dwValue2) {
    if (GetApp() == nullptr) return FALSE;
    DWORD adwH4[4];
    FillH4(adwH4);
    CRequestBody body(40);
    for (DWORD i = 0; i < 4; ++i) body.PutWord(4 * i, adwH4[i]);
    body.PutWord(16, dwValue1);
    body.PutWord(20, dwValue2);
    return Request(strError, GR_ANSWER_VIEW_HAND, body.Size(), body.Data(), nullptr, nullptr, FALSE);
}

BOOL CServerConnection::Request214102(CString& strError) {
    if (GetApp() == nullptr) return FALSE;
    return SendUserNameBody(strError, 214102, kPrize214102Size, kPrizeName, kPrizeMachineId);
}

BOOL CServerConnection::Request214104(CString& strError) {
    if (GetApp() == nullptr) return FALSE;
    return SendUserNameBody(strError, 214104, kPrize214102Size, kPrizeName, kPrizeMachineId);
}

BOOL CServerConnection::Request214110(CString& strError) {
    if (GetApp() == nullptr) return FALSE;
    // In this smaller body the name follows directly behind the common words, and the final 0
    // means that no machine id is sent.
    return SendUserNameBody(strError, 214110, kPrize214110Size, 16, 0);
}

// A looker-on has no seat to change and is refused before anything is sent, without a text.
BOOL CServerConnection::ChangeTable(CString& strError) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr || pApp->IsLookOn()) {
        return FALSE;
    }
    DWORD dwResult = 0;
    if (!SendH4(strError, GR_CHANGE_TABLE, TRUE, &dwResult, nullptr)) {
        return FALSE;
    }
    if (dwResult == RC_SUCCESS) {
        return TRUE;
    }
    // Only this refusal gets a text, both in strError and as a marked-up line in the chat. Other
    // results return FALSE and leave strError as the request left it.
    if (dwResult == 210550) {
        strError = "您的换桌操作过于频繁，请稍等片刻!";
        pApp->AddChatSystemText(" <z=kr系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n");
    }
    return FALSE;
}

BOOL CServerConnection::Request201302(CString& strError) {
    IServerLinkApp* pApp = GetApp();
    // Both room types must be set and the player must be seated; otherwise nothing is sent and
    // FALSE comes back without a text.
    if (pApp == nullptr || pApp->IsLookOn() || !pApp->HasRoomType2() || !pApp->HasRoomType80()) {
        return FALSE;
    }
    return SilverOfferRequest(strError, 201302);
}

BOOL CServerConnection::OpenSafeBox(CString& strError, DWORD (&adwAnswer)[SAFE_BOX_ANSWER_SIZE / 4],
                                    DWORD* pnReceived) {
    // Cleared ahead of the early return, so a refused call does not leave an old length with the
    // caller.
    if (pnReceived != nullptr) *pnReceived = 0;
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr || pApp->IsLookOn()) {
        return FALSE;
    }
    strError.Empty();
    return SafeBoxQuery(strError, GR_OPEN_SAFE_BOX, adwAnswer, SAFE_BOX_ANSWER_SIZE / 4, nullptr, pnReceived);
}

// pnAmount goes both ways: it holds the wanted amount, and for result 60092 it comes back as the
// amount that may be moved. The transfer has still failed then, and the caller has to ask again.
// If the call is refused before sending, neither *pnAmount nor *pdwResult is written.
BOOL CServerConnection::TransferSilverOut(CString& strError, int* pnAmount, DWORD* pdwResult) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr || pnAmount == nullptr || !pApp->CanMoveSilver()) {
        return FALSE;
    }
    BYTE body[SILVER_TRANSFER_BODY_SIZE];
    FillTransferBody(body, *pnAmount, 0, 1);
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    const BOOL bAnswered =
        Request(strError, GR_TRANSFER_SILVER_OUT, sizeof(body), body, &dwResult, &reply, TRUE);
    if (pdwResult != nullptr) *pdwResult = dwResult;
    if (!bAnswered) {
        return FALSE;
    }
    // Read once for the texts that print a limit, a number of rounds or a number of minutes; which
    // of these it is depends on the result code.
    const int nWord0 = static_cast<int>(ReplyWord(reply, 0));
    switch (dwResult) {
        case RC_SUCCESS:
            return TRUE;
        case 60042:
            strError.Format("系统禁止在【%s】里存放银子。", pApp->GetGameName().GetString());
            break;
        case 60005:
            strError = "您的划帐数额超过现在拥有的金额。";
            break;
        case 229601:
            strError = "正在玩的游戏不能划帐。";
            break;
        case 229600:
            strError = "已经准备的游戏不能划帐。";
            break;
        case 229603:
            strError.Format("低于房间最低银子限制【%d两】。", nWord0);
            break;
        case 60070:
            strError.Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 局才能转出。",
                            nWord0);
            break;
        case 60071:
            strError.Format("很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 分钟才能转出。",
                            nWord0);
            break;
        case 60092: {
            // What may leave is word 0 less the part that must stay (word 1).
            const DWORD dwKeep = ReplyWord(reply, 1);
            // With word 0 = 5000 and word 1 = 3000 the text allows 2000 and says that 3000 must
            // stay. The same 2000 goes back through pnAmount.
            const int nAllowed = static_cast<int>(ReplyWord(reply, 0) - dwKeep);
            strError.Format(
                "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出%d两。(至少保留%d两)", nAllowed,
                static_cast<int>(dwKeep));
            *pnAmount = nAllowed;
            break;
        }
        default:
            SafeBoxResultText(strError, dwResult);
            break;
    }
    return FALSE;
}

// strError is set on success too, so a caller must go by the return value and not by whether the
// text is empty.
BOOL CServerConnection::TransferSilverIn(CString& strError, int nValue1, int nValue2) {
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr || !pApp->CanMoveSilver()) {
        return FALSE;
    }
    BYTE body[SILVER_TRANSFER_BODY_SIZE];
    FillTransferBody(body, nValue1, nValue2, 2);
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    if (!Request(strError, GR_TRANSFER_SILVER_IN, sizeof(body), body, &dwResult, &reply, TRUE)) {
        return FALSE;
    }
    const CString gameName = pApp->GetGameName();
    switch (dwResult) {
        case RC_SUCCESS:
            strError = "银子已经成功划入您指定的游戏。";
            return TRUE;
        case 60042:
            strError.Format("系统禁止在【%s】里存放银子。", gameName.GetString());
            break;
        case 60005:
            strError = "您的保险箱里的银子不够。";
            break;
        // The same code has another meaning in ResultText, where it stands for an invalid
        // parameter, so this case must stay with the transfer.
        case 1011:
            strError = "保护密码计算结果错误。";
            break;
        case 229601:
            strError = "正在玩的游戏不能划帐。";
            break;
        case 229600:
            strError = "已经准备的游戏不能划帐。";
            break;
        case 229604:
            strError.Format("高于房间最高银子限制【%d两】。", static_cast<int>(ReplyWord(reply, 0)));
            break;
        case 60029:
            strError = "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。";
            break;
        // The daily limit: word 0 is what has been moved in today, word 1 the limit. A limit of
        // 10000 with 7500 used leaves 2500 to offer; with 10000 used nothing is left and the first
        // text is chosen.
        case 60086: {
            const int nLimit = static_cast<int>(ReplyWord(reply, 1));
            const long long nLeft = Difference(ReplyWord(reply, 1), ReplyWord(reply, 0));
            if (nLeft < 1) {
                strError.Format("系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。",
                                gameName.GetString(), nLimit);
            } else {
                strError.Format("系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%lld两。",
                                gameName.GetString(), nLimit, nLeft);
            }
            break;
        }
        // The monthly limit comes as two 64-bit numbers, low word first: words 0 and 1 are the
        // amount used, words 2 and 3 the limit. The high word is widened before the shift, because
        // shifting a 32-bit value by 32 is undefined. Low word 0 with high word 1 gives
        // 4294967296.
        case 60095: {
            const unsigned long long nUsed =
                ReplyWord(reply, 0) | static_cast<unsigned long long>(ReplyWord(reply, 1)) << 32;
            const unsigned long long nLimit =
                ReplyWord(reply, 2) | static_cast<unsigned long long>(ReplyWord(reply, 3)) << 32;
            // Two's-complement difference: defined for any pair of words.
            const long long nLeft = static_cast<long long>(nLimit - nUsed);
            // With a limit of 3 and 5 used the difference reads as -2, so going over the limit
            // ends up here together with using it up exactly.
            if (nLeft <= 0) {
                strError.Format("系统限定每月划入游戏不能超过%lld两，\r\n本月您已经超限，到下个月才能划银。",
                                static_cast<long long>(nLimit));
            } else {
                strError.Format("系统限定每月划入游戏总额不能超过%lld两，\r\n本月您最多还可以划入%lld两。",
                                static_cast<long long>(nLimit), nLeft);
            }
            break;
        }
        default:
            SafeBoxResultText(strError, dwResult);
            break;
    }
    return FALSE;
}

// The array reference ties the caller's buffer to the number of words SafeBoxQuery fills. Without
// an application the call returns before strError or *pdwResult is touched.
BOOL CServerConnection::Request200043(CString& strError, DWORD (&adwAnswer)[PROTECTION_ANSWER_SIZE / 4],
                                      DWORD* pdwResult) {
    if (GetApp() == nullptr) return FALSE;
    strError.Empty();
    return SafeBoxQuery(strError, GR_QUERY_PROTECTION, adwAnswer, PROTECTION_ANSWER_SIZE / 4, pdwResult);
}

// Always leaves a text: an unknown code gets the general failure text. Code 60023 borrows the text
// of 60027, which asks for a new log-in, while ResultText gives the same code a text about the
// lost connection.
void CServerConnection::SafeBoxResultText(CString& strText, DWORD dwResult) {
    const char* psz = dwResult == 60023 ? SharedResultText(60027) : SharedResultText(dwResult);
    strText = psz != nullptr ? psz : "操作失败！";
}

void CServerConnection::ResultText(CString& strText, DWORD dwResult) {
    switch (dwResult) {
        case 1000:
            strText = "对象不存在。";
            return;
        case 1001:
            strText = "对象已存在。";
            return;
        case 1010:
            strText = "请求处理失败。";
            return;
        case 1011:
            strText = "无效的参数。";
            return;
        case 1020:
            strText = "密码错误。";
            return;
        case 10000:
            strText = "不支持的请求。";
            return;
        case 60021:
            strText = "密码太简单，容易被盗号，请换一个密码。";
            return;
        case 60023:
            strText = "与服务器连接已经断开。";
            return;
        case 60035:
            strText = "没有许可！";
            return;
        case 60043:
            strText = "用户名位数不正确。";
            return;
        case 60060:
            strText = "身份证号码无效，请准确输入您本人的身份证号码。";
            return;
        case 60061:
            strText = "真实姓名无效，请准确输入您本人的真实姓名。";
            return;
        default:
            break;
    }
    // The codes without a text of their own try the shared ones. If there is none either, strText
    // is left alone, so a text set earlier survives and a caller cannot count on a new one.
    const char* psz = SharedResultText(dwResult);
    if (psz != nullptr) strText = psz;
}

BOOL CServerConnection::Request214010(CString& strError, DWORD dwValue,
                                      DWORD (&adwAnswer)[WELFARE_CONFIG_SIZE / 4]) {
    if (GetApp() == nullptr) return FALSE;
    DWORD adwH4[4];
    FillH4(adwH4);
    CRequestBody body(kWelfareConfigBodySize);
    for (DWORD i = 0; i < 4; ++i) body.PutWord(4 * i, adwH4[i]);
    // The value goes to byte 20, one word behind the end of the common words; word 4 is not
    // written.
    body.PutWord(kWelfareConfigValue, dwValue);
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    if (!Request(strError, 214010, body.Size(), body.Data(), &dwResult, &reply, TRUE) ||
        dwResult != RC_SUCCESS || reply.empty()) {
        return FALSE;
    }
    // Reached only with a successful, non-empty reply, so on failure adwAnswer keeps what the
    // caller had in it. Words the reply does not reach become 0.
    TakeAnswer(reply, adwAnswer, WELFARE_CONFIG_SIZE / 4);
    return TRUE;
}

// Does the work for requests 214000 and 214001. It refuses lookers-on and any mode other than 0 or
// 1 before sending, and counts an empty reply as a failure.
BOOL CServerConnection::WelfareClaim(CString& strError, DWORD dwCode, DWORD dwValue, DWORD dwMode,
                                     DWORD* pdwWord) {
    IServerLinkApp* pApp = GetApp();
    // Cleared first, so each failing return leaves 0 with the caller and not an old value.
    if (pdwWord != nullptr) *pdwWord = 0;
    if (pApp == nullptr || pApp->IsLookOn() || dwMode > 1) {
        return FALSE;
    }
    // The request code alone picks the form: 214001 sends 136 bytes with the machine id at byte
    // 72, the other code 104 bytes without it. A new code would get the short form.
    const BOOL bEx = dwCode == 214001;
    DWORD adwH4[4];
    FillH4(adwH4);
    CRequestBody body(bEx ? kWelfareClaimExSize : kWelfareClaimSize);
    for (DWORD i = 0; i < 4; ++i) body.PutWord(4 * i, adwH4[i]);
    body.PutText(kWelfareName, pApp->GetUserName(pApp->GetMyUserId()), kUserNameMax);
    body.PutWord(kWelfareValue, dwValue);
    body.PutWord(kWelfareMode, dwMode);
    if (bEx) body.PutText(kWelfareMachineId, pApp->GetHallUniqueID(), kMachineIdMax);
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    if (!Request(strError, dwCode, body.Size(), body.Data(), &dwResult, &reply, TRUE) ||
        dwResult != RC_SUCCESS || reply.empty()) {
        return FALSE;
    }
    DWORD dwWord = 0;
    // One to three reply bytes are still accepted; the missing part of the word is filled with 0.
    TakeAnswer(reply, &dwWord, 1);
    if (pdwWord != nullptr) *pdwWord = dwWord;
    return TRUE;
}

BOOL CServerConnection::Request214000(CString& strError, DWORD dwValue, DWORD dwMode, DWORD* pdwWord) {
    return WelfareClaim(strError, 214000, dwValue, dwMode, pdwWord);
}

BOOL CServerConnection::Request214001(CString& strError, DWORD dwValue, DWORD dwMode, DWORD* pdwWord) {
    return WelfareClaim(strError, 214001, dwValue, dwMode, pdwWord);
}
