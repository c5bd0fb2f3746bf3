/*
 * Talks to the hall window over WM_COPYDATA and window messages. An incoming record goes through
 * Decode, which tests the sender and deciphers it, then through a parser; the result updates the
 * shared CHallState or goes to the host. Commands and room moves are built from the start fields,
 * enciphered and sent with a time limit. MJ_LoadHallKey has to succeed first, since without a key
 * enciphered records pass in neither direction. QuerySign blocks its caller until OnSignAnswer
 * fills in the waiting query, so those two meet in a map under m_signMutex, while the hall state
 * has no lock here.
 */
#include "framework/app/HallExchange.h"

#include <cstring>

#include "net/PacketCodec.h"
#include "platform/base/Clock.h"
#include "platform/base/Profile.h"
#include "platform/win/HallChannel.h"
#include "platform/win/Window.h"
#include "util/YskUtil.h"

namespace {

// Guards the key block and its flag together, so a reader can't see the flag set with a
// half-written key.
std::mutex g_hallKeyMutex;
BYTE g_hallKey[HALL_KEY_BLOCK_SIZE];
bool g_hasHallKey = false;

constexpr DWORD kSendTimeoutMs = 5000;
constexpr DWORD kSignWaitMs = 6000;

// Gives 0 to 15 for a hex digit of either case, for example 12 for 'c' or 'C', and -1 for other
// characters.
int HallHexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Runs the cipher in two passes: the first, without an output buffer, yields the size, the second
// fills a buffer of that size. The result is moved into pOut at the very end, so a failed pass
// leaves the caller's vector as it was.
BOOL Cipher(DWORD nLength, const BYTE* pIn, std::vector<BYTE>* pOut, DWORD dwMode) {
    BYTE key[HALL_KEY_BLOCK_SIZE];
    {
        // The key is copied out under the lock, so both passes use the same key even if another
        // thread loads or clears it meanwhile, and the lock isn't held during the cipher work.
        std::lock_guard<std::mutex> lock(g_hallKeyMutex);
        if (!g_hasHallKey) return FALSE;
        memcpy(key, g_hallKey, sizeof key);
    }
    DWORD nOut = 0;
    if (!pOut || (nLength && !pIn) || !CCipherStep::Transform(key, 128, pIn, nLength, nullptr, &nOut, dwMode))
        return FALSE;
    std::vector<BYTE> out(nOut);
    if (!CCipherStep::Transform(key, 128, pIn, nLength, out.data(), &nOut, dwMode)) return FALSE;
    *pOut = std::move(out);
    return TRUE;
}

}  // namespace

BOOL MJ_LoadHallKey(const char* pszIniPath) {
    // The buffer is larger than 32 digits need, so an overlong value shows its wrong length below
    // instead of being cut to one that fits.
    char hex[80] = {};
    GetPrivateProfileString("HALL", "StartDataKey", "", hex, sizeof hex, pszIniPath);
    // The 16 parsed bytes fill the start of the 128-byte block; the rest stays zero.
    BYTE key[HALL_KEY_BLOCK_SIZE] = {};
    bool ok = strlen(hex) == 32;
    for (int i = 0; ok && i < 16; ++i) {
        int hi = HallHexDigit(hex[2 * i]), lo = HallHexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) ok = false;
        // The text "a3" gives 10 * 16 + 3 = 163. After a bad digit the value is meaningless, but
        // ok is false then, which ends the loop and discards the key.
        key[i] = static_cast<BYTE>(hi * 16 + lo);
    }
    memset(hex, 0, sizeof hex);
    if (!ok) {
        WriteLog("[HALL] StartDataKey is missing or not 32 hex digits");
        // A failed load also drops a key loaded earlier. The call takes g_hallKeyMutex itself, so
        // it must stay ahead of the lock below: std::mutex can't be locked twice by one thread.
        MJ_ClearHallKey();
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(g_hallKeyMutex);
    memcpy(g_hallKey, key, sizeof key);
    g_hasHallKey = true;
    return TRUE;
}

void MJ_ClearHallKey() {
    std::lock_guard<std::mutex> lock(g_hallKeyMutex);
    memset(g_hallKey, 0, sizeof g_hallKey);
    g_hasHallKey = false;
}

BOOL MJ_HasHallKey() {
    std::lock_guard<std::mutex> lock(g_hallKeyMutex);
    return g_hasHallKey ? TRUE : FALSE;
}

BOOL EncodeHallData(DWORD nLength, const BYTE* pIn, std::vector<BYTE>* pOut) {
    return Cipher(nLength, pIn, pOut, HALL_CIPHER_ENCODE);
}

// The output comes before the input here, the reverse of EncodeHallData.
BOOL DecodeHallData(DWORD nLength, std::vector<BYTE>* pOut, const BYTE* pIn) {
    return Cipher(nLength, pIn, pOut, HALL_CIPHER_DECODE);
}

// ---- the hall state -----------------------------------------------------------------------

const PlayerRecord* CHallState::FindUser(DWORD dwUserId) const {
    // Id 0 marks an unused record, so searching for it would return an empty place as if it were a
    // user.
    if (dwUserId == 0) return nullptr;
    for (const PlayerRecord& r : seats)
        if (r.GetUserId() == dwUserId) return &r;
    for (const PlayerRecord& r : users)
        if (r.GetUserId() == dwUserId) return &r;
    return nullptr;
}

BOOL MJ_StartGameFromHall(CHallState* pState, const HallStartFields& f, const BYTE* p, size_t n,
                          std::string* pWhy) {
    HallGameDataLayout l;
    if (!MJ_ReadHallGameDataLayout(p, n, &l, pWhy)) return FALSE;
    // The steps below write to this copy, so a refusal at the end leaves the caller's state whole.
    // It starts from the present state, and whatever the data doesn't supply keeps its earlier
    // content.
    auto next = std::make_unique<CHallState>(*pState);
    CHallState& s = *next;
    // 1. room and table.
    s.room.Read(p, HALL_ROOM_INFO_SIZE);
    s.table.Read(p + HALL_ROOM_INFO_SIZE, HALL_TABLE_INFO_SIZE);
    // 2. the seated players; in a room of type 0x40 without 0x2 a stranger of status 12 is left out.
    const DWORD type = s.room.GetTypeFlags();
    // Type 0x41 turns the filter on; 0x42 turns it off again because of the 0x2 bit.
    const bool skip12 = (type & 0x40) != 0 && (type & 0x2) == 0;
    int copied = 0;
    for (int i = 0; i < l.nPlayers; ++i) {
        const BYTE* rec = p + l.nPlayersAt + static_cast<size_t>(i) * HALL_PLAYER_SIZE;
        PlayerRecord r;
        r.Read(rec, HALL_PLAYER_SIZE);
        // The own seat is exempt from the filter, as step 6 needs the own record whatever its
        // status.
        if (skip12 && r.GetSeat() != f.nSeat && r.Int<PlayerRecord::kOffStatus>() == 12) continue;
        s.seats[r.GetSeat()] = r;
        ++copied;
    }
    // Records left out by the filter are not counted, so this can be lower than the player count
    // of the layout.
    s.nSeatCount = copied;
    // 3. the room users in order.
    for (int i = 0; i < l.nRoomUsers; ++i)
        s.users[i].Read(p + l.nRoomUsersAt + static_cast<size_t>(i) * HALL_PLAYER_SIZE, HALL_PLAYER_SIZE);
    // 4. the texts, up to the first empty one.
    if (l.nTextAt) {
        const char* t = reinterpret_cast<const char*>(p + l.nTextAt);
        size_t at = 0;
        // The key is the position of the text: "A|B||C" stores 0 = "A" and 1 = "B", then stops at
        // the empty third text, so "C" is not read. The scan is bounded by the block size and
        // needs no closing zero.
        for (int key = 0; key < HALL_MAX_TEXTS && at < HALL_TEXT_BLOCK_SIZE; ++key) {
            size_t end = at;
            while (end < HALL_TEXT_BLOCK_SIZE && t[end] != '|' && t[end] != '\0') ++end;
            if (end == at) break;
            s.texts[key] = CString(t + at, static_cast<int>(end - at));
            if (end >= HALL_TEXT_BLOCK_SIZE || t[end] == '\0') break;
            at = end + 1;
        }
    }
    // 5. the room levels, only when the header repeats the count.
    if (l.nLevelsAt) {
        const BYTE* block = p + l.nLevelsAt;
        // When the counts differ, the level mode and rows copied from the earlier state stay in
        // place.
        if (MJ_HallGetInt(block + 8) == l.nLevels) {
            s.nLevelMode = MJ_HallGetInt(block + 12);
            s.levels.clear();
            for (int i = 0; i < l.nLevels; ++i)
                s.levels.push_back(
                    MJ_ReadRoomLevelEntry(block + 128 + static_cast<size_t>(i) * HALL_LEVEL_ROW_SIZE));
        }
    }
    // 6. the own record decides.
    const PlayerRecord* own = s.FindUser(f.dwUserId);
    if (!own) {
        if (pWhy) *pWhy = "the own user is not in the start data";
        return FALSE;
    }
    // A seat or look-on value other than the one on the command line means the data doesn't fit
    // this start, so nothing of it is kept.
    if (own->GetLookOn() != f.nLookOn || own->GetSeat() != f.nSeat) {
        if (pWhy)
            *pWhy = "the own record says seat " + std::to_string(own->GetSeat()) + " look-on " +
                    std::to_string(own->GetLookOn());
        return FALSE;
    }
    *pState = std::move(s);
    return TRUE;
}

// Writes straight into the state without a working copy; the length test comes before the first
// write, so a refusal changes nothing.
BOOL MJ_StartMatchFromHall(CHallState* pState, const BYTE* p, size_t n, std::string* pWhy) {
    if (!p || n < HALL_MATCH_DATA_SIZE) {
        if (pWhy) *pWhy = "match start data of " + std::to_string(n) + " bytes, fewer than 2548";
        return FALSE;
    }
    pState->room.Read(p, HALL_ROOM_INFO_SIZE);
    pState->table.Read(p + HALL_MATCH_ROOM_PART, HALL_TABLE_INFO_SIZE);
    pState->seats[0].Read(p + HALL_MATCH_ROOM_PART + HALL_TABLE_INFO_SIZE, HALL_PLAYER_SIZE);
    // The text is located from the fixed record size, not from n, because deciphered data can be
    // longer than the record: 2548 bytes pad up to 2560, and counting back from there would be 12
    // bytes off.
    pState->matchText.Read(p + HALL_MATCH_DATA_SIZE - HALL_MATCH_TEXT_SIZE, HALL_MATCH_TEXT_SIZE);
    return TRUE;
}

BOOL MJ_AddRoomUser(CHallState* pState, const BYTE* p, size_t n, int* pSlot, std::string* pWhy) {
    if (!p || n < HALL_PLAYER_SIZE) {
        if (pWhy) *pWhy = "room user of " + std::to_string(n) + " bytes, fewer than 320";
        return FALSE;
    }
    for (int i = 0; i < HALL_ROOM_USERS; ++i) {
        // User id 0 marks a free place, so the list may have gaps and the new record goes into the
        // first of them.
        if (pState->users[i].GetUserId() != 0) continue;
        pState->users[i].Read(p, HALL_PLAYER_SIZE);
        pState->table.SetInt<TableInfo::kOffRoomUserCount>(pState->table.GetRoomUserCount() + 1);
        if (pSlot) *pSlot = i;
        return TRUE;
    }
    if (pWhy) *pWhy = "all 64 room-user places are taken";
    return FALSE;
}

// ---- the exchange -------------------------------------------------------------------------------

CHallExchange::CHallExchange(IHallHost* pHost, CHallState* pState, HallStartFields* pFields)
    : m_pHost(pHost), m_pState(pState), m_pFields(pFields) {}

CHallExchange::~CHallExchange() = default;

BOOL CHallExchange::HallIsWindow() const {
    // The stored handle can outlive its window, so callers ask again before each exchange instead
    // of remembering the answer.
    return m_pFields->dwHallWnd != 0 && IsWindow(GetHallWnd()) ? TRUE : FALSE;
}

void CHallExchange::NotifyHallWindowReady(HWND hWnd) {
    // The communication thread gets its target window even when offline or without a hall; just
    // the message to the hall depends on those.
    m_pHost->SetCommTarget(hWnd);
    if (m_pHost->IsOffline() || !HallIsWindow()) return;
    if (m_pHost->IsMatch())
        PostMessage(GetHallWnd(), HM_MATCH_WINDOW_READY, reinterpret_cast<WPARAM>(hWnd), m_pFields->dwUserId);
    else
        PostMessage(GetHallWnd(), HM_GAME_WINDOW_READY, reinterpret_cast<WPARAM>(hWnd),
                    static_cast<LPARAM>(m_pFields->nTable));
}

BOOL CHallExchange::NotifyHallExit(HWND hWnd) {
    if (m_pHost->IsRelaunchSet() || m_pHost->IsOffline()) return FALSE;
    HallExitNotice n;
    n.dwMainWnd = HandleToUlong(hWnd);
    n.dwUserId = m_pFields->dwUserId;
    n.nTable = m_pFields->nTable;
    n.nSeat = m_pFields->nSeat;
    m_pHost->GetNewerVersion(&n.dwNewMajor, &n.dwNewMinor);
    n.nLookOn = m_pFields->nLookOn;
    // Read once, so the flag in the record and the message code chosen below can't disagree.
    const BOOL bLost = m_pHost->IsLostWhilePlaying();
    n.dwLost = bLost ? 1 : 0;
    n.nGameId = m_pFields->nGameId;
    n.nRoomId = static_cast<int32_t>(m_pState->room.GetRoomId());
    if (!HallIsWindow()) return FALSE;
    BYTE rec[HALL_EXIT_NOTICE_SIZE];
    MJ_WriteHallExitNotice(n, rec);
    COPYDATASTRUCT cds{bLost ? HC_GAME_EXIT_LOST : HC_GAME_EXIT, HALL_EXIT_NOTICE_SIZE, rec};
    DWORD_PTR result = 0;
    // Sent rather than posted, since WM_COPYDATA data must stay valid until the receiver has
    // handled it and rec lives on this stack. The time limit keeps a hanging hall from blocking
    // the exit for good.
    return SendMessageTimeout(GetHallWnd(), WM_COPYDATA, reinterpret_cast<WPARAM>(hWnd),
                              reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, kSendTimeoutMs, &result)
               ? TRUE
               : FALSE;
}

// Leaves the test for a living hall window to its callers. TRUE means the hall handled the message
// in time; the hall's own answer in result is not looked at.
BOOL CHallExchange::SendEnciphered(DWORD dwCode, WPARAM wParam, const BYTE* pRecord, DWORD nLength) {
    std::vector<BYTE> enc;
    if (!EncodeHallData(nLength, pRecord, &enc)) {
        WriteLog("hall: code %u not sent, the record could not be enciphered", dwCode);
        return FALSE;
    }
    // The size sent is that of the enciphered data, which can be larger than nLength because of
    // the padding.
    COPYDATASTRUCT cds{dwCode, static_cast<DWORD>(enc.size()), enc.data()};
    DWORD_PTR result = 0;
    return SendMessageTimeout(GetHallWnd(), WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL,
                              kSendTimeoutMs, &result)
               ? TRUE
               : FALSE;
}

int CHallExchange::SendHallCommand(const char* pszText, int nCode) {
    if (!HallIsWindow()) return 1;
    HallCommand c;
    HWND hMain = m_pHost->GetMainWnd();
    c.dwMainWnd = HandleToUlong(hMain);
    c.dwUserId = m_pFields->dwUserId;
    c.nGameId = m_pFields->nGameId;
    c.nRoom = m_pFields->nRoom;
    c.nCode = nCode;
    c.strText = pszText ? pszText : "";
    BYTE rec[HALL_COMMAND_PADDED];
    MJ_WriteHallCommand(c, rec);
    SendEnciphered(HC_COMMAND, reinterpret_cast<WPARAM>(hMain), rec, HALL_COMMAND_PADDED);
    return 1;
}

BOOL CHallExchange::PostToHall(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Looks the window up by class instead of using the handle from the command line, so it also
    // works when no handle was given.
    HWND h = FindWindow(HALL_WINDOW_CLASS, nullptr);
    if (!h) return FALSE;
    return PostMessage(h, uMsg, wParam, lParam);
}

// Registers a numbered query, posts the number to the hall and waits for OnSignAnswer to signal
// the query's event. The calling thread is held for up to 6000 ms, so the answer has to be
// received on another one.
CString CHallExchange::QuerySign() {
    if (!HallIsWindow()) return CString();
    m_pHost->SetWaitCursor(TRUE);
    auto q = std::make_shared<SignQuery>();
    q->dwUserId = m_pFields->dwUserId;
    DWORD number;
    {
        std::lock_guard<std::mutex> lock(m_signMutex);
        // Number 0 is skipped when the counter wraps: after 0xFFFFFFFF comes 1.
        if (++m_dwNextQuery == 0) ++m_dwNextQuery;
        number = m_dwNextQuery;
        // Entered before the message is posted, otherwise a quick answer would find no query and
        // be dropped.
        m_queries[number] = q;
    }
    CString sign;
    const DWORD start = GetTickCount();  // before the query leaves: the answer may come at once
    if (PostMessage(GetHallWnd(), HM_SIGN_QUERY, reinterpret_cast<WPARAM>(m_pHost->GetSignReceiver()),
                    static_cast<LPARAM>(number))) {
        // The wait runs on the platform clock in short real-time slices.
        CEvent* evs[1] = {&q->ev};
        for (;;) {
            // The event is tested before the deadline, so an answer that came during the last
            // slice still counts.
            if (WaitForAny(evs, 1, 0) == WAIT_OBJECT_0) {
                std::lock_guard<std::mutex> lock(m_signMutex);
                sign = q->szSign;
                break;
            }
            // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
            // 0x100 gives 512 ms.
            if (GetTickCount() - start >= kSignWaitMs) break;
            PlatWaitForEvents(evs, 1, 10);
        }
    }
    {
        // An answer after this names an unknown query and is ignored.
        std::lock_guard<std::mutex> lock(m_signMutex);
        m_queries.erase(number);
    }
    // Reached after an answer, a timeout and a failed post alike, so the wait cursor is taken back
    // each time.
    m_pHost->SetWaitCursor(FALSE);
    return sign;
}

CString JoinUrlParams(const char* pszUrl, const char* pszParams) {
    CString url(pszUrl != nullptr ? pszUrl : "");
    if (pszParams == nullptr || pszParams[0] == 0) return url;
    // "a" with "b=2" becomes "a?b=2", and "a?x=1" becomes "a?x=1&b=2".
    url += std::strchr(url.GetString(), '?') != nullptr ? "&" : "?";
    url += pszParams;
    return url;
}

CString MJ_JoinSignParams(const char* pszUrl, DWORD dwUserId, const char* pszSign) {
    CString params;
    params.Format("uid=%u&sign=%s", dwUserId, pszSign ? pszSign : "");
    return JoinUrlParams(pszUrl, params);
}

CString CHallExchange::BuildSignedUrl(const char* pszUrl, BOOL bSign) {
    if (!bSign) return CString(pszUrl ? pszUrl : "");
    // The host is asked before the query starts, so a refused link costs no wait and comes back
    // unchanged, without user id or sign.
    if (!pszUrl || !m_pHost->MaySignUrl(pszUrl)) {
        WriteLog("hall: a link to a host not allowed is not signed");
        return CString(pszUrl ? pszUrl : "");
    }
    // Without an answer the sign is empty, and the link still gets its uid and an empty sign
    // parameter.
    CString sign = QuerySign();
    return MJ_JoinSignParams(pszUrl, m_pFields->dwUserId, sign.GetString());
}

// Finds the current room in the level list and asks the hall for the row nStep away. The checks
// come before the request, so a 0 from them means nothing was sent.
int CHallExchange::MoveRoom(int nStep) {
    if (m_pHost->IsRoundRunning()) return 0;
    const std::vector<RoomLevelEntry>& lv = m_pState->levels;
    int at = -1;
    for (size_t i = 0; i < lv.size(); ++i)
        if (lv[i].nRoom == m_pFields->nRoom) {
            at = static_cast<int>(i);
            break;
        }
    if (at < 0) return 0;
    const int target = at + nStep;
    // From row 0 a step of -1 gives -1 and is refused, as is a step past the last row; the list
    // does not wrap around.
    if (target < 0 || target >= static_cast<int>(lv.size())) return 0;
    const int seat = m_pFields->nSeat;
    // The seat is -1 until one is known, and it indexes the seat table next.
    if (seat < 0 || seat >= HALL_SEATS) return 0;
    const PlayerRecord& own = m_pState->seats[seat];
    if (!MJ_RoomLevelAdmits(m_pState->nLevelMode, lv[static_cast<size_t>(target)], own.GetSilver(),
                            own.GetScore()))
        return 0;
    RoomMoveRequest r;
    r.nMode = m_pState->nLevelMode;
    r.dwUserId = m_pFields->dwUserId;
    r.nGameId = m_pFields->nGameId;
    r.nRoom = m_pFields->nRoom;
    r.nTable = m_pFields->nTable;
    r.nSeat = seat;
    r.nTarget = lv[static_cast<size_t>(target)].nRoom;
    BYTE rec[ROOM_MOVE_PADDED];
    MJ_WriteRoomMoveRequest(r, rec);
    if (!HallIsWindow() || !SendEnciphered(HC_ROOM_MOVE, 0, rec, ROOM_MOVE_PADDED)) return 0;
    // The window closes only once the request has gone through; after a failed send the player
    // stays in the room. Posting lets this call return 1 before the close is handled.
    PostMessage(m_pHost->GetMainWnd(), WM_CLOSE, 0, 0);
    return 1;
}

BOOL CHallExchange::Decode(HWND hSender, const COPYDATASTRUCT* pCds, std::vector<BYTE>* pOut) {
    if (!pCds) return FALSE;
    const DWORD code = static_cast<DWORD>(pCds->dwData);
    // The zero test matters by itself: without it a null sender would equal an unset hall handle.
    if (m_pFields->dwHallWnd == 0 || hSender != GetHallWnd()) {
        WriteLog("hall: code %u from a window that is not the hall's, dropped", code);
        return FALSE;
    }
    // The cipher works in blocks of 16 bytes, so a length such as 20 can't be a whole record.
    if (pCds->cbData % 16 != 0 || (pCds->cbData && !pCds->lpData) ||
        !DecodeHallData(pCds->cbData, pOut, static_cast<const BYTE*>(pCds->lpData))) {
        WriteLog("hall: code %u of %u bytes does not decipher, dropped", code, pCds->cbData);
        return FALSE;
    }
    return TRUE;
}

BOOL CHallExchange::StartFromHall(HWND hSender, const COPYDATASTRUCT* pCds) {
    std::vector<BYTE> data;
    // The code is compared first, so other messages are turned away without deciphering or a log
    // line.
    if (!pCds || pCds->dwData != HC_START_DATA || !Decode(hSender, pCds, &data)) return FALSE;
    std::string why;
    const BOOL ok = m_pHost->IsMatch()
                        ? MJ_StartMatchFromHall(m_pState, data.data(), data.size(), &why)
                        : MJ_StartGameFromHall(m_pState, *m_pFields, data.data(), data.size(), &why);
    if (!ok) {
        WriteLog("hall: start data refused: %s", why.c_str());
        return FALSE;
    }
    if (m_pHost->IsMatch()) {
        // The match start puts the own record into seats[0], and the seat field has to follow for
        // later lookups by nSeat, as in MoveRoom.
        m_pFields->nSeat = 0;
        HWND hMain = m_pHost->GetMainWnd();
        if (hMain) SetWindowText(hMain, m_pState->matchText.GetTitle().GetString());
    }
    return TRUE;
}

BOOL CHallExchange::OnCopyData(HWND hSender, const COPYDATASTRUCT* pCds) {
    if (!pCds) return FALSE;
    const DWORD code = static_cast<DWORD>(pCds->dwData);
    // Other codes leave here quietly, which lets the caller pass them on to another handler.
    if (code != HC_ROOM_USER && code != HC_PLAYER_LEFT && code != HC_SHOW_PLAYER && code != HC_IGNORED)
        return FALSE;
    std::vector<BYTE> data;
    if (!Decode(hSender, pCds, &data)) return FALSE;
    std::string why;
    switch (code) {
        case HC_ROOM_USER: {
            int slot = -1;
            if (!MJ_AddRoomUser(m_pState, data.data(), data.size(), &slot, &why)) {
                WriteLog("hall: room user dropped: %s", why.c_str());
                return FALSE;
            }
            // Forwards the stored record in its slot, not the received bytes, so the host sees
            // what the state now holds.
            m_pHost->ForwardRoomUser(m_pState->users[slot]);
            return TRUE;
        }
        case HC_PLAYER_LEFT: {
            HallPlayerLeft left;
            if (!MJ_ReadHallPlayerLeft(data.data(), data.size(), &left, &why)) {
                WriteLog("hall: %s, dropped", why.c_str());
                return FALSE;
            }
            if (!m_pHost->IsPlayerLeftHandled()) return FALSE;
            // The record must concern this table and this hall; one about another table is passed
            // over without a log line.
            if (left.nTable != m_pFields->nTable || left.dwHallWnd != m_pFields->dwHallWnd) return FALSE;
            if (left.nSeat < 0 || left.nSeat >= HALL_SEATS) {
                WriteLog("hall: player-left record names seat %d, dropped", left.nSeat);
                return FALSE;
            }
            // An onlooker's client doesn't report the leave to the server link, but its own window
            // is still told below.
            if (!m_pFields->nLookOn) m_pHost->ReportHallLeave(left.dwUserId, left.nSeat);
            m_pHost->OnPlayerLeft(left);
            return TRUE;
        }
        case HC_SHOW_PLAYER: {
            if (data.size() < HALL_SHOW_PLAYER_MIN) {
                WriteLog("hall: show-player record of %zu bytes, dropped", data.size());
                return FALSE;
            }
            const DWORD user = MJ_HallGet32(data.data());
            m_pHost->ShowPlayerDetail(data.data(), data.size());
            // If the detail isn't showing for this user after the call, it is placed near the
            // mouse. The cursor position comes in screen coordinates and is converted to those of
            // the main window.
            if (!m_pHost->IsDetailShownFor(user)) {
                POINT pt{0, 0};
                GetCursorPos(&pt);
                ScreenToClient(m_pHost->GetMainWnd(), &pt);
                m_pHost->PlaceDetailNearPoint(user, pt.x, pt.y);
            }
            return TRUE;
        }
        default:
            return TRUE;  // code 13: deciphered and dropped
    }
}

BOOL CHallExchange::OnSignAnswer(HWND hSender, const COPYDATASTRUCT* pCds) {
    if (!pCds || pCds->dwData != HC_SIGN_ANSWER) return FALSE;
    std::vector<BYTE> data;
    if (!Decode(hSender, pCds, &data)) return FALSE;
    HallSignAnswer a;
    std::string why;
    if (!MJ_ReadHallSignAnswer(data.data(), data.size(), &a, &why)) {
        WriteLog("hall: %s, dropped", why.c_str());
        return FALSE;
    }
    // Held until the event is set, so QuerySign can neither erase the query nor read the text
    // while it is being written.
    std::lock_guard<std::mutex> lock(m_signMutex);
    auto it = m_queries.find(a.dwQuery);
    if (it == m_queries.end()) return FALSE;  // late, or never asked
    // An answer for another user id leaves the sign empty, but the event is set all the same, so
    // the waiting call ends at once instead of running out its 6000 ms.
    if (it->second->dwUserId == a.dwUserId) memcpy(it->second->szSign, a.szSign, sizeof a.szSign);
    it->second->ev.SetEvent();
    return TRUE;
}
