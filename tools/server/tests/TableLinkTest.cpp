// Table scripts over loopback: the server plays a scenario's table script
// and the game client's own server link (net/ServerConnection) looks on or
// plays a seat with its own small request writers. What each seat receives
// is checked against golden transcripts, read from the server's seat log
// and matched, message by message, with what the client took off the wire.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/base/Clock.h"
#include "rules/MJTiles.h"
#include "rules/MyGameTable.h"
#include "testsupport/TempFolder.h"
#include "tools/server/Scenario.h"
#include "tools/server/ServerCodes.h"
#include "tools/server/ServerWire.h"
#include "tools/server/tests/LinkClient.h"
#include "tools/server/tests/ServerRig.h"
#include "tools/server/tests/TableChecks.h"

namespace {

namespace fs = std::filesystem;
using namespace servertest;

constexpr DWORD kRoom = 1;
constexpr DWORD kLooker = 7000;

DWORD SeatUser(int nSeat) {
    return 8000 + static_cast<DWORD>(nSeat);
}

// A scenario beside its table script, in a folder of its own, and the server
// settings that play it with a seat log.
struct CScriptFolder {
    mjtest::CTempFolder folder;
    CScriptFolder(const std::string& script, const char* pszSeats) {
        std::ofstream(folder.Disk("play.table"), std::ios::binary) << script;
        std::ofstream ini(folder.Disk("play.ini"));
        ini << "[ROOM]\nId=" << kRoom << "\n[TABLE]\nNumber=0\nSeats=" << pszSeats << "\nScript=play.table\n";
        for (int s = 0; s < 4; ++s) ini << "[SEAT" << s << "]\nId=" << SeatUser(s) << "\n";
        ini << "[LOOKON1]\nId=" << kLooker << "\nSeat=0\n";
    }
    std::string Settings(const std::string& extra = "") const {
        return "Scenario=" + folder.Disk("play.ini") + "\nSeatLog=" + folder.Disk("seats.jsonl") + "\n" +
               extra;
    }
    std::string SeatLog() const { return mjtest::ReadWholeFile(folder.Disk("seats.jsonl")); }
};

long Field(const std::string& line, const char* pszKey) {
    const std::string key = std::string("\"") + pszKey + "\":";
    const size_t at = line.find(key);
    return at == std::string::npos ? -999999 : std::strtol(line.c_str() + at + key.size(), nullptr, 10);
}

// The seat log's message lines of a seat's player (or its looker-on), the
// clock's ticks set to 0; with bOut only what the server sent it unasked.
std::vector<std::string> SeatLines(const std::string& log, int nSeat, bool bLooker, bool bOut) {
    std::vector<std::string> out;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        if (line.find("\"dir\":") == std::string::npos || Field(line, "seat") != nSeat ||
            Field(line, "looker") != (bLooker ? 1 : 0))
            continue;
        if (bOut && line.find("\"dir\":\"out\"") == std::string::npos) continue;
        const size_t comma = line.find(',');
        out.push_back("{\"tick\":0" + line.substr(comma));
    }
    return out;
}

std::string Joined(const std::vector<std::string>& lines, size_t nFrom = 0) {
    std::string s;
    for (size_t i = nFrom; i < lines.size(); ++i) s += lines[i] + "\n";
    return s;
}

// Compares with a golden file (SRV_UPDATE_GOLDEN=1 writes it anew).
void ExpectGolden(const std::string& name, const std::string& got) {
    const std::string path = std::string(SRV_GOLDEN_DIR) + "/" + name + ".jsonl";
    if (std::getenv("SRV_UPDATE_GOLDEN") != nullptr) mjtest::WriteWholeFile(path, got);
    EXPECT_EQ(got, mjtest::ReadWholeFile(path)) << name;
}

// The lines up to the first hand's result, that included.
std::vector<std::string> FirstHand(std::vector<std::string> lines) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (Field(lines[i], "code") == static_cast<long>(SRV_GN_ROUND_RESULT)) {
            lines.resize(i + 1);
            break;
        }
    return lines;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// What the client took off the wire is what the server logged sending it, in
// order (with bFirst, of what it took first: more may have come since).
void ExpectReceived(const CLinkClient& c, const std::vector<std::string>& outLines, BOOL bFirst = FALSE) {
    std::string got, want;
    const size_t nTaken = bFirst ? std::min(c.notices.size(), outLines.size()) : c.notices.size();
    for (size_t i = 0; i < nTaken; ++i) got += std::to_string(c.notices[i].dwCode) + " ";
    for (const std::string& l : outLines) want += std::to_string(Field(l, "code")) + " ";
    ASSERT_EQ(got, want);
    for (size_t i = 0; i < outLines.size(); ++i) {
        EXPECT_EQ(static_cast<long>(c.notices[i].dwCode), Field(outLines[i], "code")) << i;
        EXPECT_EQ(static_cast<long>(c.notices[i].body.size()), Field(outLines[i], "size")) << i;
    }
}

// Pumps the clients' queue until pDone answers true (or 20 s).
bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 400 && !done(); ++i) CTestClient::Pump(50);
    return done();
}

std::vector<int> OwnOfKind(const std::vector<BYTE>& roundStart, const char* pszKind) {
    std::vector<int> out;
    for (size_t w = 53; w < 85; ++w) {
        const int id = WordOf(roundStart, w);
        if (id >= 0 && id < 136 && MJ_GetTileKind(id, 3) == SrvTileKind(pszKind)) out.push_back(id);
    }
    return out;
}

// A table message as the client writes it: room, user, kind, 0, length, data.
std::vector<BYTE> TableMessage(DWORD dwUser, DWORD dwKind, std::initializer_list<int32_t> data) {
    std::vector<BYTE> b = Words(
        {static_cast<int32_t>(kRoom), static_cast<int32_t>(dwUser), static_cast<int32_t>(dwKind), 0, 32},
        20 + 32);
    size_t at = 20;
    for (int32_t w : data) {
        for (int i = 0; i < 4; ++i)
            b[at + static_cast<size_t>(i)] = static_cast<BYTE>(static_cast<uint32_t>(w) >> (8 * i));
        at += 4;
    }
    return b;
}

// Waits until each client holds every message the seat log says went to it,
// then checks them against each other and the seat's whole transcript
// (requests, answers, messages) against its golden file.
void ExpectTranscripts(const CScriptFolder& play, const std::string& name,
                       std::initializer_list<std::pair<int, CLinkClient*>> seats) {
    // Until the log has not grown for half a second (a loaded machine can hold
    // the server's thread between two lines of one step for longer than one
    // pump) and each client holds what it says went to it.
    std::string last;
    int nQuiet = 0;
    for (int i = 0; i < 150; ++i) {
        CTestClient::Pump(100);
        const std::string now = play.SeatLog();
        nQuiet = now == last ? nQuiet + 1 : 0;
        bool bAll = nQuiet >= 5;
        for (const auto& s : seats)
            bAll = bAll && s.second->notices.size() >= SeatLines(now, s.first, false, true).size();
        if (bAll) break;
        last = now;
    }
    const std::string log = play.SeatLog();
    for (const auto& s : seats) {
        SCOPED_TRACE("seat " + std::to_string(s.first));
        ExpectReceived(*s.second, SeatLines(log, s.first, false, true));
        ExpectGolden(name + "_seat" + std::to_string(s.first), Joined(SeatLines(log, s.first, false, false)));
    }
}

void Ready(std::initializer_list<CLinkClient*> clients) {
    // One after the other, so that every transcript has one order.
    for (CLinkClient* c : clients) {
        CString error;
        EXPECT_TRUE(c->conn.SendStart(error)) << error.GetString();
        EXPECT_TRUE(PumpUntil([&] {
            for (const CTestNotice& n : c->notices)
                if (n.dwCode == SRV_GN_PLAYER_STARTED && WordOf(n.body, 3) == c->app.nMySeat) return true;
            return false;
        }));
    }
}

// Seat 2 pengs the banker's 9s while seat 1, one suit waiting on it, may still
// win: the peng waits (210050). When seat 1 passes, seat 2 is told the claims
// are over (229165), takes again and gets its peng; when seat 1 wins, the hand ends.
TEST(TableLink, APengOutrankedByAWinWaitsOverTheLink) {
    const std::string deal =
        "banker 0\ndice 3 4\nindicator 1m\nhand 0 9s 3m 4m 5m 3p 4p 5p 6p 7p 8p 7z 7z 4z 4z\n"
        "hand 1 1s 1s 2s 3s 4s 4s 5s 6s 7s 8s 7s 7s 7s\nhand 2 9s 9s 5m 6m 7m 1p 2p 3p 6p 7p 8p 1z 2z\n"
        "seat 0 discard 9s\nseat 0 pass\nseat 3 pass\n";
    for (const bool bWin : {false, true}) {
        SCOPED_TRACE(bWin ? "the win" : "the pass");
        CScriptFolder play(deal, "bot,player,player,bot");
        CServerRig rig(play.Settings());
        CLinkClient p1(rig, SeatUser(1), 0, 1, kRoom), p2(rig, SeatUser(2), 0, 2, kRoom);
        Ready({&p1, &p2});
        ASSERT_TRUE(
            PumpUntil([&] { return p1.Count(SRV_GN_DISCARD) >= 1 && p2.Count(SRV_GN_DISCARD) >= 1; }));
        const std::vector<BYTE> d1 = p1.Of(SRV_GN_DISCARD, 1)[0], d2 = p2.Of(SRV_GN_DISCARD, 1)[0];
        const int tile = WordOf(d2, 21);
        EXPECT_EQ(WordOf(d1, 6 + 1), 0x28);  // seat 1 may win or pass
        EXPECT_EQ(WordOf(d2, 6 + 2), 0x21);  // seat 2 may peng or pass
        const std::vector<int> nines = OwnOfKind(p2.Of(SRV_GN_ROUND_START, 1).at(0), "9s");
        ASSERT_EQ(nines.size(), 2u);
        EXPECT_EQ(p2.Send(SRV_GR_PENG_TAKE, {0, tile, nines[0], nines[1]}, 64), SRV_RC_WAIT_OTHERS);
        if (bWin) {
            EXPECT_EQ(p1.Send(SRV_GR_HU, {0, tile, 1}, 48), SRV_RC_OK);
            ASSERT_TRUE(PumpUntil([&] { return p2.Count(SRV_GN_ROUND_RESULT) >= 1; }));
            EXPECT_EQ(WordOf(p2.Of(SRV_GN_ROUND_RESULT, 1)[0], 134), 1);
            EXPECT_EQ(p2.Count(SRV_GN_CLAIM_END), 0u);
        } else {
            EXPECT_EQ(p1.Send(SRV_GR_PASS, {0, tile}, 24, FALSE), 0u);
            ASSERT_TRUE(PumpUntil([&] { return p2.Count(SRV_GN_CLAIM_END) >= 1; }));
            EXPECT_EQ(p2.Send(SRV_GR_PENG_TAKE, {0, tile, nines[0], nines[1]}, 64), SRV_RC_OK);
            ASSERT_TRUE(PumpUntil([&] { return p1.Count(SRV_GN_PENG_TAKEN) >= 1; }));
            EXPECT_EQ(WordOf(p1.Of(SRV_GN_PENG_TAKEN, 1)[0], 3), 2);
            EXPECT_EQ(p2.Count(SRV_GN_PENG_TAKEN), 0u);  // it lays the peng from its answer
        }
        ExpectTranscripts(play, bWin ? "link_peng_outranked_won" : "link_peng_outranked_passed",
                          {{1, &p1}, {2, &p2}});
        EXPECT_EQ(rig.Failures(), std::vector<std::string>{});
    }
}

// Seat 0 draws the tile that completes its hand (the draw answer's hu flag)
// and wins on it. Before that, its status and wild-tile messages about
// another chair reach no one; its own status message reaches both players.
TEST(TableLink, AWinOnTheOwnDrawAndMessagesForAnotherChair) {
    const std::string deal =
        "banker 1\ndice 3 4\nindicator 1m\nhand 0 1s 1s 2s 3s 4s 4s 5s 6s 7s 8s 7s 7s 7s\n"
        "hand 1 1z 9m 9m 9m 1p 2p 3p 5p 6p 7p 2z 2z 6p 8p\nhand 2 3m 4m 5m 6m 7m 8m 3p 3p 4p 4p 6z 6z 3z\n"
        "draws 9s\nseat 1 discard 1z\nseat 3 pass\n";
    CScriptFolder play(deal, "player,bot,player,bot");
    CServerRig rig(play.Settings());
    CLinkClient p0(rig, SeatUser(0), 0, 0, kRoom), p2(rig, SeatUser(2), 0, 2, kRoom);
    Ready({&p0, &p2});
    ASSERT_TRUE(PumpUntil([&] { return p0.Count(SRV_GN_CLAIM_END) >= 1; }));
    std::vector<BYTE> reply;
    ASSERT_EQ(p0.Send(SRV_GR_DRAW, {}, 16, TRUE, &reply), SRV_RC_OK);
    ASSERT_EQ(reply.size(), SrvDrawReply::SIZE);
    const int drawn = WordOf(reply, SrvDrawReply::W_TILE);
    EXPECT_EQ(MJ_GetTileKind(drawn, 3), SrvTileKind("9s"));
    EXPECT_EQ(WordOf(reply, SrvDrawReply::W_FLAGS), 8);
    const int own = OwnOfKind(p0.Of(SRV_GN_ROUND_START, 1).at(0), "1s").at(0);
    CString error;
    for (const std::vector<BYTE>& m : {TableMessage(SeatUser(0), SRV_TM_AUTO_ON, {2}),
                                       TableMessage(SeatUser(0), SRV_TM_WILD_PENDING, {2, own, 1}),
                                       TableMessage(SeatUser(0), SRV_TM_WILD_DECISION, {0, own, 1, 1}),
                                       TableMessage(SeatUser(0), SRV_TM_AUTO_ON, {0})}) {
        DWORD dwResult = 0;
        std::vector<BYTE> answer;
        EXPECT_TRUE(p0.conn.Request(error, SRV_GR_TABLE_MESSAGE, static_cast<DWORD>(m.size()), m.data(),
                                    &dwResult, &answer, TRUE));
        EXPECT_EQ(dwResult, SRV_RC_OK);
        EXPECT_TRUE(answer.empty());
    }
    ASSERT_TRUE(PumpUntil(
        [&] { return p2.Count(SRV_GN_TABLE_MESSAGE) >= 1 && p0.Count(SRV_GN_TABLE_MESSAGE) >= 1; }));
    EXPECT_EQ(p0.Send(SRV_GR_HU, {0, drawn, 2}, 48), SRV_RC_OK);
    ASSERT_TRUE(PumpUntil([&] { return p2.Count(SRV_GN_ROUND_RESULT) >= 1; }));
    const std::vector<BYTE> result = p2.Of(SRV_GN_ROUND_RESULT, 1)[0];
    EXPECT_EQ(WordOf(result, 134), 0);
    EXPECT_EQ(WordOf(result, 135), drawn);
    // Only the status message about its own chair went out, to both players.
    for (CLinkClient* c : {&p0, &p2}) {
        const std::vector<std::vector<BYTE>> relayed = c->Of(SRV_GN_TABLE_MESSAGE, 1);
        ASSERT_EQ(relayed.size(), 1u);
        EXPECT_EQ(static_cast<DWORD>(WordOf(relayed[0], 2)), SRV_TM_AUTO_ON);
        EXPECT_EQ(c->Count(SRV_TM_WILD_PENDING) + c->Count(SRV_TM_WILD_DECISION), 0u);
    }
    ExpectTranscripts(play, "link_self_drawn_win", {{0, &p0}, {2, &p2}});
    EXPECT_EQ(rig.Failures(), std::vector<std::string>{});
}

// A player whose link goes mid-hand: the other player hears it (211240), and
// the player comes back with 210210 holding the rules' snapshot of its seat,
// then 211160 with the same; its "I am here" reaches the other as 19840324.
TEST(TableLink, APlayerReturnsMidHand) {
    std::mutex lock;
    std::vector<BYTE> snapshot;
    CScriptFolder play("seed 11\n", "player,bot,player,bot");
    CServerRig rig(play.Settings(),
                   [&](CServerTable& table, int nSeat, BOOL bReply, DWORD dwCode, const std::vector<BYTE>&) {
                       if (!bReply || dwCode != SRV_RC_REENTERED) return;
                       std::lock_guard<std::mutex> guard(lock);
                       snapshot.assign(MyTableState::SIZE, 0);
                       table.Rules().FillSnapshot(snapshot.data(), MyTableState::SIZE, nSeat, FALSE);
                   });
    CLinkClient p0(rig, SeatUser(0), 0, 0, kRoom);
    auto p2 = std::make_unique<CLinkClient>(rig, SeatUser(2), 0, 2, kRoom);
    Ready({&p0, p2.get()});
    ASSERT_TRUE(PumpUntil([&] { return p2->Count(SRV_GN_ROUND_START) >= 1; }));
    p2.reset();
    ASSERT_TRUE(PumpUntil([&] { return p0.Count(SRV_GN_PLAYER_OFFLINE) >= 1; }));
    EXPECT_EQ(WordOf(p0.Of(SRV_GN_PLAYER_OFFLINE, 1)[0], 0), static_cast<int32_t>(SeatUser(2)));
    CLinkClient back(rig, SeatUser(2), 0, 2, kRoom, FALSE, MyTableState::SIZE);
    ASSERT_TRUE(back.bEntered);
    EXPECT_EQ(back.app.calls.back(), "OnEnterReply210");
    {
        std::lock_guard<std::mutex> guard(lock);
        EXPECT_EQ(back.app.tableBlock, snapshot);
    }
    ASSERT_TRUE(PumpUntil([&] { return back.Count(SRV_GN_TABLE_STATE) >= 1; }));
    EXPECT_EQ(back.notices.front().dwCode, SRV_GN_TABLE_STATE);
    EXPECT_EQ(back.notices.front().body, back.app.tableBlock);
    CString error;
    const std::vector<BYTE> present = TableMessage(SeatUser(2), SRV_TM_PRESENT, {});
    EXPECT_TRUE(back.conn.Request(error, SRV_GR_TABLE_MESSAGE, static_cast<DWORD>(present.size()),
                                  present.data(), nullptr, nullptr, TRUE));
    ASSERT_TRUE(PumpUntil([&] { return p0.Count(SRV_GN_TABLE_MESSAGE) >= 1; }));
    const std::vector<BYTE> relayed = p0.Of(SRV_GN_TABLE_MESSAGE, 1)[0];
    EXPECT_EQ(static_cast<DWORD>(WordOf(relayed, 2)), SRV_TM_BACK);
    EXPECT_EQ(WordOf(relayed, 5), 2);
    EXPECT_EQ(back.Count(SRV_GN_TABLE_MESSAGE), 0u);
    EXPECT_EQ(rig.Failures(), std::vector<std::string>{});
}

// A looker-on asks to see the hand of the player it watches: the question
// reaches that player, whose answer goes to both (229570) and, when it
// allows, the hand to the looker-on (229580). The player cannot ask.
TEST(TableLink, ALookerOnAsksToSeeAHand) {
    for (const bool bAllow : {true, false}) {
        SCOPED_TRACE(bAllow ? "allowed" : "refused");
        CScriptFolder play("seed 5\n", "bot,player,bot,bot");
        CServerRig rig(play.Settings());
        CLinkClient p1(rig, SeatUser(1), 0, 1, kRoom);
        // Between hands the looker-on enters as a player would: no table state.
        CLinkClient looker(rig, kLooker, 0, 1, kRoom, TRUE, MyTableState::SIZE);
        EXPECT_EQ(looker.app.calls.back(), "OnEnterReply200");
        Ready({&p1});
        ASSERT_TRUE(PumpUntil([&] { return looker.Count(SRV_GN_ROUND_START) >= 1; }));
        EXPECT_EQ(looker.Count(SRV_GN_TABLE_STATE), 0u);
        for (size_t i = 53; i < 85; ++i) EXPECT_EQ(WordOf(looker.Of(SRV_GN_ROUND_START, 1)[0], i), -1);
        EXPECT_EQ(p1.Send(SRV_GR_ASK_VIEW_HAND, {}, 32), SRV_RC_OK);  // a player asking: logged, nothing sent
        EXPECT_EQ(looker.Send(SRV_GR_ASK_VIEW_HAND, {}, 32), SRV_RC_OK);
        ASSERT_TRUE(PumpUntil([&] { return p1.Count(SRV_GN_ASK_VIEW_HAND) >= 1; }));
        EXPECT_EQ(WordOf(p1.Of(SRV_GN_ASK_VIEW_HAND, 1)[0], 0), static_cast<int32_t>(kLooker));
        CString error;
        EXPECT_TRUE(p1.conn.AnswerViewHand(error, kLooker, bAllow ? 1 : 0)) << error.GetString();
        ASSERT_TRUE(PumpUntil([&] { return looker.Count(SRV_GN_VIEW_HAND_RESULT) >= 1; }));
        if (bAllow) {
            const std::vector<std::vector<BYTE>> shown = looker.Of(SRV_GN_SHOW_HANDS, 1);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(WordOf(shown[0], 1), 1);
            EXPECT_GE(WordOf(shown[0], 2), 13);  // 14 on its turn
            EXPECT_LE(WordOf(shown[0], 2), 14);
        } else {
            CTestClient::Pump(100);
            EXPECT_EQ(looker.Count(SRV_GN_SHOW_HANDS), 0u);
        }
        EXPECT_EQ(p1.Of(SRV_GN_VIEW_HAND_RESULT, 1).size(), 1u);
        EXPECT_EQ(p1.Count(SRV_GN_SHOW_HANDS), 0u);
        EXPECT_NE(rig.Log().find("a player, asks to see a hand: refused"), std::string::npos);
        EXPECT_EQ(rig.Failures(), std::vector<std::string>{});
    }
}

// A chat line reaches the looker-on as it reaches the players: its client
// too speaks a phrase and shows the speaker's bubble.
TEST(TableLink, ALookerOnHearsTheTablesChat) {
    CScriptFolder play("seed 5\n", "bot,player,bot,bot");
    CServerRig rig(play.Settings());
    CLinkClient p1(rig, SeatUser(1), 0, 1, kRoom);
    CLinkClient looker(rig, kLooker, 0, 1, kRoom, TRUE, MyTableState::SIZE);
    // The text "abcd" at byte 48 (word 12), then its NUL.
    p1.Send(SRV_GR_CHAT, {0, 0, 0, 0, 0, 0, 0, 0, 0x64636261}, 60, FALSE);
    ASSERT_TRUE(
        PumpUntil([&] { return looker.Count(SRV_GN_CHAT_LINE) >= 1 && p1.Count(SRV_GN_CHAT_LINE) >= 1; }));
    for (CLinkClient* c : {&p1, &looker}) {
        const std::vector<BYTE> line = c->Of(SRV_GN_CHAT_LINE, 1)[0];
        EXPECT_EQ(WordOf(line, 0), static_cast<int32_t>(SeatUser(1)));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.data()) + 36, 6), "abcd\r\n");
    }
    EXPECT_EQ(looker.Count(SRV_GN_CHAT_LINE), 1u);
    EXPECT_EQ(rig.Failures(), std::vector<std::string>{});
}

// The push port's table commands over loopback: "state" sends a seated
// user its table state now, "table" runs a script step (the hu offer, a
// drop); the seat log shows what the player got; bad commands are answered
// with an error.
TEST(TableLink, ThePushPortDrivesATable) {
    CScriptFolder play("seed 11\n", "player,bot,bot,bot");
    CServerRig rig(play.Settings("PushPort=any\n"));
    CLinkClient p0(rig, SeatUser(0), 0, 0, kRoom);
    Ready({&p0});
    ASSERT_TRUE(PumpUntil([&] { return p0.Count(SRV_GN_ROUND_START) >= 1; }));
    CPushClient push(rig.server->GetPushPort());
    EXPECT_EQ(push.Line("state " + std::to_string(SeatUser(0))), "ok");
    ASSERT_TRUE(PumpUntil([&] { return p0.Count(SRV_GN_TABLE_STATE) >= 1; }));
    EXPECT_EQ(p0.Of(SRV_GN_TABLE_STATE, 1)[0].size(), MyTableState::SIZE);
    EXPECT_EQ(push.Line("table 0 push huoffer 2"), "ok");
    ASSERT_TRUE(PumpUntil([&] { return p0.Count(SRV_TM_HU_OFFER) >= 1; }));
    EXPECT_EQ(WordOf(p0.Of(SRV_TM_HU_OFFER, 1)[0], 2), 1);
    for (const char* pszBad : {"state 4242", "table 9 seat 1 pass", "table 0 seat 7 pass"})
        EXPECT_EQ(push.Line(pszBad).rfind("error: ", 0), 0u) << pszBad;
    const std::string before = play.SeatLog();
    EXPECT_EQ(SeatLines(before, 0, false, true).size(), p0.notices.size());
    EXPECT_NE(before.find("\"dir\":\"out\",\"code\":211160"), std::string::npos);
    EXPECT_NE(before.find("\"dir\":\"out\",\"code\":19840342"), std::string::npos);
    // A drop: the link goes as a misbehaving client's would; the seat stays, played by the clock.
    EXPECT_EQ(push.Line("table 0 drop 0"), "ok");
    bool bClosed = false;
    PumpUntil([&] {
        for (const CTestNotice& n : p0.notices) bClosed = bClosed || n.bLibrary;
        return bClosed;
    });
    EXPECT_TRUE(bClosed);
    // Nobody's link left, the clock-out rule plays the seat to the hand's end.
    EXPECT_TRUE(PumpUntil([&] { return play.SeatLog().find("\"event\":\"result\"") != std::string::npos; }));
    EXPECT_EQ(rig.Failures(), std::vector<std::string>{});
}

// Every table script of tools/scenarios played by four bots reaches a
// looker-on over the link exactly as its golden transcript says.
TEST(TableLink, EveryScriptReachesALookerOnAsItsTranscriptSays) {
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(SRV_SCENARIO_DIR))
        if (e.path().extension() == ".table") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        CScriptFolder play(mjtest::ReadWholeFile(file.string()), "bot,bot,bot,bot");
        std::vector<std::string> lines;
        {
            CServerRig rig(play.Settings());
            CLinkClient looker(rig, kLooker, 0, 0, kRoom, TRUE, MyTableState::SIZE);
            ASSERT_TRUE(looker.bEntered);
            // Entered before the first hand: as at an idle table, no table state.
            EXPECT_EQ(looker.app.calls.back(), "OnEnterReply200");
            ASSERT_TRUE(PumpUntil([&] { return looker.Count(SRV_GN_ROUND_RESULT) >= 1; }));
            EXPECT_EQ(rig.Failures(), std::vector<std::string>{});
            EXPECT_EQ(looker.Count(SRV_GN_TABLE_STATE), 0u);
            // The result is the last message of the hand: the log holds all the looker-on got
            // of it. A script of more hands plays on meanwhile: its first hand is compared.
            lines = FirstHand(SeatLines(play.SeatLog(), 0, true, true));
            ExpectReceived(looker, lines, TRUE);
        }
        ASSERT_FALSE(lines.empty());
        // From the look-on answer on, the table's transcript of the first hand.
        const std::string golden = std::string(SRV_GOLDEN_DIR) + "/" + file.stem().string() + ".jsonl";
        EXPECT_EQ(Joined(lines), Joined(FirstHand(Lines(mjtest::ReadWholeFile(golden)))));
    }
}

}  // namespace
