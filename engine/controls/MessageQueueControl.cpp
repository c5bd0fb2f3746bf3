/*
 * One busy flag decides the path: Push posts and raises it, or queues behind it, and Dispatch
 * leaves it raised while it has a record to post. A receiver that never calls Dispatch holds up
 * the whole queue.
 */
#include "engine/controls/MessageQueueControl.h"

#include <cstdlib>
#include <cstring>

MessageQueueControl::MessageQueueControl() : m_dwBusy(0) {}

MessageQueueControl::~MessageQueueControl() {
    for (const MsgRecord& rec : m_queue) std::free(reinterpret_cast<void*>(rec.param1));
}

DWORD MessageQueueControl::Push(DWORD target, DWORD message, const void* pData, size_t nLength) {
    if (target == 0 || message == 0) return m_dwBusy;
    void* copy = nullptr;
    if (nLength != 0 && pData) {
        copy = std::malloc(nLength);
        // The answer is the flag as it stood, so it does not tell that the record was dropped.
        if (!copy) return m_dwBusy;
        std::memcpy(copy, pData, nLength);
    }
    const MsgRecord rec{target, message, reinterpret_cast<uintptr_t>(copy), copy ? nLength : 0};
    if (m_dwBusy) {
        m_queue.push_back(rec);
    } else {
        m_dwBusy = 1;
        PostEvent(&rec);
    }
    return m_dwBusy;
}

DWORD MessageQueueControl::Dispatch() {
    m_dwBusy = 0;
    if (m_queue.empty()) return m_dwBusy;
    m_dwBusy = 1;
    const MsgRecord rec = m_queue.front();
    m_queue.pop_front();
    PostEvent(&rec);
    return 1;
}
