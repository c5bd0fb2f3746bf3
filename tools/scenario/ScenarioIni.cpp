/*
 * Reads text of [section] headers and key=value lines into memory and answers lookups by section
 * and key, with integers checked against a range. Load collects the file's bytes and hands them to
 * Parse, which fills a local map and installs it only after every line has passed. Both drop the
 * held sections first, so after a failure lookups find nothing. Section and key names are
 * lowercased when stored and again when looked up, while values keep their case.
 */
#include "tools/scenario/ScenarioIni.h"

#include <fstream>
#include <iterator>

namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// A line feed is not stripped, as Parse has already split on it; the carriage return of a CRLF
// file goes here.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
    return s.substr(b, e - b);
}

}  // namespace

// Takes an optional minus, then decimal digits or 0x and hex digits: "-0x10" gives -16 and "010"
// gives 10. A plus sign, a space or an empty text fails, and *pValue is then left as it was.
BOOL ScnParseInt(const std::string& text, int64_t* pValue) {
    size_t i = 0;
    const bool bNegative = !text.empty() && text[0] == '-';
    if (bNegative) ++i;
    int base = 10;
    if (text.size() > i + 1 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size()) return FALSE;
    uint64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return FALSE;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
        if (v > (1ull << 62)) return FALSE;  // far beyond any value a scenario holds
    }
    *pValue = bNegative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return TRUE;
}

BOOL CScenarioIni::Load(const char* pszPath, std::string* pError) {
    m_sections.clear();
    std::ifstream in(pszPath != nullptr ? pszPath : "", std::ios::binary);
    if (!in) {
        *pError = std::string("cannot read ") + (pszPath != nullptr ? pszPath : "(no file)");
        return FALSE;
    }
    std::string text;
    char buf[4096];
    // The last, short read fails the stream but still delivers bytes, so gcount keeps the tail:
    // 5000 bytes arrive as 4096 and then 904.
    while (in.read(buf, sizeof(buf)) || in.gcount() > 0) {
        text.append(buf, static_cast<size_t>(in.gcount()));
        if (text.size() > MAX_BYTES) {
            *pError = "the file is larger than 1 MiB";
            return FALSE;
        }
    }
    return Parse(text.data(), text.size(), pError);
}

BOOL CScenarioIni::Parse(const char* pData, size_t nLength, std::string* pError) {
    m_sections.clear();
    if (pData == nullptr) nLength = 0;
    if (nLength > MAX_BYTES) {
        *pError = "the text is larger than 1 MiB";
        return FALSE;
    }
    std::map<std::string, CSection> sections;
    // Stays valid while sections are added, because inserting into a std::map does not move its
    // elements.
    CSection* pCurrent = nullptr;
    size_t start = 0;
    int nLine = 0;
    // A UTF-8 byte order mark is not part of the first line.
    if (nLength >= 3 && static_cast<unsigned char>(pData[0]) == 0xEF &&
        static_cast<unsigned char>(pData[1]) == 0xBB && static_cast<unsigned char>(pData[2]) == 0xBF)
        start = 3;
    while (start < nLength) {
        size_t end = start;
        while (end < nLength && pData[end] != '\n') ++end;
        // Blank and comment lines count too, so the number in an error matches the line in the
        // file.
        ++nLine;
        const std::string raw(pData + start, end - start);
        start = end + 1;
        const auto fail = [&](const char* pszWhy) {
            *pError = "line " + std::to_string(nLine) + ": " + pszWhy;
            return FALSE;
        };
        if (raw.find('\0') != std::string::npos) return fail("a NUL byte");
        const std::string line = Trim(raw);
        // Only a whole line can be a comment; a ; or # after a value stays part of that value.
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 3) return fail("a section line must read [name]");
            // A repeated header reopens the same section, so a key given in both places is refused
            // as a duplicate.
            pCurrent = &sections[Lower(Trim(line.substr(1, line.size() - 2)))];
            continue;
        }
        // The first = splits the line: "a=b=c" is key a with value "b=c". An empty value is
        // accepted.
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0) return fail("neither a section, a key=value nor a comment");
        if (pCurrent == nullptr) return fail("a key before the first section");
        const std::string key = Lower(Trim(line.substr(0, eq)));
        if (key.empty()) return fail("a key without a name");
        if (!pCurrent->values.emplace(key, Trim(line.substr(eq + 1))).second)
            return fail(("the key " + key + " is given twice").c_str());
        // Keeps the keys in file order for Keys().
        pCurrent->keys.push_back(key);
    }
    m_sections = std::move(sections);
    return TRUE;
}

BOOL CScenarioIni::HasSection(const char* pszSection) const {
    return m_sections.count(Lower(pszSection)) != 0 ? TRUE : FALSE;
}

// The pointer leads into the held map, so the next Load or Parse invalidates it. A key with an
// empty value gives a non-null pointer, unlike a missing key.
const std::string* CScenarioIni::Find(const char* pszSection, const char* pszKey) const {
    auto s = m_sections.find(Lower(pszSection));
    if (s == m_sections.end()) return nullptr;
    auto k = s->second.values.find(Lower(pszKey));
    return k != s->second.values.end() ? &k->second : nullptr;
}

std::string CScenarioIni::Get(const char* pszSection, const char* pszKey, const char* pszDefault) const {
    const std::string* p = Find(pszSection, pszKey);
    return p != nullptr ? *p : std::string(pszDefault);
}

std::vector<std::string> CScenarioIni::Keys(const char* pszSection) const {
    auto s = m_sections.find(Lower(pszSection));
    return s != m_sections.end() ? s->second.keys : std::vector<std::string>();
}

// A missing key succeeds and leaves *pValue alone, so the caller sets the default beforehand; that
// default is not range-checked. A key with an empty value fails.
BOOL CScenarioIni::GetInt(const char* pszSection, const char* pszKey, int64_t nMin, int64_t nMax,
                          int64_t* pValue, std::string* pError) const {
    const std::string* p = Find(pszSection, pszKey);
    if (p == nullptr) return TRUE;
    int64_t v = 0;
    if (!ScnParseInt(*p, &v) || v < nMin || v > nMax) {
        *pError = std::string("[") + pszSection + "] " + pszKey + " must be a whole number from " +
                  std::to_string(nMin) + " to " + std::to_string(nMax);
        return FALSE;
    }
    *pValue = v;
    return TRUE;
}

BOOL CScenarioIni::GetInt32(const char* pszSection, const char* pszKey, int32_t nMin, int32_t nMax,
                            int32_t* pValue, std::string* pError) const {
    // Seeded with the caller's value so that a missing key writes the same number back. The
    // int32_t bounds make the later narrowing lossless.
    int64_t v = *pValue;
    if (!GetInt(pszSection, pszKey, nMin, nMax, &v, pError)) return FALSE;
    *pValue = static_cast<int32_t>(v);
    return TRUE;
}
