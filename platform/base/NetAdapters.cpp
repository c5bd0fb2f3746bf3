/*
 * Builds the list of network adapters from a folder tree laid out like /sys/class/net, or takes it
 * from a hook. For each interface small text files are read and parsed into a type, an index and a
 * hardware address; the entries are then sorted and stripped of the index. The hook is shared
 * state under a mutex and is called on a copy, outside the lock.
 */
#include "platform/base/NetAdapters.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_adaptersMutex;
NetAdaptersHook g_adaptersHook;

constexpr long kArphrdEther = 1;
constexpr long kArphrdLoopback = 772;

// The first line of a small file, without its line end; false when unreadable.
bool ReadLine(const std::string& path, std::string* pLine) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char buf[256];
    // One byte is kept for the terminator, so at most 255 bytes are looked at.
    size_t n = fread(buf, 1, sizeof(buf) - 1, f);
    fclose(f);
    buf[n] = '\0';
    std::string s(buf, n);
    size_t end = s.find_first_of("\r\n");
    if (end != std::string::npos) s.resize(end);
    *pLine = s;
    return true;
}

// The whole line must be one decimal number: "12" gives 12, while an empty line or "12x" fails and
// leaves *pValue as it was.
bool ReadNumber(const std::string& path, long* pValue) {
    std::string line;
    if (!ReadLine(path, &line) || line.empty()) return false;
    char* end = nullptr;
    long v = strtol(line.c_str(), &end, 10);
    if (end == line.c_str() || *end != '\0') return false;
    *pValue = v;
    return true;
}

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "aa:bb:..." into bytes; false when the text is not hex pairs or too long.
bool ParseAddress(const std::string& text, PlatNetAdapter* pAdapter) {
    UINT n = 0;
    size_t i = 0;
    while (i < text.size()) {
        // The length check comes before the write below, so a ninth byte is refused instead of
        // overrunning address; the second test refuses a lone last digit.
        if (n == MAX_ADAPTER_ADDRESS_LENGTH || i + 1 >= text.size()) return false;
        int hi = HexDigit(text[i]);
        int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // "1f" gives 1 * 16 + 15 = 31.
        pAdapter->address[n++] = static_cast<BYTE>(hi * 16 + lo);
        i += 2;
        if (i < text.size()) {
            if (text[i] != ':') return false;
            ++i;
            // A colon must be followed by another pair, so "aa:" is refused.
            if (i == text.size()) return false;
        }
    }
    pAdapter->uAddressLength = n;
    return true;
}

}  // namespace

std::vector<PlatNetAdapter> PlatReadNetAdapters(const std::string& strSysClassNet) {
    struct Found {
        long index;
        PlatNetAdapter adapter;
    };
    std::vector<Found> found;
    DIR* d = opendir(strSysClassNet.c_str());
    if (d == nullptr) return {};
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string dir = strSysClassNet + "/" + name;
        long type = 0;
        // An entry without a readable type, such as a plain file in the folder, is not an
        // interface and is left out.
        if (!ReadNumber(dir + "/type", &type)) continue;
        Found f;
        f.adapter.strName = name;
        // Without a readable index the adapter is still listed, sorted ahead of those with
        // positive numbers.
        if (!ReadNumber(dir + "/ifindex", &f.index)) f.index = 0;
        if (type == kArphrdEther) {
            bool wireless = FileExists(dir + "/wireless") || FileExists(dir + "/phy80211");
            f.adapter.dwType = wireless ? IF_TYPE_IEEE80211 : MIB_IF_TYPE_ETHERNET;
        } else if (type == kArphrdLoopback) {
            f.adapter.dwType = MIB_IF_TYPE_LOOPBACK;
        } else {
            f.adapter.dwType = MIB_IF_TYPE_OTHER;
        }
        std::string address;
        if (ReadLine(dir + "/address", &address) && !ParseAddress(address, &f.adapter)) {
            // ParseAddress writes as it goes: "aa:bb:zz" fails with two bytes already stored, so
            // they are wiped to leave a real "no address".
            f.adapter.uAddressLength = 0;
            std::fill(std::begin(f.adapter.address), std::end(f.adapter.address), BYTE{0});
        }
        found.push_back(f);
    }
    closedir(d);
    // readdir's order is the file system's; the kernel numbers interfaces in
    // the order they came up, which is what the Windows list follows.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        // Equal indexes, such as several unreadable ones, fall back to the name, which keeps the
        // order stable between calls.
        return a.index != b.index ? a.index < b.index : a.adapter.strName < b.adapter.strName;
    });
    std::vector<PlatNetAdapter> out;
    out.reserve(found.size());
    for (const Found& f : found) out.push_back(f.adapter);
    return out;
}

std::vector<PlatNetAdapter> PlatGetNetAdapters() {
    NetAdaptersHook hook;
    {
        std::lock_guard<std::mutex> lock(g_adaptersMutex);
        hook = g_adaptersHook;
    }
    if (hook) return hook();
    return PlatReadNetAdapters("/sys/class/net");
}

void SetNetAdaptersHook(NetAdaptersHook hook) {
    std::lock_guard<std::mutex> lock(g_adaptersMutex);
    g_adaptersHook = std::move(hook);
}
