// Button: an image with normal, hover, pressed and disabled frames (0-3),
// sounds, and a record delivered at once when it acts: on the release over
// itself by default, on the press after SetActOnPress, never twice for one
// click.
#pragma once

#include <string>

#include "engine/controls/Control.h"

class PictureObject;
class TextObject;
struct ImageInfo;

// Style bits of Button::Create (kept in the state word).
constexpr DWORD kButtonDown = 0x1;
constexpr DWORD kButtonActOnPress = 0x2;
constexpr DWORD kButtonEnterKey = 0x4;

// Sound kinds of SetSound: played on leave, on enter, on press; the fourth is kept only.
enum : int { kSoundLeave = 0, kSoundEnter = 1, kSoundPress = 2, kSoundKept = 3 };

class Button : public Control {
public:
    Button();
    ~Button() override;

    DWORD GetKind() override { return kButtonKind; }
    DWORD OnMessage(MsgRecord* pRecord) override;

    // Register the button first. bodyFlags go to the picture's object flags
    // (OF_PIXEL_HIT: only opaque pixels hit). False without a picture.
    virtual bool Create(const ImageInfo* pImage, const MsgRecord* pClick, DWORD style, DWORD bodyFlags);
    virtual void SetClickMessage(const MsgRecord* pRecord);
    virtual void SetImage(const ImageInfo* pImage, bool bResize);
    // A transparent canvas over the picture, made on first call.
    virtual TextObject* GetCaptionCanvas();
    virtual void SetSound(int nKind, const char* pszName);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    virtual void OnPress();
    virtual void OnClick();
    virtual void ShowPressed();
    virtual void ShowNormal();
    virtual bool HitTestBody(LONG x, LONG y);
    virtual void SetFrame(WORD wFrame);
    virtual DWORD GetFrame();
    // Delivers the click record at once, whatever the state.
    virtual void Click();
    // The caption centred on the caption canvas (size, weight 400, "宋体").
    virtual void SetCaption(const char* pszText, COLORREF color, int nSize);
    virtual void SetActOnPress();
    virtual void SetActOnRelease();
    // Held down: frame 2 pinned, enter and leave change no frame.
    virtual void SetDown(bool bDown);
    virtual bool IsDown();
    virtual DWORD GetHandCursor() { return m_dwHandCursor; }
    virtual void SetHandCursor(DWORD dwOn) { m_dwHandCursor = dwOn; }
    virtual void ShowHandCursor();
    virtual void ShowNormalCursor();

    PictureObject* GetPicture() const { return m_pPicture; }
    const MsgRecord& GetClickMessage() const { return m_click; }
    DWORD GetState() const { return m_dwState; }

protected:
    void PlayKind(int nKind);

    TextObject* m_pCaption;
    PictureObject* m_pPicture;
    MsgRecord m_click;
    std::string m_sounds[4];
    DWORD m_dwState;
    DWORD m_dwHandCursor;
};

// The hand or the arrow: through the cursor object when the scene has one,
// else the system cursor. Shared by every widget with a hand cursor.
void MJ_ShowControlCursor(GameObject* pFrom, bool bHand);
