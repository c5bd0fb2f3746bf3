// CMJGameFrame: the mahjong layer of the frame scene "GameFrame": the side
// bars' sizes, the window frame and its buttons, the table decoration, the
// placement of view, panels and splitter, the corner notices, the auto-play
// picture, another player's leave request, the player-detail card's page
// links and the frame's own notices. The game derives its frame from it.
#pragma once

#include "framework/app/GameFrame.h"

class Button;

// The mahjong frame's measures: the table view starts this far from the
// left and from the side panels; below this work-area width the side panels
// start collapsed; corner notices stack from this depth.
constexpr int kMJFrameEdge = 1;
constexpr int kMJNarrowWorkArea = 1024;
constexpr double kMJCornerNoticeDepth = 90000.0;
constexpr int kMJCornerNoticeGap = 4;
// The auto-play picture stands this far above the table's middle.
constexpr int kMJAutoPlayLift = 35;

class CMJGameFrame : public CGameFrame {
public:
    CMJGameFrame();
    ~CMJGameFrame() override = default;

    // Notices 80000043 (props shop), 80000044 (pay page) and 80000051 (the
    // card closed, with its clear-score button) here; the rest as the framework's.
    DWORD OnMessage(MsgRecord* pRecord) override;
    void OnLayout() override;
    void InitProperties() override;
    void DrawTopFrame() override;
    void DrawLeftFrame() override;
    void CreateFrameObjects() override;
    void ToggleFitWindow() override;
    void PlaceDetailNearPoint(DWORD dwUserId, int x, int y) override;
    void PlaceDetailBesideUserList(DWORD dwUserId) override;
    void ShowAutoPlay(BOOL bOn) override;
    void ShowPlayerDetail(const BYTE* pRecord, DWORD nLength) override;
    // Each box above the earlier ones; it rises until its bottom edge lies on
    // the window's, 4 pixels from the right edge.
    void SlideInBox(BaseObject* pBox) override;

    // The pay host's root page and the shop's "/props": offline through the
    // browser launcher, else the hall opens them.
    virtual void OpenPayPage();
    virtual void OpenPropsShopPage();

    Button* GetClearScoreButton() const { return m_pClearScoreButton; }

protected:
    // Makes the card and its four buttons (the clear-score one kept).
    void BuildDetailPanel(int nWidth, int nHeight);
    // The clear-score button only for the own player with a negative score while playing.
    void ShowClearScoreFor(DWORD dwUserId);
    void SetClearScoreVisible(bool bShow);
    void OpenPage(const CString& url);

    Button* m_pClearScoreButton = nullptr;  // made with the detail panel
};
