// This game's notifications: the routing of its own codes and of the relayed
// variant messages, the records stored only when they hold whole, and the
// abort box's text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/panels/SubSystem.h"
#include "game/MyGameApp.h"
#include "game/MyGameCodes.h"
#include "game/MyMainGame.h"
#include "net/ByteBuffer.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/TableRecordBuilder.h"
#include "testsupport/TempFolder.h"

using nettest::Words;

namespace {

// The view operations the handler reaches, by name and first argument.
class CLoggingView : public CMyMainGame {
public:
    // The overrides below only log and never run the base, so any change in the stored records
    // comes from the handler and not from the view.
    std::vector<std::string> calls;
    std::vector<DWORD> lengths;
    std::vector<BYTE> lastData;

    // calls and lengths grow together, one entry per call, with length 0 for calls that carry no
    // record. lastData changes only when a record is passed, so it keeps the latest one through
    // later calls without data.
    void Note(const char* psz, const BYTE* p = nullptr, DWORD n = 0) {
        calls.push_back(psz);
        lengths.push_back(n);
        if (p != nullptr) lastData.assign(p, p + n);
    }
    void OnRoundStart(const BYTE* p, DWORD n) override { Note("OnRoundStart", p, n); }
    void OnRoundResult(const BYTE* p, DWORD n) override { Note("OnRoundResult", p, n); }
    void ClearSeatRows() override { Note("ClearSeatRows"); }
    void RefreshPlayerBoards() override { Note("RefreshPlayerBoards"); }
    void RefreshSeatBoards() override { Note("RefreshSeatBoards"); }
    void ClearRound() override { Note("ClearRound"); }
    void RebuildTable() override { Note("RebuildTable"); }
    void OnGangKind4Notify(const BYTE* p, DWORD n) override { Note("OnGangKind4Notify", p, n); }
    // The id becomes part of the logged name, so comparing the call list also checks the argument:
    // a fifth word of 31 must give "OnWelfareActivity 31".
    void OnWelfareActivity(int nId) override { Note(("OnWelfareActivity " + std::to_string(nId)).c_str()); }
    void OnWildTilePending(const BYTE* p, DWORD n) override { Note("OnWildTilePending", p, n); }
    void OnWildTileDecision(const BYTE* p, DWORD n) override { Note("OnWildTileDecision", p, n); }
    void OnHuOffer(const BYTE* p, DWORD n) override { Note("OnHuOffer", p, n); }
    void SetShareTexts(const BYTE* p, DWORD n) override { Note("SetShareTexts", p, n); }
    void OnChatLine(const BYTE* p, DWORD n) override { Note("OnChatLine", p, n); }
    void OnPlayerStartedNotify(int nChair) override {
        Note(("OnPlayerStartedNotify " + std::to_string(nChair)).c_str());
    }
    void OnDiscardNotify(const BYTE* p, DWORD n) override { Note("OnDiscardNotify", p, n); }
    void OnTableMessageNotify(const BYTE* p, DWORD n) override { Note("OnTableMessageNotify", p, n); }
};

// The notice by which the side panels get a chat line. Its first parameter is the address of the
// record, which is why OnMessage compares the number before reading through it.
constexpr DWORD kChatRecordNotice = 80000059;

// The side panels: the ranking bar's table-state step and the notices they get.
class CLoggingPanels : public CSubSystem {
public:
    // Points at the view's own call list, so one list shows the order between view and panels. It
    // must be set before the first notification, because the methods use it unchecked.
    std::vector<std::string>* pCalls = nullptr;
    std::vector<BYTE> lastNoticeBody;
    void OnMatchTableState() override { pCalls->push_back("panels OnMatchTableState"); }
    DWORD OnMessage(MsgRecord* pRecord) override {
        pCalls->push_back("panels notice " + std::to_string(pRecord->message));
        if (pRecord->message == kChatRecordNotice && pRecord->param1 != 0) {
            const BYTE* p = reinterpret_cast<const BYTE*>(pRecord->param1);
            // Copies the bytes during the call instead of keeping the address. 39 is the size of
            // the one chat record sent with panels attached: nine words (36 bytes) plus "hi" and
            // its zero. A test with a longer or shorter text has to change this number.
            lastNoticeBody.assign(p, p + 39);
        }
        return 1;
    }
};

// An application with a full table: chair i holds user 70001 + i, and the player's own seat is 2
// with user 70003. The relayed rows rely on this, since a message about chair 1 counts only when
// it comes from 70002.
class CTestGameApp : public CMyGameApp {
public:
    CTestGameApp() {
        m_nMySeat = 2;
        m_dwMyUserId = 70003;
        const DWORD users[4] = {70001, 70002, 70003, 70004};
        for (int i = 0; i < 4; ++i) {
            PlayerRecord* p = GetSeatRecord(i);
            p->SetWord<PlayerRecord::kOffUserId>(users[i]);
            p->SetInt<PlayerRecord::kOffSeat>(i);
        }
    }
    CMainGame* GetMainGame() override { return &view; }
    // Null unless a test attaches panels, so most tests also show that the handler works without
    // them.
    Scene* GetSubSystem() override { return pPanels; }
    // Opens the base's match flag to the tests. It decides whether a table state is also passed to
    // the side panels.
    void SetMatch(BOOL bMatch) { m_bMatch = bMatch; }
    CLoggingView view;
    CLoggingPanels* pPanels = nullptr;
};

// Everything one notification needs. The tests build a new one for each row, so calls, sent
// messages and stored records do not carry over. The folder is declared first and so is removed
// last, after the application is gone.
struct Fixture {
    mjtest::CTempProgramFolder folder;
    CTestGameApp app;
    nettest::CFakeLinkApp linkApp;
    mjtest::CScriptedGameClientOf<CMyGameConnect> link{&linkApp};

    // Hands the body to the handler as if it had arrived on the link, and returns the handler's
    // answer: 1 when the message was taken, 0 when it was refused. An empty body goes in as a null
    // pointer with size 0.
    int Push(DWORD dwCode, const std::vector<BYTE>& body) {
        return mjtest::MJ_PushNotify(app.Notify(), &link, dwCode, body.empty() ? nullptr : body.data(),
                                     static_cast<DWORD>(body.size()));
    }
    // Counts the messages with code 201162, the notice sent back for a refused record. Other
    // messages on the link are not counted.
    int FailureNotices() const {
        int n = 0;
        for (const auto& s : link.sent) n += s.dwCode == 201162 ? 1 : 0;
        return n;
    }
    // Returns a copy, so a state taken before a push can be compared with the one after it, even
    // though the application reuses its buffer.
    std::vector<BYTE> StoredState() {
        DWORD n = 0;
        const BYTE* p = app.Data().GetTableState(&n);
        return std::vector<BYTE>(p, p + n);
    }
    std::vector<BYTE> StoredResult() {
        DWORD n = 0;
        const BYTE* p = app.Data().GetRoundResult(&n);
        return std::vector<BYTE>(p, p + n);
    }
};

// Takes the record by value, so the good original can serve many rows and calls can be nested to
// change two words. The offset is in bytes and needs four bytes after it.
std::vector<BYTE> With(std::vector<BYTE> v, size_t nOffset, DWORD dw) {
    MJ_WriteU32(v.data() + nOffset, dw);
    return v;
}

// Drops one byte, giving the longest body that is still too short. The record must not be empty.
std::vector<BYTE> Short(std::vector<BYTE> v) {
    v.pop_back();
    return v;
}

std::vector<BYTE> Cat(std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Chair 1, tile 57, row place 4, then zeros to 32 bytes.
const std::vector<BYTE> kWildBody = Words({1, 57, 4, 5, 0, 0, 0, 0});

// Builds a relayed table message: five header words, then the data at byte 20. Word 1 is the
// sender, word 2 the kind and word 4 the data length. With kWildBody the length word is 32 and the
// whole body 52 bytes.
std::vector<BYTE> Relayed(DWORD dwSender, DWORD dwKind, const std::vector<BYTE>& data) {
    return Cat(Words({52, dwSender, dwKind, 0, static_cast<DWORD>(data.size())}), data);
}

}  // namespace

TEST(MyGameNotifyRouting, EachCodeReachesItsHandlerAndOthersTheGenericLayer) {
    mjtest::CTableRecordBuilder table;
    struct Row {
        DWORD dwCode;
        std::vector<BYTE> body;
        std::vector<std::string> calls;
    };
    // The wild-tile data names chair 1, where user 70002 sits, so the same message from 70004, who
    // sits at chair 3, is dropped. Kinds 19840342 and 19840343 are taken when they come directly,
    // but not when a player relays them.
    const std::vector<Row> rows = {
        {211040, table.SeatView(2), {"OnRoundStart"}},
        {211080, table.RoundResult(), {"OnRoundResult"}},
        {211160, table.TableState(2), {"ClearSeatRows", "RefreshSeatBoards", "ClearRound", "RebuildTable"}},
        {229470, Words({0, 0, 0, 1, 57, 0}), {"OnGangKind4Notify"}},
        {400002, Words({0, 0, 0, 0, 31}), {"OnWelfareActivity 31"}},
        {19840340, kWildBody, {"OnWildTilePending"}},
        {19840341, kWildBody, {"OnWildTileDecision"}},
        {19840342, Words({0, 1, 0, 0, 57, 3}), {"OnHuOffer"}},
        {19840343, std::vector<BYTE>(260, 0), {"SetShareTexts"}},
        {211200, Cat(Words({70001, 0, 1, 0, 0, 0, 0, 0, 0}), {'h', 'i', 0}), {"OnChatLine"}},
        // Relayed wild-tile messages from the chair's own player are unwrapped.
        {229500, Relayed(70002, 19840340, kWildBody), {"OnWildTilePending"}},
        {229500, Relayed(70002, 19840341, kWildBody), {"OnWildTileDecision"}},
        // From another player, or of the server's own kinds: dropped.
        {229500, Relayed(70004, 19840340, kWildBody), {}},
        {229500, Relayed(70004, 19840341, kWildBody), {}},
        {229500, Relayed(70002, 19840343, std::vector<BYTE>(260, 0)), {}},
        {229500, Relayed(70002, 19840342, Words({0, 1, 0, 0, 57, 3})), {}},
        // Everything else is the generic layer's.
        {229500, Relayed(70002, 19840329, {7, 8}), {"OnTableMessageNotify"}},
        {201160, Words({70002, 52, 9, 1}), {"OnPlayerStartedNotify 1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dwCode);
        Fixture f;
        // Dropped messages answer 1 too and send no failure notice: being ignored is not the same
        // as being refused for a bad record.
        EXPECT_EQ(f.Push(row.dwCode, row.body), 1);
        EXPECT_EQ(f.app.view.calls, row.calls);
        EXPECT_EQ(f.FailureNotices(), 0);
    }
}

TEST(MyGameNotifyRouting, TableStateAndChatLineReachTheViewThenTheSidePanels) {
    mjtest::CTableRecordBuilder table;
    const std::vector<BYTE> chat = Cat(Words({70001, 0, 8, 0, 0, 0, 0, 0, 0}), {'h', 'i', 0});
    struct Row {
        const char* pszName;
        BOOL bMatch;
        DWORD dwCode;
        std::vector<BYTE> body;
        std::vector<std::string> calls;
    };
    // In a match the panels take their step after the seat rows are cleared and before the boards
    // are refreshed. The room row has panels attached as well, so the missing step comes from the
    // match flag alone.
    const std::vector<Row> rows = {
        {"table state in a match",
         TRUE,
         211160,
         table.TableState(2),
         {"ClearSeatRows", "panels OnMatchTableState", "RefreshSeatBoards", "ClearRound", "RebuildTable"}},
        {"table state in a room",
         FALSE,
         211160,
         table.TableState(2),
         {"ClearSeatRows", "RefreshSeatBoards", "ClearRound", "RebuildTable"}},
        {"chat line", FALSE, 211200, chat, {"OnChatLine", "panels notice 80000059"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        Fixture f;
        CLoggingPanels panels;
        panels.pCalls = &f.app.view.calls;
        f.app.pPanels = &panels;
        f.app.SetMatch(row.bMatch);
        ASSERT_EQ(f.Push(row.dwCode, row.body), 1);
        EXPECT_EQ(f.app.view.calls, row.calls);
        // The panels must get the chat record whole, header included. For a table state, the
        // stored copy must equal the body byte for byte.
        if (row.dwCode == 211200) {
            EXPECT_EQ(panels.lastNoticeBody, chat);
        } else {
            EXPECT_EQ(f.StoredState(), row.body);
        }
    }
}

TEST(MyGameNotifyRouting, UnwrappedDataIsTheRelayedDataOnly) {
    Fixture f;
    ASSERT_EQ(f.Push(229500, Relayed(70002, 19840340, kWildBody)), 1);
    // The view gets the 32 data bytes without the 20-byte header, so it can treat a relayed
    // message just like a direct one.
    EXPECT_EQ(f.app.view.lastData, kWildBody);
}

// A kind-4 gang whose gang tile (word 5) is no real tile is refused before
// the view, with the failure notice, like every other refused record.
TEST(MyGameNotifyRouting, AKind4GangIsRefusedUnlessItsTileIsReal) {
    // Tile ids run from 0 to 135, so 135 is the last one accepted and 136 the first refused. The
    // tile is the last of six words, at byte 20.
    const struct {
        const char* pszName;
        DWORD dwTile;
        bool bAccepted;
    } rows[] = {
        {"a real tile", 57, true}, {"the last tile id", 135, true},     {"one past the tile ids", 136, false},
        {"tile 144", 144, false},  {"a hidden tile (200)", 200, false}, {"no tile (-1)", 0xFFFFFFFF, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pszName);
        Fixture f;
        EXPECT_EQ(f.Push(229470, Words({0, 0, 0, 1, 0, row.dwTile})), row.bAccepted ? 1 : 0);
        EXPECT_EQ(f.FailureNotices(), row.bAccepted ? 0 : 1);
        EXPECT_EQ(f.app.view.calls,
                  row.bAccepted ? std::vector<std::string>{"OnGangKind4Notify"} : std::vector<std::string>{});
    }
}

TEST(MyGameNotifyRecords, RoundStartStoresTheViewClearsMarksAndRunsTheRound) {
    mjtest::CTableRecordBuilder table;
    Fixture f;
    // Marks seat 1 through its own notification, so that the round start has a mark to clear.
    ASSERT_EQ(f.Push(201160, Words({70002, 52, 9, 1})), 1);
    EXPECT_TRUE(f.app.Data().IsSeatMarked(1));
    const std::vector<BYTE> view = table.SeatView(2);
    std::vector<BYTE> longer = view;
    // The 52 extra bytes must be neither stored nor passed on: the view is told 948, not 1000.
    longer.resize(1000, 0xAB);  // read up to the record's size
    ASSERT_EQ(f.Push(211040, longer), 1);
    EXPECT_FALSE(f.app.Data().IsSeatMarked(1));
    EXPECT_TRUE(f.app.IsRoundRunning());
    EXPECT_EQ(std::memcmp(f.StoredState().data(), view.data(), view.size()), 0);
    EXPECT_EQ(f.app.view.lengths.back(), 948u);

    ASSERT_EQ(f.Push(211080, table.RoundResult()), 1);
    // The result ends the round that the seat view started. Its record is kept in full, and the
    // status word left by the seat view goes back to zero.
    EXPECT_FALSE(f.app.IsRoundRunning());
    EXPECT_EQ(f.StoredResult(), table.RoundResult());
    EXPECT_EQ(f.app.Data().GetStatusWord(), 0u);
}

TEST(MyGameNotifyRecords, ARecordThatDoesNotHoldIsDroppedReportedOnceAndTheCopiesStay) {
    mjtest::CTableRecordBuilder table;
    const std::vector<BYTE> view = table.SeatView(2);
    const std::vector<BYTE> state = table.TableState(2);
    const std::vector<BYTE> result = table.RoundResult();
    // Each body is a good record with a single fault, so the refusal can be traced to the field
    // that the row names.
    struct Row {
        const char* pszName;
        DWORD dwCode;
        std::vector<BYTE> body;
    };
    // Ranges held by these rows: hand counts up to 32, flower and river counts up to 36, meld
    // counts up to 6, tiles up to 135, winner and discarder chairs up to 3. The tile rows first
    // set a count of 1, so the bad tile lies among the counted ones. Most bodies may not be
    // shorter than their record, but wild-tile data may not be longer either: 33 bytes are
    // refused. The relayed row claims 64 data bytes where 32 follow.
    const std::vector<Row> rows = {
        {"seat view one byte short", 211040, Short(view)},
        {"round result one byte short", 211080, Short(result)},
        {"table state one byte short", 211160, Short(state)},
        {"far-end count 137", 211040, With(view, 148, 137)},
        {"wall head 136", 211040, With(view, 152, 136)},
        {"wall start -1", 211160, With(state, 128, 0xFFFFFFFF)},
        {"hand count 33", 211040, With(view, 196, 33)},
        {"flower count 37", 211040, With(view, 916, 37)},
        {"meld count 7", 211160, With(state, 948 + 4 * 168, 7)},
        {"meld tile 136", 211160, With(With(state, 948 + 4 * 168, 1), 948, 136)},
        {"river count 37", 211160, With(state, 4388 + 576, 37)},
        {"river tile 136", 211160, With(With(state, 4388 + 576, 1), 4388, 136)},
        {"state flower count 37", 211160, With(state, 5556, 37)},
        {"result hand count 33", 211080, With(result, 688, 33)},
        {"result winner chair 4", 211080, With(result, 4 * 134, 4)},
        {"result discarder chair 4", 211080, With(result, 4 * 133, 4)},
        {"result discarder chair -2", 211080, With(result, 4 * 133, 0xFFFFFFFE)},
        {"abort short", 211000, std::vector<BYTE>(27, 0)},
        {"gang kind 4 short", 229470, std::vector<BYTE>(23, 0)},
        {"welfare short", 400002, std::vector<BYTE>(19, 0)},
        {"wild data 33 bytes", 19840340, Cat(kWildBody, {0})},
        {"wild tile 136", 19840341, With(kWildBody, 4, 136)},
        {"relayed wild with a length word past the body", 229500,
         With(Relayed(70002, 19840340, kWildBody), 16, 64)},
        {"hu offer flag 2", 19840342, Words({0, 2, 0, 0, 57, 3})},
        {"hu offer short", 19840342, std::vector<BYTE>(23, 0)},
        {"share texts short", 19840343, std::vector<BYTE>(259, 0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        Fixture f;
        // A good state and a good result go in first, so the copies compared below hold real
        // records and not the zeros of a new application.
        ASSERT_EQ(f.Push(211160, state), 1);
        ASSERT_EQ(f.Push(211080, result), 1);
        // The two good pushes have logged their own calls, which would hide whether the bad record
        // reached the view.
        f.app.view.calls.clear();
        const std::vector<BYTE> stateBefore = f.StoredState();
        const std::vector<BYTE> resultBefore = f.StoredResult();
        EXPECT_EQ(f.Push(row.dwCode, row.body), 0);
        // Exactly one notice: the good pushes send none, and the refusal must not be reported
        // twice.
        EXPECT_EQ(f.FailureNotices(), 1);
        EXPECT_TRUE(f.app.view.calls.empty());
        EXPECT_EQ(f.StoredState(), stateBefore);
        EXPECT_EQ(f.StoredResult(), resultBefore);
    }
}

TEST(MyGameNotifyAbort, TextsByForcedFlagAndName) {
    struct Row {
        const char* pszName;
        int nChair;
        DWORD dwForced;
        int nScore;
        int nSilver;
        std::string expected;
    };
    // The amounts arrive negative and are shown without the sign, silver first: -300 and -2 become
    // 300 and 2. They appear only when the exit was forced. A chair without a player and a chair
    // out of range both give the text without a name.
    const std::vector<Row> rows = {
        {"forced", 1, 1, -2, -300, "乙＜b 已经强行退出，游戏结束。(扣除300两,2分)"},
        {"left, changes ignored", 1, 0, -2, -300, "乙＜b 已经离开，游戏结束。"},
        {"no name at the chair", 3, 1, -2, -300, "已经强行退出，游戏结束。(扣除300两,2分)"},
        {"chair out of range", 9, 0, 0, 0, "已经离开，游戏结束。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        Fixture f;
        // The "<" in the name must come out as its full-width form in the text.
        f.app.GetSeatRecord(1)->SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>("乙<b");
        // User id 0 makes chair 3 count as empty.
        f.app.GetSeatRecord(3)->SetWord<PlayerRecord::kOffUserId>(0);
        // Seven words: the chair is word 1, the forced flag word 2, the score word 5 and the
        // silver word 6.
        const std::vector<BYTE> body =
            Words({0, static_cast<DWORD>(row.nChair), row.dwForced, 0, 0, static_cast<DWORD>(row.nScore),
                   static_cast<DWORD>(row.nSilver)});
        // The text is asked for directly and not through Push, so the test compares the returned
        // string alone.
        const CString text = f.app.Notify().AbortText(body.data(), static_cast<DWORD>(body.size()));
        EXPECT_EQ(std::string(text.GetString()), row.expected);
    }
}
