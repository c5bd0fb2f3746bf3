// CMJTileSprite: one tile of the table view, a control whose face picture
// shows the tile by its id, place and facing. The view keeps 168 of them in
// its pool for its whole life; a sprite is free while its place is TP_FREE.
#pragma once

#include "engine/controls/Control.h"

class PictureObject;
class TextObject;

// Places of a tile sprite.
enum TilePlace { TP_FREE = 0, TP_WALL = 1, TP_HAND = 2, TP_RIVER = 5, TP_THROWN = 6, TP_SHOWN = 7 };

class CMJTileSprite : public Control {
public:
    CMJTileSprite() = default;
    ~CMJTileSprite() override = default;

    DWORD OnMessage(MsgRecord* pRecord) override { return Control::OnMessage(pRecord); }
    // Back to the free values; the child objects stay.
    virtual void Reset() {}
    virtual void UpdateView() {}
    virtual void UpdateImage() {}
    virtual void GetHandPos(POINT* /*pOut*/) {}
    virtual void GetRiverPos(POINT* /*pOut*/) {}
    virtual void GetWallPos(POINT* /*pOut*/) {}
    virtual void GetThrownPos(POINT* /*pOut*/) {}
    virtual void GetShownPos(POINT* /*pOut*/) {}
    virtual int GetMeldRowStart(int /*nPosition*/) { return 0; }
    virtual int GetTileFaceIndex(int /*nTile*/) { return 0; }
    virtual void BindClick(DWORD /*dwNotice*/) {}
    virtual void ShowSpecialFace() {}

    int m_nTile = 200;
    int m_bFaceUp = 0;
    int m_nFacing = 0;
    int m_bInHandRow = 0;
    int m_bSelected = 0;
    int m_nNoticeWord = 0;
    int m_bShown = 0;
    int m_bDisabled = 0;
    int m_nMeldShape = 0;
    int m_nMeld = 0;
    int m_nSeat = -1;
    int m_anWords[4] = {};
    int m_nIndex = -1;
    int m_nCount = 0;
    int m_nSpare = -1;
    int m_bMarked = 0;
    int m_bFaded = 0;
    int m_bHighlighted = 0;
    int m_nDepth = 2400;
    int m_nPlace = TP_FREE;
    int m_nTableStyle = 1;
    int m_anMargins[5] = {};
    double m_fScale = 1.0;
    PictureObject* m_pFace = nullptr;
    TextObject* m_pShadow = nullptr;
    TextObject* m_pThrowBack = nullptr;
};
