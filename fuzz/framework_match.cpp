// The match screens' readers over untrusted bodies, in a game frame on a
// headless engine on the fake clock, with the ranking bar of the side panels.
// Byte 0 picks the reader, the rest is the body:
//   0 a match result (queued, then shown by the queue), twice when bit 4 is set
//   1 the tables still playing (211220)
//   2 the begin animation, then a match end (queued)
//   3 a match player detail (160 bytes) drawn and docked
//   4 a player record (320 bytes) on the card
//   5 the match entry reply: the own record and the status through the
//     countdown, the welcome line and the card of the own match record
//   6 a ranking stored, sorted and rebuilt into the ranking bar, whose clock
//     resumes from the status and ticks
// ASan and UBSan watch every read and every sum; after each input the bar
// holds one row per ranking row, the ranking stays within its capacity and a
// name on the card is never markup.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/PictureData.h"
#include "engine/graphics/PpsFormat.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MainGame.h"
#include "framework/panels/MatchListBar.h"
#include "framework/panels/MatchListView.h"
#include "fuzz/HeadlessEngine.h"
#include "net/ServerConnection.h"

namespace {

constexpr DWORD kMe = 4001;

class CNoLink : public CServerConnection {
public:
    CNoLink() : CServerConnection(nullptr, 0, 0, 0) {}
    BOOL Request(CString&, DWORD, DWORD, const void*, DWORD*, std::vector<BYTE>*, BOOL) override {
        return TRUE;
    }
};

class CFuzzApp : public CGameFrameApp {
public:
    CFuzzApp() : CGameFrameApp("mjfuzz", 21670, 2, 1) {
        link.SetApp(this);
        m_bMatch = TRUE;
        m_dwMyUserId = kMe;
        m_nMySeat = 0;
        m_aSeat[0].SetWord<PlayerRecord::kOffUserId>(kMe);
        m_MatchText.SetText<MatchTextBlock::kOffTitle, MatchTextBlock::kTitleSize>("match");
    }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return pFrame; }
    CServerConnection* GetServerLink() override { return &link; }
    void AddChatSystemText(const char*) override {}
    BOOL EnterMatch() override { return TRUE; }
    void SetState(int n) { m_MatchStatus.SetState(n); }
    CGameFrame* pFrame = nullptr;
    CNoLink link;
};

class CFuzzFrame : public CGameFrame {
public:
    void CreateChildren() override { SetMainGame(new CMainGame()); }
    DWORD PlaySound(const char*, int, const MsgRecord*) override { return 0; }
};

struct Picture {
    const char* pszName;
    int w, h, frames;
};

// The screens' pictures, small.
const Picture kPictures[] = {
    {"animation_WaitArrangeTable", 12, 4, 3},
    {"btn_signup", 9, 4, 4},
    {"btn_giveup", 9, 4, 4},
    {"word_waitmatchstart", 4, 4, 17},
    {"digit_waitmatchstart", 2, 4, 10},
    {"word_washturn", 4, 4, 6},
    {"word_resttable", 4, 4, 11},
    {"bit_systemboard", 27, 20, 1},
    {"btn_gameset_ok", 6, 3, 4},
    {"MatchResultDlg", 28, 24, 1},
    {"digit_MatchRank", 2, 3, 10},
    {"char_第", 3, 3, 1},
    {"char_名", 3, 3, 1},
    {"btn_redcrossEx", 2, 2, 4},
    {"btn_Award", 8, 3, 4},
    {"btn_ExChange", 8, 3, 4},
    {"animation_MatchBegin", 20, 8, 2},
    {"animation_MatchEnd", 20, 8, 2},
    {"bit_playerdetail", 30, 32, 1},
    {"btn_buycharacter", 6, 3, 4},
    {"bit_Duan", 3, 3, 12},
    {"PlayerBoardSmall", 12, 4, 1},
    {"SystemMatchListBar", 25, 40, 1},
    {"digitUserRank", 2, 3, 10},
    {"digitUserRest", 2, 3, 10},
    {"bitDivision", 2, 3, 1},
    {"MatchListBlock", 4, 2, 5},
};

std::vector<BYTE> MakePicture(const Picture& p) {
    std::vector<BYTE> px(static_cast<size_t>(p.w * p.h * p.frames) * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<BYTE>(i % 4 == 3 ? 255 : i * 37);
    std::vector<DWORD> delays(static_cast<size_t>(p.frames), 100);
    PictureData pic;
    pic.wWidth = static_cast<WORD>(p.w);
    pic.wHeight = static_cast<WORD>(p.h);
    pic.wFrameCount = static_cast<WORD>(p.frames);
    pic.dwFlags = PIC_ALPHA;
    if (p.frames > 1) pic.dwFlags |= PIC_DELAYS;
    pic.nFramesPerRow = 1;
    pic.pPixels = px.data();
    pic.dwPixelBytes = static_cast<DWORD>(px.size());
    pic.pDelays = p.frames > 1 ? delays.data() : nullptr;
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, PPS_METHOD_BEST, &size);
    std::vector<BYTE> out(file, file + size);
    delete[] file;
    pic.pPixels = nullptr;
    pic.pDelays = nullptr;
    return out;
}

const std::vector<std::vector<BYTE>>& PictureFiles() {
    static const std::vector<std::vector<BYTE>> files = [] {
        std::vector<std::vector<BYTE>> v;
        for (const Picture& p : kPictures) v.push_back(MakePicture(p));
        return v;
    }();
    return files;
}

// One engine, frame and bar per input, so an input does what it does alone.
struct Screens {
    Screens() : engine(true) {
        for (size_t i = 0; i < std::size(kPictures); ++i) {
            NameKey key;
            const std::string name = std::string(kPictures[i].pszName) + ".pps";
            engine.res->AddMemory(&key, name.c_str(), PictureFiles()[i].data(),
                                  static_cast<DWORD>(PictureFiles()[i].size()));
        }
        app = std::make_unique<CFuzzApp>();
        frame = new CFuzzFrame();
        app->pFrame = frame;
        engine.om->AddObject(frame, nullptr);
        bar = new CMatchListBar();
        frame->AddObject(bar);
        bar->SetPos(650, 300);
        bar->Resize(25, 40);
        bar->Layout();
    }
    ~Screens() {
        engine.core.reset();
        app.reset();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) {
            engine.Step(200);
        }
    }

    mjfuzz::CHeadlessEngine engine;
    std::unique_ptr<CFuzzApp> app;
    CFuzzFrame* frame = nullptr;
    CMatchListBar* bar = nullptr;
};

// The card's name (its second text, after the portrait) opens no tag: every
// '<' that stands as a character of its own was made a full-width one.
void CheckCardName(const CGameFrame& frame) {
    const std::vector<CString>& texts = frame.GetDetailTexts();
    if (texts.size() < 2) return;
    for (const char* p = texts[1]; *p != 0;) {
        if (static_cast<unsigned char>(*p) >= 0x81 && p[1] != 0) {
            p += 2;
            continue;
        }
        if (*p == '<') std::abort();
        ++p;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The font library keeps parts of its configuration unreachable on purpose;
// only its own allocations are excused.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 64 * 1024) return 0;
    static const bool bInit = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return true;
    }();
    (void)bInit;
    Screens s;
    const BYTE* pBody = data + 1;
    const auto n = static_cast<DWORD>(size - 1);
    CFuzzFrame& frame = *s.frame;
    CFuzzApp& app = *s.app;
    switch (data[0] & 0x0F) {
        case 0:
            app.SetState(600);
            frame.QueueMatchResult(pBody, n);
            if (data[0] & 0x10) frame.QueueMatchResult(pBody, n);
            s.Steps(4);
            break;
        case 1:
            app.SetState(500);
            frame.ShowRestTables(pBody, n);
            break;
        case 2:
            app.SetState(500);
            frame.OnMatchBegin(pBody, n);
            s.Steps(2);
            frame.QueueMatchEnd(pBody, n);
            s.Steps(4);
            break;
        case 3:
            frame.ShowMatchPlayerDetailHeld(pBody, n);
            CheckCardName(frame);
            break;
        case 4:
            frame.ShowPlayerDetail(pBody, n);
            CheckCardName(frame);
            break;
        case 5:
            app.OnMatchEntered(pBody, n);
            s.Steps(6);
            frame.ShowPlayerDetailFor(app.GetMatchPlayerRecord(0).GetUserId(), 0);
            CheckCardName(frame);
            break;
        case 6: {
            app.OnMatchEntered(pBody, n < 328 ? n : 328);
            if (app.StoreMatchRanking(n > 328 ? pBody + 328 : pBody, n > 328 ? n - 328 : n))
                app.SortMatchRanking();
            if (app.GetMatchRanking().rows.size() > MatchRanking::kMaxRows) std::abort();
            s.bar->DrawTitle();
            s.bar->DrawPortrait();
            s.bar->RebuildRanking();
            s.bar->ResumeMatchClock();
            s.Steps(12);
            if (s.bar->GetListView()->GetBlocks().size() != app.GetMatchRanking().rows.size()) std::abort();
            break;
        }
        default:
            break;
    }
    return 0;
}
