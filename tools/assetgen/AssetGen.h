// The generator: every line of the data file drawn and encoded (.pps for
// pictures, text for the emoticon index), gathered into the declared packs and
// written under the program folder. The same data gives the same bytes.
#pragma once

#include <string>
#include <vector>

#include "engine/graphics/PictureData.h"
#include "tools/assetgen/AssetSpec.h"
#include "tools/assetgen/Painters.h"

struct GeneratedFile {
    std::string strPack;  // alias
    std::string strName;  // GBK file name with extension (the key comes from it)
    std::string bytes;
    const AssetItem* pItem = nullptr;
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

// Draws and encodes every line, in order. False with "<source>:<line>: <why>"
// when a painter refuses a line.
bool GenerateFiles(const AssetList& list, const char* pszSource, std::vector<GeneratedFile>* pOut,
                   std::string* pError);

// One pack image per declared pack (empty packs too), entries in line order.
bool BuildPacks(const AssetList& list, const std::vector<GeneratedFile>& files,
                std::vector<GeneratedPack>* pOut, std::string* pError);

// The pack's file on disk: the program folder (a disk path) joined with the
// pack's GBK path turned into a UTF-8 relative path.
std::string PackDiskPath(const std::string& strProgramDir, const AssetPack& pack);

// Writes every pack under the program folder: all of them into a temporary
// folder there first, then each renamed into place; on a failure the
// temporary folder is removed and no pack is touched.
bool WritePacks(const std::string& strProgramDir, const std::vector<GeneratedPack>& packs,
                std::string* pError);

// Reads, draws and writes: the whole run of the build step.
bool RunGenerator(const std::string& strDataFile, const std::string& strProgramDir, std::string* pError);

// Reads a whole file (disk path); false when it cannot be read.
bool ReadWholeFile(const std::string& strPath, std::string* pOut);
// Reads and checks the data file.
bool LoadAssetList(const std::string& strDataFile, AssetList* pOut, std::string* pError);

// The drift list: one line per generated file, "<line hash> <content hash>
// <size> <name>" (hashes CRC-32 in hex, the name in UTF-8), in line order.
std::string MakeHashList(const std::vector<GeneratedFile>& files);
DWORD ContentHash(const std::string& bytes);
