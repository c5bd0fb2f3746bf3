/*
 * Copies out what a received record points at, so a test can still check it when the sender's data
 * is gone, and makes test pictures whose colour tells which frame a pixel came from.
 */
#include "engine/controls/tests/ControlsTestSupport.h"

#include <cstdlib>

#include "engine/core/EngineMsg.h"

namespace ctltest {

bool RecObject::Take(MsgRecord* rec) {
    if (rec->message == EM_SCROLL_CHANGED && rec->param1) {
        const double* v = reinterpret_cast<const double*>(rec->param1);
        doubles.push_back({v[0], v[1], v[2]});
    } else if (rec->message == EM_SLIDER_SET && rec->param1) {
        doubles.push_back({*reinterpret_cast<const double*>(rec->param1)});
    }
    // The copy comes before the free because the block is gone afterwards; param2 is its length in
    // bytes.
    if (freeParam1 && rec->param1) {
        blocks.emplace_back(reinterpret_cast<const char*>(rec->param1), rec->param2);
        std::free(reinterpret_cast<void*>(rec->param1));
    }
    return false;
}

void Engine::AddImage(const char* pszName, int w, int h, int frames, int (*alpha)(int x, int y, int f)) {
    AddPicture(pszName, w, h, frames, [alpha](int x, int y, int f, BYTE* p) {
        p[0] = static_cast<BYTE>(f);
        p[1] = static_cast<BYTE>(10 + f);
        p[2] = static_cast<BYTE>(20 + f);
        p[3] = static_cast<BYTE>(alpha ? alpha(x, y, f) : 255);
    });
}

}  // namespace ctltest
