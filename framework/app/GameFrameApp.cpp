/*
 * Gives the rest of the program one object to ask for file paths, player lookups, room rules,
 * boxes, chat lines and web pages. The constructor publishes the object for GetApp, then reads the
 * ini files beside the executable. User lookups scan two fixed arrays, seats and room users, where
 * user id 0 marks an empty record. Requests for the screen go from the main window to its
 * GameFrame and on to the subsystem; when a link of that chain is absent, the request is dropped.
 * Web pages open on a detached thread that gets a heap job and posts it back to the window.
 */
#include "framework/app/GameFrameApp.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "framework/app/AdvertView.h"
#include "framework/app/GameCommThread.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameWnd.h"
#include "framework/app/GameQuitWords.h"
#include "framework/app/HallExchange.h"
#include "framework/app/MainGame.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/PlatformUtil.h"
#include "framework/app/PlayerConvert.h"
#include "framework/app/ServerNotifyHandler.h"
#include "net/ByteBuffer.h"
#include "net/LinkSettings.h"
#include "net/ServerConnection.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/base/Sync.h"
#include "platform/base/WebLauncher.h"
#include "platform/win/Window.h"
#include "util/YskUtil.h"

namespace {

// Points to the last application constructed; it is not owned here, and the destructor clears it
// only if it still names that same object.
CGameFrameApp* g_pApp = nullptr;

// The words the application keeps itself when the game has no data object.
class COwnQuitWords : public IGameQuitWords {
public:
    int GetForceQuitCount() override { return m_nCount; }
    void SetForceQuitCount(int n) override { m_nCount = n; }
    DWORD GetForceQuitTick() override { return m_dwTick; }
    void SetForceQuitTick(DWORD dw) override { m_dwTick = dw; }

private:
    int m_nCount = 0;
    DWORD m_dwTick = 0;
};

struct ColorKey {
    const char* pszKey;
    COLORREF crDefault;
};
// Rows are matched to SkinColor by position, so a new colour needs the same place in both. A row
// left out at the end would still compile, with a null key, and GetPrivateProfileString answers a
// null key with the list of key names. The defaults are COLORREF, blue first: 0xE5F1E1 is red E1,
// green F1, blue E5.
constexpr ColorKey kColorKeys[SKIN_COLOR_COUNT] = {
    {"AdvHeader", 0x355808}, {"AdvText", 0},        {"AdvBk", 0xE5F1E1}, {"AdvGrid", 0xD9E6D8},
    {"PlayerViewHeader", 0}, {"PlayerViewText", 0}, {"TitleText", 0},
};

// The reply's words differ as 32-bit words do (no undefined overflow).
int WrapSub(int a, int b) {
    // For example 1000 - 300 gives 700, while -2147483648 - 1 wraps round to 2147483647.
    return static_cast<int>(static_cast<DWORD>(a) - static_cast<DWORD>(b));
}

// Tests against the array size (0 to 7), not against the number of seats the game plays with.
BOOL ValidSeat(int nSeat) {
    return nSeat >= 0 && nSeat < kSeatRecords;
}

}  // namespace

CGameFrameApp* CGameFrameApp::GetApp() {
    return g_pApp;
}

CGameFrameApp::CGameFrameApp(const char* pszGameCode, int nDefaultPort, int nVersionMajor, int nVersionMinor)
    : m_strGameCode(pszGameCode),
      m_nDefaultPort(nDefaultPort),
      m_nVersionMajor(nVersionMajor),
      m_nVersionMinor(nVersionMinor),
      m_nServerPort(nDefaultPort) {
    // Set before the rest of the body, so code reached from here can already use GetApp.
    g_pApp = this;
    m_pOwnQuitWords = new COwnQuitWords();
    m_bSmallScreen = GetSystemMetrics(SM_CXSCREEN) <= 800 ? TRUE : FALSE;
    // A nonzero IsMatch under [Test] starts the program in match mode. The ini path is built from
    // m_strGameCode, which the initialiser list has already filled.
    m_bMatch = GetPrivateProfileInt("Test", "IsMatch", 0, GetAppIniPath()) != 0 ? TRUE : FALSE;
    ReadSkinColors();
    m_Web.Load(CLinkSettings::DefaultPath());
}

// The order matters: the communication thread stops before the window and the hall exchange go
// away, and the global pointer is cleared last, so App() still answers while those parts are
// destroyed.
CGameFrameApp::~CGameFrameApp() {
    StopCommThread();
    delete m_pMainWnd;
    // With the pointer null, GetGameFrame answers null during the remaining steps instead of
    // reaching into a deleted window.
    m_pMainWnd = nullptr;
    DeleteHallExchange();
    delete m_pOwnQuitWords;
    // If a second application was constructed meanwhile, the pointer belongs to that one and
    // stays.
    if (g_pApp == this) g_pApp = nullptr;
}

void CGameFrameApp::ReadSkinColors() {
    CString ini = GetSkinIniPath();
    for (int i = 0; i < SKIN_COLOR_COUNT; ++i) {
        char sz[259];
        // A missing key leaves an empty text, and ParseColorText is handed the row's default along
        // with it.
        GetPrivateProfileString("CommColors", kColorKeys[i].pszKey, "", sz, sizeof(sz), ini);
        m_aColor[i] = ParseColorText(sz, kColorKeys[i].crDefault);
    }
}

// ---------------------------------------------------------------- paths

CString CGameFrameApp::GetExeDir() {
    char sz[4096];
    // The call returns the length without the terminator, or 0 on failure; 0 makes an empty path,
    // no backslash is found, and the folder comes out empty.
    DWORD n = GetModuleFileName(nullptr, sz, sizeof(sz));
    CString path(sz, static_cast<int>(n));
    int nSlash = path.ReverseFind('\\');
    // The +1 keeps the backslash, so file names can be appended directly: in C:\game\a.exe the
    // last one is at 7, and Left(8) gives C:\game\.
    return nSlash < 0 ? CString() : path.Left(nSlash + 1);
}

CString CGameFrameApp::GetAppIniPath() {
    return GetExeDir() + m_strGameCode + ".ini";
}

// Tries the file named by Path under [SKIN], then skins\skin.ini beside the executable. A
// configured path that does not exist counts as none; the result is empty when neither file is
// there.
CString CGameFrameApp::GetSkinIniPath() {
    char sz[260];
    GetPrivateProfileString("SKIN", "Path", "", sz, sizeof(sz), GetAppIniPath());
    if (sz[0] != 0 && PlatFileExists(sz)) return CString(sz);
    CString def = GetExeDir() + "skins\\skin.ini";
    return PlatFileExists(def) ? def : CString();
}

CString CGameFrameApp::GetHallIniPath() {
    return GetHallRootDir() + "ZiraZeva.ini";
}

CString CGameFrameApp::GetTempDir() {
    CString dir = GetExeDir() + "temp\\";
    // The folder is made on first use, so a fresh installation need not contain it.
    if (!PlatDirExists(dir)) CreateDirectoryTree(dir);
    return dir;
}

CString CGameFrameApp::GetUserDataFile() {
    CString s;
    // User 1234 gives users\1234.dat below the hall folder. The id is the current m_dwMyUserId, so
    // after SetReplayUser the name follows the replayed player.
    s.Format("%susers\\%lu.dat", GetHallRootDir().GetString(), static_cast<unsigned long>(m_dwMyUserId));
    return s;
}

CString CGameFrameApp::GetPortraitDir() {
    return GetHallRootDir() + "Share\\Image\\portrait\\";
}

CString CGameFrameApp::GetCharacterDir(int nCharacterId) {
    CString s;
    s.Format("%sShare\\Image\\Character\\%d\\", GetHallRootDir().GetString(), nCharacterId);
    return s;
}

// The :: in the body selects the free function; a plain call would find only this method, which
// takes no buffer, and would not compile.
CString CGameFrameApp::GetHallUniqueID() {
    char sz[HALL_UNIQUE_ID_SIZE] = {};
    ::GetHallUniqueID(sz);
    return CString(sz);
}

// ---------------------------------------------------------------- scene parts

BYTE* CGameFrameApp::GetGameBlock(DWORD* pnSize) {
    // The size is zeroed along with the null result, so a caller that reads only the length sees
    // an empty block. A null pnSize is allowed.
    if (pnSize != nullptr) *pnSize = 0;
    return nullptr;
}

BYTE* CGameFrameApp::GetTableBlock(DWORD* pnSize) {
    if (pnSize != nullptr) *pnSize = 0;
    return nullptr;
}

// The application keeps ownership of the returned object, which lives until the destructor. An
// override may supply the game's own words, and CanRequestForceQuit also copes with null.
IGameQuitWords* CGameFrameApp::GetGameData() {
    return m_pOwnQuitWords;
}

CGameFrame* CGameFrameApp::GetGameFrame() {
    if (m_pMainWnd == nullptr) return nullptr;
    // The cast gives null both when the window has no scene and when its scene is not a
    // CGameFrame, so callers need a single test.
    return dynamic_cast<CGameFrame*>(m_pMainWnd->GetScene());
}

CMainGame* CGameFrameApp::GetMainGame() {
    CGameFrame* pFrame = GetGameFrame();
    return pFrame == nullptr ? nullptr : pFrame->GetMainGame();
}

Scene* CGameFrameApp::GetSubSystem() {
    CGameFrame* pFrame = GetGameFrame();
    return pFrame == nullptr ? nullptr : pFrame->GetSubSystem();
}

// Works in two independent halves: the server is asked to call the player if there is a link, then
// a notification body is built locally and fed to the handler as if it had arrived.
void CGameFrameApp::CallSeatedPlayer(DWORD dwUserId, int nSeat) {
    if (CServerConnection* pLink = GetServerLink()) {
        CString strError;
        pLink->CallPlayer(strError, dwUserId);
    }
    CServerNotifyHandler* pHandler = GetNotifyHandler();
    if (pHandler == nullptr) return;
    // The order is the layout OnNotify201200 receives: caller's id, room, table, caller's seat,
    // called id, called seat. A table or seat of -1 travels as 0xFFFFFFFF.
    const DWORD words[6] = {GetMyUserId(),
                            GetRoomId(),
                            static_cast<DWORD>(GetTableNo()),
                            static_cast<DWORD>(GetMySeat()),
                            dwUserId,
                            static_cast<DWORD>(nSeat)};
    // The six words fill bytes 0 to 23, the called user's id landing at 16; bytes 24 to 39 stay
    // zero.
    BYTE body[40] = {};
    for (size_t w = 0; w < 6; ++w) MJ_WriteU32(body + 4 * w, words[w]);
    pHandler->OnNotify201200(body, sizeof(body));
}

void CGameFrameApp::GetLastNotify(DWORD adwRecord[4]) {
    CServerNotifyHandler* pHandler = GetNotifyHandler();
    if (pHandler != nullptr) {
        pHandler->GetLastNotify(adwRecord);
        return;
    }
    // Without a handler the caller still gets defined values, four zeros.
    for (int i = 0; i < 4; ++i) adwRecord[i] = 0;
}

void CGameFrameApp::StopIdleKickTimer() {
    CMainGame* pMainGame = GetMainGame();
    if (pMainGame != nullptr) pMainGame->StopIdleKickTimer();
}

// ---------------------------------------------------------------- lookups

PlayerRecord* CGameFrameApp::GetSeatRecord(int nSeat) {
    return ValidSeat(nSeat) ? &m_aSeat[nSeat] : nullptr;
}

PlayerRecord* CGameFrameApp::GetRoomUserRecord(int n) {
    return n >= 0 && n < kRoomUserRecords ? &m_aRoomUser[n] : nullptr;
}

// Seats are searched first, so a user present in both arrays is answered with the seat record. The
// pointer leads into the application's own array: do not free it, and expect later updates to
// change what it shows.
PlayerRecord* CGameFrameApp::FindUserRecord(DWORD dwUserId) {
    // Empty records hold id 0, so without this test a search for 0 would return the first empty
    // seat as a user.
    if (dwUserId == 0) return nullptr;
    for (PlayerRecord& r : m_aSeat)
        if (r.GetUserId() == dwUserId) return &r;
    for (PlayerRecord& r : m_aRoomUser)
        if (r.GetUserId() == dwUserId) return &r;
    return nullptr;
}

// Either output may be null, and on FALSE both are left untouched.
BOOL CGameFrameApp::FindUserRecord(DWORD dwUserId, DWORD* pdwWord0, DWORD* pdwWord1) {
    PlayerRecord* p = FindUserRecord(dwUserId);
    if (p == nullptr) return FALSE;
    if (pdwWord0 != nullptr) *pdwWord0 = p->GetUserId();
    if (pdwWord1 != nullptr) *pdwWord1 = p->GetFlags();
    return TRUE;
}

MatchPlayerRecord* CGameFrameApp::FindMatchPlayer(DWORD dwUserId) {
    if (dwUserId == 0) return nullptr;
    for (MatchPlayerRecord& r : m_aMatchPlayer)
        if (r.GetUserId() == dwUserId) return &r;
    return nullptr;
}

int CGameFrameApp::GetMatchSeatValue(int nSeat) {
    // The seat check uses kSeatRecords while the index goes into an array of kMatchPlayers; both
    // are 8 and must stay equal, or this check no longer guards the array.
    if (!IsMatch() || !ValidSeat(nSeat)) return -1;
    const MatchPlayerRecord& r = m_aMatchPlayer[nSeat];
    // -1 stands for no match, a seat out of range and an unset seat flag alike.
    return r.Word<MatchPlayerRecord::kOffSeatFlag>() != 0 ? r.Int<MatchPlayerRecord::kOffSeatValue>() : -1;
}

DWORD CGameFrameApp::GetSeatUserId(int nSeat) {
    return ValidSeat(nSeat) ? m_aSeat[nSeat].GetUserId() : 0;
}

BOOL CGameFrameApp::IsSeatTaken(int nSeat) {
    return GetSeatUserId(nSeat) != 0 ? TRUE : FALSE;
}

PlayerRecord* CGameFrameApp::SeatRecordIfTaken(int nSeat) {
    // A seat out of range has user id 0 and so counts as not taken, which keeps the index within
    // the array.
    return IsSeatTaken(nSeat) ? &m_aSeat[nSeat] : nullptr;
}

int CGameFrameApp::GetUserSeat(DWORD dwUserId) {
    PlayerRecord* p = FindUserRecord(dwUserId);
    // The seat is read from the record, not derived from its array position, so a room user's
    // record answers with whatever seat it stores.
    return p == nullptr ? -1 : p->GetSeat();
}

BOOL CGameFrameApp::IsUserSeated(DWORD dwUserId) {
    if (dwUserId == 0) return FALSE;
    for (PlayerRecord& r : m_aSeat)
        if (r.GetUserId() == dwUserId) return TRUE;
    return FALSE;
}

BOOL CGameFrameApp::IsRoomOnlyUser(DWORD dwUserId) {
    // Being seated takes precedence: a user held in both arrays is not a room-only user.
    if (dwUserId == 0 || IsUserSeated(dwUserId)) return FALSE;
    for (PlayerRecord& r : m_aRoomUser)
        if (r.GetUserId() == dwUserId) return TRUE;
    return FALSE;
}

CString CGameFrameApp::GetSeatName(int nSeat) {
    PlayerRecord* p = SeatRecordIfTaken(nSeat);
    return p == nullptr ? CString() : p->GetName();
}

CString CGameFrameApp::GetUserName(DWORD dwUserId) {
    PlayerRecord* p = FindUserRecord(dwUserId);
    return p == nullptr ? CString() : p->GetName();
}

// Gives the name alone, or with the second name in brackets: Ann and Bee become Ann[Bee]. A null
// record gives an empty text, so callers pass lookup results on unchecked.
static CString DisplayName(const PlayerRecord* p) {
    if (p == nullptr) return CString();
    CString second = p->GetSecondName();
    if (second.IsEmpty()) return p->GetName();
    CString s;
    s.Format("%s[%s]", p->GetName().GetString(), second.GetString());
    return s;
}

CString CGameFrameApp::GetSeatDisplayName(int nSeat) {
    return DisplayName(SeatRecordIfTaken(nSeat));
}

CString CGameFrameApp::GetUserDisplayName(DWORD dwUserId) {
    return DisplayName(FindUserRecord(dwUserId));
}

// Here the room user record overrides the seat record, the reverse of FindUserRecord. If the seat
// has the flag and the room record lacks it, the answer is FALSE; the seat's flag counts only when
// the user has no room record.
BOOL CGameFrameApp::IsSpecialUser(DWORD dwUserId) {
    if (dwUserId == 0) return FALSE;
    BOOL bSpecial = FALSE;
    for (PlayerRecord& r : m_aSeat)
        if (r.GetUserId() == dwUserId) {
            bSpecial = (r.GetFlags() & PlayerRecord::kFlagSpecial) != 0;
            break;
        }
    for (PlayerRecord& r : m_aRoomUser)
        if (r.GetUserId() == dwUserId) return (r.GetFlags() & PlayerRecord::kFlagSpecial) != 0;
    return bSpecial;
}

BOOL CGameFrameApp::IsBlueDiamondUser(DWORD dwUserId) {
    PlayerRecord* p = FindUserRecord(dwUserId);
    // Goes through FindUserRecord, so for a user in both arrays the seat record's flag decides,
    // unlike in IsSpecialUser.
    return p != nullptr && (p->GetFlags() & PlayerRecord::kFlagBlueDiamond) != 0;
}

int CGameFrameApp::GetUserValueA4(DWORD dwUserId) {
    PlayerRecord* p = FindUserRecord(dwUserId);
    return p == nullptr ? 0 : p->Int<PlayerRecord::kOffValueA4>();
}

CString CGameFrameApp::GetHallText(int n) {
    // find is used because operator[] would add an empty entry for each unknown number asked
    // about.
    auto it = m_HallTexts.find(n);
    return it == m_HallTexts.end() ? CString() : it->second;
}

void CGameFrameApp::SetHallText(int n, const char* pszText) {
    m_HallTexts[n] = pszText;
}

DWORD CGameFrameApp::GetSeatSilver(int nSeat) {
    PlayerRecord* p = SeatRecordIfTaken(nSeat);
    return p == nullptr ? 0 : p->Word<PlayerRecord::kOffSilver>();
}

BOOL CGameFrameApp::PlayerRecordToEntry(DWORD dwUserId, BYTE* pEntry) {
    PlayerRecord* p = FindUserRecord(dwUserId);
    if (p == nullptr || pEntry == nullptr) return FALSE;
    PlayerEntry entry;
    // The caller's entry, kSize bytes, is read first, so any field the conversion does not set
    // goes back with its old value.
    entry.Read(pEntry, PlayerEntry::kSize);
    PlayerRecordToEntry(*p, &entry);
    entry.Write(pEntry);
    return TRUE;
}

// ---------------------------------------------------------------- room flags

BOOL CGameFrameApp::IsReplayRoom() {
    return (m_Room.GetFlags3() & RoomInfo::kFlags3Replay) != 0;
}

BOOL CGameFrameApp::HasRoomFlag40000() {
    return (m_Room.GetFlags3() & RoomInfo::kFlags3Bit40000) != 0;
}

void CGameFrameApp::SetReplayMode(BOOL bOn) {
    m_bReplay = bOn;
    // Replay implies offline, but switching replay off leaves m_bOffline set; SetOffline is the
    // way to clear it.
    if (bOn) m_bOffline = TRUE;
}

int CGameFrameApp::GetReplayTableWord() {
    return IsReplayMode() ? 0 : m_MatchHeader.Int<MatchTableHeader::kOffReplayWord>();
}

BOOL CGameFrameApp::CanRequestForceQuit() {
    if (HasRoomType2()) return FALSE;
    IGameQuitWords* pWords = GetGameData();
    // Counts 0 and 1 still allow a request and 2 ends it. Without quit words there is no limit.
    return pWords == nullptr || pWords->GetForceQuitCount() < 2;
}

BOOL CGameFrameApp::CanMoveSilver() {
    return !IsLookOn() && IsSilverRoom() && HasTypeFlag(RoomInfo::kTypeMoveSilver);
}

// ---------------------------------------------------------------- messages and boxes

void CGameFrameApp::AddChatSystemText(const char* pszText) {
    Scene* pSub = GetSubSystem();
    if (pSub == nullptr || pszText == nullptr) return;
    MsgRecord rec;
    // The text travels as a bare pointer and OnMessage is called directly, not queued.
    // AddSystemLine passes a temporary, so a receiver that keeps the text must copy it.
    MakeMsgRecord(&rec, 0, NM_CHAT_SYSTEM_TEXT, reinterpret_cast<uintptr_t>(pszText), 0);
    pSub->OnMessage(&rec);
}

void CGameFrameApp::SendToSubSystemChild(const char* pszChild, DWORD dwNotice) {
    Scene* pSub = GetSubSystem();
    if (pSub == nullptr) return;
    BaseObject* pChild = pSub->FindObjectByName(pszChild);
    if (pChild == nullptr) return;
    MsgRecord rec;
    MakeMsgRecord(&rec, 0, dwNotice, 0, 0);
    pChild->OnMessage(&rec);
}

void CGameFrameApp::RefreshAdvertBar() {
    SendToSubSystemChild(kAdvertBarName, NM_ADVERT_REFRESH);
}

void CGameFrameApp::RefreshUserList() {
    SendToSubSystemChild("UserListBar", NM_USER_LIST_REFRESH);
}

void CGameFrameApp::RefreshUserListAll() {
    SendToSubSystemChild("UserListBar", NM_USER_LIST_REFRESH_ALL);
}

void CGameFrameApp::ShowMessageBox(const char* pszText, const MsgRecord* pOk, const MsgRecord* pSecond,
                                   int nSeconds, int nStyle, const char* pszPicture) {
    CGameFrame* pFrame = GetGameFrame();
    if (pFrame != nullptr) pFrame->ShowMessageBox(pszText, pOk, pSecond, nSeconds, nStyle, pszPicture);
}

void CGameFrameApp::ShowConfirmBox(const char* pszText, int nSeconds, int nStyle, const char* pszPicture) {
    CGameFrame* pFrame = GetGameFrame();
    if (pFrame != nullptr) pFrame->ShowConfirmBox(pszText, nSeconds, nStyle, pszPicture);
}

void CGameFrameApp::ShowMessageBoxEx(const char* pszText, const char* pszUrl, BOOL bSign, int nSeconds,
                                     int nStyle, const char* pszPicture, const char* pszOk,
                                     const char* pszCancel) {
    CGameFrame* pFrame = GetGameFrame();
    if (pFrame != nullptr)
        pFrame->ShowMessageBoxEx(pszText, pszUrl, bSign, nSeconds, nStyle, pszPicture, pszOk, pszCancel);
}

void CGameFrameApp::PauseUiThread(DWORD dwMs) {
    ::Sleep(dwMs);
}

void CGameFrameApp::CloseMainWindow() {
    // The message is posted, so this returns before the window handles the close, and the caller's
    // stack can unwind first.
    if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr)
        PostMessage(m_pMainWnd->GetSafeHwnd(), WM_CLOSE, 0, 0);
}

void CGameFrameApp::PostWaitText(const char* pszText, BOOL bShow) {
    CGameCommThread* pThread = MJ_GetCommThread();
    // With bShow FALSE a null text is posted whatever pszText holds; CWaitTextScope relies on this
    // to hide the box.
    if (pThread != nullptr) pThread->PostWaitText(bShow ? pszText : nullptr, 0);
}

void CGameFrameApp::PostWaitTextFor(const char* pszText, int nSeconds) {
    CGameCommThread* pThread = MJ_GetCommThread();
    if (pThread != nullptr) pThread->PostWaitText(pszText, nSeconds);
}

// ---------------------------------------------------------------- silver offers, welfare

void CGameFrameApp::ShowSilverOffer(BOOL bBelow, const BYTE* pReply, DWORD nLength) {
    int nCarried = static_cast<int>(MJ_BodyWord(pReply, nLength, 2));
    int nLimit = static_cast<int>(MJ_BodyWord(pReply, nLength, 3));
    if (CanMoveSilver()) {
        Scene* pSub = GetSubSystem();
        BaseObject* pInputBar = pSub == nullptr ? nullptr : pSub->FindObjectByName("InputBar");
        // The input bar is the target of the OK message, so without it no offer is shown.
        if (pInputBar == nullptr) return;
        CString text;
        // The difference is taken so that it reads as positive: with a minimum of 1000 and 300
        // carried the text says 700 short, with a maximum of 5000 and 8000 carried it says 3000
        // over.
        if (bBelow)
            text.Format("本房间最少需携带银子%d两\r\n您只携带了%d两\r\n仍少了%d两,是否从保险箱划银？", nLimit,
                        nCarried, WrapSub(nLimit, nCarried));
        else
            text.Format("本房间最多可携带银子%d两\r\n您携带了%d两\r\n仍超了%d两,是否将银子存入保险箱？",
                        nLimit, nCarried, WrapSub(nCarried, nLimit));
        MsgRecord ok;
        // The cast through DWORD keeps the limit's 32 bits without sign extension where uintptr_t
        // is wider: -1 arrives as 0xFFFFFFFF.
        MakeMsgRecord(&ok, pInputBar->GetId(), NM_SAFEBOX_OFFER,
                      static_cast<uintptr_t>(static_cast<DWORD>(nLimit)), 0);
        ShowMessageBox(text, &ok, nullptr, 10, 0x35, "vtf财神");
        return;
    }
    if (bBelow)
        ShowConfirmBox("对不起，您的银子不够啦！", 10, 0x30, "vtf没钱");
    else
        ShowConfirmBox("客官，您的银子也太多了，快去存起来吧！", 10, 0x30, "vtf财神");
}

void CGameFrameApp::OnSilverBelowMinimum(const BYTE* pReply, DWORD nLength, const DWORD*) {
    ShowSilverOffer(TRUE, pReply, nLength);
}

void CGameFrameApp::OnSilverAboveMaximum(const BYTE* pReply, DWORD nLength, const DWORD*) {
    ShowSilverOffer(FALSE, pReply, nLength);
}

// The line is the server's markup; at most 255 bytes, cut between characters.
void CGameFrameApp::AddSystemLine(const char* pszText, const char* pszDefault) {
    // An empty server text counts like a null one, so the player always gets a reason.
    const char* pszShown = pszText != nullptr && pszText[0] != 0 ? pszText : pszDefault;
    CString line;
    line.Format(" <z=kr系统通知> <c=255>%s\r\n", pszShown);
    // The limit applies to the finished line, so the markup prefix uses up part of the 255 bytes.
    AddChatSystemText(
        line.Left(static_cast<int>(GbkSafeCut(line, static_cast<size_t>(line.GetLength()), 255))));
}

void CGameFrameApp::OnWelfareConfigResult(BOOL bSuccess, const char* pszText, int, const BYTE*) {
    // Success shows nothing here; an override can make use of the value and the record.
    if (!bSuccess) AddSystemLine(pszText, "获取低保活动配置失败!");
}

void CGameFrameApp::OnSilverGrantResult(BOOL bSuccess, const char* pszText, int, int, int, int nAmount) {
    if (!bSuccess) {
        AddSystemLine(pszText, "领取银子失败!");
        return;
    }
    CString text;
    text.Format("已赠送银子%d两到%s中!", nAmount, "游戏");
    ShowMessageBox(text, nullptr, nullptr, 10, 0x34, "vtf财神");
}

// ---------------------------------------------------------------- web pages

CString CGameFrameApp::GetAdvertWindowUrl() {
    char sz[261] = {};
    GetPrivateProfileString("ADVERT", "WWW3", "", sz, sizeof(sz), GetAppIniPath());
    // Trimming comes before the test, so an entry of only spaces counts as unset and the built
    // address is used.
    TrimSpaces(sz);
    if (sz[0] != 0) return CString(sz);
    CString path;
    // Game 12 gives /advert/window/12/vt.htm, joined to the advert host the room supplies.
    path.Format("/advert/window/%d/vt.htm", m_nGameId);
    return m_Web.MakeUrl(m_Room.GetAdvertHost(), path);
}

// Unlike the advert window there is no built address to fall back on: an empty result means none
// is configured.
CString CGameFrameApp::GetPayUrl() {
    char sz[261] = {};
    GetPrivateProfileString("ADVERT", "Pay", "", sz, sizeof(sz), GetAppIniPath());
    TrimSpaces(sz);
    return CString(sz);
}

CString CGameFrameApp::BuildSignedUrl(const char* pszUrl, BOOL bSign) {
    // The sign comes from the hall, for allowed hosts only; without a hall the
    // address goes out as it is.
    if (m_pHall != nullptr) return m_pHall->BuildSignedUrl(pszUrl, bSign);
    return CString(pszUrl ? pszUrl : "");
}

// Runs on the worker thread and is static, with all it needs inside the job, because a detached
// thread can outlive the application object. After a successful post the job belongs to the
// receiver and must not be touched here.
void CGameFrameApp::RunOpenUrlJob(OpenUrlJob* pJob) {
    std::string why;
    // A page that fails to open is only logged; the job is posted back in either case.
    if (!PlatOpenWebUrl(pJob->szUrl, &why)) WriteLog("page not opened: %s", why.c_str());
    // A window that is gone leaves the job with the poster; one that never
    // dispatches it has the queue free it.
    if (!PostMessage(pJob->hWnd, FM_JOB_DONE, reinterpret_cast<WPARAM>(pJob), 0,
                     [](UINT, WPARAM wParam, LPARAM) { delete reinterpret_cast<OpenUrlJob*>(wParam); }))
        delete pJob;
}

void CGameFrameApp::OpenUrlInThread(const char* pszUrl, BOOL bSign) {
    // This return comes before BeginWaitCursor, so the wait cursor count stays balanced.
    if (pszUrl == nullptr) return;
    BeginWaitCursor();
    // The wait text shows the address without its query, at most 32 characters.
    CString shown(pszUrl);
    int nQuery = shown.FindOneOf("?#");
    // The text is cut from the address as passed in, before signing, so neither a query nor the
    // added sign appears on screen: page?uid=5 shows as page.
    if (nQuery >= 0) shown = shown.Left(nQuery);
    shown = shown.Left(static_cast<int>(GbkSafeCut(shown, static_cast<size_t>(shown.GetLength()), 32)));
    CString wait;
    wait.Format("正在打开%s...", shown.GetString());
    PostWaitTextFor(wait, 15);
    OpenUrlJob* pJob = new OpenUrlJob();
    // The handle is taken here so that the worker thread never has to read m_pMainWnd.
    pJob->hWnd = m_pMainWnd == nullptr ? nullptr : m_pMainWnd->GetSafeHwnd();
    CString url = BuildSignedUrl(pszUrl, bSign);
    // At most 1023 bytes are copied, without a terminator; the job's buffer starts zero-filled, so
    // its last byte ends the string.
    size_t n = GbkSafeCut(url, static_cast<size_t>(url.GetLength()), sizeof(pJob->szUrl) - 1);
    std::memcpy(pJob->szUrl, url.GetString(), n);
    // From here the thread owns the job and may already have passed it on or freed it, so pJob
    // must not be used below.
    std::thread(RunOpenUrlJob, pJob).detach();
    EndWaitCursor();
}
