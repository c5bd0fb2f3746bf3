// The hub of the engine: loaded modules, the posted records, the engine-wide
// properties, the millisecond clock and the object-tree lock. The engine
// window's 5 ms timer calls RunStep; everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/BaseModule.h"
#include "engine/core/EngineMsg.h"
#include "engine/core/EngineProps.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

// Result codes of the module operations.
enum : int {
    CORE_OK = 10000,
    CORE_INIT_FAILED = -99997,
    CORE_NO_MODULE = -99998,
    CORE_DUPLICATE_MODULE = -99999,
};

class IHighResTimer {
public:
    virtual ~IHighResTimer() = default;
    virtual uint64_t Now() = 0;
    virtual int Reserved(int a, int b) = 0;
};

// Milliseconds since construction from the performance counter; when the
// counter goes backwards it falls back on the tick count.
class HighResTimer : public IHighResTimer {
public:
    HighResTimer();
    uint64_t Now() override;
    int Reserved(int, int) override { return 0; }

private:
    int64_t m_nStartCounter;
    int64_t m_nFrequency;
    uint64_t m_nLast;
    DWORD m_dwStartTick;
    DWORD m_dwLastTick;
};

class GameCore {
public:
    GameCore();
    virtual ~GameCore();
    GameCore(const GameCore&) = delete;
    GameCore& operator=(const GameCore&) = delete;

    // Sets the defaults, keeps the window and starts the run log.
    void Start(HWND hWnd);
    virtual void SetDefaults();

    // Takes ownership of the module (it is destroyed when it cannot be loaded).
    int LoadModule(BaseModule* pModule, BOOL bEnable, BOOL bGuarded);
    int UnloadModule(DWORD id);
    void UnloadAll();
    BaseModule* GetModule(DWORD id) const;
    int GetModuleCount() const;
    // The loaded modules in load (and run) order; null past the last.
    BaseModule* GetModuleAt(int nIndex) const;

    // Target 0 is the core itself. Answers 1 when handled (MODULE_HANDLED from a module).
    int SendMessage(DWORD target, DWORD code, uintptr_t p1, uintptr_t p2);
    // Answers the number of records now waiting.
    int PostMessage(DWORD target, DWORD code, uintptr_t p1, uintptr_t p2);
    int GetPostedCount() const { return static_cast<int>(m_posted.size()); }

    void RunStep();

    DWORD GetTime();
    void Lock();
    void Unlock();

    void SetIntProperty(int key, int value) { m_intProps[key] = value; }
    int GetIntProperty(int key) const;
    void SetStringProperty(int key, const char* pszText) { m_textProps[key] = pszText; }
    const char* GetStringProperty(int key) const;

    HWND GetWindow() const { return m_hWnd; }

private:
    void HandleCoreMessage(DWORD code, uintptr_t p1);
    void StepModule(BaseModule* pModule, DWORD now);
    void DropUnaddressed();
    void FinishStep();

    HighResTimer* m_pClock;
    // Load order is run order. A module unloaded during a step leaves a null
    // slot and is destroyed when the step ends, never under its own feet.
    std::vector<BaseModule*> m_modules;
    std::vector<BaseModule*> m_unloadedInStep;
    int m_nStepDepth;
    // Kept with its capacity so that a steady step allocates nothing.
    std::vector<MsgRecord> m_posted;
    CCriticalSection m_lock;
    int m_nLockDepth;
    std::map<int, int> m_intProps;
    std::map<int, CString> m_textProps;
    HWND m_hWnd;
};
