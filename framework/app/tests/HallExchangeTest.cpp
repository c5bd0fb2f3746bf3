// The client's side of the hall exchange against a hall played by the test
// on a real channel: records laid out here by offset and enciphered with
// OpenSSL directly, so a fault the client's readers and writers share shows.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/app/HallExchange.h"
#include "platform/base/Clock.h"
#include "platform/win/HallChannel.h"
#include "platform/win/Window.h"
#include "testsupport/TempFolder.h"

namespace {

using Bytes = std::vector<BYTE>;

// Must hold the same bytes as the StartDataKey the fixture writes to netlink.ini. If only one of
// the two changes, the client can no longer read what Aes produces here.
const BYTE kKey[16] = {0xc2, 0x69, 0xf7, 0x2d, 0x52, 0xa4, 0xf9, 0xf1,
                       0x8a, 0x1d, 0xca, 0xc8, 0x89, 0x7a, 0x3f, 0x2a};

// Writes least significant byte first, whatever the byte order of the machine. The cast to
// unsigned keeps the shift well defined for negative values, so -1 becomes four 0xff bytes.
// Nothing checks the range: at + 4 must fit in b.
void PutInt(Bytes& b, size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<BYTE>(static_cast<uint32_t>(v) >> (8 * i));
}
// Inverse of PutInt. The bytes are gathered unsigned and converted only at the end, so ff ff ff ff
// reads back as -1.
int32_t Get(const Bytes& b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(b[at + static_cast<size_t>(i)]) << (8 * i);
    return static_cast<int32_t>(v);
}
// Copies no terminator. The text ends only because the buffers were zero-filled beforehand, and
// the caller must leave room for it.
void PutText(Bytes& b, size_t at, const std::string& s) {
    memcpy(b.data() + at, s.data(), s.size());
}

// Enciphering pads with 1 to 16 zero bytes, so 532 bytes become 544 and 544 become 560.
// Deciphering leaves that padding on, so the result is longer than the original record.
Bytes Aes(const Bytes& in, bool encrypt) {
    Bytes padded = in;
    if (encrypt) padded.resize(in.size() - in.size() % 16 + 16, 0);
    Bytes out(padded.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_CipherInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr, encrypt ? 1 : 0);
    // OpenSSL would otherwise add its own padding when enciphering and demand it when deciphering,
    // which zero padding does not satisfy. With it off, the input must be a multiple of 16, which
    // the resize above ensures when enciphering.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0, m = 0;
    EVP_CipherUpdate(ctx, out.data(), &n, padded.data(), static_cast<int>(padded.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &m);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n + m));
    return out;
}

// A 10 ms real-time pause for loops that wait on another thread.
void Pause10() {
    // Nothing is received here; the 10 ms timeout is the pause. Real time matters because WaitFor
    // also runs while a test holds the platform clock still.
    BYTE none[1];
    PlatHallRecvRaw(-1, none, 1, 10);
}

// A player record as the hall lays it out.
Bytes Player(int32_t id, int32_t seat, int32_t lookOn = 0, int32_t status = 0, int32_t silver = 1000,
             int32_t score = 0) {
    // Every record is 320 bytes, and what is not set stays zero. The 5 at offset 140 equals the
    // fixture's nTable. Room users without a seat are built with seat -1.
    Bytes p(320, 0);
    PutInt(p, 0, id);
    PutInt(p, 8, status);
    PutText(p, 20, "p" + std::to_string(id));
    PutInt(p, 80, silver);
    PutInt(p, 104, score);
    PutInt(p, 140, 5);
    PutInt(p, 144, seat);
    PutInt(p, 148, lookOn);
    return p;
}

// Describes a start record by its parts so that a test can change one thing and rebuild. The count
// words can be made to disagree with the records that really follow.
struct GameData {
    int32_t roomId = 77, typeFlags = 0;
    std::vector<Bytes> seated, users;
    std::string text;  // empty: no text block
    // A headerCount of -1 means that the level block repeats the true number of levels; any value
    // from 0 up is written as given.
    int32_t levelMode = 0, headerCount = -1;
    std::vector<std::array<int32_t, 5>> levels;
    // With -1 the real vector size is written. Setting 9 for the players leaves three records in
    // place behind a count of nine.
    int32_t playerCountWord = -1, userCountWord = -1;
    size_t cut = 0;  // bytes taken off the end

    // Lays out a 620-byte head, then 320 bytes for each seated player and each room user, then the
    // optional text and level blocks. The baseline of three players and one user gives 620 + 4 *
    // 320 = 1900 bytes.
    Bytes Build() const {
        Bytes b(620, 0);
        PutInt(b, 0, roomId);
        PutInt(b, 292, typeFlags);
        PutInt(b, 320, text.empty() ? 0 : 1);
        PutInt(b, 328, static_cast<int32_t>(levels.size()));
        PutInt(b, 444, 5);
        PutInt(b, 452, playerCountWord >= 0 ? playerCountWord : static_cast<int32_t>(seated.size()));
        PutInt(b, 456, userCountWord >= 0 ? userCountWord : static_cast<int32_t>(users.size()));
        for (const Bytes& p : seated) b.insert(b.end(), p.begin(), p.end());
        for (const Bytes& p : users) b.insert(b.end(), p.begin(), p.end());
        // Levels bring a text block with them even when there is no text, so the level block
        // always starts 360 bytes after the last player record. The word at 320 still says 0 in
        // that case.
        if (!text.empty() || !levels.empty()) {
            Bytes t(360, 0);
            PutText(t, 0, text);
            b.insert(b.end(), t.begin(), t.end());
        }
        if (!levels.empty()) {
            // Two 64-byte slots precede the entries, and the first holds the repeated count and
            // the mode. With three levels the block is 320 bytes and the last entry starts at 128
            // + 2 * 64 = 256.
            Bytes l((levels.size() + 2) * 64, 0);
            PutInt(l, 8, headerCount >= 0 ? headerCount : static_cast<int32_t>(levels.size()));
            PutInt(l, 12, levelMode);
            for (size_t i = 0; i < levels.size(); ++i)
                for (size_t k = 0; k < 5; ++k) PutInt(l, 128 + i * 64 + k * 4, levels[i][k]);
            b.insert(b.end(), l.begin(), l.end());
        }
        // Cutting comes last, so the counts in the head still promise the bytes taken off.
        b.resize(b.size() - cut);
        return b;
    }
};

// The hall: reads every datagram, answers what it is told to, keeps the rest.
class TestHall {
public:
    // The thread starts in the body, after the channel pair exists and all members are
    // constructed. Run uses m_mu and m_got, which are declared after m_reader, so starting it in
    // an initializer would be too early.
    TestHall() {
        PlatMakeHallPair(&m_fd, &m_client);
        m_reader = std::thread([this] { Run(); });
    }
    // The reader sees m_stop once its current receive returns, after 20 ms at the latest when
    // nothing comes. It must be joined before m_fd is closed, because it still reads from it.
    ~TestHall() {
        m_stop = true;
        m_reader.join();
        PlatCloseHallEnd(m_fd);
    }
    int ClientEnd() const { return m_client; }
    // The first five 32-bit words of the 24-byte head, in order, and the body behind it. The
    // length word at offset 20 is not kept, since bytes has its own size.
    struct Dg {
        DWORD kind, code, w, l, seq;
        Bytes bytes;
    };
    // Returns a copy made under the lock, so a test can index it while the reader goes on
    // appending.
    std::vector<Dg> Got() {
        std::lock_guard<std::mutex> lock(m_mu);
        return m_got;
    }
    // Waits (real time) until n datagrams came.
    bool WaitFor(size_t n) {
        // Up to 500 pauses of 10 ms, about 5 s. m_got is never emptied, so n counts from the start
        // of the test and not from the last wait. The lock is let go before each pause, or the
        // reader could not add anything.
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> lock(m_mu);
                if (m_got.size() >= n) return true;
            }
            Pause10();
        }
        return false;
    }
    void SendRecord(DWORD code, const Bytes& plain, bool encipher = true) {
        Bytes body = encipher ? Aes(plain, true) : plain;
        Bytes dg(24, 0);
        PutInt(dg, 0, HALL_DG_COPYDATA);
        PutInt(dg, 4, static_cast<int32_t>(code));
        PutInt(dg, 16, static_cast<int32_t>(++m_seq));
        PutInt(dg, 20, static_cast<int32_t>(body.size()));
        dg.insert(dg.end(), body.begin(), body.end());
        PlatHallSendRaw(m_fd, dg.data(), dg.size());
    }
    // When false, records are still kept but not acknowledged, which lets a test run a send into
    // its timeout. Atomic because the test thread sets it while the reader looks at it.
    std::atomic<bool> m_ack{true};
    // Called on the reader thread, for posts only. It is read without the lock, so set it before
    // the client posts what it should answer.
    std::function<void(const Dg&)> onPost;

private:
    // Every datagram is taken apart with the same offsets the client has to use; the body begins
    // after the 24-byte head, which must be there in full.
    void Run() {
        Bytes buf(70000);
        while (!m_stop) {
            int n = PlatHallRecvRaw(m_fd, buf.data(), buf.size(), 20);
            if (n <= 0) continue;
            Bytes b(buf.begin(), buf.begin() + n);
            Dg d{static_cast<DWORD>(Get(b, 0)),  static_cast<DWORD>(Get(b, 4)),
                 static_cast<DWORD>(Get(b, 8)),  static_cast<DWORD>(Get(b, 12)),
                 static_cast<DWORD>(Get(b, 16)), Bytes(b.begin() + 24, b.end())};
            // Acks to the hall's own records are not kept, so the counts given to WaitFor cover
            // only what the client sent of itself.
            if (d.kind == HALL_DG_ACK) continue;
            {
                std::lock_guard<std::mutex> lock(m_mu);
                // Kept before the ack goes out. Once a client's send has returned on that ack,
                // Got() already holds the record.
                m_got.push_back(d);
            }
            if (d.kind == HALL_DG_COPYDATA && m_ack) {
                // The ack carries the sequence number of the record it answers, and 1 in its w
                // word.
                Bytes ack(24, 0);
                PutInt(ack, 0, HALL_DG_ACK);
                PutInt(ack, 8, 1);
                PutInt(ack, 16, static_cast<int32_t>(d.seq));
                PlatHallSendRaw(m_fd, ack.data(), ack.size());
            }
            // The lock is free again here, so the handler may call Got(). It may also deliver an
            // answer while the test thread is still waiting inside QuerySign.
            if (d.kind == HALL_DG_POST && onPost) onPost(d);
        }
    }
    int m_fd = -1, m_client = -1;
    DWORD m_seq = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_reader;
    std::mutex m_mu;
    std::vector<Dg> m_got;
};

// Answers the client's questions from fields a test can set, and notes the calls it gets in lists
// and counters. There is no lock around any of it.
class FakeHost : public IHallHost {
public:
    HWND GetMainWnd() override { return hMain; }
    BOOL IsOffline() override { return bOffline; }
    BOOL IsMatch() override { return bMatch; }
    BOOL IsRelaunchSet() override { return bRelaunch; }
    BOOL IsLostWhilePlaying() override { return bLost; }
    BOOL IsRoundRunning() override { return bRound; }
    // Two unlike numbers, so a swap shows: the exit notice must carry 3 as word 4 and 9 as word 8.
    void GetNewerVersion(DWORD* a, DWORD* b) override {
        *a = 3;
        *b = 9;
    }
    void SetCommTarget(HWND h) override { hCommTarget = h; }
    HWND GetSignReceiver() override { return hSign; }
    void SetWaitCursor(BOOL) override {}
    void ReportHallLeave(DWORD u, int s) override { leaves.push_back({u, s}); }
    BOOL IsPlayerLeftHandled() override { return bLeftHandled; }
    void OnPlayerLeft(const HallPlayerLeft& l) override { left.push_back(l.dwUserId); }
    void ForwardRoomUser(const PlayerRecord& r) override { forwarded.push_back(r.GetUserId()); }
    void ShowPlayerDetail(const BYTE*, size_t) override { ++shown; }
    BOOL IsDetailShownFor(DWORD u) override { return u == shownFor; }
    void PlaceDetailNearPoint(DWORD u, int, int) override { placed.push_back(u); }
    // The 20 characters include the slash after the host name, so a longer host name that merely
    // begins the same way does not match.
    BOOL MaySignUrl(const char* url) override { return strncmp(url, "https://pay.example/", 20) == 0; }

    HWND hMain = nullptr, hSign = nullptr, hCommTarget = nullptr;
    BOOL bOffline = FALSE, bMatch = FALSE, bRelaunch = FALSE, bLost = FALSE, bRound = FALSE,
         bLeftHandled = TRUE;
    DWORD shownFor = 0;
    int shown = 0;
    std::vector<std::pair<DWORD, int>> leaves;
    std::vector<DWORD> left, forwarded, placed;
};

// Gives each test its own channel, window and state. m_ex works through pointers to m_host,
// m_state and m_fields, so a test steers the next call by changing these directly.
class HallExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        mjtest::CTempFolder dir;
        FILE* f = fopen(dir.Disk("netlink.ini").c_str(), "w");
        fputs("[HALL]\nStartDataKey=c269f72d52a4f9f18a1dcac8897a3f2a\n", f);
        fclose(f);
        ASSERT_TRUE(MJ_LoadHallKey(dir.Win("netlink.ini").c_str()));
        m_hHall = PlatOpenHallChannel(m_hall.ClientEnd());
        ASSERT_NE(m_hHall, nullptr);
        // The values differ from one another so that a mixed-up field shows in the records sent.
        // User 1001 and seat 2 have to agree with Baseline(), or every start is refused.
        m_fields.nGameId = 31;
        m_fields.nRoom = 200;
        m_fields.dwHallWnd = HandleToUlong(m_hHall);
        m_fields.dwUserId = 1001;
        m_fields.nTable = 5;
        m_fields.nSeat = 2;
        WNDCLASS cls{0, nullptr, nullptr, nullptr, nullptr, "HallExchangeMain"};
        RegisterClass(&cls);
        m_host.hMain = CreateWindowEx(0, "HallExchangeMain", "", 0, 0, 0, 0, 0, HWND_MESSAGE);
        // Not a real window. Only the number matters: it has to come back as the w word of the
        // sign query.
        m_host.hSign = reinterpret_cast<HWND>(uintptr_t{0x10777});
    }
    // The queue is drained so that a WM_CLOSE left by one test is not found by the next one in the
    // same process. The key is cleared for the same reason, as it outlives the fixture.
    void TearDown() override {
        PlatCloseHallChannel();
        DestroyWindow(m_host.hMain);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        }
        MJ_ClearHallKey();
    }
    // A record as the client's frame window gets it.
    BOOL Deliver(DWORD code, const Bytes& plain, bool encipher = true, HWND from = nullptr) {
        Bytes body = encipher ? Aes(plain, true) : plain;
        COPYDATASTRUCT cds{code, static_cast<DWORD>(body.size()), body.data()};
        HWND sender = from ? from : m_hHall;
        // The start data and the sign answer have entry points of their own; every other code,
        // known or not, goes to OnCopyData.
        return code == HC_START_DATA    ? m_ex.StartFromHall(sender, &cds)
               : code == HC_SIGN_ANSWER ? m_ex.OnSignAnswer(sender, &cds)
                                        : m_ex.OnCopyData(sender, &cds);
    }
    BOOL Start(const GameData& g) { return Deliver(HC_START_DATA, g.Build()); }
    // The own user 1001 sits on seat 2, as m_fields says. Seat 1 stays free, so seats and list
    // positions differ and a mix-up of the two shows.
    static GameData Baseline() {
        GameData g;
        g.seated = {Player(1000, 0), Player(1001, 2), Player(1002, 3)};
        g.users = {Player(2000, -1)};
        return g;
    }
    // Takes the message off the queue, so a second call reports only a close posted since the
    // first.
    bool WMCloseQueued() {
        MSG m;
        return PeekMessage(&m, m_host.hMain, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
    }

    TestHall m_hall;
    HWND m_hHall = nullptr;
    FakeHost m_host;
    CHallState m_state;
    HallStartFields m_fields;
    // Declared last so that what it points to is constructed before it and destroyed after it.
    CHallExchange m_ex{&m_host, &m_state, &m_fields};
};

TEST(HallCipher, KeyFromSettingsAndLengths) {
    mjtest::CTempFolder dir;
    std::string disk = dir.Disk("netlink.ini"), ini = dir.Win("netlink.ini");
    struct Case {
        const char* line;
        bool ok;
    } cases[] = {{"StartDataKey=c269f72d52a4f9f18a1dcac8897a3f2a", true},
                 {"StartDataKey=c269f72d52a4f9f18a1dcac8897a3f2", false},
                 {"StartDataKey=x269f72d52a4f9f18a1dcac8897a3f2a", false},
                 {"Other=1", false}};
    for (const Case& c : cases) {
        FILE* f = fopen(disk.c_str(), "w");
        fprintf(f, "[HALL]\n%s\n", c.line);
        fclose(f);
        EXPECT_EQ(MJ_LoadHallKey(ini.c_str()), c.ok ? TRUE : FALSE) << c.line;
    }
    // The file still holds the last case, which has no StartDataKey. This load fails and leaves no
    // key, which the encode below depends on.
    MJ_LoadHallKey(ini.c_str());
    // The 9 is a marker: a refused encode must leave the output as it was, not emptied.
    std::vector<BYTE> out{9};
    EXPECT_FALSE(EncodeHallData(4, reinterpret_cast<const BYTE*>("abcd"), &out)) << "no key, nothing done";
    EXPECT_EQ(out, std::vector<BYTE>{9});
    FILE* f = fopen(disk.c_str(), "w");
    fprintf(f, "[HALL]\n%s\n", cases[0].line);
    fclose(f);
    ASSERT_TRUE(MJ_LoadHallKey(ini.c_str()));
    // 532 is 33 blocks and 4 bytes, so 12 zero bytes are added and 544 come out.
    Bytes plain(532, 0x5a);
    ASSERT_TRUE(EncodeHallData(532, plain.data(), &out));
    EXPECT_EQ(out, Aes(plain, true)) << "the hall's own AES-128-ECB";
    Bytes full(544, 0x5a);
    ASSERT_TRUE(EncodeHallData(544, full.data(), &out));
    EXPECT_EQ(out.size(), 560u) << "a whole last block gets one more";
    std::vector<BYTE> back;
    ASSERT_TRUE(DecodeHallData(static_cast<DWORD>(out.size()), &back, out.data()));
    // Only the first 544 bytes are compared, because the deciphered data still carry the padding
    // block.
    EXPECT_TRUE(std::equal(full.begin(), full.end(), back.begin()));
    EXPECT_FALSE(DecodeHallData(17, &back, out.data()));
    MJ_ClearHallKey();
}

// Runs the parser on plain bytes, without cipher or channel. Each case changes a fresh copy of the
// baseline record, of the expected fields, or of both.
TEST_F(HallExchangeTest, StartDataTable) {
    struct Case {
        const char* what;
        std::function<void(GameData&, HallStartFields&)> change;
        bool ok;
    };
    std::vector<Case> cases = {
        {"baseline", [](GameData&, HallStartFields&) {}, true},
        {"own seat is not field 8", [](GameData&, HallStartFields& f) { f.nSeat = 3; }, false},
        {"look-on differs", [](GameData&, HallStartFields& f) { f.nLookOn = 1; }, false},
        {"own user missing", [](GameData&, HallStartFields& f) { f.dwUserId = 5; }, false},
        {"own user among room users",
         [](GameData& g, HallStartFields&) {
             // Moves the own record from the seated list to the room users. It still has seat 2,
             // so the start is accepted.
             g.seated.erase(g.seated.begin() + 1);
             g.users.push_back(Player(1001, 2));
         },
         true},
        {"65 room users",
         [](GameData& g, HallStartFields&) {
             // All 65 records are really present, so it is the count that gets refused and not a
             // short record. The next case shows that 64 is still allowed.
             g.users.clear();
             for (int i = 0; i < 65; ++i) g.users.push_back(Player(3000 + i, -1));
         },
         false},
        {"64 room users",
         [](GameData& g, HallStartFields&) {
             g.users.clear();
             for (int i = 0; i < 64; ++i) g.users.push_back(Player(3000 + i, -1));
         },
         true},
        {"nine seated players", [](GameData& g, HallStartFields&) { g.playerCountWord = 9; }, false},
        {"room users 0x7fffffff", [](GameData& g, HallStartFields&) { g.userCountWord = 0x7fffffff; }, false},
        {"a seat of 8", [](GameData& g, HallStartFields&) { g.seated[0] = Player(1000, 8); }, false},
        {"a seat of -1", [](GameData& g, HallStartFields&) { g.seated[0] = Player(1000, -1); }, false},
        {"record shorter than its counts", [](GameData& g, HallStartFields&) { g.cut = 320; }, false},
        {"33 room levels",
         [](GameData& g, HallStartFields&) {
             g.levels.assign(33, {1, 2, 3, 4, 5});
         },
         false},
        {"level block cut short",
         [](GameData& g, HallStartFields&) {
             g.levels.assign(2, {1, 2, 3, 4, 5});
             // Two levels need (2 + 2) * 64 = 256 bytes, and one byte less is enough for a
             // refusal.
             g.cut = 1;
         },
         false},
    };
    for (const Case& c : cases) {
        GameData g = Baseline();
        HallStartFields f = m_fields;
        c.change(g, f);
        CHallState s;
        // A marker from before the call. After a refusal it must still be the only text and the
        // room id must still be 0, so the checks have to come before the first change to the
        // state.
        s.texts[9] = "kept";
        std::string why;
        Bytes data = g.Build();
        BOOL ok = MJ_StartGameFromHall(&s, f, data.data(), data.size(), &why);
        EXPECT_EQ(ok, c.ok ? TRUE : FALSE) << c.what << ": " << why;
        if (!c.ok) {
            EXPECT_EQ(s.room.GetRoomId(), 0u) << c.what << ": nothing half-applied";
            EXPECT_EQ(s.texts.size(), 1u) << c.what;
        } else {
            EXPECT_EQ(s.room.GetRoomId(), 77u) << c.what;
        }
    }
}

TEST_F(HallExchangeTest, StartDataFillSeatsUsersTextsAndLevels) {
    GameData g = Baseline();
    // Split at the bars this gives a, b, an empty text and c. The empty one ends the list, so c is
    // dropped.
    g.text = "a|b||c";
    g.levels = {{100, 10, 20, 0, 50}, {200, 30, 40, 50, 100}, {300, 50, 60, 100, 200}};
    g.levelMode = 0;
    ASSERT_TRUE(Start(g));
    EXPECT_EQ(m_state.nSeatCount, 3);
    EXPECT_EQ(m_state.seats[2].GetUserId(), 1001u);
    EXPECT_EQ(m_state.seats[3].GetUserId(), 1002u);
    EXPECT_EQ(m_state.users[0].GetUserId(), 2000u);
    ASSERT_EQ(m_state.texts.size(), 2u) << "stops at the empty text";
    EXPECT_STREQ(m_state.texts[0].GetString(), "a");
    EXPECT_STREQ(m_state.texts[1].GetString(), "b");
    ASSERT_EQ(m_state.levels.size(), 3u);
    EXPECT_EQ(m_state.levels[1].nRoom, 200);
    EXPECT_EQ(m_state.levels[2].nUpperScore, 200);

    // A header that does not repeat the count leaves the list as it was.
    GameData h = Baseline();
    h.levels = {{900, 0, 0, 0, 0}};
    // The head of the record says one level, the level block says two. The start itself still
    // succeeds, but the three levels and mode 0 of the first start stay, although this record asks
    // for mode 1.
    h.headerCount = 2;
    h.levelMode = 1;
    ASSERT_TRUE(Start(h));
    EXPECT_EQ(m_state.levels.size(), 3u);
    EXPECT_EQ(m_state.nLevelMode, 0);
}

TEST_F(HallExchangeTest, StrangersOfStatus12AreLeftOutOnlyInRoomsOf0x40Without0x2) {
    for (int32_t type : {0x40, 0x42, 0}) {
        GameData g = Baseline();
        g.typeFlags = type;
        // Both 1000 and 1001 have status 12, and 1001 is the own user. For type 0x40 only 1000 is
        // dropped, which leaves two seats filled; for 0x42 and 0 all three stay.
        g.seated = {Player(1000, 0, 0, 12), Player(1001, 2, 0, 12), Player(1002, 3)};
        CHallState s;
        Bytes data = g.Build();
        ASSERT_TRUE(MJ_StartGameFromHall(&s, m_fields, data.data(), data.size(), nullptr)) << type;
        const bool skipped = type == 0x40;
        EXPECT_EQ(s.nSeatCount, skipped ? 2 : 3) << type;
        EXPECT_EQ(s.seats[0].GetUserId(), skipped ? 0u : 1000u) << type;
        EXPECT_EQ(s.seats[2].GetUserId(), 1001u) << "the own seat is always kept";
    }
}

TEST_F(HallExchangeTest, MatchStartDataGoToSeatZeroAndTitleTheWindow) {
    m_host.bMatch = TRUE;
    Bytes m(2548, 0);
    PutInt(m, 0, 55);
    PutInt(m, 572 + 8, 1);
    // The record says seat 6, yet the player must end up on seat 0 and m_fields.nSeat must be
    // rewritten from 2 to 0.
    Bytes own = Player(1001, 6);
    std::copy(own.begin(), own.end(), m.begin() + 748);
    PutText(m, 1068 + 72, "Match title");
    PutInt(m, 2300, 2);
    PutInt(m, 2304, 500);
    ASSERT_TRUE(Deliver(HC_START_DATA, m));
    EXPECT_EQ(m_fields.nSeat, 0);
    EXPECT_EQ(m_state.seats[0].GetUserId(), 1001u);
    EXPECT_EQ(m_state.matchText.Int<MatchTextBlock::kOffFeeAmount>(), 500);
    char title[64] = {};
    GetWindowText(m_host.hMain, title, sizeof title);
    EXPECT_STREQ(title, "Match title");
    Bytes shortMatch(2540, 0);  // 2544 bytes once enciphered: short of 2548
    EXPECT_FALSE(Deliver(HC_START_DATA, shortMatch));
}

TEST_F(HallExchangeTest, LaterRecordsAndTheirFaults) {
    ASSERT_TRUE(Start(Baseline()));
    // Code 4: first free slot; then with all 64 taken it is dropped.
    ASSERT_TRUE(Deliver(HC_ROOM_USER, Player(4000, -1)));
    EXPECT_EQ(m_state.users[1].GetUserId(), 4000u);
    EXPECT_EQ(m_state.table.GetRoomUserCount(), 2);
    // Fills slots 2 to 63. With the one added before, that makes 63 records forwarded to the host,
    // and the refused 65th user must not add another.
    for (int i = 2; i < 64; ++i) ASSERT_TRUE(Deliver(HC_ROOM_USER, Player(5000 + i, -1)));
    CHallState before = m_state;
    EXPECT_FALSE(Deliver(HC_ROOM_USER, Player(6000, -1)));
    EXPECT_EQ(m_state.table.GetRoomUserCount(), before.table.GetRoomUserCount());
    EXPECT_EQ(m_host.forwarded.size(), 63u);

    // Code 6: the leave report unless looking on, then OnPlayerLeft.
    Bytes left(16, 0);
    PutInt(left, 0, static_cast<int32_t>(m_fields.dwHallWnd));
    PutInt(left, 4, 1002);
    PutInt(left, 8, 5);
    PutInt(left, 12, 3);
    ASSERT_TRUE(Deliver(HC_PLAYER_LEFT, left));
    ASSERT_EQ(m_host.leaves.size(), 1u);
    EXPECT_EQ(m_host.leaves[0], (std::pair<DWORD, int>{1002, 3}));
    // When looking on, the leave report is left out but OnPlayerLeft still comes, so leaves stays
    // at 1 while left grows to 2.
    m_fields.nLookOn = 1;
    ASSERT_TRUE(Deliver(HC_PLAYER_LEFT, left));
    EXPECT_EQ(m_host.leaves.size(), 1u);
    EXPECT_EQ(m_host.left.size(), 2u);
    m_fields.nLookOn = 0;
    PutInt(left, 8, 6);  // another table
    EXPECT_FALSE(Deliver(HC_PLAYER_LEFT, left));

    // Code 7: shown; placed near the pointer unless already shown for that user.
    Bytes show(320, 0);
    PutInt(show, 0, 1000);
    ASSERT_TRUE(Deliver(HC_SHOW_PLAYER, show));
    // The first record found shownFor at 0 and was placed. This one is shown again without being
    // placed, hence two shows and one entry in placed.
    m_host.shownFor = 1000;
    ASSERT_TRUE(Deliver(HC_SHOW_PLAYER, show));
    EXPECT_EQ(m_host.shown, 2);
    EXPECT_EQ(m_host.placed, std::vector<DWORD>{1000});

    // Faults: each refused, nothing changes.
    struct Fault {
        const char* what;
        DWORD code;
        Bytes bytes;
        bool encipher;
        HWND from;
    };
    // Each entry breaks one rule. The 321 bytes go in unenciphered to keep their odd length, while
    // the 16-byte room user deciphers properly but is far short of a 320-byte record.
    std::vector<Fault> faults = {
        {"not a multiple of 16", HC_ROOM_USER, Bytes(321, 0), false, nullptr},
        {"from another window", HC_ROOM_USER, Player(7000, -1), true, m_host.hMain},
        {"room user of one block", HC_ROOM_USER, Bytes(16, 1), true, nullptr},
        {"unknown code", 99, Bytes(16, 1), true, nullptr},
    };
    size_t leaves = m_host.left.size();
    for (const Fault& f : faults) {
        before = m_state;
        EXPECT_FALSE(Deliver(f.code, f.bytes, f.encipher, f.from)) << f.what;
        EXPECT_EQ(memcmp(m_state.users[0].Data(), before.users[0].Data(), 320), 0) << f.what;
    }
    EXPECT_EQ(m_host.left.size(), leaves);
}

// Losing the connection while playing changes two things in the notice: the code goes from 2 to 5
// and word 6 from 0 to 1. The body travels unenciphered, and everything after the ten words must
// be zero.
TEST_F(HallExchangeTest, ExitNoticeCodesAndFields) {
    ASSERT_TRUE(Start(Baseline()));
    m_fields.nLookOn = 1;
    for (BOOL lost : {FALSE, TRUE}) {
        m_host.bLost = lost;
        // The index of the next datagram, since the second round finds the first notice still in
        // the list.
        size_t before = m_hall.Got().size();
        ASSERT_TRUE(m_ex.NotifyHallExit(m_host.hMain));
        ASSERT_TRUE(m_hall.WaitFor(before + 1));
        TestHall::Dg d = m_hall.Got()[before];
        EXPECT_EQ(d.code, lost ? 5u : 2u);
        ASSERT_EQ(d.bytes.size(), 188u) << "plain";
        int32_t expect[10] = {
            static_cast<int32_t>(HandleToUlong(m_host.hMain)), 1001, 5, 2, 3, 1, lost ? 1 : 0, 31, 9, 77};
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Get(d.bytes, static_cast<size_t>(i) * 4), expect[i]) << "word " << i;
        for (size_t at = 40; at < 188; ++at) EXPECT_EQ(d.bytes[at], 0) << at;
    }
    m_host.bRelaunch = TRUE;
    EXPECT_FALSE(m_ex.NotifyHallExit(m_host.hMain));
}

TEST_F(HallExchangeTest, CommandAndWindowReadyGoldenBytes) {
    ASSERT_TRUE(Start(Baseline()));
    m_ex.NotifyHallWindowReady(m_host.hMain);
    EXPECT_EQ(m_host.hCommTarget, m_host.hMain);
    // Longer than the field on purpose: only 255 characters may arrive, from offset 20 up to 275,
    // followed by zeros through the rest of the record and its padding.
    std::string url(300, 'u');
    EXPECT_EQ(m_ex.SendHallCommand(url.c_str(), 1), 1);
    ASSERT_TRUE(m_hall.WaitFor(2));
    auto got = m_hall.Got();
    EXPECT_EQ(got[0].kind, HALL_DG_POST);
    EXPECT_EQ(got[0].code, 0x9105u);
    EXPECT_EQ(got[0].w, HandleToUlong(m_host.hMain));
    EXPECT_EQ(got[0].l, 5u);
    EXPECT_EQ(got[1].code, 11u);
    ASSERT_EQ(got[1].bytes.size(), 560u) << "544 enciphered, one block longer";
    Bytes c = Aes(got[1].bytes, false);
    EXPECT_EQ(Get(c, 4), 1001);
    EXPECT_EQ(Get(c, 8), 31);
    EXPECT_EQ(Get(c, 12), 200);
    EXPECT_EQ(Get(c, 16), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(c.data()) + 20), std::string(255, 'u'));
    for (size_t at = 275; at < 560; ++at) ASSERT_EQ(c[at], 0) << at;
}

// A higher room is the entry before the current one in the list, a lower room the one after it.
// The target's last two numbers bound the score, lower end excluded: 60 fits (50, 100] of room 200
// but not (100, 200] of room 300.
TEST_F(HallExchangeTest, RoomMoves) {
    GameData g = Baseline();
    g.seated[1] = Player(1001, 2, 0, 0, 5000, 60);
    g.levels = {{100, 0, 0, 0, 50}, {200, 0, 0, 50, 100}, {300, 0, 0, 100, 200}};
    g.levelMode = 0;
    m_fields.nRoom = 100;
    ASSERT_TRUE(Start(g));
    EXPECT_EQ(m_ex.MoveToHigherRoom(), 0) << "first entry";
    m_fields.nRoom = 300;
    EXPECT_EQ(m_ex.MoveToLowerRoom(), 0) << "last entry";
    m_fields.nRoom = 200;
    EXPECT_EQ(m_ex.MoveToLowerRoom(), 0) << "score 60 not admitted to (100, 200]";
    m_host.bRound = TRUE;
    EXPECT_EQ(m_ex.MoveToHigherRoom(), 0) << "round running";
    m_host.bRound = FALSE;
    m_fields.nRoom = 999;
    EXPECT_EQ(m_ex.MoveToHigherRoom(), 0) << "room not in the list";
    // None of the refused moves may have sent anything or asked the window to close.
    EXPECT_TRUE(m_hall.Got().empty());
    EXPECT_FALSE(WMCloseQueued());

    m_fields.nRoom = 300;
    ASSERT_EQ(m_ex.MoveToHigherRoom(), 1);
    EXPECT_TRUE(WMCloseQueued());
    ASSERT_TRUE(m_hall.WaitFor(1));
    TestHall::Dg d = m_hall.Got()[0];
    EXPECT_EQ(d.code, 15u);
    EXPECT_EQ(d.w, 0u);
    ASSERT_EQ(d.bytes.size(), 176u);
    Bytes r = Aes(d.bytes, false);
    // The current room 300 is word 3 and the target room 200 is word 6.
    int32_t expect[7] = {0, 1001, 31, 300, 5, 2, 200};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Get(r, static_cast<size_t>(i) * 4), expect[i]) << "word " << i;

    // A hall that never answers: the send fails after 5 s, the window stays.
    CScopedFakeClock clock;
    m_hall.m_ack = false;
    std::atomic<int> result{-1};
    // The send blocks until its ack or its timeout, so it needs a thread of its own while this one
    // moves the clock.
    std::thread mover([&] { result = m_ex.MoveToHigherRoom(); });
    // Waits for the second record since the test began, the first being the successful move. The
    // clock may only move once the send is under way, or the 5 s would pass before its wait began.
    ASSERT_TRUE(m_hall.WaitFor(2));
    clock->AdvanceMs(5000);
    mover.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_FALSE(WMCloseQueued());
}

class HallSign : public HallExchangeTest {
protected:
    // User at 0, text from 8 and query number at 268. The number must repeat the one from the
    // client's post for the answer to reach the waiting query.
    Bytes Answer(DWORD user, const std::string& sign, DWORD query) {
        Bytes a(272, 0);
        PutInt(a, 0, static_cast<int32_t>(user));
        PutText(a, 8, sign);
        PutInt(a, 268, static_cast<int32_t>(query));
        return a;
    }
    // Sets the hall's reply and then blocks in QuerySign, so the answer runs on the hall's reader
    // thread. The callback is copied into the handler, which stays set after Ask returns.
    CString Ask(std::function<void(DWORD query)> answer) {
        m_hall.onPost = [&, answer](const TestHall::Dg& d) {
            if (d.code == HM_SIGN_QUERY) {
                EXPECT_EQ(d.w, 0x10777u);
                answer(d.l);
            }
        };
        return m_ex.QuerySign();
    }
};

TEST_F(HallSign, AnsweredWrongUserLateAndUnknown) {
    ASSERT_TRUE(Start(Baseline()));
    EXPECT_STREQ(Ask([&](DWORD q) { Deliver(HC_SIGN_ANSWER, Answer(1001, "abc123", q)); }).GetString(),
                 "abc123");
    // Another user: the event is set at once, the sign stays empty.
    EXPECT_STREQ(Ask([&](DWORD q) { Deliver(HC_SIGN_ANSWER, Answer(999, "zzz", q)); }).GetString(), "");
    // An unknown number and a text without its end are ignored.
    EXPECT_FALSE(Deliver(HC_SIGN_ANSWER, Answer(1001, "x", 12345)));
    Bytes endless = Answer(1001, "", 1);
    // Fills the text field from 8 to 263 without leaving a zero byte.
    memset(endless.data() + 8, 'a', 256);
    EXPECT_FALSE(Deliver(HC_SIGN_ANSWER, endless));
    // No answer: empty after 6 s on the platform clock; the late answer then reaches nobody.
    CScopedFakeClock clock;
    std::atomic<DWORD> asked{0};
    CString late;
    // The handler only notes the query number and sends nothing back. A number other than 0 tells
    // the loop below that the query has reached the hall.
    std::thread asker([&] { late = Ask([&](DWORD q) { asked = q; }); });
    while (asked.load() == 0) Pause10();
    clock->AdvanceMs(5999);
    clock->AdvanceMs(1);
    asker.join();
    EXPECT_STREQ(late.GetString(), "");
    // The number was valid while the query waited; after the timeout it must be as unknown as a
    // made-up one.
    EXPECT_FALSE(Deliver(HC_SIGN_ANSWER, Answer(1001, "late", asked)));
}

TEST_F(HallSign, SignedUrlsOnlyForAllowedHosts) {
    ASSERT_TRUE(Start(Baseline()));
    // Set once for all the calls below, as each signed address makes a query of its own with a new
    // number to echo.
    m_hall.onPost = [&](const TestHall::Dg& d) {
        if (d.code == HM_SIGN_QUERY) Deliver(HC_SIGN_ANSWER, Answer(1001, "s1", d.l));
    };
    // The first parameter is joined with a question mark, or with an ampersand if the address
    // already has a query, as in the next check.
    EXPECT_STREQ(m_ex.BuildSignedUrl("https://pay.example/a", TRUE).GetString(),
                 "https://pay.example/a?uid=1001&sign=s1");
    EXPECT_STREQ(m_ex.BuildSignedUrl("https://pay.example/a?x=1", TRUE).GetString(),
                 "https://pay.example/a?x=1&uid=1001&sign=s1");
    // Both ways to stay unsigned: the host refuses the address, or the caller passes FALSE for one
    // it would allow. The address then comes back unchanged.
    EXPECT_STREQ(m_ex.BuildSignedUrl("https://evil.example/a", TRUE).GetString(), "https://evil.example/a");
    EXPECT_STREQ(m_ex.BuildSignedUrl("https://pay.example/a", FALSE).GetString(), "https://pay.example/a");
}

}  // namespace
