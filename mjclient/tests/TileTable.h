// A table for the tile-sprite tests: the headless table host at a chosen
// drawing surface and table rectangle, with the table's, the tiles' and the
// second table style's wall pictures, a view whose reset steps leave the pool
// free, and on demand the frame's splitter bar.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "mjclient/MJMainGame.h"
#include "mjclient/MJTileSprite.h"

#include "testsupport/MJTableHost.h"

namespace mjtest {

// The deal pictures of the second table style's wall, by height set.
std::vector<FixtureImage> StyleZeroWallImages();

class CTileTableView : public CMJMainGame {
public:
    using CMJMainGame::m_apTilePool;
    using CMJMainGame::m_apWall;
    using CMJMainGame::m_aRowMetrics;
    using CMJMainGame::m_aTileMetrics;
    using CMJMainGame::m_nChairCount;

    void ClearSeatRows() override {}
    void BuildAndShowWall() override {}
    void StartBackgroundMusic() override {}
    int GetWallTileCount() override { return nWallTiles; }
    void ScaleTileMetrics(double fFactor) override {
        scales.push_back(fFactor);
        CMJMainGame::ScaleTileMetrics(fFactor);
    }

    int nWallTiles = 152;
    std::vector<double> scales;
};

class CTileTable {
public:
    // Surface W x H; the table rectangle is the whole surface unless given.
    CTileTable(int W, int H, int nOwnChair = 2);
    CTileTable(int W, int H, RECT table, int nOwnChair = 2);
    CTileTable(const CTileTable&) = delete;
    CTileTable& operator=(const CTileTable&) = delete;

    void SetTable(RECT table);
    // Another drawing surface and table rectangle for the same view.
    void SetScreen(int W, int H, RECT table);
    // Creates the frame's splitter on first use and sets its state.
    void SetSidePanels(bool bShown);
    CMJTileSprite* Sprite(int k = 0) { return view->m_apTilePool[k]; }
    ImageInfo Image(const std::string& strName, int nFrame = 0);
    // The face shows that picture's frame.
    ::testing::AssertionResult Shows(CMJTileSprite* pSprite, const std::string& strName, int nFrame);

    CTableHost host;
    CTileTableView* view = nullptr;
};

}  // namespace mjtest
