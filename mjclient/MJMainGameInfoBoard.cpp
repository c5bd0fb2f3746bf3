// The information board beside the turn clock: the hand's base silver and,
// when the hand turned up an indicator tile, the face of its first wild
// tile. One drawing surface redrawn whole from the skin's pictures, small on
// a paint surface up to 600 high, big above.
#include <cstdio>

#include "engine/graphics/TextObject.h"
#include "mjclient/DigitCounter.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJTileSprite.h"

namespace {

constexpr double kBoardDepth = 10500.0;
constexpr double kWildTileDepth = 10501.0;
constexpr int kWildTileWidth = 26;
constexpr int kWildTileHeight = 38;
// The wild tile follows the board in everything but input and bindings.
constexpr DWORD kWildTileLink = 0x1BC0EB;
constexpr DWORD kCounterStyle = kLabelProportional;
constexpr double kFadeStep = 0.1;
// Its left edge on the centre line, at the height of the clock.
constexpr int kBoardRaise = 35;

constexpr MJInfoBoardForm kSmallForm = {
    "gameinfo_bk_small",
    "info_deposite_small",
    "info_joker_small",
    "digit_basesdeposit_small",
    "deposit_liang_small",
    {1, 3},
    {1, 25},
    {60, 10},
    {1, 15},
    {60, 21},
    {75, 10},
};
constexpr MJInfoBoardForm kBigForm = {
    "gameinfo_bk_big",
    "info_deposite_big",
    "info_joker_big",
    "digit_basesdeposit_big",
    "deposit_liang_big",
    {5, 5},
    {5, 50},
    {75, 15},
    {5, 28},
    {75, 37},
    {95, 20},
};

void DrawAt(GameObject* pOwner, TextObject* pTarget, const char* pszImage, MJInfoBoardForm::Spot at) {
    ImageInfo image;
    pOwner->GetImageInfo(&image, pszImage, 0);
    pTarget->DrawImage(&image, at.x, at.y, -1, -1, 0.0, 1.0);
}

}  // namespace

void CMJMainGame::ShowInfoBoard(BOOL bShow) {
    if (m_pInfoBoard == nullptr) {
        ImageInfo bg;
        GetImageInfo(&bg, "gameinfo_bk_big", 0);
        m_pInfoBoard = CreateTextObject(bg.nWidth, bg.nHeight, kTextObjectKey);
        if (m_pInfoBoard == nullptr) return;
        m_pInfoBoard->DrawImage(&bg, 0, 0, 0, 0, 0.0, 1.0);
        m_pInfoBoard->SetZ(kBoardDepth);
        m_pInfoWildTile = CreateTextObject(kWildTileWidth, kWildTileHeight, kTextObjectKey);
        if (m_pInfoWildTile != nullptr) {
            m_pInfoWildTile->SetZ(kWildTileDepth);
            m_pInfoBoard->AttachChild(m_pInfoWildTile, kWildTileLink);
        }
        m_pInfoCounter = new CDigitCounter();
        AddObject(m_pInfoCounter);
        m_pInfoCounter->CreateDigits("digit_basesdeposit_big", kCounterStyle);
        m_pInfoCounter->SetZeroPad(FALSE);
    }
    if (!bShow) {
        m_pInfoBoard->Hide();
        m_pInfoBoard->Refresh();
        return;
    }
    LayoutInfoBoard();
    m_pInfoBoard->Show();
    m_pInfoBoard->SetOpacity(0.0);
    m_pInfoBoard->Refresh();
    FadeTo(m_pInfoBoard, kFadeStep, 1.0, kMinActionInterval, nullptr);
}

void CMJMainGame::LayoutInfoBoard() {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    LayoutInfoBoardAs(kSmallForm, kBigForm, pContext != nullptr ? pContext->GetWildTile1() : -1);
}

void CMJMainGame::LayoutInfoBoardAs(const MJInfoBoardForm& small, const MJInfoBoardForm& big, int nTile) {
    if (m_pInfoBoard == nullptr) return;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const bool bIndicator = pContext != nullptr && pContext->HasIndicatorTile();
    const int nSilver = pContext != nullptr ? pContext->GetBaseSilver() : 0;
    const MJInfoBoardForm& form = GetViewHeight() <= 600 ? small : big;

    m_pInfoBoard->Clear();
    // Resized before the background is drawn: a resize scales the old pixels.
    ImageInfo bg;
    GetImageInfo(&bg, form.pszBackground, 0);
    m_pInfoBoard->ResizeBuffer(bg.nWidth, bg.nHeight);
    m_pInfoBoard->BaseObject::Resize(bg.nWidth, bg.nHeight);
    if (m_pInfoWildTile != nullptr) {
        // The link scales the tile with the board; its face keeps its size.
        m_pInfoWildTile->BaseObject::Resize(kWildTileWidth, kWildTileHeight);
    }
    m_pInfoBoard->DrawImage(&bg, 0, 0, 0, 0, 0.0, 1.0);

    MJInfoBoardForm::Spot text = form.textAlone;
    if (bIndicator) {
        DrawAt(this, m_pInfoBoard, form.pszSilverLabel, form.silverLabel);
        DrawAt(this, m_pInfoBoard, form.pszWildLabel, form.wildLabel);
        text = form.text;
        if (m_pInfoWildTile != nullptr) {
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
