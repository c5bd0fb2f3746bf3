// This game's notifications from untrusted bodies. Byte 0 picks the code
// (its own codes, the relay 229500 and the generic codes it passes on),
// byte 1 the relayed kind and whether the relay's sender is the chair's
// player; the rest is the body. The stored records change only for a body
// that holds whole, and a refused notification reaches nothing.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/GameRecordChecks.h"
#include "game/MyGameApp.h"
#include "game/MyGameCodes.h"
#include "game/MyMainGame.h"
#include "net/ByteBuffer.h"
#include "testsupport/GameLinkFake.h"

namespace {

// Byte 0 is reduced modulo the length of this table, so 15 picks index 2, GN_TABLE_STATE. Adding
// or moving an entry changes which code a saved input reaches.
const DWORD kCodes[] = {GN_ROUND_START,    GN_ROUND_RESULT,  GN_TABLE_STATE,   GN_GANG_KIND4,
                        GN_WELFARE_CONFIG, GN_WILD_PENDING,  GN_WILD_DECISION, GN_HU_OFFER,
                        GN_SHARE_TEXTS,    GN_TABLE_MESSAGE, GN_GAME_ABORT,    GN_CHAT_LINE,
                        GN_PLAYER_STARTED};
// Three bits choose among these five kinds, so 5, 6 and 7 wrap round to the first three.
const DWORD kKinds[] = {GN_WILD_PENDING, GN_WILD_DECISION, GN_HU_OFFER, GN_SHARE_TEXTS, 19840329};

// Each override only counts its call in place of the real view's work, which lets the entry point
// prove that a refused notification got no further.
class CCountingView : public CMyMainGame {
public:
    int nCalls = 0;
    void OnRoundStart(const BYTE*, DWORD) override { ++nCalls; }
    void OnRoundResult(const BYTE*, DWORD) override { ++nCalls; }
    void ClearSeatRows() override { ++nCalls; }
    void OnGangKind4Notify(const BYTE*, DWORD) override { ++nCalls; }
    void OnWelfareActivity(int) override { ++nCalls; }
    void OnWildTilePending(const BYTE* p, DWORD n) override { Wild(p, n); }
    void OnWildTileDecision(const BYTE* p, DWORD n) override { Wild(p, n); }
    void OnHuOffer(const BYTE*, DWORD) override { ++nCalls; }
    void SetShareTexts(const BYTE*, DWORD) override { ++nCalls; }
    void OnChatLine(const BYTE*, DWORD) override { ++nCalls; }
    void OnPlayerStartedNotify(int) override { ++nCalls; }
    void OnTableMessageNotify(const BYTE*, DWORD) override { ++nCalls; }

private:
    // The length is tested first, so the two reads stay inside the 32 bytes. The words are
    // compared unsigned, which makes a negative seat or tile fail as too large.
    void Wild(const BYTE* p, DWORD n) {
        ++nCalls;
        if (n != 32 || MJ_ReadU32(p) > 3 || MJ_ReadU32(p + 4) > 135) std::abort();
    }
};

class CFuzzApp : public CMyGameApp {
public:
    // Seats 0 to 3 hold users 70001 to 70004; the steered relay sender below relies on this
    // numbering.
    CFuzzApp() {
        m_nMySeat = 2;
        for (int i = 0; i < 4; ++i) {
            GetSeatRecord(i)->SetWord<PlayerRecord::kOffUserId>(70001 + static_cast<DWORD>(i));
            GetSeatRecord(i)->SetInt<PlayerRecord::kOffSeat>(i);
        }
    }
    CMainGame* GetMainGame() override { return &view; }
    CCountingView view;
};

// The link keeps to the order of declaration: linkApp must exist before its address is passed on,
// and it is destroyed after the link.
struct Harness {
    CFuzzApp app;
    nettest::CFakeLinkApp linkApp;
    mjtest::CScriptedGameClientOf<CMyGameConnect> link{&linkApp};
};

// Returns a copy, because the comparison needs the bytes as they were before the push, whatever
// the handler writes later.
std::vector<BYTE> StateCopy(CMyGameData& data) {
    DWORD n = 0;
    const BYTE* p = data.GetTableState(&n);
    return std::vector<BYTE>(p, p + n);
}

std::vector<BYTE> ResultCopy(CMyGameData& data) {
    DWORD n = 0;
    const BYTE* p = data.GetRoundResult(&n);
    return std::vector<BYTE>(p, p + n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    // Built once and kept, so records stored by one input are still there for the next. That is
    // why changes are measured against a copy taken just before the push and not against an empty
    // record.
    static std::unique_ptr<Harness> pHarness = std::make_unique<Harness>();
    Harness& h = *pHarness;
    const DWORD dwCode = kCodes[data[0] % (sizeof kCodes / sizeof kCodes[0])];
    std::vector<BYTE> body(data + 2, data + size);
    // A relay gets a head the fuzzer steers: kind, and a sender at the chair
    // its data names or not.
    if (dwCode == GN_TABLE_MESSAGE && body.size() >= 24) {
        MJ_WriteU32(body.data() + 8, kKinds[(data[1] & 0x7) % (sizeof kKinds / sizeof kKinds[0])]);
        // The low two bits of the word at 20 name the chair: 6 gives 2 and so user 70003, who sits
        // there. Without this bit the sender stays whatever the input holds.
        if ((data[1] & 0x8) != 0) MJ_WriteU32(body.data() + 4, 70001 + (MJ_ReadU32(body.data() + 20) & 3));
        // Makes the word at 16 agree with the bytes that follow the first 20; otherwise few random
        // bodies would carry a matching value.
        if ((data[1] & 0x10) != 0) MJ_WriteU32(body.data() + 16, static_cast<DWORD>(body.size() - 20));
    }
    const std::vector<BYTE> stateBefore = StateCopy(h.app.Data());
    const std::vector<BYTE> resultBefore = ResultCopy(h.app.Data());
    h.app.view.nCalls = 0;
    h.link.sent.clear();
    const int nResult =
        mjtest::MJ_PushNotify(h.app.Notify(), &h.link, dwCode, body.empty() ? nullptr : body.data(),
                              static_cast<DWORD>(body.size()));
    const std::vector<BYTE> state = StateCopy(h.app.Data());
    const std::vector<BYTE> result = ResultCopy(h.app.Data());
    const BYTE* pState = state.data();
    const bool bStateChanged = state != stateBefore;
    const bool bResultChanged = result != resultBefore;
    // A result of 0 means refusal: no view call, both records untouched, and exactly one message
    // sent on the link.
    if (nResult == 0 &&
        (h.app.view.nCalls != 0 || h.link.sent.size() != 1 || bStateChanged || bResultChanged))
        std::abort();
    // A change under any code must leave a valid seat view; the table state check is added only
    // when the code was GN_TABLE_STATE. A body equal to the stored record counts as no change.
    if (bStateChanged && (nResult == 0 || !MJ_IsValidSeatView(pState, MySeatView::SIZE))) std::abort();
    if (bStateChanged && dwCode == GN_TABLE_STATE && !MJ_IsValidTableState(pState, MyTableState::SIZE))
        std::abort();
    if (bResultChanged && (nResult == 0 || !MJ_IsValidRoundResult(result.data(), MyRoundResult::SIZE)))
        std::abort();
    return 0;
}
