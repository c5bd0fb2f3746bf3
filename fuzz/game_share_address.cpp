// The share page's address from untrusted share texts and an untrusted
// upload reply: the input is split at its first two NUL bytes into the share
// link, the picture text and the reply. The address always holds the seven
// parameters in their order, each decoding back to exactly the bytes it was
// given, and only unreserved bytes and escapes in the query.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/MyShareButton.h"

namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    std::abort();
}

std::string Decode(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '%') {
            if (i + 2 >= s.size()) std::abort();
            out += static_cast<char>(Hex(s[i + 1]) * 16 + Hex(s[i + 2]));
            i += 2;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                   c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            std::abort();
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const size_t a = in.find('\0');
    const size_t b = a == std::string_view::npos ? a : in.find('\0', a + 1);
    const std::string_view link = in.substr(0, a);
    const std::string_view picture = a == std::string_view::npos ? "" : in.substr(a + 1, b - (a + 1));
    const std::string_view reply = b == std::string_view::npos ? "" : in.substr(b + 1);

    const std::string address = share::SharePageAddress("https", "share.example", link, picture, reply);
    const std::string head = "https://share.example/cgi-bin/qzshare/cgi_qzshare_onekey?";
    if (address.compare(0, head.size(), head) != 0) std::abort();
    const std::string safeLink = share::SafeShareLink(link);
    if (!safeLink.empty() && safeLink != link) std::abort();
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"url", safeLink},
        {"showcount", "1"},
        {"desc", share::DescText()},
        {"summary", share::SummaryText()},
        {"title", share::TitleText()},
        {"site", safeLink},
        {"pics", share::PictureList(reply, picture)},
    };
    size_t at = head.size();
    for (size_t i = 0; i < expected.size(); ++i) {
        size_t end = address.find('&', at);
        if (end == std::string::npos) end = address.size();
        const std::string_view piece = std::string_view(address).substr(at, end - at);
        const size_t eq = piece.find('=');
        if (eq == std::string_view::npos || piece.substr(0, eq) != expected[i].first) std::abort();
        if (Decode(piece.substr(eq + 1)) != expected[i].second) std::abort();
        if ((i + 1 == expected.size()) != (end == address.size())) std::abort();
        at = end + 1;
    }
    return 0;
}
