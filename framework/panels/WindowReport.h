// CWindowReport: the main window's opt-in debug report for end-to-end runs
// (IFrameReport). With MJ_E2E_REPORT=<file> it writes one JSON line of what
// the window shows to that file every 100 ms while it changes, else once a
// second (written beside it and renamed): the window, the side panels'
// rectangles and texts, the boxes asked for and the topmost box's buttons,
// the safe box and keypad, the match screens, the advert bar, the replay
// player, and its own measures (process id, resident memory, time to the
// window's ready, the own chat line's echo).
//
// With MJ_E2E_STATES=<file> it appends one line for each notification
// dispatched while it records a hand or while a replay plays: the event's
// index, code, length and a hash of its body, and the seats' records after
// it, so that a live run can be set beside its replay. With MJ_E2E_RECORD=1
// it records the first hand the window sees at a table, from the first
// notification there to the round result, with the game view's recorder
// (nothing else in the game records; a replay file for the runs).
#pragma once

#include <string>
#include <vector>

#include "framework/app/FrameReport.h"

class CReplayPlayer;
class CGameFrameApp;

class CWindowReport : public IFrameReport {
public:
    // Installs the report when the environment asks for any part of it;
    // the time to the window's ready is counted from this call.
    static void InstallFromEnvironment();

    void OnWindowCreated(CGameFrameWnd* pWnd) override;
    void OnReportTimer(CGameFrameWnd* pWnd) override;
    void OnWindowReady() override;
    void AfterPacket(CGameFrameWnd* pWnd) override;
    void OnBoxAsked(const char* pszText) override;
    void BeforeNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) override;
    void AfterNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) override;

private:
    void NoteChatEcho(CGameFrameWnd* pWnd);
    void WriteReport(CGameFrameWnd* pWnd);
    CReplayPlayer* Recorder(CGameFrameApp* pApp);
    void WriteState(CGameFrameApp* pApp, int nIndex, DWORD dwCode, const BYTE* pBody, DWORD nLength) const;

    std::string m_strReport;  // the report file, "" for none
    std::string m_strStates;  // the states file, "" for none
    bool m_bRecord = false;
    DWORD m_dwStartTick = 0;
    std::vector<std::string> m_boxes;  // every box asked for, in order
    std::string m_strWritten;          // the last report written, without its tick
    DWORD m_dwWritten = 0;
    long long m_nPid = 0;
    long long m_nRssKb = 0;
    DWORD m_dwReadyMs = 0;
    DWORD m_dwEchoOf = 0;
    DWORD m_dwEchoMs = 0;
    int m_nElementsAtSend = -1;
    // The notification being dispatched: its index in the recording or the
    // replay, -1 when no state line is due.
    int m_nIndex = -1;
    CReplayPlayer* m_pRecorder = nullptr;
    int m_nRecorded = 0;
    bool m_bRecording = false;
    bool m_bRecordDone = false;
};
