// One upload of a 300 KB screenshot to the image service stand-in on
// loopback: the uploader's whole exchange (file read, texts, conversions, the
// POST, the reply's lines). Beside it, in the same run, curl's own multipart
// form (`curl -F`) of the same file to the same service, a process started
// per upload as a user would run it. The goal is under 50 ms per upload.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/ImageUploader.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

namespace {

struct SService {
    mjtest::CTempFolder folder;
    CChildProcess child;
    WORD wPort = 0;
    std::string picture;  // Windows-shaped path of the 300 KB file
    bool bUp = false;

    SService() {
        std::string python;
        if (!MJ_FindProgram("python3", &python)) return;
        wPort = MJ_FreeLoopbackPort();
        if (!child.Start({python, std::string(MJ_SOURCE_ROOT) + "/tools/web/image_service.py", "--folder",
                          folder.Disk("run"), "--port", std::to_string(wPort)},
                         folder.Disk("service.log").c_str()))
            return;
        std::string bytes;
        for (size_t i = 0; i < 300 * 1024; ++i) bytes.push_back(static_cast<char>((i * 131 + 7) & 0xFF));
        folder.Write("shot.jpg", bytes);
        picture = folder.Win("shot.jpg");
        bUp = MJ_WaitForListener(wPort, 20000, &child) != FALSE;
    }
};

SService& Service() {
    static SService s;
    return s;
}

void BM_ImageUploader(benchmark::State& state) {
    SService& s = Service();
    if (!s.bUp) {
        state.SkipWithError("no image service");
        return;
    }
    for (auto _ : state) {
        CImageUploader up;
        up.SetServer("127.0.0.1", "/img/upload?gameid=470&type=1", s.wPort);
        CString strReply;
        char* pData = nullptr;
        int nLength = 0;
        if (up.Upload(strReply, s.picture.c_str(), "filename", &pData, &nLength, 2, 2) != 100) {
            state.SkipWithError("upload failed");
            break;
        }
        benchmark::DoNotOptimize(strReply.GetLength());
    }
}
BENCHMARK(BM_ImageUploader)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CurlForm(benchmark::State& state) {
    SService& s = Service();
    std::string curl;
    if (!s.bUp || !MJ_FindProgram("curl", &curl)) {
        state.SkipWithError("no image service or no curl");
        return;
    }
    const std::vector<std::string> argv = {
        curl,
        "-sS",
        "-o",
        "/dev/null",
        "-F",
        "filename=@" + s.folder.Disk("shot.jpg"),
        "http://127.0.0.1:" + std::to_string(s.wPort) + "/img/upload?gameid=470&type=1"};
    const std::string log = s.folder.Disk("curl.log");
    for (auto _ : state) {
        CChildProcess child;
        if (!child.Start(argv, log.c_str())) {
            state.SkipWithError("curl did not start");
            break;
        }
        if (child.IsRunning(60000)) child.Stop();
        if (child.ExitStatus() != 0) {
            state.SkipWithError("curl failed");
            break;
        }
    }
}
BENCHMARK(BM_CurlForm)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
