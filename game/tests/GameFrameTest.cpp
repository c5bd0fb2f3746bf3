// This game's frame loads its ten packs from the program folder, in order,
// the chat-box pack through the UTF-8 file of its GBK name; a missing pack
// leaves only its own pictures missing. Headless engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineUtil.h"
#include "game/MyGameFrame.h"
#include "game/MyMainGame.h"
#include "game/MySystemPanel.h"
#include "testsupport/MJTableHost.h"
#include "testsupport/PackFixtures.h"
#include "testsupport/TempFolder.h"

namespace {

// The packs by the name the program asks for (GBK, '\\'-separated) and by
// the file the disk holds (UTF-8).
struct Pack {
    std::string strAsked;
    std::string strFile;
};

std::vector<Pack> Packs() {
    std::vector<Pack> packs;
    for (const char* psz : {"frame", "common", "gameresult", "", "vtface_pipo", "vtfaces_pipo",
                            "female_sound_auto", "male_sound_auto", "female_sound_chat", "male_sound_chat"})
        packs.push_back({std::string("skins\\") + psz + ".vtr", std::string("skins/") + psz + ".vtr"});
    packs[3] = {"skins\\聊天框资源包.vtr",
                std::string("skins/") + reinterpret_cast<const char*>(u8"聊天框资源包") + ".vtr"};
    return packs;
}

// The paths the frame hands on, kept, then read by an object of the engine.
class CRecordingFrame : public CMyGameFrame {
public:
    using GameObject::LoadResourcePack;
    void LoadResourcePack(const char* pszPath) override {
        paths.emplace_back(pszPath);
        pLoader->LoadResourcePack(pszPath);
    }
    GameObject* pLoader = nullptr;
    std::vector<std::string> paths;
};

TEST(GameFrame, TheTenPacksInOrderAndAMissingOneLosesOnlyItsOwn) {
    for (const int nMissing : {-1, 9, 3}) {
        SCOPED_TRACE(nMissing);
        mjtest::CTempProgramFolder folder;
        ResetProgramFolderForTests();
        std::filesystem::create_directories(folder.Disk("skins"));
        const std::vector<Pack> packs = Packs();
        // Pack i holds the picture "pack<i>", i + 1 pixels wide.
        for (size_t i = 0; i < packs.size(); ++i) {
            if (static_cast<int>(i) == nMissing) continue;
            std::string error;
            ASSERT_TRUE(
                mjtest::WriteFixturePack({{"pack" + std::to_string(i), static_cast<int>(i) + 1, 4, 1}},
                                         folder.Disk(packs[i].strFile), &error))
                << error;
        }
        mjtest::CTableHost host;
        CRecordingFrame frame;
        frame.pLoader = host.frame;
        frame.LoadResourcePacks();

        ASSERT_EQ(frame.paths.size(), packs.size());
        for (size_t i = 0; i < packs.size(); ++i) {
            EXPECT_EQ(frame.paths[i], std::string(GetProgramFolder()) + packs[i].strAsked) << i;
            ImageInfo info;
            host.frame->GetImageInfo(&info, ("pack" + std::to_string(i)).c_str(), 0);
            EXPECT_EQ(info.nWidth, static_cast<int>(i) == nMissing ? 0 : static_cast<LONG>(i) + 1) << i;
        }
    }
    ResetProgramFolderForTests();
}

// The children the frame makes, in the order it hands them on, kept here
// instead of being added to an engine.
class CChildOrderFrame : public CMyGameFrame {
public:
    void SetMainGame(CMainGame* pMainGame) override {
        order.push_back(dynamic_cast<CMyMainGame*>(pMainGame) != nullptr ? "this game's view"
                                                                         : "another view");
        view.reset(pMainGame);
    }
    void SetSubSystem(Scene* pSubSystem) override {
        order.push_back(dynamic_cast<CMySystemPanel*>(pSubSystem) != nullptr ? "this game's side panels"
                                                                             : "other side panels");
        panels.reset(pSubSystem);
    }
    std::vector<std::string> order;
    std::unique_ptr<CMainGame> view;
    std::unique_ptr<Scene> panels;
};

TEST(GameFrame, TheSidePanelsAreMadeBeforeTheView) {
    CChildOrderFrame frame;
    frame.CreateChildren();
    EXPECT_EQ(frame.order, (std::vector<std::string>{"this game's side panels", "this game's view"}));
}

}  // namespace
