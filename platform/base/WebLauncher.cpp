/*
 * Checks a web address strictly and passes it, unchanged, to a program that shows it.
 * PlatOpenWebUrl first runs PlatParseWebUrl purely as a gate, then picks the program, builds a
 * two-element argument vector and calls either the installed launcher or RealLauncher. The
 * launcher is shared state guarded by g_lock, which is held just long enough to copy or swap it.
 * Failures pass through Fail, so the reason text is set wherever false is answered.
 */
#include "platform/base/WebLauncher.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/base/Spawn.h"

namespace {

// The cast to unsigned char matters: std::tolower is undefined for a negative char other than EOF.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool Fail(std::string* pWhy, const char* why) {
    if (pWhy) *pWhy = why;
    return false;
}

bool HostNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

bool RealLauncher(const std::vector<std::string>& argv) {
    return PlatSpawnDetached(argv);
}

std::mutex g_lock;
PlatWebLauncher g_launcher;

}  // namespace

bool PlatParseWebUrl(std::string_view url, PlatWebUrl* pOut, std::string* pWhy) {
    // Running this first means the later steps see printable ASCII alone.
    for (char c : url) {
        unsigned char b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7f) return Fail(pWhy, "blank, control or non-ASCII byte in the address");
    }
    size_t colon = url.find("://");
    if (colon == std::string_view::npos) return Fail(pWhy, "not an absolute address");
    PlatWebUrl parsed;
    parsed.strScheme = Lower(url.substr(0, colon));
    if (parsed.strScheme != "http" && parsed.strScheme != "https")
        return Fail(pWhy, "only http and https addresses are opened");
    std::string_view rest = url.substr(colon + 3);
    size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    parsed.strRest = end == std::string_view::npos ? std::string() : std::string(rest.substr(end));
    // The search covers the authority alone, so an '@' in the path or query is accepted.
    if (authority.find('@') != std::string_view::npos)
        return Fail(pWhy, "user names in the address are not opened");
    std::string_view host = authority;
    std::string_view port;
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        // A close of 1 means "[]", brackets with nothing between them.
        if (close == std::string_view::npos || close == 1) return Fail(pWhy, "malformed IPv6 host");
        for (char c : host.substr(1, close - 1))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return Fail(pWhy, "malformed IPv6 host");
        std::string_view after = host.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return Fail(pWhy, "malformed host");
            port = after.substr(1);
            if (port.empty()) return Fail(pWhy, "empty port");
        }
        host = host.substr(0, close + 1);
    } else {
        // Splits at the first colon; in "a:1:2" the port becomes "1:2", which the digit check
        // below refuses.
        size_t pc = host.find(':');
        if (pc != std::string_view::npos) {
            port = host.substr(pc + 1);
            host = host.substr(0, pc);
            if (port.empty()) return Fail(pWhy, "empty port");
        }
        if (host.empty()) return Fail(pWhy, "no host");
        for (char c : host)
            if (!HostNameChar(c)) return Fail(pWhy, "malformed host");
        if (host.front() == '.' || host.front() == '-' || host.find("..") != std::string_view::npos)
            return Fail(pWhy, "malformed host");
    }
    if (!port.empty()) {
        // Five digits keep n at 99999 or less, so the sum cannot overflow an int before the range
        // check.
        if (port.size() > 5) return Fail(pWhy, "bad port");
        int n = 0;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return Fail(pWhy, "bad port");
            n = n * 10 + (c - '0');
        }
        if (n < 1 || n > 65535) return Fail(pWhy, "bad port");
        parsed.nPort = n;
    }
    parsed.strHost = Lower(host);
    // Reached after the last check, so a refused address leaves *pOut untouched.
    if (pOut) *pOut = std::move(parsed);
    return true;
}

PlatWebLauncher PlatSetWebLauncher(PlatWebLauncher launcher) {
    std::lock_guard<std::mutex> hold(g_lock);
    PlatWebLauncher old = std::move(g_launcher);
    g_launcher = std::move(launcher);
    return old;
}

bool PlatOpenWebUrl(std::string_view url, std::string* pWhy) {
    if (!PlatParseWebUrl(url, nullptr, pWhy)) return false;
    // $BROWSER may name one program; anything that looks like more than a
    // program name (a blank, a '%s' template, a list) is not trusted as one.
    std::string opener = "xdg-open";
    // "mybrowser" is used as given; "mybrowser %s" or "one:two" falls back to xdg-open.
    if (const char* browser = std::getenv("BROWSER")) {
        std::string_view b(browser);
        if (!b.empty() && b.find_first_of(" \t:%;") == std::string_view::npos) opener = browser;
    }
    std::vector<std::string> argv{opener, std::string(url)};
    PlatWebLauncher launcher;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        // Working on a copy lets the launcher run without g_lock, so it may call
        // PlatSetWebLauncher without deadlock.
        launcher = g_launcher;
    }
    bool started = launcher ? launcher(argv) : RealLauncher(argv);
    if (!started) return Fail(pWhy, "the web page opener could not be started");
    return true;
}
