// Game requests: the exact bytes of every body, what each sender makes of
// each outcome, the time-out and the failure log line.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "mjclient/GameRequestClient.h"
#include "testsupport/GameLinkFake.h"
#include "testsupport/LogCapture.h"

using nettest::Answer;
using nettest::CFakeLinkApp;
using nettest::ScriptedReply;
using nettest::Words;

namespace {

// The order of the members matters: the client is given the address of app, so app must be
// constructed first, and it is destroyed last.
struct Link {
    CFakeLinkApp app;
    mjtest::CScriptedGameClient client{&app};
};

// The first vector is taken by value, so a shared constant such as kHead stays unchanged when
// something is appended.
std::vector<BYTE> Cat(std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds a fixed-size text field padded with zeros. At most nField - 1 characters are copied, so
// the last byte stays 0; the 30 characters used below leave two zero bytes in a field of 32.
std::vector<BYTE> Bytes(const char* psz, size_t nField) {
    std::vector<BYTE> v(nField, 0);
    for (size_t i = 0; psz[i] != 0 && i + 1 < nField; ++i) v[i] = static_cast<BYTE>(psz[i]);
    return v;
}

// Pads with zero bytes up to nSize. A vector that is already longer would be cut, so nSize must
// cover all the words given.
std::vector<BYTE> Fill(std::vector<BYTE> v, size_t nSize) {
    v.resize(nSize, 0);
    return v;
}

// Stands in a tile slot that a claim leaves unused, where a plain 0 would look like padding.
constexpr DWORD kNone = 0xFFFFFFFFu;
// user 70001, room 52, table 9, own chair 2 (the fake application's values)
const std::vector<BYTE> kHead = Words({70001, 52, 9, 2});

// One request and what the link must receive for it: send builds the body and calls the sender,
// the other fields are compared with the single recorded message.
struct GoldenRow {
    const char* name;
    std::function<void(Link&)> send;
    DWORD dwCode;
    std::vector<BYTE> body;
    BOOL bWait;
};

}  // namespace

TEST(GameRequestBodies, EveryBodyByteExact) {
    // The gang rows capture this array by reference; it lives in the same scope as the loop that
    // runs them, so the reference stays valid.
    const int anOwn[3] = {40, 41, 42};
    const std::vector<GoldenRow> rows = {
        {"discard one tile",
         [](Link& l) {
             // The expected body is 16 bytes of head, 16 of words, 32 of text and 44 of words, 108
             // in all, and ends with the one tile, 57.
             GameRequestRecord rec;
             MJ_BuildDiscardRecord(rec, &l.app, 57);
             CString e;
             DWORD r = 0;
             l.client.SendDiscard(e, rec, &r);
         },
         222080,
         Cat(Cat(Cat(kHead, Words({0, 9, 2, 70001})), Bytes("0123456789abcdef0123456789abcd", 32)),
             Words({0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 57})),
         TRUE},
        {"draw",
         [](Link& l) {
             // The head and four more words make 32 bytes; the remaining 64 of the 96 must be sent
             // as zeros.
             DrawBody b;
             MJ_BuildDrawBody(b, &l.app);
             DrawReply r;
             CString e;
             l.client.SendDraw(e, b, &r);
         },
         229000, Fill(Cat(kHead, Words({0, 9, 2, 70001})), 96), TRUE},
        {"pass",
         [](Link& l) {
             // A pass is sent without waiting, so its sender takes no result or reply argument.
             PassBody b;
             MJ_BuildPassBody(b, &l.app, 1, 77);
             CString e;
             l.client.SendPass(e, b);
         },
         229005, Fill(Cat(kHead, Words({1, 77})), 40), FALSE},
        {"peng",
         [](Link& l) {
             // A pair claim names two own tiles, 76 and 78. The slot after them, which holds 42 in
             // the gang rows, must carry kNone.
             ClaimBody b;
             MJ_BuildPairClaimBody(b, &l.app, 1, 77, 76, 78);
             CString e;
             l.client.SendPeng(e, b);
         },
         229010, Fill(Cat(kHead, Words({1, 77, 76, 78, kNone})), 64), FALSE},
        {"peng take",
         [](Link& l) {
             // The body equals that of the peng row; only the request code and the waiting differ,
             // which is why this sender has a result to fill.
             ClaimBody b;
             MJ_BuildPairClaimBody(b, &l.app, 1, 77, 76, 78);
             CString e;
             DWORD r = 0;
             l.client.SendPengTake(e, &r, b);
         },
         229025, Fill(Cat(kHead, Words({1, 77, 76, 78, kNone})), 64), TRUE},
        {"chi",
         [](Link& l) {
             ClaimBody b;
             MJ_BuildPairClaimBody(b, &l.app, 1, 10, 14, 18);
             CString e;
             l.client.SendChi(e, b);
         },
         229020, Fill(Cat(kHead, Words({1, 10, 14, 18, kNone})), 64), FALSE},
        {"chi take",
         [](Link& l) {
             // The result pointer comes after the body here, but before it in SendPengTake.
             ClaimBody b;
             MJ_BuildPairClaimBody(b, &l.app, 1, 10, 14, 18);
             CString e;
             DWORD r = 0;
             l.client.SendChiTake(e, b, &r);
         },
         229030, Fill(Cat(kHead, Words({1, 10, 14, 18, kNone})), 64), TRUE},
        {"gang, first form",
         [&anOwn](Link& l) {
             // The last builder argument follows the three own tiles as a word of its own: 1 here
             // and 2 in the second form.
             ClaimBody b;
             MJ_BuildGangBody(b, &l.app, 1, 43, anOwn, 1);
             GangReply r;
             CString e;
             l.client.SendGang(e, b, &r);
         },
         229015, Fill(Cat(kHead, Words({1, 43, 40, 41, 42, 1})), 64), TRUE},
        {"gang, second form",
         [&anOwn](Link& l) {
             ClaimBody b;
             MJ_BuildGangBody(b, &l.app, 2, 43, anOwn, 2);
             GangReply r;
             CString e;
             l.client.SendGang(e, b, &r);
         },
         229015, Fill(Cat(kHead, Words({2, 43, 40, 41, 42, 2})), 64), TRUE},
        {"gang kind 2",
         [&anOwn](Link& l) {
             // With 0 as the last argument, that word can't be told from the padding, so the
             // expected words stop after 42. The caller chooses the request code, unlike in
             // SendGang.
             ClaimBody b;
             MJ_BuildGangBody(b, &l.app, 2, 43, anOwn, 0);
             GangKindReply r;
             CString e;
             DWORD res = 0;
             l.client.SendGangKind(e, GR_GANG_KIND2, b, &r, &res);
         },
         229047, Fill(Cat(kHead, Words({2, 43, 40, 41, 42})), 64), TRUE},
        {"flower",
         [](Link& l) {
             FlowerBody b;
             MJ_BuildFlowerBody(b, &l.app, 130);
             DrawReply r;
             CString e;
             l.client.SendFlower(e, b, &r);
         },
         229060, Fill(Cat(kHead, Words({130})), 44), TRUE},
        {"hu on the own draw",
         [](Link& l) {
             // The 7 must not reach the body: the word after the kind stays 0 unless the kind is
             // HU_ON_GANG.
             HuBody b;
             MJ_BuildHuBody(b, &l.app, 2, 99, HU_SELF_DRAWN, 7);
             CString e;
             l.client.SendHu(e, b);
         },
         229080, Fill(Cat(kHead, Words({2, 99, 2})), 48), TRUE},
        {"hu on a discard",
         [](Link& l) {
             HuBody b;
             MJ_BuildHuBody(b, &l.app, 3, 99, HU_ON_DISCARD, 7);
             CString e;
             l.client.SendHu(e, b);
         },
         229080, Fill(Cat(kHead, Words({3, 99, 1})), 48), TRUE},
        {"hu on a gang",
         [](Link& l) {
             // This is the one kind whose last argument is sent: 2 follows the kind word 4.
             HuBody b;
             MJ_BuildHuBody(b, &l.app, 0, 99, HU_ON_GANG, 2);
             CString e;
             l.client.SendHu(e, b);
         },
         229080, Fill(Cat(kHead, Words({0, 99, 4, 2})), 48), TRUE},
        {"ask to view a hand", [](Link& l) { l.client.AskViewHand(); }, 229550, Fill(kHead, 32), FALSE},
        {"answer a view-hand request",
         [](Link& l) {
             CString e;
             l.client.AnswerViewHand(e, 70009, 1);
         },
         229560, Fill(Cat(kHead, Words({70009, 1})), 40), FALSE},
        {"table message: room before user",
         [](Link& l) {
             // The fifth word is the data length, 3, and the data follows without padding, so the
             // body is 20 + 3 = 23 bytes.
             const BYTE data[3] = {0xAA, 0xBB, 0xCC};
             l.client.SendTableMessage(19840329, 3, data, FALSE);
         },
         229510, Cat(Words({52, 70001, 19840329, 0, 3}), {0xAA, 0xBB, 0xCC}), FALSE},
    };
    for (const GoldenRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a fresh link, so sent[0] can only come from this row; the size check
        // guards that index and rules out extra messages.
        Link l;
        row.send(l);
        ASSERT_EQ(l.client.sent.size(), 1u);
        EXPECT_EQ(l.client.sent[0].dwCode, row.dwCode);
        EXPECT_EQ(l.client.sent[0].body, row.body);
        EXPECT_EQ(l.client.sent[0].bWait, row.bWait);
    }
}

TEST(GameRequestBodies, DiscardSendsOnlyTheTilesItCounts) {
    Link l;
    GameRequestRecord rec;
    MJ_BuildDiscardRecord(rec, &l.app, 57);
    CString e;
    DWORD r = 0;
    ASSERT_TRUE(l.client.SendDiscard(e, rec, &r));
    ASSERT_EQ(l.client.sent[0].body.size(), 108u);
    // Word 26 lies at byte 104, right behind the fixed part, and is the first tile slot.
    EXPECT_EQ(MJ_ReadU32(&l.client.sent[0].body[4 * 26]), 57u);
    // A count beyond the 64 slots sends the whole record, no more.
    rec.SetInt<GameRequestRecord::kOffTileCount>(1000);
    // The length is 104 + 4 for each tile; the count is capped at 64, giving 104 + 256 = 360.
    EXPECT_EQ(rec.SentLength(), 360u);
    rec.SetInt<GameRequestRecord::kOffTileCount>(-5);
    // A negative count is taken as no tiles, which leaves the fixed 104 bytes.
    EXPECT_EQ(rec.SentLength(), 104u);
}

TEST(GameRequestBodies, NotifyFailedCarriesTheKindOnlyForTableMessages) {
    struct Row {
        DWORD dwCode;
        std::vector<BYTE> body;
        DWORD dwKind;
    };
    // The kind is the third word of the body, so at least 12 bytes are needed. The second row
    // holds the same word under another code and must still report 0.
    const std::vector<Row> rows = {
        {229500, Words({52, 70003, 19840329, 0, 0}), 19840329},
        {222170, Words({52, 70003, 19840329, 0, 0}), 0},
        {229500, Words({52, 70003}), 0},  // too short to hold a kind
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dwCode);
        mjtest::CLogCapture capture;
        // The tick count is part of the body, so it is fixed here to make the bytes predictable.
        capture->SetTick(123456);
        Link l;
        CString e;
        EXPECT_TRUE(l.client.ReportNotifyFailure(e, row.dwCode, row.body.data(),
                                                 static_cast<DWORD>(row.body.size())));
        ASSERT_EQ(l.client.sent.size(), 1u);
        EXPECT_EQ(l.client.sent[0].dwCode, 201162u);
        EXPECT_FALSE(l.client.sent[0].bWait);
        // Code, kind and body length of the failed notification are words 5 to 7. The first row
        // gives 229500, 19840329 and 20; the 13 words are then padded to 128 bytes.
        const std::vector<BYTE> expected =
            Fill(Words({70001, 52, 9, 9, 0, row.dwCode, row.dwKind, static_cast<DWORD>(row.body.size()),
                        123456, 211200, 0, 77, 5555}),
                 128);
        EXPECT_EQ(l.client.sent[0].body, expected);
    }
}

// What each sender answers for each outcome of the link.
TEST(GameRequestResults, EachSenderAgainstEachOutcome) {
    enum Outcome { OK, WAIT_OTHERS, NO_TILE, TIMED_OUT, DOWN, SERVER_TEXT, NOT_SENT };
    // Prepares a link for one outcome. DOWN queues no reply and clears the connected flag instead;
    // the other outcomes queue exactly one.
    auto Script = [](Link& l, Outcome o) {
        switch (o) {
            case OK:
                // The second word, 55, is the tile that the draw must hand back.
                l.client.script.push_back(Answer(10, Words({1, 55, 88, 8})));
                break;
            case WAIT_OTHERS:
                l.client.script.push_back(Answer(210050));
                break;
            case NO_TILE:
                l.client.script.push_back(Answer(229101));
                break;
            case TIMED_OUT:
                l.client.script.push_back(mjtest::TimeOut());
                break;
            case DOWN:
                l.client.bConnected = FALSE;
                break;
            case SERVER_TEXT:
                l.client.script.push_back(Answer(60031, {'n', 'o'}));
                break;
            case NOT_SENT:
                l.client.script.push_back(mjtest::NotSent());
                break;
        }
    };
    struct Row {
        Outcome outcome;
        BOOL bDiscard;
        DWORD dwDiscard;  // result out
        BOOL bDraw;
        int nDrawTile;  // word 1 of the reply afterwards (-7 untouched)
        BOOL bTake;
        DWORD dwTake;
        DWORD dwHu;
        BOOL bPass;
        DWORD dwTableMsg;  // waited
    };
    // Answers 210050 and 229101 count as success for a discard but not for a draw or a take,
    // though the code is passed on. Without a usable code the result is 10100. A pass waits for
    // nothing, so it fails only when it can't be sent.
    const std::vector<Row> rows = {
        {OK, TRUE, 10, TRUE, 55, TRUE, 10, 10, TRUE, 10},
        {WAIT_OTHERS, TRUE, 210050, FALSE, -7, FALSE, 210050, 210050, TRUE, 210050},
        {NO_TILE, TRUE, 229101, FALSE, -1, FALSE, 229101, 229101, TRUE, 229101},
        {TIMED_OUT, FALSE, 10100, FALSE, -7, FALSE, 10100, 10100, TRUE, 10100},
        {DOWN, FALSE, 10100, FALSE, -7, FALSE, 10100, 10100, FALSE, 10100},
        {SERVER_TEXT, FALSE, 10100, FALSE, -7, FALSE, 10100, 10100, TRUE, 10100},
        {NOT_SENT, FALSE, 10100, FALSE, -7, FALSE, 10100, 10100, FALSE, 10100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.outcome);
        CString e;
        {
            // Each sender below has its own link, so a reply used up or left over by one can't
            // affect the next.
            Link l;
            Script(l, row.outcome);
            GameRequestRecord rec;
            MJ_BuildDiscardRecord(rec, &l.app, 5);
            DWORD r = 0;
            EXPECT_EQ(l.client.SendDiscard(e, rec, &r), row.bDiscard);
            EXPECT_EQ(r, row.dwDiscard);
        }
        {
            Link l;
            Script(l, row.outcome);
            DrawBody b;
            DrawReply reply;
            // The -7 marks an untouched reply. Only OK and NO_TILE overwrite it, with 55 and -1;
            // the other outcomes must leave it alone.
            reply.SetTile(-7);
            EXPECT_EQ(l.client.SendDraw(e, b, &reply), row.bDraw);
            EXPECT_EQ(reply.GetTile(), row.nDrawTile);
        }
        {
            Link l;
            Script(l, row.outcome);
            ClaimBody b;
            DWORD r = 0;
            EXPECT_EQ(l.client.SendPengTake(e, &r, b), row.bTake);
            EXPECT_EQ(r, row.dwTake);
        }
        {
            Link l;
            Script(l, row.outcome);
            HuBody b;
            // SendHu returns the result code itself, so failure shows as 10100 and not as FALSE.
            EXPECT_EQ(l.client.SendHu(e, b), row.dwHu);
        }
        {
            Link l;
            Script(l, row.outcome);
            PassBody b;
            EXPECT_EQ(l.client.SendPass(e, b), row.bPass);
        }
        {
            Link l;
            Script(l, row.outcome);
            // A waited message with no data: length 0 goes with a null pointer.
            EXPECT_EQ(l.client.SendTableMessage(7, 0, nullptr, TRUE), row.dwTableMsg);
        }
    }
}

TEST(GameRequestResults, ANoWaitRequestOnALinkThatIsDownSaysSo) {
    Link l;
    l.client.bConnected = FALSE;
    DWORD dwResult = 0;
    CString e;
    PassBody b;
    // Request is called directly because SendPass returns only success or failure, which would
    // hide the code 1031.
    EXPECT_FALSE(l.client.Request(e, GR_PASS, b.kSize, b.Data(), &dwResult, nullptr, FALSE));
    EXPECT_EQ(dwResult, 1031u);
    // Sent without waiting: the table message answers 0.
    Link up;
    EXPECT_EQ(up.client.SendTableMessage(19840327, 0, nullptr, FALSE), 0u);
}

TEST(GameRequestResults, FixedRepliesCopyWhatTheReplyHoldsAndZeroTheRest) {
    {
        Link l;
        l.client.script.push_back(Answer(10, Words({1, 2, 3})));  // 12 of 48 bytes
        GangReply r;
        // All 48 bytes are filled with a pattern first, so any byte the sender neither copies nor
        // zeroes would show.
        for (DWORD i = 0; i < 12; ++i) r.SetWordAt(4 * i, 0xEEEEEEEE);
        ClaimBody b;
        CString e;
        ASSERT_TRUE(l.client.SendGang(e, b, &r));
        EXPECT_EQ(std::vector<BYTE>(r.Data(), r.Data() + 48), Fill(Words({1, 2, 3}), 48));
    }
    {
        Link l;
        std::vector<BYTE> longReply = Fill(Words({9, 8, 7, 6, 5, 4, 3, 2}), 40);
        // Byte 39 lies beyond the 32 bytes that the reply object holds; the sender must copy the
        // first eight words and drop the rest.
        longReply[39] = 0x77;
        l.client.script.push_back(Answer(10, longReply));
        GangKindReply r;
        ClaimBody b;
        CString e;
        DWORD res = 0;
        ASSERT_TRUE(l.client.SendGangKind(e, GR_GANG_KIND3, b, &r, &res));
        EXPECT_EQ(res, 10u);
        EXPECT_EQ(std::vector<BYTE>(r.Data(), r.Data() + 32), Words({9, 8, 7, 6, 5, 4, 3, 2}));
    }
    {
        // Only the three gang kinds: another id is refused unsent.
        Link l;
        GangKindReply r;
        ClaimBody b;
        CString e;
        DWORD res = 0;
        // The refusal still sets the result to 10100, so a caller that reads only the result sees
        // a failure too.
        EXPECT_FALSE(l.client.SendGangKind(e, 229046, b, &r, &res));
        EXPECT_EQ(res, 10100u);
        EXPECT_TRUE(l.client.sent.empty());
    }
}

TEST(GameRequestResults, WaitedTableMessageHandsOverItsReply) {
    Link l;
    l.client.script.push_back(Answer(10, {1, 2, 3, 4, 5}));
    const BYTE data[2] = {9, 9};
    DWORD dwResult = 0;
    DWORD nLength = 2;
    // nLength works both ways: it goes in as the size of the data, 2, and comes back as the size
    // of the reply, 5.
    std::unique_ptr<BYTE[]> pReply = l.client.SendTableMessageWait(19840340, &dwResult, &nLength, data);
    ASSERT_NE(pReply, nullptr);
    EXPECT_EQ(dwResult, 10u);
    ASSERT_EQ(nLength, 5u);
    EXPECT_EQ(std::vector<BYTE>(pReply.get(), pReply.get() + 5), (std::vector<BYTE>{1, 2, 3, 4, 5}));
    EXPECT_TRUE(l.client.sent[0].bWait);
    EXPECT_EQ(l.client.sent[0].body, Cat(Words({52, 70001, 19840340, 0, 2}), {9, 9}));

    l.client.script.push_back(mjtest::TimeOut());
    // The first call left 5 here, so the data length has to be set again before the next one.
    nLength = 2;
    pReply = l.client.SendTableMessageWait(19840340, &dwResult, &nLength, data);
    EXPECT_EQ(pReply, nullptr);
    EXPECT_EQ(dwResult, 10100u);
    // A failed wait returns null together with length 0, so the old data length can't be taken for
    // a reply size.
    EXPECT_EQ(nLength, 0u);
}

TEST(GameRequestTimeouts, GameRequestsWaitFiveSecondsFrameworkRequestsTheirOwn) {
    Link l;
    // Together with 220000 below, this pins the boundary: 220001 is the first id with the shorter
    // wait.
    EXPECT_EQ(l.client.GetRequestTimeout(220001), 5u);
    EXPECT_EQ(l.client.GetRequestTimeout(GR_DISCARD), 5u);
    EXPECT_EQ(l.client.GetRequestTimeout(220000), 10u);
    EXPECT_EQ(l.client.GetRequestTimeout(200110), 30u);  // the enter request keeps its 30
    HuBody b;
    CString e;
    l.client.SendHu(e, b);
    // GetRequestTimeout counts in seconds and the link in milliseconds, so 5 must arrive as 5000.
    EXPECT_EQ(l.client.sent[0].dwTimeoutMs, 5000u);
}

TEST(GameRequestLog, OneLinePerFailedWaitedGameRequestNoneForFrameworkIds) {
    mjtest::CSocketLogCapture log;
    Link l;
    CString e;
    HuBody hu;
    l.client.script.push_back(mjtest::TimeOut());
    EXPECT_EQ(l.client.SendHu(e, hu), 10100u);
    // A framework request that times out, a game request that succeeds and a
    // game request sent without waiting on a link that is down: no line.
    l.client.script.push_back(mjtest::TimeOut());
    EXPECT_FALSE(l.client.Request201140(e));
    l.client.script.push_back(Answer(10));
    EXPECT_EQ(l.client.SendHu(e, hu), 10u);
    l.client.bConnected = FALSE;
    PassBody pass;
    EXPECT_FALSE(l.client.SendPass(e, pass));
    DrawBody draw;
    DrawReply reply;
    // Unlike the pass just before, a draw waits for its reply, so the same broken link does cost a
    // log line.
    EXPECT_FALSE(l.client.SendDraw(e, draw, &reply));
    // Five requests fail or succeed above, yet only two lines may appear, in sending order: 1030
    // for the time-out and 1031 for the link that is down.
    EXPECT_EQ(log.Messages(),
              (std::vector<std::string>{"ProcoessRequest Faild,ReQuestid:229080,nResponse:1030",
                                        "ProcoessRequest Faild,ReQuestid:229000,nResponse:1031"}));
}
