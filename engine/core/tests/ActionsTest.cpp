/*
 * Posts action records and group commands to the object module and checks, step by step, which
 * updates run. Each record carries a Params block naming its action and pointing at a Script, and
 * CountingUpdate appends to that Script's log. Posted messages take effect only when the core is
 * stepped, so a test queues its commands, steps, and compares the log of that step. Elapsed times
 * are multiples of 11 because one step is 11 ms.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/tests/EngineTestSupport.h"
#include "engine/core/tests/ObjectTestSupport.h"

using namespace enginetest;

namespace {

// Each action counts its updates and finishes after a set number of them;
// every update is logged as "<name>@<elapsed>".
struct Script {
    std::vector<std::string> log;
};

// Copied byte by byte into a record's params, so it must stay trivially copyable: plain pointers
// and ints, no std::string. The Script and the name are only pointed to and have to outlive the
// action.
struct Params {
    Script* script;
    const char* name;
    int updatesToFinish;
    int updates;
};
static_assert(sizeof(Params) <= 64);

// The count lives in the record's own copy of Params, so actions never share it. With
// updatesToFinish 2 the first call returns 0 and the second returns 1, which ends the action.
int CountingUpdate(BaseObject*, void* p, GameCore*, DWORD elapsed) {
    Params* params = static_cast<Params*>(p);
    params->script->log.push_back(std::string(params->name) + "@" + std::to_string(elapsed));
    return ++params->updates >= params->updatesToFinish ? 1 : 0;
}

class ActionsTest : public ::testing::Test, public ObjectFixture {
protected:
    // Builds a record without queueing it; the caller passes it to Add. The defaults mean no
    // object, an update on every step and no finishing message.
    ActionRecord* Action(const char* name, int updates, BaseObject* target = nullptr, DWORD interval = 0,
                         DWORD messageTarget = 0, DWORD message = 0) {
        ActionRecord* rec = om->NewActionRecord();
        rec->target = target;
        rec->interval = interval;
        rec->update = CountingUpdate;
        Params params{&script, name, updates, 0};
        static_assert(sizeof(params) <= sizeof(rec->params));
        std::memcpy(rec->params, &params, sizeof(params));
        rec->message = MsgRecord{messageTarget, message, 0, 0};
        return rec;
    }
    // Only queues the command; its effect shows at the next Step. The pointer travels as the first
    // message parameter, which is why ids are cast to void* by some callers.
    void Post(DWORD code, void* p = nullptr) {
        core->PostMessage(MID_OBJECT, code, reinterpret_cast<uintptr_t>(p), 0);
    }
    void Add(ActionRecord* rec) { Post(MM_OBJ_ADD_ACTION, rec); }
    // Clears the log first, so the result holds this one step's updates and an empty Log means
    // that nothing ran.
    std::vector<std::string> StepLog() {
        script.log.clear();
        Step();
        return script.log;
    }
    Script script;
};

using Log = std::vector<std::string>;

// Elapsed time counts from the action's own first update. With interval 30 the steps come at 0,
// 11, 22 and 33, so the second update waits for 33, the first step at or past 30.
TEST_F(ActionsTest, IntervalsBetweenUpdates) {
    struct Case {
        const char* name;
        uint64_t firstUpdateAt;  // core clock of the first update; each step is 11 ms
        DWORD interval;
        int updates;  // to finish
        std::vector<Log> steps;
    } cases[] = {
        {"interval 0 runs every step from elapsed 0", 11, 0, 3, {{"a@0"}, {"a@11"}, {"a@22"}, {}}},
        {"the interval spaces the updates (33 >= 0 + 30)", 11, 30, 2, {{"a@0"}, {}, {}, {"a@33"}, {}}},
        // The next update is due at 2^32 - 2 and the step after it comes at 1.
        {"the tick count wraps between two updates", 4294967264u, 30, 2, {{"a@0"}, {}, {}, {"a@33"}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixture of its own gives each case a fresh clock and an empty action list.
        ObjectFixture f;
        // Step adds the last 11 ms itself, so the clock stops one step short: it moves by 0 for
        // the first two cases and by 4294967253 for the wrap.
        f.clock->AdvanceMs(c.firstUpdateAt - 11);
        ActionRecord* rec = f.om->NewActionRecord();
        rec->interval = c.interval;
        rec->update = CountingUpdate;
        Script log;
        Params params{&log, "a", c.updates, 0};
        std::memcpy(rec->params, &params, sizeof(params));
        f.core->PostMessage(MID_OBJECT, MM_OBJ_ADD_ACTION, reinterpret_cast<uintptr_t>(rec), 0);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            log.log.clear();
            f.Step();
            EXPECT_EQ(log.log, c.steps[i]) << "step " << i;
            // Each case needs at least two updates, so the action must still be listed after the
            // first step.
            if (i == 0) {
                EXPECT_EQ(f.om->GetActionCount(), 1);
            }
        }
        EXPECT_EQ(f.om->GetActionCount(), 0);
    }
}

TEST_F(ActionsTest, FinishedActionDeliversItsMessageAndHandsItBack) {
    TestObject* obj = Make(0, 0, 1, 1);
    TestObject* listener = Make(0, 0, 1, 1);
    Add(Action("a", 1, obj, 0, listener->GetId(), 80000106));
    Add(Action("silent", 1, obj));  // message id 0: nothing delivered, no hand-back
    Step();
    // Both actions finish in the same step, so a single entry here and in done shows that the
    // silent one added neither.
    ASSERT_EQ(listener->received.size(), 1u);
    EXPECT_EQ(listener->received[0].message, 80000106u);
    ASSERT_EQ(obj->done.size(), 1u);  // the hand-back goes to the action's own object
    EXPECT_EQ(obj->done[0].message, 80000106u);
}

struct GroupCase {
    const char* what;
    // The script: B begin, N next, E end, lower-case letters add an action
    // finishing after as many updates as the digit after it says.
    const char* script;
    std::vector<Log> steps;
};

class GroupScenarios : public ActionsTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupScenarios, Run) {
    const GroupCase& c = GetParam();
    static const char* const names[] = {"a", "b", "c", "d", "e", "f"};
    // Commands are queued in script order and nothing runs until the first StepLog below, so the
    // whole group structure exists before any update.
    for (const char* p = c.script; *p; ++p) {
        if (*p == 'B') {
            Post(MM_OBJ_BEGIN_GROUP, om->NewActionGroup());
        } else if (*p == 'N') {
            Post(MM_OBJ_NEXT_GROUP, om->NewActionGroup());
        } else if (*p == 'E') {
            Post(MM_OBJ_END_GROUP);
        } else if (*p >= 'a' && *p <= 'f') {
            int n = p[1] - '0';
            // Moves onto the digit, and the loop's own increment then passes it; the letter is
            // therefore read back from p - 1.
            ++p;
            Add(Action(names[*(p - 1) - 'a'], n));
        }
    }
    for (size_t i = 0; i < c.steps.size(); ++i) EXPECT_EQ(StepLog(), c.steps[i]) << "step " << i;
    EXPECT_EQ(om->GetActionCount(), 0);
    EXPECT_EQ(om->GetCurrentGroup(), nullptr);
}

// In "Ba1b2Nc1E" a ends on step 0 and b on step 1, so c starts on step 2, with elapsed 0 because
// its time starts at its own first update. In "Ba2NBb1Ec1E" the inner group belongs to the second
// link, so b waits for a just as c does. The empty last step shows that nothing runs on.
INSTANTIATE_TEST_SUITE_P(
    Groups, GroupScenarios,
    ::testing::Values(
        GroupCase{"next waits for the whole group", "Ba1b2Nc1E", {{"a@0", "b@0"}, {"b@11"}, {"c@0"}, {}}},
        GroupCase{"empty first group is replaced", "BNa1E", {{"a@0"}, {}}},
        GroupCase{"three links of a chain", "Ba1Nb1Nc1E", {{"a@0"}, {"b@0"}, {"c@0"}, {}}},
        GroupCase{
            "nested group inside a waiting one", "Ba2NBb1Ec1E", {{"a@0"}, {"a@11"}, {"b@0", "c@0"}, {}}},
        GroupCase{"outer chain waits for an inner chain", "BBa1Nb1ENc1E", {{"a@0"}, {"b@0"}, {"c@0"}, {}}},
        GroupCase{"empty group ended alone", "BEa1", {{"a@0"}, {}}},
        GroupCase{"group closed before its actions finish", "Ba1Eb1", {{"a@0", "b@0"}, {}}}),
    [](const ::testing::TestParamInfo<GroupCase>& caseInfo) {
        return "case" + std::to_string(caseInfo.index);
    });

TEST_F(ActionsTest, StopGroupStopsItsSuccessorsWithoutMessages) {
    TestObject* listener = Make(0, 0, 1, 1);
    ActionGroup* first = om->NewActionGroup();
    Post(MM_OBJ_BEGIN_GROUP, first);
    Add(Action("a", 5, nullptr, 0, listener->GetId(), 1));
    Post(MM_OBJ_NEXT_GROUP, om->NewActionGroup());
    Add(Action("b", 1, nullptr, 0, listener->GetId(), 2));
    Post(MM_OBJ_END_GROUP);
    EXPECT_EQ(StepLog(), Log{"a@0"});
    // Action a needs five updates and has had one, so the group is still running and b has not
    // started. Stopping the first group must drop both.
    Post(MM_OBJ_STOP_GROUP, first);
    EXPECT_EQ(StepLog(), Log{});
    EXPECT_EQ(StepLog(), Log{});
    EXPECT_TRUE(listener->received.empty());
    EXPECT_EQ(om->GetActionCount(), 0);
}

TEST_F(ActionsTest, StopActionByIdAndByObject) {
    TestObject* obj = Make(0, 0, 1, 1);
    ActionRecord* a = Action("a", 9, obj);
    ActionRecord* b = Action("b", 9, obj);
    ActionRecord* timer = Action("timer", 9);  // no target: a delayed event
    ActionRecord* keep = Action("keep", 9);
    uint64_t aId = a->id;
    for (ActionRecord* r : {a, b, timer, keep}) Add(r);
    EXPECT_EQ(StepLog(), (Log{"a@0", "b@0", "timer@0", "keep@0"}));
    // The message carries the action's id, not the record's address.
    Post(MM_OBJ_STOP_ACTION, reinterpret_cast<void*>(static_cast<uintptr_t>(aId)));
    EXPECT_EQ(StepLog(), (Log{"b@11", "timer@11", "keep@11"}));
    Post(MM_OBJ_STOP_ACTIONS_OF, reinterpret_cast<void*>(static_cast<uintptr_t>(obj->GetId())));
    EXPECT_EQ(StepLog(), (Log{"timer@22", "keep@22"}));  // records without a target are passed over
    // Object id 0 must not count as a match for records that have no target.
    Post(MM_OBJ_STOP_ACTIONS_OF, reinterpret_cast<void*>(uintptr_t{0}));
    EXPECT_EQ(StepLog(), (Log{"timer@33", "keep@33"}));
    EXPECT_EQ(om->GetActionCount(), 2);
}

TEST_F(ActionsTest, DestroyedObjectEndsItsActionsWithoutTouchingIt) {
    // The action carries a message, so its end would hand the record to the
    // object's OnMessageDone: the object is gone by then and must not be reached.
    TestObject* listener = Make(0, 0, 1, 1);
    TestObject* obj = Make(0, 0, 1, 1);
    ActionRecord* rec = Action("a", 50, obj, 0, listener->GetId(), 3);
    Add(rec);
    Step();
    EXPECT_EQ(om->GetActionCount(), 1);
    om->DestroyObject(obj->GetId());
    EXPECT_EQ(om->GetActionCount(), 0);  // stopped at once
    EXPECT_EQ(StepLog(), Log{});         // ended without an update and without its message
    EXPECT_TRUE(listener->received.empty());
}

TEST_F(ActionsTest, ObjectDestroyedByItsOwnFinishingMessage) {
    // The finishing message destroys the action's object; the hand-back that
    // follows finds it gone.
    struct SelfDestroying : public TestObject {
        DWORD OnMessage(MsgRecord* rec) override {
            // DestroyObject deletes the object while its own handler is running, so nothing after
            // this call may touch a member.
            if (rec->message == 4) GetObjectModule()->DestroyObject(GetId());
            return 1;
        }
    };
    SelfDestroying* obj = new SelfDestroying();
    om->AddObject(obj, nullptr);
    Add(Action("a", 1, obj, 0, obj->GetId(), 4));
    Step();
    EXPECT_EQ(om->GetObjectCount(), 0);
}

TEST_F(ActionsTest, GroupCommandsWithoutAGroupAreReported) {
    clock->SetLocalTime(2024, 3, 5, 12, 0, 0);
    // The log is named after the date set on the clock. A file left by an earlier run would spoil
    // the line count below.
    RemoveDiskFile("Game20240305.log");
    Post(MM_OBJ_NEXT_GROUP, om->NewActionGroup());
    Post(MM_OBJ_END_GROUP);
    Step();
    EXPECT_EQ(om->GetCurrentGroup(), nullptr);
    Step();  // the reports reach MID_ERROR, which no module has: logged and dropped
    EXPECT_EQ(core->GetPostedCount(), 0);
    std::vector<std::string> lines = SplitLines(ReadDiskFile("Game20240305.log"));
    // One line for each of the two refused commands.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("no module 1010 for code 1002"), std::string::npos);
}

TEST_F(ActionsTest, ActionsBeforeInitializeAreRefused) {
    // This module was never initialized, so it hands out null instead of records and groups.
    ObjectModule fresh;
    EXPECT_EQ(fresh.NewActionRecord(), nullptr);
    EXPECT_EQ(fresh.NewActionGroup(), nullptr);
    ActionRecord* a = om->NewActionRecord();
    ActionRecord* b = om->NewActionRecord();
    EXPECT_EQ(b->id, a->id + 1);
    ActionGroup* g = om->NewActionGroup();
    EXPECT_EQ(g->id, b->id + 1);  // one counter for both
    Add(a);
    Add(b);  // no update function: finished at once
    Step();
    EXPECT_EQ(om->GetActionCount(), 0);
}

}  // namespace
