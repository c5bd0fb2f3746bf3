/*
 * Checks how resource names turn into keys and how packs are laid out, checked and read. The first
 * tests cover the mapping from an extension to a class tag and the key built with it. The rest
 * build packs with BuildPack, overwrite single words where needed, and open them through
 * PackMemory, PackFile or both. The readers check the directory and its entries on opening, so a
 * damaged pack gives an error and no entries instead of failing at a later read. Entry numbers
 * start at 0.
 */
#include "engine/core/ResourcePack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/tests/EngineTestSupport.h"
#include "engine/core/tests/PackTestSupport.h"

using packtest::BuildPack;
using packtest::EntryAt;
using packtest::Item;

namespace {

TEST(AppendClassTag, KnownExtensionsGetTheirClassTag) {
    struct Case {
        const char* ext;
        const char* appended;
        int result;
    } cases[] = {
        {".png", ".imge", 1},   {".jpeg", ".imge", 1}, {".jpg", ".imge", 1},   {".wbmp", ".imge", 1},
        {".pps", ".imge", 1},   {".mid", ".sound", 1}, {".midi", ".sound", 1}, {".sound", ".sound", 1},
        {".wav", ".sound", 1},  {".txt", ".text", 1},  {".vti", ".ini", 1},    {".mpeg", ".vedio", 1},
        {".lua", ".script", 1}, {".flv", ".flash", 1}, {".cgi", ".http", 1},   {".abc", ".abc", 0},
        {".PNG", ".PNG", 0},    {"", "", 0},
    };
    // A result of 1 means the extension has a tag; 0 means it is appended as it stands. The lookup
    // is case-sensitive, so .PNG is not known.
    for (const Case& c : cases) {
        std::string name = "a";
        EXPECT_EQ(AppendClassTag(&name, c.ext), c.result) << c.ext;
        EXPECT_EQ(name, std::string("a") + c.appended) << c.ext;
    }
}

TEST(ResourceKey, NameBecomesBasePlusClassTag) {
    struct Case {
        const char* name;
        const char* alias;
        const char* keyText;
        const char* ext;
        const char* classTag;  // what GetExtensionClass answers, as a text
    } cases[] = {
        {"skins\\btn_ok.png", nullptr, "btn_ok.imge", ".png", ".imge"},
        {"other/btn_ok.BMP", nullptr, "btn_ok.imge", ".bmp", ".imge"},  // extension lowered, base kept
        {"Icon.jpeg", nullptr, "Icon.imge", ".jpeg", ".imge"},
        {"snd\\intro.mid", nullptr, "intro.sound", ".mid", ".sound"},
        {"intro.midi", nullptr, "intro.sound", ".midi", ".midi"},  // the class table has no .midi
        {"readme.txt", nullptr, "readme.text", ".txt", ".txt"},    // the class table has no .txt
        {"data.abc", nullptr, "data.abc", ".abc", ".abc"},
        {"dir.v1\\noext", nullptr, "noext", "", ""},
        {"skins\\a.png", "桌面 背景", "桌面 背景.imge", ".png", ".imge"},
    };
    // keyText and classTag can differ: readme.txt gets the key text readme.text, yet its class
    // stays .txt.
    for (const Case& c : cases) {
        ResourceKey rk;
        ASSERT_TRUE(MakeResourceKey(c.name, c.alias, &rk)) << c.name;
        EXPECT_EQ(rk.strKeyText, c.keyText) << c.name;
        EXPECT_EQ(rk.key, NameKey(c.keyText)) << c.name;
        // This hash is of the lowered extension, so .BMP and .bmp give the same value.
        EXPECT_EQ(rk.dwExtKey, NameHash(c.ext)) << c.name;
        EXPECT_EQ(rk.dwClassKey, NameHash(c.classTag)) << c.name;
    }
    ResourceKey rk;
    // The length limit applies to name and alias alike: in the second call the name is short and
    // only the alias is too long.
    EXPECT_FALSE(MakeResourceKey(std::string(300, 'x').c_str(), nullptr, &rk));
    EXPECT_FALSE(MakeResourceKey("a.png", std::string(300, 'x').c_str(), &rk));
}

TEST(PackLayout, HeaderAndEntryWordsSitAtTheirOffsets) {
    PackEntry e;
    // The words are chosen so that, stored lowest byte first, they spell 1 to 32: 0x04030201 gives
    // 1, 2, 3, 4. A word at the wrong offset or in the wrong byte order breaks the run.
    e.key.rs = 0x04030201;
    e.key.js = 0x08070605;
    e.key.h31 = 0x0C0B0A09;
    e.dwOffset = 0x100F0E0D;
    e.dwSize = 0x14131211;
    e.dwExtKey = 0x18171615;
    e.dwReserved[0] = 0x1C1B1A19;
    e.dwReserved[1] = 0x201F1E1D;
    BYTE bytes[kPackEntrySize];
    WritePackEntry(e, bytes);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(bytes[i], i + 1);
    PackEntry back;
    ReadPackEntry(bytes, &back);
    EXPECT_EQ(back.key, e.key);
    EXPECT_EQ(back.dwSize, e.dwSize);

    std::vector<BYTE> pack = BuildPack({});
    packtest::Put32(pack, kPackEntryCountOffset, 0x11223344);
    packtest::Put32(pack, kPackDirCountOffset, 0x55667788);
    PackHeader h;
    ASSERT_TRUE(ReadPackHeader(pack.data(), pack.size(), &h));
    EXPECT_EQ(h.dwEntryCount, 0x11223344u);
    EXPECT_EQ(h.dwDirCount, 0x55667788u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.raw), 9), "test pack");
    EXPECT_FALSE(ReadPackHeader(pack.data(), kPackHeaderSize - 1, &h));
}

TEST(PackWalk, FindNextStepsThroughRegisteredEntriesOnly) {
    std::vector<BYTE> pack = BuildPack(
        {{"a.imge", ".png", "A"}, {"b.sound", ".wav", "BB"}, {"c.imge", ".gif", "CCC"}, {"d.x", ".x", "D"}});
    packtest::Put32(pack, kPackEntryCountOffset, 3);  // the fourth is stored but not registered
    PackMemory reader(pack.data(), pack.size());
    ASSERT_TRUE(reader.IsOpen());
    reader.Rewind();
    // Rewind already stands on entry 0 and FindNext moves before it looks, so a loop must take the
    // current entry first or it would miss a.imge.
    EXPECT_EQ(reader.GetEntry().key, NameKey("a.imge"));
    EXPECT_EQ(reader.FindNext(0), 1);
    EXPECT_EQ(reader.GetCursor(), 1u);
    EXPECT_EQ(reader.FindNext(0), 1);
    EXPECT_EQ(reader.GetCursor(), 2u);
    EXPECT_EQ(reader.FindNext(0), 0);
    // With no entry left, the cursor stays on the last registered one.
    EXPECT_EQ(reader.GetCursor(), 2u);

    reader.Rewind();
    EXPECT_EQ(reader.FindNext(NameHash(".gif")), 1);
    EXPECT_EQ(reader.GetEntry().key, NameKey("c.imge"));
    reader.Rewind();
    EXPECT_EQ(reader.FindNext(NameHash(".x")), 0);  // only in the unregistered entry

    // No entries: nothing to walk, and the count never wraps.
    std::vector<BYTE> empty = BuildPack({{"a.imge", ".png", "A"}});
    packtest::Put32(empty, kPackEntryCountOffset, 0);
    PackMemory none(empty.data(), empty.size());
    ASSERT_TRUE(none.IsOpen());
    EXPECT_EQ(none.GetEntryCount(), 0u);
    EXPECT_EQ(none.GetEntry().key, NameKey());
    EXPECT_EQ(none.FindNext(0), 0);
    EXPECT_EQ(none.LoadEntry(0), nullptr);
}

// One damaged word or one cut, with the error it must give. A directory count of 0x08000000 times
// 32 bytes is 2^32, which wraps to 0 in 32 bits; a count of 3 needs 176 + 96 = 272 bytes, more
// than the 245 there are.
struct Damage {
    const char* name;
    size_t at;  // byte offset to overwrite with value, or SIZE_MAX to cut the pack to `value` bytes
    DWORD value;
    // Compared exactly, since one damage can break two rules: a size of 0xFFFFFFFF also runs past
    // the end, but must be reported as BadEntrySize.
    PackError error;
};

// Pack of two entries: "hello" at 240 and "" at 245; 245 bytes.
const Damage kDamages[] = {
    {"truncated header", SIZE_MAX, 100, PackError::Truncated},
    {"truncated directory", SIZE_MAX, 200, PackError::DirectoryPastEnd},
    {"directory count whose size wraps", kPackDirCountOffset, 0x08000000, PackError::DirectoryPastEnd},
    {"directory count past the end", kPackDirCountOffset, 3, PackError::DirectoryPastEnd},
    {"entry count above directory count", kPackEntryCountOffset, 3, PackError::EntryCountTooLarge},
    {"offset past the end", EntryAt(0) + 12, 246, PackError::EntryPastEnd},
    {"size past the end", EntryAt(1) + 16, 1, PackError::EntryPastEnd},
    {"size 0xFFFFFFFF", EntryAt(1) + 16, 0xFFFFFFFF, PackError::BadEntrySize},
    {"offset plus size wraps", EntryAt(0) + 12, 0xFFFFFFFE, PackError::EntryPastEnd},
};

std::vector<BYTE> Damaged(const Damage& d) {
    // The empty second entry starts at 245, the very end of the pack. That is allowed with size 0,
    // while size 1 is already too large.
    std::vector<BYTE> pack = BuildPack({{"a.imge", ".png", "hello"}, {"b.imge", ".png", ""}});
    if (d.at == SIZE_MAX) {
        pack.resize(d.value);
    } else {
        packtest::Put32(pack, d.at, d.value);
    }
    return pack;
}

TEST(PackChecks, MalformedPacksAreRefusedInMemoryAndOnDisk) {
    const std::string folder = enginetest::DiskFolder() + "damaged/";
    std::filesystem::create_directories(folder);
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        const std::vector<BYTE> pack = Damaged(d);
        PackMemory mem(pack.data(), pack.size());
        EXPECT_FALSE(mem.IsOpen());
        EXPECT_EQ(mem.GetError(), d.error);
        EXPECT_EQ(mem.GetEntryCount(), 0u);
        EXPECT_EQ(mem.LoadEntry(0), nullptr);
        const std::string path = folder + "p.vtr";
        packtest::WriteFile(path, pack.data(), pack.size());
        PackFile file(path.c_str());
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(file.GetError(), d.error);
    }
    // The size alone would pass as big enough for a header, so the null pointer itself must be
    // refused.
    PackMemory null(nullptr, 500);
    EXPECT_FALSE(null.IsOpen());
    PackFile missing((folder + "missing.vtr").c_str());
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_EQ(missing.GetError(), PackError::CannotOpen);
}

TEST(PackFile, ReadsEntriesFromEitherSeparatorAndEmptyEntriesAreEmpty) {
    const std::string folder = enginetest::DiskFolder() + "packs/";
    std::filesystem::create_directories(folder);
    const std::vector<BYTE> pack = BuildPack({{"a.imge", ".png", "hello"}, {"b.imge", ".png", ""}});
    packtest::WriteFile(folder + "p.vtr", pack.data(), pack.size());
    std::string back = folder + "p.vtr";
    for (char& c : back) {
        if (c == '/') c = '\\';
    }
    for (const std::string& path : {folder + "p.vtr", back}) {
        PackFile reader(path.c_str());
        ASSERT_TRUE(reader.IsOpen()) << path;
        // GetPath answers with backslashes whichever separator was passed in.
        EXPECT_EQ(reader.GetPath(), back);
        auto bytes = reader.LoadEntry(0);
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes.get()), 5), "hello");
        EXPECT_NE(reader.LoadEntry(1), nullptr);  // empty, not the rest of the pack
        EXPECT_EQ(reader.LoadEntry(2), nullptr);
        BYTE small[4];
        // "hello" needs five bytes, so a buffer of four makes the read fail instead of reporting
        // success for part of the entry.
        EXPECT_EQ(reader.ReadEntry(0, small, sizeof(small)), 0);
        BYTE exact[5];
        EXPECT_EQ(reader.ReadEntry(0, exact, sizeof(exact)), 1);
    }
    // The file cut after it was checked: the read fails instead of reading short.
    PackFile reader((folder + "p.vtr").c_str());
    // Entry 0 covers bytes 240 to 244, so a cut to 242 leaves two of its five bytes.
    packtest::WriteFile(folder + "p.vtr", pack.data(), 242);
    EXPECT_EQ(reader.LoadEntry(0), nullptr);
}

}  // namespace
