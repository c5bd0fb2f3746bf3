/*
 * Checks how a chat box turns marked-up text into a list of elements, links, inline pictures and
 * painted pixels. Text goes in through the chat box, and the tests read the result back from the
 * view's element list, from its page or overlay pixels, or from the engine's object count.
 * Launches of folders and web pages end in two recording lists shared by the fixture, so no
 * program starts. A test adds its pictures before it builds the box, and lets the engine step
 * before it reads the overlay.
 */
#include "framework/panels/ChatView.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "engine/controls/richtext/LinkItem.h"
#include "engine/controls/richtext/ScrollBar.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/TextObject.h"
#include "framework/panels/ChatBox.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "platform/base/FolderOpener.h"
#include "platform/base/WebLauncher.h"
#include "testsupport/TempFolder.h"

using paneltest::Engine;
using paneltest::Pixel;

namespace {

// Puts the column number in the low byte, so a pixel read back tells which source column it came
// from: column 7 is 0x804007. This holds for images up to 256 wide; past that x would run into the
// 0x40 byte.
COLORREF ViewByColumn(int x, int) {
    return static_cast<COLORREF>(0x804000 | x);
}
// Row 0 of the tile is marked.
COLORREF MarkedTopRow(int, int y) {
    return y == 0 ? 0x0000F0 : 0x00A000;
}

// A chat box 200 x 300 at (400, 300); launches of folders and web pages recorded.
class ChatViewTest : public ::testing::Test {
protected:
    // Keeps the launchers that were set before and puts in two that note the last argument and
    // report success. Both lambdas hold this fixture's address, so they must not outlive it.
    void SetUp() override {
        m_oldFolder = PlatSetFolderOpener([this](const std::vector<std::string>& argv) {
            folders.push_back(argv.back());
            return true;
        });
        m_oldWeb = PlatSetWebLauncher([this](const std::vector<std::string>& argv) {
            pages.push_back(argv.back());
            return true;
        });
    }
    // Puts the earlier launchers back while the fixture still exists; otherwise a later launch
    // would write into a destroyed object.
    void TearDown() override {
        PlatSetFolderOpener(m_oldFolder);
        PlatSetWebLauncher(m_oldWeb);
    }
    // Sets box and view, which are null until then, so a test calls this before any helper. The
    // page is laid out here, which is why tests that look at pictures add them first.
    CChatBox* MakeBox() {
        box = e.Add(new CChatBox());
        box->SetPos(400, 300);
        box->Resize(200, 300);
        box->Show();
        box->Layout();
        view = box->GetView();
        return box;
    }
    // The elements' texts and heights, objects as "[obj]".
    std::vector<std::pair<std::string, int>> Elements() {
        // An element holds one character: RTE_DOUBLE marks a two-byte one, whose bytes must stay
        // together to compare equal to a literal.
        std::vector<std::pair<std::string, int>> out;
        for (RichTextElement* el = view->GetHead(); el; el = el->next) {
            if (el->flags & RTE_OBJECT)
                out.emplace_back("[obj]", el->height);
            else
                out.emplace_back(std::string(el->content.text, (el->flags & RTE_DOUBLE) ? 2 : 1), el->height);
        }
        return out;
    }
    // Gives the height of the first element with this text. The -1 for a missing character matches
    // no expected size, so a lost character fails the test too.
    int HeightOf(const std::string& ch) {
        for (auto& [text, h] : Elements())
            if (text == ch) return h;
        return -1;
    }
    void Click(LinkItem* link) {
        link->Click(0, 0, 0);
        e.Step();
    }

    Engine e;
    CChatBox* box = nullptr;
    CChatView* view = nullptr;
    std::vector<std::string> folders;
    std::vector<std::string> pages;

private:
    PlatFolderOpener m_oldFolder;
    PlatWebLauncher m_oldWeb;
};

TEST_F(ChatViewTest, SizesFromTwentiethsOfAPointAndOneMoreForEachTagOfABoldRun) {
    MakeBox();
    struct Case {
        const char* text;
        const char* ch;
        int size;
    };
    // 240 twentieths are 12 points, 16 pixels at 96 dots per inch, and bold adds one: 17. A
    // further tag inside the bold run adds another, so y after <c=0> is 18. From the default 12
    // the same steps give 13 and 14; even the unknown <zz> counts, while <notify> does not. An
    // empty <> ends the run and returns to 12. Sizes too small or negative come out as 12, huge
    // ones as 30.
    const Case cases[] = {
        {"<c=255,e=b,s=240>x", "x", 17}, {"<c=255,e=b,s=240>x<c=0>y", "y", 18},
        {"<e=b>x#ry", "y", 14},          {"<e=b>x<zz>y", "y", 14},
        {"<e=b>x<>y", "y", 12},          {"<e=b>x<notify>y", "y", 13},
        {"<s=180>x", "x", 12},           {"<s=10>x", "x", 12},
        {"<s=-400>x", "x", 12},          {"<s=99999999999>x", "x", 30},
        {"<s=240>x<>y", "y", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        box->Clear();
        box->AddText(c.text);
        EXPECT_EQ(HeightOf(c.ch), c.size);
    }
}

TEST_F(ChatViewTest, ASelfLinkToALocalFolderOpensItOnceThroughTheFolderOpener) {
    MakeBox();
    mjtest::CTempFolder folder;
    const std::string path = folder.WinPath();
    box->AddText(("<e=l>" + path + "<>after").c_str());
    RichTextElement* first = view->GetHead();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->flags & RTE_LINK_FIRST);
    EXPECT_EQ(first->color, 0xFF0000u);
    EXPECT_EQ(first->flags & 0x2020u, 0x2020u) << "underlined link text";
    // The path's characters are one element each, so its last one has index size - 1. That needs a
    // path without two-byte characters.
    RichTextElement* last = view->GetElement(static_cast<int>(path.size()) - 1);
    EXPECT_TRUE(last->flags & RTE_LINK_LAST);
    // The closing <> must end the link as well as its look: the next letter is back to colour 0
    // and carries no link flag.
    RichTextElement* after = last->next;
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->content.text[0], 'a');
    EXPECT_EQ(after->flags & RTE_LINK_TEXT, 0u);
    EXPECT_EQ(after->color, 0u);

    auto* link = dynamic_cast<LinkItem*>(e.root->FindObjectById(view->LinkIdOf(first)));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(std::string(link->GetAddress().GetString()), path);
    Click(link);
    // The link keeps the Windows form of the path, but the opener receives the folder's path on
    // disk. Comparing the whole list also proves that one click opens it once.
    EXPECT_EQ(folders, std::vector<std::string>{folder.Path()});
    EXPECT_TRUE(pages.empty());
}

TEST_F(ChatViewTest, SelfLinksWithoutTheirEndOrWithLinksOffArePlainText) {
    MakeBox();
    struct Case {
        const char* text;
        BOOL links;
        const char* shown;
    };
    // Three ways to get no link: no closing tag, links switched off, and nothing between the tags.
    // In the first two the address must still be shown as ordinary text, with the tags gone.
    const Case cases[] = {
        {"<url=l>C:\\temp\\ no end", TRUE, "C:\\temp\\ no end"},
        {"<e=l>C:\\temp\\<>", FALSE, "C:\\temp\\"},
        {"<e=l><>x", TRUE, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        box->Clear();
        // Set before the text goes in, because links are made while it is added, and set in each
        // round so that FALSE does not carry over to the next case.
        view->EnableLinks(c.links);
        box->AddText(c.text);
        std::string shown;
        for (RichTextElement* el = view->GetHead(); el; el = el->next) {
            EXPECT_EQ(el->flags & (RTE_LINK_FIRST | RTE_LINK_TEXT), 0u);
            shown += std::string(el->content.text, (el->flags & RTE_DOUBLE) ? 2 : 1);
        }
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(ChatViewTest, LinksOpenFoldersOnlyWhenTheyExistAndWebPagesOnlyOverHttp) {
    MakeBox();
    mjtest::CTempFolder folder;
    folder.Write("note.txt", "x");
    ASSERT_EQ(mkdir(folder.Disk("sub").c_str(), 0700), 0);
    struct Case {
        std::string address;
        std::vector<std::string> folders;
        std::vector<std::string> pages;
    };
    // A drive in front of the path changes nothing: both forms of "sub" reach the same folder on
    // disk. An existing file is refused just like a missing folder, and the file: and javascript:
    // addresses reach neither launcher.
    const Case cases[] = {
        {folder.Win("sub"), {folder.Disk("sub")}, {}},
        {"C:" + folder.Win("sub"), {folder.Disk("sub")}, {}},
        {folder.Win("note.txt"), {}, {}},
        {folder.Win("missing"), {}, {}},
        {"C:\\no\\such\\folder", {}, {}},
        {"https://example.com/a", {}, {"https://example.com/a"}},
        {"file:///etc", {}, {}},
        {"javascript:alert(1)", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        folders.clear();
        pages.clear();
        view->OpenUrl(c.address.c_str());
        EXPECT_EQ(folders, c.folders);
        EXPECT_EQ(pages, c.pages);
    }
}

TEST_F(ChatViewTest, AnEmoticonCodeWithItsPictureIsOneAnimatedObject) {
    e.AddImage("vtf微笑", 24, 24, 3);
    MakeBox();
    struct Case {
        const char* text;
        std::vector<std::string> elements;
    };
    // The code 微笑 finds the picture "vtf微笑" and becomes one object, taking any angle brackets
    // around it along. 大哭 has no picture and 微 is only part of a name, so these stay as text, one
    // element a character, brackets included.
    const Case cases[] = {
        {"a#微笑b", {"a", "[obj]", "b"}},         {"<#微笑>", {"[obj]"}},     {"#大哭", {"#", "大", "哭"}},
        {"<#大哭>", {"<", "#", "大", "哭", ">"}}, {"x#微", {"x", "#", "微"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        box->Clear();
        box->AddText(c.text);
        std::vector<std::string> got;
        for (auto& [text, h] : Elements()) got.push_back(text);
        EXPECT_EQ(got, c.elements);
    }
    box->Clear();
    box->AddText("#微笑");
    RichTextElement* obj = view->GetHead();
    ASSERT_TRUE(obj && (obj->flags & RTE_OBJECT));
    EXPECT_EQ(std::string(view->TextOfRange(obj, nullptr).GetString()), "#微笑") << "copies as its code";
    EXPECT_EQ(obj->width, 24);
}

// A chat left open for many hands gets a system line with its notice icon
// each hand: past its line limit the chat drops its oldest lines and
// destroys their icons, so that the object count stops growing.
TEST_F(ChatViewTest, PastItsLineLimitTheChatDropsTheOldestLinesWithTheirIcons) {
    e.AddImage("kr系统通知", 16, 16);
    MakeBox();
    const int nLimit = view->GetMaxLines();
    ASSERT_GT(nLimit, 0);
    auto writeLine = [&](int n) {
        const std::string line = " <z=kr系统通知> <c=255>line " + std::to_string(n) + "\r\n";
        box->AddText(line.c_str());
    };
    const int nBefore = e.om->GetObjectCount();
    for (int n = 0; n < nLimit; ++n) writeLine(n);
    e.Steps(5, 20);
    const int nFull = e.om->GetObjectCount();
    EXPECT_GE(nFull - nBefore, nLimit - 1) << "an icon a line";
    for (int n = nLimit; n < 3 * nLimit; ++n) writeLine(n);
    e.Steps(5, 20);
    EXPECT_LE(view->GetLineCount(), nLimit);
    EXPECT_LE(e.om->GetObjectCount(), nFull);
    const std::string kept = view->TextOfRange(view->GetHead(), nullptr).GetString();
    // The searched number cannot be the beginning of a kept one, as the kept numbers stay below
    // ten times its value.
    EXPECT_EQ(kept.find("line " + std::to_string(2 * nLimit - 1)), std::string::npos);
    EXPECT_NE(kept.find("line " + std::to_string(3 * nLimit - 1)), std::string::npos);
}

TEST_F(ChatViewTest, AWideImageKeepsItsHalvesAndStretchesItsMiddleColumns) {
    e.AddPainted("slice", 10, 10, ViewByColumn);
    MakeBox();
    const ImageInfo image = e.Image("slice");
    TextObject* page = view->GetTextObject();
    view->DrawPageImage(&image, 0, 0, 100, 10);
    // The 10 columns go onto 100 pixels: 0 to 4 stay at the left end, 5 to 9 at the right end (x
    // 95 to 99), and the 90 pixels between are filled from the middle. There either column 5 or 6
    // is accepted.
    const std::pair<int, std::vector<int>> expect[] = {
        {0, {0}}, {4, {4}}, {5, {5, 6}}, {50, {5, 6}}, {94, {5, 6}}, {95, {5}}, {99, {9}},
    };
    for (const auto& [x, columns] : expect) {
        const int got = static_cast<int>(Pixel(page, x, 5) & 0xFF);
        EXPECT_NE(std::find(columns.begin(), columns.end(), got), columns.end())
            << "x " << x << " got " << got;
    }
    // Not wider than the image: drawn once, scaled.
    view->DrawPageImage(&image, 0, 20, 5, 10);
    // Ten columns on five pixels step by two, so the last pixel shows column 8 or later; a cut-off
    // image would show 4.
    EXPECT_EQ(Pixel(page, 0, 25) & 0xFF, 0u);
    EXPECT_GE(Pixel(page, 4, 25) & 0xFF, 8u);
}

TEST_F(ChatViewTest, TheBackgroundTilesItsSecondImageDownTheWholeBox) {
    e.AddImage("SystemChatBox1", 50, 40);
    e.AddPainted("SystemChatBox2", 50, 50, MarkedTopRow);
    MakeBox();
    TextObject* page = view->GetTextObject();
    EXPECT_EQ(Pixel(page, 100, 0), paneltest::FrameColor(0));
    EXPECT_EQ(Pixel(page, 100, 39), paneltest::FrameColor(0));
    // The first image covers rows 0 to 39, so the 50-high tiles begin at 40, 90 and so on to 290,
    // where the box's end at 300 cuts the last one short. The marked row shows where a tile
    // begins; rows 89 and 139 are the last of theirs.
    for (int y : {40, 90, 140, 190, 240, 290}) EXPECT_EQ(Pixel(page, 100, y), 0x0000F0u) << y;
    for (int y : {41, 89, 139, 299}) EXPECT_EQ(Pixel(page, 100, y), 0x00A000u) << y;
}

TEST_F(ChatViewTest, WithoutATileImageTheBackgroundIsTheFirstImageOnly) {
    e.AddImage("SystemChatBox1", 50, 40);
    MakeBox();  // would never return if the missing tile were repeated
    TextObject* page = view->GetTextObject();
    EXPECT_EQ(Pixel(page, 100, 39), paneltest::FrameColor(0));
    EXPECT_NE(Pixel(page, 100, 40), paneltest::FrameColor(0));
}

TEST_F(ChatViewTest, TheScrollBarStandsFivePixelsRightOfTheEnginesPlace) {
    MakeBox();
    for (int i = 0; i < 60; ++i) box->AddText("line\r\n");
    for (int i = 0; i < 3; ++i) e.Step();
    ScrollBar* bar = view->GetVScrollBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsVisible());
    TextObject* overlay = view->GetOverlayObject();
    // X is an object's middle: half the page width leads to the page's right edge, half the bar's
    // width sets the bar against it, and 5 more is the shift under test.
    EXPECT_DOUBLE_EQ(bar->GetX(), overlay->GetX() + view->GetPageWidth() / 2.0 + bar->GetWidth() / 2 + 5);
}

TEST_F(ChatViewTest, NotifyTextHasLinksAndLargeSizesAndLeavesTheLinkStateAsFound) {
    MakeBox();
    box->AddText("<size=200>a");
    EXPECT_EQ(HeightOf("a"), 30) << "chat lines are held to 30";
    view->EnableLinks(FALSE);
    // The notify text switches links on for itself although they are off here, and raises the size
    // limit from 30 to 300. Links go back to off afterwards, but the raised limit stays for later
    // chat lines.
    box->AddNotifyText("<size=200>b<url=https://example.com/n>");
    EXPECT_EQ(HeightOf("b"), 200);
    RichTextElement* link = view->GetHead();
    while (link && !(link->flags & RTE_LINK_FIRST)) link = link->next;
    ASSERT_NE(link, nullptr);
    EXPECT_NE(view->LinkIdOf(link), 0u) << "a link while the text went in";
    EXPECT_EQ(view->GetStyle() & RTS_LINKS, 0u) << "links off again, as found";
    box->Clear();
    box->AddText("<size=400>c");
    EXPECT_EQ(HeightOf("c"), 300) << "the notify text leaves room up to 300";
}

TEST_F(ChatViewTest, TheFirstCharacterOfAFreshOrClearedChatIsDrawn) {
    MakeBox();
    // Round 0 tests a fresh chat, round 1 the same chat after Clear.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        box->AddText("<c=255>AB<>\r\n");
        for (int i = 0; i < 3; ++i) e.Step();
        TextObject* overlay = view->GetOverlayObject();
        for (RichTextElement* el = view->GetHead(); el && !(el->flags & RTE_BREAK); el = el->next) {
            int painted = 0;
            // Element positions count from the top of the whole text, so the scroll offset is
            // taken off to find the row in the overlay. One pixel of the pure text colour in the
            // character's cell is enough.
            for (int y = el->y - view->GetScrollY(); y < el->y - view->GetScrollY() + el->height; ++y)
                for (int x = el->x; x < el->x + el->width; ++x) painted += Pixel(overlay, x, y) == 0x0000FFu;
            EXPECT_GT(painted, 0) << el->content.text[0];
        }
        box->Clear();
        for (int i = 0; i < 3; ++i) e.Step();
    }
}

TEST_F(ChatViewTest, LosingTheFocusClearsTheSelection) {
    MakeBox();
    box->AddText("select me");
    view->SelectAll();
    // Without a selection here, the null check after the focus is lost would prove nothing.
    ASSERT_NE(view->GetSelectionFirst(), nullptr);
    view->OnKillFocus();
    EXPECT_EQ(view->GetSelectionFirst(), nullptr);
}

TEST(ChatLinkPath, LocalPathsAreDriveColonBackslashOrALeadingBackslash) {
    // Only the form of the address counts, not whether the folder exists. "C:x" lacks the
    // backslash after the colon, and "ab\" has one in third place but no colon before it. Empty
    // and null addresses are not local.
    const std::pair<const char*, bool> cases[] = {
        {"C:\\temp\\", true}, {"\\usr\\games", true}, {"C:x", false}, {"C:/temp", false}, {"http://x", false},
        {"", false},          {"ab\\", false},
    };
    for (auto [address, local] : cases) EXPECT_EQ(MJ_IsLocalLinkPath(address), local) << address;
    EXPECT_FALSE(MJ_IsLocalLinkPath(nullptr));
}

}  // namespace
