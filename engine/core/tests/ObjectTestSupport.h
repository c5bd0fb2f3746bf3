// Fixtures for the object tests: a core with ObjectModule and a recording
// paint module, a fake picture frame, an object that records what it gets,
// and a fake window host.
#pragma once

#include <memory>
#include <ostream>
#include <vector>

#include "engine/core/BaseObject.h"
#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"
#include "engine/core/PictureFrameBase.h"
#include "platform/base/Clock.h"
#include "platform/win/WindowHost.h"

namespace enginetest {

// A w x h frame; every pixel opaque unless listed as transparent.
class FakeFrame : public PictureFrameBase {
public:
    // One flag per pixel, row by row: pixel (x, y) is flag y * w + x, so (2, 1) in a frame 10 wide
    // is flag 12.
    FakeFrame(int w, int h) : m_w(w), m_h(h), m_opaque(static_cast<size_t>(w) * h, true) {}
    int HitTest(int x, int y) override {
        // A point outside the frame is a miss. Without the check, x = 10 in a frame 10 wide would
        // read the first pixel of the next row.
        if (x < 0 || y < 0 || x >= m_w || y >= m_h) return 0;
        return m_opaque[static_cast<size_t>(y) * m_w + x] ? 1 : 0;
    }
    int GetWidth() override { return m_w; }
    int GetHeight() override { return m_h; }
    // Unlike HitTest this has no range check, so the caller must pass a pixel inside the frame.
    void SetTransparent(int x, int y) { m_opaque[static_cast<size_t>(y) * m_w + x] = false; }

private:
    int m_w, m_h;
    std::vector<bool> m_opaque;
};

class TestObject : public BaseObject {
public:
    // Both pointers are borrowed: the object deletes neither, and the flag must still exist when
    // the destructor writes to it.
    explicit TestObject(PictureFrameBase* frame = nullptr, bool* destroyed = nullptr)
        : m_frame(frame), m_destroyed(destroyed) {}
    ~TestObject() override {
        if (m_destroyed) *m_destroyed = true;
    }
    DWORD OnMessage(MsgRecord* rec) override {
        received.push_back(*rec);
        // The test's answer is added to the base result, so the default of 0 passes that result on
        // unchanged.
        return BaseObject::OnMessage(rec) + answer;
    }
    DWORD OnMessageDone(MsgRecord* rec) override {
        done.push_back(*rec);
        return 1;
    }
    void Refresh() override {
        ++refreshes;
        BaseObject::Refresh();
    }
    PictureFrameBase* GetPictureFrame() override { return m_frame; }

    std::vector<MsgRecord> received;
    std::vector<MsgRecord> done;
    int refreshes = 0;
    DWORD answer = 0;

private:
    PictureFrameBase* m_frame;
    bool* m_destroyed;
};

struct PaintedItem {
    ObjectGeometry geometry;
    // Only the pointer is kept, so the frame must still exist when a test looks through it.
    PictureFrameBase* frame;
};

struct PaintedJob {
    int centerX, centerY;
    std::vector<RECT> rects;
    std::vector<PaintedItem> items;
};

class RecordingPaint : public BaseModule {
public:
    int Initialize() override { return 1; }
    int Release() override { return 1; }
    int Process() override {
        DrainQueue();
        return 1;
    }
    int GetModuleId() override { return MID_PAINT; }
    const char* GetModuleName() override { return "PaintModule"; }
    int HandleMessage(DWORD code, uintptr_t p1, uintptr_t) override {
        if (code != MM_PAINT_JOB) return 1;
        PaintJob* job = reinterpret_cast<PaintJob*>(p1);
        // The rectangles are copied as a pointer range and the items by walking the list, so the
        // record does not depend on the job's own memory.
        PaintedJob out{job->centerX, job->centerY, {job->rects, job->rects + job->rectCount}, {}};
        for (PaintItem* it = job->first; it; it = it->next) out.items.push_back({it->geometry, it->frame});
        jobs.push_back(out);
        // The handler owns the job it receives and frees it once the copies are made; nothing may
        // read job after this.
        FreePaintJob(job);
        return MODULE_HANDLED;
    }
    std::vector<PaintedJob> jobs;
};

class FakeHost : public IWindowHost {
public:
    FakeHost() { SetWindowHost(this); }
    // Clears the host rather than restoring an earlier one, so two of these must not be alive at
    // once.
    ~FakeHost() override { SetWindowHost(nullptr); }
    BOOL GetClipCursor(RECT* r) override {
        *r = clip;
        return TRUE;
    }
    BOOL ClipCursor(const RECT* r) override {
        // A null rectangle lifts the clip, which is recorded as the whole 1920 x 1080 screen.
        clip = r ? *r : RECT{0, 0, 1920, 1080};
        clipCalls.push_back(clip);
        return TRUE;
    }
    BOOL ClientToScreen(HWND, POINT* p) override {
        // With the default origin, client point (10, 20) becomes (110, 70).
        p->x += origin.x;
        p->y += origin.y;
        return TRUE;
    }
    BOOL IsMainWindowIconic() override { return iconic; }

    RECT clip{0, 0, 1920, 1080};
    POINT origin{100, 50};
    bool iconic = false;
    std::vector<RECT> clipCalls;
};

// A core with ObjectModule (view 0,0 - 800,600) and a recording paint module.
class ObjectFixture {
public:
    ObjectFixture() {
        core = std::make_unique<GameCore>();
        om = new ObjectModule();
        core->LoadModule(om, TRUE, FALSE);
        paint = new RecordingPaint();
        core->LoadModule(paint, TRUE, TRUE);
        om->SetViewCenter(400, 300);
        om->SetViewSize(800, 600);
    }
    // A registered, shown object of the given size at (x, y).
    TestObject* Make(double x, double y, double w, double h, PictureFrameBase* frame = nullptr,
                     DWORD layer = 0) {
        TestObject* obj = new TestObject(frame);
        om->AddObject(obj, nullptr);
        obj->SetSize(w, h);
        obj->SetPos(x, y);
        obj->SetLayer(layer);
        obj->Show();
        // TestObject counts this call, so refreshes is already at least 1 when a test gets the
        // object.
        obj->Refresh();
        return obj;
    }
    void Step(uint64_t ms = 11) {
        clock->AdvanceMs(ms);
        core->RunStep();
    }

    // Declared before core, so it is set up before the core is built and destroyed after it.
    CScopedFakeClock clock;
    std::unique_ptr<GameCore> core;
    ObjectModule* om = nullptr;
    RecordingPaint* paint = nullptr;
};

}  // namespace enginetest

// Kept outside the namespace, next to RECT itself, so that argument-dependent lookup finds it from
// inside the gtest and std::vector templates.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}
