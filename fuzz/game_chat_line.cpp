// This game's chat line from an untrusted record: byte 0 chooses the
// sender (a seated woman or man, a looker-on, a user without a chair, an
// unknown user), byte 1 the line's kind; the rest is the record's text
// (no NUL, '>' anywhere). A voice is asked for only with one of the
// eighteen fixed phrase voice names, at most once per line, and only for a
// seated player's chat line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/app/PlayerRecord.h"
#include "game/MyGameApp.h"
#include "game/MyMainGame.h"
#include "game/MyQuickChat.h"

namespace {

constexpr DWORD kUsers[] = {70001, 70002, 70003, 70009, 99999};

class CVoiceView : public CMyMainGame {
public:
    DWORD PlaySound(const char* pszName, int nPlays, const MsgRecord*) override {
        if (nPlays != 1 || !IsPhraseVoice(pszName)) std::abort();
        ++nPlays_;
        return 0;
    }
    int nPlays_ = 0;

private:
    static bool IsPhraseVoice(const char* pszName) {
        for (const CString& phrase : QuickChatPhrases())
            for (const char* pszPrefix : {"female_chat_", "male_chat_"})
                if (std::string(pszName) == std::string(pszPrefix) + phrase.GetString() + ".ogg") return true;
        return false;
    }
};

class CFuzzApp : public CMyGameApp {
public:
    CFuzzApp() {
        m_nMySeat = 2;
        for (int i = 0; i < 4; ++i) {
            PlayerRecord* r = GetSeatRecord(i);
            r->SetWord<PlayerRecord::kOffUserId>(kUsers[i == 2 ? 3 : i]);
            r->SetInt<PlayerRecord::kOffSeat>(i);
        }
        // Seat 0 a woman, seat 1 a man, seat 3 a looker-on's record.
        GetSeatRecord(0)->SetInt<PlayerRecord::kOffWord68>(1);
        GetSeatRecord(3)->SetWord<PlayerRecord::kOffUserId>(kUsers[2]);
        GetSeatRecord(3)->SetInt<PlayerRecord::kOffLookOn>(1);
    }
    CMainGame* GetMainGame() override { return &view; }
    CVoiceView view;
};

CFuzzApp& FuzzApp() {
    static CFuzzApp app;
    return app;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4096) return 0;
    CFuzzApp& app = FuzzApp();
    const DWORD dwSender = kUsers[data[0] % 5];
    const DWORD dwKind = data[1] % 4 == 0 ? 8u : data[1];
    // The record is exactly as long as its text: nothing follows it.
    std::vector<BYTE> body(36 + size - 2);
    std::memcpy(body.data(), &dwSender, 4);
    std::memcpy(body.data() + 8, &dwKind, 4);
    std::memcpy(body.data() + 36, data + 2, size - 2);
    const int nBefore = app.view.nPlays_;
    app.view.OnChatLine(body.data(), static_cast<DWORD>(body.size()));
    const int nPlayed = app.view.nPlays_ - nBefore;
    if (nPlayed > 1) std::abort();
    const bool bSeatedPlayer = dwSender == kUsers[0] || dwSender == kUsers[1] || dwSender == kUsers[3];
    if (nPlayed != 0 && (dwKind != 8 || !bSeatedPlayer)) std::abort();
    return 0;
}
