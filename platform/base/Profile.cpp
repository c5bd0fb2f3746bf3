#include "platform/base/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/Gbk.h"
#include "platform/base/Paths.h"

namespace {

// Readers and writers of the same file within the process take turns.
std::mutex g_profileMutex;

const char kIniBlanks[] = " \t\r\n\v\f";

std::string_view TrimView(std::string_view s) {
    size_t b = s.find_first_not_of(kIniBlanks);
    if (b == std::string_view::npos) return std::string_view();
    size_t e = s.find_last_not_of(kIniBlanks);
    return s.substr(b, e - b + 1);
}

// ASCII case folding that leaves GBK trail bytes alone.
bool EqualNoCase(std::string_view a, const char* b) {
    return CString(a).CompareNoCase(b) == 0;
}

// Position of an ASCII character, skipping double-byte characters whose trail
// byte happens to equal it; npos when absent.
size_t FindAscii(std::string_view s, char ch) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == ch) return i;
        if (IsGbkLead(static_cast<unsigned char>(s[i]))) ++i;
    }
    return std::string_view::npos;
}

// One line of the file, with its line ending kept for byte-exact rewriting.
struct SLine {
    std::string text;  // without the line ending
    std::string eol;   // "\n", "\r\n" or "" for a last line without one
};

enum ELineKind { LINE_OTHER, LINE_SECTION, LINE_KEY };

// Classifies a line; name gets the section name or the key, value the value.
ELineKind Classify(const std::string& text, std::string_view* name, std::string_view* value) {
    std::string_view t = TrimView(text);
    if (t.empty() || t[0] == ';') return LINE_OTHER;
    if (t[0] == '[') {
        size_t close = FindAscii(t, ']');
        if (close == std::string_view::npos) return LINE_OTHER;
        *name = TrimView(t.substr(1, close - 1));
        return LINE_SECTION;
    }
    size_t eq = FindAscii(t, '=');
    if (eq == std::string_view::npos) return LINE_OTHER;
    *name = TrimView(t.substr(0, eq));
    *value = TrimView(t.substr(eq + 1));
    return LINE_KEY;
}

bool ReadWhole(const std::string& path, std::string* pData) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) pData->append(buf, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

std::vector<SLine> SplitLines(const std::string& data) {
    std::vector<SLine> lines;
    size_t i = 0;
    while (i < data.size()) {
        size_t nl = data.find('\n', i);
        SLine line;
        if (nl == std::string::npos) {
            line.text = data.substr(i);
            i = data.size();
        } else {
            size_t end = nl;
            if (end > i && data[end - 1] == '\r') --end;
            line.text = data.substr(i, end - i);
            line.eol = data.substr(end, nl + 1 - end);
            i = nl + 1;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// Finds the first section of that name: [first, end) are its lines after the header.
bool FindSection(const std::vector<SLine>& lines, const char* sec, size_t* pHeader, size_t* pEnd) {
    bool in = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name, value;
        if (Classify(lines[i].text, &name, &value) != LINE_SECTION) continue;
        if (in) {
            *pEnd = i;
            return true;
        }
        if (EqualNoCase(name, sec)) {
            in = true;
            *pHeader = i;
        }
    }
    if (in) *pEnd = lines.size();
    return in;
}

size_t FindKey(const std::vector<SLine>& lines, size_t first, size_t end, const char* key) {
    for (size_t i = first; i < end; ++i) {
        std::string_view name, value;
        if (Classify(lines[i].text, &name, &value) == LINE_KEY && EqualNoCase(name, key)) return i;
    }
    return std::string::npos;
}

// The value of sec/key; false when the file, the section or the key is missing.
bool LookUp(const char* sec, const char* key, const char* file, std::string* pValue) {
    if (!sec || !key || !file) return false;
    std::string data;
    if (!ReadWhole(MapPathToDisk(file), &data)) return false;
    std::vector<SLine> lines = SplitLines(data);
    size_t header, end;
    if (!FindSection(lines, sec, &header, &end)) return false;
    size_t at = FindKey(lines, header + 1, end, key);
    if (at == std::string::npos) return false;
    std::string_view name, value;
    Classify(lines[at].text, &name, &value);
    pValue->assign(value);
    return true;
}

// Writes via a temporary file and rename, so a failed write never leaves a half file.
bool WriteWhole(const std::string& path, const std::string& data) {
    std::string tmp = path + ".tmpXXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return false;
    struct stat st;
    fchmod(fd, stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == data.size() && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(name.data(), path.c_str()) == 0) return true;
    unlink(name.data());
    return false;
}

bool HasLineBreak(const char* s) {
    return s && (strchr(s, '\n') || strchr(s, '\r'));
}

}  // namespace

DWORD GetPrivateProfileString(const char* sec, const char* key, const char* def, char* out, DWORD size,
                              const char* file) {
    if (!out || size == 0) return 0;
    std::string value;
    bool found;
    {
        std::lock_guard<std::mutex> lock(g_profileMutex);
        found = LookUp(sec, key, file, &value);
    }
    if (!found) value = def ? def : "";
    size_t n = GbkSafeCut(value.data(), value.size(), size - 1);
    memcpy(out, value.data(), n);
    out[n] = '\0';
    return static_cast<DWORD>(n);
}

UINT GetPrivateProfileInt(const char* sec, const char* key, int def, const char* file) {
    std::string value;
    bool found;
    {
        std::lock_guard<std::mutex> lock(g_profileMutex);
        found = LookUp(sec, key, file, &value);
    }
    if (!found) return static_cast<UINT>(def);
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    // Wraps like a 32-bit accumulator instead of overflowing.
    uint32_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        n = n * 10u + static_cast<uint32_t>(value[i] - '0');
    return static_cast<UINT>(negative ? 0u - n : n);
}

BOOL WritePrivateProfileString(const char* sec, const char* key, const char* val, const char* file) {
    if (!sec || !file) return FALSE;
    // A line break or a bracket/equals sign in the wrong place would change the
    // file's structure: refuse rather than write something that reads back differently.
    if (HasLineBreak(sec) || HasLineBreak(key) || HasLineBreak(val) ||
        FindAscii(sec, ']') != std::string_view::npos)
        return FALSE;
    if (key) {
        std::string_view k = TrimView(key);
        if (k.empty() || k[0] == '[' || k[0] == ';' || FindAscii(k, '=') != std::string_view::npos)
            return FALSE;
    }

    std::lock_guard<std::mutex> lock(g_profileMutex);
    std::string path = MapPathToDisk(file);
    std::string data;
    bool exists = ReadWhole(path, &data);
    if (!exists && errno != ENOENT) return FALSE;
    std::vector<SLine> lines = SplitLines(data);

    // New lines follow the file's own line ending.
    std::string eol = "\r\n";
    for (const SLine& l : lines) {
        if (!l.eol.empty()) {
            eol = l.eol;
            break;
        }
    }
    std::string entry = key ? std::string(TrimView(key)) + "=" + (val ? val : "") : std::string();

    size_t header = 0, end = 0;
    if (!FindSection(lines, sec, &header, &end)) {
        if (!key || !val) return TRUE;  // nothing to delete
        if (!lines.empty() && lines.back().eol.empty()) lines.back().eol = eol;
        lines.push_back({"[" + std::string(sec) + "]", eol});
        lines.push_back({entry, eol});
    } else if (!key) {
        lines.erase(lines.begin() + static_cast<long>(header), lines.begin() + static_cast<long>(end));
    } else {
        size_t at = FindKey(lines, header + 1, end, key);
        if (at != std::string::npos) {
            if (!val) {
                lines.erase(lines.begin() + static_cast<long>(at));
            } else {
                // Keep the key as the file spells it.
                std::string_view name, value;
                Classify(lines[at].text, &name, &value);
                lines[at].text = std::string(name) + "=" + val;
            }
        } else {
            if (!val) return TRUE;
            // After the last non-blank line of the section, before blank separators.
            size_t insert = header + 1;
            for (size_t i = header + 1; i < end; ++i)
                if (!TrimView(lines[i].text).empty()) insert = i + 1;
            if (lines[insert - 1].eol.empty()) lines[insert - 1].eol = eol;
            lines.insert(lines.begin() + static_cast<long>(insert), SLine{entry, eol});
        }
    }

    std::string outData;
    for (const SLine& l : lines) outData += l.text + l.eol;
    return WriteWhole(path, outData) ? TRUE : FALSE;
}
