// The asset generator's costs beside libpng (through SDL2_image) on the same
// pictures: drawing and encoding every picture of the data file; encoding
// them as .pps against PNG; and loading the ten packs with every picture
// decoded through ResourceModule and PaintModule against decoding the same
// pictures from PNG. The ratios after the table compare CPU times.
//
// Then the sounds: every effect and voice made by the sound tools, one program
// at a time and two side by side (wall time: the work is done by the tools;
// run under "taskset -c 0,1" for two cores), beside SDL2_mixer decoding every
// one of them once.
#include <SDL.h>
#include <SDL_mixer.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/PpsFormat.h"
#include "platform/image/ImageDecoder.h"
#include "platform/image/PngEncoder.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/ReadBack.h"
#include "tools/assetgen/Sounds.h"

namespace {

struct Inputs {
    AssetList list;
    std::vector<GeneratedFile> files;
    // Each picture's frames one under the other, 32-bit, and the same as PNG.
    struct Picture {
        int w = 0;
        int h = 0;
        std::vector<uint8_t> bgra;
        std::vector<uint8_t> png;
        PictureData pic;  // as decoded from the .pps; kept for the process
    };
    std::vector<Picture> pictures;
};

const Inputs& Get() {
    static const Inputs inputs = [] {
        Inputs in;
        std::string error;
        if (!LoadAssetList({MJ_ASSET_DATA}, &in.list, &error) ||
            !GenerateFiles(in.list, 1, &in.files, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        for (const GeneratedFile& f : in.files) {
            if (f.pItem->strExt != ".pps") continue;
            PictureData pic;
            if (!DecodePps(reinterpret_cast<const BYTE*>(f.bytes.data()), f.bytes.size(), &pic)) std::abort();
            Inputs::Picture p;
            p.w = pic.wWidth;
            p.h = pic.wHeight * pic.wFrameCount;
            p.bgra.assign(pic.pPixels, pic.pPixels + pic.dwPixelBytes);
            PlatEncodePng(p.bgra.data(), p.w, p.h, &p.png);
            p.pic = pic;
            in.pictures.push_back(std::move(p));
        }
        return in;
    }();
    return inputs;
}

void BM_GenerateAllPictures(benchmark::State& state) {
    const Inputs& in = Get();
    for (auto _ : state) {
        std::vector<GeneratedFile> files;
        std::string error;
        GenerateFiles(in.list, 1, &files, &error);
        benchmark::DoNotOptimize(files.data());
    }
    state.counters["pictures"] = static_cast<double>(in.pictures.size());
}

void BM_EncodeAllPps(benchmark::State& state) {
    const Inputs& in = Get();
    for (auto _ : state) {
        for (const Inputs::Picture& p : in.pictures) {
            DWORD size = 0;
            BYTE* file = EncodePps(p.pic, nullptr, PPS_METHOD_BEST, &size);
            benchmark::DoNotOptimize(file);
            delete[] file;
        }
    }
}

void BM_EncodeAllPngLibpng(benchmark::State& state) {
    const Inputs& in = Get();
    for (auto _ : state) {
        for (const Inputs::Picture& p : in.pictures) {
            std::vector<uint8_t> png;
            PlatEncodePng(p.bgra.data(), p.w, p.h, &png);
            benchmark::DoNotOptimize(png.data());
        }
    }
}

void BM_LoadAllPacksAndDecode(benchmark::State& state) {
    const Inputs& in = Get();
    for (auto _ : state) {
        CPackReader reader;
        std::string error;
        reader.LoadPacks(in.list, MJ_ASSET_PROGRAM_DIR, &error);
        for (const AssetItem& it : in.list.items) {
            if (it.strExt == ".pps") benchmark::DoNotOptimize(reader.Image(it.strName).pPicture);
        }
    }
}

void BM_DecodeAllPngSdlImage(benchmark::State& state) {
    const Inputs& in = Get();
    for (auto _ : state) {
        for (const Inputs::Picture& p : in.pictures) {
            PlatImage img;
            PlatDecodeImage(p.png.data(), p.png.size(), PlatImageFormat::Png, &img);
            benchmark::DoNotOptimize(img.pixels.data());
        }
    }
}

// The data files with every sound and voice line, and their files made once.
struct SoundInputs {
    AssetList list;
    std::vector<const AssetItem*> items;
    std::vector<std::string> bytes;
};

const SoundInputs& GetSounds() {
    static const SoundInputs inputs = [] {
        SoundInputs in;
        std::vector<std::string> files;
        const std::string all = MJ_ASSET_DATA_FILES;
        for (size_t at = 0; at <= all.size();) {
            const size_t bar = std::min(all.find('|', at), all.size());
            files.push_back(all.substr(at, bar - at));
            at = bar + 1;
        }
        std::string error;
        if (!LoadAssetList(files, &in.list, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        for (const AssetItem& it : in.list.items) {
            if (it.strKind == "sound" || it.strKind == "voice") in.items.push_back(&it);
        }
        if (!MakeSoundFiles(in.list, in.items, 4, &in.bytes, &error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            std::abort();
        }
        return in;
    }();
    return inputs;
}

void BM_MakeAllSoundsAndVoices(benchmark::State& state) {
    const SoundInputs& in = GetSounds();
    for (auto _ : state) {
        std::vector<std::string> bytes;
        std::string error;
        if (!MakeSoundFiles(in.list, in.items, static_cast<int>(state.range(0)), &bytes, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["files"] = static_cast<double>(in.items.size());
}

void BM_DecodeAllSoundsSdlMixer(benchmark::State& state) {
    const SoundInputs& in = GetSounds();
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0 || Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) < 0) {
        state.SkipWithError("no audio output");
        return;
    }
    for (auto _ : state) {
        for (const std::string& b : in.bytes) {
            Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(b.data(), static_cast<int>(b.size())), 1);
            benchmark::DoNotOptimize(chunk);
            Mix_FreeChunk(chunk);
        }
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

BENCHMARK(BM_GenerateAllPictures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeAllPps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeAllPngLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAllPacksAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAllPngSdlImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeAllSoundsAndVoices)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeAllSoundsSdlMixer)->UseRealTime()->Unit(benchmark::kMillisecond);

// Prints each of ours over the library's CPU time after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            // The sound runs are timed by the wall clock, with their argument.
            const bool bWall = r.run_name.function_name.find("Sound") != std::string::npos;
            const std::string name =
                r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            const double t = bWall ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                m_ms[name] = t;
            else if (r.run_type == Run::RT_Iteration && m_ms.count(name) == 0)
                m_ms[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const std::pair<const char*, const char*> pairs[] = {
            {"BM_EncodeAllPps", "BM_EncodeAllPngLibpng"},
            {"BM_LoadAllPacksAndDecode", "BM_DecodeAllPngSdlImage"},
            {"BM_GenerateAllPictures", "BM_EncodeAllPngLibpng"},
            {"BM_MakeAllSoundsAndVoices/2", "BM_MakeAllSoundsAndVoices/1"},
            {"BM_MakeAllSoundsAndVoices/2", "BM_DecodeAllSoundsSdlMixer"},
        };
        for (const auto& [ours, theirs] : pairs) {
            if (m_ms.count(ours) && m_ms.count(theirs) && m_ms[theirs] > 0)
                std::printf("%-30s %.3f x %s\n", ours, m_ms[ours] / m_ms[theirs], theirs);
        }
    }

private:
    std::map<std::string, double> m_ms;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
