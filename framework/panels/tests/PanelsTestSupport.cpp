#include "framework/panels/tests/PanelsTestSupport.h"

#include <cstdio>
#include <memory>

#include "engine/controls/Control.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/EngineUtil.h"
#include "engine/core/InputState.h"
#include "engine/graphics/PpsFormat.h"
#include "engine/graphics/TextObject.h"
#include "platform/font/BoxGlyphSource.h"
#include "testsupport/TempFolder.h"

// The object module makes the shared font over FreeType and fontconfig, whose
// parse cache lives until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace paneltest {

namespace {

// The engine's run log lands in a scratch program folder.
class PanelsEnvironment : public ::testing::Environment {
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

const auto* g_env = ::testing::AddGlobalTestEnvironment(new PanelsEnvironment);

void AddPicture(ResourceModule* res, const char* pszName, int w, int h, int frames,
                COLORREF (*color)(int x, int y, int f)) {
    PictureData pic;
    pic.dwPictureKey = 1;
    pic.wWidth = static_cast<WORD>(w);
    pic.wHeight = static_cast<WORD>(h);
    pic.wFrameCount = static_cast<WORD>(frames);
    pic.dwFlags = PIC_ALPHA;
    pic.nFramesPerRow = 1;
    pic.dwPixelBytes = static_cast<DWORD>(w * h * frames * 4);
    pic.pPixels = new BYTE[pic.dwPixelBytes];
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = pic.pPixels +
                          ((static_cast<size_t>(f) * static_cast<size_t>(h) + static_cast<size_t>(y)) *
                               static_cast<size_t>(w) +
                           static_cast<size_t>(x)) *
                              4;
                const COLORREF c = color(x, y, f);
                p[0] = static_cast<BYTE>(c >> 16);
                p[1] = static_cast<BYTE>(c >> 8);
                p[2] = static_cast<BYTE>(c);
                p[3] = 255;
            }
    if (frames > 1) {
        pic.dwFlags |= PIC_DELAYS;
        pic.pDelays = new DWORD[static_cast<size_t>(frames)];
        for (int i = 0; i < frames; ++i) pic.pDelays[i] = 100;
    }
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, 6, &size);
    ASSERT_NE(file, nullptr);
    NameKey key;
    const std::string name = std::string(pszName) + ".pps";
    res->AddMemory(&key, name.c_str(), file, size);
    delete[] file;
    FreePictureData(&pic);
}

COLORREF (*g_painter)(int x, int y) = nullptr;

}  // namespace

COLORREF FrameColor(int nFrame) {
    static const COLORREF colors[] = {0x2040C0, 0x30A050, 0xB03070, 0x40B0B0, 0x9060F0, 0x10D0E0};
    return colors[static_cast<size_t>(nFrame) % (sizeof colors / sizeof colors[0])];
}

DWORD Recorder::OnMessage(MsgRecord* rec) {
    received.push_back(*rec);
    if (rec->message == EM_SCROLL_POSITION && rec->param1) {
        const double* v = reinterpret_cast<const double*>(rec->param1);
        scrolls.push_back({v[0], v[1], v[2]});
    } else if (valueMessage && rec->message == valueMessage && rec->param1) {
        values.push_back(*reinterpret_cast<const int*>(rec->param1));
    }
    return GameObject::OnMessage(rec);
}

std::vector<DWORD> Recorder::Messages() const {
    std::vector<DWORD> out;
    for (const MsgRecord& r : received) out.push_back(r.message);
    return out;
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
    Recorder* obj = Add(new Recorder());
    obj->Show();
    return obj;
}

void Engine::AddImage(const char* pszName, int w, int h, int frames) {
    AddPicture(res, pszName, w, h, frames, [](int, int, int f) { return FrameColor(f); });
}

void Engine::AddPainted(const char* pszName, int w, int h, COLORREF (*color)(int x, int y)) {
    g_painter = color;
    AddPicture(res, pszName, w, h, 1, [](int x, int y, int) { return g_painter(x, y); });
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

void Engine::DragTo(LONG x, LONG y) {
    input->OnMouseMove(x, y, 1);
    Step();
}

void Engine::Release(LONG x, LONG y) {
    input->OnMouseMove(x, y, 1);
    input->OnLButtonUp(x, y, 0);
    Step();
}

void Engine::Type(UINT vk, const char* pszChars) {
    input->OnKeyDown(vk, 1, 0);
    for (const char* p = pszChars; *p; ++p) input->OnChar(static_cast<BYTE>(*p), 1, 0);
    input->OnKeyUp(vk, 1, 0xC000);
    Step();
}

COLORREF Pixel(TextObject* t, int x, int y) {
    return t ? t->GetPixelColor(x, y) : 0;
}

::testing::AssertionResult Near(COLORREF actual, COLORREF expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF),
                  b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > 2 || b - a > 2) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%06X is not near 0x%06X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace paneltest
