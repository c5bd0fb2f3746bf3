/*
 * Drives the engine in steps: a step takes the lock, reads the clock once, lets the modules pump
 * their records and tick in load order, then carries out the records addressed to the core and
 * drops those that no module can receive. SendMessage acts at once, while PostMessage only queues
 * in m_posted until a step gets to it. m_nStepDepth decides how unloading works: inside a step the
 * slot is nulled and the delete put off, outside it both happen on the spot. A module rejected on
 * loading or disabled for a fault is reported to the error module first, with the log as fallback.
 */
#include "engine/core/GameCore.h"

#include <cstdio>
#include <exception>

#include "engine/core/EngineUtil.h"
#include "platform/base/Clock.h"
#include "platform/base/MessageBox.h"

// ---------------------------------------------------------------- HighResTimer

HighResTimer::HighResTimer()
    : m_nStartCounter(0), m_nFrequency(1), m_nLast(0), m_dwStartTick(0), m_dwLastTick(0) {
    LARGE_INTEGER li;
    // The frequency keeps its initial 1 when none can be read, so Now never divides by zero.
    if (QueryPerformanceFrequency(&li) && li.QuadPart > 0) m_nFrequency = li.QuadPart;
    QueryPerformanceCounter(&li);
    m_nStartCounter = li.QuadPart;
    m_dwStartTick = GetTickCount();
    m_dwLastTick = m_dwStartTick;
}

uint64_t HighResTimer::Now() {
    LARGE_INTEGER li;
    QueryPerformanceCounter(&li);
    int64_t diff = li.QuadPart - m_nStartCounter;
    if (diff >= 0) {
        // Split so that diff * 1000 cannot overflow on a long run.
        uint64_t d = static_cast<uint64_t>(diff), f = static_cast<uint64_t>(m_nFrequency);
        // Whole seconds and the rest are converted apart: at 10,000,000 counts a second,
        // 25,000,000 counts give 2 * 1000 + 5,000,000 * 1000 / 10,000,000 = 2500 ms.
        uint64_t ms = d / f * 1000u + d % f * 1000u / f;
        // A result below the last answer is treated like a counter that went backwards and is not
        // returned.
        if (ms >= m_nLast) {
            m_nLast = ms;
            return ms;
        }
    }
    DWORD tick = GetTickCount();
    m_dwLastTick = tick;
    uint64_t ms = tick >= m_dwStartTick ? static_cast<uint64_t>(tick - m_dwStartTick)
                                        : static_cast<uint64_t>(tick) + 4294967295u - m_dwStartTick;
    // The tick result becomes the new mark, even when it is lower than the old one; the counter is
    // used again as soon as it is not below this mark.
    m_nLast = ms;
    return ms;
}

// ---------------------------------------------------------------- GameCore

GameCore::GameCore() : m_pClock(new HighResTimer()), m_nStepDepth(0), m_nLockDepth(0), m_hWnd(nullptr) {
    m_posted.reserve(256);
}

GameCore::~GameCore() {
    // Modules go first, while the clock, the properties and the queue they may still use in
    // Release exist.
    UnloadAll();
    delete m_pClock;
    m_pClock = nullptr;
    m_intProps.clear();
    m_textProps.clear();
    m_posted.clear();
    while (m_nLockDepth > 0) Unlock();
}

void GameCore::Start(HWND hWnd) {
    SetDefaults();
    m_hWnd = hWnd;
    // This empties the run log, so it has to come before the two lines written below.
    WriteRunLogStart();
    WriteRunLog("VantorelVesion:%f", 1.0);
    WriteRunLog("VantorelLastBulid:<%s>,<%s>", __DATE__, __TIME__);
}

// Start calls this, so a value set for one of these keys before Start is overwritten; other keys
// are left alone.
void GameCore::SetDefaults() {
    static const int kInts[][2] = {
        {PROP_CONTROL_3, 22},
        {PROP_CONTROL_4, 16},
        {PROP_FONT_SIZE, 14},
        {PROP_ROW_TEXT_SIZE, 12},
        {PROP_CONTROL_7, 40},
        {PROP_NOTE_TEXT_COLOR, 0xFFFFFF},
        {PROP_NOTE_BACK_COLOR, 32768},
        {PROP_NOTE_FRAME_COLOR, 0},
        {PROP_NOTE_BUTTON_COLOR, 0xFF0080},
        {PROP_CONFIG_MSG_TARGET, 0},
        {PROP_CONFIG_MSG_ID, static_cast<int>(EM_FREE_PARAM)},
    };
    for (const auto& kv : kInts) SetIntProperty(kv[0], kv[1]);
    static const struct {
        int key;
        const char* name;
    } kTexts[] = {
        {PROP_SCROLL_VERT_BACK, "ScrollBar_VertBack"},
        {PROP_SCROLL_VERT_BTN, "ScrollBar_VertBtn"},
        {PROP_SCROLL_VERT_PATTERN, "ScrollBar_VertPattern"},
        {PROP_SCROLL_VERT_UP_BTN, "ScrollBar_VertUpBtn"},
        {PROP_SCROLL_VERT_DOWN_BTN, "ScrollBar_VertDownBtn"},
        {PROP_SCROLL_HORZ_BACK, "ScrollBar_HorzBack"},
        {PROP_SCROLL_HORZ_BTN, "ScrollBar_HorzBtn"},
        {PROP_SCROLL_HORZ_PATTERN, "ScrollBar_HorzPattern"},
        {PROP_SCROLL_HORZ_LEFT_BTN, "ScrollBar_HorzLeftBtn"},
        {PROP_SCROLL_HORZ_RIGHT_BTN, "ScrollBar_HorzRightBtn"},
    };
    for (const auto& t : kTexts) SetStringProperty(t.key, t.name);
}

// The module enters m_modules only after Initialize succeeded, so GetModule does not find it while
// its own Initialize runs.
int GameCore::LoadModule(BaseModule* pModule, BOOL bEnable, BOOL bGuarded) {
    if (!pModule) return CORE_INIT_FAILED;
    int id = pModule->GetModuleId();
    if (GetModule(static_cast<DWORD>(id))) {
        int localId = id;
        // The error module gets a pointer to a local, which is good only during this call; the id
        // must be copied to be kept. An answer of 0 means that there is no error module or that it
        // did not handle the report.
        if (SendMessage(MID_ERROR, MM_REPORT_DUPLICATE_MODULE, reinterpret_cast<uintptr_t>(&localId), 0) == 0)
            WriteDailyLog("GameCore::LoadModule---->VANTOREL_RETURN_MODULE_CRASH");
        delete pModule;
        return CORE_DUPLICATE_MODULE;
    }
    pModule->AttachCore(this);
    if (!(pModule->GetFlags() & MODULE_SKIP_INIT)) {
        int ok = 0;
        try {
            ok = pModule->Initialize();
        } catch (...) {
            ok = 0;  // a throwing Initialize is a failed one
        }
        if (!ok) {
            int localId = id;
            if (SendMessage(MID_ERROR, MM_REPORT_INIT_FAILED, reinterpret_cast<uintptr_t>(&localId), 0) ==
                0) {
                WriteDailyLog("GameCore::LoadModule---->VANTOREL_RETURN_MODULE_INITIAL_FAILD");
                WriteDailyLog("ErrorModule%s", pModule->GetModuleName());
            }
            delete pModule;
            return CORE_INIT_FAILED;
        }
    }
    if (bEnable) pModule->Enable();
    pModule->SetGuarded(bGuarded != 0);
    m_modules.push_back(pModule);
    return CORE_OK;
}

int GameCore::UnloadModule(DWORD id) {
    for (size_t i = 0; i < m_modules.size(); ++i) {
        BaseModule* m = m_modules[i];
        if (!m || static_cast<DWORD>(m->GetModuleId()) != id) continue;
        if (m_nStepDepth > 0) {
            // Erasing here would move the later modules down one place under the index of RunStep,
            // which would then skip one.
            m_modules[i] = nullptr;
        } else {
            m_modules.erase(m_modules.begin() + static_cast<long>(i));
        }
        // While other references remain, the module leaves the list but is neither released nor
        // deleted here.
        if (m->ReleaseRef() <= 0) {
            if (m_nStepDepth > 0) {
                m_unloadedInStep.push_back(m);
            } else {
                m->Release();
                delete m;
            }
        }
        return CORE_OK;
    }
    return CORE_NO_MODULE;
}

// The search starts again from the front after each unload, because a module's Release may unload
// others and change the list. It ends because UnloadModule takes the found module out of its slot
// in either mode.
void GameCore::UnloadAll() {
    for (;;) {
        BaseModule* first = nullptr;
        for (BaseModule* m : m_modules) {
            if (m) {
                first = m;
                break;
            }
        }
        if (!first) break;
        UnloadModule(static_cast<DWORD>(first->GetModuleId()));
    }
}

BaseModule* GameCore::GetModule(DWORD id) const {
    for (BaseModule* m : m_modules) {
        if (m && static_cast<DWORD>(m->GetModuleId()) == id) return m;
    }
    return nullptr;
}

int GameCore::GetModuleCount() const {
    int n = 0;
    for (BaseModule* m : m_modules) n += m ? 1 : 0;
    return n;
}

BaseModule* GameCore::GetModuleAt(int nIndex) const {
    // Null slots do not count: with slots A, null, C the index 1 falls to 0 at A, passes over the
    // null unchanged and answers C. A negative index finds nothing.
    for (BaseModule* m : m_modules) {
        if (m && nIndex-- == 0) return m;
    }
    return nullptr;
}

int GameCore::SendMessage(DWORD target, DWORD code, uintptr_t p1, uintptr_t p2) {
    // The core answers 1 for any code, known or not, and leaves p2 unused.
    if (target == 0) {
        HandleCoreMessage(code, p1);
        return 1;
    }
    BaseModule* m = GetModule(target);
    if (!m) return 0;
    return m->HandleMessage(code, p1, p2) == MODULE_HANDLED ? 1 : 0;
}

int GameCore::PostMessage(DWORD target, DWORD code, uintptr_t p1, uintptr_t p2) {
    m_posted.push_back(MsgRecord{target, code, p1, p2});
    return static_cast<int>(m_posted.size());
}

void GameCore::HandleCoreMessage(DWORD code, uintptr_t p1) {
    switch (code) {
        case MM_CORE_ENABLE_MODULE:
        case MM_CORE_DISABLE_MODULE:
        case MM_CORE_UNLOAD_MODULE: {
            if (!p1) return;
            // Here p1 points to an int holding the module id. For a posted record it is read only
            // during a later walk, so the int must live until then.
            DWORD id = static_cast<DWORD>(*reinterpret_cast<const int*>(p1));
            if (code == MM_CORE_UNLOAD_MODULE) {
                UnloadModule(id);
            } else if (BaseModule* m = GetModule(id)) {
                code == MM_CORE_ENABLE_MODULE ? m->Enable() : m->Disable();
            }
            break;
        }
        case MM_CORE_LOAD_MODULE:
            // Here p1 is the module itself; it starts disabled and guarded, and LoadModule takes
            // it over.
            LoadModule(reinterpret_cast<BaseModule*>(p1), FALSE, TRUE);
            break;
        default:
            break;
    }
}

DWORD GameCore::GetTime() {
    // The cast keeps the low 32 bits, so the time wraps after about 49.7 days; unsigned
    // differences between two times stay right across the wrap.
    return m_pClock ? static_cast<DWORD>(m_pClock->Now()) : 0;
}

void GameCore::Lock() {
    m_lock.Lock();
    ++m_nLockDepth;
}

void GameCore::Unlock() {
    // A surplus Unlock is ignored, so the section is never left more often than it was entered
    // through Lock.
    if (m_nLockDepth <= 0) return;
    --m_nLockDepth;
    m_lock.Unlock();
}

int GameCore::GetIntProperty(int key) const {
    auto it = m_intProps.find(key);
    // A missing key reads the same as a stored -1.
    return it == m_intProps.end() ? -1 : it->second;
}

const char* GameCore::GetStringProperty(int key) const {
    auto it = m_textProps.find(key);
    // The pointer leads into the stored CString; do not keep it across a SetStringProperty for the
    // same key.
    return it == m_textProps.end() ? nullptr : static_cast<const char*>(it->second);
}

void GameCore::StepModule(BaseModule* pModule, DWORD now) {
    try {
        // Records come before the tick, so Tick sees their effects; if the pump throws, this step
        // has no tick for the module.
        pModule->PumpQueue(m_posted);
        pModule->Tick(now);
    } catch (...) {
        if (!pModule->IsGuarded()) {
            // Nothing may leave the step towards the platform timer; an unguarded
            // module keeps running, as it would have without the fault.
            WriteDailyLog("GameCore::RunStep---->module <%s> failed", pModule->GetModuleName());
            return;
        }
        // Disabled before the report, so the error module already finds it stopped.
        pModule->Disable();
        int localId = pModule->GetModuleId();
        if (SendMessage(MID_ERROR, MM_REPORT_ERROR, reinterpret_cast<uintptr_t>(&localId), 0) == 0) {
            char text[256];
            std::snprintf(text, sizeof(text), "模块:<%s>因故障关闭!", pModule->GetModuleName());
            PlatMessageBox(text, "", MB_OK);
            WriteDailyLog("%s", text);
        }
    }
}

void GameCore::DropUnaddressed() {
    // A record for an id that no module has would stay for good and slow every
    // later step; it is logged and dropped instead.
    size_t w = 0;
    // Kept records close up in place and in order: with targets 5, 9, 7 and no module 9, the
    // record for 7 moves to slot 1 and the queue shrinks to 2.
    for (size_t r = 0; r < m_posted.size(); ++r) {
        const MsgRecord& rec = m_posted[r];
        if (rec.target != 0 && !GetModule(rec.target)) {
            WriteDailyLog("GameCore::RunStep---->no module %u for code %u, record dropped", rec.target,
                          rec.message);
            continue;
        }
        if (w != r) m_posted[w] = rec;
        ++w;
    }
    m_posted.resize(w);
}

void GameCore::FinishStep() {
    // Only the outermost step cleans up, since an outer walk still relies on the null slots.
    if (--m_nStepDepth > 0) return;
    std::erase(m_modules, nullptr);
    std::vector<BaseModule*> gone;
    // The list is taken over first, so an unload from within Release cannot change the vector
    // being walked.
    gone.swap(m_unloadedInStep);
    for (BaseModule* m : gone) {
        try {
            // This runs from the destructor of StepScope, where an escaping exception would end
            // the program.
            m->Release();
        } catch (...) {
        }
        delete m;
    }
}

void GameCore::RunStep() {
    struct StepScope {
        GameCore* core;
        explicit StepScope(GameCore* c) : core(c) {
            core->Lock();
            ++core->m_nStepDepth;
        }
        ~StepScope() {
            // The put-off deletes happen before the lock is given back, on every way out of the
            // step.
            core->FinishStep();
            core->Unlock();
        }
    } scope(this);

    DWORD now = GetTime();
    // The size is read anew each round and the index survives a reallocation, so a module loaded
    // during the walk still runs in this step.
    for (size_t i = 0; i < m_modules.size(); ++i) {
        if (BaseModule* m = m_modules[i]) StepModule(m, now);
    }

    // The core's own records, also those posted while this walk runs.
    size_t w = 0;
    for (size_t r = 0; r < m_posted.size(); ++r) {
        // A copy, because the handler may post and make m_posted reallocate.
        MsgRecord rec = m_posted[r];
        if (rec.target == 0) {
            try {
                HandleCoreMessage(rec.message, rec.param1);
            } catch (...) {
                WriteDailyLog("GameCore::RunStep---->core message %u failed", rec.message);
            }
            continue;
        }
        if (w != r) m_posted[w] = rec;
        ++w;
    }
    m_posted.resize(w);
    // Comes after the core's records, so that a record for a module just loaded by one of them is
    // kept.
    DropUnaddressed();
}
