/*
 * Converts between native-order UTF-16 and GBK or UTF-8 with iconv. The two public functions pick
 * a converter that belongs to the calling thread and pass raw bytes through Run, which loops over
 * a fixed buffer and steps past input that does not convert. Converters are reused between calls,
 * so Run resets the iconv state before it starts.
 */
#include "platform/base/CodePage.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <cstring>

namespace {

const char* const kAnsiCharset = "GBK";
// A named byte order keeps iconv from writing a byte order mark and matches char16_t in memory.
const char* const kWideCharset = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

class CConverter {
public:
    CConverter(const char* pszTo, const char* pszFrom) : m_cd(iconv_open(pszTo, pszFrom)) {}
    ~CConverter() {
        if (Valid()) iconv_close(m_cd);
    }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;
    bool Valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts every input byte; where a sequence of nUnit bytes does not
    // convert, the replacement goes out and conversion goes on after it.
    std::string Run(const char* pIn, size_t nIn, size_t nUnit, const std::string& replacement) {
        std::string out;
        if (!Valid()) return out;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* pSrc = const_cast<char*>(pIn);
        size_t nLeft = nIn;
        char buf[4096];
        while (nLeft > 0) {
            char* pDst = buf;
            size_t nRoom = sizeof buf;
            const size_t rc = iconv(m_cd, &pSrc, &nLeft, &pDst, &nRoom);
            // Saved before append, which may change errno.
            const int err = errno;
            // A failing call may have converted some input first, so its output is kept before the
            // error is handled.
            out.append(buf, static_cast<size_t>(pDst - buf));
            if (rc != static_cast<size_t>(-1)) break;
            // The buffer is full: iconv has moved pSrc and nLeft on, so the next round continues
            // there.
            if (err == E2BIG) continue;
            // EILSEQ or EINVAL (cut at the end): one unit becomes the replacement.
            out += replacement;
            // Never more than what is left, so nLeft cannot wrap below 0.
            size_t nSkip = nUnit < nLeft ? nUnit : nLeft;
            // A surrogate pair is one character: it becomes one replacement.
            if (nUnit == sizeof(char16_t) && nLeft >= 2 * sizeof(char16_t)) {
                char16_t units[2];
                memcpy(units, pSrc, sizeof units);
                // Turning U+1F600 (0xD83D 0xDE00) into GBK thus skips 4 bytes for one '?'.
                if (units[0] >= 0xD800 && units[0] < 0xDC00 && units[1] >= 0xDC00 && units[1] < 0xE000)
                    nSkip = sizeof units;
            }
            pSrc += nSkip;
            nLeft -= nSkip;
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        // Flush any state the converter holds.
        char* pDst = buf;
        size_t nRoom = sizeof buf;
        iconv(m_cd, nullptr, nullptr, &pDst, &nRoom);
        out.append(buf, static_cast<size_t>(pDst - buf));
        return out;
    }

private:
    iconv_t m_cd;
};

}  // namespace

std::u16string CodePageToWide(ECodePage ePage, const char* pIn, size_t nIn) {
    thread_local CConverter utf8(kWideCharset, "UTF-8");
    thread_local CConverter ansi(kWideCharset, kAnsiCharset);
    CConverter& conv = ePage == ECodePage::Utf8 ? utf8 : ansi;
    const char16_t q = u'?';
    // The replacement is two raw bytes here, as Run's output is UTF-16 that is copied into wide
    // below.
    const std::string bytes = conv.Run(pIn, nIn, 1, std::string(reinterpret_cast<const char*>(&q), sizeof q));
    std::u16string wide(bytes.size() / sizeof(char16_t), u'\0');
    if (!wide.empty()) memcpy(wide.data(), bytes.data(), wide.size() * sizeof(char16_t));
    return wide;
}

std::string WideToCodePage(ECodePage ePage, const char16_t* pIn, size_t nIn) {
    thread_local CConverter utf8("UTF-8", kWideCharset);
    thread_local CConverter ansi(kAnsiCharset, kWideCharset);
    CConverter& conv = ePage == ECodePage::Utf8 ? utf8 : ansi;
    return conv.Run(reinterpret_cast<const char*>(pIn), nIn * sizeof(char16_t), sizeof(char16_t), "?");
}
