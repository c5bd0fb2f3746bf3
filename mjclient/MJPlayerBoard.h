// CMJPlayerBoard: the name plate of one seat at the table: the board picture
// with the portrait and name, the banker's dice, the flower flag and count,
// the pulsing auto-play or offline mark (a match player's rank badge in its
// place) and a state animation such as the ready picture beside the board.
// The view keeps one per screen position (0 left, 1 top, 2 right, 3 bottom).
#pragma once

#include <cstddef>

#include "engine/controls/Control.h"

class ImageNumberLabel;
class PictureObject;
class TextObject;

// The board's own notices, bound on its body.
enum : DWORD {
    NM_BOARD_ENTER = 80000001,
    NM_BOARD_LEAVE = 80000002,
    NM_SHOW_USER_INFO = 80000047,
    NM_HIDE_USER_INFO = 80000048,
};

// The marks pulse between these opacities, one step every interval.
constexpr double kBoardPulseStep = 0.1;
constexpr DWORD kBoardPulseInterval = 200;
constexpr double kBoardPulseUpper = 1.0;
constexpr double kBoardPulseLower = 0.3;
// A shortened name: 8 bytes, "..", the zero.
constexpr size_t kShortNameSize = 11;

class CMJPlayerBoard : public Control {
public:
    CMJPlayerBoard() = default;
    ~CMJPlayerBoard() override;
    DWORD OnMessage(MsgRecord* pRecord) override;

    // Made once by the view for its screen position, right after AddObject.
    virtual void CreateBoard(int nPosition);
    virtual void Redraw();
    // Shown for the player of the chair; -1 changes nothing.
    virtual void SetPlayer(int nChair);
    virtual void Reset();
    virtual void ShowReady();
    virtual void ShowStateAnimation(const char* pszImage);
    // The two dice of the banker; a value of 0 or less leaves the canvas clear.
    virtual void ShowBankerDice(const int* pnDice);
    virtual void HideBankerDice();
    virtual void HideReady();
    virtual void HideStateAnimation();
    virtual void ShowOffline(BOOL bOn);
    virtual BOOL IsOffline() { return m_bOffline; }
    virtual void Layout();
    virtual void PlaceStateAnimation();
    virtual void AddFlower();
    virtual void SetPosition(int nPosition) { m_nPosition = nPosition; }
    virtual void SetSelected(BOOL bSelected);
    virtual void Update(uintptr_t /*p1*/, uintptr_t /*p2*/) { Redraw(); }
    virtual void RefreshStateAnimation();
    virtual void ClearFlowers();
    virtual void HideMark();
    virtual void EmptyHook(int /*n*/) {}
    virtual void ShowAutoPlay(BOOL bOn);
    virtual void DrawFlowerMark();
    // At most 9 bytes are kept whole; a longer name keeps its first 8 bytes
    // (7 when byte 8 would split a double-byte character) and gets "..".
    // pszOut holds kShortNameSize bytes.
    virtual void ShortenName(const char* pszName, char* pszOut);

    int GetPosition() const { return m_nPosition; }
    int GetChair() const { return m_nChair; }
    int GetFlowerCount() const { return m_nFlowerCount; }
    void SetFlowerCount(int n) { m_nFlowerCount = n; }

protected:
    // The pulsing mark for auto-play or offline; nPulses is the pulse count.
    void ShowPulsingMark(BOOL bOn, const char* pszImage, int nPulses);
    // The body's frame of "PlayerBoardSmall".
    virtual int BoardFrame();
    // The mark and the counter below the body: x from the body's right.
    PictureObject* MakeStateMark(double dxFromRight);
    ImageNumberLabel* MakeFlowerCounter(double dxFromRight);

    int m_nChair = -1;
    int m_nPosition = -1;
    int m_nFlowerCount = 0;
    BOOL m_bHovered = FALSE;
    BOOL m_bOffline = FALSE;
    BOOL m_bSelected = FALSE;
    ImageNumberLabel* m_pFlowerCounter = nullptr;
    PictureObject* m_pStateMark = nullptr;
    PictureObject* m_pStateAnimation = nullptr;
    TextObject* m_pDiceCanvas = nullptr;
    TextObject* m_pBoardCanvas = nullptr;
};
