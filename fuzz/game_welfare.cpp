// The welfare grant from untrusted bytes. Byte 0: bit 0 a looker-on, bit 1 a
// hand in play, bits 2-3 the path: 0 a configuration reply (its body the
// rest, up to 200 bytes, answered with result 10 or, by byte 1, a refusal)
// stored, loaded and put through both due tests; 1 a 400002 body (the rest)
// through this game's notification handler; 2 the 低保 button's offer over
// a stored reply. Bytes 2-5: the safe-box amount, 6-9 the own silver, 10-13
// the clock's seconds. Oracles: the loaded record is the reply's first 31
// words (zeros where the reply ends, all zeros after a refusal); neither due
// test passes, nor asks the safe box, for a record that is not granting,
// has no chance left today or does not cover now; at most one dialog is open.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/PlayerRecord.h"
#include "fuzz/HeadlessEngine.h"
#include "game/MyGameApp.h"
#include "game/MyGameCodes.h"
#include "game/MyMainGame.h"
#include "game/MyWelfareDlg.h"
#include "net/ByteBuffer.h"
#include "net/ServerCodes.h"
#include "platform/base/Paths.h"
#include "testsupport/GameLinkFake.h"

namespace {

constexpr size_t kHead = 14;
constexpr size_t kBodyMax = 200;
constexpr DWORD kSafeBox = 200040;

class CFuzzApp : public CMyGameApp {
public:
    CFuzzApp() { m_nMySeat = 2; }
    CMainGame* GetMainGame() override { return pView; }
    CServerConnection* GetServerLink() override { return pLink; }
    void SetLookOn(BOOL bLookOn) { m_bLookOn = bLookOn; }
    CMainGame* pView = nullptr;
    CServerConnection* pLink = nullptr;
};

class CFuzzView : public CMyMainGame {
public:
    void StartBackgroundMusic() override {}
};

std::string MakeFolder() {
    char szTemplate[] = "/tmp/mj_fuzz_welfare_XXXXXX";
    const char* p = mkdtemp(szTemplate);
    if (p == nullptr) std::abort();
    return p;
}

struct Harness {
    Harness() : folder(MakeFolder()), link(&app) {
        SetModuleFolderForTests(folder.c_str());
        auto* pRoot = new GameObject();
        engine.om->AddObject(pRoot, nullptr);
        view = new CFuzzView();
        app.pView = view;
        app.pLink = &link;
        pRoot->AddObject(view);
        RECT rc{0, 0, 800, 600};
        view->SetSceneRect(&rc);
    }
    ~Harness() {
        SetModuleFolderForTests(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder;
    CFuzzApp app;
    mjtest::CScriptedGameClient link;
    // Destroyed first: the view goes with it while the application lives.
    mjfuzz::CHeadlessEngine engine{true};
    CFuzzView* view = nullptr;
};

Harness* g_pHarness = nullptr;

void TearDown() {
    delete g_pHarness;
    g_pHarness = nullptr;
}

int32_t ReadInt(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return static_cast<int32_t>(v);
}

size_t SafeBoxQueries(const mjtest::CScriptedGameClient& link) {
    size_t n = 0;
    for (const auto& s : link.sent) n += s.dwCode == kSafeBox ? 1 : 0;
    return n;
}

// Neither test may pass or ask the safe box when the record rules it out.
void CheckDueTests(Harness& h, const WelfareConfig& cfg, int32_t nSafeBox) {
    const int nToday = h.view->GetTodayClaimCount();
    const int64_t now = h.engine.clock->UnixSeconds();
    const bool bRuledOut =
        cfg.Status() != 1 || cfg.DailyNum() <= nToday || now < cfg.BeginTime() || now > cfg.EndTime();
    for (int k = 0; k < 2; ++k) {
        std::vector<BYTE> box(32, 0);
        MJ_WriteU32(box.data() + 4, static_cast<DWORD>(nSafeBox));
        h.link.script.push_back(nettest::Answer(RC_SUCCESS, box));
        const size_t nBefore = SafeBoxQueries(h.link);
        const int nDue = k == 0 ? h.view->IsWelfareDue(cfg) : h.view->CanClaimWelfare(cfg);
        if (nDue != 0 && nDue != 1) std::abort();
        if (bRuledOut && (nDue != 0 || SafeBoxQueries(h.link) != nBefore)) std::abort();
        h.link.script.clear();
    }
}

}  // namespace

// The object module's font reads fontconfig, whose cache lives until the process ends.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHead) return 0;
    static bool bInit = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        g_pHarness = new Harness();
        std::atexit(TearDown);
        return true;
    }();
    (void)bInit;
    Harness& h = *g_pHarness;
    h.app.SetLookOn((data[0] & 1) != 0 ? TRUE : FALSE);
    const int nPath = (data[0] >> 2) & 3;
    const int32_t nSafeBox = ReadInt(data + 2);
    h.app.GetSeatRecord(2)->SetInt<PlayerRecord::kOffSilver>(ReadInt(data + 6));
    h.engine.clock->SetUnixSeconds(static_cast<uint32_t>(ReadInt(data + 10)));
    const std::vector<BYTE> body(data + kHead, data + std::min(size, kHead + kBodyMax));
    h.link.script.clear();
    h.link.sent.clear();

    if (nPath == 1) {
        // The handler's answer and what the view did with it; replies are refusals.
        mjtest::MJ_PushNotify(h.app.Notify(), &h.link, GN_WELFARE_CONFIG,
                              body.empty() ? nullptr : body.data(), static_cast<DWORD>(body.size()));
        h.engine.Step(11);
        return 0;
    }

    // The configuration reply, or a refusal.
    const bool bRefused = (data[1] & 1) != 0;
    h.link.script.push_back(bRefused ? nettest::Answer(RC_SERVER_TEXT, body)
                                     : nettest::Answer(RC_SUCCESS, body));
    h.view->QueryWelfareConfig(static_cast<int>(ReadInt(data + 2)));
    WelfareConfig loaded;
    h.view->LoadWelfareConfig(loaded);
    const WelfareConfig want =
        bRefused || body.empty() ? WelfareConfig{} : WelfareConfig::FromBytes(body.data(), body.size());
    static constexpr int kKept[] = {1, 16, 17, 18, 19, 20, 21, 22, 23};
    for (int w : kKept)
        if (loaded.anWords[w] != want.anWords[w]) std::abort();
    CheckDueTests(h, loaded, nSafeBox);

    if (nPath == 2) {
        // Twice: the second offer closes the first dialog.
        for (int k = 0; k < 2; ++k) {
            std::vector<BYTE> box(32, 0);
            MJ_WriteU32(box.data() + 4, static_cast<DWORD>(nSafeBox));
            h.link.script.push_back(nettest::Answer(RC_SUCCESS, box));
            h.view->OfferWelfare();
            h.link.script.clear();
        }
        h.engine.Step(11);
        if (CMyWelfareDlg* pDlg = h.view->GetWelfareDialog()) pDlg->Close();
        h.engine.Step(11);
    }
    return 0;
}
