// MessageQueueControl: hands engine messages to their receivers one at a
// time. A message pushed while another is being handled waits, first in
// first out, until the receiver calls Dispatch. Each message carries a
// private copy of a byte block (a malloc'ed block in parameter 1, its length
// in parameter 2), which the receiver frees. It has no picture.
#pragma once

#include <cstddef>
#include <deque>

#include "engine/controls/Control.h"

class MessageQueueControl : public Control {
public:
    MessageQueueControl();
    // Frees the copies of the records still waiting.
    ~MessageQueueControl() override;

    // Posts at once when idle, else queues. A record without a target or a
    // message cannot be delivered and is dropped (its copy is not made).
    // Answers busy.
    virtual DWORD Push(DWORD target, DWORD message, const void* pData, size_t nLength);
    // The receiver is done: the next record, if any, is posted (1); else 0.
    virtual DWORD Dispatch();
    // Following pushes wait for a Dispatch.
    virtual void SetBusy() { m_dwBusy = 1; }

    DWORD IsBusy() const { return m_dwBusy; }
    size_t GetQueuedCount() const { return m_queue.size(); }

private:
    std::deque<MsgRecord> m_queue;
    DWORD m_dwBusy;
};
