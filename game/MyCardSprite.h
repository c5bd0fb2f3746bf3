// CMyCardSprite: this game's tile sprite. Its pictures are named by screen
// class, seat position and role; a wild tile and a riff tile standing in a
// hand carry a mark; the large tile stands on its plate; narrow screens with
// the side panels open get smaller faces; hands, melds and rivers have this
// game's own placement.
#pragma once

#include <cstddef>

#include "mjclient/MJTileSprite.h"

class CMyCardSprite : public CMJTileSprite {
public:
    CMyCardSprite() = default;
    ~CMyCardSprite() override = default;

    // The face, its shadow, the two marks (hidden), the plate and the
    // face's pointer notices (a looker-on's or a player's, fixed here).
    void OnCreate() override;
    // This game's margins, then picture, place, depth and visibility by role.
    void UpdateView() override;
    // The marks, the picture of the naming scheme, the opacity of own tiles,
    // the shadow and the small-screen size.
    void UpdateImage() override;
    // Standing tiles (the drawn one apart, own tiles lifted) and laid sets.
    void GetHandPos(POINT* pOut) override;
    // Three rows (columns at the sides) per seat, each centred.
    void GetRiverPos(POINT* pOut) override;

    // 1 when nTile has the kind of tile a or of tile b (a negative a or b
    // matches nothing; a negative nTile gives 0).
    static int IsSameKindAsEither(int nTile, int a, int b, DWORD dwRule);
    // The five margins (hand x, river x, river top, hand y, river bottom)
    // that every sprite takes on a paint surface nScreenHeight high.
    static void GetMarginsFor(int nScreenHeight, int anOut[5]);
    // The size an own standing face takes on the current screen (its
    // picture by screen class, made smaller beside open side panels on a
    // narrow screen); false without that picture.
    bool GetOwnFaceSize(double* pfWidth, double* pfHeight);

    TextObject* m_pWildMark = nullptr;
    TextObject* m_pRiffMark = nullptr;
    int m_bWildMarkOn = 0;
    int m_bRiffMarkOn = 0;

private:
    void HideMarks();
    // The picture of the naming scheme for the sprite's words; false when
    // the scheme names none.
    bool ChooseName(char* pszName, size_t nSize, int* pnFrame);
};
