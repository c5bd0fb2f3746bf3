// CMJGameFrame: the mahjong frame scene over the framework's frame: its
// frame pictures, the player-detail card, the shop links and the notices
// of its own.
#pragma once

#include "framework/gameframe/GameFrame.h"

class CMJGameFrame : public CGameFrame {
public:
    CMJGameFrame() = default;
    ~CMJGameFrame() override = default;

    DWORD OnMessage(MsgRecord* pRecord) override { return CGameFrame::OnMessage(pRecord); }
    void CreateFrameObjects() override { CGameFrame::CreateFrameObjects(); }
    void DrawTableAndFrame() override { CGameFrame::DrawTableAndFrame(); }
    void DrawTopFrame() override { CGameFrame::DrawTopFrame(); }
    void DrawLeftFrame() override { CGameFrame::DrawLeftFrame(); }
    void DrawRightFrame() override { CGameFrame::DrawRightFrame(); }
    void DrawBottomFrame() override { CGameFrame::DrawBottomFrame(); }
    void LayoutSplitterBar() override { CGameFrame::LayoutSplitterBar(); }
    void LoadResourcePacks() override {}
    void CreateChildren() override {}
    void LeaveAndClose() override {}
    void OpenClothesShop(int /*nClothesId*/) override {}
    void ShowPlayerDetailFor(DWORD /*dwUserId*/, uintptr_t /*pInputState*/) override {}
    void FadeOutPlayerDetail(DWORD /*dwUserId*/) override {}
    void PlaceDetailNearPoint(DWORD /*dwUserId*/, int /*x*/, int /*y*/) override {}
    void PlaceDetailBesideUserList(DWORD /*dwUserId*/) override {}
    void ShowAutoPlay(BOOL /*bOn*/) override {}
    void ShowPlayerDetail(const BYTE* /*pRecord*/, DWORD /*nLength*/) override {}
    void ShowMatchPlayerDetail(DWORD /*dwUserId*/) override {}
    void OnSignUpClicked() override { CGameFrame::OnSignUpClicked(); }
    void OnGiveUpClicked() override { CGameFrame::OnGiveUpClicked(); }
    int GetDefaultPanelWidth() override { return CGameFrame::GetDefaultPanelWidth(); }

    virtual void OpenPropsShopPage() {}
    virtual void OpenPayPage() {}
    virtual void SlideInBox(const char* /*pszText*/) {}
    void OnLayout() override { CGameFrame::OnLayout(); }
};
