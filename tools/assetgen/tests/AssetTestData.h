// What the generator's tests share: the data files the build reads, in its
// order, and the generated folders of the build.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/AssetGen.h"

namespace assettest {

// MJ_ASSET_DATA_FILES: the build's data files joined by '|'.
inline std::vector<std::string> DataFiles() {
    std::vector<std::string> out;
    const std::string all = MJ_ASSET_DATA_FILES;
    size_t at = 0;
    while (at <= all.size()) {
        const size_t bar = std::min(all.find('|', at), all.size());
        out.push_back(all.substr(at, bar - at));
        at = bar + 1;
    }
    return out;
}

inline GeneratorRoots BuildRoots() {
    return {MJ_ASSET_PROGRAM_DIR, MJ_ASSET_HALL_DIR};
}

}  // namespace assettest
