// The generator's data file reader on arbitrary bytes: a file is either
// refused with a line number or every line it accepts is within the limits
// the painters rely on.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/assetgen/AssetSpec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    AssetList list;
    std::string error;
    if (!ParseAssetList(reinterpret_cast<const char*>(data), size, "fuzz", &list, &error)) {
        if (error.compare(0, 5, "fuzz:") != 0 || !list.items.empty()) std::abort();
        return 0;
    }
    for (const AssetFolder& d : list.folders) {
        // A folder never leads out of its root.
        if (d.strPath.find("..") != std::string::npos || (d.strRoot != "program" && d.strRoot != "hall"))
            std::abort();
    }
    for (const AssetItem& it : list.items) {
        if ((it.bLoose ? list.FindFolder(it.strPack) == nullptr : list.FindPack(it.strPack) == nullptr) ||
            it.strName.empty())
            std::abort();
        if (it.Has("speaker") && !list.FindSpeaker(it.Get("speaker", ""))) std::abort();
        if (it.strExt == ".pps" &&
            (it.nWidth < 1 || it.nHeight < 1 || it.nWidth > kAssetMaxSide || it.nHeight > kAssetMaxSide))
            std::abort();
        if (it.nFrames < 1 || it.nFrames > kAssetMaxFrames) std::abort();
        if (!it.delays.empty() && it.delays.size() != static_cast<size_t>(it.nFrames)) std::abort();
        if (static_cast<size_t>(it.nWidth) * static_cast<size_t>(it.nHeight) * 4u *
                static_cast<size_t>(it.nFrames) >
            kAssetMaxPixelBytes)
            std::abort();
    }
    return 0;
}
