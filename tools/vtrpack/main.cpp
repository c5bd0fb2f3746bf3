// vtrpack build <folder> <pack.vtr>   packs every file of the folder
// vtrpack list <pack.vtr>             name, size and class tag of each entry
// Exit 0 on success, 1 on failure, 2 on a usage error; messages on stderr.
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/Gbk.h"
#include "tools/vtrpack/PackBuilder.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: vtrpack build <folder> <pack.vtr>\n       vtrpack list <pack.vtr>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    if (std::strcmp(argv[1], "build") == 0 && argc == 4) {
        const VtrBuildResult r = BuildVtrPack(Utf8ToGbk(argv[2]).c_str(), Utf8ToGbk(argv[3]).c_str());
        for (const std::string& note : r.notes)
            std::fprintf(stderr, "vtrpack: %s\n", GbkToUtf8(note).c_str());
        if (!r.bOk) {
            std::fprintf(stderr, "vtrpack: %s\n", GbkToUtf8(r.strError).c_str());
            return 1;
        }
        return 0;
    }
    if (std::strcmp(argv[1], "list") == 0 && argc == 3) {
        std::vector<VtrListEntry> entries;
        std::string error;
        if (!ListVtrPack(Utf8ToGbk(argv[2]).c_str(), &entries, &error)) {
            std::fprintf(stderr, "vtrpack: %s: %s\n", argv[2], error.c_str());
            return 1;
        }
        for (const VtrListEntry& e : entries)
            std::printf("%s\t%u\t%s\n", GbkToUtf8(e.strName).c_str(), e.dwSize, e.strClassTag.c_str());
        return 0;
    }
    return Usage();
}
