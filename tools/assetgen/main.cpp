// assetgen generate <images.txt> <program folder>
//     draws every line and writes the packs under the program folder
// assetgen hashes <images.txt>
//     prints the drift list (tools/assetgen/hashes.txt) of what the data draws
// assetgen review <images.txt> <program folder> <out folder>
//     contact sheets of the packs as the engine reads them, and a test scene, as PNG
// Exit 0 on success, 1 on failure, 2 on a usage error; messages on stderr.
#include <cstdio>
#include <cstring>
#include <string>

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
                 "usage: assetgen generate <images.txt> <program folder>\n"
                 "       assetgen hashes <images.txt>\n"
                 "       assetgen review <images.txt> <program folder> <out folder>\n");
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
    if (std::strcmp(argv[1], "generate") == 0 && argc == 4) {
        return Report(RunGenerator(argv[2], argv[3], &error), error);
    }
    if (std::strcmp(argv[1], "hashes") == 0 && argc == 3) {
        AssetList list;
        std::vector<GeneratedFile> files;
        if (!LoadAssetList(argv[2], &list, &error) || !GenerateFiles(list, "images.txt", &files, &error))
            return Report(false, error);
        std::fputs(MakeHashList(files).c_str(), stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "review") == 0 && argc == 5) {
        return Report(WriteReview(argv[2], argv[3], argv[4], &error), error);
    }
    return Usage();
}
