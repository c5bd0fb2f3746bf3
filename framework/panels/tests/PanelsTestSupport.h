// Fixtures of the panel control tests: an engine core on the fake clock with
// the resource, object (text on a box-glyph font), paint and input modules;
// input handed to the input module as the engine window hands it over; skin
// pictures registered by name whose frames have distinct colours.
#pragma once

#include <gtest/gtest.h>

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

class TextObject;

namespace paneltest {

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

// Keeps every record it receives; the three doubles of EM_SCROLL_POSITION
// and the int a slider's change record points at are copied.
class Recorder : public GameObject {
public:
    DWORD OnMessage(MsgRecord* rec) override;
    std::vector<DWORD> Messages() const;
    std::vector<MsgRecord> received;
    std::vector<std::vector<double>> scrolls;
    std::vector<int> values;
    DWORD valueMessage = 0;  // the message whose param1 points at an int
};

// A frame colour per frame: frame f of a skin picture is the COLORREF
// FrameColor(f) (distinct, none black, white or the colour key).
COLORREF FrameColor(int nFrame);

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
    // A picture of frames w x h, frame f all FrameColor(f) (opaque).
    void AddImage(const char* pszName, int w, int h, int frames = 1);
    // A picture whose pixel (x, y) of frame 0 is the colour the function gives.
    void AddPainted(const char* pszName, int w, int h, COLORREF (*color)(int x, int y));
    ImageInfo Image(const char* pszName, int frame = 0);

    // Pointer input as the engine window hands it over, each followed by a step.
    void MoveTo(LONG x, LONG y);
    void Press(LONG x, LONG y);
    void DragTo(LONG x, LONG y);
    void Release(LONG x, LONG y);
    void ClickAt(LONG x, LONG y) {
        Press(x, y);
        Release(x, y);
    }
    // A key as the platform delivers it: key-down, the characters, key-up.
    void Type(UINT vk, const char* pszChars);

    CScopedFakeClock clock;
    std::unique_ptr<GameCore> core;
    ResourceModule* res = nullptr;
    GdiObjectModule* om = nullptr;
    TestPaint* paint = nullptr;
    InputModule* input = nullptr;
    Recorder* root = nullptr;
};

// The canvas pixel as a COLORREF (0 outside).
COLORREF Pixel(TextObject* t, int x, int y);
// Each channel within 2 (a picture blitted through the engine may lose a step).
::testing::AssertionResult Near(COLORREF actual, COLORREF expected);

}  // namespace paneltest
