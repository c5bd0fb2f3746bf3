// This game's information board: the generic board's steps with the riff
// reference tile's face under the wild-tile label, and this game's places of
// the wild-tile label (small form) and of the base-silver label and text
// (big form).
#include <cstdio>

#include "engine/controls/ImageFontLabel.h"
#include "engine/graphics/TextObject.h"
#include "game/MyMainGame.h"
#include "mjclient/DigitCounter.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJTileSprite.h"

namespace {

constexpr int kTileWidth = 26;
constexpr int kTileHeight = 38;
// Its left edge on the centre line, at the height of the clock.
constexpr int kBoardRaise = 35;

struct Spot {
    int x, y;
};

// The pictures and the points of one form of the board, on its surface.
struct BoardForm {
    const char* pszBackground;
    const char* pszSilverLabel;
    const char* pszWildLabel;
    const char* pszDigits;
    const char* pszUnit;
    Spot silverLabel, wildLabel, text;
    Spot silverLabelAlone, textAlone;
    // The tile's centre from the board's left edge and centre line.
    Spot tile;
};

constexpr BoardForm kSmallForm = {
    "gameinfo_bk_small",
    "info_deposite_small",
    "info_joker_small",
    "digit_basesdeposit_small",
    "deposit_liang_small",
    {1, 3},
    {3, 25},
    {60, 10},
    {1, 15},
    {60, 21},
    {75, 10},
};
constexpr BoardForm kBigForm = {
    "gameinfo_bk_big",
    "info_deposite_big",
    "info_joker_big",
    "digit_basesdeposit_big",
    "deposit_liang_big",
    {7, 7},
    {5, 50},
    {76, 15},
    {5, 28},
    {75, 37},
    {95, 20},
};

void DrawAt(GameObject* pOwner, TextObject* pTarget, const char* pszImage, Spot at) {
    ImageInfo image;
    pOwner->GetImageInfo(&image, pszImage, 0);
    pTarget->DrawImage(&image, at.x, at.y, -1, -1, 0.0, 1.0);
}

}  // namespace

void CMyMainGame::LayoutInfoBoard() {
    if (m_pInfoBoard == nullptr) return;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const bool bRiff = pContext != nullptr && pContext->HasIndicatorTile();
    const int nSilver = pContext != nullptr ? pContext->GetBaseSilver() : 0;
    const BoardForm& form = GetViewHeight() <= 600 ? kSmallForm : kBigForm;

    m_pInfoBoard->Clear();
    // Resized before the background is drawn: a resize scales the old pixels.
    ImageInfo bg;
    GetImageInfo(&bg, form.pszBackground, 0);
    m_pInfoBoard->ResizeBuffer(bg.nWidth, bg.nHeight);
    m_pInfoBoard->BaseObject::Resize(bg.nWidth, bg.nHeight);
    if (m_pInfoWildTile != nullptr) {
        // The link scales the tile with the board; its face keeps its size.
        m_pInfoWildTile->BaseObject::Resize(kTileWidth, kTileHeight);
    }
    m_pInfoBoard->DrawImage(&bg, 0, 0, 0, 0, 0.0, 1.0);

    Spot text = form.textAlone;
    if (bRiff) {
        DrawAt(this, m_pInfoBoard, form.pszSilverLabel, form.silverLabel);
        DrawAt(this, m_pInfoBoard, form.pszWildLabel, form.wildLabel);
        text = form.text;
        if (m_pInfoWildTile != nullptr) {
            const int nTile = pContext->GetRiffTile();
            const int nFace = m_apTilePool[0] != nullptr ? m_apTilePool[0]->GetTileFaceIndex(nTile) : 0;
            ImageInfo face;
            GetImageInfo(&face, "800_middle3", nFace);
            // Cleared first: no trace of an earlier hand's tile.
            m_pInfoWildTile->Clear();
            m_pInfoWildTile->DrawImage(&face, 0, 0, 0, 0, 0.0, 1.0);
            m_pInfoWildTile->SetPos(m_pInfoBoard->GetLeft() + form.tile.x,
                                    m_pInfoBoard->GetY() + form.tile.y);
            m_pInfoWildTile->Refresh();
        }
    } else {
        DrawAt(this, m_pInfoBoard, form.pszSilverLabel, form.silverLabelAlone);
    }
    if (m_pInfoCounter != nullptr) {
        m_pInfoCounter->SetDigitImage(form.pszDigits);
        ImageInfo unit;
        GetImageInfo(&unit, form.pszUnit, 0);
        m_pInfoCounter->AddGlyph("两", &unit);
        m_pInfoCounter->Refresh();
        char szText[24];
        std::snprintf(szText, sizeof(szText), "%d两", nSilver);
        m_pInfoCounter->DrawGlyphs(m_pInfoBoard, text.x, text.y, szText, kGlyphsFromLeft);
    }

    RECT rc{};
    GetSceneRect(&rc);
    const int cx = rc.left + (rc.right - rc.left) / 2;
    const int cy = rc.top + (rc.bottom - rc.top) / 2 - kBoardRaise;
    m_pInfoBoard->SetPos(cx + 0.5 * m_pInfoBoard->GetWidth(), cy);
    m_pInfoBoard->Refresh();
}
