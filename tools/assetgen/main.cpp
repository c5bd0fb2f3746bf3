// assetgen generate <program folder> <hall root> <data file>...
//     makes every line and writes the packs and files under the two folders
// assetgen hashes <data file>...
//     prints the drift list (tools/assetgen/hashes.txt) of what the data makes
// assetgen review <program folder> <out folder> <data file>...
//     contact sheets of the packs as the engine reads them, and a test scene, as PNG
// The data files are read in the order given (later ones use what earlier
// ones declare). Exit 0 on success, 1 on failure, 2 on a usage error;
// messages on stderr.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/Review.h"

// fontconfig keeps a few blocks from parsing the system configuration and
// never frees them; sanitized runs are told so (the library is named: its
// frames carry no frame pointers).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: assetgen generate <program folder> <hall root> <data file>...\n"
                 "       assetgen hashes <data file>...\n"
                 "       assetgen review <program folder> <out folder> <data file>...\n");
    return 2;
}

int Report(bool ok, const std::string& error) {
    if (ok) return 0;
    std::fprintf(stderr, "assetgen: %s\n", error.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    std::string error;
    const std::string command = argv[1];
    auto files = [&](int first) { return std::vector<std::string>(argv + first, argv + argc); };
    if (command == "generate" && argc >= 5) {
        return Report(RunGenerator(files(4), {argv[2], argv[3]}, DefaultParallel(), &error), error);
    }
    if (command == "hashes") {
        AssetList list;
        std::vector<GeneratedFile> generated;
        if (!LoadAssetList(files(2), &list, &error) ||
            !GenerateFiles(list, DefaultParallel(), &generated, &error))
            return Report(false, error);
        std::fputs(MakeHashList(list, generated).c_str(), stdout);
        return 0;
    }
    if (command == "review" && argc >= 5) {
        return Report(WriteReview(files(4), argv[2], argv[3], &error), error);
    }
    return Usage();
}
