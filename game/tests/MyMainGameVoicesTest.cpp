// This game's voices and the chat lines and steps that open and close a
// hand, on the headless table host with the fake clock and the recording
// music module. Own chair 2 sits at position 3; chair 3 at position 0,
// chair 0 at 1, chair 1 at 2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/MatchTableHeader.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/RoomInfo.h"
#include "game/MyGameApp.h"
#include "game/MyMainGame.h"
#include "game/MyResultPanel.h"
#include "mjclient/MJTileSprite.h"
#include "net/ByteBuffer.h"
#include "rules/MyGameTable.h"
#include "testsupport/FrameworkRecorders.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/TempFolder.h"

namespace {

using mjtest::CTableHostApp;

// The fake clock starts here, so expected voice digits can be worked out with DrawAt instead of
// being written down.
constexpr int64_t kSecond = 1700000000;

// The application's fields a replay and a match set, reached for the test.
struct AppFields : CGameFrameApp {
    using CGameFrameApp::m_bReplay;
    using CGameFrameApp::m_MatchHeader;
};

// The real view with its steps logged by name. The summary, the result window and the action voice
// are logged first and then run, so a step they set off in turn lands after them. ClearRound and
// ShowHuEffect are logged without running.
class CVoiceView : public CMyMainGame {
public:
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apWall;
    using CMJMainGame::m_fEffectVolume;
    using CMJMainGame::m_nRoundPhase;
    using CMJMainGame::m_pBtnStartGame;
    using CMJMainGame::m_pSlogan;
    using CMyMainGame::m_pResultPanel;

    CMyGameApp* GetMyApp() override { return pSettings; }
    // The base is not called, so whatever a test finds emptied or hidden after OnRoundStart was
    // done by another step than this one.
    void ClearRound() override { steps.push_back("clear"); }
    // The steps of a hand's end, in their order.
    void AppendRoundSummary() override {
        steps.push_back("summary");
        CMyMainGame::AppendRoundSummary();
    }
    void ShowResultPanel(const BYTE* pResult, DWORD nLength) override {
        steps.push_back("window");
        CMyMainGame::ShowResultPanel(pResult, nLength);
    }
    void ShowHuEffect(int nPosition) override { steps.push_back("hu mark " + std::to_string(nPosition)); }
    // Logged before the base decides whether a sound plays, so an entry here does not prove that a
    // voice was heard; Played() tells that.
    void PlayActionVoice(int nPosition, const char* pszName) override {
        steps.push_back("voice " + std::to_string(nPosition) + " " + pszName);
        CMyMainGame::PlayActionVoice(nPosition, pszName);
    }

    // Null until Table sets it, which it does before AddView, so the view has its settings from
    // the moment it joins the host.
    CMyGameApp* pSettings = nullptr;
    std::vector<std::string> steps;
};

struct Table {
    Table() {
        host.emplace(2, 1024, 768);
        host->LoadTablePictures();
        host->LoadPictures(mjtest::VariantViewImages());
        sub = new mjtest::CRecordingSubSystem();
        host->frame->SetSubSystem(sub);
        auto* pView = new CVoiceView();
        pView->pSettings = &settings;
        view = host->AddView(pView);
        // Voices need this setting on. The silence setting keeps its default, and the tests that
        // expect a sound rely on that default being off.
        settings.m_nSoundEffect = 1;
        host->engine.clock->SetUnixSeconds(kSecond);
        host->app.PutSeat(0, 5000, "甲");
        host->app.PutSeat(1, 5001, "乙");
        host->app.PutSeat(2, 1001, "自己");
        host->app.PutSeat(3, 5003, "丁");
        // 64 zeroed words. PutHeader checks no bounds, so its k must stay within 0 to 63.
        host->app.context.table.assign(4 * 64, 0);
    }
    CTableHostApp& app() { return host->app; }
    mjtest::CRecordingMusic& music() { return *host->music; }
    // Word k lies at byte 4 * k, so word 36 starts at byte 144. The write goes straight into the
    // context's bytes, with no storing step after it.
    void PutHeader(int k, int v) { MJ_WriteU32(app().context.table.data() + 4 * k, static_cast<DWORD>(v)); }
    // Takes a chair, while the voice calls take a position: chair 3 is heard at position 0. Seats
    // left alone speak with the male voice.
    void SetFemale(int nChair) { app().Seat(nChair).SetInt<PlayerRecord::kOffWord68>(1); }
    // The names of the sounds played since the last call.
    std::vector<std::string> Played() {
        // Reads the log from the mark left by the last call and then moves the mark to the end,
        // past calls of other kinds too. A second call with nothing played between returns an
        // empty list, and a call whose result is dropped discards the earlier sounds.
        std::vector<std::string> v;
        for (size_t i = seen; i < music().calls.size(); ++i)
            if (music().calls[i].op == "play") v.push_back(music().calls[i].name);
        seen = music().calls.size();
        return v;
    }
    // The first tile id whose kind is the one asked.
    int TileOfKind(int nKind) {
        // Tries the 136 tile ids in rising order; kind 5 gives id 4, as ids 0-35 have kind id % 9
        // + 1. An unknown kind marks the test failed but still returns a valid id, so the caller
        // can go on.
        for (int t = 0; t < 136; ++t)
            if (view->TileKind(t) == nKind) return t;
        ADD_FAILURE() << "no tile of kind " << nKind;
        return 0;
    }

    // Members are destroyed in reverse order: the host goes before the settings its view points
    // to, and the temporary folder, made first, goes last.
    mjtest::CTempProgramFolder folder;
    CMyGameApp settings;
    std::optional<mjtest::CTableHost> host;
    mjtest::CRecordingSubSystem* sub = nullptr;
    CVoiceView* view = nullptr;
    size_t seen = 0;
};

// What the clock-seeded generator answers for n at this second.
int DrawAt(int64_t nSecond, int n) {
    // Seeds afresh on every call, so the answer depends on the second and n alone and not on
    // earlier draws. It reseeds the generator of the whole process.
    std::srand(static_cast<unsigned>(nSecond));
    return std::rand() % n;
}

// ---------------------------------------------------------------- voices

TEST(GameVoices, TileVoiceNamesTheTileInTheThrowersGender) {
    Table t;
    t.SetFemale(3);  // position 0
    // One digit serves the whole table of cases because the clock stays at kSecond throughout.
    // Kinds without a recorded name drop both name and digit, leaving gender and kind.
    const std::string strDigit = std::to_string(DrawAt(kSecond, 2));
    const struct {
        int nPosition, nKind;
        std::string strName;
    } cases[] = {
        {0, 1, "female_一万" + strDigit + "_1.ogg"},
        {3, 3, "male_3.ogg"},  // no recorded name: no reading either
        {1, 37, "male_白板" + strDigit + "_37.ogg"},
        {0, 29, "female_九饼" + strDigit + "_29.ogg"},
        {0, 31, "female_31.ogg"},
    };
    for (const auto& c : cases) {
        t.view->PlayTileVoice(c.nPosition, t.TileOfKind(c.nKind));
        EXPECT_EQ(t.Played(), std::vector<std::string>{c.strName}) << c.nKind;
    }
}

// Two plays within one second must agree, which shows that the view seeds again for each pick
// rather than drawing on.
TEST(GameVoices, TheReadingFollowsTheClocksSecond) {
    Table t;
    const int nTile = t.TileOfKind(5);
    std::vector<std::string> names;
    for (int s = 0; s < 12; ++s) {
        t.host->engine.clock->SetUnixSeconds(kSecond + s);
        t.view->PlayTileVoice(3, nTile);
        t.view->PlayTileVoice(3, nTile);
        const std::vector<std::string> v = t.Played();
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[0], v[1]) << "one second, one reading";
        EXPECT_EQ(v[0], "male_五万" + std::to_string(DrawAt(kSecond + s, 2)) + "_5.ogg");
        names.push_back(v[0]);
    }
    // The loop would also pass if DrawAt gave the same digit for all twelve seconds. These two
    // checks make sure that both readings really came up.
    EXPECT_NE(std::find(names.begin(), names.end(), "male_五万0_5.ogg"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "male_五万1_5.ogg"), names.end());
}

TEST(GameVoices, VoicesPlayOnlyWithEffectsOnAndSilenceOffAtTheEffectVolume) {
    const struct {
        int nEffect, nSilence;
        bool bPlays;
    } cases[] = {{0, 0, false}, {1, 1, false}, {0, 1, false}, {1, 0, true}};
    // A new table for each case keeps the sound log separate. The pair 1, 1 shows that silence
    // wins over effects switched on.
    for (const auto& c : cases) {
        Table t;
        t.settings.m_nSoundEffect = c.nEffect;
        t.settings.m_nKeepSilence = c.nSilence;
        t.view->m_fEffectVolume = 0.3f;
        t.view->PlayTileVoice(3, t.TileOfKind(1));
        t.view->PlayActionVoice(3, "PnGang");
        const std::vector<std::string> v = t.Played();
        if (!c.bPlays) {
            EXPECT_TRUE(v.empty()) << c.nEffect << c.nSilence;
            continue;
        }
        ASSERT_EQ(v.size(), 2u);
        EXPECT_EQ(v[1], "male_PnGang.ogg");
        // Counts through the whole log, not from the mark. Two voices must bring exactly two attr
        // calls, each carrying the volume 0.3 set above.
        int nVolumes = 0;
        for (const mjtest::MusicCall& call : t.music().calls) {
            if (call.op == "play") {
                EXPECT_EQ(call.nArg, 1) << "played once";
            }
            if (call.op != "attr") continue;
            EXPECT_EQ(call.nArg, 2);
            EXPECT_FLOAT_EQ(call.fValue, 0.3f);
            ++nVolumes;
        }
        EXPECT_EQ(nVolumes, 2);
    }
}

TEST(GameVoices, ActionVoiceNamesWithTheirChoiceFixedByTheClock) {
    Table t;
    for (int64_t s : {kSecond, kSecond + 1, kSecond + 2}) {
        t.host->engine.clock->SetUnixSeconds(s);
        // Tile readings are drawn from two, action voices from three. Codes 2, 5 and 7 take no
        // digit, while 12 and 13 have a fixed 0 that does not move with the clock. Codes without a
        // voice give an empty name.
        const std::string r = std::to_string(DrawAt(s, 3));
        const struct {
            int nCode;
            std::string strName;
        } cases[] = {
            {0, "Peng" + r}, {1, "Peng" + r}, {2, "PnGang"},  {5, "PnGang"},  {7, "PnGang"},
            {8, "Chi" + r},  {9, "Chi" + r},  {10, "Hu" + r}, {11, "Hu" + r}, {12, "Hua0"},
            {13, "Riff0"},   {14, ""},        {-1, ""},
        };
        for (const auto& c : cases) EXPECT_EQ(t.view->ActionVoiceName(c.nCode), c.strName) << c.nCode;
    }
}

// Numerals go from 0 to 20, and anything outside gives "N". The match header line shows the same
// limit: round 21 is written with an N.
TEST(GameVoices, ChineseNumerals) {
    const struct {
        int n;
        const char* psz;
    } cases[] = {{0, "零"},    {3, "三"},    {10, "十"}, {11, "十一"},
                 {19, "十九"}, {20, "二十"}, {21, "N"},  {-1, "N"}};
    for (const auto& c : cases) EXPECT_STREQ(ChineseNumeral(c.n), c.psz) << c.n;
}

// ---------------------------------------------------------------- a hand's start

TEST(GameHandStart, HeaderLineByRoomAndMatch) {
    // The round line needs both a match and a round number above 0, and it then replaces the base
    // line even in a silver room. Otherwise the room option picks the base.
    const struct {
        const char* pszWhat;
        bool bSilver, bMatch;
        int nElimination;
        std::string strLine;
    } cases[] = {
        {"silver room", true, false, 0, "\r\n<size=12>【第5局】基础银：<c=255>300<>两\r\n"},
        {"score room", false, false, 0, "\r\n<size=12>【第5局】基础分：<c=255>20<>分\r\n"},
        {"match round 3", true, true, 3, " <c=255><size=16>淘汰赛第三轮\r\n"},
        {"match round 21", false, true, 21, " <c=255><size=16>淘汰赛第N轮\r\n"},
        {"match before its rounds", false, true, 0, "\r\n<size=12>【第5局】基础分：<c=255>20<>分\r\n"},
        {"elimination word outside a match", false, false, 3,
         "\r\n<size=12>【第5局】基础分：<c=255>20<>分\r\n"},
    };
    for (const auto& c : cases) {
        Table t;
        // Word 8 is the hand's number, word 9 the base in a silver room and word 10 the base in a
        // score room. Different values show which word the line was taken from.
        t.PutHeader(8, 5);
        t.PutHeader(9, 300);
        t.PutHeader(10, 20);
        t.app().PutRoom(c.bSilver ? RoomInfo::kOptSilverRoom : 0, 0);
        t.app().bMatch = c.bMatch;
        (t.app().*(&AppFields::m_MatchHeader)).SetInt<4 * 56>(c.nElimination);
        t.view->OnRoundStart(nullptr, 0);
        ASSERT_FALSE(t.sub->chatLines.empty()) << c.pszWhat;
        EXPECT_EQ(t.sub->chatLines[0], c.strLine) << c.pszWhat;
    }
}

TEST(GameHandStart, TheTableIsClearedTheDiceThrownAndTheIndicatorTurnedUp) {
    for (bool bReplay : {false, true}) {
        Table t;
        // The member pointer named through AppFields has the type of a CGameFrameApp member, so it
        // works on the host's application without a cast, though that is no AppFields.
        t.app().*(&AppFields::m_bReplay) = bReplay ? TRUE : FALSE;
        const int nIndex = 40;
        ASSERT_NE(t.view->m_apWall[nIndex], nullptr) << "the wall is built with the view";
        // Word 33 is the indicator's place in the wall and word 36 the tile id it shows: the
        // sprite at place 40 must turn up as tile 17.
        t.PutHeader(33, nIndex);
        t.PutHeader(36, 17);
        // This leftover in the own row is what makes OnRoundStart ask for ClearRound. The fresh
        // table at the end of the test has none and logs no step.
        t.view->m_apHand[3][1] = t.view->m_apWall[0];
        t.view->m_pBtnStartGame->Show();
        t.view->m_pSlogan->Show();
        // Drops the sounds of the set-up, so that a dice sound found later must come from
        // OnRoundStart.
        t.Played();

        t.view->OnRoundStart(nullptr, 0);

        EXPECT_EQ(t.sub->chatLines.empty(), bReplay) << "a replay writes no header line";
        EXPECT_EQ(t.view->m_apHand[3][1], nullptr) << "rows cleared";
        const std::vector<std::string> played = t.Played();
        EXPECT_NE(std::find(played.begin(), played.end(), "SndDice"), played.end()) << "dice thrown";
        EXPECT_EQ(t.view->m_nRoundPhase, 1);
        EXPECT_EQ(t.view->m_apWall[nIndex]->m_bFaceUp, 1);
        EXPECT_EQ(t.view->m_apWall[nIndex]->m_nTile, 17);
        EXPECT_EQ(t.view->GetRiffTileNow(), 17);
        EXPECT_FALSE(t.view->m_pBtnStartGame->IsVisible());
        EXPECT_FALSE(t.view->m_pSlogan->IsVisible());
        EXPECT_EQ(t.view->steps, std::vector<std::string>{"clear"})
            << "a tile of the last hand still in a row: the table is cleared first";
    }
    // A table the result's continue cleared already is not cleared again.
    Table t;
    t.view->OnRoundStart(nullptr, 0);
    EXPECT_TRUE(t.view->steps.empty()) << "a player's cleared table is not cleared again";
}

TEST(GameHandStart, ALookerOnsOpenResultWindowIsClosedAndTheTableCleared) {
    const struct {
        BOOL bLookOn;
        bool bOpen, bCleared;
    } cases[] = {{TRUE, true, true}, {TRUE, false, false}, {FALSE, true, false}};
    // The hand rows are empty here, so a clear can come only from the open window. A player's own
    // open window stays up and clears nothing.
    for (const auto& c : cases) {
        Table t;
        t.app().PutLookOn(c.bLookOn);
        if (c.bOpen) t.view->m_pResultPanel->Show();
        t.view->OnRoundStart(nullptr, 0);
        EXPECT_EQ(t.view->steps, c.bCleared ? std::vector<std::string>{"clear"} : std::vector<std::string>{});
        EXPECT_EQ(t.view->m_pResultPanel->IsVisible() != FALSE, c.bOpen && !c.bCleared);
    }
}

TEST(GameHandStart, AnIndicatorPlaceOutsideTheWallTouchesNoSprite) {
    for (int nIndex : {-1, 168, 100000}) {
        Table t;
        t.PutHeader(33, nIndex);
        t.PutHeader(36, 17);
        t.view->OnRoundStart(nullptr, 0);
        // The start must leave the whole wall face down when word 33 names no place in it. Places
        // without a sprite are skipped.
        for (CMJTileSprite* pSprite : t.view->m_apWall) {
            if (pSprite != nullptr) {
                EXPECT_EQ(pSprite->m_bFaceUp, 0) << nIndex;
            }
        }
    }
}

// ---------------------------------------------------------------- a hand's end

struct ResultBody {
    // Zeroed words would name chair 0 as the winner in word 134, so a draw has to write -1 there.
    ResultBody() : bytes(MyRoundResult::SIZE, 0) {}
    ResultBody& Set(int k, int v) {
        MJ_WriteU32(bytes.data() + 4 * k, static_cast<DWORD>(v));
        return *this;
    }
    std::vector<BYTE> bytes;
};

TEST(GameHandEnd, SummaryWindowGenericEndThenTheWinnersVoice) {
    const struct {
        const char* pszWhat;
        int nWinner;
        std::vector<std::string> steps;
    } cases[] = {
        {"chair 0 wins", 0, {"summary", "window", "hu mark 1", "voice 1 Hu"}},
        {"the own chair wins", 2, {"summary", "window", "hu mark 3", "voice 3 Hu"}},
        {"a draw", -1, {"summary", "window"}},
    };
    // Steps name positions while the body names chairs: a win by chair 0 is marked and voiced at
    // position 1, one by chair 2 at position 3.
    for (const auto& c : cases) {
        Table t;
        ResultBody body;
        body.Set(134, c.nWinner);
        // Words 129 to 132 belong to chairs 0 to 3, so chair 2 sets word 131. Without the guard a
        // draw would write word 128.
        if (c.nWinner >= 0) body.Set(129 + c.nWinner, 1);
        t.app().context.SetRoundResult(body.bytes.data(), MyRoundResult::SIZE);
        t.view->OnRoundResult(body.bytes.data(), MyRoundResult::SIZE);
        std::vector<std::string> steps = t.view->steps;
        // The win voice is one of three.
        if (!steps.empty() && steps.back().rfind("voice", 0) == 0) {
            // The digit is checked for range and then cut off, so "voice 1 Hu2" compares as "voice
            // 1 Hu". A draw ends with "window" and is left as it is.
            const char cLast = steps.back().back();
            EXPECT_TRUE(cLast >= '0' && cLast <= '2') << steps.back();
            steps.back().pop_back();
        }
        EXPECT_EQ(steps, c.steps) << c.pszWhat;
        EXPECT_TRUE(t.view->m_pResultPanel->IsVisible()) << c.pszWhat;
    }
}

}  // namespace
