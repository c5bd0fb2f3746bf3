/*
 * Checks how CMyGameApp loads seven settings from the [GAMESET] section of pavu.ini and writes
 * them back. Each test puts an ini file, or none, into a temporary program folder before the app
 * reads it, then compares the members through one shared helper. The second test also saves,
 * examines the raw text and loads it into a fresh app, so both the file's form and the round trip
 * are covered.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "game/MyGameApp.h"
#include "testsupport/TempFolder.h"

using mjtest::CTempProgramFolder;

namespace {

std::array<int, 7> Values(const CMyGameApp& app) {
    // In the order the keys are read.
    return {app.m_nQuickCatch, app.m_nSoundEffect, app.m_nBKMusic,        app.m_nSoundVolume,
            app.m_nBKVolume,   app.m_nKeepSilence, app.m_nRejectKanPaiAsk};
}

}  // namespace

TEST(GameSettings, ValuesAreReadAsTheProfileReaderReadsThem) {
    struct Row {
        const char* pszName;
        const char* pszIni;  // nullptr: no file at all
        std::array<int, 7> values;
    };
    // A missing file, section, key or value reads as 0, and so does text without leading digits;
    // 12abc reads as 12, the blanks around 9 are dropped, and section and key names match
    // regardless of case.
    const Row rows[] = {
        {"missing file", nullptr, {0, 0, 0, 0, 0, 0, 0}},
        {"other section only", "[Test]\r\nIsMatch=0\r\n", {0, 0, 0, 0, 0, 0, 0}},
        {"every key",
         "[GAMESET]\r\nQuickCatch=1\r\nSoundEffect=2\r\nBKMusic=3\r\nSoundVolume=40\r\nBKVolume=50\r\n"
         "KeepSilence=6\r\nRejectKanPaiAsk=7\r\n",
         {1, 2, 3, 40, 50, 6, 7}},
        {"negative kept, leading digits, non-number, empty",
         "[gameset]\r\nsoundvolume=-5\r\nBKVolume=12abc\r\nBKMusic=abc\r\nSoundEffect=\r\nQuickCatch= 9 \r\n",
         {9, 0, 0, -5, 12, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszName);
        CTempProgramFolder folder;
        if (row.pszIni != nullptr) folder.Write("pavu.ini", row.pszIni);
        CMyGameApp app;
        app.m_nBKVolume = 77;  // every value is overwritten by the read
        app.LoadGameSettings();
        EXPECT_EQ(Values(app), row.values);
    }
}

TEST(GameSettings, SaveWritesTheSevenKeysInOrderAndKeepsTheRest) {
    CTempProgramFolder folder;
    folder.Write("pavu.ini", "[GAMESET]\r\nAdvertACSencond=20\r\nSoundVolume=-5\r\n[SKIN]\r\nPath=x\r\n");
    CMyGameApp app;
    app.LoadGameSettings();
    app.m_nQuickCatch = 1;
    // The smallest int is spelled as a subtraction because 2147483648 does not fit an int, so
    // negating that literal would not be an int expression.
    app.m_nRejectKanPaiAsk = -2147483647 - 1;
    app.SaveGameSettings();
    const std::string ini = folder.Read("pavu.ini");
    EXPECT_NE(ini.find("AdvertACSencond=20"), std::string::npos);
    EXPECT_NE(ini.find("[SKIN]\r\nPath=x"), std::string::npos);
    const char* keys[] = {"QuickCatch=1", "SoundEffect=0", "BKMusic=0",
                          "BKVolume=0",   "KeepSilence=0", "RejectKanPaiAsk=-2147483648"};
    // SoundVolume is left out of this walk: it already stood in the file, so it keeps its old
    // place instead of following BKMusic.
    size_t last = 0;
    for (const char* key : keys) {
        const size_t at = ini.find(key);
        ASSERT_NE(at, std::string::npos) << key;
        EXPECT_GT(at, last) << key << " out of order";
        last = at;
    }
    // A value nothing changed goes back as it was read, in place.
    EXPECT_NE(ini.find("SoundVolume=-5"), std::string::npos);

    CMyGameApp again;
    again.LoadGameSettings();
    EXPECT_EQ(Values(again), (std::array<int, 7>{1, 0, 0, -5, 0, 0, -2147483647 - 1}));
}
