// The generated skins hold what the table view's chat asks for by name: the
// animated picture of every emoticon code and both speakers' voice of every
// quick-chat phrase (an Ogg stream). A missing one is named in the failure.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/MusicModule.h"
#include "engine/core/ResourceModule.h"
#include "game/MyQuickChat.h"
#include "platform/base/Gbk.h"
#include "testsupport/MJTableHost.h"

namespace {

#ifdef MY_SKINS_DIR
std::string Listed(const std::vector<std::string>& names) {
    std::string s;
    for (const std::string& name : names) s += "  " + GbkToUtf8(name) + "\n";
    return s;
}

TEST(MyChatAssets, TheGeneratedSkinsHoldEveryEmoticonAndPhraseVoice) {
    mjtest::CTableHost host(2, 1024, 768);
    for (const char* pszPack :
         {"vtface_pipo.vtr", "vtfaces_pipo.vtr", "female_sound_chat.vtr", "male_sound_chat.vtr"}) {
        const std::string path = std::string(MY_SKINS_DIR) + "/" + pszPack;
        ASSERT_GT(host.engine.res->LoadPackFile(path.c_str()), 0) << path;
    }

    std::vector<std::string> missing;
    for (const CString& code : EmoticonCodes()) {
        // The bubble's picture of "#xy" is "vtfxy".
        const std::string name = "vtf" + std::string(code.GetString() + 1);
        // Animated: a second frame at least.
        ImageInfo info;
        host.frame->GetImageInfo(&info, name.c_str(), 1);
        if (info.pPicture == nullptr || info.nFrame != 1) missing.push_back(name);
    }
    for (const char* pszSpeaker : {"female_chat_", "male_chat_"})
        for (const CString& phrase : QuickChatPhrases()) {
            const std::string name = pszSpeaker + std::string(phrase.GetString()) + ".ogg";
            DWORD dwSize = 0;
            const BYTE* pData = host.engine.res->GetData(MusicModule::SoundKey(name.c_str()), &dwSize);
            if (pData == nullptr || dwSize < 4 || std::memcmp(pData, "OggS", 4) != 0) missing.push_back(name);
        }
    EXPECT_TRUE(missing.empty()) << "missing from the generated skins:\n" << Listed(missing);
}
#endif

}  // namespace
