// A replay file from untrusted bytes loaded by the player and played through
// the framework's real notification handlers, with seeks and steps back.
// Every walk must stay inside the image (ASan sees a read past it), the event
// index within the count, and a refused file must leave the loaded replay as
// it was.
//
// First byte: bit 0 picks the match variant; with bit 1 the rest is an image
// whose body the target compresses itself (and whose game code it sets), so
// playback is reached without forging zlib streams; bits 2-7 pick the seeks.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/app/GameClientApp.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameReplay.h"
#include "framework/app/MainGame.h"
#include "framework/app/NoticeIds.h"
#include "framework/app/ServerNotifyHandler.h"

namespace {

// No engine runs here: the frame's boxes, which are engine objects, are not made.
class CQuietFrame : public CGameFrame {
public:
    void ShowMessageBox(const char*, const MsgRecord*, const MsgRecord*, int, int, const char*) override {}
    void ShowConfirmBox(const char*, int, int, const char*) override {}
    void ShowMessageBoxEx(const char*, const char*, BOOL, int, int, const char*, const char*,
                          const char*) override {}
};

class CQuietView : public CMainGame {
public:
    DWORD OnMessage(MsgRecord*) override { return 1; }
};

class CQuietPanels : public Scene {
public:
    // The advert address is a block the side panels own and free.
    DWORD OnMessage(MsgRecord* p) override {
        if (p->message == NM_ADVERT_NAVIGATE) std::free(reinterpret_cast<void*>(p->param1));
        return 1;
    }
};

class CFuzzApp : public CGameClientApp {
public:
    CFuzzApp() : CGameClientApp("pavu", 21670, 2, 1) {
        frame.SetMainGame(&view);
        frame.SetSubSystem(&panels);
        handler.SetApp(this);
    }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return &frame; }
    CServerNotifyHandler* GetNotifyHandler() override { return &handler; }
    BOOL IsMatch() override { return bMatch; }
    void CheckInvariants() {
        if (m_nMySeat < 0 || m_nMySeat >= GetSeatCount()) abort();
        for (const PlayerRecord& r : m_aSeat)
            if (r.GetUserId() != 0 && (r.GetSeat() < 0 || r.GetSeat() >= kSeatRecords)) abort();
    }

    BOOL bMatch = FALSE;
    CQuietFrame frame;
    CQuietView view;
    CQuietPanels panels;
    CServerNotifyHandler handler;
};

std::vector<BYTE> FileFromImage(const uint8_t* data, size_t size, ReplayVariant variant) {
    const ReplayLayout& layout = GetReplayLayout(variant);
    std::vector<BYTE> file(data, data + size);
    if (size < layout.dwHeaderSize) return file;
    std::memset(file.data() + layout.dwGameCodeOffset, 0, layout.dwGameCodeSize);
    std::memcpy(file.data() + layout.dwGameCodeOffset, "pavu", 4);
    const uLong body = static_cast<uLong>(size - layout.dwHeaderSize);
    for (int i = 0; i < 4; ++i)
        file[layout.dwBodySizeOffset + static_cast<DWORD>(i)] = static_cast<BYTE>(body >> (8 * i));
    uLongf packed = compressBound(body);
    file.resize(layout.dwHeaderSize + packed);
    if (compress(file.data() + layout.dwHeaderSize, &packed, data + layout.dwHeaderSize, body) != Z_OK)
        __builtin_trap();
    file.resize(layout.dwHeaderSize + packed);
    return file;
}

// A loaded replay to stand before every input.
std::vector<BYTE> KnownFile(ReplayVariant variant) {
    CReplayImage img(variant);
    if (variant == REPLAY_GAME) {
        ReplayHeader h;
        std::strcpy(h.szGameCode, "pavu");
        h.nVersionMajor = 2;
        h.nVersionMinor = 1;
        img.Begin(h);
        ReplayTableBlock t;
        t.nPlayerCount = 1;
        img.AppendTable(t);
        img.AppendPlayer(ReplayPlayerBlock());
    } else {
        ReplayHeaderEx h;
        std::strcpy(h.szGameCode, "pavu");
        h.nVersionMajor = 2;
        h.nVersionMinor = 1;
        img.Begin(h);
        ReplayTableBlockEx t;
        t.nPlayerCount = 1;
        img.AppendTable(t);
        img.AppendPlayer(ReplayPlayerBlockEx());
    }
    img.AppendEvent(5, 211040, "ab", 2);
    img.StampFinish();
    std::vector<BYTE> file;
    img.BuildFile(&file);
    return file;
}

void CheckIndex(CReplayPlayer& p) {
    if (p.GetEventIndex() < 0 || p.GetEventIndex() > p.GetImage().GetEventCount()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static std::unique_ptr<CFuzzApp> pApp = std::make_unique<CFuzzApp>();
    const ReplayVariant variant = (data[0] & 1) != 0 ? REPLAY_MATCH : REPLAY_GAME;
    pApp->bMatch = variant == REPLAY_MATCH;
    const std::vector<BYTE> file = (data[0] & 2) != 0 ? FileFromImage(data + 1, size - 1, variant)
                                                      : std::vector<BYTE>(data + 1, data + size);
    static const std::vector<BYTE> known[2] = {KnownFile(REPLAY_GAME), KnownFile(REPLAY_MATCH)};

    std::unique_ptr<CReplayPlayer> pPlayer;
    if (variant == REPLAY_MATCH)
        pPlayer = std::make_unique<CGameReplayEx>();
    else
        pPlayer = std::make_unique<CGameReplay>();
    CReplayPlayer& p = *pPlayer;
    if (!p.LoadReplay(known[variant].data(), static_cast<int>(known[variant].size()))) __builtin_trap();
    const std::vector<BYTE> before(p.GetImage().GetData(), p.GetImage().GetData() + p.GetImage().GetLength());

    if (!p.LoadReplay(file.data(), static_cast<int>(file.size()))) {
        // Refused: the replay before stays, or (another game) none is left.
        if (!p.GetImage().IsEmpty() &&
            (p.GetImage().GetLength() != before.size() ||
             std::memcmp(p.GetImage().GetData(), before.data(), before.size()) != 0))
            __builtin_trap();
        return 0;
    }
    pApp->CheckInvariants();
    const DWORD dwDuration = p.GetImage().GetDuration();
    int nPlayed = 0;
    while (p.PlayNextEvent() >= 0 && ++nPlayed < 100000) CheckIndex(p);
    CheckIndex(p);
    const unsigned seeks = data[0] >> 2;
    if (seeks & 1) p.SeekToTime(dwDuration / 2);
    CheckIndex(p);
    if (seeks & 2) p.StepBack();
    CheckIndex(p);
    if (seeks & 4) p.SeekToTime(dwDuration + 1);
    CheckIndex(p);
    if (seeks & 8) p.SeekToEvent(p.GetImage().GetEventCount() / 2);
    CheckIndex(p);
    if (seeks & 16) p.ResetPlayback();
    CheckIndex(p);
    pApp->CheckInvariants();
    return 0;
}
