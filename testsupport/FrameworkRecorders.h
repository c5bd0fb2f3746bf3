// Test doubles of the framework's scene parts: a GameFrame, a MainGame and a
// SubSystem that record what reaches them, a small engine (core and object
// module on the fake clock) to register them with, and an application whose
// frame is the recorder. Header only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"
#include "framework/app/GameClientApp.h"
#include "framework/app/GameFrame.h"
#include "framework/app/MainGame.h"
#include "platform/base/Clock.h"

namespace mjtest {

// A notice as a receiver saw it; p1 as a text when the notice carries one.
struct SeenNotice {
    DWORD dwMessage = 0;
    // Both parameters are kept as raw numbers. If one is a pointer, its target is not copied, so
    // it may be followed only while the sender keeps that target alive.
    uintptr_t p1 = 0;
    uintptr_t p2 = 0;
};

// Takes the place of the real main game. OnMessage does not pass notices on to CMainGame, so a
// test sees what arrived without the effects of handling it.
class CRecordingMainGame : public CMainGame {
public:
    DWORD OnMessage(MsgRecord* p) override {
        notices.push_back({p->message, p->param1, p->param2});
        return 1;
    }
    void NetworkErrorHook1() override { calls.push_back("NetworkErrorHook1"); }
    void NetworkErrorHook2() override { calls.push_back("NetworkErrorHook2"); }
    void StopIdleKickTimer() override { calls.push_back("StopIdleKickTimer"); }
    std::vector<SeenNotice> notices;
    // Holds the names of the hooks in call order; notices go to their own list, so the order
    // between a hook and a notice is not recorded.
    std::vector<std::string> calls;
};

class CRecordingSubSystem : public Scene {
public:
    // Every message goes into notices. Message 80000057 also has its text copied into chatLines
    // during the call, so the line stays readable after the sender's buffer is gone; with a param1
    // of 0 there is a notice but no line.
    DWORD OnMessage(MsgRecord* p) override {
        notices.push_back({p->message, p->param1, p->param2});
        if (p->message == 80000057 && p->param1 != 0)
            chatLines.push_back(reinterpret_cast<const char*>(p->param1));
        return 1;
    }
    std::vector<SeenNotice> notices;
    std::vector<std::string> chatLines;
};

// A named child of the side panels that records its notices.
class CRecordingBar : public GameObject {
public:
    explicit CRecordingBar(const char* pszName) : m_strName(pszName) {}
    // The name is applied here and not in the constructor, so the object cannot be found by it
    // before OnCreate has run. Until then m_strName keeps a copy of its own.
    void OnCreate() override { SetName(m_strName.c_str()); }
    DWORD OnMessage(MsgRecord* p) override {
        notices.push_back({p->message, p->param1, p->param2});
        return 1;
    }
    std::vector<SeenNotice> notices;

private:
    std::string m_strName;
};

// A box the frame was asked to show.
struct ShownBox {
    std::string kind;  // "message", "confirm", "ex"
    std::string text;
    int nSeconds = 0;
    int nStyle = 0;
    std::string picture;
    // Can be true for the "message" kind only, since the other two do not set it. While it is
    // false, ok is just zeros.
    bool bHasOk = false;
    MsgRecord ok = {};
};

// Stores each request instead of showing it, so no box opens and a test can go on at once. Boxes
// and plain calls are kept in separate lists.
class CRecordingGameFrame : public CGameFrame {
public:
    // A null text or picture is stored as an empty string, so the two cannot be told apart later.
    // The OK record is copied by value and outlives pOk; the second record is not kept.
    void ShowMessageBox(const char* pszText, const MsgRecord* pOk, const MsgRecord*, int nSeconds, int nStyle,
                        const char* pszPicture) override {
        ShownBox b{"message", pszText ? pszText : "",       nSeconds,
                   nStyle,    pszPicture ? pszPicture : "", pOk != nullptr};
        if (pOk != nullptr) b.ok = *pOk;
        boxes.push_back(b);
    }
    void ShowConfirmBox(const char* pszText, int nSeconds, int nStyle, const char* pszPicture) override {
        // The list stops before bHasOk and ok, which therefore keep their defaults.
        boxes.push_back({"confirm", pszText ? pszText : "", nSeconds, nStyle, pszPicture ? pszPicture : ""});
    }
    void ShowMessageBoxEx(const char* pszText, const char*, BOOL, int nSeconds, int nStyle,
                          const char* pszPicture, const char*, const char*) override {
        boxes.push_back({"ex", pszText ? pszText : "", nSeconds, nStyle, pszPicture ? pszPicture : ""});
    }
    void OnEnterReply200() override { calls.push_back("OnEnterReply200"); }
    void OnEnterReply210() override { calls.push_back("OnEnterReply210"); }
    void OnEnterReply220() override { calls.push_back("OnEnterReply220"); }
    void OnMatchEntered() override { calls.push_back("OnMatchEntered"); }
    void ShowNotSignedUp() override { calls.push_back("ShowNotSignedUp"); }
    void ShowWashedOut() override { calls.push_back("ShowWashedOut"); }
    void ShowMatchEnded() override { calls.push_back("ShowMatchEnded"); }
    void ShowMatchLate() override { calls.push_back("ShowMatchLate"); }
    void ShowMatchStarted() override { calls.push_back("ShowMatchStarted"); }
    void ShowSystemCancelled() override { calls.push_back("ShowSystemCancelled"); }
    void ShowSelfCancelled() override { calls.push_back("ShowSelfCancelled"); }
    void ShowWaitSignUpCheck() override { calls.push_back("ShowWaitSignUpCheck"); }
    void ShowSystemRejected() override { calls.push_back("ShowSystemRejected"); }
    void RefreshShownUser() override { calls.push_back("RefreshShownUser"); }
    // In these three the argument is dropped: a test can see that the notice was forwarded, but
    // not what it carried.
    void ForwardNotice21(uintptr_t) override { calls.push_back("ForwardNotice21"); }
    void ForwardNotice62(uintptr_t) override { calls.push_back("ForwardNotice62"); }
    void ForwardNotice104(uintptr_t) override { calls.push_back("ForwardNotice104"); }
    std::vector<ShownBox> boxes;
    std::vector<std::string> calls;
};

// A core with only the object module, on the fake clock.
class CMiniEngine {
public:
    CMiniEngine() {
        core = std::make_unique<GameCore>();
        core->SetDefaults();
        om = new ObjectModule();
        // The core receives the module as a plain pointer. om stays here so that Add can reach it,
        // and this class does not delete it.
        core->LoadModule(om, TRUE, FALSE);
    }
    template <class T>
    T* Add(T* pObject) {
        // The same pointer comes back, so an object can be created and registered in one
        // expression, as RegisterSubSystem does.
        om->AddObject(pObject, nullptr);
        return pObject;
    }
    void Step(uint64_t ms = 30) {
        // The clock moves first, so that the step already sees the new time. Step(90) is one step
        // after 90 ms, while three calls of Step() are three steps 30 ms apart.
        clock->AdvanceMs(ms);
        core->RunStep();
    }
    // Declared before core, so it is set up first and goes last: the core lives on the fake clock
    // from its construction to its destruction.
    CScopedFakeClock clock;
    std::unique_ptr<GameCore> core;
    ObjectModule* om = nullptr;
};

// The application with the recorders as its scene parts, four seats, no
// pauses; records and flags are set through the Put* helpers.
class CTestFrameApp : public CGameClientApp {
public:
    CTestFrameApp() : CGameClientApp("mjtest", 21670, 2, 1) {
        // The members exist by the time this body runs, so the frame can be given their addresses.
        // m_pSub still points to m_ownSub here.
        frame.SetMainGame(&mainGame);
        frame.SetSubSystem(m_pSub);
    }
    // The side panels' recorder; after RegisterSubSystem one the engine owns,
    // so that its children are found by name.
    CRecordingSubSystem& Sub() { return *m_pSub; }
    // Call this before the notices of interest are sent: what m_ownSub has recorded is not carried
    // over, and a reference taken from Sub() earlier still leads to the old recorder.
    void RegisterSubSystem(CMiniEngine& engine) {
        m_pSub = engine.Add(new CRecordingSubSystem());
        frame.SetSubSystem(m_pSub);
    }
    int GetSeatCount() override { return nSeatCount; }
    // Setting bNoFrame makes the application answer as if it had no frame, although the recorder
    // itself stays alive.
    CGameFrame* GetGameFrame() override { return bNoFrame ? nullptr : &frame; }
    BOOL IsMatch() override { return bMatch; }
    BOOL IsSilent() override { return nSilent; }

    void PutMyUser(DWORD dwUserId, int nSeat) {
        m_dwMyUserId = dwUserId;
        m_nMySeat = nSeat;
    }
    void PutLookOn(BOOL b) { m_bLookOn = b; }
    void PutPlayerCount(int n) { m_Table.SetInt<TableInfo::kOffPlayerCount>(n); }
    void PutGameId(int n) { m_nGameId = n; }
    // Both words are replaced, not merged, so flags from an earlier call are lost unless they are
    // passed again.
    void PutRoom(DWORD dwOptions, DWORD dwTypeFlags) {
        m_Room.SetWord<RoomInfo::kOffOptions>(dwOptions);
        m_Room.SetWord<RoomInfo::kOffTypeFlags>(dwTypeFlags);
    }
    PlayerRecord& Seat(int i) { return m_aSeat[i]; }
    PlayerRecord& RoomUser(int i) { return m_aRoomUser[i]; }
    MatchPlayerRecord& MatchPlayer(int i) { return m_aMatchPlayer[i]; }
    // Writes four fields and leaves the rest of the record as it was. PutSeat(2, 70001, "A")
    // stores seat 2 and an empty second name; the returned reference serves to set further fields.
    PlayerRecord& PutSeat(int i, DWORD dwUserId, const char* pszName, const char* pszSecond = "") {
        PlayerRecord& r = m_aSeat[i];
        r.SetWord<PlayerRecord::kOffUserId>(dwUserId);
        r.SetInt<PlayerRecord::kOffSeat>(i);
        r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(pszName);
        r.SetText<PlayerRecord::kOffSecondName, PlayerRecord::kSecondNameSize>(pszSecond);
        return r;
    }
    std::vector<MatchRankRow>& RankRows() { return m_Ranking.rows; }
    // Leaves the rows alone; those are filled through RankRows().
    void PutRankingFlag(int nFlag, int nAdvancing) {
        m_Ranking.nFlag = nFlag;
        m_Ranking.nAdvancing = nAdvancing;
    }

    int nSeatCount = 4;
    BOOL bMatch = FALSE;
    BOOL bNoFrame = FALSE;
    int nSilent = 0;
    CRecordingGameFrame frame;
    CRecordingMainGame mainGame;

protected:
    CRecordingSubSystem m_ownSub;
    CRecordingSubSystem* m_pSub = &m_ownSub;

    // Does nothing, so code that pauses the UI thread runs straight on and a test does not wait in
    // real time.
    void PauseUiThread(DWORD) override {}
};

}  // namespace mjtest
