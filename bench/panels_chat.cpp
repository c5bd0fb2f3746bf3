// The chat box of the side panels on the engine's real font.
//
// 1. One marked-up chat line appended to a box that keeps 1,000 lines (the
//    first line drops out), laid out and redrawn; beside it FreeType alone
//    renders the same line's characters, so the ratio shows what the scan,
//    layout and redraw cost above rasterising the line.
// 2. One engine step (a 30 ms tick) with 500 lines holding 200 animated
//    emoticons; beside it pixman composites the 200 emoticon frames of that
//    tick into a view-sized buffer, the drawing the animations ask for.
// Times are in milliseconds.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <pixman.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/GdiObjectModule.h"
#include "engine/graphics/PpsFormat.h"
#include "framework/panels/ChatBox.h"
#include "framework/panels/ChatView.h"
#include "platform/base/Clock.h"
#include "platform/base/Gbk.h"
#include "platform/font/PlatFont.h"
#include "testsupport/HeadlessEngine.h"

namespace {

constexpr int kKeptLines = 1000;
constexpr int kStepLines = 500;
constexpr int kEmoticons = 200;
constexpr int kFace = 24;

std::string ChatLine(int i) {
    return "<c=255>玩家" + std::to_string(i) + "<>说：<c=0,e=b,s=240>东南西北<> 出牌 hello " +
           std::to_string(i * 7) + "\r\n";
}

// An engine with the resources, the real font, a paint stand-in (pictures are
// looked up through it) and the chat box 240 x 400.
struct ChatEngine {
    CScopedFakeClock clock;
    std::unique_ptr<GameCore> core = std::make_unique<GameCore>();
    ResourceModule* res = new ResourceModule();
    GdiObjectModule* om = new GdiObjectModule();
    mjtest::CTestPaint* paint = new mjtest::CTestPaint();
    GameObject* root = new GameObject();
    CChatBox* box = new CChatBox();

    ChatEngine() {
        core->SetDefaults();
        core->LoadModule(res, TRUE, TRUE);
        core->LoadModule(om, TRUE, FALSE);
        om->SetViewCenter(400, 300);
        om->SetViewSize(800, 600);
        core->LoadModule(paint, TRUE, TRUE);
        paint->Resize(800, 600);
        om->AddObject(root, nullptr);
        AddFace("vtf微笑", 4);
        root->AddObject(box);
        box->SetPos(400, 300);
        box->Resize(240, 400);
        box->Show();
        box->Layout();
    }
    void AddFace(const char* name, int frames) {
        PictureData* pic = mjtest::NewTestPicture(
            kFace, kFace, frames,
            [](int x, int y, int f, BYTE* p) {
                p[0] = static_cast<BYTE>(x * 9);
                p[1] = static_cast<BYTE>(y * 9);
                p[2] = static_cast<BYTE>(f * 60);
                p[3] = 255;
            },
            std::vector<DWORD>(static_cast<size_t>(frames), 100));
        DWORD size = 0;
        BYTE* file = EncodePps(*pic, nullptr, 6, &size);
        NameKey key;
        res->AddMemory(&key, (std::string(name) + ".pps").c_str(), file, size);
        delete[] file;
        FreePictureData(pic);
        delete pic;
    }
    void Step() {
        clock->AdvanceMs(30);
        core->RunStep();
    }
};

void BM_AppendLineAt1000Lines(benchmark::State& state) {
    ChatEngine e;
    CChatView* view = e.box->GetView();
    for (int i = 0; i < kKeptLines; ++i) e.box->AddText(ChatLine(i).c_str());
    view->Redraw(FALSE);
    int i = kKeptLines;
    for (auto _ : state) {
        e.box->AddText(ChatLine(i++).c_str());
        view->Redraw(FALSE);
    }
    state.counters["lines"] = static_cast<double>(view->GetLineCount());
}
BENCHMARK(BM_AppendLineAt1000Lines)->Unit(benchmark::kMillisecond);

void BM_FreeTypeOneLine(benchmark::State& state) {
    PlatFaceFile file;
    FT_Library lib;
    FT_Face face;
    if (!PlatResolveFontFace("宋体", &file) || FT_Init_FreeType(&lib) ||
        FT_New_Face(lib, file.strFile.c_str(), file.nIndex, &face)) {
        state.SkipWithError("no font");
        return;
    }
    // The characters of one line as the view shows them (tags gone).
    const std::string shown = GbkToUtf8("玩家1000说：东南西北 出牌 hello 7000");
    std::vector<FT_ULong> codes;
    for (size_t k = 0; k < shown.size();) {
        const unsigned char c = static_cast<unsigned char>(shown[k]);
        if (c < 0x80) {
            codes.push_back(c);
            ++k;
        } else {
            codes.push_back((c & 0x0F) << 12 | (static_cast<unsigned char>(shown[k + 1]) & 0x3F) << 6 |
                            (static_cast<unsigned char>(shown[k + 2]) & 0x3F));
            k += 3;
        }
    }
    std::vector<BYTE> target(240 * 20 * 4);
    for (auto _ : state) {
        int x = 0;
        for (FT_ULong code : codes) {
            FT_Set_Pixel_Sizes(face, 0, 12);
            if (FT_Load_Char(face, code, FT_LOAD_RENDER)) continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            for (unsigned r = 0; r < bm.rows && r < 20; ++r)
                for (unsigned c = 0; c < bm.width && x + static_cast<int>(c) < 240; ++c)
                    target[(r * 240 + static_cast<unsigned>(x) + c) * 4 + 2] =
                        bm.buffer[r * static_cast<unsigned>(bm.pitch) + c];
            x += 12;
        }
        benchmark::DoNotOptimize(target.data());
    }
    state.counters["chars"] = static_cast<double>(codes.size());
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeOneLine)->Unit(benchmark::kMillisecond);

void BM_StepWith200AnimatedEmoticons(benchmark::State& state) {
    ChatEngine e;
    for (int i = 0; i < kStepLines; ++i) {
        // Every fifth line holds two emoticons: 200 in all.
        if (i % 5 == 0)
            e.box->AddText(("第" + std::to_string(i) + "行 #微笑 和 #微笑\r\n").c_str());
        else
            e.box->AddText(ChatLine(i).c_str());
    }
    for (int i = 0; i < 5; ++i) e.Step();
    for (auto _ : state) e.Step();
    int objects = 0;
    for (const RichTextElement* p = e.box->GetView()->GetHead(); p; p = p->next)
        objects += (p->flags & RTE_OBJECT) != 0;
    state.counters["emoticons"] = objects;
}
BENCHMARK(BM_StepWith200AnimatedEmoticons)->Unit(benchmark::kMillisecond);

void BM_PixmanCompositeEmoticonFrames(benchmark::State& state) {
    std::vector<uint32_t> face(kFace * kFace, 0xFF808080u);
    std::vector<uint32_t> view(240 * 400, 0);
    pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kFace, kFace, face.data(), kFace * 4);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, 240, 400, view.data(), 240 * 4);
    for (auto _ : state) {
        for (int k = 0; k < kEmoticons; ++k)
            pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, 0, 0, 0, 0, (k % 8) * 28,
                                     (k / 8) * 16, kFace, kFace);
        benchmark::DoNotOptimize(view.data());
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
}
BENCHMARK(BM_PixmanCompositeEmoticonFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
