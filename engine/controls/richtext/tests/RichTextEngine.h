// An engine for the box, bar and inline-object tests: the resource, object
// (text on the box-glyph font), paint and input modules on the fake clock,
// images registered by name, and a recording object.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/InputModule.h"
#include "engine/core/InputState.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/GdiObjectModule.h"
#include "engine/graphics/PaintModule.h"
#include "engine/objects/GameObject.h"
#include "platform/base/Clock.h"

namespace rttest {

class TestPaint : public PaintModule {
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

// Keeps what it receives; texts of NM_INLINE_CLICK are copied and freed.
class Recorder : public GameObject {
public:
    DWORD OnMessage(MsgRecord* rec) override;
    std::vector<MsgRecord> received;
    std::vector<std::string> texts;
    std::vector<std::vector<double>> scrolls;
};

class Engine {
public:
    Engine();
    ~Engine();
    template <class T>
    T* Add(T* obj) {
        root->AddObject(obj);
        return obj;
    }
    Recorder* NewRecorder();
    void Step(uint64_t ms = 11) {
        clock->AdvanceMs(ms);
        core->RunStep();
    }
    void AddImage(const char* pszName, int w, int h, int frames = 1);
    ImageInfo Image(const char* pszName, int frame = 0);
    // Delivers a pointer message at window (x, y) straight to the object.
    static DWORD Send(BaseObject* obj, DWORD message, LONG x, LONG y, LONG dx = 0, LONG dy = 0);

    CScopedFakeClock clock;
    std::unique_ptr<GameCore> core;
    ResourceModule* res = nullptr;
    GdiObjectModule* om = nullptr;
    TestPaint* paint = nullptr;
    InputModule* input = nullptr;
    Recorder* root = nullptr;
};

}  // namespace rttest
