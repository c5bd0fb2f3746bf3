/*
 * Tests that ResourceModule registers loose files, packs, memory blocks and folders under keys
 * made from names, and hands out their bytes on demand. Each test starts with an empty folder and
 * a fresh module, loads resources by direct call or by message, and mostly reads them back through
 * Text. Registering and reading are separate steps, so several tests change, free or delete
 * something between the two. When keys collide, a loose file takes over the record, while a pack
 * leaves the held one alone. The malformed pack test runs the module inside a GameCore, since it
 * also checks the failure report and the log.
 */
#include "engine/core/ResourceModule.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/tests/EngineTestSupport.h"
#include "engine/core/tests/PackTestSupport.h"
#include "engine/core/tests/StubModule.h"

using packtest::BuildPack;
using packtest::Item;
using packtest::WriteFile;

namespace {

class ResourceModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = enginetest::DiskFolder() + "res_" + info->name() + "/";
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    std::string Path(const std::string& name) const { return m_folder + name; }
    std::string WritePack(const std::string& name, const std::vector<Item>& items) {
        const std::vector<BYTE> pack = BuildPack(items);
        WriteFile(Path(name), pack.data(), pack.size());
        return Path(name);
    }
    // Takes the module as a parameter because one test reads from a module loaded into a core
    // instead of m_res.
    static std::string Text(ResourceModule& m, const char* keyText) {
        DWORD size = 0;
        const BYTE* p = m.GetData(NameKey(keyText), &size);
        // A marker keeps missing data apart from an empty resource, which gives "".
        if (!p) return "<null>";
        // GetData must leave a zero byte just past the reported size, so the buffer holds size + 1
        // bytes.
        EXPECT_EQ(p[size], 0) << "terminating byte of " << keyText;
        return std::string(reinterpret_cast<const char*>(p), size);
    }

    std::string m_folder;
    ResourceModule m_res;
};

TEST_F(ResourceModuleTest, LooseFileIsReadWholeOnFirstUseAndALaterFileReplaces) {
    std::filesystem::create_directories(Path("skins"));
    std::filesystem::create_directories(Path("other"));
    WriteFile(Path("skins/a.png"), "at add time");
    WriteFile(Path("other/a.bmp"), "second file");
    NameKey key;
    m_res.AddFile(&key, Path("skins/a.png").c_str(), nullptr);
    EXPECT_EQ(key, NameKey("a.imge"));
    // Registered, not read: the bytes are those the file has at first use.
    WriteFile(Path("skins/a.png"), "first");
    EXPECT_EQ(Text(m_res, "a.imge"), "first");
    ResourceRecord* rec = m_res.GetResource(NameKey("a.imge"));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->dwFlags, RES_FLAG_SINGLE);
    EXPECT_EQ(rec->dwSize, 5u);
    EXPECT_EQ(rec->dwExtKey, NameHash(".png"));
    EXPECT_EQ(rec->dwClassKey, NameHash(".imge"));

    // Folder and extension drop out of the key: skins/a.png and other/a.bmp both become a.imge, so
    // the record is replaced and the count stays 1.
    m_res.AddFile(&key, Path("other/a.bmp").c_str(), nullptr);
    EXPECT_EQ(m_res.GetRecordCount(), 1u);
    EXPECT_EQ(Text(m_res, "a.imge"), "second file");

    m_res.AddFile(&key, Path("skins/missing.png").c_str(), nullptr);
    // A missing file resets the key, so the caller does not go on with the one from the call
    // before.
    EXPECT_EQ(key, NameKey());
    // The alias replaces the base name and the path supplies only the extension, which makes a
    // second record.
    m_res.AddFile(&key, Path("skins/a.png").c_str(), "按钮");
    EXPECT_EQ(key, NameKey("按钮.imge"));
    EXPECT_EQ(m_res.GetRecordCount(), 2u);
}

TEST_F(ResourceModuleTest, LooseFileBytesAreReadAgainAfterBeingFreed) {
    WriteFile(Path("v.ogg"), "one");
    NameKey key;
    m_res.AddFile(&key, Path("v.ogg").c_str(), nullptr);
    // The name v.ogg turns into the key v.sound, and the equal pointers show that both calls reach
    // one buffer.
    EXPECT_EQ(m_res.GetDataByName("v.ogg"), m_res.GetData(NameKey("v.sound")));
    EXPECT_EQ(Text(m_res, "v.sound"), "one");
    WriteFile(Path("v.ogg"), "longer now");
    EXPECT_EQ(Text(m_res, "v.sound"), "one");  // kept until freed
    m_res.FreeData(key);
    EXPECT_EQ(Text(m_res, "v.sound"), "longer now");
    // A file gone since it was added reads as nothing.
    m_res.FreeData(key);
    std::filesystem::remove(Path("v.ogg"));
    EXPECT_EQ(m_res.GetData(key), nullptr);
    EXPECT_TRUE(m_res.Contains(key));
}

TEST_F(ResourceModuleTest, MidiFileIsFoundByEitherExtension) {
    WriteFile(Path("intro.midi"), "MThd");
    NameKey key;
    m_res.AddFile(&key, Path("intro.midi").c_str(), nullptr);
    EXPECT_EQ(key, NameKey("intro.sound"));
    DWORD size = 0;
    // Both .mid and .midi map to the tag .sound, so the two names give the same key.
    ASSERT_NE(m_res.GetDataByName("intro.mid", &size), nullptr);
    EXPECT_EQ(size, 4u);
}

TEST_F(ResourceModuleTest, DuplicateKeysFilesReplacePacksKeepTheFirst) {
    const std::string p1 =
        WritePack("p1.vtr", {{"a.imge", ".png", "pack1 a"}, {"b.imge", ".png", "pack1 b"}});
    const std::string p2 =
        WritePack("p2.vtr", {{"a.imge", ".png", "pack2 a"}, {"c.imge", ".png", "pack2 c"}});
    const std::string dup =
        WritePack("dup.vtr", {{"d.imge", ".png", "first d"}, {"d.imge", ".png", "second d"}});
    EXPECT_EQ(m_res.LoadPackFile(p1.c_str()), 2);
    EXPECT_EQ(m_res.LoadPackFile(p2.c_str()), 2);  // the held key is counted, not taken
    EXPECT_EQ(Text(m_res, "a.imge"), "pack1 a");
    EXPECT_EQ(Text(m_res, "c.imge"), "pack2 c");
    // The result counts the pack's entries, not new records: dup.vtr answers 2 though only its
    // first d.imge is kept.
    EXPECT_EQ(m_res.LoadPackFile(dup.c_str()), 2);
    EXPECT_EQ(Text(m_res, "d.imge"), "first d");
    const ResourceRecord* rec = m_res.GetResource(NameKey("a.imge"));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->dwFlags, RES_FLAG_PACKED);

    // A file replaces a pack entry; a pack never replaces a file.
    WriteFile(Path("b.gif"), "file b");
    NameKey key;
    m_res.AddFile(&key, Path("b.gif").c_str(), nullptr);
    EXPECT_EQ(Text(m_res, "b.imge"), "file b");
    const std::string p3 = WritePack("p3.vtr", {{"b.imge", ".png", "pack3 b"}});
    EXPECT_EQ(m_res.LoadPackFile(p3.c_str()), 1);
    EXPECT_EQ(Text(m_res, "b.imge"), "file b");
    // The three handles belong to p1, p2 and dup; p2 counts because of c.imge, although its a.imge
    // was passed over.
    EXPECT_EQ(m_res.GetPackHandleCount(), 3u);  // p3 registered nothing: its handle is not kept
}

TEST_F(ResourceModuleTest, PackEntriesAreReadLazilyAndEmptyEntriesAreEmpty) {
    const std::string p = WritePack("p.vtr", {{"e.imge", ".png", ""}, {"f.text", ".txt", "tail bytes"}});
    EXPECT_EQ(m_res.LoadPackFile(p.c_str()), 2);
    ResourceRecord* rec = m_res.GetResource(NameKey("e.imge"));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->dwSize, 0u);
    // An empty entry still gives a non-null pointer, otherwise this would read "<null>".
    EXPECT_EQ(Text(m_res, "e.imge"), "");
    // Removing one entry leaves the shared handle for the others.
    m_res.Remove(NameKey("e.imge"));
    EXPECT_FALSE(m_res.Contains(NameKey("e.imge")));
    EXPECT_EQ(Text(m_res, "f.text"), "tail bytes");
    m_res.FreeData(NameKey("f.text"));
    EXPECT_EQ(Text(m_res, "f.text"), "tail bytes");
    // Removal by name goes through the same key rule: the folder is dropped and .txt becomes
    // .text.
    m_res.RemoveByName("dir\\f.txt");
    EXPECT_EQ(m_res.GetRecordCount(), 0u);
}

TEST_F(ResourceModuleTest, EmptyPackRegistersNothing) {
    std::vector<BYTE> pack = BuildPack({{"a.imge", ".png", "x"}});
    // Only the entry count is cleared; the directory count stays 1. An entry count below the
    // directory count is allowed.
    packtest::Put32(pack, kPackEntryCountOffset, 0);
    WriteFile(Path("empty.vtr"), pack.data(), pack.size());
    EXPECT_EQ(m_res.LoadPackFile(Path("empty.vtr").c_str()), 0);
    EXPECT_EQ(m_res.LoadPackMemory(pack.data(), pack.size()), 0);
    EXPECT_EQ(m_res.GetRecordCount(), 0u);
    EXPECT_EQ(m_res.GetPackHandleCount(), 0u);
}

// Lines may come from several files in no fixed order, since directory_iterator promises none, so
// callers should search by content.
std::vector<std::string> DailyLogLines() {
    std::vector<std::string> lines;
    for (const auto& e : std::filesystem::directory_iterator(enginetest::DiskFolder())) {
        const std::string name = e.path().filename().string();
        // rfind with position 0 tests for a prefix. Files starting with "Game" and containing
        // ".log" are read, except GameRun.log.
        if (name.rfind("Game", 0) != 0 || name.find(".log") == std::string::npos || name == "GameRun.log")
            continue;
        for (const std::string& l : enginetest::SplitLines(enginetest::ReadDiskFile(name)))
            lines.push_back(l);
    }
    return lines;
}

TEST_F(ResourceModuleTest, MalformedPackIsRefusedWithALogLineAndTheModuleIntact) {
    GameCore core;
    auto* res = new ResourceModule();
    ASSERT_EQ(core.LoadModule(res, TRUE, FALSE), CORE_OK);
    const std::string good = WritePack("good.vtr", {{"a.imge", ".png", "kept"}});
    ASSERT_EQ(res->LoadPackFile(good.c_str()), 1);

    // Bytes past the end, then a directory count that wraps, on disk and in memory.
    std::vector<BYTE> bad = BuildPack({{"b.imge", ".png", "bbbb"}, {"a.imge", ".png", "evil"}});
    // This overwrites the size of the second entry. The first entry, b.imge, is well formed, so
    // the test also shows that no entry is registered before the whole pack has been checked.
    packtest::Put32(bad, packtest::EntryAt(1) + 16, 0xFFFFFFFF);
    WriteFile(Path("bad.vtr"), bad.data(), bad.size());
    const int posted = core.GetPostedCount();
    EXPECT_EQ(core.SendMessage(MID_RESOURCE, MM_RES_LOAD_PACK,
                               reinterpret_cast<uintptr_t>(Path("bad.vtr").c_str()), 0),
              0);
    EXPECT_EQ(std::string(res->GetLastFailure()), "资源包" + Path("bad.vtr") + "加载失败!");
    EXPECT_EQ(core.GetPostedCount(), posted + 1);  // the report to MID_ERROR
    // 0x08000002 entries of 32 bytes take 0x100000040 bytes, which in 32 bits wraps to 64, exactly
    // the size of the real two-entry directory. The bad entry size is still there, so the log line
    // also shows that the directory is checked first.
    packtest::Put32(bad, kPackDirCountOffset, 0x08000002);
    EXPECT_EQ(core.SendMessage(MID_RESOURCE, MM_RES_LOAD_PACK_MEMORY, reinterpret_cast<uintptr_t>(bad.data()),
                               bad.size()),
              0);
    EXPECT_EQ(res->GetRecordCount(), 1u);
    EXPECT_EQ(Text(*res, "a.imge"), "kept");
    EXPECT_FALSE(res->Contains(NameKey("b.imge")));

    bool bSizeLine = false, bDirLine = false;
    for (const std::string& l : DailyLogLines()) {
        if (l.find("bad.vtr加载失败! (entry size 0xFFFFFFFF, entry 1)") != std::string::npos)
            bSizeLine = true;
        if (l.find("加载失败! (directory past the end)") != std::string::npos) bDirLine = true;
    }
    EXPECT_TRUE(bSizeLine);
    EXPECT_TRUE(bDirLine);
}

TEST_F(ResourceModuleTest, MemoryPackIsCopiedAndMessagesReachTheLoaders) {
    std::vector<BYTE> pack = BuildPack({{"m.imge", ".png", "in memory"}});
    EXPECT_EQ(
        m_res.HandleMessage(MM_RES_LOAD_PACK_MEMORY, reinterpret_cast<uintptr_t>(pack.data()), pack.size()),
        1);
    std::fill(pack.begin(), pack.end(), 0);  // the block is not referenced after the call
    EXPECT_EQ(Text(m_res, "m.imge"), "in memory");
    // Bytes taken over by a consumer cannot be read again: there is no file.
    m_res.FreeData(NameKey("m.imge"));
    EXPECT_EQ(m_res.GetData(NameKey("m.imge")), nullptr);

    WriteFile(Path("f.wav"), "wave");
    // This message answers 0 even when the file was added, so the bytes are what prove it worked.
    EXPECT_EQ(m_res.HandleMessage(MM_RES_ADD_FILE, reinterpret_cast<uintptr_t>(Path("f.wav").c_str()), 0), 0);
    EXPECT_EQ(Text(m_res, "f.sound"), "wave");
    EXPECT_EQ(m_res.HandleMessage(1037, 0, 0), MODULE_HANDLED);
    EXPECT_EQ(m_res.HandleMessage(1042, 0, 0), MODULE_HANDLED);

    NameKey key;
    const std::string bytes = "mem";
    m_res.AddMemory(&key, "skin\\x.bmp", bytes.data(), 3);
    EXPECT_EQ(key, NameKey("x.imge"));
    EXPECT_EQ(Text(m_res, "x.imge"), "mem");
}

TEST_F(ResourceModuleTest, ReleaseStopsEveryRead) {
    const std::string p = WritePack("p.vtr", {{"a.imge", ".png", "packed"}});
    WriteFile(Path("b.png"), "loose");
    NameKey key;
    m_res.LoadPackFile(p.c_str());
    m_res.AddFile(&key, Path("b.png").c_str(), nullptr);
    EXPECT_EQ(m_res.Release(), 1);
    // Neither resource was read before Release, so a result here would need a fresh read.
    EXPECT_EQ(m_res.GetData(NameKey("a.imge")), nullptr);
    EXPECT_EQ(m_res.GetData(NameKey("b.imge")), nullptr);
    EXPECT_TRUE(m_res.Contains(NameKey("b.imge")));
}

TEST_F(ResourceModuleTest, FolderLoadsItsFilesInNameOrderOneLevelDeep) {
    WriteFile(Path("a.bmp"), "bmp");
    WriteFile(Path("a.png"), "png");  // same key; sorts after a.bmp, so it wins
    std::filesystem::create_directories(Path("sub"));
    WriteFile(Path("sub/c.png"), "not loaded");
    // Two files were loaded into one record, so the answer is 2 while the record count below is 1.
    EXPECT_EQ(m_res.HandleMessage(MM_RES_ADD_FOLDER, reinterpret_cast<uintptr_t>(m_folder.c_str()), 0), 2);
    EXPECT_EQ(Text(m_res, "a.imge"), "png");
    EXPECT_FALSE(m_res.Contains(NameKey("c.imge")));
    EXPECT_EQ(m_res.LoadFolder(Path("missing").c_str()), 0);
    EXPECT_EQ(m_res.HandleMessage(MM_RES_ADD_FOLDER, 0, 0), 0);
    EXPECT_EQ(m_res.LoadFolder(""), 0);
    EXPECT_EQ(m_res.GetRecordCount(), 1u);
}

// Linux lists a process's open descriptors in /proc/self/fd. The iterator's own handle is counted
// as well, the same in each call, so only the difference between two results means anything.
size_t OpenDescriptors() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST_F(ResourceModuleTest, FolderOfFiveThousandFilesHoldsNoDescriptors) {
    // Keeping a handle per file would show up here: 5000 is well above the 1024 descriptors Linux
    // commonly allows a process.
    for (int i = 0; i < 5000; ++i) WriteFile(Path("f" + std::to_string(i) + ".png"), std::to_string(i));
    const size_t before = OpenDescriptors();
    EXPECT_EQ(m_res.LoadFolder(m_folder.c_str()), 5000);
    EXPECT_EQ(m_res.GetRecordCount(), 5000u);
    EXPECT_EQ(OpenDescriptors(), before);
    // Eleven samples, 0, 499 and so on up to 4990, are read for real; the check after the loop
    // shows that reading closes its files too.
    for (int i = 0; i < 5000; i += 499)
        EXPECT_EQ(Text(m_res, ("f" + std::to_string(i) + ".imge").c_str()), std::to_string(i));
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
