// The packs read back as the client reads them: a GameCore with the engine's
// ResourceModule and a PaintModule (its picture half; nothing is drawn to a
// window), the packs loaded in the order the data file declares them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/PaintModule.h"
#include "tools/assetgen/AssetSpec.h"

// The picture half of the paint module; the drawing half does nothing.
class CReadBackPaintModule : public PaintModule {
public:
    void Resize(int nWidth, int nHeight) override {
        m_nViewWidth = nWidth;
        m_nViewHeight = nHeight;
    }
    void DrawFrame(PaintJob* pJob) override { FreePaintJob(pJob); }
    void DrawItem(PaintItem*, PictureFrameBase*) override {}
    void DrawToBackground(const ImageInfo&, int, int, int, int, double) override {}
    void FillBackground(COLORREF) override {}
    void GetBackground(BlitTarget* pOut) override { *pOut = BlitTarget(); }
};

class CPackReader {
public:
    CPackReader();
    CPackReader(const CPackReader&) = delete;
    CPackReader& operator=(const CPackReader&) = delete;

    // Loads every declared pack from the program folder (a disk path);
    // answers the total entry count, or -1 (with the pack in pError) when a
    // pack is missing or refused.
    int LoadPacks(const AssetList& list, const std::string& strProgramDir, std::string* pError);
    // The image as the client asks for it (name without extension, GBK).
    ImageInfo Image(const std::string& gbkName, int nFrame = 0);

    ResourceModule& Resources() { return *m_pResources; }
    CReadBackPaintModule& Paint() { return *m_pPaint; }

private:
    GameCore m_core;
    ResourceModule* m_pResources;
    CReadBackPaintModule* m_pPaint;
};

// The dialog board's reading of a skin (its nine-patch analysis): rectangles
// {left, top, right, bottom} in skin pixels, 0 the whole frame and 1-9 the
// patches in reading order, 5 the client hole. Found by scanning opacity along
// the centre column and the first transparent row there.
struct NinePatch {
    RECT rc[10];
};
NinePatch AnalyseNinePatch(const ImageInfo& skin);
