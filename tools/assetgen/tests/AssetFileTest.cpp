// The files the build writes beside the program and under the stand-in hall's
// root, read back by the client's own readers: cursors and icon, the skin and
// game settings, the wait box's bitmap, the link settings with their test
// values, the allowed-host list deciphered with its key, and the character
// pictures where the client looks for them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "framework/app/PlatformUtil.h"
#include "framework/app/WebView.h"
#include "net/LinkSettings.h"
#include "net/PacketCodec.h"
#include "platform/base/Gbk.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/base/SystemFolder.h"
#include "platform/image/ImageDecoder.h"
#include "platform/win/CurFile.h"
#include "testsupport/TempFolder.h"
#include "tools/assetgen/tests/AssetTestData.h"

namespace fs = std::filesystem;

namespace {

std::string Program(const std::string& rel) {
    return std::string(MJ_ASSET_PROGRAM_DIR) + "/" + rel;
}

// A Linux path as the profile functions take it (GBK, mapped to the disk).
std::string Ini(const std::string& path) {
    return Utf8ToGbk(path);
}

// A missing key and an empty value both come back as an empty string, so a check for non-empty
// text covers both. The buffer holds at most 299 characters.
std::string Value(const char* section, const char* key, const std::string& path) {
    char buf[300] = {};
    GetPrivateProfileString(section, key, "", buf, sizeof(buf), Ini(path).c_str());
    return buf;
}

bool Decode(const std::string& bytes, PlatImageFormat format, PlatImage* pOut) {
    return PlatDecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), format, pOut);
}

TEST(AssetFiles, TheCursorsAndTheIconAreTheExecutablesResourcesAsThePlatformReadsThem) {
    // The hot spot differs by cursor, and the pixel test below uses it: (5, 0) is element 5 of the
    // 32-wide picture, (0, 0) is element 0.
    struct Want {
        int id, hotX, hotY;
    } wants[] = {{288, 0, 0}, {291, 5, 0}};
    for (const Want& w : wants) {
        SCOPED_TRACE(w.id);
        const std::string bytes =
            mjtest::ReadWholeFile(Program("resources/cursors/" + std::to_string(w.id) + ".cur"));
        CursorImage img;
        std::string reason;
        ASSERT_TRUE(ReadCurFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), kCurTypeCursor,
                                &img, &reason))
            << reason;
        EXPECT_EQ(img.nWidth, 32);
        EXPECT_EQ(img.nHotX, w.hotX);
        EXPECT_EQ(img.nHotY, w.hotY);
        // Pixels are stored row by row with alpha in the top byte, so this value is opaque black.
        EXPECT_EQ(img.pixels[static_cast<size_t>(w.hotY) * 32 + static_cast<size_t>(w.hotX)], 0xFF000000u)
            << "the hot spot is on the outline";
        EXPECT_EQ(img.pixels[31 * 32 + 31], 0u) << "the corner is clear";
    }

    // The window icon holds a 32 and a 48 pixel picture; the window layer
    // takes the 32, the image layer decodes the file too.
    const std::string ico = mjtest::ReadWholeFile(Program("resources/icons/128.ico"));
    // An icon file starts with a 6-byte header followed by 16 bytes for each picture. Two entries
    // need 38 bytes, and the reads at 4, 6 and 22 below depend on that.
    ASSERT_GE(ico.size(), 6u + 2 * 16);
    EXPECT_EQ(ico[4], 2) << "two pictures";
    // The first byte of an entry is its width, at 6 and at 6 + 16. Comparing sets leaves the order
    // of the pictures free but fails if both have the same size.
    EXPECT_EQ(std::set<int>({static_cast<uint8_t>(ico[6]), static_cast<uint8_t>(ico[22])}),
              (std::set<int>{32, 48}));
    CursorImage icon;
    std::string reason;
    ASSERT_TRUE(
        ReadCurFile(reinterpret_cast<const uint8_t*>(ico.data()), ico.size(), kCurTypeIcon, &icon, &reason))
        << reason;
    EXPECT_EQ(icon.nWidth, 32);
    // Only the alpha is compared, in row 16, column 16, so the icon's colours may change without
    // breaking the test.
    EXPECT_EQ(icon.pixels[16 * 32 + 16] >> 24, 0xFFu) << "the middle is drawn";
    EXPECT_EQ(icon.pixels[0] >> 24, 0u) << "the rounded corner is clear";
    PlatImage decoded;
    ASSERT_TRUE(Decode(ico, PlatImageFormat::Ico, &decoded));
    // Which of the two pictures the image decoder picks is left open.
    EXPECT_TRUE(decoded.nWidth == 32 || decoded.nWidth == 48);
}

TEST(AssetFiles, TheSkinSettingsGiveTheDefaultColoursAndAWaitBoxPicture) {
    const std::string ini = Program("skins/skin.ini");
    // A COLORREF has red in its lowest byte: 0x355808 is red 08, green 58, blue 35.
    struct Colour {
        const char* key;
        COLORREF value;
    } colours[] = {
        {"AdvHeader", 0x355808}, {"AdvText", 0},          {"AdvBk", 0xE5F1E1},
        {"AdvGrid", 0xD9E6D8},   {"PlayerViewHeader", 0}, {"PlayerViewText", 0},
        {"TitleText", 0},        {"WaitBarfg", 0x1A462E}, {"WaitBarbg", 0x429473},
    };
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.key);
        const std::string text = Value("CommColors", c.key, ini);
        EXPECT_FALSE(text.empty());
        // A value other than the default shows through 0xFFFFFFFF.
        EXPECT_EQ(ParseColorText(text.c_str(), 0xFFFFFFFF), c.value);
    }
    // The bitmap is named relative to the ini's folder, as the wait box reads it.
    const std::string name = Value("BitmapResource", "CommDlgBK", ini);
    // Fatal, because with an empty name the path below would be the folder itself.
    ASSERT_FALSE(name.empty());
    PlatImage bk;
    ASSERT_TRUE(Decode(mjtest::ReadWholeFile(Program("skins/" + name)), PlatImageFormat::Bmp, &bk));
    // The size has some play: 300 to 320 wide and 68 to 78 high pass.
    EXPECT_NEAR(bk.nWidth, 310, 10);
    EXPECT_NEAR(bk.nHeight, 73, 5);
    EXPECT_FALSE(bk.bAlpha);
}

TEST(AssetFiles, AFreshGameStartsWithSoundAndMusicOn) {
    const std::string ini = Ini(Program("pavu.ini"));
    // The fallback of 0 differs from the value expected, so a missing key fails the test instead
    // of passing by its default.
    EXPECT_EQ(GetPrivateProfileInt("GAMESET", "SoundEffect", 0, ini.c_str()), 1u);
    EXPECT_EQ(GetPrivateProfileInt("GAMESET", "BKMusic", 0, ini.c_str()), 1u);
    EXPECT_EQ(GetPrivateProfileInt("GAMESET", "SoundVolume", 0, ini.c_str()), 80u);
    EXPECT_EQ(GetPrivateProfileInt("GAMESET", "BKVolume", 0, ini.c_str()), 50u);
    // The check turned round: 7 is the fallback, and getting it back shows that the file does not
    // set this key.
    EXPECT_EQ(GetPrivateProfileInt("GAMESET", "KeepSilence", 7, ini.c_str()), 7u) << "left to its default";
}

// 32 hexadecimal digits make the 16 bytes of a key.
bool IsHexKey(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos;
}

TEST(AssetFiles, TheLinkSettingsHoldMarkedTestValuesThatMatchTheStandInServer) {
    const std::string ini = Program("netlink.ini");
    CLinkSettings link;
    EXPECT_TRUE(link.Load(Ini(ini).c_str()));
    // Client and server each read their own file, so these entries must be equal in both. The
    // check for non-empty text comes first, since two missing keys would also compare equal.
    for (const char* key : {"Greeting", "Key0", "Key1", "Key2", "Key3"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(Value("LINK", key, ini).empty());
        EXPECT_EQ(Value("LINK", key, ini), Value("LINK", key, MJ_SERVER_SETTINGS));
    }
    EXPECT_TRUE(IsHexKey(Value("HALL", "StartDataKey", ini)));
    EXPECT_TRUE(IsHexKey(Value("ADVERT", "DomainKey", ini)));
    EXPECT_NE(Value("HALL", "StartDataKey", ini), Value("ADVERT", "DomainKey", ini));
    EXPECT_EQ(Value("WEB", "Scheme", ini), "http");
    for (const char* key : {"ShopHost", "ServiceHost", "ImageHost", "ShareHost"})
        EXPECT_EQ(Value("WEB", key, ini), "127.0.0.1") << key;
    for (const char* key : {"Server", "User", "Password"})
        EXPECT_FALSE(Value("FTP", key, ini).empty()) << key;
    // Searched for in the raw text, so the marker may stand in a comment and need not be a key.
    EXPECT_NE(mjtest::ReadWholeFile(ini).find("TEST VALUES ONLY"), std::string::npos);
}

// The hall's root as the client finds it: through qorb.ini's program path,
// the allowed-host list and the character folders under it.
class AssetHallRoot : public ::testing::Test {
protected:
    void SetUp() override {
        // The temporary folder is set before the ini path is asked for, so the entry written below
        // goes with this fixture's folder.
        SetSystemFolderForTests(m_system.Path().c_str());
        std::string root = MJ_ASSET_HALL_DIR;
        // The client expects a Windows path in ExePath, so the slashes of the build folder are
        // turned round first.
        for (char& c : root) {
            if (c == '/') c = '\\';
        }
        ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "ExePath", Utf8ToGbk(root + "\\ZiraZeva.exe").c_str(),
                                              GetHallIniPath().GetString()));
    }
    // Drops the override, so later tests in the same process do not run with this fixture's
    // folder.
    void TearDown() override { SetSystemFolderForTests(nullptr); }

    mjtest::CTempFolder m_system;
};

TEST_F(AssetHallRoot, TheAllowedHostListDeciphersWithTheTestKeyIntoTheStandInsHosts) {
    const CString file = GetAdvertDomainFile();
    ASSERT_TRUE(PlatFileExists(file.GetString())) << file.GetString();
    const std::string bytes = mjtest::ReadWholeFile(MapPathToDisk(file.GetString()));
    // The list is made of blocks of 64 bytes, one host in each. This check is fatal because the
    // loop below reads whole blocks and would run past the end of a partial one.
    ASSERT_EQ(bytes.size() % 64, 0u);
    const std::string hex = Value("ADVERT", "DomainKey", Program("netlink.ini"));
    ASSERT_TRUE(IsHexKey(hex));
    BYTE key[16];
    // Two digits make one byte: "7f" becomes 127. IsHexKey has already made sure that there are 32
    // digits and that stoi can read them.
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<BYTE>(std::stoi(hex.substr(static_cast<size_t>(2 * i), 2), nullptr, 16));
    std::vector<std::string> hosts;
    for (size_t at = 0; at < bytes.size(); at += 64) {
        BYTE plain[64];
        DWORD n = 0;
        ASSERT_TRUE(CCipherStep::Transform(key, 128, reinterpret_cast<const BYTE*>(bytes.data()) + at, 64,
                                           plain, &n, YSK_STEP_CIPHER | 2));
        ASSERT_EQ(n, 64u);
        // The length stops at the first zero byte, or at 64 for a name that fills its block
        // without one.
        hosts.emplace_back(reinterpret_cast<const char*>(plain),
                           strnlen(reinterpret_cast<const char*>(plain), 64));
    }
    // Compares number and order as well as the names.
    EXPECT_EQ(hosts, (std::vector<std::string>{"127.0.0.1", "localhost"}));

    // The client's own reader finds the key where it looks and reads the same hosts.
    ASSERT_TRUE(MJ_LoadHostListKey(Ini(Program("netlink.ini")).c_str()));
    std::vector<CString> listed;
    EXPECT_EQ(MJ_LoadHostListFile(file.GetString(), listed), 2);
    // The key is kept outside this test, so it is cleared before the fatal check on the size; a
    // failure there would otherwise leave it set for later tests.
    MJ_SetHostListKey(nullptr);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_STREQ(listed[0].GetString(), "127.0.0.1");
    EXPECT_STREQ(listed[1].GetString(), "localhost");
}

TEST_F(AssetHallRoot, EveryCharacterHasItsThreePicturesAndEachLooksItsOwn) {
    // The root has to end in a separator, as the relative paths below are appended directly.
    const std::string root = MapPathToDisk(GetHallRootDir().GetString());
    struct Kind {
        const char* file;
        int w, h;
    } kinds[] = {{"32x32.png", 32, 32}, {"48x48.png", 48, 48}, {"135x270.png", 135, 270}};
    for (const Kind& k : kinds) {
        // A new set for each picture size, so characters are compared only with others of the same
        // kind.
        std::set<std::vector<uint8_t>> seen;
        for (int id = 0; id <= 7; ++id) {
            SCOPED_TRACE(std::to_string(id) + "/" + k.file);
            // "%sShare\Image\Character\%d\" under the hall's root.
            const std::string path = root + "Share/Image/Character/" + std::to_string(id) + "/" + k.file;
            PlatImage img;
            ASSERT_TRUE(Decode(mjtest::ReadWholeFile(path), PlatImageFormat::Png, &img)) << path;
            EXPECT_EQ(img.nWidth, k.w);
            EXPECT_EQ(img.nHeight, k.h);
            // Four bytes a pixel with alpha last. For the middle of the 48 x 48 picture, (24, 16),
            // that is (16 * 48 + 24) * 4 + 3 = 3171.
            auto alpha = [&](int x, int y) {
                return img.pixels[static_cast<size_t>((y * img.nWidth + x) * 4 + 3)];
            };
            EXPECT_EQ(alpha(0, 0), 0) << "the corner is clear";
            EXPECT_EQ(alpha(k.w / 2, k.h / 3), 255) << "the middle is drawn";
            // insert reports false when the same pixels are already in the set, which means two
            // characters share a picture.
            EXPECT_TRUE(seen.insert(img.pixels).second) << "like another character";
        }
    }
    // The folders the hall fills as it runs.
    for (const char* folder : {"Share/Image/portrait", "users"})
        EXPECT_TRUE(fs::is_directory(root + folder)) << folder;
}

}  // namespace
