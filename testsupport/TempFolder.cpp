/*
 * Gives a test a scratch folder made in the constructor and deleted in the destructor, with file
 * access by relative path. m_strPath is the state everything hangs on: it is set only once the
 * folder exists, so an empty path marks a failed creation. Disk paths are built from it directly
 * and Windows paths by swapping slashes. The program-folder variant installs that path as the
 * module folder and later puts back the value it replaced.
 */
#include "testsupport/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/base/Paths.h"

namespace fs = std::filesystem;

namespace mjtest {

namespace {

// "Suite.Name" of the running test, in characters safe for a file name.
std::string TestTag() {
    // Null when no test is running, in which case the plain tag is used.
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string tag = info ? std::string(info->test_suite_name()) + "." + info->name() : "mjtest";
    for (char& c : tag) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
        // Parameterised tests have '/' in their names, which would otherwise read as a sub-folder:
        // "Pack/Sizes.Reads/0" becomes "Pack_Sizes.Reads_0".
        if (!keep) c = '_';
    }
    return tag.substr(0, 80);
}

std::string ToBackslashes(std::string s) {
    std::replace(s.begin(), s.end(), '/', '\\');
    return s;
}

}  // namespace

CTempFolder::CTempFolder() {
    std::error_code ec;
    fs::path base = fs::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string tmpl = (base / (TestTag() + "-XXXXXX")).string();
    // mkdtemp replaces the six X's in tmpl's own buffer, so afterwards tmpl holds the real name.
    if (mkdtemp(tmpl.data()) != nullptr) {
        m_strPath = tmpl;
    } else {
        ADD_FAILURE() << "cannot make a temporary folder like " << tmpl;
    }
}

CTempFolder::~CTempFolder() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!m_strPath.empty()) fs::remove_all(m_strPath, ec);
}

std::string CTempFolder::WinPath() const {
    return ToBackslashes(m_strPath);
}

std::string CTempFolder::Disk(const std::string& rel) const {
    return m_strPath + "/" + rel;
}

std::string CTempFolder::Win(const std::string& rel) const {
    return WinPath() + "\\" + ToBackslashes(rel);
}

std::string CTempFolder::Read(const std::string& rel) const {
    return ReadWholeFile(Disk(rel));
}

void CTempFolder::Write(const std::string& rel, const std::string& data) const {
    WriteWholeFile(Disk(rel), data);
}

bool CTempFolder::Exists(const std::string& rel) const {
    std::error_code ec;
    return fs::exists(Disk(rel), ec);
}

void CTempFolder::Remove(const std::string& rel) const {
    std::error_code ec;
    fs::remove(Disk(rel), ec);
}

CTempProgramFolder::CTempProgramFolder() {
    if (!Path().empty()) m_strBefore = SetModuleFolderForTests(Path().c_str());
}

CTempProgramFolder::~CTempProgramFolder() {
    // Runs before the base destructor, so the module folder is switched back while the temporary
    // one still exists. An empty m_strBefore is passed as null.
    if (!Path().empty()) SetModuleFolderForTests(m_strBefore.empty() ? nullptr : m_strBefore.c_str());
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
    // Closing flushes the buffer, so a write error that shows up only then still reaches the check
    // below.
    out.close();
    EXPECT_TRUE(out.good()) << "cannot write " << path;
}

std::vector<std::string> SplitCrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t pos; (pos = text.find("\r\n", start)) != std::string::npos; start = pos + 2)
        lines.push_back(text.substr(start, pos - start));
    // For "a\r\nb" the loop stores "a" and leaves start at 3, so "b" is added here; for "a\r\n"
    // start equals the size and no empty line follows.
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

std::string U8(const char8_t* psz) {
    return std::string(reinterpret_cast<const char*>(psz));
}

}  // namespace mjtest
