/*
 * Translates between Windows-shaped GBK paths and real UTF-8 paths on the disk, and offers file
 * checks, folder creation and appending on top of that. Those operations first pass their path
 * through MapPathToDisk, which repairs letter case against what the disk holds. In the other
 * direction GetModuleFileName turns the running program's path into Windows shape. The folder
 * override for tests is the shared state, kept under a mutex.
 */
#include "platform/base/Paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/base/Gbk.h"

namespace {

std::mutex g_moduleMutex;
std::string g_moduleFolderOverride;  // GBK, '\' separators, no trailing '\'
bool g_bModuleOverride = false;

std::string ToBackslashes(std::string s) {
    // Safe on GBK: a trail byte is never '/' (0x2F < 0x40).
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

std::string RealProgramPath() {
    std::vector<char> buf(4096);
    // readlink does not terminate its result, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return std::string();
    return std::string(buf.data(), static_cast<size_t>(n));
}

bool PathIs(const std::string& p, mode_t type) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

// lstat looks at the entry itself, so a dangling link counts as existing and keeps its exact name
// in MapPathToDisk.
bool Exists(const std::string& p) {
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// The entry of dir whose name equals name ignoring ASCII case; the smallest
// such name when several differ only in case, so the answer is stable.
bool FindNoCase(const std::string& dir, const std::string& name, std::string* pFound) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        // With "Data" and "DATA" both present, "DATA" wins whatever order readdir gives, since 'A'
        // sorts before 'a'.
        if (strcasecmp(e->d_name, name.c_str()) == 0 && (!found || strcmp(e->d_name, pFound->c_str()) < 0)) {
            *pFound = e->d_name;
            found = true;
        }
    }
    closedir(d);
    return found;
}

}  // namespace

DWORD GetModuleFileName(void* /*hModule*/, char* buf, DWORD size) {
    if (!buf || size == 0) return 0;
    std::string real = ToBackslashes(Utf8ToGbk(RealProgramPath()));
    std::string path;
    {
        std::lock_guard<std::mutex> lock(g_moduleMutex);
        if (g_bModuleOverride) {
            size_t slash = real.rfind('\\');
            path =
                g_moduleFolderOverride + "\\" + (slash == std::string::npos ? real : real.substr(slash + 1));
        } else {
            path = real;
        }
    }
    if (path.empty()) {
        buf[0] = '\0';
        return 0;
    }
    // size - 1 leaves room for the terminator, and GbkSafeCut keeps a double-byte character from
    // being cut in half; the result may thus be one byte shorter than the room allows.
    size_t n = GbkSafeCut(path.data(), path.size(), size - 1);
    memcpy(buf, path.data(), n);
    buf[n] = '\0';
    return static_cast<DWORD>(n);
}

std::string SetModuleFolderForTests(const char* folder) {
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    std::string before = g_bModuleOverride ? g_moduleFolderOverride : std::string();
    if (!folder) {
        g_bModuleOverride = false;
        g_moduleFolderOverride.clear();
        return before;
    }
    std::string f = ToBackslashes(folder);
    while (f.size() > 1 && f.back() == '\\') f.pop_back();
    g_moduleFolderOverride = f;
    g_bModuleOverride = true;
    return before;
}

std::string MapPathToDisk(const char* winPath) {
    if (!winPath || !*winPath) return std::string();
    // Convert first: a GBK trail byte may be 0x5C and must not become a separator.
    std::string p = GbkToUtf8(winPath);
    // In UTF-8 the bytes of a multi-byte character are all 0x80 or above, so only real backslashes
    // are changed here.
    for (char& c : p)
        if (c == '\\') c = '/';
    // A drive letter means the root.
    if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
        // "C:\a" and "C:a" both become "/a", and a bare "C:" becomes "/".
        p.erase(0, 2);
        if (p.empty() || p[0] != '/') p.insert(0, "/");
    }
    bool absolute = p[0] == '/';
    // Splitting into parts loses a final separator, so it is remembered here and put back at the
    // end.
    bool trailing = p.size() > 1 && p.back() == '/';

    std::vector<std::string> parts;
    for (size_t i = 0; i < p.size();) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        // Empty parts are skipped, which folds repeated separators: "a//b" gives "a" and "b".
        if (j > i) parts.push_back(p.substr(i, j - i));
        i = j + 1;
    }

    std::string out = absolute ? "/" : "";
    bool resolving = true;  // false once a component is missing: nothing below it exists
    // Example: for "Data\New\x.txt" with only "data" on the disk, the first part resolves to
    // "data". "New" is found neither way, so resolving ends and the rest is joined as given:
    // "data/New/x.txt".
    for (const std::string& part : parts) {
        std::string dir = out;
        std::string candidate = out + (out.empty() || out.back() == '/' ? "" : "/") + part;
        if (resolving && part != "." && part != ".." && !Exists(candidate)) {
            std::string found;
            if (FindNoCase(dir, part, &found)) {
                candidate = out + (out.empty() || out.back() == '/' ? "" : "/") + found;
            } else {
                resolving = false;
            }
        }
        out = candidate;
    }
    // out is not empty here: a relative path with a trailing separator has at least one part, and
    // an absolute one starts as "/".
    if (trailing && out.back() != '/') out += '/';
    return out;
}

bool PlatFileExists(const char* winPath) {
    std::string p = MapPathToDisk(winPath);
    struct stat st;
    // Anything that is not a folder counts as a file here, devices included; links are followed.
    return !p.empty() && stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool PlatDirExists(const char* winPath) {
    std::string p = MapPathToDisk(winPath);
    return !p.empty() && PathIs(p, S_IFDIR);
}

bool PlatWildcardExists(const char* winPattern) {
    std::string disk = MapPathToDisk(winPattern);
    if (disk.empty()) return false;
    size_t slash = disk.rfind('/');
    // A pattern without a folder searches the current one; a slash at position 0 means the root,
    // where substr would give an empty name.
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : disk.substr(0, slash));
    std::string pattern = slash == std::string::npos ? disk : disk.substr(slash + 1);
    if (pattern == "*.*") pattern.resize(1);  // "*": as on Windows, also names without a dot
    DIR* d = opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = readdir(d)) {
        if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
        if (fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD) == 0) {
            found = true;
            break;
        }
    }
    closedir(d);
    return found;
}

bool CreateDirectoryTree(const char* winPath) {
    std::string p = MapPathToDisk(winPath);
    if (p.empty()) return false;
    // Starting at 1 skips the leading slash. "/a/b" makes "/a" at i = 2 and "/a/b" at i = 4, so
    // each parent exists before its child.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i == p.size() || p[i] == '/') {
            std::string sub = p.substr(0, i);
            if (mkdir(sub.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
    }
    // EEXIST is also reported when a plain file has the name, so the last word goes to this check.
    return PathIs(p, S_IFDIR);
}

bool PlatAppendToFile(const char* winPath, const void* pData, size_t len, bool bTruncate) {
    if (winPath == nullptr || (pData == nullptr && len != 0)) return false;
    std::string disk = MapPathToDisk(winPath);
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (bTruncate ? O_TRUNC : O_APPEND);
    int fd = open(disk.c_str(), flags, 0644);
    if (fd < 0) return false;
    // With no bytes nothing is written, but open has already created or emptied the file, and the
    // call succeeds.
    ssize_t written = len ? write(fd, pData, len) : 0;
    close(fd);
    return written >= 0 && static_cast<size_t>(written) == len;
}
