// The generator: every line of the data files made into its file (.pps for
// pictures, text for the emoticon index, the sound tools' WAVE and Ogg files,
// MIDI, cursors, icons, PNG, BMP, settings, the host list), gathered into the
// declared packs and folders and written under the program folder and the
// stand-in hall's root. The same data gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "engine/graphics/PictureData.h"
#include "tools/assetgen/AssetSpec.h"
#include "tools/assetgen/Painters.h"

struct GeneratedFile {
    std::string strPack;  // alias of its pack, or of its folder for a loose file
    std::string strName;  // GBK file name with extension (the key comes from it)
    std::string bytes;
    const AssetItem* pItem = nullptr;
    DWORD dwLineHash = 0;  // the drift list's hash of the line and of the file it names
};

// The two folders the generator writes under (disk paths).
struct GeneratorRoots {
    std::string strProgramDir;
    std::string strHallDir;
};

struct GeneratedPack {
    const AssetPack* pPack = nullptr;
    std::string image;  // the whole .vtr
};

// The picture as the engine holds it: 32-bit frames one under the other, with
// alpha, delays and slice offsets as drawn. The caller frees it
// (FreePictureData).
PictureData ToPictureData(const AssetPicture& pic);
// The .pps file of a picture (method 6, as the engine writes its own).
std::string EncodePicture(const AssetPicture& pic);

// Makes every line's file, running at most nParallel sound tools at a time
// while the other lines are made in order. False with "<source>:<line>: <why>"
// when a painter refuses a line (named first) or a tool fails on it.
bool GenerateFiles(const AssetList& list, int nParallel, std::vector<GeneratedFile>* pOut,
                   std::string* pError);
// The number of sound tools run side by side: the machine's threads, at most 4.
int DefaultParallel();

// One pack image per declared pack (empty packs too), entries in line order.
bool BuildPacks(const AssetList& list, const std::vector<GeneratedFile>& files,
                std::vector<GeneratedPack>* pOut, std::string* pError);

// The pack's file on disk: the program folder (a disk path) joined with the
// pack's GBK path turned into a UTF-8 relative path.
std::string PackDiskPath(const std::string& strProgramDir, const AssetPack& pack);

// A declared folder on disk: its root joined with its GBK path as UTF-8.
std::string FolderDiskPath(const GeneratorRoots& roots, const AssetFolder& folder);

// Writes every pack and loose file, and makes every declared folder (empty
// ones too): all files go into a temporary folder under their root first,
// then each is renamed into place once every target is known to be free; on a
// failure the temporary folders are removed and no output is touched.
bool WriteOutputs(const GeneratorRoots& roots, const AssetList& list, const std::vector<GeneratedPack>& packs,
                  const std::vector<GeneratedFile>& files, std::string* pError);

// Reads, makes and writes: the whole run of the build step.
bool RunGenerator(const std::vector<std::string>& dataFiles, const GeneratorRoots& roots, int nParallel,
                  std::string* pError);

// Reads a whole file (disk path); false when it cannot be read.
bool ReadWholeFile(const std::string& strPath, std::string* pOut);
// Reads and checks the data files as one list, in their order (file= values
// of each line are relative to its file's folder).
bool LoadAssetList(const std::vector<std::string>& dataFiles, AssetList* pOut, std::string* pError);

// The name a generated file has in the drift list (UTF-8): a pack's resource
// by its file name, a loose file by "<root>/<folder>/<name>".
std::string DriftName(const AssetList& list, const GeneratedFile& file);
// The drift list: one line per generated file, "<line hash> <content hash>
// <size> <name>" (hashes CRC-32 in hex), in line order.
std::string MakeHashList(const AssetList& list, const std::vector<GeneratedFile>& files);
DWORD ContentHash(const std::string& bytes);
// The drift list's hash of a line, extended by the bytes of the file it names:
// a changed score or cursor picture explains its own drift.
DWORD AssetFileLineHash(const AssetItem& item);
