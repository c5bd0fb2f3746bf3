// Fixtures of the safe-box tests: an application in a silver room whose
// server link is a script (the requests it sent are kept), whose frame
// records the message boxes, and the skin pictures the dialogs are built from.
#pragma once

#include <string>
#include <vector>

#include "framework/app/GameFrameApp.h"
#include "framework/app/PlayerRecord.h"
#include "framework/app/RoomInfo.h"
#include "framework/panels/tests/PanelsTestSupport.h"
#include "testsupport/FakeServerLink.h"
#include "testsupport/FrameworkRecorders.h"

namespace sboxtest {

constexpr DWORD kMyUserId = 70001;
constexpr int kMySeat = 2;

class CSafeBoxApp : public CGameFrameApp {
public:
    CSafeBoxApp() : CGameFrameApp("sbox", 21670, 1, 0), link(nullptr) {
        link.SetApp(this);
        m_strGameName = "测试麻将";
        m_dwMyUserId = kMyUserId;
        m_nMySeat = kMySeat;
        m_nGameId = 357;
        m_aSeat[kMySeat].SetWord<PlayerRecord::kOffUserId>(kMyUserId);
        m_aSeat[kMySeat].SetInt<PlayerRecord::kOffSeat>(kMySeat);
        SetSilver(1000);
        SetRoom(true, true);
    }
    int GetSeatCount() override { return 4; }
    CServerConnection* GetServerLink() override { return &link; }
    CGameFrame* GetGameFrame() override { return &frame; }
    int SendHallCommand(const char* pszText, int nCode) override {
        hallCommands.push_back(std::string(pszText) + " " + std::to_string(nCode));
        return 1;
    }

    void SetSilver(int n) { m_aSeat[kMySeat].SetWord<PlayerRecord::kOffSilver>(static_cast<DWORD>(n)); }
    void SetRoom(bool bSilver, bool bTransferFlag) {
        m_Room.SetWord<RoomInfo::kOffOptions>(bSilver ? RoomInfo::kOptSilverRoom : 0);
        m_Room.SetWord<RoomInfo::kOffTypeFlags>(bTransferFlag ? RoomInfo::kTypeMoveSilver : 0);
    }
    void SetLookOn(BOOL b) { m_bLookOn = b; }

    // The texts of the boxes shown so far, then forgotten.
    std::vector<std::string> TakeBoxTexts() {
        std::vector<std::string> texts;
        for (const mjtest::ShownBox& b : frame.boxes) texts.push_back(b.text);
        frame.boxes.clear();
        return texts;
    }
    // The request codes sent so far, then forgotten.
    std::vector<DWORD> TakeCodes() {
        std::vector<DWORD> codes;
        for (const nettest::SentRequest& s : link.sent) codes.push_back(s.dwCode);
        link.sent.clear();
        return codes;
    }
    // The int at the offset of request n's body (-1 beyond it).
    int BodyInt(size_t n, size_t nOffset) const {
        if (n >= link.sent.size()) return -1;
        const std::vector<BYTE>& b = link.sent[n].body;
        if (b.size() < nOffset + 4) return -1;
        return static_cast<int>(static_cast<DWORD>(b[nOffset]) | static_cast<DWORD>(b[nOffset + 1]) << 8 |
                                static_cast<DWORD>(b[nOffset + 2]) << 16 |
                                static_cast<DWORD>(b[nOffset + 3]) << 24);
    }

    nettest::CScriptedConnection link;
    mjtest::CRecordingGameFrame frame;
    std::vector<std::string> hallCommands;
};

// The message-box template: a 40 x 40 frame 0 whose transparent hole
// (x 10-29, y 24-33) marks the client area, and a plain frame 1.
inline void AddSafeBoxSkin(paneltest::Engine& e) {
    e.AddPicture("系统信息框模板", 40, 40, 2, [](int x, int y, int f, BYTE* p) {
        const bool hole = f == 0 && x >= 10 && x < 30 && y >= 24 && y < 34;
        p[0] = 0x40;
        p[1] = static_cast<BYTE>(f == 0 ? 0x80 : 0xE0);
        p[2] = 0x20;
        p[3] = hole ? 0 : 255;
    });
    e.AddImage("系统通知框_按钮", 70, 24, 4);
    e.AddImage("系统信息框_关闭", 16, 16, 4);
    e.AddImage("保险箱按钮", 90, 26, 4);
    e.AddImage("保险箱广告", 350, 80);
    e.AddImage("保险箱框线", 350, 50);
    e.AddImage("InputBoxBkg", 60, 22);
    e.AddImage("btnQuickChat", 16, 16, 4);
}

// Reply bodies of the safe-box requests.
inline std::vector<BYTE> OpenReply(DWORD dwBalance, DWORD dwOpenValue) {
    return nettest::Words({kMyUserId, dwBalance, dwOpenValue, 0, 0, 0, 0, 0});
}
inline std::vector<BYTE> ProtectionReply(DWORD dwKeyWord) {
    return nettest::Words({kMyUserId, dwKeyWord, 0, 0, 0, 0});
}

// Offsets in the transfer body: the amount and the code.
constexpr size_t kTransferAmountAt = 20;
constexpr size_t kTransferCodeAt = 24;

}  // namespace sboxtest
