// ScrollBar: a track (the body), a thumb sliding on it, an optional grip
// picture on the thumb and optional end buttons. It scrolls nothing itself:
// drags and track clicks go to its owner as EM_SCROLL_POSITION with
// {position, page, total}, the end buttons send their scroll messages, and the
// owner answers with SetScrollInfo.
#pragma once

#include "engine/controls/Control.h"
#include "engine/graphics/PictureData.h"

class Button;
class PictureObject;
class TextObject;

// Private ids the bar binds its parts' input to.
// A box's bars are linked so that the page does not size them: the view
// places and sizes them.
constexpr DWORD kViewPlacedBarLink = 0x19023;

constexpr DWORD kScrollThumbEnter = 80000002;
constexpr DWORD kScrollThumbLeave = 80000003;
constexpr DWORD kScrollThumbPress = 80000004;
constexpr DWORD kScrollThumbClick = 80000005;
constexpr DWORD kScrollThumbDrag = 80000006;
constexpr DWORD kScrollTrackPress = 80000007;

class ScrollBar : public Control {
public:
    ScrollBar();
    ~ScrollBar() override;

    void Resize(double w, double h) override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    virtual void Create(DWORD owner, int nWidth, int nHeight, int bVertical, int nUserWord);
    virtual void SetPatternImage(ImageInfo info);
    virtual void SetUpButton(ImageInfo info);
    virtual void SetDownButton(ImageInfo info);
    virtual void SetLeftButton(ImageInfo info);
    virtual void SetRightButton(ImageInfo info);
    virtual void SetBackImage(ImageInfo info);
    virtual void SetThumbImage(ImageInfo info);
    // Track plus both buttons along the axis.
    virtual int GetTotalLength();
    virtual int GetThumbLength();
    virtual void SetStep(double d);
    virtual void SetScrollInfo(double dPosition, double dPage, double dTotal, double dStep);
    virtual void NotifyOwner();
    virtual void Redraw();
    virtual void SetMinThumbLength(double d) { m_dMinThumb = d; }

    double GetPosition() const { return m_dPosition; }
    double GetPage() const { return m_dPage; }
    double GetTotal() const { return m_dTotal; }
    double GetStep() const { return m_dStep; }
    bool IsVertical() const { return m_nVertical != 0; }
    TextObject* GetThumb() const { return m_pThumb; }
    TextObject* GetTrack() const { return m_pTrack; }
    Button* GetFirstButton() const { return m_pFirst; }
    Button* GetSecondButton() const { return m_pSecond; }
    PictureObject* GetGrip() const { return m_pGrip; }
    DWORD GetThumbState() const { return static_cast<DWORD>(m_thumbImage.nFrame); }

private:
    void SetThumbState(int n);
    Button* MakeButton(const ImageInfo& info, DWORD message);
    void DragStep(const MsgRecord* pRecord);
    void TrackPress(const MsgRecord* pRecord);
    double Along(double x, double y) const { return m_nVertical ? y : x; }
    double TrackStart();
    double TrackEnd();
    double TrackLength();

    DWORD m_owner;
    int m_nVertical;
    int m_nUserWord;
    double m_dPosition;
    double m_dPage;
    double m_dTotal;
    double m_dMinThumb;
    double m_dStep;
    ImageInfo m_thumbImage;
    ImageInfo m_backImage;
    Button* m_pFirst;
    Button* m_pSecond;
    TextObject* m_pThumb;
    TextObject* m_pTrack;
    PictureObject* m_pGrip;
};
