// CListScroller: the side panels' scroll bar. A track with a thumb drawn in
// proportion to the visible part of some content, optional arrow buttons at
// both ends, a grip pattern on the thumb and skin images. It moves itself
// only on thumb drags and track presses and reports every change to its
// owner with EM_SCROLL_POSITION; the owner answers the arrow records.
#pragma once

#include "engine/controls/Control.h"
#include "engine/graphics/PictureData.h"

class Button;
class TextObject;

// Records to the owner. EM_SCROLL_POSITION carries a pointer to the three
// doubles {position, visible, total}, valid during the delivery, and the orientation.
constexpr DWORD EM_SCROLL_FORWARD = 19840363;
constexpr DWORD EM_SCROLL_BACK = 19840364;
static_assert(EM_SCROLL_POSITION == 19840362 && EM_SCROLL_UP == 19840365 && EM_SCROLL_DOWN == 19840366);

class CListScroller : public Control {
public:
    // What the thumb and the track send the scroller.
    static constexpr DWORD SCROLL_THUMB_ENTER = 80000002;
    static constexpr DWORD SCROLL_THUMB_LEAVE = 80000003;
    static constexpr DWORD SCROLL_THUMB_PRESS = 80000004;
    static constexpr DWORD SCROLL_THUMB_CLICK = 80000005;
    static constexpr DWORD SCROLL_THUMB_DRAG = 80000006;
    static constexpr DWORD SCROLL_TRACK_PRESS = 80000007;

    CListScroller();
    ~CListScroller() override;

    DWORD OnMessage(MsgRecord* pRecord) override;
    // The track takes the size less the buttons along the axis; nothing when that is not above 0.
    void Resize(double w, double h) override;

    // Register the scroller first. Orientation 1 vertical, 0 horizontal.
    virtual void Create(DWORD ownerId, int nWidth, int nHeight, int nOrientation);
    virtual void SetPatternImage(ImageInfo image);
    // Up and down only on a vertical scroller, left and right only on a horizontal one.
    virtual void SetUpButton(ImageInfo image);
    virtual void SetDownButton(ImageInfo image);
    virtual void SetLeftButton(ImageInfo image);
    virtual void SetRightButton(ImageInfo image);
    virtual void SetBackImage(ImageInfo image);
    // Frame n of the thumb image is thumb state n (normal, pointer over it, pressed).
    virtual void SetThumbImage(ImageInfo image);
    virtual int GetTotalLength();
    virtual int GetThumbLength();
    // A total of 0 stores the values and leaves the thumb.
    virtual void SetScroll(double dPosition, double dVisible, double dTotal);
    virtual void Notify();
    virtual void Redraw();
    virtual void SetMinThumbLength(double dLength);
    virtual int GetMaxPosition();
    virtual int GetPosition();

    TextObject* GetTrack() const { return m_pTrack; }
    TextObject* GetThumb() const { return m_pThumb; }
    Button* GetBackButton() const { return m_pBackButton; }
    Button* GetForwardButton() const { return m_pForwardButton; }
    BaseObject* GetPattern() const { return m_pPattern; }
    int GetThumbState() const { return m_nThumbState; }
    double GetVisible() const { return m_dVisible; }
    double GetTotal() const { return m_dTotal; }

private:
    bool IsVertical() const { return m_nOrientation == 1; }
    double Length(BaseObject* p) { return IsVertical() ? p->GetHeight() : p->GetWidth(); }
    double Start(BaseObject* p) { return IsVertical() ? p->GetTop() : p->GetLeft(); }
    double End(BaseObject* p) { return IsVertical() ? p->GetBottom() : p->GetRight(); }
    Button* MakeButton(ImageInfo image, DWORD message);
    void DrawPart(TextObject* pCanvas, const ImageInfo& image, int nFrame);
    void OnThumbDrag(const MsgRecord* pRecord);
    void OnTrackPress(const MsgRecord* pRecord);

    int m_nOrientation;
    DWORD m_dwOwner;
    double m_dPosition;
    double m_dVisible;
    double m_dTotal;
    double m_dMinThumb;
    Button* m_pBackButton;
    Button* m_pForwardButton;
    ImageInfo m_thumbImage;
    ImageInfo m_backImage;
    TextObject* m_pTrack;
    TextObject* m_pThumb;
    BaseObject* m_pPattern;
    int m_nThumbState;
};
