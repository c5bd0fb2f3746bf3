/*
 * Runs the game's connection against a scripted link: a test queues a reply where it needs one,
 * makes the request, then checks the outcome and the message kept in sent. Request only asks
 * whether the exchange worked, so a refusal still counts as success when an answer came back.
 * SendWaitedRequest is stricter: a refusal is a failure, and the result word says which.
 */
#include <gtest/gtest.h>

#include "game/MyGameCodes.h"
#include "game/MyGameConnect.h"
#include "testsupport/GameLinkFake.h"

using nettest::Answer;
using nettest::Words;

namespace {

// app comes first because link takes its address when it is built.
struct ConnectFixture {
    nettest::CFakeLinkApp app;
    mjtest::CScriptedGameClientOf<CMyGameConnect> link{&app};
};

}  // namespace

TEST(GameConnect, RequestAnswersTheLinksOutcomeForGameIds) {
    struct Row {
        const char* pszName;
        DWORD dwCode;
        BOOL bWait;
        nettest::ScriptedReply reply;
        BOOL bConnected;
        BOOL bExpected;
    };
    // The last row queues a good answer on a link that is down, so only the connection state can
    // make it fail.
    const Row rows[] = {
        {"waited game request answered", GR_PASS, TRUE, Answer(RC_GAME_OK), TRUE, TRUE},
        {"waited game request with a refusal", GR_PASS, TRUE, Answer(229101), TRUE, TRUE},
        {"waited game request timed out", GR_PASS, TRUE, mjtest::TimeOut(), TRUE, FALSE},
        {"waited game request not sent", GR_PASS, TRUE, mjtest::NotSent(), TRUE, FALSE},
        {"no-wait game request sent", GR_PASS, FALSE, Answer(RC_GAME_OK), TRUE, TRUE},
        {"no-wait game request not sent", GR_PASS, FALSE, mjtest::NotSent(), TRUE, FALSE},
        {"no-wait game request on a link that is down", GR_PASS, FALSE, Answer(RC_GAME_OK), FALSE, FALSE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        ConnectFixture f;
        f.link.bConnected = row.bConnected;
        f.link.script.push_back(row.reply);
        CString strError;
        DWORD dwResult = 0;
        // The buffer starts filled, so the check below proves that a failed waited request empties
        // it.
        std::vector<BYTE> reply{1, 2, 3};
        const BYTE body[8] = {};
        const BOOL bOk =
            f.link.Request(strError, row.dwCode, sizeof(body), body, &dwResult, &reply, row.bWait);
        EXPECT_EQ(bOk != FALSE, row.bExpected != FALSE);
        if (row.bWait && !bOk) {
            EXPECT_TRUE(reply.empty());
        }
    }
}

TEST(GameConnect, WelfareConfigCarriesRoomTableChairUserAndZeroUnwaited) {
    ConnectFixture f;
    EXPECT_TRUE(f.link.RequestWelfareConfig());
    ASSERT_EQ(f.link.sent.size(), 1u);
    EXPECT_EQ(f.link.sent[0].dwCode, 400001u);
    EXPECT_FALSE(f.link.sent[0].bWait);
    // Five words, 20 bytes: room 52, table 9, chair 2, user 70001 and a closing zero.
    EXPECT_EQ(f.link.sent[0].body, Words({52, 9, 2, 70001, 0}));
}

TEST(GameConnect, WaitedRequestResults) {
    struct Row {
        const char* pszName;
        nettest::ScriptedReply reply;
        BOOL bExpected;
        DWORD dwExpectedResult;
    };
    // A timeout and a failed send both give 10100, so the result word cannot tell them apart.
    // dwResult starts at 0, so each expected value must have been written by the call.
    const Row rows[] = {
        {"accepted", Answer(RC_GAME_OK, {9, 9}), TRUE, 10},
        {"refused", Answer(229101), FALSE, 229101},
        {"timed out", mjtest::TimeOut(), FALSE, 10100},
        {"not sent", mjtest::NotSent(), FALSE, 10100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        ConnectFixture f;
        f.link.script.push_back(row.reply);
        CString strError = "old";
        DWORD dwResult = 0;
        BYTE body[64] = {};
        // SendWaitedRequest is given no length. The mark in the last byte shows that all 64 bytes
        // go out.
        body[63] = 0x5A;
        EXPECT_EQ(f.link.SendWaitedRequest(strError, 229470, body, &dwResult) != FALSE,
                  row.bExpected != FALSE);
        EXPECT_EQ(dwResult, row.dwExpectedResult);
        ASSERT_EQ(f.link.sent.size(), 1u);
        EXPECT_TRUE(f.link.sent[0].bWait);
        ASSERT_EQ(f.link.sent[0].body.size(), 64u);
        EXPECT_EQ(f.link.sent[0].body[63], 0x5A);
    }
}
