// The hall's command line from untrusted bytes: the parse keeps the host and
// the game's name within their sizes and never ends in half a character, and
// a line the relaunch builds from what was read parses back to the same
// fields, with look-on 0 and relaunch 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/app/GameFrameApp.h"
#include "platform/base/MessageBox.h"
#include "platform/win/AppRunner.h"

namespace {

class CFuzzApp : public CGameFrameApp {
public:
    CFuzzApp() : CGameFrameApp("pavu", 21670, 2, 1) {}
    int GetSeatCount() override { return 4; }
    // Nothing is started from a fuzz input.
    BOOL SpawnProgram(const std::vector<std::string>&) override { return TRUE; }
};

struct Fields {
    DWORD dwGame, dwUser, dwOptions, dwTypes, dwFlags3;
    std::string host, name;
    int nTable, nSeat, nPort, nLookOn, nRelaunch;
    bool operator==(const Fields&) const = default;
};

Fields Read(CFuzzApp& app) {
    return Fields{app.GetGameId(),
                  app.GetMyUserId(),
                  app.GetRoomOptions(),
                  app.GetRoomTypeFlags(),
                  app.GetRoomFlags3(),
                  app.GetServerHost().GetString(),
                  app.GetGameName().GetString(),
                  app.GetTableNo(),
                  app.GetMySeat(),
                  app.GetServerPort(),
                  app.IsLookOn(),
                  app.IsRelaunchStart()};
}

// No double-byte character cut in half at the end.
bool EndsWhole(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) i += static_cast<unsigned char>(s[i]) >= 0x81 && i + 1 < s.size() ? 2 : 1;
    return i == s.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool s_hooked = [] {
        SetMessageBoxHook([](const char*, const char*, UINT) { return IDNO; });
        return true;
    }();
    (void)s_hooked;
    const std::string line(reinterpret_cast<const char*>(data), size);
    PlatSetCommandLineText(line.c_str());
    CFuzzApp app;
    if (!app.CheckStartedFromHall()) return 0;
    Fields first = Read(app);
    if (first.host.size() > 31 || first.name.size() > 127 || !EndsWhole(first.host) ||
        !EndsWhole(first.name) || first.nPort == 0)
        abort();
    const CString relaunch = app.BuildRelaunchLine();
    if (relaunch.IsEmpty()) return 0;
    PlatSetCommandLineText(relaunch);
    CFuzzApp again;
    if (!again.CheckStartedFromHall()) abort();
    first.nLookOn = 0;
    first.nRelaunch = 1;
    if (!(Read(again) == first)) abort();
    PlatSetCommandLineText("");
    return 0;
}
