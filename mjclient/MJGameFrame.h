// CMJGameFrame: the mahjong layer of the frame scene "GameFrame": the side
// bars' sizes, the window frame and its buttons, the table decoration, the
// placement of view, panels and splitter, the corner notices, the auto-play
// picture, another player's leave request, the player-detail card's page
// links and the frame's own notices. The game derives its frame from it.
#pragma once

#include "framework/gameframe/GameFrame.h"

class Button;

class CMJGameFrame : public CGameFrame {
public:
    CMJGameFrame() = default;
    ~CMJGameFrame() override = default;

    DWORD OnMessage(MsgRecord* pRecord) override { return CGameFrame::OnMessage(pRecord); }
    void OnLayout() override { CGameFrame::OnLayout(); }
    void InitProperties() override { CGameFrame::InitProperties(); }
    void DrawTableAndFrame() override { CGameFrame::DrawTableAndFrame(); }
    void DrawTopFrame() override { CGameFrame::DrawTopFrame(); }
    void DrawLeftFrame() override { CGameFrame::DrawLeftFrame(); }
    void CreateFrameObjects() override { CGameFrame::CreateFrameObjects(); }
    void ToggleFitWindow() override { CGameFrame::ToggleFitWindow(); }
    void PlaceDetailNearPoint(DWORD dwUserId, int x, int y) override {
        CGameFrame::PlaceDetailNearPoint(dwUserId, x, y);
    }
    void PlaceDetailBesideUserList(DWORD dwUserId) override {
        CGameFrame::PlaceDetailBesideUserList(dwUserId);
    }
    void ShowAutoPlay(BOOL bOn) override { CGameFrame::ShowAutoPlay(bOn); }
    void ShowPlayerDetail(const BYTE* pRecord, DWORD nLength) override {
        CGameFrame::ShowPlayerDetail(pRecord, nLength);
    }
    void ShowExitRequest(const BYTE* pBody, DWORD nLength) override {
        CGameFrame::ShowExitRequest(pBody, nLength);
    }

    // A box that slides in at the lower right.
    virtual void SlideInBox(const char* /*pszText*/) {}
    virtual void OpenPayPage() {}
    virtual void OpenPropsShopPage() {}

protected:
    Button* m_pClearScoreButton = nullptr;  // made with the detail panel
};
