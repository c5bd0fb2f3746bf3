// Abstract base of the engine modules: an id and a name, a message queue fed
// from GameCore's posted records, a run interval and the flags GameCore uses
// to run, guard and disable the module.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/EngineMsg.h"
#include "engine/core/ModuleFlags.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

class GameCore;

class BaseModule {
public:
    BaseModule();
    virtual ~BaseModule();
    BaseModule(const BaseModule&) = delete;
    BaseModule& operator=(const BaseModule&) = delete;

    virtual int Initialize() = 0;  // 0 = failed
    virtual int Release() = 0;
    virtual int Process() = 0;
    virtual int GetModuleId() = 0;
    virtual const char* GetModuleName() = 0;
    // MODULE_HANDLED (10000) means handled for GameCore::SendMessage.
    virtual int HandleMessage(DWORD code, uintptr_t p1, uintptr_t p2) = 0;
    virtual unsigned int GetQueueLimit() { return 8192; }
    // Runs Process when enabled and strictly more than the interval has passed.
    virtual int Tick(DWORD now);

    void Enable() { m_dwFlags |= MODULE_ENABLED; }
    void Disable() { m_dwFlags &= ~MODULE_ENABLED; }
    bool IsEnabled() const { return (m_dwFlags & MODULE_ENABLED) != 0; }
    void SetGuarded(bool on) { on ? m_dwFlags |= MODULE_GUARDED : m_dwFlags &= ~MODULE_GUARDED; }
    bool IsGuarded() const { return (m_dwFlags & MODULE_GUARDED) != 0; }
    void SetSkipInitialize(bool on) { on ? m_dwFlags |= MODULE_SKIP_INIT : m_dwFlags &= ~MODULE_SKIP_INIT; }
    DWORD GetFlags() const { return m_dwFlags; }
    void SetInterval(DWORD ms) { m_dwInterval = ms; }
    DWORD GetInterval() const { return m_dwInterval; }
    DWORD GetLastRunTime() const { return m_dwLastRun; }

    void AttachCore(GameCore* pCore);
    int ReleaseRef() { return --m_nRefCount; }
    int GetRefCount() const { return m_nRefCount; }
    GameCore* GetCore() const { return m_pCore; }
    BaseModule* GetModule(DWORD id);
    int SendMessage(DWORD target, DWORD code, uintptr_t p1, uintptr_t p2);
    int PostMessage(DWORD target, DWORD code, uintptr_t p1, uintptr_t p2);

    // Queue move of the run step: reports and drops a queue above its limit,
    // then takes this module's records out of the posted list in order.
    int PumpQueue(std::vector<MsgRecord>& posted);
    // Hands every waiting record to HandleMessage, oldest first, then empties the queue.
    void DrainQueue();

    DWORD GetQueueCount() const { return m_nWrite - m_nRead; }
    DWORD GetQueueCapacity() const { return static_cast<DWORD>(m_queue.size()); }

protected:
    void AppendToQueue(const MsgRecord& rec);

    int m_nRefCount;
    CCriticalSection m_lock;  // created with the module; nothing takes it
    DWORD m_dwInterval;
    DWORD m_dwLastRun;
    DWORD m_dwFlags;
    std::vector<MsgRecord> m_queue;  // storage; its size is the capacity
    DWORD m_nRead;
    DWORD m_nWrite;
    GameCore* m_pCore;
};
