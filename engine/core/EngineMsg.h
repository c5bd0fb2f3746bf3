// The engine's message record and its numeric families: module ids (MID_),
// module message codes (MM_) and engine message ids (EM_). Framework and game
// notices travel in the same record; GameCore's property keys are in
// EngineProps.h.
#pragma once

#include <cstdint>

#include "platform/base/WinTypes.h"

// Parameters often carry pointers, so they are pointer-sized.
struct MsgRecord {
    DWORD target;   // object id; for module messages the module id, 0 for the core
    DWORD message;  // EM_ id, notice, or MM_ code
    uintptr_t param1;
    uintptr_t param2;  // input events: the InputState snapshot
};

inline MsgRecord* MakeMsgRecord(MsgRecord* pOut, DWORD target, DWORD message, uintptr_t param1,
                                uintptr_t param2) {
    pOut->target = target;
    pOut->message = message;
    pOut->param1 = param1;
    pOut->param2 = param2;
    return pOut;
}

// Module ids.
enum : DWORD {
    MID_RESOURCE = 1001,
    MID_OBJECT = 1002,
    MID_PAINT = 1003,
    MID_MUSIC = 1004,
    MID_INPUT = 1005,
    MID_ERROR = 1010,  // failure receiver; the engine loads no module with this id
};

// Module message codes.
enum : DWORD {
    MM_REPORT_ERROR = 1002,
    MM_REPORT_DUPLICATE_MODULE = 1003,
    MM_REPORT_INIT_FAILED = 1004,
    MM_REPORT_QUEUE_OVERFLOW = 1005,
    MM_REPORT_PAINT_DEPTH = 1006,
    MM_CORE_ENABLE_MODULE = 1008,
    MM_CORE_DISABLE_MODULE = 1009,
    MM_CORE_LOAD_MODULE = 1010,
    MM_CORE_UNLOAD_MODULE = 1011,
    MM_OBJ_DESTROY = 1015,
    MM_OBJ_DELIVER_POOLED = 1016,
    MM_OBJ_SEND = 1017,
    MM_OBJ_POST = 1018,
    MM_OBJ_DELIVER_FREE = 1019,
    MM_OBJ_DELIVER_INPUT = 1020,
    MM_OBJ_REFRESH = 1021,
    MM_OBJ_ADD_ACTION = 1023,
    MM_OBJ_BEGIN_GROUP = 1024,
    MM_OBJ_NEXT_GROUP = 1025,
    MM_OBJ_END_GROUP = 1026,
    MM_OBJ_STOP_ACTION = 1027,
    MM_OBJ_STOP_GROUP = 1028,
    MM_OBJ_STOP_ACTIONS_OF = 1029,
    MM_OBJ_REDRAW_ALL = 1030,
    MM_PAINT_JOB = 1033,
    MM_PAINT_WINDOW = 1034,
    MM_PAINT_FREE_PICTURE = 1035,
    MM_RES_ADD_FILE = 1038,
    MM_RES_ADD_FOLDER = 1039,
    MM_RES_LOAD_PACK = 1040,
    MM_RES_LOAD_PACK_MEMORY = 1041,
    MM_INPUT_FREE_EVENT = 1044,
    MM_INPUT_ENABLE = 1045,
    MM_INPUT_DISABLE = 1046,
};

// What a module's HandleMessage answers for "handled" to GameCore::SendMessage.
enum : int { MODULE_HANDLED = 10000 };

// Engine message ids delivered to objects.
enum : DWORD {
    EM_TIMER_FIRST = 19840323,  // not a message: the first engine-window timer id
    EM_INPUT_FIRST = 19840325,  // first bindable input trigger
    EM_MOUSE_ENTER = 19840325,
    EM_MOUSE_LEAVE = 19840326,
    EM_MOUSE_MOVE = 19840327,
    EM_LBUTTON_DOWN = 19840328,
    EM_LBUTTON_UP = 19840329,
    EM_LBUTTON_CLICK = 19840330,
    EM_LBUTTON_DRAG = 19840331,
    EM_RBUTTON_DOWN = 19840332,
    EM_RBUTTON_UP = 19840333,
    EM_RBUTTON_CLICK = 19840334,
    EM_RBUTTON_DRAG = 19840335,
    EM_BUTTON_RELEASE = 19840336,
    EM_LBUTTON_DBLCLK = 19840337,
    EM_MOUSE_HOVER = 19840338,
    EM_HOVER_MOVE = 19840339,
    EM_MBUTTON = 19840340,
    EM_WHEEL_UP = 19840342,
    EM_WHEEL_DOWN = 19840343,
    EM_KEY_DOWN = 19840345,
    EM_KEY_UP = 19840346,
    EM_CHAR = 19840347,
    EM_WINDOW_ACTIVATE = 19840348,
    EM_WINDOW_DEACTIVATE = 19840349,
    EM_WINDOW_MOUSE_ENTER = 19840350,
    EM_WINDOW_MOUSE_LEAVE = 19840351,
    EM_SET_FOCUS = 19840352,
    EM_KILL_FOCUS = 19840353,
    EM_INPUT_LAST = 19840353,  // last bindable input trigger
    EM_CONTROL_ENABLED = 19840355,
    EM_CONTROL_DISABLED = 19840356,
    EM_CURSOR_HAND = 19840357,
    EM_CURSOR_NORMAL = 19840358,
    EM_CURSOR_UPDATE = 19840360,
    EM_SCROLL_CHANGED = 19840362,
    EM_SCROLL_RIGHT = 19840363,
    EM_SCROLL_LEFT = 19840364,
    EM_SCROLL_UP = 19840365,
    EM_SCROLL_DOWN = 19840366,
    EM_DRAG_MOVE = 19840372,
    EM_SLIDER_SET = 19840374,
    EM_SHOW = 19840375,
    EM_HIDE = 19840376,
    EM_SETTINGS_OK = 19840378,
    EM_SETTINGS_CANCEL = 19840379,
    EM_FACE_PAGE_PREV = 19840384,
    EM_FACE_PAGE_NEXT = 19840385,
    EM_FREE_PARAM = 19840388,
    EM_FREE_PARAM2 = 19840389,
    EM_NOTE_OK = 19840392,
    EM_NOTE_CANCEL = 19840393,
    EM_NOTE_TIMER = 19840394,
    EM_SYSBAR_CLEAR_CHAT = 19840395,
    EM_SYSBAR_FACE = 19840396,
    EM_SYSBAR_SCREENSHOT = 19840397,
    EM_SYSBAR_COMPLAIN = 19840398,
    EM_SYSBAR_SAFEBOX = 19840399,
    EM_SYSBAR_MATCH_RANK = 19840401,
    EM_ADVERT_TAB = 19840402,
    EM_ADVERT_OTHER_TAB = 19840403,
    EM_ADVERT_TIMER = 19840404,
    EM_ADVERT_PRESS = 19840405,
};

inline bool IsInputTrigger(DWORD id) {
    return id >= EM_INPUT_FIRST && id <= EM_INPUT_LAST;
}
