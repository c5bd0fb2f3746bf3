// Picture loading costs beside SDL2_image on the same bytes: name lookup in
// the resource table, decoding a 256x256 PNG and GIF through the paint module
// (PNG: SDL2_image's own call plus our conversion; GIF: our own decoder)
// against the bare library call, and a cache hit.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/PaintModule.h"
#include "testsupport/ImageFixtures.h"

namespace {

using fixtures::Bytes;

// Times name lookup, picture decoding and a cache hit, with a paint module whose drawing overrides
// do next to nothing, so no screen is needed. Each benchmark builds its pictures, names or tables
// before its loop, and the loop then repeats one operation on them. The decode rows hand the same
// generated bytes to the module or to SDL2_image and free every result inside the timed loop. The
// lookup rows walk one shared list of names, and the cache row runs a resource module and a paint
// module under one core.
class BenchPaintModule : public PaintModule {
public:
    void Resize(int, int) override {}
    // The job ends here even though nothing is drawn, so the override has to free it.
    void DrawFrame(PaintJob* pJob) override { FreePaintJob(pJob); }
    void DrawItem(PaintItem*, PictureFrameBase*) override {}
    void DrawToBackground(const ImageInfo&, int, int, int, int, double) override {}
    void FillBackground(COLORREF) override {}
    void GetBackground(BlitTarget* pOut) override { *pOut = BlitTarget(); }
};

// Color type 6 is RGBA with 8 bits a channel. Alpha is (x + y) / 2, from 0 in the top left corner
// to 255 in the bottom right, so the conversion meets every degree of transparency.
Bytes Png256() {
    Bytes rgba;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                     static_cast<uint8_t>(x ^ y), static_cast<uint8_t>((x + y) / 2)});
    return fixtures::MakePng(256, 256, 6, rgba);
}

Bytes Gif256() {
    fixtures::GifFrame f;
    f.w = 256;
    f.h = 256;
    // Tiles of 8x8 pixels share one index, and the cast wraps it at 256: tile sum 52 gives 260,
    // stored as 4. Index 0 occurs only in the top left tile.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) f.idx.push_back(static_cast<uint8_t>((x / 8 + y / 8) * 5));
    f.trans = 0;
    return fixtures::MakeGif(256, 256, fixtures::RampPalette(), 0, {f});
}

void DecodeOurs(benchmark::State& state, const Bytes& bytes, const char* ext) {
    BenchPaintModule paint;
    // The extension is hashed once, outside the loop, so only the decoding and the freeing are
    // timed.
    const DWORD key = NameHash(ext);
    for (auto _ : state) {
        PictureData pic;
        paint.Decode(bytes.data(), static_cast<DWORD>(bytes.size()), key, &pic);
        benchmark::DoNotOptimize(pic.pPixels);
        FreePictureData(&pic);
    }
}

void DecodeSdl(benchmark::State& state, const Bytes& bytes, SDL_Surface* (*load)(SDL_RWops*)) {
    for (auto _ : state) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* s = load(rw);
        // The loader leaves the stream open, so it is closed here on each pass. The stream only
        // points at the bytes, which must outlive it.
        SDL_RWclose(rw);
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
}

void BM_DecodePng256_Ours(benchmark::State& state) {
    // The temporary picture lives until the call returns, and it is built before the timed loop
    // starts.
    DecodeOurs(state, Png256(), ".png");
}
void BM_DecodePng256_SdlImage(benchmark::State& state) {
    DecodeSdl(state, Png256(), IMG_LoadPNG_RW);
}
void BM_DecodeGif256_Ours(benchmark::State& state) {
    DecodeOurs(state, Gif256(), ".gif");
}
void BM_DecodeGif256_SdlImage(benchmark::State& state) {
    DecodeSdl(state, Gif256(), IMG_LoadGIF_RW);
}

// 2,000 resources, looked up in turn.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < 2000; ++i) names.push_back("skin_" + std::to_string(i) + ".png");
    return names;
}

void BM_ResourceLookupByName(benchmark::State& state) {
    ResourceModule res;
    const std::vector<std::string> names = Names();
    for (const std::string& n : names) {
        NameKey key;
        res.AddMemory(&key, n.c_str(), "x", 1);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(res.GetDataByName(names[i].c_str()));
        // Wraps from the last name to the first, so successive lookups never repeat the same
        // entry.
        i = (i + 1) % names.size();
    }
}

void BM_ResourceLookupByKey(benchmark::State& state) {
    ResourceModule res;
    std::vector<NameKey> keys;
    for (const std::string& n : Names()) {
        NameKey key;
        res.AddMemory(&key, n.c_str(), "x", 1);
        // Keys are kept in the order of the names, so the loop passes finished keys and no name
        // has to be turned into one while timed.
        keys.push_back(key);
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(res.GetData(keys[i]));
        i = (i + 1) % keys.size();
    }
}

// The standard library's hash map from the name to the bytes, for scale.
void BM_StdUnorderedMapLookupByName(benchmark::State& state) {
    std::unordered_map<std::string, std::string> map;
    const std::vector<std::string> names = Names();
    for (const std::string& n : names) map[n] = "x";
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(names[i]));
        i = (i + 1) % names.size();
    }
}

void BM_ImageCacheHit(benchmark::State& state) {
    GameCore core;
    auto* res = new ResourceModule();
    auto* paint = new BenchPaintModule();
    core.LoadModule(res, TRUE, FALSE);
    core.LoadModule(paint, TRUE, FALSE);
    const Bytes gif = Gif256();
    NameKey key;
    // Stored with its extension but asked for below as plain "tile".
    res->AddMemory(&key, "tile.gif", gif.data(), static_cast<DWORD>(gif.size()));
    ImageInfo info;
    // The first request is made untimed, so the decoding is done before the loop and each timed
    // call repeats a request already answered.
    paint->GetImageInfo(&info, "tile", 0);
    for (auto _ : state) {
        paint->GetImageInfo(&info, "tile", 0);
        benchmark::DoNotOptimize(info.pPicture);
    }
}

BENCHMARK(BM_ResourceLookupByName);
BENCHMARK(BM_ResourceLookupByKey);
BENCHMARK(BM_StdUnorderedMapLookupByName);
BENCHMARK(BM_DecodePng256_Ours);
BENCHMARK(BM_DecodePng256_SdlImage);
BENCHMARK(BM_DecodeGif256_Ours);
BENCHMARK(BM_DecodeGif256_SdlImage);
BENCHMARK(BM_ImageCacheHit);

}  // namespace

BENCHMARK_MAIN();
