// This game's tile sprite.
//
//   engine hooks ........ OnCreate
//   update .............. UpdateView, UpdateImage, ChooseName, HideMarks
//   placement ........... GetHandPos, GetRiverPos
//
// Every placement formula reads the table rectangle (L, T, R, B, its width RW
// and height RH), the face's size (fw, fh) after any small-screen scaling and
// the view's tile metrics Mk; doubles are cut toward zero to whole pixels
// before the whole-number steps (10, 12, 35) are applied.
#include "game/MyCardSprite.h"

#include <cstdio>

#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "game/MyGameData.h"
#include "game/MyMainGameWords.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJSpriteNames.h"
#include "rules/MJTiles.h"

namespace {

using mjsprite::Cut;
using mjsprite::IsFaceTile;
using mjsprite::IsPosition;
using mjsprite::PairDigits;

// The marks follow the face in everything but showing and hiding.
constexpr DWORD kMarkLinkFlags = 0x3c0eb;
// Greater than the 2801 GetHandPos gives the top tile of an own laid set, so the thrown tile
// stands in front of it.
constexpr double kLargeDepth = 3000.0;
constexpr int kPlateMargin = 28;
constexpr int kShadowHeight = 20;
constexpr int kShadowExtraWidth = 4;

// The screen classes of the picture names.
enum ScreenClass { kSmall, k1024, k1366, k1600 };

// The large-screen test decides first: a view it turns down is kSmall at any width. Past it, 1280
// gives k1024 and 1440 gives k1366.
ScreenClass ClassOf(int W, const RECT& rc) {
    if (!mjsprite::IsLargeScreen(W, rc)) return kSmall;
    if (W >= 1600) return k1600;
    return W >= 1366 ? k1366 : k1024;
}

const char* MiddlePrefix(ScreenClass c) {
    static const char* const kNames[] = {"800", "1366", "1366", "1600"};
    return kNames[c];
}

const char* LargePrefix(ScreenClass c) {
    static const char* const kNames[] = {"800", "1024", "1366", "1600"};
    return kNames[c];
}

const char* BackPrefix(ScreenClass c) {
    static const char* const kNames[] = {"1366_deal", "1366_back", "1366_back", "1600_back"};
    return kNames[c];
}

// The lying picture of a river, aside or wall tile: seat 2 and any other
// value take the right seat's picture.
int LyingDigit(int p) {
    return p == 0 || p == 1 || p == 3 ? p : 2;
}

// The game data's word that holds the marks back; 0 without this game's data.
int PendingWord(IGameContext* pContext) {
    auto* pData = dynamic_cast<CMyGameData*>(pContext);
    return pData != nullptr ? pData->GetPendingWord() : 0;
}

// Faces beside the open side panels on a screen narrower than 1024.
void ShrinkBesidePanels(int W, int* pw, int* ph) {
    if (W >= 1024 || !mjsprite::SidePanelsShown()) return;
    // Multiplying before the whole-number division loses only the last fraction: a 50 by 70 face
    // becomes 37 by 52 at width 800 and 41 by 58 at width 900.
    if (W <= 800) {
        *pw = 3 * *pw / 4;
        *ph = 3 * *ph / 4;
    } else {
        *pw = 5 * *pw / 6;
        *ph = 5 * *ph / 6;
    }
}

void ShowAndRefresh(BaseObject* p) {
    if (p == nullptr) return;
    p->Show();
    p->Refresh();
}

// Makes one hidden mark: a canvas the size of the 1366_largecard picture, whatever the screen
// class, linked to the face. A missing mark picture leaves the canvas blank but still returned;
// null means no canvas could be made.
TextObject* MakeMark(CMyCardSprite* pSprite, PictureObject* pFace, const char* pszImage) {
    ImageInfo size;
    pSprite->GetImageInfo(&size, "1366_largecard", 0);
    TextObject* pMark = pSprite->CreateTextObject(size.nWidth, size.nHeight, kTextObjectKey);
    if (pMark == nullptr) return nullptr;
    ImageInfo mark;
    pSprite->GetImageInfo(&mark, pszImage, 0);
    if (mark.pPicture != nullptr) pMark->DrawImage(&mark, 0, 0, 0, 0, 0.0, 1.0);
    pMark->SetZ(pFace->GetZ());
    pFace->AttachChild(pMark, kMarkLinkFlags);
    HideAndRefresh(pMark);
    return pMark;
}

}  // namespace

// ---------------------------------------------------------------- engine hooks

void CMyCardSprite::OnCreate() {
    // The generic tile (face, shadow, plate, pointer bindings), then the marks on its face.
    CMJTileSprite::OnCreate();
    if (m_pFace == nullptr) return;
    m_pWildMark = MakeMark(this, m_pFace, "LaiZi2");
    m_pRiffMark = MakeMark(this, m_pFace, "Riff2");
}

// A kind packs suit and value as suit * 10 + value, so kind 35 splits into suit 3 and value 5.
// Tiles a and b are read through the rule callbacks under the same dwRule, so both sides follow
// one rule mode.
int CMyCardSprite::IsSameKindAsEither(int nTile, int a, int b, DWORD dwRule) {
    if (nTile < 0) return 0;
    const int nKind = MJ_GetTileKind(nTile, dwRule);
    const int nSuit = nKind / 10;
    const int nValue = nKind % 10;
    const MJ_TileRuleCallbacks cb = MJ_GetTileRuleCallbacks();
    for (int t : {a, b})
        if (t >= 0 && cb.pfnSuit(t, dwRule) == nSuit && cb.pfnValue(t, dwRule) == nValue) return 1;
    return 0;
}

// ---------------------------------------------------------------- update

void CMyCardSprite::HideMarks() {
    HideAndRefresh(m_pWildMark);
    HideAndRefresh(m_pRiffMark);
}

// Height 600 gives 15, 3, 3, 0, 50 and height 768 gives 15, 3, 3, 7, 65. UpdateView stores the
// result in m_anMargins for the placement methods.
void CMyCardSprite::GetMarginsFor(int H, int anOut[5]) {
    anOut[0] = 15;
    anOut[1] = 3;
    anOut[2] = 3;
    if (H <= 600)
        anOut[3] = 0;
    else if (H < 768)
        anOut[3] = 5;
    else if (H < 900)
        anOut[3] = 7;
    else
        anOut[3] = 9;
    anOut[4] = H <= 600 ? 50 : 65;
}

// Repeats the naming and shrinking of ChooseName and UpdateImage, so a change there must be made
// here too. Both outputs stay untouched when it returns false.
bool CMyCardSprite::GetOwnFaceSize(double* pfWidth, double* pfHeight) {
    const int W = GetViewWidth();
    RECT rc{};
    CGameFrame::GetMainGameRect(&rc);
    char szName[24] = {};
    std::snprintf(szName, sizeof szName, "%s_largecard", LargePrefix(ClassOf(W, rc)));
    ImageInfo info;
    GetImageInfo(&info, szName, 0);
    if (info.pPicture == nullptr) return false;
    int w = static_cast<int>(info.nWidth);
    int h = static_cast<int>(info.nHeight);
    ShrinkBesidePanels(W, &w, &h);
    *pfWidth = w;
    *pfHeight = h;
    return true;
}

// The order matters: the margins feed the placement formulas, UpdateImage settles the face size
// those formulas read, and hand and river placement write m_nDepth, which is therefore read only
// afterwards.
void CMyCardSprite::UpdateView() {
    EndSlide();
    GetMarginsFor(GetViewHeight(), m_anMargins);

    // UpdateImage only lowers the opacity, so without this a tile once dimmed would stay dim.
    SetOpacity(1.0);
    if (m_pFace != nullptr) m_pFace->SetBlendColor(kEngineColorKey);

    POINT pt{0, 0};
    double dDepth = 0.0;
    switch (m_nPlace) {
        case TP_WALL:
            UpdateImage();
            GetWallPos(&pt);
            dDepth = m_nDepth;
            break;
        case TP_HAND:
            if (m_bShown == 0) {
                // Its marks would stand over an empty place.
                HideMarks();
                HideAndRefresh(this);
                return;
            }
            UpdateImage();
            GetHandPos(&pt);
            dDepth = m_nDepth;
            // UpdateImage hides a mark only when its flag is off. A wild tile moving from the
            // standing row into a laid set can keep its flag on, so the mark shown earlier must be
            // taken away here.
            if (m_nMeld != 0) HideMarks();
            break;
        case TP_RIVER:
            UpdateImage();
            GetRiverPos(&pt);
            dDepth = m_nDepth;
            HideMarks();
            break;
        case TP_THROWN:
            if (m_bShown == 0) {
                HideAndRefresh(this);
                HideAndRefresh(m_pThrowBack);
                HideMarks();
                return;
            }
            UpdateImage();
            GetThrownPos(&pt);
            dDepth = kLargeDepth;
            if (m_pThrowBack != nullptr && m_pFace != nullptr) {
                // Sized after UpdateImage so that the plate follows a shrunken face: a 60 by 80
                // face gets an 88 by 108 plate.
                m_pThrowBack->Resize(m_pFace->GetWidth() + kPlateMargin, m_pFace->GetHeight() + kPlateMargin);
                m_pThrowBack->SetPos(pt.x, pt.y);
                ShowAndRefresh(m_pThrowBack);
            }
            HideMarks();
            break;
        case TP_SHOWN:
            UpdateImage();
            GetShownPos(&pt);
            dDepth = m_nDepth;
            HideMarks();
            break;
        default:
            HideAndRefresh(this);
            HideAndRefresh(m_pThrowBack);
            HideMarks();
            return;
    }
    SetPos(pt.x, pt.y);
    SetZ(dDepth);
    ShowAndRefresh(this);
    if (m_nPlace != TP_THROWN) HideAndRefresh(m_pThrowBack);
}

// An own standing face on a k1366 screen gives 1366_largecard with the tile's face index as frame;
// the deal, back and side pictures use frame 0. On false the name is not written, and UpdateImage
// keeps the picture the face already has.
bool CMyCardSprite::ChooseName(char* pszName, size_t nSize, int* pnFrame) {
    const int W = GetViewWidth();
    RECT rc{};
    CGameFrame::GetMainGameRect(&rc);
    const ScreenClass c = ClassOf(W, rc);
    const bool bValid = IsFaceTile(m_nTile);
    const bool bFace = m_bFaceUp != 0 && bValid;
    const int nFace = bValid ? GetTileFaceIndex(m_nTile) : 0;
    const int p = m_nSeat;
    *pnFrame = 0;
    auto middle = [&](const char* pszPrefix, int k) {
        std::snprintf(pszName, nSize, "%s_middle%d", pszPrefix, k);
        *pnFrame = nFace;
        return true;
    };
    auto large = [&](int nFrame) {
        std::snprintf(pszName, nSize, "%s_largecard", LargePrefix(c));
        *pnFrame = nFrame;
        return true;
    };
    auto back = [&](int nSeat) {
        std::snprintf(pszName, nSize, "%s%s", BackPrefix(c), PairDigits(nSeat));
        return true;
    };
    switch (m_nPlace) {
        case TP_WALL:
            if (bFace) return middle(W < 1600 ? "800" : "1366", LyingDigit(p));
            std::snprintf(pszName, nSize, "1366_%s%s", W < 1600 ? "deal" : "back", PairDigits(p));
            return true;
        case TP_HAND:
            if (!IsPosition(p)) return false;
            if (m_nMeld == 0) {
                if (p == 3) return large(bFace ? nFace : kTileBackFrame);
                std::snprintf(pszName, nSize, "%s_side%d", LargePrefix(c), p);
                return true;
            }
            if (!bFace) return back(p);
            // A lying face takes the facing's view; the own seat has no
            // picture for a tile that faces itself and keeps its face.
            if (!IsPosition(m_nFacing) || (p == 3 && m_nFacing == 3)) return false;
            // The digit is the position opposite the facing: 0 gives 2, 1 gives 3, 2 gives 0 and 3
            // gives 1.
            return middle(MiddlePrefix(c), (m_nFacing + 2) % 4);
        case TP_RIVER:
        case TP_SHOWN:
            if (!bValid) return false;
            return middle(MiddlePrefix(c), LyingDigit(p));
        case TP_THROWN:
            return large(bValid ? nFace : kTileBackFrame);
        default:
            return false;
    }
}

// Leaves the face at its final size, which is why UpdateView calls it before any placement.
// Without a face it returns at once and the mark flags keep their old values.
void CMyCardSprite::UpdateImage() {
    if (m_pFace == nullptr) return;
    const int W = GetViewWidth();

    // 1-3. The marks: only while the game data holds nothing back.
    CMJMainGame* pView = GetView();
    IGameContext* pContext = pView != nullptr ? pView->GetGameContext() : nullptr;
    auto* pTable = dynamic_cast<CGameContext*>(pContext);
    const DWORD dwRule = pView != nullptr ? static_cast<DWORD>(pView->GetTileRuleMode()) : 0;
    const bool bMarksAllowed = pTable != nullptr && PendingWord(pContext) == 0 && IsFaceTile(m_nTile);
    m_bWildMarkOn =
        bMarksAllowed && MJ_IsWildTile(m_nTile, pTable->GetWildTile1(), pTable->GetWildTile2(), dwRule) != 0
            ? 1
            : 0;
    if (m_bWildMarkOn == 0) HideAndRefresh(m_pWildMark);
    int nRiff = pTable != nullptr ? pTable->GetRiffTile() : -1;
    // The red dragon is already the first tile compared below; when the riff tile is one too,
    // kRiffStandIn is compared in its place.
    if (nRiff >= 0 && MJ_GetTileKind(nRiff, 0) == kRedDragonKind) nRiff = kRiffStandIn;
    // Matching follows the table's rule mode, but the exclusion uses rule 0. A tile that counts as
    // the red dragon only under the table's rule can be marked; one that is the red dragon under
    // rule 0 is not.
    m_bRiffMarkOn = bMarksAllowed && IsSameKindAsEither(m_nTile, kRedDragonTile, nRiff, dwRule) != 0 &&
                            MJ_GetTileKind(m_nTile, 0) != kRedDragonKind
                        ? 1
                        : 0;
    if (m_bRiffMarkOn == 0) HideAndRefresh(m_pRiffMark);

    // 4-5. The picture of the scheme at its own size, or the one the face
    // had, fitted again to its own size so that a small-screen factor
    // never compounds. The own standing face is faded or dimmed.
    char szName[24] = {};
    int nFrame = 0;
    ImageInfo info;
    if (ChooseName(szName, sizeof szName, &nFrame)) GetImageInfo(&info, szName, nFrame);
    if (info.pPicture != nullptr) {
        m_pFace->SetImage(&info, true);
    } else {
        m_pFace->GetImageInfo(&info);
        if (info.pPicture != nullptr) m_pFace->Resize(info.nWidth, info.nHeight);
    }
    if (m_nPlace == TP_HAND && m_nSeat == 3 && m_nMeld == 0 && m_bFaceUp != 0 && IsFaceTile(m_nTile)) {
        if (m_bFaded != 0) SetOpacity(0.9);
        if (m_bDisabled != 0) SetOpacity(0.6);
    }

    // 6. The shadow strip under the face.
    if (m_pShadow != nullptr) {
        ImageInfo shadow;
        GetImageInfo(&shadow, "shadow", 0);
        // A picture 60 wide gives a strip 64 wide and 20 high. The shadow picture is only
        // measured: its height sets the strip's distance from the face's bottom edge.
        const int nWidth = info.nWidth + kShadowExtraWidth;
        // The same size keeps its pixels: no new canvas.
        if (m_pShadow->GetFrameWidth() != nWidth || m_pShadow->GetFrameHeight() != kShadowHeight)
            m_pShadow->ResizeBuffer(nWidth, kShadowHeight);
        m_pShadow->Resize(nWidth, kShadowHeight);
        m_pShadow->SetPos(m_pFace->GetX(), m_pFace->GetBottom() - shadow.nHeight / 2 + 3);
    }

    // 7. The marks of a tile standing in a hand.
    if (m_nPlace == TP_HAND && m_nMeld == 0) {
        if (m_bWildMarkOn != 0) ShowAndRefresh(m_pWildMark);
        if (m_bRiffMarkOn != 0) ShowAndRefresh(m_pRiffMark);
    }

    // 8. Smaller faces beside the open side panels on narrow screens.
    if (W < 1024 && mjsprite::SidePanelsShown()) {
        int w = Cut(m_pFace->GetWidth());
        int h = Cut(m_pFace->GetHeight());
        ShrinkBesidePanels(W, &w, &h);
        m_pFace->Resize(w, h);
    }

    // 9. The blitter's smooth path for faces drawn at another size.
    m_pFace->AddFlags(OF_SMOOTH_SCALE);
    m_pFace->Refresh();
}

// ---------------------------------------------------------------- placement

void CMyCardSprite::GetHandPos(POINT* pOut) {
    if (pOut == nullptr) return;
    const int p = m_nSeat;
    if (!IsPosition(p)) {
        *pOut = POINT{0, 0};
        return;
    }
    Frame f;
    ReadFrame(&f);
    const double fw = f.w;
    const double fh = f.h;
    const int RW = f.MW, RH = f.MH;
    // Means two things: the number of tiles in a standing row, but for a laid tile the number of
    // its set, counted from 0.
    const int n = m_nCount;
    const int HMX = m_anMargins[0], HMY = m_anMargins[3];
    auto M = [this](int k) { return TileMetric(k); };

    if (m_nMeld == 0) {
        const int i = m_nIndex;
        // Side tiles overlap by M(20), so each advances the column by q. nSideSpan is half the
        // column with its gap: 14 tiles with fh 50 and M(20) 20 give q 30 and (420 + 20 + 12) / 2
        // = 226.
        const int q = Cut(fh - M(20));
        const int nSideSpan = (n * q + M(20) + 12) / 2;
        switch (p) {
            case 3: {
                m_nDepth = 2800 - i;
                // Tile 0 stands at the right end and the others run left beyond a 12-pixel gap.
                // With 14 tiles 50 wide half the row is 356, so tile 0 is centred 331 right of the
                // middle, tile 1 at 269 right and tile 13 at 331 left.
                pOut->x = Cut(f.L + RW / 2 + (fw * n + 12) / 2 - fw * i - fw / 2) - (i > 0 ? 12 : 0);
                const bool bLifted = m_bSelected != 0 || (m_bHighlighted != 0 && m_bDisabled == 0);
                pOut->y = Cut(f.B - HMY - 35 - fh / 2) - (bLifted ? 10 : 0);
                break;
            }
            case 1:
                m_nDepth = 2400 + i;
                pOut->x = Cut(f.L + RW / 2 - (fw * n + 10) / 2 + fw * i + fw / 2) + (i > 0 ? 10 : 0);
                pOut->y = Cut(f.T + HMY + 35 + fh / 2);
                break;
            case 0:
                // Tile 0 is the lowest and depth falls going up, so each tile covers the edge of
                // the one above. With the span of 226, tile 0 is centred 166 below the middle and
                // tile 1 at 124: a step of 30 plus the gap of 12.
                m_nDepth = 2400 - i;
                pOut->x = Cut(f.L + 35 + HMX + fw / 2);
                pOut->y = Cut(f.T + RH / 2 + nSideSpan - fh / 2) - q * i - 35 - (i > 0 ? 12 : 0);
                break;
            default:
                m_nDepth = 2400 + i;
                pOut->x = Cut(f.R - HMX - 35 - fw / 2);
                pOut->y = Cut(f.T + RH / 2 - nSideSpan + fh / 2) + q * i - 35 + (i > 0 ? 12 : 0);
                break;
        }
        return;
    }

    // A laid set: one step per set along the row from where the sets begin;
    // tiles 3 and 4 lie on top of the second and the first tile. The view
    // lays no tile past index 4; one would lie at the set's start.
    const int i = m_nIndex >= 0 && m_nIndex <= 4 ? m_nIndex : 0;
    const int G = GetMeldRowStart(p);
    // Along the row: the turned tile's length, the others' and tile 3's and
    // tile 4's shift (the side rows lift them along the row).
    int nTurned = 0, nTile = 0, nLift3 = 0, nLift4 = 0;
    switch (p) {
        case 3:
            nTurned = M(14), nTile = M(16);
            break;
        case 1:
            nTurned = M(8), nTile = M(10);
            break;
        case 0:
            // The lifts differ in sign between the side seats because this row runs down the
            // screen and the other one up; both move the stacked tiles upward.
            nTurned = M(17), nTile = M(7), nLift3 = -M(9), nLift4 = -M(9);
            break;
        default:
            nTurned = M(17), nTile = M(13), nLift3 = M(15), nLift4 = M(15);
            break;
    }
    const int nStep = nTurned + 2 * nTile;
    int nOffset = 0;
    if (m_nMeldShape == 0) {
        // Shape 0 puts the turned tile first, other shapes put it last. With nTurned 60 and nTile
        // 50 a set is 160 long and its tiles start at 0, 60 and 110 here, or 0, 50 and 100 below.
        // Tile 3 returns to the second start and tile 4 to the first, plus any lift.
        const int anOffset[5] = {0, nTurned, nTurned + nTile, nTurned + nLift3, nLift4};
        nOffset = anOffset[i];
    } else {
        const int anOffset[5] = {0, nTile, 2 * nTile, nTile + nLift3, nLift4};
        nOffset = anOffset[i];
    }
    const bool bOnTop = i == 3 || i == 4;
    switch (p) {
        case 3:
            // The flat tiles get 2800, 2799 and 2798, so 2800 for tile 3 and 2801 for tile 4 put
            // each in front of the tile it lies on.
            m_nDepth = i == 3 ? 2800 : (i == 4 ? 2801 : 2800 - i);
            pOut->x = Cut(G + n * nStep + nOffset + fw / 2);
            pOut->y = Cut(f.B - HMY - 35 - fh / 2) - (bOnTop ? M(18) : 0);
            break;
        case 1:
            m_nDepth = 2400 + i;
            pOut->x = Cut(G - n * nStep - nOffset - fw / 2);
            pOut->y = Cut(f.T + HMY + 35 + fh / 2) - (bOnTop ? M(12) : 0);
            break;
        case 0:
            // Three depths per set keep lower sets in front. In set 1 the flat tiles get 2403 to
            // 2405, tile 3 gets 2406 over tile 1's 2404, and tile 4 gets 2405 over tile 0's 2403.
            m_nDepth = i == 4 ? 2402 + 3 * n : 2400 + 3 * n + i;
            pOut->x = Cut(f.L + 35 + HMX + fw / 2);
            pOut->y = Cut(G + n * nStep + nOffset + fh / 2);
            break;
        default:
            // This row climbs the screen, so flat depths fall with n and i. Tiles 3 and 4 need no
            // set number: 2400 and 2401 already exceed the tiles beneath them in each set.
            m_nDepth = i == 3 ? 2400 : (i == 4 ? 2401 : 2400 - 3 * n - i);
            pOut->x = Cut(f.R - HMX - 35 - fw / 2);
            pOut->y = Cut(G - n * nStep - nOffset - fh / 2) - 35;
            break;
    }
}

// Writes m_nDepth as well as pOut. Seats 3 and 1 overlap their rows by M18, while the side seats
// overlap the tiles within a column. The third row lies on the other two and gets depths above
// theirs.
void CMyCardSprite::GetRiverPos(POINT* pOut) {
    if (pOut == nullptr) return;
    const int p = m_nSeat;
    if (!IsPosition(p)) {
        *pOut = POINT{0, 0};
        return;
    }
    Frame f;
    ReadFrame(&f);
    const double fw = f.w;
    const double fh = f.h;
    const int RW = f.MW, RH = f.MH;
    const int HMX = m_anMargins[0], RMX = m_anMargins[1], RMT = m_anMargins[2];
    const int HMY = m_anMargins[3], RMB = m_anMargins[4];
    auto M = [this](int k) { return TileMetric(k); };
    const int S = M(5) + M(6) + 3;
    const int M18 = M(18);
    const int i = m_nIndex;
    // Row 1 holds 12 tiles, row 2 ten, row 3 the rest; j counts within the row.
    const int nRow = i < 12 ? 1 : (i < 22 ? 2 : 3);
    const int j = nRow == 1 ? i : (nRow == 2 ? i - 12 : i - 22);
    const double q = fh - M18;
    switch (p) {
        case 3: {
            // The lower edge of the first row. With fh 60 and M18 20 the rows are centred 30, 70
            // and 60 above it. The first row covers part of the second and so has the greater
            // depth.
            const int Y3 = f.B - RMB - HMY - M(1) - S - 35;
            if (nRow == 1) {
                m_nDepth = 200;
                *pOut = POINT{Cut(f.L + (RW - 12 * fw) / 2 + fw * j + fw / 2), Cut(Y3 - fh / 2)};
            } else if (nRow == 2) {
                m_nDepth = 100;
                *pOut = POINT{Cut(f.L + (RW - 10 * fw) / 2 + fw * j + fw / 2), Cut(Y3 - fh / 2 - fh + M18)};
            } else {
                m_nDepth = 300;
                *pOut = POINT{Cut(f.L + (RW - 9 * fw) / 2 + fw * j + fw / 2), Cut(Y3 - fh)};
            }
            break;
        }
        case 1: {
            // The upper edge of the first row; the others follow downward, with tiles running
            // right to left. Here the second row covers part of the first, hence 200 against 100.
            const int Y1 = f.T + 35 + S + M(6) + M(23) + M(24) + HMY + RMT;
            const int Cx = f.L + RW / 2;
            if (nRow == 1) {
                m_nDepth = 100;
                *pOut = POINT{Cut(Cx + 6 * fw - fw * j - fw / 2), Cut(Y1 + fh / 2)};
            } else if (nRow == 2) {
                m_nDepth = 200;
                *pOut = POINT{Cut(Cx + 5 * fw - fw * j - fw / 2), Cut(Y1 + fh / 2 + fh - M18)};
            } else {
                m_nDepth = 300;
                *pOut = POINT{Cut(Cx + 4.5 * fw - fw * j - fw / 2), Cut(Y1 + fh)};
            }
            break;
        }
        case 0: {
            const int X0 = f.L + 35 + S + M(8) + HMX + RMX;
            if (nRow == 1) {
                // Depth rises down the column. The constants allow for the tiles already laid: 188
                // + 12 is 200 and 278 + 22 is 300, so the three columns begin at 100, 200 and 300.
                m_nDepth = 100 + i;
                *pOut = POINT{Cut(X0 + fw / 2), Cut(f.T + (fh + RH - 12 * q - M18) / 2 + q * j) - 35};
            } else if (nRow == 2) {
                m_nDepth = 188 + i;
                *pOut = POINT{Cut(X0 + fw + fw / 2), Cut(f.T + (fh + RH - 10 * q - M18) / 2 + q * j) - 35};
            } else {
                m_nDepth = 278 + i;
                *pOut = POINT{Cut(X0 + fw), Cut(f.T + (fh + RH - 7 * q - M18) / 2 + q * j) - 35};
            }
            break;
        }
        default: {
            const int X2 = f.R - RMX - HMX - M(14) - S - 35;
            const int Cy = f.T + RH / 2;
            if (nRow == 1) {
                // This column fills from the bottom up, so depth falls with i and each tile stays
                // in front of the one above: 100 down to 89 here, 200 down to 191 in the second
                // column.
                m_nDepth = 100 - i;
                *pOut = POINT{Cut(X2 - fw / 2), Cut(Cy + (12 * q - M18) / 2 - q * j - fh / 2) - 35};
            } else if (nRow == 2) {
                m_nDepth = 212 - i;
                *pOut = POINT{Cut(X2 - fw / 2 - fw), Cut(Cy + (10 * q - M18) / 2 - q * j - fh / 2) - 35};
            } else {
                m_nDepth = 300 - i;
                *pOut = POINT{Cut(X2 - fw), Cut(Cy + (7 * q - M18) / 2 - q * j - M18 - fh / 2) - 35};
            }
            break;
        }
    }
}
