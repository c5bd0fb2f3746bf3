// The tile sprite: its picture by place, seat position, screen class and
// table style, and its place on the table by the placement formulas of each
// place. Every formula reads the table rectangle (L, T, R, B), the drawing
// surface (W, H), the face's size (w, h) and the view's tile metrics; doubles
// are cut toward zero where the formulas say int.
//
//   engine hooks ........ OnCreate, OnMessage, Reset, BindClick
//   update .............. UpdateView, UpdateImage, ChooseFace, ShowSpecialFace
//   placement ........... GetWallPos, GetThrownPos, GetHandPos, GetRiverPos,
//                         GetShownPos, GetMeldRowStart
#include "mjclient/MJTileSprite.h"

#include <cstdio>

#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJSpriteNames.h"
#include "rules/MJTiles.h"

namespace {

using mjsprite::Cut;
using mjsprite::IsPosition;
using mjsprite::PairDigits;
using mjsprite::SidePanelsShown;

// Thrown tiles stand above the depths the placement methods write, which start from 2800 at most,
// so a throw covers hands, melds and rivers.
constexpr double kSpriteThrownDepth = 3000.0;
// One step under the thrown tile, so the plate shows as a border around the face and still covers
// the rest of the table.
constexpr double kPlateDepth = 2999.0;
// Added once to the width and once to the height of the face, so a 60 by 90 face gets an 88 by 118
// plate.
constexpr int kPlateMargin = 28;
constexpr int kShadowHeight = 20;
constexpr int kShadowExtraWidth = 4;

// The column of a wall tile: both layers of a stack share it.
int WallColumn(int i) {
    // Tiles 0 and 1 give column 0, tiles 2 and 3 column 1. The odd branch matters for the index -1
    // that Reset leaves: it gives column -1, where a plain division by 2 would give 0.
    return i % 2 == 0 ? i / 2 : (i - 1) / 2;
}

// The style-0 wall's pictures by surface height.
int WallSet(int H) {
    // ChooseFace and UpdateImage both take the set from here, so a face in the wall is measured
    // against the same deal picture its neighbours use. A height of 600 gives set 1, 768 gives set
    // 2 and 1080 gives set 3.
    if (H <= 600) return 1;
    return H <= 900 ? 2 : 3;
}

}  // namespace

// ---------------------------------------------------------------- engine hooks

CMJMainGame* CMJTileSprite::GetView() {
    // The owner is tried first and the lookup by name is the fallback. Both casts can fail, so the
    // result may be null and callers have to test it.
    if (auto* pView = dynamic_cast<CMJMainGame*>(GetOwner())) return pView;
    return dynamic_cast<CMJMainGame*>(FindObjectByName("MainGame"));
}

// The face comes first because the shadow hangs on it and the events are bound to it. If it cannot
// be made, the method ends with no shadow, plate or events, which is why the other methods test
// m_pFace.
void CMJTileSprite::OnCreate() {
    ImageInfo face;
    GetImageInfo(&face, "1366_largecard", 0);
    m_pFace = dynamic_cast<PictureObject*>(CreatePictureObject(&face));
    if (m_pFace == nullptr) return;
    m_pFace->SetPos(GetX(), GetY());
    m_pFace->SetZ(GetZ());
    // UpdateView moves only the sprite; this link is what carries the face along with it.
    SetBody(m_pFace, LINK_FOLLOW_ALL);

    ImageInfo shadow;
    GetImageInfo(&shadow, "shadow", 0);
    m_pShadow = CreateTextObject(shadow.nWidth, shadow.nHeight, kTextObjectKey);
    if (m_pShadow != nullptr) {
        // A missing picture skips just the drawing; the canvas object still exists, so UpdateImage
        // can size and place it.
        if (shadow.pPicture != nullptr) m_pShadow->DrawImage(&shadow, 0, 0, 0, 0, 0.0, 1.0);
        m_pShadow->SetZ(m_pFace->GetZ() - 1.0);
        m_pFace->AttachChild(m_pShadow, LINK_FOLLOW_ALL);
    }

    // The plate is not attached to the face, unlike the shadow. UpdateView therefore has to size,
    // place, show and hide it itself.
    ImageInfo plate;
    GetImageInfo(&plate, "throw_cardbk", 0);
    m_pThrowBack = CreateTextObject(plate.nWidth, plate.nHeight, kTextObjectKey);
    if (m_pThrowBack != nullptr) {
        if (plate.pPicture != nullptr) m_pThrowBack->DrawImage(&plate, 0, 0, 0, 0, 0.0, 1.0);
        m_pThrowBack->SetZ(kPlateDepth);
        // Shown only under a thrown tile: never at the origin before one.
        m_pThrowBack->Hide();
        m_pThrowBack->Refresh();
    }

    CMJMainGame* pView = GetView();
    const DWORD dwView = pView != nullptr ? pView->GetId() : 0;
    // The sprite's own address goes along with each event, so the receiver can tell which tile it
    // came from.
    const auto self = reinterpret_cast<uintptr_t>(this);
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    // A looker-on gets enter and leave under notices of their own, and the return skips the
    // right-button events. The left click is bound apart from both cases, in BindClick.
    if (pApp != nullptr && pApp->IsLookOn()) {
        m_pFace->BindEvent(EM_MOUSE_ENTER, dwView, NM_MJ_LOOKON_TILE_ENTER, self, 0);
        m_pFace->BindEvent(EM_MOUSE_LEAVE, dwView, NM_MJ_LOOKON_TILE_LEAVE, self, 0);
        return;
    }
    m_pFace->BindEvent(EM_MOUSE_ENTER, dwView, NM_MJ_TILE_ENTER, self, 0);
    m_pFace->BindEvent(EM_MOUSE_LEAVE, dwView, NM_MJ_TILE_LEAVE, self, 0);
    m_pFace->BindEvent(EM_RBUTTON_DOWN, dwView, NM_MJ_TILE_RBUTTON_DOWN, self, 0);
    m_pFace->BindEvent(EM_RBUTTON_UP, dwView, NM_MJ_TILE_RBUTTON_UP, self, 0);
    m_pFace->BindEvent(EM_RBUTTON_DRAG, dwView, NM_MJ_TILE_RBUTTON_DRAG, self, 0);
}

DWORD CMJTileSprite::OnMessage(MsgRecord* pRecord) {
    // A relayout request is answered here with 1 and does not reach the base class; other
    // messages, and a null record, are passed on.
    if (pRecord != nullptr && pRecord->message == NM_TILE_RELAYOUT) {
        UpdateView();
        return 1;
    }
    return BaseObject::OnMessage(pRecord);
}

// Only fields change here. The picture, the position and a running slide stay as they are until
// the next UpdateView, which hides the sprite because TP_FREE has no placement.
void CMJTileSprite::Reset() {
    // 200 lies outside the face range 0-143, so IsFaceTile fails and no face frame is looked up
    // for a reset tile.
    m_nTile = 200;
    m_bFaceUp = 0;
    m_nFacing = 0;
    m_bInHandRow = 0;
    m_bSelected = 0;
    m_nNoticeWord = 0;
    m_bShown = 0;
    m_bDisabled = 0;
    m_nMeldShape = 0;
    m_nMeld = 0;
    // -1 is no seat position: GetHandPos and GetRiverPos answer it with the origin, and GetWallPos
    // treats it as position 0.
    m_nSeat = -1;
    for (int& n : m_anWords) n = 0;
    m_nIndex = -1;
    m_nCount = 0;
    m_nSpare = -1;
    m_bMarked = 0;
    m_bFaded = 0;
    m_bHighlighted = 0;
    m_nDepth = 0;
    m_nPlace = TP_FREE;
}

void CMJTileSprite::BindClick(DWORD dwNotice) {
    if (m_pFace == nullptr) return;
    // The old binding goes first, so calling this again replaces the notice instead of adding a
    // second one to the same click.
    m_pFace->UnbindEvent(EM_LBUTTON_CLICK);
    CMJMainGame* pView = GetView();
    m_pFace->BindEvent(EM_LBUTTON_CLICK, pView != nullptr ? pView->GetId() : 0, dwNotice,
                       reinterpret_cast<uintptr_t>(this), 0);
}

// Turns suit and value into a frame number, with the suits laid end to end. With values counted
// from 1, suit 0 starts at frame 0, suit 1 at 9, suit 2 at 18, suit 3 at 27 and suit 4 at 34.
// Value 5 of suit 1 is frame 13.
int CMJTileSprite::GetTileFaceIndex(int nTile) {
    const int nValue = MJ_GetTileValue(nTile, 0);
    switch (MJ_GetTileSuit(nTile, 0)) {
        case 0:
            return nValue - 1;
        case 1:
            return nValue + 8;
        case 2:
            return nValue + 17;
        case 3:
            return nValue + 26;
        case 4:
            return nValue + 33;
        default:
            // An unknown suit shares frame 0 with the first tile of suit 0, so callers check the
            // id with IsFaceTile beforehand.
            return 0;
    }
}

// ---------------------------------------------------------------- update

void CMJTileSprite::EndSlide() {
    // 0 means no slide is running. Clearing the handle after the stop keeps a second call from
    // stopping the same action again.
    if (m_uSlide == 0) return;
    StopAction(m_uSlide);
    m_uSlide = 0;
}

// Lays the tile out anew from its fields: margins, then picture, then position, then depth. The
// order matters because each step reads what the one before it has written.
void CMJTileSprite::UpdateView() {
    // A slide still running could move the sprite away from the position set below.
    EndSlide();
    const int W = GetViewWidth();
    const int H = GetViewHeight();
    // The placement methods read these five entries as SM, SWG, TWG, RM and BWG, in that order, so
    // they must be set before the switch. A 1366 by 768 surface gives 30, 60, 3, 7 and 65.
    m_anMargins[0] = W <= 800 ? 15 : 30;
    m_anMargins[1] = W >= 1600 ? 120 : (W >= 1280 ? 60 : 3);
    m_anMargins[2] = 3;
    if (H <= 600)
        m_anMargins[3] = 0;
    else if (H < 768)
        m_anMargins[3] = 5;
    else if (H < 900)
        m_anMargins[3] = 7;
    else
        m_anMargins[3] = 9;
    m_anMargins[4] = H <= 600 ? 50 : 65;

    // UpdateImage sets opacity and mark colour only when a flag asks for them. Without this reset
    // a tile would keep the look of a flag that has since been cleared.
    SetOpacity(1.0);
    if (m_pFace != nullptr) m_pFace->SetBlendColor(kEngineColorKey);

    POINT pt{0, 0};
    bool bPlaced = true;
    bool bThrown = false;
    // In each placed case UpdateImage runs before the position method, because the formulas use
    // the size of the face and the view's metrics, and UpdateImage changes both.
    switch (m_nPlace) {
        case TP_WALL:
            UpdateImage();
            // GetWallPos writes no depth, so a wall tile is drawn at whatever m_nDepth already
            // holds.
            GetWallPos(&pt);
            break;
        case TP_HAND:
            if (m_bShown == 0) {
                bPlaced = false;
                break;
            }
            UpdateImage();
            GetHandPos(&pt);
            break;
        case TP_RIVER:
            UpdateImage();
            GetRiverPos(&pt);
            break;
        case TP_THROWN:
            // Hidden with its plate (below).
            if (m_bShown == 0) {
                // bThrown stays false here, and that is what hides the plate at the end of the
                // method.
                bPlaced = false;
                break;
            }
            UpdateImage();
            GetThrownPos(&pt);
            bThrown = true;
            break;
        case TP_SHOWN:
            UpdateImage();
            GetShownPos(&pt);
            break;
        default:
            bPlaced = false;
            break;
    }
    if (bPlaced) {
        SetPos(pt.x, pt.y);
        // After the position: the routines write the depth they want.
        SetZ(bThrown ? kSpriteThrownDepth : static_cast<double>(m_nDepth));
        if (bThrown && m_pThrowBack != nullptr && m_pFace != nullptr) {
            // The plate is fitted on each update because the face changes size with the screen
            // class and the side panels.
            m_pThrowBack->Resize(m_pFace->GetWidth() + kPlateMargin, m_pFace->GetHeight() + kPlateMargin);
            m_pThrowBack->SetPos(pt.x, pt.y);
            m_pThrowBack->Show();
            m_pThrowBack->Refresh();
        }
        Show();
    } else {
        Hide();
    }
    Refresh();
    // Runs for every place but a shown throw, so the plate disappears when a thrown tile moves on
    // to the river or a meld.
    if (!bThrown && m_pThrowBack != nullptr) {
        m_pThrowBack->Hide();
        m_pThrowBack->Refresh();
    }
}

// Picks a picture name and frame from place, seat, screen class and table style without touching
// the sprite. An empty name is a valid answer and tells UpdateImage to keep the present picture.
void CMJTileSprite::ChooseFace(FaceChoice* pChoice) {
    FaceChoice& c = *pChoice;
    c.szName[0] = '\0';
    c.nFrame = 0;
    const int W = GetViewWidth();
    const int H = GetViewHeight();
    RECT rc{};
    CGameFrame::GetMainGameRect(&rc);
    // The class depends on the table rectangle as well as the surface: a 1366 wide surface with a
    // table only 780 wide still uses the "800" pictures.
    const bool bLarge = mjsprite::IsLargeScreen(W, rc);
    // Large faces and side views come in four classes, lying faces in three.
    const char* pszFour = !bLarge ? "800" : (W < 1366 ? "1024" : (W < 1600 ? "1366" : "1600"));
    // There is no "1024" class here, so large screens from 1024 to 1599 wide share the "1366"
    // pictures.
    const char* pszThree = !bLarge ? "800" : (W < 1600 ? "1366" : "1600");
    const bool bValid = mjsprite::IsFaceTile(m_nTile);
    const bool bFace = m_bFaceUp != 0 && bValid;
    // The 0 for an invalid id is only a filler; the branches below use nFace after checking bFace
    // or bValid.
    const int nFace = bValid ? GetTileFaceIndex(m_nTile) : 0;
    const int p = m_nSeat;
    auto name = [&c](const char* pszFormat, const char* pszA, int n) {
        std::snprintf(c.szName, sizeof c.szName, pszFormat, pszA, n);
    };
    switch (m_nPlace) {
        case TP_WALL:
            if (bFace) {
                // The seat number is part of the name, as each position has its own lying picture:
                // seat 2 on a 1680 wide surface gives "1366_middle2".
                name("%s_middle%d", W >= 1600 ? "1366" : "800", p);
                c.nFrame = nFace;
            } else if (m_nTableStyle != 0) {
                // Seats 0 and 2 share one picture and seats 1 and 3 the other. Seat 1 gives
                // "1366_deal13" below a width of 1600 and "1366_back13" from there on.
                std::snprintf(c.szName, sizeof c.szName, "1366_%s%s", W >= 1600 ? "back" : "deal",
                              PairDigits(p));
            } else {
                // This wall goes by height alone: seat 0 at a height of 768 gives "wa2_deal02".
                std::snprintf(c.szName, sizeof c.szName, "wa%d_deal%s", WallSet(H), PairDigits(p));
            }
            break;
        case TP_HAND:
            // Concealed tiles. Seat 3 gets the large faces, or the back frame when the tile is not
            // face up; the other seats get a side view whatever m_bFaceUp says.
            if (m_nMeld == 0) {
                if (p == 3) {
                    std::snprintf(c.szName, sizeof c.szName, "%s_largecard", pszFour);
                    c.nFrame = bFace ? nFace : kTileBackFrame;
                } else if (IsPosition(p)) {
                    name("%s_side%d", pszFour, p);
                }
            } else if (bFace) {
                // A tile facing its own seat keeps the picture it has.
                if (IsPosition(m_nFacing) && m_nFacing != p) {
                    // The picture is that of the position opposite the one faced: facing 1 gives
                    // "middle3" and facing 2 gives "middle0".
                    name("%s_middle%d", pszThree, (m_nFacing + 2) % 4);
                    c.nFrame = nFace;
                }
            } else if (IsPosition(p)) {
                // Face-down meld tiles use the wall's kind of backs. Seat 2 on a large 1440 wide
                // screen gives "1366_back02".
                const char* pszSet = !bLarge ? "1366_deal" : (W < 1600 ? "1366_back" : "1600_back");
                std::snprintf(c.szName, sizeof c.szName, "%s%s", pszSet, PairDigits(p));
            }
            break;
        case TP_RIVER:
            if (bValid) {
                // The two styles switch sets at different widths, and style 0 ignores the table
                // rectangle: at exactly 1366 wide it still takes the "800" set.
                if (m_nTableStyle != 0)
                    name("%s_middle%d", pszThree, p);
                else
                    name("%s_middle%d", W > 1366 ? "1366" : "800", p);
                c.nFrame = nFace;
            }
            break;
        case TP_THROWN:
            std::snprintf(c.szName, sizeof c.szName, "%s_largecard", pszFour);
            // A throw shows its face whatever m_bFaceUp says, and the same large picture serves
            // all seats; an invalid id shows the back.
            c.nFrame = bValid ? nFace : kTileBackFrame;
            break;
        case TP_SHOWN:
            if (bValid) {
                name("%s_middle%d", pszThree, p);
                c.nFrame = nFace;
            }
            break;
        default:
            break;
    }
}

// Applies the choice of ChooseFace, then fits size, shadow and colour. The sizing steps build on
// each other: own size first, then the wall factor, then the panel scale, and the placement
// methods read the final result.
void CMJTileSprite::UpdateImage() {
    if (m_pFace == nullptr) return;
    const int W = GetViewWidth();
    const int H = GetViewHeight();
    FaceChoice choice;
    ChooseFace(&choice);
    const bool bValid = mjsprite::IsFaceTile(m_nTile);
    const bool bFace = m_bFaceUp != 0 && bValid;
    // Only seat 3's hand tiles outside a meld can be faded, disabled or marked in the picture.
    const bool bOwnConcealed = m_nPlace == TP_HAND && m_nSeat == 3 && m_nMeld == 0;

    // 1. Own faces: faded, then disabled, then marked; the last one set wins.
    if (bOwnConcealed && bFace) {
        if (m_bFaded) SetOpacity(0.9);
        if (m_bDisabled) SetOpacity(0.6);
        if (m_bMarked) SetOpacity(0.7);
    }

    // A name of a picture the packs do not hold chooses nothing either.
    ImageInfo info;
    if (choice.szName[0] != '\0') GetImageInfo(&info, choice.szName, choice.nFrame);
    const bool bChosen = info.pPicture != nullptr;

    // 2. The style-0 wall: faces as large as the deal pictures of the wall.
    double dFactor = 1.0;
    // Seats 0 and 2 match the deal picture by width, the others by height, and the one factor is
    // applied to both sides so the proportions hold. A face 40 wide against a deal picture 30 wide
    // gives 0.75. A missing deal picture or a zero size leaves 1.0, which also avoids a division
    // by zero.
    if (bChosen && m_nPlace == TP_WALL && bFace && m_nTableStyle == 0) {
        char szDeal[24];
        std::snprintf(szDeal, sizeof szDeal, "wa%d_deal%s", WallSet(H), PairDigits(m_nSeat));
        ImageInfo deal;
        GetImageInfo(&deal, szDeal, 0);
        if (deal.pPicture != nullptr) {
            if (m_nSeat == 0 || m_nSeat == 2) {
                if (info.nWidth > 0) dFactor = static_cast<double>(deal.nWidth) / info.nWidth;
            } else if (info.nHeight > 0) {
                dFactor = static_cast<double>(deal.nHeight) / info.nHeight;
            }
        }
    }

    // 3. The picture at its own size, times the wall factor. A kept picture
    // is fitted again from its own size, so a size factor never compounds.
    if (bChosen) {
        m_pFace->SetImage(&info, true);
    } else {
        ImageInfo kept;
        m_pFace->GetImageInfo(&kept);
        // Starting from the present size instead, two updates in a row at a scale of 0.75 would
        // leave the face at 0.5625.
        if (kept.pPicture != nullptr) m_pFace->Resize(kept.nWidth, kept.nHeight);
    }
    m_pFace->Resize(m_pFace->GetWidth() * dFactor, m_pFace->GetHeight() * dFactor);

    // 4. The shadow strip under the face.
    if (m_pShadow != nullptr) {
        ImageInfo shadow;
        GetImageInfo(&shadow, "shadow", 0);
        // The canvas needs whole pixels while the drawn width keeps its fraction: a face 45.5 wide
        // gives a canvas of 49 drawn at 49.5.
        const double dWidth = m_pFace->GetWidth() + kShadowExtraWidth;
        const int nWidth = Cut(dWidth);
        // The same size keeps its pixels: no new canvas.
        if (m_pShadow->GetFrameWidth() != nWidth || m_pShadow->GetFrameHeight() != kShadowHeight)
            m_pShadow->ResizeBuffer(nWidth, kShadowHeight);
        m_pShadow->Resize(dWidth, kShadowHeight);
        // The offset comes from the height of the shadow picture, not from kShadowHeight: a
        // picture 20 high puts the strip at the face's bottom minus 7.
        m_pShadow->SetPos(m_pFace->GetX(), m_pFace->GetBottom() - shadow.nHeight / 2 + 3);
    }

    // 5. A marked own tile, face or back, takes the mark colour.
    if (bOwnConcealed && m_bMarked) m_pFace->SetBlendColor(kTileMarkColor);

    // 6. Smaller faces beside the side panels on narrow screens.
    double dScale = 1.0;
    // Open panels take width from the table, so faces shrink to 0.75 up to a width of 800 and to
    // 0.83 below 1024. Wider surfaces keep the full size.
    if (SidePanelsShown()) {
        if (W <= 800)
            dScale = 0.75;
        else if (W < 1024)
            dScale = 0.83;
    }
    m_dScale = dScale;
    // The size is cut before the scale is applied, not after, so the result may hold a fraction:
    // 45.5 becomes 45 and then 33.75.
    m_pFace->Resize(Cut(m_pFace->GetWidth()) * dScale, Cut(m_pFace->GetHeight()) * dScale);
    // The view gets the scale on each update, 1.0 included. It has to happen before the position
    // methods run, because they combine these metrics with the size of the scaled face.
    if (CMJMainGame* pView = GetView()) pView->ScaleTileMetrics(dScale);

    // 7. The blitter's smooth path for faces drawn at another size.
    m_pFace->AddFlags(OF_SMOOTH_SCALE);
    m_pFace->Refresh();
}

// Swaps in the special frame of the large face set for the present screen class. Place and fields
// stay as they are, so the next UpdateImage that chooses a picture replaces it; if the frame is
// missing, the face stays as it was.
void CMJTileSprite::ShowSpecialFace() {
    if (m_pFace == nullptr) return;
    const int W = GetViewWidth();
    RECT rc{};
    CGameFrame::GetMainGameRect(&rc);
    const bool bLarge = mjsprite::IsLargeScreen(W, rc);
    const char* pszName =
        !bLarge ? "800_largecard"
                : (W < 1366 ? "1024_largecard" : (W < 1600 ? "1366_largecard" : "1600_largecard"));
    ImageInfo info;
    GetImageInfo(&info, pszName, kTileSpecialFrame);
    if (info.pPicture == nullptr) return;
    m_pFace->SetImage(&info, true);
    m_pFace->Refresh();
}

// ---------------------------------------------------------------- placement

void CMJTileSprite::ReadFrame(Frame* pOut) {
    RECT rc{};
    CGameFrame::GetMainGameRect(&rc);
    pOut->L = rc.left;
    pOut->T = rc.top;
    pOut->R = rc.right;
    pOut->B = rc.bottom;
    pOut->MW = rc.right - rc.left;
    pOut->MH = rc.bottom - rc.top;
    pOut->W = GetViewWidth();
    pOut->H = GetViewHeight();
    pOut->w = m_pFace != nullptr ? m_pFace->GetWidth() : 0.0;
    pOut->h = m_pFace != nullptr ? m_pFace->GetHeight() : 0.0;
}

// Without a view each metric reads as 0, so the formulas still give a position, only without the
// spacing.
int CMJTileSprite::TileMetric(int k) {
    CMJMainGame* pView = GetView();
    return pView != nullptr ? pView->GetTileMetric(k) : 0;
}

int CMJTileSprite::RowMetric(int k) {
    CMJMainGame* pView = GetView();
    return pView != nullptr ? pView->GetRowMetric(k) : 0;
}

// Finds where a seat's row of melds begins, measured from a full hand centred on its side, so the
// start does not move as the hand shrinks. GetHandPos adds the meld's number and the tile's offset
// to it.
int CMJTileSprite::GetMeldRowStart(int nPosition) {
    Frame f;
    ReadFrame(&f);
    CMJMainGame* pView = GetView();
    const int F = pView != nullptr ? pView->GetFullHandTiles() : 14;
    // Entries 7 to 18 hold three metrics for each position. MS is the step between upright tiles
    // and MD the room of a tile laid across; the third, at 9 + 3k, is the raise that GetHandPos
    // reads as MR.
    auto MS = [this](int k) { return TileMetric(7 + 3 * k); };
    auto MD = [this](int k) { return TileMetric(8 + 3 * k); };
    const int HO0 = TileMetric(20), HS0 = TileMetric(21), HS1 = TileMetric(22);
    const int HO2 = TileMetric(26), HS2 = TileMetric(27);
    switch (nPosition) {
        case 0:
            // From the low end of the centred hand this goes back up by four melds of MD(3) + 2 *
            // MS(0), two hand steps, 62 pixels and HO0. The melds then run downward from here.
            return f.T + f.MH / 2 + (F * HS0 + HO0 + 12) / 2 - 2 * (HS0 + 2 * (MD(3) + 2 * MS(0)) + 31) - HO0;
        case 1:
            // From the left end of the centred hand this goes right by four melds, two hand steps
            // and 50 pixels. GetHandPos subtracts from it, so the melds run leftward.
            return f.L + f.MW / 2 + 2 * (HS1 + 2 * (MD(0) + 2 * MS(1))) + 50 - (F * HS1 + 10) / 2;
        case 2:
            // Lies below the top end of the centred hand by four melds and four hand steps, less 8
            // pixels, plus HO2; the melds run upward from here.
            return f.T + f.MH / 2 + HO2 + 4 * (MD(3) + 2 * MS(2) + HS2) - 8 - (F * HS2 + HO2 + 12) / 2;
        default:
            // The left end of the centred hand: a table 1000 wide with 14 tiles of 50 starts (1000
            // - 700 - 12) / 2 = 144 pixels from the left edge, and the melds run rightward.
            return f.L + (f.MW - F * TileMetric(0) - 12) / 2;
    }
}

void CMJTileSprite::GetWallPos(POINT* pOut) {
    if (pOut == nullptr) return;
    Frame f;
    ReadFrame(&f);
    // An invalid seat is placed as position 0 here, while the hand and river methods send it to
    // the origin.
    const int p = IsPosition(m_nSeat) ? m_nSeat : 0;
    const int i = m_nIndex;
    const int n = m_nCount;
    const int j = WallColumn(i);
    const bool bOdd = i % 2 != 0;
    const double w = f.w;
    const double h = f.h;
    if (m_nTableStyle == 0) {
        CMJMainGame* pView = GetView();
        RECT r{};
        if (pView != nullptr) pView->GetWallRect(p, &r);
        const int WSS = RowMetric(0), WST = RowMetric(2);
        const int nRise = bOdd ? RowMetric(4) : 0;
        // The wall starts from a corner of the view's rectangle and grows by column: position 0
        // upward, 2 downward, 1 rightward and 3 leftward. Without a view the rectangle is all
        // zero.
        switch (p) {
            case 0:
                *pOut = POINT{r.left, r.bottom - j * WSS + nRise};
                break;
            case 2:
                *pOut = POINT{r.left, r.top + j * WSS + nRise};
                break;
            case 1:
                *pOut = POINT{r.left + j * WST, r.bottom + nRise};
                break;
            default:
                *pOut = POINT{r.right - j * WST, r.bottom + nRise};
                break;
        }
        return;
    }
    const int SM = m_anMargins[0], SWG = m_anMargins[1], TWG = m_anMargins[2];
    const int RM = m_anMargins[3], BWG = m_anMargins[4];
    const int WR = TileMetric(6);
    const int nRise = bOdd ? WR : 0;
    // Columns of the side walls overlap by WR, so each one moves on by the face height less that
    // overlap.
    const int s = Cut(h - WR);
    switch (p) {
        case 0:
            pOut->x = Cut(w / 2 + SWG + SM + TileMetric(8) + f.L + 35);
            // n tiles make n / 2 columns, so half the wall is n * s / 4. With 36 tiles and s = 20
            // that is 180: column 0 stands 170 below the middle and column 17 stands 170 above it,
            // before the fixed shift of 35.
            pOut->y = ((n * s) / 2) / 2 - s / 2 + f.MH / 2 - j * s - 35 + nRise;
            break;
        case 2:
            pOut->x = Cut(f.R - SWG - SM - TileMetric(14) - 35 - w / 2);
            // The mirror of position 0: the same numbers start 170 above the middle and run down.
            pOut->y = j * s + s / 2 - ((n * s) / 2) / 2 + f.MH / 2 - 35 + nRise;
            break;
        case 1:
            // Centres the row of n / 2 columns. With w = 30, 36 tiles and a table 1000 wide,
            // column 0 stands at 245 and column 17 at 755 from the left edge.
            pOut->x = Cut(w * j + Cut((w + f.MW - w * n * 0.5) * 0.5 + f.L));
            pOut->y = Cut(h / 2 + TWG + RM + TileMetric(24) + TileMetric(23) + f.T + 35 + nRise);
            break;
        default:
            // Starts at the right end of the same centred row, 755 in that example, and runs left.
            pOut->x = Cut(Cut(w * n * 0.25 + f.MW / 2 + f.L - w / 2) - w * j);
            pOut->y = Cut(f.B - h / 2 - 35.0 - RM - TileMetric(1) - BWG + nRise);
            break;
    }
}

void CMJTileSprite::GetThrownPos(POINT* pOut) {
    if (pOut == nullptr) return;
    Frame f;
    ReadFrame(&f);
    const double w = f.w;
    const double h = f.h;
    // The place depends on the seat alone, not on index or count: the middle of the seat's side,
    // moved inward past its hand row by a share of the face size. No depth is written, as
    // UpdateView uses the thrown depth.
    switch (m_nSeat) {
        case 0:
            *pOut = POINT{Cut(w * 1.3333333333333333 + TileMetric(21) + f.L + 35), f.MH / 2 + f.T - 35};
            break;
        case 1:
            *pOut = POINT{f.MW / 2 + f.L, Cut(h * 0.6666666666666666 + f.T + TileMetric(23) + 35)};
            break;
        case 2:
            *pOut = POINT{Cut(f.R - TileMetric(27) - 35 - w * 1.3333333333333333), f.MH / 2 + f.T - 35};
            break;
        case 3:
            *pOut = POINT{f.MW / 2 + f.L, Cut(f.B - TileMetric(1) - 35 - h)};
            break;
        default:
            *pOut = POINT{0, 0};
            break;
    }
}

void CMJTileSprite::GetHandPos(POINT* pOut) {
    if (pOut == nullptr) return;
    const int p = m_nSeat;
    // An invalid seat returns before any depth is written, so m_nDepth keeps its former value.
    if (!IsPosition(p)) {
        *pOut = POINT{0, 0};
        return;
    }
    Frame f;
    ReadFrame(&f);
    const double w = f.w;
    const double h = f.h;
    const int i = m_nIndex;
    const int n = m_nCount;
    const int SM = m_anMargins[0], RM = m_anMargins[3];
    // Small screens move the side rows toward the table's middle.
    const int nLow = f.H <= 600 ? 15 : 0;

    // Concealed tiles: i counts along the hand and n is its size. Tile 0 is set apart from the
    // rest by 12 pixels, or 10 for position 1, and that gap is counted in the centring.
    if (m_nMeld == 0) {
        const int HO0 = TileMetric(20);
        // Both side seats step by the face height less the overlap HO0. Since the last tile shows
        // in full, a hand is n * s0 + HO0 long, plus the gap.
        const int s0 = Cut(h - HO0);
        switch (p) {
            case 0:
                // Tile 0 is the lowest and the rest go up, so depth falls with i and each tile
                // overlaps the one above it. With h = 40, HO0 = 16 and 14 tiles, s0 is 24; the
                // first centre lies 162 below the middle and the last 162 above, before nLow.
                m_nDepth = 2400 - i;
                pOut->x = Cut(w / 2 + SM + f.L + 35);
                pOut->y =
                    Cut(f.MH / 2 + f.T + (n * s0 + HO0 + 12) / 2 - h / 2) - i * s0 - (i > 0 ? 12 : 0) + nLow;
                break;
            case 1:
                m_nDepth = 2400 + i;
                pOut->x = Cut(w / 2 + w * i + f.MW / 2 + f.L - (w * n + 10) * 0.5) + (i > 0 ? 10 : 0);
                pOut->y = Cut(h / 2 + RM + f.T + 35);
                break;
            case 2:
                // Runs downward from the top, so here depth rises with i to keep the lower tile in
                // front.
                m_nDepth = 2400 + i;
                pOut->x = Cut(f.R - SM - 35 - w / 2);
                pOut->y = s0 * i + Cut(h / 2 + f.MH / 2 - (n * s0 + HO0 + 12) / 2 + f.T) - 35 +
                          (i > 0 ? 12 : 0) - nLow;
                break;
            default: {
                // Tile 0 is the rightmost and the others follow to the left. The base of 2800
                // keeps this hand in front of the other seats' rows.
                m_nDepth = 2800 - i;
                pOut->x = Cut((w * n + 12) * 0.5 + f.MW / 2 + f.L - w * i - w / 2) - (i > 0 ? 12 : 0);
                // Selection lifts a tile even when it is disabled; a highlight lifts it only when
                // it is not. Both together still give a single lift of 10 pixels.
                const bool bLifted = m_bSelected != 0 || (m_bHighlighted != 0 && m_bDisabled == 0);
                pOut->y = Cut(f.B - RM - 35 - h / 2) - (bLifted ? 10 : 0);
                break;
            }
        }
        return;
    }

    // Melds: tile 0 sideways unless the meld lies flat, tile 3 on tile 1.
    const int ST = GetMeldRowStart(p);
    const bool bFlat = m_nMeldShape != 0;
    const int MS = TileMetric(7 + 3 * p);
    const int MR = TileMetric(9 + 3 * p);
    // The tile across the row: position 0 and 2 rows cross with MD[3], 1 with MD[0], 3 with MD[2].
    const int MDx = p == 1 ? TileMetric(8) : (p == 3 ? TileMetric(14) : TileMetric(17));
    int anOffset[4];
    // With MS = 30 and MDx = 40 the offsets are 0, 30, 60, 30 for a flat meld and 0, 40, 70, 40
    // otherwise, before any raise for tile 3.
    if (bFlat) {
        anOffset[0] = 0;
        anOffset[1] = MS;
        anOffset[2] = 2 * MS;
        anOffset[3] = MS;
    } else {
        anOffset[0] = 0;
        anOffset[1] = MDx;
        anOffset[2] = MDx + MS;
        anOffset[3] = MDx;
    }
    // Position 0 raises tile 3 by lowering its offset, position 2 by adding to it.
    if (p == 0) anOffset[3] -= MR;
    if (p == 2) anOffset[3] += MR;
    // Flat melds reserve the same length as the others, so the start of a meld does not depend on
    // the shapes of those before it.
    const int nLength = MDx + 2 * MS;
    // The view never lays a fifth tile; one would stand on the meld's start.
    const int nOffset = i >= 0 && i <= 3 ? anOffset[i] : 0;
    // In this branch n is the meld's number in the row, not a tile count: meld n starts n lengths
    // from ST. Positions 0 and 3 add the offset, positions 1 and 2 subtract it.
    switch (p) {
        case 0:
            // Depth rises down the row, so lower tiles overlap upper ones, and tile 3 comes out
            // above the other three of its meld.
            m_nDepth = 2400 + 3 * n + i;
            pOut->x = Cut(w / 2 + SM + f.L + 35);
            pOut->y = Cut(h / 2 + ST + n * nLength + nOffset) + nLow;
            break;
        case 1:
            m_nDepth = 2400 + i;
            pOut->x = Cut(ST - n * nLength - nOffset - w / 2);
            // This row runs along x, so the raise of tile 3 goes into y instead of its offset;
            // position 3 does the same.
            pOut->y = Cut(h / 2 + RM + f.T + 35) - (i == 3 ? MR : 0);
            break;
        case 2:
            // The row runs upward, so depth falls along it. Tile 3 is the exception: it takes 2400
            // to stay in front of tile 1, which it lies on.
            m_nDepth = i == 3 ? 2400 : 2400 - 3 * n - i;
            pOut->x = Cut(f.R - SM - 35 - w / 2);
            pOut->y = Cut(ST - n * nLength - nOffset - h / 2) - 35 - nLow;
            break;
        default:
            // Tile 3 takes 2800 and so covers tile 1, which gets 2799.
            m_nDepth = i == 3 ? 2800 : 2800 - i;
            pOut->x = Cut(w / 2 + ST + n * nLength + nOffset);
            pOut->y = Cut(f.B - RM - 35 - h / 2) - (i == 3 ? MR : 0);
            break;
    }
}

void CMJTileSprite::GetRiverPos(POINT* pOut) {
    if (pOut == nullptr) return;
    const int p = m_nSeat;
    if (!IsPosition(p)) {
        *pOut = POINT{0, 0};
        return;
    }
    Frame f;
    ReadFrame(&f);
    const double w = f.w;
    const double h = f.h;
    const int i = m_nIndex;

    if (m_nTableStyle == 0) {
        RECT r{};
        if (CMJMainGame* pView = GetView()) pView->GetRiverRect(p, &r);
        const int O = RowMetric(16);
        // The number of tiles in one column of a side seat; lower surfaces hold fewer. Positions 1
        // and 3 break their lines after 10 whatever the height.
        const int K = f.H > 600 ? 10 : 8;
        switch (p) {
            case 3:
                if (i < 10) {
                    m_nDepth = 100;
                    *pOut = POINT{Cut(w / 2 + w * i + r.left), Cut(h + r.top)};
                } else if (i < 20) {
                    m_nDepth = 200;
                    *pOut = POINT{Cut(w / 2 + w * (i - 10) + r.left), Cut(h + r.top - O)};
                } else {
                    m_nDepth = 300;
                    *pOut = POINT{Cut(w / 2 + w * (i - 20) + r.left), Cut(1.5 * h + r.top)};
                }
                break;
            case 1:
                if (i < 10) {
                    m_nDepth = 200;
                    *pOut = POINT{Cut(r.right - w * i - w / 2), r.bottom};
                } else if (i < 20) {
                    m_nDepth = 100;
                    *pOut = POINT{Cut(r.right - w * (i - 10) - w / 2), Cut(r.bottom - h + O)};
                } else {
                    m_nDepth = 300;
                    *pOut = POINT{Cut(r.right - w * (i - 20) - w / 2), Cut(r.bottom - h)};
                }
                break;
            case 0:
                // Columns run downward, so depth rises within each one. With K = 10, tile 13 is
                // the fourth of the second column at depth 203, and tile 23 the fourth of the
                // third at 303.
                if (i < K) {
                    m_nDepth = 100 + i;
                    *pOut = POINT{Cut(r.right - w / 2), Cut(h / 2 + (h - O) * i + r.top)};
                } else if (i < 2 * K) {
                    m_nDepth = 200 + i - K;
                    *pOut = POINT{Cut(r.right - w / 2 - w), Cut(h / 2 + (h - O) * (i - K) + r.top)};
                } else {
                    m_nDepth = 300 + i - 2 * K;
                    *pOut = POINT{Cut(r.right - w), Cut(h / 2 + (h - O) * (i - 2 * K) + r.top)};
                }
                break;
            default:
                // Columns run upward, so depth falls within each one. With K = 10, tile 13 gets
                // 197 and tile 23 gets 277, which still leaves the third column in front of the
                // second.
                if (i < K) {
                    m_nDepth = 100 - i;
                    *pOut = POINT{r.left, Cut(r.bottom - (h - O) * i)};
                } else if (i < 2 * K) {
                    m_nDepth = 200 + K - i;
                    *pOut = POINT{Cut(w + r.left), Cut(r.bottom - (h - O) * (i - K))};
                } else {
                    m_nDepth = 300 - i;
                    *pOut = POINT{Cut(w / 2 + r.left), Cut(r.bottom - (h - O) * (i - 2 * K) - O)};
                }
                break;
        }
        return;
    }

    const int SM = m_anMargins[0], SWG = m_anMargins[1], TWG = m_anMargins[2];
    const int RM = m_anMargins[3], BWG = m_anMargins[4];
    const int MR3 = TileMetric(18);
    const int WR = TileMetric(6);
    const int RG = TileMetric(5) + WR + 3;
    // The step down a side column: the face height less the part hidden by the next tile.
    const double v = h - MR3;
    switch (p) {
        case 3: {
            // The river's near edge, counted up from the table's bottom past the hand and the
            // wall. Tiles lie in lines of 12 and 10 with the rest on top, and each line is centred
            // by its own length: with w = 30 on a table 1000 wide, tile 0 stands at 335.
            const int Y3 = f.B - BWG - RM - TileMetric(1) - RG - 35;
            if (i < 12) {
                m_nDepth = 200;
                *pOut = POINT{Cut(w / 2 + w * i + (f.MW - 12 * w) * 0.5 + f.L), Cut(Y3 - h / 2)};
            } else if (i < 22) {
                m_nDepth = 100;
                *pOut =
                    POINT{Cut(w / 2 + w * (i - 12) + (f.MW - 10 * w) * 0.5 + f.L), Cut(Y3 - h / 2 - h + MR3)};
            } else {
                // The third line sits half a face above the first and overlaps both lines, so it
                // needs the highest depth.
                m_nDepth = 300;
                *pOut = POINT{Cut(w / 2 + w * (i - 22) + (f.MW - 9 * w) * 0.5 + f.L), Cut(Y3 - h)};
            }
            break;
        }
        case 1: {
            // The far side's counterpart, counted down from the table's top. Lines run right to
            // left, and the second line lies lower on the screen, so it gets the higher depth of
            // the first two, the reverse of position 3.
            const int Y1 = TWG + RM + TileMetric(24) + TileMetric(23) + WR + RG + f.T + 35;
            if (i < 12) {
                m_nDepth = 100;
                *pOut = POINT{Cut(6 * w + f.MW / 2 + f.L - w * i - w / 2), Cut(h / 2 + Y1)};
            } else if (i < 22) {
                m_nDepth = 200;
                *pOut = POINT{Cut(5 * w + f.MW / 2 + f.L - w * (i - 12) - w / 2), Cut(1.5 * h + Y1 - MR3)};
            } else {
                m_nDepth = 300;
                *pOut = POINT{Cut(4.5 * w + f.MW / 2 + f.L - w * (i - 22) - w / 2), Cut(h + Y1)};
            }
            break;
        }
        case 0: {
            // Side columns hold 10 and 8 tiles, and the third takes the rest, centred as if it had
            // 7.
            const int X0 = SWG + SM + TileMetric(8) + RG + f.L + 35;
            if (i < 10) {
                // A column is 10 * v + MR3 tall. With h = 40, MR3 = 10 and a table 700 high, v is
                // 30 and the centres run from 215 to 485, even about 350, before the shift of 35.
                m_nDepth = 100 + i;
                *pOut = POINT{Cut(w / 2 + X0), Cut(v * i + (h + f.MH - 10 * v - MR3) * 0.5 + f.T) - 35};
            } else if (i < 18) {
                // The constants make each column start on a round hundred: tile 10 gets 200 here,
                // and tile 18 gets 300 with the 282 below.
                m_nDepth = 190 + i;
                *pOut =
                    POINT{Cut(1.5 * w + X0), Cut(v * (i - 10) + (h + f.MH - 8 * v - MR3) * 0.5 + f.T) - 35};
            } else {
                m_nDepth = 282 + i;
                *pOut = POINT{Cut(w + X0), Cut(v * (i - 18) + (h + f.MH - 7 * v - MR3) * 0.5 + f.T) - 35};
            }
            break;
        }
        default: {
            const int X2 = f.R - SWG - SM - TileMetric(14) - RG - 35;
            if (i < 10) {
                // Columns run upward and depth falls with i. Tile 10 starts the second column at
                // 200 and tile 18 the third at 282, so later columns stay in front.
                m_nDepth = 100 - i;
                *pOut =
                    POINT{Cut(X2 - w / 2), Cut((10 * v - MR3) * 0.5 + f.MH / 2 + f.T - v * i - h / 2) - 35};
            } else if (i < 18) {
                m_nDepth = 210 - i;
                *pOut = POINT{Cut(X2 - w / 2 - w),
                              Cut((8 * v - MR3) * 0.5 + f.MH / 2 + f.T - v * (i - 10) - h / 2) - 35};
            } else {
                m_nDepth = 300 - i;
                *pOut = POINT{Cut(X2 - w),
                              Cut((7 * v - MR3) * 0.5 + f.MH / 2 + f.T - v * (i - 18) - MR3 - h / 2) - 35};
            }
            break;
        }
    }
}

// Lays out a hand put face up on the table. Direction and depth order follow the concealed hand in
// GetHandPos, but the faces lie flat, so the side seats step by the meld overlap metrics and
// nothing is lifted.
void CMJTileSprite::GetShownPos(POINT* pOut) {
    if (pOut == nullptr) return;
    Frame f;
    ReadFrame(&f);
    const double w = f.w;
    const double h = f.h;
    const int i = m_nIndex;
    const int n = m_nCount;
    const int SM = m_anMargins[0], RM = m_anMargins[3];
    // The hand's first tile stands apart by 8 pixels.
    const int nApart = i > 0 ? 8 : 0;
    switch (m_nSeat) {
        case 0: {
            const double s = h - TileMetric(9);
            m_nDepth = 2400 - i;
            pOut->x = Cut(w / 2 + SM + f.L + 35);
            // The row is s * n plus the overlap plus 8 long. With s = 30, an overlap of 10 and 14
            // tiles that is 438, so on a table 700 high both ends keep 131 pixels from the edges.
            pOut->y = Cut(Cut(f.B - (f.MH - s * n - TileMetric(9) - 8) * 0.5) - s * i - h / 2) - nApart;
            break;
        }
        case 1:
            m_nDepth = 2400 + i;
            pOut->x = Cut(w / 2 + w * i + Cut((f.MW - (w * n + 8)) * 0.5 + f.L)) + nApart;
            pOut->y = Cut(h / 2 + RM + f.T + 35);
            break;
        case 2: {
            const int MR2 = TileMetric(15);
            const double s = h - MR2;
            m_nDepth = 2400 + i;
            pOut->x = Cut(f.R - SM - 35 - w / 2);
            // Starts at the top and runs down, so the gap after tile 0 is added here, where
            // position 0 subtracts it.
            pOut->y = Cut(h / 2 + s * i + Cut((f.MH - (s * n + MR2 + 8)) * 0.5 + f.T)) + nApart;
            break;
        }
        // Takes seat 3 and also any number that is no position; unlike the other methods, this one
        // does not fall back to the origin.
        default:
            m_nDepth = 2800 - i;
            pOut->x = Cut(Cut(f.R - (f.MW - (w * n + 8)) * 0.5) - w * i - w / 2) - nApart;
            pOut->y = Cut(f.B - RM - 35 - h / 2);
            break;
    }
}
