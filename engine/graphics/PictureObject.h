// PictureObject, the engine object of kind 2: shows one rectangle of one frame
// of a cached picture through the frame it holds; the redraw hands that frame
// to the paint module. The frame answers the animation questions.
#pragma once

#include "engine/core/BaseObject.h"
#include "engine/graphics/PictureData.h"

constexpr DWORD kPictureObjectKind = 2;

class PictureObject : public BaseObject {
public:
    PictureObject() = default;
    ~PictureObject() override = default;

    DWORD GetKind() override { return kPictureObjectKind; }
    PictureFrameBase* GetPictureFrame() override { return &m_frame; }

    // The frame takes the reference; with bResize the object takes the frame's
    // width and height. Refreshed either way.
    virtual void SetImage(const ImageInfo* pInfo, bool bResize);
    // Not refreshed: the caller does when it is done.
    virtual void SetBlendColor(DWORD dwColor) { m_frame.SetBlendColor(dwColor); }

    ImageInfo* GetImageInfo(ImageInfo* pOut) const;
    DWORD GetFrameCount() const { return static_cast<DWORD>(m_frame.GetFrameCount()); }
    DWORD GetFrame() const { return static_cast<DWORD>(m_frame.GetFrame()); }
    DWORD GetTotalDuration() const { return m_frame.GetTotalDuration(); }
    DWORD GetFrameDelay(WORD wFrame) const { return m_frame.GetFrameDelay(wFrame); }
    // Delays of the frames from nFrom up to, not including, nTo; wraps through
    // the last frame when nFrom is the larger. Indexes go to the frame as 16 bits.
    DWORD GetFramesDuration(int nFrom, int nTo) const;
    DWORD SetFrame(WORD wFrame) { return m_frame.SetFrame(wFrame); }
    // The frame shown at that time of the animation counted from the start frame.
    DWORD SetFrameByTime(DWORD dwTime, DWORD dwStart);
    DWORD NextFrame() { return m_frame.NextFrame(); }

private:
    PictureFrame m_frame;
};
