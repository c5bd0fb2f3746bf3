// The bars of the side panels, each a child of the container that names
// itself when it is created. The advert bar's body arrives with later panel
// work; it already answers the frame through IAdvertView. The user list bar,
// the match ranking bar, the chat box and the input bar have their own
// headers, included here for the code that reaches every bar through this one.
#pragma once

#include <vector>

#include "engine/controls/Control.h"
#include "engine/objects/GameObject.h"
#include "framework/app/AdvertView.h"
#include "framework/panels/ChatBox.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/MatchListBar.h"
#include "framework/panels/UserListBar.h"
#include "platform/base/CString.h"

class CAdvertBar : public GameObject, public IAdvertView {
public:
    void OnCreate() override { SetName(kAdvertBarName); }
    void LoadAdvert() override {}
    virtual void Layout() {}
    virtual void ClickPageText() {}
    virtual void RefreshPage() {}
    virtual void NavigateTo(const char* /*pszUrl*/) {}
    virtual void BuildScoreTable() {}
    virtual void RefreshScores() {}
    virtual void OnScrollPosition(int /*nPos*/) {}
    virtual void ScrollBack() {}
    virtual void ScrollForward() {}
    virtual void ShowAdvertTab() {}
    virtual void ShowScoreTab() {}
    virtual void OnRotateTimer() {}
    BOOL IsAdvertShown() override { return FALSE; }
    void HideWebView() override {}
    void RestoreWebView() override {}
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
