/*
 * Builds and drives an engine for tests without a real window. The constructor loads the resource,
 * object, paint and input modules into one core and then adds the root object. Gesture methods
 * feed the input module and then call Step(), which moves the fake clock 11 ms and runs the core
 * once, so a ClickAt() costs 22 ms. Send() skips both and calls the object directly. Pictures go
 * from a pixel function to PictureData, are encoded as PPS and are registered with the resource
 * module.
 */
#include "testsupport/HeadlessEngine.h"

#include <gtest/gtest.h>

#include "engine/core/EngineTypes.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/InputState.h"
#include "engine/graphics/PpsFormat.h"
#include "platform/font/BoxGlyphSource.h"
#include "testsupport/TempFolder.h"

// The object module makes the shared font over FreeType and fontconfig, whose
// parse cache lives until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace mjtest {

namespace {

// The engine's run log lands in a scratch program folder.
class CHeadlessEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_pFolder = std::make_unique<CTempProgramFolder>();
        ResetProgramFolderForTests();
    }
    void TearDown() override {
        m_pFolder.reset();
        ResetProgramFolderForTests();
    }

private:
    std::unique_ptr<CTempProgramFolder> m_pFolder;
};

// Registered during static initialization, so SetUp() runs before the first test; googletest owns
// the object and deletes it, so nothing here may.
const auto* g_pEnvironment = ::testing::AddGlobalTestEnvironment(new CHeadlessEnvironment);

}  // namespace

DWORD CMessageRecorder::OnMessage(MsgRecord* rec) {
    // Stored before Take() decides, so taken records are listed too. The copy is shallow: the
    // InputState that Send() passes lives on its stack, so its address is stale once Send()
    // returns.
    received.push_back(*rec);
    if (Take(rec)) return 0;
    return GameObject::OnMessage(rec);
}

std::vector<DWORD> CMessageRecorder::Messages() const {
    std::vector<DWORD> out;
    for (const MsgRecord& r : received) out.push_back(r.message);
    return out;
}

PictureData* NewTestPicture(int w, int h, int frames, const PixelFn& pixel,
                            const std::vector<DWORD>& delays) {
    PictureData* pic = new PictureData();
    pic->dwPictureKey = 1;
    pic->wWidth = static_cast<WORD>(w);
    pic->wHeight = static_cast<WORD>(h);
    pic->wFrameCount = static_cast<WORD>(frames);
    pic->dwFlags = PIC_ALPHA;
    pic->nFramesPerRow = 1;
    pic->dwPixelBytes = static_cast<DWORD>(w * h * frames * 4);
    pic->pPixels = new BYTE[pic->dwPixelBytes];
    // Frames are stacked vertically, 4 bytes a pixel: with w = 4 and h = 3, pixel (1, 2) of frame
    // 1 starts at ((1 * 3 + 2) * 4 + 1) * 4 = 84.
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixel(x, y, f,
                      pic->pPixels +
                          ((static_cast<size_t>(f) * static_cast<size_t>(h) + static_cast<size_t>(y)) *
                               static_cast<size_t>(w) +
                           static_cast<size_t>(x)) *
                              4);
    // The array is sized by delays, not by frames, so a caller that passes delays must give one
    // per frame.
    if (!delays.empty()) {
        pic->dwFlags |= PIC_DELAYS;
        pic->pDelays = new DWORD[delays.size()];
        for (size_t i = 0; i < delays.size(); ++i) pic->pDelays[i] = delays[i];
    }
    return pic;
}

CHeadlessEngine::CHeadlessEngine(GameObject* pRoot) : m_pRootObject(pRoot) {
    core = std::make_unique<GameCore>();
    core->SetDefaults();
    res = new ResourceModule();
    core->LoadModule(res, TRUE, TRUE);
    om = new GdiObjectModule();
    om->GetDefaultFont()->InitializeWith(std::make_unique<CBoxGlyphSource>());
    core->LoadModule(om, TRUE, FALSE);
    // The centre is half the view size, and the paint module is resized to the same 800 x 600
    // below; change the three together.
    om->SetViewCenter(400, 300);
    om->SetViewSize(800, 600);
    paint = new CTestPaint();
    core->LoadModule(paint, TRUE, TRUE);
    paint->Resize(800, 600);
    input = new InputModule();
    core->LoadModule(input, TRUE, TRUE);
    om->AddObject(m_pRootObject, nullptr);
}

CHeadlessEngine::~CHeadlessEngine() {
    core.reset();
}

void CHeadlessEngine::AddPicture(const char* pszName, int w, int h, int frames, const PixelFn& pixel) {
    // One frame gives an empty list and so no PIC_DELAYS flag; three frames give {100, 100, 100}.
    const std::vector<DWORD> delays(frames > 1 ? static_cast<size_t>(frames) : 0, 100);
    std::unique_ptr<PictureData> pic(NewTestPicture(w, h, frames, pixel, delays));
    DWORD size = 0;
    BYTE* file = EncodePps(*pic, nullptr, 6, &size);
    // Frees the buffers while the unique_ptr still deletes the struct; done before the assertion,
    // which returns from the function on failure.
    FreePictureData(pic.get());
    ASSERT_NE(file, nullptr);
    NameKey key;
    const std::string name = std::string(pszName) + ".pps";
    res->AddMemory(&key, name.c_str(), file, size);
    delete[] file;
}

ImageInfo CHeadlessEngine::Image(const char* pszName, int frame) {
    ImageInfo info;
    m_pRootObject->GetImageInfo(&info, pszName, frame);
    return info;
}

void CHeadlessEngine::MoveTo(LONG x, LONG y) {
    input->OnMouseMove(x, y, 0);
    Step();
}

void CHeadlessEngine::Press(LONG x, LONG y) {
    input->OnMouseMove(x, y, 0);
    input->OnLButtonDown(x, y, 1);
    Step();
}

void CHeadlessEngine::DragTo(LONG x, LONG y) {
    input->OnMouseMove(x, y, 1);
    Step();
}

void CHeadlessEngine::Release(LONG x, LONG y) {
    input->OnMouseMove(x, y, 1);
    input->OnLButtonUp(x, y, 0);
    Step();
}

void CHeadlessEngine::Type(UINT vk, const char* pszChars) {
    input->OnKeyDown(vk, 1, 0);
    // The cast keeps bytes above 0x7F positive where char is signed. An empty string, as Key()
    // passes, sends no character.
    for (const char* p = pszChars; *p; ++p) input->OnChar(static_cast<BYTE>(*p), 1, 0);
    input->OnKeyUp(vk, 1, 0xC000);
    Step();
}

void CHeadlessEngine::Wheel(LONG x, LONG y, short delta) {
    input->OnMouseWheel(x, y, delta, 0);
    Step();
}

DWORD CHeadlessEngine::Send(BaseObject* obj, DWORD message, LONG x, LONG y, LONG dx, LONG dy) {
    InputState state{};
    state.x = x;
    state.y = y;
    state.dx = dx;
    state.dy = dy;
    MsgRecord rec{obj->GetId(), message, 0, reinterpret_cast<uintptr_t>(&state)};
    return obj->OnMessage(&rec);
}

}  // namespace mjtest
