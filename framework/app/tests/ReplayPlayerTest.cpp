// The replay recorder and player in a real engine window (offscreen) on the
// fake clock: files recorded through the player and opened again, playback
// through a recording notification handler, the timed pace, the buttons, the
// hints, the progress text and the save folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/controls/Slider.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameQuitWords.h"
#include "framework/app/GameReplay.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/ReplayFormat.h"
#include "framework/app/ReplayStart.h"
#include "framework/app/ServerNotifyHandler.h"
#include "platform/base/Gbk.h"
#include "platform/base/MessageBox.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/base/SystemFolder.h"
#include "platform/win/AppRunner.h"
#include "testsupport/FtpPeer.h"
#include "testsupport/GameFrameTestSupport.h"
#include "testsupport/TempFolder.h"

namespace {

using frametest::FixtureImage;

// What the handler saw of one notification.
struct Seen {
    int nId;
    std::string body;
    // Copied from the player's flag while the notification runs, because the player has switched
    // the sound back on by the time a test looks at the list.
    bool bMuted;
};

// Notes each notification before deciding its outcome, so refused and throwing ids appear in the
// list as well. The tests compare Ids() with the expected order of playback and clear the list
// between steps.
class CRecordingHandler : public CServerNotifyHandler {
public:
    // The answer 1 means taken and 0 means refused. The body is copied with its length, so it
    // stays valid after the player moves on, and zero bytes inside it survive.
    int DispatchNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) override {
        seen.push_back({static_cast<int>(dwCode), std::string(reinterpret_cast<const char*>(pBody), nLength),
                        pMuted != nullptr && *pMuted});
        // The throw comes after the push, which is how a test can tell that a failing event was
        // delivered once and then skipped.
        if (static_cast<int>(dwCode) == nThrowId) throw std::runtime_error("bad body");
        return static_cast<int>(dwCode) == nRefuseId ? 0 : 1;
    }
    std::vector<int> Ids() const {
        std::vector<int> out;
        for (const Seen& s : seen) out.push_back(s.nId);
        return out;
    }
    std::vector<Seen> seen;
    // Points at the bMuted flag of the player made by StartPlayer and is not owned. While it is
    // null, notifications count as not muted.
    const bool* pMuted = nullptr;
    // -1 matches none of the event ids the tests use, so by default nothing is refused or thrown.
    int nRefuseId = -1;
    int nThrowId = -1;
};

// The game data with the table words a recording takes.
class CTableWords : public IGameQuitWords {
public:
    int GetForceQuitCount() override { return 0; }
    void SetForceQuitCount(int) override {}
    DWORD GetForceQuitTick() override { return 0; }
    void SetForceQuitTick(DWORD) override {}
    int GetRoundNumber() override { return nRound; }
    int GetBaseSilver() override { return nBaseSilver; }
    int GetBaseScore() override { return nBaseScore; }
    int GetBankerChair() override { return nBanker; }
    // Record() puts four different values here (6, 500, 2, 3), so two words swapped in the table
    // block would show up in the comparison.
    int nRound = 0, nBaseSilver = 0, nBaseScore = 0, nBanker = 0;
};

// Opens the application's protected state to the tests. The Put functions fill what a recording
// reads, and ClearSeats and ForgetMe wipe it before the file is opened, so that values found
// afterwards must come from the file.
class CReplayApp : public frametest::CTestApp {
public:
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    IGameQuitWords* GetGameData() override { return &words; }
    CTableWords words;
    // The title sits at byte 72 of the match text block, and the zeroed rest of the block ends the
    // string. The copy does not check a length, so the title must fit in the block behind that
    // offset.
    void SetTitle(const char* psz) {
        BYTE block[MatchTextBlock::kSize] = {};
        std::memcpy(block + 72, psz, std::strlen(psz));
        m_MatchText.Read(block, sizeof(block));
    }
    // Wins are set to 10 + i and silver is given per seat, so each seat holds its own numbers and
    // a record restored at the wrong seat is noticed.
    void PutSeat(int i, DWORD dwUser, const char* pszName, int nSilver) {
        PlayerRecord& r = m_aSeat[i];
        r.SetWord<PlayerRecord::kOffUserId>(dwUser);
        r.SetInt<PlayerRecord::kOffSeat>(i);
        r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(pszName);
        r.SetInt<PlayerRecord::kOffSilver>(nSilver);
        r.SetInt<PlayerRecord::kOffWins>(10 + i);
    }
    // Fills the match form of a player, which is a different record from the seat record. The
    // match test sets only these and later expects seat records, so the conversion between the two
    // has to run.
    void PutMatchPlayer(int i, DWORD dwUser, const char* pszName) {
        MatchPlayerRecord& m = m_aMatchPlayer[i];
        m.SetWord<MatchPlayerRecord::kOffUserId>(dwUser);
        m.SetText<MatchPlayerRecord::kOffName, MatchPlayerRecord::kNameSize>(pszName);
        m.SetIntAt(MatchPlayerRecord::kOffScore, 100 * (i + 1));
    }
    // nUploadSwitch decides whether a finished match recording is handed to the uploader: with 0
    // the upload list stays empty, with 1 one entry arrives.
    void PutMatchHeader(int nRoom, int nTable, int nPlayers, int nUploadSwitch) {
        m_MatchHeader.SetIntAt(MatchTableHeader::kOffRoomId, nRoom);
        m_MatchHeader.SetIntAt(MatchTableHeader::kOffTableNo, nTable);
        m_MatchHeader.SetIntAt(MatchTableHeader::kOffPlayerCount, nPlayers);
        m_MatchHeader.SetIntAt(MatchTableHeader::kOffReplayWord, nUploadSwitch);
    }
    void PutMe(DWORD dwUser, int nSeat) {
        m_dwMyUserId = dwUser;
        m_nMySeat = nSeat;
    }
    // The table number is a member of the application, while the other three words live in the
    // room record.
    void PutRoom(DWORD dwRoom, int nTable, DWORD dwOptions, DWORD dwTypeFlags) {
        m_Room.SetWord<RoomInfo::kOffRoomId>(dwRoom);
        m_nTableNo = nTable;
        m_Room.SetWord<RoomInfo::kOffOptions>(dwOptions);
        m_Room.SetWord<RoomInfo::kOffTypeFlags>(dwTypeFlags);
    }
    void ClearSeats() {
        for (PlayerRecord& r : m_aSeat) r.Clear();
    }
    // Uses user 0 and seat -1, which no recording here contains, so a load that forgot to restore
    // the player's identity cannot pass by accident.
    void ForgetMe() {
        m_dwMyUserId = 0;
        m_nMySeat = -1;
    }
    CRecordingHandler handler;
};

// Keeps the message codes sent to the main game and answers 1 without calling the base class, so
// the replay notices can be counted without the game reacting to them.
class CRecMainGame : public CMainGame {
public:
    DWORD OnMessage(MsgRecord* p) override {
        notices.push_back(p->message);
        return 1;
    }
    std::vector<DWORD> notices;
};

// Collects what the player asks of the frame. Message boxes are stored as text instead of being
// shown, so a warning cannot hold up a test, and matchTables counts the match table refreshes.
class CRecFrame : public CGameFrame {
public:
    void OnMatchTable() override { ++matchTables; }
    void ShowMessageBox(const char* pszText, const MsgRecord*, const MsgRecord*, int, int,
                        const char*) override {
        boxes.push_back(pszText != nullptr ? pszText : "");
    }
    int matchTables = 0;
    std::vector<std::string> boxes;
};

// The players with their sound switch seen.
template <class Base>
class CTestReplay : public Base {
public:
    // The base version is not called. bMuted is the current state, which the handler reads through
    // its pointer, and mutes is the history, so a seek that switches off and on once leaves
    // exactly true, false.
    void SetSoundMuted(BOOL b) override {
        bMuted = b != FALSE;
        mutes.push_back(bMuted);
    }
    bool bMuted = false;
    std::vector<bool> mutes;
};
using CGamePlayer = CTestReplay<CGameReplay>;
using CMatchPlayer = CTestReplay<CGameReplayEx>;

// Pictures the replay board asks for by name. Stop is 30 pixels wide and Play 32, which lets the
// tests tell from the button's width which of the two is shown.
const std::vector<FixtureImage>& ReplayImages() {
    static const std::vector<FixtureImage> images = {
        {"Rep_bitBoard", 520, 48, 1},   {"Rep_btnPlay", 32, 32, 4},      {"Rep_btnStop", 30, 30, 4, 60},
        {"Rep_btnReset", 32, 32, 4},    {"Rep_btnPreStep", 32, 32, 4},   {"Rep_btnNextStep", 32, 32, 4},
        {"Rep_btnOpenFile", 32, 32, 4}, {"Rep_Rrogressbar", 200, 10, 2}, {"GameIcon", 18, 18, 1},
    };
    return images;
}

// The uploader is installed as a plain function, so its results go to a static list. That list
// outlives a test, and SetUp has to clear it.
struct Uploads {
    static std::vector<std::string>& List() {
        static std::vector<std::string> list;
        return list;
    }
    // Path and remote name are joined with a bar, a character not allowed in Windows file names,
    // so one string comparison checks both.
    static void Record(const char* pszPath, const char* pszName) {
        List().push_back(std::string(pszPath) + "|" + pszName);
    }
};

class ReplayTest : public frametest::GameFrameTest {
protected:
    // The base fixture comes first. Then the system folder is moved to a temporary one whose ini
    // names hall/hall.exe, which makes the hall folder the root the replays are saved under. The
    // recording uploader keeps match tests off the network.
    void SetUp() override {
        GameFrameTest::SetUp();
        SetSystemFolderForTests(m_sys.Path().c_str());
        ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "ExePath", m_hall.Win("hall/hall.exe").c_str(),
                                              m_sys.Win("qorb.ini").c_str()));
        Uploads::List().clear();
        MJ_SetReplayUploader(&Uploads::Record);
    }
    // Undoes the global settings in reverse order, before the base fixture takes down what it set
    // up. Both are process-wide and would otherwise reach the next test.
    void TearDown() override {
        MJ_SetReplayUploader(nullptr);
        SetSystemFolderForTests(nullptr);
        GameFrameTest::TearDown();
    }

    // Builds application, window, engine, main game and player in that order, since each step uses
    // the one before. Answers null when the window cannot be created, which is why the tests
    // assert on the result first. P selects the game or the match player, and bMatch must agree
    // with it.
    template <class P = CGamePlayer>
    P* StartPlayer(bool bMatch = false) {
        auto app = std::make_unique<CReplayApp>();
        app->SetGameName("测试麻将");
        app->SetMatch(bMatch ? TRUE : FALSE);
        // The fixture's m_app owns the application. The typed pointer is kept beside it to reach
        // the Put functions without a cast.
        m_pApp = app.get();
        m_app = std::move(app);
        m_wnd = std::make_unique<frametest::CTestFrameWnd>();
        RECT rc{0, 0, 1024, 768};
        if (!m_wnd->Create("frame", WS_POPUP | WS_VISIBLE, 0, rc, nullptr)) return nullptr;
        SetAppMainWindow(m_wnd->GetSafeHwnd());
        std::vector<FixtureImage> images = frametest::FrameImages();
        images.insert(images.end(), ReplayImages().begin(), ReplayImages().end());
        // Removes the first GameIcon of the merged list. The frame's pictures stand in front, so
        // if they have one, it goes and the 18 x 18 icon of the replay list remains. ReplayImages
        // always holds one, so the search cannot come back empty-handed and erase at the end.
        images.erase(std::find_if(images.begin(), images.end(), [](const FixtureImage& i) {
            return std::strcmp(i.pszName, "GameIcon") == 0;
        }));
        m_pFrame = new CRecFrame();
        m_pApp->pFrame = m_pFrame;
        m_wnd->InitEngine(m_pFrame, Resources(images));
        Run(20);
        m_pMain = new CRecMainGame();
        m_pFrame->SetMainGame(m_pMain);
        P* p = new P();
        // The player is added to the frame before it is placed and shown. From here on the tests
        // use it through a plain pointer and do not delete it.
        m_pFrame->AddObject(p);
        p->SetPos(500, 600);
        p->Show();
        // Longest wait between two events, in milliseconds. The timed test relies on it: a gap of
        // 20000 is played as 5000.
        p->SetMaxStepDelay(5000);
        // Connects the handler to this very player, so every notification is stored together with
        // the mute state at that moment.
        m_pApp->handler.pMuted = &p->bMuted;
        return p;
    }

    CReplayApp& App() { return *m_pApp; }

    // Four seats, me at seat 2, and a recording of the given events (time, id, body).
    struct Ev {
        // Milliseconds after the start of the recording, not after the event before.
        DWORD dwTime;
        int nId;
        std::string body;
    };
    // Runs a whole recording: the table state is set, header and table are written from it, the
    // events follow at their times, then the extra record, and FinishRecord(1) saves the file and
    // answers its path. User ids are 1001 to 1004 and seat 2 is the own one, so the own user is
    // 1003. The image is empty afterwards, so a replay loaded before is gone.
    CString Record(CReplayPlayer* p, const std::vector<Ev>& events, const std::string& extra = "") {
        App().PutRoom(77, 5, 4, 0x20);
        App().words = CTableWords();
        App().words.nRound = 6;
        App().words.nBaseSilver = 500;
        App().words.nBaseScore = 2;
        App().words.nBanker = 3;
        App().PutMe(1003, 2);
        for (int i = 0; i < 4; ++i)
            App().PutSeat(i, 1001 + static_cast<DWORD>(i), ("玩家" + std::to_string(i)).c_str(), 500 * i);
        p->RecordHeader();
        p->RecordTable();
        // The times are added to this tick taken once, so they do not pile up: events at 0 and
        // 1500 give a duration of 1500.
        const DWORD dwStart = GetTickCount();
        for (const Ev& e : events) {
            // RecordEvent takes no time argument. The fake clock must be moved before the call,
            // because the event's time is read from it.
            m_log->SetTick(dwStart + e.dwTime);
            p->RecordEvent(e.nId, e.body.data(), static_cast<int>(e.body.size()));
        }
        if (!extra.empty()) {
            // An extra record is passed in with its 12-byte head: four zero bytes, the id at 4,
            // the body length at 8, then the body. For "extra" that makes 12 + 5 = 17 bytes.
            std::string rec(12, '\0');
            const int nId = 7777, nLen = static_cast<int>(extra.size());
            std::memcpy(&rec[4], &nId, 4);
            std::memcpy(&rec[8], &nLen, 4);
            rec += extra;
            p->StoreExtraRecord(rec.data(), static_cast<int>(rec.size()));
        }
        // The 1 asks for the file to be written. With 0 the path is answered but nothing is saved.
        return p->FinishRecord(1);
    }
    // A loaded game: events recorded and opened again by the same player.
    void Loaded(CReplayPlayer* p, const std::vector<Ev>& events, const std::string& extra = "") {
        // The seats and the own identity are wiped between saving and opening, so the state
        // afterwards comes from the file. An ASSERT in here only leaves this helper and not the
        // test that called it.
        const CString path = Record(p, events, extra);
        ASSERT_FALSE(path.IsEmpty());
        App().ClearSeats();
        App().ForgetMe();
        p->OpenReplayFile(path);
        ASSERT_FALSE(p->GetImage().IsEmpty());
        // Opening already plays the first event, so the list is emptied here. Tests start with the
        // cursor at 1 and an empty list, and the first id they see is normally that of the second
        // event.
        App().handler.seen.clear();
    }

    mjtest::CTempFolder m_sys;
    mjtest::CTempFolder m_hall;
    CReplayApp* m_pApp = nullptr;
    CRecFrame* m_pFrame = nullptr;
    CRecMainGame* m_pMain = nullptr;
};

// A missing button counts as disabled, so the check does not crash on null.
bool Enabled(Button* b) {
    return b != nullptr && b->IsInputEnabled();
}

// ---------------------------------------------------------------- record, save, open

TEST_F(ReplayTest, GameRecordingOpensAgainWithItsTableSeatsAndOwnSeat) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    const CString path = Record(p, {{0, 211040, "deal"}, {1500, 222100, "discard"}});
    ASSERT_FALSE(path.IsEmpty());
    EXPECT_TRUE(p->GetImage().IsEmpty()) << "finishing leaves the image empty";
    EXPECT_EQ(p->IsRecording(), 0);

    // The header of the file as the format lays it out.
    const std::string file = mjtest::ReadWholeFile(MapPathToDisk(path));
    // The highest word read below starts at 76 and ends at 80, so this check keeps the reads
    // inside the file.
    ASSERT_GT(file.size(), 108u);
    // Copies four bytes out instead of casting the pointer, so the position in the string need not
    // be aligned for an int.
    auto word = [&](size_t off) {
        int v;
        std::memcpy(&v, file.data() + off, 4);
        return v;
    };
    // Eleven bytes are compared, including the zero after each of the two texts, which a string
    // comparison would stop at.
    EXPECT_EQ(std::memcmp(file.data(), "KrRep\0pavu\0", 11), 0);
    // Major and minor version. The same two numbers appear as 2,1 in the warning for files of
    // another version.
    EXPECT_EQ(word(20), 2);
    EXPECT_EQ(word(24), 1);
    EXPECT_EQ(word(52), 2) << "event count";
    EXPECT_EQ(word(56), 1500) << "duration";
    EXPECT_EQ(word(60), -1) << "no extra record";
    EXPECT_EQ(word(68), 1003);
    EXPECT_EQ(word(72), 2);
    EXPECT_EQ(word(76), 20240301);
    // The size of everything behind the header: 216 for the table, four seats of 192, and two
    // events of 12 bytes plus their bodies of 4 and 7. That is 216 + 768 + 16 + 19 = 1019.
    EXPECT_EQ(word(64), 216 + 4 * 192 + 12 + 4 + 12 + 7);

    App().ClearSeats();
    App().ForgetMe();
    // The room is zeroed as well, so room 77, table 5 and both flag words can only come back from
    // the file.
    App().PutRoom(0, 0, 0, 0);
    p->OpenReplayFile(path);
    EXPECT_TRUE(App().IsReplayMode());
    EXPECT_TRUE(App().IsOffline());
    EXPECT_EQ(App().GetMyUserId(), 1003u);
    EXPECT_EQ(App().GetMySeat(), 2);
    EXPECT_EQ(App().GetRoomId(), 77u);
    EXPECT_EQ(App().GetTableNo(), 5);
    EXPECT_EQ(App().GetRoomOptions(), 4u);
    EXPECT_EQ(App().GetRoomTypeFlags(), 0x20u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(App().GetSeatRecord(i)->GetUserId(), 1001u + static_cast<DWORD>(i));
        EXPECT_STREQ(App().GetSeatRecord(i)->GetName(), ("玩家" + std::to_string(i)).c_str());
        EXPECT_EQ(App().GetSeatRecord(i)->GetSilver(), 500 * i);
        EXPECT_EQ(App().GetSeatRecord(i)->Int<PlayerRecord::kOffWins>(), 10 + i);
    }
    // The table block carries the game data's table words; they are read
    // back with it, though playback takes them from the events.
    ReplayTableBlock table;
    // Reads the stored block on its own, since the table words are not written back into the game
    // data and could not be checked there.
    ASSERT_TRUE(table.Read(p->GetTableBlock(), ReplayTableBlock::kSize));
    EXPECT_EQ(table.nContextWord8, 6) << "round number";
    EXPECT_EQ(table.nContextWord9, 500) << "base silver";
    EXPECT_EQ(table.nContextWord10, 2) << "base score";
    EXPECT_EQ(table.nContextWord11, 3) << "banker chair";
    EXPECT_EQ(table.nRoomTypeFlags, 0x20);
    // The load restores, and the reset that follows restores again.
    EXPECT_EQ(m_pMain->notices, (std::vector<DWORD>{NM_REPLAY_NOTICE, NM_REPLAY_NOTICE}));
    // Reset played the first event at once.
    EXPECT_EQ(App().handler.Ids(), std::vector<int>{211040});
    // The index names the event to be played next. With event 0 played by the reset it stands at
    // 1.
    EXPECT_EQ(p->GetEventIndex(), 1);
}

// Only match records are filled, yet the checks read seat records. They pass when loading turns
// the match players of the file into seats and takes room 31 and table 9 from the match header.
TEST_F(ReplayTest, MatchRecordingRestoresTheMatchTableThroughTheConversion) {
    CMatchPlayer* p = StartPlayer<CMatchPlayer>(true);
    ASSERT_NE(p, nullptr);
    App().SetTitle("春季赛");
    App().PutMatchHeader(31, 9, 4, 0);
    App().PutMe(2002, 1);
    for (int i = 0; i < 4; ++i)
        App().PutMatchPlayer(i, 2001 + static_cast<DWORD>(i), ("选手" + std::to_string(i)).c_str());
    p->RecordHeader();
    p->RecordTable();
    p->RecordEvent(222100, "x", 1);
    const CString path = p->FinishRecord(1);
    ASSERT_FALSE(path.IsEmpty());
    EXPECT_NE(std::string(path).find("春季赛_"), std::string::npos) << "a match file is named by the title";
    EXPECT_TRUE(Uploads::List().empty()) << "the upload switch is off";

    // Overwrites the match side too. If only the seats were cleared, a conversion from the records
    // still in memory would look like a restored file.
    for (int i = 0; i < 4; ++i) App().PutMatchPlayer(i, 0, "");
    App().PutMatchHeader(0, 0, 0, 0);
    App().ClearSeats();
    App().ForgetMe();
    p->OpenReplayFile(path);
    EXPECT_EQ(App().GetMyUserId(), 2002u);
    EXPECT_EQ(App().GetRoomId(), 31u);
    EXPECT_EQ(App().GetTableNo(), 9);
    EXPECT_TRUE(App().HasMatchTable());
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(App().GetSeatRecord(i)->GetUserId(), 2001u + static_cast<DWORD>(i));
        EXPECT_STREQ(App().GetSeatRecord(i)->GetName(), ("选手" + std::to_string(i)).c_str());
        EXPECT_EQ(App().GetSeatRecord(i)->GetSeat(), i);
    }
    EXPECT_EQ(m_pFrame->matchTables, 2) << "the load and the reset after it";
    EXPECT_EQ(App().GetMySeat(), 1);
}

TEST_F(ReplayTest, FilesOfTheOtherVariantOrAnotherGameAreRefusedWithTheGameTypeText) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    Loaded(p, {{0, 1, "a"}});
    // A match file opened by a game client.
    CReplayImage match(REPLAY_MATCH);
    ReplayHeaderEx hx;
    std::strcpy(hx.szGameCode, "pavu");
    match.Begin(hx);
    ReplayTableBlockEx tx;
    // Must agree with the number of player blocks appended, which is one here.
    tx.nPlayerCount = 1;
    match.AppendTable(tx);
    match.AppendPlayer(ReplayPlayerBlockEx());
    match.StampFinish();
    const std::string file = m_hall.Win("match.krrep");
    ASSERT_TRUE(match.SaveToFile(file.c_str()));
    // Taken just before the open, so exactly one new box can be asked for, whatever was shown
    // earlier.
    const size_t nBoxes = m_pFrame->boxes.size();
    p->OpenReplayFile(file.c_str());
    ASSERT_EQ(m_pFrame->boxes.size(), nBoxes + 1);
    EXPECT_EQ(m_pFrame->boxes.back(), "游戏类型不符，请选择本游戏的Replay");
    // A file of the wrong type empties the image, unlike a damaged one, which leaves the loaded
    // replay in place.
    EXPECT_TRUE(p->GetImage().IsEmpty()) << "the replay loaded before is gone";
    EXPECT_TRUE(Enabled(p->GetPlayButton())) << "the buttons stay as they were";
    EXPECT_EQ(p->GetProgressText(), "");
    // -1 is the answer when there is nothing to play. The loops in the other tests end on it.
    EXPECT_EQ(p->PlayNextEvent(), -1);
}

TEST_F(ReplayTest, BadFilesChangeNothingOrWarnAndPlay) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    Loaded(p, {{0, 1, "a"}, {10, 2, "b"}});
    const int nIndex = p->GetEventIndex();

    // Cannot be read, and damaged: the loaded replay stays as it was.
    p->OpenReplayFile(m_hall.Win("missing.krrep").c_str());
    // Recording uses the same image and empties it at the end, so the replay has to be loaded
    // again before the damaged file is tried.
    std::string damaged = mjtest::ReadWholeFile(MapPathToDisk(Record(p, {{0, 1, "a"}, {10, 2, "b"}})));
    Loaded(p, {{0, 1, "a"}, {10, 2, "b"}});
    // The last event takes 12 bytes of head and 1 of body. Cutting 3 removes the body and the end
    // of the head, so the data is shorter than the header says.
    damaged.resize(damaged.size() - 3);
    const std::string damagedPath = m_hall.Win("damaged.krrep");
    mjtest::WriteWholeFile(MapPathToDisk(damagedPath.c_str()), damaged);
    const size_t nBoxes = m_pFrame->boxes.size();
    p->OpenReplayFile(damagedPath.c_str());
    EXPECT_FALSE(p->GetImage().IsEmpty());
    EXPECT_EQ(p->GetEventIndex(), nIndex);
    EXPECT_EQ(m_pFrame->boxes.size(), nBoxes);
    EXPECT_NE(m_log.Read("Game20240301.log").find("replay: file refused"), std::string::npos);

    // Another version: the warning, then it plays.
    std::string other = mjtest::ReadWholeFile(MapPathToDisk(Record(p, {{0, 5, "v"}})));
    const int nMinor = 7;
    // Byte 24 holds the minor version. Only this word changes, so the file is complete and differs
    // from the client as 2,7 against 2,1.
    std::memcpy(&other[24], &nMinor, 4);
    const std::string otherPath = m_hall.Win("other.krrep");
    mjtest::WriteWholeFile(MapPathToDisk(otherPath.c_str()), other);
    App().handler.seen.clear();
    p->OpenReplayFile(otherPath.c_str());
    ASSERT_EQ(m_pFrame->boxes.size(), nBoxes + 1);
    EXPECT_EQ(m_pFrame->boxes.back(), "当前游戏版本:2,1，录像版本:2,7,可能出现无法预料的观看错误!");
    // The warning does not stop the load: the image is taken over and the reset plays event 5 as
    // usual.
    EXPECT_EQ(App().handler.Ids(), std::vector<int>{5});
}

// Seat numbers in a file index the seat array, so values outside the table must not be used. Here
// the file says 99 and -5 for its two players and 1000 for the recording one, and the load falls
// back to the block's position and to seat 0.
TEST_F(ReplayTest, APlayerBlockCannotPutItsRecordAtAnotherSeat) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    CReplayImage img(REPLAY_GAME);
    ReplayHeader h;
    std::strcpy(h.szGameCode, "pavu");
    h.nVersionMajor = 2;
    h.nVersionMinor = 1;
    h.nUserId = 777;
    h.nSeat = 1000;  // the recording player's seat, out of the table too
    img.Begin(h);
    ReplayTableBlock t;
    t.nPlayerCount = 2;
    img.AppendTable(t);
    for (int nSeat : {99, -5}) {
        ReplayPlayerBlock b;
        // Gives user 599 for seat 99 and user 495 for seat -5, so the user id shows which block
        // ended up where.
        b.nUserId = 500 + nSeat;
        b.nSeat = nSeat;
        img.AppendPlayer(b);
    }
    img.StampFinish();
    const std::string file = m_hall.Win("seats.krrep");
    ASSERT_TRUE(img.SaveToFile(file.c_str()));
    p->OpenReplayFile(file.c_str());
    ASSERT_FALSE(p->GetImage().IsEmpty());
    // The block with seat 99 came first in the file and lands at 0, the one with -5 second and
    // lands at 1. The seat stored in each record is corrected with it.
    EXPECT_EQ(App().GetSeatRecord(0)->GetUserId(), 599u);
    EXPECT_EQ(App().GetSeatRecord(0)->GetSeat(), 0);
    EXPECT_EQ(App().GetSeatRecord(1)->GetSeat(), 1);
    EXPECT_EQ(App().GetMyUserId(), 777u);
    EXPECT_EQ(App().GetMySeat(), 0);
}

// One bad event must not end a replay. Event 2 is refused and event 3 throws, and both still move
// the cursor, so event 4 is reached and the index ends at 4.
TEST_F(ReplayTest, RefusedOrThrowingNotificationsAreSkippedAndLogged) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    Loaded(p, {{0, 1, "a"}, {10, 2, "b"}, {20, 3, "c"}, {30, 4, "d"}});
    App().handler.nRefuseId = 2;
    App().handler.nThrowId = 3;
    // PlayNextEvent answers a negative value only at the end here. If a skipped event answered one
    // too, the loop would stop before event 4.
    while (p->PlayNextEvent() >= 0) {
    }
    EXPECT_EQ(App().handler.Ids(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(p->GetEventIndex(), 4);
    const std::string log = m_log.Read("Game20240301.log");
    EXPECT_NE(log.find("notification 2 (1 bytes) refused, skipped"), std::string::npos);
    EXPECT_NE(log.find("notification 3 failed (bad body), skipped"), std::string::npos);
}

// ---------------------------------------------------------------- playback

TEST_F(ReplayTest, TheExtraRecordFollowsEveryRoundStart) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    Loaded(p, {{0, 211040, "r1"}, {5, 9, "x"}, {9, 211040, "r2"}}, "extra");
    // Loading has played the first round start already and its entries were cleared. The reset
    // plays it again, so the list covers the whole game.
    p->ResetPlayback();
    while (p->PlayNextEvent() >= 0) {
    }
    EXPECT_EQ(App().handler.Ids(), (std::vector<int>{211040, 7777, 9, 211040, 7777}));
    EXPECT_EQ(App().handler.seen[1].body, "extra");

    // Without an extra record a round start plays alone.
    Loaded(p, {{0, 211040, "r1"}, {5, 9, "x"}});
    p->ResetPlayback();
    while (p->PlayNextEvent() >= 0) {
    }
    EXPECT_EQ(App().handler.Ids(), (std::vector<int>{211040, 9}));
}

// SeekToTime plays the events with a time below the target. It goes forward only when the target
// lies after the time at the cursor, and otherwise starts again from the first event. The sound is
// off while it replays, so a jump does not play every sound on the way.
TEST_F(ReplayTest, SeekingToTheCurrentTimeRewindsAndReplaysMuted) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    Loaded(p, {{0, 1, "a"}, {100, 2, "b"}, {200, 3, "c"}, {300, 4, "d"}});
    p->SeekToEvent(3);  // 1, 2, 3 played; the cursor is at 300
    App().handler.seen.clear();
    p->mutes.clear();

    // The cursor is at the event of time 300 and the target is not later, so playback rewinds.
    // Times 0, 100 and 200 are below 300 and play, and the event at 300 does not.
    p->SeekToTime(300);
    EXPECT_EQ(App().handler.Ids(), (std::vector<int>{1, 2, 3})) << "not below: rewound and replayed";
    for (const Seen& s : App().handler.seen) EXPECT_TRUE(s.bMuted);
    // One pair in all: the sound goes off once for the whole jump, not once per event, and comes
    // back on at the end.
    EXPECT_EQ(p->mutes, (std::vector<bool>{true, false}));

    // Forward from where it is, and a time after the last event rewinds too.
    App().handler.seen.clear();
    // 301 is after the cursor's 300, so there is no rewind and only event 4 is played.
    p->SeekToTime(301);
    EXPECT_EQ(App().handler.Ids(), std::vector<int>{4});
    App().handler.seen.clear();
    // All events have been played, so there is no event at the cursor to compare with. It starts
    // over and plays those at 0 and 100, which are below 150.
    p->SeekToTime(150);
    EXPECT_EQ(App().handler.Ids(), (std::vector<int>{1, 2}));

    // The slider's release seeks to its share of the duration.
    App().handler.seen.clear();
    // 0.7 of a duration of 300. The cursor is at 200 after the last seek, so this goes forward and
    // plays event 3 alone.
    double dPos = 0.7;  // 210 ms
    // The message carries the address of the double, not its value, so dPos has to live until
    // OnMessage returns.
    MsgRecord rec{p->GetId(), EM_SLIDER_SET, reinterpret_cast<uintptr_t>(&dPos), 0};
    EXPECT_EQ(p->OnMessage(&rec), 1u);
    EXPECT_EQ(App().handler.Ids(), std::vector<int>{3});
}

TEST_F(ReplayTest, StepBackReplaysToTheEventBeforeAndDoesNothingAtTheStart) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    Loaded(p, {{0, 1, "a"}, {100, 2, "b"}, {200, 3, "c"}});
    p->SeekToEvent(0);  // rewound: nothing played
    p->StepBack();
    EXPECT_TRUE(App().handler.seen.empty());
    // At index 0 StepBack leaves before it touches the sound, so not even a switch off and on is
    // seen.
    EXPECT_TRUE(p->mutes.empty());

    // The mute history is not cleared here. The single pair found below therefore also shows that
    // this forward seek leaves the sound alone.
    p->SeekToEvent(3);
    App().handler.seen.clear();
    // Events cannot be undone, so a step back from 3 rewinds and plays the first two again, with
    // the sound off.
    p->StepBack();
    EXPECT_EQ(App().handler.Ids(), (std::vector<int>{1, 2}));
    EXPECT_EQ(p->GetEventIndex(), 2);
    EXPECT_EQ(p->mutes, (std::vector<bool>{true, false}));
}

// Follows the fake clock just before and just after each due time. The gap from 100 to 20100 is
// cut to 5000, the two events at 20100 come in the same step, and the last follows 100 later.
TEST_F(ReplayTest, TimedPlaybackCutsLongPausesAndPlaysEqualTimesTogether) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    Loaded(p, {{0, 1, "a"}, {100, 2, "b"}, {20100, 3, "c"}, {20100, 4, "d"}, {20200, 5, "e"}});
    // The open played the first event; Play plays the one at the cursor at once.
    App().handler.seen.clear();
    MsgRecord play{p->GetId(), RPM_PLAY, 0, 0};
    p->OnMessage(&play);
    EXPECT_TRUE(p->IsPlaying());
    EXPECT_EQ(App().handler.Ids(), std::vector<int>{2});
    // Ten milliseconds short of the 5000 limit, so nothing new may have played.
    Run(4990);
    EXPECT_EQ(App().handler.Ids(), std::vector<int>{2}) << "20 s are cut to 5 s";
    Run(40);
    EXPECT_EQ(App().handler.Ids(), (std::vector<int>{2, 3, 4})) << "equal times play together";
    // 4990 + 40 + 60 = 5090 since Play, still before the last event, which is due about 100 after
    // the pair. The next 60 pass that point.
    Run(60);
    EXPECT_EQ(App().handler.Ids().size(), 3u);
    Run(60);
    EXPECT_EQ(App().handler.Ids(), (std::vector<int>{2, 3, 4, 5}));
    // The end: still playing, the Stop picture shown.
    EXPECT_TRUE(p->IsPlaying());
    // The button changes its picture and its size with it, so the width tells which one is shown.
    EXPECT_EQ(p->GetPlayButton()->GetWidth(), 30.0) << "Rep_btnStop (30 x 30) is shown";
    EXPECT_FALSE(Enabled(p->GetNextButton()));

    // Play at the end pauses; again plays nothing and shows Stop.
    p->OnMessage(&play);
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_EQ(p->GetPlayButton()->GetWidth(), 32.0);
    p->OnMessage(&play);
    EXPECT_TRUE(p->IsPlaying());
    EXPECT_EQ(p->GetPlayButton()->GetWidth(), 30.0);
    // Longer than the 5000 limit, so even a tick with the longest wait would have come. The count
    // stays at the four events played since the list was cleared.
    Run(6000);
    EXPECT_EQ(App().handler.Ids().size(), 4u);
}

// A step by hand and a pending tick would both play an event. The step stops playback and cancels
// the tick first, so one press moves by exactly one event.
TEST_F(ReplayTest, SteppingWhilePlayingPausesFirstAndPlaysExactlyOne) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    Loaded(p, {{0, 1, "a"}, {1000, 2, "b"}, {2000, 3, "c"}, {3000, 4, "d"}});
    MsgRecord play{p->GetId(), RPM_PLAY, 0, 0};
    p->OnMessage(&play);  // plays 2, the tick for 3 pending
    ASSERT_NE(p->GetPendingTick(), 0u);
    App().handler.seen.clear();
    MsgRecord next{p->GetId(), RPM_NEXT, 0, 0};
    p->OnMessage(&next);
    EXPECT_FALSE(p->IsPlaying());
    EXPECT_EQ(p->GetPendingTick(), 0u);
    EXPECT_EQ(App().handler.Ids(), std::vector<int>{3});
    // Event 3 was due within 2 s of the first event, so a tick left behind would show up in these
    // 3 s as event 4.
    Run(3000);
    EXPECT_EQ(App().handler.Ids(), std::vector<int>{3}) << "the pending tick was cancelled";

    p->OnMessage(&play);  // plays 4
    MsgRecord prev{p->GetId(), RPM_PREV, 0, 0};
    p->OnMessage(&prev);
    EXPECT_FALSE(p->IsPlaying());
    // Play had moved the index from 3 to 4, and the step back returns it to 3 and stops playback.
    EXPECT_EQ(p->GetEventIndex(), 3);
}

// Cancelling the pending tick is not enough, since its message may already be on the way. The
// player must also ignore a tick that arrives while it is stopped, whichever command stopped it.
TEST_F(ReplayTest, ATickAlreadyDueWhenPausedPlaysNothing) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    Loaded(p, {{0, 1, "a"}, {1000, 2, "b"}, {2000, 3, "c"}, {3000, 4, "d"}});
    MsgRecord play{p->GetId(), RPM_PLAY, 0, 0};
    const MsgRecord tick{p->GetId(), RPM_TICK, 0, 0};
    // Each way of stopping, with the tick of the playback before it arriving
    // afterwards (its time ran out in the same engine step).
    const struct {
        const char* pszWhat;
        DWORD dwStop;
        // The reset leaves the index at 1 and Play moves it to 2. Pause keeps 2, a step forward
        // gives 3, and a reset plays the first event again and gives 1.
        int nIndexAfter;
    } kStops[] = {{"pause", RPM_PLAY, 2}, {"step forward", RPM_NEXT, 3}, {"back to the start", RPM_RESET, 1}};
    for (const auto& c : kStops) {
        MsgRecord reset{p->GetId(), RPM_RESET, 0, 0};
        // Each case starts from the same place, with the first event played and playback stopped,
        // whatever the case before left behind.
        p->OnMessage(&reset);
        p->OnMessage(&play);  // plays 2, the tick for 3 pending
        ASSERT_NE(p->GetPendingTick(), 0u) << c.pszWhat;
        MsgRecord stop{p->GetId(), c.dwStop, 0, 0};
        p->OnMessage(&stop);
        // Cleared after the stop, because the step and the reset play an event of their own. What
        // is listed below can only come from the late tick.
        App().handler.seen.clear();
        // OnMessage takes a pointer to a record it may change, so each round sends a fresh copy of
        // the constant one.
        MsgRecord late = tick;
        p->OnMessage(&late);
        // The last event is 3 s after the first, so 4 s is enough to catch a tick that the late
        // message might have started again.
        Run(4000);
        EXPECT_FALSE(p->IsPlaying()) << c.pszWhat;
        EXPECT_EQ(App().handler.Ids(), std::vector<int>{}) << c.pszWhat << ": the late tick played on";
        EXPECT_EQ(p->GetEventIndex(), c.nIndexAfter) << c.pszWhat;
        EXPECT_EQ(p->GetPendingTick(), 0u) << c.pszWhat;
    }
    // While playing, the pending tick plays as before (3 is 2 s after the
    // first event, where playback started).
    p->OnMessage(&play);
    App().handler.seen.clear();
    Run(2100);
    EXPECT_EQ(App().handler.Ids(), std::vector<int>{3});
}

// Back needs a played event and an open lock, and Next needs an event left to play. The checks
// move through the empty player, a loaded one, the end and index 0.
TEST_F(ReplayTest, ButtonsFollowThePlaybackStateAndTheStepBackLock) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    // Empty: the four playing buttons off, Open untouched.
    EXPECT_FALSE(Enabled(p->GetPlayButton()));
    EXPECT_FALSE(Enabled(p->GetResetButton()));
    EXPECT_FALSE(Enabled(p->GetPrevButton()));
    EXPECT_FALSE(Enabled(p->GetNextButton()));
    EXPECT_TRUE(Enabled(p->GetOpenButton()));

    Loaded(p, {{0, 1, "a"}, {10, 2, "b"}});
    EXPECT_TRUE(Enabled(p->GetPlayButton()));
    EXPECT_TRUE(Enabled(p->GetResetButton()));
    EXPECT_TRUE(Enabled(p->GetPrevButton())) << "one event played";
    EXPECT_TRUE(Enabled(p->GetNextButton()));
    // The lock works at once, without a call of UpdateButtons. It must also hold when a later step
    // refreshes the buttons, which is checked next.
    p->SetStepBackEnabled(0);
    EXPECT_FALSE(Enabled(p->GetPrevButton()));
    // Plays the second and last event. The index is 2, so Next goes off, while Back would come on
    // if the lock were forgotten.
    p->OnNextStep();
    EXPECT_FALSE(Enabled(p->GetPrevButton())) << "locked";
    EXPECT_FALSE(Enabled(p->GetNextButton())) << "the end";
    p->SetStepBackEnabled(1);
    p->UpdateButtons();
    EXPECT_TRUE(Enabled(p->GetPrevButton()));
    // Goes back to index 0 without playing. The refresh is called by hand, so the check looks at
    // the rule for the index and not at who calls it.
    p->SeekToEvent(0);
    p->UpdateButtons();
    EXPECT_FALSE(Enabled(p->GetPrevButton())) << "index 0";
}

// ---------------------------------------------------------------- board, hints, text

TEST_F(ReplayTest, HintsSizeByTheirTextAndSitOverTheButton) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    MsgRecord hover{p->GetId(), RPM_HOVER, p->GetOpenButton()->GetId(), 0};
    p->OnMessage(&hover);
    TextObject* pHint = p->GetHint();
    ASSERT_NE(pHint, nullptr);
    EXPECT_EQ(pHint->GetWidth(), 54.0);
    EXPECT_EQ(pHint->GetHeight(), 18.0);
    EXPECT_TRUE(pHint->IsVisible());
    EXPECT_EQ(pHint->GetX(), p->GetOpenButton()->GetRight());
    EXPECT_EQ(pHint->GetY(), p->GetTop() - 9 + 10);

    MsgRecord reset{p->GetId(), RPM_HOVER, p->GetResetButton()->GetId(), 0};
    p->OnMessage(&reset);
    // The text is four bytes in GBK at half of the 12 pixel font height each, plus a margin of 6:
    // 24 + 6 = 30. The 54 above is the same sum for eight bytes.
    EXPECT_EQ(pHint->GetWidth(), 4 * 12 / 2 + 6.0) << "停止";
    MsgRecord move{p->GetId(), RPM_HOVER_MOVE, 0, 0};
    p->OnMessage(&move);
    EXPECT_FALSE(pHint->IsVisible());
    // The hint is hidden at this point, so an unknown id must leave it hidden and not show the
    // text used last.
    MsgRecord other{p->GetId(), RPM_HOVER, 12345, 0};
    p->OnMessage(&other);
    EXPECT_FALSE(pHint->IsVisible()) << "no hint for another id";
}

// After one step the cursor is at the event of 122000, yet the text says 01:01. Elapsed time is
// that of the last event played, 61000 ms, and the slider stands at 61000 / 122000 = 0.5.
TEST_F(ReplayTest, ProgressTextIsElapsedOverTotalRightAlignedUnderTheSlider) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    Loaded(p, {{0, 1, "a"}, {61000, 2, "b"}, {122000, 3, "c"}});
    p->OnNextStep();
    p->UpdateProgressText();
    EXPECT_EQ(p->GetProgressText(), "01:01/02:02");
    EXPECT_DOUBLE_EQ(p->GetSlider()->GetValue(), 0.5);
    // Glyph pixels (anything but the board picture) lie right-aligned under
    // the slider's right end at five pixels per byte, and nowhere left of it.
    TextObject* pBoard = p->GetBoard();
    // Left edge of the text in the board's own coordinates: the slider's right end less 11
    // characters of 5 pixels, which is 55.
    const int x = static_cast<int>(p->GetSlider()->GetRight() - pBoard->GetLeft()) - 11 * 5;
    const int y = static_cast<int>(p->GetSlider()->GetBottom() - pBoard->GetTop());
    // The text is drawn onto the board picture, so a pixel belongs to it when it differs from the
    // fixture picture at that place. The fixture colour has red in the high byte and a COLORREF
    // has it in the low one, so it is rebuilt with RGB before comparing, and the alpha byte is
    // masked off.
    auto isText = [&](int xx, int yy) {
        const DWORD board = frametest::FixturePixel(xx, yy, 0, 0);  // 0xAARRGGBB
        const COLORREF picture = RGB((board >> 16) & 0xFF, (board >> 8) & 0xFF, board & 0xFF);
        return (pBoard->GetPixelColor(xx, yy) & 0xFFFFFF) != picture;
    };
    int nInside = 0, nLeft = 0, nAbove = 0;
    for (int yy = 0; yy < pBoard->GetFrameHeight(); ++yy)
        for (int xx = 0; xx < pBoard->GetFrameWidth(); ++xx) {
            if (!isText(xx, yy)) continue;
            if (yy < y)
                ++nAbove;
            else if (xx < x)
                ++nLeft;
            else if (xx < x + 55)
                ++nInside;
        }
    // A loose lower limit, so the test does not depend on the exact shape of the glyphs. The zero
    // counts beside it are what hold the position.
    EXPECT_GT(nInside, 20);
    EXPECT_EQ(nLeft, 0);
    EXPECT_EQ(nAbove, 0);
}

// ---------------------------------------------------------------- save

TEST_F(ReplayTest, SavesGoUnderTheHallRootNamedByTheLocalTime) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    const CString first = Record(p, {{0, 1, "a"}});
    const CString second = Record(p, {{0, 1, "a"}, {5, 2, "b"}});
    EXPECT_EQ(first, second) << "two saves in one second";
    const std::string name = m_hall.Win("hall/replays/1003/测试麻将/测试麻将_2024年3月1日12时0分0秒.krrep");
    EXPECT_EQ(std::string(first), name);
    // The own seat is 2, so the name stored for the user is that of seat 2.
    EXPECT_EQ(mjtest::ReadWholeFile(m_hall.Disk("hall/replays/1003/user.text")), "玩家2");
    EXPECT_TRUE(m_hall.Exists(mjtest::U8(u8"hall/replays/skins/ico_测试麻将.pps")));
    // The icon is saved once: a changed file stays.
    m_hall.Write(mjtest::U8(u8"hall/replays/skins/ico_测试麻将.pps"), "kept");
    Record(p, {{0, 1, "a"}});
    EXPECT_EQ(m_hall.Read(mjtest::U8(u8"hall/replays/skins/ico_测试麻将.pps")), "kept");
}

// The game name becomes a folder and part of a file name, so path characters in it must not take
// effect. Each pair of dots and each backslash, slash or colon turns into one underscore: two
// times ".." and "\" give four, hence ____evil_x_y.
TEST_F(ReplayTest, HallTextsCannotLeaveTheReplaysFolder) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    App().SetGameName("..\\..\\evil:x/y");
    const CString path = Record(p, {{0, 1, "a"}});
    const std::string s(path);
    EXPECT_EQ(s.rfind(m_hall.Win("hall/replays/1003/"), 0), 0u) << s;
    const std::string rest = s.substr(m_hall.Win("hall/replays/1003/").size());
    EXPECT_EQ(rest.find(".."), std::string::npos) << rest;
    EXPECT_EQ(rest.find(':'), std::string::npos) << rest;
    // The one separator left is that between the game's folder and the file name.
    EXPECT_EQ(std::count(rest.begin(), rest.end(), '\\'), 1) << rest;
    EXPECT_TRUE(m_hall.Exists("hall/replays/1003/____evil_x_y")) << s;

    struct Case {
        const char* in;
        const char* out;
    };
    // Dots are replaced in pairs, so four of them give two underscores. In the last case 0x95
    // opens a two-byte GBK character whose second byte equals a backslash, so the text has to be
    // walked by characters and not by bytes.
    const Case cases[] = {{"a..b", "a_b"},
                          {"c:\\d", "c__d"},
                          {"e/f", "e_f"},
                          {"....", "__"},
                          {"麻将", "麻将"},
                          // a GBK trail byte of 0x5C is not a separator
                          {"\x95\x5C", "\x95\x5C"}};
    for (const Case& c : cases) EXPECT_STREQ(MJ_ReplayNamePart(c.in), c.out) << c.in;
}

// The upload depends on a file really having been written. Three recordings show it: one saved and
// uploaded, one not saved on request, and one whose folder cannot be made.
TEST_F(ReplayTest, AFailedWriteAnswersNoPathAndUploadsNothing) {
    CMatchPlayer* p = StartPlayer<CMatchPlayer>(true);
    ASSERT_NE(p, nullptr);
    App().PutMatchHeader(31, 9, 1, 1);
    App().PutMe(2002, 0);
    App().PutMatchPlayer(0, 2002, "选手");
    // Each call is a complete recording, needed because FinishRecord empties the image whether or
    // not the file could be written.
    auto record = [&](int bSave) {
        p->RecordHeader();
        p->RecordTable();
        p->RecordEvent(1, "x", 1);
        return p->FinishRecord(bSave);
    };
    const CString written = record(1);
    ASSERT_FALSE(written.IsEmpty());
    ASSERT_EQ(Uploads::List().size(), 1u);
    // The uploader gets the full local path and, as the remote name, only the part behind the last
    // backslash.
    const std::string remote = std::string(written).substr(std::string(written).rfind('\\') + 1);
    EXPECT_EQ(Uploads::List()[0], std::string(written) + "|" + remote);

    Uploads::List().clear();
    EXPECT_FALSE(record(0).IsEmpty()) << "no write asked: the path";
    EXPECT_TRUE(Uploads::List().empty()) << "no file was written";

    // The user's folder is a file: no folder can be made below it.
    App().PutMe(2003, 0);
    // A plain file with the name of the user's folder makes every folder below it fail, without
    // depending on access rights.
    m_hall.Write("hall/replays/2003", "not a folder");
    int nBoxes = 0;
    // The hook holds a reference to the local counter, so it has to be removed before the test
    // ends.
    SetMessageBoxHook([&nBoxes](const char*, const char*, UINT) {
        ++nBoxes;
        return IDOK;
    });
    EXPECT_TRUE(record(1).IsEmpty());
    SetMessageBoxHook(nullptr);
    EXPECT_EQ(nBoxes, 0) << "folder errors are not shown";
    EXPECT_TRUE(Uploads::List().empty());
    // A failed save still clears the recording, so the next one starts from an empty image.
    EXPECT_TRUE(p->GetImage().IsEmpty());
    EXPECT_NE(m_log.Read("Game20240301.log").find("could not be written"), std::string::npos);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- entries

TEST(ReplayStart, TheOptionNamesOneFile) {
    struct Case {
        const char* line;
        bool bTaken;
        const char* path;
    };
    const Case cases[] = {
        {"--replay /tmp/a b.krrep", true, "/tmp/a b.krrep"},
        {"--replay   \"/tmp/x.krrep\"  ", true, "/tmp/x.krrep"},
        {"--replay", false, ""},
        {"--replay   ", false, ""},
        {"--replayx /tmp/a", false, ""},
        {"1|127.0.0.1|1|0|0|5|0|0|0", false, ""},
    };
    for (const Case& c : cases) {
        CString path;
        EXPECT_EQ(MJ_TakeReplayOption(c.line, &path) != FALSE, c.bTaken) << c.line;
        EXPECT_STREQ(path, c.path) << c.line;
    }
}

TEST_F(ReplayTest, TheStartOptionTurnsReplayModeOnAndOpensTheFileInTheView) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    const CString path = Record(p, {{0, 1, "a"}, {10, 2, "b"}});
    ASSERT_FALSE(path.IsEmpty());

    const std::string line = std::string("--replay ") + path.GetString();
    // The command line is global to the process. It is set only for the one call and emptied right
    // after, so no later test starts in replay mode.
    PlatSetCommandLineText(line.c_str());
    EXPECT_TRUE(App().CheckStartedFromHall()) << "no hall is asked for";
    PlatSetCommandLineText("");
    EXPECT_TRUE(App().IsReplayMode());
    EXPECT_TRUE(App().IsOffline());
    EXPECT_EQ(MJ_GetStartReplay(), path);

    // The application still holds the seats of the recording. They are cleared so that user 1004
    // at seat 3 must come from the opened file.
    App().ClearSeats();
    App().handler.seen.clear();
    // The player p belongs to the frame but is not the main game's. This call has the main game
    // make its own player, which is then fetched and checked.
    MJ_OpenStartReplay(&App());
    CReplayPlayer* pMade = m_pMain->GetReplay();
    ASSERT_NE(pMade, nullptr);
    EXPECT_NE(dynamic_cast<CGameReplay*>(pMade), nullptr);
    EXPECT_EQ(pMade->BaseObject::GetZ(), 10000.0);
    EXPECT_EQ(pMade->GetMaxStepDelay(), 5000);
    EXPECT_TRUE(pMade->IsVisible());
    EXPECT_FALSE(pMade->GetImage().IsEmpty());
    EXPECT_EQ(App().handler.Ids(), std::vector<int>{1});
    EXPECT_EQ(App().GetSeatRecord(3)->GetUserId(), 1004u);
    // Opening uses up the stored path, so a second call has nothing to open.
    EXPECT_EQ(MJ_GetStartReplay(), "") << "opened once";
}

// The main game makes a player only when the state asks for one, and the match flag picks the
// class. Both calls use the same main game, so the first must leave it without a player for the
// second to count.
TEST_F(ReplayTest, OutsideReplayModeAndReplayRoomsMainGameMakesNoPlayer) {
    ASSERT_NE(StartPlayer(), nullptr);
    m_pMain->CreateReplay();
    EXPECT_EQ(m_pMain->GetReplay(), nullptr);
    App().SetMatch(TRUE);
    App().SetReplayMode(TRUE);
    m_pMain->CreateReplay();
    EXPECT_NE(dynamic_cast<CGameReplayEx*>(m_pMain->GetReplay()), nullptr);
}

TEST_F(ReplayTest, TheOpenButtonRunsTheChooserOfTheSettingsWithoutAShell) {
    CGamePlayer* p = StartPlayer();
    ASSERT_NE(p, nullptr);
    MsgRecord open{p->GetId(), RPM_OPEN, 0, 0};
    // No chooser is set in the ini yet, so the button only leaves a line in the log.
    p->OnMessage(&open);
    EXPECT_NE(m_log.Read("Game20240301.log").find("no file chooser"), std::string::npos);

    const CString path = Record(p, {{0, 1, "a"}, {10, 2, "b"}});
    // The chooser: writes its arguments one a line and answers the file on
    // its last line, after a warning as such programs print.
    const std::string args = m_hall.Disk("args.txt");
    // The script adds each argument it gets as a line of its own, so an argument split at a blank
    // would show in args.txt. It then prints a warning to the error output and last the file's
    // path on the disk.
    m_hall.Write("chooser.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\" >> '" + args +
                                   "'; done\necho 'Gtk-WARNING: no display' >&2\necho '" +
                                   MapPathToDisk(path) + "'\n");
    ASSERT_EQ(chmod(m_hall.Disk("chooser.sh").c_str(), 0755), 0);
    // The chooser is looked up when the button is pressed, so writing the setting now is enough
    // for the player already running.
    ASSERT_TRUE(WritePrivateProfileString("Replay", "Chooser", m_hall.Win("chooser.sh").c_str(),
                                          App().GetAppIniPath()));
    App().handler.seen.clear();
    p->OnMessage(&open);
    // The recording above emptied the image, so a filled one shows that the chosen file was
    // opened.
    EXPECT_FALSE(p->GetImage().IsEmpty());
    EXPECT_TRUE(App().IsReplayMode());
    EXPECT_EQ(App().handler.Ids(), std::vector<int>{1});
    const std::string seen = m_hall.Read("args.txt");
    EXPECT_NE(seen.find("--file-selection\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("--filename=" + m_log.Folder().Disk("replays/")), std::string::npos) << seen;
    EXPECT_NE(seen.find("*.krrep"), std::string::npos) << seen;

    // A cancelled choice (the chooser ends with 1) changes nothing.
    m_hall.Write("chooser.sh", "#!/bin/sh\nexit 1\n");
    // Moves the index to 2. If the cancelled choice loaded the file again, the reset would bring
    // it back to 1 and the check below would fail.
    p->OnNextStep();
    const int nIndex = p->GetEventIndex();
    p->OnMessage(&open);
    EXPECT_EQ(p->GetEventIndex(), nIndex);
}

}  // namespace

namespace {

// Adds nothing to the fixture. Its own suite name lets the network test be selected or left out
// with a gtest filter.
class ReplayUploadNet : public ReplayTest {};

TEST_F(ReplayUploadNet, AWrittenMatchReplayGoesToTheServerOfTheSettings) {
    std::string why;
    // Without the tools for the FTP peer the test is skipped with the reason and does not fail.
    if (!mjtest::CFtpPeer::IsAvailable(&why)) GTEST_SKIP() << why;
    mjtest::CFtpPeer peer;
    const WORD wPort = peer.Start("tls", "recorder", "test-only-Pw7");
    ASSERT_NE(wPort, 0);
    // The uploader reads its server from this ini. It has to be complete before the recording is
    // finished, because the upload starts from there.
    const std::string ini = m_log.Folder().Win("netlink.ini");
    WritePrivateProfileString("FTP", "Server", "127.0.0.1", ini.c_str());
    WritePrivateProfileString("FTP", "Port", std::to_string(wPort).c_str(), ini.c_str());
    WritePrivateProfileString("FTP", "User", "recorder", ini.c_str());
    WritePrivateProfileString("FTP", "Password", "test-only-Pw7", ini.c_str());
    WritePrivateProfileString("FTP", "CAFile", peer.CertFile().c_str(), ini.c_str());

    CMatchPlayer* p = StartPlayer<CMatchPlayer>(true);
    ASSERT_NE(p, nullptr);
    // SetUp installed the recording uploader. Null puts the built-in one back, which really sends
    // the file.
    MJ_SetReplayUploader(nullptr);
    App().PutMatchHeader(31, 9, 1, 1);
    App().PutMe(2002, 0);
    App().PutMatchPlayer(0, 2002, "match");
    App().SetGameName("mj");
    App().SetTitle("cup");
    p->RecordHeader();
    p->RecordTable();
    p->RecordEvent(1, "x", 1);
    const CString path = p->FinishRecord(1);
    ASSERT_FALSE(path.IsEmpty());
    const std::string name = std::string(path).substr(std::string(path).rfind('\\') + 1);

    // The worker ends by itself; its log line tells when.
    std::string log;
    // The worker runs in real time and not on the fake clock, so the test has to sleep. 1000
    // rounds of 20 ms give it at least 20 seconds, and the loop ends as soon as the log line
    // appears.
    for (int i = 0; i < 1000 && log.find("replay upload of") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        log = m_log.Read("Game20240301.log");
    }
    EXPECT_NE(log.find("replay upload of " + name + ": done"), std::string::npos) << log;
    // The log line may name the file and the result, but neither the user nor the password of the
    // server.
    EXPECT_EQ(log.find("test-only-Pw7"), std::string::npos);
    EXPECT_EQ(log.find("recorder"), std::string::npos);
    // The local path is in GBK while the file has a UTF-8 name on the server, so the name is
    // converted before looking for it.
    const std::string arrived = peer.Read(GbkToUtf8(name));
    EXPECT_FALSE(arrived.empty());
    // Compared inside EXPECT_TRUE, so a difference does not print two whole binary files.
    EXPECT_TRUE(arrived == mjtest::ReadWholeFile(MapPathToDisk(path)));
}

}  // namespace
