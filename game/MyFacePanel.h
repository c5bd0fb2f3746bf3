// CMyFacePanel: this game's emoticon grid: a left press picks an emoticon as
// in the generic grid; the right button picks nothing.
#pragma once

#include "framework/panels/FacePanel.h"

class CMyFacePanel : public CFacePanel {
public:
    CMyFacePanel() = default;
    ~CMyFacePanel() override = default;

    // No notice is sent and the grid stays open.
    void PickToInputAt(int /*x*/, int /*y*/) override {}
};
