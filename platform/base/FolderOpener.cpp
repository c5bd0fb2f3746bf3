#include "platform/base/FolderOpener.h"

#include <mutex>
#include <thread>

#include "platform/base/Paths.h"
#include "platform/base/Spawn.h"

namespace {

std::mutex g_lock;
PlatFolderOpener g_opener;

bool SpawnDetached(const std::vector<std::string>& argv) {
    // The file manager may live long: it inherits none of our descriptors beyond the standard three.
    const int pid = PlatSpawnProcess(argv, PLAT_SPAWN_STANDARD_FDS_ONLY);
    if (pid < 0) return false;
    std::thread([pid] { PlatWaitProcess(pid, INFINITE, nullptr); }).detach();
    return true;
}

bool Fail(std::string* pWhy, const char* why) {
    if (pWhy) *pWhy = why;
    return false;
}

}  // namespace

PlatFolderOpener PlatSetFolderOpener(PlatFolderOpener opener) {
    std::lock_guard<std::mutex> hold(g_lock);
    PlatFolderOpener old = std::move(g_opener);
    g_opener = std::move(opener);
    return old;
}

bool PlatOpenFolder(const char* pszWinPath, std::string* pWhy) {
    if (!pszWinPath || !*pszWinPath) return Fail(pWhy, "no folder");
    if (!PlatDirExists(pszWinPath)) return Fail(pWhy, "not an existing folder");
    std::string path = MapPathToDisk(pszWinPath);
    // A name starting with '-' would read as an option of the opener.
    if (!path.empty() && path[0] == '-') path = "./" + path;
    const std::vector<std::string> argv{"xdg-open", path};
    PlatFolderOpener opener;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        opener = g_opener;
    }
    const bool started = opener ? opener(argv) : SpawnDetached(argv);
    if (!started) return Fail(pWhy, "the folder opener could not be started");
    return true;
}
