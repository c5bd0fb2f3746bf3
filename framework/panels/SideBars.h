// The bars of the side panels, each a child of the container that names
// itself when it is created. Their bodies arrive with the panel work; the
// advert bar already answers the frame through IAdvertView.
#pragma once

#include "engine/objects/GameObject.h"
#include "framework/app/AdvertView.h"

class CUserListBar : public GameObject {
public:
    void OnCreate() override { SetName("UserListBar"); }
    virtual void AddColumn(int /*nType*/, int /*nWidth*/, const char* /*pszHeader*/) {}
    virtual void Create() {}
    virtual void Layout() {}
    virtual void RebuildRows() {}
};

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

class CChatBox : public GameObject {
public:
    void OnCreate() override { SetName("ChatBox"); }
    virtual void Layout() {}
    virtual void ToggleFacePanel() {}
    virtual void LoadFaceIndex() {}
    virtual void PlaceFacePanel() {}
    virtual void Clear() {}
    virtual void AddText(const char* /*pszText*/) {}
    virtual void AddNotifyText(const char* /*pszText*/) {}
};

class CInputBar : public GameObject {
public:
    void OnCreate() override { SetName("InputBar"); }
    virtual void Layout() {}
    virtual void AddSystemButton(BaseObject* /*pButton*/) {}
    virtual void AppendText(const char* /*pszText*/) {}
    virtual void ClearText() {}
    virtual void SubmitInput() {}
    virtual void AddQuickPhrase(const char* /*pszText*/) {}
    virtual void TogglePhraseMenu() {}
    virtual void BuildSilverMenu(int /*nItemWidth*/, int /*nItemHeight*/) {}
    virtual void ShowSilverMenu(BOOL /*bShow*/) {}
    virtual void OpenSafeBox() {}
    virtual void OpenQuickAmountsDialog() {}
    virtual void ShowKeyPad() {}
    virtual void TopUpToAmount(int /*nAmount*/) {}
    virtual int GetKeyPadCode() { return 0; }
    virtual void LoadQuickAmounts() {}
    virtual void RefreshQuickAmountsMenu() {}
    virtual void SetSilverTo(int /*nAmount*/) {}
};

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

class COperateBar : public GameObject {
public:
    void OnCreate() override { SetName("OpereateBar"); }
    virtual void Layout() {}

protected:
    BaseObject* m_apButton[3] = {};
};
