/*
 * Copies the player's integer options between CMyGameApp members and one section of the
 * application's ini file. Both directions walk the same table of key names and member pointers, so
 * a new row there is both read and written. A key missing from the file loads as 0.
 */
#include <cstdio>

#include "game/MyGameApp.h"
#include "platform/base/Profile.h"

namespace {

constexpr const char* kSection = "GAMESET";

struct SettingKey {
    const char* pszKey;
    int CMyGameApp::*pValue;
};

// The keys in the order they are read and written.
constexpr SettingKey kKeys[] = {
    {"QuickCatch", &CMyGameApp::m_nQuickCatch},
    {"SoundEffect", &CMyGameApp::m_nSoundEffect},
    {"BKMusic", &CMyGameApp::m_nBKMusic},
    {"SoundVolume", &CMyGameApp::m_nSoundVolume},
    {"BKVolume", &CMyGameApp::m_nBKVolume},
    {"KeepSilence", &CMyGameApp::m_nKeepSilence},
    {"RejectKanPaiAsk", &CMyGameApp::m_nRejectKanPaiAsk},
};

}  // namespace

void CMyGameApp::LoadGameSettings() {
    const CString path = GetAppIniPath();
    for (const SettingKey& k : kKeys)
        this->*k.pValue = static_cast<int>(GetPrivateProfileInt(kSection, k.pszKey, 0, path));
}

void CMyGameApp::SaveGameSettings() {
    const CString path = GetAppIniPath();
    for (const SettingKey& k : kKeys) {
        // Sixteen bytes hold the longest 32-bit value, -2147483648, which takes 12 with its
        // terminator.
        char sz[16];
        std::snprintf(sz, sizeof(sz), "%d", this->*k.pValue);
        WritePrivateProfileString(kSection, k.pszKey, sz, path);
    }
}
