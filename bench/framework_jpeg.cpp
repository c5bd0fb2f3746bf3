// Screenshot of a 1920 x 1080 back buffer to a JPEG file of quality 75: the
// whole path (conversion of the 32-bit buffer, encoding, the file put in
// place), JpegFile alone on the converted rows, and libjpeg called directly
// on the same rows in the same run. The ratios at the end show our overhead.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "framework/app/ScreenJpeg.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kQuality = 75;

// Looks like a table: a felt gradient, rows of light tiles with dark marks,
// and a noisy side panel.
std::vector<BYTE> BackBuffer() {
    std::vector<BYTE> bits(static_cast<size_t>(kWidth) * kHeight * 4);
    unsigned seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            BYTE* p = &bits[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
            int r = 20 + y / 20, g = 90 + x / 30, b = 40 + (x + y) / 60;
            const bool tile = (y / 60) % 4 == 1 && (x / 44) % 2 == 0 && x < 1500;
            if (tile) {
                r = g = b = 235;
                if ((x % 44) > 10 && (x % 44) < 30 && (y % 60) > 15 && (y % 60) < 45 && ((x ^ y) & 4))
                    r = g = b = 30;
            }
            if (x >= 1500) {
                seed = seed * 1103515245u + 12345u;
                r = g = b = 200 + static_cast<int>((seed >> 16) % 40);
            }
            p[0] = static_cast<BYTE>(b);
            p[1] = static_cast<BYTE>(g);
            p[2] = static_cast<BYTE>(r);
            p[3] = 0xFF;
        }
    return bits;
}

std::string OutPath(const char* name) {
    const char* tmp = getenv("TMPDIR");
    static const unsigned tag = std::random_device()();  // two runs at once write apart
    return std::string(tmp != nullptr && *tmp ? tmp : "/tmp") + "/" + name + "-" + std::to_string(tag) +
           ".jpg";
}

struct Fixture {
    std::vector<BYTE> back = BackBuffer();
    std::vector<BYTE> rgb;  // bottom row first
    Fixture() {
        ScreenBits sb{back.data(), kWidth, kHeight, 32, kWidth * 4, TRUE};
        ConvertScreenBits(sb, &rgb);
    }
};
Fixture& TheFixture() {
    static Fixture f;
    return f;
}

void BM_SaveScreenToJpeg(benchmark::State& state) {
    Fixture& f = TheFixture();
    SetScreenCaptureSource([&f](ScreenBits* pBits) {
        *pBits = {f.back.data(), kWidth, kHeight, 32, kWidth * 4, TRUE};
        return TRUE;
    });
    const std::string path = OutPath("save-screen");
    for (auto _ : state)
        if (!SaveScreenToJpeg(path.c_str(), kQuality)) state.SkipWithError("SaveScreenToJpeg");
    SetScreenCaptureSource(nullptr);
    remove(path.c_str());
}

void BM_JpegFile(benchmark::State& state) {
    Fixture& f = TheFixture();
    const std::string path = OutPath("jpegfile");
    for (auto _ : state)
        if (!JpegFile(path.c_str(), f.rgb.data(), kWidth, kHeight, kQuality)) state.SkipWithError("JpegFile");
    remove(path.c_str());
}

// libjpeg on the same rows, the top row first, to a file, nothing else.
void BM_LibjpegDirect(benchmark::State& state) {
    Fixture& f = TheFixture();
    std::vector<JSAMPROW> rows(kHeight);
    for (int r = 0; r < kHeight; ++r)
        rows[static_cast<size_t>(kHeight - 1 - r)] = f.rgb.data() + static_cast<size_t>(r) * kWidth * 3;
    const std::string path = OutPath("libjpeg");
    for (auto _ : state) {
        FILE* out = fopen(path.c_str(), "wb");
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, out);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_set_quality(&cinfo, kQuality, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        jpeg_write_scanlines(&cinfo, rows.data(), kHeight);
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        fclose(out);
    }
    remove(path.c_str());
}

BENCHMARK(BM_SaveScreenToJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegDirect)->Unit(benchmark::kMillisecond);

// Prints each path's CPU time over libjpeg's after the table (CPU time: the
// machine may be shared, which spreads the wall-clock times).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the benchmark, else its one run.
        for (const Run& r : runs) {
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                m_ms[name] = r.GetAdjustedCPUTime();
            else if (r.run_type == Run::RT_Iteration && m_ms.count(name) == 0)
                m_ms[name] = r.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const double base = m_ms["BM_LibjpegDirect"];
        if (base <= 0) return;
        for (const char* name : {"BM_SaveScreenToJpeg", "BM_JpegFile"})
            if (m_ms.count(name) != 0) printf("%-22s %.3f x libjpeg directly\n", name, m_ms[name] / base);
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
