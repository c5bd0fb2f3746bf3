// The match ranking bar rebuilt from a ranking of 500 rows on the engine's
// real font: the list emptied (its rows destroyed) and 500 rows made, each
// drawing its picture, rank, name and third column. Beside it FreeType alone
// renders the same 1,500 texts, so the ratio shows what the rows cost above
// rasterising their text. The object count after the rebuilds is reported
// against the count after the first (it must not grow). Times in milliseconds.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/GdiObjectModule.h"
#include "engine/graphics/PpsFormat.h"
#include "framework/app/GameFrameApp.h"
#include "framework/panels/MatchListBar.h"
#include "platform/base/Clock.h"
#include "platform/base/Gbk.h"
#include "platform/font/PlatFont.h"
#include "testsupport/HeadlessEngine.h"

namespace {

// Times refilling a 500-row list bar against rasterising the same texts with nothing but FreeType.
// CRankApp writes a ranking into a raw byte buffer and stores it while it is constructed, and
// RankEngine builds a headless engine with generated pictures, a fake clock and the bar. The first
// benchmark declares the app before the engine, so the app outlives it. The second uses no engine
// and writes glyph coverage into one row-sized buffer. Both sides build their texts from the same
// formulas, which have to stay in step for the ratio to mean anything.
constexpr int kRows = 500;

std::string Name(int i) {
    return "选手" + std::to_string(i) + "号";
}

class CRankApp : public CGameFrameApp {
public:
    CRankApp() : CGameFrameApp("bnch", 21670, 1, 0) {
        m_bMatch = TRUE;
        // A 24-byte head and 64 bytes a row make 32,024 bytes. The vector starts zeroed, so every
        // field not written below reads as 0.
        std::vector<BYTE> b(24 + 64 * kRows);
        // Stores an int in four bytes, lowest first, whatever the host's byte order: 3000 (0x0BB8)
        // becomes B8 0B 00 00.
        auto put = [&](size_t at, int v) {
            for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<BYTE>(v >> (8 * k));
        };
        put(4, kRows);
        put(8, 16);
        put(12, kRows);
        put(20, 1);
        for (int i = 0; i < kRows; ++i) {
            // Row 0 starts at 24 and row 499 at 31,960, so the last record ends exactly at the
            // buffer's end.
            const size_t r = 24 + 64 * static_cast<size_t>(i);
            put(r, 1000 + i);
            // Falls from 3000 to 2501 as the rank rises. BM_FreeTypeRankingTexts repeats this
            // formula and the i + 1 below, so change them together.
            put(r + 4, 3000 - i);
            put(r + 12, i + 1);
            // Set to 1 for rows 0, 7, 14 up to 497, which is 72 of the 500, and to 0 for the
            // others.
            put(r + 20, i % 7 == 0);
            const std::string n = Name(i);
            // At most 31 bytes are copied, so the record's last byte stays 0 and ends the name.
            for (size_t k = 0; k < n.size() && k < 31; ++k) b[r + 32 + k] = static_cast<BYTE>(n[k]);
        }
        StoreMatchRanking(b.data(), static_cast<DWORD>(b.size()));
    }
    int GetSeatCount() override { return 4; }
};

// Members are destroyed in reverse order, so the core goes before the fake clock. The struct
// deletes none of its raw pointers: the modules are handed to the core and the objects are hung in
// the tree under root.
struct RankEngine {
    CScopedFakeClock clock;
    std::unique_ptr<GameCore> core = std::make_unique<GameCore>();
    ResourceModule* res = new ResourceModule();
    GdiObjectModule* om = new GdiObjectModule();
    mjtest::CTestPaint* paint = new mjtest::CTestPaint();
    GameObject* root = new GameObject();
    CMatchListBar* bar = nullptr;

    RankEngine() {
        core->SetDefaults();
        core->LoadModule(res, TRUE, TRUE);
        core->LoadModule(om, TRUE, FALSE);
        om->SetViewCenter(400, 300);
        om->SetViewSize(800, 600);
        core->LoadModule(paint, TRUE, TRUE);
        paint->Resize(800, 600);
        om->AddObject(root, nullptr);
        AddPicture("SystemMatchListBar", 250, 400, 1);
        AddPicture("MatchListBlock", 238, 22, 5);
        AddPicture("digitUserRank", 10, 14, 10);
        AddPicture("digitUserRest", 8, 10, 10);
        AddPicture("bitDivision", 6, 14, 1);
        // Made only now, when the pictures are already registered, and attached to the tree before
        // it is sized and laid out.
        bar = new CMatchListBar();
        root->AddObject(bar);
        bar->SetPos(400, 300);
        bar->Resize(250, 400);
        bar->Layout();
    }
    // Paints a picture from a formula, encodes it in memory as a PPS file and registers it under
    // its name plus ".pps", so the benchmark needs no picture files on disk.
    void AddPicture(const char* name, int w, int h, int frames) {
        // The products wrap at 256 (x = 100 gives 300, stored as 44), which gives a pattern that
        // varies across the picture and from frame to frame.
        PictureData* pic = mjtest::NewTestPicture(w, h, frames, [](int x, int y, int f, BYTE* p) {
            p[0] = static_cast<BYTE>(x * 3);
            p[1] = static_cast<BYTE>(y * 5);
            p[2] = static_cast<BYTE>(f * 50);
            p[3] = 255;
        });
        DWORD size = 0;
        BYTE* file = EncodePps(*pic, nullptr, 6, &size);
        NameKey key;
        res->AddMemory(&key, (std::string(name) + ".pps").c_str(), file, size);
        delete[] file;
        // Two steps are needed: this call releases what the picture holds, the delete below the
        // structure itself.
        FreePictureData(pic);
        delete pic;
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            // The fake clock moves only here, so engine time does not depend on how fast the
            // machine runs: three steps are always 33 ms.
            clock->AdvanceMs(11);
            core->RunStep();
        }
    }
};

void BM_RebuildRanking500(benchmark::State& state) {
    CRankApp app;
    RankEngine e;
    // A first rebuild outside the timed loop, so that the count taken below is that of a list
    // already filled and settled.
    e.bar->RebuildRanking();
    e.Steps(3);
    const int before = e.om->GetObjectCount();
    for (auto _ : state) {
        e.bar->RebuildRanking();
        // Keeps the engine steps out of the measured time. They still have to run in each pass, or
        // destroyed rows would pile up and be counted in objects_after.
        state.PauseTiming();
        e.Steps(3);  // the destroyed rows go in the steps after
        state.ResumeTiming();
    }
    state.counters["objects_before"] = before;
    state.counters["objects_after"] = e.om->GetObjectCount();
}
BENCHMARK(BM_RebuildRanking500)->Unit(benchmark::kMillisecond);

void BM_FreeTypeRankingTexts(benchmark::State& state) {
    PlatFaceFile file;
    FT_Library lib;
    FT_Face face;
    // FreeType calls return 0 on success, so a nonzero result means failure here. The order
    // matters: the path must be resolved and the library started before the face can be opened.
    if (!PlatResolveFontFace("宋体", &file) || FT_Init_FreeType(&lib) ||
        FT_New_Face(lib, file.strFile.c_str(), file.nIndex, &face)) {
        state.SkipWithError("no font");
        return;
    }
    // The 1,500 texts of the rows as code points.
    std::vector<std::vector<FT_ULong>> texts;
    for (int i = 0; i < kRows; ++i)
        for (const std::string& t : {std::to_string(i + 1), Name(i), std::to_string(3000 - i)}) {
            const std::string u = GbkToUtf8(t.c_str());
            std::vector<FT_ULong> codes;
            // Decodes UTF-8 by hand. A byte below 0x80 is a character by itself and anything else
            // is read as a three-byte sequence, so the texts may hold only those two forms. E9 80
            // 89 gives 0x9000 | 0 | 9 = U+9009.
            for (size_t k = 0; k < u.size();) {
                const unsigned char c = static_cast<unsigned char>(u[k]);
                if (c < 0x80) {
                    codes.push_back(c);
                    ++k;
                } else {
                    codes.push_back((c & 0x0F) << 12 | (static_cast<unsigned char>(u[k + 1]) & 0x3F) << 6 |
                                    (static_cast<unsigned char>(u[k + 2]) & 0x3F));
                    k += 3;
                }
            }
            texts.push_back(codes);
        }
    // One block of 238 x 22 pixels at four bytes each, the size of the MatchListBlock picture. All
    // texts are written over each other in it.
    std::vector<BYTE> target(238 * 22 * 4);
    for (auto _ : state) {
        for (const auto& codes : texts) {
            int x = 0;
            for (FT_ULong code : codes) {
                // Set again for each character, so its cost is part of the measured time. A width
                // of 0 means the same as the height.
                FT_Set_Pixel_Sizes(face, 0, 12);
                // A character that fails to load is skipped without moving x.
                if (FT_Load_Char(face, code, FT_LOAD_RENDER)) continue;
                const FT_Bitmap& bm = face->glyph->bitmap;
                // Clips to the block's 22 rows and 238 columns. Source rows are stepped by pitch,
                // since they may be padded beyond the glyph's width.
                for (unsigned r = 0; r < bm.rows && r < 22; ++r)
                    for (unsigned c = 0; c < bm.width && x + static_cast<int>(c) < 238; ++c)
                        target[(r * 238 + static_cast<unsigned>(x) + c) * 4 + 2] =
                            bm.buffer[r * static_cast<unsigned>(bm.pitch) + c];
                // A fixed advance for digits and Chinese characters alike, so a text of six
                // characters ends at 72, well inside the block.
                x += 12;
            }
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.counters["texts"] = static_cast<double>(texts.size());
    // The face belongs to the library, so it is released first.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeRankingTexts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
