/*
 * Round trips through real files: a test fills a temporary folder, packs it, and compares what the
 * lister and the engine's own ResourceModule read back with what was written. Loading by the
 * engine is the check that matters most, since it looks files up by keys it makes itself. The
 * other tests cover shared keys, failures and the equality of the in-memory image with the
 * folder's pack.
 */
#include "tools/vtrpack/PackBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "engine/core/ResourceModule.h"
#include "platform/base/Gbk.h"

namespace {

// Each test works in a folder named after itself. The pack is written beside "in", not inside it,
// so a second build does not pick up the first one's output.
class VtrPackTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = std::filesystem::path(::testing::TempDir()) /
                 ("vtrpack_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left, which would otherwise be packed as
        // well.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "in");
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }
    // Takes the name in UTF-8, as it stands on disk, while the builder and lister work in GBK. The
    // temporary stream closes at the end of the statement, so the bytes are there before a build
    // reads them.
    void Write(const std::string& utf8Name, const std::string& bytes) {
        std::ofstream(m_root / "in" / utf8Name, std::ios::binary) << bytes;
    }
    std::string In() const { return (m_root / "in").string(); }
    std::string Out() const { return (m_root / "out.vtr").string(); }

    std::filesystem::path m_root;
};

TEST_F(VtrPackTest, BuildListAndReadEveryEntryBackByteExact) {
    // Keyed as the engine keys them: GBK names, extension lower-cased, class tags.
    const std::map<std::string, std::string> files = {
        {"btn_ok.png", std::string("\x89PNG\0\x01\x02", 7)},
        {"intro.MID", "MThd song"},
        {"data.abc", "raw"},
        {"empty.txt", ""},
        {"\xE6\xA1\x8C\xE9\x9D\xA2.wav", "RIFF voice"},  // "桌面" in UTF-8 on disk
    };
    for (const auto& [name, bytes] : files) Write(name, bytes);
    // A subfolder must not be packed or break the build; the count of packed files below shows
    // that.
    std::filesystem::create_directories(m_root / "in" / "sub");
    const VtrBuildResult r = BuildVtrPack(In().c_str(), Out().c_str());
    ASSERT_TRUE(r.bOk) << r.strError;
    EXPECT_TRUE(r.notes.empty());
    ASSERT_EQ(r.packed.size(), files.size());

    std::vector<VtrListEntry> listed;
    std::string error;
    ASSERT_TRUE(ListVtrPack(Out().c_str(), &listed, &error)) << error;
    std::map<std::string, std::pair<DWORD, std::string>> byName;
    // Finding entries under their file names also tests the name index, without which they would
    // be listed as "#" and hex digits.
    for (const VtrListEntry& e : listed) byName[GbkToUtf8(e.strName)] = {e.dwSize, e.strClassTag};
    EXPECT_EQ(byName.size(), files.size());
    // The 7 bytes include a 0 in the middle, so a size taken as from a C string would come out as
    // 4.
    EXPECT_EQ(byName["btn_ok.png"], std::make_pair(DWORD{7}, std::string(".imge")));
    EXPECT_EQ(byName["intro.MID"], std::make_pair(DWORD{9}, std::string(".sound")));
    // This extension is not in the lister's table; what follows the "?" is its hash, which the
    // test leaves open.
    EXPECT_EQ(byName["data.abc"].second.substr(0, 1), "?");
    EXPECT_EQ(byName["empty.txt"], std::make_pair(DWORD{0}, std::string(".text")));

    ResourceModule res;
    // Five, though the directory stores six entries: the name index must not be registered as a
    // resource.
    EXPECT_EQ(res.LoadPackFile(Out().c_str()), static_cast<int>(files.size()));
    for (const auto& [name, bytes] : files) {
        DWORD size = 0;
        const BYTE* got = res.GetDataByName(Utf8ToGbk(name).c_str(), &size);
        // Holds for empty.txt too: an empty resource is found, with size 0 and a pointer that is
        // not null.
        ASSERT_NE(got, nullptr) << name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(got), size), bytes) << name;
    }
}

// Both extensions belong to the class .imge, so the two files share a key, and a.png comes later
// in name order.
TEST_F(VtrPackTest, TwoNamesOfOneKeyKeepTheLaterNameAndSaySo) {
    Write("a.bmp", "bmp bytes");
    Write("a.png", "png bytes");
    const VtrBuildResult r = BuildVtrPack(In().c_str(), Out().c_str());
    ASSERT_TRUE(r.bOk) << r.strError;
    ASSERT_EQ(r.notes.size(), 1u);
    EXPECT_EQ(r.notes[0], "a.bmp and a.png give the key a.imge; keeping a.png");
    // The pack resolves the key as the folder itself would.
    ResourceModule fromPack, fromFolder;
    EXPECT_EQ(fromPack.LoadPackFile(Out().c_str()), 1);
    fromFolder.LoadFolder(In().c_str());
    DWORD n1 = 0, n2 = 0;
    // Asks for a name that neither file has: .gif is of the same class, so it gives the same key
    // and must reach the kept file.
    const BYTE* a = fromPack.GetDataByName("a.gif", &n1);
    const BYTE* b = fromFolder.GetDataByName("a.gif", &n2);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a), n1), "png bytes");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), n2), "png bytes");
}

TEST_F(VtrPackTest, FailuresAreReportedAndLeaveNoPack) {
    VtrBuildResult r = BuildVtrPack((m_root / "missing").string().c_str(), Out().c_str());
    EXPECT_FALSE(r.bOk);
    EXPECT_FALSE(std::filesystem::exists(Out()));
    // The input folder exists and is empty, so listing and building succeed and the failure comes
    // from opening the output.
    r = BuildVtrPack(In().c_str(), (m_root / "no_dir" / "out.vtr").string().c_str());
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(r.strError.rfind("cannot write", 0), 0u);

    std::vector<VtrListEntry> listed;
    std::string error;
    EXPECT_FALSE(ListVtrPack((m_root / "none.vtr").string().c_str(), &listed, &error));
    std::ofstream(m_root / "bad.vtr", std::ios::binary) << std::string(100, 'x');
    // 100 bytes are fewer than a pack header takes, so the length is what gets reported.
    EXPECT_FALSE(ListVtrPack((m_root / "bad.vtr").string().c_str(), &listed, &error));
    EXPECT_EQ(error, "shorter than its header");

    // An empty folder makes a valid pack with no entries.
    r = BuildVtrPack(In().c_str(), Out().c_str());
    ASSERT_TRUE(r.bOk);
    // Such a pack still stores the entry of its name index, with size 0, and the lister must not
    // show it.
    EXPECT_TRUE(ListVtrPack(Out().c_str(), &listed, &error));
    EXPECT_TRUE(listed.empty());
}

// The files are written in the order b, a but the items are given as a, b: the images match only
// because the folder is packed in name order.
TEST_F(VtrPackTest, ImageInMemoryIsTheFolderPackAndRefusesTwoItemsOfOneKey) {
    Write("b.txt", "second");
    Write("a.pps", "first");
    ASSERT_TRUE(BuildVtrPack(In().c_str(), Out().c_str()).bOk);
    std::ifstream in(Out(), std::ios::binary);
    const std::string fromFolder((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string image, error;
    ASSERT_TRUE(BuildVtrPackImage({{"a.pps", "first"}, {"b.txt", "second"}}, &image, &error)) << error;
    EXPECT_EQ(image, fromFolder);

    // Old contents show that a failed build empties the output. The clash is between the first and
    // third items, so keys are compared across the whole list, and unlike a folder build it is an
    // error, not a replacement.
    image = "old";
    EXPECT_FALSE(BuildVtrPackImage({{"a.pps", "1"}, {"b.txt", "2"}, {"a.png", "3"}}, &image, &error));
    EXPECT_EQ(error, "a.pps and a.png give the key a.imge");
    EXPECT_TRUE(image.empty());
}

}  // namespace
