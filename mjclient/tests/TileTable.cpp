/*
 * Builds the headless table that tile-sprite tests run on and tells which picture a sprite's face
 * shows. The constructor loads the table, tile and wall pictures into the host before it adds the
 * view. SetTable then gives that view a scene rectangle, at once or later with a new surface size.
 * Image looks a picture up through the view, and Shows compares the result with the sprite's own
 * face.
 */
#include "mjclient/tests/TileTable.h"

#include "engine/graphics/PictureObject.h"
#include "framework/app/SplitterBar.h"
#include "testsupport/MJTableImages.h"

namespace mjtest {

std::vector<FixtureImage> StyleZeroWallImages() {
    // Sizes of their own, so that a factor taken from them is told apart.
    return {
        {"wa1_deal02", 30, 26}, {"wa1_deal13", 22, 30}, {"wa2_deal02", 33, 28},
        {"wa2_deal13", 24, 34}, {"wa3_deal02", 40, 34}, {"wa3_deal13", 28, 40},
    };
}

CTileTable::CTileTable(int W, int H, int nOwnChair) : host(nOwnChair, W, H) {
    host.LoadTablePictures();
    host.LoadPictures(TileImages());
    host.LoadPictures(StyleZeroWallImages());
    view = host.AddView(new CTileTableView());
}

CTileTable::CTileTable(int W, int H, RECT table, int nOwnChair) : CTileTable(W, H, nOwnChair) {
    SetTable(table);
}

void CTileTable::SetTable(RECT table) {
    view->SetSceneRect(&table);
}

void CTileTable::SetScreen(int W, int H, RECT table) {
    host.engine.paint->Resize(W, H);
    SetTable(table);
}

// The first call finds no splitter and has the frame create it; later calls reuse that one.
// ASSERT_NE leaves this void function on failure, so a null splitter is not dereferenced.
void CTileTable::SetSidePanels(bool bShown) {
    if (host.frame->GetSplitter() == nullptr) host.frame->CreateFrameObjects();
    ASSERT_NE(host.frame->GetSplitter(), nullptr);
    host.frame->GetSplitter()->SetCollapsed(bShown ? FALSE : TRUE);
}

ImageInfo CTileTable::Image(const std::string& strName, int nFrame) {
    ImageInfo info;
    view->GetImageInfo(&info, strName.c_str(), nFrame);
    return info;
}

::testing::AssertionResult CTileTable::Shows(CMJTileSprite* pSprite, const std::string& strName, int nFrame) {
    const ImageInfo want = Image(strName, nFrame);
    // Without this check an unknown name would match a face that has no picture, null against
    // null.
    if (want.pPicture == nullptr) return ::testing::AssertionFailure() << "no picture " << strName;
    ImageInfo got;
    pSprite->m_pFace->GetImageInfo(&got);
    if (got.pPicture != want.pPicture) {
        // Name the picture it shows, when it is one of the tiles'.
        std::string strShown = "another picture";
        for (const auto& list : {TileImages(), StyleZeroWallImages()})
            for (const FixtureImage& f : list)
                if (Image(f.strName).pPicture == got.pPicture) strShown = f.strName;
        return ::testing::AssertionFailure()
               << "shows " << strShown << " frame " << got.nFrame << ", not " << strName;
    }
    // Frames are compared once the pictures agree, as a frame number means nothing across two
    // pictures.
    if (got.nFrame != nFrame)
        return ::testing::AssertionFailure() << strName << " frame " << got.nFrame << ", not " << nFrame;
    return ::testing::AssertionSuccess();
}

}  // namespace mjtest
