/*
 * Turns parsed data lines into finished files and puts them on disk. RunGenerator drives the
 * chain: LoadAssetList reads the lines, GenerateFiles makes their bytes, BuildPacks gathers the
 * files whose alias is a pack's, and WriteOutputs places packs and loose files by way of temporary
 * folders. Generated files and packs hold pointers into the AssetList, so the list must outlive
 * them and stay unchanged meanwhile. A step that fails returns false with a text in pError, and
 * the steps after it do not run. MakeHashList works from the same generated files and returns
 * their checksums as text.
 */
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
#include <thread>

#include "engine/graphics/PpsFormat.h"
#include "platform/base/Gbk.h"
#include "tools/assetgen/Files.h"
#include "tools/assetgen/Sounds.h"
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
        // The pack searched is the one named by from=, which need not be the pack that holds the
        // index itself.
        if (it.strPack != from || it.strKind != "emoticon") continue;
        std::string name = it.strName;
        // Only a leading match is cut: with text=em_ the name em_smile becomes smile, while a name
        // that does not start with em_ stays whole.
        if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
        if (n) out += '|';
        // Numbers start at 1 and follow line order, as in smile=1|sad=2, so moving or inserting an
        // emoticon line renumbers those after it.
        out += name + "=" + std::to_string(++n);
    }
    return out;
}

bool IsSoundKind(const std::string& kind) {
    return kind == "sound" || kind == "voice";
}

// Makes the bytes of one line that is not a sound. The index is built from the whole list, other
// kinds without a .pps extension go to MakeFile, and pictures are painted first and then encoded.
// GenerateFiles keeps sound and voice lines away from here, because their bytes come from
// MakeSoundFiles.
bool GenerateOne(const AssetList& list, const AssetItem& item, CTextPen& pen, GeneratedFile* pOut,
                 std::string* pError) {
    if (item.strKind == "index") {
        pOut->bytes = MakeIndex(list, item);
        return true;
    }
    if (item.strExt != ".pps") return MakeFile(item, pen, &pOut->bytes, pError);
    AssetPicture pic;
    if (!PaintAsset(item, pen, &pic, pError)) return false;
    pOut->bytes = EncodePicture(pic);
    if (pOut->bytes.empty()) {
        *pError = "the picture could not be encoded";
        return false;
    }
    return true;
}

std::string LineError(const AssetItem& item, const std::string& why) {
    return item.strSource + ":" + std::to_string(item.nLine) + ": " + why;
}

// The parser admits only "program" and "hall" as roots, so whatever is not "hall" is the program
// folder.
fs::path RootPath(const GeneratorRoots& roots, const std::string& root) {
    return root == "hall" ? fs::path(roots.strHallDir) : fs::path(roots.strProgramDir);
}

}  // namespace

DWORD AssetFileLineHash(const AssetItem& item) {
    DWORD h = AssetLineHash(item.strLine);
    std::string bytes;
    // Passing h as the start value continues the checksum, so the result equals the CRC-32 of the
    // line's text followed directly by the file's bytes. If the file cannot be read, the hash is
    // that of the line alone.
    if (item.Has("file") && ReadWholeFile(SourceFilePath(item), &bytes))
        h = static_cast<DWORD>(
            crc32(h, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    return h;
}

PictureData ToPictureData(const AssetPicture& pic) {
    PictureData p;
    p.wWidth = static_cast<WORD>(pic.nWidth);
    p.wHeight = static_cast<WORD>(pic.nHeight);
    p.wFrameCount = static_cast<WORD>(pic.frames.size());
    p.dwFlags = PIC_ALPHA;
    std::vector<uint8_t> bytes;
    // Appending frame after frame stacks them downwards: four 40x30 frames at 4 bytes a pixel give
    // 40 * 30 * 4 * 4 = 19200 bytes.
    for (const CRaster& f : pic.frames) f.AppendBytes(&bytes);
    p.dwPixelBytes = static_cast<DWORD>(bytes.size());
    p.pPixels = new BYTE[bytes.size()];
    std::memcpy(p.pPixels, bytes.data(), bytes.size());
    // Delays are stored only when there is exactly one per frame; otherwise the flag stays off and
    // pDelays is not set here.
    if (!pic.delays.empty() && pic.delays.size() == pic.frames.size()) {
        p.dwFlags |= PIC_DELAYS;
        p.pDelays = new DWORD[pic.delays.size()];
        std::memcpy(p.pDelays, pic.delays.data(), pic.delays.size() * sizeof(DWORD));
    }
    if (pic.bSlice) {
        p.dwFlags |= PIC_SLICE;
        // The parser holds slice offsets to -32768..32767, so the cast to SHORT loses nothing for
        // a parsed line.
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
    // The pixel buffers are needed only for the encoding, so they are released before the result
    // is tested and the failure path frees them too.
    FreePictureData(&p);
    // An empty string is the failure signal that GenerateOne tests for.
    if (!file) return std::string();
    std::string out(reinterpret_cast<const char*>(file), size);
    delete[] file;
    return out;
}

bool GenerateFiles(const AssetList& list, int nParallel, std::vector<GeneratedFile>* pOut,
                   std::string* pError) {
    // Sized once up front, so files[i] belongs to list.items[i] throughout and the painted and the
    // sound results can be filled in separately without losing line order.
    std::vector<GeneratedFile> files(list.items.size());
    std::vector<const AssetItem*> sounds;
    for (size_t i = 0; i < list.items.size(); ++i) {
        const AssetItem& item = list.items[i];
        files[i].strPack = item.strPack;
        files[i].strName = item.FileName();
        files[i].pItem = &item;
        files[i].dwLineHash = AssetFileLineHash(item);
        if (IsSoundKind(item.strKind)) sounds.push_back(&item);
    }
    // The sound tools are other programs: they run while this thread paints.
    std::vector<std::string> bytes;
    std::string soundError;
    bool bSoundsOk = true;
    // The thread writes bytes, soundError and bSoundsOk through references, so this thread must
    // not read them until join() has returned. The list is shared too, but both sides only read
    // it.
    std::thread tools([&]() { bSoundsOk = MakeSoundFiles(list, sounds, nParallel, &bytes, &soundError); });
    CTextPen pen;
    std::string why;
    const AssetItem* failed = nullptr;
    // Painting stops at the first refused line, which is therefore the earliest one in the list
    // that is not a sound.
    for (size_t i = 0; i < list.items.size() && !failed; ++i) {
        if (IsSoundKind(list.items[i].strKind)) continue;
        if (!GenerateOne(list, list.items[i], pen, &files[i], &why)) failed = &list.items[i];
    }
    // The join comes before any return: destroying a thread that is still joinable would end the
    // program, and the thread uses locals of this function.
    tools.join();
    // A line the generator refuses is named before a tool's failure.
    if (failed) {
        *pError = LineError(*failed, why);
        return false;
    }
    if (!bSoundsOk) {
        *pError = soundError;
        return false;
    }
    // Here k counts sound lines only and relies on bytes having the order of sounds. With the
    // kinds panel, sound, panel, voice, bytes[0] goes to files[1] and bytes[1] to files[3].
    for (size_t i = 0, k = 0; i < list.items.size(); ++i) {
        if (IsSoundKind(list.items[i].strKind)) files[i].bytes = std::move(bytes[k++]);
    }
    *pOut = std::move(files);
    return true;
}

int DefaultParallel() {
    const unsigned n = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the count is unknown, and then 2 is used. A machine
    // with 8 threads gives 4, one with a single thread gives 1.
    return n == 0 ? 2 : static_cast<int>(std::min(n, 4u));
}

bool BuildPacks(const AssetList& list, const std::vector<GeneratedFile>& files,
                std::vector<GeneratedPack>* pOut, std::string* pError) {
    std::vector<GeneratedPack> packs;
    for (const AssetPack& pack : list.packs) {
        std::vector<VtrPackItem> items;
        for (const GeneratedFile& f : files) {
            // Packs and folders share one set of aliases, so a loose file, which carries its
            // folder's alias, never matches a pack here.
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
    // The text is turned into UTF-8 before the separators are replaced, because the second byte of
    // a GBK character can equal '\\' and a replacement in the GBK bytes would damage that
    // character.
    std::string rel = GbkToUtf8(pack.strPath);
    for (char& c : rel) {
        if (c == '\\') c = '/';
    }
    return (fs::path(strProgramDir) / rel).lexically_normal().string();
}

std::string FolderDiskPath(const GeneratorRoots& roots, const AssetFolder& folder) {
    std::string rel = GbkToUtf8(folder.strPath);
    for (char& c : rel) {
        if (c == '\\') c = '/';
    }
    // The normal form drops a path of ".", so such a folder is its root itself.
    return (RootPath(roots, folder.strRoot) / rel).lexically_normal().string();
}

bool WriteOutputs(const GeneratorRoots& roots, const AssetList& list, const std::vector<GeneratedPack>& packs,
                  const std::vector<GeneratedFile>& files, std::string* pError) {
    struct Output {
        // Points into packs or files, which the caller keeps alive during the call, so large
        // images are not copied again.
        const std::string* pBytes;
        fs::path target;
        bool bHall;
        fs::path temp;
    };
    // Checked before anything touches the disk, so a missing hall root leaves both roots as they
    // were.
    for (const AssetFolder& folder : list.folders) {
        if (folder.strRoot == "hall" && roots.strHallDir.empty()) {
            *pError = "folder " + folder.strAlias + " is under the hall's root, and none is given";
            return false;
        }
    }
    std::vector<Output> outputs;
    for (const GeneratedPack& pack : packs)
        outputs.push_back({&pack.image, PackDiskPath(roots.strProgramDir, *pack.pPack), false, {}});
    for (const GeneratedFile& f : files) {
        if (!f.pItem->bLoose) continue;
        // Cannot be null: bLoose is set by the parser only when the alias names a declared folder.
        const AssetFolder* folder = list.FindFolder(f.strPack);
        outputs.push_back({&f.bytes,
                           fs::path(FolderDiskPath(roots, *folder)) / GbkToUtf8(f.strName),
                           folder->strRoot == "hall",
                           {}});
    }
    // One temporary folder under each root, so every rename stays on its disk.
    const fs::path tmpProgram = fs::path(roots.strProgramDir) / ".assetgen.tmp";
    const fs::path tmpHall = fs::path(roots.strHallDir) / ".assetgen.tmp";
    std::error_code ec;
    auto cleanup = [&]() {
        std::error_code ignored;
        fs::remove_all(tmpProgram, ignored);
        // With no hall root, tmpHall would be a relative path in the current directory, so it must
        // be neither removed nor created.
        if (!roots.strHallDir.empty()) fs::remove_all(tmpHall, ignored);
    };
    auto fail = [&](const std::string& why) {
        cleanup();
        *pError = why;
        return false;
    };
    // Clears what an interrupted earlier run may have left in the temporary folders.
    cleanup();
    for (const fs::path& tmp : {tmpProgram, tmpHall}) {
        if (tmp == tmpHall && roots.strHallDir.empty()) continue;
        // create_directories also returns false when the folder already exists, as it does if both
        // roots are the same, so only a set error code counts as failure.
        if (!fs::create_directories(tmp, ec) && ec)
            return fail("cannot make " + tmp.string() + ": " + ec.message());
    }
    for (size_t i = 0; i < outputs.size(); ++i) {
        Output& o = outputs[i];
        // Numbered names keep files apart that have the same name in different folders.
        o.temp = (o.bHall ? tmpHall : tmpProgram) / ("file" + std::to_string(i));
        std::ofstream f(o.temp, std::ios::binary | std::ios::trunc);
        f.write(o.pBytes->data(), static_cast<std::streamsize>(o.pBytes->size()));
        // Closing flushes the buffer, so a full disk may show only now; the stream is tested after
        // this for that reason.
        f.close();
        if (!f) return fail("cannot write " + o.temp.string());
    }
    // Every file is whole on disk, and every place free for a file, before
    // the first one replaces its old file.
    for (const AssetFolder& folder : list.folders) {
        const fs::path dir = FolderDiskPath(roots, folder);
        // The error code is not looked at, since the test on the next line decides whether a
        // folder is there.
        fs::create_directories(dir, ec);
        if (!fs::is_directory(dir)) return fail("cannot make " + dir.string() + ": the place is taken");
    }
    for (const Output& o : outputs) {
        fs::create_directories(o.target.parent_path(), ec);
        if (!fs::is_directory(o.target.parent_path()) ||
            (fs::exists(o.target) && !fs::is_regular_file(o.target)))
            return fail("cannot write " + o.target.string() + ": the place is taken");
    }
    for (const Output& o : outputs) {
        fs::rename(o.temp, o.target, ec);
        if (ec) return fail("cannot write " + o.target.string() + ": " + ec.message());
    }
    cleanup();
    return true;
}

bool ReadWholeFile(const std::string& strPath, std::string* pOut) {
    std::ifstream in(strPath, std::ios::binary);
    // A file that cannot be opened leaves *pOut untouched, while an empty file is a success with
    // an empty string.
    if (!in) return false;
    pOut->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool LoadAssetList(const std::vector<std::string>& dataFiles, AssetList* pOut, std::string* pError) {
    AssetList list;
    for (const std::string& file : dataFiles) {
        std::string data;
        if (!ReadWholeFile(file, &data)) {
            *pError = "cannot read " + file;
            return false;
        }
        // Remembers where this file's items begin, so that the loop below gives its folder only to
        // them and not to items of earlier files.
        const size_t first = list.items.size();
        const std::string source = fs::path(file).filename().string();
        if (!AppendAssetList(data.data(), data.size(), source.c_str(), &list, pError)) return false;
        const std::string dir = fs::path(file).parent_path().string();
        for (size_t i = first; i < list.items.size(); ++i) list.items[i].strDir = dir;
    }
    *pOut = std::move(list);
    return true;
}

bool RunGenerator(const std::vector<std::string>& dataFiles, const GeneratorRoots& roots, int nParallel,
                  std::string* pError) {
    // Declared before files and packs, which point into it, so it is destroyed after them.
    AssetList list;
    if (!LoadAssetList(dataFiles, &list, pError)) return false;
    std::vector<GeneratedFile> files;
    if (!GenerateFiles(list, nParallel, &files, pError)) return false;
    std::vector<GeneratedPack> packs;
    if (!BuildPacks(list, files, &packs, pError)) return false;
    return WriteOutputs(roots, list, packs, files, pError);
}

DWORD ContentHash(const std::string& bytes) {
    return static_cast<DWORD>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string DriftName(const AssetList& list, const GeneratedFile& file) {
    // Stays null for a pack's resource, which is then listed by its bare file name.
    const AssetFolder* folder = file.pItem->bLoose ? list.FindFolder(file.strPack) : nullptr;
    if (!folder) return GbkToUtf8(file.strName);
    std::string path = folder->strRoot + "/";
    if (folder->strPath != ".") path += GbkToUtf8(folder->strPath) + "/";
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    return path + GbkToUtf8(file.strName);
}

std::string MakeHashList(const AssetList& list, const std::vector<GeneratedFile>& files) {
    std::string out =
        "# Drift list of the generated resources: <line hash> <content hash> <size> <name>, CRC-32 in hex.\n"
        "# Made by: build/tools/assetgen/assetgen hashes <the data files> (tools/assetgen/README.md)\n";
    char buf[64];
    for (const GeneratedFile& f : files) {
        // Two hashes of 8 digits, a size of up to 20 digits and three spaces take at most 39
        // characters, so the buffer suffices. The name has no such bound and is appended as a
        // string.
        std::snprintf(buf, sizeof(buf), "%08x %08x %zu ", f.dwLineHash, ContentHash(f.bytes), f.bytes.size());
        out += buf + DriftName(list, f) + "\n";
    }
    return out;
}
