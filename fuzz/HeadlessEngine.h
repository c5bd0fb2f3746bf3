// The engine the fuzz targets drive their objects on: the resource module,
// the object module (the box-glyph default font, an 800 x 600 view), a paint
// module that keeps pictures but draws nothing (when asked) and the input
// module, all on the fake clock. Nothing reaches a screen. (The tests' own
// headless engine lives in testsupport, which links the test framework and
// is not built with the fuzz targets.)
#pragma once

#include <memory>

#include "engine/core/GameCore.h"
#include "engine/core/InputModule.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/GdiObjectModule.h"
#include "engine/graphics/PaintModule.h"
#include "platform/base/Clock.h"
#include "platform/font/BoxGlyphSource.h"

namespace mjfuzz {

// Pictures are kept; nothing is drawn.
class CNoPaint : public PaintModule {
public:
    void Resize(int w, int h) override {
        m_nViewWidth = w;
        m_nViewHeight = h;
    }
    void DrawFrame(PaintJob* pJob) override { FreePaintJob(pJob); }
    void DrawItem(PaintItem*, PictureFrameBase*) override {}
    void DrawToBackground(const ImageInfo&, int, int, int, int, double) override {}
    void FillBackground(COLORREF) override {}
    void GetBackground(BlitTarget* pOut) override { *pOut = BlitTarget(); }
};

struct CHeadlessEngine {
    explicit CHeadlessEngine(bool bPaint = false) {
        core = std::make_unique<GameCore>();
        core->SetDefaults();
        res = new ResourceModule();
        core->LoadModule(res, TRUE, TRUE);
        om = new GdiObjectModule();
        om->GetDefaultFont()->InitializeWith(std::make_unique<CBoxGlyphSource>());
        core->LoadModule(om, TRUE, FALSE);
        om->SetViewCenter(400, 300);
        om->SetViewSize(800, 600);
        if (bPaint) {
            auto* paint = new CNoPaint();
            core->LoadModule(paint, TRUE, TRUE);
            paint->Resize(800, 600);
        }
        input = new InputModule();
        core->LoadModule(input, TRUE, TRUE);
    }

    // One run step after the clock moved on by nMs.
    void Step(int nMs) {
        clock->AdvanceMs(nMs);
        core->RunStep();
    }

    // The id the next object will get (ids only grow).
    DWORD NextObjectId() {
        const DWORD id = om->CreateObject(nullptr)->GetId();
        om->DestroyObject(id);
        return id + 1;
    }
    // Destroys every object made from the id on, the newest first. An input
    // ends with its objects: also those its owner lets outlive it (canvases
    // and pictures it only points at), which would otherwise pile up in the
    // engine over a long run.
    void DestroyObjectsFrom(DWORD dwFirst) {
        for (DWORD id = NextObjectId() - 1; id >= dwFirst && id != 0; --id) om->DestroyObject(id);
    }

    CScopedFakeClock clock;
    std::unique_ptr<GameCore> core;
    ResourceModule* res = nullptr;
    GdiObjectModule* om = nullptr;
    InputModule* input = nullptr;
};

}  // namespace mjfuzz
