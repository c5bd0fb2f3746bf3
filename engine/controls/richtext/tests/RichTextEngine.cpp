#include "engine/controls/richtext/tests/RichTextEngine.h"

#include <cstdlib>

#include "engine/controls/richtext/InlineObject.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/EngineUtil.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PpsFormat.h"
#include "platform/font/BoxGlyphSource.h"
#include "testsupport/TempFolder.h"

// The object module makes the shared font over FreeType and fontconfig, whose
// parse cache lives until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace rttest {

namespace {

class RichTextEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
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

const auto* g_env = ::testing::AddGlobalTestEnvironment(new RichTextEnvironment);

}  // namespace

DWORD Recorder::OnMessage(MsgRecord* rec) {
    received.push_back(*rec);
    if (rec->message == NM_INLINE_CLICK && rec->param1) {
        texts.emplace_back(reinterpret_cast<const char*>(rec->param1));
        std::free(reinterpret_cast<void*>(rec->param1));
        return 0;
    }
    if (rec->message == EM_SCROLL_CHANGED && rec->param1) {
        const double* v = reinterpret_cast<const double*>(rec->param1);
        scrolls.push_back({v[0], v[1], v[2]});
    }
    return GameObject::OnMessage(rec);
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
    root = new Recorder();
    om->AddObject(root, nullptr);
}

Engine::~Engine() {
    core.reset();
}

Recorder* Engine::NewRecorder() {
    Recorder* r = Add(new Recorder());
    r->Show();
    return r;
}

void Engine::AddImage(const char* pszName, int w, int h, int frames) {
    PictureData pic;
    pic.dwPictureKey = 1;
    pic.wWidth = static_cast<WORD>(w);
    pic.wHeight = static_cast<WORD>(h);
    pic.wFrameCount = static_cast<WORD>(frames);
    pic.dwFlags = PIC_ALPHA;
    pic.nFramesPerRow = 1;
    pic.dwPixelBytes = static_cast<DWORD>(w * h * frames * 4);
    std::vector<BYTE> pixels(pic.dwPixelBytes, 0xFF);
    pic.pPixels = pixels.data();
    std::vector<DWORD> delays(static_cast<size_t>(frames), 100);
    if (frames > 1) {
        pic.dwFlags |= PIC_DELAYS;
        pic.pDelays = delays.data();
    }
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, 6, &size);
    ASSERT_NE(file, nullptr);
    NameKey key;
    const std::string name = std::string(pszName) + ".pps";
    res->AddMemory(&key, name.c_str(), file, size);
    delete[] file;
}

ImageInfo Engine::Image(const char* pszName, int frame) {
    ImageInfo info;
    root->GetImageInfo(&info, pszName, frame);
    return info;
}

DWORD Engine::Send(BaseObject* obj, DWORD message, LONG x, LONG y, LONG dx, LONG dy) {
    InputState state{};
    state.x = x;
    state.y = y;
    state.dx = dx;
    state.dy = dy;
    MsgRecord rec{obj->GetId(), message, 0, reinterpret_cast<uintptr_t>(&state)};
    return obj->OnMessage(&rec);
}

}  // namespace rttest
