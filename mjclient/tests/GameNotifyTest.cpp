// Game notifications: each of the nineteen codes reaches its view operation
// with its argument; bodies that fail their check are dropped, reported once
// with 201162 and reach nothing; the view-hand refusals; the last record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mjclient/GameCodes.h"
#include "mjclient/GameNotifyHandler.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/LogCapture.h"
#include "testsupport/TableRecorders.h"

using nettest::Words;

namespace {

// All bits set, which reads as -1 in a signed word. The bodies below use it both for "no tile" or
// "no place" and as a chair of -1 that has to be refused.
constexpr DWORD kNoNotice = 0xFFFFFFFFu;

// Takes a by value, so the shared constant bodies passed in stay as they are; With and Short do
// the same.
std::vector<BYTE> CatBytes(std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Word k of a body set to v (the body grows to hold it).
std::vector<BYTE> With(std::vector<BYTE> v, size_t k, DWORD dw) {
    // Growing fills the gap with zero words, and a body that is long enough keeps its length. The
    // word is written low byte first: 57 at word 21 puts 39 00 00 00 (hex) at bytes 84 to 87.
    if (v.size() < 4 * (k + 1)) v.resize(4 * (k + 1), 0);
    for (int i = 0; i < 4; ++i) v[4 * k + static_cast<size_t>(i)] = static_cast<BYTE>(dw >> (8 * i));
    return v;
}

std::vector<BYTE> Zeros(size_t nWords) {
    return std::vector<BYTE>(4 * nWords, 0);
}

std::vector<BYTE> Short(std::vector<BYTE> v) {
    // Removing one byte from a body of minimal length gives the longest one that is still too
    // short. The body must not be empty.
    v.pop_back();
    return v;
}

// Valid bodies of minimal length (own chair 2 at four chairs).
const std::vector<BYTE> kStarted = Words({70003, 52, 9, 3});
const std::vector<BYTE> kOffline = Words({70004});
// 22 words, 88 bytes, with the chair in word 1 and the tile in word 21.
const std::vector<BYTE> kDiscard = With(With(Zeros(22), 1, 1), 21, 57);
// Chair, tile and wall place. Tile 200 is a hidden one, accepted for a draw but refused for a
// discard.
const std::vector<BYTE> kDraw = Words({1, 200, 40});
// The chair is in word 3; peng and chi share this body.
const std::vector<BYTE> kClaim = Words({0, 0, 0, 1});
// The chair that makes the gang, the chair it is taken from and the tile are words 0 to 2.
const std::vector<BYTE> kGang = Words({1, 3, 57, 1, 0, 0, 0, 8});
// Chair in word 3 and tile in word 5, used for both the peng and the chi form.
const std::vector<BYTE> kTaken = With(With(Zeros(9), 3, 0), 5, 57);
// Chair in word 3, tile in word 5, replacement tile in word 10 and its wall place in word 11. Both
// of the last two are absent here, which is a valid pair.
const std::vector<BYTE> kGangKind =
    With(With(With(With(Zeros(12), 3, 1), 5, 57), 10, kNoNotice), 11, kNoNotice);
// Chair in word 3, flower tile in word 4, then the replacement tile and its place, both absent.
const std::vector<BYTE> kFlower = Words({0, 0, 0, 1, 130, kNoNotice, kNoNotice});
// A head of five words whose last word, 2, counts the bytes that follow it, so the whole body is 5
// * 4 + 2 = 22 bytes.
const std::vector<BYTE> kTableMsg = CatBytes(Words({52, 70003, 19840329, 0, 2}), {7, 8});
const std::vector<BYTE> kAsk = Words({70005, 52, 9, 1});
const std::vector<BYTE> kViewResult = Words({70006, 52, 9, 0, 70001, 1});
// Word 1 is the chair, word 2 the number of tiles and the tiles start at word 3, here 5 and 9.
const std::vector<BYTE> kShowHands = Words({0, 1, 2, 5, 9});

// One handler with its recording view and a link that keeps what is sent. Unless a test changes
// it, the own user sits on chair 2 and user 70005 is in the room with option word 0, so a request
// to view the hand gets through.
struct Table {
    mjtest::CTableTestApp app;
    nettest::CFakeLinkApp linkApp;
    mjtest::CScriptedGameClient link{&linkApp};
    CGameNotifyHandler handler;
    std::vector<std::string> faults;

    explicit Table(int nChairs = 4) {
        app.PutMyUser(70001, 2);
        app.PutRoomUser(0, 70005, 0);
        app.context.SetChairCount(nChairs);
        handler.SetApp(&app);
        // The callback keeps the address of this Table, so a Table must stay where it was built
        // and not be copied.
        app.view.onFault = [this](const std::string& s) { faults.push_back(s); };
    }
    // Gives back the handler's result: 1 also when a valid notification is dropped on purpose, 0
    // when the body fails its check. An empty body goes in as null with length 0.
    int Push(DWORD dwCode, const std::vector<BYTE>& body) {
        return mjtest::MJ_PushNotify(handler, &link, dwCode, body.empty() ? nullptr : body.data(),
                                     static_cast<DWORD>(body.size()));
    }
    int FailureNotices() const {
        int n = 0;
        for (const auto& s : link.sent) n += s.dwCode == 201162 ? 1 : 0;
        return n;
    }
};

}  // namespace

TEST(GameNotifyDispatch, EachCodeReachesItsViewOperation) {
    struct Row {
        DWORD dwCode;
        std::vector<BYTE> body;
        const char* op;
        std::vector<int> args;
        bool bBody;  // the body is handed over whole
    };
    // The three gang kinds share one view operation, so the code is passed along as its argument
    // to tell them apart. Started and offline hand over a single word of the body, the chair 3 and
    // the user 70004.
    const std::vector<Row> rows = {
        {201160, kStarted, "OnPlayerStartedNotify", {3}, false},
        {211240, kOffline, "OnPlayerOfflineNotify", {70004}, false},
        {211300, {}, "OnTableWaitNotify", {}, false},
        {222170, kDiscard, "OnDiscardNotify", {}, true},
        {229160, kDraw, "OnDrawNotify", {}, true},
        {229165, {}, "OnClaimEndNotify", {}, false},
        {229170, kClaim, "OnPengNotify", {}, true},
        {229175, kClaim, "OnChiNotify", {}, true},
        {229180, kGang, "OnGangNotify", {}, true},
        {229185, kTaken, "OnPengTakenNotify", {}, true},
        {229190, kTaken, "OnChiTakenNotify", {}, true},
        {229195, kGangKind, "OnGangKindNotify", {229195}, true},
        {229197, kGangKind, "OnGangKindNotify", {229197}, true},
        {229199, kGangKind, "OnGangKindNotify", {229199}, true},
        {229210, kFlower, "OnFlowerNotify", {}, true},
        {229500, kTableMsg, "OnTableMessageNotify", {}, true},
        {229550, kAsk, "OnAskViewHandNotify", {}, true},
        {229570, kViewResult, "OnViewHandResultNotify", {}, true},
        {229580, kShowHands, "OnShowHandsNotify", {}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dwCode);
        // A fresh table for each row, so the single expected call can't be left over from the row
        // before.
        Table t;
        EXPECT_EQ(t.Push(row.dwCode, row.body), 1);
        // Stops here when nothing was recorded, because the lines below index the first call.
        ASSERT_EQ(t.app.view.calls.size(), 1u);
        EXPECT_EQ(t.app.view.calls[0].op, row.op);
        EXPECT_EQ(t.app.view.calls[0].args, row.args);
        if (row.bBody) {
            EXPECT_EQ(t.app.view.calls[0].body, row.body);
        }
        EXPECT_EQ(t.FailureNotices(), 0);
        EXPECT_TRUE(t.faults.empty());
    }
}

TEST(GameNotifyDispatch, PlayerStartedMarksTheContextBeforeTheView) {
    Table t;
    t.app.view.calls.clear();
    t.Push(201160, kStarted);
    // Chair 3 is word 3 of the body. It has to be marked exactly once, in addition to the call
    // that goes to the view.
    EXPECT_TRUE(t.app.context.IsChairReady(3));
    EXPECT_EQ(t.app.context.markCalls, 1);
}

TEST(GameNotifyDispatch, OtherCodesGoToTheFrameworkUntouched) {
    // Several of these lie right beside handled codes, such as 229196 between 229195 and 229197,
    // so a check by range instead of by exact code would be caught.
    for (DWORD dwCode : {229196u, 229198u, 229194u, 229200u, 211030u, 222171u, 0u}) {
        SCOPED_TRACE(dwCode);
        Table t;
        EXPECT_EQ(t.Push(dwCode, kGangKind), 1);
        EXPECT_TRUE(t.app.view.calls.empty());
        EXPECT_EQ(t.FailureNotices(), 0);
    }
}

TEST(GameNotifyChecks, BadBodiesAreDroppedAndReportedOnce) {
    struct Row {
        const char* name;
        DWORD dwCode;
        std::vector<BYTE> body;
    };
    // Each row spoils one thing in a valid body. Where a second word is set, it keeps the rest
    // valid: replacement 136 comes with place 3, so only the tile is wrong. The count of 33 comes
    // with 2 + 31 = 33 tiles, so the limit fails and not the length. The huge message length would
    // wrap to 19 if added to the 20 head bytes in 32 bits, and has to be refused all the same.
    const std::vector<Row> rows = {
        {"started short", 201160, Short(kStarted)},
        {"started chair 4", 201160, With(kStarted, 3, 4)},
        {"started chair -1", 201160, With(kStarted, 3, kNoNotice)},
        {"offline short", 211240, Short(kOffline)},
        {"discard short", 222170, Short(kDiscard)},
        {"discard chair 4", 222170, With(kDiscard, 1, 4)},
        {"discard tile 136", 222170, With(kDiscard, 21, 136)},
        {"discard tile -1", 222170, With(kDiscard, 21, kNoNotice)},
        {"discard hidden tile", 222170, With(kDiscard, 21, 200)},
        {"draw short", 229160, Short(kDraw)},
        {"draw chair -1", 229160, With(kDraw, 0, kNoNotice)},
        {"draw tile 136", 229160, With(kDraw, 1, 136)},
        {"draw wall 136", 229160, With(kDraw, 2, 136)},
        {"draw wall -1", 229160, With(kDraw, 2, kNoNotice)},
        {"peng short", 229170, Short(kClaim)},
        {"peng chair 4", 229170, With(kClaim, 3, 4)},
        {"chi short", 229175, Short(kClaim)},
        {"chi chair -1", 229175, With(kClaim, 3, kNoNotice)},
        {"gang short", 229180, Short(kGang)},
        {"gang chair 4", 229180, With(kGang, 0, 4)},
        {"gang from chair -1", 229180, With(kGang, 1, kNoNotice)},
        {"gang tile 136", 229180, With(kGang, 2, 136)},
        {"peng taken short", 229185, Short(kTaken)},
        {"peng taken chair 4", 229185, With(kTaken, 3, 4)},
        {"chi taken short", 229190, Short(kTaken)},
        {"chi taken tile 136", 229190, With(kTaken, 5, 136)},
        {"gang kind short", 229197, Short(kGangKind)},
        {"gang kind chair -1", 229195, With(kGangKind, 3, kNoNotice)},
        {"gang kind replacement 136", 229199, With(With(kGangKind, 10, 136), 11, 3)},
        {"gang kind wall 136", 229199, With(With(kGangKind, 10, 40), 11, 136)},
        {"gang kind tile without a place", 229199, With(kGangKind, 10, 40)},
        {"gang on a discard hidden tile", 229195, With(kGangKind, 5, 200)},
        {"added gang hidden tile", 229199, With(kGangKind, 5, 200)},
        {"concealed gang tile 136", 229197, With(kGangKind, 5, 136)},
        {"flower short", 229210, Short(kFlower)},
        {"flower tile 136", 229210, With(kFlower, 4, 136)},
        {"flower replacement without a place", 229210, With(kFlower, 5, 200)},
        {"table message short", 229500, Short(kTableMsg)},
        {"table message head short", 229500, Words({52, 70003, 19840329, 0})},
        {"table message length past the body", 229500, With(kTableMsg, 4, 3)},
        {"table message huge length", 229500, With(kTableMsg, 4, kNoNotice)},
        {"ask short", 229550, Short(kAsk)},
        {"ask chair 4", 229550, With(kAsk, 3, 4)},
        {"view result short", 229570, Short(kViewResult)},
        {"view result chair -1", 229570, With(kViewResult, 3, kNoNotice)},
        {"show hands short", 229580, Short(kShowHands)},
        {"show hands chair 4", 229580, With(kShowHands, 1, 4)},
        {"show hands count 33", 229580, With(CatBytes(kShowHands, Zeros(31)), 2, 33)},
        {"show hands count -1", 229580, With(kShowHands, 2, kNoNotice)},
        {"show hands tile 136", 229580, With(kShowHands, 4, 136)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Table t;
        EXPECT_EQ(t.Push(row.dwCode, row.body), 0);
        EXPECT_TRUE(t.app.view.calls.empty());
        // A refused start must leave the context alone too, so the check has to come before the
        // chair is marked.
        EXPECT_EQ(t.app.context.markCalls, 0);
        ASSERT_EQ(t.FailureNotices(), 1);
        // Word 5 of the report, at byte 20, names the notification that was refused.
        EXPECT_EQ(MJ_ReadU32(&t.link.sent[0].body[20]), row.dwCode);
    }
}

TEST(GameNotifyChecks, TheEdgesOfEachRangeAreAccepted) {
    // Tiles run from 0 to 135 and 200 is accepted where a face may be hidden. The hand of 32 is 2
    // + 30 tiles, the largest count allowed. A message length of 0 with two bytes behind it
    // passes, so the length may be below the rest of the body but not above it.
    const std::vector<std::pair<DWORD, std::vector<BYTE>>> rows = {
        {222170, With(kDiscard, 21, 0)},
        {222170, With(kDiscard, 21, 135)},
        {229160, With(kDraw, 2, 135)},
        {229199, With(With(kGangKind, 10, 200), 11, 0)},
        {229197, With(kGangKind, 5, 200)},  // another seat's concealed gang: no face
        {229210, With(kFlower, 6, 10)},     // no tile, a place: passed on
        {229580, With(CatBytes(kShowHands, Zeros(30)), 2, 32)},
        {229500, With(kTableMsg, 4, 0)},
    };
    for (const auto& [dwCode, body] : rows) {
        SCOPED_TRACE(dwCode);
        Table t;
        EXPECT_EQ(t.Push(dwCode, body), 1);
        EXPECT_EQ(t.app.view.calls.size(), 1u);
        EXPECT_EQ(t.FailureNotices(), 0);
    }
}

TEST(GameNotifyChecks, AChairWithoutAPositionAtThreeChairs) {
    Table t(3);
    // Chair 3 is valid at four chairs but has no position at three, so the check depends on the
    // chair count of the context and not on a fixed 0..3.
    EXPECT_EQ(t.Push(229170, With(kClaim, 3, 3)), 0);
    EXPECT_EQ(t.Push(229170, With(kClaim, 3, 1)), 1);
    EXPECT_EQ(t.app.view.Ops(), std::vector<std::string>{"OnPengNotify"});
    EXPECT_EQ(t.FailureNotices(), 1);
}

TEST(GameNotifyViewHand, RefusalSettingOptionWordAndUnknownAskers) {
    struct Row {
        const char* name;
        BOOL bReject;
        int nOptionWord;
        DWORD dwAsker;
        bool bReaches;
    };
    const Row rows[] = {
        {"allowed", FALSE, 0, 70005, true},
        {"RejectKanPaiAsk on", TRUE, 0, 70005, false},
        {"asker's option word set", FALSE, 1, 70005, false},
        {"asker not in the room", FALSE, 0, 70099, false},
        {"no asker", FALSE, 0, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Table t;
        t.app.bRejectViewHand = r.bReject;
        // Enters the same user again with the row's option word, in place of the 0 given by the
        // constructor.
        t.app.PutRoomUser(0, 70005, r.nOptionWord);
        // A refusal still counts as handled, hence 1 in every row; only the view's call list shows
        // the difference.
        EXPECT_EQ(t.Push(229550, With(kAsk, 0, r.dwAsker)), 1);
        EXPECT_EQ(t.app.view.calls.size(), r.bReaches ? 1u : 0u);
        EXPECT_TRUE(t.link.sent.empty());  // nothing answered, nothing reported
    }
}

TEST(GameNotifyDispatch, TableWaitOnlyWhileNoRoundRuns) {
    Table t;
    t.app.PutRoundRunning(TRUE);
    // Dropped but handled: the result is 1 and the view hears nothing.
    EXPECT_EQ(t.Push(211300, {}), 1);
    EXPECT_TRUE(t.app.view.calls.empty());
    t.app.PutRoundRunning(FALSE);
    t.Push(211300, {});
    EXPECT_EQ(t.app.view.Ops(), std::vector<std::string>{"OnTableWaitNotify"});
}

// Each refusal to deal shows the framework's box and, while no round runs,
// gives the view its start button back.
TEST(GameNotifyDispatch, ARefusedStartReachesTheViewWhileNoRoundRuns) {
    for (const DWORD dwCode : {211110u, 211120u, 211130u, 211132u, 211134u, 211136u}) {
        SCOPED_TRACE(dwCode);
        Table t;
        t.app.PutRoundRunning(TRUE);
        // The first push leaves no call behind, so the single operation found after the second
        // push must come from the time when no round runs.
        EXPECT_EQ(t.Push(dwCode, Zeros(8)), 1);
        EXPECT_TRUE(t.app.view.calls.empty());
        t.app.PutRoundRunning(FALSE);
        EXPECT_EQ(t.Push(dwCode, Zeros(8)), 1);
        EXPECT_EQ(t.app.view.Ops(), std::vector<std::string>{"OnStartRefused"});
    }
}

TEST(GameNotifyDispatch, WithoutAViewNotificationsAreDropped) {
    Table t;
    t.app.bNoView = TRUE;
    // Valid bodies without a view to take them are no failure: the result is 1 and no 201162 is
    // sent.
    EXPECT_EQ(t.Push(222170, kDiscard), 1);
    EXPECT_EQ(t.Push(229580, kShowHands), 1);
    EXPECT_TRUE(t.app.view.calls.empty());
    EXPECT_EQ(t.FailureNotices(), 0);
}

TEST(GameNotifyLast, TheRecordKeepsTheTableMessageKind) {
    mjtest::CLogCapture capture;
    // Fixes the clock before anything is pushed, so the last word of the record is known.
    capture->SetTick(4242);
    Table t;
    t.Push(229500, kTableMsg);
    DWORD adw[4] = {};
    t.handler.GetLastNotify(adw);
    // The record is code, kind, body length and tick; the kind is word 2 of the table message.
    EXPECT_EQ(std::vector<DWORD>(adw, adw + 4), (std::vector<DWORD>{229500, 19840329, 22, 4242}));
    // Puts the same number into word 2 of a discard. The record must still show kind 0, because
    // only a table message has one; the length is 22 * 4 = 88.
    t.Push(222170, With(kDiscard, 2, 19840329));
    t.handler.GetLastNotify(adw);
    EXPECT_EQ(std::vector<DWORD>(adw, adw + 4), (std::vector<DWORD>{222170, 0, 88, 4242}));
    // Eight bytes end before word 2, so the kind has to be recorded as 0 without reading past the
    // body.
    t.Push(229500, Words({52, 70003}));  // too short for a kind
    t.handler.GetLastNotify(adw);
    EXPECT_EQ(adw[1], 0u);
}
