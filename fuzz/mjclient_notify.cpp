// The game notifications from untrusted bodies. Byte 0 picks the code (the
// game codes and their neighbours), byte 1 the table (own chair, three or
// four chairs, a round running, view-hand requests refused); the rest is the
// body. The recording view aborts on any call with a chair without a
// position, a tile or wall place out of range or a count past its list.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "mjclient/GameCodes.h"
#include "mjclient/GameNotifyHandler.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/TableRecorders.h"

namespace {

const DWORD kCodes[] = {GN_PLAYER_STARTED,
                        GN_PLAYER_OFFLINE,
                        GN_TABLE_WAIT,
                        GN_DISCARD,
                        GN_DRAW,
                        GN_CLAIM_END,
                        GN_PENG,
                        GN_CHI,
                        GN_GANG,
                        GN_PENG_TAKEN,
                        GN_CHI_TAKEN,
                        GN_GANG_KIND1,
                        GN_GANG_KIND2,
                        GN_GANG_KIND3,
                        GN_FLOWER,
                        GN_TABLE_MESSAGE,
                        GN_ASK_VIEW_HAND,
                        GN_VIEW_HAND_RESULT,
                        GN_SHOW_HANDS,
                        229196,
                        229198,
                        211030};

struct Harness {
    mjtest::CTableTestApp app;
    nettest::CFakeLinkApp linkApp;
    mjtest::CScriptedGameClient link{&linkApp};
    CGameNotifyHandler handler;
    Harness() {
        handler.SetApp(&app);
        app.PutRoomUser(0, 70005, 0);
        app.view.onFault = [](const std::string& what) {
            std::fprintf(stderr, "view fault: %s\n", what.c_str());
            std::abort();
        };
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static bool bInit = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return true;
    }();
    (void)bInit;
    static std::unique_ptr<Harness> pHarness = std::make_unique<Harness>();
    Harness& h = *pHarness;
    const DWORD dwCode = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
    const BYTE flags = data[1];
    h.app.PutMyUser(70001, flags & 0x3);
    h.app.context.SetChairCount((flags & 0x4) != 0 ? 3 : 4);
    h.app.PutRoundRunning((flags & 0x8) != 0 ? TRUE : FALSE);
    h.app.bRejectViewHand = (flags & 0x10) != 0 ? TRUE : FALSE;
    h.app.view.calls.clear();
    h.link.sent.clear();
    const BYTE* pBody = size > 2 ? data + 2 : nullptr;
    const int nResult =
        mjtest::MJ_PushNotify(h.handler, &h.link, dwCode, pBody, static_cast<DWORD>(size - 2));
    // A refused notification reaches nothing and is reported once.
    if (nResult == 0 && (!h.app.view.calls.empty() || h.link.sent.size() != 1)) std::abort();
    if (nResult != 0 && !h.link.sent.empty()) std::abort();
    return 0;
}
