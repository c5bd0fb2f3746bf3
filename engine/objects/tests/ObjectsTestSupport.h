// Fixtures of the GameObject tests: an engine core on the fake clock with the
// resource, object (with text objects on a box-glyph font) and paint modules,
// a recording game object, and a picture object over a hand-made picture. The
// run log's scratch program folder comes with the shared headless engine.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/GdiObjectModule.h"
#include "engine/graphics/PaintModule.h"
#include "engine/graphics/PictureData.h"
#include "engine/objects/GameObject.h"
#include "platform/base/Clock.h"
#include "platform/font/BoxGlyphSource.h"
#include "testsupport/HeadlessEngine.h"

namespace objtest {

// The picture half of the paint module with the background drawing recorded.
class TestPaint : public mjtest::CTestPaint {
public:
    void DrawToBackground(const ImageInfo& info, int x, int y, int w, int h, double angle) override {
        backgroundDraws.push_back({info.nWidth, x, y, w, h, static_cast<int>(angle)});
    }
    void FillBackground(COLORREF color) override { fills.push_back(color); }
    std::vector<std::vector<int>> backgroundDraws;
    std::vector<COLORREF> fills;
};

using RecObject = mjtest::CMessageRecorder;

// A 32-bit picture of w x h per frame with the given frame delays (none for
// a single frame); pixel alpha from the function (255 by default).
inline PictureData* NewPicture(int w, int h, std::vector<DWORD> delays = {},
                               int (*alpha)(int x, int y, int f) = nullptr) {
    const int frames = delays.empty() ? 1 : static_cast<int>(delays.size());
    return mjtest::NewTestPicture(
        w, h, frames,
        [alpha](int x, int y, int f, BYTE* p) {
            p[0] = static_cast<BYTE>(f);
            p[1] = static_cast<BYTE>(x);
            p[2] = static_cast<BYTE>(y);
            p[3] = static_cast<BYTE>(alpha ? alpha(x, y, f) : 255);
        },
        delays);
}

inline ImageInfo InfoOf(PictureData* pic) {
    ImageInfo info;
    info.dwPictureKey = pic->dwPictureKey;
    info.pPicture = pic;
    info.nWidth = pic->wWidth;
    info.nHeight = pic->wHeight;
    info.dwBlendColor = kEngineColorKey;
    return info;
}

// An object of the picture kind showing a picture it owns.
class TestPicture : public BaseObject {
public:
    explicit TestPicture(PictureData* pic) : m_pic(pic) { m_frame.SetImageInfo(InfoOf(pic)); }
    ~TestPicture() override {
        FreePictureData(m_pic);
        delete m_pic;
    }
    DWORD GetKind() override { return 2; }
    PictureFrameBase* GetPictureFrame() override { return &m_frame; }
    PictureFrame& Frame() { return m_frame; }

private:
    PictureData* m_pic;
    PictureFrame m_frame;
};

// Resource, object and paint modules (view 800 x 600), an optional extra
// module set up by the test, and a registered root game object.
class Engine {
public:
    explicit Engine(bool bWithTextFont = true) {
        core = std::make_unique<GameCore>();
        core->SetDefaults();
        res = new ResourceModule();
        core->LoadModule(res, TRUE, TRUE);
        om = new GdiObjectModule();
        if (bWithTextFont) om->GetDefaultFont()->InitializeWith(std::make_unique<CBoxGlyphSource>());
        core->LoadModule(om, TRUE, FALSE);
        om->SetViewCenter(400, 300);
        om->SetViewSize(800, 600);
        paint = new TestPaint();
        core->LoadModule(paint, TRUE, TRUE);
        paint->Resize(800, 600);
        root = new RecObject();
        om->AddObject(root, nullptr);
    }
    // A registered, shown object of the given size at (x, y).
    RecObject* Make(double x, double y, double w, double h) { return Make(x, y, w, h, new RecObject()); }
    // Registers obj and places it.
    template <class T>
    T* Make(double x, double y, double w, double h, T* obj) {
        om->AddObject(obj, nullptr);
        obj->SetSize(w, h);
        obj->SetPos(x, y);
        obj->Show();
        obj->Refresh();
        return obj;
    }
    // Moves the clock by ms and runs one step.
    void Step(uint64_t ms = 30) {
        clock->AdvanceMs(ms);
        core->RunStep();
    }

    CScopedFakeClock clock;
    std::unique_ptr<GameCore> core;
    ResourceModule* res = nullptr;
    GdiObjectModule* om = nullptr;
    TestPaint* paint = nullptr;
    RecObject* root = nullptr;
};

}  // namespace objtest
