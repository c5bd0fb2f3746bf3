// The input bar's silver half inside the side panels: the menu of quick
// amounts, bringing the carried silver to a target (deposit, top-up through
// the keypad, no password, failures), the safe box and the quick-amounts
// dialog it opens.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/controls/Button.h"
#include "engine/core/InputState.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/InputBox.h"
#include "framework/panels/NumKeyPadDlg.h"
#include "framework/panels/PopupMenu.h"
#include "framework/panels/SafeBoxDialogs.h"
#include "framework/panels/tests/SafeBoxTestSupport.h"
#include "framework/panels/tests/SidePanelsTestSupport.h"
#include "platform/base/Profile.h"
#include "testsupport/TempFolder.h"

using nettest::Answer;
using sboxtest::kTransferAmountAt;
using sboxtest::kTransferCodeAt;

namespace {

// Members are destroyed in reverse order of declaration, so the app goes first, then the engine,
// and the temporary folder last. The constructor only registers images; a test has no input bar
// until it calls Make() or adds a container of its own.
class InputBarSilverTest : public ::testing::Test {
protected:
    InputBarSilverTest() {
        sboxtest::AddSafeBoxSkin(e);
        e.AddImage("SystemInputBar", 100, 60);
        e.AddImage("btnSendChat", 40, 20, 4);
        for (const char* name : {"btnFace", "kr清屏按钮", "kr截屏按钮", "kr投诉按钮", "kr保险箱按钮"})
            e.AddImage(name, 20, 18, 4);
        e.AddImage("快速设银图标", 16, 16);
        e.AddImage("保险箱图标", 16, 16);
    }
    // Adds the container with its name and rectangle, lets the engine take one step, and only then
    // looks the bar up by name. The dynamic_cast gives null when no such object exists or it has
    // another type, which is why the tests assert on the result first. The rectangle's right edge
    // 700 and bottom 585 are what the menu position checks count from.
    CInputBar* Make() {
        sub = new paneltest::CRecordingSubSystem();
        sub->SetName(kSubSystemName);
        e.Add(sub);
        const RECT rc{500, 25, 700, 585};
        sub->SetSceneRect(&rc);
        e.Step();
        bar = dynamic_cast<CInputBar*>(e.root->FindObjectByName(kInputBarName));
        return bar;
    }
    // Searches the whole object tree on each call and gives null until a container has been added
    // and stepped.
    Button* SilverButton() { return dynamic_cast<Button*>(e.root->FindObjectByName(kSilverButtonName)); }
    // Finds each key by the digit it currently shows and not by its index, so the tests do not
    // depend on how the digits are laid out. Needs bar to be set and its keypad to exist already.
    void TypeOnKeyPad(const std::string& digits) {
        CNumKeyPadDlg* pad = bar->GetKeyPad();
        for (char d : digits)
            for (int k = 0; k < 10; ++k)
                if (pad->GetKeyDigit(k) == d - '0') pad->GetKey(k)->Click();
    }

    mjtest::CTempProgramFolder dir;
    paneltest::Engine e;
    sboxtest::CSafeBoxApp app;
    paneltest::CRecordingSubSystem* sub = nullptr;
    CInputBar* bar = nullptr;
};

TEST_F(InputBarSilverTest, TheMenuOffersSixAmountsAndTheTwoDialogsAndLocksTheAmountsWhereSilverMayNotMove) {
    ASSERT_NE(Make(), nullptr);
    CPopupMenu* menu = bar->GetSilverMenu();
    ASSERT_NE(menu, nullptr);
    const char* captions[] = {"100 两",   "200 两",   "500 两",   "1000 两",
                              "10000 两", "30000 两", "快速设银", "保 险 箱"};
    const DWORD records[] = {NM_SILVER_AMOUNT, NM_SILVER_AMOUNT, NM_SILVER_AMOUNT,    NM_SILVER_AMOUNT,
                             NM_SILVER_AMOUNT, NM_SILVER_AMOUNT, NM_SILVER_QUICK_SET, NM_SILVER_SAFEBOX};
    // The first six rows share one message and differ only in param1, the row index: row 2, "500
    // 两", sends NM_SILVER_AMOUNT with 2. Rows 6 and 7 have messages of their own and send 0.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        CPopupMenuItem* item = menu->GetItem(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetCaption(), captions[i]);
        EXPECT_EQ(item->GetClickMessage().target, bar->GetId());
        EXPECT_EQ(item->GetClickMessage().message, records[i]);
        EXPECT_EQ(item->GetClickMessage().param1, i < 6 ? static_cast<uintptr_t>(i) : 0u);
    }
    EXPECT_EQ(menu->GetItem(8), nullptr);

    // The player starts looking on: the amounts lock, the two dialogs stay.
    app.SetLookOn(TRUE);
    // The look-on flag is set on the app, not on the menu, so the rows are refreshed before they
    // are read again.
    bar->RefreshQuickAmountsMenu();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(menu->GetItem(i)->GetBody()->IsInputEnabled(), i >= 6) << i;
}

TEST_F(InputBarSilverTest, TheSafeBoxButtonHoldsTheMenuOpenAndASecondClickOrLeavingItClosesIt) {
    ASSERT_NE(Make(), nullptr);
    CPopupMenu* menu = bar->GetSilverMenu();
    Button* button = SilverButton();
    ASSERT_NE(button, nullptr);

    bar->ShowSilverMenu(TRUE);
    EXPECT_TRUE(menu->IsVisible());
    EXPECT_TRUE(button->IsDown());
    // The panels end at x = 700 and y = 585, and the bar's image is 60 high, so the menu's lower
    // right corner lands on (650, 525).
    EXPECT_EQ(menu->GetRight(), 700 - 50) << "right edge 50 pixels inside the panels";
    EXPECT_EQ(menu->GetBottom(), 585 - 60) << "bottom on the input bar's top";

    // The same TRUE closes the open menu, so the argument does not force it open; the third call
    // below opens it again.
    bar->ShowSilverMenu(TRUE);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_FALSE(button->IsDown());

    // Focus lost with the pointer elsewhere releases the button; on the button it stays down.
    bar->ShowSilverMenu(TRUE);
    InputState onButton{};
    onButton.x = static_cast<LONG>(button->GetX());
    onButton.y = static_cast<LONG>(button->GetY());
    // param2 carries the address of the input state as an integer, so the state has to stay alive
    // until OnMessage returns.
    MsgRecord lost{bar->GetId(), NM_SILVER_MENU_CLOSED, 0, reinterpret_cast<uintptr_t>(&onButton)};
    bar->OnMessage(&lost);
    EXPECT_TRUE(button->IsDown());
    // Zero-initialised, so the pointer is at (0, 0), well outside panels that begin at x = 500.
    InputState elsewhere{};
    lost.param2 = reinterpret_cast<uintptr_t>(&elsewhere);
    bar->OnMessage(&lost);
    EXPECT_FALSE(button->IsDown());
}

// The button's hint sits on the input bar's top edge, where the menu's last
// row ends; the pointer stays on the button after the click that opened it.
TEST_F(InputBarSilverTest, TheButtonsHintDoesNotCoverTheMenuItOpened) {
    // Repeats the steps of Make() with a plain CSubSystem in place of the recording one; sub stays
    // null in this test.
    auto* panels = new CSubSystem();
    panels->SetName(kSubSystemName);
    e.Add(panels);
    const RECT rc{500, 25, 700, 585};
    panels->SetSceneRect(&rc);
    e.Step();
    bar = dynamic_cast<CInputBar*>(e.root->FindObjectByName(kInputBarName));
    ASSERT_NE(bar, nullptr);
    Button* button = SilverButton();
    ASSERT_NE(button, nullptr);
    // The hint attached to the button: what its entry shows.
    int at = 0;
    // The lookup moves the position in at forward, so repeated calls walk through the button's
    // mouse-enter entries. The loop passes over those that do not show something and ends with
    // null when none is left.
    const MsgRecord* show = button->FindBindingFrom(EM_MOUSE_ENTER, &at);
    while (show != nullptr && show->message != EM_SHOW) show = button->FindBindingFrom(EM_MOUSE_ENTER, &at);
    ASSERT_NE(show, nullptr);
    BaseObject* hint = e.root->FindObjectById(show->target);
    ASSERT_NE(hint, nullptr);

    const auto x = static_cast<LONG>(button->GetX()), y = static_cast<LONG>(button->GetY());
    // The hint has to be seen showing before the click. Otherwise a hint that never appears would
    // satisfy the final check without proving anything.
    e.MoveTo(x, y);
    ASSERT_TRUE(hint->IsVisible()) << "the hint shows while the pointer rests on the button";
    e.ClickAt(x, y);
    e.Steps(40, 31);  // past the hint's fade-in, the pointer still on the button

    CPopupMenu* menu = bar->GetSilverMenu();
    ASSERT_TRUE(menu->IsVisible());
    CPopupMenuItem* last = menu->GetItem(7);
    ASSERT_NE(last, nullptr);
    ASSERT_EQ(last->GetCaption(), "保 险 箱");
    // Two rectangles overlap when each begins before the other ends on both axes. The comparisons
    // are strict, so sharing an edge does not count: a hint whose top equals the row's bottom
    // passes. A hidden hint passes wherever it lies.
    const bool overlaps = hint->GetLeft() < last->GetRight() && last->GetLeft() < hint->GetRight() &&
                          hint->GetTop() < last->GetBottom() && last->GetTop() < hint->GetBottom();
    EXPECT_FALSE(hint->IsVisible() && overlaps)
        << "hint (" << hint->GetLeft() << ", " << hint->GetTop() << ")-(" << hint->GetRight() << ", "
        << hint->GetBottom() << ") over the row (" << last->GetLeft() << ", " << last->GetTop() << ")-("
        << last->GetRight() << ", " << last->GetBottom() << ")";
}

TEST_F(InputBarSilverTest, SettingTheSilverDepositsTheSurplusOrTopsUpThroughTheKeyPad) {
    ASSERT_NE(Make(), nullptr);
    // The transfers in this test do not change the app's carried silver. It stays at 1000 until
    // SetSilver(5000) near the end, so the later amounts are all differences from 1000.
    app.SetSilver(1000);

    // Equal: a box, nothing sent.
    bar->SetSilverTo(1000);
    EXPECT_EQ(app.TakeBoxTexts(), std::vector<std::string>{"当前银子等于设定值。"});
    EXPECT_TRUE(app.TakeCodes().empty());

    // Below: the surplus goes into the safe box.
    app.link.script = {Answer(10)};
    // The amount sent is the difference and not the target: 1000 - 400 = 600.
    bar->SetSilverTo(400);
    // The request bodies are read before TakeCodes(), which empties the record; the index counts
    // the requests made since the last take.
    EXPECT_EQ(app.BodyInt(0, kTransferAmountAt), 600);
    EXPECT_EQ(app.TakeCodes(), std::vector<DWORD>{200042});
    EXPECT_EQ(
        app.TakeBoxTexts(),
        std::vector<std::string>{"设定成功。\r\n\r\n(已经存入保险箱 600 两，测试麻将当前有银子 400 两)"});

    // Above with a password: the keypad in mode 1, then the top-up with its code.
    app.link.script = {Answer(10, sboxtest::ProtectionReply(20001))};
    // Raising the silver first asks about the protection with 200043. With a password in force
    // nothing is transferred yet, so this is the only code until the keypad is confirmed.
    bar->SetSilverTo(1500);
    EXPECT_EQ(app.TakeCodes(), std::vector<DWORD>{200043});
    CNumKeyPadDlg* pad = bar->GetKeyPad();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->IsVisible());
    EXPECT_EQ(pad->GetMode(), 1);
    // The pending amount is the target of 1500; the 500 to take out is worked out only when the
    // code is confirmed.
    EXPECT_EQ(bar->GetPendingAmount(), 1500);
    TypeOnKeyPad("87654321");
    // The confirming click sends the transfer at once, so its answer must be in the script
    // beforehand.
    app.link.script = {Answer(10)};
    pad->GetKey(11)->Click();
    EXPECT_EQ(app.BodyInt(0, kTransferAmountAt), 500);
    // The eight typed digits count as two halves, 8765 and 4321, and the reply's 20001 contributes
    // 2 and 1, which makes 13089.
    EXPECT_EQ(app.BodyInt(0, kTransferCodeAt), 8765 + 4321 + 2 + 1);
    EXPECT_EQ(app.TakeCodes(), std::vector<DWORD>{200041});
    EXPECT_EQ(app.TakeBoxTexts(),
              std::vector<std::string>{
                  "设定成功。\r\n\r\n(已经从保险箱中取出 500 两，测试麻将当前有银子 1500 两)"});
    EXPECT_FALSE(pad->IsVisible());

    // No password (60000): at once, with code 0 even though the keypad made one before.
    app.link.script = {Answer(60000), Answer(10)};
    bar->SetSilverTo(1200);
    // Index 1, because the protection query is request 0 and the transfer follows it in the same
    // call. The amount is 1200 - 1000 = 200.
    EXPECT_EQ(app.BodyInt(1, kTransferAmountAt), 200);
    EXPECT_EQ(app.BodyInt(1, kTransferCodeAt), 0);
    EXPECT_EQ(app.TakeCodes(), (std::vector<DWORD>{200043, 200041}));
    EXPECT_FALSE(pad->IsVisible());
    // Discards the success text so that the time-out check below sees only its own box.
    app.TakeBoxTexts();

    // A time-out of the query shows its text and moves nothing.
    nettest::ScriptedReply timeout;
    timeout.kind = nettest::ScriptedReply::TIMEOUT;
    app.link.script = {timeout};
    bar->SetSilverTo(1200);
    EXPECT_EQ(app.TakeCodes(), std::vector<DWORD>{200043});
    EXPECT_EQ(app.TakeBoxTexts(), std::vector<std::string>{"请求处理超时。"});

    // A query reply shorter than its six words reads zeros for the rest: key word 0.
    app.link.script = {Answer(10, nettest::Words({sboxtest::kMyUserId}))};
    bar->SetSilverTo(1100);
    EXPECT_TRUE(pad->IsVisible());
    EXPECT_EQ(pad->GetKeyWord(), 0);
    app.TakeCodes();

    // A confirmation whose pending amount is not above the carried silver sends nothing.
    app.SetSilver(5000);
    MsgRecord confirmed{0, NM_KEYPAD_CONFIRMED, 0, 0};
    // The pending amount is still 1100 from the short reply above, and 5000 is now carried, so
    // there is nothing to take out. The codes were emptied before this, so the check covers this
    // message alone.
    bar->OnMessage(&confirmed);
    EXPECT_TRUE(app.TakeCodes().empty());
}

TEST_F(InputBarSilverTest, AnAmountRowSetsItsAmountAndTheRoomsLimitOfferToo) {
    ASSERT_NE(Make(), nullptr);
    app.SetSilver(1000);
    // The menu is opened first so that the later check shows the click on the row closing it.
    bar->ShowSilverMenu(TRUE);
    app.link.script = {Answer(10)};
    bar->GetSilverMenu()->GetItem(2)->OnClick();  // 500
    // Carrying 1000 and choosing 500 leaves a surplus of 500 to deposit.
    EXPECT_EQ(app.BodyInt(0, kTransferAmountAt), 500);
    EXPECT_EQ(app.TakeCodes(), std::vector<DWORD>{200042});
    EXPECT_FALSE(bar->GetSilverMenu()->IsVisible());

    app.link.script = {Answer(10)};
    // Here param1 is the amount itself and not a row index: going from 1000 down to 300 deposits
    // 700.
    MsgRecord offer{bar->GetId(), NM_SILVER_SET_TO, 300, 0};
    bar->OnMessage(&offer);
    EXPECT_EQ(app.BodyInt(0, kTransferAmountAt), 700);
    app.TakeCodes();
    app.TakeBoxTexts();

    // A forged row index beyond the six moves nothing.
    MsgRecord forged{bar->GetId(), NM_SILVER_AMOUNT, 6, 0};
    bar->OnMessage(&forged);
    EXPECT_TRUE(app.TakeCodes().empty());
}

TEST_F(InputBarSilverTest, TheSafeBoxOpensWithTheServersBalanceAndIsRedrawnOnlyForANewOne) {
    ASSERT_NE(Make(), nullptr);
    // A refused opening only shows a text; the dialog is not created until an opening succeeds.
    app.link.script = {Answer(60023)};
    bar->OpenSafeBox();
    EXPECT_EQ(app.TakeBoxTexts(), std::vector<std::string>{"保险箱打开失败。"});
    EXPECT_EQ(bar->GetSafeBoxDialog(), nullptr);

    app.link.script = {Answer(10, sboxtest::OpenReply(8000, 5))};
    bar->OpenSafeBox();
    CSafeBoxDlg* box = bar->GetSafeBoxDialog();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsVisible());
    EXPECT_EQ(box->GetBalance(), 8000);
    EXPECT_EQ(box->GetOpenValue(), 5);
    // The count after the first opening is the baseline; the checks below look only at how far it
    // moves.
    const int draws = box->GetDrawCount();

    // Same balance, new open value: the dialog takes over the 6 without drawing again. The next
    // reply changes the balance to 9000 and costs exactly one more draw.
    app.link.script = {Answer(10, sboxtest::OpenReply(8000, 6))};
    bar->OpenSafeBox();
    EXPECT_EQ(box->GetDrawCount(), draws);
    EXPECT_EQ(box->GetOpenValue(), 6);
    app.link.script = {Answer(10, sboxtest::OpenReply(9000, 6))};
    bar->OpenSafeBox();
    EXPECT_EQ(box->GetDrawCount(), draws + 1);
    EXPECT_EQ(box->GetBalance(), 9000);

    // A move of the bar's own asks the visible safe box for its figures again.
    app.TakeCodes();
    // Going from 1000 to 400 deposits 600, and the scripted balance of 9600 is the former 9000
    // plus that. The two answers stand in the order of the requests, the deposit before the new
    // query.
    app.SetSilver(1000);
    app.link.script = {Answer(10), Answer(10, sboxtest::OpenReply(9600, 6))};
    bar->SetSilverTo(400);
    EXPECT_EQ(app.TakeCodes(), (std::vector<DWORD>{200042, 200040}));
    EXPECT_EQ(box->GetBalance(), 9600);
}

TEST_F(InputBarSilverTest, TheQuickAmountsDialogShowsTheAmountsAndSavesOnlyOnOk) {
    ASSERT_NE(Make(), nullptr);
    bar->OpenQuickAmountsDialog();
    CSetDepositDlg* dlg = bar->GetQuickAmountsDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsVisible());
    // Points the dialog at a file in the temporary folder before anything is saved, so the test
    // can check whether it exists and read it back.
    const std::string file = dir.Win("70001.dat");
    dlg->SetUserFile(file.c_str());
    for (int i = 0; i < 6; ++i) {
        // GetText() hands over a buffer that the caller must release with std::free, hence the
        // custom deleter.
        std::unique_ptr<char, decltype(&std::free)> t(dlg->GetAmountBox(i)->GetText(), &std::free);
        EXPECT_EQ(std::string(t.get()), std::to_string(bar->GetQuickAmount(i))) << i;
    }

    // Gives the cancel a change to discard. The box itself stays empty, which matters for the
    // result at the end.
    dlg->GetAmountBox(4)->ClearText();
    dlg->GetCancelButton()->Click();
    EXPECT_FALSE(dlg->IsVisible());
    EXPECT_FALSE(dir.Exists("70001.dat")) << "cancel writes nothing";

    // Showing the dialog again does not refill the boxes: box 4 is still empty from before the
    // cancel.
    dlg->Show();
    dlg->GetAmountBox(0)->ClearText();
    dlg->GetAmountBox(0)->AppendText("99999999");
    dlg->GetOkButton()->Click();
    EXPECT_FALSE(dlg->IsVisible());
    int amounts[kQuickAmountCount] = {};
    MJ_LoadQuickAmounts(file.c_str(), amounts);
    // Box 0 holds the new amount, and the 0 in place of 10000 comes from box 4, since an empty box
    // is saved as 0. The other four keep their earlier values.
    EXPECT_EQ(std::vector<int>(amounts, amounts + 6), (std::vector<int>{99999999, 200, 500, 1000, 0, 30000}));
}

}  // namespace
