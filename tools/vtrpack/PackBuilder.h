// Builds .vtr packs from a folder and lists them. Keys are made exactly as the
// engine makes them (file name without folder and extension, then the class
// tag of the lower-case extension), so every file is found by its name.
//
// Besides the registered entries a built pack stores one more directory entry
// that the engine never registers (the directory count is one above the entry
// count): the names of the registered entries, in order, each ending in a 0
// byte. The lister shows names from it; a pack without it lists key hashes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

struct VtrBuildResult {
    bool bOk = false;
    std::string strError;             // why the build failed
    std::vector<std::string> notes;   // one line per key two files share
    std::vector<std::string> packed;  // file names packed, in entry order
};

// One resource of a pack built in memory: its file name (GBK, no folder; the
// key comes from it) and its bytes.
struct VtrPackItem {
    std::string strName;
    std::string bytes;
};

// The whole pack image of the items, in their order, with the name index.
// False (with a reason) for a name too long for a key, two items of one key
// or a pack that would pass 4 GiB.
bool BuildVtrPackImage(const std::vector<VtrPackItem>& items, std::string* pOut, std::string* pError);

// Every file directly inside the folder (GBK path), in name order. When two
// names give one key, the later name is packed (as a folder loaded by the
// engine would resolve it) and a note names both. The pack is written whole
// to a temporary file, then renamed over pszOutPath.
VtrBuildResult BuildVtrPack(const char* pszFolder, const char* pszOutPath);

struct VtrListEntry {
    std::string strName;  // from the name index, else "#" and the key in hex
    DWORD dwSize = 0;
    std::string strClassTag;  // the class tag of its extension, or "?" and the extension key in hex
};

// False (with a reason) when the pack cannot be read or fails the engine's checks.
bool ListVtrPack(const char* pszPath, std::vector<VtrListEntry>* pOut, std::string* pError);
