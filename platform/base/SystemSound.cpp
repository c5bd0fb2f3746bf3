/*
 * Keeps one replaceable player behind a mutex and forwards non-empty sounds to it.
 */
#include "platform/base/SystemSound.h"

#include <mutex>

namespace {

std::mutex g_playerMutex;
SystemSoundPlayer g_player;

}  // namespace

BOOL PlatPlaySoundMemory(const BYTE* pData, DWORD dwLength, UINT fuSound) {
    if (pData == nullptr || dwLength == 0) return FALSE;
    SystemSoundPlayer player;
    {
        // The player is copied under the lock and called outside it, so it may itself call
        // SetSystemSoundPlayer.
        std::lock_guard<std::mutex> lock(g_playerMutex);
        player = g_player;
    }
    return player ? player(pData, dwLength, fuSound) : FALSE;
}

void SetSystemSoundPlayer(SystemSoundPlayer player) {
    std::lock_guard<std::mutex> lock(g_playerMutex);
    g_player = std::move(player);
}
