// Test doubles of the table client: a table view that records every
// operation the notification handlers call, with its arguments, and checks
// them (a position outside 0-3, a tile outside its range or a count past
// its list is a fault the handlers must never let through); a game context
// over records held here; an application with both. Header only and free of
// the test framework, so the fuzz targets use it too.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mjclient/GameContext.h"
#include "mjclient/MJMainGame.h"
#include "net/ByteBuffer.h"
#include "testsupport/FrameworkRecorders.h"

namespace mjtest {

// A view operation as the view saw it.
struct ViewCall {
    std::string op;
    std::vector<int> args;   // the plain arguments (chair, user id, code)
    std::vector<BYTE> body;  // the body handed over, whole
};

// A game context over records this object holds.
class CRecordContext : public CGameContext {
public:
    BOOL IsChairReady(int nChair) override {
        return nChair >= 0 && nChair < 4 && marked[static_cast<size_t>(nChair)] ? TRUE : FALSE;
    }
    void ClearTableState() override { table.clear(); }
    void MarkSeat(const BYTE* pBody, DWORD nLength) override {
        markCalls += 1;
        if (nLength >= 16) {
            const int nChair = static_cast<int>(MJ_ReadU32(pBody + 12));
            if (nChair >= 0 && nChair < 4) marked[static_cast<size_t>(nChair)] = true;
        }
    }
    BOOL SetTableState(const BYTE* p, DWORD n) override {
        table.assign(p, p + n);
        return TRUE;
    }
    BOOL SetRoundResult(const BYTE* p, DWORD n) override {
        result.assign(p, p + n);
        return TRUE;
    }
    BYTE* GetTableState(DWORD* pn) override {
        *pn = static_cast<DWORD>(table.size());
        return table.empty() ? nullptr : table.data();
    }
    const BYTE* GetRoundResult(DWORD* pn) override {
        *pn = static_cast<DWORD>(result.size());
        return result.empty() ? nullptr : result.data();
    }
    std::vector<BYTE> table;
    std::vector<BYTE> result;
    bool marked[4] = {};
    int markCalls = 0;
};

class CRecordingView : public CMJMainGame {
public:
    // Told of every argument out of range (the fuzz target aborts there).
    std::function<void(const std::string&)> onFault;
    // The context whose seat arithmetic says which chairs have a position.
    IGameContext* pContext = nullptr;
    std::vector<ViewCall> calls;

    void OnPlayerStartedNotify(int nChair) override {
        Chair("OnPlayerStartedNotify", nChair);
        Log("OnPlayerStartedNotify", {nChair});
    }
    void OnPlayerOfflineNotify(DWORD dwUserId) override {
        Log("OnPlayerOfflineNotify", {static_cast<int>(dwUserId)});
    }
    void OnTableWaitNotify() override { Log("OnTableWaitNotify", {}); }
    void OnStartRefused() override { Log("OnStartRefused", {}); }
    void OnDiscardNotify(const BYTE* p, DWORD n) override {
        Need("OnDiscardNotify", n, 88);
        Chair("OnDiscardNotify", W(p, n, 1));
        Tile("OnDiscardNotify", W(p, n, 21), false, false);
        Log("OnDiscardNotify", {}, p, n);
    }
    void OnDrawNotify(const BYTE* p, DWORD n) override {
        Need("OnDrawNotify", n, 12);
        Chair("OnDrawNotify", W(p, n, 0));
        Tile("OnDrawNotify", W(p, n, 1), true, false);
        Place("OnDrawNotify", W(p, n, 2), false);
        Log("OnDrawNotify", {}, p, n);
    }
    void OnClaimEndNotify(const BYTE* p, DWORD n) override { Log("OnClaimEndNotify", {}, p, n); }
    void OnPengNotify(const BYTE* p, DWORD n) override {
        Need("OnPengNotify", n, 16);
        Chair("OnPengNotify", W(p, n, 3));
        Log("OnPengNotify", {}, p, n);
    }
    void OnChiNotify(const BYTE* p, DWORD n) override {
        Need("OnChiNotify", n, 16);
        Chair("OnChiNotify", W(p, n, 3));
        Log("OnChiNotify", {}, p, n);
    }
    void OnGangNotify(const BYTE* p, DWORD n) override {
        Need("OnGangNotify", n, 32);
        Chair("OnGangNotify", W(p, n, 0));
        Chair("OnGangNotify", W(p, n, 1));
        Tile("OnGangNotify", W(p, n, 2), false, false);
        Log("OnGangNotify", {}, p, n);
    }
    void OnPengTakenNotify(const BYTE* p, DWORD n) override { Taken("OnPengTakenNotify", p, n); }
    void OnChiTakenNotify(const BYTE* p, DWORD n) override { Taken("OnChiTakenNotify", p, n); }
    void OnGangKindNotify(DWORD dwCode, const BYTE* p, DWORD n) override {
        Need("OnGangKindNotify", n, 48);
        Chair("OnGangKindNotify", W(p, n, 3));
        // A concealed gang's tile may be a face this client does not see.
        Tile("OnGangKindNotify", W(p, n, 5), dwCode == 229197, false);
        Tile("OnGangKindNotify", W(p, n, 10), true, true);
        Place("OnGangKindNotify", W(p, n, 11), W(p, n, 10) == -1);
        Log("OnGangKindNotify", {static_cast<int>(dwCode)}, p, n);
    }
    void OnFlowerNotify(const BYTE* p, DWORD n) override {
        Need("OnFlowerNotify", n, 28);
        Chair("OnFlowerNotify", W(p, n, 3));
        Tile("OnFlowerNotify", W(p, n, 4), false, false);
        Tile("OnFlowerNotify", W(p, n, 5), true, true);
        Place("OnFlowerNotify", W(p, n, 6), W(p, n, 5) == -1);
        Log("OnFlowerNotify", {}, p, n);
    }
    void OnTableMessageNotify(const BYTE* p, DWORD n) override {
        Need("OnTableMessageNotify", n, 20);
        if (n >= 20 && MJ_ReadU32(p + 16) > n - 20) Fault("OnTableMessageNotify: data past the body");
        Log("OnTableMessageNotify", {}, p, n);
    }
    void OnAskViewHandNotify(const BYTE* p, DWORD n) override {
        Need("OnAskViewHandNotify", n, 16);
        Chair("OnAskViewHandNotify", W(p, n, 3));
        Log("OnAskViewHandNotify", {}, p, n);
    }
    void OnViewHandResultNotify(const BYTE* p, DWORD n) override {
        Need("OnViewHandResultNotify", n, 24);
        Chair("OnViewHandResultNotify", W(p, n, 3));
        Log("OnViewHandResultNotify", {}, p, n);
    }
    void OnShowHandsNotify(const BYTE* p, DWORD n) override {
        Need("OnShowHandsNotify", n, 12);
        Chair("OnShowHandsNotify", W(p, n, 1));
        const int nCount = W(p, n, 2);
        if (nCount < 0 || nCount > 32 || n < 12 + 4 * static_cast<DWORD>(nCount))
            Fault("OnShowHandsNotify: count past its list");
        else
            for (int i = 0; i < nCount; ++i)
                Tile("OnShowHandsNotify", W(p, n, 3 + static_cast<DWORD>(i)), false, false);
        Log("OnShowHandsNotify", {}, p, n);
    }

    std::vector<std::string> Ops() const {
        std::vector<std::string> v;
        for (const ViewCall& c : calls) v.push_back(c.op);
        return v;
    }

private:
    void Log(const char* op, std::vector<int> args, const BYTE* p = nullptr, DWORD n = 0) {
        ViewCall c;
        c.op = op;
        c.args = std::move(args);
        if (p != nullptr && n > 0) c.body.assign(p, p + n);  // every byte read: a short body shows under ASan
        calls.push_back(std::move(c));
    }
    void Fault(const std::string& what) {
        if (onFault) onFault(what);
    }
    // Word k, or a fault when the body does not hold it.
    int W(const BYTE* p, DWORD n, DWORD k) {
        if (p == nullptr || n < 4 * (k + 1)) {
            Fault("word past the body");
            return 0;
        }
        return static_cast<int>(MJ_ReadU32(p + 4 * k));
    }
    void Need(const char* op, DWORD n, DWORD nNeed) {
        if (n < nNeed) Fault(std::string(op) + ": body too short");
    }
    void Chair(const char* op, int nChair) {
        const int nPos = pContext != nullptr ? pContext->ChairToPosition(nChair) : nChair;
        if (nChair < 0 || nChair > 3 || nPos < 0 || nPos > 3)
            Fault(std::string(op) + ": chair without a position");
    }
    void Tile(const char* op, int nTile, bool bHidden, bool bNone) {
        if (nTile >= 0 && nTile <= 135) return;
        if (bHidden && nTile == 200) return;
        if (bNone && nTile == -1) return;
        Fault(std::string(op) + ": tile out of range");
    }
    void Place(const char* op, int nPlace, bool bNone) {
        if (nPlace >= 0 && nPlace <= 135) return;
        if (bNone && nPlace == -1) return;
        Fault(std::string(op) + ": wall place out of range");
    }
    void Taken(const char* op, const BYTE* p, DWORD n) {
        Need(op, n, 36);
        Chair(op, W(p, n, 3));
        Tile(op, W(p, n, 5), false, false);
        Log(op, {}, p, n);
    }
};

// The application of the table tests: the recording view as its view (or
// none), the record context as its game data, the refusal setting.
class CTableTestApp : public CTestFrameApp {
public:
    CTableTestApp() {
        view.pContext = &context;
        context.SetApp(this);
    }
    CMainGame* GetMainGame() override { return bNoView ? nullptr : &view; }
    IGameQuitWords* GetGameData2() override { return &context; }
    IGameQuitWords* GetGameData() override { return &context; }
    BOOL IgnoreViewHandRequests() override { return bRejectViewHand; }
    void PutRoomUser(int i, DWORD dwUserId, int nOptionWord) {
        PlayerRecord& r = m_aRoomUser[i];
        r.SetWord<PlayerRecord::kOffUserId>(dwUserId);
        r.SetInt<PlayerRecord::kOffValueA4>(nOptionWord);
    }
    void PutRoundRunning(BOOL b) { m_bRoundRunning = b; }

    CRecordingView view;
    CRecordContext context;
    BOOL bNoView = FALSE;
    BOOL bRejectViewHand = FALSE;
};

}  // namespace mjtest
