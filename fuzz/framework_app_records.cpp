// The application's record updates from untrusted bodies. The first byte
// picks the update; the rest is the body. An update that answers FALSE must
// leave every seat and match record, the own seat and the table as they were;
// any update must stay inside its records (ASan) and keep the ranking within
// its capacity.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/app/GameClientApp.h"

namespace {

// Runs one body through one record update of a client application and compares byte snapshots of
// its state taken before and after. If the update answers FALSE and the snapshots differ, the
// process aborts. The application is built once and kept, so each body meets the records that
// earlier inputs left behind, and a failure can depend on their order.
class CFuzzApp : public CGameClientApp {
public:
    CFuzzApp() : CGameClientApp("mjfuzz", 21670, 2, 1) {
        m_dwMyUserId = 0x01010101;
        m_nMySeat = 1;
    }
    int GetSeatCount() override { return 4; }
    CGameFrame* GetGameFrame() override { return nullptr; }
    BOOL IsMatch() override { return bMatch; }
    BOOL bMatch = FALSE;

    // Flattens the state into bytes so that two snapshots compare with one !=. What isn't appended
    // here, such as the ranking, isn't covered by the check after a refusal.
    std::vector<BYTE> State() {
        std::vector<BYTE> s;
        for (const PlayerRecord& r : m_aSeat) s.insert(s.end(), r.Data(), r.Data() + PlayerRecord::kSize);
        for (const MatchPlayerRecord& r : m_aMatchPlayer)
            s.insert(s.end(), r.Data(), r.Data() + MatchPlayerRecord::kSize);
        for (int n : {m_nMySeat, m_nTableNo})
            s.insert(s.end(), reinterpret_cast<BYTE*>(&n), reinterpret_cast<BYTE*>(&n) + 4);
        return s;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The initialiser runs once, ahead of the application's construction below. The last argument
    // 0 keeps a driver already set in the environment.
    static bool bInit = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return true;
    }();
    (void)bInit;
    static std::unique_ptr<CFuzzApp> pApp = std::make_unique<CFuzzApp>();
    CFuzzApp& app = *pApp;
    // The top bit sets the match mode apart from the choice of update: 0x85 runs case 5 with
    // bMatch TRUE. Bits 4 to 6 have no effect.
    app.bMatch = (data[0] & 0x80) != 0;
    // For a one-byte input this points just past the data and n is 0, so an update must check n
    // before it reads.
    const BYTE* pBody = data + 1;
    DWORD n = static_cast<DWORD>(size - 1);
    std::vector<BYTE> before = app.State();
    BOOL bOk = TRUE;
    switch (data[0] & 0x0F) {
        case 0:
            bOk = app.ApplySeatList(pBody, n);
            break;
        case 1:
            bOk = app.ApplyTableEntered(pBody, n);
            break;
        case 2:
            bOk = app.ApplyOtherSeatList(pBody, n);
            break;
        case 3:
            bOk = app.CopyMatchTable(pBody, n);
            break;
        case 4:
            bOk = app.StoreMatchRanking(pBody, n);
            // Checked before the sort and whatever bOk says, so a refused body can't leave too
            // many rows either.
            if (app.GetMatchRanking().rows.size() > MatchRanking::kMaxRows) abort();
            app.SortMatchRanking();
            break;
        case 5:
            bOk = app.ApplyRoundResult(pBody, n);
            break;
        case 6:
            bOk = app.ApplyEscapeResult(pBody, n);
            break;
        case 7:
            bOk = app.SetSeatSilver(pBody, n);
            break;
        case 8:
            bOk = app.SetSeatScore(pBody, n);
            break;
        case 9:
            bOk = app.ApplySilverOrScore(pBody, n);
            break;
        case 10:
            bOk = app.ApplySilverOrScoreEx(pBody, n);
            break;
        case 11:
            bOk = app.SetSeatNames(pBody, n);
            break;
        case 12:
            bOk = app.ApplyRoomUpdate(pBody, n);
            break;
        case 13:
            // No answer is taken here: bOk stays TRUE and the comparison at the end is skipped.
            app.OnMatchEntered(pBody, n);
            break;
        // 14 and 15 both land here. The fields go into a local record, so the application's own
        // state should not change.
        default: {
            PlayerRecord r;
            bOk = app.CopyPlayerFields(&r, pBody, n);
            break;
        }
    }
    // The second snapshot is built only after a refusal.
    if (!bOk && app.State() != before) abort();
    return 0;
}
