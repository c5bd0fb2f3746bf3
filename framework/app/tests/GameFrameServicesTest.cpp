/*
 * Drives the frame's pop-up boxes, exit requests, auto-play picture and message forwarders, and
 * checks what is shown and what is sent to the server. All tests but the last start a frame with
 * StartBoxes, ask it for something, let time pass with Run where needed, and read back positions,
 * texts or packets. The forwarder test builds its own frame, whose two children write each message
 * into one shared list. That list is reached through a global pointer, which is set only while
 * messages are to be recorded.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/FrameReport.h"
#include "testsupport/BoxTestSupport.h"

using namespace boxtest;

namespace {

// The 201212 notification: the user at byte 0, the reason from byte 20.
std::vector<BYTE> ExitRequestBody(DWORD dwUserId, const std::string& reason, size_t nSize = 84) {
    // Zero filling ends a reason that stops short of the body. nSize is the whole length, so a
    // test can cut the body anywhere.
    std::vector<BYTE> body(nSize, 0);
    // Lowest byte first: 501 is 0x1F5 and becomes F5 01 00 00.
    for (int i = 0; i < 4 && static_cast<size_t>(i) < nSize; ++i)
        body[static_cast<size_t>(i)] = static_cast<BYTE>(dwUserId >> (8 * i));
    // Bytes that don't fit are dropped: a body of 84 keeps 64 of them, one of 30 keeps 10, and one
    // of 20 or less keeps none.
    for (size_t i = 0; i < reason.size() && 20 + i < nSize; ++i) body[20 + i] = static_cast<BYTE>(reason[i]);
    return body;
}

std::string Repeat(const char* psz, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += psz;
    return s;
}

// Receivers that write what reaches them into one shared list.
std::vector<std::string>* g_pSeen = nullptr;

// Builds lines such as "game 80000014 7" from the receiver, the decimal message number and param1.
// With no list installed it does nothing, so messages outside the recorded stretch leave no trace.
void Note(const char* pszWho, const MsgRecord* p) {
    if (g_pSeen != nullptr)
        g_pSeen->push_back(std::string(pszWho) + " " + std::to_string(p->message) + " " +
                           std::to_string(p->param1));
}

class CNoteGame : public CMainGame {
public:
    // Answers 1 without calling CMainGame's handler, so a forwarded notice has no effect here but
    // the note.
    DWORD OnMessage(MsgRecord* p) override {
        Note("game", p);
        return 1;
    }
};

class CNotePanels : public Scene {
public:
    DWORD OnMessage(MsgRecord* p) override {
        Note("panels", p);
        return 1;
    }
};

// A debug report that keeps the texts of the boxes asked for; installed for
// its lifetime only.
class CBoxReport : public IFrameReport {
public:
    CBoxReport() { SetFrameReport(this); }
    // Puts back null, not an earlier report, so two of these must not overlap.
    ~CBoxReport() override { SetFrameReport(nullptr); }
    void OnWindowCreated(CGameFrameWnd*) override {}
    void OnReportTimer(CGameFrameWnd*) override {}
    void OnWindowReady() override {}
    void AfterPacket(CGameFrameWnd*) override {}
    // Keeps a copy, so the caller's buffer needn't last. A std::string can't be made from a null
    // pointer, so a box without a text has to arrive here as an empty one.
    void OnBoxAsked(const char* pszText) override { texts.emplace_back(pszText); }
    void BeforeNotify(DWORD, const BYTE*, DWORD) override {}
    void AfterNotify(DWORD, const BYTE*, DWORD) override {}
    std::vector<std::string> texts;
};

}  // namespace

// The debug report lists every box the frame is asked for, of the three
// kinds, in order; a box without a text counts as an empty one.
TEST_F(BoxTest, AnInstalledReportListsEveryBoxAskedFor) {
    ASSERT_TRUE(StartBoxes());
    CBoxReport report;
    m_pFrame->ShowMessageBox("第一个", nullptr, nullptr, 0, 0, nullptr);
    m_pFrame->ShowConfirmBox("第二个", 0, 0x1, nullptr);
    m_pFrame->ShowMessageBoxEx("第三个", nullptr, FALSE, 0, 0, nullptr, "好", nullptr);
    m_pFrame->ShowConfirmBox(nullptr, 0, 0, nullptr);
    EXPECT_EQ(report.texts, (std::vector<std::string>{"第一个", "第二个", "第三个", ""}));
}

TEST_F(BoxTest, PopUpBoxesStackTwoApartCentredInTheWindow) {
    ASSERT_TRUE(StartBoxes());
    EXPECT_EQ(m_pFrame->GetIntProperty(50012), 1);
    const MsgRecord ok = ToSink(111);
    m_pFrame->ShowMessageBox("第一个", &ok, nullptr, 0, 0, nullptr);
    m_pFrame->ShowConfirmBox("第二个", 0, 0x1, nullptr);
    const auto boxes = Boxes<CSysMsgBox>();
    ASSERT_EQ(boxes.size(), 2u);
    // Each further box goes 2 higher, which leaves room between them for the older box's buttons.
    EXPECT_EQ(boxes[0]->GetZ(), 90004.0);
    EXPECT_EQ(boxes[1]->GetZ(), 90006.0);
    for (CSysMsgBox* box : boxes) {
        EXPECT_EQ(box->GetX(), 512.0);
        EXPECT_EQ(box->GetY(), 384.0);
        EXPECT_TRUE(box->IsVisible());
    }
    // The newer box covers the older one, buttons and all.
    EXPECT_GT(boxes[1]->GetZ(), boxes[0]->GetOkButton()->GetZ());
    EXPECT_EQ(boxes[1]->GetOkRecord().message, static_cast<DWORD>(NM_CONFIRM_LEAVE));
    EXPECT_EQ(boxes[1]->GetCancelRecord().message, static_cast<DWORD>(NM_CONFIRM_CLOSE));
    EXPECT_EQ(boxes[1]->GetOkRecord().target, m_pFrame->GetId());
}

TEST_F(BoxTest, TheExtendedBoxCaptionsItsButtonsAndItsOkOpensTheLinkThenLeaves) {
    ASSERT_TRUE(StartBoxes());
    std::vector<std::string> opened;
    // Replaced so that no browser starts. The lambda holds the local list by reference, so it is
    // usable only while this test runs. Element 1 of argv is the link.
    const PlatWebLauncher previous = PlatSetWebLauncher([&](const std::vector<std::string>& argv) {
        opened.push_back(argv.at(1));
        return true;
    });
    m_pFrame->ShowMessageBoxEx("比赛结束", "https://example.com/result?id=3", 0, 60, 1, nullptr, "查看成绩",
                               "退出");
    const auto boxes = Boxes<CSysMsgBox>();
    ASSERT_EQ(boxes.size(), 1u);
    CSysMsgBox* box = boxes[0];
    EXPECT_EQ(box->GetSeconds(), 60);
    // "系统通知框_按钮" is 70 wide; the standard buttons are 64.
    EXPECT_EQ(box->GetOkButton()->GetWidth(), 70.0);
    EXPECT_EQ(box->GetCancelButton()->GetWidth(), 70.0);
    EXPECT_EQ(box->GetLinkUrl(), CString("https://example.com/result?id=3"));

    ClickAt(box->GetOkButton()->GetX(), box->GetOkButton()->GetY());
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/result?id=3"});
    EXPECT_EQ(m_pApp->link.Codes(), std::vector<DWORD>{201125});
    EXPECT_EQ(TakeCloses(), 1);
    PlatSetWebLauncher(previous);
}

TEST_F(BoxTest, ASlidingBoxRisesFromBelowTheWindowIntoTheLowerRightCorner) {
    ASSERT_TRUE(StartBoxes());
    TextObject* box = m_pFrame->CreateTextObject(300, 150, 0xFF00FF);
    m_pFrame->SlideInBox(box);
    EXPECT_EQ(m_pFrame->GetIntProperty(50012), 2);
    EXPECT_EQ(box->GetZ(), 90020.0);
    // Positions are centres. X is 1024 - 4 - 300 / 2 = 870; Y starts at 768 + 150 / 2 = 843, just
    // below the window, and ends at 768 - 4 - 75 = 689.
    EXPECT_EQ(box->GetX(), 870.0);
    EXPECT_EQ(box->GetY(), 843.0);
    EXPECT_TRUE(box->IsVisible());
    // A box that jumped straight into place would fail the strict bounds after 100 ms.
    Run(100);
    EXPECT_LT(box->GetY(), 843.0);
    EXPECT_GT(box->GetY(), 689.0);
    Run(3000);
    EXPECT_EQ(box->GetX(), 870.0);
    EXPECT_EQ(box->GetY(), 689.0);
}

TEST_F(BoxTest, AnExitRequestShowsOneBoxPerUserAndItsAnswerGoesToTheServer) {
    ASSERT_TRUE(StartBoxes());
    m_pApp->PutSeat(1, 501, "张三");
    m_pApp->PutSeat(2, 502, "李四");

    // Bodies that show nothing: too short, an unknown user.
    for (const auto& body : {ExitRequestBody(501, "", 19), ExitRequestBody(999, "走了")}) {
        m_pFrame->ShowExitRequest(body.data(), static_cast<DWORD>(body.size()));
        EXPECT_TRUE(Boxes<CExitRequestBox>().empty());
    }

    auto first = ExitRequestBody(501, "有急事");
    m_pFrame->ShowExitRequest(first.data(), static_cast<DWORD>(first.size()));
    Run(2000);
    auto boxes = Boxes<CExitRequestBox>();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->GetReason(), CString("有急事"));
    EXPECT_STREQ(boxes[0]->GetRequestLine(), "<c=255>张三<c=0> 请求退出!");
    // Truncated to whole pixels: within one of the corner's 4-pixel gap.
    EXPECT_NEAR(boxes[0]->GetRight(), 1024 - 4, 1.0);
    EXPECT_NEAR(boxes[0]->GetBottom(), 768 - 4, 1.0);
    EXPECT_EQ(boxes[0]->GetOkRecord().param1, 501u);
    EXPECT_EQ(boxes[0]->GetOkRecord().param2, 1u);
    EXPECT_EQ(boxes[0]->GetCancelRecord().param2, 0u);

    // The same user again, 20 s later: one box, the new reason, 30 s afresh.
    Run(18000);
    // Asked at 20 s, so the first box now ends at 50 s. The check at about 48 s still finds it,
    // which it wouldn't with the old end at 30 s; 5 s later it is gone.
    auto again = ExitRequestBody(501, "真的有急事");
    m_pFrame->ShowExitRequest(again.data(), static_cast<DWORD>(again.size()));
    auto other = ExitRequestBody(502, "掉线了");
    m_pFrame->ShowExitRequest(other.data(), static_cast<DWORD>(other.size()));
    Run(100);
    boxes = Boxes<CExitRequestBox>();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->GetReason(), CString("真的有急事"));
    EXPECT_EQ(boxes[1]->GetReason(), CString("掉线了"));

    // Agreeing to the second; the first refuses by itself 30 s after it came.
    Run(3000);
    ClickAt(boxes[1]->GetOkButton()->GetX(), boxes[1]->GetOkButton()->GetY());
    Run(25000);
    EXPECT_EQ(Boxes<CExitRequestBox>().size(), 1u);
    Run(5000);
    EXPECT_TRUE(Boxes<CExitRequestBox>().empty());
    const auto& sent = m_pApp->link.sent;
    // One packet per answered box: the click for 502 first, then the refusal for 501 that nobody
    // clicked. The request from 501 that was replaced sends nothing.
    ASSERT_EQ(sent.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(sent[i].dwCode, 201213u);
        ASSERT_GE(sent[i].body.size(), 24u);
        DWORD user = 0, answer = 0;
        // The user sits at byte 16 and the answer at byte 20, hence the 24 bytes required above.
        // memcpy reads them without needing an aligned buffer.
        std::memcpy(&user, sent[i].body.data() + 16, 4);
        std::memcpy(&answer, sent[i].body.data() + 20, 4);
        EXPECT_EQ(user, i == 0 ? 502u : 501u);
        EXPECT_EQ(answer, i == 0 ? 1u : 0u);
    }
}

TEST_F(BoxTest, TheExitReasonIsBoundedByTheBodyAndSixtyFourBytes) {
    ASSERT_TRUE(StartBoxes());
    m_pApp->PutSeat(1, 501, "张三");
    const std::string longReason(80, 'r');
    // The reason starts at byte 20, so 84 bytes leave 64 and 30 leave 10. The last row counts on
    // two bytes per Chinese character in these literals: 1 + 31 * 2 = 63, and one more would need
    // bytes 64 and 65.
    const struct {
        size_t nSize;
        std::string reason;
        std::string want;
    } cases[] = {
        {84, longReason, std::string(64, 'r')},
        {30, longReason, std::string(10, 'r')},
        {20, "", ""},
        {84, "短", "短"},
        // The 64th byte would start a character: it goes.
        {84, "x" + Repeat("好", 40), "x" + Repeat("好", 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nSize);
        auto body = ExitRequestBody(501, c.reason, c.nSize);
        // Each round uses user 501, so the one box takes the new reason and the count stays at 1.
        m_pFrame->ShowExitRequest(body.data(), static_cast<DWORD>(body.size()));
        const auto boxes = Boxes<CExitRequestBox>();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(std::string(boxes[0]->GetReason()), c.want);
    }
}

TEST_F(BoxTest, TheAutoPlayAnimationIsMadeOnceOverTheTable) {
    ASSERT_TRUE(StartBoxes());
    // Even a call to hide makes the picture; the later call to show must find this same object.
    m_pFrame->ShowAutoPlay(FALSE);
    BaseObject* anim = m_pFrame->GetAutoPlay();
    ASSERT_TRUE(anim);
    EXPECT_FALSE(anim->IsVisible());
    EXPECT_EQ(anim->GetZ(), 52000.0);
    RECT game{};
    m_pFrame->GetMainGame()->GetSceneRect(&game);
    EXPECT_EQ(anim->GetX(), game.left + (game.right - game.left) / 2);
    EXPECT_EQ(anim->GetY(), game.top + (game.bottom - game.top) / 2);
    m_pFrame->ShowAutoPlay(TRUE);
    EXPECT_EQ(m_pFrame->GetAutoPlay(), anim);
    EXPECT_TRUE(anim->IsVisible());
    auto* picture = dynamic_cast<PictureObject*>(anim);
    ASSERT_TRUE(picture);
    Run(1000);
    const DWORD frame = picture->GetFrame();
    Run(150);
    EXPECT_NE(picture->GetFrame(), frame);
    m_pFrame->ShowAutoPlay(FALSE);
    EXPECT_FALSE(anim->IsVisible());
}

TEST_F(BoxTest, ForwardersReachTheirReceiversInOrder) {
    class CNoteFrame : public CGameFrame {
    public:
        void CreateChildren() override {
            // The frame takes the new objects over; the test never deletes them. The panels are
            // made first, yet ForwardNotice18 reaches the game first, so the order comes from the
            // forwarder.
            SetSubSystem(new CNotePanels());
            SetMainGame(new CNoteGame());
        }
    };
    SetWorkArea(1024, 768);
    m_app = std::make_unique<CBoxApp>();
    m_wnd = std::make_unique<frametest::CTestFrameWnd>();
    ASSERT_TRUE(m_wnd->Create("frame", WS_POPUP | WS_VISIBLE, 0, RECT{0, 0, 1024, 768}, nullptr));
    SetAppMainWindow(m_wnd->GetSafeHwnd());
    auto* frame = new CNoteFrame();
    m_app->pFrame = frame;
    m_wnd->InitEngine(frame, Resources(BoxImages()));
    Run(20);

    std::vector<std::string> seen;
    // Set only after start-up has run, so that messages sent while the frame is made aren't
    // counted.
    g_pSeen = &seen;
    // Each forwarder is called with 7; where its wanted lines all end in 0, it doesn't pass the
    // argument on. The first six follow up with 80000019 to the panels, and ForwardNotice62 serves
    // the panels before the game.
    const struct {
        void (CGameFrame::*pfn)(uintptr_t);
        std::vector<std::string> want;
    } cases[] = {
        {&CGameFrame::ForwardNotice18, {"game 80000018 0", "panels 80000018 0", "panels 80000019 0"}},
        {&CGameFrame::ForwardNotice14, {"game 80000014 7", "panels 80000014 7", "panels 80000019 0"}},
        {&CGameFrame::ForwardNotice16, {"game 80000016 7", "panels 80000016 7", "panels 80000019 0"}},
        {&CGameFrame::ForwardNotice15, {"game 80000015 7", "panels 80000015 7", "panels 80000019 0"}},
        {&CGameFrame::ForwardNotice17, {"game 80000017 7", "panels 80000017 7", "panels 80000019 0"}},
        {&CGameFrame::ForwardNotice20, {"game 80000020 0", "panels 80000020 0", "panels 80000019 0"}},
        {&CGameFrame::ForwardNotice21, {"game 80000021 7", "panels 80000021 7"}},
        {&CGameFrame::ForwardNotice104, {"panels 80000104 7"}},
        {&CGameFrame::ForwardNotice62, {"panels 80000062 7", "game 80000062 7"}},
        {&CGameFrame::ForwardNotice3, {"game 80000003 0"}},
    };
    for (const auto& c : cases) {
        seen.clear();
        (frame->*c.pfn)(7);
        EXPECT_EQ(seen, c.want) << c.want.front();
    }
    // The list is a local, while the receivers belong to a frame the fixture still holds, so the
    // pointer is cleared first.
    g_pSeen = nullptr;
}
