/*
 * Checks the platform helpers for text, machine id, hall folders and sounds, mostly against tables
 * of input and expected result. The plain text helpers need no setup. The id and folder tests
 * redirect the system folder to a temporary one and replace the adapter list and the random bytes
 * through hooks; the sound tests redirect the module folder and install a player that records.
 * These settings live outside the fixtures, so each TearDown puts them back before the temporary
 * folder goes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "framework/app/PlatformUtil.h"
#include "framework/app/tests/FrameworkTestSupport.h"
#include "platform/base/NetAdapters.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/base/Random.h"
#include "platform/base/SystemFolder.h"
#include "platform/base/SystemSound.h"

namespace {

TEST(TrimSpacesTest, RemovesOnlyOuterBlanks) {
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"  a b  ", "a b"}, {"    ", ""}, {"", ""}, {"x", "x"}, {"\tx \t", "\tx \t"}, {" 中文 ", "中文"},
    };
    for (const Case& c : cases) {
        // TrimSpaces takes a writable buffer, so each literal is copied first. Only ' ' is
        // trimmed: "\tx \t" stays whole because tabs stand at both ends.
        std::string buf = c.text;
        EXPECT_STREQ(TrimSpaces(buf.data()), c.want) << "[" << c.text << "]";
    }
}

TEST(WealthTitleTest, AtAndAroundEveryThreshold) {
    // Title k holds from 100 x 2^k up to the next threshold less one.
    const char* const titles[] = {"临时工", "合同工",   "正式工",     "副主管",  "主管",
                                  "副经理", "经理",     "副总经理",   "总经理",  "副总裁",
                                  "总裁",   "董事",     "副董事长",   "董事长",  "富豪",
                                  "大富豪", "超级富豪", "超级大富豪", "世界首富"};
    char buf[64];
    for (int k = 0; k <= 18; ++k) {
        // The thresholds run from 100 to 100 << 18 = 26214400, well inside an int, one for each of
        // the 19 titles.
        const int t = 100 << k;
        // One below a threshold still has the title before it: 199 gives titles[0]. Below 100
        // there is none in the list, so 99 has its own word.
        const char* below = k == 0 ? "待业" : titles[k - 1];
        SCOPED_TRACE(t);
        EXPECT_STREQ(GetWealthTitle(t - 1, buf, sizeof(buf)), below);
        EXPECT_STREQ(GetWealthTitle(t, buf, sizeof(buf)), titles[k]);
        EXPECT_STREQ(GetWealthTitle(t + 1, buf, sizeof(buf)), titles[k]);
    }
    struct Case {
        int silver;
        const char* want;
    };
    const Case ends[] = {{0, "待业"}, {-1, "负债"}, {INT_MIN, "负债"}, {INT_MAX, "世界首富"}};
    for (const Case& c : ends) EXPECT_STREQ(GetWealthTitle(c.silver, buf, sizeof(buf)), c.want) << c.silver;
}

TEST(WealthTitleTest, FitsTheBufferWithoutSplittingACharacter) {
    char buf[WEALTH_TITLE_SIZE];
    // 13107200 is 100 << 17, the threshold of the longest title.
    EXPECT_STREQ(GetWealthTitle(13107200, buf, sizeof(buf)), "超级大富豪");  // the longest, 10 bytes
    char small[6];
    // The fill makes a missing terminator show, as the buffer would otherwise be zero only by
    // chance.
    memset(small, 'x', sizeof(small));
    EXPECT_STREQ(GetWealthTitle(13107200, small, 6), "超级");  // 5 bytes of room: two characters
    // Two bytes leave room for one besides the NUL, which is less than a character, so the text is
    // empty and not half a character.
    EXPECT_STREQ(GetWealthTitle(100, small, 2), "");
}

TEST(ParseColorTextTest, ThreeBlankSeparatedNumbers) {
    struct Case {
        const char* text;
        COLORREF want;
    };
    // Red is the lowest byte, so "1 2 3" is 0x030201. A missing number repeats the one before: "10
    // 20" gives red 0x0A and 0x14 for both green and blue. Each number keeps only its low byte, so
    // 256, -1 and 511 become 00, FF and FF.
    const Case cases[] = {
        {"1 2 3", 0x030201},      {"", 0x123456},  // the default
        {"255", 0xFFFFFF},        {"10 20", 0x14140A}, {"1   2   3", 0x030201},
        {" 7 8 9", 0x080707},  // the first blank is the leading one: green repeats red
        {"256 -1 511", 0xFFFF00}, {"abc", 0x000000},   {"1\t2\t3", 0x010101},  // only ' ' separates
    };
    for (const Case& c : cases) EXPECT_EQ(ParseColorText(c.text, 0x123456), c.want) << "[" << c.text << "]";
    EXPECT_EQ(ParseColorText(nullptr, 0x123456), 0x123456u);
}

TEST(IntToTextTest, DecimalText) {
    EXPECT_STREQ(IntToText(0), "0");
    EXPECT_STREQ(IntToText(-42), "-42");
    // The least int is worth its own check because its magnitude does not fit in an int, so it
    // cannot be handled by negating it first.
    EXPECT_STREQ(IntToText(INT_MIN), "-2147483648");
    EXPECT_STREQ(IntToText(INT_MAX), "2147483647");
}

// The address is copied without a length check and must fit the adapter's array; the longest used
// here is eight bytes.
PlatNetAdapter Adapter(DWORD type, std::vector<BYTE> address) {
    PlatNetAdapter a;
    a.dwType = type;
    a.uAddressLength = static_cast<UINT>(address.size());
    for (size_t i = 0; i < address.size(); ++i) a.address[i] = address[i];
    return a;
}

// The system folder in a temporary folder, a fixed adapter list and fixed
// random bytes for the duration of one test.
class HallTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSystemFolderForTests(m_tmp.Path().c_str());
        // The bytes run A0, A1, A2 and so on, which makes the id built from them predictable.
        SetRandomBytesHook([](void* p, size_t n) {
            for (size_t i = 0; i < n; ++i) static_cast<BYTE*>(p)[i] = static_cast<BYTE>(0xA0 + i);
            return true;
        });
    }
    void TearDown() override {
        SetSystemFolderForTests(nullptr);
        SetRandomBytesHook(nullptr);
        SetNetAdaptersHook(nullptr);
    }
    void UseAdapters(std::vector<PlatNetAdapter> list) {
        // The lambda holds its own copy of the list, so a temporary passed in may go before the
        // hook is called.
        SetNetAdaptersHook([list] { return list; });
    }
    std::string Ini() const { return m_tmp.Win("qorb.ini"); }
    std::string StoredId() const {
        char buf[64];
        // The default differs from any id used here, so a missing key can be told from a stored
        // value.
        GetPrivateProfileString("SYSTEM", "UniqueID", "<none>", buf, sizeof(buf), Ini().c_str());
        return buf;
    }
    std::string Id() {
        char id[HALL_UNIQUE_ID_SIZE];
        // The buffer is filled with 'x' and its last byte must come back as NUL even when the id
        // is as short as "abc123", so the function has to write the end of the buffer every time.
        memset(id, 'x', sizeof(id));
        GetHallUniqueID(id);
        EXPECT_EQ(id[HALL_UNIQUE_ID_SIZE - 1], '\0');
        return id;
    }

    mjtest::CTempFolder m_tmp;
};

TEST_F(HallTest, MachineIdFromEthernetAddresses) {
    const PlatNetAdapter eth1 = Adapter(MIB_IF_TYPE_ETHERNET, {0x52, 0x54, 0x00, 0xAB, 0xCD, 0x01});
    const PlatNetAdapter eth2 = Adapter(MIB_IF_TYPE_ETHERNET, {0x02, 0x42, 0xAC, 0x11, 0x00, 0x02});
    const PlatNetAdapter eth3 = Adapter(MIB_IF_TYPE_ETHERNET, {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x03});
    const PlatNetAdapter wifi = Adapter(IF_TYPE_IEEE80211, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11});
    const PlatNetAdapter lo = Adapter(MIB_IF_TYPE_LOOPBACK, {0x22, 0x22, 0x22, 0x22, 0x22, 0x22});
    const PlatNetAdapter wide = Adapter(MIB_IF_TYPE_ETHERNET, {1, 2, 3, 4, 5, 6, 7, 8});
    struct Case {
        const char* name;
        std::vector<PlatNetAdapter> list;
        const char* want;
    };
    // Ethernet addresses are joined as lower-case hex in list order, then padded with '0' or cut
    // to 31 characters. Three six-byte addresses make 36 digits, so the third loses its last five
    // and ends at "deadbee".
    const Case cases[] = {
        {"one", {eth1}, "525400abcd010000000000000000000"},
        {"others skipped", {wifi, eth1, lo}, "525400abcd010000000000000000000"},
        {"several in order", {eth1, wifi, eth2, eth3}, "525400abcd010242ac110002deadbee"},
        {"eight-byte address", {wide, eth1}, "0102030405060708525400abcd01000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseAdapters(c.list);
        EXPECT_EQ(Id(), c.want);
    }
    EXPECT_EQ(StoredId(), "<none>") << "an adapter id is not stored";
}

TEST_F(HallTest, MachineIdWithoutEthernetComesFromQorbIni) {
    // The list is not empty but has no Ethernet entry, and that is what sends the function on to
    // the ini file.
    UseAdapters({Adapter(IF_TYPE_IEEE80211, {1, 2, 3, 4, 5, 6}), Adapter(MIB_IF_TYPE_LOOPBACK, {})});
    struct Case {
        const char* stored;
        const char* want;
    };
    const Case cases[] = {
        {"abc123", "abc123"},
        {"0123456789abcdef0123456789abcdefXYZ", "0123456789abcdef0123456789abcde"},  // 31 characters
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "UniqueID", c.stored, Ini().c_str()));
        EXPECT_EQ(Id(), c.want);
        EXPECT_EQ(StoredId(), c.stored) << "a stored id is left as it is";
    }
}

TEST_F(HallTest, MachineIdIsMadeAndKeptWhenThereIsNone) {
    UseAdapters({});
    const std::string made = Id();
    EXPECT_EQ(made, "a0a1a2a3a4a5a6a7a8a9aaabacadae");  // 30 hex digits of the fixed random bytes
    EXPECT_EQ(StoredId(), made);
    // With other random bytes a newly made id would be all fives, so an equal result can only come
    // from the stored one.
    SetRandomBytesHook([](void* p, size_t n) {
        memset(p, 0x55, n);
        return true;
    });
    EXPECT_EQ(Id(), made) << "the kept id is used again";
}

TEST_F(HallTest, HallFoldersFromTheKeptPath) {
    struct Case {
        const char* exePath;  // nullptr: no key
        const char* root;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Hall\\Hall.exe", "C:\\Program Files\\Hall\\"},
        {"\\home\\me\\hall\\hall", "\\home\\me\\hall\\"},
        {"大厅\\游戏.exe", "大厅\\"},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        // A null value removes the key, which gives the last case its missing path. The folders
        // follow the new value in each round, so they are not held over from an earlier call.
        ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "ExePath", c.exePath, Ini().c_str()));
        EXPECT_STREQ(GetHallExePath(), c.exePath != nullptr ? c.exePath : "");
        EXPECT_STREQ(GetHallRootDir(), c.root);
        // The root keeps its trailing backslash and the file name is simply appended. With no path
        // stored the result is therefore a relative one.
        EXPECT_STREQ(GetAdvertDomainFile(), (std::string(c.root) + "Share\\advert\\domain.dat").c_str());
    }
}

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { SetModuleFolderForTests(m_tmp.Path().c_str()); }
    void TearDown() override {
        SetModuleFolderForTests(nullptr);
        SetSystemSoundPlayer(nullptr);
    }
    mjtest::CTempFolder m_tmp;
};

TEST_F(SoundTest, PlaysTheFileBesideTheProgramFromMemory) {
    // Twelve bytes of header are enough, since the player below only records what it is handed.
    const std::vector<BYTE> wave = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    ASSERT_TRUE(WriteBytes(m_tmp.Disk("resources/sound/29012.wav"), wave));
    EXPECT_STREQ(GetSoundResourcePath(29012), m_tmp.Win("resources\\sound\\29012.wav").c_str());

    std::vector<BYTE> played;
    UINT flags = 0;
    int calls = 0;
    // The player writes to this test's locals by reference, so it must be removed before they go
    // out of scope. It copies the bytes and does not keep the pointer.
    SetSystemSoundPlayer([&](const BYTE* p, DWORD n, UINT f) {
        played.assign(p, p + n);
        flags = f;
        ++calls;
        return TRUE;
    });
    EXPECT_TRUE(PlaySoundResource(29012, SND_ASYNC));
    EXPECT_EQ(played, wave);
    EXPECT_EQ(flags, SND_ASYNC | SND_MEMORY | SND_NODEFAULT);

    // The bytes are kept once read, as a locked resource is.
    std::filesystem::remove(m_tmp.Disk("resources/sound/29012.wav"));
    // Clearing first means the next comparison cannot pass on bytes left from the first call.
    played.clear();
    EXPECT_TRUE(PlaySoundResource(29012, SND_SYNC));
    EXPECT_EQ(played, wave);

    EXPECT_FALSE(PlaySoundResource(29013, SND_ASYNC)) << "no such sound";
    // Only the two calls that succeeded reached the player; the missing sound stopped before it.
    EXPECT_EQ(calls, 2);
    SetSystemSoundPlayer(nullptr);
    EXPECT_FALSE(PlaySoundResource(29012, SND_ASYNC)) << "no player";
}

}  // namespace
