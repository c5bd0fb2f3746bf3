// The rich text box: appending 1,000 chat lines (markup scan and layout, no
// drawing) and the redraw of a full 400 x 300 view through the engine's font
// over FreeType. Beside the redraw, FreeType itself renders the same visible
// characters (FT_Load_Char with rendering, each blended at its place): the
// ratio shows what the box's layout walk, per-character font selection and
// blending cost above rasterising. Times are in milliseconds.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "engine/controls/richtext/RichTextBox.h"
#include "engine/core/GameCore.h"
#include "engine/graphics/GdiObjectModule.h"
#include "engine/graphics/TextObject.h"
#include "platform/base/Gbk.h"
#include "platform/font/PlatFont.h"

namespace {

// Measures a rich text box filling with chat lines and redrawing its view, with plain FreeType
// rendering as the yardstick. BoxEngine supplies a core, an object module and a visible box, and
// ChatLine supplies the same text to every benchmark. For the yardstick, VisibleGlyphs fills a box
// of its own, lets it lay the text out and copies code, place and size of what is in view. The
// timed FreeType loop then runs from that copy, with no engine left.
constexpr int kLines = 1000;
constexpr int kViewWidth = 400;
constexpr int kViewHeight = 300;

// The closing newline ends the line, so each call to AppendText adds a complete one. The numbers
// make the lines differ in content and length.
std::string ChatLine(int i) {
    return "<c=255>玩家" + std::to_string(i) + "<>: 麻将 hello 东南西北 " + std::to_string(i * 7) + "\n";
}

struct BoxEngine {
    std::unique_ptr<GameCore> core = std::make_unique<GameCore>();
    GdiObjectModule* om = new GdiObjectModule();
    GameObject* root = new GameObject();
    RichTextBox* box = new RichTextBox();
    BoxEngine() {
        core->SetDefaults();
        core->LoadModule(om, TRUE, FALSE);
        om->SetViewCenter(400, 300);
        om->SetViewSize(800, 600);
        om->AddObject(root, nullptr);
        root->AddObject(box);
        box->Create(kViewWidth, kViewHeight, RTS_KEEP_END, 0);
        // Twice the number of lines appended, and tied to kLines so that the limit grows with it.
        box->SetMaxLines(kLines * 2);
        box->SetPos(400, 300);
        box->Show();
    }
};

void BM_AppendChatLines(benchmark::State& state) {
    BoxEngine e;
    std::vector<std::string> lines;
    // Built in advance so that putting the strings together is not timed.
    for (int i = 0; i < kLines; ++i) lines.push_back(ChatLine(i));
    for (auto _ : state) {
        // Part of the measured time. Without it each pass would append to the text of the pass
        // before.
        e.box->Clear();
        for (const std::string& line : lines) e.box->AppendText(line.c_str());
        benchmark::DoNotOptimize(e.box->GetElementCount());
    }
}
BENCHMARK(BM_AppendChatLines)->Unit(benchmark::kMillisecond);

void BM_RedrawFullView(benchmark::State& state) {
    BoxEngine e;
    for (int i = 0; i < kLines; ++i) e.box->AppendText(ChatLine(i).c_str());
    e.box->Redraw(FALSE);  // glyphs into the font's cache
    // The box's count keeps running, so the value after the warm-up is subtracted below to get the
    // characters of the timed redraws alone.
    const int before = e.box->GetCharsDrawn();
    int64_t redraws = 0;
    for (auto _ : state) {
        e.box->Redraw(FALSE);
        ++redraws;
    }
    state.counters["chars"] =
        static_cast<double>(e.box->GetCharsDrawn() - before) / static_cast<double>(redraws);
}
BENCHMARK(BM_RedrawFullView)->Unit(benchmark::kMillisecond);

// The characters a full view shows, with their places, as the box laid them out.
struct Glyph {
    FT_ULong code;
    // The place is relative to the view, so y is negative for a line partly scrolled off the top.
    // The size is the pixel height passed to FreeType.
    int x, y, size;
};

std::vector<Glyph> VisibleGlyphs() {
    BoxEngine e;
    for (int i = 0; i < kLines; ++i) e.box->AppendText(ChatLine(i).c_str());
    std::vector<Glyph> out;
    // Starts with the element at the scroll offset and follows the list until one begins below the
    // view or the list ends.
    for (const RichTextElement* p = e.box->ElementAtY(e.box->GetScrollY());
         p && p->y < e.box->GetScrollY() + kViewHeight; p = p->next) {
        if (p->flags & RTE_BREAK) continue;
        // An element holds one GBK character of one or two bytes, as its flag tells. The length is
        // passed explicitly, so no terminator is needed.
        const std::string u = GbkToUtf8(std::string(p->content.text, (p->flags & RTE_DOUBLE) ? 2 : 1));
        FT_ULong cp = static_cast<unsigned char>(u[0]);
        // Joins a three-byte UTF-8 sequence into its code point: E4 B8 9C gives 0x4000 | 0xE00 |
        // 0x1C = U+4E1C. ASCII stays as it is.
        if (cp >= 0xE0)
            cp = (cp & 0x0F) << 12 | (static_cast<unsigned char>(u[1]) & 0x3F) << 6 |
                 (static_cast<unsigned char>(u[2]) & 0x3F);
        // Subtracting the scroll offset turns a place in the text into one in the view: with the
        // view scrolled to 14,000, an element at 14,020 lands at 20.
        out.push_back({cp, p->x, p->y - e.box->GetScrollY(), p->height});
    }
    return out;
}

void BM_FreeTypeFullView(benchmark::State& state) {
    PlatFaceFile file;
    if (!PlatResolveFontFace("宋体", &file)) {
        state.SkipWithError("face not found");
        return;
    }
    FT_Library lib;
    FT_Face face;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, file.strFile.c_str(), file.nIndex, &face)) {
        state.SkipWithError("FreeType failed");
        return;
    }
    // Layout happens here, once and untimed; the box and its engine are already gone when the loop
    // starts.
    const std::vector<Glyph> glyphs = VisibleGlyphs();
    std::vector<BYTE> target(static_cast<size_t>(kViewWidth) * kViewHeight * 4);
    for (auto _ : state) {
        for (const Glyph& g : glyphs) {
            // Each glyph carries its own size, so the size is set per character and its cost is
            // measured too.
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(g.size));
            if (FT_Load_Char(face, g.code, FT_LOAD_RENDER)) continue;
            const FT_Bitmap& bm = face->glyph->bitmap;
            for (unsigned r = 0; r < bm.rows; ++r) {
                const int y = g.y + static_cast<int>(r);
                // Skips the row instead of leaving the loop, because a glyph cut off at the top
                // can still have visible rows further down.
                if (y < 0 || y >= kViewHeight) continue;
                for (unsigned c = 0; c < bm.width; ++c) {
                    const int x = g.x + static_cast<int>(c);
                    // x only grows within a row, so nothing after this point can be visible.
                    if (x >= kViewWidth) break;
                    BYTE* px = &target[(static_cast<size_t>(y) * kViewWidth + static_cast<size_t>(x)) * 4];
                    // Stores the coverage in the third of the pixel's four bytes. Pitch, not
                    // width, leads from one bitmap row to the next.
                    px[2] = bm.buffer[r * static_cast<unsigned>(bm.pitch) + c];
                }
            }
        }
        benchmark::DoNotOptimize(target.data());
    }
    // Set this against the chars counter of BM_RedrawFullView to see whether both sides drew a
    // like number of characters.
    state.counters["chars"] = static_cast<double>(glyphs.size());
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeFullView)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
