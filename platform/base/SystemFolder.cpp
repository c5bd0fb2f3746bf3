/*
 * Works out a per-user folder, makes it and hands its path back in Windows shape. An override set
 * by tests goes first; otherwise the environment is read afresh on each call, with the password
 * database as the last source for the home folder. Nothing is cached, so a changed setting shows
 * at the next call.
 */
#include "platform/base/SystemFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/base/Gbk.h"
#include "platform/base/Paths.h"

namespace {

std::mutex g_overrideMutex;
std::string g_override;  // as given; empty: none

std::string EnvValue(const char* name) {
    const char* v = getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

std::string HomeFolder() {
    std::string home = EnvValue("HOME");
    if (!home.empty()) return home;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buf[4096];
    // pw_dir points into buf, so it has to leave as a std::string copy.
    if (getpwuid_r(getuid(), &pw, buf, sizeof(buf), &found) == 0 && found != nullptr && found->pw_dir)
        return found->pw_dir;
    return std::string();
}

// Linux path (UTF-8) of the folder, or "".
std::string SettingFolder() {
    std::string dir = EnvValue("MJ_SYSTEM_DIR");
    if (!dir.empty()) return dir;
    std::string config = EnvValue("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/') {
        // The XDG rules ignore a relative value.
        std::string home = HomeFolder();
        if (home.empty()) return std::string();
        config = home + "/.config";
    }
    return config + "/mjclient/system";
}

std::string ToWindowsShape(const std::string& linuxPath) {
    std::string s = Utf8ToGbk(linuxPath);
    // Safe on GBK: a trail byte is never '/'.
    for (char& c : s)
        if (c == '/') c = '\\';
    while (s.size() > 1 && s.back() == '\\') s.pop_back();
    return s;
}

}  // namespace

UINT GetSystemDirectory(char* pszBuffer, UINT uSize) {
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(g_overrideMutex);
        // Copied out so that the lock is not held during the folder work below.
        folder = g_override;
    }
    if (folder.empty()) {
        folder = ToWindowsShape(SettingFolder());
    } else {
        for (char& c : folder)
            if (c == '/') c = '\\';
        while (folder.size() > 1 && folder.back() == '\\') folder.pop_back();
    }
    if (folder.empty()) return 0;
    // Comes before the size check, so a call that only asks for the size makes the folder too.
    CreateDirectoryTree(folder.c_str());
    // For the 4 bytes of "\a\b", uSize 4 copies nothing and answers 5; uSize 5 copies them with
    // the NUL and answers 4.
    if (pszBuffer == nullptr || uSize <= folder.size()) return static_cast<UINT>(folder.size() + 1);
    memcpy(pszBuffer, folder.c_str(), folder.size() + 1);
    return static_cast<UINT>(folder.size());
}

void SetSystemFolderForTests(const char* pszFolder) {
    std::lock_guard<std::mutex> lock(g_overrideMutex);
    g_override = pszFolder != nullptr ? pszFolder : "";
}
