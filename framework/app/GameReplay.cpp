/*
 * Records a table into a replay image and later feeds that image back into the application.
 * RecordHeader begins the image, RecordTable adds the table block and then the players,
 * RecordEvent appends events with their time since the start, and FinishRecord hands the result on
 * for saving. LoadReplay goes the other way: it takes the recording user from the header, restores
 * table and seats, then rewinds to the first event. The game variant fills the application's seat
 * records one by one, while the match variant rebuilds a whole match table body. Both share the
 * pattern of working on m_image and reaching live state through App(), and a saved match replay
 * can also be uploaded.
 */
#include "framework/app/GameReplay.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/EngineUtil.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/GameQuitWords.h"
#include "framework/app/MainGame.h"
#include "framework/app/NoticeIds.h"
#include "net/LinkSettings.h"
#include "platform/base/Clock.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/http/FtpUpload.h"

namespace {

// While this is null, uploads take their target from the link settings.
ReplayUploadFn g_pfnUploader = nullptr;

// Copies a text into a fixed field: cut to at most nMax bytes, the rest zero.
void CopyField(char* pOut, size_t nOutSize, const CString& text, size_t nMax) {
    // Zeroing the whole field first supplies the ending NUL and leaves no stray bytes in the
    // image. The cut counts bytes: a 20-byte text going into a 16-byte field with nMax 15 leaves
    // 15 bytes and one NUL.
    std::memset(pOut, 0, nOutSize);
    const size_t n = std::min({static_cast<size_t>(text.GetLength()), nMax, nOutSize - 1});
    std::memcpy(pOut, text.GetString(), n);
}

// The seats a replay restores: the table's, never more than the
// application has seats or keeps records for.
int RestoredSeats(CGameFrameApp* pApp, int nPlayers) {
    // On playback nPlayers comes from the replay file, so it is bounded on both sides before it
    // serves as a loop limit. With 4 application seats and at least 4 records, a count of 9 gives
    // 4 and a count of -1 gives 0.
    int n = std::min(nPlayers, pApp->GetSeatCount());
    return std::max(0, std::min(n, kSeatRecords));
}

// Both numbers come from one clock reading, so a recording started at midnight cannot pair the old
// date with the new time.
void StampStart(int* pnDate, int* pnTime) {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    *pnDate = ReplayDateNumber(st);
    *pnTime = ReplayTimeNumber(st);
}

// Bytes before the NUL, at most nMax.
size_t FieldLength(const char* psz, size_t nMax) {
    // The bound is tested before the byte is read, so a field filled to its end without a NUL is
    // not overrun.
    size_t n = 0;
    while (n < nMax && psz[n] != '\0') ++n;
    return n;
}

// The image reports where the record's payload starts; stepping back by the head size gives the
// caller the whole record, head first. Null when the image holds no extra record.
const BYTE* ExtraRecordOf(const CReplayImage& image) {
    ReplayEventRecord ev;
    if (!image.GetExtraRecord(&ev)) return nullptr;
    return ev.pData - ReplayEventRecord::kHeadSize;
}

// The slider's release seeks; everything else is the player's.
bool IsSliderRelease(const MsgRecord* pRecord) {
    // A null record counts as no slider release and so goes on to the base class.
    return pRecord != nullptr && pRecord->message == EM_SLIDER_SET;
}

}  // namespace

// Passing null brings back the upload by the link settings.
void MJ_SetReplayUploader(ReplayUploadFn pfn) {
    g_pfnUploader = pfn;
}

namespace {

// The upload of the match: [FTP] of the link settings (Server, User,
// Password; Port and CAFile optional), TLS required. None of the values
// reaches the log.
void UploadWithSettings(const char* pszPath, const char* pszName) {
    const CString ini = CLinkSettings::DefaultPath();
    char szServer[64] = {}, szUser[32] = {}, szPassword[32] = {}, szCa[MAX_PATH] = {};
    GetPrivateProfileString("FTP", "Server", "", szServer, sizeof(szServer), ini);
    GetPrivateProfileString("FTP", "User", "", szUser, sizeof(szUser), ini);
    GetPrivateProfileString("FTP", "Password", "", szPassword, sizeof(szPassword), ini);
    GetPrivateProfileString("FTP", "CAFile", "", szCa, sizeof(szCa), ini);
    // Without a server the upload is dropped with a log line, before any thread is started.
    if (szServer[0] == '\0') {
        WriteDailyLog("replay upload of %s: no server set", pszName);
        return;
    }
    MJ_FTP_OPTIONS opt;
    opt.nPort = static_cast<int>(GetPrivateProfileInt("FTP", "Port", 21, ini));
    if (szCa[0] != '\0') opt.strCaFile = MapPathToDisk(szCa);
    // The callback runs on the worker, possibly after the caller's path is gone, so it carries its
    // own copy of the name.
    const std::string name = pszName;
    std::thread worker = FtpUploadStart(
        pszPath, szServer, "", pszName, szUser, szPassword, nullptr, 0, opt, [name](const MJ_FTP_RESULT& r) {
            WriteDailyLog("replay upload of %s: %s", name.c_str(), r.bOk ? "done" : "failed");
        });
    std::memset(szPassword, 0, sizeof(szPassword));
    // Destroying a thread object that is still joinable ends the program, so it must be detached
    // before it goes out of scope. The caller does not wait; the outcome shows up in the daily
    // log.
    worker.detach();  // the worker owns its job until it ends
}

}  // namespace

// Splits off the file name at the last slash or backslash, so "a/b\c.dat" is sent as "c.dat". A
// path without a separator is its own name. A null or empty path does nothing.
void MJ_StartReplayUpload(const char* pszPath) {
    if (pszPath == nullptr || *pszPath == '\0') return;
    const char* pszName = pszPath;
    for (const char* p = pszPath; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/') pszName = p + 1;
    if (g_pfnUploader != nullptr)
        g_pfnUploader(pszPath, pszName);
    else
        UploadWithSettings(pszPath, pszName);
}

// ================================================================ game variant

DWORD CGameReplay::OnMessage(MsgRecord* pRecord) {
    // The slider's release is handled here and answered with 1, without passing through the base
    // class; other messages get the base class's answer.
    if (!IsSliderRelease(pRecord)) return CReplayPlayer::OnMessage(pRecord);
    OnSliderReleased(pRecord);
    return 1;
}

// Recording is started before the application is looked up, so that step happens even when there
// is no application to describe and no header is begun.
void CGameReplay::RecordHeader() {
    StartRecording();
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    ReplayHeader h;
    CopyField(h.szGameCode, sizeof(h.szGameCode), pApp->GetGameCode(), sizeof(h.szGameCode) - 1);
    h.nGameId = static_cast<int>(pApp->GetGameId());
    h.nVersionMajor = pApp->GetVersionMajor();
    h.nVersionMinor = pApp->GetVersionMinor();
    h.nUserId = static_cast<int>(pApp->GetMyUserId());
    h.nSeat = pApp->GetMySeat();
    StampStart(&h.nStartDate, &h.nStartTime);
    m_image.Begin(h);
}

void CGameReplay::RecordTable() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    ReplayTableBlock t;
    t.nRoomId = static_cast<int>(pApp->GetRoomId());
    t.nTableNo = pApp->GetTableNo();
    t.nPlayerCount = pApp->GetSeatCount();
    t.nRoomOptions = static_cast<int>(pApp->GetRoomOptions());
    t.nSilverRoom = pApp->IsSilverRoom() ? 1 : 0;
    // Without game data the four context words keep the block's initial values.
    if (IGameQuitWords* pData = pApp->GetGameData()) {
        t.nContextWord8 = pData->GetRoundNumber();
        t.nContextWord9 = pData->GetBaseSilver();
        t.nContextWord10 = pData->GetBaseScore();
        t.nContextWord11 = pData->GetBankerChair();
    }
    t.nRoomTypeFlags = static_cast<int>(pApp->GetRoomTypeFlags());
    // When the table block is refused no player blocks are written, so players do not appear in
    // the image without their table.
    if (!m_image.AppendTable(t)) return;
    const int n = RestoredSeats(pApp, t.nPlayerCount);
    for (int i = 0; i < n; ++i) RecordPlayer(i);
}

void CGameReplay::RecordPlayer(int nSeat) {
    CGameFrameApp* pApp = App();
    const PlayerRecord* pRecord = pApp != nullptr ? pApp->GetSeatRecord(nSeat) : nullptr;
    // A seat without a record adds no block.
    if (pRecord == nullptr) return;
    const PlayerRecord& r = *pRecord;
    ReplayPlayerBlock b;
    b.nUserId = r.Int<PlayerRecord::kOffUserId>();
    b.nFlags = r.Int<PlayerRecord::kOffFlags>();
    b.nStatus = r.Int<PlayerRecord::kOffStatus>();
    b.nSeat = r.Int<PlayerRecord::kOffSeat>();
    b.aRecordWords68[0] = r.Int<PlayerRecord::kOffWord68>();
    b.aRecordWords68[1] = r.Int<PlayerRecord::kOffWord72>();
    b.aRecordWords68[2] = r.Int<PlayerRecord::kOffWord76>();
    CopyField(b.szUserName, sizeof(b.szUserName), r.GetName(), sizeof(b.szUserName) - 1);
    // The second name is held to 15 bytes whatever the size of the block's field.
    CopyField(b.szSecondName, sizeof(b.szSecondName), r.GetSecondName(), 15);
    b.nSilver = r.Int<PlayerRecord::kOffSilver>();
    b.nRecordWord84 = r.Int<PlayerRecord::kOffLevelIndex>();
    CopyField(b.szLevel, sizeof(b.szLevel), r.GetLevelText(), sizeof(b.szLevel) - 1);
    b.nScore = r.Int<PlayerRecord::kOffScore>();
    b.nDisconnects = r.Int<PlayerRecord::kOffDisconnects>();
    b.nWins = r.Int<PlayerRecord::kOffWins>();
    b.nLosses = r.Int<PlayerRecord::kOffLosses>();
    b.nDraws = r.Int<PlayerRecord::kOffDraws>();
    b.aRecordWords132[0] = r.Int<PlayerRecord::kOffRounds>();
    b.aRecordWords132[1] = r.Int<PlayerRecord::kOffRawTime>();
    m_image.AppendPlayer(b);
}

void CGameReplay::RecordEvent(int nId, const void* pData, int nLength) {
    // The unsigned difference stays right when the tick counter wraps: a start at 0xFFFFFF00 and
    // an event at 0x00000100 give 0x200, that is 512 ms.
    m_image.AppendEvent(GetTickCount() - m_dwRecordStartTick, nId, pData, nLength);
}

void CGameReplay::StoreExtraRecord(const void* pRecord, int nSize) {
    m_image.StoreExtraRecord(pRecord, nSize);
}

CString CGameReplay::FinishRecord(int bSave) {
    return FinishImage(bSave);
}

const BYTE* CGameReplay::GetExtraRecord() {
    return ExtraRecordOf(m_image);
}

// Answers 0 before touching the application when the image does not load. The recording user and
// seat are taken over before StartPlayback, so the table is restored with them already in place.
// The 1 speaks for the load alone, since StartPlayback returns no result.
int CGameReplay::LoadReplay(const void* pFile, int nSize) {
    if (!LoadImage(pFile, nSize)) return 0;
    ReplayHeader h;
    m_image.ReadHeader(&h);
    TakeRecordingUser(static_cast<DWORD>(h.nUserId), h.nSeat);
    StartPlayback();
    return 1;
}

void CGameReplay::StartPlayback() {
    CGameFrameApp* pApp = App();
    const BYTE* pTable = GetTableBlock();
    if (pApp == nullptr || pTable == nullptr) return;
    // The table goes in first, through the application's own room update, and the seats are filled
    // after it.
    pApp->ApplyRoomUpdate(pTable, ReplayTableBlock::kSize);
    const int n = RestoredSeats(pApp, m_image.GetPlayerCount());
    for (int i = 0; i < n; ++i) {
        const BYTE* pBlock = GetPlayerBlock(i);
        PlayerRecord* pRecord = pApp->GetSeatRecord(i);
        // A seat lacking either its block or its record is passed over, and the remaining seats
        // are still restored.
        if (pBlock == nullptr || pRecord == nullptr) continue;
        pApp->CopyPlayerFields(pRecord, pBlock, ReplayPlayerBlock::kSize);
        // Blocks stand in seat order: a file cannot put a record at another seat.
        pRecord->SetInt<PlayerRecord::kOffSeat>(i);
    }
    if (CMainGame* pMain = pApp->GetMainGame()) {
        // Called directly, not posted, and only after the seats are filled, so the main game
        // handles the notice with the restored records in place.
        MsgRecord rec{pMain->GetId(), NM_REPLAY_NOTICE, 0, 0};
        pMain->OnMessage(&rec);
    }
    Rewind();
    SeekToEvent(0);
}

// ================================================================ match variant

DWORD CGameReplayEx::OnMessage(MsgRecord* pRecord) {
    if (!IsSliderRelease(pRecord)) return CReplayPlayer::OnMessage(pRecord);
    OnSliderReleased(pRecord);
    return 1;
}

// Differs from the game variant in what it carries: the title and a match word, and no game id.
void CGameReplayEx::RecordHeader() {
    StartRecording();
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    ReplayHeaderEx h;
    CopyField(h.szGameCode, sizeof(h.szGameCode), pApp->GetGameCode(), sizeof(h.szGameCode) - 1);
    h.nVersionMajor = pApp->GetVersionMajor();
    h.nVersionMinor = pApp->GetVersionMinor();
    h.nUserId = static_cast<int>(pApp->GetMyUserId());
    h.nSeat = pApp->GetMySeat();
    CopyField(h.szTitle, sizeof(h.szTitle), pApp->GetTitleText(), sizeof(h.szTitle) - 1);
    h.nMatchWord = static_cast<int>(pApp->GetMatchHeaderWord1());
    StampStart(&h.nStartDate, &h.nStartTime);
    m_image.Begin(h);
}

void CGameReplayEx::RecordTable() {
    CGameFrameApp* pApp = App();
    if (pApp == nullptr) return;
    // Room, table number and player count come from the match table header here, not from the
    // application's room values.
    const MatchTableHeader& mh = pApp->GetMatchTableHeader();
    ReplayTableBlockEx t;
    t.nRoomId = mh.Int<MatchTableHeader::kOffRoomId>();
    t.nMatchWord = mh.Int<MatchTableHeader::kOffMatchWord>();
    t.nTableNo = mh.GetTableNo();
    t.nPlayerCount = mh.GetPlayerCount();
    // Consecutive 4-byte words from offset 116: index 2 is read at 124. StartPlayback writes them
    // back by the same formula, so the two loops must change together.
    for (int i = 0; i < ReplayTableBlockEx::kHeaderWords; ++i)
        t.aHeaderWords116[i] = mh.IntAt(116 + 4 * static_cast<DWORD>(i));
    // The explicit length of 16 keeps the read inside this header field, which ends where the next
    // text begins at 160. At most 15 bytes are kept when the block's field is also 16 long.
    CopyField(t.szText144, sizeof(t.szText144), CString(reinterpret_cast<const char*>(mh.Data() + 144), 16),
              sizeof(t.szText144) - 1);
    // This text takes up the rest of the header, so its length follows from the header size.
    CopyField(t.szText160, sizeof(t.szText160),
              CString(reinterpret_cast<const char*>(mh.Data() + 160),
                      static_cast<int>(MatchTableHeader::kSize - 160)),
              sizeof(t.szText160) - 1);
    if (!m_image.AppendTable(t)) return;
    const int n = RestoredSeats(pApp, t.nPlayerCount);
    for (int i = 0; i < n; ++i) RecordPlayer(i);
}

void CGameReplayEx::RecordPlayer(int nSeat) {
    CGameFrameApp* pApp = App();
    // The seat is checked against the match player limit before it is used to fetch a record.
    if (pApp == nullptr || nSeat < 0 || nSeat >= kMatchPlayers) return;
    const MatchPlayerRecord m = pApp->GetMatchPlayerRecord(nSeat);
    ReplayPlayerBlockEx b;
    // Five words from the record's start, offsets 0 to 16. These offsets and those below are
    // mirrored in StartPlayback.
    for (int i = 0; i < 5; ++i) b.aRecordWords0[i] = m.IntAt(4 * static_cast<DWORD>(i));
    CopyField(b.szUserName, sizeof(b.szUserName), m.GetName(), sizeof(b.szUserName) - 1);
    CopyField(b.szSecondName, sizeof(b.szSecondName),
              CString(reinterpret_cast<const char*>(m.Data() + MatchPlayerRecord::kOffSecondName), 16),
              sizeof(b.szSecondName) - 1);
    b.aRecordWords96[0] = m.IntAt(96);
    b.aRecordWords96[1] = m.IntAt(100);
    b.nRecordWord264 = m.IntAt(264);
    // Eight words, offsets 184 to 212.
    for (int i = 0; i < 8; ++i) b.aRecordWords184[i] = m.IntAt(184 + 4 * static_cast<DWORD>(i));
    m_image.AppendPlayer(b);
}

void CGameReplayEx::RecordEvent(int nId, const void* pData, int nLength) {
    m_image.AppendEvent(GetTickCount() - m_dwRecordStartTick, nId, pData, nLength);
}

void CGameReplayEx::StoreExtraRecord(const void* pRecord, int nSize) {
    m_image.StoreExtraRecord(pRecord, nSize);
}

CString CGameReplayEx::FinishRecord(int bSave) {
    const CString path = FinishImage(bSave);
    // Only a file that was written goes out.
    CGameFrameApp* pApp = App();
    // An upload needs a requested save, a path that came back and a table word other than 0. The
    // path is returned to the caller whether or not an upload was started.
    if (bSave && !path.IsEmpty() && pApp != nullptr && pApp->GetReplayTableWord() != 0)
        MJ_StartReplayUpload(path);
    return path;
}

const BYTE* CGameReplayEx::GetExtraRecord() {
    return ExtraRecordOf(m_image);
}

int CGameReplayEx::LoadReplay(const void* pFile, int nSize) {
    if (!LoadImage(pFile, nSize)) return 0;
    ReplayHeaderEx h;
    m_image.ReadHeader(&h);
    TakeRecordingUser(static_cast<DWORD>(h.nUserId), h.nSeat);
    StartPlayback();
    return 1;
}

// Rebuilds the match table as one block of bytes and passes it to CopyMatchTable in a single call,
// instead of setting seats one at a time as the game variant does.
void CGameReplayEx::StartPlayback() {
    CGameFrameApp* pApp = App();
    ReplayTableBlockEx t;
    if (pApp == nullptr || !m_image.ReadTable(&t)) return;
    // Bounded by the application's seats, its seat records and the match table's own maximum,
    // because the count comes from the file and sizes the buffer below.
    const int n = std::min(RestoredSeats(pApp, t.nPlayerCount), MatchTableHeader::kMaxPlayers);

    // The match table as the server would send it: the header and one match
    // record per seat, each the application's own with the carried fields.
    std::vector<BYTE> body(MatchTableHeader::kSize + MatchPlayerRecord::kSize * static_cast<size_t>(n), 0);
    BYTE* pHeader = body.data();
    // Starting from the application's current header keeps its values wherever the replay carries
    // none.
    pApp->GetMatchTableHeader().Write(pHeader);
    MatchTableHeader mh;
    mh.Read(pHeader, MatchTableHeader::kSize);
    mh.SetIntAt(MatchTableHeader::kOffRoomId, t.nRoomId);
    mh.SetIntAt(MatchTableHeader::kOffMatchWord, t.nMatchWord);
    mh.SetIntAt(MatchTableHeader::kOffTableNo, t.nTableNo);
    // The bounded count is written, not the file's, so the header agrees with the number of
    // records behind it. If the file says 6 and the bound is 4, the body holds 4 records and says
    // 4.
    mh.SetIntAt(MatchTableHeader::kOffPlayerCount, n);
    for (int i = 0; i < ReplayTableBlockEx::kHeaderWords; ++i)
        mh.SetIntAt(116 + 4 * static_cast<DWORD>(i), t.aHeaderWords116[i]);
    mh.Write(pHeader);
    // The texts are put straight into the bytes, which must come after Write, since Write fills
    // the header from mh and mh still holds the application's texts. Clearing all 16 bytes removes
    // the rest of a longer old text, and copying at most 15 leaves the last one as NUL.
    std::memset(pHeader + 144, 0, 16);
    std::memcpy(pHeader + 144, t.szText144, std::min<size_t>(std::strlen(t.szText144), 15));
    std::memset(pHeader + 160, 0, MatchTableHeader::kSize - 160);
    // The length is bounded by the source field as well as by the room left in the header. The
    // limit of size minus 161 is one less than the space from 160 on, which keeps the final byte
    // zero.
    std::memcpy(
        pHeader + 160, t.szText160,
        std::min<size_t>(FieldLength(t.szText160, sizeof(t.szText160)), MatchTableHeader::kSize - 161));

    for (int i = 0; i < n; ++i) {
        ReplayPlayerBlockEx b;
        // One unreadable player block abandons the playback before CopyMatchTable, so a half-built
        // table does not reach the application.
        if (!m_image.ReadPlayer(i, &b)) return;
        // A copy of the application's record is the base, so words the replay does not carry keep
        // their present values.
        MatchPlayerRecord m = pApp->GetMatchPlayerRecord(i);
        BYTE rec[MatchPlayerRecord::kSize];
        for (int w = 0; w < 5; ++w) m.SetIntAt(4 * static_cast<DWORD>(w), b.aRecordWords0[w]);
        m.SetIntAt(96, b.aRecordWords96[0]);
        m.SetIntAt(100, b.aRecordWords96[1]);
        m.SetIntAt(264, b.nRecordWord264);
        for (int w = 0; w < 8; ++w) m.SetIntAt(184 + 4 * static_cast<DWORD>(w), b.aRecordWords184[w]);
        m.Write(rec);
        // As with the header texts, the names go in after Write so that the recorded ones win.
        // Each field is cleared first and filled to one byte less than its size: 31 of 32 here, 15
        // of 16 for the second name.
        std::memset(rec + MatchPlayerRecord::kOffName, 0, 32);
        std::memcpy(rec + MatchPlayerRecord::kOffName, b.szUserName, FieldLength(b.szUserName, 31));
        std::memset(rec + MatchPlayerRecord::kOffSecondName, 0, 16);
        std::memcpy(rec + MatchPlayerRecord::kOffSecondName, b.szSecondName, FieldLength(b.szSecondName, 15));
        // Record i sits behind the header and the i records before it, so record 0 starts right at
        // the header's end.
        std::memcpy(body.data() + MatchTableHeader::kSize + MatchPlayerRecord::kSize * static_cast<size_t>(i),
                    rec, sizeof(rec));
    }
    // A refusal is only logged; the frame is still notified and the replay still rewinds.
    if (!pApp->CopyMatchTable(body.data(), static_cast<DWORD>(body.size())))
        WriteDailyLog("replay: the recorded match table was refused");
    // The frame is told after the copy, so it finds the table that was just handed over.
    if (CGameFrame* pFrame = pApp->GetGameFrame()) pFrame->OnMatchTable();
    Rewind();
    SeekToEvent(0);
}
