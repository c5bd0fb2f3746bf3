// The score tab of the mahjong side panels after 31 rounds at a table of four
// on the engine's real font: BuildScoreTable sizes and clears the canvas,
// stretches the caption band, rules the grid, puts the separators and draws
// the 2 + 30 captions and the 4 x 32 cells. Beside it pixman and FreeType draw
// the same grid: the background and band filled, the same lines and the same
// texts rasterised glyph by glyph. Times are in milliseconds.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/BenchGlyphs.h"
#include "engine/core/GameCore.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/GdiObjectModule.h"
#include "engine/graphics/PpsFormat.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PlayerRecord.h"
#include "mjclient/MJAdvertBar.h"
#include "platform/base/Clock.h"
#include "testsupport/HeadlessEngine.h"

namespace {

constexpr int kRounds = 31;
constexpr int kHeader = 22, kRow = 26, kColumn = 70;

class CBenchApp : public CGameFrameApp {
public:
    CBenchApp() : CGameFrameApp("bnch", 21670, 1, 0) {
        for (int s = 0; s < 4; ++s) {
            m_aSeat[s].SetWord<PlayerRecord::kOffUserId>(static_cast<DWORD>(1 + s));
            m_aSeat[s].SetInt<PlayerRecord::kOffSeat>(s);
            m_aSeat[s].SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(
                ("玩家名字" + std::to_string(s)).c_str());
        }
        for (int r = 1; r <= kRounds; ++r) {
            int d[8] = {r * 12, -r * 5, r * 3 - 40, -r * 10};
            AddScoreHistory(d);
        }
    }
    int GetSeatCount() override { return 4; }
};

void AddPicture(ResourceModule* res, const char* name, int w, int h) {
    PictureData* pic = mjtest::NewTestPicture(w, h, 1, [](int x, int y, int, BYTE* p) {
        p[0] = static_cast<BYTE>(x * 3);
        p[1] = static_cast<BYTE>(y * 5);
        p[2] = 90;
        p[3] = 255;
    });
    DWORD size = 0;
    BYTE* file = EncodePps(*pic, nullptr, 6, &size);
    NameKey key;
    res->AddMemory(&key, (std::string(name) + ".pps").c_str(), file, size);
    delete[] file;
    FreePictureData(pic);
    delete pic;
}

// An engine with the pictures, the real font, a paint stand-in and the bar.
struct BoardEngine {
    CScopedFakeClock clock;
    CBenchApp app;
    std::unique_ptr<GameCore> core = std::make_unique<GameCore>();
    ResourceModule* res = new ResourceModule();
    GdiObjectModule* om = new GdiObjectModule();
    mjtest::CTestPaint* paint = new mjtest::CTestPaint();
    GameObject* root = new GameObject();
    CMJAdvertBar* bar = new CMJAdvertBar();

    BoardEngine() {
        core->SetDefaults();
        core->LoadModule(res, TRUE, TRUE);
        core->LoadModule(om, TRUE, FALSE);
        om->SetViewCenter(512, 384);
        om->SetViewSize(1024, 768);
        core->LoadModule(paint, TRUE, TRUE);
        paint->Resize(1024, 768);
        om->AddObject(root, nullptr);
        root->SetIntProperty(50007, 25);
        root->SetIntProperty(50008, kHeader);
        root->SetIntProperty(50009, kRow);
        root->SetIntProperty(50010, kColumn);
        root->SetIntProperty(50011, 16);
        AddPicture(res, "btnScoreTab", 60, 20);
        AddPicture(res, "btnAdvertTab", 60, 20);
        AddPicture(res, "bitHistoryTitle", 20, kHeader);
        AddPicture(res, "jf_line", 2, 12);
        root->AddObject(bar);
        bar->Resize(212, 25 + 4 * kRow + kHeader + 16 + 1);
        bar->SetPos(900, 200);
        bar->Show();
        bar->Layout();
    }
};

void BM_BuildScoreTable31(benchmark::State& state) {
    BoardEngine e;
    for (auto _ : state) e.bar->BuildScoreTable();
    state.counters["width"] = e.bar->GetScoreCanvas()->GetWidth();
}
BENCHMARK(BM_BuildScoreTable31)->Unit(benchmark::kMillisecond);

void BM_PixmanFreeTypeSameGrid(benchmark::State& state) {
    benchglyphs::CFace face("宋体", 12);
    if (!face.Get()) {
        state.SkipWithError("no font");
        return;
    }
    BoardEngine e;  // the same texts and places as the bar's
    const CAdvertBar::ScoreLayout layout = e.bar->MakeScoreLayout();
    struct Text {
        int x, y;
        bool centred;
        std::vector<FT_ULong> codes;
    };
    std::vector<Text> texts;
    for (const CAdvertBar::ScoreCell& c : layout.cells)
        texts.push_back({c.x, c.y, c.bCentred, benchglyphs::Codes(c.strText.GetString())});
    const int W = layout.nWidth, H = layout.nHeight;
    std::vector<uint32_t> canvas(static_cast<size_t>(W) * static_cast<size_t>(H), 0);
    std::vector<uint32_t> band(20 * kHeader, 0xFF5A3C1Eu);
    pixman_image_t* title = pixman_image_create_bits(PIXMAN_a8r8g8b8, 20, kHeader, band.data(), 20 * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, canvas.data(), W * 4);
    pixman_transform_t stretch;
    pixman_transform_init_scale(&stretch, pixman_double_to_fixed(20.0 / W), pixman_double_to_fixed(1.0));
    pixman_image_set_transform(title, &stretch);
    const pixman_color_t back{0xF000, 0xF000, 0xE000, 0xFFFF};
    const pixman_color_t grid{0x4000, 0x3000, 0x2000, 0xFFFF};
    for (auto _ : state) {
        pixman_box32_t all{0, 0, W, H};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &back, 1, &all);
        pixman_image_composite32(PIXMAN_OP_SRC, title, nullptr, dst, 0, 0, 0, 0, 0, 0, W, kHeader);
        std::vector<pixman_box32_t> lines;
        for (int k = 0; k < layout.nColumns; ++k)
            lines.push_back({110 + k * kColumn, kHeader, 111 + k * kColumn, H});
        // The fourth row's line falls on the canvas's bottom edge, outside it.
        for (int k = 0; k < 4; ++k) lines.push_back({0, kHeader + k * kRow, W, kHeader + k * kRow + 1});
        pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &grid, static_cast<int>(lines.size()), lines.data());
        for (const Text& t : texts) {
            int x = t.x;
            // Centred texts are measured first, as a centring drawing must.
            if (t.centred) x -= benchglyphs::Advance(face.Get(), t.codes) / 2;
            benchglyphs::DrawGlyphs(face.Get(), t.codes, x, t.centred ? t.y - 6 : t.y, canvas.data(), W, H);
        }
        benchmark::DoNotOptimize(canvas.data());
    }
    state.counters["width"] = W;
    pixman_image_unref(title);
    pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanFreeTypeSameGrid)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
