// The generator as a whole: a new run gives the bytes in the build's folders
// (what it makes itself made anew, each sound tool's run alone), drift
// explained by the data, files in their folders under both roots, and a bad
// line or a failing tool that stops the run with nothing half-written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "platform/base/Gbk.h"
#include "platform/image/ImageDecoder.h"
#include "testsupport/TempFolder.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/ReadBack.h"
#include "tools/assetgen/Review.h"
#include "tools/assetgen/tests/AssetTestData.h"
#include "tools/vtrpack/PackBuilder.h"

namespace fs = std::filesystem;

namespace {

std::string U(const std::string& gbk) {
    return GbkToUtf8(gbk);
}

AssetList LoadAll() {
    AssetList list;
    std::string error;
    EXPECT_TRUE(LoadAssetList(assettest::DataFiles(), &list, &error)) << error;
    return list;
}

bool IsToolSound(const AssetItem& item) {
    return item.strKind == "sound" || item.strKind == "voice";
}

// The list with only the lines the predicate keeps, in the order given
// (packs, folders and speakers all kept).
AssetList Subset(const AssetList& list, const std::vector<const AssetItem*>& items) {
    AssetList out = list;
    out.items.clear();
    for (const AssetItem* it : items) out.items.push_back(*it);
    return out;
}

// The build's files as the client reads them: pack resources by name, loose
// files from their folders.
class CBuildFiles {
public:
    CBuildFiles(const AssetList& list) : m_list(list) {
        std::string error;
        EXPECT_GT(m_reader.LoadPacks(list, MJ_ASSET_PROGRAM_DIR, &error), 0) << error;
    }
    bool Read(const GeneratedFile& f, std::string* pOut) {
        if (!f.pItem->bLoose) {
            DWORD size = 0;
            const BYTE* data = m_reader.Resources().GetDataByName(f.strName.c_str(), &size);
            if (!data) return false;
            pOut->assign(reinterpret_cast<const char*>(data), size);
            return true;
        }
        const fs::path path =
            fs::path(FolderDiskPath(assettest::BuildRoots(), *m_list.FindFolder(f.strPack))) / U(f.strName);
        return ReadWholeFile(path.string(), pOut);
    }

private:
    const AssetList& m_list;
    CPackReader m_reader;
};

// The game writes its settings back into its ini when it ends.
bool RewrittenByTheGame(const GeneratedFile& f) {
    return f.pItem->bLoose && f.strName == "pavu.ini";
}

// What the generator makes itself (pictures, the index, the song, cursors,
// icons, PNG and BMP files, settings, the host list, the packs) is made anew
// and must give the build's bytes. The sound tools' files are taken from the
// build's packs here: their runs are checked alone below.
TEST(AssetGenerator, ARegenerationGivesTheBytesTheBuildWrote) {
    const AssetList list = LoadAll();
    std::vector<const AssetItem*> own;
    for (const AssetItem& it : list.items) {
        if (!IsToolSound(it)) own.push_back(&it);
    }
    const AssetList ownList = Subset(list, own);
    std::vector<GeneratedFile> made;
    std::string error;
    ASSERT_TRUE(GenerateFiles(ownList, DefaultParallel(), &made, &error)) << error;
    ASSERT_EQ(made.size(), own.size());
    CBuildFiles build(list);
    std::vector<GeneratedFile> all;
    int loose = 0;
    for (size_t i = 0, k = 0; i < list.items.size(); ++i) {
        GeneratedFile f;
        f.strPack = list.items[i].strPack;
        f.strName = list.items[i].FileName();
        f.pItem = &list.items[i];
        std::string disk;
        const bool bOnDisk = build.Read(f, &disk);
        if (IsToolSound(list.items[i])) {
            EXPECT_TRUE(bOnDisk) << DriftName(list, f);
            f.bytes = disk;
        } else {
            f.bytes = made[k++].bytes;
            if (!RewrittenByTheGame(f)) {
                EXPECT_TRUE(bOnDisk && f.bytes == disk) << DriftName(list, f);
                loose += f.pItem->bLoose ? 1 : 0;
            }
        }
        all.push_back(std::move(f));
    }
    EXPECT_GT(loose, 30);
    // The packs around them, whole.
    std::vector<GeneratedPack> packs;
    ASSERT_TRUE(BuildPacks(list, all, &packs, &error)) << error;
    ASSERT_EQ(packs.size(), 10u);
    for (const GeneratedPack& pack : packs) {
        SCOPED_TRACE(U(pack.pPack->strPath));
        std::string disk;
        ASSERT_TRUE(ReadWholeFile(PackDiskPath(MJ_ASSET_PROGRAM_DIR, *pack.pPack), &disk));
        EXPECT_TRUE(pack.image == disk);
    }
}

// The sound tools run side by side, each on its own files: one line of every
// effect style and every speaker, made alone, one at a time and in the
// opposite order, gives the build's bytes (made with other neighbours, side
// by side).
TEST(AssetGenerator, EachToolSoundGivesTheBuildsBytesAloneAndInAnotherOrder) {
    const AssetList list = LoadAll();
    std::vector<const AssetItem*> picked;
    std::set<std::string> seen;
    for (const AssetItem& it : list.items) {
        if (!IsToolSound(it)) continue;
        const std::string what = it.strKind + ":" + it.Get(it.strKind == "voice" ? "speaker" : "style", "");
        if (seen.insert(what).second) picked.push_back(&it);
    }
    EXPECT_EQ(seen.size(), 9u) << "7 effect styles, 2 speakers";
    std::reverse(picked.begin(), picked.end());
    const AssetList alone = Subset(list, picked);
    std::vector<GeneratedFile> made;
    std::string error;
    ASSERT_TRUE(GenerateFiles(alone, 1, &made, &error)) << error;
    CBuildFiles build(list);
    for (const GeneratedFile& f : made) {
        std::string disk;
        EXPECT_TRUE(build.Read(f, &disk) && f.bytes == disk) << DriftName(alone, f);
    }
}

// hashes.txt records, per generated file, the hash of its data line (with the
// file it names) and of its bytes. A file of the build whose bytes changed
// while its line did not drifted without the data saying so: the generator
// or one of its tools changed, and the list must be redone on purpose
// (tools/assetgen/README.md). The build's files are the generator's (the
// test above).
TEST(AssetGenerator, EveryChangeOfBytesIsExplainedByTheDataFileOrTheHashList) {
    const AssetList list = LoadAll();
    std::map<std::string, std::pair<std::string, std::string>> recorded;  // name -> line hash, content hash
    std::istringstream in(mjtest::ReadWholeFile(MJ_ASSET_HASHES));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        std::string lineHash, contentHash, size, name;
        f >> lineHash >> contentHash >> size >> name;
        recorded[name] = {lineHash, contentHash};
    }
    ASSERT_FALSE(recorded.empty());
    CBuildFiles build(list);
    int stale = 0;
    for (const AssetItem& item : list.items) {
        GeneratedFile gf;
        gf.strPack = item.strPack;
        gf.strName = item.FileName();
        gf.pItem = &item;
        const std::string name = DriftName(list, gf);
        std::string error;
        if (RewrittenByTheGame(gf)) {
            std::vector<GeneratedFile> one;
            ASSERT_TRUE(GenerateFiles(Subset(list, {&item}), 1, &one, &error)) << error;
            gf.bytes = one[0].bytes;
        } else {
            ASSERT_TRUE(build.Read(gf, &gf.bytes)) << name;
        }
        char lh[16], ch[16];
        std::snprintf(lh, sizeof(lh), "%08x", AssetFileLineHash(item));
        std::snprintf(ch, sizeof(ch), "%08x", ContentHash(gf.bytes));
        const auto it = recorded.find(name);
        if (it == recorded.end() || it->second.first != lh) {
            ++stale;  // a new or changed line: the data file explains it
            continue;
        }
        EXPECT_EQ(it->second.second, ch) << name << " changed though its line did not";
    }
    if (stale) std::printf("hashes.txt: %d lines changed since the list was made\n", stale);
}

class AssetGeneratorFiles : public ::testing::Test {
protected:
    std::string Data(const std::string& gbkText, const char* name = "data.txt") {
        m_tmp.Write(name, GbkToUtf8(gbkText));
        return m_tmp.Disk(name);
    }
    bool Run(const std::string& gbkText, std::string* pError) {
        return RunGenerator({Data(gbkText)}, Roots(), 2, pError);
    }
    GeneratorRoots Roots() const { return {m_tmp.Disk("game"), m_tmp.Disk("hall")}; }
    // The chat pack's file on disk (its name in UTF-8).
    std::string Chat() const { return "game/skins/" + GbkToUtf8("聊天.vtr"); }

    mjtest::CTempFolder m_tmp;
};

const char kSmallData[] =
    "pack a skins\\a.vtr\n"
    "pack c skins\\聊天.vtr\n"
    "a ok button 50x24 text=确定\n"
    "c dots anim 60x20 frames=2 delays=100 style=dots text=等\n";

TEST_F(AssetGeneratorFiles, PacksLandUnderTheProgramFolderWithUtf8Names) {
    std::string error;
    ASSERT_TRUE(Run(kSmallData, &error)) << error;
    EXPECT_TRUE(fs::is_regular_file(m_tmp.Disk("game/skins/a.vtr")));
    EXPECT_TRUE(fs::is_regular_file(m_tmp.Disk(Chat())));
    EXPECT_FALSE(m_tmp.Exists("game/.assetgen.tmp"));
    std::vector<VtrListEntry> listed;
    ASSERT_TRUE(ListVtrPack(m_tmp.Disk("game/skins/a.vtr").c_str(), &listed, &error)) << error;
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].strName, "ok.pps");
    EXPECT_EQ(listed[0].strClassTag, ".imge");
}

TEST_F(AssetGeneratorFiles, LooseFilesGoToTheirFoldersUnderBothRootsAndEveryFolderIsMade) {
    fs::create_directories(m_tmp.Disk("ini"));
    m_tmp.Write("ini/a.ini", GbkToUtf8("; 设置\n[X]\nKey=00112233445566778899aabbccddeeff\n"));
    std::string error;
    ASSERT_TRUE(
        Run("folder top program .\n"
            "folder snd program resources\\sound\n"
            "folder adv hall Share\\advert\n"
            "folder usr hall users\n"
            "top a settings - file=ini/a.ini\n"
            "snd 29010 sound - style=blip ms=50\n"
            "adv domain hostlist - hosts=localhost file=ini/a.ini key=X:Key\n",
            &error))
        << error;
    EXPECT_EQ(m_tmp.Read("game/a.ini"), "; 设置\n[X]\nKey=00112233445566778899aabbccddeeff\n")
        << "copied as GBK";
    EXPECT_EQ(m_tmp.Read("game/resources/sound/29010.wav").compare(0, 4, "RIFF"), 0);
    EXPECT_EQ(m_tmp.Read("hall/Share/advert/domain.dat").size(), 64u);
    EXPECT_TRUE(fs::is_directory(m_tmp.Disk("hall/users")));
    EXPECT_TRUE(fs::is_empty(m_tmp.Disk("hall/users")));
    EXPECT_FALSE(m_tmp.Exists("game/.assetgen.tmp"));
    EXPECT_FALSE(m_tmp.Exists("hall/.assetgen.tmp"));
}

TEST_F(AssetGeneratorFiles, ABadLineOrAFailedWriteLeavesTheOutputsAsTheyWere) {
    std::string error;
    ASSERT_TRUE(Run(kSmallData, &error)) << error;
    const std::string before = m_tmp.Read("game/skins/a.vtr");
    ASSERT_FALSE(before.empty());

    // A line the reader refuses, and one a painter refuses.
    EXPECT_FALSE(Run(std::string(kSmallData) + "a x buton 10x10\n", &error));
    EXPECT_EQ(error, "data.txt:5: unknown kind buton");
    EXPECT_FALSE(Run(std::string(kSmallData) + "a x icon 10x10 icon=nothing\n", &error));
    EXPECT_EQ(error, "data.txt:5: unknown icon nothing");
    EXPECT_EQ(m_tmp.Read("game/skins/a.vtr"), before);

    // A pack that cannot be put in place: no pack is replaced and no
    // temporary file stays behind.
    fs::remove(m_tmp.Disk(Chat()));
    fs::create_directories(m_tmp.Disk(Chat() + "/in the way"));
    EXPECT_FALSE(Run(std::string(kSmallData) + "a y button 50x24\n", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(m_tmp.Read("game/skins/a.vtr"), before);
    EXPECT_FALSE(m_tmp.Exists("game/.assetgen.tmp"));
    EXPECT_TRUE(fs::is_directory(m_tmp.Disk(Chat() + "/in the way")));

    // Files under the hall's root need that root.
    EXPECT_FALSE(RunGenerator({Data("folder u hall users\n")}, {m_tmp.Disk("game"), ""}, 1, &error));
    EXPECT_EQ(error, "folder u is under the hall's root, and none is given");
}

// Sets an environment variable for the scope (nullptr: removes it).
class CScopedEnv {
public:
    CScopedEnv(const char* name, const char* value) : m_name(name) {
        const char* old = std::getenv(name);
        m_bHad = old != nullptr;
        if (old) m_old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    CScopedEnv(const char* name, const std::string& value) : CScopedEnv(name, value.c_str()) {}
    ~CScopedEnv() {
        if (m_bHad)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_bHad = false;
    std::string m_old;
};

TEST_F(AssetGeneratorFiles, AToolThatIsMissingOrFailsStopsTheRunWithTheLineAndItsMessage) {
    const std::string data =
        "pack a skins\\a.vtr\n"
        "speaker w cmn+f3\n"
        "a beep sound - style=blip ms=40\n"
        "a w_1 voice - speaker=w text=一万\n";
    std::string error;
    ASSERT_TRUE(Run(data, &error)) << error;
    const std::string before = m_tmp.Read("game/skins/a.vtr");

    // Stand-ins for the tools that answer as a failing tool does.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    auto fake = [&](const char* tool, const char* message) {
        fs::create_directories(m_tmp.Disk(std::string("fail_") + tool));
        m_tmp.Write(std::string("fail_") + tool + "/" + tool,
                    std::string("#!/bin/sh\necho \"") + message + "\" >&2\nexit 2\n");
        fs::permissions(m_tmp.Disk(std::string("fail_") + tool + "/" + tool), fs::perms::owner_all);
        return m_tmp.Disk(std::string("fail_") + tool) + ":" + path;
    };
    fs::create_directories(m_tmp.Disk("empty"));
    struct Case {
        const char* what;
        std::string path;
        const char* error;
    } cases[] = {
        {"no sound tools at all", m_tmp.Disk("empty"), "data.txt:3: sox: not found"},
        {"sox refuses", fake("sox", "sox FAIL synth: no such wave"),
         "data.txt:3: sox exited with status 2: sox FAIL synth: no such wave"},
        {"espeak-ng fails", fake("espeak-ng", "no voice cmn"),
         "data.txt:4: espeak-ng exited with status 2: no voice cmn"},
        {"oggenc fails", fake("oggenc", "ERROR: cannot write"),
         "data.txt:4: oggenc exited with status 2: ERROR: cannot write"},
    };
    // The tools' temporary files go under a folder of the test's own.
    fs::create_directories(m_tmp.Disk("tmp"));
    CScopedEnv tmpdir("TMPDIR", m_tmp.Disk("tmp"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            CScopedEnv env("PATH", c.path);
            EXPECT_FALSE(Run(data, &error));
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(m_tmp.Read("game/skins/a.vtr"), before);
        EXPECT_FALSE(m_tmp.Exists("game/.assetgen.tmp"));
        EXPECT_TRUE(fs::is_empty(m_tmp.Disk("tmp"))) << "the tools' files are removed";
    }
    // The tools run while the pictures are painted; a line the generator
    // refuses is still the one named.
    {
        CScopedEnv env("PATH", m_tmp.Disk("empty"));
        EXPECT_FALSE(Run(data + "a x icon 10x10 icon=nothing\n", &error));
    }
    EXPECT_EQ(error, "data.txt:5: unknown icon nothing");
    EXPECT_TRUE(fs::is_empty(m_tmp.Disk("tmp")));
}

// espeak-ng's breath noise draws on the C library's random sequence, which
// the sound-server client it loads also draws on when it first sets up its
// runtime folder for an account: the first voice spoken for a fresh account
// (a new build machine, a cleaned /tmp) came out with other bytes than every
// later one. The tools run with the sound server pinned to nothing.
TEST_F(AssetGeneratorFiles, AVoiceHasTheSameBytesOnAFreshAccountsFirstRunAsLater) {
    const std::string data = Data(
        "pack a skins\\a.vtr\n"
        "speaker w cmn+f3\n"
        "a w_1 voice - speaker=w text=一万\n");
    AssetList list;
    std::string error;
    ASSERT_TRUE(LoadAssetList({data}, &list, &error)) << error;
    fs::create_directories(m_tmp.Disk("home"));
    fs::create_directories(m_tmp.Disk("tmp"));
    CScopedEnv home("HOME", m_tmp.Disk("home"));
    CScopedEnv tmpdir("TMPDIR", m_tmp.Disk("tmp"));
    CScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    CScopedEnv pulseRuntime("PULSE_RUNTIME_PATH", nullptr);
    CScopedEnv pulseServer("PULSE_SERVER", nullptr);
    std::vector<GeneratedFile> first, second;
    ASSERT_TRUE(GenerateFiles(list, 1, &first, &error)) << error;
    ASSERT_TRUE(GenerateFiles(list, 1, &second, &error)) << error;
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].bytes.size(), second[0].bytes.size());
    EXPECT_TRUE(first[0].bytes == second[0].bytes);
}

TEST_F(AssetGeneratorFiles, ReviewWritesContactSheetsAndATestScene) {
    std::string error;
    ASSERT_TRUE(WriteReview(assettest::DataFiles(), MJ_ASSET_PROGRAM_DIR, m_tmp.Path(), &error)) << error;
    for (const char* name : {"sheet_frame.png", "sheet_common.png", "sheet_gameresult.png", "sheet_chat.png",
                             "sheet_vtface.png", "sheet_vtfaces.png", "scene.png"}) {
        SCOPED_TRACE(name);
        const std::string bytes = m_tmp.Read(name);
        PlatImage img;
        ASSERT_TRUE(PlatDecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                    PlatImageFormat::Png, &img));
        EXPECT_GE(img.nWidth, 1000);
    }
    EXPECT_FALSE(m_tmp.Exists("sheet_female_auto.png"));  // packs without pictures have no sheet
    // In the scene the message box's client area shows its centre picture
    // (light), not the table felt (dark green) through the skin's hole.
    const std::string bytes = m_tmp.Read("scene.png");
    PlatImage img;
    ASSERT_TRUE(PlatDecodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                PlatImageFormat::Png, &img));
    auto lum = [&](int x, int y) {
        const uint8_t* p = &img.pixels[static_cast<size_t>((y * img.nWidth + x) * 4)];
        return 0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0];
    };
    EXPECT_GT(lum(60, 140), 200.0);  // inside the first board's client area
    EXPECT_LT(lum(20, 200), 120.0);  // the felt beside it
}

}  // namespace
