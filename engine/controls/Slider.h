// Slider: the engine's progress bar and slider. A track picture (the body),
// a fill drawn from a second image cut to the current value (0.0-1.0), an
// optional thumb at the end of the fill that the user can drag, and an
// optional caption centred on the bar. It moves to a value at once or glides
// there in timed steps, and tells a listener of the user's drags and presses.
#pragma once

#include <cstdint>

#include "engine/controls/Control.h"
#include "engine/graphics/PictureData.h"

class PictureObject;
class TextObject;

class Slider : public Control {
public:
    // The slider's private records, addressed to itself.
    static constexpr DWORD kThumbDragged = 80000001;
    static constexpr DWORD kGlideTick = 80000002;
    static constexpr DWORD kThumbReleased = 80000003;
    static constexpr DWORD kBarPressed = 80000004;

    Slider();
    ~Slider() override;

    void Show() override;
    void Hide() override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    // Register the slider first.
    virtual void Create(ImageInfo trackImage, ImageInfo fillImage, double dValue);
    // The listener (an object id) gets EM_SCROLL_POSITION while the thumb is
    // dragged and EM_SLIDER_VALUE when a drag ends or the bar is pressed.
    virtual void SetThumb(ImageInfo thumbImage, DWORD listener);
    // Ignored while the thumb is dragged; above 1.0 taken as 1.0.
    virtual void SetValue(double v);
    // Moves by step every interval ms until the target; then pEnd (may be
    // null) is delivered. A new glide replaces the one running.
    virtual void GlideTo(double dTarget, double dStep, int nInterval, const MsgRecord* pEnd);
    virtual void Draw();
    virtual TextObject* GetCaption();
    // Size 0 keeps the caption's font size.
    virtual void SetCaptionText(const char* pszText, COLORREF colour, int nSize);
    // The thumb, the fill and the track take the pointer (only with a thumb).
    virtual void SetMouseControl(bool bEnable);
    virtual double GetValue() { return m_dValue; }
    virtual TextObject* MakeCaption();

    TextObject* GetFill() const { return m_pFill; }
    PictureObject* GetThumb() const { return m_pThumb; }
    bool IsDragging() const { return m_dwDragging != 0; }

private:
    // The value at window x, pinned to the fill's ends.
    double ValueAt(double x);
    void ScheduleTick();

    ImageInfo m_fillImage;
    TextObject* m_pCaption;
    TextObject* m_pFill;
    PictureObject* m_pThumb;
    MsgRecord m_endMessage;
    uint64_t m_generation;
    DWORD m_dwListener;
    DWORD m_dwDragging;
    double m_dValue;
    double m_dTarget;
    double m_dStep;
    int m_nInterval;
};
