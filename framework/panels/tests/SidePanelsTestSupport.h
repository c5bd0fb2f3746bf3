// Fixtures of the side-panel tests: an application whose room, seat count,
// match flag and looker-on flag the test sets; a server link that records
// requests; a container that records the operations the dispatch reaches.
#pragma once

#include <string>
#include <vector>

#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/RoomInfo.h"
#include "framework/panels/SubSystem.h"
#include "net/ServerConnection.h"

namespace paneltest {

// The override keeps the DWORD of each request and drops the string, so a test can check the value
// but not the text sent with it. It returns TRUE, so the caller takes the path of a request that
// went out.
class CRecordingLink : public CServerConnection {
public:
    CRecordingLink() : CServerConnection(nullptr, 0, 0, 0) {}
    BOOL Request201230(CString&, DWORD dwValue) override {
        values201230.push_back(dwValue);
        return TRUE;
    }
    std::vector<DWORD> values201230;
};

// The getters read public fields, so a test can change seats between two calls on the same
// container. The link is held by value: GetServerLink gives a non-null pointer that stays good as
// long as the application lives, while GetGameFrame gives null until a test sets pFrame.
class CPanelApp : public CGameFrameApp {
public:
    CPanelApp() : CGameFrameApp("pnls", 21670, 1, 0) {}
    int GetSeatCount() override { return seats; }
    CServerConnection* GetServerLink() override { return &link; }
    CGameFrame* GetGameFrame() override { return pFrame; }
    void SetMatch(BOOL b) { m_bMatch = b; }
    void SetLookOn(BOOL b) { m_bLookOn = b; }
    // Both words are written on each call, so passing 0 clears what an earlier case left behind.
    void SetRoom(DWORD dwOptions, DWORD dwTypeFlags) {
        m_Room.SetWord<RoomInfo::kOffOptions>(dwOptions);
        m_Room.SetWord<RoomInfo::kOffTypeFlags>(dwTypeFlags);
    }
    int seats = 4;
    CRecordingLink link;
    CGameFrame* pFrame = nullptr;
};

// Keeps a line per reached operation ("ClearChat", "OnUserEnter 7", ...).
class CRecordingSubSystem : public CSubSystem {
public:
    // The line is logged before the base runs, so the operation comes ahead of whatever the base
    // goes on to log.
    void ClearChat() override {
        Log("ClearChat");
        CSubSystem::ClearChat();
    }
    void ToggleFacePanel() override {
        Log("ToggleFacePanel");
        CSubSystem::ToggleFacePanel();
    }
    void SaveScreenshot() override { Log("SaveScreenshot"); }
    void OpenComplaintPage() override { Log("OpenComplaintPage"); }
    void OnSafeBoxButton() override { Log("OnSafeBoxButton"); }
    void InitSilverMenu() override {
        Log("InitSilverMenu");
        CSubSystem::InitSilverMenu();
    }
    // The first argument is read as a zero-terminated string, so the sender must pass real text
    // here and not a bare number. The second is ignored, and nAlt ends the line, as in
    // "PutChatText #微笑 1".
    void PutChatText(uintptr_t p1, uintptr_t, int nAlt) override {
        Log(std::string("PutChatText ") + reinterpret_cast<const char*>(p1) + " " + std::to_string(nAlt));
    }
    // A null text is a valid input and is logged as "(null)"; building a std::string from a null
    // pointer would be undefined.
    void SendOwnChat(const char* psz) override { Log(std::string("SendOwnChat ") + (psz ? psz : "(null)")); }
    // The address is logged and the bytes are not read, so a test may pass a dummy buffer and
    // compare addresses.
    void ShowUserChat(const BYTE* p) override { Log("ShowUserChat " + Hex(p)); }
    void ShowChatRecord(const BYTE* p) override { Log("ShowChatRecord " + Hex(p)); }
    void ShowNotifyText(const char* psz) override {
        Log(std::string("ShowNotifyText ") + psz);
        CSubSystem::ShowNotifyText(psz);
    }
    void ShowAmuletNotice(const BYTE* p) override { Log("ShowAmuletNotice " + Hex(p)); }
    void OnSeatNamesNotice(uintptr_t p) override { Log("Empty80000062 " + std::to_string(p)); }
    void OnUserEnter(uintptr_t p) override { Log("OnUserEnter " + std::to_string(p)); }
    void OnUserLeave(uintptr_t p) override { Log("OnUserLeave " + std::to_string(p)); }
    void OnLookOnEnter(uintptr_t p) override { Log("OnLookOnEnter " + std::to_string(p)); }
    void OnLookOnLeave(uintptr_t p) override { Log("OnLookOnLeave " + std::to_string(p)); }
    void OnRandomTable() override { Log("OnRandomTable"); }
    void OnTableChanged() override { Log("OnTableChanged"); }
    void OnSilverNotice(uintptr_t p) override { Log("OnSilverNotice " + std::to_string(p)); }
    void OnRechargeNotice(uintptr_t p) override { Log("OnRechargeNotice " + std::to_string(p)); }
    void OnLotteryStatus(uintptr_t p) override { Log("OnLotteryStatus " + std::to_string(p)); }
    void OnLotteryStatusEx(uintptr_t p) override { Log("OnLotteryStatusEx " + std::to_string(p)); }
    void OnLotteryResult(uintptr_t p) override { Log("OnLotteryResult " + std::to_string(p)); }
    void OnLotteryBroadcast(uintptr_t p) override { Log("OnLotteryBroadcast " + std::to_string(p)); }
    void OnSystemMessage(uintptr_t p) override { Log("OnSystemMessage " + std::to_string(p)); }
    void OnTaskRewardFailed(uintptr_t p) override { Log("OnTaskRewardFailed " + std::to_string(p)); }
    void WriteWelcomeLine() override { Log("WelcomeLine"); }
    // The bars start without the ten phrases, so the input bar's own tests fill its menu.
    void AddQuickPhrases() override {}
    // The base is not called, so reaching this step in a test starts no download.
    void StartNotifyDownload() override { Log("StartNotifyDownload"); }

    void Log(const std::string& s) { calls.push_back(s); }
    // The digits are decimal in spite of the name, so tests build the expected text with
    // std::to_string on the same address.
    static std::string Hex(const BYTE* p) { return std::to_string(reinterpret_cast<uintptr_t>(p)); }
    // Lines stand in order of arrival and pile up from creation on, InitSilverMenu included, so a
    // test clears them before the step it measures.
    std::vector<std::string> calls;
};

}  // namespace paneltest
