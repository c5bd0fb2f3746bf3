// The files the client reads by path rather than from a pack, and the music:
// cursors from text pictures, the window icon, the hall's character pictures,
// the wait box's bitmap, settings files copied from the repository, the
// allowed-host list enciphered with the key its settings file holds, and the
// background music from its score.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/win/CurFile.h"
#include "tools/assetgen/AssetSpec.h"
#include "tools/assetgen/CursorPicture.h"
#include "tools/assetgen/Painters.h"

// A 24-bit Windows bitmap of the raster (bottom-up rows, no compression).
std::string WriteBmpFile(const CRaster& raster);

// The allowed-host list: each host in a 64-byte record of zeros, enciphered as
// four AES-128-ECB blocks with the key, with no padding added.
std::string EncipherHostList(const std::vector<std::string>& hosts, const unsigned char key[16]);

// The file of a line whose kind is made without the sound tools and is not a
// picture of a pack: cursor, winicon, figure, bitmap, settings, hostlist,
// music. False with the reason.
bool MakeFile(const AssetItem& item, CTextPen& pen, std::string* pBytes, std::string* pError);

// The disk path of a file= value: beside the data file the line came from.
std::string SourceFilePath(const AssetItem& item);
