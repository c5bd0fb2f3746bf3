// Decoded pictures (PictureData), the light frame handle that shows one
// rectangle of one frame of a picture (PictureFrame, over the object model's
// PictureFrameBase), and the ImageInfo reference record that frames and the
// paint module pass around.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/EngineTypes.h"
#include "engine/core/PictureFrameBase.h"
#include "engine/graphics/PictureFlags.h"
#include "platform/base/WinTypes.h"

constexpr DWORD kPicBlockBytes = 32;      // size of the PIC_BLOCK block
constexpr DWORD kPicNoTransparent = 256;  // transparent index meaning "none"
// The engine's transparent colour; as a blend colour it means: combine with the target.
constexpr DWORD kEngineColorKey = 0xff00ff;

// A decoded picture. Pixels, palette and delays are new[] blocks owned by the
// record's holder and released with FreePictureData.
struct PictureData {
    DWORD dwPictureKey = 0;  // cache counter value, 1 for a self-made picture, 0 for none
    WORD wWidth = 0;         // of one frame
    WORD wHeight = 0;        // of one frame
    BYTE* pPixels = nullptr;
    DWORD dwPixelBytes = 0;
    DWORD dwTransparent = 0;  // COLORREF (32-bit) or transparent index / 256 (indexed)
    WORD wFrameCount = 0;
    DWORD dwFlags = 0;
    BYTE* pPalette = nullptr;  // 3 bytes per entry, or the 32-byte block with PIC_BLOCK
    WORD wPaletteCount = 0;
    DWORD* pDelays = nullptr;  // one entry per frame with PIC_DELAYS, milliseconds
    SHORT sSliceX = 0;
    SHORT sSliceY = 0;
    int nFramesPerRow = 0;  // 0 or 1: frames one under the other; n > 1: a grid n frames wide
    DWORD dwLoadTime = 0;
};

inline bool IsIndexedPicture(const PictureData& pic) {
    return (pic.dwFlags & (PIC_BLOCK | PIC_PALETTE)) != 0;
}

// Palette entries that may be read: the count of a palette, every entry of a
// 32-byte block whatever the count. An index beyond them reads black rather
// than past the block that holds them.
int UsablePaletteEntries(const PictureData& pic);

// A reference to a rectangle of one frame of a cached picture (11 words).
struct ImageInfo {
    DWORD dwPictureKey = 0;  // the picture's key when the reference was made
    PictureData* pPicture = nullptr;
    LONG nSrcX = 0;
    LONG nSrcY = 0;
    LONG nWidth = 0;
    LONG nHeight = 0;
    LONG nFrame = 0;
    DWORD dwBlendColor = 0;  // kEngineColorKey: combine with the target
    NameKey key;             // name + ".imge", to find the picture again
};

// Releases delays (PIC_DELAYS), palette (PIC_PALETTE or PIC_BLOCK) and pixels,
// then zeroes the record. Null is ignored.
void FreePictureData(PictureData* pPic);
// Deep copy with its own delays and palette; pixels only when bWithPixels.
// The target's previous contents are released first; frames per row becomes 1
// and load time 0. Source and target may be the same record.
void CopyPictureData(const PictureData* pSource, PictureData* pTarget, BOOL bWithPixels);
// One frame of a 32-bit picture (grid or column layout) as a new one-frame
// picture with its own pixel block. A frame that the source does not hold, or
// an indexed source, gives an all-zero record.
PictureData ExtractPictureFrame(const PictureData& source, int nFrame);

// Shows one rectangle of one frame of a picture it does not own.
class PictureFrame : public PictureFrameBase {
public:
    PictureFrame() = default;
    ~PictureFrame() override = default;

    int Reserved() override { return 0; }
    int HitTest(int x, int y) override;
    int GetWidth() override { return m_info.nWidth; }
    int GetHeight() override { return m_info.nHeight; }
    int IsValid() override;
    virtual void SetImageInfo(const ImageInfo& info) { m_info = info; }
    virtual PictureData* GetPictureData() const { return m_info.pPicture; }
    virtual void SetPictureData(PictureData* pPic) { m_info.pPicture = pPic; }
    virtual void MarkChanged();
    virtual void ClearChanged();
    virtual DWORD GetPictureColorKey() const;
    virtual void GetImageInfo(ImageInfo* pOut) const { *pOut = m_info; }
    virtual int GetSourceX() const { return m_info.nSrcX; }
    virtual int GetSourceY() const { return m_info.nSrcY; }
    virtual DWORD GetFrameDelay(int i) const;
    virtual DWORD GetTotalDuration() const;
    virtual int GetFrame() const { return m_info.nFrame; }
    virtual DWORD GetBlendColor() const { return m_info.dwBlendColor; }
    virtual int GetSliceX() const;
    virtual int GetSliceY() const;
    virtual COLORREF GetPixelColor(int x, int y) const;
    virtual int GetPixelAlpha(int x, int y) const;
    virtual int GetFrameCount() const;
    virtual void GetNameKey(NameKey* pOut) const { *pOut = m_info.key; }
    virtual DWORD GetPictureKey() const { return m_info.dwPictureKey; }
    virtual void SetSize(int nWidth, int nHeight) {
        m_info.nWidth = nWidth;
        m_info.nHeight = nHeight;
    }
    virtual DWORD SetFrame(int i);
    virtual void SetFrameByTime(DWORD dwElapsed, int nStart);
    virtual DWORD NextFrame();
    virtual void SetBlendColor(DWORD dwColor) { m_info.dwBlendColor = dwColor; }

private:
    ImageInfo m_info;
};
