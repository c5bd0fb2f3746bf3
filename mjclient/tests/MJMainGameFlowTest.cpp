// The view's notice dispatcher, start flow and clock tick, the request
// builders and the play and table notifications, on the headless table host
// with the server-link fake. Own chair 2 sits at position 3; chair 3 at
// position 0 (the own seat plays after it), chair 0 at 1, chair 1 at 2.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/controls/Button.h"
#include "engine/core/InputState.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/ServerNotifyHandler.h"
#include "framework/panels/AdvertBar.h"
#include "mjclient/GameCodes.h"
#include "mjclient/tests/RowsTestSupport.h"
#include "net/ByteBuffer.h"
#include "platform/base/MessageBox.h"
#include "platform/win/Window.h"
#include "testsupport/FlashRecorder.h"
#include "testsupport/FrameworkRecorders.h"
#include "testsupport/GameLinkFake.h"

namespace {

using rowstest::Table;

// Notification bodies name a seat by chair, while boards, hand rows, thrown tiles and turn frames
// go by position, so the tests below convert between the two or rely on the mapping above.
constexpr int kOwnChair = 2;

// A body of 32-bit words, zero unless set.
struct Body {
    // The size is given in 32-bit words, so Body(22) makes 88 zero bytes. A word a test does not
    // set reaches the handler as 0, which is also a real chair and a real tile number.
    explicit Body(size_t nWords) : bytes(4 * nWords, 0) {}
    // k counts words, not bytes, and must be below the size given to the constructor. A negative v
    // is stored as its two's complement, so -1 goes out as four 0xFF bytes. Returning the object
    // lets a whole body be built in one expression.
    Body& Set(size_t k, int v) {
        MJ_WriteU32(bytes.data() + 4 * k, static_cast<DWORD>(v));
        return *this;
    }
    // The pointer leads into the vector, so the Body must stay alive for the length of the handler
    // call. The tests keep it in a named local for that.
    const BYTE* data() const { return bytes.data(); }
    DWORD size() const { return static_cast<DWORD>(bytes.size()); }
    std::vector<BYTE> bytes;
};

// Reads word k from byte 4 * k and makes it signed, so a stored -1 compares equal to -1. The body
// must hold at least 4 * k + 4 bytes; tests that read high words assert the size beforehand.
int Word(const std::vector<BYTE>& b, size_t k) {
    return static_cast<int>(MJ_ReadU32(b.data() + 4 * k));
}

// Records the relayed notifications a waited table message hands back.
class CNotifyRecorder : public CServerNotifyHandler {
public:
    int DispatchNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) override {
        // Code and body are pushed together, so codes[i] and bodies[i] belong to the same
        // notification. The bytes are copied because the test compares them after the delivering
        // call has returned.
        codes.push_back(dwCode);
        bodies.emplace_back(pBody, pBody + nLength);
        return 1;
    }
    std::vector<DWORD> codes;
    std::vector<std::vector<BYTE>> bodies;
};

// The table with a scripted link, a chat recorder and four seated players.
struct Flow : Table {
    Flow() {
        // The app receives a raw pointer to the link while Flow owns it, and the same holds for
        // the notify member. Each test makes its own Flow, so scripts, sent requests and chat
        // lines never carry over from one case to the next.
        link = std::make_unique<mjtest::CScriptedGameClient>(&host.app);
        host.app.pLink = link.get();
        host.app.pNotify = &notify;
        // Flow keeps this pointer to read chatLines and does not delete the recorder itself.
        sub = new mjtest::CRecordingSubSystem();
        host.frame->SetSubSystem(sub);
        host.app.PutSeat(0, 5000, "甲");
        host.app.PutSeat(1, 5001, "乙");
        // User 1001 is this client. The request tests expect that number in the sender words, and
        // the offline test uses it to mean the player itself.
        host.app.PutSeat(2, 1001, "自己");
        host.app.PutSeat(3, 5003, "丁");
        // The two lengths differ so that a clock value tells which path set it: a draw or a taken
        // peng leaves 20, a discard that can be claimed leaves 12.
        Put(18, 20);  // turn seconds
        Put(39, 12);  // claim seconds
        // The claim bar as a hand leaves it between discards.
        view->EnableAllActionButtons(FALSE);
    }
    // The requests sent with the code.
    std::vector<nettest::SentRequest> Sent(DWORD dwCode) const {
        std::vector<nettest::SentRequest> v;
        for (const auto& s : link->sent)
            if (s.dwCode == dwCode) v.push_back(s);
        return v;
    }
    // The kind of a table message stands in word 2 of its body, so messages sharing the one
    // request code are told apart there.
    int TableMessages(DWORD dwKind) const {
        int n = 0;
        for (const auto& s : Sent(GR_TABLE_MESSAGE)) n += Word(s.body, 2) == static_cast<int>(dwKind) ? 1 : 0;
        return n;
    }

    std::unique_ptr<mjtest::CScriptedGameClient> link;
    CNotifyRecorder notify;
    mjtest::CRecordingSubSystem* sub = nullptr;
};

// ---------------------------------------------------------------- requests

TEST(TableRequests, DiscardSendsTheRecordWithOneTile) {
    Flow f;
    // The answer is queued before the request, because the call uses it up and hands its code back
    // as the result.
    f.link->script.push_back(nettest::Answer(RC_GAME_OK));
    EXPECT_EQ(f.view->RequestDiscard(77), RC_GAME_OK);
    const auto sent = f.Sent(GR_DISCARD);
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<BYTE>& b = sent[0].body;
    // 108 bytes are 27 words, so word 26, the tile, is the last one. The size is asserted so that
    // the reads below stay inside the body.
    ASSERT_EQ(b.size(), 108u);
    EXPECT_EQ(Word(b, 0), 1001);
    EXPECT_EQ(Word(b, 3), kOwnChair);
    EXPECT_EQ(Word(b, 6), kOwnChair);
    EXPECT_EQ(Word(b, 7), 1001);
    EXPECT_EQ(Word(b, 20), 1);
    EXPECT_EQ(Word(b, 25), 1);
    EXPECT_EQ(Word(b, 26), 77);
}

// The hu request is built from claim offer row 4: word 0 is the chair, word 1 the tile and word 39
// the gang kind. Kind 0, a plain discard, gives source 1; kinds 1 and 2 give source 4, and the
// kind itself is repeated in word 7 of the request.
TEST(TableRequests, HuTellsAGangTileFromADiscard) {
    struct Case {
        int nGangKind;
        int nSource;
        int nKindWord;
    };
    for (const Case c : {Case{0, 1, 0}, Case{1, 4, 1}, Case{2, 4, 2}}) {
        Flow f;
        // This points into the view's own table, so the writes below set up the offer that
        // RequestHu reads.
        int* r = f.view->m_aClaimOffers[4];
        r[0] = 3;
        r[1] = 55;
        r[39] = c.nGangKind;
        f.link->script.push_back(nettest::Answer(RC_GAME_OK));
        EXPECT_EQ(f.view->RequestHu(), RC_GAME_OK);
        const auto sent = f.Sent(GR_HU);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(Word(sent[0].body, 4), 3);
        EXPECT_EQ(Word(sent[0].body, 5), 55);
        EXPECT_EQ(Word(sent[0].body, 6), c.nSource) << c.nGangKind;
        EXPECT_EQ(Word(sent[0].body, 7), c.nKindWord) << c.nGangKind;
    }
}

TEST(TableRequests, ClaimBodiesComeFromTheOffers) {
    Flow f;
    int* peng = f.view->m_aClaimOffers[1];
    // Word 0 is the discarder's chair, word 1 the tile, words 3 and 4 the two own tiles that
    // complete the set. Tiles of one face lie nine apart in these tests, so 0, 9 and 18 form a
    // peng.
    peng[0] = 3, peng[1] = 0, peng[3] = 9, peng[4] = 18;
    // The caller supplies the room for the body copy: 64 bytes, or 16 words, the same length as
    // the peng notification built further down.
    BYTE copy[64] = {};
    f.link->script.push_back(nettest::Answer(RC_GAME_OK));
    EXPECT_EQ(f.view->RequestPengTake(copy), RC_GAME_OK);
    const auto sent = f.Sent(GR_PENG_TAKE);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(0, std::memcmp(copy, sent[0].body.data(), 64)) << "the copy is the body sent";
    EXPECT_EQ(Word(sent[0].body, 4), 3);
    EXPECT_EQ(Word(sent[0].body, 5), 0);
    EXPECT_EQ(Word(sent[0].body, 6), 9);
    EXPECT_EQ(Word(sent[0].body, 7), 18);
    // A peng takes two own tiles, so the place for a third one carries -1. Zero would not do as a
    // filler, since it is a tile number.
    EXPECT_EQ(Word(sent[0].body, 8), -1);
}

TEST(TableRequests, WaitedTableMessageEchoesTheReplyLocally) {
    Flow f;
    // Word 1 is the sender, word 2 the kind, word 4 the length of the data in bytes and word 5 the
    // data itself. It mirrors the call below, which posts 4 bytes holding the value 2.
    const std::vector<BYTE> reply = Body(6).Set(1, 1001).Set(2, 19840331).Set(4, 4).Set(5, 2).bytes;
    f.link->script.push_back(nettest::Answer(RC_GAME_OK, reply));
    const BYTE data[4] = {2, 0, 0, 0};
    // With TRUE the call waits for the reply and, on success, passes the reply body to the app's
    // notify handler as if the server had sent it. The sender thus handles its own message through
    // the same path as everyone else's.
    EXPECT_EQ(f.view->PostTableMessage(19840331, 4, data, TRUE), RC_GAME_OK);
    ASSERT_EQ(f.notify.codes.size(), 1u);
    EXPECT_EQ(f.notify.codes[0], GN_TABLE_MESSAGE);
    EXPECT_EQ(f.notify.bodies[0], reply);

    // A second table has an empty recorder, so the check that a timed-out message relays nothing
    // is not blurred by the relay above.
    Flow g;
    nettest::ScriptedReply fail;
    fail.kind = nettest::ScriptedReply::TIMEOUT;
    g.link->script.push_back(fail);
    EXPECT_EQ(g.view->PostTableMessage(19840331, 4, data, TRUE), RC_SEND_FAILED);
    EXPECT_TRUE(g.notify.codes.empty());
}

// ---------------------------------------------------------------- dispatcher

class CDispatchView : public rowstest::CRowView {
public:
    // Holds one entry for each handler reached. The overrides replace the real handlers, so a
    // notice can be sent with zero parameters even where the real handler would expect a pointer.
    std::vector<std::string> calls;
    // The four handlers that return a value give 11 to 14, which proves that OnMessage passes
    // their result on. The void ones have nothing to return, and for them the dispatcher must
    // answer 1.
    DWORD OnAnimationNotice(MsgRecord*) override { return Note("effect", 11); }
    DWORD OnButtonNotice(MsgRecord*) override { return Note("button", 12); }
    DWORD OnTimerNotice(MsgRecord*) override { return Note("tile", 13); }
    DWORD OnHandTileNotice(MsgRecord*) override { return Note("handtile", 14); }
    void AnswerViewHand(uintptr_t, uintptr_t) override { Note("answer", 0); }
    void RefreshTableState() override { Note("state", 0); }
    void RefreshPlayers() override { Note("players", 0); }
    void OnPlayerEnter(const BYTE*) override { Note("enter", 0); }
    void OnPlayerLeave(const BYTE*) override { Note("leave", 0); }
    void OnTableArranged() override { Note("arranged", 0); }
    void StopTurnClock() override { Note("stopclock", 0); }
    void StartBackgroundMusic() override { Note("music", 0); }
    void OnClockTick() override { Note("tick", 0); }
    void HideWaitSolo() override { Note("waittable", 0); }
    void CheckAutoPlayClick(uintptr_t) override { Note("click", 0); }

private:
    // Returns the number it is given, so an override can record its name and produce its result in
    // one expression; void overrides drop it.
    DWORD Note(const char* psz, DWORD dw) {
        calls.emplace_back(psz);
        return dw;
    }
};

TEST(TableNotices, EachIdReachesItsHandlerAndUnknownOnesAreAccepted) {
    mjtest::CTableHost host(kOwnChair, 1024, 768);
    host.LoadTablePictures();
    auto* view = host.AddView(new CDispatchView());
    struct Case {
        DWORD id;
        const char* op;  // "" for nothing
        DWORD result;
    };
    // The paired ids are the ends of neighbouring spans: 80001106 to 80001115, 80001116 to
    // 80001128, 80001129 to 80001154 and 80001155 to 80001166. 80001105 and 80001167 lie just
    // outside and must reach no handler, so moving a bound by one shows up here.
    const Case cases[] = {
        {80001155, "effect", 11},   {80001166, "effect", 11},   {80001129, "button", 12},
        {80001154, "button", 12},   {80001106, "tile", 13},     {80001115, "tile", 13},
        {80001116, "handtile", 14}, {80001128, "handtile", 14}, {80000007, "answer", 1},
        {80000011, "state", 1},     {80000012, "players", 1},   {80000014, "enter", 1},
        {80000016, "leave", 1},     {80000018, "arranged", 1},  {80000053, "stopclock", 1},
        {80000085, "music", 1},     {80000107, "tick", 1},      {80000109, "waittable", 1},
        {80000110, "click", 1},     {80000002, "", 1},          {80000015, "", 1},
        {80000017, "", 1},          {80000084, "", 1},          {80000063, "", 1},
        {80000064, "", 1},          {80000068, "", 1},          {80000071, "", 1},
        {80000103, "", 1},          {80001105, "", 1},          {80001167, "", 1},
    };
    for (const Case& c : cases) {
        // One view serves all cases, so the record of the previous notice has to go before the
        // next is sent.
        view->calls.clear();
        MsgRecord rec{view->GetId(), c.id, 0, 0};
        EXPECT_EQ(view->OnMessage(&rec), c.result) << c.id;
        if (c.op[0] == '\0') {
            EXPECT_TRUE(view->calls.empty()) << c.id;
        } else {
            // Exactly one call is required, which also catches an id that falls through into a
            // second handler. The assertion guards the index below.
            ASSERT_EQ(view->calls.size(), 1u) << c.id;
            EXPECT_EQ(view->calls[0], c.op) << c.id;
        }
    }
}

TEST(TableNotices, AutoPlayClickEndsItOnlyOnAnEmptyPartOfTheView) {
    struct Case {
        DWORD hovered;
        LONG x;
        int nSent;
    };
    // A hovered id of 0 means that no control lies under the pointer, so the click ends auto play.
    // With 4242 hovered the click belongs to that control and auto play goes on.
    for (const Case c : {Case{0, 300, 1}, Case{4242, 300, 0}}) {
        Flow f;
        f.host.app.context.bPlaying = TRUE;
        f.view->SetAutoPlay(TRUE);
        InputState input{};
        input.x = c.x;
        input.y = 300;
        input.hovered = c.hovered;
        // The input state travels as an address inside the notice. That works because OnMessage
        // handles it before returning, while the local is still alive.
        MsgRecord rec{f.view->GetId(), NM_MJ_INPUT_HOOK, 0, reinterpret_cast<uintptr_t>(&input)};
        f.view->OnMessage(&rec);
        // Counting just the switch-off kind keeps any message sent by SetAutoPlay above out of the
        // result.
        EXPECT_EQ(f.TableMessages(MJ_TABLE_AUTO_PLAY_OFF), c.nSent) << c.hovered;
    }
}

// ---------------------------------------------------------------- clock and start

class CClockView : public rowstest::CRowView {
public:
    // The overrides count and do nothing else, so no discard or draw made on expiry or by auto
    // play can mix with the pings in the link's list.
    int nExpired = 0;
    int nAutoTicks = 0;
    void OnClockExpired() override { ++nExpired; }
    void AutoPlayTick() override { ++nAutoTicks; }
};

TEST(TableClock, IdleTicksPingAtThreeThirteenAndTwentyThree) {
    mjtest::CTableHost host(kOwnChair, 1024, 768);
    host.LoadTablePictures();
    auto* view = host.AddView(new CClockView());
    mjtest::CScriptedGameClient link(&host.app);
    host.app.pLink = &link;
    // Two ticks take the clock from 2 to 0, and auto play is ticked on both. The idle count starts
    // after that.
    view->SetClockValue(2);
    view->SetAutoPlay(TRUE);
    MsgRecord tick{view->GetId(), NM_MJ_CLOCK_TICK, 0, 0};
    view->OnMessage(&tick);
    view->OnMessage(&tick);
    EXPECT_EQ(view->GetClockValue(), 0);
    EXPECT_EQ(view->nAutoTicks, 2);
    // 25 idle ticks pass the counts 3, 13 and 23 but stop short of 33, hence three pings. The
    // expiry handler runs once over the whole stretch, not once per tick.
    for (int i = 0; i < 25; ++i) view->OnMessage(&tick);
    EXPECT_EQ(view->nExpired, 1);
    ASSERT_EQ(link.sent.size(), 3u);
    for (const auto& s : link.sent) {
        EXPECT_EQ(s.dwCode, GR_TABLE_MESSAGE);
        EXPECT_EQ(Word(s.body, 2), 19840327);
        // The ping is sent without waiting for a reply, so no answer has to be scripted for it.
        EXPECT_FALSE(s.bWait);
    }
    // A clock running again starts the idle count afresh.
    view->SetClockValue(1);
    // This tick takes the clock from 1 to 0; the three after it bring the idle count to 3 and so
    // the fourth ping. Had the count gone on from 25 it would stand at 28 and send nothing.
    view->OnMessage(&tick);
    for (int i = 0; i < 3; ++i) view->OnMessage(&tick);
    EXPECT_EQ(view->nExpired, 2);
    EXPECT_EQ(link.sent.size(), 4u);
}

// A looker-on's clock at 0 pings nobody: the ping is a seated player's.
TEST(TableClock, ALookerOnsIdleClockSendsNothing) {
    mjtest::CTableHost host(kOwnChair, 1024, 768);
    host.LoadTablePictures();
    auto* view = host.AddView(new CClockView());
    mjtest::CScriptedGameClient link(&host.app);
    host.app.pLink = &link;
    host.app.PutLookOn(TRUE);
    // Starting at 0 makes all 25 ticks idle ones, enough for three pings from a player. The expiry
    // is still reported once: looking on suppresses the message, not the expiry.
    view->SetClockValue(0);
    MsgRecord tick{view->GetId(), NM_MJ_CLOCK_TICK, 0, 0};
    for (int i = 0; i < 25; ++i) view->OnMessage(&tick);
    EXPECT_EQ(view->nExpired, 1);
    EXPECT_TRUE(link.sent.empty());
}

TEST(TableStart, AFailedStartOnlineShowsTheTextAndClosesTheWindow) {
    struct Case {
        BOOL bOffline;
        bool bConnected;
        int nBoxes;
        int nCloses;
    };
    // The box and the close come only when the table is online and the link is down. Offline play
    // needs no link, and a connected table sends its start request instead.
    for (const Case c : {Case{FALSE, false, 1, 1}, Case{TRUE, false, 0, 0}, Case{FALSE, true, 0, 0}}) {
        Flow f;
        f.host.app.SetOffline(c.bOffline);
        f.link->bConnected = c.bConnected ? TRUE : FALSE;
        std::vector<std::string> boxes;
        SetMessageBoxHook([&](const char* text, const char*, UINT) {
            boxes.emplace_back(text);
            return IDOK;
        });
        // Provides the main window. The close request is posted to it rather than carried out, so
        // it can be counted in the message queue below.
        mjtest::CFlashRecorder main;
        f.view->OnStartButton();
        // An empty hook takes the lambda's place before the boxes vector, which the lambda refers
        // to, goes out of scope at the end of this turn of the loop.
        SetMessageBoxHook(MessageBoxHook());
        EXPECT_EQ(static_cast<int>(boxes.size()), c.nBoxes) << c.bOffline << c.bConnected;
        int nCloses = 0;
        MSG msg;
        // Empties the queue of this window alone, so a close left by one case cannot be counted in
        // the next.
        while (PeekMessage(&msg, main.hMain, 0, 0, PM_REMOVE))
            if (msg.message == WM_CLOSE) ++nCloses;
        EXPECT_EQ(nCloses, c.nCloses) << c.bOffline << c.bConnected;
        if (c.bConnected) {
            EXPECT_EQ(f.Sent(201160).size(), 1u);
        }
    }
}

// The table refused to deal after the player pressed start: the start
// button comes back and the own ready mark goes; nothing is sent until the
// player presses start again. A looker-on has no start button to get back.
TEST(TableStart, ARefusedStartGivesThePlayerItsStartButtonBack) {
    for (const BOOL bLookOn : {FALSE, TRUE}) {
        SCOPED_TRACE(bLookOn ? "looking on" : "a player");
        Flow f;
        f.host.app.PutLookOn(bLookOn);
        // All four chairs are marked ready, so the test can tell that the refusal clears the own
        // mark and leaves the other three.
        for (int c = 0; c < 4; ++c) f.ctx().marked[static_cast<size_t>(c)] = true;
        if (bLookOn)
            f.view->m_pBtnStartGame->Hide();
        else
            f.view->m_pBtnStartGame->Show();
        f.view->OnStartButton();
        // Taken after the press, so the start request itself is not counted and any later growth
        // means that the refusal sent something.
        const size_t nSent = f.link->sent.size();
        const int nOwn = f.view->ChairToPosition(f.host.app.GetMySeat());
        ASSERT_GE(nOwn, 0);
        if (!bLookOn) {
            // The mark has to be set here, or the check that the refusal removes it would hold
            // without proving anything.
            ASSERT_TRUE(f.view->Board(nOwn)->bReady);
        }
        f.view->OnStartRefused();
        EXPECT_EQ(f.view->m_pBtnStartGame->IsVisible() != 0, !bLookOn);
        // The slogan goes with the start button: both return for a player and both stay away for a
        // looker-on. A slogan that was never created counts as not shown.
        EXPECT_EQ(f.view->m_pSlogan != nullptr && f.view->m_pSlogan->IsVisible() != 0, !bLookOn);
        EXPECT_FALSE(f.view->Board(nOwn)->bReady);
        for (int p = 0; p < 4; ++p) {
            if (p != nOwn && !bLookOn) {
                EXPECT_TRUE(f.view->Board(p)->bReady) << p;
            }
        }
        EXPECT_EQ(f.link->sent.size(), nSent);
    }
}

TEST(TableStart, HeaderLinesOfAHand) {
    for (const bool bSilver : {false, true}) {
        Flow f;
        // The silver option alone decides the wording of the second line, points or silver; the
        // first line is the same in both rooms.
        f.host.app.PutRoom(bSilver ? RoomInfo::kOptSilverRoom : 0, 0);
        f.Put(8, 5);
        f.Put(9, 300);
        f.Put(10, 40);
        // The header is written from the table's own state, so an empty body is enough here.
        f.view->OnRoundStart(nullptr, 0);
        ASSERT_GE(f.sub->chatLines.size(), 2u);
        // Table, round and base are read back from the app, so the test fixes the wording and
        // markup of the lines and not how those numbers are worked out.
        const int nTable = f.host.app.GetTableNo();
        const int nRound = f.host.app.context.GetRoundNumber();
        char szFirst[128];
        std::snprintf(szFirst, sizeof(szFirst), "\r\n<c=16711680><size=16><第%d桌,第%d局>\r\n", nTable,
                      nRound);
        EXPECT_EQ(f.sub->chatLines[0], szFirst);
        char szSecond[128];
        if (bSilver)
            std::snprintf(szSecond, sizeof(szSecond), "\r\n<size=12>【第%d局】基础银：<c=255>%d<>两\r\n",
                          nRound, f.host.app.context.GetBaseSilver());
        else
            std::snprintf(szSecond, sizeof(szSecond), "\r\n<size=12>【第%d局】基础分：<c=255>%d<>分\r\n",
                          nRound, f.host.app.context.GetBaseScore());
        EXPECT_EQ(f.sub->chatLines[1], szSecond);
    }
}

// ---------------------------------------------------------------- play notifications

// A discard of the chair with claim flags for chairs 0-3.
Body Discard(int nChair, int nTile, const int anFlags[4]) {
    // Word 1 is the discarder, words 6 to 9 are the claim flags of chairs 0 to 3, and word 21, the
    // last of the 22, is the tile.
    Body b(22);
    b.Set(1, nChair).Set(21, nTile);
    for (int c = 0; c < 4; ++c) b.Set(static_cast<size_t>(6 + c), anFlags[c]);
    return b;
}

TEST(PlayNotify, AnotherSeatsDiscardOffersTheOwnClaims) {
    struct Case {
        int nChair;     // the discarder
        bool bChiFill;  // the own seat plays next
    };
    // The own seat may chi only from the seat that plays just before it. Chair 3 is that seat, so
    // its discard fills the chi offer; chair 0 is not, and the offer's tile count stays 0.
    for (const Case c : {Case{3, true}, Case{0, false}}) {
        Flow f;
        const int p = f.view->ChairToPosition(c.nChair);
        // Place 0 of a row is for the drawn tile, so the own standing tiles start at place 1. For
        // discarded tile 0 the row holds 9 and 18 for a peng and 1 and 2 for a chi; 60 fits
        // neither.
        f.StandRow(3, 1, {9, 18, 1, 2, 60});
        // 200 is the number of a tile seen from the back. The client learns the real tile from the
        // discard body, and the same sprite then turns from 200 to 0.
        CMJTileSprite* pDrawn = f.Stand(p, 0, 200);
        f.Stand(p, 1, 200);
        // Own chair 2 may peng, chi and pass; chair 1 may win on it.
        const int flags[4] = {0, CLAIM_HU, CLAIM_PENG | CLAIM_CHI | CLAIM_PASS, 0};
        const Body b = Discard(c.nChair, 0, flags);
        f.view->OnDiscardNotify(b.data(), b.size());
        EXPECT_EQ(f.view->m_apThrown[p], pDrawn) << "the backs' drawn tile is thrown";
        EXPECT_EQ(pDrawn->m_nTile, 0);
        EXPECT_EQ(pDrawn->m_nPlace, TP_THROWN);
        EXPECT_EQ(f.view->GetClockValue(), 12);
        EXPECT_EQ(f.view->m_anTurn[kTurnDiscardPending], 1);
        const int(*r)[MJ_CLAIM_OFFER_WORDS] = f.view->m_aClaimOffers;
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(r[k][0], c.nChair);
            EXPECT_EQ(r[k][1], 0);
        }
        // Word 2 of an offer counts the own tiles it would use and the words from 3 on list them,
        // here 9 and 18. RequestPengTake builds its body from these words.
        EXPECT_EQ(r[1][2], 2);
        EXPECT_EQ(r[1][3], 9);
        EXPECT_EQ(r[1][4], 18);
        EXPECT_EQ(r[1][37], 1) << "another player may win on the tile";
        EXPECT_EQ(r[2][2], 0);
        if (c.bChiFill) {
            EXPECT_EQ(r[3][2], 2);
            EXPECT_EQ(r[3][37], CLAIM_HU) << "the chi record keeps the flags of the chair at position 2";
        } else {
            EXPECT_EQ(r[3][2], 0);
        }
        // Index 0 is unused. Rows 1, 3 and 5 are peng, chi and pass, the three flags given to the
        // own chair; row 4 is hu, which chair 1 holds and not this seat. Chi follows the flag even
        // in the case where no chi tiles were listed.
        const int expected[6] = {0, 1, 0, 1, 0, 1};
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(r[k][35], expected[k]) << k;
            EXPECT_EQ(f.view->IsActionButtonEnabled(k), expected[k]) << k;
        }
    }
}

TEST(PlayNotify, ThreePlayerDiscardNobodyMayClaimGivesTheOwnTurnOneSecond) {
    Flow f;
    f.Put(27, 1);
    f.view->CreatePlayerBoards(3);
    f.Stand(0, 0, 200);
    // The arrow already stands at the own seat when the discard arrives.
    f.view->SetTurnFrame(6);
    const int flags[4] = {0, 0, 0, 0};
    // The discarder is found from its position, because three boards need not map to chairs the
    // way four do.
    const Body b = Discard(f.view->PositionToChair(0), 5, flags);
    f.view->OnDiscardNotify(b.data(), b.size());
    // With no claim flag set nothing is left pending, so the clock gets 1 second instead of the 12
    // for claims and every claim button stays off.
    EXPECT_EQ(f.view->m_anTurn[kTurnDiscardPending], 0);
    EXPECT_EQ(f.view->GetClockValue(), 1);
    for (int k = 1; k <= 5; ++k) EXPECT_FALSE(f.view->IsActionButtonEnabled(k)) << k;
}

// Chair 3, the banker, throws while the dice still roll; the own seat plays
// next. The deal's end lays the turn from the hand-start state, which still
// names the banker: the turn the discard gave stays the own, and the own
// draw is asked for once the deal has ended and the claims are over.
TEST(PlayNotify, ADiscardDuringTheDealGivesTheOwnDrawWhenTheDealAndTheClaimsEnd) {
    struct Case {
        const char* what;
        bool bOwnClaims;      // the own seat may peng the tile
        bool bEndDuringDeal;  // the claims end while the deal is shown
        int nDrawsAtDealEnd;
    };
    const Case cases[] = {
        {"nobody may claim", false, false, 1},
        {"the claims end during the deal", true, true, 1},
        {"the claims end after the deal", true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Flow f;
        f.Put(11, 3);
        f.Put(13, 3);
        f.Put(14, 0x101);
        f.Put(27, 1);
        f.StandRow(3, 1, {9, 18, 1, 2, 60});
        f.link->script.push_back(nettest::Answer(RC_GAME_OK));
        f.view->RollDice();
        // Without claims the flags are all 0. Otherwise the own seat may peng tile 9, as its row
        // holds 18 from the same face.
        const int flags[4] = {0, 0, c.bOwnClaims ? static_cast<int>(CLAIM_PENG | CLAIM_PASS) : 0, 0};
        const Body b = Discard(3, 9, flags);
        f.view->OnDiscardNotify(b.data(), b.size());
        // Ending the claims this early must not start the draw; it has to be remembered until the
        // deal is over.
        if (c.bEndDuringDeal) f.view->OnClaimEndNotify(nullptr, 0);
        EXPECT_TRUE(f.Sent(GR_DRAW).empty()) << "nothing is drawn while the deal is shown";
        // 60 ticks of 100 ms make 6 seconds, which carry the dice and the deal to their end.
        for (int i = 0; i < 60; ++i) f.host.Tick(1, 100);
        EXPECT_EQ(f.Sent(GR_DRAW).size(), static_cast<size_t>(c.nDrawsAtDealEnd));
        // 6 is the own seat, 2 * 3. Taking the turn from the banker at position 0 again would give
        // 0.
        EXPECT_EQ(f.view->GetTurnFrame(), 6);
        // On the plate, or in the river once the own draw came.
        const CMJTileSprite* pThrown =
            f.view->m_apThrown[0] != nullptr ? f.view->m_apThrown[0] : f.view->m_apRiver[0][0];
        // The tile may be in either place depending on the case, but it must be in one of them,
        // and the pointer is read right below.
        ASSERT_NE(pThrown, nullptr);
        EXPECT_EQ(pThrown->m_nTile, 9);
        EXPECT_EQ(f.view->m_apHand[0][0], nullptr) << "the thrown tile is not dealt to the row again";
        if (!c.bEndDuringDeal && c.bOwnClaims) {
            EXPECT_TRUE(f.view->IsActionButtonEnabled(1)) << "the peng is offered again";
            // In this case both conditions are met only now: the deal has ended before and the
            // claims end here, so the one draw request goes out at this point.
            f.view->OnClaimEndNotify(nullptr, 0);
            EXPECT_EQ(f.Sent(GR_DRAW).size(), 1u);
        }
        std::string fault;
        EXPECT_TRUE(f.view->CheckTable(&fault)) << fault;
    }
}

TEST(PlayNotify, OwnDiscardEchoChangesNothing) {
    Flow f;
    f.StandRow(3, 1, {9, 18, 1});
    // 7 is neither the claim length nor the turn length, so a handler that restarted the clock
    // would be noticed.
    f.view->SetClockValue(7);
    // Keeps the sprite pointers of the whole row, empty places included. Comparing them afterwards
    // shows that no tile was removed or moved, which tile numbers alone would not.
    const std::vector<CMJTileSprite*> before(f.view->m_apHand[3], f.view->m_apHand[3] + MJ_ROW_PLACES);
    const int flags[4] = {CLAIM_PENG, 0, 0, 0};
    const Body b = Discard(kOwnChair, 9, flags);
    f.view->OnDiscardNotify(b.data(), b.size());
    EXPECT_EQ(std::vector<CMJTileSprite*>(f.view->m_apHand[3], f.view->m_apHand[3] + MJ_ROW_PLACES), before);
    EXPECT_EQ(f.view->m_apThrown[3], nullptr);
    EXPECT_EQ(f.view->GetClockValue(), 7);
    EXPECT_EQ(f.host.music->CountOf("play", "SndThrow"), 0);
}

TEST(PlayNotify, OwnCompletionsAreIgnoredWhilePlayingAndAppliedWhileLookingOn) {
    // A player's own flower has no effect when it comes back as a notification, while a looker-on
    // at the same chair learns of it from this notification alone, so the handler must apply it
    // there.
    for (const BOOL bLookOn : {FALSE, TRUE}) {
        Flow f;
        f.host.app.PutLookOn(bLookOn);
        // The flower of the own chair with no replacement.
        f.StandRow(3, 1, {136, 9, 18});
        // Word 3 is the chair, word 4 the flower; -1 in words 5 and 6 says that no replacement
        // tile came.
        const Body b = Body(7).Set(3, kOwnChair).Set(4, 136).Set(5, -1).Set(6, -1);
        f.view->OnFlowerNotify(b.data(), b.size());
        const bool bApplied = bLookOn != FALSE;
        EXPECT_EQ(f.view->Board(3)->nFlowers, bApplied ? 1 : 0) << bLookOn;
        EXPECT_EQ(f.view->FindTileIndex(3, 136) == -1, bApplied) << bLookOn;
    }
}

TEST(PlayNotify, FlowerWithoutReplacementPassesTheTurnWithTheClaimClock) {
    Flow f;
    CMJTileSprite* pDrawn = f.Stand(0, 0, 200);
    f.Stand(0, 1, 200);
    const Body b = Body(7).Set(3, 3).Set(4, 140).Set(5, -1).Set(6, -1);
    f.view->OnFlowerNotify(b.data(), b.size());
    EXPECT_EQ(f.view->m_apHand[0][0], nullptr);
    // The sprite goes back to the free ones, since the flower is shown as a count on the board and
    // not as a tile.
    EXPECT_EQ(pDrawn->m_nPlace, TP_FREE);
    EXPECT_EQ(f.view->Board(0)->nFlowers, 1);
    EXPECT_EQ(f.view->GetClockValue(), 12);
    // Play moves from a position to the one before it, so after position 0 it is the own seat at
    // position 3 and the frame is 6.
    EXPECT_EQ(f.view->GetTurnFrame(), 2 * f.view->PrevPosition(0));
}

TEST(PlayNotify, ConcealedGangAddsThreeSecondsToTheRunningClock) {
    Flow f;
    f.view->SetClockValue(9);
    for (int i = 1; i <= 5; ++i) f.Stand(0, i, 200);
    // The replacement is taken from a place in the wall, so a sprite has to stand at index 100,
    // the place named in the body's last word.
    f.view->m_apWall[100] = f.view->GetFreeTileSprite();
    f.view->m_apWall[100]->m_nPlace = TP_WALL;
    f.view->m_apWall[100]->m_bShown = 1;
    // Words 5 to 8 are the four gang tiles, nine apart and so of one face. Word 10 is the
    // replacement, a back because it belongs to another seat, and word 11 its place in the wall.
    const Body b = Body(12).Set(3, 3).Set(5, 7).Set(6, 16).Set(7, 25).Set(8, 34).Set(10, 200).Set(11, 100);
    f.view->OnGangKindNotify(GN_GANG_KIND2, b.data(), b.size());
    // The clock is extended and not restarted: 9 seconds left plus 3 make 12.
    EXPECT_EQ(f.view->GetClockValue(), 12);
    EXPECT_NE(f.view->m_apHand[0][0], nullptr) << "the replacement is drawn";
}

TEST(PlayNotify, RobbingSeatGetsHuAndPassOnAGang) {
    Flow f;
    // Word 1 is the chair that made the gang, word 2 the tile and word 3 the gang kind, with the
    // claim flags by chair from word 4 on. The kind ends up in word 39 of the hu offer, from where
    // RequestHu derives its source.
    const Body b = Body(8).Set(0, 3).Set(1, 3).Set(2, 44).Set(3, 2).Set(4 + kOwnChair, CLAIM_HU);
    f.view->OnGangNotify(b.data(), b.size());
    EXPECT_EQ(f.view->m_aClaimOffers[4][0], 3);
    EXPECT_EQ(f.view->m_aClaimOffers[4][1], 44);
    EXPECT_EQ(f.view->m_aClaimOffers[4][39], 2);
    EXPECT_TRUE(f.view->IsActionButtonEnabled(4));
    // The body grants hu alone, yet pass is enabled too, so the player can decline.
    EXPECT_TRUE(f.view->IsActionButtonEnabled(5));
    EXPECT_FALSE(f.view->IsActionButtonEnabled(1));
    EXPECT_EQ(f.view->GetClockValue(), 12);
}

// ---------------------------------------------------------------- table notifications

TEST(TableNotify, OtherPlayersNamesStayText) {
    Flow f;
    f.host.app.PutSeat(3, 5003, "<url=http://x>甲");
    f.view->OnPlayerStartedNotify(3);
    f.view->OnPlayerStartedNotify(kOwnChair);
    ASSERT_EQ(f.sub->chatLines.size(), 1u) << "no line for the own chair";
    // The markup's escapes: the name shows as written and never becomes a link.
    EXPECT_NE(f.sub->chatLines[0].find(" #<url=http://x#>"), std::string::npos) << f.sub->chatLines[0];
    EXPECT_NE(f.sub->chatLines[0].find("已经开始"), std::string::npos);
}

TEST(TableNotify, StatusMessageCountsOnlyFromTheUserAtThatChair) {
    struct Case {
        DWORD dwSender;
        bool bOffline;
        bool bBack;
    };
    // User 5003 sits at chair 3 and 5000 at chair 0, while the message speaks for chair 3. The
    // first case brings the player back, the second has the wrong sender, and the third finds the
    // player already online and so writes no line.
    for (const Case c : {Case{5003, true, true}, Case{5000, true, false}, Case{5003, false, false}}) {
        Flow f;
        f.view->Board(0)->ShowOffline(c.bOffline);
        const Body b = Body(6).Set(1, static_cast<int>(c.dwSender)).Set(2, 19840324).Set(4, 4).Set(5, 3);
        f.view->OnTableMessageNotify(b.data(), b.size());
        // A board that was online stays online whatever arrives; one that was offline changes only
        // when the sender fits the chair.
        EXPECT_EQ(f.view->Board(0)->IsOffline() == FALSE, c.bOffline ? c.bBack : true) << c.dwSender;
        EXPECT_EQ(f.sub->chatLines.size(), c.bBack ? 1u : 0u) << c.dwSender;
    }
}

TEST(TableNotify, OwnOfflineSendsOnePresenceMessage) {
    Flow f;
    f.view->OnPlayerOfflineNotify(1001);
    // For the own user the client answers with a message to the table and leaves its own board and
    // the chat alone.
    EXPECT_EQ(f.TableMessages(19840325), 1);
    EXPECT_EQ(f.link->sent.size(), 1u);
    EXPECT_TRUE(f.sub->chatLines.empty());
    EXPECT_FALSE(f.view->Board(3)->IsOffline());

    f.view->OnPlayerOfflineNotify(5000);
    // For another user it is the reverse: the board goes offline and a chat line appears, but
    // nothing more is sent, so the count stays at 1.
    EXPECT_EQ(f.link->sent.size(), 1u);
    EXPECT_EQ(f.sub->chatLines.size(), 1u);
    EXPECT_TRUE(f.view->Board(1)->IsOffline());
}

TEST(TableNotify, ShowHandsForAnotherChairIsIgnored) {
    Flow f;
    f.StandRow(3, 1, {200, 200, 200});
    // Word 1 is the chair, word 2 the number of tiles and the tiles follow. This body differs from
    // the one below in the chair alone, so the chair is what makes the handler ignore it.
    const Body other = Body(6).Set(1, 0).Set(2, 3).Set(3, 1).Set(4, 2).Set(5, 3);
    f.view->OnShowHandsNotify(other.data(), other.size());
    EXPECT_FALSE(f.view->IsHandFaceUp(3));
    const Body own = Body(6).Set(1, kOwnChair).Set(2, 3).Set(3, 1).Set(4, 2).Set(5, 3);
    f.view->OnShowHandsNotify(own.data(), own.size());
    EXPECT_TRUE(f.view->IsHandFaceUp(3));
    // The count covers both calls, so the ignored one made no sound either.
    EXPECT_EQ(f.host.music->CountOf("play", "SndTanPai"), 1);
}

}  // namespace

namespace {

TEST(TableNotify, LookerOnAsksToSeeAHandOnceInFifteenSeconds) {
    Flow f;
    f.host.app.PutLookOn(TRUE);
    f.host.app.context.bPlaying = TRUE;
    f.StandRow(3, 1, {200, 200, 200});
    f.view->OnAskViewHandButton();
    f.view->OnAskViewHandButton();
    EXPECT_EQ(f.Sent(GR_ASK_VIEW_HAND).size(), 1u) << "the button is locked after a request";
    ASSERT_EQ(f.sub->chatLines.size(), 1u);
    EXPECT_EQ(f.sub->chatLines[0], " <c=2906200>请求自己给我看牌\r\n");
    // The second press hits the locked button and is silent as well: one sound for two presses.
    EXPECT_EQ(f.host.music->CountOf("play", "SndHitButton"), 1);
    // 16 ticks of one second go just past the 15-second lock.
    f.host.Tick(16, 1000);
    f.view->OnAskViewHandButton();
    EXPECT_EQ(f.Sent(GR_ASK_VIEW_HAND).size(), 2u) << "unlocked after 15 s";

    // A player, or a looker-on who already sees the faces, asks nothing.
    Flow g;
    g.host.app.context.bPlaying = TRUE;
    g.view->OnAskViewHandButton();
    g.host.app.PutLookOn(TRUE);
    // Real tile numbers instead of 200 make the row face up, so there is nothing left to ask for.
    g.StandRow(3, 1, {5, 6, 7});
    g.view->OnAskViewHandButton();
    EXPECT_TRUE(g.Sent(GR_ASK_VIEW_HAND).empty());
}

TEST(TableNotify, AnsweringAViewHandRequestShowsTheAnswerAtOnce) {
    Flow f;
    f.view->AnswerViewHand(5000, 0);
    const auto sent = f.Sent(229560);
    ASSERT_EQ(sent.size(), 1u);
    // Word 4 is the user who asked and word 5 the answer, 0 for a refusal. The chat line below is
    // written by the client itself, without a reply from the server.
    EXPECT_EQ(Word(sent[0].body, 4), 5000);
    EXPECT_EQ(Word(sent[0].body, 5), 0);
    ASSERT_EQ(f.sub->chatLines.size(), 1u);
    EXPECT_EQ(f.sub->chatLines[0], " <c=2906200>自己禁止甲看牌 \r\n");
}

TEST(TableState, StartButtonOrWaitPictureByRoomAndRole) {
    struct Case {
        DWORD dwTypeFlags;
        BOOL bLookOn;
        bool bStart;
        bool bWait;
    };
    const Case cases[] = {
        {0, FALSE, true, false},
        {0, TRUE, false, false},
        {0x2, FALSE, false, true},
        {0x2, TRUE, false, false},
    };
    for (const Case& c : cases) {
        Flow f;
        f.host.app.PutRoom(0, c.dwTypeFlags);
        f.host.app.PutLookOn(c.bLookOn);
        f.ctx().marked[3] = true;
        f.view->RefreshTableState();
        ASSERT_NE(f.view->m_pBtnStartGame, nullptr);
        EXPECT_EQ(f.view->m_pBtnStartGame->IsVisible() != 0, c.bStart) << c.dwTypeFlags << c.bLookOn;
        // Both pictures may be missing altogether, and a missing one counts as not shown. The
        // slogan follows the start button; the wait picture is for a player in a room with flag
        // 0x2.
        EXPECT_EQ(f.view->m_pSlogan != nullptr && f.view->m_pSlogan->IsVisible() != 0, c.bStart);
        EXPECT_EQ(f.view->m_pWaitSolo != nullptr && f.view->m_pWaitSolo->IsVisible() != 0, c.bWait)
            << c.dwTypeFlags << c.bLookOn;
        // The refresh also gives the boards their chairs, in each of the four cases.
        EXPECT_EQ(f.view->Board(0)->GetChair(), 3);
    }
}

// Whatever the round phase, each taken chair's board shows its player; an
// empty chair's board is left as it is.
TEST(TableState, SeatBoardsShowEveryTakenChair) {
    Flow f;
    // User number 0 makes the chair empty.
    f.host.app.PutSeat(1, 0, "");
    f.view->SetRoundPhaseEnded();
    // Clears what the table's creation left on the boards, so a chair found there afterwards was
    // put there by the refresh. The empty chair's board keeps the -1 it has now.
    for (int p = 0; p < 4; ++p) f.view->Board(p)->Reset();
    f.view->RefreshSeatBoards();
    for (int nChair = 0; nChair < 4; ++nChair) {
        SCOPED_TRACE(nChair);
        CMJPlayerBoard* pBoard = f.view->Board(f.view->ChairToPosition(nChair));
        ASSERT_NE(pBoard, nullptr);
        EXPECT_EQ(pBoard->GetChair(), nChair == 1 ? -1 : nChair);
        EXPECT_EQ(pBoard->IsVisible() != 0, nChair != 1);
    }
}

// Records the end-of-hand operations in their order.
class CResultView : public rowstest::CRowView {
public:
    // An entry is the operation and the position, with the tile after a colon where there is one;
    // "tile1:33" is position 1 laid open with tile 33. Nothing is really laid, so the list shows
    // the order of the calls.
    std::vector<std::string> ops;
    void ShowHuEffect(int p) override { ops.push_back("hu" + std::to_string(p)); }
    void LayOpenHand(int p, const int*) override { ops.push_back("open" + std::to_string(p)); }
    void LayOpenHandWithDrawn(int p, const int*) override { ops.push_back("drawn" + std::to_string(p)); }
    void LayOpenHandWithTile(int p, int t, const int*) override {
        ops.push_back("tile" + std::to_string(p) + ":" + std::to_string(t));
    }
    void LayWinningTile(int p, int t) override {
        ops.push_back("win" + std::to_string(p) + ":" + std::to_string(t));
    }
};

class CAdvertRecorder : public CAdvertBar {
public:
    // Gives the bar its name and leaves out the creation work of the base class.
    void OnCreate() override { SetName("AdvertBar"); }
    void ClickPageText(const char* psz) override { clicks.emplace_back(psz); }
    std::vector<std::string> clicks;
};

class CAdvertNotify : public CServerNotifyHandler {
public:
    // Puts the advert text straight into the inherited member, so no notification is needed to
    // fill it.
    void Keep(const char* psz) { m_strAdvertText = psz; }
};

TEST(TableNotify, RoundResultLaysEveryHandOpen) {
    struct Case {
        int nWinner;  // chair, -1 none
        int nGiver;
        int nQuiet;
        const char* pszAdvert;
        std::vector<std::string> ops;
        int nTanPai;
        size_t nClicks;
    };
    const Case cases[] = {
        // Chair 3 (position 0) wins on chair 1's tile 33; chair 0 (position 1) holds a drawn tile.
        // The hands go by chair: chair 0 (position 1) first, chair 3 (position 0) last.
        {3, 1, 0, "http://ad", {"tile1:33", "open2", "open3", "hu0", "open0", "win0:33"}, 1, 1},
        // No winner: the drawn tile stays apart; quiet hands and no advert address.
        {-1, -1, 1, "", {"drawn1", "open2", "open3", "open0"}, 0, 0},
    };
    for (const Case& c : cases) {
        mjtest::CTableHost host(kOwnChair, 1024, 768);
        host.LoadTablePictures();
        auto* view = host.AddView(new CResultView());
        auto* pBar = host.engine.Add(new CAdvertRecorder());
        CAdvertNotify notify;
        notify.Keep(c.pszAdvert);
        host.app.pNotify = &notify;
        // The drawn tile of position 1 stands at place 0. With a winner this seat gets the call
        // with the tile, without one the call that keeps the drawn tile apart; the other seats
        // have none and are opened plainly.
        CMJTileSprite* s = view->GetFreeTileSprite();
        s->m_nPlace = TP_HAND;
        s->m_bShown = 1;
        s->m_nTile = 200;
        view->m_apHand[1][0] = s;
        Body b(140);
        // Words 129 to 132 are the winner flags by chair, so chair 3 sets word 132. With -1 no
        // flag is set and the hand has no winner.
        if (c.nWinner >= 0) b.Set(static_cast<size_t>(129 + c.nWinner), 1);
        // Word 133 is the chair that gave the tile, 135 the winning tile and 139 the quiet flag,
        // which drops the sound of the hands being laid open.
        b.Set(133, c.nGiver).Set(135, 33).Set(139, c.nQuiet);
        view->OnRoundResult(b.data(), b.size());
        EXPECT_EQ(view->ops, c.ops) << c.nWinner;
        EXPECT_EQ(host.music->CountOf("play", "SndTanPai"), c.nTanPai) << c.nWinner;
        EXPECT_EQ(pBar->clicks.size(), c.nClicks) << c.nWinner;
        if (c.nClicks > 0) {
            EXPECT_EQ(pBar->clicks[0], "刷新排名");
        }
    }
}

TEST(PlayNotify, ADrawByEachSeatMovesThePreviousThrowToItsRiver) {
    // The own seat at position 3 is left out; the loop covers the draws of the three other seats.
    for (int p = 0; p < 3; ++p) {
        Flow f;
        // Turns run down through the positions, so the next position is the seat that played
        // before p, and its throw is the one still lying on the plate.
        const int q = f.view->NextPosition(p);
        CMJTileSprite* pThrown = f.view->GetFreeTileSprite();
        pThrown->m_nPlace = TP_THROWN;
        pThrown->m_bShown = 1;
        pThrown->m_nTile = 11;
        f.view->m_apThrown[q] = pThrown;
        CMJTileSprite* pWall = f.view->GetFreeTileSprite();
        pWall->m_nPlace = TP_WALL;
        pWall->m_bShown = 1;
        f.view->m_apWall[50] = pWall;
        // Word 0 is the chair, word 1 the tile, a back for another seat, and word 2 the place in
        // the wall it is taken from.
        const Body b = Body(3).Set(0, f.view->PositionToChair(p)).Set(1, 200).Set(2, 50);
        f.view->OnDrawNotify(b.data(), b.size());
        EXPECT_EQ(f.view->m_apThrown[q], nullptr) << p;
        EXPECT_EQ(f.view->m_apRiver[q][0], pThrown) << p;
        // The sprite from the wall itself moves to the drawn place; no new one is made for it.
        EXPECT_EQ(f.view->m_apHand[p][0], pWall) << p;
        EXPECT_EQ(f.view->m_anTurn[kTurnDrawn], 1);
        EXPECT_EQ(f.view->GetClockValue(), 20);
        EXPECT_EQ(f.view->GetTurnFrame(), 2 * p);
    }
}

}  // namespace

namespace {

TEST(PlayNotify, AnotherSeatsPengIsLaidAndTheTurnIsItsOwn) {
    Flow f;
    // Thirteen backs from place 1 on and nothing at place 0: a seat that claims a throw has not
    // drawn.
    for (int i = 1; i <= 13; ++i) f.Stand(0, i, 200);
    CMJTileSprite* pThrown = f.view->GetFreeTileSprite();
    pThrown->m_nPlace = TP_THROWN;
    pThrown->m_bShown = 1;
    pThrown->m_nTile = 27;
    f.view->m_apThrown[1] = pThrown;
    // Chair 3 (position 0) pengs chair 0's tile 27 with its own 0 and 9.
    const Body b = Body(16).Set(3, 3).Set(4, 0).Set(5, 27).Set(6, 0).Set(7, 9).Set(8, -1);
    f.view->OnPengTakenNotify(b.data(), b.size());
    EXPECT_EQ(f.view->m_apThrown[1], nullptr);
    int nLaid = 0;
    for (CMJTileSprite* s : f.view->m_apHand[0]) nLaid += s != nullptr && s->m_nMeld == kMeldPeng ? 1 : 0;
    // Two backs from the hand are turned into tiles of the set and the thrown tile joins them,
    // which makes three.
    EXPECT_EQ(nLaid, 3);
    EXPECT_EQ(f.view->GetClockValue(), 20);
    EXPECT_EQ(f.view->GetTurnFrame(), 0);
    // The turn came by a claim and not by a draw, so the drawn mark stays 0 even though the seat
    // now has the full 20 seconds.
    EXPECT_EQ(f.view->m_anTurn[kTurnDrawn], 0);
}

TEST(TableNotify, AViewHandQuestionOpensTheAnswerBox) {
    Flow f;
    // Word 0 is the user who asks. Number 5003 is seated at this table, so the question is taken
    // up; the sound tells that it was.
    const Body ask = Body(8).Set(0, 5003).Set(3, 3);
    f.view->OnAskViewHandNotify(ask.data(), ask.size());
    EXPECT_EQ(f.host.music->CountOf("play", "SndHi"), 1);
    // A user this client does not know opens nothing.
    const Body stranger = Body(8).Set(0, 999999).Set(3, 3);
    f.view->OnAskViewHandNotify(stranger.data(), stranger.size());
    EXPECT_EQ(f.host.music->CountOf("play", "SndHi"), 1);
}

TEST(TableNotify, RefusedLookerOnSeesTheBacksAgain) {
    struct Case {
        int nAllow;
        int nChair;
        bool bBacks;
    };
    // The backs return only on a refusal for the chair being watched. An allowance keeps the
    // faces, and a refusal for chair 3 does not concern the row of chair 2.
    for (const Case c : {Case{0, kOwnChair, true}, Case{1, kOwnChair, false}, Case{0, 3, false}}) {
        Flow f;
        f.host.app.PutLookOn(TRUE);
        f.StandRow(3, 1, {5, 6, 7});
        // The answerer at the chair, the asker this client (user 1001).
        const Body b = Body(10).Set(0, 5003).Set(3, c.nChair).Set(4, 1001).Set(5, c.nAllow);
        f.view->OnViewHandResultNotify(b.data(), b.size());
        EXPECT_EQ(f.view->IsHandFaceUp(3) == FALSE, c.bBacks) << c.nAllow << c.nChair;
        // The answer is told in the chat in all three cases, including the one that leaves the row
        // alone.
        EXPECT_EQ(f.sub->chatLines.size(), 1u);
    }
}

}  // namespace
