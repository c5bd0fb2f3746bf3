#include "engine/controls/tests/ControlsTestSupport.h"

#include <memory>

#include "engine/core/EngineTypes.h"
#include "engine/core/EngineUtil.h"
#include "engine/graphics/PpsFormat.h"
#include "platform/font/BoxGlyphSource.h"
#include "testsupport/TempFolder.h"

// The object module makes the shared font over FreeType and fontconfig, whose
// parse cache lives until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace ctltest {

namespace {

// The engine's run log lands in a scratch program folder.
class ControlsEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_pFolder = std::make_unique<mjtest::CTempProgramFolder>();
        ResetProgramFolderForTests();
    }
    void TearDown() override {
        m_pFolder.reset();
        ResetProgramFolderForTests();
    }

private:
    std::unique_ptr<mjtest::CTempProgramFolder> m_pFolder;
};

const auto* g_env = ::testing::AddGlobalTestEnvironment(new ControlsEnvironment);

}  // namespace

PictureData* NewPicture(int w, int h, int frames, int (*alpha)(int x, int y, int f)) {
    PictureData* pic = new PictureData();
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
                p[1] = static_cast<BYTE>(10 + f);
                p[2] = static_cast<BYTE>(20 + f);
                p[3] = static_cast<BYTE>(alpha ? alpha(x, y, f) : 255);
            }
    if (frames > 1) {
        pic->dwFlags |= PIC_DELAYS;
        pic->pDelays = new DWORD[static_cast<size_t>(frames)];
        for (int i = 0; i < frames; ++i) pic->pDelays[i] = 100;
    }
    return pic;
}

ImageInfo InfoOf(PictureData* pic, int frame) {
    ImageInfo info;
    info.dwPictureKey = pic->dwPictureKey;
    info.pPicture = pic;
    info.nWidth = pic->wWidth;
    info.nHeight = pic->wHeight;
    info.nFrame = frame;
    info.dwBlendColor = kEngineColorKey;
    return info;
}

Engine::Engine() {
    core = std::make_unique<GameCore>();
    core->SetDefaults();
    res = new ResourceModule();
    core->LoadModule(res, TRUE, TRUE);
    om = new GdiObjectModule();
    om->GetDefaultFont()->InitializeWith(std::make_unique<CBoxGlyphSource>());
    core->LoadModule(om, TRUE, FALSE);
    om->SetViewCenter(400, 300);
    om->SetViewSize(800, 600);
    paint = new TestPaint();
    core->LoadModule(paint, TRUE, TRUE);
    paint->Resize(800, 600);
    input = new InputModule();
    core->LoadModule(input, TRUE, TRUE);
    root = new RecObject();
    om->AddObject(root, nullptr);
}

Engine::~Engine() {
    core.reset();
    for (PictureData* pic : pictures) {
        FreePictureData(pic);
        delete pic;
    }
}

RecObject* Engine::Listener() {
    RecObject* obj = Add(new RecObject());
    obj->Show();
    return obj;
}

void Engine::AddImage(const char* pszName, int w, int h, int frames, int (*alpha)(int x, int y, int f)) {
    PictureData* pic = NewPicture(w, h, frames, alpha);
    DWORD size = 0;
    BYTE* file = EncodePps(*pic, nullptr, 6, &size);
    ASSERT_NE(file, nullptr);
    NameKey key;
    const std::string name = std::string(pszName) + ".pps";
    res->AddMemory(&key, name.c_str(), file, size);
    delete[] file;
    FreePictureData(pic);
    delete pic;
}

ImageInfo Engine::Image(const char* pszName, int frame) {
    ImageInfo info;
    root->GetImageInfo(&info, pszName, frame);
    return info;
}

void Engine::MoveTo(LONG x, LONG y) {
    input->OnMouseMove(x, y, 0);
    Step();
}

void Engine::Press(LONG x, LONG y) {
    input->OnMouseMove(x, y, 0);
    input->OnLButtonDown(x, y, 1);
    Step();
}

void Engine::Release(LONG x, LONG y) {
    input->OnMouseMove(x, y, 1);
    input->OnLButtonUp(x, y, 0);
    Step();
}

void Engine::Key(UINT vk) {
    input->OnKeyDown(vk, 1, 0);
    input->OnKeyUp(vk, 1, 0xC000);
    Step();
}

void Engine::Wheel(LONG x, LONG y, short delta) {
    input->OnMouseWheel(x, y, delta, 0);
    Step();
}

}  // namespace ctltest
