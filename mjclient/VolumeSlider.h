// CVolumeSlider: the vertical volume slider of the table's volume panel: the
// generic slider's track and thumb with a fill picture that grows up from the
// track's bottom edge, and no value label.
#pragma once

#include "framework/panels/Slider.h"

class CVolumeSlider : public CSlider {
public:
    static constexpr COLORREF kHoverTint = 0x9BE565;

    CVolumeSlider() = default;
    ~CVolumeSlider() override = default;

    DWORD OnMessage(MsgRecord* pRecord) override;
    void Create(const ImageInfo* pTrack, const ImageInfo* pThumb, int nOrientation, const MsgRecord* pChange,
                int nValue, int bEnabled) override;
    void Redraw() override;

    TextObject* GetFill() const { return m_pFill; }
    BOOL IsHoverOn() const { return m_bHoverOn; }

protected:
    bool IsVertical() const { return m_nSlideAxis == 1; }
    void DrawThumb();
    // Clamped to 0..100; redrawn and told to the owner once when it changed.
    void ChangeTo(int nValue);

    ImageInfo m_TrackImage{};
    ImageInfo m_ThumbImage{};
    ImageInfo m_FillImage{};
    TextObject* m_pFill = nullptr;
    int m_nSlideAxis = 1;
    BOOL m_bHoverOn = FALSE;
};
