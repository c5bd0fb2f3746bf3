// IFrameReport: an opt-in debug report of the main window for end-to-end
// runs. Off unless the program installs one (the game does when the
// environment names a report file); while none is installed the hooks below
// cost a null test. The framework calls it where the data arise; the report
// itself lives above the framework, where the side panels are known.
#pragma once

#include "platform/base/WinTypes.h"

class CGameFrameWnd;

class IFrameReport {
public:
    virtual ~IFrameReport() = default;
    // The main window was created: the report starts its timer.
    virtual void OnWindowCreated(CGameFrameWnd* pWnd) = 0;
    // The report timer (kReportTimer) fired.
    virtual void OnReportTimer(CGameFrameWnd* pWnd) = 0;
    // The window got the hall's start data and is ready.
    virtual void OnWindowReady() = 0;
    // A packet from the server was handled.
    virtual void AfterPacket(CGameFrameWnd* pWnd) = 0;
    // The frame was asked to show a box with this text.
    virtual void OnBoxAsked(const char* pszText) = 0;
    // A notification, live or replayed, about to be dispatched and just
    // dispatched (inside the engine lock).
    virtual void BeforeNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) = 0;
    virtual void AfterNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) = 0;
};

// The frame window's timer of the report.
constexpr UINT_PTR kReportTimer = 0xE2E;

// The installed report, or null (the default). Not owned.
IFrameReport* GetFrameReport();
void SetFrameReport(IFrameReport* pReport);
