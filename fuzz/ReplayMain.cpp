// Runs a fuzz target over saved inputs (files, or every file in folders) so
// the regular test run replays the corpus and past crashes without libFuzzer.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// libFuzzer never hands a target a null pointer, not even for empty input.
const uint8_t kEmpty[1] = {0};

int RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.empty() ? kEmpty : bytes.data(), bytes.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int failures = 0;
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(p)) {
                if (e.is_regular_file()) {
                    failures += RunFile(e.path());
                    ++count;
                }
            }
        } else if (std::filesystem::exists(p, ec)) {
            failures += RunFile(p);
            ++count;
        }
    }
    // An empty input always runs too, so a target without saved inputs is exercised.
    LLVMFuzzerTestOneInput(kEmpty, 0);
    std::printf("replayed %d saved inputs\n", count);
    return failures == 0 ? 0 : 1;
}
