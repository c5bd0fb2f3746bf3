// The rich text box in an engine: links through the web launcher, the
// clipboard, selection, following the end, the coalesced redraw and its
// pixel cache, the scroll bar.
#include "engine/controls/richtext/RichTextBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/richtext/LinkItem.h"
#include "engine/controls/richtext/ScrollBar.h"
#include "engine/controls/richtext/tests/RichTextEngine.h"
#include "engine/graphics/TextObject.h"
#include "platform/base/WebLauncher.h"
#include "platform/win/Window.h"

using rttest::Engine;

namespace {

// Every test gets its own engine and a web launcher that only records its arguments, so no browser
// starts. Tests send input to a box directly, step the engine where work is posted or delayed,
// then read the box's state, the clipboard or the recorded launches.
class BoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = PlatSetWebLauncher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        });
    }
    // The recording launcher captures this fixture, so it must be replaced before the fixture is
    // destroyed.
    void TearDown() override { PlatSetWebLauncher(m_previous); }

    // A shown box of 200 x 60 centred at (300, 200): the view's top-left is (200, 170).
    RichTextBox* MakeBox(DWORD style, int w = 200, int h = 60) {
        RichTextBox* box = engine.Add(new RichTextBox());
        box->Create(w, h, style, 0);
        box->SetPos(300, 200);
        box->Show();
        return box;
    }
    // Window point of an element's centre.
    static POINT At(RichTextBox* box, const RichTextElement* e) {
        // Element positions are document coordinates; subtracting the scroll position and adding
        // the view's corner gives window coordinates.
        const RECT rc = box->GetViewRect();
        // A quarter of the width lands in the left half of the character, for example 3 pixels
        // into one 12 wide. The drag test depends on this, since the half decides on which side of
        // the character a selection ends.
        return POINT{rc.left + e->x - box->GetScrollX() + e->width / 4,
                     rc.top + e->y - box->GetScrollY() + e->height / 2};
    }
    // A clipboard that cannot be opened reads as "(closed)", so it is not mistaken for an empty
    // one. The text is copied before closing because the handle belongs to the clipboard.
    static std::string Clipboard() {
        std::string out;
        if (!OpenClipboard(nullptr)) return "(closed)";
        if (HGLOBAL h = GetClipboardData(CF_TEXT)) out = static_cast<const char*>(GlobalLock(h));
        CloseClipboard();
        return out;
    }
    static void SetClipboard(const char* text) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        // CF_TEXT data ends at its zero byte, hence the extra one.
        HGLOBAL h = GlobalAlloc(GPTR, std::strlen(text) + 1);
        std::memcpy(GlobalLock(h), text, std::strlen(text) + 1);
        // The memory belongs to the clipboard from here on, so it is not freed here.
        SetClipboardData(CF_TEXT, h);
        CloseClipboard();
    }

    // Runs until posted records and delayed redraws have arrived.
    void Settle() {
        for (int i = 0; i < 3; ++i) engine.Step();
    }

    Engine engine;
    // One argument list per launch; the address is the last argument.
    std::vector<std::vector<std::string>> launched;

private:
    PlatWebLauncher m_previous;
};

TEST_F(BoxTest, ClickingALinkOpensItsAddressOnce) {
    RichTextBox* box = MakeBox(RTS_LINKS | RTS_SELECTABLE);
    // The tag makes no element itself: "see " fills elements 0 to 3, so the first character of the
    // link's text is element 4. The address stands before the comma, the shown text after it.
    box->AppendText("see <url_text=https://example.cn/a?b=1,点这里> now");
    engine.Step();
    RichTextElement* link = box->GetElement(4);
    ASSERT_TRUE(link->flags & RTE_LINK_FIRST);
    const POINT pt = At(box, link);
    Engine::Send(box, EM_LBUTTON_DOWN, pt.x, pt.y);
    Engine::Send(box, EM_LBUTTON_UP, pt.x, pt.y);
    // Settling before counting lets a second, delayed launch show up as well.
    Settle();
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].back(), "https://example.cn/a?b=1");
    // Plain text next to it opens nothing.
    const POINT plain = At(box, box->GetElement(0));
    Engine::Send(box, EM_LBUTTON_DOWN, plain.x, plain.y);
    Settle();
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(BoxTest, OnlyWebAddressesOpen) {
    RichTextBox* box = MakeBox(RTS_LINKS);
    for (const char* address : {"javascript:alert(1)", "file:///etc/passwd", "kroapp:run", "http://", ""}) {
        box->OpenUrl(address);
        EXPECT_TRUE(launched.empty()) << address;
    }
    box->OpenUrl("http://127.0.0.1:8080/x");
    EXPECT_EQ(launched.size(), 1u);
}

TEST_F(BoxTest, HoverEntersAndLeavesLinks) {
    RichTextBox* box = MakeBox(RTS_LINKS);
    box->AppendText("<url_text=https://a.cn/,ab>-<url_text=https://b.cn/,cd>");
    engine.Step();
    const POINT first = At(box, box->GetElement(0));
    // The elements are a, b, the dash, c and d, so index 3 is the second link's first character.
    const POINT second = At(box, box->GetElement(3));
    Engine::Send(box, EM_MOUSE_MOVE, first.x, first.y);
    const DWORD a = box->GetHoveredLink();
    ASSERT_NE(a, 0u);
    // The pointer jumps from link to link with no plain text between, so one move has to replace
    // the hovered link. Each link has its own id, and 0 means none.
    Engine::Send(box, EM_MOUSE_MOVE, second.x, second.y);
    EXPECT_NE(box->GetHoveredLink(), a);
    EXPECT_NE(box->GetHoveredLink(), 0u);
    // The view starts at (200, 170), so this point lies outside it.
    Engine::Send(box, EM_MOUSE_MOVE, 0, 0);
    EXPECT_EQ(box->GetHoveredLink(), 0u);
}

TEST_F(BoxTest, CopyPutsTheSelectionAsGbkWithPicturesAsText) {
    engine.AddImage("pic", 12, 12);
    RichTextBox* box = MakeBox(RTS_SELECTABLE);
    box->AppendText("ab中文<z=pic>\ncd");
    box->SelectAll();
    box->CopyToClipboard();
    EXPECT_EQ(Clipboard(), "ab中文[图片]\ncd");

    // By drag: from the left half of 'b' to the left half of '文' (excluded).
    SetClipboard("");
    // Elements count characters, not bytes: 'b' is 1, '中' is 2 and '文' is 3, although each Chinese
    // character takes two bytes in GBK.
    const POINT from = At(box, box->GetElement(1));
    const POINT to = At(box, box->GetElement(3));
    Engine::Send(box, EM_LBUTTON_DOWN, from.x, from.y);
    Engine::Send(box, EM_LBUTTON_DRAG, to.x, to.y);
    Engine::Send(box, EM_LBUTTON_UP, to.x, to.y);
    EXPECT_EQ(std::string(box->TextOfRange(box->GetSelectionFirst(), box->GetSelectionEnd())), "b中");
    box->CopyToClipboard();
    EXPECT_EQ(Clipboard(), "b中");

    // A password box copies nothing.
    RichTextBox* secret = MakeBox(RTS_SELECTABLE | RTS_PASSWORD);
    // The clipboard still holds the previous copy afterwards, so copying from a password box
    // neither writes to it nor empties it.
    secret->AppendText("pw");
    secret->SelectAll();
    secret->CopyToClipboard();
    EXPECT_EQ(Clipboard(), "b中");
}

TEST_F(BoxTest, PastedTextNeverBecomesMarkup) {
    engine.AddImage("pic", 12, 12);
    // Links are switched on, so the missing link below is due to the paste and not to the box's
    // style.
    RichTextBox* box = MakeBox(RTS_SELECTABLE | RTS_EDIT | RTS_LINKS);
    SetClipboard("<c=255>x#r<z=pic><url=https://a.cn/>中");
    box->PasteFromClipboard();
    // A null end means up to the end of the document.
    EXPECT_EQ(std::string(box->TextOfRange(box->GetHead(), nullptr)),
              "<c=255>x#r<z=pic><url=https://a.cn/>中");
    // The text alone would not show that a tag took effect, so each element is checked for a
    // changed colour, an object or a link.
    for (RichTextElement* e = box->GetHead(); e; e = e->next) {
        EXPECT_EQ(e->color, kRichDefaultColor);
        EXPECT_FALSE(e->flags & (RTE_OBJECT | RTE_LINK_TEXT));
    }
}

TEST_F(BoxTest, AppendingFollowsTheEndUnlessTheReaderScrolledUp) {
    RichTextBox* box = MakeBox(RTS_KEEP_END);
    for (int i = 0; i < 10; ++i) box->AppendText("line\n");
    // The scroll position at which the last line touches the bottom of the view. Scroll positions
    // count from the document's top, which need not be 0.
    const int end = box->GetDocTop() + box->GetContentHeight() - box->GetViewHeight();
    EXPECT_GT(end, 0);
    EXPECT_EQ(box->GetScrollY(), end);
    box->OnWheelUp();  // three lines of 14 + 2
    EXPECT_EQ(box->GetScrollY(), end - 3 * 14);
    box->AppendText("more\n");
    EXPECT_EQ(box->GetScrollY(), end - 3 * 14);
    // Being at the end again is what makes the next append follow it.
    box->ScrollToEnd();
    box->AppendText("again\n");
    EXPECT_EQ(box->GetScrollY(), box->GetDocTop() + box->GetContentHeight() - box->GetViewHeight());
    // The wheel stops exactly at the last line.
    for (int i = 0; i < 5; ++i) box->OnWheelDown();
    EXPECT_EQ(box->GetScrollY(), box->GetDocTop() + box->GetContentHeight() - box->GetViewHeight());
}

TEST_F(BoxTest, ChangesWithinFiveMillisecondsCostOneRedraw) {
    RichTextBox* box = MakeBox(0);
    // Lets the redraw owed from creation run first, so it is not counted below.
    engine.Step();
    const int before = box->GetRedrawCount();
    // Two appends and a scroll leave one pending redraw, and the count does not move until the
    // engine steps.
    box->AppendText("a");
    box->AppendText("b");
    box->ScrollToTop();
    EXPECT_EQ(box->GetRedrawCount(), before);
    EXPECT_TRUE(box->IsRedrawPending());
    Settle();
    EXPECT_EQ(box->GetRedrawCount(), before + 1);
    EXPECT_FALSE(box->IsRedrawPending());
    box->AppendText("");  // nothing to append, nothing to draw
    Settle();
    EXPECT_EQ(box->GetRedrawCount(), before + 1);

    RichTextBox* now = MakeBox(RTS_REDRAW_NOW);
    const int nowBefore = now->GetRedrawCount();
    // With this style the drawing happens inside the call, so no step is needed before the count
    // is read.
    now->AppendText("x");
    EXPECT_EQ(now->GetRedrawCount(), nowBefore + 1);
}

TEST_F(BoxTest, AScrollSmallerThanTheViewDrawsOnlyTheUncoveredLines) {
    // A view 64 high holds four lines of 16.
    RichTextBox* box = MakeBox(0, 200, 64);
    std::string text;
    for (int i = 0; i < 20; ++i) text += "abcdefghij\n";
    box->AppendText(text.c_str());
    Settle();
    box->ScrollTo(0);
    Settle();
    // The counter is a running total, so the cost of the scroll is the difference from this value.
    const int full = box->GetCharsDrawn();
    box->ScrollTo(16);  // one line down: three lines stay in view
    Settle();
    const int scrolled = box->GetCharsDrawn() - full;
    EXPECT_GT(scrolled, 0);
    // One line of ten characters is uncovered; the bound allows for two. A full redraw of the four
    // lines in view would take 40.
    EXPECT_LE(scrolled, 2 * 10);
    // The pixels of a kept line are where a fresh drawing puts them.
    TextObject* overlay = box->GetOverlayObject();
    // Copied, because the redraw below draws into the same overlay. At 4 bytes a pixel this is 200
    // x 64 x 4 = 51200 bytes.
    const std::vector<BYTE> cached(overlay->GetPixels(),
                                   overlay->GetPixels() + static_cast<size_t>(200 * 64 * 4));
    box->Redraw(FALSE);
    const std::vector<BYTE> fresh(overlay->GetPixels(),
                                  overlay->GetPixels() + static_cast<size_t>(200 * 64 * 4));
    EXPECT_EQ(cached, fresh);
}

TEST_F(BoxTest, TheScrollBarComesAndGoesWithTheContent) {
    RichTextBox* box = MakeBox(RTS_SCROLLBARS | RTS_KEEP_END);
    ScrollBar* bar = box->GetVScrollBar();
    // The bar exists from creation and is only hidden while the content fits, so the page has the
    // full width until then.
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(box->GetPageWidth(), 200);
    for (int i = 0; i < 6; ++i) box->AppendText("line\n");
    Settle();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(box->GetPageWidth(), 200 - static_cast<int>(bar->GetWidth()));
    EXPECT_DOUBLE_EQ(bar->GetTotal(), box->GetContentHeight());
    // The bar counts from 0 at the first line, while the box's scroll position includes the
    // document's top.
    EXPECT_DOUBLE_EQ(bar->GetPosition(), box->GetScrollY() - box->GetDocTop());
    // A drag on the bar scrolls the box.
    double values[3] = {10, bar->GetPage(), bar->GetTotal()};
    MsgRecord rec{box->GetId(), EM_SCROLL_POSITION, reinterpret_cast<uintptr_t>(values), 0};
    box->OnMessage(&rec);
    EXPECT_EQ(box->GetScrollY(), box->GetDocTop() + 10);
    box->Clear();
    // The bar disappears and the page regains its width with the delayed work, not inside Clear.
    Settle();
    EXPECT_FALSE(bar->IsVisible());
    EXPECT_EQ(box->GetPageWidth(), 200);
}

TEST_F(BoxTest, PostedTextsAreAppendedAndFreed) {
    RichTextBox* box = MakeBox(0);
    // Eight characters and the terminating zero. The text has to be on the heap because it is read
    // in a later step, and the test does not free it: it passes to the box with the record.
    char* text = static_cast<char*>(std::malloc(9));
    std::memcpy(text, "<c=255>x", 9);
    MsgRecord rec{box->GetId(), kRichAppendMessage, reinterpret_cast<uintptr_t>(text), 0};
    engine.root->PostEvent(&rec);
    Settle();
    // Unlike pasted text, a posted text is parsed for markup: the tag leaves no element, only 'x'
    // in colour 255, which is 0x0000FF.
    ASSERT_EQ(box->GetElementCount(), 1);
    EXPECT_EQ(box->GetHead()->color, 0x0000FFu);
    MsgRecord clear{box->GetId(), kRichClearMessage, 0, 0};
    box->OnMessage(&clear);
    EXPECT_EQ(box->GetElementCount(), 0);
}

}  // namespace
