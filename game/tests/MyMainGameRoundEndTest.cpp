// The end of a hand on this game's table: the hu marks and their sparks, the
// summary in the chat and the result window, on the headless table host with
// the fake clock. Own chair 2 sits at position 3.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/graphics/PictureData.h"
#include "engine/graphics/PictureObject.h"
#include "framework/app/RoomInfo.h"
#include "game/MyMainGame.h"
#include "game/MyResultPanel.h"
#include "net/ByteBuffer.h"
#include "rules/MyGameTable.h"
#include "testsupport/FrameworkRecorders.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TempFolder.h"

namespace {

// The using lines make the markers and the result window reachable from the tests, which read the
// first and replace the second.
class CEndView : public CMyMainGame {
public:
    using CMyMainGame::m_apHuMarker;
    using CMyMainGame::m_pResultPanel;
};

// Keeps what the view hands over and whether the window was already shown then.
class CRecordingResultPanel : public CMyResultPanel {
public:
    // The bytes are copied, so they can be compared after the caller's buffer has changed or gone.
    // The visibility is read inside the call because it is the order that matters: afterwards the
    // window is shown either way. The base version isn't called.
    BOOL SetResult(const BYTE* pResult, DWORD nLength) override {
        results.emplace_back(pResult, pResult + nLength);
        bShownAtSet = IsVisible() != FALSE;
        return TRUE;
    }
    std::vector<std::vector<BYTE>> results;
    bool bShownAtSet = false;
};

struct RoundEndTable {
    RoundEndTable() {
        host.emplace(2, 1024, 768);
        host->LoadTablePictures();
        host->LoadPictures(mjtest::VariantViewImages());
        sub = new mjtest::CRecordingSubSystem();
        // The frame uses this recorder from here on, while the test keeps the pointer to read the
        // chat lines.
        host->frame->SetSubSystem(sub);
        view = host->AddView(new CEndView());
        host->engine.clock->SetUnixSeconds(1700000000);
    }
    int Objects() { return host->engine.om->GetObjectCount(); }
    // Long enough for the slowest spark (a rise of 60 steps of 30 ms) to
    // end and be destroyed.
    void Settle() { host->Tick(80, 31); }
    std::vector<BaseObject*> AtDepth(double z) {
        std::vector<BaseObject*> v;
        // Depths are compared exactly, which works for the whole numbers used here: 5000 for a
        // mark and 5001 for its sparks. Only objects in the draw list are found, so a new one may
        // need a tick before it appears.
        for (BaseObject* p : host->engine.om->GetDrawList())
            if (p->GetZ() == z) v.push_back(p);
        return v;
    }
    int Plays(const std::string& strName) { return host->music->CountOf("play", strName); }

    // Declared before the host, so it is built first and removed last: the folder exists for the
    // host's whole life.
    mjtest::CTempProgramFolder folder;
    std::optional<mjtest::CTableHost> host;
    mjtest::CRecordingSubSystem* sub = nullptr;
    CEndView* view = nullptr;
};

// ---------------------------------------------------------------- the hu marks and sparks

TEST(GameHuMarks, EachWinnerKeepsItsOwnMarkAtItsSeat) {
    RoundEndTable t;
    // Settle runs 80 ticks of 31 ms, 2480 ms in all, against the 1800 ms of the slowest rise. Run
    // before the first effect, it lets the table's own start come to rest.
    t.Settle();
    t.view->ShowHuEffect(0);
    t.view->ShowHuEffect(2);
    // The first pointer is kept to show later that a second win at the same seat uses the same
    // mark again.
    PictureObject* pFirst = t.view->m_apHuMarker[0];
    PictureObject* pSecond = t.view->m_apHuMarker[2];
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_NE(pFirst, pSecond);
    EXPECT_EQ(t.view->m_apHuMarker[1], nullptr);
    for (int p : {0, 2}) {
        PictureObject* pMark = t.view->m_apHuMarker[p];
        const POINT pt = t.view->GetSeatAnchor(p);
        EXPECT_TRUE(pMark->IsVisible()) << p;
        EXPECT_DOUBLE_EQ(pMark->GetX(), pt.x) << p;
        EXPECT_DOUBLE_EQ(pMark->GetY(), pt.y) << p;
        EXPECT_DOUBLE_EQ(pMark->GetZ(), 5000.0) << p;
    }
    // One sound for each call, not one for the pair.
    EXPECT_EQ(t.Plays("SndWin"), 2);
    t.Settle();
    t.view->ShowHuEffect(0);
    EXPECT_EQ(t.view->m_apHuMarker[0], pFirst) << "made once, then moved and shown again";
    EXPECT_TRUE(pSecond->IsVisible()) << "the other winner's mark stays";
}

TEST(GameHuMarks, FiftySparksFromTheFiveStripsAroundTheSeat) {
    RoundEndTable t;
    t.Settle();
    t.view->ShowHuEffect(1);
    // One step: the new pictures join the drawing, each a step into its rise (at most 4).
    t.host->Tick(1, 31);
    const POINT pt = t.view->GetSeatAnchor(1);
    // The size comes from the loaded picture, so the limits below follow it and hold no fixed
    // numbers.
    const ImageInfo hu = t.host->engine.Image("bit_hu");
    const int W = static_cast<int>(hu.nWidth);
    const int H = static_cast<int>(hu.nHeight);
    // An empty picture would leave no strips to check, so the test stops here.
    ASSERT_GT(W, 0);
    const std::vector<BaseObject*> sparks = t.AtDepth(5001.0);
    ASSERT_EQ(sparks.size(), 50u);
    // Counts sparks by the left edge of their cut-out in the picture. Five strips of 20 pixels,
    // ten sparks each, make the 50.
    std::map<int, int> strips;
    for (BaseObject* p : sparks) {
        auto* pSpark = dynamic_cast<PictureObject*>(p);
        ASSERT_NE(pSpark, nullptr);
        ImageInfo info;
        pSpark->GetImageInfo(&info);
        EXPECT_EQ(info.nWidth, 20);
        ++strips[static_cast<int>(info.nSrcX)];
        // Scattered over the mark, the later ones of a strip started lower.
        EXPECT_GE(p->GetX(), pt.x - W / 2);
        EXPECT_LT(p->GetX(), pt.x + W / 2);
        // The 4 above the mark allows for the one step each spark has already risen. The 120 below
        // allows for the lower starts.
        EXPECT_GE(p->GetY(), pt.y - H / 2 - 4);
        EXPECT_LT(p->GetY(), pt.y + H / 2 + 120);
    }
    EXPECT_EQ(strips, (std::map<int, int>{{0, 10}, {20, 10}, {40, 10}, {60, 10}, {80, 10}}));
}

TEST(GameHuMarks, SparksAreDestroyedWhenTheyHaveFaded) {
    RoundEndTable t;
    t.Settle();
    t.view->ShowHuEffect(0);
    t.view->ShowHuEffect(3);
    t.Settle();
    // The baseline is taken once the marks of positions 0 and 3 exist and their sparks are gone.
    // Counted earlier, it would include objects that are about to disappear.
    const int nAfterFirst = t.Objects();
    EXPECT_TRUE(t.AtDepth(5001.0).empty());
    for (int nHand = 0; nHand < 100; ++nHand) {
        // Hands 1, 5, 9 and so on go to position 1, 25 of the 100, and the rest to position 0.
        // With position 3 in each hand that is 200 effects and 10000 sparks, so even a rare
        // leftover would raise the count.
        t.view->ShowHuEffect(nHand % 4 == 1 ? 1 : 0);
        t.view->ShowHuEffect(3);
        t.Settle();
    }
    // Position 1's mark is the only new object.
    EXPECT_EQ(t.Objects(), nAfterFirst + 1);
}

TEST(GameHuMarks, WithoutTheMarkPictureNoSparkIsMade) {
    RoundEndTable t;
    t.Settle();
    t.view->UnloadImage("bit_hu", TRUE);
    const int nBefore = t.Objects();
    t.view->ShowHuEffect(2);
    // The limit leaves open whether a mark without a picture is made at all. What counts is that
    // no sparks follow and that the sound is still played.
    EXPECT_LE(t.Objects(), nBefore + 1) << "at most the empty mark";
    EXPECT_TRUE(t.AtDepth(5001.0).empty());
    EXPECT_EQ(t.Plays("SndWin"), 1);
}

// ---------------------------------------------------------------- the summary

struct RoundEndBody {
    RoundEndBody() : bytes(MyRoundResult::SIZE, 0) {}
    // Word k lies at byte 4 * k, so Set(42, -30) writes from byte 168. The index isn't checked and
    // must stay inside the body. Returning the body itself allows the calls to be chained.
    RoundEndBody& Set(int k, int v) {
        MJ_WriteU32(bytes.data() + 4 * k, static_cast<DWORD>(v));
        return *this;
    }
    std::vector<BYTE> bytes;
};

TEST(GameRoundSummary, LinesOfAScoreRoom) {
    RoundEndTable t;
    // The names are chosen for their lengths, as the summary fills each up to 19 bytes with single
    // spaces: 4 bytes get 15, 18 get one and 19 get none. The last name has 16 bytes and gets
    // three, so the # signs put before its angle brackets don't count.
    t.host->app.PutSeat(0, 5000, "甲乙");
    t.host->app.PutSeat(1, 5001, "abcdefghijklmnopqrs");  // 19 bytes
    t.host->app.PutSeat(2, 1001, "abcdefghijklmnopqr");   // 18 bytes
    t.host->app.PutSeat(3, 5003, "a<url=http://x>b");
    RoundEndBody body;
    // Words 40 to 43 are the points of chairs 0 to 3. The 999 in word 48 belongs to the silver
    // change and must not turn up in a score room.
    body.Set(40, 12).Set(41, 0).Set(42, -30).Set(43, 18).Set(48, 999);
    t.host->app.context.SetRoundResult(body.bytes.data(), MyRoundResult::SIZE);
    t.view->AppendRoundSummary();
    const std::vector<std::string> expected = {
        "\r\n",
        " <c=0><size=14>===本局结束===\r\n",
        " <c=2302755>[甲乙]",
        " ",
        " ",
        " ",
        " ",
        " ",
        " ",
        " ",
        " ",
        " ",
        " ",
        " ",
        " ",
        " ",
        " ",
        " ",
        "<c=2302755>+12 分\r\n",
        " <c=2302755>[abcdefghijklmnopqrs]",
        "<c=2302755>+0 分\r\n",
        " <c=255>[abcdefghijklmnopqr]",
        " ",
        "<c=255>-30 分\r\n",
        " <c=2302755>[a#<url=http://x#>b]",
        " ",
        " ",
        " ",
        "<c=2302755>+18 分\r\n",
        "\r\n",
    };
    // The whole list is compared, so the order and each separate space count. The own chair's line
    // has colour 255, the others 2302755, and zero is written with a plus sign.
    EXPECT_EQ(t.sub->chatLines, expected);
}

TEST(GameRoundSummary, ASilverRoomCountsTheSilverChange) {
    RoundEndTable t;
    t.host->app.PutRoom(RoomInfo::kOptSilverRoom, 0);
    t.host->app.PutSeat(2, 1001, "abcdefghijklmnopqr");
    RoundEndBody body;
    // Chair 2 has both values: 7 points in word 42 and -2500 silver in word 50, which is 48 plus
    // the chair. A silver room must show the second.
    body.Set(42, 7).Set(50, -2500);
    t.host->app.context.SetRoundResult(body.bytes.data(), MyRoundResult::SIZE);
    t.view->AppendRoundSummary();
    const std::vector<std::string>& lines = t.sub->chatLines;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<c=255>-2500 两\r\n"), lines.end());
    // The three other chairs have zero in their silver words and still get a line each.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "<c=2302755>+0 两\r\n"), 3);
}

// ---------------------------------------------------------------- the result window

TEST(GameResultWindow, TheWindowTakesTheResultThenIsShown) {
    RoundEndTable t;
    auto* pPanel = new CRecordingResultPanel();
    t.view->AddObject(pPanel);
    // Hidden first, so the window's being visible at the end is the work of ShowResultPanel.
    pPanel->Hide();
    t.view->m_pResultPanel = pPanel;
    RoundEndBody body;
    // Two non-zero words far apart make the comparison of the whole body meaningful: a shortened
    // or shifted copy would differ.
    body.Set(134, 1).Set(600, 77);
    t.view->ShowResultPanel(body.bytes.data(), MyRoundResult::SIZE);
    ASSERT_EQ(pPanel->results.size(), 1u);
    EXPECT_EQ(pPanel->results[0], body.bytes);
    EXPECT_FALSE(pPanel->bShownAtSet) << "filled before it is shown";
    EXPECT_TRUE(pPanel->IsVisible());

    // Only the view's pointer is cleared, while the recorder stays among the view's objects. A
    // call reaching it by another way would add a second result.
    t.view->m_pResultPanel = nullptr;
    t.view->ShowResultPanel(body.bytes.data(), MyRoundResult::SIZE);
    EXPECT_EQ(pPanel->results.size(), 1u) << "no window: nothing";
}

}  // namespace
