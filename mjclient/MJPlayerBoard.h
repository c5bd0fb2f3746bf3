// CMJPlayerBoard: the board of one seat on the table (portrait, name,
// silver, the ready and offline marks). The view keeps one per position.
#pragma once

#include "engine/objects/GameObject.h"

class CMJPlayerBoard : public GameObject {
public:
    CMJPlayerBoard() = default;
    ~CMJPlayerBoard() override = default;

    // Made once by the view for its screen position.
    virtual void CreateBoard(int nPosition) { m_nPosition = nPosition; }
    virtual void SetPlayer(int /*nChair*/) {}
    virtual void ShowOffline(BOOL /*bOn*/) {}
    virtual void ShowReady(BOOL /*bOn*/) {}
    virtual void HideReady() {}
    virtual void Reset() {}
    virtual void Layout() {}
    virtual void SetPosition(int /*nPosition*/) {}
    virtual void ShowBanker(BOOL /*bOn*/) {}
    virtual void ShowDice(const int* /*pnDice*/) {}
    virtual void ClearFlowers() {}
    // One more flower laid aside by the seat.
    virtual void AddFlower() {}
    // The seat's auto-play mark.
    virtual void ShowAutoPlay(BOOL /*bOn*/) {}

    int GetPosition() const { return m_nPosition; }

protected:
    int m_nPosition = -1;
};
