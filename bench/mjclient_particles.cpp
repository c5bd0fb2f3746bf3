// One step of the sort's particle effect with 200 living particles (spawn,
// rise and fade, reap; goal under 0.5 ms). Beside it, the same 200 pictures
// moved, faded and refreshed bare: what the effect costs over its pictures.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/EngineUtil.h"
#include "engine/graphics/PictureObject.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/ParticleEffect.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/MJTableImages.h"
#include "testsupport/TempFolder.h"

namespace {

constexpr int kParticles = 200;

class CBenchView : public CMJMainGame {
public:
    void ClearSeatRows() override {}
    void BuildAndShowWall() override {}
    void StartBackgroundMusic() override {}
};

// A block of 200 particles under an opaque anchor, none of them old enough to go.
void Fill(CMJMainGame* pView, BaseObject* pAnchor, CParticleBlock* pBlock, DWORD dwNow) {
    pView->GetImageInfo(&pBlock->image, "bit_particular", 0);
    pBlock->image.nWidth /= 5;
    pBlock->pOwner = pView;
    pBlock->dwAnchorId = pAnchor->GetId();
    pBlock->dwLastSpawn = dwNow;
    for (int i = 0; i < kParticles; ++i) {
        auto* p = new CParticle();
        p->dwBirth = dwNow;
        p->dwLife = 0x7fffffff;
        p->x = 300 + i % 50;
        p->y = 400 + i % 40;
        p->dSpeedY = -0.12;
        p->pPicture = pView->CreatePictureObject(&pBlock->image);
        pBlock->particles.emplace(++pBlock->nCounter, p);
    }
}

template <bool bEffect>
void Run(benchmark::State& state) {
    mjtest::CTempProgramFolder folder;
    ResetProgramFolderForTests();
    {
        mjtest::CTableHost host(2);
        host.LoadTablePictures();
        auto* pView = host.AddView(new CBenchView());
        ImageInfo anchorImage;
        pView->GetImageInfo(&anchorImage, "bit_SortHand", 0);
        BaseObject* pAnchor = pView->CreatePictureObject(&anchorImage);
        pAnchor->SetOpacity(1.0);
        CParticleBlock block;
        block.pEffect = CParticleEffect::Instance();
        DWORD dwNow = 1000;
        Fill(pView, pAnchor, &block, dwNow);
        int n = 0;
        for (auto _ : state) {
            dwNow += 1;
            if constexpr (bEffect) {
                // Spawning nothing keeps the count at 200.
                block.dwLastSpawn = dwNow;
                benchmark::DoNotOptimize(ParticleEffectStep(&block, dwNow));
            } else {
                for (auto& [key, p] : block.particles) {
                    p->pPicture->SetPos(p->x, p->y + dwNow * p->dSpeedY);
                    p->pPicture->SetOpacity(0.5);
                    p->pPicture->Refresh();
                }
            }
            if ((++n & 15) == 0) {
                // The posted refreshes are taken by the engine's step, untimed.
                state.PauseTiming();
                host.Tick();
                state.ResumeTiming();
            }
        }
        state.counters["particles"] = static_cast<double>(block.particles.size());
    }
    ResetProgramFolderForTests();
}

void BM_ParticleStep200(benchmark::State& state) {
    Run<true>(state);
}
void BM_BarePictures200(benchmark::State& state) {
    Run<false>(state);
}
BENCHMARK(BM_ParticleStep200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BarePictures200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
