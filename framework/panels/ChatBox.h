// CChatBox: the object "ChatBox" above the input bar: the chat view with the
// box's background drawn into its page, and the emoticon panel, made on first
// use and placed above the input bar. The emoticon button of the input bar
// stays held down while the panel is open.
#pragma once

#include "engine/controls/Control.h"

class CChatView;
class CFacePanel;

// The panel lost the keyboard focus.
constexpr DWORD NM_FACE_PANEL_BLUR = 80001000;

class CChatBox : public Control {
public:
    CChatBox();
    ~CChatBox() override;

    void OnCreate() override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    virtual void Layout();
    virtual void ToggleFacePanel();
    virtual void LoadFaceIndex();
    virtual void PlaceFacePanel();
    virtual void Clear();
    virtual void AddText(const char* pszText);
    // Server-authored text: links on for it, and room for large sizes.
    virtual void AddNotifyText(const char* pszText);

    CChatView* GetView() const { return m_pView; }
    CFacePanel* GetFacePanel() const { return m_pFacePanel; }

protected:
    CChatView* m_pView = nullptr;
    CFacePanel* m_pFacePanel = nullptr;
};
