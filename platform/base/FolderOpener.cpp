#include "platform/base/FolderOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/base/Paths.h"

extern char** environ;

namespace {

std::mutex g_lock;
PlatFolderOpener g_opener;

bool SpawnDetached(const std::vector<std::string>& argv) {
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (std::string& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    // The file manager may live long: it inherits none of our descriptors beyond the standard three.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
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
