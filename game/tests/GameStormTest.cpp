// The hostile server's notifications against this game's own notification
// handler and view on the headless table host: every well-formed one is
// taken, every malformed one refused before it changes anything, every relay
// from a user not at the chair it names taken and dropped; the table's
// sprite bookkeeping holds after each.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/MyGameNotify.h"
#include "game/tests/MyMainGameTable.h"
#include "testsupport/GameStorm.h"
#include "testsupport/LogCapture.h"

namespace {

using mjtest::CGameStorm;
using mjtest::CStormItem;
using mjtest::CStormTable;
using mjtest::STORM_REFUSED;
using mjtest::StormPushLine;
using mytable::kOwnChair;
using mytable::Table;

constexpr DWORD kUsers[4] = {7001, 7002, 7003, 7004};
constexpr int kRoom = 310;

// The last items sent, for a failure's text.
std::string Last(const std::vector<std::string>& history) {
    std::string s;
    for (size_t i = history.size() > 6 ? history.size() - 6 : 0; i < history.size(); ++i)
        s += history[i] + "\n";
    return s;
}

struct StormTable : Table {
    StormTable() {
        for (int i = 0; i < 4; ++i) host.app.PutSeat(i, kUsers[i], ("p" + std::to_string(i)).c_str());
        host.app.PutMyUser(kUsers[kOwnChair], kOwnChair);
        handler.SetApp(&host.app);
        host.app.pNotify = &handler;
    }
    CMyGameNotify handler;
};

TEST(GameStorm, TheClientTakesWhatIsWellFormedAndRefusesTheRest) {
    StormTable t;
    CStormTable seats;
    for (int i = 0; i < 4; ++i) seats.adwUser[i] = kUsers[i];
    seats.nOwnChair = kOwnChair;
    seats.nRoom = kRoom;
    CGameStorm storm(20261216, seats);
    int nCounts[3] = {};
    std::vector<std::string> history;
    for (int i = 0; i < 2000; ++i) {
        const CStormItem it = i % 2 == 0 ? storm.WellFormed() : storm.Malformed();
        ++nCounts[it.nExpect];
        const int nTaken =
            t.handler.DispatchNotify(it.dwCode, it.body.data(), static_cast<DWORD>(it.body.size()));
        ASSERT_EQ(nTaken, it.nExpect == STORM_REFUSED ? 0 : 1)
            << "item " << i << ": " << it.dwCode << " of " << it.body.size() << " bytes, " << it.strWhat;
        std::string fault;
        ASSERT_TRUE(t.view->CheckTable(&fault))
            << "after item " << i << " (" << it.dwCode << "): " << fault << "\n"
            << Last(history);
        t.host.Tick(3, 40);
        ASSERT_TRUE(t.view->CheckTable(&fault))
            << "after item " << i << " (" << it.dwCode << ") and 120 ms: " << fault << "\n"
            << Last(history);
        history.push_back(StormPushLine(0, it).substr(0, 120));
    }
    // Every kind of outcome came up.
    for (const int n : nCounts) EXPECT_GT(n, 50);
}

// How often a captured log (any day's file) holds text.
int Count(const mjtest::CLogCapture& log, const std::string& text) {
    std::string all;
    for (const auto& e : std::filesystem::directory_iterator(log.Folder().Path()))
        if (e.path().extension() == ".log") all += log.Read(e.path().filename().string());
    int n = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) ++n;
    return n;
}

// The chat lines, welfare activities and share texts of random bytes: each
// short one refused, every other taken; a voice for each of the phrases said
// by a seated player and for nothing else; the table's bookkeeping holds.
TEST(GameStorm, ChatAndTheGamesOwnPathsTakeRandomBytes) {
    mjtest::CLogCapture log;
    StormTable t;
    // The bubble and the pictures of the codes the storm's lines use.
    std::vector<mjtest::FixtureImage> pictures = {{"聊天泡泡背景", 150, 100, 5, 90}};
    for (const char* code : {"嗯哈", "白眼", "微笑", "大哭", "猪头", "炸弹", "胡牌", "玫瑰"})
        pictures.push_back({std::string("vtf") + code, 48, 48, 3, 91});
    t.host.LoadPictures(pictures);
    CStormTable seats;
    for (int i = 0; i < 4; ++i) seats.adwUser[i] = kUsers[i];
    seats.nOwnChair = kOwnChair;
    seats.nRoom = kRoom;
    CGameStorm storm(20261218, seats);
    int nVoices = 0, nRefused = 0;
    for (int i = 0; i < 1500; ++i) {
        const CStormItem it = i % 3 == 0   ? storm.ChatLine()
                              : i % 3 == 1 ? storm.WelfareBody()
                                           : storm.ShareTextsBody();
        nVoices += it.bVoice ? 1 : 0;
        nRefused += it.nExpect == STORM_REFUSED ? 1 : 0;
        const int nTaken =
            t.handler.DispatchNotify(it.dwCode, it.body.data(), static_cast<DWORD>(it.body.size()));
        ASSERT_EQ(nTaken, it.nExpect == STORM_REFUSED ? 0 : 1)
            << "item " << i << ": " << it.dwCode << " of " << it.body.size() << " bytes, " << it.strWhat;
        std::string fault;
        ASSERT_TRUE(t.view->CheckTable(&fault)) << "after item " << i << " (" << it.strWhat << "): " << fault;
        t.host.Tick(1, 40);
    }
    EXPECT_GT(nVoices, 10);
    EXPECT_GT(nRefused, 300);
    EXPECT_EQ(Count(log, "chat voice: "), nVoices);
    EXPECT_GT(Count(log, "chat bubble picture: "), 0);
}

TEST(GameStorm, ASeedMakesOneStorm) {
    CStormTable seats;
    for (int i = 0; i < 4; ++i) seats.adwUser[i] = kUsers[i];
    CGameStorm a(7, seats), b(7, seats), c(8, seats);
    bool bDiffers = false;
    for (int i = 0; i < 200; ++i) {
        const CStormItem x = i % 2 ? a.Malformed() : a.WellFormed();
        const CStormItem y = i % 2 ? b.Malformed() : b.WellFormed();
        const CStormItem z = i % 2 ? c.Malformed() : c.WellFormed();
        ASSERT_EQ(StormPushLine(1, x), StormPushLine(1, y)) << i;
        bDiffers = bDiffers || StormPushLine(1, x) != StormPushLine(1, z);
    }
    EXPECT_TRUE(bDiffers);
}

}  // namespace
