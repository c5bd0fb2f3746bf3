// The engine's own picture format (.pps): a header, the palette block, each
// frame packed on its own (colour/index plane and alpha plane), and the slice
// word. All numbers little-endian; records read and written by offset.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/PictureData.h"
#include "engine/graphics/PpsFrameFlags.h"
#include "engine/graphics/PpsMethods.h"
#include "platform/base/WinTypes.h"

constexpr DWORD kPpsHeaderSize = 32;
constexpr DWORD kPpsFrameHeaderSize = 20;
// Largest pixel block a file may ask for; a bigger one is refused before allocation.
constexpr DWORD kPpsMaxPixelBytes = 256u * 1024u * 1024u;

// The pads of both records (header offsets 14 and 30, frame header offset 2)
// are 0 in every file the engine writes; they are read and written as they stand.
struct PpsHeader {
    BYTE magic[3];  // 'p', 'p', 's'
    BYTE method;    // PPS_METHOD_
    DWORD dwFlags;  // picture flags as they stand
    WORD wFrameCount;
    WORD wWidth;
    WORD wHeight;
    WORD wHeightPad;
    DWORD dwTransparent;
    DWORD dwPixelBytes;  // sum of the unpacked frame sizes
    DWORD dwTotalSize;   // the whole file
    WORD wPaletteCount;
    WORD wPaletteCountPad;
};
static_assert(sizeof(PpsHeader) == kPpsHeaderSize, "PpsHeader is a 32-byte file record");

struct PpsFrameHeader {
    WORD wFlags;  // PPSF_ flags
    WORD wFlagsPad;
    DWORD dwDelay;
    DWORD dwColorSize;  // packed colour (index) plane
    DWORD dwAlphaSize;  // packed alpha plane, 0 when none
    DWORD dwUnpackedSize;
};
static_assert(sizeof(PpsFrameHeader) == kPpsFrameHeaderSize, "PpsFrameHeader is a 20-byte file record");

// Why a file was refused.
enum class PpsError {
    None,
    BadMagic,
    Truncated,     // a header, palette, plane or the slice word lies beyond the data
    BadHeader,     // method, frame count, sizes or totals that do not fit together
    TooLarge,      // pixel block above kPpsMaxPixelBytes
    BadFrame,      // a frame header that does not fit the picture
    DamagedPlane,  // a run-length or zlib plane that does not unpack to its size
};

BOOL ReadPpsHeader(const BYTE* pData, size_t nLength, PpsHeader* pOut);
void WritePpsHeader(const PpsHeader& header, BYTE* pOut);
BOOL ReadPpsFrameHeader(const BYTE* pData, size_t nLength, PpsFrameHeader* pOut);
void WritePpsFrameHeader(const PpsFrameHeader& header, BYTE* pOut);

// Reads a whole file. Returns the pixel byte count, 0 on any failure; on
// failure the record is left as it was and nothing stays allocated. The
// picture key, frames per row and load time are the caller's to set.
DWORD DecodePps(const BYTE* pData, size_t nLength, PictureData* pOut, PpsError* pError = nullptr);

// Writes a whole file into a new[] buffer (the caller delete[]s it); its size
// is the header's total size. pBlock is the 32-byte block of a PIC_BLOCK
// picture (null writes zeros). Null for a method outside 1..6 or a picture
// whose blocks do not match its header fields.
BYTE* EncodePps(const PictureData& pic, const BYTE* pBlock, int nMethod, DWORD* pdwSize = nullptr);

// Stores a file image made by EncodePps; 0 when the magic is wrong, the image
// is shorter than its total size, or the file cannot be written.
BOOL WritePpsFile(const BYTE* pImage, size_t nLength, const char* pszPath);

// One frame: the packed data (colour plane, then alpha plane) into nOutSize
// bytes at pOut. pPrev is the previous frame's output or null.
BOOL DecodePpsFrame(const BYTE* pPacked, const BYTE* pPrev, BYTE* pOut, const PpsHeader& header,
                    const PpsFrameHeader& frame, int nMethod);
// One frame packed by the method; sets the frame header's flags and sizes and
// returns a new[] buffer of colour size + alpha size bytes.
BYTE* EncodePpsFrame(const BYTE* pPixels, const BYTE* pPrev, const PpsHeader& header, PpsFrameHeader* pFrame,
                     DWORD dwPicFlags, int nMethod);

// Run-length packing of 1-byte or 3-byte units; exact-size new[] buffers.
BYTE* PackRle8(const BYTE* pPlane, DWORD dwLength, DWORD* pdwPacked);
BYTE* PackRle24(const BYTE* pPlane, DWORD dwLength, DWORD* pdwPacked);
BYTE* PackZlib(const BYTE* pPlane, DWORD dwLength, DWORD* pdwPacked);
// The smaller of run-length (ties) and zlib; adds PPSF_RLE or PPSF_ZLIB.
BYTE* PackBest(const BYTE* pPlane, DWORD dwLength, DWORD* pdwPacked, DWORD dwPicFlags, WORD* pwFrameFlags);
// Unpacks exactly dwPlaneSize bytes; FALSE when the packed bytes do not give that.
BOOL UnpackRle(const BYTE* pPacked, DWORD dwPackedSize, BYTE* pPlane, DWORD dwPlaneSize, int nUnitBytes);
BOOL UnpackZlib(const BYTE* pPacked, DWORD dwPackedSize, BYTE* pPlane, DWORD dwPlaneSize);
// Colour plane: zlib with PPSF_ZLIB, else run-length in 1-byte units for an
// indexed frame and 3-byte units otherwise.
BOOL UnpackPlane(const BYTE* pPacked, BYTE* pPlane, DWORD dwPackedSize, DWORD dwPlaneSize, WORD wFrameFlags);

// Interleaved pixels <-> planes. nBits 32: BGRA pixels, 3-byte colour plane;
// nBits 8: (index, alpha) pixels, 1-byte index plane.
void SplitPlanes(const BYTE* pPixels, BYTE* pColor, BYTE* pAlpha, DWORD dwPixelCount, int nBits);
void MergePlanes(BYTE* pPixels, const BYTE* pColor, const BYTE* pAlpha, DWORD dwPixelCount, int nBits);
