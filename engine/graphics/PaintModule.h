// Engine module 1003, its picture half: image resources are decoded once into
// PictureData records and kept in a cache keyed by NameKey (name + ".imge"),
// answered as ImageInfo references; picture frames whose picture went away are
// re-attached at most once a second. The drawing half (buffers, draw pass,
// output) belongs to the window's paint module, which derives from this one.
#pragma once

#include <cstdint>
#include <map>

#include "engine/core/BaseModule.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/ObjectModule.h"
#include "engine/graphics/Blitter.h"
#include "engine/graphics/PictureData.h"

class ResourceModule;

// The library's format numbers, chosen by the resource's extension key.
int GetImageFormatNumber(DWORD dwExtKey);

// A picture of a DrawBackgroundList, placed as DrawToBackground places it (a
// width or height below 1 is the view's). Tiled, it is placed at x, x +
// nWidth, ... while left of nTileRight, on each of the rows y, y + nHeight,
// ... above nTileBottom.
struct BackgroundDraw {
    ImageInfo info;
    int x = 0;
    int y = 0;
    int nWidth = 0;
    int nHeight = 0;
    double dAngle = 0.0;
    bool bTile = false;
    int nTileRight = 0;
    int nTileBottom = 0;
};

class PaintModule : public BaseModule {
public:
    PaintModule();
    ~PaintModule() override;

    // Finds the resource module (0 when there is none) and makes the record pool.
    int Initialize() override;
    // Frees every cached picture and the pool.
    int Release() override;
    // Handles the queue, then updates the frame-rate meter.
    int Process() override;
    int GetModuleId() override { return MID_PAINT; }
    const char* GetModuleName() override { return "PaintModule"; }
    // 1033 DrawFrame (p1 the PaintJob); 1035 FreePicture (p1, a PictureData
    // made with new) and deletes it; answers 0.
    int HandleMessage(DWORD code, uintptr_t p1, uintptr_t p2) override;
    unsigned int GetQueueLimit() override { return 999999; }

    virtual double GetFrameRate() const;

    // The drawing half.
    virtual void Resize(int nWidth, int nHeight) = 0;
    virtual void DrawFrame(PaintJob* pJob) = 0;
    virtual void DrawItem(PaintItem* pItem, PictureFrameBase* pFrame) = 0;
    virtual void DrawToBackground(const ImageInfo& info, int x, int y, int nWidth, int nHeight,
                                  double dAngle) = 0;
    virtual void FillBackground(COLORREF color) = 0;
    // The draws in order, each placement as one DrawToBackground.
    virtual void DrawBackgroundList(const BackgroundDraw* pDraws, int nCount);
    virtual void GetBackground(BlitTarget* pOut) = 0;

    // Reference to frame `nFrame` (modulo the frame count, a negative one stays
    // negative) of the image `name`; all zero when there is no such image.
    virtual void GetImageInfo(ImageInfo* pOut, const char* pszName, int nFrame);
    // Cached picture of a key text ("name.imge"), loaded when needed.
    virtual PictureData* GetPicture(const char* pszKeyText);
    // Decodes the resource of the key into the cache; 0 when there is no such
    // resource or it cannot be decoded. The resource's bytes are freed either way.
    virtual int LoadPicture(const NameKey& key);
    virtual int LoadImage(const char* pszKeyText);
    virtual void AddImageFromInfo(const ImageInfo& info, const char* pszName);
    int GetViewWidth() const { return m_nViewWidth; }
    int GetViewHeight() const { return m_nViewHeight; }
    // Decodes a common format or .pps by the extension key into a zeroed
    // record. 0 for an extension no decoder takes; 1 otherwise, also when the
    // bytes are not a picture (the record then holds an empty picture).
    virtual int Decode(const BYTE* pData, DWORD dwSize, DWORD dwExtKey, PictureData* pOut);
    // 0 for null bytes, a damaged file and a picture with flag 2.
    virtual int DecodePpsImage(const BYTE* pData, DWORD dwSize, PictureData* pOut);
    virtual void CopyPicture(PictureData* pTarget, const PictureData* pSource);
    DWORD GetPictureCounter() const { return m_dwPictureCounter; }
    // Takes the record's blocks into the cache under the key with a new picture
    // key; when the key is held the cached picture stays and these are freed.
    virtual void AddPicture(const NameKey& key, PictureData* pPicture);
    virtual void UnloadImage(const char* pszName);
    // Re-attaches a frame whose picture is missing or stale (at most once a
    // second per frame): 1 when the picture was found, in the cache or by
    // decoding the image again, and the frame now holds it with its current
    // key; 0 when nothing was tried or nothing found.
    virtual int RefreshFrame(PictureFrame* pFrame);
    // Frees the picture's blocks and zeroes the record (null is ignored).
    virtual void FreePicture(PictureData* pPicture);

    // The screen's bits per pixel: always 32 here.
    DWORD GetScreenBits() const { return m_dwScreenBits; }
    size_t GetCachedCount() const { return m_cache.size(); }

protected:
    PictureData* Find(const NameKey& key);

    DWORD m_dwScreenBits;
    int m_nViewWidth;
    int m_nViewHeight;
    ResourceModule* m_pResources;
    DWORD m_dwLastFrameTime;
    double m_dFrameRateSum;
    DWORD m_dwFrameCount;
    int m_nViewCenterX;
    int m_nViewCenterY;
    DWORD m_dwPictureCounter;
    std::map<NameKey, PictureData*> m_cache;
    BlockPool* m_pRecordPool;
};
