// The safe box and its two transfer dialogs against a scripted server link:
// what each move sends, the boxes it ends in, the balance redraw, the recent
// amounts in the game ini, and the buttons a room allows.
#include "framework/panels/SafeBoxDialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/controls/Button.h"
#include "framework/panels/ComboInputBox.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/NumKeyPadDlg.h"
#include "framework/panels/tests/SafeBoxTestSupport.h"
#include "platform/base/Profile.h"
#include "testsupport/TempFolder.h"

using nettest::Answer;
using nettest::Words;
using sboxtest::kTransferAmountAt;
using sboxtest::kTransferCodeAt;

namespace {

// GetText hands over a buffer that the caller must release with free, so the unique_ptr owns it
// until the string is copied out. A null result reads as an empty text.
std::string BoxTextOf(CComboInputBox* box) {
    std::unique_ptr<char, decltype(&std::free)> t(box->GetText(), &std::free);
    return t ? t.get() : "";
}

// Plays the user's answer to a message box: the record the box kept for its OK button goes
// straight to the dialog. OnMessage takes a non-const pointer, so a copy is passed and the
// recorded message stays usable for a later check.
void Deliver(BaseObject* to, const MsgRecord& rec) {
    MsgRecord copy = rec;
    to->OnMessage(&copy);
}

// GoogleTest builds a new fixture for each test, so recorded requests, boxes and pointers do not
// carry over. The constructor registers the skin pictures first, because the dialogs that the
// tests create afterwards are built from them.
class SafeBoxDlgTest : public ::testing::Test {
protected:
    SafeBoxDlgTest() { sboxtest::AddSafeBoxSkin(e); }

    // The safe box becomes a child of the input bar, through which the tests later reach the
    // keypad and its code. The scripted balance replies repeat the 77 given here, so that only the
    // balance differs between them. MakeSafeBox has to run before OpenSave or OpenTake, which use
    // the box pointer unchecked.
    CSafeBoxDlg* MakeSafeBox(int balance) {
        bar = e.Add(new CInputBar());
        box = new CSafeBoxDlg();
        bar->AddObject(box);
        box->Create(balance, 77);
        box->SetZ(89900);
        box->SetPos(400, 300);
        box->Show();
        box->Refresh();
        e.Step();
        return box;
    }
    // AppendText adds to what the field already holds, so the field is cleared first. An empty
    // amount therefore leaves it really empty.
    CSaveDepositDlg* OpenSave(const char* amount) {
        box->OpenSaveDialog();
        CSaveDepositDlg* d = box->GetSaveDialog();
        d->GetAmountBox()->ClearText();
        d->GetAmountBox()->AppendText(amount);
        return d;
    }
    CTakeDepositDlg* OpenTake(const char* amount) {
        box->OpenTakeDialog();
        CTakeDepositDlg* d = box->GetTakeDialog();
        d->GetAmountBox()->ClearText();
        d->GetAmountBox()->AppendText(amount);
        return d;
    }
    // A missing key and a key with no value both read as an empty string, so comparing with ""
    // also covers a list that was never written.
    std::string Ini(const char* key) {
        char text[256];
        GetPrivateProfileString("DEPOSIT", key, "", text, sizeof(text), app.GetAppIniPath());
        return text;
    }

    // Declared before the engine and the application, so the folder is destroyed after both of
    // them.
    mjtest::CTempProgramFolder dir;  // the game ini lands here
    paneltest::Engine e;
    sboxtest::CSafeBoxApp app;
    CInputBar* bar = nullptr;
    CSafeBoxDlg* box = nullptr;
};

TEST_F(SafeBoxDlgTest, AnAmountNotAboveZeroAsksForANumberAndSendsNothing) {
    MakeSafeBox(5000);
    for (const char* typed : {"", "0", "abc"}) {
        SCOPED_TRACE(typed);
        CSaveDepositDlg* save = OpenSave(typed);
        save->GetOkButton()->Click();
        EXPECT_TRUE(save->IsVisible());
        CTakeDepositDlg* take = OpenTake(typed);
        take->GetOkButton()->Click();
        EXPECT_TRUE(take->IsVisible());
        // One text comes from each dialog. Reading them also empties the record, so the next typed
        // value starts from nothing.
        EXPECT_EQ(app.TakeBoxTexts(), (std::vector<std::string>{"请输入银子数额。", "请输入银子数额。"}));
        EXPECT_TRUE(app.TakeCodes().empty());
    }
}

TEST_F(SafeBoxDlgTest, ADepositIsAskedFirstThenMovedAndTheBalanceRedrawnOnlyWhenItChanged) {
    MakeSafeBox(5000);
    CSaveDepositDlg* save = OpenSave("300");
    save->GetOkButton()->Click();
    ASSERT_EQ(app.frame.boxes.size(), 1u);
    // A copy, because the list of boxes is cleared before the answer is delivered and a reference
    // into it would dangle.
    const mjtest::ShownBox question = app.frame.boxes[0];
    EXPECT_EQ(question.text, "确定要从【测试麻将】划出【300两】银子到保险箱?");
    EXPECT_EQ(question.nStyle, 0x35);
    ASSERT_TRUE(question.bHasOk);
    EXPECT_EQ(question.ok.message, NM_SAVE_CONFIRMED);
    EXPECT_FALSE(save->IsVisible());
    EXPECT_TRUE(app.TakeCodes().empty()) << "nothing is sent before the answer";
    app.frame.boxes.clear();

    // Only the difference matters, since showing the box may already have drawn it several times.
    const int draws = box->GetDrawCount();
    // The answers are used in the order of the requests: the first accepts the transfer 200042,
    // the second answers the balance request 200040 with 5300, which is the old 5000 plus the 300
    // moved.
    app.link.script = {Answer(10), Answer(10, sboxtest::OpenReply(5300, 77))};
    Deliver(save, question.ok);
    // The body has to be examined before TakeCodes, which forgets the requests it returns.
    EXPECT_EQ(app.link.sent[0].dwCode, 200042u);
    EXPECT_EQ(app.BodyInt(0, kTransferAmountAt), 300);
    EXPECT_EQ(app.TakeCodes(), (std::vector<DWORD>{200042, 200040}));
    EXPECT_EQ(box->GetBalance(), 5300);
    EXPECT_EQ(box->GetDrawCount(), draws + 1);
    EXPECT_EQ(Ini("Save"), "300|");
    ASSERT_EQ(app.frame.boxes.size(), 1u);
    // Copied as well: its OK message is delivered at the end of the test, long after the list has
    // been cleared.
    const mjtest::ShownBox done = app.frame.boxes[0];
    EXPECT_EQ(done.text, "银子已经存入保险箱！");
    EXPECT_EQ(done.ok.message, NM_TRANSFER_DONE);
    app.frame.boxes.clear();

    // The same amount again with the balance unchanged: no redraw, the list as it was.
    save = OpenSave("300");
    app.link.script = {Answer(10), Answer(10, sboxtest::OpenReply(5300, 77))};
    // Send goes straight to the transfer without the question, so the script needs no step for a
    // confirmation.
    save->Send();
    EXPECT_EQ(box->GetDrawCount(), draws + 1);
    EXPECT_EQ(Ini("Save"), "300|");
    EXPECT_EQ(save->GetRecentAmounts().size(), 1u);

    // Confirming the success box closes the safe box.
    EXPECT_TRUE(box->IsVisible());
    Deliver(save, done.ok);
    EXPECT_FALSE(box->IsVisible());
}

TEST_F(SafeBoxDlgTest, ADepositRefusedWith60092RefillsThePermittedAmount) {
    MakeSafeBox(5000);
    CSaveDepositDlg* save = OpenSave("800");
    // The refusal carries two words, and the permitted amount is their difference: 800 - 200 =
    // 600. The second word also appears in the text as the sum that must stay.
    app.link.script = {Answer(60092, Words({800, 200}))};
    save->Send();
    EXPECT_EQ(app.TakeBoxTexts(),
              (std::vector<std::string>{
                  "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出600两。(至少保留200两)"}));
    EXPECT_EQ(app.TakeCodes(), (std::vector<DWORD>{200042})) << "no refresh after a refusal";
    EXPECT_EQ(BoxTextOf(save->GetAmountBox()), "600");
    // A refused amount is not remembered, so the key was never written.
    EXPECT_EQ(Ini("Save"), "");
}

TEST_F(SafeBoxDlgTest, EveryResultOfBothTransfersReachesItsBox) {
    MakeSafeBox(5000);
    struct Case {
        DWORD code;  // 200041 into the game, 200042 into the safe box
        DWORD result;
        std::vector<BYTE> reply;
        std::string text;
    };
    // The replies carry the numbers that the texts are worked out from. For 60086 the words are
    // used and limit: 50000 - 20000 leaves 30000, while 50000 - 50000 leaves nothing and selects
    // the other text. For 60095 each number takes two words, low word first, so {0, 1, 0, 2} means
    // 4294967296 used of 8589934592, which leaves 4294967296.
    const Case cases[] = {
        {200042, 60042, {}, "系统禁止在【测试麻将】里存放银子。"},
        {200042, 60005, {}, "您的划帐数额超过现在拥有的金额。"},
        {200042, 229601, {}, "正在玩的游戏不能划帐。"},
        {200042, 229600, {}, "已经准备的游戏不能划帐。"},
        {200042, 229603, Words({3000}), "低于房间最低银子限制【3000两】。"},
        {200042, 60070, Words({5}),
         "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 5 局才能转出。"},
        {200042, 60071, Words({30}),
         "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 30 分钟才能转出。"},
        {200041, 60042, {}, "系统禁止在【测试麻将】里存放银子。"},
        {200041, 60005, {}, "您的保险箱里的银子不够。"},
        {200041, 1011, {}, "保护密码计算结果错误。"},
        {200041, 229601, {}, "正在玩的游戏不能划帐。"},
        {200041, 229600, {}, "已经准备的游戏不能划帐。"},
        {200041, 229604, Words({90000}), "高于房间最高银子限制【90000两】。"},
        {200041, 60029, {}, "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"},
        {200041, 60086, Words({20000, 50000}),
         "系统限定每日划入【测试麻将】不能超过50000两，\r\n今天您最多还可以划入30000两。"},
        {200041, 60086, Words({50000, 50000}),
         "系统限定每日划入【测试麻将】不能超过50000两，\r\n今天您已经超限，到明天才能划银。"},
        // 64-bit words: used 0x1_0000_0000, limit 0x2_0000_0000.
        {200041, 60095, Words({0, 1, 0, 2}),
         "系统限定每月划入游戏总额不能超过8589934592两，\r\n本月您最多还可以划入4294967296两。"},
        {200041, 60095, Words({0, 2, 0, 2}),
         "系统限定每月划入游戏不能超过8589934592两，\r\n本月您已经超限，到下个月才能划银。"},
    };
    // Both dialogs are opened once and serve all rows. The amount is above zero, as otherwise they
    // would ask for a number and send nothing.
    CSaveDepositDlg* save = OpenSave("100");
    CTakeDepositDlg* take = OpenTake("100");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.result));
        // One answer is enough, because a refused transfer is the last request of its row.
        app.link.script = {Answer(c.result, c.reply)};
        // Both calls start at the transfer itself, past the deposit's question and the
        // withdrawal's password query, so the row's code is the only one sent.
        if (c.code == 200042)
            save->Send();
        else
            take->Transfer();
        EXPECT_EQ(app.TakeCodes(), std::vector<DWORD>{c.code}) << "a refusal asks for no new balance";
        EXPECT_EQ(app.TakeBoxTexts(), std::vector<std::string>{c.text});
    }
    EXPECT_EQ(Ini("Save"), "");
    EXPECT_EQ(Ini("Take"), "");
}

TEST_F(SafeBoxDlgTest, AWithdrawalAsksForTheProtectionPasswordOnlyWhenOneIsSet) {
    MakeSafeBox(5000);
    // 60000: no password; the move goes on with code 0 and the dialog closes.
    CTakeDepositDlg* take = OpenTake("250");
    // Three answers for three requests: the password query, the transfer, and the balance, which
    // falls from 5000 to 4750.
    app.link.script = {Answer(60000), Answer(10), Answer(10, sboxtest::OpenReply(4750, 77))};
    take->GetOkButton()->Click();
    // Stops the test here if a request is absent, since the next lines index into the list.
    ASSERT_EQ(app.link.sent.size(), 3u);
    EXPECT_EQ(app.link.sent[1].dwCode, 200041u);
    EXPECT_EQ(app.BodyInt(1, kTransferAmountAt), 250);
    EXPECT_EQ(app.BodyInt(1, kTransferCodeAt), 0);
    // Called only to forget the three requests, so that the next step counts from zero.
    app.TakeCodes();
    EXPECT_EQ(app.TakeBoxTexts(), std::vector<std::string>{"银子已经成功划入 测试麻将"});
    EXPECT_FALSE(take->IsVisible());
    EXPECT_EQ(bar->GetKeyPad(), nullptr) << "no keypad was needed";
    EXPECT_EQ(box->GetBalance(), 4750);
    EXPECT_EQ(Ini("Take"), "250|");

    // Any other failure of the query shows its text and moves nothing.
    take = OpenTake("250");
    // A timeout is a kind of reply without a result code of its own, unlike the refusals that
    // Answer builds.
    nettest::ScriptedReply timeout;
    timeout.kind = nettest::ScriptedReply::TIMEOUT;
    app.link.script = {timeout};
    take->GetOkButton()->Click();
    EXPECT_EQ(app.TakeCodes(), std::vector<DWORD>{200043});
    EXPECT_EQ(app.TakeBoxTexts(), std::vector<std::string>{"请求处理超时。"});
    EXPECT_TRUE(take->IsVisible());

    // A password is set: the keypad opens in mode 0 with the key word.
    app.link.script = {Answer(10, sboxtest::ProtectionReply(123456789))};
    take->GetOkButton()->Click();
    EXPECT_EQ(app.TakeCodes(), std::vector<DWORD>{200043});
    EXPECT_FALSE(take->IsVisible());
    CNumKeyPadDlg* pad = bar->GetKeyPad();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->IsVisible());
    EXPECT_EQ(pad->GetMode(), 0);
    EXPECT_EQ(pad->GetKeyWord(), 123456789);
    // The keypad shuffles its digits, so a key's index says nothing about its digit. Each digit is
    // looked up by what the keys show before the matching one is clicked.
    for (char digit : std::string("12345678"))
        for (int k = 0; k < 10; ++k)
            if (pad->GetKeyDigit(k) == digit - '0') pad->GetKey(k)->Click();
    app.link.script = {Answer(10), Answer(10, sboxtest::OpenReply(4500, 77))};
    // Key 11 confirms the entry and starts the transfer. The password query is already answered,
    // so only the transfer and the balance request follow.
    pad->GetKey(11)->Click();
    ASSERT_EQ(app.link.sent.size(), 2u);
    EXPECT_EQ(app.link.sent[0].dwCode, 200041u);
    EXPECT_EQ(app.BodyInt(0, kTransferAmountAt), 250);
    // The digits count in groups of four and the key word as quotient and remainder by 10000: 1234
    // + 5678 + 12345 + 6789 = 26046.
    EXPECT_EQ(app.BodyInt(0, kTransferCodeAt), 1234 + 5678 + 12345 + 6789);
    EXPECT_FALSE(pad->IsVisible());
    EXPECT_EQ(bar->GetKeyPadCode(), 0) << "the code served one transfer";
    EXPECT_EQ(Ini("Take"), "250|") << "the same amount is not listed twice";
}

TEST_F(SafeBoxDlgTest, TransferButtonsFollowWhatTheRoomAllowsAndTheAdvertOpensThePayPage) {
    const struct {
        const char* what;
        bool lookOn, silver, flag;
        bool enabled;
    } cases[] = {
        {"silver room with transfers", false, true, true, true},
        {"looking on", true, true, true, false},
        {"no silver room", false, false, true, false},
        {"without the transfer flag", false, true, false, false},
    };
    // The room state is set before Create, and every row gets a new dialog. Transfers need a
    // silver room, the transfer flag and a player who is not looking on; each of the last three
    // rows breaks one of these.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.SetLookOn(c.lookOn);
        app.SetRoom(c.silver, c.flag);
        CSafeBoxDlg* d = e.Add(new CSafeBoxDlg());
        d->Create(100, 0);
        EXPECT_EQ(d->GetTakeButton()->GetBody()->IsInputEnabled(), c.enabled);
        EXPECT_EQ(d->GetSaveButton()->GetBody()->IsInputEnabled(), c.enabled);
        // Leaving must stay possible in every row, whatever the room forbids.
        EXPECT_TRUE(d->GetShutButton()->GetBody()->IsInputEnabled());
        EXPECT_TRUE(d->GetCloseButton()->GetBody()->IsInputEnabled());
        d->Show();
        d->GetShutButton()->Click();
        EXPECT_FALSE(d->IsVisible());
    }

    WritePrivateProfileString("ADVERT", "Pay", "https://pay.example/safe", app.GetAppIniPath());
    // The room still has the last row's state, without the transfer flag, so the advert is shown
    // to work where transfers are disabled.
    MakeSafeBox(100);
    MsgRecord click{box->GetId(), EM_LBUTTON_CLICK, 0, 0};
    box->OnMessage(&click);
    // The recorder joins the text and the command code with a blank, so the trailing 1 is the
    // code.
    EXPECT_EQ(app.hallCommands, std::vector<std::string>{"https://pay.example/safe 1"});
}

TEST_F(SafeBoxDlgTest, AFailedRefreshKeepsTheBalanceAndAShortReplyReadsZeros) {
    MakeSafeBox(0);
    // A failed refresh keeps the shown balance and says so.
    app.link.script = {Answer(60023)};
    box->RefreshBalance();
    EXPECT_EQ(app.TakeBoxTexts(), std::vector<std::string>{"保险箱打开失败。"});
    EXPECT_EQ(box->GetBalance(), 0);
    // A short reply gives zeros for the missing words.
    app.link.script = {Answer(10, Words({sboxtest::kMyUserId}))};
    // A balance other than zero is set first, so the zero below can only come from the reply.
    box->SetBalance(9);
    box->RefreshBalance();
    EXPECT_EQ(box->GetBalance(), 0);
}

}  // namespace
