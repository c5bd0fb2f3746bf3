// The remembered amounts in their files, the keypad's code and the shuffle.
#include "framework/panels/SafeBoxAmounts.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "platform/base/Profile.h"
#include "platform/base/Random.h"
#include "testsupport/TempFolder.h"

namespace {

std::vector<int> Loaded(const std::string& ini, const char* key) {
    std::list<int> amounts;
    MJ_LoadRecentAmounts(ini.c_str(), key, amounts);
    return {amounts.begin(), amounts.end()};
}

std::vector<int> Parsed(const std::string& text) {
    std::list<int> amounts;
    MJ_ParseRecentAmounts(text.data(), text.size(), amounts);
    return {amounts.begin(), amounts.end()};
}

// The random source as a seeded generator, so the statistics are repeatable.
class CSeededRandom {
public:
    explicit CSeededRandom(unsigned seed) : m_gen(seed) {
        SetRandomBytesHook([this](void* p, size_t n) {
            auto* b = static_cast<unsigned char*>(p);
            for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(m_gen());
            return true;
        });
    }
    ~CSeededRandom() { SetRandomBytesHook({}); }
    unsigned Next() { return static_cast<unsigned>(m_gen()); }

private:
    std::mt19937 m_gen;
};

// Pearson's statistic of the position x digit table against equal counts.
double ChiSquare(const std::array<std::array<int, 10>, 10>& table, int showings) {
    const double expected = showings / 10.0;
    double chi = 0;
    for (const auto& row : table)
        for (int count : row) chi += (count - expected) * (count - expected) / expected;
    return chi;
}

}  // namespace

TEST(QuickAmounts, Fix5DecidesTheDefaultsAndASavedEmptyFieldIsZero) {
    mjtest::CTempFolder dir;
    const std::string file = dir.Win("70001.dat");
    int amounts[kQuickAmountCount] = {};

    // No file, then Fix0-Fix4 without Fix5: the six defaults either way.
    MJ_LoadQuickAmounts(file.c_str(), amounts);
    EXPECT_EQ(std::vector<int>(amounts, amounts + 6), (std::vector<int>{100, 200, 500, 1000, 10000, 30000}));
    dir.Write("70001.dat", "[FIXDEPOSIT]\r\nFix0=7\r\nFix1=8\r\nFix2=9\r\nFix3=10\r\nFix4=11\r\n");
    MJ_LoadQuickAmounts(file.c_str(), amounts);
    EXPECT_EQ(amounts[0], 100);
    EXPECT_EQ(amounts[5], 30000);

    // What the dialog saves with its fifth field empty comes back with Fix4 = 0.
    const int saved[kQuickAmountCount] = {1, 2, 3, 99999999, 0, 6};
    ASSERT_TRUE(MJ_SaveQuickAmounts(file.c_str(), saved));
    char text[32];
    GetPrivateProfileString("FIXDEPOSIT", "Fix4", "", text, sizeof(text), file.c_str());
    EXPECT_STREQ(text, "0");
    MJ_LoadQuickAmounts(file.c_str(), amounts);
    EXPECT_EQ(std::vector<int>(amounts, amounts + 6), (std::vector<int>{1, 2, 3, 99999999, 0, 6}));

    // A value that is no number reads 0.
    dir.Write("70001.dat", "[FIXDEPOSIT]\r\nFix0=abc\r\nFix1=12x\r\nFix5=5\r\n");
    MJ_LoadQuickAmounts(file.c_str(), amounts);
    EXPECT_EQ(amounts[0], 0);
    EXPECT_EQ(amounts[1], 12);
    EXPECT_EQ(amounts[5], 5);
}

TEST(QuickAmounts, AFailedWriteIsReported) {
    mjtest::CTempFolder dir;
    dir.Write("blocker", "a file where a folder should be");
    const int saved[kQuickAmountCount] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(MJ_SaveQuickAmounts(dir.Win("blocker/users.dat").c_str(), saved));
}

TEST(RecentAmounts, ListsAreReadWithinTheirLimits) {
    std::string hundredTen;
    for (int i = 1; i <= 110; ++i) hundredTen += std::to_string(i) + "|";
    std::vector<int> firstHundred;
    for (int i = 1; i <= 100; ++i) firstHundred.push_back(i);
    // The cut at 1,023 bytes falls inside "12345": its first four digits remain.
    std::string longText(1018, '0');
    longText += "|12345|77|";
    const struct {
        const char* what;
        std::string text;
        std::vector<int> want;
    } cases[] = {
        {"junk, zero, empty fields and a duplicate", "0|abc|50||50|", {50, 50}},
        {"no trailing bar", "5|6", {5, 6}},
        {"a rest after the hundredth bar is ignored", hundredTen, firstHundred},
        {"only the first 1023 bytes", longText, {1234}},
        {"sign and blanks as a decimal reader takes them", " -7| +8|9x|", {-7, 8, 9}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Parsed(c.text), c.want) << c.what;
}

TEST(RecentAmounts, AddingKeepsSixWithoutDuplicatesAndWritesTheList) {
    mjtest::CTempFolder dir;
    const std::string ini = dir.Win("game.ini");
    dir.Write("game.ini", "[DEPOSIT]\r\nSave=100|200|300|400|500|600|\r\nTake=1|2|3|4|5|6|7|8|9|10|\r\n");

    std::list<int> save;
    MJ_LoadRecentAmounts(ini.c_str(), "Save", save);
    EXPECT_FALSE(MJ_AddRecentAmount(save, 300)) << "a known amount changes nothing";
    EXPECT_EQ(MJ_FormatRecentAmounts(save), CString("100|200|300|400|500|600|"));
    EXPECT_TRUE(MJ_AddRecentAmount(save, 700));
    EXPECT_EQ(MJ_FormatRecentAmounts(save), CString("200|300|400|500|600|700|"));

    // A hand-edited list of ten stays ten: one leaves, one comes.
    std::list<int> take;
    MJ_LoadRecentAmounts(ini.c_str(), "Take", take);
    EXPECT_EQ(take.size(), 10u);
    EXPECT_TRUE(MJ_AddRecentAmount(take, 11));
    EXPECT_EQ(MJ_FormatRecentAmounts(take), CString("2|3|4|5|6|7|8|9|10|11|"));
    EXPECT_TRUE(Loaded(dir.Win("missing.ini"), "Save").empty());
}

TEST(KeyPadCode, GroupsOfFourPlusTheKeyWordsQuotientAndRemainder) {
    // Written out here rather than taken from the code: groups from the left.
    auto expected = [](const std::string& digits, int keyWord) {
        int sum = 0;
        for (size_t i = 0; i < digits.size(); i += 4) sum += std::stoi(digits.substr(i, 4));
        return sum + keyWord / 10000 + keyWord % 10000;
    };
    const struct {
        std::string digits;
        int keyWord;
        int code;
    } cases[] = {
        {"12345678", 123456789, 1234 + 5678 + 12345 + 6789},
        {"123456789", 0, 1234 + 5678 + 9},               // n = 9: 4, 4, 1
        {"0001000200030004", 10000, 1 + 2 + 3 + 4 + 1},  // n = 16, leading zeros
        {"99999999", 9999, 9999 + 9999 + 9999},          // below 10000: adds itself once
        {"00000000", -123456, -12 - 3456},               // negative: both parts negative
        {"9999999999999999", 2147483647, 4 * 9999 + 214748 + 3647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MJ_KeyPadCode(c.digits.c_str(), c.digits.size(), c.keyWord), c.code) << c.digits;
        EXPECT_EQ(c.code, expected(c.digits, c.keyWord)) << c.digits;
    }
}

TEST(KeyShuffle, EveryDigitIsEquallyLikelyAtEveryPosition) {
    constexpr int kShowings = 100000;
    // 81 degrees of freedom; 140 is far beyond the 0.1% point (about 124).
    constexpr double kBound = 140;
    CSeededRandom random(20261215);

    std::array<std::array<int, 10>, 10> table{};
    int keys[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (int s = 0; s < kShowings; ++s) {
        // Each showing permutes the previous order, as the keypad does.
        ASSERT_TRUE(MJ_ShuffleKeys(keys, 10));
        for (int pos = 0; pos < 10; ++pos) ++table[pos][keys[pos]];
    }
    EXPECT_LT(ChiSquare(table, kShowings), kBound);

    // The naive swap with any position, from a fresh order each time, fails the same bound.
    std::array<std::array<int, 10>, 10> naive{};
    for (int s = 0; s < kShowings; ++s) {
        int a[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        for (int i = 0; i < 10; ++i) std::swap(a[i], a[random.Next() % 10]);
        for (int pos = 0; pos < 10; ++pos) ++naive[pos][a[pos]];
    }
    EXPECT_GT(ChiSquare(naive, kShowings), kBound);
}

TEST(KeyShuffle, AFailingSourceLeavesTheKeysAsTheyWere) {
    SetRandomBytesHook([](void*, size_t) { return false; });
    int keys[10] = {3, 1, 4, 0, 5, 9, 2, 6, 8, 7};
    const std::vector<int> before(keys, keys + 10);
    EXPECT_FALSE(MJ_ShuffleKeys(keys, 10));
    EXPECT_EQ(std::vector<int>(keys, keys + 10), before);
    SetRandomBytesHook({});
}
