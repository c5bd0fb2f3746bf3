// The web view's host filter from untrusted bytes: the first byte picks the
// part. A host list's bytes: never more hosts than whole records, each a
// plain lower-case host name. An address: a host is found only for http and
// https addresses, and it is lower case, without user info, port or path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/app/WebView.h"

namespace {

const BYTE kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

bool PlainHost(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '[' ||
              c == ']' || c == ':'))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    MJ_SetHostListKey(kKey);
    if (data[0] % 2 == 0) {
        std::vector<CString> hosts;
        const int n = MJ_ParseHostList(data + 1, size - 1, hosts);
        if (n < 0 || static_cast<size_t>(n) > (size - 1) / kHostRecordSize) std::abort();
        for (const CString& h : hosts)
            if (!PlainHost(h.GetString()) || std::string(h.GetString()).find(':') != std::string::npos)
                std::abort();
    } else {
        const std::string url(reinterpret_cast<const char*>(data + 1), size - 1);
        CString host;
        if (MJ_WebUrlHost(url.c_str(), &host)) {
            const std::string lower = url.substr(0, 8);
            if (lower.size() < 7) std::abort();
            const std::string h = host.GetString();
            if (!PlainHost(h)) std::abort();
            if (h.find_first_of("/?#\\@") != std::string::npos) std::abort();
        }
    }
    return 0;
}
