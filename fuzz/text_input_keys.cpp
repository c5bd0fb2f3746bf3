// Keystroke sequences into a text input through the input module. The first
// byte chooses the style, the second the maximum length, the next up to 16
// bytes are the clipboard; every later byte is a key (below 0x20, from the
// table) or a character byte (the module pairs GBK lead and trail bytes).
// After every key the text must be whole GBK characters, as long as its
// measure says and within the limit.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/controls/richtext/TextInput.h"
#include "fuzz/HeadlessEngine.h"
#include "platform/win/Window.h"

// The object module's font reads fontconfig, whose cache lives until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

class FuzzInput : public TextInput {
public:
    bool IsControlDown() override { return ctrl; }
    bool ctrl = false;
};

constexpr DWORD kSubmitMessage = 80000200;

// Frees the submitted text, as every receiver of the notice does.
class Receiver : public GameObject {
public:
    DWORD OnMessage(MsgRecord* rec) override {
        if (rec->message != kSubmitMessage) return GameObject::OnMessage(rec);
        std::free(reinterpret_cast<char*>(rec->param1));
        return 1;
    }
};

struct FuzzEngine : mjfuzz::CHeadlessEngine {
    FuzzEngine() {
        root = new Receiver();
        om->AddObject(root, nullptr);
    }
    void Step() { CHeadlessEngine::Step(11); }
    GameObject* root = nullptr;
};

void Check(FuzzInput* in, int nMax) {
    char* text = in->GetText();
    if (!text) std::abort();
    const size_t n = std::strlen(text);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0xFF) std::abort();
        if (c < 0x81) continue;
        const unsigned char t = static_cast<unsigned char>(text[i + 1]);
        if (t < 0x40 || t == 0x7F || t == 0xFF) std::abort();  // a broken lead byte
        ++i;
    }
    if (static_cast<int>(n) != in->GetTextLength()) std::abort();
    if (nMax > 0 && static_cast<int>(n) > nMax) std::abort();
    std::free(text);
}

void SetClipboard(const std::string& text) {
    if (!OpenClipboard(nullptr)) return;
    EmptyClipboard();
    if (HGLOBAL h = GlobalAlloc(GPTR, text.size() + 1)) {
        std::memcpy(GlobalLock(h), text.c_str(), text.size() + 1);
        GlobalUnlock(h);
        if (!SetClipboardData(CF_TEXT, h)) GlobalFree(h);
    }
    CloseClipboard();
}

constexpr DWORD kKeys[] = {8, 9, 13, 27, 35, 36, 37, 38, 39, 40, 46, 86, 86, 65, 46, 8};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FuzzEngine* engine = new FuzzEngine();
    if (size < 2) return 0;
    const DWORD style = (data[0] & 1 ? TIS_SINGLE_LINE : 0) | (data[0] & 2 ? TIS_HISTORY : 0) |
                        (data[0] & 4 ? TIS_SUBMIT_ON_CHANGE : 0);
    const int nMax = data[1] % 24;
    const size_t clipLength = std::min<size_t>(size - 2, 16);
    // The clipboard holds a C string: it ends at a zero byte.
    std::string clip(reinterpret_cast<const char*>(data) + 2, clipLength);
    clip.resize(std::strlen(clip.c_str()));
    SetClipboard(clip);

    FuzzInput* in = new FuzzInput();
    engine->root->AddObject(in);
    in->Create(120, 20, style);
    in->SetMaxLength(nMax);
    in->SetPasswordMode(data[0] & 8);
    in->SetSubmitTarget(engine->root->GetId(), data[0] & 16 ? kSubmitMessage : 0, 0);
    if (data[0] & 32) in->SetHintText("提示文字", 0xC0C0C0);
    in->Focus();
    engine->Step();
    for (size_t i = 2 + clipLength; i < size; ++i) {
        const uint8_t b = data[i];
        if (b < 0x20) {
            const DWORD key = kKeys[b % (sizeof kKeys / sizeof kKeys[0])];
            // Ctrl with V (a paste) and with A (nothing of the input's).
            in->ctrl = b >= 0x10;
            engine->input->OnKeyDown(key, 1, 0);
            engine->input->OnKeyUp(key, 1, 0);
        } else {
            engine->input->OnChar(b, 1, 0);
        }
        engine->Step();
        in->ctrl = false;
        Check(in, nMax);
    }
    engine->root->DestroyObject(in, FALSE);
    engine->Step();
    return 0;
}
