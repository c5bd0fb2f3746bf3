// The fourteen kinds of timed action against their update rules on the fake
// clock, the groups and stops, and objects destroyed under running actions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/MusicModule.h"
#include "engine/core/ObjectModule.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/tests/ObjectsTestSupport.h"

using namespace objtest;

namespace {

// A number per row keeps an action still running from an earlier row from being counted as the end
// of a later one.
constexpr DWORD kEnd = 7000;  // end messages carry kEnd + a row number

// gtest builds a new fixture for each test, so each has its own engine, whose root object receives
// the end messages counted here.
class ActionsTest : public ::testing::Test {
protected:
    MsgRecord End(DWORD n = 0) { return MsgRecord{e.root->GetId(), kEnd + n, 0, 0}; }
    // Counts from the start of the test, because nothing clears the list. A 1 at a later step
    // therefore also says that the message came just once.
    int Ends(DWORD n = 0) {
        int c = 0;
        for (const MsgRecord& r : e.root->received) c += r.message == kEnd + n;
        return c;
    }
    Engine e;
};

// ---------------------------------------------------------------- values that step

struct ValueRow {
    const char* name;
    std::function<void(BaseObject*)> setup;
    std::function<uint64_t(GameObject*, BaseObject*, const MsgRecord*)> start;
    std::function<double(BaseObject*)> read;
    std::vector<double> values;  // after each step
    int endStep;                 // the step that delivers the end message; 0: none
};

double Opacity(BaseObject* o) {
    return o->GetOpacity();
}
double Angle(BaseObject* o) {
    return o->GetAngle();
}

// Adding 0.1 ten times in doubles gives slightly less than 1, so step 10 lands just short, step 11
// is cut to 1 and step 12 finds the target reached and ends. With -0.25, exact in binary, step 4
// reaches 0 and step 5 ends. RotateTo ends on arrival instead: from 20 another 10 degrees would
// leave 5, less than a step, so step 3 goes straight to 35 and ends.
TEST_F(ActionsTest, OpacityAndAngleStepByTheirRules) {
    const ValueRow rows[] = {
        {"FadeTo 0 to 1 by 0.1: ten steps, one clamped to 1, then the step that ends",
         [](BaseObject* o) { o->SetOpacity(0.0); },
         [](GameObject* g, BaseObject* o, const MsgRecord* m) { return g->FadeTo(o, 0.1, 1.0, 0, m); },
         Opacity,
         {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.0, 1.0},
         12},
        {"FadeTo down to 0",
         [](BaseObject* o) { o->SetOpacity(1.0); },
         [](GameObject* g, BaseObject* o, const MsgRecord* m) { return g->FadeTo(o, -0.25, 0.0, 10, m); },
         Opacity,
         {0.75, 0.5, 0.25, 0.0, 0.0},
         5},
        {"PulseOpacity counts arrivals at the upper bound and turns at the lower",
         [](BaseObject* o) { o->SetOpacity(0.25); },
         [](GameObject* g, BaseObject* o, const MsgRecord* m) {
             // Step 3 reaches 1.0, and step 4 holds it there while the arrival is counted and the
             // direction turns. The lower bound costs no such step: 0.25 at step 7 is followed by
             // 0.5. Step 11 counts the second arrival and ends.
             return g->PulseOpacity(o, 0.25, 2, 0, 1.0, 0.25, m);
         },
         Opacity,
         {0.5, 0.75, 1.0, 1.0, 0.75, 0.5, 0.25, 0.5, 0.75, 1.0, 1.0},
         11},
        {"PulseOpacity with count 0 ends after its first step",
         [](BaseObject* o) { o->SetOpacity(0.5); },
         [](GameObject* g, BaseObject* o, const MsgRecord* m) {
             // The opacity is changed before the count ends the action, hence 0.6 and not 0.5.
             return g->PulseOpacity(o, 0.1, 0, 0, 1.0, 0.0, m);
         },
         Opacity,
         {0.6},
         1},
        {"PulseOpacity with a negative count never ends",
         [](BaseObject* o) { o->SetOpacity(0.5); },
         [](GameObject* g, BaseObject* o, const MsgRecord* m) {
             return g->PulseOpacity(o, 0.5, -1, 0, 1.0, 0.0, m);
         },
         Opacity,
         {1.0, 1.0, 0.5, 0.0, 0.5, 1.0, 1.0, 0.5},
         0},
        {"RotateTo snaps to the target within one step",
         [](BaseObject* o) { o->SetAngle(0.0); },
         [](GameObject* g, BaseObject* o, const MsgRecord* m) { return g->RotateTo(o, 10.0, 35.0, 0, m); },
         Angle,
         {10.0, 20.0, 35.0, 35.0},
         3},
        {"RotateTo by less than a degree never ends",
         [](BaseObject* o) { o->SetAngle(0.0); },
         [](GameObject* g, BaseObject* o, const MsgRecord* m) { return g->RotateTo(o, 0.5, 1.0, 0, m); },
         Angle,
         {0.5, 1.0, 1.5, 2.0, 2.5},
         0},
    };
    // The rows share one engine, so actions that never end go on being stepped while later rows
    // run.
    DWORD n = 0;
    for (const ValueRow& row : rows) {
        SCOPED_TRACE(row.name);
        ++n;
        RecObject* obj = e.Make(100, 100, 10, 10);
        row.setup(obj);
        const MsgRecord end = End(n);
        ASSERT_NE(row.start(e.root, obj, &end), 0u);
        for (size_t s = 0; s < row.values.size(); ++s) {
            e.Step(30);
            EXPECT_NEAR(row.read(obj), row.values[s], 1e-9) << "step " << s + 1;
            // Steps after endStep still expect 1, which would expose a second end message, as at
            // RotateTo's fourth step.
            const int wantEnds = row.endStep != 0 && static_cast<int>(s) + 1 >= row.endStep ? 1 : 0;
            EXPECT_EQ(Ends(n), wantEnds) << "step " << s + 1;
        }
    }
}

TEST_F(ActionsTest, StartingOperationsRefuseBadArguments) {
    RecObject* obj = e.Make(100, 100, 10, 10);
    // Between the two targets of the refused fades: steps of -0.1 can't reach 0.8, nor steps of
    // 0.1 reach 0.2.
    obj->SetOpacity(0.5);
    const MsgRecord rec{obj->GetId(), 1, 0, 0};
    const MsgRecord nowhere{999999, 1, 0, 0};
    // One byte over the limit; CallLaterCallsWithACopyOfTheData passes the full length and is
    // accepted.
    char data[kCallLaterDataMax + 1] = {};
    struct Row {
        const char* name;
        std::function<uint64_t()> start;
    } rows[] = {
        {"FadeTo with step 0", [&] { return e.root->FadeTo(obj, 0.0, 1.0, 0, nullptr); }},
        {"FadeTo down to a higher opacity", [&] { return e.root->FadeTo(obj, -0.1, 0.8, 0, nullptr); }},
        {"FadeTo up to a lower opacity", [&] { return e.root->FadeTo(obj, 0.1, 0.2, 0, nullptr); }},
        {"FadeTo without an object", [&] { return e.root->FadeTo(nullptr, 0.1, 1.0, 0, nullptr); }},
        {"PulseOpacity without an object",
         [&] { return e.root->PulseOpacity(nullptr, 0.1, 1, 0, 1.0, 0.0, nullptr); }},
        {"RotateTo without an object", [&] { return e.root->RotateTo(nullptr, 1.0, 10.0, 0, nullptr); }},
        {"PlayFrames without an object", [&] { return e.root->PlayFrames(nullptr, 0, 1, 0, 0, nullptr); }},
        {"FlipTo without an object", [&] { return e.root->FlipTo(nullptr, 10, 180, nullptr, 0, nullptr); }},
        {"RepeatEvent without a record", [&] { return e.root->RepeatEvent(100, 1, nullptr); }},
        {"RepeatEvent with interval 0", [&] { return e.root->RepeatEvent(0, 1, &rec); }},
        {"RepeatEvent to no object", [&] { return e.root->RepeatEvent(100, 1, &nowhere); }},
        {"PlaySoundLater with a 32-byte name",
         [&] { return e.root->PlaySoundLater("abcdefghijklmnopqrstuvwxyz012345", 1, nullptr); }},
        {"CallLater with 61 bytes", [&] { return e.root->CallLater([](void*) {}, data, sizeof(data)); }},
        {"CallLater without a function", [&] { return e.root->CallLater(nullptr, data, 4); }},
    };
    for (const Row& row : rows) EXPECT_EQ(row.start(), 0u) << row.name;
    // Actions reach the object module only after the call that starts them, so a count of 0 means
    // little until a step has run.
    e.core->RunStep();
    EXPECT_EQ(e.om->GetActionCount(), 0);
}

TEST_F(ActionsTest, WithoutAnObjectModuleNothingIsScheduled) {
    RecObject loose;  // never registered: no core
    // The target is a registered object, so the refusal comes from the caller having no core.
    RecObject* obj = e.Make(100, 100, 10, 10);
    EXPECT_EQ(loose.FadeTo(obj, 0.1, 1.0, 0, nullptr), 0u);
    EXPECT_EQ(loose.AddDelayedEvent(0, nullptr), 0u);
    EXPECT_EQ(loose.BeginActionGroup(), nullptr);
}

// ---------------------------------------------------------------- moves and sizes

struct Pos {
    double x, y;
};

// Acceleration is added before the move and the sum is then capped: with 10, 10 and 25 the first
// step is 20 (100 to 80), the second would be 30 and becomes 25 (80 to 55). A cap of 0 doesn't
// hold the other rows still. Speed counts along the line, so 25 towards (30, 40) gives 15 and 20.
// The step that would pass the target lands on it and ends, whereas a fade needs one more step to
// end.
TEST_F(ActionsTest, MoveToAcceleratesUpToTheCapAndLandsExactly) {
    struct Row {
        const char* name;
        Pos from;
        int tx, ty;
        double speed, accel, cap;
        std::vector<Pos> path;
        int endStep;
    } rows[] = {
        {"horizontal, the last stretch shorter than a step",
         {0, 0},
         100,
         0,
         30,
         0,
         0,
         {{30, 0}, {60, 0}, {90, 0}, {100, 0}},
         4},
        {"vertical upwards, speed growing to its cap",
         {50, 100},
         50,
         0,
         10,
         10,
         25,
         {{50, 80}, {50, 55}, {50, 30}, {50, 5}, {50, 0}},
         5},
        {"diagonal along the line to the target", {0, 0}, 30, 40, 25, 0, 0, {{15, 20}, {30, 40}}, 2},
        {"speeds are truncated and made non-negative",
         {0, 0},
         0,
         20,
         -7.9,
         0,
         0,
         {{0, 7}, {0, 14}, {0, 20}},
         3},
        {"speed 0 without acceleration never moves", {5, 5}, 50, 5, 0, 0, 0, {{5, 5}, {5, 5}, {5, 5}}, 0},
    };
    DWORD n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++n;
        RecObject* obj = e.Make(row.from.x, row.from.y, 4, 4);
        const MsgRecord end = End(n);
        ASSERT_NE(e.root->MoveTo(obj, row.tx, row.ty, row.speed, row.accel, row.cap, &end), 0u);
        for (size_t s = 0; s < row.path.size(); ++s) {
            e.Step(30);
            EXPECT_DOUBLE_EQ(obj->GetX(), row.path[s].x) << "step " << s + 1;
            EXPECT_DOUBLE_EQ(obj->GetY(), row.path[s].y) << "step " << s + 1;
            EXPECT_EQ(Ends(n), row.endStep && static_cast<int>(s) + 1 >= row.endStep ? 1 : 0);
        }
    }
}

TEST_F(ActionsTest, ResizeToStepsTowardsTheTargetAndPutsTheSizeBackOnTrack) {
    RecObject* obj = e.Make(100, 100, 10, 10);
    const MsgRecord end = End();
    // Start size 100 x 50, target 40 x 80, then 25 per step for the width and 20 for the height.
    // The object is 10 x 10, so the action has to set the start size itself.
    ASSERT_NE(e.root->ResizeTo(obj, 100, 50, 40, 80, 25, 20, &end), 0u);
    std::vector<std::pair<double, double>> got;
    auto step = [&] {
        e.Step(30);
        got.push_back({obj->GetWidth(), obj->GetHeight()});
    };
    step();                 // not the start size: put on the track first
    step();                 // 75 x 70
    // A size other than the one the action last set costs it a step to restore, so the track is
    // delayed but not changed.
    obj->Resize(300, 300);  // someone else resizes it
    step();                 // back to 75 x 70
    step();                 // 50 x 80 (the height stops at its target)
    step();                 // 40 x 80: the width stops at its target
    // Each side is clamped by itself: 70 + 20 would be 90 and stops at 80, 50 - 25 would be 25 and
    // stops at 40.
    const std::vector<std::pair<double, double>> want = {{100, 50}, {75, 70}, {75, 70}, {50, 80}, {40, 80}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(Ends(), 1);
}

// ---------------------------------------------------------------- pictures

TEST_F(ActionsTest, FlipToNarrowsSwapsThePictureAtNinetyDegreesAndWidensAgain) {
    // The pictures differ in both sizes to show what the swap changes: the height goes from 20 to
    // 24 with the picture, while the width returns to the card's 40 and not to the new picture's
    // 30.
    PictureData* front = NewPicture(40, 20);
    PictureData* back = NewPicture(30, 24);
    TestPicture* card = e.Make(200, 200, 40, 20, new TestPicture(front));
    const ImageInfo other = InfoOf(back);
    const MsgRecord end = End();
    ASSERT_NE(e.root->FlipTo(card, 30, 180, &other, 10, &end), 0u);
    // The width is 40 times the cosine of the angle, without its sign: about 34.64 at 30 and 150
    // degrees, 20 at 60 and 120. The first step shows angle 0, so 180 degrees by 30 take seven
    // steps.
    const double c30 = 40 * std::cos(30 * 3.1415927 / 180), c60 = 40 * std::cos(60 * 3.1415927 / 180);
    struct Want {
        double w, h;
        PictureData* shown;
    } want[] = {{40, 20, front}, {c30, 20, front}, {c60, 20, front}, {0, 24, back},
                {c60, 24, back}, {c30, 24, back},  {40, 24, back}};
    for (size_t s = 0; s < std::size(want); ++s) {
        e.Step(30);
        // A cosine at 90 degrees worked out with a rounded pi need not be exactly 0, hence the
        // tolerance. The heights are whole picture heights and must match exactly.
        EXPECT_NEAR(card->GetWidth(), want[s].w, 1e-4) << "step " << s + 1;
        EXPECT_EQ(card->GetHeight(), want[s].h) << "step " << s + 1;
        EXPECT_EQ(card->Frame().GetPictureData(), want[s].shown) << "step " << s + 1;
        EXPECT_EQ(Ends(), s + 1 == std::size(want) ? 1 : 0) << "step " << s + 1;
    }
    FreePictureData(back);
    delete back;
}

int Alpha255(int, int, int) {
    return 255;
}

// In mode 0 the four delays make 400 ms, so the round is over at step 9 (50 x 8) and the picture
// stays on the frame before the start: 3 from frame 0, 1 from frame 2. In mode 1 two frames take
// 200 ms, reached at step 5, where frame 3 is due by time and stays. In mode 2 step 4 reaches 150
// ms, and 150 taken as a frame number among four frames gives 2, since 150 mod 4 is 2.
TEST_F(ActionsTest, PlayFramesInEachMode) {
    // Four frames of 100 ms; the engine steps every 50 ms, so elapsed = 50 x (step - 1).
    struct Row {
        const char* name;
        int startFrame;  // the picture's current frame before the call
        // What n means depends on the mode: rounds in mode 0, with -1 for no end, frames in modes
        // 1 and 4, milliseconds in mode 2 and a frame index in mode 3.
        int mode, n, from;
        // Paces mode 4, where 50 gives one frame per engine step; in mode 3 the 500 delays
        // nothing.
        DWORD interval;
        std::vector<int> frames;  // after each step
        int endStep;
    } rows[] = {
        {"mode 0 once: by time, then the frame before the start",
         0,
         0,
         1,
         0,
         0,
         {0, 0, 1, 1, 2, 2, 3, 3, 3},
         9},
        {"mode 0 from frame 2", 0, 0, 1, 2, 0, {2, 2, 3, 3, 0, 0, 1, 1, 1}, 9},
        {"mode 0 with n = -1 loops", 0, 0, -1, 0, 0, {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1}, 0},
        {"mode 1: the delays of n frames from the current one, no last frame",
         1,
         1,
         2,
         1,
         0,
         {1, 1, 2, 2, 3},
         5},
        {"mode 2: n is the end time and the last frame", 0, 2, 150, 0, 0, {0, 0, 1, 2}, 4},
        {"mode 3: one frame at once", 0, 3, 2, 0, 500, {2}, 1},
        {"mode 4: n frames at the given interval", 0, 4, 3, 0, 50, {1, 2, 3, 3}, 3},
        {"another mode runs until stopped", 0, 9, 1, 0, 0, {0, 0, 0}, 0},
    };
    DWORD k = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ++k;
        TestPicture* pic =
            e.Make(100, 100, 8, 8, new TestPicture(NewPicture(8, 8, {100, 100, 100, 100}, Alpha255)));
        // Has to come before the call, because mode 1 starts at the frame the picture shows.
        pic->Frame().SetFrame(row.startFrame);
        const MsgRecord end = End(k);
        ASSERT_NE(e.root->PlayFrames(pic, row.mode, row.n, row.from, row.interval, &end), 0u);
        for (size_t s = 0; s < row.frames.size(); ++s) {
            e.Step(50);
            EXPECT_EQ(pic->Frame().GetFrame(), row.frames[s]) << "step " << s + 1;
            EXPECT_EQ(Ends(k), row.endStep && static_cast<int>(s) + 1 >= row.endStep ? 1 : 0)
                << "step " << s + 1;
        }
    }
}

TEST_F(ActionsTest, PlayFramesEndsWhenThePictureIsReleasedOrTheObjectShowsNone) {
    TestPicture* pic = e.Make(100, 100, 8, 8, new TestPicture(NewPicture(8, 8, {100, 100})));
    RecObject* plain = e.Make(100, 100, 8, 8);
    const MsgRecord end1 = End(1), end2 = End(2);
    // With n = -1 both would loop for ever, so an end message can only come from the picture being
    // replaced or absent.
    ASSERT_NE(e.root->PlayFrames(pic, 0, -1, 0, 0, &end1), 0u);
    ASSERT_NE(e.root->PlayFrames(plain, 0, -1, 0, 0, &end2), 0u);
    e.Step(50);
    EXPECT_EQ(Ends(1), 0);
    EXPECT_EQ(Ends(2), 1);
    // The action is tied to the picture it started on. A changed key marks another picture, so the
    // next run ends the action, with its message.
    pic->Frame().GetPictureData()->dwPictureKey = 77;  // the cached picture was replaced
    e.Step(50);
    EXPECT_EQ(Ends(1), 1);
}

// ---------------------------------------------------------------- events

TEST_F(ActionsTest, DelayedAndTimedEventsCountFromTheFirstRunAndFromTheCall) {
    const MsgRecord now = End(1), delayed = End(2), timed = End(3);
    e.root->AddDelayedEvent(0, &now);
    e.root->AddDelayedEvent(100, &delayed);
    e.root->AddTimedEvent(100, &timed);
    // Running counts of the three events after the steps at t = 30, 60, 90, 120 and 150.
    std::vector<std::vector<int>> got;
    for (int s = 0; s < 5; ++s) {
        e.Step(30);
        got.push_back({Ends(1), Ends(2), Ends(3)});
    }
    // The delayed event waits a whole interval after its first run (t = 120);
    // the timed one ends once more than 100 ms have passed since the call.
    const std::vector<std::vector<int>> want = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 1}, {1, 1, 1}};
    EXPECT_EQ(got, want);
}

TEST_F(ActionsTest, RepeatEventCatchesUpWhenTheModuleRanLate) {
    RecObject* target = e.Make(10, 10, 4, 4);
    const MsgRecord tick{target->GetId(), 4242, 7, 0};
    ASSERT_NE(e.root->RepeatEvent(100, 3, &tick), 0u);
    e.Step(30);  // first run, elapsed 0: nothing yet
    EXPECT_TRUE(target->received.empty());
    e.Step(330);  // three intervals late: three at once, and the count is reached
    ASSERT_EQ(target->received.size(), 3u);
    EXPECT_EQ(target->received[2].param1, 7u);
    // Time for five more intervals, so a repeat that overran its count of 3 would show.
    e.Step(500);
    EXPECT_EQ(target->received.size(), 3u);
    EXPECT_EQ(e.om->GetActionCount(), 0);
}

TEST_F(ActionsTest, RepeatEventWithCountZeroGoesOnForEver) {
    RecObject* target = e.Make(10, 10, 4, 4);
    const MsgRecord tick{target->GetId(), 4242, 0, 0};
    ASSERT_NE(e.root->RepeatEvent(100, 0, &tick), 0u);
    // The first of the 11 steps only starts the clock, which leaves ten whole intervals.
    for (int s = 0; s < 11; ++s) e.Step(100);
    EXPECT_EQ(target->received.size(), 10u);
    EXPECT_EQ(e.om->GetActionCount(), 1);
}

// Destroys itself, at once, on the first message.
class SelfDestroying : public RecObject {
public:
    // Replaces RecObject's handler. SendMessage destroys the object before it returns, so no
    // member may be used after that call.
    DWORD OnMessage(MsgRecord* rec) override {
        if (rec->message == 4242)
            GetGameCore()->SendMessage(MID_OBJECT, MM_OBJ_DESTROY, reinterpret_cast<uintptr_t>(this), 0);
        return 1;
    }
};

TEST_F(ActionsTest, RepeatEventStopsWhenItsTargetDestroysItselfDuringCatchUp) {
    SelfDestroying* target = e.Make(10, 10, 4, 4, new SelfDestroying());
    // Taken while the object exists; target must not be followed once the late step has run.
    const DWORD id = target->GetId();
    const MsgRecord tick{id, 4242, 0, 0};
    ASSERT_NE(e.root->RepeatEvent(100, 5, &tick), 0u);
    e.Step(30);
    e.Step(530);  // five due at once; the first destroys the target
    EXPECT_EQ(e.om->GetObjectById(id), nullptr);
    e.Step(30);
    // The repeat ends with its target, although four of its five messages were never delivered.
    EXPECT_EQ(e.om->GetActionCount(), 0);
}

// Notes each call as name/plays/end message instead of playing, with 0 when no end record came.
class RecMusic : public MusicModule {
public:
    DWORD PlaySound(const char* pszName, int nPlays, const MsgRecord* pEnd) override {
        calls.push_back(std::string(pszName) + "/" + std::to_string(nPlays) + "/" +
                        std::to_string(pEnd ? pEnd->message : 0));
        return 5;
    }
    std::vector<std::string> calls;
};

TEST_F(ActionsTest, PlaySoundLaterHandsTheKeptRecordToTheMusicModule) {
    RecMusic* music = new RecMusic();
    music->SetSkipInitialize(true);
    ASSERT_EQ(e.core->LoadModule(music, TRUE, TRUE), CORE_OK);
    const MsgRecord done{e.root->GetId(), 321, 0, 0};
    char name[] = "abcdefghijklmnopqrstuvwxyz01234";  // 31 bytes: the longest kept
    ASSERT_NE(e.root->PlaySoundLater(name, 2, &done), 0u);
    ASSERT_NE(e.root->PlaySoundLater("bell", 1, nullptr), 0u);
    name[0] = 'X';  // the action kept its own copy
    EXPECT_TRUE(music->calls.empty());
    e.Step(30);
    EXPECT_EQ(music->calls, (std::vector<std::string>{"abcdefghijklmnopqrstuvwxyz01234/2/321", "bell/1/0"}));
}

TEST_F(ActionsTest, CallLaterCallsWithACopyOfTheData) {
    // Static because the callback captures nothing and still needs a place to leave what it saw.
    static std::vector<BYTE> s_seen;
    s_seen.clear();
    BYTE data[kCallLaterDataMax];
    for (size_t i = 0; i < sizeof(data); ++i) data[i] = static_cast<BYTE>(i + 1);
    ASSERT_NE(
        e.root->CallLater([](void* p) { s_seen.assign(static_cast<BYTE*>(p), static_cast<BYTE*>(p) + 60); },
                          data, sizeof(data)),
        0u);
    // Had CallLater kept the pointer, the callback would now see zeros instead of 1 to 60.
    std::memset(data, 0, sizeof(data));
    EXPECT_TRUE(s_seen.empty());
    e.Step(30);
    ASSERT_EQ(s_seen.size(), 60u);
    EXPECT_EQ(s_seen[0], 1);
    EXPECT_EQ(s_seen[59], 60);
}

TEST_F(ActionsTest, ShowLaterShowsOrHidesInTheFirstRun) {
    RecObject* obj = e.Make(10, 10, 4, 4);
    obj->Hide();
    const MsgRecord end = End();
    ASSERT_NE(e.root->ShowLater(obj, TRUE, &end), 0u);
    // The call only schedules the change; the object stays hidden until a step runs the action.
    EXPECT_FALSE(obj->IsVisible());
    e.Step(30);
    EXPECT_TRUE(obj->IsVisible());
    EXPECT_EQ(Ends(), 1);
    ASSERT_NE(e.root->ShowLater(obj, FALSE, nullptr), 0u);
    e.Step(30);
    EXPECT_FALSE(obj->IsVisible());
}

// ---------------------------------------------------------------- destroying

TEST_F(ActionsTest, DeferredDestroyHidesAtOnceAndDestroysInALaterStep) {
    RecObject* obj = e.Make(10, 10, 4, 4);
    // Kept for the lookups below, because the pointer is dead once the object is destroyed.
    const DWORD id = obj->GetId();
    e.root->DestroyObject(obj, TRUE);
    EXPECT_FALSE(obj->IsVisible());
    EXPECT_EQ(e.om->GetObjectById(id), obj);
    e.Step(30);  // the action posts the destroy
    EXPECT_EQ(e.om->GetObjectById(id), obj);
    e.Step(30);
    EXPECT_EQ(e.om->GetObjectById(id), nullptr);

    RecObject* now = e.Make(10, 10, 4, 4);
    const DWORD nowId = now->GetId();
    e.root->DestroyObject(now, FALSE);
    EXPECT_EQ(e.om->GetObjectById(nowId), nullptr);
    e.root->DestroyObject(nullptr, TRUE);  // nothing
}

TEST_F(ActionsTest, AnObjectDestroyedBeforeItsPostedDestroyIsNotTouchedAgain) {
    RecObject* obj = e.Make(10, 10, 4, 4);
    const DWORD id = obj->GetId();
    const MsgRecord end = End();
    e.root->DestroyLater(obj, &end);
    e.Step(30);  // posted: {MM_OBJ_DESTROY, obj}
    // The end message marks the posting and not the destruction: the object still exists here.
    EXPECT_EQ(Ends(), 1);
    e.core->SendMessage(MID_OBJECT, MM_OBJ_DESTROY, reinterpret_cast<uintptr_t>(obj), 0);
    e.Step(30);  // the posted record finds the id gone (ASan: nothing freed is read)
    EXPECT_EQ(e.om->GetObjectById(id), nullptr);
}

TEST_F(ActionsTest, AnObjectDestroyedWhileItsActionsRunEndsThemWithoutMessages) {
    RecObject* obj = e.Make(10, 10, 4, 4);
    obj->SetOpacity(0.0);
    const MsgRecord end = End();
    // None of the four can end by itself in the six steps run here: the fade takes twelve, the
    // move covers about 693 at 1 per step, the pulse is endless and each side has 396 to grow at 1
    // per step.
    e.root->FadeTo(obj, 0.1, 1.0, 0, &end);
    e.root->MoveTo(obj, 500, 500, 1, 0, 0, &end);
    e.root->PulseOpacity(obj, 0.1, -1, 0, 1.0, 0.0, &end);
    e.root->ResizeTo(obj, 4, 4, 400, 400, 1, 1, &end);
    e.Step(30);
    EXPECT_EQ(e.om->GetActionCount(), 4);
    e.root->DestroyObject(obj, FALSE);
    for (int s = 0; s < 5; ++s) e.Step(30);
    EXPECT_EQ(e.om->GetActionCount(), 0);
    // Losing the object ends an action silently, unlike PlayFrames losing its picture, which does
    // send the message.
    EXPECT_EQ(Ends(), 0);
}

TEST_F(ActionsTest, AnObjectDestroyedBeforeItsActionsAreAddedNeverRunsThem) {
    // The actions are still on their way to the object module when the
    // object goes: they end without running or messages (ASan: nothing freed
    // is read).
    RecObject* obj = e.Make(10, 10, 4, 4);
    const MsgRecord end = End();
    e.root->FadeTo(obj, 0.1, 1.0, 0, &end);
    e.root->MoveTo(obj, 500, 500, 1, 0, 0, &end);
    e.root->DestroyObject(obj, FALSE);
    // Without these steps the count would be 0 simply because the actions had not arrived yet.
    for (int s = 0; s < 3; ++s) e.Step(30);
    EXPECT_EQ(e.om->GetActionCount(), 0);
    EXPECT_EQ(Ends(), 0);
}

// ---------------------------------------------------------------- groups and stops

TEST_F(ActionsTest, ActionsAfterNextActionGroupWaitForTheWholePreviousGroup) {
    RecObject* a = e.Make(10, 10, 4, 4);
    RecObject* b = e.Make(10, 10, 4, 4);
    RecObject* c = e.Make(10, 10, 4, 4);
    c->Hide();
    a->SetOpacity(0.0);
    e.root->BeginActionGroup();
    // The fade shows 1.0 at step 2 and needs a third step to end, while the move ends in the step
    // that lands.
    e.root->FadeTo(a, 0.5, 1.0, 0, nullptr);        // ends at step 3
    e.root->MoveTo(b, 10, 100, 30, 0, 0, nullptr);  // ends at step 3 (40, 70, 100)
    e.root->NextActionGroup();
    // Alone this would act in its first run, so c staying hidden through step 3 is due to the
    // group.
    e.root->ShowLater(c, TRUE, nullptr);
    e.root->EndActionGroup();
    for (int s = 1; s <= 3; ++s) {
        e.Step(30);
        EXPECT_FALSE(c->IsVisible()) << "step " << s;
    }
    e.Step(30);
    EXPECT_TRUE(c->IsVisible());
}

TEST_F(ActionsTest, StopsReachGroupsTheirSuccessorsObjectsAndSingleActions) {
    RecObject* a = e.Make(10, 10, 4, 4);
    RecObject* b = e.Make(10, 10, 4, 4);
    RecObject* c = e.Make(10, 10, 4, 4);
    const MsgRecord ea = End(1), eb = End(2), ec = End(3), ed = End(4), ee = End(5);
    ActionGroup* first = e.root->BeginActionGroup();
    // Count -1 keeps the pulses from ending by themselves, so each drop in the action count below
    // comes from a stop.
    e.root->PulseOpacity(a, 0.1, -1, 0, 1.0, 0.0, &ea);
    e.root->NextActionGroup();
    e.root->PulseOpacity(b, 0.1, -1, 0, 1.0, 0.0, &eb);
    e.root->EndActionGroup();
    e.root->PulseOpacity(c, 0.1, -1, 0, 1.0, 0.0, &ec);
    const uint64_t single = e.root->PulseOpacity(c, 0.1, -1, 0, 1.0, 0.0, &ed);
    e.root->PulseOpacity(a, 0.1, -1, 0, 1.0, 0.0, &ee);
    e.Step(30);
    // Includes the pulse on b, which is still waiting for the first group.
    EXPECT_EQ(e.om->GetActionCount(), 5);

    e.root->StopActionGroup(first);  // the group and its waiting successor
    e.Step(30);
    EXPECT_EQ(e.om->GetActionCount(), 3);
    e.root->StopAction(single);
    e.Step(30);
    EXPECT_EQ(e.om->GetActionCount(), 2);
    // The grouped pulse on a went with its group, so this removes the single one and leaves the
    // pulse on c that carries ec.
    e.root->StopActionsOf(a->GetId());
    e.Step(30);
    EXPECT_EQ(e.om->GetActionCount(), 1);
    // Stopped actions send no end message, and the remaining pulse never ends.
    EXPECT_EQ(Ends(1) + Ends(2) + Ends(3) + Ends(4) + Ends(5), 0);
}

}  // namespace
