/*
 * Pins the numbers other code depends on: the record layout, the ids of modules, messages and
 * events, which event ids count as input triggers, and the property keys with their defaults. The
 * tables pair a symbolic constant with its literal number, so a renumbered constant fails in the
 * row that names it. The property test starts with an unset core, calls SetDefaults once and reads
 * the values back through the getters.
 */
#include <gtest/gtest.h>

#include "engine/core/EngineMsg.h"
#include "engine/core/GameCore.h"
#include "platform/base/Clock.h"

namespace {

TEST(EngineMsgTest, RecordIsPointerSizedAndMadeInPlace) {
    // The target and the message share 8 bytes and the two parameters are pointer-sized, which
    // makes 24 bytes with 8-byte pointers and 16 with 4-byte ones. A new field or added padding
    // stops the build here.
    static_assert(sizeof(MsgRecord) == 8 + 2 * sizeof(void*));
    int payload = 0;
    MsgRecord rec;
    MsgRecord* out = MakeMsgRecord(&rec, 7, EM_SHOW, reinterpret_cast<uintptr_t>(&payload), UINTPTR_MAX);
    EXPECT_EQ(out, &rec);
    EXPECT_EQ(rec.target, 7u);
    EXPECT_EQ(rec.message, 19840375u);
    EXPECT_EQ(reinterpret_cast<int*>(rec.param1), &payload);  // a 64-bit pointer survives the round trip
    EXPECT_EQ(rec.param2, UINTPTR_MAX);
}

TEST(EngineMsgTest, IdTables) {
    struct Case {
        DWORD value, expected;
    } cases[] = {
        {MID_RESOURCE, 1001},
        {MID_OBJECT, 1002},
        {MID_PAINT, 1003},
        {MID_MUSIC, 1004},
        {MID_INPUT, 1005},
        {MID_ERROR, 1010},
        {MM_REPORT_ERROR, 1002},
        {MM_REPORT_QUEUE_OVERFLOW, 1005},
        {MM_CORE_ENABLE_MODULE, 1008},
        {MM_CORE_UNLOAD_MODULE, 1011},
        {MM_OBJ_DESTROY, 1015},
        {MM_OBJ_STOP_ACTIONS_OF, 1029},
        {MM_OBJ_REDRAW_ALL, 1030},
        {MM_PAINT_JOB, 1033},
        {MM_PAINT_FREE_PICTURE, 1035},
        {MM_RES_ADD_FILE, 1038},
        {MM_RES_LOAD_PACK_MEMORY, 1041},
        {MM_INPUT_FREE_EVENT, 1044},
        {MM_INPUT_DISABLE, 1046},
        {EM_MOUSE_ENTER, 19840325},
        {EM_LBUTTON_DRAG, 19840331},
        {EM_LBUTTON_DBLCLK, 19840337},
        {EM_WHEEL_UP, 19840342},
        {EM_KILL_FOCUS, 19840353},
        {EM_CURSOR_UPDATE, 19840360},
        {EM_DRAG_MOVE, 19840372},
        {EM_SHOW, 19840375},
        {EM_HIDE, 19840376},
        {EM_FREE_PARAM, 19840388},
        {EM_NOTE_TIMER, 19840394},
        {EM_ADVERT_PRESS, 19840405},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected);
}

TEST(EngineMsgTest, OnlyInputEventsAreTriggers) {
    // The rows stand on both sides of each end of the range: 19840324 is out and EM_MOUSE_ENTER,
    // 19840325, is in; EM_KILL_FOCUS, 19840353, is in and 19840354 is out.
    struct Case {
        DWORD id;
        bool trigger;
    } cases[] = {
        {19840324, false},     {EM_MOUSE_ENTER, true}, {EM_MBUTTON, true}, {19840341, true},
        {EM_KILL_FOCUS, true}, {19840354, false},      {EM_SHOW, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsInputTrigger(c.id), c.trigger) << c.id;
}

TEST(EngineMsgTest, PropertyDefaults) {
    // Declared before the core, so the fake time is in place when the core is built and outlasts
    // it.
    CScopedFakeClock clock;
    GameCore core;
    EXPECT_EQ(core.GetIntProperty(PROP_CONTROL_3), -1);  // nothing before SetDefaults
    core.SetDefaults();
    // The keys are what the controls, the framework and the game read by number.
    struct IntCase {
        int key, number, value;
    } ints[] = {
        {PROP_CONTROL_3, 3, 22},
        {PROP_CONTROL_4, 4, 16},
        {PROP_FONT_SIZE, 5, 14},
        {PROP_ROW_TEXT_SIZE, 6, 12},
        {PROP_CONTROL_7, 7, 40},
        {PROP_NOTE_TEXT_COLOR, 8, 0xFFFFFF},
        {PROP_NOTE_BACK_COLOR, 9, 32768},
        {PROP_NOTE_FRAME_COLOR, 10, 0},
        {PROP_NOTE_BUTTON_COLOR, 11, 0xFF0080},
        {PROP_CONFIG_MSG_TARGET, 16, 0},
        {PROP_CONFIG_MSG_ID, 17, EM_FREE_PARAM},
        {12, 12, -1},  // keys without a name are never set
        {0, 0, -1},
        {50007, 50007, -1},
    };
    for (const IntCase& c : ints) {
        // Checked apart from the value: a key that moved to another number would still return its
        // default and pass the next check.
        EXPECT_EQ(c.key, c.number);
        EXPECT_EQ(core.GetIntProperty(c.key), c.value) << c.number;
    }
    struct TextCase {
        int key, number;
        const char* text;
    } texts[] = {
        {PROP_SCROLL_VERT_BACK, 22, "ScrollBar_VertBack"},
        {PROP_SCROLL_VERT_BTN, 23, "ScrollBar_VertBtn"},
        {PROP_SCROLL_VERT_PATTERN, 24, "ScrollBar_VertPattern"},
        {PROP_SCROLL_VERT_UP_BTN, 25, "ScrollBar_VertUpBtn"},
        {PROP_SCROLL_VERT_DOWN_BTN, 26, "ScrollBar_VertDownBtn"},
        {PROP_SCROLL_HORZ_BACK, 27, "ScrollBar_HorzBack"},
        {PROP_SCROLL_HORZ_BTN, 28, "ScrollBar_HorzBtn"},
        {PROP_SCROLL_HORZ_PATTERN, 29, "ScrollBar_HorzPattern"},
        {PROP_SCROLL_HORZ_LEFT_BTN, 30, "ScrollBar_HorzLeftBtn"},
        {PROP_SCROLL_HORZ_RIGHT_BTN, 31, "ScrollBar_HorzRightBtn"},
    };
    for (const TextCase& c : texts) {
        EXPECT_EQ(c.key, c.number);
        EXPECT_STREQ(core.GetStringProperty(c.key), c.text) << c.number;
    }
    // 21 and 32 are the neighbours of the scroll bar keys 22 to 31. An unset text key gives null,
    // where an unset number gives -1.
    EXPECT_EQ(core.GetStringProperty(21), nullptr);
    EXPECT_EQ(core.GetStringProperty(32), nullptr);

    char buf[] = "mine";
    core.SetStringProperty(50010, buf);
    buf[0] = 'X';  // the core keeps its own copy
    EXPECT_STREQ(core.GetStringProperty(50010), "mine");
}

}  // namespace
