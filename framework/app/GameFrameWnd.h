// CGameFrameWnd: the program's main window, an engine window extended with
// what the platform needs around the game: the hall's records, the hand-over
// of server notifications into the engine, the quit rules, the four timers
// and the notify-text download. The game's frame window derives from it;
// the bodies arrive with the frame-window work.
#pragma once

#include "engine/objects/VantorelWnd.h"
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

class CGameFrameWnd : public CVantorelWnd {
public:
    CGameFrameWnd() = default;
    ~CGameFrameWnd() override = default;

    // A data block of the derived window class; null here.
    virtual void* GetExtraBlock() { return nullptr; }
    virtual void SetPulseTimer(int /*nSeconds*/) {}
    virtual void StartPulseTimer() { SetPulseTimer(60); }
    virtual void Reserved1() {}
    virtual void OnDisconnect() {}
    virtual void OnPlayerLeft(const BYTE* /*pRecord*/, DWORD /*nLength*/) {}

    // Queues the room's notify-text download.
    void StartNotifyDownload() {}

    // Set from construction; the server's game abort (211000) clears it.
    BOOL IsInGame() const { return m_bInGame; }
    void SetInGame(BOOL bOn) { m_bInGame = bOn; }

protected:
    BOOL m_bInGame = TRUE;
};
