// Web pages open in the user's browser. Only absolute http and https
// addresses that parse are opened, handed to the desktop's opener as one
// argument of an argument vector, never through a shell.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct PlatWebUrl {
    std::string strScheme;  // "http" or "https", lower case
    std::string strHost;    // lower case; an IPv6 literal keeps its brackets
    int nPort = 0;          // 0 when the address names none
    std::string strRest;    // path, query and fragment as written ("" or starting '/', '?' or '#')
};

// Parses an absolute http or https address. False, with the reason in pWhy,
// for another scheme, a missing or malformed host, a bad port, or a blank,
// control or non-ASCII byte anywhere (those must be percent-encoded).
bool PlatParseWebUrl(std::string_view url, PlatWebUrl* pOut, std::string* pWhy);

// What starts the opener: receives {opener, url}. Tests put a recorder here.
using PlatWebLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// Replaces the launcher; an empty one restores the real one (a detached spawn
// of $BROWSER when it names one program, else xdg-open). Answers the previous.
PlatWebLauncher PlatSetWebLauncher(PlatWebLauncher launcher);

// Opens the page. False, with the reason, when the address is refused or the
// opener could not be started.
bool PlatOpenWebUrl(std::string_view url, std::string* pWhy);
