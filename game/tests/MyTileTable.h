// A table of this game's tiles for the sprite and hand-order tests: the
// headless table host with the tile pictures, this game's view whose pool
// holds this game's sprites, and a game data object whose wild tiles, riff
// tile, wild-group switch, own hand and pending word the test sets. The
// generic view's row and tile questions are answered here as the generic
// view answers them.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/graphics/PictureObject.h"
#include "framework/app/SplitterBar.h"
#include "game/MyCardSprite.h"
#include "game/MyGameData.h"
#include "game/MyMainGame.h"
#include "rules/MJTiles.h"
#include "testsupport/MJTableHost.h"

namespace mjtest {

class CTileGameData : public CMyGameData {
public:
    BOOL IsPlaying() override { return bPlaying; }
    int GetWildTile1() override { return nWild1; }
    int GetWildTile2() override { return nWild2; }
    int GetRiffTile() override { return nRiff; }
    BOOL IsWildGroupOff() override { return bWildGroupOff; }
    int GetMyHand(int anTiles[32]) override {
        std::fill(anTiles, anTiles + 32, -1);
        std::copy(hand.begin(), hand.end(), anTiles);
        return static_cast<int>(hand.size());
    }
    int GetSeatTileCount(int nChair) override { return nChair == nOwnChair ? nSeatCount : 0; }

    BOOL bPlaying = TRUE;
    int nWild1 = -1;
    int nWild2 = -1;
    int nRiff = -1;
    BOOL bWildGroupOff = FALSE;
    std::vector<int> hand;
    int nSeatCount = 0;
    int nOwnChair = 2;
};

class CMyTileView : public CMyMainGame {
public:
    using CMJMainGame::m_apHand;
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_aTileMetrics;
    using CMJMainGame::m_bAutoPlay;
    using CMJMainGame::m_bSorting;
    using CMJMainGame::m_nRoundPhase;
    using CMyMainGame::m_nRiffTile;

    IGameContext* GetGameContext() override { return &data; }
    void ClearSeatRows() override {}
    void BuildAndShowWall() override {}
    void StartBackgroundMusic() override {}

    int TileSuit(int nTile) override { return MJ_TileSuit(nTile, static_cast<DWORD>(GetTileRuleMode())); }
    int TileValue(int nTile) override { return MJ_TileValue(nTile, static_cast<DWORD>(GetTileRuleMode())); }
    BOOL IsWildTile(int nTile) override {
        return MJ_IsWildTile(nTile, data.nWild1, data.nWild2, static_cast<DWORD>(GetTileRuleMode())) != 0;
    }
    int LastStandingIndex(int nPosition) override {
        for (int i = GetMaxHandTiles() - 1; i >= 0; --i) {
            const CMJTileSprite* p = m_apHand[nPosition][i];
            if (p != nullptr && p->m_bInHandRow != 0 && p->m_bShown != 0) return i;
        }
        return -1;
    }
    BOOL HasDrawnTile(int nPosition) override { return m_apHand[nPosition][0] != nullptr; }
    BOOL HasDisabledTile() override {
        for (const CMJTileSprite* p : m_apHand[3])
            if (p != nullptr && p->m_bInHandRow != 0 && p->m_bDisabled != 0) return TRUE;
        return FALSE;
    }
    int GetClickMode() override { return nClickMode; }
    void RedrawHand(int nPosition) override { redrawn.push_back(nPosition); }
    void OnAutoPlayButton() override {
        autoPlayPresses += 1;
        m_bAutoPlay = m_bAutoPlay != 0 ? 0 : 1;
    }

    CMyCardSprite* Sprite(int k) { return dynamic_cast<CMyCardSprite*>(m_apTilePool[k]); }

    CTileGameData data;
    int nClickMode = 0;
    std::vector<int> redrawn;
    int autoPlayPresses = 0;
};

class CMyTileTable {
public:
    explicit CMyTileTable(int W = 1366, int H = 768, RECT table = RECT{0, 0, 1000, 700}) : host(2, W, H) {
        host.LoadTablePictures();
        host.LoadPictures(TileImages());
        view = host.AddView(new CMyTileView());
        SetScreen(W, H, table);
    }
    CMyTileTable(const CMyTileTable&) = delete;
    CMyTileTable& operator=(const CMyTileTable&) = delete;

    // The view's tile metrics are set here, each of its own size (the own
    // large tile 86 high), so that a formula reading the wrong one shows.
    void SetScreen(int W, int H, RECT table) {
        host.engine.paint->Resize(W, H);
        view->SetSceneRect(&table);
        for (int k = 0; k < 28; ++k) view->m_aTileMetrics[k] = 3 + k;
        view->m_aTileMetrics[1] = 86;
    }
    void SetSidePanels(bool bShown) {
        if (host.frame->GetSplitter() == nullptr) host.frame->CreateFrameObjects();
        if (host.frame->GetSplitter() != nullptr)
            host.frame->GetSplitter()->SetCollapsed(bShown ? FALSE : TRUE);
    }
    ImageInfo Image(const char* pszName, int nFrame = 0) {
        ImageInfo info;
        view->GetImageInfo(&info, pszName, nFrame);
        return info;
    }
    // The picture and frame the face shows.
    bool Shows(CMyCardSprite* s, const char* pszName, int nFrame) {
        const ImageInfo want = Image(pszName, nFrame);
        ImageInfo got;
        s->m_pFace->GetImageInfo(&got);
        return want.pPicture != nullptr && got.pPicture == want.pPicture && got.nFrame == nFrame;
    }

    CTableHost host;
    CMyTileView* view = nullptr;
};

}  // namespace mjtest
