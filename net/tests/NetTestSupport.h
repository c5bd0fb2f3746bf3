// Shared pieces of the net tests: a temporary program folder that catches the
// log, and small byte helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/util/YskUtil.h"
#include "platform/base/Clock.h"
#include "platform/base/Paths.h"

namespace nettest {

namespace fs = std::filesystem;

// Points the program folder at a fresh temporary folder and writes the log
// there on a fixed day, so a test can read the lines it caused.
class CLogCapture {
public:
    CLogCapture() {
        char tmpl[] = "/tmp/nettestXXXXXX";
        if (mkdtemp(tmpl) != nullptr) {
            m_dir = tmpl;
        }
        SetModuleFolderForTests(m_dir.c_str());
        m_clock->SetLocalTime(2024, 3, 1, 12, 0, 0);
        InitLog("NetTest", LOG_OPT_CRLF | LOG_OPT_FILE);
    }
    ~CLogCapture() {
        InitLog("YskLog", LOG_OPT_CRLF);  // no file: tests leave nothing behind
        SetModuleFolderForTests(nullptr);
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    const fs::path& Dir() const { return m_dir; }

    std::string Text() const {
        std::ifstream in(m_dir / "NetTest20240301.log", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Message parts of the lines, without date and time.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        std::string text = Text();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find("\r\n", start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            const std::string head = "2024/03/01  12:00:00  ";
            out.push_back(line.compare(0, head.size(), head) == 0 ? line.substr(head.size()) : line);
            start = end + 2;
        }
        return out;
    }
    void Reset() {
        std::error_code ec;
        fs::remove(m_dir / "NetTest20240301.log", ec);
    }

private:
    CScopedFakeClock m_clock;
    fs::path m_dir;
};

inline std::vector<BYTE> Bytes(const CByteBuffer& b) {
    return std::vector<BYTE>(b.GetData(), b.GetData() + b.GetLength());
}

inline std::vector<BYTE> Pattern(size_t n, unsigned seed = 1) {
    std::vector<BYTE> v(n);
    unsigned x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        v[i] = static_cast<BYTE>(x >> 16);
    }
    return v;
}

inline void Put(CByteBuffer& b, const std::vector<BYTE>& v) {
    if (!v.empty()) b.Append(v.data(), static_cast<DWORD>(v.size()));
}

inline void PutU32(std::vector<BYTE>& v, DWORD w) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<BYTE>(w >> (8 * i)));
}

}  // namespace nettest
