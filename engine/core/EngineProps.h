// GameCore property keys (PROP_) and the defaults GameCore::SetDefaults
// gives them. Keys from 50007 up belong to the framework and the game.
#pragma once

enum : int {
    // Integer defaults the controls read; what they mean is theirs, the core
    // only carries them (keys 3, 4 and 7 of the property table).
    PROP_CONTROL_3 = 3,
    PROP_CONTROL_4 = 4,
    PROP_CONTROL_7 = 7,
    PROP_FONT_SIZE = 5,        // default font size of the rich-text box and other text controls
    PROP_ROW_TEXT_SIZE = 6,    // default text size of list rows
    PROP_NOTE_TEXT_COLOR = 8,  // the engine's note boards
    PROP_NOTE_BACK_COLOR = 9,
    PROP_NOTE_FRAME_COLOR = 10,
    PROP_NOTE_BUTTON_COLOR = 11,
    PROP_CONFIG_MSG_TARGET = 16,  // the record GameObject::SendConfiguredMessage delivers; 0 sends nothing
    PROP_CONFIG_MSG_ID = 17,
    PROP_PAINT_LOADED = 18,  // set to 1 by the window's paint module when it loads
    // Image names of the scroll-bar parts (text properties).
    PROP_SCROLL_VERT_BACK = 22,
    PROP_SCROLL_VERT_BTN = 23,
    PROP_SCROLL_VERT_PATTERN = 24,
    PROP_SCROLL_VERT_UP_BTN = 25,
    PROP_SCROLL_VERT_DOWN_BTN = 26,
    PROP_SCROLL_HORZ_BACK = 27,
    PROP_SCROLL_HORZ_BTN = 28,
    PROP_SCROLL_HORZ_PATTERN = 29,
    PROP_SCROLL_HORZ_LEFT_BTN = 30,
    PROP_SCROLL_HORZ_RIGHT_BTN = 31,
};
