// The text pictures the cursors are made from (tools/assetgen/cursors/*.txt).
#pragma once

#include <cstddef>
#include <string>

#include "platform/win/CurFile.h"

// A cursor's text picture:
//   # comment lines
//   hotspot <x> <y>                the first other line
//   rows of the picture            X black, . white, anything else clear
// False with "<line>: <why>" for a first line that is not a hot spot inside
// the picture, or a picture larger than nWidth x nHeight; pOut is then left
// as it was.
bool ReadCursorPicture(const char* pData, size_t nLength, int nWidth, int nHeight, CursorImage* pOut,
                       std::string* pError);
