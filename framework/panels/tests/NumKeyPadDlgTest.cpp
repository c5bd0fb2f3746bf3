// The protection-password keypad: what can be typed, the length rule, where
// the confirmation goes, and that the typed digits do not outlive a showing.
#include "framework/panels/NumKeyPadDlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "engine/controls/Button.h"
#include "framework/panels/InputBox.h"
#include "framework/panels/tests/SafeBoxTestSupport.h"
#include "platform/base/Random.h"

namespace {

// GetText hands back a buffer that std::free must release, so the unique_ptr owns it until the
// copy is made. A null result reads as an empty display.
std::string Shown(CNumKeyPadDlg* pad) {
    std::unique_ptr<char, decltype(&std::free)> t(pad->GetDisplay()->GetText(), &std::free);
    return t ? t.get() : "";
}

// Looks at every byte of the buffer instead of stopping at the first zero: a wipe that only put a
// terminator in front would leave the later digits readable in memory.
bool BufferEmpty(CNumKeyPadDlg* pad) {
    for (size_t i = 0; i < CNumKeyPadDlg::kPasswordBufferSize; ++i)
        if (pad->PasswordBuffer()[i] != 0) return false;
    return true;
}

class NumKeyPadDlgTest : public ::testing::Test {
protected:
    NumKeyPadDlgTest() {
        sboxtest::AddSafeBoxSkin(e);
        // Random bytes come from a generator with a fixed seed, so each run of a test draws the
        // same sequence. The hook captures the fixture, which is why the destructor has to take it
        // out again before gen goes away.
        SetRandomBytesHook([this](void* p, size_t n) {
            auto* b = static_cast<unsigned char*>(p);
            for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(gen());
            return true;
        });
    }
    ~NumKeyPadDlgTest() override { SetRandomBytesHook({}); }

    // Keeps the new keypad in the member pad, which Type reads, so a test calls Make before it
    // types. The mode is set before the first Show, and one engine step runs before the test goes
    // on.
    CNumKeyPadDlg* Make(int keyWord, int mode) {
        pad = e.Add(new CNumKeyPadDlg());
        pad->Create(keyWord);
        pad->SetMode(mode);
        pad->SetPos(400, 300);
        pad->Show();
        pad->Refresh();
        e.Step();
        return pad;
    }
    // Clicks the key that shows each digit.
    void Type(const std::string& digits) {
        // The digits sit on the keys in a shuffled order, so each one is looked up among keys 0 to
        // 9 by what the key shows. Key 10 is the backspace and key 11 the confirmation.
        for (char d : digits)
            for (int k = 0; k < 10; ++k)
                if (pad->GetKeyDigit(k) == d - '0') pad->GetKey(k)->Click();
    }

    std::mt19937 gen{4711};
    paneltest::Engine e;
    sboxtest::CSafeBoxApp app;
    CNumKeyPadDlg* pad = nullptr;
};

TEST_F(NumKeyPadDlgTest, EightToSixteenDigitsAreAcceptedAndNoMore) {
    Make(123456789, 2);
    Type("1234567");
    // Seven digits are one short: confirming raises the message box and makes no code.
    pad->GetKey(11)->Click();
    EXPECT_EQ(app.TakeBoxTexts(), std::vector<std::string>{"保护密码至少要有8位,不能超过16位。"});
    EXPECT_TRUE(pad->IsVisible()) << "the keypad stays open with the digits";
    EXPECT_EQ(Shown(pad), "*******");
    EXPECT_EQ(pad->GetCode(), 0);

    // The refused digits are still there, so a single further digit completes the eight.
    Type("8");
    pad->GetKey(11)->Click();
    EXPECT_TRUE(app.TakeBoxTexts().empty());
    // The code is the sum of the four-digit groups and of the key word split at its last four
    // digits: 1234 + 5678 for the password, 12345 + 6789 for 123456789, together 26046.
    EXPECT_EQ(pad->GetCode(), 1234 + 5678 + 12345 + 6789);
    EXPECT_FALSE(pad->IsVisible());
    EXPECT_TRUE(BufferEmpty(pad)) << "the digits are wiped once the code is made";

    // Sixteen digits, then a seventeenth that changes nothing.
    pad->ClearPassword();
    pad->Show();
    Type("9999888877776666");
    Type("5");
    EXPECT_EQ(Shown(pad), std::string(16, '*'));
    EXPECT_EQ(pad->GetTypedCount(), 16);
    pad->GetKey(11)->Click();
    // All four groups count: 33330 from the digits plus 19134 from the key word is 52464. Had the
    // seventeenth digit been taken, the count above would be 17.
    EXPECT_EQ(pad->GetCode(), 9999 + 8888 + 7777 + 6666 + 12345 + 6789);
}

TEST_F(NumKeyPadDlgTest, BackspaceRemovesOneDigitAndIgnoresAnEmptyPassword) {
    Make(0, 2);
    pad->GetKey(10)->Click();
    EXPECT_EQ(Shown(pad), "");
    EXPECT_EQ(pad->GetTypedCount(), 0);
    Type("3");
    EXPECT_EQ(Shown(pad), "*");
    pad->GetKey(10)->Click();
    EXPECT_EQ(Shown(pad), "");
    Type("42");
    pad->GetKey(10)->Click();
    EXPECT_EQ(pad->GetTypedCount(), 1);
    EXPECT_EQ(pad->PasswordBuffer()[0], '4');
    // Out-of-range key indexes from a forged record do nothing.
    MsgRecord forged{pad->GetId(), NM_KEYPAD_DIGIT, 10, 0};
    // The record goes straight to OnMessage, past the buttons. Index 10 is the first one after the
    // digit keys, and the cast of -1 below gives the largest value param1 can hold.
    pad->OnMessage(&forged);
    forged.param1 = static_cast<uintptr_t>(-1);
    pad->OnMessage(&forged);
    EXPECT_EQ(pad->GetTypedCount(), 1);
}

TEST_F(NumKeyPadDlgTest, TheComputersKeyboardDoesNotReachTheDisplay) {
    Make(0, 2);
    // Digits enter through the keypad's own keys; typing on the keyboard must change neither the
    // display nor the count.
    e.Type('5', "5");
    e.Type('1', "1");
    EXPECT_EQ(Shown(pad), "");
    EXPECT_EQ(pad->GetTypedCount(), 0);
}

TEST_F(NumKeyPadDlgTest, ClosingSendsNothingAndTheNextShowingIsEmptyAndReshuffled) {
    paneltest::Recorder* inputBar = e.NewRecorder();
    inputBar->SetName("InputBar");
    Make(0, 1);
    // Eight digits would be enough to confirm, so the empty recorder at the end shows that closing
    // sends nothing, not that the length rule stopped it.
    Type("12345678");
    int before[10];
    for (int k = 0; k < 10; ++k) before[k] = pad->GetKeyDigit(k);
    pad->GetCloseButton()->Click();
    EXPECT_FALSE(pad->IsVisible());
    EXPECT_TRUE(BufferEmpty(pad));
    EXPECT_TRUE(inputBar->received.empty());

    pad->Show();
    EXPECT_EQ(Shown(pad), "");
    bool moved = false;
    // One key with another digit is enough, since a shuffle may well leave some keys where they
    // were.
    for (int k = 0; k < 10; ++k) moved = moved || pad->GetKeyDigit(k) != before[k];
    EXPECT_TRUE(moved) << "a new key order";

    // A hide from elsewhere wipes the digits too.
    Type("1234");
    pad->Hide();
    EXPECT_TRUE(BufferEmpty(pad));
}

TEST_F(NumKeyPadDlgTest, TheConfirmationGoesToTheModesReceiverAndOnlyThere) {
    // Mode 1 with an input bar: {0, 80000021, 0, 0} at once; mode 0 without a
    // withdraw dialog and mode 1 without an input bar only close.
    Make(5, 0);
    // Zeros add nothing to the sum, so the code equals the key word: 0 + 0 + 0 + 5.
    Type("00000000");
    pad->GetKey(11)->Click();
    EXPECT_FALSE(pad->IsVisible());
    EXPECT_EQ(pad->GetCode(), 5);
    EXPECT_EQ(pad->TakeCode(), 5);
    EXPECT_EQ(pad->GetCode(), 0) << "taken once";

    pad->SetMode(1);
    pad->Show();
    Type("00000000");
    pad->GetKey(11)->Click();
    EXPECT_FALSE(pad->IsVisible());

    // The receiver is found by its name, and it may appear after the keypad was created: the
    // recorder is added between two showings.
    paneltest::Recorder* inputBar = e.NewRecorder();
    inputBar->SetName("InputBar");
    pad->Show();
    Type("00000001");
    pad->GetKey(11)->Click();
    // No engine step lies between the click and this check, so the record must have been delivered
    // during the click itself.
    ASSERT_EQ(inputBar->received.size(), 1u);
    EXPECT_EQ(inputBar->received[0].message, NM_KEYPAD_CONFIRMED);
    EXPECT_EQ(inputBar->received[0].target, 0u);
    // The groups are 0000 and 0001, so the code is 0 + 1 + 5.
    EXPECT_EQ(pad->GetCode(), 6);
}

}  // namespace

namespace {

// A pointer press and release at each key's middle types its digit, as a
// person's click does (not only the button's own click call).
TEST_F(NumKeyPadDlgTest, PointerPressesOnTheKeysTypeTheDigits) {
    Make(123456789, 0);
    const std::string digits = "80135";
    for (char d : digits)
        for (int k = 0; k < 10; ++k)
            if (pad->GetKeyDigit(k) == d - '0')
                e.ClickAt(static_cast<LONG>(pad->GetKey(k)->GetX()),
                          static_cast<LONG>(pad->GetKey(k)->GetY()));
    // The display shows asterisks, so this proves that five digits arrived, not which ones.
    EXPECT_EQ(Shown(pad), std::string(digits.size(), '*'));
    // The backspace key by pointer takes one back.
    e.ClickAt(static_cast<LONG>(pad->GetKey(10)->GetX()), static_cast<LONG>(pad->GetKey(10)->GetY()));
    EXPECT_EQ(Shown(pad), std::string(digits.size() - 1, '*'));
}

}  // namespace
