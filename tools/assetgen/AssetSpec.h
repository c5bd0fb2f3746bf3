// The generator's data file (images.txt): which packs exist, and one line per
// resource saying what to draw. Read whole and checked before anything is
// drawn, so a bad line stops the run before any file is written.
//
//   # comment                      (blank lines too)
//   pack <alias> <path>            a pack, path under the program folder (skins\frame.vtr)
//   <alias> <name> <kind> <WxH|-> [key=value ...]
//
// The file is UTF-8; names and texts become GBK, the bytes the engine hashes.
// Keys: frames=N, delays=ms or ms,ms,... (one per frame), slice=x,y, text=,
// color=, color2=, ink= (#rrggbb), and the drawing keys of each kind (icon=,
// style=, view=, value=, eyes=, mouth=, sign=, border=, from=). Values hold
// no blanks.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// Largest side and largest pixel block of one picture (all frames).
constexpr int kAssetMaxSide = 2048;
constexpr size_t kAssetMaxPixelBytes = 64u * 1024u * 1024u;
constexpr int kAssetMaxFrames = 64;

struct AssetPack {
    std::string strAlias;
    std::string strPath;  // GBK, Windows shape, relative to the program folder
    int nLine = 0;
};

struct AssetItem {
    int nLine = 0;
    std::string strLine;  // the line as written (UTF-8, blanks at the ends removed)
    std::string strPack;  // alias of a declared pack
    std::string strName;  // GBK, without extension
    std::string strKind;
    std::string strExt;  // the file extension the kind writes (".pps", ".txt")
    int nWidth = 0;      // of one frame; 0 for a kind without pixels
    int nHeight = 0;
    int nFrames = 1;
    std::vector<DWORD> delays;  // one per frame, or empty
    bool bSlice = false;
    int nSliceX = 0;
    int nSliceY = 0;
    // Every other key; texts converted to GBK.
    std::map<std::string, std::string> options;

    std::string FileName() const { return strName + strExt; }
    // The option's value, or the fallback when the line does not give it.
    const std::string& Get(const char* pszKey, const std::string& fallback) const;
    bool Has(const char* pszKey) const { return options.count(pszKey) != 0; }
};

struct AssetList {
    std::vector<AssetPack> packs;
    std::vector<AssetItem> items;

    const AssetPack* FindPack(const std::string& alias) const;
};

// Reads a data file of nLength bytes. False with "<source>:<line>: <why>" in
// pError on the first bad line (unknown kind or key, a zero or oversized size,
// a frame count the kind forbids, delays that do not fit, an undeclared pack,
// a name or text GBK cannot hold, or a resource key already used by an earlier
// line in any pack); pOut is then left as it was.
bool ParseAssetList(const char* pData, size_t nLength, const char* pszSource, AssetList* pOut,
                    std::string* pError);

// The hash the drift check keeps per data line: CRC-32 of the line as written.
DWORD AssetLineHash(const std::string& strLine);
