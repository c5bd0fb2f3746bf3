// A headless engine for the widget tests: an engine core on the fake clock with
// the resource, object (text on a box-glyph font), paint and input modules, a
// view of 800 x 600; input handed to the input module as the engine window
// hands it over; pictures made from a pixel function and registered by name.
// Each test folder roots it with a recorder of its own kind.
#pragma once

#include <functional>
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

namespace mjtest {

// The picture half of the paint module; the drawing half draws nothing.
class CTestPaint : public PaintModule {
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

// Keeps every record it receives. Take() lets a folder copy (and free) what a
// record points at; a record it takes is answered 0 without the object's own
// handling.
class CMessageRecorder : public GameObject {
public:
    DWORD OnMessage(MsgRecord* rec) override;
    std::vector<DWORD> Messages() const;
    std::vector<MsgRecord> received;

protected:
    virtual bool Take(MsgRecord*) { return false; }
};

// Writes the blue, green, red and alpha bytes of pixel (x, y) of frame f.
using PixelFn = std::function<void(int x, int y, int f, BYTE* pBgra)>;

// A picture of frames w x h (one frame a row) with the frame delays given (none
// when empty); free it with FreePictureData and delete.
PictureData* NewTestPicture(int w, int h, int frames, const PixelFn& pixel,
                            const std::vector<DWORD>& delays = {});

class CHeadlessEngine {
public:
    // The root is the object module's from then on.
    explicit CHeadlessEngine(GameObject* pRoot);
    virtual ~CHeadlessEngine();
    CHeadlessEngine(const CHeadlessEngine&) = delete;
    CHeadlessEngine& operator=(const CHeadlessEngine&) = delete;

    // Registers obj under the root.
    template <class T>
    T* Add(T* obj) {
        m_pRootObject->AddObject(obj);
        return obj;
    }
    // Moves the clock by ms and runs one step.
    // A module runs once more than its interval (10 ms) has passed.
    void Step(uint64_t ms = 11) {
        clock->AdvanceMs(ms);
        core->RunStep();
    }
    void Steps(int n, uint64_t ms) {
        for (int i = 0; i < n; ++i) Step(ms);
    }
    // A picture registered under the name (as "<name>.pps"), 100 ms a frame
    // when animated.
    void AddPicture(const char* pszName, int w, int h, int frames, const PixelFn& pixel);
    ImageInfo Image(const char* pszName, int frame = 0);

    // Input as the engine window hands it over, each followed by a step.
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
    void Key(UINT vk) { Type(vk, ""); }
    void Wheel(LONG x, LONG y, short delta);
    // Delivers a pointer message at window (x, y) straight to the object.
    static DWORD Send(BaseObject* obj, DWORD message, LONG x, LONG y, LONG dx = 0, LONG dy = 0);

    CScopedFakeClock clock;
    std::unique_ptr<GameCore> core;
    ResourceModule* res = nullptr;
    GdiObjectModule* om = nullptr;
    CTestPaint* paint = nullptr;
    InputModule* input = nullptr;

protected:
    GameObject* RootObject() const { return m_pRootObject; }

private:
    GameObject* m_pRootObject = nullptr;
};

// The engine rooted at a TRoot (a recorder), which it also makes on demand.
template <class TRoot>
class CHeadlessEngineOf : public CHeadlessEngine {
public:
    CHeadlessEngineOf() : CHeadlessEngine(new TRoot()), root(static_cast<TRoot*>(RootObject())) {}
    // A registered, shown recorder.
    TRoot* NewRecorder() {
        TRoot* obj = Add(new TRoot());
        obj->Show();
        return obj;
    }
    TRoot* root;
};

}  // namespace mjtest
