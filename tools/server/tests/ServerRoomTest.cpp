// The room's framework requests in-process, against real tables and a fake
// clock: the safe box's rules and their order, the protection code, the
// force-quit vote, the leave rules, and the bodies the room refuses. The
// loopback tests (FrameworkServerTest) drive the same over the wire.
#include "tools/server/ServerRoom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "testsupport/LogCapture.h"
#include "testsupport/TempFolder.h"
#include "tools/server/ServerCodes.h"

namespace {

std::vector<BYTE> Words(std::initializer_list<int32_t> words, size_t nSize) {
    std::vector<BYTE> b(nSize, 0);
    size_t off = 0;
    for (int32_t w : words) {
        for (size_t i = 0; i < 4; ++i) b[off + i] = static_cast<BYTE>(static_cast<uint32_t>(w) >> (8 * i));
        off += 4;
    }
    return b;
}

int32_t WordAt(const std::vector<BYTE>& b, size_t i) {
    if (4 * i + 4 > b.size()) return -99999;
    return static_cast<int32_t>(static_cast<uint32_t>(b[4 * i]) | static_cast<uint32_t>(b[4 * i + 1]) << 8 |
                                static_cast<uint32_t>(b[4 * i + 2]) << 16 |
                                static_cast<uint32_t>(b[4 * i + 3]) << 24);
}

// A silver room whose table 2 has players at seats 0 and 2 and bots at 1 and 3.
const char kRoom[] =
    "[ROOM]\nId=7\nOptions=0x4\nTypeFlags=0x1000000\n"
    "[TABLE]\nNumber=2\nSeats=player,bot,player,bot\n"
    "[SEAT0]\nId=5001\nSilver=20000\nSafeBox=50000\nPassword=12345678\nKeyWord=123456789\nMovedToday=1000\n"
    "MovedThisMonth=20000\n"
    "[SEAT1]\nId=900101\nSilver=30000\n"
    "[SEAT2]\nId=5003\nSilver=8000\nSafeBox=2000\n"
    "[LIMITS]\nMinSilver=1000\nMaxSilver=60000\nDailyLimit=10000\nMonthlyLimit=5000000000\nWrongCodes=3\n"
    "LockMinutes=30\n";

struct CSent {
    DWORD dwLink;
    BOOL bReply;
    DWORD dwCode;
    std::vector<BYTE> body;
};

// The room with four real tables; links are seated at the scenario's table.
class CRoomRig : public IRoomHost, public ITableHost {
public:
    explicit CRoomRig(const std::string& extra = "", const std::string& base = kRoom) {
        const std::string text = base + extra;
        std::string error;
        EXPECT_TRUE(ScnParseRoomScenario(text.data(), text.size(), &m_sc, &error)) << error;
        room = std::make_unique<CServerRoom>(&m_sc, m_sc.room.nId, *this);
        for (int t = 0; t < 4; ++t) {
            m_cfg[t].nRoomId = m_sc.room.nId;
            m_cfg[t].nBots = 2;
            m_cfg[t].nSeed = 5;
            m_tables.push_back(std::make_unique<CServerTable>(t, m_cfg[t], *this));
        }
    }

    // A player of the scenario takes its seat on a link numbered after the seat.
    CRoomLink& Seat(DWORD dwUser, int nSeat) {
        const DWORD dwLink = 10 + static_cast<DWORD>(nSeat);
        CServerTable& t = *m_tables[static_cast<size_t>(m_sc.room.nTable)];
        EXPECT_EQ(t.Enter(dwUser, nSeat, dwLink), SRV_RC_ENTERED);
        CRoomLink& l = links[dwLink];
        l = CRoomLink{dwLink, dwUser, m_sc.room.nTable, nSeat, TRUE, MATCH_NONE};
        room->OnEntered(dwUser);
        t.AfterEnter();
        return l;
    }
    CServerTable& Table() { return *m_tables[static_cast<size_t>(m_sc.room.nTable)]; }

    // One request; the answer (code 0 when none) and its body.
    CServerRoom::Verdict Ask(const CRoomLink& from, DWORD dwCode, const std::vector<BYTE>& body,
                             DWORD* pdwResult = nullptr, std::vector<BYTE>* pReply = nullptr) {
        CReplyTo to;
        to.dwLink = from.dwLink;
        to.dwSeq = ++m_dwSeq;
        to.dwCode = dwCode;
        to.bWaits = TRUE;
        const size_t nBefore = sent.size();
        std::string why;
        const CServerRoom::Verdict v =
            room->OnRequest(from, dwCode, CWireBody(body.data(), static_cast<DWORD>(body.size())), to, &why);
        int nReplies = 0;
        for (size_t i = nBefore; i < sent.size(); ++i)
            if (sent[i].bReply) {
                ++nReplies;
                if (pdwResult != nullptr) *pdwResult = sent[i].dwCode;
                if (pReply != nullptr) *pReply = sent[i].body;
            }
        EXPECT_EQ(nReplies, v == CServerRoom::ROOM_MALFORMED ? 0 : 1) << "request " << dwCode << ": " << why;
        return v;
    }
    // The notifications of one code a link got since nFrom.
    std::vector<std::vector<BYTE>> Got(DWORD dwLink, DWORD dwCode, size_t nFrom = 0) const {
        std::vector<std::vector<BYTE>> out;
        for (size_t i = nFrom; i < sent.size(); ++i)
            if (!sent[i].bReply && sent[i].dwLink == dwLink && sent[i].dwCode == dwCode)
                out.push_back(sent[i].body);
        return out;
    }

    // IRoomHost and ITableHost
    void SendReply(const CReplyTo& to, DWORD dwResult, const std::vector<BYTE>& body) override {
        sent.push_back(CSent{to.dwLink, TRUE, dwResult, body});
    }
    void SendNotify(DWORD dwLink, DWORD dwCode, const std::vector<BYTE>& body) override {
        sent.push_back(CSent{dwLink, FALSE, dwCode, body});
    }
    std::vector<CRoomLink> RoomLinks() override {
        std::vector<CRoomLink> out;
        for (const auto& it : links) out.push_back(it.second);
        return out;
    }
    CServerTable* GetTable(int nTable) override {
        return nTable >= 0 && nTable < 4 ? m_tables[static_cast<size_t>(nTable)].get() : nullptr;
    }
    void SetMatchPlace(DWORD dwLink, DWORD dwUser, int nMatch, int nTable, int nSeat) override {
        CRoomLink& l = links[dwLink];
        l.dwLink = dwLink;
        l.dwUser = dwUser;
        l.nMatch = nMatch;
        l.nTable = nTable;
        l.nSeat = nSeat;
    }
    void LeaveTable(DWORD dwLink) override {
        left.push_back(dwLink);
        CRoomLink& l = links[dwLink];
        l.bSeated = FALSE;
        Table().Leave(l.nSeat, FALSE);
    }
    void OnHandEnd(const CServerTable& t, const std::vector<BYTE>& result) override {
        results.push_back(result);
        room->OnHandEnd(t);
    }
    void SeatStart(const CServerTable& t, int nSeat, DWORD dwUser, int32_t* pnScore,
                   int32_t* pnSilver) override {
        room->SeatStart(t.GetTableNo(), nSeat, dwUser, pnScore, pnSilver);
    }
    DWORD BotUser(const CServerTable& t, int nSeat) override { return room->BotUser(t.GetTableNo(), nSeat); }

    mjtest::CSocketLogCapture log{"RoomTest"};
    std::unique_ptr<CServerRoom> room;
    std::map<DWORD, CRoomLink> links;
    std::vector<CSent> sent;
    std::vector<DWORD> left;
    std::vector<std::vector<BYTE>> results;

private:
    CRoomScenario m_sc;
    CTableConfig m_cfg[4];
    std::vector<std::unique_ptr<CServerTable>> m_tables;
    DWORD m_dwSeq = 0;
};

std::vector<BYTE> Transfer(const CRoomLink& l, int32_t nAmount, int32_t nCode, int32_t nDirection) {
    std::vector<BYTE> b =
        Words({static_cast<int32_t>(l.dwUser), 357, 7, l.nTable, l.nSeat, nAmount, nCode}, 112);
    b[84] = static_cast<BYTE>(nDirection);
    return b;
}

TEST(ServerRoom, ProtectionCodeIsTheKeypadsSum) {
    const struct {
        const char* pszPassword;
        int32_t nKeyWord;
        int32_t nCode;
    } kCases[] = {
        {"12345678", 123456789, 1234 + 5678 + 12345 + 6789},
        {"123456789", 0, 1234 + 5678 + 9},                     // nine digits: four, four and one
        {"0001000200030004", 9999, 1 + 2 + 3 + 4 + 9999},      // leading zeros count as the number
        {"99999999", -123456789, 9999 + 9999 - 12345 - 6789},  // a negative key word adds negative parts
        {"9999999999999999", 2147483647, static_cast<int32_t>(4 * 9999u + 214748u + 3647u)},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(SrvProtectionCode(c.pszPassword, c.nKeyWord), c.nCode) << c.pszPassword;
}

// Each refusal of a transfer, in the order the rules are tried, with the
// words its answer carries. Each case may change one line of the room.
TEST(ServerRoom, TransfersAreRefusedByTheirRules) {
    const int32_t kCode = 1234 + 5678 + 12345 + 6789;
    const struct {
        const char* pszName;
        const char* pszLine;  // a line of the room and what it becomes, or null
        const char* pszNewLine;
        int nDirection;  // 2 into the game, 1 out of it
        int32_t nAmount;
        DWORD dwResult;
        std::vector<int32_t> words;
    } kCases[] = {
        {"more than the safe box holds", nullptr, nullptr, 2, 50001, SRV_RC_NOT_ENOUGH, {}},
        {"past the daily limit", nullptr, nullptr, 2, 9001, SRV_RC_DAILY_LIMIT, {1000, 10000}},
        {"past the room's maximum",
         "MaxSilver=60000",
         "MaxSilver=25000",
         2,
         8000,
         SRV_RC_ABOVE_MAXIMUM,
         {25000}},
        {"transfers forbidden", "TypeFlags=0x1000000", "TypeFlags=0", 2, 100, SRV_RC_NO_TRANSFERS, {}},
        {"more than the seat carries", nullptr, nullptr, 1, 20001, SRV_RC_NOT_ENOUGH, {}},
        {"below the room's minimum", nullptr, nullptr, 1, 19001, SRV_RC_BELOW_MINIMUM, {1000}},
        {"a grant's rounds",
         "MovedToday=1000",
         "MovedToday=1000\nGrantRounds=5",
         1,
         100,
         SRV_RC_GRANT_ROUNDS,
         {5}},
        {"a grant's minutes",
         "MovedToday=1000",
         "MovedToday=1000\nGrantMinutes=30",
         1,
         100,
         SRV_RC_GRANT_MINUTES,
         {30}},
        {"a grant's silver to keep",
         "MovedToday=1000",
         "MovedToday=1000\nGrantKeep=19500",
         1,
         600,
         SRV_RC_GRANT_KEEP,
         {20000, 19500}},
        {"a silver room it is not", "Options=0x4", "Options=0", 1, 100, SRV_RC_NO_TRANSFERS, {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        std::string base = kRoom;
        if (c.pszLine != nullptr) base.replace(base.find(c.pszLine), std::strlen(c.pszLine), c.pszNewLine);
        CRoomRig rig("", base);
        const CRoomLink& a = rig.Seat(5001, 0);
        DWORD dwResult = 0;
        std::vector<BYTE> reply;
        const DWORD dwCode = c.nDirection == 2 ? SRV_GR_SILVER_IN : SRV_GR_SILVER_OUT;
        EXPECT_EQ(rig.Ask(a, dwCode, Transfer(a, c.nAmount, kCode, c.nDirection), &dwResult, &reply),
                  CServerRoom::ROOM_DONE);
        EXPECT_EQ(dwResult, c.dwResult);
        std::vector<int32_t> got;
        for (size_t i = 0; i < reply.size() / 4; ++i) got.push_back(WordAt(reply, i));
        EXPECT_EQ(got, c.words);
        // Nothing moved.
        EXPECT_EQ(rig.room->GetSafeBox(5001), 50000);
        EXPECT_EQ(rig.Table().GetSeatSilver(0), 20000);
        EXPECT_TRUE(rig.Got(a.dwLink, SRV_GN_SEAT_SILVER).empty());
    }
}

TEST(ServerRoom, MonthlyLimitIsAnsweredInSixtyFourBits) {
    // Seat 0's month is nearly used up: 5,000,000,000 less 5,000.
    CRoomRig near("", [] {
        std::string b = kRoom;
        b.replace(b.find("MovedThisMonth=20000"), 20, "MovedThisMonth=4999995000");
        return b;
    }());
    const CRoomLink& a = near.Seat(5001, 0);
    DWORD dwResult = 0;
    std::vector<BYTE> reply;
    near.Ask(a, SRV_GR_SILVER_IN, Transfer(a, 5001, 1234 + 5678 + 12345 + 6789, 2), &dwResult, &reply);
    EXPECT_EQ(dwResult, SRV_RC_MONTHLY_LIMIT);
    const int64_t used = 4999995000ll, limit = 5000000000ll;
    EXPECT_EQ(reply, (Words({static_cast<int32_t>(used & 0xFFFFFFFF), static_cast<int32_t>(used >> 32),
                             static_cast<int32_t>(limit & 0xFFFFFFFF), static_cast<int32_t>(limit >> 32)},
                            16)));
}

// Two wrong codes are answered 1011, the third locks withdrawals (60029),
// and the lock holds until its minutes have passed; a right code in between
// starts the count again. Neither the password nor a code reaches the log.
TEST(ServerRoom, WrongCodesLockWithdrawalsForAWhile) {
    CRoomRig rig;
    const CRoomLink& a = rig.Seat(5001, 0);
    const int32_t kRight = 1234 + 5678 + 12345 + 6789;
    const auto in = [&](int32_t nCode) {
        DWORD r = 0;
        rig.Ask(a, SRV_GR_SILVER_IN, Transfer(a, 100, nCode, 2), &r);
        return r;
    };
    EXPECT_EQ(in(kRight + 1), SRV_RC_BAD_PARAMETER);
    EXPECT_EQ(in(kRight), SRV_RC_OK);
    EXPECT_EQ(in(0), SRV_RC_BAD_PARAMETER);
    EXPECT_EQ(in(12345678), SRV_RC_BAD_PARAMETER);
    EXPECT_EQ(in(kRight - 1), SRV_RC_CODES_LOCKED);
    EXPECT_EQ(in(kRight), SRV_RC_CODES_LOCKED);
    rig.log->AdvanceMs(30 * 60000 - 1);
    EXPECT_EQ(in(kRight), SRV_RC_CODES_LOCKED);
    rig.log->AdvanceMs(1);
    EXPECT_EQ(in(kRight), SRV_RC_OK);
    EXPECT_EQ(rig.room->GetSafeBox(5001), 50000 - 200);
    const std::string text = rig.log.Text();
    EXPECT_NE(text.find("withdrawals locked"), std::string::npos);
    for (const std::string& secret :
         {std::string("12345678"), std::string("123456789"), std::to_string(kRight)})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
}

TEST(ServerRoom, TransfersWaitForTheSeatAndTheHand) {
    CRoomRig rig;
    CRoomLink& a = rig.Seat(5001, 0);
    CRoomLink& b = rig.Seat(5003, 2);
    DWORD r = 0;
    rig.Table().Ready(0);
    rig.Ask(a, SRV_GR_SILVER_OUT, Transfer(a, 100, 0, 1), &r);
    EXPECT_EQ(r, SRV_RC_SEAT_READY);
    rig.Table().Ready(2);
    ASSERT_TRUE(rig.Table().IsHandRunning());
    rig.Ask(b, SRV_GR_SILVER_IN, Transfer(b, 100, 0, 2), &r);
    EXPECT_EQ(r, SRV_RC_ROUND_RUNNING);
    EXPECT_EQ(rig.room->GetSafeBox(5003), 2000);
}

// A transfer that goes through moves the silver and tells the table.
TEST(ServerRoom, ATransferTellsTheTable) {
    CRoomRig rig;
    CRoomLink& a = rig.Seat(5001, 0);
    CRoomLink& b = rig.Seat(5003, 2);
    DWORD r = 0;
    rig.Ask(b, SRV_GR_SILVER_OUT, Transfer(b, 3000, 0, 1), &r);
    EXPECT_EQ(r, SRV_RC_OK);
    // It names the table's base now: the poorest seat's 5,000 makes 32.
    const std::vector<BYTE> notice = Words({5003, 2, 2, 3000, 5000, 32}, 24);
    EXPECT_EQ(rig.Got(a.dwLink, SRV_GN_SEAT_SILVER), std::vector<std::vector<BYTE>>{notice});
    EXPECT_EQ(rig.Got(b.dwLink, SRV_GN_SEAT_SILVER), std::vector<std::vector<BYTE>>{notice});
    EXPECT_EQ(rig.room->GetSafeBox(5003), 5000);
    EXPECT_EQ(rig.Table().GetSeatSilver(2), 5000);
    // A player who goes and comes back carries what it had, not the scenario's silver.
    rig.Table().Leave(2, FALSE);
    rig.Seat(5003, 2);
    EXPECT_EQ(rig.Table().GetSeatSilver(2), 5000);
}

// What a hand settled stays with the player in the room: one who goes and
// sits down again carries the silver and score of the last result, the safe
// box takes from that silver, and a player who leaves a running hand pays the
// others what the escape costs.
TEST(ServerRoom, ThePlayersCarryWhatTheHandsSettled) {
    CRoomRig rig;
    rig.Seat(5001, 0);
    rig.Seat(5003, 2);
    auto after = [](const std::vector<BYTE>& r, size_t s, bool bSilver) {
        const int32_t v = WordAt(r, (bSilver ? 32 : 24) + s) + WordAt(r, (bSilver ? 48 : 40) + s);
        return bSilver && v < 0 ? 0 : v;
    };
    // Silent players: the clock plays their turns until a hand moves their silver.
    for (int hand = 0; hand < 40; ++hand) {
        rig.Table().Ready(0);
        rig.Table().Ready(2);
        for (int i = 0; i < 1000 && rig.Table().IsHandRunning(); ++i) {
            rig.log->AdvanceMs(20000);
            rig.Table().Tick();
        }
        ASSERT_FALSE(rig.Table().IsHandRunning());
        const std::vector<BYTE>& r = rig.results.back();
        if (WordAt(r, 48) != 0 || WordAt(r, 50) != 0) break;
    }
    const std::vector<BYTE> last = rig.results.back();
    ASSERT_TRUE(WordAt(last, 48) != 0 || WordAt(last, 50) != 0) << "no hand moved the players' silver";
    for (int nSeat : {0, 2}) {
        const DWORD dwUser = rig.Table().GetSeat(nSeat).dwUser;
        rig.Table().Leave(nSeat, FALSE);
        rig.Seat(dwUser, nSeat);
        EXPECT_EQ(rig.Table().GetSeatSilver(nSeat), after(last, static_cast<size_t>(nSeat), true));
        EXPECT_EQ(rig.Table().GetSeatScore(nSeat), after(last, static_cast<size_t>(nSeat), false));
    }
    // The safe box takes what the settlement left, not what the player sat down with.
    const int32_t nSettled = after(last, 0, true);
    ASSERT_GT(nSettled, 1000);
    const CRoomLink& a = rig.links[10];
    DWORD r = 0;
    rig.Ask(a, SRV_GR_SILVER_OUT, Transfer(a, nSettled + 1, 0, 1), &r);
    EXPECT_EQ(r, SRV_RC_NOT_ENOUGH);
    rig.Ask(a, SRV_GR_SILVER_OUT, Transfer(a, nSettled - 1000, 0, 1), &r);
    EXPECT_EQ(r, SRV_RC_OK);
    ASSERT_FALSE(rig.Got(a.dwLink, SRV_GN_SEAT_SILVER).empty());
    EXPECT_EQ(WordAt(rig.Got(a.dwLink, SRV_GN_SEAT_SILVER).back(), 4), 1000);
    // A leave in the middle of a hand: the leaver's loss is the others' gain.
    rig.Table().Ready(0);
    rig.Table().Ready(2);
    ASSERT_TRUE(rig.Table().IsHandRunning());
    const int32_t nBefore0 = rig.Table().GetSeatSilver(0), nBefore2 = rig.Table().GetSeatSilver(2);
    int64_t nOthers = 0;
    for (int s : {0, 1, 3}) nOthers += rig.Table().GetSeatSilver(s);
    rig.Table().Leave(2, FALSE);
    rig.Seat(5003, 2);
    const int32_t nPaid = nBefore2 - rig.Table().GetSeatSilver(2);
    EXPECT_GT(nPaid, 0);
    EXPECT_GT(rig.Table().GetSeatSilver(0), nBefore0);
    int64_t nOthersAfter = 0;
    for (int s : {0, 1, 3}) nOthersAfter += rig.Table().GetSeatSilver(s);
    EXPECT_EQ(nOthersAfter - nOthers, nPaid);
}

// What a client cannot do: name another user, table or seat, send less than
// the words read, or values out of range. The first two drop its link, the
// others count against it; none of them moves anything.
TEST(ServerRoom, BodiesThatAreNotTheCallersAreRefused) {
    CRoomRig rig;
    CRoomLink& a = rig.Seat(5001, 0);
    rig.Seat(5003, 2);
    const struct {
        const char* pszName;
        DWORD dwCode;
        std::vector<BYTE> body;
        CServerRoom::Verdict v;
    } kCases[] = {
        {"moving another user's silver", SRV_GR_SILVER_OUT, Words({5003, 357, 7, 2, 2, 100}, 112),
         CServerRoom::ROOM_MALFORMED},
        {"a transfer for another seat", SRV_GR_SILVER_OUT, Words({5001, 357, 7, 2, 1, 100}, 112),
         CServerRoom::ROOM_MALFORMED},
        {"a transfer too short for its amount", SRV_GR_SILVER_OUT, Words({5001, 357, 7, 2, 0}, 20),
         CServerRoom::ROOM_MALFORMED},
        {"a transfer of nothing", SRV_GR_SILVER_OUT, Words({5001, 357, 7, 2, 0, 0}, 112),
         CServerRoom::ROOM_BAD_VALUE},
        {"a transfer of less than nothing", SRV_GR_SILVER_IN, Words({5001, 357, 7, 2, 0, -5}, 112),
         CServerRoom::ROOM_BAD_VALUE},
        {"another user's safe box", SRV_GR_OPEN_SAFE_BOX, Words({5003, 357}, 76),
         CServerRoom::ROOM_MALFORMED},
        {"a safe-box body of one word", SRV_GR_QUERY_PROTECTION, Words({5001}, 4),
         CServerRoom::ROOM_MALFORMED},
        {"a chat line in another's name", SRV_GR_CHAT, Words({5003, 7, 2, 2}, 128),
         CServerRoom::ROOM_MALFORMED},
        {"a chat line of another room", SRV_GR_CHAT, Words({5001, 8, 2, 0}, 128),
         CServerRoom::ROOM_MALFORMED},
        {"a call to seat 4", SRV_GR_CALL_PLAYER, Words({5001, 7, 2, 0, 5003, 4}, 40),
         CServerRoom::ROOM_BAD_VALUE},
        {"a call to seat -1", SRV_GR_CALL_PLAYER, Words({5001, 7, 2, 0, 5003, -1}, 40),
         CServerRoom::ROOM_BAD_VALUE},
        {"an answer that is not yes or no", SRV_GR_EXIT_ANSWER, Words({5001, 7, 2, 0, 5003, 2}, 40),
         CServerRoom::ROOM_BAD_VALUE},
        {"an answer for another seat", SRV_GR_EXIT_ANSWER, Words({5001, 7, 2, 2, 5003, 1}, 40),
         CServerRoom::ROOM_MALFORMED},
        {"a welfare claim for activity 0", SRV_GR_WELFARE_CLAIM, Words({5001, 7, 2, 0}, 104),
         CServerRoom::ROOM_BAD_VALUE},
        {"a welfare claim shorter than its fields", SRV_GR_WELFARE_CLAIM, Words({5001, 7, 2, 0}, 56),
         CServerRoom::ROOM_BAD_VALUE},
        {"a welfare claim for another user", SRV_GR_WELFARE_CLAIM,
         Words({5003, 7, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9}, 104), CServerRoom::ROOM_MALFORMED},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const size_t nBefore = rig.sent.size();
        EXPECT_EQ(rig.Ask(a, c.dwCode, c.body), c.v);
        if (c.v != CServerRoom::ROOM_DONE) {
            for (size_t i = nBefore; i < rig.sent.size(); ++i) EXPECT_TRUE(rig.sent[i].bReply);
        }
    }
    std::vector<BYTE> mode2 = Words({5001, 7, 2, 0}, 104);
    mode2[56] = 2;
    EXPECT_EQ(rig.Ask(a, SRV_GR_WELFARE_CLAIM, mode2), CServerRoom::ROOM_BAD_VALUE);
    EXPECT_EQ(rig.room->GetSafeBox(5001), 50000);
    EXPECT_EQ(rig.room->GetSafeBox(5003), 2000);
    EXPECT_EQ(rig.Table().GetSeatSilver(2), 8000);
}

// A force-quit request: the bots agree at once; the other player's answer
// decides. A refusal ends the request; agreement lets the asker go.
TEST(ServerRoom, AForceQuitGoesWhenEveryOtherSeatAgrees) {
    for (const BOOL bAgree : {FALSE, TRUE}) {
        SCOPED_TRACE(bAgree ? "agreed" : "refused");
        CRoomRig rig;
        CRoomLink& a = rig.Seat(5001, 0);
        CRoomLink& b = rig.Seat(5003, 2);
        rig.Table().Ready(0);
        rig.Table().Ready(2);
        ASSERT_TRUE(rig.Table().IsHandRunning());
        const size_t nFrom = rig.sent.size();
        std::vector<BYTE> ask = Words({5001, 7, 2, 0}, 84);
        const std::string reason = "有急事";
        std::copy(reason.begin(), reason.end(), ask.begin() + 20);
        rig.Ask(a, SRV_GR_FORCE_QUIT, ask);
        EXPECT_EQ(rig.Got(b.dwLink, SRV_GN_FORCE_QUIT, nFrom), std::vector<std::vector<BYTE>>{ask});
        EXPECT_TRUE(rig.Got(a.dwLink, SRV_GN_FORCE_QUIT, nFrom).empty());
        // The bots' agreement, told to both players.
        const std::vector<std::vector<BYTE>> bots = {Words({900101, 7, 2, 1, 5001, 1}, 40),
                                                     Words({900000 + 4 * 2 + 3, 7, 2, 3, 5001, 1}, 40)};
        EXPECT_EQ(rig.Got(a.dwLink, SRV_GN_EXIT_ANSWER, nFrom), bots);
        EXPECT_EQ(rig.Got(b.dwLink, SRV_GN_EXIT_ANSWER, nFrom), bots);
        EXPECT_TRUE(rig.left.empty());
        const size_t nAnswer = rig.sent.size();
        rig.Ask(b, SRV_GR_EXIT_ANSWER, Words({5003, 7, 2, 2, 5001, bAgree ? 1 : 0}, 40));
        const std::vector<BYTE> echo = Words({5003, 7, 2, 2, 5001, bAgree ? 1 : 0}, 40);
        EXPECT_EQ(rig.Got(a.dwLink, SRV_GN_EXIT_ANSWER, nAnswer), std::vector<std::vector<BYTE>>{echo});
        EXPECT_EQ(rig.Got(b.dwLink, SRV_GN_EXIT_ANSWER, nAnswer), std::vector<std::vector<BYTE>>{echo});
        const std::vector<BYTE> leftNotice = Words({5001, 0, 0, 0, 0, 0, 0, 2, 1}, 36);
        if (bAgree) {
            EXPECT_EQ(rig.Got(a.dwLink, SRV_GN_PLAYER_LEFT, nAnswer),
                      std::vector<std::vector<BYTE>>{leftNotice});
            EXPECT_EQ(rig.Got(b.dwLink, SRV_GN_PLAYER_LEFT, nAnswer),
                      std::vector<std::vector<BYTE>>{leftNotice});
            EXPECT_EQ(rig.left, std::vector<DWORD>{a.dwLink});
            // Its leave ends the hand: the other player is told the game is over.
            EXPECT_FALSE(rig.Table().IsHandRunning());
            EXPECT_EQ(rig.Got(b.dwLink, SRV_GN_GAME_ABORT, nAnswer).size(), 1u);
        } else {
            EXPECT_TRUE(rig.Got(a.dwLink, SRV_GN_PLAYER_LEFT, nAnswer).empty());
            EXPECT_TRUE(rig.left.empty());
            // The request is over: a late yes changes nothing.
            rig.Ask(b, SRV_GR_EXIT_ANSWER, Words({5003, 7, 2, 2, 5001, 1}, 40));
            EXPECT_TRUE(rig.left.empty());
        }
    }
}

TEST(ServerRoom, LeavingFollowsTheRoomsRules) {
    // A room that keeps its players in a running hand.
    {
        std::string base = kRoom;
        base.replace(base.find("Options=0x4"), 11, "Options=0x4004");
        CRoomRig rig("", base);
        CRoomLink& a = rig.Seat(5001, 0);
        rig.Seat(5003, 2);
        std::vector<BYTE> body;
        EXPECT_EQ(rig.room->CheckLeave(a, &body), SRV_RC_OK);
        rig.Table().Ready(0);
        rig.Table().Ready(2);
        EXPECT_EQ(rig.room->CheckLeave(a, &body), SRV_RC_WAIT_RESULT);
    }
    // A random-seat room keeps a player for its wait, counted down.
    {
        std::string base = kRoom;
        base.replace(base.find("TypeFlags=0x1000000"), 19, "TypeFlags=0x1000008");
        CRoomRig rig("", base + "LeaveWaitSeconds=60\n");
        CRoomLink& a = rig.Seat(5001, 0);
        std::vector<BYTE> body;
        EXPECT_EQ(rig.room->CheckLeave(a, &body), SRV_RC_LEAVE_WAIT);
        EXPECT_EQ(body, Words({60}, 4));
        rig.log->AdvanceMs(45500);
        EXPECT_EQ(rig.room->CheckLeave(a, &body), SRV_RC_LEAVE_WAIT);
        EXPECT_EQ(body, Words({15}, 4));
        rig.log->AdvanceMs(14500);
        EXPECT_EQ(rig.room->CheckLeave(a, &body), SRV_RC_OK);
        EXPECT_TRUE(body.empty());
    }
}

// The timeline runs from the first entry, each step at its millisecond,
// none early; two steps of one moment go out together, in their order.
TEST(ServerRoom, TheMatchTimelineKeepsItsTimes) {
    const char kMatch[] =
        "[ROOM]\nId=9\nMatch=1\n[TABLE]\nNumber=4\n[SEAT0]\nId=6101\n[SEAT1]\nId=6102\n"
        "[TIMELINE]\n1=500 signups 3\n2=1000 begin\n3=1000 table\n4=4000 ranking\n5=4000 end\n"
        "6=7000 result 6102 1 1 0 0 0\n7=7001 result 6101 1 2 0 0 0\n";
    CRoomRig rig("", kMatch);
    CRoomLink& l = rig.links[30];
    l.dwLink = 30;
    DWORD r = 0;
    rig.log->AdvanceMs(12345);  // the clock before the entry does not count
    rig.Ask(l, SRV_GR_ENTER_MATCH, Words({6101, 0, 357, 0, 9, 4, -1}, 176), &r);
    EXPECT_EQ(r, 210500u);
    EXPECT_EQ(l.nMatch, MATCH_ENTERED);
    const struct {
        DWORD dwAtMs;
        std::vector<DWORD> codes;
    } kSteps[] = {{500, {211242}}, {1000, {211199, 211150}}, {4000, {211170, 211190}}, {7001, {211191}}};
    DWORD dwNow = 0;
    for (const auto& step : kSteps) {
        SCOPED_TRACE(step.dwAtMs);
        rig.log->AdvanceMs(step.dwAtMs - 1 - dwNow);
        size_t nFrom = rig.sent.size();
        rig.room->Tick();
        EXPECT_EQ(rig.sent.size(), nFrom) << "a step went out early";
        rig.log->AdvanceMs(1);
        dwNow = step.dwAtMs;
        rig.room->Tick();
        std::vector<DWORD> got;
        for (size_t i = nFrom; i < rig.sent.size(); ++i) got.push_back(rig.sent[i].dwCode);
        EXPECT_EQ(got, step.codes);
    }
    // The table gave the link its seat.
    EXPECT_EQ(l.nTable, 4);
    EXPECT_EQ(l.nSeat, 0);
}

// A scripted failure of the configuration query answers its code and text for
// the activity; another id still gets the record that grants nothing.
TEST(ServerRoom, AWelfareQueryFailsAsScripted) {
    CRoomRig rig("[WELFARE]\nActivity=7\nQueryFail=60031\nQueryFailText=" + mjtest::U8(u8"稍后再试") + "\n");
    std::vector<BYTE> body;
    EXPECT_EQ(rig.room->WelfareQuery(7, &body), 60031u);
    EXPECT_EQ(body, std::vector<BYTE>({0xC9, 0xD4, 0xBA, 0xF3, 0xD4, 0xD9, 0xCA, 0xD4, 0}));
    EXPECT_EQ(rig.room->WelfareQuery(8, &body), SRV_RC_OK);
    ASSERT_EQ(body.size(), 124u);
    EXPECT_EQ(WordAt(body, 1), 8);
    EXPECT_EQ(WordAt(body, 18), 2);
}

// The server's clock starts where --now puts it, moves with the platform's,
// and the activity's relative window counts from that start.
TEST(ServerRoom, TheClockStartsWhereItIsToldAndMovesOn) {
    CRoomRig rig;
    CRoomScenario sc;
    std::string error;
    const std::string text = "[ROOM]\nId=7\n[WELFARE]\nActivity=7\nBegin=-60\nEnd=+3600\n";
    ASSERT_TRUE(ScnParseRoomScenario(text.data(), text.size(), &sc, &error)) << error;
    CServerRoom room(&sc, 7, rig, 1700000000);
    EXPECT_EQ(room.Now(), 1700000000);
    EXPECT_EQ(room.GetWelfare().tBegin, 1700000000 - 60);
    EXPECT_EQ(room.GetWelfare().tEnd, 1700000000 + 3600);
    rig.log.Clock().AdvanceSeconds(5);
    EXPECT_EQ(room.Now(), 1700000005);
    room.SetClock(1800000000);
    rig.log.Clock().AdvanceSeconds(2);
    EXPECT_EQ(room.Now(), 1800000002);
    // Run-time changes count from the start too, not from the clock set later.
    ASSERT_TRUE(room.SetWelfareKey("end=+10", &error)) << error;
    EXPECT_EQ(room.GetWelfare().tEnd, 1700000010);
}

}  // namespace
