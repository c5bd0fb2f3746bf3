/*
 * Drives the game frame's player detail card and checks its texts, its place, whether it is
 * visible and which user it shows. Start builds an offline application, a window and an engine
 * with images of known size, and must run before Frame() is used. A test then writes records
 * straight into the application's seats or match players, or passes a server body, asks the frame
 * to show a user and reads the result through getters. Character pictures are real files in a
 * temporary folder that the application names as its root.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/TextObject.h"
#include "framework/app/HallRecords.h"
#include "framework/app/MatchPlayerRecord.h"
#include "testsupport/BoxTestSupport.h"
#include "testsupport/ImageFixtures.h"
#include "testsupport/TempFolder.h"

namespace {

using boxtest::BoxTest;
using frametest::FixtureImage;

constexpr DWORD kMe = 501;
constexpr DWORD kOther = 502;
// These sizes feed both the fixture images and the expected card positions: half a panel is 150 by
// 160, and the board height of 40 is the margin kept inside the table.
constexpr int kPanelW = 300, kPanelH = 320, kBoardH = 40;

const std::vector<FixtureImage>& DetailImages() {
    static const std::vector<FixtureImage> images = {
        {"bit_playerdetail", kPanelW, kPanelH, 1},
        {"btn_redcrossEx", 20, 20, 4},
        {"btn_buycharacter", 60, 24, 4},
        {"PlayerBoardSmall", 120, kBoardH, 1},
        {"bit_Duan", 30, 30, 12},
    };
    return images;
}

class CHallFrame : public boxtest::CBoxFrame {
public:
    // Keeps the message and its lParam as text, so a test can compare the whole list and see that
    // nothing else was posted.
    BOOL PostToHall(UINT uMsg, WPARAM, LPARAM lParam) override {
        hall.push_back(std::to_string(uMsg) + " " + std::to_string(lParam));
        return TRUE;
    }
    std::vector<std::string> hall;
};

class CDetailApp : public boxtest::CBoxApp {
public:
    // The path ends in a backslash, and root points at the folder where PutCharacter writes, so
    // the frame finds the pictures a test has made.
    CString GetCharacterDir(int nCharacterId) override {
        return CString((root + "\\" + std::to_string(nCharacterId) + "\\").c_str());
    }
    void PutHall(DWORD dw) { m_dwHallWnd = dw; }
    void PutMatchPlayer(int i, DWORD dwUserId, const char* pszName) {
        // The slot is cleared first, so fields not set below are not left from an earlier player.
        MatchPlayerRecord& m = m_aMatchPlayer[i];
        m.Clear();
        m.SetWord<MatchPlayerRecord::kOffUserId>(dwUserId);
        m.SetText<MatchPlayerRecord::kOffName, MatchPlayerRecord::kNameSize>(pszName);
        m.SetInt<16>(4);     // character
        m.SetInt<96>(3);     // rank level
        m.SetInt<100>(120);  // rank points
        m.SetInt<264>(200);  // after the slash
        // Six wins in eight games give the expected 75.00%. The counts for this match are kept
        // separately below and feed only the last line of the card.
        m.SetInt<108>(6);    // wins, losses, draws
        m.SetInt<112>(2);
        m.SetInt<116>(0);
        m.SetInt<196>(2);  // this match: 2 wins, 1 loss, 0 draws
        m.SetInt<200>(1);
        m.SetInt<204>(0);
    }
    PlayerRecord& Seat(int i) { return m_aSeat[i]; }
    std::string root;
};

class PlayerDetailTest : public BoxTest {
protected:
    // Returns null when the window cannot be created, so each test asserts on the result before
    // going on. Calling Frame() without a successful Start would give a null pointer.
    CHallFrame* Start() {
        SetWorkArea(1024, 768);
        auto app = std::make_unique<CDetailApp>();
        // Plain pointers are taken before the owner is moved into the fixture, one with the
        // derived type so that tests can reach its extra setters.
        m_pDetailApp = app.get();
        m_pApp = app.get();
        m_app = std::move(app);
        m_pDetailApp->root = m_chars.WinPath();
        // Offline the frame shows its own card. Online with a hall window it would ask the hall
        // instead, as one test checks.
        m_app->SetOffline(TRUE);
        auto wnd = std::make_unique<boxtest::CCloseCountingWnd>();
        m_pWnd = wnd.get();
        m_wnd = std::move(wnd);
        const RECT rc{0, 0, 1024, 768};
        if (!m_wnd->Create("frame", WS_POPUP | WS_VISIBLE, 0, rc, nullptr)) return nullptr;
        SetAppMainWindow(m_wnd->GetSafeHwnd());
        auto* frame = new CHallFrame();
        m_app->pFrame = frame;
        m_wnd->InitEngine(frame, Resources(DetailImages()));
        Run(20);
        m_pFrame = frame;
        m_pDetailApp->PutMyUser(kMe, 0);
        m_pDetailApp->PutSeat(0, kMe, "我");
        // The name carries a colour tag on purpose, so a test can see that it is shown as text and
        // not obeyed.
        m_pDetailApp->PutSeat(1, kOther, "Bob<c=255>");
        SetWindowHost(&m_cursor);
        return frame;
    }
    void TearDown() override {
        // The cursor host is a member of the fixture, so its address must be withdrawn before the
        // fixture is destroyed.
        SetWindowHost(nullptr);
        BoxTest::TearDown();
    }
    // A character picture file under the hall's character folder.
    void PutCharacter(int id, const char* file, int w, int h) {
        const std::string dir = m_chars.Path() + "/" + std::to_string(id);
        std::filesystem::create_directories(dir);
        // Three bytes for each pixel, so a 48 by 48 picture takes 6912.
        const fixtures::Bytes px(static_cast<size_t>(w * h * 3), 0x40);
        const fixtures::Bytes png = fixtures::MakePng(w, h, 2, px);
        mjtest::WriteWholeFile(dir + "/" + file, std::string(png.begin(), png.end()));
    }
    std::string TextAt(size_t i) {
        // An index past the end gives "(none)", so a card with too few texts fails with a readable
        // difference instead of reading outside the list.
        const auto& t = Frame()->GetDetailTexts();
        return i < t.size() ? std::string(t[i]) : std::string("(none)");
    }
    CHallFrame* Frame() { return static_cast<CHallFrame*>(m_pFrame); }
    RECT Table() {
        RECT rc{};
        CGameFrame::GetMainGameRect(&rc);
        return rc;
    }

    CDetailApp* m_pDetailApp = nullptr;
    frametest::CFakeCursorHost m_cursor;
    mjtest::CTempFolder m_chars;
};

TEST_F(PlayerDetailTest, RatesFollowTheGamesPlayed) {
    ASSERT_NE(Start(), nullptr);
    struct Case {
        int wins, losses, draws, disconnects;
        const char* disconnectRate;
        const char* winRate;
    };
    // Both rates divide by wins + losses + draws: 3, 1 and 0 with one disconnect give 1/4 and 3/4.
    // With no games there is nothing to divide by, and the rates are fixed at 0.00% and "100%".
    // The last row adds up to 4294967295, which a signed 32-bit sum cannot hold; INT_MAX over it
    // rounds to 50.00%.
    const Case cases[] = {
        {0, 0, 0, 0, "0.00%", "100%"},
        {3, 1, 0, 1, "25.00%", "75.00%"},
        {1, 2, 0, 0, "0.00%", "33.33%"},
        // Counts whose sum passes the 32-bit range still give a rate.
        {INT_MAX, INT_MAX, 1, INT_MAX, "50.00%", "50.00%"},
    };
    for (const Case& c : cases) {
        // The same seat is rewritten in each round, so the card has to rebuild its texts on every
        // call and cannot keep the first ones.
        PlayerRecord& r = m_pDetailApp->Seat(1);
        r.SetInt<PlayerRecord::kOffWins>(c.wins);
        r.SetInt<PlayerRecord::kOffLosses>(c.losses);
        r.SetInt<PlayerRecord::kOffDraws>(c.draws);
        r.SetInt<PlayerRecord::kOffDisconnects>(c.disconnects);
        Frame()->ShowPlayerDetailFor(kOther, 0);
        // name, four figures, experience, then the disconnect rate
        EXPECT_EQ(TextAt(6), std::string("断 线 率 ： ") + c.disconnectRate) << c.wins;
        EXPECT_EQ(TextAt(11), std::string("   胜 率 ： ") + c.winRate) << c.wins;
    }
}

TEST_F(PlayerDetailTest, TheRoomDecidesWhichFiguresComeFirstAndNamesAreNotMarkup) {
    ASSERT_NE(Start(), nullptr);
    // The two figures differ, so a swapped order cannot pass unnoticed.
    m_pDetailApp->Seat(1).SetInt<PlayerRecord::kOffSilver>(1234);
    m_pDetailApp->Seat(1).SetInt<PlayerRecord::kOffScore>(77);
    Frame()->ShowPlayerDetailFor(kOther, 0);
    EXPECT_EQ(TextAt(0), "Bob＜c=255>");
    EXPECT_EQ(TextAt(1), "   积 分 ： 77");
    EXPECT_EQ(TextAt(3), "   银 子 ： 1234 两");
    // With this option silver moves to place 1 and the score to place 3. The card must be shown
    // again, as the order is checked on newly built texts.
    m_pDetailApp->PutRoom(RoomInfo::kOptSilverRoom, 0);
    Frame()->ShowPlayerDetailFor(kOther, 0);
    EXPECT_EQ(TextAt(1), "   银 子 ： 1234 两");
    EXPECT_EQ(TextAt(3), "   积 分 ： 77");
    EXPECT_EQ(Frame()->GetShownUser(), static_cast<int>(kOther));
}

TEST_F(PlayerDetailTest, TheCardOpensTowardsTheMiddleAndKeepsTheBoardMarginInside) {
    ASSERT_NE(Start(), nullptr);
    // The panel does not exist until a card is first shown, so this call comes before
    // GetDetailPanel.
    Frame()->ShowPlayerDetail(m_pDetailApp->Seat(1).Data(), PlayerRecord::kSize);
    TextObject* panel = Frame()->GetDetailPanel();
    ASSERT_NE(panel, nullptr);
    const RECT t = Table();
    struct Case {
        int x, y;
        double cx, cy;
    };
    // Near the lower right corner the card's centre would be at bottom - 170, but the limit is
    // bottom - 160 - 40 = bottom - 200, so the limit wins. Near the upper left corner the centre
    // would be at left + 151 and top + 161; the margin moves it to left + 190 and top + 200.
    const Case cases[] = {
        // lower right: up and to the left, the bottom limit lifts it by the board height
        {t.right - 10, t.bottom - 10, t.right - 10 - kPanelW / 2.0,
         static_cast<double>(static_cast<int>(t.bottom - kPanelH / 2.0 - kBoardH))},
        // upper left: down and to the right, kept a board height inside
        {t.left + 1, t.top + 1,
         static_cast<double>(std::max<int>(t.left + 1 + kPanelW / 2, t.left + kPanelW / 2 + kBoardH)),
         static_cast<double>(std::max<int>(t.top + 1 + kPanelH / 2, t.top + kPanelH / 2 + kBoardH))},
    };
    for (const Case& c : cases) {
        Frame()->PlaceDetailNearPoint(kOther, c.x, c.y);
        EXPECT_DOUBLE_EQ(panel->GetX(), c.cx) << c.x;
        EXPECT_DOUBLE_EQ(panel->GetY(), c.cy) << c.y;
        EXPECT_TRUE(panel->IsVisible());
    }
    // Offline the pointer's place is used.
    m_cursor.cursor = POINT{t.right - 20, t.top + 300};
    // The fake pointer is 20 from the right edge, so the card opens to the left of it and its
    // centre lies another 150 away.
    Frame()->ShowUserInfo(kOther, 1);
    EXPECT_DOUBLE_EQ(panel->GetX(), t.right - 20 - kPanelW / 2.0);
}

TEST_F(PlayerDetailTest, RandomTablesHideOthersAndAHallShowsItsOwnCard) {
    ASSERT_NE(Start(), nullptr);
    // With this flag another player's card is not even created, so the panel is still null, while
    // the player's own card is shown as usual.
    m_pDetailApp->PutRoom(0, 0x8);
    Frame()->ShowPlayerDetailFor(kOther, 0);
    EXPECT_EQ(Frame()->GetDetailPanel(), nullptr);
    Frame()->ShowPlayerDetailFor(kMe, 0);
    ASSERT_NE(Frame()->GetDetailPanel(), nullptr);
    EXPECT_TRUE(Frame()->GetDetailPanel()->IsVisible());
    // A looker-on may look.
    m_pDetailApp->PutLookOn(TRUE);
    // The flag is still set here; looking on is what lets the other player's card through.
    Frame()->ShowPlayerDetailFor(kOther, 0);
    EXPECT_EQ(Frame()->GetShownUser(), static_cast<int>(kOther));

    // With a hall the hall is asked and the card goes.
    m_pDetailApp->PutRoom(0, 0);
    // Both conditions are needed for this path: not offline, and a hall window that is not zero.
    // The value 77 is never used as a window, because CHallFrame records the post.
    m_app->SetOffline(FALSE);
    m_pDetailApp->PutHall(77);
    Frame()->ShowPlayerDetailFor(kOther, 0);
    EXPECT_EQ(Frame()->hall,
              std::vector<std::string>{std::to_string(HM_SHOW_USER_INFO) + " " + std::to_string(kOther)});
    // The card is hidden and not destroyed, so the panel pointer is still there to ask.
    EXPECT_FALSE(Frame()->GetDetailPanel()->IsVisible());
}

TEST_F(PlayerDetailTest, AMatchPlayerShowsRankAndThisMatchAndNoRecordHidesTheCard) {
    ASSERT_NE(Start(), nullptr);
    m_app->SetMatch(TRUE);
    // The same user also sits at seat 1 as "Bob<c=255>". Finding "Ann" on the card shows that in a
    // match the match record is the one used.
    m_pDetailApp->PutMatchPlayer(1, kOther, "Ann<i>");
    Frame()->ShowPlayerDetailFor(kOther, 0);
    ASSERT_NE(Frame()->GetDetailPanel(), nullptr);
    const std::vector<CString>& texts = Frame()->GetDetailTexts();
    // The list is copied, since the reference follows the frame's own texts and would change with
    // the next card.
    std::vector<std::string> got(texts.begin(), texts.end());
    const std::vector<std::string> want = {
        "portrait ", "Ann＜i>", "段位",   "段位分", "120/200",
        "赢",        "6",       "输",     "2",      "和",
        "0",         "胜率",    "75.00%", "本场",   "<c=255>2胜<c=65280>1负<c=1892862>0平"};
    EXPECT_EQ(got, want);
    EXPECT_EQ(Frame()->GetShownClothes(), 4);
    // The card is placed and seen to be visible first, so the hiding checked below is a real
    // change.
    Frame()->PlaceDetailNearPoint(kOther, 100, 100);
    ASSERT_TRUE(Frame()->GetDetailPanel()->IsVisible());
    // No record has this id. The card goes, and the shown user and clothes both return to -1
    // rather than keeping the last player's values.
    Frame()->ShowPlayerDetailFor(999, 0);
    EXPECT_FALSE(Frame()->GetDetailPanel()->IsVisible());
    EXPECT_EQ(Frame()->GetShownUser(), -1);
    EXPECT_EQ(Frame()->GetShownClothes(), -1);
}

TEST_F(PlayerDetailTest, TheServersDetailDocksBesideTheListHeldUntilClosed) {
    ASSERT_NE(Start(), nullptr);
    // The body starts as all zeros, so setting the first byte alone makes the user id 0x37, and
    // the zeros after "Zed" end the name.
    std::vector<BYTE> body(160);
    body[0] = 0x37;
    std::memcpy(&body[20], "Zed", 3);
    // One byte less than the least length accepted: the call returns without creating a panel.
    Frame()->ShowMatchPlayerDetailHeld(body.data(), 159);  // short: nothing
    EXPECT_EQ(Frame()->GetDetailPanel(), nullptr);
    Frame()->ShowMatchPlayerDetailHeld(body.data(), 160);
    TextObject* panel = Frame()->GetDetailPanel();
    ASSERT_NE(panel, nullptr);
    const RECT t = Table();
    EXPECT_TRUE(Frame()->IsDetailHeld());
    // The card's right edge touches the table's right edge, so its centre is half a panel inside.
    // Its height is a third of the way down, worked out by integer division.
    EXPECT_DOUBLE_EQ(panel->GetX(), t.right - kPanelW / 2.0);
    EXPECT_DOUBLE_EQ(panel->GetY(), t.top + (t.bottom - t.top) / 3);
    EXPECT_EQ(Frame()->GetShownUser(), 0x37);
    // The close notice is handed straight to the frame, with no engine step between. It must both
    // release the hold and hide the card.
    MsgRecord close{Frame()->GetId(), NM_DETAIL_CLOSE, 0, 0};
    Frame()->OnMessage(&close);
    EXPECT_FALSE(Frame()->IsDetailHeld());
    EXPECT_FALSE(panel->IsVisible());
}

TEST_F(PlayerDetailTest, CharacterPicturesFallBackToCharacterZero) {
    // The engine's run log in a program folder of this test's.
    mjtest::CTempProgramFolder folder;
    // This and the temporary program folder come before Start, so that the engine's log is written
    // where the test reads it.
    ResetProgramFolderForTests();
    ASSERT_NE(Start(), nullptr);
    // Nothing exists yet, not even character 0, so the name is empty. The same request succeeds
    // after the files are written, so a miss must not be remembered.
    EXPECT_EQ(std::string(Frame()->BuildCharacterImageName(7, 2)), "");
    // Character 0 gets only the large picture and character 7 only the small one. Type 2 of
    // character 7 must then fall back, while type 1 is its own. A negative id falls back in the
    // same way.
    PutCharacter(0, "48x48.png", 48, 48);
    PutCharacter(7, "32x32.png", 32, 32);
    EXPECT_EQ(std::string(Frame()->BuildCharacterImageName(7, 2)), "Character0Type2");
    EXPECT_EQ(std::string(Frame()->BuildCharacterImageName(7, 1)), "Character7Type1");
    EXPECT_EQ(std::string(Frame()->BuildCharacterImageName(-3, 2)), "Character0Type2");
    EXPECT_EQ(std::string(CGameFrame::GetCharacterImageName(7, 2)), "Character0Type2");
    // The names given are the pictures' own: they are found, from their files.
    const struct {
        const char* name;
        LONG side;
    } found[] = {{"Character0Type2", 48}, {"Character7Type1", 32}};
    for (const auto& f : found) {
        ImageInfo info;
        // The widths 48 and 32 differ, so the size shows which file was really loaded behind each
        // name.
        Frame()->GetImageInfo(&info, f.name, 0);
        ASSERT_NE(info.pPicture, nullptr) << f.name;
        EXPECT_EQ(info.nWidth, f.side) << f.name;
    }
    // Only the pictures that are really missing reach the run log.
    const std::string log = folder.Read("GameRun.log");
    EXPECT_EQ(log.find("Character0Type2\" does not"), std::string::npos) << log;
    EXPECT_EQ(log.find("Character7Type1\" does not"), std::string::npos) << log;
}

}  // namespace
