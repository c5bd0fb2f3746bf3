// 136 tile sprites laid out again at 1920 x 1080 (UpdateView: margins,
// picture, shadow, size factor, position and depth; goal under 2 ms) over a
// table of walls, hands, rivers, a thrown tile and a shown hand. Beside it,
// the same count of bare PictureObject::SetImage calls on the same pictures:
// what the sprite costs over giving a face its picture.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/EngineUtil.h"
#include "engine/graphics/PictureObject.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJTileSprite.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TempFolder.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kSprites = 136;

class CBenchView : public CMJMainGame {
public:
    using CMJMainGame::m_apTilePool;
    void ClearSeatRows() override {}
    void BuildAndShowWall() override {}
    void StartBackgroundMusic() override {}
};

// Walls 4 x 13, hands 14 + 3 x 13, rivers 4 x 7, one thrown tile, two shown tiles.
void LayTable(CBenchView* pView) {
    int k = 0;
    auto next = [&](int nPlace, int p, int i, int n) {
        CMJTileSprite* s = pView->m_apTilePool[k++];
        s->m_nPlace = nPlace;
        s->m_nSeat = p;
        s->m_nIndex = i;
        s->m_nCount = n;
        s->m_nTile = (k * 7) % 136;
        s->m_bFaceUp = nPlace != TP_WALL ? 1 : 0;
        s->m_bShown = 1;
    };
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 13; ++i) next(TP_WALL, p, i, 34);
    for (int i = 0; i < 14; ++i) next(TP_HAND, 3, i, 14);
    for (int p = 0; p < 3; ++p)
        for (int i = 0; i < 13; ++i) next(TP_HAND, p, i, 13);
    for (int p = 0; p < 4; ++p)
        for (int i = 0; i < 7; ++i) next(TP_RIVER, p, i, 0);
    next(TP_THROWN, 1, 0, 0);
    next(TP_SHOWN, 2, 0, 14);
    next(TP_SHOWN, 2, 1, 14);
}

void BM_TileSpriteUpdateView136(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        mjtest::CTableHost host(2, kWidth, kHeight);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::TileImages());
        auto* pView = host.AddView(new CBenchView());
        LayTable(pView);
        int n = 0;
        for (auto _ : state) {
            for (int k = 0; k < kSprites; ++k) pView->m_apTilePool[k]->UpdateView();
            if ((++n & 15) == 0) {
                // The posted refreshes are taken by the engine's step, untimed.
                state.PauseTiming();
                host.Tick();
                state.ResumeTiming();
            }
        }
    }
    ResetProgramFolderForTests();
}
BENCHMARK(BM_TileSpriteUpdateView136)->Unit(benchmark::kMicrosecond);

// The pictures the sprites above end with, given to 136 bare picture objects.
void BM_PictureSetImage136(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        mjtest::CTableHost host(2, kWidth, kHeight);
        host.LoadTablePictures();
        host.LoadPictures(mjtest::TileImages());
        auto* pView = host.AddView(new CBenchView());
        LayTable(pView);
        std::vector<ImageInfo> images(kSprites);
        std::vector<PictureObject*> objects;
        for (int k = 0; k < kSprites; ++k) {
            CMJTileSprite* s = pView->m_apTilePool[k];
            s->UpdateView();
            s->m_pFace->GetImageInfo(&images[static_cast<size_t>(k)]);
            auto* pObject = new PictureObject();
            pView->AddObject(pObject);
            objects.push_back(pObject);
        }
        int n = 0;
        for (auto _ : state) {
            for (int k = 0; k < kSprites; ++k)
                objects[static_cast<size_t>(k)]->SetImage(&images[static_cast<size_t>(k)], true);
            if ((++n & 15) == 0) {
                state.PauseTiming();
                host.Tick();
                state.ResumeTiming();
            }
        }
    }
    ResetProgramFolderForTests();
}
BENCHMARK(BM_PictureSetImage136)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
