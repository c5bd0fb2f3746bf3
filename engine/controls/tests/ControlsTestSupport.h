// Fixtures of the controls tests: an engine core on the fake clock with the
// resource, object (text on a box-glyph font), paint and input modules; input
// injected through the calls the engine window makes to the input module;
// pictures made by hand and registered under a name.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/InputModule.h"
#include "engine/core/ResourceModule.h"
#include "engine/graphics/GdiObjectModule.h"
#include "engine/graphics/PaintModule.h"
#include "engine/graphics/PictureData.h"
#include "engine/objects/GameObject.h"
#include "platform/base/Clock.h"

namespace ctltest {

// The picture half of the paint module; the drawing half draws nothing.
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

// Records what it receives (with a copy of a parameter block when asked).
class RecObject : public GameObject {
public:
    DWORD OnMessage(MsgRecord* rec) override {
        received.push_back(*rec);
        if (rec->message == EM_SCROLL_CHANGED && rec->param1) {
            const double* v = reinterpret_cast<const double*>(rec->param1);
            doubles.push_back({v[0], v[1], v[2]});
        } else if (rec->message == EM_SLIDER_SET && rec->param1) {
            doubles.push_back({*reinterpret_cast<const double*>(rec->param1)});
        }
        if (freeParam1 && rec->param1) {
            blocks.emplace_back(reinterpret_cast<const char*>(rec->param1), rec->param2);
            std::free(reinterpret_cast<void*>(rec->param1));
        }
        return GameObject::OnMessage(rec);
    }
    std::vector<DWORD> Messages() const {
        std::vector<DWORD> out;
        for (const MsgRecord& r : received) out.push_back(r.message);
        return out;
    }
    std::vector<MsgRecord> received;
    std::vector<std::vector<double>> doubles;
    std::vector<std::string> blocks;
    bool freeParam1 = false;
};

// A picture of frames w x h; frame f's pixels are blue f, alpha from the
// function (255 by default).
PictureData* NewPicture(int w, int h, int frames, int (*alpha)(int x, int y, int f) = nullptr);
ImageInfo InfoOf(PictureData* pic, int frame = 0);

// Resource, object, paint and input modules (view 800 x 600) and a root.
class Engine {
public:
    Engine();
    ~Engine();
    // Registers obj under the root.
    template <class T>
    T* Add(T* obj) {
        root->AddObject(obj);
        return obj;
    }
    // A registered, shown recorder.
    RecObject* Listener();
    // Moves the clock by ms and runs one step.
    // A module runs once more than its interval (10 ms) has passed.
    void Step(uint64_t ms = 11) {
        clock->AdvanceMs(ms);
        core->RunStep();
    }
    void Steps(int n, uint64_t ms) {
        for (int i = 0; i < n; ++i) Step(ms);
    }
    // An image registered under the name (w x h per frame).
    void AddImage(const char* pszName, int w, int h, int frames, int (*alpha)(int x, int y, int f) = nullptr);
    ImageInfo Image(const char* pszName, int frame = 0);

    // Input as the engine window hands it over, each followed by a step.
    void MoveTo(LONG x, LONG y);
    void Press(LONG x, LONG y);
    void Release(LONG x, LONG y);
    void ClickAt(LONG x, LONG y) {
        Press(x, y);
        Release(x, y);
    }
    void Key(UINT vk);
    void Wheel(LONG x, LONG y, short delta);

    CScopedFakeClock clock;
    std::unique_ptr<GameCore> core;
    ResourceModule* res = nullptr;
    GdiObjectModule* om = nullptr;
    TestPaint* paint = nullptr;
    InputModule* input = nullptr;
    RecObject* root = nullptr;
    std::vector<PictureData*> pictures;
};

}  // namespace ctltest
