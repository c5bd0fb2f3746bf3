// CGameFrameWnd: the program's main window, an engine window extended with
// what the platform needs around the game: the hall's records, the hand-over
// of server notifications into the engine, the quit rules, the four timers
// and the notify-text download. The game's frame window derives from it;
// the bodies arrive with the frame-window work.
#pragma once

#include <atomic>
#include <string>

#include "engine/objects/VantorelWnd.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

// The framework's WM_USER messages of its windows and threads.
constexpr UINT WM_COMM_SET_TARGET = WM_USER + 33101;
constexpr UINT WM_COMM_STOP = WM_USER + 33102;
constexpr UINT WM_COMM_WAIT_TEXT = WM_USER + 33104;
constexpr UINT FM_GAME_READY = WM_USER + 33201;
constexpr UINT FM_CHAT_SYSTEM_TEXT = WM_USER + 33205;
constexpr UINT FM_URL_COMMAND = WM_USER + 33209;
constexpr UINT FM_NOTIFY_TEXT_READY = WM_USER + 33303;
constexpr UINT FM_JOB_DONE = WM_USER + 33304;

struct HallPlayerLeft;
class CServerConnection;
class CServerNotifyHandler;

// The framework's timers of the frame window.
constexpr UINT_PTR kHallWatchTimer = 1;
constexpr UINT_PTR kNotifyTimer = 2;
constexpr UINT_PTR kCloseTimer = 3;
constexpr UINT_PTR kPulseTimer = 5;

// The notify text's largest size; a longer download keeps its first part.
constexpr size_t kNotifyTextMax = 64 * 1024;

// One download of the room's notify text. Its thread owns it until it posts
// FM_NOTIFY_TEXT_READY; then the window does (a post that cannot be
// delivered frees it). A cancelled job is freed by its thread.
struct NotifyJob {
    HWND hWnd = nullptr;
    std::atomic<bool> bCancel{false};
    bool bDone = false;   // the local file holds a new notify text
    CString strUrl;       // the whole address
    std::string strFile;  // the local file, on disk
    DWORD dwConnectMs = 10000;
    DWORD dwTotalMs = 30000;
    CString strError;  // why it failed, for the log
};

class CGameFrameWnd : public CVantorelWnd {
public:
    CGameFrameWnd() = default;
    ~CGameFrameWnd() override;

    // A top-level window of the frame's class (double clicks, arrow cursor)
    // over the work area.
    BOOL Create(LPCSTR pszName, DWORD dwStyle, DWORD dwExStyle, const RECT& rect, HWND hParent) override;
    // The style and rectangle of the main window: a maximised pop-up over the work area.
    virtual void PreCreateWindow(DWORD* pdwStyle, RECT* pRect);
    LRESULT WindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    // The engine, then the window's back buffer as the screenshots' source
    // and the engine's message boards.
    void InitEngine(Scene* pScene, ResourceModule* pResources) override;

    // A data block of the derived window class; null here.
    virtual void* GetExtraBlock() { return nullptr; }
    virtual void SetPulseTimer(int nSeconds);
    virtual void StartPulseTimer() { SetPulseTimer(60); }
    virtual void Reserved1() {}
    virtual void OnDisconnect();
    // The hall's player-left record (code 6) as bytes; refused when short.
    virtual void OnPlayerLeft(const BYTE* pRecord, DWORD nLength);
    virtual void OnHallPlayerLeft(const HallPlayerLeft& left);

    // Queues the room's notify-text download; nothing while one runs.
    void StartNotifyDownload();
    // The download's work, run on its thread (and by tests directly): the
    // text into a file beside the local one, kept only when it begins with
    // "<notify>", then the local file replaced by it.
    static void RunNotifyJob(NotifyJob* pJob);
    BOOL IsNotifyDownloadRunning() const { return m_pNotifyJob != nullptr; }

    // One server notification inside the engine lock: dispatched, reported
    // (201162) when the handler throws or refuses the body, then noted.
    // Answers the handler's result (0 for a refused or throwing one).
    int DeliverNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength);

    // For code that has done the leave itself (request 201125, the hall told,
    // the communication thread stopped): the close that follows skips the
    // quit rules.
    void CloseAfterLeave();

    // Set from construction; the server's game abort (211000) clears it.
    BOOL IsInGame() const { return m_bInGame; }
    void SetInGame(BOOL bOn) { m_bInGame = bOn; }
    DWORD GetLastPacketTick() const { return m_dwLastPacketTick; }
    // The id of a running timer, 0 when it is not running.
    UINT_PTR GetTimerRunning(UINT_PTR nId) const;

protected:
    LRESULT Default(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    virtual int OnCreate();
    virtual void OnGetMinMaxInfo(MINMAXINFO* pInfo);
    virtual void OnHallCopyData(HWND hSender, const COPYDATASTRUCT* pCds);
    virtual void OnHallStartData(HWND hSender, const COPYDATASTRUCT* pCds);
    virtual LRESULT OnGameReady();
    virtual LRESULT OnPacket(WPARAM wParam, LPARAM lParam);
    virtual void OnTimer(UINT_PTR nId);
    void OnDestroy() override;
    virtual void OnClose();
    virtual LRESULT OnNotifyTextReady(NotifyJob* pJob);
    virtual LRESULT OnJobDone(WPARAM wParam);
    virtual LRESULT OnChatSystemText(const char* pszText);
    // The leave of the quit rules: request 201125, then the hall, the
    // communication thread and the window.
    virtual void LeaveAndClose();
    // Unless offline, the program ends when the hall has gone.
    virtual void CheckHallAlive();
    virtual void SendNotifyText(const char* pszText);

    void StartTimer(UINT_PTR nId, UINT nMs);
    void StopTimer(UINT_PTR nId);

    BOOL m_bInGame = TRUE;
    BOOL m_bLeft = FALSE;
    UINT_PTR m_anTimer[6] = {};
    DWORD m_dwLastPacketTick = 0;
    NotifyJob* m_pNotifyJob = nullptr;  // the running download, only to cancel it
};
