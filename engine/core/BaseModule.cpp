/*
 * Runs a module at its interval and carries its messages from the shared posted list to its
 * handler. PumpQueue moves records into the module's own queue, DrainQueue hands them to
 * HandleMessage, and Tick calls Process. Waiting records lie between m_nRead and m_nWrite. Until
 * AttachCore has given it a core, lookups answer null and sends answer 0.
 */
#include "engine/core/BaseModule.h"

#include <cstring>

#include "engine/core/GameCore.h"

BaseModule::BaseModule()
    : m_nRefCount(0),
      m_dwInterval(10),
      m_dwLastRun(0),
      m_dwFlags(0),
      m_queue(16),
      m_nRead(0),
      m_nWrite(0),
      m_pCore(nullptr) {}

BaseModule::~BaseModule() = default;

int BaseModule::Tick(DWORD now) {
    if (!IsEnabled()) return 0;
    // Unsigned subtraction survives a wrap of the clock: last run 0xFFFFFFFB and now 5 give 10,
    // still a wait at interval 10.
    if (static_cast<DWORD>(now - m_dwLastRun) <= m_dwInterval) return 1;
    m_dwLastRun = now;
    Process();
    return 1;
}

void BaseModule::AttachCore(GameCore* pCore) {
    m_pCore = pCore;
    ++m_nRefCount;
}

BaseModule* BaseModule::GetModule(DWORD id) {
    return m_pCore ? m_pCore->GetModule(id) : nullptr;
}

int BaseModule::SendMessage(DWORD target, DWORD code, uintptr_t p1, uintptr_t p2) {
    return m_pCore ? m_pCore->SendMessage(target, code, p1, p2) : 0;
}

int BaseModule::PostMessage(DWORD target, DWORD code, uintptr_t p1, uintptr_t p2) {
    return m_pCore ? m_pCore->PostMessage(target, code, p1, p2) : 0;
}

void BaseModule::AppendToQueue(const MsgRecord& rec) {
    if (m_nRead > 0) {
        // A drain cut short by a fault leaves records behind: move them to the front.
        DWORD n = m_nWrite - m_nRead;
        std::memmove(m_queue.data(), m_queue.data() + m_nRead, n * sizeof(MsgRecord));
        m_nRead = 0;
        m_nWrite = n;
    }
    // At most capacity - 1 records are held: the append that would fill it doubles first.
    if (m_nWrite >= m_queue.size() - 1) m_queue.resize(m_queue.size() * 2);
    m_queue[m_nWrite++] = rec;
}

int BaseModule::PumpQueue(std::vector<MsgRecord>& posted) {
    DWORD id = static_cast<DWORD>(GetModuleId());
    if (GetQueueCount() > GetQueueLimit()) {
        SendMessage(MID_ERROR, MM_REPORT_QUEUE_OVERFLOW, id, 0);
        m_nRead = m_nWrite = 0;  // dropped; their parameters are not freed
    }
    int moved = 0;
    // Records for other modules are closed up in place behind w, so both they and the moved ones
    // keep their order.
    size_t w = 0;
    for (size_t r = 0; r < posted.size(); ++r) {
        if (posted[r].target == id) {
            AppendToQueue(posted[r]);
            ++moved;
        } else {
            if (w != r) posted[w] = posted[r];
            ++w;
        }
    }
    posted.resize(w);
    return moved;
}

void BaseModule::DrainQueue() {
    while (m_nRead < m_nWrite) {
        // Copied out, with m_nRead already advanced, because the handler may append and so shift
        // or reallocate the storage.
        MsgRecord rec = m_queue[m_nRead++];
        HandleMessage(rec.message, rec.param1, rec.param2);
    }
    m_nRead = m_nWrite = 0;
}
