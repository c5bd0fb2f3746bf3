// The bars of the side panels, each a child of the container that names
// itself when it is created. The match ranking bar's body arrives with later
// panel work. The advert bar (AdvertBar.h) answers the frame through
// IAdvertView. The advert and user list bars, the chat box and the input bar
// have their own headers, included here for the code that reaches every bar
// through this one.
#pragma once

#include <vector>

#include "engine/controls/Control.h"
#include "engine/objects/GameObject.h"
#include "framework/app/AdvertView.h"
#include "framework/panels/AdvertBar.h"
#include "framework/panels/ChatBox.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/UserListBar.h"
#include "platform/base/CString.h"

class CMatchListBar : public GameObject {
public:
    void OnCreate() override { SetName("MatchListBar"); }
    virtual void Layout() {}
    virtual void RebuildRanking() {}
    virtual void DrawPortrait() {}
    virtual void DrawTitle() {}
    virtual void StartMatchClock() {}
    virtual void StopMatchClock() {}
    virtual void ResumeMatchClock() {}
    virtual void ShowSignUpCount(int /*nCount*/) {}
};

// Three buttons over a picture strip. The container never creates it; a
// derived container that does gives it its buttons.
class COperateBar : public Control {
public:
    void OnCreate() override;
    virtual void Layout();
    void SetButton(int nIndex, BaseObject* pButton) {
        if (nIndex >= 0 && nIndex < 3) m_apButton[nIndex] = pButton;
    }

protected:
    BaseObject* m_apButton[3] = {};
};
