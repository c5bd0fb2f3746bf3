/*
 * Sets a video driver before the tests start and sorts records reaching the recorder: click texts
 * are copied and freed, scroll positions copied but reported as not taken.
 */
#include "engine/controls/richtext/tests/RichTextEngine.h"

#include <cstdlib>

#include "engine/controls/richtext/InlineObject.h"
#include "engine/core/EngineMsg.h"

namespace rttest {

namespace {

class RichTextEnvironment : public ::testing::Environment {
public:
    // The final 0 keeps a driver already set in the environment.
    void SetUp() override { setenv("SDL_VIDEODRIVER", "offscreen", 0); }
};

const auto* g_env = ::testing::AddGlobalTestEnvironment(new RichTextEnvironment);

}  // namespace

bool Recorder::Take(MsgRecord* rec) {
    if (rec->message == NM_INLINE_CLICK && rec->param1) {
        texts.emplace_back(reinterpret_cast<const char*>(rec->param1));
        // The copy in texts is complete, so the buffer can go.
        std::free(reinterpret_cast<void*>(rec->param1));
        return true;
    }
    if (rec->message == EM_SCROLL_CHANGED && rec->param1) {
        const double* v = reinterpret_cast<const double*>(rec->param1);
        scrolls.push_back({v[0], v[1], v[2]});
    }
    return false;
}

void Engine::AddImage(const char* pszName, int w, int h, int frames) {
    AddPicture(pszName, w, h, frames, [](int, int, int, BYTE* p) { p[0] = p[1] = p[2] = p[3] = 0xFF; });
}

}  // namespace rttest
