#include "platform/base/Gbk.h"

#include <iconv.h>
#include <cerrno>
#include <utility>

namespace {

// One converter per thread and direction: iconv_t is not thread-safe.
class CIconv {
public:
    CIconv(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~CIconv() {
        if (Valid()) iconv_close(m_cd);
    }
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
        return m_cd;
    }

private:
    iconv_t m_cd;
};

// Length of a well-formed UTF-8 sequence at p (1..4), or 0 when malformed.
size_t Utf8SeqLen(const unsigned char* p, size_t left) {
    unsigned char c = p[0];
    size_t n;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    else
        return 0;
    if (left < n) return 0;
    for (size_t i = 1; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    return n;
}

// Runs iconv over the whole input; onBad is called at an offending position and
// answers how many input bytes to skip after appending its replacement.
template <typename OnBad>
std::string Convert(CIconv& conv, std::string_view in, OnBad onBad) {
    std::string out;
    if (in.empty()) return out;
    if (!conv.Valid()) return std::string(in);
    iconv_t cd = conv.Get();
    out.resize(in.size() * 2 + 16);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t used = 0;
    while (srcLeft > 0) {
        char* dst = out.data() + used;
        size_t dstLeft = out.size() - used;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        used = out.size() - dstLeft;
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL (incomplete sequence at the end): replace and go on.
        out.resize(used);
        size_t skip = onBad(reinterpret_cast<const unsigned char*>(src), srcLeft, out);
        src += skip;
        srcLeft -= skip;
        used = out.size();
        out.resize(used + srcLeft * 2 + 16);
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

}  // namespace

size_t GbkSafeCut(const char* text, size_t len, size_t maxBytes) {
    if (!text) return 0;
    size_t i = 0;
    while (i < len && text[i] != '\0') {
        size_t n = 1;
        if (IsGbkLead(static_cast<unsigned char>(text[i])) && i + 1 < len && text[i + 1] != '\0') n = 2;
        if (i + n > maxBytes) break;
        i += n;
    }
    return i;
}

std::string GbkToUtf8(std::string_view gbk) {
    thread_local CIconv conv("UTF-8", "GBK");
    return Convert(conv, gbk, [](const unsigned char*, size_t, std::string& out) {
        out += "\xEF\xBF\xBD";
        return size_t{1};
    });
}

std::string Utf8ToGbk(std::string_view utf8) {
    thread_local CIconv conv("GBK", "UTF-8");
    return Convert(conv, utf8, [](const unsigned char* p, size_t left, std::string& out) {
        out += '?';
        size_t n = Utf8SeqLen(p, left);
        return n ? n : size_t{1};
    });
}

bool Utf8ToGbkExact(std::string_view utf8, std::string& gbk) {
    thread_local CIconv conv("GBK", "UTF-8");
    if (!conv.Valid()) return false;
    bool bLost = false;
    std::string out = Convert(conv, utf8, [&bLost](const unsigned char*, size_t left, std::string&) {
        bLost = true;
        return left;  // nothing more is needed once a character is lost
    });
    if (bLost) return false;
    gbk = std::move(out);
    return true;
}
