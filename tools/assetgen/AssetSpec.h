// The generator's data files (images.txt, sounds.txt, voices.txt, files.txt):
// which packs and folders exist, who speaks, and one line per resource saying
// what to make. Read whole and checked before anything is made, so a bad line
// stops the run before any file is written. The files are read one after the
// other as one list: a later file may use what an earlier one declares.
//
//   # comment                      (blank lines too)
//   pack <alias> <path>            a pack, path under the program folder (skins\frame.vtr)
//   folder <alias> <root> <path>   loose files: root program or hall, path under it ("." the root)
//   speaker <name> <voice> [speed=N] [pitch=N] [amplitude=N]
//                                  an espeak-ng voice the voice lines name
//   <alias> <name> <kind> <WxH|-> [key=value ...]
//
// The files are UTF-8; names and texts become GBK, the bytes the engine hashes.
// Keys: frames=N, delays=ms or ms,ms,... (one per frame), slice=x,y, text=,
// color=, color2=, ink= (#rrggbb), the drawing keys of each kind (icon=,
// style=, view=, value=, eyes=, mouth=, sign=, border=, from=), the sound keys
// (ms=, freq=, step=, gain=, speaker=, speed=), file= (a file beside the data
// file the line is made from), sizes=, hosts=, key=. Values hold no blanks.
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

// Where loose files go: a folder under one of the two roots the generator
// writes (the program folder, the stand-in hall's root).
struct AssetFolder {
    std::string strAlias;
    std::string strRoot;  // "program" or "hall"
    std::string strPath;  // GBK, Windows shape, relative to the root; "." the root itself
    int nLine = 0;
};

struct AssetSpeaker {
    std::string strName;
    std::string strVoice;  // espeak-ng's voice name, with its variant (cmn+f3)
    int nSpeed = 175;      // words a minute
    int nPitch = 50;       // 0..99
    int nAmplitude = 100;  // 0..200
    int nLine = 0;
};

struct AssetItem {
    std::string strSource;  // the data file's name, for messages
    std::string strDir;     // the data file's folder on disk (file= is relative to it); empty in memory
    int nLine = 0;
    std::string strLine;  // the line as written (UTF-8, blanks at the ends removed)
    std::string strPack;  // alias of a declared pack, or of a folder when bLoose
    bool bLoose = false;
    std::string strName;  // GBK, without extension
    std::string strKind;
    std::string strExt;  // the file extension the kind writes (".pps", ".txt", ".ogg", ...)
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
    std::vector<AssetFolder> folders;
    std::vector<AssetSpeaker> speakers;
    std::vector<AssetItem> items;

    const AssetPack* FindPack(const std::string& alias) const;
    const AssetFolder* FindFolder(const std::string& alias) const;
    const AssetSpeaker* FindSpeaker(const std::string& name) const;
};

// Reads a data file of nLength bytes. False with "<source>:<line>: <why>" in
// pError on the first bad line (unknown kind or key, a zero or oversized size,
// a frame count the kind forbids, delays that do not fit, a key the kind needs
// left out, a value out of its range, an undeclared pack, folder or speaker, a
// name or text GBK cannot hold, a resource key already used by an earlier line
// in any pack, or a loose file another line already writes); pOut is then
// left as it was.
bool ParseAssetList(const char* pData, size_t nLength, const char* pszSource, AssetList* pOut,
                    std::string* pError);
// The same as a continuation of *pList: what it declares and the keys and
// files its lines make count for this file too. *pList is left as it was on
// failure.
bool AppendAssetList(const char* pData, size_t nLength, const char* pszSource, AssetList* pList,
                     std::string* pError);

// The hash the drift check keeps per data line: CRC-32 of the line as written.
DWORD AssetLineHash(const std::string& strLine);
