// Small fixtures of the framework tests.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// A fresh folder under TMPDIR, removed with everything in it afterwards.
class CTestFolder {
public:
    // mkdtemp fills in the six X's in place, so tmpl holds the real name only after success. On
    // failure m_path stays empty, and Linux("a") would then give "/a", at the root.
    CTestFolder() {
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base != nullptr && *base ? base : "/tmp") + "/mjframe-XXXXXX";
        if (mkdtemp(tmpl.data()) != nullptr) m_path = tmpl;
    }
    ~CTestFolder() {
        // With an error code remove_all reports failure instead of throwing, which in a destructor
        // would end the program.
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    // A copy would remove the same folder a second time, while the other object still uses it.
    CTestFolder(const CTestFolder&) = delete;
    CTestFolder& operator=(const CTestFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // A path inside it, Linux and Windows shaped.
    std::string Linux(const std::string& rel) const { return m_path + "/" + rel; }
    // Every slash turns, those of the folder too: "a/b" under /tmp/x gives \tmp\x\a\b, with no
    // drive letter.
    std::string Win(const std::string& rel) const {
        std::string s = Linux(rel);
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    }

private:
    std::string m_path;
};

inline bool WriteBytes(const std::string& path, const std::vector<BYTE>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its result also
    // catches a flush that fails.
    return fclose(f) == 0 && ok;
}

// A file that can't be opened and an empty one both give an empty vector.
inline std::vector<BYTE> ReadBytes(const std::string& path) {
    std::vector<BYTE> out;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    BYTE buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) out.insert(out.end(), buf, buf + n);
    fclose(f);
    return out;
}
