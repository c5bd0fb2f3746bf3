// CVolumeSlider: the view's volume slider, a slider with its own create,
// redraw and message operations.
#pragma once

#include "framework/panels/Slider.h"

class CVolumeSlider : public CSlider {
public:
    CVolumeSlider() = default;
    ~CVolumeSlider() override = default;

    DWORD OnMessage(MsgRecord* pRecord) override { return CSlider::OnMessage(pRecord); }
    void Create(const ImageInfo* pTrack, const ImageInfo* pThumb, int nOrientation, const MsgRecord* pChange,
                int nValue, int bEnabled) override {
        CSlider::Create(pTrack, pThumb, nOrientation, pChange, nValue, bEnabled);
    }
    void Redraw() override { CSlider::Redraw(); }
};
