#include "tools/assetgen/AssetGen.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "engine/graphics/PpsFormat.h"
#include "platform/base/Gbk.h"
#include "tools/vtrpack/PackBuilder.h"

namespace fs = std::filesystem;

namespace {

// The emoticon index: "name=number|..." over the emoticon lines of one pack,
// in line order, without the prefix given as text= (GBK, no terminator).
std::string MakeIndex(const AssetList& list, const AssetItem& item) {
    const std::string& from = item.Get("from", "");
    const std::string& prefix = item.Get("text", "");
    std::string out;
    int n = 0;
    for (const AssetItem& it : list.items) {
        if (it.strPack != from || it.strKind != "emoticon") continue;
        std::string name = it.strName;
        if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
        if (n) out += '|';
        out += name + "=" + std::to_string(++n);
    }
    return out;
}

bool GenerateOne(const AssetList& list, const AssetItem& item, CTextPen& pen, GeneratedFile* pOut,
                 std::string* pError) {
    pOut->strPack = item.strPack;
    pOut->strName = item.FileName();
    pOut->pItem = &item;
    if (item.strKind == "index") {
        pOut->bytes = MakeIndex(list, item);
        return true;
    }
    AssetPicture pic;
    if (!PaintAsset(item, pen, &pic, pError)) return false;
    pOut->bytes = EncodePicture(pic);
    if (pOut->bytes.empty()) {
        *pError = "the picture could not be encoded";
        return false;
    }
    return true;
}

std::string LineError(const char* pszSource, const AssetItem& item, const std::string& why) {
    return std::string(pszSource ? pszSource : "data") + ":" + std::to_string(item.nLine) + ": " + why;
}

}  // namespace

PictureData ToPictureData(const AssetPicture& pic) {
    PictureData p;
    p.wWidth = static_cast<WORD>(pic.nWidth);
    p.wHeight = static_cast<WORD>(pic.nHeight);
    p.wFrameCount = static_cast<WORD>(pic.frames.size());
    p.dwFlags = PIC_ALPHA;
    std::vector<uint8_t> bytes;
    for (const CRaster& f : pic.frames) f.AppendBytes(&bytes);
    p.dwPixelBytes = static_cast<DWORD>(bytes.size());
    p.pPixels = new BYTE[bytes.size()];
    std::memcpy(p.pPixels, bytes.data(), bytes.size());
    if (!pic.delays.empty() && pic.delays.size() == pic.frames.size()) {
        p.dwFlags |= PIC_DELAYS;
        p.pDelays = new DWORD[pic.delays.size()];
        std::memcpy(p.pDelays, pic.delays.data(), pic.delays.size() * sizeof(DWORD));
    }
    if (pic.bSlice) {
        p.dwFlags |= PIC_SLICE;
        p.sSliceX = static_cast<SHORT>(pic.nSliceX);
        p.sSliceY = static_cast<SHORT>(pic.nSliceY);
    }
    p.nFramesPerRow = 1;
    return p;
}

std::string EncodePicture(const AssetPicture& pic) {
    PictureData p = ToPictureData(pic);
    DWORD size = 0;
    BYTE* file = EncodePps(p, nullptr, PPS_METHOD_BEST, &size);
    FreePictureData(&p);
    if (!file) return std::string();
    std::string out(reinterpret_cast<const char*>(file), size);
    delete[] file;
    return out;
}

bool GenerateFiles(const AssetList& list, const char* pszSource, std::vector<GeneratedFile>* pOut,
                   std::string* pError) {
    std::vector<GeneratedFile> files(list.items.size());
    CTextPen pen;
    for (size_t i = 0; i < list.items.size(); ++i) {
        std::string why;
        if (!GenerateOne(list, list.items[i], pen, &files[i], &why)) {
            *pError = LineError(pszSource, list.items[i], why);
            return false;
        }
    }
    *pOut = std::move(files);
    return true;
}

bool BuildPacks(const AssetList& list, const std::vector<GeneratedFile>& files,
                std::vector<GeneratedPack>* pOut, std::string* pError) {
    std::vector<GeneratedPack> packs;
    for (const AssetPack& pack : list.packs) {
        std::vector<VtrPackItem> items;
        for (const GeneratedFile& f : files) {
            if (f.strPack == pack.strAlias) items.push_back({f.strName, f.bytes});
        }
        GeneratedPack out;
        out.pPack = &pack;
        std::string error;
        if (!BuildVtrPackImage(items, &out.image, &error)) {
            *pError = GbkToUtf8(pack.strPath) + ": " + GbkToUtf8(error);
            return false;
        }
        packs.push_back(std::move(out));
    }
    *pOut = std::move(packs);
    return true;
}

std::string PackDiskPath(const std::string& strProgramDir, const AssetPack& pack) {
    std::string rel = GbkToUtf8(pack.strPath);
    for (char& c : rel) {
        if (c == '\\') c = '/';
    }
    return (fs::path(strProgramDir) / rel).lexically_normal().string();
}

bool WritePacks(const std::string& strProgramDir, const std::vector<GeneratedPack>& packs,
                std::string* pError) {
    std::error_code ec;
    const fs::path tmp = fs::path(strProgramDir) / ".assetgen.tmp";
    fs::remove_all(tmp, ec);
    if (!fs::create_directories(tmp, ec) && ec) {
        *pError = "cannot make " + tmp.string() + ": " + ec.message();
        return false;
    }
    auto fail = [&](const std::string& why) {
        std::error_code ignored;
        fs::remove_all(tmp, ignored);
        *pError = why;
        return false;
    };
    std::vector<fs::path> written;
    for (size_t i = 0; i < packs.size(); ++i) {
        const fs::path p = tmp / ("pack" + std::to_string(i) + ".vtr");
        std::ofstream f(p, std::ios::binary | std::ios::trunc);
        f.write(packs[i].image.data(), static_cast<std::streamsize>(packs[i].image.size()));
        f.close();
        if (!f) return fail("cannot write " + p.string());
        written.push_back(p);
    }
    // Every pack is whole on disk, and every place free for a file, before
    // the first one replaces its old file.
    for (const GeneratedPack& pack : packs) {
        const fs::path target = PackDiskPath(strProgramDir, *pack.pPack);
        fs::create_directories(target.parent_path(), ec);
        if (!fs::is_directory(target.parent_path()) || (fs::exists(target) && !fs::is_regular_file(target)))
            return fail("cannot write " + target.string() + ": the place is taken");
    }
    for (size_t i = 0; i < packs.size(); ++i) {
        const fs::path target = PackDiskPath(strProgramDir, *packs[i].pPack);
        fs::rename(written[i], target, ec);
        if (ec) return fail("cannot write " + target.string() + ": " + ec.message());
    }
    fs::remove_all(tmp, ec);
    return true;
}

bool ReadWholeFile(const std::string& strPath, std::string* pOut) {
    std::ifstream in(strPath, std::ios::binary);
    if (!in) return false;
    pOut->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool LoadAssetList(const std::string& strDataFile, AssetList* pOut, std::string* pError) {
    std::string data;
    if (!ReadWholeFile(strDataFile, &data)) {
        *pError = "cannot read " + strDataFile;
        return false;
    }
    const std::string source = fs::path(strDataFile).filename().string();
    return ParseAssetList(data.data(), data.size(), source.c_str(), pOut, pError);
}

bool RunGenerator(const std::string& strDataFile, const std::string& strProgramDir, std::string* pError) {
    AssetList list;
    if (!LoadAssetList(strDataFile, &list, pError)) return false;
    const std::string source = fs::path(strDataFile).filename().string();
    std::vector<GeneratedFile> files;
    if (!GenerateFiles(list, source.c_str(), &files, pError)) return false;
    std::vector<GeneratedPack> packs;
    if (!BuildPacks(list, files, &packs, pError)) return false;
    return WritePacks(strProgramDir, packs, pError);
}

DWORD ContentHash(const std::string& bytes) {
    return static_cast<DWORD>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string MakeHashList(const std::vector<GeneratedFile>& files) {
    std::string out =
        "# Drift list of the generated resources: <line hash> <content hash> <size> <file name>, CRC-32 in "
        "hex.\n"
        "# Made by: assetgen hashes tools/assetgen/images.txt > tools/assetgen/hashes.txt\n";
    char buf[64];
    for (const GeneratedFile& f : files) {
        std::snprintf(buf, sizeof(buf), "%08x %08x %zu ", AssetLineHash(f.pItem->strLine),
                      ContentHash(f.bytes), f.bytes.size());
        out += buf + GbkToUtf8(f.strName) + "\n";
    }
    return out;
}
