// The message queue control: one record at a time, in order, each with its
// own copy of the data, however many wait.
#include "engine/controls/MessageQueueControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/tests/ControlsTestSupport.h"

using namespace ctltest;

namespace {

struct QueueTest : ::testing::Test {
    QueueTest() {
        queue = e.Add(new MessageQueueControl());
        receiver = e.Listener();
        receiver->freeParam1 = true;
    }
    Engine e;
    MessageQueueControl* queue = nullptr;
    RecObject* receiver = nullptr;
};

TEST_F(QueueTest, RecordsArriveOneAtATimeInOrderAfterEachDispatch) {
    const std::string a = "first", b = "second";
    EXPECT_EQ(queue->Push(receiver->GetId(), 11, a.data(), a.size()), 1u);
    EXPECT_EQ(queue->Push(receiver->GetId(), 12, b.data(), b.size()), 1u);
    EXPECT_EQ(queue->Push(receiver->GetId(), 13, nullptr, 0), 1u);
    EXPECT_TRUE(receiver->received.empty());  // posted: the next step
    e.Step();
    EXPECT_EQ(receiver->Messages(), std::vector<DWORD>{11});
    e.Steps(3, 11);
    EXPECT_EQ(receiver->Messages(), std::vector<DWORD>{11});
    EXPECT_EQ(queue->Dispatch(), 1u);
    e.Step();
    EXPECT_EQ(queue->Dispatch(), 1u);
    e.Step();
    EXPECT_EQ(receiver->Messages(), (std::vector<DWORD>{11, 12, 13}));
    EXPECT_EQ(receiver->blocks, (std::vector<std::string>{"first", "second"}));
    // Length 0: no copy, parameter 2 is 0.
    EXPECT_EQ(receiver->received[2].param1, 0u);
    EXPECT_EQ(receiver->received[2].param2, 0u);
    EXPECT_EQ(queue->Dispatch(), 0u);  // the last one done: idle
    EXPECT_EQ(queue->IsBusy(), 0u);
}

TEST_F(QueueTest, DispatchOnAnIdleQueueAndSetBusy) {
    EXPECT_EQ(queue->Dispatch(), 0u);
    queue->SetBusy();
    queue->Push(receiver->GetId(), 21, "x", 1);
    e.Step();
    EXPECT_TRUE(receiver->received.empty());
    EXPECT_EQ(queue->GetQueuedCount(), 1u);
    EXPECT_EQ(queue->Dispatch(), 1u);
    e.Step();
    EXPECT_EQ(receiver->Messages(), std::vector<DWORD>{21});
    // A record no one could receive is not kept.
    queue->Dispatch();
    EXPECT_EQ(queue->Push(0, 22, "y", 1), 0u);
    EXPECT_EQ(queue->Push(receiver->GetId(), 0, "y", 1), 0u);
    EXPECT_EQ(queue->GetQueuedCount(), 0u);
}

TEST_F(QueueTest, AThousandWaitingRecordsComeOutInOrderAndLeftoversAreFreed) {
    std::vector<std::string> pushed;
    for (int i = 0; i < 1000; ++i) {
        pushed.push_back(std::to_string(i));
        queue->Push(receiver->GetId(), 30, pushed.back().data(), pushed.back().size());
    }
    EXPECT_EQ(queue->GetQueuedCount(), 999u);
    for (int i = 0; i < 1000; ++i) {
        e.Step();
        queue->Dispatch();
    }
    EXPECT_EQ(receiver->blocks, pushed);
    // Waiting copies go with the control (the leak check sees them).
    for (int i = 0; i < 5; ++i) queue->Push(receiver->GetId(), 31, "zz", 2);
    e.root->DestroyObject(queue, FALSE);
    e.Step();
    EXPECT_EQ(receiver->blocks.size(), 1001u);
}

}  // namespace
