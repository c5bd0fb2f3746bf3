// Ini files come from disk and may hold anything: read them, rewrite one key,
// and check the answers stay bounded and the rewrite touches nothing else.
// The same bytes also go through the GBK conversions and the safe cut.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/base/Gbk.h"
#include "platform/base/Profile.h"

namespace {

// A private folder under TMPDIR for the process, removed at exit.
std::string MakeIniPath() {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string folder = (base / "platform_ini_fuzz-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) return std::string();
    static std::string s_strFolder = folder;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(s_strFolder, ignored);
    });
    return folder + "/fuzz.ini";
}

const std::string& IniPath() {
    static const std::string path = MakeIniPath();
    return path;
}

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

std::string Read(const char* sec, const char* key, DWORD size) {
    char out[64];
    memset(out, 'X', sizeof(out));
    DWORD n = GetPrivateProfileString(sec, key, "dflt", out, size, IniPath().c_str());
    Check(n < size && out[n] == '\0' && strlen(out) == n && out[size] == 'X');
    Check(GbkSafeCut(out, n, n) == n);  // never ends inside a character
    return std::string(out, n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    std::string utf8 = GbkToUtf8(text);
    std::string back = Utf8ToGbk(utf8);
    Check(Utf8ToGbk(GbkToUtf8(back)) == back);  // stable after one pass
    for (size_t max : {size_t{0}, size_t{1}, size / 2, size})
        Check(GbkSafeCut(text.data(), size, max) <= max);

    if (IniPath().empty()) return 0;
    FILE* f = fopen(IniPath().c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);

    const char* secs[] = {"A", "b", "S"};
    const char* keys[] = {"x", "K", ""};
    for (const char* s : secs)
        for (const char* k : keys) {
            Read(s, k, 1);
            Read(s, k, 7);
            Read(s, k, 63);
            GetPrivateProfileInt(s, k, 5, IniPath().c_str());
        }

    std::string otherBefore = Read("A", "x", 63);
    if (WritePrivateProfileString("S", "k", "value", IniPath().c_str())) {
        Check(Read("s", "K", 63) == "value");
        Check(Read("A", "x", 63) == otherBefore);
        WritePrivateProfileString("S", "k", nullptr, IniPath().c_str());
        Check(Read("A", "x", 63) == otherBefore);
    }
    std::remove(IniPath().c_str());
    return 0;
}
