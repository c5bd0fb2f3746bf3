// Text drawing beside FreeType's own glyph cache on the same glyphs: a line of
// 200 characters, Chinese and Latin mixed, drawn at 16 pixels with each mapped
// face once the glyphs are cached. Ours lays the line out with the engine's
// font (measuring and drawing passes, tag parsing, GDI-style blending); the
// FreeType row looks each glyph up in FTC's char map and small-bitmap caches
// and blends it at the same pen positions. Rates are glyphs per second.
// A chat line's re-layout (measure, then draw into a text object's buffer) is
// reported in microseconds.
//
// FreeType 2.12.1's FTC_Manager_New leaves part of the manager uninitialised
// (valgrind shows the look-ups branching on it): on a heap block used before,
// every look-up misses and renders the glyph again. The FreeType rows use a
// library whose allocator zeroes, as a fresh heap would.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CACHE_H
#include FT_MODULE_H

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/GdiFont.h"
#include "platform/base/Gbk.h"
#include "platform/font/PlatFont.h"

namespace {

constexpr int kHeight = 16;
constexpr int kLineChars = 200;
constexpr int kTargetWidth = 4096;
constexpr int kTargetHeight = 20;

// 200 characters: runs of Chinese, Latin letters, digits and punctuation.
std::string MixedLine() {
    const std::string pieces[] = {"麻将", "Mahjong", "和牌", "123", "东南西北", "ok!", "中发白", " "};
    std::string line;
    int chars = 0;
    for (int i = 0; chars < kLineChars; ++i) {
        const std::string& p = pieces[i % 8];
        for (size_t j = 0; j < p.size() && chars < kLineChars;) {
            const size_t n = static_cast<unsigned char>(p[j]) >= 0x81 ? 2 : 1;
            line.append(p, j, n);
            j += n;
            ++chars;
        }
    }
    return line;
}

FontDesc Desc(const char* face) {
    FontDesc d = {};
    std::strcpy(d.szFace, face);
    d.dwColor = 0x00204080;
    d.nHeight = kHeight;
    d.nAdvance = kHeight;
    d.nWeight = 400;
    d.nWrap = 1;
    d.nOpacity = 255;
    return d;
}

const char* FaceOf(int64_t arg) {
    return arg == 0 ? "宋体" : "黑体";
}

void BM_EngineFontLine(benchmark::State& state) {
    const char* face = FaceOf(state.range(0));
    GdiFont font;
    font.Initialize();
    const FontDesc d = Desc(face);
    const std::string line = MixedLine();
    std::vector<BYTE> target(static_cast<size_t>(kTargetWidth) * kTargetHeight * 4);
    font.SetFontDesc(&d);
    font.DrawText(target.data(), kTargetWidth, kTargetHeight, 0, 0, line.c_str());  // fills the cache
    for (auto _ : state) {
        font.SetFontDesc(&d);
        font.DrawText(target.data(), kTargetWidth, kTargetHeight, 0, 0, line.c_str());
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLineChars);
    state.SetLabel(state.range(0) == 0 ? "song" : "hei");
}

struct FaceId {
    std::string file;
    int index = 0;
};

FT_Error RequestFace(FTC_FaceID id, FT_Library lib, FT_Pointer, FT_Face* out) {
    const FaceId* f = static_cast<const FaceId*>(id);
    return FT_New_Face(lib, f->file.c_str(), f->index, out);
}

// Unicode of each character of a GBK text, with its cell width.
void Decode(const std::string& gbk, std::vector<FT_UInt32>* codes, std::vector<int>* advances) {
    for (size_t i = 0; i < gbk.size();) {
        const size_t n = static_cast<unsigned char>(gbk[i]) >= 0x81 ? 2 : 1;
        const std::string u = GbkToUtf8(gbk.substr(i, n));
        FT_UInt32 cp = static_cast<unsigned char>(u[0]);
        if (cp >= 0xE0) {
            cp = (cp & 0x0F) << 12 | (static_cast<unsigned char>(u[1]) & 0x3F) << 6 |
                 (static_cast<unsigned char>(u[2]) & 0x3F);
        }
        codes->push_back(cp);
        advances->push_back(n == 2 ? kHeight : (kHeight + 1) / 2);
        i += n;
    }
}

void* ZeroedAlloc(FT_Memory, long size) {
    return std::calloc(1, static_cast<size_t>(size));
}

void Free(FT_Memory, void* p) {
    std::free(p);
}

void* Realloc(FT_Memory, long, long size, void* p) {
    return std::realloc(p, static_cast<size_t>(size));
}

FT_MemoryRec_ g_zeroedMemory = {nullptr, ZeroedAlloc, Free, Realloc};

void BM_FreeTypeCacheLine(benchmark::State& state) {
    PlatFaceFile file;
    if (!PlatResolveFontFace(FaceOf(state.range(0)), &file)) {
        state.SkipWithError("face not found");
        return;
    }
    FaceId id{file.strFile, file.nIndex};
    FT_Library lib;
    FT_New_Library(&g_zeroedMemory, &lib);
    FT_Add_Default_Modules(lib);
    FT_Set_Default_Properties(lib);
    FTC_Manager manager;
    FTC_Manager_New(lib, 0, 0, 0, RequestFace, nullptr, &manager);
    FTC_CMapCache cmaps;
    FTC_CMapCache_New(manager, &cmaps);
    FTC_SBitCache sbits;
    FTC_SBitCache_New(manager, &sbits);
    FTC_ScalerRec scaler = {};
    scaler.face_id = &id;
    scaler.width = 0;
    scaler.height = kHeight;
    scaler.pixel = 1;
    std::vector<FT_UInt32> codes;
    std::vector<int> advances;
    Decode(MixedLine(), &codes, &advances);
    std::vector<BYTE> target(static_cast<size_t>(kTargetWidth) * kTargetHeight * 4);
    const BYTE color[3] = {0x80, 0x40, 0x20};
    const int baseline = (kHeight * 7 + 4) / 8;
    auto drawLine = [&]() {
        int pen = 0;
        for (size_t i = 0; i < codes.size(); ++i) {
            const FT_UInt glyph = FTC_CMapCache_Lookup(cmaps, &id, -1, codes[i]);
            FTC_SBit sbit = nullptr;
            if (FTC_SBitCache_LookupScaler(sbits, &scaler, FT_LOAD_DEFAULT | FT_LOAD_RENDER, glyph, &sbit,
                                           nullptr) == 0 &&
                sbit && sbit->buffer) {
                const int left = pen + sbit->left, top = baseline - sbit->top;
                for (int r = 0; r < sbit->height; ++r) {
                    const int y = top + r;
                    if (y < 0 || y >= kTargetHeight) continue;
                    for (int k = 0; k < sbit->width; ++k) {
                        const int x = left + k;
                        int a;
                        if (sbit->format == FT_PIXEL_MODE_MONO) {
                            a = (sbit->buffer[r * sbit->pitch + (k >> 3)] >> (7 - (k & 7))) & 1 ? 255 : 0;
                        } else {
                            a = sbit->buffer[r * sbit->pitch + k];
                        }
                        if (x < 0 || x >= kTargetWidth || a == 0) continue;
                        BYTE* p = target.data() + (static_cast<size_t>(y) * kTargetWidth + x) * 4;
                        for (int c = 0; c < 3; ++c)
                            p[c] = static_cast<BYTE>((color[c] * a + p[c] * (255 - a)) >> 8);
                        p[3] = static_cast<BYTE>(p[3] > a ? p[3] : a);
                    }
                }
            }
            pen += advances[i];
        }
    };
    drawLine();  // fills the caches
    for (auto _ : state) {
        drawLine();
        benchmark::DoNotOptimize(target.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLineChars);
    state.SetLabel(state.range(0) == 0 ? "song" : "hei");
    FTC_Manager_Done(manager);
    FT_Done_Library(lib);
}

// A chat line as the chat panel draws it: measured for its height, then drawn
// into a 300 x 40 buffer with the shared font.
void BM_ChatLineRelayout(benchmark::State& state) {
    GdiFont font;
    font.Initialize();
    const FontDesc d = Desc("宋体");
    const char* line =
        "<color=255>[系统]</color><color=16711680>玩家甲</color>：你好，来一局麻将吧！"
        "<bold>胡了</bold> 123 <color=65280>+2400</color>";
    std::vector<BYTE> target(300 * 40 * 4);
    font.SetFontDesc(&d);
    font.DrawText(target.data(), 300, 40, 0, 0, line);
    for (auto _ : state) {
        font.SetFontDesc(&d);
        const int h = font.MeasureHeight(300, line);
        font.SetFontDesc(&d);
        font.DrawText(target.data(), 300, 40, 0, 0, line);
        benchmark::DoNotOptimize(h);
    }
}

BENCHMARK(BM_EngineFontLine)->Arg(0)->Arg(1);
BENCHMARK(BM_FreeTypeCacheLine)->Arg(0)->Arg(1);
BENCHMARK(BM_ChatLineRelayout)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
