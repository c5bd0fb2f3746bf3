// Fixtures of the GameObject tests: an engine core on the fake clock with the
// resource, object (with text objects on a box-glyph font) and paint modules,
// a recording game object, and a picture object over a hand-made picture.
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

namespace objtest {

// The picture half of the paint module with the drawing half recorded.
class TestPaint : public PaintModule {
public:
    void Resize(int w, int h) override {
        m_nViewWidth = w;
        m_nViewHeight = h;
    }
    void DrawFrame(PaintJob* pJob) override { FreePaintJob(pJob); }
    void DrawItem(PaintItem*, PictureFrameBase*) override {}
    void DrawToBackground(const ImageInfo& info, int x, int y, int w, int h, double angle) override {
        backgroundDraws.push_back({info.nWidth, x, y, w, h, static_cast<int>(angle)});
    }
    void FillBackground(COLORREF color) override { fills.push_back(color); }
    void GetBackground(BlitTarget* pOut) override { *pOut = BlitTarget(); }
    std::vector<std::vector<int>> backgroundDraws;
    std::vector<COLORREF> fills;
};

class RecObject : public GameObject {
public:
    DWORD OnMessage(MsgRecord* rec) override {
        received.push_back(*rec);
        return GameObject::OnMessage(rec);
    }
    std::vector<DWORD> Messages() const {
        std::vector<DWORD> out;
        for (const MsgRecord& r : received) out.push_back(r.message);
        return out;
    }
    std::vector<MsgRecord> received;
};

// A 32-bit picture of w x h per frame with the given frame delays (none for
// a single frame); pixel alpha from the function (255 by default).
inline PictureData* NewPicture(int w, int h, std::vector<DWORD> delays = {},
                               int (*alpha)(int x, int y, int f) = nullptr) {
    PictureData* pic = new PictureData();
    const int frames = delays.empty() ? 1 : static_cast<int>(delays.size());
    pic->dwPictureKey = 1;
    pic->wWidth = static_cast<WORD>(w);
    pic->wHeight = static_cast<WORD>(h);
    pic->wFrameCount = static_cast<WORD>(frames);
    pic->dwFlags = PIC_ALPHA;
    pic->nFramesPerRow = 1;
    pic->dwPixelBytes = static_cast<DWORD>(w * h * frames * 4);
    pic->pPixels = new BYTE[pic->dwPixelBytes];
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = pic->pPixels + ((static_cast<size_t>(f) * h + y) * w + x) * 4;
                p[0] = static_cast<BYTE>(f);
                p[1] = static_cast<BYTE>(x);
                p[2] = static_cast<BYTE>(y);
                p[3] = static_cast<BYTE>(alpha ? alpha(x, y, f) : 255);
            }
    if (!delays.empty()) {
        pic->dwFlags |= PIC_DELAYS;
        pic->pDelays = new DWORD[delays.size()];
        for (size_t i = 0; i < delays.size(); ++i) pic->pDelays[i] = delays[i];
    }
    return pic;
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
