// This game's chat bubble beside each seat board: its picture and text by
// position, the emoticon layout with its wrapping and its lower edge, the
// five-second time-out, the relayout with the table, the 127-byte limit and
// the "/ShowChat" bubbles. Headless table host on the fake clock.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/TextObject.h"
#include "game/MyMainGame.h"
#include "game/MyPlayerBoard.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MJTableHost.h"

namespace {

using mjtest::CTableHost;

// The using-declaration makes the inherited board array public, so a test can reach a board by its
// position and can also clear a slot itself.
class CBubbleView : public CMyMainGame {
public:
    using CMJMainGame::m_apBoard;
};

// A 150 x 100 bubble picture leaves room around it in the 187 x 140 canvas.
const std::vector<mjtest::FixtureImage> kBubbleImages = {
    {"聊天泡泡背景", 150, 100, 5, 90},
    {"vtf微笑", 48, 48, 3, 91},
    {"vtf大哭", 48, 48, 3, 92},
};

// Own chair 2 at position 3.
struct PlayerBubbleTable {
    // The pictures are loaded before the view is added, and Resize comes last because it works on
    // the view. The expected coordinates below are based on the default 1024 x 768 rectangle.
    explicit PlayerBubbleTable(RECT rc = RECT{0, 0, 1024, 768}) : host(2) {
        host.LoadTablePictures();
        host.LoadPictures(mjtest::VariantViewImages());
        host.LoadPictures(mjtest::PlayerBoardImages());
        host.LoadPictures(kBubbleImages);
        view = host.AddView(new CBubbleView());
        Resize(rc);
    }
    void Resize(RECT rc) {
        view->SetSceneRect(&rc);
        view->OnResize();
        host.Tick(2);
    }
    CMyPlayerBoard* Board(int p) { return dynamic_cast<CMyPlayerBoard*>(view->m_apBoard[p]); }
    // Time passes in steps of 10 ms, so Run(3000) makes 300 ticks. A remainder below 10 ms is
    // dropped by the division.
    void Run(int ms) { host.Tick(ms / 10, 10); }
    // Looking the object up by id still works after its destruction, when a kept pointer would
    // dangle.
    bool Alive(DWORD id) { return view->FindObjectById(id) != nullptr; }
    CTableHost host;
    CBubbleView* view = nullptr;
};

// The colour of a frame of the bubble picture as a canvas holds it.
COLORREF FrameColour(int nFrame) {
    const DWORD c = CTableHost::FrameColor(kBubbleImages, "聊天泡泡背景", nFrame);
    // Swaps the lowest and the third byte and keeps the middle one: 0x112233 becomes 0x332211. The
    // top byte falls away.
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

// The bubble picture lines of a captured log, without their time stamps (the
// table host's clock may name another day's file).
std::vector<std::string> PictureLines(const mjtest::CLogCapture& log) {
    std::string text;
    // A directory iterator promises no order, so with several .log files the order of the lines is
    // certain only within one file.
    for (const auto& e : std::filesystem::directory_iterator(log.Folder().Path()))
        if (e.path().extension() == ".log") text += log.Read(e.path().filename().string());
    std::vector<std::string> lines;
    size_t at = 0;
    while ((at = text.find("chat bubble picture:", at)) != std::string::npos) {
        const size_t end = text.find("\r\n", at);
        // Keeping the line from the marker on drops the time stamp before it. Without a closing CR
        // LF it runs to the end of the text, and the search then ends.
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? text.size() : end;
    }
    return lines;
}

// Rows of the canvas holding something other than its colour key, in [y0, y1).
bool Inked(TextObject* t, int x0, int x1, int y0, int y1) {
    // The columns are half-open like the rows, and an empty range counts as not inked.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (t->GetPixelAlpha(x, y) != 0) return true;
    return false;
}

TEST(MyPlayerBubble, PictureAndPlainTextByPosition) {
    PlayerBubbleTable t;
    const struct {
        int nPosition;
        int nFrame;
        int nPictureTop;  // 10 higher above the table's middle
        int nTextTop;     // plain text 15 lower there
    } cases[] = {{3, 0, 20, 0}, {0, 3, 20, 0}, {1, 1, 10, 15}, {2, 4, 10, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nPosition);
        CMyPlayerBoard* b = t.Board(c.nPosition);
        b->ShowChatBubble("hello");
        TextObject* back = b->GetBubbleBackground();
        EXPECT_TRUE(back->IsVisible());
        const COLORREF colour = FrameColour(c.nFrame);
        // The 150 x 100 picture centred in 187 x 140 starts at x 18 (18.5 cut) and y 20, or y 10
        // where it stands higher. Its last pixels are 18 + 149 = 167 and top + 99, so the probes
        // sit just inside and just outside the edges.
        EXPECT_EQ(back->GetPixelColor(18, c.nPictureTop), colour) << "the picture's top-left";
        EXPECT_NE(back->GetPixelColor(18, c.nPictureTop - 1), colour) << "nothing above the picture";
        EXPECT_EQ(back->GetPixelColor(167, c.nPictureTop + 99), colour) << "the picture's bottom-right";
        EXPECT_NE(back->GetPixelColor(168, c.nPictureTop + 99), colour);
        TextObject* text = b->GetBubbleText();
        // For positions 3 and 0 the text starts at row 0 and this range is empty; the check
        // matters for positions 1 and 2, where rows 0 to 14 must stay clear.
        EXPECT_FALSE(Inked(text, 0, 155, 0, c.nTextTop));
        EXPECT_TRUE(Inked(text, 0, 155, c.nTextTop, c.nTextTop + 15));
        EXPECT_DOUBLE_EQ(text->GetX(), back->GetX()) << "the text centred on the picture";
        EXPECT_DOUBLE_EQ(text->GetY(), back->GetY());
        EXPECT_GT(text->GetZ(), back->GetZ());
        EXPECT_TRUE(b->GetBubbleObjects().empty());
    }
}

TEST(MyPlayerBubble, PlacesBesideEachBoard) {
    PlayerBubbleTable t;
    const int S1 = t.view->GetTileMetric(12) + 2 * t.view->GetTileMetric(6) + t.view->GetTileMetric(11) +
                   t.view->GetTileMetric(5);
    const int S2 = t.view->GetTileMetric(5) + 2 * t.view->GetTileMetric(6) + t.view->GetTileMetric(1);
    // Indexed by position. Positions 0 and 1 are measured down from the table's top, 2 and 3 up
    // from its height of 768.
    const double xy[4][2] = {
        {173, 55.0 + S1}, {903, 55.0 + S1}, {903, 768.0 - 115 - S2}, {263, 768.0 - 95 - S2}};
    for (int p = 0; p < 4; ++p) {
        t.Board(p)->ShowChatBubble("x");
        EXPECT_DOUBLE_EQ(t.Board(p)->GetBubbleBackground()->GetX(), xy[p][0]) << p;
        EXPECT_DOUBLE_EQ(t.Board(p)->GetBubbleBackground()->GetY(), xy[p][1]) << p;
    }
}

TEST(MyPlayerBubble, EmoticonLayout) {
    const struct {
        const char* pszWhat;
        const char* pszText;
        std::vector<int> xs;              // the pictures' x in the text canvas
        int y;                            // their cursor line
        std::vector<std::string> images;  // the pictures shown, as the log names them
    } cases[] = {
        {"a code and two characters", "#微笑你好", {0}, 34, {"vtf微笑"}},
        {"a code anywhere takes the layout", "ab#微笑", {16}, 34, {"vtf微笑"}},
        {"letters after '#' are text", "#ab", {}, 0, {}},
        {"a missing picture takes no room", "#嗯哈#微笑", {0}, 34, {"vtf微笑"}},
        {"three fit, the fourth and all after it do not",
         "#微笑#大哭#微笑#大哭#微笑",
         {0, 48, 96},
         34,
         {"vtf微笑", "vtf大哭", "vtf微笑"}},
    };
    // In the second case two narrow letters of 8 put the picture at x 16. In the last, three
    // pictures end at 144 and a fourth would end at 192, beyond the 160 at which runs wrap; the
    // fifth is left out with it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // The capture is declared before the table, so it is open when the bubble logs and is
        // destroyed only after the table.
        mjtest::CLogCapture log;
        PlayerBubbleTable t;
        CMyPlayerBoard* b = t.Board(3);
        b->ShowChatBubble(c.pszText);
        TextObject* text = b->GetBubbleText();
        ASSERT_EQ(b->GetBubbleObjects().size(), c.xs.size());
        for (size_t i = 0; i < c.xs.size(); ++i) {
            BaseObject* pic = t.view->FindObjectById(b->GetBubbleObjects()[i]);
            ASSERT_NE(pic, nullptr);
            EXPECT_DOUBLE_EQ(pic->GetX(), text->GetLeft() + c.xs[i] + 24) << i;
            EXPECT_DOUBLE_EQ(pic->GetY(), text->GetTop() + c.y - 10) << i;
            EXPECT_GT(pic->GetZ(), text->GetZ());
            EXPECT_TRUE(pic->IsVisible());
        }
        // One line for each picture placed, naming it, and none for one not shown.
        std::vector<std::string> want;
        for (const auto& image : c.images) want.push_back("chat bubble picture: position=3 image=" + image);
        EXPECT_EQ(PictureLines(log), want);
    }
}

TEST(MyPlayerBubble, CharactersFollowTheEmoticonOnItsLine) {
    PlayerBubbleTable t;
    CMyPlayerBoard* b = t.Board(3);
    b->ShowChatBubble("#微笑你好");
    TextObject* text = b->GetBubbleText();
    EXPECT_FALSE(Inked(text, 0, 155, 0, 34)) << "the emoticon layout starts at y 34";
    // The picture takes x 0 to 48, then two characters of 15 reach 78.
    EXPECT_TRUE(Inked(text, 48, 78, 34, 49)) << "the two characters after the picture";
    EXPECT_FALSE(Inked(text, 0, 48, 34, 75)) << "the picture's place holds no text";
}

TEST(MyPlayerBubble, RunsWrapBeyond160) {
    const struct {
        const char* pszRun;
        int nFlag;
        int x, y;
    } cases[] = {
        // Ten wide characters reach 150; the eleventh starts a new line.
        {"一二三四五六七八九十甲", 1, 15, 48},
        {"一二三四五六七八九十甲", 0, 15, 14},
        {"一二三四五六七八九十", 1, 150, 0},
        // Narrow characters are 8 wide: twenty fit in 160.
        {"abcdefghijklmnopqrst", 1, 160, 0},
        {"abcdefghijklmnopqrstu", 1, 8, 48},
        // A lone lead byte at the end counts as one narrow character.
        {"ab\xb0", 1, 24, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszRun);
        PlayerBubbleTable t;
        int x = 0;
        int y = 0;
        // x and y come back as the cursor after the run. An eleventh wide character would end at
        // 165, so it moves to a new line and leaves x at 15; that line lies 48 lower with flag 1
        // and 14 lower with flag 0.
        EXPECT_EQ(t.Board(3)->DrawBubbleChars(c.pszRun, x, y, 15, 8, c.nFlag), 1);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

TEST(MyPlayerBubble, TokensSplitAtCodesAndHashes) {
    const struct {
        const char* pszText;
        std::vector<std::string> tokens;  // "E:" marks an emoticon code
    } cases[] = {
        {"你好#微笑ab", {"你好", "E:#微笑", "ab"}},
        {"#ab#微笑", {"#ab", "E:#微笑"}},
        {"##微笑#", {"#", "E:#微笑", "#"}},
        {"#微", {"#微"}},
    };
    // A run of text stops before the next '#', so "##微笑#" first gives a lone '#'. "#微" is too
    // short for a code and stays text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszText);
        std::string work = c.pszText;
        std::string token;
        std::vector<std::string> got;
        // Each call removes its token from the front of work, and the loop relies on that to end.
        while (!work.empty()) {
            const int n = CMyPlayerBoard::NextBubbleToken(work, token);
            got.push_back((n != 0 ? "E:" : "") + token);
        }
        EXPECT_EQ(got, c.tokens);
        // On empty input the call returns 0 and also clears token, which still holds the last
        // token at this point.
        EXPECT_EQ(CMyPlayerBoard::NextBubbleToken(work, token), 0);
        EXPECT_TRUE(token.empty());
    }
}

TEST(MyPlayerBubble, AtMost127BytesOnACharacterBoundary) {
    std::string wide;
    for (int i = 0; i < 100; ++i) wide += "我";
    const struct {
        const char* pszWhat;
        std::string text;
        size_t nKept;
    } cases[] = {
        {"200 bytes of wide characters", wide, 126},
        {"one narrow first", "a" + wide, 127},
        {"short", "ab#微笑", 7},
        {"a lone lead byte at the end", "ab\xb0", 3},
    };
    // Wide characters have two bytes: 63 of them make 126, and a 64th would pass 127. One narrow
    // byte in front moves the cut to 127. The short texts, even with a lone lead byte, are kept
    // whole.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        EXPECT_EQ(CMyPlayerBoard::BubbleTextPrefix(c.text.c_str()), c.text.substr(0, c.nKept));
    }
}

TEST(MyPlayerBubble, NoBubbleOnATableLowerThan600) {
    for (const int nHeight : {599, 600}) {
        SCOPED_TRACE(nHeight);
        PlayerBubbleTable t(RECT{0, 0, 1024, nHeight});
        t.Board(3)->ShowChatBubble("hi");
        EXPECT_EQ(t.Board(3)->GetBubbleBackground()->IsVisible() != 0, nHeight >= 600);
    }
}

TEST(MyPlayerBubble, ASecondLineReplacesTheFirstAndRestartsTheTimeOut) {
    PlayerBubbleTable t;
    CMyPlayerBoard* b = t.Board(3);
    b->ShowChatBubble("#微笑");
    ASSERT_EQ(b->GetBubbleObjects().size(), 1u);
    // The id is copied because the next bubble replaces the list it comes from.
    const DWORD first = b->GetBubbleObjects()[0];
    t.Run(3000);
    b->ShowChatBubble("#大哭#微笑");
    ASSERT_EQ(b->GetBubbleObjects().size(), 2u);
    const std::vector<DWORD> second = b->GetBubbleObjects();
    t.Run(100);
    EXPECT_FALSE(t.Alive(first)) << "the first line's picture destroyed";
    // This brings the clock to 6.1 s after the first bubble and 3.1 s after the second, so a
    // time-out left from the first would have hidden the bubble. The later 2.5 s take the second
    // to 5.6 s.
    t.Run(3000);
    EXPECT_TRUE(b->GetBubbleBackground()->IsVisible()) << "6 s after the first line, 3 s after the second";
    t.Run(2500);
    EXPECT_FALSE(b->GetBubbleBackground()->IsVisible());
    EXPECT_FALSE(b->GetBubbleText()->IsVisible());
    EXPECT_TRUE(b->GetBubbleObjects().empty());
    for (DWORD id : second) EXPECT_FALSE(t.Alive(id));
}

TEST(MyPlayerBubble, ARelayoutMovesAShownBubbleAndNeverShowsAHiddenOne) {
    PlayerBubbleTable t;
    CMyPlayerBoard* shown = t.Board(3);
    CMyPlayerBoard* hidden = t.Board(1);
    shown->ShowChatBubble("hi");
    // The size is unchanged and only the origin moves by (100, 50), so the bubble's x must grow by
    // exactly 100.
    t.Resize(RECT{100, 50, 1124, 818});
    EXPECT_TRUE(shown->GetBubbleBackground()->IsVisible());
    EXPECT_DOUBLE_EQ(shown->GetBubbleBackground()->GetX(), 100 + 263);
    EXPECT_FALSE(hidden->GetBubbleBackground()->IsVisible());
    t.Resize(RECT{0, 0, 1024, 599});
    EXPECT_FALSE(shown->GetBubbleBackground()->IsVisible());
    t.Resize(RECT{0, 0, 1024, 768});
    EXPECT_FALSE(shown->GetBubbleBackground()->IsVisible()) << "a relayout shows no bubble";
}

TEST(MyPlayerBubble, ADestroyedBoardTakesItsPicturesAlong) {
    PlayerBubbleTable t;
    CMyPlayerBoard* b = t.Board(0);
    b->ShowChatBubble("#微笑#大哭");
    const std::vector<DWORD> ids = b->GetBubbleObjects();
    ASSERT_EQ(ids.size(), 2u);
    // The slot is cleared first, so the view keeps no pointer to a destroyed board. The ids are
    // looked up without a tick in between, so the pictures have to go in the same call.
    t.view->m_apBoard[0] = nullptr;
    t.view->DestroyObject(b, FALSE);
    for (DWORD id : ids) EXPECT_FALSE(t.Alive(id));
    t.Run(6000);  // the cancelled time-out finds no board
}

TEST(MyPlayerBubble, ShowChatFillsEveryBubble) {
    PlayerBubbleTable t;
    t.view->ShowChatBubbles("...");
    for (int p = 0; p < 4; ++p) EXPECT_TRUE(t.Board(p)->GetBubbleBackground()->IsVisible()) << p;
}

}  // namespace
