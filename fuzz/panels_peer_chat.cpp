// Other players' names and chat through the container's peer chat lines
// (201210 and the 211200 chat record) into a chat view on a headless engine.
// Whatever they hold, the view may gain no link and no inline object other
// than the one emoticon whose picture exists (and the client's own
// blue-diamond mark).
//
// Input: byte 0 chooses the line (bit 0: chat record, bit 1: blue diamond,
// bit 2: special user, bit 3: the player's own record); the rest is name,
// second name and text separated by 0x01 bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/GameFrameApp.h"
#include "framework/app/PlayerRecord.h"
#include "framework/panels/ChatView.h"
#include "framework/panels/SubSystem.h"
#include "fuzz/HeadlessEngine.h"

namespace {

constexpr DWORD kMe = 101;
constexpr DWORD kPeer = 102;
const char* const kEmoticon = "#微笑";
const char* const kBlueDiamondMark = "m=kr蓝钻";  // the client's own prefix

class FuzzApp : public CGameFrameApp {
public:
    FuzzApp() : CGameFrameApp("fuzz", 1, 1, 0) { m_dwMyUserId = kMe; }
    int GetSeatCount() override { return 4; }
    void SetPeer(DWORD flags, const std::string& name, const std::string& second) {
        PlayerRecord& r = m_aSeat[1];
        r.Clear();
        r.SetWord<PlayerRecord::kOffUserId>(kPeer);
        r.SetWord<PlayerRecord::kOffFlags>(flags);
        r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(name.c_str());
        r.SetText<PlayerRecord::kOffSecondName, PlayerRecord::kSecondNameSize>(second.c_str());
        m_aSeat[0].SetWord<PlayerRecord::kOffUserId>(kMe);
    }
};

class FuzzView : public CChatView {
public:
    int ParseObjectTag(const CString& tag) override {
        const int made = CChatView::ParseObjectTag(tag);
        if (made != 0 && std::strcmp(tag, kEmoticon) != 0 && std::strcmp(tag, kBlueDiamondMark) != 0)
            std::abort();
        objects += made;
        return made;
    }
    int CountObjects() const {
        int n = 0;
        for (const RichTextElement* e = GetHead(); e; e = e->next)
            if (e->flags & RTE_OBJECT) ++n;
        return n;
    }
    int objects = 0;

protected:
    DWORD MakeLink(const char*, const char*) override { std::abort(); }
};

class FuzzSubSystem : public CSubSystem {
public:
    // Only a chat box (by name) and the view: the peer lines need nothing else.
    void OnCreate() override {
        auto* box = new GameObject();
        AddObject(box);
        box->SetName(kChatBoxName);
        view = new FuzzView();
        AddObject(view);
        view->SetViewSize(200, 100);
        view->EnableLinks(TRUE);
    }
    void AppendChatViewText(const char* psz) override { view->AppendText(psz); }
    FuzzView* view = nullptr;
};

FuzzApp& TheFuzzApp() {
    static FuzzApp app;
    return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The font library keeps parts of its configuration unreachable on purpose;
// only its own allocations are excused.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

// The font library keeps a cache from its first lookup on: one line of each
// kind here, so that no input is charged with it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const uint8_t kWarm[][12] = {
        {0x03, 'a', 0x01, 0x01, 'b'}, {0x06, 'a', 0x01, 0x01, 'b'}, {0x09, 'a', 0x01, 0x01, 'b'}};
    for (const auto& warm : kWarm) LLVMFuzzerTestOneInput(warm, 5);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    std::vector<std::string> parts(3);
    size_t part = 0;
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0x01 && part < 2)
            ++part;
        else if (data[i] != 0)
            parts[part] += static_cast<char>(data[i]);
    }
    const BYTE mode = data[0];
    DWORD flags = 0;
    if (mode & 2) flags |= PlayerRecord::kFlagBlueDiamond;
    if (mode & 4) flags |= PlayerRecord::kFlagSpecial;
    TheFuzzApp().SetPeer(flags, parts[0], parts[1]);

    // Torn down at exit, so that the font library's configuration is released.
    // The engine has no pictures: no emoticon exists here, so every object
    // would be a fault (the unit tests cover the emoticon that is kept).
    static std::unique_ptr<mjfuzz::CHeadlessEngine> holder = std::make_unique<mjfuzz::CHeadlessEngine>();
    mjfuzz::CHeadlessEngine* engine = holder.get();
    const DWORD dwFirst = engine->NextObjectId();
    auto* sub = new FuzzSubSystem();
    sub->SetName(kSubSystemName);
    engine->om->AddObject(sub, nullptr);

    // The padded notice copy: text fields end inside it.
    std::vector<BYTE> body(513, 0);
    const DWORD sender = (mode & 8) ? kMe : kPeer;
    std::memcpy(body.data(), &sender, 4);
    const std::string& text = parts[2];
    if (mode & 1) {
        const int kind = 8;
        std::memcpy(body.data() + 8, &kind, 4);
        std::memcpy(body.data() + 36, text.data(), std::min<size_t>(text.size(), 511 - 36));
        sub->ShowChatRecord(body.data());
    } else {
        std::memcpy(body.data() + 48, text.data(), std::min<size_t>(text.size(), 511 - 48));
        sub->ShowUserChat(body.data());
    }
    // No object element came from anywhere but the approved tags.
    if (sub->view->CountObjects() > sub->view->objects) std::abort();
    engine->om->DestroyObject(sub->GetId());
    // What the view made for the lines outlives the container by design; it
    // goes with the input.
    engine->DestroyObjectsFrom(dwFirst);
    // Destroyed objects go at the next step.
    engine->Step(11);
    return 0;
}
