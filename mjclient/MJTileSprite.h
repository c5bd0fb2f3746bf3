// CMJTileSprite: one tile of the table view, a control whose face picture
// shows the tile by its id, place and facing. The view keeps 168 of them in
// its pool for its whole life; a sprite is free while its place is TP_FREE.
// The view only writes the sprite's words and asks it to update: the sprite
// picks its picture by place, seat position, screen class and table style,
// and computes its own position and depth from the table rectangle and the
// view's tile metrics. A game's sprite replaces the picture choice and the
// hand and river placement through the virtual operations.
#pragma once

#include "engine/controls/Control.h"

class CMJMainGame;
class PictureObject;
class TextObject;

// Places of a tile sprite. Any other value hides the sprite on update.
enum TilePlace { TP_FREE = 0, TP_WALL = 1, TP_HAND = 2, TP_RIVER = 5, TP_THROWN = 6, TP_SHOWN = 7 };

// Any object may send this to a sprite to have it lay itself out again.
constexpr DWORD NM_TILE_RELAYOUT = 80000122;
// The face's pointer notices to the view: {view, notice, sprite, 0}.
constexpr DWORD NM_MJ_LOOKON_TILE_ENTER = 80001117;
constexpr DWORD NM_MJ_LOOKON_TILE_LEAVE = 80001118;
constexpr DWORD NM_MJ_TILE_ENTER = 80001119;
constexpr DWORD NM_MJ_TILE_LEAVE = 80001120;
constexpr DWORD NM_MJ_TILE_RBUTTON_DOWN = 80001125;
constexpr DWORD NM_MJ_TILE_RBUTTON_DRAG = 80001126;
constexpr DWORD NM_MJ_TILE_RBUTTON_UP = 80001127;

// The key colour of a marked own tile (the view marks wild tiles with it).
constexpr DWORD kTileMarkColor = 0x120AF5;
// Face frames of the large pictures: the back and the wild draw face.
constexpr int kTileBackFrame = 47;
constexpr int kTileSpecialFrame = 42;

class CMJTileSprite : public Control {
public:
    CMJTileSprite() = default;
    ~CMJTileSprite() override = default;

    // The face (the body), its shadow and the throw plate; the face's
    // pointer events bound to the view.
    void OnCreate() override;
    // NM_TILE_RELAYOUT runs UpdateView; everything else is the base's.
    DWORD OnMessage(MsgRecord* pRecord) override;

    // Back to the free values; the child objects, the table style, the
    // margins and the scale stay. The sprite is hidden by the next update.
    virtual void Reset();
    // Margins, picture, position, depth and visibility for the current place.
    virtual void UpdateView();
    // Ends the drawn tile's slide: every lay-out (UpdateView) does first.
    void EndSlide();
    // Frame 42 of the screen class's large picture (a wild tile just drawn).
    virtual void ShowSpecialFace();
    // Picture, opacity, key colour, size and shadow; tells the view the
    // final size factor.
    virtual void UpdateImage();
    // Centre of the face for each place; hand, river and shown tiles also
    // write m_nDepth.
    virtual void GetWallPos(POINT* pOut);
    virtual void GetHandPos(POINT* pOut);
    virtual void GetThrownPos(POINT* pOut);
    virtual void GetRiverPos(POINT* pOut);
    virtual void GetShownPos(POINT* pOut);
    // Where the first meld of a position begins: y for 0 and 2, x for 1 and 3.
    virtual int GetMeldRowStart(int nPosition);
    // Frame of a tile's face in the face pictures.
    virtual int GetTileFaceIndex(int nTile);
    // The face's left click becomes {view, notice, this sprite, 0}.
    virtual void BindClick(DWORD dwNotice);

    // The view the sprite reads its metrics and rectangles from (its owner,
    // else the object named "MainGame"); null without one.
    CMJMainGame* GetView();

    int m_nTile = 200;
    int m_bFaceUp = 0;
    int m_nFacing = 0;
    int m_bInHandRow = 0;
    int m_bSelected = 0;
    int m_nNoticeWord = 0;
    int m_bShown = 0;
    int m_bDisabled = 0;
    // Not 0: a meld laid without a sideways tile.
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
    // The slide that brings a drawn tile to its place, while it may run: a
    // new lay-out ends it, or it would drag the tile back to where it was
    // drawn (a discard clicked during the slide left it off its river).
    uint64_t m_uSlide = 0;
    int m_nPlace = TP_FREE;
    int m_nTableStyle = 1;
    // Side, side-to-wall, top-to-wall, row, bottom-to-wall.
    int m_anMargins[5] = {};
    double m_dScale = 1.0;
    PictureObject* m_pFace = nullptr;
    TextObject* m_pShadow = nullptr;
    TextObject* m_pThrowBack = nullptr;

protected:
    // The picture UpdateImage chose: its name (empty: none) and frame.
    struct FaceChoice {
        char szName[24] = {};
        int nFrame = 0;
    };
    // The row of the picture table that applies, or none.
    void ChooseFace(FaceChoice* pChoice);
    // The table rectangle and the drawing surface, as the formulas read them.
    struct Frame {
        int L = 0, T = 0, R = 0, B = 0, MW = 0, MH = 0;
        int W = 0, H = 0;
        double w = 0.0, h = 0.0;
    };
    void ReadFrame(Frame* pOut);
    // The view's metric k (0 without a view or outside the table).
    int TileMetric(int k);
    int RowMetric(int k);
};
