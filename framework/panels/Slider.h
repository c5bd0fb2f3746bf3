// CSlider: a value from 0 to 100 shown as a thumb picture on a track
// picture, standing (value grows upwards) or lying (grows to the right), with
// a small label showing the number while the pointer is on the thumb or the
// thumb is held. Drags and track presses tell the owner through the change
// record, whose parameter 1 is the address of the value.
#pragma once

#include "engine/controls/Control.h"
#include "engine/graphics/PictureData.h"

class TextObject;

class CSlider : public Control {
public:
    // What the thumb and the track send the slider itself.
    static constexpr DWORD kThumbEnter = 80000002;
    static constexpr DWORD kThumbLeave = 80000003;
    static constexpr DWORD kThumbPress = 80000004;
    static constexpr DWORD kThumbClick = 80000005;
    static constexpr DWORD kThumbDrag = 80000006;
    static constexpr DWORD kTrackPress = 80000007;
    // A track press moves the value by this much.
    static constexpr int kPressStep = 20;

    CSlider();
    ~CSlider() override;

    DWORD OnMessage(MsgRecord* pRecord) override;
    // The label stays hidden unless the pointer is on the thumb.
    void Show() override;

    // Register the slider first. pChange (may be null) is copied; a zero
    // target means no record. The value is taken as given.
    virtual void Create(const ImageInfo* pTrack, const ImageInfo* pThumb, int nOrientation,
                        const MsgRecord* pChange, int nValue, int bEnabled);
    virtual void Redraw();
    // 0..100, redrawn, no notice; anything else is ignored.
    virtual void SetValue(int nValue);
    virtual void NotifyChange();

    int GetValue() const { return m_nValue; }
    double GetScaledValue() const { return m_nValue * 0.01; }
    int IsSliderEnabled() const { return m_bEnabled; }
    TextObject* GetTrack() const { return m_pTrack; }
    TextObject* GetThumb() const { return m_pThumb; }
    TextObject* GetValueLabel() const { return m_pValueLabel; }

private:
    bool IsVertical() const { return m_nOrientation == 1; }
    void DrawThumb(bool bTint);
    void DrawLabel();
    void OnDrag(const MsgRecord* pRecord);
    void OnTrackPress(const MsgRecord* pRecord);
    // Clamped to 0..100; redraws and notifies when it changed.
    void ChangeTo(int nValue);

    TextObject* m_pTrack;
    TextObject* m_pThumb;
    int m_bHover;
    int m_bEnabled;
    int m_nValue;
    ImageInfo m_trackImage;
    ImageInfo m_thumbImage;
    MsgRecord m_changeMsg;
    TextObject* m_pValueLabel;
    int m_nOrientation;
};
