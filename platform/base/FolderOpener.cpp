/*
 * Checks that a path names an existing folder, maps it to the disk and hands it to a replaceable
 * opener or, when none is set, to a detached xdg-open. The opener is shared state under a lock.
 */
#include "platform/base/FolderOpener.h"

#include <mutex>

#include "platform/base/Paths.h"
#include "platform/base/Spawn.h"

namespace {

std::mutex g_openerLock;
PlatFolderOpener g_opener;

bool FailOpen(std::string* pWhy, const char* why) {
    if (pWhy) *pWhy = why;
    return false;
}

}  // namespace

PlatFolderOpener PlatSetFolderOpener(PlatFolderOpener opener) {
    std::lock_guard<std::mutex> hold(g_openerLock);
    PlatFolderOpener old = std::move(g_opener);
    g_opener = std::move(opener);
    return old;
}

bool PlatOpenFolder(const char* pszWinPath, std::string* pWhy) {
    if (!pszWinPath || !*pszWinPath) return FailOpen(pWhy, "no folder");
    if (!PlatDirExists(pszWinPath)) return FailOpen(pWhy, "not an existing folder");
    std::string path = MapPathToDisk(pszWinPath);
    // A name starting with '-' would read as an option of the opener.
    if (!path.empty() && path[0] == '-') path = "./" + path;
    const std::vector<std::string> argv{"xdg-open", path};
    PlatFolderOpener opener;
    {
        std::lock_guard<std::mutex> hold(g_openerLock);
        // The copy is called after the lock is released, so an opener may itself call
        // PlatSetFolderOpener without a deadlock.
        opener = g_opener;
    }
    const bool started = opener ? opener(argv) : PlatSpawnDetached(argv);
    if (!started) return FailOpen(pWhy, "the folder opener could not be started");
    return true;
}
