// The bars of the side panels, each a child of the container that names
// itself when it is created. The advert bar answers the frame through
// IAdvertView. The advert, user list and match ranking bars, the chat box and
// the input bar have their own headers, included here for the code that
// reaches every bar through this one.
#pragma once

#include <vector>

#include "engine/controls/Control.h"
#include "engine/objects/GameObject.h"
#include "framework/app/AdvertView.h"
#include "framework/panels/AdvertBar.h"
#include "framework/panels/ChatBox.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/MatchListBar.h"
#include "framework/panels/UserListBar.h"
#include "platform/base/CString.h"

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
