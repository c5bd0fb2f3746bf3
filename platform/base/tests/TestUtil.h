// Helpers shared by the platform tests.
#pragma once

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// UTF-8 bytes of a u8 literal (narrow literals are GBK in this build).
inline std::string U8(const char8_t* s) {
    return std::string(reinterpret_cast<const char*>(s));
}

// A fresh folder under TMPDIR, removed with everything in it afterwards.
class CTempDir {
public:
    CTempDir() {
        const char* base = getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/mjplat-XXXXXX";
        char* made = mkdtemp(tmpl.data());
        if (made) m_path = made;
    }
    ~CTempDir() {
        std::error_code ec;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
    }
    const std::string& Path() const { return m_path; }
    // The same folder written the Windows way.
    std::string WinPath() const {
        std::string s = m_path;
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    }

private:
    std::string m_path;
};

inline void WriteFile(const std::string& path, const std::string& data) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}

inline std::string ReadFile(const std::string& path) {
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0) out.append(buf, n);
    fclose(f);
    return out;
}
