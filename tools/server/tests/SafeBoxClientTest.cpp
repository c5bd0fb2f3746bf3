// The client's safe box against the stand-in server over loopback: the
// safe-box dialog, a deposit, a withdrawal behind the protection keypad,
// wrong passwords until the lock, and the balances the server keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/RoomInfo.h"
#include "framework/panels/ComboInputBox.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/NumKeyPadDlg.h"
#include "framework/panels/SafeBoxDialogs.h"
#include "testsupport/FrameworkRecorders.h"
#include "testsupport/HeadlessEngine.h"
#include "testsupport/TempFolder.h"
#include "tools/server/tests/LinkClient.h"
#include "tools/server/tests/ServerRig.h"

namespace {

using namespace servertest;

// Works the client's safe-box dialogs through their buttons while a server on another thread
// answers over loopback. CClientApp stands in for the game program: it gives the framework a seat,
// room flags and the server link, and its recording frame keeps the message boxes for the test to
// read. The test declares the rig first, then the link, then the app, so the app is destroyed
// before the link it points to and the server stops last. Each movement of silver is checked by
// its box text and then by the balance.
const std::string kSilverRoom =
    std::string("Scenario=") + SRV_SCENARIO_DIR + "/fixtures/room_silver_safe_box.ini\n";

// The application of the player at seat 0 of the scenario's table, whose
// server link is the loopback client's.
class CClientApp : public CGameFrameApp {
public:
    // The user id must be the one the link client uses, 5001, both as the app's own user and in
    // the record of seat 0. The 20000 silver there is also the figure the server's notices start
    // from at the end of the test.
    explicit CClientApp(CServerConnection* pLink) : CGameFrameApp("sbox", 21670, 1, 0), m_pLink(pLink) {
        m_strGameName = "测试麻将";
        m_dwMyUserId = 5001;
        m_nMySeat = 0;
        m_nGameId = 357;
        m_aSeat[0].SetWord<PlayerRecord::kOffUserId>(5001);
        m_aSeat[0].SetInt<PlayerRecord::kOffSeat>(0);
        m_aSeat[0].SetWord<PlayerRecord::kOffSilver>(20000);
        m_Room.SetWord<RoomInfo::kOffOptions>(RoomInfo::kOptSilverRoom);
        m_Room.SetWord<RoomInfo::kOffTypeFlags>(RoomInfo::kTypeMoveSilver);
    }
    int GetSeatCount() override { return 4; }
    CServerConnection* GetServerLink() override { return m_pLink; }
    CGameFrame* GetGameFrame() override { return &frame; }
    // Empties the list as it reads, so each check sees just the boxes shown since the last call.
    std::vector<std::string> TakeBoxTexts() {
        std::vector<std::string> texts;
        for (const mjtest::ShownBox& b : frame.boxes) texts.push_back(b.text);
        frame.boxes.clear();
        return texts;
    }
    mjtest::CRecordingGameFrame frame;

private:
    CServerConnection* m_pLink;
};

void AddSkin(mjtest::CHeadlessEngine& e) {
    e.AddPicture("系统信息框模板", 40, 40, 2, [](int x, int y, int f, BYTE* p) {
        p[0] = 0x40;
        p[1] = 0x80;
        p[2] = 0x20;
        // The fourth byte is 0 in a window 20 wide and 10 high of frame 0, and 255 elsewhere: (10,
        // 24) gives 0, (30, 24) gives 255.
        p[3] = f == 0 && x >= 10 && x < 30 && y >= 24 && y < 34 ? 0 : 255;
    });
    const struct {
        const char* name;
        int w, h, frames;
    } plain[] = {{"系统通知框_按钮", 70, 24, 4}, {"系统信息框_关闭", 16, 16, 4}, {"保险箱按钮", 90, 26, 4},
                 {"保险箱广告", 350, 80, 1},     {"保险箱框线", 350, 50, 1},     {"InputBoxBkg", 60, 22, 1},
                 {"btnQuickChat", 16, 16, 4}};
    for (const auto& p : plain)
        e.AddPicture(p.name, p.w, p.h, p.frames, [](int, int, int f, BYTE* px) {
            // Gives each frame its own first byte, 20, 60, 100 and 140 for four frames.
            px[0] = static_cast<BYTE>(40 * f + 20);
            px[1] = 0x60;
            px[2] = 0x90;
            px[3] = 255;
        });
}

TEST(SafeBoxClient, DepositWithdrawalAndWrongPasswordsAgreeWithTheServersBalances) {
    CServerRig rig(kSilverRoom);
    CLinkClient link(rig, 5001, 2, 0);
    link.app.gameName = "测试麻将";
    mjtest::CTempProgramFolder dir;
    mjtest::CHeadlessEngineOf<mjtest::CMessageRecorder> e;
    AddSkin(e);
    // The app is not handed to the bar or the dialogs, yet their boxes arrive in app.frame, so it
    // has to exist before the bar is made.
    CClientApp app(&link.conn);
    CInputBar* bar = e.Add(new CInputBar());
    bar->SetName("InputBar");
    e.Step();

    bar->OpenSafeBox();
    CSafeBoxDlg* box = bar->GetSafeBoxDialog();
    ASSERT_NE(box, nullptr) << ::testing::PrintToString(app.TakeBoxTexts());
    EXPECT_EQ(box->GetBalance(), 50000);

    // 3000 into the safe box.
    box->GetSaveButton()->Click();
    CSaveDepositDlg* save = box->GetSaveDialog();
    ASSERT_NE(save, nullptr);
    save->GetAmountBox()->AppendText("3000");
    save->GetOkButton()->Click();
    ASSERT_EQ(app.frame.boxes.size(), 1u);
    // OK moves nothing yet: it shows a question box carrying the message to send on a yes. The
    // message is copied before the list is cleared, then handed to the dialog as if the player had
    // agreed.
    MsgRecord confirm = app.frame.boxes[0].ok;
    app.frame.boxes.clear();
    save->OnMessage(&confirm);
    EXPECT_EQ(app.TakeBoxTexts(), std::vector<std::string>{"银子已经存入保险箱！"});
    EXPECT_EQ(box->GetBalance(), 53000);

    // 2000 back into the game, behind the keypad.
    auto typeOnPad = [&](const std::string& digits) {
        // Finds each digit by asking the ten keys what they stand for, so the test does not depend
        // on where the pad puts them. Key 11 comes last and submits the entry.
        CNumKeyPadDlg* pad = bar->GetKeyPad();
        for (char d : digits)
            for (int k = 0; k < 10; ++k)
                if (pad->GetKeyDigit(k) == d - '0') pad->GetKey(k)->Click();
        pad->GetKey(11)->Click();
    };
    box->GetTakeButton()->Click();
    CTakeDepositDlg* take = box->GetTakeDialog();
    ASSERT_NE(take, nullptr);
    take->GetAmountBox()->AppendText("2000");
    take->GetOkButton()->Click();
    ASSERT_NE(bar->GetKeyPad(), nullptr);
    EXPECT_TRUE(bar->GetKeyPad()->IsVisible());
    EXPECT_EQ(bar->GetKeyPad()->GetKeyWord(), 123456789);
    typeOnPad("12345678");
    EXPECT_EQ(app.TakeBoxTexts(), std::vector<std::string>{"银子已经成功划入 测试麻将"});
    EXPECT_EQ(box->GetBalance(), 51000);

    // Wrong passwords: refused twice, then the lock.
    const char* expected[] = {"保护密码计算结果错误。", "保护密码计算结果错误。",
                              "由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。"};
    for (const char* text : expected) {
        box->OpenTakeDialog();
        // AppendText adds to what is in the box, so a leftover 2000 would turn this amount into
        // 2000100.
        take->GetAmountBox()->ClearText();
        take->GetAmountBox()->AppendText("100");
        take->GetOkButton()->Click();
        typeOnPad("87654321");
        EXPECT_EQ(app.TakeBoxTexts(), std::vector<std::string>{text});
    }
    EXPECT_EQ(box->GetBalance(), 51000);

    // The server's own figures agree: the safe box and the seat's silver.
    bar->OpenSafeBox();
    EXPECT_EQ(box->GetBalance(), 50000 + 3000 - 2000);
    const std::vector<std::vector<BYTE>> silver = link.Of(211600, 2);
    ASSERT_EQ(silver.size(), 2u);
    auto word = [](const std::vector<BYTE>& b, size_t i) {
        // Reads word i as four bytes, lowest first: word 4 is bytes 16 to 19, and 68 42 00 00 in
        // hex there is 17000.
        return static_cast<int>(b[4 * i] | b[4 * i + 1] << 8 | b[4 * i + 2] << 16 | b[4 * i + 3] << 24);
    };
    // Word 4 is the seat's silver after each movement: 20000 - 3000 = 17000, then 17000 + 2000 =
    // 19000.
    EXPECT_EQ(word(silver[0], 4), 17000);
    EXPECT_EQ(word(silver[1], 4), 19000);
}

}  // namespace
